// The frame passes' split of work: every item in exactly one stripe of the
// size asked for, at any thread count; and the pool's workers each kept to a
// CPU of its own, never the one a pass is started on (moved off it before
// it wakes), while the threads that start passes keep theirs.

#include <gtest/gtest.h>

#include "image/parallelStripes.h"

#include <oneapi/tbb/task_arena.h>
#include <opencv2/core.hpp>
#include <pthread.h>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<int> ownCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set))
                cpus.push_back(i);
    return cpus;
}

// Holds the calling thread to one CPU while it lives, then gives it back the
// CPUs it had.
class HeldTo {
public:
    explicit HeldTo(int cpu)
    {
        CPU_ZERO(&own_);
        held_ = pthread_getaffinity_np(pthread_self(), sizeof own_, &own_) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        held_ = held_ && pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
    }
    ~HeldTo()
    {
        if (held_)
            pthread_setaffinity_np(pthread_self(), sizeof own_, &own_);
    }
    HeldTo(const HeldTo&) = delete;
    HeldTo& operator=(const HeldTo&) = delete;
    bool held() const { return held_; }

private:
    cpu_set_t own_;
    bool held_ = false;
};

TEST(Stripes, EveryItemOnceInStripesOfTheSizeAsked)
{
    struct Case {
        size_t n, chunk;
        int threads;  // 0: all
    };
    const Case cases[] = {{0, 4, 0},    {1, 4, 0},     {7, 0, 0},       {10, 3, 0},     {10, 3, 1},
                          {1000, 1, 0}, {1000, 64, 2}, {1024, 1024, 0}, {1025, 1024, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " items, chunk " + std::to_string(c.chunk) + ", threads " +
                     std::to_string(c.threads));
        cv::setNumThreads(c.threads > 0 ? c.threads : -1);
        std::vector<std::atomic<int>> seen(c.n);
        std::mutex lock;
        std::set<std::pair<size_t, size_t>> stripes;
        stripes::forEach(c.n, c.chunk, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i)
                ++seen[i];
            const std::lock_guard<std::mutex> hold(lock);
            stripes.insert({b, e});
        });
        for (size_t i = 0; i < c.n; ++i)
            ASSERT_EQ(seen[i].load(), 1) << "item " << i;
        const size_t chunk = c.chunk == 0 ? c.n : c.chunk;
        for (const auto& [b, e] : stripes) {
            EXPECT_EQ(b % chunk, 0u);
            EXPECT_EQ(e, std::min(c.n, b + chunk));
        }
    }
    cv::setNumThreads(-1);
}

TEST(Stripes, WorkersKeepToCpusOfTheirOwnAndCallersToTheirs)
{
    const std::vector<int> before = ownCpus();
    if (before.size() < 2 || cv::getNumThreads() < 2)
        GTEST_SKIP() << "one CPU or one thread: nothing is kept";
    // The CPUs each thread may run on, as its stripes of one pass saw them.
    // Passes are run until a worker has taken part (a pool just made, on a
    // loaded machine, can leave a pass to its caller).
    using Seen = std::map<std::thread::id, std::vector<int>>;
    const auto pass = [] {
        Seen seen;
        std::mutex lock;
        stripes::forEach(64, 1, [&](size_t, size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const std::vector<int> cpus = ownCpus();
            const std::lock_guard<std::mutex> hold(lock);
            seen[std::this_thread::get_id()] = cpus;
        });
        return seen;
    };
    const auto passWithWorkers = [&pass] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        Seen seen = pass();
        while (seen.size() < 2 && std::chrono::steady_clock::now() < until)
            seen = pass();
        return seen;
    };
    // All threads, then fewer (the workers take other slots), then all again.
    for (const int threads : {0, 3, 0}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        cv::setNumThreads(threads > 0 ? threads : -1);
        for (int round = 0; round < 2; ++round) {
            const Seen seen = passWithWorkers();
            EXPECT_EQ(ownCpus(), before) << "the thread that starts the pass keeps its CPUs";
            std::set<int> kept;
            int workers = 0;
            for (const auto& [id, cpus] : seen) {
                if (id == std::this_thread::get_id())
                    continue;
                ++workers;
                ASSERT_EQ(cpus.size(), 1u) << "a worker runs on one CPU";
                EXPECT_TRUE(std::count(before.begin(), before.end(), cpus[0])) << "one the program may use";
                kept.insert(cpus[0]);
            }
            ASSERT_GT(workers, 0) << "no worker took part in 10 s";
            EXPECT_EQ(int(kept.size()), workers) << "each worker on a CPU of its own";
        }
    }
    cv::setNumThreads(-1);

    // Another thread that starts passes of its own keeps its CPUs too.
    std::vector<int> otherBefore, otherAfter;
    std::thread other([&] {
        otherBefore = ownCpus();
        pass();
        otherAfter = ownCpus();
    });
    other.join();
    EXPECT_EQ(otherAfter, otherBefore);
}

TEST(Stripes, NoWorkerIsKeptToTheCpuAPassIsStartedOn)
{
    const std::vector<int> cpus = ownCpus();
    cv::setNumThreads(-1);
    if (cpus.size() < 2 || cv::getNumThreads() < 2)
        GTEST_SKIP() << "one CPU or one thread: nothing is kept";
    // Passes started from the CPU of the worker in slot 1, until that worker
    // has taken part; the CPU each worker's stripes saw, by slot.
    const int from = cpus[1];
    const std::thread::id caller = std::this_thread::get_id();
    // The CPUs the pool may use are read once, from this (the main) thread's:
    // read while it is not held.
    stripes::forEach(64, 1, [](size_t, size_t) { std::this_thread::sleep_for(std::chrono::microseconds(100)); });
    std::map<int, std::vector<int>> seen;
    {
        HeldTo held(from);
        ASSERT_TRUE(held.held());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!seen.count(1) && std::chrono::steady_clock::now() < until) {
            std::mutex lock;
            stripes::forEach(64, 1, [&](size_t, size_t) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (std::this_thread::get_id() == caller)
                    return;
                const int slot = tbb::this_task_arena::current_thread_index();
                const std::vector<int> mask = ownCpus();
                const std::lock_guard<std::mutex> hold(lock);
                seen[slot] = mask;
            });
        }
    }
    EXPECT_EQ(ownCpus(), cpus);
    ASSERT_TRUE(seen.count(1)) << "the worker of slot 1 took no part in 10 s";
    for (const auto& [slot, mask] : seen) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const int home = cpus[size_t(slot) % cpus.size()];
        EXPECT_EQ(mask, std::vector<int> {home == from ? cpus[0] : home});
    }
}

// A pass started on the CPU of a sleeping worker moves that worker to the
// first CPU before it wakes (it would otherwise wake behind the caller), and
// a pass started elsewhere sends it back and moves the worker of that CPU.
TEST(Stripes, TheWorkerOfThePassCpuMovesBeforeItWakes)
{
    const std::vector<int> cpus = ownCpus();
    cv::setNumThreads(-1);
    if (cpus.size() < 3 || cv::getNumThreads() < 3)
        GTEST_SKIP() << "fewer than three CPUs or threads";
    // The CPUs the pool may use are read once, from this thread's: read
    // while it is not held.
    stripes::forEach(64, 1, [](size_t, size_t) { std::this_thread::sleep_for(std::chrono::microseconds(100)); });
    // The thread ids of the workers in slots 1 and 2, from passes started
    // on the first CPU (where no worker is kept).
    std::map<int, pid_t> tids;
    {
        HeldTo held(cpus[0]);
        ASSERT_TRUE(held.held());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((!tids.count(1) || !tids.count(2)) && std::chrono::steady_clock::now() < until) {
            // From one pass, in which no thread changes its slot.
            tids.clear();
            std::mutex lock;
            stripes::forEach(64, 1, [&](size_t, size_t) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                const int slot = tbb::this_task_arena::current_thread_index();
                const std::lock_guard<std::mutex> hold(lock);
                if (slot == 1 || slot == 2)
                    tids[slot] = pid_t(syscall(SYS_gettid));
            });
        }
    }
    ASSERT_TRUE(tids.count(1) && tids.count(2)) << "the workers of slots 1 and 2 took no part in 10 s";
    ASSERT_NE(tids[1], tids[2]);
    const auto maskOf = [](pid_t tid) {
        cpu_set_t set;
        CPU_ZERO(&set);
        std::vector<int> mask;
        if (sched_getaffinity(tid, sizeof set, &set) == 0)
            for (int i = 0; i < CPU_SETSIZE; ++i)
                if (CPU_ISSET(i, &set))
                    mask.push_back(i);
        return mask;
    };
    EXPECT_EQ(maskOf(tids[1]), std::vector<int> {cpus[1]});
    EXPECT_EQ(maskOf(tids[2]), std::vector<int> {cpus[2]});
    // Only the start of a pass, so that neither worker runs.
    {
        HeldTo held(cpus[1]);
        ASSERT_TRUE(held.held());
        stripes::detail::passStarted();
    }
    EXPECT_EQ(maskOf(tids[1]), std::vector<int> {cpus[0]}) << "started on its CPU";
    EXPECT_EQ(maskOf(tids[2]), std::vector<int> {cpus[2]});
    {
        HeldTo held(cpus[2]);
        ASSERT_TRUE(held.held());
        stripes::detail::passStarted();
    }
    EXPECT_EQ(maskOf(tids[1]), std::vector<int> {cpus[1]}) << "back when started elsewhere";
    EXPECT_EQ(maskOf(tids[2]), std::vector<int> {cpus[0]});
    // A pass from the first CPU again sends the one there back to its own.
    {
        HeldTo held(cpus[0]);
        ASSERT_TRUE(held.held());
        stripes::detail::passStarted();
    }
    EXPECT_EQ(maskOf(tids[2]), std::vector<int> {cpus[2]});
}

}  // namespace

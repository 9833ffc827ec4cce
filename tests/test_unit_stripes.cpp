// The frame passes' split of work: every item in exactly one stripe of the
// size asked for, at any thread count; and the pool's workers each kept to a
// CPU of its own while the threads that start passes keep theirs, running
// their own stripes on their slot's CPU.

#include <gtest/gtest.h>

#include "image/parallelStripes.h"

#include <oneapi/tbb/task_arena.h>
#include <opencv2/core.hpp>
#include <pthread.h>

#include <sched.h>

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

// Puts the calling thread on `cpu` and gives it back all of `cpus`.
void moveTo(int cpu, const std::vector<int>& cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof set, &set), 0);
    CPU_ZERO(&set);
    for (int c : cpus)
        CPU_SET(c, &set);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof set, &set), 0);
}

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
            EXPECT_EQ(ownCpus(), before) << "the thread that starts the pass is left where it was";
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

TEST(Stripes, TheThreadStartingAPassRunsItsStripesOnItsSlotsCpu)
{
    const std::vector<int> cpus = ownCpus();
    cv::setNumThreads(-1);
    if (cpus.size() < 2 || cv::getNumThreads() < 2)
        GTEST_SKIP() << "one CPU or one thread: nothing is moved";
    const std::thread::id caller = std::this_thread::get_id();
    // The slot and the CPU the caller's first stripe of a pass ran in.
    const auto pass = [&caller](int& slot, int& cpu) {
        std::atomic<int> s {-1}, c {-1};
        stripes::forEach(16, 1, [&](size_t, size_t) {
            if (std::this_thread::get_id() == caller && c < 0) {
                s = tbb::this_task_arena::current_thread_index();
                c = sched_getcpu();
            }
        });
        slot = s;
        cpu = c;
    };
    // Started each time from a CPU other than its slot's; the system may
    // move it again before its stripe looks, so a few tries.
    int slot = -1, cpu = -1;
    pass(slot, cpu);
    bool ranThere = false;
    for (int attempt = 0; attempt < 20 && !ranThere; ++attempt) {
        const int wanted = slot < 0 ? cpus[0] : cpus[size_t(slot) % cpus.size()];
        moveTo(wanted == cpus[0] ? cpus[1] : cpus[0], cpus);
        pass(slot, cpu);
        ranThere = slot >= 0 && cpu == cpus[size_t(slot) % cpus.size()];
        EXPECT_EQ(ownCpus(), cpus) << "its own CPUs given back";
    }
    EXPECT_TRUE(ranThere) << "last seen on CPU " << cpu << " in slot " << slot;
}

}  // namespace

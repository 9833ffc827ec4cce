#include "image/parallelStripes.h"

#include <oneapi/tbb/task_arena.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace stripes {

namespace {

// The CPUs the program's main thread may run on, in order, when first asked
// (the workers inherit their own from whichever thread started them).
const std::vector<int>& allowedCpus()
{
    static const std::vector<int> cpus = [] {
        std::vector<int> c;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(getpid(), sizeof set, &set) == 0)
            for (int i = 0; i < CPU_SETSIZE; ++i)
                if (CPU_ISSET(i, &set))
                    c.push_back(i);
        return c;
    }();
    return cpus;
}

thread_local bool startsPasses = false;

// The CPU the latest pass was started on (-1: not known).
std::atomic<int> passCpu {-1};

}  // namespace

namespace detail {

void passStarted()
{
    startsPasses = true;
    passCpu.store(sched_getcpu(), std::memory_order_relaxed);
}

void placeOnItsCpu()
{
    // The CPU this worker was last tried on (-1: none yet).
    thread_local int kept = -1;
    // The program's main thread (the GUI's) is never kept to a CPU.
    thread_local const bool mainThread = syscall(SYS_gettid) == getpid();
    if (startsPasses || mainThread)
        return;
    const int slot = tbb::this_task_arena::current_thread_index();
    if (slot < 0)
        return;
    const std::vector<int>& cpus = allowedCpus();
    if (cpus.size() < 2)
        return;
    int cpu = cpus[size_t(slot) % cpus.size()];
    if (cpu == passCpu.load(std::memory_order_relaxed))
        cpu = cpus[0];
    if (cpu == kept)
        return;
    // Tried once a CPU: where the system refuses, the thread stays as it is.
    kept = cpu;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

}  // namespace detail

}  // namespace stripes

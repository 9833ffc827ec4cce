#include "image/parallelStripes.h"

#include <oneapi/tbb/task_arena.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// A thread that starts passes is moved to its slot's CPU for the pass, not
// kept there: its own CPUs are given back at once, and it stays where it was
// moved while it is busy. Not moved where its own CPUs do not hold that one.
void moveCallerTo(int cpu)
{
    if (sched_getcpu() == cpu)
        return;
    cpu_set_t own, one;
    if (pthread_getaffinity_np(pthread_self(), sizeof own, &own) != 0 || !CPU_ISSET(cpu, &own))
        return;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0)
        pthread_setaffinity_np(pthread_self(), sizeof own, &own);
}

}  // namespace

namespace detail {

void passStarted()
{
    startsPasses = true;
}

void placeOnItsCpu()
{
    // The slot this worker was last tried for (-1: none yet).
    thread_local int kept = -1;
    // The program's main thread (the GUI's) is never kept to a CPU.
    thread_local const bool mainThread = syscall(SYS_gettid) == getpid();
    const int slot = tbb::this_task_arena::current_thread_index();
    if (slot < 0)
        return;
    const std::vector<int>& cpus = allowedCpus();
    if (cpus.size() < 2)
        return;
    const int cpu = cpus[size_t(slot) % cpus.size()];
    if (startsPasses || mainThread) {
        moveCallerTo(cpu);
        return;
    }
    if (slot == kept)
        return;
    // Tried once a slot: where the system refuses, the thread stays as it is.
    kept = slot;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

}  // namespace detail

}  // namespace stripes

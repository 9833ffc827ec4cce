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

}  // namespace

namespace detail {

void passStarted()
{
    startsPasses = true;
}

void keepWorkerToItsCpu()
{
    // The slot this thread was last tried for (-1: none yet).
    thread_local int kept = -1;
    // The program's main thread (the GUI's) goes where the system puts it.
    thread_local const bool mainThread = syscall(SYS_gettid) == getpid();
    if (startsPasses || mainThread)
        return;
    const int slot = tbb::this_task_arena::current_thread_index();
    if (slot < 0 || slot == kept)
        return;
    const std::vector<int>& cpus = allowedCpus();
    if (cpus.size() < 2)
        return;
    // Tried once a slot: where the system refuses, the thread stays as it is.
    kept = slot;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpus[size_t(slot) % cpus.size()], &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

}  // namespace detail

}  // namespace stripes

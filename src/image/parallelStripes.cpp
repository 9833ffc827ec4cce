#include "image/parallelStripes.h"

#include <oneapi/tbb/task_arena.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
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

// The workers of the pool by slot, so that a pass started on a worker's CPU
// can move that worker off it before waking it: the thread's id (0: none, or
// ended) and the CPU it was last kept to (-1: none yet).
constexpr int kSlots = 256;
struct Slot {
    std::atomic<pid_t> tid {0};
    std::atomic<int> kept {-1};
};
Slot slots[kSlots];

// The slot a worker holds in the registry, given up when it takes another
// or its thread ends (unless another thread holds it by then).
struct SlotHolder {
    const pid_t tid = pid_t(syscall(SYS_gettid));
    int slot = -1;
    void leave()
    {
        pid_t own = tid;
        if (slot >= 0)
            slots[slot].tid.compare_exchange_strong(own, 0, std::memory_order_relaxed);
    }
    ~SlotHolder() { leave(); }
};

// The CPU a worker of the slot is kept to while passes start on passStart.
int cpuFor(int slot, int passStart)
{
    const std::vector<int>& cpus = allowedCpus();
    const int cpu = cpus[size_t(slot) % cpus.size()];
    return cpu == passStart ? cpus[0] : cpu;
}

// Keeps the thread tid (0: the calling one) to cpu.
void keep(pid_t tid, int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(tid, sizeof set, &set);
}

}  // namespace

namespace detail {

void passStarted()
{
    startsPasses = true;
    const int cpu = sched_getcpu();
    const int before = passCpu.exchange(cpu, std::memory_order_relaxed);
    const std::vector<int>& cpus = allowedCpus();
    if (cpu == before || cpu < 0 || cpus.size() < 2)
        return;
    // The worker kept to this CPU would only be woken here, behind this
    // thread, and move away once it ran: it goes to the first CPU now, and
    // the one that went there for the CPU of the pass before goes back.
    // Only the workers kept to either CPU move.
    const pid_t self = pid_t(getpid());
    thread_local const pid_t own = pid_t(syscall(SYS_gettid));
    for (int s = 1; s < kSlots; ++s) {
        const pid_t tid = slots[s].tid.load(std::memory_order_relaxed);
        if (tid == 0 || tid == own)
            continue;
        const int want = cpuFor(s, cpu);
        int kept = slots[s].kept.load(std::memory_order_relaxed);
        if (kept == want || (kept != cpu && kept != cpus[0]))
            continue;
        // A thread of this process still (signal 0 only checks).
        if (syscall(SYS_tgkill, self, tid, 0) != 0)
            continue;
        if (slots[s].kept.compare_exchange_strong(kept, want, std::memory_order_relaxed))
            keep(tid, want);
    }
}

void placeOnItsCpu()
{
    // The program's main thread (the GUI's) is never kept to a CPU.
    thread_local const bool mainThread = syscall(SYS_gettid) == getpid();
    thread_local SlotHolder holder;
    if (startsPasses || mainThread)
        return;
    const int slot = tbb::this_task_arena::current_thread_index();
    if (slot < 0 || allowedCpus().size() < 2)
        return;
    const int cpu = cpuFor(slot, passCpu.load(std::memory_order_relaxed));
    if (slot >= kSlots) {
        // Past the registry: kept as the others, but never moved for them.
        thread_local int kept = -1;
        if (cpu != kept) {
            kept = cpu;
            keep(0, cpu);
        }
        return;
    }
    // The slot's index is the thread's in the arena it works in now: another
    // arena (a new thread count) can give it another slot, or this slot to
    // another thread for a while. What the slot's thread before was kept to
    // does not stand for this one.
    if (holder.slot != slot || slots[slot].tid.load(std::memory_order_relaxed) != holder.tid) {
        if (holder.slot != slot)
            holder.leave();
        holder.slot = slot;
        slots[slot].kept.store(-1, std::memory_order_relaxed);
        slots[slot].tid.store(holder.tid, std::memory_order_relaxed);
    }
    // Tried once a CPU: where the system refuses, the thread stays as it is.
    int kept = slots[slot].kept.load(std::memory_order_relaxed);
    if (kept != cpu && slots[slot].kept.compare_exchange_strong(kept, cpu, std::memory_order_relaxed))
        keep(0, cpu);
}

}  // namespace detail

}  // namespace stripes

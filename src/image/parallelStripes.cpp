#include "image/parallelStripes.h"

#include <oneapi/tbb/task_arena.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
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
// ended) and the CPU it was last tried on (-1: none yet). Written only under
// the lock (which also orders the moves); a worker reads its own slot
// without it to see that it is where it should be.
constexpr int kSlots = 256;
struct Slot {
    std::atomic<pid_t> tid {0};
    std::atomic<int> kept {-1};
};
Slot slots[kSlots];

std::mutex& registryLock()
{
    // Never destroyed: workers may end after the program's statics.
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

// This thread's place in the registry.
struct Holder {
    const pid_t tid = pid_t(syscall(SYS_gettid));
    int slot = -1;
    // The CPU a worker past the registry's slots was last tried on.
    int kept = -1;
    // Out of the registry, unless another thread holds the slot by now.
    // Under the lock.
    void leave()
    {
        if (slot >= 0 && slots[slot].tid.load(std::memory_order_relaxed) == tid) {
            slots[slot].tid.store(0, std::memory_order_relaxed);
            slots[slot].kept.store(-1, std::memory_order_relaxed);
        }
        slot = -1;
        kept = -1;
    }
    ~Holder()
    {
        const std::lock_guard<std::mutex> hold(registryLock());
        leave();
    }
};
thread_local Holder holder;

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
    const std::vector<int>& cpus = allowedCpus();
    const std::lock_guard<std::mutex> hold(registryLock());
    // A thread that starts passes is never moved: a worker whose stripe
    // starts one leaves the registry.
    if (holder.slot >= 0)
        holder.leave();
    const int before = passCpu.exchange(cpu, std::memory_order_relaxed);
    if (cpu == before || cpu < 0 || cpus.size() < 2)
        return;
    // The workers kept to this CPU would only be woken here, behind this
    // thread, and move away once they ran: they go to the first CPU now, and
    // those that went there for the CPU of the pass before go back. Only the
    // workers kept to either CPU move. Slot 0 is the arena's own thread,
    // which starts passes.
    const pid_t self = pid_t(getpid());
    for (int s = 1; s < kSlots; ++s) {
        const pid_t tid = slots[s].tid.load(std::memory_order_relaxed);
        if (tid == 0)
            continue;
        const int want = cpuFor(s, cpu);
        const int kept = slots[s].kept.load(std::memory_order_relaxed);
        if (kept == want || (kept != cpu && kept != cpus[0]))
            continue;
        // A thread of this process still (signal 0 only checks).
        if (syscall(SYS_tgkill, self, tid, 0) != 0) {
            slots[s].tid.store(0, std::memory_order_relaxed);
            continue;
        }
        slots[s].kept.store(want, std::memory_order_relaxed);
        keep(tid, want);
    }
}

void placeOnItsCpu()
{
    // The program's main thread (the GUI's) is never kept to a CPU.
    thread_local const bool mainThread = syscall(SYS_gettid) == getpid();
    if (startsPasses || mainThread)
        return;
    const int slot = tbb::this_task_arena::current_thread_index();
    if (slot < 0 || allowedCpus().size() < 2)
        return;
    // Where it should be already, as it mostly is.
    if (slot < kSlots && holder.slot == slot && slots[slot].tid.load(std::memory_order_relaxed) == holder.tid &&
        slots[slot].kept.load(std::memory_order_relaxed) == cpuFor(slot, passCpu.load(std::memory_order_relaxed)))
        return;
    const std::lock_guard<std::mutex> hold(registryLock());
    const int cpu = cpuFor(slot, passCpu.load(std::memory_order_relaxed));
    // Tried once a CPU: where the system refuses, the thread stays as it is.
    if (slot >= kSlots) {
        // Past the registry: kept as the others, but never moved for them.
        if (holder.slot >= 0)
            holder.leave();
        if (holder.kept != cpu) {
            holder.kept = cpu;
            keep(0, cpu);
        }
        return;
    }
    // The slot's index is the thread's in the arena it works in now: another
    // arena (a new thread count) can give it another slot, or this slot to
    // another thread for a while. What the slot's thread before was kept to
    // does not stand for this one.
    if (holder.slot != slot || slots[slot].tid.load(std::memory_order_relaxed) != holder.tid) {
        holder.leave();
        holder.slot = slot;
        slots[slot].tid.store(holder.tid, std::memory_order_relaxed);
        slots[slot].kept.store(-1, std::memory_order_relaxed);
    }
    if (slots[slot].kept.load(std::memory_order_relaxed) != cpu) {
        slots[slot].kept.store(cpu, std::memory_order_relaxed);
        keep(0, cpu);
    }
}

}  // namespace detail

}  // namespace stripes

/*
 * Models a filter wheel without a thread or timer: a move is stored as start slot, direction, step
 * count and start time, and queries derive the slot from the time passed in. Orders and stuck
 * changes rewrite that record from the current position. Public methods take the mutex, which the
 * Locked helpers expect to be held already.
 */
#include "simWheel.h"

#include <algorithm>
#include <cmath>

namespace kavrin_sim {

uint32_t Wheel::stepsDoneLocked(Clock::time_point now) const
{
    if (stuck_ || steps_ == 0)
        return stuck_ ? 0 : steps_;
    if (!(secondsPerSlot_ > 0))
        return steps_;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    if (elapsed <= 0)
        return 0;
    // Only completed steps count: 1.0 s at 0.4 s per slot gives 2. Capping before the cast keeps
    // long times within uint32_t.
    const double done = std::floor(elapsed / secondsPerSlot_);
    return done >= steps_ ? steps_ : uint32_t(done);
}

uint32_t Wheel::positionLocked(Clock::time_point now) const
{
    const int64_t n = slots_ ? slots_ : 1;
    const int64_t p = int64_t(from_) + int64_t(direction_) * int64_t(stepsDoneLocked(now));
    // The second modulo repairs negative remainders: two steps back from slot 1 of 7 give -1, then
    // 6.
    return uint32_t(((p % n) + n) % n);
}

bool Wheel::order(uint32_t slot, uint32_t slotCount, double secondsPerSlot, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_);
    if (!plugged_ || slotCount == 0 || slot >= slotCount)
        return false;
    // A new order turns the wheel from wherever it is passing now.
    uint32_t here = positionLocked(now);
    if (here >= slotCount)
        here = 0;
    // With 7 slots, 1 to 6 is 5 forward or 2 backward, so it turns back; a tie goes forward.
    const uint32_t forward = (slot + slotCount - here) % slotCount;
    const uint32_t backward = (here + slotCount - slot) % slotCount;
    from_ = here;
    target_ = slot;
    slots_ = slotCount;
    direction_ = forward <= backward ? 1 : -1;
    steps_ = std::min(forward, backward);
    secondsPerSlot_ = secondsPerSlot;
    start_ = now;
    return true;
}

void Wheel::setAt(uint32_t slot, uint32_t slotCount)
{
    std::lock_guard<std::mutex> lock(m_);
    from_ = target_ = slot;
    slots_ = std::max<uint32_t>(slotCount, slot + 1);
    steps_ = 0;
}

uint32_t Wheel::position(Clock::time_point now) const
{
    std::lock_guard<std::mutex> lock(m_);
    return positionLocked(now);
}

bool Wheel::moving(Clock::time_point now) const
{
    std::lock_guard<std::mutex> lock(m_);
    return stepsDoneLocked(now) < steps_;
}

void Wheel::setStuck(bool stuck, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_);
    if (stuck == stuck_)
        return;
    // Keep the slot reached so far, and the rest of the way still to go.
    const uint32_t here = positionLocked(now);
    // Read before stuck_ changes, since a stuck wheel reports 0 steps done.
    const uint32_t left = steps_ - stepsDoneLocked(now);
    stuck_ = stuck;
    from_ = here;
    steps_ = left;
    start_ = now;
}

void Wheel::setPlugged(bool plugged)
{
    std::lock_guard<std::mutex> lock(m_);
    plugged_ = plugged;
}

bool Wheel::plugged() const
{
    std::lock_guard<std::mutex> lock(m_);
    return plugged_;
}

}  // namespace kavrin_sim

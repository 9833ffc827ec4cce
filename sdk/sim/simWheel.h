#pragma once
// The filter wheel on a simulated camera's port: where it stands, where it is
// going and how long that takes. It belongs to the device, not to a handle, so
// it keeps its position across opens. Time is passed in, so the model can be
// checked without waiting.

#include <chrono>
#include <cstdint>
#include <mutex>

namespace kavrin_sim {

class Wheel {
public:
    using Clock = std::chrono::steady_clock;

    // An order for `slot` of a wheel with `slotCount` slotCount; false (nothing changes)
    // when the wheel is unplugged or the slot does not exist. `secondsPerSlot`
    // is the time of one slot step, already divided by the time scale.
    bool order(uint32_t slot, uint32_t slotCount, double secondsPerSlot, Clock::time_point now);
    // Puts the wheel at `slot` at once (the port control written directly).
    void setAt(uint32_t slot, uint32_t slotCount);
    // The slot the wheel stands at or is passing now; the target only once
    // it has arrived.
    uint32_t position(Clock::time_point now) const;
    bool moving(Clock::time_point now) const;

    // A stuck wheel stops where it is and never arrives until freed; freed, it
    // goes on to its target.
    void setStuck(bool stuck, Clock::time_point now);
    void setPlugged(bool plugged);
    bool plugged() const;

private:
    uint32_t positionLocked(Clock::time_point now) const;
    uint32_t stepsDoneLocked(Clock::time_point now) const;

    mutable std::mutex m_;  // every member; held only for these short computations
    uint32_t from_ = 0;     // where the current move began (or where the wheel stands)
    uint32_t target_ = 0;
    uint32_t slots_ = 1;
    uint32_t steps_ = 0;  // slot steps from from_ to target_
    int direction_ = 1;   // +1 or -1, the shorter way round
    double secondsPerSlot_ = 0;
    Clock::time_point start_ {};
    bool stuck_ = false;
    bool plugged_ = true;
};

}  // namespace kavrin_sim

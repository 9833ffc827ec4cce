// The simulator's own test functions (kavrin_sim.h), exported beside the SDK entries.
#include "kavrin_sim.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "simLibrary.h"

using kavrin_sim::lib;

extern "C" {

KAVRIN_EXPORT int kavrinSimPlug(const char* id)
{
    return lib().plug(id);
}

KAVRIN_EXPORT int kavrinSimUnplug(const char* id)
{
    return lib().unplug(id);
}

KAVRIN_EXPORT int kavrinSimAttach(const char* cameraJson, char* idOut)
{
    return lib().attach(cameraJson, idOut);
}

KAVRIN_EXPORT int kavrinSimTransferError(const char* id, uint32_t code, int dropFrames)
{
    return lib().raiseTransferError(id, code, dropFrames);
}

// With hold zero the override is switched off, and celsius may then be anything, NaN included,
// because the finite check applies only when holding.
KAVRIN_EXPORT int kavrinSimSetTemperature(const char* id, double celsius, int hold)
{
    auto d = lib().device(id);
    if (!d || (hold && !std::isfinite(celsius)))
        return -1;
    d->tempOverride = celsius;
    d->hasTempOverride = hold != 0;
    return 0;
}

KAVRIN_EXPORT int kavrinSimPauseFrames(const char* id, int paused)
{
    auto d = lib().device(id);
    if (!d)
        return -1;
    d->paused = paused != 0;
    return 0;
}

KAVRIN_EXPORT int kavrinSimSetFocus(const char* id, double focusOffset)
{
    auto d = lib().device(id);
    // The renderer's makePlan rejects settings with a non-finite focus offset, so one is refused
    // here and the previous offset stays in place.
    if (!d || !std::isfinite(focusOffset))
        return -1;
    d->focusOffset = focusOffset;
    return 0;
}

KAVRIN_EXPORT int kavrinSimSceneBuilds(const char* id)
{
    auto d = lib().device(id);
    if (!d)
        return -1;
    // Clamped while still 64-bit: a count of 2147483648 comes back as 2147483647 instead of
    // turning negative and looking like the -1 failure.
    return int(std::min<uint64_t>(d->scene.builds(), INT32_MAX));
}

KAVRIN_EXPORT int kavrinSimPlugWheel(const char* id, int plugged)
{
    auto d = lib().device(id);
    if (!d)
        return -1;
    d->wheel.setPlugged(plugged != 0);
    return 0;
}

KAVRIN_EXPORT int kavrinSimStickWheel(const char* id, int stuck)
{
    auto d = lib().device(id);
    if (!d)
        return -1;
    d->wheel.setStuck(stuck != 0, std::chrono::steady_clock::now());
    return 0;
}

// A register absent from the map reads as 0, just like one that holds 0; -1 is returned for an
// unknown device.
KAVRIN_EXPORT int kavrinSimRegister(const char* id, uint16_t address)
{
    auto d = lib().device(id);
    if (!d)
        return -1;
    // Held through the return expression, so the iterator is still valid when its value is read.
    std::lock_guard<std::mutex> lock(d->registerMutex);
    auto it = d->registers.find(address);
    return it == d->registers.end() ? 0 : int(it->second);
}

// No length is passed: values must have room for every element of fineTone.
KAVRIN_EXPORT int kavrinSimFineTone(const char* id, uint32_t* values)
{
    auto d = lib().device(id);
    if (!d || !values)
        return -1;
    std::lock_guard<std::mutex> lock(d->registerMutex);
    std::copy(d->fineTone.begin(), d->fineTone.end(), values);
    return 0;
}

KAVRIN_EXPORT int kavrinSimThreadCount(void)
{
    // A snapshot; the count may have changed by the time the caller compares it.
    return kavrin_sim::libraryThreadCount().load();
}

}  // extern "C"

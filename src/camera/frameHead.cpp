/*
 * Copies a live frame's start into the header buffer, or gives up at once.
 */
#include "camera/frameHead.h"

#include <algorithm>
#include <cstring>

#include "app/ixState.h"

bool refillLiveFrameHead(IxState& s, const uint8_t* frame, size_t frameBytes)
{
    if (!s.frameHeader || !frame)
        return false;
    if (!frameHeaderMutex.try_lock())
        return false;
    // Clearing first keeps a short frame from leaving the previous head's tail.
    std::memset(s.frameHeader.get(), 0, s.frameHeader.bytes());
    std::memcpy(s.frameHeader.get(), frame, std::min(frameBytes, s.frameHeader.bytes()));
    frameHeaderMutex.unlock();
    return true;
}

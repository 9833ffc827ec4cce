#pragma once
// The live stream's hand-over of a frame's head to the GPS display.

#include <cstddef>
#include <cstdint>

struct IxState;

// Refills s.frameHeader from the start of a live frame as delivered: all
// 1024 bytes cleared, then the frame's first bytes (at most 1024) copied.
// Only when frameHeaderMutex is free at once: false, with the buffer left as
// it was, while the GPS display copies it (that frame then sends no notice).
bool refillLiveFrameHead(IxState& s, const uint8_t* frame, size_t frameBytes);

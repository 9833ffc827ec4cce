#pragma once
// Arithmetic of the image view without widgets: where a mouse position on the
// image label falls in the frame, where a press puts the preview focus box,
// and how a position from a mouse event is rounded. The main window measures
// its widgets and hands the numbers in.

#include <cstdint>
#include <optional>

namespace view {

// The focus box drawn on the preview, in frame pixels.
constexpr int kFocusBoxWidth = 200;
constexpr int kFocusBoxHeight = 100;

struct FramePoint {
    int64_t x = 0;
    int64_t y = 0;
};

// Rounds to the nearest integer, halves upward (2.5 gives 3, -2.5 gives -2).
int roundHalfUp(double v);

// A position (lx, ly) in label coordinates in frame pixels. Fit window
// (zoomMode 0): the label shows the whole frame stretched to its own size, so
// the position is scaled by frame / label per axis. Fixed factor: divided by
// the zoom. Signed 64-bit arithmetic, truncated toward zero; the result may lie
// outside the frame. An empty label or a zoom of 0 leaves the position as is.
FramePoint labelScaled(int zoomMode, int lx, int ly, int labelWidth, int labelHeight, uint32_t frameWidth,
                       uint32_t frameHeight, double zoom);

// The frame pixel under a label position, as labelScaled; nothing for a
// position left of or above the label, one on or past the frame's last column
// or row, an empty label or frame, or a zoom of 0.
std::optional<FramePoint> labelToFrame(int zoomMode, int lx, int ly, int labelWidth, int labelHeight,
                                       uint32_t frameWidth, uint32_t frameHeight, double zoom);

// Centre of the preview's focus box after a press at (x, y) in frame pixels:
// held at least half a box from each edge, and always inside the frame (on a
// frame narrower or lower than the box the centre would otherwise leave it).
FramePoint focusBoxCentre(int64_t x, int64_t y, uint32_t frameWidth, uint32_t frameHeight);

}  // namespace view

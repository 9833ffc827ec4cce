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

// What the image label shows: a picture of pictureWidth x pictureHeight
// pixels whose first column is column originX of the frame (the focus strip's
// window starts inside the strip; other pictures are the whole frame). The
// label paints its picture stretched to its own size (scaled contents), so the
// label's size, not the zoom that set it, tells how a label pixel maps: a
// preview is shown at its own size whatever zoom is chosen, a fit-window
// capture at the viewport's, a fixed-factor capture at the frame times the
// factor, until the next render resizes the label.
struct LabelPicture {
    int labelWidth = 0;
    int labelHeight = 0;
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;
    int64_t originX = 0;
};

// A position (lx, ly) in label coordinates in picture pixels, scaled by
// picture / label per axis; signed 64-bit arithmetic truncated toward zero, so
// the result may lie outside the picture. An empty label or picture leaves the
// position as is.
FramePoint labelScaled(int lx, int ly, const LabelPicture& shown);

// The frame pixel under a label position: the picture pixel of labelScaled
// moved by the picture's origin. Nothing for a position left of or above the
// label, one on or past the picture's last column or row or the frame's, or an
// empty label, picture or frame.
std::optional<FramePoint> labelToFrame(int lx, int ly, const LabelPicture& shown, uint32_t frameWidth,
                                       uint32_t frameHeight);

// Centre of the preview's focus box after a press at (x, y) in frame pixels:
// held at least half a box from each edge, and always inside the frame (on a
// frame narrower or lower than the box the centre would otherwise leave it).
FramePoint focusBoxCentre(int64_t x, int64_t y, uint32_t frameWidth, uint32_t frameHeight);

}  // namespace view

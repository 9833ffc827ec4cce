// Image view arithmetic (see viewGeometry.h).
#include "image/viewGeometry.h"

#include <algorithm>
#include <cmath>

namespace view {

int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

FramePoint labelScaled(int lx, int ly, const LabelPicture& shown)
{
    FramePoint p {lx, ly};
    if (shown.labelWidth > 0 && shown.labelHeight > 0 && shown.pictureWidth > 0 && shown.pictureHeight > 0) {
        p.x = int64_t(lx) * int64_t(shown.pictureWidth) / shown.labelWidth;
        p.y = int64_t(ly) * int64_t(shown.pictureHeight) / shown.labelHeight;
    }
    return p;
}

std::optional<FramePoint> labelToFrame(int lx, int ly, const LabelPicture& shown, uint32_t frameWidth,
                                       uint32_t frameHeight)
{
    if (lx < 0 || ly < 0 || shown.labelWidth <= 0 || shown.labelHeight <= 0 || shown.pictureWidth == 0 ||
        shown.pictureHeight == 0)
        return std::nullopt;
    FramePoint p = labelScaled(lx, ly, shown);
    if (p.x >= int64_t(shown.pictureWidth) || p.y >= int64_t(shown.pictureHeight))
        return std::nullopt;
    p.x += shown.originX;
    if (p.x < 0 || p.x >= int64_t(frameWidth) || p.y >= int64_t(frameHeight))
        return std::nullopt;
    return p;
}

FramePoint focusBoxCentre(int64_t x, int64_t y, uint32_t frameWidth, uint32_t frameHeight)
{
    const int64_t halfW = kFocusBoxWidth / 2, halfH = kFocusBoxHeight / 2;
    // Lower bound first, then the upper one: on a frame narrower than the box
    // the upper bound wins, as it keeps the box's far edge on the frame.
    x = std::min(std::max(x, halfW), int64_t(frameWidth) - halfW);
    y = std::min(std::max(y, halfH), int64_t(frameHeight) - halfH);
    x = std::clamp<int64_t>(x, 0, std::max<int64_t>(int64_t(frameWidth) - 1, 0));
    y = std::clamp<int64_t>(y, 0, std::max<int64_t>(int64_t(frameHeight) - 1, 0));
    return {x, y};
}

}  // namespace view

// Image view arithmetic (see viewGeometry.h).
#include "image/viewGeometry.h"

#include <algorithm>
#include <cmath>

namespace view {

int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

FramePoint labelScaled(int zoomMode, int lx, int ly, int labelWidth, int labelHeight, uint32_t frameWidth,
                       uint32_t frameHeight, double zoom)
{
    FramePoint p {lx, ly};
    if (zoomMode == 0) {
        if (labelWidth > 0 && labelHeight > 0) {
            p.x = int64_t(lx) * int64_t(frameWidth) / labelWidth;
            p.y = int64_t(ly) * int64_t(frameHeight) / labelHeight;
        }
    } else if (zoom > 0) {
        // Held to the int64 range before the conversion: a tiny zoom must not
        // make it undefined.
        p.x = int64_t(std::clamp(lx / zoom, -9.0e18, 9.0e18));
        p.y = int64_t(std::clamp(ly / zoom, -9.0e18, 9.0e18));
    }
    return p;
}

std::optional<FramePoint> labelToFrame(int zoomMode, int lx, int ly, int labelWidth, int labelHeight,
                                       uint32_t frameWidth, uint32_t frameHeight, double zoom)
{
    if (lx < 0 || ly < 0 || frameWidth == 0 || frameHeight == 0)
        return std::nullopt;
    if (zoomMode == 0 ? (labelWidth <= 0 || labelHeight <= 0) : !(zoom > 0))
        return std::nullopt;
    const FramePoint p = labelScaled(zoomMode, lx, ly, labelWidth, labelHeight, frameWidth, frameHeight, zoom);
    if (p.x >= int64_t(frameWidth) || p.y >= int64_t(frameHeight))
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

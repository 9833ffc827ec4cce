// The focus assistant's measurement (see focusMeasure.h).
#include "image/focusMeasure.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

FocusStats focusStats;

namespace focus {

namespace {

// The constant of the FWHM from the two crossing widths (not sqrt(2)).
constexpr double kFwhmDivisor = 1.414;
constexpr int kProfileLength = 1000;

// First index from `from` in steps of `step` whose value is at or below
// `level`; -1 when the walk leaves the profile first.
int walk(const uint8_t* profile, int length, int from, int step, int level)
{
    for (int i = from; i >= 0 && i < length; i += step)
        if (profile[i] <= level)
            return i;
    return -1;
}

}  // namespace

bool measureStar(const cv::Mat& grey, FocusStats& s)
{
    if (grey.empty() || grey.type() != CV_8UC1)
        return false;
    double lo = 0, hi = 0;
    cv::Point at;
    cv::minMaxLoc(grey, &lo, &hi, nullptr, &at);
    s.max = uint8_t(hi);
    s.min = uint8_t(lo);
    s.range = uint8_t(s.max - s.min);
    s.maxX = uint8_t(at.x);
    s.maxY = uint8_t(at.y);
    s.cols = uint8_t(grey.cols);
    s.rows = uint8_t(grey.rows);

    const int rows = std::min(grey.rows, kProfileLength);
    const int cols = std::min(grey.cols, kProfileLength);
    for (int i = 0; i < rows; ++i)
        s.verticalProfile[i] = grey.at<uint8_t>(i, at.x);
    for (int j = 0; j < cols; ++j)
        s.horizontalProfile[j] = grey.at<uint8_t>(at.y, j);

    const int half = int((s.max - s.min) * 0.5 + s.min);
    // Rows and columns past the profile's length are beyond the walk.
    const int peakY = std::min(at.y, rows - 1), peakX = std::min(at.x, cols - 1);
    const int top = walk(s.verticalProfile, rows, peakY, -1, half);
    if (top < 0)
        return false;
    s.top = uint8_t(top);
    const int bottom = walk(s.verticalProfile, rows, peakY, 1, half);
    if (bottom < 0)
        return false;
    s.bottom = uint8_t(bottom);
    s.widthY = uint8_t(s.bottom - s.top);
    const int left = walk(s.horizontalProfile, cols, peakX, -1, half);
    if (left < 0)
        return false;
    s.left = uint8_t(left);
    const int right = walk(s.horizontalProfile, cols, peakX, 1, half);
    if (right < 0)
        return false;
    s.right = uint8_t(right);
    s.widthX = uint8_t(s.right - s.left);
    const double wx = s.widthX, wy = s.widthY;
    s.fwhm = uint8_t(int(std::sqrt(wx * wx + wy * wy) / kFwhmDivisor));
    return true;
}

StripWindow stripWindow(int centreX, uint32_t maxBin, uint32_t stripWidth)
{
    StripWindow win;
    win.width = int(std::min<uint32_t>(stripWidth, kMaxWindowWidth));
    int64_t x0 = int64_t(centreX) * int64_t(maxBin) - win.width / 2;
    x0 = std::min<int64_t>(x0, int64_t(stripWidth) - win.width);
    win.x0 = int(std::max<int64_t>(x0, 0));
    return win;
}

StarPatch starPatch(int starX, int starY, int windowWidth, int windowHeight)
{
    const int half = kPatchSize / 2;
    StarPatch p;
    // Inward from the right and bottom first, then from the left and top,
    // so that a window narrower than the patch keeps the patch at its origin.
    p.starX = std::max(std::min(starX, windowWidth - half), half);
    p.starY = std::max(std::min(starY, windowHeight - half), half);
    p.patch = cv::Rect(p.starX - half, p.starY - half, kPatchSize, kPatchSize) &
              cv::Rect(0, 0, std::max(windowWidth, 0), std::max(windowHeight, 0));
    return p;
}

StarAnalysis analyseStar(const cv::Mat& windowBgr, int starX, int starY, bool nearest, FocusStats& s)
{
    StarAnalysis a;
    a.star = starPatch(starX, starY, windowBgr.cols, windowBgr.rows);
    if (a.star.patch.empty())
        return a;
    cv::resize(windowBgr(a.star.patch), a.enlarged, cv::Size(kEnlargedSize, kEnlargedSize), 0, 0,
               nearest ? cv::INTER_NEAREST : cv::INTER_LINEAR);
    cv::Mat grey;
    cv::cvtColor(a.enlarged, grey, cv::COLOR_BGR2GRAY);
    a.current = measureStar(grey, s);
    return a;
}

HistoryStep advanceHistory(FocusHistory& h, const FocusStats& s, bool fwhmCurrent)
{
    HistoryStep step;
    const int x = h.focusHistoryCount;
    const int fwhmY = 128 - s.fwhm;
    const int peakY = (255 - s.range) >> 1;
    step.drawFwhm = fwhmCurrent;
    step.fwhmFrom = {h.fwhmPrevX, h.fwhmPrevY};
    step.fwhmTo = {x, fwhmY};
    step.peakFrom = {h.peakPrevX, h.peakPrevY};
    step.peakTo = {x, peakY};
    // A stale fwhm leaves its line where the last current one ended.
    if (fwhmCurrent) {
        h.fwhmPrevX = x;
        h.fwhmPrevY = fwhmY;
    }
    h.peakPrevX = x;
    h.peakPrevY = peakY;
    if (x + 1 > kHistoryLength) {
        h = FocusHistory();
        step.cleared = true;
    } else {
        h.focusHistoryCount = x + 1;
    }
    return step;
}

}  // namespace focus

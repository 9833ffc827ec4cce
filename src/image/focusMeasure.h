#pragma once
// The focus assistant's measurement without widgets: the peak, the profiles
// through it and the full width at half maximum (FWHM) of a star on the
// enlarged 8-bit patch, the window of the focus strip that is shown, the
// patch around the chosen star, and the points of the two history charts.
//
// focusStats is the one process-wide record of the last measurement; the
// temperature timer sends its fwhm and range to the camera's display.

#include <opencv2/core.hpp>

#include <cstdint>

struct FocusStats {
    uint8_t max = 0;    // brightest value of the enlarged star image
    uint8_t min = 0;    // darkest value
    uint8_t range = 0;  // max - min: the peak shown and sent
    uint8_t maxX = 0;   // column of the (first) brightest value
    uint8_t maxY = 0;   // its row
    uint8_t left = 0;   // half-maximum crossings around the peak
    uint8_t right = 0;
    uint8_t top = 0;
    uint8_t bottom = 0;
    uint8_t widthX = 0;  // right - left
    uint8_t widthY = 0;  // bottom - top
    uint8_t fwhm = 0;
    uint8_t cols = 0;  // size of the measured image
    uint8_t rows = 0;
    uint8_t horizontalProfile[1000] = {};  // the row through the peak
    uint8_t verticalProfile[1000] = {};    // the column through the peak
};

extern FocusStats focusStats;

namespace focus {

// Side of the square the star patch is enlarged to, in pixels.
constexpr int kEnlargedSize = 249;
// The patch around the star, in strip-window pixels.
constexpr int kPatchSize = 40;
// Widest strip window shown, and the strip's height.
constexpr int kMaxWindowWidth = 800;
constexpr int kStripRows = 200;
// Points of the history charts before they start again from the left.
constexpr int kHistoryLength = 300;

// Measures an 8-bit one-channel image into `s`: peak, profiles, the four
// half-maximum crossings found by walking out from the peak, the widths and
// fwhm = int(sqrt(widthX^2 + widthY^2) / 1.414). A walk that reaches the end
// of its profile without a value at or below the half level stops the
// measurement: that field and the later ones keep their previous values, and
// the result is false (the fwhm is not current). Profiles hold at most 1000
// entries; the horizontal one is as long as a row.
bool measureStar(const cv::Mat& grey, FocusStats& s);

// The shown window of a strip w columns wide: c = min(w, 800) columns from
// x0 = centreX * maxBin - c / 2, held to 0 .. w - c.
struct StripWindow {
    int x0 = 0;
    int width = 0;
};
StripWindow stripWindow(int centreX, uint32_t maxBin, uint32_t stripWidth);

// The star position held so that the 40 x 40 patch around it lies inside a
// window of the given size (at least 20 from each edge); the patch rectangle
// is clipped to the window when the window is smaller than the patch.
struct StarPatch {
    int starX = 0;
    int starY = 0;
    cv::Rect patch;
};
StarPatch starPatch(int starX, int starY, int windowWidth, int windowHeight);

// The star of a strip window (8-bit, three channels): the patch around the
// chosen star enlarged to 249 x 249 (bilinear, or nearest neighbour), made grey
// and measured into `s`. `current` is measureStar's result.
struct StarAnalysis {
    StarPatch star;
    cv::Mat enlarged;  // three channels, as the window
    bool current = false;
};
StarAnalysis analyseStar(const cv::Mat& windowBgr, int starX, int starY, bool nearest, FocusStats& s);

// The history charts: one point per analysis at x = count; FWHM at
// 128 - fwhm, peak at (255 - range) >> 1.
struct FocusHistory {
    int focusHistoryCount = 0;
    int fwhmPrevX = 0, fwhmPrevY = 0;
    int peakPrevX = 0, peakPrevY = 0;
};
struct HistoryStep {
    cv::Point fwhmFrom, fwhmTo;
    bool drawFwhm = false;  // only a current fwhm gets a point
    cv::Point peakFrom, peakTo;
    bool cleared = false;  // the charts start again, empty
};
// The segments to draw for one analysis and the history moved on: after the
// 301st point the charts are cleared and the next point is drawn at x 0.
HistoryStep advanceHistory(FocusHistory& h, const FocusStats& s, bool fwhmCurrent);

}  // namespace focus

#pragma once
// Statistics of a rectangular region of a 16-bit single frame (mean,
// population standard deviation, minimum and maximum), the overscan
// calibration that shifts a whole frame so that its overscan mean meets a
// level, and the noise-analysis grid drawn onto the capture image.
//
// Plain functions on buffers: the main window hands in the frame and the
// areas the camera reported; tests and benchmarks call them directly.

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/ixState.h"  // Area

namespace stats {

// Where a region lies against a width x height frame. The sums are formed in
// 64-bit unsigned arithmetic, so areas the camera reports near the top of the
// 32-bit range cannot wrap into the frame.
enum class RegionFit { Inside, Empty, OutsideFrame };
RegionFit fitRegion(uint32_t width, uint32_t height, const Area& region);

struct RegionStats {
    double mean = 0;
    double stddev = 0;  // population (divided by the sample count)
    double min = 0;
    double max = 0;
};

// Statistics of `region` of width x height little-endian 16-bit samples, rows
// back to back. One pass over the region in parallel row stripes, with exact
// integer sums; nothing when the region is empty or leaves the frame, or there
// is no data.
std::optional<RegionStats> regionStats(const uint8_t* samplesLE, uint32_t width, uint32_t height, const Area& region);

// The overscan mean as the integer black level of the frame: truncated, then
// kept to 16 bits (0 when the area has no statistics).
uint16_t blackLevel(const std::optional<RegionStats>& overscan);

// Writes count samples of src into dst shifted by delta, saturating at 0 and
// 65535 (src may be dst). Parallel stripes.
void shiftSamples(const uint8_t* srcLE, uint8_t* dstLE, size_t count, int32_t delta);

// Overscan calibration of a width x height frame: the shift that moves the
// overscan mean (truncated to an integer) to `level`.
struct Calibration {
    enum Status { Calibrated = 1, EmptyArea = 0, Refused = -1 } status = Refused;
    uint16_t overscanMean = 0;  // before the shift
};
// Refused without data or for an area outside the frame; nothing done for an
// empty area. Otherwise dst (width x height samples, may be src) receives the
// shifted frame.
Calibration calibrateToLevel(const uint8_t* srcLE, uint8_t* dstLE, uint32_t width, uint32_t height,
                             const Area& overscan, uint16_t level);

// --- noise analysis ---------------------------------------------------------

// Start of cell k (0, 1, 2) of the grid on an axis of length n: ((1 + 3k) n) / 9.
int noiseCellStart(int k, int n);

// One statistics line as drawn ("STD:12.3"); "STD:-" for a region without
// statistics.
std::string statsLine(const char* label, const std::optional<RegionStats>& s, double RegionStats::*field);

// Draws the nine sample cells of the raw frame (red rectangles, their four
// statistics lines below each) and the overscan area (green, "OverScan Area"
// and its lines to its left) onto an 8-bit 3-channel image of the frame's size,
// or onto the capture's 32-bit picture (colours as render::drawColour gives them).
// Returns the overscan area's statistics.
std::optional<RegionStats> drawNoiseAnalysis(cv::Mat& bgr, const uint8_t* rawLE, uint32_t width, uint32_t height,
                                             const Area& overscan);

}  // namespace stats

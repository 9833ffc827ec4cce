// Region statistics, overscan calibration and the noise-analysis grid (see
// regionStats.h).
#include "image/regionStats.h"

#include "image/parallelStripes.h"
#include "image/renderOps.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace stats {

namespace {

// Samples per stripe of the frame passes: big enough to amortise the task,
// small enough to spread a 26-megapixel frame over every core.
constexpr size_t kStripeSamples = size_t(1) << 18;

// Goes through memcpy because p may be at an odd address; on a big-endian host the bytes are
// swapped to keep the buffer little-endian.
inline uint16_t load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = uint16_t((v >> 8) | (v << 8));
#endif
    return v;
}

inline void store16(uint8_t* p, uint16_t v)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = uint16_t((v >> 8) | (v << 8));
#endif
    std::memcpy(p, &v, 2);
}

// One stripe's result. The start values are neutral for merging: the first sample replaces both
// min and max, and the sums begin at zero.
struct Partial {
    uint64_t sum = 0;
    uint64_t sumSquares = 0;
    uint16_t min = 65535;
    uint16_t max = 0;
};

// Text of the statistics lines: Hershey complex, scale 0.5, 1 pixel, 8-connected.
void putLine(cv::Mat& img, const std::string& text, cv::Point at, const cv::Scalar& colour)
{
    cv::putText(img, text, at, cv::FONT_HERSHEY_COMPLEX, 0.5, colour, 1, cv::LINE_8);
}

// Half the int range leaves room for the offsets added afterwards, such as sx - 150 or y + 45,
// which would overflow at the full limits.
int clampToInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
}

void drawStatsLines(cv::Mat& img, const std::optional<RegionStats>& s, int x, int y, const cv::Scalar& colour)
{
    putLine(img, statsLine("STD:", s, &RegionStats::stddev), {x, y}, colour);
    putLine(img, statsLine("RMS:", s, &RegionStats::mean), {x, y + 15}, colour);
    putLine(img, statsLine("MAX:", s, &RegionStats::max), {x, y + 30}, colour);
    putLine(img, statsLine("MIN:", s, &RegionStats::min), {x, y + 45}, colour);
}

}  // namespace

// The frame test comes first, so a zero-size area that starts beyond the frame counts as
// OutsideFrame, not Empty. An area ending exactly at the frame's edge is Inside.
RegionFit fitRegion(uint32_t width, uint32_t height, const Area& r)
{
    if (uint64_t(r.startx) + r.sizex > width || uint64_t(r.starty) + r.sizey > height)
        return RegionFit::OutsideFrame;
    if (r.sizex == 0 || r.sizey == 0)
        return RegionFit::Empty;
    return RegionFit::Inside;
}

std::optional<RegionStats> regionStats(const uint8_t* samplesLE, uint32_t width, uint32_t height, const Area& r)
{
    if (!samplesLE || fitRegion(width, height, r) != RegionFit::Inside)
        return std::nullopt;
    const size_t rows = r.sizey, cols = r.sizex;
    // With 6000 columns a stripe is 262144 / 6000 = 43 rows; a region wider than 262144 columns
    // still gets one row per stripe.
    const size_t rowsPerStripe = std::max<size_t>(1, kStripeSamples / cols);
    std::vector<Partial> parts((rows + rowsPerStripe - 1) / rowsPerStripe);
    stripes::forEach(rows, rowsPerStripe, [&](size_t b, size_t e) {
        Partial p;
        for (size_t y = b; y < e; ++y) {
            const uint8_t* row = samplesLE + ((size_t(r.starty) + y) * width + r.startx) * 2;
            // Row sums in locals, so the loop keeps them in registers.
            uint64_t sum = 0, squares = 0;
            // The extremes carry on from the stripe's earlier rows, while the sums restart at zero
            // for each row and are added to p afterwards.
            uint16_t lo = p.min, hi = p.max;
            for (size_t x = 0; x < cols; ++x) {
                const uint32_t v = load16(row + 2 * x);
                sum += v;
                squares += uint64_t(v) * v;
                lo = std::min<uint16_t>(lo, uint16_t(v));
                hi = std::max<uint16_t>(hi, uint16_t(v));
            }
            p.sum += sum;
            p.sumSquares += squares;
            p.min = lo;
            p.max = hi;
        }
        // Stripes begin at multiples of rowsPerStripe, so each one writes a slot of its own and no
        // lock is needed. The divisor must stay the chunk given to forEach.
        parts[b / rowsPerStripe] = p;
    });
    Partial all;
    for (const Partial& p : parts) {
        all.sum += p.sum;
        all.sumSquares += p.sumSquares;
        all.min = std::min(all.min, p.min);
        all.max = std::max(all.max, p.max);
    }
    // Variance from exact integers: n * sum of squares - sum^2 never cancels
    // the way the floating-point form does on a high, flat bias.
    const unsigned __int128 n = uint64_t(rows) * cols;
    // This is n squared times the variance: samples 1 and 3 give 2 * 10 - 4 * 4 = 4, and 4 / 2 / 2
    // = 1. It cannot be negative, so unsigned arithmetic is fine, but the square of the sum
    // outgrows 64 bits once the sum reaches 2^32.
    const unsigned __int128 spread = n * all.sumSquares - (unsigned __int128)all.sum * all.sum;
    RegionStats s;
    s.mean = double(all.sum) / double(n);
    s.stddev = std::sqrt(double(spread) / double(n) / double(n));
    s.min = all.min;
    s.max = all.max;
    return s;
}

uint16_t blackLevel(const std::optional<RegionStats>& overscan)
{
    // A mean of 1000.9 gives 1000. The mean of 16-bit samples is at most 65535, so the narrowing
    // loses nothing more.
    return overscan ? uint16_t(int64_t(overscan->mean)) : uint16_t(0);
}

void shiftSamples(const uint8_t* srcLE, uint8_t* dstLE, size_t count, int32_t delta)
{
    stripes::forEach(count, kStripeSamples, [&](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i) {
            // The sum is formed in signed 32 bits so that it can go below 0 or above 65535 before
            // the clamp. calibrateToLevel passes a delta within 65535 either way, which cannot
            // overflow it.
            const int32_t v = int32_t(load16(srcLE + 2 * i)) + delta;
            store16(dstLE + 2 * i, uint16_t(std::clamp(v, 0, 65535)));
        }
    });
}

Calibration calibrateToLevel(const uint8_t* srcLE, uint8_t* dstLE, uint32_t width, uint32_t height,
                             const Area& overscan, uint16_t level)
{
    Calibration c;
    if (!srcLE || !dstLE)
        return c;
    // Both early returns leave dst unwritten; c starts as Refused, so only the empty area has to
    // set its status.
    switch (fitRegion(width, height, overscan)) {
    case RegionFit::OutsideFrame: return c;
    case RegionFit::Empty: c.status = Calibration::EmptyArea; return c;
    case RegionFit::Inside: break;
    }
    // The mean has to be taken before the shift, as dst may be the same buffer as src. For a mean
    // of 1003.7 and level 500 the shift is 500 - 1003 = -503, and a sample of 400 ends at 0.
    c.overscanMean = blackLevel(regionStats(srcLE, width, height, overscan));
    shiftSamples(srcLE, dstLE, size_t(width) * height, int32_t(level) - int32_t(c.overscanMean));
    c.status = Calibration::Calibrated;
    return c;
}

int noiseCellStart(int k, int n)
{
    // For n = 900 the cells start at 100, 400 and 700; being n / 9 long, each sits in the middle
    // of its third of the axis. The product is taken in 64 bits because 7 * n can exceed int.
    return int((int64_t(1 + 3 * k) * n) / 9);
}

std::string statsLine(const char* label, const std::optional<RegionStats>& s, double RegionStats::*field)
{
    if (!s)
        return std::string(label) + "-";  // the Hershey fonts have ASCII only
    char number[64];
    std::snprintf(number, sizeof number, "%.1f", (*s).*field);
    return std::string(label) + number;
}

std::optional<RegionStats> drawNoiseAnalysis(cv::Mat& bgr, const uint8_t* rawLE, uint32_t width, uint32_t height,
                                             const Area& overscan)
{
    const cv::Scalar red = render::drawColour(bgr, cv::Scalar(0, 0, 255));
    const cv::Scalar green = render::drawColour(bgr, cv::Scalar(0, 255, 0));
    const int w = int(width), h = int(height);
    // A frame under 9 pixels on either axis makes the cells empty, so their lines show "-".
    // Otherwise the last cell ends by 8/9 of the axis, inside the frame.
    const int cw = w / 9, ch = h / 9;
    for (int i = 0; i < 3; ++i) {
        const int x = noiseCellStart(i, w);
        for (int j = 0; j < 3; ++j) {
            const int y = noiseCellStart(j, h);
            const Area cell {uint32_t(x), uint32_t(y), uint32_t(cw), uint32_t(ch)};
            // Measured on the raw samples, so nothing drawn on the image affects the numbers.
            const auto s = regionStats(rawLE, width, height, cell);
            cv::rectangle(bgr, cv::Point(x, y), cv::Point(x + cw, y + ch), red, 1, cv::LINE_8);
            drawStatsLines(bgr, s, x, y + ch + 20, red);
        }
    }
    const auto s = regionStats(rawLE, width, height, overscan);
    // Drawn where the camera says, clipped by OpenCV; kept in int range first.
    const int sx = clampToInt(overscan.startx), sy = clampToInt(overscan.starty);
    // Start plus size is added in 64 bits, since two 32-bit values near the top of their range
    // would wrap before the clamp.
    const int ex = clampToInt(int64_t(overscan.startx) + overscan.sizex);
    const int ey = clampToInt(int64_t(overscan.starty) + overscan.sizey);
    cv::rectangle(bgr, cv::Point(sx, sy), cv::Point(ex, ey), green, 1, cv::LINE_8);
    putLine(bgr, "OverScan Area", {sx - 150, sy + 5}, green);
    drawStatsLines(bgr, s, sx - 150, sy + 20, green);
    return s;
}

}  // namespace stats

// Single-frame rendering without widgets: conversion, banded VNG, palette,
// histogram, area-reduced thumbnail, view-box arithmetic, effective-area box,
// and the capture and preview renders (see renderOps.h).

#include "image/renderOps.h"

#include "image/areaSums.h"
#include "image/bayerPicture.h"
#include "image/liveFrame.h"
#include "image/parallelStripes.h"
#include "image/stretch.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

namespace render {

namespace {

// Rows per band of the frame passes: a band's input and output stay in the
// core's cache between the steps done on it.
int bandRows(int width)
{
    return std::max(1, int((size_t(1) << 17) / size_t(std::max(width, 1))));
}

int clampToInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Double to int without undefined behaviour on values out of range.
int truncToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

void paletteRows(const cv::Mat& src, cv::Mat& dst, const Palette& palette, int r0, int r1)
{
    const int cols = src.cols;
    const bool grey = src.channels() == 1;
    for (int y = r0; y < r1; ++y) {
        const uint8_t* s = src.ptr<uint8_t>(y);
        uint8_t* d = dst.ptr<uint8_t>(y);
        if (grey) {
            for (int x = 0; x < cols; ++x, d += 3) {
                const uint8_t* p = palette[s[x]];
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
            }
        } else {
            for (int x = 0; x < cols; ++x, d += 3, s += 3) {
                d[0] = palette[s[0]][0];
                d[1] = palette[s[1]][1];
                d[2] = palette[s[2]][2];
            }
        }
    }
}

// The frame stretched once: grey (and its histogram) and, when asked, the
// picture: each grey level as its 32-bit grey word, or the palette's word for
// it. Rows without padding and no palette run as one run of samples, the
// words made with the grey; otherwise row by row in bands, the palette's
// words from each band's grey while it is in the cache.
void stretchBands(const uint8_t* frame, const stretch::Kernel& kernel, cv::Mat& grey, cv::Mat* picture,
                  const Palette* palette, uint32_t* histogram)
{
    const int w = grey.cols, h = grey.rows;
    uint32_t words[256];
    if (palette) {
        // The palette entry's blue, green, red as the 3-channel image holds
        // them: the first of them shows as red.
        for (int i = 0; i < 256; ++i)
            words[i] = 0xff000000u | uint32_t((*palette)[i][0]) << 16 | uint32_t((*palette)[i][1]) << 8 |
                       uint32_t((*palette)[i][2]);
    }
    // Rows without padding run as one run of samples: no per-row start-up
    // and leftovers, and whole aligned lines for the stores past the caches.
    if (!palette && grey.isContinuous() && (!picture || picture->isContinuous())) {
        stretch::stretchFrame(frame, size_t(w) * size_t(h), false, kernel, grey.data,
                              picture ? picture->ptr<uint32_t>() : nullptr, histogram);
        return;
    }
    std::memset(histogram, 0, 256 * sizeof(uint32_t));
    std::mutex merge;
    stripes::forEach(size_t(h), size_t(bandRows(w)), [&](size_t b, size_t e) {
        uint32_t local[256] = {};
        for (int y = int(b); y < int(e); ++y) {
            uint8_t* g = grey.ptr<uint8_t>(y);
            uint32_t* p = picture ? picture->ptr<uint32_t>(y) : nullptr;
            stretch::stretchStripe(frame + 2 * size_t(y) * size_t(w), size_t(w), false, kernel, g,
                                   palette ? nullptr : p, local);
            if (p && palette)
                for (int x = 0; x < w; ++x)
                    p[x] = words[g[x]];
        }
        std::lock_guard<std::mutex> lock(merge);
        for (int i = 0; i < 256; ++i)
            histogram[i] += local[i];
    });
}

void ensureThumbnail(cv::Mat& thumbnail)
{
    if (thumbnail.empty())
        thumbnail.create(kThumbnailHeight, kThumbnailWidth, CV_8UC3);
}

}  // namespace

void stretchCounted(const uint8_t* frame, const uint8_t* lut, cv::Mat& grey, uint32_t* histogram256)
{
    CV_Assert(grey.type() == CV_8UC1);
    // The table is prepared once for the frame, not per row.
    const stretch::Kernel kernel = stretch::prepare(lut);
    if (grey.isContinuous()) {
        stretch::stretchFrame(frame, grey.total(), false, kernel, grey.data, nullptr, histogram256);
        return;
    }
    std::memset(histogram256, 0, 256 * sizeof(uint32_t));
    for (int y = 0; y < grey.rows; ++y)
        stretch::stretchStripe(frame + 2 * size_t(y) * size_t(grey.cols), size_t(grey.cols), false, kernel,
                               grey.ptr<uint8_t>(y), nullptr, histogram256);
}

// --- colour conversion ------------------------------------------------------

int captureConversion(bool convertColor, int bayerPattern, uint32_t binx, uint32_t biny)
{
    if (!convertColor)
        return cv::COLOR_GRAY2BGR;
    // A colour camera bins same-colour pixels, so a binned frame is a mosaic
    // of the same pattern: the pattern's code, bilinear (VNG gains little on
    // the coarser mosaic).
    if (binx != 1 || biny != 1) {
        switch (bayerPattern) {
        case 1: return cv::COLOR_BayerGB2BGR;
        case 2: return cv::COLOR_BayerGR2BGR;
        case 3: return cv::COLOR_BayerBG2BGR;
        case 4: return cv::COLOR_BayerRG2BGR;
        default: return cv::COLOR_GRAY2BGR;
        }
    }
    switch (bayerPattern) {
    case 1: return cv::COLOR_BayerGB2BGR_VNG;
    case 2: return cv::COLOR_BayerGR2BGR_VNG;
    case 3: return cv::COLOR_BayerBG2BGR_VNG;
    case 4: return cv::COLOR_BayerRG2BGR_VNG;
    default: return cv::COLOR_GRAY2BGR;
    }
}

bool isVngConversion(int code)
{
    return code == cv::COLOR_BayerGB2BGR_VNG || code == cv::COLOR_BayerGR2BGR_VNG ||
           code == cv::COLOR_BayerBG2BGR_VNG || code == cv::COLOR_BayerRG2BGR_VNG;
}

void demosaicVngBanded(const cv::Mat& bayer, cv::Mat& dst, int code, int bands)
{
    CV_Assert(bayer.type() == CV_8UC1);
    // The demosaic reads two rows around each output row and treats the
    // outermost rows of its input specially; 4 rows of margin keep both away
    // from the rows a band keeps (2 do not, as the band test shows), and each
    // margin row is work done twice. 4 is even, so each band starts on the
    // frame's Bayer phase.
    constexpr int kMargin = 4;
    constexpr int kMinBandRows = 64;
    const int h = bayer.rows, w = bayer.cols;
    // Several bands per worker: stars make some bands slower than others,
    // and the margins cost little at this size.
    if (bands <= 0)
        bands = 4 * cv::getNumThreads();
    bands = std::min(bands, h / kMinBandRows);
    if (bands <= 1) {
        cv::cvtColor(bayer, dst, code);
        return;
    }
    dst.create(h, w, CV_8UC3);
    std::vector<int> edge(size_t(bands) + 1);
    for (int k = 0; k < bands; ++k)
        edge[size_t(k)] = int(int64_t(k) * h / bands) & ~1;
    edge[size_t(bands)] = h;

    cv::parallel_for_(
        cv::Range(0, bands),
        [&](const cv::Range& r) {
            // One scratch per worker, kept between frames: fresh memory for each
            // band would cost more in page faults than the copy does.
            thread_local std::vector<uint8_t> scratch;
            for (int k = r.start; k < r.end; ++k) {
                const int keep0 = edge[size_t(k)], keep1 = edge[size_t(k) + 1];
                const int s0 = std::max(0, keep0 - kMargin), s1 = std::min(h, keep1 + kMargin);
                const size_t bytes = size_t(s1 - s0) * size_t(w) * 3;
                if (scratch.size() < bytes)
                    scratch.resize(bytes);
                cv::Mat band(s1 - s0, w, CV_8UC3, scratch.data());
                cv::cvtColor(bayer.rowRange(s0, s1), band, code);
                band.rowRange(keep0 - s0, keep1 - s0).copyTo(dst.rowRange(keep0, keep1));
            }
        },
        bands);
}

void convertForDisplay(const cv::Mat& grey, cv::Mat& dst, int code, const Palette* palette)
{
    CV_Assert(grey.type() == CV_8UC1);
    if (grey.empty()) {
        dst.release();
        return;
    }
    if (isVngConversion(code))
        demosaicVngBanded(grey, dst, code);
    else if (code == cv::COLOR_GRAY2BGR && palette)
        applyFalseColour(grey, dst, *palette);
    else
        cv::cvtColor(grey, dst, code);
}

void applyFalseColour(const cv::Mat& src, cv::Mat& dst, const Palette& palette)
{
    CV_Assert(src.depth() == CV_8U && (src.channels() == 1 || src.channels() == 3));
    CV_Assert(src.data != dst.data || src.channels() == 3);
    dst.create(src.size(), CV_8UC3);
    stripes::forEach(size_t(src.rows), size_t(bandRows(src.cols * 3)),
                     [&](size_t b, size_t e) { paletteRows(src, dst, palette, int(b), int(e)); });
}

// --- histogram --------------------------------------------------------------

void highByteHistogram(const uint8_t* samplesLE, size_t count, uint32_t* histogram256)
{
    std::memset(histogram256, 0, 256 * sizeof(uint32_t));
    std::mutex merge;
    stripes::forEach(count, size_t(1) << 18, [&](size_t b, size_t e) {
        uint32_t h[4][256];
        std::memset(h, 0, sizeof h);
        const uint8_t* p = samplesLE + 2 * b + 1;  // the high byte of each sample
        size_t n = e - b, i = 0;
        for (; i + 4 <= n; i += 4, p += 8) {
            ++h[0][p[0]];
            ++h[1][p[2]];
            ++h[2][p[4]];
            ++h[3][p[6]];
        }
        for (; i < n; ++i, p += 2)
            ++h[0][*p];
        std::lock_guard<std::mutex> lock(merge);
        for (int k = 0; k < 256; ++k)
            histogram256[k] += h[0][k] + h[1][k] + h[2][k] + h[3][k];
    });
}

void renderHistogram(const uint32_t* histogram256, cv::Mat& dst)
{
    uint32_t m = 0;
    for (int i = 0; i < 255; ++i)
        m = std::max(m, histogram256[i]);
    if (m == 0)
        m = 1;
    // Blue bars on black, 256 x 100, resized bicubically. Only the blue
    // channel carries anything, and the resize treats the channels alike, so
    // the bars are drawn and resized in that channel alone (a third of the
    // work) and the other two are zero.
    cv::Mat bars(100, 256, CV_8UC1, cv::Scalar(0));
    for (int i = 0; i < 256; ++i) {
        // The bar is scaled to 256 pixels at the maximum and clipped by the
        // 100-pixel image; the scale is taken in 64 bits so that a huge count
        // cannot overflow it. Rows top..99 of column i, as a one-pixel line
        // from (i, 100) up to (i, top) covers them.
        const int64_t len = int64_t(histogram256[i]) * 256 / m;
        const int top = int(std::clamp<int64_t>(100 - len, 0, 100));
        for (int y = top; y < 100; ++y)
            bars.ptr<uint8_t>(y)[i] = 255;
    }
    cv::Mat blue;
    cv::resize(bars, blue, cv::Size(kHistogramWidth, kHistogramHeight), 0, 0, cv::INTER_CUBIC);
    const cv::Mat none(blue.size(), CV_8UC1, cv::Scalar(0));
    cv::merge(std::vector<cv::Mat> {blue, none, none}, dst);
}

// --- thumbnail --------------------------------------------------------------

namespace {

// Output rows per stripe of the parallel pass: at least two, and no more
// stripes than this, so that a large output (the view's) goes in stripes
// worth handing out and its stripes share fewer edge rows.
constexpr size_t kReduceRowsPerStripe = 2;
constexpr size_t kReduceStripes = 64;

// A grey source's reduction spread to 32-bit grey words.
bool spreads(const cv::Mat& src, const cv::Mat& out)
{
    return src.channels() == 1 && out.channels() == 4;
}

// Where output row ty is made: the target's own row, or for a spread target
// a grey row of the thread's, which spreadRow then writes out as words.
uint8_t* rowToMake(cv::Mat& out, bool spread, size_t ty)
{
    if (!spread)
        return out.ptr<uint8_t>(int(ty));
    thread_local std::vector<uint8_t> greyRow;
    if (greyRow.size() < size_t(out.cols))
        greyRow.resize(size_t(out.cols));
    return greyRow.data();
}

void spreadRow(cv::Mat& out, bool spread, size_t ty, const uint8_t* made)
{
    if (spread)
        live::greyRow(made, out.ptr<uint32_t>(int(ty)), size_t(out.cols));
}

}  // namespace

void areaReduce(const cv::Mat& src, cv::Mat& dst)
{
    ensureThumbnail(dst);
    CV_Assert(src.empty() || src.depth() == CV_8U);
    const int cn = src.channels();
    const bool spread = spreads(src, dst);
    const int dcn = spread ? 1 : dst.channels();
    CV_Assert(dst.depth() == CV_8U && area::canReduce(cn, dcn));
    if (src.empty()) {
        // Black: grey 0, as words where they are spread.
        dst.setTo(spread ? cv::Scalar(0, 0, 0, 255) : cv::Scalar::all(0));
        return;
    }
    const int sw = src.cols, sh = src.rows, tw = dst.cols, th = dst.rows;
    // A column sum adds at most 255 times the source height.
    const uint64_t columnMax = uint64_t(sh) * 255;
    CV_Assert(columnMax <= UINT32_MAX);
    const area::Axis ax = area::axis(sw, tw);
    const area::Axis ay = area::axis(sh, th);
    const area::RowReducer reduce(ax, cn, dcn, columnMax, uint64_t(sw) * uint64_t(sh));
    const size_t rowLen = size_t(sw) * size_t(cn);

    const size_t rowsPerStripe = std::max(kReduceRowsPerStripe, size_t(th) / kReduceStripes);
    stripes::forEach(size_t(th), rowsPerStripe, [&](size_t b, size_t e) {
        // The column sums of the source rows under each output row, each row
        // weighted by the part of it the row covers.
        area::RowSums sums(area::RowSums::Slot::Reduction, rowLen, ay.full, true);
        for (size_t ty = b; ty < e; ++ty) {
            uint8_t* out = rowToMake(dst, spread, ty);
            const int r0 = ay.first[ty], r1 = ay.last[ty];
            if (reduce.takesRows(r1 - r0 + 1)) {
                // Few rows (the view's reductions): straight from the rows.
                const uint8_t* rows[area::kRunningRows];
                for (int y = r0; y <= r1; ++y)
                    rows[y - r0] = src.ptr<uint8_t>(y);
                reduce.fromRows(rows, r1 - r0 + 1, ay.firstWeight[ty], ay.full, ay.lastWeight[ty], out);
            } else {
                sums.start();
                for (int y = r0; y <= r1; ++y)
                    sums.add(src.ptr<uint8_t>(y),
                             y == r0   ? ay.firstWeight[ty]
                             : y == r1 ? ay.lastWeight[ty]
                                       : ay.full,
                             y == r1);
                reduce.fromColumns(sums.finish(), out);
            }
            spreadRow(dst, spread, ty, out);
        }
    });
}

namespace {

// A reduction target of areaReduceBoth and how the source falls into it.
struct ReduceTarget {
    ReduceTarget(const cv::Mat& src, cv::Mat& out, uint64_t columnMax)
        : out(out),
          spread(spreads(src, out)),
          ax(area::axis(src.cols, out.cols)),
          ay(area::axis(src.rows, out.rows)),
          reduce(ax, src.channels(), spread ? 1 : out.channels(), columnMax, uint64_t(src.cols) * uint64_t(src.rows))
    { }
    ReduceTarget(const ReduceTarget&) = delete;
    ReduceTarget& operator=(const ReduceTarget&) = delete;
    cv::Mat& out;
    const bool spread;  // reduced in one channel, then spread to the words
    const area::Axis ax, ay;
    const area::RowReducer reduce;  // after ax, which it reads
};

}  // namespace

void areaReduceBoth(const cv::Mat& src, cv::Mat& first, cv::Mat& second)
{
    CV_Assert(!first.empty() && !second.empty());
    if (src.empty()) {
        areaReduce(src, first);
        areaReduce(src, second);
        return;
    }
    const auto reducible = [&src](const cv::Mat& out) {
        return area::canReduce(src.channels(), out.channels()) || spreads(src, out);
    };
    CV_Assert(src.depth() == CV_8U && first.depth() == CV_8U && second.depth() == CV_8U && reducible(first) &&
              reducible(second));
    const int sh = src.rows;
    // A column sum adds at most 255 times the source height.
    const uint64_t columnMax = uint64_t(sh) * 255;
    CV_Assert(columnMax <= UINT32_MAX);
    const ReduceTarget t0(src, first, columnMax), t1(src, second, columnMax);
    const ReduceTarget* targets[2] = {&t0, &t1};
    const size_t rowLen = size_t(src.cols) * size_t(src.channels());
    // Bands of the output rows of the coarser target; each band makes the
    // output rows of both that start in its source rows, reading on past
    // them as far as the last of those reaches.
    const ReduceTarget& coarse = second.rows < first.rows ? t1 : t0;
    const area::Axis& cy = coarse.ay;
    const size_t coarseRows = size_t(coarse.out.rows);
    // About 64 source rows a band, as the capture passes take them.
    const int perBand = std::clamp(sh / 64, 16, 64);
    const size_t outputsPerBand = std::max<size_t>(1, size_t(perBand) * coarseRows / size_t(sh));
    stripes::forEach(coarseRows, outputsPerBand, [&](size_t b, size_t e) {
        const int s0 = b == 0 ? 0 : cy.first[b];
        const int s1 = e == coarseRows ? sh : cy.first[e];
        size_t tyAt[2], tyEnd[2];
        int sEnd = s1;
        for (int k = 0; k < 2; ++k) {
            const ReduceTarget& t = *targets[k];
            tyAt[k] = area::firstOutputFrom(t.ay, s0);
            tyEnd[k] = s1 == sh ? size_t(t.out.rows) : area::firstOutputFrom(t.ay, s1);
            if (tyEnd[k] > tyAt[k])
                sEnd = std::max(sEnd, t.ay.last[tyEnd[k] - 1] + 1);
        }
        area::RowSums sums0(area::RowSums::Slot::Reduction, rowLen, t0.ay.full, true);
        area::RowSums sums1(area::RowSums::Slot::SecondReduction, rowLen, t1.ay.full, true);
        area::RowSums* sums[2] = {&sums0, &sums1};
        sums0.start();
        sums1.start();
        // Row by row, each row to both targets while it is in the cache.
        for (int y = s0; y < sEnd; ++y) {
            const uint8_t* row = src.ptr<uint8_t>(y);
            for (int k = 0; k < 2; ++k) {
                const ReduceTarget& t = *targets[k];
                size_t& ty = tyAt[k];
                if (ty == tyEnd[k] || y < t.ay.first[ty])
                    continue;
                for (;;) {
                    const int r0 = t.ay.first[ty], r1 = t.ay.last[ty];
                    const bool straight = t.reduce.takesRows(r1 - r0 + 1);
                    if (!straight)
                        sums[k]->add(row,
                                     y == r0   ? t.ay.firstWeight[ty]
                                     : y == r1 ? t.ay.lastWeight[ty]
                                               : t.ay.full,
                                     y == r1);
                    if (y != r1)
                        break;
                    uint8_t* out = rowToMake(t.out, t.spread, ty);
                    if (straight) {
                        const uint8_t* rows[area::kRunningRows];
                        for (int r = r0; r <= r1; ++r)
                            rows[r - r0] = src.ptr<uint8_t>(r);
                        t.reduce.fromRows(rows, r1 - r0 + 1, t.ay.firstWeight[ty], t.ay.full, t.ay.lastWeight[ty], out);
                    } else {
                        t.reduce.fromColumns(sums[k]->finish(), out);
                    }
                    spreadRow(t.out, t.spread, ty, out);
                    if (++ty == tyEnd[k])
                        break;
                    sums[k]->start();
                    if (t.ay.first[ty] != y)
                        break;
                }
            }
        }
    });
}

// --- screen-view box and scrolling ------------------------------------------

BoxCorners boxCorners(int w, int h, int cx, int cy)
{
    BoxCorners c;
    c.topLeft = cv::Point(clampToInt(int64_t(cx) - w / 2), clampToInt(int64_t(cy) - h / 2));
    c.bottomRight = cv::Point(clampToInt(int64_t(cx) + w / 2), clampToInt(int64_t(cy) + h / 2));
    return c;
}

void drawScreenViewBox(const cv::Mat& thumbnail, cv::Mat& shown, int w, int h, int cx, int cy)
{
    thumbnail.copyTo(shown);
    if (shown.empty())
        return;
    const BoxCorners c = boxCorners(w, h, cx, cy);
    cv::rectangle(shown, c.topLeft, c.bottomRight, cv::Scalar(255, 0, 0), 1, cv::LINE_8);
}

cv::Size viewBoxFromWidgets(cv::Size thumb, cv::Size scrollArea, cv::Size label)
{
    auto axis = [](int s, int t, int l) {
        if (l <= 0)
            return t;
        return clampToInt(int64_t(s) * t / l);
    };
    return cv::Size(axis(scrollArea.width, thumb.width, label.width),
                    axis(scrollArea.height, thumb.height, label.height));
}

cv::Point scrollFromViewBox(cv::Point centre, cv::Size box, cv::Size thumb, cv::Size label)
{
    auto axis = [](int c, int b, int t, int l) {
        if (t <= 0)
            return 0;
        return clampToInt((int64_t(c) - b / 2) * l / t);
    };
    return cv::Point(axis(centre.x, box.width, thumb.width, label.width),
                     axis(centre.y, box.height, thumb.height, label.height));
}

cv::Size captureViewBox(int zoomMode, double zoom, cv::Size thumb, cv::Size scrollArea, uint32_t imageX,
                        uint32_t imageY)
{
    if (zoomMode == 0)
        return thumb;
    auto axis = [zoom](int s, int t, uint32_t image) {
        const double shown = double(image) * zoom;
        if (!(shown > 0.0))
            return t;
        return truncToInt(double(s) * t / shown);
    };
    return cv::Size(axis(scrollArea.width, thumb.width, imageX), axis(scrollArea.height, thumb.height, imageY));
}

cv::Point captureScroll(cv::Point centre, cv::Size box, cv::Size scrollArea, cv::Size thumb, uint32_t imageX,
                        uint32_t imageY, double zoom)
{
    auto axis = [zoom](int c, int b, int s, int t, uint32_t image) {
        const int64_t left = int64_t(c) - b / 2;
        if (b != 0)
            return clampToInt(left * s / b);
        // s / b stands for the scale of the zoomed image to the thumbnail;
        // with b truncated to 0 take that scale directly.
        if (t <= 0)
            return 0;
        return truncToInt(double(left) * (double(image) * zoom) / t);
    };
    return cv::Point(axis(centre.x, box.width, scrollArea.width, thumb.width, imageX),
                     axis(centre.y, box.height, scrollArea.height, thumb.height, imageY));
}

cv::Size zoomedLabelSize(uint32_t imageX, uint32_t imageY, double zoom)
{
    return cv::Size(truncToInt(double(imageX) * zoom), truncToInt(double(imageY) * zoom));
}

// --- effective area (overscan) ----------------------------------------------

BoxCorners effectiveAreaCorners(const Area& a)
{
    BoxCorners c;
    c.topLeft = cv::Point(clampToInt(a.startx), clampToInt(a.starty));
    c.bottomRight = cv::Point(clampToInt(int64_t(a.startx) + a.sizex), clampToInt(int64_t(a.starty) + a.sizey));
    return c;
}

void drawEffectiveArea(cv::Mat& bgr, const Area& area)
{
    if (bgr.empty())
        return;
    const BoxCorners c = effectiveAreaCorners(area);
    cv::rectangle(bgr, c.topLeft, c.bottomRight, drawColour(bgr, cv::Scalar(0, 255, 0)), 1, cv::LINE_8);
}

cv::Rect effectiveAreaCut(const Area& a, uint32_t width, uint32_t height)
{
    const int64_t x0 = std::min<int64_t>(a.startx, width);
    const int64_t y0 = std::min<int64_t>(a.starty, height);
    const int64_t x1 = std::min<int64_t>(int64_t(a.startx) + a.sizex, width);
    const int64_t y1 = std::min<int64_t>(int64_t(a.starty) + a.sizey, height);
    if (x1 <= x0 || y1 <= y0)
        return cv::Rect();
    return cv::Rect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

bool overscanToggleRerenders(int workMode, int frameMode, int frameStatus)
{
    return workMode == 3 && frameMode == 3 && frameStatus == 1;
}

// --- whole renders ----------------------------------------------------------

cv::Scalar drawColour(const cv::Mat& target, const cv::Scalar& bgr)
{
    if (target.channels() == 4)
        return cv::Scalar(bgr[2], bgr[1], bgr[0], 255);
    return bgr;
}

namespace {

// Row y of the box drawEffectiveArea draws, on that row's image: the two
// pixels of its sides, or on its top and bottom rows the same rectangle moved
// up by y (clipped to the row, its lines keep the pixels they have there).
void drawEffectiveAreaRow(cv::Mat& row, int y, const Area& area)
{
    const BoxCorners c = effectiveAreaCorners(area);
    if (y < c.topLeft.y || y > c.bottomRight.y)
        return;
    const cv::Scalar green = drawColour(row, cv::Scalar(0, 255, 0));
    if (y == c.topLeft.y || y == c.bottomRight.y) {
        cv::rectangle(row, c.topLeft - cv::Point(0, y), c.bottomRight - cv::Point(0, y), green, 1, cv::LINE_8);
        return;
    }
    const cv::Vec4b pixel = {static_cast<uchar>(green[0]), static_cast<uchar>(green[1]), static_cast<uchar>(green[2]),
                             static_cast<uchar>(green[3])};
    for (int x : {c.topLeft.x, c.bottomRight.x})
        if (x >= 0 && x < row.cols)
            row.at<cv::Vec4b>(0, x) = pixel;
}

// The 3-channel conversion code's 4-channel form that writes the picture's
// byte order (the 3-channel bytes reversed, 255 last): a Bayer pattern's
// bilinear demosaic to red, green, blue, alpha. -1 when there is none (VNG,
// grey, anything else), so the 3-channel image is made and turned into the
// picture in a second pass.
int pictureConversion(int code)
{
    switch (code) {
    case cv::COLOR_BayerBG2BGR: return cv::COLOR_BayerBG2RGBA;
    case cv::COLOR_BayerGB2BGR: return cv::COLOR_BayerGB2RGBA;
    case cv::COLOR_BayerRG2BGR: return cv::COLOR_BayerRG2RGBA;
    case cv::COLOR_BayerGR2BGR: return cv::COLOR_BayerGR2RGBA;
    default: return -1;
    }
}

// The binned colour frame (direct: its pictureConversion) into grey, the
// histogram and the picture in one parallel pass. When nothing but the
// effective-area box is drawn on the picture, the box is drawn row by row in
// the pass and the thumbnail and the view (when asked for) summed from the
// bands as they are demosaiced, instead of from a second read of the whole
// picture, and the picture's pixels are left unmade when the caller defers
// them: then all is done and true comes back; else the caller draws and
// reduces the picture.
bool renderBinnedColour(const CaptureJob& job, const stretch::Kernel& kernel, int direct, CaptureTargets& out)
{
    out.demosaiced.release();
    bayer::Phase phase;
    bayer::rgbaPhase(direct, phase);
    const int w = out.grey.cols, h = out.grey.rows;
    if (w < 3 || h < 3) {
        stretchBands(job.frame, kernel, out.grey, nullptr, nullptr, out.histogram);
        bayer::picture(out.grey.data, out.grey.step, w, h, phase, out.picture.data, out.picture.step);
        return false;
    }
    const cv::Size t = out.thumbnail.size();
    if (job.annotate || t.width > w || t.height > h) {
        bayer::stretchToPicture(job.frame, kernel, phase, out.grey, out.picture, out.histogram, nullptr);
        return false;
    }
    const bayer::RowDrawing box = [&job](cv::Mat& row, int y) { drawEffectiveAreaRow(row, y, job.effectiveArea); };
    // Kept per thread: a fresh one would be fresh pages each frame.
    thread_local cv::Mat reduced;
    reduced.create(t, CV_8UC4);
    cv::Mat& v = out.viewReduced;
    const bool view =
        !v.empty() && v.depth() == CV_8U && (v.channels() == 3 || v.channels() == 4) && v.cols <= w && v.rows <= h;
    cv::Mat none;
    bayer::stretchToPicture(job.frame, kernel, phase, out.grey, out.deferPicture ? none : out.picture, out.histogram,
                            &reduced, view ? &v : nullptr, job.drawEffectiveArea ? &box : nullptr);
    if (!view)
        v.release();
    if (out.deferPicture)
        out.deferred = {out.grey, phase, job.drawEffectiveArea, job.effectiveArea};
    cv::cvtColor(reduced, out.thumbnail, cv::COLOR_RGBA2BGR);
    return true;
}

}  // namespace

void makePictureRows(const PictureSource& source, cv::Mat& picture, int y0, int y1)
{
    const cv::Mat& grey = source.grey;
    CV_Assert(grey.type() == CV_8UC1 && picture.type() == CV_8UC4 && picture.size() == grey.size());
    y0 = std::max(y0, 0);
    y1 = std::min(y1, grey.rows);
    bayer::pictureRows(grey.data, grey.step, grey.cols, grey.rows, source.phase, y0, y1, picture.data, picture.step);
    if (!source.drawEffectiveArea)
        return;
    for (int y = y0; y < y1; ++y) {
        cv::Mat row = picture.row(y);
        drawEffectiveAreaRow(row, y, source.effectiveArea);
    }
}

bool pictureIsGrey(const CaptureJob& job)
{
    return job.conversion == cv::COLOR_GRAY2BGR && !job.palette && !job.annotate && !job.drawEffectiveArea;
}

void renderCapture(const CaptureJob& job, CaptureTargets& out)
{
    ensureThumbnail(out.thumbnail);
    out.deferred = PictureSource();
    if (!job.frame || !job.lut || job.width == 0 || job.height == 0) {
        std::memset(out.histogram, 0, sizeof out.histogram);
        out.grey.release();
        out.picture.release();
        out.demosaiced.release();
        out.thumbnail.setTo(cv::Scalar::all(0));
        return;
    }
    const int w = int(job.width), h = int(job.height);
    const bool greyPicture = pictureIsGrey(job);
    out.grey.create(h, w, CV_8UC1);
    if (greyPicture)
        out.picture.release();
    else
        out.picture.create(h, w, CV_8UC4);

    // Made ready once per frame; every band reads it.
    const stretch::Kernel kernel = stretch::prepare(job.lut);
    const bool perPixel = job.conversion == cv::COLOR_GRAY2BGR;
    const int direct = pictureConversion(job.conversion);
    if (perPixel) {
        out.demosaiced.release();
        stretchBands(job.frame, kernel, out.grey, greyPicture ? nullptr : &out.picture, job.palette, out.histogram);
    } else {
        if (direct >= 0) {
            if (renderBinnedColour(job, kernel, direct, out))
                return;
        } else {
            stretchBands(job.frame, kernel, out.grey, nullptr, nullptr, out.histogram);
            convertForDisplay(out.grey, out.demosaiced, job.conversion);
            live::toRgb32(out.demosaiced, out.picture.data, out.picture.step);
        }
    }
    // Only the binned colour pass makes a colour picture's view.
    if (!greyPicture)
        out.viewReduced.release();

    if (job.annotate)
        job.annotate(out.picture);
    if (job.drawEffectiveArea)
        drawEffectiveArea(out.picture, job.effectiveArea);

    // A plain grey picture reduces from its one channel, and the view's
    // reduction, when asked for, comes with the thumbnail.
    if (greyPicture) {
        const auto fits = [&out](const cv::Mat& m) { return m.cols <= out.grey.cols && m.rows <= out.grey.rows; };
        if (out.viewReduced.empty()) {
            areaReduce(out.grey, out.thumbnail);
        } else if (fits(out.thumbnail) && fits(out.viewReduced)) {
            areaReduceBoth(out.grey, out.thumbnail, out.viewReduced);
        } else {
            areaReduce(out.grey, out.thumbnail);
            areaReduce(out.grey, out.viewReduced);
        }
    } else {
        cv::Mat reduced(out.thumbnail.size(), CV_8UC4);
        areaReduce(out.picture, reduced);
        cv::cvtColor(reduced, out.thumbnail, cv::COLOR_RGBA2BGR);
    }
}

void renderPreview(const PreviewJob& job, cv::Mat& grey, cv::Mat& picture, cv::Mat& thumbnail)
{
    ensureThumbnail(thumbnail);
    if (!job.frame || !job.lut || job.width == 0 || job.height == 0) {
        grey.release();
        picture.release();
        thumbnail.setTo(cv::Scalar::all(0));
        return;
    }
    const int c = int(job.width), r = int(job.height);
    grey.create(r, c, CV_8UC1);
    picture.create(r, c, CV_8UC4);
    const stretch::Kernel kernel = stretch::prepare(job.lut);
    stripes::forEach(size_t(r), size_t(bandRows(c)), [&](size_t b, size_t e) {
        for (int y = int(b); y < int(e); ++y)
            stretch::stretchStripe(job.frame + 2 * size_t(y) * size_t(c), size_t(c), false, kernel,
                                   grey.ptr<uint8_t>(y), picture.ptr<uint32_t>(y), nullptr);
    });

    // The thumbnail is taken before the overlays.
    areaReduce(grey, thumbnail);

    // The picture's bytes are blue, green, red, 255: the colours as given.
    const cv::Scalar boxColour(255, 0, 0, 255), green(0, 255, 0, 255);
    const int cx = job.boxCentreX, cy = job.boxCentreY;
    const BoxCorners box = boxCorners(job.boxWidth, job.boxHeight, cx, cy);
    cv::rectangle(picture, box.topLeft, box.bottomRight, boxColour, 1, cv::LINE_8);
    cv::line(picture, cv::Point(cx - 3, cy), cv::Point(cx + 3, cy), boxColour, 1, cv::LINE_8);
    cv::line(picture, cv::Point(cx, cy - 3), cv::Point(cx, cy + 3), boxColour, 1, cv::LINE_8);
    cv::putText(picture, "Focus Area", cv::Point(box.topLeft.x, box.topLeft.y - 3), cv::FONT_HERSHEY_COMPLEX, 0.5,
                boxColour, 1, cv::LINE_8);
    if (job.cross) {
        cv::line(picture, cv::Point(0, r / 2), cv::Point(c / 2 - 4, r / 2), green, 1, cv::LINE_8);
        cv::line(picture, cv::Point(c / 2 + 4, r / 2), cv::Point(c, r / 2), green, 1, cv::LINE_8);
        cv::line(picture, cv::Point(c / 2, 0), cv::Point(c / 2, r / 2 - 4), green, 1, cv::LINE_8);
        cv::line(picture, cv::Point(c / 2, r / 2 + 4), cv::Point(c / 2, r), green, 1, cv::LINE_8);
    }
    if (job.grid) {
        for (int y : {r / 4, r / 2, 3 * r / 4})
            cv::line(picture, cv::Point(0, y), cv::Point(c, y), green, 1, cv::LINE_8);
        for (int x : {c / 4, c / 2, 3 * c / 4})
            cv::line(picture, cv::Point(x, 0), cv::Point(x, r), green, 1, cv::LINE_8);
    }
    if (job.circle) {
        const cv::Point centre(c / 2, r / 2);
        cv::circle(picture, centre, r / 2, cv::Scalar(0, 255, 255, 255), 1, cv::LINE_8);
        cv::circle(picture, centre, r / 6, cv::Scalar(0, 255, 255, 255), 1, cv::LINE_8);
        cv::circle(picture, centre, 10, cv::Scalar(0, 200, 200, 255), 1, cv::LINE_8);
    }
}

}  // namespace render

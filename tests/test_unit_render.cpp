// Single-frame rendering: the conversion choice, the debayer of each Bayer
// pattern as the image is shown, the banded VNG against one whole-frame call,
// histogram counts and bars, the area-reduced thumbnail, the view-box and
// scroll arithmetic with its guards, the effective-area box, and the capture
// and preview renders.

#include <gtest/gtest.h>

#include "image/liveFrame.h"
#include "image/regionStats.h"
#include "image/renderOps.h"
#include "image/stretch.h"
#include "syntheticFrames.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::vector<uint8_t> lutOf(uint16_t white, uint16_t black)
{
    std::vector<uint8_t> lut(stretch::kLutSize);
    stretch::buildLut(lut.data(), white, black);
    return lut;
}

bool identical(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    return cv::countNonZero(diff.reshape(1)) == 0;
}

cv::Mat randomImage(int w, int h, int type, unsigned seed)
{
    cv::Mat m(h, w, type);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

// The three bytes of a pixel as an RGB888 view shows them: first byte red.
struct Shown {
    int red, green, blue;
};
Shown shownAt(const cv::Mat& bgrBuffer, int x, int y)
{
    const cv::Vec3b p = bgrBuffer.at<cv::Vec3b>(y, x);
    return {p[0], p[1], p[2]};
}

}  // namespace

TEST(Conversion, ChoiceByColourPatternAndBinning)
{
    struct Case {
        bool convert;
        int pattern;
        uint32_t binx, biny;
        int code;
    };
    const Case cases[] = {
        {true, 1, 1, 1, cv::COLOR_BayerGB2BGR_VNG}, {true, 2, 1, 1, cv::COLOR_BayerGR2BGR_VNG},
        {true, 3, 1, 1, cv::COLOR_BayerBG2BGR_VNG}, {true, 4, 1, 1, cv::COLOR_BayerRG2BGR_VNG},
        {true, 0, 1, 1, cv::COLOR_GRAY2BGR},        {true, 5, 1, 1, cv::COLOR_GRAY2BGR},
        {true, 1, 2, 2, cv::COLOR_BayerGB2BGR},     {true, 2, 3, 3, cv::COLOR_BayerGR2BGR},
        {true, 4, 2, 2, cv::COLOR_BayerRG2BGR},     {true, 0, 2, 2, cv::COLOR_GRAY2BGR},
        {true, 3, 1, 2, cv::COLOR_BayerBG2BGR},     {true, 5, 3, 3, cv::COLOR_GRAY2BGR},
        {true, 3, 4, 4, cv::COLOR_BayerBG2BGR},     {false, 3, 1, 1, cv::COLOR_GRAY2BGR},
        {false, 3, 2, 2, cv::COLOR_GRAY2BGR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::captureConversion(c.convert, c.pattern, c.binx, c.biny), c.code)
            << c.convert << " pattern " << c.pattern << " bin " << c.binx << "x" << c.biny;
}

// A flat scene of one colour through each Bayer pattern, converted as the
// capture renderer does at the frame's binning, must show that colour in the
// view, which takes the first byte of each pixel as red. A binned colour
// frame is a mosaic of the same pattern (same-colour pixels are binned).
TEST(Conversion, EachBayerPatternShowsTheSceneColourAtEachBinning)
{
    for (uint32_t bin : {1u, 2u, 3u}) {
        for (int pattern = 1; pattern <= 4; ++pattern) {
            for (int target : {0, 2}) {  // 0 a blue scene, 2 a red one (channel index b, g, r)
                cv::Mat mosaic(64, 64, CV_8UC1);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x)
                        mosaic.at<uint8_t>(y, x) = synth::siteChannel(pattern, x, y) == target ? 200 : 20;
                cv::Mat shown;
                render::convertForDisplay(mosaic, shown, render::captureConversion(true, pattern, bin, bin));
                const Shown s = shownAt(shown, 32, 32);
                const int want = target == 2 ? s.red : s.blue, other = target == 2 ? s.blue : s.red;
                EXPECT_NEAR(want, 200, 2) << "bin " << bin << " pattern " << pattern << " target " << target;
                EXPECT_NEAR(s.green, 20, 2) << "bin " << bin << " pattern " << pattern << " target " << target;
                EXPECT_NEAR(other, 20, 2) << "bin " << bin << " pattern " << pattern << " target " << target;
            }
        }
    }
}

TEST(Conversion, BandedVngIsIdenticalToOneWholeFrameCall)
{
    struct Case {
        int width, height, pattern, bands;
    };
    const Case cases[] = {
        // The camera size of the benchmark, default band count.
        {6248, 4176, 3, 0},
        // Odd sizes and band counts whose boundaries fall anywhere.
        {1001, 777, 1, 2},
        {1001, 777, 2, 3},
        {1001, 777, 3, 7},
        {1001, 777, 4, 8},
        {640, 513, 4, 13},
        {333, 4096, 1, 32},
        // Too small to split: one call.
        {100, 60, 2, 8},
    };
    for (const Case& c : cases) {
        synth::StarField f;
        f.width = c.width;
        f.height = c.height;
        f.bayerPattern = c.pattern;
        f.stars = c.width * c.height / 3000 + 5;
        f.red = 1.3;
        f.blue = 0.7;
        f.sky = 3000;
        f.noise = 400;
        const cv::Mat bayer = synth::highBytes(synth::starField16(f), c.width, c.height);
        const int code = render::captureConversion(true, c.pattern, 1, 1);
        cv::Mat whole, banded;
        cv::cvtColor(bayer, whole, code);
        render::demosaicVngBanded(bayer, banded, code, c.bands);
        EXPECT_TRUE(identical(whole, banded))
            << c.width << "x" << c.height << " pattern " << c.pattern << " bands " << c.bands;
        // A second frame into the same output reuses it and stays identical.
        const uchar* data = banded.data;
        render::demosaicVngBanded(bayer, banded, code, c.bands);
        EXPECT_EQ(banded.data, data);
        EXPECT_TRUE(identical(whole, banded));
    }
}

TEST(Histogram, CountsHighBytes)
{
    // Fixture: known samples with an odd count; the high byte decides the bin.
    const std::vector<uint16_t> samples = {0x00FF, 0x0100, 0x01FF, 0xFF00, 0xFFFF, 0x8000, 0x0000};
    uint32_t h[256];
    render::highByteHistogram(synth::toLittleEndian(samples).data(), samples.size(), h);
    std::array<uint32_t, 256> want {};
    want[0] = 2;
    want[1] = 2;
    want[255] = 2;
    want[128] = 1;
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(h[b], want[size_t(b)]) << b;

    // Every sample with high byte 0: all counts in bin 0, over many stripes.
    std::vector<uint16_t> low(3000001);
    for (size_t i = 0; i < low.size(); ++i)
        low[i] = uint16_t(i % 256);
    render::highByteHistogram(synth::toLittleEndian(low).data(), low.size(), h);
    EXPECT_EQ(h[0], low.size());
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(h[b], 0u) << b;

    // A star field against a plain count.
    synth::StarField f;
    f.width = 2000;
    f.height = 1500;
    const auto field = synth::starField16(f);
    render::highByteHistogram(synth::toLittleEndian(field).data(), field.size(), h);
    std::array<uint32_t, 256> ref {};
    for (uint16_t v : field)
        ++ref[v >> 8];
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(h[b], ref[size_t(b)]) << b;
}

TEST(Histogram, BarImage)
{
    auto redAt = [](const cv::Mat& img, int x, int y) { return img.at<cv::Vec3b>(y, x)[0]; };
    cv::Mat bars;
    std::array<uint32_t, 256> h {};
    h[0] = 1000;
    render::renderHistogram(h.data(), bars);
    ASSERT_EQ(bars.size(), cv::Size(render::kHistogramWidth, render::kHistogramHeight));
    ASSERT_EQ(bars.type(), CV_8UC3);
    EXPECT_GT(redAt(bars, 0, 0), 200) << "bin 0 is a full-height bar";
    EXPECT_GT(redAt(bars, 0, 140), 200);
    cv::Mat rest = bars.colRange(4, bars.cols);
    EXPECT_EQ(cv::countNonZero(rest.reshape(1)), 0) << "no other bars";

    // Bin 255 does not set the scale and clips at the top; a huge count there
    // (far beyond the coordinate range) is drawn clipped, not wrapped.
    h.fill(0);
    // Bars three bins wide, so that the resize does not smear them.
    for (int d = -1; d <= 1; ++d) {
        h[size_t(100 + d)] = 40000000;
        h[size_t(128 + d)] = 20000000;  // 128 pixels of 100: clipped
        h[size_t(50 + d)] = 10000000;   // 64 pixels
    }
    h[255] = 4000000000u;
    render::renderHistogram(h.data(), bars);
    auto column = [](int bin) { return int((bin + 0.5) * render::kHistogramWidth / 256); };
    EXPECT_GT(redAt(bars, column(100), 1), 200);
    EXPECT_GT(redAt(bars, column(128), 1), 200);
    EXPECT_GT(redAt(bars, render::kHistogramWidth - 1, 1), 200);
    EXPECT_LT(redAt(bars, column(50), 20), 30) << "a 64-pixel bar stays below the top";
    EXPECT_GT(redAt(bars, column(50), 120), 200);
}

// The bar image as first written: every bar a cv::line on the three-channel
// image, which is then resized as a whole.
cv::Mat barsThroughLines(const uint32_t* h)
{
    uint32_t m = 0;
    for (int i = 0; i < 255; ++i)
        m = std::max(m, h[i]);
    if (m == 0)
        m = 1;
    cv::Mat bars(100, 256, CV_8UC3, cv::Scalar::all(0));
    for (int i = 0; i < 256; ++i) {
        const int64_t len = int64_t(h[i]) * 256 / m;
        const int top = int(std::max<int64_t>(-1, 100 - len));
        cv::line(bars, cv::Point(i, 100), cv::Point(i, top), cv::Scalar(255, 0, 0), 1, cv::LINE_8);
    }
    cv::Mat out;
    cv::resize(bars, out, cv::Size(render::kHistogramWidth, render::kHistogramHeight), 0, 0, cv::INTER_CUBIC);
    return out;
}

TEST(Histogram, BarImageAsDrawnWithLines)
{
    std::mt19937 rng(11);
    std::array<uint32_t, 256> h {};
    // Sparse and dense counts, one tall bin among small ones, all empty, all
    // at the maximum, a huge bin 255, and bars of every height 0..100.
    const std::function<uint32_t(int)> shapes[] = {
        [&](int) { return uint32_t(rng() % 100000); },
        [&](int) { return rng() % 7 == 0 ? uint32_t(rng() % 1000000) : 0u; },
        [&](int i) { return i == 37 ? 5000000u : uint32_t(rng() % 3000); },
        [](int) { return 0u; },
        [](int) { return 12345u; },
        [&](int i) { return i == 255 ? 4000000000u : uint32_t(rng() % 50); },
        [](int i) { return i == 0 ? 25600u : uint32_t(i % 101) * 100u; },
    };
    for (size_t s = 0; s < std::size(shapes); ++s) {
        for (int i = 0; i < 256; ++i)
            h[size_t(i)] = shapes[s](i);
        cv::Mat bars;
        render::renderHistogram(h.data(), bars);
        const cv::Mat want = barsThroughLines(h.data());
        ASSERT_EQ(bars.size(), want.size()) << s;
        ASSERT_EQ(bars.type(), want.type()) << s;
        EXPECT_EQ(cv::norm(bars, want, cv::NORM_INF), 0) << "shape " << s;
    }
}

TEST(Thumbnail, ExactAreaReduction)
{
    // Integer factor: each output pixel is the rounded mean of a 2x2 block.
    const cv::Mat src = randomImage(2 * render::kThumbnailWidth, 2 * render::kThumbnailHeight, CV_8UC3, 7);
    cv::Mat thumb;
    render::areaReduce(src, thumb);
    ASSERT_EQ(thumb.size(), cv::Size(render::kThumbnailWidth, render::kThumbnailHeight));
    int bad = 0;
    for (int y = 0; y < thumb.rows; ++y)
        for (int x = 0; x < thumb.cols; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += src.at<cv::Vec3b>(2 * y + dy, 2 * x + dx)[c];
                bad += thumb.at<cv::Vec3b>(y, x)[c] != (sum + 2) / 4;
            }
    EXPECT_EQ(bad, 0);

    // Fractional factors agree with OpenCV's area resize to rounding.
    for (auto [w, h] : {std::pair {6248, 4176}, {1001, 777}, {250, 182}}) {
        const cv::Mat big = randomImage(w, h, CV_8UC3, unsigned(w));
        cv::Mat ours(render::kThumbnailHeight, render::kThumbnailWidth, CV_8UC3), theirs;
        render::areaReduce(big, ours);
        cv::resize(big, theirs, ours.size(), 0, 0, cv::INTER_AREA);
        cv::Mat diff;
        cv::absdiff(ours, theirs, diff);
        double maxDiff;
        cv::minMaxLoc(diff.reshape(1), nullptr, &maxDiff);
        EXPECT_LE(maxDiff, 1.0) << w << "x" << h;
    }
}

// The reduction in its defining form: every source pixel adds its value times
// the parts of it each output pixel covers (in units of 1 / (source * output)
// per axis), and each sum is divided by the source area, rounded to nearest.
// The fast reduction must give these bytes exactly, whichever loops the CPU
// runs, for odd row lengths that leave tails too.
TEST(Thumbnail, EqualsTheDefiningSumsExactly)
{
    for (auto [w, h, type] : {std::tuple {1001, 777, CV_8UC3}, {6251, 4177, CV_8UC1}, {263, 190, CV_8UC3}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h << " channels " << CV_MAT_CN(type));
        const cv::Mat src = randomImage(w, h, type, unsigned(w + h));
        const int cn = src.channels(), tw = render::kThumbnailWidth, th = render::kThumbnailHeight;
        std::vector<uint64_t> sums(size_t(tw) * th * cn, 0);
        auto overlap = [](int64_t i, int64_t m, int64_t j, int64_t n) {
            return std::max<int64_t>(0, std::min((i + 1) * m, (j + 1) * n) - std::max(i * m, j * n));
        };
        for (int y = 0; y < h; ++y) {
            const int ty0 = int(int64_t(y) * th / h);
            for (int x = 0; x < w; ++x) {
                const int tx0 = int(int64_t(x) * tw / w);
                for (int ty = ty0; ty < std::min(th, ty0 + 2); ++ty) {
                    const int64_t wy = overlap(y, th, ty, h);
                    for (int tx = tx0; tx < std::min(tw, tx0 + 2); ++tx) {
                        const int64_t wxy = wy * overlap(x, tw, tx, w);
                        for (int c = 0; c < cn; ++c)
                            sums[(size_t(ty) * tw + tx) * cn + c] += uint64_t(wxy) * src.ptr<uint8_t>(y)[x * cn + c];
                    }
                }
            }
        }
        cv::Mat thumb(th, tw, CV_8UC3);
        render::areaReduce(src, thumb);
        const uint64_t area = uint64_t(w) * h;
        int bad = 0;
        for (int ty = 0; ty < th; ++ty)
            for (int tx = 0; tx < tw; ++tx)
                for (int c = 0; c < 3; ++c)
                    bad += thumb.ptr<uint8_t>(ty)[tx * 3 + c] !=
                           uint8_t((sums[(size_t(ty) * tw + tx) * cn + (cn == 1 ? 0 : c)] + area / 2) / area);
        EXPECT_EQ(bad, 0);
    }
}

TEST(Thumbnail, FaintDetailAndEdgeCases)
{
    // A single bright pixel in a 10x10 block lifts its thumbnail pixel
    // (255 / 100 rounds to 3) where a bilinear resize skips it.
    cv::Mat dark(10 * render::kThumbnailHeight, 10 * render::kThumbnailWidth, CV_8UC1, cv::Scalar(0));
    dark.at<uint8_t>(10 * 50 + 3, 10 * 60 + 7) = 255;
    cv::Mat thumb;
    render::areaReduce(dark, thumb);
    EXPECT_EQ(thumb.type(), CV_8UC3) << "an empty thumbnail is made at its size, 3 channels";
    EXPECT_EQ(thumb.at<cv::Vec3b>(50, 60), cv::Vec3b(3, 3, 3));
    EXPECT_EQ(cv::countNonZero(thumb.reshape(1)), 3);
    cv::Mat bilinear;
    cv::resize(dark, bilinear, thumb.size(), 0, 0, cv::INTER_LINEAR);
    EXPECT_EQ(cv::countNonZero(bilinear), 0);

    // Grey into a 3-channel thumbnail equals reducing the 3-channel grey.
    const cv::Mat grey = randomImage(1333, 999, CV_8UC1, 3);
    cv::Mat fromGrey, grey3, fromColour;
    render::areaReduce(grey, fromGrey);
    cv::cvtColor(grey, grey3, cv::COLOR_GRAY2BGR);
    render::areaReduce(grey3, fromColour);
    EXPECT_TRUE(identical(fromGrey, fromColour));

    // A frame smaller than the thumbnail: a flat frame stays flat.
    cv::Mat small(10, 7, CV_8UC3, cv::Scalar(9, 99, 199)), up;
    render::areaReduce(small, up);
    EXPECT_TRUE(identical(up, cv::Mat(up.size(), CV_8UC3, cv::Scalar(9, 99, 199))));

    // An empty frame blacks the thumbnail and keeps its size.
    cv::Mat kept(render::kThumbnailHeight, render::kThumbnailWidth, CV_8UC3, cv::Scalar::all(77));
    render::areaReduce(cv::Mat(), kept);
    EXPECT_EQ(kept.size(), cv::Size(render::kThumbnailWidth, render::kThumbnailHeight));
    EXPECT_EQ(cv::countNonZero(kept.reshape(1)), 0);
}

TEST(ViewBox, CornersAndDrawing)
{
    const render::BoxCorners c = render::boxCorners(100, 100, 98, 64);
    EXPECT_EQ(c.topLeft, cv::Point(48, 14));
    EXPECT_EQ(c.bottomRight, cv::Point(148, 114));
    const render::BoxCorners odd = render::boxCorners(101, 51, 10, 10);  // halves truncated
    EXPECT_EQ(odd.topLeft, cv::Point(-40, -15));
    EXPECT_EQ(odd.bottomRight, cv::Point(60, 35));

    const cv::Mat thumb(render::kThumbnailHeight, render::kThumbnailWidth, CV_8UC3, cv::Scalar::all(0));
    cv::Mat shown;
    render::drawScreenViewBox(thumb, shown, 100, 100, 98, 64);
    EXPECT_EQ(shown.at<cv::Vec3b>(14, 48), cv::Vec3b(255, 0, 0)) << "first byte: red on screen";
    EXPECT_EQ(shown.at<cv::Vec3b>(114, 148), cv::Vec3b(255, 0, 0));
    EXPECT_EQ(shown.at<cv::Vec3b>(64, 98), cv::Vec3b(0, 0, 0)) << "the box is an outline";
    EXPECT_EQ(cv::countNonZero(thumb.reshape(1)), 0) << "the thumbnail itself is untouched";
}

TEST(ViewBox, SizesAndScrollPositions)
{
    const cv::Size thumb(render::kThumbnailWidth, render::kThumbnailHeight);
    // From the widget sizes.
    EXPECT_EQ(render::viewBoxFromWidgets(thumb, {800, 600}, {3000, 2000}), cv::Size(66, 54));
    EXPECT_EQ(render::viewBoxFromWidgets(thumb, {800, 600}, {0, 0}), thumb) << "no label yet";
    EXPECT_EQ(render::scrollFromViewBox({98, 64}, {66, 54}, thumb, {3000, 2000}), cv::Point(783, 408));
    EXPECT_EQ(render::scrollFromViewBox({98, 64}, {66, 54}, {0, 0}, {3000, 2000}), cv::Point(0, 0));

    // After a capture.
    EXPECT_EQ(render::captureViewBox(0, 0.5, thumb, {800, 600}, 9576, 6388), thumb) << "fit window";
    EXPECT_EQ(render::captureViewBox(1, 1.0, thumb, {800, 600}, 3000, 2000), cv::Size(66, 54));
    EXPECT_EQ(render::captureViewBox(1, 0.25, thumb, {800, 600}, 3000, 2000), cv::Size(265, 217));
    EXPECT_EQ(render::captureViewBox(1, 1.0, thumb, {800, 600}, 0, 0), thumb) << "empty frame";
    EXPECT_EQ(render::captureScroll({98, 64}, {66, 54}, {800, 600}, thumb, 3000, 2000, 1.0),
              cv::Point((98 - 33) * 800 / 66, (64 - 27) * 600 / 54));

    // A view narrower than the frame's reduction into the thumbnail (9576 / 249
    // pixels per thumbnail pixel against a 30-pixel view): the box truncates to
    // 0 and the scroll uses the image's own scale instead of dividing by it.
    const cv::Size narrow = render::captureViewBox(1, 1.0, thumb, {30, 20}, 9576, 6388);
    EXPECT_EQ(narrow, cv::Size(0, 0));
    const cv::Point s = render::captureScroll({100, 90}, narrow, {30, 20}, thumb, 9576, 6388, 1.0);
    EXPECT_EQ(s, cv::Point(100 * 9576 / 249, 90 * 6388 / 181));

    EXPECT_EQ(render::zoomedLabelSize(3000, 2000, 0.25), cv::Size(750, 500));
    EXPECT_EQ(render::zoomedLabelSize(3001, 2001, 0.75), cv::Size(2250, 1500));
}

TEST(EffectiveArea, BoxCutAndToggle)
{
    Area a;
    a.startx = 10;
    a.starty = 5;
    a.sizex = 100;
    a.sizey = 50;
    cv::Mat img(80, 120, CV_8UC3, cv::Scalar::all(0));
    render::drawEffectiveArea(img, a);
    EXPECT_EQ(img.at<cv::Vec3b>(5, 10), cv::Vec3b(0, 255, 0));
    EXPECT_EQ(img.at<cv::Vec3b>(55, 110), cv::Vec3b(0, 255, 0)) << "drawn to start + size";
    EXPECT_EQ(img.at<cv::Vec3b>(30, 60), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(render::effectiveAreaCut(a, 120, 80), cv::Rect(10, 5, 100, 50));
    EXPECT_EQ(render::effectiveAreaCut(a, 60, 30), cv::Rect(10, 5, 50, 25)) << "clipped to the frame";
    a.startx = 4000000000u;  // beyond any frame and beyond int
    EXPECT_TRUE(render::effectiveAreaCut(a, 120, 80).empty());
    EXPECT_EQ(render::effectiveAreaCorners(a).bottomRight.x, INT_MAX);
    render::drawEffectiveArea(img, a);  // outside: nothing drawn, nothing wraps

    EXPECT_TRUE(render::overscanToggleRerenders(3, 3, 1));
    EXPECT_FALSE(render::overscanToggleRerenders(3, 3, 0));
    EXPECT_FALSE(render::overscanToggleRerenders(3, 1, 1));
    EXPECT_FALSE(render::overscanToggleRerenders(1, 3, 1));
}

namespace {

// A frame of the fixture: 16-bit samples, or 8-bit ones widened as the
// download leaves them (the value in the high byte).
struct Frame {
    std::vector<uint16_t> samples;
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
};

Frame fixtureFrame(int width, int height, int pattern, int bits)
{
    synth::StarField f;
    f.width = width;
    f.height = height;
    f.bayerPattern = pattern;
    f.stars = 60;
    f.sky = 3000;
    f.noise = 400;
    f.red = 1.3;
    f.blue = 0.7;
    Frame frame;
    frame.samples = synth::starField16(f);
    if (bits == 8)
        for (uint16_t& s : frame.samples)
            s = uint16_t(s & 0xff00);
    frame.bytes = synth::toLittleEndian(frame.samples);
    frame.width = width;
    frame.height = height;
    return frame;
}

cv::Mat stretchedByHand(const Frame& f, const std::vector<uint8_t>& lut)
{
    cv::Mat m(f.height, f.width, CV_8UC1);
    for (size_t i = 0; i < f.samples.size(); ++i)
        m.data[i] = lut[f.samples[i]];
    return m;
}

// The 32-bit picture as a CV_8UC4 image.
cv::Mat toPicture(const cv::Mat& image)
{
    cv::Mat picture(image.size(), CV_8UC4);
    live::toRgb32(image, picture.data, picture.step);
    return picture;
}

struct PaletteTable {
    render::Palette p;
};
PaletteTable paletteOf(int kind)
{
    PaletteTable t;
    render::Palette& p = t.p;
    for (int i = 0; i < 256; ++i) {
        if (kind == 0) {  // a thermal-like ramp
            p[i][0] = uint8_t(255 - i);
            p[i][1] = uint8_t(i / 2);
            p[i][2] = uint8_t(i);
        } else {  // negative film
            p[i][0] = p[i][1] = p[i][2] = uint8_t(255 - i);
        }
    }
    return t;
}

// What the capture render gave before it wrote the picture itself: the
// 3-channel display image, drawn on, its thumbnail, and the 32-bit picture
// made of it (of the grey when nothing coloured was in it).
struct OldCapture {
    cv::Mat grey, picture, thumbnail;
};

OldCapture oldCaptureRender(const render::CaptureJob& job, const cv::Mat& grey)
{
    OldCapture old;
    old.grey = grey;
    cv::Mat colour;
    render::convertForDisplay(grey, colour, job.conversion, job.palette);
    if (job.annotate)
        job.annotate(colour);
    if (job.drawEffectiveArea)
        render::drawEffectiveArea(colour, job.effectiveArea);
    const bool plainGrey =
        job.conversion == cv::COLOR_GRAY2BGR && !job.palette && !job.annotate && !job.drawEffectiveArea;
    render::areaReduce(plainGrey ? grey : colour, old.thumbnail);
    old.picture = toPicture(plainGrey ? grey : colour);
    return old;
}

}  // namespace

TEST(CaptureRender, PictureThumbnailAndHistogramAsTheOldPath)
{
    struct Case {
        const char* name;
        int pattern;  // of the sensor; 0 mono
        int bits;
        int bin;         // the binning the conversion is chosen by
        int palette;     // -1 none
        bool box, grid;  // effective area, noise grid
    };
    const Case cases[] = {
        {"mono 16", 0, 16, 1, -1, false, false},   {"mono 8", 0, 8, 1, -1, false, false},
        {"mono box", 0, 16, 1, -1, true, false},   {"mono grid", 0, 16, 1, -1, false, true},
        {"mono both 8", 0, 8, 2, -1, true, true},  {"thermal", 0, 16, 1, 0, false, false},
        {"negative", 0, 8, 1, 1, true, true},      {"GB vng", 1, 16, 1, -1, false, false},
        {"GR vng", 2, 16, 1, -1, true, false},     {"BG vng", 3, 8, 1, -1, false, true},
        {"RG vng", 4, 16, 1, -1, true, true},      {"GB bilinear", 1, 16, 2, -1, false, false},
        {"GR bilinear", 2, 8, 2, -1, true, false}, {"BG bilinear", 3, 16, 2, -1, false, true},
        {"RG bilinear", 4, 16, 2, -1, true, true}, {"pattern 5 grey", 5, 16, 1, -1, true, false},
    };
    const int w = 333, h = 251;  // odd sizes: the last band and column are partial
    const auto lut = lutOf(20000, 1500);
    std::vector<uint8_t> raw(size_t(w) * h * 2);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint8_t(i * 7 + (i >> 9));
    const Area overscan {4, 2, 30, 200};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame frame = fixtureFrame(w, h, c.pattern == 5 ? 0 : c.pattern, c.bits);
        const PaletteTable palette = paletteOf(std::max(c.palette, 0));
        render::CaptureJob job;
        job.frame = frame.bytes.data();
        job.width = uint32_t(w);
        job.height = uint32_t(h);
        job.lut = lut.data();
        job.conversion = render::captureConversion(c.pattern != 0, c.pattern, uint32_t(c.bin), uint32_t(c.bin));
        job.palette = c.palette >= 0 ? &palette.p : nullptr;
        job.drawEffectiveArea = c.box;
        job.effectiveArea = Area {10, 6, 300, 231};
        if (c.grid)
            job.annotate = [&](cv::Mat& image) { stats::drawNoiseAnalysis(image, raw.data(), w, h, overscan); };

        for (const int pad : {3, 0}) {
            SCOPED_TRACE(pad ? "picture rows padded" : "picture rows whole");
            // The picture in padded rows, as a QImage may have them, or not.
            cv::Mat padded(h, w + pad, CV_8UC4, cv::Scalar::all(7));
            std::vector<uint8_t> callerGrey(size_t(w) * h);
            render::CaptureTargets out;
            out.picture = padded.colRange(0, w);
            out.grey = cv::Mat(h, w, CV_8UC1, callerGrey.data());
            std::fill(out.histogram, out.histogram + 256, 77u);
            render::renderCapture(job, out);
            EXPECT_EQ(out.grey.data, callerGrey.data()) << "written in the caller's grey";

            const OldCapture old = oldCaptureRender(job, stretchedByHand(frame, lut));
            EXPECT_TRUE(identical(out.grey, old.grey));
            const bool greyPicture = c.pattern == 0 && c.palette < 0 && !c.box && !c.grid;
            EXPECT_EQ(render::pictureIsGrey(job), greyPicture);
            if (greyPicture) {
                // The grey is the picture: none in 32 bits, and the old picture
                // was that grey in every colour.
                EXPECT_TRUE(out.picture.empty());
                EXPECT_TRUE(identical(toPicture(out.grey), old.picture));
            } else {
                EXPECT_EQ(out.picture.data, padded.data) << "and in the caller's picture";
                EXPECT_TRUE(identical(out.picture, old.picture));
            }
            EXPECT_TRUE(identical(out.thumbnail, old.thumbnail));
            if (pad) {
                EXPECT_EQ(padded.at<cv::Vec4b>(h - 1, w + 2), cv::Vec4b(7, 7, 7, 7)) << "the padding is left alone";
            }
            uint32_t counts[256];
            render::highByteHistogram(frame.bytes.data(), frame.samples.size(), counts);
            EXPECT_TRUE(std::equal(counts, counts + 256, out.histogram));
            EXPECT_EQ(out.demosaiced.empty(), !render::isVngConversion(job.conversion))
                << "only VNG keeps a colour image";
        }
    }
}

// A mono capture against the stretch, histogram and areaReduce of the whole
// grey one after the other: the grey in rows padded past a multiple of 4
// (a pass row by row) and in whole rows (one run of samples), as the plain
// grey picture or with a 32-bit picture (something drawn on it, here
// nothing), frames from one pixel to ones large enough to be written past
// the caches, thumbnails from a few pixels (one output row over more rows
// than a 16-bit sum holds) to the frame's own size, one worker and all.
TEST(CaptureRender, MonoCaptureAsTheSeparateSteps)
{
    struct Case {
        int w, h;
        cv::Size thumbnail;
        int bits, threads;  // threads 0: all
        bool picture;
        cv::Size view;         // 0 x 0: none asked for
        int viewChannels = 1;  // 4: the view as 32-bit grey words
    };
    const cv::Size thumb(render::kThumbnailWidth, render::kThumbnailHeight);
    const cv::Size none(0, 0);
    const Case cases[] = {
        {333, 251, thumb, 16, 0, false, none},
        {333, 251, {17, 9}, 8, 0, false, {331, 250}},
        {333, 251, {333, 251}, 16, 1, true, {100, 80}},
        {333, 251, {40, 250}, 16, 0, false, {300, 7}},
        {5, 3, {3, 2}, 16, 0, true, none},
        {1, 1, thumb, 16, 0, false, {1, 1}},
        {100, 50, thumb, 8, 0, true, none},
        {100, 50, thumb, 8, 0, false, {99, 60}},
        {100, 50, thumb, 8, 0, false, {99, 40}, 4},
        {640, 1200, {5, 3}, 16, 0, false, none},
        {1501, 1003, thumb, 16, 0, false, {1000, 667}},
        {1501, 1003, thumb, 16, 1, false, {1000, 667}, 4},
        {1501, 1003, thumb, 8, 1, true, none},
        {4100, 4097, thumb, 16, 0, false, {1628, 1024}},
        {4100, 4097, thumb, 16, 0, false, {1628, 1024}, 4},
        {2000, 1800, thumb, 16, 0, true, none},
    };
    const auto lut = lutOf(30000, 1200);
    for (const Case& c : cases) {
        const Frame frame = fixtureFrame(c.w, c.h, 0, c.bits);
        const cv::Mat grey = stretchedByHand(frame, lut);
        uint32_t counts[256];
        render::highByteHistogram(frame.bytes.data(), frame.samples.size(), counts);
        cv::Mat thumbnail(c.thumbnail, CV_8UC3), view;
        render::areaReduce(grey, thumbnail);
        if (c.view.area() > 0) {
            view.create(c.view, CV_8UC1);
            render::areaReduce(grey, view);
            if (c.viewChannels == 4) {
                cv::Mat words(c.view, CV_8UC4);
                live::toRgb32(view, words.data, words.step);
                view = words;
            }
        }
        for (const bool padded : {true, false}) {
            const int step = padded ? (c.w + 3) / 4 * 4 + 4 : c.w;
            SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ", thumbnail " +
                         std::to_string(c.thumbnail.width) + " x " + std::to_string(c.thumbnail.height) + ", " +
                         std::to_string(c.bits) + " bits, threads " + std::to_string(c.threads) +
                         (c.picture ? ", 32-bit picture" : ", grey picture") + ", view " +
                         std::to_string(c.view.width) + " x " + std::to_string(c.view.height) + " x " +
                         std::to_string(c.viewChannels) + ", step " + std::to_string(step));
            cv::setNumThreads(c.threads > 0 ? c.threads : -1);
            render::CaptureJob job;
            job.frame = frame.bytes.data();
            job.width = uint32_t(c.w);
            job.height = uint32_t(c.h);
            job.lut = lut.data();
            job.conversion = cv::COLOR_GRAY2BGR;
            if (c.picture)
                job.annotate = [](cv::Mat&) {};
            ASSERT_EQ(render::pictureIsGrey(job), !c.picture);

            std::vector<uint8_t> rows(size_t(step) * size_t(c.h) + 1, 91);
            cv::Mat picture(c.h, c.w + (padded ? 3 : 0), CV_8UC4, cv::Scalar::all(7));
            render::CaptureTargets out;
            out.grey = cv::Mat(c.h, c.w, CV_8UC1, rows.data(), size_t(step));
            if (c.picture)
                out.picture = picture.colRange(0, c.w);
            out.thumbnail.create(c.thumbnail, CV_8UC3);
            if (c.view.area() > 0)
                out.viewReduced = cv::Mat(c.view, CV_MAKETYPE(CV_8U, c.viewChannels), cv::Scalar::all(13));
            std::fill(out.histogram, out.histogram + 256, 77u);
            render::renderCapture(job, out);

            EXPECT_EQ(out.grey.data, rows.data());
            EXPECT_TRUE(identical(out.grey, grey));
            int paddingChanged = 0;
            for (int y = 0; y < c.h; ++y)
                for (int x = c.w; x < step; ++x)
                    paddingChanged += rows[size_t(y) * size_t(step) + size_t(x)] != 91;
            EXPECT_EQ(paddingChanged, 0) << "the padding is left alone";
            EXPECT_EQ(rows.back(), 91);
            if (c.picture) {
                EXPECT_EQ(out.picture.data, picture.data);
                EXPECT_TRUE(identical(out.picture, toPicture(grey)));
            }
            EXPECT_TRUE(std::equal(counts, counts + 256, out.histogram));
            EXPECT_TRUE(identical(out.thumbnail, thumbnail));
            if (c.view.area() == 0) {
                EXPECT_TRUE(out.viewReduced.empty());
            } else if (c.picture) {
                EXPECT_TRUE(out.viewReduced.empty()) << "only a grey picture has its view made here";
            } else {
                EXPECT_TRUE(identical(out.viewReduced, view));
            }
        }
    }
    cv::setNumThreads(-1);
}

TEST(CaptureRender, DrawingsOnThePictureKeepTheirColoursAndShowInTheThumbnail)
{
    const Frame frame = fixtureFrame(600, 400, 0, 16);
    const auto lut = lutOf(9000, 500);
    render::CaptureJob job;
    job.frame = frame.bytes.data();
    job.width = 600;
    job.height = 400;
    job.lut = lut.data();
    job.conversion = cv::COLOR_GRAY2BGR;
    job.annotate = [](cv::Mat& picture) { picture.setTo(render::drawColour(picture, cv::Scalar(10, 20, 30))); };
    job.drawEffectiveArea = true;
    job.effectiveArea = Area {0, 0, 300, 200};
    render::CaptureTargets out;
    render::renderCapture(job, out);
    // Shown as the 3-channel image was: its first byte as red.
    const auto word = [&](int x, int y) { return out.picture.at<uint32_t>(y, x); };
    EXPECT_EQ(word(150, 0), 0xff00ff00u);
    EXPECT_EQ(word(300, 200), 0xff00ff00u);
    EXPECT_EQ(word(450, 300), 0xff0a141eu);
    EXPECT_EQ(out.thumbnail.at<cv::Vec3b>(150, 200), cv::Vec3b(10, 20, 30));
}

TEST(CaptureRender, EmptyAndChangingFrames)
{
    const Frame frame = fixtureFrame(400, 300, 0, 16);
    const auto lut = lutOf(9000, 500);
    render::CaptureJob job;
    job.frame = frame.bytes.data();
    job.width = 400;
    job.height = 300;
    job.lut = lut.data();
    job.conversion = cv::COLOR_GRAY2BGR;
    job.drawEffectiveArea = true;  // a 32-bit picture, not the grey alone
    job.effectiveArea = Area {0, 0, 400, 300};
    render::CaptureTargets out;
    render::renderCapture(job, out);
    ASSERT_EQ(out.picture.size(), cv::Size(400, 300));
    // The same size again allocates nothing new.
    const uchar* picture = out.picture.data;
    render::renderCapture(job, out);
    EXPECT_EQ(out.picture.data, picture);

    render::CaptureJob empty = job;
    empty.width = 0;
    render::renderCapture(empty, out);
    EXPECT_TRUE(out.picture.empty());
    EXPECT_TRUE(out.grey.empty());
    EXPECT_EQ(out.thumbnail.size(), cv::Size(render::kThumbnailWidth, render::kThumbnailHeight));
    EXPECT_EQ(cv::countNonZero(out.thumbnail.reshape(1)), 0);
    for (uint32_t c : out.histogram)
        EXPECT_EQ(c, 0u);

    // A smaller frame after a larger one (another binning) is rendered at its size.
    render::CaptureJob half = job;
    half.width = 200;
    half.height = 150;
    half.conversion = cv::COLOR_BayerRG2BGR;
    render::renderCapture(half, out);
    EXPECT_EQ(out.picture.size(), cv::Size(200, 150));
    EXPECT_EQ(out.grey.at<uint8_t>(1, 2), lut[frame.samples[200 + 2]]);
}

TEST(PreviewRender, PictureAndThumbnailAsTheOldPath)
{
    // The old preview: grey in three channels, the overlays drawn on it, the
    // first and third byte swapped, then made 32-bit.
    const auto oldPreview = [](const render::PreviewJob& job, const cv::Mat& grey) {
        cv::Mat rgb;
        cv::cvtColor(grey, rgb, cv::COLOR_GRAY2BGR);
        const int c = rgb.cols, r = rgb.rows, cx = job.boxCentreX, cy = job.boxCentreY;
        const cv::Scalar blue(255, 0, 0), green(0, 255, 0);
        const render::BoxCorners box = render::boxCorners(job.boxWidth, job.boxHeight, cx, cy);
        cv::rectangle(rgb, box.topLeft, box.bottomRight, blue, 1, cv::LINE_8);
        cv::line(rgb, {cx - 3, cy}, {cx + 3, cy}, blue, 1, cv::LINE_8);
        cv::line(rgb, {cx, cy - 3}, {cx, cy + 3}, blue, 1, cv::LINE_8);
        cv::putText(rgb, "Focus Area", {box.topLeft.x, box.topLeft.y - 3}, cv::FONT_HERSHEY_COMPLEX, 0.5, blue, 1,
                    cv::LINE_8);
        if (job.cross) {
            cv::line(rgb, {0, r / 2}, {c / 2 - 4, r / 2}, green, 1, cv::LINE_8);
            cv::line(rgb, {c / 2 + 4, r / 2}, {c, r / 2}, green, 1, cv::LINE_8);
            cv::line(rgb, {c / 2, 0}, {c / 2, r / 2 - 4}, green, 1, cv::LINE_8);
            cv::line(rgb, {c / 2, r / 2 + 4}, {c / 2, r}, green, 1, cv::LINE_8);
        }
        if (job.grid) {
            for (int y : {r / 4, r / 2, 3 * r / 4})
                cv::line(rgb, {0, y}, {c, y}, green, 1, cv::LINE_8);
            for (int x : {c / 4, c / 2, 3 * c / 4})
                cv::line(rgb, {x, 0}, {x, r}, green, 1, cv::LINE_8);
        }
        if (job.circle) {
            cv::circle(rgb, {c / 2, r / 2}, r / 2, cv::Scalar(0, 255, 255), 1, cv::LINE_8);
            cv::circle(rgb, {c / 2, r / 2}, r / 6, cv::Scalar(0, 255, 255), 1, cv::LINE_8);
            cv::circle(rgb, {c / 2, r / 2}, 10, cv::Scalar(0, 200, 200), 1, cv::LINE_8);
        }
        cv::cvtColor(rgb, rgb, cv::COLOR_BGR2RGB);
        return toPicture(rgb);
    };
    struct Case {
        int bits, pattern, cx, cy;
        bool cross, grid, circle;
    };
    const Case cases[] = {
        {16, 0, 400, 300, true, false, true},
        {8, 4, 400, 300, false, true, false},  // a colour mosaic still previews grey
        {16, 0, 20, 590, true, true, true},    // the box and its text partly outside
        {16, 1, 790, 10, false, false, false},
    };
    const auto lut = lutOf(20000, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bit, centre " << c.cx << "," << c.cy);
        const Frame frame = fixtureFrame(800, 600, c.pattern, c.bits);
        render::PreviewJob job;
        job.frame = frame.bytes.data();
        job.width = 800;
        job.height = 600;
        job.lut = lut.data();
        job.boxCentreX = c.cx;
        job.boxCentreY = c.cy;
        job.cross = c.cross;
        job.grid = c.grid;
        job.circle = c.circle;
        cv::Mat grey, picture, thumb;
        render::renderPreview(job, grey, picture, thumb);

        const cv::Mat want = stretchedByHand(frame, lut);
        EXPECT_TRUE(identical(grey, want));
        EXPECT_TRUE(identical(picture, oldPreview(job, want)));
        cv::Mat wantThumb;
        render::areaReduce(want, wantThumb);
        EXPECT_TRUE(identical(thumb, wantThumb)) << "the thumbnail is taken before the overlays";
    }
}

TEST(PreviewRender, OverlayColoursAsShown)
{
    const Frame frame = fixtureFrame(800, 600, 0, 16);
    const auto lut = lutOf(20000, 0);
    render::PreviewJob job;
    job.frame = frame.bytes.data();
    job.width = 800;
    job.height = 600;
    job.lut = lut.data();
    job.boxCentreX = 400;
    job.boxCentreY = 300;
    job.cross = true;
    job.circle = true;
    cv::Mat grey, picture, thumb;
    render::renderPreview(job, grey, picture, thumb);
    const auto word = [&](int x, int y) { return picture.at<uint32_t>(y, x); };
    EXPECT_EQ(word(300, 250), 0xff0000ffu) << "the focus box in blue";
    EXPECT_EQ(word(403, 300), 0xff0000ffu) << "the small cross";
    EXPECT_EQ(word(10, 300), 0xff00ff00u) << "the centre cross in green";
    EXPECT_EQ(word(400, 0), 0xffffff00u) << "the circle in yellow";
    const uint8_t v = lut[frame.samples[size_t(550) * 800 + 50]];
    EXPECT_EQ(word(50, 550), 0xff000000u | v << 16 | v << 8 | v);
}

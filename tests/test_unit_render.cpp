// Single-frame rendering: the conversion choice, the debayer of each Bayer
// pattern as the image is shown, the banded VNG against one whole-frame call,
// histogram counts and bars, the area-reduced thumbnail, the view-box and
// scroll arithmetic with its guards, the effective-area box, and the capture
// and preview renders.

#include <gtest/gtest.h>

#include "image/renderOps.h"
#include "image/stretch.h"
#include "syntheticFrames.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <random>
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

class CaptureRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.width = 1203;
        f.height = 801;
        f.bayerPattern = 4;
        f.stars = 300;
        samples = synth::starField16(f);
        bytes = synth::toLittleEndian(samples);
        lut = lutOf(9000, 500);
    }
    render::CaptureJob job(int conversion) const
    {
        render::CaptureJob j;
        j.frame = bytes.data();
        j.width = uint32_t(f.width);
        j.height = uint32_t(f.height);
        j.lut = lut.data();
        j.conversion = conversion;
        return j;
    }
    cv::Mat stretchedByHand() const
    {
        cv::Mat m(f.height, f.width, CV_8UC1);
        for (size_t i = 0; i < samples.size(); ++i)
            m.data[i] = lut[samples[i]];
        return m;
    }

    synth::StarField f;
    std::vector<uint16_t> samples;
    std::vector<uint8_t> bytes, lut;
};

TEST_F(CaptureRender, GreyFrame)
{
    std::vector<uint8_t> callerGrey(samples.size());
    render::CaptureTargets out;
    out.grey = cv::Mat(f.height, f.width, CV_8UC1, callerGrey.data());
    render::renderCapture(job(cv::COLOR_GRAY2BGR), out);

    const cv::Mat want = stretchedByHand();
    EXPECT_EQ(out.grey.data, callerGrey.data()) << "the caller's buffer holds the pixels";
    EXPECT_TRUE(identical(out.grey, want));
    cv::Mat want3;
    cv::cvtColor(want, want3, cv::COLOR_GRAY2BGR);
    EXPECT_TRUE(identical(out.colour, want3));
    cv::Mat thumb;
    render::areaReduce(want3, thumb);
    EXPECT_TRUE(identical(out.thumbnail, thumb));
    uint32_t h[256];
    render::highByteHistogram(bytes.data(), samples.size(), h);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(out.histogram[b], h[b]) << b;

    // The same size again allocates nothing new.
    const uchar* colour = out.colour.data;
    render::renderCapture(job(cv::COLOR_GRAY2BGR), out);
    EXPECT_EQ(out.colour.data, colour);
}

TEST_F(CaptureRender, ColourConversions)
{
    for (int code : {cv::COLOR_BayerRG2BGR_VNG, cv::COLOR_BayerBG2BGR}) {
        render::CaptureTargets out;
        render::renderCapture(job(code), out);
        cv::Mat want;
        cv::cvtColor(stretchedByHand(), want, code);
        EXPECT_TRUE(identical(out.colour, want)) << code;
        cv::Mat thumb;
        render::areaReduce(want, thumb);
        EXPECT_TRUE(identical(out.thumbnail, thumb)) << code;
    }
}

TEST_F(CaptureRender, PaletteAnnotationAndEffectiveArea)
{
    render::Palette thermal;
    for (int i = 0; i < 256; ++i) {
        thermal[i][0] = uint8_t(255 - i);
        thermal[i][1] = uint8_t(i / 2);
        thermal[i][2] = uint8_t(i);
    }
    render::CaptureJob j = job(cv::COLOR_GRAY2BGR);
    j.palette = &thermal;
    render::CaptureTargets out;
    render::renderCapture(j, out);
    const cv::Mat grey = stretchedByHand();
    int bad = 0;
    for (int y = 0; y < grey.rows; y += 7)
        for (int x = 0; x < grey.cols; x += 3) {
            const uint8_t v = grey.at<uint8_t>(y, x);
            bad += out.colour.at<cv::Vec3b>(y, x) != cv::Vec3b(thermal[v][0], thermal[v][1], thermal[v][2]);
        }
    EXPECT_EQ(bad, 0);
    cv::Mat thumb;
    render::areaReduce(out.colour, thumb);
    EXPECT_TRUE(identical(out.thumbnail, thumb)) << "the thumbnail shows the false colours";

    // The annotation and the effective-area box are drawn before the thumbnail.
    j.palette = nullptr;
    j.annotate = [](cv::Mat& colour) { colour.setTo(cv::Scalar(10, 20, 30)); };
    j.drawEffectiveArea = true;
    j.effectiveArea.startx = 0;
    j.effectiveArea.starty = 0;
    j.effectiveArea.sizex = 600;
    j.effectiveArea.sizey = 400;
    render::renderCapture(j, out);
    EXPECT_EQ(out.colour.at<cv::Vec3b>(0, 300), cv::Vec3b(0, 255, 0));
    EXPECT_EQ(out.colour.at<cv::Vec3b>(400, 600), cv::Vec3b(0, 255, 0));
    EXPECT_EQ(out.colour.at<cv::Vec3b>(600, 900), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(out.thumbnail.at<cv::Vec3b>(150, 200), cv::Vec3b(10, 20, 30));
}

TEST_F(CaptureRender, EmptyAndChangingFrames)
{
    render::CaptureTargets out;
    render::renderCapture(job(cv::COLOR_GRAY2BGR), out);
    ASSERT_FALSE(out.colour.empty());

    render::CaptureJob empty = job(cv::COLOR_BayerRG2BGR_VNG);
    empty.width = 0;
    render::renderCapture(empty, out);
    EXPECT_TRUE(out.colour.empty());
    EXPECT_EQ(out.thumbnail.size(), cv::Size(render::kThumbnailWidth, render::kThumbnailHeight));
    EXPECT_EQ(cv::countNonZero(out.thumbnail.reshape(1)), 0);
    for (uint32_t c : out.histogram)
        EXPECT_EQ(c, 0u);

    // A smaller frame after a larger one (another binning) is rendered at its size.
    render::CaptureJob half = job(cv::COLOR_GRAY2BGR);
    half.width = uint32_t(f.width / 2);
    half.height = uint32_t(f.height / 2);
    render::renderCapture(half, out);
    EXPECT_EQ(out.colour.size(), cv::Size(f.width / 2, f.height / 2));
    EXPECT_EQ(out.grey.at<uint8_t>(1, 2), lut[samples[size_t(half.width) + 2]]);
}

TEST(PreviewRender, GreyWithOverlaysSwappedForDisplay)
{
    synth::StarField f;
    f.width = 800;
    f.height = 600;
    f.bayerPattern = 4;  // a colour mosaic still previews grey
    const auto samples = synth::starField16(f);
    const auto bytes = synth::toLittleEndian(samples);
    const auto lut = lutOf(20000, 0);
    render::PreviewJob job;
    job.frame = bytes.data();
    job.width = 800;
    job.height = 600;
    job.lut = lut.data();
    job.boxCentreX = 400;
    job.boxCentreY = 300;
    job.cross = true;
    job.circle = true;
    cv::Mat grey, rgb, thumb;
    render::renderPreview(job, grey, rgb, thumb);

    ASSERT_EQ(rgb.size(), cv::Size(800, 600));
    // The focus box, drawn as (255, 0, 0) and then swapped: shown blue.
    EXPECT_EQ(rgb.at<cv::Vec3b>(250, 300), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(rgb.at<cv::Vec3b>(350, 500), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(rgb.at<cv::Vec3b>(300, 403), cv::Vec3b(0, 0, 255)) << "the small cross";
    // The centre cross overlay in green, with its gap.
    EXPECT_EQ(rgb.at<cv::Vec3b>(300, 10), cv::Vec3b(0, 255, 0));
    EXPECT_EQ(rgb.at<cv::Vec3b>(10, 400), cv::Vec3b(0, 255, 0));
    // The circles, (0, 255, 255) drawn: shown yellow.
    EXPECT_EQ(rgb.at<cv::Vec3b>(0, 400), cv::Vec3b(255, 255, 0));
    // Away from overlays, grey: all bytes equal to the stretched sample.
    for (auto [x, y] : {std::pair {50, 550}, {700, 80}, {123, 456}}) {
        const uint8_t v = lut[samples[size_t(y) * 800 + size_t(x)]];
        EXPECT_EQ(rgb.at<cv::Vec3b>(y, x), cv::Vec3b(v, v, v)) << x << "," << y;
        EXPECT_EQ(grey.at<uint8_t>(y, x), v);
    }
    // The thumbnail is taken before the overlays.
    cv::Mat want;
    render::areaReduce(grey, want);
    EXPECT_TRUE(identical(thumb, want));
}

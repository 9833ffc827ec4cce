// The bilinear demosaic into the 32-bit picture against OpenCV's Bayer-to-RGBA
// conversion, on each pattern, size class and vector form; and the fused
// capture pass of a colour frame against the stretch, conversion and
// thumbnail done one after the other.

#include <gtest/gtest.h>

#include "image/bayerPicture.h"
#include "image/renderOps.h"
#include "image/stretch.h"

#include <opencv2/imgproc.hpp>

#include <random>
#include <string>
#include <vector>

namespace {

const int kCodes[] = {cv::COLOR_BayerBG2RGBA, cv::COLOR_BayerGB2RGBA, cv::COLOR_BayerRG2RGBA, cv::COLOR_BayerGR2RGBA};

// The forms this CPU runs, plain first.
std::vector<bayer::Form> forms()
{
    std::vector<bayer::Form> f;
    for (int i = 0; i <= int(bayer::widestForm()); ++i)
        f.push_back(bayer::Form(i));
    return f;
}

struct FormLimit {
    explicit FormLimit(bayer::Form f) { bayer::limitForm(f); }
    ~FormLimit() { bayer::limitForm(bayer::Form::Avx512); }
};

// First differing byte, as "row y, column x, byte c", or "" when equal.
std::string firstDifference(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return "size or type";
    for (int y = 0; y < a.rows; ++y)
        for (int i = 0; i < a.cols * int(a.elemSize()); ++i)
            if (a.ptr<uint8_t>(y)[i] != b.ptr<uint8_t>(y)[i])
                return "row " + std::to_string(y) + ", column " + std::to_string(i / int(a.elemSize())) + ", byte " +
                       std::to_string(i % int(a.elemSize())) + ": " + std::to_string(a.ptr<uint8_t>(y)[i]) + " vs " +
                       std::to_string(b.ptr<uint8_t>(y)[i]);
    return "";
}

enum class Fill { Random, Extremes, NearTop };

cv::Mat mosaic(int w, int h, Fill fill, unsigned seed)
{
    cv::Mat m(h, w, CV_8UC1);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned r = rng();
            // Extremes: sums of 0 and 255 that round either way; near the
            // top: means that would wrap a byte if done in 8 bits carelessly.
            m.at<uint8_t>(y, x) = fill == Fill::Random     ? uint8_t(r)
                                  : fill == Fill::Extremes ? uint8_t((r & 1)   ? 255
                                                                     : (r & 2) ? 1
                                                                               : 0)
                                                           : uint8_t(253 + r % 3);
        }
    return m;
}

// Widths and heights around the vector widths (32 and 64 pixels with the
// two border columns), odd and even, and the frames too small to demosaic.
TEST(BayerPicture, MatchesOpenCvOnEveryPatternSizeAndForm)
{
    const cv::Size sizes[] = {{1, 1},  {2, 2},  {5, 1},   {7, 2},   {1, 5},    {2, 6},   {3, 3},
                              {4, 3},  {3, 4},  {5, 7},   {33, 4},  {34, 5},   {35, 3},  {65, 6},
                              {66, 7}, {67, 4}, {130, 9}, {131, 8}, {200, 11}, {257, 33}};
    const Fill fills[] = {Fill::Random, Fill::Extremes, Fill::NearTop};
    for (bayer::Form f : forms()) {
        FormLimit limit(f);
        for (int code : kCodes) {
            bayer::Phase phase;
            ASSERT_TRUE(bayer::rgbaPhase(code, phase));
            for (const cv::Size& s : sizes)
                for (Fill fill : fills) {
                    const cv::Mat grey = mosaic(s.width, s.height, fill, unsigned(s.area() * 7 + code));
                    cv::Mat expected;
                    cv::cvtColor(grey, expected, code);
                    cv::Mat got(s, CV_8UC4, cv::Scalar::all(77));
                    bayer::picture(grey.data, grey.step, s.width, s.height, phase, got.data, got.step);
                    EXPECT_EQ(firstDifference(got, expected), "")
                        << "form " << int(f) << ", code " << code << ", " << s.width << " x " << s.height << ", fill "
                        << int(fill);
                }
        }
    }
}

// Rows apart by more than their width on both sides: a view into a larger
// mosaic, drawn into a view of a larger picture.
TEST(BayerPicture, FollowsRowStepsOfViews)
{
    const cv::Mat whole = mosaic(301, 90, Fill::Random, 5);
    const cv::Mat grey = whole(cv::Rect(3, 2, 150, 70));
    for (int code : kCodes) {
        bayer::Phase phase;
        ASSERT_TRUE(bayer::rgbaPhase(code, phase));
        cv::Mat expected;
        cv::cvtColor(grey, expected, code);
        cv::Mat big(80, 170, CV_8UC4, cv::Scalar::all(9));
        cv::Mat got = big(cv::Rect(5, 4, 150, 70));
        bayer::picture(grey.data, grey.step, grey.cols, grey.rows, phase, got.data, got.step);
        EXPECT_EQ(firstDifference(got, expected), "") << "code " << code;
        EXPECT_EQ(big.at<cv::Vec4b>(3, 5), cv::Vec4b(9, 9, 9, 9)) << "wrote outside its rows";
        EXPECT_EQ(big.at<cv::Vec4b>(4, 4), cv::Vec4b(9, 9, 9, 9)) << "wrote outside its columns";
    }
}

// The fused pass against its parts one after the other: the stretch with its
// histogram, the conversion, areaReduce into the thumbnail and the view.
// Sizes where output rows share source rows and where they do not, bands of
// one output row and of several, frames barely larger than the thumbnail, an
// output row over more rows than a 16-bit sum holds, a view coarser than the
// thumbnail, one about as fine and one of the frame's own size, views of 3 and 4 channels, the
// picture made and left unmade, on one worker and on all.
TEST(BayerPicture, FusedCapturePassGivesTheSeparatePassesBytes)
{
    struct Case {
        int w, h, tw, th;
        int threads;
        int vw = 0, vh = 0, vcn = 4;  // the view; 0 x 0: none
    };
    const Case cases[] = {
        {3, 3, 0, 0, 0},
        {4, 5, 3, 4, 0},
        {4, 5, 3, 4, 0, 4, 5},
        {97, 61, 0, 0, 0},
        {97, 61, 25, 18, 0},
        {97, 61, 25, 18, 0, 60, 7, 3},
        {520, 362, 249, 181, 0},
        {520, 362, 249, 181, 0, 300, 200},
        {498, 362, 249, 181, 0},
        {1501, 1003, 249, 181, 0},
        {1501, 1003, 249, 181, 1},
        {1501, 1003, 249, 181, 0, 590, 394},
        {1501, 1003, 249, 181, 1, 590, 394, 3},
        {1501, 1003, 249, 181, 0, 100, 30},
        {1501, 1003, 249, 181, 0, 300, 180},
        {1501, 1003, 249, 181, 1, 300, 181, 3},
        {1501, 1003, 249, 181, 0, 300, 182},
        {2001, 4176, 249, 181, 0},
        {2001, 4176, 249, 181, 0, 786, 1640},
        {250, 182, 249, 181, 0},
        {250, 182, 249, 181, 0, 250, 182},
        {97, 800, 5, 2, 0},
        {97, 800, 5, 2, 0, 40, 300},
    };
    std::vector<uint8_t> lut(stretch::kLutSize);
    stretch::buildLut(lut.data(), 40000, 900);
    const stretch::Kernel kernel = stretch::prepare(lut.data());
    for (const Case& c : cases) {
        std::vector<uint8_t> frame(size_t(c.w) * c.h * 2);
        std::mt19937 rng(unsigned(c.w * 31 + c.h));
        for (auto& b : frame)
            b = uint8_t(rng());
        cv::setNumThreads(c.threads > 0 ? c.threads : -1);
        for (int code : kCodes) {
            bayer::Phase phase;
            ASSERT_TRUE(bayer::rgbaPhase(code, phase));
            cv::Mat expectedGrey(c.h, c.w, CV_8UC1), expectedPicture, expectedReduced, expectedView;
            uint32_t expectedHistogram[256];
            render::stretchCounted(frame.data(), lut.data(), expectedGrey, expectedHistogram);
            cv::cvtColor(expectedGrey, expectedPicture, code);
            if (c.tw > 0) {
                expectedReduced.create(c.th, c.tw, CV_8UC4);
                render::areaReduce(expectedPicture, expectedReduced);
            }
            if (c.vw > 0) {
                expectedView.create(c.vh, c.vw, CV_MAKETYPE(CV_8U, c.vcn));
                render::areaReduce(expectedPicture, expectedView);
            }
            for (const bool made : {true, false}) {
                if (!made && c.vw == 0)
                    continue;
                cv::Mat grey(c.h, c.w, CV_8UC1), picture, reduced, view;
                if (made)
                    picture.create(c.h, c.w, CV_8UC4);
                uint32_t histogram[256];
                if (c.tw > 0)
                    reduced.create(c.th, c.tw, CV_8UC4);
                if (c.vw > 0)
                    view.create(c.vh, c.vw, CV_MAKETYPE(CV_8U, c.vcn));
                bayer::stretchToPicture(frame.data(), kernel, phase, grey, picture, histogram,
                                        c.tw > 0 ? &reduced : nullptr, c.vw > 0 ? &view : nullptr);
                const std::string what =
                    std::to_string(c.w) + " x " + std::to_string(c.h) + ", thumbnail " + std::to_string(c.tw) + " x " +
                    std::to_string(c.th) + ", view " + std::to_string(c.vw) + " x " + std::to_string(c.vh) + " x " +
                    std::to_string(c.vcn) + ", code " + std::to_string(code) + (made ? "" : ", no picture");
                EXPECT_EQ(firstDifference(grey, expectedGrey), "") << what;
                if (made) {
                    EXPECT_EQ(firstDifference(picture, expectedPicture), "") << what;
                } else {
                    EXPECT_TRUE(picture.empty()) << what;
                }
                EXPECT_TRUE(std::equal(histogram, histogram + 256, expectedHistogram)) << what;
                if (c.tw > 0) {
                    EXPECT_EQ(firstDifference(reduced, expectedReduced), "") << what;
                }
                if (c.vw > 0) {
                    EXPECT_EQ(firstDifference(view, expectedView), "") << what;
                }
            }
        }
    }
    cv::setNumThreads(-1);
}

// A binned colour capture with the effective-area box, which the render
// draws row by row in its one pass, against the box drawn on the whole
// picture after the conversion and the thumbnail reduced from that: boxes
// inside, on the edges, partly and wholly outside, one pixel wide or high.
TEST(BayerPicture, CaptureRenderDrawsTheEffectiveAreaBoxAsOnTheWholePicture)
{
    const int w = 611, h = 403;
    const Area boxes[] = {
        {10, 6, 300, 231}, {0, 0, 610, 402}, {0, 0, 611, 403}, {600, 390, 50, 50}, {5, 400, 600, 2},
        {700, 10, 20, 20}, {20, 500, 9, 9},  {30, 40, 0, 100}, {30, 40, 100, 0},   {0, 0, 4000000000u, 4000000000u}};
    std::vector<uint8_t> lut(stretch::kLutSize);
    stretch::buildLut(lut.data(), 30000, 700);
    std::vector<uint8_t> frame(size_t(w) * h * 2);
    std::mt19937 rng(3);
    for (auto& b : frame)
        b = uint8_t(rng());
    for (const Area& a : boxes) {
        render::CaptureJob job;
        job.frame = frame.data();
        job.width = uint32_t(w);
        job.height = uint32_t(h);
        job.lut = lut.data();
        job.conversion = cv::COLOR_BayerGR2BGR;
        job.drawEffectiveArea = true;
        job.effectiveArea = a;
        render::CaptureTargets out;
        render::renderCapture(job, out);

        cv::Mat grey(h, w, CV_8UC1), picture, reduced(out.thumbnail.size(), CV_8UC4), thumbnail;
        uint32_t histogram[256];
        render::stretchCounted(frame.data(), lut.data(), grey, histogram);
        cv::cvtColor(grey, picture, cv::COLOR_BayerGR2RGBA);
        render::drawEffectiveArea(picture, a);
        render::areaReduce(picture, reduced);
        cv::cvtColor(reduced, thumbnail, cv::COLOR_RGBA2BGR);
        const std::string what = std::to_string(a.startx) + ", " + std::to_string(a.starty) + ", " +
                                 std::to_string(a.sizex) + " x " + std::to_string(a.sizey);
        EXPECT_EQ(firstDifference(out.picture, picture), "") << what;
        EXPECT_EQ(firstDifference(out.thumbnail, thumbnail), "") << what;
    }
}

}  // namespace

// A binned colour capture rendered with its picture left unmade: the pass
// leaves the picture's pixels alone and still makes the thumbnail and the
// view, and the rows made later, a few at a time in any order, are those the
// whole render makes.

#include <gtest/gtest.h>

#include "image/pendingPicture.h"
#include "image/renderOps.h"
#include "image/stretch.h"

#include <opencv2/imgproc.hpp>

#include <random>
#include <string>
#include <vector>

namespace {

bool identical(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

struct Capture {
    std::vector<uint8_t> frame, lut;
    render::CaptureJob job;
    Capture(int w, int h, int conversion, unsigned seed) : frame(size_t(w) * h * 2), lut(stretch::kLutSize)
    {
        std::mt19937 rng(seed);
        for (auto& b : frame)
            b = uint8_t(rng());
        stretch::buildLut(lut.data(), 30000, 700);
        job.frame = frame.data();
        job.width = uint32_t(w);
        job.height = uint32_t(h);
        job.lut = lut.data();
        job.conversion = conversion;
    }
};

// Boxes inside, on the edges and partly outside; frame heights that end in a
// part of a band; the view as 32-bit words and in three channels.
TEST(PendingPicture, RowsMadeLaterAreTheWholeRendersRows)
{
    struct Case {
        int w, h;
        bool box;
        Area area;
        int viewChannels;
    };
    const Case cases[] = {
        {611, 403, false, {}, 4},
        {611, 403, true, {10, 6, 300, 231}, 4},
        {611, 403, true, {0, 0, 611, 403}, 3},
        {1300, 977, true, {600, 390, 2000, 50}, 4},
        {300, 200, false, {}, 3},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h) + (c.box ? ", box" : "");
        Capture cap(c.w, c.h, cv::COLOR_BayerGR2BGR, unsigned(c.w + c.h));
        cap.job.drawEffectiveArea = c.box;
        cap.job.effectiveArea = c.area;
        render::CaptureTargets whole;
        render::renderCapture(cap.job, whole);
        ASSERT_TRUE(whole.deferred.grey.empty()) << what;
        cv::Mat view(c.h / 3, c.w / 3, CV_MAKETYPE(CV_8U, c.viewChannels));
        render::areaReduce(whole.picture, view);

        render::CaptureTargets out;
        out.picture = cv::Mat(c.h, c.w, CV_8UC4, cv::Scalar::all(7));
        out.viewReduced = cv::Mat(view.size(), view.type(), cv::Scalar::all(13));
        out.deferPicture = true;
        render::renderCapture(cap.job, out);
        EXPECT_EQ(cv::countNonZero(out.picture.reshape(1) != 7), 0) << what << ": the picture is left unmade";
        EXPECT_TRUE(identical(out.grey, whole.grey)) << what;
        EXPECT_TRUE(identical(out.thumbnail, whole.thumbnail)) << what;
        EXPECT_TRUE(identical(out.viewReduced, view)) << what;
        ASSERT_EQ(out.deferred.grey.data, out.grey.data) << what;

        render::PendingPicture pending;
        pending.reset(out.deferred);
        ASSERT_TRUE(pending.pending());
        // Rows of the middle first, then some near the end, past the end and
        // before the start: only the bands asked for are made.
        pending.makeRows(out.picture, c.h / 2, c.h / 2 + 5);
        const int band = render::PendingPicture::kBandRows;
        const int b0 = c.h / 2 / band * band;
        for (int y = 0; y < c.h; ++y) {
            const bool made = y >= b0 && y < std::min(c.h, b0 + band * (c.h / 2 + 5 > b0 + band ? 2 : 1));
            EXPECT_EQ(identical(out.picture.row(y), whole.picture.row(y)), made) << what << ", row " << y;
        }
        pending.makeRows(out.picture, c.h - 3, c.h + 40);
        pending.makeRows(out.picture, -20, 1);
        EXPECT_TRUE(pending.pending());
        pending.makeAll(out.picture);
        EXPECT_FALSE(pending.pending());
        EXPECT_TRUE(identical(out.picture, whole.picture)) << what;
        // Made rows are not made again.
        out.picture.row(0).setTo(cv::Scalar::all(1));
        pending.makeAll(out.picture);
        EXPECT_EQ(out.picture.at<cv::Vec4b>(0, 0), cv::Vec4b(1, 1, 1, 1)) << what;
    }
}

// Only the binned colour pass leaves its picture: grey pictures, the VNG
// demosaic, a drawing on the picture and a thumbnail larger than the frame
// make the whole picture, and a colour view is made only by that pass.
TEST(PendingPicture, OtherRendersMakeTheirWholePicture)
{
    struct Case {
        const char* name;
        int w, h, conversion;
        bool annotate;
    };
    const Case cases[] = {
        {"VNG", 300, 200, cv::COLOR_BayerBG2BGR_VNG, false},
        {"drawn on", 300, 200, cv::COLOR_BayerBG2BGR, true},
        {"smaller than the thumbnail", 120, 90, cv::COLOR_BayerBG2BGR, false},
        {"false colour", 300, 200, cv::COLOR_GRAY2BGR, true},
    };
    for (const Case& c : cases) {
        Capture cap(c.w, c.h, c.conversion, 5);
        if (c.annotate)
            cap.job.annotate = [](cv::Mat&) {};
        render::CaptureTargets whole;
        render::renderCapture(cap.job, whole);
        render::CaptureTargets out;
        out.deferPicture = true;
        out.viewReduced = cv::Mat(c.h / 4, c.w / 4, CV_8UC4, cv::Scalar::all(13));
        render::renderCapture(cap.job, out);
        EXPECT_TRUE(out.deferred.grey.empty()) << c.name;
        EXPECT_TRUE(identical(out.picture, whole.picture)) << c.name;
        EXPECT_TRUE(out.viewReduced.empty()) << c.name;
    }
    // An empty frame leaves nothing to make, whatever came before.
    Capture cap(300, 200, cv::COLOR_BayerBG2BGR, 6);
    render::CaptureTargets out;
    out.deferPicture = true;
    render::renderCapture(cap.job, out);
    ASSERT_FALSE(out.deferred.grey.empty());
    cap.job.frame = nullptr;
    render::renderCapture(cap.job, out);
    EXPECT_TRUE(out.deferred.grey.empty());
    render::PendingPicture pending;
    pending.reset(out.deferred);
    EXPECT_FALSE(pending.pending());
}

}  // namespace

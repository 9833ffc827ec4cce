// Frame analysis on plain buffers: region statistics, the overscan black
// level and calibration, the noise-analysis grid, and the focus assistant's
// star measure, strip window, star patch and history charts.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/focusMeasure.h"
#include "image/regionStats.h"
#include "syntheticFrames.h"

namespace {

std::vector<uint16_t> samplesOf(const std::vector<uint8_t>& le)
{
    std::vector<uint16_t> s(le.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = uint16_t(le[2 * i] | (le[2 * i + 1] << 8));
    return s;
}

}  // namespace

// --- region statistics ------------------------------------------------------

TEST(RegionStats, KnownValuesAndOpenCvAgreement)
{
    // 6 x 4 frame; the region (2, 1, 2, 2) holds 1, 2, 3, 4.
    std::vector<uint16_t> f(24, 9000);
    f[1 * 6 + 2] = 1;
    f[1 * 6 + 3] = 2;
    f[2 * 6 + 2] = 3;
    f[2 * 6 + 3] = 4;
    const auto le = synth::toLittleEndian(f);
    const auto s = stats::regionStats(le.data(), 6, 4, Area {2, 1, 2, 2});
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->mean, 2.5);
    EXPECT_DOUBLE_EQ(s->stddev, std::sqrt(1.25)) << "population, not sample, deviation";
    EXPECT_EQ(s->min, 1);
    EXPECT_EQ(s->max, 4);

    // A star field on a high bias, against OpenCV over regions of every shape,
    // the whole 2000 x 1500 frame (many stripes) included.
    synth::StarField field;
    field.width = 2000;
    field.height = 1500;
    field.sky = 52000;
    field.noise = 3;
    const auto samples = synth::starField16(field);
    const auto bytes = synth::toLittleEndian(samples);
    const cv::Mat img(1500, 2000, CV_16UC1, const_cast<uint16_t*>(samples.data()));
    for (const Area& r : {Area {0, 0, 2000, 1500}, Area {0, 700, 2000, 1}, Area {1999, 0, 1, 1500},
                          Area {123, 456, 1, 1}, Area {10, 20, 333, 777}}) {
        const auto got = stats::regionStats(bytes.data(), 2000, 1500, r);
        ASSERT_TRUE(got);
        const cv::Rect rect(int(r.startx), int(r.starty), int(r.sizex), int(r.sizey));
        cv::Scalar mean, sd;
        cv::meanStdDev(img(rect), mean, sd);
        double lo = 0, hi = 0;
        cv::minMaxLoc(img(rect), &lo, &hi);
        EXPECT_NEAR(got->mean, mean[0], 1e-9 * mean[0]) << r.sizex << "x" << r.sizey;
        EXPECT_NEAR(got->stddev, sd[0], 1e-6 * (sd[0] + 1)) << r.sizex << "x" << r.sizey;
        EXPECT_EQ(got->min, lo);
        EXPECT_EQ(got->max, hi);
    }
}

TEST(RegionStats, RegionsThatDoNotFit)
{
    struct Case {
        const char* what;
        Area r;
        stats::RegionFit fit;
    };
    const Case cases[] = {
        {"whole frame", {0, 0, 100, 80}, stats::RegionFit::Inside},
        {"empty width", {10, 10, 0, 5}, stats::RegionFit::Empty},
        {"empty height", {10, 10, 5, 0}, stats::RegionFit::Empty},
        {"one pixel past the right edge", {1, 0, 100, 80}, stats::RegionFit::OutsideFrame},
        {"one row past the bottom", {0, 0, 100, 81}, stats::RegionFit::OutsideFrame},
        // In 32 bits these sums wrap to small numbers and look inside.
        {"start near 2^32", {0xFFFFFFF0u, 0, 0x20, 5}, stats::RegionFit::OutsideFrame},
        {"size near 2^32", {0, 5, 10, 0xFFFFFFFFu}, stats::RegionFit::OutsideFrame},
        {"empty but outside", {200, 0, 0, 5}, stats::RegionFit::OutsideFrame},
    };
    const std::vector<uint8_t> frame(100 * 80 * 2, 7);
    for (const Case& c : cases) {
        EXPECT_EQ(stats::fitRegion(100, 80, c.r), c.fit) << c.what;
        EXPECT_EQ(stats::regionStats(frame.data(), 100, 80, c.r).has_value(), c.fit == stats::RegionFit::Inside)
            << c.what;
    }
    EXPECT_FALSE(stats::regionStats(nullptr, 100, 80, Area {0, 0, 1, 1}));
}

TEST(RegionStats, BlackLevelIsTheTruncatedMean)
{
    stats::RegionStats s;
    s.mean = 1234.99;
    EXPECT_EQ(stats::blackLevel(s), 1234);
    EXPECT_EQ(stats::blackLevel(std::nullopt), 0);
}

// --- overscan calibration ---------------------------------------------------

TEST(OverscanCalibration, ShiftsTheWholeFrameToTheLevelWithSaturation)
{
    // 8 x 4 frame; overscan = the first two columns.
    const Area overscan {0, 0, 2, 4};
    struct Case {
        const char* what;
        uint16_t overscanValue;
        uint16_t sample, want;
    };
    for (const Case& c : {Case {"mean 900 rises by 100", 900, 65500, 65535},
                          {"", 900, 1234, 1334},
                          {"mean 1200 falls by 200", 1200, 150, 0},
                          {"", 1200, 5000, 4800},
                          {"already at the level", 1000, 4242, 4242}}) {
        std::vector<uint16_t> f(32, c.sample);
        for (int y = 0; y < 4; ++y)
            f[size_t(y) * 8] = f[size_t(y) * 8 + 1] = c.overscanValue;
        auto le = synth::toLittleEndian(f);
        // In place, as the capture handler calls it.
        const stats::Calibration cal = stats::calibrateToLevel(le.data(), le.data(), 8, 4, overscan, 1000);
        EXPECT_EQ(cal.status, stats::Calibration::Calibrated) << c.what;
        EXPECT_EQ(cal.overscanMean, c.overscanValue);
        const auto out = samplesOf(le);
        EXPECT_EQ(out[5], c.want) << c.what;
        EXPECT_EQ(out[0], 1000) << "the overscan itself moves too";
    }

    std::vector<uint8_t> src = synth::toLittleEndian(std::vector<uint16_t>(32, 3000));
    std::vector<uint8_t> dst(src.size(), 0xEE);
    EXPECT_EQ(stats::calibrateToLevel(src.data(), dst.data(), 8, 4, Area {0, 0, 0, 4}, 1000).status,
              stats::Calibration::EmptyArea);
    EXPECT_EQ(dst, std::vector<uint8_t>(src.size(), 0xEE)) << "an empty area leaves the frame alone";
    EXPECT_EQ(stats::calibrateToLevel(src.data(), dst.data(), 8, 4, Area {7, 0, 2, 4}, 1000).status,
              stats::Calibration::Refused);
    EXPECT_EQ(stats::calibrateToLevel(nullptr, dst.data(), 8, 4, overscan, 1000).status, stats::Calibration::Refused);
    // Into another buffer: the source is left as it was.
    EXPECT_EQ(stats::calibrateToLevel(src.data(), dst.data(), 8, 4, overscan, 1000).status,
              stats::Calibration::Calibrated);
    EXPECT_EQ(samplesOf(src)[3], 3000);
    EXPECT_EQ(samplesOf(dst)[3], 1000);
}

// --- noise analysis ---------------------------------------------------------

TEST(NoiseAnalysis, CellsAndOverscanBoxWithTheirStatistics)
{
    EXPECT_EQ(stats::noiseCellStart(0, 100), 11);
    EXPECT_EQ(stats::noiseCellStart(1, 100), 44);
    EXPECT_EQ(stats::noiseCellStart(2, 100), 77);

    stats::RegionStats s;
    s.stddev = 12.345;
    s.mean = 1000.04;
    EXPECT_EQ(stats::statsLine("STD:", s, &stats::RegionStats::stddev), "STD:12.3");
    EXPECT_EQ(stats::statsLine("RMS:", s, &stats::RegionStats::mean), "RMS:1000.0");
    EXPECT_EQ(stats::statsLine("MAX:", std::nullopt, &stats::RegionStats::max), "MAX:-");

    // A 300 x 200 frame at 500 with an overscan strip at 100 in columns 0..9.
    std::vector<uint16_t> f(300 * 200, 500);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 10; ++x)
            f[size_t(y) * 300 + x] = 100;
    const auto le = synth::toLittleEndian(f);
    cv::Mat img(200, 300, CV_8UC3, cv::Scalar::all(0));
    const Area overscan {0, 0, 10, 200};
    const auto o = stats::drawNoiseAnalysis(img, le.data(), 300, 200, overscan);
    ASSERT_TRUE(o);
    EXPECT_DOUBLE_EQ(o->mean, 100);
    // Cells 33 x 22 from x 33, 133, 233 and y 22, 88, 155: red (0, 0, 255).
    const cv::Vec3b red(0, 0, 255), green(0, 255, 0);
    EXPECT_EQ(img.at<cv::Vec3b>(22, 33), red);
    EXPECT_EQ(img.at<cv::Vec3b>(22 + 22, 133 + 10), red) << "bottom edge of a cell";
    EXPECT_EQ(img.at<cv::Vec3b>(155 + 10, 233 + 33), red) << "right edge of the last cell";
    EXPECT_EQ(img.at<cv::Vec3b>(50, 50), cv::Vec3b(0, 0, 0)) << "inside a cell nothing is drawn";
    // Text below the first cell (from y 22 + 22 + 20 upwards).
    EXPECT_GT(cv::countNonZero(img(cv::Rect(33, 50, 60, 15)).reshape(1)), 20);
    // The overscan box in green; its text starts 150 left of it, outside the
    // image, and is clipped without harm.
    EXPECT_EQ(img.at<cv::Vec3b>(100, 10), green);

    // An overscan area the frame does not hold draws dashes for its numbers.
    cv::Mat other(200, 300, CV_8UC3, cv::Scalar::all(0));
    EXPECT_FALSE(stats::drawNoiseAnalysis(other, le.data(), 300, 200, Area {295, 0, 10, 200}));
    EXPECT_FALSE(stats::drawNoiseAnalysis(other, nullptr, 300, 200, overscan));
}

// --- focus measure ----------------------------------------------------------

namespace {

// A 249 x 249 image at 10 with a cross-shaped star: row `py` at 200 over
// [px - hx, px + hx], column `px` at 200 over [py - hy, py + hy], and the
// peak 210 at (px, py).
cv::Mat crossStar(int px, int py, int hx, int hy)
{
    cv::Mat img(249, 249, CV_8UC1, cv::Scalar(10));
    for (int x = px - hx; x <= px + hx; ++x)
        img.at<uint8_t>(py, x) = 200;
    for (int y = py - hy; y <= py + hy; ++y)
        img.at<uint8_t>(y, px) = 200;
    img.at<uint8_t>(py, px) = 210;
    return img;
}

}  // namespace

TEST(FocusMeasure, PeakCrossingsAndFwhmOfAFixture)
{
    FocusStats s;
    ASSERT_TRUE(focus::measureStar(crossStar(120, 100, 6, 4), s));
    EXPECT_EQ(s.max, 210);
    EXPECT_EQ(s.min, 10);
    EXPECT_EQ(s.range, 200);
    EXPECT_EQ(s.maxX, 120);
    EXPECT_EQ(s.maxY, 100);
    EXPECT_EQ(s.cols, 249);
    EXPECT_EQ(s.rows, 249);
    // Half level int(200 * 0.5 + 10) = 110: the first values at or below it.
    EXPECT_EQ(s.left, 113);
    EXPECT_EQ(s.right, 127);
    EXPECT_EQ(s.top, 95);
    EXPECT_EQ(s.bottom, 105);
    EXPECT_EQ(s.widthX, 14);
    EXPECT_EQ(s.widthY, 10);
    EXPECT_EQ(s.fwhm, int(std::sqrt(14.0 * 14 + 10 * 10) / 1.414));
    EXPECT_EQ(s.horizontalProfile[120], 210);
    EXPECT_EQ(s.horizontalProfile[114], 200);
    EXPECT_EQ(s.verticalProfile[96], 200);
    EXPECT_EQ(s.verticalProfile[0], 10);

    // Widths 6 and 8: int(10 / 1.414) = 7.
    ASSERT_TRUE(focus::measureStar(crossStar(60, 60, 2, 3), s));
    EXPECT_EQ(s.widthX, 6);
    EXPECT_EQ(s.widthY, 8);
    EXPECT_EQ(s.fwhm, 7);
}

TEST(FocusMeasure, FlatImageCrossesAtThePeak)
{
    FocusStats s;
    ASSERT_TRUE(focus::measureStar(cv::Mat(249, 249, CV_8UC1, cv::Scalar(77)), s));
    EXPECT_EQ(s.range, 0);
    EXPECT_EQ(s.maxX, 0);
    EXPECT_EQ(s.maxY, 0);
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.right, 0);
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.bottom, 0);
    EXPECT_EQ(s.fwhm, 0);
}

TEST(FocusMeasure, AFailedWalkKeepsItsFieldAndTheLaterOnes)
{
    FocusStats sentinel;
    std::fill_n(reinterpret_cast<uint8_t*>(&sentinel), sizeof sentinel, uint8_t(77));

    // The column above the peak never drops to the half level: the top walk
    // fails, so top and every later field keep their values.
    cv::Mat img = crossStar(120, 100, 6, 4);
    for (int y = 0; y < 100; ++y)
        img.at<uint8_t>(y, 120) = 200;
    FocusStats s = sentinel;
    EXPECT_FALSE(focus::measureStar(img, s));
    EXPECT_EQ(s.range, 200) << "the peak is measured before the walks";
    EXPECT_EQ(s.verticalProfile[0], 200);
    for (uint8_t v : {s.top, s.bottom, s.widthY, s.left, s.right, s.widthX, s.fwhm})
        EXPECT_EQ(v, 77);

    // The row right of the peak runs to the edge: top, bottom and widthY are
    // new, left is new too, right, widthX and fwhm are kept.
    img = crossStar(120, 100, 6, 4);
    for (int x = 120; x < 249; ++x)
        img.at<uint8_t>(100, x) = x == 120 ? 210 : 200;
    s = sentinel;
    EXPECT_FALSE(focus::measureStar(img, s));
    EXPECT_EQ(s.top, 95);
    EXPECT_EQ(s.bottom, 105);
    EXPECT_EQ(s.widthY, 10);
    EXPECT_EQ(s.left, 113);
    EXPECT_EQ(s.right, 77);
    EXPECT_EQ(s.widthX, 77);
    EXPECT_EQ(s.fwhm, 77);
}

TEST(FocusMeasure, ProfilesStayInsideTheirThousandEntries)
{
    // Larger than the profiles: nothing is written past them (the sanitizer
    // build checks), and the walks stay inside.
    cv::Mat img(1200, 1100, CV_8UC1, cv::Scalar(0));
    img.at<uint8_t>(600, 500) = 255;
    FocusStats s;
    EXPECT_TRUE(focus::measureStar(img, s));
    EXPECT_EQ(s.horizontalProfile[500], 255);
    EXPECT_EQ(s.widthX, 2);
    EXPECT_FALSE(focus::measureStar(cv::Mat(), s));
}

TEST(FocusMeasure, StripWindowAndStarPatch)
{
    struct WindowCase {
        int centreX;
        uint32_t maxBin, width;
        int x0, c;
    };
    for (const WindowCase& c : {WindowCase {300, 1, 600, 0, 600},
                                {300, 2, 3000, 200, 800},
                                {300, 4, 1000, 200, 800},
                                {10, 1, 4144, 0, 800},
                                {4000, 1, 4144, 3344, 800}}) {
        const focus::StripWindow w = focus::stripWindow(c.centreX, c.maxBin, c.width);
        EXPECT_EQ(w.x0, c.x0) << c.centreX << " " << c.maxBin << " " << c.width;
        EXPECT_EQ(w.width, c.c);
    }

    struct PatchCase {
        int x, y, w, h;
        int sx, sy;
        cv::Rect patch;
    };
    for (const PatchCase& c : {PatchCase {5, 5, 800, 200, 20, 20, {0, 0, 40, 40}},
                               {400, 100, 800, 200, 400, 100, {380, 80, 40, 40}},
                               {799, 199, 800, 200, 780, 180, {760, 160, 40, 40}},
                               {50, 50, 600, 120, 50, 50, {30, 30, 40, 40}},
                               {10, 10, 30, 25, 20, 20, {0, 0, 30, 25}}}) {
        const focus::StarPatch p = focus::starPatch(c.x, c.y, c.w, c.h);
        EXPECT_EQ(p.starX, c.sx) << c.x << "," << c.y;
        EXPECT_EQ(p.starY, c.sy);
        EXPECT_EQ(p.patch, c.patch);
    }
}

TEST(FocusMeasure, HistoryPointsAndTheirRestart)
{
    focus::FocusHistory h;
    FocusStats s;
    s.fwhm = 28;
    s.range = 201;
    focus::HistoryStep step = focus::advanceHistory(h, s, true);
    EXPECT_EQ(step.fwhmFrom, cv::Point(0, 0));
    EXPECT_EQ(step.fwhmTo, cv::Point(0, 100));
    EXPECT_EQ(step.peakTo, cv::Point(0, 27));
    EXPECT_TRUE(step.drawFwhm);
    EXPECT_EQ(h.focusHistoryCount, 1);

    // A stale fwhm draws no point and the next line starts at the last good one.
    s.fwhm = 5;
    step = focus::advanceHistory(h, s, false);
    EXPECT_FALSE(step.drawFwhm);
    EXPECT_EQ(step.peakFrom, cv::Point(0, 27));
    EXPECT_EQ(step.peakTo, cv::Point(1, 27));
    step = focus::advanceHistory(h, s, true);
    EXPECT_EQ(step.fwhmFrom, cv::Point(0, 100));
    EXPECT_EQ(step.fwhmTo, cv::Point(2, 123));

    // Points at x 0 .. 300; after the 301st the charts start again at x 0.
    while (h.focusHistoryCount < 300)
        EXPECT_FALSE(focus::advanceHistory(h, s, true).cleared);
    step = focus::advanceHistory(h, s, true);
    EXPECT_EQ(step.fwhmTo.x, 300);
    EXPECT_TRUE(step.cleared);
    step = focus::advanceHistory(h, s, true);
    EXPECT_EQ(step.fwhmFrom, cv::Point(0, 0));
    EXPECT_EQ(step.fwhmTo, cv::Point(0, 123));
    EXPECT_EQ(h.focusHistoryCount, 1);
}

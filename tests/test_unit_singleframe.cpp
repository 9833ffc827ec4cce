// Arithmetic of the single-frame work modes and their panel rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camera/singleFrameSettings.h"

using namespace singleframe;

TEST(SingleFrameUnit, UnitButtonRaisesCutsOrKeepsTheExposure)
{
    // The kept exposure and the shown number are separate results, since the number is cut to a
    // whole unit while the exposure is not: 1500 us becomes 1 in milliseconds but stays 1500 us.
    struct Case {
        ExpUnit from;
        double us;
        ExpUnit to;
        double keptUs;
        int shown;
    };
    const Case cases[] = {
        {ExpUnit::Milliseconds, 500000, ExpUnit::Seconds, 1000000, 1},         // below 1 s: raised
        {ExpUnit::Milliseconds, 2500000, ExpUnit::Seconds, 2500000, 2},        // fraction kept, 2 shown
        {ExpUnit::Milliseconds, 0, ExpUnit::Seconds, 1000000, 1},              // a bias exposure too
        {ExpUnit::Seconds, 30000000, ExpUnit::Milliseconds, 10000000, 10000},  // above 10 s: cut
        {ExpUnit::Seconds, 10000000, ExpUnit::Milliseconds, 10000000, 10000},  // 10 s stays
        {ExpUnit::Seconds, 1500, ExpUnit::Milliseconds, 1500, 1},
    };
    for (const Case& c : cases) {
        const UnitSwitch s = toggleUnit(c.from, c.us);
        EXPECT_EQ(s.unit, c.to) << c.us;
        EXPECT_DOUBLE_EQ(s.exposureUs, c.keptUs) << c.us;
        EXPECT_EQ(s.shown, c.shown) << c.us;
    }
}

TEST(SingleFrameUnit, TypedValuesAreHeldToTheRangeAndNonNumbersIgnored)
{
    struct Case {
        const char* text;
        bool hasValue;
        double value;
    };
    // Text that does not parse as a whole gives no value, and neither does "nan", which cannot be
    // ordered against the limits. Anything else is clamped to 1..100, so "0" becomes 1 and "inf"
    // becomes 100.
    const Case cases[] = {
        {"", false, 0},
        {"abc", false, 0},
        {"12x", false, 0},
        {"nan", false, 0},
        {"50", true, 50},
        {"007", true, 7},
        {"500", true, 100},
        {"0", true, 1},
        {"99999999999999999999", true, 100},  // too long for an int, still a number above the range
        {"inf", true, 100},
        {"2.5", true, 2.5},
    };
    for (const Case& c : cases) {
        const std::optional<double> v = editValue(QString::fromLatin1(c.text), 1, 100);
        // ASSERT leaves the test here on a mismatch, so the optional is never dereferenced while
        // empty.
        ASSERT_EQ(v.has_value(), c.hasValue) << c.text;
        if (c.hasValue) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
}

TEST(SingleFrameUnit, PresetsInMenuOrderWithTheirSecondsAndCaptions)
{
    const char* const menu[] = {"1s",   "5s",   "10s",   "30s",   "60s",   "120s", "180s",
                                "240s", "5min", "10min", "15min", "30min", "0s"};
    const int seconds[] = {1, 5, 10, 30, 60, 120, 180, 240, 300, 600, 900, 1800, 0};
    // Both arrays are read by the preset's index and hold 13 items, so kPresetCount must not
    // exceed that; a new preset needs a row in each. The caption is always in seconds, even where
    // the menu shows minutes: "5min" has the caption "300s".
    for (int i = 0; i < kPresetCount; ++i) {
        EXPECT_STREQ(kExposurePresets[i].menuText, menu[i]);
        EXPECT_EQ(kExposurePresets[i].seconds, seconds[i]);
        EXPECT_EQ(QString::fromLatin1(kExposurePresets[i].caption), QString::number(seconds[i]) + "s");
    }
}

TEST(SingleFrameUnit, ColourComboTexts)
{
    struct Case {
        const char* text;
        bool known;
        bool convert;
        int pattern;
    };
    const Case cases[] = {
        {"ON", true, true, 3},         {"OFF", true, false, 3},         {"Bayer GBBR", true, true, 1},
        {"Bayer GRBG", true, true, 2}, {"Bayer BGGR", true, true, 3},   {"Bayer RGBR", true, true, 4},
        {"", false, false, 0},         {"Bayer RGGB", false, false, 0},
    };
    for (const Case& c : cases) {
        // The 3 passed in is the pattern that "ON" and "OFF" hand back unchanged, while a known
        // Bayer text replaces it and turns conversion on. An unknown or empty text gives no choice
        // at all rather than a default.
        const auto choice = debayerChoice(QString::fromLatin1(c.text), 3);
        ASSERT_EQ(choice.has_value(), c.known) << c.text;
        if (c.known) {
            EXPECT_EQ(choice->convert, c.convert) << c.text;
            EXPECT_EQ(choice->pattern, c.pattern) << c.text;
        }
    }
}

TEST(SingleFrameUnit, CaptureBinningTakesOnlyWhatTheCameraOffers)
{
    const uint8_t all[4] = {1, 1, 1, 1};
    // Index i stands for binning i + 1, so this camera offers 1x1 and 2x2. A refused 4x4 falls
    // back to 1, not to the next lower offered 2.
    const uint8_t upTo2[4] = {1, 1, 0, 0};
    EXPECT_EQ(captureBinning(all, {false, false, false, true}), 4u);
    EXPECT_EQ(captureBinning(all, {false, false, true, false}), 3u);
    EXPECT_EQ(captureBinning(all, {false, true, false, false}), 2u);
    EXPECT_EQ(captureBinning(all, {true, false, false, false}), 1u);
    EXPECT_EQ(captureBinning(upTo2, {false, false, false, true}), 1u);  // a 4x4 the camera lacks
    EXPECT_EQ(captureBinning(all, {false, false, false, false}), 1u);
}

TEST(SingleFrameUnit, ModeTargetsOfBinningRegionAndSpeed)
{
    // The odd height shows the rounding of the division, and the region with a non-zero origin
    // shows whether a mode takes over the old start or resets it.
    IxState s;
    s.minWidth = 640;
    s.minHeight = 481;
    s.maxBinX = s.maxBinY = 2;
    s.roi = Area {5, 6, 7, 8};
    s.DownloadSpeed.available = 1;

    // Preview uses the camera's highest binning, 2, and ignores the capture binning 3 passed in.
    // The region is divided by it in whole numbers: 640 / 2 = 320 and 481 / 2 = 240.
    const ModeTargets preview = modeTargets(WorkPreview, s, 3, false);
    EXPECT_EQ(preview.binX, 2u);
    EXPECT_EQ(preview.binY, 2u);
    ASSERT_TRUE(preview.setsRoi);
    EXPECT_EQ(preview.roi.sizex, 320u);
    EXPECT_EQ(preview.roi.sizey, 240u);
    EXPECT_EQ(preview.downloadSpeed, 1.0);

    // Focus works unbinned and sets no region, so its roi field carries no meaning here and is not
    // checked.
    const ModeTargets focus = modeTargets(WorkFocus, s, 3, false);
    EXPECT_EQ(focus.binX, 1u);
    EXPECT_FALSE(focus.setsRoi);
    EXPECT_EQ(focus.downloadSpeed, 1.0);

    // Capture takes the binning passed in, even above the maximum of 2 in the state, so the caller
    // has to check it first. The sizes are 640 / 3 = 213 and 481 / 3 = 160, and the start goes
    // back to 0, 0 despite the old 5, 6.
    const ModeTargets capture = modeTargets(WorkCapture, s, 3, true);
    EXPECT_EQ(capture.binX, 3u);
    EXPECT_EQ(capture.roi.startx, 0u);
    EXPECT_EQ(capture.roi.starty, 0u);
    EXPECT_EQ(capture.roi.sizex, 213u);
    EXPECT_EQ(capture.roi.sizey, 160u);
    EXPECT_EQ(capture.downloadSpeed, 1.0);
    // The last argument decides the speed in capture only; preview and focus got 1 above although
    // it was false. Without the control the speed is 0 even when the argument is true.
    EXPECT_EQ(modeTargets(WorkCapture, s, 1, false).downloadSpeed, 0.0);
    s.DownloadSpeed.available = 0;
    EXPECT_EQ(modeTargets(WorkCapture, s, 1, true).downloadSpeed, 0.0);

    // A camera reporting no binning is read as 1x1, not divided by.
    s.maxBinX = s.maxBinY = 0;
    EXPECT_EQ(modeTargets(WorkPreview, s, 1, false).roi.sizex, 640u);
}

TEST(SingleFrameUnit, ModeExposureLimitsAndUnits)
{
    struct Case {
        int mode;
        double us;
        double keptUs;
        int slider;
        ExpUnit unit;
    };
    // Preview cuts at 10 s and focus at 3.6 s, while capture keeps its 20 s. Seconds are used only
    // above 10 s, so exactly 10000000 us still reads 10000 ms. The slider drops the fraction but
    // the exposure keeps it: 20500000 us gives 20.
    const Case cases[] = {
        {WorkPreview, 20000000, 10000000, 10000, ExpUnit::Milliseconds},
        {WorkPreview, 250000, 250000, 250, ExpUnit::Milliseconds},
        {WorkFocus, 20000000, 3600000, 3600, ExpUnit::Milliseconds},
        {WorkFocus, 1500, 1500, 1, ExpUnit::Milliseconds},
        {WorkCapture, 20000000, 20000000, 20, ExpUnit::Seconds},
        {WorkCapture, 10000000, 10000000, 10000, ExpUnit::Milliseconds},
        {WorkCapture, 20500000, 20500000, 20, ExpUnit::Seconds},
    };
    for (const Case& c : cases) {
        const ModeExposure e = modeExposure(c.mode, c.us);
        EXPECT_DOUBLE_EQ(e.exposureUs, c.keptUs) << c.mode << " " << c.us;
        EXPECT_EQ(e.slider, c.slider) << c.mode << " " << c.us;
        EXPECT_EQ(e.unit, c.unit) << c.mode << " " << c.us;
    }
}

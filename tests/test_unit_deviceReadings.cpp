// The accessory readings' plain functions: chart rows, slider positions, the
// OLED lines, fine-tune packing, the chip-temperature line and the thermistor.
#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <cstring>
#include <limits>

#include "accessories/deviceReadings.h"

// The expected rows fit a scale of 127 steps with the largest reading at row 0 and the result
// truncated, not rounded. For temperature, 90 degrees span those steps: 20 gives (40 - 20) * 127 /
// 90 = 28.2, so 28, and -10.7 gives 71.5, so 71. The huge finite values are refused like NaN, as
// their rows would not fit an int.
TEST(DeviceReadings, ChartRowsFollowTheirScalesAndRefuseNonNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // A function pointer lets one table drive the three scales through the same check.
        std::optional<int> (*row)(double);
        double value;
        std::optional<int> y;
    };
    const Case cases[] = {
        {temperaturePlotY, -50, 127},
        {temperaturePlotY, 40, 0},
        {temperaturePlotY, 20, 28},
        {temperaturePlotY, -10.7, 71},
        {temperaturePlotY, 60, -28},  // off the scale: clipped by the chart
        {temperaturePlotY, nan, std::nullopt},
        {temperaturePlotY, 4294967295.0, std::nullopt},
        {humidityPlotY, 0, 127},
        {humidityPlotY, 100, 0},
        {humidityPlotY, 45.3, 69},
        {humidityPlotY, inf, std::nullopt},
        {pressurePlotY, 0, 127},
        {pressurePlotY, 2000, 0},
        {pressurePlotY, 1013.2, 62},
        {pressurePlotY, -1e308, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.row(c.value), c.y);
    }
}

// Truncation decides what is in range: -0.5 becomes 0 and 190.9 becomes 190, both accepted, while
// 191 and -1 are refused. NaN and 1e300 have to be caught while still doubles, because converting
// them to int is undefined behaviour.
TEST(DeviceReadings, SliderPositionsAreTruncatedAndKeptInRange)
{
    EXPECT_EQ(sliderPosition(89.3, 0, 190), 89);
    EXPECT_EQ(sliderPosition(-0.5, 0, 190), 0) << "truncated towards zero";
    EXPECT_EQ(sliderPosition(190.9, 0, 190), 190);
    EXPECT_EQ(sliderPosition(191, 0, 190), std::nullopt);
    EXPECT_EQ(sliderPosition(-1, 0, 190), std::nullopt);
    EXPECT_EQ(sliderPosition(std::nan(""), 0, 100), std::nullopt);
    EXPECT_EQ(sliderPosition(1e300, 0, 100), std::nullopt);
}

TEST(DeviceReadings, TextsOfTheDialogAndTheStatusBar)
{
    // The power is a share of 255 shown with one decimal: 25 / 255 is 9.80 percent, 180 / 255 is
    // 70.59 percent.
    EXPECT_EQ(powerPercentText(25), "9.8");
    EXPECT_EQ(powerPercentText(180), "70.6");
    EXPECT_EQ(powerPercentText(0), "0.0");
    EXPECT_EQ(temperatureStatusText(-10.74), QString("TEMP:-10.7") + QChar(0x2103));
    EXPECT_EQ(humidityText(45.3), "RH:45.3%");
}

TEST(DeviceReadings, OledLinesAreBoundedWhateverTheReading)
{
    OledLines o = oledLines(-12.345, 255, 7);
    EXPECT_STREQ(o.line[0].data(), "-12.35");
    EXPECT_STREQ(o.line[1].data(), "FWHM255,PEAK7");
    // Ten blanks, as many characters as the fixed text of the line below.
    EXPECT_STREQ(o.line[2].data(), "          ");
    EXPECT_STREQ(o.line[3].data(), "USB Camera");
    // The failure value of a temperature read, or worse, is cut, never overrun.
    o = oledLines(-1e300, 0, 0);
    // In fixed notation -1e300 needs over 300 characters, so the text fills the line up to the
    // byte kept for the terminating zero.
    EXPECT_EQ(std::strlen(o.line[0].data()), OledLines::kLineBytes - 1);
    EXPECT_STREQ(oledLines(std::nan(""), 0, 0).line[0].data(), "nan");
}

// The first slider lands in the top two bits and the last in the lowest two, so slider i is
// shifted left by 14 - 2 * i: 3 << 14 is 49152.
TEST(DeviceReadings, FineTonePacksTwoBitsPerSlider)
{
    EXPECT_EQ(packFineTone({{3, 0, 0, 0, 0, 0, 0, 0}}), 49152);
    EXPECT_EQ(packFineTone({{3, 3, 3, 3, 3, 3, 3, 3}}), 65535);
    EXPECT_EQ(packFineTone({{0, 0, 0, 0, 0, 0, 0, 2}}), 2);
    // Slider 1 is shifted by 12 (4096) and slider 6 by 2 (4); a swapped order would give other
    // sums.
    EXPECT_EQ(packFineTone({{0, 1, 0, 0, 0, 0, 1, 0}}), 4096 + 4);
}

// The first argument is the reading at 70 degrees, the second the one at 55, and the third is
// placed on the line between them: 55 + 15 * (950 - 900) / (1000 - 900) = 62.5. Equal references
// leave no slope to divide by, hence the error text.
TEST(DeviceReadings, ChipTemperatureIsTheLineThroughBothReferences)
{
    EXPECT_EQ(chipTemperatureText(1000, 900, 950), "62.50");
    EXPECT_EQ(chipTemperatureText(1000, 900, 1000), "70.00");
    EXPECT_EQ(chipTemperatureText(1000, 900, 900), "55.00");
    EXPECT_EQ(chipTemperatureText(900, 1000, 950), "62.50") << "the difference is signed";
    EXPECT_EQ(chipTemperatureText(0, 65535, 0), "70.00") << "no wrap of the unsigned registers";
    EXPECT_EQ(chipTemperatureText(800, 800, 950), "error");
}

TEST(DeviceReadings, ThermistorCurveAndItsInverse)
{
    EXPECT_NEAR(thermistorResistance(25.0), 10.0, 0.5) << "about 10 kilohms at 25 degrees";
    // Both conversions are undone by their inverses inside the clamps, so a change to one curve
    // has to be matched in the other.
    for (double t : {-40.0, -10.0, 0.0, 25.0, 45.0}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(thermistorTemperature(thermistorResistance(t)), t, 1e-6);
        EXPECT_NEAR(millivoltsToTemperature(temperatureToMillivolts(t)), t, 1e-6);
    }
    // Outside the clamps the end values hold.
    EXPECT_EQ(thermistorResistance(-80.0), thermistorResistance(-50.0));
    EXPECT_EQ(thermistorResistance(90.0), thermistorResistance(50.0));
    EXPECT_EQ(thermistorTemperature(0.01), thermistorTemperature(1.0));
    EXPECT_EQ(thermistorTemperature(1000.0), thermistorTemperature(400.0));
    EXPECT_GT(thermistorTemperature(5.0), thermistorTemperature(20.0)) << "an NTC: less resistance, warmer";
}

namespace {
// Builds a block from a few (index, value) pairs; bytes not named stay zero. The indices are not
// checked here, so callers must keep them inside the block.
ServiceBlock blockOf(std::initializer_list<std::pair<int, uint8_t>> bytes)
{
    ServiceBlock b {};
    for (const auto& [i, v] : bytes)
        b[size_t(i)] = v;
    return b;
}
}  // namespace

TEST(DeviceReadings, FlashDumpLinesAndSummaries)
{
    const ServiceBlock zero {};
    const QString hex = blockHexText(zero);
    // 64 bytes as two digits each with 63 blanks between them: 128 + 63 = 191. The last chunk of
    // eight has no trailing blank and is 23 long.
    EXPECT_EQ(hex.size(), 191);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(blockHexChunk(hex, k).size(), k == 7 ? 23 : 24);
    // Every line has the same width up to the characters: 24 + 1, or 23 + 2.
    const QString eightZeros = "00 00 00 00 00 00 00 00";
    // After the hex come four bytes as characters, here real zero characters, then the other four
    // as decimal numbers.
    EXPECT_EQ(flashDumpLine(zero, 0), eightZeros + "  " + QString(4, QChar(0)) + "0000");
    EXPECT_EQ(flashDumpLine(zero, 7), eightZeros + "  " + QString(4, QChar(0)) + "0000");

    const ServiceBlock rec =
        blockOf({{8, 0x41}, {9, 0x42}, {10, 0x43}, {11, 0x44}, {12, 0x01}, {13, 0xFF}, {14, 0x10}, {15, 0x80}});
    EXPECT_EQ(flashDumpLine(rec, 1), "41 42 43 44 01 ff 10 80  ABCD1-116-128");
    EXPECT_EQ(flashSummaryLine("12:00:01", rec, 1), "12:00:01  ABC-128 ");
    EXPECT_EQ(flashSummaryLine("12:00:01", zero, 0), "12:00:01  " + QString(3, QChar(0)) + "0 ");
    // Bytes 4 to 7 of 255, 128, 127 and 0 as signed numbers run together.
    EXPECT_TRUE(flashDumpLine(blockOf({{4, 255}, {5, 128}, {6, 127}, {7, 0}}), 0).endsWith("-1-1281270"));
}

// Byte 62 is read as signed. The summary prints it as it is, the power line prints 1 - p / 127: 64
// gives 0.496063, and 0x80, which is -128, gives 2.00787. Byte 63 is signed too, so 0xFD shows as
// -3.
TEST(DeviceReadings, DebugBlockPowerLines)
{
    struct Case {
        uint8_t p;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {64, "P: 64 ", "P: 0.496063 "},
        {127, "P: 127 ", "P: 0 "},
        {0, "P: 0 ", "P: 1 "},
        {0x80, "P: -128 ", "P: 2.00787 "},
    };
    for (const Case& c : cases) {
        const ServiceBlock b = blockOf({{62, c.p}, {63, 0xFD}});
        EXPECT_EQ(d3SummaryLine("t", b), QString("t   ") + c.first + ", PowerChipMonitor:-3");
        EXPECT_EQ(d3PowerLine("t", b), QString("t   ") + c.second + ", PowerChipMonitor:-3");
    }
}

TEST(DeviceReadings, VendorDumpColumnsAndIndex)
{
    const QString dump = vendorDumpText(blockOf({{0, 10}, {1, 16}, {2, 255}}));
    const QStringList lines = dump.split('\n');
    ASSERT_EQ(lines.size(), 10);  // nine lines, the last one ending in a line break
    EXPECT_EQ(lines[0], "  1  2  3  4  5  6  7  8");
    // Values are lower-case hex without leading zeros, right-aligned in three columns, so eight of
    // them make the 24 characters checked below.
    EXPECT_EQ(lines[1], "  a 10 ff  0  0  0  0  0");
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(lines[i].size(), 24);
    EXPECT_TRUE(lines[9].isEmpty());

    EXPECT_EQ(vendorIndexFromText("0"), 0);
    EXPECT_EQ(vendorIndexFromText("1A"), 26);
    EXPECT_EQ(vendorIndexFromText("1a"), 26);
    EXPECT_EQ(vendorIndexFromText("FFFF"), 0xFFFF);
    EXPECT_EQ(vendorIndexFromText("10000"), 0) << "above FFFF";
    // Text that is no hex number gives 0, the same result as a valid "0".
    EXPECT_EQ(vendorIndexFromText("xyz"), 0);
    EXPECT_EQ(vendorIndexFromText(""), 0);
}

// A list index from 0 to 5 becomes level 1 to 6, and 0 marks an index outside the list. The settle
// range is the number in the text, with 0.1 for an empty one.
TEST(DeviceReadings, DitherLevelsAndSettleRanges)
{
    EXPECT_EQ(ditherLevelOf(0), 1);
    EXPECT_EQ(ditherLevelOf(5), 6);
    EXPECT_EQ(ditherLevelOf(-1), 0);
    EXPECT_EQ(ditherLevelOf(6), 0);
    EXPECT_DOUBLE_EQ(settleRangeOf("Settle at < 0.1"), 0.1);
    EXPECT_DOUBLE_EQ(settleRangeOf("Settle at < 1.5"), 1.5);
    EXPECT_DOUBLE_EQ(settleRangeOf(""), 0.1);
}

// The accessory readings' plain functions: chart rows, slider positions, the
// OLED lines, fine-tune packing, the chip-temperature line and the thermistor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "accessories/deviceReadings.h"

TEST(DeviceReadings, ChartRowsFollowTheirScalesAndRefuseNonNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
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
    EXPECT_STREQ(o.line[2].data(), "          ");
    EXPECT_STREQ(o.line[3].data(), "USB Camera");
    // The failure value of a temperature read, or worse, is cut, never overrun.
    o = oledLines(-1e300, 0, 0);
    EXPECT_EQ(std::strlen(o.line[0].data()), OledLines::kLineBytes - 1);
    EXPECT_STREQ(oledLines(std::nan(""), 0, 0).line[0].data(), "nan");
}

TEST(DeviceReadings, FineTonePacksTwoBitsPerSlider)
{
    EXPECT_EQ(packFineTone({{3, 0, 0, 0, 0, 0, 0, 0}}), 49152);
    EXPECT_EQ(packFineTone({{3, 3, 3, 3, 3, 3, 3, 3}}), 65535);
    EXPECT_EQ(packFineTone({{0, 0, 0, 0, 0, 0, 0, 2}}), 2);
    EXPECT_EQ(packFineTone({{0, 1, 0, 0, 0, 0, 1, 0}}), 4096 + 4);
}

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

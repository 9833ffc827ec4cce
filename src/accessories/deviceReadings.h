#pragma once
// What the accessory dialogs and the device timers make of the camera's
// readings: plot positions, display texts, OLED lines, fine-tune packing, the
// chip-temperature line, the thermistor curve and the service dumps. Plain
// functions without widgets or SDK calls, so tests call them directly.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// --- temperature chart (300 x 128, x 0..297) ---
// Rows of the temperature, humidity and pressure curves: -50..+40 degrees,
// 0..100 %RH and 0..2000 mbar from the bottom row (127) to the top row (0).
// Values off the scale give rows outside the chart, which the painter clips;
// a reading that is no number, or so far off that it has no row, gives none.
std::optional<int> temperaturePlotY(double celsius);
std::optional<int> humidityPlotY(double percent);
std::optional<int> pressurePlotY(double millibar);

// A reading truncated to a whole slider position, or none when it is no
// number or lies outside [low, high] (a slider would clamp it into a lie).
std::optional<int> sliderPosition(double value, int low, int high);

// --- texts of the temperature dialog and the status bar ---
QString powerPercentText(double pwm);           // "9.8" for 25: pwm x 100 / 255, one decimal
QString temperatureStatusText(double celsius);  // "TEMP:-10.7℃"
QString humidityText(double percent);           // "RH:45.3%"

// The four lines sent to the camera's OLED display, each NUL-terminated and
// bounded whatever the reading (an absurd temperature is cut, never overrun).
struct OledLines {
    static constexpr size_t kLineBytes = 24;
    std::array<char, kLineBytes> line[4];
};
OledLines oledLines(double celsius, uint8_t fwhm, uint8_t peak);

// --- advanced settings ---
// Two bits per fine-tune slider (0..3), slider 1 in bits 15-14, slider 8 in bits 1-0.
int packFineTone(const std::array<int, 8>& sliders);
// Chip temperature from the sensor's registers: the line through (a, 70 °C)
// and (b, 55 °C) at the reading c, "%.2f"; "error" when a equals b.
QString chipTemperatureText(uint16_t a, uint16_t b, uint16_t c);

// --- thermistor of the cooler (resistance in kilohms, about 10 at 25 °C) ---
double thermistorTemperature(double kiloOhms);
double thermistorResistance(double celsius);
double temperatureToMillivolts(double celsius);
double millivoltsToTemperature(double millivolts);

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

// --- service dumps (64-byte blocks of the camera) ---
constexpr int kServiceBlockBytes = 64;
using ServiceBlock = std::array<uint8_t, kServiceBlockBytes>;
// The block as two lower-case hex digits per byte, single spaces between (191 characters).
QString blockHexText(const ServiceBlock& block);
// Chunk k (0..7) of that text: record k's 8 bytes with a trailing space (the last without).
QString blockHexChunk(const QString& hex, int k);
// One line of the flash dump: chunk, one space (two for the last record), bytes
// 0-3 of the record as characters of their codes, bytes 4-7 as signed numbers run together.
QString flashDumpLine(const ServiceBlock& block, int record);
// A flash summary: "<time>  <c0><c1><c2><n7> " from record's bytes 0, 1, 2 and 7.
QString flashSummaryLine(const QString& time, const ServiceBlock& block, int record);
// The D3 summaries: byte 62 as "P" and byte 63 as "PowerChipMonitor"; the
// second line shows P as 1 - P / 127.
QString d3SummaryLine(const QString& time, const ServiceBlock& block);
QString d3PowerLine(const QString& time, const ServiceBlock& block);
// The vendor-request dump: the column header and eight lines of eight
// three-character bytes, each line ending in "\n".
QString vendorDumpText(const ServiceBlock& block);
// The vendor request's index from its field: hexadecimal, 0 when it is not.
uint16_t vendorIndexFromText(const QString& text);

// --- guiding link ---
// Dither level of the level combo's index (1..6), 0 for no item.
int ditherLevelOf(int index);
// Settle range of the range combo's item text ("Settle at < 0.3" gives 0.3), 0.1 when none.
double settleRangeOf(const QString& itemText);

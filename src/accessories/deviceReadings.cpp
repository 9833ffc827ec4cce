/*
 * Turns raw device readings into chart rows, slider positions, display texts and dump lines, with
 * no state kept between calls. The three plot functions share rowOf, which decides whether a
 * reading has a row. The voltage conversions go through the thermistor curve in both directions,
 * and the flash dump line is cut from the block's hex text. Where a result can be missing it comes
 * back as an empty optional or a fallback value.
 */
#include "accessories/deviceReadings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kChartBottomRow = 127;
constexpr double kTempScaleLowC = -50.0;     // bottom row of the temperature curve
constexpr double kTempScaleSpanC = 90.0;     // -50..+40 degrees
constexpr double kHumiditySpan = 100.0;      // percent
constexpr double kPressureSpanTens = 200.0;  // tens of millibar: 0..2000 mbar
// Rows further off than this are no longer drawn (and would not fit an int).
constexpr double kFarOffRows = 1.0e6;

// The reading's place on its scale, in the order of operations the chart
// has always used: bottom row minus (value from the scale's foot) x 127 / span.
std::optional<int> rowOf(double fromFoot, double span)
{
    // At 0 degrees this is 127 - 50 x 127 / 90 = 56.4, so row 56; at 40 degrees it is 0. Rows grow
    // downwards, hence the subtraction.
    const double y = kChartBottomRow - fromFoot * kChartBottomRow / span;
    // The test precedes the cast because converting a NaN or an oversized double to int is
    // undefined.
    if (!std::isfinite(y) || std::fabs(y) > kFarOffRows)
        return std::nullopt;
    return int(std::trunc(y));
}

// Steinhart-Hart coefficients of the cooler's thermistor.
constexpr double kSteinA = 0.002679;
constexpr double kSteinB = 2.91e-4;
constexpr double kSteinC = 4.28e-7;
constexpr double kKelvin = 273.15;

}  // namespace

std::optional<int> temperaturePlotY(double celsius)
{
    return rowOf(celsius - kTempScaleLowC, kTempScaleSpanC);
}

std::optional<int> humidityPlotY(double percent)
{
    return rowOf(percent, kHumiditySpan);
}

std::optional<int> pressurePlotY(double millibar)
{
    // 1013 mbar becomes 101.3 tens and lands in row 62.
    return rowOf(millibar / 10.0, kPressureSpanTens);
}

std::optional<int> sliderPosition(double value, int low, int high)
{
    // A NaN compares false with both bounds, so it would pass the range test below.
    if (!std::isfinite(value))
        return std::nullopt;
    // Truncation comes before the range test: 255.9 still fits a slider ending at 255, and -0.5
    // fits one starting at 0.
    const double t = std::trunc(value);
    if (t < low || t > high)
        return std::nullopt;
    return int(t);
}

QString powerPercentText(double pwm)
{
    return QString::number(pwm * 100.0 / 255.0, 'f', 1);
}

QString temperatureStatusText(double celsius)
{
    return QStringLiteral("TEMP:") + QString::number(celsius, 'f', 1) + QChar(0x2103);
}

QString humidityText(double percent)
{
    return QStringLiteral("RH:") + QString::number(percent, 'f', 1) + QStringLiteral("%");
}

OledLines oledLines(double celsius, uint8_t fwhm, uint8_t peak)
{
    OledLines o {};
    std::snprintf(o.line[0].data(), OledLines::kLineBytes, "%.2f", celsius);
    // The longest case, "FWHM255,PEAK255", takes 15 characters plus the NUL.
    std::snprintf(o.line[1].data(), OledLines::kLineBytes, "FWHM%d,PEAK%d", int(fwhm), int(peak));
    std::snprintf(o.line[2].data(), OledLines::kLineBytes, "%s", "          ");
    std::snprintf(o.line[3].data(), OledLines::kLineBytes, "%s", "USB Camera");
    return o;
}

int packFineTone(const std::array<int, 8>& sliders)
{
    // Each step moves the earlier sliders up two bits. Values 1,0,0,0,0,0,0,3 give 16384 + 3 =
    // 16387. Nothing is masked, so a value above 3 would spill into its neighbour.
    int packed = 0;
    for (int v : sliders)
        packed = packed * 4 + v;
    return packed;
}

QString chipTemperatureText(uint16_t a, uint16_t b, uint16_t c)
{
    if (a == b)
        return QStringLiteral("error");
    // The slope is 15 degrees over a - b counts. With a = 2000, b = 1700 and c = 1850 it is 0.05,
    // and the result is 62.50.
    const double k = 15.0 / double(int(a) - int(b));
    const double t = c * k + (70.0 - a * k);
    return QString::asprintf("%.2f", t);
}

double thermistorTemperature(double kiloOhms)
{
    // The lower bound keeps the logarithm defined; 10 kilohms gives about 24.98 degrees.
    const double r = std::clamp(kiloOhms, 1.0, 400.0);
    const double l = std::log(r);
    return 1.0 / (kSteinA + kSteinB * l + kSteinC * l * l * l) - kKelvin;
}

double thermistorResistance(double celsius)
{
    const double t = std::clamp(celsius, -50.0, 50.0);
    // Solves the same equation for ln R, as the cubic l^3 + (B/C) l + x = 0. Within the clamped
    // range x is negative and s exceeds |x| / 2, so both cube roots take the logarithm of a
    // positive number.
    const double x = (kSteinA - 1.0 / (t + kKelvin)) / kSteinC;
    const double s = std::sqrt(std::pow(kSteinB / (3.0 * kSteinC), 3.0) + x * x / 4.0);
    auto cubeRoot = [](double v) { return std::exp(std::log(v) / 3.0); };
    return std::exp(cubeRoot(s - x / 2.0) - cubeRoot(s + x / 2.0));
}

double temperatureToMillivolts(double celsius)
{
    // At 10 kilohms this is 33000 / 20 - 1625 = 25 mV; millivoltsToTemperature undoes the same
    // formula.
    return 33000.0 / (thermistorResistance(celsius) + 10.0) - 1625.0;
}

double millivoltsToTemperature(double millivolts)
{
    return thermistorTemperature(33.0 / (millivolts / 1000.0 + 1.625) - 10.0);
}

QString blockHexText(const ServiceBlock& block)
{
    QString hex;
    hex.reserve(kServiceBlockBytes * 3);
    for (int i = 0; i < kServiceBlockBytes; ++i) {
        if (i)
            hex += QLatin1Char(' ');
        hex += QStringLiteral("%1").arg(block[size_t(i)], 2, 16, QLatin1Char('0'));
    }
    return hex;
}

QString blockHexChunk(const QString& hex, int k)
{
    return hex.mid(24 * k, 24);
}

QString flashDumpLine(const ServiceBlock& block, int record)
{
    const size_t base = size_t(record) * 8;
    QString line = blockHexChunk(blockHexText(block), record) + QLatin1Char(' ');
    // The last chunk is 23 characters, not 24, so the extra space keeps the text column at offset
    // 25.
    if (record == 7)
        line += QLatin1Char(' ');
    for (size_t i = 0; i < 4; ++i)
        line += QChar(ushort(block[base + i]));
    // No separator is added: 1, 2, -3, 4 reads "12-34".
    for (size_t i = 4; i < 8; ++i)
        line += QString::number(int(int8_t(block[base + i])));
    return line;
}

QString flashSummaryLine(const QString& time, const ServiceBlock& block, int record)
{
    const size_t base = size_t(record) * 8;
    return time + QStringLiteral("  ") + QChar(ushort(block[base])) + QChar(ushort(block[base + 1])) +
           QChar(ushort(block[base + 2])) + QString::number(int(int8_t(block[base + 7]))) + QLatin1Char(' ');
}

QString d3SummaryLine(const QString& time, const ServiceBlock& block)
{
    return time + QStringLiteral("   P: ") + QString::number(int(int8_t(block[62]))) +
           QStringLiteral(" , PowerChipMonitor:") + QString::number(int(int8_t(block[63])));
}

QString d3PowerLine(const QString& time, const ServiceBlock& block)
{
    const double p = 1.0 - double(int8_t(block[62])) / 127.0;
    return time + QStringLiteral("   P: ") + QString::number(p, 'g', 6) + QStringLiteral(" , PowerChipMonitor:") +
           QString::number(int(int8_t(block[63])));
}

QString vendorDumpText(const ServiceBlock& block)
{
    QString text = QStringLiteral("  1  2  3  4  5  6  7  8\n");
    for (int i = 0; i < kServiceBlockBytes; ++i) {
        // Padded with spaces, not zeros: byte 0x0a shows as "  a".
        text += QStringLiteral("%1").arg(QString::number(block[size_t(i)], 16), 3);
        if (i % 8 == 7)
            text += QLatin1Char('\n');
    }
    return text;
}

uint16_t vendorIndexFromText(const QString& text)
{
    bool ok = false;
    const uint v = text.toUInt(&ok, 16);
    // A value above FFFF gives 0 too, instead of losing its high bits.
    return ok && v <= 0xFFFF ? uint16_t(v) : 0;
}

int ditherLevelOf(int index)
{
    return index >= 0 && index <= 5 ? index + 1 : 0;
}

double settleRangeOf(const QString& itemText)
{
    // The last '<' counts, and a text without a number after it falls back to 0.1.
    const int lt = itemText.lastIndexOf(QLatin1Char('<'));
    if (lt < 0)
        return 0.1;
    bool ok = false;
    const double v = itemText.mid(lt + 1).trimmed().toDouble(&ok);
    return ok ? v : 0.1;
}

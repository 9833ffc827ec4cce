/*
 * Builds the mean of several frames in two steps: addToCalSum is called once per frame on sums
 * that must start at zero, then calAverage divides them by the frame count.
 */
#include "image/calFrames.h"

#include <cmath>

#include "app/ixState.h"

void addToCalSum(uint32_t* sum, const uint8_t* data, size_t samples, uint32_t bpp)
{
    if (bpp == 16) {
        // Low byte first: bytes 0x34, 0x12 add 0x1234. A 32-bit sum holds 65537 full-scale 16-bit
        // samples before it wraps.
        for (size_t i = 0; i < samples; ++i)
            sum[i] += uint32_t(data[2 * i]) | (uint32_t(data[2 * i + 1]) << 8);
    } else {
        for (size_t i = 0; i < samples; ++i)
            sum[i] += data[i];
    }
}

void calAverage(const uint32_t* sum, size_t samples, uint32_t bpp, int count, uint8_t* out)
{
    // A count of zero or less divides by 1, so no division by zero can occur.
    const uint32_t n = count > 0 ? uint32_t(count) : 1u;
    if (bpp == 16) {
        for (size_t i = 0; i < samples; ++i) {
            const uint32_t v = sum[i] / n;
            out[2 * i] = uint8_t(v);
            out[2 * i + 1] = uint8_t(v >> 8);
        }
    } else {
        for (size_t i = 0; i < samples; ++i)
            out[i] = uint8_t(sum[i] / n);
    }
}

QString calFileName(const QString& model, const QString& bitsText, uint32_t width, uint32_t height, double exposureUs,
                    double gain, double offset, double temperature, int frames)
{
    // Cuts toward zero, so -9.7 gives -9; NaN and infinity become 0, as converting them to an
    // integer is undefined.
    const double t = std::isfinite(temperature) ? std::trunc(temperature) : 0.0;
    return safeNamePart(model) + QLatin1Char('_') + safeNamePart(bitsText) + QLatin1Char('_') + QString::number(width) +
           QLatin1Char('x') + QString::number(height) + QStringLiteral("_Exp") +
           QString::number(exposureUs / 1000, 'g', 6) + QStringLiteral("ms_Gain") + QString::number(gain, 'g', 6) +
           QStringLiteral("_Offset") + QString::number(offset, 'g', 6) + QStringLiteral("_Temp") +
           QString::number(qint64(t)) + QStringLiteral("C_Repeat") + QString::number(frames) + QStringLiteral(".fit");
}

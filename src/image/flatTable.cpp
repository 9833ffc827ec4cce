/*
 * Subtracts a bias frame from a flat sample by sample and averages each channel of the result. The
 * format check comes first because it limits channels to 1 or 3, which keeps the indexes into the
 * three sums and means in range.
 */
#include "image/flatTable.h"

bool liveCalibrationFormat(uint32_t bpp, uint32_t channels)
{
    return (bpp == 8 && (channels == 1 || channels == 3)) || (bpp == 16 && channels == 1);
}

uint64_t frameSamples(uint32_t width, uint32_t height, uint32_t channels)
{
    // Widening the first factor makes both multiplications 64-bit.
    return uint64_t(width) * height * channels;
}

uint64_t frameBytes(uint32_t width, uint32_t height, uint32_t bpp, uint32_t channels)
{
    return frameSamples(width, height, channels) * bpp / 8;
}

bool buildFlatTable(const uint8_t* flat, const uint8_t* bias, uint32_t width, uint32_t height, uint32_t bpp,
                    uint32_t channels, uint16_t* table, double mean[3])
{
    mean[0] = mean[1] = mean[2] = 0;
    if (!liveCalibrationFormat(bpp, channels))
        return false;
    const uint64_t pixels = uint64_t(width) * height;
    // An empty frame counts as success with zero means; going on would divide 0 by 0.
    if (pixels == 0)
        return true;
    uint64_t sum[3] = {0, 0, 0};
    const uint64_t n = pixels * channels;
    for (uint64_t i = 0; i < n; ++i) {
        int f, b;
        if (bpp == 16) {
            // Joining single bytes needs no 16-bit alignment of the buffer: 0x34, 0x12 gives
            // 0x1234.
            f = flat[2 * i] | (flat[2 * i + 1] << 8);
            b = bias[2 * i] | (bias[2 * i + 1] << 8);
        } else {
            f = flat[i];
            b = bias[i];
        }
        // The live thread divides by the entry: a flat at or below its bias
        // gives 1, not 0 or a wrapped large value that would drown the mean.
        const int d = f - b;
        const uint16_t entry = d <= 0 ? uint16_t(1) : uint16_t(d);
        table[i] = entry;
        // In colour, sample 4 adds to sum[1], the second pixel's middle byte.
        sum[channels == 3 ? i % 3 : 0] += entry;
    }
    for (uint32_t c = 0; c < channels; ++c)
        mean[c] = double(sum[c]) / double(pixels);
    return true;
}

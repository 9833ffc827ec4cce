#pragma once
// Averaging of live frames into one calibration frame: per-sample sums and
// their integer mean. Plain buffers only, so tests call it directly.
#include <QString>

#include <cstddef>
#include <cstdint>

// sum[i] += sample i, for `samples` samples of 8 bits (bytes) or 16 bits
// (little-endian).
void addToCalSum(uint32_t* sum, const uint8_t* data, size_t samples, uint32_t bpp);
// out = sum / count (integer division) in the frames' own sample width.
void calAverage(const uint32_t* sum, size_t samples, uint32_t bpp, int count, uint8_t* out);

// The averaged file's name: model, live bit depth text, size, exposure (ms),
// gain, offset, whole degrees and frame count.
QString calFileName(const QString& model, const QString& bitsText, uint32_t width, uint32_t height, double exposureUs,
                    double gain, double offset, double temperature, int frames);

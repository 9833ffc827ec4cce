#pragma once
// The flat table of the live calibration: flat minus bias per sample, never 0,
// and the mean of each channel. Plain buffers only, so tests call it directly.
#include <cstddef>
#include <cstdint>

// Live frame formats the live calibration works on: 8-bit mono, 16-bit mono
// and 8-bit colour (three interleaved bytes per pixel).
bool liveCalibrationFormat(uint32_t bpp, uint32_t channels);

// Samples of one frame (pixels times channels) and its bytes, in 64 bits so
// that no reported geometry wraps to a small size.
uint64_t frameSamples(uint32_t width, uint32_t height, uint32_t channels);
uint64_t frameBytes(uint32_t width, uint32_t height, uint32_t bpp, uint32_t channels);

// Fills table (frameSamples entries) with flat - bias in 16 bits, a difference
// of 0 or below stored as 1, and mean[c] with the mean of
// channel c's entries (mean[0] only for mono; the others 0). 16-bit samples are
// little-endian. For a format outside liveCalibrationFormat nothing is written
// to table, the means are 0 and the result is false.
bool buildFlatTable(const uint8_t* flat, const uint8_t* bias, uint32_t width, uint32_t height, uint32_t bpp,
                    uint32_t channels, uint16_t* table, double mean[3]);

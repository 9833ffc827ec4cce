#pragma once
// What the live save consumers do with a save copy, without widgets: the
// capture folders and file names, a name made free of clashes, the snapshot
// encoders and the calibration-frame sums and average.

#include <QDateTime>
#include <QString>

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>

namespace livesave {

// "<desktop>/TARVO Captures/<sub>" (sub may be empty), created with the
// desktop folder when missing; empty when it cannot be made.
QString captureFolder(const QString& sub);

// model-yyyyMMddhhmmss.<format in lower case>; the model comes from the
// camera, so its '/', '\' and control characters become '_' (safeNamePart).
QString snapshotName(const QString& model, const QDateTime& when, const QString& format);

// model_bits_WxH_Exp<ms>ms_Gain<g>_Offset<o>_Temp<t>C_Repeat<n>.fit, the
// numbers of exposure, gain and offset in the 'g' form with 6 digits and the
// temperature truncated toward zero (0 when it is not a number); model and
// bits text made safe for a file name like the snapshot's.
QString calibrationName(const QString& model, const QString& bitsText, uint32_t width, uint32_t height,
                        double exposureUs, double gain, double offset, double temperature, int repeat);

// The path itself when nothing of that name exists, else the first of
// "name-1.ext", "name-2.ext", ... that is free.
QString freeName(const QString& path);

// The path with the format's suffix ("fit", "bmp", "jpg", "png", "tif")
// appended unless it already ends in one the format is known by (".fits",
// ".jpeg", ".tiff" ... , any case): the encoder picks its format by the suffix
// and refuses a name without one.
QString withFormatSuffix(const QString& path, const QString& format);

// The 8-bit picture of a width x height frame (1 or 3 channels): the high
// byte of each little-endian 16-bit sample (made in `scratch`), or for 8 bits
// a view of the frame itself.
cv::Mat eightBitImage(const uint8_t* frame, uint32_t width, uint32_t height, uint32_t bpp, uint32_t channels,
                      cv::Mat& scratch);

// Writes a width x height frame (8 or 16 bits, 1 or 3 channels, 16-bit
// samples little-endian) with OpenCV's encoder as "JPG" (quality 100), "PNG"
// (no compression), "BMP" (the high byte of 16-bit samples) or "TIFF"
// (uncompressed, at the frame's own depth). False, with *error, when the
// format is unknown, the encoder refuses or throws.
bool writeSnapshot(const QString& path, const QString& format, const uint8_t* frame, uint32_t width, uint32_t height,
                   uint32_t bpp, uint32_t channels, QString* error);

// Adds `samples` samples (bytes for 8 bits, little-endian 16-bit otherwise)
// to sums, entry i for sample i.
void accumulate(uint32_t* sums, const uint8_t* frame, size_t samples, uint32_t bpp);

// sums / n, truncated toward zero, at the frame's depth into out (one byte or
// one little-endian 16-bit sample per sample).
void average(const uint32_t* sums, size_t samples, uint32_t bpp, uint32_t n, uint8_t* out);

}  // namespace livesave

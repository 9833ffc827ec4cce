#pragma once
// The per-frame arithmetic of the live stream, on plain buffers: the live dark
// and flat calibration (in place on the receive buffer), the display stretch
// of a live frame through the 8-bit look-up table with the mean of its first
// channel, the display's colour-conversion choice and the live histogram.
//
// Live frames keep the format the camera delivers: 8-bit samples one byte
// each, 16-bit samples little-endian, three-channel pixels as three
// consecutive samples.

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>

namespace live {

// Geometry and format of one live frame.
struct Format {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bpp = 0;       // 8 or 16
    uint32_t channels = 0;  // 1 or 3

    uint64_t samples() const { return uint64_t(width) * height * channels; }
    uint64_t bytes() const { return samples() * (bpp / 8); }
    bool operator==(const Format& o) const
    {
        return width == o.width && height == o.height && bpp == o.bpp && channels == o.channels;
    }
    bool operator!=(const Format& o) const { return !(*this == o); }

    // One 64-bit word, so that a format passes between threads in one atomic
    // store: width and height in 24 bits each, bits and channels in 8 each.
    uint64_t pack() const;
    static Format unpack(uint64_t word);
};

// 8 or 16 bits, 1 or 3 channels, a size above 0 and no more than bufferBytes.
bool usable(const Format& f, size_t bufferBytes);

// Live calibration of the frame in place. darkOnly: every sample minus its
// dark sample, stopping at 0. flat (dark and flat): max(0, sample - dark) /
// flat * mean of the sample's channel, truncated toward zero and limited to
// the sample's range (255 or 65535); a flat entry of 0 leaves the sample as it
// is. Both switches set, neither, or a format other than 8-bit mono, 16-bit
// mono and 8-bit colour: the frame is left unchanged and the result is false.
// dark has the frame's layout; flat one entry per sample; mean[c] per channel
// (mean[0] for mono).
bool calibrate(uint8_t* frame, const Format& f, bool darkOn, bool flatOn, const uint8_t* dark, const uint16_t* flat,
               const double mean[3]);

// Stretches a live frame through lut (65536 entries, indexed by the 16-bit
// sample, an 8-bit sample v by 256 v) into out, 8-bit with the frame's channel
// count and size; three-channel pixels come out with their first and third
// channel swapped. Returns the mean of the first stored channel in camera
// units, from the same pass. out is (re)created; an unusable format gives an
// empty out and 0.
double stretch(const uint8_t* frame, const Format& f, const uint8_t* lut, cv::Mat& out);

// The same pass straight into a 32-bit picture (0xffRRGGBB words, rows of
// strideBytes), as the view shows the stretched image: a grey pixel in all
// three colours, a three-channel pixel with the swapped channels taken as
// red, green, blue in stored order. Skips the 8-bit image when no colour
// conversion follows. Returns the mean as above; false-y 0 and nothing written
// for an unusable format.
double stretchToRgb32(const uint8_t* frame, const Format& f, const uint8_t* lut, uint8_t* dst, size_t strideBytes);

// One row of w grey levels into 32-bit grey words as above.
void greyRow(const uint8_t* s, uint32_t* o, size_t w);

// An 8-bit image of 1 or 3 channels into 32-bit words as above (three
// channels taken as red, green, blue in stored order), in parallel rows.
void toRgb32(const cv::Mat& image, uint8_t* dst, size_t strideBytes);

// The cv::cvtColor code the live display applies to the stretched image, or -1
// for none: a colour camera's one-channel frame with software debayer on,
// VNG by Bayer pattern (1 GB, 2 GR, 3 BG, 4 RG), any other pattern grey to BGR.
int displayConversion(bool isColor, uint32_t channels, bool convertColor, int bayerPattern);

// Counts one grey byte per pixel into histogram256 (cleared first): the 8-bit
// sample, the high byte of a 16-bit one, (30 b0 + 150 b1 + 76 b2) >> 8 for an
// 8-bit colour pixel and (76 c0 + 150 c1 + 30 c2) >> 8 over the high bytes of
// a 16-bit colour pixel. An unusable format counts nothing.
void greyHistogram(const uint8_t* frame, const Format& f, uint32_t* histogram256);

}  // namespace live

#pragma once
// The bilinear demosaic of an 8-bit Bayer mosaic straight into the 32-bit
// picture the view paints, byte for byte what OpenCV's Bayer-to-RGBA
// conversions give (bytes red, green, blue, 255), but in parallel bands and
// with vector loops (AVX-512BW or AVX2, chosen at run time; plain loops give
// the same bytes). And the capture render's pass for a binned colour frame:
// stretch, histogram, demosaic and the exact thumbnail sums in one read of
// each band while it is in the core's cache.

#include "image/stretch.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace bayer {

// Where red sits in the 2x2 cell of the mosaic: red pixels are those whose
// row has the parity of redRow and whose column that of redCol (0 or 1);
// blue the other two parities, green the rest.
struct Phase {
    int redRow = 0;
    int redCol = 0;
};

// The phase of a bilinear Bayer-to-RGBA conversion code
// (cv::COLOR_Bayer??2RGBA); false for any other code.
bool rgbaPhase(int code, Phase& phase);

// The vector forms, narrowest first. Tests limit the form to compare the
// narrower ones with the widest; by default the widest the CPU has runs.
enum class Form : int { Plain = 0, Avx2 = 1, Avx512 = 2 };
Form form();
Form widestForm();
void limitForm(Form widest);

// One picture row (width >= 3) from the three mosaic rows around it: `row`
// is the mosaic row of the same index parity, `above` and `below` its
// neighbours. Columns 0 and width-1 repeat columns 1 and width-2, as the
// conversion does.
void pictureRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int width, bool redRow, int redCol,
                uint32_t* out);

// The whole picture (width x height, rows pictureStep bytes apart) of the
// mosaic grey (rows greyStep bytes apart), in parallel bands. The frame's
// first and last rows repeat the second and the last but one; frames of
// fewer than 3 rows come out all zero bytes, and of fewer than 3 columns
// (with 3 rows or more) black with alpha 255, as the conversion's do.
void picture(const uint8_t* grey, size_t greyStep, int width, int height, const Phase& phase, uint8_t* picture,
             size_t pictureStep);

// Rows [y0, y1) of that picture (width and height at least 3) on the calling
// thread; rows outside the frame are skipped.
void pictureRows(const uint8_t* grey, size_t greyStep, int width, int height, const Phase& phase, int y0, int y1,
                 uint8_t* picture, size_t pictureStep);

// Drawn on picture row y (row: its 1 x width CV_8UC4 image) before anything
// reads it; called from the workers, for each row once or more.
using RowDrawing = std::function<void(cv::Mat& row, int y)>;

// The capture render's pass over a 16-bit colour mosaic (frame: grey.cols x
// grey.rows little-endian samples, grey CV_8UC1, at least 3 x 3): grey and
// histogram256 (cleared first) as stretchStripe gives them, the picture as
// picture() gives it with draw (when given) drawn on each row, and, when
// reduced is given (and second besides it), render::areaReduce of that
// picture into it (and into second), summed from each band's rows while they
// are hot. The picture is CV_8UC4 of the frame's size, or empty to leave it
// unmade (the reductions still see draw's marks); reduced and second are
// 8-bit of 3 or 4 channels, no larger than the frame.
void stretchToPicture(const uint8_t* frame, const stretch::Kernel& kernel, const Phase& phase, cv::Mat& grey,
                      cv::Mat& picture, uint32_t* histogram256, cv::Mat* reduced, cv::Mat* second = nullptr,
                      const RowDrawing* draw = nullptr);

}  // namespace bayer

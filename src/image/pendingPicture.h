#pragma once
// The rows of a capture picture that the render left unmade (a binned colour
// frame's 32-bit picture, see render::CaptureTargets::deferPicture), made
// when they are wanted: the paint makes those it shows, a reduction or a copy
// of the whole picture all of them. Made in bands of rows, each band once,
// the bands asked for at once in parallel.

#include "image/renderOps.h"

#include <opencv2/core.hpp>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

class PendingPicture {
public:
    static constexpr int kBandRows = 32;

    // Every row is to be made from source; an empty source grey leaves none
    // to make.
    void reset(const PictureSource& source);
    // Nothing left to make, and the source's grey let go.
    void clear() { reset(PictureSource()); }
    bool pending() const { return unmade_ > 0; }
    // Makes the rows of [y0, y1) still unmade (whole bands of them) in
    // picture, the CV_8UC4 picture of the source's size.
    void makeRows(cv::Mat& picture, int y0, int y1);
    void makeAll(cv::Mat& picture) { makeRows(picture, 0, INT_MAX); }

private:
    PictureSource source_;
    std::vector<uint8_t> made_;  // per band
    size_t unmade_ = 0;
};

}  // namespace render

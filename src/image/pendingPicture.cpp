/*
 * Tracks which 32-row bands of a picture are still to be made: reset marks them all unmade, and
 * makeRows finds the unmade ones a row range touches, makes them in parallel and then marks them.
 */
#include "image/pendingPicture.h"

#include "image/parallelStripes.h"

#include <algorithm>

namespace render {

void PendingPicture::reset(const PictureSource& source)
{
    source_ = source;
    const int rows = source_.grey.rows;
    unmade_ = rows > 0 ? size_t((rows + kBandRows - 1) / kBandRows) : 0;
    made_.assign(unmade_, 0);
}

void PendingPicture::makeRows(cv::Mat& picture, int y0, int y1)
{
    if (unmade_ == 0)
        return;
    const int rows = source_.grey.rows;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, rows);
    if (y0 >= y1)
        return;
    std::vector<int> bands;
    // Rows [40, 65) touch bands 1 and 2, so rows 32 to 95 get made.
    for (int b = y0 / kBandRows; b <= (y1 - 1) / kBandRows; ++b)
        if (!made_[size_t(b)])
            bands.push_back(b);
    stripes::forEach(bands.size(), 1, [&](size_t i, size_t e) {
        for (; i < e; ++i) {
            const int b = bands[i];
            makePictureRows(source_, picture, b * kBandRows, std::min(rows, (b + 1) * kBandRows));
        }
    });
    for (int b : bands)
        made_[size_t(b)] = 1;
    unmade_ -= bands.size();
}

}  // namespace render

#pragma once
// Single-frame rendering without widgets: the colour conversion chosen by the
// Bayer pattern and binning (with the banded parallel VNG demosaic), palette
// look-up, the 256-bin high-byte histogram and its bar image, the screen-view
// thumbnail as an exact area reduction, the arithmetic of the screen-view box
// and of the scroll positions it implies, the effective-area (overscan) box,
// and the two whole renders, capture and preview, on plain buffers.
//
// The main window owns the images and the widgets; it calls these and then
// only shows the results. Nothing here touches global state.

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/ixState.h"  // Area
#include "image/bayerPicture.h"

namespace render {

// Size of the panel's screen-view label, and so of the thumbnail image.
constexpr int kThumbnailWidth = 249;
constexpr int kThumbnailHeight = 181;
// Size of the histogram bar image shown in the panel.
constexpr int kHistogramWidth = 249;
constexpr int kHistogramHeight = 141;

// 256 entries of blue, green, red (the layout of ix.palette).
using Palette = uint8_t[256][3];

// --- colour conversion ------------------------------------------------------

// The cv::cvtColor code the capture renderer uses: by Bayer pattern
// (1 GB, 2 GR, 3 BG, 4 RG), VNG at binning 1x1 and bilinear at any other
// binning (the binning the frame was taken with), grey when colour conversion
// is off or the pattern is unknown.
int captureConversion(bool convertColor, int bayerPattern, uint32_t binx, uint32_t biny);

bool isVngConversion(int code);

// VNG demosaic of an 8-bit Bayer image in horizontal bands run in parallel.
// Each band is demosaiced with 4 extra rows above and below (an even number,
// so the Bayer phase of the band is the frame's) and only its middle is kept,
// which makes the result identical to one cv::cvtColor call on the whole
// frame. bands 0 picks four per worker thread. dst is (re)created as CV_8UC3.
void demosaicVngBanded(const cv::Mat& bayer, cv::Mat& dst, int code, int bands = 0);

// Grey 8-bit image to the 3-channel display image by a conversion code of
// captureConversion: VNG codes run banded, the rest through cv::cvtColor. With
// COLOR_GRAY2BGR and a palette, each grey level is looked up in the palette
// instead (false colour). dst is (re)created as CV_8UC3 of grey's size.
void convertForDisplay(const cv::Mat& grey, cv::Mat& dst, int code, const Palette* palette = nullptr);

// False colour: for a 1-channel 8-bit source, dst pixel = palette[v] (blue,
// green, red); for a 3-channel source, byte c of dst = palette[byte c of src][c].
// dst is (re)created as CV_8UC3 of src's size.
void applyFalseColour(const cv::Mat& src, cv::Mat& dst, const Palette& palette);

// The capture render's stretch: frame (grey.cols x grey.rows little-endian
// 16-bit samples) through lut into grey, in parallel stripes, the 256-bin
// high-byte histogram (cleared first) counted in the same read.
void stretchCounted(const uint8_t* frame, const uint8_t* lut, cv::Mat& grey, uint32_t* histogram256);

// --- histogram --------------------------------------------------------------

// Counts the high byte (second byte) of count little-endian 16-bit samples
// into histogram256 (cleared first). Per-thread histograms, merged.
void highByteHistogram(const uint8_t* samplesLE, size_t count, uint32_t* histogram256);

// The histogram's bar image: 256 x 100 bars scaled by the largest of bins
// 0..254 (bin 255 takes no part, and is clipped when taller), drawn at 256
// pixels for that maximum, then resized bicubic to 249 x 141, 3 channels, red
// on black when shown as RGB. dst is (re)created. It takes the counts rather
// than the frame: the capture renderer counts them in its stretch pass.
void renderHistogram(const uint32_t* histogram256, cv::Mat& dst);

// --- thumbnail ----------------------------------------------------------------

// Exact area (box) reduction of an 8-bit image of 1, 3 or 4 channels into dst,
// whose size is kept (created at the thumbnail size when empty): each output
// pixel is the mean of the source area it covers, partial source pixels
// weighted by the part covered, rounded to nearest, in integer arithmetic. So a
// faint star still lifts its thumbnail pixel instead of being skipped between
// samples. A 1-channel source into a 3-channel dst repeats the grey in all
// three; a 1-channel source into a 4-channel dst gives the grey's means as
// 32-bit grey words (the bytes live::toRgb32 makes of the 1-channel
// reduction); a 4-channel source (a 32-bit picture) into a 3-channel dst
// keeps the first three. An empty source gives a black dst. Parallel over
// output rows.
void areaReduce(const cv::Mat& src, cv::Mat& dst);
// areaReduce(src, first) and areaReduce(src, second) in one read of src: each
// band of rows feeds both while it is in the core's cache. Neither may be
// empty; the same bytes as the two calls.
void areaReduceBoth(const cv::Mat& src, cv::Mat& first, cv::Mat& second);

// --- screen-view box and scrolling -----------------------------------------------

// Corners of a box of w x h around (cx, cy): halves truncated toward zero.
struct BoxCorners {
    cv::Point topLeft;
    cv::Point bottomRight;
};
BoxCorners boxCorners(int w, int h, int cx, int cy);

// A copy of the thumbnail with the view box drawn in (255, 0, 0), 1 pixel.
void drawScreenViewBox(const cv::Mat& thumbnail, cv::Mat& shown, int w, int h, int cx, int cy);

// Box size from the widget sizes (screen-view label, image scroll area, image
// label): scrollArea * thumb / label per axis, in 64-bit integers. A label of
// no width or height (nothing shown yet) gives the whole thumbnail that way.
cv::Size viewBoxFromWidgets(cv::Size thumb, cv::Size scrollArea, cv::Size label);
// Scroll-bar values that bring the box's part of the label into view:
// (centre - box / 2) * label / thumb per axis; 0 on an axis of no thumbnail size.
cv::Point scrollFromViewBox(cv::Point centre, cv::Size box, cv::Size thumb, cv::Size label);

// Box size after a capture: the whole thumbnail when fitting the window
// (zoomMode 0), else scrollArea * thumb / (image * zoom) per axis, truncated.
// An empty frame or a zero zoom gives the whole thumbnail on that axis.
cv::Size captureViewBox(int zoomMode, double zoom, cv::Size thumb, cv::Size scrollArea, uint32_t imageX,
                        uint32_t imageY);
// Scroll-bar values after a capture: (centre - box / 2) * scrollArea / box per
// axis. A view narrower than the frame's reduction into the thumbnail
// truncates the box to 0; that axis then uses the equivalent scale of the
// zoomed image to the thumbnail instead of dividing by zero.
cv::Point captureScroll(cv::Point centre, cv::Size box, cv::Size scrollArea, cv::Size thumb, uint32_t imageX,
                        uint32_t imageY, double zoom);

// Size of the image label at a fixed zoom: each product truncated toward zero.
cv::Size zoomedLabelSize(uint32_t imageX, uint32_t imageY, double zoom);

// --- effective area (overscan) ------------------------------------------------

// Corners of the effective-area rectangle as drawn, (startx, starty) to
// (startx + sizex, starty + sizey), limited to the int range.
BoxCorners effectiveAreaCorners(const Area& area);
// Draws that rectangle in (0, 255, 0), 1 pixel, on a 3-channel image or the
// capture picture (see drawColour); OpenCV clips what lies outside.
void drawEffectiveArea(cv::Mat& bgr, const Area& area);
// The effective area as a cut of a width x height frame, clipped to the frame
// (empty when it lies outside).
cv::Rect effectiveAreaCut(const Area& area, uint32_t width, uint32_t height);
// Whether toggling "ignore overscan" re-renders: a good capture frame is
// buffered and capture is the current mode.
bool overscanToggleRerenders(int workMode, int frameMode, int frameStatus);

// --- whole renders ------------------------------------------------------------

// The capture picture is the 32-bit image the view paints
// (QImage::Format_RGB32, 0xffRRGGBB words): as a CV_8UC4 image its bytes are
// those of the 3-channel display image in reverse order with 255 last, so a
// display pixel (b0, b1, b2) is shown with b0 as red, as the capture view
// always showed it. Colours for drawing are given as for the 3-channel image;
// drawColour gives the one to draw with on either kind of target.
cv::Scalar drawColour(const cv::Mat& target, const cv::Scalar& bgr);

struct CaptureJob {
    const uint8_t* frame = nullptr;  // width * height little-endian 16-bit samples
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* lut = nullptr;      // stretch::kLutSize entries
    int conversion = 0;                // captureConversion(); 0 is COLOR_BGR2BGRA, so set it
    const Palette* palette = nullptr;  // with COLOR_GRAY2BGR: false colour instead of grey
    bool drawEffectiveArea = false;    // "ignore overscan": box the effective area
    Area effectiveArea;
    // Drawn on the picture before the effective-area box and the thumbnail
    // (the noise-analysis grid), so the thumbnail shows it too. Colours
    // through drawColour.
    std::function<void(cv::Mat& picture)> annotate;
};

// Whether the job's picture is its grey itself: a grey frame without false
// colour and with nothing drawn on it. renderCapture then makes no 32-bit
// picture; the caller shows the grey (an 8-bit grey image paints the same).
bool pictureIsGrey(const CaptureJob& job);

// What the rows of a picture the capture render left unmade are made from
// (see CaptureTargets::deferPicture): the frame's stretched mosaic (a header
// of the render's grey: its pixels must stay as they are until the rows are
// made), its phase and the effective-area box. Empty grey: nothing was left.
struct PictureSource {
    cv::Mat grey;
    bayer::Phase phase;
    bool drawEffectiveArea = false;
    Area effectiveArea;
};

// Rows [y0, y1) of the picture the source's render left unmade, as the
// render would have made them, on the calling thread; picture is the
// CV_8UC4 picture of the grey's size.
void makePictureRows(const PictureSource& source, cv::Mat& picture, int y0, int y1);

struct CaptureTargets {
    // Stretched grey image (the 8-bit mosaic of a colour frame), CV_8UC1 width
    // x height. Point it at the caller's buffer beforehand to have the pixels
    // there; it is re-created only when its size or type differs.
    cv::Mat grey;
    // The picture, CV_8UC4 width x height (see drawColour). Point it at the
    // caller's image beforehand (rows may be padded) to have it filled in
    // place; re-created only when its size or type differs. Released when
    // pictureIsGrey(job): grey is the picture then (its rows may be padded
    // too).
    cv::Mat picture;
    // The VNG demosaic's 3-channel image, kept between frames so that a frame
    // of the same size touches no fresh memory; released by the other
    // conversions, which need none.
    cv::Mat demosaiced;
    // Keeps its size; created at kThumbnailWidth x kThumbnailHeight when empty.
    cv::Mat thumbnail;
    // The view's picture when the view shows the picture reduced (fit to a
    // smaller window): set it beforehand to an 8-bit image of 1, 3 or 4
    // channels to have areaReduce(picture, viewReduced) made with the
    // thumbnail, in the same read. When pictureIsGrey(job) the grey is
    // reduced (4 channels: as 32-bit grey words, see areaReduce); else only
    // when the picture comes from the binned colour pass and viewReduced has
    // 3 or 4 channels, else it is released. Only when there is a frame and
    // the view is no larger than it (else a colour view is released); its
    // size and type are kept.
    cv::Mat viewReduced;
    // Set beforehand to leave the picture's pixels unmade when it comes from
    // the binned colour pass: the picture is created all the same, the
    // thumbnail and viewReduced are made as ever, and `deferred` tells how
    // makePictureRows makes the rows when they are wanted.
    bool deferPicture = false;
    PictureSource deferred;
    uint32_t histogram[256] = {};
};

// Stretch (with the histogram counted in the same pass) and conversion into
// the picture (unless deferPicture leaves it), the annotation and
// effective-area box, thumbnail. An empty frame clears the histogram, empties
// grey and picture and blacks the thumbnail.
void renderCapture(const CaptureJob& job, CaptureTargets& out);

struct PreviewJob {
    const uint8_t* frame = nullptr;  // width * height little-endian 16-bit samples
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* lut = nullptr;
    int boxWidth = 200, boxHeight = 100;  // the focus box and its centre
    int boxCentreX = 0, boxCentreY = 0;
    bool cross = false, grid = false, circle = false;  // overlays switched on
};

// The preview: always grey; stretched into grey and into the 32-bit picture
// (CV_8UC4, blue, green, red, 255: the Format_RGB32 bytes), the thumbnail
// reduced from grey (before any overlay), then the focus box with its cross
// and "Focus Area" text and the overlays drawn on the picture. So the box
// shows blue, as (255, 0, 0) in blue-green-red order. grey and picture are
// re-created only on a size change (point them at the caller's buffers to
// keep the pixels there); thumbnail keeps its size.
void renderPreview(const PreviewJob& job, cv::Mat& grey, cv::Mat& picture, cv::Mat& thumbnail);

}  // namespace render

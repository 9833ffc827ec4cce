#pragma once
// Single-frame arithmetic and the frame hand-over of the download threads, as
// plain functions so that they can be checked without a window or a camera.

#include <cstddef>
#include <cstdint>

struct IxState;

// Which download thread runs; they differ in how they judge the SDK's result
// and in the frame-head copy of the capture.
enum class DownloadKind { Preview, Focus, Capture };

// Whether the result of GetKAVRINSingleFrame counts as a frame: the focus
// thread fails only on the general failure value, the others on any non-zero.
bool downloadResultIsFrame(DownloadKind kind, uint32_t result);

// Length of the GPS frame head copied from every capture frame.
constexpr size_t kCaptureFrameHeadBytes = 44;

enum class FrameStore { Stored, Unusable, TooLarge };

// Brings the frame the SDK left in s.rawBuffer (geometry s.imageX ...
// s.imageChannels) to 16-bit little-endian samples in place (an 8-bit sample
// becomes its value in the high byte over a zero low byte) and fills the
// display and save copies with their geometry; the capture also copies the
// frame head. A frame of another depth, or one that would not fit every
// buffer, is left alone and reported; nothing but rawBuffer is touched then.
FrameStore storeSingleFrame(IxState& s, bool copyFrameHead);

// Geometry of a frame as one frame read reported it.
struct FrameGeometry {
    uint32_t width = 0, height = 0, bpp = 0, channels = 0;
};
// The same for a frame read whose geometry came back in g: s.imageX ...
// s.imageChannels take g only when the frame is stored, so a read that leaves
// its out-values unset (or absurd) never changes the size the program shows.
FrameStore storeSingleFrame(IxState& s, const FrameGeometry& g, bool copyFrameHead);

// Widens n 8-bit samples of src into 2n bytes at dst (no overlap).
void widen8To16(const uint8_t* src, uint8_t* dst, size_t n);

// The body of a download thread: reads the frame of the running exposure,
// stores it and sets frameStatus last.
void runFrameDownload(DownloadKind kind);

// The frame buffers exist and hold the largest frame of the camera
// (s.maxWidth x s.maxHeight) in every size the capture path clears and fills.
bool singleFrameBuffersReady(const IxState& s);

// Focus strip: full width, 200 unbinned rows centred on the focus box, which
// was placed on a preview frame taken at the largest binning.
struct FocusStrip {
    int32_t startx = 0, starty = 0, sizex = 0, sizey = 0;
};
FocusStrip focusStripFor(int focusCentreY, uint32_t maxBinY, uint32_t minWidth, uint32_t minHeight);

// Exposure progress: the time bar runs while elapsed + 1 s is short of the
// exposure (in microseconds); its value in percent.
bool exposureProgressRuns(int64_t elapsedMs, double exposureUs);
int exposureTimeBarPercent(int64_t elapsedMs, double exposureUs);

// What the start result of ExpKAVRINSingleFrame asks for: the 200 ms pause
// before polling, and the failure warning.
struct ExposureStartHandling {
    bool pause = false;
    bool warn = false;
};
ExposureStartHandling exposureStartHandling(uint32_t result, bool capture);

// Longest time the download of an exposure may take, counted from the
// exposure's start, before it is given up.
int64_t downloadDeadlineMs(double exposureUs, int readoutAllowanceMs);

// Screen-view box of a capture frame: the whole thumbnail when the view fits
// the window, otherwise the part of the frame the image view shows.
struct ViewBoxSize {
    int width = 0, height = 0;
};
ViewBoxSize captureViewBoxSize(int zoomMode, int thumbWidth, int thumbHeight, int viewWidth, int viewHeight,
                               uint32_t imageX, uint32_t imageY, double zoom);

// Scroll-bar positions that put the screen-view box's area into the image
// view; a box side of 0 leaves that bar alone (valid false).
struct ScrollPosition {
    int value = 0;
    bool valid = false;
};
ScrollPosition scrollValueForBox(int boxCentre, int boxSize, int viewSize);

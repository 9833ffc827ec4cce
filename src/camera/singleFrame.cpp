/*
 * Reads one frame from the SDK into the shared raw buffer, turns it into 16-bit samples and fills
 * the display and save copies; the remaining functions are arithmetic for exposure timing, the
 * focus strip and the view box. runFrameDownload judges the SDK's result and hands the reported
 * geometry to storeSingleFrame, which checks it against the buffers before writing anything. The
 * outcome leaves through ix.frameStatus, which becomes FrameReady only once pixels and geometry
 * are complete.
 */
#include "camera/singleFrame.h"

#include <QtGlobal>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstring>

#include "camera/cameraSdk.h"
#include "app/ixState.h"
#include "app/logging.h"

namespace {

// Below this many bytes a frame is copied on the calling thread alone.
constexpr size_t kParallelBytes = size_t(1) << 20;
// Bytes one worker handles at a time.
constexpr size_t kChunkBytes = size_t(1) << 19;

// Runs body(begin, end) over [0, n) in chunks of `chunk`, in parallel for
// large n.
template <typename Body>
void forChunks(size_t n, size_t chunk, size_t bytesPerUnit, Body body)
{
    if (n * bytesPerUnit < kParallelBytes) {
        body(size_t(0), n);
        return;
    }
    // Rounded up, so a remainder gets a chunk of its own: 1048577 bytes in chunks of 524288 make
    // 3, the last holding one byte.
    const size_t chunks = (n + chunk - 1) / chunk;
    cv::parallel_for_(cv::Range(0, int(chunks)), [&](const cv::Range& r) {
        for (int c = r.start; c < r.end; ++c) {
            const size_t begin = size_t(c) * chunk;
            body(begin, std::min(n, begin + chunk));
        }
    });
}

void parallelCopy(uint8_t* dst, const uint8_t* src, size_t bytes)
{
    forChunks(bytes, kChunkBytes, 1, [&](size_t b, size_t e) { std::memcpy(dst + b, src + b, e - b); });
}

}  // namespace

bool downloadResultIsFrame(DownloadKind kind, uint32_t result)
{
    // Focus accepts even a non-zero result, as long as it is not KAVRIN_FAILURE.
    if (kind == DownloadKind::Focus)
        return result != KAVRIN_FAILURE;
    return result == 0;
}

void widen8To16(const uint8_t* src, uint8_t* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // Low byte first: sample 0x80 becomes the bytes 00 80, read as 0x8000.
        dst[2 * i] = 0;
        dst[2 * i + 1] = src[i];
    }
}

FrameStore storeSingleFrame(IxState& s, bool copyFrameHead)
{
    return storeSingleFrame(s, FrameGeometry {s.imageX, s.imageY, s.imageBpp, s.imageChannels}, copyFrameHead);
}

FrameStore storeSingleFrame(IxState& s, const FrameGeometry& g, bool copyFrameHead)
{
    const uint32_t bpp = g.bpp;
    if (bpp != 8 && (bpp < 9 || bpp > 16))
        return FrameStore::Unusable;
    // A channel count of 0 is sized as one channel, but the geometry stored below keeps the 0.
    const uint64_t channels = g.channels ? g.channels : 1;
    // Multiplied in 64 bits; in 32 bits a reported 65536 x 65536 would wrap to 0.
    const uint64_t samples = uint64_t(g.width) * g.height * channels;
    if (samples == 0)
        return FrameStore::Unusable;
    const uint64_t bytes = samples * 2;
    // An 8-bit frame must also fit rawBuffer at two bytes a sample, because its widened form is
    // copied back there.
    if (!s.rawBuffer || !s.displayBuffer || !s.saveBuffer || bytes > s.rawBuffer.bytes() ||
        bytes > s.displayBuffer.bytes() || bytes > s.saveBuffer.bytes())
        return FrameStore::TooLarge;

    uint8_t* raw = s.rawBuffer.get();
    uint8_t* display = s.displayBuffer.get();
    uint8_t* save = s.saveBuffer.get();
    const size_t n = size_t(samples);
    const size_t frameBytes = size_t(bytes);
    // The GPS head is the camera's bytes as delivered: an 8-bit frame's head
    // is taken before its samples are widened.
    if (copyFrameHead && s.frameHeader.bytes() >= kCaptureFrameHeadBytes) {
        // Only bytes the camera delivered are copied: an 8-bit frame of 40 samples fills 40 bytes
        // of the head, and the last four stay zero.
        const size_t delivered = bpp == 8 ? n : frameBytes;
        std::memset(s.frameHeader.get(), 0, kCaptureFrameHeadBytes);
        std::memcpy(s.frameHeader.get(), raw, std::min(kCaptureFrameHeadBytes, delivered));
    }
    if (bpp == 8) {
        // Widened into the display copy (the raw samples would be overwritten
        // by widening in place), then copied back and into the save copy.
        const size_t chunk = kChunkBytes / 2;
        // The chunk counts samples here, each giving two bytes, hence the halved size.
        forChunks(n, chunk, 2, [&](size_t b, size_t e) {
            widen8To16(raw + b, display + 2 * b, e - b);
            std::memcpy(save + 2 * b, display + 2 * b, 2 * (e - b));
        });
        // This must wait until the whole frame is widened, since it overwrites the 8-bit samples
        // that the loop above reads.
        parallelCopy(raw, display, frameBytes);
    } else {
        forChunks(frameBytes, kChunkBytes, 1, [&](size_t b, size_t e) {
            std::memcpy(display + b, raw + b, e - b);
            std::memcpy(save + b, raw + b, e - b);
        });
    }
    // The rest of the largest frame is cleared, so a smaller frame never shows
    // the tail of an earlier one.
    const size_t clearBytes = size_t(s.maxWidth) * s.maxHeight * 2;
    // clearBytes counts one channel, so a multi-channel frame may be longer; the test against
    // frameBytes then skips the clear, whose unsigned length would otherwise wrap.
    for (FrameBuffer<uint8_t>* b : {&s.displayBuffer, &s.saveBuffer}) {
        const size_t end = std::min(clearBytes, b->bytes());
        if (end > frameBytes)
            std::memset(b->get() + frameBytes, 0, end - frameBytes);
    }

    s.imageX = g.width;
    s.imageY = g.height;
    s.imageBpp = g.bpp;
    s.imageChannels = g.channels;
    s.showImageX = s.saveImageX = s.imageX;
    s.showImageY = s.saveImageY = s.imageY;
    // Both copies now hold 16-bit samples whatever the camera's depth, which imageBpp still
    // records.
    s.showImageBpp = s.saveImageBpp = 16;
    s.showImageChannels = s.saveImageChannels = s.imageChannels;

    return FrameStore::Stored;
}

void runFrameDownload(DownloadKind kind)
{
    // The handle is read once: the GUI thread changes it only after this
    // thread has ended.
    KavrinHandle handle = camHandle;
    uint8_t* raw = ix.rawBuffer.get();
    // Zeroed locals: a read that answers success without writing its sizes
    // leaves them 0, which is judged as no frame, never as the last frame's size.
    FrameGeometry g;
    // Without a raw buffer the SDK is not called; KAVRIN_FAILURE stands in because it is the one
    // value the focus judgement rejects.
    const uint32_t result =
        raw ? sdk::GetKAVRINSingleFrame(handle, &g.width, &g.height, &g.bpp, &g.channels, raw) : KAVRIN_FAILURE;
    if (!downloadResultIsFrame(kind, result)) {
        qCritical("GetKAVRINSingleFrame: failed");
        ix.frameStatus = FrameFailed;
        return;
    }
    switch (storeSingleFrame(ix, g, kind == DownloadKind::Capture)) {
    case FrameStore::Stored: ix.frameStatus = FrameReady; return;
    case FrameStore::TooLarge:
        TRACE_WARN("frame of %u x %u x %u at %u bits does not fit the frame buffers; dropped", g.width, g.height,
                   g.channels, g.bpp);
        break;
    case FrameStore::Unusable:
        TRACE_WARN("frame of %u x %u x %u at %u bits cannot be stored; dropped", g.width, g.height, g.channels, g.bpp);
        break;
    }
    ix.frameStatus = FrameFailed;
}

bool singleFrameBuffersReady(const IxState& s)
{
    const size_t w = s.maxWidth, h = s.maxHeight;
    if (w == 0 || h == 0)
        return false;
    // Row width rounded up to a multiple of four: 1001 becomes 1004.
    const size_t aligned = (w + 3) / 4 * 4;
    const size_t frame = w * h * 2;
    return s.rawBuffer && s.rawBuffer.bytes() >= frame && s.displayBuffer && s.displayBuffer.bytes() >= frame &&
           s.saveBuffer && s.saveBuffer.bytes() >= frame && s.stretchedBuffer && s.stretchedBuffer.bytes() >= w * h &&
           s.stretchedAligned && s.stretchedAligned.bytes() >= aligned * h && s.frameHeader &&
           s.frameHeader.bytes() >= kCaptureFrameHeadBytes;
}

FocusStrip focusStripFor(int focusCentreY, uint32_t maxBinY, uint32_t minWidth, uint32_t minHeight)
{
    FocusStrip r;
    r.startx = 0;
    r.sizex = int32_t(minWidth);
    r.sizey = 200;
    // The box centre is in binned rows: centre 300 at binning 4 is row 1200, so the strip starts
    // at 1100.
    r.starty = int32_t(int64_t(focusCentreY) * int64_t(maxBinY) - 100);
    if (r.starty < 0)
        r.starty = 0;
    if (minHeight < 200)
        r.sizey = int32_t(minHeight);
    // Slides the strip up to end at the last row: start 1100 in a height of 1200 becomes 1000.
    // sizey is already cut to minHeight, so the start cannot turn negative.
    if (int64_t(r.starty) + r.sizey > int64_t(minHeight))
        r.starty = int32_t(minHeight) - r.sizey;
    return r;
}

bool exposureProgressRuns(int64_t elapsedMs, double exposureUs)
{
    // A 10 s exposure runs the bar up to 8999 ms elapsed; one of 1 s or less never starts it.
    return double(elapsedMs + 1000) < exposureUs / 1000.0;
}

int exposureTimeBarPercent(int64_t elapsedMs, double exposureUs)
{
    if (!(exposureUs > 0))
        return 100;
    // 500 ms of a 1000000 us exposure gives 50. The result is not capped, so time past the
    // exposure gives more than 100.
    return int(double(elapsedMs * 100) / exposureUs * 1000.0);
}

ExposureStartHandling exposureStartHandling(uint32_t result, bool capture)
{
    ExposureStartHandling h;
    if (result == 0) {
        h.pause = true;
    } else if (result == KAVRIN_EXP_STARTED_NOWAIT) {
        // started, no pause
    } else if (result == KAVRIN_FAILURE) {
        h.warn = true;
    } else if (capture) {
        // Any other result makes a capture go on with the pause and no warning, while preview and
        // focus warn.
        h.pause = true;
    } else {
        h.warn = true;
    }
    return h;
}

int64_t downloadDeadlineMs(double exposureUs, int readoutAllowanceMs)
{
    // A zero, negative or NaN exposure leaves just the allowance; 2500000 us with an allowance of
    // 1000 gives 3500.
    const double exposureMs = exposureUs > 0 ? exposureUs / 1000.0 : 0.0;
    return int64_t(exposureMs) + std::max(readoutAllowanceMs, 0);
}

ViewBoxSize captureViewBoxSize(int zoomMode, int thumbWidth, int thumbHeight, int viewWidth, int viewHeight,
                               uint32_t imageX, uint32_t imageY, double zoom)
{
    ViewBoxSize b;
    if (zoomMode == ZoomFit || imageX == 0 || imageY == 0 || !(zoom > 0)) {
        b.width = thumbWidth;
        b.height = thumbHeight;
        return b;
    }
    // The thumbnail side times the visible share of the zoomed image: a view of 800 on an image of
    // 4000 at zoom 0.5 shows 800 of 2000, so a thumbnail of 200 gets a box of 80.
    b.width = int(double(viewWidth) * thumbWidth / (double(imageX) * zoom));
    b.height = int(double(viewHeight) * thumbHeight / (double(imageY) * zoom));
    return b;
}

ScrollPosition scrollValueForBox(int boxCentre, int boxSize, int viewSize)
{
    ScrollPosition p;
    if (boxSize == 0)
        return p;
    // The box's near edge scaled from box to view size: centre 100, size 40 and view 800 give 80 *
    // 800 / 40 = 1600. A box reaching past the thumbnail's start gives a negative value.
    p.value = int((int64_t(boxCentre) - boxSize / 2) * viewSize / boxSize);
    p.valid = true;
    return p;
}

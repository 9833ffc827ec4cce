#include "camera/liveCapThread.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

#include "app/ixState.h"
#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "camera/frameHead.h"
#include "image/liveFrame.h"

namespace {

// Try-locks a live-path lock with a zero time-out: the live thread never
// waits for the GUI, it skips this frame's copy instead.
class TryLock {
public:
    explicit TryLock(std::mutex& m) : m_(m), held_(m.try_lock()) { }
    ~TryLock()
    {
        if (held_)
            m_.unlock();
    }
    explicit operator bool() const { return held_; }

private:
    std::mutex& m_;
    bool held_;
};

int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

bool liveFrameFits(uint32_t width, uint32_t height, uint32_t bpp, uint32_t channels, size_t bufferBytes)
{
    return live::usable(live::Format {width, height, bpp, channels}, bufferBytes);
}

LiveCapThread::LiveCapThread(QObject* parent) : WorkerThread(parent) { }

void LiveCapThread::stopAndWait()
{
    stopFlag.store(true, std::memory_order_release);
    wait();
}

bool LiveCapThread::stopAndWait(unsigned long timeoutMs)
{
    stopFlag.store(true, std::memory_order_release);
    return wait(timeoutMs);
}

void LiveCapThread::startCounting(int64_t now)
{
    // The rate display may still be reading the counters of the previous
    // stream; this one wait happens before the first frame.
    const std::lock_guard<std::mutex> lock(fpsMutex);
    ix.fpsStats.frameCount = 0;
    ix.fpsStats.frameCountLast = 0;
    ix.fpsStats.framesInInterval = 0;
    ix.fpsStats.interval = 0;
    ix.fpsStats.timeLastUpdate = now;
}

void LiveCapThread::run()
{
    startCounting(nowMs());
    while (!stopFlag.load(std::memory_order_acquire)) {
        // Without receive memory there is nothing the SDK could write into; the
        // loop still runs until it is stopped, since its owner stops it.
        if (!ix.rawBuffer) {
            QThread::msleep(1);
            continue;
        }
        const int64_t now = nowMs();
        // The SDK waits for the next frame itself; a failed read is asked
        // again at once.
        if (sdk::GetKAVRINLiveFrame(camHandle, &ix.imageX, &ix.imageY, &ix.imageBpp, &ix.imageChannels,
                                    ix.rawBuffer.get()) != 0)
            continue;
        handleFrame(now);
    }
}

void LiveCapThread::handleFrame(int64_t now)
{
    const live::Format f {ix.imageX, ix.imageY, ix.imageBpp, ix.imageChannels};
    // Every later step reads the frame at its reported size; a frame the
    // buffers cannot hold is dropped, not read past their end.
    if (!live::usable(f, ix.rawBuffer.bytes())) {
        oversizeFrames.fetch_add(1, std::memory_order_relaxed);
        if (!oversizeReported_) {
            writeLog("TARVOWARNING | %s | %s | live frame %ux%u, %u bits, %u channels does not fit the buffer",
                     __FILE__, "run", f.width, f.height, f.bpp, f.channels);
            oversizeReported_ = true;
        }
        return;
    }
    const size_t length = size_t(f.bytes());
    uint8_t* raw = ix.rawBuffer.get();
    ix.fpsStats.timeNow = now;
    // The format first: whoever sees the new count finds its frame's format.
    ix.liveFrameFormat.store(f.pack());
    const int32_t count = ix.fpsStats.frameCount.load() + 1;
    ix.fpsStats.frameCount.store(count);

    if (now - ix.fpsStats.timeLastUpdate > 1000) {
        if (TryLock lock {fpsMutex}) {
            ix.fpsStats.interval = now - ix.fpsStats.timeLastUpdate;
            ix.fpsStats.timeLastUpdate = now;
            ix.fpsStats.framesInInterval = count - ix.fpsStats.frameCountLast;
            ix.fpsStats.frameCountLast = count;
            emit gotFPSData();
        }
    }

    // The GPS head as the camera delivered it, before calibration. While the
    // GPS tool still reads the last head it is not rewritten.
    // The tool copies it under frameHeaderMutex; the thread never waits for that.
    if (ix.gpsOn.load() && ix.frameHeader && !ix.gpsHeadBusy.load() && refillLiveFrameHead(ix, raw, length)) {
        ix.gpsHeadBusy.store(1);
        emit gotGPSData();
    }

    const bool darkOn = ix.darkSubtractOn.load() != 0;
    const bool flatOn = ix.flatCorrectOn.load() != 0;
    // Calibration data belongs to one frame format; a frame of another (after
    // a read-mode, binning or depth change) passes uncalibrated.
    if (darkOn != flatOn && ix.calFrameFormat == f.pack() && length <= ix.darkFrame.bytes() &&
        (!flatOn || f.samples() <= ix.flatFrame.size))
        live::calibrate(raw, f, darkOn, flatOn, ix.darkFrame.get(), ix.flatFrame.get(), ix.flatMean);

    if (length <= ix.displayBuffer.bytes()) {
        if (TryLock lock {displayMutex}) {
            std::memcpy(ix.displayBuffer.get(), raw, length);
            ix.showImageX = f.width;
            ix.showImageY = f.height;
            ix.showImageBpp = f.bpp;
            ix.showImageChannels = f.channels;
        } else {
            displayCopiesSkipped.fetch_add(1, std::memory_order_relaxed);
        }
    }
    if (length <= ix.histBuffer.bytes()) {
        if (TryLock lock {histMutex}) {
            std::memcpy(ix.histBuffer.get(), raw, length);
            ix.histImageX = f.width;
            ix.histImageY = f.height;
            ix.histImageBpp = f.bpp;
            ix.histImageChannels = f.channels;
        } else {
            histogramCopiesSkipped.fetch_add(1, std::memory_order_relaxed);
        }
    }

    if (ix.saveRequest.load() && length <= ix.saveBuffer.bytes()) {
        writeLog("KAVRINTARVO | %s | %s | gotSaveData()", __FILE__, "run");
        std::memcpy(ix.saveBuffer.get(), raw, length);
        ix.saveImageX = f.width;
        ix.saveImageY = f.height;
        ix.saveImageBpp = f.bpp;
        ix.saveImageChannels = f.channels;
        ix.saveRequest.store(0);
        emit gotSaveData();
    }
}

#include "camera/liveCapThread.h"

#include "camera/cameraSdk.h"
#include "image/flatTable.h"
#include "app/ixState.h"
#include "app/logging.h"

bool liveFrameFits(uint32_t width, uint32_t height, uint32_t bpp, uint32_t channels, size_t bufferBytes)
{
    if ((bpp != 8 && bpp != 16) || (channels != 1 && channels != 3))
        return false;
    const uint64_t bytes = frameBytes(width, height, bpp, channels);
    return bytes > 0 && bytes <= bufferBytes;
}

LiveCapThread::LiveCapThread(QObject* parent) : QThread(parent) { }

void LiveCapThread::stopAndWait()
{
    stopFlag.store(true, std::memory_order_release);
    wait();
}

void LiveCapThread::run()
{
    ix.fpsStats.frameCount = 0;
    bool oversizeReported = false;
    while (!stopFlag.load(std::memory_order_acquire)) {
        // Without receive memory there is nothing the SDK could write into; the
        // loop still runs until it is stopped, since its owner stops it.
        if (!ix.rawBuffer) {
            QThread::msleep(1);
            continue;
        }
        if (sdk::GetKAVRINLiveFrame(camHandle, &ix.imageX, &ix.imageY, &ix.imageBpp, &ix.imageChannels,
                                    ix.rawBuffer.get()) != 0) {
            // No frame: ask again, but give the core back while the camera has none.
            QThread::usleep(500);
            continue;
        }
        // Every later step reads the frame at its reported size; a frame the
        // buffers cannot hold is dropped, not read past their end.
        if (!liveFrameFits(ix.imageX, ix.imageY, ix.imageBpp, ix.imageChannels, ix.rawBuffer.bytes())) {
            if (!oversizeReported) {
                writeLog("TARVOWARNING | %s | %s | live frame %ux%u, %u bits, %u channels does not fit the buffer",
                         __FILE__, __FUNCTION__, ix.imageX, ix.imageY, ix.imageBpp, ix.imageChannels);
                oversizeReported = true;
            }
            continue;
        }
        ix.fpsStats.frameCount.fetchAdd(1);
        // frame rate, GPS head, live calibration and the display, histogram and
        // save copies come with the live display
    }
}

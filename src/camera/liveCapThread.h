#pragma once
// The live-stream thread: reads live frames from the SDK as fast as they come
// and hands them to the display, histogram and save consumers without ever
// waiting for them.
#include "app/workerThread.h"

#include <atomic>
#include <cstdint>

class LiveCapThread : public WorkerThread {
    Q_OBJECT

public:
    explicit LiveCapThread(QObject* parent = nullptr);

    // Ends the loop after the frame in hand and waits for the thread. The
    // caller stops the camera's stream afterwards.
    void stopAndWait();
    // The same with a time-out; false when the thread still runs after it.
    bool stopAndWait(unsigned long timeoutMs);

    // Everything that happens to a frame the SDK has just written into
    // rawBuffer (with its size in imageX ... imageChannels): counting, the
    // frame rate, the GPS head, calibration and the three copies. nowMs is the
    // time of the read, in ms since the epoch. Runs on the live thread; public
    // so that tests drive it frame by frame.
    void handleFrame(int64_t nowMs);
    // Starts the frame counting as the thread does before its first read.
    void startCounting(int64_t nowMs);

    // Set once to end the loop; the thread reads it before each frame.
    std::atomic<bool> stopFlag {false};
    // Copies skipped because the GUI held the lock, and frames dropped because
    // they do not fit the buffers (read by benchmarks and tests).
    std::atomic<uint64_t> displayCopiesSkipped {0};
    std::atomic<uint64_t> histogramCopiesSkipped {0};
    std::atomic<uint64_t> oversizeFrames {0};

signals:
    void gotFPSData();
    void gotGPSData();
    void gotHistData();
    void gotShowData();
    void gotSaveData();
    void gotDarkData();
    void gotCalData();

protected:
    void run() override;

private:
    bool oversizeReported_ = false;
};

// A frame the SDK reports can be used only with 8 or 16 bits, 1 or 3
// channels, a size above 0 and no more bytes than the receive buffer holds.
bool liveFrameFits(uint32_t width, uint32_t height, uint32_t bpp, uint32_t channels, size_t bufferBytes);

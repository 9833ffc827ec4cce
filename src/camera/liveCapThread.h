#pragma once
// The live-stream thread: reads live frames from the SDK as fast as they come
// and hands them to the display, histogram and save consumers without ever
// waiting for them.
#include <QThread>

#include <atomic>
#include <cstdint>

class LiveCapThread : public QThread {
    Q_OBJECT

public:
    explicit LiveCapThread(QObject* parent = nullptr);

    // Ends the loop after the frame in hand and waits for the thread. The
    // caller stops the camera's stream afterwards.
    void stopAndWait();

    // Set once to end the loop; the thread reads it before each frame.
    std::atomic<bool> stopFlag {false};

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
};

// A frame the SDK reports can be used only with 8 or 16 bits, 1 or 3
// channels, a size above 0 and no more bytes than the receive buffer holds.
bool liveFrameFits(uint32_t width, uint32_t height, uint32_t bpp, uint32_t channels, size_t bufferBytes);

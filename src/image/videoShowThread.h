#pragma once
// The video player: reads the frames of an AVI file at the file's frame rate
// and hands each to the GUI once the GUI has shown the previous one, from the
// start again at the end of the file, until it is stopped.
//
// Hand-over: the player writes ix.videoFrame only while ix.videoFrameShown is
// set, then clears the flag and emits gotVideoFrame; the GUI reads the frame in
// the queued slot and sets the flag again.
#include <QString>
#include "app/workerThread.h"

#include <atomic>

// Milliseconds between two frames of a file of `fps` frames per second: 1000
// over the truncated rate; a file whose rate is below 1 (0 or not given) is
// played at 25 frames per second.
int videoFramePeriodMs(double fps);

class VideoShowThread : public WorkerThread {
    Q_OBJECT

public:
    explicit VideoShowThread(QObject* parent = nullptr);

    // Ends the player and waits for it; returns at once for a player never started.
    void stopAndWait();

    // The AVI file to play; set before the thread starts.
    QString fileName;
    std::atomic<bool> stopFlag {false};
    // Set by the player as its last step.
    std::atomic<bool> finishedFlag {false};
    // Frames handed to the GUI so far.
    std::atomic<int> framesRead {0};

signals:
    // A new frame is in ix.videoFrame.
    void gotVideoFrame();
    // The file could not be opened (said once per player, though it keeps trying).
    void cannotOpen(const QString& fileName);

protected:
    void run() override;

private:
    // Sleeps ms in short steps; false when the stop flag was set meanwhile.
    bool pause(int ms) const;
};

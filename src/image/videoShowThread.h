#pragma once
// The video player: reads the frames of an AVI file at the file's frame rate
// and hands each to the GUI once the GUI has shown the previous one.
#include <QString>
#include "app/workerThread.h"

#include <atomic>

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

signals:
    // A new frame is in ix.videoFrame.
    void gotVideoFrame();

protected:
    void run() override;
};

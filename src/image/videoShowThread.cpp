#include "image/videoShowThread.h"

VideoShowThread::VideoShowThread(QObject* parent) : WorkerThread(parent) { }

void VideoShowThread::stopAndWait()
{
    stopFlag.store(true, std::memory_order_release);
    wait();
}

void VideoShowThread::run()
{
    // The player loop comes with video playback. Until then the thread runs
    // until it is stopped, as the player does: its owner stops and replaces it,
    // and a thread that ended by itself would be deleted under that owner.
    while (!stopFlag.load(std::memory_order_acquire))
        QThread::msleep(5);
    finishedFlag.store(true, std::memory_order_release);
}

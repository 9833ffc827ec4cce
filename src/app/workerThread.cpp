#include "app/workerThread.h"

WorkerThread::WorkerThread(QObject* parent) : QThread(parent)
{
    // Emitted on the thread itself after run(), before Qt marks it ended.
    connect(
        this, &QThread::finished, this, [this] { ended(); }, Qt::DirectConnection);
}

void WorkerThread::ended() const
{
    const std::lock_guard<std::mutex> pass(endLock_);
}

bool WorkerThread::wait(unsigned long timeMs)
{
    const bool done = QThread::wait(timeMs);
    if (done)
        ended();
    return done;
}

bool WorkerThread::isRunning() const
{
    const bool running = QThread::isRunning();
    if (!running)
        ended();
    return running;
}

bool WorkerThread::isFinished() const
{
    const bool finished = QThread::isFinished();
    if (finished)
        ended();
    return finished;
}

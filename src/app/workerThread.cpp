/*
 * Lets a waiter take a run's result before Qt has ended the thread. start clears a flag, handOver
 * or the finished signal sets it through release, and waitHandOver sleeps until it is set. wait,
 * isRunning and isFinished hide QThread's versions without overriding them, so a call through a
 * QThread pointer skips the extra lock.
 */
#include "app/workerThread.h"

#include <chrono>

WorkerThread::WorkerThread(QObject* parent) : QThread(parent)
{
    // Emitted on the thread itself after run(), before Qt marks it ended.
    connect(
        this, &QThread::finished, this,
        [this] {
            release();
            ended();
        },
        Qt::DirectConnection);
}

void WorkerThread::release()
{
    {
        const std::lock_guard<std::mutex> hold(handLock_);
        handedOver_ = true;
    }
    handed_.notify_all();
}

void WorkerThread::start(Priority priority)
{
    {
        // Cleared before the thread starts; afterwards it could wipe out a hand-over the new run
        // had already made.
        const std::lock_guard<std::mutex> hold(handLock_);
        handedOver_ = false;
    }
    QThread::start(priority);
}

void WorkerThread::handOver()
{
    emit handedOver();
    release();
}

bool WorkerThread::waitHandOver(unsigned long timeMs)
{
    std::unique_lock<std::mutex> hold(handLock_);
    const auto handed = [this] { return handedOver_; };
    // ULONG_MAX has its own branch, as so large a count can overflow the time arithmetic inside
    // wait_for.
    if (timeMs == ULONG_MAX) {
        handed_.wait(hold, handed);
        return true;
    }
    return handed_.wait_for(hold, std::chrono::milliseconds(timeMs), handed);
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

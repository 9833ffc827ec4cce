#pragma once
// The program's worker threads. QThread::wait() and isRunning() learn that a
// thread has ended through Qt's own futex-based mutex, which ThreadSanitizer
// cannot follow: everything a finished thread did then looks concurrent with
// what its waiter does next (deleting the thread, resetting the state it
// read). The thread also passes a standard lock as it finishes, and the waiter
// takes that lock once Qt has said the thread is done: the order Qt already
// guarantees, in a form the race checker sees.
#include <QThread>

#include <climits>
#include <condition_variable>
#include <mutex>

class WorkerThread : public QThread {
    Q_OBJECT

public:
    explicit WorkerThread(QObject* parent = nullptr);

    // QThread's, after forgetting the last run's hand-over.
    void start(Priority priority = InheritPriority);
    // QThread's, followed by the hand-over from a thread that has ended.
    bool wait(unsigned long timeMs = ULONG_MAX);
    bool isRunning() const;
    bool isFinished() const;
    // Waits at most timeMs (ULONG_MAX: for as long as it takes) for this
    // run to hand its result over, or to end without doing so; true once it
    // has. A waiter may go on with the result while the thread is still
    // winding down.
    bool waitHandOver(unsigned long timeMs);

signals:
    // Emitted on the thread by handOver(), once its result is stored and
    // before any waiter goes on.
    void handedOver();

protected:
    // Called by run() as soon as its result is stored: what the thread wrote
    // before is then the waiter's, without waiting for Qt to end the thread.
    void handOver();

private:
    void ended() const;
    void release();
    mutable std::mutex endLock_;  // passed by the thread as it finishes, then by whoever saw it end
    std::mutex handLock_;
    std::condition_variable handed_;
    bool handedOver_ = false;  // under handLock_
};

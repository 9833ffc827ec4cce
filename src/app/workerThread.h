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
#include <mutex>

class WorkerThread : public QThread {
    Q_OBJECT

public:
    explicit WorkerThread(QObject* parent = nullptr);

    // QThread's, followed by the hand-over from a thread that has ended.
    bool wait(unsigned long timeMs = ULONG_MAX);
    bool isRunning() const;
    bool isFinished() const;

private:
    void ended() const;
    mutable std::mutex endLock_;  // passed by the thread as it finishes, then by whoever saw it end
};

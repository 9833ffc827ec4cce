// A worker thread's hand-over: its waiter goes on with the result as soon as
// the thread has stored it, before the thread itself has ended, and a thread
// that ends without one still lets its waiter go.
#include <gtest/gtest.h>

#include <QThread>

#include <atomic>

#include "app/workerThread.h"

namespace {

class HeldThread : public WorkerThread {
public:
    explicit HeldThread(bool handsOver) : handsOver_(handsOver) { }
    std::atomic<bool> release {false};
    int result = 0;  // written before the hand-over, read by the waiter after it

protected:
    void run() override
    {
        result = 42;
        if (handsOver_)
            handOver();
        while (!release.load())
            QThread::msleep(1);
    }

private:
    const bool handsOver_;
};

}  // namespace

TEST(WorkerThread, HandOverReleasesTheWaiterBeforeTheThreadEnds)
{
    HeldThread t(true);
    int signalled = 0;
    QObject::connect(
        &t, &WorkerThread::handedOver, &t, [&signalled] { ++signalled; }, Qt::DirectConnection);
    t.start();
    ASSERT_TRUE(t.waitHandOver(10000));
    EXPECT_EQ(t.result, 42);
    EXPECT_EQ(signalled, 1);
    EXPECT_TRUE(t.isRunning()) << "the thread is still held";
    t.release = true;
    ASSERT_TRUE(t.wait(10000));
    EXPECT_TRUE(t.waitHandOver(0)) << "a hand-over stays made";
}

TEST(WorkerThread, WithoutAHandOverTheWaiterGoesOnWhenTheThreadEnds)
{
    HeldThread t(false);
    t.start();
    EXPECT_FALSE(t.waitHandOver(30)) << "nothing handed over while it runs";
    t.release = true;
    ASSERT_TRUE(t.waitHandOver(10000));
    ASSERT_TRUE(t.wait(10000));
    EXPECT_EQ(t.result, 42);
}

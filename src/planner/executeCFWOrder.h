#pragma once
// Sends one filter-wheel order on its own thread, so that the GUI keeps
// polling the wheel's status while the SDK call is under way.
#include "app/workerThread.h"

#include <atomic>
#include <cstdint>

class ExecuteCFWOrder : public WorkerThread {
    Q_OBJECT

public:
    explicit ExecuteCFWOrder(QObject* parent = nullptr);

    // SendOrder2KAVRINCFW's result of the last run, valid once the thread has finished.
    uint32_t orderResult() const { return result_.load(std::memory_order_acquire); }

protected:
    void run() override;

private:
    std::atomic<uint32_t> result_ {0};
};

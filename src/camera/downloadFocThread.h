#pragma once
// Reads the frame of a focus or live-focus exposure on its own thread. Runs once;
// the handler that starts it has it delete itself when finished.
#include "app/workerThread.h"

class DownloadFocThread : public WorkerThread {
    Q_OBJECT

public:
    explicit DownloadFocThread(QObject* parent = nullptr);

protected:
    void run() override;
};

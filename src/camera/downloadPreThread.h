#pragma once
// Reads the frame of a preview or live-preview exposure on its own thread. Runs once;
// the handler that starts it has it delete itself when finished.
#include "app/workerThread.h"

class DownloadPreThread : public WorkerThread {
    Q_OBJECT

public:
    explicit DownloadPreThread(QObject* parent = nullptr);

protected:
    void run() override;
};

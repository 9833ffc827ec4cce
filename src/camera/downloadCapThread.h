#pragma once
// Reads the frame of a capture exposure on its own thread. Runs once;
// the handler that starts it has it delete itself when finished.
#include "app/workerThread.h"

class DownloadCapThread : public WorkerThread {
    Q_OBJECT

public:
    explicit DownloadCapThread(QObject* parent = nullptr);

protected:
    void run() override;
};

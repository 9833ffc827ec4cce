#pragma once
// Reads the frame of a focus or live-focus exposure on its own thread. Runs once;
// the handler that starts it has it delete itself when finished.
#include <QThread>

class DownloadFocThread : public QThread {
    Q_OBJECT

public:
    explicit DownloadFocThread(QObject* parent = nullptr);

protected:
    void run() override;
};

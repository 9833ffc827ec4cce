#pragma once
// The plan executor: runs one plan from Script.ini on its own thread. Every
// camera action goes through the control panel on the GUI thread (blocking
// hand-overs); the executor subtracts library frames, averages and writes the
// FITS files itself. The planner makes a fresh one for each run.
#include <QColor>
#include <QString>
#include "app/workerThread.h"

#include <atomic>
#include <mutex>

// Set by the dark-frame library tool for one run: averages of tasks after the
// first go to the dark library. The executor clears it when the run ends.
extern std::atomic<bool> darkLibraryMode;

// Held by the GUI thread while it runs a piece of the executor's work, and
// taken by the executor around each hand-over. Qt's blocking connections
// already order the two threads; the lock makes that order visible to the
// thread checkers, which do not see into Qt.
std::mutex& planHandOverLock();

class ExecutePlanTable : public WorkerThread {
    Q_OBJECT

public:
    explicit ExecutePlanTable(QObject* parent = nullptr);

signals:
    void changeRowColor(int row, QColor color);
    void startCaptureImage();
    void showErrorInfo(QString title, QString text);
    void finish_baisImages();
    void changeCurCFWPos(int dstIndex);

protected:
    void run() override;
};

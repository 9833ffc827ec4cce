// Closing the main window against the simulated camera: what is asked, what is
// stopped and in which order (read back from the simulator's journal), what is
// written, and the threads it waits for.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <opencv2/core/utility.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "camera/liveCapThread.h"
#include "image/videoShowThread.h"
#include "testSupport.h"
#include "ui_managementMenu.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

#if defined(__SANITIZE_THREAD__)
// Qt is not built with TSan: its QThread start and finish hand-overs are
// invisible to it. Accesses inside such libraries are left out; every access
// from the program's code is still checked.
extern "C" const char* __tsan_default_options()
{
    // The sanitizer runtime calls this hook while it starts, before main, and reads the returned
    // text the way it reads its options from the environment.
    return "ignore_noninstrumented_modules=1";
}
#endif

namespace {

// One entry of the "cameras" list that SetUp writes to sim.json. The single read mode splits its
// 320 columns into 8 of overscan and 312 effective ones (8 + 312 = 320).
const char* const kCamera = R"({"profile": "cooled-mono", "readModes": [{"name": "Small", "width": 320, "height": 240,)"
                            R"( "effective": [8, 0, 312, 240], "overscan": [0, 0, 8, 240]}]})";

// A worker that needs the GUI thread once (as the plan executor does through
// its blocking queued signals), then runs until released.
struct GuiBoundWorker : WorkerThread {
    // Must be set before start() and must live in another thread than the worker, because a
    // blocking queued call into the caller's own thread deadlocks.
    QObject* gui = nullptr;
    // Set in the GUI thread by the queued lambda and read by the tests, hence atomic.
    std::atomic<bool> served {false};
    std::atomic<bool> release {false};
    void run() override
    {
        // Returns after the GUI thread's event loop has run the lambda. A close that waited for
        // this thread without processing events would therefore block both sides.
        QMetaObject::invokeMethod(
            gui, [this] { served = true; }, Qt::BlockingQueuedConnection);
        // The thread ends by this flag alone, so a test must set it before the worker is
        // destroyed.
        while (!release.load())
            QThread::msleep(2);
    }
};

// Each test gets a new window, a newly loaded simulator library and a temporary folder for the
// configuration, the journal and the files the close writes.
class Close : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs and
        // has to cope with a half-built fixture.
        ASSERT_TRUE(folder_.isValid());
        // Redirects the application's files into the temporary folder, which is where
        // filesWritten() looks for them.
        setApplicationFolderForTests(folder_.path());
#if defined(__SANITIZE_THREAD__)
        // With one thread OpenCV runs its parallel loops in the calling thread, so no worker pool
        // that TSan cannot follow takes part.
        cv::setNumThreads(1);
#endif
        QFile cfg(folder_.filePath("sim.json"));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write((std::string("{\"cameras\": [") + kCamera + "]}").c_str());
        cfg.close();
        // The variables are in place before the library is loaded and initialised below, so the
        // simulator finds them whichever of the two steps reads them.
        setEnv("KAVRIN_SIM_CONFIG", cfg.fileName().toLocal8Bit());
        setEnv("KAVRIN_SIM_JOURNAL", folder_.filePath("journal.txt").toLocal8Bit());
        setEnv("KAVRIN_SIM_TIME_SCALE", "10");
        releaseCameraSdk();
        createCameraSdk(testsupport::binDir() + "/libkavrin.so");
        ASSERT_TRUE(cameraSdk.load() && cameraSdk.load()->isLoaded());
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        window_ = std::make_unique<TARVO>();
        window_->askBeforeDisconnect = false;
        window_->show();
        // The answers to the close question, picked by the test.
        QObject::connect(&answer_, &QTimer::timeout, [this] {
            // A modal box runs its own event loop, in which this timer goes on firing. Whatever
            // message box is active gets answered and counted, so an unexpected one shows up in
            // questions_.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++questions_;
                // The box must offer the button chosen in answerWith_, since button() returns null
                // for one it does not have.
                box->button(answerWith_)->click();
            }
        });
        answer_.start(20);
    }

    // Undoes SetUp in dependency order: the camera is disconnected through the window while window
    // and library both exist, then the window goes, and the library is let go last.
    void TearDown() override
    {
        answer_.stop();
        // The window is null when SetUp stopped early, and the camera is already disconnected
        // after a successful close.
        if (window_ && ix.camConnected)
            window_->requestConnection(-1);
        if (cameraSdk.load())
            sdk::ReleaseKAVRINResource();
        window_.reset();
        releaseCameraSdk();
        // The handle and the plan state are not fixture members, so values left by one test would
        // reach the next.
        camHandle = nullptr;
        ix.planState = PlanIdle;
        for (const QByteArray& v : vars_)
            qunsetenv(v.constData());
        setApplicationFolderForTests(QString());
    }

    void setEnv(const char* name, const QByteArray& value)
    {
        // The name is recorded so that TearDown can unset the variable again.
        qputenv(name, value);
        vars_.push_back(name);
    }

    // Sends a close event as the window's close button does.
    bool sendClose()
    {
        // A close event starts out accepted and the window's handler may ignore it. sendEvent is
        // synchronous, so the verdict can be read at once. Unlike QWidget::close(), sending the
        // event does not itself hide an accepted window.
        QCloseEvent close;
        QCoreApplication::sendEvent(window_.get(), &close);
        return close.isAccepted();
    }

    QStringList journalLines() const
    {
        // The file is read anew on each call, so the result includes what was logged up to now. A
        // journal that cannot be opened counts as empty.
        QFile f(folder_.filePath("journal.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Entry names from journal line `from` on, the read-out polls and traces left out.
    QStringList calls(int from = 0) const
    {
        const QStringList lines = journalLines();
        QStringList out;
        for (int i = from; i < lines.size(); ++i) {
            // The entry name is the text before the first bracket. For a line without one, indexOf
            // gives -1 and left(-1) keeps the whole line.
            const QString name = lines[i].left(lines[i].indexOf('('));
            if (name != "GetKAVRINReadingProgress" && name != "OutputKAVRINDebug")
                out << name;
        }
        return out;
    }
    // Counts raw lines, polls and traces included, because calls() applies its start index before
    // it filters.
    int mark() const
    {
        return journalLines().size();
    }
    QStringList traces() const
    {
        // Collects the trace lines that calls() drops, from the whole journal and not from a mark.
        QFile f(folder_.filePath("journal.txt"));
        QStringList out;
        if (f.open(QIODevice::ReadOnly))
            for (const QString& l : QString::fromUtf8(f.readAll()).split('\n'))
                if (l.startsWith("OutputKAVRINDebug("))
                    out << l;
        return out;
    }
    bool filesWritten() const
    {
        return QFile::exists(folder_.filePath("FITHEADER.csv")) && QFile::exists(folder_.filePath("TARVO.ini"));
    }
    void connectSingle()
    {
        window_->requestConnection(StreamSingle);
        // A fatal assertion in a helper leaves the helper but not the test that called it.
        ASSERT_TRUE(ix.camConnected);
        ix.roi = Area {0, 0, ix.minWidth, ix.minHeight};
        QFile::remove(folder_.filePath("TARVO.ini"));  // the connect writes it; the close must again
    }
    // Starts a capture of `seconds` (simulated) and calls `during` from inside
    // its wait after `afterMs`.
    void captureAndDuring(double seconds, int afterMs, std::function<void()> during)
    {
        // The click toggles the button, so it is skipped when the capture page is already chosen.
        if (!mgrMenu->ui->head_capture->isChecked())
            mgrMenu->ui->head_capture->click();
        // The exposure value is in microseconds: 20 s becomes 20,000,000.
        ix.ExpTime.value = seconds * 1e6;
        // Armed before the click, because the click returns only when the capture handler has
        // finished. The callback runs in the events processed during that wait, so it may refer to
        // the caller's locals.
        QTimer::singleShot(afterMs, during);
        mgrMenu->ui->pBtn_capture->click();
    }

    QTemporaryDir folder_;
    std::vector<QByteArray> vars_;
    // Held by pointer so that TearDown can destroy the window before the library is released.
    std::unique_ptr<TARVO> window_;
    QTimer answer_;
    QMessageBox::StandardButton answerWith_ = QMessageBox::Yes;
    int questions_ = 0;
};

}  // namespace

TEST_F(Close, WithoutACameraReleasesTheSdkAndWritesBothFilesWithoutAsking)
{
    const int from = mark();
    // close() is used here instead of sendClose() because the test also checks that the window
    // gets hidden.
    EXPECT_TRUE(window_->close());
    EXPECT_EQ(questions_, 0);
    EXPECT_EQ(calls(from).join(' '), "ReleaseKAVRINResource");
    EXPECT_TRUE(filesWritten());
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(Close, ExitDoesWhatTheCloseButtonDoes)
{
    connectSingle();
    const int from = mark();
    mainMenu->actionExit->trigger();
    EXPECT_FALSE(window_->isVisible());
    // Comparing the joined list checks the order and also that no other entry was called.
    EXPECT_EQ(calls(from).join(' '), "CloseKAVRIN ReleaseKAVRINResource");
    EXPECT_TRUE(filesWritten());
    EXPECT_EQ(camHandle, nullptr);
    EXPECT_FALSE(ix.camConnected);
}

TEST_F(Close, AnsweringNoDuringAnExposureChangesNothing)
{
    connectSingle();
    answerWith_ = QMessageBox::No;
    bool accepted = true;
    int expStateAfter = -1;
    QStringList duringClose;
    int from = 0;
    captureAndDuring(20, 300, [&] {
        // Marked inside the exposure, so the calls that started it do not count as reactions to
        // the close.
        from = mark();
        accepted = sendClose();
        // Read before the stop button below ends the exposure and changes the state.
        expStateAfter = ix.expState;
        // The device-status ticks go on while the question is open (a slow run
        // meets one); nothing else may reach the camera.
        static const QStringList ticks = {"GetKAVRINParam", "GetKAVRINHumidity", "GetKAVRINPressure",
                                          "SendFourLine2KAVRINInterCamOled", "SetKAVRINParam"};
        for (const QString& c : calls(from))
            if (!ticks.contains(c))
                duringClose << c;
        mgrMenu->ui->pBtn_stop->click();  // end the test's exposure early
    });
    EXPECT_EQ(questions_, 1);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(expStateAfter, int(ExpExposing));
    EXPECT_TRUE(duringClose.isEmpty()) << duringClose.join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(folder_.filePath("FITHEADER.csv")));
    EXPECT_TRUE(window_->isVisible());
    EXPECT_NE(camHandle, nullptr);
}

TEST_F(Close, AnsweringYesCancelsTheExposureBeforeTheCameraCloses)
{
    connectSingle();
    bool accepted = false;
    // The close happens inside the capture call, so the mark has to be taken before it.
    const int from = mark();
    QElapsedTimer clock;
    clock.start();
    captureAndDuring(20, 300, [&] { accepted = sendClose(); });
    EXPECT_LT(clock.elapsed(), 5000) << "the capture handler ends its wait";
    EXPECT_EQ(questions_, 1);
    EXPECT_TRUE(accepted);
    const QStringList names = calls(from);
    const int cancelAt = names.indexOf("CancelKAVRINExposingAndReadout");
    const int closeAt = names.indexOf("CloseKAVRIN");
    ASSERT_GE(cancelAt, 0) << names.join(' ').toStdString();
    // indexOf gives -1 for a missing entry, so this also fails when the camera was never closed.
    EXPECT_LT(cancelAt, closeAt) << names.join(' ').toStdString();
    EXPECT_GT(names.indexOf("ReleaseKAVRINResource"), closeAt);
    EXPECT_EQ(camHandle, nullptr);
    EXPECT_FALSE(ix.camConnected);
    EXPECT_FALSE(window_->workerThreadRunning());
    EXPECT_TRUE(filesWritten());
}

TEST_F(Close, LiveStreamThreadEndsBeforeTheStreamStops)
{
    mainMenu->actionConnectLive->trigger();
    ASSERT_TRUE(ix.camConnected);
    // Waits for at least two frames, so that the capture thread is known to be reading when the
    // close arrives.
    ASSERT_TRUE(QTest::qWaitFor([] { return ix.fpsStats.frameCount.load() > 1; }, 5000));
    ASSERT_TRUE(window_->liveDisplayTimer->isActive());
    const int from = mark();
    EXPECT_TRUE(sendClose());
    EXPECT_EQ(questions_, 0);
    const QStringList names = calls(from);
    const int stopAt = names.indexOf("StopKAVRINLive");
    ASSERT_GE(stopAt, 0) << names.join(' ').toStdString();
    // The last read counts, since a single late one would break the order. No read at all after
    // the mark gives -1 and passes.
    EXPECT_LT(names.lastIndexOf("GetKAVRINLiveFrame"), stopAt) << "no frame read after the stream stopped";
    EXPECT_LT(stopAt, names.indexOf("CloseKAVRIN"));
    EXPECT_FALSE(window_->liveDisplayTimer->isActive());
    EXPECT_FALSE(window_->frameCountTimer->isActive());
    EXPECT_FALSE(window_->histogramTimer->isActive());
    EXPECT_FALSE(window_->liveCapThread && window_->liveCapThread->isRunning());
    EXPECT_EQ(ix.videoWriter, nullptr);
}

TEST_F(Close, RunningPlanIsAskedToStop)
{
    connectSingle();
    // The state is set by hand and no plan executor runs, so the test covers the request to stop
    // and not the end of a plan.
    ix.planState = PlanRunning;
    EXPECT_TRUE(sendClose());
    EXPECT_EQ(ix.planState, int(PlanStopRequested));
}

TEST_F(Close, WaitsForAWorkerThatNeedsTheGuiAndForThePlayer)
{
    GuiBoundWorker worker;
    worker.gui = window_.get();
    window_->downloadPreThread = &worker;
    worker.start();
    window_->videoShowThread->fileName = folder_.filePath("none.avi");
    window_->videoShowThread->start();
    // This timer belongs to the GUI thread, so it too fires only if the close processes events
    // while it waits. Without that the worker would never be released.
    QTimer::singleShot(300, [&] { worker.release = true; });
    const int from = mark();
    EXPECT_TRUE(sendClose());
    EXPECT_TRUE(worker.served);
    EXPECT_TRUE(worker.isFinished());
    EXPECT_FALSE(window_->videoShowThread->isRunning());
    EXPECT_EQ(calls(from).join(' '), "ReleaseKAVRINResource");
}

TEST_F(Close, AThreadThatNeverEndsLeavesTheSdkInPlace)
{
    GuiBoundWorker worker;
    worker.gui = window_.get();
    window_->downloadPreThread = &worker;
    // Shortens the wait for threads to 300 ms, which the unreleased worker is certain to outlast.
    window_->closeThreadTimeoutMs = 300;
    worker.start();
    // Gets the blocking call out of the way first, so that the worker is held up by its release
    // flag alone when the close begins.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.served.load(); }, 5000));
    const int from = mark();
    EXPECT_TRUE(sendClose());
    EXPECT_TRUE(worker.isRunning());
    // The library must not be released under a thread that may still call into it.
    EXPECT_TRUE(calls(from).isEmpty()) << calls(from).join(' ').toStdString();
    bool traced = false;
    for (const QString& l : traces())
        traced = traced || l.contains("a worker thread did not end");
    EXPECT_TRUE(traced);
    EXPECT_TRUE(filesWritten());
    worker.release = true;
    // The worker is a local variable, and destroying a QThread that still runs aborts the program.
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker.isFinished(); }, 5000));
    // Clears the window's pointer before the worker it refers to goes out of scope.
    window_->downloadPreThread = nullptr;
}

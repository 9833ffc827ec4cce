// The preview, focus and capture handlers and their download threads against
// the simulated camera: the calls they send (read back from the simulator's
// journal), their waits, Stop, the loops, failures and a disconnect under a
// running exposure.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <opencv2/core/utility.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "kavrin_sim.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"
#include "testSupport.h"
#include "ui_managementMenu.h"

#if defined(__SANITIZE_THREAD__)
// Qt is not built with TSan: its QMutex and its QThread start and finish
// hand-overs are invisible to it, so the thread objects' own teardown would be
// reported. Accesses made inside such libraries are left out; every access
// from the program's code is still checked.
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif

namespace {

// A cooled monochrome camera with one small read mode, so that a connect asks
// for no read mode and frames are read out at once.
const char* const kCamera = R"({"profile": "cooled-mono", "readModes": [{"name": "Small", "width": 320, "height": 240,)"
                            R"( "effective": [8, 0, 312, 240], "overscan": [0, 0, 8, 240]}]})";

enum Mode { Preview, LivePreview, Focus, LiveFocus, Capture };

const char* modeName(Mode m)
{
    static const char* const names[] = {"Preview", "LivePreview", "Focus", "LiveFocus", "Capture"};
    return names[m];
}

class SimCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        setApplicationFolderForTests(folder_.path());
#if defined(__SANITIZE_THREAD__)
        // OpenCV's thread pool, which the renderers use, is not built with
        // TSan either and its hand-overs are just as invisible: the renderers'
        // stripes run on the GUI thread here.
        cv::setNumThreads(1);
#endif
        journal_ = folder_.filePath("journal.txt");
    }

    void TearDown() override
    {
        stop();
        setApplicationFolderForTests(QString());
    }

    // Disconnects, unloads the simulator and drops the window.
    void stop()
    {
        if (window_) {
            if (ix.camConnected)
                window_->requestConnection(-1);
            sdk::ReleaseKAVRINResource();
            window_.reset();  // releases the binding
        }
        releaseCameraSdk();
        camHandle = nullptr;
        for (const QByteArray& v : vars_)
            qunsetenv(v.constData());
        vars_.clear();
        goodFrames_ = 0;
    }

    void setEnv(const char* name, const QByteArray& value)
    {
        qputenv(name, value);
        vars_.push_back(name);
    }

    // Loads the simulator with this camera and failure list, builds the window
    // and connects in single-frame mode; then does for the single-frame
    // sections what the panel's connect does.
    void start(const std::string& camera = kCamera, const QByteArray& failures = QByteArray())
    {
        QFile cfg(folder_.filePath("sim.json"));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write(("{\"cameras\": [" + camera + "]}").c_str());
        cfg.close();
        setEnv("KAVRIN_SIM_CONFIG", cfg.fileName().toLocal8Bit());
        setEnv("KAVRIN_SIM_JOURNAL", journal_.toLocal8Bit());
        setEnv("KAVRIN_SIM_TIME_SCALE", "10");
        setEnv("KAVRIN_SIM_FAIL", failures);

        releaseCameraSdk();
        createCameraSdk(testsupport::binDir() + "/libkavrin.so");
        ASSERT_TRUE(cameraSdk.load() && cameraSdk.load()->isLoaded());
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        window_ = std::make_unique<TARVO>();
        window_->askBeforeDisconnect = false;
        window_->requestConnection(StreamSingle);
        ASSERT_NE(camHandle, nullptr);
        ASSERT_TRUE(ix.camConnected);
        handle_ = QString::asprintf("%p", camHandle);
        for (QPushButton* h : {ui()->head_preview, ui()->head_focus, ui()->head_capture})
            h->setCheckable(true);
        // The whole frame at the binning the connect chose: a region the camera
        // refuses would refuse every exposure.
        ix.roi = Area {0, 0, ix.minWidth / ix.binx, ix.minHeight / ix.biny};
        QObject::connect(window_.get(), &TARVO::change_fitHeaderInfo, [this] { ++goodFrames_; });
    }

    Ui::ManagementMenu* ui() const
    {
        return mgrMenu->ui;
    }

    // Opens a section by its head, as the user does (a second click would close it).
    void openSection(Mode m)
    {
        QPushButton* head = m == Capture                     ? ui()->head_capture
                            : (m == Focus || m == LiveFocus) ? ui()->head_focus
                                                             : ui()->head_preview;
        if (!head->isChecked())
            head->click();
    }

    QPushButton* button(Mode m) const
    {
        QPushButton* const b[] = {ui()->pBtn_preview, ui()->pBtn_live_preview, ui()->pBtn_focus, ui()->pBtn_live_focus,
                                  ui()->pBtn_capture};
        return b[m];
    }

    // Opens the mode's section (the work-mode switch then sets its exposure
    // and may send it), then sets the wanted exposure.
    void enter(Mode m, double exposureUs = 1234)
    {
        openSection(m);
        ix.ExpTime.value = exposureUs;
    }

    // As if nothing had been applied to the camera yet.
    static void forgetApplied()
    {
        for (CameraControl* c : {&ix.ExpTime, &ix.USBTraffic, &ix.DownloadSpeed})
            c->clearApplied();
        ix.appliedBinX = ix.appliedBinY = 0;
    }

    // Runs one exposure of a single mode, or `frames` good cycles of a loop.
    void run(Mode m, int frames = 1)
    {
        if (m == LivePreview || m == LiveFocus) {
            const int until = goodFrames_ + frames;
            QMetaObject::Connection c = QObject::connect(window_.get(), &TARVO::change_fitHeaderInfo, [this, m, until] {
                if (goodFrames_ >= until)
                    button(m)->click();  // the loop ends after this frame
            });
            button(m)->click();
            QObject::disconnect(c);
        } else {
            button(m)->click();
        }
    }

    // The journal from line `from` on: entry names, the control id of each
    // SetKAVRINParam; the read-out polls, trace lines and the temperature
    // timer's readings (it ticks between the frames of a loop) left out.
    QStringList calls(int from, bool withArgs = false) const
    {
        static const QStringList skipped = {"GetKAVRINReadingProgress", "OutputKAVRINDebug",
                                            "GetKAVRINParam",           "GetKAVRINHumidity",
                                            "GetKAVRINPressure",        "SendFourLine2KAVRINInterCamOled"};
        QStringList out;
        const QStringList lines = journalLines();
        for (int i = from; i < lines.size(); ++i) {
            const QString& l = lines[i];
            const QString name = l.left(l.indexOf('('));
            if (skipped.contains(name))
                continue;
            const QString args = l.mid(l.indexOf('(') + 1, l.lastIndexOf(')') - l.indexOf('(') - 1);
            // The cooler's once-a-second tick, which a slow run (a sanitizer
            // build) meets in the middle of a frame.
            if (name == "SetKAVRINParam" && args.section(", ", 1, 1) == "16")
                continue;
            if (withArgs)
                out << name + " " + args.section(", ", 1);
            else if (name == "SetKAVRINParam")
                out << name + " " + args.section(", ", 1, 1);
            else
                out << name;
        }
        return out;
    }

    QStringList journalLines() const
    {
        QFile f(journal_);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    int mark() const
    {
        return journalLines().size();
    }

    // Trace lines (writeLog) since `from`.
    QStringList traces(int from) const
    {
        QStringList out;
        const QStringList lines = journalLines();
        for (int i = from; i < lines.size(); ++i)
            if (lines[i].startsWith("OutputKAVRINDebug("))
                out << lines[i];
        return out;
    }

    static bool anyContains(const QStringList& lines, const QString& text)
    {
        for (const QString& l : lines)
            if (l.contains(text))
                return true;
        return false;
    }

    template <typename F>
    F hook(const char* name)
    {
        F f = reinterpret_cast<F>(sdkLibrary.resolve(name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    void expectIdleWidgets()
    {
        for (QPushButton* b : {ui()->pBtn_preview, ui()->pBtn_live_preview, ui()->pBtn_focus, ui()->pBtn_live_focus,
                               ui()->pBtn_capture}) {
            EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        }
        EXPECT_EQ(ix.expState, int(ExpIdle));
        EXPECT_FALSE(window_->singleFrameRunning());
    }

    QTemporaryDir folder_;
    QString journal_;
    QString handle_;
    std::vector<QByteArray> vars_;
    std::unique_ptr<TARVO> window_;
    int goodFrames_ = 0;
};

// --- the calls of each mode -------------------------------------------------------

class SimCaptureCalls : public SimCapture, public ::testing::WithParamInterface<Mode> { };

TEST_P(SimCaptureCalls, FirstExposureSendsEverythingAndAnUnchangedOneOnlyExposes)
{
    const Mode m = GetParam();
    start();
    ix.shuttermode = 1;  // differs from what the camera has: the capture sends it
    const QStringList push = {"SetKAVRINParam 8", "SetKAVRINParam 12", "SetKAVRINParam 9", "SetKAVRINBinMode",
                              "SetKAVRINResolution"};
    const QStringList frame = {"ExpKAVRINSingleFrame", "GetKAVRINSingleFrame"};
    const QStringList areas = {"GetKAVRINOverScanArea", "GetKAVRINEffectiveArea"};
    QStringList first = push + frame, again = frame;
    if (m == Capture) {
        first = QStringList {"ControlKAVRINShutter"} + first + areas;
        again += areas;
    }
    // Every good frame asks for the overscan area again for its black level.
    first << "GetKAVRINOverScanArea";
    again << "GetKAVRINOverScanArea";
    const bool loop = m == LivePreview || m == LiveFocus;

    enter(m);
    forgetApplied();
    int from = mark();
    if (loop) {
        run(m, 2);
        EXPECT_EQ(calls(from), first + again);
    } else {
        run(m);
        EXPECT_EQ(calls(from), first);
        // The frame's thread has ended with its cycle: the next start, at
        // once, is not refused.
        EXPECT_FALSE(window_->downloadThreadAlive());
        from = mark();
        run(m);
        EXPECT_EQ(calls(from), again);
        EXPECT_EQ(goodFrames_, 2);
    }
    EXPECT_EQ(ix.appliedShutterMode, m == Capture ? 1 : 0);
    EXPECT_EQ(ix.ExpTime.lastApplied, 1234.0);
    EXPECT_EQ(ix.frameMode, ix.workMode);
    expectIdleWidgets();
    for (QAction* a :
         {mainMenu->actionSaveFIT, mainMenu->actionSaveBMP, mainMenu->actionSaveTIF, mainMenu->actionOpenSavedFolder})
        EXPECT_TRUE(a->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Modes, SimCaptureCalls, ::testing::Values(Preview, LivePreview, Focus, LiveFocus, Capture),
                         [](const ::testing::TestParamInfo<Mode>& i) { return std::string(modeName(i.param)); });

TEST_F(SimCapture, OnlyChangesAreSentAndAFailedSendIsRetried)
{
    start();
    enter(Preview);
    run(Preview);

    ix.ExpTime.value = 2000;
    int from = mark();
    run(Preview);
    // The overscan area is asked again for the frame's black level.
    EXPECT_EQ(calls(from), QStringList({"SetKAVRINParam 8", "ExpKAVRINSingleFrame", "GetKAVRINSingleFrame",
                                        "GetKAVRINOverScanArea"}));

    // Another work mode with the same binning: binning and the focus strip go again.
    window_->focusCentreY = 300;
    openSection(Focus);
    ix.ExpTime.value = ix.ExpTime.lastApplied;  // what the section's slider sent
    const double applied = ix.ExpTime.lastApplied;
    from = mark();
    run(Focus);
    const QStringList focus = calls(from, true);
    ASSERT_EQ(focus.size(), 5) << focus.join("\n").toStdString();
    EXPECT_EQ(focus[4].toStdString(), "GetKAVRINOverScanArea ");
    EXPECT_EQ(focus[0].toStdString(), "SetKAVRINBinMode 1, 1");
    // maxBinY 4: rows 1100 on, kept on the 240-row sensor: 40 to 240.
    EXPECT_EQ(focus[1].toStdString(), "SetKAVRINResolution 0, 40, 320, 200");
    EXPECT_EQ(ix.roi.starty, 40u);

    // Outside the camera's range: refused, so no exposure starts (the camera
    // would expose its own time while the header claims this one) and the
    // next click sends it again. The held frame stays good.
    ix.ExpTime.value = 5;
    const int good = goodFrames_;
    for (int i = 0; i < 2; ++i) {
        from = mark();
        run(Focus);
        EXPECT_EQ(calls(from), QStringList({"SetKAVRINParam 8"}));
        EXPECT_TRUE(anyContains(traces(from), "mgrMenu_pBtn_focus_clicked | SetKAVRINParam() CONTROL_EXPOSURE "
                                              "Failed! | exptime = 5.000000"));
        EXPECT_EQ(ix.ExpTime.lastApplied, applied);
        EXPECT_TRUE(window_->statusExposure->text().contains("refused the exposure time"));
        EXPECT_EQ(ix.frameStatus, int(FrameReady));
        EXPECT_EQ(goodFrames_, good);
        expectIdleWidgets();
    }
}

// --- exposure start, progress, Stop -------------------------------------------------

TEST_F(SimCapture, StartResultDecidesThePause)
{
    struct Case {
        const char* camera;
        QByteArray fail;
        bool pause;
        bool warn;
    };
    const std::string noWait =
        std::string(kCamera).insert(std::string(kCamera).size() - 1, R"(, "expStartResult": 8193)");
    const Case cases[] = {
        {kCamera, "", true, false},
        {nullptr, "", false, false},  // 8193
        {kCamera, "ExpKAVRINSingleFrame:1", false, true},
        {kCamera, "ExpKAVRINSingleFrame=5:1", false, true},  // neither success answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pause " << c.pause << " warn " << c.warn);
        start(c.camera ? std::string(c.camera) : noWait, c.fail);
        enter(Preview, 1000);
        // The time bar is reset before the start and set to 100 right after
        // the pause (an exposure of 1 ms shows no progress).
        QElapsedTimer clock;
        qint64 resetAt = -1, fullAt = -1;
        ui()->proBar_previewTime->setValue(50);
        QObject::connect(ui()->proBar_previewTime, &QProgressBar::valueChanged, [&](int v) {
            if (v == 0) {
                clock.start();
                resetAt = 0;
            } else if (v == 100) {
                fullAt = clock.elapsed();
            }
        });
        const int from = mark();
        run(Preview);
        ASSERT_EQ(resetAt, 0);
        if (c.pause)
            EXPECT_GE(fullAt, 195);
        else
            EXPECT_LT(fullAt, 150);
        EXPECT_EQ(anyContains(traces(from), "ExpKAVRINSingleFrame() Failed!"), c.warn);
        // A failed start still reads a frame, which then fails.
        EXPECT_TRUE(calls(from).contains("GetKAVRINSingleFrame"));
        EXPECT_EQ(goodFrames_, c.warn ? 0 : 1);
        stop();
    }
}

TEST_F(SimCapture, BarsReachTheirEndAndShortExposuresShowNoTimeProgress)
{
    start();
    std::vector<int> timeValues;
    enter(Capture);
    QObject::connect(ui()->proBar_captureTime, &QProgressBar::valueChanged, [&](int v) { timeValues.push_back(v); });
    ix.ExpTime.value = 1600000;  // 1.6 s: progress for 0.6 s
    run(Capture);
    ASSERT_FALSE(timeValues.empty());
    EXPECT_EQ(timeValues.back(), 100);
    EXPECT_TRUE(std::any_of(timeValues.begin(), timeValues.end(), [](int v) { return v > 5 && v < 100; }));
    EXPECT_EQ(ui()->proBar_capture->value(), 100);
    EXPECT_EQ(window_->statusExposure->text(), "IDLE");
    EXPECT_EQ(goodFrames_, 1);

    timeValues.clear();
    ix.ExpTime.value = 1000000;  // 1 s
    run(Capture);
    EXPECT_EQ(timeValues, std::vector<int>({0, 100}));
}

TEST_F(SimCapture, StopEndsALongCaptureAtOnceAndTheNextOneRunsNormally)
{
    start();
    enter(Capture);
    run(Capture);
    ASSERT_EQ(goodFrames_, 1);

    ix.ExpTime.value = 30e6;
    QElapsedTimer clock;
    qint64 stoppedAt = 0;
    QTimer::singleShot(300, [&] {
        stoppedAt = clock.elapsed();
        ui()->pBtn_stop->click();
    });
    const int from = mark();
    clock.start();
    run(Capture);
    const qint64 returnedAfterStop = clock.elapsed() - stoppedAt;
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(returnedAfterStop, 1000);
    EXPECT_EQ(calls(from), QStringList({"SetKAVRINParam 8", "ExpKAVRINSingleFrame", "CancelKAVRINExposingAndReadout",
                                        "GetKAVRINOverScanArea", "GetKAVRINEffectiveArea"}));
    EXPECT_EQ(goodFrames_, 1);
    EXPECT_EQ(ix.frameStatus, int(FrameFailed));
    EXPECT_EQ(ix.abortRequested, 0);
    EXPECT_EQ(window_->statusExposure->text(), "Exposure stopped: no frame");
    EXPECT_FALSE(window_->downloadThreadAlive());
    expectIdleWidgets();

    ix.ExpTime.value = 1000;
    const int next = mark();
    run(Capture);
    EXPECT_EQ(goodFrames_, 2);
    EXPECT_EQ(ix.frameStatus, int(FrameReady));
    EXPECT_EQ(calls(next), QStringList({"SetKAVRINParam 8", "ExpKAVRINSingleFrame", "GetKAVRINSingleFrame",
                                        "GetKAVRINOverScanArea", "GetKAVRINEffectiveArea", "GetKAVRINOverScanArea"}));
}

TEST_F(SimCapture, ClicksDuringAnExposureStartNothingAndAStaleStopCancelsNothing)
{
    start();
    enter(Preview, 1500000);
    bool checkedDuring = false, refusedAfterStop = false;
    QTimer::singleShot(200, [&] {
        ui()->pBtn_preview->click();  // the running mode's own button
        ui()->pBtn_capture->click();  // another mode's
        checkedDuring = ui()->pBtn_preview->isChecked() && !ui()->pBtn_capture->isChecked() &&
                        !ui()->pBtn_live_preview->isEnabled();
    });
    QTimer::singleShot(400, [&] {
        ui()->pBtn_stop->click();  // the preview waits on for its frame read
        ui()->pBtn_preview->click();
        refusedAfterStop = window_->statusExposure->text().contains("still being finished");
    });
    const int from = mark();
    run(Preview);
    EXPECT_TRUE(checkedDuring);
    EXPECT_TRUE(refusedAfterStop);
    EXPECT_EQ(calls(from).count("ExpKAVRINSingleFrame"), 1);
    expectIdleWidgets();
    EXPECT_EQ(ix.abortRequested, 1);  // only a capture reads and clears it

    // The Stop was the preview's: the next capture is not aborted by it.
    enter(Capture, 1000);
    goodFrames_ = 0;
    run(Capture);
    EXPECT_EQ(goodFrames_, 1);
    EXPECT_EQ(ix.abortRequested, 0);
}

// --- failures ------------------------------------------------------------------------

class SimCaptureFailedRead : public SimCapture, public ::testing::WithParamInterface<Mode> { };

TEST_P(SimCaptureFailedRead, KeepsTheLastFrameAndRestoresTheControls)
{
    const Mode m = GetParam();
    start(kCamera, "GetKAVRINSingleFrame:after=1:1");  // the second read fails
    enter(m);
    run(m);
    ASSERT_EQ(goodFrames_, 1);
    const size_t bytes = size_t(ix.showImageX) * ix.showImageY * 2;
    const std::vector<uint8_t> shown(ix.displayBuffer.get(), ix.displayBuffer.get() + bytes);
    const std::vector<uint8_t> saved(ix.saveBuffer.get(), ix.saveBuffer.get() + bytes);
    const uint32_t showX = ix.showImageX, saveY = ix.saveImageY;
    for (QAction* a : {mainMenu->actionSaveFIT, mainMenu->actionSavePNG})
        a->setEnabled(false);

    ix.ExpTime.value = 2000;  // the first pixel of a new frame would differ in the sim's noise too
    const int from = mark();
    run(m);
    EXPECT_EQ(goodFrames_, 1);
    EXPECT_EQ(ix.frameStatus, int(FrameFailed));
    EXPECT_TRUE(calls(from).contains("GetKAVRINSingleFrame"));
    EXPECT_EQ(std::vector<uint8_t>(ix.displayBuffer.get(), ix.displayBuffer.get() + bytes), shown);
    EXPECT_EQ(std::vector<uint8_t>(ix.saveBuffer.get(), ix.saveBuffer.get() + bytes), saved);
    EXPECT_EQ(ix.showImageX, showX);
    EXPECT_EQ(ix.saveImageY, saveY);
    expectIdleWidgets();
    for (QPushButton* h : {ui()->head_preview, ui()->head_focus, ui()->head_capture})
        EXPECT_TRUE(h->isCheckable());
    for (QAction* a : {mainMenu->actionSaveFIT, mainMenu->actionSavePNG})
        EXPECT_TRUE(a->isEnabled());

    // The camera works on.
    run(m);
    EXPECT_EQ(goodFrames_, 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, SimCaptureFailedRead, ::testing::Values(Preview, Focus, Capture),
                         [](const ::testing::TestParamInfo<Mode>& i) { return std::string(modeName(i.param)); });

TEST_F(SimCapture, EightBitFrameIsWidenedIntoTheHighByte)
{
    start();
    enter(Preview);
    run(Preview);
    ASSERT_EQ(ix.imageBpp, 16u);
    const size_t n = size_t(ix.imageX) * ix.imageY;
    double mean16 = 0;
    for (size_t i = 0; i < n; ++i)
        mean16 += ix.rawBuffer.get()[2 * i] | (ix.rawBuffer.get()[2 * i + 1] << 8);
    mean16 /= double(n);

    ASSERT_EQ(sdk::SetKAVRINParam(camHandle, CONTROL_TRANSFERBIT, 8), KAVRIN_SUCCESS);
    run(Preview);
    ASSERT_EQ(goodFrames_, 2);
    EXPECT_EQ(ix.imageBpp, 8u);
    EXPECT_EQ(ix.showImageBpp, 16u);
    EXPECT_EQ(ix.saveImageBpp, 16u);
    ASSERT_EQ(size_t(ix.showImageX) * ix.showImageY, n);
    double meanHigh = 0;
    for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(ix.displayBuffer.get()[2 * i], 0) << i;
        meanHigh += ix.displayBuffer.get()[2 * i + 1];
    }
    meanHigh /= double(n);
    EXPECT_GT(meanHigh, 0.5);
    EXPECT_NEAR(meanHigh, mean16 / 256.0, 1.0);
    EXPECT_EQ(std::memcmp(ix.displayBuffer.get(), ix.rawBuffer.get(), 2 * n), 0);
    EXPECT_EQ(std::memcmp(ix.saveBuffer.get(), ix.rawBuffer.get(), 2 * n), 0);
}

TEST_F(SimCapture, NoExposureWithoutFrameBuffers)
{
    start();
    enter(Capture);
    ix.rawBuffer.release();
    const int from = mark();
    run(Capture);
    EXPECT_FALSE(calls(from).contains("ExpKAVRINSingleFrame"));
    EXPECT_TRUE(window_->statusExposure->text().contains("No frame buffers"));
    EXPECT_TRUE(anyContains(traces(from), "no frame buffers"));
    expectIdleWidgets();
}

TEST_F(SimCapture, LostFrameIsGivenUpAfterItsTimeOut)
{
    start();
    auto pause = hook<int (*)(const char*, int)>("kavrinSimPauseFrames");
    ASSERT_EQ(pause(camIdBuf, 1), 0);
    enter(Preview);
    window_->readoutAllowanceMs = 400;
    QElapsedTimer clock;
    clock.start();
    const int from = mark();
    run(Preview);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(calls(from).contains("CancelKAVRINExposingAndReadout"));
    EXPECT_TRUE(window_->statusExposure->text().contains("exposure was cancelled"));
    EXPECT_EQ(goodFrames_, 0);
    EXPECT_FALSE(window_->downloadThreadAlive());
    expectIdleWidgets();

    ASSERT_EQ(pause(camIdBuf, 0), 0);
    run(Preview);
    EXPECT_EQ(goodFrames_, 1);
}

// --- loops ---------------------------------------------------------------------------

class SimCaptureLoop : public SimCapture, public ::testing::WithParamInterface<Mode> { };

TEST_P(SimCaptureLoop, RepeatsThroughAFailedFrameUntilSwitchedOff)
{
    const Mode m = GetParam();
    start(kCamera, "GetKAVRINSingleFrame:after=1:1");
    enter(m);
    const uint32_t countBefore = livePreviewCount;
    const int from = mark();
    run(m, 3);
    EXPECT_EQ(goodFrames_, 3);
    EXPECT_EQ(calls(from).count("ExpKAVRINSingleFrame"), 4);  // the second frame failed
    EXPECT_EQ(ix.loopOn, 0);
    expectIdleWidgets();
    if (m == LivePreview) {
        EXPECT_EQ(livePreviewCount, countBefore + 3);
        EXPECT_EQ(window_->statusCount->text(), QString::number(livePreviewCount));
    } else {
        EXPECT_EQ(livePreviewCount, countBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, SimCaptureLoop, ::testing::Values(LivePreview, LiveFocus),
                         [](const ::testing::TestParamInfo<Mode>& i) { return std::string(modeName(i.param)); });

TEST_F(SimCapture, LoopButtonPressedDuringAnotherExposureOnlyFlipsTheFlag)
{
    start();
    enter(Preview, 1300000);
    QTimer::singleShot(250, [&] { ui()->pBtn_live_focus->click(); });
    run(Preview);
    EXPECT_EQ(ix.loopOn, 1);
    EXPECT_FALSE(ui()->pBtn_live_focus->isChecked());
    const int from = mark();
    ui()->pBtn_live_focus->click();  // flips it back, starts nothing
    EXPECT_EQ(ix.loopOn, 0);
    EXPECT_TRUE(calls(from).isEmpty());
    expectIdleWidgets();
}

// --- disconnect under a running exposure -----------------------------------------------

TEST_F(SimCapture, DisconnectDuringAPreviewEndsItWithoutAnotherCallOnTheClosedCamera)
{
    struct Case {
        const char* phase;
        bool holdReadOut;
    };
    for (const Case& c : {Case {"exposure", false}, Case {"download", true}}) {
        SCOPED_TRACE(c.phase);
        start();
        enter(Preview, c.holdReadOut ? 1000 : 2500000);
        if (c.holdReadOut) {
            ASSERT_EQ(hook<int (*)(const char*, int)>("kavrinSimPauseFrames")(camIdBuf, 1), 0);
        }
        bool busyAtDisconnect = false;
        QTimer::singleShot(400, [&] {
            busyAtDisconnect = ix.expState == (c.holdReadOut ? ExpDownloading : ExpExposing);
            window_->requestConnection(-1);
        });
        const int from = mark();
        run(Preview);
        EXPECT_TRUE(busyAtDisconnect);
        EXPECT_EQ(camHandle, nullptr);
        ASSERT_TRUE(calls(from).contains("CloseKAVRIN"));
        // No call on the closed handle, read-out polls included.
        const QStringList lines = journalLines();
        bool closed = false;
        for (int i = from; i < lines.size(); ++i) {
            if (lines[i].startsWith("CloseKAVRIN("))
                closed = true;
            else if (closed) {
                EXPECT_FALSE(lines[i].contains(handle_)) << lines[i].toStdString();
            }
        }
        EXPECT_EQ(goodFrames_, 0);
        EXPECT_FALSE(window_->downloadThreadAlive());
        EXPECT_FALSE(ui()->pBtn_preview->isChecked());
        EXPECT_FALSE(ui()->head_focus->isCheckable());  // left as the disconnect made it
        EXPECT_EQ(ix.expState, int(ExpIdle));
        EXPECT_FALSE(window_->singleFrameRunning());
        stop();
    }
}

TEST_F(SimCapture, ClosingTheWindowWaitsForTheFrameReadBeforeClosingTheCamera)
{
    start();
    enter(Preview);
    ASSERT_EQ(hook<int (*)(const char*, int)>("kavrinSimPauseFrames")(camIdBuf, 1), 0);
    bool downloading = false, accepted = false;
    // The close asks whether to end the running task: yes.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    answer.start(20);
    QTimer::singleShot(400, [&] {
        downloading = ix.expState == ExpDownloading && window_->downloadThreadAlive();
        QCloseEvent close;
        QCoreApplication::sendEvent(window_.get(), &close);
        accepted = close.isAccepted();
    });
    const int from = mark();
    run(Preview);
    EXPECT_TRUE(downloading);
    EXPECT_TRUE(accepted);
    const QStringList names = calls(from);
    const int cancelAt = names.indexOf("CancelKAVRINExposingAndReadout");
    const int readAt = names.indexOf("GetKAVRINSingleFrame");
    const int closeAt = names.indexOf("CloseKAVRIN");
    ASSERT_GE(cancelAt, 0) << names.join(" ").toStdString();
    ASSERT_GE(readAt, 0) << names.join(" ").toStdString();
    EXPECT_LT(readAt, closeAt)
        << names.join(" ").toStdString();  // the cancelled read returned before the camera was closed
    EXPECT_FALSE(window_->downloadThreadAlive());
    EXPECT_EQ(goodFrames_, 0);
    EXPECT_FALSE(window_->singleFrameRunning());
}

}  // namespace

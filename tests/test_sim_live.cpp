// The live stream of the main window against the simulated SDK: frames reach
// the display, histogram and status labels, the live panel controls send at
// every change, read-mode, binning and format changes restart the stream on a
// re-opened camera, a mono camera keeps its colour combo hidden, a thread that
// misses the stop time-out has the stream stopped once and begun again, failed
// switches take their paths, and a long stream with GPS, calibration, control
// and stretch changes runs clean (the race check runs it under TSan).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "camera/liveCapThread.h"
#include "camera/readMode.h"
#include "image/liveFrame.h"
#include "testSupport.h"
#include "ui_managementMenu.h"
#include "ui_readMode.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"
#include "planner/frameToolCapCal.h"
#include "ui_frameToolCapCal.h"

namespace {

// Answers every message box with OK and remembers its text; confirms the
// read-mode dialog with its first mode.
class BoxPilot : public QObject {
public:
    BoxPilot()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                texts << box->text();
                if (QAbstractButton* b = box->button(QMessageBox::Ok))
                    b->click();
                else
                    box->done(0);
            } else if (auto* dlg = qobject_cast<ReadMode*>(w)) {
                dlg->ui->okpBtn_readmode->click();
            }
        });
        timer_.start(2);
    }
    QStringList texts;

private:
    QTimer timer_;
};

// A colour camera with two small read modes, fast enough that a test sees many
// frames; every live control of the colour profile.
std::string colour(const std::string& extra = std::string())
{
    return R"({"profile":"colour-cmos","maxFps":200,"readModes":[)"
           R"({"name":"Normal","width":640,"height":360},{"name":"Small","width":320,"height":180}])" +
           (extra.empty() ? std::string() : "," + extra) + "}";
}

class Live : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appDir.isValid());
        setApplicationFolderForTests(appDir.path());
        softSetting.reset();
    }

    void TearDown() override
    {
        pilot.reset();
        if (window) {
            if (ix.camConnected)
                window->requestConnection(-1);
            sdk::ReleaseKAVRINResource();
            window.reset();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setApplicationFolderForTests(QString());
        for (const QByteArray& v : vars)
            qunsetenv(v.constData());
    }

    void setEnv(const char* name, const QByteArray& value)
    {
        qputenv(name, value);
        vars.push_back(name);
    }

    // Loads the simulator with this camera, builds the window and connects live.
    void startLive(const std::string& camera, const char* fail = "")
    {
        const QString config = appDir.filePath("sim.json");
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string text = "{\"cameras\":[" + camera + "]}";
        f.write(text.data(), qint64(text.size()));
        f.close();
        setEnv("KAVRIN_SIM_CONFIG", config.toLocal8Bit());
        setEnv("KAVRIN_SIM_JOURNAL", journal().toLocal8Bit());
        setEnv("KAVRIN_SIM_TRACE", appDir.filePath("sdk.trace").toLocal8Bit());
        setEnv("KAVRIN_SIM_FAIL", fail);
        ASSERT_EQ(cameraSdk.load(), nullptr);
        createCameraSdk(testsupport::binDir() + "/libkavrin.so");
        ASSERT_TRUE(cameraSdk.load()->isLoaded());
        window = std::make_unique<TARVO>();
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        pilot = std::make_unique<BoxPilot>();
        mainMenu->actionConnectLive->trigger();
        ASSERT_TRUE(ix.camConnected);
        ASSERT_TRUE(window->liveCapThread && window->liveCapThread->isRunning());
        ASSERT_TRUE(waitForFrames(3));
    }

    QString journal() const { return appDir.filePath("sdk.journal"); }

    QStringList journalLines() const
    {
        QFile f(journal());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Journal lines of SetKAVRINParam for this control and value.
    int sends(uint32_t id, const QString& value) const
    {
        const QRegularExpression re(QStringLiteral("^SetKAVRINParam\\(0x[0-9a-f]+, %1, %2\\) = ")
                                        .arg(id)
                                        .arg(QRegularExpression::escape(value)));
        int n = 0;
        for (const QString& l : journalLines())
            n += re.match(l).hasMatch();
        return n;
    }

    int callsOf(const QString& name) const
    {
        int n = 0;
        for (const QString& l : journalLines())
            n += l.startsWith(name + "(");
        return n;
    }

    static bool waitFor(const std::function<bool()>& done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return true;
    }

    // Waits until the live thread has counted `n` more frames.
    bool waitForFrames(int n)
    {
        const int32_t start = ix.fpsStats.frameCount.load();
        return waitFor([&] { return ix.fpsStats.frameCount.load() >= start + n; });
    }

    // The display copy's format, read as the display timer reads it.
    static live::Format shownFormat()
    {
        const std::lock_guard<std::mutex> lock(displayMutex);
        return live::Format {ix.showImageX, ix.showImageY, ix.showImageBpp, ix.showImageChannels};
    }

    Ui::ManagementMenu* panel() const { return mgrMenu->ui; }

    QTemporaryDir appDir;
    std::vector<QByteArray> vars;
    std::unique_ptr<TARVO> window;
    std::unique_ptr<BoxPilot> pilot;
};

// --- frames on screen ----------------------------------------------------------------

TEST_F(Live, FramesReachTheViewTheHistogramAndTheStatusLabels)
{
    startLive(colour());
    EXPECT_TRUE(waitFor([&] { return window->statusImageSize->text() == "640x360"; }));
    EXPECT_TRUE(window->statusMean->text().startsWith("AVG : "));
    EXPECT_TRUE(waitFor([&] { return window->statusCount->text().startsWith("Count : "); }));
    EXPECT_TRUE(waitFor([&] { return window->statusExposure->text().startsWith("FPS : "); }, 3000));
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr double kMinFps = 0.2;  // the checked builds run the whole live path many times slower
#else
    constexpr double kMinFps = 1.0;
#endif
    EXPECT_GT(ix.fps, kMinFps);
    ASSERT_NE(window->liveImage, nullptr);
    EXPECT_EQ(window->liveImage->width(), 640);
    // The raw mosaic, software debayer off: a grey picture.
    const auto grey = [&] {
        const QImage& img = *window->liveImage;
        for (int y = 0; y < img.height(); y += 7)
            for (int x = 0; x < img.width(); x += 7) {
                const QRgb c = img.pixel(x, y);
                if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
                    return false;
            }
        return true;
    };
    EXPECT_TRUE(grey());
    const QPixmap hist = panel()->img_hist->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(hist.isNull());
    EXPECT_EQ(hist.size(), QSize(249, 141));

    // Software debayer on: the picture becomes colour, nothing is sent.
    const int before = journalLines().size();
    panel()->comBoxLiveColor->setCurrentText("ON");
    EXPECT_TRUE(ix.ConvertColor);
    EXPECT_EQ(ix.bayerPattern, ix.camBayerPattern);
    EXPECT_TRUE(waitFor([&] { return window->liveImage && !grey(); }));
    int setParams = 0;
    for (const QString& l : journalLines().mid(before))
        setParams += l.startsWith("SetKAVRINParam(");
    EXPECT_EQ(setParams, 0);
}

// --- controls sent at every change ---------------------------------------------------

TEST_F(Live, EachControlIsSentAtEveryChange)
{
    startLive(colour());
    Ui::ManagementMenu* p = panel();
    struct Row {
        QSlider* slider;
        QLineEdit* edit;
        uint32_t id;
        CameraControl* control;
    } rows[] = {
        {p->sliderLiveGain, p->lineEditLiveGain, CONTROL_GAIN, &ix.Gain},
        {p->sliderLiveOffset, p->lineEditLiveOffset, CONTROL_OFFSET, &ix.Offset},
        {p->sliderLiveTraffic, p->lineEditLiveTraffic, CONTROL_USBTRAFFIC, &ix.USBTraffic},
        {p->sliderLiveWBR, p->lineEditLiveWBR, CONTROL_WBR, &ix.WBR},
        {p->sliderLiveWBG, p->lineEditLiveWBG, CONTROL_WBG, &ix.WBG},
        {p->sliderLiveWBB, p->lineEditLiveWBB, CONTROL_WBB, &ix.WBB},
    };
    for (const Row& r : rows) {
        r.slider->setValue(17);
        EXPECT_EQ(r.edit->text(), "17");
        EXPECT_EQ(r.control->value, 17);
        r.edit->setText("18");
        r.edit->setText("17");  // back to a value sent before: sent again
        EXPECT_EQ(r.slider->value(), 17);
        EXPECT_EQ(sends(r.id, "17"), 2) << r.id;
        EXPECT_EQ(sends(r.id, "18"), 1) << r.id;
        // Typed beyond the range: held to the slider's maximum.
        r.edit->setText("99999");
        EXPECT_EQ(r.edit->text(), QString::number(r.slider->maximum())) << r.id;
        EXPECT_EQ(r.control->value, r.slider->maximum());
    }

    // Read-out speed is held to the control's own range (maximum 2).
    p->lineEditLiveSpeed->setText("7");
    EXPECT_EQ(p->lineEditLiveSpeed->text(), "2");
    EXPECT_EQ(p->sliderLiveSpeed->value(), 2);
    EXPECT_EQ(sends(CONTROL_SPEED, "2"), 1);

    // Tenths: "1" shows "1.0", slider 10; 2.5 gives slider 25.
    p->lineEditLiveBrightness->setText("1");
    EXPECT_EQ(p->lineEditLiveBrightness->text(), "1.0");
    EXPECT_EQ(p->sliderLiveBrightness->value(), 10);
    EXPECT_EQ(sends(CONTROL_BRIGHTNESS, "1"), 1);
    p->sliderLiveContrast->setRange(-100, 100);
    p->lineEditLiveContrast->setText("2.5");
    EXPECT_EQ(p->sliderLiveContrast->value(), 25);
    p->sliderLiveGamma->setValue(15);
    EXPECT_EQ(p->lineEditLiveGamma->text(), "1.5");
    EXPECT_EQ(sends(CONTROL_GAMMA, "1.5"), 1);

    // DDR and AMPV.
    p->comBoxLiveAMPV->setCurrentText("ON");
    p->comBoxLiveAMPV->setCurrentText("OFF");
    EXPECT_FALSE(ix.AMPV);
    EXPECT_EQ(sends(CONTROL_AMPV, "1"), 1);
    EXPECT_EQ(sends(CONTROL_AMPV, "0"), 2) << "the connect sent it off once";
    p->comBoxLiveDDR->setCurrentText("OFF");
    EXPECT_FALSE(ix.DDR);
    EXPECT_EQ(sends(CONTROL_DDR, "0"), 1);
}

TEST_F(Live, ExposureFollowsItsUnit)
{
    startLive(colour());
    Ui::ManagementMenu* p = panel();
    p->comBoxLiveUnit->setCurrentIndex(0);
    p->sliderLiveExposure->setValue(250);
    EXPECT_EQ(ix.ExpTime.value, 250000);
    EXPECT_EQ(p->lineEditLiveExp->text(), "250");
    EXPECT_EQ(sends(CONTROL_EXPOSURE, "250000"), 1);

    struct Case {
        int index;
        double before, after;
        const char* text;
        int minimum, maximum;
    } cases[] = {
        {2, 4.0e9, 3.6e9, "60", 20, 60},
        {1, 1.5e9, 1.2e9, "1200", 1, 1200},
        {0, 500, 1000, "1", 1, 1000},
        {1, 2.5e6, 2.5e6, "2", 1, 1200},
    };
    for (const Case& c : cases) {
        {
            const QSignalBlocker quiet(p->comBoxLiveUnit);
            p->comBoxLiveUnit->setCurrentIndex(c.index == 0 ? 1 : 0);
        }
        ix.ExpTime.value = c.before;
        p->comBoxLiveUnit->setCurrentIndex(c.index);
        EXPECT_EQ(ix.ExpTime.value, c.after) << c.index << " " << c.before;
        EXPECT_EQ(p->lineEditLiveExp->text(), c.text);
        EXPECT_EQ(p->sliderLiveExposure->minimum(), c.minimum);
        EXPECT_EQ(p->sliderLiveExposure->maximum(), c.maximum);
    }
    p->lineEditLiveExp->setText("5000");
    EXPECT_EQ(p->lineEditLiveExp->text(), "1200") << "held to the slider's maximum";
    EXPECT_EQ(ix.ExpTime.value, 1.2e9);
}

// --- read mode, binning and format switches ---------------------------------------------

TEST_F(Live, FormatChangesRestartTheStreamOnTheReopenedCamera)
{
    startLive(colour());
    Ui::ManagementMenu* p = panel();
    ASSERT_EQ(shownFormat(), (live::Format {640, 360, 8, 1}));

    struct Case {
        const char* text;
        int bits;
        bool colorOnOff;
        bool colourComboShown;
        live::Format frames;
    } cases[] = {
        {"RAW16", 16, false, true, {640, 360, 16, 1}},
        {"RGB24", 8, true, false, {640, 360, 8, 3}},
        {"RAW8", 8, false, true, {640, 360, 8, 1}},
    };
    for (const Case& c : cases) {
        const QPointer<LiveCapThread> old = window->liveCapThread.data();
        const int begins = callsOf("BeginKAVRINLive"), opens = callsOf("OpenKAVRIN");
        p->comBoxLiveBits->setCurrentText(c.text);
        EXPECT_EQ(ix.Bits, c.bits) << c.text;
        EXPECT_EQ(ix.appliedBits, c.bits);
        EXPECT_EQ(bool(ix.ColorOnOff), c.colorOnOff);
        EXPECT_EQ(bool(ix.appliedColorOnOff), c.colorOnOff);
        EXPECT_EQ(p->comBoxLiveColor->isVisibleTo(mgrMenu), c.colourComboShown);
        EXPECT_EQ(callsOf("OpenKAVRIN"), opens + 1) << "re-opened";
        EXPECT_EQ(callsOf("BeginKAVRINLive"), begins + 1);
        ASSERT_TRUE(window->liveCapThread && window->liveCapThread->isRunning());
        EXPECT_TRUE(waitFor([&] { return old.isNull(); })) << "the old thread object deleted itself";
        EXPECT_TRUE(waitFor([&] { return shownFormat() == c.frames; })) << c.text;
    }
    EXPECT_TRUE(ix.camConnected);
    EXPECT_TRUE(pilot->texts.isEmpty()) << pilot->texts.join('\n').toStdString();
}

TEST_F(Live, ReadModeAndBinningChangesTakeEffect)
{
    startLive(colour());
    Ui::ManagementMenu* p = panel();
    {
        // The live connect hides the combo; its items are the read modes.
        const QSignalBlocker quiet(p->comBoxLiveReadMode);
        p->comBoxLiveReadMode->addItems({"Normal", "Small"});
    }
    p->comBoxLiveReadMode->setCurrentIndex(1);
    EXPECT_EQ(ix.appliedReadMode, 1);
    EXPECT_TRUE(waitFor([&] { return shownFormat().width == 320; }));

    p->comBoxLiveColor->setCurrentText("ON");
    p->comBoxLiveBin->setCurrentText("3X3");
    EXPECT_EQ(ix.appliedBinX, 3u);
    EXPECT_EQ(p->comBoxLiveColor->currentText(), "OFF");
    EXPECT_FALSE(p->comBoxLiveColor->isVisibleTo(mgrMenu));
    EXPECT_FALSE(p->labelLiveColor->isVisibleTo(mgrMenu));
    EXPECT_FALSE(ix.ConvertColor);
    EXPECT_TRUE(waitFor([&] { return shownFormat().width == 320 / 3; }));
    p->comBoxLiveBin->setCurrentText("1X1");
    EXPECT_TRUE(p->comBoxLiveColor->isVisibleTo(mgrMenu));
    EXPECT_EQ(p->comBoxLiveColor->currentText(), "OFF");
    EXPECT_TRUE(waitFor([&] { return shownFormat().width == 320; }));
}

TEST_F(Live, FailedSetUpRestoresTheFormatClosesAndDisconnects)
{
    struct Case {
        const char* fail;
        const char* box;
    } cases[] = {
        {"InitKAVRIN:after=1", "Camera switch read/bin/format mode failed!"},
        {"", "Camera switch reset parameters failed!"},
    };
    for (const Case& c : cases) {
        startLive(colour(), c.fail);
        if (!*c.fail)
            ix.ExpTime.value = 1e12;  // outside the camera's range: the re-send fails
        QSignalSpy disconnected(window.get(), SIGNAL(disconnect_camera()));
        panel()->comBoxLiveBits->setCurrentText("RAW16");
        EXPECT_EQ(ix.Bits, 8) << c.box;
        EXPECT_FALSE(ix.ColorOnOff);
        EXPECT_FALSE(ix.camConnected);
        EXPECT_EQ(camHandle, nullptr);
        EXPECT_EQ(disconnected.count(), 1);
        EXPECT_TRUE(pilot->texts.contains(c.box)) << pilot->texts.join('\n').toStdString();
        EXPECT_FALSE(window->liveCapThread && window->liveCapThread->isRunning());
        TearDown();
        vars.clear();
        QFile::remove(journal());
        QFile::remove(TARVO::iniPath());
        SetUp();
    }
}

TEST_F(Live, StreamThatDoesNotStopKeepsRunningAndSaysSo)
{
    startLive(colour(), "StopKAVRINLive:1");
    panel()->comBoxLiveBits->setCurrentText("RAW16");
    EXPECT_EQ(ix.appliedBits, 8) << "nothing re-opened";
    EXPECT_EQ(callsOf("CloseKAVRIN"), 0);
    ASSERT_TRUE(window->liveCapThread && window->liveCapThread->isRunning());
    EXPECT_TRUE(waitForFrames(3)) << "the view keeps running";
    EXPECT_FALSE(window->statusEvents->text().isEmpty());
}

// A mono camera has no colour combo: a depth change keeps it hidden.
TEST_F(Live, MonoDepthChangesKeepTheColourComboHidden)
{
    startLive(R"({"profile":"cooled-mono","maxFps":200,"readModes":[{"name":"Normal","width":320,"height":240}]})");
    Ui::ManagementMenu* p = panel();
    ASSERT_FALSE(ix.isColor);
    EXPECT_FALSE(p->comBoxLiveColor->isVisibleTo(mgrMenu));
    for (const char* text : {"MONO16", "MONO8"}) {
        p->comBoxLiveBits->setCurrentText(text);
        EXPECT_EQ(p->comBoxLiveBits->currentText(), text);
        EXPECT_FALSE(p->comBoxLiveColor->isVisibleTo(mgrMenu)) << text;
        EXPECT_FALSE(p->labelLiveColor->isVisibleTo(mgrMenu)) << text;
        EXPECT_EQ(p->comBoxLiveColor->count(), 0) << text;
    }
    EXPECT_TRUE(pilot->texts.isEmpty()) << pilot->texts.join('\n').toStdString();
}

namespace {

// A live thread whose frame read does not return until the camera's stream is
// stopped, as a stuck USB read does: it ignores the stop flag while frames
// still come.
class StuckReadThread : public LiveCapThread {
protected:
    void run() override
    {
        int failedInARow = 0;
        while (!stopFlag.load() || failedInARow < 20) {
            const bool read = sdk::GetKAVRINLiveFrame(camHandle, &ix.imageX, &ix.imageY, &ix.imageBpp,
                                                      &ix.imageChannels, ix.rawBuffer.get()) == 0;
            failedInARow = read ? 0 : failedInARow + 1;
        }
    }
};

}  // namespace

// The stop time-out stops the stream once; the switch then goes on and the
// stream is begun again, even when a second stop would fail on it.
TEST_F(Live, ThreadThatMissesTheStopTimeOutStopsTheStreamOnceAndRestartsIt)
{
    startLive(colour(), "StopKAVRINLive:after=1:1");
    ASSERT_TRUE(window->stopLiveThread());
    delete window->liveCapThread.data();  // the fresh, unstarted thread the stop left in place
    window->liveCapThread = new StuckReadThread;
    QObject::connect(window->liveCapThread.data(), &QThread::finished, window->liveCapThread.data(),
                     &QObject::deleteLater);
    window->liveCapThread->start();
    const int stops = callsOf("StopKAVRINLive"), begins = callsOf("BeginKAVRINLive");

    panel()->comBoxLiveBits->setCurrentText("RAW16");
    EXPECT_EQ(callsOf("StopKAVRINLive"), stops + 1);
    EXPECT_EQ(callsOf("BeginKAVRINLive"), begins + 1);
    EXPECT_EQ(ix.appliedBits, 16);
    ASSERT_TRUE(window->liveCapThread && window->liveCapThread->isRunning());
    EXPECT_TRUE(waitForFrames(3)) << "the view runs on the restarted stream";
    EXPECT_TRUE(waitFor([&] { return shownFormat() == live::Format {640, 360, 16, 1}; }));
    EXPECT_TRUE(pilot->texts.isEmpty()) << pilot->texts.join('\n').toStdString();
}

// --- save hand-over -----------------------------------------------------------------

TEST_F(Live, SaveRequestWaitsForAFrame)
{
    startLive(colour());
    auto pause = reinterpret_cast<int (*)(const char*, int)>(sdkLibrary.resolve("kavrinSimPauseFrames"));
    ASSERT_NE(pause, nullptr);
    const QByteArray id = ix.camId.toLatin1();
    ASSERT_EQ(pause(id.constData(), 1), 0);
    QThread::msleep(100);  // the frame in flight lands
    // Counted on this thread, as the window's own consumer is: a signal spy
    // would count on the live thread and race with the reads here.
    int saved = 0;
    QObject counter;
    QObject::connect(
        window->liveCapThread.data(), &LiveCapThread::gotSaveData, &counter, [&saved] { ++saved; },
        Qt::QueuedConnection);
    ix.saveRequest = 1;
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(ix.saveRequest.load(), 1) << "no frame, no hand-over: failed reads do not clear it";
    ASSERT_EQ(pause(id.constData(), 0), 0);
    EXPECT_TRUE(waitFor([&] { return saved == 1; }));
    EXPECT_EQ(ix.saveRequest.load(), 0);
    EXPECT_EQ(ix.saveImageX, 640u);
}

TEST_F(Live, SnapshotIsTakenOncePerRequestAndKeepsBothFilesOfOneSecond)
{
    startLive(colour());
    Ui::ManagementMenu* p = panel();
    const QString images = QDir::homePath() + "/Desktop/TARVO Captures/Images";
    for (const char* format : {"PNG", "PNG", "TIFF"}) {
        p->comBoxSnapshotFormat->setCurrentText(format);
        p->btnSnapShot->click();
        EXPECT_FALSE(p->btnSnapShot->isEnabled());
        EXPECT_TRUE(waitFor([&] { return p->btnSnapShot->isEnabled(); })) << format;
    }
    EXPECT_EQ(ix.saveRequest.load(), 0);
    const QStringList files = QDir(images).entryList(QDir::Files);
    EXPECT_EQ(files.filter(".png").size(), 2) << files.join(' ').toStdString();
    EXPECT_EQ(files.filter(".tiff").size(), 1);
    // Nothing more is saved without a request.
    waitForFrames(5);
    EXPECT_EQ(QDir(images).entryList(QDir::Files).size(), 3);
}

TEST_F(Live, AHandOverWithNoSnapshotWaitingWritesNothing)
{
    startLive(colour());
    Ui::ManagementMenu* p = panel();
    const QString images = QDir::homePath() + "/Desktop/TARVO Captures/Images";
    const int before = QDir(images).entryList(QDir::Files).size();
    p->btnSnapShot->click();
    ASSERT_TRUE(waitFor([&] { return p->btnSnapShot->isEnabled(); }));
    ASSERT_EQ(QDir(images).entryList(QDir::Files).size(), before + 1);
    // As a hand-over queued before a live restart arrives after the snapshot
    // was given up.
    const QString said = window->statusEvents->text();
    window->saveSnapShot2Image();
    EXPECT_EQ(QDir(images).entryList(QDir::Files).size(), before + 1);
    EXPECT_EQ(window->statusEvents->text(), said);
    EXPECT_TRUE(p->btnSnapShot->isEnabled());
}

TEST_F(Live, CalibrationSeriesWithoutACaptureFolderSavesNothingAndEnds)
{
    // A file where the capture folder should be: the folder cannot be made.
    // Earlier tests of this program may have made the folder: it is set aside.
    const QString desktop = QDir::homePath() + "/Desktop";
    const QString captures = desktop + "/TARVO Captures", aside = captures + ".aside";
    ASSERT_TRUE(QDir().mkpath(desktop));
    const bool hadCaptures = QFileInfo(captures).isDir();
    if (hadCaptures) {
        ASSERT_TRUE(QDir().rename(captures, aside));
    }
    QFile blocker(captures);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const bool rootDarkBefore = QDir("/Dark").exists();
    startLive(colour());
    frameToolCapCal->ui->spinBoxDarkNum->setValue(2);
    frameToolCapCal->ui->btnStartDarkCap->click();
    EXPECT_TRUE(waitFor([&] { return frameToolCapCal->ui->btnStartDarkCap->isEnabled(); }, 10000));
    EXPECT_EQ(ix.calFramesWanted, 0);
    EXPECT_EQ(ix.saveRequest.load(), 0);
    EXPECT_EQ(window->statusEvents->text().toStdString(),
              "Calibration frame not saved: the capture folder cannot be made");
    EXPECT_EQ(QDir("/Dark").exists(), rootDarkBefore) << "nothing at the file-system root";
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
    EXPECT_TRUE(blocker.remove());
    if (hadCaptures) {
        EXPECT_TRUE(QDir().rename(aside, captures));
    }
}

TEST_F(Live, CalibrationSeriesWritesTheAverageAndUnlocksTheDialog)
{
    startLive(colour());
    frameToolCapCal->ui->spinBoxDarkNum->setValue(3);
    frameToolCapCal->ui->btnStartDarkCap->click();
    EXPECT_TRUE(waitFor([&] { return frameToolCapCal->ui->btnStartDarkCap->isEnabled(); }, 10000));
    EXPECT_EQ(ix.calFramesWanted, 0);
    EXPECT_EQ(frameToolCapCal->saveFolder, QDir::homePath() + "/Desktop/TARVO Captures/Dark");
    const QStringList files = QDir(frameToolCapCal->saveFolder).entryList({"*.fit"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("KV678C_RAW8_640x360_Exp20ms_Gain")) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith("_Repeat3.fit"));
}

// --- a long stream with everything on ---------------------------------------------------

TEST_F(Live, LongStreamWithGpsCalibrationAndChangesRunsClean)
{
    // TARVO_LIVE_SOAK_SECONDS=60 for the long race check.
    const int seconds = qEnvironmentVariableIsSet("TARVO_LIVE_SOAK_SECONDS")
                            ? qEnvironmentVariableIntValue("TARVO_LIVE_SOAK_SECONDS")
                            : 3;
    startLive(colour(R"("profile":"colour-cmos")"));
    Ui::ManagementMenu* p = panel();
    ix.gpsOn = 1;
    // Dark subtraction as the calibration dialog switches it on: switch clear,
    // data and format written, switch set.
    ix.darkSubtractOn = 0;
    std::memset(ix.darkFrame.get(), 2, ix.darkFrame.bytes());
    ix.calFrameFormat = ix.liveFrameFormat.load();
    ix.darkSubtractOn = 1;

    QElapsedTimer t;
    t.start();
    int step = 0;
    while (t.elapsed() < seconds * 1000) {
        ++step;
        p->sliderLiveGain->setValue(step % 100);
        p->lineEditLiveBrightness->setText(step % 2 ? "0.5" : "0.0");
        p->hSlider_bPos->setValue((step * 97) % 4000);
        emit p->hSlider_bPos->sliderReleased();
        p->hSlider_wPos->setValue(60000 + step % 5000);
        emit p->hSlider_wPos->sliderReleased();
        if (step % 50 == 0) {
            // The calibration dialog switching it off and on again: it
            // rewrites the dark only after a frame counted with the switch
            // off, so the frame then in hand no longer reads it.
            ix.darkSubtractOn = 0;
            const int32_t off = ix.fpsStats.frameCount.load();
            QElapsedTimer fresh;
            fresh.start();
            while (ix.fpsStats.frameCount.load() == off && fresh.elapsed() < 5000)
                QThread::msleep(1);
            std::memset(ix.darkFrame.get(), step % 7, ix.darkFrame.bytes());
            ix.darkSubtractOn = 1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    EXPECT_TRUE(waitForFrames(3));
    EXPECT_TRUE(ix.camConnected);
    mainMenu->actionConnectLive->trigger();
    EXPECT_FALSE(ix.camConnected);
}

}  // namespace

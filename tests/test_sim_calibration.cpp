// Calibration frames of the live stream on the simulated camera: the capture
// dialog averages live frames into the desktop's capture folders, a capture
// whose frames stop coming or whose stream stops ends cleanly, and the live
// calibration dialog's dark and flat correction reach the streamed frames.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "camera/liveCapThread.h"
#include "camera/readMode.h"
#include "image/fitsFile.h"
#include "image/liveFrame.h"
#include "planner/frameToolCal.h"
#include "planner/frameToolCapCal.h"
#include "testSupport.h"
#include "ui_frameToolCal.h"
#include "ui_frameToolCapCal.h"
#include "ui_managementMenu.h"
#include "ui_readMode.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

#if defined(__SANITIZE_THREAD__)
// Qt is not built with TSan: its own hand-overs are invisible to it.
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif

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
                texts << box->windowTitle() + ": " + box->text();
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

// A small monochrome camera streaming fast.
const char* const kMono = R"({"profile":"cooled-mono","maxFps":100,"readModes":[{"name":"Small","width":96,)"
                          R"("height":64}]})";
// The same with a sensor that gives every pixel the bias and nothing else, so
// each live frame is known before it arrives.
const char* const kFlatMono =
    R"({"profile":"cooled-mono","maxFps":100,"readNoiseE":0,"skyRateE":0,"starCount":0,"darkCurrentE":0,)"
    R"("hotPixelCount":0,"defects":null,"readModes":[{"name":"Small","width":96,"height":64}]})";

class Calibration : public ::testing::Test {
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
        releaseCameraSdk();
        setApplicationFolderForTests(QString());
        for (const QByteArray& v : vars)
            qunsetenv(v.constData());
        QDir(QDir::homePath() + "/Desktop/TARVO Captures").removeRecursively();
    }

    void setEnv(const char* name, const QByteArray& value)
    {
        qputenv(name, value);
        vars.push_back(name);
    }

    // Loads the simulator with this camera, builds the window and connects live.
    void startLive(const char* camera)
    {
        const QString config = appDir.filePath("sim.json");
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("{\"cameras\":[") + camera + "]}");
        f.close();
        setEnv("KAVRIN_SIM_CONFIG", config.toLocal8Bit());
        setEnv("KAVRIN_SIM_JOURNAL", appDir.filePath("sdk.journal").toLocal8Bit());
        setEnv("KAVRIN_SIM_TRACE", appDir.filePath("sdk.trace").toLocal8Bit());
        releaseCameraSdk();
        createCameraSdk(testsupport::binDir() + "/libkavrin.so");
        ASSERT_TRUE(cameraSdk.load() && cameraSdk.load()->isLoaded());
        window = std::make_unique<TARVO>();
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        pilot = std::make_unique<BoxPilot>();
        mainMenu->actionConnectLive->trigger();
        ASSERT_TRUE(ix.camConnected);
        ASSERT_TRUE(window->liveCapThread && window->liveCapThread->isRunning());
        ASSERT_TRUE(waitForFrames(3));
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

    bool waitForFrames(int n)
    {
        const int32_t start = ix.fpsStats.frameCount.load();
        return waitFor([&] { return ix.fpsStats.frameCount.load() >= start + n; });
    }

    QStringList journalLines() const
    {
        QFile f(appDir.filePath("sdk.journal"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString traceText() const
    {
        QFile f(appDir.filePath("sdk.trace"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Every save frame the live thread hands over, copied before the averaging
    // slot asks for the next one (this receiver is connected first).
    void recordSaveFrames()
    {
        QObject::connect(
            window->liveCapThread.data(), &LiveCapThread::gotSaveData, &recorder,
            [this] {
                (void)ix.saveRequest.load();  // orders the reads after the thread's copy, as the slots do
                const size_t bytes = size_t(ix.saveImageX) * ix.saveImageY * ix.saveImageChannels * ix.saveImageBpp / 8;
                saved.emplace_back(ix.saveBuffer.get(), ix.saveBuffer.get() + bytes);
                if (onSave)
                    onSave();
            },
            Qt::QueuedConnection);
    }

    QString captures(const char* kind) const { return QDir::homePath() + "/Desktop/TARVO Captures/" + kind; }

    bool setPaused(bool paused) const
    {
        auto pause = reinterpret_cast<int (*)(const char*, int)>(sdkLibrary.resolve("kavrinSimPauseFrames"));
        const QByteArray id = ix.camId.toLatin1();
        return pause && pause(id.constData(), paused ? 1 : 0) == 0;
    }

    Ui::FrameToolCapCal* capUi() const { return frameToolCapCal->ui; }
    bool controlsEnabled() const
    {
        Ui::FrameToolCapCal* u = capUi();
        return u->radioButton_CapCalDark->isEnabled() && u->radioButton_CapCalFlat->isEnabled() &&
               u->radioButton_CapCalBias->isEnabled() && u->spinBoxDarkNum->isEnabled() &&
               u->btnStartDarkCap->isEnabled();
    }

    QTemporaryDir appDir;
    std::vector<QByteArray> vars;
    std::unique_ptr<TARVO> window;
    std::unique_ptr<BoxPilot> pilot;
    QObject recorder;
    std::vector<std::vector<uint8_t>> saved;
    std::function<void()> onSave;
};

}  // namespace

// --- calibration-frame capture ----------------------------------------------------------

TEST_F(Calibration, CapturedFramesAverageIntoTheFolderOfTheirKind)
{
    startLive(kMono);
    mgrMenu->ui->comBoxLiveBits->setCurrentText("MONO16");
    ASSERT_TRUE(window->liveCapThread && window->liveCapThread->isRunning());
    ASSERT_TRUE(waitForFrames(3));
    recordSaveFrames();
    const struct {
        QRadioButton* button;
        const char* folder;
        int frames;
    } kinds[] = {{capUi()->radioButton_CapCalDark, "Dark", 3},
                 {capUi()->radioButton_CapCalFlat, "Flat", 1},
                 {capUi()->radioButton_CapCalBias, "Bias", 4}};
    for (const auto& k : kinds) {
        saved.clear();
        k.button->click();
        capUi()->spinBoxDarkNum->setValue(k.frames);
        const int journalFrom = journalLines().size();
        capUi()->btnStartDarkCap->click();
        ASSERT_TRUE(waitFor([&] { return controlsEnabled(); }, 10000)) << k.folder;
        EXPECT_FALSE(frameToolCapCal->capturing());
        EXPECT_EQ(ix.calFramesWanted, 0);
        EXPECT_EQ(ix.saveRequest.load(), 0);
        EXPECT_EQ(frameToolCapCal->saveFolder, captures(k.folder));

        const QStringList files = QDir(captures(k.folder)).entryList({"*.fit"}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << k.folder;
        EXPECT_TRUE(files[0].startsWith("KV16000 Pro_MONO16_96x64_Exp")) << qPrintable(files[0]);
        EXPECT_TRUE(files[0].endsWith(QString("C_Repeat%1.fit").arg(k.frames))) << qPrintable(files[0]);

        // N frames summed, the next delivery writes: the file is their mean,
        // by integer division, sample by sample.
        ASSERT_EQ(saved.size(), size_t(k.frames) + 1) << k.folder;
        std::vector<uint16_t> want(96 * 64);
        for (size_t i = 0; i < want.size(); ++i) {
            uint32_t sum = 0;
            for (int f = 0; f < k.frames; ++f)
                sum += uint32_t(saved[f][2 * i] | (saved[f][2 * i + 1] << 8));
            want[i] = uint16_t(sum / uint32_t(k.frames));
        }
        std::vector<uint16_t> got(96 * 64, 0);
        ASSERT_TRUE(FITRead_UshortFrame(captures(k.folder) + "/" + files[0], 96, 64, got.data()));
        EXPECT_EQ(got, want) << k.folder;
        if (k.frames > 1) {
            EXPECT_NE(saved[0], saved[1]) << "frames differ, so the mean is not any one of them";
        }

        // A bias asks for 1 us (the camera may refuse it; the capture goes on)
        // and the live exposure comes back after it.
        const QStringList sent =
            journalLines().mid(journalFrom).filter(QRegularExpression("^SetKAVRINParam\\(.*, 8, "));
        if (k.button == capUi()->radioButton_CapCalBias) {
            ASSERT_EQ(sent.size(), 2) << qPrintable(sent.join('\n'));
            EXPECT_TRUE(sent[0].contains(", 8, 1) = ")) << qPrintable(sent[0]);
            EXPECT_TRUE(sent[1].contains(QString(", 8, %1) = 0").arg(ix.ExpTime.value, 0, 'g', 10)))
                << qPrintable(sent[1]);
        } else {
            EXPECT_TRUE(sent.isEmpty()) << qPrintable(sent.join('\n'));
        }
    }
    EXPECT_TRUE(pilot->texts.isEmpty()) << qPrintable(pilot->texts.join('\n'));
}

TEST_F(Calibration, CaptureWhoseFramesStopComingEndsByItsWatchdog)
{
    startLive(kMono);
    recordSaveFrames();
    // The camera stops delivering once the first frame is in.
    onSave = [this] {
        if (saved.size() == 1)
            setPaused(true);
    };
    capUi()->radioButton_CapCalBias->click();
    capUi()->spinBoxDarkNum->setValue(3);
    capUi()->btnStartDarkCap->click();
    EXPECT_TRUE(frameToolCapCal->capturing());
    EXPECT_FALSE(capUi()->btnStartDarkCap->isEnabled());
    EXPECT_TRUE(capUi()->pushButton_OpenCalSaveDir->isEnabled());
    ASSERT_TRUE(waitFor([&] { return controlsEnabled(); }, 15000));
    // Told where the stream-stop path tells it, with no box over the stream.
    EXPECT_TRUE(pilot->texts.isEmpty()) << qPrintable(pilot->texts.join('\n'));
    EXPECT_TRUE(window->statusEvents->text().startsWith("The live frames stopped coming"))
        << qPrintable(window->statusEvents->text());
    EXPECT_FALSE(frameToolCapCal->capturing());
    EXPECT_EQ(ix.calFramesWanted, 0);
    EXPECT_EQ(ix.saveRequest.load(), 0);
    const QStringList sent = journalLines().filter(QRegularExpression("^SetKAVRINParam\\(.*, 8, "));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.last().contains(QString(", 8, %1) = ").arg(ix.ExpTime.value, 0, 'g', 10)))
        << "the bias exposure is restored: " << qPrintable(sent.last());

    // Frames again: the route is released, so nothing more is summed or written.
    onSave = {};
    ASSERT_TRUE(setPaused(false));
    ASSERT_TRUE(waitForFrames(5));
    QCoreApplication::processEvents();
    EXPECT_EQ(saved.size(), 1u);
    EXPECT_FALSE(QDir(captures("Bias")).exists() && !QDir(captures("Bias")).isEmpty());
}

TEST_F(Calibration, ASlowStreamOfShortExposuresIsNotTakenForAStoppedOne)
{
    // Frames come at the camera's 5 fps cap, far slower than their 1 ms
    // exposure: a long series takes longer than its exposures add up to.
    startLive(R"({"profile":"cooled-mono","maxFps":5,"readModes":[{"name":"Small","width":96,"height":64}]})");
    mgrMenu->ui->comBoxLiveUnit->setCurrentIndex(0);  // ms
    mgrMenu->ui->sliderLiveExposure->setValue(1);
    ASSERT_LE(ix.ExpTime.value, 1000.0);
    ASSERT_TRUE(waitForFrames(2));
    capUi()->radioButton_CapCalFlat->click();
    capUi()->spinBoxDarkNum->setValue(30);
    capUi()->btnStartDarkCap->click();
    ASSERT_TRUE(waitFor([&] { return controlsEnabled(); }, 15000));
    EXPECT_TRUE(pilot->texts.isEmpty()) << qPrintable(pilot->texts.join('\n'));
    EXPECT_EQ(QDir(captures("Flat")).entryList({"*_Repeat30.fit"}, QDir::Files).size(), 1);
}

TEST_F(Calibration, AnExposureChangedMidCaptureMovesTheWatchdogsBound)
{
    startLive(kMono);
    mgrMenu->ui->comBoxLiveUnit->setCurrentIndex(0);  // ms
    mgrMenu->ui->sliderLiveExposure->setValue(1);
    ASSERT_LE(ix.ExpTime.value, 1000.0);
    ASSERT_TRUE(waitForFrames(2));
    recordSaveFrames();
    capUi()->radioButton_CapCalDark->click();
    capUi()->spinBoxDarkNum->setValue(8);
    // Once two frames are in, the user picks a 10 s exposure, whose frames the
    // camera is slow to give (no frames at all here for over the old bound of
    // 1 ms and the margin); then goes back to 1 ms.
    onSave = [this] {
        if (saved.size() == 2) {
            ASSERT_TRUE(setPaused(true));
            mgrMenu->ui->comBoxLiveUnit->setCurrentIndex(1);  // s
            mgrMenu->ui->sliderLiveExposure->setValue(10);
        }
    };
    capUi()->btnStartDarkCap->click();
    ASSERT_TRUE(waitFor([&] { return saved.size() >= 2; }));
    ASSERT_GE(ix.ExpTime.value, 10e6);
    QTest::qWait(6500);
    EXPECT_TRUE(frameToolCapCal->capturing()) << qPrintable(window->statusEvents->text());
    // Back to 1 ms while the 10 s frame is still due: that frame keeps its bound.
    mgrMenu->ui->comBoxLiveUnit->setCurrentIndex(0);
    mgrMenu->ui->sliderLiveExposure->setValue(1);
    QTest::qWait(700);
    EXPECT_TRUE(frameToolCapCal->capturing()) << qPrintable(window->statusEvents->text());
    ASSERT_TRUE(setPaused(false));
    ASSERT_TRUE(waitFor([&] { return controlsEnabled(); }, 15000));
    EXPECT_EQ(QDir(captures("Dark")).entryList({"*_Repeat8.fit"}, QDir::Files).size(), 1)
        << qPrintable(window->statusEvents->text());
    EXPECT_TRUE(pilot->texts.isEmpty()) << qPrintable(pilot->texts.join('\n'));
}

TEST_F(Calibration, CaptureAndSnapshotsDoNotStrandEachOther)
{
    startLive(kMono);
    QPushButton* snap = mgrMenu->ui->btnSnapShot;
    QPushButton* record = mgrMenu->ui->btnStartSaveCap;
    const QString images = QDir::homePath() + "/Desktop/TARVO Captures/Images";
    auto imageFiles = [&] { return QDir(images).entryList(QDir::Files); };

    // A snapshot still waiting for its frame when a capture starts ends, told
    // in the status bar, and its controls come back.
    ASSERT_TRUE(setPaused(true));
    snap->click();
    EXPECT_FALSE(snap->isEnabled());
    QString statusAtStart;
    QTimer::singleShot(300, [&] {
        statusAtStart = window->statusEvents->text();
        setPaused(false);
    });
    capUi()->spinBoxDarkNum->setValue(2);
    capUi()->btnStartDarkCap->click();
    EXPECT_EQ(statusAtStart, "Snapshot not saved: a calibration capture started");
    EXPECT_TRUE(snap->isEnabled());
    EXPECT_TRUE(mgrMenu->ui->comBoxSnapshotFormat->isEnabled());
    ASSERT_TRUE(waitFor([&] { return controlsEnabled(); }, 10000));
    EXPECT_EQ(QDir(captures("Dark")).entryList({"*_Repeat2.fit"}, QDir::Files).size(), 1);
    EXPECT_TRUE(imageFiles().isEmpty()) << qPrintable(imageFiles().join('\n'));

    // The same for a recording: it ends, its button back.
    record->click();
    ASSERT_EQ(record->text(), "Stop Capture");
    capUi()->btnStartDarkCap->click();
    EXPECT_EQ(record->text(), "Start Capture");
    EXPECT_TRUE(snap->isEnabled());
    ASSERT_TRUE(waitFor([&] { return controlsEnabled(); }, 10000));
    EXPECT_EQ(QDir(captures("Dark")).entryList({"*_Repeat2*.fit"}, QDir::Files).size(), 2);

    // While a capture runs, a snapshot or a recording is refused and the
    // capture keeps its frames to the end.
    recordSaveFrames();
    saved.clear();
    capUi()->spinBoxDarkNum->setValue(40);
    // Slow enough that the clicks land mid-capture.
    onSave = [] { QThread::msleep(20); };
    capUi()->btnStartDarkCap->click();
    ASSERT_TRUE(waitFor([&] { return saved.size() >= 3; }));
    ASSERT_TRUE(frameToolCapCal->capturing());
    snap->click();
    EXPECT_EQ(window->statusEvents->text(), "Snapshot not taken: a calibration capture is running");
    EXPECT_TRUE(snap->isEnabled());
    record->click();
    EXPECT_EQ(window->statusEvents->text(), "Recording not started: a calibration capture is running");
    EXPECT_EQ(record->text(), "Start Capture");
    ASSERT_TRUE(waitFor([&] { return controlsEnabled(); }, 15000));
    EXPECT_EQ(saved.size(), 41u);
    EXPECT_EQ(QDir(captures("Dark")).entryList({"*_Repeat40.fit"}, QDir::Files).size(), 1)
        << qPrintable(window->statusEvents->text());
    EXPECT_TRUE(imageFiles().isEmpty()) << qPrintable(imageFiles().join('\n'));
    EXPECT_TRUE(pilot->texts.isEmpty()) << qPrintable(pilot->texts.join('\n'));
}

TEST_F(Calibration, ADeliveryWhileTheNextFrameIsAskedForIsNotSummed)
{
    startLive(kMono);
    capUi()->radioButton_CapCalDark->click();
    capUi()->spinBoxDarkNum->setValue(1000);
    capUi()->btnStartDarkCap->click();
    ASSERT_TRUE(frameToolCapCal->capturing());
    ASSERT_TRUE(waitFor([&] { return ix.calFramesDone >= 2; }));
    ASSERT_TRUE(setPaused(true));
    QThread::msleep(300);
    QCoreApplication::processEvents();
    // The series waits for its next frame: a delivery now is a stale one, and
    // the thread may be filling the buffer under it.
    ASSERT_EQ(ix.saveRequest.load(), 1);
    const int done = ix.calFramesDone;
    emit window->liveCapThread->gotSaveData();
    QCoreApplication::processEvents();
    EXPECT_EQ(ix.calFramesDone, done);
    EXPECT_EQ(ix.saveRequest.load(), 1);
    ASSERT_TRUE(setPaused(false));
    EXPECT_TRUE(waitFor([&] { return ix.calFramesDone > done; }));
}

TEST_F(Calibration, CaptureEndsCleanlyWhenTheStreamStops)
{
    const struct {
        const char* what;
        std::function<void()> stop;
    } stops[] = {{"format change",
                  [] {
                      QComboBox* bits = mgrMenu->ui->comBoxLiveBits;
                      bits->setCurrentIndex(1 - bits->currentIndex());
                  }},
                 {"disconnect", [] { mainMenu->actionConnectLive->trigger(); }}};
    startLive(kMono);
    for (const auto& s : stops) {
        pilot->texts.clear();
        saved.clear();
        recordSaveFrames();
        capUi()->radioButton_CapCalBias->click();
        capUi()->spinBoxDarkNum->setValue(10000);
        capUi()->btnStartDarkCap->click();
        ASSERT_TRUE(frameToolCapCal->capturing()) << s.what;
        ASSERT_TRUE(waitFor([&] { return saved.size() >= 3; })) << s.what;
        s.stop();
        ASSERT_TRUE(waitFor([&] { return controlsEnabled(); }, 3000)) << s.what;
        EXPECT_FALSE(frameToolCapCal->capturing()) << s.what;
        EXPECT_EQ(ix.calFramesWanted, 0) << s.what;
        EXPECT_EQ(ix.calFramesDone, 0) << s.what;
        EXPECT_EQ(ix.saveRequest.load(), 0) << s.what;
        EXPECT_FALSE(window->statusEvents->text().isEmpty()) << s.what;
        EXPECT_TRUE(QDir(captures("Bias")).entryList(QDir::Files).isEmpty()) << s.what;
        // The bias exposure goes back to an open camera, and to none once it is closed.
        const QStringList calls = journalLines();
        int closed = -1, restored = -1;
        for (int i = 0; i < calls.size(); ++i) {
            if (calls[i].startsWith("CloseKAVRIN("))
                closed = i;
            else if (calls[i].contains(QRegularExpression("^SetKAVRINParam\\(.*, 8, ")))
                restored = i;
        }
        if (ix.camConnected) {
            ASSERT_GT(restored, closed) << s.what;
            EXPECT_TRUE(calls[restored].contains(QString(", 8, %1) = 0").arg(ix.ExpTime.value, 0, 'g', 10)))
                << s.what << qPrintable(calls[restored]);
        } else {
            ASSERT_GE(closed, 0) << s.what;
            EXPECT_LT(restored, closed) << s.what << " sent to the closed camera: " << qPrintable(calls[restored]);
        }
        // The watchdog has nothing left to end.
        QTest::qWait(600);
        EXPECT_TRUE(pilot->texts.isEmpty()) << s.what << qPrintable(pilot->texts.join('\n'));
    }
    EXPECT_FALSE(ix.camConnected);
}

// --- live calibration ---------------------------------------------------------------------

TEST_F(Calibration, DarkAndFlatCorrectionReachTheStreamedFrames)
{
    startLive(kFlatMono);
    mgrMenu->ui->comBoxLiveBits->setCurrentText("MONO16");
    ASSERT_TRUE(window->liveCapThread && window->liveCapThread->isRunning());
    recordSaveFrames();
    auto saveOne = [&] {
        const size_t before = saved.size();
        ix.saveRequest = 1;
        return waitFor([&] { return saved.size() > before; });
    };
    // A frame that has surely been read with the switches as they are now.
    auto freshFrame = [&]() -> std::vector<uint16_t> {
        if (!saveOne() || !saveOne())
            return {};
        const std::vector<uint8_t>& b = saved.back();
        std::vector<uint16_t> v(b.size() / 2);
        std::memcpy(v.data(), b.data(), v.size() * 2);
        return v;
    };
    const std::vector<uint16_t> raw = freshFrame();
    const live::Format f = live::Format::unpack(ix.liveFrameFormat);
    ASSERT_EQ(f.width, 96u);
    ASSERT_EQ(f.height, 64u);
    ASSERT_EQ(f.bpp, 16u);
    ASSERT_EQ(raw.size(), size_t(96 * 64));
    ASSERT_EQ(std::count(raw.begin(), raw.end(), raw[0]), std::ptrdiff_t(raw.size())) << "one level everywhere";
    const int level = raw[0];
    ASSERT_GT(level, 200);

    // Calibration files of the stream's own format; `lower` fills the lower
    // half of the rows.
    auto write = [&](const char* name, int value, int lower = -1, uint32_t width = 96) {
        const QString path = appDir.filePath(name);
        QFile::remove(path);
        std::vector<uint16_t> px(size_t(width) * 64, uint16_t(value));
        if (lower >= 0)
            std::fill(px.begin() + px.size() / 2, px.end(), uint16_t(lower));
        EXPECT_TRUE(FITwrite_Live(FitHeaderRows(), path, int(width), 64, 16, 1, px.data()).ok);
        return path;
    };
    Ui::FrameToolCal* u = frameToolCal->ui;
    frameToolCal->darkFilePath = write("dark.fit", 120);
    u->rBtn_DarkCal->setChecked(true);
    u->pBtn_EnableCal->click();
    ASSERT_EQ(u->pBtn_EnableCal->text(), "Calibration OFF");
    EXPECT_EQ(freshFrame(), std::vector<uint16_t>(96 * 64, uint16_t(level - 120)));

    // Off, then on again at once: the buffers are rewritten only after the
    // live thread has moved on to a frame it reads the switches for afresh.
    u->pBtn_EnableCal->click();
    EXPECT_EQ(u->pBtn_EnableCal->text(), "Calibration ON");
    const int32_t atOff = ix.fpsStats.frameCount.load();
    frameToolCal->darkFilePath = write("dark2.fit", 50);
    u->pBtn_EnableCal->click();
    EXPECT_NE(ix.fpsStats.frameCount.load(), atOff);
    EXPECT_EQ(freshFrame(), std::vector<uint16_t>(96 * 64, uint16_t(level - 50)));
    u->pBtn_EnableCal->click();
    EXPECT_EQ(freshFrame(), raw) << "off: frames as delivered";

    // Frame calibration: (frame - dark) / (flat - bias) x mean(flat - bias),
    // with a flat whose lower half is twice as bright.
    u->rBtn_FrameCal->setChecked(true);
    frameToolCal->darkFilePath = write("dark3.fit", 80);
    frameToolCal->flatFilePath = write("flat.fit", 1100, 1200);
    frameToolCal->biasFilePath = write("bias.fit", 1000);
    u->pBtn_EnableCal->click();
    ASSERT_EQ(u->pBtn_EnableCal->text(), "Calibration OFF");
    EXPECT_TRUE(ix.flatCorrectOn.load());
    EXPECT_DOUBLE_EQ(ix.flatMean[0], 150.0);
    const std::vector<uint16_t> flat = freshFrame();
    ASSERT_EQ(flat.size(), raw.size());
    EXPECT_EQ(flat.front(), uint16_t((level - 80) / 100.0 * 150.0));
    EXPECT_EQ(flat.back(), uint16_t((level - 80) / 200.0 * 150.0));
    u->pBtn_EnableCal->click();

    // A file of another size is refused, with both formats in the trace.
    frameToolCal->flatFilePath = write("narrow.fit", 1100, -1, 48);
    u->pBtn_EnableCal->click();
    ASSERT_TRUE(waitFor([&] { return !pilot->texts.isEmpty(); }));
    EXPECT_EQ(pilot->texts, QStringList({"Warning: Can not read flat FIT file"}));
    EXPECT_EQ(u->pBtn_EnableCal->text(), "Calibration ON");
    EXPECT_FALSE(ix.flatCorrectOn.load());
    EXPECT_FALSE(ix.darkSubtractOn.load());
    const QString trace = traceText();
    EXPECT_TRUE(trace.contains("48 x 64, 16 bits, 1 channels, not the camera's 96 x 64, 16 bits, 1 channels"))
        << qPrintable(trace.right(2000));
}

// AVI recording of the simulated live stream: ffprobe reads the file with the
// stream's frame size and one frame per save hand-over after the first; 16-bit
// frames are recorded as their high bytes in a grey file, colour frames in
// colour; a disconnect or a live restart during a recording ends it as a
// readable file with the panel unlocked.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "camera/liveCapThread.h"
#include "camera/readMode.h"
#include "testSupport.h"
#include "ui_managementMenu.h"
#include "ui_readMode.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

namespace {

// Answers message boxes with OK and the read-mode dialog with its first mode.
class BoxPilot : public QObject {
public:
    // A modal dialog blocks its caller in a nested event loop, but timers still fire there. That
    // lets this 2 ms timer close the dialog so that the call which opened it returns. With no
    // modal window open, both casts yield null and the tick does nothing.
    BoxPilot()
    {
        connect(&timer_, &QTimer::timeout, this, [] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->done(QMessageBox::Ok);
            else if (auto* dlg = qobject_cast<ReadMode*>(w))
                dlg->ui->okpBtn_readmode->click();
        });
        timer_.start(2);
    }

private:
    QTimer timer_;
};

// Keeps the GUI thread's events running while it waits, since queued signals from the live thread
// would otherwise not arrive and the condition could not change. The condition is tested before
// the time limit, so one that becomes true in the last round still counts.
bool waitFor(const std::function<bool()>& done, int ms = 8000)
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

// What ffprobe reads of the file's video stream: width, height, pix_fmt, codec_name, nb_read_frames.
QMap<QString, QString> probe(const QString& file)
{
    // Each output line such as "width=160" becomes the entry width with the value 160. The option
    // -count_frames makes ffprobe read through the stream, so nb_read_frames is a real count and
    // not a header field. If ffprobe fails, its message is stored under "error" for the test
    // output.
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=width,height,pix_fmt,codec_name,nb_read_frames", "-of", "default=nw=1", file});
    p.waitForFinished(20000);
    QMap<QString, QString> out;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const int eq = line.indexOf('=');
        // Lines without a key in front of the equals sign are skipped. A field that is missing
        // reads as an empty string later and so fails the comparison.
        if (eq > 0)
            out[line.left(eq)] = line.mid(eq + 1);
    }
    if (p.exitCode() != 0)
        out["error"] = QString::fromUtf8(p.readAllStandardError());
    return out;
}

// Brings up the real main window on the simulated camera with the live stream running, so each
// test starts from a connected camera with a known frame rate. Tests drive it through the panel's
// own widgets and judge the recording by the file left on disk.
class Recording : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appDir.isValid());
        setApplicationFolderForTests(appDir.path());
        softSetting.reset();
        const QString config = appDir.filePath("sim.json");
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One camera with two read modes. The pilot accepts the first, so the stream starts at 160
        // x 90, the size the tests expect.
        f.write(R"({"cameras":[{"profile":"colour-cmos","maxFps":60,"readModes":[)"
                R"({"name":"Normal","width":160,"height":90},{"name":"Small","width":80,"height":46}]}]})");
        f.close();
        // Set before the simulated library is loaded, and removed again in TearDown so that it
        // does not reach other tests.
        qputenv("KAVRIN_SIM_CONFIG", config.toLocal8Bit());
        // No library may be left over from an earlier test; otherwise this test could run on the
        // earlier configuration.
        ASSERT_EQ(cameraSdk.load(), nullptr);
        createCameraSdk(testsupport::binDir() + "/libkavrin.so");
        window = std::make_unique<TARVO>();
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        // Must exist before the connection is triggered: connecting can open modal dialogs, and
        // without the pilot the trigger would not return.
        pilot = std::make_unique<BoxPilot>();
        mainMenu->actionConnectLive->trigger();
        ASSERT_TRUE(ix.camConnected);
        ASSERT_TRUE(window->liveCapThread && window->liveCapThread->isRunning());
        // The writer opens at the measured frame rate, known after a second.
        ASSERT_TRUE(waitFor([] { return ix.fps > 0; }));
    }

    // Undoes SetUp in an order that matters: disconnect while the window exists, release the SDK's
    // resources, destroy the window, and unload the library last. The window test covers a SetUp
    // that stopped at an early assertion.
    void TearDown() override
    {
        pilot.reset();
        if (window) {
            if (ix.camConnected)
                window->requestConnection(-1);
            sdk::ReleaseKAVRINResource();
            window.reset();
        }
        // Objects handed to deleteLater() are normally deleted by a running event loop. None runs
        // here, so they are deleted explicitly while the library is still loaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        releaseCameraSdk();
        setApplicationFolderForTests(QString());
        qunsetenv("KAVRIN_SIM_CONFIG");
    }

    Ui::ManagementMenu* panel() const { return mgrMenu->ui; }
    QString videos() const { return QDir::homePath() + "/Desktop/TARVO Captures/Videos"; }
    void pauseFrames(bool paused)
    {
        auto pause = reinterpret_cast<int (*)(const char*, int)>(sdkLibrary.resolve("kavrinSimPauseFrames"));
        ASSERT_NE(pause, nullptr);
        // Keeps the converted id in a named variable so that the pointer passed to the hook stays
        // valid during the call.
        const QByteArray id = ix.camId.toLatin1();
        ASSERT_EQ(pause(id.constData(), paused ? 1 : 0), 0);
    }
    // Counts the live thread's save hand-overs on the GUI thread, where the
    // recorder receives them (queued, in the same order).
    QMetaObject::Connection countHandOvers(int* count)
    {
        // The window as context object makes the counter run on the GUI thread. The connection
        // writes through the pointer, so record() disconnects it before its local counter goes out
        // of scope.
        return QObject::connect(window->liveCapThread.data(), &LiveCapThread::gotSaveData, window.get(),
                                [count] { ++*count; });
    }
    bool panelUnlocked() const
    {
        return panel()->btnSnapShot->isEnabled() && panel()->comBoxSnapshotFormat->isEnabled() &&
               panel()->comBoxCapFormat->isEnabled() && panel()->btnStartSaveCap->text() == "Start Capture";
    }

    // Records until `deliveries` save hand-overs, stops with the frames paused
    // (so that none is in flight) and returns the hand-overs and the file.
    std::pair<int, QString> record(int deliveries)
    {
        // The steps below make the returned count exact: pause the camera, let a frame under way
        // finish, process the queued hand-overs, and only then copy the counter and stop. Stopping
        // on a running stream could leave a hand-over uncounted.
        int handed = 0;
        const QMetaObject::Connection counting = countHandOvers(&handed);
        panel()->btnStartSaveCap->click();
        EXPECT_TRUE(window->recording());
        EXPECT_EQ(panel()->btnStartSaveCap->text(), "Stop Capture");
        EXPECT_FALSE(panel()->btnSnapShot->isEnabled());
        EXPECT_FALSE(panel()->comBoxCapFormat->isEnabled());
        EXPECT_TRUE(waitFor([&] { return handed >= deliveries; }));
        pauseFrames(true);
        QThread::msleep(120);
        QCoreApplication::processEvents();
        const int n = handed;
        QObject::disconnect(counting);
        // Read while the recording is still active, before the click that ends it.
        const QString file = window->recordingPath();
        panel()->btnStartSaveCap->click();
        // Delivery resumes at once, so that a test can change the format and record again on a
        // live stream.
        pauseFrames(false);
        EXPECT_FALSE(window->recording());
        EXPECT_TRUE(panelUnlocked());
        return {n, file};
    }

    QTemporaryDir appDir;
    std::unique_ptr<TARVO> window;
    std::unique_ptr<BoxPilot> pilot;
};

// Records once per bit mode and compares what ffprobe reports with the stream. The first hand-over
// adds no frame, so 6 hand-overs must give 5 frames in the file.
TEST_F(Recording, OneFramePerHandOverAfterTheFirstInTheStreamsFormat)
{
    struct Case {
        const char* bits;
        const char* pixFmt;
    } cases[] = {{"RAW8", "gray"}, {"RAW16", "gray"}, {"RGB24", "yuv420p"}};
    for (const Case& c : cases) {
        panel()->comBoxLiveBits->setCurrentText(c.bits);
        // Choosing another bit mode must leave a running live thread behind, or the recording
        // below would wait for frames in vain.
        ASSERT_TRUE(window->liveCapThread && window->liveCapThread->isRunning()) << c.bits;
        const auto [handed, file] = record(6);
        ASSERT_TRUE(file.startsWith(videos() + "/KV678C-")) << file.toStdString();
        EXPECT_TRUE(file.endsWith(".avi"));
        const auto info = probe(file);
        EXPECT_EQ(info.value("codec_name"), "rawvideo") << c.bits << " " << info.value("error").toStdString();
        EXPECT_EQ(info.value("width"), "160") << c.bits;
        EXPECT_EQ(info.value("height"), "90") << c.bits;
        EXPECT_EQ(info.value("pix_fmt"), c.pixFmt) << c.bits;
        EXPECT_EQ(info.value("nb_read_frames"), QString::number(handed - 1)) << c.bits;
        EXPECT_EQ(window->lastSavePath, videos());
    }
    EXPECT_EQ(QDir(videos()).entryList({"*.avi"}, QDir::Files).size(), 3) << "each recording its own file";
}

// Compares recorded pixels with the 16-bit buffer they came from. ffmpeg decodes the file to plain
// grey bytes, one per pixel, and the last frame must equal the high bytes of the last hand-over.
TEST_F(Recording, SixteenBitFramesAreRecordedAsTheirHighBytes)
{
    panel()->comBoxLiveBits->setCurrentText("RAW16");
    // The recording's state decides, not the button's (translated) text.
    panel()->btnStartSaveCap->setText(QString::fromUtf8("\u5f00\u59cb\u62cd\u6444"));
    const auto [handed, file] = record(3);
    ASSERT_GE(handed, 3);
    // The last hand-over is the last frame written: its high bytes are the file's last frame.
    std::vector<uint8_t> high(size_t(ix.saveImageX) * ix.saveImageY);
    // The low byte comes first in the buffer, so the high byte of pixel i is at 2 * i + 1: the
    // value 0x1234 is stored as 34 12 and is recorded as 0x12.
    for (size_t i = 0; i < high.size(); ++i)
        high[i] = ix.saveBuffer.get()[2 * i + 1];
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QByteArray frames = p.readAllStandardOutput();
    // Three hand-overs of a 160 x 90 stream give two frames of 14400 bytes, 28800 in all. Checking
    // the size first also ensures that the comparison from the end starts on a frame boundary.
    ASSERT_EQ(size_t(frames.size()), high.size() * size_t(handed - 1));
    EXPECT_EQ(0, std::memcmp(frames.constData() + frames.size() - high.size(), high.data(), high.size()));
}

// Switching the language sets the panel's texts anew, which could put the idle "Start Capture"
// label back on the button although a recording is running. The label has to follow the recording
// in both languages.
TEST_F(Recording, ALanguageChangeDuringARecordingKeepsTheStopLabel)
{
    QAbstractButton* button = panel()->btnStartSaveCap;
    button->click();
    ASSERT_TRUE(window->recording());
    mainMenu->actionChinese->trigger();
    const QString stop = QCoreApplication::translate("TARVO", "Stop Capture");
    // If both texts had the same translation, the next check would pass even with the wrong label.
    ASSERT_NE(stop, QCoreApplication::translate("ManagementMenu", "Start Capture")) << "the catalogue tells them apart";
    EXPECT_EQ(button->text(), stop);
    mainMenu->actionEnglish->trigger();
    EXPECT_EQ(button->text(), "Stop Capture");
    button->click();
    EXPECT_FALSE(window->recording());
    EXPECT_EQ(button->text(), "Start Capture");
}

// Ends a running recording without the stop button, in two ways. The file must still be readable,
// the panel must be unlocked and no save request may be left open.
TEST_F(Recording, DisconnectOrLiveRestartEndsTheRecordingAsAReadableFile)
{
    struct Case {
        const char* what;
        std::function<void()> end;
        // The first case switches the stream to 2X2 binning, so the second recording runs on
        // frames 80 wide instead of 160. The order of the cases therefore matters.
        const char* width;  // of the stream the recording ran on
    } cases[] = {
        {"live restart", [this] { panel()->comBoxLiveBin->setCurrentText("2X2"); }, "160"},
        {"disconnect", [this] { window->requestConnection(-1); }, "80"},
    };
    for (const Case& c : cases) {
        int handed = 0;
        const QMetaObject::Connection counting = countHandOvers(&handed);
        panel()->btnStartSaveCap->click();
        ASSERT_TRUE(waitFor([&] { return handed >= 4; })) << c.what;
        QObject::disconnect(counting);
        // The path is taken before the recording ends, as the file is examined only afterwards.
        const QString file = window->recordingPath();
        c.end();
        EXPECT_FALSE(window->recording()) << c.what;
        EXPECT_TRUE(panelUnlocked()) << c.what;
        EXPECT_EQ(ix.saveRequest.load(), 0) << c.what;
        const auto info = probe(file);
        EXPECT_EQ(info.value("width"), c.width) << c.what << " " << info.value("error").toStdString();
        // Frames keep coming while the recording is being ended, so the exact number is not known.
        // Four hand-overs give at least three frames, and the check asks for two.
        EXPECT_GE(info.value("nb_read_frames").toInt(), 2) << c.what;
    }
    // The last case disconnected the camera, so TearDown finds nothing left to disconnect.
    EXPECT_FALSE(ix.camConnected);
}

}  // namespace

// Camera connect and disconnect of the main window against the simulated SDK:
// what the capability read-out leaves in ix, the SDK calls and traces of each
// path, the live stream's start and stop, the read-mode re-open, the title,
// the menus and the side panel of each stream mode.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "image/liveFrame.h"
#include "camera/liveCapThread.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "camera/readMode.h"
#include "window/tarvo.h"
#include "testSupport.h"
#include "ui_managementMenu.h"
#include "ui_readMode.h"

namespace {

// The size of the frames streaming now, as the live thread publishes it for
// the GUI thread (ix.imageX and the rest are the thread's own while it runs).
live::Format liveFormat()
{
    // Width and height come out of one load of the published value, so they belong to the same
    // frame even while the live thread moves on to another size.
    return live::Format::unpack(ix.liveFrameFormat.load());
}

// Answers every modal dialog the connect path opens: message boxes with
// `answer` (or OK), the read-mode dialog with OK after picking `readModeChoice`.
class ModalPilot : public QObject {
public:
    // Polls every 2 ms. A modal dialog runs its own nested event loop inside the connect call, and
    // this timer still fires there, so a test can trigger the action on one line and check the
    // result on the next.
    ModalPilot()
    {
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(2);
    }
    // Box texts in the order the boxes were answered. Tests compare or search this list, and clear
    // it before a step that must open no box.
    QStringList boxTexts;
    int readModeDialogs = 0;
    // Index into the dialog's combo box, not a read-mode number; the two differ when a mode's name
    // could not be read. The default of -1 leaves the dialog's own preselection.
    int readModeChoice = -1;
    QMessageBox::StandardButton answer = QMessageBox::Yes;

private:
    // Handles at most one dialog per tick, the active one. With no modal widget open both casts
    // give null and nothing happens.
    void tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            // Taken down before the click, because the click ends the box.
            boxTexts << box->text();
            QAbstractButton* b = box->button(answer);
            if (!b)
                b = box->button(QMessageBox::Ok);
            // A box with neither the wanted button nor OK is closed with done(0). Left open, it
            // would block the connect for good and be recorded again at the next tick.
            if (b)
                b->click();
            else
                box->done(0);
        } else if (auto* dlg = qobject_cast<ReadMode*>(w)) {
            ++readModeDialogs;
            if (readModeChoice >= 0)
                dlg->ui->comboBox_readmode->setCurrentIndex(readModeChoice);
            dlg->ui->okpBtn_readmode->click();
        }
    }
    QTimer timer_;
};

// Cooled monochrome camera with three small read modes of different sizes:
// the second is the largest by pixel count, the third the smallest.
std::string mono(const std::string& extra = std::string())
{
    // `extra` is pasted in as further members of the camera object, so it must be bare JSON
    // without braces or a leading comma: mono(R"("flash":"corrupt")") ends in
    // ],"flash":"corrupt"}. The pixel counts are 640x480 = 307200, 800x400 = 320000 and 320x240 =
    // 76800.
    return R"({"profile":"cooled-mono","maxFps":200,"readModes":[)"
           R"({"name":"Full","width":640,"height":480,"effective":[8,4,624,472],"overscan":[0,0,8,480]},)"
           R"({"name":"Wide","width":800,"height":400},)"
           R"({"name":"Half","width":320,"height":240}])" +
           (extra.empty() ? std::string() : "," + extra) + "}";
}

// Colour camera with two read modes, the first being the larger one. `extra` follows the same rule
// as in mono().
std::string colour(const std::string& extra = std::string())
{
    return R"({"profile":"colour-cmos","maxFps":200,"readModes":[)"
           R"({"name":"Normal","width":640,"height":360},{"name":"Small","width":320,"height":180}])" +
           (extra.empty() ? std::string() : "," + extra) + "}";
}

// A file that cannot be opened gives an empty list, so before the first SDK call traced() is false
// and calls() is empty instead of the test failing here.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

class Connect : public ::testing::Test {
protected:
    // The temporary folder becomes the application folder, so the settings file, journal and trace
    // start out empty for each test. softSetting is global and would otherwise carry values over
    // from the test before.
    void SetUp() override
    {
        ASSERT_TRUE(appDir.isValid());
        setApplicationFolderForTests(appDir.path());
        softSetting.reset();
    }

    // The order matters: the camera is disconnected while the window still exists, then the SDK
    // resource is released, and the window goes last. Running it twice does no harm, since the
    // second pass finds no window; finish() depends on that.
    void TearDown() override
    {
        pilot.reset();
        if (window) {
            if (ix.camConnected)
                window->requestConnection(-1);
            sdk::ReleaseKAVRINResource();
            window.reset();
        }
        // No event loop is running here, so objects waiting in deleteLater() have to be flushed by
        // hand before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setApplicationFolderForTests(QString());
        for (const QByteArray& v : vars)
            qunsetenv(v.constData());
    }

    // Ends this camera's run so that a table-driven test can start the next.
    void finish()
    {
        // TearDown() has cleared the application folder, so it is set again before iniPath() is
        // asked for. The files go because traced() and calls() search them from the start: a line
        // of the previous case would satisfy the next one, and a stored settings group would be
        // found again.
        TearDown();
        vars.clear();
        setApplicationFolderForTests(appDir.path());
        for (const QString& f : {trace(), journal(), TARVO::iniPath()})
            QFile::remove(f);
        softSetting.reset();
    }

    // Remembers the name so that TearDown() can unset it. Setting the same name twice is fine, as
    // unsetting it twice has no effect.
    void setEnv(const char* name, const QByteArray& value)
    {
        qputenv(name, value);
        vars.push_back(name);
    }

    // Loads the simulator (or a variant) with these cameras and builds the window.
    void start(const std::string& cameras, const char* fail = nullptr, const char* library = "libkavrin.so")
    {
        // Configuration and environment come before the library is loaded and initialised, because
        // the simulator reads them at initialisation. `fail` lists the calls to refuse, separated
        // by commas. The pilot is created last, so tests set its choices after start().
        writeConfig(cameras);
        setEnv("KAVRIN_SIM_JOURNAL", journal().toLocal8Bit());
        setEnv("KAVRIN_SIM_TRACE", trace().toLocal8Bit());
        // Written even when there is nothing to refuse, so that a value inherited from the shell
        // cannot make calls fail.
        setEnv("KAVRIN_SIM_FAIL", fail ? fail : "");
        // A table-driven test comes through here several times; this catches an SDK left loaded by
        // the previous camera.
        ASSERT_EQ(cameraSdk.load(), nullptr);
        createCameraSdk(testsupport::binDir() + "/" + library);
        ASSERT_TRUE(cameraSdk.load()->isLoaded()) << library;
        window = std::make_unique<TARVO>();
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        pilot = std::make_unique<ModalPilot>();
    }

    // The text is flushed when `f` is destroyed at the end of this function, thus before the
    // caller initialises the SDK and the simulator reads the file.
    void writeConfig(const std::string& cameras)
    {
        const QString path = appDir.filePath("sim.json");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string text = "{\"cameras\":[" + cameras + "]}";
        f.write(text.data(), qint64(text.size()));
        setEnv("KAVRIN_SIM_CONFIG", path.toLocal8Bit());
    }

    // Another set of cameras from here on (the simulator reads its
    // configuration at each resource initialisation).
    void replug(const std::string& cameras)
    {
        // Meant for use while disconnected: the resource is released and initialised again, but
        // camHandle is not renewed here.
        writeConfig(cameras);
        ASSERT_EQ(sdk::ReleaseKAVRINResource(), KAVRIN_SUCCESS);
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
    }

    QString journal() const { return appDir.filePath("sdk.journal"); }
    QString trace() const { return appDir.filePath("sdk.trace"); }

    // trigger() runs the whole connect before it returns, including the dialogs the pilot answers.
    // The same action disconnects when a camera is already connected.
    void connectSingle() { mainMenu->actionConnectSingle->trigger(); }
    void connectLive() { mainMenu->actionConnectLive->trigger(); }
    // Picks the action of the current stream mode, which is the one that now reads "Disconnect";
    // the other one is hidden while connected.
    void disconnect()
    {
        ASSERT_TRUE(ix.camConnected);
        (ix.camStreamMode == StreamSingle ? mainMenu->actionConnectSingle : mainMenu->actionConnectLive)->trigger();
    }

    // True when a trace line of this level ends with the text.
    bool traced(const char* level, const QString& text) const
    {
        // The separator after the level keeps "TARVO" from matching "TARVOWARNING" lines. The text
        // has to fill the line's end from a separator on, so a partial message does not match,
        // while a text with its own separator, such as "GetKAVRINId() Failed! | i = 0", does.
        for (const QString& line : readLines(trace()))
            if (line.startsWith(QLatin1String(level) + " |") && line.endsWith("| " + text))
                return true;
        return false;
    }

    // Names of the journalled calls, in call order.
    QStringList calls() const
    {
        // A line like "SetKAVRINReadMode(0x..., 1) = 0" is cut at the bracket to
        // "SetKAVRINReadMode"; arguments and result are dropped.
        QStringList names;
        for (const QString& line : readLines(journal()))
            names << line.left(line.indexOf('('));
        return names;
    }

    // Pumps the GUI thread's events between checks, so timers and queued signals from the live
    // thread are served while waiting. The condition is tested before the clock, so one that
    // already holds returns at once. With a condition that stays false it serves as a plain delay
    // that keeps events running.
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

    Ui::ManagementMenu* panel() const { return mgrMenu->ui; }

    int journalCount(const QString& entry) const { return int(calls().count(entry)); }

    QTemporaryDir appDir;
    std::vector<QByteArray> vars;
    std::unique_ptr<TARVO> window;
    std::unique_ptr<ModalPilot> pilot;
};

// Order-preserving check: `wanted` occurs in `all` as a subsequence.
::testing::AssertionResult inOrder(const QStringList& all, const QStringList& wanted)
{
    // `at` moves past each match, so a name listed twice needs two calls. Other calls may lie in
    // between: for the calls A B A C, the wanted list A A C passes and A C B fails.
    int at = 0;
    for (const QString& w : wanted) {
        const int i = all.indexOf(w, at);
        if (i < 0)
            return ::testing::AssertionFailure() << "missing or out of order: " << w.toStdString() << "\nafter "
                                                 << all.mid(0, at).join(' ').toStdString();
        at = i + 1;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// --- capability read-out ------------------------------------------------------------

TEST_F(Connect, SingleConnectOfTheMonoCameraFillsTheStateRecord)
{
    // Full walk through one connect: the mono camera goes through the read-mode dialog, the
    // read-out fills ix, and the panel then opens its first section, which already changes some of
    // the values just read.
    start(mono());
    QSignalSpy connected(window.get(), SIGNAL(connect_camera()));
    connectSingle();
    ASSERT_TRUE(ix.camConnected);
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(pilot->readModeDialogs, 1) << "three read modes: the dialog asks";
    EXPECT_EQ(ix.readModeNames, QStringList({"Full", "Wide", "Half"}));
    EXPECT_EQ(ix.camId, "KV16000 Pro-A1B2C3D4");
    EXPECT_EQ(ix.camModel, "KV16000 Pro");
    EXPECT_FALSE(ix.foundCam);
    EXPECT_EQ(ix.firmwareVersion, "20-10-5");
    EXPECT_EQ(ix.fpgaVersionA, "1-2-3-4");
    EXPECT_EQ(ix.fpgaVersionB, "1-0-0-7");
    EXPECT_EQ(ix.chipImageW, 640u);
    EXPECT_EQ(ix.chipImageH, 480u);
    // The largest frame by pixel count is the wide mode, not the widest height.
    EXPECT_EQ(ix.minWidth, 640u);
    // The minimum is the smaller of the chip size and the read mode in use, not the smallest mode
    // on offer: Half would give 320x240, and does so once it is switched to.
    EXPECT_EQ(ix.minHeight, 480u);
    EXPECT_EQ(ix.maxWidth, 800u);
    EXPECT_EQ(ix.maxHeight, 400u);
    EXPECT_EQ(ix.maxPixels, 320000u);
    EXPECT_EQ(ix.effectiveArea.startx, 8u);
    EXPECT_EQ(ix.effectiveArea.sizex, 624u);
    EXPECT_EQ(ix.overscanArea.sizex, 8u);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(ix.canBin[k]) << k;
    EXPECT_EQ(ix.maxBinX, 4u);
    // The read-out resets the wanted binning to 1x1; the panel then opens
    // Preview, which bins at the largest binning.
    EXPECT_EQ(ix.workMode, int(WorkPreview));
    EXPECT_EQ(ix.binx, ix.maxBinX);
    EXPECT_EQ(ix.Bits, 16);
    EXPECT_FALSE(ix.isColor);
    // Ranges come from the camera, values from the defaults (no settings group).
    EXPECT_TRUE(ix.Gain.available);
    EXPECT_EQ(ix.Gain.max, 100);
    EXPECT_EQ(ix.Gain.value, 1);
    EXPECT_EQ(ix.Offset.value, 1);
    // Exposure is kept in microseconds, so this is 20 ms, the "20" that the panel shows.
    EXPECT_EQ(ix.ExpTime.value, 20000);
    EXPECT_EQ(ix.USBTraffic.value, 30);
    EXPECT_FALSE(ix.Brightness.available) << "live-only records stay untouched in single-frame mode";
    EXPECT_FALSE(ix.WBR.available);
    EXPECT_TRUE(ix.canCooler);
    EXPECT_TRUE(ix.canHumidity);
    EXPECT_TRUE(ix.canShutter);
    EXPECT_TRUE(ix.canGPS);
    EXPECT_TRUE(canPump);
    EXPECT_TRUE(ix.canCFW);
    EXPECT_EQ(ix.cfwSlotsNum, 7);
    EXPECT_EQ(ix.filterNames, QStringList({"Pos 1", "Pos 2", "Pos 3", "Pos 4", "Pos 5", "Pos 6", "Pos 7"}));
    // Buffers for the largest frame, 16-bit samples.
    EXPECT_GE(ix.rawBuffer.bytes(), size_t(800) * 400 * 2);
    // The frame needs 800 * 400 * 2 = 640000 bytes, but the SDK may ask for more. The buffer has
    // to satisfy both, so these are lower bounds and not an exact size.
    EXPECT_GE(ix.rawBuffer.bytes(), size_t(sdk::GetKAVRINMemLength(camHandle)));
    EXPECT_EQ(ix.frameHeader.bytes(), size_t(KAVRIN_FRAME_HEADER_LEN));
    EXPECT_TRUE(traced("TARVO", "max w = 800 h = 400"));
    EXPECT_TRUE(traced("TARVO", "min w = 640 h = 480"));
}

TEST_F(Connect, LiveConnectOfTheColourCameraFillsTheLiveRecordsAndStartsTheStream)
{
    start(colour());
    connectLive();
    ASSERT_TRUE(ix.camConnected);
    // Live mode starts at 8 bits where single-frame mode starts at 16.
    EXPECT_EQ(ix.Bits, 8);
    EXPECT_TRUE(ix.isColor);
    EXPECT_EQ(ix.camBayerPattern, 4);
    EXPECT_EQ(ix.bayerPattern, 4);
    EXPECT_FALSE(ix.ColorOnOff);
    EXPECT_EQ(ix.firmwareVersion, "21-9-20");
    EXPECT_TRUE(ix.Brightness.available);
    EXPECT_DOUBLE_EQ(ix.Brightness.min, -1.5);
    EXPECT_EQ(ix.Brightness.value, 0);
    EXPECT_EQ(ix.Gamma.value, 1);
    EXPECT_EQ(ix.WBR.value, 32);
    EXPECT_EQ(ix.WBB.value, 32);
    EXPECT_TRUE(ix.canDDR);
    EXPECT_TRUE(ix.DDR);
    EXPECT_TRUE(ix.canAMPV);
    EXPECT_FALSE(ix.AMPV);
    EXPECT_FALSE(ix.canCFW);
    EXPECT_TRUE(ix.filterNames.isEmpty());
    // 640 * 360 * 2 * 3 = 1382400 bytes: room for 16-bit samples in three channels, although the
    // stream starts with 8-bit raw frames.
    EXPECT_GE(ix.rawBuffer.bytes(), size_t(640) * 360 * 2 * 3) << "16-bit colour fits";

    // The start of the thread is traced at the warning level although nothing has failed, so the
    // level has to be named that way to find the line.
    EXPECT_TRUE(traced("TARVOWARNING", "Start Live Capture Thread"));
    ASSERT_TRUE(window->liveCapThread->isRunning());
    EXPECT_EQ(window->liveDisplayTimer->interval(), 30);
    EXPECT_EQ(window->frameCountTimer->interval(), 300);
    EXPECT_EQ(window->histogramTimer->interval(), 500);
    EXPECT_TRUE(window->liveDisplayTimer->isActive() && window->frameCountTimer->isActive() &&
                window->histogramTimer->isActive());
    // The counter is raised while the stream runs, so it is waited for and not read once. Only
    // after frames have arrived does the published format below mean anything.
    EXPECT_TRUE(waitFor([] { return ix.fpsStats.frameCount.load() > 2; })) << "live frames arrive";
    EXPECT_EQ(liveFormat().width, 640u);
}

TEST_F(Connect, VersionAndColourAnswersAreDecodedAsTheCameraGivesThem)
{
    // The answers 0 and 5 are both treated as no known pattern, while 4 is accepted. Even a
    // rejected answer ends up in camBayerPattern; bayerPattern is the one that is protected.
    struct Case {
        int answer;        // answer of the Bayer query, -1: the camera's own pattern (4)
        bool patternKept;  // bayerPattern unchanged and the warning traced
    };
    for (const Case c : {Case {0, true}, Case {5, true}, Case {-1, false}}) {
        SCOPED_TRACE(c.answer);
        const std::string answer = c.answer < 0 ? "" : ",\"colourAnswer\":" + std::to_string(c.answer);
        // 161 is 10 * 16 + 1, so the first byte splits into 10 and 1; with the second byte 3 the
        // version reads "10-1-3".
        start(colour(R"("fwVersion":[161,3])" + answer));
        // 2 differs from 0, 5 and 4, so the check below can tell a kept value from one that was
        // overwritten. The colour switch is preset to 1 for the same reason.
        ix.bayerPattern = 2;
        ix.ColorOnOff = 1;
        // Live: the single-frame panel would copy the camera's answer over bayerPattern.
        connectLive();
        ASSERT_TRUE(ix.camConnected);
        EXPECT_EQ(ix.firmwareVersion, "10-1-3") << "a high nibble above 9 is used as it is";
        EXPECT_TRUE(ix.isColor);
        EXPECT_EQ(ix.camBayerPattern, c.patternKept ? c.answer : 4);
        EXPECT_EQ(ix.bayerPattern, c.patternKept ? 2 : 4);
        EXPECT_EQ(traced("TARVOWARNING", "IsKAVRINControlAvailable() CAM_COLOR Failed!"), c.patternKept);
        EXPECT_EQ(bool(ix.ColorOnOff), c.patternKept) << "colour switches reset only with a known pattern";
        // Clears the trace and the settings file, without which the warning of the first cases
        // would be found again in the last one, where none may appear.
        finish();
    }
}

TEST_F(Connect, ChipSizeAndAreasBeyondTheFrameAreWarnedAboutAndKept)
{
    // Each area leaves the 640x480 frame: the effective area ends at 8 + 640 = 648 and 4 + 480 =
    // 484, and the overscan area is 490 high. The chip size differs from the read mode as well, so
    // all three warnings are due.
    start(R"({"profile":"cooled-mono","maxFps":200,"chipSize":[700,500],"readModes":[)"
          R"({"name":"Full","width":640,"height":480,"effective":[8,4,640,480],"overscan":[0,0,8,490]}]})");
    connectSingle();
    ASSERT_TRUE(ix.camConnected);
    EXPECT_EQ(pilot->readModeDialogs, 0) << "one read mode";
    EXPECT_EQ(ix.chipImageW, 700u);
    EXPECT_EQ(ix.chipImageH, 500u);
    EXPECT_TRUE(traced("TARVOWARNING", "ChipInfo Resolution != Read Mode Resolution"));
    EXPECT_EQ(ix.minWidth, 640u) << "the read mode is the smaller frame";
    EXPECT_EQ(ix.minHeight, 480u);
    // The SDK call itself succeeds here; the same text is traced when the area it returns does not
    // fit the frame.
    EXPECT_TRUE(traced("TARVOWARNING", "GetKAVRINEffectiveArea() Failed!"));
    EXPECT_TRUE(traced("TARVOWARNING", "GetKAVRINOverScanArea() Failed! 0"));
    EXPECT_EQ(ix.effectiveArea.sizex, 640u) << "kept as the camera reports it";
    EXPECT_EQ(ix.overscanArea.sizey, 490u);
}

TEST_F(Connect, FilterWheelSlotCountsThatCannotBeRightGiveNineSlots)
{
    struct Case {
        const char* extra;
        int slotCount;
        bool warned;
    };
    // An unplugged wheel gives nine slots without a warning. A count of 1 and one of 4294967295,
    // the largest 32-bit value, give nine with a warning. The plausible 5 is used as it is.
    const Case cases[] = {
        {R"("cfwPlugged":false)", 9, false},
        {R"("controls":{"CONTROL_CFWSLOTSNUM":{"min":0,"max":16,"value":1,"readOnly":true}})", 9, true},
        {R"("controls":{"CONTROL_CFWSLOTSNUM":{"min":0,"max":4294967295,"value":4294967295,"readOnly":true}})", 9,
         true},
        {R"("controls":{"CONTROL_CFWSLOTSNUM":{"min":0,"max":16,"value":5,"readOnly":true}})", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        start(mono(c.extra));
        connectSingle();
        ASSERT_TRUE(ix.camConnected);
        // The control remains available even in the unplugged case, so canCFW alone does not tell
        // whether a wheel is attached.
        EXPECT_TRUE(ix.canCFW);
        EXPECT_EQ(ix.cfwSlotsNum, c.slotCount);
        EXPECT_EQ(ix.filterNames.size(), c.slotCount);
        EXPECT_EQ(ix.filterNames.last(), QString("Pos %1").arg(c.slotCount));
        EXPECT_EQ(traced("TARVOWARNING", "GetKAVRINParam() CONTROL_CFWSLOTSNUM Failed!"), c.warned);
        // A second connect of the same wheel adds no names.
        disconnect();
        connectSingle();
        EXPECT_EQ(ix.filterNames.size(), c.slotCount);
        finish();
    }
}

TEST_F(Connect, StoredSettingsWinOnlyForTheirOwnCameraAndStreamMode)
{
    start(mono());
    connectSingle();
    ASSERT_TRUE(ix.camConnected);
    // Written straight into ix, past the panel. The disconnect stores what ix holds at that
    // moment.
    ix.Gain.value = 42;
    ix.Offset.value = 17;
    ix.ExpTime.value = 500000;
    ix.Bits = 8;
    disconnect();  // writes the group "KV16000 Pro-0"

    // Wiped so that the 100 expected below can only have come from the camera, not from the
    // previous connect.
    ix.Gain.max = 0;
    connectSingle();
    EXPECT_TRUE(ix.foundCam);
    EXPECT_EQ(ix.Gain.value, 42);
    EXPECT_EQ(ix.Offset.value, 17);
    EXPECT_EQ(ix.ExpTime.value, 500000);
    EXPECT_EQ(ix.Bits, 8);
    EXPECT_EQ(ix.Gain.max, 100) << "ranges are read again";
    disconnect();

    // The same camera in the other stream mode has no group: defaults again.
    connectLive();
    EXPECT_FALSE(ix.foundCam);
    EXPECT_EQ(ix.Gain.value, 1);
    EXPECT_EQ(ix.ExpTime.value, 20000);
    // This is the live default, which happens to equal the 8 stored for single-frame mode. The
    // gain and exposure checks above are what show that nothing was inherited.
    EXPECT_EQ(ix.Bits, 8);
    disconnect();

    // Another model without a group does not inherit the loaded values.
    replug(colour());
    connectSingle();
    EXPECT_FALSE(ix.foundCam);
    EXPECT_EQ(ix.Gain.value, 1);
    // Back at the single-frame default of 16, although the last connect in this window ran at 8.
    EXPECT_EQ(ix.Bits, 16);
}

TEST_F(Connect, NoFrameLengthShowsTheBoxAndLeavesNoBuffers)
{
    // The buffers are sized from this length. Refusing it gives a state that later code has to
    // cope with: connected, but with all three buffers empty.
    start(mono(), "GetKAVRINMemLength");
    connectSingle();
    EXPECT_TRUE(ix.camConnected) << "the connect goes on";
    EXPECT_TRUE(pilot->boxTexts.contains("Can not get max frame length,Please contact the developer!"));
    EXPECT_FALSE(ix.rawBuffer);
    EXPECT_FALSE(ix.displayBuffer);
    EXPECT_FALSE(ix.saveBuffer);
}

// --- SDK call order and failure paths ----------------------------------------------

TEST_F(Connect, SdkCallsComeInTheirOrder)
{
    start(mono());
    connectSingle();
    ASSERT_TRUE(ix.camConnected);
    disconnect();
    // Only the relative order is pinned; further calls in between are allowed. There is one name
    // query for each of the three read modes. The read mode is set twice, both times before the
    // stream mode, and the stream mode before InitKAVRIN.
    EXPECT_TRUE(inOrder(calls(), {"ScanKAVRIN", "GetKAVRINId", "OpenKAVRIN", "GetKAVRINNumberOfReadModes",
                                  "GetKAVRINReadModeName", "GetKAVRINReadModeName", "GetKAVRINReadModeName",
                                  "SetKAVRINReadMode", "SetKAVRINReadMode", "SetKAVRINStreamMode", "InitKAVRIN",
                                  "GetKAVRINFWVersion", "GetKAVRINFPGAVersion", "GetKAVRINFPGAVersion",
                                  "GetKAVRINChipInfo", "GetKAVRINReadModeResolution", "GetKAVRINReadModeResolution",
                                  "GetKAVRINEffectiveArea", "GetKAVRINOverScanArea", "IsKAVRINControlAvailable",
                                  "GetKAVRINParamMinMaxStep", "IsKAVRINCFWPlugged", "GetKAVRINMemLength",
                                  // the panel answers the connect first, then the title
                                  "SetKAVRINParam", "GetKAVRINSDKBuildVersion", "GetCameraIsSuperSpeedFromID",
                                  "GetCameraStatusFromID", "KAVRINReadInitConfigFlash", "CloseKAVRIN"}));
    // The order check cannot show that a call is absent, so the calls that belong to live mode and
    // to a running exposure are ruled out separately.
    const QStringList all = calls();
    EXPECT_FALSE(all.contains("BeginKAVRINLive"));
    EXPECT_FALSE(all.contains("CancelKAVRINExposingAndReadout")) << "idle: nothing to cancel";
}

TEST_F(Connect, InjectedFailuresTakeTheirPaths)
{
    struct Case {
        const char* fail;
        bool live;
        const char* warning;  // trace text, warning level
        const char* box;      // box text, or null
        bool connected;
    };
    // The dividing line is OpenKAVRIN. A failure up to and including it ends unconnected with no
    // handle; a later one is traced and the connect goes on, even for InitKAVRIN, which also shows
    // a box. ":1" refuses the first call of that name only.
    const Case cases[] = {
        {"ScanKAVRIN", false, "ScanKAVRIN() Failed!", "Not Found KAVRIN Devices!", false},
        {"GetKAVRINId", false, "GetKAVRINId() Failed! | i = 0", "Not Found KAVRIN Devices!", false},
        {"OpenKAVRIN", false, "OpenKAVRIN() Failed!", "Camera connection failed!", false},
        {"GetKAVRINNumberOfReadModes", false, "GetKAVRINNumberOfReadModes() Failed!", nullptr, true},
        {"GetKAVRINReadModeName:1", false, "GetKAVRINReadModeName() Failed!", nullptr, true},
        {"SetKAVRINReadMode", false, "SetKAVRINReadMode() Failed!", nullptr, true},
        {"SetKAVRINStreamMode", false, "SetKAVRINStreamMode() Failed! | StreamMode = 0", nullptr, true},
        {"InitKAVRIN", false, "InitKAVRIN() Failed!", "Camera initialization failed!", true},
        {"GetKAVRINFWVersion", false, "GetKAVRINFWVersion() Failed!", nullptr, true},
        {"GetKAVRINFPGAVersion", false, "GetKAVRINFPGAVersion() Failed!", nullptr, true},
        {"GetKAVRINChipInfo", false, "GetKAVRINChipInfo() Failed!", nullptr, true},
        {"GetKAVRINEffectiveArea", false, "GetKAVRINEffectiveArea() Failed!", nullptr, true},
        {"GetKAVRINParamMinMaxStep", false, "GetKAVRINParamMinMaxStep() CONTROL_GAIN Failed!", nullptr, true},
        {"BeginKAVRINLive", true, "BeginKAVRINLive() Failed!", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        start(mono(), c.fail);
        QSignalSpy connected(window.get(), SIGNAL(connect_camera()));
        c.live ? connectLive() : connectSingle();
        // Checked before the retry further down, which writes to the same trace.
        EXPECT_TRUE(traced("TARVOWARNING", c.warning));
        if (c.box) {
            EXPECT_TRUE(pilot->boxTexts.contains(c.box)) << pilot->boxTexts.join('|').toStdString();
        } else {
            EXPECT_TRUE(pilot->boxTexts.isEmpty()) << pilot->boxTexts.join('|').toStdString();
        }
        EXPECT_EQ(bool(ix.camConnected), c.connected);
        // The signal follows the outcome, not the attempt: one emission for a connect that went on
        // after a failure, none for one that was given up.
        EXPECT_EQ(connected.count(), c.connected ? 1 : 0);
        EXPECT_EQ(camHandle != nullptr, c.connected);
        if (!strcmp(c.fail, "GetKAVRINFWVersion")) {
            EXPECT_EQ(ix.firmwareVersion, "Unknown");
        }
        if (!strcmp(c.fail, "GetKAVRINFPGAVersion")) {
            EXPECT_EQ(ix.fpgaVersionB, "-");
        }
        // With BeginKAVRINLive refused, neither the thread nor the display timer may run. The
        // disconnect must then leave out the stream stop but still close the camera.
        if (c.live) {
            EXPECT_FALSE(window->liveCapThread->isRunning());
            EXPECT_FALSE(window->liveDisplayTimer->isActive());
            disconnect();
            EXPECT_FALSE(calls().contains("StopKAVRINLive")) << "no stream was running";
            EXPECT_TRUE(calls().contains("CloseKAVRIN"));
        }
        if (!c.connected) {
            // The next use of the action connects again.
            pilot->boxTexts.clear();
            // Unset before replug(), because the simulator looks at the environment again only
            // when the resource is initialised. The other way round, the retry would be refused
            // too.
            qunsetenv("KAVRIN_SIM_FAIL");
            replug(mono());
            connectSingle();
            EXPECT_TRUE(ix.camConnected);
        }
        finish();
    }
}

// Refusals on the way out are only traced. The handle is dropped and the signal sent regardless,
// so the window cannot get stuck in the connected state.
TEST_F(Connect, FailedStreamStopAndCloseStillFinishTheDisconnect)
{
    start(mono(), "StopKAVRINLive,CloseKAVRIN");
    connectLive();
    ASSERT_TRUE(window->liveCapThread->isRunning());
    QSignalSpy disconnected(window.get(), SIGNAL(disconnect_camera()));
    disconnect();
    EXPECT_TRUE(traced("TARVOWARNING", "StopKAVRINLive() Failed!"));
    EXPECT_TRUE(traced("TARVOWARNING", "CloseKAVRIN() Failed!"));
    EXPECT_EQ(camHandle, nullptr);
    EXPECT_FALSE(ix.camConnected);
    EXPECT_EQ(disconnected.count(), 1);
}

TEST_F(Connect, LibraryWithoutTheReadModeCountConnectsWithTheStoredMode)
{
    // This variant of the library does not export the read-mode count. The connect has to notice
    // that before calling it, and then does without the dialog and the list of modes. The largest
    // frame falls back to the chip's 640 pixels instead of the 800 of the Wide mode.
    start(mono(), nullptr, "libkavrin_no_readmodes.so");
    connectSingle();
    EXPECT_TRUE(traced("TARVOWARNING", "GetKAVRINNumberOfReadMode() Has No This Function!"));
    ASSERT_TRUE(ix.camConnected);
    EXPECT_EQ(pilot->readModeDialogs, 0);
    EXPECT_EQ(ix.readModeCount, 0u);
    EXPECT_EQ(ix.maxWidth, 640u) << "only the chip size is known";
    EXPECT_TRUE(mgrMenu->ui->head_preview->isChecked());
}

// --- live stream stop ------------------------------------------------------------------

TEST_F(Connect, DisconnectDuringTheLiveStreamStopsItAndLeavesNoThread)
{
    start(mono());
    connectLive();
    // Waits until frames are flowing, so that the disconnect meets a stream in full run and not
    // one still starting.
    ASSERT_TRUE(waitFor([] { return ix.fpsStats.frameCount.load() > 3; }));
    // A QPointer turns null when its object is deleted, which a plain pointer could not show. It
    // is taken before the disconnect, because the window then holds another thread object.
    QPointer<LiveCapThread> streaming = window->liveCapThread;
    disconnect();
    EXPECT_FALSE(ix.camConnected);
    EXPECT_EQ(camHandle, nullptr);
    ASSERT_TRUE(window->liveCapThread);
    EXPECT_NE(window->liveCapThread, streaming.data()) << "a fresh thread object for the next start";
    EXPECT_FALSE(window->liveCapThread->isRunning());
    // A QThread that was never started reports neither running nor finished, which tells the new
    // object from the stopped one.
    EXPECT_FALSE(window->liveCapThread->isFinished()) << "never started";
    // processEvents() inside waitFor() does not deliver deferred deletions while no event loop
    // runs, so each round sends them itself.
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return streaming.isNull();
    })) << "the stopped thread deletes itself";
    EXPECT_FALSE(window->liveDisplayTimer->isActive() || window->frameCountTimer->isActive() ||
                 window->histogramTimer->isActive());
    EXPECT_TRUE(inOrder(calls(), {"BeginKAVRINLive", "GetKAVRINLiveFrame", "StopKAVRINLive", "CloseKAVRIN"}));
    const QStringList all = calls();
    // Compares the last positions, so a single frame read after the stop is enough to fail,
    // however many came before.
    EXPECT_EQ(all.lastIndexOf("GetKAVRINLiveFrame") < all.lastIndexOf("StopKAVRINLive"), true)
        << "no frame read after the stream stop";
}

// --- read-mode switch ------------------------------------------------------------------

TEST_F(Connect, SwitchToTheSmallerReadModeWorksInSingleFrameMode)
{
    start(mono());
    connectSingle();
    ASSERT_TRUE(ix.camConnected);
    // A section head that cannot be checked would ignore the click below as far as opening is
    // concerned, so this is asserted first.
    ASSERT_TRUE(panel()->head_capture->isCheckable());
    panel()->head_capture->click();  // the read-mode combo of Capture starts a switch
    // The switch closes and re-opens the camera. A changed handle is the proof, and a handle saved
    // before the switch must not be used after it.
    const KavrinHandle before = camHandle;
    // camReadMode is the wanted mode and appliedReadMode the one the camera runs in. The switch
    // brings the second in line with the first.
    ix.camReadMode = 2;
    ix.Gain.value = 33;
    // Both calls return 0 on success and 1 on a refusal. The order counts: the first re-opens the
    // camera, the second sends the control values to the new handle.
    EXPECT_EQ(mgrMenu->SwitchReadmodeBinFormat(), 0);
    EXPECT_EQ(mgrMenu->ResetParameters(), 0);
    EXPECT_NE(camHandle, before);
    EXPECT_EQ(ix.appliedReadMode, 2);
    EXPECT_EQ(ix.minWidth, 320u);
    EXPECT_EQ(ix.minHeight, 240u);
    EXPECT_EQ(ix.roi.sizex, 320u) << "the region follows the new read mode";
    EXPECT_EQ(ix.roi.sizey, 240u);
    // Asked from the camera itself, since ix would hold 33 even if nothing had been sent after the
    // re-open.
    EXPECT_EQ(sdk::GetKAVRINParam(camHandle, CONTROL_GAIN), 33) << "values sent again";
    EXPECT_TRUE(panel()->head_capture->isCheckable());
    EXPECT_TRUE(panel()->head_capture->isChecked());
    EXPECT_TRUE(panel()->head_hist->isChecked());
    EXPECT_TRUE(panel()->head_screenView->isChecked());
    EXPECT_TRUE(window->tempTimer->isActive()) << "the cooler readout runs again";
    // The chip reported 640x480 at the connect and the mode is now 320x240, yet neither the
    // connect nor the switch may trace the mismatch.
    EXPECT_FALSE(traced("TARVOWARNING", "ChipInfo Resolution != Read Mode Resolution"));
}

TEST_F(Connect, SwitchToTheSmallerReadModeWorksInLiveMode)
{
    start(mono());
    connectLive();
    ASSERT_TRUE(waitFor([] { return ix.fpsStats.frameCount.load() > 0; }));
    EXPECT_EQ(liveFormat().width, 640u);
    // The live thread reads frames through the handle that the switch replaces, so the stream has
    // to stop first. It starts again only after the control values have been sent.
    ASSERT_TRUE(window->stopLiveStream());
    ix.camReadMode = 2;
    EXPECT_EQ(mgrMenu->SwitchReadmodeBinFormat(), 0);
    EXPECT_EQ(mgrMenu->ResetParameters(), 0);
    window->startLiveStream();
    ASSERT_TRUE(window->liveCapThread->isRunning());
    // The thread publishes the new size with its frames, so the old 640 may still be read for a
    // moment after the restart.
    EXPECT_TRUE(waitFor([] { return liveFormat().width == 320u; })) << liveFormat().width;
    EXPECT_EQ(liveFormat().height, 240u);
    EXPECT_TRUE(panel()->head_liveimageformat->isChecked());
    EXPECT_TRUE(panel()->head_livecamerasetup->isChecked());
    EXPECT_TRUE(panel()->head_liveimagesetup->isChecked());
    EXPECT_TRUE(panel()->head_hist->isChecked());
    EXPECT_FALSE(panel()->head_screenView->isChecked()) << "closed before, closed after";
    EXPECT_TRUE(panel()->head_save->isCheckable());
}

TEST_F(Connect, RefusedBitDepthLeavesTheSectionsFolded)
{
    // The connect's own depth send is the first one; the re-open's the second.
    start(mono(), "SetKAVRINParam:after=0:0");
    connectSingle();
    ASSERT_TRUE(ix.camConnected);
    // Set directly and not through setEnv(): start() has already registered this name, so
    // TearDown() will unset it.
    qputenv("KAVRIN_SIM_FAIL", "SetKAVRINParam");
    ASSERT_EQ(sdk::ReleaseKAVRINResource(), KAVRIN_SUCCESS);  // environment is read again at init
    ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
    // Releasing the resource made the old handle useless. The test opens the camera again by its
    // id, so that the switch has a valid handle to close and the first refusal it meets is the bit
    // depth.
    camHandle = sdk::OpenKAVRIN(camIdBuf);
    ASSERT_NE(camHandle, nullptr);
    panel()->head_capture->click();
    EXPECT_EQ(mgrMenu->SwitchReadmodeBinFormat(), 1);
    EXPECT_TRUE(traced("TARVOWARNING", "SetKAVRINParam() CONTROL_TRANSFERBIT Failed!"));
    // After a refusal the heads stay uncheckable and the cooler readout stays off, so the panel
    // offers no section for a camera that is not set up. The successful switch restores both.
    EXPECT_FALSE(panel()->head_capture->isCheckable());
    EXPECT_FALSE(panel()->head_hist->isCheckable());
    EXPECT_FALSE(window->tempTimer->isActive());
    EXPECT_EQ(mgrMenu->ResetParameters(), 1);
    // Being the last line of the trace, it shows that ResetParameters() gives up at this refusal
    // and sends nothing more.
    EXPECT_TRUE(readLines(trace()).last().endsWith("SetKAVRINParam() CONTROL_EXPOSURE Failed!"));
}

// --- repeated cycles ---------------------------------------------------------------------

TEST_F(Connect, RepeatedLiveCyclesKeepNamesDialogsAndThreadsSteady)
{
    // The variable allows longer soak runs. A value that is not a number counts as 0, in which
    // case the loop is skipped and the checks compare the first cycle with itself.
    const int cycles =
        qEnvironmentVariableIsSet("TARVO_CONNECT_CYCLES") ? qEnvironmentVariableIntValue("TARVO_CONNECT_CYCLES") : 20;
    start(mono());
    connectLive();
    ASSERT_TRUE(ix.camConnected);
    // One full cycle before counting, so that whatever is created on first use is part of the
    // baseline and only growth from then on shows.
    disconnect();
    const int names = ix.filterNames.size();
    const int dialogs = window->findChildren<QDialog*>().size();
    ASSERT_EQ(window->findChildren<ReadMode*>().size(), 1);
    for (int i = 0; i < cycles; ++i) {
        connectLive();
        ASSERT_TRUE(ix.camConnected) << "cycle " << i;
        ASSERT_TRUE(waitFor([] { return ix.fpsStats.frameCount.load() > 0; })) << "cycle " << i;
        disconnect();
        ASSERT_FALSE(window->liveCapThread->isRunning());
        // Lets the stopped thread of this round delete itself before the next starts; without it
        // the objects would pile up until the end of the test.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(ix.filterNames.size(), names);
    EXPECT_EQ(window->findChildren<QDialog*>().size(), dialogs);
    EXPECT_EQ(window->findChildren<ReadMode*>().size(), 1);
    // One dialog for each connect, the one before the loop included: 20 cycles give 21.
    EXPECT_EQ(pilot->readModeDialogs, cycles + 1);
}

// --- title, menus and enabled states -----------------------------------------------------

TEST_F(Connect, TitleAndMenusFollowTheConnection)
{
    start(mono());
    // Asked after start(), because the version comes from the loaded library. It is part of the
    // title even while no camera is connected.
    const QString build = QString(" Build[%1]").arg(sdk::GetKAVRINSDKBuildVersion());
    // Only the end of the title is compared; what stands before the camera part is left open.
    EXPECT_TRUE(
        window->windowTitle().endsWith("Cam-ID: [-]   FPGA.A:[-]  FPGA.B:[-] FirmWare:[-] USB[-] Conn[-]" + build))
        << window->windowTitle().toStdString();

    connectSingle();
    EXPECT_TRUE(window->windowTitle().endsWith(
        "Cam-ID: [KV16000 Pro-A1B2C3D4]   FPGA.A:[1-2-3-4]  FPGA.B:[1-0-0-7] FirmWare:[20-10-5] USB[3] Conn[1]" +
        build))
        << window->windowTitle().toStdString();
    MainMenu* m = mainMenu;
    EXPECT_EQ(m->actionConnectSingle->text(), "Disconnect");
    EXPECT_EQ(m->actionConnectSingle->shortcut(), QKeySequence("Alt+D"));
    EXPECT_FALSE(m->actionConnectLive->isVisible());
    EXPECT_TRUE(m->actionSaveFIT->isVisible());
    // Visible and enabled are separate states here: single-frame mode shows the entry but keeps it
    // grey, while live mode hides it.
    EXPECT_FALSE(m->actionSaveFIT->isEnabled());
    EXPECT_TRUE(m->actionPHDLink->isVisible());
    EXPECT_TRUE(m->menuPlanner->isEnabled());
    EXPECT_FALSE(m->menuZoom->isEnabled());
    EXPECT_TRUE(m->actionFilterWheelControl->isEnabled());
    EXPECT_TRUE(window->tempTimer->isActive()) << "a cooled camera starts the temperature readout";
    EXPECT_EQ(ix.planState, PlanIdle);
    EXPECT_EQ(ix.expState, ExpIdle);
    EXPECT_TRUE(traced("TARVO", "skip ULVO warning"));
    EXPECT_TRUE(pilot->boxTexts.isEmpty());

    disconnect();
    EXPECT_TRUE(
        window->windowTitle().endsWith("Cam-ID: [-]   FPGA.A:[-]  FPGA.B:[-] FirmWare:[-] USB[-] Conn[-]" + build));
    EXPECT_EQ(ix.camId, "-");
    EXPECT_FALSE(window->tempTimer->isActive());
    EXPECT_EQ(m->actionConnectSingle->text(), "Connect to Single");
    EXPECT_TRUE(m->actionConnectLive->isVisible());
    EXPECT_FALSE(m->menuPlanner->isEnabled());
    EXPECT_FALSE(m->actionFilterWheelControl->isEnabled());
    EXPECT_TRUE(m->actionOpenVideo->isEnabled());
    // Without a camera a head must be neither open nor able to open, so both states are checked
    // for every section.
    for (QPushButton* head : mgrMenu->heads())
        EXPECT_FALSE(head->isCheckable() || head->isChecked()) << head->objectName().toStdString();

    connectLive();
    // The mirror image of the single-frame checks: zoom is available, while the planner, the FIT
    // entry and the PHD entry are not.
    EXPECT_EQ(m->actionConnectLive->text(), "Disconnect");
    EXPECT_FALSE(m->actionConnectSingle->isVisible());
    EXPECT_TRUE(m->menuZoom->isEnabled());
    EXPECT_FALSE(m->menuPlanner->isEnabled());
    EXPECT_FALSE(m->actionSaveFIT->isVisible());
    EXPECT_FALSE(m->actionPHDLink->isVisible());
    EXPECT_TRUE(window->windowTitle().contains("FirmWare:[20-10-5]"));
}

TEST_F(Connect, FlashBlockIsCheckedWhenTheCameraOffersIt)
{
    struct Case {
        const char* camera;
        QStringList boxes;
        const char* statusNote;
        const char* trace;
    };
    // A block of one repeated byte counts as empty and leads to a status note without a box. A
    // corrupt block gives a box, followed by a second one for the limited cooling. A null trace
    // means that no line is checked.
    const Case cases[] = {
        {R"("flash":"emptyFF")", {}, "can not verify flash", "skip ULVO warning"},
        {R"("flash":"empty00")", {}, "can not verify flash", "skip ULVO warning"},
        {R"("flash":"corrupt","coolingLimited":true)",
         {"Camera [KV16000 Pro-A1B2C3D4] Flash Error",
          "Camera [KV16000 Pro-A1B2C3D4] may not able to achieve maximum cooling power"},
         "",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        start(mono(c.camera));
        connectSingle();
        // Compares the whole list, so an extra box or another order fails as well.
        EXPECT_EQ(pilot->boxTexts, c.boxes);
        EXPECT_EQ(window->statusCount->text(), c.statusNote);
        if (c.trace) {
            EXPECT_TRUE(traced("TARVO", c.trace));
        }
        finish();
    }
    // Without the status control nothing is read.
    start(colour());
    connectSingle();
    EXPECT_TRUE(traced("TARVO", "skip ULVO check"));
    EXPECT_FALSE(calls().contains("KAVRINReadInitConfigFlash"));
}

// --- the side panel ----------------------------------------------------------------------

TEST_F(Connect, SingleFramePanelShowsTheCameraRanges)
{
    start(mono());
    connectSingle();
    Ui::ManagementMenu* p = panel();
    EXPECT_EQ(ix.workMode, WorkPreview);
    EXPECT_TRUE(p->head_preview->isChecked());
    EXPECT_TRUE(p->head_screenView->isChecked());
    EXPECT_TRUE(p->head_hist->isChecked());
    EXPECT_FALSE(p->head_focus->isChecked());
    EXPECT_TRUE(p->head_focus->isCheckable());
    EXPECT_FALSE(p->head_save->isCheckable());
    EXPECT_TRUE(p->grpBox_liveImageFormat->isHidden());
    EXPECT_FALSE(p->grpBox_capture->isHidden());
    // Preview, focus and capture have a gain slider each, but there is one gain, so the three must
    // agree in range and value.
    for (QSlider* s : {p->hSlider_gain_preview, p->hSlider_gain_focus, p->hSlider_gain_capture}) {
        EXPECT_EQ(s->maximum(), 100);
        EXPECT_EQ(s->value(), 1);
    }
    EXPECT_EQ(p->hSlider_offset_capture->maximum(), 255);
    EXPECT_EQ(p->lineEdit_gain_preview->text(), "1");
    EXPECT_EQ(p->lineEdit_exposure_preview->text(), "20");
    EXPECT_EQ(p->pBtn_expUnit_capture->text(), "ms");
    // The button shows 1x1 although ix.binx already stands at the largest binning, which belongs
    // to Preview.
    EXPECT_TRUE(p->bin1x1->isChecked());
    EXPECT_FALSE(p->bin4x4->isHidden());
    EXPECT_TRUE(p->comboBox_readmode_capture->isHidden());
    EXPECT_TRUE(p->comboBox_color_capture->isHidden()) << "monochrome";
    // The edits show the full frame; opening Preview then set its binned region.
    EXPECT_EQ(p->lineEdit_sizex_screenView->text(), "640");
    // With a binning of 4 the region is 640 / 4 = 160 pixels wide, while the edit above still
    // shows 640.
    EXPECT_EQ(ix.roi.sizex, 640u / ix.binx);
    EXPECT_TRUE(p->lineEdit_sizex_screenView->isHidden());
    EXPECT_EQ(ix.appliedBits, 16);

    disconnect();
    for (QPushButton* head : mgrMenu->heads())
        EXPECT_FALSE(head->isChecked()) << head->objectName().toStdString();
    // The live groups are hidden only while a single-frame connection lasts.
    EXPECT_FALSE(p->grpBox_liveImageFormat->isHidden());
}

TEST_F(Connect, LivePanelShowsTheCameraRangesAndSendsTheValues)
{
    start(colour());
    connectLive();
    Ui::ManagementMenu* p = panel();
    EXPECT_TRUE(p->head_liveimageformat->isChecked());
    EXPECT_TRUE(p->head_livecamerasetup->isChecked());
    EXPECT_TRUE(p->head_liveimagesetup->isChecked());
    EXPECT_TRUE(p->head_hist->isChecked());
    EXPECT_FALSE(p->head_save->isChecked());
    EXPECT_TRUE(p->head_save->isCheckable());
    EXPECT_TRUE(p->grpBox_preview->isHidden());
    EXPECT_EQ(p->comBoxLiveBin->count(), 4);
    EXPECT_EQ(p->comBoxLiveBits->currentText(), "RAW8");
    EXPECT_EQ(p->comBoxLiveColor->currentText(), "OFF");
    EXPECT_FALSE(p->comBoxLiveColor->isHidden());
    EXPECT_EQ(p->sliderLiveGain->maximum(), 500);
    // Integer sliders carry these values in tenths: the camera's -1.5 becomes -15, and a gamma of
    // 1 becomes 10 on the slider and "1.0" in the edit.
    EXPECT_EQ(p->sliderLiveBrightness->minimum(), -15);
    EXPECT_EQ(p->sliderLiveBrightness->maximum(), 15);
    EXPECT_EQ(p->lineEditLiveBrightness->text(), "0.0");
    EXPECT_EQ(p->sliderLiveGamma->value(), 10);
    EXPECT_EQ(p->lineEditLiveGamma->text(), "1.0");
    EXPECT_EQ(p->lineEditLiveWBR->text(), "32");
    EXPECT_EQ(p->comBoxLiveUnit->currentIndex(), 0);
    // 20000 microseconds are 20 in the first unit, milliseconds.
    EXPECT_EQ(p->sliderLiveExposure->value(), 20);
    EXPECT_EQ(p->comBoxLiveDDR->currentText(), "ON");
    EXPECT_EQ(p->comBoxLiveAMPV->currentText(), "OFF");
    EXPECT_EQ(p->hSlider_bPos->value(), window->liveBPos);
    EXPECT_EQ(p->hSlider_wPos->value(), window->liveWPos);
    // The stored values reached the camera.
    EXPECT_EQ(sdk::GetKAVRINParam(camHandle, CONTROL_GAIN), 1);
    EXPECT_EQ(sdk::GetKAVRINParam(camHandle, CONTROL_WBR), 32);
    EXPECT_EQ(sdk::GetKAVRINParam(camHandle, CONTROL_EXPOSURE), 20000);
    EXPECT_EQ(sdk::GetKAVRINParam(camHandle, CONTROL_TRANSFERBIT), 8);
    EXPECT_EQ(ix.appliedBinX, 1u);

    // The DDR and AMPV lists are filled on connect. A second connect must not append ON and OFF
    // again, which would give four entries.
    disconnect();
    connectLive();
    EXPECT_EQ(p->comBoxLiveDDR->count(), 2);
    EXPECT_EQ(p->comBoxLiveAMPV->count(), 2);
}

TEST(PanelValues, SingleFrameExposureRows)
{
    struct Case {
        double us;
        double stored;
        int preview, focus, capture;
        bool seconds;
    };
    // 500 us is raised to 1000, shown as 1 ms. At 5 s preview and capture show 5000 ms, but focus
    // stops at 3600. At 20 s preview stops at 10000 ms and capture changes to 20 seconds. The
    // stops concern the display only: the stored value stays at 20000000.
    for (const Case& c :
         {Case {500, 1000, 1, 1, 1, false}, Case {100000, 100000, 100, 100, 100, false},
          Case {5000000, 5000000, 5000, 3600, 5000, false}, Case {20000000, 20000000, 10000, 3600, 20, true}}) {
        const SingleExposureView v = singleExposureView(c.us);
        EXPECT_EQ(v.storedUs, c.stored) << c.us;
        EXPECT_EQ(v.preview, c.preview) << c.us;
        EXPECT_EQ(v.focus, c.focus) << c.us;
        EXPECT_EQ(v.capture, c.capture) << c.us;
        EXPECT_EQ(v.captureInSeconds, c.seconds) << c.us;
    }
}

TEST(PanelValues, LiveExposureRow)
{
    struct Case {
        double us;
        double stored;
        int unit, min, max, value;
    };
    // 999999 us is cut, not rounded, to 999 ms. From 1000000 us on the row counts seconds up to
    // 1200, and from 1200 s on minutes from 20 to 60. 4000000000 us is stored as 3600000000, one
    // hour, and 10 us as 1000.
    for (const Case& c : {Case {999999, 999999, 0, 1, 1000, 999}, Case {1000000, 1000000, 1, 1, 1200, 1},
                          Case {1100000000, 1100000000, 1, 1, 1200, 1100}, Case {1200000000, 1200000000, 2, 20, 60, 20},
                          Case {4000000000.0, 3600000000.0, 2, 20, 60, 60}, Case {10, 1000, 0, 1, 1000, 1}}) {
        const LiveExposureView v = liveExposureView(c.us);
        EXPECT_EQ(v.storedUs, c.stored) << c.us;
        EXPECT_EQ(v.unitIndex, c.unit) << c.us;
        EXPECT_EQ(v.minimum, c.min) << c.us;
        EXPECT_EQ(v.maximum, c.max) << c.us;
        EXPECT_EQ(v.value, c.value) << c.us;
    }
}

// --- reconnect, read-mode numbers, stored ranges, capabilities -----------------------

TEST_F(Connect, ReconnectForgetsEveryAppliedControl)
{
    start(mono());
    connectSingle();
    ASSERT_TRUE(ix.camConnected);
    // Once lastApplied equals the value, a control counts as already sent. If that outlived the
    // disconnect, the next connect would skip it and the camera would run at its own setting.
    for (CameraControl* c : ix.controls())
        c->lastApplied = c->value;  // as if every control had been sent
    disconnect();
    for (CameraControl* c : ix.controls())
        EXPECT_TRUE(c->needsSend()) << "a new handle runs at its own values until each is sent";
}

TEST_F(Connect, ReadModeEntriesKeepTheirNumbersWhenANameFails)
{
    // Refuses the first name query, which is that of read mode 0. The dialog is left with Wide and
    // Half, so entry 0 stands for read mode 1 and index and number no longer agree.
    start(mono(), "GetKAVRINReadModeName:1");
    pilot->readModeChoice = 0;  // the first entry shown: "Wide", read mode 1
    connectSingle();
    ASSERT_TRUE(ix.camConnected);
    ASSERT_EQ(window->readModeDlg->ui->comboBox_readmode->itemText(0), "Wide");
    EXPECT_EQ(ix.camReadMode, 1);
    // The journal prints the handle as a pointer, so the expected line is built from the same
    // format.
    const QString h = QString::asprintf("%p", camHandle);
    QStringList sends;
    for (const QString& l : readLines(journal()))
        if (l.startsWith("SetKAVRINReadMode("))
            sends << l;
    // Guards last(), which must not be called on an empty list.
    ASSERT_FALSE(sends.isEmpty());
    // The connect sends the read mode more than once. The last send decides how the camera runs,
    // and it has to carry the number 1 and not the combo index 0.
    EXPECT_EQ(sends.last(), QString("SetKAVRINReadMode(%1, 1) = 0").arg(h));
}

TEST_F(Connect, StoredValuesOutsideTheCameraRangeAreClamped)
{
    start(mono());
    connectSingle();
    // Both values lie outside the camera's range, whose gain ends at 100. They bypass the sliders,
    // which could not take them, and reach the file unchanged at the disconnect.
    ix.Gain.value = 500;
    ix.Offset.value = -40;
    disconnect();  // the group now holds values the camera cannot take
    connectSingle();
    ASSERT_TRUE(ix.foundCam);
    EXPECT_EQ(ix.Gain.value, ix.Gain.max);
    EXPECT_EQ(ix.Offset.value, ix.Offset.min);
    // The placeholder for the maximum occurs twice and both places get the same number. Six
    // decimals are needed to match the traced text exactly.
    EXPECT_TRUE(traced("TARVOWARNING", QString("CONTROL_GAIN stored value 500.000000 outside %1..%2, set to %2")
                                           .arg(ix.Gain.min, 0, 'f', 6)
                                           .arg(ix.Gain.max, 0, 'f', 6)));
}

TEST_F(Connect, SwitchesOfAMissingCapabilityAreCleared)
{
    start(colour());
    connectSingle();
    ASSERT_TRUE(ix.isColor);
    // Set as if colour had been in use. ix outlives the connection, so without a reset the
    // monochrome camera would start with colour conversion switched on.
    ix.ConvertColor = ix.ColorOnOff = ix.appliedColorOnOff = 1;
    ix.gpsOn = 1;
    disconnect();
    replug(mono());
    connectSingle();
    EXPECT_FALSE(ix.isColor);
    EXPECT_EQ(ix.ConvertColor, 0);
    EXPECT_EQ(ix.ColorOnOff, 0);
    EXPECT_EQ(ix.appliedColorOnOff, 0);
    EXPECT_EQ(ix.bayerPattern, 0);
    EXPECT_EQ(ix.gpsOn, 0);
}

TEST_F(Connect, LanguageChangeRebuildsTheTitleWithoutTheFlashCheck)
{
    // A corrupt flash block makes the check visible: repeated at the language change, it would add
    // both a journal entry and a box.
    start(mono(R"("flash":"corrupt")"));
    connectSingle();
    ASSERT_TRUE(pilot->boxTexts.contains(QString("Camera [%1] Flash Error").arg(ix.camId)));
    const QString title = window->windowTitle();
    // The connect has already read the block, so the later check compares with this count and not
    // with zero.
    const int flashReads = journalCount("KAVRINReadInitConfigFlash");
    pilot->boxTexts.clear();
    window->changeToEnglish();
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(journalCount("KAVRINReadInitConfigFlash"), flashReads);
    EXPECT_TRUE(pilot->boxTexts.isEmpty());
    disconnect();
    window->changeToEnglish();
    EXPECT_TRUE(window->windowTitle().contains("Cam-ID: [-]")) << qPrintable(window->windowTitle());
}

TEST_F(Connect, ReadModeDialogsAutoConfirmCountsFromItsOwnShowing)
{
    // With this switch on, the read-mode dialog confirms itself after a second. It is set after
    // SetUp() has reset the settings and before the window is built.
    softSetting.autoConnectLive = true;
    start(mono());
    connectSingle();  // the pilot confirms at once; the first second runs on
    ASSERT_TRUE(ix.camConnected);
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    disconnect();
    {
        // The reconnect reads the start-up switches from the file again.
        QSettings ini(TARVO::iniPath(), QSettings::IniFormat);
        ini.setValue("SoftSetting/autoConnectLive", true);
    }
    // A pure delay with events running, so that a timer left over from the first showing would go
    // on counting.
    waitFor([] { return false; }, 400);
    pilot.reset();  // nobody answers the second dialog
    QElapsedTimer second;
    second.start();
    connectSingle();
    // A leftover timer would confirm about 600 ms into the second showing, as 400 of its 1000 ms
    // are gone by then. The limit of 900 rules that out and leaves some room for timer inaccuracy.
    EXPECT_GE(second.elapsed(), 900) << "confirmed by the first showing's timer after " << sinceFirst.elapsed();
    EXPECT_TRUE(ix.camConnected);
}

TEST_F(Connect, CameraLeftOpenUnderAStuckThreadIsClosedOnceItEnds)
{
    // With the cancel refused, the disconnect cannot break off the running read-out, so the
    // download thread outlasts it.
    start(mono(), "CancelKAVRINExposingAndReadout");
    connectSingle();
    ASSERT_TRUE(ix.camConnected);
    // Shortens the time the disconnect waits for the thread, so that it gives up within the test.
    window->threadStopTimeoutMs = 200;
    const QByteArray id = ix.camId.toLatin1();
    // A control function of the simulator, looked up by name in the loaded library. 1 holds back
    // the camera's frames and 0 lets them go again.
    auto pause = reinterpret_cast<int (*)(const char*, int)>(sdkLibrary.resolve("kavrinSimPauseFrames"));
    ASSERT_TRUE(pause);
    ASSERT_EQ(pause(id.constData(), 1), 0);
    panel()->head_preview->setCheckable(true);
    panel()->head_preview->click();
    pilot->answer = QMessageBox::Yes;
    // The click below does not return while the exposure runs, so the disconnect is scheduled
    // beforehand and fires from inside it. After 300 ms the 20 ms exposure is over and the thread
    // waits for the held frame.
    QTimer::singleShot(300, [&] { disconnect(); });
    panel()->pBtn_preview->click();  // ends with the disconnect
    EXPECT_FALSE(ix.camConnected);
    EXPECT_TRUE(window->downloadThreadAlive()) << "the read-out is held";
    // Closing now would take the handle away from a thread still inside an SDK call, so the window
    // counts as disconnected while the camera stays open.
    EXPECT_EQ(journalCount("CloseKAVRIN"), 0);
    ASSERT_EQ(pause(id.constData(), 0), 0);
    // Once the frame is released the thread ends, and the postponed close follows while events are
    // processed. Exactly one close is expected.
    ASSERT_TRUE(waitFor([&] { return journalCount("CloseKAVRIN") == 1; }));
    connectSingle();
    EXPECT_TRUE(ix.camConnected) << "the camera opens again";
}

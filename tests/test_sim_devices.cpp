// Device events and the camera chooser against the simulated SDK: the device
// row, the event counters and the debug pane; the unplug of the open camera
// during an exposure and a live stream; the chooser's probes, OK and Cancel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/appPaths.h"
#include "camera/cameraChooser.h"
#include "camera/cameraSdk.h"
#include "camera/liveCapThread.h"
#include "camera/readMode.h"
#include "camera/sdkEvents.h"
#include "kavrin_sim.h"
#include "testSupport.h"
#include "ui_cameraChooser.h"
#include "ui_managementMenu.h"
#include "ui_readMode.h"
#include "ui_tarvo.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

namespace {

// The id the simulator gives the camera described by mono(), which sets no serial. The tests
// compare it with ix.camId and pass it to plug() and unplug().
const char* const kMonoId = "KV16000 Pro-A1B2C3D4";

// Answers the modal dialogs: message boxes with Yes (or OK), the read-mode
// dialog with OK. `onBox` runs first when a box shows.
class ModalPilot : public QObject {
public:
    // A modal dialog blocks the code that opened it inside a nested event loop, so the answer has
    // to come from a timer running in that loop.
    ModalPilot()
    {
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(2);
    }
    // Texts of the answered message boxes in the order they appeared. Since the boxes are closed
    // unseen, a test reads this list to learn whether a question was asked.
    QStringList boxTexts;
    // Runs while the box is still open, so a test can cause events in the middle of a modal call.
    // It may stay empty.
    std::function<void(const QString&)> onBox;

private:
    void tick()
    {
        // onBox may process events, which may fire this timer again.
        if (busy_)
            return;
        // Null when no modal widget is open; both casts below then give null and the tick does
        // nothing. The camera chooser matches neither cast, so it stays open for the test to
        // drive.
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            // Without this flag a nested tick would find the same box again, record its text twice
            // and enter onBox a second time.
            busy_ = true;
            boxTexts << box->text();
            if (onBox)
                onBox(box->text());
            // Yes is tried first so that a question is confirmed. button() returns null when the
            // box lacks that standard button, hence the fallback to OK.
            QAbstractButton* b = box->button(QMessageBox::Yes);
            if (!b)
                b = box->button(QMessageBox::Ok);
            // A box with neither button is closed through done(), since otherwise its nested loop
            // would keep the test waiting.
            if (b)
                b->click();
            else
                box->done(0);
            busy_ = false;
        } else if (auto* dlg = qobject_cast<ReadMode*>(w)) {
            dlg->ui->okpBtn_readmode->click();
        }
    }
    QTimer timer_;
    bool busy_ = false;
};

// Small read modes keep frames quick.
std::string mono(const std::string& extra = std::string())
{
    // `extra` holds raw JSON members without a leading comma: "a":1 turns the tail into ],"a":1}.
    // The order of the modes matters, because the chooser test expects three entries with Full
    // selected first.
    return R"({"profile":"cooled-mono","maxFps":200,"readModes":[)"
           R"({"name":"Full","width":640,"height":480},)"
           R"({"name":"Wide","width":800,"height":400},)"
           R"({"name":"Half","width":320,"height":240}])" +
           (extra.empty() ? std::string() : "," + extra) + "}";
}

std::string oneMode(const std::string& serial)
{
    // The serial is pasted in unescaped, so it must hold no quote or backslash. The single read
    // mode is what makes the chooser disable its read-mode box.
    return R"({"profile":"cooled-mono","serial":")" + serial +
           R"(","readModes":[{"name":"Only","width":320,"height":240}]})";
}

std::string colour()
{
    // Small sits at index 1. The chooser tests rely on that position, both when they select it and
    // when the stored ReadMode=1 should pre-select it.
    return R"({"profile":"colour-cmos","maxFps":200,"readModes":[)"
           R"({"name":"Normal","width":640,"height":360},{"name":"Small","width":320,"height":180}]})";
}

QStringList readLines(const QString& path)
{
    // A file that cannot be opened, such as a journal not written yet, counts as having no lines,
    // so callers see a count of 0 and not an error.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    // Polls `done` while running the event loop, so queued device reports reach the window on this
    // thread. The condition is tested first: if it already holds, no events are processed. Returns
    // false once `ms` milliseconds have passed.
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

// Gives each test its own temporary folder, simulator set-up and main window. A test calls start()
// first, then acts through the menus and the simulator's extra functions, and waits with waitFor()
// because reports arrive through the event loop. Results are read from the window, the global
// camera state and the SDK journal.
class Devices : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appDir.isValid());
        setApplicationFolderForTests(appDir.path());
        // Some tests switch on testMode in this global object, and a failed ASSERT returns before
        // the line that switches it off again.
        softSetting.reset();
        // Process-wide for the run: each test starts from an empty list.
        deviceStatus.clear();
        // The tests compare these counters with absolute numbers, so a count carried over from an
        // earlier test would break them.
        pnpEventCount = transferErrorCount = 0;
    }

    void TearDown() override
    {
        // The pilot goes first: its onBox may hold references to locals of the finished test body,
        // and the steps below may process events.
        pilot.reset();
        if (window) {
            if (cameraChooser && cameraChooser->isVisible())
                cameraChooser->close();
            // The disconnect comes while the SDK resource and the window still exist; the release
            // and the window's destruction follow in that order.
            if (ix.camConnected)
                window->requestConnection(-1);
            sdk::ReleaseKAVRINResource();
            window.reset();
        }
        // Objects handed to deleteLater() may still be waiting, as no outer event loop runs
        // between tests. They are destroyed here, before the application folder is switched back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setApplicationFolderForTests(QString());
        for (const QByteArray& v : vars)
            qunsetenv(v.constData());
    }

    void setEnv(const char* name, const QByteArray& value)
    {
        // The name is remembered so that TearDown can unset it. Setting the same name twice is
        // harmless, since unsetting it again does nothing.
        qputenv(name, value);
        vars.push_back(name);
    }

    void start(const std::vector<std::string>& cameras, const char* fail = nullptr)
    {
        // Joins the camera objects with commas: two cameras A and B give {"cameras":[A,B]}, and an
        // empty vector gives an empty array.
        std::string list;
        for (const std::string& c : cameras)
            list += (list.empty() ? "" : ",") + c;
        const QString path = appDir.filePath("sim.json");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string text = "{\"cameras\":[" + list + "]}";
        f.write(text.data(), qint64(text.size()));
        f.close();
        // The variables are set before the library is loaded below, so it finds them whenever it
        // first reads them.
        setEnv("KAVRIN_SIM_CONFIG", path.toLocal8Bit());
        setEnv("KAVRIN_SIM_JOURNAL", journal().toLocal8Bit());
        setEnv("KAVRIN_SIM_TRACE", trace().toLocal8Bit());
        setEnv("KAVRIN_SIM_TIME_SCALE", "10");
        // `fail` names the SDK entry that should fail, for example "OpenKAVRIN". The variable is
        // written even without one, which overrides a value inherited from the shell.
        setEnv("KAVRIN_SIM_FAIL", fail ? fail : "");
        // No SDK object may be left from an earlier test; this one has to load its own with the
        // variables set above.
        ASSERT_EQ(cameraSdk.load(), nullptr);
        createCameraSdk(testsupport::binDir() + "/libkavrin.so");
        ASSERT_TRUE(cameraSdk.load()->isLoaded());
        window = std::make_unique<TARVO>();
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        pilot = std::make_unique<ModalPilot>();
    }

    template <typename F>
    F simFunction(const char* name)
    {
        // The cast is unchecked, so F must match the C signature of the function exactly.
        // resolve() returns null for a name the library does not export.
        return reinterpret_cast<F>(sdkLibrary.resolve(name));
    }
    int unplug(const QString& id)
    {
        // The temporary byte array lives until the call returns, so the pointer is valid for that
        // long. The tests expect 0 on success, and then wait for the report to reach the window.
        return simFunction<int (*)(const char*)>("kavrinSimUnplug")(id.toLatin1().constData());
    }
    int plug(const QString& id)
    {
        return simFunction<int (*)(const char*)>("kavrinSimPlug")(id.toLatin1().constData());
    }
    QString attach(const std::string& json)
    {
        // The simulator writes the new camera's id into this buffer. A failed attach gives an
        // empty string, which callers check before using the id.
        char id[KAVRIN_ID_LEN] = {};
        if (simFunction<int (*)(const char*, char*)>("kavrinSimAttach")(json.c_str(), id) != 0)
            return QString();
        return QString::fromLatin1(id);
    }

    QString journal() const { return appDir.filePath("sdk.journal"); }
    QString trace() const { return appDir.filePath("sdk.trace"); }

    QStringList calls() const
    {
        // Keeps the part before the bracket: "OpenKAVRIN(...) = 0" becomes "OpenKAVRIN". For a
        // line without a bracket indexOf() gives -1, and left(-1) returns the whole line.
        QStringList names;
        for (const QString& line : readLines(journal()))
            names << line.left(line.indexOf('('));
        return names;
    }
    QStringList journalLines(const char* entry) const
    {
        // The added bracket makes the match cover the whole entry name, so a longer name with the
        // same beginning is not counted. Lines keep their arguments and result, and the file is
        // read anew on each call, so counts are current.
        QStringList out;
        for (const QString& line : readLines(journal()))
            if (line.startsWith(QLatin1String(entry) + "("))
                out << line;
        return out;
    }
    bool traced(const QString& text) const
    {
        // Matches the message from the "| " separator to the end of the line. Trailing spaces
        // therefore count, as in "already connected ".
        for (const QString& line : readLines(trace()))
            if (line.endsWith("| " + text))
                return true;
        return false;
    }

    // In the expected rows a filled digit is a plugged device and an outlined one an unplugged
    // device. The number behind it starts at 1 with the device's first report, even an unplug, and
    // grows with a later plug-in: ①1 becomes ❶2.
    QString row() const { return window->statusDevices->text(); }
    QString pane() const { return window->ui->plainTextEdit_debug->toPlainText(); }
    Ui::CameraChooser* chooser() const { return cameraChooser->ui; }
    QStringList chooserIds() const
    {
        QStringList ids;
        for (int i = 0; i < chooser()->coBox_cameraChooser->count(); ++i)
            ids << chooser()->coBox_cameraChooser->itemText(i);
        return ids;
    }

    // Holds the simulator's config, journal and trace as well as the application's own files, and
    // is deleted together with the fixture.
    QTemporaryDir appDir;
    std::vector<QByteArray> vars;
    std::unique_ptr<TARVO> window;
    std::unique_ptr<ModalPilot> pilot;
};

}  // namespace

// --- device row, counters, debug pane ----------------------------------------------

TEST_F(Devices, PlugReportsDrawTheRowAndCountTheEvents)
{
    // The camera present from the start sends no plug-in report, so the one attached next becomes
    // device 1 in the row.
    start({mono()});
    const QString id = attach(oneMode("NEW1"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(waitFor([&] { return row() == QStringLiteral("❶1 ") && pnpEventCount == 1; }));
    // The plug-in's own report, then the general plug-and-play event.
    EXPECT_EQ(window->statusEvents->text(), "PNP: 1  Err: 0");
    ASSERT_EQ(simFunction<int (*)(const char*, uint32_t, int)>("kavrinSimTransferError")(id.toLatin1(), 7, 0), 0);
    ASSERT_TRUE(waitFor([&] { return transferErrorCount == 1; }));
    // The two kinds of event write the label in different formats, so the text also shows which
    // kind updated it last.
    EXPECT_EQ(window->statusEvents->text(), "P:1 E: 1");

    ASSERT_EQ(unplug(id), 0);
    // Waits for the row alone; the second plug-and-play event may still be on its way. The wait
    // for a count of 3 below covers it.
    ASSERT_TRUE(waitFor([&] { return row() == QStringLiteral("①1 "); }));
    ASSERT_EQ(plug(id), 0);
    ASSERT_TRUE(waitFor([&] { return row() == QStringLiteral("❶2 ") && pnpEventCount == 3; }));
    EXPECT_EQ(window->statusEvents->text(), "PNP: 3  Err: 1");
    EXPECT_FALSE(ix.camConnected) << "a plug-in connects nothing outside the test mode";

    const QStringList lines = pane().split('\n');
    // The whole pane is compared, so order and number of lines matter. The counters run 1/0, then
    // 1/1 after the transfer error, 2/1 after the unplug and 3/1 after the second plug-in.
    const QStringList wanted = {"Cam +  [" + id + "]",       "pnpEvent  [PNP: 1  Err: 0]", "Err  [P:1 E: 1]",
                                "Cam -  [" + id + "]",       "pnpEvent  [PNP: 2  Err: 1]", "Cam +  [" + id + "]",
                                "pnpEvent  [PNP: 3  Err: 1]"};
    EXPECT_EQ(lines, wanted);
}

TEST_F(Devices, NinthDeviceShowsItsNumber)
{
    start({mono()});
    QStringList ids;
    for (int i = 0; i < 9; ++i)
        ids << attach(oneMode("N" + std::to_string(i)));
    ASSERT_FALSE(ids.contains(QString()));
    // The row is compared once the ninth event has been counted. Devices stand in groups of four,
    // and the ninth has no circled digit but a plain 9 with a plus sign.
    ASSERT_TRUE(waitFor([&] { return pnpEventCount == 9; }));
    EXPECT_EQ(row(), QStringLiteral("❶1 ❷1 ❸1 ❹1 | ❺1 ❻1 ❼1 ❽1 | 9+1 "));
    ASSERT_EQ(unplug(ids.last()), 0);
    ASSERT_TRUE(waitFor([&] { return row().endsWith(QStringLiteral("9\u22121 ")); }));
}

TEST_F(Devices, PlugInWhileConnectedConnectsNothingEvenInTestMode)
{
    start({mono()});
    mainMenu->actionConnectSingle->trigger();
    ASSERT_TRUE(ix.camConnected);
    // Switched on after the manual connect, so that just the plug-in below sees the test mode.
    softSetting.testMode = true;
    const QString id = attach(oneMode("LATE"));
    ASSERT_TRUE(waitFor([&] { return !row().isEmpty(); }));
    EXPECT_TRUE(traced(QString("Cam In [%1] , But Cam[%2] already connected ").arg(id, kMonoId)));
    // The one open belongs to the manual connect; a second line would mean the plug-in had tried
    // to connect too.
    EXPECT_EQ(journalLines("OpenKAVRIN").size(), 1);
    EXPECT_EQ(ix.camId, kMonoId);
    softSetting.testMode = false;
}

TEST_F(Devices, PlugInWithoutACameraConnectsInTestMode)
{
    start({mono()});
    // The camera is taken away first so that plugging it in produces a report. No menu action is
    // triggered, so the connection can come from that report alone.
    ASSERT_EQ(unplug(kMonoId), 0);
    ASSERT_TRUE(waitFor([&] { return row() == QStringLiteral("①1 "); }));
    softSetting.testMode = true;
    ASSERT_EQ(plug(kMonoId), 0);
    // The test mode also starts a capture after the connect.
    ASSERT_TRUE(waitFor([&] { return bool(ix.camConnected); }));
    EXPECT_EQ(ix.camId, kMonoId);
    EXPECT_EQ(ix.camStreamMode, StreamSingle);
    // Lets the capture finish before the test mode is switched off and TearDown disconnects.
    EXPECT_TRUE(waitFor([&] { return ix.expState == ExpIdle; }, 10000));
    softSetting.testMode = false;
}

// --- unplug ---------------------------------------------------------------------

TEST_F(Devices, UnplugDuringAnExposureDisconnectsWithoutAsking)
{
    start({mono()});
    mainMenu->actionConnectSingle->trigger();
    ASSERT_TRUE(ix.camConnected);
    mgrMenu->ui->head_capture->setCheckable(true);
    mgrMenu->ui->head_capture->click();
    ix.ExpTime.value = 20e6;  // 2 s at the time scale of 10: the unplug comes first
    QSignalSpy disconnected(window.get(), SIGNAL(disconnect_camera()));
    // The click below does not return until the capture has ended, so the unplug is scheduled
    // beforehand and fires from the event loop that runs during the 2 s exposure.
    QTimer::singleShot(300, [&] { EXPECT_EQ(unplug(kMonoId), 0); });
    mgrMenu->ui->pBtn_capture->click();  // returns once the capture has ended
    ASSERT_TRUE(waitFor([&] { return !ix.camConnected && disconnected.count() == 1; }));
    EXPECT_EQ(camHandle, nullptr);
    EXPECT_EQ(ix.expState, ExpIdle);
    EXPECT_EQ(ix.frameStatus, FrameFailed);
    EXPECT_FALSE(window->downloadThreadAlive());
    // The pilot would have answered this question with Yes and the disconnect would have gone
    // ahead anyway, so the recorded texts are what tells the two cases apart.
    EXPECT_FALSE(pilot->boxTexts.contains("Warning: A task is running,Are you sure you want to disconnect?"))
        << pilot->boxTexts.join('|').toStdString();
    EXPECT_EQ(journalLines("CloseKAVRIN").size(), 1);
    EXPECT_EQ(row(), QStringLiteral("①1 "));

    // The skip was for that disconnect only: a busy disconnect later asks again.
    ASSERT_EQ(plug(kMonoId), 0);
    ASSERT_TRUE(waitFor([&] { return row() == QStringLiteral("❶2 "); }));
    mainMenu->actionConnectSingle->trigger();
    ASSERT_TRUE(ix.camConnected);
    // Makes the window count as busy without running a plan. The same menu action then
    // disconnects, as a camera is connected, and the pilot's Yes lets it proceed.
    ix.planState = PlanRunning;
    mainMenu->actionConnectSingle->trigger();
    EXPECT_TRUE(pilot->boxTexts.contains("Warning: A task is running,Are you sure you want to disconnect?"));
    EXPECT_FALSE(ix.camConnected);
}

TEST_F(Devices, UnplugDuringTheLiveStreamStopsItAndDisconnects)
{
    start({colour()});
    mainMenu->actionConnectLive->trigger();
    ASSERT_TRUE(ix.camConnected);
    ASSERT_TRUE(window->liveCapThread && window->liveCapThread->isRunning());
    // Waits for a frame call that returned 0, so the unplug hits a stream that is already
    // delivering frames.
    ASSERT_TRUE(waitFor([&] {
        for (const QString& l : journalLines("GetKAVRINLiveFrame"))
            if (l.endsWith(" = 0"))
                return true;
        return false;
    }));
    // Copied because the disconnect may change ix.camId while the unplug is being handled.
    const QString id = ix.camId;
    ASSERT_EQ(unplug(id), 0);
    ASSERT_TRUE(waitFor([&] { return !ix.camConnected; }));
    EXPECT_EQ(camHandle, nullptr);
    ASSERT_TRUE(window->liveCapThread);
    EXPECT_FALSE(window->liveCapThread->isRunning()) << "a fresh thread object waits for the next start";
    EXPECT_FALSE(window->liveDisplayTimer->isActive());
    EXPECT_FALSE(window->frameCountTimer->isActive());
    EXPECT_FALSE(window->histogramTimer->isActive());
    EXPECT_EQ(journalLines("CloseKAVRIN").size(), 1);
}

TEST_F(Devices, UnplugOfACameraThatIsNotConnectedChangesOnlyTheRowAndThePane)
{
    // The open fails, so camId names a camera that is not connected.
    start({mono()}, "OpenKAVRIN");
    mainMenu->actionConnectSingle->trigger();
    ASSERT_TRUE(pilot->boxTexts.contains("Camera connection failed!"));
    ASSERT_EQ(ix.camId, kMonoId);
    ASSERT_FALSE(ix.camConnected);
    // The failed attempt is in the journal already, so the later check compares with this number
    // and not with zero.
    const int opens = journalLines("OpenKAVRIN").size();
    QSignalSpy disconnected(window.get(), SIGNAL(disconnect_camera()));
    ASSERT_EQ(unplug(kMonoId), 0);
    ASSERT_TRUE(waitFor([&] { return row() == QStringLiteral("①1 "); }));
    // One more round of events gives anything queued behind the row update the chance to run,
    // before the checks that nothing else happened.
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane().contains(QString("Cam -  [%1]").arg(kMonoId)));
    EXPECT_EQ(journalLines("OpenKAVRIN").size(), opens) << "nothing tried to connect";
    EXPECT_EQ(journalLines("ScanKAVRIN").size(), 1);
    EXPECT_EQ(disconnected.count(), 0);
    // Both ids in the message are the same: the comparison is false because the camera is not
    // connected, not because the ids differ.
    EXPECT_TRUE(traced(QString("Cam Out Compare false  [%1] [%1]").arg(kMonoId)));
}

// --- camera chooser ---------------------------------------------------------------

TEST_F(Devices, ChooserListsTheCamerasAndConnectsTheChosenOneInItsModes)
{
    start({mono(), oneMode("ONE"), colour()});
    mainMenu->actionConnectLive->trigger();
    ASSERT_TRUE(cameraChooser->isVisible());
    EXPECT_EQ(cameraChooser->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(ix.camConnected);
    const QStringList ids = chooserIds();
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids[0], kMonoId);
    // The fill probed the first camera: its read modes, the first selected.
    EXPECT_EQ(journalLines("OpenKAVRIN").size(), 1);
    EXPECT_EQ(chooser()->comboBox_readmode->count(), 3);
    EXPECT_EQ(chooser()->comboBox_readmode->currentText(), "Full");
    EXPECT_TRUE(chooser()->comboBox_readmode->isEnabled());
    EXPECT_TRUE(chooser()->okBtn_cameraChooser->isEnabled());
    EXPECT_EQ(camHandle, nullptr);

    // Changing the index probes the newly selected camera before the call returns, so the results
    // can be checked without waiting.
    chooser()->coBox_cameraChooser->setCurrentIndex(1);  // one read mode
    EXPECT_FALSE(chooser()->comboBox_readmode->isEnabled());
    EXPECT_EQ(ix.camReadMode, 0);

    chooser()->coBox_cameraChooser->setCurrentIndex(2);
    EXPECT_EQ(chooser()->comboBox_readmode->count(), 2);
    chooser()->comboBox_readmode->setCurrentIndex(1);
    EXPECT_EQ(ix.camReadMode, 1) << "the selection counts at once";
    // Compares totals, so a probe that left its camera open would show up as one close too few.
    EXPECT_EQ(journalLines("OpenKAVRIN").size(), journalLines("CloseKAVRIN").size()) << "every probe closes its camera";

    QSignalSpy viaChooser(cameraChooser, SIGNAL(connect_camera()));
    chooser()->okBtn_cameraChooser->click();
    ASSERT_TRUE(ix.camConnected);
    EXPECT_EQ(viaChooser.count(), 1);
    EXPECT_EQ(ix.camId, ids[2]);
    EXPECT_FALSE(cameraChooser->isVisible()) << "the connected window closes it";
    // Formats the handle as the journal prints it, so the lines below can be matched to the camera
    // that is connected now and not to a probed one.
    const QString h = QString::asprintf("%p", camHandle);
    const QStringList setModes = journalLines("SetKAVRINReadMode");
    ASSERT_FALSE(setModes.isEmpty());
    // The last entry is the one that counts, since probes may have set read modes earlier.
    EXPECT_EQ(setModes.last(), QString("SetKAVRINReadMode(%1, 1) = 0").arg(h));
    EXPECT_TRUE(journalLines("SetKAVRINStreamMode").contains(QString("SetKAVRINStreamMode(%1, 1) = 0").arg(h)));
    EXPECT_EQ(ix.appliedReadMode, 1);
    EXPECT_TRUE(window->liveCapThread->isRunning());
    EXPECT_TRUE(window->liveDisplayTimer->isActive());
    EXPECT_FALSE(traced("Start Live Capture Thread")) << "the chooser's live start writes no trace";
    EXPECT_EQ(journalLines("OpenKAVRIN").size(), journalLines("CloseKAVRIN").size() + 1);
}

TEST_F(Devices, ChooserCancelLeavesNothingOpenAndTheSettingsAsTheyWere)
{
    // A stored group for the colour camera in single-frame mode.
    {
        QFile ini(TARVO::iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[KV678C-0]\nReadMode=1\nGain=77\n");
    }
    // The raw bytes are kept so that a later comparison shows a rewrite of the file even if it
    // left the values equal.
    QFile ini(TARVO::iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    ini.close();

    start({mono(), colour()});
    // Differs from the stored 77, so the test can tell a restored value from one loaded by a
    // probe.
    ix.Gain.value = 5;
    // Taken before the chooser opens, because its first probe already runs while the list is
    // filled.
    const QString idBefore = ix.camId, modelBefore = ix.camModel;
    mainMenu->actionConnectSingle->trigger();
    ASSERT_TRUE(cameraChooser->isVisible());
    chooser()->coBox_cameraChooser->setCurrentIndex(1);
    EXPECT_EQ(ix.Gain.value, 77) << "the probe loads the camera's group";
    EXPECT_EQ(ix.camReadMode, 1) << "the stored read mode is pre-selected";
    EXPECT_EQ(chooser()->comboBox_readmode->currentText(), "Small");
    EXPECT_TRUE(ix.foundCam);
    chooser()->coBox_cameraChooser->setCurrentIndex(0);
    EXPECT_FALSE(ix.foundCam) << "a camera without a group does not keep the other's values";
    EXPECT_EQ(ix.camReadMode, 0);

    chooser()->cancelBtn_cameraChooser->click();
    EXPECT_FALSE(cameraChooser->isVisible());
    EXPECT_EQ(camHandle, nullptr);
    EXPECT_FALSE(ix.camConnected);
    EXPECT_EQ(journalLines("OpenKAVRIN").size(), journalLines("CloseKAVRIN").size());
    EXPECT_EQ(ix.camId, idBefore);
    EXPECT_EQ(ix.camModel, modelBefore);
    EXPECT_EQ(ix.Gain.value, 5);
    EXPECT_FALSE(ix.foundCam);

    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), stored);
    ini.close();
    // A settings write afterwards leaves the probed camera's group alone.
    window->saveParasAsIni();
    QSettings after(TARVO::iniPath(), QSettings::IniFormat);
    EXPECT_EQ(after.value("KV678C-0/Gain").toInt(), 77);
    EXPECT_FALSE(after.childGroups().contains("KV16000 Pro-0"));
}

TEST_F(Devices, CameraTheProbeCannotOpenCanBeConfirmedAndFails)
{
    // The injected failure hits the probe as well as the connect after OK, so the dialog is tested
    // with an empty read-mode list.
    start({mono(), colour()}, "OpenKAVRIN");
    mainMenu->actionConnectSingle->trigger();
    ASSERT_TRUE(cameraChooser->isVisible());
    EXPECT_TRUE(chooser()->okBtn_cameraChooser->isEnabled());
    EXPECT_EQ(chooser()->comboBox_readmode->count(), 0) << "a failed probe lists no read modes";
    chooser()->okBtn_cameraChooser->click();
    EXPECT_TRUE(pilot->boxTexts.contains("Camera Connect Failure!"));
    EXPECT_TRUE(cameraChooser->isVisible()) << "the dialog stays for another choice";
    EXPECT_FALSE(ix.camConnected);
    EXPECT_EQ(camHandle, nullptr);
}

TEST_F(Devices, UnplugDuringTheChoosersMessageBoxIsCarriedOutAfterIt)
{
    // Opening succeeds and the initialisation fails, so the message box appears while the camera
    // already counts as connected.
    start({mono(), colour()}, "InitKAVRIN");
    mainMenu->actionConnectSingle->trigger();
    ASSERT_TRUE(cameraChooser->isVisible());
    QSignalSpy disconnected(window.get(), SIGNAL(disconnect_camera()));
    QSignalSpy connected(cameraChooser, SIGNAL(connect_camera()));
    bool unpluggedInBox = false;
    // Other boxes are ignored by their text. The wait inside runs nested in the pilot's own tick,
    // whose busy flag keeps the box from being answered before the unplug report has arrived.
    pilot->onBox = [&](const QString& text) {
        if (text != "Camera can not connect as init failure!")
            return;
        ASSERT_EQ(unplug(kMonoId), 0);
        // The unplug report arrives while the box is still open.
        waitFor([&] { return row() == QStringLiteral("①1 "); });
        unpluggedInBox = true;
        EXPECT_TRUE(ix.camConnected) << "the disconnect waits for the connect";
    };
    chooser()->okBtn_cameraChooser->click();
    EXPECT_TRUE(unpluggedInBox);
    EXPECT_EQ(connected.count(), 1);
    // The unplug seen inside the box is carried out after the connect has returned, so the
    // disconnect is awaited here and must be signalled once.
    ASSERT_TRUE(waitFor([&] { return disconnected.count() == 1; }));
    EXPECT_FALSE(ix.camConnected);
    EXPECT_EQ(camHandle, nullptr);
    EXPECT_EQ(journalLines("CloseKAVRIN").size(), journalLines("OpenKAVRIN").size());
}

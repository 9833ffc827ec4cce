// The dialogs and threads the main window builds and wires: their widgets by
// name, their signals and slots, and the behaviour they already carry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <mutex>
#include <functional>
#include <memory>
#include <vector>

#include "accessories/about.h"
#include "camera/cameraChooser.h"
#include "camera/cameraSdk.h"
#include "planner/cfwControl.h"
#include "planner/cfwSetup.h"
#include "planner/darkFrameTool.h"
#include "planner/executeCFWOrder.h"
#include "planner/executePlanTable.h"
#include "fakeNeighbourSdk.h"
#include "accessories/favorite.h"
#include "image/flatTable.h"
#include "planner/frameToolCal.h"
#include "planner/frameToolCapCal.h"
#include "accessories/gpsTool.h"
#include "app/ixState.h"
#include "camera/liveCapThread.h"
#include "accessories/phdLink.h"
#include "planner/planner.h"
#include "camera/readMode.h"
#include "accessories/technicalSupport.h"
#include "accessories/tempControl.h"
#include "testSupport.h"
#include "image/videoShowThread.h"

namespace {

// Searches all descendants by object name and type, so a widget of another class under the same
// name also counts as missing. The failure is recorded but the null is still returned, and the
// callers dereference it at once.
template <typename T>
T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// --- Qt message log capture ---------------------------------------------------
std::mutex g_logLock;
// Guarded by g_logLock, because worker threads log as well as the test thread. It is emptied
// before each test.
QStringList g_critical;

// Runs in whichever thread logs the message, hence the lock. Only critical messages are kept; the
// others are dropped.
void captureMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg) {
        std::lock_guard<std::mutex> lock(g_logLock);
        g_critical << message;
    }
}

// Returns a copy made under the lock, so the caller can compare it while other threads go on
// logging.
QStringList criticalLines()
{
    std::lock_guard<std::mutex> lock(g_logLock);
    return g_critical;
}

// --- the stand-in SDK ---------------------------------------------------------
FakeNeighbourSdk* loadFakeSdk()
{
    // Releases the library in use, then loads the fake one through the program's own
    // createCameraSdk, so the code under test calls it as it would the real SDK. A missing entry
    // gives null, which callers check with ASSERT_NE.
    releaseCameraSdk();
    createCameraSdk(testsupport::binDir() + QStringLiteral("/libfake_neighbour_sdk.so"));
    // The library hands out its own state object, so the test sets results and reads counters on
    // the same object that the SDK functions use.
    auto get = reinterpret_cast<FakeNeighbourSdk* (*)()>(sdkLibrary.resolve("fakeNeighbourSdk"));
    if (!get)
        return nullptr;
    FakeNeighbourSdk* s = get();
    // Puts the result code and the call counters back to 0, so that a test counts only its own
    // calls. The last-value fields are not touched; they mean something only after a call has been
    // counted.
    s->result = 0;
    s->osdCalls = 0;
    s->cfwOrders = 0;
    s->setParamCalls = 0;
    s->readModeCalls = 0;
    s->liveCalls = 0;
    s->liveFailEveryOther = false;
    s->traceCount = 0;
    s->lastTrace[0] = '\0';
    return s;
}

// Runs trigger and answers the first message box it opens; returns the box's
// title and text (both empty when none opened).
QPair<QString, QString> answerMessageBox(const std::function<void()>& trigger)
{
    QPair<QString, QString> seen;
    // The trigger blocks while a message box is open, but the box runs its own event loop, where
    // this timer still fires and can close it.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast passes over modal dialogs that are not message boxes and the ticks when none is
        // open.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = {box->windowTitle(), box->text()};
            box->done(QMessageBox::Ok);
        }
    });
    // Has to run before the trigger, since control does not come back from there while a box is
    // open.
    poll.start();
    trigger();
    poll.stop();
    return seen;
}

// Tests the condition before the clock, so one that already holds returns at once. Between tries
// qWait runs the event loop, which keeps timers and queued signals working. Returns false once
// timeoutMs has passed.
template <typename Pred>
bool waitFor(Pred pred, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(2);
    }
    return true;
}

// Starts each test with no SDK loaded, the shared ix state reset and an empty log, and leaves the
// same behind. A test that needs the fake SDK loads it itself.
class Neighbours : public ::testing::Test {
protected:
    void SetUp() override
    {
        releaseCameraSdk();
        ix.reset();
        {
            std::lock_guard<std::mutex> lock(g_logLock);
            g_critical.clear();
        }
        // Keeps the handler that was active before, so that TearDown can put it back.
        previous_ = qInstallMessageHandler(captureMessages);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous_);
        releaseCameraSdk();
        ix.reset();
        // Tests store made-up handles here, and a leftover one would look like an open camera to
        // the next test.
        camHandle = nullptr;
    }

    // Dialogs local to a test body, or held by a unique_ptr, are destroyed before this parent.
    // They detach from it as they go, so it does not delete them a second time.
    QWidget window;  // stands in for the main window as parent
    QtMessageHandler previous_ = nullptr;
};

// --- construction and the wired objects ----------------------------------------

struct NamedWidget {
    const char* name;
    const char* className;
};

// The label is at once the expected class name, the expected object name and the text shown on a
// failure. make returns a new dialog that the caller owns; an empty widget list checks the dialog
// alone.
struct DialogCase {
    const char* label;
    std::function<QDialog*(QWidget*)> make;
    std::vector<NamedWidget> widgets;
};

TEST_F(Neighbours, EachDialogHasTheWidgetsOthersReachByName)
{
    const std::vector<DialogCase> cases = {
        {"Planner", [](QWidget* p) { return new Planner(p); }, {{"pBtn_forceStop_planner", "QPushButton"}}},
        {"Favorite",
         [](QWidget* p) { return new Favorite(p); },
         {{"comboBox_OSD", "QComboBox"},
          {"pBtn_calibrateFrame", "QPushButton"},
          {"pBtn_getRealTemp", "QPushButton"},
          {"pBtn_controlSensorChamberCyclePUMP", "QPushButton"},
          {"spinBox_calConstant", "QSpinBox"}}},
        {"FrameToolCapCal",
         [](QWidget* p) { return new FrameToolCapCal(p); },
         {{"radioButton_CapCalDark", "QRadioButton"},
          {"radioButton_CapCalFlat", "QRadioButton"},
          {"radioButton_CapCalBias", "QRadioButton"},
          {"spinBoxDarkNum", "QSpinBox"},
          {"btnStartDarkCap", "QPushButton"},
          {"pushButton_OpenCalSaveDir", "QPushButton"}}},
        {"FrameToolCal",
         [](QWidget* p) { return new FrameToolCal(p); },
         {{"pBtn_EnableCal", "QPushButton"}, {"rBtn_FrameCal", "QRadioButton"}, {"rBtn_DarkCal", "QRadioButton"}}},
        {"CameraChooser",
         [](QWidget* p) { return new CameraChooser(p); },
         {{"label1_cameraChooser", "QLabel"},
          {"coBox_cameraChooser", "QComboBox"},
          {"label_readmode", "QLabel"},
          {"comboBox_readmode", "QComboBox"},
          {"line", "QFrame"},
          {"logo_cameraChooser", "QPushButton"},
          {"okBtn_cameraChooser", "QPushButton"},
          {"cancelBtn_cameraChooser", "QPushButton"},
          {"label2_cameraChooser", "QLabel"}}},
        {"ReadMode",
         [](QWidget* p) { return new ReadMode(p); },
         {{"grpBox_readmodeSetting", "QGroupBox"},
          {"label_readmode", "QLabel"},
          {"comboBox_readmode", "QComboBox"},
          {"okpBtn_readmode", "QPushButton"}}},
        {"About",
         [](QWidget* p) { return new About(p, QString(), QString()); },
         {{"label_version", "QLabel"}, {"label_SDKVERSION", "QLabel"}, {"label_release", "QLabel"}}},
        {"CFWControl", [](QWidget* p) { return new CFWControl(p); }, {{"comboBox_cfwPos", "QComboBox"}}},
        {"DarkFrameTool", [](QWidget* p) { return new DarkFrameTool(p); }, {}},
        {"gpsTool", [](QWidget* p) { return new gpsTool(p); }, {}},
        {"TempControl", [](QWidget* p) { return new TempControl(p, 0); }, {}},
        {"PHDLink", [](QWidget* p) { return new PHDLink(p); }, {}},
        {"TechnicalSupport", [](QWidget* p) { return new TechnicalSupport(p); }, {}},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Owned by the loop body, so each dialog is gone before the next is built and long before
        // its parent.
        std::unique_ptr<QDialog> dialog(c.make(&window));
        EXPECT_EQ(dialog->parentWidget(), &window);
        // A class without its own Q_OBJECT would report the name of its base class here.
        EXPECT_STREQ(dialog->metaObject()->className(), c.label);
        EXPECT_EQ(dialog->objectName(), QString::fromLatin1(c.label));
        for (const NamedWidget& w : c.widgets) {
            QWidget* found = dialog->findChild<QWidget*>(QString::fromLatin1(w.name));
            // Fatal, since the next line dereferences the widget.
            ASSERT_NE(found, nullptr) << w.name;
            // inherits() also accepts subclasses, so the listed class is the least the widget must
            // be; a QLabel would pass as a QFrame, for example.
            EXPECT_TRUE(found->inherits(w.className)) << w.name << " is " << found->metaObject()->className();
        }
    }
}

TEST_F(Neighbours, SetupDialogIsApplicationModalUnderTheWheelControl)
{
    // Created with new and without an owner in the test: the control belongs to the window and the
    // setup dialog to the control, which is the chain under test.
    auto* control = new CFWControl(&window);
    auto* setup = new CFWSetup(control);
    EXPECT_EQ(setup->windowModality(), Qt::ApplicationModal);
    // QPointer turns null when its object is destroyed, so the deletion can be seen without
    // touching freed memory.
    QPointer<CFWSetup> watch(setup);
    delete control;  // the setup dialog goes with the control dialog
    EXPECT_TRUE(watch.isNull());
}

TEST_F(Neighbours, FormStartStates)
{
    FrameToolCapCal capCal(&window);
    EXPECT_EQ(child<QSpinBox>(&capCal, "spinBoxDarkNum")->minimum(), 1);
    EXPECT_EQ(child<QSpinBox>(&capCal, "spinBoxDarkNum")->maximum(), 10000);
    EXPECT_EQ(child<QSpinBox>(&capCal, "spinBoxDarkNum")->value(), 1);
    EXPECT_TRUE(child<QRadioButton>(&capCal, "radioButton_CapCalDark")->isChecked());
    // No click has set the kind yet, so its start value has to go with the radio button that is
    // checked from the start.
    EXPECT_EQ(capCal.calKind, 0);
    EXPECT_TRUE(capCal.saveFolder.isEmpty());

    CameraChooser chooser(&window);
    EXPECT_FALSE(child<QPushButton>(&chooser, "okBtn_cameraChooser")->isEnabled());
    // Fatal, because the text of entry 0 is read next.
    ASSERT_EQ(child<QComboBox>(&chooser, "coBox_cameraChooser")->count(), 1);
    EXPECT_EQ(child<QComboBox>(&chooser, "coBox_cameraChooser")->itemText(0), QStringLiteral("No Camera"));
    EXPECT_EQ(chooser.size(), QSize(335, 209));
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Camera Chooser"));

    ReadMode readMode(&window);
    EXPECT_TRUE(child<QPushButton>(&readMode, "okpBtn_readmode")->isEnabled());
    EXPECT_FALSE(readMode.autoConfirm);
    EXPECT_EQ(readMode.size(), QSize(291, 183));

    Favorite favorite(&window);
    EXPECT_TRUE(child<QPushButton>(&favorite, "pBtn_controlSensorChamberCyclePUMP")->isCheckable());
    EXPECT_EQ(child<QPushButton>(&favorite, "pBtn_controlSensorChamberCyclePUMP")->text(),
              QStringLiteral("SensorChamberCyclePUMP ON"));
    EXPECT_EQ(child<QSpinBox>(&favorite, "spinBox_calConstant")->value(), 1000);
    // An empty list has no current entry, so building the dialog chooses no display mode.
    EXPECT_EQ(child<QComboBox>(&favorite, "comboBox_OSD")->count(), 0);

    FrameToolCal cal(&window);
    EXPECT_EQ(child<QPushButton>(&cal, "pBtn_EnableCal")->text(), QStringLiteral("Calibration ON"));
    EXPECT_TRUE(child<QRadioButton>(&cal, "rBtn_FrameCal")->isChecked());
}

// --- signals and slots by signature ---------------------------------------------

struct Method {
    const QMetaObject* meta;
    // Chooses the lookup: a slot searched for as a signal, or the reverse, is not found.
    bool signal;
    const char* signature;
};

// Connections made by signature, and slots found by their on_name_signal pattern, are resolved at
// run time. A renamed method would still compile and only fail to connect, so each signature is
// looked up here.
TEST_F(Neighbours, SignalsAndSlotsTheWiringUses)
{
    const std::vector<Method> methods = {
        {&Planner::staticMetaObject, false, "resetUI()"},
        {&Planner::staticMetaObject, false, "camera_connected()"},
        {&Planner::staticMetaObject, false, "cfwSetup_updated()"},
        {&CFWControl::staticMetaObject, true, "changeCFWPosition()"},
        {&CFWControl::staticMetaObject, true, "endCFWProgress()"},
        {&CFWControl::staticMetaObject, false, "filterNames_updated()"},
        {&CFWControl::staticMetaObject, false, "camera_connected()"},
        {&CFWSetup::staticMetaObject, true, "updateFilterNames()"},
        {&About::staticMetaObject, false, "resetUI()"},
        {&Favorite::staticMetaObject, false, "resetUI()"},
        {&Favorite::staticMetaObject, false, "camera_connected()"},
        {&Favorite::staticMetaObject, false, "on_comboBox_OSD_currentIndexChanged(int)"},
        {&gpsTool::staticMetaObject, false, "updateGPSInfo()"},
        {&TempControl::staticMetaObject, false, "resetUI()"},
        {&FrameToolCapCal::staticMetaObject, false, "on_btnStartDarkCap_clicked()"},
        {&FrameToolCapCal::staticMetaObject, false, "on_pushButton_OpenCalSaveDir_clicked()"},
        {&FrameToolCal::staticMetaObject, false, "on_pBtn_EnableCal_clicked()"},
        {&CameraChooser::staticMetaObject, true, "connect_camera()"},
        {&CameraChooser::staticMetaObject, false, "resetUI()"},
        {&CameraChooser::staticMetaObject, false, "on_coBox_cameraChooser_currentIndexChanged(QString)"},
        {&CameraChooser::staticMetaObject, false, "on_comboBox_readmode_currentIndexChanged(int)"},
        {&CameraChooser::staticMetaObject, false, "on_okBtn_cameraChooser_clicked()"},
        {&CameraChooser::staticMetaObject, false, "on_cancelBtn_cameraChooser_clicked()"},
        {&CameraChooser::staticMetaObject, false, "on_logo_cameraChooser_clicked()"},
        {&ReadMode::staticMetaObject, false, "on_comboBox_readmode_currentIndexChanged(int)"},
        {&ReadMode::staticMetaObject, false, "on_okpBtn_readmode_clicked()"},
        {&LiveCapThread::staticMetaObject, true, "gotFPSData()"},
        {&LiveCapThread::staticMetaObject, true, "gotGPSData()"},
        {&LiveCapThread::staticMetaObject, true, "gotHistData()"},
        {&LiveCapThread::staticMetaObject, true, "gotShowData()"},
        {&LiveCapThread::staticMetaObject, true, "gotSaveData()"},
        {&LiveCapThread::staticMetaObject, true, "gotDarkData()"},
        {&LiveCapThread::staticMetaObject, true, "gotCalData()"},
        {&VideoShowThread::staticMetaObject, true, "gotVideoFrame()"},
    };
    for (const Method& m : methods) {
        // The meta-object stores signatures in normalized form, where a const QString& parameter
        // reads QString, so the search text needs the same form.
        const QByteArray sig = QMetaObject::normalizedSignature(m.signature);
        const int index = m.signal ? m.meta->indexOfSignal(sig) : m.meta->indexOfSlot(sig);
        // methodOffset() is the index of the first method the class declares itself. Inherited
        // methods lie below it and a missing one gives -1, so one comparison rejects both.
        EXPECT_GE(index, m.meta->methodOffset()) << m.meta->className() << "::" << m.signature;
    }
    // The live thread's signals stand in their declared order: the main window
    // and the calibration route connect them by name, but tools list them so.
    const QMetaObject& live = LiveCapThread::staticMetaObject;
    const char* order[] = {"gotFPSData()",  "gotGPSData()",  "gotHistData()", "gotShowData()",
                           "gotSaveData()", "gotDarkData()", "gotCalData()"};
    // Seven names make six neighbouring pairs, each compared with the one before it.
    for (int i = 1; i < 7; ++i)
        EXPECT_LT(live.indexOfSignal(order[i - 1]), live.indexOfSignal(order[i]));
}

TEST_F(Neighbours, ThreadsAreQThreads)
{
    // These threads are not started, so destroying the temporaries at once is allowed; Qt aborts
    // when a running QThread is destroyed.
    EXPECT_TRUE(ExecutePlanTable().inherits("QThread"));
    EXPECT_TRUE(ExecuteCFWOrder().inherits("QThread"));
    EXPECT_TRUE(LiveCapThread().inherits("QThread"));
    VideoShowThread player;
    EXPECT_TRUE(player.inherits("QThread"));
    EXPECT_TRUE(player.fileName.isEmpty());
    EXPECT_FALSE(player.stopFlag);
    EXPECT_FALSE(player.finishedFlag);
}

// --- advanced settings: on-screen display and overscan constant ---------------------

TEST_F(Neighbours, OsdSwitchWithoutTheSdkEntryLogsItOnce)
{
    Favorite favorite(&window);
    // Adding to an empty combo box makes entry 0 current. That is one index change for three
    // items, so one log line is expected.
    child<QComboBox>(&favorite, "comboBox_OSD")->addItems({"Disable OSD", "HardwareFrameCounter", "GPS Data"});
    EXPECT_EQ(criticalLines(), QStringList {"EnableKAVRINImageOSD: have no this function !"});
}

TEST_F(Neighbours, OsdSwitchSendsTheChosenModeAndReportsFailure)
{
    FakeNeighbourSdk* fake = loadFakeSdk();
    ASSERT_NE(fake, nullptr);
    // The mode goes to an open camera only.
    ix.camConnected = 1;
    // A made-up handle: non-null marks the camera as open, and no camera stands behind it.
    camHandle = reinterpret_cast<KavrinHandle>(uintptr_t(0x4b560010));
    // Its destructor closes the pretended camera however the test ends. It is declared before the
    // dialog and so runs after it, which lets the dialog go while the camera still counts as open.
    struct Closed {
        ~Closed()
        {
            ix.camConnected = 0;
            camHandle = nullptr;
        }
    } closed;
    Favorite favorite(&window);
    QComboBox* osd = child<QComboBox>(&favorite, "comboBox_OSD");

    osd->addItems({"Disable OSD", "HardwareFrameCounter", "GPS Data"});  // selects 0
    EXPECT_EQ(fake->osdCalls, 1);
    EXPECT_EQ(fake->lastOsdMode, 0);
    osd->setCurrentIndex(2);
    EXPECT_EQ(fake->osdCalls, 2);
    EXPECT_EQ(fake->lastOsdMode, 2);
    EXPECT_TRUE(criticalLines().isEmpty());

    // Emptying the list before a refill selects nothing: no mode is sent.
    osd->clear();
    EXPECT_EQ(fake->osdCalls, 2);

    fake->result = KAVRIN_FAILURE;
    osd->addItems({"Disable OSD", "HardwareFrameCounter", "GPS Data"});
    // The refused call is counted too: entry 0 becomes current again in the emptied list and its
    // mode is sent once.
    EXPECT_EQ(fake->osdCalls, 3);
    EXPECT_EQ(criticalLines(), QStringList {"EnableKAVRINImageOSD: failed"});
    EXPECT_EQ(osd->currentIndex(), 0);  // the chosen item stays
}

TEST_F(Neighbours, OverscanConstantFollowsItsSpinBox)
{
    Favorite favorite(&window);
    // Differs from the start value of 1000, so the box emits its change signal and the constant is
    // written.
    child<QSpinBox>(&favorite, "spinBox_calConstant")->setValue(2500);
    EXPECT_EQ(ix.CalConstant, 2500);
    child<QSpinBox>(&favorite, "spinBox_calConstant")->setValue(5000);  // the box stops at 3000
    EXPECT_EQ(ix.CalConstant, 3000);
}

// --- About ----------------------------------------------------------------------

TEST_F(Neighbours, AboutShowsVersionReleaseAndSdkLine)
{
    About about(&window, QStringLiteral("2024-01-09"), QStringLiteral("2024-01-09   17:00:28"));
    EXPECT_EQ(child<QLabel>(&about, "label_version")->text(), QStringLiteral("TARVO_Qt 2024-01-09"));
    EXPECT_EQ(child<QLabel>(&about, "label_release")->text(), QStringLiteral("Release on 2024-01-09   17:00:28"));

    about.resetUI();  // no SDK loaded
    EXPECT_EQ(child<QLabel>(&about, "label_SDKVERSION")->text(), QStringLiteral("with KAVRIN SDK Version:"));
    // One line for construction and resetUI together: the version is asked for once.
    EXPECT_EQ(criticalLines(), QStringList {"GetKAVRINSDKVersion: have no this function !"});
    EXPECT_EQ(child<QLabel>(&about, "label_version")->text(), QStringLiteral("TARVO_Qt 2024-01-09"));

    ASSERT_NE(loadFakeSdk(), nullptr);
    // The same dialog picks up an SDK loaded after it was built, because resetUI writes the line
    // anew.
    about.resetUI();
    EXPECT_EQ(child<QLabel>(&about, "label_SDKVERSION")->text(), QStringLiteral("with KAVRIN SDK Version:21-3-13-0"));
    EXPECT_EQ(child<QLabel>(&about, "label_release")->text(), QStringLiteral("Release on 2024-01-09   17:00:28"));
    // Still only the line from the first resetUI; the successful query logs nothing.
    EXPECT_EQ(criticalLines().size(), 1);
}

// --- filter-wheel order ---------------------------------------------------------------

TEST_F(Neighbours, WheelOrderSendsTheTargetDigitOnce)
{
    FakeNeighbourSdk* fake = loadFakeSdk();
    ASSERT_NE(fake, nullptr);
    ExecuteCFWOrder order;
    // The target is the character '3', not the number 3, and it is set before start() because the
    // thread reads it while running.
    ix.cfwTargetPos = '3';
    order.start();
    // Waits for the thread to end, so what it wrote to the fake can be read without a race. The
    // limit makes a hung thread fail the test instead of blocking it.
    ASSERT_TRUE(order.wait(5000));
    EXPECT_EQ(fake->cfwOrders, 1);
    EXPECT_EQ(fake->lastCfwOrder, '3');
    // One character, sent without a terminating zero in the count.
    EXPECT_EQ(fake->lastCfwLength, 1u);
    EXPECT_TRUE(criticalLines().isEmpty());

    // The same object is started again for the next move.
    fake->result = KAVRIN_FAILURE;
    ix.cfwTargetPos = '0';
    // start() does nothing on a running thread; the successful wait above makes this second run
    // possible.
    order.start();
    ASSERT_TRUE(order.wait(5000));
    EXPECT_EQ(fake->cfwOrders, 2);
    EXPECT_EQ(fake->lastCfwOrder, '0');
    // Only the refused order logs; the call count still rises from 1 to 2.
    EXPECT_EQ(criticalLines(), QStringList {"SendOrder2KAVRINCFW failure"});
}

TEST_F(Neighbours, WheelOrderWithoutSdkReportsFailure)
{
    ExecuteCFWOrder order;
    order.start();
    ASSERT_TRUE(order.wait(5000));
    // With no library loaded there is no function to call, and the line is the same as for a
    // refused order, so the log does not tell the two cases apart.
    EXPECT_EQ(criticalLines(), QStringList {"SendOrder2KAVRINCFW failure"});
}

// --- planner ----------------------------------------------------------------------------

TEST_F(Neighbours, ForceStopRequestsThePlanToStop)
{
    Planner planner(&window);
    ix.planState = PlanRunning;
    child<QPushButton>(&planner, "pBtn_forceStop_planner")->click();
    // The button only asks. No plan thread runs in this test, so nothing moves the state on from
    // the request.
    EXPECT_EQ(ix.planState, PlanStopRequested);
}

// --- calibration-frame capture ------------------------------------------------------------

TEST_F(Neighbours, CaptureKindFollowsItsButtons)
{
    FrameToolCapCal dialog(&window);
    // Dark is checked at the start, so it comes last; each click then really changes the
    // selection.
    child<QRadioButton>(&dialog, "radioButton_CapCalBias")->click();
    EXPECT_EQ(dialog.calKind, FrameToolCapCal::CalBias);
    child<QRadioButton>(&dialog, "radioButton_CapCalFlat")->click();
    EXPECT_EQ(dialog.calKind, FrameToolCapCal::CalFlat);
    child<QRadioButton>(&dialog, "radioButton_CapCalDark")->click();
    EXPECT_EQ(dialog.calKind, FrameToolCapCal::CalDark);
}

// Goes through three endings: a dark, a bias whose camera is gone, and a bias with an open camera.
// Only the last sends an exposure, and after each one the controls are usable again.
TEST_F(Neighbours, FinishingACaptureRestoresBiasExposureAndUnlocks)
{
    FakeNeighbourSdk* fake = loadFakeSdk();
    ASSERT_NE(fake, nullptr);
    FrameToolCapCal dialog(&window);
    // The widgets a capture locks. The button that opens the save folder is left out because it
    // stays usable during a capture.
    const std::vector<QWidget*> controls = {
        child<QRadioButton>(&dialog, "radioButton_CapCalDark"), child<QRadioButton>(&dialog, "radioButton_CapCalFlat"),
        child<QRadioButton>(&dialog, "radioButton_CapCalBias"), child<QSpinBox>(&dialog, "spinBoxDarkNum"),
        child<QPushButton>(&dialog, "btnStartDarkCap")};
    // The exposure the program holds as its own; ending a bias must send exactly this value back
    // to the camera.
    ix.ExpTime.value = 250000;

    dialog.disableControls();
    for (QWidget* w : controls)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(child<QPushButton>(&dialog, "pushButton_OpenCalSaveDir")->isEnabled());

    dialog.finishCalCapture();  // a dark: the exposure was never changed
    EXPECT_EQ(fake->setParamCalls, 0);
    for (QWidget* w : controls)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();

    // A bias ending after its camera closed: nothing to restore, controls back.
    child<QRadioButton>(&dialog, "radioButton_CapCalBias")->click();
    dialog.disableControls();
    dialog.finishCalCapture();
    EXPECT_EQ(fake->setParamCalls, 0);
    for (QWidget* w : controls)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();

    camHandle = reinterpret_cast<KavrinHandle>(uintptr_t(0x4b560010));  // an open camera
    dialog.disableControls();
    fake->result = KAVRIN_FAILURE;  // not examined: the controls come back all the same
    dialog.finishCalCapture();
    // Cleared straight after the call, so nothing later in the test, the dialog's destruction
    // included, sees an open camera.
    camHandle = nullptr;
    EXPECT_EQ(fake->setParamCalls, 1);
    EXPECT_EQ(fake->lastParamId, uint32_t(CONTROL_EXPOSURE));
    EXPECT_EQ(fake->lastParamValue, 250000.0);
    for (QWidget* w : controls)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(Neighbours, OpeningTheSaveFolderBeforeAnyCaptureWarns)
{
    FrameToolCapCal dialog(&window);
    // The click does not return until the warning is closed, so it has to run inside the helper
    // that answers it.
    const auto box = answerMessageBox([&] { child<QPushButton>(&dialog, "pushButton_OpenCalSaveDir")->click(); });
    EXPECT_EQ(box.first, QStringLiteral("Warning"));
    EXPECT_EQ(box.second, QStringLiteral("Has no images be saved!"));
}

// --- live calibration switch ------------------------------------------------------------

class LiveCalibration : public Neighbours {
protected:
    void SetUp() override
    {
        // Must come first: it resets ix, which would wipe the frame geometry and buffers set
        // below.
        Neighbours::SetUp();
        // A frame of 4 x 2 = 8 pixels, 8-bit mono. With the geometry and both calibration buffers
        // in place, the tests below differ only in the files and the mode chosen.
        ix.imageX = 4;
        ix.imageY = 2;
        ix.imageBpp = 8;
        ix.imageChannels = 1;
        ix.darkFrame.allocate(64);
        ix.flatFrame.allocate(64);
        dialog = std::make_unique<FrameToolCal>(&window);
    }
    void click() { child<QPushButton>(dialog.get(), "pBtn_EnableCal")->click(); }
    QString buttonText() const { return child<QPushButton>(dialog.get(), "pBtn_EnableCal")->text(); }

    // Destroyed before the base class's window, its parent, so it is not deleted twice.
    std::unique_ptr<FrameToolCal> dialog;
};

TEST_F(LiveCalibration, SwitchingOffClearsBothSwitchesInEitherMode)
{
    for (bool darkMode : {false, true}) {
        (darkMode ? child<QRadioButton>(dialog.get(), "rBtn_DarkCal")
                  : child<QRadioButton>(dialog.get(), "rBtn_FrameCal"))
            ->setChecked(true);
        // The caption names what the next click does, so OFF stands for a calibration that is
        // running. Caption and switches are set by hand because no files are loaded here.
        child<QPushButton>(dialog.get(), "pBtn_EnableCal")->setText(QStringLiteral("Calibration OFF"));
        ix.darkSubtractOn = 1;
        ix.flatCorrectOn = 1;
        click();
        EXPECT_EQ(ix.darkSubtractOn, 0);
        // The flat switch is cleared in dark mode too, so none stays on after the mode was changed
        // in between.
        EXPECT_EQ(ix.flatCorrectOn, 0);
        EXPECT_EQ(buttonText(), QStringLiteral("Calibration ON"));
    }
}

TEST_F(LiveCalibration, MissingFilesChangeNothing)
{
    child<QRadioButton>(dialog.get(), "rBtn_DarkCal")->setChecked(true);
    auto box = answerMessageBox([&] { click(); });
    // Empty text means that no message box opened: the click is ignored silently.
    EXPECT_TRUE(box.second.isEmpty());
    EXPECT_EQ(buttonText(), QStringLiteral("Calibration ON"));

    child<QRadioButton>(dialog.get(), "rBtn_FrameCal")->setChecked(true);
    dialog->darkFilePath = QStringLiteral("dark.fit");
    // Frame calibration needs dark, flat and bias together; two of the three are not enough to
    // start it.
    dialog->flatFilePath = QStringLiteral("flat.fit");  // no bias chosen
    box = answerMessageBox([&] { click(); });
    EXPECT_TRUE(box.second.isEmpty());
    EXPECT_EQ(buttonText(), QStringLiteral("Calibration ON"));
    EXPECT_EQ(ix.darkSubtractOn, 0);
    EXPECT_EQ(ix.flatCorrectOn, 0);
}

TEST_F(LiveCalibration, UnreadableDarkLeavesCalibrationOff)
{
    // Non-empty paths get past the check for a chosen file, so the failure comes from reading.
    dialog->darkFilePath = QStringLiteral("missing-dark.fit");
    dialog->flatFilePath = QStringLiteral("missing-flat.fit");
    dialog->biasFilePath = QStringLiteral("missing-bias.fit");

    child<QRadioButton>(dialog.get(), "rBtn_DarkCal")->setChecked(true);  // dark only: silent
    auto box = answerMessageBox([&] { click(); });
    EXPECT_TRUE(box.second.isEmpty());
    EXPECT_EQ(ix.darkSubtractOn, 0);
    EXPECT_EQ(buttonText(), QStringLiteral("Calibration ON"));

    child<QRadioButton>(dialog.get(), "rBtn_FrameCal")->setChecked(true);  // dark and flat: a box says which file
    box = answerMessageBox([&] { click(); });
    EXPECT_EQ(box.first, QStringLiteral("Warning"));
    // None of the three files exists, and the box names the dark one.
    EXPECT_EQ(box.second, QStringLiteral("Can not read dark FIT file"));
    EXPECT_EQ(ix.darkSubtractOn, 0);
    EXPECT_EQ(ix.flatCorrectOn, 0);
    EXPECT_EQ(buttonText(), QStringLiteral("Calibration ON"));
}

// --- the flat table --------------------------------------------------------------------------

TEST(FlatTable, EntriesAreFlatMinusBiasNeverZero)
{
    // 8-bit mono: equal samples give 1, and so does a bias above the flat.
    const uint8_t flat8[4] = {10, 10, 200, 0};
    const uint8_t bias8[4] = {10, 12, 50, 0};
    // Larger than any case below needs and reused by all three calls. Each check reads only the
    // entries of its own frame: 4, then 2, then 6.
    uint16_t table[12] = {};
    // Starts at 9 so that the zeros expected for the two unused channels must come from the call.
    double mean[3] = {9, 9, 9};
    ASSERT_TRUE(buildFlatTable(flat8, bias8, 2, 2, 8, 1, table, mean));
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[1], 1);  // a flat below its bias: 1, not a wrapped 65534
    EXPECT_EQ(table[2], 150);
    EXPECT_EQ(table[3], 1);
    // The mean is taken over the finished entries, so samples raised to 1 count as 1: 153 / 4 =
    // 38.25.
    EXPECT_DOUBLE_EQ(mean[0], (1 + 1 + 150 + 1) / 4.0);
    EXPECT_EQ(mean[1], 0);
    EXPECT_EQ(mean[2], 0);

    // 16-bit mono: whole little-endian samples.
    const uint8_t flat16[4] = {0xE8, 0x03, 0x00, 0x01};  // 1000, 256
    const uint8_t bias16[4] = {0xC8, 0x00, 0xFF, 0x00};  // 200, 255
    ASSERT_TRUE(buildFlatTable(flat16, bias16, 2, 1, 16, 1, table, mean));
    // Whole samples are subtracted: 1000 - 200 = 800, and 256 - 255 = 1 is a true difference, not
    // the lower limit. Taken byte by byte, the second low byte would be 0x00 - 0xFF.
    EXPECT_EQ(table[0], 800);
    EXPECT_EQ(table[1], 1);
    EXPECT_DOUBLE_EQ(mean[0], 400.5);

    // 8-bit colour: three entries a pixel, a mean for each channel.
    const uint8_t flatC[6] = {100, 50, 20, 110, 70, 40};
    const uint8_t biasC[6] = {0, 0, 0, 10, 10, 10};
    ASSERT_TRUE(buildFlatTable(flatC, biasC, 2, 1, 8, 3, table, mean));
    // The second pixel is 110 - 10, 70 - 10 and 40 - 10. The channel means follow as (100 + 100) /
    // 2, (50 + 60) / 2 and (20 + 30) / 2.
    EXPECT_EQ(std::vector<uint16_t>(table, table + 6), (std::vector<uint16_t> {100, 50, 20, 100, 60, 30}));
    EXPECT_DOUBLE_EQ(mean[0], 100);
    EXPECT_DOUBLE_EQ(mean[1], 55);
    EXPECT_DOUBLE_EQ(mean[2], 25);
}

TEST(FlatTable, OtherFormatsWriteNothing)
{
    const uint8_t frame[12] = {};
    uint16_t table[6] = {7, 7, 7, 7, 7, 7};
    double mean[3] = {9, 9, 9};
    // 16-bit colour is refused: the table keeps its 7s, but the means are set to 0 all the same,
    // so a caller sees no old values there.
    EXPECT_FALSE(buildFlatTable(frame, frame, 1, 1, 16, 3, table, mean));
    EXPECT_EQ(table[0], 7);
    EXPECT_EQ(mean[0], 0);
    EXPECT_EQ(mean[1], 0);
    EXPECT_EQ(mean[2], 0);
}

// --- live-stream thread ------------------------------------------------------------------------

TEST(LiveFrameFits, GeometryAgainstTheBuffer)
{
    struct Case {
        uint32_t x, y, bpp, ch;
        // In bytes. 4 x 2 pixels with 3 channels of 16 bits need 4 * 2 * 3 * 2 = 48, and an exact
        // fit is accepted.
        size_t buffer;
        bool fits;
    } cases[] = {
        {4, 2, 8, 1, 8, true},           {4, 2, 16, 1, 16, true},  {4, 2, 8, 3, 24, true},
        {4, 2, 16, 3, 48, true},         {4, 2, 16, 1, 15, false},  // one byte too many
        {0, 2, 8, 1, 8, false},                                     // empty frame
        {4, 2, 12, 1, 64, false},                                   // depth the program has no path for
        {4, 2, 8, 2, 64, false},                                    // channel count likewise
        {65536, 65536, 16, 3, 1, false},                            // would wrap to 0 in 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(liveFrameFits(c.x, c.y, c.bpp, c.ch, c.buffer), c.fits)
            << c.x << "x" << c.y << " " << c.bpp << "/" << c.ch << " into " << c.buffer;
}

class LiveThread : public Neighbours {
protected:
    void SetUp() override
    {
        Neighbours::SetUp();
        fake = loadFakeSdk();
        ASSERT_NE(fake, nullptr);
        ix.rawBuffer.allocate(8);
        // Equal to the receive buffer's size, which matters when a test has the fake report a
        // larger frame.
        fake->liveWriteLimit = 8;
    }
    void TearDown() override
    {
        // A test that left through a failed ASSERT may still have its thread running. It has to
        // stop before the base class releases the SDK it calls and resets the state it writes to.
        if (thread.isRunning())
            thread.stopAndWait();
        Neighbours::TearDown();
    }

    // Lives in the loaded library and is not owned here; it must not be used after TearDown
    // releases that library.
    FakeNeighbourSdk* fake = nullptr;
    LiveCapThread thread;
};

TEST_F(LiveThread, CountsEveryGoodFrameUntilStopped)
{
    fake->liveFill = 0x5A;
    fake->liveFailEveryOther = true;
    ix.fpsStats.frameCount = 77;  // a new run counts from 0
    thread.start();
    // The thread reads on its own, so the test waits for a number of calls instead of a fixed
    // time.
    ASSERT_TRUE(waitFor([&] { return fake->liveCalls > 200; }));
    thread.stopAndWait();
    EXPECT_TRUE(thread.isFinished());

    // Read after the stop, when neither this counter nor the frame count can move any more.
    const uint64_t calls = fake->liveCalls;
    // The exact number of calls depends on timing, so the expected count is derived from it: 201
    // calls give 101 good frames, and so do 202.
    EXPECT_EQ(uint64_t(ix.fpsStats.frameCount.load()), (calls + 1) / 2);  // odd calls deliver
    // The test sets no size after the reset, so 4 x 2 comes from the frames received.
    EXPECT_EQ(ix.imageX, 4u);
    EXPECT_EQ(ix.imageY, 2u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(ix.rawBuffer.get()[i], 0x5A);
    // Stopped means stopped: no further reads.
    QTest::qWait(20);
    EXPECT_EQ(fake->liveCalls, calls);
}

TEST_F(LiveThread, FrameLargerThanTheBufferIsNotCounted)
{
    fake->liveBpp = 16;  // 16 bytes reported, 8 held
    thread.start();
    // Reading goes on although every frame is refused: 4 x 2 pixels of 2 bytes are 16 bytes
    // against a buffer of 8.
    ASSERT_TRUE(waitFor([&] { return fake->liveCalls > 50; }));
    thread.stopAndWait();
    EXPECT_EQ(ix.fpsStats.frameCount.load(), 0);
    EXPECT_GE(fake->traceCount, 1);  // said once, not per frame
    // More than 50 frames were refused, so a message per frame would go far past this limit.
    EXPECT_LT(fake->traceCount, 3);
}

TEST_F(LiveThread, WithoutReceiveBufferNothingIsReadAndStopStillWorks)
{
    ix.rawBuffer.release();
    thread.start();
    // Time in which a thread that ignored the missing buffer would have made a read.
    QTest::qWait(30);
    // The thread idles without a buffer instead of ending, so it still has to be stopped.
    EXPECT_TRUE(thread.isRunning());
    thread.stopAndWait();
    EXPECT_EQ(fake->liveCalls, 0u);
}

// --- video player thread ------------------------------------------------------------------------

TEST_F(Neighbours, PlayerRunsUntilStoppedAndStopsWhenNeverStarted)
{
    VideoShowThread unstarted;
    QElapsedTimer clock;
    clock.start();
    unstarted.stopAndWait();
    // Stopping a thread that was not started must return at once, not wait for a run that will not
    // end.
    EXPECT_LT(clock.elapsed(), 1000);

    VideoShowThread player;
    player.start();
    QTest::qWait(30);
    EXPECT_TRUE(player.isRunning());  // its owner, not the player, ends it
    player.stopAndWait();
    EXPECT_TRUE(player.isFinished());
    // False after construction, so the true value here shows that the run reached its end.
    EXPECT_TRUE(player.finishedFlag);
}

// --- read-mode dialog ------------------------------------------------------------------------------

class ReadModeDialog : public Neighbours {
protected:
    void SetUp() override
    {
        Neighbours::SetUp();
        fake = loadFakeSdk();
        ASSERT_NE(fake, nullptr);
        dialog = std::make_unique<ReadMode>(&window);
        QComboBox* combo = child<QComboBox>(dialog.get(), "comboBox_readmode");
        // Entry 0 becomes current as the list fills; unblocked, that would run the dialog's slot
        // during the set-up.
        combo->blockSignals(true);  // the connect fills it quietly
        combo->addItems({"Normal", "HDR", "Fast"});
        combo->blockSignals(false);
    }
    FakeNeighbourSdk* fake = nullptr;
    std::unique_ptr<ReadMode> dialog;
};

TEST_F(ReadModeDialog, SelectionSetsTheReadModeAndOkSendsIt)
{
    ix.camReadMode = 0;
    // Passes through 2 before 1, so the check shows that the latest selection counts.
    child<QComboBox>(dialog.get(), "comboBox_readmode")->setCurrentIndex(2);
    child<QComboBox>(dialog.get(), "comboBox_readmode")->setCurrentIndex(1);
    EXPECT_EQ(ix.camReadMode, 1);
    child<QComboBox>(dialog.get(), "comboBox_readmode")->setCurrentIndex(-1);  // no entry: no read mode, no OK
    EXPECT_EQ(ix.camReadMode, 1);
    EXPECT_FALSE(child<QPushButton>(dialog.get(), "okpBtn_readmode")->isEnabled());
    child<QComboBox>(dialog.get(), "comboBox_readmode")->setCurrentIndex(1);
    EXPECT_TRUE(child<QPushButton>(dialog.get(), "okpBtn_readmode")->isEnabled());

    // Shown first, because a dialog that was not shown is invisible anyway and the check after the
    // click would prove nothing.
    dialog->show();
    child<QPushButton>(dialog.get(), "okpBtn_readmode")->click();
    EXPECT_FALSE(dialog->isVisible());
    // Several selections but one call: choosing an entry only stores the mode, and OK sends it.
    EXPECT_EQ(fake->readModeCalls, 1);
    EXPECT_EQ(fake->lastReadMode, 1u);
    // After confirming, both the list and the button are locked.
    EXPECT_FALSE(child<QComboBox>(dialog.get(), "comboBox_readmode")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog.get(), "okpBtn_readmode")->isEnabled());
    EXPECT_TRUE(criticalLines().isEmpty());
}

TEST_F(ReadModeDialog, RefusedReadModeIsLoggedAndTheDialogStillCloses)
{
    fake->result = KAVRIN_FAILURE;
    ix.camReadMode = 7;  // stored beyond the camera's list: sent unchanged
    dialog->show();
    child<QPushButton>(dialog.get(), "okpBtn_readmode")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(fake->lastReadMode, 7u);
    // The log line is the only sign of the refusal, as the dialog has closed just as it does on
    // success.
    EXPECT_EQ(criticalLines(), QStringList {"SetKAVRINReadMode: failed"});
}

TEST_F(ReadModeDialog, AutoConfirmClosesAfterASecondButNeverTwice)
{
    dialog->autoConfirm = true;
    ix.camReadMode = 2;
    QElapsedTimer clock;
    clock.start();
    dialog->show();
    // The wait runs the event loop, without which the dialog's timer could not fire.
    ASSERT_TRUE(waitFor([&] { return !dialog->isVisible(); }, 3000));
    // Below a full second on purpose, since Qt's default coarse timers may fire up to five percent
    // early.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(fake->readModeCalls, 1);
    EXPECT_EQ(fake->lastReadMode, 2u);

    // Confirmed by hand within the second: the timer then does nothing.
    ReadMode second(&window);
    second.autoConfirm = true;
    second.show();
    child<QPushButton>(&second, "okpBtn_readmode")->click();
    // Longer than the second of the automatic confirmation, so a timer still pending would have
    // fired by now.
    QTest::qWait(1200);
    // One call from the first dialog and one from the click above; a second confirmation would
    // make it 3.
    EXPECT_EQ(fake->readModeCalls, 2);
}

// --- camera chooser --------------------------------------------------------------------------------

TEST_F(Neighbours, ChooserReadModeComboTracesAndRefusesNoSelection)
{
    FakeNeighbourSdk* fake = loadFakeSdk();
    ASSERT_NE(fake, nullptr);
    CameraChooser chooser(&window);
    QComboBox* modes = child<QComboBox>(&chooser, "comboBox_readmode");
    // Filling the empty list selects entry 0, so the slot has already run and traced before any
    // explicit choice.
    modes->addItems({"Normal", "HDR"});
    EXPECT_EQ(ix.camReadMode, 0);
    EXPECT_TRUE(QByteArray(fake->lastTrace).endsWith("| index = 0"));

    modes->setCurrentIndex(1);
    EXPECT_EQ(ix.camReadMode, 1);
    EXPECT_TRUE(QByteArray(fake->lastTrace).startsWith("TARVO | "));
    // Only the start and the end of the line are compared; what stands between them is left open.
    EXPECT_TRUE(QByteArray(fake->lastTrace).endsWith("| on_comboBox_readmode_currentIndexChanged | index = 1"))
        << fake->lastTrace;

    modes->clear();  // reports -1
    // The rejected index must not reach the shared state, so the earlier choice of 1 stays.
    EXPECT_EQ(ix.camReadMode, 1);
    EXPECT_TRUE(QByteArray(fake->lastTrace).startsWith("TARVOERROR | "));
    EXPECT_TRUE(QByteArray(fake->lastTrace).endsWith("| Index Value Error!")) << fake->lastTrace;
}

TEST_F(Neighbours, ChooserOkFollowsTheCameraListAndCancelHides)
{
    CameraChooser chooser(&window);
    QComboBox* cameras = child<QComboBox>(&chooser, "coBox_cameraChooser");
    chooser.show();
    cameras->clear();  // an empty text: nothing to confirm
    EXPECT_FALSE(child<QPushButton>(&chooser, "okBtn_cameraChooser")->isEnabled());
    // The first name added becomes the current text, which is what enables the button.
    cameras->addItems({"KAV294C-0a1b", "KAV533M-77"});
    EXPECT_TRUE(child<QPushButton>(&chooser, "okBtn_cameraChooser")->isEnabled());

    child<QPushButton>(&chooser, "cancelBtn_cameraChooser")->click();
    EXPECT_FALSE(chooser.isVisible());
    // Leaving through Cancel must open nothing: no handle and no connected flag.
    EXPECT_EQ(camHandle, nullptr);
    EXPECT_EQ(ix.camConnected, 0);
}

TEST_F(Neighbours, ChooserLanguageChangeRenamesTheFirstEntry)
{
    CameraChooser chooser(&window);
    // A camera name in place of the start text shows that resetUI rewrites entry 0 whatever it
    // holds.
    child<QComboBox>(&chooser, "coBox_cameraChooser")->setItemText(0, QStringLiteral("KAV294C-0a1b"));
    // Emptied so that the title checked below must come from resetUI and not from construction.
    chooser.setWindowTitle(QString());
    chooser.resetUI();
    EXPECT_EQ(child<QComboBox>(&chooser, "coBox_cameraChooser")->itemText(0), QStringLiteral("No Camera"));
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Camera Chooser"));
    EXPECT_EQ(child<QPushButton>(&chooser, "okBtn_cameraChooser")->text(), QStringLiteral("OK"));
}

}  // namespace

// The filter-wheel control and setup dialogs of the main window against the
// simulated wheel: the move after a connect, moves by hand and from a plan
// thread, the setup's count, names and detection, and wheels that fail or
// are unplugged.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <mutex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "kavrin_sim.h"
#include "planner/cfwControl.h"
#include "planner/cfwSetup.h"
#include "planner/executePlanTable.h"
#include "testSupport.h"
#include "ui_cfwControl.h"
#include "ui_cfwSetup.h"
#include "window/mainMenu.h"
#include "window/tarvo.h"

namespace {

// Guards g_critical. The message handler runs in whichever thread logs, and these tests log from
// the plan thread as well as the main one.
std::mutex g_logLock;
QStringList g_critical;

// Keeps critical messages only. Everything else is dropped while this handler is installed, since
// nothing is passed on to the previous handler.
void captureMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg) {
        std::lock_guard<std::mutex> lock(g_logLock);
        g_critical << message;
    }
}

// Hands out a copy made under the lock, so the caller can search it while other threads go on
// logging.
QStringList criticalLines()
{
    std::lock_guard<std::mutex> lock(g_logLock);
    return g_critical;
}

// Answers the message boxes (and notes their texts).
class BoxPilot : public QObject {
public:
    BoxPilot()
    {
        // A message box that is executed runs its own event loop and holds up the code that opened
        // it. The timer keeps firing inside that loop, so the box is closed from within, without
        // the test having to regain control first.
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Other modal widgets fail the cast and are left open, so only message boxes are
            // answered.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start(5);
    }
    QStringList texts;

private:
    QTimer timer_;
};

// Stands in for the plan executor: asks for a slot from its own thread with a
// blocking queued call, as the executor does, and keeps the outcome both ways
// it can learn it.
class PlanStandIn : public WorkerThread {
public:
    // Set before start(), while the thread is not running; run() then reads it in the main thread,
    // inside the queued call.
    int slot = 0;
    // The outcome as returned by the call itself; lastResult holds what the control reports when
    // asked afterwards. Both start as Ignored, so an expected Ignored alone does not show that the
    // call was made.
    CfwMoveResult result = CfwMoveResult::Ignored;
    CfwMoveResult lastResult = CfwMoveResult::Ignored;

protected:
    void run() override
    {
        // As the plan executor hands its calls over: blocking, with the
        // answer passed under the hand-over lock (Qt's own wake-up is one the
        // race checker cannot see).
        int r = -1;
        // The lambda runs in the thread cfwControl lives in, and this thread sleeps until it has
        // returned. That is why r can be captured by reference, and also why the test has to keep
        // processing events: without them the call is never delivered and both threads wait
        // forever.
        QMetaObject::invokeMethod(
            cfwControl,
            [this, &r] {
                // Held for the whole move, not just for the assignment, because curCFWPos_changed
                // returns only once the request has been settled.
                const std::lock_guard<std::mutex> hold(planHandOverLock());
                r = cfwControl->curCFWPos_changed(slot);
            },
            Qt::BlockingQueuedConnection);
        {
            const std::lock_guard<std::mutex> hold(planHandOverLock());
            result = CfwMoveResult(r);
        }
        lastResult = cfwControl->lastRequestResult();
    }
};

// A file that cannot be opened reads as no lines, so counts taken before the journal or trace
// exists are simply 0.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A test calls start() first, then placeWheel() if the wheel is to stand elsewhere, then
// connectCamera(). Tests that loop over several set-ups call TearDown() and SetUp() themselves
// between rounds; appDir stays the same across those rounds, as it belongs to the fixture object.
class Wheel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appDir.isValid());
        setApplicationFolderForTests(appDir.path());
        softSetting.reset();
        {
            std::lock_guard<std::mutex> lock(g_logLock);
            g_critical.clear();
        }
        previous_ = qInstallMessageHandler(captureMessages);
    }

    // Also runs when start() was never called, or straight after a SetUp() at the end of a test's
    // own loop; the window is null then and the SDK part is skipped. The order matters: the camera
    // is let go first, then the SDK resource is released, and the window goes last.
    void TearDown() override
    {
        pilot.reset();
        if (window) {
            if (ix.camConnected)
                window->requestConnection(-1);
            sdk::ReleaseKAVRINResource();
            window.reset();
        }
        // No event loop runs after the test body, so objects marked with deleteLater() would
        // linger. They are deleted here while the capturing handler is still installed, so what
        // they log is still caught.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qInstallMessageHandler(previous_);
        setApplicationFolderForTests(QString());
        for (const QByteArray& v : vars)
            qunsetenv(v.constData());
    }

    // The environment belongs to the whole process, so each name is noted for TearDown() to unset;
    // otherwise one test's settings would reach the next.
    void setEnv(const char* name, const QByteArray& value)
    {
        qputenv(name, value);
        vars.push_back(name);
    }

    // One cooled camera with one small read mode and a wheel of 50 ms a slot.
    void start(const std::string& extra = std::string())
    {
        // The text in extra is spliced in as further members of the camera object. It must be
        // complete "key":value pairs without a leading comma, which is added here only when extra
        // is not empty.
        const std::string text = R"({"cameras":[{"profile":"cooled-mono","cfwSecondsPerSlot":0.05,)"
                                 R"("readModes":[{"name":"Small","width":64,"height":48}])" +
                                 (extra.empty() ? std::string() : "," + extra) + "}]}";
        QFile f(appDir.filePath("sim.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
        f.close();
        // The variables are set before the library is loaded below, so they are in place from the
        // moment its code can run.
        setEnv("KAVRIN_SIM_CONFIG", f.fileName().toLocal8Bit());
        setEnv("KAVRIN_SIM_JOURNAL", journal().toLocal8Bit());
        setEnv("KAVRIN_SIM_TRACE", trace().toLocal8Bit());
        // No SDK may be left from an earlier round. A second start() in one test therefore needs a
        // TearDown() before it.
        ASSERT_EQ(cameraSdk.load(), nullptr);
        createCameraSdk(testsupport::binDir() + "/libkavrin.so");
        ASSERT_TRUE(cameraSdk.load()->isLoaded());
        window = std::make_unique<TARVO>();
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        pilot = std::make_unique<BoxPilot>();
    }

    void connectCamera()
    {
        // The action is a toggle: triggered while connected, it disconnects. The connection is
        // complete when trigger() returns, including the first order to the wheel.
        mainMenu->actionConnectSingle->trigger();
        ASSERT_TRUE(ix.camConnected);
    }

    QString journal() const { return appDir.filePath("sdk.journal"); }
    QString trace() const { return appDir.filePath("sdk.trace"); }
    // Lists the orders in the sequence they were sent. Connecting sends one by itself, so tests
    // compare against a count taken beforehand or look at the last entries only.
    QStringList orders() const
    {
        QStringList found;
        for (const QString& line : readLines(journal()))
            if (line.startsWith("SendOrder2KAVRINCFW("))
                found << line;
        return found;
    }
    int traceCount(const QString& text) const
    {
        int n = 0;
        // The bar before the text makes the whole message match, not just its ending:
        // "GetKAVRINParam() ..." does not count a line reading "GetCFWStatus GetKAVRINParam()
        // ...".
        for (const QString& line : readLines(trace()))
            n += line.endsWith("| " + text) ? 1 : 0;
        return n;
    }

    // Puts the simulated wheel at a slot before the program connects.
    void placeWheel(int slot)
    {
        char id[KAVRIN_ID_LEN] = {};
        ASSERT_GE(sdk::ScanKAVRIN(), 1);
        ASSERT_EQ(sdk::GetKAVRINId(0, id), KAVRIN_SUCCESS);
        KavrinHandle h = sdk::OpenKAVRIN(id);
        ASSERT_NE(h, nullptr);
        // The port takes the slot as an ASCII digit, and 48 is '0': slot 4 is written as 52, which
        // is '4'. The handle is closed again afterwards, so the program opens the camera itself.
        ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_CFWPORT, 48 + slot), KAVRIN_SUCCESS);
        ASSERT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
    }

    // Calls a control function of the simulator, looked up by name in the loaded library. It needs
    // a connected camera, since the id comes from ix.camId. EXPECT is used because ASSERT cannot
    // appear in a function that returns a value; a missing function gives -1.
    int simHook(const char* name, int value)
    {
        auto f = reinterpret_cast<int (*)(const char*, int)>(sdkLibrary.resolve(name));
        EXPECT_NE(f, nullptr) << name;
        return f ? f(ix.camId.toLatin1().constData(), value) : -1;
    }

    // Turns the digit the port reports back into a slot counted from 0, so 51 becomes 3. It reads
    // through camHandle and thus needs a connection.
    double wheelPort() const { return sdk::GetKAVRINParam(camHandle, CONTROL_CFWPORT) - 48; }

    Ui::CFWControl* control() const { return cfwControl->ui; }
    Ui::CFWSetup* setup() const { return cfwSetup->ui; }
    QComboBox* combo() const { return control()->comboBox_cfwPos; }

    QTemporaryDir appDir;
    std::vector<QByteArray> vars;
    std::unique_ptr<TARVO> window;
    std::unique_ptr<BoxPilot> pilot;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace

TEST_F(Wheel, ConnectFillsTheComboAndOrdersTheWheelToWhereItStands)
{
    for (int slot : {0, 4}) {
        SCOPED_TRACE(slot);
        start();
        placeWheel(slot);
        // Taken after placeWheel(), so only what the connect itself causes is counted.
        const int before = orders().size();
        const int portReads = traceCount("GetCFWStatus GetKAVRINParam() CONTROL_CFWPORT");
        connectCamera();
        ASSERT_EQ(combo()->count(), 7);
        EXPECT_EQ(combo()->itemText(6), "Pos 7");
        EXPECT_TRUE(cfwControl->positionsLoaded);
        EXPECT_EQ(combo()->currentIndex(), slot);
        // Index 0 is current after filling, so slot 0 is asked for directly;
        // any other slot through the combo. Either way one order.
        ASSERT_EQ(orders().size() - before, 1);
        EXPECT_TRUE(orders().last().contains(QString("\"%1\", 1) = 0").arg(slot))) << orders().last().toStdString();
        // Labels count from 1 while the combo and the orders count from 0: slot 4 is ordered as
        // "4" and shown as 5.
        EXPECT_EQ(control()->label_curFilterPos->text(), QString::number(slot + 1));
        EXPECT_EQ(control()->label_curFilterName->text(), QString("Pos %1").arg(slot + 1));
        EXPECT_EQ(control()->progressBar_cfwRunning->value(), 100);
        EXPECT_EQ(ix.cfwMoving, 0);
        EXPECT_EQ(traceCount("GetCFWStatus GetKAVRINParam() CONTROL_CFWPORT") - portReads, 1);
        EXPECT_GE(traceCount("GetCFWStatus GetKAVRINCFWStatus()"), 1);
        // Gives the next slot a new window and SDK. The framework's own SetUp() and TearDown()
        // enclose the loop, so the last call here must be SetUp().
        TearDown();
        SetUp();
    }
}

TEST_F(Wheel, AMoveByHandShowsProgressAndTheFinalSlot)
{
    start();
    connectCamera();
    ASSERT_EQ(combo()->currentIndex(), 0);
    const int before = orders().size();
    QList<int> progress;
    QObject::connect(control()->progressBar_cfwRunning, &QProgressBar::valueChanged, [&](int v) { progress << v; });
    QStringList labelsWhileMoving;
    // Three slots at 50 ms take about 150 ms, so at 100 ms the wheel is still turning. The shot
    // can fire only because setCurrentIndex() keeps events running while it waits.
    QTimer::singleShot(100, [&] {
        labelsWhileMoving << control()->label_curFilterPos->text() << control()->label_curFilterName->text();
    });
    QElapsedTimer t;
    t.start();
    combo()->setCurrentIndex(3);  // returns once the move has ended
    EXPECT_GE(t.elapsed(), 280);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(labelsWhileMoving, QStringList({"Moving ...", "-"}));
    EXPECT_EQ(wheelPort(), 3);
    EXPECT_EQ(control()->label_curFilterPos->text(), "4");
    EXPECT_EQ(control()->label_curFilterName->text(), "Pos 4");
    ASSERT_FALSE(progress.isEmpty());
    // The bar stands at 100 after the connect, so the first change seen is the reset to 0.
    EXPECT_EQ(progress.first(), 0);
    EXPECT_EQ(progress.last(), 100);
    EXPECT_EQ(cfwControl->lastRequestResult(), CfwMoveResult::Arrived);
    EXPECT_EQ(orders().size() - before, 1);

    // The slot already current sends nothing.
    combo()->setCurrentIndex(3);
    EXPECT_EQ(orders().size() - before, 1);
}

TEST_F(Wheel, PlanRequestsWaitForTheirMoveAndLearnItsOutcome)
{
    start();
    connectCamera();
    PlanStandIn plan;
    struct Case {
        int slot;
        CfwMoveResult result;
        int ordersAdded;
    };
    // The order matters: the first case brings the wheel to slot 5, and the second relies on
    // finding it there. With seven slots the valid ones are 0 to 6, so 7 is the first one beyond.
    const Case cases[] = {
        {5, CfwMoveResult::Arrived, 1},
        {5, CfwMoveResult::Arrived, 0},  // already there: nothing moves
        {7, CfwMoveResult::Ignored, 0},  // beyond the wheel
        {-1, CfwMoveResult::Ignored, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const int before = orders().size();
        plan.slot = c.slot;
        plan.start();
        // A plain wait() would deadlock, because the plan thread is itself waiting for this thread
        // to run its call. Waiting 5 ms at a time and processing events in between lets the call
        // through.
        while (!plan.wait(5))
            QCoreApplication::processEvents();
        EXPECT_EQ(plan.result, c.result);
        EXPECT_EQ(plan.lastResult, c.result);
        EXPECT_EQ(orders().size() - before, c.ordersAdded);
    }
    EXPECT_TRUE(criticalLines().contains("index 7 out of range"));
    EXPECT_EQ(wheelPort(), 5);
}

TEST_F(Wheel, RequestsDuringAMoveRunAfterItAndTheLatestWins)
{
    // At 200 ms a slot the move to slot 3 lasts about 600 ms, which leaves both timers well inside
    // it.
    start(R"("cfwSecondsPerSlot":0.2)");
    connectCamera();
    std::vector<CfwMoveResult> inner;
    // Two requests arrive while the move to slot 3 is under way.
    QTimer::singleShot(100, [&] { inner.push_back(CfwMoveResult(cfwControl->curCFWPos_changed(1))); });
    QTimer::singleShot(150, [&] { inner.push_back(CfwMoveResult(cfwControl->curCFWPos_changed(6))); });
    // The calls stack up: the wait for slot 3 runs the request for 1, whose wait runs the request
    // for 6. They unwind the other way round, so both inner results are in before this call
    // returns.
    EXPECT_EQ(cfwControl->requestPosition(3), CfwMoveResult::Arrived);
    // The later request returns first (it is nested in the earlier one's wait).
    ASSERT_EQ(inner.size(), 2u);
    // Belongs to slot 6, the one that was carried out; the next entry belongs to slot 1.
    EXPECT_EQ(inner[0], CfwMoveResult::Arrived);
    EXPECT_EQ(inner[1], CfwMoveResult::Superseded);
    EXPECT_EQ(wheelPort(), 6);
    QStringList sent;
    // Takes the text between the first pair of quotes, which is the ordered slot. The last two
    // being 3 and 6 shows that slot 1 was never sent to the wheel.
    for (const QString& line : orders())
        sent << line.section('"', 1, 1);
    EXPECT_EQ(sent.mid(sent.size() - 2), QStringList({"3", "6"}));
}

TEST_F(Wheel, AnUnpluggedWheelOrARefusedOrderIsReportedAtOnce)
{
    start();
    connectCamera();
    ASSERT_EQ(simHook("kavrinSimPlugWheel", 0), 0);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(cfwControl->requestPosition(2), CfwMoveResult::Failed);
    EXPECT_LT(t.elapsed(), 3000) << "a refused order does not wait out the 28 s";
    EXPECT_EQ(control()->label_curFilterPos->text(), "-");
    EXPECT_EQ(control()->label_curFilterName->text(), "-");
    EXPECT_TRUE(criticalLines().contains("SendOrder2KAVRINCFW failure"));
    // A failed move must not leave the timer running.
    EXPECT_FALSE(window->cfwTimer->isActive());

    // Plugged back in, the next move works.
    ASSERT_EQ(simHook("kavrinSimPlugWheel", 1), 0);
    EXPECT_EQ(cfwControl->requestPosition(2), CfwMoveResult::Arrived);
    EXPECT_EQ(control()->label_curFilterPos->text(), "3");
}

TEST_F(Wheel, RequestsWithoutAFilledComboOrWithoutACameraMoveNothing)
{
    start();
    EXPECT_EQ(cfwControl->requestPosition(2), CfwMoveResult::Ignored);
    connectCamera();
    // Disconnecting leaves the combo filled, so the next request gets further than the one before
    // the connect and ends as Failed instead of Ignored.
    mainMenu->actionConnectSingle->trigger();  // disconnect
    ASSERT_FALSE(ix.camConnected);
    const int before = orders().size();
    EXPECT_EQ(cfwControl->requestPosition(2), CfwMoveResult::Failed);
    // The target is recorded as a digit character even though no order goes out.
    EXPECT_EQ(ix.cfwTargetPos, uint8_t('2'));
    EXPECT_EQ(orders().size(), before);
}

TEST_F(Wheel, SetupEditsCountAndNamesAndOkAnnouncesThem)
{
    start();
    connectCamera();
    control()->pushButton_setupCFW->click();
    ASSERT_TRUE(cfwSetup->isVisible());
    QTableWidget* table = setup()->tableWidget_cfwSetup;
    ASSERT_EQ(setup()->spinBox_filterSlotsNum->value(), 7);
    ASSERT_EQ(table->rowCount(), 7);
    // Column 0 shows the slot number counted from 1 and cannot be edited; column 1 holds the name.
    EXPECT_EQ(table->item(2, 0)->text(), "3");
    EXPECT_EQ(table->item(2, 0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(table->item(2, 1)->text(), "Pos 3");

    // Rows follow the count; names of the rows kept stay.
    table->item(0, 1)->setText("L");
    setup()->spinBox_filterSlotsNum->setValue(9);
    EXPECT_EQ(table->rowCount(), 9);
    EXPECT_EQ(table->item(0, 1)->text(), "L");
    EXPECT_EQ(table->item(8, 1)->text(), "Pos 9");
    setup()->spinBox_filterSlotsNum->setValue(5);
    EXPECT_EQ(table->rowCount(), 5);

    // An emptied name gets back the text the cell had when it became current.
    table->setCurrentCell(1, 1);
    table->item(1, 1)->setText("R");
    // Leaving the cell and coming back makes "R" the remembered text. Without this detour the cell
    // would still remember "Pos 2" from when it first became current.
    table->setCurrentCell(2, 1);
    table->setCurrentCell(1, 1);
    table->item(1, 1)->setText("");
    EXPECT_EQ(table->item(1, 1)->text(), "R");

    QSignalSpy announced(cfwSetup, SIGNAL(updateFilterNames()));
    setup()->pushButton_ok->click();
    EXPECT_EQ(announced.count(), 1);
    EXPECT_FALSE(cfwSetup->isVisible());
    const QStringList names({"L", "R", "Pos 3", "Pos 4", "Pos 5"});
    EXPECT_EQ(ix.cfwSlotsNum, 5);
    EXPECT_EQ(ix.filterNames, names);
    EXPECT_EQ(softSetting.SlotsNum, 5);
    EXPECT_EQ(softSetting.FilterNames, names);
    ASSERT_EQ(combo()->count(), 5);
    EXPECT_EQ(combo()->itemText(1), "R");
    EXPECT_EQ(control()->label_curFilterName->text(), "L") << "the wheel is ordered to where it stands";

    // Cancle drops edits: the next opening shows the live list again.
    control()->pushButton_setupCFW->click();
    table->item(0, 1)->setText("Ha");
    setup()->pushButton_cancle->click();
    control()->pushButton_setupCFW->click();
    EXPECT_EQ(table->item(0, 1)->text(), "L");
    setup()->pushButton_cancle->click();
}

TEST_F(Wheel, FewerSlotsThanTheCurrentOneMoveTheWheelToTheNewLastSlot)
{
    start();
    connectCamera();
    combo()->setCurrentIndex(5);
    ASSERT_EQ(wheelPort(), 5);
    // Each removal of the current item announces the one before it, so the
    // wheel steps back to the new last slot.
    control()->pushButton_setupCFW->click();
    // With slot 5 current and only slots 0 to 2 kept, the current item goes from 5 through 4 and 3
    // to 2.
    setup()->spinBox_filterSlotsNum->setValue(3);
    setup()->pushButton_ok->click();
    EXPECT_EQ(combo()->count(), 3);
    EXPECT_EQ(combo()->currentIndex(), 2);
    EXPECT_EQ(wheelPort(), 2);
    EXPECT_EQ(control()->label_curFilterPos->text(), "3");

    // No slots at all: the combo is empty and nothing is asked for.
    control()->pushButton_setupCFW->click();
    setup()->spinBox_filterSlotsNum->setValue(0);
    setup()->pushButton_ok->click();
    EXPECT_EQ(combo()->count(), 0);
    EXPECT_TRUE(ix.filterNames.isEmpty());
}

TEST_F(Wheel, DetectAsksTheCameraAndFallsBackToNineSlots)
{
    struct Case {
        const char* extra;
        int count;
        bool warned;
    };
    const Case cases[] = {
        {nullptr, 7, false},
        {R"("controls":{"CONTROL_CFWSLOTSNUM":{"max":31,"value":31}})", 9, true},  // more than the setup offers
        {R"("controls":{"CONTROL_CFWSLOTSNUM":{"value":1}})", 9, true},
        {R"("controls":{"CONTROL_CFWSLOTSNUM":null})", 9, true},  // the failure value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra ? c.extra : "7 slots");
        // A null extra has to be replaced by an empty text, because a std::string cannot be built
        // from a null pointer.
        start(c.extra ? c.extra : "");
        connectCamera();
        // Four slots match none of the expected counts, so a detection that changed nothing would
        // be noticed.
        ix.cfwSlotsNum = 4;
        ix.filterNames = QStringList({"L", "R", "G", "B"});
        softSetting.FilterNames = ix.filterNames;
        control()->pushButton_setupCFW->click();
        setup()->btnDetectCFW->click();
        EXPECT_EQ(ix.cfwSlotsNum, c.count);
        EXPECT_EQ(setup()->tableWidget_cfwSetup->rowCount(), c.count);
        EXPECT_EQ(ix.filterNames.size(), c.count);
        EXPECT_EQ(ix.filterNames.last(), QString("Pos %1").arg(c.count));
        EXPECT_EQ(setup()->tableWidget_cfwSetup->item(0, 1)->text(), "Pos 1");
        // The trace tells a real answer from the fallback, which the count of nine alone would
        // not.
        EXPECT_EQ(traceCount("GetKAVRINParam() CONTROL_CFWSLOTSNUM Failed!") > 0, c.warned);
        // Until OK nothing else learns of it.
        EXPECT_EQ(softSetting.FilterNames, QStringList({"L", "R", "G", "B"}));
        setup()->pushButton_cancle->click();
        TearDown();
        SetUp();
    }

    start();
    connectCamera();
    ASSERT_EQ(simHook("kavrinSimPlugWheel", 0), 0);
    control()->pushButton_setupCFW->click();
    // Detection writes to ix directly when it succeeds, so the count is noted first to show that
    // the unplugged wheel leaves it alone.
    const int count = ix.cfwSlotsNum;
    setup()->btnDetectCFW->click();
    // The click returns only after the pilot has closed the box, so its text is already there.
    ASSERT_EQ(pilot->texts.size(), 1);
    EXPECT_TRUE(pilot->texts.first().startsWith("CFW is disconnected or is being initialized!"));
    EXPECT_EQ(ix.cfwSlotsNum, count);
    setup()->pushButton_cancle->click();
}

TEST(WheelSlotCount, ReportsOutsideTwoToThirtyAreAFailedRead)
{
    struct Case {
        double reported;
        int count;
        bool failed;
    };
    // Both ends of the range count as valid: 2 and 30 pass, 1 and 31 give nine. Fractions are cut
    // off, not rounded, so 7.9 gives 7. NAN compares false with every bound, so it would slip
    // through a check that only looks for values below 2 or above 30.
    const Case cases[] = {{2, 2, false},  {7.9, 7, false},    {30, 30, false}, {31, 9, true},
                          {1, 9, true},   {0, 9, true},       {-3, 9, true},   {KAVRIN_PARAM_FAILURE, 9, true},
                          {NAN, 9, true}, {INFINITY, 9, true}};
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the check fails unless the function
        // writes the flag on success as well as on failure.
        bool failed = !c.failed;
        EXPECT_EQ(wheelSlotCountFromReport(c.reported, &failed), c.count) << c.reported;
        EXPECT_EQ(failed, c.failed) << c.reported;
    }
}

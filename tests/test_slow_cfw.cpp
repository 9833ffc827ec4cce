// A filter wheel that sticks mid-move: the move runs its full 100 steps of
// 280 ms and is reported as timed out, without hanging the program.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

#include <memory>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "planner/cfwControl.h"
#include "testSupport.h"
#include "ui_cfwControl.h"
#include "window/mainMenu.h"
#include "window/tarvo.h"

// Runs one filter wheel move against a simulated camera whose wheel is held, then a second move
// once it is freed. The simulator's JSON file and environment variable are set before the SDK is
// created, and the camera must be connected before its id can be used to stick the wheel. The
// moves block until they return a result, so the labels, progress bar, flag and timer are checked
// straight afterwards.
TEST(StuckWheel, TimesOutAfterTheFullBoundAndLeavesTheMoveFlagSet)
{
    QTemporaryDir appDir;
    ASSERT_TRUE(appDir.isValid());
    setApplicationFolderForTests(appDir.path());
    QFile f(appDir.filePath("sim.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"cameras":[{"profile":"cooled-mono","cfwSecondsPerSlot":0.05,)"
            R"("readModes":[{"name":"Small","width":64,"height":48}]}]})");
    // Closing flushes Qt's write buffer, so the whole JSON is on disk before it is read.
    f.close();
    qputenv("KAVRIN_SIM_CONFIG", f.fileName().toLocal8Bit());
    createCameraSdk(testsupport::binDir() + "/libkavrin.so");
    auto window = std::make_unique<TARVO>();
    ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
    mainMenu->actionConnectSingle->trigger();
    ASSERT_TRUE(ix.camConnected);
    // resolve() returns an untyped pointer, so this signature must be kept matching the library's
    // export by hand.
    auto stick = reinterpret_cast<int (*)(const char*, int)>(sdkLibrary.resolve("kavrinSimStickWheel"));
    ASSERT_NE(stick, nullptr);
    ASSERT_EQ(stick(ix.camId.toLatin1().constData(), 1), 0);

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(CfwMoveResult(cfwControl->curCFWPos_changed(4)), CfwMoveResult::TimedOut);
    // With 100 steps of 280 ms the bound is 28000 ms, so 27700 up to just under 33000 passes.
    EXPECT_GE(t.elapsed(), CFWControl::kSteps * CFWControl::kStepMs - 300);
    EXPECT_LT(t.elapsed(), CFWControl::kSteps * CFWControl::kStepMs + 5000);
    EXPECT_EQ(cfwControl->ui->label_curFilterPos->text(), "-");
    EXPECT_EQ(cfwControl->ui->label_curFilterName->text(), "-");
    EXPECT_EQ(cfwControl->ui->progressBar_cfwRunning->value(), 100);
    EXPECT_EQ(ix.cfwMoving, 1);
    EXPECT_FALSE(window->cfwTimer->isActive());

    // Freed, the wheel takes the next move.
    ASSERT_EQ(stick(ix.camId.toLatin1().constData(), 0), 0);
    // The flag is still 1 from the timed-out move; it doesn't block this request, and arrival
    // clears it.
    EXPECT_EQ(cfwControl->requestPosition(2), CfwMoveResult::Arrived);
    EXPECT_EQ(ix.cfwMoving, 0);

    mainMenu->actionConnectSingle->trigger();
    sdk::ReleaseKAVRINResource();
    window.reset();
    setApplicationFolderForTests(QString());
    qunsetenv("KAVRIN_SIM_CONFIG");
}

// Capture plans run on the simulated camera: the planner's Start, the executor
// thread driving the capture panel, the files it writes (names, count, header,
// bias and dark subtraction and averages on pixel values), stop requests,
// a reconnect and a write failure during a plan.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <opencv2/core/utility.hpp>

#include <functional>
#include <memory>
#include <vector>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "kavrin_sim.h"
#include "image/fitHeader.h"
#include "image/fitsFile.h"
#include "planner/cfwControl.h"
#include "planner/darkFrameTool.h"
#include "planner/executePlanTable.h"
#include "planner/planFile.h"
#include "planner/planFrames.h"
#include "planner/planner.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"
#include "testSupport.h"
#include "ui_darkFrameTool.h"
#include "ui_managementMenu.h"
#include "ui_planner.h"

#if defined(__SANITIZE_THREAD__)
// Qt is not built with TSan: its own hand-overs are invisible to it.
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif

namespace {

const char* const kCamera = R"({"profile": "cooled-mono", "readModes": [{"name": "Small", "width": 96, "height": 64,)"
                            R"( "effective": [4, 0, 92, 64], "overscan": [0, 0, 4, 64]}]})";
const char* const kCameraNoWheel =
    R"({"profile": "cooled-mono", "controls": {"CONTROL_CFWPORT": null}, "readModes": [{"name": "Small",)"
    R"( "width": 96, "height": 64, "effective": [4, 0, 92, 64], "overscan": [0, 0, 4, 64]}]})";

// Answers an exposure start with "started, go on": the capture then skips its
// 200 ms pause, which a plan of many frames would feel.
const char* const kCameraNoWait =
    R"({"profile": "cooled-mono", "expStartResult": 8193, "readModes": [{"name": "Small", "width": 96,)"
    R"( "height": 64, "effective": [4, 0, 92, 64], "overscan": [0, 0, 4, 64]}]})";

using Frame = std::vector<uint16_t>;

class SimPlan : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        setApplicationFolderForTests(folder_.path());
#if defined(__SANITIZE_THREAD__)
        cv::setNumThreads(1);
#endif
        oldCwd_ = QDir::currentPath();
        QDir(folder_.path()).mkpath("work/Bias");
        QDir(folder_.path()).mkpath("work/Black");
        QDir(folder_.path()).mkpath("out");
        QDir::setCurrent(folder_.filePath("work"));
    }

    void TearDown() override
    {
        if (window_) {
            if (ix.camConnected)
                window_->requestConnection(-1);
            sdk::ReleaseKAVRINResource();
            window_.reset();
        }
        releaseCameraSdk();
        camHandle = nullptr;
        for (const QByteArray& v : vars_)
            qunsetenv(v.constData());
        QDir::setCurrent(oldCwd_);
        setApplicationFolderForTests(QString());
    }

    void setEnv(const char* name, const QByteArray& value)
    {
        qputenv(name, value);
        vars_.push_back(name);
    }

    void start(const char* camera = kCamera)
    {
        QFile cfg(folder_.filePath("sim.json"));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write((std::string("{\"cameras\": [") + camera + "]}").c_str());
        cfg.close();
        setEnv("KAVRIN_SIM_CONFIG", cfg.fileName().toLocal8Bit());
        setEnv("KAVRIN_SIM_TIME_SCALE", "10");
        releaseCameraSdk();
        createCameraSdk(testsupport::binDir() + "/libkavrin.so");
        ASSERT_TRUE(cameraSdk.load() && cameraSdk.load()->isLoaded());
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        window_ = std::make_unique<TARVO>();
        window_->askBeforeDisconnect = false;
        window_->requestConnection(StreamSingle);
        ASSERT_TRUE(ix.camConnected);
        for (QPushButton* h : {panel()->head_preview, panel()->head_focus, panel()->head_capture})
            h->setCheckable(true);
        // Every frame the capture shows, as the plan's files should hold it.
        QObject::connect(window_.get(), &TARVO::change_fitHeaderInfo, [this] {
            const uint16_t* raw = reinterpret_cast<const uint16_t*>(ix.rawBuffer.get());
            frames_.emplace_back(raw, raw + size_t(ix.imageX) * ix.imageY);
        });
        ui()->pBtn_folder_planner->setText(folder_.filePath("out"));
        ui()->textEdit_fileName->setPlainText("M31");
    }

    Ui::ManagementMenu* panel() const
    {
        return mgrMenu->ui;
    }
    Ui::Planner* ui() const
    {
        return planner->ui;
    }
    QTableWidget* table() const
    {
        return ui()->tableWidget_planner;
    }

    // Row r of the table: Use checked and the nine values.
    void setRow(int r, const QStringList& values)
    {
        table()->item(r, 0)->setCheckState(Qt::Checked);
        for (int c = 1; c <= values.size(); ++c)
            table()->item(r, c)->setText(values[c - 1]);
    }

    // Starts the plan, answering every message box; returns their texts.
    QStringList runPlan(const std::function<void()>& duringPlan = {}, const std::function<void()>& startIt = {})
    {
        QStringList seen;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen << box->windowTitle() + ": " + box->text();
                box->done(QMessageBox::Ok);
            }
            if (duringPlan)
                duringPlan();
        });
        poll.start();
        if (startIt)
            startIt();
        else
            planner->on_pBtn_start_planner_clicked();
        poll.stop();
        return seen;
    }

    QStringList outFiles() const
    {
        return QDir(folder_.filePath("out")).entryList({"*.fit"}, QDir::Files, QDir::Name);
    }
    QString out(const QString& name) const
    {
        return folder_.filePath("out/" + name);
    }

    // Frames of the camera's read mode (96 x 64), or binned 2x2.
    static Frame readFrame(const QString& path, uint32_t w = 96, uint32_t h = 64)
    {
        Frame f(size_t(w) * h, 0);
        EXPECT_TRUE(FITRead_UshortFrame(path, w, h, f.data())) << qPrintable(path);
        return f;
    }
    static void writeLibrary(const QString& path, uint16_t value)
    {
        const Frame f(96 * 64, value);
        ASSERT_TRUE(FITwrite_Common(FitHeaderRows(), path, 96, 64, f.data()).ok);
    }
    QString biasPath() const
    {
        return biasLibraryPath(QByteArray(camIdBuf));
    }

    QTemporaryDir folder_;
    QString oldCwd_;
    std::unique_ptr<TARVO> window_;
    std::vector<QByteArray> vars_;
    std::vector<Frame> frames_;
};

TEST_F(SimPlan, TwoTasksInTwoLoopsWriteTheirFrames)
{
    start();
    setRow(1, {"1", "0.001", "2", "0", "0", "0", "0", "0", "0"});
    setRow(3, {"2", "0.002", "1", "0", "0", "0", "0", "0", "0"});
    ui()->cBox_colorWheel_planner->setChecked(true);
    ui()->spinBox_colorWheel_planner->setValue(2);
    QStringList statuses;
    QObject::connect(window_.get(), &TARVO::change_fitHeaderInfo,
                     [&] { statuses << ui()->status1_planner->text() + " | " + ui()->status2_planner->text(); });

    EXPECT_TRUE(runPlan().isEmpty());
    EXPECT_EQ(ix.planState.load(), int(PlanIdle));
    EXPECT_EQ(outFiles(),
              QStringList({"M31-2-1ms-1-CFW0-Loop0.fit", "M31-2-1ms-1-CFW0-Loop1.fit", "M31-2-1ms-2-CFW0-Loop0.fit",
                           "M31-2-1ms-2-CFW0-Loop1.fit", "M31-4-2ms-1-CFW0-Loop0.fit", "M31-4-2ms-1-CFW0-Loop1.fit"}));
    ASSERT_EQ(statuses.size(), 6);
    EXPECT_TRUE(statuses[0].startsWith("CAP2 1 of 2 Loop:1 | Free:")) << qPrintable(statuses[0]);
    EXPECT_TRUE(statuses[0].endsWith("MB"));
    EXPECT_TRUE(statuses[2].startsWith("CAP4 1 of 1 Loop:1")) << qPrintable(statuses[2]);
    EXPECT_TRUE(statuses[5].startsWith("CAP4 1 of 1 Loop:2"));
    EXPECT_EQ(ui()->status1_planner->text(), "Done");
    EXPECT_TRUE(ui()->pBtn_start_planner->isEnabled());
    EXPECT_TRUE(panel()->head_preview->isCheckable());
    EXPECT_EQ(ix.workMode, int(WorkCapture));

    // Frames in order, binned 2x2 for task 4, each file the frame as captured,
    // with the header rows of the header editor.
    ASSERT_EQ(frames_.size(), 6u);
    EXPECT_EQ(frames_[0].size(), 96u * 64u);
    EXPECT_EQ(readFrame(out("M31-4-2ms-1-CFW0-Loop1.fit"), 48, 32), frames_[5]);
    EXPECT_EQ(readFrame(out("M31-2-1ms-2-CFW0-Loop1.fit")), frames_[4]);
    QFile f(out("M31-2-1ms-1-CFW0-Loop0.fit"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(2880 * 4);
    ASSERT_FALSE(fitHeader->rows().isEmpty());
    EXPECT_TRUE(head.contains(fitHeader->rows().at(0).keyword.toLatin1())) << head.left(800).constData();

    // Script.ini holds the plan as the executor read it.
    QSettings script(QDir(folder_.path()).filePath("Script.ini"), QSettings::IniFormat);
    EXPECT_EQ(script.value("Total/TaskNum").toInt(), 10);
    EXPECT_EQ(script.value("Loop/LoopNum").toInt(), 2);
    EXPECT_EQ(script.value("CAP4/EXP").toString(), "2");
}

TEST_F(SimPlan, BiasAndDarkAreSubtractedAndAveragesCountTheirOwnFrames)
{
    start();
    writeLibrary(biasPath(), 60);
    writeLibrary(darkLibraryPath(QByteArray(camIdBuf), 1, 1, 0), 25);
    setRow(1, {"1", "0.001", "2", "0", "0", "0", "0", "1", "1"});  // both subtracted, per frame
    setRow(2, {"1", "0.001", "3", "0", "0", "0", "1", "0", "1"});  // averaged, bias subtracted
    setRow(3, {"1", "0.001", "2", "0", "0", "0", "1", "0", "0"});  // averaged on its own
    EXPECT_TRUE(runPlan().isEmpty());
    EXPECT_EQ(outFiles(), QStringList({"M31-2-1ms-1-CFW0.fit", "M31-2-1ms-2-CFW0.fit", "M31-3-1ms-3-CFW0.fit",
                                       "M31-4-1ms-2-CFW0.fit"}));
    ASSERT_EQ(frames_.size(), 7u);
    const size_t n = frames_[0].size();
    auto sub = [](int v, int by) { return uint16_t(v > by ? v - by : 0); };
    Frame want(n);
    for (size_t i = 0; i < n; ++i)
        want[i] = sub(sub(frames_[1][i], 60), 25);
    EXPECT_EQ(readFrame(out("M31-2-1ms-2-CFW0.fit")), want);
    for (size_t i = 0; i < n; ++i) {
        const double s = sub(frames_[2][i], 60) + sub(frames_[3][i], 60) + sub(frames_[4][i], 60);
        want[i] = uint16_t(cvRound(s / 3));
    }
    EXPECT_EQ(readFrame(out("M31-3-1ms-3-CFW0.fit")), want);
    for (size_t i = 0; i < n; ++i)
        want[i] = uint16_t(cvRound((frames_[5][i] + frames_[6][i]) / 2.0));
    EXPECT_EQ(readFrame(out("M31-4-1ms-2-CFW0.fit")), want);
}

TEST_F(SimPlan, BiasRowFillsTheLibraryAndDarkLibraryMode)
{
    start();
    setRow(0, {"1", "0", "3", "0", "0", "0", "1", "0", "0"});  // averaged first task: the bias library
    setRow(1, {"1", "0.001", "2", "0", "0", "0", "1", "0", "1"});
    planner->biasRowFixed = true;  // as for a camera that takes its bias first
    darkLibraryMode = true;
    const QStringList boxes = runPlan();
    EXPECT_EQ(boxes,
              QStringList({"Info: No found Bias image, will capture Bias image at first. Please cover the lens cap!",
                           "Info: Capture Bias image done. Please uncover the lens cap!"}));
    EXPECT_FALSE(darkLibraryMode.load());
    EXPECT_TRUE(outFiles().isEmpty());
    ASSERT_EQ(frames_.size(), 5u);
    const size_t n = frames_[0].size();
    Frame bias(n), dark(n);
    for (size_t i = 0; i < n; ++i)
        bias[i] = uint16_t(cvRound((frames_[0][i] + frames_[1][i] + frames_[2][i]) / 3.0));
    EXPECT_EQ(readFrame(biasPath()), bias);
    for (size_t i = 0; i < n; ++i) {
        auto sub = [&](int v) { return v > bias[i] ? v - bias[i] : 0; };
        dark[i] = uint16_t(cvRound((sub(frames_[3][i]) + sub(frames_[4][i])) / 2.0));
    }
    EXPECT_EQ(readFrame(darkLibraryPath(QByteArray(camIdBuf), 1, 1, 0)), dark);

    // With the library present the bias row is skipped and nothing is asked.
    frames_.clear();
    planner->biasRowFixed = true;
    EXPECT_TRUE(runPlan().isEmpty());
    EXPECT_EQ(frames_.size(), 2u);
    QSettings script(QDir(folder_.path()).filePath("Script.ini"), QSettings::IniFormat);
    EXPECT_FALSE(script.childGroups().contains("CAP1"));
    // The library was replaced, not renamed beside the old one.
    EXPECT_EQ(QDir("Bias").entryList(QDir::Files).size(), 1);
}

TEST_F(SimPlan, StopEndsThePlanMidFramesAndMidDelay)
{
    start();
    setRow(1, {"1", "1", "5", "0", "0", "0", "0", "0", "0"});
    setRow(2, {"1", "0.001", "5", "0", "0", "0", "0", "0", "0"});
    // Force Stop while the third frame is being read out (held there by the
    // camera): the read is cancelled and that frame is not written.
    using PauseFrames = int (*)(const char*, int);
    const auto pause = reinterpret_cast<PauseFrames>(sdkLibrary.resolve("kavrinSimPauseFrames"));
    ASSERT_NE(pause, nullptr);
    QObject::connect(window_.get(), &TARVO::change_fitHeaderInfo, [&] {
        if (frames_.size() == 2)
            pause(camIdBuf, 1);
    });
    bool stopped = false;
    EXPECT_TRUE(runPlan([&] {
                    if (!stopped && frames_.size() == 2 && ix.expState == ExpDownloading) {
                        stopped = true;
                        ui()->pBtn_forceStop_planner->click();
                    }
                }).isEmpty());
    pause(camIdBuf, 0);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(outFiles(), QStringList({"M31-2-1000ms-1-CFW0.fit", "M31-2-1000ms-2-CFW0.fit"}));
    EXPECT_EQ(frames_.size(), 2u);
    EXPECT_EQ(ui()->status1_planner->text(), "Done");
    EXPECT_EQ(table()->item(1, 0)->background().color(), QColor(80, 50, 0));
    EXPECT_EQ(table()->item(2, 1)->background().style(), Qt::NoBrush);

    // A long delay ends early on a stop request.
    frames_.clear();
    QDir(folder_.filePath("out")).removeRecursively();
    QDir(folder_.path()).mkpath("out");
    setRow(1, {"1", "0.001", "3", "0", "30", "0", "0", "0", "0"});
    QElapsedTimer clock;
    clock.start();
    bool asked = false;
    runPlan([&] {
        if (!asked && frames_.size() == 1 && clock.elapsed() > 300) {
            asked = true;
            ui()->pBtn_forceStop_planner->click();
        }
    });
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(outFiles(), QStringList({"M31-2-1ms-1-CFW0.fit"}));
}

TEST_F(SimPlan, ReconnectDuringAPlanEndsIt)
{
    start();
    setRow(1, {"1", "0.001", "20", "0", "0", "0", "0", "0", "0"});
    bool done = false;
    runPlan([&] {
        if (!done && frames_.size() >= 2) {
            done = true;
            window_->requestConnection(-1);
            window_->requestConnection(StreamSingle);
        }
    });
    EXPECT_TRUE(done);
    EXPECT_TRUE(ix.camConnected);
    EXPECT_LT(frames_.size(), 6u);
    EXPECT_EQ(ix.planState.load(), int(PlanIdle));
    // The next plan runs on the new connection.
    frames_.clear();
    setRow(1, {"1", "0.001", "1", "0", "0", "0", "0", "0", "0"});
    runPlan();
    EXPECT_EQ(frames_.size(), 1u);
}

TEST_F(SimPlan, FailuresEndThePlanWithTheirMessage)
{
    start(kCameraNoWheel);
    setRow(1, {"1", "0.001", "1", "4", "0", "0", "0", "0", "0"});
    setRow(2, {"1", "0.001", "1", "0", "0", "0", "0", "0", "0"});
    EXPECT_EQ(runPlan(), QStringList({"Forced To Stop Planner: Camera not support CFW, cannot run CFW to 4"}));
    EXPECT_TRUE(frames_.empty());
    EXPECT_EQ(table()->item(1, 0)->background().color(), QColor(80, 50, 0));
    EXPECT_EQ(ui()->status1_planner->text(), "Done");

    table()->item(1, 4)->setText("0");
    table()->item(1, 1)->setText("7");
    EXPECT_EQ(runPlan(), QStringList({"Forced To Stop Planner: Camera Not Support Binning 7*7, Planner will be "
                                      "Forced To Stop!"}));
    EXPECT_TRUE(frames_.empty());

    // The target folder goes away during the plan: the first frame cannot be
    // written and the plan ends there.
    table()->item(1, 1)->setText("1");
    table()->item(1, 3)->setText("3");
    ui()->pBtn_folder_planner->setText(folder_.filePath("gone"));
    QDir(folder_.path()).mkpath("gone");
    QObject::connect(window_.get(), &TARVO::change_fitHeaderInfo,
                     [this] { QDir(folder_.filePath("gone")).removeRecursively(); });
    const QStringList boxes = runPlan();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Forced To Stop Planner: Can not write the file ")) << qPrintable(boxes[0]);
    EXPECT_EQ(frames_.size(), 1u);
    EXPECT_NE(ui()->status1_planner->text(), "Done");

    // A folder that cannot be written refuses the start.
    frames_.clear();
    ui()->pBtn_folder_planner->setText(folder_.filePath("no/such"));
    ix.planState = PlanIdle;
    EXPECT_EQ(runPlan(), QStringList({"Error: This folder can not be writen,Please select another folder!"}));
    EXPECT_TRUE(frames_.empty());
}

TEST_F(SimPlan, DarkLibraryToolRunsItsGeneratedRowsInDarkLibraryMode)
{
    start();
    // Rows left from an earlier plan below the generated ones do not run.
    planner->on_pBtn_addRow_clicked();
    planner->on_pBtn_addRow_clicked();
    table()->item(11, 0)->setCheckState(Qt::Checked);
    Ui::DarkFrameTool* u = darkFrameTool->ui;
    for (QCheckBox* b :
         {u->checkBox_exp_60S, u->checkBox_exp_120S, u->checkBox_exp_180S, u->checkBox_exp_300S, u->checkBox_exp_600S})
        b->setChecked(false);
    u->checkBox_exp_7200S->setChecked(true);  // 10 s, 30 s and 120 min
    u->checkBox_gain_70->setChecked(true);
    darkFrameTool->show();
    // A 10 s dark takes real seconds: the first exposure is stopped once the
    // plan is seen running in dark-library mode.
    bool sawMode = false, stopped = false;
    const QStringList boxes = runPlan(
        [&] {
            if (!stopped && ix.expState == ExpExposing) {
                sawMode = darkLibraryMode.load();
                stopped = true;
                ui()->pBtn_forceStop_planner->click();
            }
        },
        [&] { u->pBtn_startcapture->click(); });
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(sawMode);
    EXPECT_FALSE(darkLibraryMode.load());
    EXPECT_FALSE(darkFrameTool->isVisible());
    EXPECT_TRUE(frames_.empty());
    EXPECT_TRUE(QDir("Black").entryList(QDir::Files).isEmpty());

    QSettings script(QDir(folder_.path()).filePath("Script.ini"), QSettings::IniFormat);
    EXPECT_EQ(script.value("Total/TaskNum").toInt(), 12);
    EXPECT_EQ(script.value("CAP1/Enabled").toString(), "false");
    const struct {
        int task, exp, gain;
    } want[] = {{2, 10000, 0}, {3, 10000, 70}, {4, 30000, 0}, {5, 30000, 70}, {6, 7200000, 0}, {7, 7200000, 70}};
    for (const auto& w : want) {
        script.beginGroup(QStringLiteral("CAP%1").arg(w.task));
        EXPECT_EQ(script.value("Enabled").toString(), "2") << w.task;
        EXPECT_EQ(script.value("EXP").toInt(), w.exp) << w.task;
        EXPECT_EQ(script.value("GAIN").toInt(), w.gain) << w.task;
        EXPECT_EQ(script.value("Repeat").toInt(), 20) << w.task;
        EXPECT_EQ(script.value("AVGEnabled").toString(), "1") << w.task;
        EXPECT_EQ(script.value("CFW").toInt(), 0) << w.task;
        script.endGroup();
    }
    EXPECT_EQ(script.value("CAP8/Enabled").toString(), "0");
    EXPECT_EQ(script.value("CAP12/Enabled").toString(), "0");
    // The stopped run gives the user's rows their ticks back, and ticks none
    // the user had left off.
    EXPECT_EQ(table()->item(11, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(table()->item(10, 0)->checkState(), Qt::Unchecked);
}

TEST_F(SimPlan, DarkLibraryToolWritesALibraryFrameForEachTickedExposureAndGain)
{
    start(kCameraNoWait);
    // A row of the user's below the generated ones, ticked, and one half-ticked.
    for (int i = 0; i < 3; ++i)
        planner->on_pBtn_addRow_clicked();
    table()->item(11, 0)->setCheckState(Qt::Checked);
    table()->item(12, 0)->setCheckState(Qt::PartiallyChecked);
    Ui::DarkFrameTool* u = darkFrameTool->ui;
    for (QCheckBox* b :
         {u->checkBox_exp_60S, u->checkBox_exp_120S, u->checkBox_exp_180S, u->checkBox_exp_300S, u->checkBox_exp_600S})
        b->setChecked(false);
    u->checkBox_gain_70->setChecked(true);  // 10 s and 30 s, gains 0 and 70
    // The capture waits out long exposures in real time: the camera is asked
    // for 1 ms darks, while the plan's rows (and so the names) keep theirs.
    QObject::connect(panel()->pBtn_capture, &QPushButton::pressed, [] { ix.ExpTime.value = 1000; });
    // A library frame from an earlier run is replaced, not kept beside the new one.
    const QByteArray id(camIdBuf);
    writeLibrary(darkLibraryPath(id, 1, 10000, 0), 7);
    std::vector<int> gains;
    QObject::connect(window_.get(), &TARVO::change_fitHeaderInfo, [&] { gains.push_back(int(ix.Gain.value)); });

    // A second start while the plan runs does nothing: it would rewrite the
    // plan file without the 70 gain.
    bool clickedAgain = false;
    const QStringList boxes = runPlan(
        [&] {
            if (!clickedAgain && ix.planState.load() == PlanRunning && frames_.size() >= 2) {
                clickedAgain = true;
                u->checkBox_gain_70->setChecked(false);
                u->pBtn_startcapture->click();
            }
        },
        [&] { u->pBtn_startcapture->click(); });
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join('\n'));
    EXPECT_TRUE(clickedAgain);
    EXPECT_EQ(planLines(readPlanFile("darkframetool.PLN").text).size(), 5);
    EXPECT_FALSE(darkLibraryMode.load());
    EXPECT_EQ(ui()->status1_planner->text(), "Done");
    EXPECT_TRUE(outFiles().isEmpty()) << "no per-frame files in dark-library mode";
    ASSERT_EQ(frames_.size(), 80u);
    EXPECT_EQ(QDir("Black").entryList(QDir::Files, QDir::Name),
              QStringList({QFileInfo(darkLibraryPath(id, 1, 10000, 0)).fileName(),
                           QFileInfo(darkLibraryPath(id, 1, 10000, 70)).fileName(),
                           QFileInfo(darkLibraryPath(id, 1, 30000, 0)).fileName(),
                           QFileInfo(darkLibraryPath(id, 1, 30000, 70)).fileName()}));
    // Rows in the order 10 s gain 0, 10 s gain 70, 30 s gain 0, 30 s gain 70;
    // each file the average of its row's 20 frames.
    const struct {
        int expMs, gain;
    } rows[] = {{10000, 0}, {10000, 70}, {30000, 0}, {30000, 70}};
    for (int r = 0; r < 4; ++r) {
        cv::Mat acc = cv::Mat::zeros(64, 96, CV_32FC1);
        for (int k = 0; k < 20; ++k) {
            const size_t i = size_t(r) * 20 + size_t(k);
            EXPECT_EQ(gains[i], rows[r].gain) << i;
            accumulateFrame(acc, cv::Mat(64, 96, CV_16UC1, frames_[i].data()));
        }
        cv::Mat mean;
        averageFrames(acc, 20, mean);
        const Frame want(mean.ptr<uint16_t>(), mean.ptr<uint16_t>() + 96 * 64);
        EXPECT_EQ(readFrame(darkLibraryPath(id, 1, rows[r].expMs, rows[r].gain)), want) << r;
    }
    EXPECT_FALSE(QFile::exists(darkLibraryPath(id, 1, 10000, 0) + ".part"));
    // The user's rows did not run (80 frames are the library's own) and have
    // their ticks back as they were.
    EXPECT_EQ(table()->item(11, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(table()->item(12, 0)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(table()->item(10, 0)->checkState(), Qt::Unchecked);
}

TEST_F(SimPlan, DarkLibraryToolRefusesToStartWithoutItsPlanFile)
{
    start();
    // A folder of the plan file's name: the file cannot be written, and the
    // planner must not run whatever an older file would hold.
    ASSERT_TRUE(QDir().mkdir("darkframetool.PLN"));
    darkFrameTool->show();
    const QStringList boxes = runPlan({}, [&] { darkFrameTool->ui->pBtn_startcapture->click(); });
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Warning: The plan file darkframetool.PLN can not be written"))
        << qPrintable(boxes[0]);
    EXPECT_TRUE(frames_.empty());
    EXPECT_FALSE(darkLibraryMode.load());
    EXPECT_TRUE(darkFrameTool->isVisible());
    EXPECT_FALSE(planner->isVisible());
    EXPECT_EQ(ix.planState.load(), int(PlanIdle));
}

TEST_F(SimPlan, WheelMovesBeforeTheTaskAndABadSlotEndsThePlan)
{
    start();
    setRow(1, {"1", "0.001", "1", "3", "0", "0", "0", "0", "0"});
    EXPECT_TRUE(runPlan().isEmpty());
    EXPECT_EQ(outFiles(), QStringList({"M31-2-1ms-1-CFW3.fit"}));
    EXPECT_EQ(ix.cfwStatus[0], '2');  // slot 3 is index 2
    EXPECT_EQ(cfwControl->lastRequestResult(), CfwMoveResult::Arrived);

    frames_.clear();
    table()->item(1, 4)->setText("9");  // the wheel has 7 slots
    EXPECT_EQ(runPlan(), QStringList({"Forced To Stop Planner: The filter wheel has no slot 9, Planner will be "
                                      "Forced To Stop!"}));
    EXPECT_TRUE(frames_.empty());
}

}  // namespace

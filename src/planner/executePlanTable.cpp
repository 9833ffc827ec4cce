/*
 * Carries out one observing plan on a worker thread, while camera, filter wheel and window work is
 * handed to the GUI thread. ExecutePlanTable::run builds a PlanRun, which copies the settings it
 * needs once, then reads tasks from the script and passes the enabled ones to runTask. There a
 * frame travels from the shared raw buffer into images_.frame, has library bias and dark
 * subtracted, and is then written out or added to a sum. ix.planState is the stop switch: once it
 * is no longer PlanRunning, the loops wind down at their next check. Hand-overs block the worker,
 * so the two threads take turns on the run's data.
 */
#include "planner/executePlanTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QCheckBox>

#include <algorithm>
#include <memory>
#include <mutex>
#include <cstring>
#include <functional>

#include <opencv2/core.hpp>

#include "app/appPaths.h"
#include "app/ixState.h"
#include "app/logging.h"
#include "image/fitHeader.h"
#include "image/fitsFile.h"
#include "planner/cfwControl.h"
#include "planner/diskInfo.h"
#include "planner/planFrames.h"
#include "planner/planScript.h"
#include "planner/planner.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"
#include "ui_managementMenu.h"
#include "ui_planner.h"

std::atomic<bool> darkLibraryMode {false};

std::mutex& planHandOverLock()
{
    // A function-local static is built on first use, by one thread only, so the lock exists
    // however early either thread asks for it.
    static std::mutex lock;
    return lock;
}

namespace {

constexpr int kDelaySliceMs = 50;  // a stop request ends a task delay within this

// Taking and releasing the lock protects no data here; it orders this thread after whoever held
// the lock last. The mutex is not recursive, so this must not be called with the lock already
// held.
void fence()
{
    std::lock_guard<std::mutex> hold(planHandOverLock());
}

// Emits one of the executor's blocking signals.
template <typename F>
void emitToGui(F&& emitIt)
{
    // The first fence publishes what the worker wrote before the signal, the second picks up what
    // the GUI thread wrote under the lock while handling it.
    fence();
    emitIt();
    fence();
}

// The GUI-thread work in hand; written and read under the hand-over lock only,
// so the queued call itself carries nothing the thread checkers cannot follow.
const std::function<void()>* pendingWork = nullptr;

// Runs f on the GUI thread and returns when it has run.
void onGui(const std::function<void()>& f)
{
    QObject* context = planner ? static_cast<QObject*>(planner) : QCoreApplication::instance();
    // A blocking queued call to the caller's own thread would deadlock, so work already on the GUI
    // thread runs directly and without the lock.
    if (QThread::currentThread() == context->thread()) {
        f();
        return;
    }
    {
        // The lock is released again before the call is queued, because the GUI thread needs it to
        // run the work; holding it across the blocking call would hang both threads. The pointer
        // may refer to the caller's temporary, since this function does not return before the work
        // is done.
        std::lock_guard<std::mutex> hold(planHandOverLock());
        pendingWork = &f;
    }
    QMetaObject::invokeMethod(
        context,
        [] {
            // The work runs with the lock held, so it must not take the lock itself or call
            // fence().
            std::lock_guard<std::mutex> hold(planHandOverLock());
            if (pendingWork)
                (*pendingWork)();
            // The function object dies soon after the caller resumes, so no pointer to it is kept.
            pendingWork = nullptr;
        },
        Qt::BlockingQueuedConnection);
    fence();
}

// Any state other than PlanRunning counts as a request to stop.
bool planRunning()
{
    return ix.planState.load() == PlanRunning;
}

// What the run takes from the GUI thread once, at its start.
struct RunSettings {
    QString folder;
    bool biasRowFixed = false;
    QByteArray camId;
    bool canCFW = false;
    // Indexed by binning minus one: canBin[1] tells whether 2x2 is supported.
    bool canBin[4] = {false, false, false, false};
    bool gainAvailable = false;
};

// One frame as the capture left it, copied on the GUI thread with everything
// its file needs.
struct TakenFrame {
    // When false, the size, area and rows keep their defaults. The pixels are not in this struct;
    // they are in PlanImages::frame until the next capture overwrites them.
    bool good = false;
    uint32_t width = 0, height = 0;
    bool cropToArea = false;
    Area area;
    int exposure = 0;
    QString unit;
    FitHeaderRows rows;
};

// The work images of one run (single channel, frame size).
struct PlanImages {
    cv::Mat frame;  // CV_16UC1
    cv::Mat bias;   // CV_16UC1; empty until a frame needs it
    bool biasFromFile = false;
    cv::Mat dark;     // CV_16UC1
    // A 32-bit float holds whole numbers exactly up to 16777216, so 256 frames at full scale (256
    // * 65535 = 16776960) can be summed without rounding.
    cv::Mat acc;      // CV_32FC1
    cv::Mat average;  // CV_16UC1

    void fitTo(uint32_t w, uint32_t h)
    {
        const cv::Size size {int(w), int(h)};
        // With an unchanged size the bias stays loaded from frame to frame; a new size drops the
        // library images and restarts the sum, as none of them would match the frame.
        if (frame.size() == size)
            return;
        frame.create(size, CV_16UC1);
        bias.release();
        biasFromFile = false;
        dark.release();
        acc = cv::Mat::zeros(size, CV_32FC1);
        average.release();
    }
};

// State of a single run. images_ outlives the individual tasks, which is how a bias averaged by
// task 1 reaches the tasks after it.
class PlanRun {
public:
    explicit PlanRun(ExecutePlanTable* executor) : e_(executor) { }
    void run();

private:
    // EndPlan covers both an error and a stop request; run() ends both loops on it.
    enum class TaskEnd { Done, EndPlan };
    TaskEnd runTask(int j, int loop, const PlanTask& task, const QString& fileName, int loopNum);
    bool applyTaskSettings(int j, const PlanTask& task, int expMs);
    bool moveWheel(int j, const PlanTask& task);
    TakenFrame capture();
    bool writeFile(const QString& path, const cv::Mat& image, const TakenFrame& f, bool crop);
    bool replaceLibraryFile(const QString& path, const cv::Mat& image, const TakenFrame& f);
    void subtractLibraries(const PlanTask& task, const QString& darkPath, const TakenFrame& f);
    void setStatus(const QString& s1, const QString* s2 = nullptr);
    void endWithError(int j, const QString& text);
    void sleepDelay(int seconds);

    ExecutePlanTable* e_;
    RunSettings settings_;
    PlanImages images_;
    bool failed_ = false;  // an error ended the plan; its text is on show
};

// Without s2 the second status line keeps its text.
void PlanRun::setStatus(const QString& s1, const QString* s2)
{
    const QString second = s2 ? *s2 : QString();
    const bool both = s2 != nullptr;
    onGui([&] {
        if (!planner)
            return;
        planner->ui->status1_planner->setText(s1);
        if (both)
            planner->ui->status2_planner->setText(second);
    });
}

// Only reports the error and colours the row; the plan ends because the caller then returns
// EndPlan. Task numbers start at 1 and table rows at 0, hence j - 1.
void PlanRun::endWithError(int j, const QString& text)
{
    const QString title = ExecutePlanTable::tr("Forced To Stop Planner");
    onGui([&] {
        if (planner)
            planner->errorInfo_showed(title, text);
    });
    onGui([&] {
        if (planner)
            planner->setRowColor(j - 1, Planner::endedColor());
    });
}

bool PlanRun::moveWheel(int j, const PlanTask& task)
{
    if (!settings_.canCFW) {
        endWithError(j, ExecutePlanTable::tr("Camera not support CFW, cannot run CFW to ") + QString::number(task.CFW));
        return false;
    }
    int slotCount = 0;
    onGui([&] { slotCount = ix.cfwSlotsNum; });
    // Slots count from 1 in the script, and runTask does not call this for 0. With 5 slots known,
    // 6 is refused; with none known, every slot is.
    if (task.CFW < 0 || task.CFW > slotCount) {
        endWithError(
            j, ExecutePlanTable::tr("The filter wheel has no slot %1, Planner will be Forced To Stop!").arg(task.CFW));
        return false;
    }
    // The signal counts positions from 0, so slot 3 is sent as 2. The result read below belongs to
    // this move only because the signal blocks until the move has been handled.
    emitToGui([&] { emit e_->changeCurCFWPos(task.CFW - 1); });
    // Frames taken after a move that timed out or failed would be labelled
    // with a filter they were not taken through.
    bool arrived = false;
    onGui([&] { arrived = cfwControl && cfwControl->lastRequestResult() == CfwMoveResult::Arrived; });
    // A stop during the move is not reported as a wheel error: the method returns true and
    // runTask's own check ends the plan.
    if (!arrived && planRunning()) {
        endWithError(j, ExecutePlanTable::tr("The filter wheel did not reach slot %1, Planner will be Forced To Stop!")
                            .arg(task.CFW));
        return false;
    }
    return true;
}

bool PlanRun::applyTaskSettings(int j, const PlanTask& task, int expMs)
{
    // The range test must come first, as it keeps the index within the four entries of canBin.
    bool binOk = task.BIN >= 1 && task.BIN <= 4 && settings_.canBin[task.BIN - 1];
    if (settings_.gainAvailable || binOk) {
        onGui([&] {
            if (!mgrMenu)
                return;
            Ui::ManagementMenu* p = mgrMenu->ui;
            if (settings_.gainAvailable)
                p->hSlider_gain_capture->setValue(task.GAIN);
            if (binOk) {
                QRadioButton* const bins[] = {p->bin1x1, p->bin2x2, p->bin3x3, p->bin4x4};
                bins[task.BIN - 1]->setChecked(true);
            }
        });
    }
    if (!binOk) {
        const QString n = QString::number(task.BIN);
        endWithError(j, ExecutePlanTable::tr("Camera Not Support Binning ") + n + QLatin1Char('*') + n +
                            ExecutePlanTable::tr(", Planner will be Forced To Stop!"));
        return false;
    }
    const PlanExposure exposure = planExposure(expMs);
    onGui([&] {
        if (mgrMenu)
            mgrMenu->setCaptureExposure(exposure.unit, exposure.value);
    });
    return true;
}

// Triggers one capture through the control panel and copies the result into images_.frame. A
// failed capture returns a frame with good == false rather than ending the plan.
TakenFrame PlanRun::capture()
{
    // The serial tells a new outcome from the previous one: if it has not changed after the
    // signal, the raw buffer may still hold an older frame, which must not be saved again.
    quint64 before = 0;
    onGui([&] { before = mainWindow ? mainWindow->captureOutcome.serial : 0; });
    emitToGui([&] { emit e_->startCaptureImage(); });
    TakenFrame f;
    onGui([&] {
        if (!mainWindow || !mgrMenu)
            return;
        const TARVO::CaptureOutcome& o = mainWindow->captureOutcome;
        // Read before the frame is judged, so the file name can be formed even for a failed
        // capture.
        f.exposure = mgrMenu->ui->hSlider_exposure_capture->value();
        f.unit =
            mgrMenu->captureExpUnit() == singleframe::ExpUnit::Seconds ? QStringLiteral("s") : QStringLiteral("ms");
        if (o.serial == before || !o.frameGood || !ix.rawBuffer || ix.imageX == 0 || ix.imageY == 0)
            return;
        // Widened before multiplying, so large frames cannot overflow 32 bits. A sample takes two
        // bytes: 4000 x 3000 needs 24000000, and a smaller buffer is refused rather than read past
        // its end.
        const size_t samples = size_t(ix.imageX) * ix.imageY;
        if (samples * 2 > ix.rawBuffer.bytes())
            return;
        f.width = ix.imageX;
        f.height = ix.imageY;
        f.cropToArea = ix.IgnoreOverScanArea != 0;
        f.area = ix.effectiveArea;
        f.rows = fitHeader ? fitHeader->rows() : FitHeaderRows();
        // The frame is the executor's from here: a manual capture before its
        // file is written must not change it.
        images_.fitTo(f.width, f.height);
        // One copy is enough because fitTo has just made the image this size, and a matrix
        // allocated by create() has no gaps between rows.
        std::memcpy(images_.frame.data, ix.rawBuffer.get(), samples * 2);
        f.good = true;
    });
    return f;
}

// Works in place on images_.frame, bias first and then dark. A missing library file is skipped
// silently and an unreadable one is logged; either way the frame goes on without that subtraction.
void PlanRun::subtractLibraries(const PlanTask& task, const QString& darkPath, const TakenFrame& f)
{
    const QString biasPath = biasLibraryPath(settings_.camId);
    if (task.SubBiasEnabled && QFile::exists(biasPath)) {
        if (images_.bias.empty()) {
            // Read into a local image, so a failed read leaves images_.bias empty and the next
            // frame tries again.
            cv::Mat bias = cv::Mat::zeros(int(f.height), int(f.width), CV_16UC1);
            QString why;
            if (FITRead_UshortFrame(biasPath, f.width, f.height, bias.ptr<uint16_t>(), &why)) {
                images_.bias = bias;
                images_.biasFromFile = true;
            } else {
                writeLog("TARVOWARNING | %s | %s | bias not subtracted: %s", __FILE__, "ExecutePlanTable",
                         qUtf8Printable(why));
            }
        }
        if (!images_.bias.empty())
            subtractClamped(images_.frame, images_.bias);
    }
    if (task.SubBlackEnabled && QFile::exists(darkPath)) {
        // Only the memory is reused. The dark is read again for each frame, since its path changes
        // with the task's binning, exposure and gain.
        if (images_.dark.size() != images_.frame.size())
            images_.dark.create(images_.frame.size(), CV_16UC1);
        QString why;
        if (FITRead_UshortFrame(darkPath, f.width, f.height, images_.dark.ptr<uint16_t>(), &why))
            subtractClamped(images_.frame, images_.dark);
        else
            writeLog("TARVOWARNING | %s | %s | dark not subtracted: %s", __FILE__, "ExecutePlanTable",
                     qUtf8Printable(why));
    }
}

// Cropping needs both the caller's consent and the frame's own flag. Library files skip this
// method and are stored uncropped, because they are read back at the full frame size.
bool PlanRun::writeFile(const QString& path, const cv::Mat& image, const TakenFrame& f, bool crop)
{
    const FitsWriteResult r =
        FITWriteFrame(f.rows, path, image.ptr<uint16_t>(), f.width, f.height, crop && f.cropToArea, f.area);
    return r.ok;
}

bool PlanRun::replaceLibraryFile(const QString& path, const cv::Mat& image, const TakenFrame& f)
{
    // Written aside and moved over the old file once complete, so the name
    // later plans look up holds the new frame (or still the old one).
    const QString part = path + QStringLiteral(".part");
    // Clears what an interrupted earlier write may have left under this name.
    QFile::remove(part);
    const FitsWriteResult r = FITwrite_Common(f.rows, part, int(f.width), int(f.height), image.ptr<uint16_t>());
    if (!r.ok)
        return false;
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    QFile::remove(path);
    if (!QFile::rename(r.path, path)) {
        QFile::remove(r.path);
        return false;
    }
    return true;
}

void PlanRun::sleepDelay(int seconds)
{
    // Widened first, since an int would overflow beyond 2147483 seconds.
    const qint64 totalMs = qint64(seconds) * 1000;
    qint64 slept = 0;
    while (slept < totalMs && planRunning()) {
        // A delay of 1 s becomes 20 slices of 50 ms, with the plan state checked before each.
        const qint64 step = std::min<qint64>(kDelaySliceMs, totalMs - slept);
        QThread::msleep(static_cast<unsigned long>(step));
        slept += step;
    }
}

// j is the task number from 1, loop the pass from 0. Returns Done only if the plan is still
// running at the end.
PlanRun::TaskEnd PlanRun::runTask(int j, int loop, const PlanTask& task, const QString& fileName, int loopNum)
{
    const int expMs = std::clamp(task.EXP, 0, kPlanMaxExpMs);
    const QString darkPath = darkLibraryPath(settings_.camId, task.BIN, task.EXP, task.GAIN);
    onGui([&] {
        if (planner)
            planner->setRowColor(j - 1, Planner::runningColor());
    });
    if (task.CFW != 0 && !moveWheel(j, task))
        return TaskEnd::EndPlan;
    // Catches a stop that came during the wheel move, before the camera settings are touched.
    if (!planRunning()) {
        onGui([&] {
            if (planner)
                planner->setRowColor(j - 1, Planner::endedColor());
        });
        return TaskEnd::EndPlan;
    }
    if (!applyTaskSettings(j, task, expMs))
        return TaskEnd::EndPlan;

    int summed = 0;
    if (task.AVGEnabled && !images_.acc.empty())
        images_.acc.setTo(0);
    TakenFrame last;
    for (int k = 1; k <= task.Repeat; ++k) {
        const QString s1 = QStringLiteral("CAP%1 %2 of %3 Loop:%4").arg(j).arg(k).arg(task.Repeat).arg(loop + 1);
        // The text "Folder" on the planner's button stands for the application's own folder.
        const QString folder = settings_.folder == QLatin1String("Folder") ? applicationFolder() : settings_.folder;
        const QString s2 =
            ExecutePlanTable::tr("Free:") + QString::number(DiskInfo().freeSpaceMB(folder)) + QStringLiteral("MB");
        setStatus(s1, &s2);

        const TakenFrame f = capture();
        const QString name = planFrameFileName(fileName, j, f.exposure, f.unit, k, task.CFW, loopNum, loop);
        if (f.good) {
            // Keeps the header rows, size and area of the newest good frame for the averaged file,
            // as the final capture may fail.
            last = f;
            subtractLibraries(task, darkPath, f);
            if (!task.AVGEnabled) {
                if (!writeFile(name, images_.frame, f, true)) {
                    failed_ = true;
                    endWithError(j, ExecutePlanTable::tr("Can not write the file ") + name);
                    return TaskEnd::EndPlan;
                }
            } else {
                // A new frame size since the task began restarts the sum.
                if (images_.acc.size() != images_.frame.size() || summed == 0) {
                    // After a change of size only later frames count: with 10 repeats and a new
                    // size from frame 4 on, the divisor is 7.
                    images_.acc = cv::Mat::zeros(images_.frame.size(), CV_32FC1);
                    summed = 0;
                }
                accumulateFrame(images_.acc, images_.frame);
                ++summed;
            }
        } else {
            writeLog("TARVOWARNING | %s | %s | CAP%d frame %d: no frame from the capture; nothing written", __FILE__,
                     "ExecutePlanTable", j, k);
        }
        // Tested before the stop check below, so a stop during the last capture still yields the
        // average, while an earlier stop discards the sum. The divisor is the number of good
        // frames: 8 if 2 of 10 failed.
        if (task.AVGEnabled && k == task.Repeat && summed > 0) {
            averageFrames(images_.acc, summed, images_.average);
            bool ok = true;
            QString target;
            // An averaging task 1 always supplies the bias library, whatever darkLibraryMode says.
            if (j == 1) {
                target = biasLibraryPath(settings_.camId);
                ok = replaceLibraryFile(target, images_.average, last);
                // Assigning a cv::Mat shares its pixels; the clone keeps the bias intact when a
                // later task reuses images_.average.
                images_.bias = images_.average.clone();
                images_.biasFromFile = false;
            } else if (darkLibraryMode.load()) {
                // The same path that subtractLibraries looks up, so later tasks with equal
                // binning, exposure and gain can subtract this dark.
                target = darkPath;
                ok = replaceLibraryFile(target, images_.average, last);
            } else {
                target = name;
                ok = writeFile(target, images_.average, last, true);
            }
            if (!ok) {
                failed_ = true;
                endWithError(j, ExecutePlanTable::tr("Can not write the file ") + target);
                return TaskEnd::EndPlan;
            }
        }
        if (!planRunning())
            break;
        // The delay also follows the last repeat, which separates this task from the next.
        if (task.Delay > 0) {
            sleepDelay(task.Delay);
            if (!planRunning())
                break;
        }
    }
    onGui([&] {
        if (planner)
            planner->setRowColor(j - 1, Planner::endedColor());
    });
    return planRunning() ? TaskEnd::Done : TaskEnd::EndPlan;
}

void PlanRun::run()
{
    setStatus(ExecutePlanTable::tr("Capture..."));
    // Gathered in one hand-over, so later changes in the planner window do not affect a run under
    // way.
    onGui([&] {
        if (planner) {
            settings_.folder = planner->ui->pBtn_folder_planner->text();
            settings_.biasRowFixed = planner->biasRowFixed;
            if (ix.DownloadSpeed.available && mgrMenu)
                mgrMenu->ui->checkBox_highSpeed->setChecked(planner->ui->cBox_highReadSpeed_planner->isChecked());
        }
        settings_.camId = QByteArray(camIdBuf);
        settings_.canCFW = ix.canCFW != 0;
        for (int b = 0; b < 4; ++b)
            settings_.canBin[b] = ix.canBin[b] != 0;
        settings_.gainAvailable = ix.Gain.available != 0;
    });

    QSettings script(planScriptPath(), QSettings::IniFormat);
    const PlanScriptHead head = readPlanScriptHead(script);
    bool ended = false;
    for (int i = 0; i < head.loopNum && !ended; ++i) {
        for (int j = 1; j <= head.taskNum && !ended; ++j) {
            const PlanTask task = readPlanTask(script, j);
            // Disabled tasks still use up a number, so j keeps matching the table row and the
            // number in file names.
            if (!task.Enabled)
                continue;
            const TaskEnd end = runTask(j, i, task, head.fileName, head.loopNum);
            if (end == TaskEnd::EndPlan) {
                ended = true;
                break;
            }
            // Reached only after task 1 has ended as Done, in each loop of the plan.
            if (j == 1 && settings_.biasRowFixed)
                emitToGui([&] { emit e_->finish_baisImages(); });
        }
    }
    setStatus(failed_ ? ExecutePlanTable::tr("Stopped: a file could not be written") : ExecutePlanTable::tr("Done"));
    // Left set, it would send the averages of the next ordinary plan to the dark library.
    darkLibraryMode.store(false);
}

}  // namespace

ExecutePlanTable::ExecutePlanTable(QObject* parent) : WorkerThread(parent) { }

// planState must be PlanRunning before the thread starts, or the run returns at once.
void ExecutePlanTable::run()
{
    // A stop requested before the thread began (or a reconnect that left the
    // plan idle) ends the run before anything happens.
    if (ix.planState.load() != PlanRunning) {
        ix.planState = PlanIdle;
        return;
    }
    {
        PlanRun plan(this);
        plan.run();
    }  // the work images go here, before the plan is reported idle
    ix.planState = PlanIdle;
}

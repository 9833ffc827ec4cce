// Preview, focus and capture handlers and their waits.
#include "window/tarvo.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "camera/cameraSdk.h"
#include "camera/downloadCapThread.h"
#include "camera/downloadFocThread.h"
#include "camera/downloadPreThread.h"
#include "app/logging.h"
#include "image/fitHeaderRows.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "camera/singleFrame.h"
#include "camera/singleFrameSettings.h"
#include "ui_managementMenu.h"

uint32_t livePreviewCount = 0;

namespace {

enum Shot : int { ShotPreview, ShotLivePreview, ShotFocus, ShotLiveFocus, ShotCapture };

struct ShotSpec {
    const char* fn;      // the handler's name, for the traces
    const char* marker;  // run-log line at the exposure start
    // Name of the wanted value in the parameter warnings; null: no value printed.
    const char* exposureLabel;
    const char* trafficLabel;
    const char* speedLabel;
    bool focus;    // focus strip; no progress display, waits without sleeping, temperature timer runs on
    bool capture;  // shutter, Stop, status texts, areas, capture rendering
    DownloadKind download;
};

const ShotSpec kShots[] = {
    {"mgrMenu_pBtn_preview_clicked", "------------- E1", nullptr, nullptr, nullptr, false, false,
     DownloadKind::Preview},
    {"mgrMenu_pBtn_live_preview_clicked", "------------- E2", "Exptime", "traffic", "speed", false, false,
     DownloadKind::Preview},
    {"mgrMenu_pBtn_focus_clicked", "------------- E3", "exptime", "usbtraffic", "speed", true, false,
     DownloadKind::Focus},
    {"mgrMenu_pBtn_live_focus_clicked", "------------- E4", "exptime", "traffic", "speed", true, false,
     DownloadKind::Focus},
    {"mgrMenu_pBtn_capture_clicked", "------------- E5", "exptime", "traffic", "speed", false, true,
     DownloadKind::Capture},
};

// How long a cancelled read is given to return before its thread counts as stuck.
constexpr int kCancelGraceMs = 3000;
// How long a download thread that has handed its frame over may take to end.
constexpr unsigned long kHandOverEndMs = 1000;

}  // namespace

// One run of a single-frame mode: its widgets, the exposure cycle and the
// clean-up. The handlers below drive it.
class SingleFrameRun {
public:
    SingleFrameRun(TARVO* window, int shot);

    static void single(TARVO* w, int shot);
    static void loop(TARVO* w, int shot);
    bool frameGood() const { return frameGood_; }

private:
    enum class Cycle { Next, Stop };

    // Reasons to refuse before anything changes; traced and shown.
    bool mayStart();
    // A refused click toggled a checkable button: put it back.
    void keepButtonState();
    void begin();
    Cycle cycle();
    void finish();

    bool connected() const { return handle_ && camHandle == handle_ && ix.camConnected; }
    // Sends a changed value; false when the camera refused it.
    bool pushControl(CameraControl& c, uint32_t id, const char* name, const char* label);
    // Gain or offset for the frame's record: the value applied, else the
    // camera's own read back; false when neither is known.
    bool pushAndConfirm(CameraControl& c, uint32_t id, const char* name, const QString& caption, double& applied);
    // Binning and region; false when the camera refused one (the exposure
    // must not start: its frame would not be what the panel asked for).
    bool applyBinningAndRegion();
    // An exposure that is not started: the status bar says why.
    void refuse(const QString& why);
    void startDownloadThread();
    QPointer<WorkerThread>& threadSlot();
    // Processes events until this mode's download thread has ended (at most ms).
    void waitForThreadEnd(int ms);
    // One turn's pause of the download wait.
    void pauseForDownload();
    void render();
    void setStatus(const QString& text);

    TARVO* w_;
    int shot_;
    const ShotSpec& spec_;
    Ui::ManagementMenu* p_;
    QPushButton* own_ = nullptr;
    QPushButton* other_ = nullptr;
    QPushButton* heads_[2] = {nullptr, nullptr};
    QProgressBar* timeBar_ = nullptr;
    QProgressBar* readBar_ = nullptr;
    KavrinHandle handle_ = nullptr;
    bool frameGood_ = false;  // the last cycle delivered and showed its frame
    QString notice_;          // a refused gain or offset, shown once the frame is in
};

SingleFrameRun::SingleFrameRun(TARVO* window, int shot)
    : w_(window), shot_(shot), spec_(kShots[shot]), p_(mgrMenu->ui), handle_(camHandle)
{
    switch (shot) {
    case ShotPreview:
    case ShotLivePreview:
        own_ = shot == ShotPreview ? p_->pBtn_preview : p_->pBtn_live_preview;
        other_ = shot == ShotPreview ? p_->pBtn_live_preview : p_->pBtn_preview;
        heads_[0] = p_->head_focus;
        heads_[1] = p_->head_capture;
        timeBar_ = p_->proBar_previewTime;
        readBar_ = p_->proBar_preview;
        break;
    case ShotFocus:
    case ShotLiveFocus:
        own_ = shot == ShotFocus ? p_->pBtn_focus : p_->pBtn_live_focus;
        other_ = shot == ShotFocus ? p_->pBtn_live_focus : p_->pBtn_focus;
        heads_[0] = p_->head_preview;
        heads_[1] = p_->head_capture;
        break;
    default:
        own_ = p_->pBtn_capture;
        heads_[0] = p_->head_preview;
        heads_[1] = p_->head_focus;
        timeBar_ = p_->proBar_captureTime;
        readBar_ = p_->proBar_capture;
        break;
    }
}

void SingleFrameRun::setStatus(const QString& text)
{
    if (w_->statusExposure)
        w_->statusExposure->setText(text);
}

bool SingleFrameRun::mayStart()
{
    const char* fn = spec_.fn;
    if (w_->singleFrameKind_ >= 0) {
        // Stop has set expState back to idle, but the stopped exposure's
        // handler is still waiting for its frame.
        writeLog("TARVOWARNING | %s | %s | the last exposure is still being finished; not started", __FILE__, fn);
        setStatus(TARVO::tr("The last exposure is still being finished"));
        return false;
    }
    if (!camHandle || !ix.camConnected) {
        writeLog("TARVOWARNING | %s | %s | no camera is open; not started", __FILE__, fn);
        return false;
    }
    if (ix.camStreamMode != StreamSingle) {
        // The live-stream thread owns the frame buffers.
        writeLog("TARVOWARNING | %s | %s | the camera runs a live stream; not started", __FILE__, fn);
        return false;
    }
    if (w_->downloadThreadAlive()) {
        writeLog("TARVOWARNING | %s | %s | the frame read of an earlier exposure still runs; not started", __FILE__,
                 fn);
        setStatus(TARVO::tr("The camera is still reading the last frame"));
        return false;
    }
    if (!singleFrameBuffersReady(ix)) {
        writeLog("TARVOWARNING | %s | %s | no frame buffers for %u x %u frames; not started", __FILE__, fn, ix.maxWidth,
                 ix.maxHeight);
        setStatus(TARVO::tr("No frame buffers for this camera; connect it again"));
        return false;
    }
    return true;
}

void SingleFrameRun::keepButtonState()
{
    const bool ownRuns = w_->singleFrameKind_ == shot_;
    const bool isLoop = shot_ == ShotLivePreview || shot_ == ShotLiveFocus;
    // A running loop that was just switched off shows its button released.
    own_->setChecked(ownRuns && (!isLoop || ix.loopOn));
}

void SingleFrameRun::begin()
{
    w_->singleFrameKind_ = shot_;
    own_->setChecked(true);
    if (other_)
        other_->setEnabled(false);
    for (QPushButton* h : heads_)
        h->setCheckable(false);
    // The frame buffers are not cleared here: the download overwrites the
    // frame and clears what a smaller frame leaves of the largest one, and the
    // renders write every pixel they show. Clearing them all took tens of
    // milliseconds of the GUI thread at every exposure start.
}

void SingleFrameRun::finish()
{
    const bool stillOpen = connected();
    own_->setChecked(false);
    if (other_)
        other_->setEnabled(true);
    // After a disconnect the heads stay as the disconnect left them.
    if (stillOpen) {
        for (QPushButton* h : heads_)
            h->setCheckable(true);
    }
    ix.expState = ExpIdle;
    if (stillOpen && mainMenu) {
        for (QAction* a : {mainMenu->actionOpenSavedFolder, mainMenu->actionSaveFIT, mainMenu->actionSaveBMP,
                           mainMenu->actionSaveJPG, mainMenu->actionSavePNG, mainMenu->actionSaveTIF})
            a->setEnabled(true);
    }
    w_->singleFrameKind_ = -1;
    if (spec_.capture && softSetting.testMode && stillOpen)
        p_->pBtn_auto_histogram->click();
}

bool SingleFrameRun::pushControl(CameraControl& c, uint32_t id, const char* name, const char* label)
{
    if (c.value == c.lastApplied)
        return true;
    if (sdk::SetKAVRINParam(handle_, id, c.value) == 0) {
        c.lastApplied = c.value;
        return true;
    }
    // The wanted value stays unapplied, so the next exposure sends it again.
    if (label)
        writeLog("TARVOWARNING | %s | %s | SetKAVRINParam() %s Failed! | %s = %f", __FILE__, spec_.fn, name, label,
                 c.value);
    else
        writeLog("TARVOWARNING | %s | %s | SetKAVRINParam() %s Failed!", __FILE__, spec_.fn, name);
    return false;
}

bool SingleFrameRun::pushAndConfirm(CameraControl& c, uint32_t id, const char* name, const QString& caption,
                                    double& applied)
{
    if (pushControl(c, id, name, nullptr)) {
        applied = c.lastApplied;
        return true;
    }
    notice_ = TARVO::tr("The camera refused the %1 %2").arg(caption, QString::number(c.value, 'g', 6));
    const double own = sdk::GetKAVRINParam(handle_, id);
    if (std::isfinite(own) && own != KAVRIN_PARAM_FAILURE) {
        applied = own;
        return true;
    }
    writeLog("TARVOWARNING | %s | %s | GetKAVRINParam() %s Failed! | the frame's header leaves it out", __FILE__,
             spec_.fn, name);
    return false;
}

void SingleFrameRun::refuse(const QString& why)
{
    setStatus(why);
    w_->exposureNoticeShown_ = true;
}

bool SingleFrameRun::applyBinningAndRegion()
{
    if (ix.binx == ix.appliedBinX && ix.biny == ix.appliedBinY && ix.workMode == ix.regionMode)
        return true;
    const char* fn = spec_.fn;
    // Until both are confirmed the camera's geometry is unknown: the next
    // exposure sends both again.
    ix.appliedBinX = ix.appliedBinY = 0;
    ix.regionMode = WorkNone;
    if (spec_.focus) {
        const FocusStrip s = focusStripFor(w_->focusCentreY, ix.maxBinY, ix.minWidth, ix.minHeight);
        w_->focusRegion = Area {uint32_t(s.startx), uint32_t(s.starty), uint32_t(s.sizex), uint32_t(s.sizey)};
        ix.roi = w_->focusRegion;
    } else if (ix.roi.sizex == 0 || ix.roi.sizey == 0) {
        ix.roi = singleframe::fullFrameAt(ix.minWidth, ix.minHeight, ix.binx, ix.biny);
    }
    const Area r = ix.roi;
    if (r.sizex == 0 || r.sizey == 0) {
        writeLog("TARVOWARNING | %s | %s | no frame size known for binning %d x %d; not started", __FILE__, fn,
                 int(ix.binx), int(ix.biny));
        refuse(TARVO::tr("The camera reported no frame size; the exposure was not started"));
        return false;
    }
    if (sdk::SetKAVRINBinMode(handle_, ix.binx, ix.biny) != 0) {
        writeLog("TARVOWARNING | %s | %s | SetKAVRINBinMode() Failed! | binx = %d biny = %d", __FILE__, fn,
                 int(ix.binx), int(ix.biny));
        refuse(
            TARVO::tr("The camera refused the binning %1x%2; the exposure was not started").arg(ix.binx).arg(ix.biny));
        return false;
    }
    if (sdk::SetKAVRINResolution(handle_, r.startx, r.starty, r.sizex, r.sizey) != 0) {
        writeLog("TARVOWARNING | %s | %s | SetKAVRINResolution() Failed! | startx = %d starty = %d sizex = %d "
                 "sizey = %d",
                 __FILE__, fn, int(r.startx), int(r.starty), int(r.sizex), int(r.sizey));
        refuse(TARVO::tr("The camera refused the region %1, %2, %3 x %4; the exposure was not started")
                   .arg(r.startx)
                   .arg(r.starty)
                   .arg(r.sizex)
                   .arg(r.sizey));
        return false;
    }
    ix.appliedBinX = ix.binx;
    ix.appliedBinY = ix.biny;
    ix.regionMode = ix.workMode;
    if (spec_.capture)
        w_->needCalcScrollBarValue = true;
    return true;
}

QPointer<WorkerThread>& SingleFrameRun::threadSlot()
{
    switch (spec_.download) {
    case DownloadKind::Preview: return w_->downloadPreThread;
    case DownloadKind::Focus: return w_->downloadFocThread;
    case DownloadKind::Capture: break;
    }
    return w_->downloadCapThread;
}

void SingleFrameRun::startDownloadThread()
{
    WorkerThread* t = nullptr;
    switch (spec_.download) {
    case DownloadKind::Preview: t = new DownloadPreThread(w_); break;
    case DownloadKind::Focus: t = new DownloadFocThread(w_); break;
    case DownloadKind::Capture: t = new DownloadCapThread(w_); break;
    }
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    threadSlot() = t;
    t->start(QThread::InheritPriority);
}

void SingleFrameRun::pauseForDownload()
{
    // The turn's millisecond, cut short when the download thread hands the
    // frame over (its status stored), so the frame is rendered at once rather
    // than up to a millisecond late, or after the thread's own ending.
    WorkerThread* t = threadSlot().data();
    if (t && !t->waitHandOver(1))
        return;
    if (ix.frameStatus == FramePending)
        QThread::msleep(1);
}

void SingleFrameRun::waitForThreadEnd(int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        WorkerThread* t = threadSlot().data();
        if (!t || !t->isRunning() || clock.elapsed() >= ms)
            return;
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

SingleFrameRun::Cycle SingleFrameRun::cycle()
{
    const char* fn = spec_.fn;
    const bool progress = !spec_.focus;

    if (spec_.capture && ix.canShutter && ix.shuttermode != ix.appliedShutterMode) {
        if (sdk::ControlKAVRINShutter(handle_, uint8_t(ix.shuttermode)) == 0)
            ix.appliedShutterMode = ix.shuttermode;
        else
            writeLog("TARVOWARNING | %s | %s | ControlKAVRINShutter() Failed! | shuttermode = %d", __FILE__, fn,
                     ix.shuttermode);
    }
    // Everything the frame's header will state goes to the camera here, at
    // the start: a panel change during the exposure waits for the next one.
    FrameRecord record;
    notice_.clear();
    if (!pushControl(ix.ExpTime, CONTROL_EXPOSURE, "CONTROL_EXPOSURE", spec_.exposureLabel)) {
        refuse(TARVO::tr("The camera refused the exposure time of %1 ms; the exposure was not started")
                   .arg(ix.ExpTime.value / 1000.0, 0, 'g', 9));
        return Cycle::Stop;
    }
    record.exposureUs = ix.ExpTime.lastApplied;
    if (ix.Gain.available)
        record.hasGain = pushAndConfirm(ix.Gain, CONTROL_GAIN, "CONTROL_GAIN", TARVO::tr("gain"), record.gain);
    if (ix.Offset.available)
        record.hasOffset =
            pushAndConfirm(ix.Offset, CONTROL_OFFSET, "CONTROL_OFFSET", TARVO::tr("offset"), record.offset);
    if (ix.USBTraffic.available)
        pushControl(ix.USBTraffic, CONTROL_USBTRAFFIC, "CONTROL_USBTRAFFIC", spec_.trafficLabel);
    if (ix.DownloadSpeed.available)
        pushControl(ix.DownloadSpeed, CONTROL_SPEED, "CONTROL_SPEED", spec_.speedLabel);
    if (!applyBinningAndRegion())
        return Cycle::Stop;
    // From here on the buffers are this mode's exposure; the held frame and
    // its status stay as they were when the start is refused above.
    ix.frameStatus = FramePending;
    ix.frameMode = ix.workMode;
    const QDateTime start = QDateTime::currentDateTime();
    ix.dateObs = fitsDateObs(start);
    record.binx = ix.appliedBinX;
    record.biny = ix.appliedBinY;
    record.hasTemperature = ix.canCooler != 0;
    record.targetTemp = ix.targetTemp;
    record.currentTemp = ix.currentTemp;
    record.dateObs = ix.dateObs;
    ix.exposureRecord = record;

    if (spec_.capture)
        setStatus(TARVO::tr("Exposuring..."));
    if (shot_ == ShotPreview) {
        timeBar_->setValue(0);
        readBar_->setValue(0);
    }
    ix.expState = ExpExposing;
    // The exposure as started; a panel change during it applies to the next one.
    const double exposureUs = ix.ExpTime.value;
    QElapsedTimer clock;
    clock.start();
    qCritical("%s", spec_.marker);

    const ExposureStartHandling started = exposureStartHandling(sdk::ExpKAVRINSingleFrame(handle_), spec_.capture);
    if (started.warn)
        writeLog("TARVOWARNING | %s | %s | ExpKAVRINSingleFrame() Failed!", __FILE__, fn);
    if (started.pause)
        QThread::msleep(200);
    if (shot_ == ShotLivePreview || spec_.capture) {
        timeBar_->setValue(0);
        readBar_->setValue(0);
    }

    if (progress) {
        int64_t elapsed = clock.elapsed();
        while (exposureProgressRuns(elapsed, exposureUs) && !(spec_.capture && ix.abortRequested) && connected()) {
            timeBar_->setValue(exposureTimeBarPercent(elapsed, exposureUs));
            QCoreApplication::processEvents();
            QThread::msleep(1);
            elapsed = clock.elapsed();
        }
        if (!connected())
            return Cycle::Stop;
        timeBar_->setValue(100);
    }

    if (spec_.capture && ix.canCooler)
        w_->tempTimer->stop();
    bool stopped = false;  // capture: Stop ended the exposure
    bool timedOut = false;
    bool stuck = false;  // the frame read did not return even after the cancel
    if (spec_.capture && ix.abortRequested) {
        ix.frameStatus = FrameFailed;
        stopped = true;
    } else {
        ix.expState = ExpDownloading;
        startDownloadThread();
        if (!spec_.capture && progress && ix.canCooler)
            w_->tempTimer->stop();

        const int64_t deadline = downloadDeadlineMs(exposureUs, w_->readoutAllowanceMs);
        while (ix.frameStatus == FramePending && !(spec_.capture && ix.expState == ExpIdle) && connected()) {
            if (clock.elapsed() > deadline) {
                timedOut = true;
                break;
            }
            if (progress) {
                readBar_->setValue(int(sdk::GetKAVRINReadingProgress(handle_)));
                if (spec_.capture)
                    setStatus(TARVO::tr("Downloading..."));
                pauseForDownload();
                // A frame that came during the pause is rendered at once; the
                // events wait for the event loop after it.
                if (ix.frameStatus != FramePending)
                    break;
            }
            QCoreApplication::processEvents();
        }
        if (!connected())
            return Cycle::Stop;
        if (progress)
            readBar_->setValue(100);
        if (timedOut) {
            writeLog("TARVOWARNING | %s | %s | no frame %lld ms after the exposure started; exposure cancelled",
                     __FILE__, fn, static_cast<long long>(clock.elapsed()));
            if (sdk::CancelKAVRINExposingAndReadout(handle_) != 0)
                writeLog("TARVOWARNING | %s | %s | CancelKAVRINExposingAndReadout() Failed!", __FILE__, fn);
            setStatus(TARVO::tr("No frame from the camera; the exposure was cancelled"));
        }
        if (timedOut || (spec_.capture && ix.frameStatus == FramePending)) {
            // A cancelled read returns at once; wait for it so that the next
            // exposure is not refused.
            stopped = !timedOut;
            waitForThreadEnd(kCancelGraceMs);
            if (!connected())
                return Cycle::Stop;
            WorkerThread* t = threadSlot().data();
            stuck = t && t->isRunning();
            if (stuck) {
                writeLog("TARVOWARNING | %s | %s | the frame read did not return after the cancel", __FILE__, fn);
                // Readers keep off the buffers the thread may still fill.
                if (ix.frameStatus == FramePending)
                    ix.frameStatus = FrameFailed;
            }
        }
    }

    if (progress && ix.canCooler)
        w_->tempTimer->start();
    if (spec_.capture) {
        ix.abortRequested = 0;
        if (!timedOut)
            setStatus(TARVO::tr("IDLE"));
        ix.expState = ExpIdle;
        Area a;
        if (sdk::GetKAVRINOverScanArea(handle_, &a.startx, &a.starty, &a.sizex, &a.sizey) == 0)
            ix.overscanArea = a;
        else
            writeLog("TARVOWARNING | %s | %s | GetKAVRINOverScanArea() Failed!", __FILE__, fn);
        if (sdk::GetKAVRINEffectiveArea(handle_, &a.startx, &a.starty, &a.sizex, &a.sizey) == 0)
            ix.effectiveArea = a;
        else
            writeLog("TARVOWARNING | %s | %s | GetKAVRINEffectiveArea() Failed!", __FILE__, fn);
    }

    frameGood_ = ix.frameStatus == FrameReady && !stopped && !stuck;
    if (!frameGood_ && !timedOut) {
        // A refusal at the start still holds for the next frame: both are said.
        const QString failure =
            stopped ? TARVO::tr("Exposure stopped: no frame") : TARVO::tr("Frame failed: no frame from the camera");
        setStatus(notice_.isEmpty() ? failure : failure + QStringLiteral("; ") + notice_);
        w_->exposureNoticeShown_ = true;
    } else if (frameGood_ && !notice_.isEmpty()) {
        setStatus(notice_);
        w_->exposureNoticeShown_ = true;
    } else if (frameGood_ && w_->exposureNoticeShown_ && !spec_.capture) {
        // A good frame ends what an earlier failure or refusal said.
        setStatus(TARVO::tr("IDLE"));
        w_->exposureNoticeShown_ = false;
    } else if (frameGood_ && spec_.capture) {
        w_->exposureNoticeShown_ = false;
    }
    if (frameGood_) {
        ix.frameRecord = ix.exposureRecord;
        emit w_->change_fitHeaderInfo();
        render();
        w_->placeholderShown = false;
    }
    // A thread that has handed its frame over only winds down (by now, after
    // the render, it mostly has): the next exposure must not find it running.
    if (WorkerThread* t = threadSlot().data(); t && !stuck && t->waitHandOver(0) && !t->wait(kHandOverEndMs))
        writeLog("TARVOWARNING | %s | %s | the download thread has not ended %lu ms after its frame", __FILE__,
                 spec_.fn, kHandOverEndMs);
    return stuck ? Cycle::Stop : Cycle::Next;
}

void SingleFrameRun::render()
{
    uint8_t* raw = ix.rawBuffer.get();
    switch (shot_) {
    case ShotLivePreview:
        ++livePreviewCount;
        if (w_->statusCount)
            w_->statusCount->setText(QString::number(livePreviewCount));
        Q_FALLTHROUGH();
    case ShotPreview:
        w_->displayPreviewImage(ix.imageX, ix.imageY, 200, 100, w_->focusCentreX, w_->focusCentreY, raw);
        w_->drawHistogram(ix.imageX, ix.imageY, raw);
        w_->getOverScanBlack(raw, ix.imageX, ix.imageY);
        return;
    case ShotFocus:
    case ShotLiveFocus:
        w_->displayFocusImage(ix.imageX, ix.imageY, raw);
        w_->drawHistogram(ix.imageX, ix.imageY, raw);
        w_->getOverScanBlack(raw, ix.imageX, ix.imageY);
        return;
    default: break;
    }

    uint8_t* display = ix.displayBuffer.get();
    if (ix.OverScanCalibrate) {
        const Area& o = ix.overscanArea;
        w_->calibrateOverscan(display, display, ix.showImageX, ix.showImageY, o.startx, o.starty, o.sizex, o.sizey);
    }
    w_->renderCaptureImageData(ix.showImageX, ix.showImageY, display);

    QScrollArea* view = w_->scrollArea_ImgShow;
    const ViewBoxSize box = captureViewBoxSize(ix.zoomMode, p_->img_screenView->width(), p_->img_screenView->height(),
                                               view->width(), view->height(), ix.imageX, ix.imageY, w_->singleZoom);
    w_->viewBoxWidth = box.width;
    w_->viewBoxHeight = box.height;
    w_->drawScreenViewBox(w_->viewBoxWidth, w_->viewBoxHeight, w_->viewBoxCentreX, w_->viewBoxCentreY);
    if (w_->needCalcScrollBarValue) {
        writeLog("KAVRINTARVO | %s | %s | needCalcScrollBarValue", __FILE__, spec_.fn);
        const ScrollPosition h = scrollValueForBox(w_->viewBoxCentreX, w_->viewBoxWidth, view->width());
        const ScrollPosition v = scrollValueForBox(w_->viewBoxCentreY, w_->viewBoxHeight, view->height());
        if (h.valid)
            view->horizontalScrollBar()->setValue(h.value);
        if (v.valid)
            view->verticalScrollBar()->setValue(v.value);
        w_->needCalcScrollBarValue = false;
    }
    w_->drawHistogram(ix.imageX, ix.imageY, display);
    w_->getOverScanBlack(display, ix.imageX, ix.imageY);
    if (ix.gpsOn) {
        writeLog("KAVRINTARVO | %s | %s | emit updateGPSInfo()", __FILE__, spec_.fn);
        emit w_->updateGPSInfo();
    }
}

void SingleFrameRun::single(TARVO* w, int shot)
{
    SingleFrameRun run(w, shot);
    if (ix.expState != ExpIdle || !run.mayStart()) {
        run.keepButtonState();
        return;
    }
    run.begin();
    ix.expState = ExpApplying;
    // A Stop meant for an earlier exposure must not end this one.
    ix.abortRequested = 0;
    run.cycle();
    run.finish();
    if (shot == ShotCapture) {
        w->captureOutcome.frameGood = run.frameGood();
        ++w->captureOutcome.serial;
    }
}

void SingleFrameRun::loop(TARVO* w, int shot)
{
    SingleFrameRun run(w, shot);
    ix.loopOn = !ix.loopOn;
    if (ix.expState != ExpIdle || !ix.loopOn) {
        run.keepButtonState();
        return;
    }
    if (!run.mayStart()) {
        ix.loopOn = 0;
        run.keepButtonState();
        return;
    }
    run.begin();
    ix.expState = ExpApplying;
    ix.abortRequested = 0;
    while (ix.loopOn) {
        if (run.cycle() == Cycle::Stop) {
            ix.loopOn = 0;
            break;
        }
        QCoreApplication::processEvents();
    }
    run.finish();
}

bool TARVO::downloadThreadAlive() const
{
    for (const QPointer<WorkerThread>& t : {downloadPreThread, downloadCapThread, downloadFocThread})
        if (t && t->isRunning())
            return true;
    return false;
}

void TARVO::mgrMenu_pBtn_preview_clicked()
{
    SingleFrameRun::single(this, ShotPreview);
}
void TARVO::mgrMenu_pBtn_live_preview_clicked()
{
    SingleFrameRun::loop(this, ShotLivePreview);
}
void TARVO::mgrMenu_pBtn_focus_clicked()
{
    SingleFrameRun::single(this, ShotFocus);
}
void TARVO::mgrMenu_pBtn_live_focus_clicked()
{
    SingleFrameRun::loop(this, ShotLiveFocus);
}
void TARVO::mgrMenu_pBtn_capture_clicked()
{
    SingleFrameRun::single(this, ShotCapture);
}

void TARVO::mgrMenu_pBtn_stop_clicked()
{
    if (ix.expState == ExpIdle)
        return;
    if (sdk::CancelKAVRINExposingAndReadout(camHandle) != 0)
        qCritical("CancelKAVRINExposingAndReadout failed");
    ix.abortRequested = 1;
    ix.expState = ExpIdle;
}

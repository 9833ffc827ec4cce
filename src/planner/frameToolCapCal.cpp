#include "planner/frameToolCapCal.h"
#include "window/tarvo.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <QDir>
#include <QMessageBox>
#include <QUrl>

#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "camera/liveCapThread.h"
#include "app/ixState.h"
#include "ui_frameToolCapCal.h"

namespace {
constexpr int kFrameMarginMs = 5000;  // beyond one frame period, for every frame the capture waits for
constexpr int kWatchdogMs = 500;      // how often a running capture is checked

// One frame period, in ms, from the live exposure as it is now: the user may
// change it while a capture runs.
qint64 framePeriodMs()
{
    return qint64(std::max(ix.ExpTime.value, 0.0) / 1000.0) + 1;
}

// The stream the capture started on still runs: a replaced live thread has
// no receiver for the capture's save frames.
bool liveStreamRunning(QObject* thread)
{
    return ix.camConnected && mainWindow && mainWindow->liveCapThread && mainWindow->liveCapThread == thread &&
           mainWindow->liveCapThread->isRunning();
}
}  // namespace

FrameToolCapCal::FrameToolCapCal(QWidget* parent) : QDialog(parent), ui(new Ui::FrameToolCapCal)
{
    ui->setupUi(this);
    if (auto* window = qobject_cast<TARVO*>(parent))
        mainWindow = window;
}

FrameToolCapCal::~FrameToolCapCal()
{
    delete ui;
}

void FrameToolCapCal::setControlsEnabled(bool enabled)
{
    ui->radioButton_CapCalDark->setEnabled(enabled);
    ui->radioButton_CapCalFlat->setEnabled(enabled);
    ui->radioButton_CapCalBias->setEnabled(enabled);
    ui->spinBoxDarkNum->setEnabled(enabled);
    ui->btnStartDarkCap->setEnabled(enabled);
}

void FrameToolCapCal::disableControls()
{
    setControlsEnabled(false);
}

void FrameToolCapCal::finishCalCapture()
{
    capturing_ = false;
    if (watchdog_)
        watchdog_->stop();
    // A bias was taken at 1 us; the result is not examined, as at the start.
    // A camera closed meanwhile has nothing to restore.
    if (calKind == CalBias && camHandle)
        sdk::SetKAVRINParam(camHandle, CONTROL_EXPOSURE, ix.ExpTime.value);
    setControlsEnabled(true);
}

void FrameToolCapCal::on_btnStartDarkCap_clicked()
{
    if (capturing_)
        return;
    disableControls();
    ix.calSumBuffer.zero();
    captureThread_ = mainWindow ? mainWindow->liveCapThread.data() : nullptr;
    if (mainWindow)
        mainWindow->routeFramesToCalibration();
    capturing_ = true;
    if (calKind == CalBias)
        sdk::SetKAVRINParam(camHandle, CONTROL_EXPOSURE, 1.0);

    // A frame period and the margin bound every wait of the capture.
    waitPeriodMs_ = framePeriodMs();
    const int32_t before = ix.fpsStats.frameCount.load();
    QElapsedTimer clock;
    clock.start();
    while (ix.fpsStats.frameCount.load() == before) {
        if (!liveStreamRunning(captureThread_) || clock.elapsed() > frameLimitMs()) {
            const QString why = tr("No live frame arrived; the calibration capture was not started.");
            abandonCalCapture(why);
            // The answer to the click, while the user is still at the dialog.
            QMessageBox::warning(this, tr("Warning"), why, QMessageBox::Ok);
            return;
        }
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    if (!capturing_)
        return;  // ended while the events were served

    ix.calFramesDone = 0;
    ix.calFramesWanted = ui->spinBoxDarkNum->value();
    ix.saveRequest = 1;
    // Each next frame must come within a frame period and the margin: the
    // stream's own rate (a frame-rate cap, the USB link) can make frames far
    // slower than their exposure, so a bound on the whole series from the
    // exposure alone would end healthy captures.
    waitPeriodMs_ = framePeriodMs();
    framesSeen_ = ix.calFramesDone;
    captureClock_.start();
    if (!watchdog_) {
        watchdog_ = new QTimer(this);
        watchdog_->setInterval(kWatchdogMs);
        connect(watchdog_, &QTimer::timeout, this, &FrameToolCapCal::checkCapture);
    }
    watchdog_->start();
}

void FrameToolCapCal::checkCapture()
{
    if (!capturing_) {
        watchdog_->stop();
        return;
    }
    if (!liveStreamRunning(captureThread_)) {
        abandonCalCapture(tr("The live stream stopped; the calibration capture was ended."));
    } else if (ix.calFramesDone != framesSeen_) {
        framesSeen_ = ix.calFramesDone;
        waitPeriodMs_ = framePeriodMs();
        captureClock_.restart();
    } else if (captureClock_.elapsed() > frameLimitMs()) {
        abandonCalCapture(tr("The live frames stopped coming; the calibration capture was ended."));
    }
}

qint64 FrameToolCapCal::frameLimitMs()
{
    waitPeriodMs_ = std::max(waitPeriodMs_, framePeriodMs());
    return waitPeriodMs_ + kFrameMarginMs;
}

void FrameToolCapCal::abandonCalCapture(const QString& why)
{
    if (watchdog_)
        watchdog_->stop();
    if (mainWindow)
        mainWindow->releaseCalibrationRoute();
    ix.saveRequest = 0;
    ix.calFramesWanted = 0;
    ix.calFramesDone = 0;
    const bool wasCapturing = capturing_;
    capturing_ = false;
    if (calKind == CalBias && camHandle)
        sdk::SetKAVRINParam(camHandle, CONTROL_EXPOSURE, ix.ExpTime.value);
    setControlsEnabled(true);
    // Reported as the stream-stop path reports its end: in the status bar,
    // where it stays for a user back from the telescope until the next event.
    // A box raised from the watchdog's timer would run a second event loop
    // under the live stream, and a camera that went away raises its own.
    if (wasCapturing) {
        writeLog("TARVOWARNING | %s | %s | %s", __FILE__, "abandonCalCapture", why.toUtf8().constData());
        if (mainWindow && mainWindow->statusEvents)
            mainWindow->statusEvents->setText(why);
    }
}

void FrameToolCapCal::on_radioButton_CapCalDark_clicked()
{
    calKind = CalDark;
}

void FrameToolCapCal::on_radioButton_CapCalFlat_clicked()
{
    calKind = CalFlat;
}

void FrameToolCapCal::on_radioButton_CapCalBias_clicked()
{
    calKind = CalBias;
}

void FrameToolCapCal::on_pushButton_OpenCalSaveDir_clicked()
{
    if (saveFolder.isEmpty()) {
        QMessageBox::information(this, tr("Warning"), tr("Has no images be saved!"));
        return;
    }
    saveFolder = QDir::toNativeSeparators(saveFolder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(saveFolder));
}

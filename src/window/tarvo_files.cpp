// Save-as routes, snapshots, calibration frames and video.
#include "window/tarvo.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <QMenu>
#include <QPixmap>
#include <QScrollArea>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <memory>
#include <vector>

#include "app/appPaths.h"
#include "app/logging.h"
#include "camera/liveCapThread.h"
#include "image/fitsFile.h"
#include "image/liveSave.h"
#include "image/videoShowThread.h"
#include "planner/frameToolCapCal.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"

// --- save-as routes -------------------------------------------------------------------
// The buffered single frame written on demand. Each route asks for the frame
// first: a name is asked for only when there is something to write.

struct TARVO::SaveRoute {
    const char* slot;       // for the traces and the log
    const char* format;     // livesave format text
    const char* filter;     // file dialog filter, translated
    const char* emptyName;  // critical log line of a cancelled dialog
};

namespace {
using SaveRoute = TARVO::SaveRoute;
const SaveRoute kFitRoute {"saveAsFIT", "FIT", QT_TRANSLATE_NOOP("TARVO", "Image Files(*.fit)"),
                           "saveAsFIT: fileName is empty, can not save"};
const SaveRoute kBmpRoute {"saveAsBMP", "BMP", QT_TRANSLATE_NOOP("TARVO", "Image Files(*.bmp)"),
                           "saveAsBMP: fileName is empty,can not save"};
const SaveRoute kJpgRoute {"saveAsJPG", "JPG", QT_TRANSLATE_NOOP("TARVO", "Image Files(*.jpg)"),
                           "saveAsJPG: fileName is empty,can not save"};
const SaveRoute kPngRoute {"saveAsPNG", "PNG", QT_TRANSLATE_NOOP("TARVO", "Image Files(*.png)"),
                           "saveAsPNG: fileName is empty,can not save"};
const SaveRoute kTifRoute {"saveAsTIF", "TIF", QT_TRANSLATE_NOOP("TARVO", "Image Files(*.tif)"),
                           "saveAsTIF: fileName is empty,can not save"};

bool singleFrameMode(int32_t mode)
{
    return mode == WorkPreview || mode == WorkFocus || mode == WorkCapture;
}
}  // namespace

bool TARVO::saveFrameAvailable(bool fits) const
{
    if (ix.frameStatus.load() != FrameReady || !singleFrameMode(ix.workMode) || !ix.saveBuffer)
        return false;
    if (fits) {
        // The FITS writers take the frame of the mode it was taken in, at the
        // geometry of the last frame.
        return ix.frameMode == ix.workMode && ix.imageX > 0 && ix.imageY > 0 &&
               size_t(ix.imageX) * ix.imageY * 2 <= ix.saveBuffer.bytes();
    }
    const size_t bytes = size_t(ix.saveImageX) * ix.saveImageY * ix.saveImageChannels * (ix.saveImageBpp / 8);
    return bytes > 0 && (ix.saveImageBpp == 8 || ix.saveImageBpp == 16) &&
           (ix.saveImageChannels == 1 || ix.saveImageChannels == 3) && bytes <= ix.saveBuffer.bytes();
}

QString TARVO::askSaveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    if (saveFileDialog)
        return saveFileDialog(caption, folder, filter);
    // The writers never overwrite: a clash keeps both files, so there is
    // nothing to confirm.
    return QFileDialog::getSaveFileName(this, caption, folder, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QString TARVO::startSaveRoute(const SaveRoute& route)
{
    if (!saveFrameAvailable(QLatin1String(route.format) == QLatin1String("FIT"))) {
        writeLog("TARVOWARNING | %s | %s | no frame to save", __FILE__, route.slot);
        QMessageBox::warning(this, tr("Warning"), tr("no frame to save"), QMessageBox::Ok);
        return QString();
    }
    const QString folder = livesave::captureFolder(QStringLiteral("Images"));
    QString name = askSaveFileName(tr("Save"), folder, tr(route.filter));
    if (name.isEmpty()) {
        qCritical("%s", route.emptyName);
        return QString();
    }
    name = livesave::withFormatSuffix(name, QLatin1String(route.format));
    lastSavePath = QFileInfo(name).absolutePath();
    return name;
}

void TARVO::finishSaveRoute(const char* slot, bool written, const QString& path, const QString& error)
{
    if (written) {
        statusEvents->setText(tr("Saved %1").arg(QDir::toNativeSeparators(path)));
    } else {
        writeLog("TARVOWARNING | %s | %s | not saved: %s | %s", __FILE__, slot, path.toLocal8Bit().constData(),
                 error.toLocal8Bit().constData());
        QMessageBox::warning(this, tr("Warning"),
                             tr("The image was not saved: %1").arg(QDir::toNativeSeparators(path)) +
                                 (error.isEmpty() ? QString() : QStringLiteral("\n") + error),
                             QMessageBox::Ok);
    }
    mainMenu->actionOpenSavedFolder->setEnabled(true);
}

bool TARVO::probeFolderWritable(const QString& path)
{
    const QString probe = path + QStringLiteral(".KVZ");
    if (QFile::exists(probe))
        QFile::remove(probe);
    // Zeroes of its own: the raw buffer may be under a download meanwhile.
    const std::vector<uint16_t> zeros(10 * 10, 0);
    FITwrite_Common(fitHeader, probe, 10, 10, zeros.data());
    const bool writable = QFile::exists(probe);
    if (writable)
        QFile::remove(probe);
    return writable;
}

void TARVO::saveAsFIT()
{
    const QString name = startSaveRoute(kFitRoute);
    if (name.isEmpty())
        return;
    writeLog("TARVO | %s | %s | filename = %s", __FILE__, "saveAsFIT", name.toLocal8Bit().constData());
    if (!probeFolderWritable(name)) {
        QMessageBox::critical(
            this, tr("Warning"),
            tr("The selection folder's name has problem and can not be saved there. Please change another folder!"),
            QMessageBox::Ok);
        return;
    }
    const auto* samples = reinterpret_cast<const uint16_t*>(ix.saveBuffer.get());
    const FitsWriteResult r = ix.workMode == WorkCapture
                                  ? FITWrite(fitHeader, name, samples)
                                  : FITwrite_Common(fitHeader, name, int(ix.imageX), int(ix.imageY), samples);
    finishSaveRoute("saveAsFIT", r.ok, r.ok ? r.path : name, r.error);
}

void TARVO::saveAsImage(const SaveRoute& route)
{
    const QString name = startSaveRoute(route);
    if (name.isEmpty())
        return;
    if (QLatin1String(route.format) == QLatin1String("TIF")) {
        writeLog("TARVO | %s | %s | filename = %s", __FILE__, "saveAsTIF", name.toLocal8Bit().constData());
        writeLog("TARVO | %s | %s | w = %d h = %d b = %d c = %d", __FILE__, "saveAsTIF", int(ix.saveImageX),
                 int(ix.saveImageY), int(ix.saveImageBpp), int(ix.saveImageChannels));
    }
    // The encoder overwrites: a name in use gets a number instead.
    const QString path = livesave::freeName(name);
    QString error;
    const bool written = livesave::writeSnapshot(path, QLatin1String(route.format), ix.saveBuffer.get(), ix.saveImageX,
                                                 ix.saveImageY, ix.saveImageBpp, ix.saveImageChannels, &error);
    finishSaveRoute(route.slot, written, path, error);
}

void TARVO::saveAsBMP()
{
    saveAsImage(kBmpRoute);
}

void TARVO::saveAsJPG()
{
    saveAsImage(kJpgRoute);
}

void TARVO::saveAsPNG()
{
    saveAsImage(kPngRoute);
}

void TARVO::saveAsTIF()
{
    saveAsImage(kTifRoute);
}

void TARVO::openFolder()
{
    writeLog("KAVRINTARVO | %s | %s | lastSavePath = %s", __FILE__, "openFolder",
             lastSavePath.toLocal8Bit().constData());
    if (lastSavePath.isEmpty()) {
        QMessageBox::information(this, tr("Warning"), tr("Has no images or videos be saved!"), QMessageBox::Ok);
        return;
    }
    lastSavePath = QDir::toNativeSeparators(lastSavePath);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(lastSavePath)))) {
        writeLog("TARVOWARNING | %s | %s | the file browser did not open %s", __FILE__, "openFolder",
                 lastSavePath.toLocal8Bit().constData());
        statusEvents->setText(tr("The folder could not be opened: %1").arg(lastSavePath));
    }
}

// --- live snapshots and calibration-frame averaging --------------------------------
// One consumer of the live thread's save copy at a time: each connects
// gotSaveData to its own slot, disconnecting the other two, and then asks.

namespace {
void setSnapshotWidgetsEnabled(bool enabled)
{
    if (!mgrMenu)
        return;
    for (QWidget* w : std::initializer_list<QWidget*> {mgrMenu->ui->btnSnapShot, mgrMenu->ui->comBoxSnapshotFormat,
                                                       mgrMenu->ui->btnStartSaveCap, mgrMenu->ui->comBoxCapFormat})
        w->setEnabled(enabled);
}
}  // namespace

void TARVO::saveSnapShot()
{
    if (!liveCapThread)
        return;
    // The capture's frames come through the same hand-over: taking it would
    // leave the capture waiting for frames that never reach it.
    if (frameToolCapCal && frameToolCapCal->capturing()) {
        if (statusEvents)
            statusEvents->setText(tr("Snapshot not taken: a calibration capture is running"));
        return;
    }
    disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveImage2Video()));
    disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveCal2Image()));
    connect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveSnapShot2Image()), Qt::UniqueConnection);
    setSnapshotWidgetsEnabled(false);
    snapshotPending_ = true;
    ix.saveRequest = 1;
}

bool TARVO::frameHandedOver() const
{
    // The live thread clears the request only once the save buffer and its
    // size fields are written; a delivery that finds it set again is a stale
    // one, and the thread may be filling the buffer for the new request now.
    // Reading the request also orders the buffer's reads after those writes.
    return ix.saveRequest.load() == 0;
}

void TARVO::saveSnapShot2Image()
{
    // A hand-over queued before the live stream restarted: that snapshot was
    // already reported as not saved.
    if (!snapshotPending_ || !frameHandedOver())
        return;
    const QString folder = livesave::captureFolder(QStringLiteral("Images"));
    lastSavePath = folder;
    const QString format = mgrMenu->ui->comBoxSnapshotFormat->currentText();
    // Two snapshots within one second would get the same name: the second
    // gets a number instead of overwriting or being refused.
    const QString path = livesave::freeName(folder + QLatin1Char('/') +
                                            livesave::snapshotName(ix.camModel, QDateTime::currentDateTime(), format));
    writeLog("TARVO | %s | %s | saveImageX = %d saveImageY = %d saveImageBpp = %d saveImageChannels = %d", __FILE__,
             "saveSnapShot2Image", int(ix.saveImageX), int(ix.saveImageY), int(ix.saveImageBpp),
             int(ix.saveImageChannels));
    bool written = false;
    QString error;
    if (folder.isEmpty()) {
        error = tr("the capture folder cannot be made");
    } else if (format == QLatin1String("FIT")) {
        written = FITwrite_Live(fitHeader, path, int(ix.saveImageX), int(ix.saveImageY), int(ix.saveImageBpp),
                                int(ix.saveImageChannels), ix.saveBuffer.get())
                      .ok;
        if (!written)
            error = tr("the FITS file could not be written");
    } else {
        written = livesave::writeSnapshot(path, format, ix.saveBuffer.get(), ix.saveImageX, ix.saveImageY,
                                          ix.saveImageBpp, ix.saveImageChannels, &error);
    }
    if (written) {
        statusEvents->setText(tr("Saved %1").arg(QDir::toNativeSeparators(path)));
    } else {
        writeLog("TARVOWARNING | %s | %s | snapshot not saved: %s", __FILE__, "saveSnapShot2Image",
                 error.toUtf8().constData());
        statusEvents->setText(tr("Snapshot not saved: %1").arg(error));
    }
    finishSnapshot();
}

void TARVO::finishSnapshot()
{
    if (liveCapThread)
        disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveSnapShot2Image()));
    ix.saveRequest = 0;
    snapshotPending_ = false;
    setSnapshotWidgetsEnabled(true);
}

void TARVO::routeFramesToCalibration()
{
    if (!liveCapThread)
        return;
    // A running recording would lose its frames with its file left open and
    // its button still saying "Stop Capture": it is finished here.
    if (recording_)
        stopRecording(tr("Recording ended: a calibration capture started"));
    disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveImage2Video()));
    disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveSnapShot2Image()));
    // A snapshot still waiting for its frame would never get it, and its
    // controls would stay locked.
    if (snapshotPending_) {
        finishSnapshot();
        if (statusEvents)
            statusEvents->setText(tr("Snapshot not saved: a calibration capture started"));
    }
    connect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveCal2Image()), Qt::UniqueConnection);
}

void TARVO::releaseCalibrationRoute()
{
    if (liveCapThread)
        disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveCal2Image()));
}

void TARVO::saveCal2Image()
{
    // The never-emitted gotCalData reaches here too; without a series there
    // is nothing to sum.
    if (ix.calFramesWanted <= 0 || !frameHandedOver())
        return;
    const size_t samples = size_t(ix.saveImageX) * ix.saveImageY * ix.saveImageChannels;
    if (samples > ix.calSumBuffer.size || samples * (ix.saveImageBpp / 8) > ix.saveBuffer.bytes()) {
        endCalibrationSeries(tr("Calibration series ended: the frame does not fit"));
        return;
    }
    if (ix.calFramesDone < ix.calFramesWanted) {
        livesave::accumulate(ix.calSumBuffer.get(), ix.saveBuffer.get(), samples, ix.saveImageBpp);
        ++ix.calFramesDone;
        ix.saveRequest = 1;
        return;
    }
    if (liveCapThread)
        disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveCal2Image()));
    ix.saveRequest = 0;
    const int n = ix.calFramesWanted;
    std::vector<uint8_t> mean(samples * (ix.saveImageBpp / 8));
    livesave::average(ix.calSumBuffer.get(), samples, ix.saveImageBpp, uint32_t(n), mean.data());
    static const char* const kinds[3] = {"/Dark", "/Flat", "/Bias"};
    const int kind = frameToolCapCal ? std::clamp(frameToolCapCal->calKind, 0, 2) : 0;
    const QString base = livesave::captureFolder(QString());
    if (base.isEmpty()) {
        // An empty base would put the frame in a folder at the file-system root.
        writeLog("TARVOWARNING | %s | %s | calibration frame not saved: the capture folder cannot be made", __FILE__,
                 "saveCal2Image");
        endCalibrationSeries(tr("Calibration frame not saved: %1").arg(tr("the capture folder cannot be made")));
        return;
    }
    const QString folder = base + QLatin1String(kinds[kind]);
    QDir().mkpath(folder);
    if (frameToolCapCal)
        frameToolCapCal->saveFolder = folder;
    const QString path = livesave::freeName(
        folder + QLatin1Char('/') +
        livesave::calibrationName(ix.camModel, mgrMenu->ui->comBoxLiveBits->currentText(), ix.saveImageX, ix.saveImageY,
                                  ix.ExpTime.value, ix.Gain.value, ix.Offset.value, ix.currentTemp, n));
    const bool written = FITwrite_Live(fitHeader, path, int(ix.saveImageX), int(ix.saveImageY), int(ix.saveImageBpp),
                                       int(ix.saveImageChannels), mean.data())
                             .ok;
    statusEvents->setText(written ? tr("Saved %1").arg(QDir::toNativeSeparators(path))
                                  : tr("Calibration frame not saved: %1").arg(QDir::toNativeSeparators(path)));
    ix.calFramesWanted = 0;
    ix.calFramesDone = 0;
    if (frameToolCapCal)
        frameToolCapCal->finishCalCapture();
}

void TARVO::endCalibrationSeries(const QString& why)
{
    if (liveCapThread)
        disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveCal2Image()));
    ix.saveRequest = 0;
    ix.calFramesWanted = 0;
    ix.calFramesDone = 0;
    if (frameToolCapCal)
        frameToolCapCal->finishCalCapture();
    writeLog("TARVOWARNING | %s | %s | %s", __FILE__, "endCalibrationSeries", why.toUtf8().constData());
    if (statusEvents)
        statusEvents->setText(why);
}

void TARVO::endPendingLiveSaves()
{
    // The request belonged to the thread that is gone; the new thread has no
    // consumer connected, so whatever waited would wait for ever.
    ix.saveRequest = 0;
    if (snapshotPending_) {
        finishSnapshot();
        if (statusEvents)
            statusEvents->setText(tr("Snapshot not saved: the live stream stopped"));
    }
    if (ix.calFramesWanted > 0)
        endCalibrationSeries(tr("Calibration series ended: the live stream stopped"));
    // The file is finished here, so it stays readable whatever comes next.
    if (recording_)
        stopRecording(tr("Recording ended: the live stream stopped"));
}

// --- AVI recording of the live stream ---------------------------------------------------
// One frame per save hand-over: the next request is armed only once the frame
// in hand is written. The first delivery only opens the file.

namespace {
void setRecordingWidgetsEnabled(bool enabled)
{
    if (!mgrMenu)
        return;
    for (QWidget* w : std::initializer_list<QWidget*> {mgrMenu->ui->btnSnapShot, mgrMenu->ui->comBoxSnapshotFormat,
                                                       mgrMenu->ui->comBoxCapFormat})
        w->setEnabled(enabled);
}
}  // namespace

void TARVO::showRecordingAndVideoLabels()
{
    // The handlers decide by the flags, so the labels follow the flags, also
    // after a language change has put the forms' own texts back.
    if (mgrMenu)
        mgrMenu->ui->btnStartSaveCap->setText(recording_ ? tr("Stop Capture") : tr("Start Capture"));
    if (mainMenu)
        mainMenu->actionOpenVideo->setText(videoPlaying_ ? tr("Close Video") : tr("Open Video"));
}

void TARVO::saveVideo()
{
    if (recording_)
        stopRecording();
    else
        startRecording();
}

void TARVO::startRecording()
{
    if (!liveCapThread)
        return;
    // As for a snapshot: the capture keeps the frames.
    if (frameToolCapCal && frameToolCapCal->capturing()) {
        if (statusEvents)
            statusEvents->setText(tr("Recording not started: a calibration capture is running"));
        return;
    }
    if (ix.videoWriter && ix.videoWriter->isOpened())
        ix.videoWriter->release();
    disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveSnapShot2Image()));
    disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveCal2Image()));
    connect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveImage2Video()), Qt::UniqueConnection);
    setRecordingWidgetsEnabled(false);
    recording_ = true;
    showRecordingAndVideoLabels();
    recordingPath_.clear();
    recordedFrames_ = 0;
    recordingOpenReported_ = false;
    ix.saveRequest = 1;
}

void TARVO::stopRecording(const QString& why)
{
    if (liveCapThread)
        disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveImage2Video()));
    ix.saveRequest = 0;
    const bool hadFile = ix.videoWriter && ix.videoWriter->isOpened();
    if (hadFile) {
        try {
            ix.videoWriter->release();  // writes the index: the file is complete from here
        } catch (const cv::Exception& e) {
            writeLog("TARVOWARNING | %s | %s | %s", __FILE__, "stopRecording", e.what());
        }
    }
    recording_ = false;
    showRecordingAndVideoLabels();
    setRecordingWidgetsEnabled(true);
    if (!statusEvents)
        return;
    if (!why.isEmpty())
        statusEvents->setText(why);
    else if (hadFile)
        statusEvents->setText(
            tr("Saved %1 (%2 frames)").arg(QDir::toNativeSeparators(recordingPath_)).arg(recordedFrames_));
}

void TARVO::saveImage2Video()
{
    // A delivery queued before the recording ended.
    if (!recording_ || !frameHandedOver())
        return;
    const uint32_t w = ix.saveImageX, h = ix.saveImageY, bpp = ix.saveImageBpp, ch = ix.saveImageChannels;
    const size_t bytes = size_t(w) * h * ch * (bpp / 8);
    if (w == 0 || h == 0 || (bpp != 8 && bpp != 16) || (ch != 1 && ch != 3) || bytes > ix.saveBuffer.bytes()) {
        stopRecording(tr("Recording stopped: the live frame cannot be recorded"));
        return;
    }
    if (!ix.videoWriter || !ix.videoWriter->isOpened()) {
        // The frame rate is measured once the stream has run a second; a file
        // cannot be opened at rate 0, so the first frames only wait for it.
        if (ix.fps <= 0) {
            ix.saveRequest = 1;
            return;
        }
        const QString folder = livesave::captureFolder(QStringLiteral("Videos"));
        if (folder.isEmpty()) {
            stopRecording(tr("Recording stopped: the capture folder cannot be made"));
            return;
        }
        const QString path = livesave::freeName(folder + QLatin1Char('/') +
                                                livesave::snapshotName(ix.camModel, QDateTime::currentDateTime(),
                                                                       mgrMenu->ui->comBoxCapFormat->currentText()));
        bool opened = false;
        QString error;
        try {
            if (!ix.videoWriter)
                ix.videoWriter = std::make_shared<cv::VideoWriter>();
            // FFmpeg's writer makes the uncompressed AVI that the player and
            // other programs read.
            opened = ix.videoWriter->open(QFile::encodeName(path).toStdString(), cv::CAP_FFMPEG, 0, ix.fps,
                                          cv::Size(int(w), int(h)), ch == 3);
        } catch (const cv::Exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!opened) {
            // Said once; the next delivery tries again under a new time stamp.
            writeLog("TARVOWARNING | %s | %s | the video file %s did not open %s", __FILE__, "saveImage2Video",
                     path.toLocal8Bit().constData(), error.toLocal8Bit().constData());
            if (!recordingOpenReported_)
                statusEvents->setText(tr("The video file could not be opened: %1").arg(QDir::toNativeSeparators(path)));
            recordingOpenReported_ = true;
            ix.saveRequest = 1;
            return;
        }
        recordingPath_ = path;
        recordingWidth_ = int(w);
        recordingHeight_ = int(h);
        recordingChannels_ = int(ch);
        lastSavePath = folder;
        statusEvents->setText(tr("Recording %1").arg(QDir::toNativeSeparators(path)));
        ix.saveRequest = 1;
        return;
    }
    // A file holds frames of one size: frames of another would corrupt it.
    if (int(w) != recordingWidth_ || int(h) != recordingHeight_ || int(ch) != recordingChannels_) {
        stopRecording(tr("Recording stopped: the frame size changed"));
        return;
    }
    try {
        cv::Mat scratch;
        ix.videoWriter->write(livesave::eightBitImage(ix.saveBuffer.get(), w, h, bpp, ch, scratch));
    } catch (const cv::Exception& e) {
        writeLog("TARVOWARNING | %s | %s | %s", __FILE__, "saveImage2Video", e.what());
        stopRecording(tr("Recording stopped: the frame could not be written"));
        return;
    }
    ++recordedFrames_;
    ix.saveRequest = 1;
}

// --- video playback -------------------------------------------------------------------

void TARVO::stopVideoPlayer()
{
    if (!videoShowThread || !videoShowThread->isRunning())
        return;
    ix.videoFrameShown = 0;
    videoShowThread->stopAndWait();
    // The stopped player deletes itself; the next file starts a fresh one.
    videoShowThread = new VideoShowThread;
}

void TARVO::openVideo()
{
    if (videoPlaying_) {
        stopVideoPlayer();
        videoPlaying_ = false;
        showRecordingAndVideoLabels();
        // The menus of the connection as it is now, not all on: without a
        // camera most of them have nothing to offer, and the camera may have
        // come or gone while the video played.
        mainMenu->menuCamera->setEnabled(true);
        mainMenu->setConnectionMenus(ix.camConnected != 0);
        mainMenu->menuZoom->setEnabled(false);
        return;
    }
    const QString app = applicationFolder();
    const QString start = QDir(app + QStringLiteral("/Video")).exists() ? app + QStringLiteral("/Video") : app;
    const QString name = openFileDialog ? openFileDialog(tr("Open"), start, tr("AVI Files(*.avi)"))
                                        : QFileDialog::getOpenFileName(this, tr("Open"), start, tr("AVI Files(*.avi)"));
    if (name.isEmpty() || QFileInfo(name).suffix().compare(QLatin1String("avi"), Qt::CaseInsensitive) != 0)
        return;
    stopVideoPlayer();
    if (!videoShowThread)
        videoShowThread = new VideoShowThread;
    ix.videoFrameShown = 1;
    videoShowThread->fileName = name;
    connect(videoShowThread, &VideoShowThread::gotVideoFrame, this, &TARVO::displayVideoImage);
    connect(videoShowThread, &VideoShowThread::cannotOpen, this, [this](const QString& file) {
        statusEvents->setText(tr("The video file could not be opened: %1").arg(QDir::toNativeSeparators(file)));
    });
    connect(videoShowThread, &QThread::finished, videoShowThread, &QObject::deleteLater);
    videoShowThread->start(QThread::InheritPriority);
    videoPlaying_ = true;
    showRecordingAndVideoLabels();
    for (QMenu* m : {mainMenu->menuCamera, mainMenu->menuImageProcess, mainMenu->menuCameraSetup, mainMenu->menuTools})
        m->setEnabled(false);
    mainMenu->menuZoom->setEnabled(true);
}

void TARVO::displayVideoImage()
{
    // A frame of a player that has been stopped meanwhile: the current player
    // may be filling the frame, and the flag is not this frame's to give back.
    if (!videoShowThread || sender() != videoShowThread.data())
        return;
    const cv::Mat& frame = *ix.videoFrame;
    if (frame.depth() == CV_8U && !frame.empty() && (frame.channels() == 1 || frame.channels() == 3)) {
        // The file's frames come blue, green, red; the view shows red, green, blue.
        cv::Mat shown;
        if (frame.channels() == 3)
            cv::cvtColor(frame, shown, cv::COLOR_BGR2RGB);
        else
            shown = frame;
        videoImage = QImage(shown.data, shown.cols, shown.rows, int(shown.step),
                            frame.channels() == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8)
                         .copy();
        if (ix.zoomMode == ZoomFit) {
            scrollArea_ImgShow->setWidgetResizable(true);
            showLabelPixmap(QPixmap::fromImage(videoImage));
        } else {
            liftImageLabelLimits();
            scrollArea_ImgShow->setWidgetResizable(false);
            showLabelPixmap(QPixmap::fromImage(videoImage));
            ui->label_ImgShow->resize(int(frame.cols * ix.zoomFactor), int(frame.rows * ix.zoomFactor));
        }
    }
    ix.videoFrameShown = 1;
}

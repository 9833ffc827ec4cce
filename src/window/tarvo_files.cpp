// Save-as routes, snapshots, calibration frames and video.
#include "window/tarvo.h"
#include "ui_managementMenu.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "app/logging.h"
#include "camera/liveCapThread.h"
#include "image/fitsFile.h"
#include "image/liveSave.h"
#include "planner/frameToolCapCal.h"
#include "window/managementMenu.h"

#include <QDir>
#include <QStandardPaths>

#include <vector>

#include "camera/liveCapThread.h"
#include "image/calFrames.h"
#include "image/fitsFile.h"
#include "planner/frameToolCapCal.h"
#include "window/managementMenu.h"
#include "ui_managementMenu.h"

// Not built yet: these bodies are filled in with their features.
void TARVO::saveAsFIT() { }
void TARVO::saveAsBMP() { }
void TARVO::saveAsJPG() { }
void TARVO::saveAsTIF() { }
void TARVO::saveAsPNG() { }
void TARVO::openFolder() { }
void TARVO::openVideo() { }
void TARVO::displayVideoImage() { }
void TARVO::saveVideo() { }
void TARVO::saveImage2Video() { }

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
    disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveImage2Video()));
    disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveCal2Image()));
    connect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveSnapShot2Image()), Qt::UniqueConnection);
    setSnapshotWidgetsEnabled(false);
    snapshotPending_ = true;
    ix.saveRequest = 1;
}

void TARVO::saveSnapShot2Image()
{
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
    disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveImage2Video()));
    disconnect(liveCapThread, SIGNAL(gotSaveData()), this, SLOT(saveSnapShot2Image()));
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
    if (ix.calFramesWanted <= 0)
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
    const QString folder = livesave::captureFolder(QString()) + QLatin1String(kinds[kind]);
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
}

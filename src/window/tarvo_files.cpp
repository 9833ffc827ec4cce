// Save-as routes, snapshots, calibration frames and video.
#include "window/tarvo.h"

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
void TARVO::saveSnapShot() { }
void TARVO::saveSnapShot2Image() { }
void TARVO::openVideo() { }
void TARVO::displayVideoImage() { }
void TARVO::saveVideo() { }
void TARVO::saveImage2Video() { }

void TARVO::routeFramesToCalibration()
{
    if (!liveCapThread)
        return;
    disconnect(liveCapThread.data(), SIGNAL(gotSaveData()), this, SLOT(saveSnapShot2Image()));
    disconnect(liveCapThread.data(), SIGNAL(gotSaveData()), this, SLOT(saveImage2Video()));
    connect(liveCapThread.data(), SIGNAL(gotSaveData()), this, SLOT(saveCal2Image()),
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

void TARVO::releaseCalibrationRoute()
{
    if (liveCapThread)
        disconnect(liveCapThread.data(), SIGNAL(gotSaveData()), this, SLOT(saveCal2Image()));
}

void TARVO::saveCal2Image()
{
    const size_t samples = size_t(ix.saveImageX) * ix.saveImageY * ix.saveImageChannels;
    const uint32_t bpp = ix.saveImageBpp;
    // A frame the sums cannot hold (another format than the buffers were
    // made for) ends nothing here; the dialog's watchdog does.
    if (ix.calFramesWanted <= 0 || samples == 0 || samples > ix.calSumBuffer.size || (bpp != 8 && bpp != 16) ||
        samples * (bpp / 8) > ix.saveBuffer.bytes())
        return;
    if (ix.calFramesDone < ix.calFramesWanted) {
        addToCalSum(ix.calSumBuffer.get(), ix.saveBuffer.get(), samples, bpp);
        ix.saveRequest = 1;
        ++ix.calFramesDone;
        return;
    }
    releaseCalibrationRoute();
    ix.saveRequest = 0;
    std::vector<uint8_t> average(samples * (bpp / 8));
    calAverage(ix.calSumBuffer.get(), samples, bpp, ix.calFramesWanted, average.data());

    const int kind = frameToolCapCal ? frameToolCapCal->calKind : FrameToolCapCal::CalDark;
    const char* const sub[] = {"/Dark", "/Flat", "/Bias"};
    const QString captures =
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/TARVO Captures");
    const QString folder = captures + QLatin1String(sub[kind >= 0 && kind <= 2 ? kind : 0]);
    QDir().mkpath(folder);
    if (frameToolCapCal)
        frameToolCapCal->saveFolder = folder;
    const QString bits = mgrMenu ? mgrMenu->ui->comBoxLiveBits->currentText() : QString();
    const QString name = calFileName(ix.camModel, bits, ix.saveImageX, ix.saveImageY, ix.ExpTime.value, ix.Gain.value,
                                     ix.Offset.value, ix.currentTemp, ix.calFramesWanted);
    FITwrite_Live(fitHeader, folder + QLatin1Char('/') + name, int(ix.saveImageX), int(ix.saveImageY), int(bpp),
                  int(ix.saveImageChannels), average.data());
    ix.calFramesWanted = 0;
    ix.calFramesDone = 0;
    if (frameToolCapCal)
        frameToolCapCal->finishCalCapture();
}

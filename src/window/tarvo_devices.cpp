// SDK device events and the device row; filter wheel, cooler, pump and guiding
// timers of the main window, and the device service slots.
#include "window/tarvo.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <cstring>

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QThread>

#include "accessories/favorite.h"
#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "camera/sdkEvents.h"
#include "planner/cfwControl.h"
#include "planner/executeCFWOrder.h"
#include "ui_favorite.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"

namespace {
// Lets a live-preview loop see the idle state before the camera goes.
constexpr unsigned kUnplugSettleMs = 200;
}  // namespace

void TARVO::update_device_status(const QString& id, int plugged)
{
    updateDeviceStatus(deviceStatus, id, plugged);
    const QString row = deviceRowText(deviceStatus);
    writeLog("TARVO | %s | %s | update_device_status  [%s] ", __FILE__, __FUNCTION__, row.toUtf8().constData());
    statusDevices->setText(row);
}

void TARVO::sdkPnpEvent()
{
    ++pnpEventCount;
    statusEvents->setText(QStringLiteral("PNP: %1  Err: %2").arg(pnpEventCount).arg(transferErrorCount));
    ui->plainTextEdit_debug->appendPlainText(QStringLiteral("pnpEvent  [%1]").arg(statusEvents->text()));
}

void TARVO::sdkTransferError()
{
    ++transferErrorCount;
    statusEvents->setText(QStringLiteral("P:%1 E: %2").arg(pnpEventCount).arg(transferErrorCount));
    ui->plainTextEdit_debug->appendPlainText(QStringLiteral("Err  [%1]").arg(statusEvents->text()));
}

void TARVO::sdkCameraPlugged(const QString& id)
{
    const char* fn = "pnp_Event_In_Func";
    ui->plainTextEdit_debug->appendPlainText(QStringLiteral("Cam +  [%1]").arg(id));
    update_device_status(id, 1);
    if (ix.camConnected) {
        writeLog("TARVO | %s | %s | Cam In [%s] , But Cam[%s] already connected ", __FILE__, fn,
                 id.toLatin1().constData(), ix.camId.toLatin1().constData());
    } else if (softSetting.testMode && mainMenu) {
        mainMenu->actionConnectSingle->trigger();
    }
}

void TARVO::sdkCameraUnplugged(const QString& id)
{
    const char* fn = "pnp_Event_Out_Func";
    ui->plainTextEdit_debug->appendPlainText(QStringLiteral("Cam -  [%1]").arg(id));
    update_device_status(id, 0);
    // camId also names a camera that was only probed or failed to open: only
    // the connected camera's unplug disconnects.
    if (ix.camConnected && id == ix.camId) {
        if (mgrMenu && mgrMenu->ui->pBtn_live_preview->isEnabled()) {
            ix.expState = ExpIdle;
            QThread::msleep(kUnplugSettleMs);
        }
        // The camera is gone: nobody is asked whether to let it go.
        requestDisconnect(id, false);
    } else {
        writeLog("TARVO | %s | %s | Cam Out Compare false  [%s] [%s]", __FILE__, fn, id.toLatin1().constData(),
                 ix.camId.toLatin1().constData());
    }
}

void TARVO::cfwPositionChanged()
{
    if (!ix.camConnected)
        return;
    // The one order thread cannot start again while an earlier order is still
    // with the SDK: this move is not made, and the control reports it failed.
    if (cfwOrderThread->isRunning()) {
        writeLog("TARVOWARNING | %s | %s | the previous filter-wheel order has not returned", __FILE__, __func__);
        return;
    }
    ix.cfwMoving = 1;
    cfwOrderThread->start(QThread::InheritPriority);
    cfwTimer->start();
    // The control steps the progress and waits for the order thread, events served.
    cfwControl->runMoveProgress();
}

void TARVO::cfwTimer_timeout()
{
    if (!ix.camConnected)
        return;
    std::memset(ix.cfwStatus, 0, sizeof ix.cfwStatus);
    ix.cfwStatus[0] = 'R';
    const uint32_t result = sdk::GetKAVRINCFWStatus(camHandle, ix.cfwStatus);
    writeLog("KAVRINTARVO | %s | %s | GetCFWStatus GetKAVRINCFWStatus()", "tarvo", "cfwTimer");
    if (result == 0 && uint8_t(ix.cfwStatus[0]) == ix.cfwTargetPos) {
        ix.cfwMoving = 0;
        cfwTimer->stop();
    }
    QCoreApplication::processEvents();
}

void TARVO::startCfwTimer()
{
    cfwTimer->start();
}

void TARVO::stopCfwTimer()
{
    cfwTimer->stop();
}

void TARVO::startTempTimer()
{
    tempTimer->start(1000);
}

void TARVO::stopTempTimer()
{
    tempTimer->stop();
}

void TARVO::startPumpTimer()
{
    PumpTimer->start();
    pumpTicks = 0;
    pumpOn = 1;
}

void TARVO::PumpTimer_timeout()
{
    ++pumpTicks;
    if (pumpTicks >= 300)  // five minutes at one tick a second
        stopSensorChamberPump();
    QCoreApplication::processEvents();
}

void TARVO::stopSensorChamberPump()
{
    PumpTimer->stop();
    sdk::SetKAVRINParam(camHandle, CONTROL_SensorChamberCyclePUMB, 0);
    if (favorite) {
        favorite->ui->pBtn_controlSensorChamberCyclePUMP->setText(QStringLiteral("SensorChamberCyclePUMP ON"));
        favorite->ui->pBtn_controlSensorChamberCyclePUMP->setChecked(false);
    }
    pumpOn = 0;
}

void TARVO::tempTimer_timeout() { }    // filled in with the temperature control
void TARVO::ditherTimer_timeout() { }  // filled in with the guiding link
void TARVO::favorite_pBtn_calibrateFrame_clicked() { }
void TARVO::favorite_pBtn_getRealTemp_clicked() { }
void TARVO::favorite_pBtn_controlSensorChamberCyclePUMP_clicked() { }

// Filter wheel, cooler, pump and guiding timers of the main window, and the
// device service slots.
#include "window/tarvo.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <cstring>

#include "camera/cameraSdk.h"
#include "planner/cfwControl.h"
#include "planner/executeCFWOrder.h"
#include "accessories/favorite.h"
#include "ui_favorite.h"
#include "app/logging.h"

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

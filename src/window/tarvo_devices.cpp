// Filter wheel, cooler, pump and guiding timers of the main window, and the
// device service slots.
#include "window/tarvo.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <cstring>

#include "camera/cameraSdk.h"
#include "accessories/favorite.h"
#include "ui_favorite.h"
#include "app/logging.h"

void TARVO::cfwTimer_timeout()
{
    if (ix.camConnected) {
        std::memset(ix.cfwStatus, 0, sizeof ix.cfwStatus);
        ix.cfwStatus[0] = 'R';
        if (sdk::GetKAVRINCFWStatus(camHandle, ix.cfwStatus) == 0 && uint8_t(ix.cfwStatus[0]) == ix.cfwTargetPos) {
            ix.cfwMoving = 0;
            cfwTimer->stop();
        }
    }
    QCoreApplication::processEvents();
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

void TARVO::cfwPositionChanged() { }   // filled in with the filter-wheel control
void TARVO::tempTimer_timeout() { }    // filled in with the temperature control
void TARVO::ditherTimer_timeout() { }  // filled in with the guiding link
void TARVO::favorite_pBtn_calibrateFrame_clicked() { }
void TARVO::favorite_pBtn_getRealTemp_clicked() { }
void TARVO::favorite_pBtn_controlSensorChamberCyclePUMP_clicked() { }

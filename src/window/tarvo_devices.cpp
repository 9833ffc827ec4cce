// SDK device events and the device row; filter wheel, cooler, pump and guiding
// timers of the main window, and the device service slots.
#include "window/tarvo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <cmath>
#include <cstring>

#include "accessories/deviceReadings.h"
#include "accessories/favorite.h"
#include "accessories/phdLink.h"
#include "accessories/tempControl.h"
#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "image/focusMeasure.h"
#include "ui_favorite.h"
#include "ui_managementMenu.h"
#include "ui_tempControl.h"
#include "window/managementMenu.h"

namespace {
// Temperature timer
constexpr int kFullPwm = 255;          // cooler power steps
constexpr int kProtectedMaxPwm = 180;  // with "TEC Over Voltage Protect"
constexpr int kPlotLastX = 297;        // last column of a sweep on the 300-pixel chart

// Sensor-chamber pump
constexpr int kPumpAutoOffTicks = 300;                          // five minutes of one-second ticks
const char* const kPumpOnText = "SensorChamberCyclePUMP ON";    // pump off: a click switches it on
const char* const kPumpOffText = "SensorChamberCyclePUMP OFF";  // pump on

// Calibrate frame: the sensor's FPN register, calibrating and normal
constexpr uint16_t kFpnRegister = 12474;  // 0x30BA
constexpr uint16_t kFpnCalibrate = 11;
constexpr uint16_t kFpnNormal = 10;
constexpr unsigned kGainStepSleepMs = 10;
constexpr qint64 kFpnSettleMs = 3000;

// Chip temperature: the enable register, the 70 and 55 degree references and the reading
constexpr uint16_t kChipTempEnableRegister = 12468;  // 0x30B4
constexpr uint16_t kChipTempEnable = 17;
constexpr uint16_t kChipTempRefHighRegister = 12486;  // 0x30C6
constexpr uint16_t kChipTempRefLowRegister = 12488;   // 0x30C8
constexpr uint16_t kChipTempReadingRegister = 12466;  // 0x30B2
}  // namespace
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

void TARVO::startDitherTimer()
{
    ditherTimer->start();
}

void TARVO::stopDitherTimer()
{
    ditherTimer->stop();
}

void TARVO::ditherTimer_timeout()
{
    if (phdLink && phdLink->isDitherEnabled()) {
        char status[KAVRIN_PHD2_STATUS_LEN] = {};
        if (sdk::CheckPHD2Status(status) == 0) {
            // Bounded by the buffer: the guider's text need not end in a zero.
            const QString text = QString::fromLatin1(status, int(qstrnlen(status, sizeof status)));
            if (text == QLatin1String("SettleDone"))
                ditherSettled = true;
        }
    } else {
        ditherSettled = true;
    }
    QCoreApplication::processEvents();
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
    if (pumpTicks >= kPumpAutoOffTicks)
        stopSensorChamberPump();
    QCoreApplication::processEvents();
}

void TARVO::stopSensorChamberPump()
{
    PumpTimer->stop();
    // Only the camera that was told to pump is told to stop: never a null or a new handle.
    if (ix.camConnected && camHandle)
        sdk::SetKAVRINParam(camHandle, CONTROL_SensorChamberCyclePUMB, 0);
    pumpRunning = false;
    showPumpState();
    pumpOn = 0;
}

void TARVO::showPumpState()
{
    if (!favorite)
        return;
    QPushButton* b = favorite->ui->pBtn_controlSensorChamberCyclePUMP;
    b->setText(QString::fromLatin1(pumpRunning ? kPumpOffText : kPumpOnText));
    b->setChecked(pumpRunning);
}

void TARVO::favorite_pBtn_controlSensorChamberCyclePUMP_clicked()
{
    const bool autoOff = favorite && favorite->ui->cBox_AutoTurnPUMBOff->isChecked();
    if (!ix.camConnected || !camHandle) {
        showPumpState();  // the click toggled the button; the pump did not change
        return;
    }
    if (!pumpRunning) {
        if (sdk::SetKAVRINParam(camHandle, CONTROL_SensorChamberCyclePUMB, 1) == KAVRIN_FAILURE) {
            TRACE_WARN("SetKAVRINParam() CONTROL_SensorChanberCyclePUMB ON Failed!");
        } else {
            pumpRunning = true;
            if (autoOff) {
                PumpTimer->start();
                pumpTicks = 0;
                pumpOn = 1;
            }
        }
    } else {
        if (sdk::SetKAVRINParam(camHandle, CONTROL_SensorChamberCyclePUMB, 0) == KAVRIN_FAILURE) {
            TRACE_WARN("SetKAVRINParam() CONTROL_SensorChamberCyclePUMB OFF Failed!");
        } else {
            pumpRunning = false;
            // An auto-off timer left running would switch off a pump started later by hand.
            if (autoOff || pumpOn || PumpTimer->isActive())
                stopSensorChamberPump();
        }
    }
    showPumpState();
}

void TARVO::favorite_pBtn_calibrateFrame_clicked()
{
    if (!ix.camConnected || !camHandle || ix.workMode != WorkCapture || ix.calibrateFrameOn)
        return;
    ix.calibrateFrameOn = 1;
    const KavrinHandle camera = camHandle;
    favorite->ui->pBtn_calibrateFrame->setStyleSheet(QStringLiteral("border-image: url(:/image/buttonDown.bmp);"));
    if (mgrMenu)
        mgrMenu->ui->pBtn_capture->setEnabled(false);
    if (sdk::KAVRINI2CTwoWrite(camera, kFpnRegister, kFpnCalibrate) == KAVRIN_FAILURE)
        TRACE_WARN("KAVRINI2CTwoWrite() Failed!");
    for (int g = 0; g <= 4; ++g) {
        if (sdk::SetKAVRINParam(camera, CONTROL_GAIN, g) == KAVRIN_FAILURE)
            TRACE_WARN("SetKAVRINParam() CONTROL_GAIN Failed!");
        QThread::msleep(kGainStepSleepMs);
    }
    if (sdk::SetKAVRINParam(camera, CONTROL_GAIN, ix.Gain.value) == KAVRIN_FAILURE)
        TRACE_WARN("SetKAVRINParam() CONTROL_GAIN Failed!");
    // A monotonic clock: the time of day jumps at midnight and with clock changes.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < kFpnSettleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    // The camera may have gone while events ran: the register goes back only on the one that has it.
    if (ix.camConnected && camHandle == camera) {
        if (sdk::KAVRINI2CTwoWrite(camera, kFpnRegister, kFpnNormal) == KAVRIN_FAILURE)
            TRACE_WARN("KAVRINI2CTwoWrite() Failed!");
    }
    if (mgrMenu)
        mgrMenu->ui->pBtn_capture->setEnabled(true);
    if (favorite)
        favorite->ui->pBtn_calibrateFrame->setStyleSheet(QStringLiteral("border-image: url(:/image/button.bmp);"));
    ix.calibrateFrameOn = 0;
}

void TARVO::favorite_pBtn_getRealTemp_clicked()
{
    if (!ix.camConnected || !camHandle)
        return;
    if (sdk::KAVRINI2CTwoWrite(camHandle, kChipTempEnableRegister, kChipTempEnable) == KAVRIN_FAILURE)
        TRACE_WARN("KAVRINI2CTwoWrite() Failed!");
    const uint16_t a = sdk::KAVRINI2CTwoRead(camHandle, kChipTempRefHighRegister);
    const uint16_t b = sdk::KAVRINI2CTwoRead(camHandle, kChipTempRefLowRegister);
    const uint16_t c = sdk::KAVRINI2CTwoRead(camHandle, kChipTempReadingRegister);
    favorite->ui->pBtn_getRealTemp->setText(chipTemperatureText(a, b, c));
}

void TARVO::tempTimer_timeout()
{
    if (!ix.camConnected)
        return;
    tempReadTick ^= 1;
    if (!tempControl || !favorite)
        return;
    Ui::TempControl* t = tempControl->ui;
    t->vSlider_power_tempControl->setMaximum(favorite->ui->cBox_TEC->isChecked() ? kProtectedMaxPwm : kFullPwm);

    QImage chart;
    ++tempPlotX;
    if (tempPlotX > kPlotLastX) {
        tempPlotX = 0;
        tempPlotLast = humidityPlotLast = pressurePlotLast = QPoint(0, 0);
        chart = emptyTemperatureChart();
        t->label_image_tempControl->setPixmap(QPixmap::fromImage(chart));
    } else {
        const QPixmap shown = t->label_image_tempControl->pixmap(Qt::ReturnByValue);
        chart = shown.isNull() ? emptyTemperatureChart() : shown.toImage();
    }
    if (tempReadTick == 1)
        temperatureReadTick(chart);
    else
        temperatureControlTick();
}

void TARVO::temperatureReadTick(QImage& chart)
{
    Ui::TempControl* t = tempControl->ui;
    QCoreApplication::processEvents();
    // The events may have disconnected the camera.
    if (!ix.camConnected || !camHandle)
        return;
    ix.currentTemp = sdk::GetKAVRINParam(camHandle, CONTROL_TEMPERATURE_READING);

    // Read into locals: a failed read may leave garbage in the value it was given.
    double humidity = 0;
    if (ix.canHumidity && sdk::GetKAVRINHumidity(camHandle, &humidity) == 0 && std::isfinite(humidity)) {
        ix.humidity = humidity;
        statusHumidity->setText(humidityText(humidity));
        t->HumidityStatus_tempControl->setText(humidityText(humidity));
        if (const auto pos = sliderPosition(humidity, 0, 100))
            t->vSlider_Humidity_tempCotrol->setValue(*pos);
    }
    double pressure = 0;
    if (ix.canPressure && sdk::GetKAVRINPressure(camHandle, &pressure) == 0 && std::isfinite(pressure)) {
        ix.pressure = pressure;
        statusPressure->setText(QString::number(pressure, 'f', 1) + QStringLiteral("mbar"));
        t->PressStatus_tempControl->setText(QString::number(pressure, 'g', 6) + QStringLiteral("mbar"));
        if (const auto pos = sliderPosition(pressure / 10.0, 0, 200))
            t->vSlider_Press_tempCotrol->setValue(*pos);
    }

    const OledLines oled = oledLines(ix.currentTemp, focusStats.fwhm, focusStats.range);
    sdk::SendFourLine2KAVRINInterCamOled(camHandle, oled.line[0].data(), oled.line[1].data(), oled.line[2].data(),
                                         oled.line[3].data());

    statusTemperature->setText(temperatureStatusText(ix.currentTemp));
    t->tempStatus_tempControl->setText(QString::number(ix.currentTemp, 'f', 1) + QChar(0x2103));
    t->PWMStatus_tempControl->setText(QStringLiteral("Power:") + powerPercentText(ix.currentPWM) + QStringLiteral("%"));
    if (ix.coolerMode == 1) {
        if (const auto pos = sliderPosition(ix.currentTemp + 100.0, 0, 190))
            t->vSlider_temp_tempCotrol->setValue(*pos);
    } else if (ix.coolerMode == 2) {
        if (const auto pos = sliderPosition(ix.currentPWM, 0, kFullPwm))
            t->vSlider_power_tempControl->setValue(*pos);
    }

    QPainter painter(&chart);
    const auto segment = [&](QPoint& last, std::optional<int> y, const QColor& colour) {
        if (!y)
            return;  // a reading with no place on the chart breaks the curve, never the plot
        const QPoint end(tempPlotX, *y);
        painter.setPen(QPen(colour, 1));
        painter.drawLine(last, end);
        last = end;
    };
    segment(tempPlotLast, temperaturePlotY(ix.currentTemp), QColor(255, 0, 0));
    if (ix.canHumidity)
        segment(humidityPlotLast, humidityPlotY(ix.humidity), QColor(0, 255, 255));
    if (ix.canPressure)
        segment(pressurePlotLast, pressurePlotY(ix.pressure), QColor(0, 255, 0));
    painter.end();
    t->label_image_tempControl->setPixmap(QPixmap::fromImage(chart));
}

void TARVO::temperatureControlTick()
{
    if (!camHandle)
        return;
    switch (ix.coolerMode) {
    case 0:
        ix.currentPWM = 0;
        if (sdk::SetKAVRINParam(camHandle, CONTROL_MANULPWM, 0) != 0)
            qCritical("SetKAVRINParam(camhandle,CONTROL_MANULPWM,0) failure");
        break;
    case 1:
        ix.currentPWM = tempControl->ui->vSlider_power_tempControl->value();
        if (sdk::SetKAVRINParam(camHandle, CONTROL_MANULPWM, ix.currentPWM) != 0)
            qCritical() << "SetKAVRINParam CONTROL_MANULPWM" << ix.currentPWM << " failure";
        break;
    case 2:
        ix.currentPWM = sdk::GetKAVRINParam(camHandle, CONTROL_PWM_READING);
        ix.targetTemp = tempControl->ui->vSlider_temp_tempCotrol->value() - 100;
        if (sdk::SetKAVRINParam(camHandle, CONTROL_TARGET_TEMPERATURE, ix.targetTemp) != 0)
            qCritical("ControlKAVRINTemp failure");
        break;
    default: break;
    }
}

/*
 * Carries GPS settings from the form to an open camera and brings the GPS data of the last frame
 * back to the labels. The sending slots ask canSend first and take what they send from the
 * widgets, so positions and slave flag have no second copy here. Set UTC goes through
 * slaveModeTime, which refuses values that do not fit. In the other direction updateGPSInfo copies
 * ix.frameHeader under frameHeaderMutex and lets gpsInfoTexts decode the copy.
 */
#include "accessories/gpsTool.h"

#include <QMutexLocker>
#include <QSpinBox>

#include <cmath>
#include <cstring>

#include "accessories/gpsFrameHeader.h"
#include "app/ixState.h"
#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "ui_gpsTool.h"

namespace {
constexpr uint32_t kPositionWidth = 40;    // third argument of the position calls
constexpr uint32_t kVcoxFrequency = 2000;  // frequency calibration value

// The comparison is exact and case-sensitive: a text other than "ON", the empty one included,
// counts as off.
bool isOn(const QString& text)
{
    return text == QLatin1String("ON");
}
}  // namespace

// The values are computed in double and 64-bit and narrowed only after the range test, so a date
// or exposure out of range gives nullopt, not a wrapped number. For example 1995-10-11 00:00:00
// with exposure 20 and "ms" gives seconds 86400 and exposureUs 20000.
std::optional<SlaveModeTime> slaveModeTime(int year, int month, int day, int hour, int minute, int second, int exposure,
                                           const QString& unit)
{
    const double seconds = std::trunc(gpsTool::utcToSeconds(year, month, day, hour, minute, second));
    int64_t factor = 1;
    // A unit other than "ms" and "s" keeps the factor 1, so the exposure counts as microseconds.
    if (unit == QLatin1String("ms"))
        factor = 1000;
    else if (unit == QLatin1String("s"))
        factor = 1000000;
    // Widened before the multiplication: 5000 with "s" is 5,000,000,000, too large for an int, and
    // the test below must see the true product to refuse it.
    const int64_t exposureUs = int64_t(exposure) * factor;
    // Written as a negated comparison so that a NaN is refused too; converting one to uint32_t
    // would be undefined.
    if (!(seconds >= 0) || seconds > double(UINT32_MAX) || exposureUs < 0 || exposureUs > int64_t(UINT32_MAX))
        return std::nullopt;
    SlaveModeTime t;
    t.seconds = uint32_t(seconds);
    t.exposureUs = uint32_t(exposureUs);
    return t;
}

gpsTool::gpsTool(QWidget* parent) : QDialog(parent), ui(new Ui::gpsTool)
{
    ui->setupUi(this);
}

gpsTool::~gpsTool()
{
    delete ui;
}

double gpsTool::utcToSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return gpsUtcToSeconds(year, month, day, hour, minute, second);
}

// Box 1 holds the units and box 9 the highest digit, so the loop starts at index 8. With boxes 4
// to 1 showing 1, 2, 3, 4 and the others 0, v grows 1, 12, 123, 1234. Nine digits of 0 to 9 give
// at most 999,999,999, which fits 32 bits.
uint32_t gpsTool::startPosition() const
{
    const QSpinBox* digits[9] = {ui->spBox_GPSStart1, ui->spBox_GPSStart2, ui->spBox_GPSStart3,
                                 ui->spBox_GPSStart4, ui->spBox_GPSStart5, ui->spBox_GPSStart6,
                                 ui->spBox_GPSStart7, ui->spBox_GPSStart8, ui->spBox_GPSStart9};
    uint32_t v = 0;
    for (int k = 8; k >= 0; --k)
        v = v * 10 + uint32_t(digits[k]->value());
    return v;
}

// The digit order is that of startPosition: box 1 is the lowest digit.
uint32_t gpsTool::endPosition() const
{
    const QSpinBox* digits[9] = {ui->spBox_GPSEnd1, ui->spBox_GPSEnd2, ui->spBox_GPSEnd3,
                                 ui->spBox_GPSEnd4, ui->spBox_GPSEnd5, ui->spBox_GPSEnd6,
                                 ui->spBox_GPSEnd7, ui->spBox_GPSEnd8, ui->spBox_GPSEnd9};
    uint32_t v = 0;
    for (int k = 8; k >= 0; --k)
        v = v * 10 + uint32_t(digits[k]->value());
    return v;
}

uint8_t gpsTool::slaveFlag() const
{
    return isOn(ui->comBox_GPSSlaveOnOff->currentText()) ? 1 : 0;
}

// Both are tested because they change separately: IxState::forgetConnection clears camConnected
// and leaves camHandle as it is.
bool gpsTool::canSend() const
{
    return ix.camConnected && camHandle;
}

// The slave flag travels with each position and is read from the form at the moment of sending.
void gpsTool::sendStartPosition()
{
    sdk::SetKAVRINGPSPOSB(camHandle, slaveFlag(), startPosition(), kPositionWidth);
}

void gpsTool::sendEndPosition()
{
    sdk::SetKAVRINGPSPOSA(camHandle, slaveFlag(), endPosition(), kPositionWidth);
}

void gpsTool::on_comBox_GPSOnOff_currentTextChanged(const QString& text)
{
    // A combo box reports an empty text when it is cleared, which is no choice of the user.
    if (text.isEmpty() || !canSend())
        return;
    const bool on = isOn(text);
    sdk::SetKAVRINParam(camHandle, CAM_GPS_SWITCH, on ? 1.0 : 0.0);
    ix.gpsOn = on ? 1 : 0;
    // Both positions are sent again between switching the calibration mode on and off, for OFF as
    // well as ON. The mode ends at 0 whatever the LED combo shows.
    sdk::SetKAVRINGPSLedCalMode(camHandle, 1);
    sendStartPosition();
    sendEndPosition();
    sdk::SetKAVRINGPSLedCalMode(camHandle, 0);
}

void gpsTool::on_comBox_GPSFreq_currentTextChanged(const QString& text)
{
    if (text.isEmpty() || !canSend())
        return;
    // Only ON sends something; choosing OFF leaves the frequency in the camera as it is.
    if (isOn(text))
        sdk::SetKAVRINGPSVCOXFreq(camHandle, kVcoxFrequency);
}

void gpsTool::on_comBox_GPSSlaveOnOff_currentTextChanged(const QString& text)
{
    if (text.isEmpty() || !canSend())
        return;
    sdk::SetKAVRINGPSMasterSlave(camHandle, isOn(text) ? 1 : 0);
}

void gpsTool::on_comBox_LEDCalMode_currentTextChanged(const QString& text)
{
    if (text.isEmpty() || !canSend())
        return;
    sdk::SetKAVRINGPSLedCalMode(camHandle, isOn(text) ? 1 : 0);
}

void gpsTool::on_pBtn_GPSSetUTC_clicked()
{
    if (!canSend())
        return;
    const std::optional<SlaveModeTime> t =
        slaveModeTime(ui->spinBox_GPSYear->value(), ui->spinBox_GPSMonth->value(), ui->spinBox_GPSDay->value(),
                      ui->spinBox_GPSHour->value(), ui->spinBox_GPSMinute->value(), ui->spinBox_GPSSecond->value(),
                      ui->spBox_GPSExpTime->value(), ui->comBox_GPSExpUnit->currentText());
    // The refusal is logged and the camera keeps its earlier slave-mode values.
    if (!t) {
        writeLog("TARVOWARNING | %s | %s | slave-mode time before 1995-10-10 or beyond 32 bits: nothing sent", __FILE__,
                 __func__);
        return;
    }
    sdk::SetKAVRINGPSSlaveModeParameter(camHandle, t->seconds, 0, 0, 0, t->exposureUs);
}

void gpsTool::updateGPSInfo()
{
    // One consistent copy: the live thread refills the buffer only when it
    // gets the lock without waiting.
    uint8_t head[kGpsHeadBufferBytes] = {};
    {
        // The lock covers just the copy. Decoding and filling the labels come after its release,
        // so the live thread is kept from the buffer as briefly as possible.
        std::lock_guard<std::mutex> lock(frameHeaderMutex);
        // The smaller of the two sizes bounds the copy. A shorter buffer leaves the tail of head
        // at zero, and without a buffer the whole head stays zero.
        if (ix.frameHeader)
            std::memcpy(head, ix.frameHeader.get(), std::min(sizeof head, ix.frameHeader.bytes()));
    }
    // Read: the live thread may fill the head again.
    ix.gpsHeadBusy = 0;
    // Works on the local copy, so a refill allowed by the cleared gpsHeadBusy cannot change the
    // bytes during decoding.
    const GpsInfoTexts t = gpsInfoTexts(head, sizeof head);
    ui->label_GPSInfoFlag->setText(t.flag);
    ui->label_GPSInfoPPS->setText(t.pps);
    ui->label_GPSInfoSeq->setText(t.seq);
    ui->label_GPSInfoWidth->setText(t.width);
    ui->label_GPSInfoHeight->setText(t.height);
    ui->label_GPSInfoLatitude->setText(t.latitude);
    ui->label_GPSInfoLongitude->setText(t.longitude);
    ui->label_GPSInfoStartsec->setText(t.startSec);
    ui->label_GPSInfoStartus->setText(t.startUs);
    ui->label_GPSInfoEndsec->setText(t.endSec);
    ui->label_GPSInfoEndus->setText(t.endUs);
    ui->label_GPSInfoNowsec->setText(t.nowSec);
    ui->label_GPSInfoNowus->setText(t.nowUs);
    ui->label_GPSInfoExposure->setText(t.exposure);
    ui->label_GPSRawData->setText(t.rawData);
}

// Each digit box sends the whole position it belongs to.
#define GPS_DIGIT_SLOTS(k)                                                                                             \
    void gpsTool::on_spBox_GPSStart##k##_valueChanged(int)                                                             \
    {                                                                                                                  \
        if (canSend())                                                                                                 \
            sendStartPosition();                                                                                       \
    }                                                                                                                  \
    void gpsTool::on_spBox_GPSEnd##k##_valueChanged(int)                                                               \
    {                                                                                                                  \
        if (canSend())                                                                                                 \
            sendEndPosition();                                                                                         \
    }
// Each use defines the slots of one start box and one end box. setupUi connects slots by their
// names, so the number must match both the widget's name and the declaration in the header.
GPS_DIGIT_SLOTS(1)
GPS_DIGIT_SLOTS(2)
GPS_DIGIT_SLOTS(3)
GPS_DIGIT_SLOTS(4)
GPS_DIGIT_SLOTS(5)
GPS_DIGIT_SLOTS(6)
GPS_DIGIT_SLOTS(7)
GPS_DIGIT_SLOTS(8)
GPS_DIGIT_SLOTS(9)
#undef GPS_DIGIT_SLOTS

void gpsTool::on_pBtnCloseTool_clicked()
{
    close();
}

void gpsTool::camera_connected()
{
    if (!ix.canGPS)
        return;
    // Without the blocker a changed text would run on_comBox_GPSOnOff_currentTextChanged and send
    // the switch and both positions; here the combo only mirrors ix.gpsOn.
    const QSignalBlocker block(ui->comBox_GPSOnOff);
    ui->comBox_GPSOnOff->setCurrentText(ix.gpsOn ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

/*
 * Connects the widgets of the advanced settings dialog with the camera and with the shared state
 * in ix. Once a camera is connected, camera_connected shows or hides the controls by the
 * capability flags and loads their values; from then on the slots either call the SDK at once or
 * just store the choice in ix. Slots that need the camera handle first check cameraOpen, directly
 * or through ulvoAvailable. The trigger-in and trigger-out slots depend on each other, since one
 * locks widgets that the other releases.
 */
#include "accessories/favorite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QDateTime>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QtDebug>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "accessories/deviceReadings.h"
#include "app/ixState.h"
#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "ui_favorite.h"
#include "window/tarvo.h"

namespace {

// No camera has offered more trigger interfaces; a larger count is a broken answer.
constexpr uint32_t kMaxTriggerInterfaces = 16;

// A flash dump line's hex chunk with its spacing: 24 + 1 (23 + 2 for the last record).
constexpr int kFlashLineHexPart = 25;

// Qt's check-box state "checked".
constexpr int kChecked = Qt::Checked;

// Both are required: the connected flag alone does not prove there is a handle to pass to the SDK.
bool cameraOpen()
{
    return ix.camConnected && camHandle;
}

// A control value as a whole spin-box number: the fraction dropped, none for
// a value that is no number or does not fit an int.
std::optional<int> spinNumber(double v)
{
    // A NaN would slip through the comparisons below, and casting it to int is undefined.
    if (!std::isfinite(v))
        return std::nullopt;
    const double t = std::trunc(v);
    if (t < std::numeric_limits<int>::min() || t > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(t);
}

// One paragraph of plain text at the end: camera bytes are text, never markup.
void appendPlain(QTextEdit* edit, const QString& text)
{
    // A cursor of its own on the document leaves the editor's visible cursor and selection alone,
    // so a line can be added while the user has text marked.
    QTextCursor c(edit->document());
    c.movePosition(QTextCursor::End);
    // An empty document already has one empty paragraph; a new block there would leave a blank
    // first line.
    if (!edit->document()->isEmpty())
        c.insertBlock();
    c.insertText(text);
}

QString utcStamp()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("hh:mm:ss"));
}

}  // namespace

Favorite::Favorite(QWidget* parent) : QDialog(parent), ui(new Ui::Favorite)
{
    // setupUi also connects the on_<object>_<signal> slots by name. Renaming a widget in the form
    // or a slot here breaks that link without a compile error.
    ui->setupUi(this);
    // Has to follow setupUi, which gives the dialog the size that is frozen here.
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

Favorite::~Favorite()
{
    // Frees only the structure of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

void Favorite::setFineToneValue(int value1, int value2, int value3, int value4, int value5, int value6, int value7,
                                int value8)
{
    const QSlider* sliders[8] = {ui->hSlider_1_favorite, ui->hSlider_2_favorite, ui->hSlider_3_favorite,
                                 ui->hSlider_4_favorite, ui->hSlider_5_favorite, ui->hSlider_6_favorite,
                                 ui->hSlider_7_favorite, ui->hSlider_8_favorite};
    std::array<int, 8> v {{value1, value2, value3, value4, value5, value6, value7, value8}};
    // Fills the places the caller left negative, so that a slot needs to know only its own slider.
    // With slider 2 at 3 and the others at 0 the label reads 3 x 4^6 = 12288.
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] < 0)
            v[i] = sliders[i]->value();
    // The packed number is only displayed here; nothing goes to the camera.
    ui->label_fineTone_favorite->setText(QString::number(packFineTone(v)));
}

// This slot and the seven after it differ only in the position that carries the new value.
void Favorite::on_hSlider_1_favorite_valueChanged(int value)
{
    setFineToneValue(value, -1, -1, -1, -1, -1, -1, -1);
}

void Favorite::on_hSlider_2_favorite_valueChanged(int value)
{
    setFineToneValue(-1, value, -1, -1, -1, -1, -1, -1);
}

void Favorite::on_hSlider_3_favorite_valueChanged(int value)
{
    setFineToneValue(-1, -1, value, -1, -1, -1, -1, -1);
}

void Favorite::on_hSlider_4_favorite_valueChanged(int value)
{
    setFineToneValue(-1, -1, -1, value, -1, -1, -1, -1);
}

void Favorite::on_hSlider_5_favorite_valueChanged(int value)
{
    setFineToneValue(-1, -1, -1, -1, value, -1, -1, -1);
}

void Favorite::on_hSlider_6_favorite_valueChanged(int value)
{
    setFineToneValue(-1, -1, -1, -1, -1, value, -1, -1);
}

void Favorite::on_hSlider_7_favorite_valueChanged(int value)
{
    setFineToneValue(-1, -1, -1, -1, -1, -1, value, -1);
}

void Favorite::on_hSlider_8_favorite_valueChanged(int value)
{
    setFineToneValue(-1, -1, -1, -1, -1, -1, -1, value);
}

void Favorite::resetUI()
{
    ui->retranslateUi(this);
    // The form's text of the pump button says "off"; the pump may run.
    if (mainWindow)
        mainWindow->showPumpState();
}

void Favorite::on_saveFineTone_favorite_clicked() { }

void Favorite::apply9979FineTone()
{
    if (!cameraOpen())
        return;
    // The call takes all four settings together, so a change to one slider sends the other three
    // again. The casts keep the low eight bits of each slider value.
    sdk::SetKAVRINFineTone(camHandle, ui->cBox_SHPorSHD_9979->isChecked() ? 1 : 0,
                           uint8_t(ui->hSlider_1_favorite_9979->value()), uint8_t(ui->hSlider_2_favorite_9979->value()),
                           uint8_t(ui->hSlider_3_favorite_9979->value()));
}

void Favorite::on_hSlider_1_favorite_9979_valueChanged(int value)
{
    // The number is updated even with no camera open; only the sending is conditional.
    ui->finetone1Value_9979->setText(QString::number(value));
    apply9979FineTone();
}

void Favorite::on_hSlider_2_favorite_9979_valueChanged(int value)
{
    ui->finetone2Value_9979->setText(QString::number(value));
    apply9979FineTone();
}

void Favorite::on_hSlider_3_favorite_9979_valueChanged(int value)
{
    ui->finetone3Value_9979->setText(QString::number(value));
    apply9979FineTone();
}

void Favorite::on_cBox_SHPorSHD_9979_toggled(bool)
{
    // The slot's argument is not needed, because the check box is read again when the values are
    // sent.
    apply9979FineTone();
}

// While trigger input is on, the interface list is locked. The interface is sent before the
// function is switched on, so the camera starts with the one chosen in the list.
void Favorite::on_cBox_trigIn_clicked(bool checked)
{
    if (checked) {
        ui->comBox_Interface->setEnabled(false);
        if (cameraOpen()) {
            // -1 is no interface (the camera offered none): nothing to choose.
            if (ix.trigInterface < 0)
                qWarning("SetKAVRINTrigerInterface skipped: no trigger interface chosen");
            else if (sdk::SetKAVRINTrigerInterface(camHandle, uint32_t(ix.trigInterface)) != 0)
                qCritical("SetKAVRINTrigerInterface failure");
        }
    } else {
        ui->comBox_Interface->setEnabled(true);
        // Releases the trigger-out box, which on_cBox_trigOut_clicked disables after use.
        // setChecked does not emit clicked, so clearing the box here does not run that slot.
        ui->cBox_trigOut->setEnabled(true);
        ui->cBox_trigOut->setChecked(false);
    }
    if (cameraOpen() && sdk::SetKAVRINTrigerFunction(camHandle, checked ? 1 : 0) != 0)
        qCritical("SetKAVRINTrigerFunction failure");
}

void Favorite::on_spinBox_usbtraffic_valueChanged(int value)
{
    // Only stored; this slot makes no SDK call.
    ix.USBTraffic.value = value;
}

void Favorite::readTriggerInterfaces()
{
    // Emptied before the camera is asked, so with none open the list ends up empty instead of
    // showing an earlier camera's names.
    ix.trigInterfaceNames.clear();
    uint32_t count = 0;
    if (cameraOpen() && sdk::GetKAVRINTrigerInterfaceNumber(camHandle, &count) != 0)
        count = 0;  // a failed count may have left anything behind
    count = std::min(count, kMaxTriggerInterfaces);
    char name[KAVRIN_TRIGGER_NAME_LEN];
    for (uint32_t i = 0; i < count; ++i) {
        // Cleared for each: a failed read then gives an empty name, not the last one,
        // so the list's places stay the camera's interface numbers.
        std::memset(name, 0, sizeof name);
        sdk::GetKAVRINTrigerInterfaceName(camHandle, i, name);
        // The length is bounded by the buffer, as a name that fills it completely has no
        // terminating NUL.
        ix.trigInterfaceNames.append(QString::fromLatin1(name, int(qstrnlen(name, sizeof name))));
    }
    // Clearing a filled list reports index -1, and filling an empty one selects its first entry.
    // Both arrive in on_comBox_Interface_currentIndexChanged, so ix.trigInterface follows: with
    // two names it goes to -1 and then to 0.
    ui->comBox_Interface->clear();
    ui->comBox_Interface->insertItems(ui->comBox_Interface->count(), ix.trigInterfaceNames);
}

// Reads the capability flags and values in ix as they stand, so they must be set for the new
// camera before this runs.
void Favorite::camera_connected()
{
    const bool traffic = ix.USBTraffic.available;
    ui->label_usbtraffic->setVisible(traffic);
    ui->spinBox_usbtraffic->setVisible(traffic);
    if (traffic) {
        // The range goes in before the value because a spin box clamps a value to the limits it
        // has at that moment. A limit that spinNumber rejects leaves the box's present one in
        // place.
        if (const auto v = spinNumber(ix.USBTraffic.max))
            ui->spinBox_usbtraffic->setMaximum(*v);
        if (const auto v = spinNumber(ix.USBTraffic.min))
            ui->spinBox_usbtraffic->setMinimum(*v);
        if (const auto v = spinNumber(ix.USBTraffic.step))
            ui->spinBox_usbtraffic->setSingleStep(*v);
        // The box holds whole numbers, so 30.7 is shown as 30; a change also comes back through
        // the valueChanged slot and is stored in ix.
        if (const auto v = spinNumber(ix.USBTraffic.value))
            ui->spinBox_usbtraffic->setValue(*v);
    }

    ui->grpBox_Triger->setVisible(ix.canTrigger);
    if (ix.canTrigger) {
        readTriggerInterfaces();
        if (cameraOpen() && sdk::IsKAVRINControlAvailable(camHandle, CAM_TRIGGER_OUT) == KAVRIN_FAILURE)
            ui->cBox_trigOut->hide();
    }

    ui->cBox_GPS->setVisible(ix.canGPS);
    ui->comboBox_OSD->setVisible(ix.canGPS);

    ui->tabWidget_finetone->setVisible(ix.canFineTone);
    ui->gBox_shutterMotor->setVisible(ix.canShutterMotor);
    ui->cBox_TEC->setVisible(ix.canTEC);
    ui->cBox_signalClamp->setVisible(ix.canSignalClamp);
    ui->grpBox_calibrateFPN->setVisible(ix.canCalibrateFPN);
    ui->grpBox_chipTemp->setVisible(ix.canChipTemp);
    ui->cBox_slowDownload->setVisible(ix.canSlowDownload);

    // If the number changes, the slot below writes it back to ix.CalConstant, limited to the box's
    // range.
    ui->spinBox_calConstant->setValue(ix.CalConstant);
    ui->grpBox_SensorChamberCycle_PUMP->setVisible(canPump);
}

void Favorite::on_spinBox_calConstant_valueChanged(int value)
{
    ix.CalConstant = value;
}

void Favorite::on_cBox_GPS_clicked(bool checked)
{
    ix.gpsOn = checked ? 1 : 0;
}

void Favorite::on_comboBox_OSD_currentIndexChanged(int index)
{
    // Emptying the list before each refill reports -1: no mode is chosen then,
    // and -1 is no mode the camera knows, so nothing is sent.
    if (index < 0)
        return;
    // The loaded library may lack this entry, so it is looked up before the call instead of being
    // taken for granted.
    if (!sdkHas(SdkEntry::EnableKAVRINImageOSD)) {
        qCritical("EnableKAVRINImageOSD: have no this function !");
        return;
    }
    if (!cameraOpen())
        return;
    // The list index itself is sent as the mode, so the order of the entries in the form matters.
    if (sdk::EnableKAVRINImageOSD(camHandle, uint32_t(index)) != 0)
        qCritical("EnableKAVRINImageOSD: failed");
}

void Favorite::on_checkBox_debug_stateChanged(int state)
{
    // Takes no camera handle, so it is called whether or not a camera is open.
    sdk::EnableKAVRINMessage(state == kChecked ? 1 : 0);
}

void Favorite::on_checkBox_Is_Test_stateChanged(int state)
{
    sdk::EnableKAVRINMessageTest(state == kChecked ? 1 : 0);
}

void Favorite::on_checkBox_temperature_timer_stateChanged(int state)
{
    TARVO* window = mainWindow;
    if (!window)
        return;
    // The two states are tested separately, so a partially checked box neither starts nor stops
    // the timer.
    if (state == kChecked)
        window->startTempTimer();
    else if (state == Qt::Unchecked)
        window->stopTempTimer();
}

void Favorite::on_comBox_Interface_currentIndexChanged(int index)
{
    // The list position is the camera's interface number, and -1 means nothing is selected. The
    // value reaches the camera later, when a trigger box is clicked.
    ix.trigInterface = index;
}

// Works in one direction only: the click that checks the box enables the output, and unchecking
// sends nothing.
void Favorite::on_cBox_trigOut_clicked(bool checked)
{
    if (!checked)
        return;
    // The interface is set first, so the output is enabled on the selected one.
    if (cameraOpen()) {
        if (ix.trigInterface < 0)
            qWarning("SetKAVRINTrigerInterface skipped: no trigger interface chosen");
        else if (sdk::SetKAVRINTrigerInterface(camHandle, uint32_t(ix.trigInterface)) != 0)
            qCritical("SetKAVRINTrigerInterface failure");
        if (sdk::EnableKAVRINTrigerOut(camHandle) != 0)
            qCritical("EnableKAVRINTrigerOut failure");
    }
    // Within this dialog both stay locked until trigger input is unchecked, which enables them
    // again.
    ui->cBox_trigOut->setEnabled(false);
    ui->comBox_Interface->setEnabled(false);
}

void Favorite::on_ckBox_EnGlobalReset_stateChanged(int state)
{
    if (cameraOpen())
        sdk::SetKAVRINParam(camHandle, CONTROL_GLOBAL_RESET, state == kChecked ? 1.0 : 0.0);
}

void Favorite::setFineToneTabsVisible(bool visible)
{
    // Acts on the same widget as camera_connected, so whichever ran last decides; the shutter
    // group below works the same way.
    ui->tabWidget_finetone->setVisible(visible);
}

void Favorite::setShutterHeatingVisible(bool visible)
{
    ui->gBox_shutterMotor->setVisible(visible);
}

bool Favorite::ulvoAvailable()
{
    // Here 0 means the control is available. A missing camera and a missing control end in the
    // same refusal line.
    if (cameraOpen() && sdk::IsKAVRINControlAvailable(camHandle, CAM_Sensor_ULVO_Status) == 0)
        return true;
    appendPlain(ui->textEdit_sensor_ulvo, QStringLiteral("IsKAVRINControlAvailable  CAM_Sensor_ULVO_Status Not valid"));
    return false;
}

void Favorite::on_pushButton_sensor_ulvo_clicked()
{
    // Loading the library comes first, so no SDK entry is reached without it. If loading fails the
    // slot ends without writing a line.
    if (!cameraSdk.load() || !ulvoAvailable())
        return;
    const double status = sdk::GetKAVRINParam(camHandle, CAM_Sensor_ULVO_Status);
    appendPlain(ui->textEdit_sensor_ulvo, QStringLiteral("ulvo status = ") + QString::number(status, 'g', 6));
}

void Favorite::on_pushButton_retrain_clicked()
{
    if (!cameraSdk.load())
        return;
    if (!cameraOpen() || sdk::IsKAVRINControlAvailable(camHandle, CAM_SensorPhaseReTrain) != 0) {
        appendPlain(ui->textEdit_sensor_retrain,
                    QStringLiteral("IsKAVRINControlAvailable  CAM_SensorPhaseReTrain Not valid"));
        return;
    }
    sdk::KAVRINSensorPhaseReTrain(camHandle);
    // Records that the call was made, not how it ended.
    appendPlain(ui->textEdit_sensor_retrain, QStringLiteral("Call KAVRINSensorPhaseReTrain"));
}

void Favorite::on_pushButton_sensor_ulvo_getFlash_clicked()
{
    if (!cameraSdk.load() || !ulvoAvailable())
        return;
    // Zeroed first, so bytes the read does not fill appear as 00 in the dump.
    ServiceBlock block {};
    sdk::KAVRINReadInitConfigFlash(camHandle, block.data());
    QTextEdit* edit = ui->textEdit_sensor_ulvo;
    // The dump goes where the cursor is, its lines each ending at the text's end.
    edit->insertPlainText(QStringLiteral("\n"));
    // Only the first record's hex part can land in the middle of existing text: moveCursor then
    // takes the editor to the end, and the remaining pieces follow there.
    for (int k = 0; k < 8; ++k) {
        edit->insertPlainText(flashDumpLine(block, k).left(kFlashLineHexPart));
        edit->moveCursor(QTextCursor::End);
        edit->insertPlainText(flashDumpLine(block, k).mid(kFlashLineHexPart) + QStringLiteral("\n"));
    }
    // Only the first two of the eight records get a summary, each with its own time stamp.
    appendPlain(edit, flashSummaryLine(utcStamp(), block, 0));
    appendPlain(edit, flashSummaryLine(utcStamp(), block, 1));
}

void Favorite::on_pushButton_sensor_ulvo_resetFlash_clicked()
{
    if (!cameraSdk.load() || !ulvoAvailable())
        return;
    sdk::KAVRINResetFlashULVOError(camHandle);
}

void Favorite::on_pushButton_sensor_ulvo_testError_clicked()
{
    if (!cameraSdk.load() || !ulvoAvailable())
        return;
    // It changes the camera's flash: what came of it belongs in the trace.
    const uint32_t r = sdk::KAVRINTestFlashULVOError(camHandle);
    TRACE_INFO("KAVRINTestFlashULVOError() = %u", r);
}

void Favorite::on_pushButton_sensor_ulvo_erase_flash_clicked()
{
    if (!cameraSdk.load() || !ulvoAvailable())
        return;
    // The result goes to the trace alone; the dialog shows nothing about it.
    const uint32_t r = sdk::KAVRINEraseInitConfigFlash(camHandle);
    TRACE_INFO("KAVRINEraseInitConfigFlash() = %u", r);
}

void Favorite::on_pushButton_sensor_ulvo_debug_d3_clicked()
{
    if (!cameraSdk.load() || !ulvoAvailable())
        return;
    ServiceBlock block {};
    sdk::KAVRINGetDebugDataD3(camHandle, block.data());
    // Converted once and then cut into eight paragraphs of eight bytes each.
    const QString hex = blockHexText(block);
    for (int k = 0; k < 8; ++k)
        appendPlain(ui->textEdit_sensor_ulvo, blockHexChunk(hex, k));
    // Byte 62 appears twice, raw and then scaled: 64 gives "P: 64" here and 0.496063 in the next
    // line.
    appendPlain(ui->textEdit_sensor_ulvo, d3SummaryLine(utcStamp(), block));
    appendPlain(ui->textEdit_sensor_ulvo, d3PowerLine(utcStamp(), block));
}

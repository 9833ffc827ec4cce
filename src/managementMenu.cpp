/*
 * Builds the camera control panel, a column of nine foldable sections, and turns what the user
 * does there into values in the shared ix state and, for some controls, calls to the camera SDK.
 * The constructor creates the form's widgets first, then lays them out, fills and folds them; the
 * slots depend on that order. In the gain, offset and exposure handlers a slider and its edit
 * mirror each other: the one that changed writes its partner under a QSignalBlocker, so one action
 * runs one handler. Gain and offset then go through sendControl. The main window is reached by the
 * switchWorkMode signal and by a simulated click on the automatic stretch button.
 */
#include "managementMenu.h"

#include <QBoxLayout>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QSlider>
#include <QListView>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include "ixState.h"
#include "logging.h"
#include "ui_managementMenu.h"
#include "cameraSdk.h"

namespace {

// In pixels. The histogram picture has to fit: 249 plus a margin of 4 on each side makes 257.
constexpr int kSectionWidth = 261;

// Opening or closing a section never goes through setChecked alone: the
// content has to follow the head.
void showSection(QPushButton* head, QWidget* content, bool open)
{
    // setChecked emits toggled but not clicked, so the on_head slots do not run again from here
    // and no work mode is switched. On a head that is not checkable setChecked does nothing, while
    // the content still follows open.
    head->setChecked(open);
    content->setVisible(open);
}

}  // namespace

ManagementMenu::ManagementMenu(QWidget* parent) : QWidget(parent), ui(new Ui::ManagementMenu)
{
    // Creates the widgets behind the ui pointers, so nothing may use them earlier. It also
    // connects slots by their names, on_object_signal: renaming a widget or a slot alone still
    // compiles, but the handler is no longer called. From here on, filling a widget can already
    // run its handler.
    ui->setupUi(this);
    // The ground colour of a style sheet is drawn on a QWidget subclass only
    // with WA_StyledBackground.
    setAttribute(Qt::WA_StyledBackground, true);
    // A missing sheet costs the panel its look only: the failure is logged and construction goes
    // on.
    QFile sheet(QStringLiteral(":/qss/panel.qss"));
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));
    else
        writeLog("[managementMenu] ManagementMenu: panel style sheet missing");

    // Image Setup: a short gap between the white balance and the tone rows.
    auto* gap = new QLabel(ui->widget_liveimagesetup);
    gap->setFixedHeight(5);
    ui->gridLayout_widget_liveimagesetup->addWidget(gap, 3, 0, 1, 3);

    layOutHistogram();
    ui->img_screenView->setFixedSize(249, 181);
    ui->img_screenView->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    layOutPanel();

    // The index of each entry is the automatic stretch mode; mode names stay
    // English. Filled quietly: choosing an entry runs that stretch.
    const QSignalBlocker quiet(ui->cBox_autoStretchList);
    // The blocker lasts to the end of the constructor, so the setView call further down is covered
    // as well. Without it the first entry added would become current, and its handler would click
    // the stretch button in the middle of construction.
    ui->cBox_autoStretchList->clear();
    // Inserting or reordering entries renumbers the modes: as listed, "Noise Floor" is 0, "Max
    // Range" is 4 and "OverScan X8" is 10.
    ui->cBox_autoStretchList->addItems({
        QStringLiteral("Noise Floor"), QStringLiteral("BackGround Level"),
        QStringLiteral("3times BackGround"), QStringLiteral("10times BackGround"),
        QStringLiteral("Max Range"), QStringLiteral("OverScan X256"), QStringLiteral("OverScan X128"),
        QStringLiteral("OverScan X64"), QStringLiteral("OverScan X32"), QStringLiteral("OverScan X16"),
        QStringLiteral("OverScan X8")});

    // Everything starts folded; the main window then makes the heads inert until
    // a camera connects.
    const std::pair<QPushButton*, QWidget*> sections[] = {
        {ui->head_preview, ui->widget_preview},
        {ui->head_focus, ui->widget_focus},
        {ui->head_capture, ui->widget_capture},
        {ui->head_save, ui->widget_save},
        {ui->head_liveimageformat, ui->widget_liveimageformat},
        {ui->head_livecamerasetup, ui->widget_livecamerasetup},
        {ui->head_liveimagesetup, ui->widget_liveimagesetup},
        {ui->head_screenView, ui->widget_screenView},
        {ui->head_hist, ui->widget_hist},
    };
    for (const auto& s : sections)
        showSection(s.first, s.second, false);

    // The combo takes ownership of the view, so nothing here deletes it.
    ui->cBox_autoStretchList->setView(new QListView(ui->cBox_autoStretchList));
    attachValidators();
}

ManagementMenu::~ManagementMenu()
{
    // Frees only the structure that holds the pointers. The widgets are children of the panel and
    // go afterwards, in the QWidget destructor, so no code may use ui after this line.
    delete ui;
}

// Arranges the form's loose histogram widgets in a column: picture, step buttons, the two point
// sliders, automatic stretch row. It may run only once, since a widget takes a single top-level
// layout and a second one for widget_hist would be refused.
void ManagementMenu::layOutHistogram()
{
    QWidget* hist = ui->widget_hist;
    // The form keeps a minimum size for the designer's sake only.
    hist->setMinimumSize(0, 0);
    ui->img_hist->setFixedSize(249, 141);

    auto* column = new QVBoxLayout(hist);
    column->setSpacing(0);
    // The left margin of 4 and the top margin of 5 put the picture at (4, 5); the starting
    // positions of the markers below are counted from there.
    column->setContentsMargins(4, 5, 4, 5);
    column->addWidget(ui->img_hist);

    // Made without a parent, as are the other inner layouts; addLayout hands it to the column, and
    // its widgets then belong to widget_hist.
    auto* steps = new QHBoxLayout;
    steps->setContentsMargins(3, 3, 3, 3);
    steps->setSpacing(3);
    steps->setSizeConstraint(QLayout::SetFixedSize);
    // Gives a new label per call, because one widget cannot stand at both ends of the row.
    auto edgeGap = [hist]() {
        auto* l = new QLabel(hist);
        // As high as the buttons, so a tall default font cannot stretch the row.
        l->setFixedSize(15, 16);
        return l;
    };
    steps->addWidget(edgeGap());
    for (QPushButton* b : {ui->pBtn_stretchMinusB, ui->pBtn_stretchPlusB}) {
        b->setFixedHeight(16);
        steps->addWidget(b);
    }
    ui->pBtn_coarse->setFixedSize(38, 16);
    steps->addWidget(ui->pBtn_coarse);
    for (QPushButton* b : {ui->pBtn_stretchMinusW, ui->pBtn_stretchPlusW}) {
        b->setFixedHeight(16);
        steps->addWidget(b);
    }
    steps->addWidget(edgeGap());
    column->addLayout(steps);

    auto* points = new QVBoxLayout;
    points->setContentsMargins(0, 0, 0, 0);
    points->setSpacing(0);
    ui->hSlider_wPos->setFixedHeight(24);
    ui->hSlider_bPos->setFixedHeight(24);
    points->addWidget(ui->hSlider_wPos);
    points->addWidget(ui->hSlider_bPos);
    column->addLayout(points);

    auto* autoRow = new QHBoxLayout;
    autoRow->setContentsMargins(0, 0, 0, 0);
    autoRow->setSpacing(10);
    ui->pBtn_auto_histogram->setFixedSize(45, 22);
    ui->cBox_autoStretchList->setFixedSize(131, 22);
    // Six of the eleven modes show at a time, the others by scrolling.
    ui->cBox_autoStretchList->setMaxVisibleItems(6);
    autoRow->addWidget(ui->pBtn_auto_histogram);
    autoRow->addWidget(ui->cBox_autoStretchList);
    column->addLayout(autoRow);

    // The black and white markers float over the picture, outside the layout;
    // the slider handlers move them sideways.
    ui->lineW->setGeometry(252, 19, 1, 90);
    // The picture covers columns 4 to 252, so black starts on its first column and white on its
    // last. These are the columns placeStretchMarker gives for 0 and 65535.
    ui->lineB->setGeometry(4, 19, 1, 90);
    ui->label_W->setGeometry(250, 44, 10, 10);
    ui->label_B->setGeometry(0, 44, 10, 10);
    // The casts give the list one element type, which the loop needs to deduce it. Raising puts
    // the markers above their siblings, so that the picture does not cover them.
    for (QWidget* w : {static_cast<QWidget*>(ui->lineW), static_cast<QWidget*>(ui->lineB),
                       static_cast<QWidget*>(ui->label_W), static_cast<QWidget*>(ui->label_B)})
        w->raise();
}

void ManagementMenu::layOutPanel()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 0, 5, 5);
    grid->setSpacing(0);
    // With SetFixedSize the layout resizes the panel to its size hint whenever a section's content
    // is shown or hidden, so showSection needs no resize call of its own.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // The order here is the order on screen, from top to bottom: the row number is simply counted
    // up.
    QGroupBox* const boxes[] = {
        ui->grpBox_preview, ui->grpBox_focus, ui->grpBox_capture,
        ui->grpBox_save, ui->grpBox_liveImageFormat, ui->grpBox_liveCameraSetup,
        ui->grpBox_liveImageSetup, ui->grpBox_screenView, ui->grpBox_hist,
    };
    int row = 0;
    for (QGroupBox* box : boxes) {
        box->setFixedWidth(kSectionWidth);
        grid->addWidget(box, row++, 0, 1, 2);
    }
    setMinimumWidth(287);
}

// Limits what can be typed into the edits. An empty edit still counts as unfinished input, so the
// user can clear a field before typing a new number, and the text handlers have to cope with an
// empty text.
void ManagementMenu::attachValidators()
{
    // Two validators shared by all edits of their kind; the panel owns them.
    auto* integer = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), this);
    // Up to two digits with an optional sign and at most one decimal, or nothing at all: "7",
    // "-12.5" and "0.3" pass, while "100" and "1.25" are refused as they are typed.
    auto* oneDecimal = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(-?[0]|-?[0-9]{1,2})(?:\\.\\d{1,1})?$|(^\\t?$)")), this);
    QLineEdit* const integerEdits[] = {
        ui->lineEdit_gain_preview, ui->lineEdit_offset_preview, ui->lineEdit_exposure_preview,
        ui->lineEdit_gain_focus, ui->lineEdit_offset_focus, ui->lineEdit_exposure_focus,
        ui->lineEdit_gain_capture, ui->lineEdit_offset_capture, ui->lineEdit_exposure_capture,
        ui->lineEditLiveExp, ui->lineEditLiveGain, ui->lineEditLiveOffset, ui->lineEditLiveTraffic,
        ui->lineEditLiveWBR, ui->lineEditLiveWBG, ui->lineEditLiveWBB,
        ui->lineEdit_startx_screenView, ui->lineEdit_starty_screenView,
        ui->lineEdit_sizex_screenView, ui->lineEdit_sizey_screenView,
    };
    for (QLineEdit* e : integerEdits)
        e->setValidator(integer);
    for (QLineEdit* e : {ui->lineEditLiveBrightness, ui->lineEditLiveContrast, ui->lineEditLiveGamma})
        e->setValidator(oneDecimal);
}

void ManagementMenu::resetUI()
{
    // Writes the form's texts, in the language now installed, over texts set at run time; the unit
    // therefore has to be put back after this call, not before it.
    ui->retranslateUi(this);
    // The form's text is "ms"; the button shows the unit actually in force.
    setCaptureExpUnit(captureExpUnit_);
}

void ManagementMenu::camera_connected()
{
    // filled in with the connect and disconnect handlers
}

void ManagementMenu::camera_disconnected()
{
    // filled in with the connect and disconnect handlers
}

// --- section heads ----------------------------------------------------------

void ManagementMenu::workModeHeadClicked(int mode, bool checked)
{
    // The rows stand in the order of the work mode constants, since the mode's distance from
    // WorkPreview picks the row.
    const std::pair<QPushButton*, QWidget*> sections[] = {
        {ui->head_preview, ui->widget_preview},
        {ui->head_focus, ui->widget_focus},
        {ui->head_capture, ui->widget_capture},
    };
    // Not checked: the three work modes must be consecutive numbers starting at WorkPreview, and a
    // caller may pass no other mode, or the index leaves the table.
    const int own = mode - WorkPreview;
    // A click has already flipped the head; this call makes the content follow it.
    showSection(sections[own].first, sections[own].second, checked);
    // Closing a work-mode section leaves the work mode as it was.
    if (!checked)
        return;
    // At most one of the three sections stays open after an opening click: opening Focus shuts
    // Preview and Capture, whatever state they were in.
    for (int i = 0; i < 3; ++i) {
        if (i != own)
            showSection(sections[i].first, sections[i].second, false);
    }
    // Reopening the section of the mode already in force only unfolds it; no switch is announced.
    if (ix.workMode == mode)
        return;
    // Stored before the signal, so a directly connected slot already reads the new mode from ix.
    ix.workMode = mode;
    emit switchWorkMode(mode);
}

// A head that is not checkable reports false, so an inert panel stays shut and
// keeps its work mode.
void ManagementMenu::on_head_preview_clicked(bool checked) { workModeHeadClicked(WorkPreview, checked); }
void ManagementMenu::on_head_focus_clicked(bool checked) { workModeHeadClicked(WorkFocus, checked); }
void ManagementMenu::on_head_capture_clicked(bool checked) { workModeHeadClicked(WorkCapture, checked); }

// This section and the ones below are independent of the work mode: they may be open in any
// combination and shut nothing else.
void ManagementMenu::on_head_save_clicked(bool checked)
{
    showSection(ui->head_save, ui->widget_save, checked);
}

void ManagementMenu::on_head_liveimageformat_clicked(bool checked)
{
    showSection(ui->head_liveimageformat, ui->widget_liveimageformat, checked);
}

void ManagementMenu::on_head_livecamerasetup_clicked(bool checked)
{
    showSection(ui->head_livecamerasetup, ui->widget_livecamerasetup, checked);
}

void ManagementMenu::on_head_liveimagesetup_clicked(bool checked)
{
    showSection(ui->head_liveimagesetup, ui->widget_liveimagesetup, checked);
}

void ManagementMenu::on_head_screenView_clicked(bool checked)
{
    showSection(ui->head_screenView, ui->widget_screenView, checked);
}

void ManagementMenu::on_head_hist_clicked(bool checked)
{
    showSection(ui->head_hist, ui->widget_hist, checked);
}

// --- Preview, Focus and Capture -------------------------------------------------
// Gain, offset and the preview and focus exposures go to the camera as they
// change; the capture exposure, binning, speed and colour are only stored and
// go with the next exposure.

void ManagementMenu::sendControl(CameraControl& control, uint32_t controlId, bool captureSection,
                                 const char* handler)
{
    // Both the slider and the edit path pass this gate, so a control with nothing pending costs no
    // SDK call.
    if (!control.needsSend())
        return;
    if (sdk::SetKAVRINParam(camHandle, controlId, control.value) == KAVRIN_SUCCESS) {
        // Written only after the SDK has reported success, so a refused value is not recorded as
        // applied.
        control.lastApplied = control.value;
        return;
    }
    // lastApplied stays, so the next change or the next entry into preview
    // sends the value again.
    const bool gain = controlId == CONTROL_GAIN;
    // The messages know two controls only: an id other than CONTROL_GAIN is reported as
    // CONTROL_OFFSET. A further control sent through here needs its own texts.
    if (captureSection) {
        if (gain)
            writeLog("TARVOWARNING | %s | %s | SetKAVRINParam() CONTROL_GAIN Failed!", __FILE__, handler);
        else
            writeLog("TARVOWARNING | %s | %s | SetKAVRINParam() CONTROL_OFFSET Failed!", __FILE__, handler);
    } else if (gain) {
        qCritical("SetKAVRINParam CONTROL_GAIN failure");
    } else {
        qCritical("SetKAVRINParam CONTROL_OFFSET failure");
    }
}

// The slider side of a gain or offset change. Moving the slider to 30 writes "30" into the edit,
// stores 30 in the control and lets sendControl decide whether the camera needs it.
void ManagementMenu::controlSliderMoved(CameraControl& control, uint32_t controlId, QLineEdit* edit, int value,
                                        bool captureSection, const char* handler)
{
    {
        // Without the blocker the new text would run the edit's handler, which would store and
        // send the value a second time. The inner braces end the block before the value is sent.
        const QSignalBlocker quiet(edit);
        edit->setText(QString::number(value));
    }
    control.value = value;
    sendControl(control, controlId, captureSection, handler);
}

// Shared by all gain, offset and exposure edits here. The slider's own range sets the limits, so a
// changed range takes effect without touching the edits. A text that gives no number returns
// nothing and leaves the slider and the edit as they are.
std::optional<double> ManagementMenu::takeEditValue(QSlider* slider, QLineEdit* edit, const QString& text)
{
    const std::optional<double> v = singleframe::editValue(text, slider->minimum(), slider->maximum());
    if (!v)
        return std::nullopt;
    // With a slider maximum of 100 a typed 250 is held to 100; the two numbers differ and the edit
    // is rewritten as "100". An accepted number keeps the user's text and cursor untouched.
    if (text.toDouble() != *v) {
        // A number beyond the range: the edit shows the bound it was held to.
        const QSignalBlocker quiet(edit);
        edit->setText(QString::number(int(*v)));
    }
    // Kept quiet because the slider's handler does more than move: it would write the edit again
    // and, for the preview and focus exposures, send to the camera at each typed digit.
    const QSignalBlocker quiet(slider);
    slider->setValue(int(*v));
    return v;
}

// The edit side of a gain or offset change, with the same store and send as controlSliderMoved.
// While the text gives no number, for instance halfway through typing, the control and the camera
// keep their last value.
void ManagementMenu::controlEditChanged(CameraControl& control, uint32_t controlId, QSlider* slider,
                                        QLineEdit* edit, const QString& text, bool captureSection,
                                        const char* handler)
{
    const std::optional<double> v = takeEditValue(slider, edit, text);
    if (!v)
        return;
    control.value = *v;
    sendControl(control, controlId, captureSection, handler);
}

// The gain widgets of all three sections write the same ix.Gain, so the one changed last decides
// the value; only this section's edit is refreshed here. The offset widgets share ix.Offset in the
// same way.
void ManagementMenu::on_hSlider_gain_preview_valueChanged(int value)
{
    controlSliderMoved(ix.Gain, CONTROL_GAIN, ui->lineEdit_gain_preview, value, false, __func__);
}

void ManagementMenu::on_hSlider_offset_preview_valueChanged(int value)
{
    controlSliderMoved(ix.Offset, CONTROL_OFFSET, ui->lineEdit_offset_preview, value, false, __func__);
}

void ManagementMenu::on_hSlider_gain_focus_valueChanged(int value)
{
    controlSliderMoved(ix.Gain, CONTROL_GAIN, ui->lineEdit_gain_focus, value, false, __func__);
}

void ManagementMenu::on_hSlider_offset_focus_valueChanged(int value)
{
    controlSliderMoved(ix.Offset, CONTROL_OFFSET, ui->lineEdit_offset_focus, value, false, __func__);
}

// The capture section passes true, so a refused value is reported through writeLog with the name
// of this slot instead of through qCritical.
void ManagementMenu::on_hSlider_gain_capture_valueChanged(int value)
{
    controlSliderMoved(ix.Gain, CONTROL_GAIN, ui->lineEdit_gain_capture, value, true, __func__);
}

void ManagementMenu::on_hSlider_offset_capture_valueChanged(int value)
{
    controlSliderMoved(ix.Offset, CONTROL_OFFSET, ui->lineEdit_offset_capture, value, true, __func__);
}

void ManagementMenu::on_lineEdit_gain_preview_textChanged(const QString& arg1)
{
    controlEditChanged(ix.Gain, CONTROL_GAIN, ui->hSlider_gain_preview, ui->lineEdit_gain_preview, arg1, false,
                       __func__);
}

void ManagementMenu::on_lineEdit_offset_preview_textChanged(const QString& arg1)
{
    controlEditChanged(ix.Offset, CONTROL_OFFSET, ui->hSlider_offset_preview, ui->lineEdit_offset_preview, arg1,
                       false, __func__);
}

void ManagementMenu::on_lineEdit_gain_focus_textChanged(const QString& arg1)
{
    controlEditChanged(ix.Gain, CONTROL_GAIN, ui->hSlider_gain_focus, ui->lineEdit_gain_focus, arg1, false,
                       __func__);
}

void ManagementMenu::on_lineEdit_offset_focus_textChanged(const QString& arg1)
{
    controlEditChanged(ix.Offset, CONTROL_OFFSET, ui->hSlider_offset_focus, ui->lineEdit_offset_focus, arg1, false,
                       __func__);
}

void ManagementMenu::on_lineEdit_gain_capture_textChanged(const QString& arg1)
{
    // Logged before the text is judged, so entries that give no number appear as well.
    writeLog("TARVOWARNING | %s | %s | arg1 = %s", __FILE__, __func__, qUtf8Printable(arg1));
    controlEditChanged(ix.Gain, CONTROL_GAIN, ui->hSlider_gain_capture, ui->lineEdit_gain_capture, arg1, true,
                       __func__);
}

void ManagementMenu::on_lineEdit_offset_capture_textChanged(const QString& arg1)
{
    controlEditChanged(ix.Offset, CONTROL_OFFSET, ui->hSlider_offset_capture, ui->lineEdit_offset_capture, arg1,
                       true, __func__);
}

// Preview and focus expose for a moment only: the slider sends at every
// change, whatever the camera had, and a failure just leaves lastApplied for
// the next exposure to retry.
static void sendExposureNow()
{
    // Reads the exposure from ix, so a caller has to store the new value first.
    if (sdk::SetKAVRINParam(camHandle, CONTROL_EXPOSURE, ix.ExpTime.value) == KAVRIN_SUCCESS)
        ix.ExpTime.lastApplied = ix.ExpTime.value;
}

void ManagementMenu::on_hSlider_exposure_preview_valueChanged(int value)
{
    {
        const QSignalBlocker quiet(ui->lineEdit_exposure_preview);
        ui->lineEdit_exposure_preview->setText(QString::number(value));
    }
    // The slider counts milliseconds and ix.ExpTime microseconds: position 20 stores 20000.
    ix.ExpTime.value = value * 1000.0;
    sendExposureNow();
}

void ManagementMenu::on_hSlider_exposure_focus_valueChanged(int value)
{
    {
        const QSignalBlocker quiet(ui->lineEdit_exposure_focus);
        ui->lineEdit_exposure_focus->setText(QString::number(value));
    }
    ix.ExpTime.value = value * 1000.0;
    sendExposureNow();
}

void ManagementMenu::on_hSlider_exposure_capture_valueChanged(int value)
{
    // The factor is the number of microseconds in one unit, so the same slider position means a
    // different exposure in ms and in s. The unit must be right before the slider moves.
    ix.ExpTime.value = value * singleframe::unitFactor(captureExpUnit_);
    const QSignalBlocker quiet(ui->lineEdit_exposure_capture);
    ui->lineEdit_exposure_capture->setText(QString::number(value));
}

void ManagementMenu::on_lineEdit_exposure_preview_textChanged(const QString& arg1)
{
    // Typing only stores the exposure: takeEditValue moves the slider quietly, so sendExposureNow
    // is not reached from here.
    if (const auto v = takeEditValue(ui->hSlider_exposure_preview, ui->lineEdit_exposure_preview, arg1))
        ix.ExpTime.value = *v * 1000.0;
}

void ManagementMenu::on_lineEdit_exposure_focus_textChanged(const QString& arg1)
{
    if (const auto v = takeEditValue(ui->hSlider_exposure_focus, ui->lineEdit_exposure_focus, arg1))
        ix.ExpTime.value = *v * 1000.0;
}

void ManagementMenu::on_lineEdit_exposure_capture_textChanged(const QString& arg1)
{
    if (const auto v = takeEditValue(ui->hSlider_exposure_capture, ui->lineEdit_exposure_capture, arg1))
        ix.ExpTime.value = *v * singleframe::unitFactor(captureExpUnit_);
}

// Changes the unit and the button's text, nothing else. The stored exposure and the slider are not
// converted, which is why resetUI can call it freely and the other callers set the exposure
// themselves.
void ManagementMenu::setCaptureExpUnit(singleframe::ExpUnit unit)
{
    captureExpUnit_ = unit;
    ui->pBtn_expUnit_capture->setText(unit == singleframe::ExpUnit::Seconds ? tr("s") : tr("ms"));
}

void ManagementMenu::setCaptureExposure(singleframe::ExpUnit unit, int value)
{
    // The unit comes first, since the slider's handler multiplies by it.
    setCaptureExpUnit(unit);
    QSlider* slider = ui->hSlider_exposure_capture;
    {
        // The signal cannot be relied on: going from 5 ms to 5 s leaves the slider at 5, and an
        // unchanged slider emits nothing. So it is moved quietly and its handler called by hand,
        // exactly once.
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
    // Takes the value back from the slider, which has held it to its range, so the edit and the
    // stored exposure agree with what the slider shows.
    on_hSlider_exposure_capture_valueChanged(slider->value());
}

void ManagementMenu::on_pBtn_expUnit_capture_clicked()
{
    // Both blocks last to the end of the slot. Unblocked, either handler would store the whole
    // number on show over the exposure, and 1500 ms switched to seconds would lose its half
    // second.
    const QSignalBlocker quietSlider(ui->hSlider_exposure_capture);
    const QSignalBlocker quietEdit(ui->lineEdit_exposure_capture);
    // Only the widgets show the whole number of the new unit; the exposure
    // keeps its fraction unless it had to be raised or cut.
    const singleframe::UnitSwitch s = singleframe::toggleUnit(captureExpUnit_, ix.ExpTime.value);
    setCaptureExpUnit(s.unit);
    ix.ExpTime.value = s.exposureUs;
    ui->hSlider_exposure_capture->setValue(s.shown);
    ui->lineEdit_exposure_capture->setText(QString::number(s.shown));
}

void ManagementMenu::on_hSlider_exposure_capture_customContextMenuRequested(const QPoint&)
{
    using Slot = void (ManagementMenu::*)();
    // Must follow the order of kExposurePresets: entry i of the menu takes its text from that
    // table and its slot from this one. A preset added there needs its slot here at the same
    // place, or its entry would be connected to a null slot.
    static const Slot presetSlots[singleframe::kPresetCount] = {
        &ManagementMenu::setCaptureExp1s,   &ManagementMenu::setCaptureExp5s,
        &ManagementMenu::setCaptureExp10s,  &ManagementMenu::setCaptureExp30s,
        &ManagementMenu::setCaptureExp60s,  &ManagementMenu::setCaptureExp120s,
        &ManagementMenu::setCaptureExp180s, &ManagementMenu::setCaptureExp240s,
        &ManagementMenu::setCaptureExp5min, &ManagementMenu::setCaptureExp10min,
        &ManagementMenu::setCaptureExp15min, &ManagementMenu::setCaptureExp30min,
        &ManagementMenu::setCaptureExp0s,
    };
    // The menu of the previous request is kept until the next one, so menus do not pile up on the
    // slider. Its actions and their connections go with it.
    delete presetMenu;
    presetMenu = new QMenu(ui->hSlider_exposure_capture);
    for (int i = 0; i < singleframe::kPresetCount; ++i) {
        QAction* a = presetMenu->addAction(QString::fromLatin1(singleframe::kExposurePresets[i].menuText));
        connect(a, &QAction::triggered, this, presetSlots[i]);
    }
    // Blocks until the menu closes; a chosen preset is applied from within this call. The menu
    // opens at the mouse pointer, and the position passed to the slot is not used.
    presetMenu->exec(QCursor::pos());
}

// The index is a row of kExposurePresets and is not checked; the setCaptureExp slots pass 0 to 12.
void ManagementMenu::applyExposurePreset(int index)
{
    const singleframe::ExposurePreset& p = singleframe::kExposurePresets[index];
    // Has to precede the slider's move, whose handler would otherwise count the preset in the old
    // unit.
    setCaptureExpUnit(singleframe::ExpUnit::Seconds);
    // The slider's handler stores its (range-held) value in seconds; the exact
    // preset follows, so "0s" gives a bias frame while the slider rests at 1.
    ui->hSlider_exposure_capture->setValue(p.seconds);
    ui->label_exposure_capture->setText(QString::fromLatin1(p.caption));
    // Must stay the last store, as the slider's handler has just written its own value. It makes
    // long presets exact whatever the slider's maximum: 1800 seconds become 1.8e9 microseconds.
    ix.ExpTime.value = p.seconds * 1.0e6;
}

// One slot per preset. The number has to match the slot's place in presetSlots, or a menu entry
// would set another exposure than its text says.
void ManagementMenu::setCaptureExp1s() { applyExposurePreset(0); }
void ManagementMenu::setCaptureExp5s() { applyExposurePreset(1); }
void ManagementMenu::setCaptureExp10s() { applyExposurePreset(2); }
void ManagementMenu::setCaptureExp30s() { applyExposurePreset(3); }
void ManagementMenu::setCaptureExp60s() { applyExposurePreset(4); }
void ManagementMenu::setCaptureExp120s() { applyExposurePreset(5); }
void ManagementMenu::setCaptureExp180s() { applyExposurePreset(6); }
void ManagementMenu::setCaptureExp240s() { applyExposurePreset(7); }
void ManagementMenu::setCaptureExp5min() { applyExposurePreset(8); }
void ManagementMenu::setCaptureExp10min() { applyExposurePreset(9); }
void ManagementMenu::setCaptureExp15min() { applyExposurePreset(10); }
void ManagementMenu::setCaptureExp30min() { applyExposurePreset(11); }
void ManagementMenu::setCaptureExp0s() { applyExposurePreset(12); }

void ManagementMenu::binningChosen(uint32_t bin, bool checked)
{
    // Changing the binning toggles two buttons, the old one off and the new one on; only the one
    // switched on counts.
    if (!checked)
        return;
    // A monochrome camera skips this part: its colour combo and conversion flag are left alone by
    // binning.
    if (ix.isColor) {
        QComboBox* colour = ui->comboBox_color_capture;
        if (bin == 1) {
            // Back at full resolution the user's last colour choice returns,
            // through the combo's own handler.
            colour->setCurrentText(lastBayer);
            colour->setEnabled(true);
        } else {
            // A binned frame mixes the Bayer cells: no software debayer.
            {
                // The blocker protects lastBayer: the combo's handler would store "OFF" there, and
                // the return to 1x1 would have no colour choice to bring back.
                const QSignalBlocker quiet(colour);
                colour->setCurrentText(QStringLiteral("OFF"));
            }
            colour->setEnabled(false);
            // The combo's handler was kept from running, so the conversion has to be switched off
            // by hand.
            ix.ConvertColor = 0;
        }
    }
    ix.binx = ix.biny = bin;
    // Binning discards any region chosen before: the region becomes the full frame at the new
    // binning. It is computed from the sizes in ix, not from the old region, so repeated changes
    // do not add up rounding.
    ix.roi = singleframe::fullFrameAt(ix.minWidth, ix.minHeight, bin, bin);
}

void ManagementMenu::on_bin1x1_toggled(bool checked)
{
    writeLog("TARVO | %s | %s | checked = %d lastBayer = %s", __FILE__, __func__, int(checked),
             qUtf8Printable(lastBayer));
    binningChosen(1, checked);
}

void ManagementMenu::on_bin2x2_toggled(bool checked)
{
    writeLog("TARVO | %s | %s | checked = %d", __FILE__, __func__, int(checked));
    binningChosen(2, checked);
}

void ManagementMenu::on_bin3x3_toggled(bool checked)
{
    writeLog("TARVO | %s | %s | checked = %d", __FILE__, __func__, int(checked));
    binningChosen(3, checked);
}

void ManagementMenu::on_bin4x4_toggled(bool checked)
{
    writeLog("TARVO | %s | %s | checked = %d", __FILE__, __func__, int(checked));
    binningChosen(4, checked);
}

void ManagementMenu::on_comboBox_color_capture_currentIndexChanged(const QString& arg1)
{
    // Stored even when debayerChoice returns nothing for the text. In that case the conversion
    // flag and the pattern stay as they were, while the text is still what 1x1 binning restores.
    lastBayer = arg1;
    // Only later frames are shown differently; nothing goes to the camera.
    if (const auto choice = singleframe::debayerChoice(arg1, ix.camBayerPattern)) {
        ix.ConvertColor = choice->convert ? 1 : 0;
        ix.bayerPattern = choice->pattern;
    }
}

void ManagementMenu::on_checkBox_highSpeed_toggled(bool checked)
{
    ix.DownloadSpeed.value = checked ? 1.0 : 0.0;
}

// --- Image Format, Camera Setup and Image Setup -----------------------------------
// filled in with the live section handlers

void ManagementMenu::on_comBoxLiveReadMode_currentIndexChanged(int) {}
void ManagementMenu::on_comBoxLiveBin_currentTextChanged(const QString&) {}
void ManagementMenu::on_comBoxLiveBits_currentTextChanged(const QString&) {}
void ManagementMenu::on_comBoxLiveColor_currentTextChanged(const QString&) {}
void ManagementMenu::on_sliderLiveExposure_valueChanged(int) {}
void ManagementMenu::on_comBoxLiveUnit_currentIndexChanged(int) {}
void ManagementMenu::on_lineEditLiveExp_textChanged(const QString&) {}
void ManagementMenu::on_sliderLiveGain_valueChanged(int) {}
void ManagementMenu::on_sliderLiveOffset_valueChanged(int) {}
void ManagementMenu::on_sliderLiveTraffic_valueChanged(int) {}
void ManagementMenu::on_sliderLiveSpeed_valueChanged(int) {}
void ManagementMenu::on_sliderLiveWBR_valueChanged(int) {}
void ManagementMenu::on_sliderLiveWBG_valueChanged(int) {}
void ManagementMenu::on_sliderLiveWBB_valueChanged(int) {}
void ManagementMenu::on_sliderLiveBrightness_valueChanged(int) {}
void ManagementMenu::on_sliderLiveContrast_valueChanged(int) {}
void ManagementMenu::on_sliderLiveGamma_valueChanged(int) {}
void ManagementMenu::on_lineEditLiveGain_textChanged(const QString&) {}
void ManagementMenu::on_lineEditLiveOffset_textChanged(const QString&) {}
void ManagementMenu::on_lineEditLiveTraffic_textChanged(const QString&) {}
void ManagementMenu::on_lineEditLiveSpeed_textChanged(const QString&) {}
void ManagementMenu::on_lineEditLiveWBR_textChanged(const QString&) {}
void ManagementMenu::on_lineEditLiveWBG_textChanged(const QString&) {}
void ManagementMenu::on_lineEditLiveWBB_textChanged(const QString&) {}
void ManagementMenu::on_lineEditLiveBrightness_textChanged(const QString&) {}
void ManagementMenu::on_lineEditLiveContrast_textChanged(const QString&) {}
void ManagementMenu::on_lineEditLiveGamma_textChanged(const QString&) {}
void ManagementMenu::on_comBoxLiveDDR_currentTextChanged(const QString&) {}
void ManagementMenu::on_comBoxLiveAMPV_currentTextChanged(const QString&) {}

// --- Screen View and Histogram ------------------------------------------------
// filled in with the screen-view and histogram handlers

void ManagementMenu::on_lineEdit_startx_screenView_textChanged(const QString&) {}
void ManagementMenu::on_lineEdit_starty_screenView_textChanged(const QString&) {}
void ManagementMenu::on_lineEdit_sizex_screenView_textChanged(const QString&) {}
void ManagementMenu::on_lineEdit_sizey_screenView_textChanged(const QString&) {}

// The markers stand over the histogram picture at the point's share of the
// 16-bit range; the picture and the markers share one parent.
void ManagementMenu::placeStretchMarker(QWidget* line, QWidget* caption, int value)
{
    // With the picture at x 4 and 249 wide, 0 gives 4, 32768 gives 128 and 65535 gives 252.
    // Dividing by 65536 rather than 65535 keeps the highest value on the last column instead of
    // one past it.
    const int x = ui->img_hist->x() + int(int64_t(value) * ui->img_hist->width() / 65536);
    line->move(x, line->y());
    // Centres the caption on the line: at a width of 10 and a line at 128 it starts at 124. The
    // height of both stays as laid out.
    caption->move(x - caption->width() / 2 + 1, caption->y());
}

void ManagementMenu::on_hSlider_bPos_valueChanged(int value)
{
    // The two slider handlers can call each other, but the chain ends: black moved to 500 with
    // white at 400 sets white to 501, whose handler finds nothing to correct. Equal positions are
    // left as they are.
    placeStretchMarker(ui->lineB, ui->label_B, value);
    // Black stays below white; the white slider's own handler then runs too.
    if (ui->hSlider_wPos->value() < ui->hSlider_bPos->value())
        ui->hSlider_wPos->setValue(ui->hSlider_bPos->value() + 1);
}

void ManagementMenu::on_hSlider_wPos_valueChanged(int value)
{
    placeStretchMarker(ui->lineW, ui->label_W, value);
    // The mirror case: white moved to 400 with black at 500 puts black at 399, and black's handler
    // then has nothing left to move.
    if (ui->hSlider_wPos->value() < ui->hSlider_bPos->value())
        ui->hSlider_bPos->setValue(ui->hSlider_wPos->value() - 1);
}

void ManagementMenu::on_pBtn_coarse_clicked()
{
    // The click has already flipped the button, so this is the new state: checked means fine.
    const bool fine = ui->pBtn_coarse->isChecked();
    // Sixteen fine steps make one coarse step. On the markers' scale 256 is about one pixel of the
    // picture, as 256 * 249 / 65536 is 0.97.
    ix.stretchStep = fine ? 16 : 256;
    ui->pBtn_coarse->setText(fine ? tr("Fine") : tr("Coarse"));
    const QString down = fine ? QStringLiteral("<") : QStringLiteral("<<");
    const QString up = fine ? QStringLiteral(">") : QStringLiteral(">>");
    ui->pBtn_stretchMinusB->setText(down);
    ui->pBtn_stretchPlusB->setText(up);
    ui->pBtn_stretchMinusW->setText(down);
    ui->pBtn_stretchPlusW->setText(up);
}

void ManagementMenu::on_cBox_autoStretchList_currentIndexChanged(int index)
{
    // A new mode applies at once: the main window's automatic stretch runs on
    // the button's click.
    ix.AutoStretchMode = index;
    // Works like a press by the user, so the mode has to be stored before it. A disabled button
    // ignores the call, and then only the mode is kept.
    ui->pBtn_auto_histogram->click();
}

// In the panel's order from top to bottom. A new section has to be added here as well as to the
// constructor's folding table and to the boxes in layOutPanel.
QList<QPushButton*> ManagementMenu::heads() const
{
    return {ui->head_preview, ui->head_focus, ui->head_capture, ui->head_save, ui->head_liveimageformat,
            ui->head_livecamerasetup, ui->head_liveimagesetup, ui->head_screenView, ui->head_hist};
}

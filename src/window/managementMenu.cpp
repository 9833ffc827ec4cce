/*
 * Runs the camera control panel: it lays out nine folding sections, fills them from the shared
 * state ix when a camera connects, and carries the user's changes back into ix and on to the
 * camera through camHandle. A slider and its edit mirror each other behind signal blockers, so one
 * user action is stored once and does not bounce between two handlers. In single-frame mode gain
 * and offset wait while an exposure runs; live controls are sent at each change. A new live read
 * mode, binning or format takes a longer path: liveSwitch stops the stream,
 * SwitchReadmodeBinFormat closes and re-opens the camera, ResetParameters sends the stored values
 * again, and the stream restarts. The connect handlers expect an open handle, a filled ix and
 * closed heads.
 */
#include "window/managementMenu.h"

#include <QBoxLayout>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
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

#include <QComboBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <ctime>
#include <memory>

#include "camera/cameraSdk.h"
#include "app/ixState.h"
#include "app/logging.h"
#include "image/stretch.h"
#include "window/tarvo.h"
#include "ui_managementMenu.h"
#include "camera/cameraSdk.h"

namespace {

// Shared width of the section boxes in pixels. The histogram column needs 257 of it: a 249-pixel
// picture and a margin of 4 on each side.
constexpr int kSectionWidth = 261;

// Opening or closing a section never goes through setChecked alone: the
// content has to follow the head.
void showSection(QPushButton* head, QWidget* content, bool open)
{
    // setChecked emits toggled but not clicked, so the on_head_..._clicked slots can call this
    // without running again. On a head that is not checkable it has no effect, while the content
    // still follows the flag.
    head->setChecked(open);
    content->setVisible(open);
}

}  // namespace

// Builds the panel in a fixed order: the form's widgets first, then the layouts that take them
// over, then the list entries, the folded state and the input checks. No camera is needed here;
// the values come later through camera_connected.
ManagementMenu::ManagementMenu(QWidget* parent) : QWidget(parent), ui(new Ui::ManagementMenu)
{
    // setupUi also connects the on_<widget>_<signal> slots by name, so from this line on a changed
    // widget runs its handler. That is why later fills are wrapped in signal blockers.
    ui->setupUi(this);
    // The ground colour of a style sheet is drawn on a QWidget subclass only
    // with WA_StyledBackground.
    setAttribute(Qt::WA_StyledBackground, true);
    // The sheet is a Qt resource built into the program. If it cannot be opened the panel keeps
    // the default look and a log line tells why.
    QFile sheet(QStringLiteral(":/qss/panel.qss"));
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));
    else
        writeLog("[managementMenu] ManagementMenu: panel style sheet missing");

    // Image Setup: a short gap between the white balance and the tone rows.
    auto* gap = new QLabel(ui->widget_liveimagesetup);
    gap->setFixedHeight(5);
    // Row 3, across all three columns of the form's grid; moving rows in the form means moving
    // this number as well.
    ui->gridLayout_widget_liveimagesetup->addWidget(gap, 3, 0, 1, 3);

    layOutHistogram();
    ui->img_screenView->setFixedSize(249, 181);
    ui->img_screenView->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    layOutPanel();

    // The index of each entry is the automatic stretch mode; mode names stay
    // English. Filled quietly: choosing an entry runs that stretch.
    const QSignalBlocker quiet(ui->cBox_autoStretchList);
    // Entries from the form go first, so that the positions count from 0: "Noise Floor" is mode 0
    // and "OverScan X256" is mode 5. An entry inserted in the middle would renumber the modes
    // after it, since the handler stores the bare index.
    ui->cBox_autoStretchList->clear();
    ui->cBox_autoStretchList->addItems(
        {QStringLiteral("Noise Floor"), QStringLiteral("BackGround Level"), QStringLiteral("3times BackGround"),
         QStringLiteral("10times BackGround"), QStringLiteral("Max Range"), QStringLiteral("OverScan X256"),
         QStringLiteral("OverScan X128"), QStringLiteral("OverScan X64"), QStringLiteral("OverScan X32"),
         QStringLiteral("OverScan X16"), QStringLiteral("OverScan X8")});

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
    // Goes through showSection so that head and content start in the same state; the connect
    // handlers click the heads and rely on them being closed.
    for (const auto& s : sections)
        showSection(s.first, s.second, false);

    // The combo box takes ownership of the view. The blocker above is still in force here and
    // lasts to the end of the constructor.
    ui->cBox_autoStretchList->setView(new QListView(ui->cBox_autoStretchList));
    attachValidators();
    watchNumberFields();
}

// Ties each number edit to the place its value in use can be read from: a slider with its steps
// per unit, or a member of the region. A step count of 10 marks the tone controls, whose slider
// position 15 means 1.5. An edit left out of this table stays blank when the user empties it and
// leaves.
void ManagementMenu::watchNumberFields()
{
    const std::pair<QLineEdit*, NumberField> fields[] = {
        {ui->lineEdit_gain_preview, {ui->hSlider_gain_preview, 1}},
        {ui->lineEdit_offset_preview, {ui->hSlider_offset_preview, 1}},
        {ui->lineEdit_exposure_preview, {ui->hSlider_exposure_preview, 1}},
        {ui->lineEdit_gain_focus, {ui->hSlider_gain_focus, 1}},
        {ui->lineEdit_offset_focus, {ui->hSlider_offset_focus, 1}},
        {ui->lineEdit_exposure_focus, {ui->hSlider_exposure_focus, 1}},
        {ui->lineEdit_gain_capture, {ui->hSlider_gain_capture, 1}},
        {ui->lineEdit_offset_capture, {ui->hSlider_offset_capture, 1}},
        {ui->lineEdit_exposure_capture, {ui->hSlider_exposure_capture, 1}},
        {ui->lineEditLiveGain, {ui->sliderLiveGain, 1}},
        {ui->lineEditLiveOffset, {ui->sliderLiveOffset, 1}},
        {ui->lineEditLiveTraffic, {ui->sliderLiveTraffic, 1}},
        {ui->lineEditLiveWBR, {ui->sliderLiveWBR, 1}},
        {ui->lineEditLiveWBG, {ui->sliderLiveWBG, 1}},
        {ui->lineEditLiveWBB, {ui->sliderLiveWBB, 1}},
        {ui->lineEditLiveBrightness, {ui->sliderLiveBrightness, 10}},
        {ui->lineEditLiveContrast, {ui->sliderLiveContrast, 10}},
        {ui->lineEditLiveGamma, {ui->sliderLiveGamma, 10}},
        {ui->lineEditLiveExp, {ui->sliderLiveExposure, 1}},
        {ui->lineEditLiveSpeed, {ui->sliderLiveSpeed, 1}},
        {ui->lineEdit_startx_screenView, {nullptr, 1, &Area::startx}},
        {ui->lineEdit_starty_screenView, {nullptr, 1, &Area::starty}},
        {ui->lineEdit_sizex_screenView, {nullptr, 1, &Area::sizex}},
        {ui->lineEdit_sizey_screenView, {nullptr, 1, &Area::sizey}},
    };
    for (const auto& f : fields) {
        // The map is keyed by the edit itself, so eventFilter and showValueInUse can look up a
        // watched object directly.
        numberFields_.insert(f.first, f.second);
        f.first->installEventFilter(this);
    }
}

// Puts the value in use back into an edit that holds no number, and leaves a readable number
// alone. An emptied gain edit whose slider stands at 30 shows "30"; a brightness slider at -5
// gives "-0.5".
void ManagementMenu::showValueInUse(QLineEdit* edit) const
{
    const auto it = numberFields_.find(edit);
    if (it == numberFields_.end())
        return;
    bool ok = false;
    const double typed = edit->text().trimmed().toDouble(&ok);
    if (ok && std::isfinite(typed))
        return;
    QString shown;
    // The region edits have no slider; their value is read from ix.roi through the stored member
    // pointer.
    if (!it->slider) {
        shown = QString::number(ix.roi.*(it->regionField));
    } else {
        const int v = it->slider->value();
        shown = it->stepsPerUnit == 1 ? QString::number(v) : QString::number(v / 10.0, 'f', 1);
    }
    // Without the blocker the edit's textChanged slot would store the same value once more and,
    // for a live control, send it to the camera again.
    const QSignalBlocker quiet(edit);
    edit->setText(shown);
}

// Watches the number edits for the moment the user is done with one. The event goes on to the base
// class in either case, so the edit still handles the key or the loss of focus itself.
bool ManagementMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (numberFields_.contains(watched)) {
        // Return on the main keys and Enter on the number pad are two different Qt keys; both
        // count.
        const bool enter =
            event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                  static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        if (event->type() == QEvent::FocusOut || enter)
            showValueInUse(static_cast<QLineEdit*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

// Frees the form's pointer structure. The widgets it points to are children of the panel, and
// QWidget's destructor deletes them afterwards.
ManagementMenu::~ManagementMenu()
{
    delete ui;
}

// Arranges the histogram section by hand, top to bottom: picture, step buttons, white and black
// sliders, automatic stretch row. The markers lie outside this layout, so a change of the margins
// or of the picture size must be carried over to their coordinates.
void ManagementMenu::layOutHistogram()
{
    QWidget* hist = ui->widget_hist;
    // The form keeps a minimum size for the designer's sake only.
    hist->setMinimumSize(0, 0);
    // placeStretchMarker scales slider values to this width, so the picture must keep a fixed size
    // for the markers to stand over the right column.
    ui->img_hist->setFixedSize(249, 141);

    auto* column = new QVBoxLayout(hist);
    column->setSpacing(0);
    column->setContentsMargins(4, 5, 4, 5);
    column->addWidget(ui->img_hist);

    auto* steps = new QHBoxLayout;
    steps->setContentsMargins(3, 3, 3, 3);
    steps->setSpacing(3);
    steps->setSizeConstraint(QLayout::SetFixedSize);
    auto edgeGap = [hist]() {
        auto* l = new QLabel(hist);
        // As high as the buttons, so a tall default font cannot stretch the row.
        l->setFixedSize(15, 16);
        return l;
    };
    // An equal gap at both ends keeps the five buttons between them centred in the row.
    steps->addWidget(edgeGap());
    for (QPushButton* b : {ui->pBtn_stretchMinusB, ui->pBtn_stretchPlusB}) {
        b->setFixedHeight(16);
        steps->addWidget(b);
    }
    // Two pixels wider than its neighbours: "Coarse" in Tahoma 8 needs them
    // beside the button's frame and padding.
    ui->pBtn_coarse->setFixedSize(40, 16);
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
    ui->cBox_autoStretchList->setMaxVisibleItems(6);
    autoRow->addWidget(ui->pBtn_auto_histogram);
    autoRow->addWidget(ui->cBox_autoStretchList);
    column->addLayout(autoRow);

    // The black and white markers float over the picture, outside the layout;
    // the slider handlers move them sideways.
    ui->lineW->setGeometry(252, 19, 1, 90);
    // Starting places for the ends of the range. The picture begins at x = 4, so black 0 stands at
    // 4, and white 65535 gives 4 + 65535 * 249 / 65536 = 252, the picture's last column.
    ui->lineB->setGeometry(4, 19, 1, 90);
    ui->label_W->setGeometry(250, 44, 10, 10);
    // The same place placeStretchMarker computes for a caption 10 wide at x = 4: 4 - 5 + 1 = 0.
    ui->label_B->setGeometry(0, 44, 10, 10);
    for (QWidget* w : {static_cast<QWidget*>(ui->lineW), static_cast<QWidget*>(ui->lineB),
                       static_cast<QWidget*>(ui->label_W), static_cast<QWidget*>(ui->label_B)})
        w->raise();
}

// Stacks the section boxes in one grid, in the order of the list. A hidden box takes no room, and
// SetFixedSize makes the panel follow its contents, so opening or closing a section changes the
// panel's height.
void ManagementMenu::layOutPanel()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 0, 5, 5);
    grid->setSpacing(0);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    QGroupBox* const boxes[] = {
        ui->grpBox_preview,        ui->grpBox_focus,           ui->grpBox_capture,
        ui->grpBox_save,           ui->grpBox_liveImageFormat, ui->grpBox_liveCameraSetup,
        ui->grpBox_liveImageSetup, ui->grpBox_screenView,      ui->grpBox_hist,
    };
    int row = 0;
    for (QGroupBox* box : boxes) {
        box->setFixedWidth(kSectionWidth);
        grid->addWidget(box, row++, 0, 1, 2);
    }
    setMinimumWidth(287);
}

// Limits what can be typed. A validator does not hold back setText, so the handlers still have to
// keep values within range themselves.
void ManagementMenu::attachValidators()
{
    // Two validators shared by all edits of their kind; the panel owns them.
    auto* integer = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), this);
    // Accepts an optional minus, one or two digits and at most one decimal, or an empty text: "7",
    // "0.3" and "-12.5" pass, "100" and "1.25" do not.
    auto* oneDecimal = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(-?[0]|-?[0-9]{1,2})(?:\\.\\d{1,1})?$|(^\\t?$)")), this);
    // These edits take digits alone, so a minus sign cannot be typed into them.
    QLineEdit* const integerEdits[] = {
        ui->lineEdit_gain_preview,
        ui->lineEdit_offset_preview,
        ui->lineEdit_exposure_preview,
        ui->lineEdit_gain_focus,
        ui->lineEdit_offset_focus,
        ui->lineEdit_exposure_focus,
        ui->lineEdit_gain_capture,
        ui->lineEdit_offset_capture,
        ui->lineEdit_exposure_capture,
        ui->lineEditLiveExp,
        ui->lineEditLiveGain,
        ui->lineEditLiveOffset,
        ui->lineEditLiveTraffic,
        ui->lineEditLiveWBR,
        ui->lineEditLiveWBG,
        ui->lineEditLiveWBB,
        ui->lineEditLiveSpeed,
        ui->lineEdit_startx_screenView,
        ui->lineEdit_starty_screenView,
        ui->lineEdit_sizex_screenView,
        ui->lineEdit_sizey_screenView,
    };
    for (QLineEdit* e : integerEdits)
        e->setValidator(integer);
    for (QLineEdit* e : {ui->lineEditLiveBrightness, ui->lineEditLiveContrast, ui->lineEditLiveGamma})
        e->setValidator(oneDecimal);
}

// Applies the current language. retranslateUi puts the form's own texts back, so the
// state-dependent texts must be written after it; the exposure and the switches themselves do not
// change.
void ManagementMenu::resetUI()
{
    ui->retranslateUi(this);
    // The form's text is "ms"; the button shows the unit actually in force.
    setCaptureExpUnit(captureExpUnit_);
    // The form's texts are the "off" and "Coarse" ones; the buttons go on
    // showing what is in force.
    showOverlaySwitches();
    showStretchStep();
}

// Shows a sign on the button of an overlay that is on and the translated word on one that is off.
// It reads the flags in ix, so it can be called at any time, also after a language change.
void ManagementMenu::showOverlaySwitches()
{
    ui->pBtn_cross->setText(ix.showCross ? QStringLiteral("+") : tr("Cross"));
    ui->pBtn_grid->setText(ix.showGrid ? QString::fromUtf8("\u2593\u2593") : tr("Grid"));
    ui->pBtn_circle->setText(ix.showCircle ? QString::fromUtf8("\u25CE") : tr("Circle"));
}

// --- camera connect, disconnect, re-open and reset ------------------------------

SingleExposureView singleExposureView(double exposureUs)
{
    // Works in microseconds. 500 is raised to 1000 and shown as 1 ms. 5,000,000 shows 5000 ms in
    // preview, 3600 in focus and 5000 ms in capture. 15,000,000 shows the 10000 limit in preview,
    // 3600 in focus and 15 s in capture.
    SingleExposureView v {};
    v.storedUs = exposureUs < 1000 ? 1000 : exposureUs;
    const double e = v.storedUs;
    // The limits cut what is shown, not the exposure: storedUs keeps the full length, and the
    // casts drop fractions from the shown number alone.
    v.preview = e > 10000000.0 ? 10000 : int(e / 1000);
    v.focus = e > 3600000.0 ? 3600 : int(e / 1000);
    // Exactly 10 s still counts as milliseconds and shows 10000; anything longer switches the
    // capture section to seconds.
    v.captureInSeconds = e > 10000000.0;
    v.capture = v.captureInSeconds ? int(e / 1000000) : int(e / 1000);
    return v;
}

LiveExposureView liveExposureView(double exposureUs)
{
    // Holds the exposure between 1 ms and one hour, then picks the unit, the slider range and the
    // slider value for it. The braces below fill stored time, unit index, minimum, maximum and
    // value in that order.
    LiveExposureView v {};
    v.storedUs = exposureUs < 1000 ? 1000 : exposureUs > 3600000000.0 ? 3600000000.0 : exposureUs;
    const double e = v.storedUs;
    // Each limit belongs to the larger unit: 500,000 shows 500 ms, 1,000,000 shows 1 s, and
    // 1,200,000,000 shows 20 min. Minutes begin at 20 because the seconds range already reaches
    // 1200.
    if (e < 1000000.0)
        v = {e, 0, 1, 1000, int(e / 1000)};
    else if (e < 1200000000.0)
        v = {e, 1, 1, 1200, int(e / 1000000)};
    else
        v = {e, 2, 20, 60, int(e / 60000000)};
    return v;
}

namespace {

const QStringList& colourModes()
{
    // Used by both the single-frame and the live colour combo. The handlers pass the chosen text
    // to debayerChoice and the fills select by text, so these strings are keys and must not be
    // translated.
    static const QStringList modes {QStringLiteral("ON"),         QStringLiteral("OFF"),
                                    QStringLiteral("Bayer GBBR"), QStringLiteral("Bayer GRBG"),
                                    QStringLiteral("Bayer BGGR"), QStringLiteral("Bayer RGBR")};
    return modes;
}

void setShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    for (QWidget* w : widgets)
        w->setVisible(shown);
}

// Slider and edit of one control, filled quietly from its record.
void fillQuietly(QSlider* slider, QLineEdit* edit, const CameraControl& c, const QString& text, double scale = 1)
{
    // Blocked before the range is set, because narrowing a range can already move the slider and
    // would run its handler with a value nobody chose.
    const QSignalBlocker quietSlider(slider);
    const QSignalBlocker quietEdit(edit);
    // The range has to be in place before setValue, which holds its argument to the range of the
    // moment. With a scale of 10, a control from -1 to 1 in steps of 0.1 becomes a slider from -10
    // to 10 in steps of 1.
    slider->setMaximum(int(c.max * scale));
    slider->setMinimum(int(c.min * scale));
    slider->setSingleStep(int(c.step * scale));
    slider->setValue(int(c.value * scale));
    edit->setText(text);
}

}  // namespace

// Closes a section the way a user would, so that its own clicked slot hides the content. The
// result says whether it was open, which a caller can keep in order to open it again later.
bool ManagementMenu::closeIfOpen(QPushButton* head)
{
    if (!head->isChecked())
        return false;
    head->click();
    return true;
}

// Shows ix.roi in the four region edits and then hides them with their labels. It works from a
// copy because each setText can write into ix.roi while the later fields are still to be shown.
void ManagementMenu::showFullFrameRegion()
{
    // Not quiet: the region handlers store the same numbers into roi.
    const Area r = ix.roi;
    ui->lineEdit_startx_screenView->setText(QString::number(r.startx));
    ui->lineEdit_starty_screenView->setText(QString::number(r.starty));
    ui->lineEdit_sizex_screenView->setText(QString::number(r.sizex));
    ui->lineEdit_sizey_screenView->setText(QString::number(r.sizey));
    setShown({ui->label_startx_screenView, ui->lineEdit_startx_screenView, ui->label_starty_screenView,
              ui->lineEdit_starty_screenView, ui->label_sizex_screenView, ui->lineEdit_sizex_screenView,
              ui->label_sizey_screenView, ui->lineEdit_sizey_screenView},
             false);
}

// Fills the panel for the stream mode the camera was opened in. Any other mode value leaves the
// panel as it is.
void ManagementMenu::camera_connected()
{
    if (ix.camStreamMode == StreamSingle)
        singleFrameConnected();
    else if (ix.camStreamMode == StreamLive)
        liveConnected();
}

// Prepares the panel for single exposures. Colour, binning and exposure are settled in ix first,
// the widgets follow quietly, and the sections are opened at the end, once their contents are
// right. Gain, offset and exposure are shown here but not sent.
void ManagementMenu::singleFrameConnected()
{
    TRACE_INFO("number = %d camReadMode = %d", int(ix.readModeNames.size()), int(ix.camReadMode));
    setShown({ui->label_readmode_capture, ui->comboBox_readmode_capture}, false);

    if (ix.isColor) {
        setShown({ui->label_color_capture, ui->comboBox_color_capture}, true);
        // The combo's slot would take the refill for a choice of the user and overwrite lastBayer,
        // ConvertColor and the pattern.
        const QSignalBlocker quiet(ui->comboBox_color_capture);
        ui->comboBox_color_capture->clear();
        ui->comboBox_color_capture->addItems(colourModes());
        if (ix.ConvertColor) {
            ui->comboBox_color_capture->setCurrentText(QStringLiteral("ON"));
            ui->comboBox_color_capture->setEnabled(true);
            // Software colour needs the full Bayer matrix: binned frames stay grey.
            if (ix.binx != 1 && ix.biny != 1) {
                ui->comboBox_color_capture->setCurrentText(QStringLiteral("OFF"));
                ui->comboBox_color_capture->setEnabled(false);
            }
            // Stays "ON" even when binning forced the combo to "OFF", so that a return to 1x1
            // brings the colour back.
            lastBayer = QStringLiteral("ON");
        } else {
            ui->comboBox_color_capture->setCurrentText(QStringLiteral("OFF"));
            lastBayer = QStringLiteral("OFF");
        }
        // Starts from the camera's own pattern; a Bayer entry picked earlier in the combo does not
        // carry over to this connection.
        ix.bayerPattern = ix.camBayerPattern;
        // ColorOnOff is the colour conversion asked of the SDK, while ConvertColor above is the
        // program's own for display. The applied copy records what was sent.
        sdk::SetKAVRINDebayerOnOff(camHandle, ix.ColorOnOff);
        ix.appliedColorOnOff = ix.ColorOnOff;
    } else {
        setShown({ui->label_color_capture, ui->comboBox_color_capture}, false);
    }

    sdk::SetKAVRINParam(camHandle, CONTROL_TRANSFERBIT, ix.Bits);
    ix.appliedBits = ix.Bits;

    // Position k stands for a binning of k + 1, in the same order as ix.canBin.
    QRadioButton* const bins[4] = {ui->bin1x1, ui->bin2x2, ui->bin3x3, ui->bin4x4};
    for (int k = 0; k < 4; ++k)
        bins[k]->setVisible(ix.canBin[k] != 0);
    {
        // Checking one radio button can uncheck another, and each toggled slot would run;
        // binningChosen would then change the colour choice and the region during the fill.
        const QSignalBlocker q1(ui->bin1x1), q2(ui->bin2x2), q3(ui->bin3x3), q4(ui->bin4x4);
        // Unequal pairs and factors outside 1 to 4 fall back to 1x1. This keeps the array index
        // within the four buttons and makes sure the divisions below do not meet a zero.
        if (ix.binx == ix.biny && ix.binx >= 1 && ix.binx <= 4) {
            bins[ix.binx - 1]->setChecked(true);
        } else {
            ix.binx = ix.biny = 1;
            ui->bin1x1->setChecked(true);
        }
    }

    // The region is counted in binned pixels and starts as the whole frame: 6000 x 4000 at 2x2
    // gives 3000 x 2000. Integer division drops an odd pixel, so 4001 gives 2000.
    ix.roi = Area {0, 0, ix.minWidth / ix.binx, ix.minHeight / ix.biny};
    showFullFrameRegion();

    struct Row {
        QLabel* label;
        QSlider* slider;
        QLineEdit* edit;
    };
    // Preview, focus and capture each have their own widgets for one shared record, so all three
    // rows are filled from the same gain or offset.
    const Row gainRows[] = {{ui->label_gain_preview, ui->hSlider_gain_preview, ui->lineEdit_gain_preview},
                            {ui->label_gain_focus, ui->hSlider_gain_focus, ui->lineEdit_gain_focus},
                            {ui->label_gain_capture, ui->hSlider_gain_capture, ui->lineEdit_gain_capture}};
    const Row offsetRows[] = {{ui->label_offset_preview, ui->hSlider_offset_preview, ui->lineEdit_offset_preview},
                              {ui->label_offset_focus, ui->hSlider_offset_focus, ui->lineEdit_offset_focus},
                              {ui->label_offset_capture, ui->hSlider_offset_capture, ui->lineEdit_offset_capture}};
    // make_pair turns the arrays into pointers and their length is lost; the inner bound of 3 has
    // to match the tables above.
    for (const auto& [rows, control] : {std::make_pair(gainRows, &ix.Gain), std::make_pair(offsetRows, &ix.Offset)}) {
        for (int i = 0; i < 3; ++i) {
            const Row& r = rows[i];
            // A control the camera lacks disappears in all three sections, and its slider range is
            // left untouched.
            setShown({r.label, r.slider, r.edit}, control->available != 0);
            if (control->available)
                fillQuietly(r.slider, r.edit, *control, QString::number(int(control->value)));
        }
    }

    const bool hasExposure = ix.ExpTime.available != 0;
    setShown({ui->label_expunit_preview, ui->lineEdit_exposure_preview, ui->label_exposure_preview,
              ui->hSlider_exposure_preview, ui->label_expunit_focus, ui->lineEdit_exposure_focus,
              ui->label_exposure_focus, ui->hSlider_exposure_focus, ui->lineEdit_exposure_capture,
              ui->pBtn_expUnit_capture, ui->label_exposure_capture, ui->hSlider_exposure_capture},
             hasExposure);
    if (hasExposure) {
        const SingleExposureView v = singleExposureView(ix.ExpTime.value);
        // An exposure under 1 ms is raised in ix as well, so the shown value and the stored one
        // agree.
        ix.ExpTime.value = v.storedUs;
        const QSignalBlocker q1(ui->hSlider_exposure_preview), q2(ui->lineEdit_exposure_preview);
        const QSignalBlocker q3(ui->hSlider_exposure_focus), q4(ui->lineEdit_exposure_focus);
        const QSignalBlocker q5(ui->hSlider_exposure_capture), q6(ui->lineEdit_exposure_capture);
        const QSignalBlocker q7(ui->pBtn_expUnit_capture);
        ui->hSlider_exposure_preview->setValue(v.preview);
        ui->lineEdit_exposure_preview->setText(QString::number(v.preview));
        ui->hSlider_exposure_focus->setValue(v.focus);
        ui->lineEdit_exposure_focus->setText(QString::number(v.focus));
        // Through the one setter, so the unit the slider counts in and the
        // button's text agree.
        setCaptureExpUnit(v.captureInSeconds ? singleframe::ExpUnit::Seconds : singleframe::ExpUnit::Milliseconds);
        ui->hSlider_exposure_capture->setValue(v.capture);
        ui->lineEdit_exposure_capture->setText(QString::number(v.capture));
    }

    ui->checkBox_highSpeed->setVisible(ix.DownloadSpeed.available != 0);

    // The boxes of the live mode go away and the three work modes take their place; the screen
    // view and histogram boxes serve both modes.
    setShown({ui->grpBox_save, ui->grpBox_liveImageFormat, ui->grpBox_liveCameraSetup, ui->grpBox_liveImageSetup},
             false);
    setShown({ui->grpBox_preview, ui->grpBox_focus, ui->grpBox_capture}, true);
    // Must come before the clicks below: a head that is not checkable would report false and its
    // section would stay shut.
    for (QPushButton* head : {ui->head_preview, ui->head_focus, ui->head_capture, ui->head_screenView, ui->head_hist})
        head->setCheckable(true);
    // A click toggles, so these three open their sections only because the heads are closed at
    // this point. The first also selects the preview work mode, with its signal if the mode was a
    // different one.
    ui->head_preview->click();
    ui->head_screenView->click();
    ui->head_hist->click();
}

// Prepares the panel for live view. Unlike the single-frame version it sends the values to the
// camera as it goes: binning and region first, then colour and bit width, then exposure and the
// other controls. Each widget is filled quietly before its value goes out, so nothing is sent
// twice.
void ManagementMenu::liveConnected()
{
    {
        const QSignalBlocker quiet(ui->comBoxLiveReadMode);
        setShown({ui->labelLiveReadMode, ui->comBoxLiveReadMode}, false);
    }

    {
        // on_comBoxLiveBin_currentTextChanged looks for these same texts, so both lists must
        // change together.
        static const char* const binNames[4] = {"1X1", "2X2", "3X3", "4X4"};
        const QSignalBlocker quiet(ui->comBoxLiveBin);
        ui->comBoxLiveBin->clear();
        for (int k = 0; k < 4; ++k)
            if (ix.canBin[k])
                ui->comBoxLiveBin->addItem(QLatin1String(binNames[k]));
        // Any other pair leaves the first item selected and the binning as it is.
        if (ix.binx == ix.biny && ix.binx >= 1 && ix.binx <= 4) {
            // Binnings the camera lacks are left out, so a position in the list is not a factor.
            // With 1x1 and 4x4 alone, "4X4" stands at index 1; hence the search by text.
            const int i = ui->comBoxLiveBin->findText(QLatin1String(binNames[ix.binx - 1]));
            if (i >= 0)
                ui->comBoxLiveBin->setCurrentIndex(i);
        }
    }
    ix.roi = Area {0, 0, ix.minWidth / ix.binx, ix.minHeight / ix.biny};
    ix.appliedBinX = ix.binx;
    ix.appliedBinY = ix.biny;
    showFullFrameRegion();
    // The region is counted in binned pixels, so it goes out only after the binning was accepted.
    // A failure of either call is logged and the filling of the panel goes on.
    if (sdk::SetKAVRINBinMode(camHandle, ix.binx, ix.biny) != 0) {
        TRACE_WARN("SetKAVRINBinMode() Failed! | %d %d", int(ix.binx), int(ix.biny));
    } else if (sdk::SetKAVRINResolution(camHandle, ix.roi.startx, ix.roi.starty, ix.roi.sizex, ix.roi.sizey) != 0) {
        TRACE_WARN("SetKAVRINResolution() Failed! | %d %d %d %d", int(ix.roi.startx), int(ix.roi.starty),
                   int(ix.roi.sizex), int(ix.roi.sizey));
    }

    {
        // The list depends on the sensor. For a colour camera 8 bits stand behind two names:
        // "RGB24" with ColorOnOff set and "RAW8" without it.
        const QSignalBlocker quiet(ui->comBoxLiveBits);
        ui->comBoxLiveBits->clear();
        if (ix.isColor)
            ui->comBoxLiveBits->addItems({QStringLiteral("RAW8"), QStringLiteral("RAW16"), QStringLiteral("RGB24")});
        else
            ui->comBoxLiveBits->addItems({QStringLiteral("MONO8"), QStringLiteral("MONO16")});
        TRACE_INFO("bits = %d colorOnOff = %d", int(ix.Bits), int(ix.ColorOnOff));
        // A monochrome list has none of these names and keeps its first item.
        if (ix.Bits == 8 && ix.ColorOnOff)
            ui->comBoxLiveBits->setCurrentText(QStringLiteral("RGB24"));
        else if (ix.Bits == 8)
            ui->comBoxLiveBits->setCurrentText(QStringLiteral("RAW8"));
        else if (ix.Bits == 16 && !ix.ColorOnOff)
            ui->comBoxLiveBits->setCurrentText(QStringLiteral("RAW16"));
    }
    sdk::SetKAVRINDebayerOnOff(camHandle, ix.ColorOnOff);
    // liveSwitch goes back to the applied values when a later change of format cannot be carried
    // out.
    ix.appliedColorOnOff = ix.ColorOnOff;
    sdk::SetKAVRINParam(camHandle, CONTROL_TRANSFERBIT, ix.Bits);
    ix.appliedBits = ix.Bits;

    // Live view starts with software colour off, whatever ix held before, and offers the choice
    // only unbinned, where the Bayer mosaic is intact.
    if (ix.isColor) {
        const QSignalBlocker quiet(ui->comBoxLiveColor);
        ui->comBoxLiveColor->clear();
        ui->comBoxLiveColor->addItems(colourModes());
        ui->comBoxLiveColor->setCurrentText(QStringLiteral("OFF"));
        ix.ConvertColor = 0;
        setShown({ui->comBoxLiveColor, ui->labelLiveColor}, ix.binx == 1 && ix.biny == 1);
    } else {
        setShown({ui->comBoxLiveColor, ui->labelLiveColor}, false);
    }

    const bool hasExposure = ix.ExpTime.available != 0;
    setShown({ui->labelLiveExposure, ui->lineEditLiveExp, ui->comBoxLiveUnit, ui->sliderLiveExposure}, hasExposure);
    if (hasExposure) {
        const LiveExposureView v = liveExposureView(ix.ExpTime.value);
        ix.ExpTime.value = v.storedUs;
        {
            // The unit combo is blocked too: its slot would hold the exposure to a range and send
            // it before the slider is ready.
            const QSignalBlocker q1(ui->comBoxLiveUnit), q2(ui->sliderLiveExposure), q3(ui->lineEditLiveExp);
            ui->comBoxLiveUnit->setCurrentIndex(v.unitIndex);
            ui->sliderLiveExposure->setRange(v.minimum, v.maximum);
            ui->sliderLiveExposure->setValue(v.value);
            ui->lineEditLiveExp->setText(QString::number(v.value));
        }
        // Sends the stored time and not the shown number, so 1,500,000 microseconds go out as 1.5
        // s although the slider shows 1.
        sdk::SetKAVRINParam(camHandle, CONTROL_EXPOSURE, ix.ExpTime.value);
    }

    // How a value is written into its edit. Shortest drops trailing zeros; OneDecimal also makes
    // the slider count in tenths.
    enum TextForm { Whole, Shortest, OneDecimal };
    struct LiveRow {
        CameraControl* control;
        QLabel* label;
        QSlider* slider;
        QLineEdit* edit;
        TextForm form;
        uint32_t id;
    };
    // Shows, fills and sends one live control. One that is not available is hidden, and nothing is
    // sent for it. What goes out is the value of the record, not the slider position, which may
    // have lost a fraction.
    auto liveRow = [](const LiveRow& r) {
        const CameraControl& c = *r.control;
        setShown({r.label, r.slider, r.edit}, c.available != 0);
        if (!c.available)
            return;
        const QString text = r.form == Whole      ? QString::number(int(c.value))
                             : r.form == Shortest ? QString::number(c.value)
                                                  : QString::number(c.value, 'f', 1);
        // The tone controls move in tenths.
        fillQuietly(r.slider, r.edit, c, text, r.form == OneDecimal ? 10 : 1);
        sdk::SetKAVRINParam(camHandle, r.id, c.value);
    };
    liveRow({&ix.Gain, ui->labelLiveGain, ui->sliderLiveGain, ui->lineEditLiveGain, Whole, CONTROL_GAIN});
    liveRow({&ix.Offset, ui->labelLiveOffset, ui->sliderLiveOffset, ui->lineEditLiveOffset, Whole, CONTROL_OFFSET});
    liveRow({&ix.USBTraffic, ui->labelLiveTraffic, ui->sliderLiveTraffic, ui->lineEditLiveTraffic, Shortest,
             CONTROL_USBTRAFFIC});
    liveRow(
        {&ix.DownloadSpeed, ui->labelLiveSpeed, ui->sliderLiveSpeed, ui->lineEditLiveSpeed, Shortest, CONTROL_SPEED});
    // Here the speed slider's page step is set to one step of the control, so that a click beside
    // the handle moves it by that much.
    if (ix.DownloadSpeed.available) {
        const QSignalBlocker quiet(ui->sliderLiveSpeed);
        ui->sliderLiveSpeed->setPageStep(int(ix.DownloadSpeed.step));
        TRACE_INFO("SetKAVRINParam() CONTROL_SPEED value = %f step = %f", ix.DownloadSpeed.value,
                   ix.DownloadSpeed.step);
    }

    struct Switch {
        uint8_t can;
        uint8_t on;
        QLabel* label;
        QComboBox* combo;
        uint32_t id;
    };
    // The on values are copied into this table before the loop; nothing in the loop writes back to
    // ix.
    for (const Switch& s : {Switch {ix.canDDR, ix.DDR, ui->labelLiveDDR, ui->comBoxLiveDDR, CONTROL_DDR},
                            Switch {ix.canAMPV, ix.AMPV, ui->labelLiveAMPV, ui->comBoxLiveAMPV, CONTROL_AMPV}}) {
        setShown({s.label, s.combo}, s.can != 0);
        if (!s.can)
            continue;
        {
            const QSignalBlocker quiet(s.combo);
            s.combo->clear();
            s.combo->addItems({QStringLiteral("ON"), QStringLiteral("OFF")});
            // Item 0 is "ON" and item 1 is "OFF", so a set flag selects index 0.
            s.combo->setCurrentIndex(s.on ? 0 : 1);
        }
        sdk::SetKAVRINParam(camHandle, s.id, s.on ? 1 : 0);
    }

    liveRow({&ix.WBR, ui->labelLiveWBR, ui->sliderLiveWBR, ui->lineEditLiveWBR, Whole, CONTROL_WBR});
    liveRow({&ix.WBG, ui->labelLiveWBG, ui->sliderLiveWBG, ui->lineEditLiveWBG, Whole, CONTROL_WBG});
    liveRow({&ix.WBB, ui->labelLiveWBB, ui->sliderLiveWBB, ui->lineEditLiveWBB, Whole, CONTROL_WBB});
    liveRow({&ix.Brightness, ui->labelLiveBrightness, ui->sliderLiveBrightness, ui->lineEditLiveBrightness, OneDecimal,
             CONTROL_BRIGHTNESS});
    liveRow({&ix.Contrast, ui->labelLiveContrast, ui->sliderLiveContrast, ui->lineEditLiveContrast, OneDecimal,
             CONTROL_CONTRAST});
    TRACE_DEBUG("canGamma = %d gamma = %f min = %f max = %f, step = %f", int(ix.Gamma.available), ix.Gamma.value,
                ix.Gamma.min, ix.Gamma.max, ix.Gamma.step);
    liveRow({&ix.Gamma, ui->labelLiveGamma, ui->sliderLiveGamma, ui->lineEditLiveGamma, OneDecimal, CONTROL_GAMMA});

    setShown({ui->grpBox_preview, ui->grpBox_focus, ui->grpBox_capture}, false);
    setShown({ui->grpBox_save, ui->grpBox_liveImageFormat, ui->grpBox_liveCameraSetup, ui->grpBox_liveImageSetup},
             true);
    for (QPushButton* head : {ui->head_save, ui->head_liveimageformat, ui->head_livecamerasetup,
                              ui->head_liveimagesetup, ui->head_screenView, ui->head_hist})
        head->setCheckable(true);
    // Format, camera setup, image setup and histogram open at once. Save and Screen View are
    // usable from now on but stay folded until the user clicks them.
    ui->head_liveimageformat->click();
    ui->head_livecamerasetup->click();
    ui->head_liveimagesetup->click();
    ui->head_hist->click();
}

// Folds the open sections through their own slots, then shows the boxes of both stream modes side
// by side, since the next camera may be opened in either. Closing a work-mode section this way
// leaves ix.workMode alone.
void ManagementMenu::camera_disconnected()
{
    for (QPushButton* head : heads())
        closeIfOpen(head);
    setShown({ui->grpBox_preview, ui->grpBox_focus, ui->grpBox_capture, ui->grpBox_liveImageFormat,
              ui->grpBox_liveCameraSetup, ui->grpBox_liveImageSetup},
             true);
}

namespace {
// A frame thread of the closed stream ends within this time.
constexpr int kReopenThreadTimeoutMs = 10000;
}  // namespace

// Closes the camera and opens it again with the read mode, stream mode, bit width and binning
// wanted in ix. The order is: fold the panel, stop the users of the handle, close, open,
// configure, read the sizes, set the region, unfold. It returns 0 when all of this worked and 1
// otherwise; liveSwitch answers a 1 by giving up the connection.
int ManagementMenu::SwitchReadmodeBinFormat()
{
    const bool live = ix.camStreamMode == StreamLive;
    if (ix.camStreamMode != StreamSingle && !live) {
        TRACE_ERROR("Stream Mode Value Error!");
        return 1;
    }
    TARVO* window = mainWindow;
    if (window && window->connectionOpInProgress()) {
        // A connect or disconnect lower on the stack owns the handle now.
        TRACE_WARN("camera busy with a connect or disconnect, no re-open");
        return 1;
    }
    // Connect and disconnect requests arriving from here on (an unplug, a click
    // inside a message box) wait until the camera is open again.
    std::unique_ptr<TARVO::ConnectionOp> op(window ? new TARVO::ConnectionOp(window) : nullptr);
    // Kept now because appliedReadMode is overwritten as soon as the camera accepts the new mode,
    // well before the region check needs the old one.
    const int32_t previousReadMode = ix.appliedReadMode;

    if (live) {
        // The format section is closed without a note of its state, as unfold opens it again in
        // any case. The other sections are remembered one by one.
        closeIfOpen(ui->head_liveimageformat);
        // An uncheckable head reports false when clicked, so a click handled in the event rounds
        // below cannot open a section while the camera is away.
        ui->head_liveimageformat->setCheckable(false);
        saveWasOpen = closeIfOpen(ui->head_save);
        cameraSetupWasOpen = closeIfOpen(ui->head_livecamerasetup);
        imageSetupWasOpen = closeIfOpen(ui->head_liveimagesetup);
        for (QPushButton* head : {ui->head_save, ui->head_livecamerasetup, ui->head_liveimagesetup})
            head->setCheckable(false);
    } else {
        closeIfOpen(ui->head_capture);
        ui->head_capture->setCheckable(false);
    }
    screenViewWasOpen = closeIfOpen(ui->head_screenView);
    histWasOpen = closeIfOpen(ui->head_hist);
    ui->head_screenView->setCheckable(false);
    ui->head_hist->setCheckable(false);

    // Five short rounds let the folding be drawn and waiting events be handled before the camera
    // calls block the thread.
    for (int i = 0; i < 5; ++i) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }

    if (window) {
        // The temperature timer is started again at the end, once the new handle is fully set up.
        if (ix.canCooler)
            window->stopTempTimer();
        if (ix.canCFW && ix.cfwMoving == 1) {
            // A filter wheel move under way is no longer followed after this; the flag is cleared
            // so that the state does not stay at moving.
            window->stopCfwTimer();
            ix.cfwMoving = 0;
        }
        // The pump has to be stopped through the old handle, so this comes before the close.
        if (canPump && pumpOn)
            window->stopSensorChamberPump();
        // The handle is replaced only once no frame thread can still use it.
        // A stream still running is stopped properly (its thread object replaced),
        // not only joined.
        if (!window->stopLiveStream() || !window->waitForFrameThreads(kReopenThreadTimeoutMs)) {
            TRACE_WARN("a frame thread did not end; the camera is not re-opened");
            QMessageBox::warning(this, tr("Warning"), tr("Camera thread did not stop; the camera was not re-opened."));
            return 1;
        }
    }

    // Undoes the folding: the heads become checkable first, since a click on an uncheckable one
    // would open nothing. The format section or the capture section opens in any case, the others
    // only if they were open before.
    const auto unfold = [this, live] {
        if (live) {
            for (QPushButton* head :
                 {ui->head_save, ui->head_liveimageformat, ui->head_livecamerasetup, ui->head_liveimagesetup})
                head->setCheckable(true);
            ui->head_liveimageformat->click();
            if (saveWasOpen)
                ui->head_save->click();
            if (cameraSetupWasOpen)
                ui->head_livecamerasetup->click();
            if (imageSetupWasOpen)
                ui->head_liveimagesetup->click();
        } else {
            ui->head_capture->setCheckable(true);
            ui->head_capture->click();
        }
        ui->head_screenView->setCheckable(true);
        ui->head_hist->setCheckable(true);
        if (screenViewWasOpen)
            ui->head_screenView->click();
        if (histWasOpen)
            ui->head_hist->click();
    };

    if (sdk::CloseKAVRIN(camHandle) == KAVRIN_FAILURE) {
        TRACE_WARN("CloseKAVRIN() Failed!");
        return 1;
    }
    // Closed: no call may reach the old handle again, whatever fails next.
    camHandle = nullptr;
    if (sdk::ReleaseKAVRINResource() == KAVRIN_FAILURE) {
        TRACE_WARN("ReleaseKAVRINResource() Failed!");
        return 1;
    }
    // The id is converted to the local 8-bit encoding and handed over through the shared buffer
    // that the open call reads.
    setCamIdBuf(ix.camId.toLocal8Bit());
    camHandle = sdk::OpenKAVRIN(camIdBuf);
    if (!camHandle) {
        TRACE_WARN("OpenKAVRIN() Failed!");
        // No camera is open here, but the panel gets its sections back.
        unfold();
        return 1;
    }
    if (sdk::SetKAVRINReadMode(camHandle, uint32_t(ix.camReadMode)) != 0) {
        TRACE_WARN("SetKAVRINReadMode() Failed!");
        return 1;
    }
    // Recorded at once because the camera has accepted the mode; later steps may still fail.
    ix.appliedReadMode = ix.camReadMode;
    if (sdk::SetKAVRINStreamMode(camHandle, uint8_t(ix.camStreamMode)) != 0) {
        TRACE_WARN("SetKAVRINStreamMode() Failed!");
        return 1;
    }
    if (sdk::InitKAVRIN(camHandle) != 0) {
        TRACE_WARN("InitKAVRIN() Failed!");
        return 1;
    }
    if (!readChipInfo(camHandle, ix)) {
        TRACE_WARN("GetKAVRINChipInfo() Failed!");
        return 1;
    }
    // The usable frame starts as the whole chip and is reduced below if the read mode delivers
    // less.
    ix.minWidth = ix.chipImageW;
    ix.minHeight = ix.chipImageH;
    ix.minPixels = ix.chipImageW * ix.chipImageH;
    // References into ix, so the call writes the sizes straight into the shared state. A size of
    // zero counts as a failure even when the call reports success.
    uint32_t& resW = ix.readModeRes[0];
    uint32_t& resH = ix.readModeRes[1];
    if (sdk::GetKAVRINReadModeResolution(camHandle, uint32_t(ix.camReadMode), &resW, &resH) != 0 || resW == 0 ||
        resH == 0) {
        TRACE_WARN("GetKAVRINReadModeResolution() Failed!");
        return 1;
    }
    // The frame with fewer pixels wins as a whole. A 6000 x 4000 chip has 24,000,000 pixels and a
    // 3000 x 2000 read mode has 6,000,000, so the frame becomes 3000 x 2000.
    if (ix.minPixels > resW * resH) {
        ix.minWidth = resW;
        ix.minHeight = resH;
        ix.minPixels = resW * resH;
    }
    // Only informative, as at the connect: a read mode smaller than the chip
    // is the usual case and its frame is the smaller size above.
    if (ix.chipImageW != resW || ix.chipImageH != resH)
        TRACE_WARN("ChipInfo Resolution != Read Mode Resolution");

    // One row for each of the two areas, so that both go through the same check: where to store
    // it, which call reads it, and which text and log line report a problem.
    struct AreaCheck {
        Area* area;
        uint32_t (*read)(KavrinHandle, uint32_t*, uint32_t*, uint32_t*, uint32_t*);
        const char* boxText;
        bool effective;
    };
    for (const AreaCheck& a : {AreaCheck {&ix.effectiveArea, &sdk::GetKAVRINEffectiveArea,
                                          QT_TR_NOOP("GetKAVRINEffectiveArea() Failed(%1 %2 %3 %4 %5 %6)!"), true},
                               AreaCheck {&ix.overscanArea, &sdk::GetKAVRINOverScanArea,
                                          QT_TR_NOOP("GetKAVRINOverScanArea() Failed(%1 %2 %3 %4 %5 %6)!"), false}}) {
        Area& r = *a.area;
        const uint32_t ret = a.read(camHandle, &r.startx, &r.starty, &r.sizex, &r.sizey);
        // Added in 64 bits so that a start plus a size cannot wrap round and seem to fit. A start
        // of 100 with a size of 5950 ends at 6050 and fails against a width of 6000.
        if (ret != 0 || uint64_t(r.startx) + r.sizex > ix.minWidth || uint64_t(r.starty) + r.sizey > ix.minHeight) {
            if (a.effective)
                TRACE_WARN("GetKAVRINEffectiveArea() Failed! %d %d %d %d", int(r.startx), int(r.starty), int(r.sizex),
                           int(r.sizey));
            else
                TRACE_WARN("GetKAVRINOverscanArea() Failed! %d %d %d %d", int(r.startx), int(r.starty), int(r.sizex),
                           int(r.sizey));
            // Tells the user and goes on: a wrong area does not stop the re-open. The six numbers
            // are start, size and limit, first across and then down.
            QMessageBox::warning(
                this, tr("Warning"),
                tr(a.boxText).arg(r.startx).arg(r.sizex).arg(ix.minWidth).arg(r.starty).arg(r.sizey).arg(ix.minHeight),
                QMessageBox::Ok);
        }
    }

    if (sdk::SetKAVRINDebayerOnOff(camHandle, ix.ColorOnOff) != 0)
        TRACE_WARN("SetKAVRINDebayerOnOff() Failed!");
    if (sdk::SetKAVRINParam(camHandle, CONTROL_TRANSFERBIT, ix.Bits) != 0) {
        TRACE_WARN("SetKAVRINParam() CONTROL_TRANSFERBIT Failed!");
        return 1;
    }
    // The region is the full frame of the new read mode as well as of a new binning.
    if (ix.appliedBinX != ix.binx || ix.appliedBinY != ix.biny || previousReadMode != ix.camReadMode) {
        // A change of format alone does not come here, so the region in use survives it.
        ix.roi = Area {0, 0, ix.minWidth / ix.binx, ix.minHeight / ix.biny};
        ix.appliedBinX = ix.binx;
        ix.appliedBinY = ix.biny;
    }
    // Binning before resolution, because ix.roi is counted in pixels of this binning.
    if (sdk::SetKAVRINBinMode(camHandle, ix.binx, ix.biny) != 0) {
        TRACE_WARN("SetKAVRINBinMode() Failed!");
        return 1;
    }
    if (sdk::SetKAVRINResolution(camHandle, ix.roi.startx, ix.roi.starty, ix.roi.sizex, ix.roi.sizey) != 0) {
        TRACE_WARN("SetKAVRINResolution() Failed!");
        return 1;
    }

    // The sections open last, when the handle they act on is ready.
    unfold();
    if (window && ix.canCooler)
        window->startTempTimer();
    return 0;
}

// Sends the stored control values to a camera that has just been re-opened. It stops at the first
// refusal with 1 and returns 0 when everything was accepted. It reads ix and changes nothing
// there, so the widgets need no refresh.
int ManagementMenu::ResetParameters()
{
    // A control the camera lacks counts as sent, so the callers need no test of their own.
    const auto send = [](const CameraControl& c, uint32_t id) {
        return !c.available || sdk::SetKAVRINParam(camHandle, id, c.value) == 0;
    };
    if (!send(ix.ExpTime, CONTROL_EXPOSURE)) {
        writeLog("QTARVOWARNING | %s | %s | SetKAVRINParam() CONTROL_EXPOSURE Failed!", __FILE__, __func__);
        return 1;
    }
    struct Item {
        const CameraControl* control;
        uint32_t id;
        const char* name;
    };
    for (const Item& i :
         {Item {&ix.Gain, CONTROL_GAIN, "GAIN"}, Item {&ix.Offset, CONTROL_OFFSET, "OFFSET"},
          Item {&ix.USBTraffic, CONTROL_USBTRAFFIC, "USBTRAFFIC"}, Item {&ix.DownloadSpeed, CONTROL_SPEED, "SPEED"}}) {
        if (!send(*i.control, i.id)) {
            TRACE_WARN("SetKAVRINParam() CONTROL_%s Failed!", i.name);
            return 1;
        }
    }
    // Single-frame mode ends here. The switches, white balance and tone controls that follow are
    // sent for live view alone.
    if (ix.camStreamMode != StreamLive)
        return 0;
    if (ix.canDDR && sdk::SetKAVRINParam(camHandle, CONTROL_DDR, ix.DDR ? 1 : 0) != 0) {
        TRACE_WARN("SetKAVRINParam CONTROL_DDR Failed!");
        return 1;
    }
    if (ix.canAMPV && sdk::SetKAVRINParam(camHandle, CONTROL_AMPV, ix.AMPV ? 1 : 0) != 0) {
        TRACE_WARN("SetKAVRINParam() CONTROL_AMPV Failed!");
        return 1;
    }
    for (const Item& i :
         {Item {&ix.WBR, CONTROL_WBR, "WBR"}, Item {&ix.WBG, CONTROL_WBG, "WBG"}, Item {&ix.WBB, CONTROL_WBB, "WBB"},
          Item {&ix.Brightness, CONTROL_BRIGHTNESS, "BRIGHTNESS"}, Item {&ix.Contrast, CONTROL_CONTRAST, "CONTRAST"},
          Item {&ix.Gamma, CONTROL_GAMMA, "GAMMA"}}) {
        if (i.id == CONTROL_GAMMA)
            TRACE_DEBUG("SetKAVRINParam() CONTROL_GAMMA | ix.Gamma = %f", ix.Gamma.value);
        if (!send(*i.control, i.id)) {
            TRACE_WARN("SetKAVRINParam() CONTROL_%s Failed!", i.name);
            return 1;
        }
    }
    return 0;
}

// Gives up the connection and saves the settings. What acts on the camera is stopped first, then
// the handle is closed, and the settings are written at the end. It works without a main window
// and without an open camera.
void ManagementMenu::resetCameraAndSave()
{
    TARVO* window = mainWindow;
    // The pump's auto-off ends with the handle it would switch off.
    if (window && (window->PumpTimer->isActive() || pumpOn))
        window->stopSensorChamberPump();
    ix.forgetConnection();
    // A filter wheel still being followed would otherwise go on being polled through a handle that
    // is about to vanish.
    if (ix.cfwMoving == 1) {
        if (window)
            window->stopCfwTimer();
        ix.cfwMoving = 0;
    }
    // A running plan is asked to stop and not simply marked as ended, so the code running it can
    // finish by itself.
    if (ix.planState == PlanRunning)
        ix.planState = PlanStopRequested;
    if (window) {
        // All three live timers: a display or frame-count tick must not read a
        // camera that is going away.
        for (QTimer* t : {window->liveDisplayTimer, window->frameCountTimer, window->histogramTimer})
            if (t)
                t->stop();
    }
    if (camHandle) {
        if (window && window->frameThreadAlive()) {
            TRACE_WARN("a frame thread still runs; the camera is not closed under it");
        } else {
            sdk::CloseKAVRIN(camHandle);
        }
        // Cleared in both cases, also when a running thread kept the camera from being closed, so
        // later code sees that there is no camera.
        camHandle = nullptr;
    }
    if (window)
        window->saveParasAsIni();
}

// --- section heads ----------------------------------------------------------

void ManagementMenu::workModeHeadClicked(int mode, bool checked)
{
    // In the order of the work modes, so that a mode minus WorkPreview is its position here; the
    // three mode values must stay consecutive.
    const std::pair<QPushButton*, QWidget*> sections[] = {
        {ui->head_preview, ui->widget_preview},
        {ui->head_focus, ui->widget_focus},
        {ui->head_capture, ui->widget_capture},
    };
    const int own = mode - WorkPreview;
    showSection(sections[own].first, sections[own].second, checked);
    // Closing a work-mode section leaves the work mode as it was.
    if (!checked)
        return;
    // Only one work mode can be active, so opening one section folds the other two. This goes
    // through showSection and not through clicks, so their slots do not run.
    for (int i = 0; i < 3; ++i) {
        if (i != own)
            showSection(sections[i].first, sections[i].second, false);
    }
    // Opening the section of the current mode again sends no signal, so receivers hear of real
    // changes only.
    if (ix.workMode == mode)
        return;
    // Stored before the signal, so that a directly connected slot already finds the new mode in
    // ix.
    ix.workMode = mode;
    emit switchWorkMode(mode);
}

// A head that is not checkable reports false, so an inert panel stays shut and
// keeps its work mode.
void ManagementMenu::on_head_preview_clicked(bool checked)
{
    workModeHeadClicked(WorkPreview, checked);
}
void ManagementMenu::on_head_focus_clicked(bool checked)
{
    workModeHeadClicked(WorkFocus, checked);
}
void ManagementMenu::on_head_capture_clicked(bool checked)
{
    workModeHeadClicked(WorkCapture, checked);
}

// Save and the sections after it have no part in the work modes: each opens and closes by itself.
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

// Until the frame read of a started exposure has ended, a Stop included (it
// sets expState back to idle while the handler still waits for the frame).
static bool exposureUnderWay()
{
    return ix.expState != ExpIdle || (mainWindow && mainWindow->singleFrameRunning());
}

// The gate through which gain and offset reach the camera outside live view. The caller has
// already stored the new value, so each early return leaves it waiting in the record.
// captureSection and handler affect nothing but how a failure is reported.
void ManagementMenu::sendControl(CameraControl& control, uint32_t controlId, bool captureSection, const char* handler)
{
    if (!control.needsSend())
        return;
    // Never between an exposure's start and its frame read: the frame's
    // header states what the start applied, and the next start sends this.
    if (exposureUnderWay())
        return;
    if (sdk::SetKAVRINParam(camHandle, controlId, control.value) == KAVRIN_SUCCESS) {
        // Updated only after the camera accepted the value, so lastApplied states what the camera
        // really has.
        control.lastApplied = control.value;
        return;
    }
    // lastApplied stays, so the next change or the next entry into preview
    // sends the value again.
    const bool gain = controlId == CONTROL_GAIN;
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

void ManagementMenu::controlSliderMoved(CameraControl& control, uint32_t controlId, QLineEdit* edit, int value,
                                        bool captureSection, const char* handler)
{
    {
        // Without this the edit's slot would take the same number and try to send it a second
        // time.
        const QSignalBlocker quiet(edit);
        edit->setText(QString::number(value));
    }
    control.value = value;
    sendControl(control, controlId, captureSection, handler);
}

// Turns typed text into a value within the slider's range and moves the slider along. Text that
// gives no value returns nothing and leaves slider and record alone, so the user can clear the
// field and type anew. With a slider from 0 to 100, "150" becomes 100 and the edit is rewritten.
std::optional<double> ManagementMenu::takeEditValue(QSlider* slider, QLineEdit* edit, const QString& text)
{
    const std::optional<double> v = singleframe::editValue(text, slider->minimum(), slider->maximum());
    if (!v)
        return std::nullopt;
    if (text.toDouble() != *v) {
        // A number beyond the range: the edit shows the bound it was held to.
        const QSignalBlocker quiet(edit);
        edit->setText(QString::number(int(*v)));
    }
    // The caller stores the value itself; the slider's own slot would store it again and might
    // send it.
    const QSignalBlocker quiet(slider);
    slider->setValue(int(*v));
    return v;
}

// The typed counterpart of controlSliderMoved. Unusable text ends here with the old value still in
// force; showValueInUse puts that value back into the field when the user leaves it.
void ManagementMenu::controlEditChanged(CameraControl& control, uint32_t controlId, QSlider* slider, QLineEdit* edit,
                                        const QString& text, bool captureSection, const char* handler)
{
    const std::optional<double> v = takeEditValue(slider, edit, text);
    if (!v)
        return;
    control.value = *v;
    sendControl(control, controlId, captureSection, handler);
}

// The sliders of all three sections write the same two records, ix.Gain and ix.Offset, so the last
// one moved decides, whichever section it is in.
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

// The capture section passes true, which sends a failure to the program's log file instead of to
// qCritical.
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
    controlEditChanged(ix.Offset, CONTROL_OFFSET, ui->hSlider_offset_preview, ui->lineEdit_offset_preview, arg1, false,
                       __func__);
}

void ManagementMenu::on_lineEdit_gain_focus_textChanged(const QString& arg1)
{
    controlEditChanged(ix.Gain, CONTROL_GAIN, ui->hSlider_gain_focus, ui->lineEdit_gain_focus, arg1, false, __func__);
}

void ManagementMenu::on_lineEdit_offset_focus_textChanged(const QString& arg1)
{
    controlEditChanged(ix.Offset, CONTROL_OFFSET, ui->hSlider_offset_focus, ui->lineEdit_offset_focus, arg1, false,
                       __func__);
}

void ManagementMenu::on_lineEdit_gain_capture_textChanged(const QString& arg1)
{
    writeLog("TARVOWARNING | %s | %s | arg1 = %s", __FILE__, __func__, qUtf8Printable(arg1));
    controlEditChanged(ix.Gain, CONTROL_GAIN, ui->hSlider_gain_capture, ui->lineEdit_gain_capture, arg1, true,
                       __func__);
}

void ManagementMenu::on_lineEdit_offset_capture_textChanged(const QString& arg1)
{
    controlEditChanged(ix.Offset, CONTROL_OFFSET, ui->hSlider_offset_capture, ui->lineEdit_offset_capture, arg1, true,
                       __func__);
}

// Preview and focus expose for a moment only: the slider sends at every
// change, whatever the camera had, and a failure just leaves lastApplied for
// the next exposure to retry.
static void sendExposureNow()
{
    // During an exposure (a loop included) the next start sends it.
    if (exposureUnderWay())
        return;
    // The value goes out even if the camera already had it; needsSend is not asked here, unlike in
    // sendControl.
    if (sdk::SetKAVRINParam(camHandle, CONTROL_EXPOSURE, ix.ExpTime.value) == KAVRIN_SUCCESS)
        ix.ExpTime.lastApplied = ix.ExpTime.value;
}

void ManagementMenu::on_hSlider_exposure_preview_valueChanged(int value)
{
    {
        const QSignalBlocker quiet(ui->lineEdit_exposure_preview);
        ui->lineEdit_exposure_preview->setText(QString::number(value));
    }
    // The slider counts milliseconds and the record microseconds: 250 is stored as 250,000.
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

// Stores and does not send. The number means whatever unit captureExpUnit_ holds at this moment,
// so code that changes both has to set the unit first.
void ManagementMenu::on_hSlider_exposure_capture_valueChanged(int value)
{
    ix.ExpTime.value = value * singleframe::unitFactor(captureExpUnit_);
    const QSignalBlocker quiet(ui->lineEdit_exposure_capture);
    ui->lineEdit_exposure_capture->setText(QString::number(value));
}

// Typing stores the exposure without sending it: takeEditValue moves the slider quietly, so the
// slider's slot and its send do not run.
void ManagementMenu::on_lineEdit_exposure_preview_textChanged(const QString& arg1)
{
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

// Changes the unit and the button's text together and leaves the exposure alone; adjusting the
// slider and the stored time is up to the caller.
void ManagementMenu::setCaptureExpUnit(singleframe::ExpUnit unit)
{
    captureExpUnit_ = unit;
    ui->pBtn_expUnit_capture->setText(unit == singleframe::ExpUnit::Seconds ? tr("s") : tr("ms"));
}

// Sets unit and value from code as if the user had done it. The slider's slot is called by hand
// because setValue emits nothing when the number stays the same: going from 10 ms to 10 s would
// otherwise leave 10 ms stored.
void ManagementMenu::setCaptureExposure(singleframe::ExpUnit unit, int value)
{
    setCaptureExpUnit(unit);
    QSlider* slider = ui->hSlider_exposure_capture;
    {
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
    // Takes the number back from the slider, which may have held it to its range.
    on_hSlider_exposure_capture_valueChanged(slider->value());
}

// Changes the capture unit while the exposure goes on meaning the same time. Both widgets are
// blocked because either slot would write the shown whole number over the exact exposure.
void ManagementMenu::on_pBtn_expUnit_capture_clicked()
{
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
    // Position i here belongs to entry i of kExposurePresets, which gives the menu text;
    // reordering one without the other would make an entry set the wrong time.
    static const Slot presetSlots[singleframe::kPresetCount] = {
        &ManagementMenu::setCaptureExp1s,    &ManagementMenu::setCaptureExp5s,    &ManagementMenu::setCaptureExp10s,
        &ManagementMenu::setCaptureExp30s,   &ManagementMenu::setCaptureExp60s,   &ManagementMenu::setCaptureExp120s,
        &ManagementMenu::setCaptureExp180s,  &ManagementMenu::setCaptureExp240s,  &ManagementMenu::setCaptureExp5min,
        &ManagementMenu::setCaptureExp10min, &ManagementMenu::setCaptureExp15min, &ManagementMenu::setCaptureExp30min,
        &ManagementMenu::setCaptureExp0s,
    };
    // The menu of the previous request is removed first, so at most one exists. This one stays
    // until the next request or until the slider that owns it is deleted.
    delete presetMenu;
    presetMenu = new QMenu(ui->hSlider_exposure_capture);
    for (int i = 0; i < singleframe::kPresetCount; ++i) {
        QAction* a = presetMenu->addAction(QString::fromLatin1(singleframe::kExposurePresets[i].menuText));
        connect(a, &QAction::triggered, this, presetSlots[i]);
    }
    // Waits in its own event loop until the menu closes; a chosen entry runs its slot from there.
    presetMenu->exec(QCursor::pos());
}

// Sets one of the preset exposures. The index is used as it comes, and the slots below pass 0 to
// 12. The unit is set before the slider moves, since the slider's slot multiplies by it.
void ManagementMenu::applyExposurePreset(int index)
{
    const singleframe::ExposurePreset& p = singleframe::kExposurePresets[index];
    setCaptureExpUnit(singleframe::ExpUnit::Seconds);
    // The slider's handler stores its (range-held) value in seconds; the exact
    // preset follows, so "0s" gives a bias frame while the slider rests at 1.
    ui->hSlider_exposure_capture->setValue(p.seconds);
    ui->label_exposure_capture->setText(QString::fromLatin1(p.caption));
    ix.ExpTime.value = p.seconds * 1.0e6;
}

void ManagementMenu::setCaptureExp1s()
{
    applyExposurePreset(0);
}
void ManagementMenu::setCaptureExp5s()
{
    applyExposurePreset(1);
}
void ManagementMenu::setCaptureExp10s()
{
    applyExposurePreset(2);
}
void ManagementMenu::setCaptureExp30s()
{
    applyExposurePreset(3);
}
void ManagementMenu::setCaptureExp60s()
{
    applyExposurePreset(4);
}
void ManagementMenu::setCaptureExp120s()
{
    applyExposurePreset(5);
}
void ManagementMenu::setCaptureExp180s()
{
    applyExposurePreset(6);
}
void ManagementMenu::setCaptureExp240s()
{
    applyExposurePreset(7);
}
void ManagementMenu::setCaptureExp5min()
{
    applyExposurePreset(8);
}
void ManagementMenu::setCaptureExp10min()
{
    applyExposurePreset(9);
}
void ManagementMenu::setCaptureExp15min()
{
    applyExposurePreset(10);
}
void ManagementMenu::setCaptureExp30min()
{
    applyExposurePreset(11);
}
// The zero exposure is the last entry, index 12, although it is the shortest.
void ManagementMenu::setCaptureExp0s()
{
    applyExposurePreset(12);
}

// Takes over a newly chosen binning. Of the two toggles a change of radio button gives, the one
// that switches off is ignored. Nothing is sent here.
void ManagementMenu::binningChosen(uint32_t bin, bool checked)
{
    if (!checked)
        return;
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
                // Quiet, so that lastBayer keeps the user's choice for the return to 1x1.
                const QSignalBlocker quiet(colour);
                colour->setCurrentText(QStringLiteral("OFF"));
            }
            colour->setEnabled(false);
            // Done by hand, because the blocked combo did not run the slot that would have cleared
            // it.
            ix.ConvertColor = 0;
        }
    }
    ix.binx = ix.biny = bin;
    // A region in the old binning's pixels would have no meaning in the new one, so it becomes the
    // full frame again.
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
    // binningChosen puts this text back when the user returns to 1x1.
    lastBayer = arg1;
    // Only later frames are shown differently; nothing goes to the camera.
    if (const auto choice = singleframe::debayerChoice(arg1, ix.camBayerPattern)) {
        ix.ConvertColor = choice->convert ? 1 : 0;
        ix.bayerPattern = choice->pattern;
    }
}

// Stores 1 for fast and 0 for normal; the camera hears of it with the next exposure.
void ManagementMenu::on_checkBox_highSpeed_toggled(bool checked)
{
    ix.DownloadSpeed.value = checked ? 1.0 : 0.0;
}

// --- Image Format, Camera Setup and Image Setup -----------------------------------
// Every live control goes to the camera at every change; nothing keeps
// lastApplied, and only the results named at each are looked at.

namespace {

// Exposure factor of the live unit combo: ms, s or min in microseconds.
double liveExposureFactor(int unitIndex)
{
    // Any index besides 0 and 1 counts as minutes: 20 there stands for 1,200,000,000 microseconds.
    return unitIndex == 0 ? 1000.0 : unitIndex == 1 ? 1000000.0 : 60000000.0;
}

}  // namespace

LiveUnitClamp liveUnitClamp(int unitIndex, double exposureUs)
{
    // The slider range of each unit and the same range in microseconds, used to hold an exposure
    // to the unit the user just picked. Going from 2 s to milliseconds cuts it to 1000 ms; going
    // from 30 s to minutes raises it to 20 min.
    struct Row {
        int minimum, maximum;
        double lowUs, highUs, factor;
    };
    static const Row rows[3] = {{1, 1000, 1000.0, 1000000.0, 1000.0},
                                {1, 1200, 1000000.0, 1200000000.0, 1000000.0},
                                {20, 60, 1200000000.0, 3600000000.0, 60000000.0}};
    const Row& r = rows[unitIndex == 0 ? 0 : unitIndex == 1 ? 1 : 2];
    // Begins with the exposure unchanged. Inside the range it stays so: 90.5 s shown in seconds
    // gives the value 90 while 90,500,000 is kept.
    LiveUnitClamp c {exposureUs, r.minimum, r.maximum, 0};
    if (exposureUs < r.lowUs) {
        c.storedUs = r.lowUs;
        c.value = r.minimum;
    } else if (exposureUs > r.highUs) {
        c.storedUs = r.highUs;
        c.value = r.maximum;
    } else {
        c.value = int(exposureUs / r.factor);
    }
    return c;
}

LiveFormatChoice liveFormatFromText(const QString& text)
{
    // The fields are known, bits, colorOnOff and softwareDebayer. RAW and MONO names lead to the
    // same settings.
    if (text == QLatin1String("RAW8") || text == QLatin1String("MONO8"))
        return {true, 8, false, true};
    if (text == QLatin1String("RAW16") || text == QLatin1String("MONO16"))
        return {true, 16, false, true};
    // The SDK delivers finished colour in this format, so the software debayer is not offered with
    // it.
    if (text == QLatin1String("RGB24"))
        return {true, 8, true, false};
    // A text that is none of these gives a default result, which the caller drops unless known is
    // set.
    return {};
}

double liveEditClamp(const QString& text, double minimum, double maximum, QString* shown)
{
    // Text that is not a number counts as 0 and is then held to the range like any other value.
    // With a range of 1 to 100, "250" gives 100, "0" gives 1, and "42" passes. shown is written
    // only when the value was cut, so callers compare it with the typed text to see whether the
    // edit needs rewriting.
    double v = text.toDouble();
    if (v > maximum) {
        v = maximum;
        *shown = QString::number(maximum);
    }
    if (v < minimum) {
        v = minimum;
        *shown = QString::number(minimum);
    }
    return v;
}

// Carries out a change the running stream cannot take: stop, store the wanted value, re-open, send
// the controls again, record the value as applied, start again. storeWanted writes the choice into
// ix and kind tells which fields belong to it. Without a main window nothing happens.
void ManagementMenu::liveSwitch(LiveSwitchKind kind, const std::function<void()>& storeWanted)
{
    TARVO* window = mainWindow;
    if (!window)
        return;
    // The thread is joined before anything is sent; one that does not end
    // keeps the camera as it is.
    if (!window->stopLiveThread())
        return;
    if (sdk::StopKAVRINLive(camHandle) == KAVRIN_FAILURE) {
        TRACE_WARN("StopKAVRINLive() Failed!");
        // The camera may still stream: the view keeps running on it rather
        // than freezing, and the user sees that the change did not happen.
        window->startLiveThread();
        if (window->statusEvents)
            window->statusEvents->setText(tr("Live stream did not stop; the change was not applied"));
        return;
    }
    // Called only now, when the frame thread is gone and the stream has stopped. The thread cannot
    // meet sizes that do not fit its frames, and the early returns above leave ix as it was.
    storeWanted();
    // Puts back just the fields of this kind of change from their applied copies.
    const auto restoreWanted = [kind] {
        switch (kind) {
        case LiveSwitchKind::ReadMode: ix.camReadMode = ix.appliedReadMode; break;
        case LiveSwitchKind::Bin:
            ix.binx = ix.appliedBinX;
            ix.biny = ix.appliedBinY;
            break;
        case LiveSwitchKind::Bits:
            ix.Bits = ix.appliedBits;
            ix.ColorOnOff = ix.appliedColorOnOff;
            break;
        }
    };
    // The old values return before resetCameraAndSave writes the settings, so the refused choice
    // is not in ix at that time. The signal then lets the rest of the program follow the
    // disconnect.
    const auto fail = [this, window, &restoreWanted] {
        restoreWanted();
        resetCameraAndSave();
        emit window->disconnect_camera();
    };
    // A new handle has none of the control values yet, so ResetParameters has to follow and
    // depends on this step having worked.
    if (SwitchReadmodeBinFormat() != 0) {
        TRACE_ERROR("Switch Readmode Bin Format failed");
        QMessageBox::critical(this, tr("Error"), tr("Camera switch read/bin/format mode failed!"));
        fail();
        return;
    }
    if (ResetParameters() != 0) {
        TRACE_ERROR("Reset Parameters failed");
        QMessageBox::critical(this, tr("Error"),
                              kind == LiveSwitchKind::Bin ? tr("Camera reset parameters failed!")
                                                          : tr("Camera switch reset parameters failed!"));
        fail();
        return;
    }
    // Reached only after the camera took the new mode and all controls; from here on these values
    // are the ones a later failure goes back to.
    switch (kind) {
    case LiveSwitchKind::ReadMode: ix.appliedReadMode = ix.camReadMode; break;
    case LiveSwitchKind::Bin:
        ix.appliedBinX = ix.binx;
        ix.appliedBinY = ix.biny;
        break;
    case LiveSwitchKind::Bits:
        ix.appliedBits = ix.Bits;
        ix.appliedColorOnOff = ix.ColorOnOff;
        break;
    }
    if (sdk::BeginKAVRINLive(camHandle) == KAVRIN_FAILURE)
        TRACE_WARN("BeginKAVRINLive() Failed!");
    // The thread starts after the stream was asked to begin, in the opposite order to the stop
    // above.
    window->startLiveThread();
}

void ManagementMenu::on_comBoxLiveReadMode_currentIndexChanged(int index)
{
    // The position in the list is the read mode's number.
    liveSwitch(LiveSwitchKind::ReadMode, [index] { ix.camReadMode = index; });
}

void ManagementMenu::on_comBoxLiveBin_currentTextChanged(const QString& arg1)
{
    liveSwitch(LiveSwitchKind::Bin, [this, arg1] {
        static const char* const names[4] = {"1X1", "2X2", "3X3", "4X4"};
        // Looks the text up because the list may leave out binnings the camera lacks. A text
        // without a match leaves the binning as it was.
        for (uint32_t k = 0; k < 4; ++k) {
            if (arg1 == QLatin1String(names[k])) {
                ix.binx = ix.biny = k + 1;
                break;
            }
        }
        // A monochrome camera has no colour choice to adjust.
        if (!ix.isColor)
            return;
        // The software debayer needs the full mosaic: a binned frame has none.
        {
            const QSignalBlocker quiet(ui->comBoxLiveColor);
            ui->comBoxLiveColor->setCurrentText(QStringLiteral("OFF"));
            const bool unbinned = ix.binx == 1 && ix.biny == 1;
            setShown({ui->labelLiveColor, ui->comBoxLiveColor}, unbinned);
            if (unbinned)
                ui->comBoxLiveColor->setEnabled(true);
        }
        // The combo was set quietly, so its slot did not clear this flag.
        ix.ConvertColor = 0;
    });
}

void ManagementMenu::on_comBoxLiveBits_currentTextChanged(const QString& arg1)
{
    liveSwitch(LiveSwitchKind::Bits, [this, arg1] {
        const LiveFormatChoice c = liveFormatFromText(arg1);
        // Returns from this small function only; liveSwitch still goes on to re-open the camera
        // with the values ix already had.
        if (!c.known)
            return;
        ix.Bits = c.bits;
        ix.ColorOnOff = c.colorOnOff;
        // "RGB24" hides the software colour choice, and the raw and mono formats show it.
        setShown({ui->comBoxLiveColor, ui->labelLiveColor}, c.softwareDebayer);
    });
}

void ManagementMenu::on_comBoxLiveColor_currentTextChanged(const QString& arg1)
{
    // The software debayer of the display only; nothing goes to the camera.
    if (const std::optional<singleframe::DebayerChoice> c = singleframe::debayerChoice(arg1, ix.camBayerPattern)) {
        ix.ConvertColor = c->convert;
        ix.bayerPattern = c->pattern;
    }
}

void ManagementMenu::on_sliderLiveExposure_valueChanged(int value)
{
    {
        const QSignalBlocker quiet(ui->lineEditLiveExp);
        ui->lineEditLiveExp->setText(QString::number(value));
    }
    // With milliseconds chosen, 250 is stored as 250,000 microseconds; with seconds the same
    // position means 250,000,000.
    ix.ExpTime.value = value * liveExposureFactor(ui->comBoxLiveUnit->currentIndex());
    sdk::SetKAVRINParam(camHandle, CONTROL_EXPOSURE, ix.ExpTime.value);
}

void ManagementMenu::on_comBoxLiveUnit_currentIndexChanged(int index)
{
    const LiveUnitClamp c = liveUnitClamp(index, ix.ExpTime.value);
    {
        const QSignalBlocker q1(ui->sliderLiveExposure), q2(ui->lineEditLiveExp);
        // The new range goes in before the value, or setValue would hold the number to the range
        // of the old unit.
        ui->sliderLiveExposure->setRange(c.minimum, c.maximum);
        ui->sliderLiveExposure->setValue(c.value);
        ui->lineEditLiveExp->setText(QString::number(c.value));
        // Stored before the send below, so the camera gets the time that fits the chosen unit.
        ix.ExpTime.value = c.storedUs;
    }
    if (sdk::SetKAVRINParam(camHandle, CONTROL_EXPOSURE, ix.ExpTime.value) != 0)
        qCritical("SetKAVRINParam CONTROL_EXPOSURE failure");
}

void ManagementMenu::on_lineEditLiveExp_textChanged(const QString& arg1)
{
    // An empty field is a step on the way to a new number, so nothing is stored or sent for it.
    if (arg1.isEmpty())
        return;
    QSlider* slider = ui->sliderLiveExposure;
    QString text = arg1;
    // Works through the text: it is changed only when out of range, and the lines below read the
    // number back from it. With a range of 1 to 1000 ms, "5000" becomes "1000" and 1,000,000
    // microseconds are stored.
    liveEditClamp(arg1, slider->minimum(), slider->maximum(), &text);
    if (text != arg1) {
        const QSignalBlocker quiet(ui->lineEditLiveExp);
        ui->lineEditLiveExp->setText(text);
    }
    {
        const QSignalBlocker quiet(slider);
        slider->setValue(text.toInt());
    }
    ix.ExpTime.value = text.toDouble() * liveExposureFactor(ui->comBoxLiveUnit->currentIndex());
    sdk::SetKAVRINParam(camHandle, CONTROL_EXPOSURE, ix.ExpTime.value);
}

// The live counterpart of controlSliderMoved: it asks neither needsSend nor whether an exposure is
// running, and each change goes straight out.
void ManagementMenu::liveSliderMoved(CameraControl& control, uint32_t controlId, QLineEdit* edit, int value)
{
    {
        const QSignalBlocker quiet(edit);
        edit->setText(QString::number(value));
    }
    control.value = value;
    sdk::SetKAVRINParam(camHandle, controlId, control.value);
}

// Takes a typed live value, held to the slider's range. Edit, slider and record end up with the
// same number, and the two blockers keep this at one send for each change.
void ManagementMenu::liveEditChanged(CameraControl& control, uint32_t controlId, QSlider* slider, QLineEdit* edit,
                                     const QString& text)
{
    if (text.isEmpty())
        return;
    QString shown = text;
    const double v = liveEditClamp(text, slider->minimum(), slider->maximum(), &shown);
    if (shown != text) {
        const QSignalBlocker quiet(edit);
        edit->setText(shown);
    }
    {
        const QSignalBlocker quiet(slider);
        slider->setValue(int(v));
    }
    // Cut to a whole number, so the record matches what the slider can show.
    control.value = int(v);
    sdk::SetKAVRINParam(camHandle, controlId, control.value);
}

void ManagementMenu::on_sliderLiveGain_valueChanged(int value)
{
    liveSliderMoved(ix.Gain, CONTROL_GAIN, ui->lineEditLiveGain, value);
}
void ManagementMenu::on_sliderLiveOffset_valueChanged(int value)
{
    liveSliderMoved(ix.Offset, CONTROL_OFFSET, ui->lineEditLiveOffset, value);
}
void ManagementMenu::on_sliderLiveTraffic_valueChanged(int value)
{
    liveSliderMoved(ix.USBTraffic, CONTROL_USBTRAFFIC, ui->lineEditLiveTraffic, value);
}
void ManagementMenu::on_sliderLiveWBR_valueChanged(int value)
{
    liveSliderMoved(ix.WBR, CONTROL_WBR, ui->lineEditLiveWBR, value);
}
void ManagementMenu::on_sliderLiveWBG_valueChanged(int value)
{
    liveSliderMoved(ix.WBG, CONTROL_WBG, ui->lineEditLiveWBG, value);
}
void ManagementMenu::on_sliderLiveWBB_valueChanged(int value)
{
    liveSliderMoved(ix.WBB, CONTROL_WBB, ui->lineEditLiveWBB, value);
}
void ManagementMenu::on_lineEditLiveGain_textChanged(const QString& arg1)
{
    liveEditChanged(ix.Gain, CONTROL_GAIN, ui->sliderLiveGain, ui->lineEditLiveGain, arg1);
}
void ManagementMenu::on_lineEditLiveOffset_textChanged(const QString& arg1)
{
    liveEditChanged(ix.Offset, CONTROL_OFFSET, ui->sliderLiveOffset, ui->lineEditLiveOffset, arg1);
}
void ManagementMenu::on_lineEditLiveTraffic_textChanged(const QString& arg1)
{
    liveEditChanged(ix.USBTraffic, CONTROL_USBTRAFFIC, ui->sliderLiveTraffic, ui->lineEditLiveTraffic, arg1);
}
void ManagementMenu::on_lineEditLiveWBR_textChanged(const QString& arg1)
{
    liveEditChanged(ix.WBR, CONTROL_WBR, ui->sliderLiveWBR, ui->lineEditLiveWBR, arg1);
}
void ManagementMenu::on_lineEditLiveWBG_textChanged(const QString& arg1)
{
    liveEditChanged(ix.WBG, CONTROL_WBG, ui->sliderLiveWBG, ui->lineEditLiveWBG, arg1);
}
void ManagementMenu::on_lineEditLiveWBB_textChanged(const QString& arg1)
{
    liveEditChanged(ix.WBB, CONTROL_WBB, ui->sliderLiveWBB, ui->lineEditLiveWBB, arg1);
}

void ManagementMenu::on_sliderLiveSpeed_valueChanged(int value)
{
    // The traced clock readings before and after the edit is rewritten and after the camera call
    // allow the time spent in each to be compared.
    TRACE_INFO("MID1  %d", int(std::clock()));
    {
        const QSignalBlocker quiet(ui->lineEditLiveSpeed);
        ui->lineEditLiveSpeed->setText(QString::number(value));
    }
    TRACE_INFO("MID2 = %d", int(std::clock()));
    ix.DownloadSpeed.value = value;
    sdk::SetKAVRINParam(camHandle, CONTROL_SPEED, ix.DownloadSpeed.value);
    TRACE_INFO("SetKAVRINParam() CONTROL_SPEED value = %f %d", ix.DownloadSpeed.value, int(std::clock()));
}

void ManagementMenu::on_lineEditLiveSpeed_textChanged(const QString& arg1)
{
    if (arg1.isEmpty())
        return;
    // Held to the control's own range: the validator only keeps it whole.
    QString shown = arg1;
    // The limits come from the control's record here, while liveEditChanged takes them from the
    // slider.
    const double v = liveEditClamp(arg1, ix.DownloadSpeed.min, ix.DownloadSpeed.max, &shown);
    if (shown != arg1) {
        const QSignalBlocker quiet(ui->lineEditLiveSpeed);
        ui->lineEditLiveSpeed->setText(shown);
    }
    {
        const QSignalBlocker quiet(ui->sliderLiveSpeed);
        ui->sliderLiveSpeed->setValue(int(v));
    }
    ix.DownloadSpeed.value = v;
    sdk::SetKAVRINParam(camHandle, CONTROL_SPEED, ix.DownloadSpeed.value);
    TRACE_INFO("SetKAVRINParam() CONTROL_SPEED value = %f", ix.DownloadSpeed.value);
}

// Stores a two-way switch and sends it as 1 or 0. A text that is neither word leaves the flag
// unchanged, and the present state is sent again.
void ManagementMenu::liveSwitchCombo(uint8_t& flag, uint32_t controlId, const QString& text)
{
    if (text == QLatin1String("ON"))
        flag = 1;
    else if (text == QLatin1String("OFF"))
        flag = 0;
    sdk::SetKAVRINParam(camHandle, controlId, flag ? 1.0 : 0.0);
}

void ManagementMenu::on_comBoxLiveDDR_currentTextChanged(const QString& arg1)
{
    liveSwitchCombo(ix.DDR, CONTROL_DDR, arg1);
}
void ManagementMenu::on_comBoxLiveAMPV_currentTextChanged(const QString& arg1)
{
    liveSwitchCombo(ix.AMPV, CONTROL_AMPV, arg1);
}

// For controls whose slider counts tenths: position 15 shows "1.5" and sends 1.5. The camera's
// answer is returned so that a caller can report a failure.
uint32_t ManagementMenu::liveTenthsSliderMoved(CameraControl& control, uint32_t controlId, QLineEdit* edit, int value)
{
    {
        const QSignalBlocker quiet(edit);
        edit->setText(QString::number(value / 10.0, 'f', 1));
    }
    control.value = value / 10.0;
    if (controlId == CONTROL_GAMMA)
        TRACE_DEBUG("SetKAVRINParam() CONTROL_GAMMA | ix.Gamma = %f", control.value);
    return sdk::SetKAVRINParam(camHandle, controlId, control.value);
}

// The typed counterpart for tenths. With a slider from -10 to 10, "1.5" becomes "1.0" and "-3"
// becomes "-1.0". An empty text returns 0, the same as a send that worked.
uint32_t ManagementMenu::liveTenthsEditChanged(CameraControl& control, uint32_t controlId, QSlider* slider,
                                               QLineEdit* edit, const QString& text)
{
    if (text.isEmpty())
        return 0;
    QString shown = text;
    const double v = text.toDouble();
    if (v * 10 > slider->maximum())
        shown = QString::number(slider->maximum() / 10.0, 'f', 1);
    if (shown.toDouble() * 10 < slider->minimum())
        shown = QString::number(slider->minimum() / 10.0, 'f', 1);
    // These three whole numbers get their decimal written out; others such as "2" stay as typed.
    if (shown == QLatin1String("-1") || shown == QLatin1String("0") || shown == QLatin1String("1"))
        shown += QLatin1String(".0");
    if (shown != text) {
        const QSignalBlocker quiet(edit);
        edit->setText(shown);
    }
    const double value = shown.toDouble();
    {
        const QSignalBlocker quiet(slider);
        // Rounds to the nearest tenth, as a product such as 0.7 * 10 may fall just beside the
        // whole number. floor also suits negative values: -0.3 gives floor(-2.5) = -3, where a
        // plain cast would give -2.
        slider->setValue(int(std::floor(value * 10 + 0.5)));
    }
    control.value = value;
    if (controlId == CONTROL_GAMMA)
        TRACE_DEBUG("SetKAVRINParam() CONTROL_GAMMA | ix.Gamma = %f", control.value);
    return sdk::SetKAVRINParam(camHandle, controlId, control.value);
}

void ManagementMenu::on_sliderLiveBrightness_valueChanged(int value)
{
    liveTenthsSliderMoved(ix.Brightness, CONTROL_BRIGHTNESS, ui->lineEditLiveBrightness, value);
}
void ManagementMenu::on_sliderLiveContrast_valueChanged(int value)
{
    liveTenthsSliderMoved(ix.Contrast, CONTROL_CONTRAST, ui->lineEditLiveContrast, value);
}
void ManagementMenu::on_sliderLiveGamma_valueChanged(int value)
{
    liveTenthsSliderMoved(ix.Gamma, CONTROL_GAMMA, ui->lineEditLiveGamma, value);
}
void ManagementMenu::on_lineEditLiveBrightness_textChanged(const QString& arg1)
{
    liveTenthsEditChanged(ix.Brightness, CONTROL_BRIGHTNESS, ui->sliderLiveBrightness, ui->lineEditLiveBrightness,
                          arg1);
}
void ManagementMenu::on_lineEditLiveContrast_textChanged(const QString& arg1)
{
    liveTenthsEditChanged(ix.Contrast, CONTROL_CONTRAST, ui->sliderLiveContrast, ui->lineEditLiveContrast, arg1);
}
void ManagementMenu::on_lineEditLiveGamma_textChanged(const QString& arg1)
{
    if (liveTenthsEditChanged(ix.Gamma, CONTROL_GAMMA, ui->sliderLiveGamma, ui->lineEditLiveGamma, arg1) ==
        KAVRIN_FAILURE)
        TRACE_WARN("SetKAVRINParam() CONTROL_GAMMA Failed!");
}

// --- Screen View and Histogram ------------------------------------------------

uint32_t regionFieldLimit(uint32_t fullSize, uint32_t binning)
{
    // The largest number a region field may hold, in binned pixels: 6000 at a binning of 4 gives
    // 1500. A binning of 0 counts as 1, so there is no division by zero.
    return fullSize / (binning ? binning : 1);
}

// Stores one typed region field in ix.roi without sending it. The member pointer names the field,
// and horizontal selects the frame's width or height as its limit. Emptied text leaves the old
// number in force.
void ManagementMenu::regionFieldEdited(QLineEdit* edit, uint32_t Area::*field, const QString& text, bool horizontal)
{
    if (text.isEmpty())
        return;
    uint32_t& value = ix.roi.*field;
    value = text.toUInt();
    // Each field is held by itself: a start plus a size may still pass the edge.
    const uint32_t limit =
        horizontal ? regionFieldLimit(ix.minWidth, ix.binx) : regionFieldLimit(ix.minHeight, ix.biny);
    // For a 6000-pixel width at 2x2 the limit is 3000, so "4000" is replaced by "3000".
    if (value > limit) {
        // Writing the limit runs this handler once more with a value in range.
        edit->setText(QString::number(limit));
        // Keeps the stored number within the limit even if the edit's signals are blocked and the
        // second run does not happen.
        value = limit;
    }
}

void ManagementMenu::on_lineEdit_startx_screenView_textChanged(const QString& arg1)
{
    regionFieldEdited(ui->lineEdit_startx_screenView, &Area::startx, arg1, true);
}

void ManagementMenu::on_lineEdit_starty_screenView_textChanged(const QString& arg1)
{
    regionFieldEdited(ui->lineEdit_starty_screenView, &Area::starty, arg1, false);
}

void ManagementMenu::on_lineEdit_sizex_screenView_textChanged(const QString& arg1)
{
    regionFieldEdited(ui->lineEdit_sizex_screenView, &Area::sizex, arg1, true);
}

void ManagementMenu::on_lineEdit_sizey_screenView_textChanged(const QString& arg1)
{
    regionFieldEdited(ui->lineEdit_sizey_screenView, &Area::sizey, arg1, false);
}

// The markers stand over the histogram picture at the point's share of the
// 16-bit range; the picture and the markers share one parent.
void ManagementMenu::placeStretchMarker(QWidget* line, QWidget* caption, int value)
{
    // Half range, 32768, gives 4 + 32768 * 249 / 65536 = 4 + 124 = 128, with the picture starting
    // at x = 4.
    const int x = ui->img_hist->x() + int(int64_t(value) * ui->img_hist->width() / 65536);
    line->move(x, line->y());
    // Centres the caption on the line: at x = 128 a caption 10 wide starts at 124.
    caption->move(x - caption->width() / 2 + 1, caption->y());
}

void ManagementMenu::on_hSlider_bPos_valueChanged(int value)
{
    // If black is moved to 500 while white stands at 300, white goes to 501. Its slot then finds
    // the order correct and does not move black, so the two slots cannot chase each other. Equal
    // values pass the test.
    placeStretchMarker(ui->lineB, ui->label_B, value);
    // Black stays below white; the white slider's own handler then runs too.
    if (ui->hSlider_wPos->value() < ui->hSlider_bPos->value())
        ui->hSlider_wPos->setValue(ui->hSlider_bPos->value() + 1);
}

void ManagementMenu::on_hSlider_wPos_valueChanged(int value)
{
    placeStretchMarker(ui->lineW, ui->label_W, value);
    // The mirror case: white moved to 300 with black at 500 takes black down to 299.
    if (ui->hSlider_wPos->value() < ui->hSlider_bPos->value())
        ui->hSlider_bPos->setValue(ui->hSlider_wPos->value() - 1);
}

// A checked button means fine steps. The step size goes into ix, and the texts follow from the
// same checked state.
void ManagementMenu::on_pBtn_coarse_clicked()
{
    ix.stretchStep = ui->pBtn_coarse->isChecked() ? stretch::kFineStep : stretch::kCoarseStep;
    showStretchStep();
}

// Derives all five button texts from the checked state alone, so resetUI can call it to repair
// them after a language change. One arrow stands for fine steps and two for coarse ones.
void ManagementMenu::showStretchStep()
{
    const bool fine = ui->pBtn_coarse->isChecked();
    ui->pBtn_coarse->setText(fine ? tr("Fine") : tr("Coarse"));
    // Through the translator like the form's own "<<" and ">>".
    const QString down = fine ? tr("<") : tr("<<");
    const QString up = fine ? tr(">") : tr(">>");
    ui->pBtn_stretchMinusB->setText(down);
    ui->pBtn_stretchPlusB->setText(up);
    ui->pBtn_stretchMinusW->setText(down);
    ui->pBtn_stretchPlusW->setText(up);
}

// The index is the mode number, so the order of the entries set in the constructor counts. A
// disabled button ignores click(), in which case the mode is stored and nothing runs.
void ManagementMenu::on_cBox_autoStretchList_currentIndexChanged(int index)
{
    // A new mode applies at once: the main window's automatic stretch runs on
    // the button's click.
    ix.AutoStretchMode = index;
    ui->pBtn_auto_histogram->click();
}

// All section heads in the order the panel shows them; camera_disconnected uses this list to fold
// everything. A new section has to be added here as well as in the constructor's list and in
// layOutPanel.
QList<QPushButton*> ManagementMenu::heads() const
{
    return {ui->head_preview,        ui->head_focus,           ui->head_capture,
            ui->head_save,           ui->head_liveimageformat, ui->head_livecamerasetup,
            ui->head_liveimagesetup, ui->head_screenView,      ui->head_hist};
}

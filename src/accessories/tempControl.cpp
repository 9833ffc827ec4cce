/*
 * Keeps the read-out labels in step with the sliders and turns the radio buttons into
 * ix.coolerMode. The mode is 0 with both the power and the target slider disabled, 1 with the
 * power slider enabled and 2 with the target slider enabled. The constructor taking showPid sets
 * up mode 1 and fills the labels, while the other one only builds the form.
 */
#include "accessories/tempControl.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "accessories/deviceReadings.h"
#include "app/ixState.h"
#include "ui_tempControl.h"
#include "window/tarvo.h"

namespace {
constexpr int kTargetSliderOffsetC = 100;  // slider value v is v - 100 degrees
constexpr int kHeightWithPid = 292;
constexpr int kHeightWithoutPid = 252;

const char* const kPowerSliderStyle = "QSlider::groove:vertical { height: 12px; left: 5px; right: 5px; }"
                                      "QSlider::handle:vertical { border-radius: 20px; width: 40px; height: 40px;"
                                      " margin: -10px -10px -20px -10px; }";
}  // namespace

QImage emptyTemperatureChart()
{
    QImage chart(QStringLiteral(":/image/black.bmp"));
    // A null image means the resource could not be loaded; a 300 by 128 image takes its place so
    // that the grid has something to be drawn on.
    if (chart.isNull())
        chart = QImage(300, 128, QImage::Format_RGB32);
    drawChartGrid(chart);
    return chart;
}

// Shared by both constructors. setupUi must come first, because size() is the form's own size only
// after it.
void TempControl::buildForm()
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

TempControl::TempControl(QWidget* parent) : QDialog(parent), ui(new Ui::TempControl)
{
    buildForm();
}

TempControl::TempControl(QWidget* parent, int showPid) : QDialog(parent), ui(new Ui::TempControl)
{
    buildForm();
    // The labels are filled by hand because the slider slots run only when a value changes. A
    // slider value of 80 shows as -20.
    ui->label_temp_tempControl->setText(QString::number(ui->vSlider_temp_tempCotrol->value() - kTargetSliderOffsetC));
    ui->label_power_tempControl->setText(powerPercentText(ui->vSlider_power_tempControl->value()) +
                                         QStringLiteral("%"));
    ui->label_Humidity_tempControl->setText(QString::number(double(ui->vSlider_Humidity_tempCotrol->value()), 'f', 1) +
                                            QStringLiteral("%"));
    // One slider step is 10 mbar: 101 shows as "1010.0mbar".
    ui->label_Press_tempControl->setText(QString::number(ui->vSlider_Press_tempCotrol->value() * 10.0, 'f', 1) +
                                         QStringLiteral("mbar"));
    ui->vSlider_Humidity_tempCotrol->setEnabled(false);
    ui->vSlider_temp_tempCotrol->setEnabled(false);
    ui->vSlider_power_tempControl->setEnabled(true);
    ui->vSlider_power_tempControl->setStyleSheet(QString::fromLatin1(kPowerSliderStyle));
    ui->vSlider_Press_tempCotrol->setEnabled(false);
    // Matches the sliders set above, of which only the power slider is enabled.
    ix.coolerMode = 1;
    ui->label_image_tempControl->setPixmap(QPixmap::fromImage(emptyTemperatureChart()));
    for (QWidget* w : std::initializer_list<QWidget*> {ui->label_P, ui->label_I, ui->label_D, ui->doubleSpinBox_P,
                                                       ui->doubleSpinBox_I, ui->doubleSpinBox_D})
        w->setVisible(showPid != 0);
    // Replaces the height buildForm fixed and keeps its width, so the dialog has no gap where the
    // PID row is hidden.
    setFixedHeight(showPid ? kHeightWithPid : kHeightWithoutPid);
}

TempControl::~TempControl()
{
    delete ui;
}

void TempControl::on_vSlider_temp_tempCotrol_valueChanged(int value)
{
    ui->label_temp_tempControl->setText(QString::number(value - kTargetSliderOffsetC));
}

void TempControl::on_vSlider_power_tempControl_valueChanged(int value)
{
    ui->label_power_tempControl->setText(QStringLiteral("%1%").arg(powerPercentText(value)));
}

void TempControl::on_vSlider_Humidity_tempCotrol_valueChanged(int value)
{
    ui->label_Humidity_tempControl->setText(QStringLiteral("%1%").arg(QString::number(double(value), 'f', 1)));
}

// Sets the form's texts again in the current language. A read-out that has a text in the form
// shows that one until it is next written.
void TempControl::resetUI()
{
    ui->retranslateUi(this);
}

// A radio button also sends toggled when it goes off. Only the one going on may act, or the button
// being left would set the mode as well.
void TempControl::on_rBtn_TECOFF_toggled(bool checked)
{
    if (!checked)
        return;
    ix.coolerMode = 0;
    ui->vSlider_power_tempControl->setEnabled(false);
    ui->vSlider_temp_tempCotrol->setEnabled(false);
}

void TempControl::on_rBtn_manuel_toggled(bool checked)
{
    if (!checked)
        return;
    ix.coolerMode = 1;
    ui->vSlider_temp_tempCotrol->setEnabled(false);
    ui->vSlider_power_tempControl->setEnabled(true);
}

void TempControl::on_rBtn_autoControl_toggled(bool checked)
{
    if (!checked)
        return;
    // The reverse of manual mode: the target slider takes input and the power slider does not.
    ix.coolerMode = 2;
    ui->vSlider_power_tempControl->setEnabled(false);
    ui->vSlider_temp_tempCotrol->setEnabled(true);
}

void TempControl::on_vSlider_Press_tempCotrol_valueChanged(int value)
{
    ui->label_Press_tempControl->setText(QString::number(value * 10.0, 'g', 6));
}

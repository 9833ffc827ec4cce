#include "planner/frameToolCapCal.h"
#include "window/tarvo.h"

#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QUrl>

#include "camera/cameraSdk.h"
#include "app/ixState.h"
#include "ui_frameToolCapCal.h"

FrameToolCapCal::FrameToolCapCal(QWidget* parent) : QDialog(parent), ui(new Ui::FrameToolCapCal)
{
    ui->setupUi(this);
    if (auto* window = qobject_cast<TARVO*>(parent))
        mainWindow = window;
}

FrameToolCapCal::~FrameToolCapCal()
{
    delete ui;
}

void FrameToolCapCal::setControlsEnabled(bool enabled)
{
    ui->radioButton_CapCalDark->setEnabled(enabled);
    ui->radioButton_CapCalFlat->setEnabled(enabled);
    ui->radioButton_CapCalBias->setEnabled(enabled);
    ui->spinBoxDarkNum->setEnabled(enabled);
    ui->btnStartDarkCap->setEnabled(enabled);
}

void FrameToolCapCal::disableControls()
{
    setControlsEnabled(false);
}

void FrameToolCapCal::finishCalCapture()
{
    // A bias was taken at 1 us; the result is not examined, as at the start.
    if (calKind == CalBias)
        sdk::SetKAVRINParam(camHandle, CONTROL_EXPOSURE, ix.ExpTime.value);
    setControlsEnabled(true);
}

void FrameToolCapCal::on_btnStartDarkCap_clicked()
{
    // starting a capture needs the main window's averaging route and comes with it
}

void FrameToolCapCal::on_radioButton_CapCalDark_clicked()
{
    calKind = CalDark;
}

void FrameToolCapCal::on_radioButton_CapCalFlat_clicked()
{
    calKind = CalFlat;
}

void FrameToolCapCal::on_radioButton_CapCalBias_clicked()
{
    calKind = CalBias;
}

void FrameToolCapCal::on_pushButton_OpenCalSaveDir_clicked()
{
    if (saveFolder.isEmpty()) {
        QMessageBox::information(this, tr("Warning"), tr("Has no images be saved!"));
        return;
    }
    saveFolder = QDir::toNativeSeparators(saveFolder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(saveFolder));
}

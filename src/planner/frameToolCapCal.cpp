#include "planner/frameToolCapCal.h"
#include "window/tarvo.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QThread>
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
    if (!mainWindow)
        return;
    setControlsEnabled(false);
    ix.calSumBuffer.zero();
    ix.calFramesDone = 0;
    mainWindow->routeFramesToCalibration();
    if (calKind == CalBias)
        sdk::SetKAVRINParam(camHandle, CONTROL_EXPOSURE, 1);
    // A frame of the new exposure before the first one is summed. Without a
    // stream the count never moves: give up after a few seconds.
    const int32_t count = ix.fpsStats.frameCount.load();
    QElapsedTimer waited;
    waited.start();
    while (ix.fpsStats.frameCount.load() == count && waited.elapsed() < 5000) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    ix.calFramesWanted = ui->spinBoxDarkNum->value();
    ix.saveRequest = 1;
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

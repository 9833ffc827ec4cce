// Status-bar counters, the debug menu, the dialog openers and the image context menu.
#include "window/tarvo.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

#include "accessories/about.h"
#include "accessories/favorite.h"
#include "accessories/gpsTool.h"
#include "accessories/phdLink.h"
#include "accessories/technicalSupport.h"
#include "accessories/tempControl.h"
#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "image/fitHeader.h"
#include "planner/cfwControl.h"
#include "planner/darkFrameTool.h"
#include "planner/frameToolCal.h"
#include "planner/frameToolCapCal.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"

namespace {

// Test pulses of the "Test Guid" switch: eleven pulses round the four
// directions, each followed by a pause.
constexpr int kTestGuidePulses = 11;
constexpr uint32_t kTestGuidePulseMs = 250;
constexpr unsigned long kTestGuidePauseMs = 200;

// The singletons live for the whole run; showing raises one already open.
void showDialog(QWidget* dialog)
{
    if (!dialog)
        return;
    dialog->show();
    dialog->raise();
}

}  // namespace

double liveFrameRate(int64_t frames, int64_t intervalMs)
{
    return intervalMs > 0 ? double(frames) / double(intervalMs) * 1000.0 : 0.0;
}

// --- status-bar counters ----------------------------------------------------

void TARVO::showFPS()
{
    const std::lock_guard<std::mutex> lock(fpsMutex);
    ix.fps = liveFrameRate(ix.fpsStats.framesInInterval, ix.fpsStats.interval);
    statusExposure->setText(QStringLiteral("FPS : ") + QString::number(ix.fps, 'f', 1));
}

void TARVO::showFrameCount()
{
    // Read without the live thread's lock: a count one frame old is fine here.
    statusCount->setText(QStringLiteral("Count : ") + QString::number(ix.fpsStats.frameCount.load()));
}

// --- debug menu and File switches -------------------------------------------

void TARVO::switchDebug()
{
    const bool on = mainMenu->actionDebug->isChecked();
    sdk::EnableKAVRINMessage(on ? 1 : 0);
    ui->plainTextEdit_debug->setVisible(on);
    ui->plainTextEdit_debug->appendPlainText(QStringLiteral("debug changed "));
}

void TARVO::switchTestGuid()
{
    if (camHandle) {
        for (int i = 0; i < kTestGuidePulses; ++i) {
            sdk::ControlKAVRINGuide(camHandle, uint32_t(i % 4), kTestGuidePulseMs);
            QThread::msleep(kTestGuidePauseMs);
        }
    }
    softSetting.testGuide = mainMenu->actionTestGuid->isChecked() ? 1 : 0;
}

void TARVO::activeTestMode()
{
    softSetting.testMode = mainMenu->actionTestMode->isChecked() ? 1 : 0;
}

void TARVO::calibrateOverScanClicked(bool checked)
{
    ix.OverScanCalibrate = checked ? 1 : 0;
}

void TARVO::enableSaveTHPFile(bool) { }

// --- dialog openers ---------------------------------------------------------

void TARVO::technicalSupport()
{
    showDialog(::technicalSupport);
}
void TARVO::showFavoriteSetting()
{
    showDialog(favorite);
}
void TARVO::showGPSTool()
{
    showDialog(gpsToolDlg);
}
void TARVO::showTempControl()
{
    showDialog(tempControl);
}
void TARVO::showCFWControl()
{
    showDialog(cfwControl);
}
void TARVO::showPHDLink()
{
    showDialog(phdLink);
}
void TARVO::darkFrameCalibration()
{
    showDialog(frameToolCal);
}
void TARVO::showAbout()
{
    showDialog(aboutDlg);
}
void TARVO::showFITHeaderEditor()
{
    showDialog(fitHeader);
}

void TARVO::showCaptureDarkFrameTool()
{
    QMessageBox::information(this, tr("Note"),
                             tr("Dark frame required,Please cover the camera OR Chose the right filter wheel hole!"),
                             QMessageBox::Ok);
    if (ix.camStreamMode == StreamSingle)
        showDialog(darkFrameTool);
    else if (ix.camStreamMode == StreamLive)
        showDialog(frameToolCapCal);
    else
        writeLog("TARVOERROR | %s | %s | camStreamMode Value Error!", __FILE__, "showCaptureDarkFrameTool");
}

// --- image context menu -----------------------------------------------------

void TARVO::on_label_ImgShow_customContextMenuRequested(QPoint)
{
    // Only a good frame of the current mode: the save routes write that frame.
    if (ix.workMode != ix.frameMode || ix.frameStatus != FrameReady)
        return;
    delete imageContextMenu;
    imageContextMenu = new QMenu(ui->label_ImgShow);
    struct Entry {
        const char* text;
        const char* slot;
    };
    const Entry entries[] = {
        {QT_TR_NOOP("Go Focus Center"), SLOT(goFocusCenter())},
        {QT_TR_NOOP("Save FIT"), SLOT(saveAsFIT())},
        {QT_TR_NOOP("Save BMP"), SLOT(saveAsBMP())},
        {QT_TR_NOOP("Save JPG"), SLOT(saveAsJPG())},
        {QT_TR_NOOP("Save PNG"), SLOT(saveAsPNG())},
        {QT_TR_NOOP("Save TIF"), SLOT(saveAsTIF())},
        {QT_TR_NOOP("Open Last Saved Folder"), SLOT(openFolder())},
    };
    for (const Entry& e : entries) {
        QAction* action = imageContextMenu->addAction(tr(e.text));
        connect(action, SIGNAL(triggered()), this, e.slot);
    }
    imageContextMenu->exec(QCursor::pos());
}

void TARVO::goFocusCenter()
{
    mgrMenu->ui->head_focus->click();
}

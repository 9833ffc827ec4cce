/*
 * Lets the user pick calibration files and loads them into the buffers in ix that the live thread
 * applies to its frames. Those buffers are shared without a lock, so safety rests on order:
 * switchOn clears both switches, waits for a later frame, takes the current frame format, fills
 * the buffers and only then sets a switch. Files must match that format exactly.
 */
#include "planner/frameToolCal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>

#include "camera/liveCapThread.h"

#include "image/fitsFile.h"
#include "image/flatTable.h"
#include "app/logging.h"
#include "image/liveFrame.h"
#include "window/tarvo.h"
#include "app/ixState.h"
#include "ui_frameToolCal.h"

namespace {
// Longest wait for the live thread to end the frame it may be calibrating.
constexpr int kFreshFrameWaitMs = 2000;
// The button's text is also the dialog's state and names what the next click does: "Calibration
// ON" is shown while calibration is off. The click handler compares against it, so the form's
// initial text must be identical.
const QString kOnText = QStringLiteral("Calibration ON");
const QString kOffText = QStringLiteral("Calibration OFF");

// Reads a calibration file into dest when it matches the live frame's geometry
// and format exactly; false otherwise, with dest untouched and the two formats
// traced.
bool readCalibrationFile(const QString& path, const live::Format& f, uint8_t* dest)
{
    uint32_t w = 0, h = 0, bpp = 0, channels = 0;
    QString why;
    if (FITRead_Format(path, FitsFrameFormat {f.width, f.height, f.bpp, f.channels}, w, h, bpp, channels, dest, &why) ==
        0)
        return true;
    writeLog("TARVOWARNING | %s | %s | calibration file refused: %s", __FILE__, "readCalibrationFile",
             qUtf8Printable(why));
    return false;
}

// The live frame can be calibrated and its data fits the calibration buffers.
// A 16-bit colour frame (6 bytes a pixel) fits neither, so it is refused here
// before any file is read into them.
bool liveFrameFitsCalibration(const live::Format& f)
{
    if (!liveCalibrationFormat(f.bpp, f.channels)) {
        writeLog("TARVOWARNING | %s | %s | live frames of %u bits and %u channels are not calibrated", __FILE__,
                 "liveFrameFitsCalibration", unsigned(f.bpp), unsigned(f.channels));
        return false;
    }
    // Computed in 64 bits. A format without pixels gives 0 bytes and is refused. The dark buffer
    // is measured in bytes and the flat table in samples: a 16-bit mono frame of 1000 x 1000 needs
    // 2000000 bytes but 1000000 entries.
    const uint64_t bytes = frameBytes(f.width, f.height, f.bpp, f.channels);
    const uint64_t samples = frameSamples(f.width, f.height, f.channels);
    return bytes > 0 && bytes <= ix.darkFrame.bytes() && samples <= ix.flatFrame.size;
}
}  // namespace

FrameToolCal::FrameToolCal(QWidget* parent) : QDialog(parent), ui(new Ui::FrameToolCal)
{
    // setupUi also connects the on_... slots by widget name, so renaming a widget in the form
    // silently disconnects its slot.
    ui->setupUi(this);
}

FrameToolCal::~FrameToolCal()
{
    delete ui;
}

void FrameToolCal::refuse(const QString& text)
{
    QMessageBox::critical(this, tr("Warning"), text);
}

void FrameToolCal::on_rBtn_FrameCal_toggled(bool checked)
{
    // toggled also fires for the button being switched off; the newly checked one sets up the
    // controls.
    if (!checked)
        return;
    for (QWidget* w : {static_cast<QWidget*>(ui->label_Dark), static_cast<QWidget*>(ui->lineEdit_Dark),
                       static_cast<QWidget*>(ui->pBtn_SelectDark), static_cast<QWidget*>(ui->label_Flat),
                       static_cast<QWidget*>(ui->lineEdit_Flat), static_cast<QWidget*>(ui->pBtn_SelectFlat),
                       static_cast<QWidget*>(ui->label_Bias), static_cast<QWidget*>(ui->lineEdit_Bias),
                       static_cast<QWidget*>(ui->pBtn_SelectBias)})
        w->setEnabled(true);
}

void FrameToolCal::on_rBtn_DarkCal_toggled(bool checked)
{
    if (!checked)
        return;
    for (QWidget* w : {static_cast<QWidget*>(ui->label_Dark), static_cast<QWidget*>(ui->lineEdit_Dark),
                       static_cast<QWidget*>(ui->pBtn_SelectDark)})
        w->setEnabled(true);
    // Only the controls are disabled. Flat and bias paths already chosen are kept for a return to
    // full calibration, and switchOn ignores them in dark mode.
    for (QWidget* w : {static_cast<QWidget*>(ui->label_Flat), static_cast<QWidget*>(ui->lineEdit_Flat),
                       static_cast<QWidget*>(ui->pBtn_SelectFlat), static_cast<QWidget*>(ui->label_Bias),
                       static_cast<QWidget*>(ui->lineEdit_Bias), static_cast<QWidget*>(ui->pBtn_SelectBias)})
        w->setEnabled(false);
}

void FrameToolCal::selectFile(const QString& kind, QString& path, QLineEdit* edit)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir().mkpath(desktop);
    QString start = desktop + QStringLiteral("/TARVO Captures/") + kind + QLatin1Char('/');
    if (!QDir(start).exists())
        start = desktop;
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Open"), start, tr("FITS Files(*.fit *.fits)"));
    // Cancelling keeps the earlier choice.
    if (chosen.isEmpty())
        return;
    // The full path goes to the member that switchOn reads; the line edit shows just the file
    // name.
    path = chosen;
    edit->setText(QFileInfo(chosen).fileName());
}

void FrameToolCal::on_pBtn_SelectDark_clicked()
{
    selectFile(QStringLiteral("Dark"), darkFilePath, ui->lineEdit_Dark);
}

void FrameToolCal::on_pBtn_SelectFlat_clicked()
{
    selectFile(QStringLiteral("Flat"), flatFilePath, ui->lineEdit_Flat);
}

void FrameToolCal::on_pBtn_SelectBias_clicked()
{
    selectFile(QStringLiteral("Bias"), biasFilePath, ui->lineEdit_Bias);
}

void FrameToolCal::waitForFreshFrame()
{
    const bool streaming = mainWindow && mainWindow->liveCapThread && mainWindow->liveCapThread->isRunning();
    // Nothing to wait for if no stream runs, if calibration was never switched off here (-1), or
    // if a frame has already arrived since.
    if (!streaming || frameCountAtOff < 0 || ix.fpsStats.frameCount.load() != frameCountAtOff)
        return;
    QElapsedTimer clock;
    clock.start();
    // Gives up after the time limit and lets the caller go on. Events are served meanwhile to keep
    // the window responsive.
    while (ix.fpsStats.frameCount.load() == frameCountAtOff && clock.elapsed() < kFreshFrameWaitMs) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
}

void FrameToolCal::on_pBtn_EnableCal_clicked()
{
    if (ui->pBtn_EnableCal->text() != kOnText) {
        ix.darkSubtractOn = 0;
        ix.flatCorrectOn = 0;
        // Taken after the switches are cleared, so a later count means that a frame has been
        // delivered since then.
        frameCountAtOff = ix.fpsStats.frameCount.load();
        ui->pBtn_EnableCal->setText(kOnText);
        return;
    }
    switchOn();
}

void FrameToolCal::switchOn()
{
    const bool darkOnly = ui->rBtn_DarkCal->isChecked();
    // Without the files the chosen mode needs, the click changes nothing, and calibration already
    // loaded is left alone.
    if (darkFilePath.isEmpty() || (!darkOnly && (flatFilePath.isEmpty() || biasFilePath.isEmpty())))
        return;

    // Both switches are clear from here on, so the live thread reads none of
    // the buffers while they are rewritten.
    ix.darkSubtractOn = 0;
    ix.flatCorrectOn = 0;
    waitForFreshFrame();
    // The size of the frames streaming now, as the live thread published it:
    // the calibration applies to frames of exactly this format.
    const live::Format f = live::Format::unpack(ix.liveFrameFormat);
    ix.calFrameFormat = f.pack();
    const bool fits = liveFrameFitsCalibration(f);

    if (darkOnly) {
        // A refusal leaves both switches clear and the button's text as it was, so the next click
        // tries again.
        if (!fits || !readCalibrationFile(darkFilePath, f, ix.darkFrame.get()))
            return;
        ix.darkSubtractOn = 1;
        ui->pBtn_EnableCal->setText(kOffText);
        return;
    }

    if (!fits || !readCalibrationFile(darkFilePath, f, ix.darkFrame.get())) {
        refuse(tr("Can not read dark FIT file"));
        return;
    }
    // Needed only to build the flat table, hence local; the live thread never sees them.
    FrameBuffer<uint8_t> flat, bias;
    const size_t bytes = size_t(frameBytes(f.width, f.height, f.bpp, f.channels));
    if (!flat.allocate(bytes) || !readCalibrationFile(flatFilePath, f, flat.get())) {
        refuse(tr("Can not read flat FIT file"));
        return;
    }
    if (!bias.allocate(bytes) || !readCalibrationFile(biasFilePath, f, bias.get())) {
        refuse(tr("Can not read bias FIT file"));
        return;
    }
    buildFlatTable(flat.get(), bias.get(), f.width, f.height, f.bpp, f.channels, ix.flatFrame.get(), ix.flatMean);
    // Set last, once dark, table and mean are complete. darkSubtractOn stays 0 in this mode
    // although a dark is loaded; flatCorrectOn is the only switch set.
    ix.flatCorrectOn = 1;
    ui->pBtn_EnableCal->setText(kOffText);
}

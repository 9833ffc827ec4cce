#include "planner/frameToolCal.h"

#include <QMessageBox>

#include "image/flatTable.h"
#include "image/liveFrame.h"
#include "app/ixState.h"
#include "ui_frameToolCal.h"

namespace {
const QString kOnText = QStringLiteral("Calibration ON");
const QString kOffText = QStringLiteral("Calibration OFF");

// Reads a calibration file into dest when it matches the live frame's geometry
// and format exactly; false otherwise, with dest untouched.
bool readCalibrationFile(const QString& path, uint8_t* dest)
{
    Q_UNUSED(path);
    Q_UNUSED(dest);
    // the FITS reader comes with the FITS files; until then no file can be read
    return false;
}

// The live frame can be calibrated and its data fits the calibration buffers.
// A 16-bit colour frame (6 bytes a pixel) fits neither, so it is refused here
// before any file is read into them.
bool liveFrameFitsCalibration(const live::Format& f)
{
    if (!liveCalibrationFormat(f.bpp, f.channels))
        return false;
    const uint64_t bytes = frameBytes(f.width, f.height, f.bpp, f.channels);
    const uint64_t samples = frameSamples(f.width, f.height, f.channels);
    return bytes > 0 && bytes <= ix.darkFrame.bytes() && samples <= ix.flatFrame.size;
}
}  // namespace

FrameToolCal::FrameToolCal(QWidget* parent) : QDialog(parent), ui(new Ui::FrameToolCal)
{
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

void FrameToolCal::on_pBtn_EnableCal_clicked()
{
    if (ui->pBtn_EnableCal->text() != kOnText) {
        ix.darkSubtractOn = 0;
        ix.flatCorrectOn = 0;
        ui->pBtn_EnableCal->setText(kOnText);
        return;
    }
    switchOn();
}

void FrameToolCal::switchOn()
{
    const bool darkOnly = ui->rBtn_DarkCal->isChecked();
    if (darkFilePath.isEmpty() || (!darkOnly && (flatFilePath.isEmpty() || biasFilePath.isEmpty())))
        return;

    // Both switches are clear from here on, so the live thread reads none of
    // the buffers while they are rewritten.
    ix.darkSubtractOn = 0;
    ix.flatCorrectOn = 0;
    // The size of the frames streaming now, as the live thread published it:
    // the calibration applies to frames of exactly this format.
    const live::Format f = live::Format::unpack(ix.liveFrameFormat);
    ix.calFrameFormat = f.pack();
    const bool fits = liveFrameFitsCalibration(f);

    if (darkOnly) {
        if (!fits || !readCalibrationFile(darkFilePath, ix.darkFrame.get()))
            return;
        ix.darkSubtractOn = 1;
        ui->pBtn_EnableCal->setText(kOffText);
        return;
    }

    if (!fits || !readCalibrationFile(darkFilePath, ix.darkFrame.get())) {
        refuse(tr("Can not read dark FIT file"));
        return;
    }
    FrameBuffer<uint8_t> flat, bias;
    const size_t bytes = size_t(frameBytes(f.width, f.height, f.bpp, f.channels));
    if (!flat.allocate(bytes) || !readCalibrationFile(flatFilePath, flat.get())) {
        refuse(tr("Can not read flat FIT file"));
        return;
    }
    if (!bias.allocate(bytes) || !readCalibrationFile(biasFilePath, bias.get())) {
        refuse(tr("Can not read bias FIT file"));
        return;
    }
    buildFlatTable(flat.get(), bias.get(), f.width, f.height, f.bpp, f.channels, ix.flatFrame.get(), ix.flatMean);
    ix.flatCorrectOn = 1;
    ui->pBtn_EnableCal->setText(kOffText);
}

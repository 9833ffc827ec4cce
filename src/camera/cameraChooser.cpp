/*
 * Lets the user pick a camera and read mode, then connects it, working directly on the global ix
 * and camHandle. offer saves the current settings and fills the list, which makes the selection
 * slot probe the first camera: open it, list its read modes, close it again. OK hands
 * connectChosenCamera to the host, which opens the camera a second time and keeps it open. If the
 * dialog hides before a camera has been opened that way, hideEvent puts the saved settings back.
 */
#include "camera/cameraChooser.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include <array>
#include <cstring>

#include "app/ixState.h"
#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "ui_cameraChooser.h"

const char* const kMakerHomePage = "https://www.kavrin.example/";

namespace {
// keep and putBack pair these with Restore::values by index, so both must go through this one
// order.
std::array<CameraControl*, 11> controls()
{
    return {&ix.ExpTime,  &ix.Gain,  &ix.Offset, &ix.DownloadSpeed, &ix.USBTraffic, &ix.Brightness,
            &ix.Contrast, &ix.Gamma, &ix.WBR,    &ix.WBG,           &ix.WBB};
}

QString modelOf(const QString& id)
{
    // Cuts at the last dash only: "A-B-123" gives "A-B", and an id without a dash is its own
    // model.
    const int dash = id.lastIndexOf(QLatin1Char('-'));
    return dash >= 0 ? id.left(dash) : id;
}
}  // namespace

CameraChooser::CameraChooser(QWidget* parent) : QDialog(parent), ui(new Ui::CameraChooser)
{
    // The generated setupUi also connects slots by name, so the on_..._ slots must keep matching
    // the object names in the form.
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CameraChooser::~CameraChooser()
{
    delete ui;
}

void CameraChooser::resetUI()
{
    // The form's texts include "No Camera" for the list's first entry.
    ui->retranslateUi(this);
}

// Saves only settings, and of each control only its value; ranges and last applied values are not
// part of the snapshot. A setting that a probe newly changes has to be added here and in putBack.
void CameraChooser::keep(Restore& r) const
{
    r.camId = ix.camId;
    r.camModel = ix.camModel;
    r.foundCam = ix.foundCam;
    r.camReadMode = ix.camReadMode;
    r.Bits = ix.Bits;
    r.ColorOnOff = ix.ColorOnOff;
    r.ConvertColor = ix.ConvertColor;
    r.DDR = ix.DDR;
    r.AMPV = ix.AMPV;
    const auto c = controls();
    for (size_t i = 0; i < c.size(); ++i)
        r.values[i] = c[i]->value;
}

void CameraChooser::putBack(const Restore& r)
{
    ix.camId = r.camId;
    ix.camModel = r.camModel;
    ix.foundCam = r.foundCam;
    ix.camReadMode = r.camReadMode;
    ix.Bits = r.Bits;
    ix.ColorOnOff = r.ColorOnOff;
    ix.ConvertColor = r.ConvertColor;
    ix.DDR = r.DDR;
    ix.AMPV = r.AMPV;
    const auto c = controls();
    for (size_t i = 0; i < c.size(); ++i)
        c[i]->value = r.values[i];
}

void CameraChooser::offer(const QStringList& cameraIds)
{
    keep(before_);
    restoreOnHide_ = true;
    // The clear reports an empty text, the insertion probes the first camera.
    ui->coBox_cameraChooser->clear();
    ui->coBox_cameraChooser->addItems(cameraIds);
    setWindowModality(Qt::ApplicationModal);
    show();
}

void CameraChooser::hideEvent(QHideEvent* event)
{
    // A probe loaded the settings of the camera it opened; without a
    // connection the next settings write must not file them under it.
    if (restoreOnHide_) {
        // Cleared first, so that a later hide without a new offer cannot put an outdated snapshot
        // back.
        restoreOnHide_ = false;
        putBack(before_);
    }
    QDialog::hideEvent(event);
}

QString CameraChooser::groupOfCurrentCamera() const
{
    // The stream mode is part of the name, so one model has separate settings for single and live:
    // "A-B" in live mode gives "A-B-1".
    return safeNamePart(ix.camModel) + QLatin1Char('-') + QString::number(ix.camStreamMode);
}

void CameraChooser::forgetReadModes()
{
    ix.readModeNames.clear();
    // Without the blocker, clearing the box would report index -1 to the read-mode slot, which
    // logs that as an error.
    const QSignalBlocker quiet(ui->comboBox_readmode);
    ui->comboBox_readmode->clear();
    if (!ix.foundCam)
        ix.camReadMode = 0;
}

void CameraChooser::on_coBox_cameraChooser_currentIndexChanged(QString text)
{
    const char* fn = "on_coBox_cameraChooser_currentIndexChanged";
    // Emptying the list reports an empty text: nothing to confirm then.
    ui->okBtn_cameraChooser->setEnabled(!text.isEmpty());
    if (text.isEmpty() || !host_)
        return;

    ix.camId = text;
    // Must precede the group lookup, since groupOfCurrentCamera builds the name from ix.camModel.
    ix.camModel = modelOf(ix.camId);
    // Set from this camera's group, so that a camera without one does not
    // keep the values the previous probe loaded.
    ix.foundCam = host_->hasIniGroup(groupOfCurrentCamera()) ? 1 : 0;
    if (ix.foundCam)
        host_->loadParasFromIni();

    setCamIdBuf(ix.camId.toLatin1());
    camHandle = sdk::OpenKAVRIN(camIdBuf);
    if (!camHandle) {
        // The list is emptied, but a read mode loaded from this camera's own settings group stays.
        forgetReadModes();
        return;
    }

    ix.readModeCount = 0;
    ix.readModeNames.clear();
    bool listed = false;
    if (!sdkHas(SdkEntry::GetKAVRINNumberOfReadModes)) {
        writeLog("TARVOWARNING | %s | %s | GetKAVRINNumberOfReadModes() Has No This Function!", __FILE__, fn);
    } else if (sdk::GetKAVRINNumberOfReadModes(camHandle, &ix.readModeCount) != 0 || ix.readModeCount == 0) {
        writeLog("TARVOWARNING | %s | %s | GetKAVRINNumberOfReadModes() Failed!", __FILE__, fn);
    } else {
        listed = true;
    }
    if (!listed) {
        forgetReadModes();
    } else {
        // Each entry carries its read-mode number: a name that cannot be read
        // is left out, so entries and numbers need not line up.
        QList<int> numbers;
        for (uint32_t i = 0; i < ix.readModeCount; ++i) {
            std::memset(ix.readModeNameBuf, 0, sizeof ix.readModeNameBuf);
            if (sdk::GetKAVRINReadModeName(camHandle, i, ix.readModeNameBuf) == 0) {
                // Forces an end to the text in case the name fills the whole buffer.
                ix.readModeNameBuf[sizeof ix.readModeNameBuf - 1] = 0;
                ix.readModeNames.append(QString::fromLatin1(ix.readModeNameBuf));
                numbers.append(int(i));
            }
        }
        // Blocks signals to the end of this branch. The first addItem on an empty box selects
        // entry 0, and the slot would then overwrite the read mode just loaded from the settings.
        const QSignalBlocker quiet(ui->comboBox_readmode);
        ui->comboBox_readmode->clear();
        for (int i = 0; i < ix.readModeNames.size(); ++i)
            ui->comboBox_readmode->addItem(ix.readModeNames.at(i), numbers.at(i));
        if (ix.readModeCount == 1) {
            writeLog("TARVO | %s | %s | camReadMode = 0", __FILE__, fn);
            // With a single mode the number can only be 0, whatever the settings held.
            ix.camReadMode = 0;
            ui->comboBox_readmode->setEnabled(false);
        } else {
            if (!ix.foundCam)
                ix.camReadMode = 0;
            ui->comboBox_readmode->setEnabled(true);
        }
        // Looks up by mode number, not by position. If that mode's name could not be read,
        // findData returns -1 and the box shows no selection while ix.camReadMode keeps its
        // number.
        ui->comboBox_readmode->setCurrentIndex(ui->comboBox_readmode->findData(ix.camReadMode));
    }

    if (sdk::CloseKAVRIN(camHandle) == KAVRIN_FAILURE)
        writeLog("TARVOWARNING | %s | %s | CloseKAVRIN() Failed!", __FILE__, fn);
    // Null again, because a probe leaves no camera open and a non-null camHandle means that one
    // is.
    camHandle = nullptr;
}

void CameraChooser::on_comboBox_readmode_currentIndexChanged(int index)
{
    writeLog("TARVO | %s | %s | index = %d", __FILE__, __FUNCTION__, index);
    if (index < 0) {
        writeLog("TARVOERROR | %s | %s | Index Value Error!", __FILE__, __FUNCTION__);
        return;
    }
    // With modes 0, 1 and 2 and the name of mode 1 unreadable, index 1 carries number 2. The index
    // itself serves only for an entry without a number.
    const QVariant number = ui->comboBox_readmode->itemData(index);
    ix.camReadMode = number.isValid() ? number.toInt() : index;
}

void CameraChooser::on_okBtn_cameraChooser_clicked()
{
    if (!host_)
        return;
    // Its message boxes run nested event loops: an unplug or a second click
    // meanwhile waits until this connect is done.
    host_->runConnectionWork([this] { connectChosenCamera(); });
}

// Runs as the host's connection work, possibly some time after the click, so it checks the state
// again and derives the model, group and id buffer afresh from ix.camId.
void CameraChooser::connectChosenCamera()
{
    const char* fn = "on_okBtn_cameraChooser_clicked";
    if (ix.camConnected || !isVisible())
        return;  // a connection came about another way while this one waited
    ix.camModel = modelOf(ix.camId);
    ix.foundCam = host_->hasIniGroup(groupOfCurrentCamera()) ? 1 : 0;
    setCamIdBuf(ix.camId.toLatin1());
    camHandle = sdk::OpenKAVRIN(camIdBuf);
    if (!camHandle) {
        qCritical("OpenKAVRIN: failure");
        QMessageBox::critical(this, tr("Warning"), tr("Camera Connect Failure!"), QMessageBox::Ok);
        return;
    }
    ix.camConnected = 1;
    // The camera is open: from here on it is this connection's, not a probe's.
    restoreOnHide_ = false;
    writeLog("TARVO | %s | %s | camReadMode = %d", __FILE__, fn, ix.camReadMode);
    // appliedReadMode changes only on success, so it does not claim a mode the camera refused.
    if (sdk::SetKAVRINReadMode(camHandle, uint32_t(ix.camReadMode)) == 0)
        ix.appliedReadMode = ix.camReadMode;
    else
        writeLog("TARVOWARNING | %s | %s | SetKAVRINReadMode() Failed!", __FILE__, fn);
    if (sdk::SetKAVRINStreamMode(camHandle, uint8_t(ix.camStreamMode)) != 0) {
        writeLog("TARVOWARNING | %s | %s | SetKAVRINStreamMode() Failed! | StreamMode = %d", __FILE__, fn,
                 ix.camStreamMode);
        QMessageBox::critical(this, tr("Error"), tr("Camera initialization failed!"), QMessageBox::Ok);
    }
    if (sdk::InitKAVRIN(camHandle) != 0) {
        qCritical("InitKAVRIN: failed");
        QMessageBox::critical(this, tr("Error"), tr("Camera can not connect as init failure!"), QMessageBox::Ok);
    }
    host_->prepareConnectedCamera();
    emit connect_camera();
    // Comes after the signal, so directly connected receivers of connect_camera have finished
    // before live streaming is started.
    if (ix.camStreamMode == StreamLive)
        host_->startChosenLiveStream();
}

void CameraChooser::on_cancelBtn_cameraChooser_clicked()
{
    close();
}

void CameraChooser::on_logo_cameraChooser_clicked()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerHomePage)));
}

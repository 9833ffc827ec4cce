/*
 * Lets the user scan for cameras, open one by index and query it, with the answers appended as
 * lines to a text box. The scan sets the index range for opening, and opening fills ownHandle_.
 * The queries go through activeHandle, which prefers the main window's camera. The dialog owns
 * ownHandle_ and gives it up through closeOwnCamera, however the dialog ends.
 */
#include "accessories/technicalSupport.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>

#include <cstring>

#include "accessories/deviceReadings.h"
#include "app/ixState.h"
#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "ui_technicalSupport.h"

namespace {
constexpr uint8_t kLowLevelRequest = 0xD5;
// No camera has more read modes; a larger count is a broken answer.
constexpr uint32_t kMaxReadModes = 64;

// Text the camera wrote into a buffer of `size` bytes, up to its zero or the buffer's end.
QString boundedLatin1(const char* buffer, size_t size)
{
    return QString::fromLatin1(buffer, int(qstrnlen(buffer, size)));
}
}  // namespace

TechnicalSupport::TechnicalSupport(QWidget* parent) : QDialog(parent), ui(new Ui::TechnicalSupport)
{
    ui->setupUi(this);
}

TechnicalSupport::~TechnicalSupport()
{
    closeOwnCamera();
    delete ui;
}

// A second call finds a null handle and does nothing, which matters because done, closeEvent and
// the destructor may all run for one dialog. The handle is cleared even after a failed close, so
// it is never closed twice.
void TechnicalSupport::closeOwnCamera()
{
    if (!ownHandle_)
        return;
    if (sdk::CloseKAVRIN(ownHandle_) != 0)
        TRACE_WARN("CloseKAVRIN() Failed!");
    ownHandle_ = nullptr;
}

// Accepting or rejecting the dialog, also with Escape, ends here, so the camera is released
// although the dialog object lives on.
void TechnicalSupport::done(int result)
{
    closeOwnCamera();
    QDialog::done(result);
}

void TechnicalSupport::closeEvent(QCloseEvent* event)
{
    closeOwnCamera();
    QDialog::closeEvent(event);
}

KavrinHandle TechnicalSupport::activeHandle() const
{
    return ix.camConnected ? camHandle : ownHandle_;
}

void TechnicalSupport::appendLine(const QString& text)
{
    // Plain text: ids and names come from the camera, never as markup.
    QTextCursor c(ui->textEdit->document());
    c.movePosition(QTextCursor::End);
    // The first text goes into the block an empty document already has; otherwise the output would
    // begin with a blank line.
    if (!ui->textEdit->document()->isEmpty())
        c.insertBlock();
    c.insertText(text);
}

void TechnicalSupport::on_pushButton_4_clicked()
{
    if (!cameraSdk.load())
        return;
    // A new initialisation would pull the resources from under an open camera.
    if (camHandle || ownHandle_)
        appendLine(QStringLiteral("InitKAVRINResource: skipped while a camera is open"));
    else if (sdk::InitKAVRINResource() == 0)
        appendLine(QStringLiteral("InitKAVRINResource: success"));
    else
        appendLine(QStringLiteral("InitKAVRINResource: failed"));
    const int32_t n = sdk::ScanKAVRIN();
    appendLine(QStringLiteral("find kavrin device:") + QString::number(n));
    // Indexes start at 0, so three cameras allow 0 to 2. When none is found the old maximum stays.
    if (n > 0)
        ui->spinBox->setMaximum(n - 1);
}

void TechnicalSupport::on_pushButton_clicked()
{
    if (!cameraSdk.load())
        return;
    if (ix.camConnected) {
        appendLine(tr("The camera is in use by the main window: disconnect it there first."));
        return;
    }
    char id[KAVRIN_ID_LEN];
    std::memset(id, 0, sizeof id);
    // A failed id query returns before closeOwnCamera, so a camera opened earlier by this dialog
    // stays open.
    if (sdk::GetKAVRINId(uint32_t(ui->spinBox->value()), id) != 0)
        return;
    id[sizeof id - 1] = 0;  // the open call takes it as a zero-terminated text
    appendLine(boundedLatin1(id, sizeof id));
    // One camera of our own at a time.
    closeOwnCamera();
    ownHandle_ = sdk::OpenKAVRIN(id);
}

void TechnicalSupport::on_pushButton_5_clicked()
{
    if (!cameraSdk.load())
        return;
    const KavrinHandle h = activeHandle();
    // Starts at 0 so that a query that writes nothing ends the method below.
    uint32_t count = 0;
    sdk::GetKAVRINNumberOfReadModes(h, &count);
    if (count == 0)
        return;
    // Bounds both the spin box and the loop: an answer of 200 becomes 64, and the highest index is
    // 63.
    count = std::min(count, kMaxReadModes);
    ui->spinBox_2->setMaximum(int(count) - 1);
    char name[KAVRIN_READMODE_NAME_LEN];
    for (uint32_t i = 0; i < count; ++i) {
        // Cleared for each mode, so that a name written without its zero does not end in remains
        // of the one before.
        std::memset(name, 0, sizeof name);
        if (sdk::GetKAVRINReadModeName(h, i, name) == 0)
            appendLine(boundedLatin1(name, sizeof name));
    }
}

void TechnicalSupport::on_pBtnLowLevelD5_clicked()
{
    if (!cameraSdk.load())
        return;
    const uint16_t index = vendorIndexFromText(ui->lineEditLowLevelD5Index->text());
    ServiceBlock data {};
    // The request goes to the main window's camera while that is connected, not to the one opened
    // here.
    sdk::KAVRINVendRequestRead(activeHandle(), kLowLevelRequest, 0, index, kServiceBlockBytes, data.data());
    appendLine(vendorDumpText(data));
}

void TechnicalSupport::on_pushButton_7_clicked() { }
void TechnicalSupport::on_TsButtonScanLibUsb_2_clicked() { }
void TechnicalSupport::on_TsButtonScanLibUsb_clicked() { }
void TechnicalSupport::on_TsButtonOpenDeviceLibUsb_clicked() { }
void TechnicalSupport::on_pBtnVendRead_clicked() { }
void TechnicalSupport::on_pBtnVenWrite_clicked() { }
void TechnicalSupport::on_pBtnBulkRead_clicked() { }
void TechnicalSupport::on_pBtnCloseDevice_clicked() { }

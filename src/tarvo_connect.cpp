// Camera connect and disconnect, window title and the connection slots.
#include "tarvo.h"

#include <QLabel>
#include <QMessageBox>

#include <cstring>

#include "cameraSdk.h"
#include "logging.h"

// Builds the title from the connection state in ix. Without a camera, the ID, versions, USB and
// connection fields all show "-".
void TARVO::updateWindowsTitle()
{
    TRACE_INFO("start");
    const uint32_t build = sdk::GetKAVRINSDKBuildVersion();
    QChar usb = QLatin1Char('-'), conn = QLatin1Char('-');
    if (ix.camConnected) {
        TRACE_INFO("GET SPEED");
        // The result is added to a character code: 0 shows as "2" and 1 as "3". The status below
        // is added to "0" and reads as a digit only from 0 to 9.
        usb = QChar(ushort('2' + sdk::GetCameraIsSuperSpeedFromID(camIdBuf)));
        conn = QChar(ushort('0' + sdk::GetCameraStatusFromID(camIdBuf)));
        if (sdk::IsKAVRINControlAvailable(camHandle, CAM_Sensor_ULVO_Status) != 0) {
            TRACE_INFO("skip ULVO check");
        } else {
            // Starts as zeros, so a read that fills in nothing ends in the first-byte-0 case: a
            // status bar text, not a message box.
            uint8_t block[KAVRIN_FLASH_BLOCK_LEN] = {};
            sdk::KAVRINReadInitConfigFlash(camHandle, block);
            if (block[0] == 'c' && block[1] == 'f' && block[2] == 'g') {
                // valid block
            } else if (block[0] == 0 || block[0] == 0xFF) {
                statusCount->setText(tr("can not verify flash"));
            } else {
                QMessageBox box(QMessageBox::NoIcon, QString(), tr("Camera [%1] Flash Error").arg(ix.camId),
                                QMessageBox::Ok);
                // exec() blocks until the box is closed, so the title is set only afterwards.
                box.exec();
            }
            // Tested whatever the first bytes held, so one call can show both boxes.
            if (block[15] == 1) {
                QMessageBox box(QMessageBox::NoIcon, QString(),
                                tr("Camera [%1] may not able to achieve maximum cooling power").arg(ix.camId),
                                QMessageBox::Ok);
                box.exec();
            } else {
                TRACE_INFO("skip ULVO warning");
            }
        }
    } else {
        const QString dash = QStringLiteral("-");
        ix.camId = ix.fpgaVersionA = ix.fpgaVersionB = ix.firmwareVersion = dash;
        // The labels may still be null, hence the test before clearing.
        for (QLabel* l : {statusExposure, statusTemperature, statusHumidity, statusPressure})
            if (l)
                l->clear();
    }
    setWindowTitle(tr("TARVO[") + buildDate + QStringLiteral("] Cam-ID: [") + ix.camId
                   + QStringLiteral("]   FPGA.A:[") + ix.fpgaVersionA + QStringLiteral("]  ")
                   + QStringLiteral("FPGA.B:[") + ix.fpgaVersionB + QStringLiteral("] FirmWare:[")
                   + ix.firmwareVersion + QStringLiteral("] USB[") + usb + QStringLiteral("] Conn[") + conn
                   + QStringLiteral("] Build[") + QString::number(build) + QStringLiteral("]"));
}

// Not built yet: these bodies are filled in with the connection.
void TARVO::showCameraChooser() {}
void TARVO::camera_connected() {}
void TARVO::camera_disconnected() {}

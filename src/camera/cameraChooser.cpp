#include "camera/cameraChooser.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/ixState.h"
#include "app/logging.h"
#include "ui_cameraChooser.h"

const char* const kMakerHomePage = "https://www.kavrin.example/";

CameraChooser::CameraChooser(QWidget* parent) : QDialog(parent), ui(new Ui::CameraChooser)
{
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

void CameraChooser::on_coBox_cameraChooser_currentIndexChanged(QString text)
{
    // Emptying the list reports an empty text: nothing to confirm then.
    ui->okBtn_cameraChooser->setEnabled(!text.isEmpty());
    // opening the camera briefly for its read modes needs the main window's
    // settings load and comes with it
}

void CameraChooser::on_comboBox_readmode_currentIndexChanged(int index)
{
    writeLog("TARVO | %s | %s | index = %d", __FILE__, __FUNCTION__, index);
    if (index < 0) {
        writeLog("TARVOERROR | %s | %s | Index Value Error!", __FILE__, __FUNCTION__);
        return;
    }
    ix.camReadMode = index;
}

void CameraChooser::on_okBtn_cameraChooser_clicked()
{
    // opening and starting the chosen camera needs the main window's connect
    // tail and comes with it
}

void CameraChooser::on_cancelBtn_cameraChooser_clicked()
{
    close();
}

void CameraChooser::on_logo_cameraChooser_clicked()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerHomePage)));
}

#include "accessories/favorite.h"

#include <QtDebug>

#include "camera/cameraSdk.h"
#include "app/ixState.h"
#include "ui_favorite.h"

Favorite::Favorite(QWidget* parent) : QDialog(parent), ui(new Ui::Favorite)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

Favorite::~Favorite()
{
    delete ui;
}

void Favorite::resetUI()
{
    ui->retranslateUi(this);
}

void Favorite::camera_connected()
{
    // trigger names and the capability groups come with the advanced settings
}

void Favorite::on_spinBox_calConstant_valueChanged(int value)
{
    ix.CalConstant = value;
}

void Favorite::on_comboBox_OSD_currentIndexChanged(int index)
{
    // Emptying the list before each refill reports -1: no mode is chosen then,
    // and -1 is no mode the camera knows, so nothing is sent.
    if (index < 0)
        return;
    if (!sdkHas(SdkEntry::EnableKAVRINImageOSD)) {
        qCritical("EnableKAVRINImageOSD: have no this function !");
        return;
    }
    if (sdk::EnableKAVRINImageOSD(camHandle, uint32_t(index)) != 0)
        qCritical("EnableKAVRINImageOSD: failed");
}

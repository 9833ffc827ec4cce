#include "camera/readMode.h"

#include <QListView>
#include <QTimer>
#include <QtDebug>

#include "camera/cameraSdk.h"
#include "app/ixState.h"
#include "ui_readMode.h"

ReadMode::ReadMode(QWidget* parent) : QDialog(parent), ui(new Ui::ReadMode)
{
    ui->setupUi(this);
    ui->comboBox_readmode->setView(new QListView(ui->comboBox_readmode));
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

ReadMode::~ReadMode()
{
    delete ui;
}

void ReadMode::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!autoConfirm)
        return;
    // An unattended start must not stop here. A dialog the user has already
    // confirmed or closed within the second is left alone.
    QTimer::singleShot(1000, this, [this] {
        if (isVisible())
            on_okpBtn_readmode_clicked();
    });
}

void ReadMode::on_comboBox_readmode_currentIndexChanged(int index)
{
    if (index != -1)
        ix.camReadMode = index;
    ui->okpBtn_readmode->setEnabled(index != -1);
}

void ReadMode::on_okpBtn_readmode_clicked()
{
    ui->comboBox_readmode->setEnabled(false);
    if (sdk::SetKAVRINReadMode(camHandle, uint32_t(ix.camReadMode)) != 0)
        qCritical("SetKAVRINReadMode: failed");
    ui->okpBtn_readmode->setEnabled(false);
    close();
}

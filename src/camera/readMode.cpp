/*
 * Lets the user pick a read mode, keeps the pick in ix.camReadMode and sends it to the camera on
 * confirmation. Showing the dialog with autoConfirm set starts a one-shot timer that confirms
 * through the same slot; hiding it stops the timer.
 */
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
    autoConfirmTimer_.setSingleShot(true);
    connect(&autoConfirmTimer_, &QTimer::timeout, this, [this] {
        if (isVisible())
            on_okpBtn_readmode_clicked();
    });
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
    // An unattended start must not stop here.
    autoConfirmTimer_.start(kAutoConfirmMs);
}

void ReadMode::hideEvent(QHideEvent* event)
{
    // The dialog serves every connect of the run: a second left over from
    // this showing must not confirm the next one early.
    autoConfirmTimer_.stop();
    QDialog::hideEvent(event);
}

void ReadMode::on_comboBox_readmode_currentIndexChanged(int index)
{
    if (index != -1) {
        // The mode number comes from the item's data; an item without data counts by its row, so
        // row 2 means mode 2.
        const QVariant number = ui->comboBox_readmode->itemData(index);
        ix.camReadMode = number.isValid() ? number.toInt() : index;
    }
    ui->okpBtn_readmode->setEnabled(index != -1);
}

void ReadMode::on_okpBtn_readmode_clicked()
{
    ui->comboBox_readmode->setEnabled(false);
    // A failed call is only logged: the dialog still closes and ix.camReadMode keeps the picked
    // number.
    if (sdk::SetKAVRINReadMode(camHandle, uint32_t(ix.camReadMode)) != 0)
        qCritical("SetKAVRINReadMode: failed");
    ui->okpBtn_readmode->setEnabled(false);
    close();
}

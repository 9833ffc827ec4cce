/*
 * Opens and closes the guiding link through the SDK with one button and reports the dither
 * settings chosen in the form. The member connected decides what the button does next, which
 * groups are enabled and whether dithering counts as on. A click flips it only after the SDK call
 * returned 0, and showLinkState then brings the widgets in line.
 */
#include "accessories/phdLink.h"

#include <QComboBox>
#include <QListView>
#include <QTimer>

#include "accessories/deviceReadings.h"
#include "camera/cameraSdk.h"
#include "ui_phdLink.h"

namespace {
constexpr int kLinkTimerMs = 500;
}

PHDLink::PHDLink(QWidget* parent) : QDialog(parent), ui(new Ui::PHDLink)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->comboBox_ditherLevel->setView(new QListView);
    ui->comboBox_settleRange->setView(new QListView);
    connected = false;
    showLinkState();
    aTimer = new QTimer(this);
    aTimer->setInterval(kLinkTimerMs);
    connect(aTimer, SIGNAL(timeout()), this, SLOT(aTimer_timeout()));
    aTimer->start();
}

PHDLink::~PHDLink()
{
    delete ui;
}

// Derives every link-dependent widget from connected, so it must run after each change of that
// member, as the constructor and the connect button do.
void PHDLink::showLinkState()
{
    ui->pBtn_connect->setText(connected ? tr("Disconnect") : tr("Connect"));
    ui->label_connInfo->setText(connected ? tr("Connection OK") : tr("No Connection"));
    ui->label_connInfo->setStyleSheet(connected ? QStringLiteral("color: rgb(0, 170, 0);")
                                                : QStringLiteral("color: rgb(170, 0, 0);"));
    ui->grpBox_durDownload->setEnabled(connected);
    ui->grpBox_ditherSetting->setEnabled(connected);
}

void PHDLink::on_pBtn_connect_clicked()
{
    if (!cameraSdk.load())
        return;
    // The state changes only when the SDK says the link went up or down.
    const uint32_t r = connected ? sdk::DisConnect2PHD2() : sdk::Connect2PHD2();
    if (r != 0)
        return;
    connected = !connected;
    showLinkState();
}

void PHDLink::on_pushButton_clicked() { }

void PHDLink::aTimer_timeout() { }

bool PHDLink::isDitherEnabled() const
{
    return connected && ui->comboBox_ditherLevel->currentIndex() != 0;
}

int PHDLink::ditherLevel() const
{
    return ditherLevelOf(ui->comboBox_ditherLevel->currentIndex());
}

double PHDLink::settleRange() const
{
    // With no entry selected there is no text to convert, so 0.1 is returned.
    if (ui->comboBox_settleRange->currentIndex() < 0)
        return 0.1;
    return settleRangeOf(ui->comboBox_settleRange->currentText());
}

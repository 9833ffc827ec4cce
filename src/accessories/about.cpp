#include "accessories/about.h"

#include <QFont>
#include <QtDebug>

#include "camera/cameraSdk.h"
#include "ui_about.h"

About::About(QWidget* parent, const QString& buildDate, const QString& versionText)
    : QDialog(parent), ui(new Ui::About), buildDate_(buildDate), versionText_(versionText)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont versionFont(QStringLiteral("Tahoma"), 11);
    versionFont.setBold(true);
    ui->label_version->setFont(versionFont);
    ui->label_release->setFont(QFont(QStringLiteral("Tahoma")));
    showVersionTexts();
}

About::~About()
{
    delete ui;
}

void About::showVersionTexts()
{
    ui->label_version->setText(tr("TARVO_Qt %1").arg(buildDate_));
    ui->label_release->setText(tr("Release on %1").arg(versionText_));
}

void About::resetUI()
{
    ui->retranslateUi(this);
    showVersionTexts();
    // Asked for presence first: an SDK without it leaves the form's plain line.
    if (!sdkHas(SdkEntry::GetKAVRINSDKVersion)) {
        qCritical("GetKAVRINSDKVersion: have no this function !");
        return;
    }
    uint32_t a = 0, b = 0, c = 0, d = 0;
    sdk::GetKAVRINSDKVersion(&a, &b, &c, &d);
    ui->label_SDKVERSION->setText(tr("with KAVRIN SDK Version:%1-%2-%3-%4").arg(a).arg(b).arg(c).arg(d));
}

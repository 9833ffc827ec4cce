/*
 * Shows an about dialog with version texts, two web links and, after resetUI, the SDK version.
 * Both constructors share the form setup; the longer one also sets fonts and links. The version
 * strings stay in members so that they can be written again after a retranslation.
 */
#include "accessories/about.h"

#include <QDesktopServices>
#include <QFont>
#include <QUrl>
#include <QtDebug>

#include "camera/cameraSdk.h"
#include "ui_about.h"

const char* const About::kWebSite = "https://www.kavrin.example";
const char* const About::kForum = "https://forum.kavrin.example";

namespace {
QString linkParagraph(const QString& label, const char* address)
{
    const QString a = QString::fromLatin1(address);
    // The two-argument arg() substitutes in one pass, so a percent sign in the label is not taken
    // for a placeholder. The address fills both %2 places, as target and as visible text.
    return QStringLiteral("<p>%1<a href=\"%2\"><span style=\"text-decoration: underline; color:#ECECEC;\">%2</span>"
                          "</a></p>")
        .arg(label.toHtmlEscaped(), a.toHtmlEscaped());
}
}  // namespace

void About::buildForm()
{
    ui->setupUi(this);
    // Must follow setupUi, which gives the form the size that is frozen here.
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

About::About(QWidget* parent) : QDialog(parent), ui(new Ui::About)
{
    buildForm();
}

About::About(QWidget* parent, const QString& buildDate, const QString& versionText)
    : QDialog(parent), ui(new Ui::About), buildDate_(buildDate), versionText_(versionText)
{
    buildForm();
    QFont versionFont(QStringLiteral("Tahoma"), 11);
    versionFont.setBold(true);
    ui->label_version->setFont(versionFont);
    ui->label_release->setFont(QFont(QStringLiteral("Tahoma")));
    ui->label_rights->setFont(QFont(QStringLiteral("Tahoma")));
    showVersionTexts();
    ui->label_website->setText(linkParagraph(tr("KAVRIN WebSite: "), kWebSite));
    ui->label_forum->setText(linkParagraph(tr("KAVRIN Discuss Forum: "), kForum));
}

About::~About()
{
    // The Ui object is no QObject child, so Qt's parent ownership does not free it.
    delete ui;
}

void About::showVersionTexts()
{
    ui->label_version->setText(tr("TARVO_Qt %1").arg(buildDate_));
    ui->label_release->setText(tr("Release on %1").arg(versionText_));
}

void About::on_pBtn_ok_about_clicked()
{
    close();
}

void About::on_pBtn_logo_about_clicked()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebSite)));
}

void About::resetUI()
{
    // Puts the form's own texts back into the labels, so the version texts have to be written
    // after it.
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

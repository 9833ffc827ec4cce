#pragma once
// The About dialog: program version, release date and the SDK version in use.
#include <QDialog>
#include <QString>

namespace Ui {
class About;
}

class About : public QDialog {
    Q_OBJECT

public:
    // buildDate is shown as the program version, versionText as the release.
    About(QWidget* parent, const QString& buildDate, const QString& versionText);
    explicit About(QWidget* parent);
    ~About() override;

    // The maker's addresses, settings of this build.
    static const char* const kWebSite;
    static const char* const kForum;

    Ui::About* ui;

private slots:
    void on_pBtn_ok_about_clicked();
    void on_pBtn_logo_about_clicked();

public slots:
    // Texts again after a language change, with the SDK version line.
    void resetUI();

private:
    void buildForm();
    void showVersionTexts();

    QString buildDate_;
    QString versionText_;
};

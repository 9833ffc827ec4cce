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
    ~About() override;

    Ui::About* ui;

public slots:
    // Texts again after a language change, with the SDK version line.
    void resetUI();

private:
    void showVersionTexts();

    QString buildDate_;
    QString versionText_;
};

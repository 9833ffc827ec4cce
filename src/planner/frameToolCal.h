#pragma once
// The live calibration dialog: dark subtraction, or dark and flat correction,
// of every live frame from chosen FITS files.
#include <QDialog>
#include <QString>

#include <cstdint>

namespace Ui {
class FrameToolCal;
}

class FrameToolCal : public QDialog {
    Q_OBJECT

public:
    explicit FrameToolCal(QWidget* parent = nullptr);
    ~FrameToolCal() override;

    Ui::FrameToolCal* ui;
    // Full paths of the chosen files; empty until chosen.
    QString darkFilePath;
    QString flatFilePath;
    QString biasFilePath;

private slots:
    void on_pBtn_EnableCal_clicked();

private:
    void switchOn();
    void refuse(const QString& text);
};

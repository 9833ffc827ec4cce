#pragma once
// The live calibration dialog: dark subtraction, or dark and flat correction,
// of every live frame from chosen FITS files.
#include <QDialog>
#include <QString>

class QLineEdit;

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

    // Live frames delivered when calibration was last switched off; a new
    // switching on waits for a later frame before it rewrites the buffers.
    int32_t frameCountAtOff = -1;

public slots:
    void on_rBtn_FrameCal_toggled(bool checked);
    void on_rBtn_DarkCal_toggled(bool checked);
    void on_pBtn_SelectDark_clicked();
    void on_pBtn_SelectFlat_clicked();
    void on_pBtn_SelectBias_clicked();
    void on_pBtn_EnableCal_clicked();

private:
    void switchOn();
    void refuse(const QString& text);
    void selectFile(const QString& kind, QString& path, QLineEdit* edit);
    // Waits (bounded) until the live thread has finished the frame it may have
    // been calibrating when the switches went off.
    void waitForFreshFrame();
};

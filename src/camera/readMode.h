#pragma once
// The read-mode dialog of a direct connect: the user picks one of the camera's
// read modes; with autoConfirm it confirms itself a second after it shows.
#include <QDialog>
#include <QTimer>

namespace Ui {
class ReadMode;
}

class ReadMode : public QDialog {
    Q_OBJECT

public:
    explicit ReadMode(QWidget* parent = nullptr);
    ~ReadMode() override;

    Ui::ReadMode* ui;
    // Set by the connect from the autoConnectLive start-up switch before showing.
    bool autoConfirm = false;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_comboBox_readmode_currentIndexChanged(int index);
    void on_okpBtn_readmode_clicked();

private:
    static constexpr int kAutoConfirmMs = 1000;  // unattended confirmation, after the dialog shows
    QTimer autoConfirmTimer_;
};

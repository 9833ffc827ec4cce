#pragma once
// The USB debugging dialog: scan, open by index, read modes and the 0xD5
// vendor request, each result appended to its text box. It keeps a camera of
// its own apart from the main window's and never changes that connection.
#include <QDialog>

#include "kavrin.h"

namespace Ui {
class TechnicalSupport;
}

class TechnicalSupport : public QDialog {
    Q_OBJECT

public:
    explicit TechnicalSupport(QWidget* parent = nullptr);
    ~TechnicalSupport() override;

    // Closes the camera this dialog opened, if any (the main window's connect
    // calls it before opening its own).
    void closeOwnCamera();
    KavrinHandle ownHandle() const { return ownHandle_; }

    Ui::TechnicalSupport* ui;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_7_clicked();
    void on_TsButtonScanLibUsb_2_clicked();
    void on_TsButtonScanLibUsb_clicked();
    void on_TsButtonOpenDeviceLibUsb_clicked();
    void on_pBtnVendRead_clicked();
    void on_pBtnVenWrite_clicked();
    void on_pBtnBulkRead_clicked();
    void on_pBtnCloseDevice_clicked();
    void on_pBtnLowLevelD5_clicked();

private:
    // The camera the buttons act on: the main window's while it has one, else this dialog's.
    KavrinHandle activeHandle() const;
    void appendLine(const QString& text);

    KavrinHandle ownHandle_ = nullptr;
};

#pragma once
// The camera chooser: lists the connected cameras when a scan finds several,
// probes the selected one for its read modes and connects the chosen one.
#include <QDialog>
#include <QString>

namespace Ui {
class CameraChooser;
}

class CameraChooser : public QDialog {
    Q_OBJECT

public:
    explicit CameraChooser(QWidget* parent = nullptr);
    ~CameraChooser() override;

    Ui::CameraChooser* ui;

signals:
    // A camera is open and its capabilities are read.
    void connect_camera();

public slots:
    void resetUI();

private slots:
    void on_coBox_cameraChooser_currentIndexChanged(QString text);
    void on_comboBox_readmode_currentIndexChanged(int index);
    void on_okBtn_cameraChooser_clicked();
    void on_cancelBtn_cameraChooser_clicked();
    void on_logo_cameraChooser_clicked();
};

// The page the logo button opens.
extern const char* const kMakerHomePage;

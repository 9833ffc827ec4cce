#pragma once
// The advanced camera settings dialog: on-screen display, overscan constant,
// and the buttons the main window wires to its sensor service actions.
#include <QDialog>

namespace Ui {
class Favorite;
}

class Favorite : public QDialog {
    Q_OBJECT

public:
    explicit Favorite(QWidget* parent = nullptr);
    ~Favorite() override;

    Ui::Favorite* ui;

public slots:
    void resetUI();
    void camera_connected();

private slots:
    void on_spinBox_calConstant_valueChanged(int value);
    void on_comboBox_OSD_currentIndexChanged(int index);
};

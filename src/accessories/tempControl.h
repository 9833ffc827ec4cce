#pragma once
// The cooler dialog: cooler mode, power and target temperature, humidity and
// pressure read-outs and their chart. It calls no SDK entry itself: the main
// window's temperature timer reads its sliders and writes its read-outs.
#include <QDialog>

namespace Ui {
class TempControl;
}

class TempControl : public QDialog {
    Q_OBJECT

public:
    // showPid shows the PID tuning row; the main window passes 0.
    TempControl(QWidget* parent, int showPid);
    explicit TempControl(QWidget* parent);
    ~TempControl() override;

    Ui::TempControl* ui;

private slots:
    void on_vSlider_temp_tempCotrol_valueChanged(int value);
    void on_vSlider_power_tempControl_valueChanged(int value);
    void on_vSlider_Humidity_tempCotrol_valueChanged(int value);

public slots:
    void resetUI();

private slots:
    void on_rBtn_TECOFF_toggled(bool checked);
    void on_rBtn_manuel_toggled(bool checked);
    void on_rBtn_autoControl_toggled(bool checked);
    void on_vSlider_Press_tempCotrol_valueChanged(int value);

private:
    void buildForm();
};

// The empty temperature chart: the black image with its grid.
QImage emptyTemperatureChart();

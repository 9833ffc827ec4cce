#pragma once
// The advanced camera settings dialog ("Advantage Setting"): trigger input and
// output, USB traffic, fine tune, on-screen display, GPS, the overscan
// constant, global reset and the sensor service pages. It shows only what the
// connected camera offers. The main window handles its calibrate-frame,
// chip-temperature and pump buttons; the temperature timer reads cBox_TEC.
#include <QDialog>

namespace Ui {
class Favorite;
}

class Favorite : public QDialog {
    Q_OBJECT

public:
    explicit Favorite(QWidget* parent = nullptr);
    ~Favorite() override;

    // Sends the "9979" page's four values to the camera.
    void apply9979FineTone();
    void setFineToneTabsVisible(bool visible);
    void setShutterHeatingVisible(bool visible);

    Ui::Favorite* ui;

public slots:
    // A negative value stands for "the slider's current value".
    void setFineToneValue(int value1, int value2, int value3, int value4, int value5, int value6, int value7,
                          int value8);

private slots:
    void on_hSlider_1_favorite_valueChanged(int value);
    void on_hSlider_2_favorite_valueChanged(int value);
    void on_hSlider_3_favorite_valueChanged(int value);
    void on_hSlider_4_favorite_valueChanged(int value);
    void on_hSlider_5_favorite_valueChanged(int value);
    void on_hSlider_6_favorite_valueChanged(int value);
    void on_hSlider_7_favorite_valueChanged(int value);
    void on_hSlider_8_favorite_valueChanged(int value);

public slots:
    void resetUI();

private slots:
    void on_saveFineTone_favorite_clicked();
    void on_hSlider_1_favorite_9979_valueChanged(int value);
    void on_hSlider_2_favorite_9979_valueChanged(int value);
    void on_hSlider_3_favorite_9979_valueChanged(int value);
    void on_cBox_SHPorSHD_9979_toggled(bool checked);
    void on_cBox_trigIn_clicked(bool checked);
    void on_spinBox_usbtraffic_valueChanged(int value);

public slots:
    void camera_connected();

private slots:
    void on_spinBox_calConstant_valueChanged(int value);
    void on_cBox_GPS_clicked(bool checked);
    void on_comboBox_OSD_currentIndexChanged(int index);
    void on_pushButton_sensor_ulvo_clicked();
    void on_pushButton_retrain_clicked();
    void on_pushButton_sensor_ulvo_getFlash_clicked();
    void on_pushButton_sensor_ulvo_resetFlash_clicked();
    void on_pushButton_sensor_ulvo_testError_clicked();
    void on_pushButton_sensor_ulvo_erase_flash_clicked();
    void on_pushButton_sensor_ulvo_debug_d3_clicked();
    void on_checkBox_debug_stateChanged(int state);
    void on_checkBox_Is_Test_stateChanged(int state);
    void on_checkBox_temperature_timer_stateChanged(int state);
    void on_comBox_Interface_currentIndexChanged(int index);
    void on_cBox_trigOut_clicked(bool checked);
    void on_ckBox_EnGlobalReset_stateChanged(int state);

private:
    void readTriggerInterfaces();
    // The ULVO page's check: the camera offers its status control; the refusal
    // line is written when it does not (or no camera is open).
    bool ulvoAvailable();
};

#pragma once
// The GPS dialog: GPS settings of the camera, sent as they are chosen, and
// the GPS data of the last frame's head.
#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

namespace Ui {
class gpsTool;
}

class gpsTool : public QDialog {
    Q_OBJECT

public:
    explicit gpsTool(QWidget* parent = nullptr);
    ~gpsTool() override;

    // Seconds since 1995-10-10 00:00:00 (floating point, negative before it).
    static double utcToSeconds(int year, int month, int day, int hour, int minute, int second);
    // The nine-digit start and end positions and the slave flag, from the form.
    uint32_t startPosition() const;
    uint32_t endPosition() const;
    uint8_t slaveFlag() const;

    Ui::gpsTool* ui;

public slots:
    void on_comBox_GPSOnOff_currentTextChanged(const QString& text);
    void on_comBox_GPSFreq_currentTextChanged(const QString& text);
    void on_comBox_GPSSlaveOnOff_currentTextChanged(const QString& text);
    void on_pBtn_GPSSetUTC_clicked();
    // Decodes the head at the start of ix.frameHeader into the labels.
    void updateGPSInfo();
    void on_comBox_LEDCalMode_currentTextChanged(const QString& text);
    void on_spBox_GPSStart1_valueChanged(int);
    void on_spBox_GPSStart2_valueChanged(int);
    void on_spBox_GPSStart3_valueChanged(int);
    void on_spBox_GPSStart4_valueChanged(int);
    void on_spBox_GPSStart5_valueChanged(int);
    void on_spBox_GPSStart6_valueChanged(int);
    void on_spBox_GPSStart7_valueChanged(int);
    void on_spBox_GPSStart8_valueChanged(int);
    void on_spBox_GPSStart9_valueChanged(int);
    void on_spBox_GPSEnd1_valueChanged(int);
    void on_spBox_GPSEnd2_valueChanged(int);
    void on_spBox_GPSEnd3_valueChanged(int);
    void on_spBox_GPSEnd4_valueChanged(int);
    void on_spBox_GPSEnd5_valueChanged(int);
    void on_spBox_GPSEnd6_valueChanged(int);
    void on_spBox_GPSEnd7_valueChanged(int);
    void on_spBox_GPSEnd8_valueChanged(int);
    void on_spBox_GPSEnd9_valueChanged(int);
    void on_pBtnCloseTool_clicked();
    // A camera with the GPS control starts with its heads not copied: the
    // GPS mode combo shows that again.
    void camera_connected();

private:
    // SDK calls are made only for an open camera.
    bool canSend() const;
    void sendStartPosition();
    void sendEndPosition();
};

// The slave-mode seconds and exposure (microseconds) Set UTC sends; nothing
// when the date lies before the epoch or the values do not fit 32 bits.
struct SlaveModeTime {
    uint32_t seconds = 0;
    uint32_t exposureUs = 0;
};
std::optional<SlaveModeTime> slaveModeTime(int year, int month, int day, int hour, int minute, int second, int exposure,
                                           const QString& unit);

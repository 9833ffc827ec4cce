#pragma once
// The calibration-frame capture dialog of the live stream: averages a number
// of live frames into one dark, flat or bias file. The averaging itself runs in
// the main window's save slot, which calls finishCalCapture at the end.
#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QTimer;

namespace Ui {
class FrameToolCapCal;
}

class FrameToolCapCal : public QDialog {
    Q_OBJECT

public:
    enum CalKind { CalDark = 0, CalFlat = 1, CalBias = 2 };

    explicit FrameToolCapCal(QWidget* parent = nullptr);
    ~FrameToolCapCal() override;

    // The three kind buttons, the frame count and Start: locked while capturing.
    void disableControls();
    // The averaged file is written: restores a bias capture's exposure and
    // unlocks the controls.
    void finishCalCapture();

    // Ends a capture that cannot finish (stream stopped, camera gone, live
    // thread replaced): releases the route, restores the exposure, unlocks the
    // controls and tells the user in the main window's status bar.
    void abandonCalCapture(const QString& why);
    bool capturing() const { return capturing_; }

    // Kind of frame to capture (CalKind); only the kind buttons change it.
    int calKind = CalDark;
    // Folder of the last written calibration file; empty until one is written.
    QString saveFolder;
    Ui::FrameToolCapCal* ui;

private slots:
    void on_btnStartDarkCap_clicked();
    void on_radioButton_CapCalDark_clicked();
    void on_radioButton_CapCalFlat_clicked();
    void on_radioButton_CapCalBias_clicked();
    void on_pushButton_OpenCalSaveDir_clicked();

private:
    void setControlsEnabled(bool enabled);
    void checkCapture();

    QTimer* watchdog_ = nullptr;
    QElapsedTimer captureClock_;  // since the last frame the capture summed
    // The longest the frame waited for may take: the longest frame period
    // of the exposures in use since the wait began, plus the margin. The
    // user may change the exposure while a capture runs, and the frame in
    // flight may be one exposed before the change.
    qint64 frameLimitMs();

    qint64 waitPeriodMs_ = 0;  // longest frame period since the current wait began, in ms
    int framesSeen_ = 0;
    QObject* captureThread_ = nullptr;  // the live thread the capture started on
    bool capturing_ = false;
};

#pragma once
// The camera chooser: lists the connected cameras when a scan finds several,
// probes the selected one for its read modes and connects the chosen one.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

namespace Ui {
class CameraChooser;
}

class CameraChooser : public QDialog {
    Q_OBJECT

public:
    // What the chooser needs of the main window's connection work. The main
    // window provides it; the chooser never reaches above its own folder.
    class Host {
    public:
        virtual bool hasIniGroup(const QString& group) const = 0;
        virtual bool loadParasFromIni() = 0;
        // Runs `work` at once when no connect, disconnect or re-open runs,
        // otherwise right after the running one.
        virtual void runConnectionWork(std::function<void()> work) = 0;
        // The connect's shared tail up to the signal: zoom mode, image view,
        // on-screen-display modes and the capability read-out.
        virtual void prepareConnectedCamera() = 0;
        // The live start that follows the signal of a live connect.
        virtual void startChosenLiveStream() = 0;

    protected:
        ~Host() = default;
    };

    explicit CameraChooser(QWidget* parent = nullptr);
    ~CameraChooser() override;

    void setHost(Host* host) { host_ = host; }
    // Fills the camera list (which probes the first camera) and shows the
    // dialog application-modal without waiting. Closing it without a
    // connection puts back the camera identity and the settings the probes
    // loaded.
    void offer(const QStringList& cameraIds);

    Ui::CameraChooser* ui;

signals:
    // A camera is open and its capabilities are read.
    void connect_camera();

public slots:
    void resetUI();

protected:
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_coBox_cameraChooser_currentIndexChanged(QString text);
    void on_comboBox_readmode_currentIndexChanged(int index);
    void on_okBtn_cameraChooser_clicked();
    void on_cancelBtn_cameraChooser_clicked();
    void on_logo_cameraChooser_clicked();

private:
    void connectChosenCamera();
    // Read mode of a probe that could not list the modes: the stored one when
    // the camera has a settings group, else 0; the list is emptied.
    void forgetReadModes();
    QString groupOfCurrentCamera() const;

    // What a probe may change and Cancel puts back.
    struct Restore {
        QString camId, camModel;
        uint8_t foundCam = 0;
        int32_t camReadMode = 0, Bits = 0;
        uint8_t ColorOnOff = 0, ConvertColor = 0, DDR = 0, AMPV = 0;
        double values[11] = {};
    };
    void keep(Restore& r) const;
    void putBack(const Restore& r);

    Host* host_ = nullptr;
    Restore before_;
    bool restoreOnHide_ = false;
};

// The page the logo button opens.
extern const char* const kMakerHomePage;

#pragma once
#include <QHash>
#include <QList>
// The camera-control side panel: nine collapsible sections (Preview, Focus,
// Capture for single frames; Save Image, Image Format, Camera Setup, Image Setup
// for the live stream; Screen View and Histogram for both). The three work-mode
// heads form an accordion that also chooses ix.workMode.

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

#include "camera/singleFrameSettings.h"

class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;

namespace Ui {
class ManagementMenu;
}

class ManagementMenu : public QWidget {
    Q_OBJECT

public:
    explicit ManagementMenu(QWidget* parent = nullptr);
    ~ManagementMenu() override;

    // The main window and the planner drive the panel's widgets directly.
    Ui::ManagementMenu* ui = nullptr;
    // Exposure-preset context menu of the capture exposure slider; made anew at
    // each right click.
    QMenu* presetMenu = nullptr;
    // Colour-combo text last chosen by the user, restored when binning returns to 1x1.
    QString lastBayer;
    // Sections that were open when a read-mode, binning or format switch closed them.
    bool saveWasOpen = false;
    bool cameraSetupWasOpen = false;
    bool imageSetupWasOpen = false;
    bool screenViewWasOpen = false;
    bool histWasOpen = false;

    // The capture exposure unit. This is the one place that changes it, and it
    // sets the unit button's text with it; the exposure handlers read the unit,
    // never the (translated) text.
    void setCaptureExpUnit(singleframe::ExpUnit unit);
    singleframe::ExpUnit captureExpUnit() const { return captureExpUnit_; }
    // Capture exposure in a unit, as the plan executor sets it: the unit, then
    // the slider, and the exposure stored from the slider even when the slider
    // already showed that number in the other unit.
    void setCaptureExposure(singleframe::ExpUnit unit, int value);

    // The three overlay buttons of Preview show their switches (ix.showCross,
    // showGrid, showCircle): the "on" symbol or the translated name.
    void showOverlaySwitches();
    // The coarse/fine button and the four stretch step buttons show the step
    // chosen by the button's checked state.
    void showStretchStep();

    // The nine section heads, top to bottom.
    QList<QPushButton*> heads() const;

    // Closes the camera and opens it again with the wanted read mode, binning
    // and bit depth (the callers have stopped the live stream or the
    // exposure); 0 when it is open and set up, 1 when a step failed.
    int SwitchReadmodeBinFormat();
    // Sends every stored control value again after a re-open; 0, or 1 at the
    // first value the camera refuses.
    int ResetParameters();
    // Clean-up of a failed live switch before the disconnect: forgets what was
    // applied, stops what runs, closes the camera and writes the settings.
    void resetCameraAndSave();

signals:
    void switchWorkMode(int workmode);

public slots:
    void resetUI();
    void camera_connected();
    void camera_disconnected();

    // Section heads.
    void on_head_preview_clicked(bool checked);
    void on_head_focus_clicked(bool checked);
    void on_head_capture_clicked(bool checked);
    void on_head_save_clicked(bool checked);
    void on_head_liveimageformat_clicked(bool checked);
    void on_head_livecamerasetup_clicked(bool checked);
    void on_head_liveimagesetup_clicked(bool checked);
    void on_head_screenView_clicked(bool checked);
    void on_head_hist_clicked(bool checked);

    // Preview, Focus and Capture.
    void on_hSlider_gain_preview_valueChanged(int value);
    void on_hSlider_offset_preview_valueChanged(int value);
    void on_hSlider_gain_focus_valueChanged(int value);
    void on_hSlider_offset_focus_valueChanged(int value);
    void on_hSlider_gain_capture_valueChanged(int value);
    void on_hSlider_offset_capture_valueChanged(int value);
    void on_lineEdit_gain_preview_textChanged(const QString& arg1);
    void on_lineEdit_offset_preview_textChanged(const QString& arg1);
    void on_lineEdit_gain_focus_textChanged(const QString& arg1);
    void on_lineEdit_offset_focus_textChanged(const QString& arg1);
    void on_lineEdit_gain_capture_textChanged(const QString& arg1);
    void on_lineEdit_offset_capture_textChanged(const QString& arg1);
    void on_hSlider_exposure_preview_valueChanged(int value);
    void on_hSlider_exposure_focus_valueChanged(int value);
    void on_hSlider_exposure_capture_valueChanged(int value);
    void on_lineEdit_exposure_preview_textChanged(const QString& arg1);
    void on_lineEdit_exposure_focus_textChanged(const QString& arg1);
    void on_lineEdit_exposure_capture_textChanged(const QString& arg1);
    void on_pBtn_expUnit_capture_clicked();
    void on_hSlider_exposure_capture_customContextMenuRequested(const QPoint& pos);
    void setCaptureExp1s();
    void setCaptureExp5s();
    void setCaptureExp10s();
    void setCaptureExp30s();
    void setCaptureExp60s();
    void setCaptureExp120s();
    void setCaptureExp180s();
    void setCaptureExp240s();
    void setCaptureExp5min();
    void setCaptureExp10min();
    void setCaptureExp15min();
    void setCaptureExp30min();
    void setCaptureExp0s();
    void on_bin1x1_toggled(bool checked);
    void on_bin2x2_toggled(bool checked);
    void on_bin3x3_toggled(bool checked);
    void on_bin4x4_toggled(bool checked);
    void on_comboBox_color_capture_currentIndexChanged(const QString& arg1);
    void on_checkBox_highSpeed_toggled(bool checked);

    // Image Format, Camera Setup and Image Setup.
    void on_comBoxLiveReadMode_currentIndexChanged(int index);
    void on_comBoxLiveBin_currentTextChanged(const QString& arg1);
    void on_comBoxLiveBits_currentTextChanged(const QString& arg1);
    void on_comBoxLiveColor_currentTextChanged(const QString& arg1);
    void on_sliderLiveExposure_valueChanged(int value);
    void on_comBoxLiveUnit_currentIndexChanged(int index);
    void on_lineEditLiveExp_textChanged(const QString& arg1);
    void on_sliderLiveGain_valueChanged(int value);
    void on_sliderLiveOffset_valueChanged(int value);
    void on_sliderLiveTraffic_valueChanged(int value);
    void on_sliderLiveSpeed_valueChanged(int value);
    void on_sliderLiveWBR_valueChanged(int value);
    void on_sliderLiveWBG_valueChanged(int value);
    void on_sliderLiveWBB_valueChanged(int value);
    void on_sliderLiveBrightness_valueChanged(int value);
    void on_sliderLiveContrast_valueChanged(int value);
    void on_sliderLiveGamma_valueChanged(int value);
    void on_lineEditLiveGain_textChanged(const QString& arg1);
    void on_lineEditLiveOffset_textChanged(const QString& arg1);
    void on_lineEditLiveTraffic_textChanged(const QString& arg1);
    void on_lineEditLiveSpeed_textChanged(const QString& arg1);
    void on_lineEditLiveWBR_textChanged(const QString& arg1);
    void on_lineEditLiveWBG_textChanged(const QString& arg1);
    void on_lineEditLiveWBB_textChanged(const QString& arg1);
    void on_lineEditLiveBrightness_textChanged(const QString& arg1);
    void on_lineEditLiveContrast_textChanged(const QString& arg1);
    void on_lineEditLiveGamma_textChanged(const QString& arg1);
    void on_comBoxLiveDDR_currentTextChanged(const QString& arg1);
    void on_comBoxLiveAMPV_currentTextChanged(const QString& arg1);

    // Screen View and Histogram.
    void on_lineEdit_startx_screenView_textChanged(const QString& arg1);
    void on_lineEdit_starty_screenView_textChanged(const QString& arg1);
    void on_lineEdit_sizex_screenView_textChanged(const QString& arg1);
    void on_lineEdit_sizey_screenView_textChanged(const QString& arg1);
    void on_hSlider_bPos_valueChanged(int value);
    void on_hSlider_wPos_valueChanged(int value);
    void on_pBtn_coarse_clicked();
    void on_cBox_autoStretchList_currentIndexChanged(int index);

protected:
    // Number fields left empty: their text shows the value in use again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    singleframe::ExpUnit captureExpUnit_ = singleframe::ExpUnit::Milliseconds;
    // Number fields and where each one's value in use is held: its slider, in
    // slider steps per shown unit (10 for the tone controls, shown in tenths),
    // or, for the region fields that have no slider, the region's own member.
    struct NumberField {
        QSlider* slider;
        int stepsPerUnit;
        uint32_t Area::*regionField = nullptr;
    };
    QHash<QObject*, NumberField> numberFields_;
    void watchNumberFields();
    // When editing ends on text that is not a number, the field shows the
    // value in use again (signals blocked: that value does not change).
    void showValueInUse(QLineEdit* edit) const;
    // The gain and offset rows of the three sections: the slider or the line
    // edit changed, the partner follows quietly, the record takes the value and
    // the camera gets it when it differs from what was last applied.
    void controlSliderMoved(CameraControl& control, uint32_t controlId, QLineEdit* edit, int value, bool captureSection,
                            const char* handler);
    void controlEditChanged(CameraControl& control, uint32_t controlId, QSlider* slider, QLineEdit* edit,
                            const QString& text, bool captureSection, const char* handler);
    void sendControl(CameraControl& control, uint32_t controlId, bool captureSection, const char* handler);
    // A typed value held to the slider's range: the edit shows the held value,
    // the slider follows quietly. Nothing for empty or non-numeric text.
    std::optional<double> takeEditValue(QSlider* slider, QLineEdit* edit, const QString& text);
    void applyExposurePreset(int index);
    void binningChosen(uint32_t bin, bool checked);
    void layOutHistogram();
    void layOutPanel();
    void attachValidators();
    // Opens or closes one work-mode section and, when opening, closes the other
    // two and switches the work mode to `mode`.
    void workModeHeadClicked(int mode, bool checked);
    // The panel for the camera just opened, by stream mode.
    void singleFrameConnected();
    void liveConnected();
    // Region edits of Screen View from ix.roi, then the region rows hidden.
    void showFullFrameRegion();
    // Clicks a head only when its section is open, so that the click closes it.
    static bool closeIfOpen(QPushButton* head);
    // One field of ix.roi from its region line edit, held to the full frame
    // at the current binning; nothing for an empty text.
    void regionFieldEdited(QLineEdit* edit, uint32_t Area::*field, const QString& text, bool horizontal);
    // Moves a stretch marker and its caption over the histogram to a point value.
    void placeStretchMarker(QWidget* line, QWidget* caption, int value);

    // --- live sections: every change is sent at once, nothing keeps lastApplied ---
    enum class LiveSwitchKind { ReadMode, Bin, Bits };
    // Read mode, binning or transfer format: stops the live thread, stores the
    // wanted value, re-opens and sets up the camera and restarts the stream; a
    // failed set-up closes the camera and disconnects.
    void liveSwitch(LiveSwitchKind kind, const std::function<void()>& storeWanted);
    void liveSliderMoved(CameraControl& control, uint32_t controlId, QLineEdit* edit, int value);
    void liveEditChanged(CameraControl& control, uint32_t controlId, QSlider* slider, QLineEdit* edit,
                         const QString& text);
    // The tenths rows (brightness, contrast, gamma); the result of the send.
    uint32_t liveTenthsSliderMoved(CameraControl& control, uint32_t controlId, QLineEdit* edit, int value);
    uint32_t liveTenthsEditChanged(CameraControl& control, uint32_t controlId, QSlider* slider, QLineEdit* edit,
                                   const QString& text);
    void liveSwitchCombo(uint8_t& flag, uint32_t controlId, const QString& text);
};

// Largest value a region field may take: the full frame at binning 1 divided
// by the binning (a binning of 0, before any camera, counts as 1).
uint32_t regionFieldLimit(uint32_t fullSize, uint32_t binning);

// The live exposure row after a unit change: the slider range of the unit and
// the exposure held to it (storedUs), with the slider and edit value.
struct LiveUnitClamp {
    double storedUs;
    int minimum;
    int maximum;
    int value;
};
LiveUnitClamp liveUnitClamp(int unitIndex, double exposureUs);

// What a text of the live format combo asks for; known false for any other text.
struct LiveFormatChoice {
    bool known = false;
    int bits = 0;
    bool colorOnOff = false;       // the camera library debayers
    bool softwareDebayer = false;  // the colour combo is offered
};
LiveFormatChoice liveFormatFromText(const QString& text);

// A typed number held to [minimum, maximum]: the maximum is tried first, then
// the minimum; *shown becomes the bound's text when one applies.
double liveEditClamp(const QString& text, double minimum, double maximum, QString* shown);

// Slider and edit values of the single-frame exposure rows for an exposure
// in microseconds (raised to 1000 first: storedUs is what the record keeps).
struct SingleExposureView {
    double storedUs;
    int preview;  // milliseconds, at most 10000
    int focus;    // milliseconds, at most 3600
    int capture;  // in the unit below
    bool captureInSeconds;
};
SingleExposureView singleExposureView(double exposureUs);

// Unit, slider range and value of the live exposure row for an exposure in
// microseconds (kept within 1000 us .. 60 min: storedUs is what the record keeps).
struct LiveExposureView {
    double storedUs;
    int unitIndex;  // 0 ms, 1 s, 2 min
    int minimum;
    int maximum;
    int value;
};
LiveExposureView liveExposureView(double exposureUs);

// The side panel alone: its widget inventory, the folded start state, the head
// mechanics and work-mode accordion, the section geometry, re-translation, the
// line-edit validators, and the free-space query beside it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMetaMethod>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTranslator>
#include <QValidator>

#include <climits>
#include <cstdint>
#include <memory>

#include "planner/diskInfo.h"
#include "app/ixState.h"
#include "window/managementMenu.h"

namespace {

// The smallest int serves as the marker because the table uses 0 and -10 as real expectations
// (slider minimums, progress values, grid cells), so a marker such as 0 or -1 could be mistaken
// for a setting to check.
constexpr int NA = INT_MIN;  // no such setting for this widget
constexpr int FREE = QWIDGETSIZE_MAX;

// What the form says about a widget's size; NA where it says nothing.
struct SizeRule {
    // A minimum equal to its maximum stands for a fixed dimension, the way Qt itself stores one.
    // The defaults leave the four limits unchecked, so a helper below needs to fill in only the
    // sides it cares about. The order minW, maxW, minH, maxH matters, since the helpers fill the
    // struct by position.
    int minW = NA, maxW = NA, minH = NA, maxH = NA;
};
// Width comes first here: fixedSize(61, 14) becomes {61, 61, 14, 14}, so expectSize compares four
// limits.
SizeRule fixedSize(int w, int h)
{
    return {w, w, h, h};
}
// Leaves the width unchecked, for widgets whose width comes from the grid column they stretch in:
// height(22) becomes {NA, NA, 22, 22}.
SizeRule height(int h)
{
    return {NA, NA, h, h};
}
// Mind the argument order, height before width: heightMinWidth(22, 121) gives {121, NA, 22, 22}, a
// widget that may grow sideways from 121 pixels but not change its height. Swapped arguments would
// compile just as well.
SizeRule heightMinWidth(int h, int w)
{
    return {w, NA, h, h};
}
SizeRule width(int w)
{
    return {w, w, NA, NA};
}
// The nine section boxes share this width. The geometry tests further down repeat 261 as a plain
// number for boxes, heads and contents, so a new width has to be changed there too.
SizeRule groupWidth()
{
    return {261, 261, NA, NA};
}
// With the default members in place this rule makes expectSize compare nothing.
const SizeRule anySize;

// One expected widget. Rows are filled by position, so a new field belongs at the end or has to be
// added to each row of the table. Which of the last fields count depends on `type`; the inventory
// test picks them by casting the real widget, not by reading the type string.
struct WidgetRow {
    const char* name;
    const char* type;
    // An empty string is a real expectation, that the widget shows no text, and is different from
    // nullptr, which skips the check.
    const char* text;                // nullptr: no text to check
    // When row is NA the other three are not read; the histogram rows fill them with 0.
    int row, col, rowSpan, colSpan;  // cell in the parent's grid; row NA: not in a grid
    SizeRule size;
    // Sliders: range and value. Progress bars: value. Buttons: checkable (0/1) in
    // `value`. Radio and check boxes: checked (0/1) in `value`.
    int min, max, value;
    // An empty list is checked too: such a combo box must start without items and therefore with
    // no current index.
    QStringList items;  // combo boxes: their items
};

// One row per widget of the form, in section order.
const std::vector<WidgetRow>& widgetTable()
{
    // Being local to the function, the table and its Qt string lists are built at the first call
    // and not during program start. Adding or removing a row also means changing the count of 153
    // in the inventory test.
    static const std::vector<WidgetRow> rows = {
        // --- section frames: group box in the panel grid, head and content in the box grid
        {"grpBox_preview", "QGroupBox", "", 0, 0, 1, 2, groupWidth(), NA, NA, NA, {}},
        {"head_preview", "QPushButton", "  Preview", 0, 0, 1, 1, anySize, NA, NA, 1, {}},
        {"widget_preview", "QWidget", nullptr, 1, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"grpBox_focus", "QGroupBox", "", 1, 0, 1, 2, groupWidth(), NA, NA, NA, {}},
        {"head_focus", "QPushButton", "  Focus", 0, 0, 1, 1, anySize, NA, NA, 1, {}},
        {"widget_focus", "QWidget", nullptr, 1, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"grpBox_capture", "QGroupBox", "", 2, 0, 1, 2, groupWidth(), NA, NA, NA, {}},
        {"head_capture", "QPushButton", "  Capture", 0, 0, 1, 1, anySize, NA, NA, 1, {}},
        {"widget_capture", "QWidget", nullptr, 1, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"grpBox_save", "QGroupBox", "", 3, 0, 1, 2, groupWidth(), NA, NA, NA, {}},
        {"head_save", "QPushButton", "  Save Image", 0, 0, 1, 1, anySize, NA, NA, 1, {}},
        {"widget_save", "QWidget", nullptr, 1, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"grpBox_liveImageFormat", "QGroupBox", "", 4, 0, 1, 2, groupWidth(), NA, NA, NA, {}},
        {"head_liveimageformat", "QPushButton", "  Image Format", 0, 0, 1, 1, anySize, NA, NA, 1, {}},
        {"widget_liveimageformat", "QWidget", nullptr, 1, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"grpBox_liveCameraSetup", "QGroupBox", "", 5, 0, 1, 2, groupWidth(), NA, NA, NA, {}},
        {"head_livecamerasetup", "QPushButton", "  Camera Setup", 0, 0, 1, 1, anySize, NA, NA, 1, {}},
        {"widget_livecamerasetup", "QWidget", nullptr, 1, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"grpBox_liveImageSetup", "QGroupBox", "", 6, 0, 1, 2, groupWidth(), NA, NA, NA, {}},
        {"head_liveimagesetup", "QPushButton", "  Image Setup", 0, 0, 1, 1, anySize, NA, NA, 1, {}},
        {"widget_liveimagesetup", "QWidget", nullptr, 1, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"grpBox_screenView", "QGroupBox", "", 7, 0, 1, 2, groupWidth(), NA, NA, NA, {}},
        {"head_screenView", "QPushButton", "  Screen View", 0, 0, 1, 1, anySize, NA, NA, 1, {}},
        {"widget_screenView", "QWidget", nullptr, 1, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"grpBox_hist", "QGroupBox", "", 8, 0, 1, 2, groupWidth(), NA, NA, NA, {}},
        {"head_hist", "QPushButton", "  Histogram", 0, 0, 1, 1, anySize, NA, NA, 1, {}},
        {"widget_hist", "QWidget", nullptr, 1, 0, 1, 1, anySize, NA, NA, NA, {}},

        // --- Preview
        {"label_gain_preview", "QLabel", "Gain", 0, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"hSlider_gain_preview", "QSlider", nullptr, 0, 1, 1, 3, height(22), 0, 1000, 0, {}},
        {"lineEdit_gain_preview", "QLineEdit", "", 0, 4, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"label_offset_preview", "QLabel", "Offset", 1, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"hSlider_offset_preview", "QSlider", nullptr, 1, 1, 1, 3, height(22), 0, 1000, 135, {}},
        {"lineEdit_offset_preview", "QLineEdit", "", 1, 4, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"label_expunit_preview", "QLabel", "ms", 2, 0, 1, 1, fixedSize(51, 14), NA, NA, NA, {}},
        {"lineEdit_exposure_preview", "QLineEdit", "", 2, 1, 1, 4, height(20), NA, NA, NA, {}},
        {"label_exposure_preview", "QLabel", "Exposure", 3, 0, 1, 1, fixedSize(61, 16), NA, NA, NA, {}},
        {"hSlider_exposure_preview", "QSlider", nullptr, 3, 1, 1, 4, fixedSize(171, 28), 1, 10000, 1, {}},
        {"pBtn_cross", "QPushButton", "Cross", 4, 1, 1, 1, height(17), NA, NA, 0, {}},
        {"pBtn_grid", "QPushButton", "Grid", 4, 2, 1, 1, height(17), NA, NA, 0, {}},
        {"pBtn_circle", "QPushButton", "Circle", 4, 3, 1, 1, height(17), NA, NA, 0, {}},
        {"proBar_previewTime", "QProgressBar", nullptr, 5, 0, 1, 5, height(16), NA, NA, 0, {}},
        {"proBar_preview", "QProgressBar", nullptr, 6, 0, 1, 5, height(16), NA, NA, 0, {}},
        {"pBtn_preview", "QPushButton", "Preview", 7, 0, 1, 2, fixedSize(85, 24), NA, NA, 1, {}},
        {"pBtn_live_preview", "QPushButton", "Live", 7, 3, 1, 2, height(24), NA, NA, 1, {}},

        // --- Focus
        {"label_gain_focus", "QLabel", "Gain", 0, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"hSlider_gain_focus", "QSlider", nullptr, 0, 1, 1, 3, height(22), 0, 1000, 0, {}},
        {"lineEdit_gain_focus", "QLineEdit", "", 0, 4, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"label_offset_focus", "QLabel", "Offset", 1, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"hSlider_offset_focus", "QSlider", nullptr, 1, 1, 1, 3, height(22), 0, 1000, 135, {}},
        {"lineEdit_offset_focus", "QLineEdit", "", 1, 4, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"label_expunit_focus", "QLabel", "ms", 2, 0, 1, 1, fixedSize(51, 14), NA, NA, NA, {}},
        {"lineEdit_exposure_focus", "QLineEdit", "", 2, 1, 1, 4, height(20), NA, NA, NA, {}},
        {"label_exposure_focus", "QLabel", "Exposure", 3, 0, 1, 1, fixedSize(61, 16), NA, NA, NA, {}},
        {"hSlider_exposure_focus", "QSlider", nullptr, 3, 1, 1, 4, height(28), 1, 3600, 100, {}},
        {"pBtn_focus", "QPushButton", "Focus", 4, 0, 1, 2, height(24), NA, NA, 1, {}},
        {"pBtn_live_focus", "QPushButton", "Live", 4, 3, 1, 2, height(24), NA, NA, 1, {}},

        // --- Capture
        {"label_readmode_capture", "QLabel", "ReadMode", 0, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"comboBox_readmode_capture", "QComboBox", nullptr, 0, 1, 1, 4, anySize, NA, NA, NA, {}},
        {"label_color_capture", "QLabel", "Color", 1, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"comboBox_color_capture", "QComboBox", nullptr, 1, 1, 1, 4, anySize, NA, NA, NA, {}},
        {"label_gain_capture", "QLabel", "Gain", 2, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"hSlider_gain_capture", "QSlider", nullptr, 2, 1, 1, 3, height(25), 0, 1000, 0, {}},
        {"lineEdit_gain_capture", "QLineEdit", "", 2, 4, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"label_offset_capture", "QLabel", "Offset", 3, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"hSlider_offset_capture", "QSlider", nullptr, 3, 1, 1, 3, height(25), 0, 1000, 135, {}},
        {"lineEdit_offset_capture", "QLineEdit", "", 3, 4, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"lineEdit_exposure_capture", "QLineEdit", "", 4, 1, 1, 3, height(20), NA, NA, NA, {}},
        {"pBtn_expUnit_capture", "QPushButton", "ms", 4, 4, 1, 1, fixedSize(41, 22), NA, NA, 0, {}},
        {"label_exposure_capture", "QLabel", "Exposure", 5, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"hSlider_exposure_capture", "QSlider", nullptr, 5, 1, 1, 4, height(28), 1, 10000, 1, {}},
        {"proBar_captureTime", "QProgressBar", nullptr, 6, 0, 1, 5, height(16), NA, NA, 0, {}},
        {"proBar_capture", "QProgressBar", nullptr, 7, 0, 1, 5, height(16), NA, NA, 0, {}},
        {"bin1x1", "QRadioButton", "1*1 BIN", 8, 0, 1, 2, anySize, NA, NA, 1, {}},
        {"bin2x2", "QRadioButton", "2*2 BIN", 8, 3, 1, 2, anySize, NA, NA, 0, {}},
        {"bin3x3", "QRadioButton", "3*3 BIN", 9, 0, 1, 2, anySize, NA, NA, 0, {}},
        {"bin4x4", "QRadioButton", "4*4 BIN", 9, 3, 1, 2, anySize, NA, NA, 0, {}},
        {"checkBox_highSpeed", "QCheckBox", "High Speed Mode", 10, 0, 1, 5, anySize, NA, NA, 0, {}},
        {"pBtn_capture", "QPushButton", "Capture", 11, 0, 1, 2, fixedSize(101, 24), NA, NA, 1, {}},
        {"pBtn_stop", "QPushButton", "Stop", 11, 3, 1, 2, fixedSize(101, 24), NA, NA, 0, {}},

        // --- Save Image
        {"btnOpenSaveFolder", "QPushButton", "Open Save Folder", 0, 0, 1, 1, fixedSize(131, 23), NA, NA, 0, {}},
        {"btnSnapShot", "QPushButton", "Snapshot", 1, 0, 1, 1, fixedSize(131, 23), NA, NA, 0, {}},
        {"comBoxSnapshotFormat",
         "QComboBox",
         nullptr,
         1,
         1,
         1,
         1,
         fixedSize(91, 22),
         NA,
         NA,
         NA,
         {"JPG", "PNG", "BMP", "TIFF", "FIT"}},
        {"btnStartSaveCap", "QPushButton", "Start Capture", 2, 0, 1, 1, fixedSize(131, 23), NA, NA, 0, {}},
        {"comBoxCapFormat", "QComboBox", nullptr, 2, 1, 1, 1, fixedSize(91, 22), NA, NA, NA, {"AVI"}},

        // --- Image Format
        {"labelLiveReadMode", "QLabel", "ReadMode", 0, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"comBoxLiveReadMode", "QComboBox", nullptr, 0, 1, 1, 1, height(22), NA, NA, NA, {}},
        {"labelLiveBin", "QLabel", "BIN", 1, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"comBoxLiveBin", "QComboBox", nullptr, 1, 1, 1, 1, height(22), NA, NA, NA, {}},
        {"labelLiveBits", "QLabel", "Bits", 2, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"comBoxLiveBits", "QComboBox", nullptr, 2, 1, 1, 1, height(22), NA, NA, NA, {}},
        {"labelLiveColor", "QLabel", "Color", 3, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"comBoxLiveColor", "QComboBox", nullptr, 3, 1, 1, 1, height(22), NA, NA, NA, {}},

        // --- Camera Setup
        {"lineEditLiveExp", "QLineEdit", "", 0, 1, 1, 2, height(20), NA, NA, NA, {}},
        {"comBoxLiveUnit",
         "QComboBox",
         nullptr,
         0,
         3,
         1,
         2,
         height(22),
         NA,
         NA,
         NA,
         {"1~1000 ms", "1~1200 s", "20~60 min"}},
        {"labelLiveExposure", "QLabel", "Exposure", 1, 0, 1, 1, fixedSize(66, 16), NA, NA, NA, {}},
        {"sliderLiveExposure", "QSlider", nullptr, 1, 1, 1, 4, height(22), 0, 1000, 0, {}},
        {"labelLiveGain", "QLabel", "Gain", 2, 0, 1, 1, width(61), NA, NA, NA, {}},
        {"sliderLiveGain", "QSlider", nullptr, 2, 1, 1, 3, heightMinWidth(22, 121), 0, 99, 0, {}},
        {"lineEditLiveGain", "QLineEdit", "", 2, 4, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"labelLiveOffset", "QLabel", "Offset", 3, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"sliderLiveOffset", "QSlider", nullptr, 3, 1, 1, 3, heightMinWidth(22, 121), 0, 99, 0, {}},
        {"lineEditLiveOffset", "QLineEdit", "", 3, 4, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"labelLiveTraffic", "QLabel", "Traffic", 4, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"sliderLiveTraffic", "QSlider", nullptr, 4, 1, 1, 3, heightMinWidth(22, 121), 0, 99, 0, {}},
        {"lineEditLiveTraffic", "QLineEdit", "", 4, 4, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"labelLiveSpeed", "QLabel", "Speed", 5, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"sliderLiveSpeed", "QSlider", nullptr, 5, 1, 1, 3, heightMinWidth(22, 121), 0, 99, 0, {}},
        {"lineEditLiveSpeed", "QLineEdit", "", 5, 4, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"labelLiveDDR", "QLabel", "DDR", 6, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"comBoxLiveDDR", "QComboBox", nullptr, 6, 1, 1, 4, height(22), NA, NA, NA, {}},
        {"labelLiveAMPV", "QLabel", "AMPV", 7, 0, 1, 1, anySize, NA, NA, NA, {}},
        {"comBoxLiveAMPV", "QComboBox", nullptr, 7, 1, 1, 4, height(22), NA, NA, NA, {}},

        // --- Image Setup
        {"labelLiveWBR", "QLabel", "WB.Red", 0, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"sliderLiveWBR", "QSlider", nullptr, 0, 1, 1, 1, heightMinWidth(22, 121), 0, 99, 0, {}},
        {"lineEditLiveWBR", "QLineEdit", "", 0, 2, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"labelLiveWBG", "QLabel", "WB.Green", 1, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"sliderLiveWBG", "QSlider", nullptr, 1, 1, 1, 1, height(22), 0, 99, 0, {}},
        {"lineEditLiveWBG", "QLineEdit", "", 1, 2, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"labelLiveWBB", "QLabel", "WB.Blue", 2, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"sliderLiveWBB", "QSlider", nullptr, 2, 1, 1, 1, height(22), 0, 99, 0, {}},
        {"lineEditLiveWBB", "QLineEdit", "", 2, 2, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"labelLiveBrightness", "QLabel", "Brightness", 4, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"sliderLiveBrightness", "QSlider", nullptr, 4, 1, 1, 1, height(22), -10, 10, 0, {}},
        {"lineEditLiveBrightness", "QLineEdit", "", 4, 2, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"labelLiveContrast", "QLabel", "Contrast", 5, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"sliderLiveContrast", "QSlider", nullptr, 5, 1, 1, 1, height(22), -10, 10, 0, {}},
        {"lineEditLiveContrast", "QLineEdit", "", 5, 2, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},
        {"labelLiveGamma", "QLabel", "Gamma", 6, 0, 1, 1, fixedSize(61, 14), NA, NA, NA, {}},
        {"sliderLiveGamma", "QSlider", nullptr, 6, 1, 1, 1, height(21), 0, 20, 10, {}},
        {"lineEditLiveGamma", "QLineEdit", "", 6, 2, 1, 1, fixedSize(41, 20), NA, NA, NA, {}},

        // --- Screen View
        {"img_screenView", "QLabel", "", 0, 0, 1, 4, fixedSize(249, 181), NA, NA, NA, {}},
        {"label_startx_screenView", "QLabel", "StartX", 1, 0, 1, 1, fixedSize(41, 16), NA, NA, NA, {}},
        {"lineEdit_startx_screenView", "QLineEdit", "", 1, 1, 1, 1, fixedSize(51, 20), NA, NA, NA, {}},
        {"label_starty_screenView", "QLabel", "StartY", 1, 2, 1, 1, fixedSize(41, 16), NA, NA, NA, {}},
        {"lineEdit_starty_screenView", "QLineEdit", "", 1, 3, 1, 1, fixedSize(51, 20), NA, NA, NA, {}},
        {"label_sizex_screenView", "QLabel", "Width", 2, 0, 1, 1, fixedSize(41, 16), NA, NA, NA, {}},
        {"lineEdit_sizex_screenView", "QLineEdit", "", 2, 1, 1, 1, fixedSize(51, 20), NA, NA, NA, {}},
        {"label_sizey_screenView", "QLabel", "Height", 2, 2, 1, 1, fixedSize(41, 16), NA, NA, NA, {}},
        {"lineEdit_sizey_screenView", "QLineEdit", "", 2, 3, 1, 1, fixedSize(51, 20), NA, NA, NA, {}},

        // --- Histogram (box layouts and free children, no grid)
        {"img_hist", "QLabel", "", NA, 0, 0, 0, fixedSize(249, 141), NA, NA, NA, {}},
        {"pBtn_stretchMinusB", "QPushButton", "<<", NA, 0, 0, 0, height(16), NA, NA, 0, {}},
        {"pBtn_stretchPlusB", "QPushButton", ">>", NA, 0, 0, 0, height(16), NA, NA, 0, {}},
        {"pBtn_coarse", "QPushButton", "Coarse", NA, 0, 0, 0, fixedSize(40, 16), NA, NA, 1, {}},
        {"pBtn_stretchMinusW", "QPushButton", "<<", NA, 0, 0, 0, height(16), NA, NA, 0, {}},
        {"pBtn_stretchPlusW", "QPushButton", ">>", NA, 0, 0, 0, height(16), NA, NA, 0, {}},
        {"hSlider_wPos", "QSlider", nullptr, NA, 0, 0, 0, height(24), 1, 65535, 65535, {}},
        {"hSlider_bPos", "QSlider", nullptr, NA, 0, 0, 0, height(24), 0, 65534, 0, {}},
        {"pBtn_auto_histogram", "QPushButton", "AUTO", NA, 0, 0, 0, fixedSize(45, 22), NA, NA, 0, {}},
        {"cBox_autoStretchList",
         "QComboBox",
         nullptr,
         NA,
         0,
         0,
         0,
         fixedSize(131, 22),
         NA,
         NA,
         NA,
         {"Noise Floor", "BackGround Level", "3times BackGround", "10times BackGround", "Max Range", "OverScan X256",
          "OverScan X128", "OverScan X64", "OverScan X32", "OverScan X16", "OverScan X8"}},
        {"lineW", "QFrame", nullptr, NA, 0, 0, 0, anySize, NA, NA, NA, {}},
        {"lineB", "QFrame", nullptr, NA, 0, 0, 0, anySize, NA, NA, NA, {}},
        {"label_W", "QLabel", "W", NA, 0, 0, 0, anySize, NA, NA, NA, {}},
        {"label_B", "QLabel", "B", NA, 0, 0, 0, anySize, NA, NA, NA, {}},
    };
    // The reference stays valid for the rest of the run because the table has static storage, so
    // callers can keep it without copying.
    return rows;
}

// The object names that make up one foldable section: the box holds the head, which is clicked,
// above the content, which is shown or hidden.
struct Section {
    const char* head;
    const char* content;
    const char* box;
    int mode;  // work mode chosen by opening it, 0 for none
};
// The order is part of the meaning. Tests address sections by index (0 to 2 choose a work mode, 3
// to 8 do not), the geometry test places box i at y = 20 * i, and kGeometry is matched to this
// array by position.
const Section kSections[] = {
    {"head_preview", "widget_preview", "grpBox_preview", WorkPreview},
    {"head_focus", "widget_focus", "grpBox_focus", WorkFocus},
    {"head_capture", "widget_capture", "grpBox_capture", WorkCapture},
    {"head_save", "widget_save", "grpBox_save", 0},
    {"head_liveimageformat", "widget_liveimageformat", "grpBox_liveImageFormat", 0},
    {"head_livecamerasetup", "widget_livecamerasetup", "grpBox_liveCameraSetup", 0},
    {"head_liveimagesetup", "widget_liveimagesetup", "grpBox_liveImageSetup", 0},
    {"head_screenView", "widget_screenView", "grpBox_screenView", 0},
    {"head_hist", "widget_hist", "grpBox_hist", 0},
};

// GoogleTest builds a new fixture for each test, so a test may disconnect signals, make heads
// inert or change texts without touching the panel of the next one. The work mode lives outside
// the panel in `ix`, which is why it needs its own reset.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mode is cleared before the panel is built, so that neither its constructor nor the
        // test sees a mode left by an earlier test in the same process.
        ix.workMode = WorkNone;
        panel = std::make_unique<ManagementMenu>();
    }
    void TearDown() override
    {
        // The panel is destroyed here by hand, because the member would otherwise outlive
        // TearDown. That makes the assignment below the last write to the shared mode.
        panel.reset();
        ix.workMode = WorkNone;
    }

    // Searches the whole tree below the panel for an object that matches both the name and the
    // type T, so a widget of another class counts as missing.
    template <typename T = QWidget>
    T* child(const char* name) const
    {
        T* w = panel->findChild<T*>(QString::fromLatin1(name));
        // This records a failure with the name but does not stop the test, and null is still
        // returned. Callers in this file use the result directly, so the names they pass must
        // exist in the form.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton* head(const Section& s) const { return child<QPushButton>(s.head); }
    // isHidden() reads the widget's own hidden flag and so works for a panel that is never shown,
    // where isVisible() would be false for everything. isOpen and isClosed are not opposites: if
    // the head and its content disagree, both are false, and a check of either one fails.
    bool isOpen(const Section& s) const { return head(s)->isChecked() && !child(s.content)->isHidden(); }
    bool isClosed(const Section& s) const { return !head(s)->isChecked() && child(s.content)->isHidden(); }
    // Lays the shown panel out again after a head click.
    void settle() const
    {
        // The order matters: pending events run first, then the layout is recalculated at once
        // instead of at some later turn of the event loop, then the resize and move events this
        // caused are delivered. Reading positions without these steps could give the numbers from
        // before the click.
        QApplication::processEvents();
        panel->layout()->activate();
        QApplication::processEvents();
    }

    std::unique_ptr<ManagementMenu> panel;
};

// Compares the configured limits, not the present size, so it works before the panel has been laid
// out. Its checks do not stop the test, so one run can report several wrong limits of a widget.
void expectSize(const QWidget* w, const SizeRule& r, const char* name)
{
    if (r.minW != NA) {
        EXPECT_EQ(w->minimumWidth(), r.minW) << name;
    }
    if (r.maxW != NA) {
        EXPECT_EQ(w->maximumWidth(), r.maxW) << name;
    }
    if (r.minH != NA) {
        EXPECT_EQ(w->minimumHeight(), r.minH) << name;
    }
    if (r.maxH != NA) {
        EXPECT_EQ(w->maximumHeight(), r.maxH) << name;
    }
}

// Walks the table once. Each row is found by name, then its class, grid cell, size limits, text
// and the values that fit its class are compared. The panel is not shown, so these are the
// settings of the form and not results of a layout.
TEST_F(PanelTest, EveryFormWidgetHasItsTypeCellSizeRangeDefaultAndItems)
{
    const auto& rows = widgetTable();
    QSet<QString> names;
    // A set drops repeated names, so two rows with the same name leave 152 names for 153 rows. The
    // row count alone would miss that one widget was listed twice and another forgotten.
    for (const WidgetRow& r : rows)
        names.insert(QString::fromLatin1(r.name));
    EXPECT_EQ(rows.size(), 153u);
    EXPECT_EQ(names.size(), 153) << "duplicate rows in the table";

    EXPECT_EQ(panel->objectName(), "ManagementMenu");
    EXPECT_EQ(panel->windowTitle(), "Form");

    for (const WidgetRow& r : rows) {
        SCOPED_TRACE(r.name);
        QWidget* w = panel->findChild<QWidget*>(QString::fromLatin1(r.name));
        // A missing widget ends the test here because the lines below use the pointer. The trace
        // set above names the row concerned.
        ASSERT_NE(w, nullptr);
        // Compares the exact class name, so a subclass of the expected Qt class fails as well,
        // which a qobject_cast would let pass.
        EXPECT_STREQ(w->metaObject()->className(), r.type);

        if (r.row != NA) {
            // Cells are relative to the direct parent's grid: a box is looked up in the panel's
            // grid, a head or content in its box's grid, and a control in the grid of its content
            // widget.
            auto* grid = qobject_cast<QGridLayout*>(w->parentWidget()->layout());
            ASSERT_NE(grid, nullptr) << "parent has no grid";
            const int index = grid->indexOf(w);
            // indexOf() answers -1 for a widget the grid does not manage itself, and
            // getItemPosition() would leave the four variables unset for such an index, so the
            // test has to stop here.
            ASSERT_GE(index, 0) << "not in the parent's grid";
            int row, col, rowSpan, colSpan;
            grid->getItemPosition(index, &row, &col, &rowSpan, &colSpan);
            EXPECT_EQ(row, r.row);
            EXPECT_EQ(col, r.col);
            EXPECT_EQ(rowSpan, r.rowSpan);
            EXPECT_EQ(colSpan, r.colSpan);
        } else {
            // The histogram controls sit in box layouts or float freely, so there is no cell to
            // compare, and the check settles for their being direct children of the histogram
            // content.
            EXPECT_EQ(w->parentWidget(), panel->findChild<QWidget*>("widget_hist"));
        }
        expectSize(w, r.size, r.name);

        if (r.text) {
            // Check boxes, radio buttons and push buttons take this one branch, as they share
            // QAbstractButton. Group boxes need their own branch below because they show a title
            // instead of a text.
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                EXPECT_EQ(b->text(), r.text);
            else if (auto* l = qobject_cast<QLabel*>(w))
                EXPECT_EQ(l->text(), r.text);
            else if (auto* e = qobject_cast<QLineEdit*>(w))
                EXPECT_EQ(e->text(), r.text);
            else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                EXPECT_EQ(g->title(), r.text);
                EXPECT_FALSE(g->isCheckable());
            }
        }
        if (auto* s = qobject_cast<QSlider*>(w)) {
            EXPECT_EQ(s->orientation(), Qt::Horizontal);
            EXPECT_EQ(s->minimum(), r.min);
            EXPECT_EQ(s->maximum(), r.max);
            EXPECT_EQ(s->value(), r.value);
        }
        if (auto* p = qobject_cast<QProgressBar*>(w)) {
            EXPECT_EQ(p->value(), r.value);
        }
        // The single `value` column changes its meaning with the class: checked for radio and
        // check boxes, checkable for push buttons. The row of bin1x1 with 1 thus expects a
        // selected button, while the row of head_focus with 1 expects one that can merely be
        // toggled.
        if (auto* rb = qobject_cast<QRadioButton*>(w)) {
            EXPECT_EQ(rb->isChecked(), r.value == 1);
        } else if (auto* cb = qobject_cast<QCheckBox*>(w)) {
            EXPECT_EQ(cb->isChecked(), r.value == 1);
            EXPECT_FALSE(cb->isTristate());
        } else if (auto* pb = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(pb->isCheckable(), r.value == 1);
        }
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            QStringList items;
            for (int i = 0; i < c->count(); ++i)
                items << c->itemText(i);
            EXPECT_EQ(items, r.items);
            // QComboBox selects its first item when items are added to an empty box and has index
            // -1 while it holds none, so the expected index follows from the list alone.
            EXPECT_EQ(c->currentIndex(), r.items.isEmpty() ? -1 : 0);
        }
    }
}

// Settings that concern a few widgets and have no column in the table: shortcuts, page steps,
// alignment, style sheets, the floating histogram markers and the head pictures.
TEST_F(PanelTest, FormDetailsBeyondTheTable)
{
    EXPECT_EQ(child<QPushButton>("pBtn_preview")->shortcut(), QKeySequence("Alt+P"));
    for (const Section& s : kSections)
        EXPECT_FALSE(head(s)->autoDefault()) << s.head;
    for (const char* name : {"hSlider_exposure_preview", "hSlider_exposure_focus", "hSlider_exposure_capture",
                             "sliderLiveExposure", "sliderLiveBrightness", "sliderLiveContrast", "sliderLiveGamma"})
        EXPECT_EQ(child<QSlider>(name)->pageStep(), 1) << name;
    EXPECT_TRUE(child<QSlider>("hSlider_exposure_preview")->hasTracking());
    EXPECT_EQ(child<QSlider>("sliderLiveExposure")->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(child<QSlider>("sliderLiveExposure")->tickPosition(), QSlider::NoTicks);
    EXPECT_EQ(child("hSlider_exposure_capture")->contextMenuPolicy(), Qt::CustomContextMenu);
    // Only the horizontal part is compared, because the vertical bits of the alignment would
    // otherwise make the values differ. The next check compares the full value, since AlignCenter
    // names both directions.
    EXPECT_EQ(child<QLabel>("label_expunit_preview")->alignment() & Qt::AlignHorizontal_Mask,
              Qt::Alignment(Qt::AlignRight));
    EXPECT_EQ(child<QLabel>("label_exposure_capture")->alignment(), Qt::Alignment(Qt::AlignCenter));
    for (const char* name :
         {"label_startx_screenView", "label_starty_screenView", "label_sizex_screenView", "label_sizey_screenView"})
        EXPECT_TRUE(child<QLabel>(name)->alignment() & Qt::AlignRight) << name;
    EXPECT_EQ(child("img_screenView")->styleSheet(), "background-color: rgb(255, 255, 255);");

    // The histogram markers float over the picture at their start places.
    struct Marker {
        const char* name;
        QRect geometry;
    };
    // The places line up with the picture, whose left edge is at the margin of 4 and whose width
    // is 249: lineB at x 4 covers its first column and lineW at 4 + 249 - 1 = 252 its last. Moving
    // or resizing the picture means moving these too.
    for (const Marker& m : {Marker {"lineW", {252, 19, 1, 90}}, Marker {"lineB", {4, 19, 1, 90}},
                            Marker {"label_W", {250, 44, 10, 10}}, Marker {"label_B", {0, 44, 10, 10}}}) {
        QWidget* w = child(m.name);
        EXPECT_EQ(w->geometry(), m.geometry) << m.name;
        // An index of -1 shows that the layout leaves the marker alone. Were it managed, the first
        // layout pass would replace the geometry checked above.
        EXPECT_EQ(child("widget_hist")->layout()->indexOf(w), -1) << m.name << " is laid out";
    }
    for (const char* name : {"lineW", "lineB"}) {
        auto* line = child<QFrame>(name);
        EXPECT_EQ(line->frameShape(), QFrame::VLine);
        EXPECT_EQ(line->frameShadow(), QFrame::Sunken);
        EXPECT_EQ(line->styleSheet(), "background-color: rgb(255, 255, 0);");
    }
    for (const char* name : {"label_W", "label_B"})
        EXPECT_EQ(child<QLabel>(name)->alignment(), Qt::Alignment(Qt::AlignHCenter | Qt::AlignBottom)) << name;

    auto* list = child<QComboBox>("cBox_autoStretchList");
    EXPECT_EQ(list->maxVisibleItems(), 6);
    EXPECT_NE(qobject_cast<QListView*>(list->view()), nullptr);

    // The head pictures come with the program's resources.
    for (const char* image : {":/image/foldHead.bmp", ":/image/unfoldHead.bmp"}) {
        // Loading the image shows that the resource is built into the test program, and the next
        // check that the style sheet mentions it. mid(1) drops the leading colon, so the search is
        // for "/image/foldHead.bmp" whatever stands before the slash in the sheet.
        EXPECT_FALSE(QImage(image).isNull()) << image;
        EXPECT_TRUE(panel->styleSheet().contains(QString::fromLatin1(image).mid(1))) << image;
    }
    EXPECT_TRUE(panel->styleSheet().contains("#101010"));
}

TEST_F(PanelTest, PanelAndSectionGridsHaveTheirMarginsAndSpacing)
{
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->contentsMargins(), QMargins(5, 0, 5, 5));
    // QGridLayout answers -1 here when its horizontal and vertical spacing differ, so one
    // comparison with 0 covers both.
    EXPECT_EQ(grid->spacing(), 0);
    // With this constraint the panel takes the size its layout asks for, which is what lets it
    // grow and shrink as sections open and fold. The height checks in the geometry test depend on
    // it.
    EXPECT_EQ(grid->sizeConstraint(), QLayout::SetFixedSize);

    for (const Section& s : kSections) {
        QLayout* boxGrid = child(s.box)->layout();
        ASSERT_NE(qobject_cast<QGridLayout*>(boxGrid), nullptr) << s.box;
        EXPECT_EQ(boxGrid->contentsMargins(), QMargins(0, 0, 0, 0)) << s.box;
        EXPECT_EQ(boxGrid->spacing(), 0) << s.box;
    }
    struct ContentGrid {
        const char* content;
        QMargins margins;
    };
    const QMargins wide(8, 5, 8, 5), even(5, 5, 5, 5);
    for (const ContentGrid& c :
         {ContentGrid {"widget_preview", wide}, ContentGrid {"widget_focus", wide},
          ContentGrid {"widget_capture", wide}, ContentGrid {"widget_save", even},
          ContentGrid {"widget_liveimageformat", wide}, ContentGrid {"widget_livecamerasetup", wide},
          ContentGrid {"widget_liveimagesetup", wide}, ContentGrid {"widget_screenView", even}}) {
        QLayout* l = child(c.content)->layout();
        ASSERT_NE(qobject_cast<QGridLayout*>(l), nullptr) << c.content;
        EXPECT_EQ(l->contentsMargins(), c.margins) << c.content;
        EXPECT_EQ(l->spacing(), 5) << c.content;
    }
    // The histogram is checked apart from the loop because it uses a vertical box layout. Its
    // spacing is 0, so the gaps around its step buttons have to be counted into the row heights,
    // as the geometry table does with 3+16+3.
    auto* hist = qobject_cast<QVBoxLayout*>(child("widget_hist")->layout());
    ASSERT_NE(hist, nullptr);
    EXPECT_EQ(hist->contentsMargins(), QMargins(4, 5, 4, 5));
    EXPECT_EQ(hist->spacing(), 0);
}

// Folding hides the content and not the box, so a folded section still offers its head for the
// click that opens it.
TEST_F(PanelTest, StartsWithEverySectionFoldedAndItsBoxShown)
{
    for (const Section& s : kSections) {
        SCOPED_TRACE(s.head);
        EXPECT_TRUE(isClosed(s));
        EXPECT_TRUE(head(s)->isCheckable());
        EXPECT_FALSE(child(s.box)->isHidden());
    }
    EXPECT_EQ(ix.workMode, WorkNone);
}

TEST_F(PanelTest, HeadsBeforeAConnectKeepTheirSectionsClosedAndTheWorkMode)
{
    // The main window makes every head inert until a camera connects.
    for (const Section& s : kSections)
        head(s)->setCheckable(false);
    QSignalSpy modes(panel.get(), &ManagementMenu::switchWorkMode);
    // Two rounds, because a handler that simply flipped the content on each click would look
    // closed again after an even number of them; checking after each click catches the first flip.
    // An inert head is never checked, so what isClosed really tests here is that the content stays
    // hidden.
    for (int round = 0; round < 2; ++round) {
        for (const Section& s : kSections) {
            head(s)->click();
            EXPECT_TRUE(isClosed(s)) << s.head;
        }
    }
    EXPECT_EQ(modes.count(), 0);
    EXPECT_EQ(ix.workMode, WorkNone);

    // A mode chosen earlier survives clicks on inert heads too.
    ix.workMode = WorkCapture;
    // The clicked head belongs to Preview while the mode is Capture, so a handler that ignored the
    // inert state would show up as a changed mode.
    head(kSections[0])->click();
    EXPECT_EQ(ix.workMode, WorkCapture);
    EXPECT_EQ(modes.count(), 0);
}

// Follows one panel through a chain of clicks, where each step builds on the state left by the one
// before. After each step it looks at three things that have to agree: which sections are open,
// the shared work mode, and the list of modes announced so far.
TEST_F(PanelTest, WorkModeHeadsFormAnAccordionThatAnnouncesEachNewMode)
{
    const Section& preview = kSections[0];
    const Section& focus = kSections[1];
    const Section& capture = kSections[2];
    QSignalSpy modes(panel.get(), &ManagementMenu::switchWorkMode);
    // Collects the argument of each emission so far, in order. Comparing the whole list shows a
    // repeated, missing or misplaced announcement, which a count alone would not. The spy is
    // captured by reference, so a later call sees later emissions.
    auto emitted = [&modes]() {
        QList<int> out;
        for (const auto& args : modes)
            out << args.at(0).toInt();
        return out;
    };

    head(preview)->click();
    EXPECT_TRUE(isOpen(preview));
    EXPECT_EQ(ix.workMode, WorkPreview);
    // The signal carries the mode as a number: 1 for Preview here, then 2 for Focus and 3 for
    // Capture further down.
    EXPECT_EQ(emitted(), QList<int>({1}));

    head(focus)->click();
    EXPECT_TRUE(isOpen(focus));
    EXPECT_TRUE(isClosed(preview));
    EXPECT_EQ(ix.workMode, WorkFocus);
    EXPECT_EQ(emitted(), QList<int>({1, 2}));

    // Closing keeps the mode; opening the same section again announces nothing.
    head(focus)->click();
    EXPECT_TRUE(isClosed(focus));
    EXPECT_EQ(ix.workMode, WorkFocus);
    head(focus)->click();
    EXPECT_TRUE(isOpen(focus));
    EXPECT_EQ(emitted(), QList<int>({1, 2}));

    head(capture)->click();
    EXPECT_TRUE(isOpen(capture));
    EXPECT_TRUE(isClosed(preview));
    EXPECT_TRUE(isClosed(focus));
    EXPECT_EQ(ix.workMode, WorkCapture);
    EXPECT_EQ(emitted(), QList<int>({1, 2, 3}));

    // The planner opens Capture by clicking its head while it is already the
    // mode: the section opens, nothing is announced.
    head(capture)->click();
    // If this click had not folded the section, the next one would fold it instead of opening it,
    // and the check that nothing is announced would no longer describe the case meant.
    ASSERT_TRUE(isClosed(capture));
    head(capture)->click();
    EXPECT_TRUE(isOpen(capture));
    EXPECT_EQ(emitted(), QList<int>({1, 2, 3}));

    // A work-mode head made inert while a plan runs cannot take the mode away.
    head(preview)->setCheckable(false);
    head(preview)->click();
    EXPECT_TRUE(isClosed(preview));
    EXPECT_TRUE(isOpen(capture));
    EXPECT_EQ(ix.workMode, WorkCapture);
    // Still the three announcements from before, so the inert click neither changed the mode nor
    // reported one.
    EXPECT_EQ(modes.count(), 3);
}

// Indexes 3 to 8 are the sections with mode 0. Focus is opened first so that there is an open
// work-mode section and a mode which these clicks could disturb.
TEST_F(PanelTest, OtherSectionsOpenIndependentlyOfEachOtherAndOfTheWorkMode)
{
    QSignalSpy modes(panel.get(), &ManagementMenu::switchWorkMode);
    head(kSections[1])->click();  // Focus open, mode 2
    ASSERT_EQ(modes.count(), 1);

    for (int i = 3; i < 9; ++i)
        head(kSections[i])->click();
    // The check runs after the six clicks and not between them, so that a section closed by
    // opening a later one is noticed.
    for (int i = 3; i < 9; ++i)
        EXPECT_TRUE(isOpen(kSections[i])) << kSections[i].head;
    EXPECT_TRUE(isOpen(kSections[1]));
    EXPECT_EQ(ix.workMode, WorkFocus);
    EXPECT_EQ(modes.count(), 1);

    head(kSections[7])->click();  // Screen View closes, Histogram stays
    EXPECT_TRUE(isClosed(kSections[7]));
    EXPECT_TRUE(isOpen(kSections[8]));
    EXPECT_TRUE(isOpen(kSections[1]));
    EXPECT_EQ(modes.count(), 1);
}

// Qt's connectSlotsByName ties a slot called on_<object>_<signal> to that object's signal, and a
// misspelt name costs no more than a warning at run time. This test walks the panel's own slots,
// takes each such name apart and demands that the object, the signal and the connection exist.
TEST_F(PanelTest, EveryHandlerIsBoundByNameToARealSignal)
{
    const QMetaObject* mo = panel->metaObject();
    EXPECT_GE(mo->indexOfSignal("switchWorkMode(int)"), 0);
    int slotCount = 0, handlers = 0;
    // Starting at methodOffset() leaves out the methods inherited from QWidget and its bases,
    // which would spoil the counts below.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod slot = mo->method(i);
        if (slot.methodType() != QMetaMethod::Slot || slot.access() != QMetaMethod::Public)
            continue;
        ++slotCount;
        const QByteArray name = slot.name();
        if (!name.startsWith("on_"))
            continue;
        ++handlers;
        SCOPED_TRACE(name.constData());
        // The split is at the last underscore because object names contain underscores too. For a
        // slot named on_pBtn_cross_clicked the cut is at 13, so mid(3, 10) gives pBtn_cross and
        // the rest gives clicked.
        const int cut = name.lastIndexOf('_');
        QObject* sender = panel->findChild<QObject*>(QString::fromLatin1(name.mid(3, cut - 3)));
        ASSERT_NE(sender, nullptr);
        // The parameter list is taken from the slot, so name and parameters together must match a
        // signal of the sender: "clicked" plus "()" looks up "clicked()". A slot whose parameters
        // differ from the signal's fails here.
        const QByteArray signature = name.mid(cut + 1) + slot.methodSignature().mid(name.size());
        const int signal = sender->metaObject()->indexOfSignal(signature.constData());
        ASSERT_GE(signal, 0) << signature.constData();
        // disconnect() answers whether the form had made the connection.
        EXPECT_TRUE(QObject::disconnect(sender, sender->metaObject()->method(signal), panel.get(), slot));
    }
    // Exact counts, so adding or removing a handler or another public slot has to be reflected
    // here. They also keep the loop from passing when it finds nothing to check.
    EXPECT_EQ(handlers, 72);
    // The handlers, the thirteen exposure presets, resetUI and the two camera slots.
    EXPECT_EQ(slotCount, 72 + 13 + 3);
    for (const char* preset : {"setCaptureExp0s()", "setCaptureExp1s()", "setCaptureExp5min()", "setCaptureExp30min()",
                               "resetUI()", "camera_connected()", "camera_disconnected()"})
        EXPECT_GE(mo->indexOfSlot(preset), 0) << preset;
}

// Heights of the open content widgets, from the sizes of the form: rows of
// fixed-height widgets plus spacing 5 and the grid margins.
struct SectionGeometry {
    const char* head;
    // Height of the opened content without the 20-pixel head above it.
    int contentHeight;
    int tolerance;  // where the style decides the height of some rows
    // The tallest widget of the first row starts at the top margin (x -1: its
    // column is wider than it, and the grid centres it); the tallest of the
    // last row ends at the bottom margin.
    const char* firstWidget;
    // A negative x means that only y is compared, as the geometry test does by looking at its
    // sign.
    QPoint firstAt;
    const char* lastWidget;
    int bottomMargin;
};
// Entry i describes kSections[i], so both arrays must keep the same order. The sums have one gap
// fewer than rows: Preview has eight rows adding up to 165, seven gaps of 5 and two margins of 5,
// which makes 210. For Capture the middle value is 331 and anything from 301 to 361 passes.
const SectionGeometry kGeometry[] = {
    // 22+22+20+28+17+16+16+24 + 7*5 + 5+5
    {"head_preview", 210, 0, "hSlider_gain_preview", {-1, 5}, "pBtn_preview", 5},
    // 22+22+20+28+24 + 4*5 + 5+5
    {"head_focus", 146, 0, "hSlider_gain_focus", {-1, 5}, "pBtn_focus", 5},
    // 25+25+22+28+16+16+24 + 11*5 + 5+5, with two combo rows, two radio rows
    // and the check box row of the style's own height (about 20 to 26 each)
    {"head_capture", 221 + 5 * 22, 5 * 6, "comboBox_readmode_capture", {-1, 5}, "pBtn_capture", 5},
    // 23*3 + 2*5 + 5+5
    {"head_save", 89, 0, "btnOpenSaveFolder", {-1, 5}, "btnStartSaveCap", 5},
    // 22*4 + 3*5 + 5+5
    {"head_liveimageformat", 113, 0, "comBoxLiveReadMode", {-1, 5}, "comBoxLiveColor", 5},
    // 22*8 + 7*5 + 5+5
    {"head_livecamerasetup", 221, 0, "comBoxLiveUnit", {-1, 5}, "comBoxLiveAMPV", 5},
    // 22*3 + 5 + 22*2 + 21 + 6*5 + 5+5
    {"head_liveimagesetup", 176, 0, "sliderLiveWBR", {-1, 5}, "sliderLiveGamma", 5},
    // 181+20+20 + 2*5 + 5+5
    {"head_screenView", 241, 0, "img_screenView", {5, 5}, "lineEdit_sizex_screenView", 5},
    // 5 + 141 + (3+16+3) + 24+24 + 22 + 5
    {"head_hist", 243, 0, "img_hist", {4, 5}, "pBtn_auto_histogram", 5},
};

// Opens one section at a time in a shown panel and compares content, box, the next box and the
// whole panel with the sums in kGeometry.
TEST_F(PanelTest, EachOpenSectionHasTheGeometryOfItsForm)
{
    // The panel has to be shown, because layouts place the children of a visible window and the
    // isVisible() check below would fail otherwise.
    panel->show();
    settle();
    // Folded: nine 20-pixel heads stacked under each other.
    EXPECT_EQ(panel->height(), 9 * 20 + 5);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(child(kSections[i].box)->geometry(), QRect(5, 20 * i, 261, 20)) << kSections[i].box;
        EXPECT_EQ(head(kSections[i])->geometry(), QRect(0, 0, 261, 20)) << kSections[i].head;
    }

    for (int i = 0; i < 9; ++i) {
        const Section& s = kSections[i];
        const SectionGeometry& g = kGeometry[i];
        SCOPED_TRACE(s.head);
        head(s)->click();
        settle();
        QWidget* content = child(s.content);
        ASSERT_TRUE(content->isVisible());
        // The expected height is compared once here. The checks that follow use the measured
        // height instead, so the leeway given to Capture does not spread to the positions derived
        // from it.
        EXPECT_NEAR(content->height(), g.contentHeight, g.tolerance);
        EXPECT_EQ(content->geometry().topLeft(), QPoint(0, 20));
        EXPECT_EQ(content->width(), 261);
        // The sections above are folded, so the box starts at 20 * i. For Focus, i is 1 and the
        // content 146 high: the box is at y 20 and 166 high, the next one starts at 40 + 146 =
        // 186, and the panel is 185 + 146 = 331 high.
        EXPECT_EQ(child(s.box)->geometry(), QRect(5, 20 * i, 261, 20 + content->height()));
        // The boxes below move down by the open content.
        if (i + 1 < 9) {
            EXPECT_EQ(child(kSections[i + 1].box)->y(), 20 * (i + 1) + content->height());
        }
        EXPECT_EQ(panel->height(), 9 * 20 + 5 + content->height());

        QWidget* first = child(g.firstWidget);
        if (g.firstAt.x() >= 0) {
            EXPECT_EQ(first->pos(), g.firstAt) << g.firstWidget;
        } else {
            EXPECT_EQ(first->y(), g.firstAt.y()) << g.firstWidget;
        }
        QWidget* last = child(g.lastWidget);
        // QRect::bottom() is the last pixel row inside the rectangle, top + height - 1, so 1 is
        // added to get the edge. The last widget of Focus must therefore end at 146 - 5 = 141.
        EXPECT_EQ(last->geometry().bottom() + 1, content->height() - g.bottomMargin) << g.lastWidget;

        // Sections without a work mode stay open until clicked again, and one left open would push
        // the later boxes down and break the 20 * i positions.
        head(s)->click();  // fold it again for the next one
        settle();
        ASSERT_TRUE(isClosed(s));
    }
}

// Looks inside three opened sections at positions the previous test does not cover: rows in the
// middle, widgets that share a row, and right edges.
TEST_F(PanelTest, OpenSectionsPlaceTheirRowsAsTheFormSays)
{
    panel->show();
    // Preview is the sole work-mode section in this list, as a second one would close it. The
    // other two open beside it.
    for (int i : {0, 6, 8})
        head(kSections[i])->click();  // Preview, Image Setup, Histogram
    settle();

    // Preview: the exposure slider sits beside its label, fixed in size; the
    // overlay buttons share one row; the two capture buttons their own.
    EXPECT_EQ(child("hSlider_exposure_preview")->size(), QSize(171, 28));
    // The top margin, the three rows above with 22, 22 and 20, and three gaps of 5 put the slider
    // at y 84.
    EXPECT_EQ(child("hSlider_exposure_preview")->y(), 5 + 22 + 22 + 20 + 3 * 5);
    EXPECT_EQ(child("pBtn_cross")->y(), child("pBtn_circle")->y());
    EXPECT_EQ(child("pBtn_preview")->y(), child("pBtn_live_preview")->y());
    // The margins of 8 on both sides leave 245 pixels for a bar that spans the five columns. The
    // next check uses the right margin alone, so the field ends at 253.
    EXPECT_EQ(child("proBar_preview")->width(), 261 - 16);
    EXPECT_EQ(child("lineEdit_gain_preview")->geometry().right() + 1, 261 - 8);

    // Image Setup: the spacer row of 5 pixels between the white balance and the tones.
    const int afterWbb = child("lineEditLiveWBB")->geometry().bottom() + 1;
    // The line edits are 20 high in rows of 22 and are centred, which leaves 1 pixel below the
    // upper one and 1 above the lower one. Between them lie a gap of 5, the empty row of 5 and
    // another gap of 5, so the distance is 17.
    EXPECT_EQ(child("lineEditLiveBrightness")->y(), afterWbb + 1 + 5 + 5 + 5 + 1);

    // Histogram: picture, step row, the two point sliders, then the auto row.
    EXPECT_EQ(child("img_hist")->geometry(), QRect(4, 5, 249, 141));
    // The step buttons are 16 high in a row of 22, with 3 pixels above and below, so they start at
    // 149. The first slider then follows at 168, the second at 192 and the auto row at 216.
    EXPECT_EQ(child("pBtn_stretchMinusB")->y(), 5 + 141 + 3);
    EXPECT_EQ(child("pBtn_coarse")->size(), QSize(40, 16));
    EXPECT_EQ(child("hSlider_wPos")->y(), 5 + 141 + 22);
    EXPECT_EQ(child("hSlider_bPos")->y(), 5 + 141 + 22 + 24);
    EXPECT_EQ(child("hSlider_wPos")->geometry(), QRect(4, 5 + 141 + 22, 261 - 8, 24));
    const QRect autoButton = child("pBtn_auto_histogram")->geometry();
    const QRect modeList = child("cBox_autoStretchList")->geometry();
    EXPECT_EQ(autoButton.y(), 5 + 141 + 22 + 48);
    EXPECT_EQ(autoButton.size(), QSize(45, 22));
    EXPECT_EQ(modeList.y(), autoButton.y());
    EXPECT_EQ(modeList.size(), QSize(131, 22));
    // A lower bound of 10 pixels between button and list, because the exact gap is not part of
    // what this test fixes.
    EXPECT_GE(modeList.x(), autoButton.right() + 1 + 10);
    // The markers stay above the picture.
    const QObjectList& kids = child("widget_hist")->children();
    // Qt paints later children over earlier ones, so the marker must come after the picture in the
    // list of children or it would be covered.
    EXPECT_GT(kids.indexOf(child("lineW")), kids.indexOf(child("img_hist")));
}

// Answers every text of the panel's context with a marked copy, so that a text
// left out of the translation, or asked in another context, shows.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // A null string tells Qt that this translator has no answer, and the source text is used.
        // Texts asked for in another context thus stay unmarked and fail the check for the
        // brackets.
        if (qstrcmp(context, "ManagementMenu") != 0)
            return QString();
        // The shortcut goes through translation as well, and "<Alt+P>" would not be a key
        // sequence. A different valid key shows that the shortcut was set again.
        if (qstrcmp(sourceText, "Alt+P") == 0)
            return QStringLiteral("Alt+V");
        return QStringLiteral("<%1>").arg(QString::fromUtf8(sourceText));
    }
    // A QTranslator with no file loaded counts as empty, and installTranslator() does not accept
    // an empty one, so the override is needed for a translator that works from code.
    bool isEmpty() const override { return false; }
};

// Re-translates an opened panel with the marking translator, looks for the marks, then
// re-translates without it. The second pass shows that the captions return to the source texts.
TEST_F(PanelTest, ResetUiRetranslatesEveryCaptionButKeepsTheStretchModesAndState)
{
    head(kSections[2])->click();  // Capture open
    MarkingTranslator marking;
    // Installed just for the one resetUI() call. The widgets keep the strings they were given, so
    // the marks are expected to stay after the translator is taken out, and the translator on the
    // stack is no longer registered when it goes away.
    QCoreApplication::installTranslator(&marking);
    panel->resetUI();
    QCoreApplication::removeTranslator(&marking);

    int captions = 0;
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        // Widgets without a text, such as the picture labels, carry no mark and are passed over.
        if (text.isEmpty())
            continue;
        ++captions;
        EXPECT_TRUE(text.startsWith('<') && text.endsWith('>'))
            << qPrintable(w->objectName()) << ": " << qPrintable(text);
    }
    // Makes sure that the loop really had captions to look at, because it would also pass with no
    // labels or buttons found.
    EXPECT_GT(captions, 60);
    // The two leading blanks belong to the source text and so appear inside the brackets.
    // Translations have to supply them as well to keep the caption's indent.
    EXPECT_EQ(child<QPushButton>("head_preview")->text(), "<  Preview>");
    EXPECT_EQ(panel->windowTitle(), "<Form>");
    EXPECT_EQ(child<QPushButton>("pBtn_preview")->shortcut(), QKeySequence("Alt+V"));
    for (const char* name : {"comBoxLiveUnit", "comBoxSnapshotFormat", "comBoxCapFormat"}) {
        auto* c = child<QComboBox>(name);
        for (int i = 0; i < c->count(); ++i)
            EXPECT_TRUE(c->itemText(i).startsWith('<')) << name << " " << i;
    }
    EXPECT_EQ(child<QComboBox>("comBoxLiveUnit")->itemText(2), "<20~60 min>");
    auto* modes = child<QComboBox>("cBox_autoStretchList");
    // The stretch list is the exception: its eleven texts must come through unmarked. The count is
    // asserted first because item 10 is read below.
    ASSERT_EQ(modes->count(), 11);
    EXPECT_EQ(modes->itemText(0), "Noise Floor");
    EXPECT_EQ(modes->itemText(10), "OverScan X8");
    // A field whose empty text went through translation would show "<>" here.
    EXPECT_TRUE(child<QLineEdit>("lineEditLiveExp")->text().isEmpty());
    // Re-translating changes no state.
    EXPECT_TRUE(isOpen(kSections[2]));
    EXPECT_TRUE(isClosed(kSections[0]));
    EXPECT_TRUE(child<QRadioButton>("bin1x1")->isChecked());

    panel->resetUI();
    EXPECT_EQ(child<QPushButton>("head_preview")->text(), "  Preview");
    EXPECT_EQ(child<QPushButton>("pBtn_preview")->shortcut(), QKeySequence("Alt+P"));
}

// The first entry doubles as the reference in the validator test, where the other fields are
// compared with its validator. Together with the three decimal fields below, the list covers the
// 24 line edits of the table.
const char* const kIntegerEdits[] = {
    "lineEditLiveSpeed",
    "lineEdit_gain_preview",
    "lineEdit_offset_preview",
    "lineEdit_exposure_preview",
    "lineEdit_gain_focus",
    "lineEdit_offset_focus",
    "lineEdit_exposure_focus",
    "lineEdit_gain_capture",
    "lineEdit_offset_capture",
    "lineEdit_exposure_capture",
    "lineEditLiveExp",
    "lineEditLiveGain",
    "lineEditLiveOffset",
    "lineEditLiveTraffic",
    "lineEditLiveWBR",
    "lineEditLiveWBG",
    "lineEditLiveWBB",
    "lineEdit_startx_screenView",
    "lineEdit_starty_screenView",
    "lineEdit_sizex_screenView",
    "lineEdit_sizey_screenView",
};
const char* const kDecimalEdits[] = {"lineEditLiveBrightness", "lineEditLiveContrast", "lineEditLiveGamma"};

// validate() takes text and cursor position by reference and may change them, so it gets a copy,
// with the cursor at the end as after typing.
QValidator::State check(const QValidator* v, const QString& text)
{
    QString t = text;
    int pos = t.size();
    return v->validate(t, pos);
}

// Compares validator pointers, so two equal but separate validators would fail. Being children of
// the panel, the two are deleted with it and must not be deleted elsewhere.
TEST_F(PanelTest, LineEditsShareTwoValidatorsOwnedByThePanel)
{
    const QValidator* integer = child<QLineEdit>(kIntegerEdits[0])->validator();
    const QValidator* decimal = child<QLineEdit>(kDecimalEdits[0])->validator();
    ASSERT_NE(integer, nullptr);
    ASSERT_NE(decimal, nullptr);
    EXPECT_NE(integer, decimal);
    EXPECT_EQ(integer->parent(), panel.get());
    EXPECT_EQ(decimal->parent(), panel.get());
    for (const char* name : kIntegerEdits)
        EXPECT_EQ(child<QLineEdit>(name)->validator(), integer) << name;
    for (const char* name : kDecimalEdits)
        EXPECT_EQ(child<QLineEdit>(name)->validator(), decimal) << name;

    struct Case {
        const char* text;
        bool integerTakes;
        bool decimalTakes;
    };
    // The decimal cases allow an optional minus, up to two digits and one decimal place: "-9.5"
    // and "99.9" pass, "100", "1.25" and "1." do not. An empty text suits the decimal validator
    // but not the integer one, which in turn takes "123456".
    const Case cases[] = {
        {"0", true, true},      {"10", true, true},    {"123456", true, false}, {"-9.5", false, true},
        {"-0", false, true},    {"9.5", false, true},  {"", false, true},       {"100", true, false},
        {"1.25", false, false}, {"-1", false, true},   {"1a", false, false},    {"abc", false, false},
        {"+5", false, false},   {"99.9", false, true}, {"1.", false, false},
    };
    for (const Case& c : cases) {
        // Anything short of Acceptable counts as not taken, including an unfinished text. The two
        // loops below tell unfinished from refused.
        EXPECT_EQ(check(integer, c.text) == QValidator::Acceptable, c.integerTakes) << "integer: " << c.text;
        EXPECT_EQ(check(decimal, c.text) == QValidator::Acceptable, c.decimalTakes) << "decimal: " << c.text;
    }
    // Refused outright (not merely unfinished): what typing cannot produce.
    for (const char* text : {"-", "1.5", "x"})
        EXPECT_EQ(check(integer, text), QValidator::Invalid) << text;
    for (const char* text : {"100", "1.25", "--1", "a"})
        EXPECT_EQ(check(decimal, text), QValidator::Invalid) << text;
}

// A number field left empty (or holding pasted text) shows the value in use
// again once editing ends, rather than text the program ignores.
TEST_F(PanelTest, EmptiedNumberFieldsShowTheValueInUseWhenEditingEnds)
{
    // The value in use sits in the field's slider, or for the region fields
    // (which have none) in the region itself.
    struct Case {
        const char* edit;
        // nullptr for the region fields; the loop uses this to decide between the slider and
        // `region`.
        const char* slider;
        // Pointer to a member of Area, so one loop body can read and write whichever of the four
        // region values a row names. It is nullptr, and not used, in rows with a slider.
        uint32_t Area::*region;
        int valueInUse;
        // Given separately from the number because the three tone sliders count in tenths: 5 shows
        // as "0.5", 12 as "1.2" and 15 as "1.5".
        const char* shown;
    };
    const Case cases[] = {
        {"lineEdit_gain_preview", "hSlider_gain_preview", nullptr, 11, "11"},
        {"lineEdit_offset_preview", "hSlider_offset_preview", nullptr, 12, "12"},
        {"lineEdit_exposure_preview", "hSlider_exposure_preview", nullptr, 250, "250"},
        {"lineEdit_gain_focus", "hSlider_gain_focus", nullptr, 13, "13"},
        {"lineEdit_offset_focus", "hSlider_offset_focus", nullptr, 14, "14"},
        {"lineEdit_exposure_focus", "hSlider_exposure_focus", nullptr, 15, "15"},
        {"lineEdit_gain_capture", "hSlider_gain_capture", nullptr, 42, "42"},
        {"lineEdit_offset_capture", "hSlider_offset_capture", nullptr, 16, "16"},
        {"lineEdit_exposure_capture", "hSlider_exposure_capture", nullptr, 17, "17"},
        {"lineEditLiveExp", "sliderLiveExposure", nullptr, 33, "33"},
        {"lineEditLiveGain", "sliderLiveGain", nullptr, 18, "18"},
        {"lineEditLiveOffset", "sliderLiveOffset", nullptr, 19, "19"},
        {"lineEditLiveTraffic", "sliderLiveTraffic", nullptr, 20, "20"},
        {"lineEditLiveSpeed", "sliderLiveSpeed", nullptr, 1, "1"},
        {"lineEditLiveWBR", "sliderLiveWBR", nullptr, 40, "40"},
        {"lineEditLiveWBG", "sliderLiveWBG", nullptr, 41, "41"},
        {"lineEditLiveWBB", "sliderLiveWBB", nullptr, 43, "43"},
        {"lineEditLiveBrightness", "sliderLiveBrightness", nullptr, 5, "0.5"},
        {"lineEditLiveContrast", "sliderLiveContrast", nullptr, 12, "1.2"},
        {"lineEditLiveGamma", "sliderLiveGamma", nullptr, 15, "1.5"},
        {"lineEdit_startx_screenView", nullptr, &Area::startx, 64, "64"},
        {"lineEdit_starty_screenView", nullptr, &Area::starty, 32, "32"},
        {"lineEdit_sizex_screenView", nullptr, &Area::sizex, 640, "640"},
        {"lineEdit_sizey_screenView", nullptr, &Area::sizey, 480, "480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        QLineEdit* edit = child<QLineEdit>(c.edit);
        QSlider* slider = c.slider ? child<QSlider>(c.slider) : nullptr;
        if (slider) {
            // With its signals blocked, the slider takes the value without running the panel's
            // handlers, so the text expected later must come from the end of editing and not from
            // this change.
            const QSignalBlocker quiet(slider);
            // setValue() limits the value to the slider's range, so the range is widened first
            // where needed. Contrast ends at 10 in the form, and its 12 would otherwise be stored
            // as 10.
            slider->setMaximum(std::max(slider->maximum(), c.valueInUse));
            slider->setMinimum(std::min(slider->minimum(), c.valueInUse));
            slider->setValue(c.valueInUse);
        } else {
            ix.roi.*c.region = uint32_t(c.valueInUse);
        }
        // Pasted text passes no validator: it is set as a paste would leave it.
        for (const char* typed : {"", " ", "pasted"}) {
            {
                // Blocked as well, so that no handler reacts to the text before editing ends. The
                // inner braces lift the block before the focus event is sent.
                const QSignalBlocker quiet(edit);
                edit->setText(QString::fromLatin1(typed));
            }
            // The event is sent directly, so no window or real focus is needed. Its default reason
            // is one that QLineEdit treats as leaving the field, unlike a switch to another window
            // or a popup.
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(edit, &out);
            EXPECT_EQ(edit->text(), c.shown) << "after \"" << typed << "\"";
            // Restoring the text must work in one direction only: the field takes over the value
            // in use, and that value itself stays as it was.
            if (slider)
                EXPECT_EQ(slider->value(), c.valueInUse);
            else
                EXPECT_EQ(ix.roi.*c.region, uint32_t(c.valueInUse));
        }
        // Return ends editing too; a number stays as typed.
        edit->setText(QString());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        EXPECT_EQ(edit->text(), c.shown);
        {
            const QSignalBlocker quiet(edit);
            // The slider or region still holds the old value, and yet the field has to keep the 7,
            // which both validators accept. Restoring is thus limited to texts that cannot be
            // used.
            edit->setText("7");
        }
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
        EXPECT_EQ(edit->text(), "7");
    }
    // A pasted text is refused by the speed field itself, as by its neighbours.
    int pos = 0;
    QString pasted = QStringLiteral("fast");
    EXPECT_EQ(child<QLineEdit>("lineEditLiveSpeed")->validator()->validate(pasted, pos), QValidator::Invalid);
}

TEST(DiskInfo, WholeMebibytesRoundDown)
{
    struct Case {
        qint64 bytes;
        quint64 mib;
    };
    // One mebibyte is 1048576 bytes, so one byte less gives 0 and one byte less than three gives
    // 2. A negative count must give 0, where a plain conversion to the unsigned result would give
    // a huge number. The largest input checks that nothing overflows on the way.
    const Case cases[] = {
        {0, 0},
        {1048575, 0},
        {1048576, 1},
        {1048576LL * 3 - 1, 2},
        {1048576LL * 5 * 1024 * 1024, 5ULL * 1024 * 1024},  // 5 TiB
        {-1, 0},
        {INT64_MAX, quint64(INT64_MAX) >> 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wholeMebibytes(c.bytes), c.mib) << c.bytes;
}

TEST(DiskInfo, FreeSpaceOfTheTemporaryFolderAndOfNoVolume)
{
    const DiskInfo disk;
    // Depends on the machine: the temporary and the current folder must be on volumes with at
    // least one whole mebibyte free, as smaller amounts round down to 0.
    EXPECT_GT(disk.freeSpaceMB(QDir::tempPath()), 0u);
    EXPECT_GT(disk.freeSpaceMB(QDir::currentPath()), 0u);
    // Neither the folder nor its parent exists, so the query has no volume to ask and must answer
    // 0, the same as for an empty path. A caller cannot tell this 0 from a full disk.
    EXPECT_EQ(disk.freeSpaceMB(QDir::tempPath() + "/no-such-folder-tarvo/deeper"), 0u);
    EXPECT_EQ(disk.freeSpaceMB(QString()), 0u);
}

}  // namespace

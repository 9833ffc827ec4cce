#pragma once
// The program's menu bar. It builds its menus and actions, re-translates them
// and shows, hides, enables and disables them as a camera connects and
// disconnects; what an action does is up to the main window, which connects
// the public actions to its own slots.

#include <QMenuBar>

class QAction;
class QActionGroup;
class QMenu;

class MainMenu : public QMenuBar {
    Q_OBJECT

public:
    explicit MainMenu(QWidget* parent = nullptr);
    ~MainMenu() override;

    // Menus in menu-bar order. Only the Camera menu has the bar as parent; the
    // destructor deletes all nine.
    QMenu* menuFile = nullptr;
    QMenu* menuCamera = nullptr;
    QMenu* menuPlanner = nullptr;
    QMenu* menuImageProcess = nullptr;
    QMenu* menuCameraSetup = nullptr;
    QMenu* menuTools = nullptr;
    QMenu* menuZoom = nullptr;
    QMenu* menuLanguage = nullptr;
    QMenu* menuHelp = nullptr;

    // File
    QAction* actionOpenVideo = nullptr;
    QAction* actionOpenSavedFolder = nullptr;
    QAction* actionSaveFIT = nullptr;
    QAction* actionSaveBMP = nullptr;
    QAction* actionSaveJPG = nullptr;
    QAction* actionSavePNG = nullptr;
    QAction* actionSaveTIF = nullptr;
    QAction* actionFITHeaderEditor = nullptr;
    QAction* actionIgnoreOverscanArea = nullptr;   // checkable
    QAction* actionOverscanCalibration = nullptr;  // checkable
    QAction* actionSaveTHPFile = nullptr;          // checkable
    QAction* actionExit = nullptr;
    // Camera: the action of the open stream mode becomes "Disconnect".
    QAction* actionConnectSingle = nullptr;
    QAction* actionConnectLive = nullptr;
    // Planner
    QAction* actionShowPlanTable = nullptr;
    // Image Process
    QAction* actionBatchProcess = nullptr;  // checkable, never enabled
    QAction* actionNoiseAnalyse = nullptr;  // checkable, read by the capture renderer
    // Camera Setup
    QAction* actionFavorite = nullptr;
    QAction* actionGPSControl = nullptr;
    QAction* actionPHDLink = nullptr;
    QAction* actionTempControl = nullptr;
    QAction* actionFilterWheelControl = nullptr;
    // Tools
    QAction* actionCapCalibration = nullptr;
    QAction* actionFrameCalibration = nullptr;  // checkable
    // Zoom: checkable, one exclusive group, "1X" checked at start
    QAction* actionZoom1X = nullptr;
    QAction* actionZoomFitWindow = nullptr;
    QAction* actionZoom0_75X = nullptr;
    QAction* actionZoom0_5X = nullptr;
    QAction* actionZoom0_25X = nullptr;
    QAction* actionZoom1_5X = nullptr;
    QAction* actionZoom2X = nullptr;
    // Language: checkable, one exclusive group, "English" checked at start
    QAction* actionEnglish = nullptr;
    QAction* actionChinese = nullptr;
    QAction* actionJapanese = nullptr;
    QAction* actionFrance = nullptr;
    QAction* actionSpain = nullptr;
    QAction* actionRussia = nullptr;
    QAction* actionGermany = nullptr;
    // Help
    QAction* actionAbout = nullptr;
    QAction* actionTestMode = nullptr;  // checkable
    QAction* actionTestGuid = nullptr;  // checkable
    QAction* actionDebug = nullptr;     // checkable
    QAction* actionTechnicalSupport = nullptr;

    QActionGroup* zoomGroup = nullptr;      // child of the Zoom menu
    QActionGroup* languageGroup = nullptr;  // child of the Language menu

public slots:
    void resetUI();
    void camera_connected();
    void camera_disconnected();

public:
    // Planner, Image Process, Camera Setup, Tools and Zoom as a connect or a
    // disconnect leaves them; closing a video returns to these.
    void setConnectionMenus(bool connected);

private:
    QAction* makeAction(const char* objectName, const QString& text, bool checkable = false);
    void showDisconnectOn(QAction* open, QAction* other);
    void showConnectActions();
    void setSingleFrameItemsVisible(bool visible);
};

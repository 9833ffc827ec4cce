/*
 * Builds the menu bar and adapts its entries as cameras come and go. The constructor creates the
 * actions, files them into menus and leaves the bar in its state without a camera. After that,
 * camera_connected() and camera_disconnected() switch what is visible and enabled, while resetUI()
 * fetches the texts again for the current language. camera_connected() and resetUI() read the
 * shared ix, so its connection state, stream mode and capability flags must be set before they
 * run. The two connect actions double as the disconnect entry of the open stream mode.
 */
#include "window/mainMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>

#include "app/ixState.h"

namespace {
// Built on use: no Qt value objects at static construction time.
QKeySequence singleKey()
{
    // Kept in one function so that the constructor and showConnectActions() give out the same key.
    return QKeySequence(Qt::ALT | Qt::Key_S);
}
QKeySequence liveKey()
{
    return QKeySequence(Qt::ALT | Qt::Key_L);
}
QKeySequence disconnectKey()
{
    // Not assigned at construction: it is given out only by showDisconnectOn(), once there is
    // something to disconnect.
    return QKeySequence(Qt::ALT | Qt::Key_D);
}
QKeySequence testModeKey()
{
    return QKeySequence(Qt::ALT | Qt::Key_T);
}
}  // namespace

// The bar becomes the parent of each action, so menus and action groups only refer to it and can
// be deleted without taking it along. The text must arrive already translated.
QAction* MainMenu::makeAction(const char* objectName, const QString& text, bool checkable)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setCheckable(checkable);
    return action;
}

MainMenu::MainMenu(QWidget* parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("mainMenu"));

    // Creation order is the order the actions appear among the bar's children.
    actionOpenVideo = makeAction("actionOpenVideo", tr("Open Video"));
    actionConnectSingle = makeAction("actionConnectSingle", tr("Connect to Single"));
    actionConnectLive = makeAction("actionConnectLive", tr("Connect to Live"));
    actionOpenSavedFolder = makeAction("actionOpenSavedFolder", tr("Open Saved Folder"));
    actionSaveFIT = makeAction("actionSaveFIT", tr("Save FIT"));
    actionSaveBMP = makeAction("actionSaveBMP", tr("Save BMP"));
    actionSaveJPG = makeAction("actionSaveJPG", tr("Save JPG"));
    actionSavePNG = makeAction("actionSavePNG", tr("Save PNG"));
    actionSaveTIF = makeAction("actionSaveTIF", tr("Save TIF"));
    actionFITHeaderEditor = makeAction("actionFITHeaderEditor", tr("FIT Header Editor"));
    // The third argument makes an action checkable: triggering it flips its check mark.
    actionIgnoreOverscanArea = makeAction("actionIgnoreOverscanArea", tr("Ignore Overscan Area"), true);
    actionOverscanCalibration = makeAction("actionOverscanCalibration", tr("Overscan Calibration"), true);
    actionSaveTHPFile = makeAction("actionSaveTHPFile", tr("Save THP File"), true);
    actionExit = makeAction("actionExit", tr("Exit"));
    actionShowPlanTable = makeAction("actionShowPlanTable", tr("Show Plan Table"));
    actionBatchProcess = makeAction("actionBatchProcess", tr("Batch Process"), true);
    actionNoiseAnalyse = makeAction("actionNoiseAnalyse", tr("Noise Analyse"), true);
    actionFavorite = makeAction("actionFavorite", tr("Favorite"));
    actionGPSControl = makeAction("actionGPSControl", tr("GPS Control"));
    actionPHDLink = makeAction("actionPHDLink", tr("PHD Link"));
    actionCapCalibration = makeAction("actionCapCalibration", tr("CapCalibration"));
    actionFrameCalibration = makeAction("actionFrameCalibration", tr("FrameCalibration"), true);
    actionTempControl = makeAction("actionTempControl", tr("Temp Control"));
    actionFilterWheelControl = makeAction("actionFilterWheelControl", tr("Filter Wheel Control"));
    // Zoom factors and the names of languages in their own script read the
    // same in every language: they never go through the translator.
    actionZoom1X = makeAction("actionZoom1X", QStringLiteral("1X"), true);
    actionZoomFitWindow = makeAction("actionZoomFitWindow", tr("Fit Window"), true);
    actionZoom0_75X = makeAction("actionZoom0_75X", QStringLiteral("0.75X"), true);
    actionZoom0_5X = makeAction("actionZoom0_5X", QStringLiteral("0.5X"), true);
    actionZoom0_25X = makeAction("actionZoom0_25X", QStringLiteral("0.25X"), true);
    actionZoom1_5X = makeAction("actionZoom1_5X", QStringLiteral("1.5X"), true);
    actionZoom2X = makeAction("actionZoom2X", QStringLiteral("2X"), true);
    actionEnglish = makeAction("actionEnglish", tr("English"), true);
    actionChinese = makeAction("actionChinese", QStringLiteral("简体中文"), true);
    actionJapanese = makeAction("actionJapanese", QStringLiteral("日本語"), true);
    actionFrance = makeAction("actionFrance", tr("France"), true);
    actionSpain = makeAction("actionSpain", tr("Spain"), true);
    actionRussia = makeAction("actionRussia", tr("Russia"), true);
    actionGermany = makeAction("actionGermany", tr("Germany"), true);
    actionAbout = makeAction("actionAbout", tr("About"));
    actionTestMode = makeAction("actionTestMode", tr("Test Mode"), true);
    actionTestGuid = makeAction("actionTestGuid", tr("Test Guid"), true);
    actionDebug = makeAction("actionDebug", tr("Debug"), true);
    actionTechnicalSupport = makeAction("actionTechnicalSupport", tr("TechnicalSupport"));

    // An icon text set explicitly no longer follows the action's text, so it keeps this wording
    // when showDisconnectOn() changes the text to "Disconnect".
    actionConnectSingle->setIconText(tr("Connect to Single"));
    actionConnectLive->setIconText(tr("Connect to Live"));
    // Keep these out of the application menu that some platforms build from
    // well-known action names.
    actionExit->setMenuRole(QAction::NoRole);
    actionConnectSingle->setMenuRole(QAction::NoRole);
    actionConnectLive->setMenuRole(QAction::NoRole);
    actionAbout->setMenuRole(QAction::NoRole);
    // None of the methods below enables this action again, and setConnectionMenus() keeps its menu
    // disabled as well.
    actionBatchProcess->setEnabled(false);

    menuFile = new QMenu(tr("File"));
    menuFile->setObjectName(QStringLiteral("menuFile"));
    menuFile->addAction(actionOpenVideo);
    menuFile->addAction(actionOpenSavedFolder);
    menuFile->addAction(actionSaveFIT);
    menuFile->addAction(actionSaveBMP);
    menuFile->addAction(actionSaveJPG);
    menuFile->addAction(actionSavePNG);
    menuFile->addAction(actionSaveTIF);
    menuFile->addSeparator();
    menuFile->addAction(actionFITHeaderEditor);
    menuFile->addAction(actionIgnoreOverscanArea);
    menuFile->addAction(actionOverscanCalibration);
    menuFile->addSeparator();
    menuFile->addAction(actionSaveTHPFile);
    menuFile->addSeparator();
    menuFile->addAction(actionExit);

    // This menu has the bar as parent. The destructor still deletes it with the others; a deleted
    // child leaves its parent's list, so it is not freed twice.
    menuCamera = new QMenu(tr("Camera"), this);
    menuCamera->setObjectName(QStringLiteral("menuCamera"));
    menuCamera->addAction(actionConnectSingle);
    menuCamera->addAction(actionConnectLive);

    menuPlanner = new QMenu(tr("Planner"));
    menuPlanner->setObjectName(QStringLiteral("menuPlanner"));
    menuPlanner->addAction(actionShowPlanTable);

    menuImageProcess = new QMenu(tr("Image Process"));
    menuImageProcess->setObjectName(QStringLiteral("menuImageProcess"));
    menuImageProcess->addAction(actionBatchProcess);
    menuImageProcess->addAction(actionNoiseAnalyse);

    menuCameraSetup = new QMenu(tr("Camera Setup"));
    menuCameraSetup->setObjectName(QStringLiteral("menuCameraSetup"));
    menuCameraSetup->addAction(actionFavorite);
    menuCameraSetup->addAction(actionGPSControl);
    menuCameraSetup->addAction(actionPHDLink);
    menuCameraSetup->addAction(actionTempControl);
    menuCameraSetup->addAction(actionFilterWheelControl);

    menuTools = new QMenu(tr("Tools"));
    menuTools->setObjectName(QStringLiteral("menuTools"));
    menuTools->addAction(actionCapCalibration);
    menuTools->addAction(actionFrameCalibration);

    menuZoom = new QMenu(tr("Zoom"));
    menuZoom->setObjectName(QStringLiteral("menuZoom"));
    menuZoom->addAction(actionZoom1X);
    menuZoom->addAction(actionZoomFitWindow);
    menuZoom->addAction(actionZoom0_75X);
    menuZoom->addAction(actionZoom0_5X);
    menuZoom->addAction(actionZoom0_25X);
    menuZoom->addAction(actionZoom1_5X);
    menuZoom->addAction(actionZoom2X);

    menuLanguage = new QMenu(tr("Language"));
    menuLanguage->setObjectName(QStringLiteral("menuLanguage"));
    menuLanguage->addAction(actionEnglish);
    menuLanguage->addAction(actionChinese);
    menuLanguage->addAction(actionJapanese);
    menuLanguage->addAction(actionFrance);
    menuLanguage->addAction(actionSpain);
    menuLanguage->addAction(actionRussia);
    menuLanguage->addAction(actionGermany);

    menuHelp = new QMenu(tr("Help"));
    menuHelp->setObjectName(QStringLiteral("menuHelp"));
    menuHelp->addAction(actionAbout);
    menuHelp->addAction(actionTestMode);
    menuHelp->addAction(actionTestGuid);
    menuHelp->addAction(actionDebug);
    menuHelp->addAction(actionTechnicalSupport);

    actionConnectSingle->setShortcut(singleKey());
    actionConnectLive->setShortcut(liveKey());
    actionTestMode->setShortcut(testModeKey());

    // Owned by its menu and therefore deleted with it. Being exclusive, the group unchecks the
    // previous zoom entry when another one is checked.
    zoomGroup = new QActionGroup(menuZoom);
    zoomGroup->setObjectName(QStringLiteral("zoomGroup"));
    zoomGroup->setExclusive(true);
    // Joining a group does not change an action's parent, so the actions survive the group.
    for (QAction* a : {actionZoom1X, actionZoomFitWindow, actionZoom0_75X, actionZoom0_5X, actionZoom0_25X,
                       actionZoom1_5X, actionZoom2X})
        zoomGroup->addAction(a);
    languageGroup = new QActionGroup(menuLanguage);
    languageGroup->setObjectName(QStringLiteral("languageGroup"));
    languageGroup->setExclusive(true);
    for (QAction* a :
         {actionEnglish, actionChinese, actionJapanese, actionFrance, actionSpain, actionRussia, actionGermany})
        languageGroup->addAction(a);
    // An exclusive group starts with nothing checked, so the initial zoom and language are set by
    // hand.
    actionZoom1X->setChecked(true);
    actionEnglish->setChecked(true);

    // The order of this list is the order of the menus on the bar.
    for (QMenu* m : {menuFile, menuCamera, menuPlanner, menuImageProcess, menuCameraSetup, menuTools, menuZoom,
                     menuLanguage, menuHelp})
        addMenu(m);

    // The same five menus that setConnectionMenus(false) disables. File, Camera, Language and Help
    // stay usable without a camera.
    for (QMenu* m : {menuPlanner, menuImageProcess, menuCameraSetup, menuTools, menuZoom})
        m->setEnabled(false);
    // Hides the single-frame entries until camera_connected() finds a camera in single mode.
    setSingleFrameItemsVisible(false);
    actionSaveTHPFile->setVisible(true);

    // Nothing can be saved, calibrated or set up before a camera is open; the
    // bar leaves construction in the state the program starts in.
    for (QAction* a : {actionFilterWheelControl, actionSaveFIT, actionSaveBMP, actionSaveJPG, actionSavePNG,
                       actionSaveTIF, actionOpenSavedFolder, actionIgnoreOverscanArea, actionOverscanCalibration,
                       actionCapCalibration, actionFrameCalibration, actionFavorite, actionGPSControl})
        a->setEnabled(false);
    // Runs opposite to the camera entries: camera_connected() disables it and
    // camera_disconnected() enables it again.
    actionOpenVideo->setEnabled(true);
}

MainMenu::~MainMenu()
{
    // Most menus have no parent, so nothing else would free them. Deleting a
    // menu removes its entry from the bar; the action groups go with their menus.
    QMenu** menus[] = {&menuFile,  &menuCamera, &menuPlanner,  &menuImageProcess, &menuCameraSetup,
                       &menuTools, &menuZoom,   &menuLanguage, &menuHelp};
    // Done in the destructor body, while the QMenuBar part still exists, so each menu can take its
    // entry off a live bar. Looping over the addresses of the members lets each one be cleared
    // after its delete.
    for (QMenu** m : menus) {
        delete *m;
        *m = nullptr;
    }
    // The actions are children of the bar and go with it.
}

// Items that only make sense for single frames: a live stream is neither
// saved frame by frame nor guided from here.
void MainMenu::setSingleFrameItemsVisible(bool visible)
{
    // Changes visibility only. The last setEnabled() value applies again once an entry is shown,
    // so after connecting in single mode the save entries appear but stay grey.
    for (QAction* a : {actionOpenSavedFolder, actionSaveFIT, actionSaveBMP, actionSaveJPG, actionSavePNG, actionSaveTIF,
                       actionIgnoreOverscanArea, actionOverscanCalibration, actionPHDLink})
        a->setVisible(visible);
}

// The action of the open stream mode turns into "Disconnect" on Alt+D; the
// other one is hidden and gives up its key, so that Alt+D has one meaning.
void MainMenu::showDisconnectOn(QAction* open, QAction* other)
{
    other->setVisible(false);
    // Released before the other action takes Alt+D. If the mode changes from single to live
    // without a disconnect in between, both would otherwise hold the key, and Qt triggers neither
    // action on an ambiguous shortcut.
    other->setShortcut(QKeySequence());
    open->setText(tr("Disconnect"));
    open->setShortcut(disconnectKey());
    // Needed because this action may have been hidden while the other mode was open.
    open->setVisible(true);
}

// Undoes showDisconnectOn() for both actions, setting text, key and visibility whichever one was
// in use. It needs no record of the last mode and can be called repeatedly.
void MainMenu::showConnectActions()
{
    actionConnectSingle->setText(tr("Connect to Single"));
    actionConnectSingle->setShortcut(singleKey());
    actionConnectSingle->setVisible(true);
    actionConnectLive->setText(tr("Connect to Live"));
    actionConnectLive->setShortcut(liveKey());
    actionConnectLive->setVisible(true);
}

// tr() looks a text up in the translators installed at the moment of the call, so texts set in the
// constructor do not change by themselves. An action added there with a translated text needs its
// line here too, unless it is meant to keep its first wording.
void MainMenu::resetUI()
{
    menuFile->setTitle(tr("File"));

    // The connect pair depends on the state: writing the plain connect texts while a camera is
    // open would remove the "Disconnect" entry. Connected in a mode that is neither single nor
    // live, both actions keep their present texts.
    if (ix.camConnected) {
        if (ix.camStreamMode == StreamSingle)
            showDisconnectOn(actionConnectSingle, actionConnectLive);
        else if (ix.camStreamMode == StreamLive)
            showDisconnectOn(actionConnectLive, actionConnectSingle);
    } else {
        showConnectActions();
    }

    menuCamera->setTitle(tr("Camera"));
    menuPlanner->setTitle(tr("Planner"));
    menuImageProcess->setTitle(tr("Image Process"));
    menuCameraSetup->setTitle(tr("Camera Setup"));
    menuTools->setTitle(tr("Tools"));
    menuZoom->setTitle(tr("Zoom"));
    menuLanguage->setTitle(tr("Language"));
    menuHelp->setTitle(tr("Help"));

    // Language names, the debug entries and the zoom factors keep the texts
    // they were created with.
    actionOpenVideo->setText(tr("Open Video"));
    actionOpenSavedFolder->setText(tr("Open Saved Folder"));
    actionSaveFIT->setText(tr("Save FIT"));
    actionSaveBMP->setText(tr("Save BMP"));
    actionSaveJPG->setText(tr("Save JPG"));
    actionSavePNG->setText(tr("Save PNG"));
    actionSaveTIF->setText(tr("Save TIF"));
    actionFITHeaderEditor->setText(tr("FIT Header Editor"));
    actionIgnoreOverscanArea->setText(tr("Ignore Overscan Area"));
    actionOverscanCalibration->setText(tr("Overscan Calibration"));
    actionSaveTHPFile->setText(tr("Save THP File"));
    actionExit->setText(tr("Exit"));
    actionShowPlanTable->setText(tr("Show Plan Table"));
    actionBatchProcess->setText(tr("Batch Process"));
    actionNoiseAnalyse->setText(tr("Noise Analyse"));
    actionFavorite->setText(tr("Favorite"));
    actionGPSControl->setText(tr("GPS Control"));
    actionPHDLink->setText(tr("PHD Link"));
    actionTempControl->setText(tr("Temp Control"));
    actionFilterWheelControl->setText(tr("Filter Wheel Control"));
    actionCapCalibration->setText(tr("CapCalibration"));
    actionFrameCalibration->setText(tr("FrameCalibration"));
    actionZoomFitWindow->setText(tr("Fit Window"));
    actionAbout->setText(tr("About"));
}

void MainMenu::camera_connected()
{
    // Without a filter wheel the entry is hidden altogether. It is only ever enabled here, relying
    // on the constructor or camera_disconnected() having disabled it before.
    actionFilterWheelControl->setVisible(ix.canCFW != 0);
    if (ix.canCFW)
        actionFilterWheelControl->setEnabled(true);
    // Only visibility is set; whether the entry can be reached depends on the Camera Setup menu,
    // which setConnectionMenus() enables.
    actionTempControl->setVisible(ix.canCooler != 0);

    actionCapCalibration->setEnabled(true);
    actionFrameCalibration->setEnabled(true);
    actionFavorite->setEnabled(true);
    // Unlike the filter wheel entry, this one stays visible but grey when the camera has no GPS.
    if (ix.canGPS)
        actionGPSControl->setEnabled(true);

    setConnectionMenus(true);
    // In any other stream mode the connect actions and the single-frame entries are left as they
    // were.
    if (ix.camStreamMode == StreamSingle || ix.camStreamMode == StreamLive) {
        const bool single = ix.camStreamMode == StreamSingle;
        if (single)
            showDisconnectOn(actionConnectSingle, actionConnectLive);
        else
            showDisconnectOn(actionConnectLive, actionConnectSingle);
        // Single mode shows the save and overscan entries and "PHD Link"; live mode hides them.
        setSingleFrameItemsVisible(single);
        actionSaveTHPFile->setVisible(true);
    }

    // A new camera has taken no frame yet: there is nothing to save.
    actionOpenVideo->setEnabled(false);
    for (QAction* a : {actionSaveFIT, actionSaveBMP, actionSaveJPG, actionSavePNG, actionSaveTIF})
        a->setEnabled(false);
}

// Sets whole menus, leaving the state of the actions inside them to the callers.
void MainMenu::setConnectionMenus(bool connected)
{
    if (!connected) {
        // Handled before the stream mode is looked at, so a disconnect disables the menus whatever
        // mode ix still holds.
        for (QMenu* m : {menuPlanner, menuImageProcess, menuCameraSetup, menuTools, menuZoom})
            m->setEnabled(false);
        return;
    }
    // An unknown mode changes nothing, so the menus keep their previous state.
    if (ix.camStreamMode != StreamSingle && ix.camStreamMode != StreamLive)
        return;
    const bool single = ix.camStreamMode == StreamSingle;
    // Planner and Zoom are opposites: single mode gives Planner on and Zoom off, live mode Planner
    // off and Zoom on. Camera Setup and Tools are on in both.
    menuPlanner->setEnabled(single);
    menuImageProcess->setEnabled(false);
    menuCameraSetup->setEnabled(true);
    menuTools->setEnabled(true);
    menuZoom->setEnabled(!single);
}

void MainMenu::camera_disconnected()
{
    // Passing false means the stream mode in ix is not read, so it does not matter whether it has
    // been reset yet.
    setConnectionMenus(false);

    showConnectActions();

    // The filter wheel and GPS entries must be disabled here, because camera_connected() only
    // turns them on: otherwise a next camera without GPS would inherit an enabled entry. The five
    // save actions are not in the list; they are hidden below and disabled again at the next
    // connect.
    for (QAction* a :
         {actionFilterWheelControl, actionFavorite, actionGPSControl, actionOpenSavedFolder, actionOverscanCalibration,
          actionIgnoreOverscanArea, actionCapCalibration, actionFrameCalibration})
        a->setEnabled(false);
    actionOpenVideo->setEnabled(true);
    actionSaveTHPFile->setEnabled(true);

    // "Temp Control" keeps the visibility of the last camera.
    setSingleFrameItemsVisible(false);
    // "Save THP File" is not among the single-frame entries, so it stays in the File menu with or
    // without a camera.
    actionSaveTHPFile->setVisible(true);
}

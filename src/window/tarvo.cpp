// Main window: construction, wiring, the show event's start-up actions and tear-down.
#include "window/tarvo.h"
#include "ui_tarvo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>
#include <QWebSocketServer>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "app/logging.h"
#include "accessories/about.h"
#include "window/borderLayout.h"
#include "camera/cameraChooser.h"
#include "planner/cfwControl.h"
#include "planner/cfwSetup.h"
#include "planner/darkFrameTool.h"
#include "planner/executeCFWOrder.h"
#include "planner/executePlanTable.h"
#include "accessories/favorite.h"
#include "image/fitHeader.h"
#include "image/fitsFile.h"
#include "planner/frameToolCal.h"
#include "planner/frameToolCapCal.h"
#include "accessories/gpsTool.h"
#include "camera/liveCapThread.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "accessories/phdLink.h"
#include "remote/msgClient.h"
#include "remote/remoteCommand.h"
#include "planner/planner.h"
#include "camera/readMode.h"
#include "camera/sdkEvents.h"
#include "accessories/technicalSupport.h"
#include "accessories/tempControl.h"
#include "ui_favorite.h"
#include "ui_managementMenu.h"
#include "ui_planner.h"
#include "image/videoShowThread.h"

// Takes the camera window from construction to destruction around state shared through globals:
// the dialog pointers defined here, ix and softSetting. The constructor builds and wires the
// objects with start values, while SDK initialisation and nearly all stored settings wait for the
// first showEvent(), which calls runStartupActions(). closeEvent() asks the worker threads to
// stop, waits for them while serving events, then closes the camera and writes the settings. The
// destructor stops what still runs, this time without events, and deletes the objects. In both,
// the result of the wait decides whether the SDK may be released.
About* aboutDlg = nullptr;
Favorite* favorite = nullptr;
gpsTool* gpsToolDlg = nullptr;
FitHeader* fitHeader = nullptr;
Planner* planner = nullptr;
TempControl* tempControl = nullptr;
PHDLink* phdLink = nullptr;
DarkFrameTool* darkFrameTool = nullptr;
FrameToolCapCal* frameToolCapCal = nullptr;
FrameToolCal* frameToolCal = nullptr;
CameraChooser* cameraChooser = nullptr;
ManagementMenu* mgrMenu = nullptr;
MainMenu* mainMenu = nullptr;
CFWControl* cfwControl = nullptr;
CFWSetup* cfwSetup = nullptr;
TechnicalSupport* technicalSupport = nullptr;

// The message is pasted into the format string at compile time, so it must be a string literal,
// and a percent sign in it would be read as a conversion.
#define TRACE_CTOR(msg) writeLog("TARVO | %s | %s | " msg, __FILE__, "TARVO")

// Turns the texts of __DATE__ and __TIME__ into ISO dates and a version line. It works on its
// arguments alone, so it can be called with any date. If neither pattern fits, both dates stay
// empty and versionText starts with the three separating spaces.
BuildDateTexts buildDateTexts(const char* compileDate, const char* compileTime)
{
    // The compiler writes month names in English, so they are parsed with a fixed English locale.
    // The user's own locale could reject "Mar" or "Oct".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString date = QString::fromLatin1(compileDate);
    BuildDateTexts t;
    const QDate a = english.toDate(date, QStringLiteral("MMM dd yyyy"));
    // __DATE__ pads a one-digit day with a space, hence the two spaces before the single d. "Mar
    // 7 2024" matches here and gives 2024-03-07, while "Mar 17 2024" is covered by the pattern
    // above.
    const QDate b = english.toDate(date, QStringLiteral("MMM  d yyyy"));
    t.buildDate = a.isValid() ? a.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    t.buildDateAlt = b.isValid() ? b.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    // The padded reading wins whenever it succeeds, so buildDate holds the date for one-digit and
    // two-digit days alike.
    if (!t.buildDateAlt.isEmpty())
        t.buildDate = t.buildDateAlt;
    // For example "2024-03-07   10:15:00": date, three spaces, then the compile time unchanged.
    t.versionText = t.buildDate + QStringLiteral("   ") + QString::fromLatin1(compileTime);
    return t;
}

// Fills the three text members from this source file's own compile date. A change elsewhere that
// does not recompile this file leaves them as they were.
void TARVO::buildDateTexts()
{
    // The leading :: is needed because the member function of the same name hides the free one
    // inside the class.
    const BuildDateTexts t = ::buildDateTexts(__DATE__, __TIME__);
    buildDate = t.buildDate;
    buildDateAlt = t.buildDateAlt;
    versionText = t.versionText;
}

// The steps depend on each other. The dialogs must exist before the connections name them, the
// form before its widgets are moved into layouts, and ix.reset() must come before SaveTHPFile is
// read from the ini file. No device timer or worker thread is started directly here.
TARVO::TARVO(QWidget* parent) : QMainWindow(parent)
{
    // 1-5: build date, form, SDK binding, first trace lines.
    buildDateTexts();
    ui = new Ui::TARVO;
    ui->setupUi(this);
    if (!cameraSdk.load())
        createCameraSdk();
    TRACE_CTOR("TARVO    TARVO    START-----------");
    writeLog("TARVO | %s | %s | macro date before convert = %s", __FILE__, "TARVO", __DATE__);

    // 6: the dialog and panel singletons, in this order. The planner, the
    // calibration-capture dialog and the camera chooser reach the window
    // through mainWindow from their construction on.
    mainWindow = this;
    // Takes the date texts by argument, so buildDateTexts() must already have run.
    aboutDlg = new About(this, buildDate, versionText);
    favorite = new Favorite(this);
    gpsToolDlg = new gpsTool(this);
    fitHeader = new FitHeader(this);
    planner = new Planner(this);
    tempControl = new TempControl(this, 0);
    phdLink = new PHDLink(this);
    darkFrameTool = new DarkFrameTool(this);
    frameToolCapCal = new FrameToolCapCal(this);
    frameToolCal = new FrameToolCal(this);
    cameraChooser = new CameraChooser(this);
    cameraChooser->setHost(this);
    mgrMenu = new ManagementMenu(this);
    // Created without a parent. setMenuBar() below hands it to the window, and the destructor
    // deletes it explicitly before the other dialogs.
    mainMenu = new MainMenu;
    cfwControl = new CFWControl(this);
    cfwSetup = new CFWSetup(cfwControl);
    ::technicalSupport = new TechnicalSupport(this);

    // 7-8: menu bar; the side panel inside its scroll area.
    setMenuBar(mainMenu);
    mainMenu->raise();
    panelLayout = new QVBoxLayout;
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    // Holds the contents widget at the layout's size hint. When a part of the panel is shown or
    // hidden, the widget changes size with it and the scroll area adapts its scroll bars.
    panelLayout->setSizeConstraint(QLayout::SetFixedSize);
    panelLayout->addWidget(mgrMenu);
    // The layout has to be in place before setWidget(). QScrollArea does not properly show a
    // widget that receives its layout afterwards.
    ui->scrollAreaWidgetContents_2->setLayout(panelLayout);
    ui->scrollArea_manager->setWidget(ui->scrollAreaWidgetContents_2);

    // 9: the image label inside its scroll area.
    ui->label_ImgShow->setBackgroundRole(QPalette::Base);
    // With the Ignored policy the pixmap's size hint no longer dictates the label's size. Together
    // with scaled contents, the image is zoomed simply by resizing the label.
    ui->label_ImgShow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ui->label_ImgShow->setScaledContents(true);
    scrollArea_ImgShow = new QScrollArea(this);
    scrollArea_ImgShow->setObjectName(QStringLiteral("scrollArea_ImgShow"));
    scrollArea_ImgShow->setBackgroundRole(QPalette::Dark);
    // The scroll area becomes the label's owner, so deleting scrollArea_ImgShow in the destructor
    // also destroys label_ImgShow.
    scrollArea_ImgShow->setWidget(ui->label_ImgShow);

    // 10: status bar, eleven labels in bar order; the first four without
    // frame, the first six with fixed sizes.
    struct LabelSpec {
        // Address of the window's own pointer, so the loop below can store each new label in the
        // right member.
        QLabel** member;
        // Zero means no fixed size: the label then takes the width its text needs. The height is
        // applied only together with a width above zero.
        int w;
        int h;
        bool frame;
    };
    // The order of this table is the order from left to right in the status bar. A new label also
    // needs an entry in the destructor's list of labels.
    const LabelSpec labels[] = {
        {&statusImageSize, 75, 18, false},   {&statusCursorPos, 75, 18, false}, {&statusPixelValue, 155, 18, false},
        {&statusTemperature, 75, 18, false}, {&statusHumidity, 60, 18, true},   {&statusPressure, 100, 18, true},
        {&statusExposure, 0, 0, true},       {&statusEvents, 0, 0, true},       {&statusDevices, 0, 0, true},
        {&statusCount, 0, 0, true},          {&statusMean, 0, 0, true},
    };
    for (const LabelSpec& spec : labels) {
        QLabel* l = new QLabel(this);
        if (!spec.frame)
            l->setFrameShape(QFrame::NoFrame);
        if (spec.w > 0)
            l->setFixedSize(spec.w, spec.h);
        ui->statusBar->addWidget(l, 0);
        *spec.member = l;
    }
    // Texts from the network are shown as they are, never as rich text.
    statusEvents->setTextFormat(Qt::PlainText);

    // 11: the border layout of the central widget.
    borderLayout = new BorderLayout(-1);
    borderLayout->setSpacing(1);
    borderLayout->addWidgetAt(ui->scrollArea_manager, BorderLayout::West);
    borderLayout->addWidgetAt(scrollArea_ImgShow, BorderLayout::Center);
    borderLayout->addWidgetAt(mainMenu, BorderLayout::North);
    borderLayout->addWidgetAt(ui->statusBar, BorderLayout::South);
    // Installing the layout makes the central widget the parent of the widgets placed in it,
    // including the scroll area that was created with the window as its parent.
    ui->centralWidget->setLayout(borderLayout);

    // 12: device timers, none started.
    tempTimer = new QTimer;
    tempTimer->setInterval(1000);
    cfwTimer = new QTimer;
    cfwTimer->setInterval(300);
    ditherTimer = new QTimer;
    ditherTimer->setInterval(500);
    PumpTimer = new QTimer;
    PumpTimer->setInterval(1000);
    TRACE_CTOR("MID1");

    // 13: the standing connections.
    connect(scrollArea_ImgShow->horizontalScrollBar(), SIGNAL(valueChanged(int)), this,
            SLOT(hScrollBarValueChanged(int)));
    connect(scrollArea_ImgShow->verticalScrollBar(), SIGNAL(valueChanged(int)), this,
            SLOT(vScrollBarValueChanged(int)));
    MainMenu* m = mainMenu;
    // The string form of connect() is checked at run time only. Renaming a slot still compiles,
    // and the menu entry then does nothing except log a Qt warning at start.
    connect(m->actionOpenVideo, SIGNAL(triggered()), this, SLOT(openVideo()));
    connect(m->actionOpenSavedFolder, SIGNAL(triggered()), this, SLOT(openFolder()));
    connect(m->actionSaveFIT, SIGNAL(triggered()), this, SLOT(saveAsFIT()));
    connect(m->actionSaveBMP, SIGNAL(triggered()), this, SLOT(saveAsBMP()));
    connect(m->actionSaveJPG, SIGNAL(triggered()), this, SLOT(saveAsJPG()));
    connect(m->actionSavePNG, SIGNAL(triggered()), this, SLOT(saveAsPNG()));
    connect(m->actionSaveTIF, SIGNAL(triggered()), this, SLOT(saveAsTIF()));
    connect(m->actionFITHeaderEditor, SIGNAL(triggered()), this, SLOT(showFITHeaderEditor()));
    connect(m->actionIgnoreOverscanArea, SIGNAL(triggered(bool)), this, SLOT(ignoreOverScanAreaClicked(bool)));
    connect(m->actionOverscanCalibration, SIGNAL(triggered(bool)), this, SLOT(calibrateOverScanClicked(bool)));
    connect(m->actionSaveTHPFile, SIGNAL(triggered(bool)), this, SLOT(enableSaveTHPFile(bool)));
    connect(m->actionExit, SIGNAL(triggered()), this, SLOT(exitMainWindow()));
    // Both connect entries open the same chooser. The slot gets no argument that tells single from
    // live.
    connect(m->actionConnectSingle, SIGNAL(triggered()), this, SLOT(showCameraChooser()));
    connect(m->actionConnectLive, SIGNAL(triggered()), this, SLOT(showCameraChooser()));
    connect(m->actionShowPlanTable, SIGNAL(triggered()), this, SLOT(showPlanTable()));
    connect(m->actionFavorite, SIGNAL(triggered()), this, SLOT(showFavoriteSetting()));
    connect(m->actionGPSControl, SIGNAL(triggered()), this, SLOT(showGPSTool()));
    connect(m->actionPHDLink, SIGNAL(triggered()), this, SLOT(showPHDLink()));
    connect(m->actionTempControl, SIGNAL(triggered()), this, SLOT(showTempControl()));
    connect(m->actionAbout, SIGNAL(triggered()), this, SLOT(showAbout()));
    connect(m->actionTestMode, SIGNAL(triggered()), this, SLOT(activeTestMode()));
    connect(m->actionDebug, SIGNAL(triggered()), this, SLOT(switchDebug()));
    connect(m->actionTestGuid, SIGNAL(triggered()), this, SLOT(switchTestGuid()));
    // The signal carries the checked state, but the slot takes no parameter. Qt allows a slot to
    // ignore trailing arguments.
    connect(m->actionFilterWheelControl, SIGNAL(triggered(bool)), this, SLOT(showCFWControl()));
    connect(m->actionCapCalibration, SIGNAL(triggered()), this, SLOT(showCaptureDarkFrameTool()));
    connect(m->actionFrameCalibration, SIGNAL(triggered()), this, SLOT(darkFrameCalibration()));
    connect(m->actionEnglish, SIGNAL(triggered()), this, SLOT(changeToEnglish()));
    connect(m->actionChinese, SIGNAL(triggered()), this, SLOT(changeToChinese()));
    connect(m->actionJapanese, SIGNAL(triggered()), this, SLOT(changeToJapanese()));
    connect(m->actionZoomFitWindow, SIGNAL(triggered()), this, SLOT(zoomFitWindow()));
    connect(m->actionZoom0_25X, SIGNAL(triggered()), this, SLOT(zoom0_25X()));
    connect(m->actionZoom0_5X, SIGNAL(triggered()), this, SLOT(zoom0_5X()));
    connect(m->actionZoom0_75X, SIGNAL(triggered()), this, SLOT(zoom0_75X()));
    connect(m->actionZoom1X, SIGNAL(triggered()), this, SLOT(zoom1X()));
    connect(m->actionZoom1_5X, SIGNAL(triggered()), this, SLOT(zoom1_5X()));
    connect(m->actionZoom2X, SIGNAL(triggered()), this, SLOT(zoom2X()));
    connect(m->actionTechnicalSupport, SIGNAL(triggered()), this, SLOT(technicalSupport()));
    TRACE_CTOR("MID5");

    // Each receiver redraws its own texts in resetUI(). A dialog that is to follow a language
    // change at run time needs its line in this block.
    connect(this, SIGNAL(changeLanguage()), aboutDlg, SLOT(resetUI()));
    connect(this, SIGNAL(changeLanguage()), cameraChooser, SLOT(resetUI()));
    connect(this, SIGNAL(changeLanguage()), favorite, SLOT(resetUI()));
    connect(this, SIGNAL(changeLanguage()), fitHeader, SLOT(resetUI()));
    connect(this, SIGNAL(changeLanguage()), mainMenu, SLOT(resetUI()));
    connect(this, SIGNAL(changeLanguage()), mgrMenu, SLOT(resetUI()));
    connect(this, SIGNAL(changeLanguage()), planner, SLOT(resetUI()));
    connect(this, SIGNAL(changeLanguage()), tempControl, SLOT(resetUI()));
    connect(cfwControl, SIGNAL(changeCFWPosition()), this, SLOT(cfwPositionChanged()));
    // The wheel control ends the polling itself: its signal stops cfwTimer directly, without
    // passing through a slot of the window.
    connect(cfwControl, SIGNAL(endCFWProgress()), cfwTimer, SLOT(stop()));
    // New filter names go to two receivers, the wheel control first and the planner second, so
    // both show the same list.
    connect(cfwSetup, SIGNAL(updateFilterNames()), cfwControl, SLOT(filterNames_updated()));
    connect(cfwSetup, SIGNAL(updateFilterNames()), planner, SLOT(cfwSetup_updated()));

    Ui::ManagementMenu* p = mgrMenu->ui;
    connect(p->pBtn_cross, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_cross_clicked()));
    connect(p->pBtn_grid, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_grid_clicked()));
    connect(p->pBtn_circle, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_circle_clicked()));
    connect(p->pBtn_preview, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_preview_clicked()));
    connect(p->pBtn_live_preview, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_live_preview_clicked()));
    connect(p->pBtn_focus, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_focus_clicked()));
    connect(p->pBtn_live_focus, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_live_focus_clicked()));
    connect(p->pBtn_capture, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_capture_clicked()));
    connect(p->pBtn_stop, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_stop_clicked()));
    connect(p->hSlider_bPos, SIGNAL(sliderReleased()), this, SLOT(mgrMenu_hSlider_bPos_sliderReleased()));
    connect(p->hSlider_wPos, SIGNAL(sliderReleased()), this, SLOT(mgrMenu_hSlider_wPos_sliderReleased()));
    connect(p->pBtn_stretchMinusB, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_stretchMinusB_clicked()));
    connect(p->pBtn_stretchPlusB, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_stretchPlusB_clicked()));
    connect(p->pBtn_stretchMinusW, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_stretchMinusW_clicked()));
    connect(p->pBtn_stretchPlusW, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_stretchPlusW_clicked()));
    connect(p->pBtn_auto_histogram, SIGNAL(clicked()), this, SLOT(mgrMenu_pBtn_auto_histogram_clicked()));
    connect(p->btnStartSaveCap, SIGNAL(clicked()), this, SLOT(saveVideo()));
    connect(p->btnSnapShot, SIGNAL(clicked()), this, SLOT(saveSnapShot()));
    connect(p->btnOpenSaveFolder, SIGNAL(clicked()), this, SLOT(openFolder()));
    connect(mgrMenu, SIGNAL(switchWorkMode(int)), this, SLOT(currentWorkingModeChanged(int)));

    // Both the chooser and the window can announce a connected camera, and both reach the same
    // eight receivers. The window is among them, so it also receives its own signal.
    for (QObject* sender : {static_cast<QObject*>(cameraChooser), static_cast<QObject*>(this)}) {
        // The chooser reaches the menu bar first, the window the panel first.
        QList<QObject*> receivers;
        // Slots in the same thread are called in the order in which they were connected, so the
        // order in these lists is the order of the calls. Sorting them would change which part
        // sees the new camera first.
        if (sender == cameraChooser)
            receivers = {mainMenu, mgrMenu, planner, this, cfwControl, favorite, fitHeader, gpsToolDlg};
        else
            receivers = {mgrMenu, mainMenu, planner, this, cfwControl, favorite, fitHeader, gpsToolDlg};
        for (QObject* r : receivers)
            connect(sender, SIGNAL(connect_camera()), r, SLOT(camera_connected()));
    }
    // The order counts here as well: the menu and the panel react first, and the window's own
    // camera_disconnected() runs last.
    connect(this, SIGNAL(disconnect_camera()), mainMenu, SLOT(camera_disconnected()));
    connect(this, SIGNAL(disconnect_camera()), mgrMenu, SLOT(camera_disconnected()));
    connect(this, SIGNAL(disconnect_camera()), this, SLOT(camera_disconnected()));
    connect(this, SIGNAL(change_fitHeaderInfo()), fitHeader, SLOT(fitHeaderInfo_changed()));
    connect(this, SIGNAL(updateGPSInfo()), gpsToolDlg, SLOT(updateGPSInfo()));
    connect(favorite->ui->pBtn_calibrateFrame, SIGNAL(clicked()), this, SLOT(favorite_pBtn_calibrateFrame_clicked()));
    connect(favorite->ui->pBtn_getRealTemp, SIGNAL(clicked()), this, SLOT(favorite_pBtn_getRealTemp_clicked()));
    connect(favorite->ui->pBtn_controlSensorChamberCyclePUMP, SIGNAL(clicked()), this,
            SLOT(favorite_pBtn_controlSensorChamberCyclePUMP_clicked()));
    // The planner's stop button presses the panel's stop button instead of calling the slot, so
    // both take the same path. click() has no effect while the panel's button is disabled.
    connect(planner->ui->pBtn_forceStop_planner, SIGNAL(clicked()), p->pBtn_stop, SLOT(click()));
    connect(tempTimer, SIGNAL(timeout()), this, SLOT(tempTimer_timeout()));
    connect(cfwTimer, SIGNAL(timeout()), this, SLOT(cfwTimer_timeout()));
    connect(ditherTimer, SIGNAL(timeout()), this, SLOT(ditherTimer_timeout()));
    connect(PumpTimer, SIGNAL(timeout()), this, SLOT(PumpTimer_timeout()));
    TRACE_CTOR("MID4");

    // 14: initial states. No section opens before a camera is connected.
    for (QPushButton* head : mgrMenu->heads())
        head->setCheckable(false);
    TRACE_CTOR("MID6");
    mainMenu->menuPlanner->setEnabled(false);
    mainMenu->menuZoom->setEnabled(false);
    for (QAction* a :
         {m->actionFilterWheelControl, m->actionSaveFIT, m->actionSaveBMP, m->actionSaveJPG, m->actionSavePNG,
          m->actionSaveTIF, m->actionOpenSavedFolder, m->actionIgnoreOverscanArea, m->actionOverscanCalibration,
          m->actionCapCalibration, m->actionFrameCalibration, m->actionFavorite, m->actionGPSControl})
        a->setEnabled(false);
    // Playing a video does not use the camera, so this entry is available from the start.
    m->actionOpenVideo->setEnabled(true);
    TRACE_CTOR("MID7");
    ui->widgetFocusAssistant->hide();
    // A separate handle to the assistant, because it can be taken out of the window later. The
    // destructor looks at its parent to decide whether it must delete it.
    focusAssistantWidget = ui->widgetFocusAssistant;
    // The grid is drawn once and the finished chart is copied into both labels.
    QImage chart(QStringLiteral(":/image/black.bmp"));
    drawChartGrid(&chart);
    ui->image2_focusAssistant->setPixmap(QPixmap::fromImage(chart));
    ui->image3_focusAssistant->setPixmap(QPixmap::fromImage(chart));
    TRACE_CTOR("MID8");
    showPanelPixmap(p->img_screenView, QPixmap(QStringLiteral(":/image/screenviewblack.bmp")));
    TRACE_CTOR("MID9");
    loadFalseColorTable(QStringLiteral("Linear.bmp"));
    TRACE_CTOR("MID10");
    // Mouse and other events of these three widgets pass through TARVO::eventFilter() first. The
    // full-screen start in runStartupActions() uses the same way in.
    ui->label_ImgShow->installEventFilter(this);
    p->img_screenView->installEventFilter(this);
    ui->image1_focusAssistant->installEventFilter(this);
    TRACE_CTOR("MID11");

    // 15: shared state back to its start values, then the window's own.
    TRACE_CTOR("MID2");
    // Must stay ahead of everything below that stores into ix, such as SaveTHPFile, or the stored
    // value would be overwritten by its start value.
    ix.reset();
    softSetting.SlotsNum = 0;
    TRACE_CTOR("MID13");
    writeLog("TARVO | %s | %s | Gamma = %f", __FILE__, "TARVO", ix.Gamma.value);
    TRACE_CTOR("MID14");
    TRACE_CTOR("MID15");
    // cv::Mat takes rows before columns, so the height comes first. The image starts black, with
    // three 8-bit channels, at the size the view has now.
    screenViewImage = cv::Mat(p->img_screenView->height(), p->img_screenView->width(), CV_8UC3, cv::Scalar::all(0));
    TRACE_CTOR("MID16");
    TRACE_CTOR("MID17");
    cfwOrderThread = new ExecuteCFWOrder;
    TRACE_CTOR("MID21");
    TRACE_CTOR("MID18");

    // 16: debug switches.
    m->actionTestGuid->setChecked(softSetting.testGuide);
    m->actionTestMode->setChecked(softSetting.testMode);
    TRACE_CTOR("MID19");

    // 17: the language (always English at start).
    applyLanguage();
    checkLanguageAction();

    // 18-19: the FITS header list, and SaveTHPFile (the rest of the settings
    // are read at the first show).
    fitHeader->loadCsv(QDir::toNativeSeparators(applicationFolder() + QStringLiteral("/FITHEADER.csv")));
    TRACE_CTOR("MID20");
    // Without an ini file, as on a first run, SaveTHPFile keeps the value ix.reset() gave it. A
    // file that lacks the key yields false.
    if (QFileInfo::exists(iniPath())) {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ix.SaveTHPFile = ini.value(QStringLiteral("SoftSetting/SaveTHPFile"), false).toBool();
        TRACE_CTOR("MID2");
    }

    // File writers report renames and failures in the status bar.
    setFitsUserNotifier([this](const QString& text) { statusExposure->setText(text); });

    // 20-22: SDK events, title, debug pane.
    sdkEvents = new SdkEvents(this);
    // The four connections are made before the callbacks are registered, so an SDK event that
    // arrives at once already finds its slot.
    connect(sdkEvents, &SdkEvents::cameraPlugged, this, &TARVO::sdkCameraPlugged);
    connect(sdkEvents, &SdkEvents::cameraUnplugged, this, &TARVO::sdkCameraUnplugged);
    connect(sdkEvents, &SdkEvents::pnpEvent, this, &TARVO::sdkPnpEvent);
    connect(sdkEvents, &SdkEvents::transferError, this, &TARVO::sdkTransferError);
    registerSdkEventCallbacks();
    updateWindowsTitle();
    ui->plainTextEdit_debug->hide();

    // 23: live timers, live thread, video player, WebSocket server.
    liveDisplayTimer = new QTimer(this);
    frameCountTimer = new QTimer(this);
    histogramTimer = new QTimer(this);
    connect(liveDisplayTimer, SIGNAL(timeout()), this, SLOT(displayLiveImage()));
    connect(frameCountTimer, SIGNAL(timeout()), this, SLOT(showFrameCount()));
    connect(histogramTimer, SIGNAL(timeout()), this, SLOT(displayHistogramImageLive()));
    makeLiveCapThread();
    videoShowThread = new VideoShowThread;
    // Created and wired here without being opened: the server accepts connections only after a
    // call to listen(), which the constructor does not make.
    webSocketServer = new QWebSocketServer(QStringLiteral("wss_test"), QWebSocketServer::NonSecureMode, this);
    connect(webSocketServer, SIGNAL(newConnection()), this, SLOT(wss_newconnection()));
    connect(webSocketServer, SIGNAL(closed()), this, SLOT(wss_closed()));
    connect(webSocketServer, SIGNAL(serverError(QWebSocketProtocol::CloseCode)), this,
            SLOT(wss_serverError(QWebSocketProtocol::CloseCode)));
    reconnectTimer = new QTimer;
    reconnectTimer->setInterval(300);
    (void)localIPv4Address();
    TRACE_CTOR("MID21");
}

// Works in stages: threads first, then the SDK, then the widgets, and the frame buffers near the
// end. Each stage relies on the one before it, because a thread may still call the SDK or read a
// buffer. The pointers are cleared along the way, so late code finds null instead of a deleted
// object.
TARVO::~TARVO()
{
    // The plan executor hands work to this thread: it is let run out with
    // events served before the other threads are stopped without them.
    if (planExecutor && planExecutor->isRunning()) {
        // Set before the loop, since the executor has to see the request in order to end. The loop
        // then gives it a bounded time, because it may be waiting for an answer from this thread.
        ix.planState = PlanStopRequested;
        QElapsedTimer clock;
        clock.start();
        while (planExecutor->isRunning() && clock.elapsed() < closeThreadTimeoutMs) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    }
    // Normally the close event has stopped every thread already. A thread that
    // still runs keeps the SDK library, the frame buffers and its own object:
    // pulling them from under it would crash a program that is ending anyway.
    const bool workersEnded = stopWorkerThreadsNoEvents(closeThreadTimeoutMs);
    if (!workersEnded)
        writeLog(
            "TARVOWARNING | %s | %s | a worker thread did not end; the SDK and the frame buffers are left in place",
            __FILE__, "~TARVO");
    // Deleting a QThread that still runs aborts the program. If it has not ended, the object is
    // abandoned and only the pointer is cleared.
    if (planExecutor && !planExecutor->isRunning())
        delete planExecutor;
    planExecutor = nullptr;
    // The live thread object waiting for the next start has no owner but us.
    if (liveCapThread && !liveCapThread->isRunning()) {
        delete liveCapThread;
        liveCapThread = nullptr;
    }
    if (videoShowThread && !videoShowThread->isRunning()) {
        delete videoShowThread;
        videoShowThread = nullptr;
    }
    // A filter-wheel order still with the SDK ends before the SDK goes; one
    // that never returns is left to run rather than destroyed under its call.
    if (cfwOrderThread && cfwOrderThread->isRunning() && !cfwOrderThread->wait(10000))
        cfwOrderThread = nullptr;
    // Then the SDK: nothing may call into it while the window dies.
    if (workersEnded)
        releaseCameraSdk();
    // Events posted before the SDK went are dropped with their relay.
    delete sdkEvents;
    sdkEvents = nullptr;
    // The notifier is a lambda that captures this window and writes to statusExposure. It has to
    // go before that label is deleted below, or a late file message would reach a dead object.
    setFitsUserNotifier(nullptr);
    delete mainMenu;
    mainMenu = nullptr;
    delete scrollArea_ImgShow;
    scrollArea_ImgShow = nullptr;
    // Takes the pointer by reference, so the variable itself becomes null. Deleting null is
    // harmless, so objects that were not created, or are gone already, need no test.
    auto drop = [](auto*& dialog) {
        delete dialog;
        dialog = nullptr;
    };
    drop(aboutDlg);
    drop(favorite);
    drop(gpsToolDlg);
    drop(phdLink);
    drop(darkFrameTool);
    drop(frameToolCapCal);
    drop(frameToolCal);
    drop(fitHeader);
    drop(planner);
    drop(tempControl);
    drop(cameraChooser);
    drop(readModeDlg);
    // The list holds the addresses of the members, so drop() clears the members themselves and not
    // copies of them.
    for (QLabel** l : {&statusImageSize, &statusCursorPos, &statusPixelValue, &statusTemperature, &statusHumidity,
                       &statusPressure, &statusExposure, &statusEvents, &statusDevices, &statusCount, &statusMean})
        drop(*l);
    for (QTimer** t : {&tempTimer, &cfwTimer, &PumpTimer, &liveDisplayTimer, &frameCountTimer, &histogramTimer})
        drop(*t);
    drop(ditherTimer);
    drop(liveImage);
    drop(discoverySocket);
    drop(msgClient);
    drop(reconnectTimer);
    // Deleting a layout leaves the widgets it arranged alive. The panel goes later, with its
    // parent.
    drop(panelLayout);
    drop(borderLayout);
    // The shown images may wrap the frame buffers: they go first.
    drop(focusImage);
    // A thread that did not end may still read or write these buffers, so their memory is kept
    // until the process ends.
    if (workersEnded) {
        ix.displayBuffer.release();
        ix.rawBuffer.release();
        ix.frameHeader.release();
        ix.flatFrame.release();
        ix.stretchedBuffer.release();
        ix.stretchedAligned.release();
        ix.saveBuffer.release();
        ix.histBuffer.release();
        ix.darkFrame.release();
    }
    if (cfwOrderThread && !cfwOrderThread->isRunning())
        drop(cfwOrderThread);
    // Preview and capture take the focus assistant out of the window.
    if (focusAssistantWidget && !focusAssistantWidget->parent())
        delete focusAssistantWidget.data();
    // This frees just the generated structure of pointers. The widgets it names belong to their
    // parents and are destroyed with the window.
    drop(ui);
    // The rest dies with the window as its children; their pointers go now.
    mgrMenu = nullptr;
    cfwControl = nullptr;
    cfwSetup = nullptr;
    ::technicalSupport = nullptr;
    // The global is cleared only if it still points here, so another window that has registered
    // itself stays reachable.
    if (mainWindow == this)
        mainWindow = nullptr;
}

void TARVO::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The settings load, the SDK initialisation, the auto-connect and the
    // full-screen switch belong to the first show only: a window restored from
    // the task bar must not lose unsaved settings, re-initialise the SDK under
    // a running stream or disconnect the camera.
    if (!startupDone_) {
        // Set before the call, not after it. A show event that arrives while the start-up actions
        // are still at work then does not begin them a second time.
        startupDone_ = true;
        runStartupActions();
    }
    // Stands outside the first-show block, so the broadcast goes out on every show. At the first
    // one the settings have just been loaded, so the stored switch already applies.
    if (softSetting.enableMsgClient)
        sendDiscoveryBroadcast();
}

// The settings come first, because the language, auto-connect and full-screen steps below read
// them. The SDK is initialised before auto-connect, which needs it to find a camera.
void TARVO::runStartupActions()
{
    loadParasFromIni();
    // The stored language is applied once, here; the constructor installed English.
    if (ix.Language != QLatin1String("EN")) {
        applyLanguage();
        checkLanguageAction();
    }
    if (cameraSdk.load()) {
        // Zero means success. If the library cannot be loaded, neither the initialisation nor
        // sdkInitFailed() is reached.
        if (sdk::InitKAVRINResource() != 0)
            sdkInitFailed();
    }
    if (softSetting.autoConnectLive) {
        // trigger() behaves like the user's click and runs showCameraChooser() through the
        // connection made in the constructor. A disabled action would ignore it.
        mainMenu->actionConnectLive->trigger();
        mgrMenu->ui->head_livecamerasetup->click();
        mgrMenu->ui->hSlider_exposure_capture->setValue(30);
    }
    if (softSetting.fullScreen) {
        // Full screen is entered by handing a made-up double-click on the image to the window's
        // own filter, the same path as a real one. The event has no position and no button, so the
        // handler must not depend on them.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        eventFilter(ui->label_ImgShow, &dbl);
    }
}

// Tears down in the order that running threads require: end pending saves, request stops, wait,
// close the camera, release the SDK, and then store settings. Once the question is passed, the
// close always goes through, even if a thread does not end in time.
void TARVO::closeEvent(QCloseEvent* event)
{
    const char* fn = "closeEvent";
    if (ix.expState != ExpIdle) {
        if (QMessageBox::question(nullptr, tr("Close TARVO"),
                                  tr("Warning: A task is running,Are you sure wanted to exit?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes) {
            // Nothing has been changed up to this point, so a refused close leaves the running
            // task and the window as they were.
            event->ignore();
            return;
        }
    }
    // A recording is finished as a complete file, and a snapshot or series
    // waiting for frames ends, before the stream goes.
    endPendingLiveSaves();
    tempTimer->stop();
    // A wheel move in progress is given up here: the flag is cleared and the polling stops, so no
    // further tick asks for the wheel's position.
    if (ix.cfwMoving == 1) {
        ix.cfwMoving = 0;
        cfwTimer->stop();
    }
    if (ix.planState == PlanRunning)
        ix.planState = PlanStopRequested;
    // The player touches neither the camera nor the frame buffers; it is
    // waited for with the others below.
    if (videoShowThread)
        videoShowThread->stopFlag.store(true);
    // Stays true unless a wait below times out. Releasing the SDK and the video writer depends on
    // it.
    bool workersEnded = true;
    if (camHandle) {
        if (ix.camStreamMode == StreamSingle) {
            // The state is tested again because the question box serves events while it is open,
            // and the exposure may have ended in the meantime. A failed cancel is logged and the
            // close goes on.
            if (ix.expState != ExpIdle && sdk::CancelKAVRINExposingAndReadout(camHandle) != 0)
                writeLog("TARVOWARNING | %s | %s | CancelKAVRINExposingAndReadout() Failed!", __FILE__, fn);
            ix.abortRequested = 1;
            ix.loopOn = 0;
            ix.expState = ExpIdle;
        } else if (ix.camStreamMode == StreamLive) {
            // The stream stops only once the live thread no longer reads from it.
            if (liveCapThread && liveCapThread->isRunning()) {
                // The flag asks the thread to leave its loop, and the wait gives it time to do so.
                // If it still runs afterwards, the stream is not stopped under it.
                liveCapThread->stopFlag.store(true);
                waitForWorkerThreads(closeThreadTimeoutMs);
            }
            if (!(liveCapThread && liveCapThread->isRunning()) && sdk::StopKAVRINLive(camHandle) == KAVRIN_FAILURE)
                writeLog("TARVOWARNING | %s | %s | StopKAVRINLive() Failed!", __FILE__, fn);
            // The timers can still fire during the wait above, as it serves events. They are
            // stopped here before the camera handle goes.
            liveDisplayTimer->stop();
            frameCountTimer->stop();
            histogramTimer->stop();
        } else {
            writeLog("TARVOERROR | %s | %s | camStreamMode Value Error!", __FILE__, fn);
        }
        // The download of a cancelled exposure, the plan executor (which hands
        // its work to this thread and must be served) and a wheel order end
        // before the handle goes.
        workersEnded = waitForWorkerThreads(closeThreadTimeoutMs);
        if (workersEnded) {
            if (sdk::CloseKAVRIN(camHandle) != 0)
                writeLog("TARVOWARNING | %s | %s | CloseKAVRIN() Failed!", __FILE__, fn);
        } else {
            writeLog("TARVOWARNING | %s | %s | a worker thread did not end; the camera is left open", __FILE__, fn);
        }
        // Handlers lower on the stack find no camera and call the SDK no more.
        camHandle = nullptr;
        ix.camConnected = 0;
    } else {
        workersEnded = waitForWorkerThreads(closeThreadTimeoutMs);
    }
    if (workersEnded) {
        // The support dialog can hold a camera of its own. It must be closed before
        // ReleaseKAVRINResource() ends the SDK for everyone.
        if (::technicalSupport)
            ::technicalSupport->closeOwnCamera();
        if (sdk::ReleaseKAVRINResource() != 0)
            writeLog("TARVOWARNING | %s | %s | ReleaseKAVRINResource() Failed!", __FILE__, fn);
        // The live thread, the only writer of the video, has ended.
        ix.videoWriter.reset();
    } else {
        writeLog("TARVOWARNING | %s | %s | a worker thread did not end; the SDK resources are not released", __FILE__,
                 fn);
    }
    // The settings and the header list are stored whatever the waits returned, so a hanging thread
    // does not cost the user their changes.
    saveParasAsIni();
    fitHeader->saveCsv(QDir::toNativeSeparators(applicationFolder() + QStringLiteral("/FITHEADER.csv")));
    for (QWidget* dlg :
         {static_cast<QWidget*>(planner), static_cast<QWidget*>(fitHeader), static_cast<QWidget*>(aboutDlg),
          static_cast<QWidget*>(favorite), static_cast<QWidget*>(tempControl), static_cast<QWidget*>(phdLink),
          static_cast<QWidget*>(cfwControl)})
        dlg->close();
    event->accept();
}

// Collects the threads that exist at this moment, whether running or not. Callers should ask again
// after serving events and not keep the list, because a thread object may be deleted or replaced
// in between. A new kind of worker must be added here, or neither wait will know of it.
QList<WorkerThread*> TARVO::workerThreads() const
{
    QList<WorkerThread*> threads;
    for (WorkerThread* t :
         {static_cast<WorkerThread*>(downloadPreThread.data()), static_cast<WorkerThread*>(downloadCapThread.data()),
          static_cast<WorkerThread*>(downloadFocThread.data()), static_cast<WorkerThread*>(liveCapThread.data()),
          static_cast<WorkerThread*>(planExecutor), static_cast<WorkerThread*>(cfwOrderThread),
          static_cast<WorkerThread*>(videoShowThread.data())})
        if (t)
            threads.append(t);
    return threads;
}

// True as soon as one thread runs. A thread object that was created but not started, like the
// wheel order thread after construction, does not count.
bool TARVO::workerThreadRunning() const
{
    for (WorkerThread* t : workerThreads())
        if (t->isRunning())
            return true;
    return false;
}

// Returns true once no worker runs, or false when the time is up. It asks no thread to stop, so
// the caller must set the stop flags first. Slots can run during the wait, so state read before
// the call may have changed after it.
bool TARVO::waitForWorkerThreads(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Served while waiting: the plan executor waits on blocking queued calls
    // into this thread, and download threads deliver their end here.
    while (workerThreadRunning() && clock.elapsed() < timeoutMs) {
        // Handles events for up to about 5 ms per turn, and the 1 ms sleep keeps the loop from
        // using a whole processor core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // Asked afresh instead of judging by the clock, so a thread that ended in the last turn still
    // counts as ended.
    return !workerThreadRunning();
}

// Unlike waitForWorkerThreads(), this sets the stop requests itself and serves no events, so no
// slot can run in a half-destroyed window. A thread that waits for an answer from this one cannot
// finish here, which is why the destructor deals with the plan executor beforehand.
bool TARVO::stopWorkerThreadsNoEvents(int timeoutMs)
{
    if (!workerThreadRunning())
        return true;
    // An exposure is cancelled only if a download thread is alive and a handle exists. After a
    // normal close the handle is already null.
    if (camHandle && downloadThreadAlive())
        sdk::CancelKAVRINExposingAndReadout(camHandle);
    if (liveCapThread)
        liveCapThread->stopFlag.store(true);
    if (videoShowThread)
        videoShowThread->stopFlag.store(true);
    if (ix.planState == PlanRunning)
        ix.planState = PlanStopRequested;
    QElapsedTimer clock;
    clock.start();
    for (WorkerThread* t : workerThreads()) {
        // All threads share one deadline. With a timeout of 3000 ms and 1200 ms used, the next one
        // gets 1800 ms; once the time is spent it gets 0, which is a mere check. The lower bound
        // matters because a negative value would turn into a huge wait in the unsigned cast.
        const qint64 left = std::max<qint64>(0, timeoutMs - clock.elapsed());
        // A child still running would be destroyed together with the window, and Qt aborts when a
        // running QThread is destroyed. Without a parent it outlives the window.
        if (t->isRunning() && !t->wait(unsigned(left)) && t->parent() == this)
            t->setParent(nullptr);  // left to run out rather than destroyed under its caller
    }
    return !workerThreadRunning();
}

void TARVO::exitMainWindow()
{
    // Goes through closeEvent(), so leaving by the menu asks the same question and does the same
    // tear-down as the window's close button.
    close();
}

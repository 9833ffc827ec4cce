// Main window: construction, wiring, the show event's start-up actions and tear-down.
#include "tarvo.h"
#include "ui_tarvo.h"

#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>
#include <QWebSocketServer>

#include "appPaths.h"
#include "cameraSdk.h"
#include "logging.h"
#include "sdkEvents.h"

// These pointers have external linkage and start out null, so code that reaches one has to allow
// for an object that has not been created yet.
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

// The message is joined to the format string by literal concatenation, so it must be a string
// literal, and a percent sign in it would be read as a conversion.
#define TRACE_CTOR(msg) writeLog("TARVO | %s | %s | " msg, __FILE__, "TARVO")

// The compiler pads a one-digit day with a space, so two patterns are tried: "Mar 17 2024" fits
// the first and "Mar  7 2024" the second, giving 2024-03-07. A date from the second pattern
// replaces the first. If neither fits, both dates stay empty and versionText starts with its three
// spaces.
BuildDateTexts buildDateTexts(const char* compileDate, const char* compileTime)
{
    // The month names in __DATE__ are English whatever the user's locale, so the parser is pinned
    // to English.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString date = QString::fromLatin1(compileDate);
    BuildDateTexts t;
    const QDate a = english.toDate(date, QStringLiteral("MMM dd yyyy"));
    const QDate b = english.toDate(date, QStringLiteral("MMM  d yyyy"));
    t.buildDate = a.isValid() ? a.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    t.buildDateAlt = b.isValid() ? b.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    if (!t.buildDateAlt.isEmpty())
        t.buildDate = t.buildDateAlt;
    t.versionText = t.buildDate + QStringLiteral("   ") + QString::fromLatin1(compileTime);
    return t;
}

void TARVO::buildDateTexts()
{
    // The leading :: is needed because the member of the same name hides the free function here.
    const BuildDateTexts t = ::buildDateTexts(__DATE__, __TIME__);
    buildDate = t.buildDate;
    buildDateAlt = t.buildDateAlt;
    versionText = t.versionText;
}

TARVO::TARVO(QWidget* parent) : QMainWindow(parent)
{
    // 1-3: build date, form, SDK binding.
    buildDateTexts();
    ui = new Ui::TARVO;
    // Has to come before the label, status bar and debug box are touched below: setupUi() creates
    // them.
    ui->setupUi(this);
    if (!cameraSdk.load())
        createCameraSdk();
    TRACE_CTOR("TARVO    TARVO    START-----------");
    writeLog("TARVO | %s | %s | macro date before convert = %s", __FILE__, "TARVO", __DATE__);

    // Image label inside its scroll area.
    ui->label_ImgShow->setBackgroundRole(QPalette::Base);
    // With the size policy ignored, the picture's own size does not drive the label;
    // setScaledContents() stretches the picture to whatever size the label is given.
    ui->label_ImgShow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ui->label_ImgShow->setScaledContents(true);
    scrollArea_ImgShow = new QScrollArea(this);
    scrollArea_ImgShow->setObjectName(QStringLiteral("scrollArea_ImgShow"));
    scrollArea_ImgShow->setBackgroundRole(QPalette::Dark);
    // The scroll area takes ownership of the label, so deleting the scroll area in the destructor
    // deletes the label too.
    scrollArea_ImgShow->setWidget(ui->label_ImgShow);

    // Status bar: eleven labels in bar order; the first four without frame,
    // the first six with fixed sizes.
    struct LabelSpec { QLabel** member; int w; int h; bool frame; };
    const LabelSpec labels[] = {
        {&statusImageSize, 75, 18, false}, {&statusCursorPos, 75, 18, false},
        {&statusPixelValue, 155, 18, false}, {&statusTemperature, 75, 18, false},
        {&statusHumidity, 60, 18, true}, {&statusPressure, 100, 18, true},
        {&statusExposure, 0, 0, true}, {&statusEvents, 0, 0, true},
        {&statusDevices, 0, 0, true}, {&statusCount, 0, 0, true}, {&statusMean, 0, 0, true},
    };
    // Each entry holds the address of a member, so the loop can store the new label in it. A width
    // of 0 means no fixed size: statusPressure is held at 100 x 18, while statusExposure follows
    // its text.
    for (const LabelSpec& s : labels) {
        QLabel* l = new QLabel(this);
        if (!s.frame)
            l->setFrameShape(QFrame::NoFrame);
        if (s.w > 0)
            l->setFixedSize(s.w, s.h);
        ui->statusBar->addWidget(l, 0);
        *s.member = l;
    }

    // Device timers, none started.
    tempTimer = new QTimer;
    // Intervals are in milliseconds. These four timers have no parent, so nothing but the
    // destructor frees them.
    tempTimer->setInterval(1000);
    cfwTimer = new QTimer;
    cfwTimer->setInterval(300);
    ditherTimer = new QTimer;
    ditherTimer->setInterval(500);
    PumpTimer = new QTimer;
    PumpTimer->setInterval(1000);
    TRACE_CTOR("MID1");

    // Slots named by text are looked up at run time: renaming one still compiles, but the
    // connection then fails with only a warning.
    connect(tempTimer, SIGNAL(timeout()), this, SLOT(tempTimer_timeout()));
    connect(cfwTimer, SIGNAL(timeout()), this, SLOT(cfwTimer_timeout()));
    connect(ditherTimer, SIGNAL(timeout()), this, SLOT(ditherTimer_timeout()));
    connect(PumpTimer, SIGNAL(timeout()), this, SLOT(PumpTimer_timeout()));
    TRACE_CTOR("MID4");

    // Shared state back to its start values, then the window's own.
    TRACE_CTOR("MID2");
    // Must run before SaveTHPFile is read below, or the reset could overwrite the value from the
    // settings file.
    ix.reset();
    softSetting.SlotsNum = 0;
    TRACE_CTOR("MID13");
    writeLog("TARVO | %s | %s | Gamma = %f", __FILE__, "TARVO", ix.Gamma.value);
    TRACE_CTOR("MID18");
    TRACE_CTOR("MID19");

    // SaveTHPFile is read once here; the rest of the settings at the show event.
    if (QFileInfo::exists(iniPath())) {
        QSettings ini(iniPath(), QSettings::IniFormat);
        // A missing key gives false; a missing file leaves what ix.reset() set.
        ix.SaveTHPFile = ini.value(QStringLiteral("SoftSetting/SaveTHPFile"), false).toBool();
        TRACE_CTOR("MID2");
    }

    registerSdkEventCallbacks();
    setWindowTitle(tr("TARVO"));
    ui->plainTextEdit_debug->hide();

    liveDisplayTimer = new QTimer(this);
    frameCountTimer = new QTimer(this);
    histogramTimer = new QTimer(this);
    connect(liveDisplayTimer, SIGNAL(timeout()), this, SLOT(displayLiveImage()));
    connect(frameCountTimer, SIGNAL(timeout()), this, SLOT(showFrameCount()));
    connect(histogramTimer, SIGNAL(timeout()), this, SLOT(displayHistogramImageLive()));

    // The server is only created and wired here; the constructor does not call listen(), so no
    // client can connect at this point.
    webSocketServer = new QWebSocketServer(QStringLiteral("wss_test"), QWebSocketServer::NonSecureMode, this);
    connect(webSocketServer, SIGNAL(newConnection()), this, SLOT(wss_newconnection()));
    connect(webSocketServer, SIGNAL(closed()), this, SLOT(wss_closed()));
    connect(webSocketServer, SIGNAL(serverError(QWebSocketProtocol::CloseCode)), this,
            SLOT(wss_serverError(QWebSocketProtocol::CloseCode)));
    TRACE_CTOR("MID21");
}

TARVO::~TARVO()
{
    releaseCameraSdk();
    delete scrollArea_ImgShow;
    scrollArea_ImgShow = nullptr;
    // Deleting a child takes it off its parent's list, so the base class destructor does not free
    // these labels a second time.
    for (QLabel** l : {&statusImageSize, &statusCursorPos, &statusPixelValue, &statusTemperature,
                       &statusHumidity, &statusPressure, &statusExposure, &statusEvents,
                       &statusDevices, &statusCount, &statusMean}) {
        delete *l;
        *l = nullptr;
    }
    for (QTimer** t : {&tempTimer, &cfwTimer, &PumpTimer, &liveDisplayTimer, &frameCountTimer, &histogramTimer}) {
        delete *t;
        *t = nullptr;
    }
    delete ditherTimer;
    ditherTimer = nullptr;
    delete discoverySocket;
    discoverySocket = nullptr;
    // ix is shared state outside the window, so its buffers would outlive the window unless
    // released here.
    ix.displayBuffer.release();
    ix.rawBuffer.release();
    ix.frameHeader.release();
    ix.flatFrame.release();
    ix.stretchedBuffer.release();
    ix.bgrBuffer.release();
    ix.stretchedAligned.release();
    ix.saveBuffer.release();
    ix.histBuffer.release();
    ix.darkFrame.release();
    // Frees only the structure of pointers; the widgets themselves belong to the window's child
    // tree.
    delete ui;
    ui = nullptr;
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
        // Set before the call, so that a show event arriving while the start-up actions run does
        // not start them again.
        startupDone_ = true;
        runStartupActions();
    }
    // Outside the guard, so it is repeated at every show event. At the first one it follows the
    // settings load.
    if (softSetting.enableMsgClient)
        sendDiscoveryBroadcast();
}

void TARVO::runStartupActions()
{
    // Comes first because the steps below read softSetting.
    loadParasFromIni();
    if (cameraSdk.load()) {
        if (sdk::InitKAVRINResource() != 0)
            sdkInitFailed();
    }
    if (softSetting.autoConnectLive) {
        // Connect to Live, then open the camera-setup section with a short
        // capture exposure: filled in with the menu bar and the panel.
    }
    if (softSetting.fullScreen) {
        // The event is handed straight to eventFilter() and not posted, so the stack object only
        // has to live for this call.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        eventFilter(ui->label_ImgShow, &dbl);
    }
}

bool TARVO::eventFilter(QObject* watched, QEvent* event)
{
    return QMainWindow::eventFilter(watched, event);
}

void TARVO::mouseMoveEvent(QMouseEvent* event)
{
    QMainWindow::mouseMoveEvent(event);
}

void TARVO::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
}

// Shuts down in a fixed order: timers and plan first, then the camera handle, then the SDK, then
// the settings. A failing SDK call is only logged, and the event is accepted in every case.
void TARVO::closeEvent(QCloseEvent* event)
{
    tempTimer->stop();
    if (ix.cfwMoving == 1) {
        ix.cfwMoving = 0;
        cfwTimer->stop();
    }
    // Only a running plan is changed, and only to a stop request; other plan states stay as they
    // are.
    if (ix.planState == PlanRunning)
        ix.planState = PlanStopRequested;
    // The handle must be closed before the SDK resources are released below. It is cleared even
    // when closing fails, so it cannot be used again.
    if (camHandle) {
        if (sdk::CloseKAVRIN(camHandle) != 0)
            writeLog("TARVOWARNING | %s | %s | CloseKAVRIN() Failed!", __FILE__, "closeEvent");
        camHandle = nullptr;
    }
    if (sdk::ReleaseKAVRINResource() != 0)
        writeLog("TARVOWARNING | %s | %s | ReleaseKAVRINResource() Failed!", __FILE__, "closeEvent");
    saveParasAsIni();
    event->accept();
}

void TARVO::exitMainWindow()
{
    // Goes through close() so that closeEvent() does its shutdown work.
    close();
}

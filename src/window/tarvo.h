#pragma once
// The main window. Its methods are split over files by role:
//   tarvo.cpp          construction, wiring, show event, tear-down
//   tarvo_settings.cpp TARVO.ini
//   tarvo_connect.cpp  camera connect, disconnect, title, connection slots
//   tarvo_capture.cpp  preview, focus, capture handlers and their waits
//   tarvo_workmode.cpp the work-mode switch
//   tarvo_display.cpp  stretch
//   tarvo_render.cpp   single-frame renderers, histogram, screen-view thumbnail
//   tarvo_view.cpp     image view: zoom, scrolling, overlays, mouse, full screen
//   tarvo_live.cpp     live display and histogram, frame rate, live thread start and stop
//   tarvo_palette.cpp  chart background, image wrapping, false-colour palettes
//   tarvo_stats.cpp    region statistics, overscan black level and calibration
//   tarvo_focus.cpp    the focus assistant
//   tarvo_service.cpp  status-bar counters, debug menu, dialog openers, context menu
//   tarvo_files.cpp    save-as routes, snapshots, calibration frames, video
//   tarvo_devices.cpp  device events and row, filter wheel, cooler, pump and sensor
//                      timers, service slots
//   tarvo_remote.cpp   relay discovery and the WebSocket server slots

#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWebSocketProtocol>

#include <opencv2/core.hpp>

#include <functional>

#include "app/ixState.h"
#include "app/workerThread.h"
#include "image/focusMeasure.h"
#include "image/pendingPicture.h"
#include "image/viewGeometry.h"
#include "camera/cameraChooser.h"

QT_BEGIN_NAMESPACE
namespace Ui {
class TARVO;
}
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
class QTranslator;
class QUdpSocket;
class QVBoxLayout;
class QWebSocket;
class QWebSocketServer;
QT_END_NAMESPACE

class About;
class BorderLayout;
class CFWControl;
class CFWSetup;
class DarkFrameTool;
class DownloadCapThread;
class DownloadFocThread;
class DownloadPreThread;
class ExecuteCFWOrder;
class ExecutePlanTable;
class Favorite;
class FitHeader;
class FrameToolCal;
class FrameToolCapCal;
class gpsTool;
class LiveCapThread;
class MainMenu;
class ManagementMenu;
class MsgClient;
class PHDLink;
class Planner;
class ReadMode;
class SdkEvents;
class TechnicalSupport;
class TempControl;
class VideoShowThread;

// Whether joining the live thread had to stop the camera's stream, and how
// that went.
enum class LiveStreamStop { NotSent, Stopped, Failed };

class TARVO : public QMainWindow, public CameraChooser::Host {
    Q_OBJECT

public:
    explicit TARVO(QWidget* parent = nullptr);
    ~TARVO() override;

    // Settings file TARVO.ini in the application folder.
    bool loadParasFromIni() override;
    void saveParasAsIni();
    // The open camera's settings group counts as connected in this run (its
    // values are saved from now on).
    void noteConnectedCamera();
    bool hasIniGroup(const QString& group) const override;
    static QString iniPath();

    // Capability read-out of a freshly opened camera; 1 when the frame buffers
    // were allocated, 0 when the SDK reported no frame length.
    int getParamsFromCamera();
    QStringList cameraIdList;

    // Connect or disconnect by stream mode (0 single, 1 live, -1 as the action
    // decides). Never runs inside itself: a request made while a connect,
    // disconnect or re-open runs (a second click, an unplug, a nested event
    // loop) is carried out after it.
    void requestConnection(int streamMode);
    // Disconnects the camera `id` when it is still the connected one by the
    // time the request runs; `ask` false skips the "task is running"
    // question for this disconnect only.
    void requestDisconnect(const QString& id, bool ask);
    // The camera chooser's connection work (CameraChooser::Host).
    void runConnectionWork(std::function<void()> work) override;
    void prepareConnectedCamera() override;
    void startChosenLiveStream() override;
    bool connectionOpInProgress() const { return connectionBusy_ > 0; }
    // Held by every connect, disconnect and re-open for its whole run.
    struct ConnectionOp {
        explicit ConnectionOp(TARVO* w);
        ~ConnectionOp();
        TARVO* window;
    };
    // A fresh, unstarted live thread object with its standing connections.
    void makeLiveCapThread();
    // Starts the live stream after a live connect; `traced` writes the
    // start's trace line (the chooser's start writes none).
    void startLiveStream(bool traced = true);
    // Stops a running live stream: joins the live thread (with a time-out),
    // stops the camera's stream and the three live timers and puts a fresh
    // thread object in place. False, with everything left running, when the
    // thread did not end.
    bool stopLiveStream();
    // Joins a running live thread (with a time-out; after it the camera's
    // stream is stopped to end a frame read that does not return, and the
    // thread is waited for once more) and puts a fresh, unstarted thread
    // object in place. False, reported in the status bar, when the thread
    // still runs: then nothing may re-open the camera or start a second
    // thread under it. streamStop tells whether the camera's stream was
    // stopped on the way, so that the caller does not stop it twice.
    bool stopLiveThread(LiveStreamStop* streamStop = nullptr);
    // Starts the live thread object (made first when there is none).
    void startLiveThread();
    // Ends a snapshot, recording or calibration series waiting for a frame of
    // a live thread that is being replaced: the new thread has no consumer.
    void endPendingLiveSaves();
    // Routes the live thread's save copies to the calibration averaging (the
    // calibration-frame dialog starts a series with it).
    void routeFramesToCalibration();
    // Folder of the last saved file ("Open Saved Folder").
    QString lastSavePath;
    // True when a FITS file can be made next to `path` (a probe file is
    // written and removed).
    bool probeFolderWritable(const QString& path);
    // The file dialogs of the save routes and of "Open Video" (caption, start
    // folder, filter); empty means the platform dialogs. Tests answer them.
    std::function<QString(const QString&, const QString&, const QString&)> saveFileDialog;
    std::function<QString(const QString&, const QString&, const QString&)> openFileDialog;
    // A recording of the live stream runs ("Stop Capture"), and the file it writes.
    bool recording() const { return recording_; }
    QString recordingPath() const { return recordingPath_; }
    // A video plays in the image view ("Close Video").
    bool videoPlaying() const { return videoPlaying_; }
    // The last video frame shown.
    QImage videoImage;
    // Waits for a running download thread and the live thread (at most
    // timeoutMs, events processed); false when one is still alive.
    bool waitForFrameThreads(int timeoutMs);
    // True while a download or live thread still runs.
    bool frameThreadAlive() const;
    // Every thread that reads frames, calls the SDK or writes into the frame
    // buffers: the downloads, the live stream, the plan executor, the wheel
    // order and the video player (those whose objects exist).
    QList<WorkerThread*> workerThreads() const;
    bool workerThreadRunning() const;
    // Waits, serving events, until none of them runs; false after timeoutMs.
    bool waitForWorkerThreads(int timeoutMs);
    // How long closing the window waits for them.
    int closeThreadTimeoutMs = 10000;
    // Histogram the capture renderer counted in its stretch pass, for the frame
    // it rendered last (null once used or when another frame comes).
    uint32_t renderedHistogram[256] = {};
    const uint8_t* renderedHistogramFrame = nullptr;
    size_t renderedHistogramSamples = 0;

    // Chart background, image wrapping and false-colour palettes.
    void drawChartGrid(QImage* image);
    // Wraps the Mat's pixels (not copied): they must outlive the image.
    static QImage* matToQImage(const cv::Mat& mat);
    void applyFalseColor(const cv::Mat& src, cv::Mat& dst);
    void loadFalseColorTable(const QString& name);

    // Display look-up table from black and white points.
    void buildStretchLut(uint16_t black, uint16_t white);

    // Single-frame renderers. Each reads a width x height frame of
    // little-endian 16-bit samples and draws it into the image view; the
    // capture renderer also refreshes the screen-view thumbnail.
    void displayPreviewImage(uint32_t width, uint32_t height, int boxWidth, int boxHeight, int centreX, int centreY,
                             const uint8_t* data);
    void displayFocusImage(uint32_t width, uint32_t height, const uint8_t* data);
    void renderCaptureImageData(uint32_t width, uint32_t height, const uint8_t* data);
    // Counts the frame's high bytes into ix.histogram and shows the bar image.
    void drawHistogram(uint32_t width, uint32_t height, const uint8_t* data);
    // The thumbnail with the view box (thumbnail pixels) in img_screenView.
    void drawScreenViewBox(int width, int height, int centreX, int centreY);
    // View box from the current widget sizes, drawn, and the view scrolled to it.
    void screenViewBoxResize();
    // The renderers' work images: the stretched grey frame (over the shown
    // grey picture of a plain grey capture, over captureGrey_ for another
    // capture, else over stretchedBuffer when it holds the frame) and the
    // VNG demosaic's colour image, kept between frames of one size.
    cv::Mat greyView;
    cv::Mat colorView;

    // Image view: a fixed zoom factor for the single-frame view (also used
    // when full screen ends), and the full-screen toggle of a double click.
    void setZoomFactor(double factor);
    void toggleFullScreen();
    // The status-bar readout for a position in label coordinates.
    void showCursorReadout(int labelX, int labelY);

    // Device timers used by the panel's re-open and reset.
    void startCfwTimer();
    void stopCfwTimer();
    void startTempTimer();
    void stopTempTimer();
    void stopSensorChamberPump();
    void startPumpTimer();
    // The dither-settle check's timer; nothing starts it yet.
    void startDitherTimer();
    void stopDitherTimer();
    // The two halves of a temperature tick: sensors, read-outs, OLED and chart;
    // the cooler command of the chosen mode.
    void temperatureReadTick(QImage& chart);
    void temperatureControlTick();

    // SDK events, on the GUI thread: the device row, the event counters and
    // the debug pane.
    void update_device_status(const QString& id, int plugged);
    SdkEvents* sdkEvents = nullptr;

    // Window title with the camera's identity, and the flash check of a connect.
    // `checkFlash` false only rebuilds the text (after a language change).
    void updateWindowsTitle(bool checkFlash = true);
    // Installs the translation of ix.Language and re-translates.
    void applyLanguage();
    // Checks the Language menu's action of ix.Language (English for any other code).
    void checkLanguageAction();
    int languageChangeCount = 0;  // translations installed so far

    // Gives the live thread's save copies back (the calibration dialog's end).
    void releaseCalibrationRoute();

    // Remote control: relay discovery and the command server's interpreter.
    void sendDiscoveryBroadcast();
    void handleClientCommand(const QString& message);

    bool eventFilter(QObject* watched, QEvent* event) override;

    Ui::TARVO* ui = nullptr;
    // The focus assistant moves in and out of the window with the work mode.
    QPointer<QWidget> focusAssistantWidget;

    QString buildDate;
    QString buildDateAlt;
    QString versionText;

    QTranslator* translator = nullptr;
    BorderLayout* borderLayout = nullptr;
    QVBoxLayout* panelLayout = nullptr;
    QScrollArea* scrollArea_ImgShow = nullptr;

    ExecutePlanTable* planExecutor = nullptr;
    // Download thread of the running exposure; each deletes itself when done.
    QPointer<WorkerThread> downloadPreThread;
    QPointer<WorkerThread> downloadCapThread;
    QPointer<WorkerThread> downloadFocThread;
    // Deletes itself when its thread ends, so it is tracked, not owned.
    QPointer<LiveCapThread> liveCapThread;
    // The player; a started one deletes itself when it ends, so it is tracked.
    QPointer<VideoShowThread> videoShowThread;
    ExecuteCFWOrder* cfwOrderThread = nullptr;
    ReadMode* readModeDlg = nullptr;

    QImage* liveImage = nullptr;  // the last live picture, as shown
    // What label_ImgShow shows of the frame renders: the placeholder or the
    // focus strip when the label holds a pixmap, else the last picture handed
    // to showImage (with the rows the paint had still to make made).
    QImage shownImage() const;
    // A key that changes with what shownImage() gives, without making it.
    qint64 shownImageKey() const;
    // Whether rows of the shown picture are still to be made (by the paint).
    bool shownRowsPending() const;
    // The stretched grey image of the last rendered width x height frame, and
    // the bytes from one of its rows to the next: what the cursor readout reads.
    const uint8_t* stretchedPixels(uint32_t width, uint32_t height, size_t& stride) const;
    // Shows a pixmap of the label's own (placeholder, focus strip, video
    // frame) instead of the picture; the label then paints as any label.
    void showLabelPixmap(const QPixmap& pixmap);
    // Shows pixmap on one of the panel's picture labels (the thumbnail, the
    // histogram), painted without what lies beneath it when it covers the
    // label whole. For labels of a fixed size: a resize keeps the choice.
    static void showPanelPixmap(QLabel* label, const QPixmap& pixmap);
    // Whether the label's paint covers it, kept with what it shows and its size.
    void updateImageLabelOpacity();
    QImage* focusImage = nullptr;

    QLabel* statusImageSize = nullptr;
    QLabel* statusCursorPos = nullptr;
    QLabel* statusPixelValue = nullptr;
    QLabel* statusTemperature = nullptr;
    QLabel* statusHumidity = nullptr;
    QLabel* statusPressure = nullptr;
    QLabel* statusExposure = nullptr;
    QLabel* statusEvents = nullptr;
    QLabel* statusDevices = nullptr;
    QLabel* statusCount = nullptr;
    QLabel* statusMean = nullptr;

    QTimer* tempTimer = nullptr;
    QTimer* cfwTimer = nullptr;
    QTimer* ditherTimer = nullptr;
    QTimer* PumpTimer = nullptr;
    QTimer* liveDisplayTimer = nullptr;
    QTimer* frameCountTimer = nullptr;
    QTimer* histogramTimer = nullptr;

    QMenu* imageContextMenu = nullptr;
    // The command server never listens; its slots serve no client in the program.
    int sslMode = 1;  // 1: plain ws
    QWebSocketServer* webSocketServer = nullptr;
    QHash<QString, QWebSocket*> wssClients;  // keyed "<peer address>-<peer port>"
    QTimer* reconnectTimer = nullptr;        // 300 ms, never started

    // Discovery of the relay server. Answers count only while the answer
    // window after the broadcast is open; then the socket goes, so no host can
    // redirect the client later.
    QUdpSocket* discoverySocket = nullptr;
    QHostAddress discoveryHost;
    quint16 discoveryPort = 0;
    MsgClient* msgClient = nullptr;  // a child of the window
    QTimer* discoveryAnswerTimer = nullptr;
    int discoveryAnswerWindowMs = 10000;
    // Where the broadcast goes and which port the relay client connects to; the
    // tests point them at loopback.
    QHostAddress discoveryTarget = QHostAddress(QHostAddress::Broadcast);
    quint16 discoveryTargetPort = 7000;
    quint16 relayWebSocketPort = 7003;

    // Start values of members other parts of the window own.
    double singleZoom = 1.0;
    uint16_t previewBPos = 0, previewWPos = 65535;
    uint16_t focusBPos = 0, focusWPos = 65535;
    uint16_t captureBPos = 0, captureWPos = 65535;
    uint16_t liveBPos = 0, liveWPos = 65535;
    uint16_t focusCentreX = 300, focusCentreY = 300;  // preview focus box, frame pixels
    Area focusRegion {0, 200, 800, 200};
    int focusStarX = 0, focusStarY = 0;  // the chosen star, in strip-window pixels
    bool starNearestZoom = false;        // enlarge the star without smoothing
    // Focus assistant (tarvo_focus.cpp): the history charts' points, the strip
    // window shown (first column, width, rows), whether the last measurement
    // found every crossing.
    focus::FocusHistory focusHistory;
    int focusWindowX0 = 0, focusWindowWidth = 0, focusWindowRows = 0;
    bool focusStatsCurrent = false;
    // Star patch and charts of one strip window.
    void analyzeFocusStar(const cv::Mat& window);
    bool needCalcScrollBarValue = true;
    bool placeholderShown = true;
    int viewBoxCentreX = 98, viewBoxCentreY = 64, viewBoxWidth = 100, viewBoxHeight = 100;
    // Scroll positions of the image view kept for preview and capture.
    int previewScrollX = 0, previewScrollY = 0;
    int captureScrollX = 0, captureScrollY = 0;
    int fullScreenCount = 0;  // full-screen toggles so far; odd while full screen
    cv::Mat screenViewImage;
    // Temperature timer: read and control ticks alternate; the chart's x and
    // the last point of each curve (the chart keeps no history).
    uint8_t tempReadTick = 0;
    int32_t tempPlotX = 0;
    QPoint tempPlotLast, humidityPlotLast, pressurePlotLast;
    int pumpTicks = 0;
    // The sensor-chamber pump runs: set only by a command the camera took, and
    // shown by the pump button (whose text a language change resets).
    bool pumpRunning = false;
    void showPumpState();
    bool askBeforeDisconnect = true;
    bool ditherSettled = false;

    // --- region statistics and overscan (tarvo_stats.cpp) ---
    // Statistics of one region of a 16-bit frame; false, with all four 0, for
    // an empty region or one outside the frame (logged).
    bool getImageInfo(const uint8_t* data, uint32_t width, uint32_t height, const Area& region, float& stddev,
                      float& mean, double& max, double& min);
    // The integer mean of the SDK's overscan area of the frame, into overScanBlack.
    void getOverScanBlack(const uint8_t* data, uint32_t width, uint32_t height);
    // Shifts the frame so that its overscan mean becomes CalConstant: 1 done,
    // 0 empty area, -1 no data or area outside the frame.
    int calibrateOverscan(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height, uint32_t startx,
                          uint32_t starty, uint32_t sizex, uint32_t sizey);
    // The noise-analysis grid and the overscan statistics drawn on the capture
    // image, measured on the raw frame.
    void ImageAnalyze(cv::Mat& image, uint32_t width, uint32_t height);
    // Overscan mean of the last frame measured; the overscan auto-stretch
    // modes take it as their black point.
    uint16_t overScanBlack = 0;
    // An overscan mean below this means the offset is set too low for the
    // calibration (said once per connect).
    static constexpr uint16_t kLowestGoodOffset = 1000;
    bool offsetLowReported = false;

    // --- single-frame capture ---
    // A download thread of an earlier exposure still runs.
    bool downloadThreadAlive() const;
    // A preview, focus or capture handler (or one of the two loops) is running,
    // also after Stop has set expState back to idle.
    bool singleFrameRunning() const { return singleFrameKind_ >= 0; }
    // How long a frame read may take beyond the exposure before the exposure is
    // cancelled as lost.
    int readoutAllowanceMs = 60000;
    // How long a disconnect waits for a frame thread to end before it leaves
    // the camera open under it (closed once the thread has ended).
    int threadStopTimeoutMs = 10000;
    // Outcome of the capture-mode single frames, for the plan executor: every
    // capture that ran counts up the serial and says whether its frame came
    // and was shown; a refused click changes neither (and leaves the previous
    // frame's status behind).
    struct CaptureOutcome {
        quint64 serial = 0;
        bool frameGood = false;
    };
    CaptureOutcome captureOutcome;

signals:
    void changeLanguage();
    void connect_camera();
    void disconnect_camera();
    void change_fitHeaderInfo();
    void updateGPSInfo();

public slots:
    // connect and connection state
    void showCameraChooser();
    void camera_connected();
    void camera_disconnected();
    // capture modes
    void mgrMenu_pBtn_preview_clicked();
    void mgrMenu_pBtn_live_preview_clicked();
    void mgrMenu_pBtn_focus_clicked();
    void mgrMenu_pBtn_live_focus_clicked();
    void mgrMenu_pBtn_capture_clicked();
    void mgrMenu_pBtn_stop_clicked();
    void currentWorkingModeChanged(int workmode);
    // stretch
    void mgrMenu_hSlider_bPos_sliderReleased();
    void mgrMenu_hSlider_wPos_sliderReleased();
    void mgrMenu_pBtn_stretchMinusB_clicked();
    void mgrMenu_pBtn_stretchPlusB_clicked();
    void mgrMenu_pBtn_stretchMinusW_clicked();
    void mgrMenu_pBtn_stretchPlusW_clicked();
    void mgrMenu_pBtn_auto_histogram_clicked();
    // rendering
    void ignoreOverScanAreaClicked(bool checked);
    void screenViewAreaMouseDown(int posX, int posY);
    // image view
    void zoomFitWindow();
    void zoom0_25X();
    void zoom0_5X();
    void zoom0_75X();
    void zoom1X();
    void zoom1_5X();
    void zoom2X();
    void hScrollBarValueChanged(int value);
    void vScrollBarValueChanged(int value);
    void mgrMenu_pBtn_cross_clicked();
    void mgrMenu_pBtn_grid_clicked();
    void mgrMenu_pBtn_circle_clicked();
    void displayedImageMouseDown(int posX, int posY);
    // palettes
    void on_pBtn_linear_clicked();
    void on_pBtn_thermal_clicked();
    void on_pBtn_false_clicked();
    void on_pBtn_invert_clicked();
    // live display
    void displayLiveImage();
    void displayHistogramImageLive();
    void focusAssistantImageDblClick();
    // files
    void saveAsFIT();
    void saveAsBMP();
    void saveAsJPG();
    void saveAsTIF();
    void saveAsPNG();
    void openFolder();
    void saveSnapShot();
    void saveSnapShot2Image();
    void saveCal2Image();
    void openVideo();
    void displayVideoImage();
    void saveVideo();
    void saveImage2Video();
    // window
    void exitMainWindow();
    void changeToEnglish();
    void changeToChinese();
    void changeToJapanese();
    // status bar, debug menu, dialog openers
    void showFPS();
    void showFrameCount();
    void showPlanTable();
    void technicalSupport();
    void showFavoriteSetting();
    void showGPSTool();
    void showTempControl();
    void showCFWControl();
    void showPHDLink();
    void showCaptureDarkFrameTool();
    void darkFrameCalibration();
    void showAbout();
    void showFITHeaderEditor();
    void calibrateOverScanClicked(bool checked);
    void enableSaveTHPFile(bool checked);
    void activeTestMode();
    void switchDebug();
    void switchTestGuid();
    void on_label_ImgShow_customContextMenuRequested(QPoint pos);
    void goFocusCenter();
    // filter wheel
    void cfwPositionChanged();
    void cfwTimer_timeout();
    // device accessories
    void tempTimer_timeout();
    void ditherTimer_timeout();
    void PumpTimer_timeout();
    void favorite_pBtn_calibrateFrame_clicked();
    void favorite_pBtn_getRealTemp_clicked();
    void favorite_pBtn_controlSensorChamberCyclePUMP_clicked();
    // remote control
    void wss_start(const QHostAddress& hostAddress = QHostAddress::Any, int port = 8800);
    void wss_stop();
    void wss_listAllConnection();
    void wss_sendText(const QString& ip, int port, const QString& message);
    void wss_sendByte(const QString& ip, int port, const QByteArray& message);
    QString wss_getState(const QString& ip, int port);
    bool wss_checkAlive(const QString& ip, int port);
    void wss_newconnection();
    void wss_serverError(QWebSocketProtocol::CloseCode closeCode);
    void wss_closed();
    void wss_disconnected();
    void wss_error(QAbstractSocket::SocketError error);
    void wss_textFrameReceived(const QString& frame, bool isLastFrame);
    void wss_textMessageReceived(const QString& message);
    void wss_binaryMessageReceived(const QByteArray& message);
    void wss_pong(qulonglong elapsedTime, const QByteArray& payload);
    void wss_stateChanged(QAbstractSocket::SocketState state);
    void onDisconnected();
    void onConnected();
    void onTextReceived(const QString& msg);
    void reconnect();
    void onDiscoveryReply();
    void onMsgClientNetworkError(const QString& errorMessage);
    void onMsgClientSetAvi(bool startOrStop);
    void onMsgClientSetWindow(bool maxOrNormal);
    // SDK events (posted by the callbacks)
    void sdkCameraPlugged(const QString& id);
    void sdkCameraUnplugged(const QString& id);
    void sdkPnpEvent();
    void sdkTransferError();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // True once the live thread has finished the save copy asked for.
    bool frameHandedOver() const;
    void connectCamera();
    void disconnectCamera(bool ask = true);
    void closeWhenFrameThreadsEnd(KavrinHandle handle, bool live);
    QTimer* orphanTimer_ = nullptr;
    KavrinHandle orphanHandle_ = nullptr;
    bool orphanLive_ = false;
    void buildDateTexts();
    int connectionBusy_ = 0;
    // Requests made while a connection operation ran, in arrival order.
    QList<std::function<void()>> pendingConnections_;
    void runStartupActions();
    // The destructor's last chance, without events: asks every thread to stop
    // and waits at most timeoutMs in all; false when one still runs.
    bool stopWorkerThreadsNoEvents(int timeoutMs);
    bool startupDone_ = false;
    friend class SingleFrameRun;
    int singleFrameKind_ = -1;  // the running single-frame mode, -1 when none
    // The status bar shows a failed frame or a refused setting; the next good
    // frame puts "IDLE" back.
    bool exposureNoticeShown_ = false;
    // Settings groups of the cameras that connected in this run: only these
    // are written to the settings file.
    QStringList connectedGroups_;
    // Stores one stretch slider's value as a point of the active pair and
    // rebuilds the table; re-renders the buffered frame when asked and allowed.
    void applyStretchSlider(bool whitePoint, bool rerender);
    void rerenderBufferedFrame();
    // Image view (tarvo_view.cpp).
    void chooseZoom(double factor);
    void toggleOverlay(int32_t& overlaySwitch);
    void rerenderPreview();
    void setImageMouseTracking(bool on);
    // The display buffer when it holds a showImageX x showImageY frame, else null.
    const uint8_t* bufferedDisplayFrame() const;
    // The label's size and the picture it shows, for mapping mouse positions.
    view::LabelPicture shownPicture() const;
    bool snapshotPending_ = false;
    void finishSnapshot();
    // Save-as routes (tarvo_files.cpp).
public:
    struct SaveRoute;

private:
    bool saveFrameAvailable(bool fits) const;
    QString askSaveFileName(const QString& caption, const QString& folder, const QString& filter);
    QString startSaveRoute(const SaveRoute& route);
    void finishSaveRoute(const char* slot, bool written, const QString& path, const QString& error);
    void saveAsImage(const SaveRoute& route);
    // AVI recording: the flag decides what the button does, whatever its
    // (translated) text says.
    bool recording_ = false;
    QString recordingPath_;
    int recordingWidth_ = 0, recordingHeight_ = 0, recordingChannels_ = 0;
    int recordedFrames_ = 0;
    bool recordingOpenReported_ = false;
    void startRecording();
    // Ends a recording: the writer is released, so the file is complete;
    // `why` (when not empty) is shown instead of the saved file's name.
    void stopRecording(const QString& why = QString());
    // Video playback.
    bool videoPlaying_ = false;
    void showRecordingAndVideoLabels();
    void stopVideoPlayer();
    void endCalibrationSeries(const QString& why);
    // Lets the image label grow to its frame, except in the focus layout.
    void liftImageLabelLimits();
    // Pixels of the renderers' work images when the shared work buffers are
    // too small for the frame (no camera connected yet).
    cv::Mat ownGrey_;
    // The frame renders' pictures, painted by label_ImgShow straight from the
    // image (see paintShownImage): a pixmap made of a 26-megapixel picture
    // costs a fresh 100 MB and a conversion each time. 32-bit pictures, which
    // the paint draws without converting, or for a plain grey capture its
    // 8-bit grey (the paint converts only what it draws); each kept and
    // refilled while its size and format stay, so a frame of the same size
    // touches no fresh memory.
    QImage shownImage_;
    QImage capturePicture_, previewPicture_, livePicture_;
    // A colour capture's 8-bit mosaic, its own (the readout reads it), and
    // the rows of its picture still to make from it: only those the view
    // shows are made with the frame (for the shown capture picture only;
    // made through const accessors as the paint and the tests want them).
    cv::Mat captureGrey_;
    mutable render::PendingPicture pendingPicture_;
    // Makes the shown picture's rows [y0, y1) that are still unmade.
    void makeShownRows(int y0, int y1) const;
    // The shown picture reduced to the label's size (grey bytes for a grey
    // picture, which the paint spreads to words, else words), and the
    // picture's cache key it was made from.
    QImage shownReduced_;
    qint64 shownReducedKey_ = 0;
    void showImage(const QImage& image);
    // Paints the shown picture on the label where exposed (label pixels).
    bool paintShownImage(const QRect& exposed);
    // The exposed part of a grey picture or of its reduction in 32 bits, as
    // the paint draws it where it cannot write the window's pixels itself.
    QImage shownPart_;
    // Whether the paint shows the picture reduced, into area (the label's contents).
    bool shownReducedOnPaint(QRect& area) const;
    // The same for a picture of the given size in the label as it is now.
    bool reducedOnPaint(const QSize& picture, QRect& area) const;
    // The shown picture reduced into shownReduced_ at size (a grey picture
    // in its one channel, to grey), unless madeInRender says the render has made
    // shownReduced_ with the picture, which serves when it has that size;
    // false when the memory is not there.
    bool reduceShown(const QSize& size, bool madeInRender = false);
    // The reduced picture made ahead, at the render, when the paint will want
    // it; madeInRender as for reduceShown.
    void reduceShownNow(bool madeInRender);
    // picture sized width x height in format, kept when it already is and
    // no one but the view shares its pixels; false when the memory is not there.
    bool ensurePicture(QImage& picture, int width, int height, QImage::Format format = QImage::Format_RGB32);
    // Pixels of the focus images while they are shown.
    cv::Mat focusWindowRgb_, focusPatchRgb_;
};

// The dialog and panel singletons, valid from their step of the constructor
// to the destructor.
extern About* aboutDlg;
extern Favorite* favorite;
extern gpsTool* gpsToolDlg;
extern FitHeader* fitHeader;
extern Planner* planner;
extern TempControl* tempControl;
extern PHDLink* phdLink;
extern DarkFrameTool* darkFrameTool;
extern FrameToolCapCal* frameToolCapCal;
extern FrameToolCal* frameToolCal;
extern CameraChooser* cameraChooser;
extern ManagementMenu* mgrMenu;
extern MainMenu* mainMenu;
extern CFWControl* cfwControl;
extern CFWSetup* cfwSetup;
extern TechnicalSupport* technicalSupport;  // inside TARVO write ::technicalSupport (a slot has the name)

// Build-date texts from the compiler's date and time texts.
struct BuildDateTexts {
    QString buildDate;
    QString buildDateAlt;
    QString versionText;
};
BuildDateTexts buildDateTexts(const char* compileDate, const char* compileTime);

// Firmware and FPGA version texts from the SDK's version bytes.
QString firmwareVersionText(uint8_t b0, uint8_t b1);
QString fpgaVersionText(const uint8_t* bytes);
// Reads the chip of the camera at `handle` into `state`: all of it on a good
// read (success with a size), else all zero, so a read that answers success
// without writing never leaves the previous camera's chip in place.
bool readChipInfo(KavrinHandle handle, IxState& state);
// (Re-)allocates the frame buffers of `state` for its largest frame; false,
// leaving every buffer released, when the memory cannot be had.
bool allocateFrameBuffers(IxState& state, size_t sdkFrameLength);

// Chart background with grid lines, painted in place.
void drawChartGrid(QImage& image);
// Maps an 8-bit image (1 or 3 channels) through a blue-green-red palette.
void applyFalseColor(const cv::Mat& src, cv::Mat& dst, const uint8_t (&palette)[256][3]);
// Reads a palette from row 3 of a resource bitmap; false when it cannot.
bool loadPaletteTable(const QString& resourceName, uint8_t (&palette)[256][3]);

// Live frames per second from the frames counted in an interval of
// intervalMs milliseconds; 0 for an interval of no length.
double liveFrameRate(int64_t frames, int64_t intervalMs);

// Resource path of the translation for a language code ("EN", "CN", "JP").
QString translationFileFor(const QString& code);

// The command server's most recent client and the reconnecting client's
// socket (never made).
extern QString wsClientAddress;
extern quint16 wsClientPort;
extern QWebSocket* reconnectSocket;

// Frames delivered by live preview since the program started; never reset.
extern uint32_t livePreviewCount;

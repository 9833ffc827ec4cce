// Camera connect and disconnect, window title and the connection slots.
#include "window/tarvo.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QMessageBox>

#include <cstring>

#include "camera/cameraChooser.h"
#include "camera/cameraSdk.h"
#include "accessories/favorite.h"
#include "accessories/gpsTool.h"
#include "accessories/technicalSupport.h"
#include "camera/liveCapThread.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "planner/planner.h"
#include "camera/readMode.h"
#include "ui_cameraChooser.h"
#include "ui_favorite.h"
#include "ui_managementMenu.h"
#include "ui_readMode.h"
#include "app/logging.h"

// Rebuilds the whole title from ix and the SDK, but also writes state: with no camera connected it
// sets ix.camId and the three version strings to a dash and clears the status labels that exist.
// Code that still needs the last camera's ID must therefore run before this call. With checkFlash
// set it may open up to two modal boxes, so the caller can be held here while a nested event loop
// runs.
void TARVO::updateWindowsTitle(bool checkFlash)
{
    TRACE_INFO("start");
    const uint32_t build = sdk::GetKAVRINSDKBuildVersion();
    QChar usb = QLatin1Char('-'), conn = QLatin1Char('-');
    if (ix.camConnected) {
        TRACE_INFO("GET SPEED");
        // Adds the SDK's number to a character code: a result of 0 shows as 2 and 1 shows as 3,
        // which reads as the USB generation. The connection status on the next line is turned into
        // its digit the same way, counted from 0.
        usb = QChar(ushort('2' + sdk::GetCameraIsSuperSpeedFromID(camIdBuf)));
        conn = QChar(ushort('0' + sdk::GetCameraStatusFromID(camIdBuf)));
        if (!checkFlash) {
            // The connect has checked it; its boxes are not shown again.
        } else if (sdk::IsKAVRINControlAvailable(camHandle, CAM_Sensor_ULVO_Status) != 0) {
            TRACE_INFO("skip ULVO check");
        } else {
            // The zero fill matters: if the read leaves the block untouched, its first byte is 0
            // and the check ends in the mild "can not verify flash" text. The error box is kept
            // for a block that holds something other than the cfg mark, 0 or 0xFF at its start.
            uint8_t block[KAVRIN_FLASH_BLOCK_LEN] = {};
            sdk::KAVRINReadInitConfigFlash(camHandle, block);
            if (block[0] == 'c' && block[1] == 'f' && block[2] == 'g') {
                // valid block
            } else if (block[0] == 0 || block[0] == 0xFF) {
                statusCount->setText(tr("can not verify flash"));
            } else {
                QMessageBox box(QMessageBox::NoIcon, QString(), tr("Camera [%1] Flash Error").arg(ix.camId),
                                QMessageBox::Ok);
                box.exec();
            }
            // Tested apart from the cfg mark, so a block with a wrong start can show both boxes,
            // one after the other.
            if (block[15] == 1) {
                QMessageBox box(QMessageBox::NoIcon, QString(),
                                tr("Camera [%1] may not able to achieve maximum cooling power").arg(ix.camId),
                                QMessageBox::Ok);
                box.exec();
            } else {
                TRACE_INFO("skip ULVO warning");
            }
        }
    } else {
        const QString dash = QStringLiteral("-");
        ix.camId = ix.fpgaVersionA = ix.fpgaVersionB = ix.firmwareVersion = dash;
        for (QLabel* l : {statusExposure, statusTemperature, statusHumidity, statusPressure})
            if (l)
                l->clear();
    }
    setWindowTitle(tr("TARVO[") + buildDate + QStringLiteral("] Cam-ID: [") + ix.camId +
                   QStringLiteral("]   FPGA.A:[") + ix.fpgaVersionA + QStringLiteral("]  ") +
                   QStringLiteral("FPGA.B:[") + ix.fpgaVersionB + QStringLiteral("] FirmWare:[") + ix.firmwareVersion +
                   QStringLiteral("] USB[") + usb + QStringLiteral("] Conn[") + conn + QStringLiteral("] Build[") +
                   QString::number(build) + QStringLiteral("]"));
}

namespace {
// How often a camera left open under a frame thread is looked at.
constexpr int kOrphanPollMs = 100;
}  // namespace

// Scope guard that marks connection work as running. Connecting and disconnecting open dialogs and
// process events, so a second request can arrive in the middle of the first; while the count is
// above zero such requests go to pendingConnections_ instead.
TARVO::ConnectionOp::ConnectionOp(TARVO* w) : window(w)
{
    ++window->connectionBusy_;
}

TARVO::ConnectionOp::~ConnectionOp()
{
    // Only the outermost guard takes from the queue, and it takes one entry. That entry makes its
    // own guard when it runs, whose end takes the next, so three queued requests run one after
    // another and never nested.
    if (--window->connectionBusy_ == 0 && !window->pendingConnections_.isEmpty()) {
        const std::function<void()> next = window->pendingConnections_.takeFirst();
        // Posted to the event loop rather than called here, so the function that held the guard
        // has fully returned first. With the window as context, the call is dropped if the window
        // is destroyed before it is due.
        QTimer::singleShot(0, window, next);
    }
}

// Runs the work at once under a guard, or queues it. The queued entry calls this method again
// instead of the bare work, so the busy check is repeated when its turn comes; if something else
// has started by then, it goes to the back of the queue.
void TARVO::runConnectionWork(std::function<void()> work)
{
    if (connectionBusy_ > 0) {
        TRACE_INFO("connection work queued behind the running one");
        pendingConnections_.append([this, work] { runConnectionWork(work); });
        return;
    }
    ConnectionOp op(this);
    work();
}

// Carries the camera's ID with it, because by the time a queued request runs, ix may describe a
// different camera.
void TARVO::requestDisconnect(const QString& id, bool ask)
{
    runConnectionWork([this, id, ask] {
        // A queued request may find the camera gone already, or another one
        // connected in its place.
        if (ix.camConnected && ix.camId == id)
            disconnectCamera(ask);
        else
            TRACE_INFO("camera [%s] is no longer connected", qPrintable(id));
    });
}

// Tells the two connect actions apart by sender(), so it has a meaning only when called through a
// signal. Any other caller gives -1, which requestConnection() logs as an error but still acts on,
// using the stream mode already in ix.
void TARVO::showCameraChooser()
{
    int mode = -1;
    QObject* s = sender();
    if (mainMenu && s == mainMenu->actionConnectSingle)
        mode = StreamSingle;
    else if (mainMenu && s == mainMenu->actionConnectLive)
        mode = StreamLive;
    requestConnection(mode);
}

// A toggle: it connects when no camera is connected and disconnects otherwise. The choice is made
// when the request runs, not when it is queued. A click that arrives while a connect is still in
// its read-mode dialog thus becomes a disconnect once that connect has succeeded.
void TARVO::requestConnection(int streamMode)
{
    if (connectionBusy_ > 0) {
        TRACE_INFO("connection request queued behind the running one");
        pendingConnections_.append([this, streamMode] { requestConnection(streamMode); });
        return;
    }
    ConnectionOp op(this);
    const bool knownAction = streamMode == StreamSingle || streamMode == StreamLive;
    if (!knownAction)
        writeLog("TARVOERROR | %s | %s | Connection Action Error!", __FILE__, "showCameraChooser");
    // The mode must stay untouched on the disconnect side: disconnectCamera() reads
    // ix.camStreamMode to decide whether it has a live stream or a single exposure to end.
    if (!ix.camConnected) {
        // The stream mode comes from the action only for a new connection.
        if (knownAction)
            ix.camStreamMode = streamMode;
        connectCamera();
    } else {
        disconnectCamera();
    }
}

// Makes a fresh, unstarted live thread. The object deletes itself once its run has finished, so a
// thread that has ended cannot be started again and this has to be called before the next stream.
// The three string-based connections are matched at run time: renaming one of these signals or
// slots still compiles, but the connection then fails.
void TARVO::makeLiveCapThread()
{
    liveCapThread = new LiveCapThread;
    connect(liveCapThread, SIGNAL(gotFPSData()), this, SLOT(showFPS()), Qt::UniqueConnection);
    connect(liveCapThread, SIGNAL(gotGPSData()), gpsToolDlg, SLOT(updateGPSInfo()), Qt::UniqueConnection);
    connect(liveCapThread, SIGNAL(gotCalData()), this, SLOT(saveCal2Image()), Qt::UniqueConnection);
    connect(liveCapThread, &QThread::finished, liveCapThread, &QObject::deleteLater);
}

bool TARVO::frameThreadAlive() const
{
    return downloadThreadAlive() || (liveCapThread && liveCapThread->isRunning());
}

// Returns true once no frame thread runs. The live wait and the download wait each get the full
// timeoutMs, so the call can take nearly twice that: with 3000 up to about 6 seconds. The value
// must not be negative, since the cast to unsigned would make it a huge wait.
bool TARVO::waitForFrameThreads(int timeoutMs)
{
    if (liveCapThread && liveCapThread->isRunning()) {
        liveCapThread->stopFlag.store(true);
        liveCapThread->wait(unsigned(timeoutMs));
    }
    QElapsedTimer clock;
    clock.start();
    // Polls instead of blocking, so the window stays responsive. Other slots can therefore run
    // inside this wait, and callers must expect state to have changed when it returns.
    while (downloadThreadAlive() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return !frameThreadAlive();
}

// Returns true when no live thread runs any more, and false when it outlived the time-out. On
// false the stream and the three timers are left running; closeWhenFrameThreadsEnd() stops them
// later.
bool TARVO::stopLiveStream()
{
    const char* fn = "showCameraChooser";
    if (!liveCapThread || !liveCapThread->isRunning())
        return true;
    // The stream is stopped only once no frame read is in flight; a thread
    // still alive after the time-out keeps the camera, its stream and the
    // buffers it writes to.
    LiveStreamStop stop = LiveStreamStop::NotSent;
    if (!stopLiveThread(&stop))
        return false;
    // stopLiveThread() reports through stop whether the camera's stream has already been ended;
    // the command is sent here only if it has not.
    if (stop != LiveStreamStop::Stopped && sdk::StopKAVRINLive(camHandle) != 0)
        writeLog("TARVOWARNING | %s | %s | StopKAVRINLive() Failed!", __FILE__, fn);
    liveDisplayTimer->stop();
    frameCountTimer->stop();
    histogramTimer->stop();
    return true;
}

// Takes over a handle that a running thread still uses and polls every 100 ms until that thread is
// gone. Then it ends the stream if there was one, closes the handle and clears the status text
// that asked the user to wait.
void TARVO::closeWhenFrameThreadsEnd(KavrinHandle handle, bool live)
{
    if (!orphanTimer_) {
        orphanTimer_ = new QTimer(this);
        orphanTimer_->setInterval(kOrphanPollMs);
        // Connected once, when the timer is first made. It reads the handle and the live flag from
        // the members, not from this call's parameters, so later calls only need to store new
        // values and start the timer.
        connect(orphanTimer_, &QTimer::timeout, this, [this] {
            if (frameThreadAlive())
                return;
            orphanTimer_->stop();
            const char* fn = "closeWhenFrameThreadsEnd";
            if (orphanLive_) {
                if (sdk::StopKAVRINLive(orphanHandle_) != 0)
                    writeLog("TARVOWARNING | %s | %s | StopKAVRINLive() Failed!", __FILE__, fn);
                liveDisplayTimer->stop();
                frameCountTimer->stop();
                histogramTimer->stop();
                // The old live thread deletes itself after finishing, so the next live connection
                // needs a new one.
                makeLiveCapThread();
            }
            if (sdk::CloseKAVRIN(orphanHandle_) != 0)
                writeLog("TARVOWARNING | %s | %s | CloseKAVRIN() Failed!", __FILE__, fn);
            else
                writeLog("TARVO | %s | %s | the camera left open under a frame thread is closed", __FILE__, fn);
            orphanHandle_ = nullptr;
            statusExposure->clear();
        });
    }
    orphanHandle_ = handle;
    orphanLive_ = live;
    orphanTimer_->start();
}

// Takes the connection down in a fixed order: switch off what needs the open handle, end the frame
// threads, close the handle, then save the settings and announce it. Answering No to the question
// returns before anything has changed. The question appears only if a task runs and both
// askBeforeDisconnect and ask are set.
void TARVO::disconnectCamera(bool ask)
{
    const char* fn = "showCameraChooser";
    if ((ix.expState != ExpIdle || ix.planState != PlanIdle) && askBeforeDisconnect && ask) {
        if (QMessageBox::question(nullptr, tr("Disconnect Camera"),
                                  tr("Warning: A task is running,Are you sure you want to disconnect?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
            return;
    }
    // A pump under its auto-off is switched off while its handle is still open;
    // the timer must never reach a closed or a new camera.
    if (PumpTimer->isActive() || pumpOn)
        stopSensorChamberPump();
    ix.forgetConnection();
    if (ix.cfwMoving == 1) {
        cfwTimer->stop();
        ix.cfwMoving = 0;
    }
    // Only a request: the plan is still to be ended by whoever watches planState.
    if (ix.planState == PlanRunning)
        ix.planState = PlanStopRequested;

    bool threadsDone = true;
    if (camHandle) {
        if (ix.camStreamMode == StreamSingle) {
            // The cancel comes before the wait so that a long exposure or read returns early;
            // otherwise the wait below could run into its time-out.
            if (ix.expState != ExpIdle) {
                if (sdk::CancelKAVRINExposingAndReadout(camHandle) == KAVRIN_FAILURE)
                    writeLog("TARVOWARNING | %s | %s | CancelKAVRINExposingAndReadout() Failed!", __FILE__, fn);
            }
            // Wait for the download thread itself, not for expState: Stop clears
            // that while the thread may still be writing the buffers.
            threadsDone = waitForFrameThreads(threadStopTimeoutMs);
            // Overwritten only once the thread is done with it; a thread still
            // running stores its own result last.
            if (threadsDone)
                ix.frameStatus = FrameFailed;
            // Lets an exposure handler that is still waiting further up the call stack come to its
            // end: with loopOn at 0 the live preview and focus loops do not start another cycle.
            // singleFrameKind_ is left alone, so mayStart() refuses new exposures until that
            // handler has passed finish().
            ix.abortRequested = 1;
            ix.loopOn = 0;
            ix.expState = ExpIdle;
        } else if (liveCapThread && liveCapThread->isRunning()) {
            threadsDone = stopLiveStream();
        }
        if (threadsDone) {
            if (sdk::CloseKAVRIN(camHandle) != 0)
                writeLog("TARVOWARNING | %s | %s | CloseKAVRIN() Failed!", __FILE__, fn);
        } else {
            // A thread still reads from the camera: the handle stays open under
            // it rather than being closed while a call is in flight, and is
            // closed once the thread is done, so the camera can open again.
            writeLog("TARVOWARNING | %s | %s | a frame thread did not end; the camera is closed once it has", __FILE__,
                     fn);
            statusExposure->setText(tr("Camera thread did not stop; reconnect after it ends"));
            closeWhenFrameThreadsEnd(camHandle, ix.camStreamMode == StreamLive);
        }
        // Cleared in both cases, even when the handle stays open for the thread. A waiting
        // SingleFrameRun compares camHandle with its own copy, so from here its connected() is
        // false and it leaves without further camera calls. No events are processed between the
        // close and this line, so no handler can run with a closed handle.
        camHandle = nullptr;
    }
    saveParasAsIni();
    emit disconnect_camera();
}

// Scans, picks a camera, opens and sets it up. With one usable camera everything happens here;
// with two or more the chooser takes over and this returns with nothing opened. The early returns
// up to a failed open leave camConnected unset.
void TARVO::connectCamera()
{
    const char* fn = "showCameraChooser";
    if (frameThreadAlive()) {
        writeLog("TARVOWARNING | %s | %s | a frame thread of the last connection still runs", __FILE__, fn);
        statusExposure->setText(tr("Camera thread did not stop; reconnect after it ends"));
        return;
    }
    cameraIdList.clear();
    const int32_t count = sdk::ScanKAVRIN();
    if (count < 0)
        writeLog("TARVOWARNING | %s | %s | ScanKAVRIN() Failed!", __FILE__, fn);
    // A failed scan gives a negative count, so the loop is skipped and the empty list leads to the
    // "Not Found" box.
    for (int32_t i = 0; i < count; ++i) {
        std::memset(camIdBuf, 0, sizeof camIdBuf);
        if (sdk::GetKAVRINId(uint32_t(i), camIdBuf) != 0) {
            writeLog("TARVOWARNING | %s | %s | GetKAVRINId() Failed! | i = %d", __FILE__, fn, i);
            continue;
        }
        camIdBuf[KAVRIN_ID_LEN - 1] = 0;
        writeLog("TARVO | %s | %s | GetKAVRINId() Success! | i = %d id = %s", __FILE__, fn, i, camIdBuf);
        const QString id = QString::fromLatin1(camIdBuf);
        // A camera whose ID contains this text is logged but not offered; if it is the only one
        // attached, the user is told that none was found.
        if (!id.contains(QLatin1String("LORMAVISTA")))
            cameraIdList.append(id);
    }
    if (cameraIdList.isEmpty()) {
        QMessageBox::critical(this, tr("Warning"), tr("Not Found KAVRIN Devices!"), QMessageBox::Ok);
        return;
    }
    // A camera the debugging dialog opened would refuse the open, the
    // chooser's probes included.
    if (::technicalSupport)
        ::technicalSupport->closeOwnCamera();
    if (cameraIdList.size() >= 2) {
        // The chooser carries the connect on; this slot returns at once.
        cameraChooser->offer(cameraIdList);
        return;
    }

    ix.camId = cameraIdList.first();
    // Cuts at the last dash, so an ID such as AB-12-9f gives the model AB-12, and an ID without a
    // dash is its own model. The settings group then adds the stream mode, which keeps separate
    // stored values for single-frame and live use of the same model.
    const int dash = ix.camId.lastIndexOf(QLatin1Char('-'));
    ix.camModel = dash >= 0 ? ix.camId.left(dash) : ix.camId;
    const QString group = safeNamePart(ix.camModel) + QLatin1Char('-') + QString::number(ix.camStreamMode);
    // Set at every connect, so a camera without a stored group does not keep
    // the previous connection's loaded values.
    ix.foundCam = hasIniGroup(group) ? 1 : 0;
    if (ix.foundCam)
        loadParasFromIni();

    // The scan reused camIdBuf for each camera it found, so it may hold an ID that was filtered
    // out. It is set to the chosen one before the open, and updateWindowsTitle() later queries the
    // USB state with it.
    setCamIdBuf(ix.camId.toLatin1());
    camHandle = sdk::OpenKAVRIN(camIdBuf);
    if (!camHandle) {
        writeLog("TARVOWARNING | %s | %s | OpenKAVRIN() Failed!", __FILE__, fn);
        QMessageBox::critical(this, tr("Warning"), tr("Camera connection failed!"), QMessageBox::Ok);
        return;
    }
    ix.camConnected = 1;
    ix.readModeCount = 0;
    ix.readModeNames.clear();

    // When the SDK lacks this entry point no dialog is shown, and ix.camReadMode is sent further
    // down with the value it already has.
    bool haveCount = sdkHas(SdkEntry::GetKAVRINNumberOfReadModes);
    uint32_t r = 0;
    if (!haveCount) {
        writeLog("TARVOWARNING | %s | %s | GetKAVRINNumberOfReadMode() Has No This Function!", __FILE__, fn);
    } else {
        r = sdk::GetKAVRINNumberOfReadModes(camHandle, &ix.readModeCount);
        // A count of 1 takes the branch without the dialog, so a test run does not stop to wait
        // for a user.
        if (softSetting.testMode)
            ix.readModeCount = 1;
        if (softSetting.testGuide) {
            // Eleven calls whose second argument runs 0, 1, 2, 3 and starts over, ending at 2 for
            // i = 10. The sleeps alone block the GUI thread for 2.2 seconds.
            for (uint32_t i = 0; i <= 10; ++i) {
                sdk::ControlKAVRINGuide(camHandle, i & 3, 250);
                QThread::msleep(200);
            }
        }
        // With a single mode there is nothing to choose and mode 0 is taken. A failed call or a
        // count of 0 is logged and leaves the read mode as it was.
        if (ix.readModeCount <= 1) {
            if (r == 0 && ix.readModeCount == 1)
                ix.camReadMode = 0;
            else
                writeLog("TARVOWARNING | %s | %s | GetKAVRINNumberOfReadModes() Failed!", __FILE__, fn);
        } else if (r != 0) {
            writeLog("TARVOWARNING | %s | %s | GetKAVRINNumberOfReadModes() Failed!", __FILE__, fn);
        } else {
            // Grows in step with readModeNames. If the name of mode 1 out of 0 to 2 cannot be
            // read, both lists have two entries and this one holds 0 and 2, so the second combo
            // entry still selects mode 2.
            QList<int> readModeNumbers;
            for (uint32_t i = 0; i < ix.readModeCount; ++i) {
                std::memset(ix.readModeNameBuf, 0, sizeof ix.readModeNameBuf);
                if (sdk::GetKAVRINReadModeName(camHandle, i, ix.readModeNameBuf) == 0) {
                    ix.readModeNameBuf[sizeof ix.readModeNameBuf - 1] = 0;
                    ix.readModeNames.append(QString::fromLatin1(ix.readModeNameBuf));
                    readModeNumbers.append(int(i));
                } else {
                    writeLog("TARVOWARNING | %s | %s | GetKAVRINReadModeName() Failed!", __FILE__, fn);
                }
            }
            // One dialog for the run, filled anew at each connect.
            if (!readModeDlg)
                readModeDlg = new ReadMode(this);
            readModeDlg->autoConfirm = softSetting.autoConnectLive;
            // The last confirmation left the combo and OK disabled.
            readModeDlg->ui->comboBox_readmode->setEnabled(true);
            readModeDlg->ui->okpBtn_readmode->setEnabled(true);
            // Clearing, filling and preselecting would each look like a choice by the user to
            // slots on the combo's signals, so they are held back until the list is complete.
            readModeDlg->ui->comboBox_readmode->blockSignals(true);
            readModeDlg->ui->comboBox_readmode->clear();
            // Each entry carries its read-mode number: a name that cannot be
            // read is left out, so entries and numbers need not line up.
            for (int i = 0; i < ix.readModeNames.size(); ++i)
                readModeDlg->ui->comboBox_readmode->addItem(ix.readModeNames.at(i), readModeNumbers.at(i));
            // findData() gives -1 when the current read mode is not in the list; the combo then
            // starts with nothing selected.
            readModeDlg->ui->comboBox_readmode->setCurrentIndex(
                readModeDlg->ui->comboBox_readmode->findData(ix.camReadMode));
            readModeDlg->ui->comboBox_readmode->blockSignals(false);
            readModeDlg->setWindowModality(Qt::ApplicationModal);
            readModeDlg->exec();
        }
    }
    if (!camHandle)
        return;  // disconnected from inside the dialog's event loop

    // appliedReadMode follows only a successful call, so after a refusal it does not claim a mode
    // the camera never took.
    if (sdk::SetKAVRINReadMode(camHandle, uint32_t(ix.camReadMode)) == 0)
        ix.appliedReadMode = ix.camReadMode;
    else
        writeLog("TARVOWARNING | %s | %s | SetKAVRINReadMode() Failed!", __FILE__, fn);
    if (sdk::SetKAVRINStreamMode(camHandle, uint8_t(ix.camStreamMode)) != 0)
        writeLog("TARVOWARNING | %s | %s | SetKAVRINStreamMode() Failed! | StreamMode = %d", __FILE__, fn,
                 ix.camStreamMode);
    if (sdk::InitKAVRIN(camHandle) != 0) {
        writeLog("TARVOWARNING | %s | %s | InitKAVRIN() Failed!", __FILE__, fn);
        QMessageBox::critical(this, tr("Error"), tr("Camera initialization failed!"), QMessageBox::Ok);
    }

    // Everything the last connection applied is forgotten, so it is sent again.
    for (CameraControl* c : ix.controls())
        c->clearApplied();

    ix.zoomMode = ZoomFixed;
    ix.zoomFactor = 1.0;
    if (mainMenu)
        mainMenu->actionZoom1X->trigger();
    scrollArea_ImgShow->setWidgetResizable(true);
    if (softSetting.testMode && mgrMenu) {
        mgrMenu->ui->head_capture->click();
        mgrMenu->ui->pBtn_capture->click();
    }
    ix.osdModes =
        QStringList {QStringLiteral("Disable OSD"), QStringLiteral("HardwareFrameCounter"), QStringLiteral("GPS Data")};
    if (favorite) {
        // Cleared first, because the dialog outlives a connection and the entries would otherwise
        // double at each reconnect.
        favorite->ui->comboBox_OSD->clear();
        favorite->ui->comboBox_OSD->addItems(ix.osdModes);
    }
    getParamsFromCamera();
    emit connect_camera();
    // Comes last, after the parameters are read and the connection is announced. In single-frame
    // mode no thread is started here; each exposure starts its own download thread.
    if (ix.camStreamMode == StreamLive)
        startLiveStream();
}

// The same closing steps as in connectCamera(), for a camera opened through the chooser. It
// neither emits connect_camera() nor starts a stream, so the caller has to do both. A change to
// the steps here usually belongs in connectCamera() too.
void TARVO::prepareConnectedCamera()
{
    // Exposures send a control only when its value differs from the last one applied. Without
    // this, a newly opened camera would not be sent a value that the previous one already had.
    for (CameraControl* c : ix.controls())
        c->clearApplied();
    // The chooser's tail leaves the zoom factor and the zoom action alone.
    ix.zoomMode = ZoomFixed;
    scrollArea_ImgShow->setWidgetResizable(true);
    ix.osdModes =
        QStringList {QStringLiteral("Disable OSD"), QStringLiteral("HardwareFrameCounter"), QStringLiteral("GPS Data")};
    if (favorite) {
        favorite->ui->comboBox_OSD->clear();
        favorite->ui->comboBox_OSD->addItems(ix.osdModes);
    }
    getParamsFromCamera();
}

void TARVO::startChosenLiveStream()
{
    startLiveStream(false);
}

// Prepares the stretch, starts the camera's stream and then the thread and timers that consume it.
// If the camera refuses, neither thread nor timers start and it stays connected without a stream.
// The traced flag only controls the log line.
void TARVO::startLiveStream(bool traced)
{
    const char* fn = "showCameraChooser";
    // Called directly instead of relying on the sliders: setValue() emits no change signal when a
    // slider already stands at that value, and the menu may not exist.
    buildStretchLut(liveBPos, liveWPos);
    if (mgrMenu) {
        mgrMenu->ui->hSlider_bPos->setValue(liveBPos);
        mgrMenu->ui->hSlider_wPos->setValue(liveWPos);
    }
    if (sdk::BeginKAVRINLive(camHandle) != 0) {
        writeLog("TARVOWARNING | %s | %s | BeginKAVRINLive() Failed!", __FILE__, fn);
        return;
    }
    if (traced)
        writeLog("TARVOWARNING | %s | %s | Start Live Capture Thread", __FILE__, fn);
    startLiveThread();
    // The display refreshes about 33 times a second and the histogram twice. stopLiveStream() and
    // closeWhenFrameThreadsEnd() both stop these same three timers, so one added here must be
    // added there as well.
    liveDisplayTimer->start(30);
    frameCountTimer->start(300);
    histogramTimer->start(500);
}

void TARVO::camera_connected()
{
    noteConnectedCamera();
    QString title = tr("APPVERSION:") + buildDate + QStringLiteral("  ");
    if (ix.fpgaVersionA != QLatin1String("-"))
        title += QStringLiteral("FPGAVersion:") + ix.fpgaVersionA + QStringLiteral("  ");
    if (ix.fpgaVersionB != QLatin1String("-"))
        title += QStringLiteral("FPGAVersion1:") + ix.fpgaVersionB + QStringLiteral("  ");
    title += QStringLiteral("FWVersion:") + ix.firmwareVersion + QStringLiteral("  ") + QStringLiteral("CameraID:") +
             ix.camId;
    setWindowTitle(title);
    updateWindowsTitle();
    if (cameraChooser && cameraChooser->isVisible())
        cameraChooser->close();
    // Clears what the last connection may have left behind. A state other than idle would make the
    // exposure handlers refuse every click, and a status of FrameReady would pass off an old frame
    // as one from this camera.
    ix.abortRequested = 0;
    ix.expState = ExpIdle;
    ix.frameStatus = FramePending;
    ix.loopOn = 0;
    ix.planState = PlanIdle;
    offsetLowReported = false;
    // Also fixes the interval: an exposure stops this timer around its download and restarts it
    // without an argument, which reuses the 1000 ms given here.
    if (ix.canCooler)
        tempTimer->start(1000);
}

void TARVO::camera_disconnected()
{
    // A snapshot, series or recording waiting for frames gets none now: each
    // ends here, a recording as a complete file.
    endPendingLiveSaves();
    if (planner && planner->isVisible())
        planner->close();
    if (cameraChooser && cameraChooser->isVisible())
        cameraChooser->close();
    if (ix.canCooler)
        tempTimer->stop();
    if (mgrMenu) {
        // An exposure handler that ends after the disconnect leaves the heads as set here, because
        // finish() makes them checkable again only while its camera is still open.
        for (QPushButton* head : mgrMenu->heads())
            head->setCheckable(false);
    }
    if (mainMenu) {
        mainMenu->menuPlanner->setEnabled(false);
        mainMenu->menuZoom->setEnabled(false);
        // The save and folder actions among these come back at the end of the next exposure, in
        // finish(), and not there if the camera has gone in the meantime.
        for (QAction* a :
             {mainMenu->actionFilterWheelControl, mainMenu->actionSaveBMP, mainMenu->actionOpenSavedFolder,
              mainMenu->actionSaveFIT, mainMenu->actionSaveJPG, mainMenu->actionSavePNG, mainMenu->actionSaveTIF,
              mainMenu->actionOverscanCalibration, mainMenu->actionIgnoreOverscanArea, mainMenu->actionCapCalibration,
              mainMenu->actionFrameCalibration, mainMenu->actionFavorite})
            a->setEnabled(false);
        mainMenu->actionOpenVideo->setEnabled(true);
    }
    // Last, because with camConnected at 0 it overwrites the camera's ID and versions with dashes.
    updateWindowsTitle();
}

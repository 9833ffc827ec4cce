#pragma once
// The process-wide state record `ix`, the start-up switches `softSetting`, the
// live-path locks and the few process-wide values beside them. Members are plain
// data read and written directly; the hand-over words between threads are
// atomic (see the comments at each).

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "kavrin.h"

namespace cv {
class Mat;
class VideoWriter;
}  // namespace cv
class QWidget;

// An atomic that can be copied and assigned as a whole record is; used for the
// hand-over words so that the record keeps value semantics for its reset.
template <typename T>
class Handover {
public:
    constexpr Handover(T v = T()) noexcept : v_(v) { }
    Handover(const Handover& o) noexcept : v_(o.load()) { }
    Handover& operator=(const Handover& o) noexcept
    {
        store(o.load());
        return *this;
    }
    Handover& operator=(T v) noexcept
    {
        store(v);
        return *this;
    }
    operator T() const noexcept { return load(); }
    T load() const noexcept { return v_.load(std::memory_order_acquire); }
    void store(T v) noexcept { v_.store(v, std::memory_order_release); }
    T fetchAdd(T d) noexcept { return v_.fetch_add(d, std::memory_order_acq_rel); }
    T exchange(T v) noexcept { return v_.exchange(v, std::memory_order_acq_rel); }

private:
    std::atomic<T> v_;
};

// A frame buffer: memory owned by the record, allocated uninitialised (frames
// overwrite it) and sized in elements. Copying a record does not copy frames.
template <typename T>
struct FrameBuffer {
    std::unique_ptr<T[]> data;
    size_t size = 0;  // elements

    FrameBuffer() = default;
    FrameBuffer(const FrameBuffer&) { }
    FrameBuffer& operator=(const FrameBuffer&)
    {
        release();
        return *this;
    }
    FrameBuffer(FrameBuffer&&) noexcept = default;
    FrameBuffer& operator=(FrameBuffer&&) noexcept = default;

    // Returns false when the memory cannot be had; the buffer is then empty.
    bool allocate(size_t n)
    {
        release();
        if (n == 0)
            return false;
        data.reset(new (std::nothrow) T[n]);
        size = data ? n : 0;
        return size != 0;
    }
    void zero()
    {
        if (data)
            std::fill(data.get(), data.get() + size, T());
    }
    void release()
    {
        data.reset();
        size = 0;
    }
    T* get() const { return data.get(); }
    size_t bytes() const { return size * sizeof(T); }
    explicit operator bool() const { return data != nullptr; }
};

// One numeric camera control.
struct CameraControl {
    uint8_t available = 0;
    double value = 0;
    // The value of the last successful SetKAVRINParam. kNothingApplied after a
    // connect, disconnect or reset, so that any wanted value (0 included) is sent.
    static constexpr double kNothingApplied = -1.0e300;
    double lastApplied = kNothingApplied;
    double max = 0;
    double min = 0;
    double step = 0;

    void clearApplied() { lastApplied = kNothingApplied; }
    bool needsSend() const { return value != lastApplied; }
};

struct Area {
    uint32_t startx = 0;
    uint32_t starty = 0;
    uint32_t sizex = 0;
    uint32_t sizey = 0;
};

enum StreamMode : int32_t { StreamSingle = 0, StreamLive = 1 };
enum WorkMode : int32_t { WorkNone = 0, WorkPreview = 1, WorkFocus = 2, WorkCapture = 3 };
enum ExposureState : int32_t { ExpIdle = 0, ExpApplying = 1, ExpExposing = 2, ExpDownloading = 3 };
enum FrameStatus : int32_t { FramePending = 0, FrameReady = 1, FrameFailed = 2 };
enum PlanState : int32_t { PlanStopRequested = 0, PlanRunning = 1, PlanIdle = 2 };
enum ZoomMode : int32_t { ZoomFit = 0, ZoomFixed = 1 };

// What the camera was set to when one single frame's exposure started: the
// header of that frame and its colour rendering are taken from here, never
// from the panel, which the user may change while the frame is exposed.
struct FrameRecord {
    double exposureUs = 0;  // as applied to the camera
    uint32_t binx = 1, biny = 1;
    bool hasGain = false;  // false: the camera's gain is not known
    double gain = 0;
    bool hasOffset = false;
    double offset = 0;
    bool hasTemperature = false;  // a cooled camera: set point and sensor reading
    double targetTemp = 0, currentTemp = 0;
    QString dateObs;  // the exposure's start, UTC, as DATE-OBS is written
};

// Live frame counting of the live-stream thread.
struct FpsStats {
    int64_t timeNow = 0;               // ms since the epoch
    int64_t timeLastUpdate = 0;        // ms since the epoch
    int64_t interval = 0;              // ms of the last update
    Handover<int32_t> frameCount {0};  // written by the live thread only, read without lock
    int32_t frameCountLast = 0;
    int32_t framesInInterval = 0;
};

struct IxState {
    IxState();
    ~IxState();
    IxState(const IxState&) = default;
    IxState& operator=(const IxState&) = default;

    // Back to the start values (run by the main window's constructor).
    void reset();
    // A disconnect or panel reset: what was applied to the camera is forgotten
    // (so the next connection sends it again), no work mode, no frame, not connected.
    void forgetConnection();
    // The eleven numeric controls, in the order of their settings keys.
    std::array<CameraControl*, 11> controls();

    // --- persisted application settings (group SoftSetting) ---
    QString Language = QStringLiteral("EN");
    int32_t AutoStretchMode = 0;
    uint8_t IgnoreOverScanArea = 0;
    uint8_t OverScanCalibrate = 0;
    int32_t CalConstant = 1000;
    uint8_t SaveTHPFile = 0;

    // --- camera identity and connection ---
    uint8_t foundCam = 0;
    QString camId = QStringLiteral("KAVRIN Cameras");
    QString camModel = QStringLiteral("KAVRIN Cameras");
    int32_t camStreamMode = StreamSingle;
    uint8_t camConnected = 0;
    QString firmwareVersion, fpgaVersionA, fpgaVersionB;
    int32_t camReadMode = 0;
    int32_t appliedReadMode = 0;
    uint32_t readModeCount = 0;
    QStringList readModeNames;
    char readModeNameBuf[KAVRIN_READMODE_NAME_LEN] = {};
    uint32_t readModeRes[2] = {0, 0};

    // --- sensor geometry ---
    double chipWidthMM = 0, chipHeightMM = 0;
    uint32_t chipImageW = 0, chipImageH = 0;
    double pixelWidthUM = 0, pixelHeightUM = 0;
    uint32_t chipBpp = 0;
    uint32_t maxWidth = 0, maxHeight = 0, maxPixels = 0;
    uint32_t minWidth = 0, minHeight = 0, minPixels = 0;
    uint8_t canBin[4] = {1, 0, 0, 0};
    uint32_t binx = 1, biny = 1;
    uint32_t appliedBinX = 0, appliedBinY = 0;
    uint32_t maxBinX = 1, maxBinY = 1;
    Area effectiveArea, overscanArea, roi;

    // --- bit depth and colour ---
    uint8_t can8Bits = 0, can16Bits = 0;
    int32_t Bits = 0;
    int32_t appliedBits = 0;
    uint8_t isColor = 0;
    uint8_t ColorOnOff = 0;
    uint8_t appliedColorOnOff = 0;
    uint8_t ConvertColor = 0;
    int32_t bayerPattern = 0;
    int32_t camBayerPattern = 0;

    // --- the eleven camera controls ---
    CameraControl ExpTime;        // microseconds, control 8
    CameraControl Gain;           // 6
    CameraControl Offset;         // 7
    CameraControl DownloadSpeed;  // 9
    CameraControl USBTraffic;     // 12
    CameraControl Brightness;     // 0
    CameraControl Contrast;       // 1
    CameraControl Gamma;          // 5
    CameraControl WBR;            // 2
    CameraControl WBG;            // 4
    CameraControl WBB;            // 3

    // --- switches and accessories ---
    uint8_t canDDR = 0, DDR = 0;
    uint8_t canAMPV = 0, AMPV = 0;
    uint8_t canGPS = 0;
    Handover<uint8_t> gpsOn {0};  // GUI thread writes, live thread reads once per frame
    uint8_t canCooler = 0;
    int32_t coolerMode = 1;
    double currentTemp = 0, targetTemp = 0;
    double currentPWM = 0;
    uint8_t canHumidity = 0, canPressure = 0;
    double humidity = 0, pressure = 0;
    uint8_t canShutter = 0;
    int32_t shuttermode = 0;
    int32_t appliedShutterMode = 0;
    uint8_t canFineTone = 0, canShutterMotor = 0, canTEC = 0, canSignalClamp = 0;
    uint8_t canCalibrateFPN = 0, canSlowDownload = 0, canChipTemp = 0, canTrigger = 0;
    uint8_t canCFW = 0;
    int32_t cfwSlotsNum = 0;
    int32_t cfwMoving = 0;
    QStringList filterNames;
    uint8_t cfwTargetPos = '0';  // set before the order thread starts
    char cfwStatus[KAVRIN_CFW_STATUS_LEN] = {};
    uint8_t calibrateFrameOn = 0;
    uint8_t trigInOn = 0, trigOutOn = 0;
    int32_t trigInterface = 0;
    QStringList trigInterfaceNames;
    QStringList osdModes;

    // --- frame geometry (FrameInfo of each copy) ---
    uint32_t imageX = 0, imageY = 0, imageBpp = 0, imageChannels = 0;
    uint32_t showImageX = 0, showImageY = 0, showImageBpp = 0, showImageChannels = 0;
    uint32_t histImageX = 0, histImageY = 0, histImageBpp = 0, histImageChannels = 0;
    uint32_t saveImageX = 0, saveImageY = 0, saveImageBpp = 0, saveImageChannels = 0;

    // --- frame buffers (sized for the largest read mode at each connect) ---
    FrameBuffer<uint8_t> rawBuffer;
    FrameBuffer<uint8_t> displayBuffer;  // live: under displayMutex
    FrameBuffer<uint8_t> frameHeader;    // KAVRIN_FRAME_HEADER_LEN bytes
    FrameBuffer<uint8_t> stretchedBuffer;
    FrameBuffer<uint8_t> stretchedAligned;
    FrameBuffer<uint8_t> saveBuffer;
    FrameBuffer<uint8_t> histBuffer;  // under histMutex
    FrameBuffer<uint8_t> darkFrame;
    FrameBuffer<uint16_t> flatFrame;
    FrameBuffer<uint32_t> calSumBuffer;

    // --- live hand-over, calibration and frame rate ---
    Handover<uint8_t> saveRequest {0};
    Handover<uint8_t> darkSubtractOn {0};
    Handover<uint8_t> flatCorrectOn {0};
    double flatMean[3] = {0, 0, 0};
    // Format (live::Format packed) the calibration data was made for; written
    // by the calibration dialog while both switches are clear, read by the
    // live thread after it loaded a switch.
    uint64_t calFrameFormat = 0;
    // Format of the last live frame (live::Format packed), published by the
    // live thread for the GUI thread; 0 before the first frame.
    Handover<uint64_t> liveFrameFormat {0};
    // Set by the live thread after it filled frameHeader for the GPS tool,
    // cleared by the GPS tool once it has read it; the thread does not refill
    // the head meanwhile.
    Handover<uint8_t> gpsHeadBusy {0};
    int32_t calFramesWanted = 0, calFramesDone = 0;
    FpsStats fpsStats;
    double fps = 0;

    // --- display state ---
    uint32_t histogram[256] = {};
    uint8_t palette[256][3] = {};    // blue, green, red
    uint8_t stretchLut[65536] = {};  // live: rebuilt under displayMutex
    int32_t stretchStep = 256;
    double zoomFactor = 1.0;
    int32_t zoomMode = ZoomFixed;
    int32_t showCross = 0, showGrid = 0, showCircle = 0;
    int32_t savedZoomMode = ZoomFixed;
    int32_t fitHeaderEditMode = 1;
    // The player's last frame (8-bit, blue-green-red as read) and the flag
    // that hands it over: set by the GUI once it has shown the frame.
    Handover<uint8_t> videoFrameShown {0};
    std::shared_ptr<cv::Mat> videoFrame;
    std::shared_ptr<cv::VideoWriter> videoWriter;

    // --- mode words and capture control ---
    int32_t expState = ExpIdle;
    int32_t workMode = WorkNone;
    int32_t frameMode = -1;
    Handover<int32_t> frameStatus {FramePending};  // the download thread stores it last
    Handover<int32_t> planState {PlanIdle};
    uint8_t abortRequested = 0;
    uint8_t loopOn = 0;
    QString dateObs;
    // The work mode whose binning and region the camera holds (0: none is
    // known to be applied); frameMode tells which mode the buffered frame has.
    int32_t regionMode = WorkNone;
    // The exposure running now, and the frame held in the buffers.
    FrameRecord exposureRecord;
    FrameRecord frameRecord;
};

struct SoftSetting {
    void reset() { *this = SoftSetting(); }

    int32_t SlotsNum = 0;
    QStringList FilterNames;
    uint8_t testGuide = 0;
    uint8_t testMode = 0;
    uint8_t autoConnectLive = 0;
    uint8_t fullScreen = 0;
    uint8_t enableMsgClient = 0;
    QString msgClientName;
};

extern IxState ix;
extern SoftSetting softSetting;

// Live-path locks: non-recursive, never nested, never held across an SDK call.
// The live thread only try-locks them (zero time-out) and skips the copy when
// busy; the GUI thread locks them blocking.
// Standard mutexes, so that the race checker sees every hand-over through them
// (also the zero time-out try_lock of the live thread).
extern std::mutex histMutex;     // histBuffer and histImage*
extern std::mutex displayMutex;  // displayBuffer and showImage* in live mode, stretchLut while live
extern std::mutex fpsMutex;      // the once-per-second rate update of fpsStats and its display
// frameHeader while the live stream refills it: the live thread only tries it
// (and skips that frame's refill and notice when busy); the GPS tool takes it
// for its one copy of the 1024 bytes.
extern std::mutex frameHeaderMutex;

// Handle of the open camera; null exactly while no camera is open.
extern KavrinHandle camHandle;
// Id of the chosen camera as passed to the SDK (at most 63 characters).
extern char camIdBuf[KAVRIN_ID_LEN];
// Sensor-chamber pump present; pump running under its auto-off timer.
extern uint8_t canPump;
extern uint8_t pumpOn;

class TARVO;
extern TARVO* mainWindow;

// Copies an id into camIdBuf, cut to 63 characters.
void setCamIdBuf(const QByteArray& id);

// Camera ids and models come from outside: where one becomes part of a file name
// or a settings group name, '/', '\' and control characters become '_'.
QString safeNamePart(const QString& text);

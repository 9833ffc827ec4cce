#pragma once
// One opened simulated camera: its controls and geometry, the single-frame
// exposure state machine with its worker thread, and the live producer.
// Every public member is safe to call from any thread at any time, also while
// another thread waits in a frame read or the camera is being shut down.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scene/scene.h"
#include "simGps.h"
#include "simProfile.h"
#include "simWheel.h"

namespace kavrin_sim {

// Threads of the library now running (event thread, exposure workers, live producers).
std::atomic<int>& libraryThreadCount();

// Starts a library thread, counted from its creation until its body returns.
template <typename F>
std::thread countedThread(F body)
{
    libraryThreadCount().fetch_add(1);
    return std::thread([body = std::move(body)]() mutable {
        struct Uncount {
            ~Uncount() { libraryThreadCount().fetch_sub(1); }
        } uncount;
        body();
    });
}

// The static scenes of one simulated camera (star field, hot pixels, star
// stamps), one per sensor description (read mode) used. Building one takes up
// to a second on large sensors, so the exposure worker and the live producer
// of the camera share them, and they are kept across opens, stream starts and
// read-mode changes; the resource release frees them with the frame buffers.
// Frames are made one at a time, so that a camera closed while it was
// rendering cannot change a scene under the next one.
class DeviceScene {
public:
    // Scenes kept per camera; the one used longest ago goes first.
    static constexpr size_t kKept = 4;

    // Renders one frame into *frame (sized to fit) and gives its geometry.
    // `planned`, when set, learns the geometry before the pixels are made.
    bool render(const SensorDescription& sensor, const ExposureSettings& exposure, std::vector<uint8_t>* frame,
                FrameGeometry* geometry, const std::function<void(const FrameGeometry&)>& planned = nullptr);
    // Frees the scenes; the next frame builds its own again.
    void release();
    // Scenes built: at the first frame of each sensor description, and again
    // after a release (or when more than kKept were in use).
    uint64_t builds() const;

private:
    struct Kept {
        SensorDescription sensor;
        std::unique_ptr<SceneRenderer> renderer;
    };
    mutable std::mutex mutex_;
    std::vector<Kept> scenes_;  // the one used last first
    uint64_t builds_ = 0;
};

// A physical camera on the simulated bus: outlives the handles opened on it.
// The test hooks change it from outside while a handle may be in use.
struct DeviceState {
    Profile profile;
    std::string id;
    uint32_t index = 0;
    std::atomic<bool> plugged {true};
    std::atomic<bool> paused {false};
    std::atomic<bool> hasTempOverride {false};
    std::atomic<double> tempOverride {0.0};
    std::atomic<double> focusOffset {0.0};
    std::atomic<int> dropFrames {0};  // frames lost to raised transfer errors
    std::mutex flashMutex;
    std::array<uint8_t, 64> flash {};  // init-config flash block
    // The sensor's registers and the last fine-tune values: they belong to the
    // camera, not to a handle, so they survive a re-open and tests read them by id.
    std::mutex registerMutex;
    std::map<uint16_t, uint16_t> registers;
    std::array<uint32_t, 4> fineTone {};
    DeviceScene scene;
    Wheel wheel;  // on the camera's port: keeps its position across opens
    GpsClock gpsClock;
    std::atomic<uint32_t> gpsSequence {0};  // GPS heads written so far
};

// Fills a flash block as the profile describes it.
std::array<uint8_t, 64> makeFlashBlock(FlashContent content, bool coolingLimited);

// Geometry helpers (plain functions so they can be checked directly).
struct Roi {
    uint32_t x = 0, y = 0, w = 0, h = 0;
};
// Full frame of a read mode at this binning, in binned pixels.
Roi binnedFullFrame(const ReadModeSpec& mode, uint32_t binX, uint32_t binY);
bool roiFits(const Roi& roi, const ReadModeSpec& mode, uint32_t binX, uint32_t binY);
// An area of the read mode as it lies in the delivered (binned, cut) frame;
// `full` is the binned full frame the region lies in.
Rect deliveredArea(const Rect& area, const Roi& roi, const Roi& full, uint32_t binX, uint32_t binY);
// Frame length that covers every read mode at 16 bits and three channels.
uint32_t maxFrameLength(const Profile& p);
// Live frame interval in seconds for a frame of this many bytes.
double liveFrameInterval(const Profile& p, double exposureUs, double trafficValue, size_t bytes, double timeScale);
// Single-frame read-out time in seconds.
double readoutSeconds(const Profile& p, bool highSpeed, double trafficValue, size_t pixels, size_t bytes,
                      double timeScale);

class Camera {
public:
    // Called with the camera's lock held: it may only queue work, never call back in.
    using FrameNotifier = std::function<void(bool live, uint32_t frameLength)>;

    Camera(std::shared_ptr<DeviceState> device, double timeScale, FrameNotifier notifier);
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    const Profile& profile() const { return device_->profile; }
    DeviceState& device() { return *device_; }
    // False once the camera was closed or unplugged: a handle never comes back to life.
    bool alive() const { return !stopped_.load() && !lost_.load(); }

    // Stops and joins the camera's threads and fails every waiting read.
    void shutdown();
    // The device was unplugged: waiting reads fail, the live stream ends.
    void unplugged();

    // Controls
    uint32_t controlAvailable(uint32_t id) const;
    double getParam(uint32_t id);
    uint32_t getRange(uint32_t id, double* min, double* max, double* step) const;
    uint32_t setParam(uint32_t id, double value);
    double sensorTemperature();
    double coolerPower();

    // Geometry
    uint32_t chipInfo(double* wmm, double* hmm, uint32_t* w, uint32_t* h, double* pw, double* ph, uint32_t* bpp);
    uint32_t readModeResolution(uint32_t index, uint32_t* w, uint32_t* h) const;
    uint32_t currentReadMode() const;
    uint32_t setReadMode(uint32_t mode);
    uint32_t setStreamMode(uint8_t mode);
    uint32_t init();
    uint32_t setBinMode(uint32_t bx, uint32_t by);
    // On a colour sensor an odd start is rounded down (*rounded set).
    uint32_t setResolution(uint32_t x, uint32_t y, uint32_t w, uint32_t h, bool* rounded = nullptr);
    void effectiveArea(Rect* r);
    void overscanArea(Rect* r);
    uint32_t setDebayer(bool on);
    uint32_t setShutter(uint8_t mode);

    // Single frame
    uint32_t startExposure();
    double readingProgress();
    uint32_t cancel();
    uint32_t getSingleFrame(uint32_t* w, uint32_t* h, uint32_t* bpp, uint32_t* ch, uint8_t* buf);

    // Live
    uint32_t beginLive();
    uint32_t stopLive();
    uint32_t getLiveFrame(uint32_t* w, uint32_t* h, uint32_t* bpp, uint32_t* ch, uint8_t* buf);

    // Accessories
    uint32_t cfwOrder(const char* order, uint32_t length);
    uint32_t cfwStatus(char* status);
    void i2cWrite(uint16_t address, uint16_t value);
    uint16_t i2cRead(uint16_t address);
    void setFineTone(uint8_t a, uint8_t b, uint8_t c, uint32_t d);

    // The exposure settings a frame taken now would use (tests and benchmarks).
    ExposureSettings exposureSettings(bool live);
    SensorDescription sensorDescription();

private:
    enum class SingleState { Idle, Exposing, Reading, Ready, Failed };
    using Clock = std::chrono::steady_clock;

    ExposureSettings settingsLocked(bool live);
    SensorDescription sensorLocked() const;
    double sensorTemperatureLocked() const;
    double coolerPowerLocked() const;
    // Brings the cooler model up to now (simulated time) before a reading or a change.
    void advanceCoolerLocked() const;
    // Power the cooler applies at this sensor temperature, 0 to 255.
    double coolerDriveLocked(double sensorC) const;
    double value(uint32_t id) const;
    uint32_t colourAnswer() const;
    const ReadModeSpec& mode() const { return device_->profile.readModes[readMode_]; }
    bool busyLocked() const;
    bool waitWhilePaused(std::unique_lock<std::mutex>& lock, uint64_t gen);
    void exposureWorker();
    // The GPS head (and for live frames the raw block) into a delivered frame
    // while the GPS control is on; the lock is held.
    void stampGpsLocked(std::vector<uint8_t>& frame, const FrameGeometry& g, bool live, GpsTime start, GpsTime end);
    uint32_t wheelSlotsLocked() const;
    void liveProducer();

    std::shared_ptr<DeviceState> device_;
    const double timeScale_;
    FrameNotifier notifier_;

    mutable std::mutex m_;
    std::condition_variable cv_;
    std::atomic<bool> stopped_ {false};
    std::atomic<bool> lost_ {false};

    // Settings
    std::map<uint32_t, ControlSpec> controls_;
    uint32_t readMode_ = 0;
    uint8_t streamMode_ = 0;
    bool initialised_ = false;
    uint32_t binX_ = 1, binY_ = 1;
    Roi roi_;
    bool debayer_ = false;
    uint8_t shutterMode_ = 0;
    int coolerMode_ = 0;  // 0 off, 1 manual power, 2 target temperature
    // Cooler model state, advanced lazily by every reading (hence mutable).
    mutable double sensorC_ = 0;
    mutable Clock::time_point coolerUpdated_;
    GpsTime gpsExposureStart_;  // when the single-frame exposure under way began
    uint64_t frameCounter_ = 0;

    // Single frame
    SingleState single_ = SingleState::Idle;
    uint64_t gen_ = 0;
    Clock::time_point expEnd_, readStart_, readEnd_;
    double lastProgress_ = 0;
    ExposureSettings pendingSettings_;
    SensorDescription pendingSensor_;
    std::vector<uint8_t> singleFrame_;
    FrameGeometry singleGeom_;
    std::thread worker_;

    // Live
    bool live_ = false;
    struct LiveFrame {
        std::vector<uint8_t> data;
        FrameGeometry geometry;
    };
    // Frames made and not yet read, oldest first (at most the profile's
    // liveQueue), and the buffers of frames read, for the producer to reuse.
    std::deque<LiveFrame> liveFrames_;
    std::vector<std::vector<uint8_t>> liveSpare_;
    std::thread producer_;
};

}  // namespace kavrin_sim

/*
 * Runs a simulated camera: callers set controls, binning and region, then take single exposures or
 * a live stream. A worker thread waits out each exposure, renders it and hands it to
 * getSingleFrame; a producer thread fills a bounded queue that getLiveFrame empties. The mutex m_
 * guards the camera's state, and methods ending in Locked expect it to be held. A generation
 * number marks each exposure, so that work for a cancelled or replaced one is dropped. Both
 * capture paths need init and the matching stream mode first.
 */
#include "simCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kavrin.h"

namespace kavrin_sim {

std::atomic<int>& libraryThreadCount()
{
    // Local to the function, so the counter exists at its first use, whatever the order in which
    // global objects are set up.
    static std::atomic<int> count {0};
    return count;
}

namespace {

// Waiting for a live frame must never hold the caller long: the program's
// live thread asks again at once, and a stop waits for that thread.
constexpr std::chrono::milliseconds kLiveWait {50};
// How often a paused camera looks whether it was resumed.
constexpr std::chrono::milliseconds kPausePoll {10};

std::chrono::steady_clock::duration seconds(double s)
{
    // Zero, negative and non-numeric times all become no wait at all.
    if (!(s > 0))
        return std::chrono::steady_clock::duration::zero();
    s = std::min(s, 1e7);  // far beyond any exposure, and safe from overflow
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

double trafficFactor(const Profile& p, double traffic)
{
    auto it = p.controls.find(CONTROL_USBTRAFFIC);
    // Without the control, or with an empty range, the link runs at full speed; the test also
    // keeps the division below from a zero range.
    if (it == p.controls.end() || it->second.max <= it->second.min)
        return 1.0;
    // Higher traffic values throttle the link, as the camera's own setting does.
    const double t = std::clamp((traffic - it->second.min) / (it->second.max - it->second.min), 0.0, 1.0);
    // The lowest setting leaves the whole bandwidth, the middle 60 % and the highest 20 %.
    return 1.0 - 0.8 * t;
}

double linkBytesPerSecond(const Profile& p, double traffic)
{
    // A link without super speed gets one eighth of the bandwidth: 400 MB/s at the middle traffic
    // setting comes down to 30 MB/s.
    const double usb = p.superSpeed ? 1.0 : 0.125;
    return p.bandwidthMBps * 1e6 * usb * trafficFactor(p, traffic);
}

}  // namespace

std::array<uint8_t, 64> makeFlashBlock(FlashContent content, bool coolingLimited)
{
    std::array<uint8_t, 64> b {};
    switch (content) {
    case FlashContent::Valid:
        b[0] = 'c';
        b[1] = 'f';
        b[2] = 'g';
        for (size_t i = 3; i < b.size(); ++i)
            b[i] = uint8_t(i * 7);
        break;
    case FlashContent::Empty00: break;
    case FlashContent::EmptyFF: b.fill(0xFF); break;
    case FlashContent::Corrupt:
        b[0] = 'x';
        b[1] = 0x13;
        b[2] = 0x37;
        break;
    }
    // Written after the content, so the cooling flag holds for each kind of block, including the
    // one filled with 0xFF.
    b[15] = coolingLimited ? 1 : 0;
    return b;
}

Roi binnedFullFrame(const ReadModeSpec& mode, uint32_t binX, uint32_t binY)
{
    Roi r;
    // Whole binned pixels only: a width of 1001 at binning 2 gives 500. Binning 0 gives size 0,
    // which makes roiFits refuse every region.
    r.w = binX ? mode.width / binX : 0;
    r.h = binY ? mode.height / binY : 0;
    return r;
}

bool roiFits(const Roi& roi, const ReadModeSpec& mode, uint32_t binX, uint32_t binY)
{
    const Roi full = binnedFullFrame(mode, binX, binY);
    // The sums are done in 64 bits, so a start close to the 32-bit limit cannot wrap round and
    // seem to fit.
    return roi.w > 0 && roi.h > 0 && uint64_t(roi.x) + roi.w <= full.w && uint64_t(roi.y) + roi.h <= full.h;
}

uint32_t maxFrameLength(const Profile& p)
{
    uint64_t px = 0;
    for (const ReadModeSpec& m : p.readModes)
        px = std::max<uint64_t>(px, uint64_t(m.width) * m.height);
    // Room for the largest read mode unbinned, with two bytes per sample and three channels, held
    // at the largest 32-bit value.
    return uint32_t(std::min<uint64_t>(px * 2 * 3, UINT32_MAX));
}

// Exposure and transfer overlap in a stream, so the slowest term sets the pace. At time scale 1,
// an exposure of 10 ms, a transfer of 50 ms and a limit of 30 frames per second give 50 ms. The
// time scale shortens the first two but not the frame-rate limit.
double liveFrameInterval(const Profile& p, double exposureUs, double trafficValue, size_t bytes, double timeScale)
{
    const double exposure = exposureUs / 1e6 / timeScale;
    const double transfer = double(bytes) / linkBytesPerSecond(p, trafficValue) / timeScale;
    return std::max({exposure, transfer, 1.0 / p.maxFps});
}

// The sensor is read while the link sends, so the slower of the two counts. Here the time scale
// applies to the result as a whole.
double readoutSeconds(const Profile& p, bool highSpeed, double trafficValue, size_t pixels, size_t bytes,
                      double timeScale)
{
    const double sensor = double(pixels) / (p.readoutMpixPerS[highSpeed ? 1 : 0] * 1e6);
    const double link = double(bytes) / linkBytesPerSecond(p, trafficValue);
    return std::max(sensor, link) / timeScale;
}

namespace {

bool sameSensor(const SensorDescription& a, const SensorDescription& b)
{
    return sameDescription(a, b);
}

}  // namespace

// Keeps a few renderers with the most recently used first, so switching between read modes need
// not rebuild the static scene. The mutex is held throughout, also while planned runs. The
// exposure worker's callback locks m_ inside it, so a caller must not hold m_ when it enters here.
bool DeviceScene::render(const SensorDescription& sensor, const ExposureSettings& exposure, std::vector<uint8_t>* frame,
                         FrameGeometry* geometry, const std::function<void(const FrameGeometry&)>& planned)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const Kept& k) { return sameSensor(k.sensor, sensor); });
    if (it == scenes_.end()) {
        ++builds_;
        // The last entry is the one unused for longest.
        if (scenes_.size() >= kKept)
            scenes_.pop_back();
        Kept k;
        k.sensor = sensor;
        k.renderer = std::make_unique<SceneRenderer>();
        scenes_.insert(scenes_.begin(), std::move(k));
    } else if (it != scenes_.begin()) {
        // Moves the found entry to the front and keeps the order of the others: A, B, C with C
        // found becomes C, A, B.
        std::rotate(scenes_.begin(), it, it + 1);
    }
    SceneRenderer& renderer = *scenes_.front().renderer;
    renderer.configure(sensor);  // builds a new scene, cheap for a kept one
    *geometry = renderer.geometry(exposure);
    // Called before the drawing starts, so the caller knows the frame's size, and with it the
    // readout time, while the frame is still being made.
    if (planned)
        planned(*geometry);
    frame->resize(geometry->bytes());
    return geometry->bytes() > 0 && renderer.render(exposure, frame->data(), frame->size(), geometry);
}

void DeviceScene::release()
{
    // Declared before the lock, so it is destroyed after the lock is released: freeing the scenes
    // does not hold up other callers.
    std::vector<Kept> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    gone.swap(scenes_);
}

uint64_t DeviceScene::builds() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return builds_;
}

// The controls are a copy, so changes made here leave the profile as it is, while the device state
// is shared. A time scale that is not above zero becomes 1. The notifier is called with m_ held,
// so it must not call back into methods that lock m_.
Camera::Camera(std::shared_ptr<DeviceState> device, double timeScale, FrameNotifier notifier)
    : device_(std::move(device)), timeScale_(timeScale > 0 ? timeScale : 1.0), notifier_(std::move(notifier))
{
    controls_ = device_->profile.controls;
    roi_ = binnedFullFrame(mode(), 1, 1);
    sensorC_ = device_->profile.ambientC;
    // The cooler model integrates from this moment; its first reading needs a valid starting time.
    coolerUpdated_ = Clock::now();
}

// The threads use this object, so they must have ended before its members go.
Camera::~Camera()
{
    shutdown();
}

// Takes the thread handles out under the lock but joins them after releasing it, because both
// threads need m_ to notice the stop. The new generation also releases a caller waiting in
// getSingleFrame. A second call finds empty handles and does nothing more.
void Camera::shutdown()
{
    std::thread worker, producer;
    {
        std::lock_guard<std::mutex> lock(m_);
        stopped_ = true;
        live_ = false;
        ++gen_;
        single_ = SingleState::Idle;
        worker = std::move(worker_);
        producer = std::move(producer_);
    }
    cv_.notify_all();
    if (worker.joinable())
        worker.join();
    if (producer.joinable())
        producer.join();
}

// Marks the camera as gone and wakes the waiting threads without joining them, so the caller is
// not held up. They end by themselves and shutdown joins them later.
void Camera::unplugged()
{
    {
        std::lock_guard<std::mutex> lock(m_);
        lost_ = true;
        live_ = false;
    }
    cv_.notify_all();
}

// --- controls ------------------------------------------------------------------

double Camera::value(uint32_t id) const
{
    // The caller holds m_. A control the camera lacks reads as 0.
    auto it = controls_.find(id);
    return it == controls_.end() ? 0.0 : it->second.value;
}

uint32_t Camera::colourAnswer() const
{
    const Profile& p = device_->profile;
    if (!p.bayerPattern)
        return KAVRIN_FAILURE;
    // An answer set in the profile takes precedence over the pattern that the frames are drawn
    // with.
    return p.colourAnswer ? *p.colourAnswer : uint32_t(p.bayerPattern);
}

uint32_t Camera::controlAvailable(uint32_t id) const
{
    const int bayer = device_->profile.bayerPattern;
    // The answer here is the colour code itself, not a success code. Both colour queries depend on
    // the profile alone and need no lock.
    if (id == CAM_COLOR)
        return colourAnswer();
    if (id == CAM_IS_COLOR)
        return bayer ? KAVRIN_SUCCESS : KAVRIN_FAILURE;
    std::lock_guard<std::mutex> lock(m_);
    return controls_.count(id) ? KAVRIN_SUCCESS : KAVRIN_FAILURE;
}

namespace {
// Proportional gain of the target-temperature regulator: PWM steps per degree
// of error, on top of the power the target needs in the steady state.
constexpr double kRegulatorPwmPerDegree = 16.0;
// Integration step of the cooler model, as a share of its time constant.
constexpr double kCoolerStepShare = 0.05;
// Beyond this many time constants the sensor has settled: no need to integrate.
constexpr double kCoolerSettledAfter = 40.0;
}  // namespace

// Returns the PWM value, 0 to 255, for a given sensor temperature. Mode 1 uses the manual setting,
// mode 2 regulates to the target, and other modes leave the cooler off.
double Camera::coolerDriveLocked(double sensorC) const
{
    const Profile& p = device_->profile;
    if (coolerMode_ == 1)
        return std::clamp(value(CONTROL_MANULPWM), 0.0, 255.0);
    if (coolerMode_ != 2 || !(p.coolingDeltaC > 0))
        return 0;
    // A cooler only cools: a target above ambient needs no power at all.
    const double target = value(CONTROL_TARGET_TEMPERATURE);
    // With 20 degrees ambient, a target of 0 and a reach of 40 degrees, the steady part is 127.5.
    // A sensor 2 degrees too warm adds 32, giving 159.5.
    const double steady = (p.ambientC - std::min(target, p.ambientC)) / p.coolingDeltaC * 255.0;
    return std::clamp(steady + kRegulatorPwmPerDegree * (sensorC - target), 0.0, 255.0);
}

// Brings the sensor temperature up to the present when somebody asks for it, so no thread is
// needed for the cooler. It is const for the sake of the readers but updates the stored
// temperature and time.
void Camera::advanceCoolerLocked() const
{
    const Profile& p = device_->profile;
    const Clock::time_point now = Clock::now();
    const double tau = p.coolerTimeConstantS;
    double dt = std::chrono::duration<double>(now - coolerUpdated_).count() * timeScale_;
    coolerUpdated_ = now;
    auto equilibrium = [&](double power) { return p.ambientC - p.coolingDeltaC * power / 255.0; };
    // After a long gap the end state is set directly, which limits the loop below to about 800
    // steps. In mode 2 the target is held within reach: with 20 degrees ambient and a reach of 40,
    // a target of -30 ends at -20.
    if (!(tau > 0) || dt >= kCoolerSettledAfter * tau) {
        // Settled: the regulator's fixed point is the target within what the cooler reaches.
        if (coolerMode_ == 2)
            sensorC_ = std::clamp(value(CONTROL_TARGET_TEMPERATURE), equilibrium(255.0), p.ambientC);
        else
            sensorC_ = equilibrium(coolerDriveLocked(sensorC_));
        return;
    }
    const double step = tau * kCoolerStepShare;
    while (dt > 0) {
        const double h = std::min(dt, step);
        // The drive depends on the temperature, so it is worked out again for each short step.
        const double teq = equilibrium(coolerDriveLocked(sensorC_));
        // The exact solution for a constant drive over h, so a single step cannot overshoot its
        // equilibrium.
        sensorC_ += (teq - sensorC_) * (1.0 - std::exp(-h / tau));
        dt -= h;
    }
}

double Camera::sensorTemperatureLocked() const
{
    // An override replaces the model, which stands still while the override is on.
    if (device_->hasTempOverride)
        return device_->tempOverride;
    advanceCoolerLocked();
    return sensorC_;
}

double Camera::coolerPowerLocked() const
{
    // The power reported is the one the regulator would use at the overridden temperature, so the
    // two readings agree.
    if (device_->hasTempOverride)
        return std::round(coolerDriveLocked(device_->tempOverride));
    advanceCoolerLocked();
    return std::round(coolerDriveLocked(sensorC_));
}

double Camera::sensorTemperature()
{
    std::lock_guard<std::mutex> lock(m_);
    return sensorTemperatureLocked();
}

double Camera::coolerPower()
{
    std::lock_guard<std::mutex> lock(m_);
    return coolerPowerLocked();
}

double Camera::getParam(uint32_t id)
{
    const int bayer = device_->profile.bayerPattern;
    if (id == CAM_COLOR)
        return bayer ? double(colourAnswer()) : KAVRIN_PARAM_FAILURE;
    if (id == CAM_IS_COLOR)
        return bayer ? 1.0 : KAVRIN_PARAM_FAILURE;
    std::lock_guard<std::mutex> lock(m_);
    if (!controls_.count(id))
        return KAVRIN_PARAM_FAILURE;
    switch (id) {
    // Rounded to tenths of a degree: -9.96 reads as -10.0.
    case CONTROL_TEMPERATURE_READING: return std::round(sensorTemperatureLocked() * 10.0) / 10.0;
    case CONTROL_PWM_READING: return coolerPowerLocked();
    // The wheel position is given as the character code of its digit, with 48 for slot 0; slot 2
    // reads as 50.
    case CONTROL_CFWPORT: return 48.0 + device_->wheel.position(Clock::now());
    default: return value(id);
    }
}

uint32_t Camera::getRange(uint32_t id, double* min, double* max, double* step) const
{
    std::lock_guard<std::mutex> lock(m_);
    auto it = controls_.find(id);
    if (it == controls_.end())
        return KAVRIN_FAILURE;
    *min = it->second.min;
    *max = it->second.max;
    *step = it->second.step;
    return KAVRIN_SUCCESS;
}

uint32_t Camera::setParam(uint32_t id, double v)
{
    std::lock_guard<std::mutex> lock(m_);
    auto it = controls_.find(id);
    if (it == controls_.end() || it->second.readOnly || !std::isfinite(v))
        return KAVRIN_FAILURE;
    ControlSpec& c = it->second;
    // Lets through values that miss a limit by rounding only: for a maximum of 100 the margin is
    // 1e-10.
    const double tolerance = 1e-12 * std::max({1.0, std::fabs(c.min), std::fabs(c.max)});
    if (v < c.min - tolerance || v > c.max + tolerance)
        return KAVRIN_FAILURE;
    switch (id) {
    case CONTROL_TRANSFERBIT:
        // A bit depth is accepted only when the camera also lists the matching transfer mode.
        if (!((v == 8 && controls_.count(CAM_8BITS)) || (v == 16 && controls_.count(CAM_16BITS))))
            return KAVRIN_FAILURE;
        break;
    case CONTROL_CFWPORT: {
        // The value is a character code, so 50 means slot 2. A code just below 48 wraps round to a
        // huge slot and fails the count test that follows.
        const uint32_t slot = uint32_t(v) - 48;
        if (!device_->wheel.plugged() || v != std::floor(v) || slot >= wheelSlotsLocked())
            return KAVRIN_FAILURE;
        device_->wheel.setAt(slot, wheelSlotsLocked());
        break;
    }
    // Setting a target starts regulation, and setting a manual power ends it; a manual power of 0
    // switches the cooler off. The last of the two to be set wins.
    case CONTROL_TARGET_TEMPERATURE: coolerMode_ = 2; break;
    case CONTROL_MANULPWM: coolerMode_ = v > 0 ? 1 : 0; break;
    default: break;
    }
    // Stored after the checks, so a refused value leaves the old one in force.
    c.value = v;
    return KAVRIN_SUCCESS;
}

// --- geometry ------------------------------------------------------------------

uint32_t Camera::chipInfo(double* wmm, double* hmm, uint32_t* w, uint32_t* h, double* pw, double* ph, uint32_t* bpp)
{
    std::lock_guard<std::mutex> lock(m_);
    const Profile& p = device_->profile;
    // The size in millimetres follows the effective area, while the pixel counts are those of the
    // full read mode unless the profile sets its own. An effective width of 1000 pixels at 3.76
    // micrometres gives 3.76 mm.
    const ReadModeSpec& m = mode();
    *wmm = m.effective.w * p.pixelWidthUm / 1000.0;
    *hmm = m.effective.h * p.pixelHeightUm / 1000.0;
    *w = p.chipSize ? (*p.chipSize)[0] : m.width;
    *h = p.chipSize ? (*p.chipSize)[1] : m.height;
    *pw = p.pixelWidthUm;
    *ph = p.pixelHeightUm;
    *bpp = p.chipBpp;
    return KAVRIN_SUCCESS;
}

uint32_t Camera::readModeResolution(uint32_t index, uint32_t* w, uint32_t* h) const
{
    const auto& modes = device_->profile.readModes;
    if (index >= modes.size())
        return KAVRIN_FAILURE;
    *w = modes[index].width;
    *h = modes[index].height;
    return KAVRIN_SUCCESS;
}

uint32_t Camera::currentReadMode() const
{
    std::lock_guard<std::mutex> lock(m_);
    return readMode_;
}

bool Camera::busyLocked() const
{
    // A finished frame that nobody has fetched does not count as busy, so settings can change and
    // a new exposure can replace it.
    return single_ == SingleState::Exposing || single_ == SingleState::Reading;
}

uint32_t Camera::setReadMode(uint32_t m)
{
    std::lock_guard<std::mutex> lock(m_);
    if (m >= device_->profile.readModes.size() || live_ || busyLocked())
        return KAVRIN_FAILURE;
    readMode_ = m;
    // The old region may lie outside the new mode, so the full frame is selected again.
    roi_ = binnedFullFrame(mode(), binX_, binY_);
    return KAVRIN_SUCCESS;
}

uint32_t Camera::setStreamMode(uint8_t m)
{
    std::lock_guard<std::mutex> lock(m_);
    if (m > 1 || live_ || busyLocked())
        return KAVRIN_FAILURE;
    streamMode_ = m;
    return KAVRIN_SUCCESS;
}

uint32_t Camera::init()
{
    std::lock_guard<std::mutex> lock(m_);
    if (live_ || busyLocked())
        return KAVRIN_FAILURE;
    // startExposure and beginLive refuse to run until this is set.
    initialised_ = true;
    return KAVRIN_SUCCESS;
}

uint32_t Camera::setBinMode(uint32_t bx, uint32_t by)
{
    std::lock_guard<std::mutex> lock(m_);
    // Relies on the control ids for binning 1 to 4 being consecutive. Each axis is checked by
    // itself, so unequal binning passes when both values are offered.
    auto offered = [&](uint32_t b) { return b >= 1 && b <= 4 && controls_.count(CAM_BIN1X1MODE + b - 1); };
    if (!offered(bx) || !offered(by) || busyLocked())
        return KAVRIN_FAILURE;
    binX_ = bx;
    binY_ = by;
    // The region is in binned pixels and loses its meaning when the binning changes, so callers
    // set it again afterwards.
    roi_ = binnedFullFrame(mode(), bx, by);
    return KAVRIN_SUCCESS;
}

uint32_t Camera::setResolution(uint32_t x, uint32_t y, uint32_t w, uint32_t h, bool* rounded)
{
    std::lock_guard<std::mutex> lock(m_);
    // A colour frame starts on the first cell of the pattern, so the pattern
    // the camera reports holds for every region.
    if (device_->profile.bayerPattern != 0 && ((x | y) & 1u)) {
        // A start of 101 becomes 100 while the size stays as asked; the fit is tested with the
        // moved start.
        x &= ~1u;
        y &= ~1u;
        // Only ever set to true, so the caller clears it first. It is set even when the region is
        // refused afterwards.
        if (rounded)
            *rounded = true;
    }
    const Roi r {x, y, w, h};
    if (!roiFits(r, mode(), binX_, binY_) || busyLocked())
        return KAVRIN_FAILURE;
    roi_ = r;
    return KAVRIN_SUCCESS;
}

// An area of the read mode (unbinned pixels) as it lies in the frame now
// delivered: binned (whole binned pixels only), cut to the region and counted
// from the region's corner. A part that runs past the frame's right or bottom
// edge is reported as the camera has it, as long as the region reaches that
// edge. Unchanged at binning 1 with the full frame.
Rect deliveredArea(const Rect& a, const Roi& roi, const Roi& full, uint32_t binX, uint32_t binY)
{
    if (binX == 0 || binY == 0)
        return Rect {};
    // The start is rounded up and the end down, so binned pixels that straddle the area's border
    // are left out. A start of 5 with a width of 10 at binning 2 covers binned pixels 3 to 6.
    const uint64_t x0 = (uint64_t(a.x) + binX - 1) / binX, x1 = (uint64_t(a.x) + a.w) / binX;
    const uint64_t y0 = (uint64_t(a.y) + binY - 1) / binY, y1 = (uint64_t(a.y) + a.h) / binY;
    const uint64_t rx1 = uint64_t(roi.x) + roi.w, ry1 = uint64_t(roi.y) + roi.h;
    // The end is cut at the region only when the region stops short of the frame's edge.
    const uint64_t cx0 = std::max<uint64_t>(x0, roi.x), cx1 = rx1 >= full.w ? x1 : std::min<uint64_t>(x1, rx1);
    const uint64_t cy0 = std::max<uint64_t>(y0, roi.y), cy1 = ry1 >= full.h ? y1 : std::min<uint64_t>(y1, ry1);
    // An area without overlap becomes an empty rectangle; the test also keeps the unsigned
    // subtractions below from wrapping.
    if (cx1 <= cx0 || cy1 <= cy0)
        return Rect {};
    Rect r;
    r.x = uint32_t(cx0 - roi.x);
    r.y = uint32_t(cy0 - roi.y);
    r.w = uint32_t(cx1 - cx0);
    r.h = uint32_t(cy1 - cy0);
    return r;
}

void Camera::effectiveArea(Rect* r)
{
    std::lock_guard<std::mutex> lock(m_);
    *r = deliveredArea(mode().effective, roi_, binnedFullFrame(mode(), binX_, binY_), binX_, binY_);
}

void Camera::overscanArea(Rect* r)
{
    std::lock_guard<std::mutex> lock(m_);
    *r = deliveredArea(mode().overscan, roi_, binnedFullFrame(mode(), binX_, binY_), binX_, binY_);
}

uint32_t Camera::setDebayer(bool on)
{
    std::lock_guard<std::mutex> lock(m_);
    if (on && device_->profile.bayerPattern == 0)
        return KAVRIN_FAILURE;
    // Takes effect with the next live frame, since the producer reads the settings anew each time.
    debayer_ = on;
    return KAVRIN_SUCCESS;
}

uint32_t Camera::setShutter(uint8_t m)
{
    std::lock_guard<std::mutex> lock(m_);
    if (!controls_.count(CAM_MECH_SHUTTER) || m > 1)
        return KAVRIN_FAILURE;
    // Mode 1 closes the shutter, which makes the following exposures dark frames.
    shutterMode_ = m;
    return KAVRIN_SUCCESS;
}

// --- frames ------------------------------------------------------------------

SensorDescription Camera::sensorLocked() const
{
    const Profile& p = device_->profile;
    const ReadModeSpec& m = mode();
    // The sizes and the effective area come from the current read mode, the rest from the profile.
    // A change of mode therefore gives another description, and DeviceScene keeps a scene for
    // each. A field not copied here would stay at its default.
    SensorDescription s;
    s.fullWidth = m.width;
    s.fullHeight = m.height;
    s.effectiveX = m.effective.x;
    s.effectiveY = m.effective.y;
    s.effectiveW = m.effective.w;
    s.effectiveH = m.effective.h;
    s.bayerPattern = p.bayerPattern;
    s.fwhmPixels = p.fwhmPixels;
    s.readNoiseE = p.readNoiseE;
    s.fullWellE = p.fullWellE;
    s.darkCurrentE = p.darkCurrentE;
    s.skyRateE = p.skyRateE;
    s.starCount = p.starCount;
    s.hotPixelCount = p.hotPixelCount;
    s.seed = p.seed;
    s.pixelWidthUm = p.pixelWidthUm;
    s.pixelHeightUm = p.pixelHeightUm;
    s.binning = p.binning;
    s.serialWellE = p.serialWellE;
    s.defects = p.defects;
    return s;
}

// Takes a snapshot of the settings for one frame. It is more than a read: it moves the cooler
// model on and uses up a frame number.
ExposureSettings Camera::settingsLocked(bool live)
{
    ExposureSettings e;
    e.exposureUs = value(CONTROL_EXPOSURE);
    e.gain = value(CONTROL_GAIN);
    e.offset = value(CONTROL_OFFSET);
    e.temperatureC = sensorTemperatureLocked();
    e.focusOffset = device_->profile.focus + device_->focusOffset.load();
    e.shutterClosed = shutterMode_ == 1;
    e.binX = binX_;
    e.binY = binY_;
    e.roiX = roi_.x;
    e.roiY = roi_.y;
    e.roiW = roi_.w;
    e.roiH = roi_.h;
    // Any value other than 8 means 16 bits, including the 0 read when the control is missing.
    e.bits = value(CONTROL_TRANSFERBIT) == 8 ? 8 : 16;
    // The single-frame path of the program takes mosaic frames only; the
    // library's colour conversion serves the live stream.
    e.debayer = live && debayer_ && device_->profile.bayerPattern != 0;
    // Each snapshot gets its own number, so successive frames differ in their noise. Calls through
    // exposureSettings use up numbers too.
    e.frameIndex = frameCounter_++;
    return e;
}

ExposureSettings Camera::exposureSettings(bool live)
{
    std::lock_guard<std::mutex> lock(m_);
    return settingsLocked(live);
}

SensorDescription Camera::sensorDescription()
{
    std::lock_guard<std::mutex> lock(m_);
    return sensorLocked();
}

uint32_t Camera::startExposure()
{
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!alive() || !initialised_ || streamMode_ != 0 || live_ || busyLocked())
            return KAVRIN_FAILURE;
        // The new generation ends the wait of a caller who still waits for an earlier frame.
        ++gen_;
        single_ = SingleState::Exposing;
        lastProgress_ = 0;
        // Fixed at the start, so later changes to the gain or region leave this exposure alone.
        pendingSettings_ = settingsLocked(false);
        pendingSensor_ = sensorLocked();
        const Clock::time_point now = Clock::now();
        // The time scale shortens the wait only; the settings keep the full exposure time for the
        // signal. At scale 10, an exposure of 10 seconds ends after 1.
        expEnd_ = now + seconds(pendingSettings_.exposureUs / 1e6 / timeScale_);
        gpsExposureStart_ = device_->gpsClock.now();
        readStart_ = readEnd_ = expEnd_;
        // One worker serves all exposures of this camera and is started with the first one.
        if (!worker_.joinable())
            worker_ = countedThread([this] { exposureWorker(); });
    }
    cv_.notify_all();
    // The profile decides which code a successful start returns, so it need not be KAVRIN_SUCCESS.
    return device_->profile.expStartResult;
}

double Camera::readingProgress()
{
    std::lock_guard<std::mutex> lock(m_);
    switch (single_) {
    case SingleState::Exposing: return 0;
    case SingleState::Reading: {
        const Clock::time_point now = Clock::now();
        // Until the worker has worked out the readout time, both ends are equal; returning early
        // avoids a division by zero.
        if (readEnd_ <= readStart_ || now <= readStart_)
            return lastProgress_;
        const double f = std::chrono::duration<double>(now - readStart_).count() /
                         std::chrono::duration<double>(readEnd_ - readStart_).count();
        // Progress never falls and stops at 99 until the frame can be fetched, even when rendering
        // takes longer than the planned readout. Half a second into a readout of 2 seconds gives
        // 25.
        lastProgress_ = std::max(lastProgress_, std::min(99.0, std::floor(f * 100.0)));
        return lastProgress_;
    }
    case SingleState::Ready: return 100;
    case SingleState::Idle:
    case SingleState::Failed: break;
    }
    // After a fetched frame this is still 100; cancel and a new start set it back to 0.
    return lastProgress_;
}

uint32_t Camera::cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_);
        if (single_ != SingleState::Idle) {
            // The worker is not joined: it sees the new generation and discards its result. A
            // finished frame not yet fetched is given up as well.
            ++gen_;
            single_ = SingleState::Idle;
            lastProgress_ = 0;
        }
    }
    cv_.notify_all();
    return KAVRIN_SUCCESS;
}

// Called with the lock held, which is released during each wait. Returns false when the exposure
// has ended in the meantime, and the caller then must not publish its frame.
bool Camera::waitWhilePaused(std::unique_lock<std::mutex>& lock, uint64_t gen)
{
    while (device_->paused && !stopped_ && !lost_ && gen_ == gen)
        cv_.wait_for(lock, kPausePoll);
    return !stopped_ && !lost_ && gen_ == gen;
}

void Camera::exposureWorker()
{
    // Swapped with the published frame each time, so the two buffers are reused from one exposure
    // to the next.
    std::vector<uint8_t> work;
    uint64_t handled = 0;
    std::unique_lock<std::mutex> lock(m_);
    // An unplugged camera never exposes again: the worker ends with it, and an
    // exposure under way is neither waited for nor rendered.
    while (!stopped_ && !lost_) {
        // The handled generation keeps the worker from taking the same exposure twice.
        cv_.wait(lock, [&] { return stopped_ || lost_ || (single_ == SingleState::Exposing && gen_ != handled); });
        if (stopped_ || lost_)
            break;
        const uint64_t gen = gen_;
        handled = gen;
        auto ended = [&] { return stopped_ || lost_ || gen_ != gen; };
        cv_.wait_until(lock, expEnd_, ended);
        // Back to the top, where a newer exposure is picked up if one was started meanwhile.
        if (ended())
            continue;

        // Copied while the lock is held, since a new start may overwrite the pending values once
        // it is released.
        const ExposureSettings settings = pendingSettings_;
        const SensorDescription sensor = pendingSensor_;
        const bool highSpeed = value(CONTROL_SPEED) > 0;
        const double traffic = value(CONTROL_USBTRAFFIC);
        single_ = SingleState::Reading;
        readStart_ = readEnd_ = Clock::now();
        // Rendering takes long, so it runs without the lock; progress queries and cancel keep
        // working. It also keeps to the lock order that the callback below needs.
        lock.unlock();

        FrameGeometry g;
        const bool rendered = device_->scene.render(sensor, settings, &work, &g, [&](const FrameGeometry& planned) {
            const double readout = readoutSeconds(device_->profile, highSpeed, traffic,
                                                  size_t(planned.width) * planned.height, planned.bytes(), timeScale_);
            std::lock_guard<std::mutex> relock(m_);
            // A newer exposure may already have set its own times, which must not be overwritten.
            if (gen_ == gen)
                readEnd_ = readStart_ + seconds(readout);
        });

        lock.lock();
        // Waits for the rest of the readout only. The time counts from readStart_, so rendering is
        // part of it and not added to it.
        cv_.wait_until(lock, readEnd_, ended);
        if (!waitWhilePaused(lock, gen))
            continue;
        bool dropped = false;
        // Takes one from the count of frames to drop without ever going below zero. A failed
        // exchange reloads d, and the loop tries again while it is positive.
        for (int d = device_->dropFrames.load(); d > 0 && !dropped;)
            dropped = device_->dropFrames.compare_exchange_weak(d, d - 1);
        if (!rendered || dropped || lost_) {
            single_ = SingleState::Failed;
            cv_.notify_all();
            continue;
        }
        singleFrame_.swap(work);
        singleGeom_ = g;
        // The end time is the start plus the full exposure, not the shortened wait.
        stampGpsLocked(singleFrame_, g, false, gpsExposureStart_,
                       gpsTimeAdd(gpsExposureStart_, int64_t(std::llround(settings.exposureUs))));
        single_ = SingleState::Ready;
        lastProgress_ = 100;
        // Queued under the lock, so the event is raised before anything the
        // reader of this frame does next.
        if (notifier_)
            notifier_(false, uint32_t(g.bytes()));
        cv_.notify_all();
    }
}

// Blocks without a time limit until the exposure is ready, has failed, or is cancelled or
// replaced. Each frame is delivered once. buf must have room for the whole frame, since no size is
// passed in.
uint32_t Camera::getSingleFrame(uint32_t* w, uint32_t* h, uint32_t* bpp, uint32_t* ch, uint8_t* buf)
{
    std::unique_lock<std::mutex> lock(m_);
    if (!alive() || single_ == SingleState::Idle)
        return KAVRIN_FAILURE;
    const uint64_t gen = gen_;
    cv_.wait(lock, [&] {
        return stopped_ || gen_ != gen || lost_ || single_ == SingleState::Ready || single_ == SingleState::Failed;
    });
    if (stopped_ || gen_ != gen || single_ != SingleState::Ready) {
        if (gen_ == gen && single_ == SingleState::Failed)
            single_ = SingleState::Idle;
        return KAVRIN_FAILURE;
    }
    std::memcpy(buf, singleFrame_.data(), singleGeom_.bytes());
    *w = singleGeom_.width;
    *h = singleGeom_.height;
    *bpp = singleGeom_.bpp;
    *ch = singleGeom_.channels;
    single_ = SingleState::Idle;
    return KAVRIN_SUCCESS;
}

uint32_t Camera::beginLive()
{
    std::lock_guard<std::mutex> lock(m_);
    if (!alive() || !initialised_ || streamMode_ != 1 || busyLocked())
        return KAVRIN_FAILURE;
    // Starting a running stream again succeeds and leaves it undisturbed.
    if (live_)
        return KAVRIN_SUCCESS;
    if (producer_.joinable())
        return KAVRIN_FAILURE;  // a stop is still joining the previous stream
    live_ = true;
    // Frames left over from the previous stream must not appear in the new one.
    liveFrames_.clear();
    producer_ = countedThread([this] { liveProducer(); });
    return KAVRIN_SUCCESS;
}

uint32_t Camera::stopLive()
{
    std::thread producer;
    {
        std::lock_guard<std::mutex> lock(m_);
        live_ = false;
        producer = std::move(producer_);
    }
    cv_.notify_all();
    // Joined after the lock is released, because the producer needs m_ to leave its wait.
    if (producer.joinable())
        producer.join();
    return KAVRIN_SUCCESS;
}

void Camera::liveProducer()
{
    std::vector<uint8_t> back;
    // The ring of a profile that asks for one: rendered with the first frame.
    std::vector<std::vector<uint8_t>> ring;
    std::vector<FrameGeometry> ringGeometry;
    size_t ringNext = 0;
    // The time at which the next frame is due; each frame moves it on by one interval, which keeps
    // the rate steady whatever the rendering takes.
    Clock::time_point due = Clock::now();
    std::unique_lock<std::mutex> lock(m_);
    while (!stopped_ && live_ && !lost_) {
        // Paused delivery makes nothing: a frame rendered now would be dropped.
        // The pause is a device flag set from outside, hence the polling.
        if (device_->paused) {
            cv_.wait_for(lock, kPausePoll, [&] { return stopped_ || !live_ || lost_; });
            continue;
        }
        // Read anew for each frame, so a change of gain or exposure shows in the next one.
        const ExposureSettings settings = settingsLocked(true);
        const SensorDescription sensor = sensorLocked();
        const double traffic = value(CONTROL_USBTRAFFIC);
        lock.unlock();

        FrameGeometry g;
        bool rendered = false;
        const size_t ringSize = size_t(std::max(0, device_->profile.liveRing));
        if (ringSize == 0) {
            rendered = device_->scene.render(sensor, settings, &back, &g);
        } else {
            if (ring.empty()) {
                // The stored frames keep the settings of this first round; later changes affect
                // the pace and the time stamps but not these images.
                ring.resize(ringSize);
                ringGeometry.resize(ringSize);
                for (size_t i = 0; i < ringSize; ++i)
                    if (!device_->scene.render(sensor, settings, &ring[i], &ringGeometry[i]))
                        ringGeometry[i] = FrameGeometry();
            }
            g = ringGeometry[ringNext];
            rendered = g.bytes() > 0;
            // Copied rather than moved, because the GPS header is written into the delivered frame
            // and the stored one must stay as it was rendered.
            back.assign(ring[ringNext].begin(),
                        ring[ringNext].begin() + std::ptrdiff_t(std::min(g.bytes(), ring[ringNext].size())));
            ringNext = (ringNext + 1) % ringSize;
        }
        // The frame-rate limit keeps this above zero even for a frame that failed, so the loop
        // does not spin.
        const double interval =
            liveFrameInterval(device_->profile, settings.exposureUs, traffic, g.bytes(), timeScale_);
        // A frame that is late is delivered at once and the schedule restarts from there, so the
        // stream does not send a burst to catch up. With a 50 ms interval and 80 ms of rendering,
        // frames come every 80 ms.
        due = std::max(due + seconds(interval), Clock::now());

        lock.lock();
        cv_.wait_until(lock, due, [&] { return stopped_ || !live_; });
        if (stopped_ || !live_)
            break;
        // The pause may have begun while the frame was being made, so it is checked again.
        if (!rendered || device_->paused)
            continue;
        int d = device_->dropFrames.load();
        if (d > 0 && device_->dropFrames.compare_exchange_strong(d, d - 1))
            continue;
        {
            // The clock gives the end here and the start is counted back from it, the opposite of
            // a single exposure.
            const GpsTime end = device_->gpsClock.now();
            stampGpsLocked(back, g, true, gpsTimeAdd(end, -int64_t(std::llround(settings.exposureUs))), end);
        }
        const size_t depth = size_t(std::max(1, device_->profile.liveQueue));
        // A slow reader loses the oldest frames, never the newest, and the queue stays within its
        // depth. The buffers that fall out are kept for later frames.
        while (liveFrames_.size() >= depth) {
            liveSpare_.push_back(std::move(liveFrames_.front().data));
            liveFrames_.pop_front();
        }
        liveFrames_.push_back(LiveFrame {std::move(back), g});
        // A moved-from vector has no defined content, so it is cleared before a spare buffer takes
        // its place.
        back.clear();
        if (!liveSpare_.empty()) {
            back.swap(liveSpare_.back());
            liveSpare_.pop_back();
        }
        if (notifier_)
            notifier_(true, uint32_t(g.bytes()));
        cv_.notify_all();
    }
}

uint32_t Camera::getLiveFrame(uint32_t* w, uint32_t* h, uint32_t* bpp, uint32_t* ch, uint8_t* buf)
{
    std::unique_lock<std::mutex> lock(m_);
    if (!alive() || !live_)
        return KAVRIN_FAILURE;
    auto ready = [&] { return stopped_ || !live_ || lost_ || !liveFrames_.empty(); };
    // Waits for a short time only. A failure can therefore mean that no frame is ready yet, and
    // the caller asks again.
    if (!ready())
        cv_.wait_for(lock, kLiveWait, ready);
    if (stopped_ || !live_ || lost_ || liveFrames_.empty())
        return KAVRIN_FAILURE;
    LiveFrame& f = liveFrames_.front();
    // Copied with the lock held, so the producer cannot drop this frame meanwhile. buf must have
    // room for it.
    std::memcpy(buf, f.data.data(), f.geometry.bytes());
    *w = f.geometry.width;
    *h = f.geometry.height;
    *bpp = f.geometry.bpp;
    *ch = f.geometry.channels;
    liveSpare_.push_back(std::move(f.data));
    liveFrames_.pop_front();
    return KAVRIN_SUCCESS;
}

// --- accessories ---------------------------------------------------------------

uint32_t Camera::wheelSlotsLocked() const
{
    // The wheel has as many slots as the slot-count control says; a camera
    // that answers no count (or a count no order byte can reach) has none.
    auto it = controls_.find(CONTROL_CFWSLOTSNUM);
    // The limit is 207, the largest slot that still fits in one byte when counted from the
    // character 0.
    if (it == controls_.end() || !(it->second.value >= 0) || it->second.value > 255 - '0')
        return 0;
    return uint32_t(it->second.value);
}

uint32_t Camera::cfwOrder(const char* order, uint32_t length)
{
    std::lock_guard<std::mutex> lock(m_);
    if (!controls_.count(CONTROL_CFWPORT) || length < 1)
        return KAVRIN_FAILURE;
    // Only the first byte counts: the character 3 means slot 3, and the codes after 9 carry on, so
    // a colon means slot 10.
    const int slot = int(uint8_t(order[0])) - '0';
    if (slot < 0)
        return KAVRIN_FAILURE;
    const double perSlot = device_->profile.cfwSecondsPerSlot / timeScale_;
    return device_->wheel.order(uint32_t(slot), wheelSlotsLocked(), perSlot, Clock::now()) ? KAVRIN_SUCCESS
                                                                                           : KAVRIN_FAILURE;
}

uint32_t Camera::cfwStatus(char* status)
{
    std::lock_guard<std::mutex> lock(m_);
    if (!controls_.count(CONTROL_CFWPORT) || !device_->wheel.plugged())
        return KAVRIN_FAILURE;
    // Writes two bytes, the slot's character and the closing zero, so status needs room for both.
    status[0] = char('0' + device_->wheel.position(Clock::now()));
    status[1] = 0;
    return KAVRIN_SUCCESS;
}

void Camera::stampGpsLocked(std::vector<uint8_t>& frame, const FrameGeometry& g, bool live, GpsTime start, GpsTime end)
{
    // Without the control, or with it switched off, the frame is left as it is.
    if (!controls_.count(CAM_GPS_SWITCH) || value(CAM_GPS_SWITCH) < 1)
        return;
    const Profile& p = device_->profile;
    GpsHead head;
    // The sequence belongs to the device, so it carries on through single frames and live frames
    // alike.
    head.sequence = device_->gpsSequence.fetch_add(1);
    head.width = uint16_t(g.width);
    head.height = uint16_t(g.height);
    head.latitude = p.gpsLatitude;
    head.longitude = p.gpsLongitude;
    head.start = start;
    head.end = end;
    head.now = device_->gpsClock.now();
    if (head.now.seconds < end.seconds || (head.now.seconds == end.seconds && head.now.microseconds < end.microseconds))
        head.now = end;  // a time-scaled exposure ends "later" than the clock says
    head.flag = 3;       // position and time locked
    head.pps = head.now.seconds;
    // The header replaces the first bytes of the image, so its writing is limited to what the
    // frame holds.
    const size_t bytes = std::min(frame.size(), size_t(g.bytes()));
    writeGpsHead(frame.data(), bytes, head);
    // Live frames carry a second block directly after the header; single frames have the header
    // alone.
    if (live)
        writeGpsRawBlock(frame.data(), bytes, kGpsHeadBytes, gpsRawSentence(head.now, p.gpsLatitude, p.gpsLongitude));
}

void Camera::i2cWrite(uint16_t address, uint16_t v)
{
    // The registers have a lock of their own and belong to the device, so their access neither
    // waits for m_ nor ends with this camera object.
    std::lock_guard<std::mutex> lock(device_->registerMutex);
    device_->registers[address] = v;
}

uint16_t Camera::i2cRead(uint16_t address)
{
    std::lock_guard<std::mutex> lock(device_->registerMutex);
    // A register never written reads as 0, and looking it up this way does not create an entry.
    auto it = device_->registers.find(address);
    return it == device_->registers.end() ? 0 : it->second;
}

void Camera::setFineTone(uint8_t a, uint8_t b, uint8_t c, uint32_t d)
{
    std::lock_guard<std::mutex> lock(device_->registerMutex);
    device_->fineTone = {{a, b, c, d}};
}

}  // namespace kavrin_sim

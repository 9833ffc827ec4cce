// The 87 entry points of the simulated SDK. Each one is counted for failure
// injection and journaled, then checks its handle and pointers before it asks
// the camera: null, stale or unplugged handles, calls before
// InitKAVRINResource and bad indices all answer with the entry's failure value.
//
// Variant builds leave out single entries (KAVRIN_SIM_WITHOUT_READMODE_COUNT,
// KAVRIN_SIM_WITHOUT_IMAGE_OSD, KAVRIN_SIM_WITHOUT_SDK_VERSION) so that a
// binding's presence tests can be tried against a library that lacks them.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kavrin.h"

#include <chrono>
#include <thread>
#include "simLibrary.h"

using kavrin_sim::Camera;
using kavrin_sim::EntryCall;
using kavrin_sim::lib;

namespace {

constexpr uint32_t OK = KAVRIN_SUCCESS;
constexpr uint32_t FAIL = KAVRIN_FAILURE;

// Serves entries whose whole answer is a yes or no. Many of them, such as the trigger and GPS
// setters, only check that the camera has the feature and leave no state behind, so success there
// means accepted, not carried out.
uint32_t status(bool ok)
{
    return ok ? OK : FAIL;
}

// Only an answer equal to KAVRIN_SUCCESS counts as offered; any other value from controlAvailable
// means no. The pointer is used unchecked, so call this after the camera lookup has succeeded.
bool offers(const std::shared_ptr<Camera>& cam, uint32_t control)
{
    return cam->controlAvailable(control) == OK;
}

// Cuts a long text to fit and writes the ending zero in either case. With capacity 8,
// "Disconnected" (12 characters) gives n = min(12, 7) = 7, so "Disconn" is copied and dst[7]
// becomes 0. Capacity must be at least 1, because capacity - 1 would wrap round at 0 and no longer
// limit the copy.
void copyText(char* dst, size_t capacity, const std::string& s)
{
    const size_t n = std::min(s.size(), capacity - 1);
    std::memcpy(dst, s.data(), n);
    dst[n] = 0;
}

}  // namespace

// Needs a handle named h and an EntryCall named c in scope, and leaves cam declared for the rest
// of the function. It expands to several statements, so it must stand on its own line in a block,
// not as the body of an if without braces. The failure argument goes through c.done and so has to
// suit the entry's return type, hence 0u, 0.0 or uint16_t(0) in some entries. The cam it declares
// holds the camera until the entry returns.
#define CAMERA_OR(failure)                                                                                             \
    auto cam = lib().camera(h);                                                                                        \
    if (c.injected() || !cam)                                                                                          \
    return c.done(failure)

extern "C" {

// --- resources, scan, open, close --------------------------------------------------

KAVRIN_EXPORT uint32_t InitKAVRINResource(void)
{
    EntryCall c("InitKAVRINResource", nullptr);
    if (c.injected())
        return c.done(FAIL);
    return c.done(lib().initResource());
}

KAVRIN_EXPORT uint32_t ReleaseKAVRINResource(void)
{
    EntryCall c("ReleaseKAVRINResource", nullptr);
    // An injected failure returns before the library is touched, so the resources stay initialised
    // and a later release still has its work to do.
    if (c.injected())
        return c.done(FAIL);
    return c.done(lib().releaseResource());
}

KAVRIN_EXPORT int32_t ScanKAVRIN(void)
{
    EntryCall c("ScanKAVRIN", nullptr);
    if (c.injected())
        return c.done(int32_t(-1));
    return c.done(lib().scan());
}

KAVRIN_EXPORT uint32_t GetKAVRINId(uint32_t index, char* id)
{
    EntryCall c("GetKAVRINId", "%u", index);
    if (c.injected())
        return c.done(FAIL);
    return c.done(lib().cameraId(index, id));
}

KAVRIN_EXPORT KavrinHandle OpenKAVRIN(const char* id)
{
    // A null id is replaced for the journal only, because printing null with %s is undefined. The
    // library still gets the pointer as the caller passed it.
    EntryCall c("OpenKAVRIN", "\"%s\"", id ? id : "(null)");
    if (c.injected())
        return c.done(KavrinHandle(nullptr));
    return c.done(lib().open(id));
}

KAVRIN_EXPORT uint32_t InitKAVRIN(KavrinHandle h)
{
    EntryCall c("InitKAVRIN", "%p", h);
    CAMERA_OR(FAIL);
    return c.done(cam->init());
}

KAVRIN_EXPORT uint32_t CloseKAVRIN(KavrinHandle h)
{
    EntryCall c("CloseKAVRIN", "%p", h);
    // The raw handle goes to lib().close without the camera lookup used by the other handle
    // entries, so the library itself decides which handles can still be closed.
    if (c.injected())
        return c.done(FAIL);
    return c.done(lib().close(h));
}

KAVRIN_EXPORT uint32_t GetCameraIsSuperSpeedFromID(const char* id)
{
    EntryCall c("GetCameraIsSuperSpeedFromID", "\"%s\"", id ? id : "(null)");
    // Looks the camera up by id, so no open handle is needed. Before the resources are initialised
    // the lookup is skipped and d stays null. The resulting 0 is the same answer as for a known
    // camera that is not super speed, so callers cannot tell the two apart.
    auto d = lib().initialised() ? lib().device(id) : nullptr;
    if (c.injected() || !d)
        return c.done(0u);
    return c.done(d->profile.superSpeed ? 1u : 0u);
}

KAVRIN_EXPORT uint32_t GetCameraStatusFromID(const char* id)
{
    EntryCall c("GetCameraStatusFromID", "\"%s\"", id ? id : "(null)");
    auto d = lib().initialised() ? lib().device(id) : nullptr;
    if (c.injected() || !d)
        return c.done(0u);
    // A device can be found by its id while it is unplugged, so being found is not enough: the
    // profile's status is reported only while the camera is plugged in, and 0 otherwise.
    return c.done(d->plugged ? d->profile.connectionStatus : 0u);
}

// --- versions ------------------------------------------------------------------

KAVRIN_EXPORT uint32_t GetKAVRINFWVersion(KavrinHandle h, uint8_t* buf)
{
    EntryCall c("GetKAVRINFWVersion", "%p", h);
    CAMERA_OR(FAIL);
    if (!buf)
        return c.done(FAIL);
    // Copies the profile's whole version array. The entry takes no length, so the caller's buffer
    // must have room for all of it.
    const auto& v = cam->profile().fwVersion;
    std::memcpy(buf, v.data(), v.size());
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t GetKAVRINFPGAVersion(KavrinHandle h, uint32_t index, uint8_t* buf)
{
    EntryCall c("GetKAVRINFPGAVersion", "%p, %u", h, index);
    CAMERA_OR(FAIL);
    // Index 0 selects version A and 1 selects version B. A higher index fails before anything is
    // written to buf.
    if (!buf || index > 1)
        return c.done(FAIL);
    const auto& v = index == 0 ? cam->profile().fpgaVersionA : cam->profile().fpgaVersionB;
    std::memcpy(buf, v.data(), v.size());
    return c.done(OK);
}

#ifndef KAVRIN_SIM_WITHOUT_SDK_VERSION
// The third parameter is cc because c is the name of the EntryCall local in these functions, and a
// parameter of that name would clash with it. If one pointer is null, none of the four values is
// written.
KAVRIN_EXPORT uint32_t GetKAVRINSDKVersion(uint32_t* a, uint32_t* b, uint32_t* cc, uint32_t* d)
{
    EntryCall c("GetKAVRINSDKVersion", nullptr);
    if (c.injected() || !a || !b || !cc || !d)
        return c.done(FAIL);
    // Taken as a copy, so the four numbers come from one and the same profile.
    const auto v = lib().versionProfile().sdkVersion;
    *a = v[0];
    *b = v[1];
    *cc = v[2];
    *d = v[3];
    return c.done(OK);
}
#endif

KAVRIN_EXPORT uint32_t GetKAVRINSDKBuildVersion(void)
{
    EntryCall c("GetKAVRINSDKBuildVersion", nullptr);
    if (c.injected())
        return c.done(0u);
    return c.done(lib().versionProfile().buildNumber);
}

// --- capabilities and controls ---------------------------------------------------

KAVRIN_EXPORT uint32_t IsKAVRINControlAvailable(KavrinHandle h, uint32_t controlId)
{
    EntryCall c("IsKAVRINControlAvailable", "%p, %u", h, controlId);
    CAMERA_OR(FAIL);
    return c.done(cam->controlAvailable(controlId));
}

KAVRIN_EXPORT uint32_t GetKAVRINChipInfo(KavrinHandle h, double* chipWidthMM, double* chipHeightMM,
                                         uint32_t* imageWidth, uint32_t* imageHeight, double* pixelWidthUM,
                                         double* pixelHeightUM, uint32_t* bpp)
{
    EntryCall c("GetKAVRINChipInfo", "%p", h);
    CAMERA_OR(FAIL);
    if (!chipWidthMM || !chipHeightMM || !imageWidth || !imageHeight || !pixelWidthUM || !pixelHeightUM || !bpp)
        return c.done(FAIL);
    return c.done(cam->chipInfo(chipWidthMM, chipHeightMM, imageWidth, imageHeight, pixelWidthUM, pixelHeightUM, bpp));
}

KAVRIN_EXPORT uint32_t GetKAVRINMemLength(KavrinHandle h)
{
    EntryCall c("GetKAVRINMemLength", "%p", h);
    CAMERA_OR(0u);
    // Computed from the profile alone, so the current read mode, binning and region do not change
    // the answer. Failure is 0 here, as the result is a length and not a status code.
    return c.done(kavrin_sim::maxFrameLength(cam->profile()));
}

KAVRIN_EXPORT double GetKAVRINParam(KavrinHandle h, uint32_t controlId)
{
    EntryCall c("GetKAVRINParam", "%p, %u", h, controlId);
    // The result is a double that carries the value itself, so failure has its own marker,
    // KAVRIN_PARAM_FAILURE, and callers must compare with that and not with KAVRIN_FAILURE.
    CAMERA_OR(KAVRIN_PARAM_FAILURE);
    return c.done(cam->getParam(controlId));
}

KAVRIN_EXPORT uint32_t GetKAVRINParamMinMaxStep(KavrinHandle h, uint32_t controlId, double* min, double* max,
                                                double* step)
{
    EntryCall c("GetKAVRINParamMinMaxStep", "%p, %u", h, controlId);
    CAMERA_OR(FAIL);
    if (!min || !max || !step)
        return c.done(FAIL);
    return c.done(cam->getRange(controlId, min, max, step));
}

KAVRIN_EXPORT uint32_t SetKAVRINParam(KavrinHandle h, uint32_t controlId, double value)
{
    // Ten significant digits keep long exposure values readable in the journal: 1234567.5 appears
    // in full, where plain %g would show 1.23457e+06. The camera gets the unrounded double.
    EntryCall c("SetKAVRINParam", "%p, %u, %.10g", h, controlId, value);
    CAMERA_OR(FAIL);
    return c.done(cam->setParam(controlId, value));
}

KAVRIN_EXPORT uint32_t GetKAVRINHumidity(KavrinHandle h, double* humidity)
{
    EntryCall c("GetKAVRINHumidity", "%p", h);
    CAMERA_OR(FAIL);
    // A camera without the sensor leaves *humidity untouched, whereas the read fault below
    // overwrites it and then fails. Callers must therefore go by the return code and not by
    // whether the value changed.
    if (!humidity || !offers(cam, CAM_HUMIDITY_SENSOR))
        return c.done(FAIL);
    if (cam->profile().sensorReadFault) {
        *humidity = std::nan("");  // a broken read leaves garbage behind, as real cameras do
        return c.done(FAIL);
    }
    *humidity = cam->profile().humidity;
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t GetKAVRINPressure(KavrinHandle h, double* pressure)
{
    EntryCall c("GetKAVRINPressure", "%p", h);
    CAMERA_OR(FAIL);
    if (!pressure || !offers(cam, CAM_PRESSURE_SENSOR))
        return c.done(FAIL);
    // Unlike the humidity fault, which leaves NaN, this one leaves a finite number that passes an
    // isnan test. Only the return code or a range check reveals it.
    if (cam->profile().sensorReadFault) {
        *pressure = -1.0e308;
        return c.done(FAIL);
    }
    *pressure = cam->profile().pressure;
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t SetKAVRINDebayerOnOff(KavrinHandle h, uint8_t on)
{
    // The cast matches the %u format: a uint8_t passed through variable arguments would arrive as
    // an int. The same cast is used for the other 8 and 16 bit arguments.
    EntryCall c("SetKAVRINDebayerOnOff", "%p, %u", h, unsigned(on));
    CAMERA_OR(FAIL);
    return c.done(cam->setDebayer(on != 0));
}

// --- read modes and geometry -----------------------------------------------------------

#ifndef KAVRIN_SIM_WITHOUT_READMODE_COUNT
KAVRIN_EXPORT uint32_t GetKAVRINNumberOfReadModes(KavrinHandle h, uint32_t* count)
{
    EntryCall c("GetKAVRINNumberOfReadModes", "%p", h);
    CAMERA_OR(FAIL);
    if (!count)
        return c.done(FAIL);
    *count = uint32_t(cam->profile().readModes.size());
    return c.done(OK);
}
#endif

KAVRIN_EXPORT uint32_t GetKAVRINReadModeName(KavrinHandle h, uint32_t index, char* name)
{
    EntryCall c("GetKAVRINReadModeName", "%p, %u", h, index);
    CAMERA_OR(FAIL);
    const auto& modes = cam->profile().readModes;
    // With three modes the valid indices are 0 to 2, and an empty list rejects every index. The
    // name buffer must hold KAVRIN_READMODE_NAME_LEN bytes; a longer name is cut by copyText and
    // still terminated.
    if (!name || index >= modes.size())
        return c.done(FAIL);
    copyText(name, KAVRIN_READMODE_NAME_LEN, modes[index].name);
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t GetKAVRINReadModeResolution(KavrinHandle h, uint32_t index, uint32_t* width, uint32_t* height)
{
    EntryCall c("GetKAVRINReadModeResolution", "%p, %u", h, index);
    CAMERA_OR(FAIL);
    if (!width || !height)
        return c.done(FAIL);
    return c.done(cam->readModeResolution(index, width, height));
}

KAVRIN_EXPORT uint32_t GetKAVRINReadMode(KavrinHandle h, uint32_t* mode)
{
    EntryCall c("GetKAVRINReadMode", "%p", h);
    CAMERA_OR(FAIL);
    if (!mode)
        return c.done(FAIL);
    *mode = cam->currentReadMode();
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t SetKAVRINReadMode(KavrinHandle h, uint32_t mode)
{
    EntryCall c("SetKAVRINReadMode", "%p, %u", h, mode);
    CAMERA_OR(FAIL);
    return c.done(cam->setReadMode(mode));
}

KAVRIN_EXPORT uint32_t SetKAVRINStreamMode(KavrinHandle h, uint8_t mode)
{
    EntryCall c("SetKAVRINStreamMode", "%p, %u", h, unsigned(mode));
    CAMERA_OR(FAIL);
    return c.done(cam->setStreamMode(mode));
}

KAVRIN_EXPORT uint32_t SetKAVRINBinMode(KavrinHandle h, uint32_t binX, uint32_t binY)
{
    EntryCall c("SetKAVRINBinMode", "%p, %u, %u", h, binX, binY);
    CAMERA_OR(FAIL);
    return c.done(cam->setBinMode(binX, binY));
}

KAVRIN_EXPORT uint32_t SetKAVRINResolution(KavrinHandle h, uint32_t startX, uint32_t startY, uint32_t sizeX,
                                           uint32_t sizeY)
{
    EntryCall c("SetKAVRINResolution", "%p, %u, %u, %u, %u", h, startX, startY, sizeX, sizeY);
    CAMERA_OR(FAIL);
    bool rounded = false;
    const uint32_t result = cam->setResolution(startX, startY, sizeX, sizeY, &rounded);
    // Rounding does not make the call fail, so this trace line is how the entry tells the caller
    // that the frame starts elsewhere than asked. Nothing is traced when the resolution was
    // refused.
    if (result == KAVRIN_SUCCESS && rounded) {
        char line[200];
        // The message works out the rounded start itself by clearing the lowest bit: 101, 37 is
        // shown as 100, 36, and even values stay as they are. It must agree with the rounding in
        // setResolution. Even with four ten-digit numbers the text fits in the 200 bytes.
        std::snprintf(
            line, sizeof line,
            "libkavrin (simulated): SetKAVRINResolution: a colour frame starts on an even pixel, start %u, %u "
            "taken as %u, %u",
            startX, startY, startX & ~1u, startY & ~1u);
        lib().trace(line);
    }
    return c.done(result);
}

// The four pointers are checked before the area is fetched, so the caller gets either all four
// numbers or none.
KAVRIN_EXPORT uint32_t GetKAVRINEffectiveArea(KavrinHandle h, uint32_t* startX, uint32_t* startY, uint32_t* sizeX,
                                              uint32_t* sizeY)
{
    EntryCall c("GetKAVRINEffectiveArea", "%p", h);
    CAMERA_OR(FAIL);
    if (!startX || !startY || !sizeX || !sizeY)
        return c.done(FAIL);
    kavrin_sim::Rect r;
    cam->effectiveArea(&r);
    *startX = r.x;
    *startY = r.y;
    *sizeX = r.w;
    *sizeY = r.h;
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t GetKAVRINOverScanArea(KavrinHandle h, uint32_t* startX, uint32_t* startY, uint32_t* sizeX,
                                             uint32_t* sizeY)
{
    EntryCall c("GetKAVRINOverScanArea", "%p", h);
    CAMERA_OR(FAIL);
    if (!startX || !startY || !sizeX || !sizeY)
        return c.done(FAIL);
    kavrin_sim::Rect r;
    cam->overscanArea(&r);
    *startX = r.x;
    *startY = r.y;
    *sizeX = r.w;
    *sizeY = r.h;
    return c.done(OK);
}

// --- frames ------------------------------------------------------------------------

KAVRIN_EXPORT uint32_t ExpKAVRINSingleFrame(KavrinHandle h)
{
    EntryCall c("ExpKAVRINSingleFrame", "%p", h);
    CAMERA_OR(FAIL);
    return c.done(cam->startExposure());
}

KAVRIN_EXPORT double GetKAVRINReadingProgress(KavrinHandle h)
{
    EntryCall c("GetKAVRINReadingProgress", "%p", h);
    CAMERA_OR(0.0);
    return c.done(cam->readingProgress());
}

KAVRIN_EXPORT uint32_t CancelKAVRINExposingAndReadout(KavrinHandle h)
{
    EntryCall c("CancelKAVRINExposingAndReadout", "%p", h);
    CAMERA_OR(FAIL);
    return c.done(cam->cancel());
}

KAVRIN_EXPORT uint32_t GetKAVRINSingleFrame(KavrinHandle h, uint32_t* width, uint32_t* height, uint32_t* bpp,
                                            uint32_t* channels, uint8_t* buf)
{
    EntryCall c("GetKAVRINSingleFrame", "%p", h);
    // CAMERA_OR does not fit here, because it returns on an injected failure without touching the
    // camera. This entry needs the camera first so that the injected failure can also cancel the
    // exposure.
    auto cam = lib().camera(h);
    if (!cam)
        return c.done(FAIL);
    if (c.injected()) {
        cam->cancel();  // a failed read loses the exposure, as a broken transfer does
        return c.done(FAIL);
    }
    // Checked after the injection, so a call with a null pointer fails without cancelling, and the
    // exposure can still be fetched with proper arguments. The entry takes no buffer length: buf
    // has to be large enough for the frame.
    if (!width || !height || !bpp || !channels || !buf)
        return c.done(FAIL);
    return c.done(cam->getSingleFrame(width, height, bpp, channels, buf));
}

KAVRIN_EXPORT uint32_t BeginKAVRINLive(KavrinHandle h)
{
    EntryCall c("BeginKAVRINLive", "%p", h);
    CAMERA_OR(FAIL);
    return c.done(cam->beginLive());
}

KAVRIN_EXPORT uint32_t StopKAVRINLive(KavrinHandle h)
{
    EntryCall c("StopKAVRINLive", "%p", h);
    CAMERA_OR(FAIL);
    return c.done(cam->stopLive());
}

// Holds the journaled part of GetKAVRINLiveFrame. When it returns, the EntryCall and the reference
// to the camera are gone, so the caller's wait neither belongs to the journaled call nor holds the
// camera. The injected flag is passed out separately because the return value alone does not show
// an injected answer that claims success.
static uint32_t liveFrameOnce(KavrinHandle h, uint32_t* width, uint32_t* height, uint32_t* bpp, uint32_t* channels,
                              uint8_t* buf, bool* injected)
{
    EntryCall c("GetKAVRINLiveFrame", "%p", h);
    *injected = c.injected();
    CAMERA_OR(FAIL);
    if (!width || !height || !bpp || !channels || !buf)
        return c.done(FAIL);
    return c.done(cam->getLiveFrame(width, height, bpp, channels, buf));
}

KAVRIN_EXPORT uint32_t GetKAVRINLiveFrame(KavrinHandle h, uint32_t* width, uint32_t* height, uint32_t* bpp,
                                          uint32_t* channels, uint8_t* buf)
{
    // Callers ask again at once after "no frame"; every such answer (no stream,
    // a closed or unplugged camera, an injected failure, also one that claims
    // success) takes a little while, so they never spin a core.
    constexpr auto kNoFrameAnswer = std::chrono::milliseconds(10);
    // A steady clock, so that setting the system time cannot stretch or shorten the wait.
    const auto start = std::chrono::steady_clock::now();
    bool injected = false;
    const uint32_t r = liveFrameOnce(h, width, height, bpp, channels, buf, &injected);
    if (r != KAVRIN_SUCCESS || injected) {
        const auto spent = std::chrono::steady_clock::now() - start;
        // Only the rest of the 10 ms is waited: an answer that took 3 ms sleeps about 7 ms more,
        // one that took 12 ms returns at once. A real frame skips this block, so the stream is not
        // slowed down.
        if (spent < kNoFrameAnswer)
            std::this_thread::sleep_for(kNoFrameAnswer - spent);
    }
    return r;
}

KAVRIN_EXPORT uint32_t ControlKAVRINShutter(KavrinHandle h, uint8_t mode)
{
    EntryCall c("ControlKAVRINShutter", "%p, %u", h, unsigned(mode));
    CAMERA_OR(FAIL);
    return c.done(cam->setShutter(mode));
}

// --- filter wheel, display, guiding, triggers ---------------------------------------

KAVRIN_EXPORT uint32_t SendFourLine2KAVRINInterCamOled(KavrinHandle h, const char* line1, const char* line2,
                                                       const char* line3, const char* line4)
{
    // The lines go to the journal and nowhere else. Null lines are journaled as empty text and
    // accepted, and a camera needs no display for the call to succeed.
    EntryCall c("SendFourLine2KAVRINInterCamOled", "%p, \"%s\", \"%s\", \"%s\", \"%s\"", h, line1 ? line1 : "",
                line2 ? line2 : "", line3 ? line3 : "", line4 ? line4 : "");
    CAMERA_OR(FAIL);
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t SendOrder2KAVRINCFW(KavrinHandle h, const char* order, uint32_t length)
{
    // The order need not end in a zero, so the precision limits how far it is read: length 1
    // prints one character, length 40 prints 16, and a null order prints none. The cast is needed
    // because the * precision takes an int. The wheel gets the full length.
    EntryCall c("SendOrder2KAVRINCFW", "%p, \"%.*s\", %u", h, order ? int(std::min<uint32_t>(length, 16)) : 0,
                order ? order : "", length);
    CAMERA_OR(FAIL);
    if (!order)
        return c.done(FAIL);
    return c.done(cam->cfwOrder(order, length));
}

// The parameter named status hides the status() helper inside this function, so a call to the
// helper here would not compile.
KAVRIN_EXPORT uint32_t GetKAVRINCFWStatus(KavrinHandle h, char* status)
{
    EntryCall c("GetKAVRINCFWStatus", "%p", h);
    CAMERA_OR(FAIL);
    if (!status)
        return c.done(FAIL);
    return c.done(cam->cfwStatus(status));
}

KAVRIN_EXPORT uint32_t IsKAVRINCFWPlugged(KavrinHandle h)
{
    EntryCall c("IsKAVRINCFWPlugged", "%p", h);
    CAMERA_OR(FAIL);
    // Two things must hold: the camera offers a wheel port, and a wheel is on it at the moment.
    // The wheel is asked only when the port exists.
    return c.done(status(offers(cam, CONTROL_CFWPORT) && cam->device().wheel.plugged()));
}

// Takes no handle and does not look at whether the resources are initialised; it does nothing but
// succeed unless a failure is injected.
KAVRIN_EXPORT uint32_t OSXInitKAVRINFirmware(void)
{
    EntryCall c("OSXInitKAVRINFirmware", nullptr);
    return c.done(c.injected() ? FAIL : OK);
}

KAVRIN_EXPORT uint32_t SetKAVRINFineTone(KavrinHandle h, uint8_t a, uint8_t b, uint8_t cc, uint32_t d)
{
    EntryCall c("SetKAVRINFineTone", "%p, %u, %u, %u, %u", h, unsigned(a), unsigned(b), unsigned(cc), d);
    CAMERA_OR(FAIL);
    // Checked before storing, so a refused call does not replace the values of the last successful
    // one.
    if (!offers(cam, CAM_FINE_TONE))
        return c.done(FAIL);
    cam->setFineTone(a, b, cc, d);
    return c.done(OK);
}

#ifndef KAVRIN_SIM_WITHOUT_IMAGE_OSD
// Only the mode is checked: 0 to 2 succeed and 3 or more fail. The mode is not stored, and no
// control is asked whether the camera supports it.
KAVRIN_EXPORT uint32_t EnableKAVRINImageOSD(KavrinHandle h, uint32_t mode)
{
    EntryCall c("EnableKAVRINImageOSD", "%p, %u", h, mode);
    CAMERA_OR(FAIL);
    return c.done(status(mode <= 2));  // off, hardware frame counter, GPS data
}
#endif

KAVRIN_EXPORT uint32_t TestKAVRINPIDParas(KavrinHandle h, double p, double i, double d)
{
    EntryCall c("TestKAVRINPIDParas", "%p, %g, %g, %g", h, p, i, d);
    CAMERA_OR(FAIL);
    // The three values are only journaled. Success means that the camera has a target temperature
    // control, not that its cooling changed.
    return c.done(status(offers(cam, CONTROL_TARGET_TEMPERATURE)));
}

KAVRIN_EXPORT uint32_t CheckPHD2Status(char* text)
{
    EntryCall c("CheckPHD2Status", nullptr);
    if (c.injected() || !text)
        return c.done(FAIL);
    // Being disconnected is not a failure: the call succeeds and reports it as text. The caller's
    // buffer must hold KAVRIN_PHD2_STATUS_LEN bytes, and a longer status is cut.
    copyText(text, KAVRIN_PHD2_STATUS_LEN, lib().phd2Connected ? lib().phd2Status() : "Disconnected");
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t Connect2PHD2(void)
{
    EntryCall c("Connect2PHD2", nullptr);
    // Without a guider configured there is nobody to answer, as on a real desk.
    if (c.injected() || !lib().initialised() || !lib().phd2Running())
        return c.done(FAIL);
    // This flag is what the status, dither and pause entries go by. They do not ask again whether
    // the guider is running, so once set it holds for them until it is cleared, for instance by
    // DisConnect2PHD2.
    lib().phd2Connected = true;
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t DisConnect2PHD2(void)
{
    EntryCall c("DisConnect2PHD2", nullptr);
    if (c.injected())
        return c.done(FAIL);
    // Disconnecting without a connection also succeeds, since the flag is simply cleared.
    lib().phd2Connected = false;
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t ControlPHD2Dither(void)
{
    EntryCall c("ControlPHD2Dither", nullptr);
    // Answers only whether a dither order would be taken. No dither is started here, and the pause
    // entry likewise does not store its argument.
    return c.done(status(!c.injected() && lib().phd2Connected));
}

KAVRIN_EXPORT uint32_t PausePHD2Dither(uint8_t pause)
{
    EntryCall c("PausePHD2Dither", "%u", unsigned(pause));
    return c.done(status(!c.injected() && lib().phd2Connected));
}

KAVRIN_EXPORT void EnableKAVRINMessage(uint8_t on)
{
    EntryCall c("EnableKAVRINMessage", "%u", unsigned(on));
    // A void entry cannot report a failure, so an injected one shows only in its effect: the
    // setting keeps its old value. The callback registrations below behave the same way and keep
    // the earlier callback.
    if (!c.injected())
        lib().messagesOn = on != 0;
    c.done();
}

KAVRIN_EXPORT void EnableKAVRINMessageTest(uint8_t on)
{
    EntryCall c("EnableKAVRINMessageTest", "%u", unsigned(on));
    if (!c.injected())
        lib().messageTestOn = on != 0;
    c.done();
}

// Each kind of event has one slot, so a new callback replaces the earlier one and null clears it.
// This one is separate from the plug-in and unplug slots, so setting one of the three leaves the
// other two alone. The resources need not be initialised to register.
KAVRIN_EXPORT void RegisterPnpEvent(KavrinPnpEventExFunc callback)
{
    EntryCall c("RegisterPnpEvent", "%s", callback ? "set" : "null");
    if (!c.injected())
        lib().onPnpEx = callback;
    c.done();
}

KAVRIN_EXPORT void RegisterTransferEventError(KavrinTransferErrorFunc callback)
{
    EntryCall c("RegisterTransferEventError", "%s", callback ? "set" : "null");
    if (!c.injected())
        lib().onTransferError = callback;
    c.done();
}

KAVRIN_EXPORT void RegisterPnpEventIn(KavrinPnpEventInFunc callback)
{
    EntryCall c("RegisterPnpEventIn", "%s", callback ? "set" : "null");
    if (!c.injected())
        lib().onPnpIn = callback;
    c.done();
}

KAVRIN_EXPORT void RegisterPnpEventOut(KavrinPnpEventOutFunc callback)
{
    EntryCall c("RegisterPnpEventOut", "%s", callback ? "set" : "null");
    if (!c.injected())
        lib().onPnpOut = callback;
    c.done();
}

KAVRIN_EXPORT void RegisterDataEventSingle(KavrinDataEventSingleFunc callback)
{
    EntryCall c("RegisterDataEventSingle", "%s", callback ? "set" : "null");
    if (!c.injected())
        lib().onSingle = callback;
    c.done();
}

KAVRIN_EXPORT void RegisterDataEventLive(KavrinDataEventLiveFunc callback)
{
    EntryCall c("RegisterDataEventLive", "%s", callback ? "set" : "null");
    if (!c.injected())
        lib().onLive = callback;
    c.done();
}

KAVRIN_EXPORT uint32_t ControlKAVRINGuide(KavrinHandle h, uint32_t direction, uint32_t durationMs)
{
    EntryCall c("ControlKAVRINGuide", "%p, %u, %u", h, direction, durationMs);
    CAMERA_OR(FAIL);
    // Directions 0 to 3 are accepted and 4 or more fail. The duration is journaled but not waited
    // for, so the call returns at once.
    return c.done(status(direction <= 3));
}

// --- maintenance ---------------------------------------------------------------------

KAVRIN_EXPORT uint32_t KAVRINSensorPhaseReTrain(KavrinHandle h)
{
    EntryCall c("KAVRINSensorPhaseReTrain", "%p", h);
    CAMERA_OR(FAIL);
    return c.done(status(offers(cam, CAM_SensorPhaseReTrain)));
}

KAVRIN_EXPORT uint32_t KAVRINReadInitConfigFlash(KavrinHandle h, uint8_t* buf)
{
    EntryCall c("KAVRINReadInitConfigFlash", "%p", h);
    CAMERA_OR(FAIL);
    if (!buf)
        return c.done(FAIL);
    auto& d = cam->device();
    // Reading and erasing take the same lock, so a read running beside an erase gets the block
    // either before or after it, never half erased. The copy covers the whole flash array, and buf
    // must have room for it.
    std::lock_guard<std::mutex> lock(d.flashMutex);
    std::memcpy(buf, d.flash.data(), d.flash.size());
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t KAVRINResetFlashULVOError(KavrinHandle h)
{
    EntryCall c("KAVRINResetFlashULVOError", "%p", h);
    CAMERA_OR(FAIL);
    return c.done(status(offers(cam, CAM_Sensor_ULVO_Status)));
}

KAVRIN_EXPORT uint32_t KAVRINSetFlashInitPWM(KavrinHandle h, uint8_t pwm)
{
    EntryCall c("KAVRINSetFlashInitPWM", "%p, %u", h, unsigned(pwm));
    CAMERA_OR(FAIL);
    return c.done(status(offers(cam, CAM_Sensor_ULVO_Status)));
}

KAVRIN_EXPORT uint32_t KAVRINEraseInitConfigFlash(KavrinHandle h)
{
    EntryCall c("KAVRINEraseInitConfigFlash", "%p", h);
    CAMERA_OR(FAIL);
    // Erasing needs the ULVO status control, while reading the flash does not. A refused erase
    // leaves the contents as they were.
    if (!offers(cam, CAM_Sensor_ULVO_Status))
        return c.done(FAIL);
    auto& d = cam->device();
    std::lock_guard<std::mutex> lock(d.flashMutex);
    d.flash.fill(0xFF);  // erased flash reads as all ones until written again
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t KAVRINTestFlashULVOError(KavrinHandle h)
{
    EntryCall c("KAVRINTestFlashULVOError", "%p", h);
    CAMERA_OR(FAIL);
    return c.done(status(offers(cam, CAM_Sensor_ULVO_Status)));
}

KAVRIN_EXPORT uint32_t KAVRINGetDebugDataD3(KavrinHandle h, uint8_t* buf)
{
    EntryCall c("KAVRINGetDebugDataD3", "%p", h);
    CAMERA_OR(FAIL);
    if (!buf)
        return c.done(FAIL);
    // Fills the block with a pattern that differs from byte to byte: 0xD3, 0xD2, 0xD1 for i = 0,
    // 1, 2. A caller that reads the wrong offset therefore gets a recognisably different value.
    // The buffer must hold KAVRIN_FLASH_BLOCK_LEN bytes.
    for (int i = 0; i < KAVRIN_FLASH_BLOCK_LEN; ++i)
        buf[i] = uint8_t(0xD3 ^ i);
    // These two bytes must be set after the loop, which would otherwise overwrite them with the
    // pattern. The casts keep one byte each, so the profile's values should lie in 0 to 255.
    buf[62] = uint8_t(cam->profile().debugD3[0]);  // the power reading "P"
    buf[63] = uint8_t(cam->profile().debugD3[1]);  // the power chip monitor
    return c.done(OK);
}

// A camera without the trigger control answers with success and a count of 0, whereas asking it
// for a name or selecting an interface fails.
KAVRIN_EXPORT uint32_t GetKAVRINTrigerInterfaceNumber(KavrinHandle h, uint32_t* count)
{
    EntryCall c("GetKAVRINTrigerInterfaceNumber", "%p", h);
    CAMERA_OR(FAIL);
    if (!count)
        return c.done(FAIL);
    *count = offers(cam, CAM_TRIGGER) ? uint32_t(cam->profile().triggerInterfaces.size()) : 0;
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t GetKAVRINTrigerInterfaceName(KavrinHandle h, uint32_t index, char* name)
{
    EntryCall c("GetKAVRINTrigerInterfaceName", "%p, %u", h, index);
    CAMERA_OR(FAIL);
    const auto& names = cam->profile().triggerInterfaces;
    if (!name || !offers(cam, CAM_TRIGGER) || index >= names.size())
        return c.done(FAIL);
    // A name that fills the whole buffer comes without a terminating zero.
    const std::string& n = names[index];
    // The longest name that still gets its ending zero has KAVRIN_TRIGGER_NAME_LEN - 1 characters.
    // From KAVRIN_TRIGGER_NAME_LEN on the buffer is filled completely, so callers must limit their
    // reading to that length instead of searching for a zero.
    if (n.size() >= KAVRIN_TRIGGER_NAME_LEN)
        std::memcpy(name, n.data(), KAVRIN_TRIGGER_NAME_LEN);
    else
        copyText(name, KAVRIN_TRIGGER_NAME_LEN, n);
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t SetKAVRINTrigerInterface(KavrinHandle h, uint32_t index)
{
    EntryCall c("SetKAVRINTrigerInterface", "%p, %u", h, index);
    CAMERA_OR(FAIL);
    // The index is checked against the profile's list but not stored, so choosing an interface
    // changes nothing that a later call could read back.
    return c.done(status(offers(cam, CAM_TRIGGER) && index < cam->profile().triggerInterfaces.size()));
}

KAVRIN_EXPORT uint32_t SetKAVRINTrigerFunction(KavrinHandle h, uint8_t on)
{
    EntryCall c("SetKAVRINTrigerFunction", "%p, %u", h, unsigned(on));
    CAMERA_OR(FAIL);
    return c.done(status(offers(cam, CAM_TRIGGER)));
}

KAVRIN_EXPORT uint32_t SetKAVRINTrigerMode(KavrinHandle h, uint32_t mode)
{
    EntryCall c("SetKAVRINTrigerMode", "%p, %u", h, mode);
    CAMERA_OR(FAIL);
    return c.done(status(offers(cam, CAM_TRIGGER)));
}

KAVRIN_EXPORT uint32_t EnableKAVRINTrigerOut(KavrinHandle h)
{
    EntryCall c("EnableKAVRINTrigerOut", "%p", h);
    CAMERA_OR(FAIL);
    // The trigger output is a capability of its own: a camera may offer the trigger input and
    // still fail here.
    return c.done(status(offers(cam, CAM_TRIGGER_OUT)));
}

KAVRIN_EXPORT void OutputKAVRINDebug(const char* text)
{
    // The journal takes at most 200 characters of the text, while trace gets the caller's pointer
    // unchanged.
    EntryCall c("OutputKAVRINDebug", "\"%.200s\"", text ? text : "(null)");
    if (!c.injected())
        lib().trace(text);
    c.done();
}

KAVRIN_EXPORT uint32_t KAVRINVendRequestRead(KavrinHandle h, uint8_t request, uint16_t value, uint16_t index,
                                             uint32_t length, uint8_t* buf)
{
    EntryCall c("KAVRINVendRequestRead", "%p, %u, %u, %u, %u", h, unsigned(request), unsigned(value), unsigned(index),
                length);
    CAMERA_OR(FAIL);
    // Limits how much one call may write. A null buffer fails even for length 0, although the
    // write entry accepts that combination.
    if (!buf || length > 4096)
        return c.done(FAIL);
    // Each byte depends on the request, the index and its position, reduced to 8 bits: request 2,
    // index 254 and i = 1 add up to 257 and give 1. The value argument does not enter into it.
    for (uint32_t i = 0; i < length; ++i)
        buf[i] = uint8_t(request + index + i);
    return c.done(OK);
}

KAVRIN_EXPORT uint32_t KAVRINVendRequestWrite(KavrinHandle h, uint8_t request, uint16_t value, uint16_t index,
                                              uint32_t length, uint8_t* buf)
{
    EntryCall c("KAVRINVendRequestWrite", "%p, %u, %u, %u, %u", h, unsigned(request), unsigned(value), unsigned(index),
                length);
    CAMERA_OR(FAIL);
    // The data is neither read nor kept. A null buffer is accepted only when there is nothing to
    // send.
    return c.done(status(buf != nullptr || length == 0));
}

KAVRIN_EXPORT uint32_t KAVRINI2CTwoWrite(KavrinHandle h, uint16_t address, uint16_t value)
{
    EntryCall c("KAVRINI2CTwoWrite", "%p, %u, %u", h, unsigned(address), unsigned(value));
    CAMERA_OR(FAIL);
    cam->i2cWrite(address, value);
    return c.done(OK);
}

KAVRIN_EXPORT uint16_t KAVRINI2CTwoRead(KavrinHandle h, uint16_t address)
{
    EntryCall c("KAVRINI2CTwoRead", "%p, %u", h, unsigned(address));
    // Failure reads as 0, which is also what a register that was never written gives, so callers
    // cannot tell them apart by the value.
    CAMERA_OR(uint16_t(0));
    return c.done(cam->i2cRead(address));
}

// --- GPS -------------------------------------------------------------------------

#define GPS_ENTRY_BODY()                                                                                               \
    CAMERA_OR(FAIL);                                                                                                   \
    return c.done(status(offers(cam, CAM_GPS_SWITCH)))

// The frequency is only journaled; the answer depends on whether the camera has the GPS control.
// The same holds for the entries below that use GPS_ENTRY_BODY. That macro ends in a return, so
// code that has to run after the check cannot follow it.
KAVRIN_EXPORT uint32_t SetKAVRINGPSVCOXFreq(KavrinHandle h, uint32_t frequency)
{
    EntryCall c("SetKAVRINGPSVCOXFreq", "%p, %u", h, frequency);
    GPS_ENTRY_BODY();
}

KAVRIN_EXPORT uint32_t SetKAVRINGPSLedCalMode(KavrinHandle h, uint8_t on)
{
    EntryCall c("SetKAVRINGPSLedCalMode", "%p, %u", h, unsigned(on));
    GPS_ENTRY_BODY();
}

KAVRIN_EXPORT uint32_t SetKAVRINGPSLedCal(KavrinHandle h, uint32_t position, uint32_t width)
{
    EntryCall c("SetKAVRINGPSLedCal", "%p, %u, %u", h, position, width);
    GPS_ENTRY_BODY();
}

KAVRIN_EXPORT uint32_t SetKAVRINGPSPOSA(KavrinHandle h, uint8_t isSlave, uint32_t position, uint32_t width)
{
    EntryCall c("SetKAVRINGPSPOSA", "%p, %u, %u, %u", h, unsigned(isSlave), position, width);
    GPS_ENTRY_BODY();
}

KAVRIN_EXPORT uint32_t SetKAVRINGPSPOSB(KavrinHandle h, uint8_t isSlave, uint32_t position, uint32_t width)
{
    EntryCall c("SetKAVRINGPSPOSB", "%p, %u, %u, %u", h, unsigned(isSlave), position, width);
    GPS_ENTRY_BODY();
}

KAVRIN_EXPORT uint32_t SetKAVRINGPSMasterSlave(KavrinHandle h, uint8_t isSlave)
{
    EntryCall c("SetKAVRINGPSMasterSlave", "%p, %u", h, unsigned(isSlave));
    GPS_ENTRY_BODY();
}

KAVRIN_EXPORT uint32_t SetKAVRINGPSSlaveModeParameter(KavrinHandle h, uint32_t targetSeconds, uint32_t a, uint32_t b,
                                                      uint32_t cc, uint32_t exposureUs)
{
    EntryCall c("SetKAVRINGPSSlaveModeParameter", "%p, %u, %u, %u, %u, %u", h, targetSeconds, a, b, cc, exposureUs);
    CAMERA_OR(FAIL);
    // Written out instead of using GPS_ENTRY_BODY, because the clock must be set between the check
    // and the return. Of the five parameters only targetSeconds takes effect; the others are
    // journaled. A camera without GPS keeps its clock unchanged.
    if (!offers(cam, CAM_GPS_SWITCH))
        return c.done(FAIL);
    // The heads' times count on from the slave-mode time.
    cam->device().gpsClock.setSlaveTime(targetSeconds);
    return c.done(OK);
}

}  // extern "C"

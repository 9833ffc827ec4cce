#pragma once
// Camera profiles of the simulator: everything that makes one simulated camera
// model differ from another (identity, read modes, controls, accessories,
// timing, sensor physics). Profiles are plain data; the built-in ones can be
// combined and overridden field by field through the JSON configuration.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "scene/scene.h"

namespace kavrin_sim {

struct Rect {
    uint32_t x = 0, y = 0, w = 0, h = 0;
};

struct ReadModeSpec {
    std::string name;
    uint32_t width = 0;  // full read-out at binning 1, overscan included
    uint32_t height = 0;
    Rect effective;  // light-sensitive area; starts inside the full frame, may reach past its edge
    Rect overscan;   // reported overscan area (may be empty on CMOS), as loose as the effective one
};

// One control: a numeric range with a current value. A control that is not in
// a profile's map does not exist on that camera.
struct ControlSpec {
    double min = 0, max = 1, step = 1, value = 0;
    bool readOnly = false;
};

enum class FlashContent { Valid, Empty00, EmptyFF, Corrupt };

struct Profile {
    std::string profile;  // built-in name this one started from
    std::string model;
    std::string serial;

    std::vector<uint8_t> fwVersion;  // date bytes: year nibble and month nibble, day
    std::array<uint8_t, 4> fpgaVersionA {{1, 2, 3, 4}};
    std::array<uint8_t, 4> fpgaVersionB {{1, 0, 0, 7}};
    std::array<uint32_t, 4> sdkVersion {{2024, 6, 18, 1}};
    uint32_t buildNumber = 240618;
    bool superSpeed = true;  // USB 3
    uint32_t connectionStatus = 1;
    uint32_t expStartResult = 0;  // 0 or KAVRIN_EXP_STARTED_NOWAIT

    FlashContent flash = FlashContent::Valid;
    bool coolingLimited = false;  // flash byte 15 = 1

    double pixelWidthUm = 3.76, pixelHeightUm = 3.76;
    uint32_t chipBpp = 16;
    // Image size that GetKAVRINChipInfo reports; unset: the current read mode's.
    // Some cameras answer a size that differs from every read mode.
    std::optional<std::array<uint32_t, 2>> chipSize;
    int bayerPattern = 0;  // 0 mono, 1 GBRG, 2 GRBG, 3 BGGR, 4 RGGB
    // Raw answer to the colour query (CAM_COLOR) of a colour camera; unset: the
    // pattern. Real cameras have answered values outside 1 to 4.
    std::optional<uint32_t> colourAnswer;

    std::vector<ReadModeSpec> readModes;
    std::map<uint32_t, ControlSpec> controls;

    double ambientC = 20.0;                      // sensor temperature with the cooler off
    double coolingDeltaC = 40.0;                 // how far below ambient full cooler power reaches
    double humidity = 34.5;                      // percent, when the sensor exists (id 62)
    double pressure = 1013.2;                    // millibar, when the sensor exists (id 63)
    bool cfwPlugged = true;                      // a wheel sits on the port (id 17)
    double cfwSecondsPerSlot = 0.4;              // one slot step of the wheel (divided by the time scale)
    double gpsLatitude = 47.376887;              // degrees, north positive: where the GPS head says the camera is
    double gpsLongitude = -8.541694;             // degrees, east positive
    std::vector<std::string> triggerInterfaces;  // each at most 40 bytes; one of 40 comes without its zero
    // Cooler and sensors over time: the sensor follows the cooler power with
    // this time constant in simulated seconds (0: at once).
    double coolerTimeConstantS = 60.0;
    // Humidity and pressure reads fail and leave garbage in the caller's value.
    bool sensorReadFault = false;
    // Sensor registers (I2C) as the camera starts: address, value.
    std::map<uint16_t, uint16_t> registers;
    // Bytes 62 and 63 of the D3 debug block, as signed values.
    std::array<int8_t, 2> debugD3 {{64, -3}};

    // Timing
    double maxFps = 30;                                   // live frame-rate cap
    std::array<double, 2> readoutMpixPerS {{8.0, 24.0}};  // single-frame read-out, normal and high speed
    double bandwidthMBps = 320;                           // USB payload rate at traffic 0
    // Live frames rendered once when a stream starts and then delivered in
    // turn, so that the live rate measures the caller's path rather than the
    // renderer; 0 renders every frame. Control, binning and region changes
    // during the stream do not reach the ring.
    int liveRing = 0;
    // Live frames the camera holds until they are read, oldest first; a full
    // buffer loses its oldest frame. 1 keeps only the newest frame.
    int liveQueue = 1;

    // Sensor physics handed to the scene renderer
    double fwhmPixels = 2.5;
    double readNoiseE = 3.0;
    double fullWellE = 50000;
    double darkCurrentE = 0.02;
    double skyRateE = 5.0;
    uint32_t starCount = 400;
    uint32_t hotPixelCount = 60;
    double focus = 0;  // focus offset: 0 sharp, larger magnitudes widen the stars (the test focuser adds to it)
    uint64_t seed = 1;
    // How the sensor bins (charge on a CCD, sum or average of the numbers on
    // CMOS), the serial register's well for charge binning (0: twice the
    // pixel's), and the flaws calibration frames correct.
    BinningMode binning = BinningMode::Charge;
    double serialWellE = 0;
    SensorDefects defects;

    std::string id() const;  // "MODEL-SERIAL", cut to 63 characters
    bool has(uint32_t control) const { return controls.count(control) != 0; }
};

// Names of the built-in profiles, in a stable order.
const std::vector<std::string>& builtinProfileNames();
// A built-in profile by name; false when there is none of that name.
bool builtinProfile(const std::string& name, Profile* out);

void to_json(nlohmann::json& j, const Profile& p);
void from_json(const nlohmann::json& j, Profile& p);

// Control id from a name such as "CONTROL_GAIN" or a decimal id; -1 when unknown.
int controlIdFromName(const std::string& name);

struct SimConfig {
    std::vector<Profile> cameras;
    std::optional<uint64_t> seed;           // top-level seed: camera i sees the sky of seed + i
    bool phd2Running = false;               // a guider answers Connect2PHD2
    std::string phd2Status = "SettleDone";  // CheckPHD2Status while linked
};

// Parses a configuration text: a list of cameras (or an object with "cameras")
// each naming a built-in profile and overriding any of its fields. Returns
// false with a reason in *error on any fault, so a typo never goes unnoticed.
bool parseConfig(const std::string& text, SimConfig* out, std::string* error);
// One camera object as it would stand at `place` (0 first) of such a list:
// the serial suffix and seed offset of that place, and `seed` when the list
// has a top-level seed.
bool parseCameraEntry(const std::string& text, size_t place, std::optional<uint64_t> seed, Profile* out,
                      std::string* error);
// Reads and parses the file; a missing path gives the default configuration.
bool loadConfigFile(const std::string& path, SimConfig* out, std::string* error);
// One camera of the cooled monochrome profile.
SimConfig defaultConfig();

}  // namespace kavrin_sim

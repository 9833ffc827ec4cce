/*
 * Turns JSON text into validated camera profiles. Each entry starts from a built-in profile, which
 * is written out as JSON, overlaid with the entry's fields as a merge patch and read back by
 * from_json(), where the range checks sit. to_json() therefore also defines which fields exist: a
 * new Profile field has to be added to both functions, or an override of it is refused or lost.
 * Helpers report bad input by throwing, and parseConfig() and parseCameraEntry() turn this into
 * false and a message.
 */
#include "simProfile.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "kavrin.h"
#include "scene/sceneModel.h"
#include "simDefects.h"

using nlohmann::json;

namespace kavrin_sim {

// The cut leaves room for the terminating zero in a buffer of KAVRIN_ID_LEN bytes. Duplicate
// checks compare the cut form, so two long names that differ only past the cut count as the same
// camera.
std::string Profile::id() const
{
    std::string s = model + "-" + serial;
    if (s.size() > KAVRIN_ID_LEN - 1)
        s.resize(KAVRIN_ID_LEN - 1);
    return s;
}

namespace {

ControlSpec range(double min, double max, double step, double value, bool readOnly = false)
{
    ControlSpec c;
    c.min = min;
    c.max = max;
    c.step = step;
    c.value = value;
    c.readOnly = readOnly;
    return c;
}

// A switch the caller may set: 0 or 1.
ControlSpec flag(double value = 1)
{
    return range(0, 1, 1, value);
}
// A capability the caller can only query.
ControlSpec cap()
{
    return range(0, 1, 1, 1, true);
}

// Called before a profile sets its own entries, so that a profile can replace one of these by
// assigning it again.
void addCommonControls(Profile& p)
{
    p.controls[CONTROL_EXPOSURE] = range(10, 3600000000.0, 1, 20000);
    // Minimum, maximum, step and starting value, in this order.
    p.controls[CONTROL_TRANSFERBIT] = range(8, 16, 8, 16);
    p.controls[CONTROL_TEMPERATURE_READING] = range(-60, 60, 0.1, 20, true);
    p.controls[CAM_BIN1X1MODE] = cap();
    p.controls[CAM_BIN2X2MODE] = cap();
    p.controls[CAM_BIN3X3MODE] = cap();
    p.controls[CAM_BIN4X4MODE] = cap();
    p.controls[CAM_8BITS] = cap();
    p.controls[CAM_16BITS] = cap();
}

Profile cooledMono()
{
    Profile p;
    p.profile = "cooled-mono";
    p.model = "KV16000 Pro";
    p.serial = "A1B2C3D4";
    p.fwVersion = {0x4A, 0x05};
    p.pixelWidthUm = p.pixelHeightUm = 9.0;
    // Each mode gives name, width, height, effective area and overscan area, the areas as x, y, w,
    // h. In the first mode the effective area covers columns 40 to 4135 of 4144, and the overscan
    // is the first 32 columns over the full height.
    p.readModes = {
        {"PhotoGraphic", 4144, 4128, {40, 16, 4096, 4096}, {0, 0, 32, 4128}},
        {"HighGainMode", 4128, 4112, {24, 8, 4096, 4096}, {0, 0, 16, 4112}},
        {"Bin2x2Mode", 2072, 2064, {20, 8, 2048, 2048}, {0, 0, 16, 2064}},
    };
    addCommonControls(p);
    p.controls[CONTROL_GAIN] = range(0, 100, 1, 10);
    p.controls[CONTROL_OFFSET] = range(0, 255, 1, 30);
    p.controls[CONTROL_SPEED] = range(0, 1, 1, 0);
    p.controls[CONTROL_USBTRAFFIC] = range(0, 60, 1, 30);
    p.controls[CONTROL_PWM_READING] = range(0, 255, 1, 0, true);
    p.controls[CONTROL_MANULPWM] = range(0, 255, 1, 0);
    // The seven values from 48 to 54 match the 7 slots that CONTROL_CFWSLOTSNUM reports below;
    // change both together.
    p.controls[CONTROL_CFWPORT] = range(48, 54, 1, 48);
    p.controls[CONTROL_TARGET_TEMPERATURE] = range(-50, 50, 0.5, 0);
    p.controls[CAM_MECH_SHUTTER] = cap();
    // Every id the header numbers between these two gets a switch, so this loop depends on their
    // numeric order.
    for (uint32_t id = CAM_TRIGGER; id <= CAM_SLOW_DOWNLOAD; ++id)
        p.controls[id] = flag(0);
    p.controls[CAM_GPS_SWITCH] = flag(0);
    p.controls[CONTROL_CFWSLOTSNUM] = range(0, 16, 1, 7, true);
    p.controls[CAM_HUMIDITY_SENSOR] = cap();
    p.controls[CAM_PRESSURE_SENSOR] = cap();
    p.controls[CONTROL_SensorChamberCyclePUMB] = flag(0);
    p.controls[CAM_Sensor_ULVO_Status] = range(0, 1, 1, 0, true);  // flash status word
    p.controls[CAM_SensorPhaseReTrain] = cap();
    p.controls[CAM_TRIGGER_OUT] = cap();
    p.controls[CONTROL_GLOBAL_RESET] = flag(0);
    p.triggerInterfaces = {"Internal", "External TTL", "Software"};
    // Chip temperature reference registers and reading (they give 62.5 degrees).
    p.registers = {{12486, 1000}, {12488, 900}, {12466, 950}};
    p.maxFps = 5;
    p.readoutMpixPerS = {{8.0, 24.0}};
    p.readNoiseE = 5.0;
    p.fullWellE = 80000;
    p.darkCurrentE = 0.05;
    p.fwhmPixels = 2.8;
    p.binning = BinningMode::Charge;
    // Worked out once, here 160000. An override of fullWellE alone does not move it, because the
    // number itself goes into the JSON that the override is merged into.
    p.serialWellE = 2 * p.fullWellE;
    p.defects = typicalCcdDefects();
    return p;
}

Profile colourCmos()
{
    Profile p;
    p.profile = "colour-cmos";
    p.model = "KV678C";
    p.serial = "C0FFEE01";
    p.fwVersion = {0x59, 0x14};
    p.fpgaVersionA = {{2, 1, 0, 9}};
    p.fpgaVersionB = {{2, 1, 0, 3}};
    p.pixelWidthUm = p.pixelHeightUm = 2.0;
    // Any value but 0 makes this a colour camera, which is also what permits a colourAnswer
    // override.
    p.bayerPattern = 4;
    // The effective area is the whole frame in each mode, and an area of four zeros means no
    // overscan.
    p.readModes = {
        {"Normal", 3840, 2160, {0, 0, 3840, 2160}, {0, 0, 0, 0}},
        {"LowNoise", 3840, 2160, {0, 0, 3840, 2160}, {0, 0, 0, 0}},
        {"HighSpeed", 1920, 1080, {0, 0, 1920, 1080}, {0, 0, 0, 0}},
    };
    addCommonControls(p);
    p.controls[CONTROL_BRIGHTNESS] = range(-1.5, 1.5, 0.1, 0);
    p.controls[CONTROL_CONTRAST] = range(-1.5, 1.5, 0.1, 0);
    p.controls[CONTROL_WBR] = range(0, 255, 1, 32);
    p.controls[CONTROL_WBB] = range(0, 255, 1, 32);
    p.controls[CONTROL_WBG] = range(0, 255, 1, 32);
    p.controls[CONTROL_GAMMA] = range(0.1, 3.0, 0.1, 1.0);
    p.controls[CONTROL_GAIN] = range(0, 500, 1, 50);
    p.controls[CONTROL_OFFSET] = range(0, 255, 1, 20);
    p.controls[CONTROL_SPEED] = range(0, 2, 1, 0);
    p.controls[CONTROL_USBTRAFFIC] = range(0, 100, 1, 0);
    p.controls[CONTROL_AMPV] = flag(0);
    p.controls[CONTROL_DDR] = flag(1);
    p.controls[CAM_TRIGGER] = flag(0);
    p.controls[CAM_CHIP_TEMP_SENSOR] = flag(0);
    // A name of the whole 40 bytes comes without a terminating zero, as on real cameras.
    p.triggerInterfaces = {"Internal", "External TTL", "Opto-isolated external trigger input #02"};
    p.maxFps = 60;
    p.readoutMpixPerS = {{200.0, 400.0}};
    p.readNoiseE = 1.5;
    p.fullWellE = 12000;
    p.darkCurrentE = 0.01;
    p.fwhmPixels = 3.5;
    p.binning = BinningMode::DigitalAverage;
    p.defects = typicalCmosDefects();
    return p;
}

Profile largeSensor()
{
    // Starts as a copy, so controls, registers, triggers, noise figures and whatever else is not
    // set below follow changes made to cooledMono().
    Profile p = cooledMono();
    p.profile = "large-sensor";
    p.model = "KV61M";
    p.serial = "L4RGE001";
    p.pixelWidthUm = p.pixelHeightUm = 3.76;
    // Replaces all three modes of the copy. The effective area ends exactly at the right edge: 40
    // + 9536 = 9576.
    p.readModes = {
        {"PhotoGraphic", 9576, 6388, {40, 26, 9536, 6336}, {0, 0, 32, 6388}},
    };
    p.readoutMpixPerS = {{30.0, 60.0}};
    p.maxFps = 2;
    p.starCount = 1500;
    p.hotPixelCount = 200;
    return p;
}

// The words must match those in flashFromName(), since every profile passes through both on its
// way through the merge.
const char* flashName(FlashContent f)
{
    switch (f) {
    case FlashContent::Valid: return "valid";
    case FlashContent::Empty00: return "empty00";
    case FlashContent::EmptyFF: return "emptyFF";
    case FlashContent::Corrupt: return "corrupt";
    }
    // Reached only by a value outside the enumeration.
    return "valid";
}

// An unknown word is an error and not a quiet "valid", so that a typing mistake in a configuration
// shows up at once.
FlashContent flashFromName(const std::string& s)
{
    if (s == "valid")
        return FlashContent::Valid;
    if (s == "empty00")
        return FlashContent::Empty00;
    if (s == "emptyFF")
        return FlashContent::EmptyFF;
    if (s == "corrupt")
        return FlashContent::Corrupt;
    throw std::runtime_error("flash must be valid, empty00, emptyFF or corrupt, not \"" + s + "\"");
}

json rectJson(const Rect& r)
{
    return json::array({r.x, r.y, r.w, r.h});
}

// The counterpart of rectJson(). A merge patch replaces lists whole, so an override has to give
// all four numbers even to change one.
Rect rectFrom(const json& j)
{
    if (!j.is_array() || j.size() != 4)
        throw std::runtime_error("an area is a list of four numbers [x, y, w, h]");
    return Rect {j[0].get<uint32_t>(), j[1].get<uint32_t>(), j[2].get<uint32_t>(), j[3].get<uint32_t>()};
}

// Registers are keyed by their decimal address, so that an override merges them one by one.
json registersJson(const std::map<uint16_t, uint16_t>& registers)
{
    // Made an object from the start: an empty map then gives {} and not null, which
    // registersFrom() would refuse.
    json j = json::object();
    for (const auto& [address, value] : registers)
        j[std::to_string(address)] = value;
    return j;
}

std::map<uint16_t, uint16_t> registersFrom(const json& j)
{
    if (!j.is_object())
        throw std::runtime_error("registers is an object of addresses and values");
    std::map<uint16_t, uint16_t> out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.value().is_null())
            continue;  // removed by an override
        // Receives how many characters were converted, so that trailing text is caught: for
        // "12486x" it is 5 of 6 and the key is refused. A key such as "70000" converts fully but
        // fails the range test.
        size_t used = 0;
        unsigned long address = 0;
        try {
            address = std::stoul(it.key(), &used, 10);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != it.key().size() || address > 0xFFFF)
            throw std::runtime_error("register address \"" + it.key() + "\" is no number from 0 to 65535");
        const json& v = it.value();
        // The parser stores whole numbers without a minus sign as unsigned, so -1, 1.5 and "5" in
        // quotes are all refused here, before the value is narrowed to 16 bits.
        if (!v.is_number_unsigned() || v.get<uint64_t>() > 0xFFFF)
            throw std::runtime_error("register " + it.key() + " needs a value from 0 to 65535");
        out[uint16_t(address)] = uint16_t(v.get<uint64_t>());
    }
    return out;
}

struct NamedId {
    const char* name;
    uint32_t id;
};
// The names a configuration may use as control keys. A control without a row can still be given by
// its number.
const NamedId kControlNames[] = {
    {"CONTROL_BRIGHTNESS", CONTROL_BRIGHTNESS},
    {"CONTROL_CONTRAST", CONTROL_CONTRAST},
    {"CONTROL_WBR", CONTROL_WBR},
    {"CONTROL_WBB", CONTROL_WBB},
    {"CONTROL_WBG", CONTROL_WBG},
    {"CONTROL_GAMMA", CONTROL_GAMMA},
    {"CONTROL_GAIN", CONTROL_GAIN},
    {"CONTROL_OFFSET", CONTROL_OFFSET},
    {"CONTROL_EXPOSURE", CONTROL_EXPOSURE},
    {"CONTROL_SPEED", CONTROL_SPEED},
    {"CONTROL_TRANSFERBIT", CONTROL_TRANSFERBIT},
    {"CONTROL_USBTRAFFIC", CONTROL_USBTRAFFIC},
    {"CONTROL_TEMPERATURE_READING", CONTROL_TEMPERATURE_READING},
    {"CONTROL_PWM_READING", CONTROL_PWM_READING},
    {"CONTROL_MANULPWM", CONTROL_MANULPWM},
    {"CONTROL_CFWPORT", CONTROL_CFWPORT},
    {"CONTROL_TARGET_TEMPERATURE", CONTROL_TARGET_TEMPERATURE},
    {"CAM_BIN1X1MODE", CAM_BIN1X1MODE},
    {"CAM_BIN2X2MODE", CAM_BIN2X2MODE},
    {"CAM_BIN3X3MODE", CAM_BIN3X3MODE},
    {"CAM_BIN4X4MODE", CAM_BIN4X4MODE},
    {"CAM_MECH_SHUTTER", CAM_MECH_SHUTTER},
    {"CAM_TRIGGER", CAM_TRIGGER},
    {"CAM_TEC_SWITCH", CAM_TEC_SWITCH},
    {"CAM_SIGNAL_CLAMP", CAM_SIGNAL_CLAMP},
    {"CAM_FINE_TONE", CAM_FINE_TONE},
    {"CAM_SHUTTER_MOTOR", CAM_SHUTTER_MOTOR},
    {"CAM_CALIBRATE_FPN", CAM_CALIBRATE_FPN},
    {"CAM_CHIP_TEMP_SENSOR", CAM_CHIP_TEMP_SENSOR},
    {"CAM_SLOW_DOWNLOAD", CAM_SLOW_DOWNLOAD},
    {"CAM_8BITS", CAM_8BITS},
    {"CAM_16BITS", CAM_16BITS},
    {"CAM_GPS_SWITCH", CAM_GPS_SWITCH},
    {"CONTROL_AMPV", CONTROL_AMPV},
    {"CONTROL_CFWSLOTSNUM", CONTROL_CFWSLOTSNUM},
    {"CONTROL_DDR", CONTROL_DDR},
    {"CAM_HUMIDITY_SENSOR", CAM_HUMIDITY_SENSOR},
    {"CAM_PRESSURE_SENSOR", CAM_PRESSURE_SENSOR},
    {"CONTROL_SensorChamberCyclePUMB", CONTROL_SensorChamberCyclePUMB},
    {"CAM_Sensor_ULVO_Status", CAM_Sensor_ULVO_Status},
    {"CAM_SensorPhaseReTrain", CAM_SensorPhaseReTrain},
    {"CAM_TRIGGER_OUT", CAM_TRIGGER_OUT},
    {"CONTROL_GLOBAL_RESET", CONTROL_GLOBAL_RESET},
    // Named so that the configuration can say why it refuses them.
    {"CAM_COLOR", CAM_COLOR},
    {"CAM_IS_COLOR", CAM_IS_COLOR},
};

// Control maps may be keyed by name or id; merging needs one spelling.
json normaliseControlKeys(const json& controls)
{
    // Profiles are written with numeric keys. Left as a name, CONTROL_GAIN would stand beside the
    // profile's numeric entry after the merge instead of changing it.
    if (!controls.is_object())
        throw std::runtime_error("\"controls\" must be an object keyed by control id or name");
    json out = json::object();
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        int id = controlIdFromName(it.key());
        if (id < 0)
            throw std::runtime_error("unknown control \"" + it.key() + "\"");
        // Values pass unchanged, null included, so that the merge can still remove a control. If
        // one object gives a control both by number and by name, the name wins: keys are visited
        // in sorted order, digits before letters, and the later one overwrites.
        out[std::to_string(id)] = it.value();
    }
    return out;
}

}  // namespace

int controlIdFromName(const std::string& name)
{
    // A number is taken as it is, without a look at the table. The limit of five digits keeps
    // std::stoi within range; a longer number goes on to the name search, finds nothing and gives
    // -1.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 6)
        return std::stoi(name);
    for (const NamedId& n : kControlNames)
        if (name == n.name)
            return int(n.id);
    return -1;
}

const std::vector<std::string>& builtinProfileNames()
{
    // Keep in step with builtinProfile(), which also accepts the spelling "color-cmos" that is not
    // listed here.
    static const std::vector<std::string> names {"cooled-mono", "colour-cmos", "large-sensor"};
    return names;
}

// *out is left alone when the name is unknown.
bool builtinProfile(const std::string& name, Profile* out)
{
    if (name == "cooled-mono")
        *out = cooledMono();
    else if (name == "colour-cmos" || name == "color-cmos")
        *out = colourCmos();
    else if (name == "large-sensor")
        *out = largeSensor();
    else
        return false;
    return true;
}

// Called by the JSON library when a Profile is assigned to a json value, as cameraAt() does. The
// keys written here are the ones an override may use.
void to_json(json& j, const Profile& p)
{
    json modes = json::array();
    // The modes form a list, so an override of readModes replaces them all; there is no way to
    // patch a single mode.
    for (const ReadModeSpec& m : p.readModes)
        modes.push_back({{"name", m.name},
                         {"width", m.width},
                         {"height", m.height},
                         {"effective", rectJson(m.effective)},
                         {"overscan", rectJson(m.overscan)}});
    // An object keyed by id lets an override reach into one control. Setting just "value" to 20
    // for the gain of cooled-mono keeps its range of 0 to 100 and its step of 1.
    json controls = json::object();
    for (const auto& [id, c] : p.controls)
        controls[std::to_string(id)] = {
            {"min", c.min}, {"max", c.max}, {"step", c.step}, {"value", c.value}, {"readOnly", c.readOnly}};
    j = json {
        {"profile", p.profile},
        {"model", p.model},
        {"serial", p.serial},
        {"fwVersion", p.fwVersion},
        {"fpgaVersionA", p.fpgaVersionA},
        {"fpgaVersionB", p.fpgaVersionB},
        {"sdkVersion", p.sdkVersion},
        {"buildNumber", p.buildNumber},
        {"superSpeed", p.superSpeed},
        {"connectionStatus", p.connectionStatus},
        {"expStartResult", p.expStartResult},
        {"flash", flashName(p.flash)},
        {"coolingLimited", p.coolingLimited},
        {"pixelWidthUm", p.pixelWidthUm},
        {"pixelHeightUm", p.pixelHeightUm},
        {"chipBpp", p.chipBpp},
        // Optional fields are written as null, so that an override names a known field.
        {"chipSize", p.chipSize ? json(*p.chipSize) : json(nullptr)},
        {"bayerPattern", p.bayerPattern},
        {"colourAnswer", p.colourAnswer ? json(*p.colourAnswer) : json(nullptr)},
        {"readModes", modes},
        {"controls", controls},
        {"ambientC", p.ambientC},
        {"coolingDeltaC", p.coolingDeltaC},
        {"humidity", p.humidity},
        {"pressure", p.pressure},
        {"cfwPlugged", p.cfwPlugged},
        {"cfwSecondsPerSlot", p.cfwSecondsPerSlot},
        {"gpsLatitude", p.gpsLatitude},
        {"gpsLongitude", p.gpsLongitude},
        {"triggerInterfaces", p.triggerInterfaces},
        {"coolerTimeConstantS", p.coolerTimeConstantS},
        {"sensorReadFault", p.sensorReadFault},
        {"registers", registersJson(p.registers)},
        {"debugD3", p.debugD3},
        {"maxFps", p.maxFps},
        {"readoutMpixPerS", p.readoutMpixPerS},
        {"bandwidthMBps", p.bandwidthMBps},
        {"liveRing", p.liveRing},
        {"liveQueue", p.liveQueue},
        {"fwhmPixels", p.fwhmPixels},
        {"readNoiseE", p.readNoiseE},
        {"fullWellE", p.fullWellE},
        {"darkCurrentE", p.darkCurrentE},
        {"skyRateE", p.skyRateE},
        {"starCount", p.starCount},
        {"hotPixelCount", p.hotPixelCount},
        {"focus", p.focus},
        {"seed", p.seed},
        {"binning", binningName(p.binning)},
        {"serialWellE", p.serialWellE},
        {"defects", defectsToJson(p.defects)},
    };
}

// Reads the merged document, not the user's entry, so normally every field is present. A field
// overridden with null has been removed by the merge: at() then throws for the required ones, and
// the optional ones are handled below.
void from_json(const json& j, Profile& p)
{
    j.at("profile").get_to(p.profile);
    j.at("model").get_to(p.model);
    j.at("serial").get_to(p.serial);
    j.at("fwVersion").get_to(p.fwVersion);
    if (p.fwVersion.size() > KAVRIN_VERSION_LEN)
        throw std::runtime_error("fwVersion has at most 32 bytes");
    j.at("fpgaVersionA").get_to(p.fpgaVersionA);
    j.at("fpgaVersionB").get_to(p.fpgaVersionB);
    j.at("sdkVersion").get_to(p.sdkVersion);
    j.at("buildNumber").get_to(p.buildNumber);
    j.at("superSpeed").get_to(p.superSpeed);
    j.at("connectionStatus").get_to(p.connectionStatus);
    j.at("expStartResult").get_to(p.expStartResult);
    // These are the two accepted answers; the message spells out the constant's number for the
    // person editing the configuration.
    if (p.expStartResult != 0 && p.expStartResult != KAVRIN_EXP_STARTED_NOWAIT)
        throw std::runtime_error("expStartResult must be 0 or 8193");
    p.flash = flashFromName(j.at("flash").get<std::string>());
    j.at("coolingLimited").get_to(p.coolingLimited);
    j.at("pixelWidthUm").get_to(p.pixelWidthUm);
    j.at("pixelHeightUm").get_to(p.pixelHeightUm);
    j.at("chipBpp").get_to(p.chipBpp);
    p.chipSize.reset();
    // Not set can appear in two ways: as the null that to_json() writes, or as a missing key after
    // an override with null.
    if (j.contains("chipSize") && !j.at("chipSize").is_null()) {
        const json& size = j.at("chipSize");
        if (!size.is_array() || size.size() != 2)
            throw std::runtime_error("chipSize is a list of two numbers [w, h]");
        const std::array<uint32_t, 2> wh {{size[0].get<uint32_t>(), size[1].get<uint32_t>()}};
        // 0 is allowed: a camera that answers no size drives the caller's failure path.
        if (wh[0] > 20000 || wh[1] > 20000)
            throw std::runtime_error("chipSize needs sizes between 0 and 20000");
        p.chipSize = wh;
    }
    j.at("bayerPattern").get_to(p.bayerPattern);
    if (p.bayerPattern < 0 || p.bayerPattern > 4)
        throw std::runtime_error("bayerPattern must be 0 (mono) or 1 to 4");
    p.colourAnswer.reset();
    if (j.contains("colourAnswer") && !j.at("colourAnswer").is_null()) {
        // Needs bayerPattern, so that field has to be read and checked first.
        if (p.bayerPattern == 0)
            throw std::runtime_error("colourAnswer needs a colour camera (bayerPattern 1 to 4)");
        const json& answer = j.at("colourAnswer");
        // Compared in 64 bits before narrowing, so 4294967296 is refused and does not turn into 0.
        if (!answer.is_number_unsigned() || answer.get<uint64_t>() > UINT32_MAX)
            throw std::runtime_error("colourAnswer is a number from 0 to 4294967295");
        p.colourAnswer = uint32_t(answer.get<uint64_t>());
    }
    p.readModes.clear();
    // cameraAt() checks names at the top level only. Fields inside a mode are checked here, or a
    // misspelt "overscan" would pass unnoticed.
    static const std::set<std::string> modeFields {"name", "width", "height", "effective", "overscan"};
    for (const json& m : j.at("readModes")) {
        for (auto f = m.begin(); f != m.end(); ++f)
            if (!modeFields.count(f.key()))
                throw std::runtime_error("read mode: unknown field \"" + f.key() + "\"");
        ReadModeSpec r;
        m.at("name").get_to(r.name);
        m.at("width").get_to(r.width);
        m.at("height").get_to(r.height);
        // A mode without an effective area uses its whole frame.
        r.effective = m.contains("effective") ? rectFrom(m.at("effective")) : Rect {0, 0, r.width, r.height};
        r.overscan = m.contains("overscan") ? rectFrom(m.at("overscan")) : Rect {};
        if (r.width == 0 || r.height == 0 || r.width > 20000 || r.height > 20000)
            throw std::runtime_error("read mode \"" + r.name + "\" needs a size between 1 and 20000");
        // Real cameras report areas that run past the frame's edge, and callers
        // must cope; an area that starts outside the frame is a typo.
        for (const Rect& a : {r.effective, r.overscan}) {
            // Added in 64 bits, so that a huge x plus w cannot wrap round and seem to fit. In a
            // frame 4144 wide, x 40 with w 4200 ends at 4240 and passes because it starts inside;
            // x 4144 with w 10 is refused. Four zeros pass as an area within the frame.
            const bool inside = uint64_t(a.x) + a.w <= r.width && uint64_t(a.y) + a.h <= r.height;
            const bool startsInside = a.x < r.width && a.y < r.height && a.w <= 20000 && a.h <= 20000;
            if (!inside && !startsInside)
                throw std::runtime_error("read mode \"" + r.name + "\" has an area that starts outside its frame");
        }
        // The name needs one byte for its terminating zero, so the full length is already too
        // long, unlike the trigger names below.
        if (r.name.size() >= KAVRIN_READMODE_NAME_LEN)
            throw std::runtime_error("read mode name \"" + r.name + "\" is longer than 63 characters");
        p.readModes.push_back(r);
    }
    // An override with an empty list ends here.
    if (p.readModes.empty())
        throw std::runtime_error("a camera needs at least one read mode");
    // Cleared first, so that the map holds exactly what the merged document lists.
    p.controls.clear();
    const json& controls = j.at("controls");
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        if (it.value().is_null())
            continue;  // removed by an override
        int id = controlIdFromName(it.key());
        if (id < 0)
            throw std::runtime_error("unknown control \"" + it.key() + "\"");
        // The colour queries answer from the sensor, whatever a control entry would say.
        if (id == CAM_COLOR)
            throw std::runtime_error("control 20 (CAM_COLOR) answers bayerPattern or colourAnswer: set those instead");
        if (id == CAM_IS_COLOR)
            throw std::runtime_error("control 59 (CAM_IS_COLOR) answers whether bayerPattern is set: set that instead");
        // The same guard as for read modes: without it a misspelt "readonly" would leave the
        // control writable.
        static const std::set<std::string> fields {"min", "max", "step", "value", "readOnly"};
        for (auto f = it.value().begin(); f != it.value().end(); ++f)
            if (!fields.count(f.key()))
                throw std::runtime_error("control " + it.key() + ": unknown field \"" + f.key() + "\"");
        ControlSpec c;
        // These defaults matter for a control the profile does not have, as the merge has already
        // filled in the others. An empty object gives a writable control from 0 to 1 in steps of 1
        // that starts at its minimum.
        c.min = it.value().value("min", 0.0);
        c.max = it.value().value("max", 1.0);
        c.step = it.value().value("step", 1.0);
        c.value = it.value().value("value", c.min);
        c.readOnly = it.value().value("readOnly", false);
        if (!(c.min <= c.max))
            throw std::runtime_error("control " + it.key() + ": min above max");
        p.controls[uint32_t(id)] = c;
    }
    j.at("ambientC").get_to(p.ambientC);
    j.at("coolingDeltaC").get_to(p.coolingDeltaC);
    j.at("humidity").get_to(p.humidity);
    j.at("pressure").get_to(p.pressure);
    j.at("cfwPlugged").get_to(p.cfwPlugged);
    j.at("cfwSecondsPerSlot").get_to(p.cfwSecondsPerSlot);
    // Written as a negated comparison, so that a value that is not a number would fail as well.
    if (!(p.cfwSecondsPerSlot >= 0) || p.cfwSecondsPerSlot > 60)
        throw std::runtime_error("cfwSecondsPerSlot must lie from 0 to 60");
    j.at("gpsLatitude").get_to(p.gpsLatitude);
    j.at("gpsLongitude").get_to(p.gpsLongitude);
    if (!(std::fabs(p.gpsLatitude) <= 90) || !(std::fabs(p.gpsLongitude) <= 180))
        throw std::runtime_error("gpsLatitude lies from -90 to 90, gpsLongitude from -180 to 180");
    j.at("triggerInterfaces").get_to(p.triggerInterfaces);
    // Exactly 40 bytes are allowed, because these names may come without a terminating zero; the
    // third trigger name of colour-cmos uses all 40.
    for (const std::string& name : p.triggerInterfaces)
        if (name.size() > KAVRIN_TRIGGER_NAME_LEN)
            throw std::runtime_error("trigger interface name \"" + name + "\" is longer than 40 bytes");
    j.at("coolerTimeConstantS").get_to(p.coolerTimeConstantS);
    if (!(p.coolerTimeConstantS >= 0))
        throw std::runtime_error("coolerTimeConstantS must be 0 or more");
    j.at("sensorReadFault").get_to(p.sensorReadFault);
    p.registers = registersFrom(j.at("registers"));
    {
        const json& d3 = j.at("debugD3");
        if (!d3.is_array() || d3.size() != 2)
            throw std::runtime_error("debugD3 is a list of two numbers from -128 to 127");
        for (size_t i = 0; i < 2; ++i) {
            // Read as int first: 200 is refused here, where a direct conversion to int8_t would
            // turn it into -56.
            const int v = d3[i].get<int>();
            if (v < -128 || v > 127)
                throw std::runtime_error("debugD3 is a list of two numbers from -128 to 127");
            p.debugD3[i] = int8_t(v);
        }
    }
    j.at("maxFps").get_to(p.maxFps);
    j.at("readoutMpixPerS").get_to(p.readoutMpixPerS);
    j.at("bandwidthMBps").get_to(p.bandwidthMBps);
    j.at("liveRing").get_to(p.liveRing);
    // The ring may be 0, while the queue below needs room for at least one.
    if (p.liveRing < 0 || p.liveRing > 64)
        throw std::runtime_error("liveRing must be 0 to 64");
    j.at("liveQueue").get_to(p.liveQueue);
    if (p.liveQueue < 1 || p.liveQueue > 64)
        throw std::runtime_error("liveQueue must be 1 to 64");
    if (p.maxFps <= 0 || p.readoutMpixPerS[0] <= 0 || p.readoutMpixPerS[1] <= 0 || p.bandwidthMBps <= 0)
        throw std::runtime_error("maxFps, readoutMpixPerS and bandwidthMBps must be positive");
    j.at("fwhmPixels").get_to(p.fwhmPixels);
    j.at("readNoiseE").get_to(p.readNoiseE);
    j.at("fullWellE").get_to(p.fullWellE);
    j.at("darkCurrentE").get_to(p.darkCurrentE);
    j.at("skyRateE").get_to(p.skyRateE);
    j.at("starCount").get_to(p.starCount);
    j.at("hotPixelCount").get_to(p.hotPixelCount);
    j.at("focus").get_to(p.focus);
    j.at("seed").get_to(p.seed);
    // Stored by name in the JSON, so binningName() and binningFromName() have to agree on the
    // words.
    p.binning = binningFromName(j.at("binning").get<std::string>());
    j.at("serialWellE").get_to(p.serialWellE);
    if (!(p.serialWellE >= 0) || !std::isfinite(p.serialWellE))
        throw std::runtime_error("serialWellE must be 0 (twice fullWellE) or more");
    // Removed with null: a sensor without defects.
    p.defects = defectsFromJson(j.contains("defects") ? j.at("defects") : json(nullptr));
}

// Used when no configuration is named. Library::versionProfile() takes the first camera of this
// list without a check, so the list must not become empty.
SimConfig defaultConfig()
{
    SimConfig c;
    c.cameras.push_back(cooledMono());
    return c;
}

namespace {

// Camera `place` of a list (0 first) from its configuration object.
Profile cameraAt(const json& cam, size_t place, std::optional<uint64_t> seed)
{
    const std::string where = "camera " + std::to_string(place);
    if (!cam.is_object())
        throw std::runtime_error(where + " is not an object");
    // An entry that names no profile, even an empty object, is a cooled-mono camera.
    const std::string name = cam.value("profile", std::string("cooled-mono"));
    Profile base;
    if (!builtinProfile(name, &base))
        throw std::runtime_error(where + ": no profile \"" + name + "\"");
    // Cameras of one profile differ by serial and by star field unless told otherwise.
    if (place > 0) {
        // No '-' in the serial: the model is the id up to its last '-'.
        base.serial += "_" + std::to_string(place);
        base.seed += place;
    }
    // A seed for the whole list takes the place of the profile's own: 100 gives 100, 101 and 102
    // to the first three cameras. A "seed" in the entry itself still wins, because it is merged
    // afterwards.
    if (seed)
        base.seed = *seed + place;
    json merged = base;
    json patch = cam;
    // The name has done its work in choosing the base, so it takes no part in the merge.
    patch.erase("profile");
    // This must come before the merge, which would add an unknown key without complaint. Optional
    // fields pass because to_json() writes them even when they are not set.
    for (auto it = patch.begin(); it != patch.end(); ++it)
        if (!merged.contains(it.key()))
            throw std::runtime_error(where + ": unknown field \"" + it.key() + "\"");
    // An override that sets "controls" itself to null is refused here, since only an object is
    // accepted; single controls can be removed with null.
    if (patch.contains("controls"))
        patch["controls"] = normaliseControlKeys(patch["controls"]);
    // Objects merge key by key, null removes a key, and numbers, texts and lists replace what was
    // there.
    merged.merge_patch(patch);
    // The checks run on the merged result, so an override that fits badly with a value of the base
    // is caught too, for instance a "min" above the profile's "max".
    Profile p = merged.get<Profile>();
    // Keeps the spelling the entry used: for "color-cmos" the base carries "colour-cmos".
    p.profile = name;
    return p;
}

}  // namespace

// Accepts a plain list of cameras, or an object that can also carry the seed and the phd2
// settings. *out is written after everything has passed, so a failed parse leaves the caller's
// configuration as it was.
bool parseConfig(const std::string& text, SimConfig* out, std::string* error)
{
    try {
        json doc = json::parse(text);
        json cameras;
        SimConfig cfg;
        if (doc.is_array()) {
            cameras = doc;
        } else if (doc.is_object()) {
            // An unknown key is refused, as it is more likely a typing mistake than something to
            // ignore.
            for (auto it = doc.begin(); it != doc.end(); ++it)
                if (it.key() != "cameras" && it.key() != "seed" && it.key() != "phd2" && it.key() != "phd2Status")
                    throw std::runtime_error("unknown top-level key \"" + it.key() + "\"");
            // An object without "cameras" is valid and describes an empty bus.
            cameras = doc.value("cameras", json::array());
            if (doc.contains("seed"))
                cfg.seed = doc.at("seed").get<uint64_t>();
            cfg.phd2Running = doc.value("phd2", false);
            cfg.phd2Status = doc.value("phd2Status", std::string("SettleDone"));
            // The text and its terminating zero have to fit in KAVRIN_PHD2_STATUS_LEN bytes.
            if (cfg.phd2Status.size() >= KAVRIN_PHD2_STATUS_LEN)
                throw std::runtime_error("phd2Status is longer than 1023 characters");
        } else {
            throw std::runtime_error("expected a list of cameras or an object with \"cameras\"");
        }
        if (!cameras.is_array())
            throw std::runtime_error("\"cameras\" must be a list");
        // Handles are opened by id, so ids must be unique. Default serials differ by their suffix;
        // a clash comes from serials given in the entries or from ids cut to the same text.
        std::set<std::string> ids;
        for (size_t i = 0; i < cameras.size(); ++i) {
            Profile p = cameraAt(cameras[i], i, cfg.seed);
            if (!ids.insert(p.id()).second)
                throw std::runtime_error("two cameras with the id \"" + p.id() + "\"");
            cfg.cameras.push_back(p);
        }
        *out = cfg;
        return true;
    } catch (const std::exception& e) {
        // The JSON library's own exceptions arrive here too, so broken syntax and refused values
        // take the same way out. A caller that wants no message passes null.
        if (error)
            *error = e.what();
        return false;
    }
}

// Reads one entry as if it stood at `place` of a list, which decides its serial suffix and seed.
// It knows no other cameras, so the caller has to check the id for duplicates, as
// Library::attach() does.
bool parseCameraEntry(const std::string& text, size_t place, std::optional<uint64_t> seed, Profile* out,
                      std::string* error)
{
    try {
        *out = cameraAt(json::parse(text), place, seed);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

bool loadConfigFile(const std::string& path, SimConfig* out, std::string* error)
{
    // No path is not an error: it gives the default single camera.
    if (path.empty()) {
        *out = defaultConfig();
        return true;
    }
    std::ifstream in(path);
    if (!in) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // Collected locally, so that the path can be put in front of the message and the caller may
    // pass a null error.
    std::string why;
    if (!parseConfig(ss.str(), out, &why)) {
        if (error)
            *error = path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace kavrin_sim

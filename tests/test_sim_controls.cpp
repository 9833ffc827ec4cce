// Controls, accessories, events, failure injection, journal and trace of the
// simulated SDK.
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "sim/lsanQt.h"
#include "sim/simFixture.h"

using namespace simtest;

namespace {

// One row of the control table: the id handed to the SDK, and whether the mono camera is expected
// to refuse it.
struct ControlCase {
    uint32_t id;
    bool colourOnly;  // live-only controls of the colour camera
};

}  // namespace

// Walks each listed control through both cameras. The order in the configuration matters: index 0
// is the mono camera and index 1 the colour one, and the loop tells them apart by index alone.
TEST_F(Sim, EveryControlHasARangeAValueAndRefusesValuesOutsideIt)
{
    useConfig(configOf("{\"profile\": \"cooled-mono\"}, {\"profile\": \"colour-cmos\"}"));
    loadAndInit();
    const ControlCase controls[] = {
        {CONTROL_GAIN, false},       {CONTROL_OFFSET, false},    {CONTROL_EXPOSURE, false}, {CONTROL_SPEED, false},
        {CONTROL_USBTRAFFIC, false}, {CONTROL_BRIGHTNESS, true}, {CONTROL_CONTRAST, true},  {CONTROL_GAMMA, true},
        {CONTROL_WBR, true},         {CONTROL_WBG, true},        {CONTROL_WBB, true},       {CONTROL_DDR, true},
        {CONTROL_AMPV, true},
    };
    for (size_t cam = 0; cam < 2; ++cam) {
        KavrinHandle h = connect(cam, 1);
        ASSERT_NE(h, nullptr);
        const bool colour = cam == 1;
        for (const ControlCase& cc : controls) {
            SCOPED_TRACE(id_ + " control " + std::to_string(cc.id));
            // For CONTROL_WBR this gives false on camera 0 and true on camera 1; for CONTROL_GAIN
            // it is true on both.
            const bool present = colour || !cc.colourOnly;
            ASSERT_EQ(sdk::IsKAVRINControlAvailable(h, cc.id), present ? KAVRIN_SUCCESS : KAVRIN_FAILURE);
            double min = 0, max = 0, step = 0;
            if (!present) {
                // An absent control has to be refused by all three calls. The getter returns a
                // double, so it has a failure value of its own, KAVRIN_PARAM_FAILURE. The range
                // checks below would mean nothing here, hence the continue.
                EXPECT_EQ(sdk::GetKAVRINParamMinMaxStep(h, cc.id, &min, &max, &step), KAVRIN_FAILURE);
                EXPECT_EQ(sdk::GetKAVRINParam(h, cc.id), KAVRIN_PARAM_FAILURE);
                EXPECT_EQ(sdk::SetKAVRINParam(h, cc.id, 0), KAVRIN_FAILURE);
                continue;
            }
            ASSERT_EQ(sdk::GetKAVRINParamMinMaxStep(h, cc.id, &min, &max, &step), KAVRIN_SUCCESS);
            EXPECT_LT(min, max);
            EXPECT_GT(step, 0);
            const double v = sdk::GetKAVRINParam(h, cc.id);
            EXPECT_GE(v, min);
            EXPECT_LE(v, max);
            // The order of the writes counts: max first, then min, so that min is the last
            // accepted value when the two refused writes follow and the final read can show that
            // neither of them got through.
            EXPECT_EQ(sdk::SetKAVRINParam(h, cc.id, max), KAVRIN_SUCCESS);
            EXPECT_EQ(sdk::GetKAVRINParam(h, cc.id), max);
            EXPECT_EQ(sdk::SetKAVRINParam(h, cc.id, min), KAVRIN_SUCCESS);
            // One step past either end is the nearest value outside the range. This relies on step
            // being above zero, as checked earlier: with a step of 0 the value would be max
            // itself, which is accepted.
            EXPECT_EQ(sdk::SetKAVRINParam(h, cc.id, max + step), KAVRIN_FAILURE);
            EXPECT_EQ(sdk::SetKAVRINParam(h, cc.id, min - step), KAVRIN_FAILURE);
            EXPECT_EQ(sdk::GetKAVRINParam(h, cc.id), min) << "a refused value changes nothing";
        }
        // An id that neither camera knows is answered like an absent control.
        EXPECT_EQ(sdk::GetKAVRINParam(h, 200), KAVRIN_PARAM_FAILURE);
        EXPECT_EQ(sdk::IsKAVRINControlAvailable(h, 200), KAVRIN_FAILURE);
        EXPECT_EQ(sdk::SetKAVRINParam(h, CONTROL_TEMPERATURE_READING, 5), KAVRIN_FAILURE) << "read only";
        EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
    }
}

// Compares what a mono and a colour camera say they can do, then checks that the shutter and
// humidity calls agree with those answers.
TEST_F(Sim, CapabilityAnswersOfTheTwoCameraKinds)
{
    useConfig(configOf("{\"profile\": \"cooled-mono\"}, {\"profile\": \"colour-cmos\", \"bayerPattern\": 2}"));
    loadAndInit();
    KavrinHandle mono = connect(0, 0);
    KavrinHandle colour = connect(1, 0);
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(colour, nullptr);
    const uint32_t monoHas[] = {
        CAM_BIN1X1MODE,      CAM_BIN2X2MODE,      CAM_BIN3X3MODE,       CAM_BIN4X4MODE,
        CAM_8BITS,           CAM_16BITS,          CAM_MECH_SHUTTER,     CONTROL_TARGET_TEMPERATURE,
        CAM_HUMIDITY_SENSOR, CAM_PRESSURE_SENSOR, CONTROL_CFWPORT,      CAM_GPS_SWITCH,
        CAM_TRIGGER,         CAM_TEC_SWITCH,      CAM_SIGNAL_CLAMP,     CAM_FINE_TONE,
        CAM_SHUTTER_MOTOR,   CAM_CALIBRATE_FPN,   CAM_CHIP_TEMP_SENSOR, CAM_SLOW_DOWNLOAD,
        CAM_TRIGGER_OUT};
    for (uint32_t id : monoHas)
        EXPECT_EQ(sdk::IsKAVRINControlAvailable(mono, id), KAVRIN_SUCCESS) << id;
    const uint32_t colourLacks[] = {CAM_MECH_SHUTTER, CONTROL_TARGET_TEMPERATURE, CONTROL_CFWPORT, CAM_TRIGGER_OUT,
                                    CAM_HUMIDITY_SENSOR};
    for (uint32_t id : colourLacks)
        EXPECT_EQ(sdk::IsKAVRINControlAvailable(colour, id), KAVRIN_FAILURE) << id;
    // CAM_COLOR is answered with the pattern number instead of plain success, so the 2 expected
    // here is the bayerPattern set in the configuration above. CAM_IS_COLOR is the plain yes or no
    // question.
    EXPECT_EQ(sdk::IsKAVRINControlAvailable(colour, CAM_COLOR), 2u);
    EXPECT_EQ(sdk::IsKAVRINControlAvailable(colour, CAM_IS_COLOR), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::IsKAVRINControlAvailable(mono, CAM_IS_COLOR), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::IsKAVRINControlAvailable(mono, CAM_COLOR), KAVRIN_FAILURE);
    // The colour camera denied CAM_MECH_SHUTTER above, so the call itself has to fail as well; the
    // mono camera accepts both shutter states.
    EXPECT_EQ(sdk::ControlKAVRINShutter(colour, 1), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::ControlKAVRINShutter(mono, 1), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::ControlKAVRINShutter(mono, 0), KAVRIN_SUCCESS);
    // Starts at 0 so that the check for a humidity above 0 notices a call that reports success
    // without writing a value.
    double v = 0;
    EXPECT_EQ(sdk::GetKAVRINHumidity(colour, &v), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::GetKAVRINHumidity(mono, &v), KAVRIN_SUCCESS);
    EXPECT_GT(v, 0);
    EXPECT_EQ(sdk::GetKAVRINPressure(mono, &v), KAVRIN_SUCCESS);
    EXPECT_GT(v, 500);
}

// The configured colourAnswer changes only the reply to CAM_COLOR. Both cameras still say yes to
// CAM_IS_COLOR, and the one answering 0 still delivers three channel frames.
TEST_F(Sim, ColourAnswerIsGivenAsItIsWhileTheCameraStaysColour)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    // The two answers are the awkward ends of the range: 0 has the same value as KAVRIN_SUCCESS,
    // and 4294967295 the same as KAVRIN_FAILURE. A caller therefore can't tell the pattern from
    // the status by looking at the number.
    useConfig(configOf(R"({"profile": "colour-cmos", "colourAnswer": 0, "maxFps": 200,
                          "readModes": [{"name": "Small", "width": 64, "height": 32}]},
                         {"profile": "colour-cmos", "colourAnswer": 4294967295})"));
    loadAndInit();
    KavrinHandle zero = connect(0, 1);
    KavrinHandle none = connect(1, 0);
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(sdk::IsKAVRINControlAvailable(zero, CAM_COLOR), 0u);
    EXPECT_EQ(sdk::GetKAVRINParam(zero, CAM_COLOR), 0.0);
    EXPECT_EQ(sdk::IsKAVRINControlAvailable(none, CAM_COLOR), KAVRIN_FAILURE);
    // Through the double getter the answer 4294967295 comes out as KAVRIN_PARAM_FAILURE, not as
    // that number, while the answer 0 of the other camera stays a plain 0.0.
    EXPECT_EQ(sdk::GetKAVRINParam(none, CAM_COLOR), KAVRIN_PARAM_FAILURE);
    for (KavrinHandle h : {zero, none})
        EXPECT_EQ(sdk::IsKAVRINControlAvailable(h, CAM_IS_COLOR), KAVRIN_SUCCESS);
    // The library still debayers: the sensor keeps its pattern.
    ASSERT_EQ(sdk::SetKAVRINDebayerOnOff(zero, 1), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::BeginKAVRINLive(zero), KAVRIN_SUCCESS);
    // Debayering was switched on before live mode began, so the frame fetched here must already
    // have three channels.
    const Frame f = grabLive(zero);
    ASSERT_EQ(f.status, KAVRIN_SUCCESS);
    EXPECT_EQ(f.ch, 3u);
    EXPECT_EQ(sdk::StopKAVRINLive(zero), KAVRIN_SUCCESS);
}

// Runs through the accessories of one camera on a single handle. The steps build on each other:
// the wheel position and the last cooler target set in one step are what later checks expect, so
// moving a block can change its expected numbers.
TEST_F(Sim, FilterWheelCoolerAndAccessoriesAnswerPlausibly)
{
    useConfig(configOf(R"({"coolerTimeConstantS": 0, "cfwSecondsPerSlot": 0})"));  // cooler and wheel at once
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    // The hook is fetched by name, so the signature written here must match the real function. As
    // used below, a third argument of 1 forces the given reading and 0 lifts it again.
    auto setTemperature = hook<int (*)(const char*, double, int)>("kavrinSimSetTemperature");

    // Filter wheel: seven slots, the port value is '0' plus the slot.
    EXPECT_EQ(sdk::IsKAVRINCFWPlugged(h), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_CFWSLOTSNUM), 7.0);
    // 48 is the character code of '0', so the wheel starts in slot 0. After the move to '4' the
    // same control reads 48 + 4 = 52.
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_CFWPORT), 48.0);
    const char order = '4';
    EXPECT_EQ(sdk::SendOrder2KAVRINCFW(h, &order, 1), KAVRIN_SUCCESS);
    // The wheel turns in time: it reports the target once it has arrived.
    char status[KAVRIN_CFW_STATUS_LEN] = {'R'};
    QElapsedTimer turning;
    turning.start();
    // Polls every 20 ms for at most 10 seconds. On a timeout the loop simply ends, and the check
    // after it fails because the status is not '4'.
    do {
        // Reset before each call, so that a '4' can only come from the call just made and never
        // from an earlier pass.
        status[0] = 'R';
        EXPECT_EQ(sdk::GetKAVRINCFWStatus(h, status), KAVRIN_SUCCESS);
        if (status[0] == '4')
            break;
        QThread::msleep(20);
    } while (turning.elapsed() < 10000);
    EXPECT_EQ(status[0], '4');
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_CFWPORT), 52.0);
    // With seven slots the valid orders run from '0' to '6', so '7' is the first one refused. The
    // next call sends a good order with length 0, which is refused too.
    const char tooFar = '7';
    EXPECT_EQ(sdk::SendOrder2KAVRINCFW(h, &tooFar, 1), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::SendOrder2KAVRINCFW(h, &order, 0), KAVRIN_FAILURE);

    // Cooler: off at ambient (20 degrees); a target is reached within
    // what the cooler can do (40 degrees below ambient), and costs power.
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_TEMPERATURE_READING), 20.0);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_PWM_READING), 0.0);
    // A target to set, the temperature then read back, and the cooler power on a scale from 0 to
    // 255.
    struct CoolerCase {
        double target, reading, power;
    };
    // Ambient is 20 and the reach is 40 degrees, so the lowest reading is -20. Power is the share
    // of that reach in use: a target of 0 takes 20/40 of 255 = 127.5, and -10 takes 30/40 =
    // 191.25. A target of -45 stops at -20 with the full 255. The -10 row must stay last, because
    // the check after the forced temperature expects the reading to return to it.
    const CoolerCase cooler[] = {
        {30, 20, 0},                          // a cooler does not heat
        {20, 20, 0},        {-45, -20, 255},  // full power stops short of the target
        {0, 0, 127.5},                        // rounded either way
        {-10, -10, 191.25},
    };
    for (const CoolerCase& cc : cooler) {
        SCOPED_TRACE(cc.target);
        ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_TARGET_TEMPERATURE, cc.target), KAVRIN_SUCCESS);
        EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_TEMPERATURE_READING), cc.reading);
        // The tolerance of 0.5 accepts both 127 and 128 for 127.5.
        EXPECT_NEAR(sdk::GetKAVRINParam(h, CONTROL_PWM_READING), cc.power, 0.5);
    }
    // A forced reading wins over the cooler. Lifting it brings back -10, the last target of the
    // loop, and not the 0 passed along with the lifting call.
    ASSERT_EQ(setTemperature(id_.c_str(), 3.5, 1), 0);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_TEMPERATURE_READING), 3.5);
    ASSERT_EQ(setTemperature(id_.c_str(), 0, 0), 0);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_TEMPERATURE_READING), -10.0);

    // Triggers, GPS, I2C, flash and the rest succeed on a camera that has them.
    uint32_t n = 0;
    EXPECT_EQ(sdk::GetKAVRINTrigerInterfaceNumber(h, &n), KAVRIN_SUCCESS);
    ASSERT_GT(n, 0u);
    char name[KAVRIN_TRIGGER_NAME_LEN] = {};
    EXPECT_EQ(sdk::GetKAVRINTrigerInterfaceName(h, 0, name), KAVRIN_SUCCESS);
    EXPECT_GT(std::strlen(name), 0u);
    // Valid indexes run from 0 to n - 1, so n is the first one refused, whatever number of
    // interfaces the camera has.
    EXPECT_EQ(sdk::GetKAVRINTrigerInterfaceName(h, n, name), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::SetKAVRINTrigerInterface(h, n - 1), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::SetKAVRINTrigerFunction(h, 1), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::EnableKAVRINTrigerOut(h), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::SetKAVRINParam(h, CAM_GPS_SWITCH, 1), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::SetKAVRINGPSSlaveModeParameter(h, 1000, 0, 0, 0, 20000), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::KAVRINI2CTwoWrite(h, 0x20, 0xBEEF), KAVRIN_SUCCESS);
    // Reads the address just written, so the value has to be kept between the two calls.
    EXPECT_EQ(sdk::KAVRINI2CTwoRead(h, 0x20), 0xBEEF);
    EXPECT_EQ(sdk::EnableKAVRINImageOSD(h, 1), KAVRIN_SUCCESS);
    // The refused 3 here and the refused 4 in the guide call below show that out of range
    // arguments are turned down even on a camera that has the feature.
    EXPECT_EQ(sdk::EnableKAVRINImageOSD(h, 3), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::ControlKAVRINGuide(h, 3, 250), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::ControlKAVRINGuide(h, 4, 250), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::KAVRINEraseInitConfigFlash(h), KAVRIN_SUCCESS);
    // Left unset on purpose of the check below: the 0xFF has to come from the read, which must
    // follow the erase.
    uint8_t flash[KAVRIN_FLASH_BLOCK_LEN];
    EXPECT_EQ(sdk::KAVRINReadInitConfigFlash(h, flash), KAVRIN_SUCCESS);
    EXPECT_EQ(flash[0], 0xFF) << "an erased flash reads empty";
}

// Reads the flash block of four cameras that differ in their configured flash state. The entries
// of first stand in the same order as the cameras in the configuration.
TEST_F(Sim, FlashBlockFollowsTheProfile)
{
    useConfig(configOf("{\"flash\": \"valid\"}, {\"flash\": \"empty00\"}, {\"flash\": \"emptyFF\"},"
                       "{\"flash\": \"corrupt\", \"coolingLimited\": true}"));
    loadAndInit();
    const uint8_t first[] = {'c', 0x00, 0xFF, 'x'};
    for (size_t i = 0; i < 4; ++i) {
        KavrinHandle h = connect(i, 0);
        ASSERT_NE(h, nullptr);
        uint8_t block[KAVRIN_FLASH_BLOCK_LEN];
        ASSERT_EQ(sdk::KAVRINReadInitConfigFlash(h, block), KAVRIN_SUCCESS);
        EXPECT_EQ(block[0], first[i]) << i;
        // Byte 15 is 1 only for the last camera, the one with coolingLimited set. It is expected
        // to be 0 even for emptyFF, so that byte does not follow the fill of an empty block.
        EXPECT_EQ(block[15], i == 3 ? 1 : 0) << i;
    }
}

// Replaces fields of a profile one kind at a time: text, flag, number, version list, single
// control and read mode table. Each is then checked through the SDK call that reports it.
TEST_F(Sim, OverridesReachEveryKindOfField)
{
    // A control can be named by its constant or by its number. An object changes just the fields
    // it lists, while null takes the control away, which is why CAM_MECH_SHUTTER, present in the
    // plain cooled-mono profile, is expected to be missing below.
    useConfig(R"({"seed": 77, "cameras": [{
        "profile": "cooled-mono", "model": "Test Cam", "serial": "S1", "superSpeed": false,
        "buildNumber": 4321, "sdkVersion": [9, 8, 7, 6],
        "controls": {"CONTROL_GAIN": {"max": 1000, "value": 500}, "25": null},
        "readModes": [{"name": "Only", "width": 800, "height": 600}]}]})");
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(id_, "Test Cam-S1");
    EXPECT_EQ(sdk::GetCameraIsSuperSpeedFromID(id_.c_str()), 0u);
    EXPECT_EQ(sdk::GetKAVRINSDKBuildVersion(), 4321u);
    uint32_t a, b, c, d;
    ASSERT_EQ(sdk::GetKAVRINSDKVersion(&a, &b, &c, &d), KAVRIN_SUCCESS);
    // Packs the four parts into one number, 9000 + 800 + 70 + 6 = 9876, so that a swapped order
    // shows up. This works because each part is a single digit.
    EXPECT_EQ(a * 1000 + b * 100 + c * 10 + d, 9876u);
    double min, max, step;
    ASSERT_EQ(sdk::GetKAVRINParamMinMaxStep(h, CONTROL_GAIN, &min, &max, &step), KAVRIN_SUCCESS);
    EXPECT_EQ(min, 0.0) << "fields not overridden keep the profile's value";
    EXPECT_EQ(max, 1000.0);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_GAIN), 500.0);
    EXPECT_EQ(sdk::IsKAVRINControlAvailable(h, CAM_MECH_SHUTTER), KAVRIN_FAILURE);
    uint32_t n = 0, w = 0, hh = 0;
    ASSERT_EQ(sdk::GetKAVRINNumberOfReadModes(h, &n), KAVRIN_SUCCESS);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(sdk::GetKAVRINReadModeResolution(h, 0, &w, &hh), KAVRIN_SUCCESS);
    EXPECT_EQ(w * hh, 800u * 600u);
    // The buffer length follows the overridden read mode at six bytes a pixel: 480000 pixels give
    // 2880000 bytes.
    EXPECT_EQ(sdk::GetKAVRINMemLength(h), 800u * 600u * 6u);
}

// --- events ----------------------------------------------------------------------

namespace {

// Collects what the callbacks report. They run on another thread than the test, so the lines are
// guarded by the mutex, while the two atomics can be read without it. mainThread has no guard and
// must be set before any callback is registered.
struct EventLog {
    std::mutex m;
    std::vector<std::string> lines;
    std::atomic<int> count {0};
    std::thread::id mainThread;
    // Once set it stays set, so a single callback on the test's own thread is enough to fail the
    // check at the end.
    std::atomic<bool> onMainThread {false};

    void add(const std::string& s)
    {
        if (std::this_thread::get_id() == mainThread)
            onMainThread = true;
        std::lock_guard<std::mutex> lock(m);
        lines.push_back(s);
        // Raised only after the line is stored, so whoever sees a count of n can rely on n lines
        // being there.
        ++count;
    }
    // Hands out a copy, so the caller can compare it without holding the lock while callbacks may
    // still be adding lines.
    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> lock(m);
        return lines;
    }
};
// Global because the callbacks are plain functions with no argument to carry a log. Nothing here
// empties it, so the counts waited for are totals, and another test using it would start with
// these lines.
EventLog g_events;

void onIn(const char* id, uint32_t, uint32_t)
{
    g_events.add(std::string("in ") + id);
}
void onOut(const char* id, uint32_t, uint32_t)
{
    g_events.add(std::string("out ") + id);
}
void onPnp(uint32_t event, const char* info)
{
    g_events.add("pnp " + std::to_string(event) + " " + info);
}
void onError(uint32_t code, const char* id)
{
    g_events.add("error " + std::to_string(code) + " " + id);
}
void onSingle(const char* id, uint32_t)
{
    g_events.add(std::string("single ") + id);
}

// Waits until at least n events have arrived in total, looking every 2 ms for up to 3 seconds. It
// returns false on a timeout. More than n also counts as success, so exact numbers need a look at
// the lines themselves.
bool waitForEvents(int n)
{
    const auto t0 = Clock::now();
    while (g_events.count < n && secondsSince(t0) < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return g_events.count >= n;
}

}  // namespace

// Provokes a frame, a transfer error, an unplug, a plug and an attach, and expects their events in
// exactly that order and away from the test's thread.
TEST_F(Sim, EventsReachTheCallbacksOnALibraryThread)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    loadAndInit();
    // Has to come before the registrations, because add() compares against it without a lock.
    g_events.mainThread = std::this_thread::get_id();
    // Registered before anything else happens, as the main window does.
    sdk::RegisterPnpEventOut(onOut);
    sdk::RegisterPnpEventIn(onIn);
    sdk::RegisterDataEventSingle(onSingle);
    sdk::RegisterPnpEvent(onPnp);
    sdk::RegisterTransferEventError(onError);
    KavrinHandle h = connect(0, 0, 2);
    ASSERT_NE(h, nullptr);
    const std::string id = id_;
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 16, 16), KAVRIN_SUCCESS);
    ASSERT_EQ(grab(h).status, KAVRIN_SUCCESS);
    // Waiting here and after the transfer error settles the order: each event is in the log before
    // the next one is provoked.
    ASSERT_TRUE(waitForEvents(1));

    auto transferError = hook<int (*)(const char*, uint32_t, int)>("kavrinSimTransferError");
    ASSERT_EQ(transferError(id.c_str(), 42, 1), 0);
    ASSERT_TRUE(waitForEvents(2));
    // The failed grab leaves no line in the log. Three grabs therefore give only two "single"
    // lines, one on each side of the error.
    EXPECT_EQ(grab(h).status, KAVRIN_FAILURE) << "the lost frame";
    EXPECT_EQ(grab(h).status, KAVRIN_SUCCESS);

    ASSERT_EQ(hook<int (*)(const char*)>("kavrinSimUnplug")(id.c_str()), 0);
    ASSERT_EQ(hook<int (*)(const char*)>("kavrinSimPlug")(id.c_str()), 0);
    char attached[KAVRIN_ID_LEN] = {};
    ASSERT_EQ(hook<int (*)(const char*, char*)>("kavrinSimAttach")("{\"profile\": \"colour-cmos\"}", attached), 0);
    // The total is 3 lines from the frames and the error, 2 from the unplug, 2 from the plug and 2
    // from the attached camera, which makes 9.
    ASSERT_TRUE(waitForEvents(9));
    const std::vector<std::string> seen = g_events.snapshot();
    const std::vector<std::string> expected = {
        "single " + id,
        "error 42 " + id,
        "single " + id,
        "out " + id,
        "pnp 2 " + id,
        "in " + id,
        "pnp 1 " + id,
        std::string("in ") + attached,
        std::string("pnp 1 ") + attached,
    };
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(g_events.onMainThread);
    // The first camera is back after its plug and the attached one has joined it.
    EXPECT_EQ(scanIds().size(), 2u);
}

// --- failure injection, journal, trace ---------------------------------------------

namespace {

// A failure list as written in the environment, with the outcome expected of each call. The length
// of the vector also decides how many calls are made.
struct FailCase {
    const char* spec;
    std::vector<bool> gainSetOk;  // results of successive SetKAVRINParam calls
};

// GoogleTest finds this by argument type when it prints a parameter, so it must stay in the same
// namespace as FailCase. Without it the parameter would be shown as raw bytes.
void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << "\"" << c.spec << "\"";
}

// Keeps the whole Sim fixture and adds GetParam() for the cases below.
class SimFailInjection : public Sim, public ::testing::WithParamInterface<FailCase> { };

}  // namespace

// Repeats one call and compares the pattern of successes with the expected one. The numbers leave
// no room for a counted SetKAVRINParam call during the connect, which would shift the pattern.
TEST_P(SimFailInjection, NamedEntriesFailAsTold)
{
    setEnv("KAVRIN_SIM_FAIL", GetParam().spec);
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    std::vector<bool> results;
    for (size_t i = 0; i < GetParam().gainSetOk.size(); ++i)
        results.push_back(sdk::SetKAVRINParam(h, CONTROL_GAIN, 5) == KAVRIN_SUCCESS);
    EXPECT_EQ(results, GetParam().gainSetOk);
    EXPECT_NE(sdk::GetKAVRINParam(h, CONTROL_OFFSET), KAVRIN_PARAM_FAILURE) << "other entries are untouched";
}

// A bare name fails for good, ":2" fails the first two calls, and ":after=2" lets two pass and
// then fails. Combined, "after=1:2" passes one call, fails two and then succeeds again. Blanks
// around entries are allowed, a blank may replace the equals sign, and a count of 0 fails nothing.
INSTANTIATE_TEST_SUITE_P(Forms, SimFailInjection,
                         ::testing::Values(FailCase {"SetKAVRINParam", {false, false, false}},
                                           FailCase {"SetKAVRINParam:2", {false, false, true, true}},
                                           FailCase {"SetKAVRINParam:after=2", {true, true, false, false}},
                                           FailCase {" ScanKAVRIN:0 , SetKAVRINParam:after=1:2",
                                                     {true, false, false, true}},
                                           FailCase {"SetKAVRINParam:after 3", {true, true, true, false}}));

// Each function fails in the way its return type allows: a negative count, a null handle,
// KAVRIN_PARAM_FAILURE, a length of 0 or KAVRIN_FAILURE. Entries with ":1" fail once, so the
// repeated call gets through.
TEST_F(Sim, InjectedFailuresUseEachEntrysFailureValue)
{
    setEnv("KAVRIN_SIM_FAIL", "OpenKAVRIN:1,GetKAVRINParam,GetKAVRINMemLength,ScanKAVRIN:1,GetKAVRINSingleFrame:1");
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    loadAndInit();
    EXPECT_LT(sdk::ScanKAVRIN(), 0);
    ASSERT_EQ(sdk::ScanKAVRIN(), 1);
    char id[KAVRIN_ID_LEN];
    ASSERT_EQ(sdk::GetKAVRINId(0, id), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::OpenKAVRIN(id), nullptr);
    KavrinHandle h = sdk::OpenKAVRIN(id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_GAIN), KAVRIN_PARAM_FAILURE);
    EXPECT_EQ(sdk::GetKAVRINMemLength(h), 0u);
    ASSERT_EQ(sdk::SetKAVRINStreamMode(h, 0), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::InitKAVRIN(h), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 16, 16), KAVRIN_SUCCESS);
    // The size is given outright because GetKAVRINMemLength answers 0 for this whole test. Even at
    // six bytes a pixel, 16 by 16 pixels need only 1536 bytes.
    EXPECT_EQ(grab(h, 4096).status, KAVRIN_FAILURE);
    EXPECT_EQ(grab(h, 4096).status, KAVRIN_SUCCESS) << "an exposure whose read failed leaves the camera usable";
}

// With "=value" the named function returns that value instead of its failure value, and its real
// work is skipped even when the value means success.
TEST_F(Sim, InjectedAnswersReplaceTheFailureValueAndDoNothingElse)
{
    const QString journal = localFile(".journal");
    setEnv("KAVRIN_SIM_JOURNAL", journal.toLocal8Bit());
    // The parts combine: "SetKAVRINParam=2:after=1:1" lets the first call through, answers 2 to
    // the second and leaves later ones alone.
    setEnv("KAVRIN_SIM_FAIL", "ScanKAVRIN=0:1, SetKAVRINParam=2:after=1:1, GetKAVRINParam=12.5:1,"
                              "ExpKAVRINSingleFrame=5:1, GetKAVRINLiveFrame=0");
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    loadAndInit();
    // Uses up the single injected scan answer, so that the connect that follows can find the
    // camera.
    EXPECT_EQ(sdk::ScanKAVRIN(), 0);
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sdk::SetKAVRINParam(h, CONTROL_GAIN, 7), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::SetKAVRINParam(h, CONTROL_GAIN, 9), 2u);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_GAIN), 12.5);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_GAIN), 7.0) << "the failed set changed nothing";

    // A start that answers 5 started nothing: the read fails at once.
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 16, 16), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::ExpKAVRINSingleFrame(h), 5u);
    std::vector<uint8_t> buf(4096);
    uint32_t w, hh, bpp, ch;
    EXPECT_EQ(sdk::GetKAVRINSingleFrame(h, &w, &hh, &bpp, &ch, buf.data()), KAVRIN_FAILURE);
    EXPECT_EQ(grab(h, 4096).status, KAVRIN_SUCCESS);

    // A live read that claims a frame it does not give still takes its time.
    const auto t0 = Clock::now();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sdk::GetKAVRINLiveFrame(h, &w, &hh, &bpp, &ch, buf.data()), KAVRIN_SUCCESS);
    EXPECT_GE(secondsSince(t0), 0.045);

    // The library has not been unloaded at this point, so the journal lines must already be
    // readable in the file while it is running.
    const QStringList lines = readLines(journal);
    const QString hs = handleText(h);
    // Whole lines are compared, so an injected answer must carry its mark and a real one must not.
    // The order of the lines is not checked. The 6 in them is the number of CONTROL_GAIN.
    for (const QString& want :
         {QString("ScanKAVRIN() = 0 [injected]"), QString("ScanKAVRIN() = 1"),
          QString("SetKAVRINParam(%1, 6, 9) = 2 [injected]").arg(hs),
          QString("GetKAVRINParam(%1, 6) = 12.5 [injected]").arg(hs), QString("GetKAVRINParam(%1, 6) = 7").arg(hs),
          QString("ExpKAVRINSingleFrame(%1) = 5 [injected]").arg(hs),
          QString("GetKAVRINLiveFrame(%1) = 0 [injected]").arg(hs)})
        EXPECT_TRUE(lines.contains(want)) << want.toStdString();
}

// Each list is set while the library is unloaded and meets a fresh load. A list that can't be
// understood makes the init fail instead of being passed over.
TEST_F(Sim, InitItselfCanFailAndAMalformedListIsRefused)
{
    setEnv("KAVRIN_SIM_FAIL", "InitKAVRINResource");
    load();
    EXPECT_EQ(sdk::InitKAVRINResource(), KAVRIN_FAILURE);
    unload();
    setEnv("KAVRIN_SIM_FAIL", "SetKAVRINParam:x");
    load();
    EXPECT_EQ(sdk::InitKAVRINResource(), KAVRIN_FAILURE);
    unload();
    setEnv("KAVRIN_SIM_FAIL", "OpenKAVRIN=1");  // a handle takes no value
    load();
    EXPECT_EQ(sdk::InitKAVRINResource(), KAVRIN_FAILURE);
}

// Loads and initialises in separate steps, so that a debug line can be sent before the init and
// still be expected in the trace.
TEST_F(Sim, JournalRecordsEveryCallWithItsArgumentsAndTraceTakesDebugLines)
{
    const QString journal = localFile(".journal");
    const QString trace = localFile(".trace");
    setEnv("KAVRIN_SIM_JOURNAL", journal.toLocal8Bit());
    setEnv("KAVRIN_SIM_TRACE", trace.toLocal8Bit());
    setEnv("KAVRIN_SIM_FAIL", "SetKAVRINBinMode");
    load();
    sdk::OutputKAVRINDebug("TARVO | file | fn | before init");
    ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 1500000);
    // Far above the gain's range, so the camera itself refuses it. The journal shows 4294967295
    // without the injected mark, unlike the bin mode call below, and writes the value out as
    // 1000000.
    sdk::SetKAVRINParam(h, CONTROL_GAIN, 1e6);
    sdk::SetKAVRINBinMode(h, 2, 2);
    // Cut to 16 bits, 70000 would appear in the journal as 4464.
    sdk::SetKAVRINFineTone(h, 1, 2, 255, 70000);  // the last value is 32 bits wide
    sdk::OutputKAVRINDebug("TARVOWARNING | file | fn | after open");
    sdk::CloseKAVRIN(h);

    const QStringList lines = readLines(journal);
    const QString hs = handleText(h);
    for (const QString& want :
         {QString("InitKAVRINResource() = 0"), QString("ScanKAVRIN() = 1"),
          QString("OpenKAVRIN(\"%1\") = %2").arg(QString::fromStdString(id_), hs),
          QString("SetKAVRINParam(%1, 8, 1500000) = 0").arg(hs),
          QString("SetKAVRINParam(%1, 6, 1000000) = 4294967295").arg(hs),
          QString("SetKAVRINBinMode(%1, 2, 2) = 4294967295 [injected]").arg(hs),
          QString("SetKAVRINFineTone(%1, 1, 2, 255, 70000) = 0").arg(hs), QString("CloseKAVRIN(%1) = 0").arg(hs)})
        EXPECT_TRUE(lines.contains(want)) << want.toStdString() << "\n" << lines.join('\n').toStdString();
    // indexOf gives -1 for a missing line, which would pass as smaller. The loop above has already
    // checked that both lines are there.
    EXPECT_LT(lines.indexOf("InitKAVRINResource() = 0"), lines.indexOf(QString("CloseKAVRIN(%1) = 0").arg(hs)));

    const QStringList traced = readLines(trace);
    // The whole trace is compared, so the two debug lines must arrive unchanged and in order, with
    // nothing from the journal among them.
    EXPECT_EQ(traced, QStringList({"TARVO | file | fn | before init", "TARVOWARNING | file | fn | after open"}));
}

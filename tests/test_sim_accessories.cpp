// The simulated camera's accessories through the library: the cooler over
// (scaled) time, the humidity and pressure sensors, the sensor registers, the
// trigger interface names, the debug block and the guider link.
#include <cmath>
#include <cstring>
#include <thread>

#include "sim/simFixture.h"

using namespace simtest;

namespace {

// Polls the sensor temperature until it is within `tolerance` of `wanted` or
// `timeoutS` passed; every power reading on the way must lie in 0..255.
double settle(KavrinHandle h, double wanted, double tolerance, double timeoutS, bool* powerInRange)
{
    const auto t0 = Clock::now();
    double t = sdk::GetKAVRINParam(h, CONTROL_TEMPERATURE_READING);
    while (std::fabs(t - wanted) > tolerance && secondsSince(t0) < timeoutS) {
        const double power = sdk::GetKAVRINParam(h, CONTROL_PWM_READING);
        if (!(power >= 0 && power <= 255))
            *powerInRange = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        t = sdk::GetKAVRINParam(h, CONTROL_TEMPERATURE_READING);
    }
    return t;
}

}  // namespace

TEST_F(Sim, CoolerSettlesOnTheScaledClock)
{
    // 60 simulated seconds of time constant at scale 1000 are 60 ms.
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    useConfig(configOf(R"({"coolerTimeConstantS": 60, "ambientC": 20, "coolingDeltaC": 40})"));
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);

    // Manual power: not there at once, then ambient - 40 x 102/255 = 4 degrees.
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_MANULPWM, 102), KAVRIN_SUCCESS);
    EXPECT_GT(sdk::GetKAVRINParam(h, CONTROL_TEMPERATURE_READING), 15.0) << "a sensor takes time to cool";
    bool powerInRange = true;
    EXPECT_NEAR(settle(h, 4.0, 0.15, 5.0, &powerInRange), 4.0, 0.15);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_PWM_READING), 102.0);

    // Target: the regulator brings the sensor there without leaving 0..255.
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_TARGET_TEMPERATURE, -10), KAVRIN_SUCCESS);
    EXPECT_NEAR(settle(h, -10.0, 0.15, 5.0, &powerInRange), -10.0, 0.15);
    // 191.25 in the steady state, plus the regulator's 16 per degree of the
    // 0.15 degrees the sensor may still be off: within 3.
    EXPECT_NEAR(sdk::GetKAVRINParam(h, CONTROL_PWM_READING), 191, 3) << "the power the target needs";
    // Warming up again: the regulator drops to 0, never below.
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_TARGET_TEMPERATURE, 15), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_PWM_READING), 0.0) << "far too cold for the new target";
    EXPECT_NEAR(settle(h, 15.0, 0.15, 5.0, &powerInRange), 15.0, 0.15);
    // Off: back to ambient.
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_MANULPWM, 0), KAVRIN_SUCCESS);
    EXPECT_NEAR(settle(h, 20.0, 0.15, 5.0, &powerInRange), 20.0, 0.15);
    EXPECT_TRUE(powerInRange);
}

TEST_F(Sim, SensorReadsAndTheirFaultMode)
{
    useConfig(configOf(R"({"humidity": 45.25, "pressure": 1013.2}, {"sensorReadFault": true},
                          {"profile": "colour-cmos"})"));
    loadAndInit();
    KavrinHandle good = connect(0, 0);
    KavrinHandle broken = connect(1, 0);
    KavrinHandle none = connect(2, 0);
    ASSERT_TRUE(good && broken && none);
    double v = 0;
    EXPECT_EQ(sdk::GetKAVRINHumidity(good, &v), KAVRIN_SUCCESS);
    EXPECT_EQ(v, 45.25);
    EXPECT_EQ(sdk::GetKAVRINPressure(good, &v), KAVRIN_SUCCESS);
    EXPECT_EQ(v, 1013.2);
    v = 1;
    EXPECT_EQ(sdk::GetKAVRINHumidity(broken, &v), KAVRIN_FAILURE);
    EXPECT_TRUE(std::isnan(v)) << "a failed read leaves garbage";
    EXPECT_EQ(sdk::GetKAVRINPressure(broken, &v), KAVRIN_FAILURE);
    EXPECT_FALSE(v > 0 && v < 3000);
    v = 7;
    EXPECT_EQ(sdk::GetKAVRINHumidity(none, &v), KAVRIN_FAILURE);
    EXPECT_EQ(v, 7.0) << "a camera without the sensor writes nothing";
}

TEST_F(Sim, RegistersAndFineToneBelongToTheCamera)
{
    useConfig(configOf(R"({"registers": {"12486": 1200, "100": 7}})"));
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    auto reg = hook<int (*)(const char*, uint16_t)>("kavrinSimRegister");
    auto fineTone = hook<int (*)(const char*, uint32_t*)>("kavrinSimFineTone");
    // The profile's presets, one overridden and one added.
    EXPECT_EQ(sdk::KAVRINI2CTwoRead(h, 12486), 1200);
    EXPECT_EQ(sdk::KAVRINI2CTwoRead(h, 12488), 900);
    EXPECT_EQ(sdk::KAVRINI2CTwoRead(h, 100), 7);
    EXPECT_EQ(sdk::KAVRINI2CTwoWrite(h, 12474, 11), KAVRIN_SUCCESS);
    EXPECT_EQ(reg(id_.c_str(), 12474), 11);
    ASSERT_EQ(sdk::SetKAVRINFineTone(h, 1, 2, 3, 63), KAVRIN_SUCCESS);
    uint32_t tone[4] = {};
    ASSERT_EQ(fineTone(id_.c_str(), tone), 0);
    EXPECT_EQ(tone[0], 1u);
    EXPECT_EQ(tone[3], 63u);
    // A re-open finds what the last handle wrote.
    ASSERT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
    h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sdk::KAVRINI2CTwoRead(h, 12474), 11);
    EXPECT_EQ(reg("no such camera", 12474), -1);
}

TEST_F(Sim, TriggerNamesFillTheirBufferAndTriggerOutIsMissingOnColour)
{
    useConfig(configOf(R"({"profile": "colour-cmos"})"));
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    uint32_t n = 0;
    ASSERT_EQ(sdk::GetKAVRINTrigerInterfaceNumber(h, &n), KAVRIN_SUCCESS);
    ASSERT_EQ(n, 3u);
    char name[KAVRIN_TRIGGER_NAME_LEN + 8];
    std::memset(name, 'Z', sizeof name);
    ASSERT_EQ(sdk::GetKAVRINTrigerInterfaceName(h, 2, name), KAVRIN_SUCCESS);
    EXPECT_EQ(std::string(name, KAVRIN_TRIGGER_NAME_LEN), "Opto-isolated external trigger input #02");
    EXPECT_EQ(name[KAVRIN_TRIGGER_NAME_LEN], 'Z') << "nothing written past the 40 bytes";
    EXPECT_EQ(sdk::IsKAVRINControlAvailable(h, CAM_TRIGGER_OUT), KAVRIN_FAILURE);
}

TEST_F(Sim, DebugBlockAndGuiderStatusFollowTheConfiguration)
{
    useConfig(R"({"phd2": true, "phd2Status": "Guiding", "cameras": [{"debugD3": [-128, 127]}]})");
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    uint8_t block[KAVRIN_FLASH_BLOCK_LEN] = {};
    ASSERT_EQ(sdk::KAVRINGetDebugDataD3(h, block), KAVRIN_SUCCESS);
    EXPECT_EQ(int8_t(block[62]), -128);
    EXPECT_EQ(int8_t(block[63]), 127);

    char status[KAVRIN_PHD2_STATUS_LEN] = {};
    ASSERT_EQ(sdk::CheckPHD2Status(status), KAVRIN_SUCCESS);
    EXPECT_STREQ(status, "Disconnected");
    ASSERT_EQ(sdk::Connect2PHD2(), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::CheckPHD2Status(status), KAVRIN_SUCCESS);
    EXPECT_STREQ(status, "Guiding");
    EXPECT_EQ(sdk::DisConnect2PHD2(), KAVRIN_SUCCESS);
}

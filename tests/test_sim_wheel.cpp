// The simulated filter wheel: the wheel model with explicit time, and the
// wheel entries of the library (orders, status while passing, plug and stuck
// switches, odd slot counts).
#include <thread>

#include "sim/simFixture.h"
#include "simWheel.h"

using namespace simtest;
using kavrin_sim::Wheel;

namespace {

// The wheel model takes its time as an argument, so the tests pass moments computed here instead
// of sleeping. The cast is needed because a duration of double seconds does not convert implicitly
// to the clock's integer ticks.
Wheel::Clock::time_point at(Wheel::Clock::time_point t0, double s)
{
    return t0 + std::chrono::duration_cast<Wheel::Clock::duration>(std::chrono::duration<double>(s));
}

// Cooled camera with one small read mode and a quick wheel.
std::string wheelCamera(const std::string& extra = std::string())
{
    // `extra` is one more member of the camera object, given without a comma; the comma is added
    // here only when there is something to add, so the JSON stays valid.
    return configOf(R"({"profile":"cooled-mono","cfwSecondsPerSlot":0.05,)"
                    R"("readModes":[{"name":"Small","width":64,"height":48}])" +
                    (extra.empty() ? std::string() : "," + extra) + "}");
}

// The first byte of the status text, or '?' when the call fails, a character no test waits for.
char status(KavrinHandle h)
{
    char buf[KAVRIN_CFW_STATUS_LEN] = {'R'};
    return sdk::GetKAVRINCFWStatus(h, buf) == KAVRIN_SUCCESS ? buf[0] : '?';
}

}  // namespace

TEST(WheelModel, PassesEachSlotTheShorterWayAndReportsTheTargetOnlyOnArrival)
{
    struct Case {
        uint32_t from, to;
        std::vector<uint32_t> passing;  // position after 0.5 s, 1.5 s, ... before arrival
    };
    // All cases run on seven slots at one second a slot. From 0 to 3 the samples at 0.5, 1.5 and
    // 2.5 s give 0, 1 and 2, and the wheel arrives at 3 s.
    const Case cases[] = {
        {0, 3, {0, 1, 2}},
        {0, 6, {0}},        // one step back round the wheel
        {5, 1, {5, 6, 0}},  // forward through slot 0
        {2, 2, {}},         // already there
    };
    const auto t0 = Wheel::Clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        Wheel w;
        w.setAt(c.from, 7);
        ASSERT_TRUE(w.order(c.to, 7, 1.0, t0));
        for (size_t i = 0; i < c.passing.size(); ++i) {
            EXPECT_EQ(w.position(at(t0, 0.5 + double(i))), c.passing[i]) << i;
            EXPECT_TRUE(w.moving(at(t0, 0.5 + double(i))));
        }
        // The number of slots passed is also the travel time in seconds. Arrival counts from that
        // very moment, and for 2 -> 2 it is the moment of the order itself.
        EXPECT_EQ(w.position(at(t0, double(c.passing.size()))), c.to);
        EXPECT_FALSE(w.moving(at(t0, double(c.passing.size()))));
        EXPECT_EQ(w.position(at(t0, 100)), c.to);
    }
}

TEST(WheelModel, RefusesMissingSlotsAndTurnsFromWhereItIsPassing)
{
    const auto t0 = Wheel::Clock::now();
    Wheel w;
    // Slots count from 0, so 7 is the first one missing on a wheel of seven.
    EXPECT_FALSE(w.order(7, 7, 1.0, t0));
    EXPECT_FALSE(w.order(0, 0, 1.0, t0)) << "a wheel without slots takes no order";
    w.setPlugged(false);
    EXPECT_FALSE(w.order(1, 7, 1.0, t0));
    w.setPlugged(true);

    ASSERT_TRUE(w.order(3, 7, 1.0, t0));
    // At 1.5 s it passes slot 1; the new order turns it back from there.
    ASSERT_TRUE(w.order(0, 7, 1.0, at(t0, 1.5)));
    // The way back starts at the new order: one slot from 1.5 s ends at 2.5 s, so 1.6 s still
    // shows slot 1 and 2.6 s shows slot 0.
    EXPECT_EQ(w.position(at(t0, 1.6)), 1u);
    EXPECT_EQ(w.position(at(t0, 2.6)), 0u);
}

TEST(WheelModel, AStuckWheelNeverArrivesUntilFreed)
{
    const auto t0 = Wheel::Clock::now();
    Wheel w;
    ASSERT_TRUE(w.order(3, 7, 1.0, t0));
    w.setStuck(true, at(t0, 1.5));  // stuck at slot 1
    EXPECT_EQ(w.position(at(t0, 1000)), 1u);
    EXPECT_TRUE(w.moving(at(t0, 1000)));
    // Replaces the pending target 3 while the wheel is held; the turn after freeing goes to 5.
    ASSERT_TRUE(w.order(5, 7, 1.0, at(t0, 1000)));
    EXPECT_EQ(w.position(at(t0, 2000)), 1u) << "a stuck wheel takes orders but does not turn";
    w.setStuck(false, at(t0, 2000));
    // The shorter way from 1 to 5 of 7 slots is back through 0 and 6.
    EXPECT_EQ(w.position(at(t0, 2001.5)), 0u);
    // Travel counts from the freeing at 2000 s, not from the order at 1000 s. Three slots take
    // three seconds: slot 0 shows from 2001, slot 6 from 2002, and slot 5 is reached at 2003.
    EXPECT_EQ(w.position(at(t0, 2002.5)), 6u);
    EXPECT_EQ(w.position(at(t0, 2003)), 5u);
}

TEST_F(Sim, WheelOrdersTakeTimeAndThePortFollowsTheWheel)
{
    useConfig(wheelCamera());
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sdk::IsKAVRINCFWPlugged(h), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_CFWSLOTSNUM), 7.0);
    EXPECT_EQ(status(h), '0');

    // '0' to '6' are the seven slots; nothing else is an order.
    for (const char* bad : {"7", "/", "\xff"})
        EXPECT_EQ(sdk::SendOrder2KAVRINCFW(h, bad, 1), KAVRIN_FAILURE) << bad;
    // A valid slot character with length 0 is no order either.
    EXPECT_EQ(sdk::SendOrder2KAVRINCFW(h, "3", 0), KAVRIN_FAILURE);

    const auto t0 = Clock::now();
    ASSERT_EQ(sdk::SendOrder2KAVRINCFW(h, "3", 1), KAVRIN_SUCCESS);
    EXPECT_NE(status(h), '3') << "the target shows only on arrival";
    std::string seen;
    // The five-second limit lets a wheel that never arrives fail the check below instead of
    // hanging the test.
    while (status(h) != '3' && secondsSince(t0) < 5) {
        if (seen.empty() || seen.back() != status(h))
            seen += status(h);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The travel takes 0.15 s; the bound leaves 10 ms of slack.
    EXPECT_GE(secondsSince(t0), 0.14) << "three slots of 50 ms";
    EXPECT_EQ(status(h), '3');
    // Only the first slot seen is checked, as a slow poll may miss the ones after it.
    EXPECT_EQ(seen.substr(0, 1), "0");
    // The port reads as the character code of the slot: '3' is 51.
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_CFWPORT), 48.0 + 3);

    // The wheel stays where it is when the camera is opened again.
    ASSERT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
    h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_CFWPORT), 48.0 + 3);
}

TEST_F(Sim, AnUnpluggedOrStuckWheelIsReported)
{
    useConfig(wheelCamera());
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    auto plug = hook<int (*)(const char*, int)>("kavrinSimPlugWheel");
    auto stick = hook<int (*)(const char*, int)>("kavrinSimStickWheel");
    ASSERT_TRUE(plug && stick);
    // The hooks find the camera by its id, not by a handle; an unknown id gives -1 and success
    // gives 0.
    EXPECT_EQ(plug("no such camera", 0), -1);

    ASSERT_EQ(plug(id_.c_str(), 0), 0);
    EXPECT_EQ(sdk::IsKAVRINCFWPlugged(h), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::SendOrder2KAVRINCFW(h, "1", 1), KAVRIN_FAILURE);
    char buf[KAVRIN_CFW_STATUS_LEN] = {'R'};
    EXPECT_EQ(sdk::GetKAVRINCFWStatus(h, buf), KAVRIN_FAILURE);
    ASSERT_EQ(plug(id_.c_str(), 1), 0);
    EXPECT_EQ(sdk::IsKAVRINCFWPlugged(h), KAVRIN_SUCCESS);

    ASSERT_EQ(stick(id_.c_str(), 1), 0);
    ASSERT_EQ(sdk::SendOrder2KAVRINCFW(h, "2", 1), KAVRIN_SUCCESS);
    // Two slots at 50 ms need 100 ms, so a free wheel would have arrived by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(status(h), '0');
    ASSERT_EQ(stick(id_.c_str(), 0), 0);
    // The order taken while stuck is still pending, so freeing the wheel is enough and no second
    // order is sent.
    const auto t0 = Clock::now();
    while (status(h) != '2' && secondsSince(t0) < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(status(h), '2');
}

TEST_F(Sim, OddSlotCountsBoundTheOrders)
{
    struct Case {
        const char* control;  // the slot-count control's override
        double reported;
        const char* lastGood;  // highest order taken, or null
        const char* firstBad;
    };
    // Orders are consecutive character codes from '0', not digits followed by letters: the last of
    // 31 slots is '0' + 30 = 78, which is 'N'. A control set to null is absent, so its value reads
    // as a failure and even slot 0 is refused.
    const Case cases[] = {
        {R"({"value":0})", 0, nullptr, "0"},
        {R"({"value":1})", 1, "0", "1"},
        {R"({"max":31,"value":31})", 31, "N", "O"},
        {"null", KAVRIN_PARAM_FAILURE, nullptr, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        useConfig(wheelCamera(std::string(R"("controls":{"CONTROL_CFWSLOTSNUM":)") + c.control + "}"));
        loadAndInit();
        KavrinHandle h = connect(0, 0);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_CFWSLOTSNUM), c.reported);
        if (c.lastGood) {
            EXPECT_EQ(sdk::SendOrder2KAVRINCFW(h, c.lastGood, 1), KAVRIN_SUCCESS);
        }
        EXPECT_EQ(sdk::SendOrder2KAVRINCFW(h, c.firstBad, 1), KAVRIN_FAILURE);
        // Each round needs its own configuration, so the library is unloaded before the next one
        // is written and loaded.
        unload();
    }
}

// Plain functions of the simulator: the failure list, the configuration merge
// and the timing model.
#include <gtest/gtest.h>

#include "kavrin.h"
#include "sim/lsanQt.h"
#include "scene/scene.h"
#include "simCamera.h"
#include "simFailures.h"
#include "simProfile.h"

using namespace kavrin_sim;

TEST(SimFailSpec, ParsesEveryFormAndRejectsMalformedItems)
{
    std::map<std::string, FailRule> rules;
    std::string error;
    // A bare name fails each call, ":3" the first three, "after=2" lets two calls pass and fails
    // the rest, and "after 1:4" lets one pass and fails the next four. The equals sign, the blank
    // and the word "calls" are alternatives in spelling.
    ASSERT_TRUE(parseFailSpec("OpenKAVRIN, ScanKAVRIN:3 ,InitKAVRIN:after=2, GetKAVRINId:after 1:4,"
                              "StopKAVRINLive:after5, CloseKAVRIN:after 3 calls, InitKAVRINResource:after=4 calls,"
                              "BeginKAVRINLive:after 1 call",
                              &rules, &error))
        << error;
    ASSERT_EQ(rules.size(), 8u);
    EXPECT_EQ(rules["OpenKAVRIN"].passFirst, 0u);
    // UINT64_MAX stands for "no limit" when the item gives no count.
    EXPECT_EQ(rules["OpenKAVRIN"].failCount, UINT64_MAX);
    EXPECT_EQ(rules["ScanKAVRIN"].failCount, 3u);
    EXPECT_EQ(rules["InitKAVRIN"].passFirst, 2u);
    EXPECT_EQ(rules["GetKAVRINId"].passFirst, 1u);
    EXPECT_EQ(rules["GetKAVRINId"].failCount, 4u);
    EXPECT_EQ(rules["StopKAVRINLive"].passFirst, 5u);
    EXPECT_EQ(rules["CloseKAVRIN"].passFirst, 3u);
    EXPECT_EQ(rules["CloseKAVRIN"].failCount, UINT64_MAX);
    EXPECT_EQ(rules["InitKAVRINResource"].passFirst, 4u);
    EXPECT_EQ(rules["BeginKAVRINLive"].passFirst, 1u);
    // An empty list is valid and replaces the eight rules from above, so a successful parse does
    // not add to what the map held.
    EXPECT_TRUE(parseFailSpec("", &rules, &error));
    EXPECT_TRUE(rules.empty());
    // Among these are a name with a small L in place of the I, a name that is no entry, "calls"
    // without "after", and one entry listed twice, with and without an answer value.
    for (const char* bad : {"OpenKAVRIN:", "OpenKAVRIN:x", "OpenKAVRIN:after=", "OpenKAVRIN:1:2", "Bad Name",
                            "OpenKAVRIN:after=1:", "OpenKAVRIN:-1", ":3", "OpenKAVRlN", "NoSuchEntry:2",
                            "OpenKAVRIN:after 3calls", "OpenKAVRIN:after calls", "OpenKAVRIN:after 3 callz",
                            "OpenKAVRIN:3 calls", "OpenKAVRIN, OpenKAVRIN:2", "OpenKAVRIN:1, OpenKAVRIN=0x1"})
        EXPECT_FALSE(parseFailSpec(bad, &rules, &error)) << bad;
}

TEST(SimFailSpec, AnswersMustFitTheEntrysResult)
{
    struct Good {
        const char* item;
        const char* entry;
        // A double holds each signed or unsigned 32-bit integer exactly, so one field serves
        // integer and floating-point entries and the comparison below can be exact.
        double value;
        uint64_t passFirst, failCount;
    };
    // The answer follows the name and comes before the call counts. "SetKAVRINParam = 0 :after
    // 1:2" lets the first call pass, answers 0 to the second and third, and then passes again. The
    // values include the limits of the result types, such as 65535 and -2147483648.
    const Good good[] = {
        {"ExpKAVRINSingleFrame=5", "ExpKAVRINSingleFrame", 5, 0, UINT64_MAX},
        {"SetKAVRINParam=2:after=3", "SetKAVRINParam", 2, 3, UINT64_MAX},
        {"SetKAVRINParam = 0 :after 1:2", "SetKAVRINParam", 0, 1, 2},
        {"GetKAVRINMemLength=4294967295:1", "GetKAVRINMemLength", 4294967295.0, 0, 1},
        {"IsKAVRINControlAvailable=0x10", "IsKAVRINControlAvailable", 16, 0, UINT64_MAX},
        {"ScanKAVRIN=-2147483648", "ScanKAVRIN", -2147483648.0, 0, UINT64_MAX},
        {"ScanKAVRIN=0:after=1:1", "ScanKAVRIN", 0, 1, 1},
        {"KAVRINI2CTwoRead=65535", "KAVRINI2CTwoRead", 65535, 0, UINT64_MAX},
        {"GetKAVRINParam=-12.5", "GetKAVRINParam", -12.5, 0, UINT64_MAX},
        {"GetKAVRINReadingProgress=1e2:3", "GetKAVRINReadingProgress", 100, 0, 3},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.item);
        std::map<std::string, FailRule> rules;
        std::string error;
        ASSERT_TRUE(parseFailSpec(g.item, &rules, &error)) << error;
        // Checked before the lookup, because operator[] would create an empty rule for a missing
        // name.
        ASSERT_EQ(rules.count(g.entry), 1u);
        const FailRule& r = rules[g.entry];
        EXPECT_TRUE(r.hasValue);
        EXPECT_EQ(r.value, g.value);
        EXPECT_EQ(r.passFirst, g.passFirst);
        EXPECT_EQ(r.failCount, g.failCount);
    }

    struct Bad {
        const char* item;
        const char* reason;  // part of the error text
    };
    // The range follows the entry's result type: 65536 is one too many for 16 bits and 2147483648
    // for signed 32 bits. Hexadecimal is refused for the signed entry, while the list above
    // accepts it for an unsigned one. In "2=3" the text after the first equals sign is taken as
    // the number and fails as such.
    const Bad bad[] = {
        {"OpenKAVRIN=1", "handle"},
        {"RegisterPnpEvent=0", "nothing"},
        {"OutputKAVRINDebug=1:2", "nothing"},
        {"NoSuchEntry=1", "no entry"},
        {"SetKAVRINParam=-1", "unsigned 32-bit"},
        {"SetKAVRINParam=4294967296", "unsigned 32-bit"},
        {"SetKAVRINParam=1.5", "unsigned 32-bit"},
        {"SetKAVRINParam=0x", "unsigned 32-bit"},
        {"SetKAVRINParam=", "unsigned 32-bit"},
        {"KAVRINI2CTwoRead=65536", "16-bit"},
        {"ScanKAVRIN=2147483648", "signed 32-bit"},
        {"ScanKAVRIN=0x10", "signed 32-bit"},
        {"GetKAVRINParam=nan", "finite"},
        {"GetKAVRINParam=inf", "finite"},
        {"GetKAVRINParam=1.5x", "finite"},
        {"SetKAVRINParam=2:x", "malformed"},
        {"SetKAVRINParam=2=3", "unsigned 32-bit"},
        {"=5", "malformed"},
        {"InitKAVRIN=0:after 2 calls", "twice"},  // the list starts with InitKAVRIN
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.item);
        std::map<std::string, FailRule> rules;
        // A marker rule from before the call, which must survive a refused list.
        rules["Kept"] = FailRule {};
        std::string error;
        // The good item in front means that the parser has already accepted something when it
        // meets the bad one, so it must not store rules as it goes.
        EXPECT_FALSE(parseFailSpec(std::string("InitKAVRIN, ") + b.item, &rules, &error));
        EXPECT_NE(error.find(b.reason), std::string::npos) << error;
        EXPECT_EQ(rules.count("Kept"), 1u) << "a refused list changes nothing";
    }

    // Without a value a failing call keeps the entry's own failure value.
    std::map<std::string, FailRule> rules;
    std::string error;
    ASSERT_TRUE(parseFailSpec("SetKAVRINParam:2", &rules, &error));
    EXPECT_FALSE(rules["SetKAVRINParam"].hasValue);
}

TEST(SimFailSpec, RuleCountsCalls)
{
    FailRule r;
    r.passFirst = 2;
    r.failCount = 2;
    std::vector<bool> hits;
    // The rule keeps its own count of calls, so asking it is what advances it. With two to pass
    // and two to fail, calls 1 and 2 pass, 3 and 4 fail, and from 5 on they pass again.
    for (int i = 0; i < 6; ++i)
        hits.push_back(failRuleHit(r));
    EXPECT_EQ(hits, std::vector<bool>({false, false, true, true, false, false}));
}

TEST(SimConfig, OverridesMergeIntoTheProfile)
{
    SimConfig cfg;
    std::string error;
    // Controls can be named or given by number; 6 is the gain. The second camera uses the same
    // profile without changes, for comparison.
    ASSERT_TRUE(parseConfig(R"([{"profile": "colour-cmos", "bayerPattern": 3, "focus": -2.5,
                                  "controls": {"CONTROL_WBR": {"value": 40}, "6": {"max": 900}}},
                                 {"profile": "colour-cmos"}])",
                            &cfg, &error))
        << error;
    ASSERT_EQ(cfg.cameras.size(), 2u);
    const Profile& p = cfg.cameras[0];
    EXPECT_EQ(p.bayerPattern, 3);
    EXPECT_EQ(p.focus, -2.5);
    EXPECT_EQ(p.controls.at(CONTROL_WBR).value, 40.0);
    // Overriding the value leaves the control's other fields as the profile has them. The gain
    // below is the reverse case, where the maximum alone changes.
    EXPECT_EQ(p.controls.at(CONTROL_WBR).max, 255.0);
    EXPECT_EQ(p.controls.at(CONTROL_GAIN).max, 900.0);
    // The read modes are not mentioned in the text, so the profile's three remain.
    EXPECT_EQ(p.readModes.size(), 3u);
    // Two cameras made from one profile still need different ids, or they could not be told apart.
    EXPECT_NE(cfg.cameras[0].id(), cfg.cameras[1].id());
    EXPECT_NE(cfg.cameras[0].seed, cfg.cameras[1].seed) << "two cameras do not see the same sky";
}

TEST(SimConfig, TyposAnywhereAreReported)
{
    // Unknown keys are refused at each level: camera, read mode, control and top level. In a mode
    // 8 pixels wide the last valid start is 7, so an area starting at 8 is refused. The values of
    // 4294967295 would wrap in a 32-bit sum of start and size: 4294967295 + 2 gives 1, which looks
    // like a valid end.
    const char* bad[] = {
        R"([{"profle": "cooled-mono"}])",
        R"([{"focusOffset": 2}])",  // the field is "focus"
        R"([{"readModes": [{"name": "a", "width": 8, "height": 8, "effectve": [0, 0, 8, 8]}]}])",
        R"([{"controls": {"6": {"maxx": 3}}}])",
        R"({"camera": []})",
        // Areas may run past the frame's edge but not start outside it.
        R"([{"readModes": [{"name": "a", "width": 8, "height": 8, "effective": [8, 0, 1, 1]}]}])",
        R"([{"readModes": [{"name": "a", "width": 8, "height": 8, "overscan": [0, 8, 1, 1]}]}])",
        R"([{"readModes": [{"name": "a", "width": 8, "height": 8, "effective": [4294967295, 0, 2, 8]}]}])",
        R"([{"readModes": [{"name": "a", "width": 8, "height": 8, "effective": [0, 0, 8, 4294967295]}]}])",
        R"([{"chipSize": [640]}])",
        R"([{"chipSize": [640, 20001]}])",
        R"([{"profile": "cooled-mono", "colourAnswer": 5}])",
        R"([{"profile": "colour-cmos", "colourAnswer": -1}])",
    };
    for (const char* text : bad) {
        SimConfig cfg;
        std::string error;
        // The result and the reason are both checked, since a refusal without a text would not
        // help to find the typo.
        EXPECT_FALSE(parseConfig(text, &cfg, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(SimConfig, ColourQueriesAreSetThroughTheSensorNotAsControls)
{
    // IsKAVRINControlAvailable answers ids 20 and 59 from the Bayer fields; a
    // control entry for them would be ignored there but answer range queries.
    struct Case {
        const char* text;
        const char* field;  // named in the reason
    };
    // Both spellings of each id are tried, and an empty control entry is refused like a filled
    // one.
    const Case cases[] = {
        {R"([{"profile": "colour-cmos", "controls": {"20": {"max": 4}}}])", "colourAnswer"},
        {R"([{"profile": "colour-cmos", "controls": {"CAM_COLOR": {}}}])", "colourAnswer"},
        {R"([{"controls": {"59": {"value": 1}}}])", "bayerPattern"},
        {R"([{"controls": {"CAM_IS_COLOR": {}}}])", "bayerPattern"},
    };
    for (const Case& c : cases) {
        SimConfig cfg;
        std::string error;
        EXPECT_FALSE(parseConfig(c.text, &cfg, &error)) << c.text;
        // The message has to name the profile field to use instead of the control.
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
    SimConfig cfg;
    std::string error;
    // Null removes a control, and for the colour query that is accepted because it leaves no entry
    // behind.
    EXPECT_TRUE(parseConfig(R"([{"controls": {"CAM_TRIGGER_OUT": null, "CAM_COLOR": null}}])", &cfg, &error)) << error;
    EXPECT_FALSE(cfg.cameras.at(0).has(CAM_TRIGGER_OUT)) << "71 is an ordinary control";
}

TEST(SimConfig, OddAnswersOfRealCamerasAreOptionalFields)
{
    SimConfig cfg;
    std::string error;
    // The effective area ends at column 600 + 100 = 700 and row 8 + 480 = 488 of a 640 x 480
    // frame, and one chip side is 0. Both are accepted, unlike an area that starts outside the
    // frame.
    ASSERT_TRUE(parseConfig(R"([{"profile": "colour-cmos", "chipSize": [700, 0], "colourAnswer": 5,
                                  "readModes": [{"name": "Edge", "width": 640, "height": 480,
                                                 "effective": [600, 8, 100, 480], "overscan": [0, 0, 8, 500]}]},
                                 {"profile": "colour-cmos"},
                                 {"profile": "colour-cmos", "chipSize": null, "colourAnswer": null}])",
                            &cfg, &error))
        << error;
    const Profile& odd = cfg.cameras[0];
    // Asserted, because the lines below dereference the optional.
    ASSERT_TRUE(odd.chipSize.has_value());
    EXPECT_EQ((*odd.chipSize)[0], 700u);
    EXPECT_EQ((*odd.chipSize)[1], 0u);
    EXPECT_EQ(odd.colourAnswer, std::optional<uint32_t>(5));
    EXPECT_EQ(odd.readModes[0].effective.w, 100u) << "kept as configured";
    EXPECT_EQ(odd.readModes[0].overscan.h, 500u);
    // Leaving the fields out and setting them to null must give the same result: no override.
    for (size_t i : {1, 2}) {
        EXPECT_FALSE(cfg.cameras[i].chipSize.has_value()) << i;
        EXPECT_FALSE(cfg.cameras[i].colourAnswer.has_value()) << i;
    }
}

TEST(SimGeometry, AreasAsTheDeliveredFrameHasThem)
{
    // A 640 x 480 read mode whose effective area runs 60 columns and 8 rows
    // past the frame.
    ReadModeSpec m;
    m.width = 640;
    m.height = 480;
    // The right edge is at 600 + 100 = 700 against a width of 640, and the bottom edge at 8 + 480
    // = 488 against 480.
    const Rect area {600, 8, 100, 480};
    struct Case {
        uint32_t bin;
        Roi roi;  // zero size: the whole binned frame
        // Relative to the top left corner of the region, in binned pixels.
        Rect want;
    };
    // The region from column 620 to 640 touches the frame's edge, so the area runs on to 700 and
    // is 700 - 620 = 80 wide. The region from 500 to 620 ends inside the frame and cuts it to 620
    // - 600 = 20, starting at 600 - 500 = 100. For bin 3 starts round up and ends round down: rows
    // 8 to 488 become 3 to 162, a height of 159, and columns 600 to 700 become 200 to 233, a width
    // of 33.
    const Case cases[] = {
        {1, {}, {600, 8, 100, 480}},                   // as configured
        {2, {}, {300, 4, 50, 240}},                    // binned, still past the edge
        {1, {620, 0, 20, 480}, {0, 8, 80, 480}},       // a region at the edge keeps the overhang
        {1, {500, 100, 120, 100}, {100, 0, 20, 100}},  // a region inside cuts it
        {1, {0, 0, 320, 480}, {0, 0, 0, 0}},           // a region beside it misses it
        {3, {}, {200, 3, 33, 159}},                    // whole binned pixels only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bin " << c.bin << " region " << c.roi.x << "," << c.roi.y << "," << c.roi.w
                                        << "," << c.roi.h);
        const Roi full = binnedFullFrame(m, c.bin, c.bin);
        // A width of zero selects the whole binned frame, which depends on the binning and so
        // cannot stand in the table.
        const Roi roi = c.roi.w ? c.roi : full;
        const Rect r = deliveredArea(area, roi, full, c.bin, c.bin);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

TEST(SimConfig, ProfilesRoundTripThroughJson)
{
    for (const std::string& name : builtinProfileNames()) {
        Profile p;
        ASSERT_TRUE(builtinProfile(name, &p));
        SimConfig cfg;
        std::string error;
        // A configuration that names a profile and overrides nothing must give the built-in
        // camera, down to its id.
        ASSERT_TRUE(parseConfig("[{\"profile\": \"" + name + "\"}]", &cfg, &error)) << error;
        const Profile& q = cfg.cameras[0];
        EXPECT_EQ(q.id(), p.id());
        EXPECT_EQ(q.controls.size(), p.controls.size());
        EXPECT_EQ(q.readModes.size(), p.readModes.size());
        EXPECT_EQ(q.expStartResult, p.expStartResult);
    }
}

TEST(SimTiming, LiveIntervalIsTheSlowestOfExposureTransferAndCap)
{
    Profile p;
    ASSERT_TRUE(builtinProfile("colour-cmos", &p));  // 60 fps cap, 320 MB/s at traffic 0
    // The exposure is in microseconds and the result in seconds: 100000 gives 0.1 s, longer than
    // the cap's 1/60 s and the transfer of 1000 bytes.
    EXPECT_NEAR(liveFrameInterval(p, 100000, 0, 1000, 1), 0.1, 1e-9);
    EXPECT_NEAR(liveFrameInterval(p, 1000, 0, 1000, 1), 1.0 / 60, 1e-9);
    // 32,000,000 bytes at 320 MB/s take 0.1 s, which outweighs the 1 ms exposure and the cap.
    EXPECT_NEAR(liveFrameInterval(p, 1000, 0, 32000000, 1), 0.1, 1e-9);
    EXPECT_GT(liveFrameInterval(p, 1000, 100, 32000000, 1), 0.4) << "traffic throttles the link";
    // The last argument speeds up simulated time. The exposure shrinks to 0.1 / 10 = 0.01 s, below
    // 1/60 s, and the cap is not divided along with it.
    EXPECT_NEAR(liveFrameInterval(p, 100000, 0, 1000, 10), 1.0 / 60, 1e-9) << "the cap is the camera's own";
    EXPECT_NEAR(readoutSeconds(p, false, 0, 2000000, 4000000, 2), 0.00625, 1e-9);
}

TEST(SimGeometry, RegionsAndFrameLength)
{
    Profile p;
    ASSERT_TRUE(builtinProfile("cooled-mono", &p));
    const ReadModeSpec& m = p.readModes[2];  // 2072 x 2064
    // Regions are in binned pixels: 2072 / 2 = 1036 and 2064 / 2 = 1032, so this one fills the
    // frame exactly and the next, moved by one column, no longer fits.
    EXPECT_TRUE(roiFits(Roi {0, 0, 1036, 1032}, m, 2, 2));
    EXPECT_FALSE(roiFits(Roi {1, 0, 1036, 1032}, m, 2, 2));
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, so a check that adds start and width without widening
    // would accept this region.
    EXPECT_FALSE(roiFits(Roi {0xFFFFFFFFu, 0, 2, 2}, m, 1, 1));
    // 2072 / 3 leaves 690 whole columns, so 689 is the last one that can be read.
    EXPECT_TRUE(roiFits(Roi {690 - 1, 0, 1, 1}, m, 3, 3));
    // The largest frame comes from the whole profile and not from the mode above: 4144 x 4128 is
    // twice that mode in each direction.
    EXPECT_EQ(maxFrameLength(p), 4144u * 4128u * 6u);
}

TEST(SimFlash, BlocksCarryTheMarkerOrTheEmptyPattern)
{
    auto valid = makeFlashBlock(FlashContent::Valid, false);
    // A valid block starts with the three marker letters, and byte 15 carries the flag given as
    // second argument, 0 for false and 1 for true. The empty pattern carries the flag too.
    EXPECT_EQ(std::string(valid.begin(), valid.begin() + 3), "cfg");
    EXPECT_EQ(valid[15], 0);
    EXPECT_EQ(makeFlashBlock(FlashContent::EmptyFF, true)[0], 0xFF);
    EXPECT_EQ(makeFlashBlock(FlashContent::EmptyFF, true)[15], 1);
    EXPECT_EQ(makeFlashBlock(FlashContent::Empty00, false)[0], 0);
    // A different first byte is enough to break the marker.
    EXPECT_NE(makeFlashBlock(FlashContent::Corrupt, false)[0], 'c');
}

// What the device hands the scene renderer for each frame: the statistics of
// the synthesised frames (dark current, noise, stars) rest on these values.
TEST(SimCameraSettings, FrameSettingsFollowTheControls)
{
    // The camera and the test share this state, so what the test writes to it later, such as the
    // focus or the held temperature, shows in the next settings.
    auto dev = std::make_shared<DeviceState>();
    ASSERT_TRUE(builtinProfile("cooled-mono", &dev->profile));
    dev->profile.coolerTimeConstantS = 0;  // the cooler settles at once
    dev->id = dev->profile.id();
    Camera cam(dev, 1.0, nullptr);
    ASSERT_EQ(cam.setReadMode(2), KAVRIN_SUCCESS);
    ASSERT_EQ(cam.setParam(CONTROL_GAIN, 42), KAVRIN_SUCCESS);
    ASSERT_EQ(cam.setParam(CONTROL_OFFSET, 17), KAVRIN_SUCCESS);
    ASSERT_EQ(cam.setParam(CONTROL_EXPOSURE, 2.5e6), KAVRIN_SUCCESS);
    ASSERT_EQ(cam.setParam(CONTROL_TRANSFERBIT, 8), KAVRIN_SUCCESS);
    ASSERT_EQ(cam.setBinMode(2, 2), KAVRIN_SUCCESS);
    // Position and size count in binned pixels. With 2 x 2 binning the frame is 1036 x 1032, so
    // the region fits and reaches the renderer unchanged.
    ASSERT_EQ(cam.setResolution(10, 20, 300, 200), KAVRIN_SUCCESS);
    ASSERT_EQ(cam.setShutter(1), KAVRIN_SUCCESS);
    dev->focusOffset = 3.0;

    // False asks for the settings of a single frame, true for those of a live frame.
    ExposureSettings e = cam.exposureSettings(false);
    EXPECT_EQ(e.gain, 42);
    EXPECT_EQ(e.offset, 17);
    EXPECT_EQ(e.exposureUs, 2.5e6);
    EXPECT_EQ(e.bits, 8);
    EXPECT_EQ(e.binX, 2u);
    EXPECT_EQ(e.roiX, 10u);
    EXPECT_EQ(e.roiW, 300u);
    EXPECT_EQ(e.roiH, 200u);
    EXPECT_TRUE(e.shutterClosed);
    EXPECT_EQ(e.focusOffset, 3.0);
    EXPECT_EQ(e.temperatureC, dev->profile.ambientC) << "cooler off";
    EXPECT_FALSE(e.debayer);
    // Asking for the settings uses up a frame number, so two requests in a row differ by one even
    // when nothing else has changed.
    EXPECT_EQ(cam.exposureSettings(false).frameIndex, e.frameIndex + 1) << "each frame its own noise";

    // The sensor temperature that drives the dark current: cooler target, then a held value.
    ASSERT_EQ(cam.setParam(CONTROL_TARGET_TEMPERATURE, -15), KAVRIN_SUCCESS);
    // Follows the target at once because the time constant was set to 0 above.
    EXPECT_EQ(cam.exposureSettings(false).temperatureC, -15.0);
    dev->tempOverride = 7.0;
    // The held value takes effect through this flag, and then wins over the cooler's target of
    // -15.
    dev->hasTempOverride = true;
    EXPECT_EQ(cam.exposureSettings(false).temperatureC, 7.0);

    // Describes the sensor unbinned and without the region: the full width stays 2072 although
    // binning and a smaller region are set.
    const SensorDescription s = cam.sensorDescription();
    EXPECT_EQ(s.fullWidth, 2072u);
    EXPECT_EQ(s.effectiveX, 20u);
    EXPECT_EQ(s.effectiveW, 2048u);
    EXPECT_EQ(s.bayerPattern, 0);
    EXPECT_EQ(s.seed, dev->profile.seed);
}

TEST(SimCameraSettings, ChipSizeAndColourAnswerLeaveTheFramesAlone)
{
    auto dev = std::make_shared<DeviceState>();
    ASSERT_TRUE(builtinProfile("colour-cmos", &dev->profile));
    // Both fields change what the camera reports about itself. The sensor that the renderer is
    // given must stay that of the profile.
    dev->profile.chipSize = std::array<uint32_t, 2> {{5000, 3000}};
    dev->profile.colourAnswer = 0;
    Camera cam(dev, 1.0, nullptr);
    double wmm, hmm, pw, ph;
    uint32_t w, h, bpp;
    ASSERT_EQ(cam.chipInfo(&wmm, &hmm, &w, &h, &pw, &ph, &bpp), KAVRIN_SUCCESS);
    EXPECT_EQ(w, 5000u);
    EXPECT_EQ(h, 3000u);
    // 3840 pixels of 2 micrometres make 7.68 mm, while the reported width of 5000 pixels would
    // give 10 mm.
    EXPECT_NEAR(wmm, 3840 * 2.0 / 1000, 1e-9) << "the millimetres stay the effective area's";
    EXPECT_EQ(cam.controlAvailable(CAM_COLOR), 0u);
    const SensorDescription s = cam.sensorDescription();
    // The camera now denies having colour, yet its frames keep the Bayer pattern.
    EXPECT_EQ(s.bayerPattern, 4);
    EXPECT_EQ(s.fullWidth, 3840u);
    EXPECT_EQ(s.fullHeight, 2160u);
}

TEST(SimCameraSettings, ColourDebayerOnlyInLiveFrames)
{
    auto dev = std::make_shared<DeviceState>();
    ASSERT_TRUE(builtinProfile("colour-cmos", &dev->profile));
    Camera cam(dev, 1.0, nullptr);
    ASSERT_EQ(cam.setDebayer(true), KAVRIN_SUCCESS);
    // The switch is stored in the camera, and whether it applies is decided for each request by
    // the kind of frame.
    EXPECT_TRUE(cam.exposureSettings(true).debayer);
    EXPECT_FALSE(cam.exposureSettings(false).debayer);
    EXPECT_EQ(cam.sensorDescription().bayerPattern, 4);
}

TEST(SimDeviceScene, KeepsTheScenesOfTheSensorsUsedLast)
{
    DeviceScene scenes;
    // The sensors differ in width alone, which is enough to make each one a scene of its own.
    auto sensor = [](uint32_t width) {
        SensorDescription s;
        s.fullWidth = s.effectiveW = width;
        s.fullHeight = s.effectiveH = 16;
        return s;
    };
    ExposureSettings e;
    e.exposureUs = 1000;
    std::vector<uint8_t> frame;
    FrameGeometry g;
    // Renders one frame and returns how many scenes have been built so far, so an unchanged number
    // means that a kept scene was used again.
    auto renderWidth = [&](uint32_t width) {
        EXPECT_TRUE(scenes.render(sensor(width), e, &frame, &g)) << width;
        EXPECT_EQ(g.width, width);
        return scenes.builds();
    };
    // Stops the build when the capacity changes, since the expected numbers below would then be
    // wrong.
    static_assert(DeviceScene::kKept == 4, "the cases below count four kept scenes");
    EXPECT_EQ(renderWidth(16), 1u);
    EXPECT_EQ(renderWidth(24), 2u);
    // Besides reusing the scene this makes 16 more recent than 24, which decides what is dropped
    // later.
    EXPECT_EQ(renderWidth(16), 2u) << "back to a kept sensor";
    EXPECT_EQ(renderWidth(32), 3u);
    EXPECT_EQ(renderWidth(40), 4u);
    // The order of last use is now 24, 16, 32, 40. Dropping by age of creation would remove 16
    // instead, and the next line would count 6.
    EXPECT_EQ(renderWidth(48), 5u) << "a fifth sensor replaces the one used longest ago (24)";
    EXPECT_EQ(renderWidth(16), 5u);
    // 24 was dropped and has to be built again.
    EXPECT_EQ(renderWidth(24), 6u);
    scenes.release();
    // 24 was the sensor used last, so nothing but the release explains another build.
    EXPECT_EQ(renderWidth(24), 7u) << "a release frees every scene";
}

// The built-in cameras carry the defects calibration is for; a configuration
// switches each off, or all of them with "defects": null, and typos in the
// defects are reported like any other.
TEST(SimConfig, DefectsAreSetAndSwitchedOffPerCamera)
{
    SimConfig cfg;
    std::string error;
    // Four cameras: two unchanged profiles as reference, one that overrides single defects, and
    // one with all defects removed. In the third, null empties the list of read noise by gain.
    ASSERT_TRUE(parseConfig(R"([{"profile": "cooled-mono"}, {"profile": "colour-cmos"},
        {"profile": "colour-cmos", "defects": {"ampGlowE": 0, "adcBits": 16, "readNoiseByGain": null}},
        {"profile": "cooled-mono", "defects": null, "binning": "sum", "serialWellE": 0}])",
                            &cfg, &error))
        << error;
    ASSERT_EQ(cfg.cameras.size(), 4u);
    const SensorDefects& ccd = cfg.cameras[0].defects;
    EXPECT_TRUE(ccd.blooming);
    EXPECT_GT(ccd.vignetting, 0);
    EXPECT_GT(ccd.biasColumnSigmaAdu, 0);
    EXPECT_EQ(ccd.ampGlowE, 0) << "a CCD has no amplifier glow";
    EXPECT_EQ(cfg.cameras[0].binning, BinningMode::Charge);
    const SensorDefects& cmos = cfg.cameras[1].defects;
    EXPECT_GT(cmos.ampGlowE, 0);
    EXPECT_EQ(cmos.adcBits, 12);
    EXPECT_FALSE(cmos.blooming);
    EXPECT_FALSE(cmos.readNoiseByGain.empty());
    EXPECT_EQ(cfg.cameras[1].binning, BinningMode::DigitalAverage);
    const SensorDefects& quiet = cfg.cameras[2].defects;
    EXPECT_EQ(quiet.ampGlowE, 0);
    EXPECT_EQ(quiet.adcBits, 16);
    EXPECT_TRUE(quiet.readNoiseByGain.empty());
    // Compared with the unchanged camera of the same profile, so the check does not depend on the
    // profile's actual number.
    EXPECT_EQ(quiet.vignetting, cmos.vignetting) << "the rest stays";
    EXPECT_EQ(cfg.cameras[3].defects, SensorDefects {}) << "null: a perfect sensor";
    // The binning mode is a field beside the defects, so it is set here although the defects are
    // null.
    EXPECT_EQ(cfg.cameras[3].binning, BinningMode::DigitalSum);

    // Covers a misspelt name, a bit depth above the range and one that is not whole, a negative
    // amount, a number where a boolean is due, a noise table whose gains do not rise (100, then
    // 50), an unknown binning mode and a negative well size.
    for (const char* bad :
         {R"([{"defects": {"vigneting": 0.2}}])", R"([{"defects": {"adcBits": 17}}])",
          R"([{"defects": {"adcBits": 12.5}}])", R"([{"defects": {"prnu": -0.01}}])",
          R"([{"defects": {"blooming": 1}}])", R"([{"defects": {"readNoiseByGain": [[100, 2], [50, 3]]}}])",
          R"([{"binning": "bin"}])", R"([{"serialWellE": -1}])"}) {
        EXPECT_FALSE(parseConfig(bad, &cfg, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// The profile's defects and binning reach the renderer, and a colour camera's
// region starts on an even pixel (rounded down, reported to the caller).
TEST(SimCameraSettings, SensorDefectsAndEvenColourRegions)
{
    auto dev = std::make_shared<DeviceState>();
    ASSERT_TRUE(builtinProfile("colour-cmos", &dev->profile));
    Camera cam(dev, 1.0, nullptr);
    const SensorDescription s = cam.sensorDescription();
    EXPECT_EQ(s.defects, dev->profile.defects);
    EXPECT_EQ(s.binning, BinningMode::DigitalAverage);
    EXPECT_EQ(s.pixelWidthUm, dev->profile.pixelWidthUm);

    bool rounded = false;
    // The start moves from 101, 51 down to 100, 50 and the size stays. An odd start would shift
    // the Bayer pattern, so that pixels are taken for the wrong colour.
    ASSERT_EQ(cam.setResolution(101, 51, 64, 48, &rounded), KAVRIN_SUCCESS);
    EXPECT_TRUE(rounded);
    ExposureSettings e = cam.exposureSettings(false);
    EXPECT_EQ(e.roiX, 100u);
    EXPECT_EQ(e.roiY, 50u);
    EXPECT_EQ(e.roiW, 64u);
    // Reset first, so that the check below cannot pass or fail on the earlier answer.
    rounded = false;
    ASSERT_EQ(cam.setResolution(100, 50, 64, 48, &rounded), KAVRIN_SUCCESS);
    EXPECT_FALSE(rounded);

    auto mono = std::make_shared<DeviceState>();
    ASSERT_TRUE(builtinProfile("cooled-mono", &mono->profile));
    Camera monoCam(mono, 1.0, nullptr);
    // The same odd start as for the colour camera. Without a Bayer pattern there is no phase to
    // keep, so it is taken as given.
    ASSERT_EQ(monoCam.setResolution(101, 51, 64, 48, &rounded), KAVRIN_SUCCESS);
    EXPECT_FALSE(rounded) << "a mono sensor starts anywhere";
    EXPECT_EQ(monoCam.exposureSettings(false).roiX, 101u);
}

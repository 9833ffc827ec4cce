// The simulated SDK's resources, scan, open and close, robustness against bad
// handles and early calls, the re-open sequence of the control panel, the
// library's threads, concurrent callers and the variant builds.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "sim/lsanQt.h"
#include "sim/simFixture.h"

using namespace simtest;

namespace {

// Drives the simulated camera library through its public calls, and through hooks looked up by
// name for what those calls do not reveal: running threads, scene builds, attached cameras and
// injected transfer errors. Tests that need a configuration or a time scale set it before the
// library is loaded, then scan, open a camera and work on its handle. The parameterised suite runs
// one sequence over three profiles, each ProfileCase holding the expected answers. The two
// callback tests share the global g_probe, which the library's event thread fills in while the
// test thread waits.
struct ProfileCase {
    const char* profile;
    const char* model;
    uint32_t readModes;
    bool colour;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it in failure messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const ProfileCase& c, std::ostream* os)
{
    *os << c.profile;
}

// Adds the parameter to the plain fixture, so that Sim itself stays usable with TEST_F and both
// kinds of test share its helpers.
class SimProfiles : public Sim, public ::testing::WithParamInterface<ProfileCase> { };

}  // namespace

TEST_P(SimProfiles, ScanOpenInitCloseAndIdentity)
{
    const ProfileCase& pc = GetParam();
    useConfig(configOf(std::string("{\"profile\": \"") + pc.profile + "\"}"));
    loadAndInit();

    const std::vector<std::string> ids = scanIds();
    ASSERT_EQ(ids.size(), 1u);
    // rfind with start position 0 can match only at the very beginning, which makes this a
    // starts-with test. An id is the model, a dash and the serial, as in "KV16000 Pro-A1B2C3D4".
    EXPECT_EQ(ids[0].rfind(std::string(pc.model) + "-", 0), 0u) << ids[0];

    KavrinHandle h = sdk::OpenKAVRIN(ids[0].c_str());
    ASSERT_NE(h, nullptr);
    // The refused second open must leave the first handle working, because the rest of the test
    // goes on using h.
    EXPECT_EQ(sdk::OpenKAVRIN(ids[0].c_str()), nullptr) << "a camera opens once";
    uint32_t count = 0;
    EXPECT_EQ(sdk::GetKAVRINNumberOfReadModes(h, &count), KAVRIN_SUCCESS);
    EXPECT_EQ(count, pc.readModes);
    for (uint32_t i = 0; i < count; ++i) {
        char name[KAVRIN_READMODE_NAME_LEN] = {};
        EXPECT_EQ(sdk::GetKAVRINReadModeName(h, i, name), KAVRIN_SUCCESS);
        EXPECT_GT(std::strlen(name), 0u);
    }
    char name[KAVRIN_READMODE_NAME_LEN];
    // One past the last index: with three read modes 0 to 2 are valid and 3 must be refused, both
    // for the name and for the selection.
    EXPECT_EQ(sdk::GetKAVRINReadModeName(h, count, name), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::SetKAVRINReadMode(h, count), KAVRIN_FAILURE);
    // Read mode and stream mode are both chosen before InitKAVRIN, the same order as in the
    // re-open test below.
    EXPECT_EQ(sdk::SetKAVRINReadMode(h, count - 1), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::SetKAVRINStreamMode(h, 0), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::SetKAVRINStreamMode(h, 2), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::InitKAVRIN(h), KAVRIN_SUCCESS);

    // The answers the capability read-out and the title rely on.
    uint8_t fw[KAVRIN_VERSION_LEN] = {};
    EXPECT_EQ(sdk::GetKAVRINFWVersion(h, fw), KAVRIN_SUCCESS);
    EXPECT_NE(fw[0], 0);
    uint8_t fpga[KAVRIN_VERSION_LEN] = {};
    EXPECT_EQ(sdk::GetKAVRINFPGAVersion(h, 0, fpga), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::GetKAVRINFPGAVersion(h, 1, fpga), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::GetKAVRINFPGAVersion(h, 2, fpga), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::GetCameraIsSuperSpeedFromID(ids[0].c_str()), 1u);
    EXPECT_EQ(sdk::GetCameraStatusFromID(ids[0].c_str()), 1u);
    EXPECT_GT(sdk::GetKAVRINSDKBuildVersion(), 0u);
    // The comparison is true when the control is absent, so it has to differ from pc.colour. For
    // "colour-cmos" the call succeeds, giving false against true; for a mono profile it fails,
    // giving true against false.
    EXPECT_NE(sdk::IsKAVRINControlAvailable(h, CAM_IS_COLOR) == KAVRIN_FAILURE, pc.colour);
    // For this control the return value is data and not just a success code: a colour camera
    // answers with a pattern number from 1 to 4, a mono one with KAVRIN_FAILURE.
    const uint32_t bayer = sdk::IsKAVRINControlAvailable(h, CAM_COLOR);
    if (pc.colour)
        EXPECT_TRUE(bayer >= 1 && bayer <= 4) << bayer;
    else
        EXPECT_EQ(bayer, KAVRIN_FAILURE);

    // Flash check of the title: a valid block unless the profile says otherwise.
    uint8_t flash[KAVRIN_FLASH_BLOCK_LEN] = {};
    EXPECT_EQ(sdk::KAVRINReadInitConfigFlash(h, flash), KAVRIN_SUCCESS);
    // The explicit length of 3 takes exactly the leading tag, so the check does not depend on a
    // terminating zero inside the block.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(flash), 3), "cfg");
    EXPECT_EQ(flash[15], 0);

    EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_FAILURE) << "a closed handle is stale";
    EXPECT_EQ(sdk::InitKAVRIN(h), KAVRIN_FAILURE);
}

INSTANTIATE_TEST_SUITE_P(EachProfile, SimProfiles,
                         ::testing::Values(ProfileCase {"cooled-mono", "KV16000 Pro", 3, false},
                                           ProfileCase {"colour-cmos", "KV678C", 3, true},
                                           ProfileCase {"large-sensor", "KV61M", 1, false}),
                         [](const ::testing::TestParamInfo<ProfileCase>& i) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the dashes are dropped: "cooled-mono" becomes
                             // "cooledmono". Two profiles that differ only in dashes would
                             // collide.
                             std::string s = i.param.profile;
                             s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
                             return s;
                         });

// Runs without any configuration and so pins the defaults. Other tests rely on this id or its
// serial, among them the attach test, the early-call test and the duplicate-serial case of the bad
// configurations.
TEST_F(Sim, DefaultIsOneCooledMonochromeCamera)
{
    loadAndInit();
    const std::vector<std::string> ids = scanIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], "KV16000 Pro-A1B2C3D4");
}

TEST_F(Sim, SeveralCamerasOfOneProfileGetDistinctIdsAndLongIdsAreCut)
{
    // The model name alone, at 70 characters, is longer than the 63 to which the whole id is
    // expected to be cut.
    const std::string longModel(70, 'M');
    useConfig(configOf("{\"profile\": \"cooled-mono\"}, {\"profile\": \"cooled-mono\"},"
                       "{\"profile\": \"colour-cmos\", \"model\": \"" +
                       longModel + "\"}"));
    loadAndInit();
    const std::vector<std::string> ids = scanIds();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(ids[2].size(), 63u);
    // The cut id has to work as a key too: the open must find the camera by the same shortened
    // text that the scan reported.
    EXPECT_NE(sdk::OpenKAVRIN(ids[2].c_str()), nullptr);
    // With three cameras the valid indices are 0 to 2, so 3 fails whether or not a buffer is
    // given.
    EXPECT_EQ(sdk::GetKAVRINId(3, nullptr), KAVRIN_FAILURE);
    char buf[KAVRIN_ID_LEN];
    EXPECT_EQ(sdk::GetKAVRINId(3, buf), KAVRIN_FAILURE);
}

TEST_F(Sim, AttachedCamerasTakeTheNextPlaceOfTheList)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    loadAndInit();
    // The hook takes one camera as JSON, returns 0 and writes the new id into the second argument,
    // or returns -1 when it refuses. The refused cases below pass null for the id.
    auto attach = hook<int (*)(const char*, char*)>("kavrinSimAttach");
    char second[KAVRIN_ID_LEN] = {}, third[KAVRIN_ID_LEN] = {};
    ASSERT_EQ(attach("{\"profile\": \"cooled-mono\"}", second), 0) << "beside a camera of the same profile";
    ASSERT_EQ(attach("{\"serial\": \"B7\"}", third), 0);
    // The serial was left to its default, which the first camera already uses, so a suffix makes
    // the id unique. A serial given explicitly gets no suffix: repeating "B7" is refused instead.
    EXPECT_EQ(std::string(second), "KV16000 Pro-A1B2C3D4_1");
    EXPECT_EQ(std::string(third), "KV16000 Pro-B7");
    EXPECT_EQ(attach("{\"serial\": \"B7\"}", nullptr), -1) << "an id already on the bus";
    EXPECT_EQ(attach("{\"profle\": \"cooled-mono\"}", nullptr), -1);
    EXPECT_EQ(attach("[{}]", nullptr), -1) << "one camera object, not a list";
    EXPECT_EQ(attach(nullptr, nullptr), -1);
    // The refused attachments must leave no entry behind, and the accepted ones follow the first
    // camera in the order they were attached.
    ASSERT_EQ(scanIds(), (std::vector<std::string> {"KV16000 Pro-A1B2C3D4", second, third}));

    // Same settings and frame number: only the camera's own sky and noise differ.
    std::vector<std::vector<uint8_t>> frames;
    // Cameras 0 and 2 have the same model and differ in their serial, so a difference in the
    // pictures can only come from the camera's identity.
    for (size_t i : {0, 2}) {
        KavrinHandle h = connect(i, 0, 2);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(sdk::SetKAVRINResolution(h, 100, 100, 64, 64), KAVRIN_SUCCESS);
        Frame f = grab(h);
        ASSERT_EQ(f.status, KAVRIN_SUCCESS);
        // Trims the buffer to the size of the image, so that the comparison covers pixels only and
        // no unused tail.
        f.data.resize(f.bytes());
        frames.push_back(f.data);
    }
    EXPECT_NE(frames[0], frames[1]) << "an attached camera does not share the first camera's sky";
}

TEST_F(Sim, CallsBeforeInitFailAndStartNoThread)
{
    // Loads the library but leaves out InitKAVRINResource, which is the state under test.
    load();
    auto threads = hook<int (*)()>("kavrinSimThreadCount");
    // A scan answers with a number of cameras, so its failure shows as a negative value; 0 would
    // mean an empty bus.
    EXPECT_LT(sdk::ScanKAVRIN(), 0);
    char buf[KAVRIN_ID_LEN];
    EXPECT_EQ(sdk::GetKAVRINId(0, buf), KAVRIN_FAILURE);
    // This is the id of the default camera, so the null result comes from the missing
    // initialisation and not from an unknown name.
    EXPECT_EQ(sdk::OpenKAVRIN("KV16000 Pro-A1B2C3D4"), nullptr);
    EXPECT_EQ(sdk::ReleaseKAVRINResource(), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::Connect2PHD2(), KAVRIN_FAILURE);
    // Static answers the window title asks for before the initialisation.
    EXPECT_GT(sdk::GetKAVRINSDKBuildVersion(), 0u);
    uint32_t a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(sdk::GetKAVRINSDKVersion(&a, &b, &c, &d), KAVRIN_SUCCESS);
    EXPECT_GT(a, 0u);
    // Checked last, so that it covers every call above: neither the refused ones nor the version
    // queries may have started a thread.
    EXPECT_EQ(threads(), 0);
}

TEST_F(Sim, NullStaleAndForeignHandlesAnswerFailureValues)
{
    loadAndInit();
    // Opened and closed first, so that the live handle is created afterwards. If the library gave
    // the old value out again, stale would equal live and the calls in the table would stop
    // failing.
    KavrinHandle stale = connect(0, 0);
    ASSERT_NE(stale, nullptr);
    ASSERT_EQ(sdk::CloseKAVRIN(stale), KAVRIN_SUCCESS);
    KavrinHandle live = connect(0, 0);  // a valid handle beside the bad ones
    ASSERT_NE(live, nullptr);

    uint32_t u = 0, v = 0, w = 0, x = 0;
    double d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    uint8_t bytes[KAVRIN_FLASH_BLOCK_LEN];
    char text[KAVRIN_CFW_STATUS_LEN];
    // Far smaller than a full image, which is enough only because every read into it is expected
    // to fail before writing. A call that may succeed needs a buffer of full size.
    std::vector<uint8_t> frame(1024);
    // Each entry returns true when the call gave its own failure value. These differ: most calls
    // return KAVRIN_FAILURE, a parameter read KAVRIN_PARAM_FAILURE, and the memory length, the
    // progress and the I2C read return zero.
    const std::vector<std::pair<const char*, std::function<bool(KavrinHandle)>>> calls = {
        {"IsKAVRINControlAvailable",
         [&](KavrinHandle h) { return sdk::IsKAVRINControlAvailable(h, CONTROL_GAIN) == KAVRIN_FAILURE; }},
        {"GetKAVRINParam",
         [&](KavrinHandle h) { return sdk::GetKAVRINParam(h, CONTROL_GAIN) == KAVRIN_PARAM_FAILURE; }},
        {"SetKAVRINParam", [&](KavrinHandle h) { return sdk::SetKAVRINParam(h, CONTROL_GAIN, 1) == KAVRIN_FAILURE; }},
        {"GetKAVRINParamMinMaxStep",
         [&](KavrinHandle h) { return sdk::GetKAVRINParamMinMaxStep(h, 6, &d1, &d2, &d3) == KAVRIN_FAILURE; }},
        {"GetKAVRINChipInfo",
         [&](KavrinHandle h) { return sdk::GetKAVRINChipInfo(h, &d1, &d2, &u, &v, &d3, &d4, &w) == KAVRIN_FAILURE; }},
        {"GetKAVRINMemLength", [&](KavrinHandle h) { return sdk::GetKAVRINMemLength(h) == 0u; }},
        {"GetKAVRINNumberOfReadModes",
         [&](KavrinHandle h) { return sdk::GetKAVRINNumberOfReadModes(h, &u) == KAVRIN_FAILURE; }},
        {"GetKAVRINReadModeResolution",
         [&](KavrinHandle h) { return sdk::GetKAVRINReadModeResolution(h, 0, &u, &v) == KAVRIN_FAILURE; }},
        {"GetKAVRINEffectiveArea",
         [&](KavrinHandle h) { return sdk::GetKAVRINEffectiveArea(h, &u, &v, &w, &x) == KAVRIN_FAILURE; }},
        {"SetKAVRINBinMode", [&](KavrinHandle h) { return sdk::SetKAVRINBinMode(h, 1, 1) == KAVRIN_FAILURE; }},
        {"ExpKAVRINSingleFrame", [&](KavrinHandle h) { return sdk::ExpKAVRINSingleFrame(h) == KAVRIN_FAILURE; }},
        {"GetKAVRINReadingProgress", [&](KavrinHandle h) { return sdk::GetKAVRINReadingProgress(h) == 0.0; }},
        {"CancelKAVRINExposingAndReadout",
         [&](KavrinHandle h) { return sdk::CancelKAVRINExposingAndReadout(h) == KAVRIN_FAILURE; }},
        {"GetKAVRINSingleFrame",
         [&](KavrinHandle h) { return sdk::GetKAVRINSingleFrame(h, &u, &v, &w, &x, frame.data()) == KAVRIN_FAILURE; }},
        {"BeginKAVRINLive", [&](KavrinHandle h) { return sdk::BeginKAVRINLive(h) == KAVRIN_FAILURE; }},
        {"GetKAVRINLiveFrame",
         [&](KavrinHandle h) { return sdk::GetKAVRINLiveFrame(h, &u, &v, &w, &x, frame.data()) == KAVRIN_FAILURE; }},
        {"StopKAVRINLive", [&](KavrinHandle h) { return sdk::StopKAVRINLive(h) == KAVRIN_FAILURE; }},
        {"GetKAVRINCFWStatus", [&](KavrinHandle h) { return sdk::GetKAVRINCFWStatus(h, text) == KAVRIN_FAILURE; }},
        {"KAVRINReadInitConfigFlash",
         [&](KavrinHandle h) { return sdk::KAVRINReadInitConfigFlash(h, bytes) == KAVRIN_FAILURE; }},
        {"KAVRINI2CTwoRead", [&](KavrinHandle h) { return sdk::KAVRINI2CTwoRead(h, 3) == 0; }},
        {"GetKAVRINHumidity", [&](KavrinHandle h) { return sdk::GetKAVRINHumidity(h, &d1) == KAVRIN_FAILURE; }},
        {"CloseKAVRIN", [&](KavrinHandle h) { return sdk::CloseKAVRIN(h) == KAVRIN_FAILURE; }},
    };
    // Four kinds of bad handle: null, one that was closed, an invented address, and the address of
    // a local variable. The last is readable memory, so it also catches a library that merely
    // looks at what a handle points to.
    const KavrinHandle bad[] = {nullptr, stale, reinterpret_cast<KavrinHandle>(uintptr_t(0x1234)), &u};
    for (const auto& [name, call] : calls)
        for (KavrinHandle h : bad)
            EXPECT_TRUE(call(h)) << name << " with handle " << h;

    // Null out-pointers on a valid handle fail instead of writing through them.
    EXPECT_EQ(sdk::GetKAVRINChipInfo(live, nullptr, &d2, &u, &v, &d3, &d4, &w), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::GetKAVRINSingleFrame(live, &u, &v, &w, &x, nullptr), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::GetKAVRINParamMinMaxStep(live, CONTROL_GAIN, nullptr, &d2, &d3), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::OpenKAVRIN(nullptr), nullptr);
    EXPECT_EQ(sdk::OpenKAVRIN("no such camera"), nullptr);
    // Has no result to check; the test passes here if the call returns without crashing.
    sdk::OutputKAVRINDebug(nullptr);
    // A read without an exposure does not wait for one.
    EXPECT_EQ(sdk::GetKAVRINSingleFrame(live, &u, &v, &w, &x, frame.data()), KAVRIN_FAILURE);
}

TEST_F(Sim, ReleaseStopsThreadsAndOpenWithoutNewInitWorks)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    loadAndInit();
    auto threads = hook<int (*)()>("kavrinSimThreadCount");
    KavrinHandle h = connect(0, 0, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 64, 64), KAVRIN_SUCCESS);
    // A frame is taken first because the exposure worker is expected only once an exposure has
    // run.
    ASSERT_EQ(grab(h).status, KAVRIN_SUCCESS);
    EXPECT_GE(threads(), 2) << "event thread and exposure worker";

    // The control panel's re-open: close, release, open again, no new init.
    EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::ReleaseKAVRINResource(), KAVRIN_SUCCESS);
    EXPECT_EQ(threads(), 0);
    // Uses the id the fixture kept and does no new scan, so the list of cameras must have survived
    // the release.
    KavrinHandle again = sdk::OpenKAVRIN(id_.c_str());
    ASSERT_NE(again, nullptr);
    // A new value for each open is what lets the library tell the old handle from the new one,
    // which the stale-handle check below depends on.
    EXPECT_NE(again, h);
    EXPECT_EQ(sdk::SetKAVRINReadMode(again, 2), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::SetKAVRINStreamMode(again, 0), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::InitKAVRIN(again), KAVRIN_SUCCESS);
    EXPECT_EQ(grab(again).status, KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::ExpKAVRINSingleFrame(h), KAVRIN_FAILURE) << "the old handle stays stale";

    // Release while a camera is open and streaming stops everything.
    EXPECT_EQ(sdk::CloseKAVRIN(again), KAVRIN_SUCCESS);
    KavrinHandle lv = connect(0, 1, 2);
    ASSERT_NE(lv, nullptr);
    ASSERT_EQ(sdk::BeginKAVRINLive(lv), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::ReleaseKAVRINResource(), KAVRIN_SUCCESS);
    EXPECT_EQ(threads(), 0);
    // The release closed the camera along with the stream, so the handle no longer reaches
    // anything that could be stopped.
    EXPECT_EQ(sdk::StopKAVRINLive(lv), KAVRIN_FAILURE);
}

TEST_F(Sim, SceneIsKeptAcrossOpensAndStreamsUntilTheRelease)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    // The fixed seed makes frames repeatable. Mode A has an effective area inside its sensor, 8 +
    // 304 = 312 of 320 columns and 4 + 232 = 236 of 240 rows; mode B has another size and no such
    // area.
    useConfig(R"({"seed": 3, "cameras": [{"profile": "cooled-mono", "readModes": [
        {"name": "A", "width": 320, "height": 240, "effective": [8, 4, 304, 232]},
        {"name": "B", "width": 160, "height": 120}]}]})");
    loadAndInit();
    // Gives the number of scenes built so far for a camera id, or -1 for an unknown id.
    auto builds = hook<int (*)(const char*)>("kavrinSimSceneBuilds");
    ASSERT_NE(builds, nullptr);
    const std::string id = scanIds().at(0);
    EXPECT_EQ(builds(id.c_str()), 0) << "nothing is built before the first frame";
    EXPECT_EQ(builds("no such camera"), -1);

    // Opens the camera, takes two single frames, closes it and returns the pixels for
    // byte-for-byte comparison. The checks are EXPECT because ASSERT contains a plain return,
    // which does not compile in a lambda that returns a value.
    auto singleSession = [&](uint32_t readMode) {
        KavrinHandle h = connect(0, 0, readMode);
        EXPECT_NE(h, nullptr);
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < 2; ++i) {
            Frame f = grab(h);
            EXPECT_EQ(f.status, KAVRIN_SUCCESS);
            f.data.resize(f.bytes());
            frames.push_back(f.data);
        }
        EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
        return frames;
    };
    // The same for the live stream: the stream is begun and stopped twice within one open, and the
    // first frame after each start is kept.
    auto liveSession = [&] {
        KavrinHandle h = connect(0, 1);
        EXPECT_NE(h, nullptr);
        std::vector<std::vector<uint8_t>> frames;
        for (int start = 0; start < 2; ++start) {
            EXPECT_EQ(sdk::BeginKAVRINLive(h), KAVRIN_SUCCESS);
            Frame f = grabLive(h);
            EXPECT_EQ(f.status, KAVRIN_SUCCESS);
            f.data.resize(f.bytes());
            frames.push_back(f.data);
            EXPECT_EQ(sdk::StopKAVRINLive(h), KAVRIN_SUCCESS);
        }
        EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
        return frames;
    };

    const auto first = singleSession(0);
    EXPECT_EQ(builds(id.c_str()), 1);
    EXPECT_EQ(singleSession(0), first) << "a re-open starts the noise again on the kept scene";
    const auto live = liveSession();
    EXPECT_EQ(liveSession().front(), live.front());
    // Still one build, so the live sessions, which name no read mode, used the scene already made
    // for read mode 0.
    EXPECT_EQ(builds(id.c_str()), 1) << "neither re-opens nor stream starts build the scene";
    // Two frames of one session must differ. Otherwise the equality checks would also pass if the
    // noise never changed at all.
    EXPECT_NE(first[0], first[1]);

    const auto other = singleSession(1);
    EXPECT_EQ(builds(id.c_str()), 2) << "another read mode is another sensor";
    // Going back to mode 0 after mode 1 has to give the old frames without a build; a cache that
    // held only the latest scene would raise the count.
    EXPECT_EQ(singleSession(0), first);
    EXPECT_EQ(singleSession(1), other);
    EXPECT_EQ(builds(id.c_str()), 2) << "the scene of each read mode used is kept";

    // The release frees the scenes; the next frame builds the same one again.
    ASSERT_EQ(sdk::ReleaseKAVRINResource(), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
    EXPECT_EQ(singleSession(0), first);
    // Three builds in all: modes 0 and 1 before the release, and mode 0 once more after it.
    EXPECT_EQ(builds(id.c_str()), 3);
}

namespace {

// Ends the test program when a call does not come back in time: a deadlock
// would otherwise hang the whole run instead of failing one test.
class Watchdog {
public:
    // Starts a thread that waits for the destructor, so the guarded call is whatever runs during
    // the object's lifetime. Only the pointer to the text is kept, so it must outlive the object;
    // the callers pass literals.
    Watchdog(double seconds, const char* what)
        : thread_([this, seconds, what] {
              std::unique_lock<std::mutex> lock(m_);
              // With the predicate, early wake-ups are ignored and a done_ set before the wait
              // began is noticed. The result is false only if done_ is still unset when the time
              // is up.
              if (!cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done_; })) {
                  std::fprintf(stderr, "%s did not return within %g s (deadlock)\n", what, seconds);
                  // The blocked thread cannot be unwound, so ending the process is the only way
                  // on.
                  std::abort();
              }
          })
    { }
    ~Watchdog()
    {
        {
            // The flag is set under the mutex so that the notification cannot fall between the
            // waiter's check and its sleep; the join below would then last until the time-out.
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    // Must stay the last member. Members are initialised in the order of declaration, and the
    // thread uses the mutex, the condition variable and the flag as soon as it starts.
    std::thread thread_;
};

// What the transfer-error callbacks below did, on the library's event thread.
struct CallbackProbe {
    // Not atomic, unlike the other fields: it is written by reset() before the callback is
    // registered and only read afterwards.
    std::string id;
    std::atomic<bool> entered {false}, done {false};
    // Starts out as failure, so a callback that never ran cannot pass for one that succeeded.
    std::atomic<uint32_t> initialised {KAVRIN_FAILURE}, released {KAVRIN_FAILURE};
    std::atomic<int32_t> scanned {-2};
    std::atomic<KavrinHandle> opened {nullptr};

    // The probe is global and used by two tests, so each must call this before it registers its
    // callback, or it would see the results of the other.
    void reset(const std::string& camera)
    {
        id = camera;
        entered = done = false;
        initialised = released = KAVRIN_FAILURE;
        scanned = -2;
        opened = nullptr;
    }
};
// Global because the registered callback is a plain function without a context argument.
CallbackProbe g_probe;

void callBackInWhileReleased(uint32_t, const char*)
{
    // Set before the pause, so that the test can begin its release while this callback is still
    // running.
    g_probe.entered = true;
    // Long enough for the test's thread to be inside its release by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    g_probe.initialised = sdk::InitKAVRINResource();
    g_probe.scanned = sdk::ScanKAVRIN();
    g_probe.opened = sdk::OpenKAVRIN(g_probe.id.c_str());
    // Set last: whoever sees done as true also sees the results stored above.
    g_probe.done = true;
}

void releaseFromCallback(uint32_t, const char*)
{
    g_probe.released = sdk::ReleaseKAVRINResource();
    g_probe.done = true;
}

// Polls every 2 ms until the condition holds or the time is up. The condition runs many times, and
// at least twice even when it holds at once, so it should have no side effects.
bool waitUntil(const std::function<bool()>& condition, double seconds = 3)
{
    const auto t0 = Clock::now();
    while (!condition() && secondsSince(t0) < seconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Asked once more after the loop, so that a condition met during the last pause still counts.
    return condition();
}

}  // namespace

TEST_F(Sim, CallbacksMayCallBackInWhileAnotherThreadReleases)
{
    loadAndInit();
    auto threads = hook<int (*)()>("kavrinSimThreadCount");
    auto transferError = hook<int (*)(const char*, uint32_t, int)>("kavrinSimTransferError");
    g_probe.reset(scanIds().at(0));
    sdk::RegisterTransferEventError(callBackInWhileReleased);
    ASSERT_EQ(transferError(g_probe.id.c_str(), 7, 0), 0);
    // The callback runs on the library's event thread, so the test has to wait until it is inside
    // before releasing.
    ASSERT_TRUE(waitUntil([] { return g_probe.entered.load(); }));
    {
        // The inner scope ends the watchdog as soon as the release returns, so the checks that
        // follow are not timed.
        Watchdog dog(10, "ReleaseKAVRINResource while a callback initialises, scans and opens");
        EXPECT_EQ(sdk::ReleaseKAVRINResource(), KAVRIN_SUCCESS);
    }
    // Read without waiting on purpose: done must already be true when the release returns.
    EXPECT_TRUE(g_probe.done) << "the release waits for the callback that runs";
    EXPECT_EQ(g_probe.initialised, KAVRIN_SUCCESS);
    EXPECT_EQ(g_probe.scanned, 1) << "the camera list stays across a release";
    EXPECT_NE(g_probe.opened.load(), nullptr);

    // Whatever the callback started ends with the next release.
    sdk::CloseKAVRIN(g_probe.opened);
    EXPECT_EQ(sdk::ReleaseKAVRINResource(), KAVRIN_SUCCESS);
    EXPECT_EQ(threads(), 0);
}

TEST_F(Sim, ACallbackMayReleaseTheLibraryFromItsOwnThread)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    loadAndInit();
    auto threads = hook<int (*)()>("kavrinSimThreadCount");
    auto transferError = hook<int (*)(const char*, uint32_t, int)>("kavrinSimTransferError");
    g_probe.reset(scanIds().at(0));
    KavrinHandle h = connect(0, 1, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::BeginKAVRINLive(h), KAVRIN_SUCCESS);
    sdk::RegisterTransferEventError(releaseFromCallback);
    {
        Watchdog dog(10, "ReleaseKAVRINResource from a callback");
        ASSERT_EQ(transferError(g_probe.id.c_str(), 7, 0), 0);
        // A callback that hangs ends this wait after 3 s and fails the test; the 10 s of the
        // watchdog also cover the hook call before it.
        ASSERT_TRUE(waitUntil([] { return g_probe.done.load(); }));
    }
    EXPECT_EQ(g_probe.released, KAVRIN_SUCCESS);
    // Needs a wait, because a thread cannot join itself: the release called from the callback
    // returns while the event thread is still running.
    EXPECT_TRUE(waitUntil([&] { return threads() == 0; })) << "the event thread ends after its callback";
    EXPECT_EQ(sdk::StopKAVRINLive(h), KAVRIN_FAILURE) << "the release closed the camera";
    EXPECT_EQ(scanIds().size(), 1u) << "and the library starts again on the next scan";
}

TEST_F(Sim, UnloadJoinsThreadsAndReloadStartsClean)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    loadAndInit();
    KavrinHandle h = connect(0, 1, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::BeginKAVRINLive(h), KAVRIN_SUCCESS);
    // Unload without closing or releasing: the library's own tear-down joins.
    releaseCameraSdk();
    load();
    // Looked up again after the reload, since a function pointer from before the unload belongs to
    // the library image that was let go.
    auto threads = hook<int (*)()>("kavrinSimThreadCount");
    EXPECT_EQ(threads(), 0);
    EXPECT_LT(sdk::ScanKAVRIN(), 0) << "a fresh library wants its initialisation again";
}

TEST_F(Sim, ConcurrentCallersAllSucceed)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    loadAndInit();
    KavrinHandle h = connect(0, 0, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 128, 64), KAVRIN_SUCCESS);

    std::atomic<bool> stop {false};
    // The threads only count, and the main thread checks the totals after the joins. The counters
    // are atomic because several threads raise failures.
    std::atomic<int> failures {0}, frames {0}, polls {0};
    // This thread sets the length of the test. It takes all 30 frames even after a failure, so
    // that stop is set and the other loops can end.
    std::thread download([&] {
        for (int i = 0; i < 30; ++i) {
            // 128 * 64 * 2 = 16384 bytes, room for the chosen region at two bytes a pixel.
            Frame f = grab(h, 128 * 64 * 2);
            if (f.status != KAVRIN_SUCCESS)
                ++failures;
            else
                ++frames;
        }
        stop = true;
    });
    std::thread progress([&] {
        while (!stop) {
            const double p = sdk::GetKAVRINReadingProgress(h);
            if (p < 0 || p > 100)
                ++failures;
            ++polls;
        }
    });
    std::thread controls([&] {
        // The loop has no count of its own and runs until the downloads end; i % 50 keeps the gain
        // between 0 and 49.
        for (int i = 0; !stop; ++i) {
            if (sdk::SetKAVRINParam(h, CONTROL_GAIN, i % 50) != KAVRIN_SUCCESS)
                ++failures;
            if (sdk::GetKAVRINParam(h, CONTROL_TEMPERATURE_READING) == KAVRIN_PARAM_FAILURE)
                ++failures;
        }
    });
    std::thread tracer([&] {
        while (!stop)
            sdk::OutputKAVRINDebug("TARVO | trace from another thread");
    });
    // All four threads are joined before any check, because they use local variables by reference
    // and destroying a joinable std::thread ends the program.
    download.join();
    progress.join();
    controls.join();
    tracer.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(frames.load(), 30);
    // Guards against an empty pass: with no poll made, the range check on the progress would have
    // tested nothing.
    EXPECT_GT(polls.load(), 0);
}

TEST_F(Sim, BadConfigurationMakesInitFail)
{
    // Two cases are less plain. The empty camera takes the default serial A1B2C3D4, which the next
    // one repeats. The effective area begins at column 10 of a sensor whose columns run from 0 to
    // 9.
    const char* bad[] = {
        "{\"cameras\": [{\"profile\": \"no-such-profile\"}]}",
        "{\"cameras\": [{\"profile\": \"cooled-mono\", \"modell\": \"typo\"}]}",
        "{\"cameras\": [{\"controls\": {\"CONTROL_GAINN\": {\"max\": 3}}}]}",
        "{\"cameras\": [{\"expStartResult\": 5}]}",
        "{\"cameras\": [{\"bayerPattern\": 7}]}",
        "{\"cameras\": [{}, {\"serial\": \"A1B2C3D4\"}]}",
        "[{\"readModes\": [{\"name\": \"x\", \"width\": 10, \"height\": 10, \"effective\": [10, 5, 1, 1]}]}]",
        "not json",
    };
    for (const char* text : bad) {
        useConfig(text);
        // Loaded afresh for every text and unloaded again, so that no state from one bad
        // configuration reaches the next.
        load();
        EXPECT_EQ(sdk::InitKAVRINResource(), KAVRIN_FAILURE) << text;
        unload();
    }
    setEnv("KAVRIN_SIM_CONFIG", QDir::current().absoluteFilePath("missing.json").toLocal8Bit());
    load();
    EXPECT_EQ(sdk::InitKAVRINResource(), KAVRIN_FAILURE);
}

TEST_F(Sim, VariantsLackExactlyTheirEntry)
{
    const std::pair<const char*, SdkEntry> variants[] = {
        {"libkavrin_no_readmodes.so", SdkEntry::GetKAVRINNumberOfReadModes},
        {"libkavrin_no_osd.so", SdkEntry::EnableKAVRINImageOSD},
        {"libkavrin_no_sdkversion.so", SdkEntry::GetKAVRINSDKVersion},
    };
    for (const auto& [file, missing] : variants) {
        load(file);
        int present = 0;
        for (int i = 0; i < KAVRIN_ENTRY_COUNT; ++i)
            present += sdkHas(SdkEntry(i)) ? 1 : 0;
        // Together the two checks prove the point: exactly one entry is absent, and it is the
        // named one. The count alone would also accept a library that lacks some other entry.
        EXPECT_EQ(present, KAVRIN_ENTRY_COUNT - 1) << file;
        EXPECT_FALSE(sdkHas(missing)) << file;
        // An absent entry must not keep the rest of the library from working.
        EXPECT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS) << file;
        unload();
    }
    // Loading the full library after the variants shows that an entry marked absent earlier is
    // found again.
    load();
    for (int i = 0; i < KAVRIN_ENTRY_COUNT; ++i)
        EXPECT_TRUE(sdkHas(SdkEntry(i))) << CameraSdk::entryNames[i];
}

// Timing of the simulated SDK: exposures take their time (scaled), read-out
// progress, cancelling, the live producer's rate and its bounded frame wait,
// paused delivery and unplugging during a wait.
#include <algorithm>
#include <atomic>
#include <ctime>
#include <future>
#include <thread>

#include "sim/lsanQt.h"
#include "sim/simFixture.h"

using namespace simtest;

namespace {

// Reads one POSIX CPU clock as seconds: 1 s and 500000000 ns give 1.5. The default clock adds up
// the CPU time of every thread in the process, so it also sees work done on a camera's own
// threads. The tests use only the difference of two readings, compared with the wall time between
// them.
double cpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// CPU time of the calling thread alone: the camera's own threads and a
// checker's do not count against its waiting.
double callerCpuSeconds()
{
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

}  // namespace

// At scale 10 a 0.5 s exposure should take 0.05 s and a 3 s one 0.3 s. The ordinary bounds are
// therefore 0.045 to 0.45 s and 0.295 to 0.7 s. An unscaled 3 s exposure would fail either build's
// upper bound, and a frame handed over early fails the lower one.
TEST_F(Sim, ExposureTimeIsHonouredWithTimeScale)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "10");
    loadAndInit();
    KavrinHandle h = connect(0, 0, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 64, 64), KAVRIN_SUCCESS);  // read-out becomes negligible
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr double kLateS = 1.0;  // the checked builds are slow to hand the frame over
#else
    constexpr double kLateS = 0.4;
#endif
    for (double exposureS : {0.5, 3.0}) {
        // The exposure control takes microseconds, so 0.5 becomes 500000 here while the bounds
        // below stay in seconds.
        ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, exposureS * 1e6), KAVRIN_SUCCESS);
        const auto t0 = Clock::now();
        Frame f = grab(h, 64 * 64 * 2);
        const double took = secondsSince(t0);
        ASSERT_EQ(f.status, KAVRIN_SUCCESS);
        // The lower bound allows only 5 ms for timing error, because a frame must not arrive
        // before its exposure is over. The upper bound is far looser, since scheduling and
        // hand-over can only add time.
        EXPECT_GE(took, exposureS / 10 - 0.005) << exposureS;
        EXPECT_LT(took, exposureS / 10 + kLateS) << exposureS;
    }
}

// The main thread samples the progress while a second thread sits in the blocking read. The
// samples must start at 0, not fall, include a value strictly between 0 and 100, and end at 100
// once the frame has been read.
TEST_F(Sim, ProgressRisesMonotonicallyToHundred)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "10");
    loadAndInit();
    KavrinHandle h = connect(0, 0, 0);  // full 17-megapixel frame: about 0.2 s of read-out at this scale
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 500000), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::GetKAVRINReadingProgress(h), 0.0);
    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
    ASSERT_EQ(sdk::ExpKAVRINSingleFrame(h), KAVRIN_SUCCESS);
    // The refused second start must also leave the first exposure intact: the read further down
    // still has to succeed.
    EXPECT_EQ(sdk::ExpKAVRINSingleFrame(h), KAVRIN_FAILURE) << "one exposure at a time";
    // The first look before the reader starts: a slow run (a sanitizer build)
    // may spend the 50 ms exposure starting that thread.
    std::vector<double> seen {sdk::GetKAVRINReadingProgress(h)};
    // The atomic flag ends the sampling loop. The plain status is written before the flag is set
    // and read only after join(), so the two threads do not touch it at the same time.
    std::atomic<bool> done {false};
    uint32_t status = KAVRIN_FAILURE;
    std::thread download([&] {
        uint32_t w, hh, b, c;
        status = sdk::GetKAVRINSingleFrame(h, &w, &hh, &b, &c, buf.data());
        done = true;
    });
    // With a sample about every millisecond, a read-out of some 0.2 s leaves many chances to catch
    // an intermediate value.
    while (!done) {
        seen.push_back(sdk::GetKAVRINReadingProgress(h));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    download.join();
    ASSERT_EQ(status, KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::GetKAVRINReadingProgress(h), 100.0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0.0) << "no read-out progress while exposing";
    // Equal neighbours count as sorted, so repeated samples are fine and only a step backwards
    // fails. The check after it rules out progress that jumps straight from 0 to 100.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double p) { return p > 0 && p < 100; }));
}

// The exposure lasts 30 s in real time, so a read that ends within half a second was ended by the
// cancel and not by a finished frame.
TEST_F(Sim, CancelEndsALongExposureAndThePendingReadPromptly)
{
    loadAndInit();  // real time
    KavrinHandle h = connect(0, 0, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 30e6), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::ExpKAVRINSingleFrame(h), KAVRIN_SUCCESS);
    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
    // The blocking read needs its own thread so that this one can cancel it. A future from
    // std::async waits in its destructor, and buf is declared earlier, so the buffer outlives the
    // read even when an assertion leaves the test early.
    auto pending = std::async(std::launch::async, [&] {
        uint32_t w, hh, b, c;
        return sdk::GetKAVRINSingleFrame(h, &w, &hh, &b, &c, buf.data());
    });
    // Gives the reader time to enter its wait; otherwise the cancel could come before the read and
    // test a different case.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto t0 = Clock::now();
    EXPECT_EQ(sdk::CancelKAVRINExposingAndReadout(h), KAVRIN_SUCCESS);
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(500)), std::future_status::ready);
    // This clock started before the cancel call, so it also covers the time the cancel itself
    // took; the wait above begins only after the cancel has returned.
    EXPECT_LT(secondsSince(t0), 0.5);
    EXPECT_EQ(pending.get(), KAVRIN_FAILURE) << "the focus path counts only this value as failure";
    // The camera is free for the next exposure at once.
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 1000), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 32, 32), KAVRIN_SUCCESS);
    EXPECT_EQ(grab(h).status, KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::CancelKAVRINExposingAndReadout(h), KAVRIN_SUCCESS) << "cancel when idle is harmless";
}

// Same set-up as the cancel test, but the handle itself is closed under the waiting reader. The
// read must come back with KAVRIN_FAILURE within 500 ms of the close instead of sitting out the 30
// s exposure, and h is not used again afterwards.
TEST_F(Sim, CloseDuringAWaitingReadReturnsAtOnce)
{
    loadAndInit();
    KavrinHandle h = connect(0, 0, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 30e6), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::ExpKAVRINSingleFrame(h), KAVRIN_SUCCESS);
    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
    auto pending = std::async(std::launch::async, [&] {
        uint32_t w, hh, b, c;
        return sdk::GetKAVRINSingleFrame(h, &w, &hh, &b, &c, buf.data());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(500)), std::future_status::ready);
    EXPECT_EQ(pending.get(), KAVRIN_FAILURE);
}

// The configured start result must come back from the exposure call in place of KAVRIN_SUCCESS. It
// still means a started exposure, so the read after it has to deliver a frame.
TEST_F(Sim, StartResultFollowsTheProfile)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    useConfig(configOf("{\"expStartResult\": 8193}"));
    loadAndInit();
    KavrinHandle h = connect(0, 0, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 32, 32), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::ExpKAVRINSingleFrame(h), KAVRIN_EXP_STARTED_NOWAIT);
    // A 32 x 32 frame has 1024 pixels, so 4096 bytes leave room for four bytes per pixel.
    std::vector<uint8_t> buf(4096);
    uint32_t w, hh, b, c;
    EXPECT_EQ(sdk::GetKAVRINSingleFrame(h, &w, &hh, &b, &c, buf.data()), KAVRIN_SUCCESS);
}

namespace {

struct RateCase {
    double exposureUs;
    // 100000 us allows 10 frames/s and 40000 us allows 25. 1000 us would allow 1000, so there the
    // cap of 60 decides.
    double expectedFps;  // exposure-limited, or the profile's cap
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of RateCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const RateCase& c, std::ostream* os)
{
    *os << "exposure " << c.exposureUs << " us";
}

class SimLiveRate : public Sim, public ::testing::WithParamInterface<RateCase> { };

}  // namespace

// Counts the frames of a running stream for 1.5 s and compares the rate with the expected one,
// then checks that a stop ends the producer thread quickly and that later reads fail.
TEST_P(SimLiveRate, ProducerDeliversAtTheExpectedRateAndStopsCleanly)
{
    const RateCase& rc = GetParam();
    useConfig(configOf("{\"profile\": \"colour-cmos\"}"));
    loadAndInit();
    auto threads = hook<int (*)()>("kavrinSimThreadCount");
    KavrinHandle h = connect(0, 1, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_TRANSFERBIT, 8), KAVRIN_SUCCESS);
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // The checked builds draw frames slowly: a small one keeps the producer
    // ahead of the 60 frames/s cap on a busy machine.
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 64, 48), KAVRIN_SUCCESS);
#else
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 320, 240), KAVRIN_SUCCESS);
#endif
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, rc.exposureUs), KAVRIN_SUCCESS);
    // Taken with the camera open but not yet live, so the one extra thread after the start is the
    // producer, and the same number must return after the stop.
    const int before = threads();
    ASSERT_EQ(sdk::BeginKAVRINLive(h), KAVRIN_SUCCESS);
    EXPECT_EQ(threads(), before + 1);
    // The first frame is awaited outside the timed window, so the start-up delay does not lower
    // the measured rate.
    ASSERT_EQ(grabLive(h).status, KAVRIN_SUCCESS);  // let the stream settle

    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
    int frames = 0;
    const auto t0 = Clock::now();
    while (secondsSince(t0) < 1.5) {
        uint32_t w, hh, b, c;
        // A call that returns without a frame is simply repeated; only delivered frames count
        // towards the rate.
        if (sdk::GetKAVRINLiveFrame(h, &w, &hh, &b, &c, buf.data()) == KAVRIN_SUCCESS)
            ++frames;
    }
    // Divides by the time really elapsed, since the last call can run past 1.5 s. The 20 %
    // tolerance accepts 8 to 12 frames/s for an expected 10, and 48 to 72 for 60.
    const double fps = frames / secondsSince(t0);
    EXPECT_NEAR(fps, rc.expectedFps, rc.expectedFps * 0.2);

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr double kStopS = 0.6;  // the checked builds are slow to join the producer
#else
    constexpr double kStopS = 0.2;
#endif
    const auto s0 = Clock::now();
    EXPECT_EQ(sdk::StopKAVRINLive(h), KAVRIN_SUCCESS);
    EXPECT_LT(secondsSince(s0), kStopS);
    EXPECT_EQ(threads(), before) << "the producer is joined";
    uint32_t w, hh, b, c;
    EXPECT_EQ(sdk::GetKAVRINLiveFrame(h, &w, &hh, &b, &c, buf.data()), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::StopKAVRINLive(h), KAVRIN_SUCCESS) << "a second stop is harmless";
}

INSTANTIATE_TEST_SUITE_P(ExposureAndCap, SimLiveRate,
                         ::testing::Values(RateCase {100000, 10}, RateCase {40000, 25}, RateCase {1000, 60}));

// Changes frame size, bit depth and traffic on a running stream and measures the frame interval
// after each change. Each result is checked twice: against the transfer time computed from the
// settings, and as a ratio to the base case.
TEST_F(Sim, LiveRateFollowsTheTransferOfEachFrame)
{
    // A slow link (2 MB/s) makes the transfer the slowest part of every frame:
    // 320 x 240 at 8 bits takes 38 ms, well above the exposure and the cap.
    useConfig(configOf(R"({"profile": "colour-cmos", "bandwidthMBps": 2})"));
    loadAndInit();
    KavrinHandle h = connect(0, 1, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 1000), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 320, 240), KAVRIN_SUCCESS);  // not 2 s for a full frame
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_TRANSFERBIT, 8), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::BeginKAVRINLive(h), KAVRIN_SUCCESS);
    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));

    // Median time between delivered frames, after the frames made before the change.
    auto frameInterval = [&] {
        // Collects up to nine arrival times, giving up after 5 s. The gaps start at index 3, which
        // leaves out the first arrivals, where frames made under the old settings may still come
        // through. Nine arrivals give six gaps.
        std::vector<double> arrivals;
        uint32_t w, hh, b, c;
        const auto t0 = Clock::now();
        while (arrivals.size() < 9 && secondsSince(t0) < 5)
            if (sdk::GetKAVRINLiveFrame(h, &w, &hh, &b, &c, buf.data()) == KAVRIN_SUCCESS)
                arrivals.push_back(secondsSince(t0));
        std::vector<double> gaps;
        for (size_t i = 3; i < arrivals.size(); ++i)
            gaps.push_back(arrivals[i] - arrivals[i - 1]);
        // Fewer than eight arrivals leave fewer than five gaps, too few for a steady median. The
        // 0.0 returned then fails the caller's check that the interval is positive.
        if (gaps.size() < 5)
            return 0.0;
        // nth_element puts only the middle value in place, which is enough for a median. One late
        // frame shifts it far less than it would shift a mean.
        std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
        return gaps[gaps.size() / 2];
    };
    struct Case {
        const char* what;
        uint32_t width;
        double bits, traffic;
        double slower;  // than 320 x 240 at 8 bits and traffic 0
    };
    // The base case has to stay first: its interval is the divisor for the others, and base is
    // still 0 until it has run.
    const Case cases[] = {
        {"base", 320, 8, 0, 1},
        {"16 bits", 320, 16, 0, 2},
        {"twice the width", 640, 8, 0, 2},
        {"traffic 100 throttles the link to a fifth", 320, 8, 100, 5},
    };
    double base = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three settings change while the stream runs, without a stop and restart, so the
        // producer has to take up the new values for the frames that follow.
        ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, c.width, 240), KAVRIN_SUCCESS);
        ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_TRANSFERBIT, c.bits), KAVRIN_SUCCESS);
        ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_USBTRAFFIC, c.traffic), KAVRIN_SUCCESS);
        const double interval = frameInterval();
        ASSERT_GT(interval, 0.0) << "frames keep coming";
        // The model's own interval is a floor: the producer is never faster.
        const double model = c.width * 240.0 * (c.bits / 8) / (2e6 * (c.traffic > 0 ? 0.2 : 1.0));
        // The model gives 38.4 ms for the base (76800 bytes at 2 MB/s), 76.8 ms for 16 bits or
        // double width, and 192 ms at traffic 100, where the link drops to 0.4 MB/s. The 10 %
        // margin absorbs jitter in the arrival times.
        EXPECT_GT(interval, model * 0.9);
        // The base case only stores its interval. The others may be off by a quarter of their
        // factor, so a factor of 2 accepts 1.5 to 2.5 and a factor of 5 accepts 3.75 to 6.25.
        if (c.slower == 1)
            base = interval;
        else
            EXPECT_NEAR(interval / base, c.slower, c.slower * 0.25);
    }
    EXPECT_EQ(sdk::StopKAVRINLive(h), KAVRIN_SUCCESS);
}

// Some 8 frames are made while nobody reads, more than either queue length holds. The number that
// can still be read afterwards is therefore the queue length itself, 1 or 4.
TEST_F(Sim, LiveQueueHoldsTheFramesASlowReaderHasNotRead)
{
    // 20 frames per second; the reader looks away for 0.4 s (8 frames made),
    // then the camera stops delivering and the reader takes what it holds.
    struct Case {
        int queue;
        int held;
    };
    for (const Case& qc : {Case {1, 1}, Case {4, 4}}) {
        SCOPED_TRACE(qc.queue);
        useConfig(
            configOf(R"({"profile": "colour-cmos", "maxFps": 20, "liveQueue": )" + std::to_string(qc.queue) + "}"));
        // Each pass has its own configuration, so the library is loaded afresh here and unloaded
        // at the end of the pass. The hook is looked up again for the same reason: a pointer from
        // the earlier load would no longer be valid.
        loadAndInit();
        auto pause = hook<int (*)(const char*, int)>("kavrinSimPauseFrames");
        KavrinHandle h = connect(0, 1, 2);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_TRANSFERBIT, 8), KAVRIN_SUCCESS);
        ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 320, 240), KAVRIN_SUCCESS);
        ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 1000), KAVRIN_SUCCESS);
        ASSERT_EQ(sdk::BeginKAVRINLive(h), KAVRIN_SUCCESS);
        ASSERT_EQ(grabLive(h).status, KAVRIN_SUCCESS);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Delivery must stop before the counting starts, or the producer would refill the queue
        // while the loop empties it and the count would come out too high.
        ASSERT_EQ(pause(id_.c_str(), 1), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a frame under way is not delivered

        std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
        uint32_t w = 0, hh, b, c;
        int held = 0;
        // The limit lets one read more than the queue length succeed. With a queue of 4, the fifth
        // read should fail and leave 4; if it succeeds, held becomes 5, the loop still ends, and
        // the comparison below fails.
        while (held <= qc.queue && sdk::GetKAVRINLiveFrame(h, &w, &hh, &b, &c, buf.data()) == KAVRIN_SUCCESS) {
            EXPECT_EQ(w, 320u);
            ++held;
        }
        EXPECT_EQ(held, qc.held);
        ASSERT_EQ(pause(id_.c_str(), 0), 0);
        EXPECT_EQ(grabLive(h).status, KAVRIN_SUCCESS) << "delivery goes on after the pause";
        EXPECT_EQ(sdk::StopKAVRINLive(h), KAVRIN_SUCCESS);
        sdk::CloseKAVRIN(h);
        unload();
    }
}

// With a 10 s exposure no frame can arrive during the six reads, so their timing shows the wait
// alone. Each call must return within 0.12 s, and the six together must take more than 0.1 s,
// about 17 ms each on average.
TEST_F(Sim, LiveFrameWaitIsBoundedAndDoesNotSpin)
{
    useConfig(configOf("{\"profile\": \"colour-cmos\"}"));
    loadAndInit();
    KavrinHandle h = connect(0, 1, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 10e6), KAVRIN_SUCCESS);  // no frame for 10 s
    ASSERT_EQ(sdk::BeginKAVRINLive(h), KAVRIN_SUCCESS);
    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
    // Uses the calling thread's own clock, so work on the producer thread does not count. A caller
    // that polls in a tight loop would use nearly as much CPU as wall time and exceed the limit of
    // half.
    const double cpu0 = callerCpuSeconds();
    const auto t0 = Clock::now();
    double longest = 0;
    for (int i = 0; i < 6; ++i) {
        const auto c0 = Clock::now();
        uint32_t w, hh, b, c;
        EXPECT_NE(sdk::GetKAVRINLiveFrame(h, &w, &hh, &b, &c, buf.data()), KAVRIN_SUCCESS);
        longest = std::max(longest, secondsSince(c0));
    }
    const double wall = secondsSince(t0);
    EXPECT_LT(longest, 0.12);
    EXPECT_GT(wall, 0.1) << "the call waits a little instead of returning at once";
    EXPECT_LT(callerCpuSeconds() - cpu0, wall * 0.5) << "waiting must not burn the caller's core";
    // A stop from another thread ends a waiting read.
    EXPECT_EQ(sdk::StopKAVRINLive(h), KAVRIN_SUCCESS);
}

// A pause must hold back a single exposure's frame without failing the read: the reader stays
// blocked, progress stays below 100, and the same call succeeds once delivery resumes.
TEST_F(Sim, PausedDeliveryHoldsFramesUntilResumed)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    loadAndInit();
    KavrinHandle h = connect(0, 0, 2);
    ASSERT_NE(h, nullptr);
    auto pause = hook<int (*)(const char*, int)>("kavrinSimPauseFrames");
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 32, 32), KAVRIN_SUCCESS);
    // Paused before the exposure starts, so that at this time scale the frame cannot be delivered
    // ahead of the pause.
    ASSERT_EQ(pause(id_.c_str(), 1), 0);
    EXPECT_EQ(pause(id_.c_str(), 1), 0) << "paused already is done too";
    ASSERT_EQ(sdk::ExpKAVRINSingleFrame(h), KAVRIN_SUCCESS);
    std::vector<uint8_t> buf(4096);
    auto pending = std::async(std::launch::async, [&] {
        uint32_t w, hh, b, c;
        return sdk::GetKAVRINSingleFrame(h, &w, &hh, &b, &c, buf.data());
    });
    // A timeout is the wanted result here: the read is still waiting after 300 ms.
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_LT(sdk::GetKAVRINReadingProgress(h), 100.0);
    ASSERT_EQ(pause(id_.c_str(), 0), 0);
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(pending.get(), KAVRIN_SUCCESS);
    // An id that matches no camera is reported as -1, unlike the repeated pause above, which
    // returns 0.
    EXPECT_EQ(pause("no such camera", 1), -1);
}

// Measures the CPU time of the whole process while the stream is paused, because a producer that
// kept rendering would show up there and not in the delivered frames.
TEST_F(Sim, PausedLiveStreamRendersNothingUntilResumed)
{
    // Full 4K frames as fast as the library renders them: a producer that keeps
    // rendering while paused keeps a core busy.
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    // The very high frame cap and the short scaled exposure leave rendering as the limit, so an
    // unpaused producer would have hardly any idle time.
    useConfig(configOf("{\"profile\": \"colour-cmos\", \"maxFps\": 100000}"));
    loadAndInit();
    KavrinHandle h = connect(0, 1, 0);
    ASSERT_NE(h, nullptr);
    auto pause = hook<int (*)(const char*, int)>("kavrinSimPauseFrames");
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 1000), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::BeginKAVRINLive(h), KAVRIN_SUCCESS);
    ASSERT_EQ(grabLive(h).status, KAVRIN_SUCCESS);

    ASSERT_EQ(pause(id_.c_str(), 1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a frame under way ends
    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
    uint32_t w, hh, b, c;
    // The result is ignored because a frame may or may not be left over. Taking it out matters for
    // the later read, which must find nothing.
    sdk::GetKAVRINLiveFrame(h, &w, &hh, &b, &c, buf.data());  // one delivered before the pause
    const double cpu0 = cpuSeconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Over the 0.5 s sleep the limit is about 0.1 s of CPU time, whereas a producer rendering
    // without a break would use close to 0.5 s.
    EXPECT_LT(cpuSeconds() - cpu0, secondsSince(t0) * 0.2) << "a paused camera renders nothing";
    EXPECT_EQ(sdk::GetKAVRINLiveFrame(h, &w, &hh, &b, &c, buf.data()), KAVRIN_FAILURE) << "nor delivers";

    ASSERT_EQ(pause(id_.c_str(), 0), 0);
    EXPECT_EQ(grabLive(h).status, KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::StopKAVRINLive(h), KAVRIN_SUCCESS);
}

// Pulls the camera out during a 30 s exposure. The waiting read must fail, the exposure worker
// must end, and the old handle must stay unusable after the camera is plugged in again; only a new
// connection works.
TEST_F(Sim, UnplugFailsTheWaitingReadAndTheHandle)
{
    loadAndInit();
    KavrinHandle h = connect(0, 0, 2);
    ASSERT_NE(h, nullptr);
    auto unplug = hook<int (*)(const char*)>("kavrinSimUnplug");
    auto plug = hook<int (*)(const char*)>("kavrinSimPlug");
    auto threads = hook<int (*)()>("kavrinSimThreadCount");
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 30e6), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::ExpKAVRINSingleFrame(h), KAVRIN_SUCCESS);
    // Counted while the exposure worker is running, so the expected number after the unplug is one
    // less.
    const int exposing = threads();
    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
    auto pending = std::async(std::launch::async, [&] {
        uint32_t w, hh, b, c;
        return sdk::GetKAVRINSingleFrame(h, &w, &hh, &b, &c, buf.data());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(unplug(id_.c_str()), 0);
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(500)), std::future_status::ready);
    EXPECT_EQ(pending.get(), KAVRIN_FAILURE);
    // The exposure worker does not sleep out the 30 s to render a frame nobody gets.
    const auto t0 = Clock::now();
    // The worker may end a little after the reader has been released, so the count is polled for
    // up to a second instead of being checked once.
    while (threads() >= exposing && secondsSince(t0) < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(threads(), exposing - 1) << "the exposure worker ends with the unplug";
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_GAIN), KAVRIN_PARAM_FAILURE);
    EXPECT_EQ(sdk::ScanKAVRIN(), 0);
    EXPECT_EQ(unplug(id_.c_str()), -1) << "already out";
    ASSERT_EQ(plug(id_.c_str()), 0);
    EXPECT_EQ(sdk::GetKAVRINParam(h, CONTROL_GAIN), KAVRIN_PARAM_FAILURE) << "an old handle stays dead";
    // Closing the dead handle still succeeds, so a caller can clean up in the usual way after an
    // unplug.
    EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
    EXPECT_NE(connect(0, 0), nullptr);
}

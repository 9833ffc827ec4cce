// The simulated GPS head: the head writer's offsets and coding, checked with
// the program's own decoder, and the heads of frames read through the library
// with the GPS control on and off.
#include "sim/simFixture.h"

#include <QDateTime>

#include "accessories/gpsFrameHeader.h"
#include "simGps.h"

using namespace simtest;
using namespace kavrin_sim;

TEST(GpsHeadWriter, TheProgramsDecoderReadsWhatTheCameraWrites)
{
    // The filler makes it visible which bytes the writer leaves alone.
    std::vector<uint8_t> frame(kGpsFrameHeadBytes, 0xAB);
    GpsHead h;
    // The top bit is set on purpose: the decoder reads the number as signed 32-bit, so 0x80000001
    // appears as -2147483647.
    h.sequence = 0x80000001u;
    h.width = 4144;
    h.height = 4128;
    h.latitude = -23.761315;
    h.longitude = 123.761315;
    h.start = {871785300, 999999};
    // Carries into the seconds: 999999 + 2500001 = 3500000 microseconds, so the end lies 3 s and
    // 500000 us after the start's full second. The decoder's exposure is the difference, 2500001
    // again.
    h.end = gpsTimeAdd(h.start, 2500001);
    h.now = {871785310, 5};
    h.flag = 3;
    // The leading 1 is lost and 0x234567 remains, which is the 2311527 expected below.
    h.pps = 0x1234567;  // 24 bits kept
    ASSERT_TRUE(writeGpsHead(frame.data(), frame.size(), h));
    EXPECT_EQ(frame[4], 0xAB) << "unread bytes keep the pixels";
    // In this byte the head owns bits 4 and 5 alone; the mask 0xCF checks that the other six keep
    // the filler.
    EXPECT_EQ(frame[33] & 0xCF, 0xAB & 0xCF);
    const GpsInfoTexts t = gpsInfoTexts(frame.data(), frame.size());
    EXPECT_EQ(t.seq, "seqNumber : -2147483647");
    EXPECT_EQ(t.width, "width     : 4144");
    EXPECT_EQ(t.latitude, "latitude  : -23.761315");
    EXPECT_EQ(t.longitude, "longitude : 123.761315");
    EXPECT_EQ(t.startSec, "start_sec : 2023-5-26_2-35-0");
    EXPECT_EQ(t.startUs, "start_us  : 999999");
    EXPECT_EQ(t.endSec, "end_sec   : 2023-5-26_2-35-3");
    EXPECT_EQ(t.endUs, "end_us    : 500000");
    EXPECT_EQ(t.exposure, "exposure  : 2500001");
    EXPECT_EQ(t.nowUs, "now_us    : 5");
    EXPECT_EQ(t.flag, "now_flag  : 3");
    EXPECT_EQ(t.pps, "pps       : 2311527");

    EXPECT_FALSE(writeGpsHead(frame.data(), kGpsHeadBytes - 1, h)) << "a frame shorter than the head";
    // One microsecond before the GPS epoch gives 0 seconds instead of wrapping to a huge unsigned
    // number.
    EXPECT_EQ(gpsTimeFromUnixMicros(kGpsEpochUnixSeconds * 1000000 - 1).seconds, 0u);
}

TEST(GpsHeadWriter, RawBlockOnlyWhereTheReaderFindsIt)
{
    std::vector<uint8_t> frame(kGpsFrameHeadBytes, 0);
    const std::string sentence = gpsRawSentence({871785300, 0}, -23.5, 8.25);
    // Finding the text at position 0 means that the sentence starts with it. Degrees become
    // degrees and minutes: -23.5 is 23 degrees 30 minutes south, 8.25 is 8 degrees 15 minutes east
    // with the degrees padded to three digits.
    EXPECT_EQ(sentence.rfind("$GPGGA,023500.00,2330.0000,S,00815.0000,E,", 0), 0u) << sentence;
    ASSERT_TRUE(writeGpsRawBlock(frame.data(), frame.size(), kGpsHeadBytes, sentence));
    EXPECT_EQ(gpsRawDataText(frame.data(), frame.size()), QString::fromStdString(sentence));
    // The text must end before byte 1023, and inside the frame.
    EXPECT_TRUE(writeGpsRawBlock(frame.data(), frame.size(), 1023 - 8 - 5, "ABCDE"));
    EXPECT_FALSE(writeGpsRawBlock(frame.data(), frame.size(), 1023 - 8 - 4, "ABCDE"));
    // Here the frame is the limit: 60 characters and the 8 extra bytes do not fit behind the head
    // in 100 bytes.
    EXPECT_FALSE(writeGpsRawBlock(frame.data(), 100, kGpsHeadBytes, std::string(60, 'x')));
}

TEST_F(Sim, FramesCarryTheHeadOnlyWhileTheGpsControlIsOn)
{
    useConfig(configOf(R"({"profile":"cooled-mono","gpsLatitude":47.5,"gpsLongitude":-8.25,)"
                       R"("readModes":[{"name":"Small","width":96,"height":64}]})"));
    setEnv("KAVRIN_SIM_TIME_SCALE", "20");
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 100000), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_TRANSFERBIT, 8), KAVRIN_SUCCESS);

    Frame off = grab(h);
    ASSERT_EQ(off.status, KAVRIN_SUCCESS);
    // With the control off these bytes are image data, and parsing them as a head must not yield
    // the frame's width by chance.
    const GpsFrameHeader plain = parseGpsFrameHeader(off.data.data());
    EXPECT_NE(plain.width, 96) << "pixels, not a head";

    ASSERT_EQ(sdk::SetKAVRINParam(h, CAM_GPS_SWITCH, 1), KAVRIN_SUCCESS);
    std::vector<GpsFrameHeader> heads;
    for (int i = 0; i < 2; ++i) {
        Frame f = grab(h);
        ASSERT_EQ(f.status, KAVRIN_SUCCESS);
        ASSERT_EQ(f.bpp, 8u);
        heads.push_back(parseGpsFrameHeader(f.data.data()));
    }
    EXPECT_EQ(heads[1].seqNumber, heads[0].seqNumber + 1);
    EXPECT_EQ(heads[0].width, 96);
    EXPECT_EQ(heads[0].height, 64);
    EXPECT_NEAR(gpsLatitudeDegrees(heads[0].latitude), 47.5, 1e-6);
    EXPECT_NEAR(gpsLongitudeDegrees(heads[0].longitude), -8.25, 1e-6);
    EXPECT_EQ(gpsExposureMicros(heads[0]), 100000);
    // Seconds and microseconds are joined in 64 bits, since the product is far beyond 32 bits.
    EXPECT_GT(int64_t(heads[1].start_sec) * 1000000 + heads[1].start_us,
              int64_t(heads[0].start_sec) * 1000000 + heads[0].start_us);
    const int64_t unixNow = QDateTime::currentSecsSinceEpoch();
    // The head counts from the GPS epoch and the system clock from 1970, so the difference is
    // taken off first. The 5 seconds leave room for a slow run.
    EXPECT_NEAR(double(heads[1].now_sec), double(unixNow - kGpsEpochUnixSeconds), 5.0);

    // From a slave-mode time on, the heads count from it.
    ASSERT_EQ(sdk::SetKAVRINGPSSlaveModeParameter(h, 871785300, 0, 0, 0, 20), KAVRIN_SUCCESS);
    Frame slave = grab(h);
    EXPECT_NEAR(double(parseGpsFrameHeader(slave.data.data()).start_sec), 871785300.0, 2.0);
}

TEST_F(Sim, LiveFramesAddTheRawBlock)
{
    useConfig(configOf(R"({"profile":"cooled-mono","maxFps":100,)"
                       R"("readModes":[{"name":"Small","width":96,"height":64}]})"));
    loadAndInit();
    KavrinHandle h = connect(0, 1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 1000), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CAM_GPS_SWITCH, 1), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::BeginKAVRINLive(h), KAVRIN_SUCCESS);
    // The two are initialised from left to right, so b is the later frame. Its number has to be
    // higher, though not by exactly one.
    Frame a = grabLive(h), b = grabLive(h);
    ASSERT_EQ(sdk::StopKAVRINLive(h), KAVRIN_SUCCESS);
    ASSERT_EQ(a.status, KAVRIN_SUCCESS);
    ASSERT_EQ(b.status, KAVRIN_SUCCESS);
    EXPECT_GT(parseGpsFrameHeader(b.data.data()).seqNumber, parseGpsFrameHeader(a.data.data()).seqNumber);
    EXPECT_TRUE(gpsRawDataText(b.data.data(), kGpsHeadBufferBytes).startsWith("$GPGGA,"));
}

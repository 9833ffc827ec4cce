// Geometry answers of the simulated SDK agree with the frames it delivers, over
// read modes, binning, regions, bit depths and channels; the bias level of the
// delivered samples follows the offset control.
#include <algorithm>
#include <cmath>

#include "sim/lsanQt.h"
#include "sim/simFixture.h"

using namespace simtest;

namespace {

// The mean covers columns x0 to x0 + w - 1 and rows y0 to y0 + h - 1. Nothing is clipped here, so
// the caller keeps the rectangle inside the frame, and an empty one would divide zero by zero.
double meanOf(const Frame& f, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h)
{
    double sum = 0;
    // Samples are numbered row by row over the full frame width f.w, one per pixel, so this suits
    // single-channel frames. The row product is taken in size_t so that large frames do not wrap
    // at 32 bits.
    for (uint32_t y = y0; y < y0 + h; ++y)
        for (uint32_t x = x0; x < x0 + w; ++x)
            sum += f.sample(size_t(y) * f.w + x);
    return sum / (double(w) * h);
}

}  // namespace

TEST_F(Sim, GeometryAnswersAgreeAcrossReadModes)
{
    // The cameras are numbered in the order listed here, and the loop bound of 3 below has to
    // match the length of this list.
    useConfig(
        configOf("{\"profile\": \"cooled-mono\"}, {\"profile\": \"colour-cmos\"}, {\"profile\": \"large-sensor\"}"));
    loadAndInit();
    for (size_t cam = 0; cam < 3; ++cam) {
        KavrinHandle h = connect(cam, 0);
        ASSERT_NE(h, nullptr);
        uint32_t modes = 0;
        ASSERT_EQ(sdk::GetKAVRINNumberOfReadModes(h, &modes), KAVRIN_SUCCESS);
        // Pixel count of the biggest mode seen so far, held in 64 bits and compared with the
        // buffer size once the modes are through.
        uint64_t largest = 0;
        for (uint32_t m = 0; m < modes; ++m) {
            SCOPED_TRACE(id_ + " mode " + std::to_string(m));
            uint32_t rw = 0, rh = 0;
            ASSERT_EQ(sdk::GetKAVRINReadModeResolution(h, m, &rw, &rh), KAVRIN_SUCCESS);
            largest = std::max<uint64_t>(largest, uint64_t(rw) * rh);
            // Chip info and the two areas take no mode argument and answer for the mode in force,
            // so the switch has to come before them. The resolution query above names its mode and
            // needs no switch.
            ASSERT_EQ(sdk::SetKAVRINReadMode(h, m), KAVRIN_SUCCESS);
            double cw = 0, ch = 0, pw = 0, ph = 0;
            uint32_t iw = 0, ih = 0, bpp = 0;
            ASSERT_EQ(sdk::GetKAVRINChipInfo(h, &cw, &ch, &iw, &ih, &pw, &ph, &bpp), KAVRIN_SUCCESS);
            // Unless the profile names a chip size, the chip is the mode's frame.
            EXPECT_EQ(iw, rw);
            EXPECT_EQ(ih, rh);
            EXPECT_EQ(bpp, 16u);
            uint32_t ex, ey, ew, eh, ox, oy, ow, oh;
            ASSERT_EQ(sdk::GetKAVRINEffectiveArea(h, &ex, &ey, &ew, &eh), KAVRIN_SUCCESS);
            ASSERT_EQ(sdk::GetKAVRINOverScanArea(h, &ox, &oy, &ow, &oh), KAVRIN_SUCCESS);
            // An area is start plus extent, so the sum is the first column past it and may equal
            // the frame width but not exceed it.
            EXPECT_LE(ex + ew, rw);
            EXPECT_LE(ey + eh, rh);
            EXPECT_LE(ox + ow, rw);
            EXPECT_LE(oy + oh, rh);
            EXPECT_GT(ew, 0u);
            // The chip's physical size comes from the light-sensitive columns and not from the
            // whole frame: effective width times pixel size, with 1000 converting between the two
            // length units.
            EXPECT_NEAR(cw, ew * pw / 1000.0, 1e-9);
            EXPECT_NEAR(ch, eh * ph / 1000.0, 1e-9);
        }
        // One buffer has to do for each of the modes, at two bytes a sample and three channels. A
        // 640 x 480 mode, for example, needs 307200 * 6 = 1843200 bytes.
        EXPECT_GE(uint64_t(sdk::GetKAVRINMemLength(h)), largest * 2 * 3) << id_;
        EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
    }
}

TEST_F(Sim, MonochromeOverscanColumnsAndRowsLieOutsideTheEffectiveArea)
{
    loadAndInit();
    KavrinHandle h = connect(0, 0, 0);
    ASSERT_NE(h, nullptr);
    uint32_t ex, ey, ew, eh, ox, oy, ow, oh, w, hh;
    ASSERT_EQ(sdk::GetKAVRINReadModeResolution(h, 0, &w, &hh), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::GetKAVRINEffectiveArea(h, &ex, &ey, &ew, &eh), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::GetKAVRINOverScanArea(h, &ox, &oy, &ow, &oh), KAVRIN_SUCCESS);
    EXPECT_GT(ex, 0u) << "overscan columns before the effective area";
    EXPECT_GT(ey, 0u) << "overscan rows above it";
    EXPECT_LT(ey + eh, hh) << "and below it";
    // The overscan columns end at or before the first effective column, so no column is counted as
    // both dark and light-sensitive.
    EXPECT_LE(ox + ow, ex);
    EXPECT_GT(ow, 0u);
}

TEST_F(Sim, ChipSizeOfTheProfileChangesTheChipInfoAlone)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    // 700 x 500 equals neither mode's frame, so an answer with these numbers can only come from
    // chipSize. The second mode names no effective area, which makes its whole frame effective.
    useConfig(configOf(R"({"profile": "cooled-mono", "chipSize": [700, 500], "readModes": [
        {"name": "Full", "width": 640, "height": 480, "effective": [8, 4, 624, 472]},
        {"name": "Half", "width": 320, "height": 240}]})"));
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    // Same order as the readModes above, because the loop uses m both as mode number and as row of
    // this table.
    const uint32_t sizes[2][2] = {{640, 480}, {320, 240}};
    for (uint32_t m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        ASSERT_EQ(sdk::SetKAVRINReadMode(h, m), KAVRIN_SUCCESS);
        double cw, ch, pw, ph;
        uint32_t iw = 0, ih = 0, bpp, rw = 0, rh = 0;
        ASSERT_EQ(sdk::GetKAVRINChipInfo(h, &cw, &ch, &iw, &ih, &pw, &ph, &bpp), KAVRIN_SUCCESS);
        EXPECT_EQ(iw, 700u);
        EXPECT_EQ(ih, 500u);
        ASSERT_EQ(sdk::GetKAVRINReadModeResolution(h, m, &rw, &rh), KAVRIN_SUCCESS);
        EXPECT_EQ(rw, sizes[m][0]);
        EXPECT_EQ(rh, sizes[m][1]);
        uint32_t ex, ey, ew, eh;
        ASSERT_EQ(sdk::GetKAVRINEffectiveArea(h, &ex, &ey, &ew, &eh), KAVRIN_SUCCESS);
        // Full reports its configured 624 columns; Half falls back to its full width of 320.
        // Neither figure is drawn from the 700 of the chip.
        EXPECT_EQ(ew, m == 0 ? 624u : 320u);
        const Frame f = grab(h);
        ASSERT_EQ(f.status, KAVRIN_SUCCESS);
        EXPECT_EQ(f.w, sizes[m][0]);
        EXPECT_EQ(f.h, sizes[m][1]);
    }
}

TEST_F(Sim, AreasPastTheFrameEdgeAreReportedAsConfiguredAndFramesStayInside)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    // Light-sensitive from column 600 and row 8 on, reported 60 columns and
    // 8 rows wider than the frame; the overscan columns run 20 rows too far.
    useConfig(configOf(R"({"profile": "cooled-mono", "readModes": [{"name": "Edge", "width": 640, "height": 480,
                         "effective": [600, 8, 100, 480], "overscan": [0, 0, 8, 500]}]})"));
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    uint32_t a[4], o[4];
    ASSERT_EQ(sdk::GetKAVRINEffectiveArea(h, &a[0], &a[1], &a[2], &a[3]), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::GetKAVRINOverScanArea(h, &o[0], &o[1], &o[2], &o[3]), KAVRIN_SUCCESS);
    // The answers come back unclipped: 600 + 100 = 700 lies past column 640 and 8 + 480 = 488 past
    // row 480. A caller that needs the part inside the frame has to cut the area itself.
    EXPECT_EQ(std::vector<uint32_t>(a, a + 4), std::vector<uint32_t>({600, 8, 100, 480}));
    EXPECT_EQ(std::vector<uint32_t>(o, o + 4), std::vector<uint32_t>({0, 0, 8, 500}));

    // The frame keeps its size; light reaches only the part of the area inside it.
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 60e6), KAVRIN_SUCCESS);
    const size_t capacity = sdk::GetKAVRINMemLength(h);
    Frame f;
    // The buffer is filled with a known byte before the read, so that a write behind the end of
    // the frame shows up as a changed byte.
    f.data.assign(capacity, 0xAB);
    ASSERT_EQ(sdk::ExpKAVRINSingleFrame(h), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::GetKAVRINSingleFrame(h, &f.w, &f.h, &f.bpp, &f.ch, f.data.data()), KAVRIN_SUCCESS);
    EXPECT_EQ(f.w, 640u);
    EXPECT_EQ(f.h, 480u);
    // Each byte from f.bytes() to the end of the buffer must still be the filler; one changed byte
    // makes the count fall short.
    EXPECT_EQ(std::count(f.data.begin() + long(f.bytes()), f.data.end(), 0xAB), long(capacity - f.bytes()));
    // Three patches that avoid each other: columns 600 to 639 from row 8 down are lit, columns 100
    // to 499 lie left of the area, and rows 0 to 7 lie above it on the lit columns. The last one
    // shows that the area's top edge is respected as well as its left edge.
    const double lit = meanOf(f, 600, 8, 40, 472);
    const double dark = meanOf(f, 100, 8, 400, 472);
    const double top = meanOf(f, 600, 0, 40, 8);
    EXPECT_GT(lit, dark + 100) << "sky on the effective columns";
    EXPECT_NEAR(top, dark, 30) << "rows above the area stay at bias";
    EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
}

namespace {

struct FrameCase {
    uint32_t bin;
    // Start column, start row, width and height, counted in binned pixels. A width of zero is what
    // marks the region as not given.
    uint32_t roi[4];  // all zero: the whole binned frame
    uint32_t bits;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FrameCase. Without it a failing case is reported as raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << "bin " << c.bin << " region " << c.roi[0] << "," << c.roi[1] << "," << c.roi[2] << "," << c.roi[3] << " "
        << c.bits << " bits";
}

class SimFrameGeometry : public Sim, public ::testing::WithParamInterface<FrameCase> { };

}  // namespace

TEST_P(SimFrameGeometry, DeliveredFrameFollowsBinningRegionAndDepth)
{
    const FrameCase& fc = GetParam();
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    loadAndInit();
    KavrinHandle h = connect(0, 0, 2);  // the 2072 x 2064 mode keeps frames small
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_TRANSFERBIT, fc.bits), KAVRIN_SUCCESS);
    // Binning is set before the region because the region is measured in binned pixels: at bin 4
    // the frame is 518 x 516, and the start 517, 515 of the last case is its bottom right pixel.
    ASSERT_EQ(sdk::SetKAVRINBinMode(h, fc.bin, fc.bin), KAVRIN_SUCCESS);
    uint32_t mw = 0, mh = 0;
    ASSERT_EQ(sdk::GetKAVRINReadModeResolution(h, 2, &mw, &mh), KAVRIN_SUCCESS);
    // The division drops a remainder. At bin 3, 2072 columns give 690 and the last two are left
    // out, while 2064 rows give exactly 688.
    uint32_t ew = mw / fc.bin, eh = mh / fc.bin;
    if (fc.roi[2]) {
        ASSERT_EQ(sdk::SetKAVRINResolution(h, fc.roi[0], fc.roi[1], fc.roi[2], fc.roi[3]), KAVRIN_SUCCESS);
        ew = fc.roi[2];
        eh = fc.roi[3];
    }
    // The capacity allows for more than this mode's frame at these depths, which leaves a tail of
    // filler to inspect.
    const size_t capacity = sdk::GetKAVRINMemLength(h);
    Frame f;
    f.data.assign(capacity, 0xAB);
    ASSERT_EQ(sdk::ExpKAVRINSingleFrame(h), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::GetKAVRINSingleFrame(h, &f.w, &f.h, &f.bpp, &f.ch, f.data.data()), KAVRIN_SUCCESS);
    EXPECT_EQ(f.w, ew);
    EXPECT_EQ(f.h, eh);
    EXPECT_EQ(f.bpp, fc.bits);
    EXPECT_EQ(f.ch, 1u);
    // Nothing is written past the frame the geometry announces.
    const size_t n = f.bytes();
    // Strictly less, since a frame that filled the buffer would leave no tail and the count below
    // would hold without testing anything.
    ASSERT_LT(n, capacity);
    EXPECT_EQ(std::count(f.data.begin() + long(n), f.data.end(), 0xAB), long(capacity - n));
}

// The cases pair whole frames at bins 1 to 4 with regions at the limits: one of full width, one
// that ends exactly on the last binned column and row (1 + 1035 = 1036, 1 + 1031 = 1032), and a
// single pixel in the corner.
INSTANTIATE_TEST_SUITE_P(BinRegionBits, SimFrameGeometry,
                         ::testing::Values(FrameCase {1, {0, 0, 0, 0}, 16}, FrameCase {2, {0, 0, 0, 0}, 16},
                                           FrameCase {3, {0, 0, 0, 0}, 8}, FrameCase {4, {0, 0, 0, 0}, 16},
                                           FrameCase {1, {100, 50, 640, 480}, 16}, FrameCase {1, {0, 0, 2072, 200}, 8},
                                           FrameCase {2, {1, 1, 1035, 1031}, 16}, FrameCase {4, {517, 515, 1, 1}, 8}));

TEST_F(Sim, BinningAndRegionOutsideTheFrameAreRefused)
{
    loadAndInit();
    KavrinHandle h = connect(0, 0, 2);  // 2072 x 2064
    ASSERT_NE(h, nullptr);
    // Zero is refused even when just one axis has it, and so are factors above 4, the largest that
    // the frame test above uses.
    const uint32_t badBins[][2] = {{0, 0}, {5, 5}, {1, 0}, {8, 8}};
    for (const auto& b : badBins)
        EXPECT_EQ(sdk::SetKAVRINBinMode(h, b[0], b[1]), KAVRIN_FAILURE) << b[0] << "x" << b[1];
    // This makes the frame 1036 x 1032, and the bad regions below are chosen against that size.
    ASSERT_EQ(sdk::SetKAVRINBinMode(h, 2, 2), KAVRIN_SUCCESS);
    // The first three run one pixel over: 1037 columns, 1033 rows, and 1 + 1036. Then come an
    // empty width and an empty height. In the last, 0xFFFFFFF0 + 32 wraps to 16 in 32 bits, so a
    // limit check on a 32-bit sum would let it through.
    const uint32_t badRois[][4] = {
        {0, 0, 1037, 10}, {0, 0, 10, 1033}, {1, 0, 1036, 10}, {0, 0, 0, 10}, {0, 0, 10, 0}, {0xFFFFFFF0u, 0, 32, 10},
    };
    for (const auto& r : badRois)
        EXPECT_EQ(sdk::SetKAVRINResolution(h, r[0], r[1], r[2], r[3]), KAVRIN_FAILURE)
            << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
    // The exact frame size is still accepted, so the limit itself is inclusive.
    EXPECT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 1036, 1032), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::SetKAVRINParam(h, CONTROL_TRANSFERBIT, 12), KAVRIN_FAILURE);
}

TEST_F(Sim, ColourLiveDebayerGivesThreeChannelsSingleFramesStayMosaic)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    useConfig(configOf("{\"profile\": \"colour-cmos\"}, {\"profile\": \"cooled-mono\"}"));
    loadAndInit();
    KavrinHandle mono = connect(1, 0);
    ASSERT_NE(mono, nullptr);
    // A camera without a colour pattern refuses to switch conversion on, yet switching it off
    // succeeds, so callers may turn it off without asking for the camera type.
    EXPECT_EQ(sdk::SetKAVRINDebayerOnOff(mono, 1), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::SetKAVRINDebayerOnOff(mono, 0), KAVRIN_SUCCESS);

    KavrinHandle h = connect(0, 1, 2);  // 1920 x 1080
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_TRANSFERBIT, 8), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 1000), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::SetKAVRINDebayerOnOff(h, 1), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::BeginKAVRINLive(h), KAVRIN_SUCCESS);
    Frame f = grabLive(h);
    ASSERT_EQ(f.status, KAVRIN_SUCCESS);
    EXPECT_EQ(f.w, 1920u);
    EXPECT_EQ(f.h, 1080u);
    EXPECT_EQ(f.bpp, 8u);
    // Three channels at 8 bits make 1920 * 1080 * 3 = 6220800 bytes, three times the raw frame; a
    // reader has to size its buffer for that.
    EXPECT_EQ(f.ch, 3u);
    ASSERT_EQ(sdk::SetKAVRINDebayerOnOff(h, 0), KAVRIN_SUCCESS);
    // The frame in hand may still be a converted one; the one after is raw.
    grabLive(h);
    f = grabLive(h);
    ASSERT_EQ(f.status, KAVRIN_SUCCESS);
    EXPECT_EQ(f.ch, 1u);
    EXPECT_EQ(sdk::ExpKAVRINSingleFrame(h), KAVRIN_FAILURE) << "no single frame in live mode";
    ASSERT_EQ(sdk::StopKAVRINLive(h), KAVRIN_SUCCESS);

    // Live mode is stopped before the stream mode changes back to single frames.
    ASSERT_EQ(sdk::SetKAVRINStreamMode(h, 0), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::SetKAVRINDebayerOnOff(h, 1), KAVRIN_SUCCESS);
    f = grab(h);
    ASSERT_EQ(f.status, KAVRIN_SUCCESS);
    // The conversion is switched on, yet the single frame has one channel: the setting acts on
    // live frames alone.
    EXPECT_EQ(f.ch, 1u);
}

TEST_F(Sim, BiasFollowsOffsetAndEightBitsIsTheTopByte)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    loadAndInit();
    KavrinHandle h = connect(0, 0, 2);
    ASSERT_NE(h, nullptr);
    uint32_t ox, oy, ow, oh;
    ASSERT_EQ(sdk::GetKAVRINOverScanArea(h, &ox, &oy, &ow, &oh), KAVRIN_SUCCESS);
    ASSERT_GT(ow, 0u);
    // Overscan holds no light: its level is the bias alone.
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 0, 0, ox + ow, 512), KAVRIN_SUCCESS);
    // Below any possible mean, so the first offset passes even if its level is zero.
    double previous = -1;
    for (double offset : {0.0, 40.0, 120.0, 255.0}) {
        ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_OFFSET, offset), KAVRIN_SUCCESS);
        ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_TRANSFERBIT, 16), KAVRIN_SUCCESS);
        Frame f16 = grab(h);
        ASSERT_EQ(f16.status, KAVRIN_SUCCESS);
        const double m16 = meanOf(f16, ox, 0, ow, 512);
        EXPECT_GT(m16, previous) << "offset " << offset;
        previous = m16;
        ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_TRANSFERBIT, 8), KAVRIN_SUCCESS);
        Frame f8 = grab(h);
        ASSERT_EQ(f8.status, KAVRIN_SUCCESS);
        // Dropping the low byte rounds each sample down by less than one: 1000 becomes 3 where
        // 1000 / 256 is 3.9. The means may therefore differ by up to 1.
        EXPECT_NEAR(meanOf(f8, ox, 0, ow, 512), m16 / 256.0, 1.0) << "offset " << offset;
    }
    // 255 was accepted in the loop, so the offset range ends there.
    EXPECT_EQ(sdk::SetKAVRINParam(h, CONTROL_OFFSET, 256), KAVRIN_FAILURE);
}

TEST_F(Sim, SeedMakesASessionsFramesReproducible)
{
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    useConfig(R"({"seed": 5, "cameras": [{}, {}]})");
    loadAndInit();
    // Opens the camera, takes two frames and closes it again. The checks in here are EXPECT
    // because ASSERT returns without a value, which a lambda that returns the frames cannot do.
    auto session = [&](size_t camera) {
        KavrinHandle h = connect(camera, 0, 2);
        EXPECT_NE(h, nullptr);
        EXPECT_EQ(sdk::SetKAVRINResolution(h, 0, 0, 256, 128), KAVRIN_SUCCESS);
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < 2; ++i) {
            // 256 * 128 * 2 = 65536 bytes is exactly one 16-bit frame of this region, so comparing
            // the buffers leaves no unrelated tail in play.
            Frame f = grab(h, 256 * 128 * 2);
            EXPECT_EQ(f.status, KAVRIN_SUCCESS);
            frames.push_back(f.data);
        }
        EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
        return frames;
    };
    const auto first = session(0);
    const auto again = session(0);
    const auto other = session(1);
    EXPECT_EQ(first, again) << "the same camera and seed give the same frames after a re-open";
    EXPECT_NE(first[0], first[1]) << "every frame has its own noise";
    EXPECT_NE(first[0], other[0]) << "another camera has another seed";
}

// A colour frame starts on the first cell of its pattern: an odd region start
// is taken one pixel lower, and the library's trace says so.
TEST_F(Sim, ColourRegionsStartOnEvenPixels)
{
    // The trace path goes into the environment before the library is loaded, like the other
    // simulator settings.
    const QString trace = localFile(".trace");
    setEnv("KAVRIN_SIM_TRACE", trace.toLocal8Bit());
    setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
    useConfig(configOf(R"({"profile": "colour-cmos"})"));
    loadAndInit();
    KavrinHandle h = connect(0, 0, 2);
    ASSERT_NE(h, nullptr);
    // Both starts are odd and move down by one, to 10 and 6, while the size stays 64 x 48.
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 11, 7, 64, 48), KAVRIN_SUCCESS);
    ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 1000), KAVRIN_SUCCESS);
    const Frame f = grab(h);
    ASSERT_EQ(f.status, KAVRIN_SUCCESS);
    EXPECT_EQ(f.w, 64u);
    EXPECT_EQ(f.h, 48u);
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 12, 8, 64, 48), KAVRIN_SUCCESS);
    EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Two regions were set but one line is expected: the even start 12, 8 needed no change and
    // leaves no entry.
    EXPECT_EQ(text.count("SetKAVRINResolution"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("start 11, 7 taken as 10, 6")) << text.toStdString();
}

// Statistics of the frames the simulated camera delivers through the SDK:
// read noise follows the gain, dark current follows temperature and exposure,
// a closed shutter shows no stars, hot pixels stay where they are, the Bayer
// sites carry the colours the pattern number names. Built only
// with the full scene renderer (see tests/sim_device.cmake).
#include <algorithm>
#include <cmath>
#include <set>

#include "lsanQt.h"
#include "simFixture.h"

using namespace simtest;

namespace {

struct Region {
    uint32_t x, y, w, h;
};

std::vector<unsigned> samples(const Frame& f, const Region& r)
{
    std::vector<unsigned> v;
    v.reserve(size_t(r.w) * r.h);
    for (uint32_t y = r.y; y < r.y + r.h; ++y)
        for (uint32_t x = r.x; x < r.x + r.w; ++x)
            v.push_back(f.sample(size_t(y) * f.w + x));
    return v;
}

double median(std::vector<unsigned> v)
{
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Noise of one frame from the difference of two, so fixed patterns cancel.
double differenceNoise(const Frame& a, const Frame& b, const Region& r)
{
    double sum = 0, sum2 = 0;
    size_t n = 0;
    for (uint32_t y = r.y; y < r.y + r.h; ++y)
        for (uint32_t x = r.x; x < r.x + r.w; ++x) {
            const size_t i = size_t(y) * a.w + x;
            const double d = double(a.sample(i)) - double(b.sample(i));
            sum += d;
            sum2 += d * d;
            ++n;
        }
    const double mean = sum / n;
    return std::sqrt((sum2 / n - mean * mean) / 2.0);
}

class SimFrames : public Sim {
protected:
    void SetUp() override
    {
        setEnv("KAVRIN_SIM_TIME_SCALE", "100000");
        // Cosmic rays would add bright pixels that differ from frame to frame,
        // and blooming would run the hottest pixels along their columns.
        useConfig(R"([{"profile": "cooled-mono", "defects": {"cosmicRatePerCm2S": 0, "blooming": false}}])");
        loadAndInit();
        h_ = connect(0, 0, 2);  // 2072 x 2064 with overscan columns on the left
        ASSERT_NE(h_, nullptr);
        uint32_t ox, oy, ow, oh, ex, ey, ew, eh;
        ASSERT_EQ(sdk::GetKAVRINOverScanArea(h_, &ox, &oy, &ow, &oh), KAVRIN_SUCCESS);
        ASSERT_EQ(sdk::GetKAVRINEffectiveArea(h_, &ex, &ey, &ew, &eh), KAVRIN_SUCCESS);
        overscan_ = {ox, oy, ow, oh};
        effective_ = {ex, ey, ew, eh};
    }

    Frame expose(double seconds, bool shutterClosed)
    {
        EXPECT_EQ(sdk::ControlKAVRINShutter(h_, shutterClosed ? 1 : 0), KAVRIN_SUCCESS);
        EXPECT_EQ(sdk::SetKAVRINParam(h_, CONTROL_EXPOSURE, seconds * 1e6), KAVRIN_SUCCESS);
        Frame f = grab(h_, size_t(2072) * 2064 * 2);
        EXPECT_EQ(f.status, KAVRIN_SUCCESS);
        return f;
    }

    // Rows 0 to 511 only, with the overscan columns and part of the effective area.
    void topRows()
    {
        ASSERT_EQ(sdk::SetKAVRINResolution(h_, 0, 0, 2072, 512), KAVRIN_SUCCESS);
        overscan_.h = 512;
        effective_.h = 512 - effective_.y;
    }

    // Dark signal in ADU: the effective area's median above the overscan's.
    double darkSignal(double seconds)
    {
        Frame f = expose(seconds, true);
        return median(samples(f, effective_)) - median(samples(f, overscan_));
    }

    void holdTemperature(double c)
    {
        ASSERT_EQ(hook<int (*)(const char*, double, int)>("kavrinSimSetTemperature")(id_.c_str(), c, 1), 0);
    }

    KavrinHandle h_ = nullptr;
    Region overscan_ {}, effective_ {};
};

}  // namespace

TEST_F(SimFrames, ReadNoiseGrowsWithGain)
{
    topRows();
    std::vector<double> noise;
    for (double gain : {0.0, 50.0, 100.0}) {
        ASSERT_EQ(sdk::SetKAVRINParam(h_, CONTROL_GAIN, gain), KAVRIN_SUCCESS);
        Frame a = expose(0.001, true), b = expose(0.001, true);
        noise.push_back(differenceNoise(a, b, overscan_));
    }
    EXPECT_GT(noise[0], 0.5) << "there is read noise";
    EXPECT_GT(noise[1], noise[0] * 1.3);
    EXPECT_GT(noise[2], noise[1] * 1.3);
}

TEST_F(SimFrames, DarkCurrentDoublesEverySixDegreesAndGrowsWithExposure)
{
    topRows();
    ASSERT_EQ(sdk::SetKAVRINParam(h_, CONTROL_GAIN, 100), KAVRIN_SUCCESS);
    holdTemperature(20);
    const double at20 = darkSignal(300);
    const double at20Double = darkSignal(600);
    holdTemperature(32);
    const double at32 = darkSignal(300);
    holdTemperature(-10);
    const double cold = darkSignal(300);
    ASSERT_GT(at20, 20) << "a visible dark signal to compare";
    EXPECT_NEAR(at20Double / at20, 2.0, 0.4);
    EXPECT_NEAR(at32 / at20, 4.0, 0.8);
    EXPECT_LT(cold, at20 / 10);
}

TEST_F(SimFrames, ClosedShutterShowsNoStarsAndHotPixelsStayPut)
{
    auto brightPixels = [&](const Frame& f, double above) {
        const double level = median(samples(f, effective_)) + above;
        std::set<size_t> where;
        for (uint32_t y = effective_.y; y < effective_.y + effective_.h; ++y)
            for (uint32_t x = effective_.x; x < effective_.x + effective_.w; ++x)
                if (f.sample(size_t(y) * f.w + x) > level)
                    where.insert(size_t(y) * f.w + x);
        return where;
    };
    const Frame light = expose(30, false);
    const Frame dark1 = expose(30, true);
    const Frame dark2 = expose(30, true);
    const std::set<size_t> stars = brightPixels(light, 2000);
    const std::set<size_t> hot1 = brightPixels(dark1, 2000);
    const std::set<size_t> hot2 = brightPixels(dark2, 2000);
    EXPECT_GT(stars.size(), 4 * hot1.size() + 20) << "the open frame holds stars";
    EXPECT_GE(hot1.size(), 1u) << "hot pixels show in a 30 s dark";
    EXPECT_LE(hot1.size(), 60u) << "no star light in a dark frame";
    EXPECT_EQ(hot1, hot2) << "hot pixels sit at the same places in every frame";
}

// The pattern numbers of a colour camera as its frames show them: the sky is
// reddish (red above green above blue), so the mean of each 2x2 site tells its
// colour. Letters are read from (0,0), (1,0), (0,1), (1,1).
TEST_F(Sim, BayerPatternNumbersNameTheColoursOfTheDeliveredMosaic)
{
    const char* const patterns[] = {nullptr, "GBRG", "GRBG", "BGGR", "RGGB"};
    std::string cameras;
    for (int p = 1; p <= 4; ++p)
        cameras += std::string(p > 1 ? "," : "") +
                   R"({"profile": "colour-cmos", "starCount": 0, "hotPixelCount": 0, "defects": {"ampGlowE": 0},
            "readModes": [{"name": "Small", "width": 128, "height": 96}], "bayerPattern": )" +
                   std::to_string(p) + "}";
    setEnv("KAVRIN_SIM_TIME_SCALE", "100000");
    useConfig(configOf(cameras));
    loadAndInit();
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(patterns[p]);
        KavrinHandle h = connect(size_t(p - 1), 0);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(sdk::IsKAVRINControlAvailable(h, CAM_COLOR), uint32_t(p));
        ASSERT_EQ(sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 100e6), KAVRIN_SUCCESS);  // about 500 sky electrons
        const Frame f = grab(h);
        ASSERT_EQ(f.status, KAVRIN_SUCCESS);
        ASSERT_EQ(f.ch, 1u) << "single frames are the raw mosaic";
        double sum[4] = {};
        for (uint32_t y = 0; y < f.h; ++y)
            for (uint32_t x = 0; x < f.w; ++x)
                sum[(x % 2) + 2 * (y % 2)] += f.sample(size_t(y) * f.w + x);
        const std::string letters = patterns[p];
        const size_t red = letters.find('R'), blue = letters.find('B');
        for (size_t site = 0; site < 4; ++site)
            if (letters[site] == 'G') {
                EXPECT_GT(sum[red], sum[site] * 1.05) << "red site " << red << ", green site " << site;
                EXPECT_GT(sum[site], sum[blue] * 1.05) << "green site " << site << ", blue site " << blue;
            }
        EXPECT_EQ(sdk::CloseKAVRIN(h), KAVRIN_SUCCESS);
    }
}

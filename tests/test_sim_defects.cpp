// Sensor defects of the simulated camera's scene renderer: the fixed bias
// pattern, the flat field (vignetting, pixel response, dust), amplifier glow,
// cosmic rays, blooming, the noise table and ADC of the CMOS sensor, and how
// CCD and CMOS sensors bin. Each is checked the way calibration would meet it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "image/renderOps.h"
#include "scene/scene.h"
#include "scene/sceneModel.h"

using namespace kavrin_sim;

namespace {

struct Frame {
    FrameGeometry g;
    std::vector<uint16_t> v;  // samples as 16-bit values (8-bit frames widened as they are)
    uint16_t at(uint32_t x, uint32_t y, uint32_t c = 0) const { return v[(size_t(y) * g.width + x) * g.channels + c]; }
};

Frame renderFrame(SceneRenderer& r, const ExposureSettings& e, std::vector<uint8_t>* raw = nullptr)
{
    Frame f;
    std::vector<uint8_t> bytes(r.geometry(e).bytes());
    EXPECT_TRUE(r.render(e, bytes.data(), bytes.size(), &f.g));
    const size_t n = size_t(f.g.width) * f.g.height * f.g.channels;
    f.v.resize(n);
    for (size_t i = 0; i < n; ++i)
        f.v[i] = f.g.bpp == 8 ? bytes[i] : uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (raw)
        *raw = std::move(bytes);
    return f;
}

struct Box {
    uint32_t x = 0, y = 0, w = 0, h = 0;
};

double mean(const Frame& f, Box b)
{
    double sum = 0;
    for (uint32_t y = b.y; y < b.y + b.h; ++y)
        for (uint32_t x = b.x; x < b.x + b.w; ++x)
            sum += f.at(x, y);
    return sum / (double(b.w) * b.h);
}

// Noise of one frame from the difference of two with other noise indices, so
// everything fixed (stars, patterns, flat field) cancels.
double pairNoise(SceneRenderer& r, ExposureSettings e, Box b)
{
    e.frameIndex = 200;
    const Frame f1 = renderFrame(r, e);
    e.frameIndex = 201;
    const Frame f2 = renderFrame(r, e);
    double sum = 0, sq = 0;
    for (uint32_t y = b.y; y < b.y + b.h; ++y)
        for (uint32_t x = b.x; x < b.x + b.w; ++x) {
            const double d = double(f1.at(x, y)) - f2.at(x, y);
            sum += d;
            sq += d * d;
        }
    const double n = double(b.w) * b.h;
    return std::sqrt((sq / n - (sum / n) * (sum / n)) / 2);
}

double sd(const std::vector<double>& v)
{
    const double m = std::accumulate(v.begin(), v.end(), 0.0) / v.size();
    double sq = 0;
    for (double x : v)
        sq += (x - m) * (x - m);
    return std::sqrt(sq / (v.size() - 1));
}

// Per-pixel mean of frames (as doubles).
std::vector<double> average(const std::vector<Frame>& frames)
{
    std::vector<double> m(frames[0].v.size(), 0.0);
    for (const Frame& f : frames)
        for (size_t i = 0; i < m.size(); ++i)
            m[i] += f.v[i];
    for (double& x : m)
        x /= frames.size();
    return m;
}

// A sensor without stars or hot pixels, with overscan columns on the left.
SensorDescription plainSensor()
{
    SensorDescription s;
    s.fullWidth = 528;
    s.fullHeight = 400;
    s.effectiveX = 16;
    s.effectiveY = 8;
    s.effectiveW = 512;
    s.effectiveH = 384;
    s.starCount = 0;
    s.hotPixelCount = 0;
    s.readNoiseE = 3;
    s.fullWellE = 60000;
    s.seed = 21;
    return s;
}

ExposureSettings biasFrame(uint64_t index)
{
    ExposureSettings e;
    e.exposureUs = 0;
    e.offset = 30;
    e.shutterClosed = true;
    e.frameIndex = index;
    return e;
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

// With every defect switched off, frames at binning 1 with even region starts
// are the ones the renderer gave before the defects existed (checksums taken
// from that renderer), so physics tests and recorded frames keep their values.
TEST(SceneDefectsOff, FramesAreByteForByteTheEarlierOnes)
{
    struct Case {
        const char* name;
        int pattern;
        double exposureUs, gain;
        uint32_t roiX, roiY, roiW, roiH;
        int bits;
        bool debayer, shutterClosed;
        uint64_t hash;
    };
    const Case cases[] = {
        {"mono short", 0, 20000, 0, 0, 0, 0, 0, 16, false, false, 0xb76003edf5ba3030ull},
        {"mono long with saturated stars", 0, 60e6, 80, 0, 0, 0, 0, 16, false, false, 0xff65a1ad3f86ceccull},
        {"mono region, 8 bits", 0, 2e6, 120, 14, 6, 120, 90, 8, false, false, 0xdec037bbe12ac6f8ull},
        {"mono dark", 0, 30e6, 0, 0, 0, 0, 0, 16, false, true, 0xbe78874478a8e4e5ull},
        {"colour raw", 4, 1.5e6, 200, 0, 0, 0, 0, 16, false, false, 0x7062dc0fc5ffdda5ull},
        {"colour debayered 8 bits", 2, 50000, 100, 0, 0, 0, 0, 8, true, false, 0x083c51fc9da26cf4ull},
        {"colour region debayered 16 bits", 3, 4e6, 50, 20, 10, 64, 48, 16, true, false, 0xdcc6f6da46c92a16ull},
    };
    for (bool vector : {true, false})
        for (const Case& c : cases) {
            SensorDescription s;
            s.fullWidth = 336;
            s.fullHeight = 250;
            if (c.pattern == 0) {
                s.effectiveX = 12;
                s.effectiveY = 6;
                s.effectiveW = 320;
                s.effectiveH = 240;
            }
            s.bayerPattern = c.pattern;
            s.starCount = 90;
            s.hotPixelCount = 25;
            s.seed = 5;
            SceneRenderer r;
            r.configure(s);
            ExposureSettings e;
            e.exposureUs = c.exposureUs;
            e.gain = c.gain;
            e.offset = 25;
            e.temperatureC = 5;
            e.roiX = c.roiX;
            e.roiY = c.roiY;
            e.roiW = c.roiW;
            e.roiH = c.roiH;
            e.bits = c.bits;
            e.debayer = c.debayer;
            e.shutterClosed = c.shutterClosed;
            e.frameIndex = 4;
            std::vector<uint8_t> raw;
            setVectorKernelsEnabled(vector);
            renderFrame(r, e, &raw);
            setVectorKernelsEnabled(true);
            EXPECT_EQ(fnv1a(raw), c.hash) << c.name << (vector ? "" : ", plain loops");
        }
}

// A master bias (mean of 16 bias frames) takes the column and row pattern
// out of a bias frame: the spread of the column means and of the row means
// over the middle half falls below a tenth of what it was.
TEST(SceneFixedPattern, MasterBiasRemovesTheColumnAndRowOffsets)
{
    SensorDescription s = plainSensor();
    s.defects.biasColumnSigmaAdu = 8;
    s.defects.biasRowSigmaAdu = 3;
    SceneRenderer r;
    r.configure(s);
    std::vector<Frame> frames;
    for (uint64_t i = 0; i < 16; ++i)
        frames.push_back(renderFrame(r, biasFrame(i)));
    const std::vector<double> master = average(frames);
    const Frame light = renderFrame(r, biasFrame(99));
    const uint32_t x0 = s.fullWidth / 4, y0 = s.fullHeight / 4, w = s.fullWidth / 2, h = s.fullHeight / 2;
    auto spreads = [&](bool subtract) {
        std::vector<double> cols(w, 0.0), rows(h, 0.0);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const size_t i = size_t(y0 + y) * s.fullWidth + x0 + x;
                const double v = light.v[i] - (subtract ? master[i] : 0.0);
                cols[x] += v / h;
                rows[y] += v / w;
            }
        return std::make_pair(sd(cols), sd(rows));
    };
    const auto before = spreads(false), after = spreads(true);
    EXPECT_GT(before.first, 6.0) << "the column pattern shows in a single bias frame";
    EXPECT_GT(before.second, 2.0) << "the row pattern shows in a single bias frame";
    EXPECT_LT(after.first, before.first / 10);
    EXPECT_LT(after.second, before.second / 10);

    // The pattern is the sensor's: another frame index keeps it, another seed moves it.
    EXPECT_EQ(biasColumnPattern(s), biasColumnPattern(s));
    SensorDescription other = s;
    other.seed = 22;
    EXPECT_NE(biasColumnPattern(s), biasColumnPattern(other));
}

namespace {

// A sensor with vignetting, pixel response and dust, and a night sky with stars.
SensorDescription flatSensor()
{
    SensorDescription s = plainSensor();
    s.starCount = 40;
    s.hotPixelCount = 15;
    s.skyRateE = 5;
    s.darkCurrentE = 0.05;
    s.defects.vignetting = 0.3;
    s.defects.prnu = 0.01;
    s.defects.dustCount = 4;
    s.defects.biasColumnSigmaAdu = 4;
    return s;
}

}  // namespace

// Calibrated as an astronomer would: (light - dark) / normalised (flat - bias),
// the flat from twilight-like frames. Outside the stars the 64 x 64 box means
// then agree within 1 %, where vignetting and dust had them tens of per cent apart.
TEST(SceneFlat, MasterFlatEvensOutTheLightFrame)
{
    const SensorDescription night = flatSensor();
    SensorDescription twilight = night;
    twilight.starCount = 0;  // drowned in the bright sky
    twilight.skyRateE = 20000;
    SceneRenderer nightR, twilightR;
    nightR.configure(night);
    twilightR.configure(twilight);

    std::vector<Frame> biases;
    for (uint64_t i = 0; i < 16; ++i)
        biases.push_back(renderFrame(nightR, biasFrame(i)));
    const std::vector<double> bias = average(biases);

    ExposureSettings light;
    light.exposureUs = 60e6;  // 300 sky electrons
    light.offset = 30;
    light.temperatureC = -10;
    light.frameIndex = 500;
    std::vector<Frame> darks;
    for (uint64_t i = 0; i < 8; ++i) {
        ExposureSettings d = light;
        d.shutterClosed = true;
        d.frameIndex = 600 + i;
        darks.push_back(renderFrame(nightR, d));
    }
    const std::vector<double> dark = average(darks);

    std::vector<Frame> flats;
    for (uint64_t i = 0; i < 8; ++i) {
        ExposureSettings f;
        f.exposureUs = 1e6;  // a third of full well
        f.offset = 30;
        f.temperatureC = -10;
        f.frameIndex = 700 + i;
        flats.push_back(renderFrame(twilightR, f));
    }
    std::vector<double> flat = average(flats);
    const uint32_t W = night.fullWidth;
    double flatMean = 0;
    for (uint32_t y = night.effectiveY; y < night.effectiveY + night.effectiveH; ++y)
        for (uint32_t x = night.effectiveX; x < night.effectiveX + night.effectiveW; ++x)
            flatMean += flat[size_t(y) * W + x] - bias[size_t(y) * W + x];
    flatMean /= double(night.effectiveW) * night.effectiveH;

    const Frame raw = renderFrame(nightR, light);
    // Pixels near a star that shows in this exposure are left out of the boxes.
    std::vector<bool> starry(raw.v.size(), false);
    for (const Star& st : makeStarField(night)) {
        if (st.fluxE * 60 < 200)
            continue;
        const int reach = st.fluxE * 60 > 1e5 ? 20 : 8;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int x = int(std::lround(st.x)) + dx, y = int(std::lround(st.y)) + dy;
                if (x >= 0 && y >= 0 && x < int(W) && y < int(night.fullHeight))
                    starry[size_t(y) * W + x] = true;
            }
    }
    auto boxSpread = [&](bool calibrate) {
        std::vector<double> means;
        for (uint32_t by = night.effectiveY; by + 64 <= night.effectiveY + night.effectiveH; by += 64)
            for (uint32_t bx = night.effectiveX; bx + 64 <= night.effectiveX + night.effectiveW; bx += 64) {
                double sum = 0;
                size_t n = 0;
                for (uint32_t y = by; y < by + 64; ++y)
                    for (uint32_t x = bx; x < bx + 64; ++x) {
                        const size_t i = size_t(y) * W + x;
                        if (starry[i])
                            continue;
                        const double signal = raw.v[i] - (calibrate ? dark[i] : bias[i]);
                        sum += calibrate ? signal / ((flat[i] - bias[i]) / flatMean) : signal;
                        ++n;
                    }
                if (n > 2000)
                    means.push_back(sum / n);
            }
        const auto [lo, hi] = std::minmax_element(means.begin(), means.end());
        const double m = std::accumulate(means.begin(), means.end(), 0.0) / means.size();
        return std::make_pair((*hi - *lo) / m, means.size());
    };
    const auto before = boxSpread(false), after = boxSpread(true);
    ASSERT_GE(after.second, 40u) << "enough boxes outside the stars";
    EXPECT_GT(before.first, 0.2) << "vignetting and dust show before calibration";
    EXPECT_LT(after.first, 0.01) << "box means within 1 % of each other";
}

// The flat scales the expected charge before the Poisson draw, so the shot
// noise still has variance = mean / gain in the dim corners.
TEST(SceneFlat, ShotNoiseFollowsTheMeanInTheCorners)
{
    SensorDescription s = plainSensor();
    s.skyRateE = 400;
    s.readNoiseE = 0.5;
    s.defects.vignetting = 0.4;
    s.defects.prnu = 0.01;
    SceneRenderer r;
    r.configure(s);
    for (double seconds : {0.02, 1.0}) {  // a few electrons (Poisson steps) and hundreds (normal)
        ExposureSettings e;
        e.exposureUs = seconds * 1e6;
        e.gain = 200;
        e.offset = 30;
        e.temperatureC = -20;
        const double g = aduPerElectron(e.gain, s.fullWellE);
        const double bias = mean(renderFrame(r, biasFrame(1)), Box {0, 0, s.effectiveX, s.fullHeight});
        for (Box b : {Box {s.effectiveX, s.effectiveY, 48, 48}, Box {s.effectiveX + 232, s.effectiveY + 168, 48, 48}}) {
            e.frameIndex = 200;
            const double signal = mean(renderFrame(r, e), b) - bias;
            const double noise = pairNoise(r, e, b);
            const double readAdu = s.readNoiseE * g;
            EXPECT_NEAR((noise * noise - readAdu * readAdu) / g, signal, 0.08 * signal)
                << seconds << " s, box at " << b.x << "," << b.y;
        }
    }
}

// The colour sensor's amplifier glows in its corner: dark frames show more
// glow the longer the exposure and the warmer the sensor (as dark current).
TEST(SceneGlow, DarkFramesOfTheCmosSensorGlowMoreWithExposureAndWarmth)
{
    SensorDescription s = plainSensor();
    s.bayerPattern = 4;
    s.effectiveX = s.effectiveY = 0;
    s.effectiveW = s.fullWidth;
    s.effectiveH = s.fullHeight;
    s.defects = typicalCmosDefects();
    s.defects.cosmicRatePerCm2S = 0;
    s.binning = BinningMode::DigitalAverage;
    SceneRenderer r;
    r.configure(s);
    auto glow = [&](double seconds, double celsius) {
        ExposureSettings e;
        e.exposureUs = seconds * 1e6;
        e.temperatureC = celsius;
        e.offset = 30;
        e.shutterClosed = true;
        const Frame f = renderFrame(r, e);
        return mean(f, Box {s.fullWidth - 16, 0, 16, 16}) - mean(f, Box {0, s.fullHeight - 64, 64, 64});
    };
    const double g1 = glow(10, 10), g4 = glow(40, 10), warm = glow(10, 22);
    EXPECT_GT(g1, 50) << "the corner glows";
    EXPECT_NEAR(g4 / g1, 4.0, 0.4);
    EXPECT_NEAR(warm / g1, 4.0, 0.5) << "twice per 6 degrees";
    EXPECT_NEAR(glow(0, 10), 0.0, 20.0) << "no glow without exposure";
}

namespace {

// Pixels far above the bias that are not hot pixels.
std::vector<size_t> hits(const Frame& f, const SensorDescription& s, double level)
{
    std::vector<size_t> where;
    std::vector<bool> hot(f.v.size(), false);
    for (const HotPixel& h : makeHotPixels(s))
        hot[size_t(h.y) * f.g.width + h.x] = true;
    for (size_t i = 0; i < f.v.size(); ++i)
        if (f.v[i] > level && !hot[i])
            where.push_back(i);
    return where;
}

}  // namespace

// Cosmic rays: short bright tracks, different in every frame, none in a zero
// exposure; the median of three frames keeps none of them.
TEST(SceneCosmics, DifferInEveryFrameAndAMedianOfThreeRemovesThem)
{
    SensorDescription s = plainSensor();
    s.hotPixelCount = 20;
    s.pixelWidthUm = s.pixelHeightUm = 9;
    s.defects.cosmicRatePerCm2S = 0.5;  // about 8 hits in 10 s on this 0.16 cm2 sensor
    SceneRenderer r;
    r.configure(s);
    ExposureSettings e;
    e.exposureUs = 10e6;
    e.offset = 30;
    e.temperatureC = -20;
    e.shutterClosed = true;
    std::vector<Frame> frames;
    std::vector<std::vector<size_t>> found;
    const double level = biasAdu(e.offset) + 1000;
    for (uint64_t i = 0; i < 3; ++i) {
        e.frameIndex = 40 + i;
        frames.push_back(renderFrame(r, e));
        found.push_back(hits(frames.back(), s, level));
        EXPECT_GE(found.back().size(), 3u) << "frame " << i << " has tracks";
        EXPECT_LE(found.back().size(), 400u) << "tracks a few pixels long";
    }
    EXPECT_NE(found[0], found[1]);
    EXPECT_NE(found[1], found[2]);
    Frame median = frames[0];
    for (size_t i = 0; i < median.v.size(); ++i) {
        uint16_t v[3] = {frames[0].v[i], frames[1].v[i], frames[2].v[i]};
        std::sort(v, v + 3);
        median.v[i] = v[1];
    }
    EXPECT_TRUE(hits(median, s, level).empty());

    ExposureSettings zero = e;
    zero.exposureUs = 0;
    EXPECT_TRUE(hits(renderFrame(r, zero), s, level).empty()) << "no hits in a zero-length exposure";
    EXPECT_TRUE(makeCosmicHits(s, 0, 7).empty());
}

// A CCD bins charge: at every binning the bias frame keeps one bias level and
// one read noise, the sky signal grows with the binned area, and a binned
// pixel saturates at the serial register's well.
TEST(SceneBinning, ChargeBinningReadsOnceAndSaturatesAtTheSerialWell)
{
    SensorDescription s = plainSensor();
    s.skyRateE = 50;
    s.defects.biasColumnSigmaAdu = 4;
    SceneRenderer r;
    r.configure(s);
    double bias1 = 0, noise1 = 0, sky1 = 0;
    for (uint32_t bin = 1; bin <= 4; ++bin) {
        ExposureSettings b = biasFrame(3);
        b.binX = b.binY = bin;
        const Box inside {s.effectiveX / bin + 2, s.effectiveY / bin + 2, 100 / bin, 80 / bin};
        const double level = mean(renderFrame(r, b), inside);
        const double noise = pairNoise(r, b, inside);
        ExposureSettings light;
        light.exposureUs = 10e6;
        light.offset = 30;
        light.temperatureC = -20;
        light.binX = light.binY = bin;
        const double sky = mean(renderFrame(r, light), inside) - level;
        if (bin == 1) {
            bias1 = level;
            noise1 = noise;
            sky1 = sky;
            continue;
        }
        EXPECT_NEAR(level, bias1, 1.5) << "bin " << bin;
        EXPECT_NEAR(noise, noise1, 0.08 * noise1) << "bin " << bin;
        EXPECT_NEAR(sky, sky1 * bin * bin, 0.03 * sky1 * bin * bin) << "bin " << bin;
    }

    // Bright stars overflow the binned pixel: it stops at the serial well.
    SensorDescription stars = plainSensor();
    stars.starCount = 400;  // a few of them bright enough
    stars.serialWellE = 0.6 * stars.fullWellE;
    SceneRenderer rs;
    rs.configure(stars);
    ExposureSettings e;
    e.exposureUs = 60e6;
    e.offset = 30;
    e.binX = e.binY = 2;
    const Frame f = renderFrame(rs, e);
    const double top = biasAdu(30) + aduPerElectron(0, stars.fullWellE) * stars.serialWellE;
    const uint16_t peak = *std::max_element(f.v.begin(), f.v.end());
    EXPECT_NEAR(peak, top, 5 * stars.readNoiseE * aduPerElectron(0, stars.fullWellE));
    EXPECT_GT(std::count_if(f.v.begin(), f.v.end(), [&](uint16_t v) { return v > top - 100; }), 4);
}

// A CMOS sensor bins the numbers: every sub-pixel is read (bias, noise, ADC)
// and the binned value is their sum or their rounded mean. Colour sensors
// bin within one filter colour, so the result is a mosaic of the same pattern.
TEST(SceneBinning, DigitalBinningSumsOrAveragesTheReadPixels)
{
    struct Case {
        const char* name;
        BinningMode mode;
        int pattern;
        uint32_t bin;
    };
    for (const Case& c : {Case {"mono sum 2", BinningMode::DigitalSum, 0, 2},
                          Case {"mono average 3", BinningMode::DigitalAverage, 0, 3},
                          Case {"colour average 2", BinningMode::DigitalAverage, 4, 2},
                          Case {"colour sum 3", BinningMode::DigitalSum, 2, 3}}) {
        SensorDescription s = plainSensor();
        s.starCount = 50;
        s.bayerPattern = c.pattern;
        s.binning = c.mode;
        s.defects.vignetting = 0.2;  // both frames drawn pixel by pixel, so the sub-pixels match
        s.defects.adcBits = 12;
        SceneRenderer r;
        r.configure(s);
        ExposureSettings e;
        e.exposureUs = 20e6;
        e.offset = 30;
        e.frameIndex = 5;
        const Frame full = renderFrame(r, e);
        e.binX = e.binY = c.bin;
        const Frame binned = renderFrame(r, e);
        ASSERT_EQ(binned.g.width, s.fullWidth / c.bin) << c.name;
        const bool colour = c.pattern != 0;
        auto sub = [&](uint32_t X, uint32_t k) { return colour ? 2 * (c.bin * (X / 2) + k) + X % 2 : X * c.bin + k; };
        size_t wrong = 0;
        for (uint32_t Y = 0; Y + 2 < binned.g.height; ++Y)
            for (uint32_t X = 0; X + 2 < binned.g.width; ++X) {
                uint32_t sum = 0;
                for (uint32_t j = 0; j < c.bin; ++j)
                    for (uint32_t i = 0; i < c.bin; ++i)
                        sum += full.at(sub(X, i), sub(Y, j));
                const uint32_t n = c.bin * c.bin;
                const uint32_t want = c.mode == BinningMode::DigitalSum ? std::min(sum, 65535u) : (sum + n / 2) / n;
                wrong += binned.at(X, Y) != want;
            }
        EXPECT_EQ(wrong, 0u) << c.name;
    }
}

// A binned colour frame is a mosaic of the sensor's pattern: through the
// program's demosaic of that pattern, a reddish (light-polluted) sky stays
// reddish at 2x2 to 4x4, in the same channel as at 1x1 (no grey, no swap).
TEST(SceneBinning, BinnedColourFramesKeepTheirPattern)
{
    for (int pattern = 1; pattern <= 4; ++pattern) {
        SensorDescription s = plainSensor();
        s.bayerPattern = pattern;
        s.skyRateE = 2000;  // red 1.15, green 1, blue 0.85 of it
        s.binning = BinningMode::DigitalAverage;
        SceneRenderer r;
        r.configure(s);
        // Mean of the first and the third channel over the light-sensitive middle.
        auto channels = [&](uint32_t bin) {
            ExposureSettings e;
            e.exposureUs = 10e6;
            e.bits = 8;
            e.binX = e.binY = bin;
            std::vector<uint8_t> raw;
            const Frame f = renderFrame(r, e, &raw);
            const cv::Mat mosaic(int(f.g.height), int(f.g.width), CV_8UC1, raw.data());
            cv::Mat bgr;
            render::convertForDisplay(mosaic, bgr, render::captureConversion(true, pattern, 1, 1));
            const cv::Rect middle(bgr.cols / 4, bgr.rows / 4, bgr.cols / 2, bgr.rows / 2);
            const cv::Scalar m = cv::mean(bgr(middle));
            return std::make_pair(m[0], m[2]);
        };
        const auto one = channels(1);
        const bool firstIsRed = one.first > one.second;
        ASSERT_GT(std::max(one.first, one.second), 1.25 * std::min(one.first, one.second)) << "pattern " << pattern;
        for (uint32_t bin : {2u, 3u, 4u}) {
            const auto binned = channels(bin);
            const double red = firstIsRed ? binned.first : binned.second;
            const double blue = firstIsRed ? binned.second : binned.first;
            EXPECT_GT(red, 1.25 * blue) << "pattern " << pattern << ", bin " << bin;
        }
    }
}

// The colour CMOS sensor: read noise falls as gain rises, following its
// table, and its 12-bit ADC gives 16-bit samples in steps of 16.
TEST(SceneCmos, ReadNoiseFollowsTheGainTableAndSamplesComeInSteps)
{
    SensorDescription s = plainSensor();
    s.defects.readNoiseByGain = {{0, 3.0}, {100, 1.8}, {300, 1.0}};
    EXPECT_DOUBLE_EQ(readNoiseAtGain(s, -5), 3.0);
    EXPECT_DOUBLE_EQ(readNoiseAtGain(s, 50), 2.4);
    EXPECT_DOUBLE_EQ(readNoiseAtGain(s, 200), 1.4);
    EXPECT_DOUBLE_EQ(readNoiseAtGain(s, 1000), 1.0);
    s.defects.readNoiseByGain.clear();
    EXPECT_DOUBLE_EQ(readNoiseAtGain(s, 200), s.readNoiseE);

    s.defects = typicalCmosDefects();
    s.defects.cosmicRatePerCm2S = 0;
    s.defects.ampGlowE = 0;
    s.fullWellE = 12000;  // the colour CMOS profile's
    SceneRenderer r;
    r.configure(s);
    const Box box {100, 100, 200, 150};
    for (double gain : {0.0, 200.0, 400.0}) {
        ExposureSettings b = biasFrame(1);
        b.gain = gain;
        // The ADC's steps add their own noise (a uniform 16 ADU wide).
        const double g = aduPerElectron(gain, s.fullWellE);
        const double want = std::hypot(readNoiseAtGain(s, gain), 16 / std::sqrt(12.0) / g);
        EXPECT_NEAR(pairNoise(r, b, box) / g, want, 0.08 * want) << "gain " << gain;
        const Frame f = renderFrame(r, b);
        EXPECT_TRUE(std::all_of(f.v.begin(), f.v.end(), [](uint16_t v) { return v % 16 == 0; })) << "gain " << gain;
    }
}

// Without an anti-blooming gate the charge of a saturated star runs up and
// down its column: the full pixels form a vertical streak, not a round core.
TEST(SceneBlooming, SaturatedStarsBleedAlongTheirColumns)
{
    SensorDescription s = plainSensor();
    s.starCount = 400;
    ExposureSettings e;
    e.exposureUs = 120e6;
    e.offset = 30;
    // At gain 0 a full pixel reads at the top of the 16-bit range.
    const double full = std::min(65535.0, biasAdu(30) + aduPerElectron(0, s.fullWellE) * s.fullWellE) - 300;
    auto extent = [&](bool blooming) {
        SensorDescription d = s;
        d.defects.blooming = blooming;
        SceneRenderer r;
        r.configure(d);
        const Frame f = renderFrame(r, e);
        // Rows and columns spanned by the full pixels of the brightest star.
        const std::vector<Star> field = makeStarField(d);
        const Star brightest = *std::max_element(field.begin(), field.end(), [&](const Star& a, const Star& b) {
            auto inside = [&](const Star& st) {
                return st.x > 40 && st.y > 60 && st.x < d.fullWidth - 40 && st.y < d.fullHeight - 60;
            };
            return (inside(a) ? a.fluxE : 0) < (inside(b) ? b.fluxE : 0);
        });
        uint32_t rows = 0, cols = 0;
        const int cx = int(std::lround(brightest.x)), cy = int(std::lround(brightest.y));
        for (int dy = -60; dy <= 60; ++dy)
            rows += f.at(uint32_t(cx), uint32_t(cy + dy)) >= full;
        for (int dx = -40; dx <= 40; ++dx)
            cols += f.at(uint32_t(cx + dx), uint32_t(cy)) >= full;
        return std::make_pair(rows, cols);
    };
    const auto round = extent(false), bled = extent(true);
    EXPECT_GT(round.first, 0u) << "the star saturates";
    EXPECT_GT(bled.first, round.first + 4) << "the streak runs along the column";
    EXPECT_LE(bled.second, round.second + 1) << "and not along the row";
}

// The per-pixel loops run eight pixels at a time where the CPU allows it; the
// plain loops must give the very same frames, whatever the defects and
// binning.
TEST(SceneDefectKernels, VectorAndPlainLoopsGiveIdenticalFrames)
{
    if (!vectorKernelsActive())
        GTEST_SKIP() << "no vector kernels on this CPU";
    struct Case {
        const char* name;
        bool cmos;
        double exposureUs;
        uint32_t bin;
        int bits;
        bool debayer;
    };
    const Case cases[] = {
        {"CCD short", false, 0.5e6, 1, 16, false},
        {"CCD long, saturated stars and blooms", false, 120e6, 1, 16, false},
        {"CCD charge binned", false, 30e6, 2, 16, false},
        {"CMOS live", true, 20000, 1, 8, true},
        {"CMOS long with glow", true, 60e6, 1, 16, false},
        {"CMOS binned 3", true, 5e6, 3, 16, true},
    };
    for (const Case& c : cases) {
        SensorDescription s = plainSensor();
        s.starCount = 60;
        s.hotPixelCount = 20;
        if (c.cmos) {
            s.bayerPattern = 4;
            s.binning = BinningMode::DigitalAverage;
            s.defects = typicalCmosDefects();
        } else {
            s.defects = typicalCcdDefects();
        }
        SceneRenderer r;
        r.configure(s);
        ExposureSettings e;
        e.exposureUs = c.exposureUs;
        e.gain = 120;
        e.offset = 20;
        e.binX = e.binY = c.bin;
        e.bits = c.bits;
        e.debayer = c.debayer;
        e.frameIndex = 3;
        const Frame vec = renderFrame(r, e);
        setVectorKernelsEnabled(false);
        const Frame plain = renderFrame(r, e);
        setVectorKernelsEnabled(true);
        ASSERT_EQ(vec.v.size(), plain.v.size()) << c.name;
        size_t differ = 0;
        for (size_t i = 0; i < vec.v.size(); ++i)
            differ += vec.v[i] != plain.v[i];
        EXPECT_EQ(differ, 0u) << c.name;
    }
}

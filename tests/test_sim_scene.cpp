// The simulated camera's scene renderer, driven directly: frame statistics
// (bias, gain, dark current, shot noise), the static scene (stars, hot
// pixels), the Bayer layout and the delivery options (binning, region, bit
// depth, debayer, geometry).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene/sceneModel.h"
#include "sim/lsanQt.h"

using namespace kavrin_sim;

namespace {

// Small sensor with overscan: 12 columns left, 4 right, 6 rows top, 4 bottom.
SensorDescription monoSensor()
{
    // The settings not named here keep the defaults of SensorDescription. Tests work on a copy and
    // switch off what would disturb their measurement, usually stars and hot pixels. The seed is
    // fixed, so the star field and the hot pixels can be worked out again from the same
    // description outside the renderer.
    SensorDescription s;
    s.fullWidth = 336;
    s.fullHeight = 250;
    s.effectiveX = 12;
    s.effectiveY = 6;
    s.effectiveW = 320;
    s.effectiveH = 240;
    s.starCount = 80;
    s.hotPixelCount = 20;
    s.seed = 7;
    return s;
}

// Without sky light or hot pixels the background stays near the bias, so what rises above it is
// starlight. The Bayer test picks its stars from pattern 1 and looks for them in all four
// patterns, so nothing but the pattern may differ between two calls.
SensorDescription colourSensor(int pattern)
{
    SensorDescription s;
    s.fullWidth = 200;
    s.fullHeight = 200;
    s.bayerPattern = pattern;
    s.starCount = 60;
    s.hotPixelCount = 0;
    s.skyRateE = 0;
    s.readNoiseE = 1;
    s.seed = 11;
    return s;
}

// A rendered frame with its samples interleaved by channel. The index is (y * width + x) *
// channels + c: at width 200 with three channels, at(2, 1, 1) reads element (200 + 2) * 3 + 1 =
// 607. There is no bounds check, so callers keep their boxes inside the frame.
struct Frame {
    FrameGeometry g;
    std::vector<uint16_t> v;  // samples as 16-bit values (8-bit frames widened as they are)
    uint16_t at(uint32_t x, uint32_t y, uint32_t c = 0) const { return v[(size_t(y) * g.width + x) * g.channels + c]; }
};

// Sizes the buffer from geometry() and then reads it back by the geometry that render() reports,
// so the two must agree; SceneGeometry.AgreesWithRender checks that. A refusal is recorded with
// EXPECT because a fatal assertion cannot be used in a function that returns a value.
Frame render(SceneRenderer& r, const ExposureSettings& e)
{
    Frame f;
    std::vector<uint8_t> bytes(r.geometry(e).bytes());
    EXPECT_TRUE(r.render(e, bytes.data(), bytes.size(), &f.g));
    const size_t n = size_t(f.g.width) * f.g.height * f.g.channels;
    f.v.resize(n);
    // 16-bit samples arrive low byte first: the bytes 0x34, 0x12 become 0x1234. An 8-bit sample
    // keeps its value of 0 to 255 and is not scaled up.
    for (size_t i = 0; i < n; ++i)
        f.v[i] = f.g.bpp == 8 ? bytes[i] : uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return f;
}

struct Stats {
    double mean = 0, sd = 0, median = 0;
};

// Reads channel 0 of the rectangle. It needs at least two pixels, because the variance divides by
// the count less one, and the rectangle has to lie inside the frame.
Stats stats(const Frame& f, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h)
{
    std::vector<double> v;
    for (uint32_t y = y0; y < y0 + h; ++y)
        for (uint32_t x = x0; x < x0 + w; ++x)
            v.push_back(f.at(x, y));
    Stats s;
    s.mean = std::accumulate(v.begin(), v.end(), 0.0) / v.size();
    double sq = 0;
    for (double x : v)
        sq += (x - s.mean) * (x - s.mean);
    s.sd = std::sqrt(sq / (v.size() - 1));
    // A partial sort is enough to put the middle element in its place. With an even count the
    // upper of the two middle values is taken: 1, 2, 3, 4 gives 3.
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    s.median = v[v.size() / 2];
    return s;
}

// The rectangle is in unbinned sensor pixels, so this fits full frames at bin 1 and not binned
// frames or cut regions.
Stats effectiveStats(const Frame& f, const SensorDescription& s)
{
    return stats(f, s.effectiveX, s.effectiveY, s.effectiveW, s.effectiveH);
}
// The left overscan columns, all rows.
Stats overscanStats(const Frame& f, const SensorDescription& s)
{
    return stats(f, 0, 0, s.effectiveX, f.g.height);
}

// Noise of one frame measured from the difference of two frames with
// different noise indices, so fixed structure (stars, hot pixels) cancels.
double pairNoise(SceneRenderer& r, ExposureSettings e, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h)
{
    // The settings come in by value, so the caller's frame index is left as it was. Both indices
    // are fixed, which makes the measured noise repeatable from run to run.
    e.frameIndex = 100;
    const Frame a = render(r, e);
    e.frameIndex = 101;
    const Frame b = render(r, e);
    double sum = 0, sq = 0;
    size_t n = 0;
    for (uint32_t y = y0; y < y0 + h; ++y)
        for (uint32_t x = x0; x < x0 + w; ++x) {
            const double d = double(a.at(x, y)) - b.at(x, y);
            sum += d;
            sq += d * d;
            ++n;
        }
    const double mean = sum / n;
    // The variances of two independent frames add up in their difference, hence the division by
    // two: a noise of 3 in each frame gives a difference variance of 18, and sqrt(18 / 2) is 3
    // again. Subtracting the squared mean removes a constant step between the frames.
    return std::sqrt((sq / n - mean * mean) / 2);
}

// With zero seconds this is a bias frame: no light and no time for dark charge to gather. Longer
// times add dark current at the given temperature.
ExposureSettings darkFrame(double seconds, double temperature = -20)
{
    ExposureSettings e;
    e.exposureUs = seconds * 1e6;
    e.temperatureC = temperature;
    e.offset = 20;
    e.shutterClosed = true;
    return e;
}

}  // namespace

TEST(SceneBias, MeanFollowsOffsetLinearlyAndStaysClearOfZero)
{
    const SensorDescription s = monoSensor();
    SceneRenderer r;
    r.configure(s);
    std::map<int, double> mean;
    // Offset 0 is the hardest case for the minimum check below, as the bias is lowest there and a
    // noise dip could be cut off at zero, which would also shift the mean.
    for (int offset : {0, 10, 50, 200}) {
        ExposureSettings e = darkFrame(0);
        e.offset = offset;
        const Frame f = render(r, e);
        const Stats eff = effectiveStats(f, s);
        mean[offset] = eff.mean;
        // The overscan sits at the bias level too.
        EXPECT_NEAR(overscanStats(f, s).mean, eff.mean, 0.5) << "offset " << offset;
        // Read noise never reaches zero, even at offset 0.
        EXPECT_GT(*std::min_element(f.v.begin(), f.v.end()), 0) << "offset " << offset;
    }
    // The slope over the widest span serves as the reference. An error in a mean counts for more
    // over a short span: 0.1 ADU shifts the slope by 0.01 over 10 steps but by 0.002 over 50, so
    // the first check below allows 5 % and the second 2 %.
    const double slope = (mean[200] - mean[0]) / 200;
    EXPECT_GT(slope, 1.0);
    EXPECT_NEAR((mean[10] - mean[0]) / 10, slope, 0.05 * slope);
    EXPECT_NEAR((mean[50] - mean[0]) / 50, slope, 0.02 * slope);
}

TEST(SceneNoise, ConversionGrowsWithGainWhileReadNoiseInElectronsStays)
{
    // Photon transfer on a star-free, evenly lit sensor: the variance of the
    // light part is (ADU per electron) x (mean in ADU); the read noise in
    // electrons is a property of the sensor and must not move with gain.
    SensorDescription s = monoSensor();
    s.starCount = 0;
    s.hotPixelCount = 0;
    // With the one-second exposure below this gives 400 e- per pixel, the figure that the electron
    // count is checked against.
    s.skyRateE = 400;
    s.readNoiseE = 3;
    SceneRenderer r;
    r.configure(s);
    // Starting at zero means that the first gain has just to give a positive conversion; the later
    // ones must exceed the one before by more than a fifth.
    double lastConversion = 0;
    for (double gain : {0.0, 60.0, 150.0, 250.0}) {
        ExposureSettings e;
        e.exposureUs = 1e6;
        e.gain = gain;
        e.offset = 20;
        e.temperatureC = -30;
        const double bias = overscanStats(render(r, e), s).mean;
        // The overscan gets no light, so its pair noise is read noise alone. Its 12 x 250 = 3000
        // pixels fix that noise to about 1.3 %, well inside the 5 % allowed below.
        const double readAdu = pairNoise(r, e, 0, 0, s.effectiveX, s.fullHeight);
        const Frame lit = render(r, e);
        const double signal = effectiveStats(lit, s).mean - bias;
        const double noise = pairNoise(r, e, s.effectiveX, s.effectiveY, s.effectiveW, s.effectiveH);
        // Taking off the read variance leaves the shot noise. At 2 ADU per electron, 400 e- give a
        // signal of 800, a total variance of 4 * (400 + 9) = 1636 and a read variance of 4 * 9 =
        // 36, so (1636 - 36) / 800 is 2 again.
        const double conversion = (noise * noise - readAdu * readAdu) / signal;  // ADU per electron
        EXPECT_GT(conversion, lastConversion * 1.2) << "gain " << gain;
        // Dividing by the measured conversion turns ADU back into electrons, so one expected value
        // holds at each gain although the ADU figures grow.
        EXPECT_NEAR(signal / conversion, 400, 400 * 0.05) << "gain " << gain;  // electrons collected
        EXPECT_NEAR(readAdu / conversion, 3.0, 0.15) << "gain " << gain;
        lastConversion = conversion;
    }
}

TEST(SceneNoise, ShotNoiseIsPoissonAtLowAndHighSignal)
{
    // Background levels either side of the switch between exact Poisson draws
    // and the normal approximation: the variance in electrons equals the mean.
    SensorDescription s = monoSensor();
    s.starCount = 0;
    s.hotPixelCount = 0;
    s.readNoiseE = 1;
    s.fullWellE = 16384;  // four ADU per electron at gain 0, so rounding hardly adds noise
    for (double electrons : {0.3, 3.0, 15.0, 60.0, 2000.0}) {
        s.skyRateE = electrons;
        // The sky rate belongs to the sensor description and not to the exposure, so each level
        // needs a newly configured renderer.
        SceneRenderer r;
        r.configure(s);
        ExposureSettings e;
        e.exposureUs = 1e6;
        e.offset = 20;
        e.temperatureC = -40;
        // The bias is measured at zero exposure over the same light-sensitive pixels, so both
        // means cover the same area and their difference is the collected signal.
        ExposureSettings zero = e;
        zero.exposureUs = 0;
        const double bias = effectiveStats(render(r, zero), s).mean;
        const double mean = effectiveStats(render(r, e), s).mean - bias;
        const double noise = pairNoise(r, e, s.effectiveX, s.effectiveY, s.effectiveW, s.effectiveH);
        // The fixed part of the tolerance matters at the lowest level: 2 % of 0.3 e- is 0.006 e-,
        // less than the 0.01 e- that is added.
        EXPECT_NEAR(mean / 4, electrons, 0.02 * electrons + 0.01) << electrons << " e-";
        // Sixteen is the square of four ADU per electron. Rounding to whole ADU adds a variance of
        // 1/12, which is 1/192 in electrons squared. For 15 e- the frame variance is 16 * (15 + 1)
        // + 1/12 = 256.08; divided by 16 and less both terms it gives 15.
        const double variance = noise * noise / 16 - 1 - 1.0 / 192;  // less read noise and rounding
        EXPECT_NEAR(variance, electrons, 0.05 * electrons + 0.02) << electrons << " e-";
    }
}

TEST(SceneDark, DoublesEverySixDegreesAndGrowsWithExposure)
{
    SensorDescription s = monoSensor();
    s.hotPixelCount = 0;
    s.darkCurrentE = 0.05;
    // This full well makes one ADU equal one electron at gain 0, so the dark signal in ADU can be
    // compared directly with rate times seconds.
    s.fullWellE = 65535;
    SceneRenderer r;
    r.configure(s);
    // Bias and signal come from the same frame, so the offset drops out. The closed shutter keeps
    // sky and stars away and the hot pixels are switched off above, which leaves the ordinary dark
    // current.
    auto darkSignal = [&](double seconds, double temperature) {
        const Frame f = render(r, darkFrame(seconds, temperature));
        return effectiveStats(f, s).mean - overscanStats(f, s).mean;
    };
    const double d0 = darkSignal(600, 0);
    // 0.05 e-/s over 600 s is 30 e-, so the configured rate is the one at 0 degrees. The last
    // factor of 0.05 is the tolerance of 5 %, or 1.5 ADU, and not the rate again.
    EXPECT_NEAR(d0, 0.05 * 600, 0.05 * 600 * 0.05);
    // The expected ratio is 2^(dT / 6): 2 for +6 degrees, 4 for +12 and 0.5 for -6. The last two
    // checks hold the temperature and change the time, where the signal must follow in proportion.
    EXPECT_NEAR(darkSignal(600, 6) / d0, 2.0, 0.05);
    EXPECT_NEAR(darkSignal(600, 12) / d0, 4.0, 0.1);
    EXPECT_NEAR(darkSignal(600, -6) / d0, 0.5, 0.03);
    EXPECT_NEAR(darkSignal(1200, 0) / d0, 2.0, 0.05);
    EXPECT_NEAR(darkSignal(300, 0) / d0, 0.5, 0.03);
}

TEST(SceneShutter, ClosedFrameHasNoStarsAndNoSky)
{
    const SensorDescription s = monoSensor();
    SceneRenderer r;
    r.configure(s);
    ExposureSettings open;
    open.exposureUs = 5e6;
    open.offset = 20;
    open.temperatureC = -20;
    // Copying the open settings leaves the shutter as the sole difference, so whatever is missing
    // from the dark frame is missing because of it.
    ExposureSettings closed = open;
    closed.shutterClosed = true;
    const Frame lit = render(r, open);
    const Frame dark = render(r, closed);
    const Stats darkStats = effectiveStats(dark, s);
    const double bias = overscanStats(dark, s).mean;
    // Sky: 5 e-/s for 5 s shows in the open frame only.
    EXPECT_GT(effectiveStats(lit, s).median - bias, 20);
    EXPECT_NEAR(darkStats.median, bias, 2);
    int checked = 0;
    // The star list is made again from the description and must match what the renderer drew, so
    // the test knows where to look without searching the picture.
    for (const Star& st : makeStarField(s)) {
        // Flux is in electrons per second: at this limit a star gathers 7500 e- in the five
        // seconds. Fainter stars are passed over, since their brightest pixel might not clear the
        // 500 ADU asked for below.
        if (st.fluxE < 1500)
            continue;
        const uint32_t x = uint32_t(std::lround(st.x)), y = uint32_t(std::lround(st.y));
        EXPECT_GT(lit.at(x, y), bias + 500) << "star at " << x << "," << y;
        EXPECT_LT(dark.at(x, y), bias + 6 * darkStats.sd) << "star at " << x << "," << y;
        ++checked;
    }
    // Without this count the test would pass even if no star were bright enough to be checked.
    EXPECT_GE(checked, 3);
}

TEST(SceneHotPixels, SamePositionsInEveryFrame)
{
    const SensorDescription s = monoSensor();
    const std::vector<HotPixel> hot = makeHotPixels(s);
    ASSERT_EQ(hot.size(), s.hotPixelCount);
    // A set makes the comparison independent of the order in which the hot pixels are listed and
    // found.
    std::set<std::pair<uint32_t, uint32_t>> expected;
    for (const HotPixel& h : hot)
        expected.insert({h.x, h.y});
    SceneRenderer r;
    r.configure(s);
    // The frame index changes the noise, while the hot pixels belong to the sensor and its seed.
    // Comparing whole sets fails on a hot pixel that went missing as well as on a stray one,
    // including one in the overscan.
    for (uint64_t index : {0u, 1u, 57u}) {
        ExposureSettings e = darkFrame(10, 20);
        e.frameIndex = index;
        const Frame f = render(r, e);
        const Stats bg = effectiveStats(f, s);
        std::set<std::pair<uint32_t, uint32_t>> found;
        for (uint32_t y = 0; y < f.g.height; ++y)
            for (uint32_t x = 0; x < f.g.width; ++x)
                if (f.at(x, y) > bg.median + 300)
                    found.insert({x, y});
        EXPECT_EQ(found, expected) << "frame " << index;
    }
}

TEST(SceneBayer, RedAndBlueStarsAreBrightestOnTheSitesThePatternNames)
{
    // Filter letters at (0,0), (1,0), (0,1), (1,1) of patterns 1..4.
    const std::map<int, std::string> layout = {{1, "GBRG"}, {2, "GRBG"}, {3, "BGGR"}, {4, "RGGB"}};
    // The same list is used for the four patterns below, so star positions and colours must not
    // depend on the pattern.
    const std::vector<Star> stars = makeStarField(colourSensor(1));
    // Finds the brightest star whose wanted colour is at least 1.8 times the opposite one, or null
    // if there is none. The margin of 10 keeps the 17 x 17 box inside the 200 x 200 frame: around
    // 190 it ends at 198. Nearer the edge a negative coordinate would wrap round when cast to
    // unsigned. The result points into the star list, which has to outlive it.
    auto pick = [&](bool red) {
        const Star* best = nullptr;
        for (const Star& st : stars) {
            const double ratio = red ? st.colour[CfaRed] / st.colour[CfaBlue] : st.colour[CfaBlue] / st.colour[CfaRed];
            if (ratio < 1.8 || st.x < 10 || st.y < 10 || st.x > 190 || st.y > 190)
                continue;
            if (!best || st.fluxE > best->fluxE)
                best = &st;
        }
        return best;
    };
    for (bool red : {true, false}) {
        const Star* star = pick(red);
        ASSERT_NE(star, nullptr);
        ExposureSettings e;
        // About 15 % of the star's light is taken to fall on its brightest pixel. A star of 1000
        // e-/s puts 150 e-/s there and needs 100 s, or 1e8 microseconds. Scaling the time to the
        // star keeps the signal strong without saturation, which would level out the colours.
        e.exposureUs = 15000.0 / (star->fluxE * 0.15) * 1e6;  // peak near 15000 e-
        e.offset = 20;
        e.temperatureC = -20;
        for (const auto& [pattern, letters] : layout) {
            const SensorDescription s = colourSensor(pattern);
            SceneRenderer r;
            r.configure(s);
            const Frame f = render(r, e);
            // The star covers few of the 40 000 pixels, so the median of the whole frame is the
            // background. The debayered frame below uses the same value for its three channels.
            const double bg = stats(f, 0, 0, 200, 200).median;
            std::map<char, double> sum, count;
            const int cx = int(std::lround(star->x)), cy = int(std::lround(star->y));
            // A box holding nearly all of the star's light, so that each
            // filter colour gets its share whatever the star's sub-pixel place.
            for (int y = cy - 8; y <= cy + 8; ++y)
                for (int x = cx - 8; x <= cx + 8; ++x) {
                    // The parity of the sensor coordinates picks the letter: pixel (11, 6) has an
                    // odd column and an even row, so index 1, which is G in "RGGB".
                    const char c = letters[(y & 1) * 2 + (x & 1)];
                    sum[c] += f.at(uint32_t(x), uint32_t(y)) - bg;
                    count[c] += 1;
                }
            // Means per site are needed because the filters do not cover equal numbers of pixels:
            // green has two sites of the four, and a box with an odd side holds 81, 72, 72 and 64
            // pixels of the four parities.
            const double R = sum['R'] / count['R'], G = sum['G'] / count['G'], B = sum['B'] / count['B'];
            if (red) {
                EXPECT_GT(R, G) << "pattern " << letters;
                EXPECT_GT(G, B) << "pattern " << letters;
            } else {
                EXPECT_GT(B, G) << "pattern " << letters;
                EXPECT_GT(G, R) << "pattern " << letters;
            }

            // The debayered frame shows the star in its colour (BGR order).
            ExposureSettings d = e;
            d.debayer = true;
            const Frame bgr = render(r, d);
            ASSERT_EQ(bgr.g.channels, 3u);
            // Plain sums will do here, as debayering gives each pixel a value in the three
            // channels and so they cover the same 289 pixels.
            double ch[3] = {0, 0, 0};
            for (int y = cy - 8; y <= cy + 8; ++y)
                for (int x = cx - 8; x <= cx + 8; ++x)
                    for (uint32_t c = 0; c < 3; ++c)
                        ch[c] += bgr.at(uint32_t(x), uint32_t(y), c) - bg;
            if (red)
                EXPECT_GT(ch[2], 1.5 * ch[0]) << "pattern " << letters;
            else
                EXPECT_GT(ch[0], 1.5 * ch[2]) << "pattern " << letters;
        }
    }
}

TEST(SceneDebayer, UniformLightGivesEqualChannels)
{
    SensorDescription s = colourSensor(2);
    s.starCount = 0;
    // Without read noise, light or exposure time the mosaic is flat at the bias level.
    // Interpolating between equal neighbours must give that value back, so a difference between
    // channels points to wrong weights or a wrong edge.
    s.readNoiseE = 0;
    SceneRenderer r;
    r.configure(s);
    ExposureSettings e = darkFrame(0);
    e.debayer = true;
    const Frame f = render(r, e);
    // Both steps are odd, so the samples fall on even and odd rows and columns and reach all four
    // filter sites; an even step would stay on one parity.
    for (uint32_t y = 0; y < f.g.height; y += 7)
        for (uint32_t x = 0; x < f.g.width; x += 5) {
            EXPECT_EQ(f.at(x, y, 0), f.at(x, y, 1));
            EXPECT_EQ(f.at(x, y, 2), f.at(x, y, 1));
        }
}

// The sensor's own binning: a CCD sums the charge of the sub-pixels and reads
// it once, so the binned frame holds one bias level (not one per sub-pixel)
// and the signal of the whole binned area, clipped at the sample maximum.
TEST(SceneBinning, ChargeSumsTheSignalOverOneBias)
{
    const SensorDescription s = monoSensor();
    SceneRenderer r;
    r.configure(s);
    ExposureSettings e;
    e.exposureUs = 20e6;  // long enough for saturated stars
    e.offset = 20;
    e.frameIndex = 3;
    const Frame full = render(r, e);
    const double bias = biasAdu(e.offset);
    // Unequal factors are included so that swapped axes show up: 3 x 1 gives 112 x 250 and 1 x 4
    // gives 336 x 62, where the last two sensor rows fill no whole bin and are dropped. The 12
    // overscan columns divide evenly by each horizontal factor, so no bin mixes dark and lit
    // columns there.
    for (auto [bx, by] : std::vector<std::pair<uint32_t, uint32_t>> {{2, 2}, {3, 1}, {1, 4}, {4, 4}}) {
        ExposureSettings b = e;
        b.binX = bx;
        b.binY = by;
        const Frame f = render(r, b);
        ASSERT_EQ(f.g.width, s.fullWidth / bx);
        ASSERT_EQ(f.g.height, s.fullHeight / by);
        // The overscan keeps the bias level of one read.
        EXPECT_NEAR(stats(f, 0, 0, s.effectiveX / bx, f.g.height).mean, bias, 2.0) << bx << "x" << by;
        // The sky adds up over the sub-pixels, on top of one bias.
        double sumSignal = 0, binnedSignal = 0;
        int clipped = 0;
        // The margins keep the sums inside the light-sensitive area. Without horizontal binning
        // the four columns left out on the right are exactly the overscan.
        for (uint32_t y = 10; y < f.g.height - 10; ++y)
            for (uint32_t x = s.effectiveX / bx + 4; x < f.g.width - 4; ++x) {
                double sum = 0;
                // The bias is taken off each sub-pixel, so the sum is pure signal. Adding the raw
                // samples would count the bias bx * by times, while the binned pixel holds it
                // once.
                for (uint32_t j = 0; j < by; ++j)
                    for (uint32_t i = 0; i < bx; ++i)
                        sum += full.at(x * bx + i, y * by + j) - bias;
                // A binned sample ends at 65535 and holds one bias, so at most 65535 - bias of
                // signal fits. With a bias of 500, four sub-pixels of 20000 each count as 65035
                // and not 80000; otherwise the saturated stars would pull the ratio below one.
                sumSignal += std::min(sum, 65535 - bias);
                binnedSignal += f.at(x, y) - bias;
                clipped += f.at(x, y) == 65535;
            }
        EXPECT_NEAR(binnedSignal / sumSignal, 1.0, 0.02) << bx << "x" << by;
        // At least one pixel has to reach the maximum, or the clipping would not have been put to
        // the test.
        EXPECT_GT(clipped, 0) << bx << "x" << by;
    }
}

TEST(SceneRegion, CutMatchesTheFullFrame)
{
    const SensorDescription s = monoSensor();
    SceneRenderer r;
    r.configure(s);
    // One region per case. The corner case 300 + 36 = 336 by 200 + 50 = 250 ends exactly on the
    // last column and row of the sensor.
    struct Case {
        uint32_t bin, x, y, w, h;
    };
    // Regions in binned pixels, reaching into the overscan, starting on odd
    // columns, and zero sizes (whole dimension).
    for (const Case& c :
         {Case {1, 0, 0, 40, 30}, Case {1, 13, 7, 101, 64}, Case {1, 300, 200, 36, 50}, Case {2, 5, 3, 20, 30},
          Case {3, 11, 1, 7, 9}, Case {1, 33, 0, 17, 0}, Case {2, 0, 21, 0, 5}}) {
        ExposureSettings e;
        e.exposureUs = 3e6;
        e.offset = 20;
        e.frameIndex = 9;
        e.binX = e.binY = c.bin;
        // Rendered before the region is set, with the same frame index. Equal samples then require
        // that a pixel's noise follows from its place on the sensor and not from its place in the
        // delivered region.
        const Frame full = render(r, e);
        e.roiX = c.x;
        e.roiY = c.y;
        e.roiW = c.w;
        e.roiH = c.h;
        const Frame roi = render(r, e);
        // A zero size takes the whole dimension from its start. The case with x 33 and width 17
        // has height 0, so it spans all 250 rows and is compared from row 0.
        const uint32_t x0 = c.w ? c.x : 0, y0 = c.h ? c.y : 0;
        ASSERT_EQ(roi.g.width, c.w ? c.w : full.g.width);
        ASSERT_EQ(roi.g.height, c.h ? c.h : full.g.height);
        for (uint32_t y = 0; y < roi.g.height; ++y)
            for (uint32_t x = 0; x < roi.g.width; ++x)
                ASSERT_EQ(roi.at(x, y), full.at(x0 + x, y0 + y))
                    << "bin " << c.bin << " region " << c.x << "," << c.y << " at " << x << "," << y;
    }
}

TEST(SceneDepth, EightBitIsTheTopByteOfSixteen)
{
    for (int pattern : {0, 3}) {
        SensorDescription s = pattern ? colourSensor(pattern) : monoSensor();
        // Fifty electrons a second over eight seconds put about 400 e- of sky on a pixel. This
        // also replaces the zero sky of the colour sensor, so the samples spread well beyond the
        // bare bias.
        s.skyRateE = 50;
        SceneRenderer r;
        r.configure(s);
        for (bool debayer : {false, true}) {
            // The monochrome sensor has no filters to interpolate, so the second pass would repeat
            // the first.
            if (debayer && !pattern)
                continue;
            ExposureSettings e;
            e.exposureUs = 8e6;
            e.gain = 120;
            e.offset = 40;
            e.debayer = debayer;
            e.frameIndex = 4;
            const Frame wide = render(r, e);
            e.bits = 8;
            const Frame narrow = render(r, e);
            ASSERT_EQ(narrow.v.size(), wide.v.size());
            // The low byte is cut off and not rounded: 0x12FF becomes 0x12. For debayered frames
            // this means that the interpolation has to run at full depth before the cut, since
            // interpolating the top bytes could give other values.
            for (size_t i = 0; i < wide.v.size(); ++i)
                ASSERT_EQ(narrow.v[i], wide.v[i] >> 8)
                    << "pattern " << pattern << " debayer " << debayer << " at " << i;
        }
    }
}

TEST(SceneSeed, SameSeedAndIndexGiveIdenticalBytes)
{
    const SensorDescription s = monoSensor();
    ExposureSettings e;
    e.exposureUs = 2e6;
    e.offset = 20;
    e.frameIndex = 12;
    // Compares the delivered bytes themselves and not decoded samples. Null for the last argument
    // leaves out the geometry report.
    auto bytes = [&](SceneRenderer& r, const ExposureSettings& x) {
        std::vector<uint8_t> b(r.geometry(x).bytes());
        EXPECT_TRUE(r.render(x, b.data(), b.size(), nullptr));
        return b;
    };
    SceneRenderer a, b;
    a.configure(s);
    b.configure(s);
    const std::vector<uint8_t> first = bytes(a, e);
    EXPECT_EQ(bytes(b, e), first);
    // Other frames and another sensor in between leave no trace.
    ExposureSettings other = e;
    other.frameIndex = 13;
    // The focus is changed as well as the index, so that star shapes prepared for another focus
    // would be noticed if they stayed in use.
    other.focusOffset = 4;
    const std::vector<uint8_t> next = bytes(a, other);
    EXPECT_NE(next, first);
    // Configuring the colour sensor and then the first one again checks that configure() replaces
    // what was prepared for the sensor before; leftovers would show in the last comparison.
    a.configure(colourSensor(4));
    bytes(a, e);
    a.configure(s);
    EXPECT_EQ(bytes(a, e), first);

    // Another seed is another sky.
    SensorDescription s2 = s;
    s2.seed = 8;
    SceneRenderer c;
    c.configure(s2);
    EXPECT_NE(bytes(c, e), first);
    // The first star has moved too, so the seed changes the scene itself and not just the noise
    // laid over it.
    EXPECT_NE(makeStarField(s2)[0].x, makeStarField(s)[0].x);
}

TEST(SceneGeometry, AgreesWithRender)
{
    const SensorDescription mono = monoSensor();
    const SensorDescription colour = colourSensor(4);
    // Settings first, then the expected size. Binning rounds down: 250 rows at bin 3 give 83, with
    // one row left over. A region is given in binned pixels and keeps its size, so 50 x 40 at bin
    // 2 stays 50 x 40.
    struct Case {
        const SensorDescription* sensor;
        uint32_t bin, roiW, roiH;
        int bits;
        bool debayer;
        uint32_t width, height, channels;
    };
    const Case cases[] = {
        {&mono, 1, 0, 0, 16, false, 336, 250, 1},   {&mono, 1, 0, 0, 8, false, 336, 250, 1},
        {&mono, 3, 0, 0, 16, false, 112, 83, 1},    {&mono, 2, 50, 40, 8, false, 50, 40, 1},
        {&mono, 1, 0, 0, 16, true, 336, 250, 1},  // no colour to debayer
        {&colour, 1, 0, 0, 8, true, 200, 200, 3},   {&colour, 1, 64, 32, 16, true, 64, 32, 3},
        {&colour, 2, 0, 0, 16, false, 100, 100, 1},
    };
    for (const Case& c : cases) {
        SceneRenderer r;
        r.configure(*c.sensor);
        ExposureSettings e;
        e.exposureUs = 1e5;
        e.binX = e.binY = c.bin;
        // The region starts off the origin just where a size is given, so that an offset wrongly
        // added to the delivered size would show.
        e.roiX = c.roiW ? 3 : 0;
        e.roiY = c.roiH ? 2 : 0;
        e.roiW = c.roiW;
        e.roiH = c.roiH;
        e.bits = c.bits;
        e.debayer = c.debayer;
        const FrameGeometry g = r.geometry(e);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        EXPECT_EQ(g.channels, c.channels);
        EXPECT_EQ(g.bpp, uint32_t(c.bits));
        // For the 64 x 32 colour region at 16 bits this is 64 * 32 * 3 * 2 = 12288 bytes. The
        // check is fatal because the buffer below is sized from this figure, with one spare byte
        // at the end as a guard.
        ASSERT_EQ(g.bytes(), size_t(c.width) * c.height * c.channels * (c.bits / 8));
        // Exactly the frame's size is enough; one byte less is refused
        // without touching the buffer.
        std::vector<uint8_t> buf(g.bytes() + 1, 0xAB);
        EXPECT_FALSE(r.render(e, buf.data(), g.bytes() - 1, nullptr));
        EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0xAB; }));
        FrameGeometry rendered;
        EXPECT_TRUE(r.render(e, buf.data(), g.bytes(), &rendered));
        EXPECT_EQ(rendered.width, g.width);
        EXPECT_EQ(rendered.height, g.height);
        EXPECT_EQ(rendered.channels, g.channels);
        EXPECT_EQ(rendered.bpp, g.bpp);
        EXPECT_EQ(buf.back(), 0xAB);  // nothing beyond the frame
    }
}

TEST(SceneGeometry, InvalidSettingsAreRefusedWithoutWriting)
{
    const SensorDescription s = monoSensor();
    SceneRenderer unconfigured;
    // A full frame of this sensor takes 336 * 250 * 2 = 168000 bytes, so the megabyte is ample and
    // a refusal below cannot come from a short buffer.
    std::vector<uint8_t> buf(1 << 20, 0x5A);
    auto untouched = [&] { return std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0x5A; }); };
    EXPECT_EQ(unconfigured.geometry(ExposureSettings {}).bytes(), 0u);
    EXPECT_FALSE(unconfigured.render(ExposureSettings {}, buf.data(), buf.size(), nullptr));

    SceneRenderer r;
    r.configure(s);
    std::vector<std::pair<const char*, ExposureSettings>> bad;
    // Starts from valid settings and lets the case spoil them, so a refusal can be put down to the
    // named cause.
    auto add = [&](const char* what, auto change) {
        ExposureSettings e;
        e.exposureUs = 1e5;
        change(e);
        bad.emplace_back(what, e);
    };
    add("12 bits", [](ExposureSettings& e) { e.bits = 12; });
    add("bin 0", [](ExposureSettings& e) { e.binX = 0; });
    add("bin wider than the sensor", [](ExposureSettings& e) { e.binX = 400; });
    // 300 + 37 = 337 is one column more than the sensor has, which tests the limit itself.
    add("region past the right edge", [](ExposureSettings& e) { e.roiX = 300, e.roiW = 37; });
    add("region past the bottom of the binned frame", [](ExposureSettings& e) {
        // At bin 2 the frame has 125 rows, and 100 + 26 = 126 is one too many. The same region
        // would fit the 250 unbinned rows, so this catches a check made against the wrong height.
        e.binY = 2;
        e.roiY = 100;
        e.roiH = 26;
    });
    // Rows run from 0 to 249, so 250 is the first row outside.
    add("region start beyond the frame", [](ExposureSettings& e) { e.roiY = 250, e.roiH = 1; });
    add("negative exposure", [](ExposureSettings& e) { e.exposureUs = -1; });
    // Comparisons with NaN are false, so a plain test for a negative exposure would let it
    // through; it needs a check of its own.
    add("exposure not a number", [](ExposureSettings& e) { e.exposureUs = std::nan(""); });
    add("gain not a number", [](ExposureSettings& e) { e.gain = std::nan(""); });
    add("infinite temperature", [](ExposureSettings& e) { e.temperatureC = INFINITY; });
    for (const auto& [what, e] : bad) {
        FrameGeometry g;
        // The preset value proves that a refused render clears the caller's geometry instead of
        // leaving an old size in place.
        g.width = 99;
        EXPECT_EQ(r.geometry(e).bytes(), 0u) << what;
        EXPECT_FALSE(r.render(e, buf.data(), buf.size(), &g)) << what;
        EXPECT_EQ(g.width, 0u) << what;
        EXPECT_TRUE(untouched()) << what;
    }
    // The stated size is large enough, so the null pointer is what has to cause the refusal.
    EXPECT_FALSE(r.render(ExposureSettings {}, nullptr, 1 << 30, nullptr));
}

TEST(SceneOverscan, HoldsBiasAndReadNoiseOnlyInLongExposures)
{
    SensorDescription s = monoSensor();
    // Over the 120 s below the sky adds 6000 e- to a light-sensitive pixel, and 25 degrees raises
    // the dark current about eighteenfold over 0 degrees. Charge leaking into the overscan would
    // therefore stand out clearly.
    s.skyRateE = 50;
    SceneRenderer r;
    r.configure(s);
    ExposureSettings bias = darkFrame(0);
    ExposureSettings longSky;
    longSky.exposureUs = 120e6;
    // Both frames need the same offset, or their overscan levels could not be compared.
    longSky.offset = bias.offset;
    longSky.temperatureC = 25;
    const Frame b = render(r, bias);
    const Frame l = render(r, longSky);
    const Stats ob = overscanStats(b, s), ol = overscanStats(l, s);
    EXPECT_NEAR(ol.mean, ob.mean, 0.5);
    EXPECT_NEAR(ol.sd, ob.sd, 0.05 * ob.sd);
    // Right and bottom overscan as well.
    const Stats right =
        stats(l, s.effectiveX + s.effectiveW, 0, s.fullWidth - s.effectiveX - s.effectiveW, s.fullHeight);
    const Stats bottom =
        stats(l, 0, s.effectiveY + s.effectiveH, s.fullWidth, s.fullHeight - s.effectiveY - s.effectiveH);
    // The right strip has 4 x 250 = 1000 pixels and the bottom one 336 x 4 = 1344, against 3000 on
    // the left. Their means scatter more, so the tolerance is twice as wide.
    EXPECT_NEAR(right.mean, ob.mean, 1.0);
    EXPECT_NEAR(bottom.mean, ob.mean, 1.0);
    EXPECT_GT(effectiveStats(l, s).median, ob.mean + 1000);
}

TEST(SceneLook, NightSkyWithFewSaturatedStarsAndNoWrapAround)
{
    SensorDescription s = monoSensor();
    // The light-sensitive area fills the whole sensor, so no overscan pixels pull down the median
    // or the minimum.
    s.fullWidth = s.effectiveW = 1024;
    s.fullHeight = s.effectiveH = 768;
    s.effectiveX = s.effectiveY = 0;
    s.starCount = 400;
    SceneRenderer r;
    r.configure(s);
    ExposureSettings e;
    e.exposureUs = 30e6;
    e.offset = 30;
    e.temperatureC = -10;
    const Frame f = render(r, e);
    const Stats all = stats(f, 0, 0, f.g.width, f.g.height);
    // Dark grey background: well above zero, far below saturation.
    EXPECT_GT(all.median, 1000);
    EXPECT_LT(all.median, 4000);
    EXPECT_GT(*std::min_element(f.v.begin(), f.v.end()), 0);
    int saturated = 0, visible = 0;
    // The variance of the sky equals its electron count. At 5 e-/s over 30 s the root is taken of
    // 150 + 9 = 159, about 12.6 e-, and the last factor turns electrons into ADU at gain 0.
    const double noise = std::sqrt(s.skyRateE * 30 + 9) * 65535 / s.fullWellE;
    for (const Star& st : makeStarField(s)) {
        const uint32_t x = uint32_t(std::lround(st.x)), y = uint32_t(std::lround(st.y));
        const uint16_t v = f.at(x, y);
        // A comparison counts as 0 or 1. Five times the noise above the median keeps chance peaks
        // of the background from passing as stars.
        visible += v > all.median + 5 * noise;
        if (v == 65535) {
            ++saturated;
            // A saturated core stays white around its centre: no wrap to black.
            for (int d = -1; d <= 1; ++d)
                EXPECT_GT(f.at(x + d, y), 30000) << "star at " << x << "," << y;
        }
    }
    // Both ends matter: with no saturated star the check for wrapping above would not have run,
    // and with many the frame would be overexposed.
    EXPECT_GE(saturated, 2);
    EXPECT_LE(saturated, 20);
    EXPECT_GT(visible, 400 * 0.4);   // a stretch shows a real star field...
    EXPECT_LT(visible, 400 * 0.95);  // ...in which the faintest stars sink into the noise
}

TEST(SceneFocus, OffsetWidensTheStars)
{
    SensorDescription s = monoSensor();
    s.fwhmPixels = 2.5;
    s.skyRateE = 0;
    s.hotPixelCount = 0;
    SceneRenderer r;
    r.configure(s);
    // A bright star away from the edges and from other stars.
    const std::vector<Star> stars = makeStarField(s);
    const Star* star = nullptr;
    for (const Star& st : stars) {
        // The width is measured in a box reaching 30 pixels either way. These limits keep it
        // between columns 15 and 315 and rows 10 and 240, clear of the overscan on each side.
        if (st.x < 45 || st.y < 40 || st.x > 285 || st.y > 210 || st.fluxE < 3000)
            continue;
        bool alone = true;
        // A neighbour within 30 pixels that has over a hundredth of the star's light rules it out,
        // as its pixels could be counted into the width or add to the peak once both are blurred.
        for (const Star& o : stars)
            if (&o != &st && std::hypot(o.x - st.x, o.y - st.y) < 30 && o.fluxE > st.fluxE / 100)
                alone = false;
        if (alone && (!star || st.fluxE > star->fluxE))
            star = &st;
    }
    ASSERT_NE(star, nullptr);
    // Renders the star at the given focus and returns its width at half its own peak. Blurring
    // lowers the peak, but as the threshold follows it the exposure can stay the same for the
    // three measurements.
    auto fwhm = [&](double focus) {
        ExposureSettings e;
        e.exposureUs = 20000.0 / (star->fluxE * 0.15) * 1e6;  // peak near 20000 e- in focus
        e.offset = 20;
        e.temperatureC = -20;
        e.focusOffset = focus;
        const Frame f = render(r, e);
        const double bg = overscanStats(f, s).mean;
        const int cx = int(std::lround(star->x)), cy = int(std::lround(star->y));
        double peak = 0;
        // The centre lies between pixels and noise may favour a neighbour, so the peak is sought
        // over 5 x 5 pixels.
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x)
                peak = std::max(peak, f.at(uint32_t(x), uint32_t(y)) - bg);
        // Width from the area above half the peak.
        int area = 0;
        for (int y = cy - 30; y <= cy + 30; ++y)
            for (int x = cx - 30; x <= cx + 30; ++x)
                area += f.at(uint32_t(x), uint32_t(y)) - bg > peak / 2;
        // The diameter of a circle with the same area: 5 pixels above the threshold give 2 *
        // sqrt(5 / pi), about 2.5. Counting area uses many pixels and does not depend on where the
        // centre falls within one.
        return 2 * std::sqrt(area / M_PI);
    };
    const double focused = fwhm(0), soft = fwhm(6), blurred = fwhm(12);
    EXPECT_NEAR(focused, 2.5, 0.8);
    // Seeing and defocus add as squares: 2.5 and 6 give 6.5, and 2.5 and 12 give about 12.3. The
    // tolerance is wide because the area is counted in whole pixels.
    EXPECT_NEAR(soft, std::hypot(2.5, 6), 1.5);
    EXPECT_NEAR(blurred, std::hypot(2.5, 12), 2.5);
}

// The background is drawn eight pixels at a time where the CPU allows it;
// the plain loops must give the very same frames, whatever the noise model
// of the row (Poisson counts, normal approximation, a mix of both across the
// colour filters, overscan only) and whatever the delivery options.
TEST(SceneKernels, VectorAndPlainLoopsGiveIdenticalFrames)
{
    if (!vectorKernelsActive())
        GTEST_SKIP() << "no vector kernels on this CPU";
    struct Case {
        const char* name;
        bool colour;
        double exposureUs;
        uint32_t bin;
        uint32_t roiX, roiY, roiW, roiH;
        int bits;
        bool debayer, shutterClosed;
    };
    // Several widths are no multiple of eight, so a remainder must be handled: 61 is seven groups
    // of eight and 5 pixels more. A start at column 7 takes in five overscan columns before the
    // light-sensitive ones at 12, and column 13 is the second of those.
    const Case cases[] = {
        {"mono short, Poisson counts", false, 20000, 1, 0, 0, 0, 0, 16, false, false},
        {"mono long, normal background", false, 600e6, 1, 0, 0, 0, 0, 16, false, false},
        {"mono binned region, 8 bits", false, 2e6, 2, 3, 5, 61, 47, 8, false, false},
        {"mono region starting left of the light-sensitive area", false, 1e6, 1, 7, 1, 97, 33, 16, false, false},
        {"mono region starting on an odd light-sensitive column", false, 1e6, 1, 13, 9, 101, 37, 16, false, false},
        {"dark frame", false, 30e6, 1, 0, 0, 0, 0, 16, false, true},
        {"colour, filters on both sides of the normal switch", true, 4.1e6, 1, 0, 0, 0, 0, 16, false, false},
        {"colour debayered 8 bits", true, 50000, 1, 1, 1, 77, 55, 8, true, false},
        {"colour debayered 8 bits, whole frame, table counts", true, 1.5e6, 1, 0, 0, 0, 0, 8, true, false},
        {"colour, counts from different slices per column", true, 1.5e6, 1, 0, 0, 0, 0, 16, false, false},
        {"colour odd region, narrower than eight", true, 1.5e6, 1, 5, 3, 7, 9, 8, true, false},
        {"colour binned 3", true, 10e6, 3, 0, 0, 0, 0, 16, false, false},
    };
    for (const Case& c : cases) {
        SensorDescription s = c.colour ? colourSensor(4) : monoSensor();
        // The colour sensor comes with a dark sky; without this its cases would have hardly any
        // background counts to compare.
        if (c.colour)
            s.skyRateE = 5;
        SceneRenderer r;
        r.configure(s);
        ExposureSettings e;
        e.exposureUs = c.exposureUs;
        e.gain = 120;
        e.offset = 20;
        e.binX = e.binY = c.bin;
        e.roiX = c.roiX;
        e.roiY = c.roiY;
        e.roiW = c.roiW;
        e.roiH = c.roiH;
        e.bits = c.bits;
        e.debayer = c.debayer;
        e.shutterClosed = c.shutterClosed;
        e.frameIndex = 3;
        const Frame vec = render(r, e);
        // The switch acts on the whole process and not on one renderer. It is turned back on
        // before the assertions, because a fatal one leaves the test at once and later tests would
        // then run on the plain loops.
        setVectorKernelsEnabled(false);
        const Frame plain = render(r, e);
        setVectorKernelsEnabled(true);
        ASSERT_EQ(vec.v.size(), plain.v.size()) << c.name;
        // Counting the differences gives one message per case with their extent, instead of one
        // for each wrong sample.
        size_t differ = 0;
        for (size_t i = 0; i < vec.v.size(); ++i)
            differ += vec.v[i] != plain.v[i];
        EXPECT_EQ(differ, 0u) << c.name;
    }
}

// Neighbouring pixels draw independent noise: no correlation along a row,
// down a column or from one frame to the next.
TEST(SceneNoise, NeighboursAndFramesAreUncorrelated)
{
    SensorDescription s = monoSensor();
    // Stars and hot pixels are the same in each frame and a star covers neighbouring pixels, so
    // either would show up as correlation although the noise is independent.
    s.starCount = 0;
    s.hotPixelCount = 0;
    SceneRenderer r;
    r.configure(s);
    ExposureSettings e;
    e.exposureUs = 10e6;
    e.gain = 200;
    e.offset = 30;
    const Frame a = render(r, e);
    e.frameIndex = 1;
    const Frame b = render(r, e);
    const PixelRect eff = effectiveRect(s);
    // Gives the correlation coefficient, from -1 to 1, of two samples taken for each position. The
    // callers choose the partner: the next column, the next row or the same pixel of the other
    // frame.
    auto correlation = [&](auto first, auto second) {
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
        size_t n = 0;
        // The loops stop one row and one column early, so x + 1 and y + 1 stay inside the
        // light-sensitive area: 319 * 239 = 76241 pairs.
        for (uint32_t y = eff.y; y + 1 < eff.y + eff.h; ++y)
            for (uint32_t x = eff.x; x + 1 < eff.x + eff.w; ++x) {
                const double p = first(x, y), q = second(x, y);
                sa += p, sb += q, saa += p * p, sbb += q * q, sab += p * q;
                ++n;
            }
        const double cov = sab / n - (sa / n) * (sb / n);
        // The covariance is divided by the root of both variances, which makes the result
        // independent of gain and offset. A frame without noise would divide by zero, so the
        // exposure above must produce some.
        return cov / std::sqrt((saa / n - (sa / n) * (sa / n)) * (sbb / n - (sb / n) * (sb / n)));
    };
    const double row = correlation([&](uint32_t x, uint32_t y) { return a.at(x, y); },
                                   [&](uint32_t x, uint32_t y) { return a.at(x + 1, y); });
    const double column = correlation([&](uint32_t x, uint32_t y) { return a.at(x, y); },
                                      [&](uint32_t x, uint32_t y) { return a.at(x, y + 1); });
    const double frames = correlation([&](uint32_t x, uint32_t y) { return a.at(x, y); },
                                      [&](uint32_t x, uint32_t y) { return b.at(x, y); });
    // 76 000 pixel pairs: an independent pair's correlation stays within about 0.01.
    EXPECT_LT(std::fabs(row), 0.02);
    EXPECT_LT(std::fabs(column), 0.02);
    EXPECT_LT(std::fabs(frames), 0.02);
}

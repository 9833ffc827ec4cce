/*
 * Derives a simulated sensor's fixed features and its conversion curves from a SensorDescription.
 * Each random list (stars, hot pixels, bias patterns, dust) draws from its own generator, seeded
 * with the description's seed XORed with a different constant, so changing the count of one list
 * does not move the others. Positions are full-frame pixels and go through effectiveRect first.
 * Cosmic hits are the per-frame case and are seeded by the frame's key instead. The functions keep
 * no state between calls apart from the normal table, which is built once.
 */
#include "scene/sceneModel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kavrin_sim {

namespace {

// Small, fast, good-quality generator for the static scene (star positions,
// magnitudes, hot pixels). The per-frame noise uses mix64 instead, which can
// start anywhere in the frame.
class Xoshiro256 {
public:
    // Spreads one seed over four state words by stepping it and mixing each step. An all-zero
    // state would yield zeros for ever; mix64 maps distinct inputs to distinct words, so at most
    // one word can be zero, even for seed 0.
    explicit Xoshiro256(uint64_t seed)
    {
        for (auto& w : s_) {
            seed += kGolden;
            w = mix64(seed);
        }
    }
    // Advances the state by one step, so the order of draws is part of each scene: an extra draw
    // in a loop shifts every value after it.
    uint64_t next()
    {
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }

private:
    // k must lie in 1 to 63, because a shift by 64 is undefined; the callers use 7 and 45.
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t s_[4];
};

// Inverse of the standard normal distribution function (rational
// approximation refined by one Halley step; accurate to double precision
// for the table's needs).
double normalQuantile(double p)
{
    // The a and b coefficients serve the middle of the range, c and d the two tails. p must lie
    // strictly between 0 and 1, since the tails take a logarithm that is infinite at the ends;
    // callers clamp or offset their input for this.
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                               1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                               6.680131188771972e+01, -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                               -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                               3.754408661907416e+00};
    const double lo = 0.02425;
    double x;
    if (p < lo) {
        const double q = std::sqrt(-2 * std::log(p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    } else if (p <= 1 - lo) {
        const double q = p - 0.5;
        const double r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    } else {
        // The upper tail mirrors the lower one: 1 - p takes the place of p and the result changes
        // sign.
        const double q = std::sqrt(-2 * std::log(1 - p));
        x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    // The refinement step: e is how far the distribution function at x misses p, and u is that
    // error divided by the density at x. The complementary error function keeps its precision for
    // very small p.
    const double e = 0.5 * std::erfc(-x / std::sqrt(2.0)) - p;
    const double u = e * std::sqrt(2 * M_PI) * std::exp(x * x / 2);
    return x - u / (1 + x * u / 2);
}

// Field stars: counts rising by a factor 10^0.3 per magnitude towards the
// faint end, as in a field away from the Milky Way's plane, down to stars
// that a long exposure only just shows.
constexpr double kFaintestFluxE = 10.0;    // e-/s of the faintest field star
constexpr double kBrightestFluxE = 3.0e5;  // e-/s of the brightest field star
constexpr double kCountSlope = 0.3;
// The ratio of 30000 between the brightest and faintest field star spans about 11.2 magnitudes.
const double kMagnitudeRange = 2.5 * std::log10(kBrightestFluxE / kFaintestFluxE);
constexpr double kBrightMinFluxE = 3.0e5;  // the few stars that saturate
constexpr double kBrightMaxFluxE = 3.0e6;
// One star in 80 is a bright one: 400 stars give 5, and fewer than 80 give none.
constexpr uint32_t kStarsPerBrightStar = 80;

// Rates are spread evenly in the logarithm between these limits, so about half of the hot pixels
// lie below 50 electrons per second.
constexpr double kHotMinRateE = 5.0;  // e-/s at 0 degrees C
constexpr double kHotMaxRateE = 500.0;

}  // namespace

PixelRect effectiveRect(const SensorDescription& s)
{
    PixelRect r;
    // An origin outside the frame also selects the whole frame. It has to be tested before the
    // subtractions below, which would wrap round for unsigned values. With a width of 100, an
    // origin of 90 and an effective width of 20, the result is 10 wide.
    if (s.effectiveW == 0 || s.effectiveH == 0 || s.effectiveX >= s.fullWidth || s.effectiveY >= s.fullHeight) {
        r.w = s.fullWidth;
        r.h = s.fullHeight;
        return r;
    }
    r.x = s.effectiveX;
    r.y = s.effectiveY;
    r.w = std::min(s.effectiveW, s.fullWidth - s.effectiveX);
    r.h = std::min(s.effectiveH, s.fullHeight - s.effectiveY);
    return r;
}

int cfaColour(int bayerPattern, uint32_t x, uint32_t y)
{
    // Filter colours at (0,0), (1,0), (0,1), (1,1) of each pattern.
    static const int layout[5][4] = {
        {CfaGreen, CfaGreen, CfaGreen, CfaGreen}, {CfaGreen, CfaBlue, CfaRed, CfaGreen},  // GBRG
        {CfaGreen, CfaRed, CfaBlue, CfaGreen},                                            // GRBG
        {CfaBlue, CfaGreen, CfaGreen, CfaRed},                                            // BGGR
        {CfaRed, CfaGreen, CfaGreen, CfaBlue},                                            // RGGB
    };
    const int p = isColourPattern(bayerPattern) ? bayerPattern : 0;
    // The low bits of the coordinates pick the cell: pixel (3, 2) gives index 1, which is green
    // for RGGB.
    return layout[p][(y & 1u) * 2 + (x & 1u)];
}

// Draws position, brightness and colour in that order for each star. The bright stars come first
// in the list, so a change of the count can also turn field stars into bright ones.
std::vector<Star> makeStarField(const SensorDescription& s)
{
    std::vector<Star> stars;
    const PixelRect eff = effectiveRect(s);
    if (eff.w == 0 || eff.h == 0 || s.starCount == 0)
        return stars;
    Xoshiro256 rng(s.seed ^ 0x51A2F1E1D0000001ull);
    const uint32_t bright = s.starCount / kStarsPerBrightStar;
    // The total of the rising counts over the magnitude range, less 1; about 2279 with these
    // constants. It scales the uniform draw so that the logarithm below covers the range exactly.
    const double span = std::pow(10.0, kCountSlope * kMagnitudeRange) - 1;
    stars.reserve(s.starCount);
    for (uint32_t i = 0; i < s.starCount; ++i) {
        Star st;
        // Pixel centres are at integers, so the area's left edge lies half a pixel before its
        // first centre.
        st.x = eff.x + rng.uniform() * eff.w - 0.5;
        st.y = eff.y + rng.uniform() * eff.h - 0.5;
        if (i < bright) {
            st.fluxE = kBrightMinFluxE * std::pow(kBrightMaxFluxE / kBrightMinFluxE, rng.uniform());
        } else {
            // Inverts the cumulative count. A draw of 0 gives m = 0 and 3e5 electrons per second,
            // a draw of 0.5 gives m of about 10.2 and some 25 electrons per second, and a draw
            // near 1 approaches the faintest flux.
            const double m = std::log10(1 + rng.uniform() * span) / kCountSlope;  // 0 brightest
            st.fluxE = kFaintestFluxE * std::pow(10.0, 0.4 * (kMagnitudeRange - m));
        }
        // Colour: most stars yellowish white, some blue, some deep red.
        double warm = 0.55 + 0.25 * normalQuantile(std::clamp(rng.uniform(), 1e-9, 1 - 1e-9));
        warm = std::clamp(warm, 0.0, 1.0);
        // Red and blue always add up to 2, so with green at 1 the mean over a Bayer cell stays 1
        // and the colour does not alter the star's total flux.
        st.colour[CfaRed] = float(0.55 + 0.9 * warm);
        st.colour[CfaGreen] = 1.0f;
        st.colour[CfaBlue] = float(1.45 - 0.9 * warm);
        stars.push_back(st);
    }
    return stars;
}

std::vector<HotPixel> makeHotPixels(const SensorDescription& s)
{
    std::vector<HotPixel> hot;
    const PixelRect eff = effectiveRect(s);
    const uint64_t area = uint64_t(eff.w) * eff.h;
    if (area == 0 || s.hotPixelCount == 0)
        return hot;
    // A quarter of the area at most, so that redraws still find free places quickly. An area of
    // fewer than 4 pixels gets no hot pixels.
    const uint64_t wanted = std::min<uint64_t>(s.hotPixelCount, area / 4);
    Xoshiro256 rng(s.seed ^ 0x407F1C5E1D000002ull);
    // Draw until enough distinct positions; duplicates are rare, the bound
    // only guards tiny sensors.
    for (int round = 0; round < 16 && hot.size() < wanted; ++round) {
        // Tops the list up to the wanted size; the duplicates removed below are replaced in the
        // next round.
        while (hot.size() < wanted) {
            HotPixel h;
            h.x = eff.x + uint32_t(rng.uniform() * eff.w);
            h.y = eff.y + uint32_t(rng.uniform() * eff.h);
            h.rateE = float(kHotMinRateE * std::pow(kHotMaxRateE / kHotMinRateE, rng.uniform()));
            hot.push_back(h);
        }
        // Removing duplicates compares neighbours only, so equal positions must be sorted together
        // first. The stable sort keeps the entry that was placed first.
        std::stable_sort(hot.begin(), hot.end(),
                         [](const HotPixel& a, const HotPixel& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        hot.erase(std::unique(hot.begin(), hot.end(),
                              [](const HotPixel& a, const HotPixel& b) { return a.x == b.x && a.y == b.y; }),
                  hot.end());
    }
    return hot;
}

double aduPerElectron(double gain, double fullWellE)
{
    // A well of 1 or less, or a value that is not a number, counts as 1, which keeps the division
    // finite.
    const double fw = fullWellE > 1 ? fullWellE : 1;
    const double g = std::isfinite(gain) ? std::clamp(gain, 0.0, 1000.0) : 0.0;
    // 200 gain steps are 20 dB, a factor of 10: a well of 50000 electrons gives about 1.31 ADU per
    // electron at gain 0 and 13.1 at gain 200.
    return 65535.0 / fw * std::pow(10.0, g / 200.0);
}

double biasAdu(double offset)
{
    const double o = std::isfinite(offset) ? std::clamp(offset, 0.0, 1800.0) : 0.0;
    // Offset 10 gives 576 ADU. The upper clamp of 1800 gives 57856, which still leaves room below
    // the 16-bit limit for signal.
    return 256.0 + 32.0 * o;
}

double darkRateE(double darkCurrentAt0C, double temperatureC)
{
    // The negated comparison also catches a value that is not a number. A rate of 0.02 at 0
    // degrees becomes 0.08 at 12 degrees.
    if (!(darkCurrentAt0C > 0) || !std::isfinite(temperatureC))
        return 0;
    return darkCurrentAt0C * std::exp2(std::clamp(temperatureC, -100.0, 100.0) / 6.0);
}

double effectiveFwhm(double fwhmPixels, double focusOffset)
{
    const double f = std::isfinite(fwhmPixels) ? std::clamp(fwhmPixels, 0.5, 100.0) : 2.5;
    const double d = std::isfinite(focusOffset) ? std::min(std::fabs(focusOffset), 100.0) : 0.0;
    // A width of 2.5 with a focus offset of 6 gives 6.5. The sign of the offset plays no part.
    return std::sqrt(f * f + d * d);
}

double moffatPsf(double fwhm, double r)
{
    constexpr double beta = 3.0;
    // Solves the profile for its half-height point: at r = fwhm / 2 the power term comes out as
    // one half. The width must be above zero, which effectiveFwhm ensures with its lower clamp of
    // 0.5.
    const double alpha = fwhm / (2 * std::sqrt(std::exp2(1 / beta) - 1));
    const double q = r / alpha;
    return (beta - 1) / (M_PI * alpha * alpha) * std::pow(1 + q * q, -beta);
}

const float* gaussianTable()
{
    // Built on the first call and shared from then on; the language makes this initialisation
    // happen once even when several threads arrive together.
    static const std::array<float, 65536> table = [] {
        std::array<float, 65536> t {};
        double sumSq = 0;
        for (size_t i = 0; i < t.size() / 2; ++i) {
            // The half step keeps the probability away from 0 and 1. The lower half is computed
            // and mirrored with the opposite sign, so the table's mean is zero.
            const double v = normalQuantile((double(i) + 0.5) / 65536.0);
            t[i] = float(v);
            t[t.size() - 1 - i] = float(-v);
            sumSq += 2 * v * v;
        }
        // The finite table misses the far tails; scale back to unit variance so
        // the noise figures come out as set.
        const double k = 1 / std::sqrt(sumSq / double(t.size()));
        for (auto& v : t)
            v = float(v * k);
        return t;
    }();
    return table.data();
}

uint64_t frameNoiseKey(uint64_t seed, uint64_t frameIndex)
{
    // The seed is mixed before the frame number is added, so neighbouring seeds do not yield
    // shifted copies of one sequence. For one seed, different frame numbers give different keys.
    return mix64(mix64(seed ^ 0x0F5A3E0C0DE00003ull) + frameIndex * kGolden);
}

uint32_t poissonByInversion(double lambda, uint32_t u32)
{
    if (!(lambda > 0))
        return 0;
    // The half step keeps u strictly between 0 and 1.
    const double u = (double(u32) + 0.5) * 0x1.0p-32;
    double p = std::exp(-lambda);
    double cdf = p;
    uint32_t k = 0;
    // Adds up the probabilities of 0, 1, 2 and so on until they pass u. With a mean of 1 and u =
    // 0.5, the sum goes from 0.368 to 0.736 and the result is 1. The limit and the break below end
    // the walk when rounding leaves the sum short of u.
    while (u > cdf && k < 1000) {
        ++k;
        p *= lambda / k;
        cdf += p;
        if (p < 1e-300 && double(k) > lambda)
            break;
    }
    return k;
}

bool SensorDefects::operator==(const SensorDefects& o) const
{
    // A field added to SensorDefects must be compared here as well, or two sensors that differ
    // only in it would count as equal.
    return biasColumnSigmaAdu == o.biasColumnSigmaAdu && biasRowSigmaAdu == o.biasRowSigmaAdu &&
           vignetting == o.vignetting && prnu == o.prnu && dustCount == o.dustCount && ampGlowE == o.ampGlowE &&
           ampGlowRadiusPx == o.ampGlowRadiusPx && cosmicRatePerCm2S == o.cosmicRatePerCm2S && blooming == o.blooming &&
           readNoiseByGain == o.readNoiseByGain && adcBits == o.adcBits;
}

namespace {

// Returns n entries even when switched off, so callers can index it without a test. Sigma only
// scales the draws: doubling it doubles the same pattern.
std::vector<float> fixedPattern(uint64_t seed, uint32_t n, double sigma)
{
    std::vector<float> v(n, 0.0f);
    if (!(sigma > 0) || !std::isfinite(sigma))
        return v;
    Xoshiro256 rng(seed);
    for (float& x : v)
        x = float(sigma * normalQuantile(std::clamp(rng.uniform(), 1e-9, 1 - 1e-9)));
    return v;
}

// Cosmic-ray tracks: a few pixels long as the sensor sees them (steep and
// shallow hits alike), a muon leaving about this many electrons per pixel.
constexpr double kCosmicMinLengthPx = 1.0;
constexpr double kCosmicMaxLengthPx = 8.0;
constexpr double kCosmicMinElectronsPerPx = 1500.0;
constexpr double kCosmicMaxElectronsPerPx = 6000.0;

// Dust specks on a filter some way before the focus: their shadows' size.
constexpr double kDustMinRadiusPx = 15.0;
constexpr double kDustMaxRadiusPx = 45.0;
constexpr double kDustObstruction = 0.35;  // inner radius over outer: the central obstruction
constexpr double kDustMinDepth = 0.04;
constexpr double kDustMaxDepth = 0.15;

double smoothStep(double a, double b, double x)
{
    // The two bounds must differ. Inputs outside them are held at 0 or 1, and the midpoint gives
    // 0.5.
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

}  // namespace

std::vector<float> biasColumnPattern(const SensorDescription& s)
{
    return fixedPattern(s.seed ^ 0xC01B1A5000000004ull, s.fullWidth, s.defects.biasColumnSigmaAdu);
}

std::vector<float> biasRowPattern(const SensorDescription& s)
{
    return fixedPattern(s.seed ^ 0x50B1A5E000000005ull, s.fullHeight, s.defects.biasRowSigmaAdu);
}

std::vector<DustShadow> makeDustShadows(const SensorDescription& s)
{
    std::vector<DustShadow> dust;
    const PixelRect eff = effectiveRect(s);
    if (eff.w == 0 || eff.h == 0 || s.defects.dustCount == 0)
        return dust;
    Xoshiro256 rng(s.seed ^ 0xD057D057D0000006ull);
    const uint32_t n = std::min<uint32_t>(s.defects.dustCount, 1000);
    for (uint32_t i = 0; i < n; ++i) {
        DustShadow d;
        d.outerR = kDustMinRadiusPx + rng.uniform() * (kDustMaxRadiusPx - kDustMinRadiusPx);
        // An outer radius of 40 gives an inner radius of 14 and an edge of 6: the ring rises
        // between 8 and 20 pixels, is at full depth up to 34 and has faded out at 46.
        d.innerR = kDustObstruction * d.outerR;
        d.edge = 0.15 * d.outerR;
        d.depth = kDustMinDepth + rng.uniform() * (kDustMaxDepth - kDustMinDepth);
        d.x = eff.x + rng.uniform() * eff.w;
        d.y = eff.y + rng.uniform() * eff.h;
        dust.push_back(d);
    }
    return dust;
}

double dustTransmission(const DustShadow& d, double x, double y)
{
    const double r = std::hypot(x - d.x, y - d.y);
    // One step rises at the inner edge, the other falls at the outer one. With the proportions set
    // in makeDustShadows the two ramps do not overlap, so the product reaches 1 between them and
    // is 0 at the centre.
    const double ring =
        smoothStep(d.innerR - d.edge, d.innerR + d.edge, r) * (1 - smoothStep(d.outerR - d.edge, d.outerR + d.edge, r));
    return 1 - d.depth * ring;
}

double ampGlowFalloff(const SensorDescription& s, double x, double y)
{
    const PixelRect eff = effectiveRect(s);
    const double radius = s.defects.ampGlowRadiusPx > 0 ? s.defects.ampGlowRadiusPx : 1;
    // The reference point is the outer corner of the corner pixel, not its centre, so even that
    // pixel gets slightly less than the full glow.
    const double cx = double(eff.x) + eff.w - 0.5, cy = double(eff.y) - 0.5;
    return std::exp(-std::hypot(x - cx, y - cy) / radius);
}

std::vector<CosmicHit> makeCosmicHits(const SensorDescription& s, double exposureS, uint64_t frameKey)
{
    std::vector<CosmicHit> hits;
    const PixelRect eff = effectiveRect(s);
    const double rate = s.defects.cosmicRatePerCm2S;
    if (!(rate > 0) || !(exposureS > 0) || !std::isfinite(exposureS) || eff.w == 0 || eff.h == 0)
        return hits;
    // Micrometres become centimetres on both axes: 1000 by 1000 pixels of 10 micrometres are 1
    // square centimetre, and a rate of 0.03 over 100 seconds gives a mean of 3 hits.
    const double areaCm2 = double(eff.w) * s.pixelWidthUm * 1e-4 * double(eff.h) * s.pixelHeightUm * 1e-4;
    const double mean = std::min(rate * areaCm2 * exposureS, 1e6);
    if (!(mean > 0))
        return hits;
    Xoshiro256 rng(frameKey ^ 0xC05311C000000007ull);
    uint32_t count;
    // Small means are drawn exactly; from 100 on, a rounded normal value with the same mean and
    // variance avoids the long summation.
    if (mean < 100) {
        count = poissonByInversion(mean, uint32_t(rng.next() >> 32));
    } else {
        const double u = std::clamp(rng.uniform(), 1e-12, 1 - 1e-12);
        count = uint32_t(std::max(0.0, std::round(mean + std::sqrt(mean) * normalQuantile(u))));
    }
    for (uint32_t i = 0; i < count; ++i) {
        const double x0 = eff.x + rng.uniform() * eff.w - 0.5;
        const double y0 = eff.y + rng.uniform() * eff.h - 0.5;
        const double angle = rng.uniform() * 2 * M_PI;
        const double length = kCosmicMinLengthPx + rng.uniform() * (kCosmicMaxLengthPx - kCosmicMinLengthPx);
        const double perPx =
            kCosmicMinElectronsPerPx * std::pow(kCosmicMaxElectronsPerPx / kCosmicMinElectronsPerPx, rng.uniform());
        // Samples lie at most half a pixel apart, so the track has no gaps. A length of 4 gives 9
        // samples; at 2000 electrons per pixel each carries 2000 * 5 / 9, about 1111.
        const int steps = int(std::ceil(length * 2)) + 1;
        const double share = perPx * (length + 1) / steps;
        for (int k = 0; k < steps; ++k) {
            const double t = steps > 1 ? length * k / (steps - 1) : 0;
            const double px = std::round(x0 + t * std::cos(angle)), py = std::round(y0 + t * std::sin(angle));
            // The part of a track outside the effective area is dropped with its charge, while the
            // rest of the track still counts.
            if (px < eff.x || py < eff.y || px >= double(eff.x) + eff.w || py >= double(eff.y) + eff.h)
                continue;
            hits.push_back({uint32_t(px), uint32_t(py), float(share)});
        }
    }
    std::sort(hits.begin(), hits.end(),
              [](const CosmicHit& a, const CosmicHit& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    // Merges samples of the same pixel in place. The write position never passes the read
    // position, and the sort above has put equal pixels next to each other.
    size_t merged = 0;
    for (size_t i = 0; i < hits.size(); ++i) {
        if (merged > 0 && hits[merged - 1].x == hits[i].x && hits[merged - 1].y == hits[i].y)
            hits[merged - 1].electrons += hits[i].electrons;
        else
            hits[merged++] = hits[i];
    }
    hits.resize(merged);
    return hits;
}

double readNoiseAtGain(const SensorDescription& s, double gain)
{
    const auto& t = s.defects.readNoiseByGain;
    if (t.empty())
        return s.readNoiseE;
    // Gains up to the first entry, and a gain that is not a number, take the first entry's noise.
    if (!(gain > t.front().first))
        return t.front().second;
    for (size_t i = 1; i < t.size(); ++i) {
        if (gain <= t[i].first) {
            const double span = t[i].first - t[i - 1].first;
            // With entries of 1.8 at gain 100 and 1.3 at gain 200, a gain of 150 gives a weight of
            // 0.5 and a noise of 1.55.
            const double w = span > 0 ? (gain - t[i - 1].first) / span : 1;
            return t[i - 1].second + w * (t[i].second - t[i - 1].second);
        }
    }
    return t.back().second;
}

SensorDefects typicalCcdDefects()
{
    SensorDefects d;
    d.biasColumnSigmaAdu = 4;
    d.biasRowSigmaAdu = 1.5;
    d.vignetting = 0.25;
    d.prnu = 0.01;
    d.dustCount = 5;
    d.cosmicRatePerCm2S = 0.03;
    d.blooming = true;
    return d;
}

SensorDefects typicalCmosDefects()
{
    SensorDefects d;
    d.biasColumnSigmaAdu = 6;
    d.biasRowSigmaAdu = 2;
    d.vignetting = 0.3;
    d.prnu = 0.01;
    d.dustCount = 3;
    d.ampGlowE = 4;
    d.ampGlowRadiusPx = 120;
    d.cosmicRatePerCm2S = 0.03;
    d.readNoiseByGain = {{0, 3.0}, {100, 1.8}, {200, 1.3}, {300, 1.1}, {500, 0.9}};
    d.adcBits = 12;
    return d;
}

uint32_t adcStep(int adcBits)
{
    // A resolution outside 8 to 15 bits gives a step of 1, so the samples keep their full 16-bit
    // resolution.
    return adcBits >= 8 && adcBits < 16 ? 1u << (16 - adcBits) : 1u;
}

}  // namespace kavrin_sim

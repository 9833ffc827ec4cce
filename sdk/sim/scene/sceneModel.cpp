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
    explicit Xoshiro256(uint64_t seed)
    {
        for (auto& w : s_) {
            seed += kGolden;
            w = mix64(seed);
        }
    }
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
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t s_[4];
};

// Inverse of the standard normal distribution function (rational
// approximation refined by one Halley step; accurate to double precision
// for the table's needs).
double normalQuantile(double p)
{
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
        const double q = std::sqrt(-2 * std::log(1 - p));
        x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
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
const double kMagnitudeRange = 2.5 * std::log10(kBrightestFluxE / kFaintestFluxE);
constexpr double kBrightMinFluxE = 3.0e5;  // the few stars that saturate
constexpr double kBrightMaxFluxE = 3.0e6;
constexpr uint32_t kStarsPerBrightStar = 80;

constexpr double kHotMinRateE = 5.0;  // e-/s at 0 degrees C
constexpr double kHotMaxRateE = 500.0;

}  // namespace

PixelRect effectiveRect(const SensorDescription& s)
{
    PixelRect r;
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
    return layout[p][(y & 1u) * 2 + (x & 1u)];
}

std::vector<Star> makeStarField(const SensorDescription& s)
{
    std::vector<Star> stars;
    const PixelRect eff = effectiveRect(s);
    if (eff.w == 0 || eff.h == 0 || s.starCount == 0)
        return stars;
    Xoshiro256 rng(s.seed ^ 0x51A2F1E1D0000001ull);
    const uint32_t bright = s.starCount / kStarsPerBrightStar;
    const double span = std::pow(10.0, kCountSlope * kMagnitudeRange) - 1;
    stars.reserve(s.starCount);
    for (uint32_t i = 0; i < s.starCount; ++i) {
        Star st;
        st.x = eff.x + rng.uniform() * eff.w - 0.5;
        st.y = eff.y + rng.uniform() * eff.h - 0.5;
        if (i < bright) {
            st.fluxE = kBrightMinFluxE * std::pow(kBrightMaxFluxE / kBrightMinFluxE, rng.uniform());
        } else {
            const double m = std::log10(1 + rng.uniform() * span) / kCountSlope;  // 0 brightest
            st.fluxE = kFaintestFluxE * std::pow(10.0, 0.4 * (kMagnitudeRange - m));
        }
        // Colour: most stars yellowish white, some blue, some deep red.
        double warm = 0.55 + 0.25 * normalQuantile(std::clamp(rng.uniform(), 1e-9, 1 - 1e-9));
        warm = std::clamp(warm, 0.0, 1.0);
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
    const uint64_t wanted = std::min<uint64_t>(s.hotPixelCount, area / 4);
    Xoshiro256 rng(s.seed ^ 0x407F1C5E1D000002ull);
    // Draw until enough distinct positions; duplicates are rare, the bound
    // only guards tiny sensors.
    for (int round = 0; round < 16 && hot.size() < wanted; ++round) {
        while (hot.size() < wanted) {
            HotPixel h;
            h.x = eff.x + uint32_t(rng.uniform() * eff.w);
            h.y = eff.y + uint32_t(rng.uniform() * eff.h);
            h.rateE = float(kHotMinRateE * std::pow(kHotMaxRateE / kHotMinRateE, rng.uniform()));
            hot.push_back(h);
        }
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
    const double fw = fullWellE > 1 ? fullWellE : 1;
    const double g = std::isfinite(gain) ? std::clamp(gain, 0.0, 1000.0) : 0.0;
    return 65535.0 / fw * std::pow(10.0, g / 200.0);
}

double biasAdu(double offset)
{
    const double o = std::isfinite(offset) ? std::clamp(offset, 0.0, 1800.0) : 0.0;
    return 256.0 + 32.0 * o;
}

double darkRateE(double darkCurrentAt0C, double temperatureC)
{
    if (!(darkCurrentAt0C > 0) || !std::isfinite(temperatureC))
        return 0;
    return darkCurrentAt0C * std::exp2(std::clamp(temperatureC, -100.0, 100.0) / 6.0);
}

double effectiveFwhm(double fwhmPixels, double focusOffset)
{
    const double f = std::isfinite(fwhmPixels) ? std::clamp(fwhmPixels, 0.5, 100.0) : 2.5;
    const double d = std::isfinite(focusOffset) ? std::min(std::fabs(focusOffset), 100.0) : 0.0;
    return std::sqrt(f * f + d * d);
}

double moffatPsf(double fwhm, double r)
{
    constexpr double beta = 3.0;
    const double alpha = fwhm / (2 * std::sqrt(std::exp2(1 / beta) - 1));
    const double q = r / alpha;
    return (beta - 1) / (M_PI * alpha * alpha) * std::pow(1 + q * q, -beta);
}

const float* gaussianTable()
{
    static const std::array<float, 65536> table = [] {
        std::array<float, 65536> t {};
        double sumSq = 0;
        for (size_t i = 0; i < t.size() / 2; ++i) {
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
    return mix64(mix64(seed ^ 0x0F5A3E0C0DE00003ull) + frameIndex * kGolden);
}

uint32_t poissonByInversion(double lambda, uint32_t u32)
{
    if (!(lambda > 0))
        return 0;
    const double u = (double(u32) + 0.5) * 0x1.0p-32;
    double p = std::exp(-lambda);
    double cdf = p;
    uint32_t k = 0;
    while (u > cdf && k < 1000) {
        ++k;
        p *= lambda / k;
        cdf += p;
        if (p < 1e-300 && double(k) > lambda)
            break;
    }
    return k;
}

}  // namespace kavrin_sim

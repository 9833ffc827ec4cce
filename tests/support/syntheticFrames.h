#pragma once
// Synthetic camera frames for the tests and benchmarks of the frame paths: a
// star field of Gaussian spots on a noisy sky, as 16-bit little-endian samples
// (mono, or the raw mosaic of a colour sensor) and as an 8-bit Bayer image.
// Header-only so that the benchmark programs, which do not link the test
// support library, use the same frames. Deterministic for a given seed.

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace synth {

class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) { }
    uint64_t next()
    {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Roughly normal, mean 0, sd 1: the sum of four 16-bit uniforms.
    double gauss()
    {
        const uint64_t r = next();
        const double sum =
            double(r & 0xffff) + double((r >> 16) & 0xffff) + double((r >> 32) & 0xffff) + double(r >> 48);
        return (sum / 65536.0 - 2.0) * 1.7320508075688772;
    }

private:
    uint64_t s_;
};

struct StarField {
    int width = 640;
    int height = 480;
    uint64_t seed = 1;
    int stars = 400;
    double sky = 1000;      // background level, ADU
    double noise = 20;      // background noise, ADU sd
    double sigma = 1.2;     // spot width, pixels
    double peakMin = 1500;  // spot amplitude range above the sky, ADU
    double peakMax = 60000;
    // 0 mono; 1 GBRG, 2 GRBG, 3 BGGR, 4 RGGB (colour of pixel (0,0) first).
    int bayerPattern = 0;
    // Response of the red, green and blue sites to the sky and the stars.
    double red = 1.0, green = 1.0, blue = 1.0;
};

// Channel (0 blue, 1 green, 2 red) of site (x, y) under a pattern.
inline int siteChannel(int pattern, int x, int y)
{
    static const int table[5][4] = {
        {1, 1, 1, 1},  // mono: every site counts as green (factor 1 by default)
        {1, 0, 2, 1},  // GBRG
        {1, 2, 0, 1},  // GRBG
        {0, 1, 1, 2},  // BGGR
        {2, 1, 1, 0},  // RGGB
    };
    const int p = (pattern >= 1 && pattern <= 4) ? pattern : 0;
    return table[p][(y & 1) * 2 + (x & 1)];
}

// width * height samples, row after row, host order (see toLittleEndian).
inline std::vector<uint16_t> starField16(const StarField& f)
{
    const size_t n = size_t(f.width) * size_t(f.height);
    std::vector<float> level(n);
    const double factor[3] = {f.blue, f.green, f.red};
    Rng rng(f.seed);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            level[size_t(y) * f.width + x] =
                float(factor[siteChannel(f.bayerPattern, x, y)] * f.sky + f.noise * rng.gauss());
    const int reach = int(std::ceil(4 * f.sigma));
    for (int s = 0; s < f.stars; ++s) {
        const double sx = rng.uniform() * f.width, sy = rng.uniform() * f.height;
        // Many faint stars, few bright ones.
        const double u = rng.uniform();
        const double peak = f.peakMin + (f.peakMax - f.peakMin) * u * u * u;
        for (int y = std::max(0, int(sy) - reach); y <= std::min(f.height - 1, int(sy) + reach); ++y)
            for (int x = std::max(0, int(sx) - reach); x <= std::min(f.width - 1, int(sx) + reach); ++x) {
                const double dx = x + 0.5 - sx, dy = y + 0.5 - sy;
                const double v = peak * std::exp(-(dx * dx + dy * dy) / (2 * f.sigma * f.sigma));
                level[size_t(y) * f.width + x] += float(v * factor[siteChannel(f.bayerPattern, x, y)]);
            }
    }
    std::vector<uint16_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint16_t(std::clamp(std::lround(level[i]), 0L, 65535L));
    return out;
}

// The samples as the little-endian bytes the frame buffers hold.
inline std::vector<uint8_t> toLittleEndian(const std::vector<uint16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        bytes[2 * i] = uint8_t(samples[i] & 0xff);
        bytes[2 * i + 1] = uint8_t(samples[i] >> 8);
    }
    return bytes;
}

inline std::vector<uint8_t> starField16LE(const StarField& f)
{
    return toLittleEndian(starField16(f));
}

// 8-bit image of the high bytes (an 8-bit camera frame, or the Bayer mosaic
// the demosaic works on when the stretch is the identity of the high byte).
inline cv::Mat highBytes(const std::vector<uint16_t>& samples, int width, int height)
{
    cv::Mat img(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = img.ptr<uint8_t>(y);
        for (int x = 0; x < width; ++x)
            row[x] = uint8_t(samples[size_t(y) * width + x] >> 8);
    }
    return img;
}

}  // namespace synth

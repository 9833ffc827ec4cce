#pragma once
// The physical model behind the simulated frames, as plain functions: the
// static star field and hot pixels a sensor description yields, the colour
// filter layout, the electron-to-ADU conversion and the noise generators.
// SceneRenderer builds on these; tests use them to know where the stars and
// hot pixels are without reading them back out of a frame.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/scene.h"

namespace kavrin_sim {

enum CfaColour : int { CfaRed = 0, CfaGreen = 1, CfaBlue = 2 };

struct PixelRect {
    uint32_t x = 0, y = 0, w = 0, h = 0;
};

// The effective area clipped to the full frame; an empty one means the whole
// frame is light-sensitive.
PixelRect effectiveRect(const SensorDescription& sensor);

// Colour of the filter over full-frame pixel (x, y) for a Bayer pattern
// 1..4 (1 GBRG, 2 GRBG, 3 BGGR, 4 RGGB, letters read from (0,0), (1,0),
// (0,1), (1,1)). A monochrome sensor (any other pattern) answers green.
int cfaColour(int bayerPattern, uint32_t x, uint32_t y);

// A sensor pattern outside 1..4 is treated as monochrome.
inline bool isColourPattern(int bayerPattern)
{
    return bayerPattern >= 1 && bayerPattern <= 4;
}

struct Star {
    double x = 0, y = 0;          // centre in full-frame pixel coordinates (pixel centres at integers)
    double fluxE = 0;             // total electrons per second that reach the sensor
    float colour[3] = {1, 1, 1};  // relative R, G, B response; (R + 2G + B) / 4 == 1
};

struct HotPixel {
    uint32_t x = 0, y = 0;  // full-frame coordinates, inside the effective area
    float rateE = 0;        // electrons per second at 0 degrees C
};

// The star field of a sensor: positions inside the effective area,
// magnitudes drawn from a steep power law (many faint stars, few bright) plus
// a handful of very bright ones that saturate in ordinary exposures.
std::vector<Star> makeStarField(const SensorDescription& sensor);

// Hot pixels at fixed, distinct positions inside the effective area, sorted
// by row and then column.
std::vector<HotPixel> makeHotPixels(const SensorDescription& sensor);

// ADU (16-bit scale) per electron. At gain 0 the full well fills the 16-bit
// range; the gain control is in 0.1 dB steps of that factor.
double aduPerElectron(double gain, double fullWellE);

// Bias level in ADU (16-bit scale) for an offset control value.
double biasAdu(double offset);

// Dark current in electrons per second per pixel at a sensor temperature:
// doubles every 6 degrees.
double darkRateE(double darkCurrentAt0C, double temperatureC);

// PSF width after defocus: one unit of focus offset adds one pixel of blur,
// in quadrature with the in-focus width.
double effectiveFwhm(double fwhmPixels, double focusOffset);

// Moffat PSF (beta 3) of the given FWHM, normalised to unit integral, at
// distance r from the centre.
double moffatPsf(double fwhm, double r);

// 65536 standard normal quantiles (unit variance), indexed by 16 random bits.
const float* gaussianTable();

// Counter-based generator: the same (key, counter) always gives the same 64
// random bits, so any pixel's noise can be drawn without the ones before it.
inline uint64_t mix64(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

// Key of the noise sequence of one frame.
uint64_t frameNoiseKey(uint64_t seed, uint64_t frameIndex);

// Poisson sample for mean lambda from a uniform 32-bit number (inversion).
// Meant for small means; callers switch to a normal approximation above
// kPoissonNormalSwitch.
uint32_t poissonByInversion(double lambda, uint32_t u);
constexpr double kPoissonNormalSwitch = 20.0;

// --- sensor defects -------------------------------------------------------------

// Fixed offsets in ADU of each read-out column (fullWidth entries) and each
// row (fullHeight entries), seeded by the sensor; all zero when switched off.
std::vector<float> biasColumnPattern(const SensorDescription& sensor);
std::vector<float> biasRowPattern(const SensorDescription& sensor);

// Shadow of an out-of-focus dust speck: a soft dark ring (the telescope's
// central obstruction leaves its middle lighter).
struct DustShadow {
    double x = 0, y = 0;            // centre, full-frame pixels
    double innerR = 0, outerR = 0;  // ring radii, pixels
    double edge = 0;                // width of the soft edges, pixels
    double depth = 0;               // light lost on the ring, fraction
};

std::vector<DustShadow> makeDustShadows(const SensorDescription& sensor);

// Fraction of the light that passes a dust shadow at pixel centre (x, y).
double dustTransmission(const DustShadow& dust, double x, double y);

// Glow of the amplifier relative to its corner (top right of the effective
// area): 1 there, falling by 1/e every ampGlowRadiusPx.
double ampGlowFalloff(const SensorDescription& sensor, double x, double y);

// One pixel's share of a cosmic-ray hit.
struct CosmicHit {
    uint32_t x = 0, y = 0;  // full-frame pixel, inside the effective area
    float electrons = 0;
};

// The hits of one frame: their number drawn from the rate, the effective
// area and the exposure, each a short straight track of high charge; sorted
// by row and then column, one entry per pixel. None without exposure time.
std::vector<CosmicHit> makeCosmicHits(const SensorDescription& sensor, double exposureS, uint64_t frameKey);

// Read noise in electrons at a gain value: the defects' table where it has
// entries, else the sensor's readNoiseE.
double readNoiseAtGain(const SensorDescription& sensor, double gain);

// The defects of the built-in cameras: a cooled CCD (blooming, no glow, 16-bit
// ADC) and an uncooled colour CMOS sensor (glow, 12-bit ADC, read noise
// falling with gain).
SensorDefects typicalCcdDefects();
SensorDefects typicalCmosDefects();

// Step between 16-bit samples for an ADC resolution (1 at 16 bits, 16 at 12).
uint32_t adcStep(int adcBits);

}  // namespace kavrin_sim

#pragma once
// Scene renderer of the simulated camera: turns a sensor description and one
// exposure's settings into raw frame bytes (stars, sky, bias, dark current,
// hot pixels, noise, overscan, Bayer mosaic, binning, region, bit depth) with
// the sensor's defects (fixed bias pattern, flat field, amplifier glow, cosmic
// rays, blooming, gain-dependent read noise, ADC resolution).
// Plain code without device state: the device logic owns the threads and
// handles and calls render() for each frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kavrin_sim {

// How a sensor bins. A CCD moves charge: the sub-pixels are summed on the chip
// and read once (one bias, one read noise), the sum saturating at the serial
// register's well. A CMOS sensor reads every pixel and bins the numbers.
enum class BinningMode { Charge, DigitalSum, DigitalAverage };

// The flaws calibration frames exist for. All zero (the default) is a perfect
// sensor; each term switches off on its own.
struct SensorDefects {
    double biasColumnSigmaAdu = 0;  // fixed offset per read-out column, RMS, ADU (16-bit scale)
    double biasRowSigmaAdu = 0;     // fixed offset per row, RMS, ADU
    double vignetting = 0;          // light lost at the corners of the light-sensitive area (0.3: 30 %)
    double prnu = 0;                // pixel response non-uniformity, RMS fraction (0.01: 1 %)
    uint32_t dustCount = 0;         // out-of-focus dust shadows (soft dark rings)
    double ampGlowE = 0;            // glow at the top right corner, e/s/pixel at 0 C, doubling every 6 C
    double ampGlowRadiusPx = 150;   // distance over which the glow falls to 1/e
    double cosmicRatePerCm2S = 0;   // cosmic-ray hits per square centimetre of sensor per second
    bool blooming = false;          // charge above full well spills along the column (no anti-blooming gate)
    // Read noise in electrons by gain control value, ascending gains, linear in
    // between and flat beyond the ends; empty: the sensor's readNoiseE.
    std::vector<std::pair<double, double>> readNoiseByGain;
    int adcBits = 16;  // ADC resolution; 16-bit samples come in steps of 2^(16 - adcBits)

    bool operator==(const SensorDefects& o) const;
    bool operator!=(const SensorDefects& o) const { return !(*this == o); }
};

struct SensorDescription {
    uint32_t fullWidth = 0;  // read-out size of the read mode at binning 1, overscan included
    uint32_t fullHeight = 0;
    uint32_t effectiveX = 0;  // effective (light-sensitive) area inside the full frame
    uint32_t effectiveY = 0;
    uint32_t effectiveW = 0;
    uint32_t effectiveH = 0;
    int bayerPattern = 0;        // 0 mono; 1 GBRG, 2 GRBG, 3 BGGR, 4 RGGB (colour at pixel (0,0) first)
    double fwhmPixels = 2.5;     // PSF width at perfect focus
    double readNoiseE = 3.0;     // electrons RMS
    double fullWellE = 50000;    // electrons
    double darkCurrentE = 0.02;  // electrons/s/pixel at 0 degrees C, doubling every 6 degrees
    double skyRateE = 5.0;       // sky background, electrons/s/pixel
    uint32_t starCount = 400;    // stars in the field
    uint32_t hotPixelCount = 60;
    uint64_t seed = 1;           // fixes the star field, hot pixels, the defects and the noise sequence
    double pixelWidthUm = 3.76;  // pixel pitch, for the cosmic-ray rate per area
    double pixelHeightUm = 3.76;
    BinningMode binning = BinningMode::Charge;
    double serialWellE = 0;  // charge binning: well of the serial register; 0: twice fullWellE
    SensorDefects defects;
};

// Whether two descriptions give the same static scene and frames.
bool sameDescription(const SensorDescription& a, const SensorDescription& b);

struct ExposureSettings {
    double exposureUs = 0;       // exposure time in microseconds
    double gain = 0;             // camera gain control value
    double offset = 0;           // camera offset control value (bias level in ADU follows it)
    double temperatureC = 20;    // sensor temperature
    double focusOffset = 0;      // 0 in focus; |offset| widens the PSF
    bool shutterClosed = false;  // dark frame: no stars, no sky
    // Binning as the sensor does it (SensorDescription::binning). A colour
    // sensor bins pixels of one filter colour into a smaller mosaic of the
    // same pattern.
    uint32_t binX = 1, binY = 1;
    // Region of interest in binned pixels; sizes of 0 mean the whole binned
    // frame. On a colour sensor an odd start is taken one pixel lower, so the
    // frame starts on the pattern's first cell.
    uint32_t roiX = 0, roiY = 0, roiW = 0, roiH = 0;
    int bits = 16;            // 8 (top byte of the 16-bit sample) or 16 (little-endian)
    bool debayer = false;     // colour sensor only: three-channel BGR output
    uint64_t frameIndex = 0;  // noise sequence number: the same index gives the same frame
};

struct FrameGeometry {
    uint32_t width = 0, height = 0, bpp = 0, channels = 0;
    size_t bytes() const { return size_t(width) * height * channels * (bpp / 8); }
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Precomputes the static scene (star field, hot pixels) for this sensor;
    // cheap when called again with the same description.
    void configure(const SensorDescription& sensor);

    // The geometry render() will deliver for these settings.
    FrameGeometry geometry(const ExposureSettings& exposure) const;

    // Renders one frame into out (capacity in bytes). Returns false, writing
    // nothing, when the frame does not fit or the settings are invalid.
    bool render(const ExposureSettings& exposure, uint8_t* out, size_t capacity, FrameGeometry* geometry);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The renderer draws the background with the CPU's vector instructions where
// it has them; the plain loops give the same frames. Tests switch between the
// two to prove that; vectorKernelsActive() tells which one runs.
void setVectorKernelsEnabled(bool enabled);
bool vectorKernelsActive();

}  // namespace kavrin_sim

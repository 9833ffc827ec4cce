#pragma once
// Scene renderer of the simulated camera: turns a sensor description and one
// exposure's settings into raw frame bytes (stars, sky, bias, dark current,
// hot pixels, noise, overscan, Bayer mosaic, binning, region, bit depth).
// Plain code without device state: the device logic owns the threads and
// handles and calls render() for each frame.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kavrin_sim {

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
    uint64_t seed = 1;  // fixes the star field, hot pixels and the noise sequence
};

struct ExposureSettings {
    double exposureUs = 0;        // exposure time in microseconds
    double gain = 0;              // camera gain control value
    double offset = 0;            // camera offset control value (bias level in ADU follows it)
    double temperatureC = 20;     // sensor temperature
    double focusOffset = 0;       // 0 in focus; |offset| widens the PSF
    bool shutterClosed = false;   // dark frame: no stars, no sky
    uint32_t binX = 1, binY = 1;  // binning: sums, clipped at the sample maximum
    // Region of interest in binned pixels; sizes of 0 mean the whole binned frame.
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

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

#include "scene/scene.h"
#include "scene/sceneModel.h"

using namespace kavrin_sim;

namespace {

struct Frame {
    FrameGeometry g;
    std::vector<uint16_t> v;  // samples as 16-bit values (8-bit frames widened as they are)
    uint16_t at(uint32_t x, uint32_t y, uint32_t c = 0) const { return v[(size_t(y) * g.width + x) * g.channels + c]; }
};

Frame render(SceneRenderer& r, const ExposureSettings& e, std::vector<uint8_t>* raw = nullptr)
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
            render(r, e, &raw);
            setVectorKernelsEnabled(true);
            EXPECT_EQ(fnv1a(raw), c.hash) << c.name << (vector ? "" : ", plain loops");
        }
}

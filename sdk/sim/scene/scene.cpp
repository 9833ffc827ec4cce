// Stand-in scene: a flat frame at the bias level with a little deterministic
// noise, in the geometry the settings ask for. It keeps the device logic and
// its tests going until the full renderer (stars, sky, dark current, hot
// pixels, Bayer mosaic) takes this file's place.
#include "scene/scene.h"

#include <algorithm>
#include <cstring>

namespace kavrin_sim {

struct SceneRenderer::Impl {
    SensorDescription sensor;
};

SceneRenderer::SceneRenderer() : impl_(new Impl) {}
SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::configure(const SensorDescription& sensor) { impl_->sensor = sensor; }

FrameGeometry SceneRenderer::geometry(const ExposureSettings& e) const
{
    const SensorDescription& s = impl_->sensor;
    FrameGeometry g;
    if (e.binX < 1 || e.binY < 1 || (e.bits != 8 && e.bits != 16))
        return g;
    const uint32_t fw = s.fullWidth / e.binX, fh = s.fullHeight / e.binY;
    uint32_t w = fw, h = fh;
    if (e.roiW && e.roiH) {
        if (uint64_t(e.roiX) + e.roiW > fw || uint64_t(e.roiY) + e.roiH > fh)
            return g;
        w = e.roiW;
        h = e.roiH;
    }
    g.width = w;
    g.height = h;
    g.bpp = uint32_t(e.bits);
    g.channels = (e.debayer && s.bayerPattern) ? 3 : 1;
    return g;
}

bool SceneRenderer::render(const ExposureSettings& e, uint8_t* out, size_t capacity, FrameGeometry* geometry)
{
    const FrameGeometry g = this->geometry(e);
    if (g.width == 0 || g.bytes() > capacity || !out)
        return false;
    const double bias = 200.0 + e.offset * 16.0;
    uint64_t state = impl_->sensor.seed * 0x9E3779B97F4A7C15ull + e.frameIndex * 0xBF58476D1CE4E5B9ull + 1;
    const size_t samples = size_t(g.width) * g.height * g.channels;
    for (size_t i = 0; i < samples; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const int noise = int(state & 7) - 3;
        const uint16_t v = uint16_t(std::clamp(bias + noise, 0.0, 65535.0));
        if (g.bpp == 8) {
            out[i] = uint8_t(v >> 8);
        } else {
            out[2 * i] = uint8_t(v & 0xFF);
            out[2 * i + 1] = uint8_t(v >> 8);
        }
    }
    if (geometry)
        *geometry = g;
    return true;
}

}  // namespace kavrin_sim

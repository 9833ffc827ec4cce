// Frame synthesis of the simulated camera. Targets: a 1920x1080 8-bit live
// frame within 3 ms, a 26-megapixel 16-bit frame within 250 ms (2 cores).
#include <benchmark/benchmark.h>

#include <vector>

#include "scene/scene.h"
#include "scene/sceneModel.h"

using namespace kavrin_sim;

namespace {

// The effective-area fields are not set here and keep their defaults. The mono benchmark starts
// from this sensor and overrides only pattern, binning and defects, so a change here moves all the
// live figures.
SensorDescription liveColourSensor()
{
    SensorDescription s;
    s.fullWidth = 1920;
    s.fullHeight = 1080;
    s.bayerPattern = 4;
    s.starCount = 400;
    s.pixelWidthUm = s.pixelHeightUm = 2.0;
    s.binning = BinningMode::DigitalAverage;
    s.defects = typicalCmosDefects();
    return s;
}

// 6248 x 4176 is 26,091,648 pixels, about 52 MB at 16 bits. The effective area ends at column 24 +
// 6200 = 6224 and row 16 + 4140 = 4156, so a border remains on all four sides.
SensorDescription mono26MP()
{
    SensorDescription s;
    s.fullWidth = 6248;
    s.fullHeight = 4176;
    s.effectiveX = 24;
    s.effectiveY = 16;
    s.effectiveW = 6200;
    s.effectiveH = 4140;
    s.starCount = 1500;
    s.pixelWidthUm = s.pixelHeightUm = 3.76;
    s.defects = typicalCcdDefects();
    return s;
}

// 9576 x 6388 is 61,171,488 pixels, some 2.3 times the 26-megapixel sensor.
SensorDescription monoLarge()
{
    SensorDescription s;
    s.fullWidth = 9576;
    s.fullHeight = 6388;
    s.starCount = 2500;
    s.pixelWidthUm = s.pixelHeightUm = 3.76;
    s.defects = typicalCcdDefects();
    return s;
}

// The settings come by value, so counting up frameIndex leaves the caller's copy alone. Nothing
// else changes between frames, which is why one buffer, sized after configure(), serves the whole
// loop.
void renderLoop(benchmark::State& state, const SensorDescription& sensor, ExposureSettings e)
{
    SceneRenderer r;
    r.configure(sensor);
    std::vector<uint8_t> buf(r.geometry(e).bytes());
    r.render(e, buf.data(), buf.size(), nullptr);  // draws the star stamps once
    for (auto _ : state) {
        ++e.frameIndex;
        if (!r.render(e, buf.data(), buf.size(), nullptr))
            state.SkipWithError("render failed");
        // The compiler must assume that the pointer escapes and that the memory is read, so it
        // cannot drop the pixel writes as unused.
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buf.size()));
}

// A 20 ms live exposure at 8 bits.
ExposureSettings liveSettings()
{
    ExposureSettings e;
    e.exposureUs = 20000;
    e.gain = 100;
    e.offset = 30;
    e.bits = 8;
    return e;
}

void BM_Live1080p8bitRaw(benchmark::State& state)
{
    renderLoop(state, liveColourSensor(), liveSettings());
}

void BM_Live1080p8bitDebayered(benchmark::State& state)
{
    ExposureSettings e = liveSettings();
    e.debayer = true;
    renderLoop(state, liveColourSensor(), e);
}

void BM_Live1080p8bitMono(benchmark::State& state)
{
    SensorDescription s = liveColourSensor();
    s.bayerPattern = 0;
    s.binning = BinningMode::Charge;
    s.defects = typicalCcdDefects();
    renderLoop(state, s, liveSettings());
}

// The same frame from a perfect sensor: the cost of the defects is the difference.
void BM_Live1080p8bitRawNoDefects(benchmark::State& state)
{
    SensorDescription s = liveColourSensor();
    s.defects = SensorDefects {};
    renderLoop(state, s, liveSettings());
}

// The raw live frame with the plain loops, as on a CPU without AVX2.
void BM_Live1080p8bitRawPlainLoops(benchmark::State& state)
{
    // The switch takes no renderer, so it outlasts this one: unless it is turned back on below,
    // benchmarks run later would time the plain loops too.
    setVectorKernelsEnabled(false);
    renderLoop(state, liveColourSensor(), liveSettings());
    setVectorKernelsEnabled(true);
}

// Long exposure: sky and dark well above the Poisson switch.
void BM_Frame26MP16bitLong(benchmark::State& state)
{
    ExposureSettings e;
    e.exposureUs = 30e6;
    e.gain = 0;
    e.offset = 30;
    e.temperatureC = -10;
    renderLoop(state, mono26MP(), e);
}

// Short exposure: a few electrons per pixel, drawn from the Poisson tables.
void BM_Frame26MP16bitShort(benchmark::State& state)
{
    ExposureSettings e;
    e.exposureUs = 1e6;
    e.gain = 0;
    e.offset = 30;
    e.temperatureC = -10;
    renderLoop(state, mono26MP(), e);
}

void BM_Frame26MP16bitBin2(benchmark::State& state)
{
    // Gain and temperature stay at their defaults, unlike in the unbinned long exposure, so the
    // two benchmarks differ in more than binning.
    ExposureSettings e;
    e.exposureUs = 30e6;
    e.offset = 30;
    e.binX = e.binY = 2;
    renderLoop(state, mono26MP(), e);
}

void BM_FrameLarge16bit(benchmark::State& state)
{
    ExposureSettings e;
    e.exposureUs = 30e6;
    e.offset = 30;
    e.temperatureC = -10;
    renderLoop(state, monoLarge(), e);
}

// A focus change redraws the star stamps before the frame.
void BM_Frame26MPFocusChange(benchmark::State& state)
{
    SceneRenderer r;
    r.configure(mono26MP());
    ExposureSettings e;
    e.exposureUs = 2e6;
    e.offset = 30;
    // The region ends at column 3024 and row 2524, inside the sensor. With about a million pixels,
    // the frame itself weighs little beside the redrawn stamps.
    e.roiX = 2000;
    e.roiY = 1500;
    e.roiW = 1024;
    e.roiH = 1024;
    std::vector<uint8_t> buf(r.geometry(e).bytes());
    for (auto _ : state) {
        // The offset climbs by one up to 21 and then returns to 0 (20 gives 21, 21 gives 0), so
        // each frame asks for a different offset than the one before.
        e.focusOffset = e.focusOffset > 20 ? 0 : e.focusOffset + 1;
        r.render(e, buf.data(), buf.size(), nullptr);
        benchmark::DoNotOptimize(buf.data());
    }
}

}  // namespace

// Wall time is reported, since CPU time of the main thread would miss any work done on other
// threads.
BENCHMARK(BM_Live1080p8bitRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Live1080p8bitDebayered)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Live1080p8bitMono)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Live1080p8bitRawNoDefects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Live1080p8bitRawPlainLoops)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frame26MP16bitLong)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frame26MP16bitShort)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frame26MP16bitBin2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameLarge16bit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frame26MPFocusChange)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

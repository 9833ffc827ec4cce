// Frame synthesis of the simulated camera: the scene renderer on its own
// (one 1920 x 1080 8-bit live frame; one 26-megapixel 16-bit frame) and the
// frames as the program receives them through libkavrin.so.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <string>
#include <vector>

#include "cameraSdk.h"
#include "scene/scene.h"

using kavrin_sim::ExposureSettings;
using kavrin_sim::FrameGeometry;
using kavrin_sim::SceneRenderer;
using kavrin_sim::SensorDescription;

namespace {

SensorDescription sensor(uint32_t w, uint32_t h, int bayer)
{
    SensorDescription s;
    s.fullWidth = w;
    s.fullHeight = h;
    s.effectiveW = w;
    s.effectiveH = h;
    s.bayerPattern = bayer;
    s.seed = 7;
    return s;
}

void renderLoop(benchmark::State& state, const SensorDescription& s, ExposureSettings e)
{
    SceneRenderer renderer;
    renderer.configure(s);  // the static scene is built once per geometry
    const FrameGeometry g = renderer.geometry(e);
    std::vector<uint8_t> out(g.bytes());
    for (auto _ : state) {
        e.frameIndex++;
        if (!renderer.render(e, out.data(), out.size(), nullptr))
            state.SkipWithError("render refused the settings");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g.bytes()));
    state.counters["megapixels"] = double(g.width) * g.height / 1e6;
}

// Target: at most 3 ms per frame.
void BM_RenderLive1080p8bit(benchmark::State& state)
{
    ExposureSettings e;
    e.exposureUs = 20000;
    e.gain = 50;
    e.offset = 20;
    e.bits = 8;
    renderLoop(state, sensor(1920, 1080, 4), e);
}
BENCHMARK(BM_RenderLive1080p8bit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderLive1080p8bitDebayered(benchmark::State& state)
{
    ExposureSettings e;
    e.exposureUs = 20000;
    e.bits = 8;
    e.debayer = true;
    renderLoop(state, sensor(1920, 1080, 4), e);
}
BENCHMARK(BM_RenderLive1080p8bitDebayered)->Unit(benchmark::kMillisecond)->UseRealTime();

// Target: at most 250 ms per frame on two cores.
void BM_Render26Mpix16bit(benchmark::State& state)
{
    ExposureSettings e;
    e.exposureUs = 60e6;
    e.gain = 10;
    e.offset = 30;
    e.bits = 16;
    renderLoop(state, sensor(6252, 4176, 0), e);
}
BENCHMARK(BM_Render26Mpix16bit)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- through the library ---------------------------------------------------------

class Library {
public:
    explicit Library(const std::string& config)
    {
        const QString path = QDir::temp().absoluteFilePath("bench_sim_config.json");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(config.data(), qint64(config.size()));
        f.close();
        qputenv("KAVRIN_SIM_CONFIG", path.toLocal8Bit());
        qputenv("KAVRIN_SIM_TIME_SCALE", "1000000");
        createCameraSdk(QStringLiteral(KAVRIN_BENCH_LIBRARY));
        ok_ = sdk::InitKAVRINResource() == KAVRIN_SUCCESS && sdk::ScanKAVRIN() == 1 &&
              sdk::GetKAVRINId(0, id_) == KAVRIN_SUCCESS;
    }
    ~Library()
    {
        if (h_)
            sdk::CloseKAVRIN(h_);
        sdk::ReleaseKAVRINResource();
        releaseCameraSdk();
    }
    KavrinHandle open(uint8_t streamMode, uint32_t readMode)
    {
        if (!ok_)
            return nullptr;
        h_ = sdk::OpenKAVRIN(id_);
        if (h_ && (sdk::SetKAVRINReadMode(h_, readMode) || sdk::SetKAVRINStreamMode(h_, streamMode) ||
                   sdk::InitKAVRIN(h_)))
            return nullptr;
        return h_;
    }

private:
    bool ok_ = false;
    char id_[KAVRIN_ID_LEN] = {};
    KavrinHandle h_ = nullptr;
};

// Live frames of the colour camera's 1920 x 1080 mode as fast as the library makes them.
void BM_LibraryLiveFrame1080p8bit(benchmark::State& state)
{
    Library lib(R"([{"profile": "colour-cmos", "maxFps": 100000}])");
    KavrinHandle h = lib.open(1, 2);
    if (!h || sdk::SetKAVRINParam(h, CONTROL_TRANSFERBIT, 8) || sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 10) ||
        sdk::BeginKAVRINLive(h)) {
        state.SkipWithError("library set-up failed");
        return;
    }
    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
    uint32_t w, hh, b, c;
    for (auto _ : state) {
        while (sdk::GetKAVRINLiveFrame(h, &w, &hh, &b, &c, buf.data()) != KAVRIN_SUCCESS) {
        }
    }
    sdk::StopKAVRINLive(h);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_LibraryLiveFrame1080p8bit)->Unit(benchmark::kMillisecond)->UseRealTime();

// One single frame of the large sensor (exposure and read-out scaled away).
void BM_LibrarySingleFrameLargeSensor(benchmark::State& state)
{
    Library lib(R"([{"profile": "large-sensor"}])");
    KavrinHandle h = lib.open(0, 0);
    if (!h) {
        state.SkipWithError("library set-up failed");
        return;
    }
    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
    uint32_t w, hh, b, c;
    for (auto _ : state) {
        if (sdk::ExpKAVRINSingleFrame(h) == KAVRIN_FAILURE ||
            sdk::GetKAVRINSingleFrame(h, &w, &hh, &b, &c, buf.data()) != KAVRIN_SUCCESS)
            state.SkipWithError("frame failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w) * hh * 2);
}
BENCHMARK(BM_LibrarySingleFrameLargeSensor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

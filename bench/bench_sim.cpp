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

#include "camera/cameraSdk.h"
#include "scene/scene.h"
#include "scene/sceneModel.h"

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
    // The defects of the built-in cameras of that kind, all on.
    s.binning = bayer ? kavrin_sim::BinningMode::DigitalAverage : kavrin_sim::BinningMode::Charge;
    s.defects = bayer ? kavrin_sim::typicalCmosDefects() : kavrin_sim::typicalCcdDefects();
    return s;
}

void renderLoop(benchmark::State& state, const SensorDescription& s, ExposureSettings e)
{
    SceneRenderer renderer;
    renderer.configure(s);  // the static scene is built once per geometry
    const FrameGeometry g = renderer.geometry(e);
    std::vector<uint8_t> out(g.bytes());
    // The first frame also draws the star stamps: set-up, not the frame path.
    if (!renderer.render(e, out.data(), out.size(), nullptr)) {
        state.SkipWithError("render refused the settings");
        return;
    }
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

// The library, loaded once for every benchmark of this program and unloaded
// after the last: loading it and building a camera's scene (most of a second
// on the large sensor) is set-up, not the frame path. A camera keeps its scene
// across opens, so each benchmark opens its camera, takes one frame to warm
// up and then times the frames.
class Library {
public:
    enum CameraIndex : uint32_t { ColourCmos = 0, LargeSensor = 1 };

    static Library& get()
    {
        if (!instance_)
            instance_ = new Library;
        return *instance_;
    }
    static void unload()
    {
        delete instance_;
        instance_ = nullptr;
    }

    // Opens a camera as the program's connect does; null when that fails.
    KavrinHandle open(CameraIndex camera, uint8_t streamMode, uint32_t readMode)
    {
        if (!ok_)
            return nullptr;
        KavrinHandle h = sdk::OpenKAVRIN(ids_[camera]);
        if (h &&
            (sdk::SetKAVRINReadMode(h, readMode) || sdk::SetKAVRINStreamMode(h, streamMode) || sdk::InitKAVRIN(h))) {
            sdk::CloseKAVRIN(h);
            return nullptr;
        }
        return h;
    }

private:
    Library()
    {
        const std::string config = R"([{"profile": "colour-cmos", "maxFps": 100000}, {"profile": "large-sensor"}])";
        const QString path = QDir::temp().absoluteFilePath("bench_sim_config.json");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(config.data(), qint64(config.size()));
        f.close();
        qputenv("KAVRIN_SIM_CONFIG", path.toLocal8Bit());
        qputenv("KAVRIN_SIM_TIME_SCALE", "1000000");
        createCameraSdk(QStringLiteral(KAVRIN_BENCH_LIBRARY));
        ok_ = sdk::InitKAVRINResource() == KAVRIN_SUCCESS && sdk::ScanKAVRIN() == 2 &&
              sdk::GetKAVRINId(ColourCmos, ids_[ColourCmos]) == KAVRIN_SUCCESS &&
              sdk::GetKAVRINId(LargeSensor, ids_[LargeSensor]) == KAVRIN_SUCCESS;
    }
    ~Library()
    {
        sdk::ReleaseKAVRINResource();
        releaseCameraSdk();
    }

    static Library* instance_;
    bool ok_ = false;
    char ids_[2][KAVRIN_ID_LEN] = {};
};
Library* Library::instance_ = nullptr;

// An open camera of the library, closed when the benchmark ends.
class OpenCamera {
public:
    OpenCamera(Library::CameraIndex camera, uint8_t streamMode, uint32_t readMode)
        : h_(Library::get().open(camera, streamMode, readMode))
    { }
    ~OpenCamera()
    {
        if (h_)
            sdk::CloseKAVRIN(h_);
    }
    OpenCamera(const OpenCamera&) = delete;
    OpenCamera& operator=(const OpenCamera&) = delete;
    KavrinHandle handle() const { return h_; }

private:
    KavrinHandle h_;
};

struct Delivered {
    uint32_t w = 0, h = 0, bpp = 0, ch = 0;
    int64_t bytes() const { return int64_t(w) * h * ch * (bpp / 8); }
};

bool liveFrame(KavrinHandle h, std::vector<uint8_t>& buf, Delivered* d)
{
    for (int tries = 0; tries < 1000; ++tries)
        if (sdk::GetKAVRINLiveFrame(h, &d->w, &d->h, &d->bpp, &d->ch, buf.data()) == KAVRIN_SUCCESS)
            return true;
    return false;
}

bool singleFrame(KavrinHandle h, std::vector<uint8_t>& buf, Delivered* d)
{
    return sdk::ExpKAVRINSingleFrame(h) != KAVRIN_FAILURE &&
           sdk::GetKAVRINSingleFrame(h, &d->w, &d->h, &d->bpp, &d->ch, buf.data()) == KAVRIN_SUCCESS;
}

// Live frames of the colour camera's 1920 x 1080 mode as fast as the library makes them.
void BM_LibraryLiveFrame1080p8bit(benchmark::State& state)
{
    OpenCamera camera(Library::ColourCmos, 1, 2);
    const KavrinHandle h = camera.handle();
    if (!h || sdk::SetKAVRINParam(h, CONTROL_TRANSFERBIT, 8) || sdk::SetKAVRINParam(h, CONTROL_EXPOSURE, 10) ||
        sdk::BeginKAVRINLive(h)) {
        state.SkipWithError("library set-up failed");
        return;
    }
    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
    Delivered d;
    if (!liveFrame(h, buf, &d)) {
        sdk::StopKAVRINLive(h);
        state.SkipWithError("no live frame");
        return;
    }
    for (auto _ : state) {
        if (!liveFrame(h, buf, &d)) {
            state.SkipWithError("no live frame");
            break;
        }
    }
    sdk::StopKAVRINLive(h);
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * d.bytes());
}
BENCHMARK(BM_LibraryLiveFrame1080p8bit)->Unit(benchmark::kMillisecond)->UseRealTime();

// One single frame of the large sensor (exposure and read-out scaled away).
void BM_LibrarySingleFrameLargeSensor(benchmark::State& state)
{
    OpenCamera camera(Library::LargeSensor, 0, 0);
    const KavrinHandle h = camera.handle();
    if (!h) {
        state.SkipWithError("library set-up failed");
        return;
    }
    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
    Delivered d;
    // The first frame builds the scene (at the first run only); the library
    // renders into two buffers by turns, and the second frame touches the other.
    for (int warmUp = 0; warmUp < 2; ++warmUp)
        if (!singleFrame(h, buf, &d)) {
            state.SkipWithError("frame failed");
            return;
        }
    for (auto _ : state) {
        if (!singleFrame(h, buf, &d)) {
            state.SkipWithError("frame failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * d.bytes());
}
BENCHMARK(BM_LibrarySingleFrameLargeSensor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Library::unload();
    return 0;
}

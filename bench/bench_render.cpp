// Speed of the display stretch and the single-frame render operations on
// synthetic star fields: the table builder, the 16-bit stretch on one thread
// and on all cores, the banded VNG demosaic against one whole-frame call, the
// histogram count, the thumbnail reduction, and the whole capture render.
//
// Every benchmark reports, from the same run:
//   floor_ms  the best of several memcpy calls of its input bytes (one thread),
//   x_floor   its mean time per iteration divided by that floor,
//   threads   the OpenCV worker threads it ran with, cores the machine's cores.
// Timing is wall-clock (manual), since the work runs on worker threads.

#include <benchmark/benchmark.h>

#include "image/renderOps.h"
#include "image/stretch.h"
#include "syntheticFrames.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Best of a few single-threaded copies of `bytes` bytes, in seconds.
double memcpyFloor(const void* src, size_t bytes)
{
    static std::vector<uint8_t> dst;
    if (dst.size() < bytes)
        dst.assign(bytes, 1);  // touched once, so page faults stay out of the floor
    double best = 1e9;
    for (int i = 0; i < 7; ++i) {
        const auto t0 = Clock::now();
        std::memcpy(dst.data(), src, bytes);
        benchmark::ClobberMemory();
        best = std::min(best, seconds(t0, Clock::now()));
    }
    return best;
}

// Runs cv::parallel_for_ with n threads (0: all) for the life of the object.
struct Threads {
    explicit Threads(int n)
    {
        cv::setNumThreads(n > 0 ? n : -1);
        used = cv::getNumThreads();
    }
    ~Threads() { cv::setNumThreads(-1); }
    int used = 1;
};

// Times each iteration of body on the wall clock and reports the counters.
template <typename F>
void timed(benchmark::State& state, double floor, int threads, F&& body)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        body();
        benchmark::ClobberMemory();
        const double t = seconds(t0, Clock::now());
        state.SetIterationTime(t);
        total += t;
    }
    const double mean = total / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["x_floor"] = mean / floor;
    state.counters["threads"] = threads;
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

// --- frames (built once) ----------------------------------------------------

struct MonoFrame {
    int width = 9576, height = 6388;
    std::vector<uint8_t> bytes;
    MonoFrame()
    {
        synth::StarField f;
        f.width = width;
        f.height = height;
        f.stars = 6000;
        f.seed = 11;
        bytes = synth::starField16LE(f);
    }
};
const MonoFrame& monoFrame()
{
    static const MonoFrame frame;
    return frame;
}

// A 26-megapixel colour sensor: 16-bit raw mosaic, and its stretched 8-bit form.
struct ColourFrame {
    int width = 6248, height = 4176;
    std::vector<uint8_t> bytes;
    cv::Mat bayer8;
    std::vector<uint8_t> lut;
    ColourFrame()
    {
        synth::StarField f;
        f.width = width;
        f.height = height;
        f.stars = 3000;
        f.seed = 12;
        f.bayerPattern = 3;
        f.red = 1.2;
        f.blue = 0.8;
        bytes = synth::starField16LE(f);
        lut.resize(stretch::kLutSize);
        stretch::buildLut(lut.data(), 8000, 600);
        bayer8.create(height, width, CV_8UC1);
        stretch::stretch16(bytes.data(), size_t(width) * height, lut.data(), bayer8.data);
    }
};
const ColourFrame& colourFrame()
{
    static const ColourFrame frame;
    return frame;
}

// --- benchmarks ---------------------------------------------------------------

void BM_BuildLut(benchmark::State& state)
{
    std::vector<uint8_t> lut(stretch::kLutSize), src(stretch::kLutSize, 3);
    const double floor = memcpyFloor(src.data(), src.size());
    uint16_t black = 0;
    timed(state, floor, 1, [&] {
        black = uint16_t((black + 97) % 5000);
        stretch::buildLut(lut.data(), uint16_t(black + 3000), black);
        benchmark::DoNotOptimize(lut.data());
    });
}
BENCHMARK(BM_BuildLut)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Stretch16(benchmark::State& state)
{
    const MonoFrame& f = monoFrame();
    const size_t n = size_t(f.width) * f.height;
    std::vector<uint8_t> lut(stretch::kLutSize), out(n, 0);
    stretch::buildLut(lut.data(), 6000, 800);
    const double floor = memcpyFloor(f.bytes.data(), f.bytes.size());
    Threads threads(int(state.range(0)));
    timed(state, floor, threads.used, [&] { stretch::stretch16(f.bytes.data(), n, lut.data(), out.data()); });
}
BENCHMARK(BM_Stretch16)->Arg(1)->Arg(0)->ArgName("threads(0=all)")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VngWholeFrame(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    cv::Mat out;
    cv::cvtColor(f.bayer8, out, cv::COLOR_BayerBG2BGR_VNG);
    const double floor = memcpyFloor(f.bayer8.data, f.bayer8.total());
    timed(state, floor, 1, [&] { cv::cvtColor(f.bayer8, out, cv::COLOR_BayerBG2BGR_VNG); });
}
BENCHMARK(BM_VngWholeFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VngBanded(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    cv::Mat whole, out;
    double one = 1e9;  // the one-call time, measured in this run for the speed-up
    for (int i = 0; i < 3; ++i) {
        const auto t0 = Clock::now();
        cv::cvtColor(f.bayer8, whole, cv::COLOR_BayerBG2BGR_VNG);
        one = std::min(one, seconds(t0, Clock::now()));
    }
    render::demosaicVngBanded(f.bayer8, out, cv::COLOR_BayerBG2BGR_VNG);
    const double floor = memcpyFloor(f.bayer8.data, f.bayer8.total());
    Threads threads(0);
    double total = 0;
    timed(state, floor, threads.used, [&] {
        const auto t0 = Clock::now();
        render::demosaicVngBanded(f.bayer8, out, cv::COLOR_BayerBG2BGR_VNG);
        total += seconds(t0, Clock::now());
    });
    const double mean = total / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["one_call_ms"] = one * 1e3;
    state.counters["speedup"] = one / mean;
    state.counters["speedup_per_thread"] = one / mean / threads.used;
}
BENCHMARK(BM_VngBanded)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Histogram(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    const size_t n = size_t(f.width) * f.height;
    const double floor = memcpyFloor(f.bytes.data(), f.bytes.size());
    Threads threads(int(state.range(0)));
    uint32_t h[256];
    timed(state, floor, threads.used, [&] {
        render::highByteHistogram(f.bytes.data(), n, h);
        benchmark::DoNotOptimize(h);
    });
}
BENCHMARK(BM_Histogram)->Arg(1)->Arg(0)->ArgName("threads(0=all)")->UseManualTime()->Unit(benchmark::kMillisecond);

// The thumbnail of the full colour frame; the grey variant is what a mono
// capture takes (one channel reduced, repeated into three).
void BM_Thumbnail(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    const bool colour = state.range(0) != 0;
    cv::Mat src;
    if (colour)
        cv::cvtColor(f.bayer8, src, cv::COLOR_BayerBG2BGR);
    else
        src = f.bayer8;
    cv::Mat thumb(render::kThumbnailHeight, render::kThumbnailWidth, CV_8UC3);
    const double floor = memcpyFloor(src.data, src.total() * src.elemSize());
    Threads threads(0);
    timed(state, floor, threads.used, [&] { render::areaReduce(src, thumb); });
}
BENCHMARK(BM_Thumbnail)->Arg(1)->Arg(0)->ArgName("colour")->UseManualTime()->Unit(benchmark::kMillisecond);

// For comparison: OpenCV's own area resize of the colour frame.
void BM_ThumbnailOpenCvArea(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    cv::Mat src, thumb(render::kThumbnailHeight, render::kThumbnailWidth, CV_8UC3);
    cv::cvtColor(f.bayer8, src, cv::COLOR_BayerBG2BGR);
    const double floor = memcpyFloor(src.data, src.total() * src.elemSize());
    Threads threads(0);
    timed(state, floor, threads.used, [&] { cv::resize(src, thumb, thumb.size(), 0, 0, cv::INTER_AREA); });
}
BENCHMARK(BM_ThumbnailOpenCvArea)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole capture render of the 26-megapixel frame: stretch with the
// histogram, conversion, thumbnail. Arg 0: grey (no demosaic); 1: VNG; 2:
// bilinear (binned colour).
void BM_CaptureRender(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    static const int codes[] = {cv::COLOR_GRAY2BGR, cv::COLOR_BayerBG2BGR_VNG, cv::COLOR_BayerBG2BGR};
    render::CaptureJob job;
    job.frame = f.bytes.data();
    job.width = uint32_t(f.width);
    job.height = uint32_t(f.height);
    job.lut = f.lut.data();
    job.conversion = codes[state.range(0)];
    render::CaptureTargets out;
    render::renderCapture(job, out);  // the buffers exist from the first frame on
    const double floor = memcpyFloor(f.bytes.data(), f.bytes.size());
    Threads threads(0);
    timed(state, floor, threads.used, [&] { render::renderCapture(job, out); });
}
BENCHMARK(BM_CaptureRender)
    ->DenseRange(0, 2)
    ->ArgName("grey0_vng1_bilinear2")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

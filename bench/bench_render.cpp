// Speed of the display stretch and the single-frame render operations on
// synthetic frames: the table builder, the program's stretch (the plain pass
// and the capture render's pass with the histogram) on star fields and on
// uniform random samples, the banded VNG demosaic against one whole-frame
// call, the histogram count, the thumbnail reduction, the view's reduction
// to the window, and the whole capture render.
//
// Every benchmark reports, from the same run:
//   floor_ms  the best memcpy of its input bytes on the same number of
//             threads (stripes of 1 MiB on the OpenCV workers when more than
//             one), one copy timed after each timed iteration, so that the
//             floor sees the same machine load as the code;
//   x_floor   its mean time per iteration divided by that floor;
//   target    where a target holds, the largest x_floor (or speed-up per
//             thread, for the VNG) that meets it: bench/check reads it;
//   threads   the OpenCV worker threads it ran with, cores the machine's cores.
// Timing is wall-clock (manual), since the work runs on worker threads.

#include <benchmark/benchmark.h>

#include "image/parallelStripes.h"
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

// One copy of `bytes` bytes from src on the current OpenCV threads, in seconds.
double floorCopy(const void* src, size_t bytes)
{
    static std::vector<uint8_t> dst;
    if (dst.size() < bytes)
        dst.assign(bytes, 1);  // touched once, so page faults stay out of the floor
    const auto* from = static_cast<const uint8_t*>(src);
    const auto t0 = Clock::now();
    if (cv::getNumThreads() <= 1)
        std::memcpy(dst.data(), from, bytes);
    else
        stripes::forEach(bytes, size_t(1) << 20,
                         [&](size_t b, size_t e) { std::memcpy(dst.data() + b, from + b, e - b); });
    benchmark::ClobberMemory();
    return seconds(t0, Clock::now());
}

// Times each iteration of body on the wall clock, a floor copy of floorBytes
// at floorSrc after each, and reports the counters; target 0 sets none.
// idleMs > 0: that long idle, untimed, before each iteration and before each
// floor copy (and no floor copies beforehand).
template <typename F>
void timed(benchmark::State& state, const void* floorSrc, size_t floorBytes, double target, F&& body, int idleMs = 0)
{
    const int threads = cv::getNumThreads();
    const auto idle = [idleMs] {
        if (idleMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
    };
    double floor = 1e9;
    for (int i = 0; i < (idleMs > 0 ? 0 : 3); ++i)
        floor = std::min(floor, floorCopy(floorSrc, floorBytes));
    double total = 0;
    for (auto _ : state) {
        if (idleMs > 0) {
            state.PauseTiming();
            idle();
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        body();
        benchmark::ClobberMemory();
        const double t = seconds(t0, Clock::now());
        state.SetIterationTime(t);
        total += t;
        state.PauseTiming();
        idle();
        floor = std::min(floor, floorCopy(floorSrc, floorBytes));
        state.ResumeTiming();
    }
    const double mean = total / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["x_floor"] = mean / floor;
    if (target > 0)
        state.counters["target"] = target;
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

// The same size of uniform random samples over the whole range: the worst
// case for the histogram, whose high bytes then spread over every bin.
const std::vector<uint8_t>& uniformFrame()
{
    static const std::vector<uint8_t> bytes = [] {
        const MonoFrame& m = monoFrame();
        std::vector<uint8_t> b(m.bytes.size());
        uint64_t x = 88172645463325252ull;
        for (size_t i = 0; i + 8 <= b.size(); i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(b.data() + i, &x, 8);
        }
        return b;
    }();
    return bytes;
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
    Threads threads(1);
    uint16_t black = 0;
    timed(state, src.data(), src.size(), 0, [&] {
        black = uint16_t((black + 97) % 5000);
        stretch::buildLut(lut.data(), uint16_t(black + 3000), black);
        benchmark::DoNotOptimize(lut.data());
    });
}
BENCHMARK(BM_BuildLut)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Preparing a table for the frame passes (once per frame): finding its two
// points and checking every entry. Tables with the black point low and high.
void BM_PrepareLut(benchmark::State& state)
{
    std::vector<uint8_t> lut(stretch::kLutSize), src(stretch::kLutSize, 3);
    const uint16_t black = uint16_t(state.range(0));
    stretch::buildLut(lut.data(), uint16_t(std::min(65535, black + 3000)), black);
    Threads threads(1);
    timed(state, src.data(), src.size(), 0, [&] { benchmark::DoNotOptimize(stretch::prepare(lut.data())); });
}
BENCHMARK(BM_PrepareLut)->Arg(800)->Arg(62000)->ArgName("black")->UseManualTime()->Unit(benchmark::kMicrosecond);

// The program's stretch of a 61-megapixel frame, as the program calls it:
// the table prepared for the frame, then the parallel passes. Args: samples
// (0 star field, 1 uniform), threads (1 or 0 = all), histogram (0:
// stretch16, the pass without it; 1: render::stretchCounted, which prepares
// the table and runs stretch::stretchFrame with the histogram, as the capture
// render does for a grey frame).
// Targets: 1.6 (1 thread) and 1.2 (all) x memcpy without the histogram, 2 and
// 1.5 with it.
void BM_ProgramStretch(benchmark::State& state)
{
    const MonoFrame& m = monoFrame();
    const std::vector<uint8_t>& bytes = state.range(0) ? uniformFrame() : m.bytes;
    const size_t n = size_t(m.width) * m.height;
    std::vector<uint8_t> lut(stretch::kLutSize);
    stretch::buildLut(lut.data(), 6000, 800);
    cv::Mat out(m.height, m.width, CV_8UC1, cv::Scalar(0));
    Threads threads(int(state.range(1)));
    const bool counted = state.range(2) != 0;
    const double target = counted ? (threads.used == 1 ? 2.0 : 1.5) : (threads.used == 1 ? 1.6 : 1.2);
    uint32_t hist[256];
    timed(state, bytes.data(), bytes.size(), target, [&] {
        if (counted)
            render::stretchCounted(bytes.data(), lut.data(), out, hist);
        else
            stretch::stretch16(bytes.data(), n, lut.data(), out.data);
    });
}
BENCHMARK(BM_ProgramStretch)
    ->ArgsProduct({{0, 1}, {1, 0}, {0, 1}})
    ->ArgNames({"uniform", "threads", "hist"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One cv::cvtColor VNG call on the whole 26-megapixel mosaic, on one thread:
// the reference of the banded demosaic. OpenCV runs this call on the calling
// thread alone whatever its thread count, so one thread is what it always
// takes.
void BM_VngWholeFrame(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    cv::Mat out;
    cv::cvtColor(f.bayer8, out, cv::COLOR_BayerBG2BGR_VNG);
    Threads threads(1);
    timed(state, f.bayer8.data, f.bayer8.total(), 0, [&] { cv::cvtColor(f.bayer8, out, cv::COLOR_BayerBG2BGR_VNG); });
}
BENCHMARK(BM_VngWholeFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The banded demosaic on all cores. After each timed iteration, untimed, one
// whole-frame call on one thread and the floor copy: the speed-up (the
// banding's gain) is the ratio of the whole-frame calls' mean to the banded
// mean, both under the same load.
void BM_VngBanded(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    // Both outputs made before the timing: a first call's page faults would
    // cost more than the demosaic.
    cv::Mat whole, out;
    cv::cvtColor(f.bayer8, whole, cv::COLOR_BayerBG2BGR_VNG);
    render::demosaicVngBanded(f.bayer8, out, cv::COLOR_BayerBG2BGR_VNG);
    Threads threads(0);
    double floor = 1e9, one = 0, total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        render::demosaicVngBanded(f.bayer8, out, cv::COLOR_BayerBG2BGR_VNG);
        benchmark::ClobberMemory();
        const double t = seconds(t0, Clock::now());
        state.SetIterationTime(t);
        total += t;
        state.PauseTiming();
        cv::setNumThreads(1);
        const auto t1 = Clock::now();
        cv::cvtColor(f.bayer8, whole, cv::COLOR_BayerBG2BGR_VNG);
        benchmark::ClobberMemory();
        one += seconds(t1, Clock::now());
        cv::setNumThreads(threads.used);
        floor = std::min(floor, floorCopy(f.bayer8.data, f.bayer8.total()));
        state.ResumeTiming();
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["x_floor"] = total / n / floor;
    state.counters["one_call_ms"] = one / n * 1e3;
    state.counters["speedup"] = one / total;
    state.counters["speedup_per_thread"] = one / total / threads.used;
    state.counters["target"] = 0.6;  // speed-up per thread
    state.counters["threads"] = threads.used;
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}
BENCHMARK(BM_VngBanded)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Histogram(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    const size_t n = size_t(f.width) * f.height;
    Threads threads(int(state.range(0)));
    uint32_t h[256];
    timed(state, f.bytes.data(), f.bytes.size(), 0, [&] {
        render::highByteHistogram(f.bytes.data(), n, h);
        benchmark::DoNotOptimize(h);
    });
}
BENCHMARK(BM_Histogram)->Arg(1)->Arg(0)->ArgName("threads(0=all)")->UseManualTime()->Unit(benchmark::kMillisecond);

// The thumbnail of the full colour frame; the grey variant is what a mono
// capture takes (one channel reduced, repeated into three), the 32-bit one
// what the render gives when it draws into a 32-bit picture (bytes B, G, R,
// 255; the fourth dropped). Args: colour (0 grey, 1 colour, 2 32-bit colour),
// threads (1 or 0 = all). Target on one thread: 1.5 x memcpy of the input.
void BM_Thumbnail(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    cv::Mat src;
    if (state.range(0) == 0) {
        src = f.bayer8;
    } else {
        cv::cvtColor(f.bayer8, src, cv::COLOR_BayerBG2BGR);
        if (state.range(0) == 2)
            cv::cvtColor(src, src, cv::COLOR_BGR2BGRA);
    }
    cv::Mat thumb(render::kThumbnailHeight, render::kThumbnailWidth, CV_8UC3);
    Threads threads(int(state.range(1)));
    timed(state, src.data, src.total() * src.elemSize(), threads.used == 1 ? 1.5 : 0,
          [&] { render::areaReduce(src, thumb); });
}
BENCHMARK(BM_Thumbnail)
    ->ArgsProduct({{1, 0, 2}, {1, 0}})
    ->ArgNames({"colour", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The image view fit to the window: the 26-megapixel grey frame (what a mono
// capture shows) and the 32-bit picture of it reduced to 1628 x 1024 (a
// factor of about 3.8 to 4.1, not whole), on all threads. Arg: channels (1 or
// 4). Reported only.
void BM_ViewReduce(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    cv::Mat src = f.bayer8;
    if (state.range(0) == 4) {
        cv::cvtColor(f.bayer8, src, cv::COLOR_BayerBG2BGR);
        cv::cvtColor(src, src, cv::COLOR_BGR2BGRA);
    }
    cv::Mat view(1024, 1628, CV_8UC(src.channels()));
    Threads threads(0);
    render::areaReduce(src, view);  // the workers' buffers exist from the first frame on
    timed(state, src.data, src.total() * src.elemSize(), 0, [&] { render::areaReduce(src, view); });
}
BENCHMARK(BM_ViewReduce)->Arg(1)->Arg(4)->ArgName("channels")->UseManualTime()->Unit(benchmark::kMillisecond);

// For comparison: OpenCV's own area resize of the colour frame.
void BM_ThumbnailOpenCvArea(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    cv::Mat src, thumb(render::kThumbnailHeight, render::kThumbnailWidth, CV_8UC3);
    cv::cvtColor(f.bayer8, src, cv::COLOR_BayerBG2BGR);
    Threads threads(0);
    timed(state, src.data, src.total() * src.elemSize(), 0,
          [&] { cv::resize(src, thumb, thumb.size(), 0, 0, cv::INTER_AREA); });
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
    Threads threads(0);
    timed(state, f.bytes.data(), f.bytes.size(), 0, [&] { render::renderCapture(job, out); });
}
BENCHMARK(BM_CaptureRender)
    ->DenseRange(0, 2)
    ->ArgName("grey0_vng1_bilinear2")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The binned colour render of the 26-megapixel mosaic by itself (what
// BM_CaptureRender/2 runs), against the memcpy of the 16-bit frame on as many
// threads: the stretch, the banded demosaic and the thumbnail in one pass,
// with the effective-area box drawn on each row in it when boxed is 1. Args:
// threads (1 or 0 = all), boxed. Target on all threads, nothing drawn: 3 x
// memcpy (the 2 ms of the frame-to-screen budget the render may take).
void BM_ColourRender(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    render::CaptureJob job;
    job.frame = f.bytes.data();
    job.width = uint32_t(f.width);
    job.height = uint32_t(f.height);
    job.lut = f.lut.data();
    job.conversion = cv::COLOR_BayerBG2BGR;
    job.drawEffectiveArea = state.range(1) != 0;
    job.effectiveArea = {40, 30, uint32_t(f.width - 80), uint32_t(f.height - 60)};
    Threads threads(int(state.range(0)));
    render::CaptureTargets out;
    render::renderCapture(job, out);  // the buffers exist from the first frame on
    timed(state, f.bytes.data(), f.bytes.size(), threads.used > 1 && !job.drawEffectiveArea ? 3.0 : 0,
          [&] { render::renderCapture(job, out); });
}
BENCHMARK(BM_ColourRender)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"threads", "boxed"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The capture render of the 26-megapixel frame fit to a 1628 x 1024 view, as
// the window runs it: the picture, the histogram, the thumbnail and the view's
// exact reduction. Colour 0: the plain grey, reduced to the thumbnail and the
// view in one read; 1: the binned colour pass, reduced to both from its rows,
// its picture left for the paint to make where it needs it (fit: nowhere).
// idle 1: 200 ms of idle before each timed render
// and before each floor copy, as a frame comes after an exposure; the cores
// and caches come back cold from an idle wait, more so on a shared virtual
// machine. Reported only.
void BM_FitRender(benchmark::State& state)
{
    const ColourFrame& f = colourFrame();
    const bool colour = state.range(0) != 0, idle = state.range(1) != 0;
    render::CaptureJob job;
    job.frame = f.bytes.data();
    job.width = uint32_t(f.width);
    job.height = uint32_t(f.height);
    job.lut = f.lut.data();
    job.conversion = colour ? cv::COLOR_BayerBG2BGR : cv::COLOR_GRAY2BGR;
    render::CaptureTargets out;
    cv::Mat view(1024, 1628, colour ? CV_8UC4 : CV_8UC1);
    out.viewReduced = view;
    out.deferPicture = colour;
    const auto render = [&] { render::renderCapture(job, out); };
    render();  // the buffers exist from the first frame on
    Threads threads(0);
    timed(state, f.bytes.data(), f.bytes.size(), 0, render, idle ? 200 : 0);
}
// Ten renders a repetition after the idle pauses: each costs 400 ms of waiting.
BENCHMARK(BM_FitRender)
    ->ArgsProduct({{0, 1}, {0}})
    ->ArgNames({"colour", "idle"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitRender)
    ->ArgsProduct({{0, 1}, {1}})
    ->ArgNames({"colour", "idle"})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

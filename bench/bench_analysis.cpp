// Speed of the frame analysis on synthetic star fields: region statistics of
// a whole 26-megapixel frame (one thread and all cores) against OpenCV's
// meanStdDev plus minMaxLoc, the overscan calibration shift of that frame,
// and the focus assistant's work per focus strip (stretch of the strip, the
// shown window, the enlarged star and its measure).
//
// Every benchmark reports, from the same run:
//   floor_ms  the best of several memcpy passes over its input bytes, on the
//             benchmark's own thread count,
//   x_floor   its mean time per iteration divided by that floor,
//   threads   the OpenCV worker threads it ran with, cores the machine's cores.
// Timing is wall-clock (manual), since the work runs on worker threads.

#include <benchmark/benchmark.h>

#include "image/focusMeasure.h"
#include "image/parallelStripes.h"
#include "image/regionStats.h"
#include "image/stretch.h"
#include "syntheticFrames.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Best of a few copies of `bytes` bytes, in seconds, on as many OpenCV threads
// as the benchmark runs with (stripes of 1 MiB), so that a parallel pass is
// held against a parallel copy.
double memcpyFloor(const void* src, size_t bytes)
{
    static std::vector<uint8_t> dst;
    if (dst.size() < bytes)
        dst.assign(bytes, 1);  // touched once, so page faults stay out of the floor
    const auto* from = static_cast<const uint8_t*>(src);
    double best = 1e9;
    for (int i = 0; i < 7; ++i) {
        const auto t0 = Clock::now();
        if (cv::getNumThreads() > 1)
            stripes::forEach(bytes, size_t(1) << 20,
                             [&](size_t b, size_t e) { std::memcpy(dst.data() + b, from + b, e - b); });
        else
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

// A 26-megapixel mono frame with a bias of about 1000 (built once).
struct Frame {
    uint32_t width = 6248, height = 4176;
    std::vector<uint8_t> bytes;
    Frame()
    {
        synth::StarField f;
        f.width = int(width);
        f.height = int(height);
        f.stars = 3000;
        f.seed = 21;
        bytes = synth::starField16LE(f);
    }
};
const Frame& frame()
{
    static const Frame f;
    return f;
}

void BM_RegionStats(benchmark::State& state)
{
    const Frame& f = frame();
    const Threads threads(int(state.range(0)));
    const double floor = memcpyFloor(f.bytes.data(), f.bytes.size());
    const Area whole {0, 0, f.width, f.height};
    timed(state, floor, threads.used,
          [&] { benchmark::DoNotOptimize(stats::regionStats(f.bytes.data(), f.width, f.height, whole)); });
}
BENCHMARK(BM_RegionStats)->Arg(1)->Arg(0)->ArgName("threads(0=all)")->UseManualTime()->Unit(benchmark::kMillisecond);

// What the statistics cost as two OpenCV passes, for comparison.
void BM_RegionStatsOpenCv(benchmark::State& state)
{
    const Frame& f = frame();
    const double floor = memcpyFloor(f.bytes.data(), f.bytes.size());
    const cv::Mat img(int(f.height), int(f.width), CV_16UC1, const_cast<uint8_t*>(f.bytes.data()));
    timed(state, floor, cv::getNumThreads(), [&] {
        cv::Scalar mean, sd;
        cv::meanStdDev(img, mean, sd);
        double lo = 0, hi = 0;
        cv::minMaxLoc(img, &lo, &hi);
        benchmark::DoNotOptimize(hi);
    });
}
BENCHMARK(BM_RegionStatsOpenCv)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OverscanCalibration(benchmark::State& state)
{
    const Frame& f = frame();
    const Threads threads(0);
    std::vector<uint8_t> work(f.bytes);
    const double floor = memcpyFloor(f.bytes.data(), f.bytes.size());
    const Area overscan {0, 0, 32, f.height};
    uint16_t level = 1000;
    timed(state, floor, threads.used, [&] {
        // Alternating levels, so that each pass really moves every sample.
        level = level == 1000 ? 1100 : 1000;
        benchmark::DoNotOptimize(stats::calibrateToLevel(work.data(), work.data(), f.width, f.height, overscan, level));
    });
}
BENCHMARK(BM_OverscanCalibration)->UseManualTime()->Unit(benchmark::kMillisecond);

// One focus strip of the 26 MP sensor: 6248 x 200.
void BM_FocusStrip(benchmark::State& state)
{
    const Frame& f = frame();
    const Threads threads(int(state.range(0)));
    const uint32_t w = f.width, h = focus::kStripRows;
    const uint8_t* strip = f.bytes.data() + size_t(w) * 1000 * 2;
    const double floor = memcpyFloor(strip, size_t(w) * h * 2);
    std::vector<uint8_t> lut(stretch::kLutSize);
    stretch::buildLut(lut.data(), 65535, 0);
    cv::Mat grey(int(h), int(w), CV_8UC1);
    FocusStats s;
    timed(state, floor, threads.used, [&] {
        stretch::stretch16(strip, size_t(w) * h, lut.data(), grey.data);
        const focus::StripWindow win = focus::stripWindow(3000, 1, w);
        cv::Mat window;
        cv::cvtColor(grey(cv::Rect(win.x0, 0, win.width, int(h))), window, cv::COLOR_GRAY2BGR);
        benchmark::DoNotOptimize(focus::analyseStar(window, 400, 100, false, s));
    });
}
BENCHMARK(BM_FocusStrip)->Arg(1)->Arg(0)->ArgName("threads(0=all)")->UseManualTime()->Unit(benchmark::kMicrosecond);

// The measure alone on the enlarged 249 x 249 star.
void BM_MeasureStar(benchmark::State& state)
{
    const Threads threads(1);
    cv::Mat star(249, 249, CV_8UC1);
    for (int y = 0; y < 249; ++y)
        for (int x = 0; x < 249; ++x)
            star.at<uint8_t>(y, x) =
                uint8_t(10 + 200 * std::exp(-((x - 124.0) * (x - 124.0) + (y - 124.0) * (y - 124.0)) / 800.0));
    const double floor = memcpyFloor(star.data, size_t(249) * 249);
    FocusStats s;
    timed(state, floor, 1, [&] { benchmark::DoNotOptimize(focus::measureStar(star, s)); });
}
BENCHMARK(BM_MeasureStar)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

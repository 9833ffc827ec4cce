// The plan executor's frame work on a full 16-bit frame of a large sensor:
// bias or dark subtraction, adding a frame to the average and forming the
// average, each against a memcpy of the frame in the same run.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "planner/planFrames.h"

namespace {

// About 61.2 million pixels, so one 16-bit frame is about 122 MB.
constexpr int kWidth = 9576, kHeight = 6388;

// Uniform random samples from 200 to 3999, since the upper bound of fill is exclusive. A fixed
// seed gives the same frame on every run.
cv::Mat starField(int seed)
{
    cv::Mat m(kHeight, kWidth, CV_16UC1);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 200, 4000);
    return m;
}

// Best of seven single-threaded copies of the frame, milliseconds.
double floorMs(const cv::Mat& frame)
{
    // The vector is zero-filled here, so its pages are already touched before the first timed
    // copy.
    std::vector<uint8_t> dst(frame.total() * frame.elemSize());
    double best = 1e9;
    for (int i = 0; i < 7; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(dst.data(), frame.data, dst.size());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Takes the floor once, before the loop, with a plain memcpy on the calling thread whatever the
// benchmark's argument. floorOf must therefore have the byte size of the frame that work handles.
template <typename F>
void timed(benchmark::State& state, const cv::Mat& floorOf, F&& work)
{
    cv::setNumThreads(int(state.range(0)));
    const double floor = floorMs(floorOf);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        benchmark::ClobberMemory();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        total += ms;
        // SetIterationTime expects seconds, while total stays in milliseconds like the floor.
        state.SetIterationTime(ms / 1000);
    }
    state.counters["floor_ms"] = floor;
    // Mean over floor: 300 ms in 10 iterations against a 20 ms floor gives 1.5.
    state.counters["x_floor"] = total / double(state.iterations()) / floor;
    state.counters["threads"] = cv::getNumThreads();
    // The thread count is process-wide, so it is reset for the next benchmark, after the counter
    // has read it.
    cv::setNumThreads(-1);
}

void BM_Subtract(benchmark::State& state)
{
    const cv::Mat source = starField(1), bias = starField(2);
    // A plain cv::Mat copy would share its pixels with source; the clone keeps the floor's input
    // separate from the frame being worked on.
    cv::Mat frame = source.clone();
    timed(state, source, [&] { subtractClamped(frame, bias); });
}

void BM_Accumulate(benchmark::State& state)
{
    const cv::Mat frame = starField(3);
    // The accumulator carries over from one iteration to the next.
    cv::Mat acc = cv::Mat::zeros(kHeight, kWidth, CV_32FC1);
    timed(state, frame, [&] { accumulateFrame(acc, frame); });
}

void BM_Average(benchmark::State& state)
{
    const cv::Mat frame = starField(4);
    cv::Mat acc = cv::Mat::zeros(kHeight, kWidth, CV_32FC1), out;
    accumulateFrame(acc, frame);
    // An untimed first call, so that out's first allocation stays outside the timing.
    averageFrames(acc, 20, out);
    timed(state, frame, [&] { averageFrames(acc, 20, out); });
}

}  // namespace

BENCHMARK(BM_Subtract)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Accumulate)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Average)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

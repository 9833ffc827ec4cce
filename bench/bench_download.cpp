// Hand-over of a downloaded single frame: widening 8-bit samples and filling
// the display and save copies, for a full frame of a large sensor.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/ixState.h"
#include "camera/singleFrame.h"
#include "window/tarvo.h"

namespace {

void storeFrame(benchmark::State& state)
{
    const uint32_t bpp = uint32_t(state.range(0));
    IxState s;
    s.maxWidth = 4144;
    s.maxHeight = 4128;
    if (!allocateFrameBuffers(s, 0)) {
        state.SkipWithError("no memory for the frame buffers");
        return;
    }
    // Touched once, as a running program's buffers are.
    for (FrameBuffer<uint8_t>* b : {&s.rawBuffer, &s.displayBuffer, &s.saveBuffer})
        b->zero();
    const size_t samples = size_t(s.maxWidth) * s.maxHeight;
    std::vector<uint8_t> frame(samples * (bpp / 8));
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i * 131 + (i >> 11));
    for (auto _ : state) {
        // The SDK writes the frame into the raw buffer before every hand-over.
        state.PauseTiming();
        std::memcpy(s.rawBuffer.get(), frame.data(), frame.size());
        s.imageX = s.maxWidth;
        s.imageY = s.maxHeight;
        s.imageBpp = bpp;
        s.imageChannels = 1;
        state.ResumeTiming();
        benchmark::DoNotOptimize(storeSingleFrame(s, true));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(samples * 2));
}

void widenOnly(benchmark::State& state)
{
    const size_t n = size_t(4144) * 4128;
    std::vector<uint8_t> src(n, 7), dst(2 * n);
    for (auto _ : state) {
        widen8To16(src.data(), dst.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(2 * n));
}

}  // namespace

BENCHMARK(storeFrame)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(widenOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

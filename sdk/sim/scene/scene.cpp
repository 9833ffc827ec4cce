#include "scene/scene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KAVRIN_SCENE_X86 1
#endif

#include "scene/sceneModel.h"

namespace kavrin_sim {

namespace {

// Light below this many electrons per second per pixel is left out of a star's
// stamp; far below the noise of any exposure the camera can take.
constexpr double kStampThresholdE = 0.005;
constexpr int kMaxStampRadius = 200;
// Light below this many electrons per pixel in a frame is not drawn.
constexpr double kFrameThresholdE = 0.002;

// Work below this many sensor pixels is not worth waking threads for.
constexpr uint64_t kPixelsPerThread = 65536;

unsigned availableCpus()
{
    // The affinity mask, not the machine's size: a benchmark pinned to two
    // cores should get two workers.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return unsigned(std::min(n, 32));
    }
    return std::max(1u, std::min(32u, std::thread::hardware_concurrency()));
}

// Runs body(worker) on `workers` threads, the calling one included. When a
// thread cannot be started its share is done by the others.
template <class Body>
void runOnWorkers(unsigned workers, Body&& body)
{
    std::vector<std::thread> threads;
    if (workers > 1) {
        threads.reserve(workers - 1);
        for (unsigned i = 1; i < workers; ++i) {
            try {
                threads.emplace_back([&body, i] { body(i); });
            } catch (...) {
                break;
            }
        }
    }
    body(0u);
    for (auto& t : threads)
        t.join();
}

struct Stamp {
    uint32_t x0 = 0, y0 = 0;  // top-left corner in full-frame pixels
    uint32_t w = 0, h = 0;
    size_t offset = 0;  // into Impl::stampPool, row-major, electrons per second
    float colour[3] = {1, 1, 1};
    double starX = 0, starY = 0, fluxE = 0;
};

// The box of a stamp whose light is worth drawing in one frame.
struct FrameStar {
    uint32_t stamp = 0;
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open, full-frame pixels
};

// Per-thread buffers of one band of rows.
struct RowScratch {
    std::vector<float> extra;
    std::vector<float> value;
    std::vector<uint16_t> row;
    std::vector<uint32_t> acc;
    std::vector<uint16_t> accCount;                 // sub-pixels inside the sensor, per binned pixel
    std::vector<float> lam, flat, lamBin, binBase;  // the per-pixel path's rows
    std::vector<const FrameStar*> bandStars;
    std::vector<std::pair<uint32_t, uint32_t>> spans;  // lit columns of a row, half-open
};

// What one frame needs to know, fixed before the pixels are drawn.
struct FrameConsts {
    float bias = 0;      // ADU
    float g = 0;         // ADU per electron
    float readAdu = 0;   // read noise in ADU
    float fullWell = 0;  // electrons
    float exposureS = 0;
    float hotScale = 0;   // hot pixel rate at 0 C -> electrons in this frame
    bool lightOn = true;  // shutter open
    bool colour = false;
    int pattern = 0;
    uint32_t adcStep = 1;      // 16-bit samples come in steps of this (1 << (16 - ADC bits))
    bool biasPattern = false;  // column and row offsets to add
    float serialWell = 0;      // electrons, charge binning
};

// Sampler of the pixels that receive only sky and dark current, by far the
// most of a frame; one per filter colour.
struct BackgroundClass {
    enum Mode { PoissonTable, CombinedNormal, General } mode = General;
    float lambda = 0;        // electrons
    float mean = 0, sd = 0;  // ADU, CombinedNormal
    // PoissonTable: k is the first index with u < threshold[k], u being the
    // top 16 random bits of the pixel (the last threshold lies above every u,
    // so the search needs no bound); guide[u >> 8] is where it may start.
    std::vector<uint32_t> threshold;
    uint16_t guide[256] = {};
    // Thresholds below the top of the 16-bit range: for a small mean they are
    // few, and comparing against them is cheaper than a table look-up.
    uint32_t activeThresholds = 0;
    // The same inversion for every value of the top 16 bits: the count of
    // electrons (at most 255, the tables are shorter) at countOffset in the
    // frame's count table (ClassCounts).
    size_t countOffset = 0;
};

// Electron counts of the PoissonTable classes, one 65536-entry slice per
// filter colour in one block, so a vector gather can pick the slice per
// column. Three bytes of padding let a 32-bit gather read the last entry.
struct ClassCounts {
    static constexpr size_t kSlice = 65536;
    std::vector<uint8_t> counts = std::vector<uint8_t>(3 * kSlice + 4, 0);
    float lambda[3] = {-1, -1, -1};  // what each slice was filled for
};

// Rounds and clips to the 16-bit range. The vector loop of quantiseRow and
// this scalar form give the same result for every input.
inline uint16_t quantise(float v)
{
    v = v + 0.5f;
    v = v > 0.0f ? v : 0.0f;
    v = v < 65535.0f ? v : 65535.0f;
    return uint16_t(int32_t(v));
}

void quantiseRow(const float* src, uint32_t n, uint16_t* dst)
{
    uint32_t i = 0;
#if KAVRIN_SCENE_X86
    const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps(), top = _mm_set1_ps(65535.0f);
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
    for (; i + 8 <= n; i += 8) {
        // max/min take the second operand for NaN, as the scalar form does.
        __m128 a = _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_loadu_ps(src + i), half), zero), top);
        __m128 b = _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_loadu_ps(src + i + 4), half), zero), top);
        // No unsigned 32-to-16 pack in SSE2: shift to signed, pack, shift back.
        const __m128i ia = _mm_sub_epi32(_mm_cvttps_epi32(a), bias);
        const __m128i ib = _mm_sub_epi32(_mm_cvttps_epi32(b), bias);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_xor_si128(_mm_packs_epi32(ia, ib), flip));
    }
#endif
    for (; i < n; ++i)
        dst[i] = quantise(src[i]);
}

// The same, then down to the ADC's resolution: a multiple of step, rounded
// to nearest (step is a power of two, so the division is exact).
void quantiseRowStep(const float* src, uint32_t n, uint16_t* dst, uint32_t step)
{
    if (step <= 1) {
        quantiseRow(src, n, dst);
        return;
    }
    const float inv = 1.0f / float(step);
    const uint32_t top = 65535u / step;
    uint32_t i = 0;
#if KAVRIN_SCENE_X86
    const __m128 invV = _mm_set1_ps(inv), half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
    const __m128 topV = _mm_set1_ps(float(top));
    const int shift = __builtin_ctz(step);
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
    for (; i + 8 <= n; i += 8) {
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(src + i), invV), half), zero), topV);
        const __m128 b =
            _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(src + i + 4), invV), half), zero), topV);
        const __m128i ia = _mm_sub_epi32(_mm_slli_epi32(_mm_cvttps_epi32(a), shift), bias);
        const __m128i ib = _mm_sub_epi32(_mm_slli_epi32(_mm_cvttps_epi32(b), shift), bias);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_xor_si128(_mm_packs_epi32(ia, ib), flip));
    }
#endif
    for (; i < n; ++i) {
        float v = src[i] * inv + 0.5f;
        v = v > 0.0f ? v : 0.0f;
        const uint32_t q = v < float(top) ? uint32_t(v) : top;
        dst[i] = uint16_t(q * step);
    }
}

// Random bits of a pixel: 32 of its own from a hash of its column and the
// row's two seeds, so the region's left edge does not change what a pixel
// draws and the vector loops can draw eight at a time; a pixel that needs
// more derives them from its 64-bit key, which only the few lit pixels do.
struct RowSeeds {
    uint32_t a, b;
};

inline RowSeeds rowSeeds(uint64_t rowKey)
{
    const uint64_t m = mix64(rowKey ^ 0x6A09E667F3BCC909ull);
    return {uint32_t(m), uint32_t(m >> 32)};
}

constexpr uint32_t kColumnStep = 0x9E3779B9u;
constexpr uint32_t kHashMulA = 0x7FEB352Du;
constexpr uint32_t kHashMulB = 0x846CA68Bu;

inline uint32_t pixelBits(RowSeeds s, uint32_t x)
{
    uint32_t h = x * kColumnStep + s.a;
    h ^= h >> 16;
    h *= kHashMulA;
    h ^= h >> 15;
    h ^= s.b;
    h *= kHashMulB;
    h ^= h >> 16;
    return h;
}

struct PixelRandom {
    uint32_t bits;
    uint64_t key;
    uint64_t more() const { return mix64(key ^ 0xD1B54A32D192ED03ull); }
};

// Value of a pixel that collects lambda electrons on average.
// Kept out of line: the pixel loops call it for the few lit pixels only, and
// inlined it would crowd the loops' registers.
__attribute__((noinline)) float pixelValue(const FrameConsts& fc, float lambda, PixelRandom r, const float* gauss)
{
    const float nRead = gauss[r.bits & 0xFFFF];
    if (lambda < float(kPoissonNormalSwitch)) {
        uint32_t k = 0;
        if (lambda > 0) {
            // The top 16 bits settle most faint pixels: P(0) = exp(-lambda) >
            // 1 - lambda. The rest take 16 more bits and the full inversion.
            const uint32_t hi = r.bits >> 16;
            if (double(hi + 1) * 0x1.0p-16 > 1.0 - double(lambda))
                k = poissonByInversion(lambda, (hi << 16) | uint32_t(r.more() & 0xFFFF));
        }
        return fc.bias + fc.g * std::min(float(k), fc.fullWell) + fc.readAdu * nRead;
    }
    const float sd = std::sqrt(lambda);
    if (lambda + 6 * sd < fc.fullWell)
        return fc.bias + fc.g * lambda + std::sqrt(fc.g * fc.g * lambda + fc.readAdu * fc.readAdu) * nRead;
    // Near full well: shot noise on its own, so the clip acts before read noise.
    float e = lambda + sd * gauss[r.more() & 0xFFFF];
    e = std::clamp(e, 0.0f, fc.fullWell);
    return fc.bias + fc.g * e + fc.readAdu * nRead;
}

BackgroundClass makeBackground(const FrameConsts& fc, float lambda)
{
    BackgroundClass b;
    b.lambda = lambda;
    if (lambda < float(kPoissonNormalSwitch)) {
        b.mode = BackgroundClass::PoissonTable;
        constexpr double scale = 65536.0;
        double p = std::exp(-double(lambda));
        double cdf = p;
        for (uint32_t k = 0; k < 200; ++k) {
            const double t = std::min(std::round(cdf * scale), scale);
            b.threshold.push_back(uint32_t(t));
            if (t >= scale)
                break;
            p *= double(lambda) / (k + 1);
            cdf += p;
        }
        b.threshold.back() = 0xFFFFFFFFu;
        while (b.activeThresholds < b.threshold.size() && b.threshold[b.activeThresholds] < 65536)
            ++b.activeThresholds;
        size_t k = 0;
        for (uint32_t i = 0; i < 256; ++i) {
            while (b.threshold[k] <= (i << 8))
                ++k;
            b.guide[i] = uint16_t(k);
        }
    } else if (lambda + 6 * std::sqrt(lambda) < fc.fullWell) {
        b.mode = BackgroundClass::CombinedNormal;
        b.mean = fc.bias + fc.g * lambda;
        b.sd = std::sqrt(fc.g * fc.g * lambda + fc.readAdu * fc.readAdu);
    }
    return b;
}

// Gives the class its slice of the count table and fills it, unless it
// already holds the counts of this mean (the table depends on nothing else).
void fillCounts(ClassCounts& cc, int colour, BackgroundClass& b)
{
    b.countOffset = size_t(colour) * ClassCounts::kSlice;
    if (b.mode != BackgroundClass::PoissonTable || cc.lambda[colour] == b.lambda)
        return;
    uint8_t* slice = cc.counts.data() + b.countOffset;
    uint32_t from = 0;
    for (size_t k = 0; k < b.threshold.size() && from < ClassCounts::kSlice; ++k) {
        const uint32_t to = uint32_t(std::min<uint64_t>(b.threshold[k], ClassCounts::kSlice));
        if (to > from) {
            std::memset(slice + from, int(k), to - from);
            from = to;
        }
    }
    cc.lambda[colour] = b.lambda;
}

// Poisson count of the background from the top 16 bits (inversion through
// the table, started where the guide says).
inline uint32_t poissonTableCount(const BackgroundClass& b, uint32_t bits)
{
    const uint32_t u = bits >> 16;
    uint32_t k = b.guide[u >> 8];
    while (u >= b.threshold[k])
        ++k;
    return k;
}

// A faintly lit pixel over a Poisson background: the sum of two Poisson
// numbers is Poisson with the summed mean, so the background comes from its
// table and only the extra light is drawn on its own. Most such pixels lie in
// the far wings of stars, where the extra count is settled by one compare.
__attribute__((noinline)) float poissonSplitValue(const FrameConsts& fc, const BackgroundClass& b, float extra,
                                                  PixelRandom r, const float* gauss)
{
    uint32_t k = poissonTableCount(b, r.bits);
    const uint32_t u2 = uint32_t(r.more() >> 32);
    if (double(u2) * 0x1.0p-32 >= 1.0 - double(extra))
        k += poissonByInversion(extra, u2);
    return fc.bias + fc.g * std::min(float(k), fc.fullWell) + fc.readAdu * gauss[r.bits & 0xFFFF];
}

// A pixel with light beyond its background (stars, hot pixels): extra
// electrons on average.
inline float litPixel(const FrameConsts& fc, const BackgroundClass& b, float extra, PixelRandom r, const float* gauss)
{
    if (b.mode == BackgroundClass::PoissonTable && extra < float(kPoissonNormalSwitch))
        return poissonSplitValue(fc, b, extra, r, gauss);
    return pixelValue(fc, b.lambda + extra, r, gauss);
}

// What the background loops need of the two classes of a row segment (even
// and odd columns); the overscan has bias and read noise only.
struct RowBackground {
    enum Kind { Overscan, Counts, Normal, General, CountsByCompare };
    static constexpr uint32_t kMaxCompares = 8;
    Kind kind[2] = {Overscan, Overscan};
    const uint8_t* counts = nullptr;  // ClassCounts block
    uint32_t offset[2] = {0, 0};      // slices of even and odd columns
    float mean[2] = {0, 0}, sd[2] = {0, 0};
    const BackgroundClass* cls[2] = {nullptr, nullptr};

    // Counts classes with few thresholds: how many to compare against
    // (the larger of the two columns'; the shorter list repeats 65536, which
    // no 16-bit value reaches).
    uint32_t compares() const
    {
        if (kind[0] != Counts || kind[1] != Counts)
            return 0;
        const uint32_t n = std::max(cls[0]->activeThresholds, cls[1]->activeThresholds);
        return n <= kMaxCompares ? n : 0;
    }
    uint32_t threshold(uint32_t parity, uint32_t i) const
    {
        return i < cls[parity]->activeThresholds ? cls[parity]->threshold[i] : 65536u;
    }

    void setColumn(uint32_t parity, const BackgroundClass& b, const uint8_t* block)
    {
        cls[parity] = &b;
        counts = block;
        offset[parity] = uint32_t(b.countOffset);
        mean[parity] = b.mean;
        sd[parity] = b.sd;
        kind[parity] = b.mode == BackgroundClass::PoissonTable     ? Counts
                       : b.mode == BackgroundClass::CombinedNormal ? Normal
                                                                   : General;
    }
};

inline uint64_t pixelKey(uint64_t rowKey, uint32_t x)
{
    return rowKey + (uint64_t(x) + 1) * kGolden;
}

// One background pixel. The vector loop below gives the same values: the
// same operations in the same order, in single precision without fused
// multiply-adds.
inline float backgroundPixel(const FrameConsts& fc, const RowBackground& rb, uint32_t x, uint32_t bits, uint64_t rowKey,
                             const float* gauss)
{
    const uint32_t p = x & 1u;
    const float n = gauss[bits & 0xFFFF];
    switch (rb.kind[p]) {
    case RowBackground::Counts: {
        const float k = float(rb.counts[rb.offset[p] + (bits >> 16)]);
        return (fc.bias + fc.g * std::min(k, fc.fullWell)) + fc.readAdu * n;
    }
    case RowBackground::Normal: return rb.mean[p] + rb.sd[p] * n;
    case RowBackground::General:
        return pixelValue(fc, rb.cls[p]->lambda, PixelRandom {bits, pixelKey(rowKey, x)}, gauss);
    default: return fc.bias + fc.readAdu * n;
    }
}

std::atomic<bool> vectorKernelsWanted {true};

#if KAVRIN_SCENE_X86
bool cpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Eight pixels at a time: the hash, the electron count of the top 16 bits
// (a byte gathered from the class's slice) and the read noise of the low 16.
template <int Kind>
__attribute__((target("avx2"))) void backgroundRunAvx2(const FrameConsts& fc, const RowBackground& rb, RowSeeds seeds,
                                                       uint32_t x0, uint32_t n, const float* gauss, float* dst)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i step = _mm256_set1_epi32(int32_t(kColumnStep));
    const __m256i seedA = _mm256_set1_epi32(int32_t(seeds.a)), seedB = _mm256_set1_epi32(int32_t(seeds.b));
    const __m256i mulA = _mm256_set1_epi32(int32_t(kHashMulA)), mulB = _mm256_set1_epi32(int32_t(kHashMulB));
    const __m256i low16 = _mm256_set1_epi32(0xFFFF), lowByte = _mm256_set1_epi32(0xFF);
    const __m256 bias = _mm256_set1_ps(fc.bias), g = _mm256_set1_ps(fc.g);
    const __m256 readAdu = _mm256_set1_ps(fc.readAdu), fullWell = _mm256_set1_ps(fc.fullWell);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(int32_t(x0)), lane);
    const __m256i oddLane = _mm256_cmpeq_epi32(_mm256_and_si256(x, _mm256_set1_epi32(1)), _mm256_set1_epi32(1));
    const __m256i offs =
        _mm256_blendv_epi8(_mm256_set1_epi32(int32_t(rb.offset[0])), _mm256_set1_epi32(int32_t(rb.offset[1])), oddLane);
    const __m256 mean =
        _mm256_blendv_ps(_mm256_set1_ps(rb.mean[0]), _mm256_set1_ps(rb.mean[1]), _mm256_castsi256_ps(oddLane));
    const __m256 sd =
        _mm256_blendv_ps(_mm256_set1_ps(rb.sd[0]), _mm256_set1_ps(rb.sd[1]), _mm256_castsi256_ps(oddLane));
    const int* counts = reinterpret_cast<const int*>(rb.counts);
    // u >= t is u > t - 1; values stay far below the sign bit.
    __m256i below[RowBackground::kMaxCompares];
    const uint32_t compares = Kind == RowBackground::CountsByCompare ? rb.compares() : 0;
    for (uint32_t c = 0; c < compares; ++c)
        below[c] = _mm256_blendv_epi8(_mm256_set1_epi32(int32_t(rb.threshold(0, c)) - 1),
                                      _mm256_set1_epi32(int32_t(rb.threshold(1, c)) - 1), oddLane);
    const __m256i eight = _mm256_set1_epi32(8);
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8, x = _mm256_add_epi32(x, eight)) {
        __m256i h = _mm256_add_epi32(_mm256_mullo_epi32(x, step), seedA);
        h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
        h = _mm256_mullo_epi32(h, mulA);
        h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
        h = _mm256_xor_si256(h, seedB);
        h = _mm256_mullo_epi32(h, mulB);
        h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
        const __m256 noise = _mm256_i32gather_ps(gauss, _mm256_and_si256(h, low16), 4);
        __m256 v;
        if (Kind == RowBackground::Counts || Kind == RowBackground::CountsByCompare) {
            __m256i k;
            if (Kind == RowBackground::CountsByCompare) {
                const __m256i u = _mm256_srli_epi32(h, 16);
                k = _mm256_setzero_si256();
                for (uint32_t c = 0; c < compares; ++c)
                    k = _mm256_sub_epi32(k, _mm256_cmpgt_epi32(u, below[c]));
            } else {
                const __m256i idx = _mm256_add_epi32(_mm256_srli_epi32(h, 16), offs);
                k = _mm256_and_si256(_mm256_i32gather_epi32(counts, idx, 1), lowByte);
            }
            const __m256 level = _mm256_add_ps(bias, _mm256_mul_ps(g, _mm256_min_ps(fullWell, _mm256_cvtepi32_ps(k))));
            v = _mm256_add_ps(level, _mm256_mul_ps(readAdu, noise));
        } else if (Kind == RowBackground::Normal) {
            v = _mm256_add_ps(mean, _mm256_mul_ps(sd, noise));
        } else {
            v = _mm256_add_ps(bias, _mm256_mul_ps(readAdu, noise));
        }
        _mm256_storeu_ps(dst + i, v);
    }
    for (; i < n; ++i)
        dst[i] = backgroundPixel(fc, rb, x0 + i, pixelBits(seeds, x0 + i), 0, gauss);
}
#endif

// Background of columns [x0, x0 + n) of a row into dst.
void backgroundRun(const FrameConsts& fc, const RowBackground& rb, RowSeeds seeds, uint64_t rowKey, uint32_t x0,
                   uint32_t n, const float* gauss, float* dst)
{
#if KAVRIN_SCENE_X86
    if (rb.kind[0] == rb.kind[1] && rb.kind[0] != RowBackground::General && cpuHasAvx2() &&
        vectorKernelsWanted.load(std::memory_order_relaxed)) {
        if (rb.kind[0] == RowBackground::Counts && rb.compares() > 0)
            backgroundRunAvx2<RowBackground::CountsByCompare>(fc, rb, seeds, x0, n, gauss, dst);
        else if (rb.kind[0] == RowBackground::Counts)
            backgroundRunAvx2<RowBackground::Counts>(fc, rb, seeds, x0, n, gauss, dst);
        else if (rb.kind[0] == RowBackground::Normal)
            backgroundRunAvx2<RowBackground::Normal>(fc, rb, seeds, x0, n, gauss, dst);
        else
            backgroundRunAvx2<RowBackground::Overscan>(fc, rb, seeds, x0, n, gauss, dst);
        return;
    }
#endif
    for (uint32_t i = 0; i < n; ++i)
        dst[i] = backgroundPixel(fc, rb, x0 + i, pixelBits(seeds, x0 + i), rowKey, gauss);
}

// --- the per-pixel path -----------------------------------------------------------
// Where the flat field, amplifier glow or binning give every pixel its own
// expected charge, the per-colour tables above cannot serve. These loops draw
// each pixel from its own mean instead, still eight at a time: a Poisson count
// by inversion for small means (a handful of steps for live frames), the
// normal approximation above, and the scalar form only near full well.

// 1/k for the inversion's recurrence p(k) = p(k-1) * lambda / k.
constexpr uint32_t kMaxInversionSteps = 64;
const float* inverseTable()
{
    static const std::vector<float> t = [] {
        std::vector<float> v(kMaxInversionSteps + 1, 0.0f);
        for (uint32_t k = 1; k <= kMaxInversionSteps; ++k)
            v[k] = 1.0f / float(k);
        return v;
    }();
    return t.data();
}

inline float floatFromBits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// e^-x for 0 <= x < 30 in single precision (relative error below 2e-7): 2^-n
// times a polynomial of the fraction. The vector loop does the same
// operations in the same order.
inline float expNegative(float x)
{
    const float t = x * 1.44269504f;
    const int32_t n = int32_t(t);
    const float f = (t - float(n)) * 0.693147181f;
    float p = -1.98412698e-4f;
    p = p * f + 1.38888889e-3f;
    p = p * f + -8.33333333e-3f;
    p = p * f + 4.16666667e-2f;
    p = p * f + -1.66666667e-1f;
    p = p * f + 0.5f;
    p = p * f + -1.0f;
    p = p * f + 1.0f;
    return p * floatFromBits(uint32_t(127 - n) << 23);
}

// What the per-pixel sampler needs of the frame.
struct ChargeSampler {
    float g = 0;        // ADU per electron
    float readAdu = 0;  // read noise, ADU
    float well = 0;     // electrons at which the pixel (or serial register) saturates
};

// Value of a pixel with lambda electrons expected and the base level (bias
// and its fixed pattern) in ADU.
inline float sampleCharge(const ChargeSampler& cs, float lambda, float base, uint32_t bits, uint64_t key,
                          const float* gauss, const float* inverse)
{
    const float n = gauss[bits & 0xFFFF];
    if (lambda < float(kPoissonNormalSwitch)) {
        const float u = float(bits >> 16) * (1.0f / 65536.0f) + (0.5f / 65536.0f);
        float p = expNegative(lambda);
        float cdf = p;
        uint32_t k = 0;
        while (u >= cdf && k < kMaxInversionSteps) {
            ++k;
            p = p * lambda * inverse[k];
            cdf = cdf + p;
        }
        return base + cs.g * std::min(float(k), cs.well) + cs.readAdu * n;
    }
    const float sd = std::sqrt(lambda);
    if (lambda + 6.0f * sd < cs.well)
        return base + cs.g * lambda + std::sqrt(cs.g * cs.g * lambda + cs.readAdu * cs.readAdu) * n;
    // Near full well: shot noise on its own, so the clip acts before read noise.
    float e = lambda + sd * gauss[mix64(key ^ 0xD1B54A32D192ED03ull) & 0xFFFF];
    e = std::clamp(e, 0.0f, cs.well);
    return base + cs.g * e + cs.readAdu * n;
}

// The flat field as one formula: radial vignetting 1 / (1 + k r^2)^2 (r
// relative to the corner) times the pixel's response, 1 plus a uniform
// deviate of the set RMS from a fixed hash of its position. Dust shadows are
// applied on top, where they lie.
struct FlatModel {
    float cx = 0, cy = 0;  // optical centre, full-frame pixels
    float invCorner2 = 0;  // 1 / (distance of the corner)^2
    float k = 0;           // 1 / (1 + k)^2 = light left at the corner
    float prnuScale = 0;   // RMS fraction per unit of the centred 16-bit hash
    uint64_t prnuKey = 0;
};

inline RowSeeds prnuSeeds(const FlatModel& fm, uint32_t y)
{
    return rowSeeds(fm.prnuKey + (uint64_t(y) + 1) * 0xA0761D6478BD642Full);
}

inline float flatRowTerm(const FlatModel& fm, uint32_t y)
{
    const float dy = float(int32_t(y)) - fm.cy;
    return dy * dy * fm.invCorner2;
}

inline float flatAt(const FlatModel& fm, RowSeeds seeds, float rowTerm, uint32_t x)
{
    const float dx = float(int32_t(x)) - fm.cx;
    const float r2 = dx * dx * fm.invCorner2 + rowTerm;
    const float q = 1.0f + fm.k * r2;
    const float v = 1.0f / (q * q);
    const float h = float(int32_t(pixelBits(seeds, x) >> 16)) - 32767.5f;
    return v * (1.0f + h * fm.prnuScale);
}

// Flat field and expected charge of light-sensitive columns [x0, x0 + n)
// of row y: sky[x & 1] electrons scaled by the flat, plus dark.
void lightRunPlain(const FlatModel& fm, uint32_t y, const float sky[2], float dark, uint32_t x0, uint32_t n,
                   float* flat, float* lam)
{
    const RowSeeds seeds = prnuSeeds(fm, y);
    const float rowTerm = flatRowTerm(fm, y);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t x = x0 + i;
        const float f = flatAt(fm, seeds, rowTerm, x);
        flat[i] = f;
        lam[i] = sky[x & 1u] * f + dark;
    }
}

// Pixels [x0, x0 + n) of a row: expected charge lam, base level level +
// col (the bias and its fixed pattern, ADU).
void sampleRunPlain(const ChargeSampler& cs, const float* lam, float level, const float* col, RowSeeds seeds,
                    uint64_t rowKey, uint32_t x0, uint32_t n, const float* gauss, float* dst)
{
    const float* inverse = inverseTable();
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t x = x0 + i;
        dst[i] = sampleCharge(cs, lam[i], level + col[i], pixelBits(seeds, x), pixelKey(rowKey, x), gauss, inverse);
    }
}

#if KAVRIN_SCENE_X86
__attribute__((target("avx2"))) inline __m256i hashLanes(__m256i x, RowSeeds seeds)
{
    __m256i h = _mm256_add_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(int32_t(kColumnStep))),
                                 _mm256_set1_epi32(int32_t(seeds.a)));
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32(int32_t(kHashMulA)));
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
    h = _mm256_xor_si256(h, _mm256_set1_epi32(int32_t(seeds.b)));
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32(int32_t(kHashMulB)));
    return _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
}

__attribute__((target("avx2"))) void lightRunAvx2(const FlatModel& fm, uint32_t y, const float sky[2], float dark,
                                                  uint32_t x0, uint32_t n, float* flat, float* lam)
{
    const RowSeeds seeds = prnuSeeds(fm, y);
    const __m256 rowTerm = _mm256_set1_ps(flatRowTerm(fm, y));
    const __m256 cx = _mm256_set1_ps(fm.cx), inv = _mm256_set1_ps(fm.invCorner2), k = _mm256_set1_ps(fm.k);
    const __m256 one = _mm256_set1_ps(1.0f), centre = _mm256_set1_ps(32767.5f), scale = _mm256_set1_ps(fm.prnuScale);
    const __m256 darkV = _mm256_set1_ps(dark);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(int32_t(x0)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i odd = _mm256_cmpeq_epi32(_mm256_and_si256(x, _mm256_set1_epi32(1)), _mm256_set1_epi32(1));
    const __m256 skyV = _mm256_blendv_ps(_mm256_set1_ps(sky[0]), _mm256_set1_ps(sky[1]), _mm256_castsi256_ps(odd));
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8, x = _mm256_add_epi32(x, _mm256_set1_epi32(8))) {
        const __m256 dx = _mm256_sub_ps(_mm256_cvtepi32_ps(x), cx);
        const __m256 r2 = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(dx, dx), inv), rowTerm);
        const __m256 q = _mm256_add_ps(one, _mm256_mul_ps(k, r2));
        const __m256 v = _mm256_div_ps(one, _mm256_mul_ps(q, q));
        const __m256 h = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(hashLanes(x, seeds), 16)), centre);
        const __m256 f = _mm256_mul_ps(v, _mm256_add_ps(one, _mm256_mul_ps(h, scale)));
        _mm256_storeu_ps(flat + i, f);
        _mm256_storeu_ps(lam + i, _mm256_add_ps(_mm256_mul_ps(skyV, f), darkV));
    }
    if (i < n)
        lightRunPlain(fm, y, sky, dark, x0 + i, n - i, flat + i, lam + i);
}

__attribute__((target("avx2"))) void sampleRunAvx2(const ChargeSampler& cs, const float* lam, float level,
                                                   const float* col, RowSeeds seeds, uint64_t rowKey, uint32_t x0,
                                                   uint32_t n, const float* gauss, float* dst)
{
    const float* inverse = inverseTable();
    const __m256 g = _mm256_set1_ps(cs.g), readAdu = _mm256_set1_ps(cs.readAdu), well = _mm256_set1_ps(cs.well);
    const __m256 gg = _mm256_mul_ps(g, g), rr = _mm256_mul_ps(readAdu, readAdu);
    const __m256 normalSwitch = _mm256_set1_ps(float(kPoissonNormalSwitch)), six = _mm256_set1_ps(6.0f);
    const __m256 uScale = _mm256_set1_ps(1.0f / 65536.0f), uHalf = _mm256_set1_ps(0.5f / 65536.0f);
    const __m256 log2e = _mm256_set1_ps(1.44269504f), ln2 = _mm256_set1_ps(0.693147181f);
    const __m256 one = _mm256_set1_ps(1.0f), levelV = _mm256_set1_ps(level);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(int32_t(x0)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8, x = _mm256_add_epi32(x, _mm256_set1_epi32(8))) {
        const __m256i h = hashLanes(x, seeds);
        const __m256 noise = _mm256_i32gather_ps(gauss, _mm256_and_si256(h, low16), 4);
        const __m256 l = _mm256_loadu_ps(lam + i);
        const __m256 b = _mm256_add_ps(levelV, _mm256_loadu_ps(col + i));
        const __m256 small = _mm256_cmp_ps(l, normalSwitch, _CMP_LT_OQ);
        const __m256 ls = _mm256_min_ps(l, normalSwitch);
        // e^-lambda as expNegative does it.
        const __m256 t = _mm256_mul_ps(ls, log2e);
        const __m256i ni = _mm256_cvttps_epi32(t);
        const __m256 f = _mm256_mul_ps(_mm256_sub_ps(t, _mm256_cvtepi32_ps(ni)), ln2);
        __m256 p = _mm256_set1_ps(-1.98412698e-4f);
        p = _mm256_add_ps(_mm256_mul_ps(p, f), _mm256_set1_ps(1.38888889e-3f));
        p = _mm256_add_ps(_mm256_mul_ps(p, f), _mm256_set1_ps(-8.33333333e-3f));
        p = _mm256_add_ps(_mm256_mul_ps(p, f), _mm256_set1_ps(4.16666667e-2f));
        p = _mm256_add_ps(_mm256_mul_ps(p, f), _mm256_set1_ps(-1.66666667e-1f));
        p = _mm256_add_ps(_mm256_mul_ps(p, f), _mm256_set1_ps(0.5f));
        p = _mm256_add_ps(_mm256_mul_ps(p, f), _mm256_set1_ps(-1.0f));
        p = _mm256_add_ps(_mm256_mul_ps(p, f), one);
        p = _mm256_mul_ps(p, _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_sub_epi32(_mm256_set1_epi32(127), ni), 23)));
        const __m256 u = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(h, 16)), uScale), uHalf);
        const int smallLanes = _mm256_movemask_ps(small);
        __m256 counted = _mm256_setzero_ps();
        if (smallLanes) {
            __m256 cdf = p, k = _mm256_setzero_ps();
            // The first two steps settle nearly every faint pixel; taking them
            // without a test spares a branch that would go either way.
            uint32_t step = 1;
            for (; step <= 2; ++step) {
                const __m256 more = _mm256_and_ps(_mm256_cmp_ps(u, cdf, _CMP_GE_OQ), small);
                k = _mm256_add_ps(k, _mm256_and_ps(more, one));
                p = _mm256_mul_ps(_mm256_mul_ps(p, ls), _mm256_set1_ps(inverse[step]));
                cdf = _mm256_add_ps(cdf, p);
            }
            for (; step <= kMaxInversionSteps; ++step) {
                const __m256 more = _mm256_and_ps(_mm256_cmp_ps(u, cdf, _CMP_GE_OQ), small);
                if (_mm256_movemask_ps(more) == 0)
                    break;
                k = _mm256_add_ps(k, _mm256_and_ps(more, one));
                p = _mm256_mul_ps(_mm256_mul_ps(p, ls), _mm256_set1_ps(inverse[step]));
                cdf = _mm256_add_ps(cdf, p);
            }
            counted = _mm256_add_ps(_mm256_add_ps(b, _mm256_mul_ps(g, _mm256_min_ps(k, well))),
                                    _mm256_mul_ps(readAdu, noise));
        }
        if (smallLanes == 0xFF) {
            _mm256_storeu_ps(dst + i, counted);
            continue;
        }
        const __m256 sd = _mm256_sqrt_ps(l);
        const __m256 spread = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(gg, l), rr));
        const __m256 normal = _mm256_add_ps(_mm256_add_ps(b, _mm256_mul_ps(g, l)), _mm256_mul_ps(spread, noise));
        _mm256_storeu_ps(dst + i, _mm256_blendv_ps(normal, counted, small));
        const __m256 nearWell =
            _mm256_andnot_ps(small, _mm256_cmp_ps(_mm256_add_ps(l, _mm256_mul_ps(six, sd)), well, _CMP_GE_OQ));
        int general = _mm256_movemask_ps(nearWell);
        while (general) {
            const int lane = __builtin_ctz(unsigned(general));
            general &= general - 1;
            const uint32_t xl = x0 + i + uint32_t(lane);
            dst[i + lane] = sampleCharge(cs, lam[i + lane], level + col[i + lane], pixelBits(seeds, xl),
                                         pixelKey(rowKey, xl), gauss, inverse);
        }
    }
    if (i < n)
        sampleRunPlain(cs, lam + i, level, col + i, seeds, rowKey, x0 + i, n - i, gauss, dst + i);
}
#endif

void lightRun(const FlatModel& fm, uint32_t y, const float sky[2], float dark, uint32_t x0, uint32_t n, float* flat,
              float* lam)
{
#if KAVRIN_SCENE_X86
    if (cpuHasAvx2() && vectorKernelsWanted.load(std::memory_order_relaxed)) {
        lightRunAvx2(fm, y, sky, dark, x0, n, flat, lam);
        return;
    }
#endif
    lightRunPlain(fm, y, sky, dark, x0, n, flat, lam);
}

void sampleRun(const ChargeSampler& cs, const float* lam, float level, const float* col, RowSeeds seeds,
               uint64_t rowKey, uint32_t x0, uint32_t n, const float* gauss, float* dst)
{
#if KAVRIN_SCENE_X86
    if (cpuHasAvx2() && vectorKernelsWanted.load(std::memory_order_relaxed)) {
        sampleRunAvx2(cs, lam, level, col, seeds, rowKey, x0, n, gauss, dst);
        return;
    }
#endif
    sampleRunPlain(cs, lam, level, col, seeds, rowKey, x0, n, gauss, dst);
}

// dst += scale * src, element by element (the compiler's vector loop gives
// the same sums as a plain one).
void addScaled(float* __restrict dst, const float* __restrict src, float scale, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        dst[i] += scale * src[i];
}

// Output placement of a frame: which binned pixels are delivered and how.
struct Plan {
    bool ok = false;
    uint32_t binX = 1, binY = 1;
    uint32_t outX = 0, outY = 0, outW = 0, outH = 0;  // in binned pixels
    int bits = 16;
    uint32_t channels = 1;
};

Plan makePlan(const SensorDescription& s, bool configured, const ExposureSettings& e)
{
    Plan p;
    if (!configured || s.fullWidth == 0 || s.fullHeight == 0)
        return p;
    if (e.bits != 8 && e.bits != 16)
        return p;
    if (!(e.exposureUs >= 0) || !std::isfinite(e.exposureUs) || !std::isfinite(e.gain) || !std::isfinite(e.offset) ||
        !std::isfinite(e.temperatureC) || !std::isfinite(e.focusOffset))
        return p;
    if (e.binX == 0 || e.binY == 0 || e.binX > s.fullWidth || e.binY > s.fullHeight)
        return p;
    const uint32_t bw = s.fullWidth / e.binX;
    const uint32_t bh = s.fullHeight / e.binY;
    // A zero size takes that whole dimension of the binned frame.
    if (e.roiW == 0) {
        p.outX = 0;
        p.outW = bw;
    } else {
        if (e.roiX >= bw || e.roiW > bw - e.roiX)
            return p;
        p.outX = e.roiX;
        p.outW = e.roiW;
    }
    if (e.roiH == 0) {
        p.outY = 0;
        p.outH = bh;
    } else {
        if (e.roiY >= bh || e.roiH > bh - e.roiY)
            return p;
        p.outY = e.roiY;
        p.outH = e.roiH;
    }
    // A colour frame starts on the first cell of its pattern, binned or not
    // (a binned colour frame is a mosaic of the same pattern).
    if (isColourPattern(s.bayerPattern)) {
        p.outX &= ~1u;
        p.outY &= ~1u;
    }
    p.binX = e.binX;
    p.binY = e.binY;
    p.bits = e.bits;
    p.channels = (e.debayer && isColourPattern(s.bayerPattern)) ? 3 : 1;
    p.ok = true;
    return p;
}

inline void putSample(uint8_t*& dst, uint16_t v, int bits)
{
    if (bits == 8) {
        *dst++ = uint8_t(v >> 8);
    } else {
        *dst++ = uint8_t(v & 0xFF);
        *dst++ = uint8_t(v >> 8);
    }
}

void emitRow(const uint16_t* src, uint32_t n, uint8_t* dst, int bits)
{
    uint32_t i = 0;
    if (bits == 8) {
#if KAVRIN_SCENE_X86
        for (; i + 16 <= n; i += 16) {
            const __m128i a = _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), 8);
            const __m128i b = _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8)), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
        }
#endif
        for (; i < n; ++i)
            dst[i] = uint8_t(src[i] >> 8);
    } else {
        // Samples go out little-endian whatever the host's order.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(dst, src, size_t(n) * 2);
        i = n;
#endif
        for (; i < n; ++i) {
            dst[2 * i] = uint8_t(src[i] & 0xFF);
            dst[2 * i + 1] = uint8_t(src[i] >> 8);
        }
    }
}

// What a pixel of the mosaic needs from its neighbours: a green site
// between red or between blue ones, or a red or blue site.
enum SiteKind { GreenInRedRow, GreenInBlueRow, RedSite, BlueSite };

inline int siteKind(int colour, int rowNeighbour)
{
    if (colour == CfaGreen)
        return rowNeighbour == CfaRed ? GreenInRedRow : GreenInBlueRow;
    return colour == CfaRed ? RedSite : BlueSite;
}

template <int bits>
inline void putBgr(uint8_t*& dst, uint32_t b, uint32_t g, uint32_t r)
{
    if (bits == 8) {
        dst[0] = uint8_t(b >> 8);
        dst[1] = uint8_t(g >> 8);
        dst[2] = uint8_t(r >> 8);
        dst += 3;
    } else {
        putSample(dst, uint16_t(b), 16);
        putSample(dst, uint16_t(g), 16);
        putSample(dst, uint16_t(r), 16);
    }
}

template <int bits, int Kind>
inline void debayerSite(const uint16_t* up, const uint16_t* mid, const uint16_t* dn, uint32_t x, uint8_t*& dst)
{
    const uint32_t v = mid[x];
    if (Kind == GreenInRedRow || Kind == GreenInBlueRow) {
        const uint32_t hAvg = (uint32_t(mid[x - 1]) + mid[x + 1] + 1) >> 1;
        const uint32_t vAvg = (uint32_t(up[x]) + dn[x] + 1) >> 1;
        if (Kind == GreenInRedRow)
            putBgr<bits>(dst, vAvg, v, hAvg);
        else
            putBgr<bits>(dst, hAvg, v, vAvg);
    } else {
        const uint32_t orth = (uint32_t(mid[x - 1]) + mid[x + 1] + up[x] + dn[x] + 2) >> 2;
        const uint32_t diag = (uint32_t(up[x - 1]) + up[x + 1] + dn[x - 1] + dn[x + 1] + 2) >> 2;
        if (Kind == RedSite)
            putBgr<bits>(dst, diag, orth, v);
        else
            putBgr<bits>(dst, v, orth, diag);
    }
}

// Columns 1 .. w-2 of an inner row, the kinds of even and odd columns fixed
// so the loop carries no decisions.
template <int bits, int EvenKind, int OddKind>
void debayerInnerRow(const uint16_t* up, const uint16_t* mid, const uint16_t* dn, uint32_t w, uint8_t*& dst,
                     uint32_t x = 1)
{
    for (; x + 2 < w; x += 2) {
        debayerSite<bits, OddKind>(up, mid, dn, x, dst);
        debayerSite<bits, EvenKind>(up, mid, dn, x + 1, dst);
    }
    if (x + 1 < w)
        debayerSite<bits, OddKind>(up, mid, dn, x, dst);
}

#if KAVRIN_SCENE_X86
// The same sites, eight at a time, for 8-bit output: each pixel's three top
// bytes are put together in one 32-bit lane and the spare bytes shuffled out.
// Every store writes 4 bytes beyond its 24; the loop stops early enough that
// they fall on pixels of this row written afterwards.
__attribute__((target("avx2"))) inline __m256i loadWidened(const uint16_t* p)
{
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

template <int Kind>
__attribute__((target("avx2"))) inline void siteBgr(__m256i v, __m256i hAvg, __m256i vAvg, __m256i orth, __m256i diag,
                                                    __m256i* b, __m256i* g, __m256i* r)
{
    if (Kind == GreenInRedRow) {
        *b = vAvg, *g = v, *r = hAvg;
    } else if (Kind == GreenInBlueRow) {
        *b = hAvg, *g = v, *r = vAvg;
    } else if (Kind == RedSite) {
        *b = diag, *g = orth, *r = v;
    } else {
        *b = v, *g = orth, *r = diag;
    }
}

template <int EvenKind, int OddKind>
__attribute__((target("avx2"))) uint32_t debayerInnerRow8Avx2(const uint16_t* up, const uint16_t* mid,
                                                              const uint16_t* dn, uint32_t w, uint8_t*& dst)
{
    const __m256i one = _mm256_set1_epi32(1), two = _mm256_set1_epi32(2);
    const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    uint32_t x = 1;
    for (; x + 9 < w; x += 8) {
        const __m256i l = loadWidened(mid + x - 1), c = loadWidened(mid + x), rr = loadWidened(mid + x + 1);
        const __m256i ul = loadWidened(up + x - 1), u = loadWidened(up + x), ur = loadWidened(up + x + 1);
        const __m256i dl = loadWidened(dn + x - 1), d = loadWidened(dn + x), dr = loadWidened(dn + x + 1);
        const __m256i hSum = _mm256_add_epi32(l, rr), vSum = _mm256_add_epi32(u, d);
        const __m256i hAvg = _mm256_srli_epi32(_mm256_add_epi32(hSum, one), 1);
        const __m256i vAvg = _mm256_srli_epi32(_mm256_add_epi32(vSum, one), 1);
        const __m256i orth = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(hSum, vSum), two), 2);
        const __m256i diag = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(ul, ur), _mm256_add_epi32(dl, dr)), two), 2);
        __m256i bO, gO, rO, bE, gE, rE;
        siteBgr<OddKind>(c, hAvg, vAvg, orth, diag, &bO, &gO, &rO);
        siteBgr<EvenKind>(c, hAvg, vAvg, orth, diag, &bE, &gE, &rE);
        // Lane 0 is column x (odd), lane 1 column x + 1 (even), and so on.
        const __m256i b = _mm256_blend_epi32(bO, bE, 0xAA);
        const __m256i g = _mm256_blend_epi32(gO, gE, 0xAA);
        const __m256i r = _mm256_blend_epi32(rO, rE, 0xAA);
        const __m256i packed =
            _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(b, 8), _mm256_and_si256(g, _mm256_set1_epi32(0xFF00))),
                            _mm256_slli_epi32(_mm256_srli_epi32(r, 8), 16));
        const __m128i lo = _mm_shuffle_epi8(_mm256_castsi256_si128(packed), squeeze);
        const __m128i hi = _mm_shuffle_epi8(_mm256_extracti128_si256(packed, 1), squeeze);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 12), hi);
        dst += 24;
    }
    return x;
}
#endif

// An inner row: the vector loop first where it runs, the plain one for the
// rest (an odd column, as at the start).
template <int bits, int EvenKind, int OddKind>
void debayerRowOf(const uint16_t* up, const uint16_t* mid, const uint16_t* dn, uint32_t w, uint8_t*& dst)
{
    uint32_t x = 1;
#if KAVRIN_SCENE_X86
    if (bits == 8 && cpuHasAvx2() && vectorKernelsWanted.load(std::memory_order_relaxed))
        x = debayerInnerRow8Avx2<EvenKind, OddKind>(up, mid, dn, w, dst);
#endif
    debayerInnerRow<bits, EvenKind, OddKind>(up, mid, dn, w, dst, x);
}

// Bilinear demosaic of rows [y0, y1) of a w x h mosaic into BGR. colourAt
// gives the filter colour of mosaic pixel (x, y); borders mirror around the
// edge pixel, which keeps the colour phase.
template <int bits, class ColourAt>
void debayerRows(const uint16_t* m, uint32_t w, uint32_t h, uint32_t y0, uint32_t y1, ColourAt colourAt, uint8_t* out)
{
    const size_t rowBytes = size_t(w) * 3 * (bits / 8);
    auto mirror = [](int64_t k, uint32_t n) -> uint32_t {
        if (k < 0)
            return uint32_t(-k);
        if (k >= int64_t(n))
            return uint32_t(2 * int64_t(n) - 2 - k);
        return uint32_t(k);
    };
    auto at = [&](int64_t x, int64_t y) -> uint32_t { return m[size_t(mirror(y, h)) * w + mirror(x, w)]; };
    auto pixel = [&](uint32_t x, uint32_t y, uint32_t bgr[3]) {
        const int c = colourAt(x, y);
        const uint32_t v = at(x, y);
        const int64_t X = x, Y = y;
        if (c == CfaGreen) {
            const uint32_t hAvg = (at(X - 1, Y) + at(X + 1, Y) + 1) >> 1;
            const uint32_t vAvg = (at(X, Y - 1) + at(X, Y + 1) + 1) >> 1;
            const int hc = colourAt(x + 1 < w ? x + 1 : x - 1, y);
            bgr[1] = v;
            bgr[hc == CfaRed ? 2 : 0] = hAvg;
            bgr[hc == CfaRed ? 0 : 2] = vAvg;
        } else {
            const uint32_t orth = (at(X - 1, Y) + at(X + 1, Y) + at(X, Y - 1) + at(X, Y + 1) + 2) >> 2;
            const uint32_t diag = (at(X - 1, Y - 1) + at(X + 1, Y - 1) + at(X - 1, Y + 1) + at(X + 1, Y + 1) + 2) >> 2;
            bgr[1] = orth;
            bgr[c == CfaRed ? 2 : 0] = v;
            bgr[c == CfaRed ? 0 : 2] = diag;
        }
    };
    for (uint32_t y = y0; y < y1; ++y) {
        uint8_t* dst = out + size_t(y) * rowBytes;
        const bool innerRow = y > 0 && y + 1 < h;
        uint32_t bgr[3];
        if (!innerRow || w < 3) {
            for (uint32_t x = 0; x < w; ++x) {
                pixel(x, y, bgr);
                for (int k = 0; k < 3; ++k)
                    putSample(dst, uint16_t(bgr[k]), bits);
            }
            continue;
        }
        const uint16_t* up = m + size_t(y - 1) * w;
        const uint16_t* mid = m + size_t(y) * w;
        const uint16_t* dn = m + size_t(y + 1) * w;
        const int cEven = colourAt(0, y), cOdd = colourAt(1, y);
        pixel(0, y, bgr);
        for (int k = 0; k < 3; ++k)
            putSample(dst, uint16_t(bgr[k]), bits);
        const int kEven = siteKind(cEven, cOdd);
        if (kEven == GreenInRedRow)
            debayerRowOf<bits, GreenInRedRow, RedSite>(up, mid, dn, w, dst);
        else if (kEven == RedSite)
            debayerRowOf<bits, RedSite, GreenInRedRow>(up, mid, dn, w, dst);
        else if (kEven == GreenInBlueRow)
            debayerRowOf<bits, GreenInBlueRow, BlueSite>(up, mid, dn, w, dst);
        else
            debayerRowOf<bits, BlueSite, GreenInBlueRow>(up, mid, dn, w, dst);
        pixel(w - 1, y, bgr);
        for (int k = 0; k < 3; ++k)
            putSample(dst, uint16_t(bgr[k]), bits);
    }
}

// Sensor column (or row) of sub-pixel k of binned column (row) X: a colour
// sensor bins within one filter colour, so its sub-pixels lie two apart and
// the binned frame is a mosaic of the same pattern.
inline uint32_t subPixel(bool colour, uint32_t bin, uint32_t X, uint32_t k)
{
    return colour ? 2 * (bin * (X >> 1) + k) + (X & 1u) : X * bin + k;
}

// Sensor columns (rows) that binned columns [X0, X1) gather from, cut at n.
inline void subRange(bool colour, uint32_t bin, uint32_t X0, uint32_t X1, uint32_t n, uint32_t* a, uint32_t* b)
{
    if (colour) {
        *a = 2 * bin * (X0 >> 1);
        *b = 2 * bin * ((X1 - 1) >> 1) + 2 * bin;
    } else {
        *a = X0 * bin;
        *b = X1 * bin;
    }
    *a = std::min(*a, n);
    *b = std::min(*b, n);
}

// Entries of a list sorted by row (then column) that lie on row y.
template <class T>
std::pair<typename std::vector<T>::const_iterator, typename std::vector<T>::const_iterator> onRow(
    const std::vector<T>& v, uint32_t y)
{
    auto a = std::lower_bound(v.begin(), v.end(), y, [](const T& h, uint32_t row) { return h.y < row; });
    auto b = a;
    while (b != v.end() && b->y == y)
        ++b;
    return {a, b};
}

// The light of one frame beside the stars.
struct FrameLight {
    float skyE[3] = {0, 0, 0};  // sky electrons per filter colour (0 with the shutter closed)
    float darkE = 0;            // dark current electrons
    float glowScale = 0;        // amplifier glow electrons at its corner
};

}  // namespace

struct SceneRenderer::Impl {
    // One frame at a time: the scratch buffers and the stamp cache are shared.
    mutable std::mutex mutex;
    bool configured = false;
    SensorDescription sensor;
    PixelRect eff;
    std::vector<Star> stars;
    std::vector<HotPixel> hot;  // sorted by row, then column

    double stampFwhm = -1;  // PSF width the stamps were drawn for
    double psfAlpha = 1, psfNorm = 0;
    std::vector<Stamp> stamps;  // sorted by top row
    std::vector<float> stampPool;

    std::vector<uint16_t> mosaic;  // scratch of debayered frames
    ClassCounts counts;            // electron counts of the background classes

    // Part of each stamp that matters in the current frame, sorted by top row.
    std::vector<FrameStar> frameStars;

    // Fixed defects, built with the static scene.
    std::vector<float> colBias, rowBias;  // ADU per read-out column and row (zeros when off)
    FlatModel flatModel;
    bool flatOn = false;  // vignetting, pixel response or dust
    struct DustStamp {
        uint32_t x0 = 0, y0 = 0, w = 0, h = 0;
        size_t offset = 0;  // into dustPool: transmission, row-major
    };
    std::vector<DustStamp> dustStamps;  // sorted by top row
    std::vector<float> dustPool;
    PixelRect glowBox;           // where the amplifier glow is worth drawing
    std::vector<float> glowMap;  // its fall-off over glowBox, row-major

    // Per frame: cosmic-ray charge, and the expected charge of the pixels that
    // blooming fills (replacing theirs), both sorted by row and column.
    std::vector<CosmicHit> cosmics;
    std::vector<CosmicHit> blooms;

    void buildStamps(double fwhm);
    void selectFrameStars(double exposureS);
    void buildDefects();
    float flatValue(uint32_t x, uint32_t y) const;
    void findBlooms(const FrameConsts& fc, const FrameLight& fl);
    void renderRows(const Plan& plan, const FrameConsts& fc, uint64_t key, uint32_t j0, uint32_t j1, uint8_t* out,
                    uint16_t* mosaicOut, RowScratch& scratch, const BackgroundClass* classes,
                    const uint8_t* countBlock) const;
    void rowCharge(const FrameConsts& fc, const FrameLight& fl, uint32_t y, uint32_t cxa, uint32_t cxb,
                   RowScratch& sc) const;
    void renderRowsPerPixel(const Plan& plan, const FrameConsts& fc, const FrameLight& fl, uint64_t key, uint32_t j0,
                            uint32_t j1, uint8_t* out, uint16_t* mosaicOut, RowScratch& scratch) const;
};

void SceneRenderer::Impl::buildDefects()
{
    const SensorDefects& df = sensor.defects;
    colBias = biasColumnPattern(sensor);
    rowBias = biasRowPattern(sensor);

    FlatModel fm;
    fm.cx = float(eff.x + (double(eff.w) - 1) / 2);
    fm.cy = float(eff.y + (double(eff.h) - 1) / 2);
    const double corner2 = double(eff.w) * eff.w / 4 + double(eff.h) * eff.h / 4;
    fm.invCorner2 = corner2 > 0 ? float(1 / corner2) : 0.0f;
    const double vignetting = std::isfinite(df.vignetting) ? std::clamp(df.vignetting, 0.0, 0.95) : 0.0;
    fm.k = float(1 / std::sqrt(1 - vignetting) - 1);
    const double prnu = std::isfinite(df.prnu) ? std::clamp(df.prnu, 0.0, 0.5) : 0.0;
    fm.prnuScale = float(prnu * std::sqrt(12.0) / 65536.0);
    fm.prnuKey = mix64(sensor.seed ^ 0x0F1A7F1E1D000008ull);
    flatModel = fm;

    dustStamps.clear();
    dustPool.clear();
    for (const DustShadow& ds : makeDustShadows(sensor)) {
        const double r = ds.outerR + ds.edge + 1;
        const int64_t x0 = std::max<int64_t>(eff.x, int64_t(std::floor(ds.x - r)));
        const int64_t y0 = std::max<int64_t>(eff.y, int64_t(std::floor(ds.y - r)));
        const int64_t x1 = std::min<int64_t>(int64_t(eff.x) + eff.w, int64_t(std::ceil(ds.x + r)) + 1);
        const int64_t y1 = std::min<int64_t>(int64_t(eff.y) + eff.h, int64_t(std::ceil(ds.y + r)) + 1);
        if (x1 <= x0 || y1 <= y0)
            continue;
        DustStamp st;
        st.x0 = uint32_t(x0);
        st.y0 = uint32_t(y0);
        st.w = uint32_t(x1 - x0);
        st.h = uint32_t(y1 - y0);
        st.offset = dustPool.size();
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x)
                dustPool.push_back(float(dustTransmission(ds, double(x), double(y))));
        dustStamps.push_back(st);
    }
    std::stable_sort(dustStamps.begin(), dustStamps.end(),
                     [](const DustStamp& a, const DustStamp& b) { return a.y0 < b.y0; });
    flatOn = vignetting > 0 || prnu > 0 || !dustStamps.empty();

    // The glow is drawn out to six fall-off lengths from its corner (e^-6).
    glowBox = PixelRect {};
    glowMap.clear();
    if (df.ampGlowE > 0 && std::isfinite(df.ampGlowE) && eff.w > 0 && eff.h > 0) {
        const double radius = std::isfinite(df.ampGlowRadiusPx) ? std::clamp(df.ampGlowRadiusPx, 1.0, 2000.0) : 150.0;
        const uint32_t reach = uint32_t(std::ceil(6 * radius));
        glowBox.w = std::min(eff.w, reach);
        glowBox.h = std::min(eff.h, reach);
        glowBox.x = eff.x + eff.w - glowBox.w;
        glowBox.y = eff.y;
        glowMap.resize(size_t(glowBox.w) * glowBox.h);
        for (uint32_t y = 0; y < glowBox.h; ++y)
            for (uint32_t x = 0; x < glowBox.w; ++x)
                glowMap[size_t(y) * glowBox.w + x] = float(ampGlowFalloff(sensor, glowBox.x + x, glowBox.y + y));
    }
}

float SceneRenderer::Impl::flatValue(uint32_t x, uint32_t y) const
{
    if (!flatOn)
        return 1.0f;
    float f = flatAt(flatModel, prnuSeeds(flatModel, y), flatRowTerm(flatModel, y), x);
    for (const DustStamp& ds : dustStamps) {
        if (ds.y0 > y)
            break;
        if (y < ds.y0 + ds.h && x >= ds.x0 && x < ds.x0 + ds.w)
            f *= dustPool[ds.offset + size_t(y - ds.y0) * ds.w + (x - ds.x0)];
    }
    return f;
}

// Charge above full well runs up and down the column, half each way, filling
// pixel after pixel (there is no anti-blooming gate to drain it). Worked out
// on the expected charge of the frame's saturated stars and hot pixels; the
// filled pixels then read at full well.
void SceneRenderer::Impl::findBlooms(const FrameConsts& fc, const FrameLight& fl)
{
    blooms.clear();
    if (!sensor.defects.blooming || eff.w == 0 || eff.h == 0)
        return;
    const float well = fc.fullWell;
    const float full = 2 * well;  // an expected charge that always reads as a full pixel
    auto background = [&](uint32_t x, uint32_t y) {
        return fl.skyE[cfaColour(fc.pattern, x, y)] * flatValue(x, y) + fl.darkE;
    };
    // Spreads the excess of column x from its saturated run [top, bottom].
    auto spill = [&](uint32_t x, uint32_t top, uint32_t bottom, double excess, auto&& chargeAt) {
        for (uint32_t y = top; y <= bottom; ++y)
            blooms.push_back({x, y, full});
        for (int dir : {-1, 1}) {
            double left = excess / 2;
            int64_t y = dir < 0 ? int64_t(top) - 1 : int64_t(bottom) + 1;
            for (; left > 0 && y >= int64_t(eff.y) && y < int64_t(eff.y) + eff.h; y += dir) {
                const double c = chargeAt(uint32_t(y));
                const double room = well - c;
                if (room <= left) {
                    blooms.push_back({x, uint32_t(y), full});
                    left -= std::max(0.0, room);
                } else {
                    blooms.push_back({x, uint32_t(y), float(c + left)});
                    left = 0;
                }
            }
        }
    };
    for (const FrameStar& f : frameStars) {
        const Stamp& st = stamps[f.stamp];
        if (st.fluxE * psfNorm * fc.exposureS * 1.5 < well)
            continue;  // cannot reach full well
        for (uint32_t x = f.x0; x < f.x1; ++x) {
            auto chargeAt = [&](uint32_t y) -> double {
                double c = background(x, y);
                if (y >= st.y0 && y < st.y0 + st.h) {
                    const float wt = fc.exposureS * (fc.colour ? st.colour[cfaColour(fc.pattern, x, y)] : 1.0f);
                    c += stampPool[st.offset + size_t(y - st.y0) * st.w + (x - st.x0)] * wt * flatValue(x, y);
                }
                return c;
            };
            int64_t top = -1, bottom = -1;
            double total = 0;
            for (uint32_t y = st.y0; y < st.y0 + st.h; ++y) {
                const double c = chargeAt(y);
                if (c > well) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
            }
            if (top < 0)
                continue;
            for (int64_t y = top; y <= bottom; ++y)
                total += chargeAt(uint32_t(y)) - well;
            if (total > 0)
                spill(x, uint32_t(top), uint32_t(bottom), total, chargeAt);
        }
    }
    for (const HotPixel& h : hot) {
        const double c = background(h.x, h.y) + double(h.rateE) * fc.hotScale;
        if (c > well)
            spill(h.x, h.y, h.y, c - well, [&](uint32_t y) { return double(background(h.x, y)); });
    }
    std::sort(blooms.begin(), blooms.end(), [](const CosmicHit& a, const CosmicHit& b) {
        return a.y != b.y ? a.y < b.y : (a.x != b.x ? a.x < b.x : a.electrons > b.electrons);
    });
    blooms.erase(std::unique(blooms.begin(), blooms.end(),
                             [](const CosmicHit& a, const CosmicHit& b) { return a.x == b.x && a.y == b.y; }),
                 blooms.end());
}

void SceneRenderer::Impl::buildStamps(double fwhm)
{
    stamps.clear();
    stampPool.clear();
    stampFwhm = fwhm;
    // The core of a narrow PSF is integrated over the pixel, or the peak would
    // depend on the sub-pixel position far more than a real sensor shows; the
    // wings are smooth enough for one sample per pixel.
    constexpr double beta = 3.0;
    const double alpha = fwhm / (2 * std::sqrt(std::exp2(1 / beta) - 1));
    const double norm = (beta - 1) / (M_PI * alpha * alpha);
    const double invAlpha2 = 1 / (alpha * alpha);
    auto psf = [&](double dx, double dy) {
        const double q = 1 / (1 + (dx * dx + dy * dy) * invAlpha2);
        return norm * q * q * q;
    };
    const double coreRadius2 = 4 * fwhm * fwhm;
    const int sub = fwhm < 6 ? 4 : 1;
    const double maxRadius = std::min<double>(kMaxStampRadius, std::max(24.0, 4 * fwhm));
    const int64_t ex0 = eff.x, ey0 = eff.y, ex1 = int64_t(eff.x) + eff.w, ey1 = int64_t(eff.y) + eff.h;
    for (const Star& st : stars) {
        const double ratio = st.fluxE * norm / kStampThresholdE;
        double radius = ratio > 1 ? alpha * std::sqrt(std::max(0.0, std::cbrt(ratio) - 1)) : 0;
        radius = std::clamp(radius, 1.5 * fwhm, maxRadius);
        const int64_t x0 = std::max<int64_t>(ex0, int64_t(std::floor(st.x - radius)));
        const int64_t y0 = std::max<int64_t>(ey0, int64_t(std::floor(st.y - radius)));
        const int64_t x1 = std::min<int64_t>(ex1, int64_t(std::ceil(st.x + radius)) + 1);
        const int64_t y1 = std::min<int64_t>(ey1, int64_t(std::ceil(st.y + radius)) + 1);
        if (x1 <= x0 || y1 <= y0)
            continue;
        Stamp s;
        s.x0 = uint32_t(x0);
        s.y0 = uint32_t(y0);
        s.starX = st.x;
        s.starY = st.y;
        s.fluxE = st.fluxE;
        s.w = uint32_t(x1 - x0);
        s.h = uint32_t(y1 - y0);
        s.offset = stampPool.size();
        std::copy(st.colour, st.colour + 3, s.colour);
        stampPool.resize(stampPool.size() + size_t(s.w) * s.h);
        float* p = stampPool.data() + s.offset;
        for (int64_t y = y0; y < y1; ++y) {
            const double dy = double(y) - st.y;
            for (int64_t x = x0; x < x1; ++x) {
                const double dx = double(x) - st.x;
                double v;
                if (sub > 1 && dx * dx + dy * dy < coreRadius2) {
                    double sum = 0;
                    for (int sy = 0; sy < sub; ++sy)
                        for (int sx = 0; sx < sub; ++sx)
                            sum += psf(dx + (sx + 0.5) / sub - 0.5, dy + (sy + 0.5) / sub - 0.5);
                    v = sum / (sub * sub);
                } else {
                    v = psf(dx, dy);
                }
                *p++ = float(st.fluxE * v);
            }
        }
        stamps.push_back(s);
    }
    std::stable_sort(stamps.begin(), stamps.end(), [](const Stamp& a, const Stamp& b) { return a.y0 < b.y0; });
    psfAlpha = alpha;
    psfNorm = norm;
}

void SceneRenderer::Impl::selectFrameStars(double exposureS)
{
    // A short exposure collects next to nothing in a star's wings; leaving
    // them out keeps those pixels on the fast background path.
    frameStars.clear();
    for (uint32_t i = 0; i < stamps.size(); ++i) {
        const Stamp& s = stamps[i];
        const double ratio = s.fluxE * exposureS * psfNorm / kFrameThresholdE;
        if (!(ratio > 1))
            continue;
        const double radius = psfAlpha * std::sqrt(std::cbrt(ratio) - 1);
        FrameStar f;
        f.stamp = i;
        f.x0 = uint32_t(std::clamp<double>(std::floor(s.starX - radius), s.x0, s.x0 + s.w));
        f.x1 = uint32_t(std::clamp<double>(std::ceil(s.starX + radius) + 1, s.x0, s.x0 + s.w));
        f.y0 = uint32_t(std::clamp<double>(std::floor(s.starY - radius), s.y0, s.y0 + s.h));
        f.y1 = uint32_t(std::clamp<double>(std::ceil(s.starY + radius) + 1, s.y0, s.y0 + s.h));
        if (f.x1 > f.x0 && f.y1 > f.y0)
            frameStars.push_back(f);
    }
    std::stable_sort(frameStars.begin(), frameStars.end(),
                     [](const FrameStar& a, const FrameStar& b) { return a.y0 < b.y0; });
}

void SceneRenderer::Impl::renderRows(const Plan& plan, const FrameConsts& fc, uint64_t key, uint32_t j0, uint32_t j1,
                                     uint8_t* out, uint16_t* mosaicOut, RowScratch& sc, const BackgroundClass* classes,
                                     const uint8_t* countBlock) const
{
    const float* gauss = gaussianTable();
    // Row keys far enough apart that no two pixels of a frame share a key.
    const uint64_t keysPerRow = uint64_t(sensor.fullWidth) + 1;
    const uint32_t cx0 = plan.outX * plan.binX;
    const uint32_t cw = plan.outW * plan.binX;
    const uint32_t cx1 = cx0 + cw;
    const uint32_t sy0 = (plan.outY + j0) * plan.binY;
    const uint32_t sy1 = (plan.outY + j1) * plan.binY;
    const uint32_t effX0 = eff.x, effX1 = eff.x + eff.w, effY0 = eff.y, effY1 = eff.y + eff.h;
    const uint32_t segA = std::clamp(effX0, cx0, cx1), segB = std::clamp(effX1, cx0, cx1);

    // Stars that reach into this band; kept in the frame's order so a pixel's
    // light adds up the same way whatever band or region renders it.
    sc.bandStars.clear();
    for (const FrameStar& f : frameStars) {
        if (f.y0 >= sy1)
            break;
        if (f.y1 <= sy0 || f.x0 >= segB || f.x1 <= segA)
            continue;
        sc.bandStars.push_back(&f);
    }
    auto hotIt = std::lower_bound(hot.begin(), hot.end(), sy0, [](const HotPixel& h, uint32_t y) { return h.y < y; });

    uint16_t* row = sc.row.data();
    float* value = sc.value.data();
    float* ex = sc.extra.data();  // from column segA on
    const size_t outRowBytes = size_t(plan.outW) * (plan.bits / 8);
    const RowBackground overscan;
    // Binning 1 only: binned frames take the per-pixel path.
    for (uint32_t j = j0; j < j1; ++j) {
        {
            const uint32_t y = plan.outY + j;
            const uint64_t rowKey = key + uint64_t(y) * keysPerRow * kGolden;
            const RowSeeds seeds = rowSeeds(rowKey);
            if (y < effY0 || y >= effY1 || segA >= segB) {
                backgroundRun(fc, overscan, seeds, rowKey, cx0, cw, gauss, value);
            } else {
                const uint32_t parity = y & 1u;
                const BackgroundClass* cls[2] = {&classes[cfaColour(fc.pattern, 0, parity)],
                                                 &classes[cfaColour(fc.pattern, 1, parity)]};
                RowBackground rb;
                rb.setColumn(0, *cls[0], countBlock);
                rb.setColumn(1, *cls[1], countBlock);
                backgroundRun(fc, overscan, seeds, rowKey, cx0, segA - cx0, gauss, value);
                backgroundRun(fc, rb, seeds, rowKey, segA, segB - segA, gauss, value + (segA - cx0));
                backgroundRun(fc, overscan, seeds, rowKey, segB, cx1 - segB, gauss, value + (segB - cx0));

                // Light of stars and hot pixels beyond the background, over
                // the column spans they reach in this row (merged, so a pixel
                // lit twice is drawn once).
                while (hotIt != hot.end() && hotIt->y < y)
                    ++hotIt;
                auto& spans = sc.spans;
                spans.clear();
                for (const FrameStar* f : sc.bandStars) {
                    if (y >= f->y0 && y < f->y1)
                        spans.push_back({std::max(segA, f->x0), std::min(segB, f->x1)});
                }
                for (auto h = hotIt; h != hot.end() && h->y == y; ++h) {
                    if (h->x >= segA && h->x < segB)
                        spans.push_back({h->x, h->x + 1});
                }
                const auto rowCosmics = onRow(cosmics, y);
                const auto rowBlooms = onRow(blooms, y);
                for (const auto* list : {&rowCosmics, &rowBlooms})
                    for (auto c = list->first; c != list->second; ++c)
                        if (c->x >= segA && c->x < segB)
                            spans.push_back({c->x, c->x + 1});
                if (!spans.empty()) {
                    std::sort(spans.begin(), spans.end());
                    size_t merged = 0;
                    for (size_t i = 1; i < spans.size(); ++i) {
                        if (spans[i].first <= spans[merged].second)
                            spans[merged].second = std::max(spans[merged].second, spans[i].second);
                        else
                            spans[++merged] = spans[i];
                    }
                    spans.resize(merged + 1);
                    for (const auto& sp : spans)
                        std::fill(ex + (sp.first - segA), ex + (sp.second - segA), 0.0f);
                    for (const FrameStar* f : sc.bandStars) {
                        if (y < f->y0 || y >= f->y1)
                            continue;
                        const Stamp& s = stamps[f->stamp];
                        const float* sr = stampPool.data() + s.offset + size_t(y - s.y0) * s.w;
                        const uint32_t a = std::max(segA, f->x0);
                        const uint32_t b = std::min(segB, f->x1);
                        float wt[2];
                        for (uint32_t k = 0; k < 2; ++k)
                            wt[k] = fc.exposureS * (fc.colour ? s.colour[cfaColour(fc.pattern, k, parity)] : 1.0f);
                        for (uint32_t x = a; x < b; ++x)
                            ex[x - segA] += sr[x - s.x0] * wt[x & 1u];
                    }
                    for (auto h = hotIt; h != hot.end() && h->y == y; ++h) {
                        if (h->x >= segA && h->x < segB)
                            ex[h->x - segA] += h->rateE * fc.hotScale;
                    }
                    for (auto c = rowCosmics.first; c != rowCosmics.second; ++c)
                        if (c->x >= segA && c->x < segB)
                            ex[c->x - segA] += c->electrons;
                    // A filled pixel holds what blooming left, whatever fell on it.
                    for (auto c = rowBlooms.first; c != rowBlooms.second; ++c)
                        if (c->x >= segA && c->x < segB)
                            ex[c->x - segA] = std::max(0.0f, c->electrons - cls[c->x & 1u]->lambda);
                    for (const auto& sp : spans) {
                        for (uint32_t x = sp.first; x < sp.second; ++x) {
                            const float e = ex[x - segA];
                            if (e != 0.0f)
                                value[x - cx0] = litPixel(
                                    fc, *cls[x & 1u], e, PixelRandom {pixelBits(seeds, x), pixelKey(rowKey, x)}, gauss);
                        }
                    }
                }
            }
            if (fc.biasPattern) {
                const float* col = colBias.data() + cx0;
                const float rowOffset = rowBias[y];
                for (uint32_t i = 0; i < cw; ++i)
                    value[i] += col[i] + rowOffset;
            }
            quantiseRowStep(value, cw, row, fc.adcStep);
        }
        if (mosaicOut)
            std::memcpy(mosaicOut + size_t(j) * plan.outW, row, plan.outW * sizeof(uint16_t));
        else
            emitRow(row, plan.outW, out + size_t(j) * outRowBytes, plan.bits);
    }
}

// Expected charge of sensor row y, columns [cxa, cxb), into sc.lam: sky and
// stars through the flat field, dark current, hot pixels, amplifier glow and
// cosmic rays, and what blooming filled; 0 outside the light-sensitive area.
void SceneRenderer::Impl::rowCharge(const FrameConsts& fc, const FrameLight& fl, uint32_t y, uint32_t cxa, uint32_t cxb,
                                    RowScratch& sc) const
{
    float* lam = sc.lam.data();
    float* flat = sc.flat.data();
    const uint32_t cw = cxb - cxa;
    std::fill(lam, lam + cw, 0.0f);
    const uint32_t segA = std::clamp(eff.x, cxa, cxb), segB = std::clamp(eff.x + eff.w, cxa, cxb);
    if (y < eff.y || y >= eff.y + eff.h || segA >= segB)
        return;
    const uint32_t parity = y & 1u;
    const float sky[2] = {fl.skyE[cfaColour(fc.pattern, 0, parity)], fl.skyE[cfaColour(fc.pattern, 1, parity)]};
    float* l = lam - cxa;  // indexed by sensor column
    float* f = flat - cxa;
    if (flatOn) {
        lightRun(flatModel, y, sky, fl.darkE, segA, segB - segA, f + segA, l + segA);
        for (const DustStamp& ds : dustStamps) {
            if (ds.y0 > y)
                break;
            if (y >= ds.y0 + ds.h)
                continue;
            const uint32_t a = std::max(segA, ds.x0), b = std::min(segB, ds.x0 + ds.w);
            const float* t = dustPool.data() + ds.offset + size_t(y - ds.y0) * ds.w - ds.x0;
            for (uint32_t x = a; x < b; ++x) {
                f[x] *= t[x];
                l[x] = sky[x & 1u] * f[x] + fl.darkE;
            }
        }
    } else {
        for (uint32_t x = segA; x < segB; ++x) {
            f[x] = 1.0f;
            l[x] = sky[x & 1u] + fl.darkE;
        }
    }
    if (fc.lightOn) {
        for (const FrameStar* fs : sc.bandStars) {
            if (y < fs->y0 || y >= fs->y1)
                continue;
            const Stamp& st = stamps[fs->stamp];
            const float* sr = stampPool.data() + st.offset + size_t(y - st.y0) * st.w;
            const uint32_t a = std::max(segA, fs->x0), b = std::min(segB, fs->x1);
            float wt[2];
            for (uint32_t k = 0; k < 2; ++k)
                wt[k] = fc.exposureS * (fc.colour ? st.colour[cfaColour(fc.pattern, k, parity)] : 1.0f);
            for (uint32_t x = a; x < b; ++x)
                l[x] += sr[x - st.x0] * wt[x & 1u] * f[x];
        }
    }
    const auto rowHot = onRow(hot, y);
    for (auto h = rowHot.first; h != rowHot.second; ++h)
        if (h->x >= segA && h->x < segB)
            l[h->x] += h->rateE * fc.hotScale;
    if (fl.glowScale > 0 && y >= glowBox.y && y < glowBox.y + glowBox.h) {
        const uint32_t a = std::max(segA, glowBox.x), b = std::min(segB, glowBox.x + glowBox.w);
        if (a < b)
            addScaled(l + a, glowMap.data() + size_t(y - glowBox.y) * glowBox.w + (a - glowBox.x), fl.glowScale, b - a);
    }
    const auto rowCosmics = onRow(cosmics, y);
    for (auto c = rowCosmics.first; c != rowCosmics.second; ++c)
        if (c->x >= segA && c->x < segB)
            l[c->x] += c->electrons;
    const auto rowBlooms = onRow(blooms, y);
    for (auto c = rowBlooms.first; c != rowBlooms.second; ++c)
        if (c->x >= segA && c->x < segB)
            l[c->x] = c->electrons;
}

void SceneRenderer::Impl::renderRowsPerPixel(const Plan& plan, const FrameConsts& fc, const FrameLight& fl,
                                             uint64_t key, uint32_t j0, uint32_t j1, uint8_t* out, uint16_t* mosaicOut,
                                             RowScratch& sc) const
{
    const float* gauss = gaussianTable();
    const uint64_t keysPerRow = uint64_t(sensor.fullWidth) + 1;
    const bool colour = fc.colour;
    const uint32_t bx = plan.binX, by = plan.binY;
    const uint32_t X0 = plan.outX, X1 = plan.outX + plan.outW;
    uint32_t cxa, cxb, sy0, sy1;
    subRange(colour, bx, X0, X1, sensor.fullWidth, &cxa, &cxb);
    subRange(colour, by, plan.outY + j0, plan.outY + j1, sensor.fullHeight, &sy0, &sy1);
    const uint32_t cw = cxb - cxa;
    const uint32_t segA = std::clamp(eff.x, cxa, cxb), segB = std::clamp(eff.x + eff.w, cxa, cxb);

    sc.bandStars.clear();
    for (const FrameStar& f : frameStars) {
        if (f.y0 >= sy1)
            break;
        if (f.y1 <= sy0 || f.x0 >= segB || f.x1 <= segA)
            continue;
        sc.bandStars.push_back(&f);
    }

    const bool binned = bx > 1 || by > 1;
    const bool charge = binned && sensor.binning == BinningMode::Charge;
    const bool average = sensor.binning == BinningMode::DigitalAverage;
    const ChargeSampler pixelSampler {fc.g, fc.readAdu, fc.fullWell};
    const ChargeSampler binSampler {fc.g, fc.readAdu, fc.serialWell};
    const size_t outRowBytes = size_t(plan.outW) * (plan.bits / 8);
    uint16_t* row = sc.row.data();
    float* value = sc.value.data();
    for (uint32_t j = j0; j < j1; ++j) {
        const uint32_t Y = plan.outY + j;
        if (charge)
            std::fill(sc.lamBin.begin(), sc.lamBin.begin() + plan.outW, 0.0f);
        else if (binned) {
            std::fill(sc.acc.begin(), sc.acc.begin() + plan.outW, 0u);
            std::fill(sc.accCount.begin(), sc.accCount.begin() + plan.outW, uint16_t(0));
        }
        for (uint32_t k = 0; k < by; ++k) {
            const uint32_t y = subPixel(colour, by, Y, k);
            if (y >= sensor.fullHeight)
                continue;
            rowCharge(fc, fl, y, cxa, cxb, sc);
            if (charge) {
                // On the chip: each sub-pixel holds at most a full well.
                for (uint32_t i = 0; i < plan.outW; ++i)
                    for (uint32_t kx = 0; kx < bx; ++kx) {
                        const uint32_t x = subPixel(colour, bx, X0 + i, kx);
                        if (x < cxb)
                            sc.lamBin[i] += std::min(sc.lam[x - cxa], fc.fullWell);
                    }
                continue;
            }
            const uint64_t rowKey = key + uint64_t(y) * keysPerRow * kGolden;
            sampleRun(pixelSampler, sc.lam.data(), fc.bias + rowBias[y], colBias.data() + cxa, rowSeeds(rowKey), rowKey,
                      cxa, cw, gauss, value);
            quantiseRowStep(value, cw, row, fc.adcStep);
            if (binned) {
                for (uint32_t i = 0; i < plan.outW; ++i)
                    for (uint32_t kx = 0; kx < bx; ++kx) {
                        const uint32_t x = subPixel(colour, bx, X0 + i, kx);
                        if (x < cxb) {
                            sc.acc[i] += row[x - cxa];
                            ++sc.accCount[i];
                        }
                    }
            }
        }
        if (charge) {
            // One read of the summed charge: one bias level, one read noise.
            const uint32_t y = subPixel(colour, by, Y, 0);
            const uint64_t rowKey = key + uint64_t(y) * keysPerRow * kGolden;
            for (uint32_t i = 0; i < plan.outW; ++i)
                sc.binBase[i] = colBias[std::min(subPixel(colour, bx, X0 + i, 0), sensor.fullWidth - 1)];
            sampleRun(binSampler, sc.lamBin.data(), fc.bias + rowBias[y], sc.binBase.data(), rowSeeds(rowKey), rowKey,
                      X0, plan.outW, gauss, value);
            quantiseRowStep(value, plan.outW, row, fc.adcStep);
        } else if (binned) {
            for (uint32_t i = 0; i < plan.outW; ++i) {
                const uint32_t n = sc.accCount[i];
                row[i] = n == 0    ? 0
                         : average ? uint16_t((sc.acc[i] + n / 2) / n)
                                   : uint16_t(std::min<uint32_t>(sc.acc[i], 65535u));
            }
        }
        if (mosaicOut)
            std::memcpy(mosaicOut + size_t(j) * plan.outW, row, plan.outW * sizeof(uint16_t));
        else
            emitRow(row, plan.outW, out + size_t(j) * outRowBytes, plan.bits);
    }
}

bool sameDescription(const SensorDescription& a, const SensorDescription& b)
{
    return a.fullWidth == b.fullWidth && a.fullHeight == b.fullHeight && a.effectiveX == b.effectiveX &&
           a.effectiveY == b.effectiveY && a.effectiveW == b.effectiveW && a.effectiveH == b.effectiveH &&
           a.bayerPattern == b.bayerPattern && a.fwhmPixels == b.fwhmPixels && a.readNoiseE == b.readNoiseE &&
           a.fullWellE == b.fullWellE && a.darkCurrentE == b.darkCurrentE && a.skyRateE == b.skyRateE &&
           a.starCount == b.starCount && a.hotPixelCount == b.hotPixelCount && a.seed == b.seed &&
           a.pixelWidthUm == b.pixelWidthUm && a.pixelHeightUm == b.pixelHeightUm && a.binning == b.binning &&
           a.serialWellE == b.serialWellE && a.defects == b.defects;
}

void setVectorKernelsEnabled(bool enabled)
{
    vectorKernelsWanted.store(enabled);
}

bool vectorKernelsActive()
{
#if KAVRIN_SCENE_X86
    return cpuHasAvx2() && vectorKernelsWanted.load();
#else
    return false;
#endif
}

SceneRenderer::SceneRenderer() : impl_(new Impl) { }
SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::configure(const SensorDescription& sensor)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Impl& d = *impl_;
    if (d.configured && sameDescription(d.sensor, sensor))
        return;
    d.sensor = sensor;
    d.eff = effectiveRect(d.sensor);
    d.stars = makeStarField(d.sensor);
    d.hot = makeHotPixels(d.sensor);
    d.stamps.clear();
    d.stampPool.clear();
    d.frameStars.clear();
    d.stampFwhm = -1;
    d.buildDefects();
    d.configured = d.sensor.fullWidth > 0 && d.sensor.fullHeight > 0;
}

FrameGeometry SceneRenderer::geometry(const ExposureSettings& exposure) const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const Plan p = makePlan(impl_->sensor, impl_->configured, exposure);
    FrameGeometry g;
    if (!p.ok)
        return g;
    g.width = p.outW;
    g.height = p.outH;
    g.bpp = uint32_t(p.bits);
    g.channels = p.channels;
    return g;
}

bool SceneRenderer::render(const ExposureSettings& exposure, uint8_t* out, size_t capacity, FrameGeometry* geometryOut)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Impl& d = *impl_;
    const Plan plan = makePlan(d.sensor, d.configured, exposure);
    FrameGeometry geom;
    if (plan.ok) {
        geom.width = plan.outW;
        geom.height = plan.outH;
        geom.bpp = uint32_t(plan.bits);
        geom.channels = plan.channels;
    }
    if (geometryOut)
        *geometryOut = geom;
    if (!plan.ok || !out || capacity < geom.bytes() || geom.bytes() == 0)
        return false;

    const SensorDescription& s = d.sensor;
    const int pattern = isColourPattern(s.bayerPattern) ? s.bayerPattern : 0;
    const double fwhm = effectiveFwhm(s.fwhmPixels, exposure.focusOffset);
    if (exposure.shutterClosed) {
        d.frameStars.clear();
    } else {
        if (fwhm != d.stampFwhm)
            d.buildStamps(fwhm);
        d.selectFrameStars(exposure.exposureUs * 1e-6);
    }

    FrameConsts fc;
    const double fullWell = s.fullWellE > 1 ? s.fullWellE : 1;
    fc.g = float(aduPerElectron(exposure.gain, fullWell));
    fc.bias = float(biasAdu(exposure.offset));
    const double readNoiseE = readNoiseAtGain(s, exposure.gain);
    fc.readAdu = float(std::max(0.0, std::isfinite(readNoiseE) ? readNoiseE : 0.0) * fc.g);
    fc.fullWell = float(fullWell);
    fc.exposureS = float(exposure.exposureUs * 1e-6);
    fc.hotScale = float(darkRateE(1.0, exposure.temperatureC) * exposure.exposureUs * 1e-6);
    fc.lightOn = !exposure.shutterClosed;
    fc.colour = pattern != 0;
    fc.pattern = pattern;
    fc.adcStep = adcStep(s.defects.adcBits);
    fc.biasPattern = s.defects.biasColumnSigmaAdu > 0 || s.defects.biasRowSigmaAdu > 0;
    fc.serialWell = float(s.serialWellE > 0 ? s.serialWellE : 2 * fullWell);

    // Background electrons per filter colour: sky (tinted by light pollution
    // on a colour sensor) and dark current.
    static const double skyTint[3] = {1.15, 1.0, 0.85};
    const double t = exposure.exposureUs * 1e-6;
    const double darkE = darkRateE(s.darkCurrentE, exposure.temperatureC) * t;
    const double sky = std::isfinite(s.skyRateE) ? std::max(0.0, s.skyRateE) : 0.0;
    FrameLight fl;
    fl.darkE = float(darkE);
    for (int c = 0; c < 3; ++c)
        fl.skyE[c] = float(fc.lightOn ? sky * (fc.colour ? skyTint[c] : 1.0) * t : 0.0);
    if (!d.glowMap.empty())
        fl.glowScale = float(darkRateE(s.defects.ampGlowE, exposure.temperatureC) * t);

    const uint64_t key = frameNoiseKey(s.seed, exposure.frameIndex);
    d.cosmics = makeCosmicHits(s, t, key);
    d.findBlooms(fc, fl);

    // The tables of per-colour counts serve whole rows of one mean; the flat
    // field, glow and binning need a mean per pixel.
    const bool binned = plan.binX > 1 || plan.binY > 1;
    const bool perPixel = binned || d.flatOn || fl.glowScale > 0;
    BackgroundClass classes[3];
    if (!perPixel) {
        for (int c = 0; c < 3; ++c) {
            const double skyE = fc.lightOn ? sky * (fc.colour ? skyTint[c] : 1.0) * t : 0.0;
            classes[c] = makeBackground(fc, float(skyE + darkE));
            fillCounts(d.counts, c, classes[c]);
        }
    }

    const bool debayer = plan.channels == 3;
    uint16_t* mosaic = nullptr;
    if (debayer) {
        d.mosaic.resize(size_t(plan.outW) * plan.outH);
        mosaic = d.mosaic.data();
    }

    const uint64_t work = uint64_t(plan.outW) * plan.binX * plan.outH * plan.binY;
    const unsigned workers =
        unsigned(std::clamp<uint64_t>(work / kPixelsPerThread, 1, std::min<uint64_t>(availableCpus(), plan.outH)));
    const uint32_t bands = std::min<uint32_t>(plan.outH, workers * 8);
    const uint32_t rowsPerBand = (plan.outH + bands - 1) / bands;
    const uint32_t bandCount = (plan.outH + rowsPerBand - 1) / rowsPerBand;

    std::atomic<uint32_t> next {0};
    runOnWorkers(workers, [&](unsigned) {
        RowScratch sc;
        // A colour sensor's binned row reaches one cell further.
        const size_t columns = (size_t(plan.outW) + 2) * plan.binX;
        sc.extra.resize(columns);
        sc.value.resize(columns);
        sc.row.resize(columns);
        if (perPixel) {
            sc.lam.resize(columns);
            sc.flat.resize(columns);
            sc.acc.resize(plan.outW);
            sc.accCount.resize(plan.outW);
            sc.lamBin.resize(plan.outW);
            sc.binBase.resize(plan.outW);
        }
        for (uint32_t b; (b = next.fetch_add(1)) < bandCount;) {
            const uint32_t j0 = b * rowsPerBand;
            const uint32_t j1 = std::min(plan.outH, j0 + rowsPerBand);
            if (perPixel)
                d.renderRowsPerPixel(plan, fc, fl, key, j0, j1, out, mosaic, sc);
            else
                d.renderRows(plan, fc, key, j0, j1, out, mosaic, sc, classes, d.counts.counts.data());
        }
    });

    if (debayer) {
        const uint32_t w = plan.outW, h = plan.outH;
        if (w < 2 || h < 2) {
            // Too small to hold a colour cell.
            uint8_t* dst = out;
            for (size_t i = 0; i < size_t(w) * h; ++i)
                for (int k = 0; k < 3; ++k)
                    putSample(dst, mosaic[i], plan.bits);
        } else {
            // Binned or not, the frame is a mosaic of the sensor's pattern
            // starting on its first cell (the region starts on even pixels).
            const uint32_t phaseX = plan.outX & 1u, phaseY = plan.outY & 1u;
            auto colourAt = [pattern, phaseX, phaseY](uint32_t x, uint32_t y) {
                return cfaColour(pattern, x + phaseX, y + phaseY);
            };
            const uint32_t dBands = std::min<uint32_t>(h, workers * 4);
            const uint32_t dRows = (h + dBands - 1) / dBands;
            std::atomic<uint32_t> dNext {0};
            runOnWorkers(workers, [&](unsigned) {
                for (uint32_t b; (b = dNext.fetch_add(1)) * dRows < h;) {
                    const uint32_t y0 = b * dRows;
                    const uint32_t y1 = std::min(h, y0 + dRows);
                    if (plan.bits == 8)
                        debayerRows<8>(mosaic, w, h, y0, y1, colourAt, out);
                    else
                        debayerRows<16>(mosaic, w, h, y0, y1, colourAt, out);
                }
            });
        }
    }
    return true;
}

}  // namespace kavrin_sim

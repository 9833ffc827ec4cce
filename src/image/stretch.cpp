// Display stretch arithmetic: look-up table, automatic stretch points, slider
// movements and the frame-mapping passes (see stretch.h).

#include "image/stretch.h"

#include "image/parallelStripes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define TARVO_STREAM_STORES 1
#endif

namespace stretch {

double lutDivisor(uint16_t white, uint16_t black)
{
    const int diff = int(white) - int(black);
    const double x = diff * 0.00390625;
    return x == 0.0 ? 1.0 : x;
}

namespace {

inline uint8_t entryFor(uint32_t k, uint16_t black, double x)
{
    if (k == 0 || k <= black)
        return 0;
    const double q = double(int64_t(k) - int64_t(black)) / x;
    // Truncation toward zero keeps (-1, 256) inside 0..255; everything else,
    // a negative quotient included, is full white.
    if (q > -1.0 && q < 256.0)
        return uint8_t(int(q));
    return 255;
}

inline uint16_t load16(const uint8_t* p)
{
    // Samples are little-endian whatever the host; memcpy keeps the read legal
    // on a byte buffer and compiles to one load.
    uint16_t v;
    std::memcpy(&v, p, 2);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = uint16_t((v >> 8) | (v << 8));
#endif
    return v;
}

inline uint64_t map8(const uint8_t* p, const uint8_t* lut)
{
    return uint64_t(lut[load16(p)]) | uint64_t(lut[load16(p + 2)]) << 8 | uint64_t(lut[load16(p + 4)]) << 16 |
           uint64_t(lut[load16(p + 6)]) << 24 | uint64_t(lut[load16(p + 8)]) << 32 |
           uint64_t(lut[load16(p + 10)]) << 40 | uint64_t(lut[load16(p + 12)]) << 48 |
           uint64_t(lut[load16(p + 14)]) << 56;
}

inline void store8(uint8_t* out, uint64_t v)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    std::memcpy(out, &v, 8);
}

// The plain kernel: eight samples a step through the table, the high bytes
// counted when hist is given (added to it). Background pixels hit the same few
// bins again and again; four interleaved sub-histograms keep successive
// increments of one bin from waiting on each other.
void mapPlain(const uint8_t* __restrict src, size_t n, const uint8_t* __restrict lut, uint8_t* __restrict out,
              uint32_t* hist, bool stream)
{
    size_t i = 0;
#ifdef TARVO_STREAM_STORES
    if (stream)
        for (; i < n && (reinterpret_cast<uintptr_t>(out + i) & 7) != 0; ++i) {
            out[i] = lut[load16(src + 2 * i)];
            if (hist)
                ++hist[src[2 * i + 1]];
        }
#endif
    uint32_t h[4][256];
    if (hist)
        std::memset(h, 0, sizeof h);
    for (; i + 8 <= n; i += 8) {
        const uint8_t* p = src + 2 * i;
        const uint64_t v = map8(p, lut);
#ifdef TARVO_STREAM_STORES
        if (stream)
            _mm_stream_si64(reinterpret_cast<long long*>(out + i), static_cast<long long>(v));
        else
#endif
            store8(out + i, v);
        if (hist) {
            ++h[0][p[1]];
            ++h[1][p[3]];
            ++h[2][p[5]];
            ++h[3][p[7]];
            ++h[0][p[9]];
            ++h[1][p[11]];
            ++h[2][p[13]];
            ++h[3][p[15]];
        }
    }
    for (; i < n; ++i) {
        out[i] = lut[load16(src + 2 * i)];
        if (hist)
            ++h[0][src[2 * i + 1]];
    }
    if (hist)
        for (int k = 0; k < 256; ++k)
            hist[k] += h[0][k] + h[1][k] + h[2][k] + h[3][k];
#ifdef TARVO_STREAM_STORES
    if (stream)
        _mm_sfence();
#endif
}

#ifdef TARVO_STREAM_STORES
// Sky background varies little within a short run of a row, so 64 samples in
// a row mostly fall within 512 table entries of one another. Such a run is
// looked up 64 at a time with byte permutes over those 512 entries, held in
// registers, and its high bytes, which can only be the window's first three,
// are counted by two compares; a run that spreads wider (a star edge, a hot
// pixel) takes the plain path. The result is the table's, entry for entry,
// either way.
__attribute__((target("avx512f,avx512bw,avx512vbmi,popcnt"))) void mapWindowed(const uint8_t* __restrict src, size_t n,
                                                                               const uint8_t* __restrict lut,
                                                                               uint8_t* __restrict out, uint32_t* hist,
                                                                               bool stream)
{
    size_t i = 0;
    for (; i < n && (reinterpret_cast<uintptr_t>(out + i) & 63) != 0; ++i) {
        out[i] = lut[load16(src + 2 * i)];
        if (hist)
            ++hist[src[2 * i + 1]];
    }
    const __m512i bit8 = _mm512_set1_epi16(0x100);
    const __m512i span = _mm512_set1_epi16(511);
    for (; i + 64 <= n; i += 64) {
        const uint8_t* p = src + 2 * i;
        const __m512i v0 = _mm512_loadu_si512(p);
        const __m512i v1 = _mm512_loadu_si512(p + 64);
        // Window of 512 entries centred on the run's first sample.
        int base = int(load16(p)) - 256;
        base = std::clamp(base, 0, int(kLutSize) - 512);
        const __m512i b = _mm512_set1_epi16(short(base));
        const __m512i d0 = _mm512_sub_epi16(v0, b);
        const __m512i d1 = _mm512_sub_epi16(v1, b);
        const __mmask32 in0 = _mm512_cmple_epu16_mask(d0, span);
        const __mmask32 in1 = _mm512_cmple_epu16_mask(d1, span);
        if ((in0 & in1) != 0xffffffffu) {
            for (int k = 0; k < 64; k += 8)
                store8(out + i + k, map8(p + 2 * k, lut));
            if (hist)
                for (int k = 0; k < 64; ++k)
                    ++hist[p[2 * k + 1]];
            continue;
        }
        // The zero-masked and merging forms: the plain ones start from
        // undefined registers, which the compiler warns about.
        const __m512i zero = _mm512_setzero_si512();
        const __m512i lo =
            _mm512_mask_inserti64x4(zero, __mmask8(0xff), zero, _mm512_maskz_cvtepi16_epi8(~__mmask32(0), d0), 0);
        const __m512i idx =
            _mm512_mask_inserti64x4(lo, __mmask8(0xff), lo, _mm512_maskz_cvtepi16_epi8(~__mmask32(0), d1), 1);
        const __mmask64 high = _mm512_kunpackd(_mm512_test_epi16_mask(d1, bit8), _mm512_test_epi16_mask(d0, bit8));
        const __mmask64 upper = _mm512_movepi8_mask(idx);  // bit 7 of the index
        const uint8_t* w = lut + base;
        const __m512i t0 = _mm512_permutex2var_epi8(_mm512_loadu_si512(w), idx, _mm512_loadu_si512(w + 64));
        const __m512i t1 = _mm512_permutex2var_epi8(_mm512_loadu_si512(w + 128), idx, _mm512_loadu_si512(w + 192));
        const __m512i t2 = _mm512_permutex2var_epi8(_mm512_loadu_si512(w + 256), idx, _mm512_loadu_si512(w + 320));
        const __m512i t3 = _mm512_permutex2var_epi8(_mm512_loadu_si512(w + 384), idx, _mm512_loadu_si512(w + 448));
        const __m512i first = _mm512_mask_blend_epi8(upper, t0, t1);
        const __m512i second = _mm512_mask_blend_epi8(upper, t2, t3);
        const __m512i mapped = _mm512_mask_blend_epi8(high, first, second);
        if (stream)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(out + i), mapped);
        else
            _mm512_storeu_si512(out + i, mapped);
        if (hist) {
            // Every sample lies in base .. base + 511: its high byte is h0,
            // h0 + 1 or h0 + 2, told apart by the two steps above h0.
            const int h0 = base >> 8;
            const __m512i step1 = _mm512_set1_epi16(short((h0 + 1) << 8));
            const int above1 =
                _mm_popcnt_u32(_mm512_cmpge_epu16_mask(v0, step1)) + _mm_popcnt_u32(_mm512_cmpge_epu16_mask(v1, step1));
            int above2 = 0;
            if (h0 + 2 <= 255) {
                const __m512i step2 = _mm512_set1_epi16(short((h0 + 2) << 8));
                above2 = _mm_popcnt_u32(_mm512_cmpge_epu16_mask(v0, step2)) +
                         _mm_popcnt_u32(_mm512_cmpge_epu16_mask(v1, step2));
                hist[h0 + 2] += uint32_t(above2);
            }
            hist[h0] += uint32_t(64 - above1);
            hist[h0 + 1] += uint32_t(above1 - above2);
        }
    }
    for (; i < n; ++i) {
        out[i] = lut[load16(src + 2 * i)];
        if (hist)
            ++hist[src[2 * i + 1]];
    }
    if (stream)
        _mm_sfence();
}

bool cpuHasWindowed()
{
    static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("popcnt");
    return have;
}
#else
bool cpuHasWindowed()
{
    return false;
}
#endif

std::atomic<bool> g_vectorKernel {true};

// The one kernel every stretch runs: the vector form where the CPU has it
// (and it is not switched off), else the plain one; both give the same bytes.
void mapRun(const uint8_t* src, size_t n, const uint8_t* lut, uint8_t* out, uint32_t* hist, bool stream)
{
#ifdef TARVO_STREAM_STORES
    if (cpuHasWindowed() && g_vectorKernel.load(std::memory_order_relaxed)) {
        mapWindowed(src, n, lut, out, hist, stream);
        return;
    }
#endif
    mapPlain(src, n, lut, out, hist, stream);
}

constexpr size_t kStripeSamples = size_t(1) << 18;
constexpr size_t kStreamingBytes = size_t(16) << 20;

}  // namespace

uint8_t lutEntry(uint32_t k, uint16_t white, uint16_t black)
{
    return entryFor(k, black, lutDivisor(white, black));
}

void buildLut(uint8_t* lut, uint16_t white, uint16_t black)
{
    const double x = lutDivisor(white, black);
    // 0 and everything up to the black point.
    std::memset(lut, 0, size_t(black) + 1);
    // Above the black point the entries never fall as k rises (a correctly
    // rounded division by a fixed divisor is monotonic, and so are truncation
    // and the cap), so each level occupies one run. Find where each run ends
    // by bisection on the defining arithmetic itself: the table stays exactly
    // what entry-by-entry division gives.
    uint32_t k = uint32_t(black) + 1;
    while (k < kLutSize) {
        const uint8_t level = entryFor(k, black, x);
        uint32_t lo = k, hi = kLutSize;  // entry(lo) == level; hi is past the run
        while (hi - lo > 1) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (entryFor(mid, black, x) == level)
                lo = mid;
            else
                hi = mid;
        }
        std::memset(lut + k, level, hi - k);
        k = hi;
    }
}

int histogramPeak(const uint32_t* h)
{
    int peak = 0;
    uint32_t best = h[0];
    for (int i = 1; i <= 254; ++i) {
        if (h[i] > best) {
            best = h[i];
            peak = i;
        }
    }
    return peak;
}

Points autoStretchPoints(int mode, const uint32_t* histogram256, uint16_t overScanBlack)
{
    const int b = histogramPeak(histogram256);
    auto pts = [](int black, int white) {
        Points p;
        p.black = uint16_t(std::clamp(black, 0, 65535));
        p.white = uint16_t(std::clamp(white, 0, 65535));
        return p;
    };
    auto background = [&](int lo, int hi, int below, int window) {
        const int black = (std::clamp(b, lo, hi) - below) * 256;
        return pts(black, black + window);
    };
    switch (mode) {
    case AutoNoiseFloor: return b == 0 ? pts(0, 512) : pts((b - 1) * 256, (b + 1) * 256);
    case AutoBackgroundLevel: return background(4, 245, 3, 3328);
    case AutoThreeTimesBackground: return background(11, 215, 10, 10240);
    case AutoTenTimesBackground: return background(31, 200, 30, 20480);
    case AutoMaxRange: return pts(0, 65535);
    case AutoOverScanX256:
    case AutoOverScanX128:
    case AutoOverScanX64:
    case AutoOverScanX32:
    case AutoOverScanX16:
    case AutoOverScanX8: {
        // Window of 65536 / factor: 256 for X256, doubling down to 8192 for X8.
        const int window = 256 << (mode - AutoOverScanX256);
        return pts(overScanBlack, std::min(int(overScanBlack) + window, 65535));
    }
    default: return pts(0, 1);
    }
}

SliderValues moveBlackSlider(SliderValues s, int64_t value)
{
    s.black = int(std::clamp<int64_t>(value, kBlackSliderMin, kBlackSliderMax));
    if (s.black > s.white)
        s.white = std::min(s.black + 1, kWhiteSliderMax);
    return s;
}

SliderValues moveWhiteSlider(SliderValues s, int64_t value)
{
    s.white = int(std::clamp<int64_t>(value, kWhiteSliderMin, kWhiteSliderMax));
    if (s.white < s.black)
        s.black = std::max(s.white - 1, kBlackSliderMin);
    return s;
}

SliderValues stepBlackSlider(SliderValues s, int delta)
{
    return moveBlackSlider(s, int64_t(s.black) + delta);
}

SliderValues stepWhiteSlider(SliderValues s, int delta)
{
    return moveWhiteSlider(s, int64_t(s.white) + delta);
}

SliderValues applyAutoStretch(SliderValues s, Points wanted)
{
    return moveWhiteSlider(moveBlackSlider(s, wanted.black), wanted.white);
}

bool releaseRerenders(int workMode, int frameMode, bool placeholderShown, int frameStatus)
{
    return workMode >= 1 && workMode <= 3 && workMode == frameMode && !placeholderShown && frameStatus == 1;
}

bool vectorKernelAvailable()
{
    return cpuHasWindowed();
}

void useVectorKernel(bool on)
{
    g_vectorKernel.store(on, std::memory_order_relaxed);
}

void stretch16Stripe(const uint8_t* samplesLE, size_t count, const uint8_t* lut, uint8_t* out, uint32_t* histogram256)
{
    // A band's rows are read again right away (colour conversion), so they
    // stay in the cache.
    mapRun(samplesLE, count, lut, out, histogram256, false);
}

void stretch16(const uint8_t* samplesLE, size_t count, const uint8_t* lut, uint8_t* out)
{
    const bool streaming = count >= kStreamingBytes;
    stripes::forEach(count, kStripeSamples,
                     [&](size_t b, size_t e) { mapRun(samplesLE + 2 * b, e - b, lut, out + b, nullptr, streaming); });
}

void stretch16Counted(const uint8_t* samplesLE, size_t count, const uint8_t* lut, uint8_t* out, uint32_t* histogram256)
{
    std::memset(histogram256, 0, 256 * sizeof(uint32_t));
    const bool streaming = count >= kStreamingBytes;
    std::mutex merge;
    stripes::forEach(count, kStripeSamples, [&](size_t b, size_t e) {
        uint32_t local[256] = {};
        mapRun(samplesLE + 2 * b, e - b, lut, out + b, local, streaming);
        std::lock_guard<std::mutex> lock(merge);
        for (int i = 0; i < 256; ++i)
            histogram256[i] += local[i];
    });
}

void stretch8(const uint8_t* samples, size_t count, const uint8_t* lut, uint8_t* out)
{
    uint8_t small[256];
    for (int v = 0; v < 256; ++v)
        small[v] = lut[size_t(v) << 8];
    stripes::forEach(count, kStripeSamples * 2, [&](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i)
            out[i] = small[samples[i]];
    });
}

Kernel prepare(const uint8_t* lut)
{
    Kernel k;
    k.lut = lut;
    return k;
}

void stretchStripe(const uint8_t* samples, size_t count, bool eightBit, const Kernel& kernel, uint8_t* grey,
                   uint32_t* rgb32, uint32_t* histogram256)
{
    const uint8_t* lut = kernel.lut;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t high = eightBit ? samples[i] : samples[2 * i + 1];
        const uint8_t v = eightBit ? lut[size_t(high) << 8] : lut[load16(samples + 2 * i)];
        if (grey)
            grey[i] = v;
        if (rgb32)
            rgb32[i] = 0xFF000000u | uint32_t(v) * 0x010101u;
        if (histogram256)
            ++histogram256[high];
    }
}

}  // namespace stretch

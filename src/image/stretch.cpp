// Display stretch arithmetic: look-up table, automatic stretch points, slider
// movements and the frame-mapping passes (see stretch.h).

#include "image/stretch.h"

#include "image/parallelStripes.h"
#include "image/rowStream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>
#include <mutex>
#include <vector>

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

inline uint32_t greyWord(uint32_t v)
{
    return 0xFF000000u | v * 0x010101u;
}

// The table's entry of sample x when the table is linear, by integer division.
inline uint32_t linearEntry(uint32_t x, const Kernel& k)
{
    const uint32_t t = std::min<uint32_t>(x > k.black ? x - k.black : 0, k.span);
    return std::min<uint32_t>(255, (t << 8) / k.span);
}

// Adds four interleaved sub-histograms into hist. Background pixels hit the
// same few bins again and again; the interleaving keeps successive increments
// of one bin from waiting on each other.
constexpr int kSubHistograms = 4;
// Counts the eight bytes of w into the four sub-histograms, taken apart by
// shifts: the loads and stores of the increments are what limits this.
inline void countWord(uint64_t w, uint32_t (*h)[256])
{
    ++h[0][w & 0xFF];
    ++h[1][(w >> 8) & 0xFF];
    ++h[2][(w >> 16) & 0xFF];
    ++h[3][(w >> 24) & 0xFF];
    ++h[0][(w >> 32) & 0xFF];
    ++h[1][(w >> 40) & 0xFF];
    ++h[2][(w >> 48) & 0xFF];
    ++h[3][w >> 56];
}

// Counts n bytes (a multiple of 8) into the four sub-histograms, eight bytes
// a load.
inline void countBytes(const uint8_t* bytes, int n, uint32_t (*h)[256])
{
    for (int j = 0; j < n; j += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + j, 8);
        countWord(w, h);
    }
}

inline void mergeCounts(uint32_t* hist, const uint32_t (*h)[256])
{
    for (int k = 0; k < 256; ++k)
        for (int j = 0; j < kSubHistograms; ++j)
            hist[k] += h[j][k];
}

// The table path: any table, any CPU. Blocks of samples looked up eight at a
// step, then spread to the outputs that are asked for while the block is hot.
void runTable(const uint8_t* src, size_t n, bool eightBit, const uint8_t* lut, const Outputs& o)
{
    constexpr size_t kBlock = 1024;
    uint8_t block[kBlock];
    uint32_t h[kSubHistograms][256];
    if (o.histogram256)
        std::memset(h, 0, sizeof h);
    uint64_t sum = 0;
    for (size_t b = 0; b < n; b += kBlock) {
        const size_t m = std::min(kBlock, n - b);
        uint8_t* g = o.grey ? o.grey + b : block;
        const uint8_t* p = src + (eightBit ? b : 2 * b);
        size_t i = 0;
        if (eightBit) {
            for (; i < m; ++i)
                g[i] = lut[size_t(p[i]) << 8];
        } else {
            for (; i + 8 <= m; i += 8)
                store8(g + i, map8(p + 2 * i, lut));
            for (; i < m; ++i)
                g[i] = lut[load16(p + 2 * i)];
        }
        if (o.rgb32)
            for (i = 0; i < m; ++i)
                o.rgb32[b + i] = greyWord(g[i]);
        const size_t step = eightBit ? 1 : 2;
        const uint8_t* high = eightBit ? p : p + 1;
        if (o.histogram256) {
            for (i = 0; i + 4 <= m; i += 4) {
                ++h[0][high[step * i]];
                ++h[1][high[step * (i + 1)]];
                ++h[2][high[step * (i + 2)]];
                ++h[3][high[step * (i + 3)]];
            }
            for (; i < m; ++i)
                ++h[0][high[step * i]];
        }
        if (o.sum) {
            if (eightBit)
                for (i = 0; i < m; ++i)
                    sum += p[i];
            else
                for (i = 0; i < m; ++i)
                    sum += load16(p + 2 * i);
        }
    }
    if (o.histogram256)
        mergeCounts(o.histogram256, h);
    if (o.sum)
        *o.sum += sum;
}

// A few samples of a linear table one at a time (the heads and tails of the
// vector path), added straight to the outputs.
void runLinearScalar(const uint8_t* src, size_t n, bool eightBit, const Kernel& k, const Outputs& o, size_t at)
{
    for (size_t i = at; i < at + n; ++i) {
        const uint32_t x = eightBit ? uint32_t(src[i]) << 8 : load16(src + 2 * i);
        const uint32_t v = linearEntry(x, k);
        if (o.grey)
            o.grey[i] = uint8_t(v);
        if (o.rgb32)
            o.rgb32[i] = greyWord(v);
        if (o.histogram256)
            ++o.histogram256[x >> 8];
        if (o.sum)
            *o.sum += eightBit ? x >> 8 : x;
    }
}

#ifdef TARVO_STREAM_STORES
#define TARVO_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma,popcnt,bmi")))

// The masked forms throughout: the plain ones start from undefined registers,
// which the compiler warns about.
constexpr __mmask16 kAll16 = 0xFFFF;

// Spans up to this need no correction of the float quotient below: the
// product overshoots the quotient by less than 256 * 1.5 * 2^-23, and the
// fraction of a quotient that is not whole lies at least 1 / span below the
// next integer. (Checked for every t and span: the first span that needs the
// correction is 29235.)
constexpr uint32_t kExactFloatSpan = 16384;

// floor(t * 256 / span) for 16 lanes of t <= span, so at most 256. The
// multiplier is rounded up, so the truncated product is the floor or one
// above it; for wide spans the exact integer remainder (every term below
// 2^25, so the fused multiply-add is exact) tells which.
template <bool Correct>
TARVO_AVX512 inline __m512i quotient32(__m512i t32, __m512 scale, __m512 span)
{
    const __m512 t = _mm512_maskz_cvtepi32_ps(kAll16, t32);
    if (!Correct)
        return _mm512_maskz_cvttps_epi32(kAll16, _mm512_mul_ps(t, scale));
    __m512 q = _mm512_maskz_roundscale_ps(kAll16, _mm512_mul_ps(t, scale), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m512 r = _mm512_fnmadd_ps(q, span, _mm512_mul_ps(t, _mm512_set1_ps(256.0f)));
    q = _mm512_mask_sub_ps(q, _mm512_cmp_ps_mask(r, _mm512_setzero_ps(), _CMP_LT_OQ), q, _mm512_set1_ps(1.0f));
    return _mm512_maskz_cvttps_epi32(kAll16, q);
}

// The 64 entries of t0 (samples 0..31) and t1 (32..63) as bytes in sample
// order. The quotients are taken of each 128-bit lane's words 0-3 and 4-7,
// which the packing puts back in order; entries of 256 saturate to 255 in it.
// Qword 2k of the packed bytes then holds samples 8k..8k+7, qword 2k + 1
// samples 32 + 8k.., and one permutation sorts them.
template <bool Correct>
TARVO_AVX512 inline __m512i entries64(__m512i t0, __m512i t1, __m512 scale, __m512 span)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i w0 = _mm512_packus_epi32(quotient32<Correct>(_mm512_unpacklo_epi16(t0, zero), scale, span),
                                           quotient32<Correct>(_mm512_unpackhi_epi16(t0, zero), scale, span));
    const __m512i w1 = _mm512_packus_epi32(quotient32<Correct>(_mm512_unpacklo_epi16(t1, zero), scale, span),
                                           quotient32<Correct>(_mm512_unpackhi_epi16(t1, zero), scale, span));
    return _mm512_maskz_permutexvar_epi64(0xFF, _mm512_set_epi64(7, 5, 3, 1, 6, 4, 2, 0), _mm512_packus_epi16(w0, w1));
}

// Counts the 64 high bytes in hb. A run of 64 sky samples has its high bytes
// within two or three neighbouring bins of its first one: those are counted
// by compares and bit counts, the few others one by one; a run that spreads
// wider (uniform noise, a star's edge) is counted byte by byte into the four
// sub-histograms.
TARVO_AVX512 inline void countHigh(__m512i hb, uint32_t first, uint32_t* hist, uint32_t (*h)[256])
{
    const uint32_t base = first == 0 ? 0 : std::min<uint32_t>(first - 1, 253);
    const __mmask64 m0 = _mm512_cmpeq_epi8_mask(hb, _mm512_set1_epi8(char(base)));
    const __mmask64 m1 = _mm512_cmpeq_epi8_mask(hb, _mm512_set1_epi8(char(base + 1)));
    const __mmask64 m2 = _mm512_cmpeq_epi8_mask(hb, _mm512_set1_epi8(char(base + 2)));
    uint64_t rest = ~uint64_t(m0 | m1 | m2);
    alignas(64) uint8_t bytes[64];
    if (rest != 0) {
        _mm512_store_si512(bytes, hb);
        if (_mm_popcnt_u64(rest) > 24) {
            countBytes(bytes, 64, h);
            return;
        }
        for (; rest != 0; rest &= rest - 1)
            ++h[0][bytes[_tzcnt_u64(rest)]];
    }
    hist[base] += uint32_t(_mm_popcnt_u64(m0));
    hist[base + 1] += uint32_t(_mm_popcnt_u64(m1));
    hist[base + 2] += uint32_t(_mm_popcnt_u64(m2));
}

#define TARVO_AVX512_BITS                                                                                              \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi,avx512vpopcntdq,gfni,fma,popcnt,bmi")))

// Runs of 64 high bytes too spread for the compares, waiting to be counted a
// batch at a time. One scalar increment a byte is the slowest part of the
// whole pass on uniform noise; the bit planes of a run take under two vector
// operations a byte instead. A batch counts most of its runs by their planes
// and the others byte by byte in the same loop: the increments run on the
// load, store and integer units, which the planes leave idle.
struct SpreadRuns {
    // Measured on uniform noise: a quarter of the runs by bytes.
    static constexpr int kPlaneRuns = 6;
    static constexpr int kByteRuns = 2;
    static constexpr int kBatch = kPlaneRuns + kByteRuns;
    alignas(64) uint8_t queued[kBatch][64];
    int pending = 0;
    bool counted = false;
    // counts[b][a]: high bytes 16 a + b.
    alignas(64) uint64_t counts[16][16];
    // The low nibbles' masks of a batch's runs, as countBatch reads them.
    alignas(64) uint64_t low[kPlaneRuns][16];
};

// Lane a (0..7) of the result: plane k where bit j of a is set, else its
// complement.
TARVO_AVX512_BITS inline __m512i planeOrInverse(__m512i planes, __m512i inverse, int k, int j)
{
    const long long p = k, n = k + 8;
    const __m512i index =
        _mm512_set_epi64((7 >> j & 1) ? p : n, (6 >> j & 1) ? p : n, (5 >> j & 1) ? p : n, (4 >> j & 1) ? p : n,
                         (3 >> j & 1) ? p : n, (2 >> j & 1) ? p : n, (1 >> j & 1) ? p : n, (0 >> j & 1) ? p : n);
    return _mm512_permutex2var_epi64(planes, index, inverse);
}

// The 16 masks "nibble == a" of one run of 64 bytes, a = 0..7 in lo and 8..15
// in hi, from its eight bit planes (plane k in qword k) and their complements;
// first: the nibble's lowest plane.
TARVO_AVX512_BITS inline void nibbleMasks(__m512i planes, __m512i inverse, int first, __m512i& lo, __m512i& hi)
{
    const __m512i low3 = _mm512_ternarylogic_epi64(planeOrInverse(planes, inverse, first, 0),
                                                   planeOrInverse(planes, inverse, first + 1, 1),
                                                   planeOrInverse(planes, inverse, first + 2, 2), 0x80);
    const __m512i top = _mm512_maskz_permutexvar_epi64(0xFF, _mm512_set1_epi64(first + 3), planes);
    lo = _mm512_maskz_andnot_epi64(0xFF, top, low3);
    hi = _mm512_and_si512(top, low3);
}

// Counts a full batch: the first kPlaneRuns runs by their planes into
// s.counts, the others into the sub-histograms h. High byte 16 a + b is where
// the masks of high nibble a and low nibble b meet: 256 ANDs and bit counts a
// run, eight a vector.
__attribute__((noinline)) TARVO_AVX512_BITS void countBatch(SpreadRuns& s, uint32_t (*h)[256])
{
    constexpr int kRuns = SpreadRuns::kPlaneRuns;
    // Byte j of a qword selects bit j of the matrix rows: the affine step
    // turns each qword of eight bytes into its eight bit planes, byte k
    // holding plane k, and the byte permutation gathers plane k of all eight
    // qwords into qword k.
    const __m512i select = _mm512_set1_epi64(0x8040201008040201ll);
    const __m512i gather =
        _mm512_set_epi64(0x3f372f271f170f07ll, 0x3e362e261e160e06ll, 0x3d352d251d150d05ll, 0x3c342c241c140c04ll,
                         0x3b332b231b130b03ll, 0x3a322a221a120a02ll, 0x3931292119110901ll, 0x3830282018100800ll);
    __m512i high[kRuns][2];
    uint64_t(&low)[kRuns][16] = s.low;
#pragma GCC unroll 8
    for (int r = 0; r < kRuns; ++r) {
        const __m512i planes = _mm512_maskz_permutexvar_epi8(
            ~__mmask64(0), gather, _mm512_gf2p8affine_epi64_epi8(select, _mm512_load_si512(s.queued[r]), 0));
        const __m512i inverse = _mm512_ternarylogic_epi64(planes, planes, planes, 0x55);
        nibbleMasks(planes, inverse, 4, high[r][0], high[r][1]);
        __m512i l0, l1;
        nibbleMasks(planes, inverse, 0, l0, l1);
        _mm512_store_si512(low[r], l0);
        _mm512_store_si512(low[r] + 8, l1);
    }
    // The low masks are read back one at a time by broadcast loads: left to
    // itself the compiler takes them apart in registers, with shuffles that
    // compete with the permutations and bit counts for the same units.
    __asm__ volatile("" : : "r"(low) : "memory");
    const uint8_t* bytes = s.queued[kRuns];
#pragma GCC unroll 16
    for (int b = 0; b < 16; ++b) {
        __m512i c0 = _mm512_load_si512(s.counts[b]);
        __m512i c1 = _mm512_load_si512(s.counts[b] + 8);
#pragma GCC unroll 8
        for (int r = 0; r < kRuns; ++r) {
            const __m512i l = _mm512_set1_epi64((long long)low[r][b]);
            c0 = _mm512_add_epi64(c0, _mm512_popcnt_epi64(_mm512_and_si512(high[r][0], l)));
            c1 = _mm512_add_epi64(c1, _mm512_popcnt_epi64(_mm512_and_si512(high[r][1], l)));
        }
        _mm512_store_si512(s.counts[b], c0);
        _mm512_store_si512(s.counts[b] + 8, c1);
        // The byte runs' share of this step, in whole qwords.
        const int from = (4 * SpreadRuns::kByteRuns * b + 7) / 8 * 8;
        const int to = (4 * SpreadRuns::kByteRuns * (b + 1) + 7) / 8 * 8;
        countBytes(bytes + from, to - from, h);
    }
}

// Queues a spread run, counting the batch once it is full.
TARVO_AVX512 inline void queueSpread(__m512i hb, SpreadRuns& s, uint32_t (*h)[256])
{
    _mm512_store_si512(s.queued[s.pending], hb);
    if (++s.pending == SpreadRuns::kBatch) {
        if (!s.counted) {
            std::memset(s.counts, 0, sizeof s.counts);
            s.counted = true;
        }
        countBatch(s, h);
        s.pending = 0;
    }
}

// The rest of the queue byte by byte, and the counts into hist.
inline void finishSpread(SpreadRuns& s, uint32_t* hist, uint32_t (*h)[256])
{
    countBytes(s.queued[0], 64 * s.pending, h);
    s.pending = 0;
    if (s.counted)
        for (int a = 0; a < 16; ++a)
            for (int b = 0; b < 16; ++b)
                hist[16 * a + b] += uint32_t(s.counts[b][a]);
}

// Runs with more bytes than this outside the compared bins go to the batches.
constexpr int kPlanesAbove = 24;

// countHigh with the spread runs queued for the batches instead. One compare
// of the distances from the lowest bin tells a spread run, which then costs
// no more compares.
TARVO_AVX512 inline void countHighPlanes(__m512i hb, uint32_t first, uint32_t* hist, uint32_t (*h)[256], SpreadRuns& s)
{
    const uint32_t base = first == 0 ? 0 : std::min<uint32_t>(first - 1, 253);
    const __m512i d = _mm512_sub_epi8(hb, _mm512_set1_epi8(char(base)));
    const __mmask64 near = _mm512_cmple_epu8_mask(d, _mm512_set1_epi8(2));
    uint64_t rest = ~uint64_t(near);
    if (rest != 0) {
        if (_mm_popcnt_u64(rest) > kPlanesAbove) {
            queueSpread(hb, s, h);
            return;
        }
        alignas(64) uint8_t bytes[64];
        _mm512_store_si512(bytes, hb);
        for (; rest != 0; rest &= rest - 1)
            ++h[0][bytes[_tzcnt_u64(rest)]];
    }
    const uint32_t n0 = uint32_t(_mm_popcnt_u64(_mm512_testn_epi8_mask(d, d)));
    const uint32_t n1 = uint32_t(_mm_popcnt_u64(_mm512_cmpeq_epi8_mask(d, _mm512_set1_epi8(1))));
    hist[base] += n0;
    hist[base + 1] += n1;
    hist[base + 2] += uint32_t(_mm_popcnt_u64(near)) - n0 - n1;
}

// The linear table computed rather than read, 64 samples a step; the same
// bytes as the table. The arithmetic does not depend on the samples, so
// uniform noise runs as fast as a star field. Planes: spread runs of high
// bytes counted in batches (the CPU has the instructions of countBatch).
template <bool Correct, bool Planes, bool Shift = false>
TARVO_AVX512 void runLinear512(const uint8_t* src, size_t n, bool eightBit, const Kernel& k, const Outputs& o)
{
    size_t i = 0;
    if (o.bypassCache) {
        // Cache-bypassing stores want whole aligned lines.
        size_t head = 0;
        if (o.grey)
            head = (64 - (reinterpret_cast<uintptr_t>(o.grey) & 63)) & 63;
        else if (o.rgb32)
            head = ((64 - (reinterpret_cast<uintptr_t>(o.rgb32) & 63)) & 63) / 4;
        head = std::min(head, n);
        runLinearScalar(src, head, eightBit, k, o, 0);
        i = head;
    }
    const bool streamGrey = o.bypassCache && o.grey && (reinterpret_cast<uintptr_t>(o.grey + i) & 63) == 0;
    const bool streamRgb = o.bypassCache && o.rgb32 && (reinterpret_cast<uintptr_t>(o.rgb32 + i) & 63) == 0;

    const __m512i black = _mm512_set1_epi16(short(k.black));
    const __m512i span16 = _mm512_set1_epi16(short(uint16_t(k.span)));
    const __m512 span = _mm512_set1_ps(float(k.span));
    // 256 / span rounded up to the next float.
    float up = 256.0f / float(k.span);
    if (double(up) * double(k.span) < 256.0)
        up = std::nextafter(up, 1e9f);
    const __m512 scale = _mm512_set1_ps(up);
    const __m512i lowByte = _mm512_set1_epi16(0x00FF);
    const __m128i shiftBy = _mm_cvtsi32_si128(Shift ? k.shift : 0);
    // The 64-bit groups of a packus of two vectors back in sample order.
    const __m512i inOrder = _mm512_set_epi64(7, 5, 3, 1, 6, 4, 2, 0);
    const __m512i alpha = _mm512_set1_epi32(int(0xFF000000u));
    // Byte j of a 128-bit lane to the three colour bytes of word j of that lane.
    const __m512i spread = _mm512_set_epi8(15, 15, 15, 15, 14, 14, 14, 14, 13, 13, 13, 13, 12, 12, 12, 12, 11, 11, 11,
                                           11, 10, 10, 10, 10, 9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5,
                                           5, 4, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
    const __mmask64 colourBytes = 0x7777777777777777ull;
    // Dwords 0..3 to every 128-bit lane.
    const __m512i quarter = _mm512_set_epi32(3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0);
    uint32_t h[kSubHistograms][256];
    if (o.histogram256)
        std::memset(h, 0, sizeof h);
    SpreadRuns spreadRuns;
    __m512i sumLow = _mm512_setzero_si512(), sumHigh = _mm512_setzero_si512();

    for (; i + 64 <= n; i += 64) {
        __m512i x0, x1, hb;
        if (eightBit) {
            hb = _mm512_loadu_si512(src + i);
            x0 = _mm512_slli_epi16(
                _mm512_maskz_cvtepu8_epi16(~__mmask32(0), _mm512_maskz_extracti64x4_epi64(0xFF, hb, 0)), 8);
            x1 = _mm512_slli_epi16(
                _mm512_maskz_cvtepu8_epi16(~__mmask32(0), _mm512_maskz_extracti64x4_epi64(0xFF, hb, 1)), 8);
        } else {
            x0 = _mm512_loadu_si512(src + 2 * i);
            x1 = _mm512_loadu_si512(src + 2 * i + 64);
            // High bytes, in lane order (which counting and sums ignore).
            if (o.histogram256 || o.sum)
                hb = _mm512_packus_epi16(_mm512_srli_epi16(x0, 8), _mm512_srli_epi16(x1, 8));
            else
                hb = _mm512_setzero_si512();
        }
        __m512i g;
        if (Shift) {
            // The entries are the shifted samples, capped.
            const __m512i s0 = _mm512_min_epu16(_mm512_srl_epi16(_mm512_subs_epu16(x0, black), shiftBy), lowByte);
            const __m512i s1 = _mm512_min_epu16(_mm512_srl_epi16(_mm512_subs_epu16(x1, black), shiftBy), lowByte);
            g = _mm512_maskz_permutexvar_epi64(0xFF, inOrder, _mm512_packus_epi16(s0, s1));
        } else {
            const __m512i t0 = _mm512_min_epu16(_mm512_subs_epu16(x0, black), span16);
            const __m512i t1 = _mm512_min_epu16(_mm512_subs_epu16(x1, black), span16);
            g = entries64<Correct>(t0, t1, scale, span);
        }
        if (o.grey) {
            if (streamGrey)
                _mm512_stream_si512(reinterpret_cast<__m512i*>(o.grey + i), g);
            else
                _mm512_storeu_si512(o.grey + i, g);
        }
        if (o.rgb32) {
            for (int j = 0; j < 4; ++j) {
                const __m512i w = _mm512_mask_shuffle_epi8(
                    alpha, colourBytes,
                    _mm512_maskz_permutexvar_epi32(kAll16, _mm512_add_epi32(quarter, _mm512_set1_epi32(4 * j)), g),
                    spread);
                if (streamRgb)
                    _mm512_stream_si512(reinterpret_cast<__m512i*>(o.rgb32 + i + 16 * j), w);
                else
                    _mm512_storeu_si512(o.rgb32 + i + 16 * j, w);
            }
        }
        if (o.histogram256) {
            const uint32_t first = eightBit ? src[i] : src[2 * i + 1];
            if (Planes)
                countHighPlanes(hb, first, o.histogram256, h, spreadRuns);
            else
                countHigh(hb, first, o.histogram256, h);
        }
        if (o.sum) {
            sumHigh = _mm512_add_epi64(sumHigh, _mm512_sad_epu8(hb, _mm512_setzero_si512()));
            if (!eightBit) {
                const __m512i lo = _mm512_packus_epi16(_mm512_and_si512(x0, lowByte), _mm512_and_si512(x1, lowByte));
                sumLow = _mm512_add_epi64(sumLow, _mm512_sad_epu8(lo, _mm512_setzero_si512()));
            }
        }
    }
    if (streamGrey || streamRgb)
        _mm_sfence();
    if (o.histogram256) {
        if (Planes)
            finishSpread(spreadRuns, o.histogram256, h);
        mergeCounts(o.histogram256, h);
    }
    if (o.sum) {
        // An 8-bit sample is its own "high byte" here: no shift.
        alignas(64) uint64_t lanes[2][8];
        _mm512_store_si512(lanes[0], sumHigh);
        _mm512_store_si512(lanes[1], sumLow);
        uint64_t high = 0, low = 0;
        for (int j = 0; j < 8; ++j) {
            high += lanes[0][j];
            low += lanes[1][j];
        }
        *o.sum += (eightBit ? high : high << 8) + low;
    }
    runLinearScalar(src, n - i, eightBit, k, o, i);
}

#define TARVO_AVX2 __attribute__((target("avx2,fma,popcnt,bmi")))

template <bool Correct>
TARVO_AVX2 inline __m256i quotient8(__m128i t16, __m256 scale, __m256 span)
{
    const __m256 t = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(t16));
    if (!Correct)
        return _mm256_cvttps_epi32(_mm256_mul_ps(t, scale));
    __m256 q = _mm256_round_ps(_mm256_mul_ps(t, scale), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256 r = _mm256_fnmadd_ps(q, span, _mm256_mul_ps(t, _mm256_set1_ps(256.0f)));
    q = _mm256_sub_ps(q, _mm256_and_ps(_mm256_cmp_ps(r, _mm256_setzero_ps(), _CMP_LT_OQ), _mm256_set1_ps(1.0f)));
    return _mm256_cvttps_epi32(q);
}

// 16 entries in sample order as 16-bit lanes (256 kept, for the narrowing to
// saturate).
template <bool Correct>
TARVO_AVX2 inline __m256i entries16(__m256i x, __m256i black, __m256i span16, __m256 scale, __m256 span)
{
    const __m256i t = _mm256_min_epu16(_mm256_subs_epu16(x, black), span16);
    const __m256i lo = quotient8<Correct>(_mm256_castsi256_si128(t), scale, span);
    const __m256i hi = quotient8<Correct>(_mm256_extracti128_si256(t, 1), scale, span);
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
}

// The 32 bytes of hb into the sub-histograms one by one, from the registers:
// bytes stored and read back at once would wait on the store.
TARVO_AVX2 inline void countSpread32(__m256i hb, uint32_t (*h)[256])
{
    const __m128i lo = _mm256_castsi256_si128(hb), hi = _mm256_extracti128_si256(hb, 1);
    countWord(uint64_t(_mm_cvtsi128_si64(lo)), h);
    countWord(uint64_t(_mm_extract_epi64(lo, 1)), h);
    countWord(uint64_t(_mm_cvtsi128_si64(hi)), h);
    countWord(uint64_t(_mm_extract_epi64(hi, 1)), h);
}

// Counts the 32 high bytes in hb as countHigh does 64; false when more than
// 12 of them lay outside the three bins near the first and all were counted
// one by one.
TARVO_AVX2 inline bool countHigh32(__m256i hb, uint32_t first, uint32_t* hist, uint32_t (*h)[256])
{
    const uint32_t base = first == 0 ? 0 : std::min<uint32_t>(first - 1, 253);
    const uint32_t m0 = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hb, _mm256_set1_epi8(char(base)))));
    const uint32_t m1 = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hb, _mm256_set1_epi8(char(base + 1)))));
    const uint32_t m2 = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hb, _mm256_set1_epi8(char(base + 2)))));
    uint32_t rest = ~(m0 | m1 | m2);
    if (rest != 0) {
        if (_mm_popcnt_u32(rest) > 12) {
            countSpread32(hb, h);
            return false;
        }
        alignas(32) uint8_t bytes[32];
        _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), hb);
        for (; rest != 0; rest &= rest - 1)
            ++h[0][bytes[_tzcnt_u32(rest)]];
    }
    hist[base] += uint32_t(_mm_popcnt_u32(m0));
    hist[base + 1] += uint32_t(_mm_popcnt_u32(m1));
    hist[base + 2] += uint32_t(_mm_popcnt_u32(m2));
    return true;
}

// After a block of spread high bytes, this many more are counted one by one
// without looking for the near bins first: samples spread over the range
// (flats, daylight, a wide stretch of noise) come in long runs.
constexpr int kSpreadBlocks = 7;

// The same computation for CPUs with AVX2 only, 32 samples a step.
template <bool Correct, bool Shift = false>
TARVO_AVX2 void runLinearAvx2(const uint8_t* src, size_t n, bool eightBit, const Kernel& k, const Outputs& o)
{
    size_t i = 0;
    if (o.bypassCache) {
        size_t head = 0;
        if (o.grey)
            head = (32 - (reinterpret_cast<uintptr_t>(o.grey) & 31)) & 31;
        else if (o.rgb32)
            head = ((32 - (reinterpret_cast<uintptr_t>(o.rgb32) & 31)) & 31) / 4;
        head = std::min(head, n);
        runLinearScalar(src, head, eightBit, k, o, 0);
        i = head;
    }
    const bool streamGrey = o.bypassCache && o.grey && (reinterpret_cast<uintptr_t>(o.grey + i) & 31) == 0;
    const bool streamRgb = o.bypassCache && o.rgb32 && (reinterpret_cast<uintptr_t>(o.rgb32 + i) & 31) == 0;

    const __m256i black = _mm256_set1_epi16(short(k.black));
    const __m256i span16 = _mm256_set1_epi16(short(uint16_t(k.span)));
    const __m256 span = _mm256_set1_ps(float(k.span));
    float up = 256.0f / float(k.span);
    if (double(up) * double(k.span) < 256.0)
        up = std::nextafter(up, 1e9f);
    const __m256 scale = _mm256_set1_ps(up);
    const __m256i lowByte = _mm256_set1_epi16(0x00FF);
    const __m128i shiftBy = _mm_cvtsi32_si128(Shift ? k.shift : 0);
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i spread = _mm256_set1_epi32(0x010101);
    uint32_t h[kSubHistograms][256];
    if (o.histogram256)
        std::memset(h, 0, sizeof h);
    __m256i sumLow = _mm256_setzero_si256(), sumHigh = _mm256_setzero_si256();
    int spreadLeft = 0;

    for (; i + 32 <= n; i += 32) {
        __m256i x0, x1, hb;
        if (eightBit) {
            hb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
            x0 = _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(hb)), 8);
            x1 = _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(hb, 1)), 8);
        } else {
            x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * i));
            x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * i + 32));
            if (o.histogram256 || o.sum)
                hb = _mm256_packus_epi16(_mm256_srli_epi16(x0, 8), _mm256_srli_epi16(x1, 8));
            else
                hb = _mm256_setzero_si256();
        }
        __m256i e0, e1;
        if (Shift) {
            // The entries are the shifted samples, capped.
            e0 = _mm256_min_epu16(_mm256_srl_epi16(_mm256_subs_epu16(x0, black), shiftBy), lowByte);
            e1 = _mm256_min_epu16(_mm256_srl_epi16(_mm256_subs_epu16(x1, black), shiftBy), lowByte);
        } else {
            e0 = entries16<Correct>(x0, black, span16, scale, span);
            e1 = entries16<Correct>(x1, black, span16, scale, span);
        }
        const __m256i g = _mm256_permute4x64_epi64(_mm256_packus_epi16(e0, e1), 0xD8);
        if (o.grey) {
            if (streamGrey)
                _mm256_stream_si256(reinterpret_cast<__m256i*>(o.grey + i), g);
            else
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(o.grey + i), g);
        }
        if (o.rgb32) {
            alignas(32) uint8_t bytes[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), g);
            for (int j = 0; j < 32; j += 8) {
                const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + j)));
                const __m256i w = _mm256_or_si256(_mm256_mullo_epi32(v, spread), alpha);
                auto* at = reinterpret_cast<__m256i*>(o.rgb32 + i + j);
                if (streamRgb)
                    _mm256_stream_si256(at, w);
                else
                    _mm256_storeu_si256(at, w);
            }
        }
        if (o.histogram256) {
            if (spreadLeft > 0) {
                countSpread32(hb, h);
                --spreadLeft;
            } else if (!countHigh32(hb, eightBit ? src[i] : src[2 * i + 1], o.histogram256, h)) {
                spreadLeft = kSpreadBlocks;
            }
        }
        if (o.sum) {
            sumHigh = _mm256_add_epi64(sumHigh, _mm256_sad_epu8(hb, _mm256_setzero_si256()));
            if (!eightBit) {
                const __m256i lo = _mm256_packus_epi16(_mm256_and_si256(x0, lowByte), _mm256_and_si256(x1, lowByte));
                sumLow = _mm256_add_epi64(sumLow, _mm256_sad_epu8(lo, _mm256_setzero_si256()));
            }
        }
    }
    if (streamGrey || streamRgb)
        _mm_sfence();
    if (o.histogram256)
        mergeCounts(o.histogram256, h);
    if (o.sum) {
        alignas(32) uint64_t lanes[2][4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), sumHigh);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), sumLow);
        uint64_t high = 0, low = 0;
        for (int j = 0; j < 4; ++j) {
            high += lanes[0][j];
            low += lanes[1][j];
        }
        *o.sum += (eightBit ? high : high << 8) + low;
    }
    runLinearScalar(src, n - i, eightBit, k, o, i);
}

bool cpuHasAvx512()
{
    static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                             __builtin_cpu_supports("fma") && __builtin_cpu_supports("popcnt") &&
                             __builtin_cpu_supports("bmi");
    return have;
}

bool cpuHasAvx512Bits()
{
    static const bool have = cpuHasAvx512() && __builtin_cpu_supports("avx512vbmi") &&
                             __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("gfni");
    return have;
}

bool cpuHasAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                             __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
    return have;
}
#else
bool cpuHasAvx512()
{
    return false;
}
bool cpuHasAvx512Bits()
{
    return false;
}
bool cpuHasAvx2()
{
    return false;
}
#endif

VectorForm widestForm()
{
    return cpuHasAvx512Bits() ? VectorForm::Avx512Bits
           : cpuHasAvx512()   ? VectorForm::Avx512
           : cpuHasAvx2()     ? VectorForm::Avx2
                              : VectorForm::None;
}

std::atomic<int> g_formLimit {int(VectorForm::Avx512Bits)};

// The form that runs: the widest the CPU has, within the limit.
VectorForm formInUse()
{
    return VectorForm(std::min(int(widestForm()), g_formLimit.load(std::memory_order_relaxed)));
}

constexpr size_t kStripeSamples = size_t(1) << 18;
using rowStream::kStreamingBytes;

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
    return widestForm() != VectorForm::None;
}

void useVectorKernel(bool on)
{
    limitVectorForm(on ? VectorForm::Avx512Bits : VectorForm::None);
}

VectorForm vectorForm()
{
    return formInUse();
}

void limitVectorForm(VectorForm widest)
{
    g_formLimit.store(int(widest), std::memory_order_relaxed);
}

namespace {

// The run of entries of a linear table: level v (1..255) starts at black +
// ceil(v * span / 256), the first 255 lasting to the end.
void fillLinear(uint8_t* table, uint32_t black, uint32_t span)
{
    uint32_t at = 0;
    for (uint32_t v = 0; v <= 255 && at < kLutSize; ++v) {
        const uint64_t start = v == 0 ? 0 : uint64_t(black) + (uint64_t(v) * span + 255) / 256;
        const uint64_t next = v == 255 ? kLutSize : uint64_t(black) + (uint64_t(v + 1) * span + 255) / 256;
        const size_t from = size_t(std::min<uint64_t>(std::max<uint64_t>(start, at), kLutSize));
        const size_t to = size_t(std::min<uint64_t>(next, kLutSize));
        if (to > from)
            std::memset(table + from, int(v), to - from);
        at = uint32_t(std::max(from, to));
    }
}

bool matchesLinear(const uint8_t* lut, uint32_t black, uint32_t span)
{
    if (span < 1 || span > 65535 || black > 65535)
        return false;
    // Cheap probes first: most wrong candidates fail at once.
    const Kernel k {lut, true, uint16_t(black), span};
    for (uint32_t x : {black + 1, black + span / 2, black + span, black + (span + 255) / 256})
        if (x < kLutSize && lut[x] != linearEntry(x, k))
            return false;
    std::vector<uint8_t> table(kLutSize);
    fillLinear(table.data(), black, span);
    return std::memcmp(table.data(), lut, kLutSize) == 0;
}

// The first entry at or after from that is level or more (the table's end
// when none is), eight entries a step: the black run of a table whose black
// point is high is most of it.
const uint8_t* firstAtLeast(const uint8_t* lut, size_t from, uint8_t level)
{
    size_t k = from;
    for (; k < kLutSize && (k & 7) != 0; ++k)
        if (lut[k] >= level)
            return lut + k;
    // A byte is level or more when adding 128 - level sets its top bit
    // without a carry out of the byte: the top bits kept apart first.
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t add = 0x0101010101010101ull * uint64_t(128 - (level & 0x7F));
    for (; k + 8 <= kLutSize; k += 8) {
        uint64_t w;
        std::memcpy(&w, lut + k, 8);
        const uint64_t top =
            level >= 128 ? (w & ((w & low7) + add) & ~low7) : ((w & ~low7) | ((w & low7) + add)) & ~low7;
        if (top != 0)
            break;
    }
    for (; k < kLutSize; ++k)
        if (lut[k] >= level)
            return lut + k;
    return lut + kLutSize;
}

}  // namespace

namespace {

// A linear table whose division is a shift: its span is 256 << shift, or
// 65535 with shift 8 (floor(t * 256 / 65535) == t >> 8 but at t = 65535, 256
// against 255, which the cap makes equal). Neighbouring spans can give the
// same table (255 and 256 do), and prepare finds the smallest: a table that
// matches a shift span too takes it. k.shift is set, and k.black and k.span
// follow, when one does.
void findShift(const uint8_t* lut, uint32_t firstLevel1, Kernel& k)
{
    for (int shift = 0; shift <= 8; ++shift) {
        const uint32_t span = shift == 8 ? 65535 : uint32_t(256) << shift;
        if (k.span + 2 < span || k.span > span + 2)
            continue;
        const int64_t black = int64_t(firstLevel1) - int64_t((span + 255) / 256);
        if (span == k.span || (black >= 0 && matchesLinear(lut, uint32_t(black), span))) {
            k.black = uint16_t(span == k.span ? k.black : black);
            k.span = span;
            k.shift = shift;
            return;
        }
    }
}

}  // namespace

Kernel prepare(const uint8_t* lut)
{
    Kernel k;
    k.lut = lut;
    if (!lut)
        return k;
    // first[v]: the first sample whose entry is v or more. For a linear table
    // first[v] - black = ceil(v * span / 256), so the first samples of levels 1
    // and 255 pin span down to a few candidates, checked against every entry.
    const uint8_t* p1 = firstAtLeast(lut, 0, 1);
    if (p1 == lut + kLutSize) {
        // All black: nothing above 65535.
        k.linear = true;
        k.black = 65535;
        k.span = 1;
        return k;
    }
    const uint32_t f1 = uint32_t(p1 - lut);
    const uint8_t* p255 = firstAtLeast(lut, size_t(p1 - lut), 255);
    std::vector<uint32_t> spans;
    if (p255 == lut + kLutSize) {
        // Never full white: only a flat window near the top (span 256) does that.
        spans.push_back(256);
    } else {
        // With span = 256 a + b (0 <= b < 256): first[255] - first[1] = 254 a + b - (b > 0).
        const int64_t d = int64_t(p255 - lut) - f1;
        for (int64_t a = d / 254 - 1; a <= d / 254 + 1; ++a) {
            if (a < 0)
                continue;
            if (d == 254 * a)
                spans.push_back(uint32_t(256 * a));
            const int64_t b = d - 254 * a + 1;
            if (b >= 1 && b <= 255)
                spans.push_back(uint32_t(256 * a + b));
        }
    }
    for (uint32_t span : spans) {
        if (span < 1 || span > 65535)
            continue;
        const int64_t black = int64_t(f1) - int64_t((span + 255) / 256);
        if (black >= 0 && matchesLinear(lut, uint32_t(black), span)) {
            k.linear = true;
            k.black = uint16_t(black);
            k.span = span;
            findShift(lut, f1, k);
            return k;
        }
    }
    return k;
}

void stretchStripe(const uint8_t* samples, size_t count, bool eightBit, const Kernel& kernel, const Outputs& out)
{
    if (count == 0)
        return;
#ifdef TARVO_STREAM_STORES
    if (kernel.linear) {
        const bool exact = kernel.span <= kExactFloatSpan;
        const bool shift = kernel.shift >= 0;
        switch (formInUse()) {
        case VectorForm::Avx512Bits:
            (shift   ? runLinear512<false, true, true>
             : exact ? runLinear512<false, true>
                     : runLinear512<true, true>)(samples, count, eightBit, kernel, out);
            return;
        case VectorForm::Avx512:
            (shift   ? runLinear512<false, false, true>
             : exact ? runLinear512<false, false>
                     : runLinear512<true, false>)(samples, count, eightBit, kernel, out);
            return;
        case VectorForm::Avx2:
            (shift   ? runLinearAvx2<false, true>
             : exact ? runLinearAvx2<false>
                     : runLinearAvx2<true>)(samples, count, eightBit, kernel, out);
            return;
        case VectorForm::None: break;
        }
    }
#endif
    runTable(samples, count, eightBit, kernel.lut, out);
}

void stretchStripe(const uint8_t* samples, size_t count, bool eightBit, const Kernel& kernel, uint8_t* grey,
                   uint32_t* rgb32, uint32_t* histogram256)
{
    Outputs out;
    out.grey = grey;
    out.rgb32 = rgb32;
    out.histogram256 = histogram256;
    stretchStripe(samples, count, eightBit, kernel, out);
}

void stretchFrame(const uint8_t* samples, size_t count, bool eightBit, const Kernel& kernel, uint8_t* grey,
                  uint32_t* rgb32, uint32_t* histogram256)
{
    if (histogram256)
        std::memset(histogram256, 0, 256 * sizeof(uint32_t));
    const size_t sampleBytes = eightBit ? 1 : 2;
    // Frames larger than the caches are not read back soon: bypass them.
    const bool bypass = count * (grey ? 1 : 0) + count * (rgb32 ? 4 : 0) >= kStreamingBytes;
    std::mutex merge;
    stripes::forEach(count, kStripeSamples, [&](size_t b, size_t e) {
        uint32_t local[256] = {};
        Outputs out;
        out.grey = grey ? grey + b : nullptr;
        out.rgb32 = rgb32 ? rgb32 + b : nullptr;
        out.histogram256 = histogram256 ? local : nullptr;
        out.bypassCache = bypass;
        stretchStripe(samples + sampleBytes * b, e - b, eightBit, kernel, out);
        if (histogram256) {
            std::lock_guard<std::mutex> lock(merge);
            for (int i = 0; i < 256; ++i)
                histogram256[i] += local[i];
        }
    });
}

void stretch16Stripe(const uint8_t* samplesLE, size_t count, const uint8_t* lut, uint8_t* out, uint32_t* histogram256)
{
    // Callers in bands hand over the table, not a prepared kernel, so this
    // reads the table; bands that can prepare once call stretchStripe.
    Kernel k;
    k.lut = lut;
    stretchStripe(samplesLE, count, false, k, out, nullptr, histogram256);
}

void stretch16(const uint8_t* samplesLE, size_t count, const uint8_t* lut, uint8_t* out)
{
    stretchFrame(samplesLE, count, false, prepare(lut), out, nullptr, nullptr);
}

void stretch16Counted(const uint8_t* samplesLE, size_t count, const uint8_t* lut, uint8_t* out, uint32_t* histogram256)
{
    stretchFrame(samplesLE, count, false, prepare(lut), out, nullptr, histogram256);
}

void stretch8(const uint8_t* samples, size_t count, const uint8_t* lut, uint8_t* out)
{
    stretchFrame(samples, count, true, prepare(lut), out, nullptr, nullptr);
}

}  // namespace stretch

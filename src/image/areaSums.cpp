// The exact area reduction's axis weights, column sums, row reduction and
// divider.

#include "image/areaSums.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>

namespace area {

namespace {

std::atomic<bool> g_vectorLoops {true};

void sumRows16Plain(uint16_t* __restrict acc, const uint8_t* const* rows, int count, size_t n, bool add)
{
    for (size_t i = 0; i < n; ++i) {
        unsigned s = add ? acc[i] : 0u;
        for (int r = 0; r < count; ++r)
            s += rows[r][i];
        acc[i] = uint16_t(s);
    }
}

void weighSums32Plain(uint32_t* __restrict col, const uint16_t* acc, uint32_t accWeight, const uint8_t* const* rows,
                      const uint32_t* weights, int count, size_t n, bool add)
{
    for (size_t i = 0; i < n; ++i) {
        uint32_t s = add ? col[i] : 0u;
        if (acc)
            s += accWeight * acc[i];
        for (int r = 0; r < count; ++r)
            s += weights[r] * rows[r][i];
        col[i] = s;
    }
}

// Sums of the columns strictly between p and e (cn values apart), in 64 bits.
template <int CN, int K>
void interiorSumsPlain(const uint32_t* p, const uint32_t* e, uint64_t* t)
{
    for (int c = 0; c < K; ++c)
        t[c] = 0;
    for (const uint32_t* q = p + CN; q < e; q += CN)
        for (int c = 0; c < K; ++c)
            t[c] += q[c];
}

#if defined(__x86_64__)

// Sixteen bytes of a row widened to sixteen 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i widen16(const uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// How far ahead the batch's rows are fetched, in bytes: several short row
// streams at once defeat the hardware's stream detection.
constexpr size_t kPrefetchBytes = 1024;

// All rows of a batch are added in registers before the sums are touched, so
// the sums are read and written once per batch rather than once per row.
template <int Count>
__attribute__((target("avx2"))) void sumRows16Avx2(uint16_t* __restrict acc, const uint8_t* const* rows, size_t n,
                                                   bool add)
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        for (int r = 0; r < Count; ++r)
            _mm_prefetch(reinterpret_cast<const char*>(rows[r] + i + kPrefetchBytes), _MM_HINT_T0);
        __m256i lo = widen16(rows[0] + i), hi = widen16(rows[0] + i + 16);
        for (int r = 1; r < Count; ++r) {
            lo = _mm256_add_epi16(lo, widen16(rows[r] + i));
            hi = _mm256_add_epi16(hi, widen16(rows[r] + i + 16));
        }
        __m256i* p = reinterpret_cast<__m256i*>(acc + i);
        if (add) {
            lo = _mm256_add_epi16(lo, _mm256_loadu_si256(p));
            hi = _mm256_add_epi16(hi, _mm256_loadu_si256(p + 1));
        }
        _mm256_storeu_si256(p, lo);
        _mm256_storeu_si256(p + 1, hi);
    }
    for (; i < n; ++i) {
        unsigned s = add ? acc[i] : 0u;
        for (int r = 0; r < Count; ++r)
            s += rows[r][i];
        acc[i] = uint16_t(s);
    }
}

// Thirty-two bytes of a row widened to thirty-two 16-bit lanes.
__attribute__((target("avx512f,avx512bw"))) inline __m512i widen32(const uint8_t* p)
{
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// The same with 32 columns a vector where the CPU has AVX-512BW.
template <int Count>
__attribute__((target("avx512f,avx512bw"))) void sumRows16Avx512(uint16_t* __restrict acc, const uint8_t* const* rows,
                                                                 size_t n, bool add)
{
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        for (int r = 0; r < Count; ++r)
            _mm_prefetch(reinterpret_cast<const char*>(rows[r] + i + kPrefetchBytes), _MM_HINT_T0);
        __m512i lo = widen32(rows[0] + i), hi = widen32(rows[0] + i + 32);
        for (int r = 1; r < Count; ++r) {
            lo = _mm512_add_epi16(lo, widen32(rows[r] + i));
            hi = _mm512_add_epi16(hi, widen32(rows[r] + i + 32));
        }
        uint16_t* p = acc + i;
        if (add) {
            lo = _mm512_add_epi16(lo, _mm512_loadu_si512(p));
            hi = _mm512_add_epi16(hi, _mm512_loadu_si512(p + 32));
        }
        _mm512_storeu_si512(p, lo);
        _mm512_storeu_si512(p + 32, hi);
    }
    const uint8_t* tail[4];
    for (int r = 0; r < Count; ++r)
        tail[r] = rows[r] + i;
    sumRows16Plain(acc + i, tail, Count, n - i, add);
}

__attribute__((target("avx2"))) void weighSums32Avx2(uint32_t* __restrict col, const uint16_t* acc, uint32_t accWeight,
                                                     const uint8_t* const* rows, const uint32_t* weights, int count,
                                                     size_t n, bool add)
{
    const __m256i wa = _mm256_set1_epi32(int(accWeight));
    const __m256i w0 = _mm256_set1_epi32(int(count > 0 ? weights[0] : 0));
    const __m256i w1 = _mm256_set1_epi32(int(count > 1 ? weights[1] : 0));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(col + i);
        __m256i s = add ? _mm256_loadu_si256(p) : _mm256_setzero_si256();
        if (acc) {
            const __m256i a = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i)));
            s = _mm256_add_epi32(s, _mm256_mullo_epi32(a, wa));
        }
        if (count > 0) {
            const __m256i r = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[0] + i)));
            s = _mm256_add_epi32(s, _mm256_mullo_epi32(r, w0));
        }
        if (count > 1) {
            const __m256i r = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[1] + i)));
            s = _mm256_add_epi32(s, _mm256_mullo_epi32(r, w1));
        }
        _mm256_storeu_si256(p, s);
    }
    const uint8_t* tail[2] = {count > 0 ? rows[0] + i : nullptr, count > 1 ? rows[1] + i : nullptr};
    weighSums32Plain(col + i, acc ? acc + i : nullptr, accWeight, tail, weights, count, n - i, add);
}

// Lane sums of the columns strictly between p and e in 32 bits (the caller
// has checked they fit), per source channel: a grey run eight columns a
// vector, a pixel of three or four channels one 128-bit vector (the fourth
// lane of a three-channel pixel reads the next value and is not used).
template <int CN, int K>
__attribute__((target("avx2"))) void interiorSumsAvx2(const uint32_t* p, const uint32_t* e, uint64_t* t)
{
    if constexpr (CN == 1) {
        const uint32_t* q = p + 1;
        __m256i s = _mm256_setzero_si256();
        for (; q + 8 <= e; q += 8)
            s = _mm256_add_epi32(s, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)));
        __m128i h = _mm_add_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
        h = _mm_add_epi32(h, _mm_shuffle_epi32(h, 0x4e));
        h = _mm_add_epi32(h, _mm_shuffle_epi32(h, 0xb1));
        uint32_t sum = uint32_t(_mm_cvtsi128_si32(h));
        for (; q < e; ++q)
            sum += *q;
        t[0] = sum;
    } else if constexpr (CN == 3 || CN == 4) {
        __m128i s0 = _mm_setzero_si128(), s1 = _mm_setzero_si128();
        const uint32_t* q = p + CN;
        for (; q + CN < e; q += 2 * CN) {
            s0 = _mm_add_epi32(s0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
            s1 = _mm_add_epi32(s1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + CN)));
        }
        if (q < e)
            s0 = _mm_add_epi32(s0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
        alignas(16) uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi32(s0, s1));
        for (int c = 0; c < K; ++c)
            t[c] = lanes[c];
    } else {
        interiorSumsPlain<CN, K>(p, e, t);
    }
}

bool vector()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && g_vectorLoops.load(std::memory_order_relaxed);
}

bool vector512()
{
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return avx512 && vector();
}

// The edge form's loops: 64-bit lanes and their conversions to and from
// doubles (DQ), and masked byte stores of 128-bit vectors (BW, VL).
bool vectorEdges()
{
    static const bool edges = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                              __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    return edges && vector();
}

#define AREA_EDGES __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))

// The masked forms throughout: the plain ones start from undefined registers,
// which the compiler warns about.
constexpr __mmask16 kAll16 = 0xFFFF;
constexpr __mmask8 kAll8 = 0xFF;

// One vector of running sums: each lane adds the lanes cn, 2 cn, 4 cn ...
// back, then the totals carried from the vectors before.
template <int CN>
AREA_EDGES inline __m512i runningStep(__m512i x, __m512i& carry, __m512i carryIndex)
{
    const __m512i zero = _mm512_setzero_si512();
    x = _mm512_add_epi32(x, _mm512_maskz_alignr_epi32(kAll16, x, zero, 16 - CN));
    if constexpr (2 * CN < 16)
        x = _mm512_add_epi32(x, _mm512_maskz_alignr_epi32(kAll16, x, zero, 16 - 2 * CN));
    if constexpr (4 * CN < 16)
        x = _mm512_add_epi32(x, _mm512_maskz_alignr_epi32(kAll16, x, zero, 16 - 4 * CN));
    if constexpr (8 * CN < 16)
        x = _mm512_add_epi32(x, _mm512_maskz_alignr_epi32(kAll16, x, zero, 16 - 8 * CN));
    if constexpr (16 % CN == 0) {
        // Every vector has the same channels in the same lanes: the carry
        // grows by this vector's totals, off the chain of additions.
        const __m512i out = _mm512_add_epi32(x, carry);
        carry = _mm512_add_epi32(carry, _mm512_maskz_permutexvar_epi32(kAll16, carryIndex, x));
        return out;
    } else {
        x = _mm512_add_epi32(x, carry);
        carry = _mm512_maskz_permutexvar_epi32(kAll16, carryIndex, x);
        return x;
    }
}

// In place, the running sums of every cn-th value (one per channel) modulo
// 2^32: s[i] becomes s[i] + s[i - cn] + s[i - 2 cn] + ... The totals carry
// from a vector's last pixel: lane 16 - cn + l % cn holds the total of the
// channel lane l has in the next vector, for any cn up to 4.
template <int CN>
AREA_EDGES void runningSums(uint32_t* s, size_t n)
{
    alignas(64) int32_t carryLanes[16];
    for (int l = 0; l < 16; ++l)
        carryLanes[l] = 16 - CN + l % CN;
    const __m512i carryIndex = _mm512_load_si512(carryLanes);
    __m512i carry = _mm512_setzero_si512();
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
        _mm512_storeu_si512(s + i, runningStep<CN>(_mm512_loadu_si512(s + i), carry, carryIndex));
    if (i < n) {
        const __mmask16 tail = __mmask16((1u << (n - i)) - 1);
        _mm512_mask_storeu_epi32(s + i, tail,
                                 runningStep<CN>(_mm512_maskz_loadu_epi32(tail, s + i), carry, carryIndex));
    }
}

// Sixteen bytes widened to 32-bit lanes and weighed.
AREA_EDGES inline __m512i weighBytes(const uint8_t* p, __m512i w)
{
    return _mm512_mullo_epi32(_mm512_maskz_cvtepu8_epi32(kAll16, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                              w);
}

// The bytes of `in` of sixteen widened to 32-bit lanes, the others zero.
AREA_EDGES inline __m512i someBytes(const uint8_t* p, __mmask16 in)
{
    return _mm512_maskz_cvtepu8_epi32(kAll16, _mm_maskz_loadu_epi8(in, p));
}

// runningColumnSums on the wide CPU: 64 columns a step, the rows between
// the first and the last added in 16-bit lanes and weighed once, the four
// vectors of column sums turned into running sums in registers.
template <int CN>
AREA_EDGES void runningColumnSums512(uint32_t* s, const uint8_t* const* rows, int count, uint32_t firstWeight,
                                     uint32_t full, uint32_t lastWeight, size_t n)
{
    alignas(64) int32_t carryLanes[16];
    for (int l = 0; l < 16; ++l)
        carryLanes[l] = 16 - CN + l % CN;
    const __m512i carryIndex = _mm512_load_si512(carryLanes);
    const __m512i wf = _mm512_set1_epi32(int(firstWeight)), wm = _mm512_set1_epi32(int(full)),
                  wl = _mm512_set1_epi32(int(lastWeight));
    const uint8_t* first = rows[0];
    const uint8_t* last = count > 1 ? rows[count - 1] : nullptr;
    const int middle = std::max(0, count - 2);
    const uint8_t* const* between = rows + 1;
    __m512i carry = _mm512_setzero_si512();
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        for (int r = 0; r < count; ++r)
            _mm_prefetch(reinterpret_cast<const char*>(rows[r] + i + kPrefetchBytes), _MM_HINT_T0);
        __m512i lo = _mm512_setzero_si512(), hi = _mm512_setzero_si512();
        for (int r = 0; r < middle; ++r) {
            lo = _mm512_add_epi16(
                lo, _mm512_maskz_cvtepu8_epi16(~__mmask32(0),
                                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(between[r] + i))));
            hi = _mm512_add_epi16(
                hi, _mm512_maskz_cvtepu8_epi16(
                        ~__mmask32(0), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(between[r] + i + 32))));
        }
        const __m512i between32[4] = {
            _mm512_maskz_cvtepu16_epi32(kAll16, _mm512_maskz_extracti64x4_epi64(kAll8, lo, 0)),
            _mm512_maskz_cvtepu16_epi32(kAll16, _mm512_maskz_extracti64x4_epi64(kAll8, lo, 1)),
            _mm512_maskz_cvtepu16_epi32(kAll16, _mm512_maskz_extracti64x4_epi64(kAll8, hi, 0)),
            _mm512_maskz_cvtepu16_epi32(kAll16, _mm512_maskz_extracti64x4_epi64(kAll8, hi, 1))};
        for (int q = 0; q < 4; ++q) {
            __m512i x = _mm512_add_epi32(_mm512_mullo_epi32(between32[q], wm), weighBytes(first + i + 16 * q, wf));
            if (last)
                x = _mm512_add_epi32(x, weighBytes(last + i + 16 * q, wl));
            _mm512_storeu_si512(s + i + 16 * q, runningStep<CN>(x, carry, carryIndex));
        }
    }
    for (; i < n; i += 16) {
        const __mmask16 in = n - i >= 16 ? kAll16 : __mmask16((1u << (n - i)) - 1);
        __m512i m32 = _mm512_setzero_si512();
        for (int r = 0; r < middle; ++r)
            m32 = _mm512_add_epi32(m32, someBytes(between[r] + i, in));
        __m512i x = _mm512_add_epi32(_mm512_mullo_epi32(m32, wm), _mm512_mullo_epi32(someBytes(first + i, in), wf));
        if (last)
            x = _mm512_add_epi32(x, _mm512_mullo_epi32(someBytes(last + i, in), wl));
        _mm512_mask_storeu_epi32(s + i, in, runningStep<CN>(x, carry, carryIndex));
    }
}

// The divisor of RoundedDivider in vector lanes.
struct EdgeDivider {
    __m512i half;
    __m512d d, inverse;
};

AREA_EDGES inline EdgeDivider edgeDivider(const RoundedDivider& r)
{
    return {_mm512_set1_epi64(int64_t(r.half)), _mm512_set1_pd(double(r.d)), _mm512_set1_pd(r.inverse)};
}

// The rounded quotients of eight 64-bit sums below 2^53 - d / 2 by d, as
// RoundedDivider finds them: the sum plus half converts to a double exactly,
// the product with the reciprocal is within 2^-44 of the true quotient
// (below 257: two roundings of relative error 2^-53 each), so its floor is
// off by at most one, and the remainder x - q * d, an integer below 2 d,
// comes out of the fused multiply-add exactly and says which way.
AREA_EDGES inline __m512i divideEdges(__m512i s, const EdgeDivider& v)
{
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d x = _mm512_maskz_cvtepi64_pd(kAll8, _mm512_add_epi64(s, v.half));
    __m512d q =
        _mm512_maskz_roundscale_pd(kAll8, _mm512_mul_pd(x, v.inverse), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512d rest = _mm512_fnmadd_pd(q, v.d, x);
    q = _mm512_mask_sub_pd(q, _mm512_cmp_pd_mask(rest, _mm512_setzero_pd(), _CMP_LT_OQ), q, one);
    q = _mm512_mask_add_pd(q, _mm512_cmp_pd_mask(rest, v.d, _CMP_GE_OQ), q, one);
    return _mm512_maskz_cvttpd_epi64(kAll8, q);
}

// An output's sum from the running sums E (of the columns before the edge's
// column) and the edge's column sum C at its two edges, parts r0 and r1 of
// full = m: m (E1 - E0) + r1 C1 - r0 C0, in the low halves of 64-bit lanes.
// E1 - E0 is exact modulo 2^32, the plan having checked that the columns
// between the edges sum below 2^32; the products are exact in 64 bits, and
// the whole is the true sum (below 2^53), so the wrap of the 64-bit
// arithmetic in between does not matter.
AREA_EDGES inline __m512i edgeSum(__m512i e0, __m512i c0, __m512i r0, __m512i e1, __m512i c1, __m512i r1, __m512i m)
{
    const __m512i s = _mm512_add_epi64(_mm512_maskz_mul_epu32(kAll8, _mm512_sub_epi32(e1, e0), m),
                                       _mm512_maskz_mul_epu32(kAll8, c1, r1));
    return _mm512_sub_epi64(s, _mm512_maskz_mul_epu32(kAll8, c0, r0));
}

// Eight edges' (E, E + C) pairs: one 64-bit element at the running sums of
// columns a - 1 and a.
AREA_EDGES inline __m512i gatherEdges(const uint32_t* s, const int32_t* at)
{
    return _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), kAll8,
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), s, 4);
}

// Eight grey outputs from the gathered pairs of their first and last edges.
AREA_EDGES inline __m512i greySums(__m512i g0, __m512i g1, const uint64_t* part, __m512i m)
{
    // Of a pair: E in the low half, the column sum C = (E + C) - E.
    const __m512i c0 = _mm512_sub_epi32(_mm512_maskz_srli_epi64(kAll8, g0, 32), g0);
    const __m512i c1 = _mm512_sub_epi32(_mm512_maskz_srli_epi64(kAll8, g1, 32), g1);
    return edgeSum(g0, c0, _mm512_loadu_si512(part), g1, c1, _mm512_loadu_si512(part + 1), m);
}

// The mask of the first n of 16 bytes starting at byte `from` of a store.
inline __mmask16 firstBytes(int n, int from)
{
    return n <= from ? __mmask16(0) : n >= from + 16 ? __mmask16(0xffff) : __mmask16((1u << (n - from)) - 1);
}

// Grey sums: output j's edges are edges j and j + 1, so each edge's pair is
// gathered once and shifted one lane for the output before. Sixteen outputs
// a step, written once (DCN 1) or three times (DCN 3).
template <int DCN>
AREA_EDGES void reduceGreyEdges(const uint32_t* s, const int32_t* at, const uint64_t* part, int tw, uint32_t full,
                                const EdgeDivider& divide, uint8_t* out)
{
    const __m512i m = _mm512_set1_epi64(int64_t(full));
    // The packing below puts output j + i in byte 2 i for i < 8 and 2 (i - 8) + 1 above.
    const __m128i order = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i spread2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    __m512i g0 = gatherEdges(s, at);
    for (int j = 0; j < tw; j += 16) {
        const __m512i g8 = gatherEdges(s, at + j + 8), g16 = gatherEdges(s, at + j + 16);
        const __m512i lo = divideEdges(greySums(g0, _mm512_maskz_alignr_epi64(kAll8, g8, g0, 1), part + j, m), divide);
        const __m512i hi =
            divideEdges(greySums(g8, _mm512_maskz_alignr_epi64(kAll8, g16, g8, 1), part + j + 8, m), divide);
        g0 = g16;
        const __m128i grey = _mm_shuffle_epi8(
            _mm512_maskz_cvtepi32_epi8(kAll16, _mm512_or_si512(lo, _mm512_maskz_slli_epi64(kAll8, hi, 32))), order);
        const int n = std::min(16, tw - j);
        if constexpr (DCN == 1) {
            _mm_mask_storeu_epi8(out + j, firstBytes(n, 0), grey);
        } else {
            uint8_t* o = out + 3 * size_t(j);
            _mm_mask_storeu_epi8(o, firstBytes(3 * n, 0), _mm_shuffle_epi8(grey, spread0));
            _mm_mask_storeu_epi8(o + 16, firstBytes(3 * n, 16), _mm_shuffle_epi8(grey, spread1));
            _mm_mask_storeu_epi8(o + 32, firstBytes(3 * n, 32), _mm_shuffle_epi8(grey, spread2));
        }
    }
}

// Four edges' 128-bit lanes of running sums, from column a - back / cn.
AREA_EDGES inline __m512i pixelLanes(const uint32_t* s, const int32_t* at, int back)
{
    __m512i v = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at[0] - back)));
    v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at[1] - back)), 1);
    v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at[2] - back)), 2);
    return _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at[3] - back)), 3);
}

// Pixels of three or four channels: four output pixels a step, one 128-bit
// lane each, its four lanes the channels (the fourth of a three-channel
// source reads the next value and is dropped). Each edge's E and E + C come
// from two 128-bit loads at the running sums of columns a - 1 and a; the
// even and odd lanes go through the 64-bit sums separately.
template <int CN, int DCN>
AREA_EDGES void reducePixelEdges(const uint32_t* s, const int32_t* at, const uint32_t* partLanes, int tw, uint32_t full,
                                 const EdgeDivider& divide, uint8_t* out)
{
    const __m512i m = _mm512_set1_epi64(int64_t(full));
    const __m128i drop = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    __m512i e0 = pixelLanes(s, at, CN), t0 = pixelLanes(s, at, 0);
    for (int j = 0; j < tw; j += 4) {
        const __m512i e4 = pixelLanes(s, at + j + 4, CN), t4 = pixelLanes(s, at + j + 4, 0);
        const __m512i e1 = _mm512_maskz_alignr_epi32(kAll16, e4, e0, 4),
                      t1 = _mm512_maskz_alignr_epi32(kAll16, t4, t0, 4);
        const __m512i c0 = _mm512_sub_epi32(t0, e0), c1 = _mm512_sub_epi32(t1, e1);
        const __m512i r0 = _mm512_loadu_si512(partLanes + 4 * j), r1 = _mm512_loadu_si512(partLanes + 4 * j + 4);
        const __m512i even = divideEdges(edgeSum(e0, c0, r0, e1, c1, r1, m), divide);
        const __m512i odd =
            divideEdges(edgeSum(_mm512_maskz_srli_epi64(kAll8, e0, 32), _mm512_maskz_srli_epi64(kAll8, c0, 32),
                                _mm512_maskz_srli_epi64(kAll8, r0, 32), _mm512_maskz_srli_epi64(kAll8, e1, 32),
                                _mm512_maskz_srli_epi64(kAll8, c1, 32), _mm512_maskz_srli_epi64(kAll8, r1, 32), m),
                        divide);
        e0 = e4;
        t0 = t4;
        __m128i v = _mm512_maskz_cvtepi32_epi8(kAll16, _mm512_or_si512(even, _mm512_maskz_slli_epi64(kAll8, odd, 32)));
        if constexpr (DCN == 3)
            v = _mm_shuffle_epi8(v, drop);
        _mm_mask_storeu_epi8(out + size_t(j) * DCN, firstBytes(std::min(4, tw - j) * DCN, 0), v);
    }
}

// The edge form of one output row (see RowReducer).
template <int CN, int DCN>
AREA_EDGES void reduceEdges(uint32_t* col, size_t n, bool running, const int32_t* at, const uint64_t* part,
                            const uint32_t* partLanes, int tw, uint32_t full, const RoundedDivider& divider,
                            uint8_t* out)
{
    const EdgeDivider divide = edgeDivider(divider);
    if (!running)
        runningSums<CN>(col, n);
    if constexpr (CN == 1)
        reduceGreyEdges<DCN>(col, at, part, tw, full, divide, out);
    else
        reducePixelEdges<CN, DCN>(col, at, partLanes, tw, full, divide, out);
}

#else

bool vector()
{
    return false;
}

bool vector512()
{
    return false;
}

#endif

// Each output pixel weighs its two edge columns by the part it covers and
// the wholly covered columns between them by the full weight, so the inner
// loop is a plain sum. CN source channels, K of them summed, DCN written (a
// grey sum repeated).
template <int CN, int DCN, bool Lanes32>
void reduceColumnsAs(const uint32_t* col, const Axis& ax, const RoundedDivider& divider, uint8_t* out)
{
    constexpr int K = CN == 1 ? 1 : std::min(CN, DCN);
    // Locals, so that the byte stores (which may alias anything) do not make
    // the compiler load them again for every pixel.
    const RoundedDivider divide = divider;
    const int tw = int(ax.first.size());
    const uint64_t full = ax.full;
    const int* first = ax.first.data();
    const int* last = ax.last.data();
    const uint32_t* firstWeight = ax.firstWeight.data();
    const uint32_t* lastWeight = ax.lastWeight.data();
    for (int tx = 0; tx < tw; ++tx, out += DCN) {
        const uint32_t* p = col + size_t(first[tx]) * CN;
        const uint32_t* e = col + size_t(last[tx]) * CN;
        uint64_t s[K];
        for (int c = 0; c < K; ++c)
            s[c] = uint64_t(firstWeight[tx]) * p[c];
        if (e != p) {
            uint64_t t[K];
#if defined(__x86_64__)
            if constexpr (Lanes32)
                interiorSumsAvx2<CN, K>(p, e, t);
            else
#endif
                interiorSumsPlain<CN, K>(p, e, t);
            for (int c = 0; c < K; ++c)
                s[c] += full * t[c] + uint64_t(lastWeight[tx]) * e[c];
        }
        // Each byte stored once, straight from its quotient: bytes gathered
        // in a local and copied on would stall the copy's wider load.
        if constexpr (K == 1) {
            const uint8_t v = uint8_t(divide(s[0]));
            for (int c = 0; c < DCN; ++c)
                out[c] = v;
        } else {
            for (int c = 0; c < DCN; ++c)
                out[c] = uint8_t(divide(s[c]));
        }
    }
}

template <int CN, int DCN>
void reduceColumnsOf(const uint32_t* col, const Axis& ax, const RoundedDivider& divide, bool lanes32, uint8_t* out)
{
    if (lanes32)
        reduceColumnsAs<CN, DCN, true>(col, ax, divide, out);
    else
        reduceColumnsAs<CN, DCN, false>(col, ax, divide, out);
}

}  // namespace

Axis axis(int n, int m)
{
    Axis a;
    a.full = uint32_t(m);
    a.first.resize(size_t(m));
    a.last.resize(size_t(m));
    a.firstWeight.resize(size_t(m));
    a.lastWeight.resize(size_t(m));
    auto overlap = [&](int64_t i, int64_t lo, int64_t hi) {
        return uint32_t(std::min((i + 1) * m, hi) - std::max(i * m, lo));
    };
    for (int j = 0; j < m; ++j) {
        const int64_t lo = int64_t(j) * n, hi = lo + n;
        const int64_t i0 = lo / m;
        const int64_t i1 = std::min<int64_t>(n, (hi + m - 1) / m) - 1;
        a.first[size_t(j)] = int(i0);
        a.last[size_t(j)] = int(i1);
        a.firstWeight[size_t(j)] = overlap(i0, lo, hi);
        a.lastWeight[size_t(j)] = overlap(i1, lo, hi);
    }
    return a;
}

void sumRows16(uint16_t* acc, const uint8_t* const* rows, int count, size_t n, bool add)
{
#if defined(__x86_64__)
    if (vector512()) {
        switch (count) {
        case 1: sumRows16Avx512<1>(acc, rows, n, add); return;
        case 2: sumRows16Avx512<2>(acc, rows, n, add); return;
        case 3: sumRows16Avx512<3>(acc, rows, n, add); return;
        case 4: sumRows16Avx512<4>(acc, rows, n, add); return;
        default: break;
        }
    }
    if (vector()) {
        switch (count) {
        case 1: sumRows16Avx2<1>(acc, rows, n, add); return;
        case 2: sumRows16Avx2<2>(acc, rows, n, add); return;
        case 3: sumRows16Avx2<3>(acc, rows, n, add); return;
        case 4: sumRows16Avx2<4>(acc, rows, n, add); return;
        default: break;
        }
    }
#endif
    sumRows16Plain(acc, rows, count, n, add);
}

void weighSums32(uint32_t* col, const uint16_t* acc, uint32_t accWeight, const uint8_t* const* rows,
                 const uint32_t* weights, int count, size_t n, bool add)
{
#if defined(__x86_64__)
    if (vector() && count <= 2) {
        weighSums32Avx2(col, acc, accWeight, rows, weights, count, n, add);
        return;
    }
#endif
    weighSums32Plain(col, acc, accWeight, rows, weights, count, n, add);
}

bool canReduce(int cn, int dcn)
{
    return cn == dcn ? cn >= 1 && cn <= 4 : (cn == 1 || cn == 4) && dcn == 3;
}

void reduceColumns(const uint32_t* col, const Axis& ax, const RoundedDivider& divide, int cn, int dcn,
                   uint64_t columnMax, uint8_t* out)
{
    // The widest run of wholly covered columns of one output pixel.
    uint64_t run = 0;
    for (size_t j = 0; j < ax.first.size(); ++j)
        run = std::max<uint64_t>(run, uint64_t(ax.last[j] - ax.first[j]));
    const bool lanes32 = vector() && columnMax * run <= UINT32_MAX;
    switch (cn * 8 + dcn) {
    case 1 * 8 + 1: reduceColumnsOf<1, 1>(col, ax, divide, lanes32, out); break;
    case 1 * 8 + 3: reduceColumnsOf<1, 3>(col, ax, divide, lanes32, out); break;
    case 2 * 8 + 2: reduceColumnsOf<2, 2>(col, ax, divide, lanes32, out); break;
    case 3 * 8 + 3: reduceColumnsOf<3, 3>(col, ax, divide, lanes32, out); break;
    case 4 * 8 + 3: reduceColumnsOf<4, 3>(col, ax, divide, lanes32, out); break;
    case 4 * 8 + 4: reduceColumnsOf<4, 4>(col, ax, divide, lanes32, out); break;
    default: break;
    }
}

RowReducer::RowReducer(const Axis& ax, int cn, int dcn, uint64_t columnMax, uint64_t area)
    : ax_(ax), divide_(area), cn_(cn), dcn_(dcn), tw_(int(ax.first.size())), columnMax_(columnMax)
{
#if defined(__x86_64__)
    const bool grey = cn == 1 && (dcn == 1 || dcn == 3);
    const bool pixel = (cn == 3 || cn == 4) && (dcn == 3 || dcn == 4) && dcn <= cn;
    if (!vectorEdges() || tw_ == 0 || !(grey || pixel))
        return;
    // Output j's edges j * n and (j + 1) * n in units of 1 / m of a source
    // column: column a = edge / m, part r = edge % m left of the edge (the
    // last edge as all m of the last column, so that a stays a column).
    const int64_t n = ax.last.back() + 1, m = ax.full;
    std::vector<int64_t> a(size_t(tw_) + 1), r(size_t(tw_) + 1);
    for (int b = 0; b <= tw_; ++b) {
        const int64_t x = int64_t(b) * n;
        a[size_t(b)] = std::min(x / m, n - 1);
        r[size_t(b)] = x - a[size_t(b)] * m;
    }
    // The columns between two edges sum below 2^32 (their running sums are
    // kept modulo 2^32), and the largest output sum plus half the area is
    // below 2^53 (the division's doubles).
    int64_t span = 0;
    for (int b = 0; b < tw_; ++b)
        span = std::max(span, a[size_t(b) + 1] - a[size_t(b)]);
    const uint64_t big = uint64_t(1) << 53;
    if (uint64_t(span) * columnMax > UINT32_MAX || columnMax > (big - area) / uint64_t(n))
        return;
    const size_t edges = size_t(tw_) + 1;
    if (grey) {
        const size_t padded = (size_t(tw_) + 15) / 16 * 16 + 16;
        at_.assign(padded, -1);
        part_.assign(padded, 0);
        for (size_t b = 0; b < edges; ++b) {
            at_[b] = int32_t(a[b] - 1);
            part_[b] = uint64_t(r[b]);
        }
        kernel_ = Kernel::Grey;
    } else {
        const size_t padded = (size_t(tw_) + 3) / 4 * 4 + 8;
        at_.assign(padded, 0);
        partLanes_.assign(4 * padded, 0);
        for (size_t b = 0; b < edges; ++b) {
            at_[b] = int32_t(a[b] * cn);
            for (int c = 0; c < 4; ++c)
                partLanes_[4 * b + size_t(c)] = uint32_t(r[b]);
        }
        kernel_ = Kernel::Pixel;
    }
#endif
}

void runningColumnSums(uint32_t* col, const uint8_t* const* rows, int count, uint32_t firstWeight, uint32_t full,
                       uint32_t lastWeight, int cn, size_t n)
{
#if defined(__x86_64__)
    if (vectorEdges()) {
        switch (cn) {
        case 1: runningColumnSums512<1>(col, rows, count, firstWeight, full, lastWeight, n); return;
        case 3: runningColumnSums512<3>(col, rows, count, firstWeight, full, lastWeight, n); return;
        case 4: runningColumnSums512<4>(col, rows, count, firstWeight, full, lastWeight, n); return;
        default: break;
        }
    }
#endif
    for (size_t i = 0; i < n; ++i) {
        uint32_t x = firstWeight * rows[0][i];
        for (int r = 1; r < count; ++r)
            x += (r == count - 1 ? lastWeight : full) * rows[r][i];
        col[i] = x + (i >= size_t(cn) ? col[i - size_t(cn)] : 0u);
    }
}

void RowReducer::operator()(uint32_t* col, uint8_t* out, bool running) const
{
#if defined(__x86_64__)
    if (kernel_ != Kernel::Columns) {
        const size_t n = size_t(ax_.last.back() + 1) * size_t(cn_);
        const int32_t* at = at_.data();
        const uint64_t* part = part_.data();
        const uint32_t* lanes = partLanes_.data();
        switch (cn_ * 8 + dcn_) {
        case 1 * 8 + 1: reduceEdges<1, 1>(col, n, running, at, part, lanes, tw_, ax_.full, divide_, out); return;
        case 1 * 8 + 3: reduceEdges<1, 3>(col, n, running, at, part, lanes, tw_, ax_.full, divide_, out); return;
        case 3 * 8 + 3: reduceEdges<3, 3>(col, n, running, at, part, lanes, tw_, ax_.full, divide_, out); return;
        case 4 * 8 + 3: reduceEdges<4, 3>(col, n, running, at, part, lanes, tw_, ax_.full, divide_, out); return;
        case 4 * 8 + 4: reduceEdges<4, 4>(col, n, running, at, part, lanes, tw_, ax_.full, divide_, out); return;
        default: break;
        }
    }
#endif
    reduceColumns(col, ax_, divide_, cn_, dcn_, columnMax_, out);
}

void useVectorLoops(bool on)
{
    g_vectorLoops.store(on, std::memory_order_relaxed);
}

RoundedDivider::RoundedDivider(uint64_t divisor)
    : d(std::max<uint64_t>(divisor, 1)), half(d / 2), inverse(1.0 / double(d))
{ }

}  // namespace area

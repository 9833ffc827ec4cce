// The exact area reduction's axis weights, column sums, row reduction and
// divider.

#include "image/areaSums.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace area {

namespace {

std::atomic<bool> g_vectorLoops {true};
std::atomic<bool> g_wideLoops {true};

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

// The same with 16 columns a vector where the CPU has AVX-512. (The masked
// widenings: the plain ones' undefined source trips GCC 12's
// uninitialised-value warning.)
template <bool Acc, int Count>
__attribute__((target("avx512f,avx512bw"))) void weighSums32Avx512(uint32_t* __restrict col, const uint16_t* acc,
                                                                   uint32_t accWeight, const uint8_t* const* rows,
                                                                   const uint32_t* weights, size_t n, bool add)
{
    const __m512i wa = _mm512_set1_epi32(int(accWeight));
    const __m512i w0 = _mm512_set1_epi32(int(Count > 0 ? weights[0] : 0));
    const __m512i w1 = _mm512_set1_epi32(int(Count > 1 ? weights[1] : 0));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m512i s = add ? _mm512_loadu_si512(col + i) : _mm512_setzero_si512();
        if (Acc)
            s = _mm512_add_epi32(
                s, _mm512_mullo_epi32(_mm512_maskz_cvtepu16_epi32(
                                          0xFFFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + i))),
                                      wa));
        if (Count > 0)
            s = _mm512_add_epi32(
                s, _mm512_mullo_epi32(_mm512_maskz_cvtepu8_epi32(
                                          0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + i))),
                                      w0));
        if (Count > 1)
            s = _mm512_add_epi32(
                s, _mm512_mullo_epi32(_mm512_maskz_cvtepu8_epi32(
                                          0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + i))),
                                      w1));
        _mm512_storeu_si512(col + i, s);
    }
    const uint8_t* tail[2] = {Count > 0 ? rows[0] + i : nullptr, Count > 1 ? rows[1] + i : nullptr};
    weighSums32Plain(col + i, Acc ? acc + i : nullptr, accWeight, tail, weights, Count, n - i, add);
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
    return avx512 && vector() && g_wideLoops.load(std::memory_order_relaxed);
}

// The edge form's loops: 64-bit lanes and their conversions to and from
// doubles (DQ), and masked byte stores of 128-bit vectors (BW, VL).
bool vectorEdges()
{
    static const bool edges = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                              __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    return edges && vector512();
}

#define AREA_EDGES __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,popcnt")))

// The masked forms throughout: the plain ones start from undefined registers,
// which the compiler warns about.
constexpr __mmask16 kAll16 = 0xFFFF;
constexpr __mmask8 kAll8 = 0xFF;

// Where a vector's running sums carry on from: lane l of the next vector
// takes the total of its channel from lane 16 - cn + l % cn of this one, the
// last of this vector's lanes with that channel (for cn up to 4, whether or
// not it divides 16).
template <int CN>
AREA_EDGES inline __m512i carryIndex()
{
    alignas(64) int32_t lanes[16];
    for (int l = 0; l < 16; ++l)
        lanes[l] = 16 - CN + l % CN;
    return _mm512_load_si512(lanes);
}

// One vector of running sums: each lane adds the lanes cn, 2 cn, 4 cn ...
// back, then the totals carried from the vectors before.
template <int CN>
AREA_EDGES inline __m512i runningStep(__m512i x, __m512i& carry, __m512i from)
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
        carry = _mm512_add_epi32(carry, _mm512_maskz_permutexvar_epi32(kAll16, from, x));
        return out;
    } else {
        x = _mm512_add_epi32(x, carry);
        carry = _mm512_maskz_permutexvar_epi32(kAll16, from, x);
        return x;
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

// The lanes of 16 from n on.
inline __mmask16 lanesBelow(size_t n)
{
    return n >= 16 ? kAll16 : __mmask16((1u << n) - 1);
}

// The vector of running sums x (of every cn-th value, modulo 2^32) whose
// column sums are c: the values of the marked columns (those with an
// output's first edge) go to the edge lists, E the running sum before the
// column, C its column sum.
struct EdgeLists {
    uint32_t* e;
    uint32_t* c;
};

AREA_EDGES inline void listEdges(__m512i c, __m512i x, __mmask16 marked, EdgeLists& to)
{
    // Register compresses and whole stores: the compress to memory is slow on
    // some of the CPUs. The lists have room for the stores' excess.
    _mm512_storeu_si512(to.e, _mm512_maskz_compress_epi32(marked, _mm512_sub_epi32(x, c)));
    _mm512_storeu_si512(to.c, _mm512_maskz_compress_epi32(marked, c));
    const int k = __builtin_popcount(marked);
    to.e += k;
    to.c += k;
}

// The lists' last edge, the end of the row: E the row's totals, C nothing.
// After `vectors` vectors, carry lane l holds the total of the channel that
// lane l would have in the next one.
template <int CN>
AREA_EDGES void listRowEnd(__m512i carry, size_t vectors, EdgeLists& to)
{
    alignas(64) uint32_t lanes[16];
    _mm512_store_si512(lanes, carry);
    for (int l = 0; l < CN; ++l) {
        const size_t channel = (16 * vectors + size_t(l)) % CN;
        to.e[channel] = lanes[l];
        to.c[channel] = 0;
    }
}

// The edge lists from column sums.
template <int CN>
AREA_EDGES void listsFromColumns(const uint32_t* col, size_t n, const uint16_t* marks, EdgeLists to)
{
    const __m512i carryFrom = carryIndex<CN>();
    __m512i carry = _mm512_setzero_si512();
    size_t v = 0;
    for (size_t i = 0; i < n; i += 16, ++v) {
        const __m512i c = _mm512_maskz_loadu_epi32(lanesBelow(n - i), col + i);
        listEdges(c, runningStep<CN>(c, carry, carryFrom), marks[v], to);
    }
    listRowEnd<CN>(carry, v, to);
}

// The edge lists straight from the source rows: 64 columns a step, the rows
// between the first and the last added in 16-bit lanes and weighed once,
// the column sums made into running sums in registers and never stored.
template <int CN>
AREA_EDGES void listsFromRows(const uint8_t* const* rows, int count, uint32_t firstWeight, uint32_t full,
                              uint32_t lastWeight, size_t n, const uint16_t* marks, EdgeLists to)
{
    const __m512i carryFrom = carryIndex<CN>();
    // A single row is also its own last, weighing nothing there.
    const __m512i wf = _mm512_set1_epi32(int(firstWeight)), wm = _mm512_set1_epi32(int(full)),
                  wl = _mm512_set1_epi32(count > 1 ? int(lastWeight) : 0);
    const uint8_t* first = rows[0];
    const uint8_t* last = rows[count - 1];
    const int middle = std::max(0, count - 2);
    const uint8_t* const* between = rows + 1;
    __m512i carry = _mm512_setzero_si512();
    size_t i = 0, v = 0;
    for (; i + 64 <= n; i += 64, v += 4) {
        for (int r = 0; r < count; ++r)
            _mm_prefetch(reinterpret_cast<const char*>(rows[r] + i + kPrefetchBytes), _MM_HINT_T0);
        __m512i lo = _mm512_setzero_si512(), hi = _mm512_setzero_si512();
        for (int r = 0; r < middle; ++r) {
            const auto* p = reinterpret_cast<const __m256i*>(between[r] + i);
            lo = _mm512_add_epi16(lo, _mm512_maskz_cvtepu8_epi16(~__mmask32(0), _mm256_loadu_si256(p)));
            hi = _mm512_add_epi16(hi, _mm512_maskz_cvtepu8_epi16(~__mmask32(0), _mm256_loadu_si256(p + 1)));
        }
        const __m512i between32[4] = {
            _mm512_maskz_cvtepu16_epi32(kAll16, _mm512_maskz_extracti64x4_epi64(kAll8, lo, 0)),
            _mm512_maskz_cvtepu16_epi32(kAll16, _mm512_maskz_extracti64x4_epi64(kAll8, lo, 1)),
            _mm512_maskz_cvtepu16_epi32(kAll16, _mm512_maskz_extracti64x4_epi64(kAll8, hi, 0)),
            _mm512_maskz_cvtepu16_epi32(kAll16, _mm512_maskz_extracti64x4_epi64(kAll8, hi, 1))};
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
            __m512i c = _mm512_add_epi32(_mm512_mullo_epi32(between32[q], wm), weighBytes(first + i + 16 * q, wf));
            c = _mm512_add_epi32(c, weighBytes(last + i + 16 * q, wl));
            listEdges(c, runningStep<CN>(c, carry, carryFrom), marks[v + size_t(q)], to);
        }
    }
    for (; i < n; i += 16, ++v) {
        const __mmask16 in = lanesBelow(n - i);
        __m512i m32 = _mm512_setzero_si512();
        for (int r = 0; r < middle; ++r)
            m32 = _mm512_add_epi32(m32, someBytes(between[r] + i, in));
        __m512i c = _mm512_add_epi32(_mm512_mullo_epi32(m32, wm), _mm512_mullo_epi32(someBytes(first + i, in), wf));
        c = _mm512_add_epi32(c, _mm512_mullo_epi32(someBytes(last + i, in), wl));
        listEdges(c, runningStep<CN>(c, carry, carryFrom), marks[v], to);
    }
    listRowEnd<CN>(carry, v, to);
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

// An output's sum from the running sums E and column sums C at its two
// edges, parts r0 and r1 of full = m: m (E1 - E0) + r1 C1 - r0 C0, in the
// low halves of 64-bit lanes. E1 - E0 is exact modulo 2^32, the reducer
// having checked that the columns between two edges sum below 2^32; the
// products are exact in 64 bits, and the whole is the true sum (below
// 2^53), so the wrap of the 64-bit arithmetic in between does not matter.
AREA_EDGES inline __m512i boundSum(__m512i e0, __m512i c0, __m512i r0, __m512i e1, __m512i c1, __m512i r1, __m512i m)
{
    const __m512i s = _mm512_add_epi64(_mm512_maskz_mul_epu32(kAll8, _mm512_sub_epi32(e1, e0), m),
                                       _mm512_maskz_mul_epu32(kAll8, c1, r1));
    return _mm512_sub_epi64(s, _mm512_maskz_mul_epu32(kAll8, c0, r0));
}

// The mask of the first n of 16 bytes starting at byte `from` of a store.
inline __mmask16 firstBytes(int n, int from)
{
    return n <= from ? __mmask16(0) : lanesBelow(size_t(n - from));
}

AREA_EDGES inline __m512i odd(__m512i x)
{
    return _mm512_maskz_srli_epi64(kAll8, x, 32);
}

// One output row from the edge lists: output value v (pixel v / CN, source
// channel v % CN) from list entries v and v + CN, sixteen a step, the even
// and odd lanes through the 64-bit sums apart. A grey value is written to
// three channels when DCN is 3, the fourth channel dropped when CN is 4.
template <int CN, int DCN>
AREA_EDGES void reduceLists(const uint32_t* e, const uint32_t* c, const uint32_t* part, int tw, uint32_t full,
                            const EdgeDivider& divide, uint8_t* out)
{
    const __m512i m = _mm512_set1_epi64(int64_t(full));
    const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i spread2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    const __m128i drop = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const int values = tw * CN;
    for (int v = 0; v < values; v += 16) {
        const __m512i e0 = _mm512_loadu_si512(e + v), e1 = _mm512_loadu_si512(e + v + CN);
        const __m512i c0 = _mm512_loadu_si512(c + v), c1 = _mm512_loadu_si512(c + v + CN);
        const __m512i r0 = _mm512_loadu_si512(part + v), r1 = _mm512_loadu_si512(part + v + CN);
        const __m512i even = divideEdges(boundSum(e0, c0, r0, e1, c1, r1, m), divide);
        const __m512i high = divideEdges(boundSum(odd(e0), odd(c0), odd(r0), odd(e1), odd(c1), odd(r1), m), divide);
        const __m128i bytes =
            _mm512_maskz_cvtepi32_epi8(kAll16, _mm512_or_si512(even, _mm512_maskz_slli_epi64(kAll8, high, 32)));
        const int n = std::min(16, values - v);
        if constexpr (DCN == CN) {
            _mm_mask_storeu_epi8(out + v, firstBytes(n, 0), bytes);
        } else if constexpr (CN == 1) {
            uint8_t* o = out + 3 * size_t(v);
            _mm_mask_storeu_epi8(o, firstBytes(3 * n, 0), _mm_shuffle_epi8(bytes, spread0));
            _mm_mask_storeu_epi8(o + 16, firstBytes(3 * n, 16), _mm_shuffle_epi8(bytes, spread1));
            _mm_mask_storeu_epi8(o + 32, firstBytes(3 * n, 32), _mm_shuffle_epi8(bytes, spread2));
        } else {
            _mm_mask_storeu_epi8(out + size_t(v) / 4 * 3, firstBytes(n / 4 * 3, 0), _mm_shuffle_epi8(bytes, drop));
        }
    }
}

// Per thread, the lists of one output row.
struct ListBuffers {
    std::vector<uint32_t> e, c;
    EdgeLists lists(size_t n)
    {
        if (e.size() < n) {
            e.assign(n, 0);
            c.assign(n, 0);
        }
        return {e.data(), c.data()};
    }
};

ListBuffers& listBuffers()
{
    thread_local ListBuffers buffers;
    return buffers;
}

template <int CN, int DCN>
AREA_EDGES void reduceFromColumns(const uint32_t* col, size_t n, const uint16_t* marks, const uint32_t* part, int tw,
                                  uint32_t full, const RoundedDivider& divider, size_t listLength, uint8_t* out)
{
    const EdgeLists to = listBuffers().lists(listLength);
    listsFromColumns<CN>(col, n, marks, to);
    reduceLists<CN, DCN>(to.e, to.c, part, tw, full, edgeDivider(divider), out);
}

template <int CN, int DCN>
AREA_EDGES void reduceFromRows(const uint8_t* const* rows, int count, uint32_t firstWeight, uint32_t fullRow,
                               uint32_t lastWeight, size_t n, const uint16_t* marks, const uint32_t* part, int tw,
                               uint32_t full, const RoundedDivider& divider, size_t listLength, uint8_t* out)
{
    const EdgeLists to = listBuffers().lists(listLength);
    listsFromRows<CN>(rows, count, firstWeight, fullRow, lastWeight, n, marks, to);
    reduceLists<CN, DCN>(to.e, to.c, part, tw, full, edgeDivider(divider), out);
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
[[gnu::always_inline]] inline void reduceColumnsAs(const uint32_t* col, const Axis& ax, const RoundedDivider& divider,
                                                   uint8_t* out)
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

#if defined(__x86_64__)
#define AREA_AVX2 __attribute__((target("avx2")))

// The divisor of RoundedDivider in four double lanes: half + 1/2 as a double
// (see divideDoubles) and the reciprocal.
struct Divider4 {
    __m256i half;
    __m256d halfUp, inverse;
};

AREA_AVX2 inline Divider4 divider4(const RoundedDivider& r)
{
    return {_mm256_set1_epi64x(int64_t(r.half)), _mm256_set1_pd(double(r.half) + 0.5), _mm256_set1_pd(r.inverse)};
}

// The rounded quotients (s + half) / d of four sums s, each given as the
// double s + half + 1/2 (s + half an integer below 2^52, so it is exact),
// where d is below 2^40 and the quotients below 512 (runningFits sees to
// both): (s + half + 1/2) / d lies at least 1 / (2d) > 2^-41 from every
// integer, and its product with the rounded reciprocal is off it by at most
// 2^-43, so the product truncates to the quotient.
AREA_AVX2 inline __m128i divideDoubles(__m256d x, const Divider4& v)
{
    return _mm256_cvttpd_epi32(_mm256_mul_pd(x, v.inverse));
}

// The rounded quotients of four 64-bit sums by d, as RoundedDivider finds
// them, with the limits of divideDoubles: each sum plus half is the mantissa
// of the double 2^52 + (s + half), so it converts exactly by setting the
// exponent's bits, and taking 2^52 - 1/2 away leaves s + half + 1/2.
AREA_AVX2 inline __m128i divide4(__m256i s, const Divider4& v)
{
    const __m256i exponent = _mm256_set1_epi64x(0x4330000000000000);
    const __m256d below = _mm256_set1_pd(4503599627370495.5);  // 2^52 - 1/2
    return divideDoubles(
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(_mm256_add_epi64(s, v.half), exponent)), below), v);
}

// The low bytes of four 32-bit lanes, as the scalar form's byte casts keep.
AREA_AVX2 inline uint32_t lowBytes(__m128i q)
{
    return uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi8(q, _mm_setr_epi32(0x0c080400, -1, -1, -1))));
}

AREA_AVX2 inline __m128i load4(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Per thread, the running sums of one row of column sums: one pixel more
// than the row, and one pixel past it, which the bounds' loads read at the
// frame's right edge (weighed by nothing) and a three-channel row's last
// four-lane store reaches into.
uint32_t* runningBuffer(size_t pixels, int cn)
{
    thread_local std::vector<uint32_t> running;
    const size_t n = (pixels + 2) * size_t(cn);
    if (running.size() < n)
        running.resize(n);
    return running.data();
}

// The running sums of eight grey column sums, carried on from the vectors
// before (carry: their total in every lane).
AREA_AVX2 inline __m256i runningStep8(__m256i x, __m256i& carry)
{
    x = _mm256_add_epi32(x, _mm256_slli_si256(x, 4));
    x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8));
    // The low half's total into the high half.
    const __m256i low = _mm256_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 3, 3));
    x = _mm256_add_epi32(x, _mm256_permute2x128_si256(low, low, 0x08));
    x = _mm256_add_epi32(x, carry);
    carry = _mm256_permutevar8x32_epi32(x, _mm256_set1_epi32(7));
    return x;
}

// The running sums of a row of column sums, per channel: run[v] is the sum
// of the values before v of its channel (v, v - CN, ...), modulo 2^32, for
// the row's pixels and one more. CN 1, 3 or 4.
template <int CN>
AREA_AVX2 void runningFromColumns(const uint32_t* col, size_t pixels, uint32_t* run)
{
    if constexpr (CN == 1) {
        __m256i carry = _mm256_setzero_si256();
        run[0] = 0;
        size_t i = 0;
        for (; i + 8 <= pixels; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(run + i + 1),
                                runningStep8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(col + i)), carry));
        uint32_t total = run[i];
        for (; i < pixels; ++i) {
            total += col[i];
            run[i + 1] = total;
        }
    } else {
        // Four lanes a pixel; the fourth of a three-channel pixel reads the
        // next value and is overwritten by the next store.
        __m128i total = _mm_setzero_si128();
        for (size_t i = 0; i < pixels; ++i) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(run + i * CN), total);
            total = _mm_add_epi32(total, _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + i * CN)));
        }
        // A three-channel row's last fourth lane has read the padding: zero,
        // so that no lane depends on what the padding holds.
        if constexpr (CN == 3)
            total = _mm_blend_epi32(total, _mm_setzero_si128(), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(run + pixels * CN), total);
    }
}

// Eight columns' sums from 16-bit lanes: the first row's, those between
// and the last row's bytes, each weighed.
AREA_AVX2 inline __m256i weighColumns8(__m128i first, __m128i between, __m128i last, __m256i wf, __m256i wm, __m256i wl)
{
    __m256i c = _mm256_mullo_epi32(_mm256_cvtepu16_epi32(first), wf);
    c = _mm256_add_epi32(c, _mm256_mullo_epi32(_mm256_cvtepu16_epi32(between), wm));
    return _mm256_add_epi32(c, _mm256_mullo_epi32(_mm256_cvtepu16_epi32(last), wl));
}

// The rows under an output row and their weights, as runningFromRows and
// runningFromRows4 weigh them: the rows between the first and the last add
// up in 16-bit lanes (at most eight, so below 2^15, as the signed
// multiply-adds take them) and are weighed once; a single row is also its
// own last, weighing nothing there. Weights below 2^15 (every view's and
// thumbnail's) are taken by the multiply-adds of 16-bit pairs, the first and
// last rows' bytes in one; larger ones by 32-bit products.
struct RowWeights {
    AREA_AVX2 RowWeights(const uint8_t* const* rows, int count, uint32_t firstWeight, uint32_t full,
                         uint32_t lastWeight)
        : first(rows[0]),
          last(rows[count - 1]),
          between(rows + 1),
          middle(std::max(0, count - 2)),
          fw(firstWeight),
          mw(full),
          lw(count > 1 ? lastWeight : 0u),
          pairs(fw < 0x8000 && mw < 0x8000 && lw < 0x8000),
          wf(_mm256_set1_epi32(int(fw))),
          wm(_mm256_set1_epi32(int(mw))),
          wl(_mm256_set1_epi32(int(lw))),
          wfl(_mm256_set1_epi32(int(fw | lw << 16)))
    { }
    // The column sums of the 16 bytes at v, eight in each half.
    AREA_AVX2 void weigh16(size_t v, __m256i& lo, __m256i& hi) const
    {
        __m256i m = _mm256_setzero_si256();
        for (int r = 0; r < middle; ++r)
            m = _mm256_add_epi16(
                m, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(between[r] + v))));
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + v));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last + v));
        if (pairs) {
            // Each column's first and last bytes side by side as a pair of
            // words, weighed and added by one multiply-add; the sums between
            // them beside zeros, in the same order of columns.
            lo = _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(f, l)), wfl);
            hi = _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(f, l)), wfl);
            if (middle > 0) {
                const __m256i zero = _mm256_setzero_si256();
                const __m256i ordered = _mm256_permute4x64_epi64(m, 0xD8);
                lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(ordered, zero), wm));
                hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(ordered, zero), wm));
            }
            return;
        }
        const __m256i f16 = _mm256_cvtepu8_epi16(f), l16 = _mm256_cvtepu8_epi16(l);
        lo = weighColumns8(_mm256_castsi256_si128(f16), _mm256_castsi256_si128(m), _mm256_castsi256_si128(l16), wf, wm,
                           wl);
        hi = weighColumns8(_mm256_extracti128_si256(f16, 1), _mm256_extracti128_si256(m, 1),
                           _mm256_extracti128_si256(l16, 1), wf, wm, wl);
    }
    // The column sum of the byte at v.
    uint32_t weigh(size_t v) const
    {
        uint32_t c = fw * first[v] + lw * last[v];
        for (int r = 0; r < middle; ++r)
            c += mw * between[r][v];
        return c;
    }
    const uint8_t* first;
    const uint8_t* last;
    const uint8_t* const* between;
    int middle;
    uint32_t fw, mw, lw;
    bool pairs;
    __m256i wf, wm, wl, wfl;
};

// The running sums of a grey row's column sums straight from its count
// (1 .. kRunningRows) source rows, the column sums never stored.
AREA_AVX2 void runningFromRows(const uint8_t* const* rows, int count, uint32_t firstWeight, uint32_t full,
                               uint32_t lastWeight, size_t n, uint32_t* run)
{
    const RowWeights w(rows, count, firstWeight, full, lastWeight);
    __m256i carry = _mm256_setzero_si256();
    run[0] = 0;
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i lo, hi;
        w.weigh16(i, lo, hi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(run + i + 1), runningStep8(lo, carry));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(run + i + 9), runningStep8(hi, carry));
    }
    uint32_t total = run[i];
    for (; i < n; ++i) {
        total += w.weigh(i);
        run[i + 1] = total;
    }
}

// Two four-channel pixels' column sums [a | b]: their running sums are the
// total before them (carry, in both halves) and that plus a; the total
// after them adds a + b.
AREA_AVX2 inline void runningStep2x4(__m256i c, uint32_t* at, __m256i& carry)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(carry, _mm256_permute2x128_si256(c, c, 0x08)));
    carry = _mm256_add_epi32(carry, _mm256_add_epi32(c, _mm256_permute2x128_si256(c, c, 0x01)));
}

// The running sums of a four-channel row's column sums, per channel,
// straight from its count (1 .. kRunningRows) source rows as runningFromRows
// makes a grey row's: four pixels a step, the running total of two pixels'
// channels carried in both halves of a vector.
AREA_AVX2 void runningFromRows4(const uint8_t* const* rows, int count, uint32_t firstWeight, uint32_t full,
                                uint32_t lastWeight, size_t pixels, uint32_t* run)
{
    const RowWeights w(rows, count, firstWeight, full, lastWeight);
    __m256i carry = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 4 <= pixels; i += 4) {
        __m256i lo, hi;
        w.weigh16(i * 4, lo, hi);
        runningStep2x4(lo, run + i * 4, carry);
        runningStep2x4(hi, run + i * 4 + 8, carry);
    }
    alignas(16) uint32_t total[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(total), _mm256_castsi256_si128(carry));
    for (; i < pixels; ++i)
        for (int c = 0; c < 4; ++c) {
            const size_t v = i * 4 + size_t(c);
            run[v] = total[c];
            total[c] += w.weigh(v);
        }
    std::memcpy(run + pixels * 4, total, sizeof total);
}

// A grey or four-channel reduction's bounds, as RowReducer lists them:
// bound j + 1 of output j (its right one, the next output's left) lies in
// column at[j], part[j] of that column to its left in units of 1 / m (the
// frame's right edge: column n, part 0).
struct Bounds {
    const int32_t* at = nullptr;
    const double* part = nullptr;
};

// Outputs 0 .. a multiple of 8 of a grey reduction from its bounds, eight at
// a time: the running sums and the column at each bound loaded, an
// output's sum m times the difference of its bounds' running sums plus and
// minus the parts of their columns, all in doubles (exact: the caller
// checks that the sums plus half the area stay below 2^52 and the
// differences below 2^31) and divided as divide4 does. Returns how many
// outputs it made.
AREA_AVX2 int reduceBoundsGrey8(const uint32_t* run, int tw, uint32_t full, const Bounds& bounds,
                                const RoundedDivider& divider, uint8_t* out)
{
    const __m256d m = _mm256_set1_pd(double(full));
    const Divider4 divide = divider4(divider);
    const __m256i rotate = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    const int* base = reinterpret_cast<const int*>(run);
    // The left bound of output 0: column 0, no part of it to its left.
    __m256i atBefore = _mm256_setzero_si256();
    __m256d partBefore = _mm256_setzero_pd();
    int tx = 0;
    for (; tx + 8 <= tw; tx += 8) {
        // The running sum at each bound and the one after it, neighbours
        // loaded as a pair: eight such loads cost less than two gathers of
        // the same values on some CPUs, and no more on others.
        const int32_t* a = bounds.at + tx;
        const auto pair = [base, a](int k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + a[k])); };
        // [at0 next0 at1 next1 | at4 next4 at5 next5], and of 2, 3, 6 and 7.
        const __m256 pairs0 = _mm256_castsi256_ps(_mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_unpacklo_epi64(pair(0), pair(1))), _mm_unpacklo_epi64(pair(4), pair(5)), 1));
        const __m256 pairs1 = _mm256_castsi256_ps(_mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_unpacklo_epi64(pair(2), pair(3))), _mm_unpacklo_epi64(pair(6), pair(7)), 1));
        const __m256i at = _mm256_castps_si256(_mm256_shuffle_ps(pairs0, pairs1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i next = _mm256_castps_si256(_mm256_shuffle_ps(pairs0, pairs1, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256i column = _mm256_sub_epi32(next, at);
        // Each output's left bound is the right bound of the one before.
        const __m256i left = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(at, rotate), atBefore, 1);
        atBefore = _mm256_permutevar8x32_epi32(at, _mm256_set1_epi32(7));
        const __m256i inside = _mm256_sub_epi32(at, left);
        const __m256d p0 =
            _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(column)), _mm256_loadu_pd(bounds.part + tx));
        const __m256d p1 = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(column, 1)),
                                         _mm256_loadu_pd(bounds.part + tx + 4));
        const __m256d left0 = _mm256_blend_pd(_mm256_permute4x64_pd(p0, 0x93), partBefore, 1);
        const __m256d left1 = _mm256_blend_pd(_mm256_permute4x64_pd(p1, 0x93), _mm256_permute4x64_pd(p0, 0xFF), 1);
        partBefore = _mm256_permute4x64_pd(p1, 0xFF);
        const __m256d s0 = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(inside)), m),
                                         _mm256_sub_pd(p0, left0));
        const __m256d s1 = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(inside, 1)), m),
                                         _mm256_sub_pd(p1, left1));
        // The low bytes, as the other forms keep them.
        const uint32_t q[2] = {lowBytes(divideDoubles(_mm256_add_pd(s0, divide.halfUp), divide)),
                               lowBytes(divideDoubles(_mm256_add_pd(s1, divide.halfUp), divide))};
        std::memcpy(out + tx, q, sizeof q);
    }
    return tx;
}

// All outputs of a four-channel reduction from its bounds, as
// reduceBoundsGrey8 makes grey ones (with the same limits), a pixel's four
// channels in one vector: the running sums at a bound and at the column after
// it in one load.
AREA_AVX2 void reduceBounds4(const uint32_t* run, int tw, uint32_t full, const Bounds& bounds,
                             const RoundedDivider& divider, uint8_t* out)
{
    const __m256d m = _mm256_set1_pd(double(full));
    const Divider4 divide = divider4(divider);
    // The left bound of output 0: column 0, no part of it to its left.
    __m128i atBefore = _mm_setzero_si128();
    __m256d partBefore = _mm256_setzero_pd();
    for (int tx = 0; tx < tw; ++tx) {
        const __m256i pair = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run + size_t(bounds.at[tx]) * 4));
        const __m128i at = _mm256_castsi256_si128(pair);
        const __m128i column = _mm_sub_epi32(_mm256_extracti128_si256(pair, 1), at);
        const __m256d part = _mm256_mul_pd(_mm256_cvtepi32_pd(column), _mm256_broadcast_sd(bounds.part + tx));
        const __m256d s = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm_sub_epi32(at, atBefore)), m),
                                        _mm256_sub_pd(part, partBefore));
        atBefore = at;
        partBefore = part;
        const uint32_t bytes = lowBytes(divideDoubles(_mm256_add_pd(s, divide.halfUp), divide));
        std::memcpy(out + size_t(tx) * 4, &bytes, 4);
    }
}

// One output row from its running sums (of runningFromColumns,
// runningFromRows or runningFromRows4), where the CPU has AVX2, the columns
// an output covers sum below 2^32 (in a reduction, with the column after
// them: see runningFits) and a row's sum (each output's weights add up to the source's width) plus
// half the area is below 2^52. Sums of columns are differences of two
// running sums, and so is a single column (exact modulo 2^32), without a
// loop of their own: in a reduction at the outputs' bounds, else at each
// output's first, second and last columns. A pixel's
// three or four channels are weighed and divided in one vector (four into
// four from the bounds RowReducer lists where it lists them: reduceBounds4);
// grey outputs are divided four at a time, or eight at a time from the
// bounds (reduceBoundsGrey8). CN 1, 3 or 4.
template <int CN, int DCN>
AREA_AVX2 void reduceRunning(const uint32_t* run, const Axis& ax, const RoundedDivider& divider, uint8_t* out,
                             const Bounds* bounds = nullptr)
{
    const Divider4 divide = divider4(divider);
    const int tw = int(ax.first.size());
    const uint64_t full = ax.full;
    const int* first = ax.first.data();
    const int* last = ax.last.data();
    const uint32_t* firstWeight = ax.firstWeight.data();
    const uint32_t* lastWeight = ax.lastWeight.data();
    // A reduction (n >= m) from its bounds: output tx spans the source from
    // tx * n to (tx + 1) * n in units of 1 / m of a column. Its left bound
    // lies in column a = first[tx] with r = m - firstWeight of it to its
    // left (the frame's right edge in column n, r = 0), so the output's sum
    // is m times the columns from a up to the next bound's column, plus the
    // part of that column left of the next bound, less the part r of column
    // a: two running sums and one column at each bound, each bound's shared
    // by the outputs either side of it.
    const int n = tw > 0 ? last[tw - 1] + 1 : 0;
    const bool fromBounds = tw > 0 && int64_t(n) >= int64_t(full);
    if constexpr (CN == 1) {
        int tx = 0;
        uint32_t atBound = run[0];
        uint64_t partAtBound = 0;
        if (DCN == 1 && bounds && fromBounds) {
            tx = reduceBoundsGrey8(run, tw, uint32_t(full), *bounds, divider, out);
            if (tx > 0 && tx < tw) {
                // The rest carry on from output tx's left bound.
                const int a = first[tx];
                atBound = run[a];
                partAtBound = uint64_t(uint32_t(full) - firstWeight[tx]) * uint32_t(run[a + 1] - atBound);
            }
        }
        auto boundSum = [&](int tx) {
            uint32_t at = run[n];
            uint64_t part = 0;
            if (tx + 1 < tw) {
                const int a = first[tx + 1];
                at = run[a];
                part = uint64_t(uint32_t(full) - firstWeight[tx + 1]) * uint32_t(run[a + 1] - at);
            }
            const uint64_t s = full * uint32_t(at - atBound) + part - partAtBound;
            atBound = at;
            partAtBound = part;
            return s;
        };
        // Else an output's columns f .. l: f and l weighed apart (l only
        // when it is not f), those between them together.
        auto spanSum = [&](int tx) {
            const int f = first[tx], l = last[tx];
            const int between = std::min(f + 1, l);
            const uint32_t lw = l > f ? lastWeight[tx] : 0u;
            return uint64_t(firstWeight[tx]) * uint32_t(run[f + 1] - run[f]) + full * uint32_t(run[l] - run[between]) +
                   uint64_t(lw) * uint32_t(run[l + 1] - run[l]);
        };
        auto sum = [&](int tx) { return fromBounds ? boundSum(tx) : spanSum(tx); };
        for (; tx + 4 <= tw; tx += 4) {
            // In order: the edges' sums carry from one output to the next.
            const int64_t s0 = int64_t(sum(tx)), s1 = int64_t(sum(tx + 1)), s2 = int64_t(sum(tx + 2));
            const __m256i s = _mm256_setr_epi64x(s0, s1, s2, int64_t(sum(tx + 3)));
            const uint32_t bytes = lowBytes(divide4(s, divide));
            if constexpr (DCN == 1) {
                std::memcpy(out + tx, &bytes, 4);
            } else {
                for (int k = 0; k < 4; ++k) {
                    const uint8_t v = uint8_t(bytes >> (8 * k));
                    uint8_t* o = out + size_t(tx + k) * DCN;
                    for (int c = 0; c < DCN; ++c)
                        o[c] = v;
                }
            }
        }
        for (; tx < tw; ++tx) {
            const uint8_t v = uint8_t(divider(sum(tx)));
            for (int c = 0; c < DCN; ++c)
                out[size_t(tx) * DCN + c] = v;
        }
    } else {
        if (CN == 4 && DCN == 4 && bounds && fromBounds) {
            reduceBounds4(run, tw, uint32_t(full), *bounds, divider, out);
            return;
        }
        const __m256i m = _mm256_set1_epi64x(int64_t(full));
        __m128i atBound = load4(run);
        __m256i partAtBound = _mm256_setzero_si256();
        for (int tx = 0; tx < tw; ++tx) {
            __m256i s;
            if (fromBounds) {
                __m128i at = load4(run + size_t(n) * CN);
                __m256i part = _mm256_setzero_si256();
                if (tx + 1 < tw) {
                    const int a = first[tx + 1];
                    at = load4(run + size_t(a) * CN);
                    const __m128i column = _mm_sub_epi32(load4(run + size_t(a + 1) * CN), at);
                    part = _mm256_mul_epu32(_mm256_cvtepu32_epi64(column),
                                            _mm256_set1_epi64x(int64_t(full - firstWeight[tx + 1])));
                }
                s = _mm256_mul_epu32(_mm256_cvtepu32_epi64(_mm_sub_epi32(at, atBound)), m);
                s = _mm256_add_epi64(s, _mm256_sub_epi64(part, partAtBound));
                atBound = at;
                partAtBound = part;
            } else {
                const int f = first[tx], l = last[tx];
                const int between = std::min(f + 1, l);
                const uint32_t lw = l > f ? lastWeight[tx] : 0u;
                const __m128i atF = load4(run + size_t(f) * CN), atL = load4(run + size_t(l) * CN);
                const __m128i cf = _mm_sub_epi32(load4(run + size_t(f + 1) * CN), atF);
                const __m128i cl = _mm_sub_epi32(load4(run + size_t(l + 1) * CN), atL);
                const __m128i inside = _mm_sub_epi32(atL, load4(run + size_t(between) * CN));
                s = _mm256_mul_epu32(_mm256_cvtepu32_epi64(cf), _mm256_set1_epi64x(firstWeight[tx]));
                s = _mm256_add_epi64(s, _mm256_mul_epu32(_mm256_cvtepu32_epi64(inside), m));
                s = _mm256_add_epi64(s, _mm256_mul_epu32(_mm256_cvtepu32_epi64(cl), _mm256_set1_epi64x(lw)));
            }
            const uint32_t bytes = lowBytes(divide4(s, divide));
            uint8_t* o = out + size_t(tx) * DCN;
            // Three channels: a four-byte store but at the row's last pixel,
            // its fourth byte the next pixel's first, written after it.
            if (DCN == 4 || tx + 1 < tw)
                std::memcpy(o, &bytes, 4);
            else
                std::memcpy(o, &bytes, 3);
        }
    }
}

template <int CN, int DCN>
AREA_AVX2 void reduceRunningAvx2(const uint32_t* col, const Axis& ax, const RoundedDivider& divide, uint8_t* out,
                                 const Bounds* bounds = nullptr)
{
    const size_t pixels = size_t(ax.last.back()) + 1;
    uint32_t* run = runningBuffer(pixels, CN);
    runningFromColumns<CN>(col, pixels, run);
    reduceRunning<CN, DCN>(run, ax, divide, out, bounds);
}

template <int CN, int DCN>
AREA_AVX2 void reduceRunningRowsAvx2(const uint8_t* const* rows, int count, uint32_t firstWeight, uint32_t full,
                                     uint32_t lastWeight, const Axis& ax, const RoundedDivider& divide, uint8_t* out,
                                     const Bounds* bounds)
{
    const size_t pixels = size_t(ax.last.back()) + 1;
    uint32_t* run = runningBuffer(pixels, CN);
    if constexpr (CN == 1)
        runningFromRows(rows, count, firstWeight, full, lastWeight, pixels, run);
    else
        runningFromRows4(rows, count, firstWeight, full, lastWeight, pixels, run);
    reduceRunning<CN, DCN>(run, ax, divide, out, bounds);
}

// The 32-bit lanes' form compiled for AVX2 as a whole: called from code built
// for the baseline, its vector sums would pay for the switches between the
// two instruction encodings at every pixel.
template <int CN, int DCN>
AREA_AVX2 void reduceColumnsAvx2(const uint32_t* col, const Axis& ax, const RoundedDivider& divide, uint8_t* out)
{
    reduceColumnsAs<CN, DCN, true>(col, ax, divide, out);
}
#endif

template <int CN, int DCN>
void reduceColumnsOf(const uint32_t* col, const Axis& ax, const RoundedDivider& divide, bool lanes32, bool running,
                     uint8_t* out, const Bounds* bounds)
{
#if defined(__x86_64__)
    if constexpr (CN != 2) {
        if (running) {
            reduceRunningAvx2<CN, DCN>(col, ax, divide, out, bounds);
            return;
        }
    }
    if (lanes32) {
        reduceColumnsAvx2<CN, DCN>(col, ax, divide, out);
        return;
    }
#else
    (void)running;
    (void)bounds;
#endif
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

size_t firstOutputFrom(const Axis& axis, int s)
{
    return size_t(std::lower_bound(axis.first.begin(), axis.first.end(), s) - axis.first.begin());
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
    if (vector512() && count >= 0 && count <= 2) {
        using Form =
            void (*)(uint32_t*, const uint16_t*, uint32_t, const uint8_t* const*, const uint32_t*, size_t, bool);
        static constexpr Form forms[2][3] = {
            {weighSums32Avx512<false, 0>, weighSums32Avx512<false, 1>, weighSums32Avx512<false, 2>},
            {weighSums32Avx512<true, 0>, weighSums32Avx512<true, 1>, weighSums32Avx512<true, 2>}};
        forms[acc ? 1 : 0][count](col, acc, accWeight, rows, weights, n, add);
        return;
    }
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

namespace {

// Whether an output pixel's sums fit the 32-bit lanes: the widest run of
// wholly covered columns of one output pixel sums below 2^32.
bool lanes32Fit(const Axis& ax, uint64_t columnMax)
{
    uint64_t run = 0;
    for (size_t j = 0; j < ax.first.size(); ++j)
        run = std::max<uint64_t>(run, uint64_t(ax.last[j] - ax.first[j]));
    return vector() && columnMax * run <= UINT32_MAX;
}

// Whether the running sums' form takes the row: the 32-bit lanes fit (in a
// reduction with one column more), a row's sum (each output's weights add
// up to the source's width) plus half the area is below 2^52, the area is
// below 2^40 (for divideDoubles) and the quotients are bytes.
bool runningFits(const Axis& ax, uint64_t columnMax, const RoundedDivider& divide, bool lanes32)
{
    const uint64_t width = ax.first.empty() ? 0 : uint64_t(ax.last.back()) + 1;
    const uint64_t limit = uint64_t(1) << 52;
    // A reduction takes an output's columns up to the next one's first,
    // which can be one past its last.
    const bool reduces = width >= ax.full;
    uint64_t columns = 0;
    for (size_t j = 0; j < ax.first.size(); ++j)
        columns = std::max<uint64_t>(columns, uint64_t(ax.last[j] - ax.first[j]) + (reduces ? 1 : 0));
    return lanes32 && width > 0 && columnMax * columns <= UINT32_MAX && divide.d < (uint64_t(1) << 40) &&
           columnMax <= (limit - 1 - divide.half) / width && columnMax * width / divide.d < 256;
}

void reduceColumnsWith(const uint32_t* col, const Axis& ax, const RoundedDivider& divide, int cn, int dcn, bool lanes32,
                       bool running, uint8_t* out, const Bounds* bounds = nullptr)
{
    switch (cn * 8 + dcn) {
    case 1 * 8 + 1: reduceColumnsOf<1, 1>(col, ax, divide, lanes32, running, out, bounds); break;
    case 1 * 8 + 3: reduceColumnsOf<1, 3>(col, ax, divide, lanes32, running, out, nullptr); break;
    case 2 * 8 + 2: reduceColumnsOf<2, 2>(col, ax, divide, lanes32, running, out, nullptr); break;
    case 3 * 8 + 3: reduceColumnsOf<3, 3>(col, ax, divide, lanes32, running, out, nullptr); break;
    case 4 * 8 + 3: reduceColumnsOf<4, 3>(col, ax, divide, lanes32, running, out, nullptr); break;
    case 4 * 8 + 4: reduceColumnsOf<4, 4>(col, ax, divide, lanes32, running, out, bounds); break;
    default: break;
    }
}

}  // namespace

void reduceColumns(const uint32_t* col, const Axis& ax, const RoundedDivider& divide, int cn, int dcn,
                   uint64_t columnMax, uint8_t* out)
{
    const bool lanes32 = lanes32Fit(ax, columnMax);
    reduceColumnsWith(col, ax, divide, cn, dcn, lanes32, runningFits(ax, columnMax, divide, lanes32), out);
}

RowReducer::RowReducer(const Axis& ax, int cn, int dcn, uint64_t columnMax, uint64_t area)
    : ax_(ax),
      divide_(area),
      cn_(cn),
      dcn_(dcn),
      tw_(int(ax.first.size())),
      rowLen_(ax.first.empty() ? 0 : size_t(ax.last.back() + 1) * size_t(cn))
{
    lanes32_ = lanes32Fit(ax, columnMax);
    running_ = runningFits(ax, columnMax, divide_, lanes32_);
#if defined(__x86_64__)
    const bool layout = cn == dcn ? cn == 1 || cn == 2 || cn == 3 || cn == 4 : (cn == 1 || cn == 4) && dcn == 3;
    if (tw_ == 0 || !layout)
        return;
    // Without the edge form, a grey or four-channel row takes the running
    // sums straight from its rows where they fit.
    runningRows_ = (cn == 1 || cn == 4) && running_;
    if (listEdges(columnMax, area)) {
        edges_ = true;
        runningRows_ = false;
    } else {
        listBounds(columnMax);
    }
#endif
}

#if defined(__x86_64__)
bool RowReducer::listEdges(uint64_t columnMax, uint64_t area)
{
    if (!vectorEdges())
        return false;
    // Output j's first edge j * n in units of 1 / m of a source column: in
    // column a = j * n / m, r = j * n % m of it to the left. A reduction
    // (n >= m) puts every output's first edge in a column of its own.
    const int64_t n = ax_.last.back() + 1, m = ax_.full;
    if (n < m)
        return false;
    // The columns between two edges sum below 2^32 (the running sums are
    // kept modulo 2^32), and the largest output sum plus half the area is
    // below 2^53 (the division's doubles).
    const int64_t span = (n + m - 1) / m;
    const uint64_t big = uint64_t(1) << 53;
    if (uint64_t(span) * columnMax > UINT32_MAX || columnMax > (big - area) / uint64_t(n))
        return false;
    marks_.assign((rowLen_ + 15) / 16, 0);
    listLength_ = size_t(tw_ + 1) * size_t(cn_) + 32;
    partLanes_.assign(listLength_, 0);
    for (int64_t j = 0; j < tw_; ++j) {
        const int64_t a = j * n / m, r = j * n - a * m;
        for (int c = 0; c < cn_; ++c) {
            const size_t v = size_t(a) * size_t(cn_) + size_t(c);
            marks_[v / 16] = uint16_t(marks_[v / 16] | (1u << (v % 16)));
            partLanes_[size_t(j) * size_t(cn_) + size_t(c)] = uint32_t(r);
        }
    }
    return true;
}
#endif

void RowReducer::listBounds(uint64_t columnMax)
{
    // Grey into grey (eight outputs or more) or four channels into four,
    // reduced, on the running sums' form; the vector bounds' doubles take the
    // columns between two bounds and each column as signed 32-bit values.
    const int64_t n = ax_.last.back() + 1, m = ax_.full;
    const bool layout = (cn_ == 1 && dcn_ == 1 && tw_ >= 8) || (cn_ == 4 && dcn_ == 4);
    if (!(layout && running_ && n >= m))
        return;
    int64_t columns = 0;
    for (int j = 0; j < tw_; ++j)
        columns = std::max<int64_t>(columns, ax_.last[size_t(j)] - ax_.first[size_t(j)] + 1);
    if (columnMax * uint64_t(columns) > uint64_t(INT32_MAX))
        return;
    boundAt_.resize(size_t(tw_));
    boundPart_.resize(size_t(tw_));
    for (int j = 0; j + 1 < tw_; ++j) {
        boundAt_[size_t(j)] = ax_.first[size_t(j) + 1];
        boundPart_[size_t(j)] = double(ax_.full - ax_.firstWeight[size_t(j) + 1]);
    }
    boundAt_.back() = int32_t(n);
    boundPart_.back() = 0.0;
}

void RowReducer::fromColumns(const uint32_t* col, uint8_t* out) const
{
#if defined(__x86_64__)
    if (edges_) {
        const uint16_t* marks = marks_.data();
        const uint32_t* part = partLanes_.data();
        const uint32_t full = ax_.full;
        switch (cn_ * 8 + dcn_) {
        case 1 * 8 + 1:
            reduceFromColumns<1, 1>(col, rowLen_, marks, part, tw_, full, divide_, listLength_, out);
            return;
        case 1 * 8 + 3:
            reduceFromColumns<1, 3>(col, rowLen_, marks, part, tw_, full, divide_, listLength_, out);
            return;
        case 2 * 8 + 2:
            reduceFromColumns<2, 2>(col, rowLen_, marks, part, tw_, full, divide_, listLength_, out);
            return;
        case 3 * 8 + 3:
            reduceFromColumns<3, 3>(col, rowLen_, marks, part, tw_, full, divide_, listLength_, out);
            return;
        case 4 * 8 + 3:
            reduceFromColumns<4, 3>(col, rowLen_, marks, part, tw_, full, divide_, listLength_, out);
            return;
        case 4 * 8 + 4:
            reduceFromColumns<4, 4>(col, rowLen_, marks, part, tw_, full, divide_, listLength_, out);
            return;
        default: break;
        }
    }
    const Bounds bounds {boundAt_.data(), boundPart_.data()};
    reduceColumnsWith(col, ax_, divide_, cn_, dcn_, lanes32_, running_, out, boundAt_.empty() ? nullptr : &bounds);
#else
    reduceColumnsWith(col, ax_, divide_, cn_, dcn_, lanes32_, running_, out);
#endif
}

void RowReducer::fromRows(const uint8_t* const* rows, int count, uint32_t firstWeight, uint32_t full,
                          uint32_t lastWeight, uint8_t* out) const
{
#if defined(__x86_64__)
    if (edges_) {
        const uint16_t* marks = marks_.data();
        const uint32_t* part = partLanes_.data();
        const uint32_t fx = ax_.full;
        switch (cn_ * 8 + dcn_) {
        case 1 * 8 + 1:
            reduceFromRows<1, 1>(rows, count, firstWeight, full, lastWeight, rowLen_, marks, part, tw_, fx, divide_,
                                 listLength_, out);
            return;
        case 1 * 8 + 3:
            reduceFromRows<1, 3>(rows, count, firstWeight, full, lastWeight, rowLen_, marks, part, tw_, fx, divide_,
                                 listLength_, out);
            return;
        case 2 * 8 + 2:
            reduceFromRows<2, 2>(rows, count, firstWeight, full, lastWeight, rowLen_, marks, part, tw_, fx, divide_,
                                 listLength_, out);
            return;
        case 3 * 8 + 3:
            reduceFromRows<3, 3>(rows, count, firstWeight, full, lastWeight, rowLen_, marks, part, tw_, fx, divide_,
                                 listLength_, out);
            return;
        case 4 * 8 + 3:
            reduceFromRows<4, 3>(rows, count, firstWeight, full, lastWeight, rowLen_, marks, part, tw_, fx, divide_,
                                 listLength_, out);
            return;
        case 4 * 8 + 4:
            reduceFromRows<4, 4>(rows, count, firstWeight, full, lastWeight, rowLen_, marks, part, tw_, fx, divide_,
                                 listLength_, out);
            return;
        default: break;
        }
    }
    if (runningRows_) {
        const Bounds bounds {boundAt_.data(), boundPart_.data()};
        if (cn_ == 4 && dcn_ == 4)
            reduceRunningRowsAvx2<4, 4>(rows, count, firstWeight, full, lastWeight, ax_, divide_, out,
                                        boundAt_.empty() ? nullptr : &bounds);
        else if (cn_ == 4)
            reduceRunningRowsAvx2<4, 3>(rows, count, firstWeight, full, lastWeight, ax_, divide_, out, nullptr);
        else if (dcn_ == 1)
            reduceRunningRowsAvx2<1, 1>(rows, count, firstWeight, full, lastWeight, ax_, divide_, out,
                                        boundAt_.empty() ? nullptr : &bounds);
        else
            reduceRunningRowsAvx2<1, 3>(rows, count, firstWeight, full, lastWeight, ax_, divide_, out, nullptr);
        return;
    }
#endif
    // Without the edge form: the plain column sums of the rows.
    thread_local std::vector<uint32_t> col;
    if (col.size() < rowLen_ + kColumnPadding)
        col.resize(rowLen_ + kColumnPadding);
    for (size_t i = 0; i < rowLen_; ++i) {
        uint32_t x = firstWeight * rows[0][i];
        for (int r = 1; r < count; ++r)
            x += (r == count - 1 ? lastWeight : full) * rows[r][i];
        col[i] = x;
    }
    reduceColumnsWith(col.data(), ax_, divide_, cn_, dcn_, lanes32_, running_, out);
}

void useVectorLoops(bool on)
{
    g_vectorLoops.store(on, std::memory_order_relaxed);
}

void useWideVectorLoops(bool on)
{
    g_wideLoops.store(on, std::memory_order_relaxed);
}

RoundedDivider::RoundedDivider(uint64_t divisor)
    : d(std::max<uint64_t>(divisor, 1)), half(d / 2), inverse(1.0 / double(d))
{ }

RowSums::RowSums(Slot slot, size_t rowLen, uint32_t full, bool rowsStay)
    : rowLen_(rowLen), full_(full), rowsStay_(rowsStay)
{
    // Kept per worker between calls: fresh memory each time costs page
    // faults. Each output row writes the sums before reading them.
    constexpr size_t slots = size_t(Slot::Count);
    thread_local std::vector<uint16_t> accBuffer[slots];
    thread_local std::vector<uint32_t> colBuffer[slots];
    thread_local std::vector<uint8_t> edgeBuffer[slots];
    const size_t at = size_t(slot);
    std::vector<uint16_t>& acc = accBuffer[at];
    std::vector<uint32_t>& col = colBuffer[at];
    std::vector<uint8_t>& edge = edgeBuffer[at];
    if (acc.size() < rowLen)
        acc.resize(rowLen);
    if (col.size() < rowLen + kColumnPadding)
        col.resize(rowLen + kColumnPadding);
    if (!rowsStay && edge.size() < rowLen)
        edge.resize(rowLen);
    acc_ = acc.data();
    col_ = col.data();
    firstEdge_ = edge.data();
}

void RowSums::add(const uint8_t* row, uint32_t weight, bool last)
{
    if (weight != full_) {
        if (!last && !rowsStay_) {
            std::memcpy(firstEdge_, row, rowLen_);
            row = firstEdge_;
        }
        edge_[edges_] = row;
        edgeWeight_[edges_++] = weight;
        return;
    }
    if (inAcc_ + batched_ == kRowsPer16BitSum) {
        if (batched_)
            sumRows16(acc_, batch_, batched_, rowLen_, inAcc_ > 0);
        weighSums32(col_, acc_, full_, nullptr, nullptr, 0, rowLen_, colSet_);
        colSet_ = true;
        inAcc_ = batched_ = 0;
    }
    batch_[batched_++] = row;
    if (batched_ == 4) {
        sumRows16(acc_, batch_, batched_, rowLen_, inAcc_ > 0);
        inAcc_ += batched_;
        batched_ = 0;
    }
}

const uint32_t* RowSums::finish()
{
    if (batched_) {
        sumRows16(acc_, batch_, batched_, rowLen_, inAcc_ > 0);
        inAcc_ += batched_;
        batched_ = 0;
    }
    weighSums32(col_, inAcc_ ? acc_ : nullptr, full_, edge_, edgeWeight_, edges_, rowLen_, colSet_);
    return col_;
}

}  // namespace area

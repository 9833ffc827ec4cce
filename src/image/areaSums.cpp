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

void useVectorLoops(bool on)
{
    g_vectorLoops.store(on, std::memory_order_relaxed);
}

RoundedDivider::RoundedDivider(uint64_t divisor)
    : d(std::max<uint64_t>(divisor, 1)), half(d / 2), inverse(1.0 / double(d))
{ }

}  // namespace area

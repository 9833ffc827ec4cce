#pragma once
// Rows made in a small ring in the core's cache and copied out to a frame
// larger than the caches: with stores that bypass them, no cache line of the
// frame is read from memory before it is written over. The colour capture
// pass copies its rows with them; the stretch kernels stream alike at the
// same size.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace rowStream {

// Outputs at least this large are written past the caches.
constexpr size_t kStreamingBytes = size_t(16) << 20;

#if defined(__x86_64__)
__attribute__((target("avx512f"))) inline void streamRow512(uint8_t* dst, const uint8_t* src, size_t n)
{
    const size_t head = std::min(n, size_t((64 - (reinterpret_cast<uintptr_t>(dst) & 63)) & 63));
    std::memcpy(dst, src, head);
    size_t i = head;
    for (; i + 256 <= n; i += 256) {
        const __m512i v0 = _mm512_loadu_si512(src + i), v1 = _mm512_loadu_si512(src + i + 64);
        const __m512i v2 = _mm512_loadu_si512(src + i + 128), v3 = _mm512_loadu_si512(src + i + 192);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + i), v0);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + i + 64), v1);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + i + 128), v2);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + i + 192), v3);
    }
    for (; i + 64 <= n; i += 64)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + i), _mm512_loadu_si512(src + i));
    std::memcpy(dst + i, src + i, n - i);
}

inline void streamRow128(uint8_t* dst, const uint8_t* src, size_t n)
{
    const size_t head = std::min(n, size_t((16 - (reinterpret_cast<uintptr_t>(dst) & 15)) & 15));
    std::memcpy(dst, src, head);
    size_t i = head;
    for (; i + 16 <= n; i += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    std::memcpy(dst + i, src + i, n - i);
}
#endif

// n bytes from a row in the cache to the frame's row, with stores that bypass
// the caches when stream is set (then streamed() before others read them).
inline void copyRow(uint8_t* dst, const uint8_t* src, size_t n, bool stream)
{
#if defined(__x86_64__)
    if (stream) {
        static const bool avx512 = __builtin_cpu_supports("avx512f");
        if (avx512)
            streamRow512(dst, src, n);
        else
            streamRow128(dst, src, n);
        return;
    }
#endif
    std::memcpy(dst, src, n);
}

// Orders the streaming stores before the stores that follow (the band's
// hand-back to the caller's thread among them).
inline void streamed()
{
#if defined(__x86_64__)
    _mm_sfence();
#endif
}

}  // namespace rowStream

#include "image/liveFrame.h"

#include <opencv2/imgproc.hpp>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <vector>

#include "image/parallelStripes.h"
#include "image/stretch.h"

namespace live {

namespace {

// Samples per stripe of the parallel passes: large enough that the stripe's
// overhead vanishes, small enough that every core gets several.
constexpr size_t kStripeSamples = size_t(1) << 16;

inline unsigned le16(const uint8_t* p)
{
    return unsigned(p[0]) | (unsigned(p[1]) << 8);
}
inline void storeLe16(uint8_t* p, unsigned v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// max(0, raw - dark) / flat * mean, truncated toward zero and held within
// [0, top]; the limit is applied in double, before the integer conversion,
// so a bright sample stays bright instead of wrapping to a dark one.
inline unsigned flatCorrected(int raw, int dark, unsigned flat, double mean, double top)
{
    const double v = std::max(0.0, double(raw - dark)) / double(flat) * mean;
    return unsigned(std::min(top, v));
}

// One row of 8-bit pixels into 0xffRRGGBB words: a grey level into all three
// colours, or three bytes taken as red, green, blue in stored order. Plain
// loops, and vector forms (the build's baseline has neither AVX2 nor SSSE3)
// chosen at run time; the words are the same.
void greyRowPlain(const uint8_t* __restrict s, uint32_t* __restrict o, size_t w)
{
    for (size_t x = 0; x < w; ++x)
        o[x] = 0xFF000000u | (uint32_t(s[x]) << 16) | (uint32_t(s[x]) << 8) | s[x];
}

void tripleRowPlain(const uint8_t* __restrict s, uint32_t* __restrict o, size_t w)
{
    for (size_t x = 0; x < w; ++x, s += 3)
        o[x] = 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void greyRowAvx2(const uint8_t* __restrict s, uint32_t* __restrict o, size_t w)
{
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i spread = _mm256_set1_epi32(0x010101);
    size_t x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + x)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + x), _mm256_or_si256(_mm256_mullo_epi32(v, spread), alpha));
    }
    greyRowPlain(s + x, o + x, w - x);
}

__attribute__((target("ssse3"))) void tripleRowSsse3(const uint8_t* __restrict s, uint32_t* __restrict o, size_t w)
{
    // Bytes 2, 1, 0 of each pixel to the word's low three bytes, high byte set.
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    size_t x = 0;
    // Each step reads 16 bytes for 4 pixels (12 bytes): stop while 6 pixels remain.
    for (; x + 6 <= w; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), _mm_or_si128(_mm_shuffle_epi8(v, order), alpha));
    }
    tripleRowPlain(s + 3 * x, o + x, w - x);
}
#endif

// Three stretched samples a pixel into 0xff000000 | s2 << 16 | s1 << 8 | s0:
// the live picture of a three-channel frame, whose display swaps the first
// and third channel.
void storedTripleRowPlain(const uint8_t* __restrict s, uint32_t* __restrict o, size_t w)
{
    for (size_t x = 0; x < w; ++x, s += 3)
        o[x] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
}

#if defined(__x86_64__)
__attribute__((target("ssse3"))) void storedTripleRowSsse3(const uint8_t* __restrict s, uint32_t* __restrict o,
                                                           size_t w)
{
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    size_t x = 0;
    for (; x + 6 <= w; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), _mm_or_si128(_mm_shuffle_epi8(v, order), alpha));
    }
    storedTripleRowPlain(s + 3 * x, o + x, w - x);
}
#endif

void storedTripleRow(const uint8_t* s, uint32_t* o, size_t w)
{
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        storedTripleRowSsse3(s, o, w);
        return;
    }
#endif
    storedTripleRowPlain(s, o, w);
}

void tripleRow(const uint8_t* s, uint32_t* o, size_t w)
{
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        tripleRowSsse3(s, o, w);
        return;
    }
#endif
    tripleRowPlain(s, o, w);
}

size_t rowsPerStripe(const Format& f)
{
    const size_t perRow = size_t(f.width) * f.channels;
    return std::max<size_t>(1, kStripeSamples / std::max<size_t>(1, perRow));
}

}  // namespace

void greyRow(const uint8_t* s, uint32_t* o, size_t w)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        greyRowAvx2(s, o, w);
        return;
    }
#endif
    greyRowPlain(s, o, w);
}

uint64_t Format::pack() const
{
    return (uint64_t(width & 0xFFFFFF) << 40) | (uint64_t(height & 0xFFFFFF) << 16) | (uint64_t(bpp & 0xFF) << 8) |
           uint64_t(channels & 0xFF);
}

Format Format::unpack(uint64_t w)
{
    Format f;
    f.width = uint32_t(w >> 40) & 0xFFFFFF;
    f.height = uint32_t(w >> 16) & 0xFFFFFF;
    f.bpp = uint32_t(w >> 8) & 0xFF;
    f.channels = uint32_t(w) & 0xFF;
    return f;
}

bool usable(const Format& f, size_t bufferBytes)
{
    if ((f.bpp != 8 && f.bpp != 16) || (f.channels != 1 && f.channels != 3))
        return false;
    const uint64_t bytes = f.bytes();
    return bytes > 0 && bytes <= bufferBytes;
}

bool calibrate(uint8_t* frame, const Format& f, bool darkOn, bool flatOn, const uint8_t* dark, const uint16_t* flat,
               const double mean[3])
{
    if (darkOn == flatOn || !frame || !dark || (flatOn && !flat))
        return false;
    const bool mono8 = f.bpp == 8 && f.channels == 1;
    const bool mono16 = f.bpp == 16 && f.channels == 1;
    const bool colour8 = f.bpp == 8 && f.channels == 3;
    if (!mono8 && !mono16 && !colour8)
        return false;
    const size_t n = size_t(f.samples());
    const size_t chunk = kStripeSamples * 3;  // a multiple of 3: stripes start on a pixel

    if (darkOn) {
        if (mono16) {
            stripes::forEach(n, chunk, [&](size_t b, size_t e) {
                for (size_t i = b; i < e; ++i) {
                    const int d = int(le16(frame + 2 * i)) - int(le16(dark + 2 * i));
                    storeLe16(frame + 2 * i, unsigned(std::max(0, d)));
                }
            });
        } else {
            stripes::forEach(n, chunk, [&](size_t b, size_t e) {
                for (size_t i = b; i < e; ++i)
                    frame[i] = uint8_t(std::max(0, int(frame[i]) - int(dark[i])));
            });
        }
        return true;
    }

    if (mono16) {
        const double m = mean[0];
        stripes::forEach(n, chunk, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                if (flat[i] == 0)
                    continue;
                storeLe16(frame + 2 * i,
                          flatCorrected(int(le16(frame + 2 * i)), int(le16(dark + 2 * i)), flat[i], m, 65535.0));
            }
        });
    } else {
        const uint32_t cn = f.channels;
        stripes::forEach(n, chunk, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                if (flat[i] == 0)
                    continue;
                frame[i] = uint8_t(flatCorrected(frame[i], dark[i], flat[i], mean[i % cn], 255.0));
            }
        });
    }
    return true;
}

namespace {

// The sum of the first channel of a row of three-channel pixels.
uint64_t firstChannelSum(const uint8_t* s, size_t w, bool eightBit)
{
    uint64_t sum = 0;
    if (eightBit)
        for (size_t x = 0; x < w; ++x)
            sum += s[3 * x];
    else
        for (size_t x = 0; x < w; ++x)
            sum += le16(s + 6 * x);
    return sum;
}

// The shared pass of both stretches: rows [b, e) of the frame through the
// kernel. A one-channel frame goes straight into the outputs (rows of grey
// and/or 32-bit words, whole stripes at a time where rows follow each other
// without gaps); a three-channel row is stretched sample by sample into a row
// of its own and then rearranged. Returns the sum of the first channel.
struct Targets {
    uint8_t* grey = nullptr;  // rows of greyStride bytes, or null
    size_t greyStride = 0;
    uint8_t* rgb32 = nullptr;  // rows of rgbStride bytes, or null
    size_t rgbStride = 0;
    bool bypassCache = false;
};

uint64_t stretchRows(const uint8_t* frame, const Format& f, const stretch::Kernel& kernel, const Targets& t, size_t b,
                     size_t e)
{
    const bool eightBit = f.bpp == 8;
    const size_t w = f.width;
    const size_t rowSamples = w * f.channels;
    const size_t rowBytes = rowSamples * (eightBit ? 1 : 2);
    uint64_t sum = 0;
    if (f.channels == 1) {
        const bool whole = (!t.grey || t.greyStride == w) && (!t.rgb32 || t.rgbStride == 4 * w);
        const size_t step = whole ? e - b : 1;
        for (size_t y = b; y < e; y += step) {
            stretch::Outputs o;
            o.grey = t.grey ? t.grey + y * t.greyStride : nullptr;
            o.rgb32 = t.rgb32 ? reinterpret_cast<uint32_t*>(t.rgb32 + y * t.rgbStride) : nullptr;
            o.sum = &sum;
            o.bypassCache = t.bypassCache;
            stretch::stretchStripe(frame + y * rowBytes, step * w, eightBit, kernel, o);
        }
        return sum;
    }
    std::vector<uint8_t> mapped(rowSamples);
    for (size_t y = b; y < e; ++y) {
        const uint8_t* s = frame + y * rowBytes;
        stretch::stretchStripe(s, rowSamples, eightBit, kernel, mapped.data(), nullptr, nullptr);
        sum += firstChannelSum(s, w, eightBit);
        if (t.grey) {
            uint8_t* o = t.grey + y * t.greyStride;
            for (size_t x = 0; x < rowSamples; x += 3) {
                o[x] = mapped[x + 2];
                o[x + 1] = mapped[x + 1];
                o[x + 2] = mapped[x];
            }
        }
        if (t.rgb32)
            storedTripleRow(mapped.data(), reinterpret_cast<uint32_t*>(t.rgb32 + y * t.rgbStride), w);
    }
    return sum;
}

// Frames whose picture is larger than this are written past the caches: the
// label reads back only what it paints.
constexpr size_t kBypassBytes = size_t(16) << 20;

}  // namespace

double stretch(const uint8_t* frame, const Format& f, const uint8_t* lut, cv::Mat& out)
{
    if (!frame || !usable(f, size_t(f.bytes())) || f.width > uint32_t(INT32_MAX) || f.height > uint32_t(INT32_MAX)) {
        out.release();
        return 0.0;
    }
    const int w = int(f.width), h = int(f.height);
    out.create(h, w, f.channels == 1 ? CV_8UC1 : CV_8UC3);
    const stretch::Kernel kernel = stretch::prepare(lut);
    const size_t rows = rowsPerStripe(f);
    const size_t stripeCount = (size_t(h) + rows - 1) / rows;
    // One partial sum per stripe, merged in stripe order: the mean does not
    // depend on how the stripes fall on the threads.
    std::vector<uint64_t> sums(stripeCount, 0);
    Targets t;
    t.grey = out.data;
    t.greyStride = out.step[0];
    stripes::forEach(size_t(h), rows,
                     [&](size_t b, size_t e) { sums[b / rows] = stretchRows(frame, f, kernel, t, b, e); });
    uint64_t total = 0;
    for (uint64_t s : sums)
        total += s;
    return double(total) / (double(w) * double(h));
}

double stretchToRgb32(const uint8_t* frame, const Format& f, const uint8_t* lut, uint8_t* dst, size_t strideBytes)
{
    if (!frame || !dst || !usable(f, size_t(f.bytes())))
        return 0.0;
    const size_t w = f.width, h = f.height;
    const stretch::Kernel kernel = stretch::prepare(lut);
    const size_t rows = rowsPerStripe(f);
    const size_t stripeCount = (h + rows - 1) / rows;
    std::vector<uint64_t> sums(stripeCount, 0);
    Targets t;
    t.rgb32 = dst;
    t.rgbStride = strideBytes;
    t.bypassCache = strideBytes * h >= kBypassBytes;
    stripes::forEach(h, rows, [&](size_t b, size_t e) { sums[b / rows] = stretchRows(frame, f, kernel, t, b, e); });
    uint64_t total = 0;
    for (uint64_t s : sums)
        total += s;
    return double(total) / (double(w) * double(h));
}

void toRgb32(const cv::Mat& image, uint8_t* dst, size_t strideBytes)
{
    CV_Assert(image.depth() == CV_8U && (image.channels() == 1 || image.channels() == 3));
    const int w = image.cols, cn = image.channels();
    const size_t rows = std::max<size_t>(1, kStripeSamples / std::max<size_t>(1, size_t(w) * cn));
    stripes::forEach(size_t(image.rows), rows, [&](size_t b, size_t e) {
        for (size_t y = b; y < e; ++y) {
            const uint8_t* s = image.ptr<uint8_t>(int(y));
            uint32_t* o = reinterpret_cast<uint32_t*>(dst + y * strideBytes);
            if (cn == 1)
                greyRow(s, o, size_t(w));
            else
                tripleRow(s, o, size_t(w));
        }
    });
}

int displayConversion(bool isColor, uint32_t channels, bool convertColor, int bayerPattern)
{
    if (!isColor || channels != 1 || !convertColor)
        return -1;
    switch (bayerPattern) {
    case 3: return cv::COLOR_BayerBG2BGR_VNG;
    case 1: return cv::COLOR_BayerGB2BGR_VNG;
    case 2: return cv::COLOR_BayerGR2BGR_VNG;
    case 4: return cv::COLOR_BayerRG2BGR_VNG;
    default: return cv::COLOR_GRAY2BGR;
    }
}

void greyHistogram(const uint8_t* frame, const Format& f, uint32_t* histogram256)
{
    std::fill(histogram256, histogram256 + 256, 0u);
    if (!frame || !usable(f, size_t(f.bytes())))
        return;
    const size_t pixels = size_t(f.width) * f.height;
    const size_t chunk = kStripeSamples;
    const size_t stripeCount = (pixels + chunk - 1) / chunk;
    std::vector<uint32_t> parts(stripeCount * 256, 0);
    stripes::forEach(pixels, chunk, [&](size_t b, size_t e) {
        uint32_t* hist = parts.data() + (b / chunk) * 256;
        if (f.bpp == 8 && f.channels == 1) {
            for (size_t i = b; i < e; ++i)
                ++hist[frame[i]];
        } else if (f.bpp == 16 && f.channels == 1) {
            for (size_t i = b; i < e; ++i)
                ++hist[frame[2 * i + 1]];
        } else if (f.bpp == 8) {
            for (size_t i = b; i < e; ++i) {
                const uint8_t* p = frame + 3 * i;
                ++hist[(30u * p[0] + 150u * p[1] + 76u * p[2]) >> 8];
            }
        } else {
            for (size_t i = b; i < e; ++i) {
                const uint8_t* p = frame + 6 * i;
                ++hist[(76u * p[1] + 150u * p[3] + 30u * p[5]) >> 8];
            }
        }
    });
    for (size_t s = 0; s < stripeCount; ++s)
        for (int k = 0; k < 256; ++k)
            histogram256[k] += parts[s * 256 + k];
}

}  // namespace live

// The bilinear demosaic into the 32-bit picture, and the fused capture pass
// of a binned colour frame (see bayerPicture.h).
//
// The arithmetic, found by comparing with OpenCV's conversion on random
// mosaics: a colour a pixel lacks is the rounded mean of its nearest
// neighbours of that colour, (a + b + 1) >> 1 for two and (a + b + c + d + 2)
// >> 2 for four; every pixel of the outermost rows and columns takes the
// colours of its nearest pixel one row or column in.

#include "image/bayerPicture.h"

#include "image/areaSums.h"
#include "image/parallelStripes.h"
#include "image/rowStream.h"

#include <opencv2/imgproc.hpp>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <mutex>
#include <vector>

namespace bayer {

namespace {

std::atomic<int> g_limit {int(Form::Avx512)};

constexpr uint32_t kAlpha = 0xff000000u;

inline uint32_t word(unsigned r, unsigned g, unsigned b)
{
    return kAlpha | b << 16 | g << 8 | r;
}

// Columns [x0, x1) of the row, 1 <= x0, x1 <= width - 1.
void pictureSpanPlain(const uint8_t* a, const uint8_t* c, const uint8_t* b, int x0, int x1, bool redRow, int redCol,
                      uint32_t* out)
{
    for (int x = x0; x < x1; ++x) {
        const unsigned v = c[x];
        const unsigned vt = (a[x] + b[x] + 1u) >> 1, hz = (c[x - 1] + c[x + 1] + 1u) >> 1;
        const unsigned n4 = (a[x] + b[x] + c[x - 1] + c[x + 1] + 2u) >> 2;
        const unsigned d4 = (a[x - 1] + a[x + 1] + b[x - 1] + b[x + 1] + 2u) >> 2;
        const bool redColumn = ((x - redCol) & 1) == 0;
        if (redRow)
            out[x] = redColumn ? word(v, n4, d4) : word(hz, v, vt);
        else
            out[x] = redColumn ? word(vt, v, hz) : word(d4, n4, v);
    }
}

#if defined(__x86_64__)

// (a + b + c + d + 2) >> 2 from the two rounded pair means p = avg(a, b) and
// q = avg(c, d): avg(p, q) is one too high exactly when a pair sum was odd
// and p + q is odd.
__attribute__((target("avx512f,avx512bw"))) inline __m512i mean4(__m512i a, __m512i b, __m512i c, __m512i d, __m512i p,
                                                                 __m512i q)
{
    const __m512i high = _mm512_ternarylogic_epi32(_mm512_xor_si512(a, b), _mm512_xor_si512(c, d),
                                                   _mm512_xor_si512(p, q), 0xa8);  // (A | B) & C
    return _mm512_sub_epi8(_mm512_avg_epu8(p, q), _mm512_and_si512(high, _mm512_set1_epi8(1)));
}

// 64 pixels from x on; `lanes` masks the pixels there are.
__attribute__((target("avx512f,avx512bw"))) inline void pictureStep512(const uint8_t* a, const uint8_t* c,
                                                                       const uint8_t* b, int x, __mmask64 lanes,
                                                                       __mmask64 redColumn, bool redRow, uint32_t* out)
{
    const __m512i a0 = _mm512_maskz_loadu_epi8(lanes, a + x - 1), a1 = _mm512_maskz_loadu_epi8(lanes, a + x),
                  a2 = _mm512_maskz_loadu_epi8(lanes, a + x + 1);
    const __m512i c0 = _mm512_maskz_loadu_epi8(lanes, c + x - 1), c1 = _mm512_maskz_loadu_epi8(lanes, c + x),
                  c2 = _mm512_maskz_loadu_epi8(lanes, c + x + 1);
    const __m512i b0 = _mm512_maskz_loadu_epi8(lanes, b + x - 1), b1 = _mm512_maskz_loadu_epi8(lanes, b + x),
                  b2 = _mm512_maskz_loadu_epi8(lanes, b + x + 1);
    const __m512i vt = _mm512_avg_epu8(a1, b1), hz = _mm512_avg_epu8(c0, c2);
    const __m512i n4 = mean4(a1, b1, c0, c2, vt, hz);
    const __m512i top = _mm512_avg_epu8(a0, a2), bottom = _mm512_avg_epu8(b0, b2);
    const __m512i d4 = mean4(a0, a2, b0, b2, top, bottom);
    __m512i r, g, bl;
    if (redRow) {
        r = _mm512_mask_blend_epi8(redColumn, hz, c1);
        g = _mm512_mask_blend_epi8(redColumn, c1, n4);
        bl = _mm512_mask_blend_epi8(redColumn, vt, d4);
    } else {
        r = _mm512_mask_blend_epi8(redColumn, d4, vt);
        g = _mm512_mask_blend_epi8(redColumn, n4, c1);
        bl = _mm512_mask_blend_epi8(redColumn, c1, hz);
    }
    // The unpacks below work within 128-bit lanes; moving the 4-pixel groups
    // first (group 4k + m from 4m + k) makes their result the pixels in order.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    // (The masked form: the plain one's undefined source trips GCC 12's
    // uninitialised-value warning.)
    r = _mm512_maskz_permutexvar_epi32(0xffff, order, r);
    g = _mm512_maskz_permutexvar_epi32(0xffff, order, g);
    bl = _mm512_maskz_permutexvar_epi32(0xffff, order, bl);
    const __m512i alpha = _mm512_set1_epi8(char(0xff));
    const __m512i rgLo = _mm512_unpacklo_epi8(r, g), rgHi = _mm512_unpackhi_epi8(r, g);
    const __m512i baLo = _mm512_unpacklo_epi8(bl, alpha), baHi = _mm512_unpackhi_epi8(bl, alpha);
    const __m512i p0 = _mm512_unpacklo_epi16(rgLo, baLo), p1 = _mm512_unpackhi_epi16(rgLo, baLo);
    const __m512i p2 = _mm512_unpacklo_epi16(rgHi, baHi), p3 = _mm512_unpackhi_epi16(rgHi, baHi);
    uint32_t* o = out + x;
    if (lanes == ~__mmask64(0)) {
        _mm512_storeu_si512(o, p0);
        _mm512_storeu_si512(o + 16, p1);
        _mm512_storeu_si512(o + 32, p2);
        _mm512_storeu_si512(o + 48, p3);
    } else {
        _mm512_mask_storeu_epi32(o, __mmask16(lanes), p0);
        _mm512_mask_storeu_epi32(o + 16, __mmask16(lanes >> 16), p1);
        _mm512_mask_storeu_epi32(o + 32, __mmask16(lanes >> 32), p2);
        _mm512_mask_storeu_epi32(o + 48, __mmask16(lanes >> 48), p3);
    }
}

__attribute__((target("avx512f,avx512bw"))) void pictureSpan512(const uint8_t* a, const uint8_t* c, const uint8_t* b,
                                                                int x0, int x1, bool redRow, int redCol, uint32_t* out)
{
    // Lane i is column x + i; x moves by 64, so its parity stays.
    const __mmask64 even = 0x5555555555555555ull;
    const __mmask64 redColumn = ((x0 - redCol) & 1) == 0 ? even : ~even;
    int x = x0;
    for (; x + 64 <= x1; x += 64)
        pictureStep512(a, c, b, x, ~__mmask64(0), redColumn, redRow, out);
    if (x < x1)
        pictureStep512(a, c, b, x, (~__mmask64(0)) >> (64 - (x1 - x)), redColumn, redRow, out);
}

__attribute__((target("avx2"))) inline __m256i mean4(__m256i a, __m256i b, __m256i c, __m256i d, __m256i p, __m256i q)
{
    const __m256i odd = _mm256_or_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(c, d));
    const __m256i high = _mm256_and_si256(_mm256_and_si256(odd, _mm256_xor_si256(p, q)), _mm256_set1_epi8(1));
    return _mm256_sub_epi8(_mm256_avg_epu8(p, q), high);
}

__attribute__((target("avx2"))) inline __m256i load32(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) void pictureSpan256(const uint8_t* a, const uint8_t* c, const uint8_t* b, int x0,
                                                    int x1, bool redRow, int redCol, uint32_t* out)
{
    // Byte i set where column x + i is a red column.
    const __m256i evenBytes = _mm256_set1_epi16(0x00ff);
    const __m256i redColumn = ((x0 - redCol) & 1) == 0 ? evenBytes : _mm256_xor_si256(evenBytes, _mm256_set1_epi8(-1));
    const __m256i alpha = _mm256_set1_epi8(char(0xff));
    int x = x0;
    for (; x + 32 <= x1; x += 32) {
        const __m256i a0 = load32(a + x - 1), a1 = load32(a + x), a2 = load32(a + x + 1);
        const __m256i c0 = load32(c + x - 1), c1 = load32(c + x), c2 = load32(c + x + 1);
        const __m256i b0 = load32(b + x - 1), b1 = load32(b + x), b2 = load32(b + x + 1);
        const __m256i vt = _mm256_avg_epu8(a1, b1), hz = _mm256_avg_epu8(c0, c2);
        const __m256i n4 = mean4(a1, b1, c0, c2, vt, hz);
        const __m256i d4 = mean4(a0, a2, b0, b2, _mm256_avg_epu8(a0, a2), _mm256_avg_epu8(b0, b2));
        __m256i r, g, bl;
        // blendv takes the second operand where the mask byte is set.
        if (redRow) {
            r = _mm256_blendv_epi8(hz, c1, redColumn);
            g = _mm256_blendv_epi8(c1, n4, redColumn);
            bl = _mm256_blendv_epi8(vt, d4, redColumn);
        } else {
            r = _mm256_blendv_epi8(d4, vt, redColumn);
            g = _mm256_blendv_epi8(n4, c1, redColumn);
            bl = _mm256_blendv_epi8(c1, hz, redColumn);
        }
        const __m256i rgLo = _mm256_unpacklo_epi8(r, g), rgHi = _mm256_unpackhi_epi8(r, g);
        const __m256i baLo = _mm256_unpacklo_epi8(bl, alpha), baHi = _mm256_unpackhi_epi8(bl, alpha);
        // Pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
        const __m256i p0 = _mm256_unpacklo_epi16(rgLo, baLo), p1 = _mm256_unpackhi_epi16(rgLo, baLo);
        const __m256i p2 = _mm256_unpacklo_epi16(rgHi, baHi), p3 = _mm256_unpackhi_epi16(rgHi, baHi);
        __m256i* o = reinterpret_cast<__m256i*>(out + x);
        _mm256_storeu_si256(o, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
    pictureSpanPlain(a, c, b, x, x1, redRow, redCol, out);
}

#endif

Form cpuForm()
{
#if defined(__x86_64__)
    static const Form widest = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? Form::Avx512
                               : __builtin_cpu_supports("avx2")                                        ? Form::Avx2
                                                                                                       : Form::Plain;
    return widest;
#else
    return Form::Plain;
#endif
}

// The picture row of frame row y (height >= 3, width >= 3) from the mosaic
// row at: at(r) gives mosaic row r for r in clamp(y, 1, height - 2) +- 1.
template <typename RowAt>
void frameRow(int y, int width, int height, const Phase& phase, RowAt&& at, uint32_t* out)
{
    const int yy = std::clamp(y, 1, height - 2);
    pictureRow(at(yy - 1), at(yy), at(yy + 1), width, ((yy - phase.redRow) & 1) == 0, phase.redCol, out);
}

// Rows a band of the plain demosaic takes: its input and output stay in the
// core's cache.
int bandRows(int width)
{
    return std::max(2, int((size_t(1) << 17) / size_t(std::max(width, 1))));
}

constexpr size_t kGreyRing = 4;
constexpr size_t kPictureRing = 8;

}  // namespace

bool rgbaPhase(int code, Phase& phase)
{
    switch (code) {
    case cv::COLOR_BayerBG2RGBA: phase = {0, 0}; return true;
    case cv::COLOR_BayerGB2RGBA: phase = {0, 1}; return true;
    case cv::COLOR_BayerRG2RGBA: phase = {1, 1}; return true;
    case cv::COLOR_BayerGR2RGBA: phase = {1, 0}; return true;
    default: return false;
    }
}

Form widestForm()
{
    return cpuForm();
}

Form form()
{
    return Form(std::min(int(cpuForm()), g_limit.load(std::memory_order_relaxed)));
}

void limitForm(Form widest)
{
    g_limit.store(int(widest), std::memory_order_relaxed);
}

void pictureRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int width, bool redRow, int redCol,
                uint32_t* out)
{
    switch (form()) {
#if defined(__x86_64__)
    case Form::Avx512: pictureSpan512(above, row, below, 1, width - 1, redRow, redCol, out); break;
    case Form::Avx2: pictureSpan256(above, row, below, 1, width - 1, redRow, redCol, out); break;
#endif
    default: pictureSpanPlain(above, row, below, 1, width - 1, redRow, redCol, out); break;
    }
    out[0] = out[1];
    out[width - 1] = out[width - 2];
}

void picture(const uint8_t* grey, size_t greyStep, int width, int height, const Phase& phase, uint8_t* picture,
             size_t pictureStep)
{
    if (width <= 0 || height <= 0)
        return;
    if (height < 3 || width < 3) {
        const uint32_t fill = height < 3 ? 0u : kAlpha;
        for (int y = 0; y < height; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(picture + size_t(y) * pictureStep), width, fill);
        return;
    }
    stripes::forEach(size_t(height), size_t(bandRows(width)), [&](size_t b, size_t e) {
        pictureRows(grey, greyStep, width, height, phase, int(b), int(e), picture, pictureStep);
    });
}

void pictureRows(const uint8_t* grey, size_t greyStep, int width, int height, const Phase& phase, int y0, int y1,
                 uint8_t* picture, size_t pictureStep)
{
    CV_Assert(width >= 3 && height >= 3);
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
        frameRow(
            y, width, height, phase, [&](int r) { return grey + size_t(r) * greyStep; },
            reinterpret_cast<uint32_t*>(picture + size_t(y) * pictureStep));
}

void stretchToPicture(const uint8_t* frame, const stretch::Kernel& kernel, const Phase& phase, cv::Mat& grey,
                      cv::Mat& picture, uint32_t* histogram256, cv::Mat* reduced, cv::Mat* second,
                      const RowDrawing* draw)
{
    const int w = grey.cols, h = grey.rows;
    const bool toPicture = !picture.empty();
    CV_Assert(grey.type() == CV_8UC1 && (!toPicture || (picture.type() == CV_8UC4 && picture.size() == grey.size())));
    CV_Assert(w >= 3 && h >= 3);
    const auto reducible = [w, h](const cv::Mat* m) {
        return !m || (m->depth() == CV_8U && area::canReduce(4, m->channels()) && m->rows <= h && m->cols <= w &&
                      !m->empty());
    };
    CV_Assert(reducible(reduced) && reducible(second) && (reduced || !second));
    std::memset(histogram256, 0, 256 * sizeof(uint32_t));

    // A target of the reduction, and how the frame falls into it. The sums
    // fit 32 bits as in areaReduce.
    struct Target {
        Target(cv::Mat& out, int w, int h, uint64_t columnMax)
            : out(out),
              ax(area::axis(w, out.cols)),
              ay(area::axis(h, out.rows)),
              reduce(ax, 4, out.channels(), columnMax, uint64_t(w) * uint64_t(h))
        { }
        cv::Mat& out;
        const area::Axis ax, ay;
        const area::RowReducer reduce;  // after ax, which it reads
    };
    const uint64_t columnMax = uint64_t(h) * 255;
    CV_Assert(!reduced || columnMax <= UINT32_MAX);
    std::optional<Target> targets[2];
    if (reduced)
        targets[0].emplace(*reduced, w, h, columnMax);
    if (second)
        targets[1].emplace(*second, w, h, columnMax);
    const int count = second ? 2 : reduced ? 1 : 0;

    // With reductions, a band is a run of output rows of the coarser target
    // and owns the source rows from its first output row's first on; it makes
    // the output rows of every target that start in its rows, reading on
    // past them as far as the last of those reaches. A row two output rows
    // share belongs to the later band, and the earlier one demosaics it again
    // for itself.
    const Target* coarse = count == 0                                   ? nullptr
                           : count == 2 && second->rows < reduced->rows ? &*targets[1]
                                                                        : &*targets[0];
    const size_t coarseRows = coarse ? size_t(coarse->out.rows) : 0;
    const size_t rowLen = size_t(w) * 4;
    // Each band stretches two or three of its neighbours' rows again (and
    // with two targets demosaics the rest of the finer target's last output
    // row again), and its rings stay in the cache however many rows it has:
    // as many rows as keep about 64 bands to share out, from 16 to 64, and
    // with two targets at least that. With reductions about 200: the bands'
    // work is uneven (a band's rows end output rows of either target or
    // not), and the smaller the bands, the less the last ones keep the other
    // threads waiting (a 26-megapixel frame fit to the window came out about
    // a tenth faster than with 64). Not from the thread count, so the bands
    // stay the same.
    const int perBand = std::clamp(h / (coarse ? 200 : 64), 16, 64);
    const size_t items = coarse ? coarseRows : size_t(h);
    const size_t chunk = !coarse      ? size_t(perBand)
                         : count == 2 ? std::max<size_t>(1, (size_t(perBand) * coarseRows + size_t(h) - 1) / size_t(h))
                                      : std::max<size_t>(1, size_t(perBand) * coarseRows / size_t(h));
    // Grey and picture rows are made in small rings of rows that stay in the
    // core's cache, where the next picture rows and the reductions' sums
    // read them, and copied out past the caches when the frame is larger
    // than they are: no cache line of the outputs is read from memory first.
    const bool bypass = size_t(w) * size_t(h) * (toPicture ? 5 : 1) >= rowStream::kStreamingBytes;

    std::mutex merge;
    stripes::forEach(items, chunk, [&](size_t b, size_t e) {
        // Source rows [s0, s1) are this band's; sEnd > s1 when output rows
        // that start in them reach into the next band's.
        int s0, s1, sEnd;
        int tyAt[2] = {}, tyEnd[2] = {};
        if (coarse) {
            s0 = b == 0 ? 0 : coarse->ay.first[b];
            s1 = e == coarseRows ? h : coarse->ay.first[e];
            sEnd = s1;
            for (int k = 0; k < count; ++k) {
                const Target& t = *targets[k];
                tyAt[k] = int(area::firstOutputFrom(t.ay, s0));
                tyEnd[k] = s1 == h ? t.out.rows : int(area::firstOutputFrom(t.ay, s1));
                if (tyEnd[k] > tyAt[k])
                    sEnd = std::max(sEnd, t.ay.last[size_t(tyEnd[k] - 1)] + 1);
            }
        } else {
            s0 = int(b);
            s1 = sEnd = int(e);
        }
        // The first mosaic row the band reads.
        const int lo = std::clamp(s0, 1, h - 2) - 1;
        // A picture row reads three grey rows; the reductions' sums hold up
        // to four picture rows until they add them.
        thread_local std::vector<uint8_t> greyRing;
        thread_local std::vector<uint32_t> pictureRing;
        if (greyRing.size() < kGreyRing * size_t(w))
            greyRing.resize(kGreyRing * size_t(w));
        if (pictureRing.size() < kPictureRing * size_t(w))
            pictureRing.resize(kPictureRing * size_t(w));
        const auto ringRow = [&](int y) {
            return pictureRing.data() + size_t((y - s0) % int(kPictureRing)) * size_t(w);
        };
        uint32_t local[256] = {};
        int nextGrey = lo;
        auto greyAt = [&](int r) -> const uint8_t* {
            for (; nextGrey <= r; ++nextGrey) {
                const bool own = nextGrey >= s0 && nextGrey < s1;
                uint8_t* g = greyRing.data() + size_t(nextGrey % kGreyRing) * size_t(w);
                stretch::stretchStripe(frame + 2 * size_t(nextGrey) * size_t(w), size_t(w), false, kernel, g, nullptr,
                                       own ? local : nullptr);
                if (own)
                    rowStream::copyRow(grey.ptr<uint8_t>(nextGrey), g, size_t(w), bypass);
            }
            return greyRing.data() + size_t(r % kGreyRing) * size_t(w);
        };

        area::RowSums sums0(area::RowSums::Slot::CapturePass, rowLen, coarse ? targets[0]->ay.full : 0, false);
        area::RowSums sums1(area::RowSums::Slot::SecondCapturePass, rowLen, count == 2 ? targets[1]->ay.full : 0,
                            false);
        area::RowSums* sums[2] = {&sums0, &sums1};
        for (int k = 0; k < count; ++k)
            sums[k]->start();
        for (int y = s0; y < sEnd; ++y) {
            uint32_t* out = ringRow(y);
            frameRow(y, w, h, phase, greyAt, out);
            if (draw) {
                cv::Mat row(1, w, CV_8UC4, out);
                (*draw)(row, y);
            }
            if (toPicture && y < s1)
                rowStream::copyRow(picture.ptr<uint8_t>(y), reinterpret_cast<const uint8_t*>(out), rowLen, bypass);
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(out);
            for (int k = 0; k < count; ++k) {
                const Target& t = *targets[k];
                int& ty = tyAt[k];
                if (ty == tyEnd[k] || y < t.ay.first[size_t(ty)])
                    continue;
                for (;;) {
                    // A few rows (the view's), all still in the ring, are
                    // reduced straight from them where the reducer takes
                    // them; the others are summed by columns as they come.
                    const int r0 = t.ay.first[size_t(ty)], r1 = t.ay.last[size_t(ty)];
                    const int rowCount = r1 - r0 + 1;
                    const bool straight = rowCount <= int(kPictureRing) && t.reduce.takesRows(rowCount);
                    if (!straight)
                        sums[k]->add(bytes,
                                     y == r0   ? t.ay.firstWeight[size_t(ty)]
                                     : y == r1 ? t.ay.lastWeight[size_t(ty)]
                                               : t.ay.full,
                                     y == r1);
                    if (y != r1)
                        break;
                    if (straight) {
                        const uint8_t* rows[area::kRunningRows];
                        for (int r = r0; r <= r1; ++r)
                            rows[r - r0] = reinterpret_cast<const uint8_t*>(ringRow(r));
                        t.reduce.fromRows(rows, rowCount, t.ay.firstWeight[size_t(ty)], t.ay.full,
                                          t.ay.lastWeight[size_t(ty)], t.out.ptr<uint8_t>(ty));
                    } else {
                        t.reduce.fromColumns(sums[k]->finish(), t.out.ptr<uint8_t>(ty));
                    }
                    if (++ty == tyEnd[k])
                        break;
                    sums[k]->start();
                    if (t.ay.first[size_t(ty)] != y)
                        break;
                }
            }
        }
        rowStream::streamed();
        std::lock_guard<std::mutex> lock(merge);
        for (int i = 0; i < 256; ++i)
            histogram256[i] += local[i];
    });
}

}  // namespace bayer

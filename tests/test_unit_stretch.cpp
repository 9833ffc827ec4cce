// Display stretch: table entries at and between the points, the fast builder
// against entry-by-entry division, the automatic modes on fixture histograms,
// the slider and step arithmetic, the re-render rule, and the frame passes.

#include <gtest/gtest.h>

#include "image/stretch.h"
#include "syntheticFrames.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using stretch::Points;
using stretch::SliderValues;

namespace {

std::vector<uint8_t> lutOf(uint16_t white, uint16_t black)
{
    std::vector<uint8_t> lut(stretch::kLutSize, 0xAA);
    stretch::buildLut(lut.data(), white, black);
    return lut;
}

// Entry-by-entry division, written out independently of the library.
uint8_t referenceEntry(uint32_t k, uint16_t white, uint16_t black)
{
    double x = (int(white) - int(black)) / 256.0;
    if (x == 0)
        x = 1;
    if (k == 0 || k <= black)
        return 0;
    const long long q = (long long)((double(k) - double(black)) / x);
    return (q >= 0 && q <= 255) ? uint8_t(q) : 255;
}

}  // namespace

TEST(StretchLut, EntriesAtAndBetweenThePoints)
{
    struct Case {
        uint16_t black, white;
        uint32_t k;
        int entry;
    };
    const Case cases[] = {
        // Full range: 256 samples per level.
        {0, 65535, 0, 0},
        {0, 65535, 255, 0},
        {0, 65535, 256, 1},
        {0, 65535, 511, 1},
        {0, 65535, 512, 2},
        {0, 65535, 32768, 128},
        {0, 65535, 255 * 256 - 1, 254},
        {0, 65535, 255 * 256, 255},
        {0, 65535, 65535, 255},
        // A 256-wide window: one level per sample.
        {1000, 1256, 1000, 0},
        {1000, 1256, 1001, 1},
        {1000, 1256, 1128, 128},
        {1000, 1256, 1254, 254},
        {1000, 1256, 1255, 255},
        {1000, 1256, 60000, 255},
        {1000, 1256, 999, 0},
        {1000, 1256, 0, 0},
        // Flat window (white == black): the divisor becomes 1.
        {1000, 1000, 1000, 0},
        {1000, 1000, 1001, 1},
        {1000, 1000, 1100, 100},
        {1000, 1000, 1255, 255},
        {1000, 1000, 1256, 255},
        {0, 0, 1, 1},
        {0, 0, 300, 255},
        {65535, 65535, 65535, 0},
        // White below black: a negative quotient is full white, (-1, 0) truncates to 0.
        {1000, 500, 1000, 0},
        {1000, 500, 1001, 0},
        {1000, 500, 1002, 255},
        {1000, 500, 65535, 255},
        // Narrowest windows.
        {0, 1, 1, 255},
        {65534, 65535, 65535, 255},
        {65534, 65535, 65534, 0},
    };
    for (const Case& c : cases) {
        const auto lut = lutOf(c.white, c.black);
        EXPECT_EQ(lut[c.k], c.entry) << "black " << c.black << " white " << c.white << " k " << c.k;
        EXPECT_EQ(stretch::lutEntry(c.k, c.white, c.black), c.entry)
            << "black " << c.black << " white " << c.white << " k " << c.k;
    }
    EXPECT_DOUBLE_EQ(stretch::lutDivisor(65535, 0), 255.99609375);
    EXPECT_DOUBLE_EQ(stretch::lutDivisor(1000, 1000), 1.0);
    EXPECT_DOUBLE_EQ(stretch::lutDivisor(500, 1000), -1.953125);
}

TEST(StretchLut, BuilderMatchesEntryByEntryDivision)
{
    std::vector<std::pair<uint16_t, uint16_t>> pairs = {
        // (black, white)
        {0, 65535},   {0, 0},         {65535, 65535},   {65535, 0},       {0, 1},         {1, 0},
        {1000, 1256}, {1000, 1000},   {1000, 500},      {12345, 12346},   {12346, 12345}, {300, 65535},
        {0, 257},     {40000, 39999}, {100, 100 + 255}, {100, 100 + 257}, {7, 65000},
    };
    std::mt19937 rng(20240601);
    for (int i = 0; i < 300; ++i)
        pairs.emplace_back(uint16_t(rng()), uint16_t(rng()));
    for (int i = 0; i < 100; ++i) {  // narrow windows, where rounding at run ends matters most
        const uint16_t b = uint16_t(rng() % 65000);
        pairs.emplace_back(b, uint16_t(b + rng() % 600));
    }
    for (auto [black, white] : pairs) {
        const auto lut = lutOf(white, black);
        int bad = 0;
        for (uint32_t k = 0; k < stretch::kLutSize && bad < 3; ++k)
            if (lut[k] != referenceEntry(k, white, black)) {
                ADD_FAILURE() << "black " << black << " white " << white << " k " << k << ": " << int(lut[k])
                              << " != " << int(referenceEntry(k, white, black));
                ++bad;
            }
    }
}

TEST(AutoStretch, HistogramPeak)
{
    std::array<uint32_t, 256> h {};
    EXPECT_EQ(stretch::histogramPeak(h.data()), 0) << "all counts equal";
    h.fill(7);
    EXPECT_EQ(stretch::histogramPeak(h.data()), 0) << "all counts equal";
    h[100] = 50;
    h[200] = 50;
    EXPECT_EQ(stretch::histogramPeak(h.data()), 100) << "a tie goes to the lower bin";
    h[255] = 1000000;
    EXPECT_EQ(stretch::histogramPeak(h.data()), 100) << "bin 255 takes no part";
    h[254] = 51;
    EXPECT_EQ(stretch::histogramPeak(h.data()), 254);
}

TEST(AutoStretch, PointsOfEachMode)
{
    struct Case {
        int mode;
        int peak;  // -1: flat histogram
        uint16_t overScanBlack;
        int black, white;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 512},
        {0, 1, 0, 0, 512},
        {0, 100, 0, 99 * 256, 101 * 256},
        {0, 254, 0, 253 * 256, 255 * 256},
        {0, -1, 0, 0, 512},
        {1, 2, 0, 256, 256 + 3328},
        {1, 250, 0, 242 * 256, 242 * 256 + 3328},
        {1, 100, 0, 97 * 256, 97 * 256 + 3328},
        {2, 5, 0, 256, 256 + 10240},
        {2, 230, 0, 205 * 256, 205 * 256 + 10240},
        {2, 50, 0, 40 * 256, 40 * 256 + 10240},
        {3, 0, 0, 256, 256 + 20480},
        {3, 254, 0, 170 * 256, 170 * 256 + 20480},
        {4, 77, 999, 0, 65535},
        {5, 77, 1000, 1000, 1256},
        {6, 77, 1000, 1000, 1512},
        {7, 77, 1000, 1000, 2024},
        {8, 77, 1000, 1000, 3048},
        {9, 77, 1000, 1000, 5096},
        {10, 77, 1000, 1000, 9192},
        {10, 77, 60000, 60000, 65535},
        {5, 77, 65535, 65535, 65535},
        {11, 77, 1000, 0, 1},
        {-1, 77, 1000, 0, 1},
        {1000, 77, 1000, 0, 1},
    };
    for (const Case& c : cases) {
        std::array<uint32_t, 256> h {};
        h.fill(10);
        if (c.peak >= 0)
            h[size_t(c.peak)] = 5000;
        const Points p = stretch::autoStretchPoints(c.mode, h.data(), c.overScanBlack);
        EXPECT_EQ(p.black, c.black) << "mode " << c.mode << " peak " << c.peak;
        EXPECT_EQ(p.white, c.white) << "mode " << c.mode << " peak " << c.peak;
    }
}

TEST(StretchSliders, MovesStepsAndAutoStretch)
{
    struct Case {
        const char* what;
        SliderValues before;
        SliderValues after;
    };
    auto black = [](SliderValues s, int64_t v) { return stretch::moveBlackSlider(s, v); };
    auto white = [](SliderValues s, int64_t v) { return stretch::moveWhiteSlider(s, v); };
    const Case cases[] = {
        {"black past white pushes white", {0, 1000}, black({0, 1000}, 5000)},
        {"white below black pushes black", {5000, 6000}, white({5000, 6000}, 100)},
        {"equal values stay", {5000, 6000}, white({5000, 6000}, 5000)},
        {"black clamps high", {0, 65535}, black({0, 65535}, 70000)},
        {"black clamps low", {10, 65535}, black({10, 65535}, -5)},
        {"white clamps low and pushes black", {500, 600}, white({500, 600}, 0)},
        {"coarse step up to the end", {65500, 65535}, stretch::stepBlackSlider({65500, 65535}, 256)},
        {"coarse step down to the end", {0, 100}, stretch::stepWhiteSlider({0, 100}, -256)},
        {"fine step pushes white", {1000, 1010}, stretch::stepBlackSlider({1000, 1010}, 16)},
        {"auto: overscan above the black range", {0, 65535}, stretch::applyAutoStretch({0, 65535}, {65535, 65535})},
        {"auto: unknown mode", {30000, 40000}, stretch::applyAutoStretch({30000, 40000}, {0, 1})},
        {"auto: black first, white second", {0, 1000}, stretch::applyAutoStretch({0, 1000}, {5000, 8328})},
    };
    const SliderValues expected[] = {
        {5000, 5001},   {99, 100}, {5000, 5000}, {65534, 65535}, {0, 65535}, {0, 1},
        {65534, 65535}, {0, 1},    {1016, 1017}, {65534, 65535}, {0, 1},     {5000, 8328},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].after.black, expected[i].black) << cases[i].what;
        EXPECT_EQ(cases[i].after.white, expected[i].white) << cases[i].what;
    }
}

TEST(StretchSliders, ReleaseRerendersOnlyAGoodBufferedFrameOfTheMode)
{
    struct Case {
        int workMode, frameMode;
        bool placeholder;
        int frameStatus;
        bool rerender;
    };
    const Case cases[] = {
        {3, 3, false, 1, true},  {1, 1, false, 1, true},
        {2, 2, false, 1, true},  {3, 3, false, 0, false},  // a download is writing the buffer
        {3, 3, false, 2, false},                           // the download failed
        {3, 3, true, 1, false},                            // a placeholder is shown
        {1, 3, false, 1, false},                           // the frame is of another mode
        {0, 0, false, 1, false}, {3, -1, false, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stretch::releaseRerenders(c.workMode, c.frameMode, c.placeholder, c.frameStatus), c.rerender)
            << c.workMode << " " << c.frameMode << " " << c.placeholder << " " << c.frameStatus;
}

TEST(StretchFrame, SixteenBitPassesMatchTheTable)
{
    const auto lut = lutOf(9000, 800);
    struct Frame {
        std::string what;
        std::vector<uint16_t> samples;
    };
    std::vector<Frame> frames;
    // A short odd count, a frame spread over several stripes, and one large
    // enough for the cache-bypassing stores and the windowed look-up.
    for (auto [w, h] : {std::pair {13, 1}, {1001, 701}, {4099, 4097}}) {
        synth::StarField f;
        f.width = w;
        f.height = h;
        f.stars = w * h / 2000 + 3;
        frames.push_back({std::to_string(w) + "x" + std::to_string(h), synth::starField16(f)});
    }
    // Runs of 64 whose spread sits at and just past the look-up window around
    // their first sample, including runs next to 0 and 65535.
    {
        std::mt19937 rng(5);
        std::vector<uint16_t> s(size_t(1) << 22);
        for (size_t b = 0; b < s.size(); b += 64) {
            const int kind = int(rng() % 4);
            const int first = kind == 0 ? int(rng() % 300) : kind == 1 ? 65535 - int(rng() % 300) : int(rng() % 65536);
            const int spread = 250 + int(rng() % 12);  // 255 is the last sample above that still fits
            s[b] = uint16_t(first);
            for (size_t k = 1; k < 64; ++k)
                s[b + k] = uint16_t(std::clamp(first + int(rng() % (2 * spread + 1)) - spread, 0, 65535));
        }
        frames.push_back({"window edges", std::move(s)});
    }
    // Uniform samples over the whole range: almost no run fits a window.
    {
        std::mt19937 rng(11);
        std::vector<uint16_t> s(size_t(1) << 20);
        for (uint16_t& v : s)
            v = uint16_t(rng());
        frames.push_back({"uniform", std::move(s)});
    }
    // The vector kernel where this CPU has it, and the plain one, which any CPU runs.
    std::vector<bool> kernels {false};
    if (stretch::vectorKernelAvailable())
        kernels.push_back(true);
    for (const Frame& fr : frames) {
        const auto& samples = fr.samples;
        const auto bytes = synth::toLittleEndian(samples);
        const size_t n = samples.size();
        std::vector<uint8_t> expected(n + 1, 0);
        uint32_t refHist[256] = {};
        for (size_t i = 0; i < n; ++i) {
            expected[i + 1] = lut[samples[i]];
            ++refHist[samples[i] >> 8];
        }
        const std::vector<uint32_t> wanted(std::begin(refHist), std::end(refHist));
        for (const bool vector : kernels) {
            stretch::useVectorKernel(vector);
            SCOPED_TRACE(fr.what + (vector ? ", vector kernel" : ", plain kernel"));
            // Outputs start at an odd address to exercise the unaligned heads.
            std::vector<uint8_t> out(n + 1, 0), counted(n + 1, 0);
            stretch::stretch16(bytes.data(), n, lut.data(), out.data() + 1);
            EXPECT_TRUE(out == expected);
            std::vector<uint32_t> hist(256, 12345u);
            stretch::stretch16Counted(bytes.data(), n, lut.data(), counted.data() + 1, hist.data());
            EXPECT_TRUE(counted == expected);
            EXPECT_EQ(hist, wanted);
            // The capture render's rows of odd lengths, added to a histogram it
            // holds (the frame of 16 M samples takes the same path as the others).
            if (n >= (size_t(1) << 24))
                continue;
            std::vector<uint8_t> striped(n + 1, 0);
            std::vector<uint32_t> stripeHist(256, 0);
            for (size_t b = 0; b < n; b += 4099)
                stretch::stretch16Stripe(bytes.data() + 2 * b, std::min<size_t>(4099, n - b), lut.data(),
                                         striped.data() + 1 + b, stripeHist.data());
            EXPECT_TRUE(striped == expected);
            EXPECT_EQ(stripeHist, wanted);
        }
    }
    stretch::useVectorKernel(true);
}

TEST(StretchFrame, EightBitSamplesReadTheHighByteEntry)
{
    std::vector<uint8_t> v(256);
    for (int i = 0; i < 256; ++i)
        v[size_t(i)] = uint8_t(i);
    std::vector<uint8_t> out(256);
    const auto full = lutOf(65535, 0);
    stretch::stretch8(v.data(), v.size(), full.data(), out.data());
    EXPECT_EQ(out, v) << "with the default points an 8-bit sample shows itself";

    const auto window = lutOf(1256 * 8, 1000 * 8);  // any table: entry 256 * v
    stretch::stretch8(v.data(), v.size(), window.data(), out.data());
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(out[size_t(i)], window[size_t(i) * 256]) << i;
}

namespace {

// Every 16-bit sample once, in a shuffled order (so neighbouring samples fall
// on different levels), little-endian.
std::vector<uint8_t> everySample16()
{
    std::vector<uint16_t> s(stretch::kLutSize);
    for (size_t k = 0; k < s.size(); ++k)
        s[k] = uint16_t(k);
    std::shuffle(s.begin(), s.end(), std::mt19937(3));
    // Some runs in order too: whole blocks of one level and of neighbouring ones.
    std::sort(s.begin(), s.begin() + 8192);
    return synth::toLittleEndian(s);
}

// Runs every sample through prepare + stretchStripe in pieces of odd lengths,
// from an odd address into odd addresses, with all outputs on, and compares
// with the table and a plain count: the table path and each vector form,
// with and without cache-bypassing stores.
void expectKernelMatchesTable(const std::vector<uint8_t>& lut, const std::string& what)
{
    static const std::vector<uint8_t> samples16 = everySample16();
    const stretch::Kernel kernel = stretch::prepare(lut.data());
    // The table, and every vector form this CPU has.
    stretch::limitVectorForm(stretch::VectorForm::Avx512Bits);
    std::vector<stretch::VectorForm> forms;
    for (int f = 0; f <= int(stretch::vectorForm()); ++f)
        forms.push_back(stretch::VectorForm(f));
    for (const bool eightBit : {false, true}) {
        const size_t n = eightBit ? 256 * 5 + 3 : stretch::kLutSize;
        std::vector<uint8_t> src(2 * n + 1);
        for (size_t i = 0; i < n; ++i) {
            if (eightBit)
                src[1 + i] = uint8_t(i * 7);
            else
                std::memcpy(src.data() + 1 + 2 * i, samples16.data() + 2 * i, 2);
        }
        const uint8_t* s = src.data() + 1;
        std::vector<uint8_t> wantGrey(n);
        std::vector<uint32_t> wantRgb(n), wantHist(256, 7);
        uint64_t wantSum = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t x = eightBit ? uint32_t(s[i]) << 8 : uint32_t(s[2 * i]) | uint32_t(s[2 * i + 1]) << 8;
            wantGrey[i] = lut[x];
            wantRgb[i] = 0xFF000000u | uint32_t(lut[x]) * 0x010101u;
            ++wantHist[x >> 8];
            wantSum += eightBit ? x >> 8 : x;
        }
        for (const stretch::VectorForm form : forms) {
            for (const bool bypass : {false, true}) {
                stretch::limitVectorForm(form);
                SCOPED_TRACE(what + (eightBit ? ", 8-bit" : ", 16-bit") + ", vector form " + std::to_string(int(form)) +
                             (bypass ? ", bypassing" : ""));
                std::vector<uint8_t> grey(n + 1, 0xEE);
                std::vector<uint32_t> rgb(n + 1, 0xEEEEEEEE), hist(256, 7);
                uint64_t sum = 0;
                const size_t pieces[] = {1, 63, 64, 65, 127, 129, 1001, 4097};
                size_t at = 0;
                for (size_t p = 0; at < n; ++p) {
                    const size_t len = std::min(pieces[p % 8], n - at);
                    stretch::Outputs out;
                    out.grey = grey.data() + 1 + at;
                    out.rgb32 = rgb.data() + 1 + at;
                    out.histogram256 = hist.data();
                    out.sum = &sum;
                    out.bypassCache = bypass;
                    stretch::stretchStripe(s + (eightBit ? at : 2 * at), len, eightBit, kernel, out);
                    at += len;
                }
                EXPECT_TRUE(std::equal(wantGrey.begin(), wantGrey.end(), grey.begin() + 1));
                EXPECT_TRUE(std::equal(wantRgb.begin(), wantRgb.end(), rgb.begin() + 1));
                EXPECT_EQ(grey[0], 0xEE);
                EXPECT_EQ(rgb[0], 0xEEEEEEEEu);
                EXPECT_EQ(hist, wantHist);
                EXPECT_EQ(sum, wantSum);
                // Each output alone, in one call (the grey-only and
                // picture-only passes are separate paths).
                std::vector<uint8_t> greyOnly(n);
                std::vector<uint32_t> rgbOnly(n);
                stretch::stretchStripe(s, n, eightBit, kernel, greyOnly.data(), nullptr, nullptr);
                stretch::stretchStripe(s, n, eightBit, kernel, nullptr, rgbOnly.data(), nullptr);
                EXPECT_EQ(greyOnly, wantGrey);
                EXPECT_TRUE(std::equal(wantRgb.begin(), wantRgb.end(), rgbOnly.begin()));
            }
        }
    }
    stretch::limitVectorForm(stretch::VectorForm::Avx512Bits);
}

}  // namespace

TEST(StretchKernel, TablesOfPointPairsAreComputedAndMatchTheTableEverywhere)
{
    std::vector<std::pair<int, int>> pairs;  // black, white
    for (int black : {0, 1, 255, 256, 65534}) {
        for (int white : {black - 1, black, black + 1})
            if (white >= 0 && white <= 65535)
                pairs.push_back({black, white});
        for (int span : {1, 255, 256, 257, 512, 4096, 16384, 16385, 29235, 32768, 65535})
            if (black + span <= 65535)
                pairs.push_back({black, black + span});
    }
    pairs.push_back({65535, 65535});
    pairs.push_back({65535, 0});
    pairs.push_back({40000, 100});  // far below: a run of black above the black point
    std::mt19937 rng(29);
    for (int i = 0; i < 12; ++i) {
        const int a = int(rng() % 65536), b = int(rng() % 65536);
        pairs.push_back({std::min(a, b), std::max(a, b)});
    }
    pairs.push_back({int(rng() % 65536), int(rng() % 65536)});
    for (auto [black, white] : pairs) {
        const auto lut = lutOf(uint16_t(white), uint16_t(black));
        const std::string what = "black " + std::to_string(black) + ", white " + std::to_string(white);
        EXPECT_TRUE(stretch::prepare(lut.data()).linear) << what;
        expectKernelMatchesTable(lut, what);
    }
    // The spans whose division is a shift run as one (the full range as the
    // high byte), and so do the tables they share with a neighbouring span
    // (255 and 256 give one table, as 257 and 256 one point up); the others
    // divide.
    const std::pair<int, int> shifts[] = {{256, 0},    {512, 1},   {4096, 4},  {32768, 7}, {65535, 8},
                                          {255, 0},    {257, 0},   {16385, 6}, {1, -1},    {300, -1},
                                          {29235, -1}, {4000, -1}, {65000, -1}};
    for (auto [span, shift] : shifts) {
        const auto lut = lutOf(uint16_t(span), 0);
        EXPECT_EQ(stretch::prepare(lut.data()).shift, shift) << "span " << span;
    }
    // Above a black point too.
    for (auto [black, span, shift] : {std::tuple {256, 4096, 4}, {1, 256, 0}, {3000, 32768, 7}, {900, 5000, -1}}) {
        const auto lut = lutOf(uint16_t(black + span), uint16_t(black));
        const stretch::Kernel k = stretch::prepare(lut.data());
        EXPECT_EQ(k.shift, shift) << "black " << black << ", span " << span;
        if (shift >= 0) {
            EXPECT_EQ(k.black, black) << "black " << black << ", span " << span;
        }
    }
}

TEST(StretchKernel, OtherTablesAreReadAndMatch)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> tables;
    std::vector<uint8_t> t(stretch::kLutSize);
    for (size_t k = 0; k < t.size(); ++k)
        t[k] = uint8_t(k);  // the low byte
    tables.push_back({"low byte", t});
    for (size_t k = 0; k < t.size(); ++k)
        t[k] = uint8_t(std::min<size_t>(255, (k >> 8) + 1));  // the high byte, lifted
    tables.push_back({"high byte plus one", t});
    std::mt19937 rng(7);
    for (uint8_t& v : t)
        v = uint8_t(rng());
    tables.push_back({"palette-like", t});
    const auto base = lutOf(9000, 800);
    for (size_t k : {size_t(0), size_t(900), size_t(800 + 32 * 35), size_t(8999), size_t(65535)}) {
        auto changed = base;
        changed[k] ^= 1;
        tables.push_back({"one entry changed at " + std::to_string(k), changed});
    }
    for (const auto& [what, table] : tables) {
        EXPECT_FALSE(stretch::prepare(table.data()).linear) << what;
        expectKernelMatchesTable(table, what);
    }
}

// Runs of 64 samples whose high bytes spread wider than the compares reach are
// queued and counted a batch at a time, some by their bit planes and some byte
// by byte: the counts must not depend on a run's place in a batch, on how the
// two kinds of run alternate, on a batch cut short where a call ends, or on
// how large a count grows.
TEST(StretchKernel, SpreadRunsAreCountedExactly)
{
    const auto lut = lutOf(9000, 800);
    const stretch::Kernel kernel = stretch::prepare(lut.data());
    struct Frame {
        std::string what;
        std::vector<uint16_t> samples;
    };
    std::vector<Frame> frames;
    // One spread run over and over: 40 of its high bytes far from its first
    // one's and all alike, the others all different, 0 and 255 among them.
    // The count of the 40 passes 65535 within one stripe of the frame pass.
    {
        std::vector<uint16_t> s((size_t(1) << 22) + 37);
        for (size_t i = 0; i < s.size(); ++i) {
            const size_t k = i % 64;
            const size_t high = k == 0 ? 0x10 : k <= 40 ? 0xF7 : k == 41 ? 0 : k == 42 ? 255 : k * 5 - 100;
            s[i] = uint16_t(high << 8 | (i * 7 & 0xFF));
        }
        frames.push_back({"one run repeated", std::move(s)});
    }
    // Sky runs (two neighbouring bins, a few others) and spread ones in a
    // random order; spread bytes at the ends of their nibbles' ranges or
    // anywhere. Among the sky runs some with 24 and 25 bytes outside the
    // compared bins, just either side of the 64-sample forms' spread test
    // (for the 32-sample form both are spread, and the sky runs after them
    // are counted one by one for a few blocks).
    {
        std::mt19937 rng(17);
        const uint8_t edges[] = {0x00, 0x0F, 0xF0, 0xFF, 0x10, 0xEF};
        std::vector<uint16_t> s;
        for (int r = 0; r < 4001; ++r) {
            const int kind = int(rng() % 4);
            const int outside = kind == 0 ? 24 : kind == 1 ? 25 : int(rng() % 5);
            for (int k = 0; k < 64; ++k) {
                uint32_t high;
                if (kind == 3)
                    high = rng() % 2 ? edges[rng() % 6] : rng() % 256;
                else
                    high = k == 0 || k > outside ? 120 + rng() % 2 : 130 + rng() % 100;
                s.push_back(uint16_t(high << 8 | (rng() & 0xFF)));
            }
        }
        for (int k = 0; k < 37; ++k)
            s.push_back(uint16_t(rng()));
        frames.push_back({"sky and spread runs mixed", std::move(s)});
    }
    stretch::limitVectorForm(stretch::VectorForm::Avx512Bits);
    const int widest = int(stretch::vectorForm());
    for (const Frame& fr : frames) {
        const auto bytes = synth::toLittleEndian(fr.samples);
        const size_t n = fr.samples.size();
        std::vector<uint32_t> wanted(256, 0);
        std::vector<uint8_t> wantGrey(n);
        for (size_t i = 0; i < n; ++i) {
            ++wanted[fr.samples[i] >> 8];
            wantGrey[i] = lut[fr.samples[i]];
        }
        for (int form = 0; form <= widest; ++form) {
            stretch::limitVectorForm(stretch::VectorForm(form));
            SCOPED_TRACE(fr.what + ", vector form " + std::to_string(form));
            std::vector<uint8_t> grey(n);
            std::vector<uint32_t> hist(256, 99);
            stretch::stretch16Counted(bytes.data(), n, lut.data(), grey.data(), hist.data());
            EXPECT_EQ(hist, wanted);
            EXPECT_TRUE(grey == wantGrey);
            // Calls of lengths that end with every number of runs still queued.
            std::vector<uint32_t> pieces(256, 0);
            const size_t lengths[] = {1, 64 * 7 + 1, 64 * 8, 64 * 9 + 63, 64 * 3, 4099, 64 * 15 + 5};
            for (size_t at = 0, p = 0; at < n; ++p) {
                const size_t len = std::min(lengths[p % 7], n - at);
                stretch::stretchStripe(bytes.data() + 2 * at, len, false, kernel, grey.data() + at, nullptr,
                                       pieces.data());
                at += len;
            }
            EXPECT_EQ(pieces, wanted);
            EXPECT_TRUE(grey == wantGrey);
        }
    }
    stretch::limitVectorForm(stretch::VectorForm::Avx512Bits);
}

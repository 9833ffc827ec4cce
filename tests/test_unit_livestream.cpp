// The live frame passes (calibration, display stretch, colour choice, histogram)
// and what the live thread does with one frame, without a camera: each frame
// is put into rawBuffer as the SDK would and handed to the thread's frame step.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "app/ixState.h"
#include "camera/liveCapThread.h"
#include "image/liveFrame.h"
#include "image/stretch.h"
#include "window/tarvo.h"

namespace {

// Lets 16-bit cases be written as sample values although frames are passed as bytes; 100 << 8
// becomes the bytes 0 and 100.
std::vector<uint8_t> le16(std::initializer_list<unsigned> samples)
{
    std::vector<uint8_t> b;
    for (unsigned s : samples) {
        b.push_back(uint8_t(s));
        b.push_back(uint8_t(s >> 8));
    }
    return b;
}

// --- calibration -----------------------------------------------------------------

struct CalCase {
    const char* what;
    live::Format format;
    bool darkOn, flatOn;
    // Both hold frame bytes in the layout given by format, so 16-bit samples take two bytes each.
    std::vector<uint8_t> raw, dark;
    // One entry per sample, 16 bits wide even for 8-bit frames. Left empty where the flat is not
    // used; the test then passes a table of ones.
    std::vector<uint16_t> flat;
    // One mean per channel. Grey frames use only the first, for every pixel.
    double mean[3];
    std::vector<uint8_t> expected;
};

// With the flat on, a sample becomes max(0, raw - dark) / flat * mean, cut to a whole number and
// held at the top of its range. (1000 - 200) / 400 * 500 gives 1000; 250 / 10 * 100 = 2500 is held
// at 255. In the colour case 80 / 40 * 50 = 100, 100 / 50 * 20 = 40 and 50 / 25 * 10 = 20. Where
// the flat entry is 0, not even the dark is subtracted.
TEST(LiveCalibration, EachFormatAndSwitchGivesItsSamples)
{
    const live::Format mono8 {2, 1, 8, 1}, mono16 {2, 1, 16, 1}, colour8 {1, 1, 8, 3}, colour16 {1, 1, 16, 3};
    const std::vector<CalCase> cases = {
        // Dark subtraction stops at 0: a pixel darker than its dark stays black.
        {"8-bit dark below the dark frame", mono8, true, false, {10, 200}, {12, 12}, {}, {}, {0, 188}},
        {"16-bit dark below the dark frame",
         mono16,
         true,
         false,
         le16({10, 1000}),
         le16({12, 200}),
         {},
         {},
         le16({0, 800})},
        {"colour dark, each byte", colour8, true, false, {10, 100, 255}, {12, 50, 5}, {}, {}, {0, 50, 250}},
        // 7 / 3 * 500 = 1166.7, truncated.
        {"16-bit dark and flat",
         mono16,
         false,
         true,
         le16({1000, 7}),
         le16({200, 0}),
         {400, 3},
         {500, 0, 0},
         le16({1000, 1166})},
        // A result beyond the sample's range stays at its top, not wrapped dark.
        {"16-bit flat held at 65535",
         mono16,
         false,
         true,
         le16({60000, 100}),
         le16({0, 0}),
         {100, 1},
         {1000, 0, 0},
         le16({65535, 65535})},
        {"8-bit flat held at 255, dark above raw gives 0",
         mono8,
         false,
         true,
         {250, 10},
         {0, 12},
         {10, 4},
         {100, 0, 0},
         {255, 0}},
        {"a flat entry of 0 leaves the sample",
         mono16,
         false,
         true,
         le16({1000, 1000}),
         le16({200, 200}),
         {0, 400},
         {500, 0, 0},
         le16({1000, 1000})},
        {"colour flat, each channel its flat and mean",
         colour8,
         false,
         true,
         {100, 100, 100},
         {20, 0, 50},
         {40, 50, 25},
         {50, 20, 10},
         {100, 40, 20}},
        {"both switches: unchanged", mono8, true, true, {10, 200}, {12, 12}, {1, 1}, {1, 0, 0}, {10, 200}},
        {"neither switch: unchanged", mono8, false, false, {10, 200}, {12, 12}, {}, {}, {10, 200}},
        {"16-bit colour: unchanged",
         colour16,
         true,
         false,
         le16({10, 20, 30}),
         le16({1, 1, 1}),
         {},
         {},
         le16({10, 20, 30})},
    };
    for (const CalCase& c : cases) {
        // calibrate writes its result over its input, so it gets a copy and the case keeps its raw
        // samples.
        std::vector<uint8_t> frame = c.raw;
        std::vector<uint16_t> flat = c.flat.empty() ? std::vector<uint16_t>(8, 1) : c.flat;
        live::calibrate(frame.data(), c.format, c.darkOn, c.flatOn, c.dark.data(), flat.data(), c.mean);
        EXPECT_EQ(frame, c.expected) << c.what;
    }
}

TEST(LiveCalibration, LargeFramesGiveTheSameAsOneSampleAtATime)
{
    // Several stripes of the parallel pass, with a colour frame whose stripes
    // must not shift the channel of a sample.
    const live::Format f {301, 257, 8, 3};
    // samples() counts channels too: 301 * 257 * 3 = 232071.
    const size_t n = size_t(f.samples());
    std::vector<uint8_t> raw(n), dark(n);
    std::vector<uint16_t> flat(n);
    // A fixed seed gives the same frame on each run, so a failing sample number can be looked up
    // again.
    cv::RNG rng(7);
    for (size_t i = 0; i < n; ++i) {
        raw[i] = uint8_t(rng.uniform(0, 256));
        dark[i] = uint8_t(rng.uniform(0, 40));
        // The upper bound is exclusive and 0 is included, so some samples take the path that
        // leaves them unscaled. Likewise a dark value of up to 39 can exceed its raw value and
        // reach the stop at 0.
        flat[i] = uint16_t(rng.uniform(0, 300));
    }
    const double mean[3] = {100, 150, 200};
    std::vector<uint8_t> frame = raw;
    live::calibrate(frame.data(), f, false, true, dark.data(), flat.data(), mean);
    for (size_t i = 0; i < n; ++i) {
        unsigned want = raw[i];
        if (flat[i]) {
            // Channels are interleaved, so i % 3 is the channel and picks its mean. The division
            // comes before the multiplication; another order could round differently and change a
            // truncated result by one.
            const double v = std::max(0, int(raw[i]) - int(dark[i])) / double(flat[i]) * mean[i % 3];
            want = unsigned(std::min(255.0, v));
        }
        ASSERT_EQ(frame[i], want) << "sample " << i;
    }
}

// --- display stretch, colour choice and histogram -----------------------------------

TEST(LiveDisplay, DefaultStretchShowsEightBitValuesUnchanged)
{
    // The table has an entry for each 16-bit sample value, so it is static to keep it off the
    // stack.
    static uint8_t lut[stretch::kLutSize];
    stretch::buildLut(lut, 65535, 0);
    std::vector<uint8_t> frame(256);
    for (int v = 0; v < 256; ++v)
        frame[size_t(v)] = uint8_t(v);
    cv::Mat out;
    // An 8-bit value v looks up entry v << 8. With the full range from 0 to 65535 that entry must
    // be v again. The returned mean is that of the frame before stretching: 0 to 255 once each
    // gives 127.5.
    const double mean = live::stretch(frame.data(), live::Format {16, 16, 8, 1}, lut, out);
    ASSERT_EQ(out.type(), CV_8UC1);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(out.at<uint8_t>(v / 16, v % 16), v);
    EXPECT_DOUBLE_EQ(mean, 127.5);
}

TEST(LiveDisplay, ThreeChannelFramesComeOutWithFirstAndThirdSwapped)
{
    static uint8_t lut[stretch::kLutSize];
    for (size_t k = 0; k < stretch::kLutSize; ++k)
        lut[k] = uint8_t(k >> 8);  // the high byte: 8-bit values map to themselves
    cv::Mat out;
    const std::vector<uint8_t> rgb8 = {10, 20, 30, 40, 50, 60};
    // The mean follows the frame's own order, not the swapped output: (10 + 40) / 2 = 25.
    double mean = live::stretch(rgb8.data(), live::Format {2, 1, 8, 3}, lut, out);
    ASSERT_EQ(out.type(), CV_8UC3);
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(30, 20, 10));
    EXPECT_EQ(out.at<cv::Vec3b>(0, 1), cv::Vec3b(60, 50, 40));
    EXPECT_DOUBLE_EQ(mean, 25.0) << "mean of the first stored channel";

    const std::vector<uint8_t> rgb16 = le16({0x1000, 0x2000, 0x3000});
    // For 16-bit frames the mean is in 16-bit units, so 0x1000 gives 4096 although the picture
    // shows 0x10.
    mean = live::stretch(rgb16.data(), live::Format {1, 1, 16, 3}, lut, out);
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(0x30, 0x20, 0x10));
    EXPECT_DOUBLE_EQ(mean, 4096.0);

    const std::vector<uint8_t> mono16 = le16({0x1234, 0xFF00});
    mean = live::stretch(mono16.data(), live::Format {2, 1, 16, 1}, lut, out);
    EXPECT_EQ(out.at<uint8_t>(0, 0), 0x12);
    EXPECT_EQ(out.at<uint8_t>(0, 1), 0xFF);
    EXPECT_DOUBLE_EQ(mean, (0x1234 + 0xFF00) / 2.0);
}

TEST(LiveDisplay, ThirtyTwoBitPictureShowsWhatTheStretchedImageHolds)
{
    static uint8_t lut[stretch::kLutSize];
    stretch::buildLut(lut, 40000, 300);
    cv::RNG rng(3);
    // Widths around the vector steps (8 grey pixels, 4 of three bytes with 6 readable) and their tails.
    for (const live::Format& f : {live::Format {37, 5, 8, 1}, live::Format {37, 5, 16, 1}, live::Format {37, 5, 8, 3},
                                  live::Format {37, 5, 16, 3}, live::Format {8, 2, 8, 1}, live::Format {6, 2, 8, 3},
                                  live::Format {5, 2, 8, 3}, live::Format {1, 1, 8, 3}}) {
        std::vector<uint8_t> frame(size_t(f.bytes()));
        for (uint8_t& b : frame)
            b = uint8_t(rng.uniform(0, 256));
        cv::Mat stretched;
        const double mean = live::stretch(frame.data(), f, lut, stretched);
        // The eight spare bytes per row make a function that steps by the picture's width instead
        // of the stride write its second row in the wrong place.
        const size_t stride = f.width * 4 + 8;  // rows wider than the picture
        std::vector<uint8_t> picture(stride * f.height);
        // The direct path from frame to 32-bit picture must agree with the two-step path, stretch
        // followed by toRgb32, in its mean as well as in each pixel.
        EXPECT_DOUBLE_EQ(live::stretchToRgb32(frame.data(), f, lut, picture.data(), stride), mean);
        std::vector<uint8_t> viaImage(stride * f.height);
        live::toRgb32(stretched, viaImage.data(), stride);
        for (uint32_t y = 0; y < f.height; ++y) {
            for (uint32_t x = 0; x < f.width; ++x) {
                uint32_t word;
                // Copied out with memcpy because a byte vector must not be read through a uint32_t
                // pointer.
                std::memcpy(&word, picture.data() + y * stride + 4 * x, 4);
                const uint8_t* s = stretched.ptr<uint8_t>(int(y)) + x * f.channels;
                // The stretched image has its first and third channels already swapped, and its
                // first byte lands in bits 16 to 23. Stored samples that map to 10, 20, 30 are 30,
                // 20, 10 in the image and 0xFF1E140A in the picture. Grey repeats its one byte
                // three times.
                const uint32_t r = s[0], g = f.channels == 3 ? s[1] : s[0], b = f.channels == 3 ? s[2] : s[0];
                ASSERT_EQ(word, 0xFF000000u | (r << 16) | (g << 8) | b) << f.bpp << "/" << f.channels;
                uint32_t other;
                std::memcpy(&other, viaImage.data() + y * stride + 4 * x, 4);
                ASSERT_EQ(other, word);
            }
        }
    }
}

// Both live stretches against the loops written out, sample by sample: every
// format, widths around the kernel's 64-sample steps, frames over several
// stripes and one large enough for cache-bypassing stores; a table of two
// points (computed) and a table of random entries (read); the table and every vector form.
TEST(LiveDisplay, StretchesMatchTheTableSampleBySample)
{
    static uint8_t linear[stretch::kLutSize], noise[stretch::kLutSize];
    stretch::buildLut(linear, 21000, 700);
    cv::RNG rng(17);
    for (uint8_t& v : noise)
        v = uint8_t(rng.uniform(0, 256));
    // Raising the limit to the top first makes vectorForm() report the best form this CPU can run.
    // The loop below then collects that form and those beneath it, down to the table at 0.
    stretch::limitVectorForm(stretch::VectorForm::Avx512Bits);
    std::vector<stretch::VectorForm> forms;  // the table and each vector form this CPU has
    for (int form = 0; form <= int(stretch::vectorForm()); ++form)
        forms.push_back(stretch::VectorForm(form));
    std::vector<live::Format> formats;
    for (uint32_t bpp : {8u, 16u})
        for (uint32_t ch : {1u, 3u})
            for (uint32_t w : {1u, 63u, 64u, 65u, 129u})
                formats.push_back({w, 700, bpp, ch});
    // 2100 * 2100 samples of two bytes are 8820000 bytes, the large frame of this test.
    formats.push_back({2100, 2100, 16, 1});
    for (const live::Format& f : formats) {
        std::vector<uint8_t> frame(size_t(f.bytes()));
        for (uint8_t& b : frame)
            b = uint8_t(rng.uniform(0, 256));
        const size_t w = f.width, h = f.height, cn = f.channels;
        // Puts a 16-bit sample together from its two bytes, low byte first, so the expected values
        // do not depend on the code under test.
        auto sample = [&](size_t i) {
            return f.bpp == 8 ? unsigned(frame[i]) : unsigned(frame[2 * i]) | unsigned(frame[2 * i + 1]) << 8;
        };
        // 64 bits are needed: 4410000 samples of up to 65535 can add up to about 289 billion. Only
        // the first stored channel of each pixel goes in, as in the mean that the stretches
        // return.
        uint64_t sum = 0;
        for (size_t p = 0; p < w * h; ++p)
            sum += sample(p * cn);
        const double wantMean = double(sum) / double(w * h);
        for (const uint8_t* lut : {linear, noise}) {
            // The expected output for a stored sample. The table is always indexed on the 16-bit
            // scale, so an 8-bit sample of 0x12 reads entry 0x1200.
            auto entry = [&](size_t i) { return lut[f.bpp == 8 ? size_t(sample(i)) << 8 : sample(i)]; };
            for (const stretch::VectorForm form : forms) {
                // Set before both stretches, so that each format and table runs once in every form
                // on the list.
                stretch::limitVectorForm(form);
                SCOPED_TRACE(std::to_string(f.width) + " x " + std::to_string(f.height) + ", " + std::to_string(f.bpp) +
                             " bit, " + std::to_string(cn) + " channels" +
                             (lut == linear ? ", two points" : ", random table") + ", vector form " +
                             std::to_string(int(form)));
                cv::Mat out;
                EXPECT_DOUBLE_EQ(live::stretch(frame.data(), f, lut, out), wantMean);
                const size_t stride = 4 * w + 4;
                std::vector<uint8_t> picture(stride * h);
                EXPECT_DOUBLE_EQ(live::stretchToRgb32(frame.data(), f, lut, picture.data(), stride), wantMean);
                // Wrong pixels are counted and checked once per run; an expectation for each pixel
                // would be slow and could print millions of failures.
                size_t bad = 0;
                for (size_t y = 0; y < h; ++y) {
                    for (size_t x = 0; x < w; ++x) {
                        const size_t i = (y * w + x) * cn;
                        const uint8_t* o = out.ptr<uint8_t>(int(y)) + x * cn;
                        uint32_t word;
                        std::memcpy(&word, picture.data() + y * stride + 4 * x, 4);
                        if (cn == 1) {
                            bad += o[0] != entry(i);
                            // Multiplying by 0x010101 repeats the grey byte in all three colour
                            // positions: 0x12 becomes 0x121212.
                            bad += word != (0xFF000000u | uint32_t(entry(i)) * 0x010101u);
                        } else {
                            // Both outputs take the third stored sample first: it is byte 0 of the
                            // image and bits 16 to 23 of the word. A pixel adds at most one to the
                            // count per output.
                            bad += o[0] != entry(i + 2) || o[1] != entry(i + 1) || o[2] != entry(i);
                            bad += word != (0xFF000000u | uint32_t(entry(i + 2)) << 16 | uint32_t(entry(i + 1)) << 8 |
                                            entry(i));
                        }
                    }
                }
                EXPECT_EQ(bad, 0u);
            }
        }
    }
    // The limit stays in force after this test, so it is put back to the top for whatever runs
    // next.
    stretch::limitVectorForm(stretch::VectorForm::Avx512Bits);
}

TEST(LiveDisplay, NothingIsDrawnFromAnUnusableFormat)
{
    static uint8_t lut[stretch::kLutSize];
    const std::vector<uint8_t> frame(16);
    // Starts out filled, so the check for an empty image shows that stretch drops the old picture
    // and does not leave it standing.
    cv::Mat out(4, 4, CV_8UC1);
    // One format each for no width, a depth that is neither 8 nor 16 bits, and a channel count
    // that is neither 1 nor 3.
    for (const live::Format& f : {live::Format {0, 4, 8, 1}, live::Format {4, 4, 12, 1}, live::Format {4, 4, 8, 2}}) {
        EXPECT_EQ(live::stretch(frame.data(), f, lut, out), 0.0);
        EXPECT_TRUE(out.empty());
    }
}

// Patterns 1 to 4 each choose a Bayer conversion, and 5 falls back to plain grey. The code is -1,
// for no conversion, as soon as the frame already has three channels, the switch is off or the
// camera is not a colour one.
TEST(LiveDisplay, ColourConversionFollowsCameraChannelsSwitchAndPattern)
{
    struct Case {
        bool isColor;
        uint32_t channels;
        bool convert;
        int pattern;
        int code;
    } cases[] = {
        {true, 1, true, 3, cv::COLOR_BayerBG2BGR_VNG},
        {true, 1, true, 1, cv::COLOR_BayerGB2BGR_VNG},
        {true, 1, true, 2, cv::COLOR_BayerGR2BGR_VNG},
        {true, 1, true, 4, cv::COLOR_BayerRG2BGR_VNG},
        {true, 1, true, 5, cv::COLOR_GRAY2BGR},
        {true, 3, true, 4, -1},
        {true, 1, false, 4, -1},
        {false, 1, true, 4, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(live::displayConversion(c.isColor, c.channels, c.convert, c.pattern), c.code)
            << c.isColor << " " << c.channels << " " << c.convert << " " << c.pattern;
}

TEST(LiveHistogram, EachFormatCountsItsGreyByte)
{
    // Left unset on purpose of the calls below: greyHistogram has to clear the table itself, or
    // counts from an earlier frame would remain.
    uint32_t h[256];
    const std::vector<uint8_t> mono8 = {7, 7, 200};
    live::greyHistogram(mono8.data(), live::Format {3, 1, 8, 1}, h);
    EXPECT_EQ(h[7], 2u);
    EXPECT_EQ(h[200], 1u);

    const std::vector<uint8_t> mono16 = le16({0x12FF, 0x1200});
    live::greyHistogram(mono16.data(), live::Format {2, 1, 16, 1}, h);
    // Only the high byte counts for 16-bit frames, so 0x12FF and 0x1200 fall into the same bin.
    EXPECT_EQ(h[0x12], 2u);

    // The weights add up to 256, which the shift by 8 divides out again: 25700 >> 8 = 100.
    const std::vector<uint8_t> colour8 = {100, 50, 200};  // (30*100 + 150*50 + 76*200) >> 8 = 100
    live::greyHistogram(colour8.data(), live::Format {1, 1, 8, 3}, h);
    EXPECT_EQ(h[100], 1u);

    // The 16-bit colour format weighs its channels in the opposite order to the 8-bit one, so the
    // same three values give 21100 >> 8 = 82 here.
    const std::vector<uint8_t> colour16 = le16({100 << 8, 50 << 8, 200 << 8});  // (76*100 + 150*50 + 30*200) >> 8
    live::greyHistogram(colour16.data(), live::Format {1, 1, 16, 3}, h);
    EXPECT_EQ(h[82], 1u);

    // The default format has no pixels, so the null frame pointer must not be read, yet the table
    // must still be cleared.
    live::greyHistogram(nullptr, live::Format {}, h);
    for (uint32_t c : h)
        EXPECT_EQ(c, 0u) << "an empty copy counts nothing";
}

TEST(LiveFormat, PacksIntoOneWord)
{
    const live::Format f {9576, 6388, 16, 3};
    // All four fields must survive the round trip, so the packed word can be compared in place of
    // width, height, depth and channels.
    EXPECT_EQ(live::Format::unpack(f.pack()), f);
    // Zero unpacks to the default format, so a word that was never set matches no real frame.
    EXPECT_EQ(live::Format::unpack(0), live::Format {});
}

// --- the live thread's frame step ----------------------------------------------------

class LiveFrameStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: a fresh state first, then the largest frame size, because the buffers
        // are allocated from it. startCounting(0) makes the times given to handleFrame count from
        // zero.
        ix = IxState();
        ix.maxWidth = 64;
        ix.maxHeight = 32;
        ASSERT_TRUE(allocateFrameBuffers(ix, 0));
        thread.startCounting(0);
    }
    // Replaces the whole global state, so neither buffers nor switches of one test reach the next.
    void TearDown() override { ix = IxState(); }

    // A frame as the SDK writes it into the receive buffer.
    void deliver(uint32_t w, uint32_t h, uint32_t bpp, uint32_t ch, const std::vector<uint8_t>& bytes)
    {
        // The size fields are set even when no bytes are given, which lets a test announce a frame
        // far larger than the buffers without having to build it.
        ix.imageX = w;
        ix.imageY = h;
        ix.imageBpp = bpp;
        ix.imageChannels = ch;
        if (!bytes.empty())  // an empty vector's data() may be null, which memcpy must not get
            std::memcpy(ix.rawBuffer.get(), bytes.data(), std::min(bytes.size(), ix.rawBuffer.bytes()));
    }

    // The tests call handleFrame on their own thread without starting this one, so a signal has
    // reached its spy by the time the call returns.
    LiveCapThread thread;
};

TEST_F(LiveFrameStep, SaveRequestIsServedByTheNextGoodFrameOnly)
{
    QSignalSpy saved(&thread, SIGNAL(gotSaveData()));
    ix.saveRequest = 1;
    deliver(100000, 100000, 8, 1, {});  // larger than every buffer: dropped
    thread.handleFrame(10);
    EXPECT_EQ(ix.saveRequest.load(), 1) << "a dropped frame does not serve the request";
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(thread.oversizeFrames.load(), 1u);

    deliver(4, 2, 16, 1, le16({1, 2, 3, 4, 5, 6, 7, 8}));
    // Serving the request clears it, copies the frame and records size, depth and channels next to
    // the copy, so the receiver need not look at fields that a later frame may change.
    thread.handleFrame(20);
    EXPECT_EQ(ix.saveRequest.load(), 0);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(ix.saveImageX, 4u);
    EXPECT_EQ(ix.saveImageY, 2u);
    EXPECT_EQ(ix.saveImageBpp, 16u);
    EXPECT_EQ(ix.saveImageChannels, 1u);
    EXPECT_EQ(std::memcmp(ix.saveBuffer.get(), le16({1, 2, 3, 4, 5, 6, 7, 8}).data(), 16), 0);

    // The same frame is still in the receive buffer, so only the cleared request keeps it from
    // being saved again.
    thread.handleFrame(30);
    EXPECT_EQ(saved.count(), 1) << "one frame per request";
}

TEST_F(LiveFrameStep, RateUpdateAfterAHeldLockSpansTheWholeTime)
{
    QSignalSpy rate(&thread, SIGNAL(gotFPSData()));
    deliver(4, 2, 8, 1, std::vector<uint8_t>(8, 1));
    thread.handleFrame(500);
    EXPECT_EQ(rate.count(), 0) << "within the first second";
    fpsMutex.lock();  // the rate display reads the counters
    // The update is due, but the lock is held by this very test until after the next call.
    // handleFrame must therefore skip the update and return; waiting would hang here.
    thread.handleFrame(1500);
    thread.handleFrame(1600);
    EXPECT_EQ(rate.count(), 0);
    EXPECT_EQ(ix.fpsStats.interval, 0);
    fpsMutex.unlock();
    thread.handleFrame(2600);
    ASSERT_EQ(rate.count(), 1);
    // A skipped update must not restart the count. The interval runs from 0 to 2600 and holds all
    // four frames, about 1.5 frames per second; restarting at 1500 would leave only 1100.
    EXPECT_EQ(ix.fpsStats.interval, 2600);
    EXPECT_EQ(ix.fpsStats.framesInInterval, 4);
    EXPECT_EQ(ix.fpsStats.frameCount.load(), 4);
    EXPECT_EQ(ix.fpsStats.timeLastUpdate, 2600);
}

TEST_F(LiveFrameStep, GpsHeadIsTheUncalibratedFrameAndWaitsForItsReader)
{
    QSignalSpy gps(&thread, SIGNAL(gotGPSData()));
    const live::Format f {64, 32, 8, 1};
    std::vector<uint8_t> frame(size_t(f.bytes()));
    // Values from 100 to 149 all stay above the dark level of 90, so a calibrated byte can be told
    // from a raw one: 100 in the head, 100 - 90 = 10 in the display copy.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(100 + i % 50);
    std::memset(ix.darkFrame.get(), 90, ix.darkFrame.bytes());
    // Without a calibration format equal to that of the frame, the dark switch would have no
    // effect and the test could not tell before from after.
    ix.calFrameFormat = f.pack();
    ix.darkSubtractOn = 1;
    ix.gpsOn = 1;

    deliver(f.width, f.height, 8, 1, frame);
    thread.handleFrame(10);
    ASSERT_EQ(gps.count(), 1);
    // Calibration changes the frame in place, so the head has to be copied first; otherwise the
    // dark level would be subtracted from its encoded fields.
    EXPECT_EQ(std::memcmp(ix.frameHeader.get(), frame.data(), KAVRIN_FRAME_HEADER_LEN), 0) << "before calibration";
    EXPECT_EQ(ix.displayBuffer.get()[0], 10) << "the display copy is calibrated";
    // Set by the thread along with the signal. Until the reader sets it back to 0, further frames
    // leave the head alone and send no signal.
    EXPECT_EQ(ix.gpsHeadBusy.load(), 1);

    std::vector<uint8_t> next(frame.size(), 1);
    deliver(f.width, f.height, 8, 1, next);
    thread.handleFrame(20);
    EXPECT_EQ(gps.count(), 1) << "the head the GPS tool reads is not rewritten";
    EXPECT_EQ(ix.frameHeader.get()[0], frame[0]);

    ix.gpsHeadBusy = 0;                                // the GPS tool has read it
    // 8 x 4 gives 32 bytes. The rest of the head must be zeroed, or fields of the earlier frame
    // would be read as if they belonged to this one.
    deliver(8, 4, 8, 1, std::vector<uint8_t>(32, 5));  // shorter than the head
    thread.handleFrame(30);
    EXPECT_EQ(gps.count(), 2);
    EXPECT_EQ(ix.frameHeader.get()[31], 5);
    EXPECT_EQ(ix.frameHeader.get()[32], 0) << "the rest of the head is cleared";
    EXPECT_EQ(ix.frameHeader.get()[KAVRIN_FRAME_HEADER_LEN - 1], 0);
}

// 16 x 2 and 8 x 4 both have 32 bytes, so comparing byte counts would accept the wrong frame and
// subtract dark values of other pixels. The first frame stays at 10; the second matches in full
// and gives 10 - 3 = 7.
TEST_F(LiveFrameStep, CalibrationAppliesOnlyToFramesOfItsOwnFormat)
{
    std::memset(ix.darkFrame.get(), 3, ix.darkFrame.bytes());
    ix.calFrameFormat = live::Format {8, 4, 8, 1}.pack();
    ix.darkSubtractOn = 1;
    deliver(16, 2, 8, 1, std::vector<uint8_t>(32, 10));  // same bytes, another size
    thread.handleFrame(10);
    EXPECT_EQ(ix.displayBuffer.get()[0], 10);
    deliver(8, 4, 8, 1, std::vector<uint8_t>(32, 10));
    thread.handleFrame(20);
    EXPECT_EQ(ix.displayBuffer.get()[0], 7);
    // The live format is that of the frame handled last, and not the one the calibration was taken
    // with.
    EXPECT_EQ(live::Format::unpack(ix.liveFrameFormat), (live::Format {8, 4, 8, 1}));
}

TEST_F(LiveFrameStep, BusyLocksSkipOnlyTheirOwnCopy)
{
    deliver(4, 2, 8, 1, std::vector<uint8_t>(8, 1));
    thread.handleFrame(10);
    // Held across the next call, so handleFrame has to leave out the display copy instead of
    // waiting for it.
    displayMutex.lock();
    deliver(4, 2, 8, 1, std::vector<uint8_t>(8, 2));
    thread.handleFrame(20);
    displayMutex.unlock();
    EXPECT_EQ(ix.displayBuffer.get()[0], 1) << "the display copy keeps the last frame";
    // Each copy depends on its own lock and has its own counter, so a slow display costs the
    // histogram nothing.
    EXPECT_EQ(ix.histBuffer.get()[0], 2) << "the histogram copy goes on";
    EXPECT_EQ(thread.displayCopiesSkipped.load(), 1u);
    EXPECT_EQ(thread.histogramCopiesSkipped.load(), 0u);
}

}  // namespace

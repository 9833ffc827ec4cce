// The single-frame arithmetic and the frame hand-over of the download threads,
// without a camera.
#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include <cstring>
#include <vector>

#include "app/ixState.h"
#include "kavrin.h"
#include "camera/singleFrame.h"
#include "window/tarvo.h"

namespace {

// Puts the sample together from its low byte first, so bytes 0x00, 0x01 read as 0x0100 whatever
// the byte order or alignment of the host.
uint16_t sampleAt(const uint8_t* buf, size_t i)
{
    return uint16_t(buf[2 * i] | (buf[2 * i + 1] << 8));
}

// A state record with buffers for frames of up to w x h as the capability
// read-out sizes them.
class FrameStoreTest : public ::testing::Test {
protected:
    // The default is mono, 64 x 16, whose largest frame is 2048 bytes at 16 bits. Tests that need
    // another size call allocate again.
    void SetUp() override { allocate(64, 16, false); }

    // Starts from a fresh record, so nothing from an earlier allocation survives. The limits have
    // to be set before the call, because the buffers are sized from them.
    void allocate(uint32_t w, uint32_t h, bool colour)
    {
        s = IxState();
        s.maxWidth = w;
        s.maxHeight = h;
        s.isColor = colour;
        ASSERT_TRUE(allocateFrameBuffers(s, 0));
    }

    // Puts a frame into rawBuffer as the SDK would.
    void deliver(uint32_t w, uint32_t h, uint32_t bpp, uint32_t channels, const std::vector<uint8_t>& bytes)
    {
        s.imageX = w;
        s.imageY = h;
        s.imageBpp = bpp;
        s.imageChannels = channels;
        // Copies all the bytes given, whatever w and h say, so the caller has to pass a frame that
        // fits the allocated buffer.
        std::memcpy(s.rawBuffer.get(), bytes.data(), bytes.size());
    }

    // Marks both copies and their geometry so that a store, or its absence, shows. A stored frame
    // has 16 bits in its copies, so the 8 cannot be mistaken for a result.
    void fillCopies(uint8_t v)
    {
        std::memset(s.displayBuffer.get(), v, s.displayBuffer.bytes());
        std::memset(s.saveBuffer.get(), v, s.saveBuffer.bytes());
        s.showImageX = s.saveImageX = 7;
        s.showImageBpp = s.saveImageBpp = 8;
    }

    // The record under test; allocate replaces it as a whole.
    IxState s;
};

// Each sample grows from one byte to two within rawBuffer: sample 1 ends up in bytes 2 and 3,
// where samples 2 and 3 arrived. Those have to be read before they are overwritten, which the six
// distinct values would reveal.
TEST_F(FrameStoreTest, EightBitSamplesMoveIntoTheHighByte)
{
    const std::vector<uint8_t> frame = {0x01, 0xFF, 0x00, 0x80, 0x7F, 0x02};
    deliver(3, 2, 8, 1, frame);
    fillCopies(0xAA);
    ASSERT_EQ(storeSingleFrame(s, false), FrameStore::Stored);
    const uint16_t want[] = {0x0100, 0xFF00, 0x0000, 0x8000, 0x7F00, 0x0200};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sampleAt(s.rawBuffer.get(), i), want[i]) << i;
        EXPECT_EQ(sampleAt(s.displayBuffer.get(), i), want[i]) << i;
        EXPECT_EQ(sampleAt(s.saveBuffer.get(), i), want[i]) << i;
    }
    EXPECT_EQ(s.imageBpp, 8u);  // as the camera delivered it
    for (uint32_t bpp : {s.showImageBpp, s.saveImageBpp})
        EXPECT_EQ(bpp, 16u);
    EXPECT_EQ(s.showImageX, 3u);
    EXPECT_EQ(s.showImageY, 2u);
    EXPECT_EQ(s.saveImageX, 3u);
    EXPECT_EQ(s.saveImageChannels, 1u);
    // The rest of the largest frame is cleared in both copies.
    const size_t clear = size_t(s.maxWidth) * s.maxHeight * 2;
    // The frame takes 6 x 2 = 12 bytes of the 2048 that the largest frame needs. From there on the
    // 0xAA marks must be gone, or parts of an older, larger frame would remain behind a small one.
    for (size_t b = 12; b < clear; ++b) {
        ASSERT_EQ(s.displayBuffer.get()[b], 0) << b;
        ASSERT_EQ(s.saveBuffer.get()[b], 0) << b;
    }
}

TEST_F(FrameStoreTest, SixteenBitFrameIsCopiedUnchanged)
{
    // Fills the largest frame exactly. As 37 is odd, the pattern takes all 256 byte values before
    // it repeats, so swapped or shifted bytes change the comparison.
    std::vector<uint8_t> frame(64 * 16 * 2);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i * 37 + 11);
    deliver(64, 16, 16, 1, frame);
    ASSERT_EQ(storeSingleFrame(s, false), FrameStore::Stored);
    EXPECT_EQ(std::memcmp(s.rawBuffer.get(), frame.data(), frame.size()), 0);
    EXPECT_EQ(std::memcmp(s.displayBuffer.get(), frame.data(), frame.size()), 0);
    EXPECT_EQ(std::memcmp(s.saveBuffer.get(), frame.data(), frame.size()), 0);
    EXPECT_EQ(s.showImageBpp, 16u);
}

TEST_F(FrameStoreTest, EightBitColourFrameIsWidenedInFull)
{
    allocate(8, 4, true);
    // 96 samples with the distinct values 1 to 96. If only width x height = 32 of them were
    // widened, the comparison would fail from sample 32 on.
    std::vector<uint8_t> frame(8 * 4 * 3);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i + 1);
    deliver(8, 4, 8, 3, frame);
    ASSERT_EQ(storeSingleFrame(s, false), FrameStore::Stored);
    for (size_t i = 0; i < frame.size(); ++i)
        ASSERT_EQ(sampleAt(s.displayBuffer.get(), i), uint16_t(frame[i] << 8)) << i;
    EXPECT_EQ(s.showImageChannels, 3u);
}

TEST_F(FrameStoreTest, LargeFramesTakeTheParallelPathWithTheSameResult)
{
#if defined(__SANITIZE_THREAD__)
    // OpenCV's thread pool is not built with TSan, which then cannot see its
    // hand-overs (and crawls through its spinning workers): the chunks run on
    // this thread.
    cv::setNumThreads(1);
#endif
    // 1572864 samples, so about 1.5 MB arrive at 8 bits and 3 MB at 16.
    allocate(1536, 1024, false);  // beyond the single-thread limit in both depths
    const size_t n = 1536 * 1024;
    std::vector<uint8_t> frame(n);
    for (size_t i = 0; i < n; ++i)
        frame[i] = uint8_t((i * 2654435761u) >> 13);
    std::vector<uint8_t> widened(2 * n);
    // The low bytes stay 0 from the vector's construction; only the high byte, the second of each
    // pair, takes the sample.
    for (size_t i = 0; i < n; ++i)
        widened[2 * i + 1] = frame[i];
    deliver(1536, 1024, 8, 1, frame);
    ASSERT_EQ(storeSingleFrame(s, false), FrameStore::Stored);
    EXPECT_EQ(std::memcmp(s.rawBuffer.get(), widened.data(), widened.size()), 0);
    EXPECT_EQ(std::memcmp(s.displayBuffer.get(), widened.data(), widened.size()), 0);
    EXPECT_EQ(std::memcmp(s.saveBuffer.get(), widened.data(), widened.size()), 0);

    std::vector<uint8_t> wide(2 * n);
    // The low byte of i alone repeats every 256 bytes, so a chunk copied to a wrong multiple of
    // 256 could pass. Mixing in i >> 9 changes the pattern from one 512-byte stretch to the next.
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = uint8_t(i ^ (i >> 9));
    deliver(1536, 1024, 16, 1, wide);
    ASSERT_EQ(storeSingleFrame(s, false), FrameStore::Stored);
    EXPECT_EQ(std::memcmp(s.displayBuffer.get(), wide.data(), wide.size()), 0);
    EXPECT_EQ(std::memcmp(s.saveBuffer.get(), wide.data(), wide.size()), 0);
}

// The head has to be taken before rawBuffer is widened in place; afterwards it would begin 0, 100,
// 0, 101 instead of 100, 101.
TEST_F(FrameStoreTest, CaptureCopiesTheFrameHeadAsDelivered)
{
    // An 8-bit frame's head is its bytes before widening.
    std::vector<uint8_t> frame(64);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(100 + i);
    deliver(8, 8, 8, 1, frame);
    // The 0x55 filling shows where the copy ends: the byte right after the head must still hold
    // it.
    std::memset(s.frameHeader.get(), 0x55, s.frameHeader.bytes());
    ASSERT_EQ(storeSingleFrame(s, true), FrameStore::Stored);
    EXPECT_EQ(std::memcmp(s.frameHeader.get(), frame.data(), kCaptureFrameHeadBytes), 0);
    EXPECT_EQ(s.frameHeader.get()[kCaptureFrameHeadBytes], 0x55);

    // A 16-bit frame's head is its first 44 bytes; a frame shorter than the
    // head leaves the rest of the head cleared.
    deliver(11, 2, 16, 1, std::vector<uint8_t>(frame.begin(), frame.begin() + 44));
    ASSERT_EQ(storeSingleFrame(s, true), FrameStore::Stored);
    EXPECT_EQ(std::memcmp(s.frameHeader.get(), frame.data(), kCaptureFrameHeadBytes), 0);
    // 4 x 2 at 8 bits gives 8 bytes. The previous frame left 108 and up from byte 8 on, so the
    // zeros found there prove that the head was cleared and not just partly overwritten.
    deliver(4, 2, 8, 1, std::vector<uint8_t>(frame.begin(), frame.begin() + 8));
    ASSERT_EQ(storeSingleFrame(s, true), FrameStore::Stored);
    EXPECT_EQ(std::memcmp(s.frameHeader.get(), frame.data(), 8), 0);
    EXPECT_EQ(s.frameHeader.get()[8], 0);
    EXPECT_EQ(s.frameHeader.get()[43], 0);

    std::memset(s.frameHeader.get(), 0x55, s.frameHeader.bytes());
    deliver(8, 8, 8, 1, frame);
    ASSERT_EQ(storeSingleFrame(s, false), FrameStore::Stored);
    EXPECT_EQ(s.frameHeader.get()[0], 0x55);  // preview and focus leave it alone
}

// A refused frame must be recognised before anything is written, because the copies still hold the
// frame that is on show or waiting to be saved.
TEST_F(FrameStoreTest, FramesThatCannotBeStoredLeaveTheCopiesAlone)
{
    struct Case {
        uint32_t w, h, bpp, channels;
        FrameStore want;
    };
    // The limits are tested closely: 65 x 16 at 16 bits takes 2080 bytes against 2048 for the
    // largest frame. 64 x 16 x 3 at 8 bits is 3072 bytes as delivered and 6144 once widened. A
    // zero width, or a depth other than 8 or 16, is Unusable.
    const Case cases[] = {
        {65, 16, 16, 1, FrameStore::TooLarge},  // wider than the largest frame
        {64, 16, 16, 3, FrameStore::TooLarge},  // colour frame on buffers sized for mono
        {64, 16, 8, 3, FrameStore::TooLarge},   // the same once widened
        {4096, 4096, 8, 1, FrameStore::TooLarge}, {0, 16, 16, 1, FrameStore::Unusable},
        {8, 8, 32, 1, FrameStore::Unusable},      {8, 8, 0, 1, FrameStore::Unusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " bpp " << c.bpp << " ch " << c.channels);
        fillCopies(0xAA);
        // Only the geometry is set and no bytes are delivered, since several of these frames would
        // not fit into rawBuffer.
        s.imageX = c.w;
        s.imageY = c.h;
        s.imageBpp = c.bpp;
        s.imageChannels = c.channels;
        EXPECT_EQ(storeSingleFrame(s, true), c.want);
        EXPECT_EQ(s.displayBuffer.get()[0], 0xAA);
        // The first byte of one copy and the last byte of the other are tested, so neither the
        // copying nor the clearing behind the frame may have started.
        EXPECT_EQ(s.saveBuffer.get()[s.saveBuffer.bytes() - 1], 0xAA);
        EXPECT_EQ(s.showImageX, 7u);
        EXPECT_EQ(s.saveImageBpp, 8u);
    }
}

// A read's own geometry is published only with a stored frame: a read that
// answers success without writing its sizes (0 x 0) keeps the held frame's size.
TEST_F(FrameStoreTest, GeometryOfARejectedReadIsNeverPublished)
{
    const std::vector<uint8_t> frame(4 * 4 * 2, 0x11);
    deliver(4, 4, 16, 1, frame);
    ASSERT_EQ(storeSingleFrame(s, false), FrameStore::Stored);
    // No size at all, a zero width, a width far past the limit and a zero depth. Which refusal
    // comes back is left open here; what counts is that the record keeps describing the 4 x 4
    // frame.
    for (const FrameGeometry& g : {FrameGeometry {0, 0, 0, 0}, FrameGeometry {0, 200, 16, 1},
                                   FrameGeometry {4144, 200, 16, 1}, FrameGeometry {4, 4, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << g.width << "x" << g.height << " bpp " << g.bpp);
        EXPECT_NE(storeSingleFrame(s, g, false), FrameStore::Stored);
        EXPECT_EQ(s.imageX, 4u);
        EXPECT_EQ(s.imageY, 4u);
        EXPECT_EQ(s.imageBpp, 16u);
        EXPECT_EQ(s.showImageX, 4u);
    }
    // 2 x 8 needs the same 32 bytes as the 4 x 4 frame already in rawBuffer, so the new geometry
    // can be accepted without another delivery.
    EXPECT_EQ(storeSingleFrame(s, FrameGeometry {2, 8, 16, 1}, false), FrameStore::Stored);
    EXPECT_EQ(s.imageX, 2u);
    EXPECT_EQ(s.imageY, 8u);
    EXPECT_EQ(s.showImageY, 8u);
}

// The same number means different things to different threads: 1 still counts as a frame for
// focus, but not for preview or capture.
TEST(SingleFrame, DownloadResultsAreJudgedPerThread)
{
    EXPECT_TRUE(downloadResultIsFrame(DownloadKind::Preview, 0));
    EXPECT_FALSE(downloadResultIsFrame(DownloadKind::Preview, 1));
    EXPECT_FALSE(downloadResultIsFrame(DownloadKind::Capture, 1));
    EXPECT_FALSE(downloadResultIsFrame(DownloadKind::Capture, KAVRIN_FAILURE));
    EXPECT_TRUE(downloadResultIsFrame(DownloadKind::Focus, 1));
    EXPECT_TRUE(downloadResultIsFrame(DownloadKind::Focus, 0));
    EXPECT_FALSE(downloadResultIsFrame(DownloadKind::Focus, KAVRIN_FAILURE));
}

TEST(SingleFrame, BuffersMustHoldTheLargestFrame)
{
    IxState s;
    EXPECT_FALSE(singleFrameBuffersReady(s));  // nothing allocated before the first connect
    // The limits come before the allocation, and the ready test compares the buffers with the
    // limits in force when it is called, so changing a limit later can make it fail.
    s.maxWidth = 101;
    s.maxHeight = 50;
    ASSERT_TRUE(allocateFrameBuffers(s, 0));
    EXPECT_TRUE(singleFrameBuffersReady(s));
    s.maxWidth = 200;  // a larger camera's geometry over the old buffers
    EXPECT_FALSE(singleFrameBuffersReady(s));
    // The matching width is restored first, so that the next refusal can only come from the one
    // released buffer.
    s.maxWidth = 101;
    s.stretchedAligned.release();
    EXPECT_FALSE(singleFrameBuffersReady(s));
}

TEST(SingleFrame, FocusStripIsCentredOnTheBoxAndKeptOnTheSensor)
{
    struct Case {
        int centreY;
        uint32_t maxBinY, minWidth, minHeight;
        FocusStrip want;
    };
    // The strip is 200 rows high and starts 100 above centre x bin: 300 gives row 200. 25 x 2 -
    // 100 is negative and becomes 0. 100 x 4 - 100 = 300 would end at row 500 of 480, so the start
    // moves up to 280. A sensor of 150 rows is taken whole.
    const Case cases[] = {
        {300, 1, 640, 480, {0, 200, 640, 200}}, {25, 2, 640, 480, {0, 0, 640, 200}},  // centre x bin = 50: from row 0
        {10, 1, 640, 480, {0, 0, 640, 200}},    {100, 4, 640, 480, {0, 280, 640, 200}},  // would run past the bottom
        {50, 1, 640, 150, {0, 0, 640, 150}},  // a sensor lower than the strip
        {300, 1, 640, 150, {0, 0, 640, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "centre " << c.centreY << " bin " << c.maxBinY << " h " << c.minHeight);
        const FocusStrip r = focusStripFor(c.centreY, c.maxBinY, c.minWidth, c.minHeight);
        EXPECT_EQ(r.startx, c.want.startx);
        EXPECT_EQ(r.starty, c.want.starty);
        EXPECT_EQ(r.sizex, c.want.sizex);
        EXPECT_EQ(r.sizey, c.want.sizey);
    }
}

// The first argument is in milliseconds and the second in microseconds. 30000000 is 30000 ms, so
// the bar runs up to 28999 and stops at 29000. The percentage is 2999 x 100 / 30000 = 9.99, cut to
// 9; a zero exposure gives 100 without a division.
TEST(SingleFrame, TimeBarRunsUntilOneSecondBeforeTheEnd)
{
    EXPECT_FALSE(exposureProgressRuns(0, 1000000));  // 1 s: no progress at all
    EXPECT_FALSE(exposureProgressRuns(0, 500000));
    EXPECT_FALSE(exposureProgressRuns(0, 0));  // bias frame
    EXPECT_TRUE(exposureProgressRuns(0, 1001000));
    EXPECT_TRUE(exposureProgressRuns(28999, 30000000));
    EXPECT_FALSE(exposureProgressRuns(29000, 30000000));
    EXPECT_EQ(exposureTimeBarPercent(0, 30000000), 0);
    EXPECT_EQ(exposureTimeBarPercent(15000, 30000000), 50);
    EXPECT_EQ(exposureTimeBarPercent(2999, 30000000), 9);  // truncated
    EXPECT_EQ(exposureTimeBarPercent(5, 0), 100);
}

TEST(SingleFrame, ExposureStartResults)
{
    struct Case {
        uint32_t result;
        bool capture, pause, warn;
    };
    // Result 0 leads to a pause and no warning, a start without waiting to neither, and a failure
    // to a warning alone. An unknown code such as 5 splits the threads: capture treats it like 0,
    // the others warn.
    const Case cases[] = {
        {0, false, true, false},
        {0, true, true, false},
        {KAVRIN_EXP_STARTED_NOWAIT, false, false, false},
        {KAVRIN_EXP_STARTED_NOWAIT, true, false, false},
        {KAVRIN_FAILURE, false, false, true},
        {KAVRIN_FAILURE, true, false, true},
        {5, false, false, true},
        {5, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << " capture " << c.capture);
        const ExposureStartHandling h = exposureStartHandling(c.result, c.capture);
        EXPECT_EQ(h.pause, c.pause);
        EXPECT_EQ(h.warn, c.warn);
    }
}

// The exposure is given in microseconds and cut to whole milliseconds before the allowance is
// added: 1500 becomes 1, and 1 + 500 = 501. Negative input ends at 0 and not at a negative
// deadline.
TEST(SingleFrame, DownloadDeadlineIsTheExposurePlusTheAllowance)
{
    EXPECT_EQ(downloadDeadlineMs(30000000, 60000), 90000);
    EXPECT_EQ(downloadDeadlineMs(0, 500), 500);
    EXPECT_EQ(downloadDeadlineMs(1500, 500), 501);
    EXPECT_EQ(downloadDeadlineMs(-5, -1), 0);
}

TEST(SingleFrame, ScreenViewBoxAndScrollBars)
{
    ViewBoxSize b = captureViewBoxSize(ZoomFit, 249, 181, 900, 700, 4000, 3000, 1.0);
    EXPECT_EQ(b.width, 249);
    EXPECT_EQ(b.height, 181);
    b = captureViewBoxSize(ZoomFixed, 249, 181, 900, 700, 4000, 3000, 1.0);
    EXPECT_EQ(b.width, 56);   // 900 * 249 / 4000 = 56.0
    EXPECT_EQ(b.height, 42);  // 700 * 181 / 3000 = 42.2
    // At twice the scale the view shows half as much of the frame: 900 x 249 / (4000 x 2) = 28.01,
    // so 28.
    b = captureViewBoxSize(ZoomFixed, 249, 181, 900, 700, 4000, 3000, 2.0);
    EXPECT_EQ(b.width, 28);
    // With no frame size there is nothing to divide by, so the box covers the whole preview, as it
    // does when zoomed to fit.
    b = captureViewBoxSize(ZoomFixed, 249, 181, 900, 700, 0, 0, 1.0);  // no frame size yet
    EXPECT_EQ(b.width, 249);

    // Half the box width is taken off the position to get its left edge, which is then scaled by
    // view over box: 70 x 900 / 56 = 1125.
    ScrollPosition p = scrollValueForBox(98, 56, 900);
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.value, (98 - 28) * 900 / 56);
    // Half of 57 is cut to 28. The negative result is returned as it is, not held at 0.
    p = scrollValueForBox(10, 57, 900);  // (10 - 28) * 900 / 57, truncated towards zero
    EXPECT_EQ(p.value, -284);
    // A box width of 0 would be the divisor, so the result is marked invalid and its value has no
    // meaning.
    EXPECT_FALSE(scrollValueForBox(98, 0, 900).valid);  // a frame far larger than the view
}

}  // namespace

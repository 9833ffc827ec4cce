// Decoding of the GPS frame head and the calendar arithmetic of the GPS tool:
// fixture heads with known fields give the label texts the tool shows.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QMutexLocker>

#include <cstring>
#include <thread>
#include <vector>

#include "accessories/gpsFrameHeader.h"
#include "accessories/gpsTool.h"
#include "app/ixState.h"
#include "camera/frameHead.h"
#include "ui_gpsTool.h"

namespace {

// A frame head that starts as all zero bytes. put and raw return the buffer itself, so a fixture
// can be chained in one expression and read with texts(). Neither checks its range: offset plus
// width must stay inside the vector.
struct Buffer {
    std::vector<uint8_t> b = std::vector<uint8_t>(kGpsHeadBufferBytes, 0);
    // Writes the lowest byte last and walks back towards at, which gives big-endian order: put(5,
    // 4144, 2) has 4144 = 0x1030, so byte 6 becomes 0x30 and byte 5 becomes 0x10.
    Buffer& put(size_t at, uint64_t v, int width)
    {
        for (int i = width - 1; i >= 0; --i, v >>= 8)
            b[at + size_t(i)] = uint8_t(v & 0xFF);
        return *this;
    }
    // Lays down a text block: four marker bytes, a four-byte big-endian length, then the text from
    // at + 8. The length is passed apart from the text so that a case can announce a length that
    // differs from what is written.
    Buffer& raw(size_t at, const std::string& text, uint32_t length)
    {
        const uint8_t marker[4] = {0x11, 0x22, 0x33, 0x66};
        std::memcpy(&b[at], marker, 4);
        put(at + 4, length, 4);
        std::memcpy(&b[at + 8], text.data(), text.size());
        return *this;
    }
    GpsInfoTexts texts() const { return gpsInfoTexts(b.data(), b.size()); }
};

}  // namespace

// Hours, minutes and seconds carry no leading zeros, and the raw data label keeps its title and
// line break even when no block is found.
TEST(GpsHeader, AZeroHeadShowsTheEpochAndNothingElse)
{
    const GpsInfoTexts t = Buffer().texts();
    EXPECT_EQ(t.flag, "now_flag  : 0");
    EXPECT_EQ(t.seq, "seqNumber : 0");
    EXPECT_EQ(t.exposure, "exposure  : 0");
    EXPECT_EQ(t.latitude, "latitude  : 0.000000");
    EXPECT_EQ(t.startSec, "start_sec : 1995-10-10_0-0-0");
    EXPECT_EQ(t.endSec, "end_sec   : 1995-10-10_0-0-0");
    EXPECT_EQ(t.nowSec, "now_sec   : 1995-10-10_0-0-0");
    EXPECT_EQ(t.rawData, "Raw Data  : \n");
}

TEST(GpsHeader, FieldsSitAtTheirOffsetsBigEndian)
{
    Buffer f;
    f.put(0, 0x01020304, 4).put(5, 4144, 2).put(7, 4128, 2).put(22, 123456, 3).put(30, 654321, 3);
    f.put(38, 999999, 3).put(41, 0xABCDEF, 3);
    // These bytes lie between fields. With 0xFF in them, a decoder that reads one byte too far
    // shows a wrong number at once.
    f.b[4] = f.b[17] = f.b[25] = 0xFF;  // bytes nobody reads
    f.b[33] = 0xFF;                     // only bits 4 and 5 are the flag
    const GpsInfoTexts t = f.texts();
    EXPECT_EQ(t.seq, "seqNumber : 16909060");
    EXPECT_EQ(t.width, "width     : 4144");
    EXPECT_EQ(t.height, "height    : 4128");
    EXPECT_EQ(t.startUs, "start_us  : 123456");
    EXPECT_EQ(t.endUs, "end_us    : 654321");
    EXPECT_EQ(t.nowUs, "now_us    : 999999");
    EXPECT_EQ(t.pps, "pps       : 11259375");
    EXPECT_EQ(t.flag, "now_flag  : 3");
    f.b[33] = 0x20;
    EXPECT_EQ(f.texts().flag, "now_flag  : 2");
    // The sequence number is shown as a signed 32-bit value, so the top bit alone gives the most
    // negative number.
    EXPECT_EQ(Buffer().put(0, 0x80000000u, 4).texts().seq, "seqNumber : -2147483648");
}

// The leading decimal digit 1 means negative, then come whole degrees and minutes. Latitude
// 1234567890 is minus, 23 degrees and 45.67890 minutes, and 45.6789 / 60 = 0.761315. Longitude has
// three degree digits, so its minutes keep four decimals instead of five.
TEST(GpsHeader, CoordinatesInTheirDecimalCoding)
{
    struct Case {
        uint32_t latitude, longitude;
        const char* lat;
        const char* lon;
    };
    const Case cases[] = {
        {1234567890u, 1123456789u, "latitude  : -23.761315", "longitude : -123.761315"},
        {234567890u, 123456789u, "latitude  : 23.761315", "longitude : 123.761315"},
        {1000000000u, 1000000000u, "latitude  : 0.000000", "longitude : 0.000000"},     // exactly the sign digit
        {2147483648u, 2147483648u, "latitude  : 15.247275", "longitude : 147.806080"},  // negative as signed: positive
    };
    for (const Case& c : cases) {
        const GpsInfoTexts t = Buffer().put(9, c.latitude, 4).put(13, c.longitude, 4).texts();
        EXPECT_EQ(t.latitude, c.lat) << c.latitude;
        EXPECT_EQ(t.longitude, c.lon) << c.longitude;
    }
}

TEST(GpsHeader, SecondsSinceTheEpochAsDates)
{
    struct Case {
        uint32_t seconds;
        const char* text;
        int result;
    };
    // Day 365 falls on October 9 because February 29, 1996 lies in between. From 3162931200 on the
    // result is -1 and the date stays at 2096-1-1, while the time of day still follows the
    // seconds: 4294967295 modulo 86400 is 23295, or 6:28:15.
    const Case cases[] = {
        {86399, "1995-10-10_23-59-59", 0},
        {86400, "1995-10-11_0-0-0", 0},
        {31536000, "1996-10-9_0-0-0", 0},  // 1996 is a leap year
        {871785300, "2023-5-26_2-35-0", 0},
        {3162931199u, "2095-12-31_23-59-59", 0},  // the last second shown as itself
        {3162931200u, "2096-1-1_0-0-0", -1},
        {4294967295u, "2096-1-1_6-28-15", -1},
    };
    for (const Case& c : cases) {
        GpsDateTime t;
        EXPECT_EQ(secondsToDateTime(c.seconds, &t), c.result) << c.seconds;
        EXPECT_EQ(gpsDateTimeText(t), c.text) << c.seconds;
    }
    // 2000 is divisible by 400 and so a leap year; 2100 is divisible by 100 only and is not.
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_FALSE(isLeapYear(2100));
    EXPECT_TRUE(isLeapYear(2024));
}

// Exposure is the end time minus the start time in microseconds. Equal seconds with 499 against
// 500 give -1; 8200 - 1000 = 7200 seconds plus 250000 give 7200250000.
TEST(GpsHeader, ExposureIsSignedAndDoesNotWrap)
{
    EXPECT_EQ(Buffer().put(18, 100, 4).put(22, 500, 3).put(26, 100, 4).put(30, 499, 3).texts().exposure,
              "exposure  : -1");
    // Two hours: beyond what 32 bits of microseconds hold.
    EXPECT_EQ(Buffer().put(18, 1000, 4).put(26, 8200, 4).put(30, 250000, 3).texts().exposure, "exposure  : 7200250000");
}

TEST(GpsHeader, RawDataBlock)
{
    struct Case {
        const char* name;
        Buffer buffer;
        QString text;
    };
    std::vector<Case> cases;
    cases.push_back({"a word at 34", Buffer().raw(34, "HELLO", 5), "HELLO"});
    cases.push_back({"the later block wins", Buffer().raw(34, "FIRST", 5).raw(200, "SECOND", 6), "SECOND"});
    // The explicit size 5 is needed: built from the bare literal, the string would end at its zero
    // byte and the bytes after it would never reach the buffer.
    cases.push_back({"cut at a zero byte", Buffer().raw(34, std::string("AB\0CD", 5), 5), "AB"});
    cases.push_back({"reaching byte 1023 is too long", Buffer().raw(1000, "x", 16), ""});
    // The text starts at 1008, so 15 bytes end at 1022. One byte more would touch byte 1023, which
    // the case above shows is refused.
    cases.push_back({"just fits", Buffer().raw(1000, "fits", 15), "fits"});
    cases.push_back({"zero length", Buffer().raw(34, "", 0), ""});
    // Start and length added in 32 bits would wrap, 42 + 0xFFFFFFFF = 41, and look as if the block
    // fitted. The expected empty text rules that out.
    cases.push_back({"huge length", Buffer().raw(34, "x", 0xFFFFFFFFu), ""});
    cases.push_back({"marker at the last start", Buffer().raw(1016, "", 0), ""});
    // The four bytes after the a encode one character above U+FFFF. It is dropped whole, and its
    // neighbours stay.
    cases.push_back({"outside the plane left out", Buffer().raw(40, "a\xF0\x9F\x94\xADz", 6), "az"});
    cases.push_back({"invalid UTF-8 kept as a replacement", Buffer().raw(40, "a\xFFz", 3), QString("a\uFFFDz")});
    for (const Case& c : cases)
        EXPECT_EQ(c.buffer.texts().rawData, "Raw Data  : \n" + c.text) << c.name;
    // The marker's last start is 1020, so its length bytes would lie past the buffer.
    Buffer edge;
    const uint8_t marker[4] = {0x11, 0x22, 0x33, 0x66};
    std::memcpy(&edge.b[1020], marker, 4);
    EXPECT_EQ(edge.texts().rawData, "Raw Data  : \n");
}

// The epoch day has number 2450000, so days since the epoch are a plain difference: 2000-1-1 is
// 1544 days later.
TEST(GpsTool, UtcSecondsAndWhatSetUtcSends)
{
    EXPECT_EQ(julianDay(1995, 10, 10), 2450000);
    EXPECT_EQ(julianDay(2000, 1, 1), 2451544);
    EXPECT_EQ(gpsTool::utcToSeconds(2023, 5, 26, 2, 35, 0), 871785300.0);
    EXPECT_EQ(gpsTool::utcToSeconds(1995, 10, 10, 0, 0, 0), 0.0);
    EXPECT_EQ(gpsTool::utcToSeconds(1995, 10, 11, 0, 0, 0), 86400.0);
    // An hour beyond 23 is not refused but simply counted: 25 * 3600 = 90000.
    EXPECT_EQ(gpsTool::utcToSeconds(1995, 10, 10, 25, 0, 0), 90000.0);

    struct Case {
        int year, month, day, exposure;
        const char* unit;
        bool sent;
        uint32_t seconds, exposureUs;
    };
    // 4294 seconds are 4294000000 microseconds, just under 4294967296, while 4295 seconds pass it.
    // A refused row expects no value at all, so its two zeros are not compared.
    const Case cases[] = {
        {2023, 5, 26, 20, "us", true, 871785300, 20},
        {2023, 5, 26, 20, "ms", true, 871785300, 20000},
        {2023, 5, 26, 20, "s", true, 871785300, 20000000},
        {2023, 5, 26, 4294, "s", true, 871785300, 4294000000u},
        {2023, 5, 26, 4295, "s", false, 0, 0},  // beyond 32 bits of microseconds
        {1995, 10, 9, 20, "us", false, 0, 0},   // before the epoch
        {2137, 1, 1, 20, "us", false, 0, 0},    // beyond 32 bits of seconds
    };
    for (const Case& c : cases) {
        const auto t = slaveModeTime(c.year, c.month, c.day, c.year == 2023 ? 2 : 0, c.year == 2023 ? 35 : 0, 0,
                                     c.exposure, c.unit);
        ASSERT_EQ(t.has_value(), c.sent) << c.year << " " << c.exposure << c.unit;
        if (t) {
            EXPECT_EQ(t->seconds, c.seconds);
            EXPECT_EQ(t->exposureUs, c.exposureUs);
        }
    }
}

TEST(GpsHeader, LiveRefillSkipsAFrameWhileTheDisplayCopies)
{
    IxState s;
    ASSERT_TRUE(s.frameHeader.allocate(kGpsHeadBufferBytes));
    std::memset(s.frameHeader.get(), 0x55, s.frameHeader.bytes());
    const std::vector<uint8_t> frame(100, 0x11);
    {
        std::lock_guard<std::mutex> busy(frameHeaderMutex);
        // The refill runs on a second thread because a std::mutex must not be tried again by the
        // thread that holds it. It has to give up with false instead of waiting, or join would
        // never return while busy is held.
        std::thread live([&] { EXPECT_FALSE(refillLiveFrameHead(s, frame.data(), frame.size())); });
        live.join();
        EXPECT_EQ(s.frameHeader.get()[0], 0x55);
    }
    ASSERT_TRUE(refillLiveFrameHead(s, frame.data(), frame.size()));
    EXPECT_EQ(s.frameHeader.get()[99], 0x11);
    EXPECT_EQ(s.frameHeader.get()[100], 0) << "the rest of the head is cleared";
    EXPECT_EQ(s.frameHeader.get()[1023], 0);
}

// The tool reads the global ix, so the test resets it before and after to keep this head and the
// busy flag away from other tests.
TEST(GpsTool, TheSlotShowsOneCopiedHeadAsPlainTextAndFreesTheNextRefill)
{
    ix.reset();
    ASSERT_TRUE(ix.frameHeader.allocate(kGpsHeadBufferBytes));
    Buffer head;
    head.put(0, 41, 4).raw(50, "<b>7</b>", 8);
    std::memcpy(ix.frameHeader.get(), head.b.data(), head.b.size());
    ix.gpsHeadBusy = 1;  // the live thread waits for this head to be read

    gpsTool tool;
    tool.updateGPSInfo();
    EXPECT_EQ(ix.gpsHeadBusy.load(), 0);
    EXPECT_EQ(tool.ui->label_GPSInfoSeq->text(), "seqNumber : 41");
    // Text the camera sends is shown as it stands, never as markup.
    EXPECT_EQ(tool.ui->label_GPSRawData->text(), "Raw Data  : \n<b>7</b>");
    // The raw data label is appended by hand to the labels found in the group box. The format is
    // checked on each one because text() returns the same string whether a label would draw it as
    // markup or not.
    const QList<QLabel*> labels = tool.ui->groupBox_GPSInfo->findChildren<QLabel*>() << tool.ui->label_GPSRawData;
    EXPECT_EQ(labels.size(), 15);
    for (const QLabel* l : labels)
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << qPrintable(l->objectName());
    ix.reset();
}

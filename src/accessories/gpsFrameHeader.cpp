/*
 * Decodes the GPS header at the start of a frame and turns it into display texts. gpsInfoTexts
 * drives the path: parseGpsFrameHeader picks the fields out of the bytes, and the helpers convert
 * coordinates, seconds and exposure. Times count seconds from 10 October 1995, in
 * secondsToDateTime and in its counterpart gpsUtcToSeconds alike. The raw text behind the header
 * is searched for separately and needs a larger buffer than the fields do.
 */
#include "accessories/gpsFrameHeader.h"

#include <QByteArray>
#include <QChar>

#include <cmath>
#include <cstring>

namespace {

// Reads big-endian whatever the host's byte order: 01 02 03 gives 66051. The width may be at most
// 4, or the first bytes are shifted out.
uint32_t be(const uint8_t* p, int width)
{
    uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

constexpr uint16_t gpsEpoch[6] = {1995, 10, 10, 0, 0, 0};  // year, month, day, hour, minute, second
constexpr int kLastYearAfterEpoch = 100;                   // 2095 is the last year a date reaches
// Twelve lengths for a common year, then twelve for a leap year, so adding 12 to the index selects
// the leap row.
const uint8_t kMonthDays[24] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31,
                                31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const uint8_t kRawMarker[4] = {0x11, 0x22, 0x33, 0x66};

bool negativeCoordinate(uint32_t v)
{
    // A leading decimal digit of 1 marks the negative side. Values of 2^31 and above turn negative
    // in the cast and count as positive coordinates.
    return int32_t(v) > 1000000000;
}

}  // namespace

GpsFrameHeader parseGpsFrameHeader(const uint8_t* p)
{
    // Reads up to byte 43 without a length check, so the caller must supply at least 44 bytes.
    // Bytes 4, 17 and 25 are skipped.
    GpsFrameHeader h;
    h.seqNumber = be(p + 0, 4);
    h.width = uint16_t(be(p + 5, 2));
    h.height = uint16_t(be(p + 7, 2));
    h.latitude = be(p + 9, 4);
    h.longitude = be(p + 13, 4);
    h.start_sec = be(p + 18, 4);
    h.start_us = be(p + 22, 3);
    h.end_sec = be(p + 26, 4);
    h.end_us = be(p + 30, 3);
    h.now_flag = uint8_t((p[33] >> 4) & 0x3);
    h.now_sec = be(p + 34, 4);
    h.now_us = be(p + 38, 3);
    h.pps = be(p + 41, 3);
    return h;
}

double gpsLatitudeDegrees(uint32_t v)
{
    // After the sign digit come two digits of degrees, two of minutes and five of minute fraction:
    // 1395430000 is 39 degrees 54.3 minutes, negative, so -39.905.
    const double deg = double((v % 1000000000u) / 10000000u);
    const double minutes = double((v % 10000000u) / 100000u) + double(v % 100000u) / 100000.0;
    const double value = deg + minutes / 60.0;
    return negativeCoordinate(v) ? -value : value;
}

double gpsLongitudeDegrees(uint32_t v)
{
    // Longitude has three degree digits and one fraction digit fewer: 116233000 is 116 degrees
    // 23.3 minutes, or 116.388333.
    const double deg = double((v % 1000000000u) / 1000000u);
    const double minutes = double((v % 1000000u) / 10000u) + double(v % 10000u) / 10000.0;
    const double value = deg + minutes / 60.0;
    return negativeCoordinate(v) ? -value : value;
}

int64_t gpsExposureMicros(const GpsFrameHeader& h)
{
    // Widened to signed 64 bits before subtracting, so an end before the start gives a negative
    // number instead of wrapping.
    return (int64_t(h.end_sec) - int64_t(h.start_sec)) * 1000000 + int64_t(h.end_us) - int64_t(h.start_us);
}

bool isLeapYear(int year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int secondsToDateTime(uint32_t s, GpsDateTime* r)
{
    r->year = gpsEpoch[0];
    r->month = gpsEpoch[1];
    r->day = gpsEpoch[2];
    r->hour = uint16_t((s / 3600) % 24 + gpsEpoch[3]);
    r->minute = uint16_t((s / 60) % 60 + gpsEpoch[4]);
    r->second = uint16_t(s % 60 + gpsEpoch[5]);
    // An epoch with a time of day would carry here; midnight never does.
    if (r->second > 59) {
        r->minute += 1;
        r->second %= 60;
    }
    if (r->minute > 59) {
        r->hour += 1;
        r->minute %= 60;
    }
    uint32_t days = s / 86400;
    if (r->hour > 23) {
        r->hour %= 24;
        days += 1;
    }
    uint32_t day = r->day;
    // Walks the calendar day by day: 22 days from 10 October passes the 31st and ends on 1
    // November.
    for (uint32_t i = 0; i < days; ++i) {
        ++day;
        const int leap = isLeapYear(r->year) ? 12 : 0;
        if (day > kMonthDays[r->month - 1 + leap]) {
            day = 1;
            if (++r->month > 12) {
                r->month = 1;
                if (++r->year - gpsEpoch[0] > kLastYearAfterEpoch) {
                    // On failure the result holds 1 January 2096 with the time of day already
                    // computed.
                    r->day = 1;
                    return -1;
                }
            }
        }
    }
    r->day = uint16_t(day);
    return 0;
}

QString gpsDateTimeText(const GpsDateTime& t)
{
    // Numbers are not zero-padded: the epoch reads "1995-10-10_0-0-0".
    return QStringLiteral("%1-%2-%3_%4-%5-%6")
        .arg(t.year)
        .arg(t.month)
        .arg(t.day)
        .arg(t.hour)
        .arg(t.minute)
        .arg(t.second);
}

int64_t julianDay(int y, int m, int d)
{
    // January and February count as months 13 and 14 of the previous year, which puts the leap day
    // at the year's end.
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    const bool julian = y < 1582 || (y == 1582 && m < 10) || (y == 1582 && m == 10 && d <= 14);
    const int64_t b = julian ? -2 : int64_t(y / 400) - int64_t(y / 100);
    // For 10 October 1995: 336 + 728673 - 15 + 1720996.5 + 10 = 2450000.5, truncated to 2450000.
    const double sum =
        std::trunc(30.6001 * double(m + 1)) + std::trunc(365.25 * double(y)) + double(b) + 1720996.5 + double(d);
    return int64_t(std::trunc(sum));
}

double gpsUtcToSeconds(int y, int m, int d, int h, int mi, int s)
{
    // 2450000 is the epoch's day number, so the epoch gives 0 and 01:00 the next day gives 90000.
    return double(julianDay(y, m, d) - 2450000) * 24.0 * 3600.0 + double(h) * 3600.0 + double(mi) * 60.0 + double(s);
}

QString gpsRawDataText(const uint8_t* buf, size_t bytes)
{
    if (bytes < kGpsHeadBufferBytes)
        return QString();
    int p = -1;
    // The search does not stop at a hit, so the last marker wins.
    for (int i = 34; i <= 1020; ++i)
        if (std::memcmp(buf + i, kRawMarker, 4) == 0)
            p = i;
    if (p < 0 || p + 8 > 1024)
        return QString();
    const uint64_t length = be(buf + p + 4, 4);
    // Added in 64 bits, so a huge length cannot wrap past the test. With the marker at 100, at
    // most 915 bytes are accepted.
    if (length == 0 || uint64_t(p) + 8 + length > 1023)
        return QString();
    const char* text = reinterpret_cast<const char*>(buf + p + 8);
    // The text ends at the first NUL, even if the stated length is longer.
    const size_t n = strnlen(text, size_t(length));
    const QString decoded = QString::fromUtf8(text, int(n));
    // Units that do not stand for a character of their own (both halves of a
    // surrogate pair) are left out.
    QString kept;
    kept.reserve(decoded.size());
    for (const QChar c : decoded)
        if (!c.isSurrogate())
            kept.append(c);
    return kept;
}

GpsInfoTexts gpsInfoTexts(const uint8_t* buf, size_t bytes)
{
    GpsInfoTexts t;
    if (bytes < kGpsFrameHeaderBytes)
        return t;
    const GpsFrameHeader h = parseGpsFrameHeader(buf);
    GpsDateTime start, end, now;
    // The return value is not used, so a time beyond 2095 is shown as 2096-1-1.
    secondsToDateTime(h.start_sec, &start);
    secondsToDateTime(h.end_sec, &end);
    secondsToDateTime(h.now_sec, &now);
    t.flag = QStringLiteral("now_flag  : ") + QString::number(h.now_flag);
    t.pps = QStringLiteral("pps       : ") + QString::number(h.pps);
    // Shown as signed: 0xFFFFFFFF reads -1.
    t.seq = QStringLiteral("seqNumber : ") + QString::number(int32_t(h.seqNumber));
    t.width = QStringLiteral("width     : ") + QString::number(h.width);
    t.height = QStringLiteral("height    : ") + QString::number(h.height);
    t.latitude = QStringLiteral("latitude  : ") + QString::number(gpsLatitudeDegrees(h.latitude), 'f', 6);
    t.longitude = QStringLiteral("longitude : ") + QString::number(gpsLongitudeDegrees(h.longitude), 'f', 6);
    t.startSec = QStringLiteral("start_sec : ") + gpsDateTimeText(start);
    t.startUs = QStringLiteral("start_us  : ") + QString::number(h.start_us);
    t.endSec = QStringLiteral("end_sec   : ") + gpsDateTimeText(end);
    t.endUs = QStringLiteral("end_us    : ") + QString::number(h.end_us);
    t.nowSec = QStringLiteral("now_sec   : ") + gpsDateTimeText(now);
    t.nowUs = QStringLiteral("now_us    : ") + QString::number(h.now_us);
    t.exposure = QStringLiteral("exposure  : ") + QString::number(gpsExposureMicros(h));
    // With a buffer long enough only for the header, the label stands alone, as gpsRawDataText
    // returns an empty string.
    t.rawData = QStringLiteral("Raw Data  : \n") + gpsRawDataText(buf, bytes);
    return t;
}

/*
 * Writes GPS data into frame buffers and supplies the time for it. GpsClock gives the current
 * time, the two angle encoders turn degrees into decimal-coded integers, and writeGpsHead and
 * writeGpsRawBlock check the buffer before they store big-endian fields through put. Time
 * conversions end in gpsTimeFromUnixMicros, which does the clamping. Only GpsClock holds state,
 * guarded by its mutex.
 */
#include "simGps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kavrin_sim {

namespace {

// Fills from the last byte backwards and drops bits above the width: 0x1234 in 2 bytes is stored
// as 12 34.
void put(uint8_t* p, uint64_t v, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = uint8_t(v & 0xFF);
        v >>= 8;
    }
}

// Degrees, whole minutes and the minute's fraction in `fractionDigits` digits,
// carried so that rounding never gives 60 minutes.
uint32_t encodeAngle(double degrees, uint32_t degreeWeight, uint32_t minuteWeight, double maxDegrees)
{
    if (!std::isfinite(degrees))
        degrees = 0;
    const bool negative = degrees < 0;
    const double a = std::min(std::fabs(degrees), maxDegrees);
    // Rounding the whole angle before splitting it lets a carry run through minutes and degrees.
    // Latitude -12.5 gives 75000000 units, so 750 minutes, or 12 degrees and 30 minutes:
    // 123000000, and 1123000000 with the sign digit.
    const uint64_t units = uint64_t(std::llround(a * 60.0 * minuteWeight));  // in fractions of a minute
    const uint64_t minutes = units / minuteWeight;
    const uint64_t fraction = units % minuteWeight;
    const uint64_t deg = minutes / 60;
    const uint64_t v = deg * degreeWeight + (minutes % 60) * minuteWeight + fraction;
    // The clamp to maxDegrees keeps v below the sign digit. A negative angle that rounds to zero
    // gets no sign.
    return uint32_t((negative && v != 0 ? 1000000000ull : 0ull) + v);
}

}  // namespace

GpsTime gpsTimeFromUnixMicros(int64_t unixMicros)
{
    const int64_t micros = unixMicros - kGpsEpochUnixSeconds * 1000000;
    GpsTime t;
    if (micros <= 0)
        return t;
    const int64_t s = micros / 1000000;
    if (s > int64_t(UINT32_MAX)) {
        t.seconds = UINT32_MAX;
        t.microseconds = 999999;
        return t;
    }
    t.seconds = uint32_t(s);
    t.microseconds = uint32_t(micros % 1000000);
    return t;
}

GpsTime gpsTimeAdd(GpsTime t, int64_t micros)
{
    // 10 s and 900000 us plus 200000 us make 11100000 us, so 11 s and 100000 us. A sum below zero
    // becomes zero.
    const int64_t total = int64_t(t.seconds) * 1000000 + t.microseconds + micros;
    return gpsTimeFromUnixMicros(total + kGpsEpochUnixSeconds * 1000000);
}

uint32_t encodeGpsLatitude(double degrees)
{
    return encodeAngle(degrees, 10000000u, 100000u, 90.0);
}

uint32_t encodeGpsLongitude(double degrees)
{
    return encodeAngle(degrees, 1000000u, 10000u, 180.0);
}

bool writeGpsHead(uint8_t* frame, size_t bytes, const GpsHead& h)
{
    if (!frame || bytes < kGpsHeadBytes)
        return false;
    put(frame + 0, h.sequence, 4);
    put(frame + 5, h.width, 2);
    put(frame + 7, h.height, 2);
    put(frame + 9, encodeGpsLatitude(h.latitude), 4);
    put(frame + 13, encodeGpsLongitude(h.longitude), 4);
    put(frame + 18, h.start.seconds, 4);
    put(frame + 22, h.start.microseconds, 3);
    put(frame + 26, h.end.seconds, 4);
    put(frame + 30, h.end.microseconds, 3);
    frame[33] = uint8_t((frame[33] & ~0x30) | ((h.flag & 0x3) << 4));
    put(frame + 34, h.now.seconds, 4);
    put(frame + 38, h.now.microseconds, 3);
    put(frame + 41, h.pps & 0xFFFFFF, 3);
    return true;
}

bool writeGpsRawBlock(uint8_t* frame, size_t bytes, size_t offset, const std::string& text)
{
    // The reader takes text that ends before the head's last byte.
    const size_t end = offset + 8 + text.size();
    if (!frame || text.empty() || offset < 34 || end > kGpsFrameHeadBytes - 1 || end > bytes)
        return false;
    static const uint8_t kMarker[4] = {0x11, 0x22, 0x33, 0x66};
    std::memcpy(frame + offset, kMarker, 4);
    // The length counts the text alone, not the 8 bytes of marker and length.
    put(frame + offset + 4, text.size(), 4);
    std::memcpy(frame + offset + 8, text.data(), text.size());
    return true;
}

std::string gpsRawSentence(const GpsTime& t, double latitude, double longitude)
{
    // The GPS epoch falls on midnight UTC, so the remainder is the time of day: 3661 prints as
    // 010101.
    const uint32_t daySeconds = t.seconds % 86400;
    const double lat = std::fabs(latitude), lon = std::fabs(longitude);
    char body[128];
    std::snprintf(body, sizeof body, "GPGGA,%02u%02u%02u.%02u,%02d%07.4f,%c,%03d%07.4f,%c,1,08,0.9,545.4,M,46.9,M,,",
                  daySeconds / 3600, daySeconds / 60 % 60, daySeconds % 60, t.microseconds / 10000, int(lat),
                  (lat - int(lat)) * 60.0, latitude < 0 ? 'S' : 'N', int(lon), (lon - int(lon)) * 60.0,
                  longitude < 0 ? 'W' : 'E');
    // The NMEA checksum is the XOR of the characters between the dollar sign and the asterisk.
    uint8_t sum = 0;
    for (const char* c = body; *c; ++c)
        sum ^= uint8_t(*c);
    char line[160];
    std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, sum);
    return line;
}

GpsTime GpsClock::now() const
{
    {
        std::lock_guard<std::mutex> lock(m_);
        if (slave_) {
            // The steady clock measures the elapsed time, so changes to the system clock do not
            // disturb slave time.
            const auto since = std::chrono::steady_clock::now() - slaveSetAt_;
            GpsTime t;
            t.seconds = slaveSeconds_;
            return gpsTimeAdd(t, std::chrono::duration_cast<std::chrono::microseconds>(since).count());
        }
    }
    const auto sinceUnix = std::chrono::system_clock::now().time_since_epoch();
    return gpsTimeFromUnixMicros(std::chrono::duration_cast<std::chrono::microseconds>(sinceUnix).count());
}

void GpsClock::setSlaveTime(uint32_t seconds)
{
    // Seconds and set time change under one lock, so now() never pairs new seconds with an old
    // start. Nothing clears slave_, so the clock stays in slave mode.
    std::lock_guard<std::mutex> lock(m_);
    slave_ = true;
    slaveSeconds_ = seconds;
    slaveSetAt_ = std::chrono::steady_clock::now();
}

}  // namespace kavrin_sim

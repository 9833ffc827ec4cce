#pragma once
// The GPS head that cameras with the GPS control put at the start of every
// frame, and the raw data block of live frames: plain functions on a frame
// buffer, so they can be checked without a camera.
//
// Head layout (bytes, big-endian, unsigned): 0 sequence number (4), 5 width (2),
// 7 height (2), 9 latitude (4), 13 longitude (4), 18 start seconds (4),
// 22 start microseconds (3), 26 end seconds (4), 30 end microseconds (3),
// 33 flag in bits 4 and 5, 34 current seconds (4), 38 current microseconds (3),
// 41 PPS count (3). Seconds count from 1995-10-10 00:00:00 UTC. Bytes 4, 17
// and 25 and the other bits of byte 33 are left as the frame had them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace kavrin_sim {

constexpr size_t kGpsHeadBytes = 44;
// The frame head the program copies for its GPS display; the raw block lies inside.
constexpr size_t kGpsFrameHeadBytes = 1024;
// Unix time of the GPS epoch, 1995-10-10 00:00:00 UTC.
constexpr int64_t kGpsEpochUnixSeconds = 813283200;

struct GpsTime {
    uint32_t seconds = 0;       // since the GPS epoch
    uint32_t microseconds = 0;  // 0 to 999999
};

// Microseconds since the Unix epoch as GPS time (clamped to the 32-bit range).
GpsTime gpsTimeFromUnixMicros(int64_t unixMicros);
// A GPS time plus a signed number of microseconds.
GpsTime gpsTimeAdd(GpsTime t, int64_t micros);

// Degrees in the head's decimal coding: sign digit (1 negative), degrees,
// whole minutes, then the fraction of the minute (five digits for the
// latitude, four for the longitude).
uint32_t encodeGpsLatitude(double degrees);
uint32_t encodeGpsLongitude(double degrees);

struct GpsHead {
    uint32_t sequence = 0;
    uint16_t width = 0, height = 0;
    double latitude = 0, longitude = 0;
    GpsTime start, end, now;
    uint8_t flag = 0;  // 0 to 3
    uint32_t pps = 0;  // 24 bits kept
};

// Writes the head into the first 44 bytes; false (frame untouched) when the
// frame is shorter.
bool writeGpsHead(uint8_t* frame, size_t bytes, const GpsHead& head);

// Writes the raw block (marker 11 22 33 66, big-endian length, text) at
// `offset`; false (frame untouched) when it would not end before byte 1023 of
// the frame head or past the frame.
bool writeGpsRawBlock(uint8_t* frame, size_t bytes, size_t offset, const std::string& text);

// An NMEA position sentence for the raw block.
std::string gpsRawSentence(const GpsTime& t, double latitude, double longitude);

// The GPS time of a device: UTC from the system clock, or, once a slave-mode
// time was sent, counted on from that time.
class GpsClock {
public:
    GpsTime now() const;
    void setSlaveTime(uint32_t seconds);

private:
    mutable std::mutex m_;  // the slave-mode time and when it was set
    bool slave_ = false;
    uint32_t slaveSeconds_ = 0;
    std::chrono::steady_clock::time_point slaveSetAt_ {};
};

}  // namespace kavrin_sim

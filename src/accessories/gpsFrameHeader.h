#pragma once
// The GPS head at the start of a GPS camera's frame and the calendar
// arithmetic of the GPS tool, as plain functions on bytes and numbers.
// Times count seconds from 1995-10-10 00:00:00.

#include <QString>

#include <cstddef>
#include <cstdint>

// Bytes the acquisition side copies per frame, and the head inside them.
constexpr size_t kGpsHeadBufferBytes = 1024;
constexpr size_t kGpsFrameHeaderBytes = 44;

// Bytes 0 to 43 of the frame head, big-endian fields as the camera writes them.
struct GpsFrameHeader {
    uint32_t seqNumber = 0;
    uint16_t width = 0, height = 0;
    uint32_t latitude = 0, longitude = 0;  // decimal-coded, see gpsLatitudeDegrees
    uint32_t start_sec = 0, start_us = 0;
    uint32_t end_sec = 0, end_us = 0;
    uint8_t now_flag = 0;  // bits 4 and 5 of byte 33
    uint32_t now_sec = 0, now_us = 0;
    uint32_t pps = 0;
};

GpsFrameHeader parseGpsFrameHeader(const uint8_t* head);

// Degrees of the decimal-coded fields; a field above 1,000,000,000 (as a
// signed number) is negative.
double gpsLatitudeDegrees(uint32_t v);
double gpsLongitudeDegrees(uint32_t v);

// Exposure in microseconds from the start and end times, in signed 64-bit
// arithmetic (an end before the start gives a negative value).
int64_t gpsExposureMicros(const GpsFrameHeader& h);

struct GpsDateTime {
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool isLeapYear(int year);
// Fills the date of `seconds` after the epoch; -1 (the date where it stopped)
// past the end of 2095, else 0.
int secondsToDateTime(uint32_t seconds, GpsDateTime* out);
// "yyyy-m-d_h-m-s" without leading zeros.
QString gpsDateTimeText(const GpsDateTime& t);

// Julian day number at 0 h with the .5 dropped (2,450,000 for 1995-10-10).
int64_t julianDay(int year, int month, int day);
// Seconds since the epoch (negative before it); fields beyond their calendar
// range simply add.
double gpsUtcToSeconds(int year, int month, int day, int hour, int minute, int second);

// The raw-data text of the frame head: the last block of marker 11 22 33 66
// with a big-endian length, cut at a zero byte, UTF-8 with characters outside
// the Basic Multilingual Plane left out; empty when there is none that fits.
QString gpsRawDataText(const uint8_t* buffer, size_t bytes);

// The fifteen label texts of the GPS tool for one head, in the order of the
// labels the tool fills.
struct GpsInfoTexts {
    QString flag, pps, seq, width, height, latitude, longitude, startSec, startUs, endSec, endUs, nowSec, nowUs,
        exposure, rawData;
};
GpsInfoTexts gpsInfoTexts(const uint8_t* buffer, size_t bytes);

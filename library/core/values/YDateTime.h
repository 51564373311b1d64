#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// The time-of-day part of a YDateTime; parsed and formatted on its own by the time texts.
struct YTimeOfDay
{
    int8_t hour = 0;         // 0 to 23
    int8_t minute = 0;       // 0 to 59
    int8_t second = 0;       // 0 to 59
    int32_t microsecond = 0; // 0 to 999,999

    bool operator==(const YTimeOfDay&) const = default;
};

// The calendar-date part of a YDateTime; parsed and formatted on its own by the date texts.
struct YCalendarDate
{
    int16_t year = 1980; // 1 and later
    int8_t month = 1;    // 1 to 12
    int8_t day = 1;      // 1 to 31

    bool operator==(const YCalendarDate&) const = default;
};

// A calendar time stamp: date and time of day with microseconds, proleptic Gregorian calendar,
// no time zone. File times arrive in it, presets compare file stamps through GetTimestamp, and
// its text form is "2024-01-29 12:05:09". A plain value, usable on any thread.
class YDateTime : public YTimeOfDay, public YCalendarDate
{
public:
    static constexpr int64_t kSecondsPerDay = 86'400;
    static constexpr int64_t kMicrosecondsPerSecond = 1'000'000;
    static constexpr int64_t kMicrosecondsPerDay = kSecondsPerDay * kMicrosecondsPerSecond;
    // Seconds from 0001-01-01 00:00:00 to 1970-01-01 00:00:00, the start of system file times.
    static constexpr int64_t kUnixEpochSeconds = 62'135'596'800;

    // 1980-01-01 00:00:00.
    YDateTime() = default;
    YDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
              int microsecond = 0);
    YDateTime(const YCalendarDate& date, const YTimeOfDay& time) : YTimeOfDay(time), YCalendarDate(date) {}

    // "12:05:09.5000" (the microseconds as a count, unpadded) or "12:05:09".
    YString FormatTime(bool withMicroseconds) const;
    // "2024-01-29".
    YString FormatDate() const;
    // "2024-01-29 12:05:09": the date, one space, the time without microseconds.
    YString ToString() const;

    // The parts of a text that the format scanner finds, over the defaults 00:00:00.0 and
    // 1980-01-01; a field that is not a number becomes 0 and ends the reading of that part.
    static YTimeOfDay ParseTime(const YString& text);
    static YCalendarDate ParseDate(const YString& text);
    // Date text and time text separated by a space, blanks around them ignored. Throws
    // YException "Invalid datetime format." when there is no space between them.
    static YDateTime Parse(const YString& text);

    // Microseconds since 0001-01-01 00:00:00; a month outside 1 to 12 counts as the nearer end.
    int64_t GetTimestamp() const;
    // Sets every field from seconds since 0001-01-01 00:00:00 (microseconds 0). Counts outside
    // 0001-01-01 to the end of year 32767 are held to those ends.
    void SetFromSeconds(int64_t seconds);

    // Greater than 0, divisible by 4, and not by 100 unless by 400.
    static bool IsLeapYear(int32_t year);

    bool operator==(const YDateTime&) const = default;
};

} // namespace corvale

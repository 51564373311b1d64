/*
 * Converts a calendar time stamp between its fields, its text form and a linear count from
 * 0001-01-01. Formatting and parsing go through the same templates, and ToString and Parse join
 * and split the date and time halves at a space. GetTimestamp and SetFromSeconds are the two
 * directions of the day arithmetic and share the month table and the leap-year rule, but the first
 * yields microseconds while the second takes whole seconds.
 */
#include "core/values/YDateTime.h"

#include "core/YException.h"
#include "core/strings/YFormatScanner.h"
#include "core/strings/YFormatter.h"

namespace corvale
{
namespace
{

constexpr const char* kTimeTemplate = "{0:02}:{1:02}:{2:02}.{3}";
constexpr const char* kTimeTemplateWithoutMicroseconds = "{0:02}:{1:02}:{2:02}";
constexpr const char* kDateTemplate = "{0:04}-{1:02}-{2:02}";

// Days before each month, in common and in leap years.
constexpr int32_t kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// 400 years hold 400 * 365 days plus 97 leap days (100 - 4 + 1); a century that does not end in a
// leap year holds 24 of them.
constexpr int64_t kDaysPer400Years = 146'097;
constexpr int64_t kDaysPer100Years = 36'524;
constexpr int64_t kDaysPer4Years = 1'461;
constexpr int64_t kDaysPerYear = 365;

// Days from 0001-01-01 to the first day of the year, divisions truncated toward zero.
constexpr int64_t DaysBeforeYear(int64_t year)
{
    // Counts the whole years already past: for 2024 that is 2023 years, 738,395 + 505 - 20 + 5 =
    // 738,885 days. Year 1 gives 0.
    const int64_t previous = year - 1;
    return kDaysPerYear * previous + previous / 4 - previous / 100 + previous / 400;
}

// The last second that the 16-bit year can hold: 32767-12-31 23:59:59.
constexpr int64_t kMaxSeconds = DaysBeforeYear(32'768) * YDateTime::kSecondsPerDay - 1;

} // namespace

YDateTime::YDateTime(int yearValue, int monthValue, int dayValue, int hourValue, int minuteValue,
                     int secondValue, int microsecondValue)
{
    // The fields belong to the two base classes, so they cannot stand in the initializer list. The
    // casts check no range: every value must already fit its field.
    year = static_cast<int16_t>(yearValue);
    month = static_cast<int8_t>(monthValue);
    day = static_cast<int8_t>(dayValue);
    hour = static_cast<int8_t>(hourValue);
    minute = static_cast<int8_t>(minuteValue);
    second = static_cast<int8_t>(secondValue);
    microsecond = microsecondValue;
}

bool YDateTime::IsLeapYear(int32_t yearValue)
{
    return yearValue > 0 && yearValue % 4 == 0 && (yearValue % 100 != 0 || yearValue % 400 == 0);
}

YString YDateTime::FormatTime(bool withMicroseconds) const
{
    if (withMicroseconds)
    {
        return YFormatter(kTimeTemplate)
            .AddInteger(hour)
            .AddInteger(minute)
            .AddInteger(second)
            .AddInteger(microsecond)
            .GetResult();
    }
    return YFormatter(kTimeTemplateWithoutMicroseconds)
        .AddInteger(hour)
        .AddInteger(minute)
        .AddInteger(second)
        .GetResult();
}

YString YDateTime::FormatDate() const
{
    return YFormatter(kDateTemplate).AddInteger(year).AddInteger(month).AddInteger(day).GetResult();
}

YString YDateTime::ToString() const
{
    YString text = FormatDate();
    text.Append(u' ');
    text.Append(FormatTime(false));
    return text;
}

YTimeOfDay YDateTime::ParseTime(const YString& text)
{
    YTimeOfDay time;
    YFormatScanner(kTimeTemplate, text)
        .GetInt8(time.hour)
        .GetInt8(time.minute)
        .GetInt8(time.second)
        .GetInteger(time.microsecond);
    return time;
}

YCalendarDate YDateTime::ParseDate(const YString& text)
{
    YCalendarDate date;
    YFormatScanner(kDateTemplate, text).GetInt16(date.year).GetInt8(date.month).GetInt8(date.day);
    return date;
}

YDateTime YDateTime::Parse(const YString& text)
{
    YString trimmed = text;
    // Trimming comes before the search, or a leading blank would be taken for the separator and
    // leave an empty date text.
    trimmed.TrimLeft();
    trimmed.TrimRight();
    int32_t space = -1;
    for (int32_t index = 0; index < trimmed.GetLength(); ++index)
    {
        if (trimmed.GetAt(index) == u' ')
        {
            space = index;
            break;
        }
    }
    if (space < 0)
        throw YException(YString::Literal("Invalid datetime format."), kErrorGeneral);
    // Only the first space splits; any further ones stay at the front of the time text.
    return YDateTime(ParseDate(trimmed.Left(space)),
                     ParseTime(trimmed.Mid(space + 1, trimmed.GetLength() - space - 1)));
}

int64_t YDateTime::GetTimestamp() const
{
    const int64_t y = year;
    // Held to 1 to 12 because it indexes the table; the field itself keeps its value. The day is
    // not held: April 31 counts as May 1.
    const int32_t m = month > 12 ? 12 : (month < 1 ? 1 : month);
    // For 2024-01-29: 738,885 days before the year, 0 before January and 28 before the day give
    // 738,913.
    const int64_t days = DaysBeforeYear(y) + kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0][m - 1] + day - 1;
    const int64_t secondOfDay = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    return days * kMicrosecondsPerDay + secondOfDay * kMicrosecondsPerSecond + microsecond;
}

void YDateTime::SetFromSeconds(int64_t seconds)
{
    // Before year 1 the calendar is undefined and beyond year 32767 the year does not fit.
    if (seconds < 0)
        seconds = 0;
    else if (seconds > kMaxSeconds)
        seconds = kMaxSeconds;

    microsecond = 0;
    const int64_t secondOfDay = seconds % kSecondsPerDay;
    hour = static_cast<int8_t>(secondOfDay / 3600);
    minute = static_cast<int8_t>((secondOfDay / 60) % 60);
    second = static_cast<int8_t>(secondOfDay % 60);

    // Split the day number into 400-, 100-, 4- and 1-year cycles. The last day of a 400-year
    // cycle and of a 4-year cycle is a leap day: it belongs to the last century or year of the
    // cycle, not to a fifth one.
    int64_t rest = seconds / kSecondsPerDay;
    // Day 738,913 is 5 cycles of 400 years (rest 8,428), no century, 5 cycles of 4 years (rest
    // 1,123) and 3 years (rest 28): year 2000 + 20 + 3 + 1 = 2024, January 29.
    const int64_t cycles400 = rest / kDaysPer400Years;
    rest %= kDaysPer400Years;
    int64_t cycles100 = rest / kDaysPer100Years;
    // Day 146,096, the last of a 400-year cycle, divides to exactly 4; held to 3 it becomes
    // December 31 of year 400.
    if (cycles100 == 4)
        cycles100 = 3;
    rest -= cycles100 * kDaysPer100Years;
    const int64_t cycles4 = rest / kDaysPer4Years;
    rest %= kDaysPer4Years;
    int64_t years = rest / kDaysPerYear;
    if (years == 4)
        years = 3;
    rest -= years * kDaysPerYear;

    const int32_t yearValue =
        static_cast<int32_t>(cycles400 * 400 + cycles100 * 100 + cycles4 * 4 + years + 1);
    const int32_t* before = kDaysBeforeMonth[IsLeapYear(yearValue) ? 1 : 0];
    int32_t monthIndex = 0;
    // The rest is now the day of the year counted from 0. In a leap year 59 reaches 31 but not 60,
    // so it is February 29. The bound of 11 keeps the index inside the twelve months.
    while (monthIndex < 11 && rest >= before[monthIndex + 1])
        ++monthIndex;

    year = static_cast<int16_t>(yearValue);
    month = static_cast<int8_t>(monthIndex + 1);
    day = static_cast<int8_t>(rest - before[monthIndex] + 1);
}

} // namespace corvale

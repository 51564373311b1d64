#include "core/values/YDateTime.h"
#include "core/YException.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace corvale
{
namespace
{

std::string ToAscii(const YString& text)
{
    std::string out;
    for (char16_t unit : text.ToU16String())
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

std::string Describe(const YDateTime& value)
{
    return ToAscii(value.FormatDate()) + " " + ToAscii(value.FormatTime(true));
}

TEST(YDateTimeTest, DefaultIsStartOf1980)
{
    const YDateTime value;
    EXPECT_EQ(value, YDateTime(1980, 1, 1));
    EXPECT_EQ(ToAscii(value.ToString()), "1980-01-01 00:00:00");
}

TEST(YDateTimeTest, FormatsPadDateAndTimeFields)
{
    struct Case
    {
        YDateTime value;
        const char* text;
        const char* timeWithMicroseconds;
    };
    const Case cases[] = {
        {YDateTime(2024, 1, 29, 12, 5, 9), "2024-01-29 12:05:09", "12:05:09.0"},
        {YDateTime(987, 12, 3, 0, 0, 0, 5000), "0987-12-03 00:00:00", "00:00:00.5000"},
        {YDateTime(1, 1, 1, 23, 59, 59, 999999), "0001-01-01 23:59:59", "23:59:59.999999"},
        {YDateTime(32767, 12, 31), "32767-12-31 00:00:00", "00:00:00.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToAscii(c.value.ToString()), c.text);
        EXPECT_EQ(ToAscii(c.value.FormatTime(true)), c.timeWithMicroseconds);
    }
}

TEST(YDateTimeTest, ParseFillsWhatItFindsOverDefaults)
{
    struct Case
    {
        const char* text;
        YDateTime expected;
    };
    const Case cases[] = {
        {"2024-01-29 12:05:09", YDateTime(2024, 1, 29, 12, 5, 9)},
        {"  2024-01-29 12:05:09 \t\n", YDateTime(2024, 1, 29, 12, 5, 9)},
        // The digits after the point are a count of microseconds, not a fraction.
        {"2024-01-29 12:05:09.5", YDateTime(2024, 1, 29, 12, 5, 9, 5)},
        {"2024-01-29 12:05:09.999999", YDateTime(2024, 1, 29, 12, 5, 9, 999999)},
        // Missing fields keep their defaults.
        {"2024 12:05", YDateTime(2024, 1, 1, 12, 5, 0)},
        {"2024-07 12", YDateTime(2024, 7, 1, 12, 0, 0)},
        // A field that is not a number becomes 0 and ends the reading of its part.
        {"2024-xx-29 12:yy:09", YDateTime(2024, 0, 1, 12, 0, 0)},
        {"x 12:05:09", YDateTime(0, 1, 1, 12, 5, 9)},
        // Only the first space divides date and time.
        {"2024-01-29 12:05 junk", YDateTime(2024, 1, 29, 12, 5, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const YDateTime parsed = YDateTime::Parse(YString(c.text));
        EXPECT_EQ(parsed, c.expected) << Describe(parsed);
    }
}

TEST(YDateTimeTest, ParseWithoutSpaceBetweenDateAndTimeThrows)
{
    for (const char* text : {"2024-01-29", "", "   ", "2024-01-29\t12:05:09", "  2024-01-29T12:05:09  "})
    {
        SCOPED_TRACE(text);
        try
        {
            YDateTime::Parse(YString(text));
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& error)
        {
            EXPECT_EQ(error.GetMessage(), "Invalid datetime format.");
            EXPECT_EQ(error.GetCode(), kErrorGeneral);
        }
    }
}

TEST(YDateTimeTest, PartsParseOnTheirOwn)
{
    EXPECT_EQ(YDateTime::ParseDate(YString("1999-12-31")), (YCalendarDate{1999, 12, 31}));
    EXPECT_EQ(YDateTime::ParseDate(YString("")), YCalendarDate{});
    EXPECT_EQ(YDateTime::ParseTime(YString("07:08")), (YTimeOfDay{7, 8, 0, 0}));
    EXPECT_EQ(YDateTime::ParseTime(YString("")), YTimeOfDay{});
}

TEST(YDateTimeTest, TextFormRoundTrips)
{
    const YDateTime values[] = {YDateTime(2024, 2, 29, 23, 59, 58, 123456), YDateTime(1, 1, 1),
                                YDateTime(987, 6, 5, 4, 3, 2, 1)};
    for (const YDateTime& value : values)
    {
        SCOPED_TRACE(Describe(value));
        const YString text = value.FormatDate() + " " + value.FormatTime(true);
        EXPECT_EQ(YDateTime::Parse(text), value);
    }
}

TEST(YDateTimeTest, TimestampCountsMicrosecondsFromYearOne)
{
    struct Case
    {
        YDateTime value;
        int64_t days;
        int64_t microsecondsOfDay;
    };
    const Case cases[] = {
        {YDateTime(1, 1, 1), 0, 0},
        {YDateTime(1, 1, 2), 1, 0},
        {YDateTime(1, 1, 1, 0, 0, 1, 7), 0, 1'000'007},
        {YDateTime(1, 12, 31, 23, 59, 59, 999'999), 364, 86'399'999'999},
        {YDateTime(2, 1, 1), 365, 0},
        {YDateTime(5, 1, 1), 4 * 365 + 1, 0}, // year 4 is a leap year
        {YDateTime(1970, 1, 1), 719'162, 0},
        // 2000 is a leap year (divisible by 400), 1900 is not (divisible by 100).
        {YDateTime(2000, 2, 28), 730'177, 0},
        {YDateTime(2000, 3, 1), 730'179, 0},
        {YDateTime(1900, 3, 1), 693'654, 0},
        {YDateTime(2024, 1, 29, 12, 5, 9), 738'913, (12 * 3600 + 5 * 60 + 9) * 1'000'000LL},
        // Months outside 1 to 12 count as the nearer end.
        {YDateTime(2023, 13, 1), 738'854, 0},
        {YDateTime(2023, 0, 1), 738'520, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Describe(c.value));
        EXPECT_EQ(c.value.GetTimestamp(), c.days * YDateTime::kMicrosecondsPerDay + c.microsecondsOfDay);
    }
    EXPECT_EQ(YDateTime(1970, 1, 1).GetTimestamp(),
              YDateTime::kUnixEpochSeconds * YDateTime::kMicrosecondsPerSecond);
}

TEST(YDateTimeTest, SetFromSecondsGivesTheCalendarDate)
{
    const YDateTime dates[] = {
        YDateTime(1, 1, 1),
        YDateTime(1, 12, 31, 23, 59, 59),
        YDateTime(4, 12, 31),
        YDateTime(100, 12, 31),
        YDateTime(400, 12, 31, 12),
        YDateTime(401, 1, 1),
        YDateTime(1900, 2, 28),
        YDateTime(1900, 3, 1),
        YDateTime(1970, 1, 1),
        YDateTime(2000, 2, 29, 6, 7, 8),
        YDateTime(2020, 12, 31),
        YDateTime(2021, 1, 1),
        YDateTime(2024, 1, 29, 12, 5, 9),
        YDateTime(32767, 12, 31, 23, 59, 59),
    };
    for (const YDateTime& expected : dates)
    {
        SCOPED_TRACE(Describe(expected));
        YDateTime value(1999, 9, 9, 9, 9, 9, 9);
        value.SetFromSeconds(expected.GetTimestamp() / YDateTime::kMicrosecondsPerSecond);
        EXPECT_EQ(value, expected) << Describe(value);
    }

    // Every day of four centuries around 2000 goes there and back.
    const int64_t first = YDateTime(1799, 1, 1).GetTimestamp() / YDateTime::kMicrosecondsPerDay;
    const int64_t last = YDateTime(2201, 1, 1).GetTimestamp() / YDateTime::kMicrosecondsPerDay;
    for (int64_t day = first; day <= last; ++day)
    {
        YDateTime value;
        value.SetFromSeconds(day * YDateTime::kSecondsPerDay + 3661);
        ASSERT_EQ(value.GetTimestamp(),
                  (day * YDateTime::kSecondsPerDay + 3661) * YDateTime::kMicrosecondsPerSecond)
            << Describe(value);
        ASSERT_TRUE(value.month >= 1 && value.month <= 12 && value.day >= 1 && value.day <= 31)
            << Describe(value);
    }
}

TEST(YDateTimeTest, SetFromSecondsHoldsCountsOutsideTheCalendar)
{
    YDateTime value;
    value.SetFromSeconds(-1);
    EXPECT_EQ(value, YDateTime(1, 1, 1));
    value.SetFromSeconds(INT64_MIN);
    EXPECT_EQ(value, YDateTime(1, 1, 1));
    value.SetFromSeconds(INT64_MAX);
    EXPECT_EQ(value, YDateTime(32767, 12, 31, 23, 59, 59));
}

TEST(YDateTimeTest, LeapYears)
{
    EXPECT_TRUE(YDateTime::IsLeapYear(2024));
    EXPECT_TRUE(YDateTime::IsLeapYear(2000));
    EXPECT_TRUE(YDateTime::IsLeapYear(4));
    EXPECT_FALSE(YDateTime::IsLeapYear(1900));
    EXPECT_FALSE(YDateTime::IsLeapYear(2023));
    EXPECT_FALSE(YDateTime::IsLeapYear(0));
    EXPECT_FALSE(YDateTime::IsLeapYear(-4));
}

} // namespace
} // namespace corvale

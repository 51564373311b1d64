/*
 * Checks the conversions between numbers and text in both directions: integers with radix, width
 * and fill, doubles with decimals or significant digits, and the reading of a number from the
 * start of a text. Most tables run through YString and YShortString alike. The last test repeats
 * some conversions under a locale with a decimal comma, because the results must not depend on the
 * process-wide C locale.
 */
#include "core/strings/YString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace corvale;

TEST(YStringNumbersTest, FromIntegerRadixWidthFillAndSign)
{
    struct Case
    {
        int64_t value;
        int32_t radix;
        int32_t width;
        char16_t fill;
        const char* expected;
    };
    // The width counts digits and not the sign, so -5 with width 3 gives "-005". A negative number
    // is written as sign and magnitude in any radix, so -1 in hex is "-1". The smallest int64_t is
    // listed because its magnitude does not fit the signed type. A width of 100 is cut to a
    // smaller limit.
    const Case cases[] = {
        {-5, 10, 3, u'0', "-005"},
        {255, 16, 0, u'0', "FF"},
        {0, 10, 0, u'0', "0"},
        {5, 2, 8, u'0', "00000101"},
        {42, 10, 5, u' ', "   42"},
        {123456, 10, 2, u'0', "123456"},
        {std::numeric_limits<int64_t>::max(), 10, 0, u'0', "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), 10, 0, u'0', "-9223372036854775808"},
        {std::numeric_limits<int64_t>::min(), 16, 0, u'0', "-8000000000000000"},
        {-1, 16, 0, u'0', "-1"},
        {7, 10, 100, u'0', "00000000000000000000000000000000000000000000000000000000000007"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(YString::FromInteger(c.value, c.radix, c.width, c.fill), c.expected);
        EXPECT_EQ(YShortString::FromInteger(c.value, c.radix, c.width, c.fill), c.expected);
    }
    // The widest text: 64 binary digits and the sign go into a heap block.
    const YString binary = YString::FromInteger(std::numeric_limits<int64_t>::min(), 2);
    // The magnitude 2^63 takes 64 binary digits, and the sign makes 65.
    EXPECT_EQ(binary.GetLength(), 65);
    EXPECT_EQ(binary.GetMode(), 2);
    EXPECT_EQ(YShortString::FromInteger(12345).GetMode(), 1);
}

TEST(YStringNumbersTest, FromDoubleDecimalsAndSignificantDigits)
{
    struct Case
    {
        double value;
        int32_t decimals;
        const char* expected;
    };
    // Ties go to the even digit: 2.5 gives "2", 3.5 gives "4" and 0.125 with two decimals "0.12".
    // A negative value that rounds to zero loses its sign. From 10 on, the second number means
    // significant digits instead of decimals, so 1234.5678 with 10 gets no trailing zeros and 1e-7
    // switches to an exponent.
    const Case cases[] = {
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-2.5, 0, "-2"},
        {-0.4, 0, "0"},
        {0.5000001, 0, "1"},
        {-0.0000001, 3, "0.000"},
        {1234.5, 2, "1234.50"},
        {0.125, 2, "0.12"},
        {-1.5, 1, "-1.5"},
        {1e-7, 9, "0.000000000"},
        {2e-6, 6, "0.000002"},
        {1234.5678, 10, "1234.5678"},
        {1e-7, 10, "1e-07"},
        {0.1, 17, "0.10000000000000001"},
        {1e20, 10, "1e+20"},
        // Beyond 32 bits the rounded integer is still written exactly.
        {4294967296.4, 0, "4294967296"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(YString::FromDouble(c.value, c.decimals), c.expected);
        EXPECT_EQ(YShortString::FromDouble(c.value, c.decimals), c.expected);
    }
    EXPECT_EQ(YString::FromDouble(std::numeric_limits<double>::infinity(), 2), "inf");
    EXPECT_EQ(YString::FromDouble(1e300, 0).GetLength(), 301);
}

TEST(YStringNumbersTest, ToDoubleReadsLongestPrefixWithCommaOrPoint)
{
    struct Case
    {
        const char16_t* text;
        double expected;
    };
    const Case cases[] = {
        {u"1,5", 1.5},        {u"1.5", 1.5},        {u"abc", 0.0},    {u"", 0.0},
        {u"  -2.25dB", -2.25}, {u"\t+3e2", 300.0},   {u"1e", 1.0},     {u".5", 0.5},
        {u"-", 0.0},          {u"--1", 0.0},        {u"0x1A", 26.0},  {u"0x", 0.0},
        {u"12\u00E934", 12.0}, {u"7 8", 7.0},        {u"1e400", HUGE_VAL}, {u"-1e400", -HUGE_VAL},
        {u"1e-400", 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << YString(c.text).ToDouble());
        EXPECT_EQ(YString(c.text).ToDouble(), c.expected);
        EXPECT_EQ(YShortString(c.text).ToDouble(), c.expected);
    }
    EXPECT_EQ(YString::Literal("1,5").ToDouble(), 1.5);
    EXPECT_EQ(YString::Literal("  42").ToDouble(), 42.0);
    // A NaN is unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(YString::Literal("nan").ToDouble()));
    EXPECT_EQ(YString::Literal("inf").ToDouble(), HUGE_VAL);
}

// A typed value: the number ToDouble reads, or no number at all (the value left alone) where
// ToDouble answers 0, an infinity or a NaN.
TEST(YStringNumbersTest, ReadNumberAnswersOnlyAFiniteNumberAtTheStart)
{
    struct Case
    {
        const char16_t* text;
        bool read;
        double expected;
    };
    const Case cases[] = {
        {u"12 ms", true, 12.0}, {u",5", true, 0.5},   {u"  -2,25dB", true, -2.25}, {u"0", true, 0.0},
        {u"1e-400", true, 0.0}, {u"0x1A", true, 26.0}, {u"abc", false, 0.0},       {u"", false, 0.0},
        {u"-", false, 0.0},     {u" ", false, 0.0},    {u"ms 12", false, 0.0},     {u"1e999", false, 0.0},
        {u"-1e999", false, 0.0}, {u"NaN", false, 0.0}, {u"inf", false, 0.0},       {u"Infinity", false, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // No case expects 7, so finding it afterwards proves that a failed read did not write to
        // the value.
        double value = 7.0;
        EXPECT_EQ(YString(c.text).ReadNumber(value), c.read);
        EXPECT_EQ(value, c.read ? c.expected : 7.0);
        double shortValue = 7.0;
        EXPECT_EQ(YShortString(c.text).ReadNumber(shortValue), c.read);
    }
}

TEST(YStringNumbersTest, IndependentOfTheCLocale)
{
    // A host may switch to a locale whose decimal point is a comma.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the string returned by setlocale may be overwritten by the next call
    // to it.
    const std::string saved = previous != nullptr ? previous : "C";
    const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr ||
                          std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    // The C library's printf functions would write "1234,50" under such a locale.
    EXPECT_EQ(YString::FromDouble(1234.5, 2), "1234.50");
    EXPECT_EQ(YString::FromDouble(1.5, 12), "1.5");
    EXPECT_EQ(YString::Literal("2.5").ToDouble(), 2.5);
    // The locale belongs to the whole process, so it is put back before GTEST_SKIP can leave the
    // function; otherwise later tests would run under the comma locale.
    std::setlocale(LC_ALL, saved.c_str());
    if (!switched)
        GTEST_SKIP() << "no comma locale installed";
}

#include "core/YException.h"
#include "core/strings/YFormatScanner.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace corvale
{
namespace format_scanner_test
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

// The texts of fields 0 to maxIndex - 1, in index order.
std::vector<std::string> FieldsOf(const YFormatScanner& scanner)
{
    std::vector<std::string> fields;
    for (int32_t index = 0; index < scanner.GetMaxIndex(); ++index)
        fields.push_back(ToAscii(scanner.GetField(index)));
    return fields;
}

struct ScanCase
{
    const char* formatTemplate;
    const char* input;
    int32_t count;
    std::vector<std::string> fields; // fields 0 to maxIndex - 1
};

TEST(YFormatScannerTest, ScanFindsFieldsUpToTheFirstMismatch)
{
    const ScanCase cases[] = {
        {"{0:02}:{1:02}:{2:02}.{3}", "12:05:09.5", 4, {"12", "05", "09", "5"}},
        {"{0:02}:{1:02}:{2:02}.{3}", "12:05", 2, {"12", "05"}},
        {"{0:04}-{1:02}-{2:02}", "2024-01-29", 3, {"2024", "01", "29"}},
        // No "-" in the input: one field runs to the end, and the scan stops.
        {"{0:04}-{1:02}-{2:02}", "2024/01/29", 1, {"2024/01/29"}},
        // One or more blanks in the template match one or more blanks of any kind.
        {"{0} {1}", "3    4", 2, {"3", "4"}},
        {"{0}  \t{1}", "3\t\n 4", 2, {"3", "4"}},
        {"{0} {1}", "34", 1, {"34"}},
        // A field before the template's end or a blank runs to the next blank.
        {"{0}", "ab cd", 1, {"ab"}},
        {"{0} x", "ab\tx", 1, {"ab"}},
        // Literal braces are matched as "{" and "}".
        {"{{{0}}}", "{42}", 1, {"42"}},
        {"{{{0}}}", "[42]", 0, {}},
        // Empty fields are fields.
        {"{0}:{1}", ":7", 2, {"", "7"}},
        // Fields land in their index's record whatever the template order.
        {"{1}-{0}", "a-b", 2, {"b", "a"}},
        // A literal mismatch or an empty input finds nothing.
        {"x{0}", "y5", 0, {}},
        {"{0}", "", 0, {}},
        // A single "}" at the template's end has nothing to match and ends the scan.
        {"{0}-}", "5-", 1, {"5"}},
        // Indexes outside 0 to 31 pass over their field without counting it.
        {"{40} {0}", "a b", 1, {"b"}},
        {"{-1}|{0}", "a|b", 1, {"b"}},
        // Non-ASCII delimiters and fields.
        {"{0}\xB0{1}",
         "12\xB0"
         "34",
         2,
         {"12", "34"}},
    };
    for (const ScanCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.formatTemplate) + " over " + c.input);
        const YFormatScanner scanner(c.formatTemplate, YString(c.input));
        EXPECT_EQ(scanner.GetCount(), c.count);
        EXPECT_EQ(FieldsOf(scanner), c.fields);
    }
}

TEST(YFormatScannerTest, TimeFieldsReadInOrderAndMissingOnesKeepTheirValues)
{
    int8_t hour = -1, minute = -1, second = -1;
    int32_t microsecond = -1;
    YFormatScanner("{0:02}:{1:02}:{2:02}.{3}", YString("12:05:09.5"))
        .GetInt8(hour)
        .GetInt8(minute)
        .GetInt8(second)
        .GetInteger(microsecond);
    EXPECT_EQ(hour, 12);
    EXPECT_EQ(minute, 5);
    EXPECT_EQ(second, 9);
    EXPECT_EQ(microsecond, 5);

    hour = minute = second = 77;
    YFormatScanner("{0:02}:{1:02}:{2:02}", YString("12:05")).GetInt8(hour).GetInt8(minute).GetInt8(second);
    EXPECT_EQ(hour, 12);
    EXPECT_EQ(minute, 5);
    EXPECT_EQ(second, 77);

    int16_t year = 0;
    int8_t month = 3;
    YFormatScanner("{0:04}-{1:02}-{2:02}", YString("2024/01/29")).GetInt16(year).GetInt8(month);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 3);
}

TEST(YFormatScannerTest, FieldWithoutNumberEndsStrictReadsButNotInt64)
{
    // Field 0 is empty.
    int32_t first = -1, second = -1;
    int64_t third = -1;
    YFormatScanner("{0}:{1}:{2}", YString(":7:8")).GetInteger(first).GetInteger(second).GetInt64(third);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(third, -1);

    int64_t wide = -1;
    second = -1;
    YFormatScanner("{0}:{1}", YString(":7")).GetInt64(wide).GetInteger(second);
    EXPECT_EQ(wide, 0);
    EXPECT_EQ(second, 7);

    // "+" is no sign to the reader; a lone "-" is, and reads as 0.
    int16_t signedValue = -1, after = -1;
    YFormatScanner("{0}:{1}", YString("+5:6")).GetInt16(signedValue).GetInt16(after);
    EXPECT_EQ(signedValue, 0);
    EXPECT_EQ(after, -1);
    int8_t dash = -1, next = -1;
    YFormatScanner("{0}:{1}", YString("-:6")).GetInt8(dash).GetInt8(next);
    EXPECT_EQ(dash, 0);
    EXPECT_EQ(next, 6);
}

TEST(YFormatScannerTest, IntegersReadDigitsUpToTheFirstOtherCharacterAndWrap)
{
    struct Case
    {
        const char* formatTemplate;
        const char* input;
        int64_t asInt64;
        int32_t asInteger;
        int8_t asInt8;
    };
    const Case cases[] = {
        {"{0}", "42", 42, 42, 42},
        {"{0}", "-17abc", -17, -17, -17},
        {"{0}", "09.5", 9, 9, 9},
        {"{0x}", "ff", 255, 255, -1},
        {"{0x}", "-1A", -26, -26, -26},
        {"{0x;02}", "7fG", 127, 127, 127},
        {"{0}", "ff", 0, 0, 0},
        {"{0}", "300", 300, 300, 44},
        {"{0}", "-128", -128, -128, -128},
        {"{0}", "4294967297", 4294967297, 1, 1},
        {"{0}", "18446744073709551617", 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.formatTemplate) + " over " + c.input);
        int64_t asInt64 = 99;
        int32_t asInteger = 99;
        int8_t asInt8 = 99;
        YFormatScanner(c.formatTemplate, YString(c.input)).GetInt64(asInt64);
        YFormatScanner(c.formatTemplate, YString(c.input)).GetInteger(asInteger);
        YFormatScanner(c.formatTemplate, YString(c.input)).GetInt8(asInt8);
        EXPECT_EQ(asInt64, c.asInt64);
        EXPECT_EQ(asInteger, c.asInteger);
        EXPECT_EQ(asInt8, c.asInt8);
    }
}

TEST(YFormatScannerTest, FloatingPointFieldsAcceptCommaAndNeverEndTheReading)
{
    double value = -1, other = -1, third = -1;
    YFormatScanner("{0} {1} {2}", YString("2,5 x -0.25")).GetDouble(value).GetDouble(other).GetDouble(third);
    EXPECT_DOUBLE_EQ(value, 2.5);
    EXPECT_DOUBLE_EQ(other, 0.0);
    EXPECT_DOUBLE_EQ(third, -0.25);

    float single = 0, huge = 0, negativeHuge = 0;
    YFormatScanner("{0} {1} {2}", YString("1.5 1e300 -1e300"))
        .GetFloat(single)
        .GetFloat(huge)
        .GetFloat(negativeHuge);
    EXPECT_FLOAT_EQ(single, 1.5f);
    EXPECT_EQ(huge, std::numeric_limits<float>::infinity());
    EXPECT_EQ(negativeHuge, -std::numeric_limits<float>::infinity());
}

TEST(YFormatScannerTest, SpecificationFlagsAreKeptPerField)
{
    const YFormatScanner scanner("{0x} {1+} {2:02}", YString("a b c"));
    EXPECT_EQ(scanner.GetFieldFlags(0), YFormatScanner::kFlagHexadecimal);
    EXPECT_EQ(scanner.GetFieldFlags(1), YFormatScanner::kFlagForcedSign);
    EXPECT_EQ(scanner.GetFieldFlags(2), 0);
    EXPECT_EQ(scanner.GetFieldFlags(40), 0);
    EXPECT_TRUE(scanner.GetField(-1).IsEmpty());
}

TEST(YFormatScannerTest, ReadsBeyondTheFieldTableDoNothing)
{
    // 33 placeholders of one index: more than the table has records.
    std::string formatTemplate;
    std::string input;
    for (int index = 0; index < 33; ++index)
    {
        formatTemplate += "{0} ";
        input += "1 ";
    }
    YFormatScanner scanner(formatTemplate.c_str(), YString(input.c_str()));
    EXPECT_EQ(scanner.GetCount(), 33);
    EXPECT_EQ(scanner.GetMaxIndex(), 1);
    int64_t value = 0;
    for (int read = 0; read < 40; ++read)
    {
        value = -5;
        scanner.GetInt64(value);
    }
    EXPECT_EQ(value, -5);
}

TEST(YFormatScannerTest, TemplateEndingInsidePlaceholderThrowsWhereverTheScanStops)
{
    struct Case
    {
        const char* formatTemplate;
        const char* input;
    };
    const Case cases[] = {
        {"abc{", "abc"},
        {"abc{0", "abcdef"},
        {"{0:0", "12"},
        // The scan stops at the mismatch before it reaches the bad placeholder.
        {"x{0", "y"},
        {"{0}-{1", "5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.formatTemplate);
        try
        {
            YFormatScanner(c.formatTemplate, YString(c.input));
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& error)
        {
            EXPECT_EQ(error.GetMessage(), "Formatting string ends in an argument specification.");
            EXPECT_EQ(error.GetCode(), kErrorGeneral);
        }
    }
    EXPECT_NO_THROW(YFormatScanner("{{0 x}}", YString("y")));
}

} // namespace
} // namespace format_scanner_test
} // namespace corvale

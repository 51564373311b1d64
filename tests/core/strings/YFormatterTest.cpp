/*
 * Checks how a template and a list of values become one text, partly through tables and partly
 * through direct calls on the formatter. The template is parsed when the formatter is constructed,
 * so syntax errors and parsed records can be tested without adding a value. After that, an Add
 * call supplies the value for the next index, counted from 0, and GetResult reads the text built
 * so far. Placeholders whose value has not arrived leave no text behind.
 */
#include "core/YException.h"
#include "core/strings/YFormatter.h"

#include <clocale>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace corvale
{
namespace formatter_test
{
namespace
{

using Value = std::variant<const char16_t*, int64_t, uint64_t, double>;

// The place of a value in the list is the index that a placeholder names. The stored type picks
// the Add call and with it the rules that apply: int64_t{5} follows the width and fill of its
// placeholder, while 2.5 follows the precision.
YString Format(const YString& formatTemplate, const std::vector<Value>& values)
{
    YFormatter formatter(formatTemplate);
    for (const Value& value : values)
    {
        if (const auto* text = std::get_if<const char16_t*>(&value))
            formatter.AddString(*text);
        else if (const auto* integer = std::get_if<int64_t>(&value))
            formatter.AddInteger(*integer);
        else if (const auto* unsignedInteger = std::get_if<uint64_t>(&value))
            formatter.AddUInt64(*unsignedInteger);
        else
            formatter.AddDouble(std::get<double>(value));
    }
    return formatter.GetResult();
}

// Replaces each UTF-16 unit from 0x80 up with "?", so a surrogate pair shows as two of them. The
// loss does no harm because the text goes only into failure messages; the comparison uses the full
// result.
std::string ToUtf8ForTrace(const YString& text)
{
    std::string out;
    for (char16_t unit : text.ToU16String())
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

struct Case
{
    const char* formatTemplate;
    std::vector<Value> values;
    const char16_t* expected;
};

TEST(YFormatterTest, TemplatesAndValuesGiveTheirTexts)
{
    // Width counts digits without the sign, so -5 in "{0:02}" gives "-05", and it pads but never
    // cuts: 123 stays "123". A forced sign is left out for zero. Floating-point values ignore
    // width and the hexadecimal flag, as "{0x 8.1}" with 2.25 shows, and exact ties go to the even
    // digit: 2.5 gives "2" and 3.5 gives "4" without decimals. When an index occurs twice, the
    // later placeholder gets the value, so "{0}-{0}" gives "-a". A value without a placeholder
    // still uses up its index: in "{1;03}" the 1 is dropped and the 7 is written.
    const Case cases[] = {
        // Placeholder order and literal braces.
        {"{0}{1}", {u"x", u"y"}, u"xy"},
        {"{1}{0}", {u"x", u"y"}, u"yx"},
        {"{1} before {0}", {u"a", u"b"}, u"b before a"},
        {"{2+}{0}{1}", {u"a", u"b", u"c"}, u"cab"},
        {"Could not create plugin {0}.\n\nError: {1}", {u"Room", u"Out of memory."},
         u"Could not create plugin Room.\n\nError: Out of memory."},
        {"{{0}}", {u"unused"}, u"{0}"},
        {"a}b", {}, u"ab"},
        {"}}", {}, u"}"},
        {"No {{placeholders}} here", {}, u"No {placeholders} here"},
        {"Value {0}", {}, u"Value "},
        {"\xE9t\xE9 {0}", {u"\u20AC"}, u"\u00E9t\u00E9 \u20AC"},
        // Integers: width, fill, sign, hexadecimal.
        {"{0:02}", {int64_t{5}}, u"05"},
        {"{0:02}", {int64_t{-5}}, u"-05"},
        {"{0:02}", {int64_t{123}}, u"123"},
        {"{0 5}|", {int64_t{42}}, u"   42|"},
        {"{0x;02}", {int64_t{10}}, u"0A"},
        {"{0x}", {int64_t{255}}, u"FF"},
        {"{0x}", {int64_t{-255}}, u"-FF"},
        {"{0+} cents", {int64_t{3}}, u"+3 cents"},
        {"{0+} cents", {int64_t{0}}, u"0 cents"},
        {"{0+} cents", {int64_t{-3}}, u"-3 cents"},
        {"{0:04}-{1:02}-{2:02}", {int64_t{2024}, int64_t{1}, int64_t{29}}, u"2024-01-29"},
        {"{1;03}", {int64_t{1}, int64_t{7}}, u"007"},
        {"{0}", {std::numeric_limits<int64_t>::min()}, u"-9223372036854775808"},
        {"{0:0-3}", {int64_t{7}}, u"7"},
        // Unsigned 64-bit values.
        {"{0}", {std::numeric_limits<uint64_t>::max()}, u"18446744073709551615"},
        {"{0x;04}", {uint64_t{255}}, u"00FF"},
        {"{0+}", {uint64_t{0}}, u"0"},
        {"{0+}", {uint64_t{7}}, u"+7"},
        // Floating-point values: precision, sign, small values.
        {"{0}", {2.5}, u"2.5000"},
        {"{0.0}", {2.5}, u"2"},
        {"{0.0}", {3.5}, u"4"},
        {"{0.2}", {1e-7}, u"0.00"},
        {"{0.2}", {-0.001}, u"-0.00"},
        {"{0.6}", {1234.5}, u"1234.500000"},
        {"{+0.2} dB", {1.5}, u"+1.50 dB"},
        {"{+0.2} dB", {0.0}, u"0.00 dB"},
        {"{0+.1}", {-1.25}, u"-1.2"},
        {"{0;+.02}", {2.0}, u"+2.00"},
        {"{0.12}", {1.0 / 3.0}, u"0.333333333333"},
        {"{0x 8.1}", {2.25}, u"2.2"},
        // Values without a place and indexes outside the table.
        {"{0}", {u"a", u"b"}, u"a"},
        {"{0}-{0}", {u"a"}, u"-a"},
        {"{32}x{-1}y{0}", {u"a"}, u"xya"},
        {"ab}", {}, u"ab"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.formatTemplate);
        const YString result = Format(YString::Literal(c.formatTemplate), c.values);
        EXPECT_EQ(result, c.expected) << ToUtf8ForTrace(result);
    }
}

// A point writes both numbers, joined by a comma, into a single placeholder and uses up a single
// index.
TEST(YFormatterTest, APointFillsOnePlaceholderWithTwoIntegers)
{
    // The point's own precision is for floating-point values: integers stay whole numbers.
    EXPECT_EQ(YFormatter("size {0} at {1}").AddPoint(12, 34).AddPoint(-5, 0).GetResult(), u"size 12,34 at -5,0");
    // The integer added after the point belongs to index 1, not 2, and so lands in front of the
    // bar.
    EXPECT_EQ(YFormatter("{1}|{0}").AddPoint(1, 2).AddInteger(3).GetResult(), u"3|1,2");
    // The smallest int32_t has no positive counterpart in 32 bits, so its digits must not come
    // from negating it in that type.
    EXPECT_EQ(YFormatter("{0.2}").AddPoint(std::numeric_limits<int32_t>::min(), 7).GetResult(), u"-2147483648,7");
}

TEST(YFormatterTest, TemplateEndingInsidePlaceholderThrows)
{
    // The templates break off at different stages: after the brace, the index, the fill, the
    // point, a blank and the width. Each has to be reported, even where the part already read
    // would make a usable placeholder.
    for (const char* formatTemplate : {"abc{", "abc{0", "{0:0", "{0.", "{0 ", "{0x;02"})
    {
        SCOPED_TRACE(formatTemplate);
        try
        {
            // Construction alone must throw; no value is added and no result is read.
            YFormatter formatter(formatTemplate);
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(e.GetMessage(), "Formatting string ends in an argument specification.");
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_TRUE(e.GetContext().IsEmpty());
        }
    }
}

// Looks at the parsed records directly, which shows settings that the finished text can hide, such
// as a fill character with width 0.
TEST(YFormatterTest, ParsedRecordsFollowThePlaceholderSyntax)
{
    struct RecordCase
    {
        const char* formatTemplate;
        int index;
        uint8_t flags;
        char fill;
        int width;
        int precision;
    };
    // A part that is not given keeps its default: blank fill, width 0, precision 4. In "{+0.2}"
    // the sign comes first, and the 0 after it is recorded as the fill while the index is still 0.
    // In the last row two placeholders share index 0 and their flags add up in one record.
    const RecordCase cases[] = {
        {"{0}", 0, 0, ' ', 0, 4},
        {"{0:02}", 0, 0, '0', 2, 4},
        {"{0.6}", 0, 0, ' ', 0, 6},
        {"{0+.1}", 0, YFormatter::kFlagForcedSign, ' ', 0, 1},
        {"{2+}", 2, YFormatter::kFlagForcedSign, ' ', 0, 4},
        {"{+0.2}", 0, YFormatter::kFlagForcedSign, '0', 0, 2},
        {"{0x;02}", 0, YFormatter::kFlagHexadecimal, '0', 2, 4},
        {"{1;03}", 1, 0, '0', 3, 4},
        {"{0;+.02}", 0, YFormatter::kFlagForcedSign, ' ', 0, 2},
        {"{0x}{0+}", 0, YFormatter::kFlagHexadecimal | YFormatter::kFlagForcedSign, ' ', 0, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.formatTemplate);
        const YFormatter formatter(c.formatTemplate);
        // The count is the highest index plus one, not the number of placeholders: "{2+}" alone
        // gives 3.
        EXPECT_EQ(formatter.count, c.index + 1);
        const YFormatter::Placeholder& record = formatter.placeholders[c.index];
        EXPECT_EQ(record.flags, c.flags);
        EXPECT_EQ(record.fill, c.fill);
        EXPECT_EQ(record.width, c.width);
        EXPECT_EQ(record.precision, c.precision);
    }
}

// The literal runs of 300 and 600 characters differ in length and letter, so text that is cut,
// repeated or put in the wrong place changes the 903 characters expected.
TEST(YFormatterTest, LongLiteralTextAroundPlaceholdersIsKept)
{
    const std::string before(300, 'a');
    const std::string after(600, 'b');
    const std::string formatTemplate = before + "{0}" + after + "{1}!";
    YFormatter formatter(YString(formatTemplate.c_str()));
    formatter.AddString(u"X").AddInteger(9);
    const std::u16string expected = std::u16string(300, u'a') + u"X" + std::u16string(600, u'b') + u"9!";
    EXPECT_EQ(formatter.GetResult().ToU16String(), expected);
}

TEST(YFormatterTest, ExceptionTakesTheFinishedText)
{
    // The temporary formatter is destroyed at the end of this statement, so the exception must
    // hold the text itself for the next line to read it.
    const YException e(YString(), YFormatter("No codec found for encoding {0}.").AddString(u"koi9"), kErrorGeneral);
    EXPECT_EQ(e.GetMessage(), "No codec found for encoding koi9.");
}

TEST(YFormatterTest, ShortStringsAndTheFormattersOwnTextAreInsertedAsValues)
{
    const YShortString longShort(u"a short string beyond its inline room");
    EXPECT_EQ(YFormatter("[{0}]").AddShortString(longShort).GetResult(), u"[a short string beyond its inline room]");

    YFormatter formatter("<{0}>");
    // Before the call the result is "<>", as index 0 has no value yet. That text is inserted into
    // the formatter it came from, so the change must not disturb its own source.
    formatter.AddString(formatter.GetResult());
    EXPECT_EQ(formatter.GetResult(), "<<>>");
}

TEST(YFormatterTest, NumbersIgnoreTheCLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // A later setlocale call may overwrite the string behind the returned pointer, so the name is
    // copied before the loop switches locales.
    const std::string saved = previous ? previous : "C";
    bool switched = false;
    // Locale names differ between platforms; the first one installed is enough, since a failed
    // setlocale returns null and changes nothing.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
    {
        if (std::setlocale(LC_ALL, name) != nullptr)
        {
            switched = true;
            break;
        }
    }
    // Nothing has been switched at this point, so skipping leaves no locale to restore.
    if (!switched)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const YString result = YFormatter("{0.2} {1.12}").AddDouble(1.5).AddDouble(0.25).GetResult();
    // The locale belongs to the whole process. It is restored once the text is built and before
    // the check, so later tests run under the earlier setting.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(result, "1.50 0.25");
}

} // namespace
} // namespace formatter_test
} // namespace corvale

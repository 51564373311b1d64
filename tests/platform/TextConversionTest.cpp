/*
 * Checks both directions of the UTF-8 and UTF-16 conversion with tables of input and expected
 * output. Malformed input never fails: U+FFFD takes its place and the text after it is still
 * converted.
 */
#include "platform/TextConversion.h"

#include <gtest/gtest.h>

namespace corvale::platform
{

TEST(TextConversionTest, Utf16ToUtf8EncodesAllLengthsAndReplacesUnpairedSurrogates)
{
    struct Case
    {
        std::u16string in;
        std::string out;
    };
    // In the last case the first D83D has no low surrogate after it and is replaced alone; the
    // second pairs with DE00 to give U+1F600.
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, u'\0') + u"x", std::string(1, '\0') + "x"},
        {std::u16string{0xD800}, "\xEF\xBF\xBD"},
        {std::u16string{0xDC00, u'a'}, "\xEF\xBF\xBD" "a"},
        {std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(Utf16ToUtf8(c.in), c.out);
    }
}

TEST(TextConversionTest, Utf8ToUtf16DecodesAndReplacesEachInvalidSequenceOnce)
{
    struct Case
    {
        std::string in;
        std::u16string out;
    };
    const std::u16string r = u"\uFFFD";
    // The number of replacements follows the longest valid start. E2 82 could begin a character,
    // so both bytes give one; E0 cannot be followed by 80, so E0 80 AF gives three.
    const Case cases[] = {
        {"abc", u"abc"},
        {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\x80" "a", r + u"a"},                 // stray continuation byte
        {"\xC0\xAF", r + r},                    // overlong lead byte
        {"\xE0\x80\xAF", r + r + r},            // overlong three-byte form
        {"\xED\xA0\x80", r + r + r},            // encoded surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},    // above U+10FFFF
        {"\xE2\x82", r},                        // truncated at the end
        {"\xE2\x82" "a", r + u"a"},             // truncated before an ASCII byte
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
    }
}

} // namespace corvale::platform

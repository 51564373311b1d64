#include "core/strings/YBuffer.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace corvale;

namespace
{

template <typename Body>
void ExpectYException(Body&& body, const char* message, int32_t code = 0)
{
    try
    {
        body();
        ADD_FAILURE() << "no exception, expected: " << message;
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), message);
        EXPECT_EQ(error.GetCode(), code);
    }
}

std::vector<uint8_t> ToVector(const YBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.data, buffer.data + buffer.size);
}

std::u16string Decode(std::initializer_list<int> bytes)
{
    std::vector<uint8_t> in;
    for (const int b : bytes)
        in.push_back(static_cast<uint8_t>(b));
    return DecodeUTF8(in.data(), static_cast<int64_t>(in.size())).ToU16String();
}

YBuffer OwnedCopy(const char* text)
{
    const auto length = static_cast<int64_t>(std::strlen(text));
    YBuffer buffer(length + 1);
    std::memcpy(buffer.data, text, static_cast<size_t>(length + 1));
    return buffer;
}

} // namespace

// --- The record ----------------------------------------------------------------------------------

TEST(YBuffer, CopyOwnsItsBytesEvenOfABorrowedBuffer)
{
    char caller[4] = {'a', 'b', 'c', 'd'};
    YBuffer borrowed;
    borrowed.Attach(caller, 4);
    EXPECT_TRUE(borrowed.borrowed);

    YBuffer copy(borrowed);
    EXPECT_FALSE(copy.borrowed);
    EXPECT_NE(static_cast<void*>(copy.data), static_cast<void*>(caller));
    caller[0] = 'z';
    EXPECT_EQ(copy.data[0], 'a');

    borrowed.Clear(); // must not free the caller's array
    EXPECT_EQ(borrowed.data, nullptr);
    EXPECT_EQ(borrowed.size, 0);
    EXPECT_FALSE(borrowed.borrowed);
}

TEST(YBuffer, ResizeKeepsLeadingBytesAndNeverReallocatesBorrowedMemory)
{
    YBuffer owned = OwnedCopy("abc");
    owned.Resize(100);
    EXPECT_EQ(owned.size, 100);
    EXPECT_EQ(std::memcmp(owned.data, "abc", 4), 0);
    owned.Resize(2);
    EXPECT_EQ(owned.size, 2);
    EXPECT_EQ(owned.data[1], 'b');

    const char caller[] = "xyz";
    YBuffer borrowed = YBuffer::Borrow(caller, 3);
    borrowed.Resize(5);
    EXPECT_FALSE(borrowed.borrowed);
    EXPECT_NE(static_cast<void*>(borrowed.data), static_cast<const void*>(caller));
    EXPECT_EQ(std::memcmp(borrowed.data, "xyz", 3), 0);

    owned.Resize(0);
    EXPECT_EQ(owned.data, nullptr);
    ExpectYException([&] { owned.Resize(-1); }, "Invalid buffer size.", kErrorInvalidArgument);
}

TEST(YBuffer, AttachFreesOwnedBytesAndBorrows)
{
    YBuffer buffer(16); // freed by Attach; the leak checker sees it otherwise
    const char caller[] = "hello";
    buffer.Attach(caller, 5);
    EXPECT_TRUE(buffer.borrowed);
    EXPECT_EQ(buffer.size, 5);
    EXPECT_EQ(static_cast<const void*>(buffer.data), static_cast<const void*>(caller));
}

TEST(YBuffer, MoveHandsTheBlockOver)
{
    YBuffer source = OwnedCopy("abc");
    uint8_t* block = source.data;
    YBuffer target(std::move(source));
    EXPECT_EQ(target.data, block);
    EXPECT_EQ(source.data, nullptr);
    EXPECT_EQ(source.size, 0);
    YBuffer other;
    other = std::move(target);
    EXPECT_EQ(other.data, block);
    EXPECT_EQ(other.size, 4);
}

TEST(YBuffer, GetStringLengthChecksOffsetAndTerminator)
{
    YBuffer buffer = OwnedCopy("ab\0cde");
    // The block holds "ab", 0 only: OwnedCopy stops at the first zero.
    ASSERT_EQ(buffer.size, 3);
    EXPECT_EQ(buffer.GetStringLength(0), 2);
    EXPECT_EQ(buffer.GetStringLength(2), 0);

    YBuffer unterminated = YBuffer::Borrow("abcd", 4);
    ExpectYException([&] { unterminated.GetStringLength(1); }, "Not a terminated string for GetStringLength.");
    for (const int64_t offset : {int64_t{-1}, int64_t{3}, int64_t{4}})
    {
        SCOPED_TRACE(offset);
        ExpectYException([&] { buffer.GetStringLength(offset); }, "Invalid buffer GetStringLength call.");
    }
    YBuffer empty;
    ExpectYException([&] { empty.GetStringLength(0); }, "Invalid buffer GetStringLength call.");
}

TEST(YBuffer, CheckRangeRejectsEveryRangeOutsideTheBlock)
{
    YBuffer buffer(10);
    struct Case
    {
        int64_t offset;
        int64_t length;
        bool ok;
    };
    const Case cases[] = {
        {0, 10, true},   {10, 0, true},  {3, 7, true},   {-1, 1, false},
        {0, 11, false},  {11, 0, false}, {5, -1, false}, {INT64_MAX, INT64_MAX, false},
        {1, INT64_MAX, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << " + " << c.length);
        if (c.ok)
        {
            EXPECT_NO_THROW(buffer.CheckRange(c.offset, c.length));
        }
        else
        {
            ExpectYException([&] { buffer.CheckRange(c.offset, c.length); }, "Data range not available.");
        }
    }
}

// --- 8-bit and UTF-16 forms ----------------------------------------------------------------------

TEST(YStringBytes, AnsiBufferFoldsUnitsAbove255ThenKeepsTheLowByte)
{
    struct Case
    {
        char16_t unit;
        uint8_t byte;
    };
    const Case cases[] = {
        {u'A', 0x41},
        {0x00E9, 0xE9}, // below 256: itself
        {0x0101, 0x61}, // a with macron folds to a
        {0x03AC, 0xB1}, // Greek alpha with tonos folds to U+03B1
        {0x20AC, 0xAC}, // not in the accent table: the low byte
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.unit));
        const char16_t units[] = {c.unit, 0};
        const YString text(units);
        const YBuffer bytes = ToAnsiBuffer(text, false);
        ASSERT_EQ(bytes.size, 1);
        EXPECT_EQ(bytes.data[0], c.byte);
        EXPECT_FALSE(bytes.borrowed);
    }
}

TEST(YStringBytes, AnsiBufferOfAViewBorrowsTheLiteral)
{
    static const char kLiteral[] = "label";
    const YString view = YString::Literal(kLiteral);
    const YBuffer plain = ToAnsiBuffer(view, false);
    EXPECT_TRUE(plain.borrowed);
    EXPECT_EQ(static_cast<const void*>(plain.data), static_cast<const void*>(kLiteral));
    EXPECT_EQ(plain.size, 5);
    const YBuffer terminated = ToAnsiBuffer(view, true);
    EXPECT_EQ(terminated.size, 6);
    EXPECT_EQ(terminated.data[5], 0);

    // CopyToAnsi always owns, so the bytes may outlive the string.
    const YBuffer copy = CopyToAnsi(view, true);
    EXPECT_FALSE(copy.borrowed);
    EXPECT_EQ(ToVector(copy), std::vector<uint8_t>({'l', 'a', 'b', 'e', 'l', 0}));

    const YBuffer stored = CopyToAnsi(YString(u"\u00E9t\u00E9"), true);
    EXPECT_EQ(ToVector(stored), std::vector<uint8_t>({0xE9, 't', 0xE9, 0}));
}

TEST(YStringBytes, WideBufferBorrowsStoredUnitsAndWidensAView)
{
    const YString inlineText(u"ab\u20AC");
    ASSERT_EQ(inlineText.GetMode(), YString::kInline);
    const YBuffer lent = ToWideBuffer(inlineText, true);
    EXPECT_TRUE(lent.borrowed);
    EXPECT_EQ(static_cast<const void*>(lent.data), static_cast<const void*>(inlineText.GetUnits()));
    EXPECT_EQ(lent.size, 8);

    const YString longText(std::u16string(100, u'x'));
    ASSERT_EQ(longText.GetMode(), YString::kHeapBlock);
    EXPECT_TRUE(ToWideBuffer(longText, false).borrowed);

    const YString view = YString::Literal("h\xE9");
    const YBuffer widened = ToWideBuffer(view, true);
    EXPECT_FALSE(widened.borrowed);
    ASSERT_EQ(widened.size, 6);
    const auto* units = reinterpret_cast<const char16_t*>(widened.data);
    EXPECT_EQ(units[0], u'h');
    EXPECT_EQ(units[1], 0x00E9);
    EXPECT_EQ(units[2], 0);
}

// --- UTF-8 ---------------------------------------------------------------------------------------

TEST(YStringBytes, DecodeUTF8FollowsTheDecodingRules)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"two-byte form", {0xC3, 0xA9}, u"\u00E9"},
        {"three-byte form", {0xE2, 0x82, 0xAC}, u"\u20AC"},
        {"four-byte form to a pair", {0xF0, 0x9F, 0x98, 0x80}, u"\xD83D\xDE00"},
        {"highest code point", {0xF4, 0x8F, 0xBF, 0xBF}, u"\xDBFF\xDFFF"},
        {"interrupted sequence consumes the byte", {0xC3, 0x41}, std::u16string(1, u'\x01')},
        {"zero byte interrupting a sequence", {0xC3, 0x00, 0x42}, u"\x01" u"B"},
        {"byte-order mark dropped", {0xEF, 0xBB, 0xBF, 0x41}, u"A"},
        {"byte-order mark dropped inside", {0x41, 0xEF, 0xBB, 0xBF, 0x42}, u"AB"},
        {"zero byte ends the text", {0x41, 0x00, 0x42}, u"A"},
        {"stray continuation and invalid leads skipped", {0x80, 0x41, 0xBF, 0xF8, 0xFF, 0x42}, u"AB"},
        {"truncated two-byte form at the end", {0x41, 0xC3}, u"A"},
        {"truncated four-byte form at the end", {0x41, 0xF0, 0x9F, 0x98}, u"A"},
        {"overlong slash", {0xC0, 0xAF}, u"\uFFFD"},
        {"overlong zero", {0xC0, 0x80, 0x41}, u"\uFFFD" u"A"},
        {"overlong three-byte form", {0xE0, 0x80, 0xAF}, u"\uFFFD"},
        {"overlong four-byte form", {0xF0, 0x80, 0x80, 0xAF}, u"\uFFFD"},
        {"encoded high surrogate", {0xED, 0xA0, 0x80}, u"\uFFFD"},
        {"encoded low surrogate", {0xED, 0xBF, 0xBF, 0x41}, u"\uFFFD" u"A"},
        {"beyond U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, u"\uFFFD"},
        {"largest four-byte value", {0xF7, 0xBF, 0xBF, 0xBF}, u"\uFFFD"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), c.expected);
    }
    EXPECT_TRUE(DecodeUTF8(YBuffer()).IsEmpty());
    EXPECT_TRUE(DecodeUTF8("abc", -3).IsEmpty());
}

TEST(YStringBytes, EncodeUTF8FollowsTheEncodingRules)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"pair then letter", u"\xD83D\xDE00" u"A", {0xF0, 0x9F, 0x98, 0x80, 0x41}},
        {"lone low surrogate", std::u16string(1, char16_t(0xDC00)), {}},
        {"lone high surrogate at the end", u"A\xD800", {0x41}},
        {"unpaired high surrogate keeps the next character", u"\xD800" u"AB", {0x41, 0x42}},
        {"two high surrogates then a low one", u"\xD800\xD83D\xDE00", {0xF0, 0x9F, 0x98, 0x80}},
        {"raw byte code point", u"\xDBFF\xDE41", {0x41}},
        {"raw byte 0xFF", u"\xDBFF\xDEFF", {0xFF}},
        {"U+10FE00 is an ordinary code point", u"\xDBFF\xDE00", {0xF4, 0x8F, 0xB8, 0x80}},
        {"two and three bytes", u"\u00E9\u20AC", {0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToVector(EncodeUTF8(YString(c.text), false)), c.expected);
    }

    const YBuffer terminated = EncodeUTF8(YString(u"\u00E9"), true);
    EXPECT_EQ(ToVector(terminated), std::vector<uint8_t>({0xC3, 0xA9, 0x00}));
    // A view's bytes are the characters U+0000 to U+00FF.
    EXPECT_EQ(ToVector(EncodeUTF8(YString::Literal("\xE9"), false)), std::vector<uint8_t>({0xC3, 0xA9}));
    const YBuffer empty = EncodeUTF8(YString(), false);
    EXPECT_EQ(empty.size, 0);
}

TEST(YStringBytes, UTF8RoundTripsEveryCharacter)
{
    std::u16string all;
    for (char32_t c = 1; c < 0xD800; ++c)
        if (c != 0xFEFF)
            all.push_back(static_cast<char16_t>(c));
    for (char32_t c = 0xE000; c <= 0xFFFF; ++c)
        if (c != 0xFEFF)
            all.push_back(static_cast<char16_t>(c));
    // Every supplementary plane outside the raw-byte range, by a stride.
    for (char32_t c = 0x10000; c <= 0x10FFFF; c += 0x3F1)
    {
        if (c >= 0x10FE01 && c <= 0x10FEFF)
            continue;
        all.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        all.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
    const YString text(all);
    EXPECT_EQ(DecodeUTF8(EncodeUTF8(text, true)).ToU16String(), all);
}

TEST(YStringBytes, DecodeUTF8OfRandomBytesStaysInsideItsInput)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round)
    {
        const int length = static_cast<int>(random() % 40);
        // An exactly sized heap block, so the address sanitizer sees any read past the end.
        const std::unique_ptr<uint8_t[]> block(new uint8_t[static_cast<size_t>(length)]);
        uint8_t* bytes = block.get();
        for (int i = 0; i < length; ++i)
            bytes[i] = static_cast<uint8_t>(random() % 3 == 0 ? 0x80 + random() % 0x80 : random());
        const YString text = DecodeUTF8(bytes, length);
        EXPECT_LE(text.GetLength(), length);
        for (int32_t i = 0; i < text.GetLength(); ++i)
            EXPECT_NE(text.GetAt(i), 0);
    }
}

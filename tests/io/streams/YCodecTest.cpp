/*
 * Checks the behaviour shared by the codecs that YCodec::Find returns: lookup by name, coding of
 * whole texts, line reading, headers and buffered writing. Decoding goes through blocks of exactly
 * the input's size, and line reading through a read buffer whose capacity is varied so that
 * characters fall across block borders. A stream that fails on purpose shows that errors pass
 * through both buffers to the caller. Many tests run the same cases through several codecs,
 * because a caller may swap one for another and expect the same rules.
 */
#include "io/streams/YCodec.h"

#include "core/YException.h"
#include "io/streams/YStreamWriteBuffer.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

using test::ByteSourceStream;
using test::Bytes;
using test::ExpectYException;

std::u16string ToU16(const YString& text)
{
    return text.ToU16String();
}

// Decodes exactly the given bytes from a block of exactly their size, so that any read past the
// end shows up under the address sanitizer.
YString DecodeExact(const YCodec& codec, const std::vector<uint8_t>& bytes)
{
    // An empty input gets a block of one byte, so size 0 still goes with a real address.
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    // The block is freed on return, so the decoded text must not refer to it.
    return codec.Decode(YBuffer::Borrow(block.get(), static_cast<int64_t>(bytes.size())));
}

std::vector<uint8_t> ToVector(const YBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.data, buffer.data + buffer.size);
}

// Every line the codec reads from the bytes with a read block of the given capacity, and whether
// the call after the last line gave an empty output.
std::vector<std::u16string> ReadAllLines(const YCodec& codec, const std::vector<uint8_t>& bytes, int64_t capacity)
{
    ByteSourceStream stream(bytes);
    YStreamReadBuffer source(&stream, &codec, capacity);
    std::vector<std::u16string> lines;
    // Starts with leftover text, which shows that the call reporting the end really empties the
    // output.
    YString line(u"stale");
    while (source.ReadLine(line))
    {
        lines.push_back(ToU16(line));
        // A line takes at least one byte from the stream, so more lines than bytes means the end
        // is not being noticed. Leaving the loop turns a hang into a failed check.
        if (lines.size() > bytes.size() + 1)
            break; // a reader that never reports the end
    }
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_FALSE(source.ReadLine(line)); // and it stays at the end
    return lines;
}

// Writes the low byte first, independent of the machine's own order: U+20AC becomes 0xAC, 0x20.
std::vector<uint8_t> Utf16(const std::u16string& text)
{
    std::vector<uint8_t> bytes;
    for (const char16_t unit : text)
    {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// A stream that hands out some bytes and then fails, as a corrupt compressed stream does.
class FailingStream : public ByteSourceStream
{
public:
    using ByteSourceStream::ByteSourceStream;
    int64_t Read(void* buffer, int64_t count) override
    {
        // Raises where a normal source would report its end, so the bytes before it are still
        // delivered. A stream made without bytes fails on its first read.
        if (position >= static_cast<int64_t>(source.size()))
            throw YException(YString::Literal("Invalid compressed data."), kErrorStream);
        return ByteSourceStream::Read(buffer, count);
    }
    // Fails on the very first write, whatever its size.
    void Write(const void*, int64_t) override
    {
        throw YException(YString::Literal("Disk full."), kErrorStream);
    }
};

TEST(YCodecTest, FindResolvesBuiltInNamesIgnoringCase)
{
    struct Case
    {
        const char* name;
        const char* codec;
    };
    // The empty name selects the 8-bit codec, which calls itself ascii. Names other than the
    // built-in ones, such as KOI8-R, lead to the character set codecs.
    const Case cases[] = {
        {"", "ascii"},       {"utf8", "utf8"},     {"UTF-8", "utf8"},   {"Utf8", "utf8"},
        {"utf-16", "utf16"}, {"UTF16", "utf16"},   {"KOI8-R", "KOI8-R"}, {"koi8-r", "KOI8-R"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(YCodec::Find(YString(c.name)).GetName(), c.codec);
    }
    // Two spellings must give one object, so callers may compare codecs by address.
    EXPECT_EQ(&YCodec::Find(YString("UTF-8")), &YCodec::Find(YString::Literal("utf8")));
}

TEST(YCodecTest, FindRejectsUnknownNamesNamingThem)
{
    // The name ascii is refused although the default codec reports it from GetName, so that name
    // cannot be stored and looked up again. The entry utf shows that a mere beginning of a known
    // name does not match.
    for (const char* name : {"latin1", "ascii", "utf-32", "utf"})
    {
        SCOPED_TRACE(name);
        // The message repeats the name as the caller wrote it.
        const std::string message = std::string("No codec found for encoding ") + name + ".";
        ExpectYException([&] { YCodec::Find(YString(name)); }, message.c_str(), kErrorGeneral);
    }
}

TEST(YCodecTest, WholeTextsRoundTripThroughEveryBuiltInCodec)
{
    // The samples stay at or below U+00FF because the 8-bit codec has to carry them unchanged too.
    const YString samples[] = {YString::Literal("plain"), YString(u"caf\u00E9 \u00FF"), YString(u"")};
    for (const char* name : {"", "utf-8", "utf-16"})
    {
        const YCodec& codec = YCodec::Find(YString(name));
        for (const YString& sample : samples)
        {
            SCOPED_TRACE(testing::Message() << "codec '" << name << "', sample of " << sample.GetLength() << " units");
            const YBuffer plain = codec.Encode(sample, false);
            // The result must own its bytes, even where the source is a literal.
            EXPECT_FALSE(plain.borrowed);
            EXPECT_EQ(ToU16(codec.Decode(plain)), ToU16(sample));
            const YBuffer terminated = codec.Encode(sample, true);
            // Decoding stops at the terminator, so the extra zero does not become part of the
            // text.
            EXPECT_EQ(ToU16(codec.Decode(terminated)), ToU16(sample));
        }
    }
    // UTF-8 and UTF-16 carry every character; surrogate pairs stay whole.
    const YString wide(u"\u4E2D\u20AC\U0001F600");
    for (const char* name : {"utf-8", "utf-16"})
    {
        const YCodec& codec = YCodec::Find(YString(name));
        // The encoded buffer is a temporary that lives to the end of this expression, long enough
        // for Decode. U+1F600 is two units in UTF-16 and four bytes in UTF-8.
        EXPECT_EQ(ToU16(codec.Decode(codec.Encode(wide, false))), ToU16(wide));
    }
}

TEST(YCodecTest, EncodingGivesTheDocumentedBytes)
{
    // An empty name stands for the 8-bit codec.
    const YCodec& ascii = YCodec::Find(YString());
    const YCodec& utf8 = YCodec::Find(YString("utf8"));
    const YCodec& utf16 = YCodec::Find(YString("utf16"));
    // The 8-bit codec folds accented characters above U+00FF to their base letter.
    EXPECT_EQ(ToVector(ascii.Encode(YString(u"\u00E9\u0101"), true)), Bytes({0xE9, 'a', 0}));
    EXPECT_EQ(ToVector(utf8.Encode(YString(u"\u00E9"), true)), Bytes({0xC3, 0xA9, 0}));
    // The terminator is a whole unit, so UTF-16 ends with two zero bytes.
    EXPECT_EQ(ToVector(utf16.Encode(YString(u"A\u20AC"), true)), Bytes({'A', 0, 0xAC, 0x20, 0, 0}));
    // The literal's byte 0xE9 is taken as U+00E9 and widened with a zero high byte.
    EXPECT_EQ(ToVector(utf16.Encode(YString::Literal("\xE9"), false)), Bytes({0xE9, 0}));
}

TEST(YCodecTest, DecodingStopsAtZeroAndNeverReadsPastTheEnd)
{
    const YCodec& ascii = YCodec::Find(YString());
    const YCodec& utf8 = YCodec::Find(YString("utf8"));
    const YCodec& utf16 = YCodec::Find(YString("utf16"));
    EXPECT_EQ(ToU16(DecodeExact(ascii, Bytes({'A', 0xE9, 0, 'B'}))), u"A\u00E9");
    EXPECT_EQ(ToU16(DecodeExact(utf8, Bytes({'A', 0, 'B'}))), u"A");
    // The zero high byte of 'A' does not end the text; only a unit whose two bytes are both zero
    // does.
    EXPECT_EQ(ToU16(DecodeExact(utf16, Bytes({'A', 0, 0, 0, 'B', 0}))), u"A");
    // An odd last byte is half a unit and gives nothing.
    EXPECT_EQ(ToU16(DecodeExact(utf16, Bytes({'A', 0, 'B'}))), u"A");
    EXPECT_EQ(ToU16(DecodeExact(utf16, Bytes({'A'}))), u"");
    // A default buffer, which holds nothing, decodes to empty text.
    EXPECT_EQ(ToU16(ascii.Decode(YBuffer())), u"");

    // Every prefix of encoded text decodes without reading past its end.
    const YString text(u"a\u00E9\u4E2D\U0001F600z");
    for (const char* name : {"", "utf-8", "utf-16", "KOI8-R"})
    {
        const YCodec& codec = YCodec::Find(YString(name));
        const std::vector<uint8_t> full = ToVector(codec.Encode(text, false));
        // Cuts fall inside multi-byte characters and UTF-16 units as well. The results are not
        // compared: what counts is that no byte after the cut is touched, which the exact block
        // size lets the address sanitizer see.
        for (size_t cut = 0; cut <= full.size(); ++cut)
            DecodeExact(codec, std::vector<uint8_t>(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut)));
    }
}

TEST(YCodecTest, EveryCodecReadsLinesByTheSameRules)
{
    struct Case
    {
        const char* name;
        std::vector<std::u16string> lines;
        const char16_t* text;
    };
    // At 150 characters the line outgrows the block in which a line is gathered, so its parts must
    // be joined in order.
    const std::u16string longLine(150, u'x');
    const Case cases[] = {
        {"CR LF and LF both end lines", {u"A", u"B"}, u"A\r\nB\n"},
        {"a last line without line feed", {u"A", u"B"}, u"A\nB"},
        {"empty lines are lines", {u"", u"", u"C"}, u"\n\r\nC\n"},
        {"carriage returns vanish anywhere", {u"AB"}, u"A\rB\r"},
        {"nothing at all", {}, u""},
        {"a lone carriage return", {}, u"\r"},
        {"longer than the gathering block", {longLine, u"y"}, nullptr},
    };
    for (const char* codecName : {"", "utf-8", "utf-16", "windows-1252"})
    {
        const YCodec& codec = YCodec::Find(YString(codecName));
        for (const auto& c : cases)
        {
            // A null text marks the long line case, whose input is built here with a second short
            // line after it.
            const std::u16string text = c.text != nullptr ? std::u16string(c.text) : longLine + u"\ny";
            std::vector<uint8_t> bytes = ToVector(codec.Encode(YString(std::u16string_view(text)), false));
            // The small capacities put block borders between a carriage return and its line feed,
            // and inside UTF-16 units. At 1024 even the longest input, 304 bytes in UTF-16, fits
            // into one block.
            for (const int64_t capacity : {2, 3, 7, 1024})
            {
                SCOPED_TRACE(std::string(codecName) + ": " + c.name + ", capacity " + std::to_string(capacity));
                EXPECT_EQ(ReadAllLines(codec, bytes, capacity), c.lines);
            }
        }
    }
}

TEST(YCodecTest, AZeroCharacterEndsALine)
{
    // Line reading goes on after the zero and returns B as the next line, whereas decoding a whole
    // text stops there for good.
    EXPECT_EQ(ReadAllLines(YCodec::Find(YString()), Bytes({'A', 0, 'B'}), 1024),
              (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_EQ(ReadAllLines(YCodec::Find(YString("utf-8")), Bytes({'A', 0, 'B'}), 1024),
              (std::vector<std::u16string>{u"A", u"B"}));
    // In UTF-16 a full zero unit is needed to end the line, just as in whole texts.
    EXPECT_EQ(ReadAllLines(YCodec::Find(YString("utf-16")), Bytes({'A', 0, 0, 0, 'B', 0}), 1024),
              (std::vector<std::u16string>{u"A", u"B"}));
}

TEST(YCodecTest, Utf8LineReadingDecodesLikeWholeTexts)
{
    const YCodec& utf8 = YCodec::Find(YString("utf-8"));
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::u16string line;
    };
    // The overlong pair 0xC0, 0xAF would stand for U+002F and the bytes 0xED, 0xA0, 0x80 for
    // U+D800. Neither is let through, and each sequence gives one U+FFFD, not one per byte.
    const Case cases[] = {
        {Bytes({0xEF, 0xBB, 0xBF, 'A'}), u"A"}, // the byte-order mark is dropped
        {Bytes({'A', 0xEF, 0xBB, 0xBF, 'B'}), u"AB"}, // wherever it stands
        {Bytes({0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}), u"\u00E9\U0001F600"},
        {Bytes({0xC3, 'A', 'B'}), u"\u0001B"}, // an interrupted sequence; the interrupting byte goes
        {Bytes({0xC0, 0xAF, 'x'}), u"\uFFFDx"}, // an overlong form
        {Bytes({0xED, 0xA0, 0x80, 'x'}), u"\uFFFDx"}, // an encoded surrogate
        {Bytes({0x80, 'x', 0xFF}), u"x"}, // stray bytes are skipped
        {Bytes({'x', 0xE4, 0xB8}), u"x"}, // cut off by the end of the stream
    };
    for (const auto& c : cases)
    {
        // A capacity of 2 forces sequences of three and four bytes across several reads, so the
        // decoder has to keep its state between blocks.
        for (const int64_t capacity : {2, 1024})
        {
            SCOPED_TRACE(testing::PrintToString(c.bytes) + " capacity " + std::to_string(capacity));
            EXPECT_EQ(ReadAllLines(utf8, c.bytes, capacity), std::vector<std::u16string>{c.line});
            // The whole-text decoder must agree with the line reader on the same bytes, damaged
            // ones included.
            EXPECT_EQ(ToU16(DecodeExact(utf8, c.bytes)), c.line);
        }
    }
}

TEST(YCodecTest, Utf16LineReadingKeepsUnitsSplitBetweenReadsWhole)
{
    const YCodec& utf16 = YCodec::Find(YString("utf-16"));
    // Six units make twelve bytes. A first block of three bytes ends after the low byte of U+4E2D,
    // and the high byte arrives with the next one.
    const std::u16string text = u"\u20AC\u4E2D\U0001F600\n\u00E9";
    // Capacity 3 makes every other unit straddle two reads.
    EXPECT_EQ(ReadAllLines(utf16, Utf16(text), 3), (std::vector<std::u16string>{u"\u20AC\u4E2D\U0001F600", u"\u00E9"}));
    // An odd last byte is dropped.
    std::vector<uint8_t> odd = Utf16(u"AB");
    // Makes five bytes, of which the last has no partner.
    odd.push_back('C');
    EXPECT_EQ(ReadAllLines(utf16, odd, 3), std::vector<std::u16string>{u"AB"});
}

TEST(YCodecTest, StreamErrorsWhileReadingLinesReachTheCaller)
{
    for (const char* name : {"", "utf-8", "utf-16", "KOI8-R"})
    {
        SCOPED_TRACE(name);
        // The length is given because the literal contains a zero, at which a plain C string would
        // end.
        FailingStream stream(std::string("AB\0CD", 5));
        YStreamReadBuffer source(&stream, &YCodec::Find(YString(name)), 1024);
        YString line;
        // Lines may be returned before the failure. The error must then come out of ReadLine and
        // not be taken for the normal end, or a damaged file would look complete.
        ExpectYException([&] { while (source.ReadLine(line)) {} }, "Invalid compressed data.", kErrorStream);
    }
}

TEST(YCodecTest, Utf16HeaderIsTheLittleEndianByteOrderMark)
{
    const YCodec& utf16 = YCodec::Find(YString("utf-16"));
    ByteSourceStream good(Bytes({0xFF, 0xFE, 'A'}));
    utf16.ReadHeader(good);
    // Just the two bytes of the mark are consumed, so the text that follows starts at 'A'.
    EXPECT_EQ(good.position, 2);

    ByteSourceStream swapped(Bytes({0xFE, 0xFF}));
    // The big-endian mark is refused; the codec does not switch its byte order.
    ExpectYException([&] { utf16.ReadHeader(swapped); }, "Invalid UTF8 header.", kErrorGeneral);
    ByteSourceStream shortStream(Bytes({0xFF}));
    // A header cut short raises the stream's own read error, with a different code from that for a
    // wrong mark.
    ExpectYException([&] { utf16.ReadHeader(shortStream); }, "Could not read the required data from stream.",
                     kErrorStream);

    ByteSourceStream target;
    utf16.WriteHeader(target);
    EXPECT_EQ(target.written, Bytes({0xFF, 0xFE}));

    // The other codecs neither read nor write a header.
    for (const char* name : {"", "utf-8", "KOI8-R"})
    {
        // The source offers a valid mark, so a codec that looked for one would move the position.
        ByteSourceStream stream(Bytes({0xFF, 0xFE}));
        YCodec::Find(YString(name)).ReadHeader(stream);
        YCodec::Find(YString(name)).WriteHeader(stream);
        EXPECT_EQ(stream.position, 0);
        EXPECT_TRUE(stream.written.empty());
    }
}

TEST(YCodecTest, WritingEncodesIntoTheBufferAndPassesItOnWhenFull)
{
    struct Case
    {
        const char* codec;
        const char16_t* text;
        std::vector<uint8_t> bytes;
    };
    // Writing differs from Encode in the 8-bit codec: U+0101 becomes 0x01 here but 'a' there. In
    // windows-1252 the character the set lacks is left out, as in Encode.
    const Case cases[] = {
        // The 8-bit codec keeps the low 8 bits without folding.
        {"", u"A\u00E9\u0101", Bytes({'A', 0xE9, 0x01, '\n'})},
        {"utf-8", u"A\u00E9\U0001F600", Bytes({'A', 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, '\n'})},
        {"utf-16", u"A\u20AC", Bytes({'A', 0, 0xAC, 0x20, '\n', 0})},
        {"windows-1252", u"A\u20AC\u4E00", Bytes({'A', 0x80, '\n'})},
    };
    for (const auto& c : cases)
    {
        // Capacities 0 and 1 are smaller than one UTF-16 unit and must still give the full output.
        for (const int64_t capacity : {0, 1, 2, 3, 5, 1024})
        {
            SCOPED_TRACE(std::string(c.codec) + " capacity " + std::to_string(capacity));
            ByteSourceStream stream;
            YStreamWriteBuffer target(&stream, capacity);
            YCodec::Find(YString(c.codec)).WriteLine(target, YString(c.text));
            // Passes on the rest, without which the end of the line could still be in the buffer.
            target.Close();
            EXPECT_EQ(stream.written, c.bytes); // a line feed alone, never a carriage return
            // Parts sent on are at most one byte short of the capacity, so capacity 5 gives up to
            // 4 bytes. Up to capacity 2 the limit is 2, the room that one UTF-16 unit needs.
            for (const int64_t size : stream.writeSizes)
                EXPECT_LE(size, capacity > 2 ? capacity - 1 : 2);
        }
    }
}

TEST(YCodecTest, WritingFillsTheBufferToOneByteShortOfItsCapacity)
{
    ByteSourceStream stream;
    YStreamWriteBuffer target(&stream, 4);
    YCodec::Find(YString()).WriteText(target, YString::Literal("abcdefg"));
    // Seven characters go out as abc and def, while g waits in the buffer. The target is not
    // closed before the check, since that would send the last byte on too.
    EXPECT_EQ(stream.writeSizes, (std::vector<int64_t>{3, 3}));
    EXPECT_EQ(target.count, 1);
}

TEST(YCodecTest, StreamErrorsWhileWritingReachTheCaller)
{
    for (const char* name : {"", "utf-8", "utf-16", "KOI8-R"})
    {
        SCOPED_TRACE(name);
        FailingStream stream;
        YStreamWriteBuffer target(&stream, 8);
        // Twenty characters outgrow the 8-byte buffer in each codec, so the failing write happens
        // inside WriteText and not first when the buffer is closed.
        ExpectYException([&] { YCodec::Find(YString(name)).WriteText(target, YString(std::u16string(20, u'a'))); },
                         "Disk full.", kErrorStream);
    }
}

} // namespace
} // namespace corvale

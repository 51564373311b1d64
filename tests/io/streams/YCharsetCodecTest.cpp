/*
 * Checks the table-driven codecs for single-byte character sets. Names are looked up through
 * YCodec::Find and compared by address with the codecs that YCharsetCodec::Get returns by index,
 * so both ways must lead to the same object. The other tests decode and encode through small
 * helpers that turn buffers into vectors and UTF-16 strings, then repeat the work line by line
 * through the stream buffers. The last test empties the shared caches while threads use them, and
 * checks that the reverse table is filled again on demand.
 */
#include "io/streams/YCharsetCodec.h"

#include "core/YException.h"
#include "io/streams/YStreamWriteBuffer.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace charset_codec_test
{
namespace
{

using test::ByteSourceStream;
using test::Bytes;

const YCodec& Codec(const char* name)
{
    return YCodec::Find(YString(name));
}

// With terminate set, the closing zero counts in buffer.size and so appears in the returned bytes.
std::vector<uint8_t> Encode(const YCodec& codec, const std::u16string& text, bool terminate = false)
{
    const YBuffer buffer = codec.Encode(YString(std::u16string_view(text)), terminate);
    return std::vector<uint8_t>(buffer.data, buffer.data + buffer.size);
}

// The buffer only borrows the vector's memory, so the bytes must stay alive until the text has
// been copied out.
std::u16string Decode(const YCodec& codec, const std::vector<uint8_t>& bytes)
{
    return codec.Decode(YBuffer::Borrow(bytes.data(), static_cast<int64_t>(bytes.size()))).ToU16String();
}

TEST(YCharsetCodecTest, EveryAliasFindsItsSetsCodecNamedByTheFirstAlias)
{
    int32_t names = 0;
    for (int32_t set = 0; set < kCharsetCount; ++set)
    {
        const YCharsetCodec& codec = YCharsetCodec::Get(set);
        EXPECT_EQ(codec.GetName(), codec.GetCharset().names[0]);
        EXPECT_TRUE(codec.GetName().IsLiteral());
        // The alias list ends with a null pointer. The counter runs on across the sets, which
        // gives the total checked after the loops.
        for (const char* const* name = codec.GetCharset().names; *name != nullptr; ++name, ++names)
        {
            SCOPED_TRACE(*name);
            EXPECT_EQ(&YCodec::Find(YString(*name)), &codec);
            std::string lower(*name);
            for (char& c : lower)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            // Lookup ignores case, and 'K' (75) becomes 'k' (107) here. Comparing addresses shows
            // that no second codec is made for another spelling.
            EXPECT_EQ(&YCodec::Find(YString(lower.c_str())), &codec);
        }
    }
    // Adding or removing an alias in a set changes this total.
    EXPECT_EQ(names, 72);
    EXPECT_EQ(YCharsetCodec::Get(0).GetName(), "KOI8-R");
    EXPECT_EQ(YCharsetCodec::Get(kCharsetCount - 1).GetName(), "roman8");
    // ISO-8859-1 has no codec of its own here: the name is an alias that leads to windows-1252.
    EXPECT_EQ(&YCodec::Find(YString("iso-8859-1")), &Codec("windows-1252"));
    EXPECT_EQ(YCodec::Find(YString("CP1252")).GetName(), "windows-1252");
    // Indexes run from 0 to kCharsetCount - 1, so the count itself is the first one refused.
    EXPECT_THROW(YCharsetCodec::Get(kCharsetCount), YException);
}

TEST(YCharsetCodecTest, KnownBytesDecodeToThePublishedCharacters)
{
    struct Case
    {
        const char* set;
        uint8_t byte;
        char16_t character;
    };
    // Rows with 0xFFFD are bytes that the set leaves undefined. They must decode to that mark, not
    // vanish or pass through as a control character.
    const Case cases[] = {
        {"KOI8-R", 0x80, 0x2500},        {"KOI8-R", 0xC1, 0x0430},       {"KOI8-U", 0xA4, 0x0454},
        {"ISO-8859-2", 0xA1, 0x0104},    {"ISO-8859-2", 0xE8, 0x010D},   {"ISO-8859-3", 0xA1, 0x0126},
        {"ISO-8859-3", 0xA5, 0xFFFD},    {"ISO-8859-4", 0xA2, 0x0138},   {"ISO-8859-5", 0xB0, 0x0410},
        {"ISO-8859-5", 0xF0, 0x2116},    {"ISO-8859-6", 0xC7, 0x0627},   {"ISO-8859-6", 0xA1, 0xFFFD},
        {"ISO-8859-7", 0xC1, 0x0391},    {"ISO-8859-7", 0xAE, 0xFFFD},   {"ISO-8859-8", 0xE0, 0x05D0},
        {"ISO-8859-8", 0xA1, 0xFFFD},    {"ISO-8859-9", 0xD0, 0x011E},   {"ISO-8859-9", 0xFD, 0x0131},
        {"ISO-8859-10", 0xBD, 0x2015},   {"ISO-8859-13", 0xA1, 0x201D},  {"ISO-8859-13", 0xC0, 0x0104},
        {"ISO-8859-14", 0xA1, 0x1E02},   {"ISO-8859-14", 0xD0, 0x0174},  {"ISO-8859-16", 0xA4, 0x20AC},
        {"ISO-8859-16", 0xAA, 0x0218},   {"IBM850", 0x80, 0x00C7},       {"IBM850", 0xD5, 0x0131},
        {"IBM874", 0xA1, 0x0E01},        {"IBM874", 0x80, 0x20AC},       {"IBM866", 0x80, 0x0410},
        {"IBM866", 0xF0, 0x0401},        {"windows-1250", 0x8A, 0x0160}, {"windows-1250", 0x81, 0xFFFD},
        {"windows-1251", 0xC0, 0x0410},  {"windows-1251", 0x88, 0x20AC}, {"windows-1252", 0x80, 0x20AC},
        {"windows-1252", 0x81, 0xFFFD},  {"windows-1252", 0xE9, 0x00E9}, {"windows-1253", 0xC1, 0x0391},
        {"windows-1253", 0xAA, 0xFFFD},  {"windows-1254", 0xD0, 0x011E}, {"windows-1254", 0x8E, 0xFFFD},
        {"windows-1255", 0xE0, 0x05D0},  {"windows-1255", 0xA4, 0x20AA}, {"windows-1256", 0xC7, 0x0627},
        {"windows-1256", 0x81, 0x067E},  {"windows-1257", 0xC0, 0x0104}, {"windows-1257", 0xA1, 0xFFFD},
        {"windows-1258", 0xD2, 0x0309},  {"windows-1258", 0xF0, 0x0111}, {"Apple Roman", 0x80, 0x00C4},
        {"Apple Roman", 0xDB, 0x20AC},   {"roman8", 0xA1, 0x00C0},       {"roman8", 0x80, 0xFFFD},
        {"roman8", 0x9F, 0xFFFD},        {"ISO-8859-2", 0x80, 0x0080},   {"ISO-8859-16", 0x9F, 0x009F},
        // ISO-8859-7 of 1987 and ISO-8859-8 with the overline at 0xAF and no direction marks.
        {"ISO-8859-7", 0xA4, 0xFFFD},    {"ISO-8859-7", 0xA5, 0xFFFD},   {"ISO-8859-7", 0xAA, 0xFFFD},
        {"ISO-8859-7", 0xFF, 0xFFFD},    {"ISO-8859-7", 0xA1, 0x2018},   {"ISO-8859-8", 0xAF, 0x203E},
        {"ISO-8859-8", 0xFD, 0xFFFD},    {"ISO-8859-8", 0xFE, 0xFFFD},   {"ISO 8859-8-I", 0xDF, 0x2017},
    };
    for (const auto& c : cases)
    {
        // The cast prints the byte as a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << c.set << " byte " << static_cast<int>(c.byte));
        // The letters on both sides show that the byte yields exactly one character and does not
        // disturb its neighbours.
        EXPECT_EQ(Decode(Codec(c.set), Bytes({'a', c.byte, 'z'})), (std::u16string{u'a', c.character, u'z'}));
    }
}

TEST(YCharsetCodecTest, EverySetRoundTripsItsDefinedBytes)
{
    for (int32_t set = 0; set < kCharsetCount; ++set)
    {
        const YCharsetCodec& codec = YCharsetCodec::Get(set);
        SCOPED_TRACE(codec.GetCharset().names[0]);
        std::vector<uint8_t> all;
        std::vector<uint8_t> defined;
        // Starts at 1 because a zero byte would end the decoded text.
        for (int byte = 1; byte < 256; ++byte)
        {
            all.push_back(static_cast<uint8_t>(byte));
            // The table covers just the upper half, so byte 0xA1 is found at index 33. Bytes below
            // 0x80 count as defined in each set.
            if (byte < 0x80 || codec.GetCharset().table[byte - 0x80] != 0xFFFD)
                defined.push_back(static_cast<uint8_t>(byte));
        }
        const std::u16string text = Decode(codec, all);
        // Each of the 255 bytes must give one unit, undefined ones included, or the comparison
        // after it would be against shifted text.
        ASSERT_EQ(text.size(), all.size());
        // U+FFFD marks undefined bytes and is left out like any character the set lacks.
        EXPECT_EQ(Encode(codec, text), defined);
        EXPECT_EQ(Decode(codec, defined).find(u'\uFFFD'), std::u16string::npos);

        // Line by line through the buffers as well.
        ByteSourceStream stream;
        {
            // Sixteen bytes hold far less than the text, so the line has to be passed on in
            // several parts.
            YStreamWriteBuffer target(&stream, 16);
            codec.WriteLine(target, YString(std::u16string_view(text)));
            // Sends on what is still waiting in the buffer; the check of stream.written needs it.
            target.Close();
        }
        // The text contains a carriage return and a line feed of its own. Both are written like
        // other characters, and the line adds one more line feed at its end.
        std::vector<uint8_t> expected = defined;
        expected.push_back('\n');
        EXPECT_EQ(stream.written, expected);
    }
}

TEST(YCharsetCodecTest, EncodingMapsCharactersAndLeavesOutWhatASetLacks)
{
    EXPECT_EQ(Encode(Codec("windows-1252"), u"\u20AC"), Bytes({0x80}));
    EXPECT_EQ(Encode(Codec("windows-1251"), u"\u20AC"), Bytes({0x88}));
    // U+0430 gives 0xC1 and U+2500 gives 0x80, the reverse of the decoding table, followed by the
    // requested zero.
    EXPECT_EQ(Encode(Codec("KOI8-R"), u"\u0430\u2500", true), Bytes({0xC1, 0x80, 0}));
    for (int32_t set = 0; set < kCharsetCount; ++set)
    {
        const YCharsetCodec& codec = YCharsetCodec::Get(set);
        SCOPED_TRACE(codec.GetCharset().names[0]);
        EXPECT_EQ(Encode(codec, u"A\u4E00\uFFFDB"), Bytes({'A', 'B'}));
        // Text that is dropped entirely still gets its terminator.
        EXPECT_EQ(Encode(codec, u"\u4E00", true), Bytes({0}));
    }
    // A literal view supplies its bytes as the characters U+0000 to U+00FF.
    const YBuffer fromView = Codec("ISO-8859-2").Encode(YString::Literal("x\xA0y"), false);
    // U+00A0 is 0xA0 in ISO-8859-2 too, so the byte comes back unchanged.
    EXPECT_EQ(std::vector<uint8_t>(fromView.data, fromView.data + fromView.size), Bytes({'x', 0xA0, 'y'}));
}

TEST(YCharsetCodecTest, AZeroByteEndsTheDecodedText)
{
    EXPECT_EQ(Decode(Codec("KOI8-R"), Bytes({0xC1, 0, 0xC1})), u"\u0430");
    EXPECT_EQ(Decode(Codec("KOI8-R"), {}), u"");
}

TEST(YCharsetCodecTest, ReadLineMapsBytesThroughTheTable)
{
    // With a block of 2 bytes the carriage return ends one block and its line feed starts the
    // next. The zero ends the second line, and the final x is a line although nothing ends it.
    ByteSourceStream stream(Bytes({0xC1, 13, 10, 0xE1, 0, 'x'}));
    YStreamReadBuffer source(&stream, &Codec("KOI8-R"), 2);
    YString line;
    ASSERT_TRUE(source.ReadLine(line));
    EXPECT_EQ(line.ToU16String(), u"\u0430");
    ASSERT_TRUE(source.ReadLine(line));
    EXPECT_EQ(line.ToU16String(), u"\u0410");
    ASSERT_TRUE(source.ReadLine(line));
    EXPECT_EQ(line.ToU16String(), u"x");
    EXPECT_FALSE(source.ReadLine(line));
}

TEST(YCharsetCodecTest, CachesEmptiedWhileInUseFillAgain)
{
    // Readers encode and look names up while the shut-down of another module empties the caches.
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t)
    {
        // The index is captured by value because the loop goes on changing it; the flag is shared
        // by reference and atomic because several threads may set it.
        workers.emplace_back([&failed, t] {
            const char* names[] = {"windows-1251", "KOI8-U", "latin2"};
            for (int i = 0; i < 200; ++i)
            {
                const YCodec& codec = YCodec::Find(YString(names[t]));
                // Each of the three sets has 'A' and exactly one of the other two characters:
                // U+0410 in the Cyrillic sets, U+0104 in latin2. The result is therefore two
                // bytes, and fewer would mean that a half-filled reverse table was used.
                const YBuffer bytes = codec.Encode(YString(u"A\u0410\u0104"), false);
                if (bytes.size < 2 || bytes.data[0] != 'A')
                    failed = true;
            }
        });
    }
    for (int i = 0; i < 100; ++i)
        YCodec::EmptyCaches();
    // The threads must end before the flag is read and before it goes out of scope.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_FALSE(failed);

    YCodec::EmptyCaches();
    // Set 18 is windows-1251. Emptying clears its reverse table, finding the codec does not
    // rebuild it before it is needed, and encoding the euro sign does.
    EXPECT_FALSE(YCharsetCodec::Get(18).GetCharset().reverseFilled);
    EXPECT_EQ(Encode(Codec("windows-1251"), u"\u20AC"), Bytes({0x88}));
    EXPECT_TRUE(YCharsetCodec::Get(18).GetCharset().reverseFilled);
}

} // namespace
} // namespace charset_codec_test
} // namespace corvale

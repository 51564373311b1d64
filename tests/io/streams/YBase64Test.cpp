/*
 * Checks the conversion between bytes and their Base64 or hexadecimal text, for whole buffers and
 * for streams. The buffer encoder is first tested against fixed texts and then serves as the
 * reference for the stream encoders, whose output is also decoded back to the original bytes. The
 * decoder reports bad Base64 through a flag and keeps the bytes before it, but throws on a bad
 * hexadecimal digit.
 */
#include "io/streams/YBase64.h"

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace base64_test
{

using namespace corvale;
using corvale::test::ByteSourceStream;
using corvale::test::Bytes;
using corvale::test::ExpectYException;

namespace
{

// GetBase64Length must give the exact length with padding, 4 for two bytes for instance, as the
// encoder writes straight into the text. A unit it skipped would show as "?".
std::u16string EncodeToText(const std::vector<uint8_t>& bytes)
{
    std::u16string text(static_cast<size_t>(GetBase64Length(static_cast<int64_t>(bytes.size()))), u'?');
    const int64_t written = EncodeBase64(bytes.data(), static_cast<int64_t>(bytes.size()), text.data());
    EXPECT_EQ(written, static_cast<int64_t>(text.size()));
    return text;
}

struct Decoded
{
    std::vector<uint8_t> bytes;
    int64_t count = 0;
    bool invalid = false;
};

// Collects the output in a stream and checks that the returned count equals the bytes really
// written.
Decoded Decode(const YString& text, bool prefixCheck)
{
    ByteSourceStream output;
    Decoded result;
    result.invalid = true; // must be cleared by the decoder
    result.count = DecodeBinaryText(output, text, prefixCheck, &result.invalid);
    result.bytes = output.written;
    EXPECT_EQ(result.count, static_cast<int64_t>(result.bytes.size()));
    return result;
}

std::vector<uint8_t> AllByteValues(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

} // namespace

TEST(YBase64, EncodesWithTheFrameworkAlphabet)
{
    // Value 62 is "+" and value 63 is "-", so three bytes of 0xFF give "----". The bytes FB F0
    // split into 62, 63 and 0, hence "+-A=".
    const struct
    {
        std::vector<uint8_t> bytes;
        const char16_t* text;
    } cases[] = {
        {{}, u""},
        {Bytes({0x61, 0x62, 0x63}), u"YWJj"},
        {Bytes({0x61}), u"YQ=="},
        {Bytes({0x61, 0x62}), u"YWI="},
        {Bytes({0xFF, 0xFF, 0xFF}), u"----"},
        {Bytes({0xFB, 0xF0}), u"+-A="},
        {Bytes({0x00, 0x00, 0x00, 0x00}), u"AAAAAA=="},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(EncodeToText(c.bytes), c.text);
    }
}

TEST(YBase64, DecodesBase64AndHexadecimalText)
{
    // With the prefix check a leading "$" means Base64 and its absence means hexadecimal; without
    // the check the text is always Base64. Line feeds are skipped even inside a group of four.
    // Other foreign characters end the decoding, and just the complete groups before them are
    // kept.
    const struct
    {
        const char16_t* text;
        bool prefixCheck;
        std::vector<uint8_t> bytes;
        bool invalid;
    } cases[] = {
        {u"", true, {}, false},
        {u"", false, {}, false},
        {u"$", true, {}, false},
        {u"$YWJj", true, Bytes({'a', 'b', 'c'}), false},
        {u"616263", true, Bytes({'a', 'b', 'c'}), false},
        {u"6162f0", true, Bytes({'a', 'b', 0xF0}), false},
        {u"6162F", true, Bytes({'a', 'b'}), true}, // last single digit ignored
        {u"YWJj", false, Bytes({'a', 'b', 'c'}), false},
        {u"YWI", false, Bytes({'a', 'b'}), false}, // padding is optional
        {u"YQ", false, Bytes({'a'}), false},
        {u"YQ==YWJj", false, Bytes({'a'}), false}, // "=" ends the data
        {u"+-A=", false, Bytes({0xFB, 0xF0}), false},
        {u"----", false, Bytes({0xFF, 0xFF, 0xFF}), false},
        {u"$YWJj", false, {}, true}, // without the check a "$" is just invalid
        {u"YW\nJj", false, Bytes({'a', 'b', 'c'}), false},
        {u"YWJj\r\nYWJj", false, Bytes({'a', 'b', 'c'}), true}, // stops at the carriage return
        {u"YWJjYW Jj", false, Bytes({'a', 'b', 'c'}), true}, // the interrupted group is dropped
        {u"YWJj/WJj", false, Bytes({'a', 'b', 'c'}), true}, // the standard alphabet's "/" is not ours
        {u"YWJjY", false, Bytes({'a', 'b', 'c'}), true}, // a lone last character carries no byte
        {u"YWJj\u0159WJj", false, Bytes({'a', 'b', 'c'}), true}, // units of 256 and above
        {u"YWJj\u00E9", false, Bytes({'a', 'b', 'c'}), true},
    };
    for (const auto& c : cases)
    {
        const std::u16string text(c.text);
        SCOPED_TRACE(testing::Message() << std::string(text.begin(), text.end()) << " prefixCheck " << c.prefixCheck);
        const Decoded decoded = Decode(YString(text), c.prefixCheck);
        EXPECT_EQ(decoded.bytes, c.bytes);
        EXPECT_EQ(decoded.invalid, c.invalid);
    }
}

TEST(YBase64, DecodesEightBitLiteralTexts)
{
    // Literal texts are held as eight-bit characters, so the decoder is run on that form as well
    // as on the 16-bit one.
    const Decoded decoded = Decode(YString::Literal("$YWJj"), true);
    EXPECT_EQ(decoded.bytes, Bytes({'a', 'b', 'c'}));
    // A literal holds bytes 128 to 255 as characters; they are invalid.
    const Decoded high = Decode(YString::Literal("YWJj\xE9WJj"), false);
    EXPECT_EQ(high.bytes, Bytes({'a', 'b', 'c'}));
    EXPECT_TRUE(high.invalid);
}

TEST(YBase64, BadHexadecimalDigitRaisesAfterTheEarlierPairs)
{
    // The bad digit is tried in either half of the pair. A byte is written only when both digits
    // are good, so nothing comes out.
    for (const char16_t* text : {u"6G", u"G6", u"6-"})
    {
        ByteSourceStream output;
        ExpectYException([&] { DecodeBinaryText(output, YString(text), true); },
                         "Invalid character to be converted to a number.", kErrorGeneral);
        EXPECT_TRUE(output.written.empty());
    }
    ByteSourceStream output;
    ExpectYException([&] { DecodeBinaryText(output, YString(u"61626x"), true); },
                     "Invalid character to be converted to a number.", kErrorGeneral);
    // The pairs 61 and 62 were written before "6x" failed, and they stay in the output.
    EXPECT_EQ(output.written, Bytes({'a', 'b'}));

    // The out-flag is optional.
    ByteSourceStream quiet;
    // Decoding stops at the space after three bytes, with no flag given to report it.
    EXPECT_EQ(DecodeBinaryText(quiet, YString(u"YWJj YWJj"), false), 3);
}

TEST(YBase64, LineFeedsEvery76CharactersAreSkipped)
{
    const std::vector<uint8_t> bytes = AllByteValues(1000);
    const std::u16string text = EncodeToText(bytes);
    std::u16string wrapped;
    // 1000 bytes make 1336 characters, so there are 17 full lines and a last one of 44. As 76 is a
    // multiple of 4, these breaks fall between groups.
    for (size_t i = 0; i < text.size(); i += 76)
        wrapped += text.substr(i, 76) + u"\n";
    const Decoded decoded = Decode(YString(wrapped), false);
    EXPECT_EQ(decoded.bytes, bytes);
    EXPECT_FALSE(decoded.invalid);
}

TEST(YBase64, StreamEncodersRoundTrip)
{
    // 192 bytes fill exactly 64 groups of three, while 191 leaves two bytes over and 193 leaves
    // one, so all the paddings occur.
    for (const size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{191}, size_t{192}, size_t{193}, size_t{5000}})
    {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> bytes = AllByteValues(size);
        YMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));

        // The write left the stream at its end, so the encoder has to rewind by itself, as the
        // first flag asks. The hexadecimal call below needs the same, because this one reads to
        // the end again.
        const YString base64 = EncodeStreamBase64(stream, true, true);
        EXPECT_EQ(base64.GetLength(), 1 + GetBase64Length(static_cast<int64_t>(size)));
        EXPECT_EQ(base64[0], u'$');
        const std::u16string plain = EncodeToText(bytes);
        EXPECT_EQ(base64.ToU16String().substr(1), plain);
        EXPECT_EQ(Decode(base64, true).bytes, bytes);

        const YString hex = EncodeStreamHex(stream, true);
        EXPECT_EQ(hex.GetLength(), static_cast<int32_t>(2 * size));
        // The text has no "$", so the decoder takes it as hexadecimal although the prefix check is
        // on.
        EXPECT_EQ(Decode(hex, true).bytes, bytes);
    }

    // Without fromStart only what is left is encoded; without prefix there is no "$".
    YMemoryStream stream;
    stream.Write("abcdef", 6);
    stream.Seek(3, YStream::kSeekFromStart);
    // From position 3 only "def" is left, which gives "ZGVm".
    EXPECT_EQ(EncodeStreamBase64(stream, false, false), "ZGVm");
    stream.Seek(4, YStream::kSeekFromStart);
    EXPECT_EQ(EncodeStreamHex(stream, false), "6566");

    const std::vector<uint8_t> hexBytes = Bytes({0x00, 0x0F, 0xA0, 0xFF});
    ByteSourceStream source(hexBytes);
    // Digits are in upper case, and small bytes keep their leading zero.
    EXPECT_EQ(EncodeStreamHex(source, false), "000FA0FF");
}

TEST(YBase64, ShortStreamPiecesPutNoPaddingInTheMiddle)
{
    // A source that hands out 5 bytes per read.
    class TrickleStream : public ByteSourceStream
    {
    public:
        using ByteSourceStream::ByteSourceStream;
        // Five is no multiple of three, so the encoder must carry leftover bytes into the next
        // read. If it encoded each piece by itself, the first would end in "=", and there the
        // decoder stops.
        int64_t Read(void* buffer, int64_t count) override { return ByteSourceStream::Read(buffer, std::min<int64_t>(count, 5)); }
    };
    const std::vector<uint8_t> bytes = AllByteValues(1000);
    TrickleStream source(bytes);
    const YString text = EncodeStreamBase64(source, false, true);
    // The text must be the same as when all bytes are encoded in one go.
    EXPECT_EQ(text.ToU16String().substr(1), EncodeToText(bytes));
}

} // namespace base64_test

/*
 * Checks YVariant, a value that holds an integer, a floating-point number, a text or a byte
 * buffer. Small helpers build buffer variants and collect what WriteToStream and WriteYBX produce,
 * and tables of cases compare this with exact values, texts and bytes. Conversions and comparisons
 * come first, then ownership, then stored and compressed buffers, and at the end the YBX records,
 * which are read back by passing the offset from one ReadYBX call to the next. Failures are
 * compared by message through MessageOf.
 */
#include "io/xml/YVariant.h"

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStreamWriteBuffer.h"
#include "io/streams/YZlibStream.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace variant_test
{

using namespace corvale;

namespace
{

using Bytes = std::vector<uint8_t>;

using corvale::test::Narrow;

// Empty input does not give a Buffer: SetData then leaves an empty String, even when compression
// is asked for.
YVariant BufferVariant(const Bytes& bytes, bool compress)
{
    YVariant value;
    value.SetData(bytes.data(), static_cast<int64_t>(bytes.size()), compress);
    return value;
}

// A stored compressed buffer is inflated whatever the inflate argument says; that flag matters for
// texts whose decoded bytes are a zlib stream. With prefixCheck a text needs "$" to be read as
// base64 and is otherwise taken as hex. The returned count must match the bytes that reached the
// stream.
Bytes WrittenBytes(const YVariant& value, bool inflate, bool prefixCheck,
                   int64_t maxBytes = std::numeric_limits<int64_t>::max())
{
    YMemoryStream memory;
    const int64_t count = value.WriteToStream(memory, inflate, prefixCheck, maxBytes);
    EXPECT_EQ(count, memory.GetSize());
    return Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

Bytes YbxBytes(const YVariant& value)
{
    YMemoryStream memory;
    YStreamWriteBuffer writer(&memory);
    value.WriteYBX(writer);
    // Closing comes before the memory is read, since the writer may still hold bytes in its
    // buffer.
    writer.Close();
    return Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

// Uses the same setting of 100 as the other tests, and its output must equal what SetData stores
// when compressing, byte for byte.
Bytes Zlib(const Bytes& bytes)
{
    YMemoryStream memory;
    YZlibStream deflater;
    deflater.Init(&memory, true, 100);
    deflater.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    deflater.Finish();
    deflater.Terminate();
    return Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

// Repeatable: the same count gives the same bytes, and a shorter pattern is the start of a longer
// one. The unsigned arithmetic wraps at 32 bits by definition. Keeping four bits leaves values 0
// to 15, the first being 3, so zlib can shrink the data.
Bytes Pattern(size_t count)
{
    Bytes bytes(count);
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i)
    {
        state = state * 1103515245u + 12345u;
        // Compressible but not trivial.
        bytes[i] = static_cast<uint8_t>((state >> 24) & 0x0F);
    }
    return bytes;
}

// Returns a fixed text when nothing is thrown, so a missing exception fails the comparison with a
// readable result. Exceptions of other types pass through and fail the test.
template <typename Body>
std::string MessageOf(Body&& body)
{
    try
    {
        body();
    }
    catch (const YException& error)
    {
        return Narrow(error.GetMessage());
    }
    return "(no exception)";
}

} // namespace

TEST(YVariant, NewVariantIsAnEmptyString)
{
    YVariant value;
    EXPECT_EQ(value.GetType(), YVariantType::String);
    EXPECT_TRUE(value.IsEmpty());
    // Being empty is about having no content, not about being zero: numeric zeros are not empty. A
    // bool has no type of its own and is kept as an Int8.
    EXPECT_FALSE(YVariant(int32_t{0}).IsEmpty());
    EXPECT_FALSE(YVariant(0.0).IsEmpty());
    EXPECT_EQ(YVariant(true).GetType(), YVariantType::Int8);
    EXPECT_EQ(YVariant(true).GetInt(), 1);
}

TEST(YVariant, ConvertsEveryTypeByTheStoredRules)
{
    struct Case
    {
        const char* label;
        YVariant value;
        // Doubles count as false when very close to zero: 1e-11 is false and 1e-10 is true. Texts
        // go by the integer at their start, so "256" is true while "true" and " 12" are false.
        bool asBool;
        // Holds the low 16 bits of the 64-bit result. For 5e9 + 0.4 that is 0x12A05F200, giving
        // 0xF200 or 61952; starting from the clamped 32-bit value would give 65535.
        uint16_t asUInt16;
        // Doubles stop at the ends of the range, while Int64 values and texts wrap: 4294967301 is
        // 2^32 + 5 and gives 5. Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives
        // 4.
        int32_t asInt;
        // Texts are read up to the first character that is not a digit, with a leading minus
        // allowed but no blank or plus. That is why "+5" gives 0 here and 5.0 as a double.
        int64_t asInt64;
        // Reading a text as a double is more lenient: blanks and a plus are skipped, exponents
        // work and a comma is a decimal mark. So "1,234.5" stops at the point and gives 1.234.
        double asDouble;
        // Floats have six decimals, so -1e-7 becomes "0.000000" without a sign. Doubles have up to
        // 12 significant digits and switch to an exponent when that is not enough, as for 2^40 +
        // 0.5.
        const char* asText;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int64_t max64 = std::numeric_limits<int64_t>::max();
    const int64_t min64 = std::numeric_limits<int64_t>::min();
    const int32_t max32 = std::numeric_limits<int32_t>::max();
    const int32_t min32 = std::numeric_limits<int32_t>::min();
    const Case cases[] = {
        {"Int64 -7", YVariant(int64_t{-7}), true, 65529, -7, -7, -7.0, "-7"},
        {"Int64 above 32 bits", YVariant(int64_t{4294967301}), true, 5, 5, 4294967301, 4294967301.0, "4294967301"},
        {"Int32 -70000", YVariant(int32_t{-70000}), true, 0xEE90, -70000, -70000, -70000.0, "-70000"},
        {"Int16 -2", YVariant(int16_t{-2}), true, 65534, -2, -2, -2.0, "-2"},
        {"Int8 -1", YVariant(int8_t{-1}), true, 65535, -1, -1, -1.0, "-1"},
        {"Int8 0", YVariant(int8_t{0}), false, 0, 0, 0, 0.0, "0"},
        {"Float 2.5", YVariant(2.5f), true, 2, 2, 2, 2.5, "2.500000"},
        {"Float 3.5", YVariant(3.5f), true, 4, 4, 4, 3.5, "3.500000"},
        {"Float 1", YVariant(1.0f), true, 1, 1, 1, 1.0, "1.000000"},
        {"Float -1e-7", YVariant(-1e-7f), true, 0, 0, 0, static_cast<double>(-1e-7f), "0.000000"},
        {"Float -2.5", YVariant(-2.5f), true, 65534, -2, -2, -2.5, "-2.500000"},
        {"Double 1", YVariant(1.0), true, 1, 1, 1, 1.0, "1"},
        {"Double 0.5", YVariant(0.5), true, 0, 0, 0, 0.5, "0.5"},
        {"Double 1e-11", YVariant(1e-11), false, 0, 0, 0, 1e-11, "1e-11"},
        {"Double 1e-10", YVariant(1e-10), true, 0, 0, 0, 1e-10, "1e-10"},
        {"Double 1/3", YVariant(1.0 / 3.0), true, 0, 0, 0, 1.0 / 3.0, "0.333333333333"},
        // Above 2^31 the 64-bit result is exact; the 32-bit one stops at the end of its range.
        {"Double 5e9 + 0.4", YVariant(5000000000.4), true, 61952, max32, 5000000000, 5000000000.4, "5000000000.4"},
        {"Double -3e9", YVariant(-3e9), true, 41472, min32, -3000000000, -3e9, "-3000000000"},
        {"Double 2^40 + 0.5", YVariant(1099511627776.5), true, 0, max32, 1099511627776, 1099511627776.5,
         "1.09951162778e+12"},
        {"Double 1e19", YVariant(1e19), true, 0xFFFF, max32, max64, 1e19, "1e+19"},
        {"Double -1e19", YVariant(-1e19), true, 0, min32, min64, -1e19, "-1e+19"},
        {"String -12x", YVariant("-12x"), true, 65524, -12, -12, -12.0, "-12x"},
        {"String blank 12", YVariant(" 12"), false, 0, 0, 0, 12.0, " 12"},
        {"String +5", YVariant("+5"), false, 0, 0, 0, 5.0, "+5"},
        {"String 3,25", YVariant("3,25"), true, 3, 3, 3, 3.25, "3,25"},
        {"String 1e3", YVariant("1e3"), true, 1, 1, 1, 1000.0, "1e3"},
        {"String 1,234.5", YVariant("1,234.5"), true, 1, 1, 1, 1.234, "1,234.5"},
        {"String 0", YVariant("0"), false, 0, 0, 0, 0.0, "0"},
        {"String 256", YVariant("256"), true, 256, 256, 256, 256.0, "256"},
        {"String true", YVariant("true"), false, 0, 0, 0, 0.0, "true"},
        {"String 65536", YVariant(u"65536"), true, 0, 65536, 65536, 65536.0, "65536"},
        {"String wraps in 32 bits", YVariant("4294967301"), true, 5, 5, 4294967301, 4294967301.0, "4294967301"},
        {"Buffer", BufferVariant({'a', 'b', 'c'}, false), false, 0, 0, 0, 0.0, "$YWJj"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.GetBool(), c.asBool);
        EXPECT_EQ(c.value.GetUInt16(), c.asUInt16);
        EXPECT_EQ(c.value.GetInt(), c.asInt);
        EXPECT_EQ(c.value.GetInt64(), c.asInt64);
        EXPECT_DOUBLE_EQ(c.value.GetDouble(), c.asDouble);
        EXPECT_EQ(c.value.GetFloat(), static_cast<float>(c.asDouble));
        EXPECT_EQ(Narrow(c.value.GetString()), c.asText);
        // Starts with other content to show that CopyStringTo replaces the target and does not
        // append.
        YString copied("old");
        c.value.CopyStringTo(copied);
        EXPECT_EQ(copied, c.value.GetString());
    }

    // Kept out of the table because NaN never equals itself, so the equality check on doubles
    // would fail. It converts to 0 and false, not to an end of the integer range.
    const YVariant notANumber(nan);
    EXPECT_FALSE(notANumber.GetBool());
    EXPECT_EQ(notANumber.GetInt(), 0);
    EXPECT_EQ(notANumber.GetInt64(), 0);
    EXPECT_TRUE(std::isnan(YVariant(std::numeric_limits<float>::quiet_NaN()).GetDouble()));
}

TEST(YVariant, ComparesAcrossTypes)
{
    struct Case
    {
        const char* label;
        YVariant left;
        YVariant right;
        // Only the sign of Compare is fixed: -1, 0 or 1 here stands for below, equal or above. Its
        // size may vary.
        int sign;
    };
    // Doubles within 1e-10 are equal. Subtracting the Int32 extremes would overflow 32 bits, so
    // they need a true comparison. A number meets a text through its own text: 0.5f becomes
    // "0.500000" and sorts after "0.5". For buffers the size decides before the bytes, so {9, 9}
    // comes before {1, 1, 1}.
    const Case cases[] = {
        {"Double and Int32 equal", YVariant(1.0), YVariant(int32_t{1}), 0},
        {"doubles within 1e-10", YVariant(1.0), YVariant(1.00000000001), 0},
        {"doubles apart", YVariant(1.0), YVariant(1.001), -1},
        {"floats apart by one step", YVariant(1.0f), YVariant(std::nextafter(1.0f, 2.0f)), -1},
        {"Int8 against Double", YVariant(int8_t{3}), YVariant(2.5), 1},
        {"Int64 order", YVariant(int64_t{-5}), YVariant(int64_t{4}), -1},
        {"Int32 extremes", YVariant(std::numeric_limits<int32_t>::min()),
         YVariant(std::numeric_limits<int32_t>::max()), -1},
        {"accents folded", YVariant(u"r\u00E9sum\u00E9"), YVariant("resume"), 0},
        {"case kept", YVariant("abc"), YVariant("ABC"), 1},
        {"Int32 and its text", YVariant(int32_t{5}), YVariant("5"), 0},
        {"Double and its text", YVariant(0.5), YVariant("0.5"), 0},
        {"Float text has six decimals", YVariant(0.5f), YVariant("0.5"), 1},
        {"shorter buffer first", BufferVariant({9, 9}, false), BufferVariant({1, 1, 1}, false), -1},
        {"buffer bytes unsigned", BufferVariant({0x80}, false), BufferVariant({0x7F}, false), 1},
        {"equal buffers", BufferVariant({1, 2, 3}, false), BufferVariant({1, 2, 3}, false), 0},
        {"buffer against its text", BufferVariant({'a', 'b', 'c'}, false), YVariant("$YWJj"), 0},
        {"empty texts", YVariant(), YVariant(""), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const int32_t result = c.left.Compare(c.right);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        // Swapping the sides must flip the sign. Without this symmetry the order could not be used
        // for sorting.
        const int32_t reverse = c.right.Compare(c.left);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

TEST(YVariant, CopiesOwnTheirBytesAndMovesLeaveAnEmptyString)
{
    const Bytes data = Pattern(1000);
    YVariant original = BufferVariant(data, true);
    ASSERT_TRUE(original.IsStoredCompressed());

    YVariant copy(original);
    ASSERT_NE(copy.GetBuffer(), nullptr);
    // Two levels are checked, the YBuffer object and the bytes it points to. Sharing either would
    // let one variant free or change what the other still uses.
    EXPECT_NE(copy.GetBuffer(), original.GetBuffer());
    EXPECT_NE(copy.GetBuffer()->data, original.GetBuffer()->data);
    EXPECT_TRUE(copy.IsStoredCompressed());
    EXPECT_EQ(copy.Compare(original), 0);

    YVariant assigned(int32_t{7});
    assigned = original;
    EXPECT_EQ(assigned.Compare(original), 0);
    // Self-assignment must not release the bytes before copying them; the next line reads them
    // back to prove they are still there.
    assigned = assigned;
    EXPECT_EQ(WrittenBytes(assigned, false, true), data);

    YVariant moved(std::move(copy));
    // Reading a moved-from object is intended here: the type promises an empty String afterwards,
    // not just some valid state.
    EXPECT_EQ(copy.GetType(), YVariantType::String);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(WrittenBytes(moved, false, true), data);

    YVariant text("some text that is longer than twenty-three units");
    // The target held a long text, which has to give way to the buffer it takes over.
    text = std::move(moved);
    EXPECT_EQ(text.GetType(), YVariantType::Buffer);
    text.Clear();
    EXPECT_EQ(text.GetType(), YVariantType::String);
    EXPECT_EQ(text.GetBuffer(), nullptr);
}

TEST(YVariant, AppendStringExtendsTextsAndReplacesOtherTypes)
{
    YVariant text(YString::Literal("Gain"));
    text.AppendString(YString(" dB"));
    EXPECT_EQ(Narrow(text.GetString()), "Gain dB");

    YVariant number(int32_t{12});
    // The old number is dropped, not turned into text first, so the result is "x" and not "12x".
    number.AppendString(YString("x"));
    EXPECT_EQ(number.GetType(), YVariantType::String);
    EXPECT_EQ(Narrow(number.GetString()), "x");

    YVariant buffer = BufferVariant({1, 2}, false);
    buffer.AppendString(YString("y"));
    EXPECT_EQ(buffer.GetType(), YVariantType::String);
    // A null buffer pointer goes with every type other than Buffer, so callers can test the
    // pointer before using it.
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
}

TEST(YVariant, SetDataStoresPlainOrCompressedBytes)
{
    YVariant empty = BufferVariant({}, true);
    EXPECT_EQ(empty.GetType(), YVariantType::String);
    EXPECT_TRUE(empty.IsEmpty());

    const Bytes data = Pattern(300000);
    const YVariant plain = BufferVariant(data, false);
    EXPECT_EQ(plain.GetType(), YVariantType::Buffer);
    EXPECT_FALSE(plain.IsStoredCompressed());
    EXPECT_EQ(plain.GetBuffer()->size, static_cast<int64_t>(data.size()));
    // Not borrowed means that the variant has its own copy, so the caller's vector may change or
    // go away.
    EXPECT_FALSE(plain.GetBuffer()->borrowed);

    const YVariant compressed = BufferVariant(data, true);
    EXPECT_TRUE(compressed.IsStoredCompressed());
    const Bytes stream = Zlib(data);
    // Fatal if the sizes differ, because memcmp would then read past the shorter buffer.
    ASSERT_EQ(compressed.GetBuffer()->size, static_cast<int64_t>(stream.size()));
    EXPECT_EQ(0, std::memcmp(compressed.GetBuffer()->data, stream.data(), stream.size()));
    // The zlib header of the best level.
    EXPECT_EQ(compressed.GetBuffer()->data[0], 0x78);
    EXPECT_EQ(compressed.GetBuffer()->data[1], 0xDA);

    EXPECT_EQ(WrittenBytes(plain, false, true), data);
    EXPECT_EQ(WrittenBytes(compressed, false, true), data);
    // Limits apply to the inflated bytes, across piece boundaries.
    for (const int64_t limit : {int64_t{1}, int64_t{65536}, int64_t{100000}})
    {
        SCOPED_TRACE(limit);
        EXPECT_EQ(WrittenBytes(compressed, false, true, limit), Bytes(data.begin(), data.begin() + limit));
        EXPECT_EQ(WrittenBytes(plain, false, true, limit), Bytes(data.begin(), data.begin() + limit));
    }
    // A limit of 0 means no bytes at all; it does not stand for "no limit".
    EXPECT_TRUE(WrittenBytes(plain, false, true, 0).empty());
}

TEST(YVariant, WriteToStreamDecodesTexts)
{
    // Numbers are refused even though they have a text form. Only buffers and texts can be written
    // as bytes.
    EXPECT_EQ(MessageOf([] { WrittenBytes(YVariant(int32_t{3}), false, true); }), "Not a buffer variant.");
    EXPECT_EQ(MessageOf([] { WrittenBytes(YVariant(2.0), true, true); }), "Not a buffer variant.");

    const Bytes abc = {'a', 'b', 'c'};
    // One text rule on each line: "$" introduces base64, a text without it is hex when the prefix
    // is checked (61 62 63 is "abc"), and without the check the whole text is base64. The limit
    // counts decoded bytes.
    EXPECT_EQ(WrittenBytes(YVariant("$YWJj"), false, true), abc);
    EXPECT_EQ(WrittenBytes(YVariant("616263"), false, true), abc);
    EXPECT_EQ(WrittenBytes(YVariant("YWJj"), false, false), abc);
    EXPECT_EQ(WrittenBytes(YVariant("$YWJj"), false, true, 2), Bytes({'a', 'b'}));
    EXPECT_TRUE(WrittenBytes(YVariant(""), true, true).empty());
    // Bytes that are no zlib stream are written as decoded.
    EXPECT_EQ(WrittenBytes(YVariant("$YWJj"), true, true), abc);

    // The text of a compressed buffer inflates back to the original bytes.
    const Bytes data = Pattern(70000);
    const YVariant compressed = BufferVariant(data, true);
    // Going through text loses the compressed flag, so here the inflate argument decides: true
    // gives the original data, false the raw zlib stream.
    const YVariant asText(compressed.GetString());
    EXPECT_EQ(asText.GetText()[0], u'$');
    EXPECT_EQ(WrittenBytes(asText, true, true), data);
    EXPECT_EQ(WrittenBytes(asText, true, true, 1000), Bytes(data.begin(), data.begin() + 1000));
    EXPECT_EQ(WrittenBytes(asText, false, true), Zlib(data));

    // A stored zlib stream with damage in the middle is reported, not passed on as data.
    YVariant damaged = compressed;
    // GetBuffer gives read-only access, so the cast is needed to alter the bytes. The variant is a
    // copy, which leaves the original intact.
    YBuffer* stored = const_cast<YBuffer*>(damaged.GetBuffer());
    // Bytes 10 to 39 change while the two header bytes stay, so the data still looks like zlib and
    // the error has to come from the inflating itself.
    for (int64_t i = 10; i < 40; ++i)
        stored->data[i] ^= 0x5A;
    EXPECT_EQ(MessageOf([&] { WrittenBytes(damaged, false, true); }),
              "Source compressed stream has invalid content.");
}

TEST(YVariant, YbxFormWritesSmallestWidthsAndReadsBack)
{
    struct Case
    {
        const char* label;
        YVariant value;
        Bytes bytes;
        // Can differ from the type written: an Int64 of 5 is stored in one byte and comes back as
        // an Int8. That is why the value is checked with Compare and GetString.
        YVariantType readType;
    };
    // Integers take the narrowest signed width that fits, low byte first: 300 is 0x012C and gives
    // 2C 01, and -129 just misses one byte. A text whose units all fit in a byte is written as
    // such with a closing zero. Otherwise it is UTF-8 after a four-byte count of bytes, not
    // characters: 3 for the euro sign.
    const Case cases[] = {
        {"Int64 5", YVariant(int64_t{5}), {'1', 5}, YVariantType::Int8},
        {"Int32 0", YVariant(int32_t{0}), {'1', 0}, YVariantType::Int8},
        {"Int8 -128", YVariant(int8_t{-128}), {'1', 0x80}, YVariantType::Int8},
        {"Int32 300", YVariant(int32_t{300}), {'2', 0x2C, 0x01}, YVariantType::Int16},
        {"Int64 -129", YVariant(int64_t{-129}), {'2', 0x7F, 0xFF}, YVariantType::Int16},
        {"Int16 -32768", YVariant(int16_t{-32768}), {'2', 0x00, 0x80}, YVariantType::Int16},
        {"Int32 70000", YVariant(int32_t{70000}), {'4', 0x70, 0x11, 0x01, 0x00}, YVariantType::Int32},
        {"Int64 2^32", YVariant(int64_t{4294967296}), {'8', 0, 0, 0, 0, 1, 0, 0, 0}, YVariantType::Int64},
        {"Float 1", YVariant(1.0f), {'f', 0x00, 0x00, 0x80, 0x3F}, YVariantType::Float},
        {"Double -2", YVariant(-2.0), {'d', 0, 0, 0, 0, 0, 0, 0, 0xC0}, YVariantType::Double},
        {"text Gain", YVariant("Gain"), {'s', 'G', 'a', 'i', 'n', 0}, YVariantType::String},
        {"empty text", YVariant(), {'s', 0}, YVariantType::String},
        {"text with e acute", YVariant(u"\u00E9"), {'s', 0xE9, 0}, YVariantType::String},
        {"text with euro", YVariant(u"\u20AC"), {'u', 3, 0, 0, 0, 0xE2, 0x82, 0xAC}, YVariantType::String},
        {"plain buffer", BufferVariant({1, 2, 3}, false), {'b', 3, 0, 0, 0, 1, 2, 3}, YVariantType::Buffer},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const Bytes written = YbxBytes(c.value);
        EXPECT_EQ(written, c.bytes);

        // The borrowed view refers to the bytes of the vector, which therefore has to stay alive
        // and unchanged during the read.
        const YBuffer data = YBuffer::Borrow(written.data(), static_cast<int64_t>(written.size()));
        // Begins as another value so that a read which changed nothing would be noticed.
        YVariant read(int32_t{99});
        // The result is the offset just behind the record, which here is the end of the data.
        EXPECT_EQ(read.ReadYBX(data, 0), static_cast<int64_t>(written.size()));
        EXPECT_EQ(read.GetType(), c.readType);
        EXPECT_EQ(read.Compare(c.value), 0);
        EXPECT_EQ(read.GetString(), c.value.GetString());
    }

    // Compressed buffers keep their flag and their stored bytes.
    const YVariant compressed = BufferVariant(Pattern(5000), true);
    const Bytes written = YbxBytes(compressed);
    // The letter z is what carries the compressed flag; a plain buffer of the same size range is
    // marked b.
    ASSERT_EQ(written[0], 'z');
    YVariant read;
    const YBuffer data = YBuffer::Borrow(written.data(), static_cast<int64_t>(written.size()));
    read.ReadYBX(data, 0);
    EXPECT_TRUE(read.IsStoredCompressed());
    EXPECT_EQ(read.Compare(compressed), 0);
    EXPECT_EQ(WrittenBytes(read, false, true), Pattern(5000));
}

TEST(YVariant, YbxTextWithAZeroUnitStaysInStepWithTheNextRecord)
{
    // The zero-ended record would stop at the middle unit and leave the reader inside the text.
    // The counted form has to be chosen although all units fit in a byte.
    const char16_t units[] = {u'a', 0, u'b'};
    // The length of 3 is passed explicitly, since a search for the end would stop at the zero
    // after "a".
    const YVariant text{YString(std::u16string_view(units, 3))};
    const YVariant next(int32_t{7});
    Bytes written = YbxBytes(text);
    ASSERT_EQ(written[0], 'u');
    const Bytes tail = YbxBytes(next);
    written.insert(written.end(), tail.begin(), tail.end());

    const YBuffer data = YBuffer::Borrow(written.data(), static_cast<int64_t>(written.size()));
    YVariant read;
    int64_t offset = read.ReadYBX(data, 0);
    // Reads 7 only if the first call returned the exact start of the second record.
    offset = read.ReadYBX(data, offset);
    EXPECT_EQ(offset, static_cast<int64_t>(written.size()));
    EXPECT_EQ(read.GetInt(), 7);
}

TEST(YVariant, ReadYbxTakesValuesInSequenceAndTheWideSizeForms)
{
    // B and Z have an eight-byte size where b and z have four. The four records end at offsets 2,
    // 13, 22 and 25: two bytes for the number, 1 + 8 + 2 for the buffer, 1 + 8 for the empty one
    // and three for the text.
    const Bytes data = {'1', 7, 'B', 2, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB, 'Z', 0, 0, 0, 0, 0, 0, 0, 0, 's', 'x', 0};
    const YBuffer buffer = YBuffer::Borrow(data.data(), static_cast<int64_t>(data.size()));
    YVariant value;
    int64_t offset = value.ReadYBX(buffer, 0);
    EXPECT_EQ(value.GetInt(), 7);
    offset = value.ReadYBX(buffer, offset);
    EXPECT_EQ(value.GetType(), YVariantType::Buffer);
    EXPECT_FALSE(value.IsStoredCompressed());
    EXPECT_EQ(Narrow(value.GetString()), "$qrs=");
    offset = value.ReadYBX(buffer, offset);
    // A size of zero keeps the Buffer type and its compressed flag, yet counts as empty. SetData
    // behaves differently and gives a String for no bytes.
    EXPECT_TRUE(value.IsStoredCompressed());
    EXPECT_TRUE(value.IsEmpty());
    offset = value.ReadYBX(buffer, offset);
    EXPECT_EQ(Narrow(value.GetString()), "x");
    EXPECT_EQ(offset, static_cast<int64_t>(data.size()));
}

TEST(YVariant, ReadYbxRejectsShortAndCorruptInput)
{
    // Every proper prefix of every encoded value must fail cleanly, never read past the end.
    const YVariant samples[] = {
        YVariant(int8_t{1}),          YVariant(int32_t{300}),   YVariant(int32_t{70000}),
        YVariant(int64_t{1} << 40),   YVariant(1.5f),           YVariant(2.5),
        YVariant("Gain"),             YVariant(u"\u20AC uro"),  BufferVariant({1, 2, 3, 4}, false),
        BufferVariant(Pattern(50), true),
    };
    for (const YVariant& sample : samples)
    {
        const Bytes full = YbxBytes(sample);
        for (size_t length = 0; length < full.size(); ++length)
        {
            SCOPED_TRACE(Narrow(sample.GetString()) + " cut to " + std::to_string(length));
            // An exact-size heap copy lets the address sanitizer catch any read past the end.
            std::unique_ptr<uint8_t[]> exact(new uint8_t[length + 1]);
            std::memcpy(exact.get(), full.data(), length);
            const YBuffer data = YBuffer::Borrow(exact.get(), static_cast<int64_t>(length));
            YVariant value(int32_t{5});
            const std::string message = MessageOf([&] { value.ReadYBX(data, 0); });
            // Which message appears depends on where the cut falls: a missing size or payload, a
            // text record with nothing after its letter, or a text that has lost its closing zero.
            EXPECT_TRUE(message == "Data range not available." || message == "Invalid buffer GetStringLength call." ||
                        message == "Not a terminated string for GetStringLength.")
                << message;
            // A failed read leaves an empty String, not the earlier value of 5. Callers that need
            // the old value must read into another variant first.
            EXPECT_EQ(value.GetType(), YVariantType::String);
            EXPECT_TRUE(value.IsEmpty());
        }
    }

    struct Case
    {
        const char* label;
        Bytes bytes;
        int64_t offset;
        const char* message;
    };
    // Counts and sizes are signed and come from the data, so they must be checked for being
    // negative (FE FF FF FF is -2) and against the bytes that are left. The text count of 2 has a
    // single byte behind it. The offset passed by the caller is checked in the same way on both
    // ends.
    const Case cases[] = {
        {"unknown letter", {'q', 1, 2}, 0, "Unknown variant type."},
        {"offset past the end", {'1', 1}, 2, "Data range not available."},
        {"negative offset", {'1', 1}, -1, "Data range not available."},
        {"negative text count", {'u', 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 0, "Data range not available."},
        {"text count past the end", {'u', 2, 0, 0, 0, 'a'}, 0, "Data range not available."},
        {"negative buffer size", {'b', 0xFE, 0xFF, 0xFF, 0xFF, 1, 2}, 0, "Data range not available."},
        {"huge wide buffer size", {'Z', 0, 0, 0, 0, 0, 0, 0, 0x7F, 1}, 0, "Data range not available."},
        {"text without end", {'s', 'a', 'b'}, 0, "Not a terminated string for GetStringLength."},
        {"text at the very end", {'s'}, 0, "Invalid buffer GetStringLength call."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const YBuffer data = YBuffer::Borrow(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        YVariant value;
        // The exact message is compared, so a case that fails for another reason than its label
        // says does not pass unnoticed.
        EXPECT_EQ(MessageOf([&] { value.ReadYBX(data, c.offset); }), c.message);
    }
}

} // namespace variant_test

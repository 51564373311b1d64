/*
 * Checks YMemoryStream, a stream over a growing block of memory that it either owns or borrows
 * from the caller. The tests follow the block through its life: allocation and growth by writes,
 * attaching foreign memory, copying it once it can't be written in place, and handing it over by
 * DetachBuffer. Position and size are checked along the way, since seeking is clamped to the data
 * and only writes extend it.
 */
#include "io/streams/YMemoryStream.h"

#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace corvale;
using namespace corvale::test;

namespace
{

void WriteString(YMemoryStream& stream, const std::string& text)
{
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
}

// Takes the bytes from the start of the block, wherever the position is. The size must not exceed
// the data the stream holds.
std::string Contents(const YMemoryStream& stream, int64_t size)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(size));
}

} // namespace

TEST(YMemoryStream, FirstAllocationIsExactThenGrowthRoundsToPowersOfTwo)
{
    YMemoryStream stream;
    EXPECT_EQ(stream.GetCapacity(), 0);
    WriteString(stream, "12345");
    // The first block is exactly as large as the first write.
    EXPECT_EQ(stream.GetCapacity(), 5);
    WriteString(stream, "6");
    // 6 bytes do not fit into 5, and the next power of two is 8. The next write needs 6 + 3 = 9,
    // which gives 16.
    EXPECT_EQ(stream.GetCapacity(), 8);
    WriteString(stream, "789");
    EXPECT_EQ(stream.GetCapacity(), 16);
    EXPECT_EQ(stream.GetSize(), 9);
    EXPECT_EQ(stream.GetPosition(), 9);
    EXPECT_EQ(Contents(stream, 9), "123456789");

    YMemoryStream one;
    WriteString(one, "a");
    WriteString(one, "b");
    // A need that is a power of two already is taken as it is: 2 stays 2, and 3 becomes 4.
    EXPECT_EQ(one.GetCapacity(), 2);
    WriteString(one, "c");
    EXPECT_EQ(one.GetCapacity(), 4);
}

TEST(YMemoryStream, SeekClampsToTheDataAndNeverExtendsIt)
{
    YMemoryStream stream;
    WriteString(stream, "0123456789");
    struct Case
    {
        int64_t offset;
        int32_t origin;
        int64_t expected;
    };
    // Run in order on one stream, so the cases with origin 1 start from the result before them: 4
    // + 2 = 6, then 6 - 100 is clamped to 0. The largest and smallest offsets must end at the
    // bounds like any others.
    const Case cases[] = {
        {100, 0, 10}, {-5, 0, 0}, {-3, 2, 7}, {4, 0, 4}, {2, 1, 6}, {-100, 1, 0},
        {INT64_MAX, 1, 10}, {INT64_MIN, 2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected);
        EXPECT_EQ(stream.GetPosition(), c.expected);
    }
    EXPECT_EQ(stream.GetSize(), 10);
    // Neither bound of the data, so a refused seek that moved to the start or the end would be
    // noticed.
    stream.Seek(4, 0);
    ExpectYException([&] { stream.Seek(0, 3); }, "Invalid seek origin.", kErrorInvalidArgument);
    EXPECT_EQ(stream.GetPosition(), 4);
}

TEST(YMemoryStream, WriteInTheMiddleOverwritesAndKeepsTheSize)
{
    YMemoryStream stream;
    WriteString(stream, "0123456789");
    stream.Seek(3, 0);
    WriteString(stream, "ab");
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.GetPosition(), 5);
    EXPECT_EQ(Contents(stream, 10), "012ab56789");
    stream.Seek(8, 0);
    // From position 8, "xy" replaces the last two bytes and "z" is appended, which makes the size
    // 11.
    WriteString(stream, "xyz");
    EXPECT_EQ(stream.GetSize(), 11);
    EXPECT_EQ(Contents(stream, 11), "012ab567xyz");
}

TEST(YMemoryStream, ReadStopsAtTheEnd)
{
    YMemoryStream stream;
    WriteString(stream, "0123456789");
    stream.Seek(8, 0);
    char buffer[100];
    // The count returned tells how much of the buffer is valid; the other 98 bytes are not filled.
    EXPECT_EQ(stream.Read(buffer, 100), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_TRUE(stream.IsEnd());
    EXPECT_EQ(stream.Read(buffer, 100), 0);
}

TEST(YMemoryStream, NegativeCountsAreRefusedBeforeAnythingChanges)
{
    YMemoryStream stream;
    WriteString(stream, "abc");
    stream.Seek(1, 0);
    char buffer[4];
    ExpectYException([&] { stream.Write("x", -1); }, "Trying to write a block of negative size.", 0);
    ExpectYException([&] { stream.Read(buffer, -1); }, "Trying to read a block of negative size.", 0);
    ExpectYException([&] { stream.ReadLine(buffer, -1); }, "Trying to read a string of negative size.", 0);
    EXPECT_EQ(stream.GetPosition(), 1);
    EXPECT_EQ(stream.GetSize(), 3);
    buffer[0] = '#';
    // With a capacity of 0 there is no room even for the terminator, so the buffer must stay
    // untouched, which the '#' shows.
    EXPECT_EQ(stream.ReadLine(buffer, 0), YStream::kLineEnded);
    EXPECT_EQ(buffer[0], '#');
}

TEST(YMemoryStream, ReadLineSplitsLinesAndKeepsZeroBytes)
{
    struct Expected
    {
        std::string text; // up to the terminator the call wrote
        int32_t result;
        int64_t position;
    };
    struct Case
    {
        const char* name;
        std::string data;
        // Counts the terminator, so a call stores at most one byte of text less than this.
        int64_t capacity;
        std::vector<Expected> lines;
    };
    // Result 0 is a finished line, also for a last line without "\n"; 1 means the buffer filled up
    // first; 2 means nothing was left. With capacity 3, "abc\n" gives "ab" with 1 and then "c"
    // with 0. Text that fills the buffer exactly at the end gives 1, and only the next call gives
    // 2. Capacity 1 holds just the terminator, so the position does not move.
    const Case cases[] = {
        {"carriage return and last line", std::string("ab\r\nc"), 256, {{"ab", 0, 4}, {"c", 0, 5}, {"", 2, 5}}},
        {"buffer full", std::string("abc\n"), 3, {{"ab", 1, 2}, {"c", 0, 4}, {"", 2, 4}}},
        {"full exactly at the end", std::string("abc"), 4, {{"abc", 1, 3}, {"", 2, 3}}},
        {"empty lines", std::string("\n\n"), 16, {{"", 0, 1}, {"", 0, 2}, {"", 2, 2}}},
        {"zero byte is stored", std::string("a\0b\n", 4), 16, {{std::string("a\0b", 3), 0, 4}}},
        {"capacity one", std::string("a"), 1, {{"", 1, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        YMemoryStream stream;
        WriteString(stream, c.data);
        stream.Seek(0, 0);
        // The extra byte lies beyond the capacity passed to ReadLine, and its '#' must survive
        // every call.
        std::vector<char> buffer(static_cast<size_t>(c.capacity) + 1, '#');
        for (const auto& expected : c.lines)
        {
            const int32_t result = stream.ReadLine(buffer.data(), c.capacity);
            EXPECT_EQ(result, expected.result);
            // Compared by length, because a line may contain zero bytes.
            EXPECT_EQ(std::string(buffer.data(), expected.text.size()), expected.text);
            EXPECT_EQ(buffer[expected.text.size()], 0);
            EXPECT_EQ(buffer[static_cast<size_t>(c.capacity)], '#');
            EXPECT_EQ(stream.GetPosition(), expected.position);
        }
    }
}

TEST(YMemoryStream, DetachHandsOverTheBytesShrunkToSize)
{
    YMemoryStream stream;
    WriteString(stream, "abcd");
    WriteString(stream, "e");
    ASSERT_EQ(stream.GetCapacity(), 8);
    YBuffer buffer = stream.DetachBuffer();
    // The size is that of the data and not the capacity of 8. The block now belongs to the
    // YBuffer, and the stream is left empty.
    EXPECT_EQ(buffer.size, 5);
    EXPECT_FALSE(buffer.borrowed);
    EXPECT_EQ(std::memcmp(buffer.data, "abcde", 5), 0);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetCapacity(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.GetData(), nullptr);

    // Detaching from an empty stream is allowed and gives an empty buffer.
    YBuffer empty = stream.DetachBuffer();
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.size, 0);
}

TEST(YMemoryStream, AttachedMemoryIsReadInPlaceAndNeverFreed)
{
    char caller[] = "line one\nline two";
    YMemoryStream stream;
    WriteString(stream, "owned"); // dropped by the attach
    // 17 is the text without the terminating zero of the array. The same address below shows that
    // nothing was copied.
    stream.AttachBuffer(static_cast<void*>(caller), 17);
    EXPECT_TRUE(stream.IsBorrowed());
    EXPECT_EQ(stream.GetSize(), 17);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(static_cast<void*>(stream.GetData()), static_cast<void*>(caller));
    EXPECT_EQ(ReadLineFromStream(stream), "line one");

    const YBuffer detached = stream.DetachBuffer();
    // The flag travels with the buffer, so that its new holder does not free the caller's array
    // either.
    EXPECT_TRUE(detached.borrowed);
    EXPECT_EQ(static_cast<void*>(detached.data), static_cast<void*>(caller));

    stream.AttachBuffer(YBuffer::Borrow(caller, 4));
    stream.Clear(); // must leave the caller's array alone
    EXPECT_EQ(stream.GetData(), nullptr);
    EXPECT_FALSE(stream.IsBorrowed());
}

TEST(YMemoryStream, WritesToBorrowedMemoryStayInPlaceUntilTheyOutgrowIt)
{
    // Eight characters without a terminator, hence the explicit lengths when it is compared.
    char caller[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<void*>(caller), 8);
    stream.Seek(2, 0);
    WriteString(stream, "XY");
    EXPECT_EQ(std::string(caller, 8), "abXYefgh");

    stream.Seek(6, 0);
    // Position 6 plus 4 bytes needs 10, more than the 8 borrowed. All contents move to a block of
    // the stream's own before the write, so even the two bytes that would have fitted don't reach
    // the caller's array.
    WriteString(stream, "1234");
    EXPECT_FALSE(stream.IsBorrowed());
    EXPECT_EQ(std::string(caller, 8), "abXYefgh");
    EXPECT_EQ(Contents(stream, 10), "abXYef1234");
    // The borrowed 8 bytes count as an existing capacity, so this is growth to a power of two and
    // not an exact first allocation of 10.
    EXPECT_EQ(stream.GetCapacity(), 16);
}

TEST(YMemoryStream, ConstMemoryIsCopiedBeforeTheFirstWrite)
{
    static const char kReadOnly[] = "constant";
    YMemoryStream stream;
    // The cast picks the overload for const memory. The one-byte write below would fit in place,
    // but must go to a copy, since writing to a const array is undefined.
    stream.AttachBuffer(static_cast<const void*>(kReadOnly), 8);
    WriteString(stream, "C");
    EXPECT_STREQ(kReadOnly, "constant");
    EXPECT_FALSE(stream.IsBorrowed());
    EXPECT_EQ(Contents(stream, 8), "Constant");
    EXPECT_EQ(stream.GetSize(), 8);
}

TEST(YMemoryStream, OffersOnlyItsOwnServices)
{
    YMemoryStream stream;
    // Flush is accepted here, unlike Truncate and GetSubStream, which are refused as not
    // implemented.
    EXPECT_NO_THROW(stream.Flush());
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_TRUE(stream.IsEnd());
    ExpectYException([&] { stream.Truncate(); }, "Service \"truncate stream\" is not implemented.",
                     kErrorNotImplemented);
    ExpectYException([&] { stream.GetSubStream(); }, "Service \"return substream\" is not implemented.",
                     kErrorNotImplemented);
    stream.WriteZeros(3);
    stream.WriteText(YString(u"\u00E9"));
    // Three zeros and one letter of two UTF-8 bytes. The length is needed, as the literal would
    // otherwise end at its first zero.
    EXPECT_EQ(Contents(stream, 5), std::string("\0\0\0\xC3\xA9", 5));
}

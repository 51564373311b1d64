/*
 * Checks a buffer that gathers small pieces and passes them to a stream when a block would fill,
 * on Close or on destruction. The target records the size of each write, which shows when held
 * bytes leave and how they are cut.
 */
#include "io/streams/YStreamWriteBuffer.h"

#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace corvale;
using namespace corvale::test;

TEST(YStreamWriteBuffer, HoldsPiecesUntilTheBlockWouldFill)
{
    ByteSourceStream target;
    YStreamWriteBuffer buffer(&target, 1024);
    const std::vector<uint8_t> thousand(1000, 'a');
    const std::vector<uint8_t> twentyThree(23, 'b');
    buffer.Append(thousand.data(), 1000);
    buffer.Append(twentyThree.data(), 23);
    EXPECT_EQ(buffer.count, 1023);
    EXPECT_TRUE(target.writeSizes.empty());

    buffer.Append("c", 1);
    // 1,023 + 1 reaches the block size, so the held bytes go first to keep the order, and the new
    // piece follows directly without being held.
    EXPECT_EQ(target.writeSizes, (std::vector<int64_t>{1023, 1}));
    EXPECT_EQ(buffer.count, 0);
    EXPECT_EQ(target.written.size(), 1024u);
    EXPECT_EQ(target.written[999], 'a');
    EXPECT_EQ(target.written[1000], 'b');
    EXPECT_EQ(target.written[1023], 'c');
}

TEST(YStreamWriteBuffer, PieceThatExactlyFillsTheBlockGoesStraightOut)
{
    ByteSourceStream target;
    YStreamWriteBuffer buffer(&target, 16);
    buffer.Append("0123456789ABCDEF", 16);
    EXPECT_EQ(target.writeSizes, (std::vector<int64_t>{16}));
    EXPECT_EQ(buffer.count, 0);
    ExpectYException([&] { buffer.Append("x", -1); }, "Trying to write a block of negative size.", 0);
}

TEST(YStreamWriteBuffer, CloseAndDestructionWriteWhatIsHeld)
{
    ByteSourceStream target;
    {
        YStreamWriteBuffer buffer(&target);
        buffer.Append("abc", 3);
        buffer.Close();
        EXPECT_EQ(buffer.stream, nullptr);
        EXPECT_EQ(buffer.buffer, nullptr);
        EXPECT_EQ(target.written, Bytes({'a', 'b', 'c'}));
    }
    // Close let go of the stream, so the destructor had nothing left to write.
    EXPECT_EQ(target.writeSizes.size(), 1u);

    ByteSourceStream second;
    uint8_t block[8];
    {
        // The block is lent by the caller and must outlive the buffer, whose destructor still
        // writes from it.
        YStreamWriteBuffer buffer(&second, block, 8);
        buffer.Append("xy", 2);
        EXPECT_EQ(block[0], 'x');
    }
    EXPECT_EQ(second.written, Bytes({'x', 'y'}));
}

TEST(YStreamWriteBuffer, FailedWriteReachesTheCallerOfClose)
{
    YStream readOnly;
    YStreamWriteBuffer buffer(&readOnly, 8);
    // Two bytes fit the block, so the missing write service goes unnoticed until Close.
    buffer.Append("ab", 2);
    ExpectYException([&] { buffer.Close(); }, "Service \"write to stream\" is not implemented.",
                     kErrorNotImplemented);
    // The destructor tries once more and keeps the failure to itself.
}

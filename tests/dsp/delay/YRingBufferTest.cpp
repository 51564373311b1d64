/*
 * Checks a ring of floats through its storage cells, read from the first cell on and not by age.
 * FillSix brings a ring to one known wrapped state, Values reads the cells out, and the tests then
 * resize, rotate or stage storage and compare cells, write position and capacity. Growth can be
 * split in two: one side stages a larger block, and the writer takes it over before it lengthens
 * the ring.
 */
#include "dsp/delay/YRingBuffer.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace corvale;

namespace
{

std::vector<float> Values(const YRingBuffer& ring)
{
    // CopyTo fills GetLength() cells, so the vector needs that size first; a ring of length 0
    // gives an empty vector.
    std::vector<float> values(ring.GetLength());
    ring.CopyTo(values.data());
    return values;
}

// A ring of four that saw 1 .. 6: storage 5 6 3 4, the oldest (3) at the write position 2.
void FillSix(YRingBuffer& ring)
{
    ring.SetLength(4, true, 0.0f);
    for (int32_t v = 1; v <= 6; ++v)
        ring.Push(static_cast<float>(v));
}

} // namespace

TEST(YRingBufferTest, SetLengthKeepsNewestOrCutsInPlace)
{
    struct Case
    {
        int32_t length;
        bool plain;
        std::vector<float> values;
        int32_t position;
    };
    // Not plain: the ring is unrolled to oldest first, the newest values stay, new cells go in
    // front and the position becomes 0. Plain: the cells stay where they are and the end is cut or
    // extended; position 2 holds while it lies inside, as at length 3, and wraps to 0 at length 2.
    const Case cases[] = {
        {6, false, {-1, -1, 3, 4, 5, 6}, 0},
        {2, false, {5, 6}, 0},
        {6, true, {5, 6, 3, 4, -1, -1}, 2},
        {2, true, {5, 6}, 0},
        {3, true, {5, 6, 3}, 2},
        {4, false, {5, 6, 3, 4}, 2}, // unchanged length: nothing moves
        {0, false, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << (c.plain ? " plain" : ""));
        YRingBuffer ring;
        FillSix(ring);
        ASSERT_EQ(ring.GetPosition(), 2);
        ring.SetLength(c.length, c.plain, -1.0f);
        EXPECT_EQ(Values(ring), c.values);
        EXPECT_EQ(ring.GetPosition(), c.position);
        EXPECT_GE(ring.GetCapacity(), c.length);
    }
}

TEST(YRingBufferTest, ReservedStorageStaysAndRotationWraps)
{
    YRingBuffer ring;
    ring.Reserve(100);
    EXPECT_EQ(ring.GetCapacity(), 128);
    FillSix(ring);
    const int32_t capacity = ring.GetCapacity();
    // Growing to 90 puts 86 zeros before 3 4 5 6; shrinking to 3 then keeps the newest values, 4 5
    // 6.
    ring.SetLength(90, false, 0.0f);
    ring.SetLength(3, false, 0.0f);
    EXPECT_EQ(ring.GetCapacity(), capacity);
    EXPECT_EQ(Values(ring), (std::vector<float>{4, 5, 6}));
    // Rotation counts modulo the length: 4 on three cells moves left by 1, and -1 moves right by
    // 1, which undoes it.
    ring.RotateLeft(4);
    EXPECT_EQ(Values(ring), (std::vector<float>{5, 6, 4}));
    ring.RotateLeft(-1);
    EXPECT_EQ(Values(ring), (std::vector<float>{4, 5, 6}));
    ring.Fill(7.0f);
    EXPECT_EQ(Values(ring), (std::vector<float>{7, 7, 7}));
    ring.Clear();
    // After Clear the length is 0, so Push has no cell to write and must change nothing.
    ring.Push(1.0f);
    EXPECT_EQ(ring.GetLength(), 0);
}

TEST(YRingBufferTest, AppendValueGrowsToPowersOfTwo)
{
    struct Case
    {
        int32_t before;
        int32_t count;
        int32_t capacity;
    };
    // Three values need 4 cells; two more after three make 5 and need 8. A count of 0 or below
    // appends nothing.
    const Case cases[] = {{0, 1, 1}, {0, 2, 2}, {0, 3, 4}, {3, 2, 8}, {4, 0, 4}, {4, -3, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.before << " + " << c.count);
        YFloatArray values;
        AppendValue(values, c.before, 1.0f);
        AppendValue(values, c.count, 2.5f);
        const int32_t total = c.before + std::max(c.count, 0);
        ASSERT_EQ(values.Count(), total);
        EXPECT_EQ(values.Capacity(), c.capacity);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(values.Data()) % 32, 0u);
        for (int32_t i = 0; i < total; ++i)
            EXPECT_EQ(values[i], i < c.before ? 1.0f : 2.5f);
    }
}

TEST(YRingBufferTest, TheWriterTakesOverStagedStorageWithTheValuesThere)
{
    YRingBuffer ring;
    FillSix(ring);
    // True with nothing staged, since the four cells asked for are there already.
    EXPECT_TRUE(ring.TakeStaged(4));
    EXPECT_FALSE(ring.TakeStaged(100));

    // Staged by the reading thread: taken over by the writer (allocating nothing) with the values
    // and position it holds; a later, shorter stage changes nothing.
    ring.StageCapacity(100);
    ring.StageCapacity(20);
    {
        corvale::test::YRealtimeChecker checker;
        EXPECT_TRUE(ring.TakeStaged(100));
        ring.SetLength(100, true, -1.0f);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(ring.GetCapacity(), 128);
    std::vector<float> expected = {5, 6, 3, 4};
    expected.resize(100, -1.0f);
    EXPECT_EQ(Values(ring), expected);
    EXPECT_EQ(ring.GetPosition(), 2);

    // Room enough already: nothing staged. More: the next stage frees the old cells first.
    ring.StageCapacity(128);
    EXPECT_FALSE(ring.TakeStaged(129));
    ring.StageCapacity(1000);
    EXPECT_TRUE(ring.TakeStaged(1000));
    EXPECT_EQ(ring.GetCapacity(), 1024);
    // Get counts storage cells: cell 0 holds 5, while the oldest value, 3, stands at the write
    // position.
    EXPECT_EQ(ring.Get(0), 5.0f);
}

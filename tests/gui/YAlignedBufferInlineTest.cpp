#include "dsp/signals/YSignalBlockArrays.h"

#include <gtest/gtest.h>

#include <cstdint>

// The aligned array with 64 elements inside the object, as the grid layout keeps its cell
// pointers: capacity moves between none, inline and a 32-byte aligned heap block.
namespace corvale
{
namespace aligned_buffer_inline_test
{

using CellBuffer = YAlignedBuffer<uint64_t, 64>;

void FillCells(CellBuffer& cells, int32_t count)
{
    cells.SetCountWithinCapacity(count);
    for (int32_t i = 0; i < count; ++i)
        cells[i] = uint64_t(i) * 7 + 1;
}

bool HeldInside(const CellBuffer& cells)
{
    const auto* object = reinterpret_cast<const uint8_t*>(&cells);
    const auto* data = reinterpret_cast<const uint8_t*>(cells.Data());
    return data >= object && data < object + sizeof(CellBuffer);
}

TEST(YAlignedBufferInlineTest, CapacityMovesBetweenInlineAndHeapStorage)
{
    CellBuffer cells;
    EXPECT_EQ(cells.Capacity(), 0);
    EXPECT_EQ(cells.Data(), nullptr);

    // Up to 64 the elements live in the object; from 64 to 65 they move to an aligned block.
    cells.SetCapacity(64);
    EXPECT_TRUE(HeldInside(cells));
    FillCells(cells, 64);
    cells.SetCapacity(65);
    EXPECT_FALSE(HeldInside(cells));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cells.Data()) % 32, 0u);
    EXPECT_EQ(cells.Capacity(), 65);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(cells[i], uint64_t(i) * 7 + 1) << i;

    // From 128 on the heap back to 16: the first 16 return inside the object.
    cells.SetCapacity(128);
    FillCells(cells, 128);
    cells.SetCountWithinCapacity(16);
    cells.SetCapacity(16);
    EXPECT_TRUE(HeldInside(cells));
    EXPECT_EQ(cells.Capacity(), 16);
    for (int32_t i = 0; i < 16; ++i)
        ASSERT_EQ(cells[i], uint64_t(i) * 7 + 1) << i;

    // 10 to 0 and back stays without storage of its own, then inside again.
    cells.SetCountWithinCapacity(0);
    cells.SetCapacity(10);
    cells.SetCapacity(0);
    EXPECT_EQ(cells.Data(), nullptr);
    cells.SetCapacity(10);
    EXPECT_TRUE(HeldInside(cells));

    // None to 100: one aligned block; 100 to 200 keeps the first 100.
    cells.SetCapacity(0);
    cells.SetCapacity(100);
    EXPECT_FALSE(HeldInside(cells));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cells.Data()) % 32, 0u);
    FillCells(cells, 100);
    cells.SetCapacity(200);
    EXPECT_EQ(cells.Capacity(), 200);
    for (int32_t i = 0; i < 100; ++i)
        ASSERT_EQ(cells[i], uint64_t(i) * 7 + 1) << i;

    // The capacity it already has changes nothing.
    const uint64_t* data = cells.Data();
    cells.SetCapacity(200);
    EXPECT_EQ(cells.Data(), data);
    EXPECT_EQ(cells.Count(), 100);
}

} // namespace aligned_buffer_inline_test
} // namespace corvale

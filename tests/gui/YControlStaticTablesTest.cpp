/*
 * Checks the process's shared control tables, then how an array with built-in room moves its
 * elements between its own storage and the heap.
 */
#include "gui/YControlStaticTables.h"

#include "core/containers/YArray.h"
#include "dsp/colors/YColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace corvale;

TEST(YControlStaticTablesTest, ColourTablesAreEqualPairsOfBrighterAndDarkerColours)
{
    const uint32_t* meters = GetControlColorPairs(0);
    const uint32_t* curves = GetControlColorPairs(1);
    ASSERT_NE(meters, curves);
    // Each pair takes two entries, hence twice the pair count.
    for (int32_t i = 0; i < 2 * kControlColorPairCount; ++i)
    {
        EXPECT_EQ(meters[i], curves[i]) << i;
        EXPECT_EQ(meters[i] >> 24, 0xFFu);
    }
    uint32_t expected = 0xFF000000u;
    HSVToRGB(expected, 192, 255, 120);
    EXPECT_EQ(meters[0], expected);
    expected = 0xFF000000u;
    // Index 9 is 2 * 4 + 1, the second and darker colour of pair 4: value 60, against 120 at index
    // 0.
    HSVToRGB(expected, 160, 255, 60);
    EXPECT_EQ(meters[9], expected);
    EXPECT_DOUBLE_EQ(kLogFrequencyScaleLow, std::log10(20.0));
    EXPECT_DOUBLE_EQ(kLogFrequencyScaleHigh, std::log10(20000.0));
    EXPECT_GE(GetGuiLoadTimeMilliseconds(), 0);

    // Two counters, 0 at load; any other index is counter 0.
    EXPECT_EQ(GetControlBaseCounter(0).load(), 0);
    EXPECT_EQ(GetControlBaseCounter(1).load(), 0);
    EXPECT_NE(&GetControlBaseCounter(0), &GetControlBaseCounter(1));
    EXPECT_EQ(&GetControlBaseCounter(7), &GetControlBaseCounter(0));
}

TEST(YControlStaticTablesTest, AlignedBufferMovesToTheHeapAboveSixteenAndBackInside)
{
    YArray<float, 16, YHeapKind::Aligned32> buffer;
    for (int32_t i = 0; i < 16; ++i)
        buffer.Add(float(i));
    const auto* object = reinterpret_cast<const uint8_t*>(&buffer);
    // Elements are inline when their address falls within the array object's own bytes.
    auto inside = [&] {
        const auto* data = reinterpret_cast<const uint8_t*>(&buffer[0]);
        return data >= object && data < object + sizeof(buffer);
    };
    EXPECT_TRUE(inside());
    // The seventeenth element exceeds the inline room of 16.
    buffer.Add(16.0f);
    EXPECT_FALSE(inside());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&buffer[0]) % 32, 0u);
    // Removing index 16 first leaves 16 elements, so the smaller capacity cuts off none of those
    // compared below.
    buffer.RemoveAt(16);
    buffer.SetCapacity(16);
    EXPECT_TRUE(inside());
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(buffer[i], float(i));
    // No room is no elements.
    buffer.SetCapacity(0);
    EXPECT_EQ(buffer.Count(), 0);
    EXPECT_EQ(buffer.Data(), nullptr);
}

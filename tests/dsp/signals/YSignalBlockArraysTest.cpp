#include "dsp/signals/YSignalBlockArrays.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvale
{
namespace
{

bool IsAligned32(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % 32 == 0;
}

// The signal blocks rely on these growth and shrink rules of their containers.
TEST(YSignalBlockArraysTest, FloatArraysGrowByPowersOfTwoZeroFilledAndStayAligned)
{
    YFloatArray values;
    values.SetCount(2);
    EXPECT_EQ(values.Capacity(), 2);
    values.SetCount(3);
    EXPECT_EQ(values.Capacity(), 4);
    values[0] = 1.0f;
    values[1] = 2.0f;
    values[2] = 3.0f;
    values.SetCount(5);
    EXPECT_EQ(values.Capacity(), 8);
    EXPECT_TRUE(IsAligned32(values.Data()));
    const float want[] = {1.0f, 2.0f, 3.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(values[i], want[i]) << i;
    values.SetCount(2);
    EXPECT_EQ(values.Capacity(), 2);
    EXPECT_EQ(values[1], 2.0f);
}

TEST(YSignalBlockArraysTest, InlineInstancesMoveBackInsideWhenShrunk)
{
    YAlignedBuffer<const float*, 2> pointers;
    float samples[5] = {};
    for (float& sample : samples)
        pointers.Add(&sample);
    EXPECT_FALSE(pointers.IsInline());
    EXPECT_TRUE(IsAligned32(pointers.Data()));
    pointers.SetCount(2);
    EXPECT_TRUE(pointers.IsInline());
    EXPECT_EQ(pointers.Capacity(), 2);
    EXPECT_EQ(pointers[0], &samples[0]);
    EXPECT_EQ(pointers[1], &samples[1]);

    // An array of float arrays frees every element's buffer when emptied (the sanitizer build
    // reports a leak otherwise).
    YArray<YFloatArray, 2> channels;
    channels.SetCount(4);
    for (YFloatArray& channel : channels)
        channel.SetCount(100);
    channels.SetCount(0);
    EXPECT_EQ(channels.Count(), 0);
    EXPECT_EQ(channels.Capacity(), 0);
}

} // namespace
} // namespace corvale

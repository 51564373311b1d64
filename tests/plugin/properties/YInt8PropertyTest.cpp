/*
 * Checks a property over a signed byte, both bound to a caller's variable and owning its value.
 * Clamping, position reads and stored or formatted texts go through the same byte.
 */
#include "plugin/properties/YInt8Property.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvale
{
namespace int8_property_test
{

TEST(YInt8PropertyTest, ClampsTheHeldByteAndEditsItInPlace)
{
    int8_t flag = 5;
    YInt8Property lock(&flag, 0, 1);
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(lock.holder.changed);
    // The default is the clamped byte 1, not the 5 held before.
    EXPECT_EQ(lock.defaultValue, 1);
    EXPECT_EQ(lock.fineIncrement, 1);
    EXPECT_EQ(lock.coarseIncrement, 10);
    EXPECT_EQ(lock.GetStepCount(), 2);
    EXPECT_TRUE(lock.SetNormalized(0.0));
    EXPECT_EQ(flag, 0);
    // Written past the property, yet GetNormalized sees it.
    flag = 1;
    EXPECT_DOUBLE_EQ(lock.GetNormalized(), 1.0);

    int8_t inRange = 0;
    YInt8Property untouched(&inRange, 0, 1);
    EXPECT_FALSE(untouched.holder.changed);
}

TEST(YInt8PropertyTest, WideRangesAreContinuousAndTextsSaturate)
{
    YInt8Property own(nullptr, -100, 100);
    EXPECT_EQ(own.Get(), 0);
    EXPECT_TRUE(own.IsDiscrete() == false);
    EXPECT_EQ(own.GetStepCount(), 0);
    own.SetStoredText(YString("1000"));
    EXPECT_EQ(own.Get(), 100);
    own.SetFormat(YString("{0} x"));
    EXPECT_TRUE(own.SetText(YString("-7 x")));
    EXPECT_EQ(own.Get(), -7);

    // Discreteness ends between these widths: 0..32 has 33 steps, 0..33 counts as continuous.
    YInt8Property narrow(nullptr, 0, 32);
    EXPECT_TRUE(narrow.IsDiscrete());
    EXPECT_EQ(narrow.GetStepCount(), 33);
    YInt8Property wider(nullptr, 0, 33);
    EXPECT_FALSE(wider.IsDiscrete());
}

} // namespace int8_property_test
} // namespace corvale

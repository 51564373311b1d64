/*
 * Checks how integer properties turn texts, steps and positions into values without leaving their
 * type or range, and how the linear frequency property steps and converts durations.
 */
#include "plugin/properties/YInt64Property.h"

#include "plugin/parameters/YLinearFrequencyProperty.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvale
{
namespace int64_property_test
{

TEST(YInt64PropertyTest, TextsSaturateAtTheTypesLimits)
{
    YInt64Property wide;
    wide.SetRange(INT64_MIN, INT64_MAX);
    wide.SetStoredText(YString("99999999999999999999999"));
    EXPECT_EQ(wide.Get(), INT64_MAX);
    EXPECT_TRUE(wide.SetText(YString("-99999999999999999999999")));
    EXPECT_EQ(wide.Get(), INT64_MIN);
    wide.SetStoredText(YString("-12ab"));
    EXPECT_EQ(wide.Get(), -12);
    // The whole 64-bit range counts at most INT32_MAX steps; steps near the ends saturate.
    EXPECT_EQ(wide.GetStepCount(), INT32_MAX);
    wide.Write(INT64_MAX - 1);
    // One such step is half the largest value, so 400 of them overflow 64 bits unless the
    // arithmetic saturates.
    wide.fineIncrement = INT64_MAX / 2;
    wide.coarseIncrement = INT64_MAX;
    wide.Step(1, 31);
    EXPECT_EQ(wide.Get(), INT64_MAX);
    wide.FineStep(-400);
    EXPECT_LT(wide.Get(), INT64_MAX);

    YInt16Property narrow;
    narrow.SetRange(INT16_MIN, INT16_MAX);
    narrow.SetStoredText(YString("70000"));
    EXPECT_EQ(narrow.Get(), INT16_MAX);
    narrow.SetFormat(YString("{0} st"));
    EXPECT_TRUE(narrow.SetText(YString("-70000 st")));
    EXPECT_EQ(narrow.Get(), INT16_MIN);
    // Both ends count: 32767 + 32768 + 1 = 65536.
    EXPECT_EQ(narrow.GetStepCount(), 65536);
}

TEST(YInt64PropertyTest, IncrementsFromTheRange)
{
    YInt64Property property;
    property.SetRange(0, 100000);
    // Fine steps are 1/4000 of the range here and coarse ones 1/400.
    EXPECT_EQ(property.fineIncrement, 25);
    EXPECT_EQ(property.coarseIncrement, 250);
    property.SetRange(0, 3);
    // 0.5 * 3 = 1.5 rounds up to 2.
    EXPECT_EQ(property.NormalizedToValue(0.5), 2);
    EXPECT_EQ(property.NormalizedToValue(1.0), 3);
    // Crossed ends leave the minimum, 10.
    property.SetRange(10, 0);
    EXPECT_EQ(property.Get(), 10);
}

TEST(YInt64PropertyTest, LinearFrequencyStepsItsPosition)
{
    YLinearFrequencyProperty frequency;
    EXPECT_DOUBLE_EQ(frequency.Get(), 1000.0);
    // A duration of 0.01 gives 1 / 0.01 = 100; zero has no reciprocal and is refused.
    EXPECT_TRUE(frequency.SetFromDuration(0.01));
    EXPECT_DOUBLE_EQ(frequency.Get(), 100.0);
    EXPECT_FALSE(frequency.SetFromDuration(0.0));
    frequency.FineStep(4000);
    EXPECT_DOUBLE_EQ(frequency.Get(), 20000.0);
}

} // namespace int64_property_test
} // namespace corvale

#include "core/numbers/YRounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace corvale
{
namespace
{

TEST(YRoundingTest, HalvesGoToTheEvenNeighbourInEveryRoundingMode)
{
    struct Case
    {
        double value;
        double rounded;
    };
    const Case cases[] = {
        {0.5, 0.0},   {1.5, 2.0},    {2.5, 2.0},    {-0.5, -0.0}, {-1.5, -2.0},
        {-2.5, -2.0}, {2.4999, 2.0}, {2.5001, 3.0}, {-7.0, -7.0}, {1073741824.5, 1073741824.0}};
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO})
    {
        std::fesetround(mode);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.value << " in mode " << mode);
            EXPECT_EQ(RoundHalfToEven(c.value), c.rounded);
            EXPECT_EQ(RoundToInt64(c.value), static_cast<int64_t>(c.rounded));
            EXPECT_EQ(RoundToInt32(c.value), static_cast<int32_t>(c.rounded));
        }
    }
    std::fesetround(FE_TONEAREST);
}

TEST(YRoundingTest, IntegerConversionsSaturateAndMapNaNToZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(RoundHalfToEven(nan)));
    EXPECT_EQ(RoundHalfToEven(-inf), -inf);
    EXPECT_EQ(RoundToInt32(nan), 0);
    EXPECT_EQ(RoundToInt64(nan), 0);
    EXPECT_EQ(RoundToInt32(2147483647.5), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(RoundToInt32(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(RoundToInt64(inf), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(RoundToInt64(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(RoundToInt64(9223372036854775808.0), std::numeric_limits<int64_t>::max());
}

} // namespace
} // namespace corvale

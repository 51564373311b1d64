/*
 * Checks where banks lie in the unit square and how much each one counts at a given point.
 * ComputeXYBankPositions places the banks; ComputeXYBankWeights turns the distances to them into
 * weights that sum to one, or blends bilinearly when there are four. The caller supplies the
 * arrays, and the one for positions may be null.
 */
#include "dsp/signals/YXYBankPosition.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

TEST(XYBankWeightsTest, PositionsLieOnCornersOrTheInscribedCircle)
{
    struct Case
    {
        int32_t n;
        int32_t bank;
        double x;
        double y;
    };
    // Four banks use the corners, with bit 0 of the bank number as x and bit 1 as y. The other
    // counts lie on the circle of radius 0.5 around 0.5, 0.5: 1, 6 and 8 banks begin at the right
    // edge, 3 banks at 0.5, 0.
    const Case cases[] = {
        {4, 0, 0.0, 0.0}, {4, 1, 1.0, 0.0},     {4, 2, 0.0, 1.0},     {4, 3, 1.0, 1.0},
        {3, 0, 0.5, 0.0}, {3, 1, 0.0669873, 0.75}, {3, 2, 0.9330127, 0.75}, {8, 0, 1.0, 0.5},
        {8, 2, 0.5, 1.0}, {8, 4, 0.0, 0.5},     {6, 0, 1.0, 0.5},     {1, 0, 1.0, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.n << " banks, bank " << c.bank);
        std::vector<YXYBankPosition> positions(size_t(c.n));
        ComputeXYBankPositions(c.n, positions.data());
        EXPECT_NEAR(positions[size_t(c.bank)].x, c.x, 1e-7);
        EXPECT_NEAR(positions[size_t(c.bank)].y, c.y, 1e-7);
    }
}

TEST(XYBankWeightsTest, WeightsFollowBilinearAndInverseDistanceRules)
{
    struct Case
    {
        int32_t n;
        double x;
        double y;
        double exponent;
        std::vector<double> expected;
        double tolerance;
    };
    const double third = 1.0 / 3.0;
    // With four banks the exponent plays no part: at 0.25, 0.75 bank 2 gets (1 - 0.25) * 0.75 =
    // 0.5625 even with exponent 7. Elsewhere a weight is 1 / distance^exponent divided by the sum
    // of these, so exponent 0 gives equal shares.
    const Case cases[] = {
        {4, 0.0, 0.0, 2.0, {1, 0, 0, 0}, 0},
        {4, 0.5, 0.5, 2.0, {0.25, 0.25, 0.25, 0.25}, 0},
        {4, 1.0, 0.0, 2.0, {0, 1, 0, 0}, 0},
        {4, 0.25, 0.75, 7.0, {0.1875, 0.0625, 0.5625, 0.1875}, 1e-15},
        // On bank 0: its power is held at 1e-10; the others have a squared distance of 0.75.
        {3, 0.5, 0.0, 2.0, {1.0 - 2 * 1e-10 / 0.75, 1e-10 / 0.75, 1e-10 / 0.75}, 1e-15},
        {6, 0.5, 0.5, 2.0, {1 / 6.0, 1 / 6.0, 1 / 6.0, 1 / 6.0, 1 / 6.0, 1 / 6.0}, 1e-15},
        {6, 0.5, 0.5, 0.7, {1 / 6.0, 1 / 6.0, 1 / 6.0, 1 / 6.0, 1 / 6.0, 1 / 6.0}, 1e-15},
        {3, 0.0, 1.0, 0.0, {third, third, third}, 1e-15},
        {5, 0.9, 0.1, 0.0, {0.2, 0.2, 0.2, 0.2, 0.2}, 1e-15},
        {1, 0.3, 0.3, 2.0, {1}, 1e-15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.n << " banks at " << c.x << ", " << c.y << " exponent " << c.exponent);
        // Starting at -1 makes a weight that was not written fail the comparison.
        std::vector<double> weights(size_t(c.n), -1.0);
        ComputeXYBankWeights(c.n, c.x, c.y, weights.data(), nullptr, c.exponent);
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], c.expected[i], c.tolerance) << "bank " << i;
    }
}

TEST(XYBankWeightsTest, EveryExponentCaseMatchesTheGeneralPowerAndSumsToOne)
{
    const double exponents[] = {1.0, 2.0, 3.0, 4.0, 0.5, 1.7};
    for (const double exponent : exponents)
    {
        SCOPED_TRACE(exponent);
        constexpr int32_t n = 7;
        double weights[n];
        YXYBankPosition positions[n];
        ComputeXYBankWeights(n, 0.2, 0.65, weights, positions, exponent);
        YXYBankPosition expectedPositions[n];
        ComputeXYBankPositions(n, expectedPositions);
        double inverseSum = 0.0;
        for (int32_t i = 0; i < n; ++i)
            inverseSum += 1.0 / std::pow(std::hypot(0.2 - expectedPositions[i].x, 0.65 - expectedPositions[i].y), exponent);
        double sum = 0.0;
        for (int32_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(positions[i].x, expectedPositions[i].x);
            EXPECT_EQ(positions[i].y, expectedPositions[i].y);
            const double distance = std::hypot(0.2 - positions[i].x, 0.65 - positions[i].y);
            EXPECT_NEAR(weights[i], 1.0 / std::pow(distance, exponent) / inverseSum, 1e-12);
            sum += weights[i];
        }
        EXPECT_NEAR(sum, 1.0, 1e-12);
    }

    double weights[5];
    // A NaN coordinate gives no usable distance; the weights become equal shares, 1 / 5 for each
    // bank, instead of passing the NaN on.
    ComputeXYBankWeights(5, std::nan(""), 0.5, weights, nullptr, 2.0);
    for (const double weight : weights)
        EXPECT_NEAR(weight, 0.2, 1e-15);
}

TEST(XYBankWeightsTest, WeightsOfThreeToSixteenBanksAllocateNothingAndTakeNoLock)
{
    double weights[16];
    YXYBankPosition positions[16];
    test::YRealtimeChecker checker;
    for (int32_t n = 3; n <= 16; ++n)
    {
        for (const double exponent : {0.5, 1.0, 2.0, 3.0, 4.0, 1.7})
        {
            ComputeXYBankWeights(n, 0.3, 0.6, weights, positions, exponent);
            // For 3 banks this point is exactly bank 0, so the case of a zero distance runs under
            // the checker as well.
            ComputeXYBankWeights(n, 0.5, 0.0, weights, nullptr, exponent);
        }
    }
    EXPECT_REALTIME_CLEAN(checker);
}

} // namespace
} // namespace corvale

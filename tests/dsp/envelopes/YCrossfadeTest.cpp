/*
 * Checks the gain pairs of the eight crossfade laws, numbered 0 to 7, where position 0 is all B
 * and position 1 is all A. The scalar function computes one pair in place, and the ramp function
 * must give the same curve for a run of positions within single-precision error. Positions outside
 * 0 to 1 act as the nearest end. The two functions differ for an unknown law: the scalar one
 * writes nothing and the ramp one writes full B.
 */
#include "dsp/envelopes/YCrossfade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvale
{
namespace
{

struct Gains
{
    // Lies outside the gain range 0 to 1, so a gain that was never written can be told from a
    // computed one.
    float a = -7.0f;
    float b = -7.0f;
};

Gains Compute(int law, double x)
{
    Gains gains;
    // The law is passed by address, and a null address is treated like an unknown law: nothing is
    // written.
    ComputeCrossfadeGains(&law, x, &gains.a, &gains.b);
    return gains;
}

TEST(YCrossfadeTest, EveryLawRunsFromAllBToAllA)
{
    for (int law = 0; law <= 7; ++law)
    {
        SCOPED_TRACE(law);
        const Gains start = Compute(law, 0.0);
        EXPECT_NEAR(start.a, 0.0f, 1e-7f);
        EXPECT_NEAR(start.b, 1.0f, 1e-7f);
        const Gains end = Compute(law, 1.0);
        EXPECT_NEAR(end.a, 1.0f, 1e-7f);
        EXPECT_NEAR(end.b, 0.0f, 1e-7f);
    }
}

TEST(YCrossfadeTest, MidpointPairs)
{
    // Law 0 squares the position (0.5 * 0.5 = 0.25), law 1 is straight and law 2 keeps the sum of
    // the squares at 1. From law 3 on both sides are full in the middle.
    const float expected[8][2] = {{0.25f, 0.25f}, {0.5f, 0.5f}, {0.70710677f, 0.70710677f}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    for (int law = 0; law <= 7; ++law)
    {
        SCOPED_TRACE(law);
        const Gains mid = Compute(law, 0.5);
        EXPECT_FLOAT_EQ(mid.a, expected[law][0]);
        EXPECT_FLOAT_EQ(mid.b, expected[law][1]);
    }
}

TEST(YCrossfadeTest, HoldLawsShapeTheirEdges)
{
    // Laws 6 and 7 reach full A at a quarter and leave full B at three quarters.
    for (int law : {6, 7})
    {
        SCOPED_TRACE(law);
        EXPECT_FLOAT_EQ(Compute(law, 0.25).a, 1.0f);
        EXPECT_FLOAT_EQ(Compute(law, 0.75).b, 1.0f);
        EXPECT_LT(Compute(law, 0.125).a, 1.0f);
        EXPECT_LT(Compute(law, 0.875).b, 1.0f);
    }
    // Laws 3 and 5 bring A to full at the middle, so a quarter is half way there. Law 7 needs only
    // a quarter, so its half lies at 0.125. For law 0, B is 0.75 * 0.75 = 0.5625.
    EXPECT_FLOAT_EQ(Compute(3, 0.25).a, 0.5f);
    EXPECT_FLOAT_EQ(Compute(3, 0.25).b, 1.0f);
    EXPECT_FLOAT_EQ(Compute(5, 0.25).a, 0.5f);
    EXPECT_FLOAT_EQ(Compute(7, 0.125).a, 0.5f);
    EXPECT_FLOAT_EQ(Compute(0, 0.25).b, 0.5625f);
}

TEST(YCrossfadeTest, UnknownLawWritesNothingAndBadPositionsStayInRange)
{
    for (int law : {8, -1})
    {
        const Gains untouched = Compute(law, 0.5);
        EXPECT_EQ(untouched.a, -7.0f);
        EXPECT_EQ(untouched.b, -7.0f);
    }
    float a = -7.0f, b = -7.0f;
    ComputeCrossfadeGains(nullptr, 0.5, &a, &b);
    EXPECT_EQ(a, -7.0f);

    for (int law = 0; law <= 7; ++law)
    {
        SCOPED_TRACE(law);
        // NaN acts as position 0 and gives full B.
        const Gains nan = Compute(law, std::numeric_limits<double>::quiet_NaN());
        EXPECT_NEAR(nan.a, 0.0f, 1e-7f);
        EXPECT_NEAR(nan.b, 1.0f, 1e-7f);
        const Gains beyond = Compute(law, 3.0);
        EXPECT_NEAR(beyond.a, 1.0f, 1e-7f);
        EXPECT_NEAR(beyond.b, 0.0f, 1e-7f);
        const Gains below = Compute(law, -2.0);
        EXPECT_NEAR(below.a, 0.0f, 1e-7f);
    }
}

TEST(YCrossfadeTest, RampFollowsThePerPositionLawInSinglePrecision)
{
    // Rising, falling and out-of-range ramps, odd lengths included, against the scalar law.
    struct Ramp
    {
        double start;
        double step;
        int32_t count;
    };
    // The first ramp lands exactly on 1 at index 256, the second stops at 1/63, the third stands
    // still and the last runs from -0.5 to 1.5, past both ends.
    const Ramp ramps[] = {{0.0, 1.0 / 256.0, 257}, {1.0, -1.0 / 63.0, 63}, {0.3, 0.0, 5}, {-0.5, 2.0 / 99.0, 100}};
    for (int law = 0; law <= 7; ++law)
    {
        for (const Ramp& r : ramps)
        {
            SCOPED_TRACE(testing::Message() << "law " << law << " from " << r.start);
            std::vector<float> a(static_cast<size_t>(r.count), -7.0f);
            std::vector<float> b(static_cast<size_t>(r.count), -7.0f);
            ComputeCrossfadeGainRamp(law, r.start, r.step, r.count, a.data(), b.data());
            for (int32_t i = 0; i < r.count; ++i)
            {
                const Gains expected = Compute(law, r.start + i * r.step);
                ASSERT_NEAR(a[static_cast<size_t>(i)], expected.a, 2e-6f) << i;
                ASSERT_NEAR(b[static_cast<size_t>(i)], expected.b, 2e-6f) << i;
            }
        }
    }
    // An unknown law keeps B whole.
    float a[3] = {-7.0f, -7.0f, -7.0f};
    float b[3] = {-7.0f, -7.0f, -7.0f};
    ComputeCrossfadeGainRamp(9, 0.5, 0.1, 3, a, b);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(a[i], 0.0f);
        EXPECT_EQ(b[i], 1.0f);
    }
}

} // namespace
} // namespace corvale

#include "eq/YBandDynamics.h"
#include "eq/YEqualizerBand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace corvale
{
namespace
{

TEST(YBandDynamicsTest, ResetRestoresDefaultsAndTheTwoByTwoGrid)
{
    YBandDynamics dynamics;
    dynamics.Depth = -6.0;
    dynamics.Shape = kDynamicsShapeLogarithmic;
    dynamics.LinkGridEnabled = true;
    dynamics.SizeLinkGrid(4);
    (*dynamics.LinkGrid[0])[1] = 0.5f;
    dynamics.HighPass = 3.0;
    dynamics.Reset(0.5);
    EXPECT_TRUE(dynamics.Enabled);
    EXPECT_EQ(dynamics.Depth, 0.0);
    EXPECT_EQ(dynamics.RMSLength, 0.002);
    EXPECT_EQ(dynamics.PeakHold, 0.002);
    EXPECT_EQ(dynamics.LinkChannels, 1.0);
    EXPECT_EQ(dynamics.Shape, kDynamicsShapeSquared);
    EXPECT_EQ(dynamics.Mode, kDetectorFilteredCompensated);
    EXPECT_FALSE(dynamics.LinkGridEnabled);
    EXPECT_EQ(dynamics.HighPass, 1.3010299956639813);
    EXPECT_EQ(dynamics.HighPassQ, 0.5);
    EXPECT_EQ(dynamics.LowPassQ, 0.5);
    EXPECT_EQ(dynamics.GainShapeScale, 1.0);
    ASSERT_EQ(dynamics.LinkGrid.Count(), 2);
    for (const YArray<float>* row : dynamics.LinkGrid)
    {
        ASSERT_EQ(row->Count(), 2);
        EXPECT_EQ((*row)[0], 1.0f);
        EXPECT_EQ((*row)[1], 1.0f);
    }
}

TEST(YBandDynamicsTest, LinkGridKeepsCellsAndFillsNewOnesWithOne)
{
    struct Case
    {
        int32_t channels;
        int32_t size;
    };
    const Case cases[] = {{0, 2}, {1, 2}, {3, 3}, {6, 6}, {2, 2}};
    YBandDynamics dynamics;
    (*dynamics.LinkGrid[1])[0] = 0.25f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channels);
        dynamics.SizeLinkGrid(c.channels);
        ASSERT_EQ(dynamics.LinkGrid.Count(), c.size);
        for (int32_t r = 0; r < c.size; ++r)
        {
            ASSERT_EQ(dynamics.LinkGrid[r]->Count(), c.size);
            for (int32_t k = 0; k < c.size; ++k)
                EXPECT_EQ((*dynamics.LinkGrid[r])[k], r == 1 && k == 0 ? 0.25f : 1.0f);
        }
    }
}

TEST(YBandDynamicsTest, DynamicBandResetsItsDynamicsAndAppliesTheDepth)
{
    YEqualizerBand band(YEqualizerConfiguration::Dynamic);
    EXPECT_EQ(band.Dynamics.HighPassQ, kDefaultBandWidth);
    band.Dynamics.Depth = -6.0;
    band.SyncApplied();
    EXPECT_EQ(band.AppliedDynamicsDepth, -6.0);
    band.Reset();
    EXPECT_EQ(band.Dynamics.Depth, 0.0);
    EXPECT_EQ(band.AppliedDynamicsDepth, 0.0);

    // The plain configuration leaves the dynamics alone.
    YEqualizerBand plain;
    plain.Dynamics.Depth = -3.0;
    plain.Reset();
    EXPECT_EQ(plain.Dynamics.Depth, -3.0);
}

// Threshold, control value and gain limit of the dynamics law.
TEST(YBandDynamicsTest, LawMapsLevelsToLimitedGains)
{
    struct Case
    {
        const char* name;
        double threshold;
        int32_t shape;
        float level;
        float depth;
        float control;
        float gain;
    };
    const Case cases[] = {
        {"linear below limit", 0.5, kDynamicsShapeLinear, 0.75f, -12.0f, 0.5f, -6.0f},
        {"linear at limit", 0.5, kDynamicsShapeLinear, 2.0f, -12.0f, 1.75f, -12.0f},
        {"linear below threshold", 0.5, kDynamicsShapeLinear, 0.1f, -12.0f, 0.0f, 0.0f},
        {"linear no threshold", 0.0, kDynamicsShapeLinear, 0.3f, 6.0f, 0.3f, 1.8f},
        {"squared", 0.5, kDynamicsShapeSquared, 0.64f, 10.0f, 0.3f, 3.0f},
        {"squared no threshold", 0.0, kDynamicsShapeSquared, 0.25f, -4.0f, 0.5f, -2.0f},
        {"log at threshold", 0.5, kDynamicsShapeLogarithmic, 0.25f, -12.0f, 0.0f, 0.0f},
        {"log at full scale", 0.5, kDynamicsShapeLogarithmic, 1.0f, -12.0f, 1.0f, -12.0f},
        {"log above full scale", 0.5, kDynamicsShapeLogarithmic, 4.0f, 12.0f, 1.0f, 12.0f},
        {"log midway", 0.5, kDynamicsShapeLogarithmic, 0.5f, 12.0f, 0.5f, 6.0f},
        {"unknown shape", 0.5, 7, 0.75f, 2.0f, 0.75f, 1.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float th = BandThresholdValue(c.threshold, c.shape);
        const float control = BandControlValue(c.level, th, c.shape);
        EXPECT_NEAR(control, c.control, 1e-5f);
        EXPECT_NEAR(LimitBandGain(control, c.depth, c.depth), c.gain, 1e-4f);
    }
    EXPECT_NEAR(BandThresholdValue(0.5, kDynamicsShapeLinear), 0.25f, 1e-7f);
    EXPECT_NEAR(BandThresholdValue(0.5, kDynamicsShapeSquared), 0.5f, 1e-7f);
    EXPECT_NEAR(BandThresholdValue(0.5, kDynamicsShapeLogarithmic), std::log(0.25f), 1e-6f);
    EXPECT_NEAR(BandThresholdValue(0.0, kDynamicsShapeLogarithmic), std::log(1e-10f), 1e-3f);
    EXPECT_NEAR(BandThresholdValue(1.0, kDynamicsShapeLogarithmic), std::log(0.99999f), 1e-7f);
}

} // namespace
} // namespace corvale

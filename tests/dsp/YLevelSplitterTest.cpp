/*
 * Checks the gain each band of the level splitter gives for a level in dB, first as a direct query
 * and then applied to samples by ProcessBand.
 */
#include "dsp/YLevelSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

TEST(YLevelSplitter, BandGainsFollowTheTransitions)
{
    YLevelSplitter splitter;
    const double levels[] = {-40.0, -10.0};
    splitter.Setup(3, levels, 2.0);
    EXPECT_DOUBLE_EQ(splitter.GetLower(0), -43.0);
    EXPECT_DOUBLE_EQ(splitter.GetUpper(1), -7.0);
    struct Case
    {
        int32_t band;
        double level;
        double db;
    };
    // A band stays at 0 dB up to its edge and then falls 2 dB per dB: band 0 ends at -37, so a
    // level of -30 lies 7 dB beyond and gets -14.
    const Case cases[] = {
        {0, -60.0, 0.0},   {0, -37.0, 0.0},  {0, -30.0, -14.0}, {1, -43.0, 0.0},
        {1, -50.0, -14.0}, {1, -25.0, 0.0},  {2, -5.0, 0.0},    {2, -20.0, -14.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(splitter.GetBandGainDb(c.band, c.level), c.db, 1e-12) << c.band << " " << c.level;
    std::vector<float> in = {1.0f, 1.0f};
    std::vector<float> curve = {-60.0f, -30.0f};
    std::vector<float> out(2);
    splitter.ProcessBand(0, in.data(), out.data(), 2, curve.data());
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_NEAR(out[1], std::pow(10.0, -14.0 / 20.0), 1e-6);
}

} // namespace
} // namespace corvale

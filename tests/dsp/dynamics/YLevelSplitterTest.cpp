/*
 * Checks how a splitter divides a signal into level bands and fades each band out beyond its
 * edges. Setup turns the levels between the bands into a lower and an upper edge for each
 * transition, and both the decibel gain and ProcessBand work from those edges. The level comes
 * from a separate curve in decibels, not from the input samples. Reserve has to come before any
 * Setup that must not allocate.
 */
#include "dsp/dynamics/YLevelSplitter.h"
#include "support/YRealtimeChecker.h"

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
    // Each transition spans 3 dB either side of its level: -40 gives -43 to -37, and -10 gives -13
    // to -7. Beyond its edge a band loses 2 dB per dB, so band 0 at -30 is 7 dB past -37 and gets
    // -14 dB.
    splitter.Setup(3, levels, 2.0);
    EXPECT_DOUBLE_EQ(splitter.GetLower(0), -43.0);
    EXPECT_DOUBLE_EQ(splitter.GetUpper(1), -7.0);
    struct Case
    {
        int32_t band;
        double level;
        double db;
    };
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

// Reserved for the most bands, a set-up of fewer or as many bands and the band calls of every block
// size allocate nothing and wait for nothing; the bands' shares stay finite.
TEST(YLevelSplitter, SetupWithinTheReserveAndBandsRunOnTheAudioThread)
{
    constexpr int32_t kMaximum = 512;
    YLevelSplitter splitter;
    splitter.Reserve(4);
    const double levels[] = {-50.0, -30.0, -12.0};
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaximum);
    std::vector<float> input(kMaximum);
    std::vector<float> curve(kMaximum);
    std::vector<float> output(kMaximum);
    bool finite = true;
    {
        test::YRealtimeChecker checker;
        int32_t call = 0;
        for (const int32_t n : sizes)
        {
            // Cycles through 2, 3 and 4 bands, so the reserve is filled but not exceeded. Four
            // bands need the three levels given.
            const int32_t bands = 2 + call % 3;
            splitter.Setup(bands, levels, 1.0 + 0.01 * (call % 50));
            for (int32_t i = 0; i < n; ++i)
            {
                input[size_t(i)] = static_cast<float>(std::sin(0.05 * (call + i)));
                curve[size_t(i)] = static_cast<float>(-70.0 + (i * 7 + call) % 70);
            }
            for (int32_t band = 0; band < bands; ++band)
            {
                splitter.ProcessBand(band, input.data(), output.data(), n, curve.data());
                // Gathered in a flag and tested after the checker's scope, since a failing
                // assertion builds a message and may allocate.
                for (int32_t i = 0; i < n; ++i)
                    finite = finite && std::isfinite(output[size_t(i)]);
            }
            ++call;
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_TRUE(finite);
}

} // namespace
} // namespace corvale

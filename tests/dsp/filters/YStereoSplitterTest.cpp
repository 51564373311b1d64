#include "dsp/filters/YStereoSplitter.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

TEST(YStereoSplitter, WeightsFallAndRiseAndSumToTheirShare)
{
    const double half[] = {0.5};
    YStereoSplitter panorama;
    panorama.Setup(2, half, false);
    EXPECT_NEAR(panorama.GetFirstWeight(0), 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(panorama.GetFirstWeight(1), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(panorama.GetSecondWeight(0), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(panorama.GetSecondWeight(1), 2.0 / 3.0, 1e-12);
    YStereoSplitter midSide;
    midSide.Setup(2, half, true);
    EXPECT_NEAR(midSide.GetFirstWeight(0), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(midSide.GetSecondWeight(1), 1.0 / 3.0, 1e-12);
}

TEST(YStereoSplitter, MidSideOfHalvesIsTheInputAndAMovedLimitRampsOnce)
{
    // Weights 0.5 and 0.5 for a single band of Mid/Side: a(l + r) + b(l - r) = l.
    YStereoSplitter midSide;
    midSide.Setup(1, nullptr, true);
    std::vector<float> left = {0.25f, -1.0f, 0.5f};
    std::vector<float> right = {0.75f, 0.5f, -0.125f};
    std::vector<float> outLeft(3), outRight(3);
    midSide.ProcessBand(0, left.data(), right.data(), outLeft.data(), outRight.data(), 3);
    for (int32_t k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(outLeft[size_t(k)], left[size_t(k)]);
        EXPECT_FLOAT_EQ(outRight[size_t(k)], right[size_t(k)]);
    }

    // Moving the limit with the band count unchanged ramps band 0 from 2/3 to 1/2 over one block.
    YStereoSplitter panorama;
    const double first[] = {0.5};
    const double moved[] = {0.0};
    panorama.Setup(2, first, false);
    panorama.Setup(2, moved, false);
    EXPECT_TRUE(panorama.IsRampPending(0));
    const int32_t n = 4;
    std::vector<float> ones(n, 1.0f), l(n), r(n);
    panorama.ProcessBand(0, ones.data(), ones.data(), l.data(), r.data(), n);
    EXPECT_NEAR(l[0], 2.0 / 3.0, 1e-6);
    EXPECT_NEAR(l[3], 2.0 / 3.0 + 3.0 * (0.5 - 2.0 / 3.0) / n, 1e-6);
    EXPECT_FALSE(panorama.IsRampPending(0));
    panorama.ProcessBand(0, ones.data(), ones.data(), l.data(), r.data(), n);
    EXPECT_NEAR(l[0], 0.5, 1e-7);
    // A new band count applies at once.
    const double two[] = {0.25, 0.75};
    panorama.Setup(3, two, false);
    EXPECT_FALSE(panorama.IsRampPending(0));
}

// Set-ups (with their ramps) and the band calls of every block size, Panorama and Mid/Side, allocate
// nothing and wait for nothing; the bands of a Panorama split sum to the input.
TEST(YStereoSplitter, SetupsAndBandsRunOnTheAudioThread)
{
    constexpr int32_t kMaximum = 512;
    constexpr int32_t kBands = 3;
    YStereoSplitter splitter;
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaximum);
    std::vector<float> left(kMaximum);
    std::vector<float> right(kMaximum);
    std::vector<float> outLeft(kMaximum);
    std::vector<float> outRight(kMaximum);
    std::vector<float> sumLeft(kMaximum);
    double worstPanoramaError = 0.0;
    bool finite = true;
    {
        test::YRealtimeChecker checker;
        int32_t call = 0;
        for (const int32_t n : sizes)
        {
            const bool midSide = call % 200 >= 100;
            const double positions[] = {0.2 + 0.001 * (call % 100), 0.7};
            splitter.Setup(kBands, positions, midSide);
            // Only a block after a settled set-up checks the sum: a ramp moves the weights.
            const bool settled = call % 10 == 9;
            if (settled)
                splitter.ClearRamps();
            for (int32_t i = 0; i < n; ++i)
            {
                left[size_t(i)] = static_cast<float>(std::sin(0.03 * (call + i)));
                right[size_t(i)] = static_cast<float>(std::cos(0.07 * (call + i)));
                sumLeft[size_t(i)] = 0.0f;
            }
            for (int32_t band = 0; band < kBands; ++band)
            {
                splitter.ProcessBand(band, left.data(), right.data(), outLeft.data(), outRight.data(), n);
                for (int32_t i = 0; i < n; ++i)
                {
                    finite = finite && std::isfinite(outLeft[size_t(i)]) && std::isfinite(outRight[size_t(i)]);
                    sumLeft[size_t(i)] += outLeft[size_t(i)];
                }
            }
            if (settled && !midSide)
            {
                for (int32_t i = 0; i < n; ++i)
                    worstPanoramaError = std::max(worstPanoramaError, double(std::fabs(sumLeft[size_t(i)] - left[size_t(i)])));
            }
            ++call;
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_TRUE(finite);
    EXPECT_LT(worstPanoramaError, 1e-5);
}

} // namespace
} // namespace corvale

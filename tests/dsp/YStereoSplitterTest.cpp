/*
 * Checks the two weights the stereo splitter gives each band, and how ProcessBand uses them to
 * rebuild left and right. A Setup that moves a limit leaves a ramp pending, which the next
 * ProcessBand of that band uses up.
 */
#include "dsp/YStereoSplitter.h"

#include <gtest/gtest.h>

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
    // Mid/Side weights are half the panorama ones, because l + r and l - r together already hold
    // each channel twice.
    EXPECT_NEAR(midSide.GetFirstWeight(0), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(midSide.GetSecondWeight(1), 1.0 / 3.0, 1e-12);
}

TEST(YStereoSplitter, MidSideOfHalvesIsTheInputAndAMovedLimitRampsOnce)
{
    // Weights 0.5 and 0.5 for a single band of Mid/Side: a(l + r) + b(l - r) = l.
    YStereoSplitter midSide;
    // A single band has no limits, so null is accepted here. First sample: 0.5 * 1.0 + 0.5 * -0.5
    // = 0.25, the left input.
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
    // The inputs are ones, so the output is the weight itself. The ramp divides by n, not n - 1:
    // sample 3 is at 0.5417, and 0.5 is first reached in the next block.
    EXPECT_NEAR(l[3], 2.0 / 3.0 + 3.0 * (0.5 - 2.0 / 3.0) / n, 1e-6);
    EXPECT_FALSE(panorama.IsRampPending(0));
    panorama.ProcessBand(0, ones.data(), ones.data(), l.data(), r.data(), n);
    EXPECT_NEAR(l[0], 0.5, 1e-7);
    // A new band count applies at once.
    const double two[] = {0.25, 0.75};
    panorama.Setup(3, two, false);
    EXPECT_FALSE(panorama.IsRampPending(0));
}

} // namespace
} // namespace corvale

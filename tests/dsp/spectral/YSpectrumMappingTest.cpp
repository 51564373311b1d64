#include "dsp/spectral/YSpectrumMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

TEST(YSpectrumMappingTest, PointsAreLogSpacedAndSplitWhereBinsSpreadOut)
{
    YSpectrumMapping mapping;
    mapping.Setup(4096, 1024, 48000.0, 20.0, 20000.0);
    ASSERT_EQ(mapping.GetPointCount(), 1024);
    EXPECT_FLOAT_EQ(mapping.Frequencies[0], 20.0f);
    EXPECT_FLOAT_EQ(mapping.Frequencies[1023], 20000.0f);
    EXPECT_NEAR(mapping.Frequencies[512], 20.0 * std::pow(1000.0, 512.0 / 1023.0), 1e-2);
    EXPECT_DOUBLE_EQ(mapping.PointsPerDecade, 1024.0 / 3.0);
    EXPECT_FLOAT_EQ(mapping.BinPositions[0], static_cast<float>(20.0 * 4096 / 48000.0));
    // The split is the first point more than one bin above its predecessor.
    const int32_t split = mapping.SplitPoint;
    ASSERT_GT(split, 1);
    ASSERT_LT(split, 1024);
    EXPECT_GT(mapping.BinPositions[split] - mapping.BinPositions[split - 1], 1.0f);
    EXPECT_LE(mapping.BinPositions[split - 1] - mapping.BinPositions[split - 2], 1.0f);
    EXPECT_EQ(mapping.BinsNeeded, static_cast<int32_t>(mapping.BinPositions[split]) + 2);

    // Frequencies above the rate's Nyquist frequency stay one hertz below it.
    YSpectrumMapping low;
    low.Setup(1024, 64, 8000.0, 20.0, 20000.0);
    EXPECT_FLOAT_EQ(low.BinPositions[63], static_cast<float>(3999.0 * 1024 / 8000.0));
}

TEST(YSpectrumMappingTest, MapInterpolatesPeaksAndGathersRanges)
{
    YSpectrumMapping mapping;
    mapping.Setup(64, 16, 64.0, 1.0, 31.0); // bins are 1 Hz apart
    std::vector<float> bins(32, 1.0f);
    std::vector<float> out(16, -1.0f);
    mapping.Map(bins.data(), out.data(), false, false);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(out[i], 1.0f, 1e-5f) << i; // a flat spectrum stays flat

    // Above the split each point gathers the bins since the previous point: the largest with
    // maximum, else the mean.
    const int32_t split = mapping.SplitPoint;
    ASSERT_LT(split, 15);
    const int32_t from = static_cast<int32_t>(mapping.BinPositions[14]);
    const int32_t to = static_cast<int32_t>(mapping.BinPositions[15]);
    ASSERT_GE(to - from, 2);
    bins[static_cast<size_t>(from)] = 5.0f;
    mapping.Map(bins.data(), out.data(), true, true);
    EXPECT_EQ(out[15], 5.0f);
    mapping.Map(bins.data(), out.data(), false, true);
    EXPECT_FLOAT_EQ(out[15], (5.0f + (to - from - 1)) / (to - from));

    // Below the split: linear between bins on a slope, Catmull-Rom around a local peak.
    std::vector<float> slope(32);
    for (int32_t i = 0; i < 32; ++i)
        slope[static_cast<size_t>(i)] = static_cast<float>(i);
    mapping.Map(slope.data(), out.data(), false, true);
    for (int32_t v = 0; v < split; ++v)
        EXPECT_NEAR(out[v], mapping.BinPositions[v], 1e-4f) << v;
    std::vector<float> peak(32, 0.0f);
    const float p = mapping.BinPositions[1];
    const int32_t b = static_cast<int32_t>(p);
    ASSERT_GE(b, 1);
    peak[static_cast<size_t>(b)] = 1.0f;
    mapping.Map(peak.data(), out.data(), false, true);
    const float f = p - b;
    const float e = 1.0f, g = 0.0f, a = 0.0f, d = 0.0f;
    const float cubic =
        e + f * (0.5f * (g - a) + f * ((a + 2.0f * g - 2.5f * e - 0.5f * d) + 0.5f * f * (d + 3.0f * (e - g) - a)));
    EXPECT_FLOAT_EQ(out[1], cubic);
}

} // namespace
} // namespace corvale

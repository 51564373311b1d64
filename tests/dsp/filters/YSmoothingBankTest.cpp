/*
 * Checks Gaussian smoothing of a row of points, first with one filter and then with a bank of them
 * between two widths. A filter offers a weighted average, computed directly or through an FFT, and
 * a weighted maximum that keeps peaks at full height. The bank has an envelope whose level picks a
 * place between its filters, and it blends the two nearest results. Expected values come from the
 * Gaussian itself or from running the bank's filters one by one.
 */
#include "dsp/filters/YSmoothingBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace corvale
{
namespace smoothing_bank_test
{
namespace
{

std::vector<float> Random(int32_t n, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(0.0f, 1.0f);
    std::vector<float> out(static_cast<size_t>(n));
    for (float& v : out)
        v = distribution(generator);
    return out;
}

TEST(YSmoothingBankTest, TheExtendedAverageAndTheWeightedMaximumKeepLevelsAndEnds)
{
    YSmoothingFilter filter(2.0);
    // The weights are g(m) = exp(-(2m / width)^2) divided by their total. For width 2 they are 1,
    // 0.3679 and 0.0183, the total is 1 + 2 * 0.3679 + 2 * 0.0183 = 1.7724, and the centre tap is
    // 1 / 1.7724 = 0.5642.
    const float taps[5] = {0.010334f, 0.207561f, 0.564210f, 0.207561f, 0.010334f};
    ASSERT_EQ(filter.GetKernelCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(filter.GetKernel()[i], taps[i], 1e-6) << i;
    EXPECT_NEAR(filter.GetKernelTotal(), 1.7723902, 1e-6);

    for (const double width : {2.0, 7.5, 40.0})
    {
        SCOPED_TRACE(width);
        YSmoothingFilter f(width);
        const int32_t d = f.GetHalfLength();
        // A constant stays constant up to the ends (they are extended, not padded).
        std::vector<float> flat(64, 0.7f), out(64);
        f.ApplyExtended(flat.data(), out.data(), 64, true);
        for (const float v : out)
            EXPECT_NEAR(v, 0.7f, 1e-5);
        f.ApplyMaximum(flat.data(), out.data(), 64);
        for (const float v : out)
            EXPECT_NEAR(v, 0.7f, 1e-5);
        // A spike keeps its height through the maximum and spreads as g(m) within d points.
        std::vector<float> spike(128, 0.0f);
        spike[64] = 1.0f;
        std::vector<float> wide(128);
        f.ApplyMaximum(spike.data(), wide.data(), 128);
        EXPECT_NEAR(wide[64], 1.0f, 1e-5);
        // The limit of 60 keeps 64 - m and 64 + m inside the 128 points even for a long kernel.
        for (int32_t m = 1; m <= d && m < 60; ++m)
        {
            const double g = std::exp(-std::pow(2.0 * m / width, 2.0));
            EXPECT_NEAR(wide[size_t(64 + m)], g, 1e-5) << m;
            EXPECT_NEAR(wide[size_t(64 - m)], g, 1e-5) << m;
        }
        // The kernel is cut off after d points, so the next one is exactly 0 and not just a small
        // Gaussian value.
        if (64 + d + 1 < 128)
        {
            EXPECT_EQ(wide[size_t(64 + d + 1)], 0.0f);
        }
        f.ApplyExtended(spike.data(), wide.data(), 128, false);
        // The average divides by the total, so the spike drops to the centre tap, whereas the
        // maximum leaves it at 1.
        EXPECT_NEAR(wide[64], 1.0 / f.GetKernelTotal(), 1e-5);
    }
    // Widths up to 1 do not smooth, in place or not.
    YSmoothingFilter narrow(1.0);
    std::vector<float> data = Random(32, 1), copy = data, out(32);
    narrow.ApplyExtended(data.data(), out.data(), 32, true);
    EXPECT_EQ(out, data);
    // Source and destination are the same here, so the data must simply stay as it was.
    narrow.ApplyMaximum(data.data(), data.data(), 32);
    EXPECT_EQ(data, copy);
}

TEST(YSmoothingBankTest, LongKernelsTakeTheFFTPathAndAgreeWithTheDirectOne)
{
    YSmoothingFilter filter(51.2);
    EXPECT_EQ(filter.GetHalfLength(), 52);
    // 1024 points extended by 52 at both ends make 1128, and the next power of two is 2048.
    EXPECT_EQ(filter.PrepareWork(1024, true), 2048);
    const std::vector<float> input = Random(1024, 2);
    std::vector<float> viaFFT(1024), direct(1024);
    filter.ApplyExtended(input.data(), viaFFT.data(), 1024, true);
    // The last argument allows the FFT; false forces the direct sum, which serves as the
    // reference.
    filter.ApplyExtended(input.data(), direct.data(), 1024, false);
    for (int32_t i = 0; i < 1024; ++i)
        ASSERT_NEAR(viaFFT[size_t(i)], direct[size_t(i)], 2e-5) << i;
    // In place gives the same.
    std::vector<float> inPlace = input;
    filter.ApplyExtended(inPlace.data(), inPlace.data(), 1024, true);
    EXPECT_EQ(inPlace, viaFFT);
}

TEST(YSmoothingBankTest, WidthsGrowQuadraticallyAndTheEnvelopeBlendsNeighbours)
{
    YSmoothingBank bank;
    bank.SetWidths(1.024, 10.24);
    // Width i is low + (high - low) * (i / 4)^2, so the second is 1.024 + 9.216 / 16 = 1.6.
    const double widths[5] = {1.024, 1.6, 3.328, 6.208, 10.24};
    ASSERT_EQ(bank.GetFilterCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(bank.GetFilter(i).GetWidth(), widths[i], 1e-9) << i;
    // Equal or reversed limits leave one filter, and a range that ends at 1 or below leaves none,
    // as such widths do not smooth.
    for (const auto& [low, high, count] : {std::tuple{10.24, 10.24, 1}, {0.5, 1.0, 0}, {1.0, 1.0, 0}, {4.0, 2.0, 1}})
    {
        YSmoothingBank other;
        other.SetWidths(low, high);
        EXPECT_EQ(other.GetFilterCount(), count) << low << " " << high;
    }

    // The envelope's level squared picks the fractional filter: 2.5 of 0..4 is the mean of filters
    // 2 and 3; level 1 the widest, level 0 the narrowest.
    const std::vector<float> input = Random(1024, 3);
    std::vector<float> outputs[5];
    for (int32_t i = 0; i < 5; ++i)
    {
        outputs[i].resize(1024);
        bank.GetFilter(i).ApplyExtended(input.data(), outputs[i].data(), 1024, true);
    }
    struct Case
    {
        double level;
        int32_t low;
        double weight;
    };
    // A level of sqrt(2.5 / 4) squares to 0.625, and 0.625 * 4 = 2.5 means filter 2 with half of
    // filter 3 blended in.
    for (const Case& c : {Case{std::sqrt(2.5 / 4.0), 2, 0.5}, {1.0, 4, 0.0}, {0.0, 0, 0.0}})
    {
        SCOPED_TRACE(c.level);
        // The envelope is set and updated before Apply, so that the blend works from this level.
        bank.SmoothnessEnv.Reset(c.level, c.level);
        bank.SmoothnessEnv.Update();
        std::vector<float> out(1024);
        bank.Apply(input.data(), out.data(), 1024);
        for (int32_t j = 0; j < 1024; j += 97)
        {
            const float a = outputs[c.low][size_t(j)];
            // Filter 4 is the last and has no wider neighbour, so its own value stands in and the
            // index stays in range.
            const float b = c.low < 4 ? outputs[c.low + 1][size_t(j)] : a;
            EXPECT_NEAR(out[size_t(j)], a + c.weight * (b - a), 1e-5) << j;
        }
    }
    // The weighted maximum goes through the same blend; no filters copy.
    std::vector<float> top(1024);
    // The loop left the level at 0, so the maximum must match the narrowest filter's exactly.
    bank.ApplyMaximum(input.data(), top.data(), 1024);
    std::vector<float> expected(1024);
    bank.GetFilter(0).ApplyMaximum(input.data(), expected.data(), 1024);
    EXPECT_EQ(top, expected);
    YSmoothingBank empty;
    std::vector<float> copy(1024);
    empty.Apply(input.data(), copy.data(), 1024);
    EXPECT_EQ(copy, input);
}

} // namespace
} // namespace smoothing_bank_test
} // namespace corvale

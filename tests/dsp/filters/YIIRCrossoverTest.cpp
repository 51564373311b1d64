#include "dsp/filters/YIIRCrossover.h"

#include "core/YException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace corvale
{
namespace iir_crossover_test
{
namespace
{

constexpr double kRate = 48000.0;

// bandCount - 1 frequencies spaced evenly on a log scale between 40 Hz and 16 kHz.
std::vector<double> LogFrequencies(int32_t bandCount)
{
    std::vector<double> f(static_cast<size_t>(bandCount - 1));
    for (int32_t j = 0; j < bandCount - 1; ++j)
        f[j] = 40.0 * std::pow(400.0, bandCount == 2 ? 0.5 : static_cast<double>(j) / (bandCount - 2));
    return f;
}

std::vector<float> Noise(int32_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = value(random);
    return x;
}

// Every band of one channel over a signal in blocks of varying length, bands in ascending order
// within each block; returns the sum of the bands.
std::vector<float> SumOfBands(YIIRCrossover& crossover, YIIRCrossoverState& state, const std::vector<float>& x)
{
    std::vector<float> sum(x.size(), 0.0f);
    std::vector<float> band(x.size());
    const int32_t total = static_cast<int32_t>(x.size());
    int32_t block = 1;
    for (int32_t at = 0; at < total; at += block, block = block * 3 % 509 + 1)
    {
        const int32_t n = std::min(block, total - at);
        for (int32_t b = 0; b < crossover.GetBandCount(); ++b)
        {
            crossover.ProcessBand(state, b, x.data() + at, band.data(), n);
            for (int32_t i = 0; i < n; ++i)
                sum[at + i] += band[i];
        }
    }
    return sum;
}

// The bands add up, to rounding, to the input (complementary first-order splits) or to the input
// through the all-passes of every crossover point (Linkwitz-Riley splits with the all-pass chain),
// for small and large band counts, the latter with the slots on the heap.
TEST(IIRCrossover, BandsAddUpToTheInputOrItsAllPass)
{
    struct Case
    {
        int32_t bands;
        int32_t slope;
        bool throughAllPass;
    };
    for (const Case c : {Case{3, 0, false}, Case{3, 1, false}, Case{8, 0, false}, Case{2, 3, true},
                         Case{3, 3, true}, Case{5, 4, true}, Case{6, 7, true}, Case{32, 5, true},
                         Case{2, 2, true}})
    {
        SCOPED_TRACE(testing::Message() << c.bands << " bands, slope " << c.slope);
        YIIRCrossover crossover;
        crossover.Design(c.bands, LogFrequencies(c.bands).data(), kRate, c.slope);
        YIIRCrossoverState state;
        const std::vector<float> x = Noise(6000, static_cast<uint32_t>(c.bands * 10 + c.slope));
        const std::vector<float> sum = SumOfBands(crossover, state, x);
        std::vector<float> want = x;
        if (c.throughAllPass)
        {
            YIIRCrossoverState allPassState;
            crossover.ProcessAllPass(allPassState, x.data(), want.data(), static_cast<int32_t>(x.size()));
        }
        // At 12 dB/oct the first-order all-pass only approaches the low-pass minus high-pass of
        // its point (closely at 800 Hz); an inverted chain would miss by twice the signal.
        const float tolerance = c.slope <= 1 ? 1e-5f : c.slope == 2 ? 2e-3f : 2e-4f * static_cast<float>(c.bands);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(sum[i], want[i], tolerance) << i;
        EXPECT_EQ(state.GetLayoutBands(), c.bands);
        EXPECT_EQ(state.GetSlotCount(), 4 * c.bands * c.bands);
    }
}

// Runs a cascade alone, from silence, as many times in series as passes says.
std::vector<float> Through(YIIRCrossover::Cascade cascade, std::vector<float> x, int32_t passes)
{
    for (int32_t p = 0; p < passes; ++p)
    {
        YBiquadState states[YIIRCrossover::kMaxSections] = {};
        cascade.Process(states, x.data(), x.data(), static_cast<int32_t>(x.size()));
    }
    return x;
}

// Which filters the bands pass: with slope 3 the outer bands are the squared low-pass and
// high-pass; without the all-pass chain the top band of three is the high-pass of point 1 run
// twice; with slope 2 odd bands come out inverted and band 2 of four passes the first-order
// all-pass of point 0.
TEST(IIRCrossover, BandsPassTheirChains)
{
    std::vector<float> impulse(512, 0.0f);
    impulse[0] = 1.0f;
    const auto expectSame = [](const std::vector<float>& got, const std::vector<float>& want) {
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(got[i], want[i], 1e-6f) << i;
    };
    std::vector<float> out(impulse.size());
    const int32_t n = static_cast<int32_t>(impulse.size());

    YIIRCrossover two;
    two.Design(2, LogFrequencies(2).data(), kRate, 3);
    YIIRCrossoverState state;
    two.ProcessBand(state, 0, impulse.data(), out.data(), n);
    expectSame(out, Through(two.GetLowPass(0), impulse, 2));
    two.ProcessBand(state, 1, impulse.data(), out.data(), n);
    expectSame(out, Through(two.GetHighPass(0), impulse, 2));

    YIIRCrossover three;
    three.Design(3, LogFrequencies(3).data(), kRate, 3);
    YIIRCrossoverState runState;
    three.RunBand(runState, 2, impulse.data(), out.data(), n);
    expectSame(out, Through(three.GetHighPass(1), impulse, 2));

    YIIRCrossover four;
    four.Design(4, LogFrequencies(4).data(), kRate, 2);
    YIIRCrossoverState fourState;
    std::vector<float> bands[4];
    for (int32_t b = 0; b < 4; ++b)
    {
        bands[b].resize(impulse.size());
        four.ProcessBand(fourState, b, impulse.data(), bands[b].data(), n);
    }
    std::vector<float> band1 = Through(four.GetLowPass(2), Through(four.GetLowPass(1), Through(four.GetHighPass(0), impulse, 1), 1), 1);
    for (float& v : band1)
        v = -v;
    expectSame(bands[1], band1);
    const std::vector<float> band2 = Through(four.GetLowPass(2), Through(four.GetHighPass(1), Through(four.GetAllPass(0), impulse, 1), 1), 1);
    expectSame(bands[2], band2);
    std::vector<float> band3 = Through(four.GetHighPass(2), Through(four.GetAllPass(1), Through(four.GetAllPass(0), impulse, 1), 1), 1);
    for (float& v : band3)
        v = -v;
    expectSame(bands[3], band3);
}

// Changing the band count restarts every filter from silence; a redesign with new frequencies and
// the same count keeps the filter memory. Out-of-range designs are refused.
TEST(IIRCrossover, LayoutChangeZeroesTheFilterMemory)
{
    YIIRCrossover crossover;
    crossover.Design(4, LogFrequencies(4).data(), kRate, 4);
    YIIRCrossoverState state;
    const std::vector<float> x = Noise(256, 3);
    std::vector<float> out(x.size());
    const auto anyMemory = [&state] {
        for (int32_t s = 0; s < state.GetSlotCount(); ++s)
            for (int32_t k = 0; k < YIIRCrossoverState::kSectionsPerSlot; ++k)
                if (state.GetSlot(s)[k].y1 != 0.0 || state.GetSlot(s)[k].x1 != 0.0)
                    return true;
        return false;
    };
    for (int32_t b = 0; b < 4; ++b)
        crossover.ProcessBand(state, b, x.data(), out.data(), 256);
    ASSERT_TRUE(anyMemory());
    std::vector<double> moved = LogFrequencies(4);
    moved[1] *= 1.5;
    crossover.Design(4, moved.data(), kRate, 4);
    state.Prepare(4);
    EXPECT_TRUE(anyMemory());
    crossover.Design(5, LogFrequencies(5).data(), kRate, 4);
    state.Prepare(5);
    EXPECT_FALSE(anyMemory());
    state.Clear();
    EXPECT_EQ(state.GetLayoutBands(), 0);

    for (const auto& [bands, slope] : {std::pair{1, 3}, std::pair{33, 3}, std::pair{4, 8}, std::pair{4, -1}})
        EXPECT_THROW(crossover.Design(bands, LogFrequencies(40).data(), kRate, slope), YException);
}

} // namespace
} // namespace iir_crossover_test
} // namespace corvale

/*
 * Checks banks of FIR band filters, designed either as windowed sincs or from an IIR crossover.
 * The sum of the bands is measured with an impulse, while other tests read the kernels directly to
 * check their length, symmetry and gain at 0 Hz. Each band needs a filter state of its own, laid
 * out for the bank's current design; the last test repeats that layout after a redesign before it
 * processes under the real-time checker.
 */
#include "dsp/filters/YFIRBank.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

// Runs an impulse through every band of the bank (fresh states) and sums the bands.
std::vector<float> SumOfBandImpulses(YFIRBank& bank, int32_t length, int32_t block)
{
    std::vector<float> sum(static_cast<size_t>(length), 0.0f);
    for (int32_t b = 0; b < bank.GetFilterCount(); ++b)
    {
        YFIRFilterState state;
        // A new state for each band keeps one band's history out of the next. Processing in place
        // then replaces the impulse in x with the band's response.
        bank.GetFilter(b).PrepareState(state);
        std::vector<float> x(static_cast<size_t>(length), 0.0f);
        x[0] = 1.0f;
        for (int32_t start = 0; start < length; start += block)
        {
            const int32_t n = std::min(block, length - start);
            bank.GetFilter(b).Process(state, x.data() + start, x.data() + start, n);
        }
        for (int32_t i = 0; i < length; ++i)
            sum[size_t(i)] += x[size_t(i)];
    }
    return sum;
}

TEST(YFIRBank, WindowedSincBandsAddUpToTheInputDelayedByThreeHalvesN)
{
    const double frequencies[] = {200.0, 1000.0, 5000.0};
    for (const bool hybrid : {false, true})
    {
        for (const int32_t bands : {2, 4})
        {
            YFIRBank bank;
            bank.DesignWindowedSinc(bands, frequencies, 48000.0, 2048, hybrid);
            ASSERT_EQ(bank.GetFilterCount(), bands);
            // The latency is half the FFT size plus the kernel's centre: 4096 / 2 + 2048 / 2 =
            // 3072. The summed impulse has to reappear at that index, with nothing around it.
            EXPECT_EQ(bank.GetLatency(), 3072);
            EXPECT_EQ(bank.GetFFTSize(), 4096);
            // 333 does not divide 4096, so the block edges drift against the FFT blocks and the
            // last call handles only 100 samples.
            const std::vector<float> sum = SumOfBandImpulses(bank, 4096, 333);
            for (int32_t i = 0; i < 4096; ++i)
                ASSERT_NEAR(sum[size_t(i)], i == 3072 ? 1.0f : 0.0f, 2e-5f) << hybrid << " " << bands << " " << i;
        }
    }
}

TEST(YFIRBank, HybridShortensHighCrossoverKernels)
{
    const double high[] = {10000.0};
    YFIRBank bank;
    bank.DesignWindowedSinc(2, high, 48000.0, 2048, true);
    int32_t nonZero = 0;
    const YFIRFilter& low = bank.GetFilter(0);
    for (int32_t k = 0; k < low.GetKernelSize(); ++k)
        nonZero += low.GetKernel()[k] != 0.0f ? 1 : 0;
    // The length limit gives 180 * 48000 / (14.357 * 10000), about 60.2, cut to 60 and made odd:
    // 61. At 40 Hz the same rule gives about 15000 taps, more than the kernel holds, so nothing is
    // shortened.
    EXPECT_EQ(nonZero, 61);
    // At 40 Hz the limit exceeds the kernel: the same as "Linear-phase".
    const double low40[] = {40.0};
    YFIRBank hybrid;
    YFIRBank linear;
    hybrid.DesignWindowedSinc(2, low40, 48000.0, 2048, true);
    linear.DesignWindowedSinc(2, low40, 48000.0, 2048, false);
    for (int32_t k = 0; k < 2048; ++k)
        ASSERT_EQ(hybrid.GetFilter(0).GetKernel()[k], linear.GetFilter(0).GetKernel()[k]);
}

TEST(YFIRBank, DesignFromIIRKeepsTheMagnitudesCentredOnHalfN)
{
    const double frequencies[] = {1000.0};
    YIIRCrossover crossover;
    crossover.Design(2, frequencies, 48000.0, 3);
    YFIRBank bank;
    bank.DesignFromIIR(2, crossover, 2048);
    EXPECT_EQ(bank.GetFilter(0).GetKernelSize(), 2048);
    EXPECT_EQ(bank.GetFFTSize(), 4096);
    EXPECT_EQ(bank.GetLatency(), 3072);
    for (int32_t b = 0; b < 2; ++b)
    {
        const float* kernel = bank.GetFilter(b).GetKernel();
        // Zero phase: symmetric around tap N / 2.
        for (int32_t k = 1; k < 1000; ++k)
            ASSERT_NEAR(kernel[1024 + k], kernel[1024 - k], 1e-6f) << b << " " << k;
    }
    // The low band passes 0 Hz (taps sum to 1), the high band blocks it.
    double dc[2] = {};
    // The sum of a kernel's taps is its response at 0 Hz, so no signal has to be processed for
    // this check.
    for (int32_t b = 0; b < 2; ++b)
        for (int32_t k = 0; k < 2048; ++k)
            dc[b] += bank.GetFilter(b).GetKernel()[k];
    EXPECT_NEAR(dc[0], 1.0, 1e-3);
    EXPECT_NEAR(dc[1], 0.0, 1e-3);
}

TEST(YFIRBank, StatesLaidOutForAnotherSizeAreLaidOutAgainBeforeUse)
{
    const double frequencies[] = {500.0, 4000.0};
    YFIRBank bank;
    bank.DesignWindowedSinc(3, frequencies, 48000.0, 1024, false);
    YFIRBankState state;
    state.Prepare(bank);
    EXPECT_EQ(state.GetCount(), 3);
    bank.DesignWindowedSinc(3, frequencies, 48000.0, 4096, false);
    // The second Prepare is essential: the states were laid out for the shorter kernels, and
    // laying them out anew inside Process would allocate under the checker.
    state.Prepare(bank);
    std::vector<float> x(512, 0.25f);
    test::YRealtimeChecker checker;
    // The block sizes run 1, 98, 195 and so on, wrapping to stay between 1 and 512, the length of
    // x. Each band filters the previous band's output, which is fine because only the timing
    // behaviour is checked here.
    for (int32_t block = 0; block < 40; ++block)
        for (int32_t b = 0; b < 3; ++b)
            bank.GetFilter(b).Process(state.GetState(b), x.data(), x.data(), 1 + (block * 97) % 512);
    EXPECT_REALTIME_CLEAN(checker);
    // With false a smaller count is ignored and the three states stay; only true lets the set
    // shrink.
    state.SetCount(2, false);
    EXPECT_EQ(state.GetCount(), 3);
    state.SetCount(2, true);
    EXPECT_EQ(state.GetCount(), 2);
}

} // namespace
} // namespace corvale

/*
 * Checks the FIR filter from its tap design through to block processing and resampling. Processing
 * follows a fixed order: design or size the kernel, call UpdateSpectrum, then pass blocks to
 * Process with a separate state that carries the history. Output is compared with a plain
 * double-precision convolution, or with Process itself for the resampling paths. The delay is half
 * the FFT size on both the direct and the FFT path, so switching between them leaves the timing
 * unchanged.
 */
#include "dsp/filters/YFIRFilter.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace corvale
{
namespace fir_filter_test
{
namespace
{

// The fixed seed makes a run repeatable. The standard does not pin down the distribution's
// algorithm, so the values may differ between libraries, and expectations should be computed from
// the signal rather than hard-coded.
std::vector<float> RandomSignal(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> signal(count);
    for (float& value : signal)
        value = distribution(generator);
    return signal;
}

// A requested length of 100 becomes 101 taps so that there is a middle tap to centre on. The tap
// at distance k is sin(2 pi fc k / rate) / (pi k); at k = 0 that is 0 / 0, and its limit 2 fc /
// rate is checked on its own.
TEST(YFIRFilterTest, LowPassTapsAreACentredSincOnAnOddCount)
{
    YFIRFilter filter;
    filter.DesignLowPass(1000.0, 48000.0, 100, -1.0, false);
    ASSERT_EQ(filter.GetKernelSize(), 101);
    EXPECT_EQ(filter.GetEffectiveLength(), 101);
    const float* taps = filter.GetKernel();
    EXPECT_FLOAT_EQ(taps[50], static_cast<float>(2.0 * 1000.0 / 48000.0));
    for (int32_t k = 1; k <= 50; ++k)
    {
        const double want = std::sin(2.0 * std::numbers::pi * 1000.0 / 48000.0 * k) / (std::numbers::pi * k);
        ASSERT_FLOAT_EQ(taps[50 - k], static_cast<float>(want)) << k;
        ASSERT_EQ(taps[50 + k], taps[50 - k]) << k;
    }

    // The length limit fills only the centred taps.
    filter.DesignLowPass(10000.0, 48000.0, 1024, 10000.0, false);
    ASSERT_EQ(filter.GetKernelSize(), 1025);
    // This works out to 60, and the bitwise or with 1 makes it 61 so that the filled part keeps a
    // middle tap. It starts at (1025 - 61) / 2 = 482 and ends at 542, centred on tap 512.
    const int32_t effective = static_cast<int32_t>(180.0 * 48000.0 / (14.357078426905355 * 10000.0)) | 1;
    EXPECT_EQ(filter.GetEffectiveLength(), effective);
    const int32_t first = (1025 - effective) / 2;
    for (int32_t i = 0; i < 1025; ++i)
    {
        if (i < first || i >= first + effective)
        {
            ASSERT_EQ(filter.GetKernel()[i], 0.0f) << i;
        }
    }
    // The first tap inside the range must be filled, which catches an effective length reported
    // larger than the part really used.
    EXPECT_NE(filter.GetKernel()[first], 0.0f);
}

TEST(YFIRFilterTest, WindowedLowPassIsSymmetricWithUnityDCGain)
{
    YFIRFilter filter;
    filter.DesignLowPass(0.49 * 44100.0, 88200.0, 512, -1.0, true);
    ASSERT_EQ(filter.GetKernelSize(), 513);
    EXPECT_EQ(filter.GetWindow().GetType(), YSignalWindow::kKaiser);
    EXPECT_EQ(filter.GetWindow().GetLength(), 513);
    const float* taps = filter.GetKernel();
    double sum = 0.0;
    for (int32_t i = 0; i < 513; ++i)
    {
        sum += taps[i];
        // Mirror taps must match bit for bit, not just closely; this symmetry is what gives the
        // filter linear phase.
        ASSERT_EQ(taps[i], taps[512 - i]) << i;
    }
    EXPECT_NEAR(sum, 1.0, 1e-4);
    // The window tapers the ends to almost nothing.
    EXPECT_LT(std::fabs(taps[0]), 1e-6f);
}

TEST(YFIRFilterTest, FFTSizeIsThePowerOfTwoAtOrAboveTwiceTheTapsLessTwo)
{
    struct Case
    {
        int32_t taps;
        int32_t fftSize;
    };
    // Five taps need 2 * 5 - 2 = 8, already a power of two, while four need 6 and round up to 8.
    // One tap would need 0, and the size stays at the minimum of 2.
    const Case cases[] = {{1, 2}, {2, 2}, {3, 4}, {4, 8}, {5, 8}, {513, 1024}, {1025, 2048}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.taps);
        YFIRFilter filter;
        filter.SetKernelSize(c.taps);
        filter.UpdateSpectrum();
        EXPECT_EQ(filter.GetFFTSize(), c.fftSize);
        // The reported latency adds the kernel's centre to the block delay. For 513 taps that is
        // 512 + 256 = 768 samples, although the output already starts to respond after 512.
        EXPECT_EQ(filter.GetLatencySamples(), c.fftSize / 2 + (c.taps - 1) / 2);
    }
}

// The output is the input convolved with the taps and delayed by half the FFT size, whatever
// the block sizes, in place or not, for kernels short enough for direct convolution and long
// enough for the FFT blocks; the block sizes do not change a single bit of it.
TEST(YFIRFilterTest, BlockConvolutionEqualsDirectConvolutionDelayedByHalfTheFFT)
{
    struct Case
    {
        int32_t length;
        int32_t fftSize;
        bool directAllowed;
    };
    // Short kernels both ways: direct convolution where the processor's limit allows it, and the
    // FFT blocks they would otherwise take.
    const Case cases[] = {{8, 16, true},   {8, 16, false},   {62, 128, true},
                          {62, 128, false}, {100, 256, true}, {256, 512, true}};
    const std::vector<float> input = RandomSignal(2000, 3);
    for (const Case& c : cases)
    {
        YFIRFilter filter;
        filter.DesignLowPass(3000.0, 48000.0, c.length, -1.0, true);
        // The choice is set before UpdateSpectrum, and IsDirect is read after it. Allowing the
        // direct way does not force it: a kernel above the limit still takes the FFT.
        filter.AllowDirectConvolution(c.directAllowed);
        filter.UpdateSpectrum();
        EXPECT_EQ(filter.IsDirect(), c.directAllowed && filter.GetKernelSize() <= YFIRFilter::GetDirectTapLimit());
        const int32_t taps = filter.GetKernelSize();
        const int32_t half = filter.GetFFTSize() / 2;
        ASSERT_EQ(filter.GetFFTSize(), c.fftSize);
        SCOPED_TRACE(testing::Message() << taps << " taps" << (filter.IsDirect() ? ", direct" : ", FFT"));
        std::vector<double> want(input.size(), 0.0);
        for (size_t n = 0; n < input.size(); ++n)
        {
            for (int32_t k = 0; k < taps; ++k)
            {
                // Output n needs the inputs from n - half back through n - half - (taps - 1). With
                // 9 taps and half = 8, output 20 uses inputs 12 down to 4. Negative indices mean
                // silence before the start.
                const int64_t source = static_cast<int64_t>(n) - half - k;
                if (source >= 0)
                    want[n] += static_cast<double>(filter.GetKernel()[k]) * input[static_cast<size_t>(source)];
            }
        }

        // The sizes in a pattern repeat in turn. They cover single samples, blocks on and around
        // 64, which is half of the 128-point FFT, and 3000, which is cut to the whole 2000-sample
        // input.
        const std::vector<std::vector<int32_t>> patterns = {{1}, {7, 100}, {64}, {3000}, {65, 63, 1}, {13, 600}};
        std::vector<float> first;
        for (const auto& pattern : patterns)
        {
            for (bool inPlace : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "first block " << pattern[0] << (inPlace ? ", in place" : ""));
                YFIRFilterState state;
                // Each run starts from a freshly prepared state, so history from the previous
                // pattern cannot leak into the comparison.
                filter.PrepareState(state);
                std::vector<float> output(input.size());
                std::vector<float> buffer = input;
                size_t done = 0;
                for (size_t b = 0; done < input.size(); ++b)
                {
                    const int32_t n =
                        static_cast<int32_t>(std::min<size_t>(pattern[b % pattern.size()], input.size() - done));
                    if (inPlace)
                        filter.Process(state, buffer.data() + done, buffer.data() + done, n);
                    else
                        filter.Process(state, input.data() + done, output.data() + done, n);
                    done += n;
                }
                const std::vector<float>& got = inPlace ? buffer : output;
                for (int32_t i = 0; i < half; ++i)
                    ASSERT_EQ(got[i], 0.0f) << i;
                for (size_t i = 0; i < input.size(); ++i)
                    ASSERT_NEAR(got[i], want[i], 2e-6) << i;
                // The first run, one sample at a time and out of place, becomes the reference. The
                // later runs must match it exactly, which is stricter than the tolerance against
                // the double-precision result.
                if (first.empty())
                    first = got;
                for (size_t i = 0; i < input.size(); ++i)
                    ASSERT_EQ(got[i], first[i]) << i;
            }
        }
    }
}

// Short kernels go the direct way, long ones through the FFT; the choice follows the limit.
TEST(YFIRFilterTest, DirectConvolutionUpToTheLimit)
{
    const int32_t limit = YFIRFilter::GetDirectTapLimit();
    // Or-ing with 1 gives odd tap counts at the edge of the limit. If the limit were 64, the
    // counts would be 1, 65 and 67; if it were 63, they would be 1, 63 and 65. The expectation
    // therefore compares with the limit instead of assuming which side a count falls on.
    for (const int32_t taps : {1, limit | 1, (limit | 1) + 2})
    {
        YFIRFilter filter;
        filter.SetKernelSize(taps);
        filter.UpdateSpectrum();
        EXPECT_EQ(filter.IsDirect(), taps <= limit) << taps;
    }
}

TEST(YFIRFilterTest, StatesAreLaidOutOnDemandAndResetRePrimesTheDelay)
{
    YFIRFilter filter;
    filter.DesignLowPass(5000.0, 48000.0, 30, -1.0, true);
    // Before the spectrum exists the filter is silent.
    YFIRFilterState state;
    std::vector<float> ones(100, 1.0f);
    // Filled with 5 so that the check proves the silent filter writes zeros instead of leaving the
    // output alone.
    std::vector<float> output(100, 5.0f);
    filter.Process(state, ones.data(), output.data(), 100);
    for (float value : output)
        ASSERT_EQ(value, 0.0f);

    filter.UpdateSpectrum();
    const int32_t half = filter.GetFFTSize() / 2;
    // No PrepareState comes first: Process has to notice that the state does not fit and lay it
    // out itself. The 31 taps give a 64-point FFT and so blocks of 32 samples.
    filter.Process(state, ones.data(), output.data(), 100);
    EXPECT_EQ(state.blockSamples, half);
    for (int32_t i = 0; i < half; ++i)
        ASSERT_EQ(output[i], 0.0f) << i;
    EXPECT_NE(output[99], 0.0f);

    // The state still holds history from the ones. If the reset missed any of it, it would come
    // out within the first half samples, which must be zero again.
    YFIRFilter::ResetState(state);
    filter.Process(state, ones.data(), output.data(), 100);
    for (int32_t i = 0; i < half; ++i)
        ASSERT_EQ(output[i], 0.0f) << i;

    // Silence in a reset state gives exact zeros.
    YFIRFilter::ResetState(state);
    std::vector<float> zeros(1000, 0.0f);
    filter.Process(state, zeros.data(), zeros.data(), 1000);
    for (float value : zeros)
        ASSERT_EQ(value, 0.0f);
}

// The resampling paths give what Process gives on the zero-stuffed signal (up) and every
// factor-th sample of what it gives (down), whatever the block sizes.
TEST(YFIRFilterTest, ResamplingPathsMatchProcessOnTheFullRate)
{
    const std::vector<float> input = RandomSignal(3000, 12);
    for (const int32_t factor : {2, 4, 8})
    {
        SCOPED_TRACE(testing::Message() << "x" << factor);
        YFIRFilter filter;
        // Length and rate both grow with the factor, so the filter keeps its shape in hertz. For a
        // factor of 2 this is 513 taps at 96000 Hz with the cutoff at 23520 Hz.
        filter.DesignLowPass(0.49 * 48000.0, 48000.0 * factor, 256 * factor, -1.0, true);
        filter.UpdateSpectrum();
        filter.PrepareResampling(factor);
        ASSERT_TRUE(filter.CanResample(factor));
        // Only the prepared factor is available; another one needs its own PrepareResampling call.
        EXPECT_FALSE(filter.CanResample(factor * 2));
        const float gain = static_cast<float>(factor);

        // References through Process at the full rate.
        std::vector<float> stuffed(input.size() * factor, 0.0f);
        // Placing factor - 1 zeros between samples lowers the level in the passband by the factor,
        // so the input is scaled up to make up for it.
        for (size_t i = 0; i < input.size(); ++i)
            stuffed[i * factor] = input[i] * gain;
        std::vector<float> upWant(stuffed.size());
        YFIRFilterState plain;
        filter.PrepareState(plain);
        filter.Process(plain, stuffed.data(), upWant.data(), static_cast<int32_t>(stuffed.size()));
        const std::vector<float> full = RandomSignal(input.size() * factor, 13);
        std::vector<float> filtered(full.size());
        // Preparing the same state again clears the history of the upsampling reference before the
        // second one is computed.
        filter.PrepareState(plain);
        filter.Process(plain, full.data(), filtered.data(), static_cast<int32_t>(full.size()));

        YFIRFilterState up;
        YFIRFilterState down;
        // The sign selects the direction: a positive factor lays the state out for upsampling, a
        // negative one for downsampling. The two layouts are kept in separate states.
        filter.PrepareState(up, factor);
        filter.PrepareState(down, -factor);
        std::vector<float> upGot(stuffed.size());
        std::vector<float> downGot(input.size(), 0.0f);
        const int32_t pattern[] = {1, 37, 256, 5, 700};
        size_t done = 0;
        for (size_t b = 0; done < input.size(); ++b)
        {
            // n counts samples at the low rate for both calls, so positions in the high-rate
            // buffers are multiplied by factor. With a factor of 4, low-rate sample 38 sits at
            // high-rate index 152.
            const int32_t n = static_cast<int32_t>(std::min<size_t>(pattern[b % 5], input.size() - done));
            filter.ProcessUpsampling(up, input.data() + done, n, factor, gain, upGot.data() + done * factor);
            // The last argument alternates between blocks. As downGot starts at zero and each part
            // of it is written once, both settings must give the same result.
            filter.ProcessDownsampling(down, full.data() + done * factor, n, factor, downGot.data() + done, b % 2 == 1);
            done += n;
        }
        for (size_t i = 0; i < upWant.size(); ++i)
            ASSERT_NEAR(upGot[i], upWant[i], 1e-5) << i;
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR(downGot[i], filtered[i * factor], 1e-5) << i;
    }
}

// After PrepareState, blocks of any size up to the host's maximum neither allocate nor wait, on
// the direct path and the FFT path.
TEST(YFIRFilterTest, ProcessingIsRealtimeSafe)
{
    constexpr int32_t kMaxBlock = 512;
    // The lengths give 9 and 257 taps, meant to cover a short and a long kernel; the trace shows
    // which path was really taken.
    for (const int32_t length : {8, 256})
    {
        YFIRFilter filter;
        filter.DesignLowPass(3000.0, 48000.0, length, -1.0, true);
        filter.UpdateSpectrum();
        SCOPED_TRACE(filter.IsDirect() ? "direct" : "FFT");
        YFIRFilterState state;
        filter.PrepareState(state);
        // The size list and the buffer are built before the checker starts, so their allocations
        // are not counted. The buffer is then filtered again and again in place, which is why only
        // finiteness is checked afterwards.
        const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaxBlock);
        std::vector<float> buffer = RandomSignal(kMaxBlock, 9);
        {
            test::YRealtimeChecker checker;
            for (const int32_t n : sizes)
                filter.Process(state, buffer.data(), buffer.data(), n);
            EXPECT_REALTIME_CLEAN(checker);
        }
        for (float value : buffer)
            ASSERT_TRUE(std::isfinite(value));
    }
}

} // namespace
} // namespace fir_filter_test
} // namespace corvale

/*
 * Checks a merger that combines an input block with a running sum, in place in the sum's buffers,
 * by one of several modes. Setup picks channels, rate, mode, longest delay and quality; Process
 * then takes a start value, a step per sample and a ramp switch, first for the mix and then for
 * the depth. The helpers make sines, run one mono block through a new merger and measure single
 * frequencies. Later tests compare whole runs with chunked ones, and a reserved merger with new
 * ones, since a merger keeps state between Process calls.
 */
#include "dsp/delay/YSignalMerger.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace signal_merger_test
{

using namespace corvale;

namespace
{

// Evaluates the section's transfer function on the unit circle, where z1 is a delay of one sample.
// The feedback terms are subtracted from 1, so a1 and a2 carry the sign with which a recursion
// adds them: y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2.
std::complex<double> Response(const YBiquad& s, double frequency, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * frequency / rate);
    const std::complex<double> z2 = z1 * z1;
    return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.a1 * z1 - s.a2 * z2);
}

// The phase of chain 1 (sections 1, 3, 5, 7) minus that of chain 0 (sections 0, 2, 4, 6), in
// degrees within (-180, 180], and the larger deviation of either chain's magnitude from 1.
void PairAt(const YBiquadSection* sections, double frequency, double rate, double& phase, double& magnitudeError)
{
    // Sections in series multiply, so both products start at 1; an even index goes to chain 0, an
    // odd one to chain 1.
    std::complex<double> h[2] = {1.0, 1.0};
    for (int32_t i = 0; i < 8; ++i)
        h[i % 2] *= Response(sections[i], frequency, rate);
    // The argument of the quotient wraps the difference by itself. Subtracting two arguments would
    // not: -170 minus 170 degrees gives -340, while the quotient gives 20.
    phase = std::arg(h[1] / h[0]) * 180.0 / M_PI;
    magnitudeError = std::max(std::abs(std::abs(h[0]) - 1.0), std::abs(std::abs(h[1]) - 1.0));
}

} // namespace

TEST(YSignalMergerTest, AllpassPairSplitsNinetyDegreesAtTheRunningRate)
{
    // The design follows the rate from 44,100 Hz up; below it the 44,100 Hz design stays.
    struct Case
    {
        double rate;
        double designRate;
    };
    const Case cases[] = {{44100.0, 44100.0}, {96000.0, 96000.0}, {192000.0, 192000.0}, {32000.0, 44100.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        YBiquadSection sections[8];
        DesignAllpassPair(sections, 0, c.rate);
        for (const YBiquadSection& s : sections)
        {
            // An exact comparison: at 32,000 Hz the sections must carry 44,100 as their rate, not
            // a value near the running one.
            EXPECT_EQ(s.type, kBiquadAllPass);
            EXPECT_EQ(s.sampleRate, c.designRate);
        }
        // This q is the same for the four rates, while the section frequencies are compared for
        // the 44,100 Hz design alone.
        EXPECT_EQ(sections[7].q, 0.342432);
        if (c.designRate == 44100.0)
        {
            EXPECT_EQ(sections[0].frequency, 11629.519168);
            EXPECT_EQ(sections[1].frequency, 14284.124297);
        }
        // The split band in Hz at the running rate: 50 Hz to 18 kHz from 44,100 Hz up, scaled
        // with the rate below.
        const double scale = c.rate / c.designRate;
        // Steps by a ratio, not by a fixed distance, so that the low end is covered as densely as
        // the high end: 27 frequencies, the last near 16.5 kHz.
        for (double f = 50.0; f <= 18000.0; f *= 1.25)
        {
            double phase = 0.0;
            double error = 0.0;
            PairAt(sections, f * scale, c.rate, phase, error);
            // The sign of the phase is left open: either chain may lead by the 90 degrees.
            EXPECT_NEAR(std::abs(phase), 90.0, 1.5) << f * scale << " Hz";
            EXPECT_LT(error, 1e-9);
        }
    }
}

namespace
{

constexpr double kRate = 48000.0;

std::vector<float> Sine(double frequency, int32_t n, double rate = kRate, double amplitude = 1.0)
{
    std::vector<float> x(n);
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * i / rate));
    return x;
}

// The amplitude of one frequency in x[from ...] (Goertzel over a whole number of periods).
double Amplitude(const std::vector<float>& x, size_t from, double frequency, double rate)
{
    std::complex<double> acc = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        acc += static_cast<double>(x[i]) * std::polar(1.0, -2.0 * M_PI * frequency * double(i) / rate);
    return 2.0 * std::abs(acc) / double(x.size() - from);
}

// Runs one mono block through a merger set up for the mode; answers the new sum.
std::vector<float> Merge(int32_t mode, std::vector<float> input, std::vector<float> sum, double mix, double depth,
                         bool highQuality = false, double rate = kRate)
{
    YSignalMerger merger;
    merger.Setup(1, rate, mode, SignalMergerMaxDelay(rate), highQuality);
    float* in[1] = {input.data()};
    float* out[1] = {sum.data()};
    merger.Process(in, out, static_cast<int32_t>(sum.size()), mix, 0.0, false, depth, 0.0, false);
    return sum;
}

} // namespace

TEST(YSignalMergerTest, MixBlendsBySourceThenSumShare)
{
    struct Case
    {
        double mix;
        float sumFactor;
        float inputFactor;
    };
    // The sum's factor is min(2 - mix, 1) and the input's is min(mix, 1): mix 0.5 gives 1 and 0.5,
    // mix 1.5 gives 0.5 and 1. Nothing is clamped from below, so -0.5 subtracts half the input.
    const Case cases[] = {{0.0, 1.0f, 0.0f}, {1.0, 1.0f, 1.0f},  {2.0, 0.0f, 1.0f},
                          {0.5, 1.0f, 0.5f}, {1.5, 0.5f, 1.0f},  {-0.5, 1.0f, -0.5f}};
    const std::vector<float> input = Sine(440.0, 300);
    const std::vector<float> sum = Sine(1000.0, 300);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mix);
        const std::vector<float> y = Merge(YSignalMerger::kMix, input, sum, c.mix, 0.0);
        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_NEAR(y[i], c.sumFactor * sum[i] + c.inputFactor * input[i], 1e-6) << i;
    }
    // A ramp blends each sample by its own value.
    YSignalMerger merger;
    merger.Setup(1, kRate, YSignalMerger::kMix, 480, false);
    std::vector<float> a = input;
    std::vector<float> b = sum;
    float* in[1] = {a.data()};
    float* out[1] = {b.data()};
    // Sample i uses mix i * 2 / 300, beginning with the start value itself: sample 150 has mix 1
    // and adds both signals in full, sample 225 has 1.5 and halves the sum.
    merger.Process(in, out, 300, 0.0, 2.0 / 300.0, true, 0.0, 0.0, false);
    for (int32_t i = 0; i < 300; ++i)
    {
        const double v = i * 2.0 / 300.0;
        ASSERT_NEAR(b[i], std::min(2.0 - v, 1.0) * sum[i] + std::min(v, 1.0) * input[i], 1e-5) << i;
    }
}

TEST(YSignalMergerTest, ModesComputeTheirSignals)
{
    const int32_t n = 2000;
    const std::vector<float> a = Sine(300.0, n);
    const std::vector<float> b = Sine(1000.0, n, kRate, 0.5);
    // Ring modulation and maximization replace the sum at mix 2.
    const std::vector<float> ring = Merge(YSignalMerger::kRingModulation, a, b, 2.0, 0.0);
    const std::vector<float> maximum = Merge(YSignalMerger::kMaximization, a, b, 2.0, 0.0);
    for (int32_t i = 0; i < n; ++i)
    {
        ASSERT_FLOAT_EQ(ring[i], a[i] * b[i]);
        ASSERT_FLOAT_EQ(maximum[i], std::max(a[i], b[i]));
    }
    // Frequency modulation at depth 0 only delays the sum: by 2 samples in standard quality, by
    // 19 in high quality, whose band-limited read smooths the onset of the signal.
    for (const bool highQuality : {true, false})
    {
        SCOPED_TRACE(highQuality);
        const int32_t delay = highQuality ? 19 : 2;
        // High quality is compared from sample 38 on, after the smoothed onset. Standard quality
        // is compared from sample 0, the two zeros before the delayed signal included.
        const int32_t settled = highQuality ? delay + 19 : 0;
        for (const int32_t mode : {1, 2})
        {
            const std::vector<float> y = Merge(mode, a, b, 2.0, 0.0, highQuality);
            for (int32_t i = settled; i < n; ++i)
                ASSERT_NEAR(y[i], i >= delay ? b[i - delay] : 0.0f, highQuality ? 2e-3 : 1e-6) << i;
        }
    }
    // Sync without a cycle start of the sum replays the input 2 samples late.
    const std::vector<float> rising(n, 0.25f);
    const std::vector<float> sync = Merge(YSignalMerger::kSync, a, rising, 2.0, 0.0);
    // Begins at 2, since a[i - 2] would lie before the array for the first two samples.
    for (int32_t i = 2; i < n; ++i)
        ASSERT_NEAR(sync[i], a[i - 2], 1e-6) << i;
}

TEST(YSignalMergerTest, ConvolutionIsAWindowedProductSum)
{
    // Depth 1 at 44,100 Hz: a window of 201 samples scaled by 1 / 14.
    const int32_t n = 600;
    // Each product counts as +0.5 although the input is -1, so the input's sign does not reach the
    // result.
    const std::vector<float> y = Merge(YSignalMerger::kConvolution, std::vector<float>(n, -1.0f),
                                       std::vector<float>(n, 0.5f), 2.0, 1.0, false, 44100.0);
    // The window starts out empty and fills by one product per sample: 1 at y[0], 100 at y[99].
    // From sample 200 on it holds 201 and slides, so the last value is 201 * 0.5 / 14, about 7.18.
    EXPECT_NEAR(y[0], 0.5f / 14.0f, 1e-6);
    EXPECT_NEAR(y[99], 100 * 0.5f / 14.0f, 1e-4);
    EXPECT_NEAR(y[n - 1], 201 * 0.5f / 14.0f, 1e-4);
    // A negative depth outputs silence; a depth beyond 1 keeps the window reserved for 1.
    const std::vector<float> silent = Merge(YSignalMerger::kConvolution, std::vector<float>(n, 1.0f),
                                            std::vector<float>(n, 1.0f), 2.0, -0.5, false, 44100.0);
    for (float v : silent)
        ASSERT_EQ(v, 0.0f);
    const std::vector<float> wide = Merge(YSignalMerger::kConvolution, std::vector<float>(n, 1.0f),
                                          std::vector<float>(n, 1.0f), 2.0, 3.0, false, 44100.0);
    // Depth 3 gives the 201 products of depth 1, each now 1: about 14.36. A longer window would
    // give more, since 600 samples are there to fill it.
    EXPECT_NEAR(wide[n - 1], 201.0f / 14.0f, 1e-4);
}

TEST(YSignalMergerTest, FrequencyShiftKeepsTheUpperSideband)
{
    for (const double rate : {44100.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        // One second of signal. The second half is measured, after the filters have settled; it
        // holds 550 periods of 1,100 Hz and 450 of 900 Hz, so neither frequency leaks into the
        // other's reading.
        const int32_t n = static_cast<int32_t>(rate);
        const std::vector<float> y = Merge(YSignalMerger::kFrequencyShift, Sine(100.0, n, rate),
                                           Sine(1000.0, n, rate), 2.0, 0.0, false, rate);
        const size_t from = static_cast<size_t>(rate / 2);
        const double upper = Amplitude(y, from, 1100.0, rate);
        const double lower = Amplitude(y, from, 900.0, rate);
        EXPECT_NEAR(upper, 1.0, 0.05);
        // Less than 2 % of the upper sideband means about 34 dB below it.
        EXPECT_LT(lower, 0.02 * upper);
    }
}

TEST(YSignalMergerTest, LongBlocksEqualChunkedBlocksWithContinuedRamps)
{
    for (int32_t mode = 0; mode < YSignalMerger::kModeCount; ++mode)
    {
        SCOPED_TRACE(YSignalMerger::GetModeName(mode));
        const int32_t n = 3000;
        const std::vector<float> a = Sine(220.0, n);
        const std::vector<float> b = Sine(700.0, n, kRate, 0.7);
        const double mixStep = 1.5 / n;
        const double depthStep = 0.8 / n;
        std::vector<float> whole = b;
        std::vector<float> wholeInput = a;
        YSignalMerger one;
        // Even modes run in high quality and odd ones in standard quality, for both mergers alike.
        one.Setup(1, kRate, mode, SignalMergerMaxDelay(kRate), mode % 2 == 0);
        float* in[1] = {wholeInput.data()};
        float* out[1] = {whole.data()};
        one.Process(in, out, n, 0.2, mixStep, true, 0.1, depthStep, true);

        std::vector<float> pieces = b;
        std::vector<float> piecesInput = a;
        YSignalMerger two;
        two.Setup(1, kRate, mode, SignalMergerMaxDelay(kRate), mode % 2 == 0);
        // Pieces of 1024, 1024 and 952 samples. Delay and filter state must carry over from call
        // to call inside the merger, but the ramps do not: the caller passes the value reached.
        // The second piece starts at mix 0.2 + 0.0005 * 1024 = 0.712.
        for (int32_t offset = 0; offset < n; offset += 1024)
        {
            const int32_t count = std::min(1024, n - offset);
            float* pin[1] = {piecesInput.data() + offset};
            float* pout[1] = {pieces.data() + offset};
            two.Process(pin, pout, count, 0.2 + mixStep * offset, mixStep, true, 0.1 + depthStep * offset, depthStep,
                        true);
        }
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(whole[i], pieces[i], 1e-6) << i;
    }
}

TEST(YSignalMergerTest, EveryModeIsRealtimeCleanAndFinite)
{
    for (int32_t mode = 0; mode < YSignalMerger::kModeCount; ++mode)
    {
        SCOPED_TRACE(YSignalMerger::GetModeName(mode));
        YSignalMerger merger;
        merger.Setup(2, kRate, mode, SignalMergerMaxDelay(kRate), mode == 1);
        std::vector<float> a(4096);
        std::vector<float> b(4096);
        uint32_t seed = 5;
        test::YRealtimeChecker checker;
        for (int32_t call = 0; call < 1000; ++call)
        {
            // The remainder binds before the addition, so count runs from 1 to 4096. Process gets
            // half of it, which is 0 in the first call: an empty block must pass too.
            const int32_t count = 1 + call * 389 % 4096;
            for (int32_t i = 0; i < count; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                // The unsigned product wraps by definition. Read as signed and scaled by 4.6e-10,
                // the noise stays within about 0.99 of zero.
                a[i] = static_cast<float>(static_cast<int32_t>(seed)) * 4.6e-10f;
                b[i] = 0.5f * a[(i * 7) % count];
            }
            // Both channels share one input and one output buffer, which is enough here, as the
            // results are checked for being finite and not for their values.
            float* in[2] = {a.data(), a.data()};
            float* out[2] = {b.data(), b.data()};
            merger.Process(in, out, count / 2, 1.0, 0.0, false, (call % 11) / 10.0, 0.0, false);
            for (int32_t i = 0; i < count / 2; ++i)
                ASSERT_TRUE(std::isfinite(b[i]));
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
}

TEST(YSignalMergerTest, ReservedMergerChangesModeWithoutAllocatingAndFromClearedState)
{
    // A reserved merger enters every mode on the audio thread, and each entry starts from the
    // same cleared state as a merger set up freshly for that mode.
    const int32_t n = 700;
    const std::vector<float> a = Sine(310.0, n);
    const std::vector<float> b = Sine(900.0, n, kRate, 0.6);
    for (const bool highQuality : {false, true})
    {
        SCOPED_TRACE(highQuality);
        YSignalMerger reserved;
        reserved.Reserve(2, kRate, SignalMergerMaxDelay(kRate), highQuality);
        EXPECT_EQ(reserved.GetMode(), YSignalMerger::kMix);
        // In the second round mode 0 follows the last mode instead of the reserved state, so
        // leftovers of a longer chain of modes would show as well.
        for (int32_t round = 0; round < 2; ++round)
        {
            for (int32_t mode = 0; mode < YSignalMerger::kModeCount; ++mode)
            {
                SCOPED_TRACE(YSignalMerger::GetModeName(mode));
                // Copied before the checker exists, since vectors allocate; the comparison run by
                // Merge stays outside its scope for the same reason.
                std::vector<float> in0 = a, in1 = a, sum0 = b, sum1 = b;
                float* in[2] = {in0.data(), in1.data()};
                float* out[2] = {sum0.data(), sum1.data()};
                {
                    test::YRealtimeChecker checker;
                    reserved.Setup(2, kRate, mode, SignalMergerMaxDelay(kRate), highQuality);
                    reserved.Process(in, out, n, 1.5, 0.0, false, 0.7, 0.0, false);
                    EXPECT_REALTIME_CLEAN(checker);
                }
                std::vector<float> fresh = Merge(mode, a, b, 1.5, 0.7, highQuality);
                for (int32_t i = 0; i < n; ++i)
                {
                    // Exact equality: two channels with the same signals must each compute what a
                    // new mono merger does, bit for bit.
                    ASSERT_EQ(sum0[i], fresh[i]) << i;
                    ASSERT_EQ(sum1[i], fresh[i]) << i;
                }
            }
        }
    }
}

} // namespace signal_merger_test

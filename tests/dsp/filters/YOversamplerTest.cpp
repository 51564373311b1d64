/*
 * Checks the path from host rate up to a multiple of it and back, in a linear-phase FIR mode and
 * an IIR mode. Setup chooses rate, factor and mode, ResetChannel then readies a channel for that
 * choice, and each block goes through Upsample, the channel's input and output buffers, and
 * Downsample. Filter state lives in the channel, so tests that compare two runs use two channels
 * with one oversampler. The tests cover the filter design, reported latency and tail, refused
 * arguments, signal accuracy, silence, and realtime use.
 */
#include "dsp/filters/YOversampler.h"

#include "core/YException.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace corvale
{
namespace
{

// Runs blocks of the signal up and straight back down (the plug-in's processing being a copy)
// and returns the host-rate output.
std::vector<float> RoundTrip(YOversampler& oversampler, YOversamplerChannel& channel, const std::vector<float>& input,
                             int32_t block)
{
    std::vector<float> output(input.size());
    // The factor scales the copy below, so a factor of 0 has to count as 1 or nothing would reach
    // the output buffer.
    const int32_t factor = std::max(oversampler.GetFactor(), 1);
    for (size_t done = 0; done < input.size(); done += block)
    {
        // The last block may be shorter: 6000 samples in blocks of 480 end with one of 240.
        const int32_t n = static_cast<int32_t>(std::min<size_t>(block, input.size() - done));
        oversampler.Upsample(channel, input.data() + done, n);
        // Upsample has to run first, as it fills the n * factor samples copied here; Downsample
        // then reads them from the output buffer.
        std::copy(channel.GetInput(), channel.GetInput() + n * factor, channel.GetOutput());
        oversampler.Downsample(channel, output.data() + done, n, false);
    }
    return output;
}

TEST(YOversamplerTest, FIRDesignFollowsTheRateAndFactor)
{
    struct Case
    {
        double rate;
        int32_t factor;
        int32_t taps;
        int32_t fftSize;
        int32_t latency;
        int32_t tail;
    };
    // The kernel has one tap more than the power of two from FIRLength, 512 giving 513. The tail
    // is (taps - 1) / factor, here 512 / 2 = 256, and the latency is the FFT size over the factor
    // plus that tail, 1024 / 2 + 256 = 768. Taps grow with the factor, so the latency at a given
    // host rate stays the same.
    const Case cases[] = {
        {44100.0, 2, 513, 1024, 768, 256},  {44100.0, 4, 1025, 2048, 768, 256},
        {48000.0, 2, 513, 1024, 768, 256},  {48000.0, 8, 2049, 4096, 768, 256},
        {44100.0, 16, 4097, 8192, 768, 256}, {96000.0, 2, 1025, 2048, 1536, 512},
        {22050.0, 2, 257, 512, 384, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " x" << c.factor);
        YOversampler oversampler;
        EXPECT_TRUE(oversampler.Setup(c.rate, c.factor, true));
        EXPECT_EQ(oversampler.GetFIRFilter().GetKernelSize(), c.taps);
        EXPECT_EQ(oversampler.GetFIRFilter().GetFFTSize(), c.fftSize);
        EXPECT_EQ(oversampler.GetLatency(), c.latency);
        EXPECT_EQ(oversampler.GetTailSamples(), c.tail);
        EXPECT_EQ(oversampler.GetFIRFilter().GetWindow().GetKaiserAttenuation(), 170.0);
    }
    // 470 taps at 44.1 kHz x 2 round up to 512; a tie between two powers of two takes the smaller.
    EXPECT_EQ(YOversampler::FIRLength(44100.0, 2), 512);
    EXPECT_EQ(YOversampler::FIRLength(36000.0, 2), 256); // 384: 128 from 256 and from 512
    // At so low a rate the length comes to nothing, and the result is 0 instead of the smallest
    // power of two.
    EXPECT_EQ(YOversampler::FIRLength(1.0, 2), 0);
}

TEST(YOversamplerTest, FactorOneIsInactive)
{
    // A factor of 0 is accepted and behaves like 1, with no kernel and no delay even though linear
    // phase is asked for.
    for (int32_t factor : {1, 0})
    {
        SCOPED_TRACE(factor);
        YOversampler oversampler;
        oversampler.Setup(48000.0, factor, true);
        EXPECT_EQ(oversampler.GetLatency(), 0);
        EXPECT_EQ(oversampler.GetTailSamples(), 0);
        EXPECT_EQ(oversampler.GetFIRFilter().GetKernelSize(), 0);
        YOversamplerChannel channel;
        oversampler.ResetChannel(channel);
        EXPECT_EQ(channel.inputFIR.blockSamples, 0);
        const std::vector<float> input = {0.5f, -0.25f, 1.0f};
        // The comparison is exact, so the samples have to be passed on without any filtering.
        EXPECT_EQ(RoundTrip(oversampler, channel, input, 3), input);
    }
}

TEST(YOversamplerTest, SetupReportsOnlyRealChanges)
{
    YOversampler oversampler;
    EXPECT_FALSE(oversampler.Setup(44100.0, 1, true));
    EXPECT_TRUE(oversampler.Setup(44100.0, 2, true));
    // At this size 1e-11 still gives a different double, so the rates are compared with a
    // tolerance. Otherwise rounding in the host's rate would count as a change.
    EXPECT_FALSE(oversampler.Setup(44100.0 + 1e-11, 2, true));
    EXPECT_TRUE(oversampler.Setup(44100.0, 2, false));
    EXPECT_FALSE(oversampler.IsLinearPhase());
    EXPECT_EQ(oversampler.GetFlags() & YOversampler::kFlagFilterDown, YOversampler::kFlagFilterDown);
    EXPECT_TRUE(oversampler.Setup(48000.0, 2, false));
    EXPECT_TRUE(oversampler.Setup(48000.0, 4, false));

    for (double rate : {0.0, -44100.0, double(NAN), double(INFINITY)})
    {
        // The error code matters as well as the throw, so the exception is caught here; reaching
        // the line after Setup counts as a failure.
        try
        {
            oversampler.Setup(rate, 2, true);
            ADD_FAILURE() << rate;
        }
        catch (const YException& error)
        {
            EXPECT_EQ(error.GetCode(), kErrorInvalidArgument);
        }
    }
    EXPECT_THROW(oversampler.Setup(48000.0, 1000, true), YException);
    // The failed calls changed nothing.
    EXPECT_EQ(oversampler.GetSampleRate(), 48000.0);
    // 48000 at factor 4 in IIR mode is the last set-up that succeeded. Arguments therefore have to
    // be checked before any of them is stored.
    EXPECT_EQ(oversampler.GetFactor(), 4);
    EXPECT_FALSE(oversampler.IsLinearPhase());
}

TEST(YOversamplerTest, IIRModeIsATwentiethOrderButterworthWithoutLatency)
{
    YOversampler oversampler;
    oversampler.Setup(44100.0, 2, false);
    EXPECT_EQ(oversampler.GetLatency(), 0);
    EXPECT_EQ(oversampler.GetTailSamples(), 1024);
    // Section i of n has Q = 1 / (2 sin((2i + 1) * pi / (4n))). With ten sections the first is 1 /
    // (2 sin 4.5°) = 6.3727 and the last 1 / (2 sin 85.5°) = 0.5015, so the sharpest section comes
    // first.
    const double wantQ[] = {6.3727474216, 2.1418287849, 1.3065629649, 0.9569404277, 0.7698845216,
                            0.6575434999, 0.5864138483, 0.5411961001, 0.5142075968, 0.5015460992};
    const auto& cascade = oversampler.GetIIRCascade();
    EXPECT_EQ(cascade.GetCount(), 10);
    EXPECT_TRUE(cascade.IsPairable());
    for (int32_t i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(cascade[i].q, wantQ[i], 1e-10);
        EXPECT_EQ(cascade[i].type, kBiquadLowPass);
        EXPECT_NEAR(cascade[i].frequency, 20000.0, 1e-9);
        // The sections run at the oversampled rate, 2 * 44100, while their cutoff stays at 20 kHz.
        EXPECT_EQ(cascade[i].sampleRate, 88200.0);
    }
    // One section is the usual second-order case, 1 / (2 sin 45°) = 0.7071.
    EXPECT_NEAR(YOversampler::ButterworthQ(1, 0), 0.7071067812, 1e-10);
    EXPECT_NEAR(YOversampler::ButterworthQ(2, 1), 0.5411961001, 1e-10);
}

TEST(YOversamplerTest, DCPassesAtUnityAfterTheLatency)
{
    struct Case
    {
        int32_t factor;
        bool linearPhase;
    };
    const Case cases[] = {{2, true}, {4, true}, {2, false}, {4, false}, {8, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "x" << c.factor << (c.linearPhase ? " FIR" : " IIR"));
        YOversampler oversampler;
        oversampler.Setup(48000.0, c.factor, c.linearPhase);
        YOversamplerChannel channel;
        oversampler.ResetChannel(channel);
        // The input must outlast the latency and the 2000 samples of settling skipped below: 768 +
        // 2000 leaves over 3000 samples to compare.
        const std::vector<float> ones(6000, 1.0f);
        const std::vector<float> output = RoundTrip(oversampler, channel, ones, 480);
        const int32_t latency = oversampler.GetLatency();
        if (c.linearPhase)
        {
            // Exact zeros while both passes still deliver their priming, then only rounding
            // noise until the filters' response begins.
            const int32_t primed = oversampler.GetFIRFilter().GetFFTSize() / 2 / c.factor;
            // For factor 2 the FFT size of 1024 gives 1024 / 2 / 2 = 256 exact zeros. The looser
            // check then runs up to 768 - 256 = 512, where the response may begin.
            for (int32_t i = 0; i < primed; ++i)
                ASSERT_EQ(output[i], 0.0f) << i;
            for (int32_t i = primed; i < latency - oversampler.GetTailSamples(); ++i)
                ASSERT_NEAR(output[i], 0.0f, 1e-6) << i;
        }
        // In IIR mode the latency is 0, so the skipped 2000 samples are there for the filters'
        // step response to die away.
        for (size_t i = latency + 2000; i < output.size(); ++i)
            ASSERT_NEAR(output[i], 1.0f, 1e-4) << i;
    }
}

TEST(YOversamplerTest, LinearPhaseModeDelaysASineByTheLatency)
{
    YOversampler oversampler;
    oversampler.Setup(48000.0, 2, true);
    YOversamplerChannel channel;
    oversampler.ResetChannel(channel);
    // Reserve counts oversampled samples, hence the factor times the block size.
    channel.Reserve(2 * 256);
    std::vector<float> input(8000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 / 48000.0 * i));
    const std::vector<float> output = RoundTrip(oversampler, channel, input, 256);
    const int32_t latency = oversampler.GetLatency();
    // The first 600 samples after the latency hold the onset of the sine, where the filters have
    // not yet seen a steady signal. Starting past the latency also keeps i - latency from
    // wrapping.
    for (size_t i = latency + 600; i < output.size(); ++i)
        ASSERT_NEAR(output[i], input[i - latency], 2e-4) << i;
}

TEST(YOversamplerTest, NullInputGivesSilenceWithoutAdvancingTheFilters)
{
    for (bool linearPhase : {true, false})
    {
        SCOPED_TRACE(linearPhase);
        YOversampler oversampler;
        oversampler.Setup(44100.0, 2, linearPhase);
        // Both channels get the same two blocks, but a also gets a null block in between. If that
        // block moved the filter state, their second blocks would differ.
        YOversamplerChannel a, b;
        oversampler.ResetChannel(a);
        oversampler.ResetChannel(b);
        std::vector<float> first(100, 0.7f), second(100, -0.3f);
        oversampler.Upsample(a, first.data(), 100);
        oversampler.Upsample(b, first.data(), 100);

        // A mark in the output buffer shows that the null block clears this buffer too, not just
        // the input one.
        a.GetOutput()[3] = 1.0f;
        oversampler.Upsample(a, nullptr, 100);
        for (int32_t i = 0; i < 200; ++i)
        {
            ASSERT_EQ(a.GetInput()[i], 0.0f) << i;
            ASSERT_EQ(a.GetOutput()[i], 0.0f) << i;
        }
        oversampler.Upsample(a, second.data(), 100);
        oversampler.Upsample(b, second.data(), 100);
        for (int32_t i = 0; i < 200; ++i)
            ASSERT_EQ(a.GetInput()[i], b.GetInput()[i]) << i;
    }
}

TEST(YOversamplerTest, DownsampleAddsOntoTheOutputWhenAsked)
{
    YOversampler oversampler;
    oversampler.Setup(44100.0, 2, false);
    // Downsample changes the channel's filter state, so replacing and adding each need a fresh
    // channel with the same history.
    YOversamplerChannel replaced, added;
    oversampler.ResetChannel(replaced);
    oversampler.ResetChannel(added);
    std::vector<float> input(64, 0.25f);
    // The 9s must vanish and the 1s must remain. Were the first call to add as well, plain would
    // be 8 above sum instead of 1 below it.
    std::vector<float> plain(64, 9.0f), sum(64, 1.0f);
    for (YOversamplerChannel* channel : {&replaced, &added})
    {
        oversampler.Upsample(*channel, input.data(), 64);
        std::copy(channel->GetInput(), channel->GetInput() + 128, channel->GetOutput());
    }
    oversampler.Downsample(replaced, plain.data(), 64, false);
    oversampler.Downsample(added, sum.data(), 64, true);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ(sum[i], plain[i] + 1.0f) << i;

    // PrepareOutput gives a silent output buffer of the block's oversampled length.
    added.GetOutput()[5] = 3.0f;
    oversampler.PrepareOutput(added, 64);
    for (int32_t i = 0; i < 128; ++i)
        ASSERT_EQ(added.GetOutput()[i], 0.0f);
}

TEST(YOversamplerTest, SilenceAfterSignalSettlesToExactZeros)
{
    for (bool linearPhase : {true, false})
    {
        SCOPED_TRACE(linearPhase);
        YOversampler oversampler;
        oversampler.Setup(48000.0, 4, linearPhase);
        YOversamplerChannel channel;
        oversampler.ResetChannel(channel);
        std::vector<float> burst(512);
        for (size_t i = 0; i < burst.size(); ++i)
            burst[i] = static_cast<float>(std::sin(0.3 * i));
        // The returned samples are not needed; the call is there to leave signal in the channel's
        // filters.
        RoundTrip(oversampler, channel, burst, 512);
        // Two seconds at 48 kHz give the IIR response time to decay.
        const std::vector<float> silence(48000 * 2, 0.0f);
        const std::vector<float> output = RoundTrip(oversampler, channel, silence, 512);
        // Exact zeros ask for more than a small remainder: whatever rounding residue the filters
        // hold must be gone as well.
        for (size_t i = output.size() - 4096; i < output.size(); ++i)
            ASSERT_EQ(output[i], 0.0f) << i;
    }
}

// After set-up, reset and reserve for the host's maximum block, up- and down-sampling blocks of
// any size up to it neither allocate nor wait, in every mode.
TEST(YOversamplerTest, BlocksAreRealtimeSafeAfterSetup)
{
    constexpr int32_t kMaxBlock = 256;
    for (const int32_t factor : {2, 4})
    {
        for (const bool linearPhase : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "x" << factor << (linearPhase ? " FIR" : " IIR"));
            YOversampler oversampler;
            oversampler.Setup(48000.0, factor, linearPhase);
            YOversamplerChannel channel;
            oversampler.ResetChannel(channel);
            // Without this the buffers might have to grow at the first large block, inside the
            // checked section.
            channel.Reserve(kMaxBlock * factor);
            const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaxBlock);
            std::vector<float> input(kMaxBlock);
            for (int32_t i = 0; i < kMaxBlock; ++i)
                input[i] = static_cast<float>(std::sin(0.05 * i));
            std::vector<float> output(kMaxBlock);
            {
                test::YRealtimeChecker checker;
                for (size_t i = 0; i < sizes.size(); ++i)
                {
                    const int32_t n = sizes[i];
                    oversampler.Upsample(channel, input.data(), n);
                    std::copy(channel.GetInput(), channel.GetInput() + n * factor, channel.GetOutput());
                    // Odd blocks add and even ones replace, so both ways of writing are covered.
                    oversampler.Downsample(channel, output.data(), n, i % 2 == 1);
                }
                // The check has to come before the checker goes out of scope.
                EXPECT_REALTIME_CLEAN(checker);
            }
            // Added blocks pile up on earlier output, so the values have no tight bound and are
            // only required to be finite.
            for (float value : output)
                ASSERT_TRUE(std::isfinite(value));
        }
    }
}

} // namespace
} // namespace corvale

#include "dsp/kernels/convolution/YConvolutionKernels.h"

#include "dsp/EmulatedLanes.h"
#include "dsp/EmulatedOscillatorKernels.h"
#include "dsp/KernelTestSupport.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace corvale
{
namespace
{

using test::GuardedBuffer;

class ConvolutionKernels : public test::KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(ConvolutionKernels);

// Every output is the dot product of the reversed taps with the inputs ending at it, for tap
// counts and output counts around each width's groups; nothing outside the output is written.
// An output's bits do not depend on how many outputs the call computes (a group, a vector or the
// last vector's overlap), so a filter gives the same samples for any split into calls.
TEST_P(ConvolutionKernels, DirectConvolveMatchesTheDotProducts)
{
    const auto body = Body(YConvolutionKernels::DirectConvolve);
    constexpr int32_t kLongest = 129;
    for (const int32_t taps : {1, 2, 7, 33, 97})
    {
        GuardedBuffer reversed(taps, 0);
        reversed.Random(static_cast<uint32_t>(taps));
        GuardedBuffer input(taps - 1 + kLongest, 1);
        input.Random(static_cast<uint32_t>(taps + 100));
        GuardedBuffer longest(kLongest, 3);
        body(reversed.data(), taps, input.data() + taps - 1, longest.data(), kLongest);
        for (const int32_t count : {0, 1, 5, 16, 63, 64, 70, 129})
        {
            SCOPED_TRACE(testing::Message() << taps << " taps, " << count << " outputs");
            GuardedBuffer output(count, 3);
            body(reversed.data(), taps, input.data() + taps - 1, output.data(), count);
            for (int32_t i = 0; i < count; ++i)
            {
                double want = 0.0;
                double magnitude = 0.0;
                for (int32_t j = 0; j < taps; ++j)
                {
                    want += static_cast<double>(reversed[j]) * input[i + j];
                    magnitude += std::fabs(static_cast<double>(reversed[j]) * input[i + j]);
                }
                ASSERT_NEAR(output[i], want, 1e-6 * magnitude + 1e-6) << i;
                ASSERT_EQ(output[i], longest[i]) << i;
            }
            EXPECT_TRUE(output.GuardsIntact());
        }
    }
}

// The direct form adds the convolution onto what the output holds, reading tapCount - 1 samples
// before the input, for counts below, at and between the vector widths and tap counts in whole
// groups of 16 (and one that is not); nothing outside the output is written.
TEST_P(ConvolutionKernels, ConvolveDirectFormAddsTheConvolutionOntoTheOutput)
{
    const auto body = Body(YConvolutionKernels::ConvolveDirectForm);
    for (const int32_t taps : {16, 32, 256, 21})
    {
        for (const int32_t count : {0, 1, 2, 3, 5, 16, 37, 128})
        {
            SCOPED_TRACE(testing::Message() << taps << " taps, " << count << " outputs");
            GuardedBuffer h(taps, 0);
            h.Random(static_cast<uint32_t>(taps + 7));
            GuardedBuffer input(taps - 1 + count, 1);
            input.Random(static_cast<uint32_t>(count + 200));
            GuardedBuffer output(count, 2);
            output.Random(static_cast<uint32_t>(count + 300));
            const std::vector<float> before(output.data(), output.data() + count);
            const float* in = input.data() + taps - 1;
            body(in, output.data(), count, h.data(), taps);
            for (int32_t j = 0; j < count; ++j)
            {
                double want = before[j];
                double magnitude = std::fabs(want);
                for (int32_t i = 0; i < taps; ++i)
                {
                    want += static_cast<double>(h[i]) * in[j - i];
                    magnitude += std::fabs(static_cast<double>(h[i]) * in[j - i]);
                }
                ASSERT_NEAR(output[j], want, 1e-6 * magnitude + 1e-6) << j;
            }
            EXPECT_TRUE(output.GuardsIntact());
        }
    }
}

// A single unit tap at k delays the input by k samples exactly, reaching k samples before the
// input pointer, at every output position including the ones after the last whole vector.
TEST_P(ConvolutionKernels, ConvolveDirectFormUnitTapIsAnExactDelay)
{
    const auto body = Body(YConvolutionKernels::ConvolveDirectForm);
    constexpr int32_t kTaps = 32;
    constexpr int32_t kCount = 45;
    GuardedBuffer input(kTaps - 1 + kCount, 0);
    input.Random(5);
    const float* in = input.data() + kTaps - 1;
    for (const int32_t k : {0, 1, 15, 31})
    {
        SCOPED_TRACE(k);
        std::vector<float> h(kTaps, 0.0f);
        h[k] = 1.0f;
        std::vector<float> output(kCount, 0.0f);
        body(in, output.data(), kCount, h.data(), kTaps);
        for (int32_t j = 0; j < kCount; ++j)
            ASSERT_EQ(output[j], in[j - k]) << j;
    }
}

// Every output count from 0 to 40 (each split into 16-, 8- and 4-output groups and single outputs)
// with tap counts from 16 to 256, in whole groups of 16 and not (odd counts, one less than a
// group): the sum equals the plain one to float rounding. The taps end where their allocation ends,
// so a body that read past taps[tapCount - 1] would be reported; the audio thread's rules hold.
TEST_P(ConvolutionKernels, ConvolveDirectFormEqualsThePlainSumForEveryTapCount)
{
    const auto body = Body(YConvolutionKernels::ConvolveDirectForm);
    for (const int32_t taps : {16, 17, 31, 32, 48, 63, 64, 100, 128, 255, 256})
    {
        std::vector<float> h(static_cast<size_t>(taps));
        std::mt19937 generator(static_cast<uint32_t>(taps));
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (float& tap : h)
            tap = unit(generator);
        std::vector<float> input(static_cast<size_t>(taps - 1 + 40));
        for (float& sample : input)
            sample = unit(generator);
        const float* in = input.data() + taps - 1;
        for (int32_t count = 0; count <= 40; ++count)
        {
            SCOPED_TRACE(testing::Message() << taps << " taps, " << count << " outputs");
            std::vector<float> output(static_cast<size_t>(count));
            for (float& sample : output)
                sample = unit(generator);
            const std::vector<float> before = output;
            {
                test::YRealtimeChecker checker;
                body(in, output.data(), count, h.data(), taps);
                EXPECT_REALTIME_CLEAN(checker);
            }
            for (int32_t j = 0; j < count; ++j)
            {
                double want = before[static_cast<size_t>(j)];
                double magnitude = std::fabs(want);
                for (int32_t i = 0; i < taps; ++i)
                {
                    want += static_cast<double>(h[static_cast<size_t>(i)]) * in[j - i];
                    magnitude += std::fabs(static_cast<double>(h[static_cast<size_t>(i)]) * in[j - i]);
                }
                ASSERT_NEAR(output[static_cast<size_t>(j)], want, 1e-6 * magnitude + 1e-6) << j;
            }
        }
    }
}

// The AVX-512 level's grouping on the emulated lanes (so it is checked on any processor): the sums
// equal the plain ones for output counts 0 to 40 and tap counts in whole groups of 16 and not, and
// the output is loaded once per tap group and output group: 16-output groups with 16-tap groups,
// one 8-output group with 8-tap groups, 4-output groups with 4-tap groups, the rest tap by tap.
TEST(ConvolveDirectFormGroups, SumsAndSplitOnEmulatedLanes)
{
    for (const int32_t taps : {16, 21, 32, 64, 255, 256})
    {
        std::mt19937 generator(static_cast<uint32_t>(taps));
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::vector<float> h(static_cast<size_t>(taps));
        for (float& tap : h)
            tap = unit(generator);
        std::vector<float> input(static_cast<size_t>(taps - 1 + 40));
        for (float& sample : input)
            sample = unit(generator);
        const float* in = input.data() + taps - 1;
        for (int32_t count = 0; count <= 40; ++count)
        {
            SCOPED_TRACE(testing::Message() << taps << " taps, " << count << " outputs");
            std::vector<float> output(static_cast<size_t>(count), 0.25f);
            std::vector<test::LaneStep> log;
            test::laneStepLog = &log;
            kernels::emulated::ConvolveDirectForm(in, output.data(), count, h.data(), taps);
            test::laneStepLog = nullptr;
            for (int32_t j = 0; j < count; ++j)
            {
                double want = 0.25;
                double magnitude = 0.25;
                for (int32_t i = 0; i < taps; ++i)
                {
                    want += static_cast<double>(h[static_cast<size_t>(i)]) * in[j - i];
                    magnitude += std::fabs(static_cast<double>(h[static_cast<size_t>(i)]) * in[j - i]);
                }
                ASSERT_NEAR(output[static_cast<size_t>(j)], want, 1e-6 * magnitude) << j;
            }
            std::vector<int32_t> want;
            int32_t j = 0;
            const auto groups = [&](int32_t width, int32_t blocks) {
                // Per tap group every output group; leftover taps one at a time over them again.
                const int32_t passes = taps / width + taps % width;
                for (int32_t pass = 0; pass < passes; ++pass)
                    for (int32_t block = 0; block < blocks; ++block)
                        want.push_back(width);
                j += width * blocks;
            };
            groups(16, count / 16);
            if (count - j >= 8)
                groups(8, 1);
            groups(4, (count - j) / 4);
            std::vector<int32_t> got;
            for (const test::LaneStep& step : log)
                if (step.address >= output.data() && step.address < output.data() + count)
                    got.push_back(step.width);
            EXPECT_EQ(got, want);
        }
    }
}

// The product of two spectra equals the plain loop at every level, out of place and in place over
// either operand, for counts around each width's vectors; nothing outside the destination is
// written. The body keeps its products and sums apart, but an optimising build may still fuse a
// product into its sum in the element-by-element tail (GCC at -O3 does for the AVX2 and AVX-512
// levels), so an element is within two float epsilons of its terms' magnitude of the reference,
// which is computed in double and rounded once: that holds whatever the build's flags.
TEST_P(ConvolutionKernels, MultiplySpectraEqualsThePlainLoop)
{
    const auto body = Body(YConvolutionKernels::MultiplySpectra);
    test::ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer a(2 * count, offset), b(2 * count, offset + 1), dst(2 * count, offset + 2);
        a.Random(71);
        b.Random(72);
        std::vector<float> want(2 * static_cast<size_t>(count));
        std::vector<float> scale(2 * static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k)
        {
            // Products of floats are exact in double.
            const double ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
            want[2 * k] = static_cast<float>(ar * br - ai * bi);
            want[2 * k + 1] = static_cast<float>(ar * bi + ai * br);
            scale[2 * k] = static_cast<float>(std::fabs(ar * br) + std::fabs(ai * bi));
            scale[2 * k + 1] = static_cast<float>(std::fabs(ar * bi) + std::fabs(ai * br));
        }
        body(a.data(), b.data(), dst.data(), count);
        test::ExpectMatches(dst.data(), want, false, scale);
        GuardedBuffer first = a, second = b;
        body(first.data(), b.data(), first.data(), count);
        test::ExpectMatches(first.data(), want, false, scale);
        body(a.data(), second.data(), second.data(), count);
        test::ExpectMatches(second.data(), want, false, scale);
        EXPECT_TRUE(dst.GuardsIntact() && first.GuardsIntact() && second.GuardsIntact());
    });
}

} // namespace
} // namespace corvale

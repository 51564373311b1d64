#include "dsp/kernels/YConvolutionKernels.h"

#include "KernelTestSupport.h"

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
TEST_P(ConvolutionKernels, DirectConvolveMatchesTheDotProducts)
{
    const auto body = Body(YConvolutionKernels::DirectConvolve);
    for (const int32_t taps : {1, 2, 7, 33, 97})
    {
        for (const int32_t count : {0, 1, 5, 16, 63, 64, 129})
        {
            SCOPED_TRACE(testing::Message() << taps << " taps, " << count << " outputs");
            GuardedBuffer reversed(taps, 0);
            reversed.Random(static_cast<uint32_t>(taps));
            GuardedBuffer input(taps - 1 + count, 1);
            input.Random(static_cast<uint32_t>(count + 100));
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
            }
            EXPECT_TRUE(output.GuardsIntact());
        }
    }
}

// The product of two spectra equals the plain loop bit for bit at every level, out of place and
// in place over either operand, for counts around each width's vectors; nothing outside the
// destination is written.
TEST_P(ConvolutionKernels, MultiplySpectraEqualsThePlainLoop)
{
    const auto body = Body(YConvolutionKernels::MultiplySpectra);
    test::ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer a(2 * count, offset), b(2 * count, offset + 1), dst(2 * count, offset + 2);
        a.Random(71);
        b.Random(72);
        std::vector<float> want(2 * static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k)
        {
            const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
            want[2 * k] = ar * br - ai * bi;
            want[2 * k + 1] = ar * bi + ai * br;
        }
        body(a.data(), b.data(), dst.data(), count);
        test::ExpectMatches(dst.data(), want, true);
        GuardedBuffer first = a, second = b;
        body(first.data(), b.data(), first.data(), count);
        test::ExpectMatches(first.data(), want, true);
        body(a.data(), second.data(), second.data(), count);
        test::ExpectMatches(second.data(), want, true);
        EXPECT_TRUE(dst.GuardsIntact() && first.GuardsIntact() && second.GuardsIntact());
    });
}

} // namespace
} // namespace corvale

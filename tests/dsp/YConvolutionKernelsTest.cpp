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

} // namespace
} // namespace corvale

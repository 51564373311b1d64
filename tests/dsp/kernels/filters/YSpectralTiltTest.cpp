#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <cmath>

namespace corvale::test
{
namespace spectral_tilt_test
{
namespace
{

class SpectralTilt : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(SpectralTilt);

// out[i] = in[i] x max(f_i, 1)^exponent with f_i = i x scale / (40 x count), in double where the
// kernel forms the frequency and in float where it raises it.
float Reference(float in, int32_t i, int32_t count, double slope, double scale)
{
    const float exponent = static_cast<float>(slope * 0.16609640474436813);
    const float f = static_cast<float>(static_cast<double>(i) * scale / static_cast<double>(40 * count));
    return f > 1.0f ? in * std::pow(f, exponent) : in;
}

TEST_P(SpectralTilt, MatchesReferenceInAndOutOfPlaceForEveryShape)
{
    const auto body = Body(YVectorKernels::ApplySpectralTilt);
    const double slope = 3.0;
    const double scale = 48000.0;
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer in(count, offset), out(count, offset + 1);
        in.Random(7, 0.0f, 4.0f);
        std::vector<float> want(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            want[i] = Reference(in[i], i, count, slope, scale);
        body(out.data(), in.data(), count, slope, scale);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_NEAR(out[i], want[i], 8e-6f * std::fabs(want[i]) + FLT_MIN) << "element " << i;
        EXPECT_TRUE(out.GuardsIntact() && in.GuardsIntact());

        // In place gives the very values of the separate buffers.
        body(in.data(), in.data(), count, slope, scale);
        ExpectMatches(in.data(), out.Values(), true);
        EXPECT_TRUE(in.GuardsIntact());
    });
}

TEST_P(SpectralTilt, KeepsBinsAtOrBelowTheReferenceAndZeroSlope)
{
    const auto body = Body(YVectorKernels::ApplySpectralTilt);
    const int32_t count = 512;
    GuardedBuffer in(count, 0), out(count, 0);
    in.Random(9, 0.5f, 1.5f);
    // scale = count gives f_i = i / 40: bins 0 to 40 keep their values.
    body(out.data(), in.data(), count, 6.0, static_cast<double>(count));
    for (int32_t i = 0; i <= 40; ++i)
        ASSERT_TRUE(GuardedBuffer::SameBits(out[i], in[i])) << "bin " << i;
    EXPECT_GT(out[80], in[80]);

    body(out.data(), in.data(), count, 0.0, 48000.0);
    ExpectMatches(out.data(), in.Values(), true);

    // A count of zero or less writes nothing.
    GuardedBuffer untouched(4, 0);
    untouched.Random(3);
    const auto before = untouched.Values();
    body(untouched.data(), in.data(), 0, 6.0, 48000.0);
    body(untouched.data(), in.data(), -5, 6.0, 48000.0);
    ExpectMatches(untouched.data(), before, true);
}

TEST_P(SpectralTilt, EachDoublingAddsTheSlopeInDecibels)
{
    const auto body = Body(YVectorKernels::ApplySpectralTilt);
    const int32_t count = 2048;
    std::vector<float> ones(count, 1.0f), out(count);
    const double slope = -4.5;
    body(out.data(), ones.data(), count, slope, 40.0 * count / 16.0); // f_i = i / 16
    for (int32_t i : {32, 64, 128, 256, 512})
    {
        const double ratio = static_cast<double>(out[2 * i]) / out[i];
        EXPECT_NEAR(20.0 * std::log10(ratio), slope, 1e-4) << "bin " << i;
    }
}

// 1025 values: one full chunk and a chunk of one, whose frequency uses its own index.
TEST_P(SpectralTilt, LastChunkUsesTheValuesOwnIndex)
{
    const auto body = Body(YVectorKernels::ApplySpectralTilt);
    const int32_t count = 1025;
    std::vector<float> ones(count, 1.0f), out(count);
    body(out.data(), ones.data(), count, 6.0, 44100.0);
    EXPECT_NEAR(out[1024], Reference(1.0f, 1024, count, 6.0, 44100.0), 8e-6f * out[1024]);
    EXPECT_GT(out[1024], out[1023]);
}

TEST(SpectralTiltEntry, TableEntryBindsAndComputes)
{
    std::vector<float> data(100, 1.0f);
    YVectorKernels::ApplySpectralTilt(data.data(), data.data(), 100, 6.0, 4000.0 * 8.0);
    EXPECT_TRUE(YVectorKernels::ApplySpectralTilt.IsBound());
    EXPECT_EQ(data[0], 1.0f);
    EXPECT_NEAR(data[99], Reference(1.0f, 99, 100, 6.0, 32000.0), 1e-5f * data[99]);
}

} // namespace
} // namespace spectral_tilt_test
} // namespace corvale::test

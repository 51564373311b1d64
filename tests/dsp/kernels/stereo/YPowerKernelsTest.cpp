/*
 * Checks the kernels for conjugate products, fourth powers, channel power sums and mid/side
 * conversion against scalar references computed in the tests themselves. A reference test walks
 * the shapes from ForEachShape, fills guarded buffers, works out the wanted values and only then
 * calls the kernel, first into separate buffers and afterwards in place. That order matters
 * because an in-place call destroys its own source. Results are compared exactly where the
 * arithmetic has no product feeding an addition, and elsewhere the comparison is relaxed for fused
 * bodies and given a scale per sample. Small worked examples pin down signs and operand order.
 */
#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <cmath>

namespace corvale::test
{
namespace
{

// Adds nothing to KernelLevelTest; the separate type gives these tests a suite of their own.
class PowerKernels : public KernelLevelTest
{
};
// TEST_P bodies run only for an instantiated suite, so this must name the same class as the tests
// below.
CORVALE_INSTANTIATE_KERNEL_LEVELS(PowerKernels);

TEST_P(PowerKernels, MultiplyConjugateMatchesReference)
{
    const auto body = Body(YVectorKernels::MultiplyConjugate);
    ForEachShape([&](int32_t pairs, int32_t offset) {
        // A pair is one complex bin stored as real then imaginary, so the buffers hold twice as
        // many floats as the count passed to the kernel.
        GuardedBuffer x(2 * pairs, offset), y(2 * pairs, offset + 1), dst(2 * pairs, offset + 2);
        x.Random(50);
        y.Random(51);
        std::vector<float> want(2 * pairs), scale(2 * pairs), power(2 * pairs), powerScale(2 * pairs);
        for (int32_t k = 0; k < pairs; ++k)
        {
            const float xr = x[2 * k], xi = x[2 * k + 1], yr = y[2 * k], yi = y[2 * k + 1];
            // This is x times the conjugate of y. The conjugate sits on the second source, so
            // swapping x and y would flip the sign of the imaginary part.
            want[2 * k] = yr * xr + yi * xi;
            want[2 * k + 1] = yr * xi - yi * xr;
            // The scale adds the magnitudes of both products. When they nearly cancel, the result
            // is tiny but its rounding error still follows the size of the products.
            scale[2 * k] = std::fabs(yr * xr) + std::fabs(yi * xi);
            scale[2 * k + 1] = std::fabs(yr * xi) + std::fabs(yi * xr);
            power[2 * k] = xr * xr + xi * xi;
            power[2 * k + 1] = 0.0f;
            powerScale[2 * k] = power[2 * k];
            // With x as both sources the imaginary part is xr * xi minus itself, so the error a
            // fused body leaves is on the order of that one product.
            powerScale[2 * k + 1] = std::fabs(xr * xi);
        }
        body(dst.data(), x.data(), y.data(), pairs);
        ExpectMatches(dst.data(), want, !Fused(), scale);
        // Into the first source.
        dst.CopyFrom(x);
        body(dst.data(), dst.data(), y.data(), pairs);
        ExpectMatches(dst.data(), want, !Fused(), scale);
        // All three the same buffer: each bin becomes its power, with an imaginary part of exactly
        // 0 in the SSE2 body and the rounding residue of one product in the fused bodies.
        body(x.data(), x.data(), x.data(), pairs);
        // This comes last in the shape because the call has overwritten x, which the earlier calls
        // read.
        ExpectMatches(x.data(), power, !Fused(), powerScale);
        EXPECT_TRUE(x.GuardsIntact() && y.GuardsIntact() && dst.GuardsIntact());
    });

    const float a[2] = {1.0f, 2.0f}, b[2] = {3.0f, 4.0f};
    float out[2];
    // (1 + 2i)(3 - 4i) gives 1*3 + 2*4 = 11 for the real part and 3*2 - 4*1 = 2 for the imaginary
    // part.
    body(out, a, b, 1);
    EXPECT_EQ(out[0], 11.0f);
    EXPECT_EQ(out[1], 2.0f);
}

TEST_P(PowerKernels, FourthPowerMatchesReferenceExactly)
{
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer src(count, offset), dst(count, offset + 1);
        src.Random(52);
        std::vector<float> want(count);
        // Squaring the square fixes where rounding happens. Multiplying by src[i] three times in a
        // row could round differently and fail the exact comparison, which holds at each level
        // because there is no addition to fuse.
        for (int32_t i = 0; i < count; ++i)
            want[i] = (src[i] * src[i]) * (src[i] * src[i]);
        Body(YVectorKernels::FourthPower)(dst.data(), src.data(), count);
        ExpectMatches(dst.data(), want, true);
        Body(YVectorKernels::FourthPower)(src.data(), src.data(), count);
        ExpectMatches(src.data(), want, true);
        EXPECT_TRUE(src.GuardsIntact() && dst.GuardsIntact());
    });
    // -2 squares to 4 and then to 16, losing its sign; 0.5 squares to 0.25 and then to 0.0625.
    // Each step is exact in float.
    const float values[2] = {-2.0f, 0.5f};
    float powers[2];
    Body(YVectorKernels::FourthPower)(powers, values, 2);
    EXPECT_EQ(powers[0], 16.0f);
    EXPECT_EQ(powers[1], 0.0625f);
}

// Sums accumulate in channel order; two channels fuse the second square at the AVX levels.
TEST_P(PowerKernels, ChannelPowerSumsMatchReference)
{
    const float scale = 0.37f;
    // Zero channels is a valid call: the loops over c do nothing, so the wanted output is all
    // zeros, scaled or not.
    for (int32_t channelCount = 0; channelCount <= 5; ++channelCount)
    {
        SCOPED_TRACE("channels " + std::to_string(channelCount));
        const bool exact = channelCount != 2 || !Fused();
        ForEachShape([&](int32_t count, int32_t offset) {
            std::vector<GuardedBuffer> channels;
            std::vector<const float*> pointers;
            for (int32_t c = 0; c < channelCount; ++c)
            {
                channels.emplace_back(count, offset + c);
                channels.back().Random(60 + c);
            }
            // Pointers are gathered once the vector is full, because growing it relocates the
            // buffers and could leave earlier pointers stale.
            for (GuardedBuffer& channel : channels)
                pointers.push_back(channel.data());
            std::vector<float> sum(count, 0.0f), magnitude(count, 0.0f), scaled(count), scaledMagnitude(count);
            for (int32_t i = 0; i < count; ++i)
            {
                for (int32_t c = 0; c < channelCount; ++c)
                {
                    const float square = channels[c][i] * channels[c][i];
                    // Float addition is not associative, so the reference adds as ((s0 + s1) + s2)
                    // and so on; another grouping could fail the exact comparison used for three
                    // or more channels.
                    sum[i] = c == 0 ? square : sum[i] + square;
                    magnitude[i] += square;
                }
                // The factor is applied once to the finished sum. Scaling each square first would
                // round differently.
                scaled[i] = sum[i] * scale;
                scaledMagnitude[i] = magnitude[i] * scale;
            }
            GuardedBuffer dst(count, offset + 3);
            Body(YVectorKernels::ChannelPowerSum)(dst.data(), pointers.data(), channelCount, count);
            ExpectMatches(dst.data(), sum, exact, magnitude);
            Body(YVectorKernels::ChannelPowerSumScaled)(dst.data(), pointers.data(), channelCount, count, scale);
            ExpectMatches(dst.data(), scaled, exact, scaledMagnitude);
            EXPECT_TRUE(dst.GuardsIntact());
            // With no channels there is no buffer to write into. The block stays last because it
            // overwrites channel 0, a source of both calls above.
            if (channelCount > 0)
            {
                // Into the first channel's own buffer.
                Body(YVectorKernels::ChannelPowerSumScaled)(channels[0].data(), pointers.data(), channelCount, count,
                                                            scale);
                ExpectMatches(channels[0].data(), scaled, exact, scaledMagnitude);
                EXPECT_TRUE(channels[0].GuardsIntact());
            }
        });
        // A fatal failure inside the lambda leaves only the lambda, so the outer loop has to stop
        // itself.
        if (HasFatalFailure())
            return;
    }
}

TEST_P(PowerKernels, ChannelPowerSumWorkedExamples)
{
    const float one[1] = {1.0f}, two[1] = {2.0f}, three[1] = {3.0f}, minusThree[1] = {-3.0f}, four[1] = {4.0f};
    float out[1];
    const float* threeChannels[3] = {one, two, three};
    // 1 + 4 + 9 = 14. The next calls give (-3)*(-3) = 9 for a single channel, and (9 + 16) * 0.5 =
    // 12.5 for the scaled pair.
    Body(YVectorKernels::ChannelPowerSum)(out, threeChannels, 3, 1);
    EXPECT_EQ(out[0], 14.0f);
    const float* single[1] = {minusThree};
    Body(YVectorKernels::ChannelPowerSum)(out, single, 1, 1);
    EXPECT_EQ(out[0], 9.0f);
    const float* pair[2] = {three, four};
    Body(YVectorKernels::ChannelPowerSumScaled)(out, pair, 2, 1, 0.5f);
    EXPECT_EQ(out[0], 12.5f);

    // A factor of 1 must reproduce the unscaled sum exactly, so the two kernels have to add the
    // four channels in the same order. The length 37 is a multiple of neither 4 nor 8, leaving a
    // remainder after whole vectors.
    GuardedBuffer a(37, 0), b(37, 1), c(37, 2), d(37, 3), plain(37, 0), scaled(37, 0);
    a.Random(70);
    b.Random(71);
    c.Random(72);
    d.Random(73);
    const float* fourChannels[4] = {a.data(), b.data(), c.data(), d.data()};
    Body(YVectorKernels::ChannelPowerSum)(plain.data(), fourChannels, 4, 37);
    Body(YVectorKernels::ChannelPowerSumScaled)(scaled.data(), fourChannels, 4, 37, 1.0f);
    ExpectMatches(scaled.data(), plain.Values(), true);
}

TEST_P(PowerKernels, MidSideMatchesReferenceInAndOutOfPlace)
{
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer left(count, offset), right(count, offset + 1), mid(count, offset + 2), side(count, offset + 3);
        left.Random(80);
        right.Random(81);
        std::vector<float> wantMid(count), wantSide(count), wantSum(count), wantDiff(count);
        for (int32_t i = 0; i < count; ++i)
        {
            // The addition comes before the product, so there is nothing to fuse and exact
            // comparison holds at each level.
            wantMid[i] = (right[i] + left[i]) * 0.5f;
            wantSide[i] = (left[i] - right[i]) * 0.5f;
            // Decoding is checked against the rounded mid and side, not against the original
            // inputs, since rounding in the encoder can keep the round trip from restoring them
            // bit for bit.
            wantSum[i] = wantSide[i] + wantMid[i];
            wantDiff[i] = wantMid[i] - wantSide[i];
        }
        Body(YVectorKernels::MidSideEncode)(mid.data(), side.data(), left.data(), right.data(), count);
        ExpectMatches(mid.data(), wantMid, true);
        ExpectMatches(side.data(), wantSide, true);
        Body(YVectorKernels::MidSideDecode)(left.data(), right.data(), mid.data(), side.data(), count);
        ExpectMatches(left.data(), wantSum, true);
        ExpectMatches(right.data(), wantDiff, true);

        // In place: left becomes mid and right side, and back.
        left.Random(80);
        // The decoder above wrote over left and right. Refilling them with the same arguments must
        // reproduce the first inputs, because wantMid and wantSide are not recomputed.
        right.Random(81);
        Body(YVectorKernels::MidSideEncode)(left.data(), right.data(), left.data(), right.data(), count);
        ExpectMatches(left.data(), wantMid, true);
        ExpectMatches(right.data(), wantSide, true);
        Body(YVectorKernels::MidSideDecode)(left.data(), right.data(), left.data(), right.data(), count);
        ExpectMatches(left.data(), wantSum, true);
        ExpectMatches(right.data(), wantDiff, true);
        EXPECT_TRUE(left.GuardsIntact() && right.GuardsIntact() && mid.GuardsIntact() && side.GuardsIntact());
    });

    const float one[1] = {1.0f}, zero[1] = {0.0f};
    float mid[1], side[1], left[1], right[1];
    // Left 1 and right 0 encode to (0 + 1) * 0.5 = 0.5 and (1 - 0) * 0.5 = 0.5; decoding gives 0.5
    // + 0.5 = 1 and 0.5 - 0.5 = 0.
    Body(YVectorKernels::MidSideEncode)(mid, side, one, zero, 1);
    EXPECT_EQ(mid[0], 0.5f);
    EXPECT_EQ(side[0], 0.5f);
    Body(YVectorKernels::MidSideDecode)(left, right, mid, side, 1);
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_EQ(right[0], 0.0f);
}

TEST_P(PowerKernels, CountZeroOrLessWritesNothing)
{
    float dst[4] = {1.0f, 2.0f, 3.0f, 4.0f}, other[4] = {5.0f, 6.0f, 7.0f, 8.0f};
    const float* channels[3] = {other, other, other};
    for (int32_t count : {0, -1})
    {
        Body(YVectorKernels::MultiplyConjugate)(dst, other, other, count);
        Body(YVectorKernels::FourthPower)(dst, other, count);
        // One, two and three channels are tried separately, so a special case for a small channel
        // count must honour the empty count too.
        for (int32_t channelCount = 1; channelCount <= 3; ++channelCount)
        {
            Body(YVectorKernels::ChannelPowerSum)(dst, channels, channelCount, count);
            Body(YVectorKernels::ChannelPowerSumScaled)(dst, channels, channelCount, count, 2.0f);
        }
        // Both arrays are outputs here, which is why other is checked below as well as dst.
        Body(YVectorKernels::MidSideEncode)(dst, other, dst, other, count);
        Body(YVectorKernels::MidSideDecode)(dst, other, dst, other, count);
    }
    // A single stray sample would show: FourthPower, for one, would put 5*5*5*5 = 625 into dst[0].
    EXPECT_EQ(dst[0], 1.0f);
    EXPECT_EQ(dst[3], 4.0f);
    EXPECT_EQ(other[0], 5.0f);
    EXPECT_EQ(other[3], 8.0f);
}

} // namespace
} // namespace corvale::test

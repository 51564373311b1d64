/*
 * Checks float kernels driven by a linear ramp: filling a buffer with it, multiplying a source by
 * it, and adding a ramp-scaled source to a destination. Results are held against start + i * step
 * worked out per index. The fill and multiply kernels return the ramp value for the sample after
 * the last as a double, so a caller can pass it to the next call and carry the ramp on.
 */
#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <cmath>

namespace corvale::test
{
namespace
{

class RampKernels : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(RampKernels);

// With these constants the ramp changes sign between samples 60 and 61, so a buffer of 62 or more
// values sees both signs.
constexpr double kStart = -0.75;
constexpr double kStep = 0.0123;

// Computes the point from its index in double and rounds to float at the end, so no error builds
// up along the reference.
float RampAt(int32_t i)
{
    return static_cast<float>(kStart + i * kStep);
}

// The bodies form the ramp by seeded lanes and additions, so its double values may differ from
// start + i x step in the last bits; rounded to float they agree to an ulp.
TEST_P(RampKernels, MatchReferenceInAndOutOfPlace)
{
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer src(count, offset), dst(count, offset + 1);
        src.Random(11);
        dst.Random(12);
        std::vector<float> ramp(count), product(count), productScale(count), added(count), addedScale(count);
        for (int32_t i = 0; i < count; ++i)
        {
            ramp[i] = RampAt(i);
            product[i] = RampAt(i) * src[i];
            productScale[i] = std::fabs(product[i]);
            // Uses dst as it is before AddScaledByRamp adds to it.
            added[i] = product[i] + dst[i];
            addedScale[i] = std::fabs(product[i]) + std::fabs(dst[i]);
        }
        // The value for index count, one past the last sample: 10 samples give -0.75 + 0.123 =
        // -0.627.
        const double expectedNext = kStart + count * kStep;

        GuardedBuffer filled(count, offset);
        const double next = Body(YVectorKernels::FillRamp)(filled.data(), count, kStart, kStep);
        EXPECT_NEAR(next, expectedNext, 1e-12);
        ExpectMatches(filled.data(), ramp, false, ramp);

        GuardedBuffer multiplied(count, offset);
        EXPECT_NEAR(Body(YVectorKernels::MultiplyByRamp)(multiplied.data(), src.data(), count, kStart, kStep),
                    expectedNext, 1e-12);
        ExpectMatches(multiplied.data(), product, false, productScale);

        Body(YVectorKernels::AddScaledByRamp)(dst.data(), src.data(), count, kStart, kStep);
        ExpectMatches(dst.data(), added, false, addedScale);

        // In place: the destination is the source.
        GuardedBuffer inPlace(count, offset);
        inPlace.CopyFrom(src);
        Body(YVectorKernels::MultiplyByRamp)(inPlace.data(), inPlace.data(), count, kStart, kStep);
        ExpectMatches(inPlace.data(), product, false, productScale);
        // The multiply replaced the buffer's contents, so the source is loaded again. The
        // destination now starts as src, which changes the expected sum to product + src.
        inPlace.CopyFrom(src);
        for (int32_t i = 0; i < count; ++i)
        {
            added[i] = product[i] + src[i];
            addedScale[i] = productScale[i] + std::fabs(src[i]);
        }
        Body(YVectorKernels::AddScaledByRamp)(inPlace.data(), inPlace.data(), count, kStart, kStep);
        ExpectMatches(inPlace.data(), added, false, addedScale);
        EXPECT_TRUE(src.GuardsIntact() && dst.GuardsIntact() && filled.GuardsIntact() && multiplied.GuardsIntact() &&
                    inPlace.GuardsIntact());
    });
}

TEST_P(RampKernels, WorkedExamples)
{
    float five[5];
    EXPECT_EQ(Body(YVectorKernels::FillRamp)(five, 5, 1.0, 0.5), 3.5);
    const float expectedFive[5] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(five[i], expectedFive[i]);

    float untouched[2] = {9.0f, 9.0f};
    // With nothing to write, the start value comes back as it was passed.
    EXPECT_EQ(Body(YVectorKernels::FillRamp)(untouched, 0, 0.125, 1.0), 0.125);
    EXPECT_EQ(Body(YVectorKernels::FillRamp)(untouched, -3, 0.125, 1.0), 0.125);
    EXPECT_EQ(Body(YVectorKernels::MultiplyByRamp)(untouched, untouched, -1, 0.5, 1.0), 0.5);
    EXPECT_EQ(untouched[0], 9.0f);

    // Whole rounds at every level: the returned value is the seed of the next sample, exactly.
    float counting[64];
    EXPECT_EQ(Body(YVectorKernels::FillRamp)(counting, 64, 0.0, 1.0), 64.0);
    for (int32_t i = 0; i < 64; ++i)
        EXPECT_EQ(counting[i], static_cast<float>(i));

    float src[40], dst[40];
    for (int32_t i = 0; i < 40; ++i)
        src[i] = dst[i] = 0.1f * static_cast<float>(i) - 1.0f;
    float product[40];
    // A constant ramp of 1 must reproduce the source bit for bit; further down, a constant ramp of
    // 0 must leave dst unchanged.
    EXPECT_EQ(Body(YVectorKernels::MultiplyByRamp)(product, src, 40, 1.0, 0.0), 1.0);
    EXPECT_EQ(0, std::memcmp(product, src, sizeof src));
    Body(YVectorKernels::AddScaledByRamp)(dst, src, 40, 0.0, 0.0);
    EXPECT_EQ(0, std::memcmp(dst, src, sizeof src));
}

TEST_P(RampKernels, ContinuedRampMatchesOneCall)
{
    std::vector<float> whole(128), parts(128);
    const double end = Body(YVectorKernels::FillRamp)(whole.data(), 128, 0.3, -0.01);
    const double middle = Body(YVectorKernels::FillRamp)(parts.data(), 100, 0.3, -0.01);
    // Carries on at index 100 from middle, about -0.7, towards an end of about -0.98. middle stays
    // a double, since rounding it to float would shift the remaining samples.
    const double partsEnd = Body(YVectorKernels::FillRamp)(parts.data() + 100, 28, middle, -0.01);
    EXPECT_NEAR(partsEnd, end, 1e-12);
    for (int32_t i = 0; i < 128; ++i)
        EXPECT_NEAR(parts[i], whole[i], 2.0f * FLT_EPSILON) << i;
}

// The ramp runs in double, so a step far below a float's resolution at 1 still moves it.
TEST_P(RampKernels, TinyStepStillMoves)
{
    std::vector<float> ramp(100000);
    // Floats just above 1 are about 1.2e-7 apart, so adding 1e-9 in float would round back to 1 at
    // each step. In double the 100000 steps add up to 1e-4.
    const double next = Body(YVectorKernels::FillRamp)(ramp.data(), 100000, 1.0, 1e-9);
    EXPECT_NEAR(next, 1.0001, 1e-9);
    EXPECT_GT(ramp.back(), 1.00009f);
}

} // namespace
} // namespace corvale::test

/*
 * Compares float kernels that scale, multiply and accumulate into one or two destinations with
 * scalar loops at the instruction-set level under test. ForEachShape supplies the count and
 * offset, seeded guarded buffers supply the inputs, and ExpectMatches receives the expected values
 * with an exactness flag. That flag depends on Fused() only where AddScaled is held against the
 * scalar loop; the other comparisons demand exact results. Several tests chain calls, so one
 * kernel's output is the next one's starting state and the order of the steps matters.
 */
#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <cmath>
#include <vector>

namespace corvale::test
{
namespace
{

class GainKernels : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(GainKernels);

TEST_P(GainKernels, AddScaledMatchesReferenceInAndOutOfPlace)
{
    const auto body = Body(YVectorKernels::AddScaled);
    const float gain = -0.7f;
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer src(count, offset);
        GuardedBuffer dst(count, offset);
        src.Random(1);
        dst.Random(2);
        std::vector<float> want(count), scale(count);
        for (int32_t i = 0; i < count; ++i)
        {
            // Rounds twice, once for the product and once for the sum. A fused body rounds once,
            // so an exact match is required only when Fused() is false.
            want[i] = src[i] * gain + dst[i];
            // Adds the sizes of the terms because they may cancel: src 1.0 and dst 0.7 sum to 0,
            // yet the scale is 1.4.
            scale[i] = std::fabs(src[i] * gain) + std::fabs(dst[i]);
        }
        body(dst.data(), src.data(), count, gain);
        ExpectMatches(dst.data(), want, !Fused(), scale);
        EXPECT_TRUE(dst.GuardsIntact() && src.GuardsIntact());

        // In place: the destination is the source.
        for (int32_t i = 0; i < count; ++i)
        {
            want[i] = src[i] * gain + src[i];
            // A bound from above, since |src * gain| + |src| is 1.7 * |src|.
            scale[i] = 2.0f * std::fabs(src[i]);
        }
        body(src.data(), src.data(), count, gain);
        ExpectMatches(src.data(), want, !Fused(), scale);
        EXPECT_TRUE(src.GuardsIntact());
    });
}

// Several sources in one pass give, bit for bit, what AddScaled of each in turn gives, across the
// four-vector rounds, single vectors and elements left, unaligned and with the destination among
// the sources.
TEST_P(GainKernels, AddScaledSourcesEqualsAddScaledOfEachInTurn)
{
    const auto single = Body(YVectorKernels::AddScaled);
    const auto sources = Body(YVectorKernels::AddScaledSources);
    // The gains differ from one another, so pairing a source with the wrong gain changes the sum.
    const float gains[8] = {-0.7f, 0.3f, 1.5f, -0.01f, 0.9f, -1.2f, 0.25f, 2.0f};
    for (int32_t sourceCount : {1, 3, 8})
    {
        ForEachShape([&](int32_t count, int32_t offset) {
            SCOPED_TRACE(testing::Message() << sourceCount << " sources");
            std::vector<GuardedBuffer> inputs;
            for (int32_t j = 0; j < sourceCount; ++j)
            {
                // Offsets cycle through 0 to 3, so neighbouring sources of one call differ in
                // alignment.
                inputs.emplace_back(count, (offset + j) % 4);
                inputs.back().Random(uint32_t(10 + j));
            }
            GuardedBuffer want(count, offset);
            GuardedBuffer got(count, offset);
            // Both destinations start from the same seed, since the kernels add to what is already
            // there.
            want.Random(3);
            got.Random(3);
            const float* pointers[8];
            for (int32_t j = 0; j < sourceCount; ++j)
            {
                // Sources are added in index order. Float addition is not associative, so another
                // order could change the last bits and break the exact comparison. Pointers are
                // gathered only now that the vector has stopped growing, because growth may
                // relocate its buffers.
                single(want.data(), inputs[size_t(j)].data(), count, gains[j]);
                pointers[j] = inputs[size_t(j)].data();
            }
            sources(got.data(), pointers, gains, sourceCount, count);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_EQ(got[i], want[i]) << i;
            EXPECT_TRUE(got.GuardsIntact());

            // The destination as one of the sources reads its value before this pass.
            GuardedBuffer self(count, offset);
            self.Random(4);
            // A separate copy lets the reference call run without aliasing: expected becomes
            // before * gains[0] + before.
            std::vector<float> before(self.data(), self.data() + count);
            std::vector<float> expected = before;
            single(expected.data(), before.data(), count, gains[0]);
            const float* own[1] = {self.data()};
            sources(self.data(), own, gains, 1, count);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_EQ(self[i], expected[i]) << i;
        });
    }
}

// The product is rounded once and the same value reaches both destinations at every level.
TEST_P(GainKernels, TwoDestinationKernelsMatchReferenceExactly)
{
    const float gain = 1.3f;
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer a(count, offset), b(count, offset + 1), first(count, offset), second(count, offset + 2);
        a.Random(3);
        b.Random(4);
        first.Random(5);
        second.Random(6);
        // Keeps the random start of second, which the first call below overwrites and the
        // AddProductIntoTwo step needs again.
        GuardedBuffer secondBefore(count, 0);
        secondBefore.CopyFrom(second);
        std::vector<float> scaled(count), product(count), firstAdded(count), secondAdded(count);
        for (int32_t i = 0; i < count; ++i)
        {
            scaled[i] = a[i] * gain;
            product[i] = a[i] * b[i];
        }

        Body(YVectorKernels::ScaleIntoTwo)(first.data(), second.data(), a.data(), count, gain);
        ExpectMatches(first.data(), scaled, true);
        ExpectMatches(second.data(), scaled, true);

        for (int32_t i = 0; i < count; ++i)
        {
            // ScaleIntoTwo left scaled in both destinations, so adding a * gain to them gives
            // scaled + scaled.
            firstAdded[i] = scaled[i] + scaled[i];
            secondAdded[i] = scaled[i] + scaled[i];
        }
        Body(YVectorKernels::AddScaledIntoTwo)(first.data(), second.data(), a.data(), count, gain);
        ExpectMatches(first.data(), firstAdded, true);
        ExpectMatches(second.data(), secondAdded, true);

        Body(YVectorKernels::MultiplyIntoTwo)(first.data(), second.data(), a.data(), b.data(), count);
        ExpectMatches(first.data(), product, true);
        ExpectMatches(second.data(), product, true);

        // first takes the values of a so that it can serve as source and destination in the same
        // call.
        first.CopyFrom(a);
        second.CopyFrom(secondBefore);
        for (int32_t i = 0; i < count; ++i)
        {
            // The product must be formed before the source is overwritten: with a = 2 and b = 3 it
            // is 6 and first becomes 8. Reading the source again for second would give 8 * 3 = 24.
            firstAdded[i] = a[i] + product[i];
            secondAdded[i] = secondBefore[i] + product[i];
        }
        // A source may be one of the destinations.
        Body(YVectorKernels::AddProductIntoTwo)(first.data(), second.data(), first.data(), b.data(), count);
        ExpectMatches(first.data(), firstAdded, true);
        ExpectMatches(second.data(), secondAdded, true);

        first.CopyFrom(a);
        // Now the source is the second destination, which covers aliasing on the other output.
        Body(YVectorKernels::ScaleIntoTwo)(second.data(), first.data(), first.data(), count, gain);
        ExpectMatches(first.data(), scaled, true);
        ExpectMatches(second.data(), scaled, true);
        EXPECT_TRUE(a.GuardsIntact() && b.GuardsIntact() && first.GuardsIntact() && second.GuardsIntact());
    });
}

TEST_P(GainKernels, MultiplyScaledMatchesReferenceExactly)
{
    const auto body = Body(YVectorKernels::MultiplyScaled);
    const float gain = 0.3f;
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer a(count, offset), b(count, offset), dst(count, offset);
        a.Random(7);
        b.Random(8);
        std::vector<float> want(count), square(count);
        for (int32_t i = 0; i < count; ++i)
        {
            // The gain multiplies a first; a * (gain * b) may round differently, and the match has
            // to be exact.
            want[i] = (a[i] * gain) * b[i];
            // Computed before the runs, because the in-place one overwrites both factors.
            square[i] = (a[i] * gain) * a[i];
        }
        body(dst.data(), a.data(), b.data(), count, gain);
        ExpectMatches(dst.data(), want, true);
        // The same buffer as both factors and as the destination.
        body(a.data(), a.data(), a.data(), count, gain);
        ExpectMatches(a.data(), square, true);
        EXPECT_TRUE(a.GuardsIntact() && b.GuardsIntact() && dst.GuardsIntact());
    });
}

TEST_P(GainKernels, WorkedExamples)
{
    float dst[2] = {5.0f, -1.0f};
    const float src[2] = {3.0f, 4.0f};
    // A gain of 0 leaves the destination as it was, 3 * 0 + 5 = 5. The in-place call with gain 1
    // then doubles it.
    Body(YVectorKernels::AddScaled)(dst, src, 2, 0.0f);
    EXPECT_EQ(dst[0], 5.0f);
    EXPECT_EQ(dst[1], -1.0f);
    Body(YVectorKernels::AddScaled)(dst, dst, 2, 1.0f);
    EXPECT_EQ(dst[0], 10.0f);
    EXPECT_EQ(dst[1], -2.0f);

    const float twoFour[2] = {2.0f, -4.0f};
    float first[2] = {}, second[2] = {};
    Body(YVectorKernels::ScaleIntoTwo)(first, second, twoFour, 2, 0.5f);
    EXPECT_EQ(first[0], 1.0f);
    EXPECT_EQ(first[1], -2.0f);
    EXPECT_EQ(second[0], 1.0f);
    EXPECT_EQ(second[1], -2.0f);

    const float a[2] = {1.0f, 2.0f}, b[2] = {3.0f, 4.0f};
    float ones1[2] = {1.0f, 1.0f}, ones2[2] = {1.0f, 1.0f};
    // 1 + 1 * 3 = 4 and 1 + 2 * 4 = 9, in both destinations.
    Body(YVectorKernels::AddProductIntoTwo)(ones1, ones2, a, b, 2);
    EXPECT_EQ(ones1[0], 4.0f);
    EXPECT_EQ(ones1[1], 9.0f);
    EXPECT_EQ(ones2[0], 4.0f);
    EXPECT_EQ(ones2[1], 9.0f);

    float same[2] = {3.0f, -2.0f}, out[2] = {};
    // (3 * 2) * 3 = 18 and (-2 * 2) * -2 = 8.
    Body(YVectorKernels::MultiplyScaled)(out, same, same, 2, 2.0f);
    EXPECT_EQ(out[0], 18.0f);
    EXPECT_EQ(out[1], 8.0f);
}

TEST_P(GainKernels, CountZeroOrLessWritesNothing)
{
    float buffer[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float other[4] = {5.0f, 6.0f, 7.0f, 8.0f};
    // Negative counts must mean no work, including -64, which divides evenly into blocks of 4, 8
    // or 16 and leaves no remainder.
    for (int32_t count : {0, -1, -64})
    {
        Body(YVectorKernels::AddScaled)(buffer, other, count, 2.0f);
        Body(YVectorKernels::ScaleIntoTwo)(buffer, other, buffer, count, 2.0f);
        Body(YVectorKernels::AddScaledIntoTwo)(buffer, other, buffer, count, 2.0f);
        Body(YVectorKernels::MultiplyIntoTwo)(buffer, other, buffer, other, count);
        Body(YVectorKernels::AddProductIntoTwo)(buffer, other, buffer, other, count);
        Body(YVectorKernels::MultiplyScaled)(buffer, other, other, count, 2.0f);
    }
    // other is checked too, since the two-destination kernels have it as their second output.
    EXPECT_EQ(buffer[0], 1.0f);
    EXPECT_EQ(buffer[3], 4.0f);
    EXPECT_EQ(other[0], 5.0f);
    EXPECT_EQ(other[3], 8.0f);
}

} // namespace
} // namespace corvale::test

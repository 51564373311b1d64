#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <cstdlib>

namespace corvale::test
{
namespace
{

class StridedKernels : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(StridedKernels);

TEST_P(StridedKernels, DeinterleavePairsMovesBitsExactly)
{
    ForEachShape([&](int32_t count, int32_t offset) {
        // The source is exactly count values long, so a read past it hits the sanitizer's red zone.
        std::vector<float> storage(static_cast<size_t>(count) + offset);
        const float* src = storage.data() + offset;
        std::mt19937 generator(90);
        for (float& value : storage)
            value = std::uniform_real_distribution<float>(-1.0f, 1.0f)(generator);
        const int32_t pairs = count / 2;
        GuardedBuffer first(pairs, offset), second(pairs, offset + 1);
        std::vector<float> wantFirst(pairs), wantSecond(pairs);
        for (int32_t i = 0; i < pairs; ++i)
        {
            wantFirst[i] = src[2 * i];
            wantSecond[i] = src[2 * i + 1];
        }
        Body(YVectorKernels::DeinterleavePairs)(first.data(), second.data(), src, count);
        ExpectMatches(first.data(), wantFirst, true);
        ExpectMatches(second.data(), wantSecond, true);
        EXPECT_TRUE(first.GuardsIntact() && second.GuardsIntact());
    });

    const float values[5] = {1, 2, 3, 4, 5};
    float first[3] = {0, 0, 9}, second[3] = {0, 0, 9};
    Body(YVectorKernels::DeinterleavePairs)(first, second, values, 5);
    EXPECT_EQ(first[0], 1.0f);
    EXPECT_EQ(first[1], 3.0f);
    EXPECT_EQ(second[0], 2.0f);
    EXPECT_EQ(second[1], 4.0f);
    EXPECT_EQ(first[2], 9.0f);
    EXPECT_EQ(second[2], 9.0f);
    float untouched[1] = {7.0f};
    Body(YVectorKernels::DeinterleavePairs)(untouched, untouched, values, 1);
    Body(YVectorKernels::DeinterleavePairs)(untouched, untouched, values, -4);
    EXPECT_EQ(untouched[0], 7.0f);
}

// Every stride path (the plain copy, the shuffled strides 2 and 4 with their last whole vector
// read from one sample earlier or gathered, gathers, negative and zero strides) reads exactly
// src[0], src[stride], ... src[(count - 1) x stride] and nothing beyond: counts up to 65 end on
// whole vectors and on part vectors at every level.
TEST_P(StridedKernels, GatherAndAccumulateMatchReference)
{
    for (int32_t stride : {1, 2, 3, 4, 5, 8, 16, 0, -1, -3, 256, 300})
    {
        SCOPED_TRACE("stride " + std::to_string(stride));
        ForEachShape([&](int32_t count, int32_t offset) {
            const int64_t span = count > 0 ? static_cast<int64_t>(count - 1) * std::abs(stride) + 1 : 0;
            std::vector<float> storage(static_cast<size_t>(span) + offset);
            std::mt19937 generator(91);
            for (float& value : storage)
                value = std::uniform_real_distribution<float>(-1.0f, 1.0f)(generator);
            // A negative stride walks backwards from the last element.
            const float* src = storage.data() + offset + (stride < 0 && span > 0 ? span - 1 : 0);
            GuardedBuffer dst(count, offset + 1), accumulated(count, offset + 2);
            accumulated.Random(92);
            std::vector<float> gathered(count), sums(count);
            for (int32_t i = 0; i < count; ++i)
            {
                gathered[i] = src[static_cast<int64_t>(i) * stride];
                sums[i] = accumulated[i] + gathered[i];
            }
            Body(YVectorKernels::GatherStrided)(dst.data(), src, count, stride);
            ExpectMatches(dst.data(), gathered, true);
            Body(YVectorKernels::AccumulateStrided)(accumulated.data(), src, count, stride);
            ExpectMatches(accumulated.data(), sums, true);
            EXPECT_TRUE(dst.GuardsIntact() && accumulated.GuardsIntact());
        });
        if (HasFatalFailure())
            return;
    }
}

TEST_P(StridedKernels, WorkedExamples)
{
    float ramp[12];
    for (int32_t i = 0; i < 12; ++i)
        ramp[i] = static_cast<float>(i);
    float gathered[3];
    Body(YVectorKernels::GatherStrided)(gathered, ramp, 3, 4);
    EXPECT_EQ(gathered[0], 0.0f);
    EXPECT_EQ(gathered[1], 4.0f);
    EXPECT_EQ(gathered[2], 8.0f);

    const float src[6] = {1, 9, 2, 9, 3, 9};
    float dst[3] = {10, 20, 30};
    Body(YVectorKernels::AccumulateStrided)(dst, src, 3, 2);
    EXPECT_EQ(dst[0], 11.0f);
    EXPECT_EQ(dst[1], 22.0f);
    EXPECT_EQ(dst[2], 33.0f);

    for (int32_t count : {0, -1})
    {
        Body(YVectorKernels::GatherStrided)(dst, src, count, 1);
        Body(YVectorKernels::AccumulateStrided)(dst, src, count, 3);
    }
    EXPECT_EQ(dst[0], 11.0f);
}

} // namespace
} // namespace corvale::test

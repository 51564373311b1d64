#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvale::test
{
namespace
{

constexpr int64_t kOne = int64_t{1} << 32;

TEST(FixedPointPositionRamp, StopsBeforeTheFirstPositionWhoseSuccessorPassesTheLimit)
{
    const auto ramp = YVectorKernels::FixedPointPositionRamp.BodyForLevel(kInstructionSetSSE2);
    int64_t positions[8];
    int32_t stored = -100;

    // All positions fit: stored = count, the result follows the last.
    EXPECT_EQ(ramp(positions, 4, 10, 3, 1000, &stored), 22);
    EXPECT_EQ(stored, 4);
    EXPECT_TRUE(positions[0] == 10 && positions[1] == 13 && positions[2] == 16 && positions[3] == 19);

    // A successor equal to the limit keeps its predecessor; one unit beyond drops it.
    EXPECT_EQ(ramp(positions, 8, 0, kOne, 3 * kOne, &stored), 4 * kOne);
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(positions[3], 3 * kOne);
    EXPECT_EQ(ramp(positions, 8, 1, kOne, 3 * kOne, &stored), 3 * kOne + 1);
    EXPECT_EQ(stored, 2);

    // A start beyond the limit with a step of zero or more stores nothing.
    EXPECT_EQ(ramp(positions, 8, 5 * kOne, 0, 3 * kOne, &stored), 5 * kOne);
    EXPECT_EQ(stored, 0);

    // count <= 0: stored = count, nothing written, the result is start.
    positions[0] = 77;
    EXPECT_EQ(ramp(positions, 0, 5, 1, 100, &stored), 5);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(ramp(positions, -4, 5, 1, 100, &stored), 5);
    EXPECT_EQ(stored, -4);
    EXPECT_EQ(positions[0], 77);

    // A step that would overflow saturates instead of wrapping round to a small position.
    EXPECT_EQ(ramp(positions, 8, INT64_MAX - 5, 10, INT64_MAX - 1, &stored), INT64_MAX);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(ramp(positions, 3, INT64_MIN + 5, -10, 0, &stored), INT64_MIN);
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(positions[2], INT64_MIN);

    // Every level's entry is this one body.
    for (int32_t level : {kInstructionSetSSE2, kInstructionSetAVX2, kInstructionSetAVX512})
        EXPECT_EQ(YVectorKernels::FixedPointPositionRamp.BodyForLevel(level), ramp);
}

class ResampleKernels : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(ResampleKernels);

// The read in double: positions as the kernel forms them, the four neighbours with their indices
// clamped into the source, the Catmull-Rom cubic; zeros from the first position whose successor
// passes length x 2^32. scale receives the magnitude of the neighbours.
std::vector<float> ReferenceRead(const float* src, int32_t length, int32_t count, double start, double step,
                                 std::vector<float>& scale)
{
    std::vector<float> out(count, 0.0f);
    scale.assign(count, 0.0f);
    const int64_t limit = static_cast<int64_t>(length) * kOne;
    const auto fixedStep = static_cast<int64_t>(step * 4294967296.0);
    int64_t position = static_cast<int64_t>(start * 4294967296.0);
    for (int32_t i = 0; i < count && length > 0; ++i)
    {
        const int64_t next = position + fixedStep;
        if (next > limit)
            break;
        const int64_t k = position >> 32;
        const double t = static_cast<double>(static_cast<uint32_t>(position)) / 4294967296.0;
        const auto tap = [&](int64_t offset) -> double {
            return src[std::clamp<int64_t>(k + offset, 0, length - 1)];
        };
        const double s0 = tap(-1), s1 = tap(0), s2 = tap(1), s3 = tap(2);
        out[i] =
            static_cast<float>(s1 + t * (0.5 * (s2 - s0) + t * ((s0 - 2.5 * s1 + 2.0 * s2 - 0.5 * s3) +
                                                                t * 0.5 * ((s3 - s0) + 3.0 * (s1 - s2)))));
        scale[i] = 8.0f * static_cast<float>(std::fabs(s0) + std::fabs(s1) + std::fabs(s2) + std::fabs(s3));
        position = next;
    }
    return out;
}

TEST_P(ResampleKernels, ReadMatchesReferenceAndStaysInsideTheSource)
{
    const auto body = Body(YVectorKernels::ResampleReadCubic);
    struct Read
    {
        double start, step;
    };
    // Steps of one sample take the contiguous loads; the others gather. Starts at 0 and below
    // reach before the source, long steps run past its end.
    const Read reads[] = {{0.0, 1.0},   {2.25, 1.0}, {0.0, 0.73},   {1.5, 1.37},   {0.0, 2.5},
                          {-2.0, 0.61}, {3.5, 0.0},  {30.0, -0.45}, {0.999, 0.125}};
    for (int32_t length : {1, 2, 5, 24, 70})
    {
        for (const Read& r : reads)
        {
            SCOPED_TRACE("length " + std::to_string(length) + ", start " + std::to_string(r.start) +
                         ", step " + std::to_string(r.step));
            ForEachShape([&](int32_t count, int32_t offset) {
                // The source's guards are NaN: any read outside it would poison the output.
                GuardedBuffer src(length, offset), out(count, offset + 1);
                src.Random(61);
                out.Random(62);
                std::vector<float> scale;
                const auto want = ReferenceRead(src.data(), length, count, r.start, r.step, scale);
                body(out.data(), count, src.data(), length, r.start, r.step);
                ExpectMatches(out.data(), want, false, scale);
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_FALSE(std::isnan(out[i])) << "sample " << i << " read outside the source";
                EXPECT_TRUE(out.GuardsIntact());
            });
        }
    }
}

TEST_P(ResampleKernels, EdgesOfTheSource)
{
    const auto body = Body(YVectorKernels::ResampleReadCubic);
    GuardedBuffer src(40, 1);
    src.Random(63);
    float out[64];

    // Whole positions read their samples exactly, the first and last included.
    body(out, 39, src.data(), 40, 0.0, 1.0);
    for (int32_t i = 0; i < 39; ++i)
        ASSERT_EQ(out[i], src[i]) << i;
    body(out, 20, src.data(), 40, 1.0, 2.0);
    for (int32_t i = 0; i < 19; ++i)
        ASSERT_EQ(out[i], src[1 + 2 * i]) << i;

    // Position 39 would need a successor at 40: stored with step 0 and read exactly.
    body(out, 3, src.data(), 40, 39.0, 0.0);
    EXPECT_TRUE(out[0] == src[39] && out[1] == src[39] && out[2] == src[39]);

    // A successor exactly at the limit keeps its predecessor; 2^-32 beyond drops it and zeroes
    // the rest.
    body(out, 10, src.data(), 40, 36.0, 1.0);
    EXPECT_EQ(out[3], src[39]);
    for (int32_t i = 4; i < 10; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    body(out, 10, src.data(), 40, 36.0 + 1.0 / 4294967296.0, 1.0);
    EXPECT_NE(out[2], 0.0f);
    for (int32_t i = 3; i < 10; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;

    // count 1: one value, or a zero when the next position passes the limit.
    body(out, 1, src.data(), 40, 12.0, 0.5);
    EXPECT_EQ(out[0], src[12]);
    body(out, 1, src.data(), 40, 12.0, 30.0);
    EXPECT_EQ(out[0], 0.0f);

    // Starting beyond the limit, or with no source, or with a NaN start or step, reads nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [length, start, step] :
         {std::tuple{40, 41.0, 0.5}, std::tuple{0, 0.0, 0.0}, std::tuple{-3, 0.0, 1.0},
          std::tuple{40, nan, 1.0}, std::tuple{40, 1.0, nan}})
    {
        std::fill(out, out + 64, 5.0f);
        body(out, 7, src.data(), length, start, step);
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(out[i], 0.0f) << i;
        EXPECT_EQ(out[7], 5.0f);
    }
}

// Positions are laid out 1024 at a time; reads longer than that continue exactly.
TEST_P(ResampleKernels, LongReadsMatchReference)
{
    const auto body = Body(YVectorKernels::ResampleReadCubic);
    GuardedBuffer src(3000, 0), out(5000, 1);
    src.Random(64);
    for (const double step : {1.0, 0.6123, 0.5})
    {
        std::vector<float> scale;
        const auto want = ReferenceRead(src.data(), 3000, 5000, 3.3, step, scale);
        body(out.data(), 5000, src.data(), 3000, 3.3, step);
        ExpectMatches(out.data(), want, false, scale);
        EXPECT_TRUE(out.GuardsIntact());
    }
}

TEST_P(ResampleKernels, CountZeroOrLessWritesNothing)
{
    const float src[4] = {1, 2, 3, 4};
    float out[2] = {9.0f, 9.0f};
    for (int32_t count : {0, -1, -20})
        Body(YVectorKernels::ResampleReadCubic)(out, count, src, 4, 0.0, 1.0);
    EXPECT_TRUE(out[0] == 9.0f && out[1] == 9.0f);
}

TEST(ResampleKernelEntries, BindAtFirstCallToTheProcessorsBody)
{
    const int32_t level = GetInstructionSetLevel();
    const float src[4] = {1, 2, 3, 4};
    float out[3];
    YVectorKernels::ResampleReadCubic.ResetForTesting();
    YVectorKernels::FixedPointPositionRamp.ResetForTesting();
    YVectorKernels::ResampleReadCubic(out, 3, src, 4, 1.0, 1.0);
    EXPECT_TRUE(out[0] == 2.0f && out[1] == 3.0f && out[2] == 4.0f);
    EXPECT_EQ(YVectorKernels::ResampleReadCubic.Get(), YVectorKernels::ResampleReadCubic.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::FixedPointPositionRamp.Get(),
              YVectorKernels::FixedPointPositionRamp.BodyForLevel(level));
}

} // namespace
} // namespace corvale::test

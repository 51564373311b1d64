/*
 * Runs the elementwise kernels that offset, scale, clamp, negate, wrap and bound samples at the
 * level of each test instance and compares them with scalar references or hand-worked values. A
 * table of cases drives the one-input kernels through a single loop, first out of place and then
 * in place, over the shapes ForEachShape supplies. Inputs there are random samples with special
 * values mixed in, and the buffers' guards are checked after the runs. Separate tests cover
 * channels that share buffers, the search for a loud sample, and counts of zero or less.
 */
#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

namespace corvale::test
{
namespace
{

class AffineKernels : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(AffineKernels);

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The largest float below 1, which is 1 - 2^-24: the highest value a wrapped fraction may take.
constexpr float kBelowOne = 0x1.fffffep-1f;

// Random samples with awkward values mixed in: NaN, infinities, signed zeros, tiny negatives
// and values too large to have a fraction.
void FillWithSpecials(GuardedBuffer& buffer, uint32_t seed)
{
    static const float specials[] = {kNaN,  kInfinity,   -kInfinity, -1e-9f,    -0.0f,      0.0f,
                                     1e8f,  -3.0f,       8388609.0f, -0x1p-26f, 0x1p-130f, -0x1p-149f};
    buffer.Random(seed);
    // Position i takes entry i / 7, so 3, 10 and 17 receive NaN, +infinity and -infinity. All
    // twelve entries appear once count reaches 81; a count of 3 or less gets none.
    for (int32_t i = 3; i < buffer.count(); i += 7)
        buffer[i] = specials[(i / 7) % std::size(specials)];
}

float FractionalReference(float x)
{
    // The subtraction can round up to 1: for -1e-9f the floor is -1, and 1 - 1e-9 lies nearer to 1
    // than to the float below it. The cap keeps such results under 1. NaN fails the comparison and
    // stays NaN, and an infinity becomes NaN through inf - inf.
    const float fraction = x - std::floor(x);
    return fraction >= 1.0f ? kBelowOne : fraction;
}

float ClampReference(float x, float low, float high)
{
    // The comparisons inside std::min and std::max are false for NaN and would let x through, so
    // NaN is mapped to low first.
    if (std::isnan(x))
        return low;
    // The upper bound is applied first, so low wins when the bounds are reversed.
    return std::max(std::min(x, high), low);
}

// One-input kernels with a destination: each runs at the test's level and is compared with a
// scalar reference, out of place and in place.
struct UnaryCase
{
    const char* name;
    // Must accept dst equal to src, since the test also runs each case in place.
    std::function<void(int32_t level, float* dst, const float* src, int32_t count)> run;
    std::function<float(float)> reference;
    bool fusedAtAvx; // the AVX bodies fuse a multiply-add
    // Magnitude handed to ExpectMatches beside each expected value; null stands for 0. For
    // ScaleThenOffset it is |1.5x| + 0.25, which stays near 0.5 when x is close to -1/6 and the
    // sum itself cancels to almost nothing.
    std::function<float(float)> scale;
};

const UnaryCase kUnaryCases[] = {
    {"FractionalPart",
     [](int32_t level, float* dst, const float* src, int32_t count) {
         YVectorKernels::FractionalPart.BodyForLevel(level)(dst, src, count);
     },
     FractionalReference, false, nullptr},
    {"SubtractFromConstant",
     [](int32_t level, float* dst, const float* src, int32_t count) {
         YVectorKernels::SubtractFromConstant.BodyForLevel(level)(dst, src, count, 1.0f);
     },
     [](float x) { return 1.0f - x; }, false, nullptr},
    {"Clamp",
     [](int32_t level, float* dst, const float* src, int32_t count) {
         YVectorKernels::Clamp.BodyForLevel(level)(dst, src, count, -0.5f, 0.75f);
     },
     [](float x) { return ClampReference(x, -0.5f, 0.75f); }, false, nullptr},
    {"BoundSamples",
     [](int32_t level, float* dst, const float* src, int32_t count) {
         // Magnitudes under 2^-126, the smallest normal float, are expected as +0, so 0x1p-130f
         // and -0.0f both give +0. NaN fails the same comparison and gives 0, not the low bound as
         // in Clamp.
         YVectorKernels::BoundSamples.BodyForLevel(level)(dst, src, count, 2.5f);
     },
     [](float x) { return std::fabs(x) >= 0x1p-126f ? ClampReference(x, -2.5f, 2.5f) : 0.0f; }, false, nullptr},
    // The two channels are the array's halves (meeting on the middle element of an odd count).
    {"BoundSamplesPair",
     [](int32_t level, float* dst, const float* src, int32_t count) {
         // For count 5, half is 3 and the channels cover elements 0..2 and 2..4. Element 2 is
         // processed twice, and the expected value still holds in place because bounding a bounded
         // value changes nothing.
         const int32_t half = (count + 1) / 2;
         YVectorKernels::BoundSamplesPair.BodyForLevel(level)(dst, src, dst + count - half, src + count - half, half, 2.5f);
     },
     [](float x) { return std::fabs(x) >= 0x1p-126f ? ClampReference(x, -2.5f, 2.5f) : 0.0f; }, false, nullptr},
    {"OffsetThenScale",
     [](int32_t level, float* dst, const float* src, int32_t count) {
         YVectorKernels::OffsetThenScale.BodyForLevel(level)(dst, src, count, 0.25f, -1.5f);
     },
     [](float x) { return (x + 0.25f) * -1.5f; }, false, nullptr},
    {"OffsetScaleClamp",
     [](int32_t level, float* dst, const float* src, int32_t count) {
         YVectorKernels::OffsetScaleClamp.BodyForLevel(level)(dst, src, count, 0.25f, -1.5f, -1.0f, 1.0f);
     },
     [](float x) { return ClampReference((x + 0.25f) * -1.5f, -1.0f, 1.0f); }, false, nullptr},
    {"ScaleThenOffset",
     [](int32_t level, float* dst, const float* src, int32_t count) {
         YVectorKernels::ScaleThenOffset.BodyForLevel(level)(dst, src, count, 1.5f, 0.25f);
     },
     [](float x) { return x * 1.5f + 0.25f; }, true, [](float x) { return std::fabs(x * 1.5f) + 0.25f; }},
};

TEST_P(AffineKernels, UnaryKernelsMatchReferenceInAndOutOfPlace)
{
    for (const UnaryCase& c : kUnaryCases)
    {
        SCOPED_TRACE(c.name);
        // A fused multiply-add rounds once where the reference rounds twice, so results may differ
        // in the last bits; every other combination is compared exactly.
        const bool exact = !(c.fusedAtAvx && Fused());
        ForEachShape([&](int32_t count, int32_t offset) {
            GuardedBuffer src(count, offset), dst(count, offset + 2);
            FillWithSpecials(src, 21);
            std::vector<float> want(count), scale(count);
            for (int32_t i = 0; i < count; ++i)
            {
                want[i] = c.reference(src[i]);
                scale[i] = c.scale ? c.scale(src[i]) : 0.0f;
            }
            c.run(GetParam().level, dst.data(), src.data(), count);
            ExpectMatches(dst.data(), want, exact, scale);
            // The in-place run comes last because it overwrites the input; want was computed from
            // the original samples.
            c.run(GetParam().level, src.data(), src.data(), count);
            ExpectMatches(src.data(), want, exact, scale);
            EXPECT_TRUE(src.GuardsIntact() && dst.GuardsIntact());
        });
        // A fatal assertion inside the lambda or a helper returns only from that function, so it
        // is checked here before the next kernel starts.
        if (HasFatalFailure())
            return;
    }
}

// The pair kernel with one channel's output the other's input, either way round (a routing that
// writes one channel where it reads the other): the same as bounding the channels one after the
// other.
TEST_P(AffineKernels, BoundSamplesPairMatchesChannelByChannelWhenChannelsShareBuffers)
{
    const auto pair = YVectorKernels::BoundSamplesPair.BodyForLevel(GetParam().level);
    const auto single = YVectorKernels::BoundSamples.BodyForLevel(GetParam().level);
    ForEachShape([&](int32_t count, int32_t offset) {
        for (const bool firstFeedsSecond : {true, false})
        {
            SCOPED_TRACE(firstFeedsSecond ? "channel 0 writes channel 1's input" : "channel 1 writes channel 0's input");
            GuardedBuffer a(count, offset), b(count, offset + 1), c(count, offset);
            FillWithSpecials(a, 31);
            FillWithSpecials(b, 32);
            // Copies of the inputs, on which the single-channel kernel replays the two channels in
            // order.
            std::vector<float> wantA(a.data(), a.data() + count), wantB(b.data(), b.data() + count);
            std::vector<float> wantC(count);
            if (firstFeedsSecond)
            {
                // pair(dst0 = b, src0 = a, dst1 = c, src1 = b)
                single(wantB.data(), wantA.data(), count, 2.5f);
                // Reads wantB after the call above has bounded channel a into it, so c is expected
                // to hold a's samples, not b's original ones.
                single(wantC.data(), wantB.data(), count, 2.5f);
                pair(b.data(), a.data(), c.data(), b.data(), count, 2.5f);
            }
            else
            {
                // pair(dst0 = c, src0 = a, dst1 = a, src1 = b)
                single(wantC.data(), wantA.data(), count, 2.5f);
                // Overwrites wantA only after wantC has been made from its original samples.
                single(wantA.data(), wantB.data(), count, 2.5f);
                pair(c.data(), a.data(), a.data(), b.data(), count, 2.5f);
            }
            ExpectMatches(a.data(), wantA, true);
            ExpectMatches(b.data(), wantB, true);
            ExpectMatches(c.data(), wantC, true);
            EXPECT_TRUE(a.GuardsIntact() && b.GuardsIntact() && c.GuardsIntact());
        }
    });
}

TEST_P(AffineKernels, NegateFlipsOnlyTheSignBit)
{
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer data(count, offset);
        FillWithSpecials(data, 22);
        std::vector<float> want(count);
        for (int32_t i = 0; i < count; ++i)
        {
            uint32_t bits;
            std::memcpy(&bits, &data[i], sizeof bits);
            // Flipping the bit directly also defines the expected result for NaN and for both
            // zeros.
            bits ^= 0x80000000u;
            std::memcpy(&want[i], &bits, sizeof bits);
        }
        Body(YVectorKernels::NegateInPlace)(data.data(), count);
        ExpectMatches(data.data(), want, true);
        EXPECT_TRUE(data.GuardsIntact());
    });
    // 0.0f and -0.0f compare equal, so the signs are read with signbit. Computing 0 - x would fail
    // here, as it gives +0 for +0.
    float zeros[2] = {0.0f, -0.0f};
    Body(YVectorKernels::NegateInPlace)(zeros, 2);
    EXPECT_TRUE(std::signbit(zeros[0]));
    EXPECT_FALSE(std::signbit(zeros[1]));
}

TEST_P(AffineKernels, AnyAbsAtLeastFindsTheFirstLoudSample)
{
    const auto body = Body(YVectorKernels::AnyAbsAtLeast);
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer quiet(count, offset);
        quiet.Random(23, -0.9e-8f, 0.9e-8f);
        EXPECT_FALSE(body(quiet.data(), count, 1e-8f));
        for (int32_t loud = 0; loud < count; loud += 5)
        {
            GuardedBuffer signal(count, offset);
            signal.CopyFrom(quiet);
            // Only one sample reaches the threshold, at 0, 5, 10 and so on, negative at even
            // positions and positive at odd ones.
            signal[loud] = loud % 2 == 0 ? -1e-8f : 1e-8f; // equality counts
            EXPECT_TRUE(body(signal.data(), count, 1e-8f)) << loud;
            // With loud as the count, the search must stop just before that sample.
            EXPECT_FALSE(body(signal.data(), loud, 1e-8f)) << loud;
        }
    });

    const float cases[][3] = {{0.0f, -2e-8f, 0.0f}, {1e-9f, kNaN, 0.0f}};
    EXPECT_TRUE(body(cases[0], 3, 1e-8f));
    // NaN compares false on either side, so neither a NaN sample nor a NaN threshold counts as
    // loud.
    EXPECT_FALSE(body(cases[1], 2, 1e-8f));
    EXPECT_FALSE(body(cases[0], 3, kNaN));
    EXPECT_FALSE(body(cases[0], 0, 1e-8f));
    // A threshold of 0 would match the first sample, so false shows that a negative count reads as
    // empty.
    EXPECT_FALSE(body(cases[0], -1, 0.0f));
}

TEST_P(AffineKernels, WorkedExamples)
{
    const float fractionIn[4] = {-0.25f, 3.0f, -1e-9f, -0.0f};
    float fraction[4];
    Body(YVectorKernels::FractionalPart)(fraction, fractionIn, 4);
    EXPECT_EQ(fraction[0], 0.75f);
    EXPECT_EQ(fraction[1], 0.0f);
    // A tiny negative phase wraps to just below 1, never to 1 itself.
    EXPECT_EQ(fraction[2], kBelowOne);
    EXPECT_EQ(fraction[3], 0.0f);

    const float clampIn[4] = {-0.5f, 0.25f, 7.0f, kNaN};
    float clamped[4];
    Body(YVectorKernels::Clamp)(clamped, clampIn, 4, 0.0f, 1.0f);
    EXPECT_EQ(clamped[0], 0.0f);
    EXPECT_EQ(clamped[1], 0.25f);
    EXPECT_EQ(clamped[2], 1.0f);
    EXPECT_EQ(clamped[3], 0.0f); // NaN takes the low bound at every level
    // Reversed bounds: 7 is first cut to 1 and then raised to 2, and NaN takes the low bound, also
    // 2.
    Body(YVectorKernels::Clamp)(clamped, clampIn, 4, 2.0f, 1.0f);
    for (float value : clamped)
        EXPECT_EQ(value, 2.0f);

    const float mapIn[4] = {-3.0f, 0.0f, 5.0f, kNaN};
    float mapped[4];
    // (-3 + 1) * 0.5 = -1 is raised to 0, (0 + 1) * 0.5 = 0.5 passes, (5 + 1) * 0.5 = 3 is cut to
    // 1, and NaN ends at the low bound.
    Body(YVectorKernels::OffsetScaleClamp)(mapped, mapIn, 4, 1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(mapped[0], 0.0f);
    EXPECT_EQ(mapped[1], 0.5f);
    EXPECT_EQ(mapped[2], 1.0f);
    EXPECT_EQ(mapped[3], 0.0f);
}

TEST_P(AffineKernels, CountZeroOrLessWritesNothing)
{
    float data[3] = {1.0f, -2.0f, 3.0f};
    const float src[3] = {4.0f, 5.0f, 6.0f};
    // The calls share data and none may change it, so one check after the loop covers both counts.
    for (int32_t count : {0, -1})
    {
        Body(YVectorKernels::NegateInPlace)(data, count);
        Body(YVectorKernels::FractionalPart)(data, src, count);
        Body(YVectorKernels::SubtractFromConstant)(data, src, count, 1.0f);
        Body(YVectorKernels::Clamp)(data, src, count, 0.0f, 1.0f);
        Body(YVectorKernels::OffsetThenScale)(data, src, count, 1.0f, 2.0f);
        Body(YVectorKernels::OffsetScaleClamp)(data, src, count, 1.0f, 2.0f, 0.0f, 1.0f);
        Body(YVectorKernels::ScaleThenOffset)(data, src, count, 2.0f, 1.0f);
    }
    EXPECT_EQ(data[0], 1.0f);
    EXPECT_EQ(data[1], -2.0f);
    EXPECT_EQ(data[2], 3.0f);
}

} // namespace
} // namespace corvale::test

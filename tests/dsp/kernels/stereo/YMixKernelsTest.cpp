/*
 * Compares the vector bodies of the mixing kernels with scalar formulas written out in the tests,
 * once per instruction set level supplied by the parameterised fixture. Most of the simple kernels
 * go through a table that pairs a call with its reference formula, while the ramped sum, the
 * allpass step and the Hermite taps have tests of their own. Expected values are computed before
 * the kernel runs, because many calls overwrite one of their own inputs. Results must match
 * exactly where no rounding difference is allowed, and otherwise within a tolerance scaled by the
 * size of the terms.
 */
#include "dsp/kernels/YVectorKernels.h"
#include "dsp/kernels/stereo/YInterpolationKernels.h"

#include "dsp/KernelTestSupport.h"

#include <cmath>
#include <functional>
#include <vector>

namespace corvale::test
{
namespace
{

// Gives these tests a suite name of their own, since googletest instantiates parameters per
// fixture; the level under test arrives through GetParam().
class MixKernels : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(MixKernels);

// A mix kernel over up to five buffers: the destination d (also an input where the kernel reads
// it) and the inputs x, y, u, v (u and v are per-sample weights or positions).
struct MixCase
{
    const char* name;
    // Also bounds the aliasing loop: with 2, the destination stands in for x and then y. The
    // destination is not counted, even where the kernel reads it.
    int inputs; // how many of x, y, u, v the kernel reads
    // Takes all four input pointers whatever the kernel needs, so one loop can drive every case; a
    // lambda leaves the unused ones unnamed.
    std::function<void(int32_t level, float* d, const float* x, const float* y, const float* u, const float* v,
                       int32_t count)>
        run;
    // Receives the values of one sample in the same slots as run, with d as it was before the
    // call.
    std::function<float(float d, float x, float y, float u, float v)> reference;
    // The magnitude of the terms, bounding the effect of a fused multiply-add; null when no body
    // fuses.
    std::function<float(float d, float x, float y, float u, float v)> scale;
};

// The gains appear as literals in the call, the reference and the scale, so a change to one must
// be made in all three. The grouping in a reference matters too: levels that do not fuse are
// compared exactly, and (x * 0.7f) * y can round differently from x * (0.7f * y).
const MixCase kMixCases[] = {
    {"AddScaledProduct", 2,
     [](int32_t level, float* d, const float* x, const float* y, const float*, const float*, int32_t n) {
         YVectorKernels::AddScaledProduct.BodyForLevel(level)(d, x, y, n, 0.7f);
     },
     [](float d, float x, float y, float, float) { return d + (x * 0.7f) * y; },
     [](float d, float x, float y, float, float) { return std::fabs(x * 0.7f * y) + std::fabs(d); }},
    {"WeightedSum", 2,
     [](int32_t level, float* d, const float* x, const float* y, const float*, const float*, int32_t n) {
         YVectorKernels::WeightedSum.BodyForLevel(level)(d, x, y, n, 0.3f, -0.6f);
     },
     [](float, float x, float y, float, float) { return x * 0.3f + y * -0.6f; },
     [](float, float x, float y, float, float) { return std::fabs(x * 0.3f) + std::fabs(y * 0.6f); }},
    {"WeightedSumInPlace", 1,
     [](int32_t level, float* d, const float* x, const float*, const float*, const float*, int32_t n) {
         YVectorKernels::WeightedSumInPlace.BodyForLevel(level)(d, x, n, 0.25f, 0.75f);
     },
     [](float d, float x, float, float, float) { return d * 0.25f + x * 0.75f; },
     [](float d, float x, float, float, float) { return std::fabs(d * 0.25f) + std::fabs(x * 0.75f); }},
    {"WeightedSumPerSample", 4,
     [](int32_t level, float* d, const float* x, const float* y, const float* u, const float* v, int32_t n) {
         YVectorKernels::WeightedSumPerSample.BodyForLevel(level)(d, x, y, n, u, v);
     },
     [](float, float x, float y, float u, float v) { return x * u + y * v; },
     [](float, float x, float y, float u, float v) { return std::fabs(x * u) + std::fabs(y * v); }},
    {"WeightedSumPerSampleInPlace", 3,
     [](int32_t level, float* d, const float* x, const float* u, const float* v, const float*, int32_t n) {
         // The weights sit in the second and third slots here, since this kernel has no y. That
         // keeps its inputs contiguous, so a count of 3 makes the aliasing loop reach x, u and v.
         YVectorKernels::WeightedSumPerSampleInPlace.BodyForLevel(level)(d, x, n, u, v);
     },
     [](float d, float x, float u, float v, float) { return d * u + x * v; },
     [](float d, float x, float u, float v, float) { return std::fabs(d * u) + std::fabs(x * v); }},
    {"InterpolatePerSample", 3,
     [](int32_t level, float* d, const float* x, const float* y, const float* u, const float*, int32_t n) {
         YVectorKernels::InterpolatePerSample.BodyForLevel(level)(d, x, y, n, u);
     },
     [](float, float x, float y, float u, float) { return (y - x) * u + x; },
     [](float, float x, float y, float u, float) { return std::fabs((y - x) * u) + std::fabs(x); }},
    {"AddInPlace", 1,
     [](int32_t level, float* d, const float* x, const float*, const float*, const float*, int32_t n) {
         YVectorKernels::AddInPlace.BodyForLevel(level)(d, x, n);
     },
     [](float d, float x, float, float, float) { return d + x; }, nullptr},
};

// Each case with a separate destination and with the destination standing in for each input in
// turn (the kernel then reads and writes the same buffer).
TEST_P(MixKernels, MatchReferenceWithEveryAliasing)
{
    for (const MixCase& c : kMixCases)
    {
        SCOPED_TRACE(c.name);
        // A case without a scale is compared exactly at every level; the others are exact only
        // where Fused() is false, because a fused step skips one rounding.
        const bool exact = !c.scale || !Fused();
        ForEachShape([&](int32_t count, int32_t offset) {
            // The pass with -1 matches no input index, so it keeps the destination separate.
            for (int aliased = -1; aliased < c.inputs; ++aliased)
            {
                SCOPED_TRACE("destination aliases input " + std::to_string(aliased));
                GuardedBuffer d(count, offset);
                std::vector<GuardedBuffer> in;
                // Each input gets a different offset from the destination and from the other
                // inputs, so the buffers do not all share one placement.
                for (int k = 0; k < 4; ++k)
                    in.emplace_back(count, offset + k + 1);
                d.Random(30);
                for (int k = 0; k < 4; ++k)
                    in[k].Random(31 + k);
                // The destination takes over the input's values before the reference reads it. For
                // WeightedSumInPlace with x aliased, d and x are then equal and the expected value
                // is d * 0.25 + d * 0.75.
                if (aliased >= 0)
                    d.CopyFrom(in[aliased]);
                std::vector<float> want(count), scale(count);
                // Must finish before the run below, which overwrites d and, when aliased, an input
                // with it.
                for (int32_t i = 0; i < count; ++i)
                {
                    want[i] = c.reference(d[i], in[0][i], in[1][i], in[2][i], in[3][i]);
                    scale[i] = c.scale ? c.scale(d[i], in[0][i], in[1][i], in[2][i], in[3][i]) : 0.0f;
                }
                const float* inputs[4];
                // Only the aliased slot points at the destination; the others keep their own
                // buffers.
                for (int k = 0; k < 4; ++k)
                    inputs[k] = k == aliased ? d.data() : in[k].data();
                c.run(GetParam().level, d.data(), inputs[0], inputs[1], inputs[2], inputs[3], count);
                ExpectMatches(d.data(), want, exact, scale);
                EXPECT_TRUE(d.GuardsIntact());
            }
        });
        // A fatal assertion in a lambda or helper returns from that function only, so the test has
        // to stop the remaining cases itself.
        if (HasFatalFailure())
            return;
    }
}

// The allpass step gives the plain loop's bits at every level (no fused steps), in place on the
// input and out of place, across the vector widths and the elements left.
TEST_P(MixKernels, AllpassLineEqualsThePlainLoopBitForBit)
{
    const auto body = Body(YVectorKernels::AllpassLine);
    const float coefficient = -0.61f;
    const float decay = 0.937f;
    ForEachShape([&](int32_t count, int32_t offset) {
        for (bool inPlace : {false, true})
        {
            GuardedBuffer line(count, offset);
            // Offset differently from the line and the output, so the out-of-place call works on
            // buffers that are not placed alike.
            GuardedBuffer input(count, (offset + 1) % 4);
            GuardedBuffer output(count, offset);
            line.Random(5);
            input.Random(6);
            std::vector<float> wantLine(static_cast<size_t>(count));
            std::vector<float> wantOutput(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
            {
                const float d = line[i] * decay;
                const float h = input[i] - coefficient * d;
                wantOutput[size_t(i)] = coefficient * h + d;
                wantLine[size_t(i)] = h;
            }
            float* out = inPlace ? input.data() : output.data();
            body(line.data(), input.data(), out, count, coefficient, decay);
            for (int32_t i = 0; i < count; ++i)
            {
                ASSERT_EQ(out[i], wantOutput[size_t(i)]) << i;
                ASSERT_EQ(line[i], wantLine[size_t(i)]) << i;
            }
            EXPECT_TRUE(line.GuardsIntact() && input.GuardsIntact() && output.GuardsIntact());
        }
    });
}

// The Hermite interpolation of a run of taps gives the plain expression's bits at every level (no
// fused steps), across the vector widths and the elements left, with fractions over [0, 1).
TEST_P(MixKernels, HermiteTapsEqualsThePlainExpressionBitForBit)
{
    const auto body = Body(YInterpolationKernels::HermiteTaps);
    // Passes through y0 at f = 0 and reaches y1 at f = 1, with ym1 and y2 shaping the slope. The
    // nesting is part of the expectation: an algebraically equal regrouping may round differently
    // and break the exact comparison.
    const auto hermite = [](float ym1, float y0, float y1, float y2, float f) {
        return y0 + f * ((y1 - ym1) * 0.5f +
                         f * (2.0f * y1 + ym1 + (-5.0f * y0 - y2 + f * (y2 - ym1 + 3.0f * (y0 - y1))) * 0.5f));
    };
    ForEachShape([&](int32_t count, int32_t offset) {
        // Output i reads taps i to i + 3, so the last output needs three taps beyond the count.
        GuardedBuffer taps(count + 3, (offset + 1) % 4);
        GuardedBuffer fractions(count, offset);
        GuardedBuffer output(count, offset);
        taps.Random(7);
        fractions.Random(8);
        // Keeps the fractional part of the magnitude: -1.25 becomes 0.25.
        for (int32_t i = 0; i < count; ++i)
            fractions[i] = std::fabs(fractions[i]) - std::floor(std::fabs(fractions[i]));
        body(output.data(), taps.data(), fractions.data(), count);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_EQ(output[i], hermite(taps[i], taps[i + 1], taps[i + 2], taps[i + 3], fractions[i])) << i;
        EXPECT_TRUE(taps.GuardsIntact() && fractions.GuardsIntact() && output.GuardsIntact());
    });
}

TEST_P(MixKernels, WeightedSumRampedMatchesReference)
{
    // The ramps run in opposite directions and change sign in blocks long enough: the second gain
    // is -0.005 at sample 15 and 0.008 at sample 16.
    const double startA = 0.9, stepA = -0.0071, startB = -0.2, stepB = 0.013;
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer a(count, offset), b(count, offset + 1), dst(count, offset + 2);
        a.Random(40);
        b.Random(41);
        std::vector<float> want(count), scale(count);
        // Each gain is derived from the sample index in double and rounded to float once, so no
        // error builds up along the ramp. The results are kept for both calls, the second of which
        // destroys a.
        for (int32_t i = 0; i < count; ++i)
        {
            const float gainA = static_cast<float>(startA + i * stepA);
            const float gainB = static_cast<float>(startB + i * stepB);
            want[i] = a[i] * gainA + b[i] * gainB;
            // The gains may round to neighbouring floats where the lanes' double values differ.
            scale[i] = 2.0f * (std::fabs(a[i] * gainA) + std::fabs(b[i] * gainB));
        }
        Body(YVectorKernels::WeightedSumRamped)(dst.data(), a.data(), b.data(), count, startA, stepA, startB, stepB);
        ExpectMatches(dst.data(), want, false, scale);
        // In place on the first source.
        Body(YVectorKernels::WeightedSumRamped)(a.data(), a.data(), b.data(), count, startA, stepA, startB, stepB);
        ExpectMatches(a.data(), want, false, scale);
        EXPECT_TRUE(a.GuardsIntact() && b.GuardsIntact() && dst.GuardsIntact());
    });
}

TEST_P(MixKernels, WeightedSumRampedWithoutStepsEqualsWeightedSum)
{
    // 77 leaves 1, 5 or 13 elements over after groups of 4, 8 or 16, so the agreement has to hold
    // for a remainder as well.
    GuardedBuffer a(77, 1), b(77, 0), ramped(77, 0), constant(77, 3);
    a.Random(42);
    b.Random(43);
    Body(YVectorKernels::WeightedSumRamped)(ramped.data(), a.data(), b.data(), 77, 0.3, 0.0, 0.6, 0.0);
    Body(YVectorKernels::WeightedSum)(constant.data(), a.data(), b.data(), 77, 0.3f, 0.6f);
    // Exact even at fusing levels: both kernels must round the same way, and the double gains 0.3
    // and 0.6 must become the floats 0.3f and 0.6f.
    ExpectMatches(ramped.data(), constant.Values(), true);
}

TEST_P(MixKernels, WorkedExamples)
{
    // A crossfade over 1,024 samples from a to b.
    GuardedBuffer a(1024, 0), b(1024, 0), dst(1024, 0);
    a.Random(44);
    b.Random(45);
    // The step is a power of two, so the gains are exact: 1 and 0 at sample 0, then 1/1024 and
    // 1023/1024 at sample 1023. The fade stops one step short of b.
    Body(YVectorKernels::WeightedSumRamped)(dst.data(), a.data(), b.data(), 1024, 1.0, -1.0 / 1024, 0.0, 1.0 / 1024);
    EXPECT_EQ(dst[0], a[0]);
    EXPECT_NEAR(dst[1023], a[1023] / 1024 + b[1023] * 1023 / 1024, 4 * FLT_EPSILON);

    // Equal gains on one buffer return it up to rounding; gains 1 and 0 leave dst exactly.
    GuardedBuffer same(40, 1), other(40, 0);
    same.Random(46);
    other.Random(47);
    const std::vector<float> before = same.Values();
    // Source and destination are the same buffer, which is why the earlier values were saved.
    Body(YVectorKernels::WeightedSumInPlace)(same.data(), same.data(), 40, 0.25f, 0.75f);
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_NEAR(same[i], before[i], 2 * FLT_EPSILON * std::fabs(before[i]));
    same.CopyFrom(other);
    Body(YVectorKernels::WeightedSumInPlace)(same.data(), a.data(), 40, 1.0f, 0.0f);
    ExpectMatches(same.data(), other.Values(), true);

    // Position 0 yields a exactly.
    std::vector<float> zeros(40, 0.0f);
    // (b - a) * 0 + a is a only while b - a is finite; an infinite difference would give NaN.
    Body(YVectorKernels::InterpolatePerSample)(dst.data(), a.data(), b.data(), 40, zeros.data());
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(dst[i], a[i]);

    // AddInPlace on one buffer doubles it; AddScaledProduct with gain 0 leaves dst.
    same.CopyFrom(other);
    Body(YVectorKernels::AddInPlace)(same.data(), same.data(), 40);
    // Adding a float to itself only raises its exponent, so equality can be demanded.
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(same[i], 2.0f * other[i]);
    same.CopyFrom(other);
    // The zero gain makes the product zero for finite sources; an infinite source would turn it
    // into NaN.
    Body(YVectorKernels::AddScaledProduct)(same.data(), a.data(), a.data(), 40, 0.0f);
    ExpectMatches(same.data(), other.Values(), true);
}

TEST_P(MixKernels, CountZeroOrLessWritesNothing)
{
    float dst[3] = {1.0f, 2.0f, 3.0f};
    const float src[3] = {4.0f, 5.0f, 6.0f};
    // The negative count must behave as an empty block. Read as unsigned it would be huge and run
    // far past these three-element arrays.
    for (int32_t count : {0, -5})
    {
        Body(YVectorKernels::AddScaledProduct)(dst, src, src, count, 1.0f);
        Body(YVectorKernels::WeightedSum)(dst, src, src, count, 1.0f, 1.0f);
        Body(YVectorKernels::WeightedSumInPlace)(dst, src, count, 1.0f, 1.0f);
        Body(YVectorKernels::WeightedSumPerSample)(dst, src, src, count, src, src);
        Body(YVectorKernels::WeightedSumPerSampleInPlace)(dst, src, count, src, src);
        Body(YVectorKernels::WeightedSumRamped)(dst, src, src, count, 1.0, 0.0, 1.0, 0.0);
        Body(YVectorKernels::InterpolatePerSample)(dst, src, src, count, src);
        Body(YVectorKernels::AddInPlace)(dst, src, count);
    }
    // Checked once after all calls, since nothing may have changed dst under either count.
    EXPECT_EQ(dst[0], 1.0f);
    EXPECT_EQ(dst[1], 2.0f);
    EXPECT_EQ(dst[2], 3.0f);
}

} // namespace
} // namespace corvale::test

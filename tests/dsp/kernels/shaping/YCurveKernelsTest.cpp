/*
 * Checks the curve segment kernels against plain scalar formulas, and the vector power and sine
 * underneath them against the C runtime. A table pairs each curve kind with its field values, its
 * kernel pointers and a reference function; the parameterised tests walk that table, pass the same
 * fields to kernel and reference, and compare value by value. The later tests skip the table and
 * call the math layer directly: how a count splits into blocks, the accuracy of the emulated
 * lanes, special inputs, and native code against emulated code. The tests share no mutable state,
 * and random inputs use fixed seeds, so a failure repeats.
 */
#include "dsp/KernelTestSupport.h"

#include "dsp/kernels/shaping/YCurveKernels.h"
#include "dsp/kernels/shaping/YCurveMath.h"

#include <cmath>
#include <functional>
#include <vector>

namespace corvale::test
{
namespace curve_kernels_test
{
namespace
{

using RampF32 = YKernelEntry<YVectorKernels::SegmentRampF32Kernel>;
using RampF64 = YKernelEntry<YVectorKernels::SegmentRampF64Kernel>;
using BufferF32 = YKernelEntry<YVectorKernels::SegmentBufferF32Kernel>;
using BufferF64 = YKernelEntry<YVectorKernels::SegmentBufferF64Kernel>;

constexpr double kPi = 3.14159265358979323846;

// Truncates toward zero, so 3.9 gives 3 and -0.2 gives 0. The range test comes first because
// casting NaN, an infinity or a value of 2^31 or more to int32_t is undefined in C++; those give
// INT32_MIN, the result the x86 truncating conversions produce.
int32_t Trunc32(double v)
{
    return std::isfinite(v) && std::fabs(v) < 2147483648.0 ? static_cast<int32_t>(v) : INT32_MIN;
}

// One segment kind over [0.1, 0.9]: its fields, its kernels and a scalar reference of its
// formula. single: the float kernels compute in single precision (x and fields rounded to float).
struct CurveCase
{
    const char* name;
    // The layout differs per kind, and the references index it by position. Several kinds hold
    // slots their reference never reads, such as f[0] of Linear, Stairs, Saw and Sines, so a new
    // entry must keep the kernel's positions even where the formula ignores one.
    std::vector<double> fields;
    // The two ramp pointers are null together for the pair kinds, which have only buffer forms;
    // test for null before calling Body on them.
    RampF32* rampF32;
    RampF64* rampF64;
    BufferF32* bufferF32;
    BufferF64* bufferF64;
    // When false, the float kernels are compared with the formula evaluated in double, and only
    // the wider float tolerance applies.
    bool single;
    // The formula in the precision of the form: float rounds x, fields and each step.
    std::function<double(const double* f, double x, bool asFloat)> reference;
};

// Computes base f[2] plus amplitude f[3] times 1 - (1 - u^e)^(1/e), with u = (x + f[0]) * f[1], e
// in f[4] and its reciprocal in f[5]. With the Power fields at x = 0.5, u is 0.5, u^2.5 about
// 0.177, and the result about 0.245.
double PowerReference(const double* f, double x, bool asFloat)
{
    if (asFloat)
    {
        const float u = (float(x) + float(f[0])) * float(f[1]);
        const float p = std::pow(u, float(f[4]));
        // For u just above 1, p passes 1 and 1 - p turns negative, whose fractional power would be
        // NaN; the clamp gives q = 0 and so base + amplitude. The comparison is also false for a
        // NaN p, which therefore ends at the same value.
        const float q = 1.0f - p > 0.0f ? 1.0f - p : 0.0f;
        return (1.0f - std::pow(q, float(f[5]))) * float(f[3]) + float(f[2]);
    }
    const double p = std::pow((x + f[0]) * f[1], f[4]);
    const double q = 1.0 - p > 0.0 ? 1.0 - p : 0.0;
    return (1.0 - std::pow(q, f[5])) * f[3] + f[2];
}

// Evaluates a quartic in the shifted variable u, always in double. With the Quartic fields at x =
// 0.6, u is 0.5 and the result is 0.25 * 0.5 + 0.35 = 0.475.
double QuarticReference(const double* f, double x)
{
    const double u = x + f[0];
    return u * u * (f[1] * u * u + f[2] * u + f[3]) + (f[4] * u + f[5]);
}

// Returns the table by value; a range-for over the call keeps it alive for the whole loop, so
// pointers into fields stay valid there. In the pair kinds, f[12] is the split: x below it uses
// the first six fields, x at or above it the six from f + 6. The QuarticPair halves do not meet at
// 0.5 (0.4256 against 0.5), so taking the wrong half there shows up as an error.
std::vector<CurveCase> Cases()
{
    using K = YVectorKernels;
    const double inverseE = 1.0 / 1.7;
    return {
        {"Linear", {0.9, 0.125, 0.75}, &K::SegmentLinearRampF32, &K::SegmentLinearRampF64, &K::SegmentLinearBufferF32,
         &K::SegmentLinearBufferF64, false,
         [](const double* f, double x, bool asFloat) {
             return asFloat ? double(float(x) * float(f[2]) + float(f[1])) : x * f[2] + f[1];
         }},
        {"Quadratic", {0.7, -0.3, 0.25}, &K::SegmentQuadraticRampF32, &K::SegmentQuadraticRampF64,
         &K::SegmentQuadraticBufferF32, &K::SegmentQuadraticBufferF64, true,
         [](const double* f, double x, bool asFloat) {
             if (asFloat)
                 return double((float(f[0]) * float(x) + float(f[1])) * float(x) + float(f[2]));
             return (f[0] * x + f[1]) * x + f[2];
         }},
        {"QuadraticBezier", {-0.8, 1.4, 0.2, 0.0, 1.5, 0.4, -0.4, -2.5}, &K::SegmentQuadraticBezierRampF32,
         &K::SegmentQuadraticBezierRampF64, &K::SegmentQuadraticBezierBufferF32, &K::SegmentQuadraticBezierBufferF64,
         false,
         [](const double* f, double x, bool) {
             // Recovers the curve parameter s from x by a square root, then evaluates a quadratic
             // in s. At x = 0.6 the radicand is 0.16, s = 0.4 * -2.5 + 1.5 = 0.5, and the value is
             // 0.7. The max keeps a radicand that falls below 0 from giving NaN.
             const double s = std::sqrt(std::max(x * f[6] + f[5], 0.0)) * f[7] + f[4];
             return (f[0] * s + f[1]) * s + f[2];
         }},
        {"Cubic", {0.5, -0.7, 0.3, 0.1}, &K::SegmentCubicRampF32, &K::SegmentCubicRampF64, &K::SegmentCubicBufferF32,
         &K::SegmentCubicBufferF64, false,
         [](const double* f, double x, bool) { return ((f[0] * x + f[1]) * x + f[2]) * x + f[3]; }},
        {"Quartic", {-0.1, 2.0, -1.0, 0.5, 0.3, 0.2}, &K::SegmentQuarticRampF32, &K::SegmentQuarticRampF64,
         &K::SegmentQuarticBufferF32, &K::SegmentQuarticBufferF64, false,
         [](const double* f, double x, bool) { return QuarticReference(f, x); }},
        {"QuarticPair",
         {-0.1, 1.0, 0.0, 0.0, 0.5, 0.2, -0.5, -1.0, 0.5, 0.2, 0.1, 0.5, 0.5},
         nullptr, nullptr, &K::SegmentQuarticPairBufferF32, &K::SegmentQuarticPairBufferF64, false,
         [](const double* f, double x, bool) { return QuarticReference(x < f[12] ? f : f + 6, x); }},
        {"Power", {-0.1, 1.25, 0.2, 0.6, 2.5, 0.4}, &K::SegmentPowerRampF32, &K::SegmentPowerRampF64,
         &K::SegmentPowerBufferF32, &K::SegmentPowerBufferF64, true, PowerReference},
        {"PowerPair",
         {-0.1, 2.5, 0.2, 0.3, 1.7, inverseE, -0.5, 2.5, 0.5, 0.3, 0.6, 1.0 / 0.6, 0.5},
         nullptr, nullptr, &K::SegmentPowerPairBufferF32, &K::SegmentPowerPairBufferF64, false,
         [](const double* f, double x, bool) { return PowerReference(x < f[12] ? f : f + 6, x, false); }},
        {"Stairs", {0.9, 0.1, 0.2, 0.1, 10.0, 0.075}, &K::SegmentStairsRampF32, &K::SegmentStairsRampF64,
         &K::SegmentStairsBufferF32, &K::SegmentStairsBufferF64, true,
         [](const double* f, double x, bool asFloat) {
             // The step index has to come from the single-precision product: near a whole number,
             // float and double can truncate to different steps, and one step is 0.075, far beyond
             // the tolerance. At x = 0.55 the product is 4.5, so step 4 gives 4 * 0.075 + 0.2 =
             // 0.5.
             if (asFloat)
                 return double(float(Trunc32((float(x) - float(f[1])) * float(f[4]))) * float(f[5]) + float(f[2]));
             return Trunc32((x - f[1]) * f[4]) * f[5] + f[2];
         }},
        {"Pulses", {0.9, 0.1, 0.8, 0.2, 0.05, 20.0}, &K::SegmentPulsesRampF32, &K::SegmentPulsesRampF64,
         &K::SegmentPulsesBufferF32, &K::SegmentPulsesBufferF64, true,
         [](const double* f, double x, bool asFloat) {
             // The parity of the truncated pulse number picks the level: even gives f[2], odd
             // gives f[3]. At x = 0.17 the product is 1.4, so pulse 1 gives 0.2.
             const int32_t k = asFloat ? Trunc32((float(x) - float(f[1])) * float(f[5])) : Trunc32((x - f[1]) * f[5]);
             return asFloat ? double(float((k & 1) != 0 ? f[3] : f[2])) : ((k & 1) != 0 ? f[3] : f[2]);
         }},
        {"Saw", {0.9, 0.1, 0.2, 0.6, 5.0}, &K::SegmentSawRampF32, &K::SegmentSawRampF64, &K::SegmentSawBufferF32,
         &K::SegmentSawBufferF64, true,
         [](const double* f, double x, bool asFloat) {
             if (asFloat)
             {
                 // The fractional part of t climbs from 0 towards 1 in each tooth and drops back
                 // at whole numbers. At x = 0.4, t is 1.5 and the value is 0.5 * 0.6 + 0.2 = 0.5.
                 const float t = (float(x) - float(f[1])) * float(f[4]);
                 return double((t - std::floor(t)) * float(f[3]) + float(f[2]));
             }
             const double t = (x - f[1]) * f[4];
             return (t - std::floor(t)) * f[3] + f[2];
         }},
        {"Triangles", {0.9, 0.1, 0.2, 0.6, 0.0, 4.5 / 0.8}, &K::SegmentTrianglesRampF32, &K::SegmentTrianglesRampF64,
         &K::SegmentTrianglesBufferF32, &K::SegmentTrianglesBufferF64, true,
         [](const double* f, double x, bool asFloat) {
             if (asFloat)
             {
                 // The folded fraction is 0 at whole t and 1 at half t. The rate 4.5 / 0.8 fits
                 // four and a half triangles into the segment, so it starts at the bottom, 0.2,
                 // and ends on a peak, 0.8.
                 const float t = (float(x) - float(f[1])) * float(f[5]);
                 return double((1.0f - std::fabs(2.0f * (t - std::floor(t)) - 1.0f)) * float(f[3]) + float(f[2]));
             }
             const double t = (x - f[1]) * f[5];
             return (1.0 - std::fabs(2.0 * (t - std::floor(t)) - 1.0)) * f[3] + f[2];
         }},
        {"Sines", {0.9, 0.1, 0.5, 0.3, 0.0, (2 * kPi * 3 - kPi) / 0.8}, &K::SegmentSinesRampF32,
         &K::SegmentSinesRampF64, &K::SegmentSinesBufferF32, &K::SegmentSinesBufferF64, true,
         [](const double* f, double x, bool asFloat) {
             // Shifting the phase by a quarter turn starts the wave at its minimum, 0.5 - 0.3 =
             // 0.2. The rate advances the phase by 5 pi over the width 0.8, so the segment ends at
             // the maximum, 0.8.
             if (asFloat)
                 return double(std::sin((float(x) - float(f[1])) * float(f[5]) - 1.5707964f) * float(f[3]) +
                               float(f[2]));
             return std::sin((x - f[1]) * f[5] - 1.5707963267948966) * f[3] + f[2];
         }},
    };
}

// Within the rounding of the form's precision (and the vector approximations' error).
void ExpectClose(double got, double want, bool asFloat, int32_t index)
{
    // Adding 1 to the magnitude makes the bound absolute near 0 and relative for large values; a
    // want of 0.5 allows 6e-6 in float. A failed ASSERT returns from this helper only, so the
    // calling loop goes on to the next value.
    const double tolerance = (asFloat ? 4e-6 : 1e-12) * (1.0 + std::fabs(want));
    ASSERT_NEAR(got, want, tolerance) << "value " << index;
}

// Sizes below, at and above 4, 8 and 16, plus mixed ones: 29 is 16 + 8 + 4 + 1, so a single count
// can pass through several block widths and the tail.
const int32_t kCounts[] = {1, 2, 3, 4, 5, 7, 8, 12, 15, 16, 17, 29, 31, 64, 100};

// Adds nothing to its base; it supplies the suite name that the TEST_P cases and the instantiation
// below must share.
class YCurveKernels : public KernelLevelTest
{
};

// Every body this processor runs against the scalar formula, for both forms, both precisions,
// counts around every block size and in-place buffers; nothing is written past the count.
TEST_P(YCurveKernels, EveryKindMatchesItsFormula)
{
    for (const CurveCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        const double* f = c.fields.data();
        for (int32_t count : kCounts)
        {
            SCOPED_TRACE(count);
            // Dyadic start and step: every ramp x is exact in float and double.
            const double start = 0.125;
            // This is 3/512, so the longest ramp ends at 0.125 + 99 * 3/512, about 0.705, still
            // inside the segment.
            const double step = 0.75 / 128;
            std::vector<double> xs(count);
            // Seeding with the count gives every kind the same inputs for a given size.
            std::mt19937 random(count);
            std::uniform_real_distribution<double> position(0.1, 0.9);
            // Each position is rounded to float before it is stored as double, so xs and xf hold
            // identical values and the float comparison measures the kernel's error, not a
            // difference in its input.
            for (double& x : xs)
                x = double(float(position(random)));
            std::vector<float> xf(xs.begin(), xs.end());

            GuardedBuffer out(count, 1);
            Body(*c.bufferF32)(f, out.data(), xf.data(), count);
            for (int32_t i = 0; i < count; ++i)
                ExpectClose(out[i], c.reference(f, xs[i], c.single), true, i);
            ASSERT_TRUE(out.GuardsIntact());
            // Input and output now share memory. The results must equal the separate-buffer run
            // exactly; a kernel that read an x again after storing over it would differ.
            std::vector<float> inPlace = xf;
            Body(*c.bufferF32)(f, inPlace.data(), inPlace.data(), count);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_EQ(inPlace[i], out[i]) << "in place, value " << i;

            // One extra slot holds -7 as a marker directly behind the last value; it must survive
            // the call.
            std::vector<double> outD(count + 1, -7.0);
            Body(*c.bufferF64)(f, outD.data(), xs.data(), count);
            for (int32_t i = 0; i < count; ++i)
                ExpectClose(outD[i], c.reference(f, xs[i], false), false, i);
            ASSERT_EQ(outD[count], -7.0);

            // The pair kinds stop here for this count, after their buffer checks.
            if (c.rampF32 == nullptr)
                continue;
            GuardedBuffer ramp(count, 0);
            Body(*c.rampF32)(f, ramp.data(), start, step, count);
            for (int32_t i = 0; i < count; ++i)
                ExpectClose(ramp[i], c.reference(f, start + i * step, c.single), true, i);
            ASSERT_TRUE(ramp.GuardsIntact());
            std::vector<double> rampD(count + 1, -7.0);
            Body(*c.rampF64)(f, rampD.data(), start, step, count);
            for (int32_t i = 0; i < count; ++i)
                ExpectClose(rampD[i], c.reference(f, start + i * step, false), false, i);
            ASSERT_EQ(rampD[count], -7.0);
        }
    }
}

// The inputs are valid positions and the curves give values below 1 for them, so any write would
// replace a 9 visibly. The negative counts catch a loop that only compares with zero or treats the
// count as unsigned.
TEST_P(YCurveKernels, CountOfZeroOrLessWritesNothing)
{
    for (const CurveCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        for (int32_t count : {0, -1, -100})
        {
            float x[4] = {0.5f, 0.5f, 0.5f, 0.5f};
            float out[4] = {9.0f, 9.0f, 9.0f, 9.0f};
            double xd[4] = {0.5, 0.5, 0.5, 0.5};
            double outD[4] = {9.0, 9.0, 9.0, 9.0};
            Body(*c.bufferF32)(c.fields.data(), out, x, count);
            Body(*c.bufferF64)(c.fields.data(), outD, xd, count);
            if (c.rampF32 != nullptr)
            {
                Body(*c.rampF32)(c.fields.data(), out, 0.2, 0.01, count);
                Body(*c.rampF64)(c.fields.data(), outD, 0.2, 0.01, count);
            }
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_EQ(out[i], 9.0f);
                EXPECT_EQ(outD[i], 9.0);
            }
        }
    }
}

// The kinds that fill first evaluate f(start) everywhere when the step is negligible; at 1e-10
// the ramp is filled normally.
TEST_P(YCurveKernels, NegligibleStepFillsWithTheValueAtStart)
{
    for (const CurveCase& c : Cases())
    {
        // The names are wrapped in std::string because comparing two const char pointers would
        // compare addresses, not text.
        if (std::string(c.name) != "Power" && std::string(c.name) != "Stairs" && std::string(c.name) != "Sines")
            continue;
        SCOPED_TRACE(c.name);
        const double start = 0.4;
        std::vector<double> out(20);
        // The step lies just under 1e-10. Exact equality is meaningful for Power and Sines: 19
        // such steps move x by about 1.7e-9, enough to change a double result if the ramp were
        // really evaluated.
        Body(*c.rampF64)(c.fields.data(), out.data(), start, 9e-11, 20);
        for (double v : out)
            EXPECT_EQ(v, out[0]);
        ExpectClose(out[0], c.reference(c.fields.data(), start, false), false, 0);
        // Stairs is left out because all 20 positions lie on the same step even in a normally
        // filled ramp, so its first and last values would be equal anyway.
        if (std::string(c.name) != "Stairs")
        {
            Body(*c.rampF64)(c.fields.data(), out.data(), start, 1e-10, 20);
            EXPECT_NE(out[0], out[19]);
        }
    }
}

// Values the formulas pin down exactly: whole steps, pulse parity, saw and triangle corners, the
// sine's start, a negative Bezier radicand, a power beyond 1 and the pair's split.
TEST_P(YCurveKernels, LandmarksOfTheKinds)
{
    using K = YVectorKernels;
    // One hand-computed point: a double buffer kernel, its fields, a single x and the value
    // expected there.
    struct Landmark
    {
        const char* name;
        BufferF64* kernel;
        std::vector<double> fields;
        double x;
        double want;
    };
    // Shared by the power landmark as exponent and, through 1 / e, as its reciprocal. At x = 1 +
    // 1e-9, u exceeds 1, the inner difference is clamped to 0, and the result is 0.25 + 0.5 = 0.75
    // instead of NaN.
    const double e = 2.5;
    // Stairs at 0.75 reaches 0.75 * 4 = 3, giving 3 * 0.1 + 0.2 = 0.5. Just below x0 the product
    // is -0.2, which truncates to step 0 and 0.2; rounding down would give step -1 and 0.1. The
    // Bezier radicand at 1.1 is -0.04, so s stays at 1.5 and the value is 0.5. At the split, x is
    // not below 0.5, so the second quartic answers with 2.
    const Landmark landmarks[] = {
        {"stairs at step 3", &K::SegmentStairsBufferF64, {1, 0.0, 0.2, 0.25, 4.0, 0.1}, 0.75, 0.5},
        {"stairs just below x0", &K::SegmentStairsBufferF64, {1, 0.5, 0.2, 0.25, 4.0, 0.1}, 0.45, 0.2},
        {"pulse 0", &K::SegmentPulsesBufferF64, {1, 0.0, 0.8, 0.2, 0.125, 8.0}, 0.0, 0.8},
        {"pulse 1", &K::SegmentPulsesBufferF64, {1, 0.0, 0.8, 0.2, 0.125, 8.0}, 0.125, 0.2},
        {"pulse 2", &K::SegmentPulsesBufferF64, {1, 0.0, 0.8, 0.2, 0.125, 8.0}, 0.25, 0.8},
        {"saw at a whole tooth", &K::SegmentSawBufferF64, {1, 0.0, 0.2, 0.6, 4.0}, 0.5, 0.2},
        {"triangle at a whole number", &K::SegmentTrianglesBufferF64, {1, 0.0, 0.2, 0.6, 0, 4.0}, 0.25, 0.2},
        {"triangle at a half number", &K::SegmentTrianglesBufferF64, {1, 0.0, 0.2, 0.6, 0, 4.0}, 0.125, 0.8},
        {"sines at x0", &K::SegmentSinesBufferF64, {1, 0.1, 0.5, 0.3, 0, 10.0}, 0.1, 0.2},
        {"bezier radicand below 0", &K::SegmentQuadraticBezierBufferF64,
         {-0.8, 1.4, 0.2, 0.0, 1.5, 0.4, -0.4, -2.5}, 1.1, (-0.8 * 1.5 + 1.4) * 1.5 + 0.2},
        {"power beyond its end", &K::SegmentPowerBufferF64, {0.0, 1.0, 0.25, 0.5, e, 1 / e}, 1.0 + 1e-9, 0.75},
        {"quartic pair at the split", &K::SegmentQuarticPairBufferF64,
         {0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 0, 2.0, 0.5}, 0.5, 2.0},
    };
    for (const Landmark& l : landmarks)
    {
        SCOPED_TRACE(l.name);
        // Whole vector blocks as well as the tail: 17 copies of the same x.
        std::vector<double> xs(17, l.x);
        std::vector<double> out(17);
        Body(*l.kernel)(l.fields.data(), out.data(), xs.data(), 17);
        for (double v : out)
            EXPECT_NEAR(v, l.want, 1e-12);
    }
}

// The power kernels give exactly base at u = 0 and base + amplitude at u = 1, in the vector
// blocks as in the tail; a subnormal u counts as 0.
TEST_P(YCurveKernels, PowerIsExactAtTheEnds)
{
    // Base, amplitude and their sum are exact in binary, so the comparisons can use equality. The
    // inexact 1/3 does no harm, because it is only applied to 0 and 1 at the two ends.
    const double fields[6] = {0.0, 1.0, 0.25, 0.5, 3.0, 1.0 / 3.0};
    for (int32_t count : {1, 5, 12, 29})
    {
        SCOPED_TRACE(count);
        // 1e-310 lies below the smallest normal double, about 2.2e-308. Its cube underflows to 0
        // in the runtime as well, so blocks and tail must agree on the base value.
        std::vector<double> zeros(count, 0.0), ones(count, 1.0), tiny(count, 1e-310), out(count);
        Body(YVectorKernels::SegmentPowerBufferF64)(fields, out.data(), zeros.data(), count);
        for (double v : out)
            EXPECT_EQ(v, 0.25);
        Body(YVectorKernels::SegmentPowerBufferF64)(fields, out.data(), tiny.data(), count);
        for (double v : out)
            EXPECT_EQ(v, 0.25);
        Body(YVectorKernels::SegmentPowerBufferF64)(fields, out.data(), ones.data(), count);
        for (double v : out)
            EXPECT_EQ(v, 0.75);
        std::vector<float> zerosF(count, 0.0f), onesF(count, 1.0f), outF(count);
        Body(YVectorKernels::SegmentPowerBufferF32)(fields, outF.data(), zerosF.data(), count);
        for (float v : outF)
            EXPECT_EQ(v, 0.25f);
        Body(YVectorKernels::SegmentPowerBufferF32)(fields, outF.data(), onesF.data(), count);
        for (float v : outF)
            EXPECT_EQ(v, 0.75f);
    }
}

// The TEST_P cases above run only through this instantiation; the TEST cases below take no
// parameter.
CORVALE_INSTANTIATE_KERNEL_LEVELS(YCurveKernels);

// The power and sines mappings split their values into whole vector blocks and a runtime tail:
// AVX2 floats 8 while 8 remain, then one 4; AVX-512 floats 16, then at most one 8 and one 4;
// doubles likewise at half the widths, ending with one value.
TEST(YCurveMath, BlockSplitOfThePowerAndSinesMappings)
{
    // The expected block widths, in order, for three splits. tail4 is the remainder of both float
    // splits, whose narrowest block is 4; tail2 is that of the double split, which goes down to 2.
    struct Case
    {
        int32_t count;
        std::vector<int> avx2Float;
        std::vector<int> avx512Float;
        std::vector<int> avx512Double;
        int tail4;
        int tail2;
    };
    // For 29, widths 8 and 4 take 8, 8, 8, leave 5, then take 4 and leave 1. Starting at 16 gives
    // 16, 8, 4 and the same single tail value.
    const Case cases[] = {
        {3, {}, {}, {2}, 3, 1},
        {5, {4}, {4}, {4}, 1, 1},
        {12, {8, 4}, {8, 4}, {8, 4}, 0, 0},
        {29, {8, 8, 8, 4}, {16, 8, 4}, {8, 8, 8, 4}, 1, 1},
        {1, {}, {}, {}, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        // Runs one split with recording callbacks. Each index must equal the number of elements
        // covered so far, which rules out gaps, overlaps and reordering; the final check on
        // covered rules out a missing or extra end.
        auto run = [&](auto split) {
            std::vector<int> blocks;
            int tail = 0;
            int32_t covered = 0;
            split(
                c.count,
                [&](auto width, int32_t i) {
                    EXPECT_EQ(i, covered);
                    blocks.push_back(width.value);
                    covered += width.value;
                },
                [&](int32_t i) {
                    EXPECT_EQ(i, covered);
                    ++covered;
                    ++tail;
                });
            EXPECT_EQ(covered, c.count);
            return std::pair{blocks, tail};
        };
        // A function template cannot be passed as an argument without fixing its types, so a
        // lambda sets the widths and forwards the callbacks.
        auto [avx2, avx2Tail] = run([](int32_t n, auto&& b, auto&& t) { curve::SplitCurveBlocks<8, 4>(n, b, t); });
        EXPECT_EQ(avx2, c.avx2Float);
        EXPECT_EQ(avx2Tail, c.tail4);
        auto [avx512, avx512Tail] =
            run([](int32_t n, auto&& b, auto&& t) { curve::SplitCurveBlocks<16, 8, 4>(n, b, t); });
        EXPECT_EQ(avx512, c.avx512Float);
        EXPECT_EQ(avx512Tail, c.tail4);
        auto [doubles, doublesTail] =
            run([](int32_t n, auto&& b, auto&& t) { curve::SplitCurveBlocks<8, 4, 2>(n, b, t); });
        EXPECT_EQ(doubles, c.avx512Double);
        EXPECT_EQ(doublesTail, c.tail2);
    }
}

// The vector power and sine, on scalar-emulated 16- and 8-lane vectors, against the runtime.
TEST(YCurveMath, VectorPowerAndSineFollowTheRuntime)
{
    using curve::EmulatedCurveOps;
    using VF = curve::Vec<float, 16>;
    using VD = curve::Vec<double, 8>;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 200; ++round)
    {
        VF xf, yf, wf;
        VD xd, yd, wd;
        for (int k = 0; k < 16; ++k)
        {
            // Bases span 0 to 1.5, exponents 0.05 to 8.05 and phases -100 to 100, so the sine
            // argument is reduced over many periods of either sign.
            xf[k] = float(unit(random) * 1.5);
            yf[k] = float(0.05 + unit(random) * 8);
            wf[k] = float((unit(random) - 0.5) * 200);
        }
        for (int k = 0; k < 8; ++k)
        {
            xd[k] = unit(random) * 1.5;
            yd[k] = 0.05 + unit(random) * 8;
            wd[k] = (unit(random) - 0.5) * 200;
        }
        const VF pf = curve::CurvePowF<EmulatedCurveOps>(xf, yf);
        const VF sf = curve::CurveSinF<EmulatedCurveOps>(wf);
        const VD pd = curve::CurvePowD<EmulatedCurveOps>(xd, yd);
        const VD sd = curve::CurveSinD<EmulatedCurveOps>(wd);
        for (int k = 0; k < 16; ++k)
        {
            // The reference starts from the already rounded float lanes, so input rounding is not
            // counted as error. The power bound is relative, with a tiny floor for a result of 0;
            // the sine bound is absolute, since a relative one would be too strict near its zeros.
            const double want = std::pow(double(xf[k]), double(yf[k]));
            ASSERT_NEAR(pf[k], want, 2e-5 * want + 1e-30) << xf[k] << "^" << yf[k];
            ASSERT_NEAR(sf[k], std::sin(double(wf[k])), 5e-7) << wf[k];
        }
        for (int k = 0; k < 8; ++k)
        {
            const double want = std::pow(xd[k], yd[k]);
            ASSERT_NEAR(pd[k], want, 5e-14 * want + 1e-300) << xd[k] << "^" << yd[k];
            ASSERT_NEAR(sd[k], std::sin(wd[k]), 4e-16) << wd[k];
        }
    }
}

TEST(YCurveMath, SpecialLanesOfThePowerAndSine)
{
    using curve::EmulatedCurveOps;
    using VF = curve::Vec<float, 8>;
    using VD = curve::Vec<double, 8>;
    // Ordinary and special lanes share one vector, so handling one lane must not disturb its
    // neighbours. A subnormal base counts as 0, and a negative base with the fractional exponent
    // 2.5 gives NaN.
    const VF xf = {0.0f, 1.0f, 1e-40f, -0.0f, INFINITY, -1.0f, NAN, 2.0f};
    const VF pf = curve::CurvePowF<EmulatedCurveOps>(xf, curve::Splat<VF>(2.5f));
    EXPECT_EQ(pf[0], 0.0f);
    EXPECT_EQ(pf[1], 1.0f);
    EXPECT_EQ(pf[2], 0.0f);
    EXPECT_EQ(pf[3], 0.0f);
    EXPECT_EQ(pf[4], INFINITY);
    EXPECT_TRUE(std::isnan(pf[5]));
    EXPECT_TRUE(std::isnan(pf[6]));
    EXPECT_NEAR(pf[7], std::pow(2.0, 2.5), 1e-5);
    const VD xd = {0.0, 1.0, 1e-310, -0.0, INFINITY, -1.0, NAN, 2.0};
    const VD pd = curve::CurvePowD<EmulatedCurveOps>(xd, curve::Splat<VD>(2.5));
    EXPECT_EQ(pd[0], 0.0);
    EXPECT_EQ(pd[1], 1.0);
    EXPECT_EQ(pd[2], 0.0);
    EXPECT_EQ(pd[3], 0.0);
    EXPECT_EQ(pd[4], INFINITY);
    EXPECT_TRUE(std::isnan(pd[5]));
    EXPECT_TRUE(std::isnan(pd[6]));
    EXPECT_NEAR(pd[7], std::pow(2.0, 2.5), 1e-14);
    // A finite phase whose abs 4/pi reaches 2^31 gives a signed zero.
    const VF wf = {3e9f, -3e9f, 1.0f, 0, 0, 0, 0, 0};
    const VF sf = curve::CurveSinF<EmulatedCurveOps>(wf);
    // Equality treats -0 and +0 as the same, so the sign needs its own signbit checks.
    EXPECT_EQ(sf[0], 0.0f);
    EXPECT_FALSE(std::signbit(sf[0]));
    EXPECT_TRUE(std::signbit(sf[1]));
    EXPECT_NEAR(sf[2], std::sin(1.0), 1e-7);
    // -1.7e9 is itself within 2^31, but times 4/pi it is about -2.16e9, just past the limit of
    // 2147483648.
    const VD wd = {3e9, -1.7e9, 1.0, 0, 0, 0, 0, 0};
    const VD sd = curve::CurveSinD<EmulatedCurveOps>(wd);
    EXPECT_EQ(sd[0], 0.0);
    EXPECT_EQ(sd[1], 0.0);
    // Neighbouring doubles near sin(1) are about 1.1e-16 apart, so this bound in effect demands
    // the runtime's exact result.
    EXPECT_NEAR(sd[2], std::sin(1.0), 1e-16);
}

// The native AVX mappings: the vector blocks compute exactly what the emulated lanes compute,
// the tail exactly what the runtime formula gives.
template <int... Widths>
void ExpectNativeMapsMatch(void (*powerF32)(const float*, float*, const float*, int32_t),
                           void (*sinesF32)(const float*, float*, const float*, int32_t),
                           void (*powerF64)(const double*, double*, const double*, int32_t),
                           void (*sinesF64)(const double*, double*, const double*, int32_t))
{
    // The parameter order differs by precision for the sines: the float block is x0, rate, centre,
    // amplitude, while the double array keeps the segment's order without its first field, with
    // the rate last. The structs built in the loop must repeat the float values here.
    const float powerBlock[6] = {-0.1f, 1.25f, 0.2f, 0.6f, 2.5f, 0.4f};
    const float sinesBlock[4] = {0.1f, 23.0f, 0.5f, 0.3f};
    const double powerD[6] = {-0.1, 1.25, 0.2, 0.6, 2.5, 0.4};
    const double sinesD[5] = {0.1, 0.5, 0.3, 0.0, 23.0};
    for (int32_t count : {1, 3, 5, 12, 29, 63})
    {
        SCOPED_TRACE(count);
        std::vector<float> x(count);
        std::vector<double> xd(count);
        // The chained assignment computes in float and widens the result, so both precisions see
        // the same positions, from 0.1 up to just under 0.9.
        for (int32_t i = 0; i < count; ++i)
            xd[i] = x[i] = 0.1f + 0.8f * float(i) / float(count);
        std::vector<float> got(count), want(count);
        std::vector<double> gotD(count), wantD(count);
        const curve::CurvePowerBlockF32 pb{-0.1f, 1.25f, 0.2f, 0.6f, 2.5f, 0.4f};
        const curve::CurveSinesBlockF32 sb{0.1f, 23.0f, 0.5f, 0.3f};
        powerF32(powerBlock, got.data(), x.data(), count);
        curve::PowerCurveMapF32Over<curve::EmulatedCurveOps, Widths...>(pb, want.data(), x.data(), count);
        // Exact equality, not closeness: the emulated lanes must follow the native steps down to
        // each rounding.
        EXPECT_EQ(got, want);
        sinesF32(sinesBlock, got.data(), x.data(), count);
        curve::SinesCurveMapF32Over<curve::EmulatedCurveOps, Widths...>(sb, want.data(), x.data(), count);
        EXPECT_EQ(got, want);
        powerF64(powerD, gotD.data(), xd.data(), count);
        // Doubles are twice as wide as floats, so halving each width keeps the vector size in
        // bytes: 8, 4 becomes 4, 2.
        curve::PowerCurveMapF64Over<curve::EmulatedCurveOps, (Widths / 2)...>(powerD, wantD.data(), xd.data(), count);
        EXPECT_EQ(gotD, wantD);
        sinesF64(sinesD, gotD.data(), xd.data(), count);
        curve::SinesCurveMapF64Over<curve::EmulatedCurveOps, (Widths / 2)...>(sinesD, wantD.data(), xd.data(), count);
        EXPECT_EQ(gotD, wantD);
        // The tail comes from the runtime.
        const float u = (x[count - 1] + powerBlock[0]) * powerBlock[1];
        const float p = std::pow(u, powerBlock[4]);
        const float q = 1.0f - p > 0.0f ? 1.0f - p : 0.0f;
        // The narrowest float block is 4, so the last value belongs to the tail unless the count
        // is a multiple of 4. Among these counts only 12 is skipped.
        if (count % 4 != 0)
        {
            // The power mapping runs again because the sines call has overwritten got.
            powerF32(powerBlock, got.data(), x.data(), count);
            // The final multiply and add are fused, with one rounding; a separate product and sum
            // could differ in the last bit and fail the equality.
            EXPECT_EQ(got[count - 1], std::fma(1.0f - std::pow(q, powerBlock[5]), powerBlock[3], powerBlock[2]));
        }
    }
}

TEST(YCurveMath, NativeAvx2MappingsMatchTheEmulatedLanes)
{
    // The mappings are called by name here, so the test has to check the processor itself.
    // GTEST_SKIP returns before the call, which would otherwise execute unsupported instructions.
    if (ProcessorLevel() < kInstructionSetAVX2)
        GTEST_SKIP() << "this processor lacks AVX2 with FMA: the AVX2 mappings cannot run here";
    // The widths must repeat the mapping's own block split; otherwise an element could be computed
    // by a lane on one side and by the runtime tail on the other, and exact equality could fail.
    ExpectNativeMapsMatch<8, 4>(kernels::avx2::PowerCurveMapF32, kernels::avx2::SinesCurveMapF32,
                                kernels::avx2::PowerCurveMapF64, kernels::avx2::SinesCurveMapF64);
}

TEST(YCurveMath, NativeAvx512MappingsMatchTheEmulatedLanes)
{
    if (ProcessorLevel() < kInstructionSetAVX512)
        GTEST_SKIP() << "this processor lacks AVX-512: the AVX-512 mappings cannot run here";
    // These widths give the double mappings blocks of 8, 4 and 2 once halved, so a count of 3
    // already runs a vector block there while the float side is all tail.
    ExpectNativeMapsMatch<16, 8, 4>(kernels::avx512::PowerCurveMapF32, kernels::avx512::SinesCurveMapF32,
                                    kernels::avx512::PowerCurveMapF64, kernels::avx512::SinesCurveMapF64);
}

} // namespace
} // namespace curve_kernels_test
} // namespace corvale::test

/*
 * Checks the stereo width, width ramp and combined pan and width kernels against references
 * computed in double. ReferenceWidth turns a width into two coefficients, the tests use them to
 * fill the wanted values and scales in a StereoBlocks, and the kernel runs only after that because
 * it may overwrite what the reference reads. Arithmetic results are compared with a tolerance,
 * while the copying case of width 1 is compared exactly. The last test stands apart from the
 * per-level suite: it calls the kernels through their public entries and checks which body they
 * end up bound to.
 */
#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <cmath>
#include <limits>

namespace corvale::test
{
namespace
{

// Keeps the width tests in a suite of their own; all behaviour comes from KernelLevelTest.
class WidthKernels : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(WidthKernels);

// The direct and cross coefficients of a width, in double.
void ReferenceWidth(double width, bool powerPreserving, double& direct, double& cross)
{
    // The divisor makes direct² + cross² equal 1 at any width. At width 0 the factor is 0.5 /
    // sqrt(0.5), about 0.707, so both coefficients are 0.707 instead of 0.5. At widths 1 and -1
    // the root is 1 and the two modes agree.
    const double k = powerPreserving ? 0.5 / std::sqrt((width * width + 1.0) / 2.0) : 0.5;
    // Width 1 gives direct 1 and cross 0, width 0 gives equal coefficients and so the same signal
    // on both sides, and width -1 gives 0 and 1, which swaps the channels. Beyond 1 the cross
    // coefficient turns negative.
    direct = k * (1.0 + width);
    cross = k * (1.0 - width);
}

// Four blocks for one call, with the reference outputs filled by the caller.
struct StereoBlocks
{
    // For in-place runs out1 and out2 serve as the kernel's inputs too, while in1 and in2 keep the
    // original samples.
    GuardedBuffer in1, in2, out1, out2;
    std::vector<float> want1, want2, scale1, scale2;

    StereoBlocks(int32_t count, int32_t offset, bool inPlace)
        : in1(count, offset), in2(count, offset + 1), out1(count, offset + 2), out2(count, offset),
          want1(count), want2(count), scale1(count), scale2(count)
    {
        in1.Random(31);
        in2.Random(32);
        // The outputs start with random content, so a sample the kernel skips does not pass by
        // chance, and the adding mode has something to add to.
        out1.Random(33);
        out2.Random(34);
        if (inPlace)
        {
            // After this the outputs hold the inputs, so the same reference formula over in1 and
            // in2 serves both ways of calling.
            out1.CopyFrom(in1);
            out2.CopyFrom(in2);
        }
    }

    // Call this after the kernel, with want and scale filled for each sample. The guards of the
    // inputs are checked too, although the kernel should only read them.
    void Expect(bool exact)
    {
        ExpectMatches(out1.data(), want1, exact, scale1);
        ExpectMatches(out2.data(), want2, exact, scale2);
        EXPECT_TRUE(in1.GuardsIntact() && in2.GuardsIntact() && out1.GuardsIntact() && out2.GuardsIntact());
    }
};

TEST_P(WidthKernels, StereoWidthMatchesReference)
{
    const auto body = Body(YVectorKernels::StereoWidth);
    // The smallest float above 1 must still give a result within tolerance of the reference, right
    // beside the width that is treated as a plain copy.
    const float justAboveOne = std::nextafter(1.0f, 2.0f);
    for (float width : {0.0f, 0.5f, 2.0f, -1.0f, -0.3f, justAboveOne})
    {
        for (int32_t mode = 0; mode < 4; ++mode)
        {
            // Bit 0 selects power preservation and bit 1 in-place operation, so mode 3 is both
            // together.
            const bool powerPreserving = (mode & 1) != 0, inPlace = (mode & 2) != 0;
            SCOPED_TRACE("width " + std::to_string(width) + ", mode " + std::to_string(mode));
            double direct, cross;
            ReferenceWidth(width, powerPreserving, direct, cross);
            ForEachShape([&](int32_t count, int32_t offset) {
                StereoBlocks b(count, offset, inPlace);
                for (int32_t i = 0; i < count; ++i)
                {
                    b.want1[i] = static_cast<float>(b.in1[i] * direct + b.in2[i] * cross);
                    b.want2[i] = static_cast<float>(b.in1[i] * cross + b.in2[i] * direct);
                    // One scale serves both outputs and does not shrink when terms cancel. With
                    // inputs 3 and 1 at width 2 the coefficients are 1.5 and -0.5: the second
                    // output is 0, yet the scale is 2 * (3 + 1) * (1.5 + 0.5) = 16.
                    b.scale1[i] = b.scale2[i] =
                        2.0f * static_cast<float>((std::fabs(b.in1[i]) + std::fabs(b.in2[i])) *
                                                  (std::fabs(direct) + std::fabs(cross)));
                }
                // In place, each output pointer is passed again as the matching input, so the
                // kernel must load both inputs of a sample before storing either output.
                body(b.out1.data(), b.out2.data(), inPlace ? b.out1.data() : b.in1.data(),
                     inPlace ? b.out2.data() : b.in2.data(), count, width, powerPreserving);
                b.Expect(false);
            });
        }
    }
}

// Width exactly 1 (and NaN) copies bit for bit without arithmetic; in place it leaves the blocks
// alone.
TEST_P(WidthKernels, StereoWidthOfOneOnlyCopies)
{
    const auto body = Body(YVectorKernels::StereoWidth);
    for (float width : {1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        for (bool powerPreserving : {false, true})
        {
            ForEachShape([&](int32_t count, int32_t offset) {
                StereoBlocks b(count, offset, false);
                // Index 1 is written below, so blocks of one sample go without the special values.
                if (count > 1)
                {
                    // Arithmetic could lose these: adding +0 turns -0 into +0, and a flush-to-zero
                    // mode would drop the smallest denormal. A copy keeps both.
                    b.in1[0] = -0.0f;
                    b.in2[1] = std::numeric_limits<float>::denorm_min();
                }
                // Taken after the special values are planted, so they are part of what must come
                // back.
                b.want1 = b.in1.Values();
                b.want2 = b.in2.Values();
                body(b.out1.data(), b.out2.data(), b.in1.data(), b.in2.data(), count, width, powerPreserving);
                b.Expect(true);
                body(b.in1.data(), b.in2.data(), b.in1.data(), b.in2.data(), count, width, powerPreserving);
                ExpectMatches(b.in1.data(), b.want1, true);
                ExpectMatches(b.in2.data(), b.want2, true);
            });
        }
    }
}

TEST_P(WidthKernels, StereoWidthWorkedExamples)
{
    const auto body = Body(YVectorKernels::StereoWidth);
    const float in1[1] = {3.0f}, in2[1] = {1.0f};
    float out1[1], out2[1];
    // Width 0 averages the pair, (3 + 1) * 0.5 = 2 on both sides. The power-preserving form uses
    // 0.7071 in place of 0.5 and gives about 2.83.
    body(out1, out2, in1, in2, 1, 0.0f, false);
    EXPECT_EQ(out1[0], 2.0f);
    EXPECT_EQ(out2[0], 2.0f);
    body(out1, out2, in1, in2, 1, 0.0f, true);
    EXPECT_FLOAT_EQ(out1[0], 0.70710677f * 4.0f);
    EXPECT_FLOAT_EQ(out2[0], 0.70710677f * 4.0f);
    for (bool powerPreserving : {false, true})
    {
        // The factor is exactly 0.5 in both modes at width -1, so the swap is exact either way.
        body(out1, out2, in1, in2, 1, -1.0f, powerPreserving);
        EXPECT_EQ(out1[0], 1.0f);
        EXPECT_EQ(out2[0], 3.0f);
    }
    // Coefficients 1.5 and -0.5 give 1.5*3 - 0.5*1 = 4 and -0.5*3 + 1.5*1 = 0.
    body(out1, out2, in1, in2, 1, 2.0f, false);
    EXPECT_EQ(out1[0], 4.0f);
    EXPECT_EQ(out2[0], 0.0f);
    // Here the factor is 0.5 / sqrt(2.5) = 1 / sqrt(10), so the first output is (3*3 - 1*1) /
    // sqrt(10).
    body(out1, out2, in1, in2, 1, 2.0f, true);
    EXPECT_FLOAT_EQ(out1[0], 8.0f / std::sqrt(10.0f));
}

TEST_P(WidthKernels, StereoWidthRampMatchesReference)
{
    const auto body = Body(YVectorKernels::StereoWidthRamp);
    struct Ramp
    {
        double start, step;
    };
    // The ramps rise from 0, climb from below -1, stand still at width 1, and fall from above 1.
    for (const Ramp ramp : {Ramp{0.0, 0.1}, Ramp{-1.2, 0.07}, Ramp{1.0, 0.0}, Ramp{2.5, -0.05}})
    {
        for (int32_t mode = 0; mode < 4; ++mode)
        {
            const bool powerPreserving = (mode & 1) != 0, inPlace = (mode & 2) != 0;
            SCOPED_TRACE("start " + std::to_string(ramp.start) + ", mode " + std::to_string(mode));
            ForEachShape([&](int32_t count, int32_t offset) {
                StereoBlocks b(count, offset, inPlace);
                for (int32_t i = 0; i < count; ++i)
                {
                    double direct, cross;
                    // Sample i has width start + i * step, so the first sample uses start itself.
                    // Multiplying afresh keeps the reference free of the error a running sum would
                    // collect.
                    ReferenceWidth(ramp.start + i * ramp.step, powerPreserving, direct, cross);
                    b.want1[i] = static_cast<float>(b.in1[i] * direct + b.in2[i] * cross);
                    b.want2[i] = static_cast<float>(b.in1[i] * cross + b.in2[i] * direct);
                    b.scale1[i] = b.scale2[i] =
                        2.0f * static_cast<float>((std::fabs(b.in1[i]) + std::fabs(b.in2[i])) *
                                                  (std::fabs(direct) + std::fabs(cross)));
                }
                body(b.out1.data(), b.out2.data(), inPlace ? b.out1.data() : b.in1.data(),
                     inPlace ? b.out2.data() : b.in2.data(), count, ramp.start, ramp.step, powerPreserving);
                b.Expect(false);
            });
        }
    }

    // From 0 with step 0.1 over 11 samples the last sample is at width 1: the inputs come back.
    const float in1[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0.25f},
                in2[11] = {-1, 0, 1, 0, -1, 0, 1, 0, -1, 0, -0.5f};
    float out1[11], out2[11];
    for (bool powerPreserving : {false, true})
    {
        body(out1, out2, in1, in2, 11, 0.0, 0.1, powerPreserving);
        // A ramp one step behind would be at width 0.9 here and, without power preservation, give
        // 0.95*0.25 - 0.05*0.5 = 0.2125.
        EXPECT_FLOAT_EQ(out1[10], 0.25f);
        EXPECT_FLOAT_EQ(out2[10], -0.5f);
    }
}

TEST_P(WidthKernels, PanStereoWidthMatchesReferenceInEveryMode)
{
    const auto body = Body(YVectorKernels::PanStereoWidth);
    struct Setting
    {
        float gain, position, width;
    };
    for (const Setting s : {Setting{1.0f, 0.0f, 1.0f}, Setting{0.8f, 0.45f, 0.3f}, Setting{1.3f, -0.7f, 1.6f},
                            Setting{0.5f, 1.0f, 0.0f}, Setting{2.0f, -1.0f, -1.0f}})
    {
        double direct, cross;
        // The pan kernel has no flag for the mode: its width stage is held to the power-preserving
        // coefficients.
        ReferenceWidth(s.width, true, direct, cross);
        const double a = s.gain, p = s.position;
        // The first digit names the input and the second the output. Moving right leaves the
        // second input at full gain and shifts part of the first across: gain 0.8 at position 0.45
        // gives p11 = 0.44, p12 = 0.36, p22 = 0.8 and p21 = 0. Negative positions mirror this.
        const double p11 = p >= 0 ? (1 - p) * a : a, p21 = p >= 0 ? 0 : -p * a;
        const double p12 = p >= 0 ? p * a : 0, p22 = p >= 0 ? a : (1 + p) * a;
        // Width is applied first and panning second, folded into one 2x2 matrix. Each f sums the
        // two routes from an input to an output, through the direct and the cross coefficient.
        const double f11 = p11 * direct + p21 * cross, f21 = p11 * cross + p21 * direct;
        const double f12 = p12 * direct + p22 * cross, f22 = p12 * cross + p22 * direct;
        for (int32_t mode = 0; mode < 8; ++mode)
        {
            const bool add = (mode & 1) != 0, withGains = (mode & 2) != 0, inPlace = (mode & 4) != 0;
            SCOPED_TRACE("position " + std::to_string(s.position) + ", mode " + std::to_string(mode));
            ForEachShape([&](int32_t count, int32_t offset) {
                StereoBlocks b(count, offset, inPlace);
                GuardedBuffer gains(count, offset + 3);
                gains.Random(35, 0.0f, 1.5f);
                for (int32_t i = 0; i < count; ++i)
                {
                    const double g = withGains ? gains[i] : 1.0;
                    const double x1 = g * b.in1[i], x2 = g * b.in2[i];
                    // Read before the call, while the outputs still hold their old content. When
                    // adding in place that content is also the input, so the result is the input
                    // plus its panned version.
                    const double base1 = add ? b.out1[i] : 0.0, base2 = add ? b.out2[i] : 0.0;
                    b.want1[i] = static_cast<float>(base1 + x1 * f11 + x2 * f21);
                    b.want2[i] = static_cast<float>(base2 + x1 * f12 + x2 * f22);
                    b.scale1[i] = static_cast<float>(
                        2.0 * (std::fabs(base1) + std::fabs(x1 * f11) + std::fabs(x2 * f21)));
                    b.scale2[i] = static_cast<float>(
                        2.0 * (std::fabs(base2) + std::fabs(x1 * f12) + std::fabs(x2 * f22)));
                }
                // A null gains pointer stands for a gain of 1 on each sample.
                body(b.out1.data(), b.out2.data(), inPlace ? b.out1.data() : b.in1.data(),
                     inPlace ? b.out2.data() : b.in2.data(), count, s.gain, s.position, s.width, add,
                     withGains ? gains.data() : nullptr);
                b.Expect(false);
                EXPECT_TRUE(gains.GuardsIntact());
            });
        }
    }
}

TEST_P(WidthKernels, PanStereoWidthWorkedExamples)
{
    const auto body = Body(YVectorKernels::PanStereoWidth);
    const float in1[2] = {1.0f, -2.0f}, in2[2] = {4.0f, 0.5f};
    float out1[2], out2[2];
    // Width 1 at the centre passes the pair through.
    body(out1, out2, in1, in2, 2, 1.0f, 0.0f, 1.0f, false, nullptr);
    EXPECT_TRUE(out1[0] == 1.0f && out1[1] == -2.0f && out2[0] == 4.0f && out2[1] == 0.5f);
    // Half right at width 1, as PanStereo.
    body(out1, out2, in1, in2, 2, 1.0f, 0.5f, 1.0f, false, nullptr);
    // The first input splits evenly, 0.5 to each side, and the second output adds its own full
    // channel: 0.5 + 4 = 4.5.
    EXPECT_EQ(out1[0], 0.5f);
    EXPECT_EQ(out2[0], 4.5f);
    // A mono block in both inputs at width 0, fully right: 2 sqrt(2) A m into the second output.
    const float mono[2] = {1.0f, -0.5f};
    body(out1, out2, mono, mono, 2, 0.5f, 1.0f, 0.0f, false, nullptr);
    EXPECT_EQ(out1[0], 0.0f);
    // Width 0 turns equal inputs m into sqrt(2) * m on both sides. Fully right sums the two at
    // gain 0.5, giving 2 * sqrt(2) * 0.5 * 1 = sqrt(2).
    EXPECT_FLOAT_EQ(out2[0], std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(out2[1], -0.5f * std::sqrt(2.0f));
    // Zero gains: silence when writing, no change when adding.
    const float zeros[2] = {0.0f, 0.0f};
    out1[0] = out1[1] = out2[0] = out2[1] = 7.0f;
    body(out1, out2, in1, in2, 2, 1.0f, 0.3f, 0.5f, true, zeros);
    EXPECT_TRUE(out1[0] == 7.0f && out1[1] == 7.0f && out2[0] == 7.0f && out2[1] == 7.0f);
    // The outputs still hold 7 from the adding call, so zeros here show that they were
    // overwritten.
    body(out1, out2, in1, in2, 2, 1.0f, 0.3f, 0.5f, false, zeros);
    EXPECT_TRUE(out1[0] == 0.0f && out1[1] == 0.0f && out2[0] == 0.0f && out2[1] == 0.0f);
}

TEST_P(WidthKernels, CountZeroOrLessTouchesNothing)
{
    for (int32_t count : {0, -1, -9})
    {
        float out1[2] = {1.0f, 2.0f}, out2[2] = {3.0f, 4.0f};
        const float in[2] = {5.0f, 6.0f};
        for (bool flag : {false, true})
        {
            // Width 1 and width 0.5 are both tried, so the copying case has to respect an empty
            // count as well as the arithmetic one.
            Body(YVectorKernels::StereoWidth)(out1, out2, in, in, count, 1.0f, flag);
            Body(YVectorKernels::StereoWidth)(out1, out2, in, in, count, 0.5f, flag);
            Body(YVectorKernels::StereoWidthRamp)(out1, out2, in, in, count, 0.0, 0.1, flag);
            Body(YVectorKernels::PanStereoWidth)(out1, out2, in, in, count, 1.0f, 0.5f, 0.5f, flag, in);
        }
        EXPECT_TRUE(out1[0] == 1.0f && out1[1] == 2.0f && out2[0] == 3.0f && out2[1] == 4.0f);
    }
}

// A plain TEST, because the choice of body is left to the entries themselves and not to a level
// parameter.
TEST(WidthKernelEntries, BindAtFirstCallToTheProcessorsBody)
{
    const int32_t level = GetInstructionSetLevel();
    float a[2] = {1.0f, 2.0f}, b[2] = {3.0f, 4.0f};
    YVectorKernels::StereoWidth.ResetForTesting();
    // Width -1 in place swaps the blocks, so a becomes 3, 4 and b becomes 1, 2.
    YVectorKernels::StereoWidth(a, b, a, b, 2, -1.0f, false);
    EXPECT_EQ(a[0], 3.0f);
    EXPECT_EQ(b[0], 1.0f);
    // These two calls matter for the binding checked below; their output is not examined.
    YVectorKernels::StereoWidthRamp(a, b, a, b, 2, 0.5, 0.1, true);
    YVectorKernels::PanStereoWidth(a, b, a, b, 2, 1.0f, 0.0f, 1.0f, false, nullptr);
    EXPECT_EQ(YVectorKernels::StereoWidth.Get(), YVectorKernels::StereoWidth.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::StereoWidthRamp.Get(), YVectorKernels::StereoWidthRamp.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::PanStereoWidth.Get(), YVectorKernels::PanStereoWidth.BodyForLevel(level));
}

} // namespace
} // namespace corvale::test

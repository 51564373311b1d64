/*
 * Checks the four stereo panning kernels, with constant or ramped parameters and with or without a
 * law factor, at each instruction set level the fixture supplies. RunPan turns a kind and one
 * parameter set into the matching call, so the tests can loop over kinds. A double precision model
 * gives the expected values for random data, while hand-computed cases pin the centre, the
 * extremes, NaN and positions out of range. The last test uses the public entries instead of a
 * chosen level and checks which body they bind.
 */
#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <cmath>
#include <limits>

namespace corvale::test
{
namespace
{

// A separate fixture name keeps this suite's level instantiation apart from those of other kernel
// tests.
class PanoramaKernels : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(PanoramaKernels);

// Selects the kernel in RunPan. The numeric value shows up only in failure traces, where kind 0 is
// Constant and kind 3 is LawRamp.
enum class PanKind
{
    Constant,
    Ramp,
    Law,
    LawRamp
};

// The scalar parameters of one call; the constant kernels use the starts.
struct PanParameters
{
    // Sample i uses start + step * i for each pair. The tests fill this struct by position, so
    // reordering the fields would silently exchange parameters.
    float gainStart, gainStep, positionStart, positionStep, lawStart, lawStep;
};

// Calls the body of the kernel of this kind at the level.
void RunPan(int32_t level, PanKind kind, float* out1, float* out2, const float* in1, const float* in2,
            int32_t count, const PanParameters& p, bool add, const float* gains)
{
    // Kinds without a law drop both law fields, which matches the reference only while lawStart is
    // 1 and lawStep 0. The constant kinds drop the steps, so those must be 0 for the reference to
    // agree. A null gains pointer means no per-sample gains.
    switch (kind)
    {
    case PanKind::Constant:
        YVectorKernels::PanStereo.BodyForLevel(level)(out1, out2, in1, in2, count, p.gainStart,
                                                      p.positionStart, add, gains);
        break;
    case PanKind::Ramp:
        YVectorKernels::PanStereoRamp.BodyForLevel(level)(out1, out2, in1, in2, count, p.gainStart,
                                                          p.gainStep, p.positionStart, p.positionStep, add,
                                                          gains);
        break;
    case PanKind::Law:
        YVectorKernels::PanStereoLaw.BodyForLevel(level)(out1, out2, in1, in2, count, p.gainStart,
                                                         p.positionStart, p.lawStart, add, gains);
        break;
    case PanKind::LawRamp:
        YVectorKernels::PanStereoLawRamp.BodyForLevel(level)(out1, out2, in1, in2, count, p.gainStart,
                                                             p.gainStep, p.positionStart, p.positionStep,
                                                             p.lawStart, p.lawStep, add, gains);
        break;
    }
}

// The mix of one sample in double: the coefficient rows of the position's sign, times the law.
void ReferencePan(double a, double b, double gain, double position, double law, double& y1, double& y2,
                  double& magnitude)
{
    // The first digit names the input and the second the output: c21 is the share of the second
    // input that goes to the first output.
    double c11, c21, c12, c22;
    // Moving right fades the first input out of the first output and into the second, while the
    // second input stays put; moving left mirrors this. Both branches agree at 0, where each input
    // keeps its own side at full gain, so a ramp crosses the centre without a jump.
    if (position >= 0.0)
    {
        c11 = (1.0 - position) * gain;
        c21 = 0.0;
        c12 = position * gain;
        c22 = gain;
    }
    else
    {
        c11 = gain;
        c21 = -position * gain;
        c12 = 0.0;
        c22 = (1.0 + position) * gain;
    }
    // The factor is 1 at the centre and equals the law at either end. Law 0.8 gives 0.9 at
    // position 0.5 or -0.5.
    const double s = (law - 1.0) * std::fabs(position) + 1.0;
    y1 = (a * c11 + b * c21) * s;
    y2 = (a * c12 + b * c22) * s;
    // Bounds both outputs, since no coefficient exceeds the gain times 1 + |position|. It stays
    // large when terms cancel, where a tolerance taken from the result itself would be too tight.
    magnitude = (std::fabs(a) + std::fabs(b)) * std::fabs(gain) * (1.0 + std::fabs(position)) * std::fabs(s);
}

TEST_P(PanoramaKernels, EveryKernelAndModeMatchesReference)
{
    const int32_t level = GetParam().level;
    for (PanKind kind : {PanKind::Constant, PanKind::Ramp, PanKind::Law, PanKind::LawRamp})
    {
        const bool ramped = kind == PanKind::Ramp || kind == PanKind::LawRamp;
        const bool withLaw = kind == PanKind::Law || kind == PanKind::LawRamp;
        // Sets the position for the constant kinds only; the ramped kinds use their own sweep.
        // Both signs, both ends and the centre are covered.
        for (float position : {0.6f, -0.35f, 1.0f, -1.0f, 0.0f})
        {
            for (int32_t mode = 0; mode < 8; ++mode)
            {
                // The three bits give all combinations of the options: mode 5, for example, adds
                // in place without per-sample gains.
                const bool add = (mode & 1) != 0, withGains = (mode & 2) != 0, inPlace = (mode & 4) != 0;
                SCOPED_TRACE("kind " + std::to_string(static_cast<int>(kind)) + ", position " +
                             std::to_string(position) + ", mode " + std::to_string(mode));
                ForEachShape([&](int32_t count, int32_t offset) {
                    // Ramps sweep across the centre, so the rows switch inside the block.
                    const PanParameters p{0.8f,
                                          ramped ? -0.01f : 0.0f,
                                          ramped ? -0.9f : position,
                                          ramped ? 1.8f / static_cast<float>(count > 0 ? count : 1) : 0.0f,
                                          withLaw ? 0.5f : 1.0f,
                                          kind == PanKind::LawRamp ? 0.012f : 0.0f};
                    GuardedBuffer in1(count, offset), in2(count, offset + 1), out1(count, offset + 2),
                        out2(count, offset), gains(count, offset + 3);
                    in1.Random(21);
                    in2.Random(22);
                    out1.Random(23);
                    out2.Random(24);
                    gains.Random(25, 0.0f, 1.0f);
                    // In place, the outputs double as the kernel's inputs, while in1 and in2 keep
                    // a copy for the reference. In add mode the expected value is then the input
                    // plus its own mix.
                    if (inPlace)
                    {
                        out1.CopyFrom(in1);
                        out2.CopyFrom(in2);
                    }
                    std::vector<float> want1(count), want2(count), scale1(count), scale2(count);
                    // Reads the outputs before the call, because add mode needs their earlier
                    // contents.
                    for (int32_t i = 0; i < count; ++i)
                    {
                        // The per-sample gain scales both inputs ahead of the mix. The product of
                        // two floats is exact in double, so this step adds no error to the
                        // reference.
                        const double g = withGains ? gains[i] : 1.0;
                        double y1, y2, magnitude;
                        ReferencePan(g * in1[i], g * in2[i],
                                     p.gainStart + static_cast<double>(p.gainStep) * i,
                                     p.positionStart + static_cast<double>(p.positionStep) * i,
                                     p.lawStart + static_cast<double>(p.lawStep) * i, y1, y2, magnitude);
                        // The sum is formed in double and rounded to float once.
                        want1[i] = static_cast<float>(add ? out1[i] + y1 : y1);
                        want2[i] = static_cast<float>(add ? out2[i] + y2 : y2);
                        // Ramps accumulate float additions within a stage; 32 epsilons of the
                        // terms bound that and every fused rounding.
                        scale1[i] = 16.0f * static_cast<float>(std::fabs(add ? out1[i] : 0.0f) + magnitude);
                        scale2[i] = 16.0f * static_cast<float>(std::fabs(add ? out2[i] : 0.0f) + magnitude);
                    }
                    RunPan(level, kind, out1.data(), out2.data(), inPlace ? out1.data() : in1.data(),
                           inPlace ? out2.data() : in2.data(), count, p, add,
                           withGains ? gains.data() : nullptr);
                    ExpectMatches(out1.data(), want1, false, scale1);
                    ExpectMatches(out2.data(), want2, false, scale2);
                    EXPECT_TRUE(in1.GuardsIntact() && in2.GuardsIntact() && out1.GuardsIntact() &&
                                out2.GuardsIntact() && gains.GuardsIntact());
                });
            }
        }
    }
}

// out1 and out2 after one call of a constant kernel over two samples, written or added onto
// outputs that start at 10.
struct PanResult
{
    // Both outputs start at 10, so a sample the kernel skips in write mode does not pass for
    // silence.
    float out1[2];
    float out2[2];
};

PanResult Pan(int32_t level, PanKind kind, const float* in1, const float* in2, float gain, float position,
              float law = 1.0f, bool add = false)
{
    PanResult r{{10.0f, 10.0f}, {10.0f, 10.0f}};
    // All steps are 0 and no per-sample gains are passed, so both samples see the same gain,
    // position and law.
    RunPan(level, kind, r.out1, r.out2, in1, in2, 2, {gain, 0.0f, position, 0.0f, law, 0.0f}, add, nullptr);
    return r;
}

TEST_P(PanoramaKernels, WorkedExamples)
{
    const int32_t level = GetParam().level;
    // These inputs, with the gains, positions and laws of the exact checks below, are sums of few
    // powers of two. The results have no rounding error, so EXPECT_EQ holds at fusing levels too.
    const float in1[2] = {1.0f, -2.0f}, in2[2] = {4.0f, 0.5f};

    for (PanKind kind : {PanKind::Constant, PanKind::Law})
    {
        // The centre keeps each side with gain A; the law has no effect there.
        PanResult r = Pan(level, kind, in1, in2, 2.0f, 0.0f, 0.5f);
        EXPECT_EQ(r.out1[0], 2.0f);
        EXPECT_EQ(r.out1[1], -4.0f);
        EXPECT_EQ(r.out2[0], 8.0f);
        EXPECT_EQ(r.out2[1], 1.0f);
    }

    // Fully right: the first output silent (or kept in add mode), the second A (in1 + in2).
    PanResult r = Pan(level, PanKind::Constant, in1, in2, 2.0f, 1.0f);
    // At position 1 the first input's share of its own side is (1 - 1) * 2 = 0, and the second
    // output's second sample is 2 * (-2 + 0.5) = -3.
    EXPECT_EQ(r.out1[0], 0.0f);
    EXPECT_EQ(r.out2[0], 10.0f);
    EXPECT_EQ(r.out2[1], -3.0f);
    r = Pan(level, PanKind::Constant, in1, in2, 2.0f, 1.0f, 1.0f, true);
    EXPECT_EQ(r.out1[0], 10.0f);
    EXPECT_EQ(r.out1[1], 10.0f);
    EXPECT_EQ(r.out2[0], 20.0f);
    // Fully left mirrors this: the first output gets 2 * (1 + 4) = 10 and the second is
    // overwritten with 0.
    r = Pan(level, PanKind::Constant, in1, in2, 2.0f, -1.0f);
    EXPECT_EQ(r.out1[0], 10.0f);
    EXPECT_EQ(r.out2[0], 0.0f);
    // At full deflection the law applies completely, halving the 10 from above to 5.
    r = Pan(level, PanKind::Law, in1, in2, 2.0f, 1.0f, 0.5f);
    EXPECT_EQ(r.out1[0], 0.0f);
    EXPECT_EQ(r.out2[0], 5.0f);

    // Half right moves half of the first input across: 0.5 * 1 stays, and the second output
    // becomes 0.5 * 1 + 4.
    r = Pan(level, PanKind::Constant, in1, in2, 1.0f, 0.5f);
    EXPECT_EQ(r.out1[0], 0.5f);
    EXPECT_EQ(r.out2[0], 4.5f);
    // Half left moves half of the second input: 1 + 0.5 * 4 on the first output, with 0.5 * 4 left
    // on the second.
    r = Pan(level, PanKind::Constant, in1, in2, 1.0f, -0.5f);
    EXPECT_EQ(r.out1[0], 3.0f);
    EXPECT_EQ(r.out2[0], 2.0f);
    // Law 0.5 at half way: the factor is 0.75.
    r = Pan(level, PanKind::Law, in1, in2, 1.0f, 0.5f, 0.5f);
    EXPECT_EQ(r.out1[0], 0.375f);
    EXPECT_EQ(r.out2[0], 3.375f);

    // Outside [-1, 1] the position is used as it is.
    r = Pan(level, PanKind::Constant, in1, in2, 1.0f, 1.5f);
    // The coefficient 1 - 1.5 turns negative, so the first input comes through inverted at half
    // level; clamping to 1 would give 0 here.
    EXPECT_EQ(r.out1[0], -0.5f);

    // A mono source in both inputs with gain 0.5 is a linear mono panner.
    const float mono[2] = {2.0f, -1.0f};
    // At 0.4 the outputs are 0.6 and 1.4 for the source value 2. These positions are not exact in
    // binary, hence the comparison within a few units in the last place.
    for (float p : {0.4f, -0.4f, -1.0f, 1.0f})
    {
        r = Pan(level, PanKind::Constant, mono, mono, 0.5f, p);
        EXPECT_FLOAT_EQ(r.out1[0], 0.5f * (1.0f - p) * 2.0f) << p;
        EXPECT_FLOAT_EQ(r.out2[0], 0.5f * (1.0f + p) * 2.0f) << p;
    }

    // NaN in the position, gain or law makes both outputs NaN, in add mode too.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Either coefficient row has a position term for each output, so a NaN position reaches both
    // whichever row is picked. NaN gain and law multiply everything, and adding onto 10 keeps the
    // NaN.
    for (const PanResult& n : {Pan(level, PanKind::Constant, in1, in2, 1.0f, nan, 1.0f, true),
                               Pan(level, PanKind::Constant, in1, in2, nan, 0.3f, 1.0f, true),
                               Pan(level, PanKind::Law, in1, in2, 1.0f, 0.3f, nan, true)})
    {
        EXPECT_TRUE(std::isnan(n.out1[0]) && std::isnan(n.out2[0]));
        EXPECT_TRUE(std::isnan(n.out1[1]) && std::isnan(n.out2[1]));
    }
}

// A ramp from -1 with step 0.2 over 10 samples has the value -1 + 0.2 i at sample i whichever stage
// computed it: with in1 = 1, in2 = 0 the second output is max(p, 0), with in1 = 0, in2 = 1 the first
// is max(-p, 0).
TEST_P(PanoramaKernels, RampedPositionFollowsItsRampAcrossStages)
{
    for (PanKind kind : {PanKind::Ramp, PanKind::LawRamp})
    {
        // Ten samples leave two over after groups of 4 or 8, so the ramp has to continue correctly
        // into the remainder.
        const float ones[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, zeros[10] = {};
        float right1[10], right2[10], left1[10], left2[10];
        const PanParameters p{1.0f, 0.0f, -1.0f, 0.2f, 1.0f, 0.0f};
        RunPan(GetParam().level, kind, right1, right2, ones, zeros, 10, p, false, nullptr);
        RunPan(GetParam().level, kind, left1, left2, zeros, ones, 10, p, false, nullptr);
        // One of the two terms is 0 at every sample, so the difference restores the signed
        // position: sample 2 gives 0 - 0.6 = -0.6 and sample 7 gives 0.4 - 0.
        for (int32_t i = 0; i < 10; ++i)
            EXPECT_NEAR(right2[i] - left1[i], -1.0f + 0.2f * i, 1e-6f) << i;
    }
}

TEST_P(PanoramaKernels, ZeroGainsSilenceWriteModeAndKeepAddMode)
{
    for (PanKind kind : {PanKind::Constant, PanKind::Ramp, PanKind::Law, PanKind::LawRamp})
    {
        GuardedBuffer in1(37, 1), in2(37, 0), out1(37, 0), out2(37, 2), zeros(37, 0);
        in1.Random(26);
        in2.Random(27);
        out1.Random(28);
        out2.Random(29);
        for (int32_t i = 0; i < 37; ++i)
            zeros[i] = 0.0f;
        const auto before1 = out1.Values(), before2 = out2.Values();
        const PanParameters p{0.7f, 0.01f, 0.2f, 0.01f, 0.8f, 0.0f};
        // Add mode runs first, while the outputs still hold the random values it must preserve;
        // the write call below erases them.
        RunPan(GetParam().level, kind, out1.data(), out2.data(), in1.data(), in2.data(), 37, p, true,
               zeros.data());
        ExpectMatches(out1.data(), before1, true);
        ExpectMatches(out2.data(), before2, true);
        RunPan(GetParam().level, kind, out1.data(), out2.data(), in1.data(), in2.data(), 37, p, false,
               zeros.data());
        // The comparison with 0 also accepts negative zero, which a zero gain yields on a negative
        // sample.
        for (int32_t i = 0; i < 37; ++i)
            ASSERT_TRUE(out1[i] == 0.0f && out2[i] == 0.0f) << i;
    }
}

TEST_P(PanoramaKernels, CountZeroOrLessTouchesNothing)
{
    for (PanKind kind : {PanKind::Constant, PanKind::Ramp, PanKind::Law, PanKind::LawRamp})
    {
        for (int32_t count : {0, -1, -17})
        {
            for (bool add : {false, true})
            {
                // Set up anew for each call, so a stray write is reported for the kind, count and
                // mode that made it.
                float out1[2] = {1.0f, 2.0f}, out2[2] = {3.0f, 4.0f};
                const float in[2] = {5.0f, 6.0f};
                // Passing a gains pointer as well means that the per-sample gain input is present
                // for an empty or negative count.
                RunPan(GetParam().level, kind, out1, out2, in, in, count, {1, 0, 0.5f, 0, 0.5f, 0}, add, in);
                EXPECT_TRUE(out1[0] == 1.0f && out1[1] == 2.0f && out2[0] == 3.0f && out2[1] == 4.0f);
            }
        }
    }
}

// Not parameterised, because the level comes from the processor here and not from the test's
// parameter.
TEST(PanoramaKernelEntries, BindAtFirstCallToTheProcessorsBody)
{
    const int32_t level = GetInstructionSetLevel();
    float a[2] = {1.0f, 2.0f}, b[2] = {3.0f, 4.0f};
    // Drops any earlier binding, so the next call counts as a first call whatever ran before in
    // this process.
    YVectorKernels::PanStereo.ResetForTesting();
    // In place at position 1 and gain 1: the first sample gives 0 on the first output and 1 + 3 =
    // 4 on the second, which shows that the binding call also does the work.
    YVectorKernels::PanStereo(a, b, a, b, 2, 1.0f, 1.0f, false, nullptr);
    EXPECT_EQ(a[0], 0.0f);
    EXPECT_EQ(b[0], 4.0f);
    YVectorKernels::PanStereoRamp(a, b, a, b, 2, 1.0f, 0.0f, 0.0f, 0.0f, false, nullptr);
    YVectorKernels::PanStereoLaw(a, b, a, b, 2, 1.0f, 0.0f, 1.0f, false, nullptr);
    YVectorKernels::PanStereoLawRamp(a, b, a, b, 2, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, false, nullptr);
    // Read only after each entry has been called, since the call is what binds it.
    EXPECT_EQ(YVectorKernels::PanStereo.Get(), YVectorKernels::PanStereo.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::PanStereoRamp.Get(), YVectorKernels::PanStereoRamp.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::PanStereoLaw.Get(), YVectorKernels::PanStereoLaw.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::PanStereoLawRamp.Get(), YVectorKernels::PanStereoLawRamp.BodyForLevel(level));
}

} // namespace
} // namespace corvale::test

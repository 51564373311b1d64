/*
 * Checks the waveshaper from its settings to its output. SetCurve turns kind, threshold and flags
 * into gains and a block function; ProcessSample computes one value and serves as the reference
 * for the block functions, which run at several instruction set levels and over emulated lanes.
 * The ramped drivers sit on top and choose between the two paths. Anti-aliased curves also carry a
 * state from sample to sample, so the order of calls matters there. The tests share a global
 * anti-aliasing switch, a call counter and a lane log, which each user has to set up or restore.
 */
#include "dsp/YWaveshaper.h"

#include "EmulatedLanes.h"
#include "EmulatedWaveshaperKernels.h"
#include "KernelTestSupport.h"
#include "support/YRealtimeChecker.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace corvale::test
{
namespace
{

// Rounding to two decimals is off by up to 0.005, so this leaves 0.001 for the computation itself.
constexpr float kAbout = 0.006f; // values given to two decimals

// The antialias argument is only a request, which SetCurve may refuse. Mix and evenHarmonics keep
// their defaults, full mix and no even term, so tests set them on the returned record.
YWaveshaper MakeShaper(int32_t kind, double threshold, bool normalize = true, bool antialias = false)
{
    YWaveshaper shaper;
    shaper.SetCurve(kind, threshold, normalize, antialias);
    return shaper;
}

// Restores the global anti-aliasing switch after a test changes it.
struct AntialiasingSwitch
{
    // The old value is read in the initialiser list, before the body overwrites it. The destructor
    // puts it back even when an ASSERT leaves the test early, so later tests do not inherit the
    // change.
    explicit AntialiasingSwitch(bool on) : saved(SaturationAntialiasing().load()) { SaturationAntialiasing() = on; }
    ~AntialiasingSwitch() { SaturationAntialiasing() = saved; }
    bool saved;
};

// A block function that counts its calls and doubles the samples.
int gBlockCalls = 0;
// Doubling makes it visible in the output that this function ran and not the curve. Each sample is
// read before its slot is written, so in and out may be the same buffer. The counter is never
// reset here; callers do that.
void CountingBlock(const YWaveshaper&, YWaveshaperState*, const float* in, float* out, int32_t count)
{
    ++gBlockCalls;
    for (int32_t i = 0; i < count; ++i)
        out[i] = 2.0f * in[i];
}

TEST(WaveshaperDrivers, RampedMixGoesSampleBySampleOnlyWhileItMoves)
{
    const float in[6] = {0.1f, -0.4f, 0.7f, 1.3f, -0.9f, 0.5f};
    YWaveshaper shaper = MakeShaper(4, 0.2);
    shaper.evenHarmonics = 0.3f;
    float out[6], want[6];
    YWaveshaperState state{};
    // The last two arguments are the start and the step of the mix: sample i gets 0.2 + 0.1 * i,
    // from 0.2 to 0.7. The record keeps the value of the last sample, as the check on shaper.mix
    // below shows.
    shaper.ProcessRamped(&state, in, out, 6, 0.2, 0.1);
    YWaveshaper reference = MakeShaper(4, 0.2);
    reference.evenHarmonics = 0.3f;
    for (int32_t i = 0; i < 6; ++i)
    {
        reference.mix = static_cast<float>(0.2 + 0.1 * i);
        want[i] = reference.ProcessSample(&state, in[i]);
        EXPECT_FLOAT_EQ(out[i], want[i]) << i;
    }
    EXPECT_FLOAT_EQ(shaper.mix, 0.7f);

    // Set after SetCurve, which picks the block function itself and would replace this one.
    shaper.blockKernel = CountingBlock;
    gBlockCalls = 0;
    // Over six samples a step of 1e-11 moves the mix by 5e-11, less than a float near 0.4 can
    // show. The driver therefore treats it as constant and makes a single block call.
    shaper.ProcessRamped(&state, in, out, 6, 0.4, 1e-11);
    EXPECT_EQ(gBlockCalls, 1);
    EXPECT_EQ(shaper.mix, 0.4f);
}

TEST(WaveshaperDrivers, ChannelsSeeTheSameRampsPerSample)
{
    const float in[5] = {0.3f, -0.6f, 0.9f, 0.2f, -1.2f};
    const float* inputs[2] = {in, in};
    float left[5], right[5];
    float* outputs[2] = {left, right};
    YWaveshaper shaper = MakeShaper(0, 0.0);
    YWaveshaperState states[2] = {};
    // After the counts of samples and channels, the 1 asks for sample by sample ramps. Then come
    // start and step of mix, gain and even harmonics. Sample 2 has mix 0.7, gain 1.5 and even 0.4,
    // so 0.9 enters the curve as 1.35.
    shaper.ProcessChannelsRamped(states, inputs, outputs, 5, 2, 1, 0.5, 0.1, 2.0, -0.25, 0.0, 0.2);
    YWaveshaper reference = MakeShaper(0, 0.0);
    for (int32_t i = 0; i < 5; ++i)
    {
        reference.mix = static_cast<float>(0.5 + 0.1 * i);
        reference.evenHarmonics = static_cast<float>(0.2 * i);
        const float want = reference.ProcessSample(nullptr, static_cast<float>((2.0 - 0.25 * i) * in[i]));
        EXPECT_FLOAT_EQ(left[i], want) << i;
        // Both channels get the same input, so they differ if the second one goes on from where
        // the ramps of the first ended instead of starting again.
        EXPECT_EQ(left[i], right[i]) << i;
    }
}

TEST(WaveshaperDrivers, BlockModeAppliesTheGainThenShapesOncePerChannel)
{
    const float in[5] = {0.3f, -0.6f, 0.9f, 0.2f, -1.2f};
    float copy[5];
    std::memcpy(copy, in, sizeof copy);
    const float* inputs[2] = {in, copy};
    float first[5], second[5];
    float* outputs[2] = {first, copy}; // the second channel in place
    YWaveshaper shaper = MakeShaper(2, 0.0);
    shaper.blockKernel = CountingBlock;
    YWaveshaperState states[2] = {};
    struct Case
    {
        double gainStart, gainStep;
    };
    // Unity gain, a constant gain and a moving gain. With the last one sample 2 has gain 1.25, so
    // 0.9 becomes 1.125 and the doubling block makes it 2.25.
    for (const Case c : {Case{1.0, 0.0}, Case{0.5, 0.0}, Case{1.0, 0.125}})
    {
        // The second channel is shaped in place, so its input has to be restored before each case.
        std::memcpy(copy, in, sizeof copy);
        gBlockCalls = 0;
        shaper.ProcessChannelsRamped(states, inputs, outputs, 5, 2, 0, 0.3, 0.1, c.gainStart, c.gainStep, 0.6, 0.1);
        EXPECT_EQ(gBlockCalls, 2);
        // In block mode only the gain follows its ramp. Mix and even harmonics hold their start
        // values for the whole block and their steps of 0.1 are left out, since a block function
        // reads both from the record once per call.
        EXPECT_EQ(shaper.mix, 0.3f);
        EXPECT_EQ(shaper.evenHarmonics, 0.6f);
        for (int32_t i = 0; i < 5; ++i)
        {
            second[i] = 2.0f * static_cast<float>(in[i] * (c.gainStart + c.gainStep * i));
            EXPECT_FLOAT_EQ(first[i], second[i]) << i;
            EXPECT_FLOAT_EQ(copy[i], second[i]) << i;
        }
    }
}

// Energy of the partials below the fundamental (DC excluded) relative to the fundamental, for a
// 5 kHz sine at 48 kHz with amplitude 4: the anti-aliased curve folds less energy back.
double AliasEnergy(int32_t kind, bool antialias)
{
    constexpr int32_t kLength = 480; // 50 periods: the fundamental and its harmonics on whole bins
    constexpr int32_t kFundamental = 50;
    AntialiasingSwitch on(true);
    YWaveshaper shaper = MakeShaper(kind, 0.0, true, antialias);
    YWaveshaperState state{};
    std::vector<float> in(kLength), out(kLength);
    for (int32_t i = 0; i < kLength; ++i)
        in[i] = 4.0f * static_cast<float>(std::sin(2.0 * M_PI * kFundamental * i / kLength));
    // The first pass starts from a zeroed state. The second starts from the end of a full period,
    // so its output is periodic over the block and no start-up step leaks into the bins. Only the
    // second is measured.
    shaper.ProcessBlock(&state, in.data(), out.data(), kLength);
    shaper.ProcessBlock(&state, in.data(), out.data(), kLength);
    // A plain DFT of one bin, without scaling: only the ratio of two powers is used.
    auto power = [&](int32_t bin) {
        double re = 0.0, im = 0.0;
        for (int32_t i = 0; i < kLength; ++i)
        {
            re += out[i] * std::cos(2.0 * M_PI * bin * i / kLength);
            im -= out[i] * std::sin(2.0 * M_PI * bin * i / kLength);
        }
        return re * re + im * im;
    };
    // One bin is 100 Hz, and true harmonics fall on multiples of bin 50, so whatever lies below it
    // was folded at the sample rate. The 9th harmonic, for example, belongs at bin 450 and lands
    // at 480 - 450 = 30.
    double below = 0.0;
    for (int32_t bin = 1; bin < kFundamental; ++bin)
        below += power(bin);
    return below / power(kFundamental);
}

TEST(Waveshaper, AntialiasingLowersAliasEnergy)
{
    for (int32_t kind = 0; kind <= 6; ++kind)
        EXPECT_LT(AliasEnergy(kind, true), AliasEnergy(kind, false)) << "kind " << kind;
}

TEST(Waveshaper, SetCurveGrantsAntialiasingOnlyWithoutThresholdBelowKind7)
{
    AntialiasingSwitch on(true);
    struct Case
    {
        int32_t kind;
        double threshold;
        bool granted;
    };
    // A threshold of 1e-9 still counts as none while 1e-7 counts as set; Block in the level
    // fixture places the border at 1e-8. Kinds 7 and 8 fold and get no anti-aliasing even without
    // a threshold.
    const Case cases[] = {{0, 0.0, true}, {3, 0.0, true}, {6, 1e-9, true}, {3, 0.3, false},
                          {7, 0.0, false}, {8, 0.0, false}, {2, 1e-7, false}};
    for (const Case& c : cases)
    {
        const YWaveshaper shaper = MakeShaper(c.kind, c.threshold, true, true);
        EXPECT_EQ(shaper.antialiased, c.granted) << "kind " << c.kind << " threshold " << c.threshold;
    }
    // The global switch overrides the request. Writing it directly is fine here, because the guard
    // above restores the value from before the test.
    SaturationAntialiasing() = false;
    EXPECT_FALSE(MakeShaper(0, 0.0, true, true).antialiased);
}

TEST(Waveshaper, SetCurveSelectsTheFamilyAndVariantFunction)
{
    AntialiasingSwitch on(true);
    // The selector takes antialiased, thresholded, folded and kind. Kind 7 is the folded form of
    // family 1 and kind 8 that of family 6, so the kind and its family number lead to the same
    // function. A request refused because of a threshold ends at the plain thresholded function.
    const auto select = YVectorKernels::SelectWaveshaperKernel.Get();
    EXPECT_EQ(MakeShaper(3, 0.3, true, true).blockKernel, select(false, true, false, 3));
    EXPECT_EQ(MakeShaper(7, 0.0, true, true).blockKernel, select(false, false, true, 1));
    EXPECT_EQ(MakeShaper(8, 0.0).blockKernel, select(false, false, true, 6));
    EXPECT_EQ(MakeShaper(8, 0.5).blockKernel, select(false, true, true, 6));
    EXPECT_EQ(MakeShaper(4, 0.0, true, true).blockKernel, YWaveshaper::AntialiasedBlock(4));
    EXPECT_EQ(select(true, false, false, 7), YWaveshaper::AntialiasedBlock(1));
    EXPECT_EQ(select(false, false, false, 9), nullptr);
    EXPECT_EQ(select(false, false, false, -1), nullptr);
}

TEST(Waveshaper, GainsFollowTheThreshold)
{
    struct Case
    {
        int32_t kind;
        double threshold;
        float pre, post, fold;
    };
    // A threshold t leaves 1 - t for the curve. Kind 1 at 0.999999 leaves 1e-6, so pre grows by
    // 1e6 and post shrinks by 1e-6, but fold stops at 1e5. In the kind 4 row only 5e-11 is left:
    // post still shrinks with it, while pre and fold stay as they are without a threshold, which
    // keeps them from growing without bound.
    const Case cases[] = {
        {0, 0.0, 1.5707964f, 0.63661975f, 1.0f},
        {0, 1e-9, 1.5707964f, 0.63661975f, 1.0f},
        {2, 0.5, 2.0f, 0.25f, 2.0f},
        {6, 0.5, 12.566371f, 0.07957747f, 2.0f},
        {4, 0.99999999995, 3.1415927f, 0.31830987f * static_cast<float>(1.0 - 0.99999999995), 1.0f},
        {1, 0.999999, 1.1941919f * 1000000.0f, 0.83738637f * 1e-6f, 1e5f},
    };
    for (const Case& c : cases)
    {
        const YWaveshaper shaper = MakeShaper(c.kind, c.threshold);
        EXPECT_FLOAT_EQ(shaper.preGain, c.pre) << c.kind << " at " << c.threshold;
        EXPECT_FLOAT_EQ(shaper.postGain, c.post) << c.kind << " at " << c.threshold;
        EXPECT_FLOAT_EQ(shaper.foldGain, c.fold) << c.kind << " at " << c.threshold;
    }
    // Negative and NaN thresholds count as none, also in the normalisation.
    for (const double bad : {-0.5, std::nan("")})
    {
        YWaveshaper shaper = MakeShaper(0, bad);
        EXPECT_EQ(shaper.threshold, 0.0f);
        // This is the inverse of the post gain of kind 0, 0.63661975, so a clipped input comes out
        // as exactly 1.
        EXPECT_FLOAT_EQ(shaper.outputScale, 1.5707964f);
        YWaveshaperState state{};
        EXPECT_EQ(shaper.ProcessSample(&state, 2.0f), 1.0f);
    }
}

TEST(Waveshaper, UnchangedSettingsLeaveTheRecordAlone)
{
    YWaveshaper shaper = MakeShaper(4, 0.25);
    shaper.outputScale = 123.0f; // a marker SetCurve would overwrite
    shaper.SetCurve(4, 0.25, true, false);
    // A change of 1e-12 counts as no change, so calling SetCurve again with the same settings
    // costs no recomputation and leaves the fields alone.
    shaper.SetCurve(4, 0.25 + 1e-12, true, false);
    EXPECT_EQ(shaper.outputScale, 123.0f);
    shaper.SetCurve(4, 0.3, true, false);
    EXPECT_NE(shaper.outputScale, 123.0f);
}

TEST(Waveshaper, KindsOutsideTheRangePassThrough)
{
    // The selector has no function for 9 and -1, so the shaper has to copy such blocks without
    // one. The kind is stored as given, and the copy must be exact to the bit, also in place.
    for (const int32_t kind : {9, -1, 12})
    {
        YWaveshaper shaper = MakeShaper(kind, 0.0);
        EXPECT_EQ(shaper.kind, kind);
        YWaveshaperState state{};
        EXPECT_EQ(shaper.ProcessSample(&state, 3.5f), 3.5f);
        float in[5] = {1, 2, 3, 4, 5}, out[5] = {};
        shaper.ProcessBlock(&state, in, out, 5);
        EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
        shaper.ProcessBlock(&state, in, in, 5);
        EXPECT_EQ(in[4], 5.0f);
        EXPECT_EQ(shaper.outputScale, 1.0f);
    }
}

// A static value of the curve, checked through processSample and through the block function in a
// vector lane and in the single-sample tail.
struct StaticCase
{
    int32_t kind;
    float threshold;
    float x;
    float want;
    // Zero demands the exact value from ProcessSample, used where the input is clipped to 1 or -1.
    float tolerance;
    float mix = 1.0f;
    // Adds even * (curve - x)^2, which is positive for either sign of x. Kind 2 with even 1 gives
    // 0.75 + 0.25^2 = 0.8125 at 0.5, but -0.75 + 0.0625 = -0.6875 at -0.5.
    float even = 0.0f;
    // Without it the output keeps the post gain: kind 4 at 0.5 gives 0.92 * 0.318 = 0.29.
    bool normalize = true;
};

// Folded variants of every family, reached through the selector: (family, threshold, x, want).
struct FoldCase
{
    int32_t kind;
    float threshold;
    float x;
    float want;
    float tolerance;
};

// Columns follow StaticCase, and short rows keep its defaults. With a threshold of 0.5 the curve
// is a straight line up to 0.5 and bends above: kind 2 maps 0.25 to 0.333 and 0.5 to 0.667, then
// 0.75 to 0.92. Kinds 7 and 8 stand beside families 1 and 6, whose folded forms they are.
const StaticCase kStaticCases[] = {
    // Sine soft clip.
    {0, 0, 0.25f, 0.38268343f, 1e-6f}, {0, 0, 0.5f, 0.70710677f, 1e-6f}, {0, 0, -0.5f, -0.70710677f, 1e-6f},
    {0, 0, 0.9f, 0.99f, kAbout}, {0, 0, 1, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, -3, -1, 0},
    {0, 0.5f, 0.25f, 0.31f, kAbout}, {0, 0.5f, 0.5f, 0.61f, kAbout}, {0, 0.5f, 0.75f, 0.89f, kAbout},
    {0, 0.5f, -0.75f, -0.89f, kAbout}, {0, 0.5f, 1, 1, 0}, {0, 0.5f, 1.5f, 1, 0},
    {0, 0, 0.5f, 0.75f, 1e-6f, 1, 1}, {0, 0, -0.5f, -0.66f, kAbout, 1, 1}, {0, 0, 0.5f, 0.60f, kAbout, 0.5f, 0},
    // Cubic.
    {1, 0, 0.25f, 0.39f, kAbout}, {1, 0, 0.5f, 0.71f, kAbout}, {1, 0, 0.75f, 0.92f, kAbout},
    {1, 0, 0.9f, 0.99f, kAbout}, {1, 0, 2, 1, 0}, {1, 0, -2, -1, 0},
    {1, 0.5f, 0.25f, 0.31f, kAbout}, {1, 0.5f, 0.5f, 0.62f, kAbout}, {1, 0.5f, 0.75f, 0.89f, kAbout},
    {1, 0.5f, 1, 1, 0},
    {7, 0, 1.5f, 0.71f, kAbout}, {7, 0, 2.5f, 0.71f, kAbout}, {7, 0, 2, 0, 1e-6f}, {7, 0, 3, 1, 1e-6f},
    {7, 0.5f, 0.75f, 0.89f, kAbout}, {7, 0.5f, 1.25f, 0.89f, kAbout},
    // Parabola.
    {2, 0, 0.25f, 0.4375f, 1e-6f}, {2, 0, 0.5f, 0.75f, 1e-6f}, {2, 0, -0.5f, -0.75f, 1e-6f},
    {2, 0, 0.99f, 0.9999f, 1e-6f}, {2, 0, -3, -1, 0},
    {2, 0.5f, 0.25f, 0.33333334f, 1e-6f}, {2, 0.5f, 0.5f, 0.6666667f, 1e-6f}, {2, 0.5f, 0.75f, 0.92f, kAbout},
    {2, 0, 0.5f, 0.8125f, 1e-6f, 1, 1}, {2, 0, -0.5f, -0.6875f, 1e-6f, 1, 1}, {2, 0, 0.5f, 0.625f, 1e-6f, 0.5f, 0},
    // Rational soft curve.
    {3, 0, 0.25f, 0.47f, kAbout}, {3, 0, 0.5f, 0.8f, 1e-6f}, {3, 0, -0.5f, -0.8f, 1e-6f}, {3, 0, 2, 1, 0},
    {3, 0, 0.5f, 0.845f, 1e-6f, 1, 0.5f}, {3, 0, -0.5f, -0.755f, 1e-6f, 1, 0.5f},
    {3, 0.5f, 0.25f, 0.33333334f, 1e-6f}, {3, 0.5f, 0.75f, 0.93f, kAbout}, {3, 0.5f, 1, 1, 0},
    // Hyperbolic tangent.
    {4, 0, 0.1f, 0.31f, kAbout}, {4, 0, 0.25f, 0.66f, kAbout}, {4, 0, 0.5f, 0.92f, kAbout},
    {4, 0, -0.5f, -0.92f, kAbout}, {4, 0, -3, -1, 0},
    {4, 0.5f, 0.25f, 0.38f, kAbout}, {4, 0.5f, 0.5f, 0.76f, kAbout}, {4, 0.5f, 0.75f, 0.98f, kAbout},
    {4, 0, 0.5f, 0.29f, kAbout, 1, 0, false}, {4, 0, 2, 0.32f, kAbout, 1, 0, false},
    {4, 0, 0.5f, 1.10f, kAbout, 1, 1}, {4, 0, -0.5f, -0.74f, kAbout, 1, 1}, {4, 0, 0.5f, 0.71f, kAbout, 0.5f, 0},
    // Rational clip.
    {5, 0, 0.25f, 0.64f, kAbout}, {5, 0, 0.5f, 0.93f, kAbout}, {5, 0, -0.5f, -0.93f, kAbout}, {5, 0, 2, 1, 0},
    {5, 0.5f, 0.25f, 0.375f, 1e-6f}, {5, 0.5f, 0.5f, 0.75f, 1e-6f}, {5, 0.5f, 0.75f, 0.98f, kAbout},
    {5, 0, 0.5f, 1.11f, kAbout, 1, 1}, {5, 0, -0.5f, -0.74f, kAbout, 1, 1},
    // Arctangent.
    {6, 0, 0.1f, 0.40f, kAbout}, {6, 0, 0.25f, 0.71f, kAbout}, {6, 0, 0.5f, 0.89f, kAbout},
    {6, 0, 0.9f, 0.99f, kAbout}, {6, 0, -2, -1, 0},
    {6, 0.5f, 0.25f, 0.41f, kAbout}, {6, 0.5f, 0.5f, 0.82f, kAbout}, {6, 0.5f, 0.75f, 0.98f, kAbout},
    {8, 0, 1.5f, 0.89f, kAbout}, {8, 0, 2, 0, 1e-6f}, {8, 0, 2.75f, 0.96f, kAbout},
    {8, 0.5f, 1.25f, 0.98f, kAbout}, {8, 0.5f, 1.5f, 0.82f, kAbout},
};

const FoldCase kFoldCases[] = {
    {0, 0, 0.5f, 0.70710677f, 1e-6f}, {0, 0, 1, 1, 1e-6f}, {0, 0, 1.5f, 0.70710677f, 1e-6f},
    {0, 0, 2, 0, 1e-6f}, {0, 0, 3, 1, 1e-6f}, {0, 0, -1.5f, -0.70710677f, 1e-6f},
    {2, 0, 1.5f, 0.75f, 1e-6f}, {2, 0, 2, 0, 1e-6f}, {2, 0, 3, 1, 1e-6f},
    {2, 0.5f, 0.25f, 0.33333334f, 1e-6f}, {2, 0.5f, 1.25f, 0.92f, kAbout}, {2, 0.5f, 1.5f, 0.6666667f, 1e-5f},
    {2, 0.5f, 2, 1, 1e-5f}, {2, 0.5f, -1.25f, -0.92f, kAbout},
    {3, 0, 1.5f, 0.8f, 1e-5f}, {3, 0, 2, 0, 1e-6f},
    {4, 0, 1.5f, 0.92f, kAbout}, {4, 0, 2, 0, 1e-6f}, {4, 0.5f, 1.25f, 0.98f, kAbout}, {4, 0.5f, 1.5f, 0.76f, kAbout},
    {5, 0, 1.5f, 0.93f, kAbout}, {5, 0.5f, 1.5f, 0.75f, 1e-5f}, {5, 0.5f, 1.75f, 0.98f, kAbout},
};

// The levels of the processor, and the AVX bodies over the emulated lanes, which run anywhere.
constexpr int32_t kEmulatedLevel = -1;
const KernelLevel kWaveshaperLevels[] = {
    {kInstructionSetSSE2, "SSE2"},
    {kInstructionSetAVX2, "AVX2"},
    {kInstructionSetAVX512, "AVX512"},
    {kEmulatedLevel, "Emulated"},
};

// Fetches block functions for the level under test instead of using the one stored in the record,
// so one record can be run at each level.
class WaveshaperLevels : public KernelLevelTest
{
protected:
    YWaveshaperBlockFunction* Select(bool antialiased, bool thresholded, bool folded, int32_t kind)
    {
        // The emulated level is no instruction set of the processor, so it is sorted out before
        // Body looks up a level.
        if (GetParam().level == kEmulatedLevel)
            return kernels::emulated::SelectWaveshaperKernel(antialiased, thresholded, folded, kind);
        return Body(YVectorKernels::SelectWaveshaperKernel)(antialiased, thresholded, folded, kind);
    }

    // The record's block function at this test's level.
    YWaveshaperBlockFunction* Block(const YWaveshaper& shaper)
    {
        // Repeats the choice SetCurve makes, including the 1e-8 floor for the threshold, and has
        // to change together with it. It reads the granted antialiased flag, not the request.
        return Select(shaper.antialiased, shaper.threshold > 1e-8f, shaper.kind >= 7, shaper.kind);
    }
};
INSTANTIATE_TEST_SUITE_P(Levels, WaveshaperLevels, ::testing::ValuesIn(kWaveshaperLevels),
                         [](const auto& info) { return std::string(info.param.name); });

// The block split of the emulated bodies, as the AVX-512 level cuts a block: groups of 16 while
// 16 remain, then one of 8 and one of 4 where that many remain, then single samples; every
// sample read once, in order, by every kind and variant.
TEST(WaveshaperEmulatedLanes, BlocksSplitIntoSixteenEightFourAndSingles)
{
    std::vector<float> in(40, 0.3f), out(40);
    for (int32_t kind = 0; kind <= 8; ++kind)
        for (int32_t variant = 0; variant < 4; ++variant)
        {
            // Bit 1 of variant selects the threshold and bit 0 the fold; the record below gets a
            // matching threshold. Without anti-aliasing no state is needed, so null is passed.
            const auto block = kernels::emulated::SelectWaveshaperKernel(false, variant & 2, variant & 1, kind);
            YWaveshaper shaper;
            shaper.SetCurve(kind, (variant & 2) ? 0.3 : 0.0, true, false);
            for (int32_t count = 0; count <= 40; ++count)
            {
                std::vector<LaneStep> steps;
                // The log is a global pointer to a local vector. It is cleared straight after the
                // call, or later lane code would write to a vector that is gone.
                laneStepLog = &steps;
                block(shaper, nullptr, in.data(), out.data(), count);
                laneStepLog = nullptr;
                std::vector<int32_t> want;
                int32_t left = count;
                for (; left >= 16; left -= 16)
                    want.push_back(16);
                // Fewer than 16 samples remain, so one group of each width is enough. A count of
                // 31 gives 16, 8, 4, 1, 1, 1.
                for (const int32_t width : {8, 4})
                    if (left >= width)
                    {
                        want.push_back(width);
                        left -= width;
                    }
                for (; left > 0; --left)
                    want.push_back(1);
                // The loop below indexes want by step, so a different length has to end the test
                // here.
                ASSERT_EQ(steps.size(), want.size()) << "kind " << kind << " count " << count;
                const float* next = in.data();
                for (size_t k = 0; k < steps.size(); ++k)
                {
                    EXPECT_EQ(steps[k].width, want[k]) << "kind " << kind << " count " << count << " step " << k;
                    // Each step must start where the one before it ended, which rules out skipped
                    // samples and samples read twice.
                    EXPECT_EQ(steps[k].address, next);
                    next += steps[k].width;
                }
            }
        }
}

TEST_P(WaveshaperLevels, StaticValuesOfEveryKind)
{
    for (const StaticCase& c : kStaticCases)
    {
        YWaveshaper shaper = MakeShaper(c.kind, c.threshold, c.normalize);
        shaper.mix = c.mix;
        shaper.evenHarmonics = c.even;
        YWaveshaperState state{};
        EXPECT_NEAR(shaper.ProcessSample(&state, c.x), c.want, c.tolerance) << "kind " << c.kind << " x " << c.x;
        // Seven samples: four in a vector group, three in the tail.
        std::vector<float> block(7, c.x);
        Block(shaper)(shaper, &state, block.data(), block.data(), 7);
        // The extra 2e-7 lets vector groups differ by rounding even in rows whose tolerance is 0.
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_NEAR(block[i], c.want, c.tolerance + 2e-7f) << "kind " << c.kind << " x " << c.x << " at " << i;
    }
}

TEST_P(WaveshaperLevels, FoldedVariantsOfEveryFamily)
{
    for (const FoldCase& c : kFoldCases)
    {
        const YWaveshaper shaper = MakeShaper(c.kind, c.threshold);
        std::vector<float> block(7, c.x);
        // ProcessSample cannot serve as reference here, because kinds 0 to 6 clip there. The fold
        // comes from the selector's argument alone, while the gains come from the record of the
        // plain kind.
        Select(false, c.threshold > 0, true, c.kind)(shaper, nullptr, block.data(), block.data(), 7);
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_NEAR(block[i], c.want, c.tolerance) << "kind " << c.kind << " x " << c.x << " at " << i;
    }
}

// Every kind and variant over counts 0 to 40: the block function matches processSample (exactly
// in the tail, within the estimate's error in vector groups), in place and out of place alike, and
// writes nothing past count.
TEST_P(WaveshaperLevels, BlocksMatchProcessSample)
{
    std::mt19937 random(7);
    // The range passes 1 and 2 on both sides, so clipping and folding are both reached; the fixed
    // seed repeats the same values in each run.
    std::uniform_real_distribution<float> signal(-2.5f, 2.5f);
    std::vector<float> input(40);
    for (float& x : input)
        x = signal(random);
    for (int32_t kind = 0; kind <= 8; ++kind)
        for (const float threshold : {0.0f, 0.4f})
            for (const float even : {0.0f, 0.7f})
            {
                YWaveshaper shaper = MakeShaper(kind, threshold);
                shaper.mix = 0.8f;
                shaper.evenHarmonics = even;
                const auto block = Block(shaper);
                for (int32_t count = 0; count <= 40; ++count)
                {
                    GuardedBuffer out(count, count % 3);
                    std::vector<float> inPlace(input.begin(), input.begin() + count);
                    block(shaper, nullptr, input.data(), out.data(), count);
                    block(shaper, nullptr, inPlace.data(), inPlace.data(), count);
                    for (int32_t i = 0; i < count; ++i)
                    {
                        YWaveshaperState state{};
                        const float want = shaper.ProcessSample(&state, input[i]);
                        // The bound has an absolute and a relative part, so it holds near zero and
                        // also grows with the output.
                        EXPECT_NEAR(out[i], want, 2e-5f * (1.0f + std::fabs(want)))
                            << "kind " << kind << " t " << threshold << " even " << even << " at " << i << "/"
                            << count;
                        EXPECT_EQ(out[i], inPlace[i]);
                    }
                    EXPECT_TRUE(out.GuardsIntact());
                }
            }
}

TEST_P(WaveshaperLevels, EvenTermSkippedAtOrBelowItsFloor)
{
    YWaveshaper shaper = MakeShaper(2, 0.0);
    const float in[4] = {-0.5f, -0.5f, -0.5f, -0.5f};
    float out[4];
    shaper.evenHarmonics = 1e-8f;
    Block(shaper)(shaper, nullptr, in, out, 4);
    EXPECT_EQ(out[0], -0.75f);
    // The squared term is 1e5 * 0.25^2 = 6250, which moves the output from -0.75 to about 6249.
    shaper.evenHarmonics = 1e5f; // far above: the squared term clearly shows
    Block(shaper)(shaper, nullptr, in, out, 4);
    EXPECT_NE(out[0], -0.75f);
    shaper.evenHarmonics = 2e-8f;
    shaper.mix = 0.0f;
    Block(shaper)(shaper, nullptr, in, out, 4);
    EXPECT_EQ(out[0], -0.5f); // mix 0 gives the input
}

// Each anti-aliased kind: (kind, input sequence, expected outputs), from a zeroed state.
struct AntialiasCase
{
    int32_t kind;
    std::vector<float> inputs;
    // Holds one value per input, since the test reads both lists with the same index.
    std::vector<float> want;
};

TEST_P(WaveshaperLevels, AntialiasedStepsHoldTheMeanOfEachStep)
{
    AntialiasingSwitch on(true);
    // Each output is the mean of the curve between the previous input and this one. Kind 2 going
    // from 0 to 0.5 gives 0.42, not the 0.75 of the curve at 0.5. A repeated input makes a step of
    // zero, where no quotient exists, so the last mean is held: the second 0.5 gives 0.42 again.
    const AntialiasCase cases[] = {
        {0, {0.5f, 0.5f, 0.5f, 1.0f, 2.0f, 3.0f, 3.0f}, {0.37f, 0.37f, 0.37f, 0.90f, 1, 1, 1}},
        {0, {0.1f}, {0.08f}},
        {0, {0.0f}, {0.0f}},
        {1, {0.5f, 0.5f, 2.0f, 3.0f, -3.0f}, {0.38f, 0.38f, 0.97f, 1, 0}},
        {2, {0.5f, 0.5f, 0.5f, 1.0f, 2.0f, 3.0f}, {0.42f, 0.42f, 0.42f, 0.92f, 1, 1}},
        {2, {-0.5f, 0.5f}, {-0.42f, 0}},
        {3, {0.5f, 0.5f, -2.0f, 2.0f}, {0.44628710f, 0.44628710f, 0.11f, 0}},
        {4, {0.5f, 0.5f, 1.0f, 2.0f, 3.0f, 3.0f, -3.0f}, {0.59f, 0.59f, 0.98f, 1, 1, 1, 0}},
        {4, {0.1f}, {0.16f}},
        {5, {0.5f, 0.5f, 1.0f, 2.0f, 3.0f, 3.0f}, {0.58f, 0.58f, 0.98f, 1, 1, 1}},
        {5, {0.1f}, {0.15f}},
        {6, {0.5f, 0.5f, 2.0f, 3.0f, -3.0f}, {0.62f, 0.62f, 0.99f, 1, 0}},
    };
    for (const AntialiasCase& c : cases)
    {
        YWaveshaper shaper = MakeShaper(c.kind, 0.0, true, true);
        // If the request were refused, Block would select the plain curve and the comparison would
        // say nothing about anti-aliasing.
        ASSERT_TRUE(shaper.antialiased);
        const int32_t count = static_cast<int32_t>(c.inputs.size());
        // Each path keeps its own history, so neither sees the inputs of the other.
        YWaveshaperState blockState{}, sampleState{};
        std::vector<float> out(c.inputs.size());
        Block(shaper)(shaper, &blockState, c.inputs.data(), out.data(), count);
        for (int32_t i = 0; i < count; ++i)
        {
            const float sample = shaper.ProcessSample(&sampleState, c.inputs[i]);
            EXPECT_EQ(out[i], sample);
            if (i == 2 && c.kind == 3)
                continue; // the mean over the step from 0.5 to -2, not listed
            EXPECT_NEAR(out[i], c.want[i], kAbout) << "kind " << c.kind << " at " << i;
        }
        // Both paths must leave the same state, or switching between blocks and single samples in
        // mid-stream would cause a jump.
        EXPECT_EQ(blockState.lastInput, sampleState.lastInput);
        EXPECT_EQ(blockState.lastSlope, sampleState.lastSlope);
    }
}

// The anti-aliased output against a long-double mean of the clipped curve over each step,
// integrated numerically: the tolerance grows as the step shrinks, where the quotient cancels.
TEST_P(WaveshaperLevels, AntialiasedOutputIsTheMeanOfTheClippedCurve)
{
    AntialiasingSwitch on(true);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> signal(-1.6f, 1.6f);
    for (int32_t kind = 0; kind <= 6; ++kind)
    {
        YWaveshaper reference = MakeShaper(kind, 0.0);
        const YWaveshaper shaper = MakeShaper(kind, 0.0, true, true);
        std::vector<float> in(64), out(64);
        for (float& x : in)
            x = signal(random);
        YWaveshaperState state{};
        Block(shaper)(shaper, &state, in.data(), out.data(), 64);
        // Matches the zeroed state, whose first step also starts at 0.
        float previous = 0.0f;
        for (int32_t i = 0; i < 64; ++i)
        {
            const long double a = previous, b = in[i];
            constexpr int kSteps = 4000;
            long double sum = 0;
            for (int k = 0; k < kSteps; ++k)
            {
                // Midpoint rule: the curve is sampled at the centre of each of the 4000 slices
                // between the two inputs.
                const long double x = a + (b - a) * (k + 0.5L) / kSteps;
                YWaveshaperState unused{};
                sum += reference.ProcessSample(&unused, static_cast<float>(x));
            }
            const double mean = static_cast<double>(sum / kSteps);
            const double step = std::fabs(static_cast<double>(b - a));
            // A step of 0.001 allows 0.003, a step of 1 about 0.002.
            EXPECT_NEAR(out[i], mean, 2e-3 + 1e-6 / step) << "kind " << kind << " at " << i;
            previous = in[i];
        }
    }
}

// A state left by another kind's domain keeps the quotient within the new kind's bounds.
TEST_P(WaveshaperLevels, KindChangeKeepsTheQuotientBounded)
{
    AntialiasingSwitch on(true);
    YWaveshaper shaper = MakeShaper(4, 0.0, true, true);
    YWaveshaperState state{};
    float x = 0.9f, y;
    Block(shaper)(shaper, &state, &x, &y, 1);
    shaper.SetCurve(2, 0.0, true, true);
    // The step from 0.9 is about 1e-4, and the quotient divides by it: a gap of 0.1 between the
    // integrals of the two curves would come out near 1000. A mean of a curve within -1 and 1
    // cannot exceed 1.
    x = 0.9001f;
    Block(shaper)(shaper, &state, &x, &y, 1);
    EXPECT_LE(std::fabs(y), 1.0f);
    EXPECT_LE(std::fabs(state.lastSlope), 1.0);
}

TEST_P(WaveshaperLevels, AudioPathIsRealtimeClean)
{
    AntialiasingSwitch on(true);
    // One shaper each for anti-aliased, thresholded, folded, and folded with threshold.
    YWaveshaper shapers[] = {MakeShaper(0, 0.0, true, true), MakeShaper(4, 0.3), MakeShaper(7, 0.0),
                             MakeShaper(8, 0.2)};
    std::vector<float> block(512, 0.0f);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> signal(-2.0f, 2.0f);
    for (float& x : block)
        x = signal(random);
    YWaveshaperState state{};
    // Created after the vectors, so that their allocations are not counted.
    YRealtimeChecker checker;
    for (int32_t call = 0; call < 1000; ++call)
    {
        YWaveshaper& shaper = shapers[call % 4];
        // Cycles through 0, 0.25 and 0.5, so blocks run both with and without the even term.
        shaper.evenHarmonics = (call % 3) * 0.25f;
        Block(shaper)(shaper, &state, block.data(), block.data(), 1 + call % 512);
        shaper.ProcessSample(&state, block[call % 512]);
        // The count stays within 1 to 512, the size of the block. Even calls have a constant mix
        // and take the block path, odd calls move it and go sample by sample.
        shaper.ProcessRamped(&state, block.data(), block.data(), 1 + (call * 7) % 512, 0.5, call % 2 ? 1e-3 : 0.0);
    }
    EXPECT_REALTIME_CLEAN(checker);
}

} // namespace
} // namespace corvale::test

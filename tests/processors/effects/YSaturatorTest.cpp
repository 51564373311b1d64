/*
 * Compares the saturator module with a second, plain computation of its signal chain. Settings go
 * through Apply into the module's parameters and through Reference into the expected samples; Rig
 * runs one block and the test compares the two. Reference has no compander, so separate tests
 * check that the input comes back, where the curve's points lie and how large the make-up gain is.
 * Written values count after DeferredSetup, so tests that write more parameters after Apply call
 * it again. Further tests cover display model, parameter table, storing, automation and creation
 * by type name.
 */
#include "processors/effects/YSaturator.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "processors/effects/YProcessorModules.h"
#include "plugin/ModularTestSupport.h"
#include "plugin/TestHost.h"
#include "processors/ModulesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corvale
{
namespace saturator_test
{
namespace
{

using test::HostDriver;
using test::modules::Text;
using test::modules::SetSettledValue;
using test::modules::OutputIsFinite;
using test::modules::UnevenBlockSizes;

// Returns a raw pointer that Rig hands on to its HostDriver; Rig itself never deletes it.
YSaturator* NewSaturator()
{
    return new YSaturator(YPluginCreateInfo{nullptr, YString("Saturator"), YString::Literal("Reverb")});
}

// Converts dB to a linear factor: 20 dB gives 10, -6 dB about 0.501, and the default threshold of
// -400 dB gives 1e-20.
double Decibels(double db) { return std::pow(10.0, db / 20.0); }

// The module's settings for one processing case; the reference chain below reads the same.
struct Settings
{
    // Index of the curve. Values below YSaturator::kModeDisabled saturate; kModeDisabled takes the
    // whole saturation stage out.
    int32_t mode = 0;
    double inputDb = 0.0;
    // The mix reached at the end of the block. A case that changes only this and leaves lastDryWet
    // at 1.0 gets a ramp, so cases with a steady mix set both.
    double dryWet = 1.0;
    // The dry/wet value of the block before (a move ramps across the block).
    double lastDryWet = 1.0;
    double thresholdDb = -400.0;
    // Weight of the analog term. At 0.5 it is on by default, which also brings in the clipping
    // after the curve (see clipAfter in Reference).
    double even = 0.5;
    bool clip = true;
    bool clipAtEnd = false;
    bool harmonics = false;
    double harmonicsDb = 0.0;
    // Weights of the 2nd to 5th harmonic, in that order; the fundamental has a fixed weight of 1
    // in Reference.
    double amounts[4] = {0.0, 0.0, 0.0, 0.0};
    double outputDb = 0.0;
};

// Writes a case into the module and finishes with DeferredSetup, so the module is ready to process
// on return. Compander and antialiasing are switched off here because Reference has neither; a
// test that wants the compander must switch it on after this call and run the set-up again.
void Apply(YSaturator& module, const Settings& s)
{
    module.mode.property.Write(s.mode);
    SetSettledValue(module.inputGain, s.inputDb);
    SetSettledValue(module.dryWet, s.dryWet);
    // Gives the ramp its starting point; the line above gives its end. Equal values mean a
    // constant mix.
    module.dryWet.SetLastValue(s.lastDryWet);
    // The threshold parameter holds the square root of the level.
    SetSettledValue(module.threshold, std::sqrt(std::max(Decibels(s.thresholdDb), 1e-40)));
    SetSettledValue(module.evenHarmonics, s.even);
    module.clipping.Write(s.clip);
    module.clipAtEnd.Write(s.clipAtEnd);
    module.antialiasing.Write(false);
    module.harmonics.Write(s.harmonics);
    SetSettledValue(module.harmonicsGain, s.harmonicsDb);
    for (int32_t k = 0; k < 4; ++k)
        SetSettledValue(module.harmonicAmounts[k], s.amounts[k]);
    SetSettledValue(module.outputGain, s.outputDb);
    module.companderSwitch.Write(false);
    // Must stay last: the set-up derives its state from the values written above.
    module.DeferredSetup();
}

// The harmonics generator as written out: Chebyshev terms of the clamped, driven signal, the even
// ones shifted to 0 at 0.
double Harmonics(double x, double drive, const double (&c)[5])
{
    // Finds the highest harmonic with a weight worth computing, searching from the 5th down. With
    // c = {1, 0.4, -0.2, 0, 0} the 5th and 4th are skipped and the order is 3. Weights of 1e-8 or
    // less count as zero.
    int32_t order = 0;
    for (int32_t k = 5; k >= 2 && order == 0; --k)
        if (std::fabs(c[k - 1]) > 1e-8)
            order = k;
    if (order == 0)
        order = std::fabs(c[0]) > 1e-8 ? 1 : 0;
    if (order == 0)
        return 0.0;
    // With only the fundamental left the stage is a pure gain and nothing is clamped, so a driven
    // signal may exceed 1.
    if (order == 1)
        return x * c[0] * drive;
    // The fundamental uses the unclamped signal; only the higher terms use the clamped t.
    const double u = drive * x;
    double acc = c[0] * u;
    // Chebyshev polynomials stay within -1..1 only for arguments in that range; outside it they
    // grow quickly, the 5th reaching 362 at 2. The clamp keeps every added term bounded by its
    // weight, apart from the shift.
    const double t = std::clamp(u, -1.0, 1.0);
    double previous = t;
    double current = 2.0 * t * t - 1.0;
    // Value of the k-th Chebyshev polynomial at 0, indexed by k. The 2nd is -1 there and the 4th
    // is 1, so without subtracting it even harmonics would turn silence into a constant offset.
    const double atZero[6] = {0.0, 0.0, -1.0, 0.0, 1.0, 0.0};
    // Steps through the polynomials with T(k+1) = 2t T(k) - T(k-1). For t = 0.5 the values are
    // 0.5, -0.5, -1 for k = 1, 2, 3. On entry current belongs to k, so the term must be added
    // before the pair moves on.
    for (int32_t k = 2; k <= order; ++k)
    {
        acc += c[k - 1] * (current - atZero[k]);
        const double next = 2.0 * t * current - previous;
        previous = current;
        current = next;
    }
    return acc;
}

// The chain of one channel without compander: input gain, curve with the ramped mix, clipping
// after the curve or at the end, harmonics, output gain.
std::vector<double> Reference(const Settings& s, const std::vector<float>& input)
{
    const int32_t n = int32_t(input.size());
    YWaveshaper shaper;
    // One state serves all samples of the call, and each call starts with a new one, so channels
    // share no history.
    YWaveshaperState state;
    // The shaper takes the level itself, while the module's parameter takes its square root.
    // Levels under 1e-40 are passed as 0.
    shaper.SetCurve(s.mode, Decibels(s.thresholdDb) >= 1e-40 ? Decibels(s.thresholdDb) : 0.0, true, false);
    shaper.evenHarmonics = float(s.even);
    // Change of the mix per sample. The ramp starts exactly at lastDryWet and ends one step short
    // of dryWet: from 1.0 to 0.2 over 200 samples the step is -0.004 and the last sample uses
    // 0.204.
    const double step = (s.dryWet - s.lastDryWet) / n;
    const bool saturates = s.mode < YSaturator::kModeDisabled;
    // Clipping after the curve is needed only when the analog term or a dry share can push the
    // result out of range. Both ends of the ramp are tested, so a move that starts or ends fully
    // wet still clips, and the decision holds for the whole block.
    const bool clipAfter = saturates && s.clip && !s.clipAtEnd &&
                           (s.even > 1e-5 || std::fabs(s.lastDryWet - 1.0) >= 1e-10 ||
                            std::fabs(s.dryWet - 1.0) >= 1e-10);
    double c[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
    // Harmonic amounts follow the dry/wet value at the start of the block and are not ramped. An
    // amount of 0.8 at a mix of 0.5 gives a weight of 0.4, even when the saturation is disabled.
    for (int32_t k = 0; k < 4; ++k)
        c[k + 1] = s.amounts[k] * s.lastDryWet;
    std::vector<double> out;
    for (int32_t i = 0; i < n; ++i)
    {
        double y = input[size_t(i)];
        if (saturates)
        {
            shaper.mix = float(s.lastDryWet + step * i);
            // Input gain is applied only on the way into the curve, so a disabled mode leaves it
            // without effect.
            y = shaper.ProcessSample(&state, float(y * Decibels(s.inputDb)));
            if (clipAfter)
                y = std::clamp(y, -1.0, 1.0);
        }
        // The gain of this stage drives the harmonics and is applied even if all amounts are 0.
        if (s.harmonics)
            y = Harmonics(y, Decibels(s.harmonicsDb), c);
        // Comes before the output gain, so the final samples can pass 1 when that gain is above 0
        // dB.
        if (s.clip && s.clipAtEnd)
            y = std::clamp(y, -1.0, 1.0);
        out.push_back(y * Decibels(s.outputDb));
    }
    return out;
}

// A module under a configured host driver, ready for one-block runs. Run bypasses the driver's
// block loop, so automation needs driver.RunBlocks instead.
struct Rig
{
    explicit Rig(int32_t channels = 2, int32_t maxBlock = 256)
        : module(NewSaturator()), driver(module)
    {
        driver.Configure(48000.0, channels, maxBlock);
    }
    // One block straight through the module's audio operation.
    std::vector<std::vector<float>> Run(const std::vector<std::vector<float>>& inputs)
    {
        // The length comes from the first channel, so inputs must hold at least one channel and
        // all channels must be equally long. The channel count has to match the one given to the
        // constructor.
        const int32_t n = int32_t(inputs[0].size());
        std::vector<std::vector<float>> outputs(inputs.size(), std::vector<float>(size_t(n)));
        std::vector<float*> in;
        std::vector<float*> out;
        for (size_t c = 0; c < inputs.size(); ++c)
        {
            // The audio operation takes non-const pointers. Tests compare the outputs with these
            // same vectors afterwards, so they rely on the operation not writing to its inputs.
            in.push_back(const_cast<float*>(inputs[c].data()));
            out.push_back(outputs[c].data());
        }
        module->ProcessBasicPlugin(in.data(), out.data(), n);
        return outputs;
    }
    // Must be declared before driver: members are initialised in declaration order, and the
    // driver's constructor needs this pointer.
    YSaturator* module;
    HostDriver driver;
};

// The step is in radians per sample; 0.07 gives a period of about 90 samples.
std::vector<float> Sine(int32_t n, double amplitude, double step, double phase = 0.0)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        x[size_t(i)] = float(amplitude * std::sin(phase + step * i));
    return x;
}

// Runs each case on a new Rig, so no filter state, ramp or parameter carries over, and compares
// each channel with Reference sample by sample.
TEST(YSaturatorTest, TheChainShapesClipsAddsHarmonicsAndScalesInItsOrder)
{
    struct Case
    {
        const char* name;
        Settings settings;
    };
    // Starts from the default Settings and changes only what the row names, so each row shows just
    // its difference from the first case.
    auto with = [](std::function<void(Settings&)> change) {
        Settings s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"the default: Soft 1 with the analog term, clipped after the curve", Settings{}},
        {"every curve kind at a threshold, fully wet without the analog term",
         with([](Settings& s) { s.even = 0.0; s.thresholdDb = -6.0; s.mode = 5; })},
        {"a folder with input gain and a dry share",
         with([](Settings& s) { s.mode = 7; s.inputDb = 6.0; s.dryWet = 0.6; s.lastDryWet = 0.6; })},
        {"a dry/wet move ramps the mix sample by sample",
         with([](Settings& s) { s.mode = 2; s.dryWet = 0.2; s.lastDryWet = 1.0; })},
        {"Disabled: neither input gain nor dry/wet nor the clipping after the curve",
         with([](Settings& s) { s.mode = YSaturator::kModeDisabled; s.inputDb = 12.0; s.dryWet = 0.3;
                                s.lastDryWet = 0.3; })},
        {"fully wet, no analog term: no clipping after the curve",
         with([](Settings& s) { s.even = 0.0; s.harmonics = true; s.harmonicsDb = 12.0; })},
        {"a dry share is clipped after the curve, before the harmonics gain",
         with([](Settings& s) { s.dryWet = 0.5; s.lastDryWet = 0.5; s.inputDb = 12.0; s.harmonics = true;
                                s.harmonicsDb = 12.0; })},
        {"clipping at the end instead: after the harmonics",
         with([](Settings& s) { s.dryWet = 0.5; s.lastDryWet = 0.5; s.inputDb = 12.0; s.harmonics = true;
                                s.harmonicsDb = 12.0; s.clipAtEnd = true; })},
        {"clipping at the end without clipping enabled: no clipping anywhere",
         with([](Settings& s) { s.dryWet = 0.5; s.lastDryWet = 0.5; s.inputDb = 12.0; s.harmonics = true;
                                s.harmonicsDb = 12.0; s.clipAtEnd = true; s.clip = false; })},
        {"all harmonic amounts 0: the harmonics stage only applies its gain",
         with([](Settings& s) { s.harmonics = true; s.harmonicsDb = -6.0; s.outputDb = 3.0; })},
        {"harmonics scaled by dry/wet, with the saturation disabled",
         with([](Settings& s) { s.mode = YSaturator::kModeDisabled; s.harmonics = true; s.dryWet = 0.5;
                                s.lastDryWet = 0.5; s.amounts[0] = 0.8; s.amounts[1] = -0.4; s.amounts[2] = 0.3;
                                s.amounts[3] = 0.5; })},
    };
    // The first channel peaks at 1.6, beyond full scale, to bring the clipping into play; the
    // second stays at 0.4. The different signals also show up any mixing of the channels.
    const std::vector<std::vector<float>> inputs = {Sine(200, 1.6, 0.07), Sine(200, 0.4, 0.011, 1.0)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        Apply(*rig.module, c.settings);
        EXPECT_EQ(rig.module->IsSaturationActive(), c.settings.mode < YSaturator::kModeDisabled);
        const std::vector<std::vector<float>> outputs = rig.Run(inputs);
        double peak = 0.0;
        for (size_t ch = 0; ch < inputs.size(); ++ch)
        {
            const std::vector<double> expected = Reference(c.settings, inputs[ch]);
            for (size_t i = 0; i < expected.size(); ++i)
            {
                // The tolerance is absolute up to an expected magnitude of 1 and relative above
                // it: for 4.0 it is 8e-5. The module delivers floats while the reference sums in
                // double.
                ASSERT_NEAR(outputs[ch][i], expected[i], 2e-5 * std::max(1.0, std::fabs(expected[i])))
                    << "channel " << ch << " sample " << i;
                peak = std::max(peak, std::fabs(double(outputs[ch][i])));
            }
        }
        // A case that clips last, or ends with the curve, stays within -1..1.
        const bool clipped = (c.settings.clip && c.settings.clipAtEnd) ||
                             (c.settings.mode < YSaturator::kModeDisabled && !c.settings.harmonics &&
                              c.settings.outputDb == 0.0);
        if (clipped)
        {
            EXPECT_LE(peak, 1.0 + 1e-6);
        }
    }
}

// The amounts set here belong to the 2nd and 4th harmonic, whose polynomials are not 0 at 0, so
// the shift in the harmonics stage is put to the test. The comparison is exact, with the
// compander's gain and restore in the path.
TEST(YSaturatorTest, SilenceStaysSilentThroughEveryStage)
{
    Rig rig;
    Settings s;
    s.harmonics = true;
    s.amounts[0] = 1.0;
    s.amounts[2] = -0.7;
    s.harmonicsDb = 20.0;
    Apply(*rig.module, s);
    // Apply has just switched the compander off and run the set-up, so both steps follow again
    // here.
    rig.module->companderSwitch.Write(true);
    rig.module->DeferredSetup();
    for (const std::vector<float>& out : rig.Run({std::vector<float>(128), std::vector<float>(128)}))
        for (float v : out)
            ASSERT_EQ(v, 0.0f);
}

// Two kinds of rows share one body: a bound of 0 demands that the compression is fully undone, and
// a positive bound limits the peak where the restoring division meets its floor.
TEST(YSaturatorTest, TheCompanderIsUndoneAfterTheShapingAndNeverDividesByZero)
{
    struct Case
    {
        const char* name;
        double ratio;
        double amplitude;
        int32_t mode;
        double inputDb;
        // The compander's threshold (the square root of its level) and output gain.
        double threshold;
        double outputDb;
        // The largest output magnitude allowed; 0: the input comes back.
        double bound;
    };
    const Case cases[] = {
        {"limiter, no shaping", 20.0, 0.9, YSaturator::kModeDisabled, 0.0, 0.1, 0.0, 0.0},
        {"ratio 4, no shaping", 4.0, 0.3, YSaturator::kModeDisabled, 0.0, 0.1, 0.0, 0.0},
        // At the layer's input bound the limiter's gain is 1e-6: the clipped curve would come back
        // at 1e6, but the restore divides by 1e-5 at the least.
        {"limiter at the input bound", 20.0, 1e5, 4, 40.0, 1.0, -20.0, 1e5 * (1.0 + 1e-6)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        Settings s;
        s.mode = c.mode;
        s.even = 0.0;
        s.inputDb = c.inputDb;
        Apply(*rig.module, s);
        rig.module->companderSwitch.Write(true);
        SetSettledValue(rig.module->companderRatio, c.ratio);
        // Zero is the lower end of the attack's range.
        SetSettledValue(rig.module->companderAttack, 0.0);
        // The value is a square root: 0.1 stands for a level of 0.01, far below the amplitudes 0.9
        // and 0.3, so those rows do compress.
        SetSettledValue(rig.module->companderThreshold, c.threshold);
        SetSettledValue(rig.module->companderOutput, c.outputDb);
        rig.module->DeferredSetup();
        // Without this check the rows with no shaping would also pass if the compander did nothing
        // at all.
        ASSERT_TRUE(rig.module->IsCompanderActive());
        const std::vector<std::vector<float>> inputs = {Sine(256, c.amplitude, 0.05), Sine(256, c.amplitude, 0.02)};
        const std::vector<std::vector<float>> outputs = rig.Run(inputs);
        double peak = 0.0;
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < 256; ++i)
            {
                ASSERT_TRUE(std::isfinite(outputs[ch][i])) << i;
                peak = std::max(peak, std::fabs(double(outputs[ch][i])));
                if (c.bound == 0.0)
                {
                    ASSERT_NEAR(outputs[ch][i], inputs[ch][i], 1e-5 * c.amplitude) << i;
                }
            }
        if (c.bound > 0.0)
        {
            EXPECT_LE(peak, c.bound);
            // The clipping really acted: far above the compressed level.
            EXPECT_GT(peak, 1e4);
        }
    }
}

// Reads the computed settings instead of audio. The compander threshold stays at its default of
// 0.1, the square root of 0.01, and only ratio and output gain are set.
TEST(YSaturatorTest, TheCompanderCurveLimitsAtRatio20AndMakesUpHalfTheLoss)
{
    struct Case
    {
        double ratio;
        // The curve's output at full scale before the mapping (0: not checked; the curve is
        // straight between its points, which lie on the dB law).
        double top;
    };
    // Threshold 0.01 in the curve's domain: an infinite ratio holds it, 4 : 1 lets a quarter of
    // the 60 dB up to the curve's top (+20 dB) through.
    const Case cases[] = {{20.0, 0.01}, {4.0, 0.0}, {1.0, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ratio);
        Rig rig;
        rig.module->companderSwitch.Write(true);
        SetSettledValue(rig.module->companderRatio, c.ratio);
        SetSettledValue(rig.module->companderOutput, 6.0);
        rig.module->DeferredSetup();
        const YDynamicsSettings& settings = rig.module->GetCompanderSettings();
        const YEnvelope& curve = settings.firstCurve;
        ASSERT_EQ(curve.GetPointCount(), 3);
        // Mapped into the square-root domain: the threshold at 0.1, the top at +20 dB (10 in
        // power).
        EXPECT_NEAR(curve.GetPoint(1)->x, 0.1, 1e-9);
        EXPECT_NEAR(curve.GetPoint(2)->x, std::sqrt(10.0), 1e-9);
        // Ratio 20 is the end of the range and stands for infinity, so its slope is 0 and not
        // 0.05; 4 gives 0.25 and 1 gives 1.
        const double slope = c.ratio >= 20.0 ? 0.0 : 1.0 / c.ratio;
        // From the threshold 0.01 to the top at 10 the input grows by a factor of 1000. Ratio 4
        // lets 1000^0.25 = 5.62 of it through, giving 0.0562 and a square root of 0.237; ratio 1
        // ends at the same value as x.
        EXPECT_NEAR(curve.GetPoint(2)->y, std::sqrt(0.01 * std::pow(1000.0, slope)), 1e-9);
        if (c.top > 0.0)
        {
            // Half the loss at full scale is made up. For ratio 20 the factor is 0.5 / 0.01 + 0.5
            // = 50.5, times 1.995 for 6 dB about 100.8; for ratio 1 it is 1.
            EXPECT_NEAR(settings.outputGain, Decibels(6.0) * (0.5 / c.top + 0.5), 1e-6 * settings.outputGain);
        }
        EXPECT_EQ(settings.levelMapping, 1);
    }
    // A new module starts at ratio 20, which is shown as infinity.
    EXPECT_EQ(Text(YString(Rig().module->companderRatio.GetValueText())), "Infinity");
}

// The model follows DeferredSetup, so each group of writes is followed by a set-up before the
// model is read.
TEST(YSaturatorTest, TheGraphsSeeTheCurveAndTheCompanderStageOfTheLastSetUp)
{
    Rig rig;
    YSaturatorDisplayModel* model = rig.module->GetDisplayModel();
    ASSERT_NE(model, nullptr);
    rig.module->mode.property.Write(4);
    SetSettledValue(rig.module->threshold, 0.5);
    rig.module->companderSwitch.Write(false);
    rig.module->DeferredSetup();
    EXPECT_EQ(model->GetCurveKind(), 4);
    // The model reports the level, the square of the parameter: 0.5 becomes 0.25.
    EXPECT_NEAR(model->GetCurveAmount(), 0.25, 1e-12);
    YDynamicsStage stage;
    // A marker value: with the compander off the call must return false and leave the caller's
    // stage as it was.
    stage.threshold = -1.0;
    EXPECT_FALSE(model->GetCompanderStage(stage));
    EXPECT_EQ(stage.threshold, -1.0);

    rig.module->companderSwitch.Write(true);
    SetSettledValue(rig.module->companderThreshold, 0.1);
    SetSettledValue(rig.module->companderRatio, 20.0);
    rig.module->DeferredSetup();
    ASSERT_TRUE(model->GetCompanderStage(stage));
    EXPECT_NEAR(stage.threshold, 0.01, 1e-12);
    EXPECT_EQ(stage.ratio, YSaturator::kInfiniteRatio);
    EXPECT_TRUE(stage.above);
}

// The table fixes order, keys, ranges and defaults, so adding, moving or renaming a parameter
// means changing its row too.
TEST(YSaturatorTest, ParametersComeInPanelOrderWithTheirKeysRangesAndNumbers)
{
    struct Row
    {
        const char* name;
        const char* key;
        double minimum;
        double maximum;
        double defaultValue;
        // Whether a change of the parameter asks for the module's set-up. Output gain and the main
        // dry/wet are the two that do not.
        bool setup;
    };
    const Row rows[] = {
        {"Gain", "Gain", -48, 48, 0, true},
        {"Output gain", "OutputGain", -48, 48, 0, false},
        {"Dry/Wet", "depth", 0, 1, 1, false},
        {"Threshold", "threshold", 1e-40, 1, 1e-40, true},
        {"Even harmonics", "evenharmonics", 0, 5, 0.5, true},
        {"Mode", "mode", 0, 0, 0, true},
        {"Enable clipping", "Clip", 0, 0, 1, true},
        {"Clipping at the end", "ClipAtEnd", 0, 0, 0, true},
        {"Antialiasing", "", 0, 0, 1, true},
        {"Harmonics", "", 0, 0, 0, true},
        {"Gain", "HGain", -48, 48, 0, true},
        {"2nd", "H2", -1, 1, 0, true},
        {"3rd", "H3", -1, 1, 0, true},
        {"4th", "H4", -1, 1, 0, true},
        {"5th", "H5", -1, 1, 0, true},
        {"Compander", "EnableCompander", 0, 0, 0, true},
        {"Dry/Wet", "CompanderDryWet", 0, 1, 1, true},
        {"Output", "CompanderOutput", -20, 20, 0, true},
        {"Threshold", "CompanderThreshold", 0.01, 1, 0.1, true},
        {"Ratio", "CompanderRatio", 1, 20, 20, true},
        {"Attack", "CompanderAttack", 0, 1, 0.01, true},
        {"Release", "CompanderRelease", 0.001, 10, 0.1, true},
    };
    Rig rig;
    YSaturator& module = *rig.module;
    EXPECT_EQ(Text(module.GetIdentifierText(0)), "YSaturator");
    EXPECT_EQ(Text(module.GetIdentifierText(3)), "YLimiter");
    EXPECT_EQ(Text(module.GetIdentifierText(4)), "YLimiter");
    EXPECT_EQ(Text(module.GetCategoryText()), "Distortion");
    EXPECT_EQ(module.options.multiParameterCount, 0);
    EXPECT_NE(module.options.editorFlags[0] & 0x80, 0);
    EXPECT_EQ(module.GetInputBusCount(), 1);
    EXPECT_FALSE(module.IsBand());

    // Collects the parameters from inputGain onwards; owned ones listed before it are not
    // compared. Everything after it needs a row.
    std::vector<YParameter*> own;
    bool seen = false;
    for (YParameter* parameter : module.GetOwnedParameters())
    {
        seen = seen || parameter == &module.inputGain;
        if (seen)
            own.push_back(parameter);
    }
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(own.size(), std::size(rows));
    std::set<std::string> keys;
    for (size_t i = 0; i < own.size(); ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        YParameter& parameter = *own[i];
        EXPECT_EQ(Text(YString(parameter.Name)), row.name);
        // Without a short name of its own the name is the key.
        const std::string key = row.key[0] != 0 ? row.key : row.name;
        EXPECT_EQ(Text(YString(parameter.ShortName)), key);
        // Names such as Gain, Threshold and Dry/Wet occur twice, so only the keys tell the
        // parameters apart.
        EXPECT_TRUE(keys.insert(key).second) << key;
        EXPECT_EQ(YProcessorModule::RequestsSetup(parameter), row.setup);
        if (auto* number = dynamic_cast<YPropertyParameter*>(&parameter))
        {
            const auto* property = dynamic_cast<const YNumberProperty*>(number->GetProperty());
            ASSERT_NE(property, nullptr);
            EXPECT_DOUBLE_EQ(property->minimum, row.minimum);
            EXPECT_DOUBLE_EQ(property->maximum, row.maximum);
            EXPECT_DOUBLE_EQ(number->GetAppliedValue(), row.defaultValue);
        }
        else if (auto* onOff = dynamic_cast<YOnOffParameter*>(&parameter))
        {
            EXPECT_EQ(onOff->IsOn(), row.defaultValue != 0.0);
        }
    }
    EXPECT_EQ(Text(YString(module.inputGain.HostName)), "Input");
    EXPECT_EQ(Text(YString(module.outputGain.HostName)), "Output");
    EXPECT_EQ(Text(YString(module.evenHarmonics.HostName)), "Analog");
    ASSERT_EQ(module.mode.property.GetOptionCount(), 10);
    // The normalised value 1.0 selects the last of the ten options.
    EXPECT_EQ(Text(module.mode.NormalizedToText(1.0)), "Disabled");
    EXPECT_EQ(Text(module.mode.GetValueText()), "Soft 1");
    EXPECT_EQ(Text(module.threshold.GetValueText()), "silence");
    EXPECT_EQ(module.companderSwitch.Colour, 0xFF7F5D00u);
    EXPECT_EQ(module.antialiasing.Flags & YParameter::kAutomatable, 0u);
    EXPECT_EQ(module.clipAtEnd.Flags & YParameter::kListed, 0u);

    // Parameter numbers of a stand-alone module.
    EXPECT_EQ(module.clipping.AddNumber, 110000u);
    EXPECT_EQ(module.clipAtEnd.AddNumber, 140400u);
    EXPECT_EQ(module.inputGain.AddNumber, 0u);
    EXPECT_EQ(module.harmonicAmounts[3].AddNumber, 6u);
    EXPECT_EQ(module.companderRelease.AddNumber, 140500u);
}

TEST(YSaturatorTest, BothClippingSwitchesStoreUnderKeysOfTheirOwn)
{
    struct Case
    {
        const char* name;
        bool clip;
        bool atEnd;
    };
    const Case cases[] = {{"both on", true, true}, {"first only", true, false}, {"second only", false, true},
                          {"neither", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig source;
        source.module->clipping.Write(c.clip);
        source.module->clipAtEnd.Write(c.atEnd);
        YXMLNode root("Saturator");
        {
            // Store works in both directions, and the context decides which: kStoring writes the
            // switches into the node, 0 reads them back. The inner scope ends the writing context
            // before the reading one is made.
            YStoreContext context(YStoreContext::kStoring, &root);
            source.module->Store(context);
        }
        Rig target;
        // Sets the opposite of what is expected, so the check can pass only if both values were
        // really read from the node.
        target.module->clipping.Write(!c.clip);
        target.module->clipAtEnd.Write(!c.atEnd);
        YStoreContext context(0, &root);
        target.module->Store(context);
        EXPECT_EQ(target.module->clipping.IsOn(), c.clip);
        EXPECT_EQ(target.module->clipAtEnd.IsOn(), c.atEnd);
    }
}

// Moves parameters while blocks of changing size run through the driver, then checks its realtime
// report and the output.
TEST(YSaturatorTest, AutomatedBlocksRunRealtimeCleanAndFinite)
{
    Rig rig(2, 512);
    YSaturator& module = *rig.module;
    std::vector<int32_t> indices;
    for (YParameter* parameter : module.GetOwnedParameters())
    {
        const int32_t index = module.GetParameterIndex(parameter);
        // A negative index means the parameter is not among those the host can automate.
        if (index >= 0)
            indices.push_back(index);
    }
    ASSERT_GE(indices.size(), size_t(20));
    const int32_t compander = module.GetParameterIndex(&module.companderSwitch);
    ASSERT_GE(compander, 0);
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 512; ++i)
            rig.driver.Input(ch)[i] = float(1.3 * std::sin(0.003 * (i + 1) * (ch + 2)));
    const std::vector<int32_t> sizes = UnevenBlockSizes();
    bool finite = true;
    rig.driver.RunBlocks(
        sizes, 2,
        [&](int32_t block, HostDriver& d) {
            // Multiplying by 37 scatters the choice over the list, and the value runs through 0.0
            // to 1.0 in tenths: block 3 gives 21 % 11 = 10, so 1.0.
            d.Automate(0, indices[size_t(block * 37) % indices.size()], double((block * 7) % 11) / 10.0);
            // The compander goes on and off every few blocks, so its set-up runs often.
            d.Automate(0, compander, (block / 5) % 2 == 0 ? 1.0 : 0.0);
        },
        [&](int32_t block, HostDriver& d) {
            finite = finite && OutputIsFinite(d, sizes[size_t(block)]);
        });
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    EXPECT_TRUE(finite);
}

TEST(YSaturatorTest, TheHostCreatesBothFormsByNameAndTheLimiterAsASaturator)
{
    // Comes first, as the product's lookups by type name below depend on the registered module
    // types.
    RegisterProcessorModules();
    test::TestModularProduct product;
    // A stored processor of the old type "Limiter" is read as a "Saturator".
    const YString* equivalent = product.GetEquivalenceMap().Find("Limiter");
    ASSERT_NE(equivalent, nullptr);
    const YModuleType* limiter = product.FindModuleType(*equivalent);
    ASSERT_NE(limiter, nullptr);
    // Held by a unique_ptr because no driver takes this one; the multiband module below goes to a
    // HostDriver as a raw pointer.
    std::unique_ptr<YAudioPlugin> single(
        limiter->CreatePlugin(YPluginCreateInfo{nullptr, YString("M"), YString::Literal("R")}));
    EXPECT_NE(dynamic_cast<YSaturator*>(single.get()), nullptr);
    EXPECT_TRUE(YProcessorModule::IsEmbeddedPlugin(*single));

    const YModuleType* type = product.FindModuleType(YString("SatMB"));
    ASSERT_NE(type, nullptr);
    YAudioPlugin* created = type->CreatePlugin(YPluginCreateInfo{nullptr, YString("M"), YString::Literal("R")});
    auto* multiband = dynamic_cast<YSaturatorMB*>(created);
    ASSERT_NE(multiband, nullptr);
    HostDriver driver(created);
    driver.Configure(48000.0, 2, 256);
    EXPECT_EQ(Text(multiband->GetIdentifierText(0)), "YSaturatorMB");
    EXPECT_EQ(Text(multiband->GetIdentifierText(3)), "YMultiBandSaturator");
    EXPECT_EQ(Text(multiband->GetCategoryText()), "Distortion");
    EXPECT_FALSE(YProcessorModule::IsEmbeddedPlugin(*multiband));
    ASSERT_EQ(multiband->BandPlugins.size(), size_t(6));
    for (const auto& band : multiband->BandPlugins)
    {
        auto* saturator = dynamic_cast<YSaturator*>(band.get());
        ASSERT_NE(saturator, nullptr);
        EXPECT_TRUE(YProcessorModule::IsEmbeddedPlugin(*saturator));
        EXPECT_TRUE(saturator->IsBand());
        // Only a stand-alone saturator links its graphs.
        EXPECT_EQ(saturator->GetDisplayModel(), nullptr);
        // Bands are numbered differently from a stand-alone module, where the same two parameters
        // have 0 and 110000.
        EXPECT_EQ(saturator->inputGain.AddNumber, 90000u);
        EXPECT_EQ(saturator->clipping.AddNumber, 712u);
    }
    for (int32_t i = 0; i < 256; ++i)
    {
        driver.Input(0)[i] = float(1.5 * std::sin(0.05 * i));
        driver.Input(1)[i] = float(std::cos(0.03 * i));
    }
    // Every parameter the host sees, the bands' among them, automated block by block.
    const int32_t count = multiband->GetParameterCount();
    // More than twenty per band for six bands, so the host's list must include the bands'
    // parameters.
    ASSERT_GT(count, 6 * 20);
    std::vector<int32_t> sizes;
    // As 97 and 256 share no factor, any 256 blocks in a row use each size from 1 to 256 once; the
    // first are 1, 98, 195, 36.
    for (int32_t b = 0; b < 300; ++b)
        sizes.push_back(1 + (b * 97) % 256);
    bool finite = true;
    driver.RunBlocks(
        sizes, 2,
        [&](int32_t block, HostDriver& d) {
            d.Automate(0, (block * 53) % count, double((block * 7) % 11) / 10.0);
        },
        [&](int32_t block, HostDriver& d) {
            finite = finite && OutputIsFinite(d, sizes[size_t(block)]);
        });
    EXPECT_TRUE(finite);
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
}

} // namespace
} // namespace saturator_test
} // namespace corvale

#include "PluginTestSupport.h"

#include "plugin/parameters/YPropertyParameter.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

using test::TestPlugin;

constexpr float kTolerance = 2e-6f;

template <typename Parameter>
void Define(Parameter& parameter, double minimum, double maximum, double value)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(value);
    parameter.Setup(nullptr, "P", "P", "");
}

// Sets the applied value to `to` with the last value left at `from` (a ramp when they differ).
template <typename Parameter>
void Move(Parameter& parameter, double from, double to)
{
    *parameter.property.holder.pointer = to;
    parameter.SyncAppliedValue();
    parameter.SetLastValue(from);
}

// Two channels of n samples each, with distinct values per channel and sample.
struct Stereo
{
    explicit Stereo(int32_t n, float leftBase = 1.0f, float rightBase = -0.5f) : left(size_t(n)), right(size_t(n))
    {
        for (int32_t i = 0; i < n; ++i)
        {
            left[size_t(i)] = leftBase + 0.125f * float(i);
            right[size_t(i)] = rightBase - 0.25f * float(i);
        }
    }
    float* const* Pointers()
    {
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }
    std::vector<float> left, right;
    float* pointers[2] = {};
};

class YAudioPluginBuffersTest : public ::testing::Test
{
protected:
    YAudioPluginBuffersTest() { plugin.SetChannelCount(2); }
    TestPlugin plugin;
};

TEST_F(YAudioPluginBuffersTest, GainFormsPerBlockAndRamp)
{
    // A gain held as the root of the linear gain: value v gives v squared.
    struct Case
    {
        const char* name;
        double from, to;
        bool inPlace, add;
        // Expected destination from source s, old destination d, sample i of n.
        double (*expected)(double s, double d, int32_t i, int32_t n);
    };
    const Case cases[] = {
        {"unity copies", 1.0, 1.0, false, false, [](double s, double, int32_t, int32_t) { return s; }},
        {"unity in place touches nothing", 1.0, 1.0, true, false, [](double s, double, int32_t, int32_t) { return s; }},
        {"zero added adds nothing", 0.0, 0.0, false, true, [](double, double d, int32_t, int32_t) { return d; }},
        {"constant", 0.5, 0.5, false, false, [](double s, double, int32_t, int32_t) { return 0.25 * s; }},
        {"constant added", 0.5, 0.5, false, true, [](double s, double d, int32_t, int32_t) { return d + 0.25 * s; }},
        {"ramp", 0.0, 1.0, false, false,
         [](double s, double, int32_t i, int32_t n) { return s * double(i) / double(n); }},
        {"ramp added", 0.0, 1.0, false, true,
         [](double s, double d, int32_t i, int32_t n) { return d + s * double(i) / double(n); }},
        {"ramp in place", 1.0, 0.0, true, false,
         [](double s, double, int32_t i, int32_t n) { return s * (1.0 - double(i) / double(n)); }},
    };
    constexpr int32_t n = 37;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YGainParameter gain;
        Define(gain, 0.0, 2.0, 1.0);
        Move(gain, c.from, c.to);
        Stereo source(n), destination(n, 3.0f, 2.0f);
        const Stereo original = source, before = destination;
        float* const* target = c.inPlace ? source.Pointers() : destination.Pointers();
        if (c.inPlace)
            plugin.ApplyGain(gain, source.Pointers(), uint32_t(n), 1.0);
        else
            plugin.ApplyGain(gain, source.Pointers(), target, uint32_t(n), 1.0, c.add);
        for (int32_t i = 0; i < n; ++i)
        {
            const double oldLeft = c.inPlace ? original.left[size_t(i)] : before.left[size_t(i)];
            const double oldRight = c.inPlace ? original.right[size_t(i)] : before.right[size_t(i)];
            EXPECT_NEAR(target[0][i], c.expected(original.left[size_t(i)], oldLeft, i, n), 1e-5) << i;
            EXPECT_NEAR(target[1][i], c.expected(original.right[size_t(i)], oldRight, i, n), 1e-5) << i;
        }
    }

    // One channel alone, and a gain raised to a power (0.25 ^ 0.5 = 0.5; a ramp of the powers).
    YGainParameter gain;
    Define(gain, 0.0, 2.0, 0.5);
    float single[4] = {1, 2, 3, 4}, out[4] = {};
    YAudioPluginBase::ApplyGainToChannel(gain, single, out, 4, 2.0, false);
    EXPECT_FLOAT_EQ(out[3], 2.0f); // 0.25 x 2 x 4
    Stereo powered(4);
    plugin.ApplyGainPower(gain, powered.Pointers(), 4, 1.0, 0.5);
    EXPECT_FLOAT_EQ(powered.left[2], 0.5f * 1.25f);
    Move(gain, 1.0, std::sqrt(0.0625)); // gain 1 -> 0.0625, powers 1 -> 0.25
    Stereo ramped(4);
    plugin.ApplyGainPower(gain, ramped.Pointers(), 4, 1.0, 0.5);
    EXPECT_NEAR(ramped.left[2], 1.25 * (1.0 - 0.75 * 2.0 / 4.0), 1e-5);
}

// A gain that settles answers the helpers without being asked again; in place, one settled at
// exactly 1 leaves the samples alone. Over a run of blocks the answers still follow a scale other
// than 1, a move away from unity and the way back, for the whole-block and the one-channel form.
TEST_F(YAudioPluginBuffersTest, ASettledGainInPlaceFollowsEveryMoveAcrossBlocks)
{
    struct Step
    {
        const char* name;
        double moveTo; // the root value applied before the block, or -1 for none
        double scale;
        double startGain, endGain; // the linear gain over the block
    };
    const Step steps[] = {
        {"unity", -1.0, 1.0, 1.0, 1.0},
        {"unity settled", -1.0, 1.0, 1.0, 1.0},
        {"unity settled again", -1.0, 1.0, 1.0, 1.0},
        {"settled with a scale", -1.0, 0.5, 0.5, 0.5},
        {"settled back at unity", -1.0, 1.0, 1.0, 1.0},
        {"moved away", 0.5, 1.0, 1.0, 0.25},
        {"settled away", -1.0, 1.0, 0.25, 0.25},
        {"settled away again", -1.0, 1.0, 0.25, 0.25},
        {"moved back", 1.0, 1.0, 0.25, 1.0},
        {"settled at unity", -1.0, 1.0, 1.0, 1.0},
        {"settled at unity again", -1.0, 1.0, 1.0, 1.0},
    };
    constexpr int32_t n = 16;
    for (const bool oneChannel : {false, true})
    {
        SCOPED_TRACE(oneChannel ? "one channel" : "whole block");
        YGainParameter gain;
        Define(gain, 0.0, 2.0, 1.0);
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.name);
            // A move ramps from the value before it.
            if (step.moveTo >= 0.0)
                Move(gain, gain.GetAppliedValue(), step.moveTo);
            Stereo block(n);
            const Stereo original = block;
            if (oneChannel)
                YAudioPluginBase::ApplyGainToChannel(gain, block.left.data(), block.left.data(), uint32_t(n),
                                                     step.scale, false);
            else
                plugin.ApplyGain(gain, block.Pointers(), uint32_t(n), step.scale);
            for (int32_t i = 0; i < n; ++i)
            {
                const double g = step.startGain + (step.endGain - step.startGain) * double(i) / double(n);
                EXPECT_NEAR(block.left[size_t(i)], g * original.left[size_t(i)], 1e-5) << i;
                if (!oneChannel)
                {
                    EXPECT_NEAR(block.right[size_t(i)], g * original.right[size_t(i)], 1e-5) << i;
                }
            }
        }
    }
}

TEST_F(YAudioPluginBuffersTest, BalanceLawAndRampLimits)
{
    constexpr int32_t n = 16;
    // Exactly 0 copies the inputs; 0.5 moves half the left input over to the right.
    YNumberParameter balance;
    Define(balance, -1.0, 1.0, 0.0);
    Stereo source(n), destination(n, 9.0f, 9.0f);
    YAudioPluginBase::ApplyBalance(balance, source.left.data(), source.right.data(), destination.left.data(),
                                   destination.right.data(), n);
    EXPECT_EQ(destination.left, source.left);
    EXPECT_EQ(destination.right, source.right);
    // In place the centre leaves the pair as it is; away from it (below) the pair in place comes
    // out as the pair written elsewhere.
    Stereo inPlace = source;
    YAudioPluginBase::ApplyBalance(balance, inPlace.left.data(), inPlace.right.data(), inPlace.left.data(),
                                   inPlace.right.data(), n);
    EXPECT_EQ(inPlace.left, source.left);
    EXPECT_EQ(inPlace.right, source.right);

    Move(balance, 0.5, 0.5);
    YAudioPluginBase::ApplyBalance(balance, source.left.data(), source.right.data(), destination.left.data(),
                                   destination.right.data(), n);
    for (int32_t i = 0; i < n; ++i)
    {
        EXPECT_NEAR(destination.left[size_t(i)], 0.5f * source.left[size_t(i)], kTolerance);
        EXPECT_NEAR(destination.right[size_t(i)], source.right[size_t(i)] + 0.5f * source.left[size_t(i)], 1e-5f);
    }
    YAudioPluginBase::ApplyBalance(balance, inPlace.left.data(), inPlace.right.data(), inPlace.left.data(),
                                   inPlace.right.data(), n);
    EXPECT_EQ(inPlace.left, destination.left);
    EXPECT_EQ(inPlace.right, destination.right);

    // From 0.9 to 1.5 the ramp stops at 1: the last sample's position is 0.9 + 15 x 0.1 / 16.
    Move(balance, 0.9, 1.5);
    YAudioPluginBase::ApplyBalance(balance, source.left.data(), source.right.data(), destination.left.data(),
                                   destination.right.data(), n);
    const double last = 0.9 + 15.0 * 0.1 / 16.0;
    EXPECT_NEAR(destination.left[n - 1], (1.0 - last) * source.left[n - 1], 1e-5);
    EXPECT_DOUBLE_EQ(balance.GetLastValue(), 1.5);

    // A 9 dB law scales every coefficient by (q - 1) |b| + 1; a 6 dB law is the plain balance.
    YNumberParameter law;
    Define(law, 0.0, 12.0, 9.0);
    Move(balance, -0.5, -0.5);
    YAudioPluginBase::ApplyBalanceWithLaw(balance, law, source.left.data(), source.right.data(),
                                          destination.left.data(), destination.right.data(), n);
    const double factor = (std::pow(10.0, 3.0 / 20.0) - 1.0) * 0.5 + 1.0;
    EXPECT_NEAR(destination.right[3], 0.5 * factor * source.right[3], 1e-5);
    EXPECT_NEAR(destination.left[3], factor * (source.left[3] + 0.5 * source.right[3]), 1e-5);
    // A ramp takes the law too: its first sample sits at the ramp's start.
    Move(balance, -0.5, 0.5);
    YAudioPluginBase::ApplyBalanceWithLaw(balance, law, source.left.data(), source.right.data(),
                                          destination.left.data(), destination.right.data(), n);
    EXPECT_NEAR(destination.right[0], 0.5 * factor * source.right[0], 1e-5);
    EXPECT_NEAR(destination.left[0], factor * (source.left[0] + 0.5 * source.right[0]), 1e-5);

    // Gain and balance together: gain 0.25, balance 0.25 plus an offset of 0.25.
    YGainParameter gain;
    Define(gain, 0.0, 2.0, 0.5);
    Move(balance, 0.25, 0.25);
    Stereo out(n);
    plugin.ApplyGainAndBalance(gain, balance, source.Pointers(), out.Pointers(), n, 1.0, 0.25, false);
    EXPECT_NEAR(out.left[5], 0.5 * 0.25 * source.left[5], 1e-6);
    EXPECT_NEAR(out.right[5], 0.25 * source.right[5] + 0.5 * 0.25 * source.left[5], 1e-6);
    // Balance offset to 0 is the plain gain.
    plugin.ApplyGainAndBalance(gain, balance, source.Pointers(), out.Pointers(), n, 1.0, -0.25, false);
    EXPECT_NEAR(out.left[5], 0.25 * source.left[5], 1e-6);
}

TEST_F(YAudioPluginBuffersTest, DualPanoramaPlacesEachInput)
{
    constexpr int32_t n = 300; // longer than one chunk of the kept right input
    YNumberParameter left, right;
    Define(left, -1.0, 1.0, -1.0);
    Define(right, -1.0, 1.0, 1.0);
    Stereo source(n), destination(n, 7.0f, 7.0f);
    plugin.ApplyDualPanorama(left, right, source.Pointers(), destination.Pointers(), n);
    EXPECT_EQ(destination.left, source.left);
    EXPECT_EQ(destination.right, source.right);

    // Both at the centre, in place: each output holds half of each input.
    Move(left, 0.0, 0.0);
    Move(right, 0.0, 0.0);
    Stereo inPlace(n);
    plugin.ApplyDualPanorama(left, right, inPlace.Pointers(), inPlace.Pointers(), n);
    for (int32_t i : {0, 1, 255, 256, n - 1})
    {
        const float mid = 0.5f * (source.left[size_t(i)] + source.right[size_t(i)]);
        EXPECT_NEAR(inPlace.left[size_t(i)], mid, 1e-5f) << i;
        EXPECT_NEAR(inPlace.right[size_t(i)], mid, 1e-5f) << i;
    }

    // Swapped sides: left input fully right, right input fully left.
    Move(left, 1.0, 1.0);
    Move(right, -1.0, -1.0);
    plugin.ApplyDualPanorama(left, right, source.Pointers(), destination.Pointers(), n);
    EXPECT_NEAR(destination.left[9], source.right[9], 1e-5f);
    EXPECT_NEAR(destination.right[9], source.left[9], 1e-5f);
}

TEST_F(YAudioPluginBuffersTest, CrossfadesAndWidth)
{
    constexpr int32_t n = 8;
    struct Case
    {
        const char* name;
        double from, to;
        bool equalPower;
        double (*processedGain)(int32_t i), (*dryGain)(int32_t i);
    };
    const Case cases[] = {
        {"full mix untouched", 1.0, 1.0, true, [](int32_t) { return 1.0; }, [](int32_t) { return 0.0; }},
        {"zero mix is the dry signal", 0.0, 0.0, false, [](int32_t) { return 0.0; }, [](int32_t) { return 1.0; }},
        {"equal power centre", 0.5, 0.5, true, [](int32_t) { return std::sin(M_PI / 4.0); },
         [](int32_t) { return std::cos(M_PI / 4.0); }},
        {"linear ramp", 0.0, 1.0, false, [](int32_t i) { return i / 8.0; }, [](int32_t i) { return 1.0 - i / 8.0; }},
        {"equal power ramp", 0.0, 1.0, true, [](int32_t i) { return std::sin(i / 8.0 * M_PI / 2.0); },
         [](int32_t i) { return std::cos(i / 8.0 * M_PI / 2.0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YNumberParameter mix;
        Define(mix, 0.0, 1.0, 1.0);
        Move(mix, c.from, c.to);
        Stereo dry(n, 2.0f, 3.0f), processed(n);
        const Stereo original = processed;
        plugin.CrossfadeBuffers(mix, dry.Pointers(), processed.Pointers(), n, c.equalPower);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_NEAR(processed.right[size_t(i)],
                        original.right[size_t(i)] * c.processedGain(i) + dry.right[size_t(i)] * c.dryGain(i), 2e-5)
                << i;
    }

    // Two-signal balance: the centre with compensation is -3 dB of the sum; 0 passes B.
    YNumberParameter balance;
    Define(balance, 0.0, 2.0, 1.0);
    Stereo first(n, 2.0f, 3.0f), second(n);
    const Stereo secondBefore = second;
    plugin.CrossfadeBalanced(balance, first.Pointers(), second.Pointers(), n, true);
    EXPECT_NEAR(second.left[4], (first.left[4] + secondBefore.left[4]) * 0.70710677, 1e-5);
    Move(balance, 0.0, 0.0);
    Stereo untouched(n);
    plugin.CrossfadeBalanced(balance, first.Pointers(), untouched.Pointers(), n, true);
    EXPECT_EQ(untouched.left, secondBefore.left);

    // Stereo width: one channel or a value of 0 does nothing, -1 gives mono, +1 doubles the side.
    YNumberParameter width;
    Define(width, -1.0, 1.0, 0.0);
    Stereo pair(n);
    const Stereo pairBefore = pair;
    plugin.ApplyStereoMix(width, pair.Pointers(), n, false);
    EXPECT_EQ(pair.left, pairBefore.left);
    Move(width, -1.0, -1.0);
    plugin.SetChannelCount(1);
    plugin.ApplyStereoMix(width, pair.Pointers(), n, false);
    EXPECT_EQ(pair.left, pairBefore.left);
    plugin.SetChannelCount(2);
    plugin.ApplyStereoMix(width, pair.Pointers(), n, false);
    EXPECT_NEAR(pair.left[3], 0.5f * (pairBefore.left[3] + pairBefore.right[3]), 1e-5f);
    EXPECT_NEAR(pair.right[3], pair.left[3], 1e-5f);
    Move(width, 1.0, 1.0);
    Stereo wide(n);
    plugin.ApplyStereoMix(width, wide.Pointers(), n, false);
    EXPECT_NEAR(wide.left[3], 1.5f * pairBefore.left[3] - 0.5f * pairBefore.right[3], 1e-5f);
}

TEST_F(YAudioPluginBuffersTest, MeterBallistics)
{
    plugin.SetMeterCoefficients(48000.0);
    EXPECT_NEAR(plugin.GetMeterDecay(), std::exp(-1.0 / 48000.0), 1e-15);
    EXPECT_NEAR(plugin.GetMeterFall(), 40.0 / 48000.0, 1e-15);

    // 0 dB falling linearly on a silent input loses 40 dB in one second (48 blocks of 1,000).
    YNumberParameter decibels;
    Define(decibels, -100.0, 0.0, 0.0);
    for (int32_t block = 0; block < 48; ++block)
        plugin.SetMeterLinearFall(decibels, -100.0, 1000);
    EXPECT_NEAR(decibels.GetPropertyValue(), -40.0, 1e-9);
    EXPECT_NEAR(decibels.GetApplied(), -40.0, 1e-9);
    // A louder level shows at once; a level beyond the range is held at its end.
    plugin.SetMeterLinearFall(decibels, 20.0, 10);
    EXPECT_DOUBLE_EQ(decibels.GetPropertyValue(), 0.0);

    YNumberParameter linear;
    Define(linear, 0.0, 2.0, 1.0);
    plugin.SetMeterFalling(linear, 0.0, 48000);
    EXPECT_NEAR(linear.GetPropertyValue(), std::exp(-1.0), 1e-9);

    // Reduction: a deeper reduction shows at once and recovers towards 0 dB.
    YNumberParameter reduction;
    Define(reduction, -60.0, 0.0, 0.0);
    plugin.SetMeterReduction(reduction, 0.1, 64);
    EXPECT_NEAR(reduction.GetPropertyValue(), -20.0, 1e-9);
    plugin.SetMeterReduction(reduction, 1.0, 48000);
    EXPECT_NEAR(reduction.GetPropertyValue(), 20.0 * std::log10(1.0 - std::exp(-1.0) * 0.9), 1e-9);

    plugin.SetMeterCoefficients(0.0);
    EXPECT_EQ(plugin.GetMeterDecay(), 0.0);
    EXPECT_EQ(plugin.GetMeterFall(), 0.0);
}

TEST_F(YAudioPluginBuffersTest, HelpersStayRealtimeCleanOnLongAndVariedBlocks)
{
    YGainParameter gain;
    YNumberParameter mix, balance, width, meter, left, right;
    Define(gain, 0.0, 2.0, 1.0);
    Define(mix, 0.0, 1.0, 0.5);
    Define(balance, -1.0, 1.0, 0.0);
    Define(width, -1.0, 1.0, 0.0);
    Define(meter, -100.0, 0.0, 0.0);
    Define(left, -1.0, 1.0, -1.0);
    Define(right, -1.0, 1.0, 1.0);
    plugin.SetMeterCoefficients(48000.0);
    constexpr int32_t kMaximum = 2048;
    Stereo buffers(kMaximum), dry(kMaximum, 0.5f, 0.25f);
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaximum);
    int32_t step = 0;
    test::YRealtimeChecker checker;
    for (int32_t size : sizes)
    {
        const double phase = double(++step % 7) / 7.0;
        Move(gain, 1.0 - phase, phase);
        Move(mix, phase, 1.0 - phase);
        Move(balance, -phase, phase);
        Move(width, phase - 0.5, 0.5 - phase);
        Move(left, -phase, phase);
        plugin.ApplyGain(gain, buffers.Pointers(), uint32_t(size), 1.0);
        plugin.CrossfadeBuffers(mix, dry.Pointers(), buffers.Pointers(), uint32_t(size), true);
        plugin.CrossfadeBalanced(mix, dry.Pointers(), buffers.Pointers(), uint32_t(size), true);
        plugin.ApplyGainAndBalance(gain, balance, buffers.Pointers(), buffers.Pointers(), uint32_t(size), 1.0, 0.1,
                                   false);
        plugin.ApplyDualPanorama(left, right, buffers.Pointers(), buffers.Pointers(), uint32_t(size));
        plugin.ApplyStereoMix(width, buffers.Pointers(), uint32_t(size), true);
        plugin.SetMeterLinearFall(meter, -6.0, uint32_t(size));
    }
    EXPECT_REALTIME_CLEAN(checker);
    for (int32_t i = 0; i < kMaximum; ++i)
        ASSERT_TRUE(std::isfinite(buffers.left[size_t(i)]) && std::isfinite(buffers.right[size_t(i)])) << i;
}

} // namespace
} // namespace corvale

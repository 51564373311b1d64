/*
 * Tests a module that applies volume, gains, panorama and stereo widening, first against constant
 * figures and then against ramps measured sample by sample. NewModule creates it, and a HostDriver
 * configures and runs it. Settings made before Configure hold from the first sample, whereas an
 * announced edit between blocks is heard as a ramp. In the gain tests the inputs are constant, so
 * each output sample shows the gain in force at that moment; the automation test uses waves
 * instead.
 */
#include "processors/effects/YSFVolumePanorama.h"

#include "plugin/TestHost.h"
#include "processors/ModulesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

using test::HostDriver;
using test::modules::Text;
using test::modules::SetValue;
using test::modules::OutputIsFinite;
using test::modules::RunAndCollect;
using test::modules::UnevenBlockSizes;

// The module in the surround channel mode for more than two channels (as inside the modular host).
class SurroundVolumePanorama : public YSFVolumePanorama
{
public:
    using YSFVolumePanorama::YSFVolumePanorama;
    // The channel mode is set from inside the class, which is what the subclass is for.
    void UseSurround() { channelMode = kSurround; }
};

// Returns the base type, so the surround mode can only be chosen here, before the caller
// configures the module.
YSFVolumePanorama* NewModule(int32_t channels = 2)
{
    auto* module =
        new SurroundVolumePanorama(YPluginCreateInfo{nullptr, YString("VolPan"), YString::Literal("Reverb")});
    if (channels > 2)
        module->UseSurround();
    return module;
}

// One constant setting: the inputs per channel and the outputs expected.
struct StaticCase
{
    const char* name;
    int32_t channels;
    // Runs before Configure, so the settings are in place from the start and no ramp is heard.
    std::function<void(YSFVolumePanorama&)> set;
    // Needs at least one entry per channel, as does the list of outputs, because both are indexed
    // by channel number.
    std::vector<float> in;
    std::vector<float> out;
};

TEST(YSFVolumePanoramaTest, ConstantSettingsGiveTheirGainsPanoramaAndWidth)
{
    // About -6.02 dB, a factor of 0.5; the next one is the factor 2.
    const double half = 20.0 * std::log10(0.5);
    const double twice = 20.0 * std::log10(2.0);
    // Volume acts by its square, so 0.5 turns 0.8 into 0.2. A panorama moves signal across and
    // does not just turn one side down: half right takes 0.4 * 0.5 = 0.2 from the left and adds it
    // to the right, 0.2 + 0.2 = 0.4.
    const StaticCase cases[] = {
        {"new module leaves the signal unchanged", 2, [](YSFVolumePanorama&) {}, {0.5f, -0.25f}, {0.5f, -0.25f}},
        {"volume 0 is silence", 2, [](YSFVolumePanorama& m) { SetValue(m.volume, 0.0); }, {0.5f, -0.25f}, {0.0f, 0.0f}},
        {"volume 0.5 is a quarter", 2, [](YSFVolumePanorama& m) { SetValue(m.volume, 0.5); }, {0.8f, -0.4f},
         {0.2f, -0.1f}},
        {"output gain on every channel", 2, [&](YSFVolumePanorama& m) { SetValue(m.gain, half); }, {0.8f, -0.4f},
         {0.4f, -0.2f}},
        {"gain left and right", 2,
         [&](YSFVolumePanorama& m) {
             // Each gain acts on its own channel: 0.25 * 2 = 0.5 and 0.5 * 0.5 = 0.25.
             SetValue(m.gainLeft, twice);
             SetValue(m.gainRight, half);
         },
         {0.25f, 0.5f}, {0.5f, 0.25f}},
        {"panorama left with the default law", 2, [](YSFVolumePanorama& m) { SetValue(m.panorama, -1.0); },
         {0.25f, 0.5f}, {0.75f, 0.0f}},
        {"panorama left with a law of 0 dB", 2,
         [](YSFVolumePanorama& m) {
             // Fully left, both channels add up to 0.75 on the left. The default law of 6 dB
             // leaves that sum as it is, and a law of 0 dB puts it 6 dB lower, at about 0.376.
             SetValue(m.panorama, -1.0);
             SetValue(m.panoramaLaw, 0.0);
         },
         {0.25f, 0.5f}, {float(0.75 * std::pow(10.0, -6.0 / 20.0)), 0.0f}},
        {"panorama half right", 2, [](YSFVolumePanorama& m) { SetValue(m.panorama, 0.5); }, {0.4f, 0.2f},
         {0.2f, 0.4f}},
        {"widening -1 is mono", 2, [](YSFVolumePanorama& m) { SetValue(m.widening, -1.0); }, {0.25f, 0.5f},
         {float(0.75 / std::sqrt(2.0)), float(0.75 / std::sqrt(2.0))}},
        {"one channel: gain, volume and gain left only", 1,
         [&](YSFVolumePanorama& m) {
             // Gain 2, volume 0.5 (a factor of 0.25) and gain left 2 multiply to 1, so 0.25 comes
             // out unchanged. The three settings after them need a second channel and would show
             // here if they were applied.
             SetValue(m.gain, twice);
             SetValue(m.volume, 0.5);
             SetValue(m.gainLeft, twice);
             SetValue(m.gainRight, half);
             SetValue(m.panorama, 1.0);
             SetValue(m.widening, -1.0);
         },
         {0.25f}, {0.25f}},
        {"three channels: the stereo steps touch channels 0 and 1", 3,
         [&](YSFVolumePanorama& m) {
             // The gain doubles all three channels to 0.2, 0.4 and 0.6, the right gain brings
             // channel 1 down to 0.2, and the panorama then moves it left: 0.2 + 0.2 = 0.4. With
             // the panorama ahead of the right gain, channel 0 would reach 0.6.
             SetValue(m.gain, twice);
             SetValue(m.gainRight, half);
             SetValue(m.panorama, -1.0);
         },
         {0.1f, 0.2f, 0.3f}, {0.4f, 0.0f, 0.6f}},
    };
    for (const StaticCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        YSFVolumePanorama* module = NewModule(c.channels);
        HostDriver driver(module);
        c.set(*module);
        driver.Configure(48000.0, c.channels, 256);
        // A module that did not take the channel count would make the comparisons below
        // meaningless, so the case stops here.
        ASSERT_EQ(module->GetChannelCount(), c.channels);
        // The second round shows that the result holds and does not drift from block to block.
        for (int32_t block = 0; block < 2; ++block)
        {
            for (int32_t ch = 0; ch < c.channels; ++ch)
                std::fill(driver.Input(ch), driver.Input(ch) + 64, c.in[size_t(ch)]);
            driver.RunBlocks({64}, 1);
            for (int32_t ch = 0; ch < c.channels; ++ch)
                for (int32_t i = 0; i < 64; ++i)
                    ASSERT_NEAR(driver.Output(ch)[i], c.out[size_t(ch)], 2e-5f) << "channel " << ch << " sample " << i;
        }
    }
}

TEST(YSFVolumePanoramaTest, ParametersCarryTheirNamesRangesAndTexts)
{
    YSFVolumePanorama* module = NewModule();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 256);
    EXPECT_EQ(Text(YString(module->volume.Name)), "Volume");
    EXPECT_EQ(Text(YString(module->gain.HostName)), "Output");
    EXPECT_EQ(Text(YString(module->panoramaLaw.ShortName)), "PanoramaLaw");
    EXPECT_EQ(Text(YString(module->gainLeft.ShortName)), "GainLeft");
    EXPECT_EQ(Text(YString(module->gainRight.ShortName)), "GainRight");
    // The same 6 dB with which a hard panorama keeps the sum of the channels unchanged.
    EXPECT_DOUBLE_EQ(module->panoramaLaw.property.defaultValue, 6.0);
    EXPECT_DOUBLE_EQ(module->widening.property.minimum, -1.0);
    EXPECT_DOUBLE_EQ(module->widening.property.maximum, 2.0);
    // From here on values are changed to read their texts, so checks of default texts would belong
    // above.
    SetValue(module->volume, 0.0);
    EXPECT_EQ(Text(module->volume.GetValueText()), "silence");
    SetValue(module->widening, -1.0);
    EXPECT_EQ(Text(module->widening.GetValueText()), "Mono");
    SetValue(module->panorama, -0.5);
    EXPECT_EQ(Text(module->panorama.GetValueText()), "50% left");
    // No parameter of this module asks for a deferred set-up.
    for (YParameter* parameter : {static_cast<YParameter*>(&module->volume), static_cast<YParameter*>(&module->gain),
                                  static_cast<YParameter*>(&module->panorama),
                                  static_cast<YParameter*>(&module->panoramaLaw),
                                  static_cast<YParameter*>(&module->gainLeft),
                                  static_cast<YParameter*>(&module->gainRight),
                                  static_cast<YParameter*>(&module->widening)})
        EXPECT_FALSE(YProcessorModule::RequestsSetup(*parameter));
}

// An edit between blocks is heard as a linear ramp over the edit ramp time (20 ms), never as a
// step, however the blocks cut it; a second edit during the ramp ramps on from where it got to.
TEST(YSFVolumePanoramaTest, AnEditRampsOverTheEditRampTimeWhateverTheBlocks)
{
    // The sequences add up to 1536 and 1386 samples. Both outlast the ramp of 20 ms, which is 960
    // samples at 48000 Hz, and both stay within the 512 samples per block given to Configure.
    const std::vector<std::vector<int32_t>> sequences = {std::vector<int32_t>(12, 128),
                                                         {1, 511, 7, 300, 64, 2, 500, 1}};
    for (const std::vector<int32_t>& sizes : sequences)
    {
        SCOPED_TRACE(sizes.size());
        YSFVolumePanorama* module = NewModule();
        HostDriver driver(module);
        driver.Configure(48000.0, 2, 512);
        const int32_t span = module->GetGuiRampSamples();
        for (int32_t ch = 0; ch < 2; ++ch)
            std::fill(driver.Input(ch), driver.Input(ch) + 512, 1.0f);
        // Settles the module at 0 dB, so that the edit has a gain of 1 to start from.
        driver.RunBlocks({128}, 1);
        // From 0 dB to -6.02 dB (gain 0.5).
        const double target = module->gain.property.ValueToNormalized(20.0 * std::log10(0.5));
        module->gain.SetNormalizedValue(target);
        module->gain.NotifyValueChanged(false, true, false);
        std::vector<float> out = RunAndCollect(driver, sizes);
        // One more sample, taken from channel 1 after the ramp, shows that the right side arrived
        // at the same gain.
        EXPECT_NEAR(RunAndCollect(driver, {1}, 1)[0], 0.5f, 1e-5f) << "right channel";
        // The flat part after the ramp has to be reached as well, or the checks of its end would
        // mean nothing.
        ASSERT_GT(out.size(), size_t(span));
        EXPECT_NEAR(out[0], 1.0f, 1e-5f);
        // With a span of 960 each step is -0.5 / 960, about -0.00052, and the tolerance is far
        // below that. Sample 960 is the first at the full 0.5; from there on the difference must
        // be 0.
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_NEAR(out[i] - out[i - 1], i <= size_t(span) ? -0.5f / float(span) : 0.0f, 1e-5f) << i;
        EXPECT_NEAR(out.back(), 0.5f, 1e-5f);

        // Back to 0 dB halfway through a new ramp to -12 dB: from the gain reached, over a span.
        module->gain.SetNormalizedValue(module->gain.property.ValueToNormalized(20.0 * std::log10(0.25)));
        module->gain.NotifyValueChanged(false, true, false);
        // Stops halfway: with a span of 960 this is a single block of 480 samples, still within
        // the configured size.
        driver.RunBlocks({span / 2}, 1);
        // The last sample of that block, one step short of the middle: 0.5 - 0.25 * 479 / 960,
        // about 0.37526.
        const float reached = driver.Output(0)[span / 2 - 1];
        EXPECT_NEAR(reached, 0.5f - 0.25f * float(span / 2 - 1) / float(span), 1e-5f);
        // 0 dB, a gain of 1, set while the ramp down to 0.25 is still under way.
        module->gain.SetNormalizedValue(module->gain.property.ValueToNormalized(0.0));
        module->gain.NotifyValueChanged(false, true, false);
        out = RunAndCollect(driver, sizes);
        // The new ramp starts one step beyond the last sample heard, at 0.375, and takes a whole
        // span to reach 1, so a step is 0.625 / 960. It does not just use up the 480 samples left
        // of the old ramp.
        const float step = (1.0f - (reached - 0.25f / float(span))) / float(span);
        EXPECT_NEAR(out[0], reached - 0.25f / float(span), 1e-5f);
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_NEAR(out[i] - out[i - 1], i <= size_t(span) ? step : 0.0f, 1e-5f) << i;
        EXPECT_NEAR(out.back(), 1.0f, 1e-5f);
    }
}

TEST(YSFVolumePanoramaTest, AutomatedBlocksRunRealtimeCleanAndFinite)
{
    YSFVolumePanorama* module = NewModule();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 512);
    // The common base type lets all seven stand in one array without casts.
    YPropertyParameter* parameters[] = {&module->volume,   &module->gain,     &module->panorama, &module->panoramaLaw,
                                        &module->gainLeft, &module->gainRight, &module->widening};
    std::vector<int32_t> indices;
    for (YPropertyParameter* parameter : parameters)
        indices.push_back(module->GetParameterIndex(parameter));
    // A sine on one side and a cosine of twice the frequency on the other keep the channels
    // different, so panorama and widening have something to work on.
    for (int32_t i = 0; i < 512; ++i)
    {
        driver.Input(0)[i] = float(std::sin(0.01 * i));
        driver.Input(1)[i] = float(std::cos(0.02 * i));
    }
    const std::vector<int32_t> sizes = UnevenBlockSizes();
    bool finite = true;
    driver.RunBlocks(
        sizes, 2,
        [&](int32_t block, HostDriver& d) {
            // Seven parameters and eleven values share no common factor, so each parameter meets a
            // new value whenever its turn comes round.
            d.Automate(0, indices[size_t(block) % indices.size()], double((block * 7) % 11) / 10.0);
        },
        [&](int32_t block, HostDriver& d) {
            finite = finite && OutputIsFinite(d, sizes[size_t(block)]);
        });
    // On failure the driver's own report is printed with the message.
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(finite);
}

} // namespace
} // namespace corvale

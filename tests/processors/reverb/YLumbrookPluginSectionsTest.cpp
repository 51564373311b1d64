#include "processors/reverb/YLumbrookPlugin.h"

#include "processors/LumbrookProcessTestSupport.h"
#include "processors/ReverbEqualizerTestSupport.h"
#include "core/values/YValueText.h"
#include "eq/YBandParameter.h"
#include "eq/YEqualizerBand.h"
#include "io/store/YStoreContext.h"
#include "processors/effects/YDynamics.h"
#include "plugin/configuration/YPresetManagerPluginGroupBase.h"
#include "plugin/TestHost.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace corvale
{
namespace lumbrook_plugin_sections_test
{
namespace
{

using test::lumbrook::Record;
using test::lumbrook::RunInBlocks;
using test::lumbrook::SetNeutral;
using test::lumbrook::SetNeutralLate;
using test::lumbrook::Signal;
using test::modules::SetValue;

// One static band of +12 dB at 1 kHz, every other band off.
void BoostAt1kHz(YReverbIntegratedEqualizer& eq)
{
    test::modules::SetBoostAt1kHz(eq);
    eq.needsUpdate = true;
}

Signal Sine(double frequency, int32_t n, double amplitude, double rate)
{
    Signal out(size_t(n), 0.0f);
    for (int32_t i = 0; i < n; ++i)
        out[size_t(i)] = float(amplitude * std::sin(2.0 * 3.141592653589793 * frequency * i / rate));
    return out;
}

double Energy(const Signal& s, size_t from)
{
    double e = 0.0;
    for (size_t k = from; k < s.size(); ++k)
        e += double(s[k]) * s[k];
    return e;
}

// A reverb whose block process is called directly, every generator off but late generator 0,
// which passes its input through (serial, Early/late 1, output 2: the wet signal is the generator
// source), with a neutral output chain. Both equalizers boost 1 kHz by 12 dB when switched on.
// With initialized the plug-in defines its parameters first, as a host's loading does.
struct Reverb
{
    explicit Reverb(int32_t channels = 2, bool initialized = false)
        : plugin(std::make_unique<YLumbrookPlugin>(Record()))
    {
        YLumbrookPlugin& r = *plugin;
        if (initialized)
            r.Initialize();
        r.SetChannelCount(channels);
        SetNeutral(r);
        SetValue(r.earlyLate, 1.0);
        r.parallel.Write(false);
        r.gainCompensation.Write(false);
        for (YReverbEqualizer& stage : r.equalizers)
            BoostAt1kHz(stage.equalizer);
        r.SetupProcessing();
    }

    // Late generator 0 passes its source through unchanged.
    void PassThroughLate()
    {
        YReverbLateGenerator& late = plugin->lateGenerators[0];
        late.algorithm->root = std::make_unique<YAlgorithmNode>();
        late.head.active = 1;
        SetNeutralLate(late);
    }

    // A gate that closes below an amplitude of 0.5 (peak detector, infinite ratio, 96 dB range),
    // before the generators with pre.
    void Gate(bool pre)
    {
        YReverbDynamics& d = plugin->dynamics;
        d.dynamics.Write(true);
        d.pre.Write(pre);
        d.gate.Write(true);
        d.compressor.Write(false);
        SetValue(d.rmsLength, 0.0);
        SetValue(d.attack, 0.0001);
        SetValue(d.release, 0.01);
        SetValue(d.gateThreshold, 0.5);
        SetValue(d.gateRatio, 20.0);
        SetValue(d.gateKnee, 0.0);
        SetValue(d.gateRange, 96.0);
        d.Configure(plugin->GetProcessingSampleRate(), nullptr);
    }

    std::vector<Signal> Run(const std::vector<Signal>& input, int32_t n) { return RunInBlocks(*plugin, input, n); }

    std::unique_ptr<YLumbrookPlugin> plugin;
};

// The same boost as a stage of its own, run over x in blocks of n: the reference of an equalizer
// placed in the reverb.
Signal Equalized(const Signal& x, int32_t n, double rate)
{
    YReverbEqualizer stage;
    stage.enabled.Write(true);
    BoostAt1kHz(stage.equalizer);
    stage.equalizer.Setup(1, rate);
    Signal y = x;
    for (size_t done = 0; done < y.size(); done += size_t(n))
    {
        float* p = y.data() + done;
        stage.Process(&p, nullptr, int32_t(std::min(y.size() - done, size_t(n))), 1, false);
    }
    return y;
}

// With the dynamics inactive, equalizer 0 at each of the five places: at the input ("Input", and
// "Input after dynamics", which behaves the same without the dynamics) the generators hear the
// equalized signal and the dry share does not; at "Reverb" (and "Reverb after dynamics") only the
// wet signal is equalized; at "Output" the dry/wet mix is. Dry/wet 0.5, so both shares are heard.
TEST(YLumbrookPluginSectionsTest, EqualizerPlacement)
{
    constexpr int32_t kBlock = 200;
    const float c = float(std::cos(0.5 * 1.5707963267948966));
    const float s = float(std::sin(0.5 * 1.5707963267948966));
    for (int32_t location = 0; location < 5; ++location)
    {
        SCOPED_TRACE(location);
        Reverb reverb;
        reverb.PassThroughLate();
        SetValue(reverb.plugin->dryWet, 0.5);
        YReverbEqualizer& stage = reverb.plugin->equalizers[0];
        stage.enabled.Write(true);
        stage.location.property.Write(location);
        const double rate = reverb.plugin->GetProcessingSampleRate();
        const Signal x = Sine(1000.0, 2000, 0.1, rate);
        const auto out = reverb.Run({x, x}, kBlock);
        const Signal y = Equalized(x, kBlock, rate);
        for (size_t k = 0; k < x.size(); ++k)
        {
            const float expected = location == 4 ? (c + s) * y[k] : c * x[k] + s * y[k];
            ASSERT_NEAR(out[0][k], expected, 1e-5) << k;
            ASSERT_NEAR(out[1][k], expected, 1e-5) << k;
        }
        EXPECT_GT(Energy(y, 1000), 10.0 * Energy(x, 1000));
    }
}

// A gate that opens only for the boosted signal tells on which side of the dynamics an equalizer
// sits: before it ("Input" with "Pre", "Reverb" without) the gate opens and the signal passes;
// after it ("Input after dynamics" with "Pre", "Reverb after dynamics" or "Output" without) the
// gate closes on the quiet input. Switched off, the dynamics let everything through.
TEST(YLumbrookPluginSectionsTest, DynamicsPreAndPostAroundTheEqualizer)
{
    const struct
    {
        bool dynamicsOn;
        bool pre;
        int32_t location;
        bool loud;
    } cases[] = {
        {true, true, 0, true},   {true, true, 1, false},  {true, false, 2, true},
        {true, false, 3, false}, {true, false, 4, false}, {false, true, 1, true},
        {false, false, 3, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dynamicsOn << c.pre << " " << c.location);
        Reverb reverb;
        reverb.PassThroughLate();
        YReverbEqualizer& stage = reverb.plugin->equalizers[0];
        stage.enabled.Write(true);
        stage.location.property.Write(c.location);
        reverb.Gate(c.pre);
        if (!c.dynamicsOn)
        {
            reverb.plugin->dynamics.dynamics.Write(false);
            reverb.plugin->dynamics.Configure(reverb.plugin->GetProcessingSampleRate(), nullptr);
        }
        EXPECT_EQ(reverb.plugin->IsDynamicsActive(), c.dynamicsOn);
        const double rate = reverb.plugin->GetProcessingSampleRate();
        const Signal x = Sine(1000.0, 8192, 0.2, rate);
        const auto out = reverb.Run({x, x}, 256);
        // The boosted sine carries about 16 times the input's energy; a closed gate leaves far
        // less than the input's.
        const double ratio = Energy(out[0], 4096) / Energy(x, 4096);
        if (c.loud)
        {
            EXPECT_GT(ratio, 4.0);
        }
        else
        {
            EXPECT_LT(ratio, 0.1);
        }
    }
}

// The equalizers come with their five bands in the default layout, and a band's parameter moves
// the band: +12 dB on the gain of band 3 (a peak at its default 632.5 Hz, the band the layout
// switches on) raises a sine there by 12 dB, in the plain and in the mid/side equalizer. The
// band is laid out only by the definitions, never by the test.
TEST(YLumbrookPluginSectionsTest, BandParametersBoostTheOutput)
{
    for (int32_t index = 0; index < 2; ++index)
    {
        SCOPED_TRACE(index);
        Reverb reverb(2, true);
        reverb.PassThroughLate();
        YReverbIntegratedEqualizer& eq = reverb.plugin->equalizers[index].equalizer;
        // The fixture's own boost is undone: the layout the definitions made.
        eq.SetBandCount(true);
        ASSERT_EQ(eq.bands.Count(), YReverbEqualizer::kBandCount);
        ASSERT_EQ(eq.bandParameters.Count(), YReverbEqualizer::kBandCount);
        YBandParameter& band = *eq.bandParameters[2];
        EXPECT_TRUE(band.IsOn());
        EXPECT_NEAR(band.frequency.property.Get(), 2.80103, 1e-5);
        // +12 dB of -24 to +24 dB, as an editor or a host sets it.
        band.gain.SetNormalizedValue(0.75);
        band.gain.SyncAppliedValue();
        EXPECT_EQ(eq.bands[2]->Y, 12.0);
        YReverbEqualizer& stage = reverb.plugin->equalizers[index];
        stage.enabled.Write(true);
        const double rate = reverb.plugin->GetProcessingSampleRate();
        const Signal x = Sine(std::pow(10.0, 2.80103), 8192, 0.05, rate);
        const auto out = reverb.Run({x, x}, 256);
        // Both channels carry the same signal: the mid/side stage equalizes its mid, the sum.
        const double gainDb = 10.0 * std::log10(Energy(out[0], 4096) / Energy(x, 4096));
        EXPECT_NEAR(gainDb, 12.0, 0.2);
    }
}

// The mid/side equalizer works on the first two channels only: (x, -x) is all side, which is
// equalized and comes back as (y, -y); a third channel passes. Placed at the output with dry/wet 0
// the reverb's result is the input itself, so the stage alone is seen.
TEST(YLumbrookPluginSectionsTest, MidSideEqualizerOnTheFirstPair)
{
    constexpr int32_t kBlock = 128;
    Reverb reverb(3);
    SetValue(reverb.plugin->dryWet, 0.0);
    YReverbEqualizer& stage = reverb.plugin->equalizers[1];
    stage.enabled.Write(true);
    stage.location.property.Write(4);
    EXPECT_EQ(stage.equalizer.channelCount, 2);
    EXPECT_EQ(reverb.plugin->equalizers[0].equalizer.channelCount, 3);
    const double rate = reverb.plugin->GetProcessingSampleRate();
    const Signal x = Sine(1000.0, 1024, 0.1, rate);
    Signal minus = x;
    for (float& v : minus)
        v = -v;
    const auto out = reverb.Run({x, minus, x}, kBlock);
    const Signal y = Equalized(x, kBlock, rate);
    for (size_t k = 0; k < x.size(); ++k)
    {
        ASSERT_NEAR(out[0][k], y[k], 1e-5) << k;
        ASSERT_NEAR(out[1][k], -y[k], 1e-5) << k;
        ASSERT_EQ(out[2][k], x[k]) << k;
    }
}

// Through the host with both equalizers (input and reverb places) and the dynamics (gate and
// compressor, after the reverb) on: every block from the first after the set-up allocates nothing
// and waits for nothing, whatever its size, and the output stays finite.
TEST(YLumbrookPluginSectionsTest, BlocksWithBothEqualizersAndTheDynamicsAreRealtimeClean)
{
    constexpr int32_t kMaxBlock = 512;
    auto* plugin = new YLumbrookPlugin(Record());
    test::HostDriver driver(plugin);
    for (int32_t i = 0; i < 2; ++i)
    {
        YReverbEqualizer& stage = plugin->equalizers[i];
        BoostAt1kHz(stage.equalizer);
        stage.enabled.Write(true);
        stage.location.property.Write(i == 0 ? 0 : 2);
        SetValue(stage.equalizer.softSaturation, 0.3);
    }
    YReverbDynamics& d = plugin->dynamics;
    d.dynamics.Write(true);
    d.pre.Write(false);
    d.compressor.Write(true);
    SetValue(d.lookAhead, 0.002);
    YReverbEarlyGenerator& early = plugin->earlyGenerators[0];
    early.early.Write(true);
    early.mode.property.Write(3);
    SetValue(early.complexity, 8.0);
    driver.Configure(48000.0, 2, kMaxBlock);
    EXPECT_TRUE(plugin->IsDynamicsActive());

    std::vector<int32_t> sizes;
    for (int32_t i = 0; i < 1000; ++i)
        sizes.push_back(i % 7 == 0 ? kMaxBlock : 1 + (i * 37) % kMaxBlock);
    bool finite = true;
    int32_t position = 0;
    driver.RunBlocks(
        sizes, 0,
        [&](int32_t block, test::HostDriver& h) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t k = 0; k < sizes[size_t(block)]; ++k)
                    h.Input(c)[k] = float(0.6 * std::sin(0.13 * (position + k)) * ((position / 4000) % 2));
            position += sizes[size_t(block)];
        },
        [&](int32_t block, test::HostDriver& h) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t k = 0; k < sizes[size_t(block)]; ++k)
                    finite = finite && std::isfinite(h.Output(c)[k]);
        });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(finite);
}

// The Dynamics group: its preset group stores the whole group, sub-panels included, up to the
// first Equalizer group; the sub-panels do not open groups of their own.
TEST(YLumbrookPluginSectionsTest, DynamicsGroupPresetsStoreTheWholeGroup)
{
    auto* plugin = new YLumbrookPlugin(Record());
    test::HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 256);
    YReverbDynamics& d = plugin->dynamics;
    auto* group = dynamic_cast<YPresetManagerPluginGroupBase*>(d.dynamics.presetGroup.get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetTypeName(), YString("YLumbrookDynamics"));
    EXPECT_EQ(group->GetNumber(), 39);
    for (const YParameter* head : std::initializer_list<const YParameter*>{&d.globals, &d.gate, &d.compressor})
        EXPECT_EQ(head->ViewFlags & YParameter::kGroupHead, 0);
    EXPECT_EQ(d.tab.panelSwitch, &d.dynamics);

    YXMLNode preset("Preset");
    YStoreContext storing(YStoreContext::kStoring, &preset);
    ASSERT_TRUE(plugin->StoreParameter(&d.dynamics, storing));
    auto stored = [&](const YParameter& parameter) {
        return preset.FindAttribute(YHashedName(parameter.GetStoreKey(true, false))) != nullptr;
    };
    for (const YParameter* inside : std::initializer_list<const YParameter*>{
             &d.dynamics, &d.pre, &d.lookAhead, &d.gate, &d.gateRange, &d.compressor, &d.compRange})
        EXPECT_TRUE(stored(*inside)) ;
    for (const YParameter* outside : std::initializer_list<const YParameter*>{
             &plugin->equalizers[0].enabled, &plugin->equalizers[0].location, &plugin->earlyLate})
        EXPECT_FALSE(stored(*outside));
    EXPECT_EQ(preset.GetSubItemCount(), 0);
}

// Dragging a threshold handle announces its parameter's change; the graph reads its points out
// in decibels of their squares.
TEST(YLumbrookPluginSectionsTest, ThresholdHandlesAndReadout)
{
    auto* plugin = new YLumbrookPlugin(Record());
    test::HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 256);
    YReverbDynamics& d = plugin->dynamics;
    EXPECT_EQ(d.gateMarker.parameter, &d.gateThreshold);
    EXPECT_EQ(d.compressorMarker.parameter, &d.compThreshold);
    EXPECT_EQ(d.gateMarker.displaySetting, 2);
    int32_t gateChanges = 0, compressorChanges = 0;
    YEventSubscriber counter;
    d.gateThreshold.Changed.Subscribe(&counter, [&](const YParameterEventPayload&) { ++gateChanges; });
    d.compThreshold.Changed.Subscribe(&counter, [&](const YParameterEventPayload&) { ++compressorChanges; });
    d.gateMarker.Moved.ExecuteImmediately({nullptr, &d.gateThreshold, 0});
    EXPECT_EQ(gateChanges, 1);
    EXPECT_EQ(compressorChanges, 0);
    d.compressorMarker.Moved.ExecuteImmediately({nullptr, &d.compThreshold, 0});
    EXPECT_EQ(compressorChanges, 1);

    ASSERT_EQ(d.graphReadout, &FormatDynamicsReadout);
    EXPECT_EQ(d.graphOwner, plugin);
    YString expected("In : ");
    expected.Append(FormatDecibels(1.0));
    expected.Append(YString("\nOut : "));
    expected.Append(FormatDecibels(0.25));
    EXPECT_EQ(d.graphReadout(1.0, 0.5), expected);
    EXPECT_NE(plugin->options.pluginFlags & YPluginOptions::kGainReductionData, 0);
    EXPECT_NE(plugin->options.pluginFlags & YPluginOptions::kLevelData, 0);
}

// The reverb's latency check, visible to the test.
struct LatencyProbe : YLumbrookPlugin
{
    using YLumbrookPlugin::YLumbrookPlugin;
    int32_t Countdown() const { return latencyRecheckCountdown.load(); }
};

// A change of "Look-ahead" starts the quarter-second latency check; the reverb reports no latency
// of its own, so the host is told nothing new when the check has run.
TEST(YLumbrookPluginSectionsTest, LookAheadStartsTheLatencyCheck)
{
    auto* plugin = new LatencyProbe(Record());
    test::HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 512);
    const size_t reports = driver.host.latencies.size();
    plugin->dynamics.lookAhead.ApplyNormalizedValue(0.5);
    EXPECT_EQ(plugin->Countdown(), 12000);
    driver.RunBlocks(std::vector<int32_t>(30, 512));
    driver.Tick();
    EXPECT_LT(plugin->Countdown(), 12000);
    EXPECT_EQ(driver.host.latencies.size(), reports);
}

// Moving the dynamics and equalizer settings while blocks run (each change applies them again in
// the deferred set-up or the equalizer's update before the next block) allocates nothing and
// waits for nothing on the audio thread.
TEST(YLumbrookPluginSectionsTest, ChangingTheSectionSettingsBetweenBlocksIsRealtimeClean)
{
    auto* plugin = new YLumbrookPlugin(Record());
    test::HostDriver driver(plugin);
    YReverbDynamics& d = plugin->dynamics;
    d.dynamics.Write(true);
    d.compressor.Write(true);
    for (YReverbEqualizer& stage : plugin->equalizers)
    {
        BoostAt1kHz(stage.equalizer);
        stage.enabled.Write(true);
    }
    driver.Configure(48000.0, 2, 256);
    const int32_t equalizerSettings[] = {plugin->GetParameterIndex(&plugin->equalizers[0].equalizer.depthParameter),
                                         plugin->GetParameterIndex(&plugin->equalizers[1].equalizer.shift),
                                         plugin->GetParameterIndex(&plugin->equalizers[1].equalizer.softSaturation)};
    const int32_t threshold = plugin->GetParameterIndex(&d.gateThreshold);
    const int32_t ratio = plugin->GetParameterIndex(&d.comprRatio);
    const int32_t knee = plugin->GetParameterIndex(&d.compKnee);
    // The windows and the look-ahead up to their longest.
    const int32_t windows[] = {plugin->GetParameterIndex(&d.lookAhead), plugin->GetParameterIndex(&d.rmsLength),
                               plugin->GetParameterIndex(&d.peakHold)};
    ASSERT_GE(threshold, 0);
    ASSERT_GE(ratio, 0);
    std::vector<int32_t> sizes(300, 256);
    driver.RunBlocks(sizes, 0, [&](int32_t block, test::HostDriver& h) {
        h.Automate(0, threshold, 0.2 + 0.6 * ((block % 10) / 10.0));
        h.Automate(0, ratio, (block % 7) / 7.0);
        if (knee >= 0)
            h.Automate(0, knee, (block % 3) / 3.0);
        for (int32_t window : windows)
            if (window >= 0)
                h.Automate(0, window, (block % 11) / 10.0);
        for (int32_t setting : equalizerSettings)
            if (setting >= 0)
                h.Automate(0, setting, (block % 13) / 12.0);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t k = 0; k < 256; ++k)
                h.Input(c)[k] = float(0.5 * std::sin(0.01 * (block * 256 + k)));
    });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(plugin->IsDynamicsActive());
    EXPECT_GT(plugin->equalizers[1].equalizer.updateCounter, 10);
}

} // namespace
} // namespace lumbrook_plugin_sections_test
} // namespace corvale

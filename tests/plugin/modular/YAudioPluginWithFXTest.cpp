/*
 * Checks what a host does with the effects in its slots: it enters their meters and parameters in
 * its own table, limits its block size by them, feeds their meters, forwards operations, decides
 * about sleep and stores slot state. The tests add slots to an initialized host, change flags or
 * values on the effects, trigger the host's call and read the result from the slots or the test
 * kinds. Order matters: changed meter or parameter options reach the host's table only through a
 * rebuild, and meters start to decay only once set-up has given them a sample rate.
 */
#include "plugin/ModularTestSupport.h"

#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace corvale
{
namespace audio_plugin_with_fx_test
{
namespace
{

using test::ModularTestKind;
using test::TestProcessorHost;

std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

// Lists the names in table order, so comparing the whole vector checks order and count as well as
// spelling.
std::vector<std::string> TableNames(const YAudioPluginBase& plugin)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < plugin.GetParameterCount(); ++i)
        names.push_back(Text(YString(plugin.GetRecord(i).name)));
    return names;
}

// A kind whose stored state is empty.
class SilentStoreKind : public ModularTestKind
{
public:
    explicit SilentStoreKind(const YPluginCreateInfo& record) : ModularTestKind(record, "SilentStore") {}
    // Store serves loading as well as saving, so this kind neither writes settings nor reads them.
    void Store(YStoreContext&) override {}
};

TEST(YAudioPluginWithFXTest, AHostWithoutSlotsKeepsItsBaseBehaviour)
{
    TestProcessorHost host;
    host.Initialize();
    EXPECT_EQ(host.GetSleepTail(), 0);
    EXPECT_TRUE(host.MaySleep());
    EXPECT_EQ(host.SumValues(1, 2), 0);
    const float gain = 0.25f;
    const float* gains[1] = {&gain};
    // The host reports on itself here and has no slot to feed; the call only has to return.
    host.ForwardDisplayData(host, gains, 1, 1);
    host.ForwardLevelData(host, gains, 1, 1);
    YArray<YAudioPlugin*> plugins;
    host.CollectPlugins(plugins);
    ASSERT_EQ(plugins.Count(), 1);
    EXPECT_EQ(plugins[0], &host);
    // With no effect to lower it, the host's own size of 300 passes through unchanged.
    host.SetHostMaxBlockSize(300);
    host.UpdateMaxBlockSize();
    EXPECT_EQ(host.GetMaxBlockSize(), 300);
}

TEST(YAudioPluginWithFXTest, SlotsAttachTheirEffectsAndEnterMetersAndParametersUnderTheInstanceId)
{
    TestProcessorHost host;
    host.Initialize();
    YSubPluginSlot& first = host.AddTestSlot("TestPass");
    YSubPluginSlot& second = host.AddTestSlot("TestTwo");
    // Set before the rebuild, because these flags decide whether the last two meters enter the
    // table. The first effect lacks them and gets four entries, the second gets six.
    second.GetPlugin()->options.pluginFlags |= YPluginOptions::kGainReductionData | YPluginOptions::kLevelData;
    // The quiet rebuild rebuilds every effect's set, then the host's.
    host.RebuildParametersQuietly();

    EXPECT_EQ(first.GetPlugin()->GetParent(), &host);
    EXPECT_EQ(Text(first.GetKindId()), "TestPass");
    EXPECT_EQ(Text(first.GetKindName()), "Pass-through");
    EXPECT_EQ(Text(second.GetInstanceId()), "Two inputs 1");
    // Meter ranges and starting values.
    EXPECT_EQ(first.inputLevel.property.minimum, 0.0);
    EXPECT_EQ(first.inputLevel.property.maximum, 1.0);
    // The level starts at the top of its range and the decibel reading at the bottom, so the two
    // agree only after the first measured block.
    EXPECT_EQ(first.inputLevel.property.Get(), 1.0);
    EXPECT_EQ(first.outputDecibels.property.minimum, -80.0);
    EXPECT_EQ(first.outputDecibels.property.Get(), -80.0);
    EXPECT_EQ(first.gainReduction.property.minimum, -40.0);
    EXPECT_EQ(first.gainReduction.property.Get(), 0.0);
    // Meters are not stored with the effect's parameters.
    EXPECT_EQ(first.detectorLevel.Flags & YParameter::kStored, 0u);

    const std::vector<std::string> expected = {
        "Pass-through 1 - Meters - In",   "Pass-through 1 - Meters - In dB",
        "Pass-through 1 - Meters - Out",  "Pass-through 1 - Meters - Out dB",
        "Two inputs 1 - Meters - In",     "Two inputs 1 - Meters - In dB",
        "Two inputs 1 - Meters - Out",    "Two inputs 1 - Meters - Out dB",
        "Two inputs 1 - Meters - Gain reduction", "Two inputs 1 - Meters - Level detector",
    };
    EXPECT_EQ(TableNames(host), expected);

    // Without the meters switch no meter enters the table.
    host.fxOptions &= uint8_t(~YAudioPluginWithFX::kMetersEnabled);
    host.RebuildParameters(false);
    EXPECT_TRUE(TableNames(host).empty());
}

TEST(YAudioPluginWithFXTest, TheEffectParametersEnterTheTableUnderThePrefixAndHiddenFromTheHost)
{
    TestProcessorHost host;
    host.fxOptions &= uint8_t(~YAudioPluginWithFX::kMetersEnabled);
    host.Initialize();
    YSubPluginSlot& slot = host.AddTestSlot("TestPass");
    // The effect's bypass switch as its one parameter.
    slot.GetPlugin()->options.editorFlags[0] |= 0x10;
    // Switched on first so that its clearing, checked below, is visible.
    slot.GetPlugin()->bypass.Flags |= YParameter::kAutomatable;
    // The effect's set has to exist before the host's table can take entries from it, so the
    // effect is rebuilt first.
    slot.GetPlugin()->RebuildParameters(false);
    host.RebuildParameters(false);
    ASSERT_EQ(TableNames(host), std::vector<std::string>{"Pass-through 1 - Bypass"});
    // The host's record points at the effect's own parameter, not at a copy. Clearing the
    // automatable flag therefore changes the effect's parameter itself.
    EXPECT_EQ(host.GetRecord(0).parameter, &slot.GetPlugin()->bypass);
    EXPECT_EQ(slot.GetPlugin()->bypass.Flags & YParameter::kAutomatable, 0u);
    EXPECT_TRUE(host.IsParameterControlled(nullptr) == false);
}

TEST(YAudioPluginWithFXTest, TheInternalBlockSizeFollowsTheSmallestEffect)
{
    TestProcessorHost host;
    host.Initialize();
    YSubPluginSlot& first = host.AddTestSlot("TestPass");
    YSubPluginSlot& second = host.AddTestSlot("TestPass");
    host.SetHostMaxBlockSize(1024);
    // An inactive (passive) effect counts too.
    second.GetPlugin()->options.pluginFlags |= YPluginOptions::kInheritedPluginFlag;
    // The host stays at 1024, so the 64 can only come from the second effect.
    second.GetPlugin()->SetHostMaxBlockSize(64);
    host.UpdateMaxBlockSize();
    EXPECT_EQ(host.GetMaxBlockSize(), 64);

    second.GetPlugin()->SetHostMaxBlockSize(1024);
    first.GetPlugin()->SetHostMaxBlockSize(1024);
    host.SetChannelCount(8);
    host.UpdateMaxBlockSize();
    // Host and effects all allow 1024 here, yet the result is 512 with eight channels, so the
    // outcome is not simply the smallest of the sizes.
    EXPECT_EQ(host.GetMaxBlockSize(), 512);

    first.GetPlugin()->SetHostMaxBlockSize(0);
    host.UpdateMaxBlockSize();
    // An effect size of 0 gives 1, so the internal block never becomes empty.
    EXPECT_EQ(host.GetMaxBlockSize(), 1);
}

TEST(YAudioPluginWithFXTest, InputAndOutputMetersTakeThePeakAsRootAndDecibels)
{
    TestProcessorHost host;
    host.Initialize();
    YSubPluginSlot& slot = host.AddTestSlot("TestPass");
    // Before set-up the meters do not decay: each reading shows as it is.
    const float left[2] = {0.25f, -0.5f};
    const float right[2] = {0.1f, 0.2f};
    const float* channels[2] = {left, right};
    slot.MeasureInput(channels, 2, 2);
    EXPECT_NEAR(slot.inputLevel.property.Get(), std::sqrt(0.5), 1e-7);
    EXPECT_NEAR(slot.inputDecibels.property.Get(), -6.0206, 1e-4);
    EXPECT_EQ(slot.outputLevel.property.Get(), 1.0);
    const float* rightOnly[1] = {right};
    // The peak is 0.2, and 20 * log10(0.2) is about -13.98.
    slot.MeasureOutput(rightOnly, 2, 1);
    EXPECT_NEAR(slot.outputDecibels.property.Get(), -13.9794, 1e-4);

    // Missing buffers, a missing first channel and a host without meters feed nothing.
    const float* missingFirst[2] = {nullptr, right};
    slot.MeasureInput(missingFirst, 2, 2);
    slot.MeasureInput(nullptr, 2, 2);
    host.fxOptions &= uint8_t(~YAudioPluginWithFX::kMetersEnabled);
    const float loud[2] = {1.0f, 1.0f};
    const float* loudChannels[1] = {loud};
    slot.MeasureInput(loudChannels, 2, 1);
    // The full-scale block would have raised the level to 1; the old reading shows that none of
    // the three calls got through.
    EXPECT_NEAR(slot.inputLevel.property.Get(), std::sqrt(0.5), 1e-7);
    host.fxOptions |= YAudioPluginWithFX::kMetersEnabled;

    // A silent block feeds 0 and -200 dB, which the dB meter holds at -80; after set-up the
    // meters fall: the level by exp(-1/rate) per sample, the dB reading by 40 dB per second.
    host.SetHostSampleRate(1000.0);
    host.Setup();
    slot.MeasureInput(loudChannels, 2, 1);
    // A louder block takes effect at once; only the fall is gradual.
    EXPECT_NEAR(slot.inputDecibels.property.Get(), 0.0, 1e-9);
    std::vector<float> silence(500, 0.0f);
    const float* silent[1] = {silence.data()};
    slot.MeasureInput(silent, 500, 1);
    EXPECT_NEAR(slot.inputLevel.property.Get(), std::exp(-0.5), 1e-6);
    EXPECT_NEAR(slot.inputDecibels.property.Get(), -20.0, 1e-6);
    slot.MeasureInput(silent, 500, 1);
    slot.MeasureInput(silent, 500, 1);
    EXPECT_NEAR(slot.inputDecibels.property.Get(), -60.0, 1e-6);
    // From -60 these two blocks would lead to -100, but the meter stops at its minimum of -80.
    slot.MeasureInput(silent, 500, 1);
    slot.MeasureInput(silent, 500, 1);
    EXPECT_EQ(slot.inputDecibels.property.Get(), -80.0);
}

TEST(YAudioPluginWithFXTest, GainReductionAndDetectorReportsFeedTheReportersSlot)
{
    TestProcessorHost host;
    host.Initialize();
    YSubPluginSlot& first = host.AddTestSlot("TestPass");
    YSubPluginSlot& second = host.AddTestSlot("TestPass");
    host.Setup();
    // Reports find their slot through this index, so the checks below depend on it.
    ASSERT_EQ(second.GetPlugin()->effectIndex, 1);
    // Without decay (sample rate 0) each report shows as it is.
    for (YSubPluginSlot* slot : {&first, &second})
        slot->GetPlugin()->SetMeterCoefficients(0.0);

    const float gainsLeft[3] = {0.9f, 0.5f, 1.0f};
    const float gainsRight[3] = {0.7f, 0.6f, 0.8f};
    // A null channel in the middle is passed over and the others still count. The smallest gain
    // left is 0.5, about -6.02 dB.
    const float* gains[3] = {gainsLeft, nullptr, gainsRight};
    host.ForwardDisplayData(*second.GetPlugin(), gains, 3, 3);
    EXPECT_NEAR(second.gainReduction.property.Get(), 20.0 * std::log10(0.5), 1e-6);
    EXPECT_EQ(first.gainReduction.property.Get(), 0.0);
    // No samples: gain 1 over no time, so the reading stays; no buffers: gain 1, 0 dB.
    host.ForwardDisplayData(*second.GetPlugin(), gains, 0, 3);
    EXPECT_NEAR(second.gainReduction.property.Get(), 20.0 * std::log10(0.5), 1e-6);
    host.ForwardDisplayData(*second.GetPlugin(), nullptr, 3, 3);
    EXPECT_EQ(second.gainReduction.property.Get(), 0.0);
    // A deep reduction is held at -40 dB.
    const float deep[1] = {0.0f};
    const float* deepGains[1] = {deep};
    host.ForwardDisplayData(*first.GetPlugin(), deepGains, 1, 1);
    EXPECT_EQ(first.gainReduction.property.Get(), -40.0);

    const float levels[2] = {-0.75f, 0.5f};
    const float* levelChannels[1] = {levels};
    host.ForwardLevelData(*first.GetPlugin(), levelChannels, 2, 1);
    // The detector shows the absolute peak itself, without the square root used by the input and
    // output levels.
    EXPECT_EQ(first.detectorLevel.property.Get(), 0.75);
    host.ForwardLevelData(*first.GetPlugin(), nullptr, 2, 1);
    EXPECT_EQ(first.detectorLevel.property.Get(), 0.0);

    // A reporter whose index lies outside the list is ignored.
    first.GetPlugin()->effectIndex = 7;
    host.ForwardLevelData(*first.GetPlugin(), levelChannels, 2, 1);
    EXPECT_EQ(first.detectorLevel.property.Get(), 0.0);
    // Still the starting value: none of the level reports for the first effect leaked into the
    // second slot.
    EXPECT_EQ(second.detectorLevel.property.Get(), 1.0);
}

TEST(YAudioPluginWithFXTest, OperationsReachEveryEffect)
{
    TestProcessorHost host;
    host.Initialize();
    host.AddTestSlot("TestPass");
    host.AddTestSlot("TestLatency");
    host.SetHostSampleRate(48000.0);
    host.Setup();
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(host.GetSlot(i)->GetPlugin()->effectIndex, i);
        EXPECT_EQ(host.GetSlot(i)->GetPlugin()->GetHostSampleRate(), 48000.0);
    }
    // Makes the two effects answer differently, so the sum shows that both were asked: 1 + 2 = 3
    // from the first and 3 + 10 = 13 from the second.
    host.KindOf(1).sumOffset = 10;
    host.OnSettingsLoaded();
    host.RefreshEditor();
    host.ProcessUpdate();
    // (A load's set-up resets the arpeggiators too.)
    const int32_t resetsBefore[2] = {host.KindOf(0).arpeggiatorResets, host.KindOf(1).arpeggiatorResets};
    host.ResetArpeggiator();
    host.CancelLatencyCheck();
    host.BroadcastValue(42);
    host.Notify();
    EXPECT_EQ(host.SumValues(1, 2), 3 + 13);
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const ModularTestKind& kind = host.KindOf(i);
        EXPECT_EQ(kind.settingsLoaded, 1);
        EXPECT_EQ(kind.editorRefreshes, 1);
        EXPECT_EQ(kind.updates, 1);
        EXPECT_EQ(kind.arpeggiatorResets, resetsBefore[i] + 1);
        EXPECT_EQ(kind.latencyCancels, 1);
        EXPECT_EQ(kind.broadcast, 42);
        EXPECT_EQ(kind.notifications, 1);
    }
    // A failing update is contained: the later effects are not reached, nothing leaves the host.
    host.KindOf(0).throwsInUpdate = true;
    EXPECT_NO_THROW(host.ProcessUpdate());
    // The failing effect counts the call before it throws, so it reaches 2 while the second stays
    // at 1.
    EXPECT_EQ(host.KindOf(0).updates, 2);
    EXPECT_EQ(host.KindOf(1).updates, 1);
    YArray<YAudioPlugin*> plugins;
    host.CollectPlugins(plugins);
    // The host comes first, then the effects in slot order.
    ASSERT_EQ(plugins.Count(), 3);
    EXPECT_EQ(plugins[0], &host);
    EXPECT_EQ(plugins[1], host.GetSlot(0)->GetPlugin());
    EXPECT_EQ(plugins[2], host.GetSlot(1)->GetPlugin());
}

TEST(YAudioPluginWithFXTest, SleepAsksTheActiveSwitchedOnEffectsThatAreNotBypassed)
{
    struct Case
    {
        bool passive;
        bool enabled;
        bool bypassed;
        bool effectMaySleep;
        bool hostMaySleep;
    };
    // The first two rows hold an active, switched-on effect that is not bypassed, so its own
    // answer decides. In the other three it refuses sleep but is switched off, bypassed or
    // passive, so the host may sleep anyway.
    const Case cases[] = {
        {false, true, false, false, false}, {false, true, false, true, true}, {false, false, false, false, true},
        {false, true, true, false, true},   {true, true, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.passive << c.enabled << c.bypassed << c.effectMaySleep);
        TestProcessorHost host;
        host.Initialize();
        host.AddTestSlot("TestPass");
        // The case is applied to the second slot, so the host has to look past the first effect,
        // which does not object to sleep.
        YSubPluginSlot& slot = host.AddTestSlot("TestPass");
        ModularTestKind& kind = host.KindOf(1);
        slot.enabled.Write(c.enabled);
        kind.SetBypass(c.bypassed);
        kind.maySleep = c.effectMaySleep;
        kind.sleepTail = 900;
        host.KindOf(0).sleepTail = 300;
        if (c.passive)
            kind.options.pluginFlags |= YPluginOptions::kInheritedPluginFlag;
        EXPECT_EQ(host.MaySleep(), c.hostMaySleep);
        // The tail is the longest among the active effects. A switched-off or bypassed effect
        // still counts with its 900; only a passive one drops out and leaves 300.
        EXPECT_EQ(host.GetSleepTail(), c.passive ? 300 : 900);
    }
}

TEST(YAudioPluginWithFXTest, WakingStopsHoldingTheHostAsleepOnceAnActiveEffectWakes)
{
    TestProcessorHost host;
    host.Initialize();
    host.AddTestSlot("TestPass");
    host.AddTestSlot("TestPass");
    ModularTestKind& first = host.KindOf(0);
    ModularTestKind& second = host.KindOf(1);
    const uint8_t maySleep = YAudioPlugin::kMaySleep;
    const uint8_t armed = YAudioPlugin::kSleepArmed;
    // Host and effects all carry the may-sleep mark at first, so the first wake-up arms the host.
    host.options.editorFlags[4] |= maySleep;
    first.options.editorFlags[4] |= maySleep;
    second.options.editorFlags[4] |= maySleep;
    host.WakeUp();
    EXPECT_NE(host.options.editorFlags[4] & armed, 0);

    // The second effect may not sleep: waking it clears its mark, and so the host's. A passive
    // effect is not asked.
    second.options.editorFlags[4] = uint8_t(second.options.editorFlags[4] & ~maySleep);
    first.options.pluginFlags |= YPluginOptions::kInheritedPluginFlag;
    first.options.editorFlags[4] = uint8_t(first.options.editorFlags[4] & ~maySleep);
    // Armed by hand as a probe. This effect may not sleep either, so waking it would clear the
    // mark as it does for the second; the mark survives because a passive effect is passed over.
    first.options.editorFlags[4] |= armed;
    host.WakeUp();
    // The host's own may-sleep mark is still set, so the refusal comes from the second effect
    // alone.
    EXPECT_EQ(host.options.editorFlags[4] & armed, 0);
    EXPECT_EQ(second.options.editorFlags[4] & armed, 0);
    EXPECT_NE(first.options.editorFlags[4] & armed, 0);
}

TEST(YAudioPluginWithFXTest, APassiveHostCreatesAndRegistersNoMetersButSetsEffectsUp)
{
    TestProcessorHost host;
    // Set before the slot is added, because the effect takes the flag over from the host and the
    // slot leaves out its meters on account of it.
    host.options.pluginFlags |= YPluginOptions::kInheritedPluginFlag;
    host.Initialize();
    YSubPluginSlot& slot = host.AddTestSlot("TestPass");
    host.RebuildParameters(false);
    // An empty name shows that the meter was never set up, not merely kept out of the table.
    EXPECT_TRUE(slot.inputLevel.Name.IsEmpty());
    EXPECT_TRUE(TableNames(host).empty());
    // The effect inherits the passive flag: not active, yet set up with the host.
    EXPECT_FALSE(slot.IsActive());
    host.SetHostSampleRate(96000.0);
    host.Setup();
    EXPECT_EQ(slot.GetPlugin()->GetHostSampleRate(), 96000.0);
}

TEST(YAudioPluginWithFXTest, TheSlotStoresTheRenamedMarkAndTheEffectsSettings)
{
    SetModuleFactory(YString("TestSilent"), &test::CreateTestKind<SilentStoreKind>);
    TestProcessorHost host;
    host.Initialize();
    auto* silent = new YSubPluginSlot();
    // This also enters the slot in the host's list: it takes index 0, which is why the slot added
    // next is reached as KindOf(1).
    silent->Initialize(host, YString("TestSilent"), YString("Silent 1"), YString("Silent"),
                       &test::CreateTestKind<SilentStoreKind>, true);
    YSubPluginSlot& pass = host.AddTestSlot("TestPass");
    // The registration is not tied to this host, so it is removed to keep the kind from staying
    // available to later tests.
    SetModuleFactory(YString("TestSilent"), nullptr);

    // Nothing to store: no attribute, no child.
    {
        YStoreContext context(YString("Root"));
        silent->Store(context);
        EXPECT_EQ(context.node->GetAttributeCount(), 0);
        EXPECT_EQ(context.node->GetSubItemCount(), 0);
    }
    // The effect's change notice marks the slot renamed; the mark and the settings are stored.
    host.KindOf(1).ReportChange();
    EXPECT_TRUE(pass.nameChanged);
    YStoreContext stored(YString("Root"));
    pass.Store(stored);
    ASSERT_NE(stored.node->FindAttribute("Renamed"), nullptr);
    EXPECT_TRUE(stored.node->FindAttribute("Renamed")->value.GetBool());
    ASSERT_NE(stored.node->FindSubItem(YTextRef("PluginSettings")), nullptr);

    // Loading the element into the other slot sets its mark; an element without the attribute
    // clears it again.
    YStoreContext load(0, stored.node);
    silent->Store(load);
    EXPECT_TRUE(silent->nameChanged);
    stored.node->RemoveAttribute("Renamed");
    // The mark was true until now, so the false afterwards comes from the load.
    pass.Store(load);
    EXPECT_FALSE(pass.nameChanged);
}

TEST(YAudioPluginWithFXTest, MeterFeedsNeitherAllocateNorWaitAndLetNoNaNIn)
{
    TestProcessorHost host;
    host.Initialize();
    YSubPluginSlot& first = host.AddTestSlot("TestPass");
    YSubPluginSlot& second = host.AddTestSlot("TestTwo");
    second.GetPlugin()->options.pluginFlags |= YPluginOptions::kGainReductionData | YPluginOptions::kLevelData;
    host.RebuildParameters(false);
    host.SetHostSampleRate(48000.0);
    host.SetHostMaxBlockSize(512);
    // Set-up runs before the checker exists, so memory it may take is not counted against the
    // feeds.
    host.Setup();
    std::vector<float> left(512), right(512);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = float(std::sin(0.01 * double(i)));
        right[i] = 0.5f * left[i];
    }
    // Only blocks longer than 100 samples contain this value, so the feeds see blocks with and
    // without it.
    left[100] = std::numeric_limits<float>::quiet_NaN();
    const float* channels[2] = {left.data(), right.data()};
    {
        test::YRealtimeChecker checker;
        for (int32_t call = 0; call < 1000; ++call)
        {
            // Every seventh call uses the full 512 samples; the others vary between 1 and 512, for
            // example 1 + 37 = 38 at call 1 and 1 + 555 % 512 = 44 at call 15.
            const int32_t n = call % 7 == 0 ? 512 : 1 + (call * 37) % 512;
            for (YSubPluginSlot* slot : {&first, &second})
            {
                slot->MeasureInput(channels, n, 2);
                slot->MeasureOutput(channels, n, 2);
                host.ForwardDisplayData(*slot->GetPlugin(), channels, n, 2);
                host.ForwardLevelData(*slot->GetPlugin(), channels, n, 2);
            }
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    for (YSubPluginSlot* slot : {&first, &second})
    {
        for (const YNumberParameter* meter : {&slot->inputLevel, &slot->outputLevel, &slot->detectorLevel,
                                              &slot->inputDecibels, &slot->outputDecibels, &slot->gainReduction})
        {
            const double value = meter->property.Get();
            // A NaN would fail this check and both comparisons below, so a single one kept by a
            // meter would show here for each of the six meters.
            EXPECT_TRUE(std::isfinite(value));
            EXPECT_GE(value, meter->property.minimum);
            EXPECT_LE(value, meter->property.maximum);
        }
    }
}

} // namespace
} // namespace audio_plugin_with_fx_test
} // namespace corvale

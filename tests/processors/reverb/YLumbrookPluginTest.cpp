/*
 * Drives a YLumbrookPlugin through a test host and checks what its set-up, deferred set-up and
 * update pass leave behind. The tests mostly build a ReverbRig, write parameters as a host or
 * editor would, run one of those passes and read the generators, delay lines and equalizers
 * directly. A late generator's new tree is built apart from the deferred set-up that queues it, so
 * tests that need the tree go through SettleDeferredSetup, which waits and runs the set-up again.
 * Generator statuses reach their status lines in the update pass. Change events wait in the global
 * queue until a test executes it, which is why pending counts are read first.
 */
#include "processors/reverb/YLumbrookPlugin.h"

#include "plugin/ModularTestSupport.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"
#include "plugin/TestHost.h"
#include "plugin/AnalyzerDisplayTestSupport.h"
#include "processors/ModulesTestSupport.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace lumbrook_plugin_test
{
namespace
{

using test::modules::Text;

YPluginCreateInfo Record() { return YPluginCreateInfo{nullptr, YString("Lumbrook test"), YString("Reverb")}; }

// A reverb driven by the test host at a rate and channel count (the host owns the plug-in).
struct ReverbRig
{
    explicit ReverbRig(double rate = 48000.0, int32_t channels = 2) : plugin(new YLumbrookPlugin(Record())), driver(plugin)
    {
        // Configuring runs the plug-in's set-up, so a finished rig already has its delay lines
        // sized and the first late generator's tree built.
        driver.Configure(rate, channels, 512);
    }

    // Declared before the driver because members are initialised in this order, and the driver's
    // initialiser reads the pointer.
    YLumbrookPlugin* plugin;
    test::HostDriver driver;
};

// A status line that records what it was given.
struct RecordingStatusLine final : YLateStatusDisplay
{
    // Every call appends, so the size of shown counts the updates and a line written again with
    // the same text can be told from one left alone.
    void ShowStatus(const YString& markup) override { shown.push_back(Text(markup)); }
    std::vector<std::string> shown;
};

// Switches late generator i on with the algorithm text.
void SwitchOn(YLumbrookPlugin& reverb, int32_t i, const char* text)
{
    // Only the two settings change here. The generator becomes active, or reports its failure, in
    // a later set-up or deferred set-up.
    reverb.lateGenerators[i].lateSwitch.Write(true);
    reverb.lateGenerators[i].algorithmText.SetText(YString(text));
}

// The deferred set-up, then again once the late generators' builds it queued have finished, so
// that their new trees are in.
void SettleDeferredSetup(YLumbrookPlugin& reverb)
{
    reverb.DeferredSetup();
    reverb.WaitForLateBuilds();
    reverb.DeferredSetup();
}

// Position in the list of owned parameters, compared by address, or -1 if the plug-in does not own
// the parameter. This list also holds parameters without a record in the table, such as the
// Globals head.
int32_t IndexOf(const YAudioPluginBase& plugin, const YParameter* parameter)
{
    const YArray<YParameter*>& list = plugin.GetOwnedParameters();
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        if (list[i] == parameter)
            return i;
    }
    return -1;
}

// Searches the parameter table rather than the owned list, and gives nullptr for a parameter that
// has no record. The result points at the plug-in's own record, so it must not outlive the
// plug-in.
const YParameterRecord* RecordOf(const YAudioPluginBase& plugin, const YParameter* parameter)
{
    for (int32_t i = 0; i < plugin.GetParameterCount(); ++i)
    {
        if (plugin.GetRecord(i).parameter == parameter)
            return &plugin.GetRecord(i);
    }
    return nullptr;
}

} // namespace

TEST(YLumbrookPluginTest, TheModularHostCreatesTheReverbByNameAndAlias)
{
    RegisterReverbModule();
    // A repeated registration has to leave both the name and the alias resolving to the type.
    RegisterReverbModule();
    test::TestModularProduct product;
    for (const char* name : {"Lumbrook", "Lumb"})
    {
        const YModuleType* type = product.FindModuleType(YString(name));
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(Text(type->name), "Lumbrook");
        EXPECT_EQ(Text(type->group), "Reverb & delay");
        // The processor's constructor creates the plug-in and appends the processor to the host.
        auto* processor = new YAudioPluginModular::Processor(product, *type, product.MakeUniqueId(type->caption));
        auto* reverb = dynamic_cast<YLumbrookPlugin*>(processor->GetPlugin());
        ASSERT_NE(reverb, nullptr) << name;
        EXPECT_EQ(Text(reverb->GetTypeName()), "YLumbrook");
        EXPECT_EQ(Text(reverb->GetCategoryText()), "Reverb");
        // The definitions are complete as soon as the processor exists; the test calls nothing
        // further to trigger them.
        EXPECT_TRUE(reverb->AreDefinitionsDone());
        EXPECT_EQ(reverb->GetMultiParameterCount(), 64);
    }
}

TEST(YLumbrookPluginTest, TheDescriptorSwitchesGiveModulatorsAndTheRangeFeature)
{
    // A host's switches reach the reverb it creates before the reverb defines its parameters.
    RegisterReverbModule();
    test::TestModularProduct product;
    product.options.featureSwitches.lumbrookModulators = 5;
    product.options.featureSwitches.lumbrookAutomateMPRanges = 1;
    const YModuleType& type = *product.FindModuleType(YString("Lumbrook"));
    auto* processor = new YAudioPluginModular::Processor(product, type, product.MakeUniqueId(type.caption));
    YAudioPlugin& reverb = *processor->GetPlugin();
    EXPECT_EQ(reverb.options.modulatorCount, 5);
    EXPECT_NE(reverb.options.pluginFlags & YPluginOptions::kGainReductionData, 0);

    // Without the switches: no modulators; the Dynamics group, defined later, sets both meter
    // data bits whatever the switch said.
    ReverbRig plain;
    EXPECT_EQ(plain.plugin->options.modulatorCount, 0);
    EXPECT_NE(plain.plugin->options.pluginFlags & YPluginOptions::kGainReductionData, 0);
    EXPECT_NE(plain.plugin->options.pluginFlags & YPluginOptions::kLevelData, 0);
}

TEST(YLumbrookPluginTest, SetupSizesTheModulationSpanAndTheDelayLines)
{
    struct Case
    {
        double rate;
        int32_t channels;
        int32_t span;
        int32_t capacity;
        bool inline_;
    };
    // The spans are 5 ms of samples with the fraction dropped: 44100 * 0.005 is 220.5, which gives
    // 220. The capacities are the channel counts rounded up to a power of two, so 3 lines take 4
    // places and 6 take 8. One or two lines stay in the inline storage.
    const Case cases[] = {
        {48000.0, 2, 240, 2, true},
        {44100.0, 2, 220, 2, true},
        {44100.0, 1, 220, 1, true},
        {48000.0, 3, 240, 4, false},
        {96000.0, 6, 480, 8, false},
    };
    for (const Case& c : cases)
    {
        // The host runs the set-up for the rate; the channel counts a host mode may give are
        // set directly.
        ReverbRig rig(c.rate, 2);
        YLumbrookPlugin& reverb = *rig.plugin;
        // The rig has already been set up for two channels, so the new count takes effect through
        // the second set-up, which also has to resize what the first one made.
        reverb.SetChannelCount(c.channels);
        reverb.SetupProcessing();
        const std::string name = std::to_string(c.rate) + " Hz, " + std::to_string(c.channels);
        EXPECT_EQ(reverb.GetModulationSpan(), c.span) << name;
        EXPECT_EQ(reverb.predelayLines.Count(), c.channels) << name;
        EXPECT_EQ(reverb.predelayLines.Capacity(), c.capacity) << name;
        EXPECT_EQ(reverb.predelayLines.IsInline(), c.inline_) << name;
        // Empty and sized for no predelay; a longer one takes one of the process's spare rings,
        // which have room for the longest (1 s), so that automating it allocates nothing.
        for (const YChannelDelay& line : reverb.predelayLines)
        {
            EXPECT_EQ(line.GetLength(), 0) << name;
            EXPECT_EQ(line.GetCapacity(), 0) << name;
            EXPECT_TRUE(line.GrowsFromSpares()) << name;
        }
        // One second plus one sample, rounded up to a power of two: 48001 gives 65536 and 96001
        // gives 131072.
        EXPECT_GE(YChannelDelay::GetSpareRingSize(), int32_t(std::bit_ceil(uint32_t(c.rate) + 1u))) << name;
        for (const YReverbEarlyGenerator& generator : reverb.earlyGenerators)
            EXPECT_EQ(generator.head.modulation.Count(), c.channels) << name;
        for (const YReverbLateGenerator& generator : reverb.lateGenerators)
            EXPECT_EQ(generator.head.modulation.Count(), c.channels) << name;
    }
}

TEST(YLumbrookPluginTest, EverySetupDrawsTheSamePhasesInGeneratorOrder)
{
    ReverbRig rig;
    YLumbrookPlugin& reverb = *rig.plugin;
    std::vector<double> first;
    for (const YReverbEarlyGenerator& generator : reverb.earlyGenerators)
        first.push_back(generator.head.modulationPhase);
    for (const YReverbLateGenerator& generator : reverb.lateGenerators)
        first.push_back(generator.head.modulationPhase);

    // One state from the fixed seed, early generators 0 to 3 first, then the late ones.
    uint64_t seed = YLumbrookPlugin::kSetupSeed;
    // DrawPhase has to move the seed on at each call, so the loop must draw exactly once per
    // generator and in the order the phases were collected above.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], YReverbGeneratorHead::DrawPhase(seed)) << i;
    // Without this the loop above would also pass if each draw returned the same number.
    EXPECT_NE(first[0], first[1]);

    // A line that grew meanwhile is emptied by the next set-up, which draws the same phases.
    reverb.predelayLines[0].SetLength(100);
    reverb.SetupProcessing();
    EXPECT_EQ(reverb.predelayLines[0].GetLength(), 0);
    EXPECT_EQ(reverb.predelayLines[0].GetCapacity(), 0);
    for (int32_t i = 0; i < YLumbrookPlugin::kEarlyGeneratorCount; ++i)
        EXPECT_EQ(reverb.earlyGenerators[i].head.modulationPhase, first[size_t(i)]);
    // The four early phases come first in the list, so late generator 0 is at index 4.
    for (int32_t i = 0; i < YLumbrookPlugin::kLateGeneratorCount; ++i)
        EXPECT_EQ(reverb.lateGenerators[i].head.modulationPhase, first[size_t(4 + i)]);
}

TEST(YLumbrookPluginTest, SleepDelayIsThePredelayInWholeSamplesRoundedUp)
{
    struct Case
    {
        double rate;
        double predelay;
        int32_t samples;
    };
    // At 48 kHz a predelay of 0.125 s is exactly 6000 samples, while a nanosecond more makes
    // 6000.000048 and must round up to 6001. The late generator that is on by default adds
    // nothing, as the zero case shows.
    const Case cases[] = {
        {48000.0, 0.0, 0},
        {48000.0, 0.125, 6000},
        {48000.0, 0.125 + 1e-9, 6001},
        {44100.0, 1.0, 44100},
    };
    for (const Case& c : cases)
    {
        ReverbRig rig(c.rate);
        rig.plugin->predelay.property.Write(c.predelay);
        EXPECT_EQ(rig.plugin->GetSleepDelaySamples(), c.samples) << c.predelay;
        EXPECT_EQ(rig.plugin->GetSleepTail(), c.samples) << c.predelay;
    }
}

// A late generator switched off skips its settings in the deferred set-ups while others change
// things, and finds what moved meanwhile once it is on again: the same tree, the new size, and
// nothing allocated on the way.
TEST(YLumbrookPluginTest, ALateGeneratorSwitchedOffTakesTheSettingsMovedMeanwhileWhenOnAgain)
{
    ReverbRig rig;
    YLumbrookPlugin& reverb = *rig.plugin;
    // The tree has to be in place before the checker starts, because building one allocates.
    SettleDeferredSetup(reverb);
    YReverbLateGenerator& late = reverb.lateGenerators[0];
    ASSERT_EQ(late.head.active, 1);
    // Kept only to compare addresses afterwards: an equal pointer shows that switching off and on
    // did not replace the tree.
    const YAlgorithmNode* tree = late.algorithm->root.get();
    const double before = late.algorithm->channels[0]->settings.size;
    // The parameters are set as the editor and a host set them; the deferred set-ups run as in a
    // block.
    const auto write = [](auto& parameter, auto value) {
        test::YRealtimeChecker::YPause pause;
        parameter.Write(value);
    };
    {
        test::YRealtimeChecker checker;
        write(late.lateSwitch, false);
        reverb.DeferredSetup();
        EXPECT_EQ(late.head.active, 0);
        {
            test::YRealtimeChecker::YPause pause;
            // Moves the size to the other side of the middle, so it changes by at least a quarter
            // of the range whatever the default is. A value of exactly 0.5 goes to 0.75.
            late.size.ApplyNormalizedValue(late.size.GetNormalizedValue() > 0.5 ? 0.25 : 0.75);
        }
        // This pass meets the moved size while the generator is off, so the change has to be
        // picked up by the passes after it is switched on again.
        reverb.DeferredSetup();
        write(late.lateSwitch, true);
        // A size change stretches the lines over a few passes.
        for (int32_t pass = 0; pass < 100 && (pass == 0 || late.NeedsUpdate()); ++pass)
            reverb.DeferredSetup();
        // Has to be read while the checker is still in scope. The loop before it makes at least
        // one pass, then continues while an update is needed, with a limit of 100 so that a size
        // that never settles cannot hang the test.
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(late.head.active, 1);
    EXPECT_EQ(late.algorithm->root.get(), tree);
    for (int32_t c = 0; c < late.algorithm->channels.Count(); ++c)
        EXPECT_EQ(late.algorithm->channels[c]->settings.size, late.size.GetApplied()) << c;
    // Shows that the size really moved; otherwise the comparisons above would hold even if nothing
    // had been applied.
    EXPECT_NE(late.size.GetApplied(), before);
}

TEST(YLumbrookPluginTest, DeferredSetupPostsTheChangeEventOnceDefined)
{
    ReverbRig rig;
    YLumbrookPlugin& reverb = *rig.plugin;
    int32_t heard = 0;
    int32_t* counter = &heard;
    YEventSubscriber listener;
    reverb.ReverbChanged.Subscribe(&listener, [counter](const YPluginEventPayload&) { ++*counter; });
    reverb.DeferredSetup();
    reverb.DeferredSetup();
    // Two passes leave one pending event, not two, and the handler has not run yet: it is called
    // when the queue is executed below.
    EXPECT_EQ(reverb.ReverbChanged.GetPendingCount(), 1);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(heard, 1);
    // As defined only the first generator is on, with the text "reverb".
    for (int32_t i = 0; i < YLumbrookPlugin::kLateGeneratorCount; ++i)
    {
        EXPECT_EQ(reverb.lateGenerators[i].head.active, i == 0 ? 1 : 0) << i;
        EXPECT_EQ(reverb.lateGenerators[i].HasTree(), i == 0) << i;
    }
    // The event was given the address of a local that is destroyed before the rig, being declared
    // after it, so it is taken off first.
    reverb.ReverbChanged.RemoveSubscriber(&listener);
}

TEST(YLumbrookPluginTest, GlobalsAreDefinedInOrderWithTheirKeysRangesDefaultsAndFlags)
{
    ReverbRig rig;
    YLumbrookPlugin& reverb = *rig.plugin;
    struct Row
    {
        YParameter* parameter;
        const char* caption;
        const char* key;
        // Selects the checks below: 1 is a number with a range, 4 a toggle, and 7 the group head.
        // The range columns are read for kind 1 only; for a toggle the default is 0 for off and 1
        // for on.
        int32_t kind;
        double minimum;
        double maximum;
        double defaultValue;
        // Whether the parameter carries kMarksOwnerChanged, the flag that makes a change ask for
        // the deferred set-up.
        bool requestsSetup;
    };
    const Row rows[] = {
        {&reverb.globals, "Globals", "Globals", 7, 0, 0, 0, true},
        {&reverb.dryWet, "Dry/Wet", "DryWet", 1, 0.0, 1.0, 0.5, false},
        {&reverb.predelay, "Predelay", "Predelay", 1, 0.0, 1.0, 0.0, false},
        {&reverb.earlyLate, "Early/late", "Reverbation", 1, 0.0, 1.0, 0.5, false},
        {&reverb.gain, "Gain", "Gain", 1, -24.0, 24.0, 0.0, false},
        {&reverb.volume, "Volume", "Volume", 1, 0.0, 2.0, 1.0, false},
        {&reverb.widening, "Widening", "Widening", 1, -1.0, 2.0, 0.0, false},
        {&reverb.panorama, "Panorama", "Panorama", 1, -1.0, 1.0, 0.0, false},
        {&reverb.rightDelay, "Right delay", "RightDelay", 1, -0.1, 0.1, 0.0, false},
        {&reverb.mid, "Mid", "Mid", 4, 0, 0, 0, false},
        {&reverb.side, "Side", "Side", 4, 0, 0, 0, false},
        {&reverb.swapLeftRight, "Swap L/R", "SwapLR", 4, 0, 0, 0, false},
        {&reverb.invert, "Invert", "Invert", 4, 0, 0, 0, false},
        {&reverb.parallel, "Parallel", "Topology", 4, 0, 0, 0, true},
        {&reverb.gainCompensation, "Gain compensation", "GainCompensation", 4, 0, 0, 1, true},
    };
    const int32_t first = IndexOf(reverb, &reverb.globals);
    // Stops here because every expected index below is counted from this one, and a -1 would make
    // all the rows fail with misleading positions.
    ASSERT_GE(first, 0);
    for (int32_t i = 0; i < int32_t(std::size(rows)); ++i)
    {
        const Row& row = rows[i];
        YParameter& parameter = *row.parameter;
        EXPECT_EQ(IndexOf(reverb, &parameter), first + i) << row.caption;
        EXPECT_EQ(Text(YString(parameter.Name)), row.caption);
        EXPECT_EQ(Text(YString(parameter.ShortName)), row.key);
        EXPECT_EQ(parameter.GetKind(), row.kind) << row.caption;
        EXPECT_EQ((parameter.Flags & YParameter::kMarksOwnerChanged) != 0, row.requestsSetup) << row.caption;
        EXPECT_NE(parameter.Flags & YParameter::kStored, 0u) << row.caption;
        if (row.kind == 1)
        {
            // The cast is unchecked, so a row may have kind 1 only if its parameter really is a
            // YPropertyParameter holding a YNumberProperty.
            auto& number = static_cast<YPropertyParameter&>(parameter);
            auto* property = static_cast<YNumberProperty*>(number.GetProperty());
            EXPECT_EQ(property->minimum, row.minimum) << row.caption;
            EXPECT_EQ(property->maximum, row.maximum) << row.caption;
            EXPECT_EQ(property->defaultValue, row.defaultValue) << row.caption;
            EXPECT_EQ(property->Get(), row.defaultValue) << row.caption;
            // A fine step is 1/4000 of the range: for the gain, 48 * 0.00025 = 0.012.
            EXPECT_DOUBLE_EQ(property->fineIncrement, (row.maximum - row.minimum) * 0.00025) << row.caption;
            EXPECT_EQ(parameter.Flags & YParameter::kImmediate, 0u) << row.caption;
        }
        if (row.kind == 4)
        {
            auto& toggle = static_cast<YToggleParameter&>(parameter);
            EXPECT_EQ(toggle.IsOn(), row.defaultValue != 0) << row.caption;
            EXPECT_EQ(toggle.defaultValue, row.defaultValue != 0) << row.caption;
            // Parallel, whose key is Topology, is the one toggle expected to have setting 0.
            EXPECT_EQ(toggle.setting, parameter.ShortName == YTinyString("Topology") ? 0 : 1) << row.caption;
            EXPECT_NE(parameter.Flags & YParameter::kImmediate, 0u) << row.caption;
        }
    }
    // The flag bits the table sets beside the deferred set-up request.
    EXPECT_NE(reverb.predelay.Flags & 0x4000, 0u);
    EXPECT_NE(reverb.earlyLate.Flags & YParameter::kSmoothed, 0u);
    EXPECT_NE(reverb.volume.Flags & 0x2000, 0u);
    for (YParameter* cleared : std::initializer_list<YParameter*>{&reverb.gain, &reverb.volume, &reverb.panorama,
                                                                  &reverb.rightDelay})
        EXPECT_EQ(cleared->Flags & 0x0080, 0u) << Text(YString(cleared->Name));
    EXPECT_NE(reverb.dryWet.Flags & 0x0080, 0u);

    // The head: not listed, its collapse state stored, no value and no preset group.
    EXPECT_NE(reverb.globals.Flags & YParameter::kNotListed, 0u);
    EXPECT_EQ(reverb.globals.panelFlags & 0x40, 0);
    EXPECT_NE(reverb.globals.panelFlags & YSwitchParameter::kCollapsible, 0);
    EXPECT_EQ(reverb.globals.switchFlags & YSwitchParameter::kHasValue, 0);
    EXPECT_EQ(reverb.globals.presetGroup, nullptr);
    EXPECT_FALSE(reverb.globals.Description.IsEmpty());

    // Neutral positions, second name and colours.
    EXPECT_DOUBLE_EQ(reverb.widening.property.origin, 1.0 / 3.0);
    // The origin is where zero lies in the range, as a fraction of it. Widening runs from -1 to 2,
    // which puts zero at (0 + 1) / 3, while gain, panorama and right delay are symmetric and have
    // it at 0.5.
    EXPECT_EQ(reverb.gain.property.origin, 0.5);
    EXPECT_EQ(reverb.panorama.property.origin, 0.5);
    EXPECT_EQ(reverb.rightDelay.property.origin, 0.5);
    EXPECT_EQ(Text(YString(reverb.gain.HostName)), "Output");
    EXPECT_EQ(reverb.widening.Colour, 0xFF007F7Du);
    EXPECT_EQ(reverb.panorama.Colour, 0xFF007F7Du);
    EXPECT_NE(Text(reverb.widening.GetDescription()).find("<p>Please note that this algorithm"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(Text(reverb.volume.GetDescription()).rfind("<name>Volume</name> defines the gain", 0), 0u);
}

TEST(YLumbrookPluginTest, HostNamesCarryTheGlobalsGroup)
{
    ReverbRig rig;
    YLumbrookPlugin& reverb = *rig.plugin;
    // The head is owned but has no record, and yet its name is the prefix of the records below, as
    // in "Globals - Dry/Wet".
    EXPECT_EQ(RecordOf(reverb, &reverb.globals), nullptr);
    for (YParameter* parameter : std::initializer_list<YParameter*>{&reverb.dryWet, &reverb.rightDelay, &reverb.mid,
                                                                    &reverb.gainCompensation})
    {
        const YParameterRecord* record = RecordOf(reverb, parameter);
        ASSERT_NE(record, nullptr) << Text(YString(parameter->Name));
        EXPECT_EQ(Text(YString(record->name)), "Globals - " + Text(YString(parameter->Name)));
    }
}

TEST(YLumbrookPluginTest, MidAndSideAreNeverOnTogether)
{
    ReverbRig rig;
    YLumbrookPlugin& reverb = *rig.plugin;
    int32_t midChanges = 0;
    int32_t sideChanges = 0;
    YEventSubscriber listener;
    int32_t* midCount = &midChanges;
    int32_t* sideCount = &sideChanges;
    reverb.mid.Changed.Subscribe(&listener, [midCount](const YParameterEventPayload&) { ++*midCount; });
    reverb.side.Changed.Subscribe(&listener, [sideCount](const YParameterEventPayload&) { ++*sideCount; });

    reverb.side.SetNormalizedValue(1.0);
    EXPECT_TRUE(reverb.side.IsOn());
    EXPECT_FALSE(reverb.mid.IsOn());
    reverb.mid.SetNormalizedValue(1.0);
    EXPECT_TRUE(reverb.mid.IsOn());
    EXPECT_FALSE(reverb.side.IsOn());
    // Changed is counted for the toggle that is switched off by its partner, not for the one set
    // through SetNormalizedValue. Switching side on changed no partner, as mid was off already;
    // switching mid on then took side off, which is the single side change. The handlers run at
    // once, without the event queue.
    EXPECT_EQ(sideChanges, 1);
    EXPECT_EQ(midChanges, 0);

    reverb.side.SetNormalizedValue(1.0);
    EXPECT_TRUE(reverb.side.IsOn());
    EXPECT_FALSE(reverb.mid.IsOn());
    // Side going on took mid off, which adds the first mid change. The side count stays at 1
    // because side was set directly.
    EXPECT_EQ(midChanges, 1);
    EXPECT_EQ(sideChanges, 1);

    // Switching one off leaves the other off too; the guard is free again afterwards.
    reverb.side.SetNormalizedValue(0.0);
    EXPECT_FALSE(reverb.side.IsOn());
    EXPECT_FALSE(reverb.mid.IsOn());
    reverb.mid.SetNormalizedValue(1.0);
    EXPECT_TRUE(reverb.mid.IsOn());
    reverb.mid.Changed.RemoveSubscriber(&listener);
    reverb.side.Changed.RemoveSubscriber(&listener);
}

} // namespace lumbrook_plugin_test
} // namespace corvale

namespace corvale
{
namespace lumbrook_plugin_test
{

} // namespace lumbrook_plugin_test
} // namespace corvale

namespace corvale
{
namespace lumbrook_plugin_test
{

TEST(YLumbrookPluginTest, DeferredSetupKeepsAFailureWithItsGeneratorAndShowsEachStatus)
{
    ReverbRig rig;
    YLumbrookPlugin& reverb = *rig.plugin;
    // The first generator, on as defined, built its tree in the set-up; off, it keeps it, and its
    // status from the set-up is taken here.
    reverb.lateGenerators[0].lateSwitch.Write(false);
    YString setupStatus;
    reverb.lateGenerators[0].GetStatus().TakeNew(setupStatus);
    // Two failures with a working generator between them: the first and third texts cannot be
    // built, and neither may stop generator 2 from getting its tree.
    SwitchOn(reverb, 1, "{");
    SwitchOn(reverb, 2, "reverb");
    SwitchOn(reverb, 4, "nonsense(");
    RecordingStatusLine failed;
    RecordingStatusLine fine;
    reverb.lateGenerators[1].statusDisplay = &failed;
    reverb.lateGenerators[2].statusDisplay = &fine;

    SettleDeferredSetup(reverb);
    const int32_t active[] = {0, 0, 1, 0, 0, 0};
    for (int32_t i = 0; i < YLumbrookPlugin::kLateGeneratorCount; ++i)
    {
        EXPECT_EQ(reverb.lateGenerators[i].head.active, active[i]) << i;
        // Generator 0 is off but keeps the tree from the rig's set-up, so having a tree does not
        // mean being active. The failed ones, 1 and 4, have none.
        EXPECT_EQ(reverb.lateGenerators[i].HasTree(), active[i] != 0 || i == 0) << i;
    }
    const std::string expressionError = Text(reverb.lateGenerators[1].GetStatusText());
    EXPECT_NE(expressionError.find("Expression"), std::string::npos) << expressionError;
    EXPECT_FALSE(reverb.lateGenerators[4].GetStatusText().IsEmpty());
    EXPECT_TRUE(reverb.lateGenerators[2].GetStatusText().IsEmpty());
    // The deferred set-up only raises this flag. The texts go to the status lines in
    // ProcessUpdate, which clears it again.
    ASSERT_TRUE(reverb.IsLateStatusChanged());

    reverb.ProcessUpdate();
    EXPECT_FALSE(reverb.IsLateStatusChanged());
    EXPECT_EQ(failed.shown, std::vector<std::string>{"Status: <cred>" + expressionError});
    EXPECT_EQ(fine.shown, std::vector<std::string>{"Status: <cgreen>Ok"});
    // Generator 4 has no status line: its text waits for one.
    reverb.lateGenerators[4].statusDisplay = &fine;
    reverb.UpdateLateStatus();
    // Generators 2 and 4 now share this line. A size of 2 means that just the waiting error was
    // added and that generator 2's Ok was not written a second time.
    ASSERT_EQ(fine.shown.size(), 2u);
    EXPECT_EQ(fine.shown[1].rfind("Status: <cred>", 0), 0u);

    // Nothing changed: no status is published again and the lines stay as they are.
    reverb.DeferredSetup();
    EXPECT_FALSE(reverb.IsLateStatusChanged());
    reverb.ProcessUpdate();
    EXPECT_EQ(failed.shown.size(), 1u);

    // Switching a generator off makes it inactive at the next deferred set-up; its tree stays.
    reverb.lateGenerators[2].lateSwitch.Write(false);
    reverb.DeferredSetup();
    EXPECT_EQ(reverb.lateGenerators[2].head.active, 0);
    EXPECT_TRUE(reverb.lateGenerators[2].HasTree());
    // The status lines are locals declared after the rig and are destroyed before it, so the
    // generators must not be left holding their addresses.
    for (YReverbLateGenerator& generator : reverb.lateGenerators)
        generator.statusDisplay = nullptr;
}

TEST(YLumbrookPluginTest, ASetupFinishesEveryStepWhenAGeneratorFails)
{
    ReverbRig rig;
    YLumbrookPlugin& reverb = *rig.plugin;
    SwitchOn(reverb, 0, "{1/}");
    SwitchOn(reverb, 5, "reverb");
    reverb.SetChannelCount(3);
    // Unlike the deferred set-up, this call has the tree of generator 5 in place when it returns:
    // the checks below follow without waiting for any build. The failure of generator 0, which
    // comes first, must not keep the later generators and the delay lines from taking the three
    // channels.
    reverb.SetupProcessing();
    EXPECT_EQ(reverb.lateGenerators[0].head.active, 0);
    EXPECT_FALSE(reverb.lateGenerators[0].GetStatusText().IsEmpty());
    EXPECT_EQ(reverb.lateGenerators[5].head.active, 1);
    EXPECT_EQ(reverb.lateGenerators[5].algorithm->channels.Count(), 3);
    EXPECT_EQ(reverb.predelayLines.Count(), 3);
    for (const YReverbLateGenerator& generator : reverb.lateGenerators)
        EXPECT_EQ(generator.head.modulation.Count(), 3);
}

TEST(YLumbrookPluginTest, SleepDelayCountsTheActiveLateGeneratorsPredelays)
{
    ReverbRig rig;
    YLumbrookPlugin& reverb = *rig.plugin;
    reverb.predelay.property.Write(0.125);
    SwitchOn(reverb, 0, "reverb");
    SwitchOn(reverb, 3, "reverb");
    reverb.lateGenerators[0].predelay.property.Write(0.0625);
    reverb.lateGenerators[3].predelay.property.Write(0.03125);
    // Off, and on without a tree: neither counts.
    reverb.lateGenerators[4].predelay.property.Write(0.5);
    SwitchOn(reverb, 5, "");
    reverb.lateGenerators[5].predelay.property.Write(0.25);
    SettleDeferredSetup(reverb);
    // The active predelays add up: 6000 samples for the global one, 3000 for generator 0 and 1500
    // for generator 3. Generators 4 and 5 would have added 24000 and 12000.
    EXPECT_EQ(reverb.GetSleepDelaySamples(), 10500);
    // No set-up runs after this write, so the delay has to be worked out from the current value.
    // The sum is rounded up as a whole, from 10500.000048 to 10501.
    reverb.lateGenerators[3].predelay.property.Write(0.03125 + 1e-9);
    EXPECT_EQ(reverb.GetSleepDelaySamples(), 10501);
}

TEST(YLumbrookPluginTest, OnlyParallelAndGainCompensationAskForTheDeferredSetup)
{
    ReverbRig rig;
    YLumbrookPlugin& reverb = *rig.plugin;
    YEventSubscriber listener;
    reverb.ReverbChanged.Subscribe(&listener, [](const YPluginEventPayload&) {});
    // Serves and delivers whatever construction left waiting, so that the flag and the pending
    // count below reflect only the changes made by this test.
    reverb.RunDeferredSetup();
    GetGlobalEventQueue().ExecutePending();
    reverb.ClearSettingsChanged();
    for (YPropertyParameter* number : std::initializer_list<YPropertyParameter*>{
             &reverb.dryWet, &reverb.predelay, &reverb.earlyLate, &reverb.gain, &reverb.volume, &reverb.widening,
             &reverb.panorama, &reverb.rightDelay})
        number->ApplyNormalizedValue(0.7);
    for (YToggleParameter* toggle : {&reverb.mid, &reverb.swapLeftRight, &reverb.invert})
        toggle->SetNormalizedValue(1.0);
    EXPECT_FALSE(reverb.AreSettingsChanged());
    reverb.RunDeferredSetup();
    // With the flag clear RunDeferredSetup has to post nothing.
    EXPECT_EQ(reverb.ReverbChanged.GetPendingCount(), 0);

    // Sound, so that the blocks below are processed rather than slept.
    for (int32_t ch = 0; ch < 2; ++ch)
        std::fill(rig.driver.Input(ch), rig.driver.Input(ch) + 64, 0.25f);
    for (YToggleParameter* toggle : {&reverb.parallel, &reverb.gainCompensation})
    {
        // Cleared on each turn, so that the flag seen below comes from this toggle alone.
        reverb.ClearSettingsChanged();
        // Flips the current state, since the two start differently: parallel goes from off to on
        // and gain compensation from on to off. Writing a fixed value would leave one of them
        // unchanged.
        toggle->SetNormalizedValue(toggle->IsOn() ? 0.0 : 1.0);
        EXPECT_TRUE(reverb.AreSettingsChanged()) << Text(YString(toggle->Name));
        // The next block serves it.
        rig.driver.RunBlocks({64}, 0);
        EXPECT_FALSE(reverb.AreSettingsChanged());
        EXPECT_EQ(reverb.ReverbChanged.GetPendingCount(), 1) << Text(YString(toggle->Name));
        // Empties the queue, so that the next toggle's count starts from zero.
        GetGlobalEventQueue().ExecutePending();
    }
    reverb.ReverbChanged.RemoveSubscriber(&listener);
}

// An error that quotes mark-up from the algorithm text shows it as text: the status line keeps its
// one colour tag and the quoted "<" arrives as an entity.
TEST(YLumbrookPluginTest, StatusLinesShowAnErrorsMarkUpAsText)
{
    ReverbRig rig;
    YLumbrookPlugin& reverb = *rig.plugin;
    SwitchOn(reverb, 3, "{<cgreen>}");
    RecordingStatusLine line;
    reverb.lateGenerators[3].statusDisplay = &line;
    SettleDeferredSetup(reverb);
    const std::string error = Text(reverb.lateGenerators[3].GetStatusText());
    // The error has to contain a raw "<", or the checks on its escaped form would prove nothing.
    ASSERT_NE(error.find('<'), std::string::npos) << error;
    reverb.ProcessUpdate();
    ASSERT_EQ(line.shown.size(), 1u);
    const std::string& shown = line.shown[0];
    EXPECT_EQ(shown.rfind("Status: <cred>", 0), 0u) << shown;
    // "Status: " takes eight characters, so the colour tag opens at index 8. Searching from 9
    // passes over it and finds any further tag.
    EXPECT_EQ(shown.find('<', 9), std::string::npos) << shown;
    EXPECT_NE(shown.find("&lt;cgreen&gt;"), std::string::npos) << shown;
}

TEST(YLumbrookPluginTest, TheUpdatePassRepaintsTheEqualizersAnalyzerViewsWhileTheyRunAndTheEditorShows)
{
    const YSpectrumAnalyzerDisplayFactory previous =
        SetSpectrumAnalyzerDisplayFactory(test::MakeCountingAnalyzerDisplay);
    ReverbRig rig;
    // Put back as soon as the rig exists, so that other tests do not get counting displays. The
    // cast in count relies on this reverb's analyzers having been given them.
    SetSpectrumAnalyzerDisplayFactory(previous);
    YLumbrookPlugin& reverb = *rig.plugin;
    const auto count = [&](int32_t stage) {
        YSpectrumAnalyzerDisplay* display = reverb.equalizers[stage].analyzer.GetDisplay();
        return static_cast<test::YCountingAnalyzerDisplay*>(display)->invalidations;
    };
    // The set-up leaves both analyzers for the first view; a view asking for the first one's
    // display sets it up.
    for (const YReverbEqualizer& stage : reverb.equalizers)
    {
        EXPECT_TRUE(stage.analyzer.IsSetupPending());
        EXPECT_EQ(stage.analyzer.FFTSize, 0);
    }
    reverb.equalizers[0].analyzer.EnsureDisplay();
    EXPECT_FALSE(reverb.equalizers[0].analyzer.IsSetupPending());
    ASSERT_TRUE(reverb.equalizers[0].analyzer.Active.load());
    // Disabled before it is set up, so this analyzer is no longer pending and yet does not run;
    // its count must stay at zero even with the editor shown.
    reverb.equalizers[1].analyzer.Enabled = false;
    reverb.equalizers[1].analyzer.Setup(48000.0, true);
    reverb.ProcessUpdate();
    // The first analyzer is running, but no editor is visible yet, so the pass asks for no
    // repaint.
    EXPECT_EQ(count(0), 0);

    test::YShownEditorWindow editor;
    reverb.SetSecondEditor(&editor);
    reverb.SetEditorVisible(true);
    reverb.ProcessUpdate();
    EXPECT_EQ(count(0), 1);
    EXPECT_EQ(count(1), 0);
    reverb.SetEditorVisible(false);
    reverb.ProcessUpdate();
    // Still 1: hiding the editor stops the repaints although the analyzer goes on running.
    EXPECT_EQ(count(0), 1);
    // The editor window is a local that is destroyed before the rig, so the reverb has to let go
    // of its address first.
    reverb.SetSecondEditor(nullptr);
}

} // namespace lumbrook_plugin_test
} // namespace corvale

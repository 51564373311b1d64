/*
 * Checks the four early-reflection generators of a freshly built YLumbrookPlugin: where their
 * parameters sit in the owned list, their names, ranges, defaults and flags, their tap graphs, and
 * how their presets travel. Each test builds its own Reverb and reaches the generators through
 * reverb.plugin, either directly or by index into the owned list. Two things outlive a Reverb and
 * so need care between steps: the process-wide random generator and the registered tap display
 * factory. Tap graph changes are driven by calling UpdateTapsGraphs directly, while repaints
 * caused by a moved tap arrive only once the global event queue has run.
 */
#include "processors/reverb/YLumbrookPlugin.h"

#include "processors/LumbrookParameterTestSupport.h"
#include "core/numbers/YRandomGenerator.h"
#include "io/xml/YXMLNode.h"
#include "plugin/TestHost.h"
#include "plugin/configuration/YPresetManagerPluginGroupBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace corvale
{
namespace lumbrook_plugin_early_parameters_test
{
namespace
{

using namespace test::lumbrook;

// Parameters from one generator's tab to the next: 26 leading ones at offsets 0 to 25, then 2
// channels of 64 taps with a time and a level each, so 26 + 2 * 64 * 2 = 282. Adding a parameter
// to a generator changes this count and shifts the literal offsets used in the tests below.
constexpr int32_t kPerGenerator = 282;

// Pins absolute positions in the owned list, so a parameter that is inserted, removed or moved
// inside a generator fails here even when its own settings are right.
TEST(YLumbrookPluginEarlyParametersTest, FourGeneratorsOf282ParametersInDefinitionOrder)
{
    Reverb reverb;
    YLumbrookPlugin& plugin = *reverb.plugin;
    const YArray<YParameter*>& list = plugin.GetOwnedParameters();
    // The start is looked up, not written as a number, so parameters defined ahead of the early
    // generators may change without touching these tests.
    const int32_t base = IndexOf(plugin, &plugin.earlyGenerators[0].tab);
    // Has to stop the test: a negative base would make the list accesses below read before the
    // first entry.
    ASSERT_GE(base, 0);
    for (int32_t i = 0; i < YLumbrookPlugin::kEarlyGeneratorCount; ++i)
    {
        YReverbEarlyGenerator& g = plugin.earlyGenerators[i];
        const int32_t first = base + i * kPerGenerator;
        EXPECT_EQ(list[first], &g.tab);
        EXPECT_EQ(list[first + 1], &g.early);
        EXPECT_EQ(list[first + 2], &g.mode);
        EXPECT_EQ(list[first + 24], &g.lowPassQ);
        EXPECT_EQ(list[first + 25], &g.tapsSwitch);
        // Time and level alternate, channel 0 before channel 1. Tap t of channel c has its time at
        // 26 + 2 * (64 * c + t) and its level one further on: Time(1, 0) is at 154 and Level(1,
        // 63) at 281, the last place of the block.
        EXPECT_EQ(list[first + 26], &g.Time(0, 0));
        EXPECT_EQ(list[first + 27], &g.Level(0, 0));
        EXPECT_EQ(list[first + 26 + 2 * 64], &g.Time(1, 0));
        EXPECT_EQ(list[first + kPerGenerator - 1], &g.Level(1, 63));
    }
    // The Late group follows the 1,128 parameters.
    EXPECT_EQ(IndexOf(plugin, &plugin.lateGenerators[0].tab), base + 4 * kPerGenerator);
}

TEST(YLumbrookPluginEarlyParametersTest, CaptionsAndIdentifiersCarryTheGeneratorNumber)
{
    Reverb reverb;
    YLumbrookPlugin& plugin = *reverb.plugin;
    // Offsets count from the generator's tab. The stem is the identifier without its number;
    // numbered tells whether the 1-based generator number is appended, as in ModeE3 for the third
    // generator. The Taps switch has no number, so the four generators share that identifier.
    const struct
    {
        int32_t offset;
        const char* caption;
        const char* stem;
        bool numbered;
    } rows[] = {
        {1, "Early reflections ", "Early", true},
        {2, "Mode", "ModeE", true},
        {3, "Complexity", "ComplexityE", true},
        {4, "Length", "LengthE", true},
        {11, "Cross", "CrossE", true},
        {16, "Modulation", "ModulationE", true},
        {18, "Rate", "ModulationRateE", true},
        {19, "High-pass", "HPE", true},
        {21, "Q", "HPEQ", true},
        {23, "Frequency", "LPEF", true},
        {25, "Taps", "Taps", false},
    };
    const int32_t base = IndexOf(plugin, &plugin.earlyGenerators[0].tab);
    for (int32_t i = 0; i < YLumbrookPlugin::kEarlyGeneratorCount; ++i)
    {
        const std::string n = std::to_string(i + 1);
        for (const auto& row : rows)
        {
            const YParameter* parameter = plugin.GetOwnedParameters()[base + i * kPerGenerator + row.offset];
            std::string caption = row.caption;
            // Of the captions in the table only this one carries the number. The blank at its end
            // is part of the match and separates the two, giving "Early reflections 2".
            if (caption == "Early reflections ")
                caption += n;
            EXPECT_EQ(Text(parameter->Name), caption) << row.stem << n;
            EXPECT_EQ(Text(parameter->ShortName), std::string(row.stem) + (row.numbered ? n : ""))
                << row.stem << n;
        }
        const YReverbEarlyGenerator& g = plugin.earlyGenerators[i];
        EXPECT_EQ(Text(g.tab.Name), "ER " + n);
        // The first tab differs from the other three: it alone has an identifier, is stored and
        // has a tabSetting of 0.
        EXPECT_EQ(Text(g.tab.ShortName), i == 0 ? "Tab" : "");
        EXPECT_EQ((g.tab.Flags & YParameter::kStored) != 0, i == 0);
        EXPECT_EQ(g.tab.tabSetting, i == 0 ? 0 : 4);
        EXPECT_EQ(g.tab.tabFlags, 0x2B);
        EXPECT_EQ(g.tab.tabIndex, 0);
        EXPECT_EQ(g.tab.panelSwitch, &g.early);
    }
    // Taps: 0-based generator, channel and tap; the identifier is the caption without blanks.
    const YReverbEarlyGenerator& third = plugin.earlyGenerators[2];
    // The arrays are flat with 64 taps per channel, so 64 + 5 is channel 1, tap 5. These names
    // count generators from 0, so the third generator reads "Early 2" here although its tab reads
    // "ER 3".
    EXPECT_EQ(Text(third.taps.times[64 + 5].Name), "Early 2 Channel 1 Tap 5 Time");
    EXPECT_EQ(Text(third.taps.times[64 + 5].ShortName), "Early2Channel1Tap5Time");
    EXPECT_EQ(Text(third.taps.levels[63].ShortName), "Early2Channel0Tap63Level");
}

// Repeats the same expectations for each generator; the only differences allowed are that the
// first one starts switched on and has bit 0x40 set in its early switch's ViewFlags.
TEST(YLumbrookPluginEarlyParametersTest, DefaultsRangesAndFlags)
{
    Reverb reverb;
    YLumbrookPlugin& plugin = *reverb.plugin;
    const uint32_t deferred = YParameter::kMarksOwnerChanged;
    for (int32_t i = 0; i < YLumbrookPlugin::kEarlyGeneratorCount; ++i)
    {
        YReverbEarlyGenerator& g = plugin.earlyGenerators[i];
        EXPECT_EQ(g.early.IsOn(), i == 0);
        EXPECT_EQ((g.early.ViewFlags & 0x40) != 0, i == 0);
        EXPECT_EQ(g.mode.property.Get(), 0);
        EXPECT_EQ(Text(g.mode.GetValueText()), "Direct");
        EXPECT_EQ(g.mode.property.GetOptionCount(), 7);
        EXPECT_EQ(Text(g.mode.property.GetOptionName(6)), "Ringer");

        // One row per numeric parameter. The value column serves as current, default and applied
        // value alike, since nothing has been changed yet. The frequency rows hold base-10
        // logarithms: their limits equal log10(20) and log10(20000), so a new limit has to be
        // converted before it is entered here.
        const struct
        {
            YPropertyParameter* parameter;
            double minimum;
            double maximum;
            double value;
            bool keepsDeferred;
        } numbers[] = {
            {&g.complexity, 1.0, 64.0, 30.0, false},
            {&g.length, 0.001, 1.0, 0.1, false},
            {&g.decay, -60.0, 60.0, -10.0, false},
            {&g.deform, -1.0, 1.0, 0.0, false},
            {&g.predelay, 0.0, 1.0, 0.0, false},
            {&g.volume, 0.0, 2.0, 1.0, false},
            {&g.panorama, -1.0, 1.0, 0.0, false},
            {&g.widening, -1.0, 2.0, 0.0, false},
            {&g.cross, 0.0, 2.0, 0.0, false},
            {&g.input, 0.0, 2.0, 0.0, false},
            {&g.output, 0.0, 2.0, 1.0, false},
            {&g.modulationDepth, 0.0, 1.0, 0.5, false},
            {&g.modulationRate, 0.01, 10.0, 0.2, false},
            {&g.highPassFrequency, 1.3010299956639813, 4.301029995663981, 1.3010299956639813, false},
            {&g.highPassQ, 0.05, 100.0, 0.7071067811865476, true},
            {&g.lowPassFrequency, 1.3010299956639813, 4.301029995663981, 4.301029995663981, false},
            {&g.lowPassQ, 0.05, 100.0, 0.7071067811865476, true},
        };
        for (const auto& row : numbers)
        {
            // The cast is unchecked, so a row may only name a parameter whose property is a
            // YNumberProperty. The mode, which has named options, is tested separately above for
            // that reason.
            const auto* property = static_cast<const YNumberProperty*>(row.parameter->GetProperty());
            const std::string name = Text(row.parameter->ShortName);
            EXPECT_DOUBLE_EQ(property->minimum, row.minimum) << name;
            EXPECT_DOUBLE_EQ(property->maximum, row.maximum) << name;
            EXPECT_DOUBLE_EQ(property->Get(), row.value) << name;
            EXPECT_DOUBLE_EQ(property->defaultValue, row.value) << name;
            EXPECT_DOUBLE_EQ(row.parameter->GetAppliedValue(), row.value) << name;
            // The fine step is 1/4000 of the range: complexity runs from 1 to 64, which gives 63 *
            // 0.00025 = 0.01575.
            EXPECT_DOUBLE_EQ(property->fineIncrement, (row.maximum - row.minimum) * 0.00025) << name;
            EXPECT_EQ((row.parameter->Flags & deferred) != 0, row.keepsDeferred) << name;
            // The masked flag is compared with its bit value 2, not with true; length is the one
            // numeric parameter expected to have it.
            EXPECT_EQ(row.parameter->Flags & YParameter::kImmediate, row.parameter == &g.length ? 2u : 0u)
                << name;
        }
        // Both origins agree with the place of the default within the range: widening has 0 in -1
        // to 2, so (0 + 1) / 3, and the low-pass frequency starts at its upper limit, so 1.
        EXPECT_DOUBLE_EQ(g.widening.property.origin, 1.0 / 3.0);
        EXPECT_DOUBLE_EQ(g.lowPassFrequency.property.origin, 1.0);
        EXPECT_NE(g.complexity.Flags & YParameter::kSmoothed, 0u);
        EXPECT_EQ(g.panorama.Flags & 0x80, 0u);
        EXPECT_NE(g.length.Flags & 0x4000, 0u);
        EXPECT_NE(g.predelay.Flags & 0x4000, 0u);

        // Switches and toggles: only the tabs, the Q rows, the Taps switch and the taps ask for the
        // deferred set-up.
        for (const YParameter* parameter :
             {static_cast<const YParameter*>(&g.early), static_cast<const YParameter*>(&g.mode),
              static_cast<const YParameter*>(&g.monophonic), static_cast<const YParameter*>(&g.invert),
              static_cast<const YParameter*>(&g.modulationSwitch),
              static_cast<const YParameter*>(&g.highPass), static_cast<const YParameter*>(&g.lowPass)})
            EXPECT_EQ(parameter->Flags & deferred, 0u) << Text(parameter->ShortName);
        for (const YParameter* parameter :
             {static_cast<const YParameter*>(&g.tab), static_cast<const YParameter*>(&g.tapsSwitch),
              static_cast<const YParameter*>(&g.Time(1, 63)), static_cast<const YParameter*>(&g.Level(0, 0))})
            EXPECT_NE(parameter->Flags & deferred, 0u);

        // Sub-panels stay inside the generator's group; the Taps head is not listed.
        for (const YSwitchParameter* head : {&g.modulationSwitch, &g.highPass, &g.lowPass, &g.tapsSwitch})
            EXPECT_EQ(head->ViewFlags & YParameter::kGroupHead, 0) << Text(head->Name);
        EXPECT_EQ(g.modulationSwitch.Colour, 0xFF00497Fu);
        EXPECT_EQ(g.highPass.Colour, 0xFF007F1Bu);
        EXPECT_EQ(g.highPass.switchFlags & 0x20, 0x20);
        EXPECT_NE(g.tapsSwitch.Flags & YParameter::kNotListed, 0u);
        EXPECT_NE(g.tapsSwitch.ViewFlags & 0x01, 0);

        // Taps: not stored as parameters, not listed without the product's switch, never automatable.
        EXPECT_EQ(g.Time(0, 3).Flags & (YParameter::kStored | YParameter::kListed | YParameter::kAutomatable),
                  0u);
        EXPECT_EQ(
            g.Level(1, 3).Flags & (YParameter::kStored | YParameter::kListed | YParameter::kAutomatable), 0u);
        EXPECT_DOUBLE_EQ(g.Level(1, 3).property.minimum, -1.0);

        auto* group = dynamic_cast<YPresetManagerPluginGroupBase*>(g.early.presetGroup.get());
        ASSERT_NE(group, nullptr);
        // The type name and number are the same for the four generators, although each has its own
        // early switch holding the group.
        EXPECT_EQ(Text(group->GetTypeName()), "YLumbrookEarly");
        EXPECT_EQ(group->GetNumber(), 39);
    }
}

// Points use the same flat index as the tap arrays, c * 64 + t, and hold pointers into the
// generator itself. x is the time and y the level.
TEST(YLumbrookPluginEarlyParametersTest, PointRecordsAreBoundToTheTaps)
{
    Reverb reverb;
    YLumbrookPlugin& plugin = *reverb.plugin;
    for (YReverbEarlyGenerator& g : plugin.earlyGenerators)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            for (int32_t t = 0; t < 64; ++t)
            {
                const YTapPoint& point = g.tapsGraph.points[c * 64 + t];
                EXPECT_EQ(point.owner, &plugin);
                EXPECT_EQ(point.x, &g.Time(c, t));
                EXPECT_EQ(point.y, &g.Level(c, t));
                EXPECT_EQ(point.colour, c == 0 ? 0xFF000080u : 0xFF008000u);
            }
        }
        EXPECT_EQ(g.tapsGraph.radiusSetting, 5);
        EXPECT_EQ(g.tapsGraph.firstOptions, 0xBF);
    }
}

// The default taps come from a sequence of each generator's own with a fixed seed: every instance
// draws the same ones whatever the process-wide generator did before, so that a state (which does
// not hold them) always sounds the same; the generators' taps differ from each other.
TEST(YLumbrookPluginEarlyParametersTest, TapDefaultsAreTheSameInEveryInstance)
{
    // Collects 256 doubles for one generator, time and level in turn, and checks on the way that
    // current and applied values still equal the defaults. The comparison is exact on purpose, as
    // the same sequence has to give identical numbers.
    const auto taps = [](YLumbrookPlugin& plugin, int32_t generator) {
        std::vector<double> values;
        YReverbEarlyGenerator& g = plugin.earlyGenerators[generator];
        for (int32_t c = 0; c < 2; ++c)
        {
            for (int32_t t = 0; t < 64; ++t)
            {
                EXPECT_EQ(g.Time(c, t).property.Get(), g.Time(c, t).property.defaultValue);
                EXPECT_EQ(g.Level(c, t).GetAppliedValue(), g.Level(c, t).property.defaultValue);
                values.push_back(g.Time(c, t).property.defaultValue);
                values.push_back(g.Level(c, t).property.defaultValue);
            }
        }
        return values;
    };
    // The process-wide generator gets a different state before each construction. Defaults drawn
    // from it would then differ between the two instances, so equal lists show that they do not
    // depend on it. Each state has to be set ahead of its Reverb, because the defaults are already
    // in place once that is built.
    YRandomGenerator::SetState(0x123456789ABCull);
    Reverb first;
    YRandomGenerator::SetState(0x0F0F0F0F0F0Full);
    Reverb second;
    const int32_t count = int32_t(std::size(first.plugin->earlyGenerators));
    ASSERT_GE(count, 2);
    for (int32_t generator = 0; generator < count; ++generator)
    {
        SCOPED_TRACE(generator);
        EXPECT_EQ(taps(*first.plugin, generator), taps(*second.plugin, generator));
    }
    // The loop above would also pass if the generators shared one seed; this comparison rules that
    // out for the first two.
    EXPECT_NE(taps(*first.plugin, 0), taps(*first.plugin, 1));
}

TEST(YLumbrookPluginEarlyParametersTest, TapsGraphsShowTheTapsInUse)
{
    Reverb reverb;
    YLumbrookPlugin& plugin = *reverb.plugin;
    YReverbEarlyGenerator& g = plugin.earlyGenerators[1];
    // Only proves that something listens to the two parameters that decide which taps are shown.
    // The cases below call UpdateTapsGraphs themselves, so they do not depend on the queue.
    EXPECT_GT(g.complexity.ChangedLater.GetSubscriptionCount(), 0);
    EXPECT_GT(g.monophonic.ChangedLater.GetSubscriptionCount(), 0);
    const struct
    {
        double complexity;
        bool monophonic;
        // Complexity is rounded up to whole taps: 2.5 shows taps 0 to 2, while 64.0 and 1.0 show
        // exactly 64 and 1.
        int32_t shown;
    } cases[] = {{2.5, false, 3}, {2.5, true, 3}, {64.0, false, 64}, {1.0, false, 1}};
    for (const auto& c : cases)
    {
        g.complexity.property.Write(c.complexity);
        g.monophonic.Write(c.monophonic);
        plugin.UpdateTapsGraphs();
        for (int32_t t = 0; t < 64; ++t)
        {
            EXPECT_EQ(g.tapsGraph.points[t].enabled, t < c.shown ? 1 : 0) << c.complexity << " " << t;
            // The second channel's points follow the first 64. Monophonic turns them all off and
            // leaves the first channel as it was.
            EXPECT_EQ(g.tapsGraph.points[64 + t].enabled, t < c.shown && !c.monophonic ? 1 : 0)
                << c.complexity;
        }
    }
}

// The display part a GUI would make, recording what the plug-in asks of it.
std::vector<std::string> displayLog;

// Writes calls to the shared log in the order they arrive, without saying which display was
// called; the tests therefore count entries and compare positions.
struct RecordingTapsDisplay : YTapsGraphDisplay
{
    void SetTimeRange(double seconds) override { displayLog.push_back("range " + std::to_string(seconds)); }
    void Invalidate() override { displayLog.push_back("invalidate"); }
};

// Has the signature the factory registration expects. It also logs whether the first point already
// has its time parameter, which shows that points are bound before a display is asked for.
YTapsGraphDisplay* MakeRecordingTapsDisplay(YTapPoint* points, int32_t count, int32_t radius)
{
    displayLog.push_back("made " + std::to_string(count) + " radius " + std::to_string(radius) +
                         (points[0].x != nullptr ? " bound" : " unbound"));
    return new RecordingTapsDisplay();
}

TEST(YLumbrookPluginEarlyParametersTest, TheGuiFactoryMakesEachTapsDisplayOnceAndTheDisplaysFollow)
{
    // The log is shared by the whole process, so entries of an earlier run would upset the counts
    // below.
    displayLog.clear();
    {
        // Without a factory no display is made and the enabled flags still follow.
        Reverb reverb;
        YReverbEarlyGenerator& g = reverb.plugin->earlyGenerators[0];
        g.complexity.property.Write(2.0);
        reverb.plugin->UpdateTapsGraphs();
        EXPECT_EQ(g.tapsDisplay, nullptr);
        EXPECT_EQ(g.tapsGraph.points[2].enabled, 0);
        // Nothing listens to the taps then: a moved tap posts nothing.
        EXPECT_EQ(g.Level(1, 63).ChangedLater.GetSubscriptionCount(), 0);
    }
    // Registration is process-wide and returns the previous factory, which is put back at the end.
    // The Reverb sits in an inner block so that it is gone before that happens.
    const YTapsGraphDisplayFactory before = SetTapsGraphDisplayFactory(&MakeRecordingTapsDisplay);
    {
        Reverb reverb;
        YLumbrookPlugin& plugin = *reverb.plugin;
        plugin.UpdateTapsGraphs();
        plugin.UpdateTapsGraphs();
        for (YReverbEarlyGenerator& g : plugin.earlyGenerators)
            EXPECT_NE(g.tapsDisplay, nullptr);
        const std::string range = "range " + std::to_string(plugin.earlyGenerators[0].length.GetApplied());
        // The first pass logs a "made" and a "range" for each of four generators, 8 entries; the
        // second logs only the 4 ranges, which makes 12. Entry 8 is thus the first of the second
        // pass. The range is the applied length printed by std::to_string with six decimals.
        ASSERT_EQ(displayLog.size(), 12u);
        EXPECT_EQ(displayLog[0], "made 128 radius 5 bound");
        EXPECT_EQ(displayLog[1], range);
        EXPECT_EQ(displayLog[8], range) << "the second pass makes no new display";
        displayLog.clear();
        plugin.InvalidateEarlyGraphs(YParameterEventPayload{});
        EXPECT_EQ(displayLog, std::vector<std::string>(4, "invalidate"));

        // With the displays made, every tap of every generator repaints them once it moved.
        for (YReverbEarlyGenerator& g : plugin.earlyGenerators)
        {
            // Exactly one, although UpdateTapsGraphs ran twice: subscribing again on each pass
            // would repaint several times for one moved tap.
            EXPECT_EQ(g.Time(0, 0).ChangedLater.GetSubscriptionCount(), 1);
            EXPECT_EQ(g.Level(1, 63).ChangedLater.GetSubscriptionCount(), 1);
        }
        // Runs whatever is still queued from the set-up before the log is cleared, so that the
        // entries counted next come from the moved tap alone.
        GetGlobalEventQueue().ExecutePending();
        displayLog.clear();
        plugin.earlyGenerators[3].Level(1, 63).SetNormalizedValue(0.25);
        GetGlobalEventQueue().ExecutePending();
        // One tap of the last generator repaints all four displays, not just its own.
        EXPECT_EQ(displayLog, std::vector<std::string>(4, "invalidate"));
    }
    SetTapsGraphDisplayFactory(before);
}

TEST(YLumbrookPluginEarlyParametersTest, HostNamesAndTheGroupOfAPreset)
{
    Reverb reverb;
    YLumbrookPlugin& plugin = *reverb.plugin;
    YReverbEarlyGenerator& second = plugin.earlyGenerators[1];
    // Host names join the group caption, the sub-panel caption if there is one, and the
    // parameter's own caption with " - ". The early switch heads its group and has the same
    // caption, hence the doubled text.
    const struct
    {
        const YParameter* parameter;
        const char* name;
    } names[] = {
        {&second.early, "Early reflections 2 - Early reflections 2"},
        {&second.mode, "Early reflections 2 - Mode"},
        {&second.modulationDepth, "Early reflections 2 - Modulation - Depth"},
        {&second.highPassQ, "Early reflections 2 - High-pass - Q"},
        {&second.lowPassFrequency, "Early reflections 2 - Low-pass - Frequency"},
    };
    for (const auto& row : names)
    {
        const YParameterRecord* record = RecordOf(plugin, row.parameter);
        ASSERT_NE(record, nullptr) << row.name;
        EXPECT_EQ(Text(YString(record->name)), row.name);
    }
    // The tab, the Taps switch and the taps have no host record at all.
    EXPECT_EQ(RecordOf(plugin, &second.tab), nullptr);
    EXPECT_EQ(RecordOf(plugin, &second.tapsSwitch), nullptr);
    EXPECT_EQ(RecordOf(plugin, &second.Time(0, 0)), nullptr);

    // The preset group of generator 2 runs from its Early switch past its Taps switch up to
    // generator 3's tab: loaded into generator 3 it changes generator 3 only.
    second.lowPassQ.property.Write(2.0);
    second.monophonic.Write(true);
    second.highPass.Write(true);
    YXMLNode element("Preset");
    YStoreContext storing(YStoreContext::kStoring, &element);
    ASSERT_TRUE(plugin.StoreParameter(&second.early, storing));
    YStoreContext loading(YStoreContext::kNewFormat, &element);
    // The same element is read back, but starting from generator 3's early switch; the parameter
    // passed in decides which generator receives the values.
    ASSERT_TRUE(plugin.StoreParameter(&plugin.earlyGenerators[2].early, loading));
    EXPECT_DOUBLE_EQ(plugin.earlyGenerators[2].lowPassQ.property.Get(), 2.0);
    EXPECT_TRUE(plugin.earlyGenerators[2].monophonic.IsOn());
    EXPECT_TRUE(plugin.earlyGenerators[2].highPass.IsOn());
    // Generator 4 keeping its defaults shows that the load stopped at the end of generator 3's
    // group.
    EXPECT_DOUBLE_EQ(plugin.earlyGenerators[3].lowPassQ.property.Get(), 0.7071067811865476);
    EXPECT_FALSE(plugin.earlyGenerators[3].monophonic.IsOn());
}

} // namespace
} // namespace lumbrook_plugin_early_parameters_test
} // namespace corvale

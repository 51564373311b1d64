/*
 * Checks the parameters of the plugin's late generators: their order in the owned list, captions,
 * identifiers, defaults, ranges, loading of stored values, host names and presets. The first test
 * ties a generator's own index, as GetParameter takes it, to the plugin's flat list, and the
 * captions test then works by that index while the later ones use the named members. Each test
 * builds its own Reverb, so values written in one do not reach the next. Within a test order does
 * matter: defaults are read before anything is written, and the preset test stores from one
 * generator before it loads into another.
 */
#include "processors/reverb/YLumbrookPlugin.h"

#include "processors/LumbrookParameterTestSupport.h"
#include "io/xml/YXMLNode.h"
#include "plugin/TestHost.h"
#include "plugin/configuration/YPresetManagerPluginGroupBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace corvale
{
namespace lumbrook_plugin_late_parameters_test
{
namespace
{

using namespace test::lumbrook;

// Distance between the same parameter of two neighbouring generators in the plugin's list. It
// counts the tab, which sits at index 0 of its generator.
constexpr int32_t kPerGenerator = YReverbLateGenerator::kParameterCount;

TEST(YLumbrookPluginLateParametersTest, SixGeneratorsOf54ParametersInDefinitionOrder)
{
    Reverb reverb;
    YLumbrookPlugin& plugin = *reverb.plugin;
    const YArray<YParameter*>& list = plugin.GetOwnedParameters();
    // The tab is the first parameter of its generator, so its position is where the whole late
    // section begins. The section's absolute place in the list is left open, and parameters added
    // before it do not disturb this test.
    const int32_t base = IndexOf(plugin, &plugin.lateGenerators[0].tab);
    ASSERT_GE(base, 0);
    // Checked before the loops because they index the list without a further bounds test.
    ASSERT_GE(list.Count(), base + 6 * kPerGenerator);
    for (int32_t g = 0; g < YLumbrookPlugin::kLateGeneratorCount; ++g)
    {
        // Compares addresses, not values: the list has to hold the generator's own parameter
        // objects. With 54 per generator, index 4 of the third generator (g = 2) is expected at
        // base + 2 * 54 + 4 = base + 112.
        for (int32_t i = 0; i < kPerGenerator; ++i)
            ASSERT_EQ(list[base + g * kPerGenerator + i], plugin.lateGenerators[g].GetParameter(i))
                << g << " " << i;
    }
}

TEST(YLumbrookPluginLateParametersTest, CaptionsAndIdentifiersCarryTheGeneratorNumber)
{
    Reverb reverb;
    YLumbrookPlugin& plugin = *reverb.plugin;
    const struct
    {
        // Counted from 1, while GetParameter counts from 0: row 2 is index 1, and row 54 is index
        // 53, the last of a generator.
        int32_t row;
        const char* caption;
        // The short name without the generator number, which is appended before the comparison:
        // "EarlyL" becomes "EarlyL3" for g = 2.
        const char* stem;
    } rows[] = {
        {2, "Late reflections ", "Late"}, {3, "Early", "EarlyL"},
        {5, "Complexity", "ComplexityL"}, {17, "Rate", "ModulationRateL"},
        {19, "Frequency", "HPLF"},        {24, "Dampening Low", "DampLowEnabledL"},
        {26, "Frequency", "DampLowFL"},   {33, "Sparse", "DampHighSparseL"},
        {34, "Designer", "Designer"},     {35, "Algorithm", "AlgorithmL"},
        {39, "Param 3", "Param3L"},       {43, "Delay order", "OrderDelayL"},
        {52, "Panic", "PanicL"},          {54, "Channel seeds unrelated", "UnrelatedSeedL"},
    };
    for (int32_t g = 0; g < YLumbrookPlugin::kLateGeneratorCount; ++g)
    {
        YReverbLateGenerator& generator = plugin.lateGenerators[g];
        const std::string n = std::to_string(g + 1);
        for (const auto& row : rows)
        {
            const YParameter* parameter = generator.GetParameter(row.row - 1);
            // Row 2 is the one caption in the table that carries the number, hence its trailing
            // space: "Late reflections " and "2" give "Late reflections 2". The other captions
            // read the same in every generator and are told apart by their short names.
            const std::string caption = row.row == 2 ? row.caption + n : row.caption;
            EXPECT_EQ(Text(parameter->Name), caption) << row.stem << n;
            EXPECT_EQ(Text(parameter->ShortName), row.stem + n) << row.stem << n;
        }
        EXPECT_EQ(Text(generator.tab.Name), "LR " + n);
        EXPECT_TRUE(generator.tab.ShortName.IsEmpty());
        EXPECT_EQ(generator.tab.Flags & YParameter::kStored, 0u);
        // The pointer has to lead to this same generator's switch; a tab wired to a neighbour's
        // switch fails here.
        EXPECT_EQ(generator.tab.panelSwitch, &generator.lateSwitch);
        // Just the first generator starts switched on, and the view flag on the next line follows
        // the same pattern.
        EXPECT_EQ(generator.lateSwitch.IsOn(), g == 0);
        EXPECT_EQ((generator.lateSwitch.ViewFlags & 0x40) != 0, g == 0);
        // Every short identifier of the group ends in its number.
        for (int32_t i = 1; i < kPerGenerator; ++i)
        {
            // The loop starts at index 1 because the tab at index 0 has an empty short name, as
            // checked above, and would fail the test for a non-empty key.
            const std::string key = Text(generator.GetParameter(i)->ShortName);
            ASSERT_FALSE(key.empty());
            // Looks at one character, which is enough while generator numbers have a single digit:
            // g = 5 expects '6'.
            EXPECT_EQ(key.back(), char('1' + g)) << key;
        }
        // The cast gives null when the switch has no preset group or one of another type, so the
        // assertion below has to come before the group is used.
        auto* group = dynamic_cast<YPresetManagerPluginGroupBase*>(generator.lateSwitch.presetGroup.get());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(Text(group->GetTypeName()), "YLumbrookLate");
        EXPECT_EQ(group->GetNumber(), 39);
    }
}

TEST(YLumbrookPluginLateParametersTest, DefaultsRangesStepsAndDeferredRequests)
{
    Reverb reverb;
    YLumbrookPlugin& plugin = *reverb.plugin;
    YReverbLateGenerator& g = plugin.lateGenerators[0];
    const uint32_t deferred = YParameter::kMarksOwnerChanged;
    const struct
    {
        YPropertyParameter* parameter;
        // Limits are in the unit the property holds. The high-pass and low-pass frequencies hold
        // base-10 logarithms, 1.30103 for 20 and 4.30103 for 20000, whereas the damping
        // frequencies hold 20 to 20000 directly.
        double minimum;
        double maximum;
        // Expected three times over: as the current value, as the property's default and as the
        // applied value.
        double value;
        // Whether the parameter still carries the kMarksOwnerChanged flag once the plugin is
        // built.
        bool keepsDeferred;
        bool immediate;
    } numbers[] = {
        {&g.length, 0.1, 60.0, 2.0, true, true},
        {&g.size, 0.0, 1.0, 0.5, true, true},
        {&g.predelay, 0.0, 1.0, 0.0, true, false},
        {&g.volume, 0.0, 2.0, 1.0, false, false},
        {&g.panorama, -1.0, 1.0, 0.0, false, false},
        {&g.widening, -1.0, 2.0, 0.0, false, false},
        {&g.cross, 0.0, 2.0, 0.0, false, false},
        {&g.input, 0.0, 2.0, 0.0, false, false},
        {&g.output, 0.0, 2.0, 1.0, false, false},
        {&g.modulationDepth, 0.0, 1.0, 0.5, false, false},
        {&g.modulationRate, 0.01, 10.0, 0.2, false, false},
        {&g.highPassFrequency, 1.3010299956639813, 4.301029995663981, 1.3010299956639813, false, false},
        {&g.highPassQ, 0.05, 100.0, 0.7071067811865476, true, false},
        {&g.lowPassFrequency, 1.3010299956639813, 4.301029995663981, 4.301029995663981, false, false},
        {&g.lowPassQ, 0.05, 100.0, 0.7071067811865476, true, false},
        {&g.dampLow, -20.0, 0.0, -3.0, true, false},
        {&g.dampLowFrequency, 20.0, 20000.0, 200.0, true, false},
        {&g.dampLowQ, 0.05, 0.7071067811865476, 0.4, true, false},
        {&g.dampHigh, -20.0, 0.0, -3.0, true, false},
        {&g.dampHighFrequency, 20.0, 20000.0, 8000.0, true, false},
        {&g.dampHighQ, 0.05, 0.7071067811865476, 0.4, true, false},
        {&g.param1, -1.0, 1.0, 1.0, true, true},
        {&g.param3, -1.0, 1.0, 1.0, true, true},
        {&g.delayMin, 0.0, 1.0, 0.05, true, true},
        {&g.delayMax, 0.0, 1.0, 0.5, true, true},
        {&g.pitchShift, -12.0, 12.0, 0.0, true, true},
        {&g.focusDelay, -4.0, 4.0, -1.0, true, true},
        {&g.widthDelay, 0.0, 1.0, 0.2, true, true},
        {&g.focusIn, -4.0, 4.0, 4.0, true, true},
        {&g.widthIn, 0.0, 1.0, 0.0, true, true},
        {&g.focusOut, -4.0, 4.0, 4.0, true, true},
        {&g.widthOut, 0.0, 1.0, 0.0, true, true},
    };
    for (const auto& row : numbers)
    {
        // The cast is unchecked, so a row may name only a parameter whose property is a
        // YNumberProperty. Integer parameters have a table of their own further down.
        const auto* property = static_cast<const YNumberProperty*>(row.parameter->GetProperty());
        const std::string name = Text(row.parameter->ShortName);
        EXPECT_DOUBLE_EQ(property->minimum, row.minimum) << name;
        EXPECT_DOUBLE_EQ(property->maximum, row.maximum) << name;
        EXPECT_DOUBLE_EQ(property->Get(), row.value) << name;
        EXPECT_DOUBLE_EQ(property->defaultValue, row.value) << name;
        EXPECT_DOUBLE_EQ(row.parameter->GetAppliedValue(), row.value) << name;
        EXPECT_EQ((row.parameter->Flags & deferred) != 0, row.keepsDeferred) << name;
        EXPECT_EQ((row.parameter->Flags & YParameter::kImmediate) != 0, row.immediate) << name;
    }
    // The steps match the range divided by 4000 and by 400: (60 - 0.1) / 4000 = 0.014975.
    EXPECT_DOUBLE_EQ(g.length.property.fineIncrement, 0.014975);
    EXPECT_DOUBLE_EQ(g.length.property.coarseIncrement, 0.14975);
    // Origins are positions within the range from 0 to 1, not values. Zero widening in a range of
    // -1 to 2 lies at (0 + 1) / 3; the damping gains, which run from -20 to 0, have zero at the
    // very top, 1.
    EXPECT_DOUBLE_EQ(g.widening.property.origin, 1.0 / 3.0);
    for (const auto* origin :
         {&g.lowPassFrequency.property.origin, &g.dampLow.property.origin, &g.dampHigh.property.origin})
        EXPECT_DOUBLE_EQ(*origin, 1.0);
    EXPECT_DOUBLE_EQ(g.param2.property.origin, 0.5);
    // The squared gain: 2 means a gain of 4.
    g.volume.property.Write(2.0);
    // The write above went to the property, so the applied value is synced before the ramp is
    // requested. Volume no longer has its default from here on, which is why the table of defaults
    // is checked first.
    g.volume.SyncAppliedValue();
    double start = 0.0;
    double step = 0.0;
    g.volume.GetGainRamp(64, start, step, 1.0);
    EXPECT_DOUBLE_EQ(start, 4.0);

    const struct
    {
        YIntegerParameter* parameter;
        int32_t minimum;
        int32_t maximum;
        int32_t value;
        // Matches the range divided by 4000, cut to a whole number and at least 1: 2147483647 /
        // 4000 gives 536870, while 63 / 4000 would give 0 and becomes 1.
        int32_t fine;
        uint8_t flags;
    } integers[] = {
        {&g.complexity, 1, 64, 8, 1, 0x20},
        {&g.dampLowSparse, 1, 8, 4, 1, 0x21},
        {&g.dampHighSparse, 1, 8, 2, 1, 0x21},
        {&g.seed, 0, 2147483647, 12345678, 536870, 0x30},
        {&g.panic, 0, 2147483647, 12345678, 536870, 0x30},
    };
    for (const auto& row : integers)
    {
        const std::string name = Text(row.parameter->ShortName);
        EXPECT_EQ(row.parameter->property.minimum, row.minimum) << name;
        EXPECT_EQ(row.parameter->property.maximum, row.maximum) << name;
        EXPECT_EQ(row.parameter->property.Get(), row.value) << name;
        EXPECT_EQ(row.parameter->property.fineIncrement, row.fine) << name;
        // The coarse step is ten times the already rounded fine step: 5368700 for the seed, not
        // 2147483647 / 400 = 5368709.
        EXPECT_EQ(row.parameter->property.coarseIncrement, 10 * row.fine) << name;
        // Compares the whole byte, so an extra bit fails as well as a lacking one. The switch
        // flags further down are masked and checked for a single bit.
        EXPECT_EQ(row.parameter->property.flags, row.flags) << name;
        EXPECT_NE(row.parameter->Flags & deferred, 0u) << name;
    }

    for (YListParameter* order : {&g.orderDelay, &g.orderIn, &g.orderOut})
    {
        EXPECT_EQ(order->property.GetOptionCount(), 9);
        EXPECT_EQ(Text(order->GetValueText()), "Random");
        // Index 8 is the last of the nine options, which pins the end of the list as well as its
        // size.
        EXPECT_EQ(Text(order->property.GetOptionName(8)), "Down (4 sets)");
    }
    EXPECT_EQ(Text(g.algorithmText.GetText()), "reverb");
    EXPECT_NE(g.algorithmText.Flags & YParameter::kNotListed, 0u);
    EXPECT_FALSE(g.modulationSwitch.IsOn());
    EXPECT_FALSE(g.highPass.IsOn());
    EXPECT_FALSE(g.designerSwitch.IsOn());
    EXPECT_TRUE(g.dampLowSwitch.IsOn());
    EXPECT_TRUE(g.dampHighSwitch.IsOn());
    EXPECT_FALSE(g.early.IsOn());
    EXPECT_FALSE(g.unrelated.IsOn());
    EXPECT_EQ(g.highPass.Style, 1);
    EXPECT_EQ(g.highPass.switchFlags & 0x20, 0x20);
    EXPECT_EQ(g.dampHighSwitch.switchFlags & 0x20, 0x20);
    EXPECT_EQ(g.designerSwitch.panelFlags & 0x40, 0);
    // The members are of different parameter classes, and a braced list in a range-based for needs
    // one element type, hence the casts to the common base.
    for (const YParameter* parameter :
         {static_cast<const YParameter*>(&g.volume), static_cast<const YParameter*>(&g.invert),
          static_cast<const YParameter*>(&g.modulationSwitch), static_cast<const YParameter*>(&g.highPass),
          static_cast<const YParameter*>(&g.lowPass)})
        EXPECT_EQ(parameter->Flags & deferred, 0u) << Text(parameter->ShortName);
    // The counterpart of the loop above: these parameters must keep the flag, the tab and the text
    // included.
    for (const YParameter* parameter :
         {static_cast<const YParameter*>(&g.tab), static_cast<const YParameter*>(&g.lateSwitch),
          static_cast<const YParameter*>(&g.early), static_cast<const YParameter*>(&g.dampLowSwitch),
          static_cast<const YParameter*>(&g.designerSwitch), static_cast<const YParameter*>(&g.algorithmText),
          static_cast<const YParameter*>(&g.unrelatedSeed)})
        EXPECT_NE(parameter->Flags & deferred, 0u) << Text(parameter->ShortName);
}

TEST(YLumbrookPluginLateParametersTest, StoredValuesAreHeldToTheRange)
{
    Reverb reverb;
    YReverbLateGenerator& g = reverb.plugin->lateGenerators[0];
    const struct
    {
        double stored;
        // The cases run on one parameter in turn, and no expected value equals the one already
        // there: 2.0 to 0.1, then to 60, then to 3.5. A load that changed nothing would therefore
        // fail in every case.
        double loaded;
    } cases[] = {{0.05, 0.1}, {61.0, 60.0}, {3.5, 3.5}};
    for (const auto& c : cases)
    {
        YXMLNode element("State");
        // The attribute key is the short name with its generator number, "LengthL1", behind a '#'.
        element.SetAttribute(YHashedName("#LengthL1"), YVariant(c.stored));
        YStoreContext loading(YStoreContext::kNewFormat, &element);
        g.length.Store(loading, false);
        EXPECT_DOUBLE_EQ(g.length.property.Get(), c.loaded) << c.stored;
    }
}

TEST(YLumbrookPluginLateParametersTest, HostNamesAndTheGroupOfAPreset)
{
    Reverb reverb;
    YLumbrookPlugin& plugin = *reverb.plugin;
    YReverbLateGenerator& second = plugin.lateGenerators[1];
    const struct
    {
        const YParameter* parameter;
        // The host name puts the generator's caption first, then the sub-panel's where there is
        // one, then the parameter's own. The late switch is itself the head of its generator, so
        // its caption appears twice.
        const char* name;
    } names[] = {
        {&second.lateSwitch, "Late reflections 2 - Late reflections 2"},
        {&second.length, "Late reflections 2 - Length"},
        {&second.modulationRate, "Late reflections 2 - Modulation - Rate"},
        {&second.lowPassQ, "Late reflections 2 - Low-pass - Q"},
        {&second.dampHighSparse, "Late reflections 2 - Dampening High - Sparse"},
        {&second.seed, "Late reflections 2 - Designer - Seed"},
        {&second.unrelatedSeed, "Late reflections 2 - Designer - Channel seeds unrelated"},
    };
    for (const auto& row : names)
    {
        const YParameterRecord* record = RecordOf(plugin, row.parameter);
        ASSERT_NE(record, nullptr) << row.name;
        EXPECT_EQ(Text(YString(record->name)), row.name);
    }
    YReverbLateGenerator& third = plugin.lateGenerators[2];
    // Tabs, the designer switch and the algorithm text are expected to have no host record,
    // although the parameters inside the designer panel have one and still show its caption in
    // their names.
    EXPECT_EQ(RecordOf(plugin, &third.tab), nullptr);
    EXPECT_EQ(RecordOf(plugin, &third.designerSwitch), nullptr);
    EXPECT_EQ(RecordOf(plugin, &third.algorithmText), nullptr);

    // Generator 2's preset covers Late2 to UnrelatedSeedL2, sub-panel heads included, and
    // nothing of generator 3: loaded into generator 3 it leaves generator 4 alone.
    second.lateSwitch.Write(true);
    // The values written here differ from the defaults, so finding them in the third generator
    // proves that they came through the preset: damping high starts on, unrelated seeds off, the Q
    // at 0.7071 and the text as "reverb".
    second.dampHighSwitch.Write(false);
    second.unrelatedSeed.Write(true);
    second.highPassQ.property.Write(2.0);
    second.algorithmText.SetText(YString("comb"));
    YXMLNode element("Preset");
    YStoreContext storing(YStoreContext::kStoring, &element);
    // Storing and loading use the same call on the late switch; the context decides the direction.
    // The source and target short names differ in their number, so the values must land on the
    // third generator's own parameters.
    ASSERT_TRUE(plugin.StoreParameter(&second.lateSwitch, storing));
    YStoreContext loading(YStoreContext::kNewFormat, &element);
    ASSERT_TRUE(plugin.StoreParameter(&third.lateSwitch, loading));
    EXPECT_TRUE(third.lateSwitch.IsOn());
    EXPECT_FALSE(third.dampHighSwitch.IsOn());
    EXPECT_TRUE(third.unrelatedSeed.IsOn());
    EXPECT_DOUBLE_EQ(third.highPassQ.property.Get(), 2.0);
    EXPECT_EQ(Text(third.algorithmText.GetText()), "comb");
    // The next generator in the list must still show its defaults, which catches a group that
    // reaches past its last parameter.
    YReverbLateGenerator& fourth = plugin.lateGenerators[3];
    EXPECT_FALSE(fourth.lateSwitch.IsOn());
    EXPECT_TRUE(fourth.dampHighSwitch.IsOn());
    EXPECT_FALSE(fourth.unrelatedSeed.IsOn());
    EXPECT_EQ(Text(fourth.algorithmText.GetText()), "reverb");
}

TEST(YLumbrookPluginLateParametersTest, AnAlgorithmChangeWakesThePlugin)
{
    Reverb reverb;
    YReverbLateGenerator& g = reverb.plugin->lateGenerators[4];
    // Exactly one subscription is expected, so subscribing twice fails just as never subscribing
    // does.
    EXPECT_EQ(g.algorithmText.Changed.GetSubscriptionCount(), 1);
    g.algorithmText.SetText(YString("comb"));
    EXPECT_FALSE(reverb.plugin->IsSleeping());
}

} // namespace
} // namespace lumbrook_plugin_late_parameters_test
} // namespace corvale

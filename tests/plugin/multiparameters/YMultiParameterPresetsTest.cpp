/*
 * Checks what a multiparameter saves, loads and registers with its plug-in. There are two separate
 * routes: SavePreset and LoadPreset carry the links of one multiparameter, while StoreToPreset and
 * LoadFromPreset carry its value as an attribute of the plug-in's preset. The value route passes
 * through several gates, namely the lock, the storable switch, a number check and the range limit,
 * before the value is set and sent on to the linked parameters. Registration happens in
 * Initialize, so the options that shape it are set beforehand, and link settings exposed later
 * need a rebuild of the parameter table.
 */
#include "plugin/BlockTestSupport.h"
#include "core/maps/YHashedName.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/multiparameters/YMultiParameter.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvale
{
namespace multi_parameter_presets_test
{
namespace
{

using test::BlockPlugin;

// Takes both counts, because the tests for propagation need real target parameters next to the
// multiparameters.
std::unique_ptr<BlockPlugin> MakePlugin(int32_t parameters, int32_t multiParameters)
{
    auto plugin = std::make_unique<BlockPlugin>(parameters);
    plugin->options.multiParameterCount = multiParameters;
    plugin->Initialize();
    return plugin;
}

// Adds and binds a link and hands it back, so that a test can go on changing it. The reference is
// usable as long as the multiparameter's link list keeps the link.
YParameterLink& AddLink(YMultiParameter& multi, YParameter& target)
{
    auto* link = new YParameterLink(multi.GetPlugin());
    link->targetIndex = multi.GetPlugin()->GetParameterIndex(&target);
    multi.GetLinks().Add(link);
    multi.BindLinks();
    return *link;
}

// --- In-use test ---------------------------------------------------------------------------------------

TEST(YMultiParameterPresetsTest, InUseWhenItHoldsSomethingWorthStoring)
{
    // Each reason for being in use is switched on and then taken back, so that the next one is
    // tested alone. The dependent comes last because it is not taken back.
    auto plugin = MakePlugin(1, 2);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    EXPECT_FALSE(multi.IsInUse());
    YParameterLink& link = AddLink(multi, *plugin->parameters[0]);
    EXPECT_TRUE(multi.IsInUse());
    // The link stays in the list from here on but no longer counts, which leaves the later checks
    // free of its influence.
    link.assigned = false;
    EXPECT_FALSE(multi.IsInUse()) << "a disabled link alone";
    multi.name = YString("Drive");
    EXPECT_TRUE(multi.IsInUse());
    multi.name.Clear();
    multi.mode = YMultiParameter::kMeter;
    EXPECT_TRUE(multi.IsInUse());
    multi.mode = YMultiParameter::kNormal;
    multi.guiEditorMode = kEditorModeSpacer;
    EXPECT_TRUE(multi.IsInUse());
    multi.guiEditorMode = kEditorModeNormal;
    multi.AddDependent(1);
    EXPECT_TRUE(multi.IsInUse());
}

TEST(YMultiParameterPresetsTest, AMultiparameterPresetHoldsItsLinksOnly)
{
    auto plugin = MakePlugin(2, 2);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    multi.name = YString("Drive");
    multi.mode = YMultiParameter::kBanks;
    multi.bankCount = 2;
    multi.ResizeBankNames();
    YParameterLink& link = AddLink(multi, *plugin->parameters[1]);
    // The target's name is recorded next to its index before the link is saved.
    link.targetName = plugin->GetParameterName(link.targetIndex);
    // The value of the second bank is the detail that shows whether a link's bank values survive
    // the round trip.
    link.EditBankValues()[1] = 0.75;
    YXMLNode preset("Preset");
    ASSERT_TRUE(multi.SavePreset(preset, 0, nullptr, true, YString()));
    EXPECT_EQ(preset.FindAttribute(YHashedName("Mode")), nullptr);
    // One link gives one sub-item.
    ASSERT_EQ(preset.GetSubItemCount(), 1);

    YMultiParameter& other = *plugin->GetMultiParameter(1);
    // The mode and bank count are set by hand, since the preset does not carry them and the loaded
    // bank values need two banks to belong to.
    other.mode = YMultiParameter::kBanks;
    other.bankCount = 2;
    EXPECT_TRUE(other.LoadPreset(preset));
    ASSERT_EQ(other.GetLinkCount(), 1);
    EXPECT_EQ(other.GetLinks()[0]->targetIndex.load(), link.targetIndex.load());
    EXPECT_EQ(other.GetLinks()[0]->GetBankValue(1), 0.75);
    EXPECT_TRUE(other.name.IsEmpty());
}

// --- Registration ------------------------------------------------------------------------------------

TEST(YMultiParameterPresetsTest, RegistrationNamesTheValueAndItsSettings)
{
    auto plugin = MakePlugin(1, 2);
    YMultiParameter& first = *plugin->GetMultiParameter(0);
    EXPECT_EQ(plugin->GetParameterName(plugin->GetParameterIndex(&first.value)), YString("Param 1"));
    struct Case
    {
        const char* name;
        const YParameter* parameter;
        uint32_t tag;
    };
    // The names are built from a common prefix, the multiparameter's own name and the setting. The
    // last column is the expected AddNumber of each entry.
    const Case cases[] = {
        {"MultiParameters - Param 1 - Enabled", &first.enabled, 100500},
        {"MultiParameters - Param 1 - Visible", &first.visible, 0},
        {"MultiParameters - Param 1 - Switch time", &first.switchTime, 3},
        {"MultiParameters - Param 1 - Speed", &first.speed, 80501},
        {"MultiParameters - Param 1 - Step count", &first.stepCount, 100400},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t index = plugin->FindParameter(YString(c.name));
        ASSERT_GE(index, 0);
        // Compares addresses: the table must refer to the multiparameter's own member, not to a
        // copy.
        EXPECT_EQ(plugin->GetParameter(index), c.parameter);
        EXPECT_EQ(c.parameter->AddNumber, c.tag);
        EXPECT_EQ(c.parameter->Flags & YParameter::kAutomatable, 0u) << "only the Value is offered to hosts";
    }
    EXPECT_EQ(first.value.AddNumber, 0xFFFFFFFEu) << "a top-level plug-in below the index limit";
    EXPECT_NE(first.value.Flags & YParameter::kAutomatable, 0u);

    // A module may keep the settings other than Enabled and Visible out of the table.
    auto lean = std::make_unique<BlockPlugin>(1);
    // These options are read while the plug-in registers its parameters, so setting them after
    // Initialize would be too late for this test.
    lean->options.multiParameterCount = 1;
    lean->registersMultiParameterSettings = false;
    // With a limit of 0 even the first multiparameter, at index 0, is not below it, so its value
    // gets no AddNumber.
    lean->multiParameterIndexLimit = 0;
    lean->Initialize();
    EXPECT_GE(lean->FindParameter(YString("MultiParameters - Param 1 - Visible")), 0);
    // FindParameter answers with a negative index when the name is not registered.
    EXPECT_LT(lean->FindParameter(YString("MultiParameters - Param 1 - Speed")), 0);
    EXPECT_EQ(lean->GetMultiParameter(0)->value.AddNumber, 0u) << "at or above the index limit";
}

// --- Preset values -----------------------------------------------------------------------------------

TEST(YMultiParameterPresetsTest, PresetValuesAreWrittenUnderTheNumberAndReadBack)
{
    auto plugin = MakePlugin(2, 3);
    // The third multiparameter has index 2 but is stored under "3", because attribute names count
    // from 1.
    YMultiParameter& multi = *plugin->GetMultiParameter(2);
    AddLink(multi, *plugin->parameters[1]);
    multi.value.WriteBothValues(0.25);
    YXMLNode preset("Preset");
    multi.StoreToPreset(preset, true);
    ASSERT_NE(preset.FindAttribute(YHashedName("3")), nullptr);
    EXPECT_EQ(preset.FindAttribute(YHashedName("3"))->GetValue().GetString(), YString("0.25"));

    // A step count of 5 stores the quantised value.
    multi.stepCount.property.Write(5);
    multi.ResetRuntimeState();
    multi.value.WriteBothValues(0.3);
    YXMLNode stepped("Preset");
    multi.StoreToPreset(stepped, true);
    EXPECT_EQ(stepped.FindAttribute(YHashedName("3"))->GetValue().GetString(), YString("0.25"));
    // Back to an unstepped value, so that the values loaded below are compared exactly as they
    // were stored.
    multi.stepCount.property.Write(1);
    multi.ResetRuntimeState();

    // Loading sets, announces and propagates the value, and reports it.
    multi.value.WriteBothValues(0.9);
    // Loaded values are reported at the zero-based index, here slot 2. The -1 marks show that the
    // slots of other multiparameters are not touched.
    double values[3] = {-1.0, -1.0, -1.0};
    multi.LoadFromPreset(preset, values, true);
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.25);
    EXPECT_DOUBLE_EQ(multi.value.GetAnnouncedValue(), 0.25);
    EXPECT_DOUBLE_EQ(values[2], 0.25);
    EXPECT_DOUBLE_EQ(values[0], -1.0);
    EXPECT_NEAR(plugin->parameters[1]->GetNormalizedValue(), 0.25, 1e-12);

    // Without its attribute the default value is loaded.
    multi.value.property.defaultValue = 0.4;
    YXMLNode empty("Preset");
    // The report array is optional; null just means that nobody wants the values.
    multi.LoadFromPreset(empty, nullptr, true);
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.4);
    EXPECT_NEAR(plugin->parameters[1]->GetNormalizedValue(), 0.4, 1e-12);

    // A value that is no number loads as missing.
    YXMLNode broken("Preset");
    // "nan" may well be readable as a floating-point number, so a successful conversion is not
    // enough. It has to end at the default of 0.4.
    broken.SetAttribute(YHashedName("3"), YVariant(YString("nan")));
    multi.value.WriteBothValues(0.9);
    multi.LoadFromPreset(broken, nullptr, true);
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.4);

    // A value outside 0..1 (a damaged file) is held in range, everywhere it goes.
    for (const char* stored : {"318295896", "-2"})
    {
        YXMLNode outside("Preset");
        outside.SetAttribute(YHashedName("3"), YVariant(YString(stored)));
        multi.LoadFromPreset(outside, values, true);
        // A leading minus means the lower end, otherwise the upper: -2 becomes 0 and 318295896
        // becomes 1. The default is still 0.4, so a fallback to it would show up as a different
        // result.
        const double expected = stored[0] == '-' ? 0.0 : 1.0;
        EXPECT_DOUBLE_EQ(multi.value.GetAnnouncedValue(), expected) << stored;
        EXPECT_DOUBLE_EQ(values[2], expected) << stored;
    }
}

TEST(YMultiParameterPresetsTest, LocksSwitchesAndRandomizingTriggersKeepPresetValuesOut)
{
    auto plugin = MakePlugin(2, 2);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    YMultiParameter& lock = *plugin->GetMultiParameter(1);
    YXMLNode preset("Preset");
    preset.SetAttribute(YHashedName("1"), YVariant(YString("0.75")));

    // A set lock state keeps the value; clearing it lets the next load apply.
    multi.presetLock = &lock.lockState;
    lock.lockState = 1;
    multi.LoadFromPreset(preset, nullptr, true);
    // 0.5 is the value the multiparameter started with, untouched by the stored 0.75.
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.5);
    lock.lockState = 0;
    multi.LoadFromPreset(preset, nullptr, true);
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.75);

    // Not storable in presets: neither written nor read; the other switch is the full state's.
    multi.storableInPresets = false;
    YXMLNode written("Preset");
    // The second argument says which kind of state is stored: true for a preset, false for the
    // full state. The storable switch set above blocks the first kind alone.
    multi.StoreToPreset(written, true);
    EXPECT_EQ(written.GetAttributeCount(), 0);
    multi.value.WriteBothValues(0.5);
    multi.LoadFromPreset(preset, nullptr, true);
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.5);
    // The same node is used again. It was empty until now, so the one attribute counted next must
    // come from this call.
    multi.StoreToPreset(written, false);
    EXPECT_EQ(written.GetAttributeCount(), 1);
    multi.storableInPresets = true;

    // A randomizing trigger takes the value without firing.
    AddLink(multi, *plugin->parameters[1]);
    // Gives the target a known value after linking. If the load fired the randomizer or passed
    // 0.75 on, the target would move away from 0.1.
    plugin->parameters[1]->SetNormalizedValue(0.1);
    multi.mode = YMultiParameter::kTrigger;
    multi.randomizer = true;
    multi.value.WriteBothValues(0.0);
    // Run after the mode and value are in place, so that the trigger starts from rest at 0 before
    // the load raises it to 0.75.
    multi.ResetRuntimeState();
    multi.LoadFromPreset(preset, nullptr, true);
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.75);
    EXPECT_NEAR(plugin->parameters[1]->GetNormalizedValue(), 0.1, 1e-12);
}


TEST(YMultiParameterPresetsTest, ExposedLinkSettingsAreRegisteredAroundTheOwnSettings)
{
    auto plugin = std::make_unique<BlockPlugin>(1);
    plugin->options.multiParameterCount = 1;
    plugin->Initialize();
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    // Exposing the link settings takes two steps: UpdateExposedParameters must report success, and
    // then the table is rebuilt. The names below are looked up only after both.
    multi.parameterRangesEnabled = true;
    ASSERT_TRUE(multi.UpdateExposedParameters());
    plugin->RebuildParameters(false);
    struct Case
    {
        const char* name;
        uint32_t tag;
    };
    // Links are numbered from 1 in these names. The test adds no link, yet settings up to
    // Parameter 8 are found, so they do not depend on a link being present.
    const Case cases[] = {
        {"MultiParameters - Param 1 - Parameter 1 Value", 3},
        {"MultiParameters - Param 1 - Parameter 1 Range", 3},
        {"MultiParameters - Param 1 - Parameter 2 MaxValue", 71},
        {"MultiParameters - Param 1 - Parameter 8 Range", 120000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t index = plugin->FindParameter(YString(c.name));
        ASSERT_GE(index, 0);
        EXPECT_EQ(plugin->GetParameter(index)->AddNumber, c.tag);
        // Like the multiparameter's own settings, these are kept out of host automation.
        EXPECT_EQ(plugin->GetParameter(index)->Flags & YParameter::kAutomatable, 0u);
    }
}

} // namespace
} // namespace multi_parameter_presets_test
} // namespace corvale

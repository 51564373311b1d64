/*
 * Checks a MIDI controller assignment: its list of sources, the way it is saved to and loaded from
 * an XML node, the texts of its values, and the lookup of main slots. A rig supplies the plug-in
 * and its controllers, and Assign gives a controller its target parameter by name. Store works in
 * both directions: a context made from a name collects attributes in a new node, while a context
 * made from an existing node loads from it. Without a target parameter, saving keeps little and
 * loading resets the controller.
 */
#include "plugin/ControllerTestSupport.h"
#include "plugin/midi/YMIDIController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

using test::ControllerRig;
using test::Keys;
using test::Text;

TEST(YMIDIControllerTest, SourceListNamesEveryControlChangeSpecialSourceAndMainSlot)
{
    const char* const* names = YMIDIController::GetSourceNames();
    struct Case
    {
        int32_t index;
        const char* name;
    };
    // The samples sit at the edges of the name groups, where a shifted entry would show first. The
    // last index, 150, is Main 16, which agrees with the 151 options checked below.
    const Case cases[] = {
        {0, "Global 000 Bank select"}, {3, "Global 003"},           {9, "Global 009"},
        {14, "User 014"},              {22, "User 022 Ctrl 1"},     {31, "User 031 Ctrl 10"},
        {32, "X 032"},                 {63, "X 063"},               {69, "Pedals 069 Hold 2"},
        {75, "Synth 075 Control 1"},   {79, "Synth 079 Control 5"}, {80, "Synth 080 Tone 1"},
        {90, "Synth 090 Tone 11"},     {95, "Effects 095 Phaser"},  {96, "Utility 096"},
        {119, "Utility 119"},          {124, "Action 124 off"},     {127, "Action 127 Poly on"},
        {128, "Special Aftertouch"},   {129, "Special Pitch-bend"}, {130, "Special Velocity (on & off)"},
        {134, "Special Note index (on)"}, {135, "Main 1"},          {150, "Main 16"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(names[c.index], c.name) << c.index;

    // Six controllers are needed to reach index 5. Displayed names count from one, so index 5
    // reads "6 Controller".
    ControllerRig rig(6);
    YMIDIController& sixth = rig.Controller(5);
    EXPECT_EQ(Text(sixth.source.Name), "6 Controller");
    EXPECT_EQ(sixth.source.property.GetOptionCount(), 151);
    // Nothing has been written to the source yet, so this also fixes the default at index 1.
    EXPECT_EQ(Text(sixth.source.GetValueText()), "Global 001 Modulation wheel");
    EXPECT_EQ(Text(rig.Controller(0).enabled.Name), "1 Enabled");
    EXPECT_EQ(Text(rig.Controller(0).maxValue.Name), "1 MaxValue");
}

TEST(YMIDIControllerTest, StoresOnlyWhatDiffersAndOnlyWithATarget)
{
    ControllerRig rig;
    YMIDIController& controller = rig.Controller(0);
    YStoreContext fresh(YTextRef::FromBytes("Controller0"));
    controller.Store(fresh);
    EXPECT_TRUE(Keys(*fresh.node).empty());

    // Enabled but without a target: only "Enabled".
    controller.enabled.Write(true);
    // A range mode of 2 differs from the default, yet it must stay out of the node while there is
    // no target.
    controller.rangeMode = 2;
    YStoreContext enabledOnly(YTextRef::FromBytes("Controller0"));
    controller.Store(enabledOnly);
    EXPECT_EQ(Keys(*enabledOnly.node), (std::vector<std::string>{"Enabled"}));

    // With a target: the name and every setting that is not at its default, in order;
    // "Controller" 1 and "FullRange" 4 never appear, "Interpolated" only as 0.
    rig.Assign(controller, "Tone");
    YStoreContext defaults(YTextRef::FromBytes("Controller0"));
    // The mode still holds 2 from the step above. Left there, it would add "FullRange" to the keys
    // expected here.
    controller.rangeMode = YMIDIController::kDefaultRangeMode;
    controller.Store(defaults);
    EXPECT_EQ(Keys(*defaults.node), (std::vector<std::string>{"Enabled", "ParameterName"}));

    controller.value.property.Write(0.25);
    controller.invert.Write(true);
    controller.channel = 3;
    controller.source.property.Write(74);
    controller.rangeMode = 0;
    controller.interpolated = false;
    controller.trigger = true;
    controller.toggle = true;
    YStoreContext full(YTextRef::FromBytes("Controller0"));
    controller.Store(full);
    EXPECT_EQ(Keys(*full.node), (std::vector<std::string>{"Enabled", "ParameterName", "Value", "Invert", "Channel",
                                                          "Controller", "FullRange", "Interpolated", "Trigger", "Toggle"}));
    // The attribute is present because interpolation is on by default, so the stored value has to
    // be the 0 that turns it off.
    EXPECT_EQ(full.node->FindAttribute(YHashedName("Interpolated"))->GetValue().GetInt(), 0);

    // The same settings load into another plug-in's controller, target looked up by name.
    ControllerRig other;
    // The node is called "Controller0" but loads into index 1: the context gets the node directly,
    // so its name does not pick the controller.
    YMIDIController& loaded = other.Controller(1);
    YStoreContext load(0, full.node);
    loaded.Store(load);
    EXPECT_TRUE(loaded.enabled.IsOn());
    EXPECT_EQ(Text(loaded.parameterName), "Tone");
    // The index is looked up in the plug-in that loads, because the node carries the parameter's
    // name and no index.
    EXPECT_EQ(loaded.parameterIndex, other.plugin.FindParameter(YString("Tone")));
    EXPECT_DOUBLE_EQ(loaded.value.property.Get(), 0.25);
    // "MaxValue" was at its default when saved and is missing from the node, so loading has to
    // supply 1.0 itself.
    EXPECT_DOUBLE_EQ(loaded.maxValue.property.Get(), 1.0);
    EXPECT_TRUE(loaded.invert.IsOn());
    EXPECT_EQ(loaded.channel, 3);
    EXPECT_EQ(loaded.source.property.Get(), 74);
    EXPECT_EQ(loaded.rangeMode, 0);
    EXPECT_FALSE(loaded.interpolated);
    EXPECT_TRUE(loaded.trigger);
    EXPECT_TRUE(loaded.toggle);
}

TEST(YMIDIControllerTest, LoadingWithoutATargetResetsAndDamagedValuesLoadSafely)
{
    ControllerRig rig;
    YMIDIController& controller = rig.Controller(0);
    // The cast gives both list entries the type const char*; a bare nullptr beside a string
    // literal would leave the loop's list type undeducible.
    for (const char* name : {static_cast<const char*>(nullptr), ""})
    {
        SCOPED_TRACE(name == nullptr ? "absent" : "empty");
        // Each pass first gives the controller a target, a toggle and channel 4, so that a load
        // which merely left things alone would fail.
        rig.Assign(controller, "Size");
        controller.toggle = true;
        controller.channel = 4;
        YXMLNode element(YTextRef::FromBytes("Controller0"));
        // Both attributes are valid but must be ignored without a target: the channel ends at 0,
        // neither the stored 7 nor the earlier 4.
        element.SetAttribute(YHashedName("Enabled"), YVariant(int8_t(1)));
        element.SetAttribute(YHashedName("Channel"), YVariant(int32_t(7)));
        if (name != nullptr)
            element.SetAttribute(YHashedName("ParameterName"), YVariant(name));
        YStoreContext load(0, &element);
        controller.Store(load);
        EXPECT_FALSE(controller.enabled.IsOn());
        EXPECT_EQ(controller.parameterIndex, -1);
        EXPECT_TRUE(controller.parameterName.IsEmpty());
        EXPECT_FALSE(controller.toggle);
        EXPECT_EQ(controller.channel, 0);
    }

    // A source outside the 151 options loads as the default; values are limited to 0..1 and a
    // value that is no number loads the default. Channel and range mode load as stored.
    struct Case
    {
        int32_t source;
        int32_t expected;
    };
    // 150 is the last valid index and 151 the first one past it. An index out of range becomes 1
    // and is not clamped to the nearest end, while 0 is valid and stays 0.
    for (const Case& c : {Case{151, 1}, Case{-1, 1}, Case{100000, 1}, Case{150, 150}, Case{0, 0}})
    {
        SCOPED_TRACE(c.source);
        YXMLNode element(YTextRef::FromBytes("Controller0"));
        element.SetAttribute(YHashedName("ParameterName"), YVariant("Size"));
        element.SetAttribute(YHashedName("Controller"), YVariant(c.source));
        // Both values end at 1.0 for different reasons: 7.5 is cut to the upper limit, while the
        // NaN is replaced by the default of MaxValue.
        element.SetAttribute(YHashedName("Value"), YVariant(7.5));
        element.SetAttribute(YHashedName("MaxValue"), YVariant(std::nan("")));
        element.SetAttribute(YHashedName("Channel"), YVariant(int32_t(40)));
        element.SetAttribute(YHashedName("FullRange"), YVariant(int32_t(9)));
        YStoreContext load(0, &element);
        controller.Store(load);
        EXPECT_EQ(controller.source.property.Get(), c.expected);
        EXPECT_DOUBLE_EQ(controller.value.property.Get(), 1.0);
        EXPECT_DOUBLE_EQ(controller.maxValue.property.Get(), 1.0);
        EXPECT_EQ(controller.channel, 40);
        EXPECT_EQ(controller.rangeMode, 9);
    }
}

TEST(YMIDIControllerTest, ValueTextsFollowTheTarget)
{
    ControllerRig rig;
    YMIDIController& controller = rig.Controller(0);
    // With no target there is no parameter to word the value, so 0.5 reads as a plain percentage.
    // Once "Size" is assigned, the same control answers "On" and "Off".
    EXPECT_EQ(Text(controller.value.NormalizedToText(0.5)), Text(FormatPercent(0.5)));
    rig.Assign(controller, "Size");
    EXPECT_EQ(Text(controller.value.NormalizedToText(1.0)), "On");
    EXPECT_EQ(Text(controller.maxValue.NormalizedToText(0.0)), "Off");
    // The range is always a percentage.
    EXPECT_EQ(Text(controller.range.NormalizedToText(0.5)), Text(FormatPercent(0.5)));
}

TEST(YMIDIControllerTest, MainSlotsStandForTheirTableEntryOnce)
{
    ControllerRig rig;
    YMIDIController& controller = rig.Controller(0);
    controller.source.property.Write(YMIDIController::kFirstMainSource);
    EXPECT_EQ(controller.GetEffectiveSource(rig.plugin.mainControllers), 1);
    // Entry 3 of the table holds 135, which is itself the index of Main 1. The lookup stops there;
    // following it again would end at 1.
    controller.source.property.Write(YMIDIController::kFirstMainSource + 3);
    EXPECT_EQ(controller.GetEffectiveSource(rig.plugin.mainControllers), 135);
    rig.plugin.mainControllers[3] = 20;
    EXPECT_EQ(controller.GetEffectiveSource(rig.plugin.mainControllers), 20);
    // A source below the main slots bypasses the table and comes back unchanged.
    controller.source.property.Write(64);
    EXPECT_EQ(controller.GetEffectiveSource(rig.plugin.mainControllers), 64);
}

} // namespace
} // namespace corvale

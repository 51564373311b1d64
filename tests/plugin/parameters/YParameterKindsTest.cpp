/*
 * Checks how integer, list, toggle and switch parameters turn host positions from 0 to 1 into
 * values and back, and how they store their state. Range or options and the bound variable are put
 * in place first, because Setup validates the default against them and writes it through. Storing
 * and loading share one Store method: the flags of the context choose direction and format, so an
 * element filled through one context can be read back through another.
 */
#include "plugin/ParameterTestSupport.h"

#include "core/maps/YHashedName.h"
#include "core/numbers/YRandomGenerator.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvale
{
namespace parameter_kinds_test
{
namespace
{

using test::EventCounter;
using test::RecordingControl;
using test::RunGuiTick;

std::u16string U(const YString& text) { return text.ToU16String(); }

const char* const kModes[] = {"Hall", "Room", "Plate", "Chamber"};

TEST(YParameterKindsTest, IntegerParameterRoundsTiesToEvenWhereItsPropertyRoundsHalfUp)
{
    int32_t voices = 0;
    YIntegerParameter parameter;
    parameter.property.holder.Bind(&voices);
    parameter.property.SetRange(0, 5);
    parameter.Setup(nullptr, "Voices", "", "", 1);
    EXPECT_EQ(voices, 1);
    EXPECT_EQ(parameter.GetKind(), 2);
    EXPECT_NE(parameter.Flags & YParameter::kImmediate, 0u);
    EXPECT_EQ(parameter.property.flags, 0x20);

    EXPECT_TRUE(parameter.SetNormalizedValue(0.5)); // 2.5 goes to 2
    EXPECT_EQ(voices, 2);
    EXPECT_FALSE(parameter.SetNormalizedValue(0.5));
    parameter.SetNormalizedValue(0.7); // 3.5 goes to 4
    EXPECT_EQ(voices, 4);
    parameter.property.SetNormalized(0.5); // the property rounds 2.5 up
    EXPECT_EQ(voices, 3);
    // Value 3 of 5 steps is 0.6 and the default 1 is 0.2; both ends count, so there are 5 - 0 + 1
    // = 6 steps.
    EXPECT_DOUBLE_EQ(parameter.GetNormalizedValue(), 0.6);
    EXPECT_DOUBLE_EQ(parameter.GetDefaultNormalizedValue(), 0.2);
    EXPECT_EQ(parameter.GetStepCount(), 6);
    parameter.SetNormalizedValue(7.0);
    EXPECT_EQ(voices, 5);

    // Equal bounds leave no width to divide by, so the position is defined as 1.0 for value and
    // default alike.
    YIntegerParameter single;
    single.property.SetRange(4, 4);
    single.Setup(nullptr, "Single", "", "", 4);
    EXPECT_DOUBLE_EQ(single.GetNormalizedValue(), 1.0);
    EXPECT_DOUBLE_EQ(single.GetDefaultNormalizedValue(), 1.0);
    RunGuiTick();
}

TEST(YParameterKindsTest, IntegerRandomizeOnlyWhenAllowed)
{
    YIntegerParameter parameter;
    parameter.property.SetRange(10, 14);
    parameter.Setup(nullptr, "Seed", "", "", 12);
    // The seed is known, so an unchanged state afterwards proves that a parameter without the
    // randomizable flag draws no number at all.
    YRandomGenerator::SetState(12345);
    parameter.Randomize();
    EXPECT_EQ(parameter.property.Get(), 12);
    EXPECT_EQ(YRandomGenerator::GetState(), 12345u);

    parameter.property.flags |= YIntegerProperty::kRandomizable;
    // Step works on the state passed in, so the expected draw is known in advance. The range 10 to
    // 14 holds five values, so a draw of 7 would give 10 + 7 % 5 = 12.
    const uint32_t draw = uint32_t(YRandomGenerator::Step(12345) >> 16);
    parameter.Randomize();
    EXPECT_EQ(parameter.property.Get(), int32_t(10 + draw % 5));
}

TEST(YParameterKindsTest, IntegerStoresNothingAtItsDefaultAndClampsOnLoading)
{
    YIntegerParameter parameter;
    parameter.property.SetRange(1, 32);
    parameter.Setup(nullptr, "Taps", "Taps", "", 8);
    YXMLNode element("State");
    YStoreContext storing(YStoreContext::kStoring, &element);
    parameter.Store(storing, false);
    EXPECT_EQ(element.GetAttributeCount(), 0);
    parameter.Store(storing, true); // section mode writes the default too
    EXPECT_EQ(element.GetAttributeCount(), 1);

    // The value is moved off its default, so that 8 afterwards shows that a missing attribute
    // restores the default instead of keeping the current value.
    parameter.property.Write(20);
    YXMLNode empty("State");
    YStoreContext loadingEmpty(YStoreContext::kNewFormat, &empty);
    parameter.Store(loadingEmpty, false);
    EXPECT_EQ(parameter.property.Get(), 8);

    // The key is the short name behind a hash sign, and 99 lies above the range of 1 to 32.
    element.SetAttribute(YHashedName("#Taps"), YVariant(int32_t(99)));
    YStoreContext loading(YStoreContext::kNewFormat, &element);
    parameter.Store(loading, false);
    EXPECT_EQ(parameter.property.Get(), 32);
}

TEST(YParameterKindsTest, ListMapsPositionsAndStoresByText)
{
    int32_t mode = 0;
    YListParameter parameter;
    parameter.property.SetOptions(kModes, 4);
    parameter.property.holder.Bind(&mode);
    // The default 9 lies beyond the last of four options, so Setup takes index 3 and writes it to
    // the bound variable.
    parameter.Setup(nullptr, "Mode", "Mode", "", 9);
    EXPECT_EQ(mode, 3); // the set-up validates the index
    EXPECT_EQ(parameter.property.listFlags, 0x15);
    EXPECT_EQ(parameter.GetKind(), 3);

    struct Case
    {
        double position;
        int32_t index;
    };
    // The order matters: the last case leaves index 2, Plate, for the checks and the storing
    // below. Index 2 of 3 reads back as 2/3, and the default, corrected to 3, as 1.0.
    for (const Case& c : {Case{1.0, 3}, Case{0.3, 1}, Case{0.125, 0}, Case{0.5, 2}})
    {
        SCOPED_TRACE(c.position);
        parameter.SetNormalizedValue(c.position);
        EXPECT_EQ(mode, c.index);
        EXPECT_EQ(U(parameter.NormalizedToText(c.position)), U(kModes[c.index]));
    }
    EXPECT_DOUBLE_EQ(parameter.GetNormalizedValue(), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(parameter.GetDefaultNormalizedValue(), 1.0);
    EXPECT_DOUBLE_EQ(parameter.TextToNormalized("room"), 1.0 / 3.0);
    EXPECT_EQ(parameter.FindOption("PLATE"), 2);
    EXPECT_EQ(parameter.FindOption("Cathedral"), -1);

    YXMLNode element("State");
    YStoreContext storing(YStoreContext::kStoring, &element);
    parameter.Store(storing, false);
    EXPECT_EQ(U(element.GetAttributeString(YHashedName("#Mode"), "")), u"Plate");

    // A stored name that is no longer an option loads the first option.
    element.SetAttribute(YHashedName("#Mode"), YVariant("Cathedral"));
    YStoreContext loading(YStoreContext::kNewFormat, &element);
    parameter.Store(loading, false);
    EXPECT_EQ(mode, 0);

    // Older documents: the text under key + "Enum", else the index under the key.
    YXMLNode older("State");
    older.SetAttribute(YHashedName("parameterMode"), YVariant(int32_t(7)));
    // A context without flags loads the older key format, and the index 7 is held to the last
    // option, 3.
    YStoreContext loadingOlder(0, &older);
    parameter.Store(loadingOlder, false);
    EXPECT_EQ(mode, 3);
    // Both attributes are present now, and the text wins over the index: room gives 1, where 7
    // gave 3.
    older.SetAttribute(YHashedName("parameterModeEnum"), YVariant("room"));
    parameter.Store(loadingOlder, false);
    EXPECT_EQ(mode, 1);

    // A single option reads as 0.0, unlike the integer parameter with equal bounds, which reads as
    // 1.0.
    YListParameter single;
    single.property.SetOptions(kModes, 1);
    single.Setup(nullptr, "Single", "", "", 0);
    EXPECT_DOUBLE_EQ(single.GetNormalizedValue(), 0.0);
    EXPECT_DOUBLE_EQ(single.GetDefaultNormalizedValue(), 0.0);
    RunGuiTick();
}

TEST(YParameterKindsTest, ToggleAppliesWhenSetAndReadsOffAsOff)
{
    RunGuiTick();
    // True at first, so that false after Setup shows that the default was written through to the
    // bound variable.
    bool frozen = true;
    YParameterOwner owner;
    YToggleParameter toggle;
    toggle.Bind(&frozen);
    toggle.Setup(&owner, "Freeze", "Freeze", "", false, 5, 0);
    EXPECT_FALSE(frozen);
    EXPECT_EQ(toggle.toggleFlags, 0x0C);
    EXPECT_EQ(toggle.GetKind(), 4);
    EventCounter counter;
    counter.Listen(toggle);

    // 0.5 already counts as on, while 0.49 below reads as off. A second position on the same side,
    // 0.9, is no change: it returns false and sends no further event.
    EXPECT_TRUE(toggle.SetNormalizedValue(0.5));
    EXPECT_TRUE(frozen);
    EXPECT_EQ(counter.applied, 1);
    EXPECT_TRUE(owner.AreSettingsChanged());
    EXPECT_FALSE(toggle.SetNormalizedValue(0.9));
    EXPECT_EQ(counter.applied, 1);
    EXPECT_EQ(U(toggle.GetValueText()), u"On");
    EXPECT_EQ(U(toggle.NormalizedToText(0.49)), u"Off");

    struct Case
    {
        const char16_t* text;
        double position;
    };
    // Names match in either case, and numbers go through the same threshold: 0,5 is read with a
    // decimal comma as one half, which is on.
    for (const Case& c : {Case{u"0", 0.0}, Case{u"Off", 0.0}, Case{u"OFF", 0.0}, Case{u"\u00D6ff", 0.0},
                          Case{u"On", 1.0}, Case{u"oN", 1.0}, Case{u"1", 1.0}, Case{u"0,5", 1.0}})
    {
        SCOPED_TRACE(testing::Message() << YString(c.text).ToU16String().size());
        EXPECT_DOUBLE_EQ(toggle.TextToNormalized(c.text), c.position);
    }
    // A text that is neither name nor number is no state.
    for (const char16_t* text : {u"", u"abc", u"Onward", u"NaN"})
        EXPECT_TRUE(std::isnan(toggle.TextToNormalized(text)));

    YXMLNode element("State");
    YStoreContext storing(YStoreContext::kStoring, &element);
    toggle.Store(storing, false);
    EXPECT_EQ(element.FindAttribute(YHashedName("#Freeze"))->GetValue().GetInt(), 1);
    toggle.Write(false);
    toggle.Store(storing, false); // the default: written no further
    // The skipped write left the 1 of the first store in the element, so loading turns the toggle
    // on again.
    YStoreContext loading(YStoreContext::kNewFormat, &element);
    toggle.Store(loading, false);
    EXPECT_TRUE(frozen);
    RunGuiTick();
}

// A preset group that stores one attribute of its own.
class StubPresetGroup final : public YParameterPresetGroup
{
public:
    void Refresh() override { ++refreshes; }
    void StoreCurrentPreset(YStoreContext& context) override
    {
        // An empty name writes nothing, which leaves the element bare for the switch to remove.
        if (context.IsStoring() && !current.IsEmpty())
            context.node->SetAttribute(YHashedName("Preset"), YVariant(current));
        else if (context.IsLoading())
            current = context.node->GetAttributeString(YHashedName("Preset"), "");
    }
    void UpdateCaption() override { ++captions; }

    // Set by the test before storing; a load without the attribute empties it.
    YString current;
    int32_t refreshes = 0;
    int32_t captions = 0;
};

TEST(YParameterKindsTest, SwitchSetUpAndControl)
{
    YSwitchParameter withValue;
    withValue.Setup(nullptr, "Dynamics", "Dyn", "", true, true);
    EXPECT_EQ(withValue.panelFlags, 0x50);
    EXPECT_EQ(withValue.switchFlags, 0x30);
    EXPECT_EQ(withValue.Style, 2);
    EXPECT_EQ(withValue.Flags & YParameter::kForwardsGestures, 0u);
    EXPECT_NE(withValue.Flags & YParameter::kImmediate, 0u);
    EXPECT_TRUE(withValue.IsOn());
    EXPECT_EQ(withValue.GetKind(), 7);

    // Without the sixth argument the switch carries no value: it is a bare heading and is kept out
    // of the list.
    YSwitchParameter head;
    head.Setup(nullptr, "Globals", "", "", false);
    EXPECT_EQ(head.switchFlags, 0x00);
    EXPECT_NE(head.Flags & YParameter::kNotListed, 0u);

    RecordingControl control;
    RecordingControl second;
    withValue.Control = &control;
    withValue.SecondControl = &second;
    withValue.presetGroup = std::make_unique<StubPresetGroup>();
    EXPECT_EQ(withValue.UpdateControl(), 7);
    EXPECT_TRUE(control.switchedOn);
    EXPECT_EQ(control.enableCalls, 0);
    EXPECT_EQ(control.enabledStateWrites, 1);
    withValue.UpdateControlAndGroup();
    withValue.Refresh();
    auto& group = static_cast<StubPresetGroup&>(*withValue.presetGroup);
    EXPECT_EQ(group.captions, 1);
    EXPECT_EQ(group.refreshes, 1);
    withValue.DetachControl();
    EXPECT_EQ(withValue.Control, nullptr);
    EXPECT_EQ(withValue.SecondControl, nullptr);
}

TEST(YParameterKindsTest, SwitchStoresCollapseStateAndPresetGroup)
{
    YSwitchParameter head;
    head.Setup(nullptr, "Early", "Early", "", false);
    YXMLNode element("State");
    YStoreContext storing(YStoreContext::kStoring, &element);
    head.Store(storing, false);
    EXPECT_EQ(element.GetAttributeCount(), 0); // neither value, collapse state nor group

    head.panelFlags |= YSwitchParameter::kCollapsible;
    head.Store(storing, false);
    EXPECT_EQ(element.GetAttributeCount(), 0); // expanded and not collapsed by default
    head.collapsed = 1;
    head.Store(storing, false);
    ASSERT_EQ(element.GetAttributeCount(), 1);
    EXPECT_EQ(element.FindAttribute(YHashedName("#EarlyCollapse"))->GetValue().GetInt(), 1);

    // A preset document receives the state, but loading a preset leaves the panel as it is.
    YXMLNode preset("Preset");
    preset.DocumentFlags |= YStoreContext::kPresetMark;
    YStoreContext storingPreset(YStoreContext::kStoring, &preset);
    head.Store(storingPreset, false);
    EXPECT_EQ(preset.GetAttributeCount(), 1);
    // Cleared first, so that the 0 kept below shows that the 1 in the preset was ignored.
    head.collapsed = 0;
    YStoreContext loadingPreset(YStoreContext::kNewFormat, &preset);
    head.Store(loadingPreset, false);
    EXPECT_EQ(head.collapsed, 0);
    YStoreContext loading(YStoreContext::kNewFormat, &element);
    head.Store(loading, false);
    EXPECT_EQ(head.collapsed, 1);
    YXMLNode empty("State");
    YStoreContext loadingEmpty(YStoreContext::kNewFormat, &empty);
    // With no attribute to read, this bit decides: collapsed then holds 0xFF, not the 1 that a
    // document gives.
    head.panelFlags |= YSwitchParameter::kCollapsedByDefault;
    head.Store(loadingEmpty, false);
    EXPECT_EQ(head.collapsed, 0xFF);

    auto group = std::make_unique<StubPresetGroup>();
    // The head takes ownership of the group; this plain pointer keeps the stub within reach of the
    // test.
    StubPresetGroup* stub = group.get();
    head.presetGroup = std::move(group);
    YXMLNode withGroup("State");
    YStoreContext storingGroup(YStoreContext::kStoring, &withGroup);
    head.Store(storingGroup, false);
    EXPECT_EQ(withGroup.GetFirstSubItem(), nullptr); // an empty group item is removed again
    stub->current = "Dark hall";
    head.Store(storingGroup, false);
    ASSERT_NE(withGroup.FindSubItem("#EarlyPresetManager"), nullptr);
    stub->current = "";
    YStoreContext loadingGroup(YStoreContext::kNewFormat, &withGroup);
    head.Store(loadingGroup, false);
    EXPECT_EQ(U(stub->current), u"Dark hall");
}

} // namespace
} // namespace parameter_kinds_test
} // namespace corvale

/*
 * Exercises the parameter base class and its integer and toggle kinds through their public fields
 * and calls, looking at names, store keys, notifications, bound controls, attachments and XML
 * storage. Value changes put events on one global queue, and a listening counter sees the later
 * ones when RunGuiTick drains that queue. The queue and the global critical section's active state
 * are shared by the whole process, so tests that count queued events drain the queue first, and
 * the one that changes the active state puts it back. The storage tests write parameters to an XML
 * node and load them again through a store context, whose flags choose the direction and the key
 * format.
 */
#include "plugin/ParameterTestSupport.h"

#include "core/threads/YGlobalCriticalSection.h"
#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YToggleParameter.h"
#include "support/YGlobalSectionHolder.h"

#include <gtest/gtest.h>

#include <cmath>


namespace corvale
{

// Runs the pending events on the calling thread, so a test decides exactly when the later
// notifications arrive. Called at the start of a test it also clears events an earlier test left
// in the queue.
void test::RunGuiTick() { GetGlobalEventQueue().ExecutePending(); }

namespace parameter_test
{

namespace
{

using test::EventCounter;
using test::RecordingControl;
using test::RunGuiTick;

std::u16string U(const YString& text) { return text.ToU16String(); }

// A plain parameter with nothing of a kind's own: the root behaviour.
class PlainParameter final : public YParameter
{
};

TEST(YParameterTest, ConstructionDefaults)
{
    PlainParameter parameter;
    // The flag words are compared whole, so a change to a single default bit fails here even if no
    // other test uses that bit.
    EXPECT_EQ(parameter.Flags, 0x4F85D8u);
    EXPECT_EQ(parameter.ViewFlags, 0x5E);
    EXPECT_EQ(parameter.Colour, 0x00808080u);
    EXPECT_EQ(parameter.Style, 0);
    EXPECT_EQ(parameter.PresentationByte, 1);
    EXPECT_EQ(parameter.PresentationNumber, 100u);
    EXPECT_EQ(parameter.AddNumber, 0u);
    EXPECT_EQ(parameter.Index, 0u);
    EXPECT_EQ(parameter.Owner, nullptr);
    EXPECT_EQ(parameter.Control, nullptr);
    // A tag of -1 marks a slot that nothing has been attached to.
    for (int32_t slot = 0; slot < YParameter::kAttachmentSlots; ++slot)
        EXPECT_EQ(parameter.GetAttachmentTag(slot), -1);
    EXPECT_EQ(parameter.GetKind(), 1);
    EXPECT_EQ(parameter.GetProperty(), nullptr);
    EXPECT_DOUBLE_EQ(parameter.GetDefaultNormalizedValue(), 0.5);
    EXPECT_DOUBLE_EQ(parameter.GetUpperLimit(), 1.7e308);
    EXPECT_EQ(parameter.GetStepCount(), 0);
    EXPECT_FALSE(parameter.ScaleValue(2.0));
    EXPECT_EQ(parameter.GetModulator(), nullptr);
    // A decimal comma is read like a point. Text without a number gives NaN and not 0, because 0
    // is a valid position and could not be told from a real answer.
    EXPECT_DOUBLE_EQ(parameter.TextToNormalized("0,25"), 0.25);
    EXPECT_TRUE(std::isnan(parameter.TextToNormalized("loud")));
    EXPECT_EQ(parameter.UpdateControl(), 0);
}

TEST(YParameterTest, InitializeNamesAndEntersTheParameter)
{
    struct Case
    {
        const char* name;
        const char* shortName;
        const char16_t* expectedName;
        const char16_t* expectedShortName;
        bool stored;
    };
    // In row order: both names are taken; an empty short name falls back to the full name; an
    // empty name leaves both names as they were, even though a short name is given; and "~" keeps
    // the former short name but clears kStored, so the parameter stays out of documents.
    const Case cases[] = {
        {"Room size", "Size", u"Room size", u"Size", true},
        {"Room size", "", u"Room size", u"Room size", true},
        {"", "Size", u"Before", u"Before", true},
        {"Room size", "~", u"Room size", u"Before", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shortName);
        YParameterOwner owner;
        PlainParameter parameter;
        parameter.Name = "Before";
        parameter.ShortName = "Before";
        parameter.Initialize(&owner, c.name, c.shortName, "Help text");
        EXPECT_EQ(U(YString(parameter.Name)), c.expectedName);
        EXPECT_EQ(U(YString(parameter.ShortName)), c.expectedShortName);
        EXPECT_EQ((parameter.Flags & YParameter::kStored) != 0, c.stored);
        EXPECT_EQ(U(parameter.GetDescription()), u"Help text");
        EXPECT_EQ(parameter.Owner, &owner);
        // An assertion and not an expectation, because the next line indexes the list.
        ASSERT_EQ(owner.GetOwnedParameters().Count(), 1);
        EXPECT_EQ(owner.GetOwnedParameters()[0], &parameter);
    }
}

TEST(YParameterTest, StoreKeys)
{
    struct Case
    {
        const char* shortName;
        uint32_t keyFlags;
        bool generic;
        bool newFormat;
        bool sectionMode;
        const char16_t* key;
    };
    // The new format puts "#" before the short name and the old one puts "parameter". Section mode
    // drops trailing digits, so the like parameters of several sections share a key: "Level3"
    // becomes "#Level". kKeyKeepsLast saves the last digit, so "Tap12" gives "#Tap2", and adding
    // kKeyKeepsSecondLast gives "#Tap12". The space in "Mix 1" goes along with its digit. Without
    // kGenericKey the short name stays whole even in section mode.
    const Case cases[] = {
        {"Level3", 0, true, true, false, u"#Level3"},
        {"Level3", 0, true, false, false, u"parameterLevel3"},
        {"Level3", 0, true, true, true, u"#Level"},
        {"Level3", 0, false, true, true, u"#Level3"},
        {"Band2", 0, true, true, true, u"#Band"},
        {"Tap12", YParameter::kKeyKeepsLast, true, true, true, u"#Tap2"},
        {"Tap12", YParameter::kKeyKeepsLast | YParameter::kKeyKeepsSecondLast, true, true, true, u"#Tap12"},
        {"Mix 1", 0, true, false, true, u"parameterMix"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.shortName << (c.sectionMode ? " section" : "") << (c.newFormat ? " new" : " old"));
        PlainParameter parameter;
        parameter.Initialize(nullptr, c.shortName, c.shortName, "");
        parameter.Flags |= c.keyFlags;
        // kGenericKey is set from construction, so only the row that tests its absence has to
        // clear it.
        if (!c.generic)
            parameter.ViewFlags &= ~YParameter::kGenericKey;
        EXPECT_EQ(U(parameter.GetStoreKey(c.newFormat, c.sectionMode)), c.key);
    }
}

TEST(YParameterTest, NamePrefixKeepsTheFormerNameForTheHost)
{
    PlainParameter parameter;
    parameter.Initialize(nullptr, "Gain", "", "");
    // The separator " - " is added only where the prefix does not already end in it: "Band 1" gets
    // one, "Low - " below does not get a second.
    parameter.AddNamePrefix("Band 1");
    EXPECT_EQ(U(YString(parameter.Name)), u"Band 1 - Gain");
    EXPECT_EQ(U(YString(parameter.HostName)), u"Gain");
    parameter.AddNamePrefix("Low - ");
    EXPECT_EQ(U(YString(parameter.Name)), u"Low - Band 1 - Gain");
    // Only the first prefix saves the name. If the second one saved it again, the host would see
    // "Band 1 - Gain".
    EXPECT_EQ(U(YString(parameter.HostName)), u"Gain");
    EXPECT_EQ(U(parameter.GetName(true)), u"Low - Band 1 - Gain");
    // Asking for the host's name is not enough by itself: GetName(true) answers HostName only with
    // this flag set, and GetName(false) gives the prefixed name either way.
    parameter.Flags |= YParameter::kUsesHostName;
    EXPECT_EQ(U(parameter.GetName(true)), u"Gain");
    EXPECT_EQ(U(parameter.GetName(false)), u"Low - Band 1 - Gain");
}

TEST(YParameterTest, ChangesBetweenTwoTicksGiveOneNotification)
{
    // The count of 0 expected below holds only if the queue starts out empty.
    RunGuiTick();
    YIntegerParameter parameter;
    parameter.property.SetRange(0, 100);
    parameter.Setup(nullptr, "Voices", "", "", 0);

    // Without a subscriber nothing is queued.
    parameter.SetNormalizedValue(0.5);
    EXPECT_EQ(GetGlobalEventQueue().GetCount(), 0);

    EventCounter counter;
    counter.Listen(parameter);
    // Ten different positions from 0.05 to 0.5 on a range of 0 to 100, so each call really changes
    // the value. They share one queued event, and nothing arrives before the tick.
    for (int32_t i = 1; i <= 10; ++i)
        parameter.SetNormalizedValue(i * 0.05);
    EXPECT_EQ(counter.changedLater, 0);
    RunGuiTick();
    EXPECT_EQ(counter.changedLater, 1);
    // Delivery must free the parameter to queue again; otherwise this change after the first tick
    // would be lost.
    parameter.SetNormalizedValue(0.9);
    RunGuiTick();
    EXPECT_EQ(counter.changedLater, 2);
}

TEST(YParameterTest, PostsLeftBehindByABusyEventLockAreMadeUpByTheOwner)
{
    // The active state belongs to the whole process, so it is saved here and restored at the end
    // for the tests that follow.
    const bool wasActive = IsGlobalCriticalSectionActive();
    SetGlobalCriticalSectionActive(true);
    RunGuiTick();
    YParameterOwner owner;
    YIntegerParameter parameter;
    parameter.property.SetRange(0, 10);
    parameter.Setup(&owner, "Voices", "", "", 0);
    EventCounter counter;
    counter.Listen(parameter);

    // While the holder has the section the event cannot be posted. The value still changes and the
    // call answers true; the parameter only remembers that a notification is owed.
    test::YGlobalSectionHolder holder;
    EXPECT_TRUE(parameter.SetNormalizedValue(0.3));
    EXPECT_TRUE(parameter.HasMissedChange());
    // The section has to be free again before the owner makes up for the missed post.
    holder.Release();

    owner.PostMissedChanges();
    EXPECT_FALSE(parameter.HasMissedChange());
    RunGuiTick();
    EXPECT_EQ(counter.changedLater, 1);
    SetGlobalCriticalSectionActive(wasActive);
}

TEST(YParameterTest, NotifyAsksThePluginForParametersInItsTable)
{
    RunGuiTick();
    YParameterOwner owner;
    YIntegerParameter parameter;
    parameter.property.SetRange(0, 10);
    parameter.Setup(&owner, "Voices", "", "", 3);
    // Being in the table and not being immediate are both needed for a notification to ask for the
    // edit instead of applying it.
    parameter.Flags = (parameter.Flags | YParameter::kInTable) & ~uint32_t(YParameter::kImmediate);
    EventCounter counter;
    counter.Listen(parameter);

    parameter.NotifyValueChanged(true, false, true);
    EXPECT_EQ(counter.editRequested, 1);
    EXPECT_EQ(counter.changed, 1);
    EXPECT_EQ(counter.applied, 0);
    // A request alone does not mark the owner's settings as changed; that comes with applying.
    EXPECT_FALSE(owner.AreSettingsChanged());
    RunGuiTick();
    EXPECT_EQ(counter.changedLater, 1);

    // With these arguments the same parameter applies its value directly, so the request count
    // stays at 1 and the owner is marked.
    parameter.NotifyValueChanged(false, true, false);
    EXPECT_EQ(counter.applied, 1);
    EXPECT_EQ(counter.editRequested, 1);
    EXPECT_TRUE(owner.AreSettingsChanged());

    // Immediate parameters apply without asking.
    owner.ClearSettingsChanged();
    parameter.Flags |= YParameter::kImmediate;
    parameter.NotifyValueChanged(false, false, false);
    EXPECT_EQ(counter.applied, 2);
    EXPECT_TRUE(owner.AreSettingsChanged());
    owner.ClearSettingsChanged();
    // Without this flag the owner stays unmarked, even though an immediate parameter still
    // applies.
    parameter.Flags &= ~uint32_t(YParameter::kMarksOwnerChanged);
    parameter.NotifyValueChanged(false, false, false);
    EXPECT_FALSE(owner.AreSettingsChanged());
}

TEST(YParameterTest, BoundControlsFollowTheFlags)
{
    RunGuiTick();
    YToggleParameter parameter;
    parameter.Setup(nullptr, "Freeze", "", "", false, 0, 0);
    RecordingControl control;
    parameter.Control = &control;
    EventCounter counter;
    counter.Listen(parameter);

    EXPECT_EQ(parameter.UpdateControl(), 7);
    EXPECT_TRUE(control.enabled);
    EXPECT_EQ(control.enableCalls, 1);
    // The flags are plain fields, so clearing them does not reach the control by itself; the next
    // UpdateControl carries both states over.
    parameter.Flags &= ~uint32_t(YParameter::kEnabled);
    parameter.ViewFlags &= ~YParameter::kVisible;
    EXPECT_EQ(parameter.UpdateControl(), 3);
    EXPECT_FALSE(control.enabled);
    EXPECT_FALSE(control.visible);

    // A change coming from the control is both applied and announced, once each.
    parameter.ControlValueChanged();
    EXPECT_EQ(counter.applied, 1);
    EXPECT_EQ(counter.changed, 1);
    parameter.ControlTouched(2);
    EXPECT_EQ(counter.gestures, (std::vector<int32_t>{2}));
    // The two flags gate separate paths: kFollowsControl lets value changes in from the control
    // and kForwardsGestures passes its touches on. With both cleared, neither count moves.
    parameter.Flags &= ~uint32_t(YParameter::kFollowsControl | YParameter::kForwardsGestures);
    parameter.ControlValueChanged();
    parameter.ControlTouched(3);
    EXPECT_EQ(counter.changed, 1);
    EXPECT_EQ(counter.gestures.size(), 1u);

    // The control is declared after the parameter and is destroyed before it, so the pointer is
    // cleared while both still exist.
    parameter.DetachControl();
    EXPECT_EQ(parameter.Control, nullptr);
    // Drains what this test queued while its counter is still alive.
    RunGuiTick();
}

TEST(YParameterTest, OwnedAttachmentsAreDeleted)
{
    // Static because member functions of a local struct cannot use the ordinary local variables of
    // the function around it.
    static int32_t alive = 0;
    struct Counted final : YAttachedObject
    {
        Counted() { ++alive; }
        ~Counted() override { --alive; }
    };
    // Declared outside the inner block so that it outlives the parameter, which holds it without
    // owning it.
    Counted shared;
    {
        PlainParameter parameter;
        parameter.SetAttachment(0, 11, new Counted, true);
        parameter.SetAttachment(1, 12, &shared, false);
        EXPECT_EQ(alive, 2);
        // Filling a slot again deletes the owned object already in it: one is created and one
        // deleted, so the count stays at 2.
        parameter.SetAttachment(0, 13, new Counted, true);
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(parameter.GetAttachmentTag(0), 13);
    }
    // The parameter's end deletes the owned object and leaves the shared one, which the caller
    // still has.
    EXPECT_EQ(alive, 1);
}

TEST(YParameterTest, OwnerStoresOnlyNonDefaultsAndReadsBothKeyForms)
{
    YParameterOwner owner;
    YIntegerParameter voices;
    voices.property.SetRange(1, 32);
    voices.Setup(&owner, "Voices", "Voices", "", 8);
    YIntegerParameter spread;
    spread.property.SetRange(0, 10);
    spread.Setup(&owner, "Spread", "Spread", "", 5);
    YIntegerParameter hidden;
    hidden.property.SetRange(0, 10);
    hidden.Setup(&owner, "Hidden", "~", "", 0);

    // Voices moves off its default of 8 and Hidden off 0, while Spread stays at 5. Hidden has the
    // short name "~" and is not stored, so the two attributes are "#Voices" and the format marker
    // "#".
    voices.property.Write(12);
    hidden.property.Write(4);
    YXMLNode element("Plugin");
    YStoreContext storing(YStoreContext::kStoring, &element);
    owner.StoreParameters(storing);
    EXPECT_EQ(element.GetAttributeCount(), 2);
    EXPECT_EQ(element.GetAttributeString(YHashedName("#"), "").ToU16String(), u"1");
    EXPECT_EQ(element.FindAttribute(YHashedName("#Voices"))->GetValue().GetInt(), 12);

    // Both values are moved away from what loading should give. Voices comes back as 12, and
    // Spread, which has no attribute, returns to its default of 5 and does not keep the 0.
    voices.property.Write(1);
    spread.property.Write(0);
    YStoreContext loading(0, &element);
    owner.StoreParameters(loading);
    EXPECT_EQ(voices.property.Get(), 12);
    EXPECT_EQ(spread.property.Get(), 5);

    // A document without the marker holds the older keys.
    YXMLNode older("Plugin");
    older.SetAttribute(YHashedName("parameterVoices"), YVariant(int32_t(20)));
    // Without the marker the "#" form is not looked up, so this 9 is ignored and Spread takes its
    // default.
    older.SetAttribute(YHashedName("#Spread"), YVariant(int32_t(9)));
    YStoreContext loadingOlder(0, &older);
    owner.StoreParameters(loadingOlder);
    EXPECT_EQ(voices.property.Get(), 20);
    EXPECT_EQ(spread.property.Get(), 5);
}

TEST(YParameterTest, ParametersKeptOutOfPresetsAreSkippedInPresetDocuments)
{
    YIntegerParameter parameter;
    parameter.property.SetRange(0, 10);
    parameter.Setup(nullptr, "Routing", "", "", 0);
    parameter.Flags &= ~uint32_t(YParameter::kInPresets);
    parameter.property.Write(6);

    YXMLNode preset("Preset");
    // The mark sits on the document's root while the contexts are given the section below it, so
    // the parameter has to find it from the child.
    preset.DocumentFlags |= YStoreContext::kPresetMark;
    YXMLNode* section = preset.AddSubItem("Section");
    YStoreContext storingPreset(YStoreContext::kStoring, section);
    parameter.Store(storingPreset, false);
    EXPECT_EQ(section->GetAttributeCount(), 0);
    YStoreContext loadingPreset(YStoreContext::kNewFormat, section);
    parameter.Store(loadingPreset, false);
    // Skipping differs from a missing attribute: the value stays at 6 and does not fall back to
    // the default of 0.
    EXPECT_EQ(parameter.property.Get(), 6);

    YXMLNode full("State");
    // This document has no preset mark, so the same parameter is stored as usual.
    YStoreContext storingFull(YStoreContext::kStoring, &full);
    parameter.Store(storingFull, false);
    EXPECT_EQ(full.GetAttributeCount(), 1);
}

} // namespace
} // namespace parameter_test
} // namespace corvale

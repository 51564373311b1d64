/*
 * Checks how a plug-in keeps its MIDI controllers and note controllers: their settings appear in
 * the parameter table, and their targets and switches go to and from an XML document.
 * StoreControllers writes a rig into a new document and LoadControllers reads one into a rig, both
 * through the plug-in's own StoreControllers, whose direction depends on the context. A controller
 * holds its target as an index into the parameter table, with -1 for none, and the index is found
 * again from the target's name.
 */
#include "ControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace controller_list_test
{

using test::ControllerRig;
using test::Keys;
using test::Text;

// The names of an element's children, in order.
std::vector<std::string> Children(const YXMLNode& element)
{
    std::vector<std::string> names;
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        names.emplace_back(Text(child->GetName()));
    return names;
}

// Stores the plug-in's controllers into a new document.
YStoreContext StoreControllers(ControllerRig& rig)
{
    // A context made from a name writes into a new element; the one made from a root in
    // LoadControllers reads.
    YStoreContext context(YTextRef::FromBytes("Plugin"));
    rig.plugin.StoreControllers(context);
    return context;
}

// Resets before reading, so that controllers the document does not mention lose their old targets.
// The reset is told to spare the MIDI controllers only when the document is a preset and the
// plug-in asks for that; the flag is read before the call, since loading can change it.
void LoadControllers(ControllerRig& rig, YXMLNode* root, bool preset)
{
    // The mark is rewritten on each load, so one document can serve first as a preset and then as
    // host state.
    root->DocumentFlags = preset ? YStoreContext::kPresetMark : 0;
    YStoreContext context(0, root);
    rig.plugin.ResetControllers(preset && rig.plugin.doNotLoadControllersFromPresets);
    rig.plugin.StoreControllers(context);
}

TEST(YControllerListTest, SettingParametersEnterTheTableUnderTheirPrefixes)
{
    ControllerRig rig(3);
    {
        YAudioPlugin& plugin = rig.plugin;
        // Numbers in parameter names start at 1 while the rig counts from 0, so "MIDI note
        // controllers - 3 Shift" belongs to NoteController(2).
        const int32_t first = plugin.FindParameter(YString("MIDI controllers - 1 Enabled"));
        ASSERT_GE(first, 0);
        // The order matters: the six records lie side by side in the table, "Enabled" at first and
        // "Controller" at first + 5.
        const std::vector<std::string> words = {"Enabled", "Value", "MaxValue", "Range", "Invert", "Controller"};
        for (size_t i = 0; i < words.size(); ++i)
        {
            const YParameterRecord& record = plugin.GetRecord(first + int32_t(i));
            EXPECT_EQ(std::string(record.name), "MIDI controllers - 1 " + words[i]);
            EXPECT_EQ(record.parameter->Flags & YParameter::kAutomatable, 0u);
            EXPECT_EQ(record.parameter->AddNumber, words[i] == "Controller" ? 121100u : 73u);
        }
        const int32_t shift = plugin.FindParameter(YString("MIDI note controllers - 3 Shift"));
        ASSERT_GE(shift, 0);
        EXPECT_EQ(plugin.GetRecord(shift).parameter, &rig.NoteController(2).shift);
        EXPECT_EQ(plugin.GetRecord(shift).parameter->AddNumber, 110000u);
        // Names of the older form are mapped to these.
        EXPECT_EQ(rig.plugin.ResolveParameterName(YString("MIDI controllers - Controller 1 Enabled")), first);
        // 2 targets, 3 x 6 controller settings and 3 x 4 note controller settings.
        EXPECT_EQ(plugin.GetParameterCount(), 2 + 18 + 12);
    }
}

TEST(YControllerListTest, ControllersBeyondThirtyTwoWorkWithoutRecords)
{
    ControllerRig rig(33);
    EXPECT_EQ(rig.plugin.GetMIDIControllerCount(), 33);
    // The list takes all 33, but only the first 32 of each kind get records: 2 + 192 + 128 = 322.
    EXPECT_EQ(rig.plugin.GetParameterCount(), 2 + 32 * 6 + 32 * 4);
    EXPECT_LT(rig.plugin.FindParameter(YString("MIDI controllers - 33 Enabled")), 0);

    // Index 32 is the thirty-third controller. Its element is "Controller32", because element
    // names count from 0, unlike parameter names.
    YMIDIController& last = rig.Controller(32);
    rig.Assign(last, "Tone");
    last.enabled.Write(true);
    YStoreContext stored = StoreControllers(rig);
    EXPECT_TRUE(stored.node->FindSubItem(YTextRef::FromBytes("Controllers"))->FindSubItem(YTextRef::FromBytes("Controller32")) != nullptr);

    // The switch starts off on a plug-in that has not loaded a document, so it is turned on before
    // the message is sent.
    rig.plugin.controllersEnabled = true;
    // A control change on the first channel: controller 1 at 127, the highest value, which has to
    // take the target to 1.0. The message itself is three bytes long.
    const uint8_t message[4] = {0xB0, 1, 127, 0};
    rig.plugin.GetMIDIProcessor().ProcessMIDIEvent(0, message);
    EXPECT_DOUBLE_EQ(rig.plugin.GetParameter(last.parameterIndex)->GetNormalizedValue(), 1.0);
}

TEST(YControllerListTest, SwitchesAreWrittenOnlyAwayFromTheirStoredDefaults)
{
    ControllerRig rig;
    // Never loaded: "ControllersEnabled" starts off and is written as 0.
    YStoreContext fresh = StoreControllers(rig);
    EXPECT_EQ(Keys(*fresh.node), (std::vector<std::string>{"ControllersEnabled"}));
    // The starting value is off, but an absent attribute loads as on. The 0 must therefore be
    // written, or a fresh plug-in would come back with its controllers switched on.
    EXPECT_EQ(fresh.node->FindAttribute(YHashedName("ControllersEnabled"))->GetValue().GetInt(), 0);
    EXPECT_TRUE(Children(*fresh.node).empty());

    // A load without the attribute switches the controllers on; at the stored defaults nothing
    // is written.
    YXMLNode empty(YTextRef::FromBytes("Plugin"));
    LoadControllers(rig, &empty, false);
    EXPECT_TRUE(rig.plugin.controllersEnabled);
    EXPECT_FALSE(rig.plugin.noteControllersEnabled);
    YStoreContext defaults = StoreControllers(rig);
    EXPECT_TRUE(Keys(*defaults.node).empty());
    EXPECT_TRUE(Children(*defaults.node).empty());

    // Each switch away from its default: written as the one value it can differ by.
    rig.plugin.controllersEnabled = false;
    rig.plugin.noteControllersEnabled = true;
    rig.plugin.doNotLoadControllersFromPresets = true;
    rig.plugin.singleControllerChannel = false;
    YStoreContext flipped = StoreControllers(rig);
    EXPECT_EQ(Keys(*flipped.node), (std::vector<std::string>{"NoteControllersEnabled", "ControllersEnabled"}));
    EXPECT_EQ(flipped.node->FindAttribute(YHashedName("NoteControllersEnabled"))->GetValue().GetInt(), 1);
    // No controller has a target here; the element exists only because two of its switches differ
    // from their defaults.
    const YXMLNode* controllers = flipped.node->FindSubItem(YTextRef::FromBytes("Controllers"));
    ASSERT_NE(controllers, nullptr);
    EXPECT_EQ(Keys(*controllers), (std::vector<std::string>{"DoNotLoadFromPresets", "SingleChannel"}));
    EXPECT_EQ(controllers->FindAttribute(YHashedName("DoNotLoadFromPresets"))->GetValue().GetInt(), 1);
    EXPECT_EQ(controllers->FindAttribute(YHashedName("SingleChannel"))->GetValue().GetInt(), 0);

    // A document without "Controllers" resets the MIDI controllers and their switches.
    rig.Assign(rig.Controller(0), "Size");
    YXMLNode bare(YTextRef::FromBytes("Plugin"));
    LoadControllers(rig, &bare, false);
    EXPECT_EQ(rig.Controller(0).parameterIndex, -1);
    EXPECT_FALSE(rig.plugin.doNotLoadControllersFromPresets);
    EXPECT_TRUE(rig.plugin.singleControllerChannel);
    // Loading runs through the same method as storing, so this makes sure that it does not add the
    // element to the document it reads.
    EXPECT_EQ(bare.FindSubItem(YTextRef::FromBytes("Controllers")), nullptr);
}

TEST(YControllerListTest, OnlyControllersWithTargetsAreStoredAndTheRestResetOnLoading)
{
    ControllerRig rig(32);
    rig.Assign(rig.Controller(1), "Tone");
    rig.Controller(1).channel = 5;
    rig.Assign(rig.NoteController(3), "Size");
    YStoreContext stored = StoreControllers(rig);
    const YXMLNode* controllers = stored.node->FindSubItem(YTextRef::FromBytes("Controllers"));
    ASSERT_NE(controllers, nullptr);
    // The number in an element's name is the controller's index, so a gap in the list survives:
    // Controller(1) is stored alone and returns to the same place.
    EXPECT_EQ(Children(*controllers), (std::vector<std::string>{"Controller1"}));
    EXPECT_EQ(Children(*stored.node->FindSubItem(YTextRef::FromBytes("NoteControllers"))),
              (std::vector<std::string>{"NoteController3"}));

    ControllerRig other(32);
    // Every controller gets a target and is enabled beforehand, so a controller that the load
    // failed to reset would show.
    for (int32_t i = 0; i < 32; ++i)
    {
        other.Assign(other.Controller(i), "Size");
        other.Controller(i).enabled.Write(true);
    }
    LoadControllers(other, stored.node, false);
    EXPECT_EQ(other.Controller(1).parameterIndex, other.plugin.FindParameter(YString("Tone")));
    EXPECT_EQ(other.Controller(1).channel, 5);
    // The first one, the neighbour after the stored one, and the last one stand for the 31 that
    // the document leaves out.
    for (int32_t i : {0, 2, 31})
    {
        EXPECT_EQ(other.Controller(i).parameterIndex, -1) << i;
        EXPECT_FALSE(other.Controller(i).enabled.IsOn()) << i;
    }
    EXPECT_EQ(other.NoteController(3).parameterIndex, other.plugin.FindParameter(YString("Size")));
}

TEST(YControllerListTest, PresetsLeaveTheMIDIControllersAloneWhenAsked)
{
    ControllerRig source;
    source.Assign(source.Controller(0), "Tone");
    source.Assign(source.NoteController(0), "Tone");
    // Away from its default, so that the document carries it and the loads below have a value to
    // follow.
    source.plugin.noteControllersEnabled = true;
    YStoreContext stored = StoreControllers(source);

    for (bool preset : {true, false})
    {
        SCOPED_TRACE(preset ? "preset" : "host state");
        ControllerRig rig;
        rig.plugin.doNotLoadControllersFromPresets = true;
        // Both switches and the "Size" target differ from what a reset gives, which makes it
        // visible whether the load left them alone.
        rig.plugin.singleControllerChannel = false;
        rig.plugin.controllersEnabled = true;
        rig.Assign(rig.Controller(1), "Size");
        // The target moved in the table since it was assigned: it is looked up again by name.
        rig.Controller(1).parameterIndex = 7;
        LoadControllers(rig, stored.node, preset);
        // As a preset, Controller(1) keeps "Size" and its wrong index 7 is corrected; as host
        // state it is reset, and Controller(0) takes "Tone" from the document instead.
        EXPECT_EQ(rig.Controller(1).parameterIndex, preset ? rig.plugin.FindParameter(YString("Size")) : -1);
        EXPECT_EQ(rig.Controller(0).parameterIndex, preset ? -1 : rig.plugin.FindParameter(YString("Tone")));
        // The document has neither switch. A preset leaves true and false as they were set above,
        // while host state brings back the defaults, false and true.
        EXPECT_EQ(rig.plugin.doNotLoadControllersFromPresets, preset);
        EXPECT_EQ(rig.plugin.singleControllerChannel, !preset);
        // The stored "ControllersEnabled" is 0 (the source was never loaded).
        EXPECT_EQ(rig.plugin.controllersEnabled, preset);
        // Note controllers and their switch follow every document.
        EXPECT_TRUE(rig.plugin.noteControllersEnabled);
        EXPECT_EQ(rig.NoteController(0).parameterIndex, rig.plugin.FindParameter(YString("Tone")));
    }
}

TEST(YControllerListTest, ReferencesAreResolvedAgainAndCountAsControlled)
{
    ControllerRig rig;
    rig.Assign(rig.Controller(0), "Tone");
    rig.Assign(rig.NoteController(1), "Size");
    YParameter* tone = rig.plugin.GetParameter(rig.plugin.FindParameter(YString("Tone")));
    YParameter* size = rig.plugin.GetParameter(rig.plugin.FindParameter(YString("Size")));
    // One parameter is the target of a MIDI controller and the other of a note controller; both
    // kinds count.
    EXPECT_TRUE(rig.plugin.IsParameterControlled(tone));
    EXPECT_TRUE(rig.plugin.IsParameterControlled(size));
    // Only the index is cleared, and that alone ends the control. The name is still remembered,
    // which lets ResolveParameterReferences bring "Size" back below.
    rig.NoteController(1).parameterIndex = -1;
    EXPECT_FALSE(rig.plugin.IsParameterControlled(size));

    rig.Controller(0).parameterIndex = 5;
    // This controller was not assigned a target, so there is no name to look up and the made-up
    // index 3 must become -1.
    rig.Controller(1).parameterIndex = 3;
    rig.plugin.ResolveParameterReferences();
    EXPECT_EQ(rig.Controller(0).parameterIndex, rig.plugin.FindParameter(YString("Tone")));
    EXPECT_EQ(rig.Controller(1).parameterIndex, -1);
    EXPECT_EQ(rig.NoteController(1).parameterIndex, rig.plugin.FindParameter(YString("Size")));
}

} // namespace controller_list_test
} // namespace corvale

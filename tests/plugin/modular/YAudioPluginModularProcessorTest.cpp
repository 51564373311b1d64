/*
 * Tests the processors of a modular host, each of which wraps one plug-in together with its lane
 * routing, MIDI filter and stored settings. The rig creates processors directly in a test host,
 * and most tests then change public fields, call the method that applies them and look at the
 * wrapped plug-in. Routing masks and MIDI input settings need such a call before the plug-in sees
 * them, whereas the MIDI filter is also hooked into the plug-in and consulted as events arrive.
 * Storing and loading share one method, so round trips compare whole XML trees. Two tests go
 * through the host itself, one for its voice filter and one for its MIDI input.
 */
#include "plugin/ModularTestSupport.h"
#include "core/YException.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLNodeCompare.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvale
{
namespace
{

using Processor = YAudioPluginModular::Processor;
using test::ModularTestKind;
using test::TestModularProduct;

// A test product with processors made straight from kinds (not placed in the grid).
struct ProcessorRig
{
    // The constructor enters the new processor into the host's slots itself, which is why the
    // pointer is neither kept nor deleted here. The kind must be one the host knows, since the
    // type is dereferenced at once. The instance id is the caption made unique, such as "Variable
    // inputs 1".
    Processor& Add(const char* kind)
    {
        const YModuleType* type = host.FindModuleType(YString(kind));
        return *new Processor(host, *type, host.MakeUniqueId(type->caption));
    }
    // The cast is valid only for processors whose plug-in is one of the test kinds.
    ModularTestKind& Kind(const Processor& processor)
    {
        return static_cast<ModularTestKind&>(*processor.GetPlugin());
    }
    // Stores the processor into a fresh element.
    std::unique_ptr<YXMLNode> Stored(Processor& processor)
    {
        auto element = std::make_unique<YXMLNode>(YTextRef("Processor"));
        YStoreContext store(YStoreContext::kStoring, element.get());
        processor.Store(store);
        return element;
    }
    void Load(Processor& processor, YXMLNode& element)
    {
        // Mode 0 makes the same method read from the element instead of writing to it.
        YStoreContext load(0, &element);
        processor.Store(load);
    }

    TestModularProduct host;
};

TEST(YAudioPluginModularProcessorTest, ConstructionFollowsTheModuleKind)
{
    ProcessorRig rig;
    Processor& variable = rig.Add(test::kVariableInputsId);
    EXPECT_EQ(rig.host.GetSlotCount(), 1);
    EXPECT_EQ(rig.host.GetSlot(0), &variable);
    EXPECT_EQ(variable.GetKindId(), YString(test::kVariableInputsId));
    EXPECT_EQ(variable.GetKindName(), YString("Variable inputs"));
    EXPECT_EQ(variable.GetInstanceId(), YString("Variable inputs 1"));
    EXPECT_EQ(variable.routing.inputIndexes.Count(), rig.host.GetLaneCount());
    EXPECT_EQ(variable.routing.outputIndexes.Count(), rig.host.GetLaneCount());
    // -1 stands for no feed; a loaded or assigned lane index replaces it.
    EXPECT_EQ(variable.routing.GetFeedIndex(), -1);
    EXPECT_TRUE(variable.enabled.IsOn());
    EXPECT_FALSE(variable.midiFilter.midiInput);
    // The plug-in's MIDI part points at the processor's own filter object, so a later change to a
    // filter field can act on events without being copied.
    EXPECT_EQ(rig.Kind(variable).GetMIDIProcessor().eventFilter, &variable.midiFilter);

    Processor& none = rig.Add(test::kNoInputsId);
    EXPECT_EQ(none.GetPlugin()->GetInputBusCount(), 0);
    Processor& midi = rig.Add(test::kMIDIRecorderId);
    // Whether MIDI input starts on depends on the kind: it is on for the recorder and off for the
    // variable-input kind above.
    EXPECT_TRUE(midi.midiFilter.midiInput);
    EXPECT_EQ(rig.host.GetSlotCount(), 3);
}

TEST(YAudioPluginModularProcessorTest, KindWithoutFactoryAppendsNothing)
{
    ProcessorRig rig;
    const YModuleType* reverb = rig.host.FindModuleType(YString("Lumb"));
    // The type itself is found, so the failure below comes from building the processor and not
    // from the lookup.
    ASSERT_NE(reverb, nullptr);
    try
    {
        // Built on the stack rather than through the rig, since the constructor is expected to
        // throw and no object should remain.
        Processor processor(rig.host, *reverb, YString("Reverb 1"));
        FAIL() << "a kind without a factory was built";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), YString("Module not found: Lumbrook"));
    }
    // An entry left behind would point at a processor whose construction never finished.
    EXPECT_EQ(rig.host.GetSlotCount(), 0);
}

TEST(YAudioPluginModularProcessorTest, ActiveOnlyWhenEnabledAndNotPassive)
{
    ProcessorRig rig;
    Processor& processor = rig.Add(test::kPassThroughId);
    EXPECT_TRUE(processor.IsActive());
    processor.enabled.Write(false);
    EXPECT_FALSE(processor.IsActive());
    processor.enabled.Write(true);
    // The flag is added to the existing ones, and the processor has just been enabled again, so
    // the flag alone makes it inactive.
    rig.Kind(processor).options.pluginFlags |= YPluginOptions::kInheritedPluginFlag;
    EXPECT_FALSE(processor.IsActive());
}

TEST(YAudioPluginModularProcessorTest, LaneMasksSetTheBusCountsAndClearTheTriggerStates)
{
    ProcessorRig rig;
    Processor& variable = rig.Add(test::kVariableInputsId);
    // Bits 0, 2 and 4 are set, so three lanes feed the processor and its plug-in gets three input
    // buses.
    variable.routing.inputMask = 0b10101;
    // Both states are switched on first, so that the checks below can tell they were cleared.
    variable.midiFilter.AcceptSustain(0, 0.0, 0, true, 1.0);
    variable.midiFilter.AcceptController(0, 0.0, 0, 66, 1.0);
    // The argument is the processor's own lane, which becomes the output: lane 1 gives the mask 1
    // << 1, or 0b10.
    variable.ComputeLaneMasks(1);
    EXPECT_EQ(variable.routing.inputCount, 3);
    EXPECT_EQ(variable.GetPlugin()->GetInputBusCount(), 3);
    EXPECT_EQ(variable.GetPlugin()->GetOutputBusCount(), 1);
    EXPECT_EQ(variable.routing.outputMask, 0b10u);
    EXPECT_FALSE(variable.midiFilter.GetPedalState());
    EXPECT_FALSE(variable.midiFilter.GetControllerState());

    Processor& fixed = rig.Add(test::kTwoInputsId);
    // With a fixed input count the mask is worked out from the lane indexes instead of being
    // given. Bit 4 comes from this index and bit 2 matches the lane passed below, which makes
    // 0b10100.
    fixed.routing.inputIndexes[1] = 4;
    fixed.ComputeLaneMasks(2);
    EXPECT_EQ(fixed.routing.inputMask, 0b10100u);
    EXPECT_EQ(fixed.GetPlugin()->GetInputBusCount(), 2);
}

TEST(YAudioPluginModularProcessorTest, VoiceFilterAddsTheBypassToTheMIDISettings)
{
    ProcessorRig rig;
    Processor& processor = rig.Add(test::kMIDIRecorderId);
    // The setting counts channels from one and the event from zero, so 2 accepts events on channel
    // 1.
    processor.midiFilter.midiChannel = 2;
    YMIDIEvent note;
    note.kind = YMIDIEvent::kNoteOn;
    note.note = 60;
    note.value = 0.5;
    note.channel = 1;
    EXPECT_TRUE(processor.AcceptsNote(note, false));
    note.channel = 0;
    EXPECT_FALSE(processor.AcceptsNote(note, false));
    // Back on the accepted channel, so that the refusal below can only come from the bypass.
    note.channel = 1;
    rig.Kind(processor).bypass.Write(true);
    EXPECT_FALSE(processor.AcceptsNote(note, false));
}

TEST(YAudioPluginModularProcessorTest, MIDIInputSettingsReachThePluginsMIDIPart)
{
    ProcessorRig rig;
    Processor& processor = rig.Add(test::kMIDIRecorderId);
    processor.midiFilter.midiChannel = 10;
    processor.midiFilter.lowestNote = 20;
    processor.ApplyMIDIInputSettings();
    const YMIDIProcessorBase& midi = processor.GetPlugin()->GetMIDIProcessor();
    EXPECT_TRUE(midi.enabled);
    // Channel 10, counted from one, becomes bit 9 of the mask.
    EXPECT_EQ(midi.channelMask, 1u << 9);
    EXPECT_EQ(midi.lowestNote, 20);
    processor.midiFilter.midiInput = false;
    // The MIDI part keeps its own enabled flag, channel mask and note range, so a changed setting
    // has to be applied again to reach them.
    processor.ApplyMIDIInputSettings();
    EXPECT_FALSE(processor.GetPlugin()->GetMIDIProcessor().enabled);
}

TEST(YAudioPluginModularProcessorTest, NewProcessorStoresItsNamesOnly)
{
    ProcessorRig rig;
    Processor& processor = rig.Add(test::kPassThroughId);
    const auto element = rig.Stored(processor);
    EXPECT_EQ(element->GetAttributeString(YHashedName("Name"), YString()), YString("Pass-through"));
    EXPECT_EQ(element->GetAttributeString(YHashedName("FullName"), YString()), YString("Pass-through 1"));
    // The kind id follows the name once stored.
    EXPECT_EQ(processor.GetKindId(), YString("Pass-through"));
    // Settings at their defaults leave no attribute, so an absent key has to be read as the
    // default when loading.
    for (const char* key : {"Enabled", "Mute", "DWB", "InputCount", "OutputCount", "FeedbackChannel", "Bypass",
                            "EnableMIDIInput", "TNoteOn", "Notes", "SynchronizePhaseIndex", "Renamed"})
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(element->FindAttribute(YHashedName(key)), nullptr);
    }
}

TEST(YAudioPluginModularProcessorTest, StoreThenLoadGivesTheSameSettingsAndEqualTrees)
{
    ProcessorRig rig;
    Processor& processor = rig.Add(test::kVariableInputsId);
    processor.enabled.Write(false);
    processor.mute = true;
    processor.skipWhenBypassed = true;
    processor.routing.inputMask = 0b1001;
    processor.routing.inputStealMask = 0b1000;
    processor.routing.feedIndex = 3;
    processor.routing.feedGain = 2.0;
    // Runs after the input mask is set, because the input count is derived from it: 0b1001 has two
    // bits, and the copy is expected to load a count of 2.
    processor.ComputeLaneMasks(3);
    processor.midiFilter.midiInput = true;
    processor.midiFilter.midiChannel = 4;
    processor.midiFilter.noteOffTrigger = true;
    processor.notes = YString("kept");
    processor.synchronizePhaseIndex = 2;
    processor.nameChanged = true;
    const auto first = rig.Stored(processor);

    Processor& copy = rig.Add(test::kVariableInputsId);
    rig.Load(copy, *first);
    // Loading takes the stored name as it is, although the first processor in the same host
    // already carries it.
    EXPECT_EQ(copy.GetInstanceId(), YString("Variable inputs 1"));
    EXPECT_FALSE(copy.enabled.IsOn());
    EXPECT_TRUE(copy.mute);
    EXPECT_TRUE(copy.skipWhenBypassed);
    EXPECT_EQ(copy.routing.inputCount, 2);
    EXPECT_EQ(copy.routing.inputMask, 0b1001u);
    EXPECT_EQ(copy.routing.inputStealMask, 0b1000u);
    EXPECT_EQ(copy.GetFeedIndex(), 3);
    EXPECT_DOUBLE_EQ(copy.routing.feedGain, 2.0);
    EXPECT_TRUE(copy.midiFilter.midiInput);
    EXPECT_EQ(copy.midiFilter.midiChannel, 4);
    EXPECT_TRUE(copy.midiFilter.noteOffTrigger);
    EXPECT_EQ(copy.notes, YString("kept"));
    EXPECT_EQ(copy.synchronizePhaseIndex, 2);
    EXPECT_TRUE(copy.nameChanged);

    const auto second = rig.Stored(copy);
    EXPECT_EQ(CompareXMLNodes(*first, *second), 0);
    // Storing also updates the kind id, so a second store of the same processor checks that this
    // does not alter what is written.
    const auto third = rig.Stored(copy);
    EXPECT_EQ(CompareXMLNodes(*second, *third), 0);
}

TEST(YAudioPluginModularProcessorTest, UnroutedVariableProcessorLoadsAsItWasStored)
{
    ProcessorRig rig;
    Processor& processor = rig.Add(test::kVariableInputsId);
    const auto first = rig.Stored(processor);
    Processor& copy = rig.Add(test::kVariableInputsId);
    rig.Load(copy, *first);
    // A count of zero must survive the load, with no fallback to a single input.
    EXPECT_EQ(copy.routing.inputCount, 0);
    const auto second = rig.Stored(copy);
    EXPECT_EQ(CompareXMLNodes(*first, *second), 0);
}

TEST(YAudioPluginModularProcessorTest, LoadReadsNamesAsTextAndBypassOnly)
{
    ProcessorRig rig;
    Processor& processor = rig.Add(test::kPassThroughId);
    YXMLNode element("Processor");
    // A number is read as its text, and the loaded name replaces both the kind's name and its id.
    element.SetAttribute(YHashedName("Name"), YVariant(int32_t(42)));
    element.SetAttribute(YHashedName("Bypass"), YVariant(int8_t(1)));
    // A fixed input count is not read.
    element.SetAttribute(YHashedName("InputCount"), YVariant(int32_t(5)));
    rig.Load(processor, element);
    EXPECT_EQ(processor.GetKindName(), YString("42"));
    EXPECT_EQ(processor.GetKindId(), YString("42"));
    // The element has no full name, so the instance id given at creation stays.
    EXPECT_EQ(processor.GetInstanceId(), YString("Pass-through 1"));
    EXPECT_TRUE(processor.GetPlugin()->IsBypassed());
    EXPECT_EQ(processor.routing.inputCount, 1);
    // Bypass is read when loading but not written back, even though the plug-in is bypassed at
    // this point.
    const auto stored = rig.Stored(processor);
    EXPECT_EQ(stored->FindAttribute(YHashedName("Bypass")), nullptr);
}

TEST(YAudioPluginModularProcessorTest, RegistersEnabledAfterTheMetersUnderItsPrefix)
{
    ProcessorRig rig;
    Processor& processor = rig.Add(test::kPassThroughId);
    // The method registers the enabled switch along with the meters, using the instance id as the
    // prefix of the parameter name.
    processor.RegisterMeters(rig.host, processor.GetInstanceId());
    const int32_t enabledIndex = rig.host.GetParameterIndex(&processor.enabled);
    // A parameter that is not registered has a negative index, so the test stops here before using
    // it to look up the name.
    ASSERT_GE(enabledIndex, 0);
    EXPECT_EQ(rig.host.GetParameterName(enabledIndex), YString("Pass-through 1 - Enabled"));
    EXPECT_LT(rig.host.GetParameterIndex(&processor.outputDecibels), enabledIndex);
}

TEST(YAudioPluginModularProcessorTest, HostVoiceFilterAsksTheProcessor)
{
    // The host asks the processors it routes: the processor sits in a cell of a set-up host.
    ProcessorRig rig;
    rig.host.Initialize();
    rig.host.Setup();
    Processor& processor =
        *rig.host.CreateProcessorAt(0, 0, *rig.host.FindModuleType(YString(test::kMIDIRecorderId)), false);
    // Run after the processor is placed, so that the host's routing includes it; the index 0
    // passed to the voice filter below refers to this processor.
    rig.host.RebuildRouting();
    ASSERT_EQ(rig.host.GetProcessorCount(), 1);
    processor.midiFilter.highestNote = 64;
    YMIDIEvent note;
    note.kind = YMIDIEvent::kNoteOn;
    note.value = 0.5;
    // Adds nothing to its base and only supplies the voice object that the host's filter call
    // takes.
    struct Voice final : YVoiceRecord
    {
    } voice;
    note.note = 64;
    // The highest note is itself accepted: 64 passes and 65 does not.
    EXPECT_TRUE(rig.host.AcceptsNote(0, note, voice));
    note.note = 65;
    EXPECT_FALSE(rig.host.AcceptsNote(0, note, voice));
    // The velocity layer follows the host's sustain pedal.
    processor.midiFilter.playWithPedalDown = false;
    // Note 60 lies inside the range, so the refusal below is due to the pedal alone, and lifting
    // the pedal lets the same note through again.
    note.note = 60;
    rig.host.GetMIDIProcessor().ProcessSustain(0, 0.0, 0, true);
    EXPECT_FALSE(rig.host.AcceptsNote(0, note, voice));
    rig.host.GetMIDIProcessor().ProcessSustain(0, 0.0, 0, false);
    EXPECT_TRUE(rig.host.AcceptsNote(0, note, voice));
}

TEST(YAudioPluginModularProcessorTest, HostMIDIReachesThePluginThroughTheHook)
{
    ProcessorRig rig;
    Processor& processor = rig.Add(test::kMIDIRecorderId);
    processor.ApplyMIDIInputSettings();
    ModularTestKind& kind = rig.Kind(processor);
    // Messages enter at the host and reach the plug-in only through its MIDI part and the
    // processor's filter, so the plug-in's recorded notes show what got past both.
    const auto send = [&](uint8_t status, uint8_t note, uint8_t velocity) {
        const uint8_t message[4] = {status, note, velocity, 0};
        rig.host.GetMIDIProcessor().ProcessMIDIEvent(0, message);
    };
    send(0x90, 60, 100);
    ASSERT_EQ(kind.notes.size(), 1u);
    EXPECT_EQ(kind.notes[0].kind, YMIDIEvent::kNoteOn);

    // Key presses held back, releases turned into short notes.
    processor.midiFilter.passNoteOns = false;
    processor.midiFilter.noteOffTrigger = true;
    send(0x80, 60, 0);
    send(0x90, 62, 64);
    send(0x80, 62, 0);
    // One note from before plus one for each release; the press of 62 was held back.
    ASSERT_EQ(kind.notes.size(), 3u);
    EXPECT_EQ(kind.notes[1].note, 60);
    EXPECT_EQ(kind.notes[1].kind, YMIDIEvent::kNoteOn);
    EXPECT_EQ(kind.notes[2].note, 62);
    // The made note takes its velocity from the press, 64, and not from the release, which carried
    // 0.
    EXPECT_NEAR(kind.notes[2].value, 64.0 / 127.0, 1e-6);
    EXPECT_EQ(kind.GetMIDIQueue().GetCount(), 2);

    // MIDI input off: the plug-in hears nothing.
    processor.midiFilter.midiInput = false;
    processor.ApplyMIDIInputSettings();
    // Presses are allowed again, so the silence that follows comes from the switched-off input.
    processor.midiFilter.passNoteOns = true;
    send(0x90, 64, 100);
    EXPECT_EQ(kind.notes.size(), 3u);
}

TEST(YAudioPluginModularProcessorTest, ChangeReportMarksTheNameChanged)
{
    ProcessorRig rig;
    Processor& processor = rig.Add(test::kPassThroughId);
    // The report is made on the plug-in, yet the mark appears on the processor that wraps it.
    rig.Kind(processor).ReportChange();
    EXPECT_TRUE(processor.nameChanged);
}

} // namespace
} // namespace corvale

/*
 * Drives a MIDI filter with hand-made events and checks three results: the true or false it
 * returns for an event, the notes it plays itself, and the settings it stores and loads. Most of
 * the event tests use a rig that joins the filter to a recording plug-in, a note memory and a fake
 * clock. Passed events show up in the return value, while notes started by a trigger go to the
 * plug-in, so a test must look at both. The settings tests run the same store methods in both
 * directions, chosen by the context. Two tests cover threads: one applies settings during resets,
 * the other watches for allocation and waiting.
 */
#include "plugin/PluginTestSupport.h"
#include "core/numbers/YRandomGenerator.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/modular/YProcessorMIDIFilter.h"
#include "support/FakeClock.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace corvale
{
namespace processor_midi_filter_test
{
namespace
{

// A plug-in that records the notes its MIDI part hands to it.
class NoteRecorder : public test::TestPlugin
{
public:
    // Room is taken up front so that push_back need not allocate while the realtime checker of the
    // last test is watching. That test also clears the vector at intervals, which keeps the
    // capacity.
    NoteRecorder() { notes.reserve(4096); }
    bool ProcessNote(YMIDIEvent& event) override
    {
        // The event is copied, so a recorded note stays valid after the caller's event is gone.
        notes.push_back(event);
        return true;
    }
    std::vector<YMIDIEvent> notes;
};

// Velocity is given on a scale of 0 to 1, not 0 to 127. The channel counts from zero, so 3 here is
// the fourth MIDI channel.
YMIDIEvent Note(int8_t kind, int8_t note, double velocity, int8_t channel = 0, int32_t offset = 0)
{
    YMIDIEvent event;
    event.kind = kind;
    event.note = note;
    event.value = velocity;
    event.channel = channel;
    event.sampleOffset = offset;
    return event;
}

struct FilterRig
{
    // The filter keeps working with the plug-in and memory it gets here. Both are declared before
    // it, so they are built earlier and destroyed later than the filter.
    FilterRig() { filter.Attach(&plugin, &memory); }

    NoteRecorder plugin;
    YNoteMemory memory;
    YProcessorMIDIFilter filter;
    // The filter is not handed this clock, yet the tests expect its time stamps to equal the
    // clock's time. Advancing the clock is how a test makes a note last longer.
    test::FakeClock clock;
};

TEST(YProcessorMIDIFilterTest, ProbabilityDropsAboutThatShareOfNoteEventsFromTheSeed)
{
    FilterRig rig;
    rig.filter.probability = 0.5;
    // The generator's state is shared with other code, so the test saves it here and puts it back
    // at its end. Otherwise the fixed seed would leak into later tests.
    const uint64_t saved = YRandomGenerator::GetState();
    YRandomGenerator::SetState(12345);
    int32_t passedOns = 0;
    int32_t passedOffs = 0;
    for (int32_t i = 0; i < 1000; ++i)
    {
        // Note-ons and note-offs are counted apart, because the filter decides on each event
        // separately: a note-on may pass while its note-off is dropped.
        passedOns += rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOn, 64, 0.5)) ? 1 : 0;
        passedOffs += rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOff, 64, 0.5)) ? 1 : 0;
    }
    // The same seed gives the same decisions.
    YRandomGenerator::SetState(12345);
    int32_t again = 0;
    for (int32_t i = 0; i < 1000; ++i)
    {
        again += rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOn, 64, 0.5)) ? 1 : 0;
        // The result is ignored, but the call has to stay. It takes its draw from the generator,
        // and without it the second run's note-ons would see other random numbers than the first
        // run's.
        rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOff, 64, 0.5));
    }
    EXPECT_EQ(again, passedOns);
    // For 1000 draws at 0.5 the standard deviation is about 16, so 60 is nearly four of them. The
    // seed is fixed, so the count is the same on each run.
    EXPECT_NEAR(passedOns, 500, 60);
    EXPECT_NEAR(passedOffs, 500, 60);

    // Certain events draw nothing.
    rig.filter.probability = 1.0;
    const uint64_t before = YRandomGenerator::GetState();
    EXPECT_TRUE(rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOn, 64, 0.5)));
    EXPECT_EQ(YRandomGenerator::GetState(), before);
    YRandomGenerator::SetState(saved);
}

TEST(YProcessorMIDIFilterTest, NoteOnsAreRememberedAndHeldBackWhenNotPassed)
{
    FilterRig rig;
    EXPECT_TRUE(rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOn, 40, 0.25)));
    EXPECT_FLOAT_EQ(rig.memory.velocity[40], 0.25f);
    // Both the velocity and the time of the note-on are kept per note number. The note-off trigger
    // later takes its velocity from one or the other.
    EXPECT_EQ(rig.memory.milliseconds[40], rig.clock.now);

    rig.filter.passNoteOns = false;
    rig.clock.Advance(10);
    // The held-back note-on must still overwrite the memory: velocity goes from 0.25 to 0.75 and
    // the time moves on by 10 ms. A trigger at the release would otherwise use the values of an
    // older note.
    EXPECT_FALSE(rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOn, 40, 0.75)));
    EXPECT_FLOAT_EQ(rig.memory.velocity[40], 0.75f);
    EXPECT_EQ(rig.memory.milliseconds[40], rig.clock.now);
    // Without the note-off trigger a release passes.
    EXPECT_TRUE(rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOff, 40, 0.0)));
    // A passed event is reported by the return value alone. The filter calls the plug-in for notes
    // it makes itself, and no trigger is on here.
    EXPECT_TRUE(rig.plugin.notes.empty());
}

TEST(YProcessorMIDIFilterTest, NoteOffTriggerPlaysANoteAndQueuesItsEnd)
{
    FilterRig rig;
    rig.filter.passNoteOns = false;
    rig.filter.noteOffTrigger = true;
    EXPECT_FALSE(rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOn, 62, 0.4, 3)));
    EXPECT_TRUE(rig.plugin.notes.empty());

    // A release without velocity takes the note-on's.
    EXPECT_FALSE(rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOff, 62, 0.0, 3, 17)));
    ASSERT_EQ(rig.plugin.notes.size(), 1u);
    // The release was swallowed and a note-on took its place, with the same note and channel. The
    // assertion before this line keeps the index valid.
    const YMIDIEvent& played = rig.plugin.notes[0];
    EXPECT_EQ(played.kind, YMIDIEvent::kNoteOn);
    EXPECT_EQ(played.note, 62);
    EXPECT_EQ(played.channel, 3);
    // The tolerance leaves room for a velocity that went through single precision, where 0.4 is
    // off by about 6e-9.
    EXPECT_NEAR(played.value, 0.4, 1e-7);
    const YMIDIEventQueue& queue = rig.plugin.GetMIDIQueue();
    ASSERT_EQ(queue.GetCount(), 1);
    EXPECT_EQ(queue[0].position, 17);
    // 0x80 is the MIDI note-off status and the low four bits carry the channel, so channel 3 gives
    // 0x83.
    EXPECT_EQ(queue[0].message[0], 0x83);
    EXPECT_EQ(queue[0].message[1], 62);
    EXPECT_EQ(queue[0].message[2], 51); // 0.4 x 127 = 50.8
    EXPECT_EQ(queue[0].message[3], 1);
}

TEST(YProcessorMIDIFilterTest, TriggerVelocityFollowsTheSourceAndTheOverride)
{
    struct Case
    {
        const char* name;
        int32_t source;
        bool override;
        double releaseVelocity;
        int64_t heldMilliseconds;
        // The two held cases fit a fall of 0.1 per second from full velocity: 1 - 2 x 0.1 = 0.8,
        // while 12 s would give -0.2 and ends at 0. In the first case the length would give 0.8
        // too, but the release brings its own 0.6.
        double expected;
    };
    const Case cases[] = {
        {"own velocity wins without override", YProcessorMIDIFilter::kVelocityFromLength, false, 0.6, 2000, 0.6},
        {"note-on velocity", YProcessorMIDIFilter::kVelocityFromNoteOn, false, 0.0, 0, 0.3},
        {"constant", YProcessorMIDIFilter::kVelocityConstant, false, 0.0, 0, 1.0},
        {"override replaces a velocity", YProcessorMIDIFilter::kVelocityConstant, true, 0.6, 0, 1.0},
        {"held 2 s", YProcessorMIDIFilter::kVelocityFromLength, false, 0.0, 2000, 0.8},
        {"held 12 s", YProcessorMIDIFilter::kVelocityFromLength, false, 0.0, 12000, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FilterRig rig;
        rig.filter.noteOffTrigger = true;
        rig.filter.velocitySource = c.source;
        rig.filter.velocityOverride = c.override;
        // The note-on velocity 0.3 differs from the result expected of the other sources, so a
        // mixed-up source cannot pass unnoticed. The clock is advanced between the two events to
        // set the length.
        rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOn, 70, 0.3));
        rig.clock.Advance(c.heldMilliseconds);
        rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOff, 70, c.releaseVelocity));
        ASSERT_EQ(rig.plugin.notes.size(), 1u);
        EXPECT_NEAR(rig.plugin.notes[0].value, c.expected, 1e-6);
    }
}

TEST(YProcessorMIDIFilterTest, ControllerAndPedalTriggersPlayNoteSixtyOnChanges)
{
    FilterRig rig;
    rig.filter.controllerUpTrigger = true;
    for (const double value : {0.2, 0.7, 0.9, 0.3})
        EXPECT_TRUE(rig.filter.AcceptController(5, 0.0, 2, 66, value));
    // The four values before make two changes: 0.2 is still down, 0.7 goes up and starts the note,
    // 0.9 stays up, 0.3 goes down and ends it. Each call returns true, so the controller itself
    // passes as well.
    EXPECT_TRUE(rig.filter.AcceptController(5, 0.0, 2, 1, 0.9)); // another controller
    ASSERT_EQ(rig.plugin.notes.size(), 2u);
    EXPECT_EQ(rig.plugin.notes[0].kind, YMIDIEvent::kNoteOn);
    EXPECT_EQ(rig.plugin.notes[0].note, 60);
    EXPECT_EQ(rig.plugin.notes[0].channel, 2);
    EXPECT_EQ(rig.plugin.notes[0].sampleOffset, 5);
    EXPECT_DOUBLE_EQ(rig.plugin.notes[0].value, 1.0);
    EXPECT_EQ(rig.plugin.notes[1].kind, YMIDIEvent::kNoteOff);

    // The pedal-up trigger starts the note when the pedal is released.
    rig.plugin.notes.clear();
    rig.filter.pedalUpTrigger = true;
    // The pedal state starts as up, so this first press is a change and gives the note-off. The
    // repeated press gives nothing, and the release gives the note-on.
    EXPECT_TRUE(rig.filter.AcceptSustain(0, 0.0, 0, true, 1.0));
    EXPECT_TRUE(rig.filter.AcceptSustain(0, 0.0, 0, true, 1.0));
    EXPECT_TRUE(rig.filter.AcceptSustain(0, 0.0, 0, false, 0.0));
    ASSERT_EQ(rig.plugin.notes.size(), 2u);
    EXPECT_EQ(rig.plugin.notes[0].kind, YMIDIEvent::kNoteOff);
    EXPECT_EQ(rig.plugin.notes[1].kind, YMIDIEvent::kNoteOn);

    // After the states are cleared a pedal reported up is no change.
    rig.plugin.notes.clear();
    rig.filter.AcceptSustain(0, 0.0, 0, true, 1.0);
    rig.filter.ClearTriggerStates();
    EXPECT_FALSE(rig.filter.GetPedalState());
    // The press above has played its own note-off. It is removed here so that the last check sees
    // just what the release after the clearing does.
    rig.plugin.notes.clear();
    rig.filter.AcceptSustain(0, 0.0, 0, false, 0.0);
    EXPECT_TRUE(rig.plugin.notes.empty());
}

TEST(YProcessorMIDIFilterTest, AcceptsNoteByChannelRangePedalAndVelocityLayer)
{
    YProcessorMIDIFilter filter;
    // The setting counts channels from one and the tested channel from zero: setting 3 accepts
    // channel 2 and rejects channel 3. The note limits are inclusive, so 84 is accepted and 85 is
    // not.
    filter.midiChannel = 3;
    filter.lowestNote = 36;
    filter.highestNote = 84;
    filter.highestVelocity = 63;
    filter.playWithPedalDown = false;
    struct Case
    {
        int32_t note;
        int32_t channel;
        double velocity;
        bool pedalDown;
        bool accepted;
    };
    const Case cases[] = {
        {60, 2, 0.4, false, true},  {60, 3, 0.4, false, false}, {35, 2, 0.4, false, false},
        {85, 2, 0.4, false, false}, {84, 2, 0.4, false, true},  {60, 2, 0.4, true, false},
        {60, 2, 0.5, false, false}, // 63.5 rounds to 64, above the layer
    };
    for (const Case& c : cases)
    {
        // The trace packs both numbers into one, so 60002 means note 60 on channel 2. Three cases
        // share that pair and differ in velocity or pedal.
        SCOPED_TRACE(c.note * 1000 + c.channel);
        EXPECT_EQ(filter.AcceptsNote(c.note, c.channel, c.velocity, c.pedalDown), c.accepted);
    }
}

TEST(YProcessorMIDIFilterTest, InputSettingsReachTheMIDIPart)
{
    NoteRecorder plugin;
    YMIDIProcessorBase& midi = plugin.GetMIDIProcessor();
    YProcessorMIDIFilter filter;
    filter.ApplyInputSettings(midi);
    EXPECT_FALSE(midi.enabled);

    filter.midiInput = true;
    filter.midiChannel = 16;
    filter.lowestNote = 12;
    filter.highestNote = 100;
    filter.ApplyInputSettings(midi);
    EXPECT_TRUE(midi.enabled);
    // Channel 16 is bit 15 of the mask, which is 0x8000. Channel 0 stands for no choice and sets
    // all sixteen bits, as checked further down.
    EXPECT_EQ(midi.channelMask, 0x8000u);
    EXPECT_EQ(midi.lowestNote, 12);
    EXPECT_EQ(midi.highestNote, 100);
    filter.midiChannel = 0;
    filter.ApplyInputSettings(midi);
    EXPECT_EQ(midi.channelMask, 0xFFFFu);
}

// The routing rebuild applies the input switch on the audio thread (offline) while a reset of the
// parent (the arpeggiator's switch, on the GUI thread) reads the child's flag under another lock.
TEST(YProcessorMIDIFilterTest, InputSwitchAppliedWhileTheParentResetsIsSharedSafely)
{
    YMIDIProcessorBase parent;
    YMIDIProcessorBase child;
    parent.AddChild(&child);
    std::atomic<bool> done{false};
    std::thread rebuild([&] {
        YProcessorMIDIFilter filter;
        for (int32_t i = 0; !done.load(); ++i)
        {
            filter.midiInput = i % 2 == 0;
            filter.ApplyInputSettings(child);
        }
        // The loop may stop right after a round that switched the input off. This last call leaves
        // it on, which the note check after the join depends on.
        filter.midiInput = true;
        filter.ApplyInputSettings(child);
    });
    for (int32_t i = 0; i < 2000; ++i)
        parent.ResetAll();
    done = true;
    // The child is used from this thread alone after the join, so the note check below does not
    // compete with the settings thread.
    rebuild.join();

    YMIDIEvent note;
    note.kind = YMIDIEvent::kNoteOn;
    note.note = 60;
    note.value = 1.0;
    child.ProcessNotePerformCore(note, false);
    // The note must be held first, or the zero after the reset would prove nothing. The reset is
    // called on the parent and has to reach the child.
    ASSERT_EQ(child.GetHeldCount(0, 60), 1);
    parent.ResetAll();
    EXPECT_EQ(child.GetHeldCount(0, 60), 0);
}

TEST(YProcessorMIDIFilterTest, StoresOnlyChangedSettingsAndLoadsThemBack)
{
    YProcessorMIDIFilter defaults;
    YXMLNode empty("Processor");
    YStoreContext storeEmpty(YStoreContext::kStoring, &empty);
    defaults.StoreInputSettings(storeEmpty);
    defaults.StoreTriggerSettings(storeEmpty, false);
    // A setting at its default leaves no attribute, so an untouched filter stores an empty
    // element.
    EXPECT_EQ(empty.GetAttributeCount(), 0);

    YProcessorMIDIFilter filter;
    filter.midiInput = true;
    filter.midiChannel = 5;
    filter.lowestNote = 10;
    filter.highestNote = 90;
    filter.passNoteOns = false;
    filter.noteOffTrigger = true;
    filter.pedalDownTrigger = true;
    filter.controllerDownTrigger = true;
    filter.triggerController = 11;
    filter.probability = 0.25;
    filter.velocityChangePerSecond = 0.5;
    filter.velocityOverride = true;
    filter.velocitySource = YProcessorMIDIFilter::kVelocityFromLength;
    YXMLNode element("Processor");
    YStoreContext store(YStoreContext::kStoring, &element);
    filter.StoreInputSettings(store);
    filter.StoreTriggerSettings(store, false);
    EXPECT_EQ(element.GetAttributeString(YHashedName("TVOBy"), YString()), YString("Length"));
    EXPECT_EQ(element.FindAttribute(YHashedName("TNoteOn"))->GetValue().GetInt(), 0);

    YProcessorMIDIFilter loaded;
    // Flags of 0 make the same store methods read instead of write. Both directions share one list
    // of keys.
    YStoreContext load(0, &element);
    loaded.StoreInputSettings(load);
    loaded.StoreTriggerSettings(load, false);
    EXPECT_TRUE(loaded.midiInput);
    EXPECT_EQ(loaded.midiChannel, 5);
    EXPECT_EQ(loaded.lowestNote, 10);
    EXPECT_EQ(loaded.highestNote, 90);
    EXPECT_FALSE(loaded.passNoteOns);
    EXPECT_TRUE(loaded.noteOffTrigger);
    EXPECT_TRUE(loaded.pedalDownTrigger);
    // The pedal-up trigger was left off while its pedal-down partner was set, so a mix-up of their
    // keys would show here.
    EXPECT_FALSE(loaded.pedalUpTrigger);
    EXPECT_TRUE(loaded.controllerDownTrigger);
    EXPECT_EQ(loaded.triggerController, 11);
    EXPECT_DOUBLE_EQ(loaded.probability, 0.25);
    EXPECT_DOUBLE_EQ(loaded.velocityChangePerSecond, 0.5);
    EXPECT_TRUE(loaded.velocityOverride);
    EXPECT_EQ(loaded.velocitySource, YProcessorMIDIFilter::kVelocityFromLength);

    // Names load without regard to case; unknown names give the note-on velocity.
    for (const auto& [text, source] : {std::pair{"length", 2}, std::pair{"CONSTANT", 1}, std::pair{"Loud", 0}})
    {
        SCOPED_TRACE(text);
        element.SetAttribute(YHashedName("TVOBy"), YVariant(text));
        loaded.StoreTriggerSettings(load, false);
        // The unknown name comes right after "CONSTANT", when the source is 1. A result of 0
        // therefore shows that it is set back, not left as it was.
        EXPECT_EQ(loaded.velocitySource, source);
    }
}

TEST(YProcessorMIDIFilterTest, PassiveHostKeepsTheVelocityLayerUnderTheTriggerKeys)
{
    YProcessorMIDIFilter filter;
    filter.lowestVelocity = 20;
    filter.highestVelocity = 100;
    filter.playWithPedalUp = false;
    YXMLNode element("Processor");
    YStoreContext store(YStoreContext::kStoring, &element);
    filter.StoreTriggerSettings(store, true);
    // Three settings differ from their defaults, the two velocity limits and the pedal switch, and
    // each gives one attribute. With the flag set to true the note-on switch is not written.
    EXPECT_EQ(element.GetAttributeCount(), 3);
    EXPECT_EQ(element.FindAttribute(YHashedName("TSustainOff"))->GetValue().GetInt(), 0);
    EXPECT_EQ(element.FindAttribute(YHashedName("TNoteOn")), nullptr);

    YProcessorMIDIFilter loaded;
    YStoreContext load(0, &element);
    loaded.StoreTriggerSettings(load, true);
    EXPECT_EQ(loaded.lowestVelocity, 20);
    EXPECT_EQ(loaded.highestVelocity, 100);
    EXPECT_TRUE(loaded.playWithPedalDown);
    EXPECT_FALSE(loaded.playWithPedalUp);
    // The stored 0 must come back as the play-with-pedal-up switch and leave the pedal-up trigger
    // alone.
    EXPECT_FALSE(loaded.pedalUpTrigger);
}

TEST(YProcessorMIDIFilterTest, LoadLimitsChannelAndNotesToTheirRanges)
{
    YXMLNode element("Processor");
    element.SetAttribute(YHashedName("MIDIChannel"), YVariant(int32_t(40)));
    element.SetAttribute(YHashedName("NoteMin"), YVariant(int32_t(-5)));
    element.SetAttribute(YHashedName("NoteMax"), YVariant(int32_t(300)));
    YProcessorMIDIFilter filter;
    YStoreContext load(0, &element);
    filter.StoreInputSettings(load);
    EXPECT_EQ(filter.midiChannel, 16);
    EXPECT_EQ(filter.lowestNote, 0);
    EXPECT_EQ(filter.highestNote, 127);

    element.SetAttribute(YHashedName("MIDIChannel"), YVariant(int32_t(-3)));
    filter.StoreInputSettings(load);
    // A negative channel is limited to 0, which means every channel, so the mask applied below has
    // all sixteen bits set.
    EXPECT_EQ(filter.midiChannel, 0);
    NoteRecorder plugin;
    filter.midiInput = true;
    filter.ApplyInputSettings(plugin.GetMIDIProcessor());
    EXPECT_EQ(plugin.GetMIDIProcessor().channelMask, 0xFFFFu);
}

TEST(YProcessorMIDIFilterTest, HookRunsWithoutAllocatingOrWaiting)
{
    FilterRig rig;
    rig.filter.probability = 0.75;
    rig.filter.noteOffTrigger = true;
    rig.filter.velocitySource = YProcessorMIDIFilter::kVelocityFromLength;
    rig.filter.controllerUpTrigger = true;
    rig.filter.pedalDownTrigger = true;
    // The checker starts after the rig is built and set up, so allocations made by the
    // construction are not counted.
    test::YRealtimeChecker checker;
    for (int32_t i = 0; i < 1000; ++i)
    {
        const int8_t note = static_cast<int8_t>(i % 128);
        rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOn, note, 0.5, int8_t(i % 16), i % 64));
        rig.filter.AcceptNote(Note(YMIDIEvent::kNoteOff, note, 0.0, int8_t(i % 16), i % 64));
        // The values run through 0, 0.5 and 1, so the controller keeps crossing its threshold and
        // the trigger has work to do.
        rig.filter.AcceptController(i % 64, 0.0, 0, 66, (i % 3) * 0.5);
        rig.filter.AcceptSustain(i % 64, 0.0, 0, (i % 2) == 0, 0.0);
        if (i % 100 == 99)
        {
            // The checker is paused while the queue and the recorded notes are emptied, after
            // every 100 rounds. The pause ends with this block, so the next round is watched
            // again.
            test::YRealtimeChecker::YPause pause;
            rig.plugin.GetMIDIQueue().Clear();
            rig.plugin.notes.clear();
        }
    }
    EXPECT_REALTIME_CLEAN(checker);
}

} // namespace
} // namespace processor_midi_filter_test
} // namespace corvale

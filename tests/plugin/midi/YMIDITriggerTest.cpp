/*
 * Feeds raw MIDI messages to a real MIDI processor with a trigger hooked in as its child, and
 * judges the trigger by how many restarts it asks for. A message goes from the processor to the
 * trigger, which checks its own settings and held-note counts and then calls the overridable reset
 * method that the recording subclass counts. Held notes and settings persist between sends within
 * a fixture, so several checks build on the messages before them. Separate tests cover the
 * trigger's behaviour under a held lock, its storing and loading, and its pickup from modulators
 * inside a plug-in.
 */
#include "plugin/PluginTestSupport.h"

#include "plugin/midi/YMIDIProcessor.h"
#include "plugin/midi/YMIDITrigger.h"

#include "core/threads/YCriticalSection.h"
#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace corvale
{
namespace
{

// An owner that counts its restarts.
class RecordingTrigger final : public YMIDITrigger
{
public:
    void OnMIDIReset() override { ++restarts; }
    int32_t restarts = 0;
};

// The plug-in's MIDI part with the trigger as its child, fed raw messages.
struct TriggerFixture
{
    TriggerFixture()
    {
        midi.AddChild(&trigger);
        // A trigger starts out disabled, so without this line no message would cause a restart.
        trigger.triggerEnabled = true;
    }
    // Sends the messages and answers how many restarts they caused.
    int32_t Send(std::initializer_list<YMIDIMessage> messages)
    {
        // Taking the difference lets one fixture serve several sends without clearing the counter
        // in between.
        const int32_t before = trigger.restarts;
        for (const YMIDIMessage& message : messages)
        {
            // The bytes sit on the stack, which lets the realtime test call this method while its
            // checker is active.
            const uint8_t bytes[4] = {message.status, message.data1, message.data2, 0};
            midi.ProcessMIDIEvent(0, bytes);
        }
        return trigger.restarts - before;
    }

    // Declared before the trigger, so it is built first and destroyed last.
    YMIDIProcessor midi;
    RecordingTrigger trigger;
};

// The channel is zero-based, as in the status byte: channel 3 gives 0x93. MIDI reads a note-on
// with velocity 0 as a release, so callers that want a key press must pass at least 1.
YMIDIMessage On(int32_t channel, int32_t note, int32_t velocity = 100)
{
    return {uint8_t(0x90 + channel), uint8_t(note), uint8_t(velocity), 0};
}
YMIDIMessage Off(int32_t channel, int32_t note) { return {uint8_t(0x80 + channel), uint8_t(note), 0, 0}; }

TEST(YMIDITrigger, DefaultsRestartOnEveryNoteOnOnlyWhileEnabled)
{
    TriggerFixture f;
    EXPECT_EQ(f.trigger.name, YString("MIDI reset - (Re)Trigger"));
    // The earlier keys are still held when the later ones arrive, yet each press counts, because
    // the first-note rule is off by default.
    EXPECT_EQ(f.Send({On(0, 60), On(0, 64), On(3, 10)}), 3);
    EXPECT_EQ(f.Send({Off(0, 60), Off(0, 64)}), 0);
    f.trigger.triggerEnabled = false;
    EXPECT_EQ(f.Send({On(0, 67)}), 0);
}

TEST(YMIDITrigger, FirstAndLastNoteRulesCountPerChannel)
{
    TriggerFixture f;
    f.trigger.noteOnOnlyFirst = true;
    EXPECT_EQ(f.Send({On(0, 60)}), 1);
    EXPECT_EQ(f.Send({On(0, 64)}), 0); // another key of channel 1 is held
    EXPECT_EQ(f.Send({On(1, 64)}), 1); // channel 2 counts its own notes

    // Keys 60 and 64 are still held on the first channel from the sends above; the release checks
    // below depend on that.
    f.trigger.noteOn = false;
    f.trigger.noteOff = true;
    f.trigger.noteOffOnlyLast = true;
    EXPECT_EQ(f.Send({Off(0, 60)}), 0); // the first of two held keys
    EXPECT_EQ(f.Send({Off(0, 64)}), 1); // the last one
    f.trigger.noteOffOnlyLast = false;
    // With note-on restarts off, the two presses add nothing, and without the last-note rule both
    // releases count, giving 2.
    EXPECT_EQ(f.Send({On(2, 1), On(2, 2), Off(2, 1), Off(2, 2)}), 2);
}

TEST(YMIDITrigger, NoteChannelAndVelocityRanges)
{
    struct Case
    {
        int32_t minNote, maxNote, channel;
        double minVelocity, maxVelocity;
        YMIDIMessage note;
        bool restarts;
    };
    // Velocities are compared as fractions of 127 and both ends of a range belong to it: 100
    // passes a maximum of 100/127, and notes 60 and 72 pass the range 60 to 72. The channel
    // setting counts from one while the message counts from zero, so 5 matches status 0x94 and not
    // 0x95.
    const Case cases[] = {
        {0, 127, 0, 0.5, 1.0, On(0, 60, 64), true},  // 64/127 is above 0.5
        {0, 127, 0, 0.5, 1.0, On(0, 60, 63), false}, // 63/127 is below
        {0, 127, 0, 0.0, 100.0 / 127.0, On(0, 60, 100), true},
        {0, 127, 0, 0.0, 0.5, On(0, 60, 100), false},
        {60, 72, 0, 0.0, 1.0, On(0, 60), true},
        {60, 72, 0, 0.0, 1.0, On(0, 72), true},
        {60, 72, 0, 0.0, 1.0, On(0, 59), false},
        {60, 72, 0, 0.0, 1.0, On(0, 73), false},
        {0, 127, 5, 0.0, 1.0, On(4, 60), true}, // channel 5 is the fifth, inside 4
        {0, 127, 5, 0.0, 1.0, On(5, 60), false},
    };
    for (const Case& c : cases)
    {
        // A new fixture for each case keeps held notes and settings from leaking into the next
        // one.
        TriggerFixture f;
        f.trigger.minNote = c.minNote;
        f.trigger.maxNote = c.maxNote;
        f.trigger.triggerChannel = c.channel;
        f.trigger.minVelocity = c.minVelocity;
        f.trigger.maxVelocity = c.maxVelocity;
        EXPECT_EQ(f.Send({c.note}), c.restarts ? 1 : 0)
            << int(c.note.data1) << " velocity " << int(c.note.data2) << " channel " << int(c.note.status & 15);
    }
}

TEST(YMIDITrigger, DecisionsUnderTheLockNeitherWaitNorAllocate)
{
    TriggerFixture f;
    YCriticalSection lock;
    f.midi.lock = &lock;
    f.trigger.lock = &lock;
    f.trigger.noteOff = true;
    // Taken before the checker is created and released after it is gone, so only the message
    // handling is measured, not this outer locking.
    lock.Lock(true, true, false);
    {
        test::YRealtimeChecker checker;
        // Velocities run from 1 to 127, so no press turns into a release: i = 130 gives channel 2,
        // note 2, velocity 4. Each key is released at once, and with both note-on and note-off
        // restarts active 2000 rounds give 4000.
        for (int32_t i = 0; i < 2000; ++i)
            f.Send({On(i % 16, i % 128, 1 + i % 127), Off(i % 16, i % 128)});
        EXPECT_REALTIME_CLEAN(checker);
    }
    lock.Unlock(true);
    EXPECT_EQ(f.trigger.restarts, 4000);
}

TEST(YMIDITrigger, SettingsStoreOnlyWhatDiffersAndLoadBack)
{
    RecordingTrigger trigger;
    YXMLNode empty("MIDIReset");
    // The same method stores and loads; the context's mode decides the direction, with 0 used for
    // loading below.
    YStoreContext storeDefaults(YStoreContext::kStoring, &empty);
    trigger.Store(storeDefaults);
    EXPECT_EQ(empty.GetAttributeCount(), 0);
    EXPECT_DOUBLE_EQ(trigger.GetSingleShotEndPhase(), 1.0);

    // All thirteen settings are moved off their defaults, because a setting left at its default
    // writes no attribute and would lower the count checked below.
    trigger.triggerEnabled = true;
    trigger.noteOn = false;
    trigger.noteOnOnlyFirst = true;
    trigger.noteOff = true;
    trigger.noteOffOnlyLast = true;
    trigger.minVelocity = 0.25;
    trigger.maxVelocity = 0.75;
    trigger.triggerChannel = 16;
    trigger.minNote = 12;
    trigger.maxNote = 100;
    trigger.phase = 0.5;
    trigger.singleShot = true;
    trigger.singleShotReset = false;
    // The expected value is 1 - 1/8192, which a double holds exactly. The start phase of 0.5 does
    // not show in it.
    EXPECT_DOUBLE_EQ(trigger.GetSingleShotEndPhase(), 0.9998779296875);
    YXMLNode element("MIDIReset");
    YStoreContext storing(YStoreContext::kStoring, &element);
    trigger.Store(storing);
    EXPECT_EQ(element.GetAttributeCount(), 13);

    RecordingTrigger loaded;
    YStoreContext loading(0, &element);
    loaded.Store(loading);
    EXPECT_TRUE(loaded.triggerEnabled);
    EXPECT_FALSE(loaded.noteOn);
    EXPECT_TRUE(loaded.noteOnOnlyFirst);
    EXPECT_TRUE(loaded.noteOff);
    EXPECT_TRUE(loaded.noteOffOnlyLast);
    EXPECT_DOUBLE_EQ(loaded.minVelocity, 0.25);
    EXPECT_DOUBLE_EQ(loaded.maxVelocity, 0.75);
    EXPECT_EQ(loaded.triggerChannel, 16);
    EXPECT_EQ(loaded.minNote, 12);
    EXPECT_EQ(loaded.maxNote, 100);
    EXPECT_DOUBLE_EQ(loaded.phase, 0.5);
    EXPECT_TRUE(loaded.singleShot);
    EXPECT_FALSE(loaded.singleShotReset);

    // Absent keys give the defaults; a phase that is no number counts as absent.
    YXMLNode partial("MIDIReset");
    partial.SetAttribute(YHashedName("Phase"), YVariant("nan"));
    YStoreContext loadingPartial(0, &partial);
    // The object still holds the values loaded above, so this also shows that loading resets
    // absent settings: the highest note goes from 100 back to 127.
    loaded.Store(loadingPartial);
    EXPECT_FALSE(loaded.triggerEnabled);
    EXPECT_TRUE(loaded.noteOn);
    EXPECT_EQ(loaded.maxNote, 127);
    EXPECT_DOUBLE_EQ(loaded.phase, 0.0);
    EXPECT_TRUE(loaded.singleShotReset);
}

// A modulator that embeds a trigger and nothing else.
class TriggeredLFO final : public YAudioPlugin::YLFOInterface
{
public:
    bool UpdateRangeParameters() override { return false; }
    void AddParameters(YAudioPlugin&) override {}
    void ResolveParameterReferences() override {}
    bool IsLinkTarget(const YParameter*) const override { return false; }
    void SetParameterAddNumber(uint32_t) override {}
    bool IsInUse() const override { return false; }
    void DefineParameters() override {}
    void Setup() override {}
    void Process(const float* const*, int32_t, int32_t) override {}
    void ProcessUpdate() override {}
    void Store(YStoreContext&) override {}
    // The plug-in gets at the embedded trigger through this pointer, which is valid only as long
    // as the modulator lives.
    YMIDITrigger* GetMIDITrigger() override { return &trigger; }

    RecordingTrigger trigger;
};

TEST(YMIDITrigger, AModulatorsTriggerHearsThePluginsNotes)
{
    // The factory is shared by all plug-ins, so the previous one is kept and put back once the
    // plug-in below has been destroyed.
    const YLFOFactory previous =
        SetLFOFactory([](YAudioPlugin&, int32_t) -> YAudioPlugin::YLFOInterface* { return new TriggeredLFO(); });
    {
        test::TestPlugin plugin;
        plugin.options.modulatorCount = 2;
        plugin.Initialize();
        ASSERT_EQ(plugin.GetModulatorCount(), 2);
        // The casts hold because the factory set above makes nothing but this modulator type.
        auto& first = static_cast<TriggeredLFO*>(plugin.GetModulator(0))->trigger;
        auto& second = static_cast<TriggeredLFO*>(plugin.GetModulator(1))->trigger;
        first.triggerEnabled = true;
        const uint8_t noteOn[4] = {0x90, 60, 100, 0};
        plugin.GetMIDIProcessor().ProcessMIDIEvent(0, noteOn);
        EXPECT_EQ(first.restarts, 1);
        EXPECT_EQ(second.restarts, 0);
        // No release was sent, so the note still counts as held on the first channel.
        EXPECT_EQ(first.GetChannelCount(0), 1);
    }
    SetLFOFactory(previous);
}

} // namespace
} // namespace corvale

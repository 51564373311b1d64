/*
 * Checks how a plug-in turns incoming MIDI messages into parameter changes, through controllers,
 * note controllers, queued trigger releases, program-change events and the arpeggiator. The tests
 * build a HandlerRig, usually aim controllers at P0 to P2, and feed messages by one of two paths:
 * Send calls the MIDI part directly, while the driver's SendMidi delivers them inside RunBlocks at
 * a sample position. The block path is needed where samples must pass, as for trigger releases, or
 * where the driver's real-time report is checked. Parameter values persist within a rig, so the
 * order of messages is part of what a test checks.
 */
#include "plugin/BlockTestSupport.h"
#include "module/YEvent.h"
#include "plugin/midi/YArp.h"
#include "plugin/midi/YMIDIController.h"
#include "plugin/midi/YMIDINoteController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

using test::BlockPlugin;
using test::HostDriver;

// A stereo plug-in at 48 kHz with three continuous targets "P0" to "P2" (0..1, at 0.5) and four
// controllers of each kind, both controller switches on, attached to the test host.
struct HandlerRig
{
    // Static, because it runs in the constructor's initializer list: the options and switches have
    // to be set before the driver receives the plug-in.
    static BlockPlugin* Make(int32_t controllers, bool arpeggiator)
    {
        auto* plugin = new BlockPlugin(3);
        plugin->options.midiControllerCount = controllers;
        if (arpeggiator)
            plugin->options.editorFlags[1] |= 0x20;
        plugin->controllersEnabled = true;
        plugin->noteControllersEnabled = true;
        return plugin;
    }
    explicit HandlerRig(int32_t controllers = 4, bool arpeggiator = false)
        : plugin(Make(controllers, arpeggiator)), driver(plugin)
    {
        driver.Configure(48000.0, 2, 512);
    }

    // A message through the plug-in's MIDI part on this thread.
    void Send(uint8_t status, uint8_t data1, uint8_t data2)
    {
        // Data bytes go through unmasked, so callers keep them within 0..127. The fourth byte is 0
        // here; the release that a trigger queues for itself carries 1 there.
        const uint8_t message[4] = {status, data1, data2, 0};
        plugin->GetMIDIProcessor().ProcessMIDIEvent(0, message);
    }
    // An enabled controller on the source, moving the target.
    YMIDIController& Controller(int32_t index, int32_t source, const char* target)
    {
        // Reconfigures the existing slot. Fields not written here, such as channel, toggle or
        // trigger, keep what an earlier call or test step left in them.
        YMIDIController& controller = *plugin->GetMIDIController(index);
        controller.enabled.Write(true);
        controller.source.property.Write(source);
        controller.parameterName = YString(target);
        // The index is resolved from the name at this moment, so a test that changes the name
        // later has to look the index up again.
        controller.parameterIndex = plugin->FindParameter(controller.parameterName);
        return controller;
    }
    YMIDINoteController& NoteController(int32_t index, int32_t mode, const char* target)
    {
        // Like Controller, this reuses the slot: a second call with the same index changes the
        // mode and target but keeps the note range, channel and extremes.
        YMIDINoteController& controller = *plugin->GetNoteController(index);
        controller.enabled.Write(true);
        controller.mode = mode;
        controller.parameterName = YString(target);
        controller.parameterIndex = plugin->FindParameter(controller.parameterName);
        return controller;
    }
    double Value(const char* name) { return plugin->GetParameter(plugin->FindParameter(YString(name)))->GetNormalizedValue(); }
    void Set(const char* name, double value) { plugin->GetParameter(plugin->FindParameter(YString(name)))->SetNormalizedValue(value); }

    // Declared before the driver because members are initialised in declaration order, and the
    // driver is constructed from this pointer.
    BlockPlugin* plugin;
    HostDriver driver;
};

// The low four bits of a status byte are a zero-based channel, so 0xB5 is a controller change on
// index 5. Each message that should be ignored carries the data that would move P0 away from its
// current value, so a wrongly accepted one shows.
TEST(YAudioPluginMIDIHandlersTest, AnyChannelFollowsTheLastNoteOnWithSingleChannel)
{
    HandlerRig rig;
    YMIDIController& controller = rig.Controller(0, 1, "P0");
    // Before any note every channel moves it.
    rig.Send(0xB5, 1, 127);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 1.0);
    rig.Send(0xB5, 1, 0);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 0.0);
    // After a note-on on channel 3 only channel 3 does.
    rig.Send(0x93, 60, 100);
    rig.Send(0xB5, 1, 127);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 0.0);
    rig.Send(0xB3, 1, 127);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 1.0);
    // Without "SingleChannel" any channel does again.
    rig.plugin->singleControllerChannel = false;
    // P0 stands at 1.0 from the previous step, so data 0 on a channel other than the last note's
    // proves that the restriction is gone.
    rig.Send(0xB5, 1, 0);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 0.0);
    // A controller on channel 2 takes MIDI channel index 1 only; disabled, nothing moves it.
    controller.channel = 2;
    rig.Send(0xB5, 1, 127);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 0.0);
    // The controller's channel counts from 1 and the status byte from 0: channel 2 matches 0xB1.
    rig.Send(0xB1, 1, 127);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 1.0);
    controller.enabled.Write(false);
    rig.Send(0xB1, 1, 0);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 1.0);
    // With the controller switch off nothing moves either.
    controller.enabled.Write(true);
    rig.plugin->controllersEnabled = false;
    rig.Send(0xB1, 1, 0);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 1.0);
}

TEST(YAudioPluginMIDIHandlersTest, RangeModesMoveTheTargetAroundItsBaseValue)
{
    HandlerRig rig;
    YMIDIController& controller = rig.Controller(0, 7, "P1");
    struct Case
    {
        int32_t mode;
        double value, maxValue, range;
        bool invert;
        uint8_t data;
        double expected;
    };
    // Mode 4 runs from value to maxValue; 64 lands exactly halfway, as 63/126. Mode 0 swings
    // equally to both sides: around 0.9 with range 0.6 the half width 0.3 shrinks to the 0.1 left
    // below 1.0, giving 0.8 to 1.0. Mode 1 keeps the full width and shifts it instead: 0.6 to 1.2
    // becomes 0.4 to 1.0. Mode 2 goes up from the base and stops at 1.0, mode 3 goes down from it.
    // An unknown mode such as 9 yields the base value.
    const Case cases[] = {
        {4, 0.2, 0.6, 1.0, false, 0, 0.2},
        {4, 0.2, 0.6, 1.0, false, 127, 0.6},
        {4, 0.2, 0.6, 1.0, false, 64, 0.2 + 0.4 * 63.0 / 126.0},
        {4, 0.2, 0.6, 1.0, true, 127, 0.2},
        {0, 0.9, 1.0, 0.6, false, 0, 0.8},
        {0, 0.9, 1.0, 0.6, false, 127, 1.0},
        {0, 0.5, 1.0, 0.6, false, 127, 0.8},
        {1, 0.9, 1.0, 0.6, false, 0, 0.4},
        {1, 0.9, 1.0, 0.6, false, 127, 1.0},
        {2, 0.5, 1.0, 0.3, false, 0, 0.5},
        {2, 0.5, 1.0, 0.3, false, 127, 0.8},
        {2, 0.9, 1.0, 0.3, false, 127, 1.0},
        {3, 0.5, 1.0, 0.3, false, 127, 0.2},
        {3, 0.5, 1.0, 0.3, true, 127, 0.5},
        {9, 0.3, 1.0, 1.0, false, 127, 0.3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " data " << int(c.data) << (c.invert ? " inverted" : ""));
        controller.rangeMode = c.mode;
        controller.value.property.Write(c.value);
        controller.maxValue.property.Write(c.maxValue);
        controller.range.property.Write(c.range);
        controller.invert.Write(c.invert);
        // None of the cases expects 0.123, so a message that leaves the target alone cannot pass
        // by accident.
        rig.Set("P1", 0.123);
        rig.Send(0xB0, 7, c.data);
        EXPECT_NEAR(rig.Value("P1"), c.expected, 1e-12);
    }
}

TEST(YAudioPluginMIDIHandlersTest, ToggleFlipsOnRisingInputsAndTriggerFallsBack)
{
    HandlerRig rig;
    YMIDIController& toggle = rig.Controller(0, 20, "P1");
    toggle.toggle = true;
    // 0.3, 0.7, 0.8, 0.2, 0.9: the target flips at 0.7 and at 0.9.
    const uint8_t inputs[] = {39, 90, 102, 26, 115};
    // The input has to cross from the lower to the upper half to flip. 39 is low and leaves 0.5;
    // 90 crosses and sends 0.5 to the off extreme; 102 is still high and does nothing; 26 only
    // prepares the next crossing, which 115 makes.
    const double expected[] = {0.5, 0.0, 0.0, 0.0, 1.0};
    for (int32_t i = 0; i < 5; ++i)
    {
        rig.Send(0xB0, 20, inputs[i]);
        EXPECT_DOUBLE_EQ(rig.Value("P1"), expected[i]) << i;
    }
    // With Trigger as well every input flips it.
    toggle.trigger = true;
    // Data 0 is no rising input, yet it flips P1 from 1.0 to 0.0, and the same message again flips
    // it back.
    rig.Send(0xB0, 20, 0);
    EXPECT_DOUBLE_EQ(rig.Value("P1"), 0.0);
    rig.Send(0xB0, 20, 0);
    EXPECT_DOUBLE_EQ(rig.Value("P1"), 1.0);
    // A controller with both flags flips without scheduling a release.
    EXPECT_TRUE(rig.plugin->GetMIDIQueue().IsEmpty());

    // A trigger press sets the on extreme and schedules its own release 1,024 samples later,
    // which sets the off extreme.
    YMIDIController& trigger = rig.Controller(1, 21, "P2");
    trigger.trigger = true;
    trigger.value.property.Write(0.25);
    rig.driver.RunBlocks({512}, 1, [](int32_t, HostDriver& driver) { driver.SendMidi(0, 0xB4, 21, 127); });
    EXPECT_DOUBLE_EQ(rig.Value("P2"), 1.0);
    // An assertion rather than an expectation, since the next line indexes the queue.
    ASSERT_EQ(rig.plugin->GetMIDIQueue().GetCount(), 1);
    const YQueuedMIDIEvent& release = rig.plugin->GetMIDIQueue()[0];
    // Positions count from the start of the next block: the press came at sample 0, and the 512
    // samples already played have been taken off.
    EXPECT_EQ(release.position, 1024 - 512);
    EXPECT_EQ(release.message[0], 0xB4);
    EXPECT_EQ(release.message[1], 21);
    EXPECT_EQ(release.message[2], 0);
    EXPECT_EQ(release.message[3], 1);
    // The release is 512 samples away, so a block of 511 ends one sample short of it.
    rig.driver.RunBlocks({511}, 1);
    EXPECT_DOUBLE_EQ(rig.Value("P2"), 1.0);
    // One sample is left to wait, so the release falls on the second sample of this block.
    rig.driver.RunBlocks({2}, 1);
    EXPECT_DOUBLE_EQ(rig.Value("P2"), 0.25);
    EXPECT_TRUE(rig.plugin->GetMIDIQueue().IsEmpty());

    // Inverted, the press sets the off extreme. A trigger on a source that is fed by other
    // events has no controller to fall back through: nothing is scheduled.
    trigger.invert.Write(true);
    rig.Send(0xB0, 21, 127);
    EXPECT_DOUBLE_EQ(rig.Value("P2"), 0.25);
    // Emptied so that the check at the end concerns the pitch bend alone and not what the inverted
    // press may have queued.
    rig.plugin->GetMIDIQueue().Clear();
    trigger.invert.Write(false);
    trigger.source.property.Write(YMIDIController::kPitchBendSource);
    rig.Send(0xE0, 0x7F, 0x7F);
    EXPECT_DOUBLE_EQ(rig.Value("P2"), 1.0);
    EXPECT_TRUE(rig.plugin->GetMIDIQueue().IsEmpty());
}

TEST(YAudioPluginMIDIHandlersTest, SpecialAndMainSourcesTakeTheirEvents)
{
    struct Step
    {
        uint8_t status, data1, data2;
        double expected; // the target after the message; -1: unchanged (0.5)
    };
    struct Case
    {
        const char* name;
        int32_t source;
        std::vector<Step> steps;
    };
    // Scaling differs by source. Bend bytes 0x00, 0x40 give 8192 and must map to exactly 0.5,
    // which 8192/16383 would miss. The pressure rows expect the data byte less one over 127, so 64
    // gives 63/127, while velocity 64 gives 64/127. Note on/off ignores velocity: a note-on at 1
    // gives 1.0 and a note-off at 64 gives 0.0.
    const Case cases[] = {
        {"pitch-bend centre", YMIDIController::kPitchBendSource, {{0xE0, 0x00, 0x00, 0.0}, {0xE0, 0x00, 0x40, 0.5}}},
        {"channel pressure", YMIDIController::kAftertouchSource, {{0xD2, 64, 0, 63.0 / 127.0}}},
        {"polyphonic pressure", YMIDIController::kAftertouchSource, {{0xA2, 60, 11, 10.0 / 127.0}}},
        {"velocity on and off", YMIDIController::kVelocitySource, {{0x90, 60, 127, 1.0}, {0x80, 60, 64, 64.0 / 127.0}}},
        {"velocity on", YMIDIController::kVelocityOnSource, {{0x80, 60, 64, -1.0}, {0x90, 60, 127, 1.0}}},
        {"note on/off", YMIDIController::kNoteOnOffSource, {{0x90, 60, 1, 1.0}, {0x80, 60, 64, 0.0}}},
        {"note index", YMIDIController::kNoteIndexSource, {{0x90, 127, 1, 1.0}, {0x80, 0, 64, 0.0}}},
        {"note index on", YMIDIController::kNoteIndexOnSource, {{0x80, 0, 64, -1.0}, {0x90, 127, 9, 1.0}}},
        {"main 1 is the modulation wheel", YMIDIController::kFirstMainSource, {{0xB0, 1, 127, 1.0}}},
        {"main 4 is unassigned", YMIDIController::kFirstMainSource + 3, {{0xB0, 1, 127, -1.0}, {0xB0, 3, 127, -1.0}}},
        {"a note is no controller", 60, {{0x90, 60, 127, -1.0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case puts P0 back at 0.5; the steps of one case share it, so their
        // effects add up.
        HandlerRig rig(1);
        rig.Controller(0, c.source, "P0");
        for (const Step& step : c.steps)
        {
            rig.Send(step.status, step.data1, step.data2);
            // An expected -1 compares with the starting 0.5, so such a step has to come before any
            // step that moves the target.
            EXPECT_NEAR(rig.Value("P0"), step.expected < 0.0 ? 0.5 : step.expected, 1e-12);
        }
    }

    // "Main 4" follows its table entry once that is set.
    HandlerRig rig(1);
    rig.Controller(0, YMIDIController::kFirstMainSource + 3, "P0");
    // The offset from kFirstMainSource is also the index into this table, so entry 3 belongs to
    // the source chosen above.
    rig.plugin->mainControllers[3] = 20;
    rig.Send(0xB0, 20, 127);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 1.0);
}

TEST(YAudioPluginMIDIHandlersTest, NoteControllersFollowTheirModes)
{
    HandlerRig rig;
    // Three controllers on three targets hear the same notes, so one message can check that one
    // reacts and another does not. Keyboard mode scales within its range: note 66 in 60..72 gives
    // 6/12 = 0.5.
    YMIDINoteController& key = rig.NoteController(0, YMIDINoteController::kKey, "P0");
    key.noteMin = 60;
    key.noteMax = 72;
    YMIDINoteController& onOff = rig.NoteController(1, YMIDINoteController::kOnOffAllOctaves, "P1");
    onOff.value.property.Write(0.1);
    onOff.maxValue.property.Write(0.9);
    YMIDINoteController& flip = rig.NoteController(2, YMIDINoteController::kSwitch, "P2");
    flip.channel = 2;

    rig.Send(0x90, 66, 100);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 0.5);
    EXPECT_DOUBLE_EQ(rig.Value("P1"), 0.5);
    rig.Send(0x90, 72, 100);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 1.0);
    // A note outside the range leaves the keyboard mode alone; "Note" 48's pitch class is C.
    rig.Send(0x90, 36, 100);
    // P0 would show a jump if note 36 were clamped to the range, as 60 maps to the low end; it
    // stays at 1.0 from note 72.
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 1.0);
    EXPECT_DOUBLE_EQ(rig.Value("P1"), 0.9);
    rig.Send(0x80, 36, 0);
    EXPECT_DOUBLE_EQ(rig.Value("P1"), 0.1);
    // The switch takes channel index 1 only and flips on note-ons of its key.
    rig.Send(0x90, 48, 100);
    EXPECT_DOUBLE_EQ(rig.Value("P2"), 0.5);
    rig.Send(0x91, 48, 100);
    // From 0.5 the switch goes to the off extreme first, as the controller toggle does. The
    // note-off that follows must not flip it back.
    EXPECT_DOUBLE_EQ(rig.Value("P2"), 0.0);
    rig.Send(0x81, 48, 0);
    EXPECT_DOUBLE_EQ(rig.Value("P2"), 0.0);
    rig.Send(0x91, 48, 100);
    EXPECT_DOUBLE_EQ(rig.Value("P2"), 1.0);

    // Velocity modes within the note range, on note-ons, note-offs or both.
    struct Case
    {
        int32_t mode;
        uint8_t status;
        double expected;
    };
    // Velocity 64 between 0.2 and 0.8 gives about 0.5024. That is close to the untouched 0.5, but
    // the 1e-12 tolerance still tells them apart.
    for (const Case& c : {Case{YMIDINoteController::kVelocity, 0x80, 0.2 + 0.6 * 64.0 / 127.0},
                          Case{YMIDINoteController::kVelocityOn, 0x80, 0.5},
                          Case{YMIDINoteController::kVelocityOn, 0x90, 0.2 + 0.6 * 64.0 / 127.0},
                          Case{YMIDINoteController::kVelocityOff, 0x90, 0.5}})
    {
        SCOPED_TRACE(c.mode);
        YMIDINoteController& velocity = rig.NoteController(3, c.mode, "P0");
        velocity.value.property.Write(0.2);
        velocity.maxValue.property.Write(0.8);
        velocity.noteMin = 10;
        velocity.noteMax = 20;
        // This controller shares P0 with the fourth slot, so it is switched off to leave the
        // velocity controller alone on that target.
        key.enabled.Write(false);
        onOff.enabled.Write(false);
        rig.Set("P0", 0.5);
        // Note 30 lies outside 10..20 and has to be sent first, while P0 still holds 0.5; note 15
        // then lies inside.
        rig.Send(c.status, 30, 64);
        EXPECT_DOUBLE_EQ(rig.Value("P0"), 0.5);
        rig.Send(c.status, 15, 64);
        EXPECT_NEAR(rig.Value("P0"), c.expected, 1e-12);
    }
}

TEST(YAudioPluginMIDIHandlersTest, PitchBendMapsTheLastNoteAgainWhileNotesAreHeld)
{
    HandlerRig rig;
    rig.NoteController(0, YMIDINoteController::kLogarithmic, "P0");
    rig.NoteController(1, YMIDINoteController::kOnOff, "P1");
    // Expected value for a fractional note: its frequency on a logarithmic scale where 20 Hz is 0
    // and 20 kHz is 1. Note 69 is 440 Hz, so log10(22)/3, about 0.447.
    const auto logScale = [](double note) { return std::log10(440.0 * std::pow(2.0, (note - 69.0) / 12.0) / 20.0) / 3.0; };

    // A note-off without held notes brings the count below 0: bends change nothing.
    rig.Send(0x80, 50, 0);
    EXPECT_EQ(rig.plugin->heldNotes, -1);
    rig.Set("P0", 0.25);
    // The bend is remembered although nothing moves: 0x60 in the high byte is 12288, or (12288 -
    // 8192)/8192 = 0.5 semitone, which the next note-on adds to note 69.
    rig.Send(0xE0, 0x00, 0x60);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 0.25);
    // A note-on maps its note with the bend in effect; with the count back at 0 a bend still
    // changes nothing.
    rig.Send(0x90, 69, 100);
    EXPECT_EQ(rig.plugin->heldNotes, 0);
    EXPECT_NEAR(rig.Value("P0"), logScale(69.5), 1e-9);
    // The bend returns to centre, but with no note held P0 keeps the value for 69.5 until the next
    // note-on.
    rig.Send(0xE0, 0x00, 0x40);
    EXPECT_NEAR(rig.Value("P0"), logScale(69.5), 1e-9);
    // Held, the last note is mapped again with every bend.
    rig.Send(0x90, 69, 100);
    EXPECT_EQ(rig.plugin->heldNotes, 1);
    EXPECT_NEAR(rig.Value("P0"), logScale(69.0), 1e-9);
    rig.Send(0xE0, 0x7F, 0x7F);
    // The highest bend, 16383, is 8191 steps above centre out of 8192, so it stops just short of a
    // full semitone.
    EXPECT_NEAR(rig.Value("P0"), logScale(69.0 + 8191.0 / 8192.0), 1e-9);
    // The switch modes take no part in bends.
    rig.Set("P1", 0.5);
    rig.Send(0xE0, 0x00, 0x40);
    EXPECT_DOUBLE_EQ(rig.Value("P1"), 0.5);
    EXPECT_NEAR(rig.Value("P0"), logScale(69.0), 1e-9);
}

TEST(YAudioPluginMIDIHandlersTest, ProgramChangesAreAnnouncedForTheGUIWhenAsked)
{
    // No controllers are needed, since the announcement is an event and not a parameter change.
    HandlerRig rig(0);
    struct Listener : YEventSubscriber
    {
        std::vector<intptr_t> values;
    } listener;
    rig.plugin->ProgramChanged.Subscribe(&listener, [target = &listener](const YPluginEventPayload& payload) {
        target->values.push_back(payload.value);
    });
    rig.Send(0xC3, 5, 0);
    // The pending events are run before the negative check as well; otherwise an announcement
    // still waiting in the queue would go unnoticed.
    GetGlobalEventQueue().ExecutePending();
    EXPECT_TRUE(listener.values.empty());
    rig.plugin->reportsProgramChanges = true;
    rig.Send(0xC3, 5, 0);
    GetGlobalEventQueue().ExecutePending();
    // The payload packs the program into the low byte and the zero-based channel above it: program
    // 5 on index 3 gives 773.
    EXPECT_EQ(listener.values, (std::vector<intptr_t>{5 + 256 * 3}));
}

TEST(YAudioPluginMIDIHandlersTest, HandlersOnTheAudioThreadNeitherWaitNorAllocate)
{
    // The controllers cover plain, trigger, bend and velocity sources, and several share a target,
    // so handlers overwrite each other's values while the driver watches the audio thread.
    HandlerRig rig;
    rig.Controller(0, 1, "P0");
    YMIDIController& trigger = rig.Controller(1, 64, "P1");
    trigger.trigger = true;
    rig.Controller(2, YMIDIController::kPitchBendSource, "P2").interpolated = false;
    rig.Controller(3, YMIDIController::kVelocitySource, "P2");
    rig.NoteController(0, YMIDINoteController::kLogarithmic, "P0");
    rig.NoteController(1, YMIDINoteController::kSwitchAllOctaves, "P1");
    rig.NoteController(2, YMIDINoteController::kVelocity, "P2");

    std::vector<int32_t> sizes;
    // Block lengths stay within 1..512, the size set in Configure. Every seventh block is full,
    // and block 512 is a single sample long, where the middle and last positions both become 0.
    for (int32_t i = 0; i < 1200; ++i)
        sizes.push_back(i % 7 == 0 ? 512 : 1 + (i * 37) % 512);
    rig.driver.RunBlocks(sizes, 4, [&sizes](int32_t block, HostDriver& driver) {
        const int32_t n = sizes[size_t(block)];
        const uint8_t value = uint8_t((block * 13) % 128);
        driver.SendMidi(0, 0xB0, 1, value);
        driver.SendMidi(n / 2, 0xE0, value, value);
        // Even blocks play a note and odd blocks send a note-off, so the held count moves between
        // 1 and 0. The bend in mid-block therefore meets both states, with and without a note to
        // map again.
        driver.SendMidi(n - 1, block % 2 == 0 ? 0x90 : 0x80, uint8_t(36 + block % 24), 100);
        // Fifty blocks contain at least seven full ones, well over 1,024 samples, so each release
        // falls due before the next press.
        if (block % 50 == 0)
            driver.SendMidi(0, 0xB0, 64, 127);
        // No controller here takes channel pressure, so this message runs through the handler
        // without a taker. It is also handed over after messages with later positions.
        driver.SendMidi(0, 0xD0, value, 0);
    });
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    // Several controllers write the same targets, so the test asks for finite values and not for
    // exact ones.
    for (const char* name : {"P0", "P1", "P2"})
        EXPECT_TRUE(std::isfinite(rig.Value(name))) << name;

    // The changes reach the host on the next GUI tick.
    rig.driver.host.edits.clear();
    rig.driver.Tick();
    bool sentP0 = false;
    for (const auto& edit : rig.driver.host.edits)
        sentP0 |= edit.kind == 'p' && edit.index == rig.plugin->FindParameter(YString("P0"));
    EXPECT_TRUE(sentP0);
}

TEST(YAudioPluginMIDIHandlersTest, TheArpeggiatorTakesPlayedNotesAndThePedal)
{
    HandlerRig rig(1, true);
    YArp& arp = *rig.plugin->GetArpeggiator();
    YMIDINoteController& key = rig.NoteController(0, YMIDINoteController::kKeyInOctave, "P0");
    (void)key;
    // Stands for a part below the plug-in and shows which notes and pedal changes are passed on to
    // children.
    YMIDIProcessorBase child;
    rig.plugin->GetMIDIProcessor().AddChild(&child);
    YMIDIProcessorBase& plugin = rig.plugin->GetMIDIProcessor();

    // Switched off, the arpeggiator hears nothing.
    rig.Send(0x90, 59, 100);
    EXPECT_EQ(arp.GetHeldCount(59), 0);
    EXPECT_EQ(plugin.GetHeldCount(0, 59), 1);
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 1.0);

    // With "Channel" "Off" a played note reaches the plug-in only through the arpeggiator.
    arp.enabledParameter.SetNormalizedValue(1.0);
    arp.enabledParameter.ApplyNormalizedValue(1.0);
    // Stops the test here if the switch did not take effect, as the counts below depend on it.
    ASSERT_TRUE(arp.IsEnabled());
    rig.Send(0x90, 60, 100);
    EXPECT_EQ(arp.GetHeldCount(60), 1);
    EXPECT_EQ(plugin.GetHeldCount(0, 60), 0);
    EXPECT_EQ(child.GetHeldCount(0, 60), 0);
    // Note 60 has pitch class 0 and would have set P0 to 0.0; the old 1.0 shows that it did not
    // reach the note controller directly.
    EXPECT_DOUBLE_EQ(rig.Value("P0"), 1.0);
    // The children keep the pedal up; the arpeggiator and the plug-in's own table take it.
    rig.Send(0xB0, 64, 127);
    EXPECT_FALSE(child.IsSustainDown());
    EXPECT_TRUE(arp.GetMIDIPart().IsSustainDown());
    EXPECT_TRUE(plugin.IsSustainDown());
    // The pedal goes up again so that the last check starts from a known state for the child.
    rig.Send(0xB0, 64, 0);

    // With "Channel" 2 it reaches the plug-in directly as well.
    arp.channelParameter.property.Write(2);
    rig.Send(0x90, 62, 100);
    EXPECT_EQ(arp.GetHeldCount(62), 1);
    EXPECT_EQ(plugin.GetHeldCount(0, 62), 1);
    EXPECT_EQ(child.GetHeldCount(0, 62), 1);
    // Note 62 is pitch class 2, so 2/11 proves the direct path to the note controller.
    EXPECT_NEAR(rig.Value("P0"), 2.0 / 11.0, 1e-12);
    rig.Send(0xB0, 64, 127);
    EXPECT_TRUE(child.IsSustainDown());
    EXPECT_TRUE(arp.GetMIDIPart().IsSustainDown());
    // The child is a local declared after the rig and is destroyed before it, so it is taken out
    // of the plug-in's children first.
    rig.plugin->GetMIDIProcessor().RemoveChild(&child);
}

// The arpeggiator produces the notes itself during the blocks, so the controllers move without any
// message from the driver. The run spans sound and sleep to cover both states.
TEST(YAudioPluginMIDIHandlersTest, ArpeggiatedNotesMoveNoteControllersAwakeAndAsleepWithoutWaiting)
{
    HandlerRig rig(2, true);
    rig.NoteController(0, YMIDINoteController::kKey, "P0");
    rig.Controller(0, YMIDIController::kNoteIndexSource, "P1");
    YArp& arp = *rig.plugin->GetArpeggiator();
    arp.enabledParameter.SetNormalizedValue(1.0);
    arp.enabledParameter.ApplyNormalizedValue(1.0);
    arp.tempoParameter.property.Write(480.0);
    // These notes are held for the whole run because no note-off follows, which leaves the
    // arpeggiator something to play until the last block.
    for (uint8_t note : {60, 64, 67})
        rig.Send(0x90, note, 100);

    // Sound for the first half, silence (the plug-in sleeps) for the second.
    std::vector<int32_t> sizes;
    for (int32_t i = 0; i < 1200; ++i)
        sizes.push_back(i % 9 == 0 ? 512 : 1 + (i * 53) % 512);
    bool slept = false;
    rig.driver.RunBlocks(
        sizes, 2,
        [](int32_t block, HostDriver& driver) {
            const float level = block < 600 ? 0.25f : 0.0f;
            // The whole 512-sample buffer is filled, so the level holds for any block length.
            for (int32_t c = 0; c < 2; ++c)
                std::fill(driver.Input(c), driver.Input(c) + 512, level);
        },
        [&slept](int32_t, HostDriver& driver) { slept = slept || driver.plugin->IsSleeping(); });
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    EXPECT_TRUE(slept);
    // The last arpeggiated note set both targets.
    const double keyValue = rig.Value("P0");
    // Which of the three notes comes last depends on the arpeggiator's timing, so any of them
    // counts. Exact comparison works because the full-range keyboard mode gives the note number
    // over 127.
    EXPECT_TRUE(keyValue == 60.0 / 127.0 || keyValue == 64.0 / 127.0 || keyValue == 67.0 / 127.0) << keyValue;
    // P1 began at 0.5 and no test step writes it, so a different value has to come from an
    // arpeggiated note.
    EXPECT_NE(rig.Value("P1"), 0.5);
}

} // namespace
} // namespace corvale

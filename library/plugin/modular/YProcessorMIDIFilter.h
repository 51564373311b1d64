#pragma once

#include "io/store/YStoreContext.h"
#include "plugin/midi/YMIDIEvent.h"

#include <cstdint>

namespace corvale
{

class YAudioPluginBase;
class YMIDIProcessorBase;

// The velocity and the time (monotonic milliseconds) of the last note-on of every note number,
// shared by all processors of one modular host: a processor's note-off trigger reads what another
// processor's hook recorded. Written and read on the audio thread only.
struct YNoteMemory
{
    static constexpr int32_t kNoteCount = 128;

    float velocity[kNoteCount] = {};
    int64_t milliseconds[kNoteCount] = {};
};

// What MIDI a processor's hosted plug-in sees, and the trigger notes it makes for it: the MIDI
// input settings that the routing rebuild copies into the plug-in's MIDI part, the hook the MIDI
// part asks before it takes a note, controller or pedal (random drops, held-back note-ons, trigger
// notes from note-offs, the sustain pedal and one controller), and the velocity layer of the
// host's voice filter. Settings change on the GUI or loading thread under the host's locks; the
// hook runs on the audio thread inside the plug-in's MIDI handling and allocates nothing.
class YProcessorMIDIFilter final : public YMIDIEventFilter
{
public:
    // Where a note-off trigger takes its velocity from ("TVOBy").
    enum : int32_t
    {
        kVelocityFromNoteOn = 0,
        kVelocityConstant,
        kVelocityFromLength,
        kVelocitySourceCount,
    };
    // The note every pedal and controller trigger plays.
    static constexpr int8_t kTriggerNote = 60;
    static constexpr int32_t kHighestChannelSetting = 16;
    static constexpr int32_t kHighestNote = 127;

    // The plug-in whose MIDI part asks this hook (it receives the trigger notes), and the host's
    // note memory; both outlive the filter. Set-up thread.
    void Attach(YAudioPluginBase* hostedPlugin, YNoteMemory* noteMemory) noexcept
    {
        plugin = hostedPlugin;
        memory = noteMemory;
    }

    // Routing rebuild: with MIDI input on, the MIDI part takes every channel (MIDI channel 0) or
    // the one channel, and the notes of the range; with it off the MIDI part takes nothing.
    void ApplyInputSettings(YMIDIProcessorBase& midi) const noexcept;
    // Forgets the pedal and controller states, so that the next pedal or controller event counts
    // as a change only when it reports the pedal down or the controller at one half or more.
    void ClearTriggerStates() noexcept
    {
        pedalState = false;
        controllerState = false;
    }
    // The velocity layer of the host's voice filter: channel (from 0), note range, the pedal
    // layer for the host's sustain pedal, and the velocity (0..1) rounded to 0..127.
    bool AcceptsNote(int32_t note, int32_t channel, double velocity, bool hostPedalDown) const noexcept;

    // "EnableMIDIInput", "MIDIChannel", "NoteMin" and "NoteMax". Loaded values are limited to the
    // channels 0..16 and the notes 0..127, since they become shifts and byte note numbers.
    void StoreInputSettings(YStoreContext& context);
    // The trigger keys; in a passive host the velocity layer's keys instead.
    void StoreTriggerSettings(YStoreContext& context, bool passiveHost);

    // The hook. Audio thread.
    bool AcceptNote(const YMIDIEvent& event) override;
    bool AcceptController(int32_t offset, double position, int32_t channel, int32_t number, double value) override;
    bool AcceptSustain(int32_t offset, double position, int32_t channel, bool down, double value) override;
    bool AcceptSostenuto(int32_t, double, int32_t, bool, double) override { return true; }
    bool AcceptMonoMode(int32_t, double, int32_t) override { return true; }
    bool AcceptPressure(const YMIDIEvent&) override { return true; }
    bool AcceptProgramChange(int32_t, double, int32_t, int32_t) override { return true; }
    bool AcceptVolume(int32_t, double, int32_t, double) override { return true; }
    bool AcceptPanorama(int32_t, double, int32_t, double) override { return true; }
    bool AcceptPitchBend(int32_t, double, int32_t, double) override { return true; }

    bool GetPedalState() const noexcept { return pedalState; }
    bool GetControllerState() const noexcept { return controllerState; }

    // MIDI input settings.
    bool midiInput = false;
    int32_t midiChannel = 0; // 0: all channels, 1..16: that channel only
    int32_t lowestNote = 0;
    int32_t highestNote = kHighestNote;

    // Note-trigger settings.
    bool passNoteOns = true;
    bool noteOffTrigger = false;
    bool pedalDownTrigger = false;
    bool pedalUpTrigger = false;
    bool controllerUpTrigger = false;
    bool controllerDownTrigger = false;
    int32_t triggerController = 66;
    double probability = 1.0;
    bool velocityOverride = false;
    int32_t velocitySource = kVelocityFromNoteOn;
    double velocityChangePerSecond = -0.1;

    // Velocity-layer settings.
    bool playWithPedalDown = true;
    bool playWithPedalUp = true;
    int32_t lowestVelocity = 0;
    int32_t highestVelocity = 127;

private:
    // A new pedal or controller state s: on a change, plays trigger note 60 on (upTrigger and s,
    // or downTrigger and not s) or off through the plug-in's note processing.
    void TriggerFromSwitch(bool& state, bool s, bool upTrigger, bool downTrigger, int32_t offset, double position,
                           int32_t channel);
    // The velocity of a note-off's trigger note.
    double TriggerVelocity(const YMIDIEvent& noteOff) const noexcept;

    YAudioPluginBase* plugin = nullptr;
    YNoteMemory* memory = nullptr;
    bool pedalState = false;
    bool controllerState = false;
};

} // namespace corvale

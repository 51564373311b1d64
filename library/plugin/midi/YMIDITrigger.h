#pragma once

#include "plugin/midi/YMIDIProcessorBase.h"

#include <cstdint>

namespace corvale
{

class YStoreContext;

// The MIDI part of a modulator: watches the notes the plug-in forwards (it keeps its own note
// table as a child of the plug-in's MIDI part) and decides whether a note restarts its owner,
// which implements OnMIDIReset. Its settings also carry the single-shot options the owner reads
// while it runs. Decisions run on the audio thread and neither wait long nor allocate; the settings are
// stored with the owner's state.
class YMIDITrigger : public YMIDIProcessorBase
{
public:
    YMIDITrigger();

    // Restarts the owner when the note passes the settings: enabled; a note on with "NoteOn"
    // (with "NoteOnOnlyFirst" only when no other note of its channel is held), or a note off with
    // "NoteOff" (with "NoteOffOnlyLast" only when it released the channel's last note); inside the
    // note range; on the channel (0: any); velocity inside the range (1e-10 tolerance). Answers
    // false, like the base.
    bool ProcessNote(YMIDIEvent& event) override;
    // Implemented by the owner: jump to the trigger's phase.
    virtual void OnMIDIReset() = 0;

    // The phase at which a single-shot owner stops: 1 with "SingleShotReset", else 8191/8192.
    double GetSingleShotEndPhase() const noexcept { return singleShotReset ? 1.0 : 8191.0 / 8192.0; }

    // Stores the settings into the context's element (only those that differ from the defaults),
    // or loads them (absent ones take their defaults; a number that is not finite counts as
    // absent).
    void Store(YStoreContext& context);

    bool noteOn = true;
    bool noteOnOnlyFirst = false;
    bool noteOff = false;
    bool noteOffOnlyLast = false;
    double minVelocity = 0.0;
    double maxVelocity = 1.0;
    int32_t minNote = 0;
    int32_t maxNote = 127;
    // 0: any channel; 1 to 16: that channel.
    int32_t triggerChannel = 0;
    // The owner's restart phase, in cycles.
    double phase = 0.0;
    bool triggerEnabled = false;
    bool singleShot = false;
    bool singleShotReset = true;
};

} // namespace corvale

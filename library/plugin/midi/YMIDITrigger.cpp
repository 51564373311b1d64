/*
 * Passes each note through a chain of early exits and calls OnMIDIReset for one that meets every
 * setting. ProcessNote answers false whether or not it restarted the owner. Store reads or writes
 * the settings those checks use, along with the phase and the single-shot options.
 */
#include "plugin/midi/YMIDITrigger.h"

#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"

namespace corvale
{

namespace
{

constexpr double kVelocityTolerance = 1e-10;

} // namespace

YMIDITrigger::YMIDITrigger()
{
    name = YString::Literal("MIDI reset - (Re)Trigger");
}

bool YMIDITrigger::ProcessNote(YMIDIEvent& event)
{
    // The base takes the processor's lock once and releases it; the checks below read only the
    // settings and the event.
    YMIDIProcessorBase::ProcessNote(event);
    if (!triggerEnabled)
        return false;
    if (event.kind == YMIDIEvent::kNoteOn)
    {
        // The count already includes this note: the first key gives 1 and passes, a second one
        // held with it gives 2 and is dropped.
        if (!noteOn || (noteOnOnlyFirst && event.channelCount > 1))
            return false;
    }
    else if (event.kind == YMIDIEvent::kNoteOff)
    {
        if (!noteOff || (noteOffOnlyLast && event.channelCount > 0))
            return false;
    }
    else
    {
        return false;
    }
    if (event.note < minNote || event.note > maxNote)
        return false;
    // The setting is one-based and the event's channel zero-based: 10 matches event.channel 9.
    if (triggerChannel != 0 && triggerChannel != event.channel + 1)
        return false;
    if (event.value < minVelocity - kVelocityTolerance || event.value > maxVelocity + kVelocityTolerance)
        return false;
    OnMIDIReset();
    return false;
}

void YMIDITrigger::Store(YStoreContext& context)
{
    // Each last argument repeats the member's initialiser in the header; changing one would alter
    // how stored states that omit the setting load.
    StoreSparseFlag(context, "Enabled", triggerEnabled, false);
    StoreSparseFlag(context, "NoteOn", noteOn, true);
    StoreSparseFlag(context, "NoteOnOnlyFirst", noteOnOnlyFirst, false);
    StoreSparseFlag(context, "NoteOff", noteOff, false);
    StoreSparseFlag(context, "NoteOffOnlyLast", noteOffOnlyLast, false);
    StoreSparseDouble(context, "MinVelocity", minVelocity, 0.0);
    StoreSparseDouble(context, "MaxVelocity", maxVelocity, 1.0);
    StoreSparseInt(context, "Channel", triggerChannel, 0);
    StoreSparseInt(context, "MinNote", minNote, 0);
    StoreSparseInt(context, "MaxNote", maxNote, 127);
    StoreSparseDouble(context, "Phase", phase, 0.0);
    StoreSparseFlag(context, "SingleShot", singleShot, false);
    StoreSparseFlag(context, "SingleShotReset", singleShotReset, true);
}

} // namespace corvale

/*
 * Sends a sustain pedal directly to the child processors while holding the lock, bypassing this
 * processor's own sustain handling.
 */
#include "plugin/midi/YPluginMIDIProcessor.h"

namespace corvale
{

void YPluginMIDIProcessor::ForwardSustainPedal(int32_t offset, double position, int32_t channel, bool down, double value)
{
    YLockHold hold(lock);
    // A pedal belongs to no single note, hence kAnyNote.
    ForwardToChildren(
        channel, kAnyNote, [&](YMIDIEventFilter& filter) { return filter.AcceptSustain(offset, position, channel, down, value); },
        [&](YMIDIProcessorBase& child) { child.ProcessSustainPedal(offset, position, channel, down, value); });
}

} // namespace corvale

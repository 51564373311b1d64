// Feeds random MIDI message streams into the decoder of a processor with two children (one
// channel-masked, one note-range limited). After every message the note tables are consistent:
// every count is non-negative and a channel's count covers each of its notes; after all notes off
// every table of every processor is empty.

#include "plugin/midi/YMIDIProcessor.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

using namespace corvale;

namespace
{

using fuzz::Check;

void CheckTables(const YMIDIProcessorBase& midi)
{
    int32_t total = 0;
    for (int32_t channel = 0; channel < YMIDIProcessorBase::kChannelCount; ++channel)
    {
        const int32_t channelCount = midi.GetChannelCount(channel);
        Check(channelCount >= 0);
        total += channelCount;
        for (int32_t note = 0; note < YMIDIProcessorBase::kNoteCount; ++note)
        {
            Check(midi.GetHeldCount(channel, note) >= 0);
            Check(midi.GetSustainedCount(channel, note) >= 0);
            Check(midi.GetLatchedCount(channel, note) >= 0);
            Check(midi.GetHeldCount(channel, note) <= channelCount);
        }
    }
    Check(midi.GetTotalCount() >= 0);
    Check(midi.GetTotalCount() <= total);
}

void CheckEmpty(const YMIDIProcessorBase& midi)
{
    Check(midi.GetTotalCount() == 0);
    for (int32_t channel = 0; channel < YMIDIProcessorBase::kChannelCount; ++channel)
    {
        Check(!midi.IsChannelInUse(channel));
        Check(midi.GetChannelCount(channel) == 0);
        for (int32_t note = 0; note < YMIDIProcessorBase::kNoteCount; ++note)
            Check(midi.GetHeldCount(channel, note) == 0 && midi.GetSustainedCount(channel, note) == 0 &&
                  midi.GetLatchedCount(channel, note) == 0);
    }
    for (int32_t note = 0; note < YMIDIProcessorBase::kNoteCount; ++note)
        Check(midi.GetHeldSum(note) == 0 && midi.GetSustainedSum(note) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YMIDIProcessor midi;
    YMIDIProcessor maskedChild;
    YMIDIProcessor rangedChild;
    maskedChild.channelMask = 0x00FF;
    rangedChild.lowestNote = 36;
    rangedChild.highestNote = 84;
    midi.AddChild(&maskedChild);
    midi.AddChild(&rangedChild);
    // The first byte sets the pedal switches of the parent.
    if (size > 0)
    {
        midi.sustainEnabled = (data[0] & 1) != 0;
        midi.sostenutoEnabled = (data[0] & 2) != 0;
        ++data;
        --size;
    }
    for (size_t i = 0; i + 3 <= size; i += 3)
    {
        midi.ProcessMIDIEvent(int32_t(i), data + i);
        CheckTables(midi);
        CheckTables(maskedChild);
        CheckTables(rangedChild);
    }
    const uint8_t allNotesOff[3] = {0xB0, 123, 0};
    midi.ProcessMIDIEvent(0, allNotesOff);
    CheckEmpty(midi);
    CheckEmpty(maskedChild);
    CheckEmpty(rangedChild);
    return 0;
}

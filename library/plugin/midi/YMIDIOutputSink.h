#pragma once

#include <cstdint>

namespace corvale
{

// One queued or sent MIDI message: the sample position in the current block, then the four
// message bytes (status, two data bytes, a fourth byte carried along).
struct YQueuedMIDIEvent
{
    int32_t position = 0;
    uint8_t message[4] = {};
};
static_assert(sizeof(YQueuedMIDIEvent) == 8, "a queued MIDI event is eight bytes");

// Where a plug-in's generated MIDI goes (towards the host or a parent). Audio thread: never waits
// or allocates.
class YMIDIOutputSink
{
public:
    // Sends the message at a sample offset of the current sub-block.
    virtual void SendMIDIEvent(int32_t sampleOffset, const uint8_t (&message)[4]) = 0;

protected:
    ~YMIDIOutputSink() = default;
};

} // namespace corvale

#pragma once

#include "plugin/midi/YMIDIProcessorBase.h"
#include "plugin/transport/YTransportInfo.h"

namespace corvale
{

// The MIDI part of a plug-in: the processor base with a MIDI output sink, the transport of the
// current sub-block and the processing sample rate, and the decoder of raw messages. Audio thread.
class YMIDIProcessor : public YMIDIProcessorBase
{
public:
    YMIDIProcessor();

    // Turns one raw message at a sample offset of the current sub-block into calls of the event
    // operations. System messages and data bytes in the status position are ignored. Answers
    // whether the message was handled.
    bool ProcessMIDIEvent(int32_t offset, const uint8_t* message);
    bool ProcessMIDIEvent(int32_t offset, const YMIDIMessage& message)
    {
        const uint8_t bytes[4] = {message.status, message.data1, message.data2, message.extra};
        return ProcessMIDIEvent(offset, bytes);
    }

    YMIDIOutputSink* outputSink; // never null: a sink that drops everything until set
    YTransportInfo transport;
    double sampleRate = 48000.0;

private:
    // Drops everything: the sink until an owner sets its own.
    class YSilentSink final : public YMIDIOutputSink
    {
    public:
        void SendMIDIEvent(int32_t, const uint8_t (&)[4]) override {}
    };
    YSilentSink silentSink;
};

} // namespace corvale

/*
 * Decodes one raw channel message into a call of the matching event operation in the base class.
 * The high half of the status byte picks the operation and the low half the channel, and the
 * sample offset becomes a musical position through tempo and sample rate. Controllers below 32 are
 * also remembered, so that a following fine controller can complete a 14-bit value.
 */
#include "plugin/midi/YMIDIProcessor.h"

#include "core/YErrorReporting.h"

#include <algorithm>

namespace corvale
{

YMIDIProcessor::YMIDIProcessor() : outputSink(&silentSink)
{
    transport.tempo = 120.0;
    transport.musicalPosition = 0.0;
    transport.barStart = 0.0;
}

bool YMIDIProcessor::ProcessMIDIEvent(int32_t offset, const uint8_t* message)
{
    // Held here as in every event operation; the operations below enter it again on this thread.
    if (lock != nullptr && !lock->Lock(false, true, false))
        lock->Lock(true, true, false);
    // The returns inside leave only the lambda, so the unlock after it still runs for ignored
    // messages.
    const bool handled = GuardedCall("YMIDIProcessor::ProcessMIDIEvent", false, [&] {
        if (message == nullptr)
            return false;
        const uint8_t status = message[0];
        if (status < 0x80 || status >= 0xF0)
            return false;
        const int32_t channel = status & 0x0F;
        // Data bytes carry seven bits; a stray high bit must not index past a table.
        const int32_t data1 = message[1] & 0x7F;
        // Read for two-byte messages too, so the pointer must cover three bytes whatever the
        // status.
        const int32_t data2 = message[2] & 0x7F;
        // At 120 beats a minute and 48000 Hz, offset 24000 lies one beat after the sub-block's
        // start.
        const double position = offset * transport.tempo / (sampleRate * 60.0) + transport.musicalPosition;

        YMIDIEvent event;
        event.sampleOffset = offset;
        event.position = position;
        event.channel = static_cast<int8_t>(channel);
        switch (status & 0xF0)
        {
        case 0x80:
        case 0x90:
            event.note = static_cast<int8_t>(data1);
            // A note-on with velocity 0 counts as a release, as MIDI defines it.
            event.kind = (status & 0xF0) == 0x90 && data2 != 0 ? YMIDIEvent::kNoteOn : YMIDIEvent::kNoteOff;
            event.value = data2 / 127.0;
            ProcessNotePerform(event, true);
            return true;
        case 0xA0:
            event.note = static_cast<int8_t>(data1);
            event.kind = YMIDIEvent::kPressure;
            event.value = data2 == 0 ? 0.0 : (data2 - 1) / 127.0;
            ProcessAftertouch(event);
            return true;
        case 0xB0:
        {
            int32_t number = data1;
            int32_t value = data2;
            double normalized;
            // The coarse value has already been delivered alone; its fine partner delivers it
            // again with more precision. Controller 7 at 100, then 39 at 64, makes 12864 and about
            // 0.785. Clearing the pending number lets a coarse value be completed once.
            if (number >= 32 && number < 64 && number - 32 == pendingControllerNumber)
            {
                value = pendingControllerValue * 128 + data2;
                number = pendingControllerNumber;
                pendingControllerNumber = -1;
                normalized = (std::max(value, 1) - 1) / 16382.0;
            }
            else
            {
                // Taking 1 as the bottom puts 64 at exactly 0.5, so a centred panorama comes out
                // as 0.
                normalized = (std::max(value, 1) - 1) / 126.0;
                if (number < 32)
                {
                    pendingControllerNumber = static_cast<int8_t>(number);
                    pendingControllerValue = static_cast<int8_t>(data2);
                }
            }
            if (number == 0)
                bank[channel] = value;
            return ProcessMIDIController(offset, position, channel, number, normalized);
        }
        case 0xC0:
            ProcessProgramChange(offset, position, channel, data1);
            return false;
        case 0xD0:
            event.note = -1;
            event.kind = YMIDIEvent::kPressure;
            event.value = data1 == 0 ? 0.0 : (data1 - 1) / 127.0;
            ProcessAftertouch(event);
            return true;
        default: // 0xE0
            // The low seven bits come first: 8192 is the centre and gives 0, 0 gives -1 and 16383
            // just under 1.
            ProcessPitchBend(offset, position, channel, ((data1 | (data2 << 7)) - 8192) / 8192.0);
            return true;
        }
    });
    if (lock != nullptr)
        lock->Unlock(true);
    return handled;
}

} // namespace corvale

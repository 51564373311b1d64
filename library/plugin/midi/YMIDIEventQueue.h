#pragma once

#include "plugin/midi/YMIDIEvent.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// A plug-in's queue of incoming MIDI events in arrival order, with room for 1,025 events made at
// construction, so that queuing never allocates. A full queue keeps what it holds: a new event is
// dropped, except a note-off, which takes the place of the newest queued note-on (a note that
// never started then never needs to end). Used under the plug-in's parameter lock.
class YMIDIEventQueue
{
public:
    static constexpr int32_t kCapacity = 1025;

    YMIDIEventQueue() : events(std::make_unique<YQueuedMIDIEvent[]>(kCapacity)) {}

    // Appends the event; answers false when it was dropped.
    bool Add(int32_t position, const uint8_t (&message)[4]);
    // Removes the first count events.
    void RemoveFront(int32_t count);
    // Subtracts the length from every position.
    void Advance(int32_t length);
    // Orders the events by position; events at the same position keep their arrival order
    // (insertion sort: the queue is nearly always sorted already).
    void SortByPosition() noexcept;
    void Clear() { count = 0; }

    int32_t GetCount() const { return count; }
    bool IsEmpty() const { return count == 0; }
    const YQueuedMIDIEvent& operator[](int32_t index) const { return events[index]; }

    static bool IsNoteOn(const uint8_t (&message)[4]) { return (message[0] & 0xF0) == 0x90 && (message[2] & 0x7F) != 0; }
    static bool IsNoteOff(const uint8_t (&message)[4])
    {
        return (message[0] & 0xF0) == 0x80 || ((message[0] & 0xF0) == 0x90 && (message[2] & 0x7F) == 0);
    }

private:
    std::unique_ptr<YQueuedMIDIEvent[]> events;
    int32_t count = 0;
};

} // namespace corvale

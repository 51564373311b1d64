/*
 * Keeps incoming MIDI events in one flat array whose first count slots are live. Add fills it,
 * SortByPosition orders it, RemoveFront drops the leading events and Advance rebases the positions
 * of those that stay.
 */
#include "plugin/midi/YMIDIEventQueue.h"

#include <algorithm>

namespace corvale
{

namespace
{

YQueuedMIDIEvent Make(int32_t position, const uint8_t (&message)[4])
{
    YQueuedMIDIEvent event;
    event.position = position;
    std::copy(message, message + 4, event.message);
    return event;
}

} // namespace

bool YMIDIEventQueue::Add(int32_t position, const uint8_t (&message)[4])
{
    if (count < kCapacity)
    {
        events[count++] = Make(position, message);
        return true;
    }
    if (!IsNoteOff(message))
        return false;
    // The note-off takes over the replaced slot with its own position, so the array can be out of
    // order until SortByPosition runs.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        if (IsNoteOn(events[i].message))
        {
            events[i] = Make(position, message);
            return true;
        }
    }
    return false;
}

void YMIDIEventQueue::RemoveFront(int32_t removed)
{
    // Clamping makes a negative number remove nothing and one too large empty the queue.
    removed = std::clamp(removed, 0, count);
    std::copy(events.get() + removed, events.get() + count, events.get());
    count -= removed;
}

void YMIDIEventQueue::SortByPosition() noexcept
{
    for (int32_t i = 1; i < count; ++i)
    {
        const YQueuedMIDIEvent event = events[i];
        int32_t j = i;
        // The strict comparison keeps equal positions in arrival order.
        while (j > 0 && events[j - 1].position > event.position)
        {
            events[j] = events[j - 1];
            --j;
        }
        events[j] = event;
    }
}

void YMIDIEventQueue::Advance(int32_t length)
{
    for (int32_t i = 0; i < count; ++i)
        events[i].position -= length;
}

} // namespace corvale

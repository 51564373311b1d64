#include "module/YEvent.h"

namespace corvale
{

YEventSubscriber::~YEventSubscriber()
{
    UnsubscribeAll();
}

void YEventSubscriber::AddEvent(YEventBase* event)
{
    detail::YGlobalSectionHold hold;
    if (events == nullptr)
        events = std::make_unique<EventList>();
    events->Add(event);
}

void YEventSubscriber::RemoveEvent(YEventBase* event)
{
    detail::YGlobalSectionHold hold;
    if (events == nullptr)
        return;
    for (int32_t i = events->Count() - 1; i >= 0; --i)
    {
        if ((*events)[i] == event)
        {
            events->RemoveAt(i);
            return;
        }
    }
}

void YEventSubscriber::UnsubscribeAll()
{
    // Subscriptions change on the GUI thread, as the subscriber's destruction does: a subscriber
    // that subscribed to nothing (most parameters) has nothing to lock for.
    if (events == nullptr || events->IsEmpty())
        return;
    detail::YGlobalSectionHold hold;
    EventList& list = *events;
    while (!list.IsEmpty())
    {
        YEventBase* event = list[list.Count() - 1];
        event->RemoveSubscriber(this);
        // The event takes itself off this list; make sure of it so that the loop always ends.
        if (!list.IsEmpty() && list[list.Count() - 1] == event)
            list.RemoveAt(list.Count() - 1);
    }
    list.Clear();
}

int32_t YEventSubscriber::GetSubscribedEventCount() const
{
    detail::YGlobalSectionHold hold;
    return events != nullptr ? events->Count() : 0;
}

bool YEventSubscriber::IsSubscribedTo(const YEventBase* event) const
{
    detail::YGlobalSectionHold hold;
    if (events == nullptr)
        return false;
    for (const YEventBase* listed : *events)
    {
        if (listed == event)
            return true;
    }
    return false;
}

YEventQueue::~YEventQueue()
{
    detail::YGlobalSectionHold hold;
    YSmallVector<YEventBase*, 32> named;
    named = std::move(events);
    events.Clear();
    for (YEventBase* event : named)
        event->DetachFromQueue();
}

void YEventQueue::AddEvent(YEventBase* event)
{
    if (event == nullptr)
        return;
    detail::YGlobalSectionHold hold;
    events.Add(event);
}

void YEventQueue::RemoveEvent(YEventBase* event)
{
    detail::YGlobalSectionHold hold;
    for (int32_t i = events.Count() - 1; i >= 0; --i)
    {
        if (events[i] == event)
            events.RemoveAt(i);
    }
}

void YEventQueue::ExecutePending()
{
    int32_t remaining = 0;
    {
        detail::YGlobalSectionHold hold;
        remaining = events.Count();
    }
    for (; remaining > 0; --remaining)
    {
        YEventBase* event = nullptr;
        {
            detail::YGlobalSectionHold hold;
            if (events.IsEmpty())
                return;
            event = events[0];
            events.RemoveAt(0);
        }
        event->ExecutePendingEvent();
    }
}

void YEventQueue::Reserve(int32_t count)
{
    if (count <= 0)
        return;
    detail::YGlobalSectionHold hold;
    // The list grows to powers of two; a capacity of that form is kept by later additions.
    const int32_t wanted = decltype(events)::CapacityFor(reserved + count + decltype(events)::kInlineCount);
    if (events.Capacity() < wanted)
        events.SetCapacity(wanted);
    reserved += count;
}

void YEventQueue::Release(int32_t count) noexcept
{
    if (count <= 0)
        return;
    detail::YGlobalSectionHold hold;
    reserved = reserved > count ? reserved - count : 0;
}

int32_t YEventQueue::GetCount() const
{
    detail::YGlobalSectionHold hold;
    return events.Count();
}

YEventQueue& GetGlobalEventQueue()
{
    // Built on first use and destroyed at unload; events still queued then lose their payloads
    // and no longer refer to it.
    static YEventQueue queue;
    return queue;
}

} // namespace corvale

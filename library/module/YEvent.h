#pragma once

#include "core/YErrorReporting.h"
#include "core/threads/YGlobalCriticalSection.h"
#include "core/containers/YSmallVector.h"

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace corvale
{

class YEventBase;
class YEventQueue;

namespace detail
{

// Holds the global critical section for a scope.
class YGlobalSectionHold
{
public:
    YGlobalSectionHold() { EnterGlobalCriticalSection(); }
    ~YGlobalSectionHold() { LeaveGlobalCriticalSection(); }
    YGlobalSectionHold(const YGlobalSectionHold&) = delete;
    YGlobalSectionHold& operator=(const YGlobalSectionHold&) = delete;
};

// Identifies the member function of a subscription, so that the checking form of Subscribe can
// tell whether the same subscriber already subscribed the same method. Empty for plain callables.
struct YEventMethodId
{
    const void* type = nullptr; // one address per object type and member-pointer type
    unsigned char bytes[16] = {};

    bool operator==(const YEventMethodId& other) const noexcept
    {
        return type != nullptr && type == other.type && std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
    }
};

template <typename Object, typename Method>
inline constexpr char kEventMethodTag = 0;

template <typename Object, typename Method>
YEventMethodId MakeEventMethodId(Method method) noexcept
{
    static_assert(sizeof(Method) <= sizeof(YEventMethodId::bytes), "member pointers of this compiler are too large");
    YEventMethodId id;
    id.type = &kEventMethodTag<Object, Method>;
    std::memcpy(id.bytes, &method, sizeof(Method));
    return id;
}

} // namespace detail

// The payload of events without a filter: every subscriber hears every payload.
struct YEventAcceptAll
{
    template <typename Payload>
    static void PreparePayload(Payload&) noexcept
    {
    }
    template <typename Payload>
    bool Accepts(const Payload&) const noexcept
    {
        return true;
    }
};

// A payload is a plain record whose first field is `queue`, which ExecuteLater fills in.
template <typename Payload>
concept YEventPayloadRecord = std::is_trivially_copyable_v<Payload> && std::is_standard_layout_v<Payload> &&
                              requires(Payload payload) {
                                  { payload.queue } -> std::same_as<YEventQueue*&>;
                              };

// The base of every object that subscribes to events, and of every event. It remembers the events
// it is subscribed to, each once, and leaves them all when it is destroyed, so that either side
// may die first. Use from the GUI thread; the lists change under the global critical section.
class YEventSubscriber
{
public:
    YEventSubscriber() = default;
    // A copy subscribes to nothing: subscriptions belong to the object that made them.
    YEventSubscriber(const YEventSubscriber&) noexcept : YEventSubscriber() {}
    YEventSubscriber& operator=(const YEventSubscriber&) noexcept { return *this; }
    virtual ~YEventSubscriber();

    // Appends an event that is not on the list. An event adds itself when it takes the first
    // subscription of this subscriber (it knows its subscribers), so that a subscriber of
    // thousands of events is not searched once per subscription.
    void AddEvent(YEventBase* event);
    // Takes the event off the list. Searched from the newest end: subscribers leave their events
    // newest first (UnsubscribeAll), and events mostly die in the reverse order of their making.
    void RemoveEvent(YEventBase* event);
    // Leaves every event this subscriber is subscribed to.
    void UnsubscribeAll();

    int32_t GetSubscribedEventCount() const;
    // Whether the event is on the list.
    bool IsSubscribedTo(const YEventBase* event) const;

private:
    using EventList = YSmallVector<YEventBase*, 4>;
    // Made with the first subscription and kept until the subscriber dies: most subscribers (the
    // thousands of parameters) never subscribe, and carry one pointer instead of a list. Made,
    // changed and freed under the global critical section on the GUI thread, as the list was.
    std::unique_ptr<EventList> events;
};

// What the queues and subscribers see of an event, whatever its payload type. Not used directly:
// events are YEvent<Payload> objects.
class YEventBase : public YEventSubscriber
{
public:
    YEventBase(const YEventBase&) = delete;
    YEventBase& operator=(const YEventBase&) = delete;

    // Runs the oldest pending payload: the subscribers are called outside the global critical
    // section on the calling thread (the queue's owner).
    virtual void ExecutePendingEvent() = 0;
    // When payloads are pending, takes every entry of this event off its queue and forgets them.
    virtual void DetachFromQueue() = 0;
    // Removes every subscription of the subscriber and takes this event off its list.
    virtual void RemoveSubscriber(YEventSubscriber* subscriber) = 0;

protected:
    YEventBase() = default;
    ~YEventBase() override = default;

    // The queue that holds this event's pending payloads; null while none is pending.
    YEventQueue* ownerQueue = nullptr;
};

// A list of events with pending payloads, run by its owner on its own thread. The process's
// global queue (GetGlobalEventQueue) is run by the GUI timer; any thread may add to it.
class YEventQueue
{
public:
    YEventQueue() = default;
    YEventQueue(const YEventQueue&) = delete;
    YEventQueue& operator=(const YEventQueue&) = delete;
    // Forgets the queued entries; the events named lose their pending payloads, so that none of
    // them points at a queue that is gone.
    virtual ~YEventQueue();

    // Appends an entry; an event may stand in the queue several times.
    void AddEvent(YEventBase* event);
    // Removes every entry of the event.
    void RemoveEvent(YEventBase* event);
    // Runs as many entries as were queued when it was called, oldest first, each outside the
    // global critical section; entries added meanwhile wait for the next run. Call from the
    // queue's owning thread.
    void ExecutePending();

    int32_t GetCount() const;

    // Sets aside room for count more entries, on top of what other owners set aside: owners whose
    // events post at most one entry each from the audio thread (PostOnceWithoutWaiting) reserve
    // one per event on their set-up path, so that those posts never grow the list. Release gives
    // the room back; the storage itself is kept.
    void Reserve(int32_t count);
    void Release(int32_t count) noexcept;

private:
    YSmallVector<YEventBase*, 32> events;
    int32_t reserved = 0;
};

// The process's pending-event queue, run on the GUI thread by the GUI timer's tick. It exists
// from the first use until the library is unloaded.
YEventQueue& GetGlobalEventQueue();

// What a post that must not wait did (YEvent::PostOnceWithoutWaiting).
enum class YEventPostResult
{
    Posted,  // the payload was queued
    Skipped, // nobody listens, or a payload is pending already
    Busy,    // another thread held the global critical section: nothing was done
};

// A multicast event carrying payloads of type Payload. Subscribers are called at once on the
// firing thread (ExecuteImmediately) or later by a queue's owner (ExecuteLater, any thread).
// Subscribe, unsubscribe and destroy on the GUI thread; a subscription may carry a filter that
// decides which payloads it hears (see YKeyEvent).
// A subscription handed to a constructor that subscribes it to an event of the object it builds
// (a button's click): the subscriber that owns it and the function called with it and the payload.
// An empty subscription (no subscriber) subscribes nothing.
template <typename Payload>
struct YEventSubscription
{
    YEventSubscriber* subscriber = nullptr;
    void (*handler)(YEventSubscriber* subscriber, const Payload& payload) = nullptr;
};

template <YEventPayloadRecord Payload, typename Filter = YEventAcceptAll>
class YEvent : public YEventBase
{
public:
    // A subscription's callable lives inside its record: it must be trivially copyable (a lambda
    // capturing pointers and numbers, or a member function with its object) and this small.
    static constexpr size_t kCallableBytes = 32;

    YEvent() = default;
    ~YEvent() override;

    // Subscribes a member function of the subscriber, called as (subscriber->*method)(payload).
    // The plain form records it again on every call; the checking form does nothing when the
    // subscriber already subscribed the same method.
    template <typename Object, typename Method>
        requires std::derived_from<Object, YEventSubscriber> && std::is_member_function_pointer_v<Method> &&
                 std::invocable<Method, Object*, const Payload&>
    void Subscribe(Object* subscriber, Method method, const Filter& filter = Filter())
    {
        AddSubscription(subscriber, MakeMethodRecord(subscriber, method, filter), false);
    }
    template <typename Object, typename Method>
        requires std::derived_from<Object, YEventSubscriber> && std::is_member_function_pointer_v<Method> &&
                 std::invocable<Method, Object*, const Payload&>
    void SubscribeOnce(Object* subscriber, Method method, const Filter& filter = Filter())
    {
        AddSubscription(subscriber, MakeMethodRecord(subscriber, method, filter), true);
    }

    // Subscribes a callable on behalf of the subscriber, which owns the subscription: it ends
    // when the subscriber unsubscribes or is destroyed.
    template <typename Callable>
        requires(!std::is_member_function_pointer_v<std::decay_t<Callable>>) &&
                std::invocable<const std::decay_t<Callable>&, const Payload&>
    void Subscribe(YEventSubscriber* subscriber, Callable&& callable, const Filter& filter = Filter())
    {
        using Stored = std::decay_t<Callable>;
        static_assert(std::is_trivially_copyable_v<Stored> && std::is_trivially_destructible_v<Stored>,
                      "event callables must be trivially copyable (capture pointers and numbers only)");
        static_assert(sizeof(Stored) <= kCallableBytes && alignof(Stored) <= alignof(void*),
                      "event callables must fit their record");
        Record record;
        ::new (static_cast<void*>(record.callable)) Stored(std::forward<Callable>(callable));
        record.invoke = [](const unsigned char* storage, const Payload& payload) {
            (*std::launder(reinterpret_cast<const Stored*>(storage)))(payload);
        };
        record.filter = filter;
        AddSubscription(subscriber, record, false);
    }

    // Calls every subscriber now on this thread, in subscription order; answers true when at
    // least one call returned normally. A YException from a subscriber is swallowed, any other
    // exception logged; the remaining subscribers are called either way. Subscriptions must not
    // change on another thread meanwhile.
    bool ExecuteImmediately(const Payload& payload) { return Dispatch(payload, "YEvent::ExecuteImmediately"); }

    // Stores the payload (with the queue in its first field) and puts the event on the queue,
    // whose owner runs the subscribers later. Answers false, storing nothing, when the event has
    // no subscriber. Any thread.
    bool ExecuteLater(YEventQueue* queue, const Payload& payload);

    // The post of owners that notify at most once per queue run: queues the payload only when
    // the event has a subscriber and no pending payload. Never waits for the global critical
    // section (answers Busy instead), so the audio thread may call it; it allocates nothing
    // while the queue has room.
    YEventPostResult PostOnceWithoutWaiting(YEventQueue* queue, const Payload& payload);

    void ExecutePendingEvent() override;
    void DetachFromQueue() override;
    void RemoveSubscriber(YEventSubscriber* subscriber) override;

    // Snapshots for owners that post only when someone listens and nothing is pending yet; take
    // the global critical section around the test and the post to make them exact.
    bool HasSubscribers() const;
    int32_t GetSubscriptionCount() const;
    int32_t GetPendingCount() const;

protected:
    // One subscription. Plain data, so that dispatch can copy it before the call (the call may
    // remove it) and the lists move it bytewise.
    struct Record
    {
        YEventSubscriber* subscriber = nullptr;
        detail::YEventMethodId method;
        alignas(void*) unsigned char callable[kCallableBytes] = {};
        void (*invoke)(const unsigned char* callable, const Payload& payload) = nullptr;
        Filter filter{};
        uint32_t serial = 0; // grows with every subscription of this event: the records' order
    };
    static_assert(std::is_trivially_copyable_v<Filter>, "event filters must be plain data");
    static_assert(offsetof(Payload, queue) == 0, "a payload's queue field comes first");

    // True when a record satisfies the predicate; under the global critical section.
    template <typename Predicate>
    bool AnyRecord(Predicate&& predicate) const
    {
        detail::YGlobalSectionHold hold;
        for (const Record& record : records)
        {
            if (predicate(record))
                return true;
        }
        return false;
    }

private:
    template <typename Object, typename Method>
    static Record MakeMethodRecord(Object* subscriber, Method method, const Filter& filter)
    {
        struct Bound
        {
            Object* object;
            Method method;
        };
        static_assert(sizeof(Bound) <= kCallableBytes && alignof(Bound) <= alignof(void*));
        Record record;
        ::new (static_cast<void*>(record.callable)) Bound{subscriber, method};
        record.invoke = [](const unsigned char* storage, const Payload& payload) {
            const Bound& bound = *std::launder(reinterpret_cast<const Bound*>(storage));
            (bound.object->*bound.method)(payload);
        };
        record.method = detail::MakeEventMethodId<Object, Method>(method);
        record.filter = filter;
        return record;
    }

    void AddSubscription(YEventSubscriber* subscriber, Record record, bool checkExisting);
    bool Dispatch(Payload payload, const char* logName);

    // On the heap: most events (a parameter has six) never get a subscriber, and those that do
    // get theirs on set-up or GUI paths. The pending payload stays inline, so that posting from
    // the audio thread does not allocate.
    YSmallVector<Record, 0> records;
    YAlignedSmallVector<Payload, 1> pending;
    uint32_t nextSerial = 1;
};

// An event made on its first subscription, for owners of many events that mostly never get a
// subscriber (a parameter has six, and thousands of parameters have none): it holds a pointer
// until then. Without the event, firing and posting do what they do for an event without
// subscribers. Subscribe, unsubscribe and destroy on the GUI thread; fire and post from the
// threads YEvent allows (the audio thread reads the pointer without waiting).
template <YEventPayloadRecord Payload, typename Filter = YEventAcceptAll>
class YOnDemandEvent
{
public:
    using Event = YEvent<Payload, Filter>;

    YOnDemandEvent() = default;
    YOnDemandEvent(const YOnDemandEvent&) = delete;
    YOnDemandEvent& operator=(const YOnDemandEvent&) = delete;
    ~YOnDemandEvent() { delete event.load(std::memory_order_relaxed); }

    // The forms of YEvent::Subscribe and SubscribeOnce; the first one makes the event.
    template <typename... Arguments>
    void Subscribe(Arguments&&... arguments)
    {
        Make().Subscribe(std::forward<Arguments>(arguments)...);
    }
    template <typename... Arguments>
    void SubscribeOnce(Arguments&&... arguments)
    {
        Make().SubscribeOnce(std::forward<Arguments>(arguments)...);
    }

    bool ExecuteImmediately(const Payload& payload)
    {
        Event* made = Find();
        return made != nullptr && made->ExecuteImmediately(payload);
    }
    bool ExecuteLater(YEventQueue* queue, const Payload& payload)
    {
        Event* made = Find();
        return made != nullptr && made->ExecuteLater(queue, payload);
    }
    YEventPostResult PostOnceWithoutWaiting(YEventQueue* queue, const Payload& payload)
    {
        Event* made = Find();
        return made != nullptr ? made->PostOnceWithoutWaiting(queue, payload) : YEventPostResult::Skipped;
    }
    void RemoveSubscriber(YEventSubscriber* subscriber)
    {
        if (Event* made = Find())
            made->RemoveSubscriber(subscriber);
    }
    bool HasSubscribers() const
    {
        const Event* made = Find();
        return made != nullptr && made->HasSubscribers();
    }
    int32_t GetSubscriptionCount() const
    {
        const Event* made = Find();
        return made != nullptr ? made->GetSubscriptionCount() : 0;
    }
    int32_t GetPendingCount() const
    {
        const Event* made = Find();
        return made != nullptr ? made->GetPendingCount() : 0;
    }

    // The event once made; null before the first subscription.
    Event* Find() const noexcept { return event.load(std::memory_order_acquire); }

private:
    Event& Make()
    {
        if (Event* made = Find())
            return *made;
        auto* made = new Event();
        event.store(made, std::memory_order_release);
        return *made;
    }

    std::atomic<Event*> event{nullptr};
};

// ---------------------------------------------------------------------------------------------

template <YEventPayloadRecord Payload, typename Filter>
YEvent<Payload, Filter>::~YEvent()
{
    {
        detail::YGlobalSectionHold hold;
        if (ownerQueue != nullptr)
            ownerQueue->RemoveEvent(this);
        ownerQueue = nullptr;
        for (const Record& record : records)
            record.subscriber->RemoveEvent(this);
        records.Clear();
        pending.Clear();
    }
    // As a subscriber itself, ~YEventSubscriber leaves the events this event listens to.
}

template <YEventPayloadRecord Payload, typename Filter>
void YEvent<Payload, Filter>::AddSubscription(YEventSubscriber* subscriber, Record record, bool checkExisting)
{
    if (subscriber == nullptr)
        return;
    detail::YGlobalSectionHold hold;
    // The subscriber lists this event exactly while one of its subscriptions is here.
    bool listed = false;
    for (const Record& existing : records)
    {
        if (existing.subscriber == subscriber)
        {
            if (checkExisting && existing.method == record.method)
                return;
            listed = true;
        }
    }
    record.subscriber = subscriber;
    record.serial = nextSerial++;
    records.Add(record);
    if (listed)
        return;
    try
    {
        subscriber->AddEvent(this);
    }
    catch (...)
    {
        records.RemoveAt(records.Count() - 1);
        throw;
    }
}

template <YEventPayloadRecord Payload, typename Filter>
bool YEvent<Payload, Filter>::Dispatch(Payload payload, const char* logName)
{
    Filter::PreparePayload(payload);
    const int32_t count = records.Count();
    if (count == 0)
        return false;
    // Only the subscriptions present now are called. A call may unsubscribe itself or others; the
    // walk goes by serial numbers, so removals neither skip a remaining subscriber nor repeat one.
    const uint32_t lastSerial = records[count - 1].serial;
    bool anyReturned = false;
    int32_t index = 0;
    while (index < records.Count())
    {
        const Record record = records[index];
        if (record.serial > lastSerial)
            break;
        if (record.filter.Accepts(payload))
        {
            anyReturned |= GuardedCall(logName, false, [&] {
                record.invoke(record.callable, payload);
                return true;
            });
        }
        // The next record is the first whose serial follows this one; removals only move records
        // towards the front.
        index = index + 1 < records.Count() ? index + 1 : records.Count();
        while (index > 0 && records[index - 1].serial > record.serial)
            --index;
    }
    return anyReturned;
}

template <YEventPayloadRecord Payload, typename Filter>
bool YEvent<Payload, Filter>::ExecuteLater(YEventQueue* queue, const Payload& payload)
{
    if (queue == nullptr)
        return false;
    detail::YGlobalSectionHold hold;
    if (records.IsEmpty())
        return false;
    Payload stored = payload;
    stored.queue = queue;
    pending.Add(stored);
    try
    {
        queue->AddEvent(this);
    }
    catch (...)
    {
        pending.RemoveAt(pending.Count() - 1, true);
        throw;
    }
    ownerQueue = queue;
    return true;
}

template <YEventPayloadRecord Payload, typename Filter>
YEventPostResult YEvent<Payload, Filter>::PostOnceWithoutWaiting(YEventQueue* queue, const Payload& payload)
{
    if (queue == nullptr)
        return YEventPostResult::Skipped;
    if (!TryEnterGlobalCriticalSection())
        return YEventPostResult::Busy;
    struct Leave
    {
        ~Leave() { LeaveGlobalCriticalSection(); }
    } leave;
    if (records.IsEmpty() || !pending.IsEmpty())
        return YEventPostResult::Skipped;
    // Nested inside the hold taken above, ExecuteLater's own hold does not wait.
    return ExecuteLater(queue, payload) ? YEventPostResult::Posted : YEventPostResult::Skipped;
}

template <YEventPayloadRecord Payload, typename Filter>
void YEvent<Payload, Filter>::ExecutePendingEvent()
{
    Payload payload;
    {
        detail::YGlobalSectionHold hold;
        if (pending.IsEmpty())
            return;
        payload = pending[0];
        pending.RemoveAt(0, true);
        if (pending.IsEmpty())
        {
            // Run by its owner's code rather than by the queue, the payload's entry is still in
            // the queue: it goes now, so the queue never keeps an event that forgot it.
            if (ownerQueue != nullptr)
                ownerQueue->RemoveEvent(this);
            ownerQueue = nullptr;
        }
    }
    Dispatch(payload, "YEvent::ExecutePendingEvent");
}

template <YEventPayloadRecord Payload, typename Filter>
void YEvent<Payload, Filter>::DetachFromQueue()
{
    detail::YGlobalSectionHold hold;
    if (pending.IsEmpty())
        return;
    if (ownerQueue != nullptr)
        ownerQueue->RemoveEvent(this);
    ownerQueue = nullptr;
    pending.Clear();
}

template <YEventPayloadRecord Payload, typename Filter>
void YEvent<Payload, Filter>::RemoveSubscriber(YEventSubscriber* subscriber)
{
    detail::YGlobalSectionHold hold;
    bool removed = false;
    for (int32_t i = records.Count() - 1; i >= 0; --i)
    {
        if (records[i].subscriber == subscriber)
        {
            records.RemoveAt(i);
            removed = true;
        }
    }
    if (removed && subscriber != nullptr)
        subscriber->RemoveEvent(this);
}

template <YEventPayloadRecord Payload, typename Filter>
bool YEvent<Payload, Filter>::HasSubscribers() const
{
    detail::YGlobalSectionHold hold;
    return !records.IsEmpty();
}

template <YEventPayloadRecord Payload, typename Filter>
int32_t YEvent<Payload, Filter>::GetSubscriptionCount() const
{
    detail::YGlobalSectionHold hold;
    return records.Count();
}

template <YEventPayloadRecord Payload, typename Filter>
int32_t YEvent<Payload, Filter>::GetPendingCount() const
{
    detail::YGlobalSectionHold hold;
    return pending.Count();
}

} // namespace corvale

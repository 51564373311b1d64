#include "core/YException.h"
#include "core/threads/YGlobalCriticalSection.h"
#include "module/YEvent.h"
#include "support/YGlobalSectionHolder.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

struct Payload3
{
    YEventQueue* queue = nullptr;
    void* sender = nullptr;
    intptr_t value = 0;
};

using Event3 = YEvent<Payload3>;

// Records the payload values it hears.
class Listener : public YEventSubscriber
{
public:
    void OnEvent(const Payload3& payload) { heard.push_back(payload.value); }
    void OnOther(const Payload3& payload) { heard.push_back(1000 + payload.value); }

    std::vector<intptr_t> heard;
};

// The events and queues are shared with other threads only under the global critical section,
// which works while the shared resources are loaded; these tests switch it on.
class YEventTest : public testing::Test
{
protected:
    void SetUp() override
    {
        wasActive = IsGlobalCriticalSectionActive();
        SetGlobalCriticalSectionActive(true);
    }
    void TearDown() override { SetGlobalCriticalSectionActive(wasActive); }

    bool wasActive = false;
};

TEST_F(YEventTest, ExecuteLaterWithoutSubscribersQueuesNothing)
{
    YEventQueue queue;
    Event3 event;
    EXPECT_FALSE(event.ExecuteLater(&queue, {nullptr, nullptr, 1}));
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(event.GetPendingCount(), 0);
    Listener listener;
    event.Subscribe(&listener, &Listener::OnEvent);
    EXPECT_FALSE(event.ExecuteLater(nullptr, {nullptr, nullptr, 1}));
    EXPECT_EQ(event.GetPendingCount(), 0);
}

TEST_F(YEventTest, PostOnceWithoutWaitingQueuesOnePayloadAndNeverWaits)
{
    YEventQueue queue;
    Event3 event;
    EXPECT_EQ(event.PostOnceWithoutWaiting(&queue, {nullptr, nullptr, 1}), YEventPostResult::Skipped);
    Listener listener;
    event.Subscribe(&listener, &Listener::OnEvent);
    EXPECT_EQ(event.PostOnceWithoutWaiting(&queue, {nullptr, nullptr, 1}), YEventPostResult::Posted);
    EXPECT_EQ(event.PostOnceWithoutWaiting(&queue, {nullptr, nullptr, 2}), YEventPostResult::Skipped);
    EXPECT_EQ(event.GetPendingCount(), 1);

    queue.ExecutePending();
    // While another thread holds the section, the post does nothing and says so.
    test::YGlobalSectionHolder holder;
    EXPECT_EQ(event.PostOnceWithoutWaiting(&queue, {nullptr, nullptr, 3}), YEventPostResult::Busy);
    EXPECT_FALSE(TryEnterGlobalCriticalSection());
    holder.Release();
    EXPECT_EQ(listener.heard, (std::vector<intptr_t>{1}));
    EXPECT_EQ(event.PostOnceWithoutWaiting(&queue, {nullptr, nullptr, 4}), YEventPostResult::Posted);
}

TEST_F(YEventTest, QueuedPayloadsRunInOrderWithTheQueueInTheirFirstField)
{
    YEventQueue queue;
    Event3 event;
    std::vector<Payload3> received;
    YEventSubscriber owner;
    event.Subscribe(&owner, [&received](const Payload3& payload) { received.push_back(payload); });
    EXPECT_TRUE(event.ExecuteImmediately({nullptr, nullptr, 0}));
    EXPECT_EQ(received.at(0).queue, nullptr);
    received.clear();

    for (intptr_t value : {1, 2, 3})
        EXPECT_TRUE(event.ExecuteLater(&queue, {nullptr, &owner, value}));
    EXPECT_EQ(queue.GetCount(), 3);
    EXPECT_EQ(event.GetPendingCount(), 3);
    EXPECT_TRUE(received.empty());
    queue.ExecutePending();
    ASSERT_EQ(received.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(received[i].value, i + 1);
        EXPECT_EQ(received[i].queue, &queue);
        EXPECT_EQ(received[i].sender, &owner);
    }
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(event.GetPendingCount(), 0);
}

TEST_F(YEventTest, PayloadQueuedDuringARunWaitsForTheNextRun)
{
    YEventQueue queue;
    Event3 event;
    YEventSubscriber owner;
    std::vector<intptr_t> heard;
    struct Context
    {
        Event3* event;
        YEventQueue* queue;
        std::vector<intptr_t>* heard;
    } context{&event, &queue, &heard};
    event.Subscribe(&owner, [c = &context](const Payload3& payload) {
        c->heard->push_back(payload.value);
        if (payload.value < 3)
            c->event->ExecuteLater(c->queue, {nullptr, nullptr, payload.value + 1});
    });
    event.ExecuteLater(&queue, {nullptr, nullptr, 1});
    queue.ExecutePending();
    EXPECT_EQ(heard, (std::vector<intptr_t>{1}));
    queue.ExecutePending();
    EXPECT_EQ(heard, (std::vector<intptr_t>{1, 2}));
    queue.ExecutePending();
    queue.ExecutePending();
    EXPECT_EQ(heard, (std::vector<intptr_t>{1, 2, 3}));
}

TEST_F(YEventTest, PlainFormSubscribesTwiceAndCheckingFormOnce)
{
    Event3 event;
    Listener listener;
    event.Subscribe(&listener, &Listener::OnEvent);
    event.Subscribe(&listener, &Listener::OnEvent);
    event.SubscribeOnce(&listener, &Listener::OnEvent);
    event.SubscribeOnce(&listener, &Listener::OnOther);
    event.SubscribeOnce(&listener, &Listener::OnOther);
    EXPECT_EQ(event.GetSubscriptionCount(), 3);
    EXPECT_EQ(listener.GetSubscribedEventCount(), 1);
    EXPECT_TRUE(event.ExecuteImmediately({nullptr, nullptr, 5}));
    EXPECT_EQ(listener.heard, (std::vector<intptr_t>{5, 5, 1005}));

    // Another object's identical method is a different subscription.
    Listener second;
    event.SubscribeOnce(&second, &Listener::OnEvent);
    EXPECT_EQ(event.GetSubscriptionCount(), 4);
}

// A subscriber that leaves during dispatch, optionally taking another subscriber with it.
class Leaver : public YEventSubscriber
{
public:
    Event3* event = nullptr;
    YEventSubscriber* alsoRemove = nullptr;
    std::vector<int>* order = nullptr;
    int id = 0;

    void OnEvent(const Payload3&)
    {
        order->push_back(id);
        event->RemoveSubscriber(this);
        if (alsoRemove != nullptr)
            event->RemoveSubscriber(alsoRemove);
    }
};

TEST_F(YEventTest, UnsubscribingDuringDispatchSkipsNobodyElseAndIsNotCalledAgain)
{
    Event3 event;
    std::vector<int> order;
    Leaver first;
    Leaver third;
    Listener second;
    Listener fourth;
    first.event = &event;
    first.order = &order;
    first.id = 1;
    third.event = &event;
    third.order = &order;
    third.id = 3;
    third.alsoRemove = &fourth;
    event.Subscribe(&first, &Leaver::OnEvent);
    event.Subscribe(&second, [&order](const Payload3&) { order.push_back(2); });
    event.Subscribe(&third, &Leaver::OnEvent);
    event.Subscribe(&fourth, [&order](const Payload3&) { order.push_back(4); });
    // Subscribed during dispatch: heard from the next payload on.
    YEventSubscriber late;
    event.Subscribe(&second, [&](const Payload3&) {
        event.Subscribe(&late, [&order](const Payload3&) { order.push_back(9); });
    });

    EXPECT_TRUE(event.ExecuteImmediately({}));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(first.GetSubscribedEventCount(), 0);
    EXPECT_EQ(fourth.GetSubscribedEventCount(), 0);
    order.clear();
    event.ExecuteImmediately({});
    EXPECT_EQ(order, (std::vector<int>{2, 9}));
}

TEST_F(YEventTest, ExceptionsFromSubscribersStayInsideAndTheOthersStillRun)
{
    Event3 event;
    YEventSubscriber owner;
    int calls = 0;
    event.Subscribe(&owner, [](const Payload3&) { throw YException(YString::Literal("Subscriber failed.")); });
    event.Subscribe(&owner, [](const Payload3&) { throw std::runtime_error("unexpected"); });
    EXPECT_FALSE(event.ExecuteImmediately({}));
    event.Subscribe(&owner, [&calls](const Payload3&) { ++calls; });
    EXPECT_TRUE(event.ExecuteImmediately({}));
    EXPECT_EQ(calls, 1);

    YEventQueue queue;
    event.ExecuteLater(&queue, {});
    EXPECT_NO_THROW(queue.ExecutePending());
    EXPECT_EQ(calls, 2);
}

TEST_F(YEventTest, EitherSideMayBeDestroyedFirst)
{
    YEventQueue queue;
    auto* listener = new Listener;
    {
        Event3 event;
        event.Subscribe(listener, &Listener::OnEvent);
        EXPECT_EQ(listener->GetSubscribedEventCount(), 1);
        event.ExecuteLater(&queue, {nullptr, nullptr, 1});
        event.ExecuteLater(&queue, {nullptr, nullptr, 2});
        EXPECT_EQ(queue.GetCount(), 2);
    }
    // The destroyed event left the queue and the subscriber's list.
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(listener->GetSubscribedEventCount(), 0);
    queue.ExecutePending();

    Event3 event;
    Event3 other;
    event.Subscribe(listener, &Listener::OnEvent);
    event.Subscribe(listener, &Listener::OnOther);
    other.Subscribe(listener, &Listener::OnEvent);
    YEventSubscriber stays;
    event.Subscribe(&stays, [](const Payload3&) {});
    delete listener;
    EXPECT_EQ(event.GetSubscriptionCount(), 1);
    EXPECT_EQ(other.GetSubscriptionCount(), 0);
    EXPECT_TRUE(event.ExecuteImmediately({}));
}

// A subscriber of many events (a plug-in hears every parameter) lists each once however many of
// its subscriptions an event holds, and keeps an exact list as events go from anywhere in it,
// leave it and come back; destroyed, it leaves every event.
TEST_F(YEventTest, ASubscriberOfManyEventsListsEachOnceWhateverOrderTheyGoIn)
{
    constexpr int32_t kEvents = 64;
    auto* listener = new Listener;
    std::vector<std::unique_ptr<Event3>> events;
    for (int32_t i = 0; i < kEvents; ++i)
    {
        events.push_back(std::make_unique<Event3>());
        events.back()->Subscribe(listener, &Listener::OnEvent);
        events.back()->Subscribe(listener, &Listener::OnOther);
    }
    EXPECT_EQ(listener->GetSubscribedEventCount(), kEvents);
    events[10].reset();
    events[0].reset();
    events[kEvents - 1].reset();
    events[20]->RemoveSubscriber(listener);
    EXPECT_EQ(listener->GetSubscribedEventCount(), kEvents - 4);
    events[20]->Subscribe(listener, &Listener::OnEvent);
    events[20]->SubscribeOnce(listener, &Listener::OnOther);
    EXPECT_EQ(listener->GetSubscribedEventCount(), kEvents - 3);
    EXPECT_TRUE(events[20]->ExecuteImmediately({nullptr, nullptr, 7}));
    EXPECT_EQ(listener->heard, (std::vector<intptr_t>{7, 1007}));
    delete listener;
    for (const std::unique_ptr<Event3>& event : events)
    {
        if (event != nullptr)
        {
            EXPECT_EQ(event->GetSubscriptionCount(), 0);
        }
    }
}

// A subscriber makes its list of events with its first subscription: one that never subscribes
// (most parameters) allocates nothing to be made, left or destroyed; a copy of a subscribed one
// subscribes to nothing, and a subscriber that left everything subscribes again.
TEST_F(YEventTest, ASubscriberMakesItsListWithItsFirstSubscription)
{
    {
        test::YRealtimeChecker checker;
        {
            Listener idle;
            idle.UnsubscribeAll();
            test::YRealtimeChecker::YPause pause;
            EXPECT_EQ(idle.GetSubscribedEventCount(), 0);
        }
        EXPECT_EQ(checker.GetAllocationCount(), 0);
    }

    Event3 event;
    Event3 other;
    Listener listener;
    event.Subscribe(&listener, &Listener::OnEvent);
    EXPECT_TRUE(listener.IsSubscribedTo(&event));
    EXPECT_FALSE(listener.IsSubscribedTo(&other));
    {
        Listener copy(listener);
        EXPECT_EQ(copy.GetSubscribedEventCount(), 0);
        EXPECT_FALSE(copy.IsSubscribedTo(&event));
    }
    EXPECT_EQ(event.GetSubscriptionCount(), 1);
    listener.UnsubscribeAll();
    EXPECT_EQ(event.GetSubscriptionCount(), 0);
    EXPECT_EQ(listener.GetSubscribedEventCount(), 0);
    other.Subscribe(&listener, &Listener::OnOther);
    EXPECT_TRUE(other.ExecuteImmediately({nullptr, nullptr, 5}));
    EXPECT_FALSE(event.ExecuteImmediately({nullptr, nullptr, 6}));
    EXPECT_EQ(listener.heard, (std::vector<intptr_t>{1005}));
    EXPECT_EQ(listener.GetSubscribedEventCount(), 1);
}

TEST_F(YEventTest, APendingPayloadRunDirectlyLeavesTheQueue)
{
    Listener listener;
    auto queue = std::make_unique<YEventQueue>();
    {
        Event3 event;
        event.Subscribe(&listener, &Listener::OnEvent);
        event.ExecuteLater(queue.get(), {nullptr, nullptr, 7});
        event.ExecutePendingEvent();
        EXPECT_EQ(queue->GetCount(), 0);
        EXPECT_EQ(event.GetPendingCount(), 0);
    }
    // The event is gone: the queue's run and its destruction touch nothing of it.
    queue->ExecutePending();
    queue.reset();
    EXPECT_EQ(listener.heard, std::vector<intptr_t>{7});
}

TEST_F(YEventTest, DetachAndQueueDestructionDropPendingPayloadsWithoutCalls)
{
    Event3 event;
    Listener listener;
    event.Subscribe(&listener, &Listener::OnEvent);
    YEventQueue queue;
    event.ExecuteLater(&queue, {nullptr, nullptr, 1});
    event.ExecuteLater(&queue, {nullptr, nullptr, 2});
    event.DetachFromQueue();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(event.GetPendingCount(), 0);
    queue.ExecutePending();
    EXPECT_TRUE(listener.heard.empty());

    {
        YEventQueue shortLived;
        event.ExecuteLater(&shortLived, {nullptr, nullptr, 3});
    }
    // The event no longer refers to the queue that is gone; destroying it later is safe.
    EXPECT_EQ(event.GetPendingCount(), 0);
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(YEventTest, WorkerThreadsDeliverThroughTheGlobalQueueInTheirOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    Event3 event;
    std::vector<std::vector<intptr_t>> heardBySender(kThreads);
    YEventSubscriber owner;
    event.Subscribe(&owner, [&heardBySender](const Payload3& payload) {
        heardBySender[reinterpret_cast<intptr_t>(payload.sender)].push_back(payload.value);
    });
    YEventQueue& global = GetGlobalEventQueue();
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (intptr_t t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&event, &global, &finished, t] {
            for (intptr_t i = 0; i < kPerThread; ++i)
                event.ExecuteLater(&global, {nullptr, reinterpret_cast<void*>(t), i});
            ++finished;
        });
    }
    // This thread plays the GUI timer while the others post.
    while (finished.load() < kThreads)
        global.ExecutePending();
    for (auto& thread : threads)
        thread.join();
    global.ExecutePending();
    EXPECT_EQ(global.GetCount(), 0);
    for (int t = 0; t < kThreads; ++t)
    {
        SCOPED_TRACE(t);
        ASSERT_EQ(heardBySender[t].size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_EQ(heardBySender[t][i], i);
    }
}

// A parameter's late-change event: the audio thread posts without waiting while the GUI thread
// runs the payloads and takes them off the event. Every post that says Posted is heard once, and
// the posts neither wait nor allocate (the thread checker sees the two threads share the pending
// payload).
TEST_F(YEventTest, PostsWithoutWaitingFromAnAudioThreadMeetTheGuiThreadsRuns)
{
    // Posts that meet the section busy or a payload still pending do nothing: the audio thread
    // goes on until this many were queued, after each post that queued nothing waiting (not
    // counted by the checker) until the GUI thread has run once more, which takes the payload.
    constexpr int kPosted = 500;
    Event3 event;
    std::atomic<int> heard{0};
    YEventSubscriber owner;
    event.Subscribe(&owner, [&heard](const Payload3&) { heard.fetch_add(1, std::memory_order_relaxed); });
    YEventQueue& global = GetGlobalEventQueue();
    global.Reserve(1);
    std::atomic<bool> finished{false};
    std::atomic<int> runs{0};
    int posted = 0;
    bool clean = false;
    std::thread audio([&] {
        test::YRealtimeChecker checker;
        for (intptr_t i = 0; posted < kPosted; ++i)
        {
            const int runsBefore = runs.load();
            if (event.PostOnceWithoutWaiting(&global, {nullptr, nullptr, i}) == YEventPostResult::Posted)
            {
                ++posted;
                continue;
            }
            const test::YRealtimeChecker::YPause pause;
            runs.wait(runsBefore);
        }
        clean = checker.IsClean();
        finished.store(true);
    });
    while (!finished.load())
    {
        global.ExecutePending();
        runs.fetch_add(1);
        runs.notify_all();
        std::this_thread::yield();
    }
    audio.join();
    global.ExecutePending();
    global.Release(1);
    EXPECT_TRUE(clean);
    EXPECT_EQ(posted, kPosted);
    EXPECT_EQ(heard.load(), posted);
    EXPECT_EQ(event.GetPendingCount(), 0);
}

// Before its first subscription an on-demand event holds nothing: firing, posting and unsubscribing
// do nothing and allocate nothing (the audio thread fires a parameter's events); afterwards it is
// the event, queue entries and both orders of destruction included.
TEST_F(YEventTest, AnOnDemandEventIsMadeByItsFirstSubscriptionAndOtherwiseSilent)
{
    YEventQueue queue;
    Listener listener;
    {
        YOnDemandEvent<Payload3> event;
        {
            test::YRealtimeChecker checker;
            EXPECT_FALSE(event.ExecuteImmediately({nullptr, nullptr, 1}));
            EXPECT_EQ(event.PostOnceWithoutWaiting(&queue, {nullptr, nullptr, 1}), YEventPostResult::Skipped);
            EXPECT_FALSE(event.ExecuteLater(&queue, {nullptr, nullptr, 1}));
            event.RemoveSubscriber(&listener);
            EXPECT_FALSE(event.HasSubscribers());
            EXPECT_EQ(event.GetSubscriptionCount(), 0);
            EXPECT_EQ(event.GetPendingCount(), 0);
            EXPECT_REALTIME_CLEAN(checker);
        }
        EXPECT_EQ(event.Find(), nullptr);
        EXPECT_EQ(queue.GetCount(), 0);

        event.Subscribe(&listener, &Listener::OnEvent);
        event.SubscribeOnce(&listener, &Listener::OnEvent);
        event.Subscribe(&listener, [&listener](const Payload3& payload) { listener.heard.push_back(-payload.value); });
        ASSERT_NE(event.Find(), nullptr);
        EXPECT_EQ(event.GetSubscriptionCount(), 2);
        EXPECT_EQ(listener.GetSubscribedEventCount(), 1);
        EXPECT_TRUE(event.ExecuteImmediately({nullptr, nullptr, 2}));
        EXPECT_EQ(event.PostOnceWithoutWaiting(&queue, {nullptr, nullptr, 3}), YEventPostResult::Posted);
        EXPECT_EQ(event.GetPendingCount(), 1);
        queue.ExecutePending();
        EXPECT_EQ(listener.heard, (std::vector<intptr_t>{2, -2, 3, -3}));
        EXPECT_TRUE(event.ExecuteLater(&queue, {nullptr, nullptr, 4}));
    }
    // The holder took its event with it: off the queue and off the subscriber's list.
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(listener.GetSubscribedEventCount(), 0);

    YOnDemandEvent<Payload3> event;
    {
        Listener leaving;
        event.Subscribe(&leaving, &Listener::OnEvent);
        event.Subscribe(&listener, &Listener::OnOther);
    }
    EXPECT_EQ(event.GetSubscriptionCount(), 1);
    event.RemoveSubscriber(&listener);
    EXPECT_FALSE(event.HasSubscribers());
    EXPECT_EQ(listener.GetSubscribedEventCount(), 0);
}

} // namespace
} // namespace corvale

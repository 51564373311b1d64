/*
 * Checks how key subscriptions are matched and delivered. A subscription pairs a callback with a
 * filter of key, modifiers, an exact-or-at-least flag and kind; ExecuteLaterForKey queues a
 * payload when a filter accepts it, and the callbacks run when the queue executes its pending
 * entries. MatchesKeyUp answers the matching question at once, queues nothing and compares the
 * flags more strictly. The fixture supplies the event, owner and queue, and keeps the global
 * critical section switched on during a test.
 */
#include "module/YKeyEvent.h"

#include "core/threads/YGlobalCriticalSection.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace key_event_test
{

// Modifier keys sit in the high four bits and the left mouse button in the low four, so flags
// combine with a bitwise or: Ctrl with the button held is 0x11.
constexpr uint8_t kCtrl = 0x10;
constexpr uint8_t kAlt = 0x20;
constexpr uint8_t kShift = 0x40;
constexpr uint8_t kLeftButton = 0x01;
constexpr uint8_t kAfterControls = 0;
constexpr uint8_t kBeforeControls = 1;

class YKeyEventTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before it is changed, so that TearDown puts back whatever state the process had.
        wasActive = IsGlobalCriticalSectionActive();
        SetGlobalCriticalSectionActive(true);
    }
    void TearDown() override { SetGlobalCriticalSectionActive(wasActive); }

    static YKeyEventPayload Key(int32_t key, uint8_t modifiers, uint8_t kind = kAfterControls)
    {
        return YKeyEventPayload{nullptr, nullptr, key, modifiers, 0, kind};
    }

    bool wasActive = false;
    // Members are destroyed in reverse order, the queue first, so the event outlives both the
    // owner and the queue.
    YKeyEvent event;
    YEventSubscriber owner;
    YEventQueue queue;
};

TEST_F(YKeyEventTest, SubscriptionsMatchKeyKindAndModifiersExactlyOrAtLeast)
{
    int withAnyCtrl = 0;
    int withCtrlOnly = 0;
    // The third filter field decides how extra modifiers count: true accepts Ctrl plus others,
    // false wants Ctrl alone. Ctrl with Shift, 0x50, therefore reaches the first callback and not
    // the second.
    event.Subscribe(
        &owner, [&withAnyCtrl](const YKeyEventPayload&) { ++withAnyCtrl; },
        YKeyEventFilter{'S', kCtrl, true, kAfterControls});
    event.Subscribe(
        &owner, [&withCtrlOnly](const YKeyEventPayload&) { ++withCtrlOnly; },
        YKeyEventFilter{'S', kCtrl, false, kAfterControls});
    struct Case
    {
        int32_t key;
        uint8_t flags;
        uint8_t kind;
        bool queued;
        int anyCtrl;
        int ctrlOnly;
    };
    const Case cases[] = {
        {'S', kCtrl, kAfterControls, true, 1, 1},
        {'S', kCtrl | kLeftButton, kAfterControls, true, 1, 1}, // a held mouse button takes no part
        {'S', kCtrl | kShift, kAfterControls, true, 1, 0},
        {'S', kCtrl | kAlt | kShift, kAfterControls, true, 1, 0},
        {'S', kShift, kAfterControls, false, 0, 0},
        {'S', 0, kAfterControls, false, 0, 0},
        {'S', kCtrl, kBeforeControls, false, 0, 0}, // the other kind
        {'A', kCtrl, kAfterControls, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << char(c.key) << " flags " << int(c.flags) << " kind " << int(c.kind));
        // The counters restart for each case while the subscriptions stay. One queued entry serves
        // both of them, so the pending count is 1 even where both callbacks run.
        withAnyCtrl = 0;
        withCtrlOnly = 0;
        EXPECT_EQ(event.ExecuteLaterForKey(&queue, Key(c.key, c.flags, c.kind)), c.queued);
        EXPECT_EQ(event.GetPendingCount(), c.queued ? 1 : 0);
        queue.ExecutePending();
        EXPECT_EQ(withAnyCtrl, c.anyCtrl);
        EXPECT_EQ(withCtrlOnly, c.ctrlOnly);
    }
}

TEST_F(YKeyEventTest, AKeyNoRecordMatchesIsNotQueuedEvenWhenTheKeyCodeIsSubscribed)
{
    int calls = 0;
    event.Subscribe(
        &owner, [&calls](const YKeyEventPayload&) { ++calls; }, YKeyEventFilter{'S', kCtrl, false, 0});
    // The same key with other modifiers, and the plain ExecuteLater, queue nothing.
    EXPECT_FALSE(event.ExecuteLaterForKey(&queue, Key('S', kAlt)));
    EXPECT_FALSE(event.ExecuteLater(&queue, Key('S', 0)));
    EXPECT_EQ(event.GetPendingCount(), 0);
    EXPECT_EQ(queue.GetCount(), 0);
    // An event without subscriptions has nothing to match, so it refuses the key as well.
    YKeyEvent empty;
    EXPECT_FALSE(empty.ExecuteLaterForKey(&queue, Key('S', kCtrl)));
    queue.ExecutePending();
    EXPECT_EQ(calls, 0);
}

TEST_F(YKeyEventTest, TwoKeysBeforeTheRunArriveOldestFirstWithControlAndExtraData)
{
    std::vector<YKeyEventPayload> seen;
    event.Subscribe(
        &owner, [&seen](const YKeyEventPayload& payload) { seen.push_back(payload); },
        YKeyEventFilter{'Z', kCtrl, true, 0});
    YEventSubscriber control;
    YKeyEventPayload first{nullptr, &control, 'Z', kCtrl | kLeftButton, 0x1122334455667788u, 0};
    YKeyEventPayload second{nullptr, &control, 'Z', kCtrl | kShift, 7, 0};
    EXPECT_TRUE(event.ExecuteLaterForKey(&queue, first));
    EXPECT_TRUE(event.ExecuteLaterForKey(&queue, second));
    EXPECT_EQ(event.GetPendingCount(), 2);
    queue.ExecutePending();
    ASSERT_EQ(seen.size(), 2u);
    // The payloads went in with a null queue; the delivered one names the queue that ran it.
    EXPECT_EQ(seen[0].queue, &queue);
    EXPECT_EQ(seen[0].control, &control);
    EXPECT_EQ(seen[0].modifierFlags, kCtrl); // the mouse button cleared
    EXPECT_EQ(seen[0].extraData, 0x1122334455667788u);
    EXPECT_EQ(seen[1].modifierFlags, kCtrl | kShift);
    EXPECT_EQ(seen[1].extraData, 7u);
}

TEST_F(YKeyEventTest, AKeyUpMatchesOnAllEightBitsWithoutQueuing)
{
    event.Subscribe(
        &owner, [](const YKeyEventPayload&) {}, YKeyEventFilter{'S', kCtrl, false, kAfterControls});
    // The filter's 0x10 is compared with the whole byte here, so 0x11 differs, although
    // ExecuteLaterForKey would have cleared the button bit first.
    EXPECT_TRUE(event.MatchesKeyUp('S', kCtrl, kAfterControls));
    EXPECT_FALSE(event.MatchesKeyUp('S', kCtrl | kLeftButton, kAfterControls)); // buttons count here
    EXPECT_FALSE(event.MatchesKeyUp('S', kCtrl, kBeforeControls));
    EXPECT_FALSE(event.MatchesKeyUp('T', kCtrl, kAfterControls));
    EXPECT_EQ(event.GetPendingCount(), 0);
}

} // namespace key_event_test
} // namespace corvale

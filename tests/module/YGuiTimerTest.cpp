/*
 * Drives GUI timers and the global event queue by hand: each test moves a fake clock forward and
 * calls RunGuiTick, which runs the due timers and then the deferred events. Counters and a shared
 * log show which callbacks ran and in what order. The clock stands still between calls to Advance,
 * so due times can be checked to the millisecond.
 */
#include "core/YErrorReporting.h"
#include "module/YEvent.h"
#include "module/YGuiTimer.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace corvale
{
namespace gui_timer_test
{
namespace
{

using test::FakeClock;

class CountingTimer final : public YGuiTimer
{
public:
    explicit CountingTimer(std::vector<std::string>* log = nullptr, const char* name = "") : log(log), name(name) {}

    std::function<void()> action;
    int32_t calls = 0;

private:
    void OnTimer() override
    {
        // Counted before the action runs, so a call whose action throws still shows in calls.
        ++calls;
        if (log != nullptr)
            log->push_back(name);
        // An empty std::function throws when called, and most timers here have no action.
        if (action)
            action();
    }

    std::vector<std::string>* log;
    const char* name;
};

struct TickPayload
{
    // Stays the first field: a payload run from a queue carries that queue there.
    YEventQueue* queue = nullptr;
    int32_t value = 0;
};

class Listener final : public YEventSubscriber
{
};

TEST(YGuiTimerTest, TimersRunWhenTheirIntervalHasPassed)
{
    FakeClock clock;
    CountingTimer fast;
    CountingTimer slow;
    fast.StartTimer(100);
    slow.StartTimer(1000);
    EXPECT_TRUE(fast.IsTimerRunning());

    struct Step
    {
        int64_t advance;
        int32_t fastCalls;
        int32_t slowCalls;
    };
    // A late tick runs a timer once, and its next call is one interval after that tick.
    for (const Step& step : {Step{99, 0, 0}, Step{1, 1, 0}, Step{50, 1, 0}, Step{400, 2, 0}, Step{99, 2, 0},
                             Step{1, 3, 0}, Step{350, 4, 1}})
    {
        clock.Advance(step.advance);
        RunGuiTick();
        EXPECT_EQ(fast.calls, step.fastCalls) << "at " << clock.now;
        EXPECT_EQ(slow.calls, step.slowCalls) << "at " << clock.now;
    }

    fast.StopTimer();
    EXPECT_FALSE(fast.IsTimerRunning());
    // Five of the slow timer's intervals pass, yet the single tick runs it once, taking it from 1
    // to 2.
    clock.Advance(5000);
    RunGuiTick();
    EXPECT_EQ(fast.calls, 4);
    EXPECT_EQ(slow.calls, 2);
}

TEST(YGuiTimerTest, ATimerStoppedByAnEarlierCallbackDoesNotRun)
{
    FakeClock clock;
    std::vector<std::string> log;
    CountingTimer first(&log, "first");
    CountingTimer second(&log, "second");
    CountingTimer third(&log, "third");
    first.StartTimer(10);
    second.StartTimer(10);
    // Started from a callback, the third timer waits for a later tick.
    first.action = [&] {
        // Both timers are due at 10, so the second is stopped after it fell due but before its
        // turn in the same tick.
        second.StopTimer();
        // The first timer runs again at 20; without this check it would start the third anew
        // instead of letting it run, due since 11.
        if (!third.IsTimerRunning())
            third.StartTimer(1);
    };
    clock.Advance(10);
    RunGuiTick();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    clock.Advance(10);
    RunGuiTick();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "third"}));
}

TEST(YGuiTimerTest, TickRunsDeferredEventsAfterTheTimersAndNothingUnderAMessageBox)
{
    FakeClock clock;
    std::vector<std::string> log;
    CountingTimer timer(&log, "timer");
    timer.StartTimer(1);
    YEvent<TickPayload> event;
    Listener listener;
    event.Subscribe(&listener, [&log](const TickPayload&) { log.push_back("event"); });
    ASSERT_TRUE(event.ExecuteLater(&GetGlobalEventQueue(), {}));
    clock.Advance(1);

    MessageBoxOpen.store(true);
    RunGuiTick();
    EXPECT_TRUE(log.empty());
    MessageBoxOpen.store(false);

    // The clock has not moved since the blocked tick, so the timer and the queued payload were
    // held back, not lost.
    RunGuiTick();
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "event"}));
}

TEST(YGuiTimerTest, AThrowingTimerDoesNotStopTheTick)
{
    FakeClock clock;
    CountingTimer failing;
    CountingTimer healthy;
    failing.action = [] { throw YException(YString::Literal("broken"), kErrorGeneral); };
    failing.StartTimer(5);
    healthy.StartTimer(5);
    clock.Advance(5);
    RunGuiTick();
    EXPECT_EQ(failing.calls, 1);
    EXPECT_EQ(healthy.calls, 1);
}

TEST(YGuiTimerTest, TheWaitForTheNextTimerIsTheEarliestDueTime)
{
    FakeClock clock;
    // With no timer running the wait is -1, which differs from 0, due now. A timer left running
    // elsewhere in the process would break this.
    EXPECT_EQ(GetMillisecondsToNextGuiTimer(), -1);
    CountingTimer slow;
    CountingTimer fast;
    slow.StartTimer(300);
    fast.StartTimer(40);
    EXPECT_EQ(GetMillisecondsToNextGuiTimer(), 40);
    clock.Advance(25);
    EXPECT_EQ(GetMillisecondsToNextGuiTimer(), 15);
    clock.Advance(100); // overdue: due now, never below 0
    EXPECT_EQ(GetMillisecondsToNextGuiTimer(), 0);
    fast.StopTimer();
    // No tick ran, so the due times still count from the start: at 125 the slow timer has 300 -
    // 125 = 175 left.
    EXPECT_EQ(GetMillisecondsToNextGuiTimer(), 175);
}

} // namespace
} // namespace gui_timer_test
} // namespace corvale

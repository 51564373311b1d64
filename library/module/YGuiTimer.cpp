#include "module/YGuiTimer.h"

#include "core/containers/YArray.h"
#include "core/threads/YCriticalSection.h"
#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "module/YEvent.h"
#include "platform/MonotonicClock.h"

namespace corvale
{
namespace
{

// The running timers in start order. Guarded so that a timer started from another thread during
// set-up cannot tear the list, though timers normally live on the GUI thread.
struct YTimerList
{
    YCriticalSection lock;
    YArray<YGuiTimer*> timers;
    // Counts the timers stopped: a tick whose due timers saw no stop since it took them calls
    // them without looking each up in the list again.
    uint32_t stops = 0;
};

// Due timers a tick keeps without the heap: every timer of a hundred plug-in instances (two each)
// and their editors.
constexpr int32_t kDueRoom = 256;

YTimerList& GetTimerList()
{
    static YTimerList list;
    return list;
}

} // namespace

YGuiTimer::~YGuiTimer() { StopTimer(); }

void YGuiTimer::StartTimer(int32_t interval)
{
    YTimerList& list = GetTimerList();
    YScopedLock hold(list.lock);
    intervalMilliseconds = interval < 1 ? 1 : interval;
    dueMilliseconds = platform::GetMonotonicMilliseconds() + intervalMilliseconds;
    if (list.timers.IndexOf(this) < 0)
        list.timers.Add(this);
}

void YGuiTimer::StopTimer() noexcept
{
    YTimerList& list = GetTimerList();
    list.lock.Lock(true, true, false);
    const int32_t index = list.timers.IndexOf(this);
    if (index >= 0)
    {
        list.timers.RemoveAt(index);
        ++list.stops;
    }
    list.lock.Unlock(true);
}

bool YGuiTimer::IsTimerRunning() const noexcept
{
    YTimerList& list = GetTimerList();
    list.lock.Lock(true, true, false);
    const bool running = list.timers.IndexOf(const_cast<YGuiTimer*>(this)) >= 0;
    list.lock.Unlock(true);
    return running;
}

void RunGuiTick()
{
    if (MessageBoxOpen.load())
        return;
    YTimerList& list = GetTimerList();
    const int64_t now = platform::GetMonotonicMilliseconds();
    // The due timers are taken first, so that timers started by a callback wait for the next
    // tick; each is checked again before its call because an earlier callback may have stopped it.
    YArray<YGuiTimer*, kDueRoom> due;
    uint32_t stops = 0;
    {
        YScopedLock hold(list.lock);
        for (YGuiTimer* timer : list.timers)
        {
            if (now >= timer->dueMilliseconds)
                due.Add(timer);
        }
        stops = list.stops;
    }
    for (YGuiTimer* timer : due)
    {
        {
            YScopedLock hold(list.lock);
            // Only a stop since the list was read can have taken the timer away (or destroyed it).
            if (list.stops != stops && list.timers.IndexOf(timer) < 0)
                continue;
            timer->dueMilliseconds = now + timer->intervalMilliseconds;
        }
        GuardedCall("YGuiTimer::OnTimer", [timer] { timer->OnTimer(); });
    }
    GetGlobalEventQueue().ExecutePending();
}

int32_t GetMillisecondsToNextGuiTimer() noexcept
{
    YTimerList& list = GetTimerList();
    list.lock.Lock(true, true, false);
    int64_t earliest = -1;
    for (const YGuiTimer* timer : list.timers)
    {
        if (earliest < 0 || timer->dueMilliseconds < earliest)
            earliest = timer->dueMilliseconds;
    }
    list.lock.Unlock(true);
    if (earliest < 0)
        return -1;
    const int64_t wait = earliest - platform::GetMonotonicMilliseconds();
    return wait <= 0 ? 0 : int32_t(wait > 0x7fffffff ? 0x7fffffff : wait);
}

} // namespace corvale

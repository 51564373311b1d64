#pragma once

#include <cstdint>

namespace corvale
{

// A periodic task of the GUI thread: the host interface's gesture timer, the editor's update
// pass. RunGuiTick calls OnTimer once a tick whenever the interval has passed on the monotonic
// clock; a tick that comes late runs it once, not once per missed interval. Start, stop and
// destroy on the GUI thread; a timer may stop itself or others from OnTimer.
class YGuiTimer
{
public:
    YGuiTimer() = default;
    YGuiTimer(const YGuiTimer&) = delete;
    YGuiTimer& operator=(const YGuiTimer&) = delete;
    // Stops the timer.
    virtual ~YGuiTimer();

    // Starts (or restarts) the timer: first due one interval from now. An interval below 1 ms
    // counts as 1 ms.
    void StartTimer(int32_t intervalMilliseconds);
    void StopTimer() noexcept;
    bool IsTimerRunning() const noexcept;
    int32_t GetTimerInterval() const noexcept { return intervalMilliseconds; }

protected:
    // The periodic work; an exception leaving it is handled by the tick's guard.
    virtual void OnTimer() = 0;

private:
    friend void RunGuiTick();
    friend int32_t GetMillisecondsToNextGuiTimer() noexcept;

    int32_t intervalMilliseconds = 0;
    int64_t dueMilliseconds = 0;
};

// One tick of the GUI thread: runs every due timer, oldest start first, then the events pending
// on the global event queue. Nothing runs while a warning message box is open, so that no queued
// work happens under the modal box. The host adapters and the editor drive it; tests call it to
// pump timers and deferred events. GUI thread only.
void RunGuiTick();
// The milliseconds until the earliest running timer is due (0: one is due now; -1: none runs), so
// that a loop can sleep until then.
int32_t GetMillisecondsToNextGuiTimer() noexcept;

} // namespace corvale

/*
 * Restarts the GUI timer on request and turns each tick into an event naming the timer.
 */
#include "gui/windows/YTimer.h"

namespace corvale
{

YTimer::~YTimer() = default;

void YTimer::Start(int32_t periodMilliseconds)
{
    StopTimer();
    StartTimer(periodMilliseconds);
}

void YTimer::OnTimer()
{
    YTimerPayload payload;
    payload.timer = this;
    event.ExecuteImmediately(payload);
}

} // namespace corvale

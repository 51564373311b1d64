#pragma once

#include "module/YEvent.h"
#include "module/YGuiTimer.h"

#include <cstdint>

namespace corvale
{

class YTimer;

// What a timer's event carries: the timer that ticked.
struct YTimerPayload
{
    YEventQueue* queue = nullptr;
    YTimer* timer = nullptr;
};

// The controls' timer: a GUI-thread timer whose tick fires its event at once, so that any number
// of subscribers share one timer. Idle until started; destroying it stops it. GUI thread only.
class YTimer : public YGuiTimer
{
public:
    YTimer() = default;
    ~YTimer() override;

    // (Re)starts the timer with the period in milliseconds, stopping a running one first.
    void Start(int32_t periodMilliseconds);
    void Stop() noexcept { StopTimer(); }

    YEvent<YTimerPayload>& GetEvent() noexcept { return event; }

protected:
    // The tick: fires the event at once; its subscribers run now.
    void OnTimer() override;

private:
    YEvent<YTimerPayload> event;
};

} // namespace corvale

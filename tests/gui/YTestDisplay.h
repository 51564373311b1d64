#pragma once

#include "platform/MonotonicClock.h"
#include "platform/x11/XDisplay.h"

#include <cstdint>
#include <functional>
#include <string>

namespace corvale::test
{

// Opens the test run's X connection once and keeps it to the end: Mesa keeps a few blocks of its
// driver for good whenever the last connection closes. Answers whether the display could be
// opened, with the reason when not.
inline bool KeepTestDisplay(std::string& reason)
{
    static const bool open = platform::AcquireDisplay(&reason);
    return open;
}

// Flushes the display and runs one step of the caller's GUI work until the condition holds,
// waiting for the display between steps, at most timeout milliseconds; answers whether the
// condition came to hold.
inline bool PumpDisplayUntil(const std::function<bool()>& condition, const std::function<void()>& step,
                             int64_t timeout = 2000)
{
    const int64_t end = platform::GetMonotonicMilliseconds() + timeout;
    while (!condition())
    {
        if (platform::GetMonotonicMilliseconds() > end)
            return false;
        platform::SyncDisplay();
        step();
        if (!condition())
            platform::WaitForGuiWork(5);
    }
    return true;
}

} // namespace corvale::test

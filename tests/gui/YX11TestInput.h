#pragma once

// The X11 tests' shared pump and XTest click. Include it after every other header: Xlib's macros
// (None, Bool, Status) would rename their names.

#include "gui/windows/YWindows.h"
#include "gui/windows/YX11WindowSystem.h"
#include "platform/MonotonicClock.h"
#include "platform/x11/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <functional>

namespace corvale::test
{

// Pumps the service (and ticks the hub when asked) until the condition holds, at most two
// seconds; answers whether it came to hold.
inline bool PumpX11Until(YX11WindowSystem& service, const std::function<bool()>& condition, bool tick)
{
    const int64_t end = platform::GetMonotonicMilliseconds() + 2000;
    while (!condition())
    {
        if (platform::GetMonotonicMilliseconds() > end)
            return false;
        platform::SyncDisplay();
        service.ProcessPendingMessages(0);
        if (tick)
            YWindows::Get()->OnTimer();
        if (!condition())
            platform::WaitForGuiWork(5);
    }
    return true;
}

// A left click through XTest at a point of the screen.
inline void ClickX11At(int32_t x, int32_t y)
{
    Display* display = static_cast<Display*>(platform::GetNativeDisplay());
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

} // namespace corvale::test

#pragma once

// What the screenshot tools share: the window the editor opened last, and a one-time GUI timer
// that runs a task from inside whatever loop runs the GUI's timers (a modal window's own), so that
// a modal window can be saved and closed while it shows. GUI thread.

#include "gui/controls/YControl.h"
#include "gui/windows/YWindows.h"
#include "module/YGuiTimer.h"

#include <functional>
#include <utility>

namespace corvale::tools
{

// The window opened last (the popup or dialog that just showed), or null when it is the editor.
inline YControl* NewestWindow(YControl& editor)
{
    YWindows* hub = YWindows::Get();
    if (hub == nullptr || hub->GetWindows().Count() == 0)
        return nullptr;
    YControl* newest = YControl::OfClient(hub->GetWindows()[hub->GetWindows().Count() - 1]);
    return newest != &editor ? newest : nullptr;
}

// Runs once, a moment after it starts, from inside whatever loop runs the GUI's timers then.
class OneShot final : public YGuiTimer
{
public:
    explicit OneShot(std::function<void()> task) : task(std::move(task)) { StartTimer(300); }
    void OnTimer() override
    {
        StopTimer();
        task();
    }

private:
    std::function<void()> task;
};

} // namespace corvale::tools

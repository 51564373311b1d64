#pragma once

#include "module/YModule.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YLook;

// The GUI module as the windows and controls know it: the module their windows hang from (its
// root control), the look of its windows that were given none of their own, and the fitting of a
// plug-in window to the screen. The GUI module (YWindowsModule) implements it. GUI thread.
class YGuiModule : public YModule
{
public:
    // Null before the GUI started and after it closed.
    virtual YControl* GetRootControl() const noexcept = 0;
    // The look of its style; null while it has none.
    virtual YLook* GetLook() const noexcept = 0;
    // Whether the module's new plug-in windows are fitted to the screen when they are placed for
    // a host.
    virtual bool GetFitsWindowsToScreen() const noexcept = 0;
    // Shrinks the module's style until the window plus the margin fits the primary work area;
    // true when it fits (see YWindowsModule).
    virtual bool EnsureWindowFitsTheScreen(YControl* window, bool save, int32_t marginX, int32_t marginY) = 0;
};

} // namespace corvale

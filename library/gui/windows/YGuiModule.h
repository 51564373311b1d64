#pragma once

#include "module/YModule.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YStyle;

// The GUI module as the windows and controls know it: the module their windows hang from (its
// root control), the style of its windows that have none of their own, and the fitting of a
// plug-in window to the screen. The GUI module (YWindowsModule) implements it. GUI thread.
class YGuiModule : public YModule
{
public:
    // Null before the GUI started and after it closed.
    virtual YControl* GetRootControl() const noexcept = 0;
    virtual YStyle* GetStyle() const noexcept = 0;
    // Whether the module's new plug-in windows are fitted to the screen when they are placed for
    // a host.
    virtual bool GetFitsWindowsToScreen() const noexcept = 0;
    // Shrinks the module's style until the window plus the margin fits the primary work area;
    // true when it fits (see YWindowsModule).
    virtual bool EnsureWindowFitsTheScreen(YControl* window, bool save, int32_t marginX, int32_t marginY) = 0;
};

} // namespace corvale

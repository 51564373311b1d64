#pragma once

#include "gui/controls/YControl.h"

namespace corvale
{

// The borderless top-level window of value controls' and graph editors' menus: owned by the
// window of the control that opens it, closed when deactivated, taking input while inactive, no
// caption, control type "menu". GUI thread.
class YPopupWindow : public YControl
{
public:
    // The owner control must belong to a GUI module (the popup hangs from the module's root).
    YPopupWindow(YControl* owner, const YString& name);
    ~YPopupWindow() override;

    // The parent of a popup of the owner: its GUI module's root control (raises YException when
    // the owner belongs to no GUI module).
    static YControl* GetPopupParent(YControl* owner);

    // Sizes the popup, moves it to the mouse pointer inside the work area and runs it modally;
    // answers the modal result.
    int32_t PlaceAtCursor();

    // Makes the popup (built under GetPopupParent) a borderless menu window owned by the owner's
    // window, closed when deactivated and taking input while inactive.
    static void InitPopupWindow(YControl& popup, YControl* owner);
};

} // namespace corvale

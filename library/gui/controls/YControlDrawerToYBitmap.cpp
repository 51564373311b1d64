#include "gui/controls/YControlDrawerToYBitmap.h"

#include "core/YErrorReporting.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YWindowPainter.h"
#include "gui/look/YLook.h"

namespace corvale
{

YControlDrawerToYBitmap::YControlDrawerToYBitmap(YControl* painted, YLook* look, uint8_t paintState,
                                                 YBitmap* bitmap)
    : YDrawerToYBitmap(bitmap)
{
    paintContext = true;
    control = painted;
    style = look;
    state = paintState;
    controlFontIndex = painted != nullptr ? painted->GetFontIndex() : 0;
}

YControlDrawerToYBitmap::YControlDrawerToYBitmap(YControl* painted, YBitmap* bitmap)
    : YControlDrawerToYBitmap(painted, painted != nullptr ? painted->GetLook() : nullptr,
                              painted != nullptr ? painted->GetControlState() : uint8_t(0), bitmap)
{
    // The context's style is the control's look here.
    if (painted != nullptr && style != nullptr && painted->HasFlag(control_flags::kKindFlagWanted))
        kindFlag = static_cast<YLook*>(style)->GetControlKindFlag(painted->controlType);
}

YControlPaintContext::YControlPaintContext(YControl* painted) : context(painted), control(painted)
{
    YControl* window = painted != nullptr ? painted->GetWindow() : nullptr;
    if (window != nullptr && window->HasFlag(control_flags::kNativeWindow) && window->windowPainter != nullptr)
        painterDrawer = window->windowPainter->CreateDrawer(painted);
}

YControlPaintContext::~YControlPaintContext()
{
    if (painterDrawer == nullptr)
        return;
    YControl* window = control->GetWindow();
    GuardedCall("YControlPaintContext::~YControlPaintContext", [&] {
        if (window != nullptr && window->windowPainter != nullptr)
            window->windowPainter->ReleaseDrawer(painterDrawer);
    });
}

} // namespace corvale

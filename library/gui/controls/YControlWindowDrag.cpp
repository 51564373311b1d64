// Moving and resizing top-level windows with the mouse: where a press on the window starts a
// resize (its borders) or a move (its body, or only its caption band), and the pointer moves and
// release that carry the operation on and end it. The resize arithmetic is in
// YControlWindowSizes.cpp.

#include "gui/controls/YControl.h"

#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/windows/YNativeWindowSystem.h"

#include <algorithm>

namespace corvale
{

namespace cf = control_flags;

bool YControl::IsResizable(bool both) const noexcept
{
    if (IsCollapsed())
        return false;
    const bool x = HasFlag(cf::kResizableX);
    const bool y = HasFlag(cf::kResizableY);
    return both ? x && y : x || y;
}

int32_t YControl::HitTestBorder(YPoint point)
{
    if (!IsResizable(false) || IsMaximized())
        return 0;
    YLook* look = GetLook();
    int32_t grip = GetResizeBorderWidth();
    if (look != nullptr)
        grip = look->ScaleValue(grip);
    const YSize shown = GetEffectiveSize();
    // The full grip width only near the corners, a quarter of it along the edges.
    if (grip < std::min(point.x, shown.width - point.x) || grip < std::min(point.y, shown.height - point.y))
        grip /= 4;
    int32_t borders = 0;
    const bool fixedOrigin = HasFlag(cf::kFixedOrigin);
    if (HasFlag(cf::kResizableX))
    {
        if (point.x > shown.width - grip)
            borders |= 2;
        else if (!fixedOrigin && point.x < grip)
            borders |= 1;
    }
    if (HasFlag(cf::kResizableY))
    {
        if (point.y > shown.height - grip)
            borders |= 8;
        else if (!fixedOrigin && point.y < grip)
            borders |= 4;
    }
    if (borders != 0)
    {
        // Borders are only where no control is.
        YControl* child = FindChildAt(point, true);
        if (child != nullptr && child->IsVisible() && child->HasFlag(cf::kMouseInput))
            return 0;
    }
    return borders;
}

int32_t YControl::BeginWindowDrag(YControlEvent& event)
{
    if (!IsTopLevelWindow() || event.kind != YControlEvent::kLeftDown)
        return 0;
    if (!IsCollapsed() && IsResizable(false))
        if (const int32_t borders = HitTestBorder(event.position))
        {
            BeginWindowResize(event.position, borders, event.modifiers);
            return 1;
        }
    if (HasFlag(cf::kMovable) && !HasFlag(cf::kFixedOrigin))
    {
        if (HasFlag(cf::kMovesOnlyByCaption))
        {
            YLook* look = GetLook();
            if (look == nullptr || !look->IsInCaption(this, event.position))
                return 0;
        }
        ReleaseMouseCapture();
        BeginWindowMove(event.position);
        return 1;
    }
    return 0;
}

void YControl::BeginWindowMove(YPoint point)
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (IsMaximized())
        return;
    if (system != nullptr && HasFlag(cf::kNativeWindow))
        position = GetNativeWindowPosition();
    moveGrabPoint = point;
    SetFlag(cf::kMoving, true);
    SetFlag(cf::kWindowDragCapture, true);
    CaptureMouse();
}

namespace
{

// Applies the resize rectangle the point gives, as the window service resizes live: through
// SetSize with a fixed origin, else position, size and the native window's move.
void ApplyResize(YControl& window, YPoint point)
{
    window.ComputeResizeRect(point);
    const YSize adjusted = window.AdjustDragSize(
        YSize{window.resizeRect.right - window.resizeRect.left + 1, window.resizeRect.bottom - window.resizeRect.top + 1});
    if (window.HasFlag(cf::kFixedOrigin))
    {
        window.SetSize(adjusted);
        return;
    }
    window.position = YPoint{window.resizeRect.left, window.resizeRect.top};
    window.SetWindowSize(adjusted);
    window.MoveNativeWindow();
}

} // namespace

bool YControl::ContinueWindowDrag(YPoint point)
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (HasFlag(cf::kMoving))
    {
        if (system != nullptr && HasFlag(cf::kNativeWindow))
        {
            YPoint screen;
            system->GetPointerScreenPosition(screen);
            system->SetPosition(this, YPoint{screen.x - moveGrabPoint.x, screen.y - moveGrabPoint.y});
        }
        return true;
    }
    if (resizeBorders == 0)
        return false;
    // The window services here resize live: the outline path is not needed.
    ApplyResize(*this, point);
    return true;
}

bool YControl::EndWindowDrag(YPoint point)
{
    bool ended = false;
    if (HasFlag(cf::kMoving))
    {
        SetFlag(cf::kMoving, false);
        SetFlag(cf::kWindowDragCapture, false);
        ReleaseMouseCapture();
        ended = true;
    }
    if (resizeBorders == 0)
        return ended;
    ApplyResize(*this, point);
    InvalidateAndFlush();
    resizeBorders = 0;
    SetFlag(cf::kWindowDragCapture, false);
    ReleaseMouseCapture();
    return true;
}

} // namespace corvale

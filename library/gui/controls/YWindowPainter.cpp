#include "gui/controls/YWindowPainter.h"

#include "gui/controls/YControl.h"
#include "gui/drawing/YOffsetDrawer.h"
#include "gui/styles/YStyle.h"
#include "gui/windows/YNativeWindowSystem.h"

#include <algorithm>

namespace corvale
{

namespace
{

bool RectContains(const YRect& outer, const YRect& inner) noexcept
{
    return !outer.IsEmpty() && inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

YRect RectUnion(const YRect& a, const YRect& b) noexcept
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return YRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

// Gives an offset drawer over the window's native drawer the paint context of the control: the
// window's effective style, the control and its state byte.
void SetControlContext(YOffsetDrawer& drawer, YControl* control)
{
    drawer.paintContext = true;
    drawer.control = control;
    drawer.style = control->GetEffectiveStyle();
    drawer.state = control->GetControlState();
    drawer.controlFontIndex = control->GetFontIndex();
}

YDrawer* NativeDrawerOf(YControl* control)
{
    YNativeWindowSystem* system = YControl::GetWindowSystem();
    YControl* window = control != nullptr ? control->GetWindow() : nullptr;
    return system != nullptr && window != nullptr ? system->GetDrawer(window) : nullptr;
}

} // namespace

void PaintFocusMarkOf(YControl& control, YDrawer& drawer)
{
    if (!control.IsFocused())
        return;
    YStyle* style = control.GetEffectiveStyle();
    if (style == nullptr || !style->ShowsFocusMark(&control))
        return;
    const YSize shown = control.GetEffectiveSize();
    style->PaintFocusMark(&control, drawer, YRect{0, 0, shown.width - 1, shown.height - 1});
}

bool YWindowPainter::AddDirtyRect(YControl* control, const YRect& rect)
{
    if (control->dirtyFlag && RectContains(control->dirtyRect, rect))
        return false;
    control->dirtyRect = control->dirtyFlag ? RectUnion(control->dirtyRect, rect) : rect;
    control->dirtyFlag = true;
    YControl* window = control->GetWindow();
    if (window != nullptr)
    {
        const YPoint origin = control->windowOrigin;
        const YRect& visible = window->visibleRect;
        const YRect moved{std::max(rect.left + origin.x, visible.left), std::max(rect.top + origin.y, visible.top),
                          std::min(rect.right + origin.x, visible.right),
                          std::min(rect.bottom + origin.y, visible.bottom)};
        if (!moved.IsEmpty())
        {
            window->dirtyRect = window->dirtyFlag ? RectUnion(window->dirtyRect, moved) : moved;
            window->dirtyFlag = true;
        }
    }
    return true;
}

void YWindowPainter::PaintControl(YControl* control, const YRect& clip)
{
    YDrawer* native = NativeDrawerOf(control);
    if (native == nullptr)
        return;
    YOffsetDrawer drawer(*native, control->windowOrigin);
    SetControlContext(drawer, control);
    drawer.SetClipRect(clip);
    if (control->PaintBackground(drawer) && !control->IsCollapsed())
        control->Paint(drawer);
    PaintFocusMarkOf(*control, drawer);
}

YDrawer* YWindowPainter::CreateDrawer(YControl* control)
{
    YDrawer* native = NativeDrawerOf(control);
    if (native == nullptr)
        return nullptr;
    auto* drawer = new YOffsetDrawer(*native, control->windowOrigin);
    SetControlContext(*drawer, control);
    return drawer;
}

void YWindowPainter::ReleaseDrawer(YDrawer* drawer)
{
    delete drawer;
}

void YWindowPainter::OnPlacementLost(YControl*) {}
void YWindowPainter::OnControlHidden(YControl*) {}
void YWindowPainter::OnControlDestroyed(YControl*) {}

} // namespace corvale

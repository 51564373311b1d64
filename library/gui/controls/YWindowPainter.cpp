/*
 * Collects the dirty areas of controls and their window, supplies drawers shifted to a control's
 * origin, and tracks and paints the mark around the focused control. Controls keep rectangles
 * relative to their own corner, and windowOrigin moves them into window coordinates. Right and
 * bottom edges belong to a rectangle, hence the "- 1" where a size becomes one. Painting needs the
 * window's native drawer; without it PaintControl does nothing and CreateDrawer answers null.
 */
#include "gui/controls/YWindowPainter.h"

#include "gui/controls/YControl.h"
#include "gui/drawing/YOffsetDrawer.h"
#include "gui/look/YLook.h"
#include "gui/windows/YControlEvent.h"
#include "gui/windows/YNativeWindowSystem.h"

#include <algorithm>

namespace corvale
{

namespace
{

// Edges may coincide, so a non-empty rectangle contains itself; an empty outer one contains
// nothing.
bool RectContains(const YRect& outer, const YRect& inner) noexcept
{
    return !outer.IsEmpty() && inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The result is the bounding box and may cover area that neither has: (0, 0, 9, 9) and (20, 0, 29,
// 9) give (0, 0, 29, 9). An empty rectangle is left out so that its edges cannot stretch the box.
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
// look of the control's window, the control and its state byte.
void SetControlContext(YOffsetDrawer& drawer, YControl* control)
{
    drawer.paintContext = true;
    drawer.control = control;
    drawer.style = control->GetLook();
    drawer.state = control->GetControlState();
    drawer.controlFontIndex = control->GetFontIndex();
}

// A null control, a control without a window or a missing window system all give null, which the
// callers take as nothing to paint on.
YDrawer* NativeDrawerOf(YControl* control)
{
    YNativeWindowSystem* system = YControl::GetWindowSystem();
    YControl* window = control != nullptr ? control->GetWindow() : nullptr;
    return system != nullptr && window != nullptr ? system->GetDrawer(window) : nullptr;
}

} // namespace

YRect GetFocusMarkArea(YControl& control)
{
    YLook* look = control.GetLook();
    const int32_t extent = look != nullptr ? std::max(0, look->GetFocusMarkExtent()) : 0;
    const YSize shown = control.GetEffectiveSize();
    // In the control's own coordinates: a size of 100 by 20 with extent 2 gives (-2, -2, 101, 21).
    return YRect{-extent, -extent, shown.width - 1 + extent, shown.height - 1 + extent};
}

void InvalidateFocusMark(YControl& window)
{
    YControl* focused = window.focusedControl;
    if (!window.focusMarkShown || focused == nullptr || focused == &window)
        return;
    const YRect area = GetFocusMarkArea(*focused);
    const YPoint at = focused->windowOrigin;
    window.InvalidateRect(YRect{area.left + at.x, area.top + at.y, area.right + at.x, area.bottom + at.y});
}

void NoteFocusMarkInput(YControl& window, const YControlEvent& event)
{
    bool shown = window.focusMarkShown;
    // A key that moves the focus shows the mark and a mouse press hides it; other events leave it
    // as it was.
    if (event.kind == YControlEvent::kKeyDown && virtual_keys::MovesFocus(event.key))
        shown = true;
    else if (event.kind == YControlEvent::kLeftDown || event.kind == YControlEvent::kRightDown ||
             event.kind == YControlEvent::kMiddleDown)
        shown = false;
    if (shown == window.focusMarkShown)
        return;
    // Repainted where the mark goes or comes.
    window.focusMarkShown = true;
    InvalidateFocusMark(window);
    window.focusMarkShown = shown;
}

void PaintFocusMarkOf(YControl& window, YDrawer& drawer, YPoint origin)
{
    YControl* focused = window.focusedControl;
    // The focused control must still belong to this window and be visible with a size, or its
    // windowOrigin would not describe a place to paint here.
    if (!window.focusMarkShown || focused == nullptr || focused == &window || focused->GetWindow() != &window ||
        !focused->IsShownWithSize())
        return;
    YLook* look = focused->GetLook();
    if (look == nullptr || !look->ShowsFocusMark(focused))
        return;
    const YPoint at{origin.x + focused->windowOrigin.x, origin.y + focused->windowOrigin.y};
    YRect saved;
    drawer.GetClipRect(saved);
    YRect clip = saved;
    if (YControl* parent = focused->GetParent())
    {
        // The parent's visible area is relative to the parent: 0 to 99 with the parent at 10
        // becomes 10 to 109. Clipping to the parent and not to the control leaves room for a mark
        // that reaches past the control's edges.
        const YRect& visible = parent->visibleRect;
        const YPoint p{origin.x + parent->windowOrigin.x, origin.y + parent->windowOrigin.y};
        clip = YRect{std::max(clip.left, visible.left + p.x), std::max(clip.top, visible.top + p.y),
                     std::min(clip.right, visible.right + p.x), std::min(clip.bottom, visible.bottom + p.y)};
    }
    if (clip.IsEmpty())
        return;
    drawer.SetClipRect(clip);
    const YSize shown = focused->GetEffectiveSize();
    look->PaintFocusMark(drawer, YFocusMark{focused, YRect{at.x, at.y, at.x + shown.width - 1, at.y + shown.height - 1}});
    // The drawer belongs to the caller, so its former clip is put back.
    drawer.SetClipRect(saved);
}

bool YWindowPainter::AddDirtyRect(YControl* control, const YRect& rect)
{
    // An area already covered changes neither the control nor the window, and false tells the
    // caller so.
    if (control->dirtyFlag && RectContains(control->dirtyRect, rect))
        return false;
    // dirtyRect counts only while dirtyFlag is set; otherwise an old value is overwritten, not
    // merged.
    control->dirtyRect = control->dirtyFlag ? RectUnion(control->dirtyRect, rect) : rect;
    control->dirtyFlag = true;
    YControl* window = control->GetWindow();
    if (window != nullptr)
    {
        const YPoint origin = control->windowOrigin;
        const YRect& visible = window->visibleRect;
        // The window's share is moved to window coordinates and cut to its visible area: (0, 0,
        // 49, 19) at origin (80, 10) in a window showing 0 to 99 both ways gives (80, 10, 99, 29).
        // The control's own rectangle stays uncut.
        const YRect moved{std::max(rect.left + origin.x, visible.left), std::max(rect.top + origin.y, visible.top),
                          std::min(rect.right + origin.x, visible.right),
                          std::min(rect.bottom + origin.y, visible.bottom)};
        // A part wholly outside the visible area leaves the window unmarked, though the control
        // stays dirty and the answer is still true.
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
    // The background comes first and its answer decides whether the content follows; a collapsed
    // control gets its background only.
    if (control->PaintBackground(drawer) && !control->IsCollapsed())
        control->Paint(drawer);
}

YDrawer* YWindowPainter::CreateDrawer(YControl* control)
{
    YDrawer* native = NativeDrawerOf(control);
    if (native == nullptr)
        return nullptr;
    // The caller owns this drawer and has to hand it to ReleaseDrawer, which deletes it.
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

#pragma once

#include "core/containers/YAttachedObject.h"
#include "gui/YBitmap.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YDrawer;

struct YControlEvent;

// The focus mark: the style's mark just outside the control that has its window's focus. A window
// shows it only while the keyboard moved the focus last (Tab or an arrow key); a mouse press hides
// it again, as a click gives no reason to point at the control it went to. The mark is painted
// after every control of the window, so that nothing covers it.

// The rectangle the mark of the control covers, in the control's coordinates: its own rectangle
// widened by the style's mark extent.
YRect GetFocusMarkArea(YControl& control);
// Asks for a repaint of the area the mark of the window's focused control covers.
void InvalidateFocusMark(YControl& window);
// Notes an input event of the window before it is dispatched: a navigation key shows the mark, a
// mouse press hides it.
void NoteFocusMarkInput(YControl& window, const YControlEvent& event);
// Paints the mark of the window's focused control when the window shows it and the style gives
// the control one; the window's top-left corner lies at origin in the drawer. The mark stays
// inside the visible part of the control's parent.
void PaintFocusMarkOf(YControl& window, YDrawer& drawer, YPoint origin);

// The painter a top-level window keeps: it gathers the dirty rectangles of the window's controls,
// paints one control through an offset drawer over the window's native drawer, hands out such a
// drawer for painting outside the paint pass and takes it back, and hears when a control loses
// its placement, is hidden or is destroyed (the standard painter ignores those). GUI thread; the
// dirty rectangles change under the control base's repaint lock.
class YWindowPainter : public YAttachedObject
{
public:
    // Stores the value in the painter's value field and does nothing else: a window may leave a
    // number with its painter, which the standard painter never reads itself.
    virtual void SetValue(int32_t newValue) noexcept { value = newValue; }
    int32_t GetValue() const noexcept { return value; }
    // False when the rectangle (control coordinates) already lies inside the control's dirty
    // rectangle; otherwise merges it there and, moved into window coordinates and cut to the
    // window's visible rectangle, into the window's own dirty rectangle.
    virtual bool AddDirtyRect(YControl* control, const YRect& rect);
    // Paints the control clipped to the rectangle (control coordinates): PaintBackground, then,
    // when that answers true and the control is not collapsed, Paint.
    virtual void PaintControl(YControl* control, const YRect& clip);
    // A heap drawer for painting the control (offset to its window origin, with the window's
    // style and the control's state), or null when the window has no native drawer now.
    virtual YDrawer* CreateDrawer(YControl* control);
    virtual void ReleaseDrawer(YDrawer* drawer);
    virtual void OnPlacementLost(YControl* control);
    virtual void OnControlHidden(YControl* control);
    virtual void OnControlDestroyed(YControl* control);

private:
    int32_t value = 0;
};

} // namespace corvale

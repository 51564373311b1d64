// Repaint requests and the paint dispatch: requests gather per control and per window under the
// repaint lock, are handed to the native window on the GUI timer's tick, and the native paint
// paints the controls of the dirty region in tree order.

#include "gui/controls/YControl.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "gui/controls/YWindowPainter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "platform/Sync.h"

#include <algorithm>

namespace corvale
{

namespace cf = control_flags;

namespace
{

// Edges are inclusive here. Disjoint inputs give left above right (0..9 with 20..29 gives 20..9),
// so callers test IsEmpty before they use the result.
YRect IntersectRects(const YRect& a, const YRect& b) noexcept
{
    return YRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

// The bounding box of both, gap included. An empty input would still stretch the result, so
// callers sort out empty rectangles first.
YRect UniteRects(const YRect& a, const YRect& b) noexcept
{
    return YRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

bool HasPositiveSize(const YControl* control) noexcept
{
    const YSize shown = control->GetEffectiveSize();
    return shown.width > 0 && shown.height > 0;
}

bool IsOnGuiThread(const YNativeWindowSystem* system) noexcept
{
    return system != nullptr && system->GetGuiThread() == platform::GetCurrentThreadId();
}

} // namespace

// One lock serves the controls of all windows and is built on first use. ComputePaintRects takes
// it again for each child while still holding it, so it must let its owning thread enter
// repeatedly.
YCriticalSection& YControl::GetRepaintLock()
{
    static YCriticalSection lock;
    return lock;
}

void YControl::Invalidate()
{
    InvalidateRect(visibleRect);
}

// Takes a rectangle in the control's own coordinates and records it twice: with the window's
// painter, and in window coordinates for the next FlushInvalidRect. From another thread the
// rectangle is dropped and the control alone is queued.
void YControl::InvalidateRect(const YRect& rect)
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (system == nullptr)
        return;
    if (!IsOnGuiThread(system))
    {
        // The control's size, visibility and window belong to the GUI thread: the next tick
        // invalidates the control there.
        if (YWindows* hub = YWindows::Get())
            hub->QueueRepaint(this);
        return;
    }
    YControl* const owningWindow = window;
    if (owningWindow == nullptr || !owningWindow->HasFlag(cf::kNativeWindow) || !owningWindow->HasFlag(cf::kLaidOut))
        return;
    if (!HasPositiveSize(this) || !IsShown())
        return;
    // In this mode the flag is enough: FlushInvalidRect then takes the whole window and ignores
    // nativeInvalidRect.
    if (owningWindow->HasFlag(cf::kFullRepaint))
    {
        YScopedLock hold(GetRepaintLock());
        owningWindow->nativeInvalidFlag = true;
        return;
    }
    const YRect clipped = IntersectRects(rect, visibleRect);
    // AddDirtyRect takes and releases the lock itself. When it refuses, for instance because the
    // clipped part is empty, no native request is made either.
    if (!AddDirtyRect(clipped))
        return;
    // The native rectangle has exclusive right and bottom edges, hence the + 1: 0..9 in a control
    // at x 20 becomes 20..30.
    const YRect native{clipped.left + windowOrigin.x, clipped.top + windowOrigin.y, clipped.right + windowOrigin.x + 1,
                       clipped.bottom + windowOrigin.y + 1};
    YScopedLock hold(GetRepaintLock());
    if (!owningWindow->nativeInvalidFlag)
    {
        // The first request since the last flush replaces the rectangle; later ones only widen it.
        owningWindow->nativeInvalidFlag = true;
        owningWindow->nativeInvalidRect = native;
    }
    else if (owningWindow->nativeInvalidRect.IsEmpty())
        owningWindow->nativeInvalidRect = native;
    else if (!native.IsEmpty())
        owningWindow->nativeInvalidRect = UniteRects(owningWindow->nativeInvalidRect, native);
}

bool YControl::AddDirtyRect(const YRect& rect)
{
    if (rect.IsEmpty() || window == nullptr || window->HasFlag(cf::kFullRepaint) || window->windowPainter == nullptr)
        return false;
    YScopedLock hold(GetRepaintLock());
    return window->windowPainter->AddDirtyRect(this, rect);
}

// Covers the whole effective size, also parts out of view, which PaintTree clips off later. It
// asks for no native repaint, so a caller needs another request to get a paint.
bool YControl::MarkAllDirty()
{
    const YSize shown = GetEffectiveSize();
    return AddDirtyRect(YRect{0, 0, shown.width - 1, shown.height - 1});
}

void YControl::FlushInvalidRect()
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (system == nullptr)
        return;
    YRect native;
    {
        YScopedLock hold(GetRepaintLock());
        if (!nativeInvalidFlag)
            return;
        // Taken and cleared in one locked step, so a request that arrives while the service is
        // being called raises the flag again and waits for the next flush instead of being lost.
        nativeInvalidFlag = false;
        if (HasFlag(cf::kFullRepaint))
        {
            const YSize shown = GetEffectiveSize();
            native = YRect{0, 0, shown.width, shown.height};
        }
        else
        {
            native = nativeInvalidRect;
            nativeInvalidRect = YRect{};
        }
    }
    // Outside the lock: the service may paint at once.
    system->InvalidateArea(this, &native);
}

// Hands over the gathered area first, so that the immediate repaint includes requests still
// waiting for the timer.
void YControl::UpdateWindowNow()
{
    YNativeWindowSystem* system = GetWindowSystem();
    YControl* const owningWindow = window;
    if (system == nullptr || owningWindow == nullptr || !owningWindow->HasFlag(cf::kNativeWindow) ||
        !owningWindow->HasFlag(cf::kLaidOut))
        return;
    owningWindow->FlushInvalidRect();
    system->RepaintNow(owningWindow);
}

void YControl::PerformPaintDispatch()
{
    GuardedCall("YControl::PerformPaintDispatch", [this] {
        // Must come before PaintTree, which reads the paintFlag and paintRect set here. A window
        // in full repaint mode skips it, as PaintTree then clips by visibleRect alone.
        if (!HasFlag(cf::kFullRepaint))
            ComputePaintRects(nullptr);
        PaintTree();
        PaintFocusMark();
    });
}

// The child's origin in this control's coordinates. With position (5, 5), layoutOffset (0, -20)
// and a client area starting at (2, 18), a child placed by hand gets (7, 3), one owned by a layout
// (5, -15) and an overlay (5, 5).
YPoint YControl::GetChildOrigin(const YControl* child) const noexcept
{
    if (child->HasFlag(cf::kOverlay))
        return child->position;
    YPoint origin = child->position;
    if (child != clientControl || !child->HasFlag(cf::kNoLayoutOffset))
    {
        origin.x += child->layoutOffset.x;
        origin.y += child->layoutOffset.y;
    }
    // Layouts place their controls in the rectangle they share out, in this control's own
    // coordinates, as the client control is placed; only children positioned by hand stand on the
    // client offset.
    if (child != clientControl && child->GetOwnerLayout() == nullptr)
    {
        origin.x += clientArea.left;
        origin.y += clientArea.top;
    }
    return origin;
}

// Turns the gathered dirty rectangles into the paint rectangles of this pass, from the top down.
// The clip is the part the parent repaints, in this control's coordinates; null means the parent
// does not touch it. Whatever a parent repaints its children must repaint too, since they lie on
// top of it.
void YControl::ComputePaintRects(const YRect* clip)
{
    if (window == nullptr || window->HasFlag(cf::kFullRepaint))
        return;
    YScopedLock hold(GetRepaintLock());
    paintFlag = dirtyFlag;
    paintRect = dirtyFlag ? dirtyRect : YRect{};
    if (clip != nullptr)
    {
        paintFlag = true;
        if (paintRect.IsEmpty())
            paintRect = *clip;
        else if (!clip->IsEmpty())
            paintRect = UniteRects(paintRect, *clip);
    }
    for (YControl* child : children)
    {
        // A child that cannot be seen drops its request, so nothing stale is painted when it shows
        // again.
        if (!HasPositiveSize(child) || !child->IsShown())
        {
            child->dirtyFlag = false;
            child->paintFlag = false;
            child->dirtyRect = YRect{};
            continue;
        }
        const YPoint origin = GetChildOrigin(child);
        const YSize shown = child->GetEffectiveSize();
        const YRect area{origin.x, origin.y, origin.x + shown.width - 1, origin.y + shown.height - 1};
        const YRect common = paintFlag ? IntersectRects(paintRect, area) : YRect{};
        if (common.IsEmpty())
        {
            // Still visited, because the child or something below it may have a dirty rectangle of
            // its own.
            child->ComputePaintRects(nullptr);
        }
        else
        {
            // Into the child's coordinates: 10..19 here is 2..11 in a child whose origin is 8.
            const YRect moved{common.left - origin.x, common.top - origin.y, common.right - origin.x,
                              common.bottom - origin.y};
            child->ComputePaintRects(&moved);
        }
    }
    // Cleared under the same lock that copied them, so requests made during painting gather for
    // the next pass.
    dirtyFlag = false;
    dirtyRect = YRect{};
}

void YControl::PaintTree()
{
    if (!HasPositiveSize(this) || !IsShown() || window == nullptr)
        return;
    if (YLook* look = GetLook())
        look->PreparePaint(this);
    // The flag is copied out before painting and copied back afterwards. A change that painting
    // makes to kBackgroundBright itself is therefore undone before the children paint, while a
    // change to kBackgroundBrightPaint carries over.
    SetFlag(cf::kBackgroundBrightPaint, HasFlag(cf::kBackgroundBright));
    YRect clip = visibleRect;
    bool paint = !visibleRect.IsEmpty();
    if (!window->HasFlag(cf::kFullRepaint))
    {
        YScopedLock hold(GetRepaintLock());
        clip = IntersectRects(paintRect, visibleRect);
        paint = paintFlag && !clip.IsEmpty();
    }
    // The lock is never held while a control paints.
    if (paint && window->windowPainter != nullptr)
        window->windowPainter->PaintControl(this, clip);
    SetFlag(cf::kBackgroundBright, HasFlag(cf::kBackgroundBrightPaint));
    // Children come after their parent to lie over it, and are visited even when the parent had
    // nothing to paint. The count is read anew at each step, as painting may change the list.
    for (int32_t i = 0; i < children.Count(); ++i)
        children[i]->PaintTree();
}

void YControl::PaintFocusMark()
{
    if (!focusMarkShown || windowPainter == nullptr || visibleRect.IsEmpty())
        return;
    // Over everything the pass painted; the mark's pixels do not depend on what lies under them,
    // so painting it again where nothing changed shows the same picture.
    if (YDrawer* drawer = windowPainter->CreateDrawer(this))
    {
        drawer->SetClipRect(visibleRect);
        PaintFocusMarkOf(*this, *drawer, YPoint{});
        windowPainter->ReleaseDrawer(drawer);
    }
}

uint32_t YControl::GetGroundColor()
{
    YLook* look = GetLook();
    return look != nullptr ? look->GetWindowGroundColor(this) : 0;
}

void YControl::AttachOpenGLDrawer(YDrawerOpenGL& drawer)
{
    // Nulled before the new painter is made, so that a throwing allocation leaves no dangling
    // pointer behind.
    delete windowPainter;
    windowPainter = nullptr;
    windowPainter = new YWindowPainter();
    // Has to run before the off-screen buffer is asked for below, as that answer decides between
    // partial and full repaints.
    drawer.StartOpenGL(this);
    // Partial repaints need the off-screen frame buffer, which keeps the last frame.
    SetFlag(cf::kFullRepaint, drawer.GetOffscreenBuffer() == 0);
}

} // namespace corvale

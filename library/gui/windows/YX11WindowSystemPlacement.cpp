// Where the X11 window service's windows stand: the monitors' work areas, moves and resizes with
// the window manager's size hints, the position of a window not shown yet, maximizing, restoring
// and minimizing.

#include "gui/windows/YX11WindowSystem.h"

#include "gui/windows/YWindowClient.h"
#include "platform/x11/XWindowControl.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace corvale
{

namespace
{

namespace p = platform;

// Right and bottom are passed on unchanged; Maximize treats them as the last pixel inside and adds
// 1 to get a size.
YRect X11WorkArea(const p::MonitorArea& monitor)
{
    return YRect{monitor.workLeft, monitor.workTop, monitor.workRight, monitor.workBottom};
}

// The monitor nearest to the point (the one that holds it, else the closest edge).
const p::MonitorArea* X11NearestMonitor(const std::vector<p::MonitorArea>& monitors, YPoint point)
{
    // Null comes back for an empty list. Otherwise the result points into the caller's vector, so
    // it holds only as long as that vector does.
    const p::MonitorArea* nearest = nullptr;
    // A negative best means that no monitor has been measured yet, as a squared distance is at
    // least 0.
    int64_t best = -1;
    for (const p::MonitorArea& monitor : monitors)
    {
        // An axis on which the point lies within the monitor's span, edges included, adds 0, so a
        // monitor that holds the point has distance 0.
        const int64_t dx = point.x < monitor.left ? monitor.left - point.x
                           : point.x > monitor.right ? point.x - monitor.right
                                                     : 0;
        const int64_t dy = point.y < monitor.top ? monitor.top - point.y
                           : point.y > monitor.bottom ? point.y - monitor.bottom
                                                      : 0;
        // The squared distance orders the monitors as the distance itself would, without a root.
        // For a point 81 to the right of one monitor and 50 above it, this is 6561 + 2500 = 9061;
        // a neighbour it is just 50 above wins with 2500.
        const int64_t distance = dx * dx + dy * dy;
        // The strict comparison leaves a tie with the monitor listed first.
        if (best < 0 || distance < best)
        {
            best = distance;
            nearest = &monitor;
        }
    }
    return nearest;
}

// Moves the window and remembers the place asked for.
void X11MoveWindow(YX11NativeWindow& record, int32_t x, int32_t y)
{
    p::MoveNativeWindow(record.windowHandle, x, y);
    // GetWindowRectangle reports this place for a window of its own that is not shown yet.
    record.requestedX = x;
    record.requestedY = y;
}

} // namespace

// The choice falls back in steps: the monitor nearest to the point when one is given, else the
// first one marked primary, else the first in the list. With no monitors at all the area becomes a
// default rectangle.
void YX11WindowSystem::GetWorkArea(YRect& area, const YPoint* point)
{
    const std::vector<p::MonitorArea> monitors = p::GetMonitors();
    const p::MonitorArea* chosen = nullptr;
    if (point != nullptr)
        chosen = X11NearestMonitor(monitors, *point);
    for (const p::MonitorArea& monitor : monitors)
    {
        if (chosen == nullptr && monitor.primary)
            chosen = &monitor;
    }
    if (chosen == nullptr && !monitors.empty())
        chosen = &monitors.front();
    // The rectangle is copied out here because chosen points into the local vector.
    area = chosen != nullptr ? X11WorkArea(*chosen) : YRect();
}

// The window's monitor is the one nearest to its centre, so a window across two monitors counts
// for the one that holds its middle. A control without a record gets the area GetWorkArea picks
// without a point.
void YX11WindowSystem::GetWindowWorkArea(YRect& area, YWindowClient* control)
{
    if (Record(control) == nullptr)
    {
        GetWorkArea(area, nullptr);
        return;
    }
    YRect rectangle;
    GetWindowRectangle(rectangle, control);
    // The sums are made in 64 bits so that large coordinates can't overflow. Edges 100 and 899
    // give 999 / 2 = 499.
    const YPoint centre{int32_t((int64_t(rectangle.left) + rectangle.right) / 2),
                        int32_t((int64_t(rectangle.top) + rectangle.bottom) / 2)};
    GetWorkArea(area, &centre);
}

void YX11WindowSystem::SetPosition(YWindowClient* control, YPoint position)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    {
        // The guard spans the move alone; its scope ends before the control stores the position
        // and the scale is updated.
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        X11MoveWindow(*record, position.x, position.y);
    }
    control->StoreNativePosition(position);
    UpdateScaleFactor(control);
}

void YX11WindowSystem::SetWindowRectangle(YWindowClient* control, const YRect& rectangle)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    // Edges are inclusive, hence the 1: left 10 and right 209 make 200. The difference is taken in
    // 64 bits, and the clamp turns an empty or inverted rectangle into size 1, since X refuses a
    // window of size 0.
    const int32_t width = int32_t(std::clamp<int64_t>(int64_t(rectangle.right) - rectangle.left + 1, 1, 32767));
    const int32_t height = int32_t(std::clamp<int64_t>(int64_t(rectangle.bottom) - rectangle.top + 1, 1, 32767));
    {
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        // A hosted window is just resized; its place is left alone.
        if (!record->hosted)
            X11MoveWindow(*record, rectangle.left, rectangle.top);
        // What a size step adds shows the ground colour until the next paint, also while a window
        // that closed over this one holds its background (the server filled nothing meanwhile).
        GiveHeldGroundBack(*record);
        p::ResizeNativeWindow(record->windowHandle, width, height);
        // The window manager keeps a user's drag within the control's limits.
        const YWindowGeometry geometry = control->GetWindowGeometry();
        const YWindowKind kind = control->GetWindowKind();
        const int32_t minWidth = std::max(geometry.minimalSize.width, 0);
        const int32_t minHeight = std::max(geometry.minimalSize.height, 0);
        // An unlimited maximum is passed to the size hints as 0.
        const int32_t maxWidth =
            geometry.maximalSize.width >= YWindowClient::kUnlimited ? 0 : geometry.maximalSize.width;
        const int32_t maxHeight =
            geometry.maximalSize.height >= YWindowClient::kUnlimited ? 0 : geometry.maximalSize.height;
        // On an axis the user may not resize, the maximum is set to the minimum: a minimal width
        // of 400 gives the limits 400 and 400, whatever the control's own maximum is.
        p::SetNativeWindowSizeHints(record->windowHandle, minWidth,
                                    minHeight,
                                    kind.resizableX ? maxWidth : std::max(minWidth, 0),
                                    kind.resizableY ? maxHeight : std::max(minHeight, 0));
    }
    UpdateScaleFactor(control);
}

void YX11WindowSystem::GetWindowRectangle(YRect& rectangle, YWindowClient* control)
{
    // Cleared first, so that a control without a record, or a failed geometry query, leaves a
    // default rectangle and not the caller's old values.
    rectangle = YRect();
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (!p::GetNativeWindowGeometry(record->windowHandle, x, y, width, height))
        return;
    // A window of its own not shown yet stands where it was last asked to.
    if (!record->shown && !record->hosted && record->hostParent == 0)
    {
        // Only the place is replaced; width and height stay those the query returned.
        x = record->requestedX;
        y = record->requestedY;
    }
    // Right and bottom are the last pixels inside: x 10 and width 200 give right 209, from which
    // SetWindowRectangle gets 200 again.
    rectangle = YRect{x, y, x + width - 1, y + height - 1};
}

// Maximizing here is a plain move and resize to the work area, with the record's flag as its mark.
// A second call returns early, which keeps the saved rectangle from being overwritten with the
// maximized one.
void YX11WindowSystem::Maximize(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr || record->maximized)
        return;
    record->maximized = true;
    // This must come before the move below, as it reads where the window stands now.
    GetWindowRectangle(record->restoreRectangle, control);
    YRect area;
    // The monitor is chosen by the top client's window, not by the control's own.
    YWindowClient* top = control->GetTopClient();
    if (top != nullptr)
        GetWindowWorkArea(area, top);
    else
        GetWorkArea(area, nullptr);
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    X11MoveWindow(*record, area.left, area.top);
    p::ResizeNativeWindow(record->windowHandle, area.right - area.left + 1, area.bottom - area.top + 1);
}

void YX11WindowSystem::Restore(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    // The minimized case comes first: the window is mapped again and no saved rectangle is applied
    // in this call.
    if (IsMinimized(control))
    {
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        p::MapNativeWindow(record->windowHandle);
        record->maximized = false;
        return;
    }
    if (!record->maximized)
        return;
    record->maximized = false;
    const YRect saved = record->restoreRectangle;
    // Without a saved rectangle there is nothing to go back to; the window keeps its place and
    // size, though it no longer counts as maximized.
    if (saved.IsEmpty())
        return;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    X11MoveWindow(*record, saved.left, saved.top);
    p::ResizeNativeWindow(record->windowHandle, saved.right - saved.left + 1, saved.bottom - saved.top + 1);
}

void YX11WindowSystem::Minimize(YWindowClient* control)
{
    if (YX11NativeWindow* record = Record(control))
    {
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        p::IconifyNativeWindow(record->windowHandle);
    }
}

// The state is asked of the platform at each call and not kept in the record, so Minimize has no
// flag to set. A control without a record counts as not minimized.
bool YX11WindowSystem::IsMinimized(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    return record != nullptr && p::IsNativeWindowIconified(record->windowHandle);
}

} // namespace corvale

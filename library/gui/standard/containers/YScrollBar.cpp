/*
 * Keeps an integer window of page units inside an inclusive range and turns input into moves of
 * it. Input and the position setters go through MoveTo, which clamps, stores, repaints and
 * notifies; whole ranges go through ApplyRange, which also limits the page and sets the bar's
 * activity. Pixel work starts with a fresh layout from the look: ComputeThumb caches the thumb's
 * edges in thumbStart and thumbEnd, which hit-testing, the cursor and painting then read. A drag
 * lives between events in dragging and grabOffset, set by a press on the thumb and cleared by the
 * release.
 */
#include "gui/standard/containers/YScrollBar.h"

#include "core/maps/YHashedName.h"
#include "core/numbers/YRounding.h"
#include "gui/look/YLook.h"
#include "gui/look/YLookIds.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{
namespace
{

namespace cf = control_flags;
namespace vk = virtual_keys;

void ReadScrollInt(const YXMLNode& element, const YHashedName& name, int32_t& target)
{
    if (const YXMLAttribute* attribute = element.FindAttribute(name))
        target = attribute->GetValue().GetInt();
}

} // namespace

YScrollBar::YScrollBar(YControl* parent, const YString& name, int32_t orientation, int32_t minimumValue,
                       int32_t maximumValue, int32_t positionValue, int32_t pageValue)
    : YControl(parent, name), page(pageValue), minimum(minimumValue), maximum(maximumValue)
{
    SetOrientation(orientation == kHorizontal);
    SetFlag(cf::kTabStop, false);
    scrollPosition = ClampPosition(positionValue);
}

YControl* YScrollBar::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* bar = new YScrollBar(owner, YString(), kVertical, 0, 100, 0, 10);
    bar->LoadDefinition(element);
    return bar;
}

void YScrollBar::SetOrientation(bool horizontal) noexcept
{
    controlType = horizontal ? kHorizontalType : kVerticalType;
    layoutRatio = horizontal ? YPoint{100, 0} : YPoint{0, 100};
}

// The sum is taken in 64 bits. With 0 .. 100, which is 101 units, page 100 is still active (100 >=
// 100) and page 101 is not.
bool YScrollBar::IsActive() const noexcept { return int64_t(maximum) >= int64_t(minimum) + page; }

int32_t YScrollBar::ClampPosition(int64_t value) const noexcept
{
    if (value < minimum)
        return minimum;
    // The last page ends on maximum itself: for 0 .. 100 and page 10, a value of 95 would show up
    // to 104 and becomes 91.
    if (value + page - 1 > maximum)
        return SaturateToInt32(int64_t(maximum) - page + 1);
    return static_cast<int32_t>(value);
}

bool YScrollBar::MoveTo(int64_t value, bool notify)
{
    const int32_t clamped = ClampPosition(value);
    // A move that clamps back to the current position neither repaints nor notifies, so paging at
    // an end is silent.
    if (clamped == scrollPosition)
        return false;
    // Stored before the event runs, so a handler that calls GetPosition sees the new value.
    scrollPosition = clamped;
    Invalidate();
    if (notify)
        ExecuteOnChange();
    return true;
}

bool YScrollBar::SetPosition(int32_t value, bool notify) { return MoveTo(value, notify); }

void YScrollBar::ApplyActivity(bool active)
{
    if ((scrollFlags & kAutoHide) != 0)
        SetVisible(active);
    else
        SetEnabled(active);
}

void YScrollBar::ApplyRange(int32_t newMinimum, int32_t newMaximum, int32_t newPosition, int32_t newPage)
{
    minimum = newMinimum;
    maximum = newMaximum;
    // A range with maximum below minimum has no units; the page is then 1, and the outer max makes
    // the position minimum.
    const int64_t units = int64_t(maximum) - minimum + 1;
    page = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(newPage, units)));
    scrollPosition = static_cast<int32_t>(
        std::max<int64_t>(minimum, std::min<int64_t>(newPosition, int64_t(maximum) - page + 1)));
    ApplyActivity(IsActive());
    Invalidate();
}

void YScrollBar::SetRange(int32_t newMinimum, int32_t newMaximum, int32_t newPosition, int32_t newPage, bool notify)
{
    ApplyRange(newMinimum, newMaximum, newPosition, newPage);
    // Unlike a move, this notifies even when the position stayed the same.
    if (notify)
        ExecuteOnChange();
}

void YScrollBar::EnsureVisible(int32_t first, int32_t end, bool notify)
{
    if (scrollPosition <= first && int64_t(scrollPosition) + page >= end)
        return;
    // A span at least as long as the page is aligned to its first unit, as is one that starts
    // before the position. Otherwise the bar moves just far enough to show the end: position 20,
    // page 10 and units 35 .. 36 (end 37) give 27.
    const bool fromFirst = scrollPosition > first || int64_t(page) <= int64_t(end) - first;
    MoveTo(fromFirst ? int64_t(first) : int64_t(end) - page, notify);
}

void YScrollBar::Reset(bool notify)
{
    minimum = 0;
    maximum = 100;
    page = 100;
    scrollPosition = 0;
    ApplyActivity(true);
    Invalidate();
    if (notify)
        ExecuteOnChange();
    // Passed as false outright, because IsActive holds for these numbers: 100 >= 0 + 100.
    ApplyActivity(false);
}

void YScrollBar::PageUp(bool notify) { MoveTo(int64_t(scrollPosition) - page, notify); }

void YScrollBar::PageDown(bool notify) { MoveTo(int64_t(scrollPosition) + page, notify); }

void YScrollBar::ScrollToStart(bool notify) { MoveTo(minimum, notify); }

void YScrollBar::ScrollToEnd(bool notify) { MoveTo(int64_t(maximum) - page + 1, notify); }

void YScrollBar::ComputeThumb(int32_t arrowSize, int32_t minimumThumb)
{
    double s = 0.0;
    double e = 1.0;
    if (int64_t(maximum) - minimum >= 0)
    {
        // The thumb covers the page's share of the range. For 0 .. 99, position 25, page 50, a
        // length of 141 and arrows of 20, the fractions are 0.25 and 0.75 and the track is 100, so
        // the thumb runs from 45 to 95.
        const double n = double(int64_t(maximum) - minimum + 1);
        s = double(int64_t(scrollPosition) - minimum) / n;
        e = double(int64_t(scrollPosition) - minimum + page) / n;
    }
    // A page larger than the range gives fractions beyond 1, which are cut here; a NaN, which
    // std::clamp would pass on, becomes 0.
    const auto unit = [](double f) { return f == f ? std::clamp(f, 0.0, 1.0) : 0.0; };
    s = unit(s);
    e = unit(e);
    const double track = double(GetLength()) - 2.0 * arrowSize - 1.0;
    double start = s * track;
    double end = e * track;
    if (end - start + 1.0 < minimumThumb)
    {
        // A short thumb grows equally at both ends, then is pushed back inside the track. With a
        // minimum of 11, edges 0 and 4 (5 pixels, both ends counted) become -3 and 7, then 0 and
        // 10.
        const double d = (minimumThumb - (end - start + 1.0)) / 2.0;
        start -= d;
        end += d;
        if (start < 0.0)
        {
            end -= start;
            start = 0.0;
        }
        if (end > track)
        {
            start = std::max(0.0, start - (end - track));
            end = track;
        }
    }
    thumbStart = SaturateToInt32(int64_t(arrowSize) + RoundToInt64(start));
    thumbEnd = SaturateToInt32(int64_t(arrowSize) + RoundToInt64(end));
}

int32_t YScrollBar::GetCoordinate(YPoint windowPoint) const noexcept
{
    return IsHorizontal() ? windowPoint.x - windowOrigin.x : windowPoint.y - windowOrigin.y;
}

void YScrollBar::DragThumb(int32_t arrowSize, const YControlEvent& event)
{
    const int32_t length = GetLength();
    // Limited to the bar, so a drag that leaves it goes on as if at the nearest end.
    const int32_t g = std::clamp(GetCoordinate(event.position), 0, std::max(length - 1, 0));
    const bool press = event.kind == YControlEvent::kLeftDown;
    // During a drag the hit tests are skipped, so passing over an arrow or off the thumb does not
    // end it.
    bool onThumb = dragging != 0;
    if (!onThumb)
    {
        if (g < arrowSize)
        {
            if (press)
                MoveTo(int64_t(scrollPosition) - GetLineStep(), true);
            return;
        }
        if (g > length - arrowSize)
        {
            if (press)
                MoveTo(int64_t(scrollPosition) + GetLineStep(), true);
            return;
        }
        onThumb = g >= thumbStart && g <= thumbEnd;
        if (!onThumb)
        {
            grabOffset = -1;
            // A press on the bare track moves one page towards the pointer; other events there
            // leave the position alone.
            if (press)
                MoveTo(int64_t(scrollPosition) + (g < thumbStart ? -int64_t(page) : int64_t(page)), true);
            return;
        }
    }
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
        // Pressing at 50 with the thumb starting at 45 stores 5, which later moves subtract from
        // the pointer's coordinate.
        grabOffset = g - thumbStart;
        dragging = 1;
        break;
    case YControlEvent::kLeftUp:
        grabOffset = -1;
        dragging = 0;
        break;
    case YControlEvent::kMouseMove:
    {
        if (grabOffset < 0)
        {
            grabOffset = -1;
            break;
        }
        const int64_t track = int64_t(length) - 2 * int64_t(arrowSize);
        // A bar no longer than its arrows has no track to convert a drag over: the drag changes
        // nothing.
        if (track <= 0)
            break;
        const double units = double(int64_t(maximum) + 1 - minimum);
        const double target = double(int64_t(g) - (int64_t(grabOffset) + arrowSize)) * units / double(track);
        MoveTo(RoundToInt64(std::trunc(target)), true);
        break;
    }
    default:
        break;
    }
}

YScrollBarParts YScrollBar::LayOut(YLook& look)
{
    YScrollBarParts parts;
    parts.control = this;
    parts.size = GetEffectiveSize();
    parts.horizontal = IsHorizontal();
    parts.active = IsActive();
    parts.dragging = IsDragging();
    parts.state = GetControlState();
    look.LayoutScrollBar(parts);
    return parts;
}

void YScrollBar::PlaceThumbIn(YScrollBarParts& parts)
{
    ComputeThumb(parts.arrow, parts.minimumThumb);
    parts.thumbStart = thumbStart;
    parts.thumbEnd = thumbEnd;
}

YScrollBarParts YScrollBar::PlaceThumb(YLook& look)
{
    YScrollBarParts parts = LayOut(look);
    PlaceThumbIn(parts);
    return parts;
}

void YScrollBar::DragThumb(YLook& look, const YControlEvent& event)
{
    // A running drag needs only the arrow size, since it skips the thumb's hit test.
    const YScrollBarParts parts = IsDragging() ? LayOut(look) : PlaceThumb(look);
    DragThumb(parts.arrow, event);
}

int32_t YScrollBar::GetCursorIndex(YLook& look, YPoint point)
{
    if (IsDragging())
        return std_cursors::kMove;
    const YScrollBarParts parts = PlaceThumb(look);
    const int32_t c = IsHorizontal() ? point.x : point.y;
    const int32_t n = GetLength();
    // Same limits as in DragThumb, so the cursor matches what a press there would do.
    if (c < parts.arrow || c > n - parts.arrow)
        return std_cursors::kLink;
    return c >= thumbStart && c <= thumbEnd ? std_cursors::kMove : std_cursors::kArrow;
}

void YScrollBar::PaintWith(YLook& look, YDrawer& drawer)
{
    YScrollBarParts parts = LayOut(look);
    if (parts.active)
        PlaceThumbIn(parts);
    look.PaintScrollBar(drawer, parts);
}

int32_t YScrollBar::HandleEvent(YControlEvent& event)
{
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    case YControlEvent::kLeftUp:
        if (YLook* look = GetLook())
            DragThumb(*look, event);
        return 1;
    case YControlEvent::kMouseMove:
        if (!HasFlag(cf::kLeftPressed))
            break;
        if (YLook* look = GetLook())
            DragThumb(*look, event);
        return 1;
    case YControlEvent::kWheel:
    {
        const int32_t delta = event.wheel;
        // Deltas below 120 count as one whole notch in their direction, those from 120 up in
        // proportion. With page 80 the line step is 5, so 240 moves 10 units and 30 moves 5.
        const double notches = std::abs(int64_t(delta)) >= 120 ? double(delta) / 120.0 : double((delta > 0) - (delta < 0));
        const int64_t amount = RoundToInt64(notches * GetLineStep());
        // A positive delta goes towards maximum on a horizontal bar and towards minimum on a
        // vertical one.
        MoveTo(IsHorizontal() ? int64_t(scrollPosition) + amount : int64_t(scrollPosition) - amount, true);
        return 1;
    }
    case YControlEvent::kKeyDown:
    case YControlEvent::kKeyUp:
    {
        const bool down = event.kind == YControlEvent::kKeyDown;
        switch (event.key)
        {
        case vk::kPageUp:
            if (down)
                PageUp(true);
            return 1;
        case vk::kPageDown:
            if (down)
                PageDown(true);
            return 1;
        case vk::kEnd:
            if (down)
                ScrollToEnd(true);
            return 1;
        case vk::kHome:
            if (down)
                ScrollToStart(true);
            return 1;
        case vk::kLeft:
        case vk::kUp:
            if (down)
                MoveTo(int64_t(scrollPosition) - GetLineStep(), true);
            return 1;
        case vk::kRight:
        case vk::kDown:
            if (down)
                MoveTo(int64_t(scrollPosition) + GetLineStep(), true);
            return 1;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return YControl::HandleEvent(event);
}

void YScrollBar::ComputeOwnSize(int32_t& width, int32_t& height)
{
    YControl::ComputeOwnSize(width, height);
    YLook* look = GetLook();
    const int32_t thickness = look != nullptr ? LayOut(*look).thickness : 0;
    if (IsHorizontal())
        height = std::max(height, thickness);
    else
        width = std::max(width, thickness);
}

void YScrollBar::Paint(YDrawer& drawer)
{
    if (YLook* look = GetLook())
        PaintWith(*look, drawer);
}

int32_t YScrollBar::GetCursor(YPoint point, void*& customCursor)
{
    customCursor = nullptr;
    YLook* look = GetLook();
    return look != nullptr ? GetCursorIndex(*look, point) : 0;
}

void YScrollBar::LoadDefinition(const YXMLNode& definition)
{
    YControl::LoadDefinition(definition);
    // With no attribute the bar is vertical, whatever orientation it was constructed with.
    if (const YXMLAttribute* vertical = definition.FindAttribute("vertical"))
        SetOrientation(!vertical->GetValue().GetBool());
    else
        SetOrientation(false);
    ReadScrollInt(definition, "mmin", minimum);
    ReadScrollInt(definition, "mmax", maximum);
    ReadScrollInt(definition, "pagesize", page);
    ReadScrollInt(definition, "position", scrollPosition);
}

bool YScrollBar::SaveWindowState(YXMLNode& element)
{
    YControl::SaveWindowState(element);
    element.SetAttribute("mmin", YVariant(minimum));
    element.SetAttribute("mmax", YVariant(maximum));
    element.SetAttribute("pos", YVariant(scrollPosition));
    element.SetAttribute("pagesize", YVariant(page));
    return true;
}

void YScrollBar::LoadWindowState(YXMLNode& element)
{
    YControl::LoadWindowState(element);
    // All four numbers are gathered first so that ApplyRange checks them as a set; setting them
    // one at a time would clamp the position against a half-old range. No change event runs.
    int32_t newPage = page;
    int32_t newPosition = scrollPosition;
    int32_t newMaximum = maximum;
    int32_t newMinimum = minimum;
    ReadScrollInt(element, "pagesize", newPage);
    ReadScrollInt(element, "pos", newPosition);
    ReadScrollInt(element, "mmax", newMaximum);
    ReadScrollInt(element, "mmin", newMinimum);
    ApplyRange(newMinimum, newMaximum, newPosition, newPage);
}

} // namespace corvale

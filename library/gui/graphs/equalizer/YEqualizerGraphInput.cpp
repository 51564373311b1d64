/*
 * Turns pointer and wheel events into band edits. A press decides what is held, trying the handle,
 * the width mark and the gain mark in that order before a rubber band on empty space. Each move
 * then changes the held value by the distance from the last position, and the release closes the
 * gestures and resets the pointer. Edits follow one pattern: write the bands under the lock, let
 * it go, then commit and report. The hit tests use the handle radius left by the last paint, so
 * they match what is on the screen.
 */
#include "gui/graphs/equalizer/YEqualizerGraph.h"

#include "core/threads/YScopedLock.h"
#include "eq/YIntegratedEqualizer.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvale
{

namespace
{

constexpr uint8_t kCtrl = YControlEvent::kControlKey;
constexpr uint8_t kAlt = YControlEvent::kAltKey;
constexpr uint8_t kShift = YControlEvent::kShiftKey;

// Change of a 0..1 value per pixel of a drag.
double StepFactor(uint8_t keys) noexcept
{
    // A drag of 100 pixels changes the value by 0.5, or by 0.05 with Ctrl.
    return (keys & kCtrl) != 0 ? 0.0005 : 0.005;
}

double Clamp01(double value) noexcept
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

// --- Hit tests -----------------------------------------------------------------------------------

int32_t YEqualizerGraph::FindPoint(YPoint point) const
{
    // The same reach on both axes makes the target a square. Integer division rounds down: a
    // radius of 7 gives 10.
    const int32_t reach = (3 * handleRadius) / 2;
    int32_t last = -1;
    const int32_t count = GetPointCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const YPoint c = GetHitCentre(i);
        if (std::abs(c.x - point.x) > reach || std::abs(c.y - point.y) > reach)
            continue;
        if (IsPointEnabled(i))
            return i;
        // A disabled band is only a fallback, so the search goes on for an enabled one at the same
        // place. If there is none, the highest index wins.
        last = i;
    }
    return last;
}

// Hits the whole strip up to the farthest tick position, whatever the band's present width, so the
// tick itself need not be met. The strip also covers the handle, which is why callers try
// FindPoint first.
int32_t YEqualizerGraph::FindWidthMark(YGraphEditor& owner, YPoint point, YPointerDragState* pointer) const
{
    const int32_t far = ScaleLength(owner, baseHandleRadius + kFarExtra);
    const int32_t count = GetPointCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const YEqualizerBand& band = GetBand(i);
        if (!band.Enabled || !HasWidth(band))
            continue;
        const YPoint c = GetHitCentre(i);
        if (std::abs(c.y - point.y) > handleRadius || std::abs(c.x - point.x) > far)
            continue;
        // OnMove needs the side to tell which direction widens the band.
        if (pointer != nullptr)
            pointer->side = point.x < c.x;
        return i;
    }
    return -1;
}

// The upright counterpart of FindWidthMark: a strip one handle radius to either side of the centre
// that reaches as far as the mark options allow above and below. It also covers the handle, so
// FindPoint has to come first.
int32_t YEqualizerGraph::FindDynamicGainMark(YGraphEditor& owner, YPoint point, YPointerDragState* pointer) const
{
    if ((markOptions & point_mark_options::kDynamicGain) == 0)
        return -1;
    const int32_t far = ScaleLength(owner, baseHandleRadius + kFarExtra);
    const int32_t count = GetPointCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const YEqualizerBand& band = GetBand(i);
        if (!band.Enabled || !ShowsDynamicGain(band) || !band.Dynamics.Enabled)
            continue;
        const YPoint c = GetHitCentre(i);
        if (std::abs(c.x - point.x) > handleRadius)
            continue;
        // Pixel rows grow downwards, so the value is positive above the centre. Zero belongs to
        // both sides.
        const int32_t up = c.y - point.y;
        const bool inAbove = (markOptions & point_mark_options::kGainAbove) != 0 && up >= 0 && up <= far;
        const bool inBelow = (markOptions & point_mark_options::kGainBelow) != 0 && up <= 0 && -up <= far;
        if (!inAbove && !inBelow)
            continue;
        if (pointer != nullptr && (markOptions & point_mark_options::kGainOneSide) != 0)
            pointer->side = true;
        return i;
    }
    return -1;
}

// --- Input ---------------------------------------------------------------------------------------

int32_t YEqualizerGraph::HandleEvent(YGraphEditor& owner, YControlEvent& event)
{
    // Pointer numbers beyond the drag states have no state to edit with.
    YPointerDragState* pointer = GetPointerState(event);
    // Without a valid mapping a pixel position can't be turned into band values, so the event
    // stays unhandled.
    if (pointer == nullptr || !mapping.valid)
        return 0;
    const YPoint point = event.position;
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
        return OnLeftDown(owner, event, *pointer, point);
    case YControlEvent::kMouseMove:
        return OnMove(owner, event, *pointer, point);
    case YControlEvent::kLeftUp:
        return OnLeftUp(owner, *pointer);
    case YControlEvent::kLeftDoubleClick:
        return OnDoubleClick(owner, event, *pointer, point);
    case YControlEvent::kRightDown:
        return OnRightDown(owner, *pointer, point);
    case YControlEvent::kRightUp:
        return OnRightUp(owner, *pointer, point);
    case YControlEvent::kWheel:
        return OnWheel(owner, event, point);
    case YControlEvent::kFocusLost:
        ResetAllPointers();
        return 0;
    default:
        return 0;
    }
}

// Returns 1 when a handle or a mark was hit. A press on empty space returns 0 even when it starts
// a rubber band.
int32_t YEqualizerGraph::OnLeftDown(YGraphEditor& owner, YControlEvent& event, YPointerDragState& pointer,
                                    YPoint point)
{
    pointer.Reset();
    if (!IsInsideEditor(owner, point))
        return 0;
    pointer.lastPosition = point;
    const uint8_t keys = event.modifiers;
    const int32_t hit = FindPoint(point);
    if (hit >= 0)
    {
        YEqualizerBand& band = GetBand(hit);
        // Kept from before the change, because selectEvent is posted only when the press turns an
        // unselected band into a selected one.
        const bool wasMarked = band.Selected;
        pointer.pointIndex = hit;
        *selectedPoint = hit;
        // Shift toggles the band. A plain press on a band that is already selected leaves the
        // selection alone, so that a whole group can be dragged.
        if ((keys & kShift) != 0)
            band.Selected = !band.Selected;
        else if (!wasMarked)
            SelectOnly(hit);
        // There is one gesture mask, so only the first pointer opens gestures. This comes after
        // the selection change because BeginGestures reads Selected.
        if (&pointer == &pointers[0])
            BeginGestures(hit, kEditX | kEditY | kEditWidth);
        PostQueued(clickEvent, hit);
        PostAtOnce(changeEvent, hit);
        PostPress(pressEvent, hit, event);
        if (!wasMarked && band.Selected)
            PostAtOnce(selectEvent, hit);
        owner.InvalidateGraph(this);
        return 1;
    }
    const int32_t width = FindWidthMark(owner, point, &pointer);
    // Where the two strips of marks cross, the width mark wins.
    const int32_t gain = width >= 0 ? -1 : FindDynamicGainMark(owner, point, &pointer);
    if (width >= 0 || gain >= 0)
    {
        const int32_t index = width >= 0 ? width : gain;
        (width >= 0 ? pointer.widthMarkIndex : pointer.gainMarkIndex) = index;
        *selectedPoint = index;
        // An already selected band keeps the selection, so its mark can be dragged for the whole
        // group. Shift has no part in this.
        if (!GetBand(index).Selected)
        {
            SelectOnly(index);
            owner.InvalidateGraph(this);
        }
        // Only the parameter behind the pressed mark gets a gesture, since a mark drag changes
        // nothing else.
        if (&pointer == &pointers[0])
            BeginGestures(index, width >= 0 ? kEditWidth : kEditDepth);
        PostPress(width >= 0 ? widthPressEvent : gainPressEvent, index, event);
        return 1;
    }
    ClearSelection();
    // A rubber band starts only without modifier keys and when at least one band is enabled.
    if ((viewOptions & point_view_options::kRubberBand) != 0 && (keys & (kCtrl | kAlt | kShift)) == 0 &&
        AnyPointEnabled())
        StartRubberBand(pointer, point);
    owner.InvalidateGraph(this);
    return 0;
}

void YEqualizerGraph::DragPoint(YGraphEditor& owner, YPointerDragState& pointer, YPoint point, uint8_t keys,
                                bool& relative)
{
    const int32_t index = pointer.pointIndex;
    YEqualizerBand& band = GetBand(index);
    // The values before this step, from which the group's share is worked out at the end. OnMove
    // holds the lock during the whole call.
    const double x0 = band.X;
    const double y0 = band.Y;
    const double w0 = band.Width;
    const YPoint last = pointer.lastPosition;
    relative = (keys & kCtrl) != 0;
    // Comparing with the full mask requires both keys; either key alone is handled in the branches
    // below.
    if ((keys & (kAlt | kShift)) == (kAlt | kShift))
    {
        if (!HasWidth(band))
            return;
        // X follows the pointer; dragging up widens the band.
        band.X = ClampX(ToValueX(point.x));
        // Rows grow downwards, so the sign is turned: 10 pixels up give -(-10) * 0.005 = +0.05.
        band.Width = Clamp01(w0 - (point.y - last.y) * StepFactor(keys));
        *pointHeld = true;
    }
    else
    {
        *pointHeld = false;
        if (relative)
        {
            // With Ctrl the step depends on the extent of the view and not on the pixel scale. The
            // X range spans 3 decades, so at an extent of 1 a move of 10 pixels adds 3 * 0.0005 *
            // 10 = 0.015.
            const double zoomX = owner.GetViewMaxX() - owner.GetViewMinX();
            const double zoomY = owner.GetViewMaxY() - owner.GetViewMinY();
            // Shift holds X and Alt holds Y, here as well as in the branch without Ctrl.
            if ((keys & kShift) == 0)
                band.X = ClampX(x0 + (maxX - minX) * 0.0005 * zoomX * (point.x - last.x));
            if ((keys & kAlt) == 0)
                band.Y = ClampY(y0 + (maxY - minY) * 0.0005 * zoomY * (last.y - point.y));
        }
        else
        {
            if ((keys & kShift) == 0)
                band.X = ClampX(x0 + (point.x - last.x) * mapping.inverseScaleX);
            // The row difference is not turned round here as it is in the Ctrl branch, so the sign
            // of inverseScaleY has to account for rows growing downwards.
            if ((keys & kAlt) == 0)
                band.Y = ClampY(y0 + (point.y - last.y) * mapping.inverseScaleY);
        }
    }
    if (!IsGroupEdit())
        return;
    // Taken after limiting, so the group gets the change that really happened: when the held band
    // already sits at +24 dB, dragging further up gives 0 and the others stop too.
    const double dx = band.X - x0;
    const double dy = band.Y - y0;
    const double dw = band.Width - w0;
    const int32_t count = GetPointCount();
    for (int32_t i = 0; i < count; ++i)
    {
        YEqualizerBand& other = GetBand(i);
        if (i == index || !other.Selected)
            continue;
        // Each band is limited on its own, so the spacing within a group shrinks when one of them
        // reaches the edge before the held band does.
        other.X = ClampX(other.X + dx);
        other.Y = ClampY(other.Y + dy);
        other.Width = Clamp01(other.Width + dw);
    }
}

int32_t YEqualizerGraph::OnMove(YGraphEditor& owner, YControlEvent& event, YPointerDragState& pointer, YPoint point)
{
    const uint8_t keys = event.modifiers;
    const int32_t count = GetPointCount();
    const bool group = IsGroupEdit();
    int32_t index = -1;
    bool relative = true;
    uint8_t edits = 0;
    if (pointer.pointIndex >= 0 && pointer.pointIndex < count)
    {
        index = pointer.pointIndex;
        // The lock ends with this branch, so CommitAndReport below runs without it. The two mark
        // branches do the same.
        YScopedLock hold(GetLock());
        DragPoint(owner, pointer, point, keys, relative);
        ClampAllPoints();
        edits = kEditX | kEditY | kEditWidth;
    }
    else if (pointer.widthMarkIndex >= 0 && pointer.widthMarkIndex < count)
    {
        index = pointer.widthMarkIndex;
        YScopedLock hold(GetLock());
        YEqualizerBand& band = GetBand(index);
        const double w0 = band.Width;
        const int32_t m = point.x - pointer.lastPosition.x;
        // On the left side moving left widens: 4 pixels give -(-4) * 0.005 = +0.02. On the right
        // side the sign is turned, so dragging away from the handle widens there too.
        band.Width = Clamp01(w0 - (pointer.side ? m : -m) * StepFactor(keys));
        const double dw = band.Width - w0;
        if (group)
            for (int32_t i = 0; i < count; ++i)
                if (i != index && GetBand(i).Selected)
                    GetBand(i).Width = Clamp01(GetBand(i).Width + dw);
        ClampAllPoints();
        edits = kEditWidth;
    }
    else if (pointer.gainMarkIndex >= 0 && pointer.gainMarkIndex < count)
    {
        index = pointer.gainMarkIndex;
        YScopedLock hold(GetLock());
        YEqualizerBand& band = GetBand(index);
        // Maps the depth to 0 to 1, where 0 dB is 0.5. Dragging 10 pixels up from 0 dB gives 0.55,
        // which is 48 * 0.55 - 24 = 2.4 dB.
        const double p0 = band.Dynamics.Depth / 48.0 + 0.5;
        const double p = Clamp01(p0 - (point.y - pointer.lastPosition.y) * StepFactor(keys));
        band.Dynamics.Depth = 48.0 * p - 24.0;
        if (group)
            for (int32_t i = 0; i < count; ++i)
            {
                YEqualizerBand& other = GetBand(i);
                // The others get p - p0, the change left after limiting, and are then limited
                // themselves.
                if (i != index && other.Selected)
                    other.Dynamics.Depth = 48.0 * Clamp01(other.Dynamics.Depth / 48.0 + 0.5 + (p - p0)) - 24.0;
            }
        ClampAllPoints();
        edits = kEditDepth;
    }
    else if (pointer.rectangle)
    {
        if (count > 0)
            UpdateRubberBand(pointer, point);
        owner.InvalidateGraph(this);
        pointer.lastPosition = point;
        return 1;
    }
    else
    {
        // Kept current even when nothing is held, so a later step is measured from the latest
        // position.
        pointer.lastPosition = point;
        return 0;
    }
    CommitAndReport(pointer, index, group, edits);
    owner.InvalidateGraph(this);
    return FinishMove(owner, pointer, event.touch, point, relative);
}

// Reset has to come last, because the drag test, ReportRelease and the rubber band test still read
// the pointer's state.
int32_t YEqualizerGraph::OnLeftUp(YGraphEditor& owner, YPointerDragState& pointer)
{
    int32_t handled = 0;
    if (pointer.IsDragging())
    {
        owner.InvalidateGraph(this);
        handled = 1;
    }
    if (ReportRelease(pointer))
        handled = 1;
    // Matches OnLeftDown, where only the first pointer opens gestures.
    if (&pointer == &pointers[0])
        EndGestures();
    if (pointer.rectangle)
        owner.InvalidateGraph(this);
    pointer.Reset();
    return handled;
}

// Has three cases: on a handle it toggles the band, on a mark it restores that one value, and on
// empty space it brings back a disabled band. With no disabled band left it returns 0.
int32_t YEqualizerGraph::OnDoubleClick(YGraphEditor& owner, YControlEvent&, YPointerDragState& pointer, YPoint point)
{
    pointer.Reset();
    if (!IsInsideEditor(owner, point))
        return 0;
    const int32_t count = GetPointCount();
    const int32_t hit = FindPoint(point);
    if (hit >= 0)
    {
        const bool group = IsGroupEdit();
        {
            YScopedLock hold(GetLock());
            YEqualizerBand& band = GetBand(hit);
            band.Enabled = !band.Enabled;
            // The others take over the new state and are not toggled one by one, so a mixed group
            // ends up uniform.
            if (group)
                for (int32_t i = 0; i < count; ++i)
                    if (GetBand(i).Selected)
                        GetBand(i).Enabled = band.Enabled;
        }
        CommitBand(hit, kEditEnabled);
        // enableEvent is posted for the clicked band only; the other bands of the group are
        // reported as changed points.
        PostAtOnce(enableEvent, hit);
        if (group)
            for (int32_t i = 0; i < count; ++i)
                if (i != hit && GetBand(i).Selected)
                {
                    CommitBand(i, kEditEnabled);
                    NotifyPointChanged(pointer, i);
                }
        owner.InvalidateGraph(this);
        return 1;
    }
    const int32_t width = FindWidthMark(owner, point, nullptr);
    const int32_t gain = width >= 0 ? -1 : FindDynamicGainMark(owner, point, nullptr);
    if (width >= 0 || gain >= 0)
    {
        {
            YScopedLock hold(GetLock());
            // Only the band under the pointer is restored here, whereas OnRightUp applies the same
            // reset to the whole group.
            if (width >= 0)
                GetBand(width).Width = kDefaultBandWidth;
            else
                GetBand(gain).Dynamics.Depth = 0.0;
        }
        CommitBand(width >= 0 ? width : gain, width >= 0 ? kEditWidth : kEditDepth);
        PostAtOnce(changeEvent, width >= 0 ? width : gain);
        owner.InvalidateGraph(this);
        return 1;
    }
    // Empty space: the nearest disabled band comes back at the click, ready to be dragged.
    const double x = ToValueX(point.x);
    const double y = ToValueY(point.y);
    int32_t nearest = -1;
    double best = 0.0;
    for (int32_t i = 0; i < count; ++i)
    {
        const YEqualizerBand& band = GetBand(i);
        if (band.Enabled)
            continue;
        // A squared distance in graph values, not pixels, so one decade counts as much as one dB:
        // a band a decade away at the same gain gives 1, one at the same frequency 2 dB off gives
        // 4.
        const double d = (band.X - x) * (band.X - x) + (band.Y - y) * (band.Y - y);
        // The strict comparison keeps the lower index when two bands are equally near.
        if (nearest < 0 || d < best)
        {
            nearest = i;
            best = d;
        }
    }
    if (nearest < 0)
        return 0;
    {
        YScopedLock hold(GetLock());
        YEqualizerBand& band = GetBand(nearest);
        // Comes first so that the enabled state and the position set below are not overwritten.
        band.Reset();
        band.Enabled = true;
        band.X = ClampX(x);
        band.Y = ClampY(y);
    }
    // Every flag is passed, because Reset may have touched more than the position.
    CommitBand(nearest, kEditAll);
    pointer.pointIndex = nearest;
    pointer.lastPosition = point;
    *selectedPoint = nearest;
    PostAtOnce(enableEvent, nearest);
    owner.InvalidateGraph(this);
    return 1;
}

int32_t YEqualizerGraph::OnRightDown(YGraphEditor& owner, YPointerDragState& pointer, YPoint point)
{
    pointer.Reset();
    // Cleared before the position is tested, so a press outside the editor leaves no earlier
    // target for OnRightUp.
    rightPressTarget = -1;
    if (!IsInsideEditor(owner, point))
        return 0;
    rightPressTarget = FindPoint(point);
    if (rightPressTarget < 0)
        rightPressTarget = FindWidthMark(owner, point, &pointer);
    if (rightPressTarget < 0)
        rightPressTarget = FindDynamicGainMark(owner, point, &pointer);
    return rightPressTarget >= 0 ? 1 : 0;
}

int32_t YEqualizerGraph::OnRightUp(YGraphEditor& owner, YPointerDragState& pointer, YPoint point)
{
    const int32_t target = rightPressTarget;
    // The band may have gone between press and release, so the remembered index is checked against
    // the present count.
    if (!IsInsideEditor(owner, point) || target < 0 || target >= GetPointCount())
        return 0;
    if (FindPoint(point) == target)
    {
        // Posted through the queue, since ChooseBandType runs a modal menu that should not open
        // inside this event.
        PostQueued(typeMenuEvent, target);
        return 1;
    }
    const bool width = FindWidthMark(owner, point, nullptr) == target;
    const bool gain = !width && FindDynamicGainMark(owner, point, nullptr) == target;
    // The press had hit a target, so the release counts as handled although the pointer has left
    // it and nothing changes.
    if (!width && !gain)
        return 1;
    const bool group = IsGroupEdit();
    const int32_t count = GetPointCount();
    {
        YScopedLock hold(GetLock());
        for (int32_t i = 0; i < count; ++i)
        {
            // The target is changed even when it is not selected itself; the others only as part
            // of a group edit.
            if (i != target && !(group && GetBand(i).Selected))
                continue;
            if (width)
                GetBand(i).Width = kDefaultBandWidth;
            else
                GetBand(i).Dynamics.Depth = 0.0;
        }
        ClampAllPoints();
    }
    CommitAndReport(pointer, target, group, width ? kEditWidth : kEditDepth);
    owner.InvalidateGraph(this);
    return 1;
}

int32_t YEqualizerGraph::OnWheel(YGraphEditor& owner, YControlEvent& event, YPoint point)
{
    const uint8_t keys = event.modifiers;
    // With Alt held the wheel is reported as unhandled.
    if ((keys & kAlt) != 0 || !IsInsideEditor(owner, point) || GetPointCount() == 0)
        return 0;
    const int32_t hit = FindPoint(point);
    if (hit < 0 || !HasWidth(GetBand(hit)))
        return 0;
    const int32_t delta = event.wheel;
    // A full wheel notch is 120. Smaller deltas still count as one step by their sign: 240 gives
    // 2, 150 gives 1, -30 gives -1 and 0 gives 0.
    const int32_t steps = std::abs(delta) >= 120 ? delta / 120 : (delta > 0) - (delta < 0);
    const int32_t near = ScaleLength(owner, baseHandleRadius + kNearExtra);
    const int32_t far = ScaleLength(owner, baseHandleRadius + kFarExtra);
    // Without Ctrl one step moves the painted tick by one pixel: a span of 40 pixels gives 1 / 40
    // = 0.025. The lower limit of 1 rules out a division by zero.
    const double step = (keys & kCtrl) != 0 ? 0.0005 : 1.0 / std::max(1, far - near);
    const bool group = IsGroupEdit();
    const int32_t count = GetPointCount();
    {
        YScopedLock hold(GetLock());
        YEqualizerBand& band = GetBand(hit);
        const double w0 = band.Width;
        band.Width = Clamp01(w0 + steps * step);
        // Measured after limiting, so at full width the group gets 0 as well.
        const double dw = band.Width - w0;
        if (group)
            for (int32_t i = 0; i < count; ++i)
                if (i != hit && GetBand(i).Selected)
                    GetBand(i).Width = Clamp01(GetBand(i).Width + dw);
        ClampAllPoints();
    }
    // The wheel has no drag state of its own, so the first pointer's is passed for the report.
    CommitAndReport(pointers[0], hit, group, kEditWidth);
    owner.InvalidateGraph(this);
    return 1;
}

// Tests in the same order as OnLeftDown, so the cursor shows what a press at this place would take
// hold of. The result is -1 where nothing is hit.
int32_t YEqualizerGraph::GetCursor(YGraphEditor& owner, YPoint point)
{
    if (pointers[0].IsDragging())
        return kCursorHidden;
    if (FindPoint(point) >= 0)
        return kCursorMove;
    if (FindWidthMark(owner, point, nullptr) >= 0)
        return kCursorHorizontal;
    if (FindDynamicGainMark(owner, point, nullptr) >= 0)
        return kCursorVertical;
    return -1;
}

void YEqualizerGraph::BuildHelp(YXMLNode& help)
{
    // The base class adds its entries first, so the right-button line follows them.
    YPointGraph::BuildHelp(help);
    help.AddSubItem(YString(kLiteral, "controlitem").GetRef())
        ->SetValue(YVariant(
            YString("<control>Right mouse button</control> can be used to change filter type of a band.")));
}

} // namespace corvale

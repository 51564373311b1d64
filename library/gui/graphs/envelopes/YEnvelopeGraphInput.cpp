/*
 * Turns mouse, touch, wheel and key events on an envelope graph into edits of the envelope's
 * points, and supplies the matching cursor and help texts. A press decides what was hit and stores
 * it as a kind and a target index in the state of its pointer; moves then apply the drag for that
 * kind, and the release ends it and fires a change still pending. A negative target means that no
 * object is held, in which case moves may draw or erase spans instead. Edits here hold the
 * envelope's lock, and the notifications follow after it is released. In general a handler returns
 * 1 for an event it used and 0 otherwise.
 */
#include "gui/graphs/envelopes/YEnvelopeGraph.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/graphs/envelopes/YEnvelopeGraphMenu.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/YStandardHelp.h"
#include "gui/standard/buttons/YValueInput.h"
#include "gui/windows/YControlEvent.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr uint8_t kEnvelopeFineKeys = YControlEvent::kControlKey | YControlEvent::kShiftKey;

bool IsLockedEnvelopePoint(const YEnvelopePoint& point)
{
    return (point.flags & YEnvelopePoint::kFixed) != 0;
}

bool IsSelectedEnvelopePoint(const YEnvelopePoint& point)
{
    return (point.flags & YEnvelopePoint::kSelected) != 0;
}

// Sets value to a finite result clamped into [low, high]; a result that is not a number (a
// zero-length segment or rod) leaves the value as it is.
void AssignClamped(double& value, double result, double low, double high)
{
    // Infinity is refused as well. A cursor beside a zero-length segment gives an infinite
    // quotient, and clamping that would throw the value to one end of its range.
    if (std::isfinite(result))
        value = std::clamp(result, low, high);
}

bool IsInsideEditorClient(const YGraphEditor& editor, YPoint position)
{
    const YRect& client = editor.clientRect;
    return position.x >= client.left && position.x <= client.right && position.y >= client.top &&
           position.y <= client.bottom;
}

} // namespace

int32_t YEnvelopeGraph::HandleEvent(YGraphEditor& editor, YControlEvent& event)
{
    return OnMouseInput(editor, event);
}

// Hands each event to its handler together with the state of the pointer that sent it. Touch
// number 0 is treated as the mouse; higher numbers are touches, each with a PointerState of its
// own.
int32_t YEnvelopeGraph::OnMouseInput(YGraphEditor& editor, YControlEvent& event)
{
    // Without a usable mapping nothing on screen belongs to the envelope; pointers beyond the
    // tracked states have no state to edit with.
    if (!Mapping.valid || event.touch < 0 || event.touch >= kPointerCount)
        return 0;
    PointerState& pointer = Pointers[event.touch];
    const bool touch = event.touch > 0;
    const YPoint position = event.position;
    const uint8_t keys = event.modifiers;

    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
        return OnLeftDown(editor, event, pointer, position, touch);
    case YControlEvent::kMouseMove:
        editor.InvalidateGraph(this);
        return OnMove(editor, event, pointer, position);
    case YControlEvent::kLeftUp:
        return OnLeftUp(editor, event, pointer);
    case YControlEvent::kMiddleDown:
        // The current x is passed as the previous one too, so a click without movement still
        // reaches DrawSpan, with a span of no width. LastPosition is where the next move's span
        // starts.
        pointer.LastPosition = position;
        DrawSpan(editor, pointer, position.x, position.y, position.x);
        return 1;
    case YControlEvent::kMiddleUp:
        if (!pointer.ChangePending)
            return 0;
        FirePendingChange(pointer);
        return 1;
    case YControlEvent::kRightDown:
        pointer.Reset();
        if ((keys & YControlEvent::kControlKey) == 0)
            return 0;
        pointer.LastPosition = position;
        EraseSpan(editor, pointer, position.x, position.y, position.x);
        return 1;
    case YControlEvent::kRightUp:
        // A release with Ctrl ends an erasing stroke, so no menu opens; Shift holds the menu back
        // in the same way.
        if ((keys & kEnvelopeFineKeys) != 0)
        {
            if (!pointer.ChangePending)
                return 0;
            FirePendingChange(pointer);
            return 1;
        }
        {
            // The menu keeps a pointer to this array, so the array must live until OpenMenu
            // returns. CollectMenuTargets has released the envelope lock before the menu starts to
            // run.
            YArray<YEnvelopePoint*> targets;
            const bool insert = CollectMenuTargets(editor, touch, position, targets);
            OpenMenu(editor, position, targets, insert);
        }
        return 1;
    case YControlEvent::kLeftDoubleClick:
        return OnLeftDoubleClick(editor, event, pointer, position, touch);
    case YControlEvent::kWheel:
        return OnWheel(editor, event, position, touch);
    case YControlEvent::kKeyUp:
        return OnKeyUp(editor, event);
    case YControlEvent::kMouseLeave:
        for (PointerState& state : Pointers)
            state.Reset();
        editor.InvalidateGraph(this);
        return 0;
    default:
        return 0;
    }
}

// Fills targets with the points the menu should act on and returns whether it may offer to insert
// a point; only a hit on a point returns false. Point, curvature handle, smoothing handle and
// segment are tried in that order. If nothing is hit, or in drawing mode, where no object is
// tried, CollectTargetPoints makes the choice.
bool YEnvelopeGraph::CollectMenuTargets(YGraphEditor& editor, bool touch, YPoint position,
                                        YArray<YEnvelopePoint*>& targets)
{
    targets.Clear();
    YEnvelope& envelope = *Envelope;
    YScopedLock hold(envelope.GetLock(), true, false);
    if (envelope.DrawingMode == 0)
    {
        if (const int32_t point = HitTestPoint(editor, touch, position.x, position.y); point >= 0)
        {
            YEnvelopePoint* hit = envelope.GetPoint(point);
            if ((hit->flags & YEnvelopePoint::kSelected) != 0 && envelope.CountSelectedPoints() > 1)
                CollectTargetPoints(targets);
            else
                targets.Add(hit);
            return false;
        }
        if (const int32_t handle = HitTestCurvatureHandle(editor, touch, position.x, position.y); handle >= 0)
        {
            targets.Add(envelope.GetPoint(handle));
            return true;
        }
        bool leftSide = false;
        if (const int32_t rod = HitTestSmoothingHandle(editor, touch, position.x, position.y, leftSide); rod >= 0)
        {
            targets.Add(envelope.GetPoint(rod));
            return true;
        }
        // Segment i runs from point i to point i + 1, so the second index must exist before both
        // ends are added.
        if (const int32_t segment = HitTestSegment(editor, touch, position.x, position.y);
            segment >= 0 && segment + 1 < envelope.GetPointCount())
        {
            targets.Add(envelope.GetPoint(segment));
            targets.Add(envelope.GetPoint(segment + 1));
            return true;
        }
    }
    CollectTargetPoints(targets);
    return true;
}

void YEnvelopeGraph::OpenMenu(YGraphEditor& editor, YPoint position, YArray<YEnvelopePoint*>& targets, bool insert)
{
    const int32_t click[2] = {position.x, position.y};
    // Building the menu fails without a GUI module to hang it from.
    GuardedCall("YEnvelopeGraph::OpenMenu", 0, [&] {
        YEnvelopeGraphMenu menu(&editor, this, click, &targets, insert);
        menu.ExecuteMenu();
        return 0;
    });
}

// Decides what the press grabs and records it as Kind and Target; the moves that follow do the
// editing. An object that is hit but locked is passed over, so the press can still reach a later
// test or end as a band selection.
int32_t YEnvelopeGraph::OnLeftDown(YGraphEditor& editor, YControlEvent& event, PointerState& pointer, YPoint position,
                                   bool touch)
{
    pointer.Reset(position);
    if (!IsInsideEditorClient(editor, position))
        return 0;
    YEnvelope& envelope = *Envelope;
    // Checked before any hit test, so a stroke can start right on top of a point. No target is set
    // on this path, and OnMove draws while there is none.
    if ((event.modifiers & YControlEvent::kControlKey) != 0 || envelope.DrawingMode != 0)
    {
        DrawSpan(editor, pointer, position.x, position.y, position.x);
        return 1;
    }
    YScopedLock hold(envelope.GetLock());
    const int32_t point = HitTestPoint(editor, touch, position.x, position.y);
    if (point >= 0 && !IsUngrabbable(*envelope.GetPoint(point)))
    {
        // A group needs at least two selected points. Pressing an unselected point, or the only
        // selected one, clears the selection and drags that point alone.
        if (IsSelectedEnvelopePoint(*envelope.GetPoint(point)) && envelope.CountSelectedPoints() >= 2)
            pointer.Kind = kMoveSelection;
        else
        {
            pointer.Kind = kMovePoint;
            envelope.DeselectAllPoints();
        }
        pointer.Target = point;
        return 1;
    }
    const int32_t handle = HitTestCurvatureHandle(editor, touch, position.x, position.y);
    if (handle >= 0 && !IsLockedEnvelopePoint(*envelope.GetPoint(handle)))
    {
        pointer.Kind = kDragCurvature;
        pointer.Target = handle;
        return 1;
    }
    bool leftSide = false;
    const int32_t rod = HitTestSmoothingHandle(editor, touch, position.x, position.y, leftSide);
    if (rod >= 0 && !IsLockedEnvelopePoint(*envelope.GetPoint(rod)))
    {
        pointer.Kind = leftSide ? kDragSmoothingLeft : kDragSmoothingRight;
        pointer.Target = rod;
        return 1;
    }
    const int32_t segment = HitTestSegment(editor, touch, position.x, position.y);
    if (segment >= 0 && !IsLockedEnvelopePoint(*envelope.GetPoint(segment)) &&
        !IsLockedEnvelopePoint(*envelope.GetPoint(segment + 1)))
    {
        pointer.Kind = kDragSegment;
        pointer.Target = segment;
        return 1;
    }
    // For a band, Target is not a point index. It is set to 0 because a value of 0 or more tells
    // OnMove and OnLeftUp that a drag is under way.
    pointer.Kind = kBandSelect;
    pointer.Target = 0;
    BandStart[0] = BandEnd[0] = PixelToX(editor, position.x, false);
    BandStart[1] = BandEnd[1] = PixelToY(editor, position.y, false);
    if ((event.modifiers & YControlEvent::kShiftKey) == 0)
        envelope.DeselectAllPoints();
    editor.InvalidateGraph(this);
    return 1;
}

// Continues whatever the pointer holds. With no target it draws or erases from the last x to the
// present one, so a quick stroke has no gaps between two events; otherwise it works out the
// movement once and passes it to the drag for the pointer's kind.
int32_t YEnvelopeGraph::OnMove(YGraphEditor& editor, YControlEvent& event, PointerState& pointer, YPoint position)
{
    const uint8_t keys = event.modifiers;
    YEnvelope& envelope = *Envelope;
    if (pointer.Target < 0)
    {
        const bool ctrl = (keys & YControlEvent::kControlKey) != 0;
        if ((keys & YControlEvent::kMiddleButton) != 0 ||
            ((keys & YControlEvent::kLeftButton) != 0 && (envelope.DrawingMode != 0 || ctrl)))
            DrawSpan(editor, pointer, position.x, position.y, pointer.LastPosition.x);
        else if ((keys & YControlEvent::kRightButton) != 0 && ctrl)
            EraseSpan(editor, pointer, position.x, position.y, pointer.LastPosition.x);
        else
            return 0;
        pointer.LastPosition = position;
        return 1;
    }

    // Cleared on each move and set again by the fine drags, so letting go of the fine key goes
    // back to following the cursor at once.
    pointer.WarpBack = false;
    const int32_t dx = position.x - pointer.LastPosition.x;
    // Screen y grows downwards, so the subtraction is turned round: a move from y 200 to y 190
    // gives dy = 10, meaning up.
    const int32_t dy = pointer.LastPosition.y - position.y;
    const double x = PixelToX(editor, position.x, false);
    const double y = PixelToY(editor, position.y, false);
    if (pointer.Kind == kBandSelect)
    {
        BandEnd[0] = x;
        BandEnd[1] = y;
    }
    else
    {
        switch (pointer.Kind)
        {
        case kDragCurvature:
            DragCurvature(editor, pointer, keys, dx, dy, x, y);
            break;
        case kDragSegment:
            DragSegment(editor, pointer, keys, dy, position);
            break;
        case kDragSmoothingLeft:
        case kDragSmoothingRight:
            DragSmoothing(pointer, x);
            break;
        default:
            DragPoints(editor, pointer, keys, dx, dy, position);
            break;
        }
        NotifyPointerChanged(pointer);
    }

    // In a fine drag the cursor is sent back to where it was, so the edge of the screen does not
    // stop the movement. What WarpCursor returns is the base for the next dx and dy. A cursor that
    // has not moved needs no sending back.
    if (!pointer.WarpBack)
        pointer.LastPosition = position;
    else if (!(position == pointer.LastPosition))
        pointer.LastPosition = editor.WarpCursor(pointer.LastPosition, position, IsTouchPointer(pointer));
    return 1;
}

// Bends the segment that starts at the target point. The type's flag bits steer it: 0x01 lets the
// drag change cx, 0x02 lets it change c, and 0x04 asks for relative steps even without a fine key.
void YEnvelopeGraph::DragCurvature(YGraphEditor& editor, PointerState& pointer, uint8_t modifiers, int32_t dx,
                                   int32_t dy, double x, double y)
{
    (void)editor;
    YEnvelope& envelope = *Envelope;
    YScopedLock hold(envelope.GetLock());
    if (pointer.Target < 0 || pointer.Target + 1 >= envelope.GetPointCount())
        return;
    YEnvelopePoint& p = *envelope.GetPoint(pointer.Target);
    const YEnvelopePoint& q = *envelope.GetPoint(pointer.Target + 1);
    const uint8_t typeFlags = YEnvelopeEvaluator::GetPointTypeFlags(p.type);
    const bool usesHorizontal = (typeFlags & 0x01) != 0;
    const bool usesCurvature = (typeFlags & 0x02) != 0;
    const bool fine = (modifiers & kEnvelopeFineKeys) != 0;
    if (fine || (typeFlags & 0x04) != 0)
    {
        // Ten pixels change a value by 0.005 with a fine key and by 0.05 without one.
        const double factor = fine ? 0.0005 : 0.005;
        pointer.WarpBack = fine;
        if (usesHorizontal)
            AssignClamped(p.cx, p.cx - dx * factor, -1.0, 1.0);
        if (usesCurvature)
            AssignClamped(p.c, p.c + (p.y >= q.y ? dy : -dy) * factor, -1.0, 1.0);
    }
    else
    {
        // Places the value where the cursor stands between the two ends. With p.x = 0.2, q.x = 0.6
        // and the cursor at 0.5 this gives 2 * 0.3 / 0.4 - 1 = 0.5; halfway gives 0.
        if (usesHorizontal)
            AssignClamped(p.cx, 2.0 * (x - p.x) / (q.x - p.x) - 1.0, -1.0, 1.0);
        if (usesCurvature)
            AssignClamped(p.c, 2.0 * (y - p.y) / (q.y - p.y) - 1.0, -1.0, 1.0);
    }
    // The values are copied, not added, so the unlocked points of the selection end with the same
    // cx and c whatever they had before.
    if (IsSelectedEnvelopePoint(p) && envelope.CountSelectedPoints() >= 2)
    {
        for (YEnvelopePoint* other : envelope.GetPoints())
        {
            if (other != &p && IsSelectedEnvelopePoint(*other) && !IsLockedEnvelopePoint(*other))
            {
                other->cx = p.cx;
                other->c = p.c;
            }
        }
    }
}

// Moves both ends of a segment by one amount u. With Ctrl, u comes from the pixel movement;
// otherwise it is the gap between the cursor and the curve, which brings the line under the
// cursor.
void YEnvelopeGraph::DragSegment(YGraphEditor& editor, PointerState& pointer, uint8_t modifiers, int32_t dy,
                                 YPoint position)
{
    YEnvelope& envelope = *Envelope;
    YScopedLock hold(envelope.GetLock());
    if (pointer.Target < 0 || pointer.Target + 1 >= envelope.GetPointCount())
        return;
    double u = 0.0;
    if ((modifiers & YControlEvent::kControlKey) != 0)
    {
        pointer.WarpBack = true;
        double range[4];
        GetVisibleRange(editor, range);
        // The visible height scales the step, so it shrinks as the view zooms in: 10 pixels in a
        // view of height 2 give 10 * 0.0001 * 2 = 0.002.
        u = dy * 0.0001 * (range[3] - range[1]);
    }
    else
    {
        // The evaluator has to be prepared from the points as they are now, since the previous
        // move shifted them. If the curve reads 0.4 under a cursor at 0.55, u is 0.15 and both
        // ends rise by that much.
        Evaluator.Prepare(envelope, true, true);
        u = PixelToY(editor, position.y, envelope.SnapToGridY != 0) -
            Evaluator.GetValue(PixelToX(editor, position.x, envelope.SnapToGridX != 0));
    }
    if (!std::isfinite(u))
        return;
    for (int32_t i = pointer.Target; i <= pointer.Target + 1; ++i)
    {
        YEnvelopePoint& point = *envelope.GetPoint(i);
        // Each end checks its own locks, so an end with a locked y stays put and the segment
        // tilts.
        if ((point.flags & (YEnvelopePoint::kLockedY | YEnvelopePoint::kFixed)) == 0)
            point.y += u;
    }
    envelope.ConstrainPoints();
}

// Stores the smoothing size as the share of the way from the point to the limit on that side, from
// 0 to 1. SmoothX1 belongs to the left side and SmoothX2 to the right.
void YEnvelopeGraph::DragSmoothing(PointerState& pointer, double x)
{
    YEnvelope& envelope = *Envelope;
    YScopedLock hold(envelope.GetLock());
    if (pointer.Target < 0 || pointer.Target >= envelope.GetPointCount() || envelope.GetPointCount() < 2)
        return;
    YEnvelopePoint& p = *envelope.GetPoint(pointer.Target);
    double left = 0.0;
    double right = 0.0;
    GetSmoothingLimits(pointer.Target, left, right);
    const bool rightEnd = pointer.Kind == kDragSmoothingRight;
    const double limit = rightEnd ? right : left;
    // Works for both sides, because left of the point both differences are negative. With p.x =
    // 0.4, a left limit of 0.2 and the cursor at 0.35 this is -0.05 / -0.2 = 0.25. Dragging across
    // the point gives a negative share, which the clamp makes 0; a limit at the point itself gives
    // no finite share and changes nothing.
    const double v = (x - p.x) / (limit - p.x);
    if (!std::isfinite(v))
        return;
    const double size = std::clamp(v, 0.0, 1.0);
    const bool both = (p.flags & YEnvelopePoint::kSymmetricSmoothing) != 0;
    if (rightEnd || both)
        p.SmoothX2 = size;
    if (!rightEnd || both)
        p.SmoothX1 = size;
    if (IsSelectedEnvelopePoint(p) && envelope.CountSelectedPoints() >= 2)
    {
        for (YEnvelopePoint* other : envelope.GetPoints())
        {
            if (other != &p && IsSelectedEnvelopePoint(*other) && !IsLockedEnvelopePoint(*other))
            {
                other->SmoothX1 = p.SmoothX1;
                other->SmoothX2 = p.SmoothX2;
            }
        }
    }
}

// Moves the grabbed point, or the whole selection with it, then restores the order of the points
// and finds the grabbed one again. The grabbed point leads: if its own x or y is locked, that axis
// stands still for the entire selection.
void YEnvelopeGraph::DragPoints(YGraphEditor& editor, PointerState& pointer, uint8_t modifiers, int32_t dx,
                                int32_t dy, YPoint position)
{
    YEnvelope& envelope = *Envelope;
    YScopedLock hold(envelope.GetLock());
    if (pointer.Target < 0 || pointer.Target >= envelope.GetPointCount())
        return;
    YEnvelopePoint* f = envelope.GetPoint(pointer.Target);
    if (IsUngrabbable(*f))
        return;
    const bool selection = pointer.Kind == kMoveSelection;
    const auto moves = [&](const YEnvelopePoint& point, uint8_t axisLock) {
        return (selection ? IsSelectedEnvelopePoint(point) : &point == f) &&
               (point.flags & (axisLock | YEnvelopePoint::kFixed)) == 0;
    };
    const auto shift = [&](uint8_t axisLock, double YEnvelopePoint::*axis, double u) {
        for (YEnvelopePoint* point : envelope.GetPoints())
        {
            if (moves(*point, axisLock))
                point->*axis += u;
        }
    };

    if ((modifiers & kEnvelopeFineKeys) != 0)
    {
        pointer.WarpBack = true;
        double range[4];
        GetVisibleRange(editor, range);
        if ((f->flags & YEnvelopePoint::kLockedX) == 0)
        {
            // The step is cut to what the grabbed point may travel, and the same step goes to the
            // other movers, so their spacing holds. With f->x = 0.95, maxX = 1 and u = 0.1, each
            // moves by 0.05.
            const double u = (range[2] - range[0]) * dx * 0.0001;
            shift(YEnvelopePoint::kLockedX, &YEnvelopePoint::x, std::clamp(f->x + u, envelope.minX, envelope.maxX) - f->x);
        }
        if ((f->flags & YEnvelopePoint::kLockedY) == 0)
        {
            const double u = (range[3] - range[1]) * dy * 0.0001;
            shift(YEnvelopePoint::kLockedY, &YEnvelopePoint::y, std::clamp(f->y + u, envelope.minY, envelope.maxY) - f->y);
        }
    }
    else
    {
        // Alt can only add snapping; it does not switch off a snap that the envelope has turned
        // on.
        const bool alt = (modifiers & YControlEvent::kAltKey) != 0;
        const bool snapX = alt || envelope.SnapToGridX != 0;
        const bool snapY = alt || envelope.SnapToGridY != 0;
        if ((f->flags & YEnvelopePoint::kLockedX) == 0)
        {
            const double x = PixelToX(editor, position.x, snapX);
            if (!selection)
                f->x = x;
            else
                shift(YEnvelopePoint::kLockedX, &YEnvelopePoint::x, std::clamp(x, envelope.minX, envelope.maxX) - f->x);
        }
        if ((f->flags & YEnvelopePoint::kLockedY) == 0)
        {
            const double y = PixelToY(editor, position.y, snapY);
            if (!selection)
                f->y = y;
            else
                shift(YEnvelopePoint::kLockedY, &YEnvelopePoint::y, std::clamp(y, envelope.minY, envelope.maxY) - f->y);
        }
    }
    // A point dragged past a neighbour changes places with it (the constraint alone would push
    // the neighbour along instead).
    const int32_t count = envelope.GetPointCount();
    // Each x is clamped before it is compared with its left neighbour, which is clamped already.
    // Points forced onto the same limit count as equal and do not cause a sort.
    bool outOfOrder = false;
    for (int32_t i = 0; i < count; ++i)
    {
        YEnvelopePoint& point = *envelope.GetPoint(i);
        point.x = std::clamp(point.x, envelope.minX, envelope.maxX);
        outOfOrder = outOfOrder || (i > 0 && point.x < envelope.GetPoint(i - 1)->x);
    }
    if (outOfOrder)
        envelope.SortPoints();
    envelope.ConstrainPoints();
    // Sorting may have moved the grabbed point to another index, so it is looked up by its
    // address. With the old index kept, the next move would drag its neighbour.
    pointer.Target = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        if (envelope.GetPoint(i) == f)
            pointer.Target = i;
    }
}

int32_t YEnvelopeGraph::OnLeftUp(YGraphEditor& editor, YControlEvent& event, PointerState& pointer)
{
    if (pointer.Target < 0)
    {
        if (!pointer.ChangePending)
            return 0;
        FirePendingChange(pointer);
        return 1;
    }
    pointer.Target = -1;
    if (pointer.Kind == kBandSelect)
    {
        YEnvelope& envelope = *Envelope;
        YScopedLock hold(envelope.GetLock());
        if ((event.modifiers & YControlEvent::kShiftKey) == 0)
            envelope.DeselectAllPoints();
        const double x0 = std::min(BandStart[0], BandEnd[0]);
        const double x1 = std::max(BandStart[0], BandEnd[0]);
        const double y0 = std::min(BandStart[1], BandEnd[1]);
        const double y1 = std::max(BandStart[1], BandEnd[1]);
        // Stored back in sorted order: a band pulled from (0.8, 0.2) to (0.3, 0.6) ends as start
        // (0.3, 0.2) and end (0.8, 0.6).
        BandStart[0] = x0;
        BandStart[1] = y0;
        BandEnd[0] = x1;
        BandEnd[1] = y1;
        for (YEnvelopePoint* point : envelope.GetPoints())
        {
            // The margin of 1e-10 keeps a point on the band's edge inside despite rounding in the
            // conversion from pixels.
            if (x0 <= point->x + 1e-10 && point->x <= x1 + 1e-10 && y0 <= point->y + 1e-10 && point->y <= y1 + 1e-10)
                point->flags = uint8_t(point->flags | YEnvelopePoint::kSelected);
        }
    }
    editor.InvalidateGraph(this);
    if (pointer.ChangePending)
        FirePendingChange(pointer);
    return 1;
}

// Tries three things in turn: remove a point under the cursor, set an unlocked curvature or
// smoothing handle back to zero, or else clear the selection and add a new point.
int32_t YEnvelopeGraph::OnLeftDoubleClick(YGraphEditor& editor, YControlEvent& event, PointerState& pointer,
                                          YPoint position, bool touch)
{
    (void)event;
    if (!IsInsideEditorClient(editor, position))
        return 0;
    if (RemovePointAt(editor, pointer, position.x, position.y))
    {
        NotifyPointChanged(-1);
        return 1;
    }
    YEnvelope& envelope = *Envelope;
    // Carries the index out of the locked block, so that the notification or AddPointAt runs after
    // the lock is released; -1 means no handle was reset.
    int32_t changed = -1;
    {
        YScopedLock hold(envelope.GetLock());
        const int32_t handle = HitTestCurvatureHandle(editor, touch, position.x, position.y);
        bool leftSide = false;
        if (handle >= 0 && !IsLockedEnvelopePoint(*envelope.GetPoint(handle)))
        {
            YEnvelopePoint& point = *envelope.GetPoint(handle);
            point.cx = 0.0;
            point.c = 0.0;
            changed = handle;
        }
        else if (const int32_t rod = HitTestSmoothingHandle(editor, touch, position.x, position.y, leftSide);
                 rod >= 0 && !IsLockedEnvelopePoint(*envelope.GetPoint(rod)))
        {
            YEnvelopePoint& point = *envelope.GetPoint(rod);
            point.SmoothX1 = 0.0;
            point.SmoothX2 = 0.0;
            changed = rod;
        }
        else
            envelope.DeselectAllPoints();
    }
    if (changed >= 0)
    {
        editor.InvalidateGraph(this);
        NotifyPointChanged(changed);
    }
    else
        AddPointAt(editor, pointer, position.x, position.y, 0, true);
    return 1;
}

// Changes smoothing by 0.05 per wheel notch, only while the pointer is over a smoothing handle, no
// modifier is held and drawing mode is off.
int32_t YEnvelopeGraph::OnWheel(YGraphEditor& editor, YControlEvent& event, YPoint position, bool touch)
{
    YEnvelope& envelope = *Envelope;
    constexpr uint8_t modifiers = YControlEvent::kControlKey | YControlEvent::kAltKey | YControlEvent::kShiftKey;
    if ((event.modifiers & modifiers) != 0 || envelope.DrawingMode != 0)
        return 0;
    bool leftSide = false;
    int32_t index = -1;
    int32_t selected = 0;
    {
        YScopedLock hold(envelope.GetLock());
        index = HitTestSmoothingHandle(editor, touch, position.x, position.y, leftSide);
        if (index < 0)
            return 0;
        const double step = WheelNotches(event.wheel) * 0.05;
        const bool whole = IsSelectedEnvelopePoint(*envelope.GetPoint(index));
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        {
            YEnvelopePoint& point = *envelope.GetPoint(i);
            // The handle of a selected point changes the whole selection; that of an unselected
            // point changes this point alone, even if others are selected.
            if (whole ? !IsSelectedEnvelopePoint(point) : i != index)
                continue;
            // Two notches up from 0.95 stop at 1. With symmetric smoothing the right side copies
            // the left, which also evens out sizes that differed.
            point.SmoothX1 = std::clamp(point.SmoothX1 + step, 0.0, 1.0);
            if ((point.flags & YEnvelopePoint::kSymmetricSmoothing) != 0)
                point.SmoothX2 = point.SmoothX1;
            else
                point.SmoothX2 = std::clamp(point.SmoothX2 + step, 0.0, 1.0);
        }
        selected = envelope.CountSelectedPoints();
    }
    NotifyPointChanged(selected < 2 ? index : -1);
    editor.InvalidateGraph(this);
    return 1;
}

// Selecting all alters no shape, so it just repaints, whereas deleting updates the envelope and
// notifies once the inner block has released the lock.
int32_t YEnvelopeGraph::OnKeyUp(YGraphEditor& editor, YControlEvent& event)
{
    YEnvelope& envelope = *Envelope;
    if (event.key == virtual_keys::kA && (event.modifiers & YControlEvent::kControlKey) != 0)
    {
        {
            YScopedLock hold(envelope.GetLock());
            envelope.SelectAllPoints();
        }
        editor.InvalidateGraph(this);
        return 1;
    }
    if (event.key == virtual_keys::kDelete)
    {
        {
            YScopedLock hold(envelope.GetLock());
            if (envelope.CountSelectedPoints() == 0)
                return 0;
            envelope.DeleteSelectedPoints();
            envelope.Update();
        }
        NotifyEnvelopeChanged();
        editor.InvalidateGraph(this);
        return 1;
    }
    return 0;
}

// Returns a cursor number that hints at what a press would do, or -1 if the mapping is not valid
// or Alt is held outside a drag. Hits are tested in the order used by OnLeftDown and with the same
// lock checks.
int32_t YEnvelopeGraph::GetCursor(YGraphEditor& editor, YPoint point)
{
    if (!Mapping.valid)
        return -1;
    const PointerState& mouse = Pointers[0];
    if (mouse.Target >= 0)
    {
        if (mouse.WarpBack)
            return 13;
        // Indexed by Kind, so the numbers must stay in the order of the kind constants. They agree
        // with the hover results below, such as 9 for a point and 4 for a curvature handle.
        static constexpr int32_t kKindCursors[] = {0, 9, 9, 4, 11, 12, 12};
        return mouse.Kind >= 0 && mouse.Kind <= kDragSmoothingRight ? kKindCursors[mouse.Kind] : 0;
    }
    const uint8_t keys = editor.GetKeyState();
    if ((keys & YControlEvent::kAltKey) != 0)
        return -1;
    YEnvelope& envelope = *Envelope;
    if (envelope.DrawingMode != 0)
        return 6;
    YScopedLock hold(envelope.GetLock(), true, false);
    const int32_t hit = HitTestPoint(editor, false, point.x, point.y);
    if (hit >= 0 && !IsUngrabbable(*envelope.GetPoint(hit)))
        return 9;
    const int32_t handle = HitTestCurvatureHandle(editor, false, point.x, point.y);
    if (handle >= 0 && !IsLockedEnvelopePoint(*envelope.GetPoint(handle)))
        return 4;
    bool leftSide = false;
    const int32_t rod = HitTestSmoothingHandle(editor, false, point.x, point.y, leftSide);
    if (rod >= 0 && !IsLockedEnvelopePoint(*envelope.GetPoint(rod)))
        return 12;
    const int32_t segment = HitTestSegment(editor, false, point.x, point.y);
    if (segment >= 0 && !IsLockedEnvelopePoint(*envelope.GetPoint(segment)) &&
        !IsLockedEnvelopePoint(*envelope.GetPoint(segment + 1)))
        return 11;
    // On empty ground Ctrl gives the same number as drawing mode, since a press draws in both
    // cases.
    return (keys & YControlEvent::kControlKey) != 0 ? 6 : 0;
}

void YEnvelopeGraph::BuildHelp(YXMLNode& help)
{
    if ((flags & graph_flags::kInteractive) == 0)
        return;
    SetHelpDescription(
        help, "Envelope graph",
        "Envelope graph provides an extremely advanced way to edit any kind of shape that you can imagine. "
        "It supports an unlimited number of points and many curve types; the curvature of each arc is set by "
        "dragging the dot in the middle of it. Each point has a smoothing control (the horizontal pull rod) that "
        "rounds the corner around it, and the drawing mode in the main context menu lets you draw the shape "
        "freehand.");
    AddHelpItem(help, YString(kLiteral,
                              "<control>Left mouse button</control> can be used to select points. Drag a point or the "
                              "selection to move it, the curvature circle to bend the arc, the line to move the "
                              "segment up or down, the smoothing controller to size the smoothing. Hold Shift for "
                              "precision. Hold Ctrl to create a point and remove the points above or below."));
    AddHelpItem(help, YString(kLiteral,
                              "<control>Left mouse button double click</control> can be used to create a new point. On "
                              "a point it removes the point, on a curvature circle it sets zero tension, on a "
                              "smoothing controller it sets zero size."));
    AddHelpItem(help, YString(kLiteral,
                              "<control>Right mouse button</control> shows a context menu relevant to the object under "
                              "the cursor or to the entire selection. Hold Ctrl to create or remove points above or "
                              "below."));
    AddHelpItem(help, YString(kLiteral,
                              "<control>Middle mouse button</control> drag creates a new point and removes any points "
                              "above or below. It works the same as the left mouse button with Ctrl."));
    AddHelpItem(help, YString(kLiteral,
                              "<control>Mouse wheel</control> over a point modifies its smoothing controller. Over an "
                              "unselected point only that point changes, over a selected point the whole selection."));
    AddHelpItem(help, YString(kLiteral,
                              "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all "
                              "selected points."));
}

} // namespace corvale

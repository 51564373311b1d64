/*
 * Inserts, removes and redraws envelope points at pixel positions and gathers the points that a
 * command works on. Pixels become envelope values through the graph's mapping, the point list is
 * edited under the envelope's lock, and Update runs after the list has changed. Notification and
 * repaint follow once that lock scope has closed. Freehand drawing first clears or levels the
 * columns the pointer crossed, then falls back on the single-point insertion when no point was
 * left there.
 */
#include "gui/graphs/envelopes/YEnvelopeGraph.h"

#include "core/threads/YScopedLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/graphs/YGraphEditor.h"

#include <cmath>

namespace corvale
{

namespace
{

// A point counts as free only when none of these bits is set, so one locked axis is enough to
// protect it from removal.
constexpr uint8_t kEnvelopeFreePointMask =
    YEnvelopePoint::kLockedX | YEnvelopePoint::kLockedY | YEnvelopePoint::kFixed;

// Compares addresses, not values, so two points with equal coordinates stay distinct. Answers -1
// when the point is not in the envelope.
int32_t IndexOfEnvelopePoint(const YEnvelope& envelope, const YEnvelopePoint* point)
{
    const int32_t count = envelope.GetPointCount();
    for (int32_t i = 0; i < count; ++i)
    {
        if (envelope.GetPoint(i) == point)
            return i;
    }
    return -1;
}

// Whether the middle pixel lies within half a row of the straight line between the outer two.
bool IsOnEnvelopeLine(double ax, double ay, double mx, double my, double bx, double by)
{
    // With ax equal to bx the division gives an infinity or NaN, the comparison below fails and
    // the middle point is kept. Example: from (0, 0) to (10, 20) the row at mx 5 is 10, so my 10.4
    // is on the line and 10.6 is not.
    const double row = ay + (by - ay) * (mx - ax) / (bx - ax);
    return std::fabs(my - row) < 0.5;
}

} // namespace

bool YEnvelopeGraph::IsTouchPointer(const PointerState& pointer) const
{
    // Tells pointers apart by address, so callers must pass the element of Pointers itself; a copy
    // of the mouse's state would count as touch.
    return &pointer != &Pointers[0];
}

void YEnvelopeGraph::AddPointAt(YGraphEditor& editor, PointerState& pointer, int32_t px, int32_t py, int32_t direction,
                                bool onCurve)
{
    YEnvelope& envelope = *Envelope;
    if (!Mapping.valid || envelope.GetPointCount() >= MaxPoints)
        return;
    {
        YScopedLock hold(envelope.GetLock());
        const double x = PixelToX(editor, px, envelope.SnapToGridX != 0);
        int32_t count = envelope.GetPointCount();
        int32_t index = 0;
        // Stops at the first point with a greater x, so a new point goes behind those at the same
        // x: with 0, 1, 1, 2 a new 1 gets index 3.
        while (index < count && !(envelope.GetPoint(index)->x > x))
            ++index;
        double y = 0.0;
        if (onCurve && envelope.SnapToGridY == 0 && HitTestSegment(editor, false, px, py) >= 0)
            y = Evaluator.GetValue(x);
        else
            y = PixelToY(editor, py, envelope.SnapToGridY != 0);

        auto* point = new YEnvelopePoint(x, y, 0.0);
        // The new point takes over the shape of the point before it, or of the first point when it
        // is inserted in front.
        if (count > 0)
            point->CopyShape(*envelope.GetPoint(index > 0 ? index - 1 : 0));
        envelope.GetPoints().InsertAt(index, point);
        envelope.Update();
        pointer.Kind = kMovePoint;
        // Searched again by address, so the drag target is right even if the point's place differs
        // after Update.
        index = IndexOfEnvelopePoint(envelope, point);
        pointer.Target = index;
        if (index < 0)
            return;

        // Drawing leaves out the point that the new one makes collinear with its neighbour.
        count = envelope.GetPointCount();
        if (direction < 0 && index >= 2)
        {
            const YEnvelopePoint& a = *envelope.GetPoint(index - 2);
            const YEnvelopePoint& b = *envelope.GetPoint(index - 1);
            if (IsOnEnvelopeLine(XToPixel(a.x), YToPixel(a.y), XToPixel(b.x), YToPixel(b.y), px, py))
            {
                envelope.RemovePoint(index - 1, false, true);
                // The removed point lay before the new one, whose index therefore drops by one. In
                // the other direction the removed point lies behind it and the target stays.
                pointer.Target = index - 1;
            }
        }
        else if (direction > 0 && index < count - 2)
        {
            const YEnvelopePoint& c = *envelope.GetPoint(index + 1);
            const YEnvelopePoint& d = *envelope.GetPoint(index + 2);
            if (IsOnEnvelopeLine(px, py, XToPixel(c.x), YToPixel(c.y), XToPixel(d.x), YToPixel(d.y)))
                envelope.RemovePoint(index + 1, false, true);
        }
    }
    editor.InvalidateGraph(this);
    NotifyPointerChanged(pointer);
}

bool YEnvelopeGraph::RemovePointAt(YGraphEditor& editor, PointerState& pointer, int32_t px, int32_t py)
{
    YEnvelope& envelope = *Envelope;
    if (envelope.GetPointCount() <= MinPoints)
        return false;
    bool removed = false;
    {
        YScopedLock hold(envelope.GetLock());
        // Only the first hit is considered: a protected point lying over a free one makes the call
        // answer false.
        const int32_t hit = HitTestPoint(editor, IsTouchPointer(pointer), px, py);
        if (hit >= 0 && (envelope.GetPoint(hit)->flags & kEnvelopeFreePointMask) == 0)
        {
            envelope.RemovePoint(hit, false, true);
            envelope.Update();
            removed = true;
        }
    }
    if (!removed)
        return false;
    NotifyPointerChanged(pointer);
    editor.InvalidateGraph(this);
    return true;
}

void YEnvelopeGraph::GetSpan(int32_t px, int32_t lastX, int32_t r, int32_t& lo, int32_t& hi)
{
    // Leaves out column lastX when the pointer moved, and reaches r columns past the pointer. With
    // r 3, moving from 100 to 110 gives 101 to 113, moving from 110 to 100 gives 97 to 109, and
    // standing at 110 gives 107 to 113.
    if (lastX < px)
    {
        lo = lastX + 1;
        hi = px + r;
    }
    else if (lastX == px)
    {
        lo = px - r;
        hi = px + r;
    }
    else
    {
        lo = px - r;
        hi = lastX - 1;
    }
}

void YEnvelopeGraph::DrawSpan(YGraphEditor& editor, PointerState& pointer, int32_t px, int32_t py, int32_t lastX)
{
    YEnvelope& envelope = *Envelope;
    if (!Mapping.valid)
        return;
    bool insert = false;
    {
        YScopedLock hold(envelope.GetLock());
        int32_t lo = 0;
        int32_t hi = 0;
        GetSpan(px, lastX, StylePixels(editor, 3), lo, hi);
        const bool snapX = envelope.SnapToGridX != 0;
        if (snapX)
        {
            // The ends move onto grid positions, widened by one pixel so that truncation cannot
            // leave out a point sitting on the grid line.
            lo = int32_t(TruncatePixel(XToPixel(PixelToX(editor, lo, true)))) - 1;
            hi = int32_t(TruncatePixel(XToPixel(PixelToX(editor, hi, true)))) + 1;
        }
        const auto first = int32_t(TruncatePixel(std::floor(XToPixel(envelope.minX) + 0.5)));
        const auto last = int32_t(TruncatePixel(std::floor(XToPixel(envelope.maxX) + 0.5)));
        // A span wholly beyond one end collapses onto that end's column. The inner max keeps the
        // upper bound from falling below the lower one, which std::clamp requires.
        lo = std::clamp(lo, first, std::max(first, last));
        hi = std::clamp(hi, first, std::max(first, last));

        bool kept = false;
        const double y = PixelToY(editor, py, envelope.SnapToGridY != 0);
        for (int32_t i = 0; i < envelope.GetPointCount();)
        {
            YEnvelopePoint& point = *envelope.GetPoint(i);
            const int64_t column = TruncatePixel(XToPixel(point.x));
            if (column < lo || column > hi)
            {
                ++i;
                continue;
            }
            if ((point.flags & kEnvelopeFreePointMask) == 0 && !snapX)
            {
                // The next point moves into index i, so i does not advance.
                envelope.RemovePoint(i, false, true);
                continue;
            }
            // Protected points, and every point while x snaps, stay in place and only take the
            // drawn height, unless their y is locked.
            if ((point.flags & YEnvelopePoint::kLockedY) == 0)
                point.y = y;
            kept = true;
            ++i;
        }
        envelope.Update();
        envelope.RemoveDuplicatePoints();
        // Counted after the removals, so a full envelope can still take a point in place of one it
        // just lost.
        insert = !kept && envelope.GetPointCount() < MaxPoints;
    }
    if (insert)
    {
        // Runs outside the scope above because AddPointAt takes the lock itself. The difference
        // gives the direction: from 100 to 110 it is -10, drawing rightwards.
        AddPointAt(editor, pointer, px, py, lastX - px, false);
        // AddPointAt leaves the new point as the drag target; drawing must not go on dragging it.
        pointer.Target = -1;
    }
    NotifyPointerChanged(pointer);
    editor.InvalidateGraph(this);
}

void YEnvelopeGraph::EraseSpan(YGraphEditor& editor, PointerState& pointer, int32_t px, int32_t py, int32_t lastX)
{
    (void)py;
    YEnvelope& envelope = *Envelope;
    if (!Mapping.valid)
        return;
    bool removed = false;
    {
        YScopedLock hold(envelope.GetLock());
        int32_t lo = 0;
        int32_t hi = 0;
        GetSpan(px, lastX, StylePixels(editor, 3), lo, hi);
        for (int32_t i = 0; i < envelope.GetPointCount();)
        {
            const YEnvelopePoint& point = *envelope.GetPoint(i);
            const int64_t column = TruncatePixel(XToPixel(point.x));
            if (column >= lo && column <= hi && (point.flags & kEnvelopeFreePointMask) == 0)
            {
                envelope.RemovePoint(i, false, true);
                removed = true;
                continue;
            }
            ++i;
        }
        envelope.Update();
    }
    // A pass that erased nothing announces no change.
    if (removed)
        NotifyPointerChanged(pointer);
    editor.InvalidateGraph(this);
}

void YEnvelopeGraph::CollectTargetPoints(YArray<YEnvelopePoint*>& list) const
{
    // The list receives the envelope's own points, not copies, and no lock is taken here, so the
    // entries are usable only while those points exist. Of five points with two selected it gets
    // two, with none selected all five.
    list.Clear();
    const YEnvelope& envelope = *Envelope;
    const int32_t count = envelope.GetPointCount();
    const bool anySelected = envelope.CountSelectedPoints() > 0;
    for (int32_t i = 0; i < count; ++i)
    {
        YEnvelopePoint* point = envelope.GetPoint(i);
        if (!anySelected || (point->flags & YEnvelopePoint::kSelected) != 0)
            list.Add(point);
    }
}

} // namespace corvale

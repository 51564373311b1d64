/*
 * Connects an envelope, owned or borrowed, to a graph editor: it maps units to pixels, finds what
 * lies under the pointer and announces edits. ComputeMapping has to fill Mapping before pixels can
 * be converted; the hit tests answer -1 while it is not valid. They hold the envelope's lock
 * shared, while the static geometry helpers leave locking to the caller. Notifications raise the
 * change counter before the change event; with live changes off, drags leave the event to
 * FirePendingChange.
 */
#include "gui/graphs/envelopes/YEnvelopeGraph.h"

#include "core/threads/YScopedLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/look/YLook.h"
#include "io/store/YStoreContext.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Interactive, visible, both view windows followed, and 0x10.
constexpr uint8_t kEnvelopeGraphItemFlags = 0x73;

} // namespace

// Casting NaN or a double beyond the integer's range is undefined, so far-off pixels stop at plus
// or minus 1e9. 12.9 gives 12, infinity gives 1000000000, and NaN fails the negated test and gives
// -1000000000.
int64_t YEnvelopeGraph::TruncatePixel(double pixel)
{
    constexpr double kFarOff = 1e9;
    if (!(pixel > -kFarOff))
        return -int64_t(kFarOff);
    return pixel < kFarOff ? int64_t(pixel) : int64_t(kFarOff);
}

YEnvelopeGraph::YEnvelopeGraph()
{
    colorIndex = 1;
    color = 0xFFFFFF;
    alphaFactor = 1.0f;
    // Of the flags already set only 0x80 survives; the rest is replaced by 0x73.
    flags = uint8_t((flags & 0x80) | kEnvelopeGraphItemFlags);
    GridScaleX.BuildIntegerSteps(0, 10, 1);
    GridScaleY.BuildIntegerSteps(0, 10, 1);
    CreateOwnEnvelope();
}

YEnvelopeGraph::~YEnvelopeGraph()
{
    DeleteOwnedEnvelope();
}

// Leaves Envelope null, so a caller that goes on using the graph must set a new one at once. A
// borrowed envelope is let go, not deleted.
void YEnvelopeGraph::DeleteOwnedEnvelope()
{
    if ((Options & kOwnsEnvelope) != 0)
        delete Envelope;
    Envelope = nullptr;
    Options = uint8_t(Options & ~kOwnsEnvelope);
}

void YEnvelopeGraph::SetEnvelope(YEnvelope* envelope, bool owned)
{
    if (envelope == nullptr)
    {
        CreateOwnEnvelope();
        return;
    }
    // The same envelope must not go through DeleteOwnedEnvelope, which could delete the object
    // about to be kept. Only the ownership changes.
    if (envelope == Envelope)
    {
        SetOption(kOwnsEnvelope, owned);
        return;
    }
    DeleteOwnedEnvelope();
    Envelope = envelope;
    SetOption(kOwnsEnvelope, owned);
    Evaluator.Prepare(*Envelope, true, true);
}

void YEnvelopeGraph::CreateOwnEnvelope()
{
    // Allocated before the old one is deleted: if new throws, the graph still has its previous
    // envelope.
    auto* envelope = new YEnvelope;
    DeleteOwnedEnvelope();
    Envelope = envelope;
    Options = uint8_t(Options | kOwnsEnvelope);
    Evaluator.Prepare(*Envelope, true, true);
}

YLockable* YEnvelopeGraph::GetEnvelopeLock()
{
    return Envelope != nullptr ? Envelope->GetLock() : nullptr;
}

void YEnvelopeGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = Envelope->minX;
    maxX = Envelope->maxX;
    minY = Envelope->minY;
    maxY = Envelope->maxY;
}

bool YEnvelopeGraph::SaveState(YXMLNode& node)
{
    YStoreContext context(YStoreContext::kStoring, &node);
    Envelope->Store(context, false);
    return true;
}

void YEnvelopeGraph::LoadState(YXMLNode& node)
{
    YStoreContext context(0, &node);
    Envelope->Store(context, true);
}

// --- Notifications -------------------------------------------------------------------------------

void YEnvelopeGraph::FireChange(int32_t index)
{
    // The payload carries no queue, so YEnvelopeEditor's subscriber passes the change on at once.
    Envelope->changeEvent.ExecuteImmediately(YEnvelopeEventPayload{nullptr, Envelope, index});
}

void YEnvelopeGraph::NotifyEnvelopeChanged()
{
    NotifyPointChanged(-1);
}

void YEnvelopeGraph::NotifyPointChanged(int32_t index)
{
    if (Envelope == nullptr)
        return;
    // Raised first, so listeners already see the new counter. The index -1, as
    // NotifyEnvelopeChanged passes it, names no single point.
    Envelope->IncreaseChangeCounter();
    FireChange(index);
}

void YEnvelopeGraph::NotifyPointerChanged(PointerState& state)
{
    // Without live changes a drag step only moves the counter and leaves a mark; the event waits
    // for FirePendingChange.
    if ((Options & kLiveChanges) == 0)
    {
        Envelope->IncreaseChangeCounter();
        state.ChangePending = true;
        return;
    }
    // A segment runs between two points, so dragging segment 3 announces points 3 and 4.
    if (state.Kind == kDragSegment)
    {
        NotifyPointChanged(state.Target);
        NotifyPointChanged(state.Target + 1);
        return;
    }
    // With fewer than two points selected the drag's Target is announced, whether or not it is
    // selected itself.
    if (Envelope->CountSelectedPoints() < 2)
    {
        NotifyPointChanged(state.Target);
        return;
    }
    const int32_t count = Envelope->GetPointCount();
    for (int32_t i = 0; i < count; ++i)
    {
        if ((Envelope->GetPoint(i)->flags & YEnvelopePoint::kSelected) != 0)
            NotifyPointChanged(i);
    }
}

// Sends one event for the held-back steps, for Target alone. The mark is cleared first, so a
// listener finds nothing pending.
void YEnvelopeGraph::FirePendingChange(PointerState& pointer)
{
    pointer.ChangePending = false;
    Envelope->IncreaseChangeCounter();
    FireChange(pointer.Target);
}

// --- Mapping -------------------------------------------------------------------------------------

void YEnvelopeGraph::UpdateMapping(YGraphEditor& editor)
{
    ComputeMapping(editor);
    ApplyGridDivisions(editor);
}

void YEnvelopeGraph::ComputeMapping(YGraphEditor& editor)
{
    // An empty range, an empty view window or a plot too small to map gives no mapping: the item
    // then paints nothing and takes no input, so no infinite or undefined pixel reaches a drawer.
    const YEnvelope& envelope = *Envelope;
    ComputeGraphMapping(Mapping, editor, flags, envelope.minX, envelope.maxX, envelope.minY, envelope.maxY);
}

void YEnvelopeGraph::ApplyGridDivisions(YGraphEditor& editor)
{
    // An editor without a scale lock is lent this graph's. It then holds pointers to the lock and
    // the grid scales, so the graph must outlive their use there.
    if (editor.scaleLock == nullptr)
        editor.scaleLock = &GraphLock;
    YScopedLock hold(editor.scaleLock);
    const int32_t unitsX = Envelope->OverrideUnitsX;
    // From 3 to 100 units the grid counts from 1: 4 units give steps 1 to 4. A value of 2 or 101
    // clears the item's scale instead.
    if (unitsX >= 3 && unitsX <= 100)
    {
        GridScaleX.BuildIntegerSteps(1, unitsX, 1);
        editor.itemXScale = &GridScaleX;
    }
    else
        editor.itemXScale = nullptr;
    const int32_t unitsY = Envelope->OverrideUnitsY;
    if (unitsY >= 3 && unitsY <= 100)
    {
        GridScaleY.BuildIntegerSteps(1, unitsY, 1);
        editor.itemYScale = &GridScaleY;
    }
    else
        editor.itemYScale = nullptr;
}

double YEnvelopeGraph::PixelToX(YGraphEditor& editor, double px, bool snap) const
{
    const double value = PixelToXValue(px);
    if (!snap)
        return value;
    // Snapping works on fractions of the range. With x from 0 to 2, the value 0.9 is the fraction
    // 0.45; if that snaps to 0.5, the result is 1.0.
    const double fraction = editor.SnapX((value - Envelope->minX) * Mapping.reciprocalX);
    return Envelope->minX + (Envelope->maxX - Envelope->minX) * fraction;
}

double YEnvelopeGraph::PixelToY(YGraphEditor& editor, double py, bool snap) const
{
    const double value = PixelToYValue(py);
    if (!snap)
        return value;
    const double fraction = editor.SnapY((value - Envelope->minY) * Mapping.reciprocalY);
    return Envelope->minY + (Envelope->maxY - Envelope->minY) * fraction;
}

// Fills minimum x, minimum y, maximum x and maximum y, in that order. For x from 0 to 4 and a view
// from 0.25 to 0.5 the x entries are 1 and 2; an axis that does not follow the view gives its
// whole range.
void YEnvelopeGraph::GetVisibleRange(YGraphEditor& editor, double range[4]) const
{
    const YEnvelope& envelope = *Envelope;
    const bool viewX = (flags & graph_flags::kFollowViewX) != 0;
    const bool viewY = (flags & graph_flags::kFollowViewY) != 0;
    const double a = viewX ? editor.GetViewMinX() : 0.0;
    const double b = viewX ? editor.GetViewMaxX() : 1.0;
    const double c = viewY ? editor.GetViewMinY() : 0.0;
    const double d = viewY ? editor.GetViewMaxY() : 1.0;
    const double spanX = envelope.maxX - envelope.minX;
    const double spanY = envelope.maxY - envelope.minY;
    range[0] = envelope.minX + a * spanX;
    range[1] = envelope.minY + c * spanY;
    range[2] = envelope.minX + b * spanX;
    range[3] = envelope.minY + d * spanY;
}

// --- Geometry ------------------------------------------------------------------------------------

bool YEnvelopeGraph::HasCurvatureHandle(int32_t type)
{
    return (YEnvelopeEvaluator::GetPointTypeFlags(type) & 0x03) != 0;
}

// A lock on one axis still leaves the other free, so it takes both locks, or kFixed, to rule a
// point out.
bool YEnvelopeGraph::IsUngrabbable(const YEnvelopePoint& point)
{
    constexpr uint8_t both = YEnvelopePoint::kLockedX | YEnvelopePoint::kLockedY;
    return (point.flags & both) == both || (point.flags & YEnvelopePoint::kFixed) != 0;
}

void YEnvelopeGraph::GetCurvatureHandle(int32_t index, double& x, double& y)
{
    YScopedLock hold(Envelope->GetLock(), true, false);
    GetCurvatureHandle(*Envelope, Evaluator, index, x, y);
}

void YEnvelopeGraph::GetCurvatureHandle(const YEnvelope& envelope, YEnvelopeEvaluator& evaluator, int32_t index,
                                        double& x, double& y)
{
    const YEnvelopePoint& p = *envelope.GetPoint(index);
    const YEnvelopePoint& q = *envelope.GetPoint(index + 1);
    if ((YEnvelopeEvaluator::GetPointTypeFlags(p.type) & 0x04) != 0)
    {
        // Types with flag 0x04 have the handle on the curve itself, halfway in x. A segment
        // narrower than 1e-5 is nearly vertical and has no useful height there, so the middle of
        // the two levels is taken.
        if (std::fabs(p.x - q.x) >= 1e-5)
        {
            x = (p.x + q.x) / 2.0;
            y = evaluator.GetValue(x);
        }
        else
        {
            x = p.x;
            y = (p.y + q.y) / 2.0;
        }
        return;
    }
    // At 0 the handle is halfway, at 1 on the next point, at -1 on this one. Between levels 0 and
    // 1, a c of 0.5 gives (0.5 * 0 + 1.5 * 1) / 2 = 0.75.
    x = ((1.0 - p.cx) * p.x + (1.0 + p.cx) * q.x) / 2.0;
    y = ((1.0 - p.c) * p.y + (1.0 + p.c) * q.y) / 2.0;
}

// Smoothing may reach halfway to each neighbour. With points at x 0.2, 0.4 and 0.8 the middle one
// gets 0.3 and 0.6, or 0.3 and 0.5 when centred, which uses the shorter half on both sides.
void YEnvelopeGraph::GetSmoothingLimits(const YEnvelope& envelope, int32_t index, double& left, double& right)
{
    const int32_t count = envelope.GetPointCount();
    const YEnvelopePoint& point = *envelope.GetPoint(index);
    const double x = point.x;
    if ((point.flags & YEnvelopePoint::kCenteredSmoothing) != 0)
    {
        double extent = YEnvelopeEvaluator::kEndOfAxis;
        if (index > 0)
            extent = std::min(extent, (x - envelope.GetPoint(index - 1)->x) / 2.0);
        if (index + 1 < count)
            extent = std::min(extent, (envelope.GetPoint(index + 1)->x - x) / 2.0);
        left = x - extent;
        right = x + extent;
        return;
    }
    if (index > 0)
        left = (envelope.GetPoint(index - 1)->x + x) / 2.0;
    if (index + 1 < count)
        right = (x + envelope.GetPoint(index + 1)->x) / 2.0;
    // An end point lacks one neighbour, so that limit mirrors the other: x 0.2 with the right
    // limit 0.3 gets 0.1 on the left. This needs at least two points, since a lone one has no side
    // to mirror.
    if (index == 0)
        left = 2.0 * x - right;
    if (index + 1 == count)
        right = 2.0 * x - left;
}

void YEnvelopeGraph::GetSmoothingHandles(const YEnvelope& envelope, int32_t index, double& left, double& right)
{
    double limitLeft = 0.0;
    double limitRight = 0.0;
    GetSmoothingLimits(envelope, index, limitLeft, limitRight);
    const YEnvelopePoint& point = *envelope.GetPoint(index);
    const double rightSize =
        (point.flags & YEnvelopePoint::kSymmetricSmoothing) != 0 ? point.SmoothX1 : point.SmoothX2;
    left = point.x + (limitLeft - point.x) * point.SmoothX1;
    right = point.x + (limitRight - point.x) * rightSize;
}

void YEnvelopeGraph::GetSmoothingLimits(int32_t index, double& left, double& right) const
{
    GetSmoothingLimits(*Envelope, index, left, right);
}

void YEnvelopeGraph::GetSmoothingHandles(int32_t index, double& left, double& right) const
{
    GetSmoothingHandles(*Envelope, index, left, right);
}

// --- Hit tests -----------------------------------------------------------------------------------

int32_t YEnvelopeGraph::StylePixels(YGraphEditor& editor, int32_t pixels, bool touch)
{
    YLook* look = editor.GetLook();
    const int32_t scaled = look != nullptr ? look->ScaleValue(pixels) : pixels;
    // The doubling comes after the style scaling: 6 pixels at scale 1 become 12 for touch.
    return touch ? scaled * 2 : scaled;
}

int32_t YEnvelopeGraph::HitTestPoint(YGraphEditor& editor, bool touch, int32_t x, int32_t y)
{
    if (!Mapping.valid)
        return -1;
    YScopedLock hold(Envelope->GetLock(), true, false);
    const int32_t radius = StylePixels(editor, 6, touch);
    const int32_t count = Envelope->GetPointCount();
    // The first match in index order wins, so of two overlapping points the lower index is hit.
    for (int32_t i = 0; i < count; ++i)
    {
        const YEnvelopePoint& point = *Envelope->GetPoint(i);
        const auto px = TruncatePixel(XToPixel(point.x));
        const auto py = TruncatePixel(YToPixel(point.y));
        if (std::llabs(px - x) <= radius && std::llabs(py - y) <= radius)
            return i;
    }
    return -1;
}

int32_t YEnvelopeGraph::HitTestCurvatureHandle(YGraphEditor& editor, bool touch, int32_t x, int32_t y)
{
    if (!Mapping.valid)
        return -1;
    YScopedLock hold(Envelope->GetLock(), true, false);
    const int32_t radius = StylePixels(editor, 4, touch);
    const int32_t count = Envelope->GetPointCount();
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        if (!HasCurvatureHandle(Envelope->GetPoint(i)->type))
            continue;
        double hx = 0.0;
        double hy = 0.0;
        // This takes the envelope's lock shared a second time on the same thread, so the lock has
        // to allow such nesting.
        GetCurvatureHandle(i, hx, hy);
        const auto px = TruncatePixel(XToPixel(hx));
        const auto py = TruncatePixel(YToPixel(hy));
        if (std::llabs(px - x) <= radius && std::llabs(py - y) <= radius)
            return i;
    }
    return -1;
}

int32_t YEnvelopeGraph::HitTestSegment(YGraphEditor& editor, bool touch, int32_t x, int32_t y)
{
    if (!Mapping.valid)
        return -1;
    YScopedLock hold(Envelope->GetLock(), true, false);
    const int32_t radius = StylePixels(editor, 2, touch);
    // Only the curve's height in the pointer's own column is compared, so on a steep segment the
    // distance is still measured vertically.
    const double value = PixelToXValue(x);
    const auto row = TruncatePixel(YToPixel(Evaluator.GetValue(value)));
    if (std::llabs(row - y) > radius)
        return -1;
    const int32_t index = Envelope->FindPointIndex(value);
    // The last point starts no segment, so its index becomes -1.
    return index < Envelope->GetPointCount() - 1 ? index : -1;
}

int32_t YEnvelopeGraph::HitTestSmoothingHandle(YGraphEditor& editor, bool touch, int32_t x, int32_t y, bool& leftSide)
{
    if (!Mapping.valid)
        return -1;
    YScopedLock hold(Envelope->GetLock(), true, false);
    const int32_t count = Envelope->GetPointCount();
    if (count < 2)
        return -1;
    const int32_t rowRadius = StylePixels(editor, 6, touch);
    const int32_t columnRadius = StylePixels(editor, 8, touch);
    for (int32_t i = 0; i < count; ++i)
    {
        const YEnvelopePoint& point = *Envelope->GetPoint(i);
        const auto py = TruncatePixel(YToPixel(point.y));
        if (std::llabs(py - y) > rowRadius)
            continue;
        const auto px = TruncatePixel(XToPixel(point.x));
        double left = 0.0;
        double right = 0.0;
        GetSmoothingHandles(i, left, right);
        const auto a = TruncatePixel(XToPixel(left));
        const auto b = TruncatePixel(XToPixel(right));
        // A hit needs the pointer near the point's row and either near its column or between the
        // handles. With the point at pixel 100 and handles at 80 and 130, x 85 hits on the left
        // side.
        if (std::llabs(px - x) <= columnRadius || (a <= x && x <= b))
        {
            // Written only on a hit; a pointer exactly in the point's column counts as the right
            // side.
            leftSide = px > x;
            return i;
        }
    }
    return -1;
}

} // namespace corvale

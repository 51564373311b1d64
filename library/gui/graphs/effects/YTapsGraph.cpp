/*
 * Shows taps as handles with stems in a plot and lets pointers select and drag them, writing the
 * moves to each tap's x and y parameters. HandleEvent passes presses, moves and releases on to
 * their handlers, and hit tests use the handle size stored by the last paint. A drag writes
 * through WriteCoordinate, which opens a gesture at a coordinate's first write; EndGestures closes
 * the open ones on release, on a state reset or when the records are replaced. Paint and Drag take
 * the same lock around their access to the records.
 */
#include "gui/graphs/effects/YTapsGraph.h"

#include "core/threads/YScopedLock.h"
#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/windows/YControlEvent.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YTapPoint.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The part of the drawer's clip that lies in the plot.
YRect TapsPlotClip(const YRect& plot, const YRect& clip) noexcept
{
    // Rectangles that do not overlap give crossed edges, so the caller has to test the result for
    // emptiness before using it.
    return YRect{std::max(plot.left, clip.left), std::max(plot.top, clip.top),
                 std::min(plot.right, clip.right), std::min(plot.bottom, clip.bottom)};
}

uint32_t WithTapsAlpha(uint32_t rgb, uint32_t alpha) noexcept
{
    return (rgb & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
}

// A tap without a parameter reads as 0, which is the left edge in x and the zero line in y.
double TapValue(const YPropertyParameter* parameter) noexcept
{
    return parameter != nullptr ? parameter->GetPropertyValue() : 0.0;
}

void SendTapGesture(YPropertyParameter* parameter, int32_t gesture)
{
    parameter->GestureRequested.ExecuteImmediately(YParameterGesturePayload{nullptr, parameter, 0, gesture});
}

} // namespace

YTapsGraph::YTapsGraph()
{
    minX = 0.0;
    maxX = 1.0;
    minY = -1.0;
    maxY = 1.0;
}

// The records' parameters may be gone by now (the generator destroys them first): open gestures
// are dropped, not ended.
YTapsGraph::~YTapsGraph() = default;

void YTapsGraph::SetPoints(YTapPoint* records, int32_t recordCount) noexcept
{
    // The gestures have to end before the records are swapped, because EndGestures finds their
    // parameters through the old array and count. The old records must therefore still be valid at
    // this call.
    EndGestures();
    ResetAllPointers();
    points = records;
    // Each tap needs two gesture bits, which limits how many records are taken. A null array gives
    // a count of 0, so the loops over the taps never touch it.
    count = records != nullptr ? std::clamp(recordCount, 0, int32_t(gestures.size() / 2)) : 0;
}

// The index is not checked here or in the accessors below: it must lie in 0 to count - 1 with
// records set.
double YTapsGraph::GetPointX(int32_t index) const
{
    return TapValue(points[index].x);
}

double YTapsGraph::GetPointY(int32_t index) const
{
    return TapValue(points[index].y);
}

// Opens a gesture for each coordinate that has a parameter, and these stay open until EndGestures
// runs.
void YTapsGraph::SetPointPosition(int32_t index, double x, double y)
{
    WriteCoordinate(2 * index, points[index].x, x);
    WriteCoordinate(2 * index + 1, points[index].y, y);
}

bool YTapsGraph::IsPointEnabled(int32_t index) const
{
    return points[index].enabled != 0;
}

bool YTapsGraph::IsPointSelected(int32_t index) const
{
    return points[index].selected != 0;
}

void YTapsGraph::SetPointSelected(int32_t index, bool selected)
{
    points[index].selected = selected ? 1 : 0;
}

// A slot is one coordinate of one tap: 2 x index for x and the next one for y, so tap 3 uses slots
// 6 and 7. The press goes out before the first value, and later writes to the slot join the same
// gesture until EndGestures clears its bit.
void YTapsGraph::WriteCoordinate(int32_t slot, YPropertyParameter* parameter, double value)
{
    if (parameter == nullptr)
        return;
    if (!gestures.test(size_t(slot)))
    {
        gestures.set(size_t(slot));
        SendTapGesture(parameter, YParameterGesture::kPress);
    }
    YValueProperty* property = parameter->GetProperty();
    const double normalized =
        property != nullptr ? std::clamp(property->ValueToNormalized(value), 0.0, 1.0) : value;
    parameter->SetNormalizedValue(normalized);
    parameter->NotifyValueChanged(true, false, true);
}

void YTapsGraph::EndGestures()
{
    if (gestures.none())
        return;
    for (int32_t slot = 0; slot < 2 * count; ++slot)
    {
        if (!gestures.test(size_t(slot)))
            continue;
        // Slot 5 leads back to tap 2 (5 / 2) and, being odd, to its y parameter.
        const YTapPoint& point = points[slot / 2];
        if (YPropertyParameter* parameter = slot % 2 == 0 ? point.x : point.y)
            SendTapGesture(parameter, YParameterGesture::kRelease);
    }
    gestures.reset();
}

// --- Painting ------------------------------------------------------------------------------------

void YTapsGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    if (!mapping.valid || points == nullptr)
        return;
    YRect saved;
    drawer.GetClipRect(saved);
    const YRect clip = TapsPlotClip(owner.plotRect, saved);
    if (clip.IsEmpty())
        return;
    drawer.SetClipRect(clip);
    // Restores the caller's clip on every way out of the paint. It is declared ahead of the lock,
    // so it runs after the lock has been released.
    struct RestoreTapsClip
    {
        YDrawer& drawer;
        YRect rect;
        ~RestoreTapsClip() { drawer.SetClipRect(rect); }
    } restore{drawer, saved};

    // The base colour and its alpha: an own colour scaled by the factor and the style colour's
    // alpha, else the style colour with its alpha times the factor.
    uint32_t styleColor = 0;
    drawer.GetColor(styleColor, colorIndex);
    uint32_t alpha = 0;
    if ((color >> 24) != 0)
    {
        baseColor = color;
        const uint32_t own = uint32_t(std::min(255.0, double(color >> 24) * double(alphaFactor)));
        // The added 1 makes an alpha of 255 a factor of exactly one: 256 x style / 256 leaves the
        // style alpha unchanged. The cap above keeps a factor over 1 from leaving the byte.
        alpha = (own + 1) * (styleColor >> 24) / 256;
    }
    else
    {
        baseColor = styleColor;
        alpha = uint32_t(std::min(255.0, double(styleColor >> 24) * double(alphaFactor)));
    }
    handleRadius = drawer.ScaleValue(baseHandleRadius);
    const int32_t ringWidth = drawer.ScaleValue(8);

    // Drag holds this lock while it writes, so a group move is seen here either whole or not at
    // all.
    YScopedLock hold(lock);
    const uint32_t s41 = uint32_t(drawer.GetMetric(41)) & 0xFFu;
    const uint32_t s42 = uint32_t(drawer.GetMetric(42)) & 0xFFu;
    const uint32_t o = alpha >= 2 ? alpha : 1;
    const uint32_t k = o * (s41 + 1) / 256;
    const uint32_t lineColor = WithTapsAlpha(baseColor, (o + 1) * s42 / 256);
    const bool handles = (viewOptions & point_view_options::kHandles) != 0;
    // Lower indices last, so set 0 lies above set 1.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        const YTapPoint& point = points[i];
        if (point.enabled == 0)
            continue;
        // Any non-zero alpha byte marks an own colour; 0x00FF0000 has none and falls back to the
        // base colour.
        const bool ownColor = point.colour >= 0x01000000u;
        const uint32_t p = (ownColor ? point.colour >> 24 : o) + 1;
        const uint32_t rgb = ownColor ? point.colour : baseColor;
        // For a tap without its own colour the base alpha enters twice, through k and through p.
        // With alpha 200 and s41 at 127, k is 200 x 128 / 256 = 100, p is 201 and q is 201 x 100 /
        // 256 = 78.
        const uint32_t q = p * k / 256;
        const YPoint centre = GetPaintCentre(i);
        // Drawn before the handle, so that the handle covers the end of the stem.
        DrawPointDecoration(drawer, centre, lineColor, WithTapsAlpha(rgb, q));
        if (handles)
        {
            // The ring starts at the handle's edge with just under a quarter of its alpha: q = 127
            // gives 128 x 60 / 256 = 30.
            if (point.selected != 0)
                PaintRing(drawer, centre, handleRadius + ringWidth, handleRadius,
                          WithTapsAlpha(rgb, (q + 1) * 60 / 256));
            drawer.FillCircle(centre, handleRadius, WithTapsAlpha(rgb, q), 1);
        }
    }
    PaintRubberBand(drawer);
    // The read-out of the mouse's pressed tap, placed at the tap.
    if (const int32_t pressed = pointers[0].pointIndex; pressed >= 0 && pressed < count)
    {
        const double value[2] = {GetPointX(pressed), GetPointY(pressed)};
        owner.SetHint(owner.GetHintText(value), 0);
        owner.hintPosition = GetPaintCentre(pressed);
    }
}

void YTapsGraph::DrawPointDecoration(YDrawer& drawer, YPoint centre, uint32_t, uint32_t decorationColor)
{
    const int32_t zero = int32_t(std::nearbyint(ToPixelY(0.0)));
    // The rows are sorted so that a tap below the zero line gets a stem as well.
    drawer.FillRectangle(YRect{centre.x, std::min(zero, centre.y), centre.x, std::max(zero, centre.y)},
                         decorationColor, 1);
}

// --- Input ---------------------------------------------------------------------------------------

int32_t YTapsGraph::HitTest(YPoint point) const
{
    // The target is a square reaching half a radius beyond the handle: a radius of 8 accepts 12
    // pixels to each side. The search runs upwards and stops at the first match, so of overlapping
    // taps the one painted on top is hit.
    const int32_t reach = handleRadius * 3 / 2;
    for (int32_t i = 0; i < count; ++i)
    {
        if (points[i].enabled == 0)
            continue;
        const YPoint centre = GetHitCentre(i);
        if (std::abs(centre.x - point.x) <= reach && std::abs(centre.y - point.y) <= reach)
            return i;
    }
    return -1;
}

int32_t YTapsGraph::GetCursor(YGraphEditor&, YPoint point)
{
    // The drag cursor stays while a tap is held, even when the mouse has left its handle.
    if (pointers[0].pointIndex >= 0)
        return kDragCursor;
    if (mapping.valid && points != nullptr && HitTest(point) >= 0)
        return kPointCursor;
    return -1;
}

void YTapsGraph::ResetState(YGraphEditor& owner)
{
    YPointGraph::ResetState(owner);
    // A drag cut short, for instance by the loss of focus, gets no release event, so its gestures
    // are closed here.
    EndGestures();
}

int32_t YTapsGraph::HandleEvent(YGraphEditor& owner, YControlEvent& event)
{
    if (event.kind == YControlEvent::kFocusLost)
    {
        // The reset of every pointer state; not consumed.
        ResetState(owner);
        return 0;
    }
    YPointerDragState* pointer = GetPointerState(event);
    if (pointer == nullptr || !mapping.valid || points == nullptr)
        return 0;
    const YPoint position = event.position;
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
        return OnLeftDown(owner, event, *pointer);
    case YControlEvent::kRightDown:
    {
        pointer->Reset();
        rightPressTarget = -1;
        if (IsInsideEditor(owner, position))
            rightPressTarget = HitTest(position);
        return rightPressTarget >= 0 ? 1 : 0;
    }
    case YControlEvent::kRightUp:
    {
        if (!IsInsideEditor(owner, position) || rightPressTarget < 0)
            return 0;
        // The menu event needs press and release on the same tap. A release elsewhere in the
        // editor is still consumed, as its press was.
        if (HitTest(position) == rightPressTarget)
            PostQueued(typeMenuEvent, rightPressTarget);
        return 1;
    }
    case YControlEvent::kLeftDoubleClick:
    {
        pointer->Reset();
        const int32_t hit = HitTest(position);
        if (hit < 0)
            return 0;
        // The enabled flag is not written here; the tap is only reported through the event. The
        // other selected taps are reported after it.
        PostAtOnce(enableEvent, hit);
        if (CountSelected() > 1)
            for (int32_t i = 0; i < count; ++i)
                if (i != hit && points[i].selected != 0)
                    NotifyPointChanged(*pointer, i);
        owner.InvalidateGraph(this);
        return 1;
    }
    case YControlEvent::kMouseMove:
        return OnMove(owner, event, *pointer);
    case YControlEvent::kLeftUp:
        return OnLeftUp(owner, *pointer);
    default:
        return 0;
    }
}

int32_t YTapsGraph::OnLeftDown(YGraphEditor& owner, YControlEvent& event, YPointerDragState& pointer)
{
    pointer.Reset();
    const YPoint position = event.position;
    if (!IsInsideEditor(owner, position))
        return 0;
    const int32_t hit = HitTest(position);
    if (hit < 0)
    {
        // A press beside the taps clears the selection and is not consumed, even when it starts a
        // band. The moves that extend the band are consumed in OnMove.
        ClearSelection();
        constexpr uint8_t kBandBlockers =
            YControlEvent::kControlKey | YControlEvent::kAltKey | YControlEvent::kShiftKey;
        if ((viewOptions & point_view_options::kRubberBand) != 0 && (event.modifiers & kBandBlockers) == 0)
            StartRubberBand(pointer, position);
        owner.InvalidateGraph(this);
        return 0;
    }
    pointer.pointIndex = hit;
    pointer.lastPosition = position;
    if (selectedPoint != nullptr)
        *selectedPoint = hit;
    // Kept from before the selection changes, because the select event at the end goes out only
    // for a tap that was not selected at the press.
    const bool wasSelected = points[hit].selected != 0;
    // Shift toggles the tap. A plain press on a tap that is already selected leaves the selection
    // alone, so that the whole group can be dragged by it.
    if ((event.modifiers & YControlEvent::kShiftKey) != 0)
        SetPointSelected(hit, !wasSelected);
    else if (!wasSelected)
        SelectOnly(hit);
    PostQueued(clickEvent, hit);
    PostAtOnce(changeEvent, hit);
    PostPress(pressEvent, hit, event);
    if (!wasSelected)
        PostAtOnce(selectEvent, hit);
    owner.InvalidateGraph(this);
    return 1;
}

int32_t YTapsGraph::OnMove(YGraphEditor& owner, YControlEvent& event, YPointerDragState& pointer)
{
    const YPoint position = event.position;
    if (pointer.pointIndex < 0)
    {
        if (!pointer.rectangle)
        {
            pointer.lastPosition = position;
            return 0;
        }
        UpdateRubberBand(pointer, position);
        // The band takes hidden taps too, so that a group drag keeps a set's shape.
        const double x0 = std::min(rectCorners[0], rectCorners[2]) - 1e-10;
        // The corners are sorted because a band can be drawn in any direction, and the small
        // margin keeps taps lying exactly on its edge inside despite rounding.
        const double x1 = std::max(rectCorners[0], rectCorners[2]) + 1e-10;
        const double y0 = std::min(rectCorners[1], rectCorners[3]) - 1e-10;
        const double y1 = std::max(rectCorners[1], rectCorners[3]) + 1e-10;
        for (int32_t i = 0; i < count; ++i)
        {
            // Enabled taps keep the selection state that UpdateRubberBand left them with.
            if (points[i].enabled != 0)
                continue;
            const double x = GetPointX(i);
            const double y = GetPointY(i);
            // Writes false as well, so a hidden tap is dropped again when the band shrinks away
            // from it.
            SetPointSelected(i, x >= x0 && x <= x1 && y >= y0 && y <= y1);
        }
        owner.InvalidateGraph(this);
        pointer.lastPosition = position;
        return 1;
    }
    Drag(owner, event, pointer);
    return 1;
}

void YTapsGraph::Drag(YGraphEditor& owner, YControlEvent& event, YPointerDragState& pointer)
{
    const int32_t index = pointer.pointIndex;
    if (index >= count)
        return;
    const bool fine = (event.modifiers & YControlEvent::kControlKey) != 0;
    const bool keepX = (event.modifiers & YControlEvent::kShiftKey) != 0;
    const bool keepY = (event.modifiers & YControlEvent::kAltKey) != 0;
    const bool followX = (flags & graph_flags::kFollowViewX) != 0;
    const bool followY = (flags & graph_flags::kFollowViewY) != 0;
    const double ax = followX ? owner.GetViewMinX() : 0.0;
    const double bx = followX ? owner.GetViewMaxX() : 1.0;
    // The view's 0 to 1 is stretched to the y range of -1 to 1: a view from 0.25 to 0.75 gives
    // -0.5 to 0.5.
    const double ay = followY ? 2.0 * owner.GetViewMinY() - 1.0 : -1.0;
    const double by = followY ? 2.0 * owner.GetViewMaxY() - 1.0 : 1.0;
    const double x0 = GetPointX(index);
    const double y0 = GetPointY(index);
    const YPoint last = pointer.lastPosition;
    const YPoint now = event.position;
    double x = x0;
    double y = y0;
    if (fine)
    {
        // A fine move advances by a fixed share of the visible range per pixel, whatever the
        // plot's size. The y difference is reversed because rows count downwards while values grow
        // upwards.
        x += (bx - ax) * kFineStep * double(now.x - last.x);
        y += (by - ay) * kFineStep * double(last.y - now.y);
    }
    else
    {
        // The inverse scale turns pixels into values, so the tap keeps pace with the pointer.
        x += double(now.x - last.x) * mapping.inverseScaleX;
        y += double(now.y - last.y) * mapping.inverseScaleY;
    }
    // Putting the old value back also makes the offset for the rest of the selection zero on that
    // axis.
    if (keepX)
        x = x0;
    if (keepY)
        y = y0;
    x = ClampX(x);
    y = ClampY(y);
    {
        YScopedLock hold(lock);
        if (!keepX)
            WriteCoordinate(2 * index, points[index].x, x);
        if (!keepY)
            WriteCoordinate(2 * index + 1, points[index].y, y);
        // The rest of the selection, hidden taps included, moves by what the pressed point was
        // asked to move, each coordinate held to the range on its own.
        if (CountSelected() > 1)
        {
            // The offset comes from the target after clamping and from the position read before
            // the write: a tap at 0.9 that is held at 1 moves the others by 0.1.
            const double dx = x - x0;
            const double dy = y - y0;
            for (int32_t i = 0; i < count; ++i)
            {
                if (i == index || points[i].selected == 0)
                    continue;
                WriteCoordinate(2 * i, points[i].x, ClampX(GetPointX(i) + dx));
                WriteCoordinate(2 * i + 1, points[i].y, ClampY(GetPointY(i) + dy));
            }
        }
    }
    // Sent after the lock's scope has ended, so this function does not hold the lock while
    // handlers run.
    NotifyGroupChanged(pointer, index, CountSelected() > 1);
    owner.InvalidateGraph(this);
    FinishMove(owner, pointer, event.touch, now, fine);
}

int32_t YTapsGraph::OnLeftUp(YGraphEditor& owner, YPointerDragState& pointer)
{
    // Read before ReportRelease, which is handed the pointer state and may change it.
    const bool pressed = pointer.pointIndex >= 0;
    if (pressed)
        owner.InvalidateGraph(this);
    const bool reported = ReportRelease(pointer);
    // Closes every open slot, including those of taps held by other pointers; their next write
    // opens a new gesture.
    EndGestures();
    return pressed || reported ? 1 : 0;
}

} // namespace corvale

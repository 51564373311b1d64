/*
 * Supplies the shared half of a draggable point item: clamping, value-to-pixel conversion,
 * per-pointer drag records, selection, change reports and the painting of rings and the rubber
 * band. The points themselves are reached only through the virtual point operations. During a
 * drag, changes are either posted at once or collected as bits in the pointer's record;
 * ReportRelease then posts those bits and makes the record idle. Hit tests, painting and dragging
 * rely on the mapping that UpdateMapping last computed.
 */
#include "gui/graphs/YPointGraph.h"

#include "core/strings/YString.h"
#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/look/YLook.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr const char* kPointHelpLines[] = {
    "<control>Left mouse button</control> can be used to drag a <i>point</i> or <i>point width</i>. Hold "
    "<control>Ctrl</control> for more precision. Hold <control>Shift</control> to keep the X coordinate fixed and "
    "move just with Y. Hold <control>Alt</control> to keep the Y coordinate fixed and move just with X. Hold "
    "<control>Alt + Shift</control> to control the X coordinate and point width.",
    "<control>Left mouse button double-click</control> enables or disables the point.",
    "<control>Shift and left mouse button click</control> on a point adds the point to the selection, which is "
    "highlighted by a circle around the point. It then lets you drag and change the parameters of all points in "
    "the selection at once.",
    "<control>Mouse wheel</control> modifies a <i>point width</i>. Hold <control>Ctrl</control> for more accuracy.",
};

constexpr uint32_t kRubberBandOutline = 0xFF030000u;

} // namespace

YPointGraph::YPointGraph()
{
    colorIndex = 1;
    color = 0x00FFFFFFu;
    alphaFactor = 1.0f;
    flags = graph_flags::kDefault;
}

YPointGraph::~YPointGraph() = default;

void YPointGraph::GetRange(double& x0, double& x1, double& y0, double& y1)
{
    x0 = minX;
    x1 = maxX;
    y0 = minY;
    y1 = maxY;
}

void YPointGraph::UpdateMapping(YGraphEditor& owner)
{
    ComputeGraphMapping(mapping, owner, flags, minX, maxX, minY, maxY);
}

void YPointGraph::BuildHelp(YXMLNode& help)
{
    for (const char* line : kPointHelpLines)
        help.AddSubItem(YString(kLiteral, "controlitem").GetRef())->SetValue(YVariant(YString(line)));
}

void YPointGraph::ResetState(YGraphEditor&)
{
    // Collected changes are discarded here without a changeEvent; the selection marks and the
    // owner's selected point are left as they are.
    ResetAllPointers();
}

double YPointGraph::ClampX(double x) const noexcept
{
    // std::clamp needs its low bound not above its high one, so the bounds are sorted first; a
    // reversed range such as 1 to 0 then works as well.
    return std::clamp(x, std::min(minX, maxX), std::max(minX, maxX));
}

double YPointGraph::ClampY(double y) const noexcept
{
    return std::clamp(y, std::min(minY, maxY), std::max(minY, maxY));
}

YPoint YPointGraph::GetPaintCentre(int32_t index) const noexcept
{
    // With the default rounding mode, 10.5 paints at 10 and 11.5 at 12, whereas GetHitCentre gives
    // 10 and 11.
    return YPoint{static_cast<int32_t>(std::nearbyint(ToPixelX(GetPointX(index)))),
                  static_cast<int32_t>(std::nearbyint(ToPixelY(GetPointY(index))))};
}

YPoint YPointGraph::GetHitCentre(int32_t index) const noexcept
{
    return YPoint{static_cast<int32_t>(ToPixelX(GetPointX(index))), static_cast<int32_t>(ToPixelY(GetPointY(index)))};
}

void YPointGraph::ClampAllPoints()
{
    const int32_t count = GetPointCount();
    for (int32_t i = 0; i < count; ++i)
        SetPointPosition(i, ClampX(GetPointX(i)), ClampY(GetPointY(i)));
}

YPointerDragState* YPointGraph::GetPointerState(const YControlEvent& event) noexcept
{
    // The touch number indexes the array directly, so numbers outside 0 to 14 give null and
    // callers must test for it.
    if (event.touch < 0 || event.touch >= kPointerCount)
        return nullptr;
    return &pointers[event.touch];
}

void YPointGraph::ResetAllPointers() noexcept
{
    for (YPointerDragState& pointer : pointers)
        pointer.Reset();
}

bool YPointGraph::IsInsideEditor(const YGraphEditor& owner, YPoint point) noexcept
{
    const YRect& client = owner.clientRect;
    return point.x >= client.left && point.x <= client.right && point.y >= client.top && point.y <= client.bottom;
}

int32_t YPointGraph::ScaleLength(YGraphEditor& owner, int32_t length)
{
    YLook* look = owner.GetLook();
    // Without a look the length is used unscaled.
    return look != nullptr ? look->ScaleValue(length) : length;
}

int32_t YPointGraph::CountSelected() const
{
    int32_t selected = 0;
    const int32_t count = GetPointCount();
    for (int32_t i = 0; i < count; ++i)
        selected += IsPointSelected(i) ? 1 : 0;
    return selected;
}

void YPointGraph::ClearSelection()
{
    const int32_t count = GetPointCount();
    for (int32_t i = 0; i < count; ++i)
        SetPointSelected(i, false);
}

void YPointGraph::SelectOnly(int32_t index)
{
    const int32_t count = GetPointCount();
    for (int32_t i = 0; i < count; ++i)
        SetPointSelected(i, i == index);
}

bool YPointGraph::AnyPointEnabled() const
{
    const int32_t count = GetPointCount();
    for (int32_t i = 0; i < count; ++i)
        if (IsPointEnabled(i))
            return true;
    return false;
}

void YPointGraph::StartRubberBand(YPointerDragState& pointer, YPoint point)
{
    pointer.rectangle = true;
    // Corners are kept as values, not pixels, so the band stays on the same values if the mapping
    // changes during the drag.
    rectCorners[0] = rectCorners[2] = ToValueX(point.x);
    rectCorners[1] = rectCorners[3] = ToValueY(point.y);
}

void YPointGraph::UpdateRubberBand(YPointerDragState&, YPoint point)
{
    rectCorners[2] = ToValueX(point.x);
    rectCorners[3] = ToValueY(point.y);
    // Widens the band a little on all sides, so that a point lying on its edge is not lost to
    // rounding in the pixel-to-value conversion.
    constexpr double kSlack = 1e-10;
    // The second corner may lie on either side of the first, so the bounds are sorted before the
    // test.
    const double x0 = std::min(rectCorners[0], rectCorners[2]) - kSlack;
    const double x1 = std::max(rectCorners[0], rectCorners[2]) + kSlack;
    const double y0 = std::min(rectCorners[1], rectCorners[3]) - kSlack;
    const double y1 = std::max(rectCorners[1], rectCorners[3]) + kSlack;
    const int32_t count = GetPointCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const double x = GetPointX(i);
        const double y = GetPointY(i);
        // Writes false as well as true: points the shrinking band leaves behind lose their mark,
        // and so do marked points that were outside it from the start.
        SetPointSelected(i, IsPointEnabled(i) && x >= x0 && x <= x1 && y >= y0 && y <= y1);
    }
}

void YPointGraph::NotifyPointChanged(YPointerDragState& pointer, int32_t index)
{
    // The bit set throws for an index beyond its size, hence the range test before a bit is set.
    // Setting a bit twice is harmless, so a point moved many times in one drag is collected once.
    if ((viewOptions & point_view_options::kReportAtOnce) != 0)
        PostAtOnce(changeEvent, index);
    else if (index >= 0 && index < YPointerDragState::kChangedBits)
        pointer.changed.set(static_cast<size_t>(index));
}

void YPointGraph::NotifyGroupChanged(YPointerDragState& pointer, int32_t index, bool group)
{
    NotifyPointChanged(pointer, index);
    if (!group)
        return;
    const int32_t count = GetPointCount();
    // The dragged point has already been notified above; skipping it avoids a second event when
    // reports go out at once.
    for (int32_t i = 0; i < count; ++i)
        if (i != index && IsPointSelected(i))
            NotifyPointChanged(pointer, i);
}

bool YPointGraph::ReportRelease(YPointerDragState& pointer)
{
    bool reported = false;
    // Taken before the loop, so a handler that changes the owner's selected point cannot alter
    // which points this release reports.
    const int32_t selected = selectedPoint != nullptr ? *selectedPoint : -1;
    const int32_t count = std::min(GetPointCount(), YPointerDragState::kChangedBits);
    for (int32_t i = 0; i < count; ++i)
    {
        // With bits 2 and 5 set and point 3 selected, the events go out for 2, 3 and 5. When steps
        // report at once no bits are set, and just the selected point is posted.
        if (pointer.changed.test(static_cast<size_t>(i)) || i == selected)
        {
            PostAtOnce(changeEvent, i);
            reported = true;
        }
    }
    // Cleared only after the events, so their handlers can still read the selected point and the
    // held flag.
    if (selectedPoint != nullptr)
        *selectedPoint = -1;
    if (pointHeld != nullptr)
        *pointHeld = false;
    // Must follow the loop, since it wipes the changed bits the loop reads.
    pointer.Reset();
    return reported;
}

int32_t YPointGraph::FinishMove(YGraphEditor& owner, YPointerDragState& pointer, int32_t pointerNumber,
                                YPoint position, bool relative)
{
    if (!relative)
    {
        pointer.lastPosition = position;
        return 1;
    }
    // No movement since the last position means there is nothing to put back, so the cursor is not
    // warped again.
    if (position.x == pointer.lastPosition.x && position.y == pointer.lastPosition.y)
        return 1;
    // Fine, width and gain drags measure from where the drag began: the mouse goes back there.
    pointer.lastPosition = owner.WarpCursor(pointer.lastPosition, position, pointerNumber > 0);
    return 1;
}

void YPointGraph::PostAtOnce(YEvent<YPointGraphPayload>& event, int32_t index)
{
    event.ExecuteImmediately(YPointGraphPayload{nullptr, this, index, nullptr});
}

void YPointGraph::PostQueued(YEvent<YPointGraphPayload>& event, int32_t index)
{
    // The input pointer stays null here: a queued event runs later, when the control event may no
    // longer exist.
    event.ExecuteLater(&GetGlobalEventQueue(), YPointGraphPayload{nullptr, this, index, nullptr});
}

void YPointGraph::PostPress(YEvent<YPointGraphPayload>& event, int32_t index, const YControlEvent& input)
{
    // The copy lives until the immediate call returns, so a handler must not keep the pointer it
    // receives.
    const YControlEvent copy = input;
    event.ExecuteImmediately(YPointGraphPayload{nullptr, this, index, &copy});
}

void YPointGraph::PaintRing(YDrawer& drawer, YPoint centre, int32_t outer, int32_t inner, uint32_t ringColor)
{
    // One centre pixel plus the radius on both sides: outer 8 gives a side of 17.
    const int32_t side = 2 * outer + 1;
    if (ringMask.GetWidth() != side || ringMask.GetHeight() != side)
    {
        ringMask.SetSize(side, side);
        ringMask.Fill(0);
        // The order matters: the full disc is drawn first and the inner circle then cuts the hole
        // out of it.
        ringMask.FillCircle(YPoint{outer, outer}, outer, 255);
        ringMask.FillCircle(YPoint{outer, outer}, inner, 0);
    }
    if (ringMask.IsEmpty())
        return;
    const YRect target{centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer};
    drawer.AlphaMask(target, ringMask, YPoint{0, 0}, ringColor, 1);
}

void YPointGraph::PaintRubberBand(YDrawer& drawer)
{
    // Only the mouse's record is looked at, so a band started by a touch contact is not painted.
    if (!pointers[0].rectangle)
        return;
    uint32_t bandColor = 0;
    drawer.GetColor(bandColor, 3);
    // A colour alpha of 255 gives (12750 + 50) / 256 = 50, and 0 gives 0.
    const uint32_t alpha = ((bandColor >> 24) * 50u + 50u) / 256u;
    const int32_t x1 = static_cast<int32_t>(std::nearbyint(ToPixelX(rectCorners[0])));
    const int32_t y1 = static_cast<int32_t>(std::nearbyint(ToPixelY(rectCorners[1])));
    const int32_t x2 = static_cast<int32_t>(std::nearbyint(ToPixelX(rectCorners[2])));
    const int32_t y2 = static_cast<int32_t>(std::nearbyint(ToPixelY(rectCorners[3])));
    // Sorted again in pixels, because the order of the corners depends on the drag direction and
    // on how the mapping runs.
    const YRect band{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    drawer.FillRectangle(band, (bandColor & 0x00FFFFFFu) | (alpha << 24), 1);
    drawer.Rectangle(band, kRubberBandOutline, 1);
}

} // namespace corvale

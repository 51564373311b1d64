/*
 * Shows one value as a draggable line with an optional name tag. UpdateMapping prepares the
 * conversion between positions and pixels, Paint draws the line and records the tag's box, and
 * IsHit uses that box and the line's pixel to decide whether a press starts a drag. During a drag
 * HandleEvent converts pixels to a position, writes GetValue's result through the value pointer,
 * asks for a redraw and runs the change event. Painting, input and the cursor all stand down when
 * the value is missing, the form is plain or the mapping is invalid.
 */
#include "gui/graphs/YValueGraph.h"

#include "core/strings/YFormatter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/look/YLook.h"
#include "gui/windows/YControlEvent.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The standard cursors of the value lines.
constexpr int32_t kValueCursorNorthSouth = 11;
constexpr int32_t kValueCursorWestEast = 12;
constexpr int32_t kValueCursorFine = 13;

// A pixel held well inside the 32-bit range, so that a value far off the plot still rounds.
int32_t ValuePixel(double pixel) noexcept
{
    return int32_t(std::lrint(std::clamp(pixel, -1e9, 1e9)));
}

} // namespace

YValueGraph::YValueGraph()
{
    colorIndex = 1;
    color = 0x00FFFFFFu;
    alphaFactor = 0.9f;
    flags = graph_flags::kDefault;
    // An empty box, so IsHit tests only the line until a tag has been painted.
    tagRect = YRect{0, 0, -1, -1};
}

double YValueGraph::GetPosition(double shown)
{
    return shown;
}

// An override should undo GetPosition. The fine drag reads the position from the value, adds to it
// and writes it back through here, so a mismatch would make the line jump or drift.
double YValueGraph::GetValue(double position)
{
    return position;
}

YString YValueGraph::GetValueText(double shown)
{
    return YFormatter("{0}").AddDouble(shown).GetResult();
}

void YValueGraph::UpdateMapping(YGraphEditor& owner)
{
    ComputeGraphMapping(mapping, owner, flags, minX, maxX, minY, maxY);
}

double YValueGraph::GetLinePixel()
{
    // Reads through the value pointer without a test; callers check it first.
    const double position = GetPosition(*value);
    return form == Form::Horizontal ? mapping.ToPixelY(position) : mapping.ToPixelX(position);
}

namespace
{

// Where a tag of the extent starts along its line from start to end: at the start (place 0), at
// the end (place 1), or centred at that fraction.
int32_t TagStartAlong(double place, int32_t start, int32_t end, int32_t extent) noexcept
{
    // For a line from 0 to 99 and an extent of 20, place 0 starts at 0, place 0.5 at 50 - 10 = 40
    // and place 1 at 80. A centred tag close to an end may stick out: place 0.05 starts at -5.
    if (place >= 1.0)
        return end - extent + 1;
    if (place > 0.0)
        return start + ValuePixel(place * double(end - start + 1)) - extent / 2;
    return start;
}

// Where a tag of the extent starts across the line at the pixel: centred, or on the side that
// lies towards lower pixels (lowSide) or towards higher ones.
int32_t TagStartAcross(int32_t line, int32_t extent, uint8_t side, uint8_t lowSide) noexcept
{
    if (side == YValueGraph::kTagCentred)
        return line - extent / 2;
    return side == lowSide ? line - extent + 1 : line;
}

} // namespace

YRect YValueGraph::PlaceVerticalTag(int32_t x, int32_t top, int32_t bottom, YSize text, double place, uint8_t side)
{
    // Padding is 2 pixels across the line and 8 along it. Rectangle edges are inclusive, hence the
    // -1 on the right and bottom.
    const int32_t w = text.width + 2;
    const int32_t h = text.height + 8;
    const int32_t left = TagStartAcross(x, w, side, kTagBefore);
    const int32_t boxTop = TagStartAlong(place, top, bottom, h);
    return YRect{left, boxTop, left + w - 1, boxTop + h - 1};
}

YRect YValueGraph::PlaceHorizontalTag(int32_t y, int32_t left, int32_t right, YSize text, double place,
                                      uint8_t side)
{
    const int32_t w = text.width + 8;
    const int32_t h = text.height + 2;
    // Before the line is below it, towards higher pixel rows.
    const int32_t top = TagStartAcross(y, h, side, kTagAfter);
    const int32_t boxLeft = TagStartAlong(place, left, right, w);
    return YRect{boxLeft, top, boxLeft + w - 1, top + h - 1};
}

uint32_t YValueGraph::GetTagTextColor(uint32_t fill) noexcept
{
    const uint32_t r = (fill >> 16) & 0xFFu;
    const uint32_t g = (fill >> 8) & 0xFFu;
    const uint32_t b = fill & 0xFFu;
    // The weights add up to 65535, so the shift brings the sum back to 0..255. Pure red gives 76
    // and gets white text; pure green gives 149 and gets black.
    const uint32_t luminance = (19595u * r + 38469u * g + 7471u * b) >> 16;
    return (fill & 0xFF000000u) | (luminance < 128 ? 0x00FFFFFFu : 0u);
}

void YValueGraph::PaintTag(YGraphEditor& owner, YDrawer& drawer, int32_t line)
{
    // Cleared before the early return, so a tag that is no longer shown cannot still be grabbed.
    tagRect = YRect{0, 0, -1, -1};
    YFont* font = (flags & graph_flags::kShowName) != 0 && !name.IsEmpty() ? drawer.GetFont(0) : nullptr;
    if (font == nullptr)
        return;
    YSize text;
    font->GetTextExtent(name, text.width, text.height);
    uint32_t fill = 0;
    GetColor(fill, owner, drawer);
    const YRect& plot = owner.plotRect;
    YRect box;
    if (form == Form::Vertical)
    {
        box = PlaceVerticalTag(line, plot.top, plot.bottom, text, tagPlace, tagSide);
        // The painted background reaches slightly beyond the box, but the hit test uses the box
        // alone.
        drawer.FillRectangle(YRect{box.left - 2, box.top - 1, box.right + 2, box.bottom + 1}, fill, 1);
    }
    else
    {
        box = PlaceHorizontalTag(line, plot.left, plot.right, text, tagPlace, tagSide);
        // The ends facing the plot's inside are pointed (centred tag) or slanted by half the box
        // height, wider on the side that touches the line.
        const int32_t half = (box.bottom - box.top + 1) / 2;
        const int32_t middle = (box.top + box.bottom) / 2;
        // A tag at the very start keeps its left end flat and one at the very end its right;
        // anything between is shaped at both. A box 20 pixels high gets ends 10 pixels long.
        const bool shapeLeft = tagPlace > 0.0;
        const bool shapeRight = tagPlace < 1.0;
        YPoint points[6];
        int32_t n = 0;
        const int32_t topLeft = shapeLeft && tagSide == kTagBefore ? box.left - half : box.left;
        const int32_t topRight = shapeRight && tagSide == kTagBefore ? box.right + half : box.right;
        const int32_t bottomRight = shapeRight && tagSide == kTagAfter ? box.right + half : box.right;
        const int32_t bottomLeft = shapeLeft && tagSide == kTagAfter ? box.left - half : box.left;
        // Points go clockwise from the top left, each tip between the two corners of its end.
        // Another order would make the outline cross itself. Four corners and two tips fill the
        // array at most.
        points[n++] = YPoint{topLeft, box.top};
        points[n++] = YPoint{topRight, box.top};
        if (shapeRight && tagSide == kTagCentred)
            points[n++] = YPoint{box.right + half, middle};
        points[n++] = YPoint{bottomRight, box.bottom};
        points[n++] = YPoint{bottomLeft, box.bottom};
        if (shapeLeft && tagSide == kTagCentred)
            points[n++] = YPoint{box.left - half, middle};
        drawer.FillPolygon(std::span<const YPoint>(points, size_t(n)), fill, 1, YPoint{});
    }
    // Kept for IsHit, which therefore works with the tag as last painted.
    tagRect = box;
    const uint32_t textColor = GetTagTextColor(fill);
    drawer.AlignedTextOut(*font, box, name, 25, &textColor, 1);
}

void YValueGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    if (value == nullptr || form == Form::Plain || !mapping.valid)
    {
        tagRect = YRect{0, 0, -1, -1};
        return;
    }
    YDrawerClipGuard clip(drawer, owner.plotRect, true);
    if (clip.IsEmpty())
        return;
    uint32_t lineColor = 0;
    GetColor(lineColor, owner, drawer);
    const double line = GetLinePixel();
    // A value or an overridden mapping may yield infinity or not a number, which has no place on
    // the plot.
    if (!std::isfinite(line))
        return;
    const YPen pen{lineColor, thick ? drawer.ScaleValue(3) : 1, 1};
    const YRect& plot = owner.plotRect;
    if (form == Form::Vertical)
        drawer.LineToF(YPointF{line, double(plot.top)}, YPointF{line, double(plot.bottom)}, pen);
    else
        drawer.LineToF(YPointF{double(plot.left), line}, YPointF{double(plot.right), line}, pen);
    if (IsDragging() && showValueText)
    {
        // The read-out is handed to the editor while painting, so it follows the redraw that each
        // drag step requests.
        owner.hintText = GetValueText(*value);
        owner.hintPosition = YPoint{YGraphEditor::kAtMouse, YGraphEditor::kAtMouse};
    }
    PaintTag(owner, drawer, ValuePixel(line));
}

bool YValueGraph::IsHit(YGraphEditor& owner, YPoint point, int32_t touch)
{
    // The tag counts as part of the line, even where it reaches beyond the hit distance.
    if (!tagRect.IsEmpty() && point.x >= tagRect.left && point.x <= tagRect.right && point.y >= tagRect.top &&
        point.y <= tagRect.bottom)
        return true;
    YLook* look = owner.GetWindowLook();
    int32_t reach = look != nullptr ? look->ScaleValue(kHitDistance) : kHitDistance;
    // Touch doubles the reach: unscaled, a mouse must be less than 8 pixels from the line and a
    // finger less than 16.
    if (touch != 0)
        reach *= 2;
    const double line = GetLinePixel();
    const double at = form == Form::Horizontal ? point.y : point.x;
    return std::abs(at - line) < double(reach);
}

int32_t YValueGraph::HandleEvent(YGraphEditor& owner, YControlEvent& event)
{
    if (value == nullptr || form == Form::Plain || !mapping.valid)
    {
        // Ends a running drag, so it does not resume by itself if the value or mapping becomes
        // usable again.
        dragPointer = -1;
        return 0;
    }
    const bool vertical = form == Form::Vertical;
    const YPoint point = event.position;
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
        if (!IsHit(owner, point, event.touch))
            return 0;
        pressPoint = point;
        // Remembers how far from the line the press was, so the line does not jump to the pointer.
        // With the line at 100 and a press at 103 the offset is -3, and moving to 113 puts the
        // line at 110.
        dragOffset = ValuePixel(GetLinePixel()) - (vertical ? point.x : point.y);
        dragPointer = event.touch;
        return 1;
    case YControlEvent::kMouseMove:
    {
        // Only the pointer that started the drag may move it; others are left unhandled.
        if (dragPointer == -1 || event.touch != dragPointer)
            return 0;
        double position = 0.0;
        if ((event.modifiers & YControlEvent::kControlKey) != 0)
        {
            // Moving right (or up) raises the value; the pointer goes back to where the drag
            // started, or, where it cannot be moved, the drag counts on from where it is.
            const double delta = vertical ? double(point.x - pressPoint.x) : double(pressPoint.y - point.y);
            // Starts from the current value, not from the pointer's pixel: 10 pixels add 0.002,
            // taking position 0.5 to 0.502.
            position = std::clamp(GetPosition(*value) + delta * kFineStep, 0.0, 1.0);
            // Without movement there is nothing to put back, so a move event at the press point
            // itself changes nothing and causes no further warp.
            if (point != pressPoint)
                pressPoint = owner.WarpCursor(pressPoint, point, event.touch != 0);
        }
        else
        {
            const double pixel = double((vertical ? point.x : point.y) + dragOffset);
            position = vertical ? mapping.ToValueX(pixel) : mapping.ToValueY(pixel);
            const double low = vertical ? mapping.minX : mapping.minY;
            const double high = vertical ? mapping.maxX : mapping.maxY;
            // The mapping's ends may be in either order, and std::clamp needs the lower one first.
            position = std::clamp(position, std::min(low, high), std::max(low, high));
            // Follows the pointer in a normal drag, so pressing Ctrl midway measures only the
            // movement from here on.
            pressPoint = point;
        }
        *value = GetValue(position);
        owner.InvalidateGraph(this);
        // Runs after the value is written, so listeners read the new one. It runs on every handled
        // move, even if clamping left the value the same.
        changeEvent.ExecuteImmediately(YValueGraphPayload{nullptr, nullptr, this});
        return 1;
    }
    case YControlEvent::kLeftUp:
        if (dragPointer == -1 || event.touch != dragPointer)
            return 0;
        dragPointer = -1;
        return 1;
    default:
        return 0;
    }
}

int32_t YValueGraph::GetCursor(YGraphEditor& owner, YPoint point)
{
    const int32_t along = form == Form::Horizontal ? kValueCursorNorthSouth : kValueCursorWestEast;
    // During a drag the cursor stays, even when the pointer has left the line; Ctrl switches it to
    // the fine one.
    if (IsDragging())
        return (owner.GetKeyState() & YControlEvent::kControlKey) != 0 ? kValueCursorFine : along;
    if (value == nullptr || form == Form::Plain || !mapping.valid)
        return -1;
    return IsHit(owner, point, 0) ? along : -1;
}

} // namespace corvale

/*
 * Translates drawing coordinates by a fixed origin and hands the work to another drawer, so
 * painting code can use local coordinates for a part of a larger surface. Positions go through the
 * Moved helpers on the way in, while GetClipRect subtracts the origin on the way out, which makes
 * the two directions inverse. Bitmap source areas, lengths, angles and colours pass without
 * translation. Nothing is cut to the drawer's own size here; clipping stays with the delegate.
 * Where the delegate is itself such a drawer, the origins add up: (10, 5) inside (100, 20) lands
 * at (110, 25).
 */
#include "gui/drawing/YOffsetDrawer.h"

namespace corvale
{

// Asks the delegate nothing yet: a size given as 0 is worked out at each query, so it follows a
// delegate whose size changes later.
YOffsetDrawer::YOffsetDrawer(YDrawer& delegateDrawer, YPoint offset, int32_t width, int32_t height) noexcept
{
    delegate = &delegateDrawer;
    origin = offset;
    sizeWidth = width;
    sizeHeight = height;
}

// With a delegate 200 wide and an origin at x = 30, a stored width of 0 reports 170, while a
// stored width of 50 reports 50.
int32_t YOffsetDrawer::GetWidth()
{
    return sizeWidth != 0 ? sizeWidth : delegate->GetWidth() - origin.x;
}

// Chosen apart from the width, so a fixed width can go with a height that follows the delegate.
int32_t YOffsetDrawer::GetHeight()
{
    return sizeHeight != 0 ? sizeHeight : delegate->GetHeight() - origin.y;
}

// The inverse of SetClipRect. With the origin at (30, 10), a delegate clip of (40, 20, 100, 80) is
// reported as (10, 10, 70, 70). The result is written into the caller's rectangle, and the
// returned reference is to that same rectangle.
YRect& YOffsetDrawer::GetClipRect(YRect& rect)
{
    delegate->GetClipRect(rect);
    rect.left -= origin.x;
    rect.right -= origin.x;
    rect.top -= origin.y;
    rect.bottom -= origin.y;
    return rect;
}

// Changes the clip of the delegate itself, since none is stored here. A caller that needs the
// former clip back reads it with GetClipRect first; passing those numbers in again adds the origin
// that was subtracted.
void YOffsetDrawer::SetClipRect(const YRect& rect)
{
    delegate->SetClipRect(Moved(rect));
}

void YOffsetDrawer::PatBlt(const YRect& destination, YBitmap& bitmap, const YRect& patternArea, uint8_t alpha,
                           int32_t blendMode)
{
    // patternArea belongs to the bitmap, not to the drawing surface, so it must not receive the
    // origin.
    delegate->PatBlt(Moved(destination), bitmap, patternArea, alpha, blendMode);
}

void YOffsetDrawer::BitBlt(YRect& destination, YBitmap& bitmap, YPoint source, uint8_t alpha, int32_t blendMode)
{
    // Writes to the caller's variable: with the origin at (30, 10), (0, 0, 20, 20) comes back as
    // (30, 10, 50, 30). Passing the same variable again without resetting it would add the origin
    // a second time.
    destination = Moved(destination);
    YRect copy = destination;
    delegate->BitBlt(copy, bitmap, source, alpha, blendMode);
}

void YOffsetDrawer::AlphaMask(YRect& destination, YAlphaMask& mask, YPoint source, const uint32_t& color,
                              int32_t blendMode)
{
    destination = Moved(destination);
    YRect copy = destination;
    // The colour arrives by reference; the local copy keeps its value for the whole delegate call
    // even if the caller's storage changes meanwhile.
    const uint32_t colorCopy = color;
    delegate->AlphaMask(copy, mask, source, colorCopy, blendMode);
}

void YOffsetDrawer::StretchBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                               int32_t blendMode)
{
    delegate->StretchBlt(Moved(destination), bitmap, source, alpha, blendMode);
}

void YOffsetDrawer::StretchBlt(const YRectF& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                               int32_t blendMode)
{
    // Built field by field because the Moved helpers cover YRect, YPoint and YPointF but not
    // YRectF.
    const YRectF moved{destination.left + origin.x, destination.top + origin.y, destination.right + origin.x,
                       destination.bottom + origin.y};
    delegate->StretchBlt(moved, bitmap, source, alpha, blendMode);
}

void YOffsetDrawer::StretchBltH(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                                int32_t blendMode)
{
    delegate->StretchBltH(Moved(destination), bitmap, source, alpha, blendMode);
}

void YOffsetDrawer::StretchBltV(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                                int32_t blendMode)
{
    delegate->StretchBltV(Moved(destination), bitmap, source, alpha, blendMode);
}

void YOffsetDrawer::RotatedBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, float angle,
                               uint8_t alpha, int32_t blendMode)
{
    // A shift leaves the angle as it is, so moving the destination is enough.
    delegate->RotatedBlt(Moved(destination), bitmap, source, angle, alpha, blendMode);
}

void YOffsetDrawer::StretchBltArc(const YRect& destination, YBitmap& bitmap, const YRect& source, double startAngle,
                                  double endAngle, uint8_t alpha, int32_t blendMode)
{
    delegate->StretchBltArc(Moved(destination), bitmap, source, startAngle, endAngle, alpha, blendMode);
}

int32_t YOffsetDrawer::AlignedTextOut(YFont& font, const YRect& rect, const YString& text, int32_t flags,
                                      const uint32_t& color, int32_t blendMode)
{
    const uint32_t colorCopy = color;
    // Calling Moved here would add the origin twice: a left edge of 5 with an origin of 30 arrives
    // as 35 and would go on as 65.
    return delegate->AlignedTextOut(font, rect, text, flags, colorCopy, blendMode);
}

void YOffsetDrawer::LineTo(YPoint point, const YPen& pen)
{
    delegate->LineTo(Moved(point), pen);
}

void YOffsetDrawer::Line(YPoint from, YPoint to, const YPen& pen)
{
    delegate->Line(Moved(from), Moved(to), pen);
}

void YOffsetDrawer::LineToF(YPointF point, const YPen& pen)
{
    delegate->LineToF(Moved(point), pen);
}

void YOffsetDrawer::LineToF(YPointF from, YPointF to, const YPen& pen)
{
    delegate->LineToF(Moved(from), Moved(to), pen);
}

void YOffsetDrawer::EndLineTo()
{
    delegate->EndLineTo();
}

void YOffsetDrawer::Rectangle(const YRect& rect, const uint32_t& color, int32_t blendMode)
{
    const uint32_t colorCopy = color;
    delegate->Rectangle(Moved(rect), colorCopy, blendMode);
}

void YOffsetDrawer::FillRectangle(const YRect& rect, const uint32_t& color, int32_t blendMode)
{
    const uint32_t colorCopy = color;
    delegate->FillRectangle(Moved(rect), colorCopy, blendMode);
}

void YOffsetDrawer::FillRectangleGradient(const YRect& rect, const uint32_t& first, const uint32_t& second,
                                          int32_t direction, int32_t blendMode)
{
    const uint32_t firstCopy = first;
    const uint32_t secondCopy = second;
    delegate->FillRectangleGradient(Moved(rect), firstCopy, secondCopy, direction, blendMode);
}

void YOffsetDrawer::RoundRectangle(const YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode)
{
    const uint32_t colorCopy = color;
    delegate->RoundRectangle(Moved(rect), radius, colorCopy, blendMode);
}

void YOffsetDrawer::FillRoundRectangle(YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode)
{
    // The delegate takes a non-const rectangle, so it gets a local one. Unlike in BitBlt, the
    // caller's rectangle keeps its values.
    YRect moved = Moved(rect);
    const uint32_t colorCopy = color;
    delegate->FillRoundRectangle(moved, radius, colorCopy, blendMode);
}

void YOffsetDrawer::Circle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode)
{
    const uint32_t colorCopy = color;
    // The centre is a position and moves; the radius is a length and does not.
    delegate->Circle(Moved(centre), radius, colorCopy, blendMode);
}

void YOffsetDrawer::FillCircle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode)
{
    const uint32_t colorCopy = color;
    delegate->FillCircle(Moved(centre), radius, colorCopy, blendMode);
}

void YOffsetDrawer::FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t& color, int32_t blendMode)
{
    const uint32_t colorCopy = color;
    delegate->FillTriangle(Moved(a), Moved(b), Moved(c), colorCopy, blendMode);
}

// Moving the offset instead of the points avoids copying the list. With the origin at (30, 10), an
// offset of (2, 0) goes on as (32, 10), and the delegate has to add it to the points. The other
// point-list operations work the same way.
void YOffsetDrawer::PolyLine(std::span<const YPoint> points, const YPen& pen, YPoint offset)
{
    delegate->PolyLine(points, pen, Moved(offset));
}

void YOffsetDrawer::PolyLineF(std::span<const YPointF> points, const YPen& pen, YPoint offset)
{
    delegate->PolyLineF(points, pen, Moved(offset));
}

void YOffsetDrawer::FillPolygon(std::span<const YPoint> points, const uint32_t& color, int32_t blendMode,
                                YPoint offset)
{
    const uint32_t colorCopy = color;
    delegate->FillPolygon(points, colorCopy, blendMode, Moved(offset));
}

void YOffsetDrawer::FillPolygon(std::span<const YPointF> points, const uint32_t& color, int32_t blendMode,
                                YPoint offset)
{
    const uint32_t colorCopy = color;
    delegate->FillPolygon(points, colorCopy, blendMode, Moved(offset));
}

void YOffsetDrawer::PaintHorizontalPolyLine(std::span<const YPointF> points, const YPen& pen, YPoint offset)
{
    delegate->PaintHorizontalPolyLine(points, pen, Moved(offset));
}

void YOffsetDrawer::PaintHorizontalGraph(std::span<const YPointF> points, int32_t baseLine,
                                         const YColorSource& colors, int32_t blendMode, YPoint offset)
{
    // baseLine goes on unmoved like the points, so it stays in their coordinates. Adding the
    // origin to it here would shift it against the graph that the moved offset places.
    delegate->PaintHorizontalGraph(points, baseLine, colors, blendMode, Moved(offset));
}

void YOffsetDrawer::PaintHorizontalIntervalGraph(std::span<const YPointF> upper, std::span<const YPointF> lower,
                                                 const uint32_t& color, int32_t blendMode, YPoint offset)
{
    const uint32_t colorCopy = color;
    delegate->PaintHorizontalIntervalGraph(upper, lower, colorCopy, blendMode, Moved(offset));
}

void YOffsetDrawer::SetPixel(YPoint point, const uint32_t& color)
{
    const uint32_t colorCopy = color;
    delegate->SetPixel(Moved(point), colorCopy);
}

} // namespace corvale

#pragma once

#include "gui/drawing/YDrawer.h"

namespace corvale
{

// Draws into a part of another drawer as if that part started at (0, 0): adds its origin to the
// coordinates of every operation and passes it on to its delegate, which must outlive it. Built on
// the painter's stack for one painting call; the style questions go to the delegate.
class YOffsetDrawer : public YDrawer
{
public:
    // width and height 0: the size follows the delegate's size less the origin.
    YOffsetDrawer(YDrawer& delegateDrawer, YPoint offset, int32_t width = 0, int32_t height = 0) noexcept;

    using YDrawer::AlignedTextOut;
    using YDrawer::AlphaMask;
    using YDrawer::BitBlt;
    using YDrawer::StretchBlt;

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    YRect& GetClipRect(YRect& rect) override;
    void SetClipRect(const YRect& rect) override;
    void PatBlt(const YRect& destination, YBitmap& bitmap, const YRect& patternArea, uint8_t alpha,
                int32_t blendMode) override;
    // The caller's rectangle comes back moved by the origin; the delegate cuts a copy.
    void BitBlt(YRect& destination, YBitmap& bitmap, YPoint source, uint8_t alpha, int32_t blendMode) override;
    void AlphaMask(YRect& destination, YAlphaMask& mask, YPoint source, const uint32_t& color,
                   int32_t blendMode) override;
    void StretchBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                    int32_t blendMode) override;
    void StretchBlt(const YRectF& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                    int32_t blendMode) override;
    void StretchBltH(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                     int32_t blendMode) override;
    void StretchBltV(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                     int32_t blendMode) override;
    void RotatedBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, float angle, uint8_t alpha,
                    int32_t blendMode) override;
    void StretchBltArc(const YRect& destination, YBitmap& bitmap, const YRect& source, double startAngle,
                       double endAngle, uint8_t alpha, int32_t blendMode) override;
    // Passed on unchanged: the non-virtual text entry has already moved the rectangle.
    int32_t AlignedTextOut(YFont& font, const YRect& rect, const YString& text, int32_t flags, const uint32_t& color,
                           int32_t blendMode) override;
    void LineTo(YPoint point, const YPen& pen) override;
    void Line(YPoint from, YPoint to, const YPen& pen) override;
    void LineToF(YPointF point, const YPen& pen) override;
    void LineToF(YPointF from, YPointF to, const YPen& pen) override;
    void EndLineTo() override;
    void Rectangle(const YRect& rect, const uint32_t& color, int32_t blendMode) override;
    void FillRectangle(const YRect& rect, const uint32_t& color, int32_t blendMode) override;
    void FillRectangleGradient(const YRect& rect, const uint32_t& first, const uint32_t& second, int32_t direction,
                               int32_t blendMode) override;
    void RoundRectangle(const YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode) override;
    void FillRoundRectangle(YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode) override;
    void Circle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode) override;
    void FillCircle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode) override;
    void FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t& color, int32_t blendMode) override;
    // Point lists pass unchanged; only the offset argument is moved.
    void PolyLine(std::span<const YPoint> points, const YPen& pen, YPoint offset) override;
    void PolyLineF(std::span<const YPointF> points, const YPen& pen, YPoint offset) override;
    void FillPolygon(std::span<const YPoint> points, const uint32_t& color, int32_t blendMode,
                     YPoint offset) override;
    void FillPolygon(std::span<const YPointF> points, const uint32_t& color, int32_t blendMode,
                     YPoint offset) override;
    void PaintHorizontalPolyLine(std::span<const YPointF> points, const YPen& pen, YPoint offset) override;
    void PaintHorizontalGraph(std::span<const YPointF> points, int32_t baseLine, const YColorSource& colors,
                              int32_t blendMode, YPoint offset) override;
    void PaintHorizontalIntervalGraph(std::span<const YPointF> upper, std::span<const YPointF> lower,
                                      const uint32_t& color, int32_t blendMode, YPoint offset) override;
    void SetPixel(YPoint point, const uint32_t& color) override;

private:
    YRect Moved(const YRect& rect) const noexcept
    {
        return {rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
    }
    YPoint Moved(YPoint point) const noexcept { return {point.x + origin.x, point.y + origin.y}; }
    YPointF Moved(YPointF point) const noexcept { return {point.x + origin.x, point.y + origin.y}; }
};

} // namespace corvale

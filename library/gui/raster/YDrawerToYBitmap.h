#pragma once

#include "gui/drawing/YDrawer.h"

#include <cstdint>

namespace corvale
{

// The software back end of YDrawer: draws into a target YBitmap (the inherited target field, not
// owned) with no graphics hardware. Each drawing operation is a dispatcher: it returns at once for
// input that draws nothing (a blend mode outside 1 to 26, an empty source, no target), picks the
// worker of the mode, a member of the target bitmap, and calls it under a guard that keeps every
// exception inside the call. The workers clip copies of the caller's rectangles, so a caller's
// rectangle never changes. A drawer without a target answers size 0 and an empty clip rectangle.
// The style queries are YDrawer's (the delegate's, or the paint context's). Thread of the painter;
// no locks, no allocation.
class YDrawerToYBitmap : public YDrawer
{
public:
    YDrawerToYBitmap() noexcept = default;
    explicit YDrawerToYBitmap(YBitmap* bitmap) noexcept { target = bitmap; }
    ~YDrawerToYBitmap() override;

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    YRect& GetClipRect(YRect& rect) override;
    // Replaces the target's clip rectangle with the rectangle clamped to the bitmap; the corners
    // are not ordered, so an inverted rectangle gives an empty clip.
    void SetClipRect(const YRect& rect) override;

    void PatBlt(const YRect& destination, YBitmap& bitmap, const YRect& patternArea, uint8_t alpha,
                int32_t blendMode) override;
    void BitBlt(YRect& destination, YBitmap& bitmap, YPoint source, uint8_t alpha,
                int32_t blendMode) override;
    void AlphaMask(YRect& destination, YAlphaMask& mask, YPoint source, const uint32_t& color,
                   int32_t blendMode) override;
    using YDrawer::AlphaMask;
    using YDrawer::BitBlt;
    using YDrawer::StretchBlt;
    void StretchBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                    int32_t blendMode) override;
    void StretchBltH(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                     int32_t blendMode) override;
    void StretchBltV(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                     int32_t blendMode) override;
    void RotatedBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, float angle,
                    uint8_t alpha, int32_t blendMode) override;
    void StretchBltArc(const YRect& destination, YBitmap& bitmap, const YRect& source, double startAngle,
                       double endAngle, uint8_t alpha, int32_t blendMode) override;
    // Answers 1 when the text was handed to a worker, 0 when nothing could be drawn.
    int32_t AlignedTextOut(YFont& font, const YRect& rect, const YString& text, int32_t flags,
                           const uint32_t& color, int32_t blendMode) override;
    using YDrawer::AlignedTextOut;
    // Line runs: the first LineTo or LineToF of a run only stores its point; each later one draws
    // from the current point of its kind (held by the target bitmap) and moves it. Every call
    // counts; EndLineTo ends the run.
    void LineTo(YPoint point, const YPen& pen) override;
    void Line(YPoint from, YPoint to, const YPen& pen) override;
    void LineToF(YPointF point, const YPen& pen) override;
    void LineToF(YPointF from, YPointF to, const YPen& pen) override;
    void EndLineTo() override;
    void Rectangle(const YRect& rect, const uint32_t& color, int32_t blendMode) override;
    void FillRectangle(const YRect& rect, const uint32_t& color, int32_t blendMode) override;
    void FillRectangleGradient(const YRect& rect, const uint32_t& first, const uint32_t& second,
                               int32_t direction, int32_t blendMode) override;
    void RoundRectangle(const YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode) override;
    void FillRoundRectangle(YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode) override;
    void Circle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode) override;
    void FillCircle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode) override;
    void FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t& color, int32_t blendMode) override;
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

    // Calls of LineTo and the one-point LineToF since the run was last ended.
    int32_t GetLineRunCount() const noexcept { return lineRunCount; }

private:
    // Whether a stretch of the source rectangle to the destination keeps its size (and reads
    // another bitmap than the target, inside its bounds).
    bool IsUnscaledBlit(const YRect& destination, const YBitmap& bitmap, const YRect& source) const noexcept;

    int32_t lineRunCount = 0;
};

} // namespace corvale

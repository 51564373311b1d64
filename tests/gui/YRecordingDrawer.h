/*
 * Stands in for a drawing back-end and turns the drawing operations it overrides into lines of
 * text, so that a test can compare what was drawn, and in which order, without any pixels. The
 * text helpers format rectangles, points and colours, and the overrides append one line per call
 * to a shared list. The clip rectangle is the other shared state: setting it is itself recorded,
 * and later bitmap and mask blits cut their destination by it. Arguments missing from a line, such
 * as blend modes, cannot be checked through it, which is why derived recorders override some
 * operations again.
 */
#pragma once

#include "gui/drawing/YDrawer.h"

#include <string>
#include <vector>

namespace corvale::test
{

inline std::string RectText(const YRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

inline std::string PointText(YPoint p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// Eight upper-case hex digits with leading zeros, so 0xFF00 gives "0000FF00". The fixed width
// keeps a colour readable when it follows another number without a separator.
inline std::string ColorText(uint32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", c);
    return text;
}

// A drawer that records every drawing operation as a line of text, with a size and a clip
// rectangle of its own. BitBlt and AlphaMask cut the destination to the clip, like a back-end.
class YRecordingDrawer : public YDrawer
{
public:
    using YDrawer::AlignedTextOut;
    using YDrawer::AlphaMask;
    using YDrawer::BitBlt;
    using YDrawer::StretchBlt;

    // Right and bottom are inclusive, hence the minus one: the default 100 by 50 drawer starts
    // with the clip (0,0,99,49).
    YRecordingDrawer(int32_t w = 100, int32_t h = 50) : width(w), height(h), clip{0, 0, w - 1, h - 1} {}

    // In call order, and never cleared here: a test that checks one step on its own has to empty
    // the list before it.
    std::vector<std::string> calls;
    int32_t width;
    int32_t height;
    YRect clip;

    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    YRect& GetClipRect(YRect& rect) override { return rect = clip; }
    void SetClipRect(const YRect& rect) override
    {
        // Stored as given, without cutting it to width and height, so a clip larger than the
        // drawer stays larger.
        clip = rect;
        calls.push_back("SetClipRect" + RectText(rect));
    }
    void PatBlt(const YRect& d, YBitmap&, const YRect& s, uint8_t, int32_t) override
    {
        calls.push_back("PatBlt" + RectText(d) + RectText(s));
    }
    void BitBlt(YRect& d, YBitmap&, YPoint s, uint8_t, int32_t) override
    {
        // Recorded before the cut, so the line shows the rectangle the caller asked for, while the
        // caller gets the cut one back in d. With the clip (0,0,99,49), a destination
        // (-5,10,120,30) is recorded like that and returned as (0,10,99,30). One wholly to the
        // right, such as (120,0,130,10), comes back with left 120 beyond right 99, which means
        // empty.
        calls.push_back("BitBlt" + RectText(d) + PointText(s));
        d.left = std::max(d.left, clip.left);
        d.top = std::max(d.top, clip.top);
        d.right = std::min(d.right, clip.right);
        d.bottom = std::min(d.bottom, clip.bottom);
    }
    void AlphaMask(YRect& d, YAlphaMask&, YPoint s, const uint32_t& c, int32_t) override
    {
        calls.push_back("AlphaMask" + RectText(d) + PointText(s) + ColorText(c));
        d.right = std::min(d.right, clip.right);
    }
    void StretchBlt(const YRect& d, YBitmap&, const YRect& s, uint8_t, int32_t) override
    {
        calls.push_back("StretchBlt" + RectText(d) + RectText(s));
    }
    void StretchBltH(const YRect& d, YBitmap&, const YRect& s, uint8_t, int32_t) override
    {
        calls.push_back("StretchBltH" + RectText(d) + RectText(s));
    }
    void StretchBltV(const YRect& d, YBitmap&, const YRect& s, uint8_t, int32_t) override
    {
        calls.push_back("StretchBltV" + RectText(d) + RectText(s));
    }
    void RotatedBlt(const YRect& d, YBitmap&, const YRect&, float, uint8_t, int32_t) override
    {
        calls.push_back("RotatedBlt" + RectText(d));
    }
    void StretchBltArc(const YRect& d, YBitmap&, const YRect&, double, double, uint8_t, int32_t) override
    {
        calls.push_back("StretchBltArc" + RectText(d));
    }
    int32_t AlignedTextOut(YFont&, const YRect& r, const YString&, int32_t flags, const uint32_t& c, int32_t) override
    {
        // The characters are not part of the line: two texts with the same rectangle, colour and
        // flags look alike here.
        calls.push_back("Text" + RectText(r) + ColorText(c) + "/" + std::to_string(flags));
        // A fixed result whatever the text, so code that uses the returned value behaves the same
        // in each run.
        return 7;
    }
    void LineTo(YPoint p, const YPen&) override { calls.push_back("LineTo" + PointText(p)); }
    void Line(YPoint a, YPoint b, const YPen&) override { calls.push_back("Line" + PointText(a) + PointText(b)); }
    void LineToF(YPointF, const YPen&) override { calls.push_back("LineToF"); }
    // The suffix tells this two-point overload from the one above; neither records its
    // coordinates.
    void LineToF(YPointF, YPointF, const YPen&) override { calls.push_back("LineToF2"); }
    void EndLineTo() override { calls.push_back("EndLineTo"); }
    void Rectangle(const YRect& r, const uint32_t& c, int32_t) override
    {
        calls.push_back("Rectangle" + RectText(r) + ColorText(c));
    }
    void FillRectangle(const YRect& r, const uint32_t& c, int32_t) override
    {
        calls.push_back("Fill" + RectText(r) + ColorText(c));
    }
    void FillRectangleGradient(const YRect& r, const uint32_t& a, const uint32_t& b, int32_t dir, int32_t) override
    {
        calls.push_back("Gradient" + RectText(r) + ColorText(a) + ColorText(b) + "/" + std::to_string(dir));
    }
    void RoundRectangle(const YRect& r, int32_t radius, const uint32_t& c, int32_t) override
    {
        // Radius and colour follow each other without a separator: radius 4 with 0xFF000000 ends
        // in "4FF000000", where the last eight digits are the colour.
        calls.push_back("RoundRectangle" + RectText(r) + std::to_string(radius) + ColorText(c));
    }
    void FillRoundRectangle(YRect& r, int32_t radius, const uint32_t& c, int32_t) override
    {
        calls.push_back("FillRoundRectangle" + RectText(r) + std::to_string(radius) + ColorText(c));
    }
    void Circle(YPoint p, int32_t r, const uint32_t&, int32_t) override
    {
        calls.push_back("Circle" + PointText(p) + std::to_string(r));
    }
    void FillCircle(YPoint p, int32_t r, const uint32_t&, int32_t) override
    {
        calls.push_back("FillCircle" + PointText(p) + std::to_string(r));
    }
    void FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t&, int32_t) override
    {
        calls.push_back("FillTriangle" + PointText(a) + PointText(b) + PointText(c));
    }
    void PolyLine(std::span<const YPoint> points, const YPen& pen, YPoint offset) override
    {
        std::string text = "PolyLine";
        for (YPoint p : points)
            text += PointText(p);
        // The offset is written apart and not added to the points: (0,0) and (5,5) with pen width
        // 2 and offset (1,1) give "PolyLine(0,0)(5,5)w2+(1,1)".
        calls.push_back(text + "w" + std::to_string(pen.width) + "+" + PointText(offset));
    }
    void PolyLineF(std::span<const YPointF>, const YPen&, YPoint offset) override
    {
        calls.push_back("PolyLineF+" + PointText(offset));
    }
    void FillPolygon(std::span<const YPoint> points, const uint32_t& c, int32_t, YPoint offset) override
    {
        std::string text = "FillPolygon";
        for (YPoint p : points)
            text += PointText(p);
        calls.push_back(text + ColorText(c) + "+" + PointText(offset));
    }
    void FillPolygon(std::span<const YPointF> points, const uint32_t&, int32_t, YPoint offset) override
    {
        // The floating-point overload records the number of points instead of their coordinates,
        // which avoids comparing rounded values as text.
        calls.push_back("FillPolygonF" + std::to_string(points.size()) + "+" + PointText(offset));
    }
    void PaintHorizontalPolyLine(std::span<const YPointF>, const YPen&, YPoint offset) override
    {
        calls.push_back("HorizontalPolyLine+" + PointText(offset));
    }
    void PaintHorizontalGraph(std::span<const YPointF>, int32_t base, const YColorSource&, int32_t,
                              YPoint offset) override
    {
        calls.push_back("HorizontalGraph" + std::to_string(base) + "+" + PointText(offset));
    }
    void PaintHorizontalIntervalGraph(std::span<const YPointF>, std::span<const YPointF>, const uint32_t&, int32_t,
                                      YPoint offset) override
    {
        calls.push_back("IntervalGraph+" + PointText(offset));
    }
    void SetPixel(YPoint p, const uint32_t& c) override { calls.push_back("SetPixel" + PointText(p) + ColorText(c)); }
};

} // namespace corvale::test

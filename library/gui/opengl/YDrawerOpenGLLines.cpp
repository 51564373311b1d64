/*
 * Draws text, lines and rectangles through OpenGL in immediate mode, except that glyphs are handed
 * to AlphaMask. A run stretches over several calls: the first single-point LineTo or LineToF opens
 * a strip, later ones extend it and EndLineTo closes it, with runCount telling whether one is
 * open. GL accepts little besides vertices and colours inside an open strip, so a run has to be
 * ended before the other drawing methods are called.
 */
#include "gui/opengl/YDrawerOpenGL.h"

#include "core/YErrorReporting.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "platform/x11/GLFunctions.h"

#include <utility>

namespace corvale
{

using platform::GL;
namespace gl = platform::gl;

namespace
{

// Swaps the edges of each axis independently: left 10, top 5, right 2, bottom 8 becomes 2, 5, 10,
// 8.
YRect LinesNormalized(const YRect& rect)
{
    YRect result = rect;
    if (result.right < result.left)
        std::swap(result.left, result.right);
    if (result.bottom < result.top)
        std::swap(result.top, result.bottom);
    return result;
}

} // namespace

// Returns 0 when the font has no face and 1 once the layout has run out of glyphs, even if none of
// them had a mask to draw.
int32_t YDrawerOpenGL::AlignedTextOut(YFont& font, const YRect& rect, const YString& text, int32_t flags,
                                      const uint32_t& color, int32_t blendMode)
{
    return GuardedCall("YDrawerOpenGL::AlignedTextOut", int32_t(0), [&]() -> int32_t {
        if (font.GetFace() == nullptr)
            return 0;
        const YString copy = text;
        YTextSource source(copy, &font);
        YTextLayout layout;
        // Just the low 8 bits of flags reach the layout: 0x104 arrives as 4.
        layout.Start(rect, source, int32_t(uint8_t(flags)));
        YTextGlyph glyph;
        while (layout.NextGlyph(glyph))
        {
            if (glyph.mask == nullptr)
                continue;
            // Right and bottom are inclusive, hence the -1: a mask 10 wide at x 5 covers 5 to 14.
            YRect destination{glyph.glyphX, glyph.glyphY, glyph.glyphX + glyph.mask->GetWidth() - 1,
                              glyph.glyphY + glyph.mask->GetHeight() - 1};
            const uint32_t glyphColor = color;
            AlphaMask(destination, *glyph.mask, YPoint{0, 0}, glyphColor, blendMode);
        }
        return 1;
    });
}

// Prepares GL for one more vertex, which the caller must send straight after. Width and blend mode
// come from the first point's pen, since GL does not let them change between Begin and End; a
// later pen can change just the colour.
void YDrawerOpenGL::StartRunPoint(const YPen& pen)
{
    if (runCount == 0)
    {
        ApplyPendingClip();
        SetColor(pen.color);
        ApplyBlendMode(pen.blendMode);
        GL().LineWidth(float(pen.width));
        GL().Begin(gl::kLineStrip);
    }
    else
        SetColor(pen.color);
    ++runCount;
}

void YDrawerOpenGL::LineTo(YPoint point, const YPen& pen)
{
    GuardedCall("YDrawerOpenGL::LineTo", [&] {
        StartRunPoint(pen);
        GL().Vertex2i(point.x, point.y);
    });
}

void YDrawerOpenGL::LineToF(YPointF point, const YPen& pen)
{
    GuardedCall("YDrawerOpenGL::LineToF", [&] {
        StartRunPoint(pen);
        GL().Vertex2f(float(point.x), float(point.y));
    });
}

void YDrawerOpenGL::EndLineTo()
{
    GuardedCall("YDrawerOpenGL::EndLineTo", [&] {
        if (runCount == 0)
            return; // no run is open: nothing to end
        // Back to 0, so that the next point opens a new strip with its own pen width and blend
        // mode.
        runCount = 0;
        GL().End();
    });
}

namespace
{

void LinesVertex(YPoint point) { GL().Vertex2i(point.x, point.y); }
void LinesVertex(YPointF point) { GL().Vertex2f(float(point.x), float(point.y)); }

// One line of its own, outside any run.
template <typename Point>
void LinesSegment(YDrawerOpenGL& drawer, const char* logName, Point from, Point to, const YPen& pen)
{
    GuardedCall(logName, [&] {
        drawer.ApplyPendingClip();
        YDrawerOpenGL::SetColor(pen.color);
        YDrawerOpenGL::ApplyBlendMode(pen.blendMode);
        GL().LineWidth(float(pen.width));
        GL().Begin(gl::kLines);
        LinesVertex(from);
        LinesVertex(to);
        GL().End();
    });
}

} // namespace

void YDrawerOpenGL::Line(YPoint from, YPoint to, const YPen& pen)
{
    LinesSegment(*this, "YDrawerOpenGL::Line", from, to, pen);
}

void YDrawerOpenGL::LineToF(YPointF from, YPointF to, const YPen& pen)
{
    LinesSegment(*this, "YDrawerOpenGL::LineToF", from, to, pen);
}

void YDrawerOpenGL::Rectangle(const YRect& rect, const uint32_t& color, int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::Rectangle", [&] {
        ApplyPendingClip();
        SetColor(color);
        ApplyBlendMode(blendMode);
        // The interface passes the rectangle as const: it is normalised in a copy.
        const YRect r = LinesNormalized(rect);
        const platform::GLFunctions& gl = GL();
        gl.LineWidth(1.0f);
        gl.Begin(gl::kLineLoop);
        gl.Vertex2i(r.left, r.top);
        gl.Vertex2i(r.right, r.top);
        gl.Vertex2i(r.right, r.bottom);
        gl.Vertex2i(r.left, r.bottom);
        gl.End();
    });
}

void YDrawerOpenGL::FillRectangle(const YRect& rect, const uint32_t& color, int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::FillRectangle", [&] {
        ApplyPendingClip();
        SetColor(color);
        ApplyBlendMode(blendMode);
        const YRect r = LinesNormalized(rect);
        const platform::GLFunctions& gl = GL();
        gl.Begin(gl::kQuads);
        // Half a unit is added on every side, so that the inclusive edges are covered in full:
        // left and right both 2 give a quad from 1.5 to 2.5.
        gl.Vertex2f(float(r.left - 0.5), float(r.top - 0.5));
        gl.Vertex2f(float(r.right + 0.5), float(r.top - 0.5));
        gl.Vertex2f(float(r.right + 0.5), float(r.bottom + 0.5));
        gl.Vertex2f(float(r.left - 0.5), float(r.bottom + 0.5));
        gl.End();
    });
}

void YDrawerOpenGL::FillRectangleGradient(const YRect& rect, const uint32_t& first, const uint32_t& second,
                                          int32_t direction, int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::FillRectangleGradient", [&] {
        // An inverted rectangle draws nothing here, whereas FillRectangle swaps its edges; equal
        // edges still give a quad one unit wide.
        if (rect.right < rect.left || rect.bottom < rect.top)
            return;
        ApplyPendingClip();
        ApplyBlendMode(blendMode);
        const platform::GLFunctions& gl = GL();
        const float l = float(rect.left - 0.5), t = float(rect.top - 0.5);
        const float r = float(rect.right + 0.5), b = float(rect.bottom + 0.5);
        gl.Begin(gl::kQuads);
        SetColor(first);
        // A colour holds for the vertices after it, so the corner order sets the direction: 1
        // blends from the left edge to the right, other values from top to bottom.
        if (direction == 1)
        {
            gl.Vertex2f(l, t);
            gl.Vertex2f(l, b);
            SetColor(second);
            gl.Vertex2f(r, b);
            gl.Vertex2f(r, t);
        }
        else
        {
            gl.Vertex2f(l, t);
            gl.Vertex2f(r, t);
            SetColor(second);
            gl.Vertex2f(r, b);
            gl.Vertex2f(l, b);
        }
        gl.End();
    });
}

} // namespace corvale

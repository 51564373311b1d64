/*
 * Draws triangles, polygons, polylines and filled graphs, either vertex by vertex or as vertex
 * arrays built in member buffers. Thick fractional lines consist of a solid strip with a strip on
 * either side whose alpha falls to 0, placed along the normals from ComputeLineNormals. The
 * buffers vertices, vertices2, colors, normals and arcA are scratch space shared between calls. GL
 * reads them during DrawArrays, so a buffer may be refilled after a draw, but its pointer must be
 * set again if it was resized.
 */
#include "gui/opengl/YDrawerOpenGL.h"

#include "core/YErrorReporting.h"
#include "platform/x11/GLFunctions.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

using platform::GL;
namespace gl = platform::gl;

namespace
{

void PolygonsVertex(YPoint point, YPoint offset) { GL().Vertex2i(point.x + offset.x, point.y + offset.y); }

void PolygonsVertex(YPointF point, YPoint offset)
{
    GL().Vertex2f(float(point.x + offset.x), float(point.y + offset.y));
}

struct PolygonsVector
{
    double x, y;
};

// The unit vector from p to q, or zero for equal points.
PolygonsVector PolygonsUnit(YPoint p, YPoint q)
{
    // Widened before the subtraction, so that coordinates far apart cannot overflow an integer.
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Dividing by 0 would give NaN; with a zero vector the side simply adds nothing to the corner
    // shifts in FillTriangle.
    if (length == 0.0)
        return {0.0, 0.0};
    return {dx / length, dy / length};
}

} // namespace

// Grows the triangle by about half a unit, so that its edges cover the border pixels. Each corner
// moves by half the sum of the two unit vectors that point into it along its sides, which works
// for either winding.
void YDrawerOpenGL::FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t& color, int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::FillTriangle", [&] {
        ApplyPendingClip();
        SetColor(color);
        ApplyBlendMode(blendMode);
        const PolygonsVector ab = PolygonsUnit(a, b), bc = PolygonsUnit(b, c), ca = PolygonsUnit(c, a);
        const platform::GLFunctions& gl = GL();
        gl.Begin(gl::kTriangles);
        // With a (0,0), b (4,0) and c (0,4), ab is (1,0) and ca is (0,-1), so this corner moves to
        // (-0.5,-0.5).
        gl.Vertex2f(float(a.x + 0.5 * (ca.x - ab.x)), float(a.y + 0.5 * (ca.y - ab.y)));
        gl.Vertex2f(float(b.x + 0.5 * (ab.x - bc.x)), float(b.y + 0.5 * (ab.y - bc.y)));
        gl.Vertex2f(float(c.x + 0.5 * (bc.x - ca.x)), float(c.y + 0.5 * (bc.y - ca.y)));
        gl.End();
    });
}

void YDrawerOpenGL::PolyLine(std::span<const YPoint> points, const YPen& pen, YPoint offset)
{
    GuardedCall("YDrawerOpenGL::PolyLine", [&] {
        // Two points make a line, as in the software drawer.
        if (points.size() < 2)
            return;
        ApplyPendingClip();
        SetColor(pen.color);
        ApplyBlendMode(pen.blendMode);
        const platform::GLFunctions& gl = GL();
        gl.LineWidth(float(pen.width));
        // The strip stays open: the last point is not joined to the first.
        gl.Begin(gl::kLineStrip);
        for (const YPoint& p : points)
            gl.Vertex2i(p.x + offset.x, p.y + offset.y);
        gl.End();
    });
}

// Leaves one normal per point in normals, as x and y side by side, with length scale. Each
// segment's normal is first stored at its end point, then inner points are averaged with the
// segment that follows; the last point keeps its own segment's normal. The contents of arcA are
// lost, so an arc from ComputeQuarterArc does not survive this call.
void YDrawerOpenGL::ComputeLineNormals(std::span<const YPointF> points, double scale)
{
    const size_t n = points.size();
    normals.resize(n * 2);
    // The first point copies from the second further down, which needs at least two points.
    if (n < 2)
    {
        std::fill(normals.begin(), normals.end(), 0.0);
        return;
    }
    for (size_t i = 1; i < n; ++i)
    {
        double x = points[i].x - points[i - 1].x;
        double y = points[i].y - points[i - 1].y;
        // The lower bound keeps repeated points from dividing by 0: their length becomes 1e-5 and
        // their normal stays (0,0).
        const double length = std::sqrt(std::max(x * x + y * y, 1e-10));
        x /= length;
        y /= length;
        // Turned by 90 degrees: a segment running to the right has its normal pointing down.
        normals[2 * i] = -y;
        normals[2 * i + 1] = x;
    }
    // No segment ends at the first point, so it borrows the normal of the segment that starts
    // there.
    normals[0] = normals[2];
    normals[1] = normals[3];
    // Inner points take the sum of both segments' normals unless the line nearly reverses there;
    // the sums are built from the unchanged values.
    std::vector<double>& sums = arcA;
    // Starting from a copy means that a point failing the test below keeps the normal of its
    // incoming segment.
    sums.assign(normals.begin(), normals.end());
    for (size_t i = 1; i + 1 < n; ++i)
    {
        const double sx = normals[2 * i] + normals[2 * i + 2];
        const double sy = normals[2 * i + 1] + normals[2 * i + 3];
        // A line going right and then down has normals (0,1) and (-1,0); the sum (-1,1) passes and
        // becomes about (-0.71,0.71). Going right and then straight back gives (0,1) and (0,-1),
        // whose sum is 0 and has no direction to use.
        if (std::fabs(sx) + std::fabs(sy) > 0.5)
        {
            sums[2 * i] = sx;
            sums[2 * i + 1] = sy;
        }
    }
    // The sums are brought back to length 1, so a band is not widened at its bends to make up for
    // the angle.
    for (size_t i = 1; i + 1 < n; ++i)
    {
        const double x = sums[2 * i], y = sums[2 * i + 1];
        const double length = std::sqrt(std::max(x * x + y * y, 1e-10));
        normals[2 * i] = x / length;
        normals[2 * i + 1] = y / length;
    }
    if (std::fabs(scale - 1.0) >= 1e-10)
        for (double& value : normals)
            value *= scale;
}

void YDrawerOpenGL::PolyLineF(std::span<const YPointF> points, const YPen& pen, YPoint offset)
{
    GuardedCall("YDrawerOpenGL::PolyLineF", [&] {
        if (points.size() < 2)
            return;
        ApplyPendingClip();
        const platform::GLFunctions& gl = GL();
        const int32_t n = int32_t(points.size());
        // DrawBand must not get a width of 1: its h would be 0, and it divides by h.
        if (pen.width <= 1)
        {
            SetColor(pen.color);
            ApplyBlendMode(pen.blendMode);
            gl.LineWidth(float(pen.width));
            vertices.resize(size_t(n) * 2);
            for (int32_t i = 0; i < n; ++i)
            {
                vertices[size_t(2 * i)] = float(points[size_t(i)].x + offset.x);
                vertices[size_t(2 * i + 1)] = float(points[size_t(i)].y + offset.y);
            }
            // The address is taken after the resize, which may move the buffer.
            gl.VertexPointer(2, gl::kFloat, 0, vertices.data());
            gl.DrawArrays(gl::kLineStrip, 0, n);
            return;
        }
        DrawBand(points, pen, offset);
    });
}

// Draws a thick line as three strips: a fading rim on either side and the solid core between them.
// The caller must have applied the clip and made sure of at least two points and a width above 1.
void YDrawerOpenGL::DrawBand(std::span<const YPointF> points, const YPen& pen, YPoint offset)
{
    const platform::GLFunctions& gl = GL();
    const int32_t n = int32_t(points.size());
    ApplyBlendMode(pen.blendMode);
    const double w = pen.width;
    // The core reaches h to either side, and the normals are scaled to that length.
    const double h = w / 2.0 - 0.5;
    ComputeLineNormals(points, h);
    // In units of h, k is the outer end of the rim, one pixel beyond the core. Width 3 gives h 1
    // and k 2; width 2 gives h 0.5 and k 3, which is 1.5 pixels from the line.
    const double k = (w / 2.0 + 0.5) / h;
    const uint32_t opaque = ToArrayColor(pen.color);
    // Clearing the top byte sets alpha to 0 and keeps the colour, so the rim fades without
    // shifting towards black.
    const uint32_t transparent = opaque & 0x00FFFFFFu;
    colors.resize(size_t(n) * 2);
    for (int32_t i = 0; i < n; ++i)
    {
        colors[size_t(2 * i)] = transparent;
        colors[size_t(2 * i + 1)] = opaque;
    }
    vertices.resize(size_t(n) * 4);
    // Writes two vertices per point, the outer one first, matching the transparent and opaque
    // pairs in colors. The factors count in normals, so 1.0 is the edge of the core.
    auto fill = [&](double outer, double inner) {
        for (int32_t i = 0; i < n; ++i)
        {
            const double qx = points[size_t(i)].x + offset.x, qy = points[size_t(i)].y + offset.y;
            const double nx = normals[size_t(2 * i)], ny = normals[size_t(2 * i + 1)];
            vertices[size_t(4 * i)] = float(qx + outer * nx);
            vertices[size_t(4 * i + 1)] = float(qy + outer * ny);
            vertices[size_t(4 * i + 2)] = float(qx + inner * nx);
            vertices[size_t(4 * i + 3)] = float(qy + inner * ny);
        }
    };
    gl.EnableClientState(gl::kColorArray);
    fill(k, 1.0);
    gl.VertexPointer(2, gl::kFloat, 0, vertices.data());
    gl.ColorPointer(4, gl::kUnsignedByte, 0, colors.data());
    gl.DrawArrays(gl::kTriangleStrip, 0, 2 * n);
    // The negative factors mirror the rim to the other side. The pointers set above still hold,
    // because fill overwrites vertices in place.
    fill(-k, -1.0);
    gl.DrawArrays(gl::kTriangleStrip, 0, 2 * n);
    // The current colour is undefined after drawing with a colour array, so the array goes off
    // first and the pen's colour is set again for the core.
    gl.DisableClientState(gl::kColorArray);
    SetColor(pen.color);
    fill(1.0, -1.0);
    gl.DrawArrays(gl::kTriangleStrip, 0, 2 * n);
}

template <typename Point>
void YDrawerOpenGL::FillPolygonPoints(std::span<const Point> points, uint32_t color, int32_t blendMode, YPoint offset)
{
    GuardedCall("YDrawerOpenGL::FillPolygon", [&] {
        // Three points make a triangle, as in the software drawer.
        if (points.size() < 3)
            return;
        ApplyPendingClip();
        SetColor(color);
        ApplyBlendMode(blendMode);
        // The points have to outline a convex shape, the only kind that GL is bound to fill
        // correctly in this mode.
        GL().Begin(gl::kPolygon);
        for (const Point& p : points)
            PolygonsVertex(p, offset);
        GL().End();
    });
}

void YDrawerOpenGL::FillPolygon(std::span<const YPoint> points, const uint32_t& color, int32_t blendMode,
                                YPoint offset)
{
    FillPolygonPoints(points, color, blendMode, offset);
}

void YDrawerOpenGL::FillPolygon(std::span<const YPointF> points, const uint32_t& color, int32_t blendMode,
                                YPoint offset)
{
    FillPolygonPoints(points, color, blendMode, offset);
}

// Draws a line whose points run from left to right, as a vertical span from top to bottom at each
// point. Spans are first widened where the line is steep, then both edges get a fading rim, and
// the solid part is drawn last.
void YDrawerOpenGL::PaintHorizontalPolyLine(std::span<const YPointF> points, const YPen& pen, YPoint offset)
{
    GuardedCall("YDrawerOpenGL::PaintHorizontalPolyLine", [&] {
        if (points.size() < 2)
            return;
        if (pen.width <= 1)
        {
            PolyLineF(points, pen, offset);
            return;
        }
        ApplyPendingClip();
        SetColor(pen.color);
        ApplyBlendMode(pen.blendMode);
        const platform::GLFunctions& gl = GL();
        const int32_t n = int32_t(points.size());
        // Half the height of the solid part: width 3 gives 1, so a point at y 10 spans 9 to 11.
        const float h = float(pen.width) * 0.5f - 0.5f;
        vertices.resize(size_t(n) * 4);
        for (int32_t i = 0; i < n; ++i)
        {
            const float x = float(points[size_t(i)].x + offset.x);
            vertices[size_t(4 * i)] = x;
            vertices[size_t(4 * i + 1)] = float(points[size_t(i)].y + (double(offset.y) - h));
            vertices[size_t(4 * i + 2)] = x;
            vertices[size_t(4 * i + 3)] = float(points[size_t(i)].y + (double(offset.y) + h));
        }
        auto top = [&](int32_t i) -> float& { return vertices[size_t(4 * i + 1)]; };
        auto bottom = [&](int32_t i) -> float& { return vertices[size_t(4 * i + 3)]; };
        // A vertical span makes steep parts too thin, so neighbours take over each other's extent,
        // one point further per pass, in alternating directions. This suits points one pixel
        // apart, which is judged by the first pair alone. With width 3 and y values 10 and 20, the
        // spans 9 to 11 and 19 to 21 both end up as 9 to 21.
        if (points[1].x == points[0].x + 1)
            for (int32_t pass = 2; pass <= pen.width; ++pass)
            {
                // Walking backwards reads point i before it is changed, so an extent moves one
                // point to the right per pass and not along the whole line. The other branch walks
                // forwards for the same reason.
                if (pass % 2 == 0)
                    for (int32_t i = n - 2; i >= 0; --i)
                    {
                        top(i + 1) = std::min({top(i), bottom(i), top(i + 1)});
                        bottom(i + 1) = std::max({top(i), bottom(i), bottom(i + 1)});
                    }
                else
                    for (int32_t i = 0; i <= n - 2; ++i)
                    {
                        top(i) = std::min({top(i + 1), bottom(i + 1), top(i)});
                        bottom(i) = std::max({top(i + 1), bottom(i + 1), bottom(i)});
                    }
            }
        // Scale 1.0 makes the rim one pixel thick. The normals follow the original points, not the
        // widened spans.
        ComputeLineNormals(points, 1.0);
        const uint32_t opaque = ToArrayColor(pen.color);
        colors.resize(size_t(n) * 2);
        for (int32_t i = 0; i < n; ++i)
        {
            colors[size_t(2 * i)] = opaque;
            colors[size_t(2 * i + 1)] = opaque & 0x00FFFFFFu;
        }
        gl.EnableClientState(gl::kColorArray);
        // The rims get a buffer of their own, because vertices still holds the spans needed for
        // the solid part.
        vertices2.resize(size_t(n) * 4);
        for (int32_t i = 0; i < n; ++i)
        {
            const float x = vertices[size_t(4 * i)];
            vertices2[size_t(4 * i)] = x;
            vertices2[size_t(4 * i + 1)] = top(i);
            // With x rising the normals point down, so subtracting moves the transparent vertex
            // up, away from the line; the lower rim adds instead.
            vertices2[size_t(4 * i + 2)] = float(x - normals[size_t(2 * i)]);
            vertices2[size_t(4 * i + 3)] = float(top(i) - normals[size_t(2 * i + 1)]);
        }
        gl.VertexPointer(2, gl::kFloat, 0, vertices2.data());
        gl.ColorPointer(4, gl::kUnsignedByte, 0, colors.data());
        gl.DrawArrays(gl::kTriangleStrip, 0, 2 * n);
        for (int32_t i = 0; i < n; ++i)
        {
            const float x = vertices[size_t(4 * i)];
            vertices2[size_t(4 * i)] = x;
            vertices2[size_t(4 * i + 1)] = bottom(i);
            vertices2[size_t(4 * i + 2)] = float(x + normals[size_t(2 * i)]);
            vertices2[size_t(4 * i + 3)] = float(bottom(i) + normals[size_t(2 * i + 1)]);
        }
        gl.DrawArrays(gl::kTriangleStrip, 0, 2 * n);
        gl.DisableClientState(gl::kColorArray);
        SetColor(pen.color);
        // The pointer still refers to the rims in vertices2 and has to be put back to the spans.
        gl.VertexPointer(2, gl::kFloat, 0, vertices.data());
        gl.DrawArrays(gl::kTriangleStrip, 0, 2 * n);
    });
}

// Fills the area between a curve and a horizontal base line, with colours taken from source along
// the way. Each point gives a vertex on the curve and one straight below or above it on the base
// line, which is shifted by offset.y as well.
void YDrawerOpenGL::PaintHorizontalGraph(std::span<const YPointF> points, int32_t baseLine,
                                         const YColorSource& source, int32_t blendMode, YPoint offset)
{
    GuardedCall("YDrawerOpenGL::PaintHorizontalGraph", [&] {
        if (points.size() < 2)
            return;
        ApplyPendingClip();
        const platform::GLFunctions& gl = GL();
        uint32_t current = 0;
        source.GetCurrentColor(current, 0.0f);
        SetColor(current);
        ApplyBlendMode(blendMode);
        gl.EnableClientState(gl::kColorArray);
        const int32_t n = int32_t(points.size());
        vertices.resize(size_t(n) * 4);
        colors.resize(size_t(n) * 2);
        // Positions run from 0 to just short of 1: four points ask for 0, 0.25, 0.5 and 0.75.
        const float step = 1.0f / float(n);
        const bool separateBase = source.GetFlag();
        for (int32_t i = 0; i < n; ++i)
        {
            const float t = float(i) * step;
            const float x = float(points[size_t(i)].x + offset.x);
            vertices[size_t(4 * i)] = x;
            vertices[size_t(4 * i + 1)] = float(points[size_t(i)].y + offset.y);
            vertices[size_t(4 * i + 2)] = x;
            vertices[size_t(4 * i + 3)] = float(baseLine + offset.y);
            uint32_t color = 0;
            source.GetColorAt(color, t);
            colors[size_t(2 * i)] = ToArrayColor(color);
            // Without the flag the base line takes the curve's colour at the same position, so
            // that the fill is one colour from the curve down.
            if (separateBase)
                source.GetColorAt(color, t);
            colors[size_t(2 * i + 1)] = ToArrayColor(color);
        }
        gl.VertexPointer(2, gl::kFloat, 0, vertices.data());
        gl.ColorPointer(4, gl::kUnsignedByte, 0, colors.data());
        gl.DrawArrays(gl::kTriangleStrip, 0, 2 * n);
        gl.DisableClientState(gl::kColorArray);
    });
}

void YDrawerOpenGL::PaintHorizontalIntervalGraph(std::span<const YPointF> upper, std::span<const YPointF> lower,
                                                 const uint32_t& color, int32_t blendMode, YPoint offset)
{
    GuardedCall("YDrawerOpenGL::PaintHorizontalIntervalGraph", [&] {
        // Points are paired by index, so a shorter lower curve would be read past its end; surplus
        // lower points are ignored.
        if (upper.size() < 2 || lower.size() < upper.size())
            return;
        ApplyPendingClip();
        SetColor(color);
        ApplyBlendMode(blendMode);
        const int32_t n = int32_t(upper.size());
        vertices.resize(size_t(n) * 4);
        for (int32_t i = 0; i < n; ++i)
        {
            vertices[size_t(4 * i)] = float(upper[size_t(i)].x + offset.x);
            vertices[size_t(4 * i + 1)] = float(upper[size_t(i)].y + offset.y);
            vertices[size_t(4 * i + 2)] = float(lower[size_t(i)].x + offset.x);
            vertices[size_t(4 * i + 3)] = float(lower[size_t(i)].y + offset.y);
        }
        const platform::GLFunctions& gl = GL();
        gl.VertexPointer(2, gl::kFloat, 0, vertices.data());
        gl.DrawArrays(gl::kTriangleStrip, 0, 2 * n);
    });
}

} // namespace corvale

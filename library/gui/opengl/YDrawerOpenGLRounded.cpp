/*
 * Draws rounded rectangles and circles from a single quarter arc, mirrored into the four
 * quadrants. ComputeQuarterArc leaves the arc in arcA and arcB, which the callers read right away,
 * before anything else can overwrite them. Filled shapes with a radius up to kMaskSlots are
 * painted through alpha masks that are built on first use and kept per radius; larger ones are
 * sent as vertex arrays. Radii below 1 fall back to plain rectangles or one pixel.
 */
#include "gui/opengl/YDrawerOpenGL.h"

#include "core/YErrorReporting.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "platform/x11/GLFunctions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvale
{

using platform::GL;
namespace gl = platform::gl;

namespace
{

} // namespace

// Computes count points strictly inside a quarter circle; the callers add its two ends themselves.
// With fromCorner the values are distances from the corner of the enclosing square, otherwise from
// the centre. Along the arc arcA rises and arcB falls, so swapping the two walks it the other way.
void YDrawerOpenGL::ComputeQuarterArc(double radius, int32_t count, bool fromCorner)
{
    arcA.resize(size_t(std::max(count, 0)));
    arcB.resize(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
    {
        // Two points lie at 30 and 60 degrees. For radius 10 from the centre, arcA is 5 and 8.66
        // and arcB is 8.66 and 5.
        const double theta = (i + 1) * 1.5707963267948966 / (count + 1);
        const double s = std::sin(theta);
        const double c = std::cos(theta);
        if (fromCorner)
        {
            arcA[size_t(i)] = radius - radius * c;
            arcB[size_t(i)] = radius - radius * s;
        }
        else
        {
            arcA[size_t(i)] = radius * s;
            arcB[size_t(i)] = radius * c;
        }
    }
}

// Draws the outline as one closed loop. The rectangle must be in order and have room for two radii
// along each side, as neither is adjusted here.
void YDrawerOpenGL::RoundRectangle(const YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::RoundRectangle", [&] {
        if (radius < 1)
        {
            Rectangle(rect, color, blendMode);
            return;
        }
        ApplyPendingClip();
        SetColor(color);
        ApplyBlendMode(blendMode);
        const platform::GLFunctions& gl = GL();
        gl.LineWidth(1.0f);
        const int32_t r = radius;
        ComputeQuarterArc(r, r, true);
        const double l = rect.left, t = rect.top, rt = rect.right, b = rect.bottom;
        vertices.clear();
        auto add = [&](double x, double y) {
            vertices.push_back(float(x));
            vertices.push_back(float(y));
        };
        // The outline goes clockwise from the left end of the top edge. Exchanging arcA and arcB
        // from corner to corner keeps that direction.
        add(l + r, t);
        add(rt - r, t);
        for (int32_t i = 0; i < r; ++i)
            add(rt - arcB[size_t(i)], t + arcA[size_t(i)]);
        add(rt, t + r);
        add(rt, b - r);
        for (int32_t i = 0; i < r; ++i)
            add(rt - arcA[size_t(i)], b - arcB[size_t(i)]);
        add(rt - r, b);
        add(l + r, b);
        for (int32_t i = 0; i < r; ++i)
            add(l + arcB[size_t(i)], b - arcA[size_t(i)]);
        add(l, b - r);
        add(l, t + r);
        for (int32_t i = 0; i < r; ++i)
            add(l + arcA[size_t(i)], t + arcB[size_t(i)]);
        // Taken after the last push_back, since a growing vector may move its data.
        gl.VertexPointer(2, gl::kFloat, 0, vertices.data());
        // Four corners of r points and two ends for each of the four edges: radius 3 gives 20
        // vertices.
        gl.DrawArrays(gl::kLineLoop, 0, 4 * r + 8);
    });
}

void YDrawerOpenGL::FillRoundRectangle(YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::FillRoundRectangle", [&] {
        // The swaps act on the caller's rectangle, which stays in order after the call.
        if (rect.right < rect.left)
            std::swap(rect.left, rect.right);
        if (rect.bottom < rect.top)
            std::swap(rect.top, rect.bottom);
        const int32_t l = rect.left, t = rect.top, rt = rect.right, b = rect.bottom;
        const int32_t w = rt - l + 1, h = b - t + 1;
        // Leaves at least one pixel between opposite corners: 10 by 6 allows radius 2. Otherwise
        // the strips between the corners could come out inverted, and FillRectangle would swap and
        // fill them.
        const int32_t r = std::min(radius, (std::min(w, h) - 1) / 2);
        if (r < 1)
        {
            FillRectangle(rect, color, blendMode);
            return;
        }
        if (r <= kMaskSlots)
        {
            YAlphaMask& mask = cornerMasks[size_t(r - 1)];
            // A size of 0 marks a mask not built yet. It stores coverage and no colour, so one
            // mask serves every colour.
            if (mask.GetWidth() == 0 || mask.GetHeight() == 0)
            {
                // The square holds all four corners, r by r each. With radius 4 it is 8 by 8, and
                // the top right corner is read from (4,0).
                mask.SetSize(2 * r, 2 * r);
                mask.Fill(0);
                mask.FillRoundRectangle(YRect{0, 0, 2 * r - 1, 2 * r - 1}, r, 255);
            }
            YRect corner{l, t, l + r - 1, t + r - 1};
            uint32_t copy = color;
            AlphaMask(corner, mask, YPoint{0, 0}, copy, blendMode);
            corner = YRect{l, b - r + 1, l + r - 1, b};
            copy = color;
            AlphaMask(corner, mask, YPoint{0, r}, copy, blendMode);
            corner = YRect{rt - r + 1, t, rt, t + r - 1};
            copy = color;
            AlphaMask(corner, mask, YPoint{r, 0}, copy, blendMode);
            corner = YRect{rt - r + 1, b - r + 1, rt, b};
            copy = color;
            AlphaMask(corner, mask, YPoint{r, r}, copy, blendMode);
            // The three rectangles and the corners meet without overlapping; a translucent colour
            // would show darker or denser wherever pixels were blended twice.
            FillRectangle(YRect{l + r, t, rt - r, t + r - 1}, color, blendMode);
            FillRectangle(YRect{l + r, b - r + 1, rt - r, b}, color, blendMode);
            FillRectangle(YRect{l, t + r, rt, b - r}, color, blendMode);
            return;
        }
        ApplyPendingClip();
        SetColor(color);
        ApplyBlendMode(blendMode);
        ComputeQuarterArc(r, r, true);
        // The edges move out by half a unit, as in FillRectangle, to cover the border pixels.
        const double lx = l - 0.5, rx = rt + 0.5, ty = t - 0.5, by = b + 0.5;
        vertices.clear();
        auto add = [&](double x, double y) {
            vertices.push_back(float(x));
            vertices.push_back(float(y));
        };
        // The strip runs from left to right in pairs of a top and a bottom vertex with the same x.
        add(lx, ty + r);
        add(lx, by - r);
        for (int32_t i = 0; i < r; ++i)
        {
            add(lx + arcA[size_t(i)], ty + arcB[size_t(i)]);
            add(lx + arcA[size_t(i)], by - arcB[size_t(i)]);
        }
        // Here arcB gives the x distance: it falls, so x keeps rising towards the right edge.
        for (int32_t i = 0; i < r; ++i)
        {
            add(rx - arcB[size_t(i)], ty + arcA[size_t(i)]);
            add(rx - arcB[size_t(i)], by - arcA[size_t(i)]);
        }
        add(rx, ty + r);
        add(rx, by - r);
        const platform::GLFunctions& gl = GL();
        gl.VertexPointer(2, gl::kFloat, 0, vertices.data());
        // Two vertices at either end and 2r for each side: radius 20 gives 84.
        gl.DrawArrays(gl::kTriangleStrip, 0, 4 * r + 4);
    });
}

namespace
{

// The 4r + 4 points of a circle, clockwise from the top, from the arc arrays scaled by factor.
void RoundedCirclePoints(std::vector<float>& out, size_t start, size_t step, YPoint c, int32_t r, double radius,
                         const std::vector<double>& a, const std::vector<double>& b, double factor)
{
    // Counted in floats. A step of 4 with starts 0 and 2 interleaves two rings in one buffer,
    // which must already be large enough because points are written by index.
    size_t index = start;
    auto add = [&](double x, double y) {
        out[index] = float(x);
        out[index + 1] = float(y);
        index += step;
    };
    // The four axis points use radius directly while the arcs use factor, so factor times the
    // arc's own radius has to equal radius.
    add(c.x, c.y - radius);
    for (int32_t i = 0; i < r; ++i)
        add(c.x + a[size_t(i)] * factor, c.y - b[size_t(i)] * factor);
    add(c.x + radius, c.y);
    for (int32_t i = 0; i < r; ++i)
        add(c.x + b[size_t(i)] * factor, c.y + a[size_t(i)] * factor);
    add(c.x, c.y + radius);
    for (int32_t i = 0; i < r; ++i)
        add(c.x - a[size_t(i)] * factor, c.y + b[size_t(i)] * factor);
    add(c.x - radius, c.y);
    for (int32_t i = 0; i < r; ++i)
        add(c.x - b[size_t(i)] * factor, c.y - a[size_t(i)] * factor);
}

} // namespace

void YDrawerOpenGL::Circle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::Circle", [&] {
        if (radius < 1)
        {
            SetPixel(centre, color);
            return;
        }
        ApplyPendingClip();
        SetColor(color);
        ApplyBlendMode(blendMode);
        const platform::GLFunctions& gl = GL();
        gl.LineWidth(1.0f);
        ComputeQuarterArc(radius, radius, false);
        // Sized in advance, as RoundedCirclePoints does not grow the buffer: radius 5 needs 24
        // points, or 48 floats.
        vertices.assign(size_t(4 * radius + 4) * 2, 0.0f);
        RoundedCirclePoints(vertices, 0, 2, centre, radius, radius, arcA, arcB, 1.0);
        gl.VertexPointer(2, gl::kFloat, 0, vertices.data());
        gl.DrawArrays(gl::kLineLoop, 0, 4 * radius + 4);
    });
}

void YDrawerOpenGL::FillCircle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::FillCircle", [&] {
        if (radius < 1)
        {
            SetPixel(centre, color);
            return;
        }
        const int32_t r = radius;
        if (r <= kMaskSlots)
        {
            YAlphaMask& mask = discMasks[size_t(r - 1)];
            if (mask.GetWidth() == 0 || mask.GetHeight() == 0)
            {
                // An odd size gives the disc a middle pixel: radius 3 makes a 7 by 7 mask centred
                // on (3,3), matching the destination from centre - r to centre + r.
                mask.SetSize(2 * r + 1, 2 * r + 1);
                mask.Fill(0);
                mask.FillCircle(YPoint{r, r}, r, 255);
            }
            YRect destination{centre.x - r, centre.y - r, centre.x + r, centre.y + r};
            const uint32_t copy = color;
            AlphaMask(destination, mask, YPoint{0, 0}, copy, blendMode);
            return;
        }
        ApplyPendingClip();
        SetColor(color);
        ApplyBlendMode(blendMode);
        // The solid disc ends half a pixel inside the radius, and the rim fades out over the one
        // pixel up to half outside it.
        const double inner = r - 0.5, outer = r + 0.5;
        ComputeQuarterArc(inner, r, false);
        const int32_t ring = 4 * r + 4;
        // Two rings of 4r + 4 points and one more pair to close the rim: radius 20 gives 2 * 84 +
        // 2 = 170.
        const int32_t count = 8 * r + 10;
        vertices.assign(size_t(count) * 2, 0.0f);
        RoundedCirclePoints(vertices, 0, 4, centre, r, inner, arcA, arcB, 1.0);
        RoundedCirclePoints(vertices, 2, 4, centre, r, outer, arcA, arcB, outer / inner);
        // Repeats the first inner and outer vertex at the end; without them the rim would have a
        // gap just before the top.
        for (int32_t k = 0; k < 4; ++k)
            vertices[size_t(2 * (count - 2) + k)] = vertices[size_t(k)];
        const platform::GLFunctions& gl = GL();
        // A stride of 16 bytes is four floats, so GL picks the inner points and skips the outer
        // ones between them.
        gl.VertexPointer(2, gl::kFloat, 16, vertices.data());
        gl.DrawArrays(gl::kPolygon, 0, ring);
        // The rim: alpha falls from the colour's at the inner ring to 0 at the outer one.
        const uint32_t opaque = ToArrayColor(color);
        const uint32_t transparent = opaque & 0x00FFFFFFu;
        colors.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            colors[size_t(i)] = (i % 2 == 0) ? opaque : transparent;
        // Switched on after the disc is drawn, which takes its single colour from SetColor.
        gl.EnableClientState(gl::kColorArray);
        gl.VertexPointer(2, gl::kFloat, 0, vertices.data());
        gl.ColorPointer(4, gl::kUnsignedByte, 0, colors.data());
        gl.DrawArrays(gl::kTriangleStrip, 0, count);
        gl.DisableClientState(gl::kColorArray);
    });
}

} // namespace corvale

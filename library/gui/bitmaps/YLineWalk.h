#pragma once

#include "gui/YBitmap.h"
#include "gui/bitmaps/YLineClipping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The sub-pixel line walk shared by the mask's and the bitmap's anti-aliased lines: the segment is
// clipped, walked in steps of one unit of length and each step splatted over the two by two pixels
// around it with bilinear weights.
namespace corvale::linewalk
{

// The walk's end tolerance: the smallest normal float, as the sample loops have always used it.
constexpr double kTolerance = 1.199999978106707e-38;

// Splats one sample over its four pixels; touch(x, y, coverage) receives coverage 1 to 255 for
// each pixel inside the clip rectangle.
template <typename Touch> void SplatSample(double x, double y, const YRect& clip, Touch&& touch)
{
    const double truncatedX = std::trunc(x);
    const double truncatedY = std::trunc(y);
    if (!(std::abs(truncatedX) < 2147483647.0) || !(std::abs(truncatedY) < 2147483647.0))
        return;
    const int32_t ix = int32_t(truncatedX);
    const int32_t iy = int32_t(truncatedY);
    const uint32_t fx = uint32_t(int32_t((x - truncatedX) * 255.0)) & 0xFFu;
    const uint32_t fy = uint32_t(int32_t((y - truncatedY) * 255.0)) & 0xFFu;
    const struct
    {
        int32_t dx;
        int32_t dy;
        uint32_t weight;
    } parts[4] = {
        {1, 1, (fx + 1) * fy},
        {1, 0, (fx + 1) * (255 - fy)},
        {0, 1, (256 - fx) * fy},
        {0, 0, (256 - fx) * (255 - fy)},
    };
    for (const auto& part : parts)
    {
        if (part.weight < 256)
            continue;
        const int64_t px = int64_t(ix) + part.dx;
        const int64_t py = int64_t(iy) + part.dy;
        if (px < clip.left || px > clip.right || py < clip.top || py > clip.bottom)
            continue;
        touch(int32_t(px), int32_t(py), part.weight / 256);
    }
}

// Walks the clipped segment. An x-walk starts at the left end. A nearly vertical segment is walked
// down from its upper end: with kFromUpperEnd the walk starts at the upper point and, for a rising
// segment, both steps are reversed, so a segment drawn either way lays the same splats; without it
// (the mask's walk) y runs from the smaller end while x starts at the left point's x.
template <bool kFromUpperEnd, typename Touch>
void WalkAntialiasedLine(YPointF first, YPointF second, const YRect& clip, Touch&& touch)
{
    const YRectF bounds{double(clip.left), double(clip.top), double(clip.right), double(clip.bottom)};
    if (!ClipLineToRectF(bounds, first, second))
        return;
    const double dx = second.x - first.x;
    const double dy = second.y - first.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    double stepX = 1.0;
    double stepY = dy;
    if (length != 0.0)
    {
        stepX = dx / length;
        stepY = dy / length;
    }
    if (std::abs(stepX) >= 0.001)
    {
        double x = first.x;
        double y = first.y;
        while (x <= second.x + kTolerance)
        {
            SplatSample(x, y, clip, touch);
            x += stepX;
            y += stepY;
        }
        return;
    }
    double x = first.x;
    double y = std::min(first.y, second.y);
    double end = std::max(first.y, second.y);
    double step = std::abs(stepY);
    if constexpr (kFromUpperEnd)
    {
        if (second.y >= first.y)
        {
            y = first.y;
            end = second.y;
            step = stepY;
        }
        else
        {
            x = second.x;
            y = second.y;
            end = first.y;
            stepX = -stepX;
            step = -stepY;
        }
    }
    while (y <= end + kTolerance)
    {
        SplatSample(x, y, clip, touch);
        x += stepX;
        y += step;
    }
}

} // namespace corvale::linewalk

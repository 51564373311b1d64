#include "gui/bitmaps/YLineClipping.h"

#include "gui/bitmaps/YAlphaMask.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvale
{
namespace
{

// The walk's end tolerance: the smallest normal float, as the sample loops have always used it.
constexpr double kLineWalkTolerance = 1.199999978106707e-38;

template <typename Point, typename Rect>
int32_t LineOutcode(const Point& p, const Rect& r) noexcept
{
    int32_t code = 0;
    if (p.x < r.left)
        code |= 1;
    if (p.x > r.right)
        code |= 2;
    if (p.y < r.top)
        code |= 4;
    if (p.y > r.bottom)
        code |= 8;
    return code;
}

// Splats one sample over its four pixels; touch(x, y, coverage) receives coverage 1 to 255 for
// each pixel inside the clip rectangle.
template <typename Touch>
void SplatLineSample(double x, double y, const YRect& clip, Touch&& touch)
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

template <typename Touch>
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
        while (x <= second.x + kLineWalkTolerance)
        {
            SplatLineSample(x, y, clip, touch);
            x += stepX;
            y += stepY;
        }
        return;
    }
    double x = first.x;
    double y = std::min(first.y, second.y);
    const double end = std::max(first.y, second.y);
    const double step = std::abs(stepY);
    while (y <= end + kLineWalkTolerance)
    {
        SplatLineSample(x, y, clip, touch);
        x += stepX;
        y += step;
    }
}

} // namespace

namespace
{

// a x b / c with the precision of the point type: 64-bit products truncated toward zero for
// integer points (far coordinates overflow 32 bits), plain doubles otherwise.
int32_t ClipLineScale(int64_t a, int64_t b, int64_t c) noexcept
{
    return int32_t(a * b / c);
}

double ClipLineScale(double a, double b, double c) noexcept
{
    return a * b / c;
}

int64_t ClipLineSpan(int32_t to, int32_t from) noexcept
{
    return int64_t(to) - from;
}

double ClipLineSpan(double to, double from) noexcept
{
    return to - from;
}

// The clipping steps both clippers share, after their own emptiness tests: order by x, one pass
// on the x axis, one on the y axis.
template <typename Point, typename Rect>
bool ClipLineSteps(const Rect& rect, Point& first, Point& second) noexcept
{
    using Value = decltype(first.x);
    if (second.x < first.x)
        std::swap(first, second);
    if ((LineOutcode(first, rect) & LineOutcode(second, rect)) != 0)
        return false;
    if (first.x < rect.left)
    {
        first.y += ClipLineScale(ClipLineSpan(second.y, first.y), ClipLineSpan(rect.left, first.x),
                         ClipLineSpan(second.x, first.x));
        first.x = rect.left;
    }
    if (second.x > rect.right)
    {
        second.y -= ClipLineScale(ClipLineSpan(second.y, first.y), ClipLineSpan(second.x, rect.right),
                          ClipLineSpan(second.x, first.x));
        second.x = rect.right;
    }
    if ((LineOutcode(first, rect) & LineOutcode(second, rect)) != 0)
        return false;
    for (const bool topEdge : {true, false})
    {
        const Value edge = topEdge ? rect.top : rect.bottom;
        Point* moving = nullptr;
        Point* other = nullptr;
        if (topEdge ? first.y < rect.top : first.y > rect.bottom)
        {
            moving = &first;
            other = &second;
        }
        else if (topEdge ? second.y < rect.top : second.y > rect.bottom)
        {
            moving = &second;
            other = &first;
        }
        if (moving == nullptr)
            continue;
        moving->x += ClipLineScale(ClipLineSpan(other->x, moving->x), ClipLineSpan(edge, moving->y),
                           ClipLineSpan(other->y, moving->y));
        moving->y = edge;
    }
    return true;
}

} // namespace

bool ClipLineToRect(const YRect& rect, YPoint& first, YPoint& second) noexcept
{
    if (rect.right < rect.left || rect.bottom < rect.top)
        return false;
    return ClipLineSteps(rect, first, second);
}

bool ClipLineToRectF(const YRectF& rect, YPointF& first, YPointF& second) noexcept
{
    if (rect.right <= rect.left + 1e-10 || rect.bottom <= rect.top + 1e-10)
        return false;
    if (std::isnan(first.x) || std::isnan(first.y) || std::isnan(second.x) || std::isnan(second.y))
        return false;
    return ClipLineSteps(rect, first, second);
}

void YAlphaMask::DrawAntialiasedLine(YPointF first, YPointF second, uint8_t value)
{
    uint8_t* bytes = coverage.get();
    if (bytes == nullptr)
        return;
    WalkAntialiasedLine(first, second, clip, [&](int32_t x, int32_t y, uint32_t amount) {
        uint8_t& pixel = bytes[int64_t(y) * width + x];
        pixel = uint8_t(std::min<uint32_t>(255u, pixel + ((uint32_t(value) + 1) * amount) / 256));
    });
    DropCaches();
}

void YBitmap::DrawAntialiasedLine(YPointF first, YPointF second, const uint32_t& color)
{
    uint32_t* pixels = GetPixels();
    if (pixels == nullptr)
        return;
    const uint32_t c = color;
    WalkAntialiasedLine(first, second, clip, [&](int32_t x, int32_t y, uint32_t amount) {
        uint32_t& pixel = pixels[int64_t(y) * width + x];
        const uint32_t a = (((c >> 24) + 1) * amount) / 256;
        uint32_t result = pixel & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
        {
            const uint32_t channel = (pixel >> shift) & 0xFFu;
            const uint32_t add = ((((c >> shift) & 0xFFu) + 1) * a) / 256;
            result |= std::min<uint32_t>(255u, channel + add) << shift;
        }
        pixel = result;
    });
}

} // namespace corvale

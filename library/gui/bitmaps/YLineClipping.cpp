#include "gui/bitmaps/YLineClipping.h"

#include "gui/bitmaps/YAlphaMask.h"
#include "gui/bitmaps/YLineWalk.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvale
{
namespace
{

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

// a x b / c with the precision of the point type: 128-bit products truncated toward zero for
// integer points (two spans across the whole 32-bit range overflow even 64 bits), plain doubles
// otherwise.
int64_t ClipLineScale(int64_t a, int64_t b, int64_t c) noexcept
{
    return int64_t(static_cast<__int128>(a) * b / c);
}

double ClipLineScale(double a, double b, double c) noexcept
{
    return a * b / c;
}

// A coordinate moved by a scaled span, added in 64 bits: the moved point lies between the two
// points, so the sum fits the coordinate again.
int32_t ClipLineMove(int32_t own, int64_t delta) noexcept
{
    return int32_t(int64_t(own) + delta);
}

double ClipLineMove(double own, double delta) noexcept
{
    return own + delta;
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
        first.y = ClipLineMove(first.y, ClipLineScale(ClipLineSpan(second.y, first.y), ClipLineSpan(rect.left, first.x),
                                                      ClipLineSpan(second.x, first.x)));
        first.x = rect.left;
    }
    if (second.x > rect.right)
    {
        second.y = ClipLineMove(second.y, -ClipLineScale(ClipLineSpan(second.y, first.y),
                                                         ClipLineSpan(second.x, rect.right), ClipLineSpan(second.x, first.x)));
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
        moving->x = ClipLineMove(moving->x, ClipLineScale(ClipLineSpan(other->x, moving->x), ClipLineSpan(edge, moving->y),
                                                          ClipLineSpan(other->y, moving->y)));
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
    linewalk::WalkAntialiasedLine<false>(first, second, clip, [&](int32_t x, int32_t y, uint32_t amount) {
        uint8_t& pixel = bytes[int64_t(y) * width + x];
        pixel = uint8_t(std::min<uint32_t>(255u, pixel + ((uint32_t(value) + 1) * amount) / 256));
    });
    DropCaches();
}

} // namespace corvale

#include "gui/raster/YBitmapRoundRectangle.h"

#include "gui/raster/YBlendOps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// RoundRectangle_<mode>: the one-pixel outline of an ordered rectangle whose corners are quarter
// circles of one radius, anti-aliased in the manner of Wu's circle. The radius is limited to half
// the width and height (minus one pixel), and a negative radius draws the plain outline. Straight
// edges and the four end pixels are drawn at full coverage; each arc step blends the pixel just
// outside the circle and the one just inside it with coverages that add up to 255, mirrored into
// all eight octants. Single-precision geometry, truncation toward zero.
namespace corvale
{
namespace
{

// One arc step at offset k from a corner centre: the offset j of the pixel just outside the circle
// and its coverage.
struct RoundRectangleStep
{
    int64_t j = 0;
    uint32_t outer = 0;
};

RoundRectangleStep RoundRectangleArcStep(int32_t r, int32_t k) noexcept
{
    // (r + k)(r - k) in 64 bits, so radii beyond 46,340 keep their circle.
    const float across = std::sqrt(float((int64_t(r) + k) * (int64_t(r) - k)));
    RoundRectangleStep step;
    // 64 bits: near the largest radii the single-precision sum rounds up to 2^31.
    step.j = int64_t(1.0f + across);
    const float fraction = std::fabs(float(step.j) - across);
    const float product = 255.0f * fraction;
    step.outer = uint32_t(int32_t(255.0f - product)) & 0xFFu;
    return step;
}

void RoundRectangleGeometry(YBitmap& target, const YRect& rect, int32_t radius, uint32_t color,
                            blend::BlendFunction blendPixel)
{
    uint32_t* pixels = target.GetPixels();
    if (pixels == nullptr)
        return;
    const YRect clip = target.GetClipRect();
    const int32_t width = target.GetWidth();
    const uint32_t alpha = color >> 24;
    // 64-bit coordinates: a rectangle near the 32-bit limits puts edges and arcs beyond them, where
    // the clip tests drop them.
    const int64_t left = rect.left;
    const int64_t top = rect.top;
    const int64_t right = rect.right;
    const int64_t bottom = rect.bottom;
    const int32_t r =
        int32_t(std::max<int64_t>(0, std::min<int64_t>({radius, (right - left) / 2, (bottom - top) / 2})));
    const uint32_t fullWeight = blend::Weight(alpha, 255);
    auto blendAt = [&](int64_t x, int64_t y, uint32_t m) { blendPixel(pixels[x + y * width], color, m); };
    auto plot = [&](int64_t x, int64_t y, uint32_t coverage)
    {
        if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)
            return;
        blendAt(x, y, blend::Weight(alpha, coverage));
    };

    // Straight edges, each a span clipped once.
    const int64_t rowFirst = std::max<int64_t>(left + r, clip.left);
    const int64_t rowLast = std::min<int64_t>(right - r - 1, clip.right);
    for (const int64_t y : {top, bottom})
        if (y >= clip.top && y <= clip.bottom)
            for (int64_t x = rowFirst; x <= rowLast; ++x)
                blendAt(x, y, fullWeight);
    const int64_t columnFirst = std::max<int64_t>(top + r, clip.top);
    const int64_t columnLast = std::min<int64_t>(bottom - r - 1, clip.bottom);
    for (const int64_t x : {left, right})
        if (x >= clip.left && x <= clip.right)
            for (int64_t y = columnFirst; y <= columnLast; ++y)
                blendAt(x, y, fullWeight);

    // The end pixels close each edge at its corner centre.
    plot(right - r, bottom, 255);
    plot(right - r, top, 255);
    plot(right, bottom - r, 255);
    plot(left, bottom - r, 255);
    if (r == 0)
        return;

    const int64_t cxL = left + r;
    const int64_t cxR = right - r;
    const int64_t cyT = top + r;
    const int64_t cyB = bottom - r;
    auto octants = [&](int64_t k, int64_t j, uint32_t coverage, int32_t count)
    {
        plot(cxR + k, cyB + j, coverage);
        plot(cxR + k, cyT - j, coverage);
        plot(cxL - k, cyB + j, coverage);
        plot(cxL - k, cyT - j, coverage);
        if (count == 4)
            return;
        plot(cxR + j, cyB + k, coverage);
        plot(cxR + j, cyT - k, coverage);
        plot(cxL - j, cyB + k, coverage);
        plot(cxL - j, cyT - k, coverage);
    };
    // The arc runs from k = 1 while the pixel outside the circle lies more than one step beyond
    // the diagonal; the last step closes it at the diagonal. Every point an arc step plots has x
    // or y at a corner centre plus or minus k, so only the steps whose k puts one of them inside
    // the clip can draw anything: the others are skipped, which keeps huge radii (a rectangle
    // spanning the 32-bit range) from walking billions of invisible steps. The visited steps keep
    // their order, so overlapping pixels blend as in the full walk.
    auto continues = [r](int64_t k) { return k + 1 < RoundRectangleArcStep(r, int32_t(k)).j; };
    int64_t last = 1; // the first k at which the arc no longer continues
    if (continues(1))
    {
        int64_t low = 1, high = r; // continues(low), !continues(high)
        while (high - low > 1)
        {
            const int64_t middle = low + (high - low) / 2;
            (continues(middle) ? low : high) = middle;
        }
        last = high;
    }
    struct KRange
    {
        int64_t first;
        int64_t last;
    };
    KRange ranges[4] = {{clip.left - cxR, clip.right - cxR},
                        {cxL - clip.right, cxL - clip.left},
                        {clip.top - cyB, clip.bottom - cyB},
                        {cyT - clip.bottom, cyT - clip.top}};
    std::sort(std::begin(ranges), std::end(ranges),
              [](const KRange& a, const KRange& b) { return a.first < b.first; });
    int64_t next = 1;
    for (const KRange& range : ranges)
    {
        const int64_t end = std::min(range.last, last - 1);
        for (int64_t k = std::max(range.first, next); k <= end; ++k)
        {
            const RoundRectangleStep step = RoundRectangleArcStep(r, int32_t(k));
            octants(k, step.j, step.outer, 8);
            if (step.outer != 255)
                octants(k, step.j - 1, 255 - step.outer, 8);
        }
        next = std::max(next, end + 1);
    }
    const RoundRectangleStep step = RoundRectangleArcStep(r, int32_t(last));
    if (step.j == last + 1)
    {
        octants(last, step.j, step.outer, 8);
        if (step.outer != 255)
            octants(last, last, 255 - step.outer, 4);
    }
    else
    {
        octants(last, step.j, step.outer, 4);
    }
}

} // namespace

#define CORVALE_DEFINE_ROUND_RECTANGLE(value, name)                                                          \
    void RoundRectangle_##name(YBitmap& target, const YRect& rect, int32_t radius, const uint32_t& color)    \
    {                                                                                                        \
        RoundRectangleGeometry(target, rect, radius, color, &blend::BlendOutOfLine<blend::name>);            \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_ROUND_RECTANGLE)
#undef CORVALE_DEFINE_ROUND_RECTANGLE

} // namespace corvale

#include "gui/raster/YBitmapLine.h"

#include "gui/bitmaps/YLineClipping.h"
#include "gui/raster/YBlendOps.h"

#include <cstdlib>

// DrawLine_<mode>: a one-pixel anti-aliased line between integer points. The segment is clipped,
// stepped from its left end along its longer axis; at each step the pixel nearest the ideal line
// and the one on the side the line passes share one pixel's worth of coverage (255 - |f| and |f|,
// f the distance in 1/256 pixel). Both ends get full coverage; every pixel is clip-tested.
namespace corvale
{
namespace
{

void DrawLineSteps(YBitmap& target, YPoint from, YPoint to, uint32_t color, blend::BlendFunction blendPixel)
{
    uint32_t* pixels = target.GetPixels();
    const YRect clip = target.GetClipRect();
    if (pixels == nullptr || !ClipLineToRect(clip, from, to))
        return;
    const int32_t width = target.GetWidth();
    const uint32_t alpha = color >> 24;
    auto plot = [&](int32_t x, int32_t y, int64_t weight)
    {
        if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)
            return;
        blendPixel(pixels[x + int64_t(y) * width], color, blend::Weight(alpha, uint32_t(weight)));
    };
    const int64_t dx = int64_t(to.x) - from.x;
    const int64_t dy = int64_t(to.y) - from.y;
    const int64_t adx = std::llabs(dx);
    const int64_t ady = std::llabs(dy);
    const int32_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int32_t sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    int32_t x = from.x;
    int32_t y = from.y;
    if (adx > ady)
    {
        int64_t e = -adx;
        while (x != to.x)
        {
            const int64_t f = (256 * (e + adx)) / (2 * adx);
            plot(x, y, 255 - std::llabs(f));
            if (f > 0)
                plot(x, y + sy, f);
            else if (f < 0)
                plot(x, y - sy, -f);
            e += 2 * ady;
            x += sx;
            if (e >= 0)
            {
                y += sy;
                e -= 2 * adx;
            }
        }
    }
    else
    {
        int64_t e = -ady;
        while (y != to.y)
        {
            const int64_t f = (256 * (e + ady)) / (2 * ady);
            plot(x, y, 255 - std::llabs(f));
            if (f > 0)
                plot(x + sx, y, f);
            else if (f < 0)
                plot(x - sx, y, -f);
            e += 2 * adx;
            y += sy;
            if (e >= 0)
            {
                x += sx;
                e -= 2 * ady;
            }
        }
    }
    plot(x, y, 255);
}

} // namespace

#define CORVALE_DEFINE_DRAW_LINE(value, name)                                                                \
    void DrawLine_##name(YBitmap& target, YPoint from, YPoint to, const uint32_t& color)                     \
    {                                                                                                        \
        DrawLineSteps(target, from, to, color, &blend::BlendOutOfLine<blend::name>);                         \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_DRAW_LINE)
#undef CORVALE_DEFINE_DRAW_LINE

} // namespace corvale

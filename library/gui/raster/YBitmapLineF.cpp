#include "gui/raster/YBitmapLineF.h"

#include "gui/bitmaps/YLineWalk.h"
#include "gui/raster/YBlendOps.h"

// DrawLineF_<mode>: a sub-pixel line between float points (integer coordinates on pixel centres).
// The clipped segment is walked in steps of one unit of length from its left end (or, nearly
// vertical, from its upper end) and each step is splatted over the two by two pixels around it
// with bilinear coverage; every splat is blended straight into the bitmap.
namespace corvale
{
namespace
{

void DrawLineFWalk(YBitmap& target, YPointF from, YPointF to, uint32_t color, blend::BlendFunction blendPixel)
{
    uint32_t* pixels = target.GetPixels();
    if (pixels == nullptr)
        return;
    const int32_t width = target.GetWidth();
    const uint32_t alpha = color >> 24;
    linewalk::WalkAntialiasedLine<true>(
        from, to, target.GetClipRect(),
        [&](int32_t x, int32_t y, uint32_t coverage)
        { blendPixel(pixels[x + int64_t(y) * width], color, blend::Weight(alpha, coverage)); });
}

} // namespace

#define CORVALE_DEFINE_DRAW_LINE_F(value, name)                                                              \
    void DrawLineF_##name(YBitmap& target, YPointF from, YPointF to, const uint32_t& color)                  \
    {                                                                                                        \
        DrawLineFWalk(target, from, to, color, &blend::BlendOutOfLine<blend::name>);                         \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_DRAW_LINE_F)
#undef CORVALE_DEFINE_DRAW_LINE_F

} // namespace corvale

/*
 * Each exported function is a thin wrapper that picks its worker by blend mode at compile time, so
 * no mode test runs per pixel. The generic worker blends pixel by pixel, while two specialisations
 * hand over whole rows or the whole block.
 */
#include "gui/raster/YBitmapFillRectangle.h"

#include "gui/raster/YBlendOps.h"
#include "gui/raster/YBlendRows.h"

// FillRectangle_<mode>: every pixel of the rectangle, cut in place to the clip rectangle, blended
// with the colour at full coverage (weight = the colour's alpha). Copy sets the whole block.
namespace corvale
{
namespace
{

template <typename Mode> void FillRectangleWorker(YBitmap& target, YRect& rect, uint32_t color)
{
    uint32_t* pixels = target.GetPixels();
    // True means nothing is left to draw; otherwise rect now holds the cut bounds the loops rely
    // on.
    if (pixels == nullptr || target.ClipRect(rect))
        return;
    // Constant for the call: alpha 128 gives (129 x 255) >> 8 = 128.
    const uint32_t m = blend::Weight(color >> 24, 255);
    const int32_t width = target.GetWidth();
    for (int32_t y = rect.top; y <= rect.bottom; ++y)
    {
        // Widened first, since 50,000 x 50,000 overflows 32 bits.
        uint32_t* row = pixels + int64_t(y) * width;
        for (int32_t x = rect.left; x <= rect.right; ++x)
            Mode::Blend(row[x], color, m);
    }
}

template <> void FillRectangleWorker<blend::AlphaBlend>(YBitmap& target, YRect& rect, uint32_t color)
{
    uint32_t* pixels = target.GetPixels();
    if (pixels == nullptr || target.ClipRect(rect))
        return;
    const uint32_t m = blend::Weight(color >> 24, 255);
    const int32_t width = target.GetWidth();
    // Both edges are inclusive: left 3, right 7 makes 5 pixels.
    for (int32_t y = rect.top; y <= rect.bottom; ++y)
        blend::AlphaBlendRowSolid(pixels + int64_t(y) * width + rect.left, rect.right - rect.left + 1, color,
                                  m);
}

template <> void FillRectangleWorker<blend::Copy>(YBitmap& target, YRect& rect, uint32_t color)
{
    target.FillRectCopy(rect, reinterpret_cast<const uint8_t*>(&color));
}

} // namespace

#define CORVALE_DEFINE_FILL_RECTANGLE(value, name)                                                           \
    void FillRectangle_##name(YBitmap& target, YRect& rect, const uint32_t& color)                           \
    {                                                                                                        \
        FillRectangleWorker<blend::name>(target, rect, color);                                               \
    }
// Must follow the specialisations, which have to be declared before first use.
CORVALE_BLEND_MODES(CORVALE_DEFINE_FILL_RECTANGLE)
#undef CORVALE_DEFINE_FILL_RECTANGLE

} // namespace corvale

/*
 * Each mode gets a colour worker and an image worker, both reducing two alphas to one effective
 * weight before the mode's functor changes the addressed pixel in place. The two pointer functions
 * at the end expect that weight ready-made in the value's alpha byte.
 */
#include "gui/raster/YBlendPixel.h"

#include "gui/raster/YBlendOps.h"

// The per-pixel operations of the 26 modes, for the workers that blend pixel by pixel rather than
// carrying the formula in their own loops. None clips: callers pass pixels inside the clip
// rectangle.
namespace corvale
{
namespace
{

uint32_t& BlendPixelTarget(YBitmap& target, int32_t x, int32_t y) noexcept
{
    // Rows are taken as exactly GetWidth() pixels apart; an x outside the row would silently
    // address a neighbouring row.
    return target.GetPixels()[x + y * target.GetWidth()];
}

} // namespace

// The image form writes its weight back into *pixelCopy, so the copy must be refilled before each
// call: alpha 127 under a global alpha of 128 becomes 64, and a second call would start from 64
// and give 32.
#define CORVALE_DEFINE_BLEND_PIXEL(value, name)                                                              \
    void BlendPixel_##name(const uint32_t& color, YBitmap& target, int32_t x, int32_t y, uint32_t coverage)  \
    {                                                                                                        \
        blend::name::Blend(BlendPixelTarget(target, x, y), color, blend::Weight(color >> 24, coverage));     \
    }                                                                                                        \
    void BlendImagePixel_##name(const uint32_t& color, YBitmap& target, int32_t x, int32_t y,                \
                                uint32_t* pixelCopy)                                                         \
    {                                                                                                        \
        const uint32_t m = blend::Weight(*pixelCopy >> 24, color >> 24);                                     \
        *pixelCopy = (*pixelCopy & 0x00FFFFFFu) | (m << 24);                                                 \
        blend::name::Blend(BlendPixelTarget(target, x, y), *pixelCopy, m);                                   \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_BLEND_PIXEL)
#undef CORVALE_DEFINE_BLEND_PIXEL

void blend::BlendPixel_CopyS(uint32_t* pixel, uint32_t* value)
{
    const uint32_t m = *value >> 24;
    // MixWhole would skip a zero weight anyway; returning here also keeps *value from being
    // rebuilt.
    if (m == 0)
        return;
    // Takes the saturation from *value, hue and brightness from the still unmixed target.
    blend::CopySRule::Rebuild(*pixel, *value);
    blend::MixWhole(*pixel, *value, m);
}

void blend::BlendPixel_CopyV(uint32_t* pixel, uint32_t* value)
{
    // Read before Rebuild rewrites *value, so the mix does not depend on the alpha byte it leaves.
    const uint32_t m = *value >> 24;
    if (m == 0)
        return;
    // Here only the brightness comes from *value; the target supplies hue and saturation.
    blend::CopyVRule::Rebuild(*pixel, *value);
    blend::MixWhole(*pixel, *value, m);
}

} // namespace corvale

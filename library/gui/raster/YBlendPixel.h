#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

// The single-pixel workers, one pair per blend mode (BlendPixel_AlphaBlend,
// BlendImagePixel_AlphaBlend, ...), for the shapes that blend pixel by pixel. Neither clips: the
// caller passes a pixel inside target's clip rectangle. The changed flag is left alone. The
// painting thread.
// - BlendPixel_<mode>: pixel (x, y) blended with color in the colour form at a coverage (only its
//   low byte counts), weight ((colour alpha + 1) x coverage) >> 8.
// - BlendImagePixel_<mode>: pixel (x, y) blended with *pixelCopy in the image form, the alpha
//   byte of color as global alpha; pixelCopy's alpha byte is first overwritten with the effective
//   weight.
// Makes BlendPixel_<mode> and BlendImagePixel_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_BLEND_PIXEL(value, name)                                                             \
    void BlendPixel_##name(const uint32_t& color, YBitmap& target, int32_t x, int32_t y, uint32_t coverage); \
    void BlendImagePixel_##name(const uint32_t& color, YBitmap& target, int32_t x, int32_t y,                \
                                uint32_t* pixelCopy);
CORVALE_BLEND_MODES(CORVALE_DECLARE_BLEND_PIXEL)
#undef CORVALE_DECLARE_BLEND_PIXEL

} // namespace corvale

namespace corvale::blend
{

// The pixel forms of CopyS and CopyV: value holds the source's blue, green and red and, in its
// alpha byte, the effective weight; its blue, green and red are overwritten with the rebuilt
// colour, so callers pass a temporary. A weight of 0 leaves both as they are. The painting thread.
void BlendPixel_CopyS(uint32_t* pixel, uint32_t* value);
void BlendPixel_CopyV(uint32_t* pixel, uint32_t* value);

} // namespace corvale::blend

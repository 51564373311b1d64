#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

// The rotated blit workers of the software drawer, one per blend mode (RotatedBlt_AlphaBlend,
// RotatedBlt_Add, ...): the source area x0 .. x1, y0 .. y1 stretched onto destination as passed
// and turned about its centre by the angle (positive turns counter-clockwise on the screen),
// destination being the window it is seen through, cut in place to the clip rectangle. Pixels
// that map outside the area or the source are left alone; the others take the bilinear sample
// blended into target in the image form of the mode, with the alpha byte of *color as global
// alpha (255 without a colour). The changed flag is left alone. The painting thread.
// Makes RotatedBlt_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_ROTATED_BLT(value, name)                                                             \
    void RotatedBlt_##name(YBitmap& target, YRect& destination, const YBitmap& source, float x0, float y0,   \
                           float x1, float y1, float angle, const uint32_t* color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_ROTATED_BLT)
#undef CORVALE_DECLARE_ROTATED_BLT

} // namespace corvale

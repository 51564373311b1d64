#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

// The arc blit workers of the software drawer, one per blend mode (StretchBltArc_AlphaBlend,
// StretchBltArc_Add, ...): a nearest-pixel (truncating) stretch of the source area x0 .. x1,
// y0 .. y1 onto destination as passed, drawn only where the direction from destination's centre
// lies between the two angles, both included (directions run clockwise from straight down: above
// 0 to 2 pi, straight down itself being 2 pi), like a pie slice. destination is cut in place to
// the clip rectangle. Blended into target in the image form of the mode with the alpha byte of
// *color as global alpha (255 without a colour); the changed flag is left alone. The painting
// thread.
// Makes StretchBltArc_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_STRETCH_BLT_ARC(value, name)                                                         \
    void StretchBltArc_##name(YBitmap& target, YRect& destination, const YBitmap& source, float x0,          \
                              float y0, float x1, float y1, double angle1, double angle2,                    \
                              const uint32_t* color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_STRETCH_BLT_ARC)
#undef CORVALE_DECLARE_STRETCH_BLT_ARC

} // namespace corvale

#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

// The scaled blit workers of the software drawer, one set per blend mode (StretchBlt_AlphaBlend,
// StretchBltH_AlphaBlend, ...): a source area scaled into destination, end-point aligned (the
// first and last destination pixels sample the area's first and last positions), blended into
// target in the image form of the mode with the alpha byte of color as global alpha. destination
// is cut in place to the clip rectangle; the changed flag is left alone. A target or source
// without 32-bit pixels draws nothing. The painting thread.
// - StretchBlt_<mode>: the area x0 .. x1, y0 .. y1 (positions of its first and last pixels);
//   filter 0 nearest, 1 bilinear, 2 cubic.
// - StretchBltH_<mode>: scaled across from left to right; source rows top .. bottom repeated down
//   from destination's top.
// - StretchBltV_<mode>: scaled down from top to bottom; source columns left .. right repeated
//   from destination's left.
// Makes StretchBlt_<mode>, StretchBltH_<mode> and StretchBltV_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_STRETCH_BLT(value, name)                                                             \
    void StretchBlt_##name(YBitmap& target, YRect& destination, const YBitmap& source, float x0, float y0,   \
                           float x1, float y1, const uint32_t& color, int32_t filter);                       \
    void StretchBltH_##name(YBitmap& target, YRect& destination, const YBitmap& source, float left,          \
                            int32_t top, float right, int32_t bottom, const uint32_t& color);                \
    void StretchBltV_##name(YBitmap& target, YRect& destination, const YBitmap& source, int32_t left,        \
                            float top, int32_t right, float bottom, const uint32_t& color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_STRETCH_BLT)
#undef CORVALE_DECLARE_STRETCH_BLT

} // namespace corvale

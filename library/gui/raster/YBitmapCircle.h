#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

// The disc, circle and filled rounded rectangle workers of the software drawer, one set per blend
// mode (FillCircle_AlphaBlend, Circle_AlphaBlend, FillRoundRectangle_AlphaBlend, ...), colour form
// (edge pixels at their coverage, the inside at full coverage), clipped to target's clip
// rectangle; the changed flag is left alone. The painting thread.
// - FillCircle_<mode>, Circle_<mode>: an anti-aliased disc and circle outline of the radius about
//   the centre.
// - FillRoundRectangle_<mode>: the filled rectangle with anti-aliased quarter-circle corners of the
//   radius (the rectangle ordered and the radius limited by the caller).
// Makes FillCircle_<mode>, Circle_<mode> and FillRoundRectangle_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_CIRCLES(value, name)                                                                 \
    void FillCircle_##name(YBitmap& target, const YPoint* centre, int32_t radius, const uint32_t* color);    \
    void Circle_##name(YBitmap& target, const YPoint* centre, int32_t radius, const uint32_t* color);        \
    void FillRoundRectangle_##name(YBitmap& target, const YRect* rect, int32_t radius, const uint32_t* color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_CIRCLES)
#undef CORVALE_DECLARE_CIRCLES

} // namespace corvale

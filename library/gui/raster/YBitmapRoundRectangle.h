#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

// The rounded outline workers of the software drawer, one per blend mode
// (RoundRectangle_AlphaBlend, RoundRectangle_Add, ...): the one-pixel outline in target of the
// ordered rectangle whose corners are anti-aliased quarter circles of the radius, colour form,
// clipped to the clip rectangle. The radius is limited to half the width and height (minus one
// pixel); a negative radius draws the plain outline. The changed flag is left alone. The painting
// thread.
// Makes RoundRectangle_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_ROUND_RECTANGLE(value, name)                                                         \
    void RoundRectangle_##name(YBitmap& target, const YRect& rect, int32_t radius, const uint32_t& color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_ROUND_RECTANGLE)
#undef CORVALE_DECLARE_ROUND_RECTANGLE

} // namespace corvale

#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

// The sub-pixel line workers of the software drawer, one per blend mode (DrawLineF_AlphaBlend,
// DrawLineF_Add, ...): a line in target between float points (integer coordinates on pixel
// centres), colour form. The clipped segment is walked in steps of one unit of length from its
// left end (nearly vertical, from its upper end) and each step is splatted over the two by two
// pixels around it with bilinear coverage. A clip rectangle one pixel wide or high takes no line.
// The changed flag is left alone. The painting thread.
// Makes DrawLineF_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_DRAW_LINE_F(value, name)                                                             \
    void DrawLineF_##name(YBitmap& target, YPointF from, YPointF to, const uint32_t& color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_DRAW_LINE_F)
#undef CORVALE_DECLARE_DRAW_LINE_F

} // namespace corvale

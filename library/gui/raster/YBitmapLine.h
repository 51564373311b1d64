#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

// The integer line workers of the software drawer, one per blend mode (DrawLine_AlphaBlend,
// DrawLine_Add, ...): a one-pixel anti-aliased line in target between integer points, colour form.
// The segment is clipped and stepped along its longer axis; at each step the pixel nearest the
// ideal line and its neighbour on the side the line passes share one pixel's worth of coverage.
// Both ends get full coverage. The changed flag is left alone. The painting thread.
// Makes DrawLine_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_DRAW_LINE(value, name)                                                               \
    void DrawLine_##name(YBitmap& target, YPoint from, YPoint to, const uint32_t& color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_DRAW_LINE)
#undef CORVALE_DECLARE_DRAW_LINE

} // namespace corvale

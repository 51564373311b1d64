#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

// The fill workers of the software drawer, one per blend mode (FillRectangle_AlphaBlend,
// FillRectangle_Add, ...): every pixel of rect in target blended with the colour at full coverage
// (weight = the colour's alpha). rect is cut in place to the clip rectangle. Copy sets the whole
// block to the colour (YBitmap::FillRectCopy, which marks target changed); the other modes leave
// the changed flag alone. A target without 32-bit pixels draws nothing. The painting thread.
// Makes FillRectangle_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_FILL_RECTANGLE(value, name)                                                          \
    void FillRectangle_##name(YBitmap& target, YRect& rect, const uint32_t& color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_FILL_RECTANGLE)
#undef CORVALE_DECLARE_FILL_RECTANGLE

} // namespace corvale

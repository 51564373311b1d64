#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

// The pattern workers of the software drawer, one per blend mode (PatBlt_AlphaBlend, PatBlt_Add,
// ...): the pattern rectangle of source tiled over rect, anchored at (originX, originY), each
// source pixel blended into target in the image form of the mode with the alpha byte of color as
// global alpha. rect is cut in place to the clip rectangle; a pattern that is empty or reaches
// outside the source draws nothing, and so does a target or source without 32-bit pixels. The
// changed flag is left alone. The painting thread.
// Makes PatBlt_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_PAT_BLT(value, name)                                                                 \
    void PatBlt_##name(YBitmap& target, YRect& rect, const YBitmap& source, const YRect& pattern,            \
                       const uint32_t& color, int32_t originX, int32_t originY);
CORVALE_BLEND_MODES(CORVALE_DECLARE_PAT_BLT)
#undef CORVALE_DECLARE_PAT_BLT

} // namespace corvale

#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

// The outline workers of the software drawer, one pair per blend mode (Rectangle_AlphaBlend,
// RectangleColumn_AlphaBlend, ...), colour form at full coverage, clipped to target's clip
// rectangle; the changed flag is left alone. The painting thread.
// - Rectangle_<mode>: the one-pixel outline of the ordered rectangle, edges in the order top,
//   bottom, left, right; the corners belong to the rows.
// - RectangleColumn_<mode>: column x from row y1 to row y2 (either order), the run the sides are
//   drawn with.
// Makes Rectangle_<mode> and RectangleColumn_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_RECTANGLE(value, name)                                                               \
    void Rectangle_##name(YBitmap& target, const YRect& rect, const uint32_t& color);                        \
    void RectangleColumn_##name(YBitmap& target, int32_t x, int32_t y1, int32_t y2, const uint32_t& color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_RECTANGLE)
#undef CORVALE_DECLARE_RECTANGLE

// Row y from column x1 to column x2 (either order) at full coverage, in DecContrast, clipped to the
// target's clip rectangle (the row run of the outlines, Rectangle_DecContrast). The painting
// thread.
void RectangleRow_DecContrast(YBitmap& target, int32_t x1, int32_t y, int32_t x2, const uint32_t& color);

} // namespace corvale

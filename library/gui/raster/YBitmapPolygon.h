#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"
#include "gui/YPolygonEdge.h"

#include <cstdint>
#include <span>

namespace corvale
{

// The polygon workers of the software drawer, one set per blend mode (FillSpans_AlphaBlend,
// FillTriangle_AlphaBlend, ...), colour form at full coverage, clipped to target's clip rectangle;
// the changed flag is left alone. The painting thread.
// - FillSpans_<mode>: the inside of the closed outline of the edges (sorted in place), filled row
//   by row by the non-zero winding rule.
// - FillTriangle_<mode>, FillPolygon_<mode>, FillPolygonF_<mode>: the edges of the triangle, of
//   the polygon through the integer corners plus the offset and of the one through the float
//   corners plus the offset (nothing when a corner is not a number), through FillSpans_<mode>.
// Makes FillSpans_<mode>, FillTriangle_<mode>, FillPolygon_<mode> and FillPolygonF_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_POLYGON(value, name)                                                                 \
    void FillSpans_##name(YBitmap& target, YPolygonEdgeList& edges, const uint32_t& color);                  \
    void FillTriangle_##name(YBitmap& target, const YPoint (&points)[3], const uint32_t& color);             \
    void FillPolygon_##name(YBitmap& target, std::span<const YPoint> points, const YPoint& offset,           \
                            const uint32_t& color);                                                          \
    void FillPolygonF_##name(YBitmap& target, std::span<const YPointF> points, const YPoint& offset,         \
                             const uint32_t& color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_POLYGON)
#undef CORVALE_DECLARE_POLYGON

} // namespace corvale

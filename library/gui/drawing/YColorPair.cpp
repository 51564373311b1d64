/*
 * Computes colours between two packed 32-bit ends, one byte at a time, and scales their alphas.
 * The uniform graph helper passes the same colour as both ends to reuse the drawer's two-colour
 * path.
 */
#include "gui/drawing/YColorPair.h"

#include <algorithm>
#include <cmath>

namespace corvale
{
namespace
{

uint32_t ColorPairScaledAlpha(uint32_t color, float factor) noexcept
{
    // Alpha 0x80 with factor 0.5 gives 64; factor 3 gives 384, capped at 255 so it cannot spill
    // out of its byte.
    const float scaled = float(color >> 24) * factor;
    // Not a number counts as 0.
    const uint32_t alpha = scaled > 0.0f ? uint32_t(std::min(255.0f, scaled)) : 0u;
    return (color & 0x00FFFFFFu) | (alpha << 24);
}

} // namespace

bool YColorPair::GetFlag() const
{
    return start == end;
}

uint32_t& YColorPair::GetColorAt(uint32_t& color, float position) const
{
    // Positions outside 0 to 1 are clamped, and NaN fails the comparison and becomes 0.
    const float t = position > 0.0f ? std::min(position, 1.0f) : 0.0f;
    color = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float a = float((start >> shift) & 0xFFu);
        const float b = float((end >> shift) & 0xFFu);
        // Fractions are cut off: from 0 to 255 at 0.5 gives 127.
        color |= uint32_t(a + (b - a) * t) << shift;
    }
    return color;
}

uint32_t& YColorPair::GetCurrentColor(uint32_t& color, float) const
{
    color = end;
    return color;
}

void YColorPair::ScaleAlphas(float factor)
{
    start = ColorPairScaledAlpha(start, factor);
    end = ColorPairScaledAlpha(end, factor);
}

} // namespace corvale

#include "gui/drawing/YUniformGraphFill.h"

namespace corvale
{

void PaintUniformHorizontalGraph(YDrawer& drawer, std::span<const YPointF> points, int32_t baseLine, uint32_t color,
                                 int32_t blendMode)
{
    const YColorPair colors(color, color);
    drawer.PaintHorizontalGraph(points, baseLine, colors, blendMode, YPoint{0, 0});
}

} // namespace corvale

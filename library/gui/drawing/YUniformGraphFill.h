#pragma once

#include "gui/YBitmap.h"

#include <cstdint>
#include <span>

namespace corvale
{

class YDrawer;

// Fills a horizontal graph down (or up) to the base line in one colour, through the drawer's
// PaintHorizontalGraph with a uniform colour source. For painters that cannot name the drawing
// colour pair themselves.
void PaintUniformHorizontalGraph(YDrawer& drawer, std::span<const YPointF> points, int32_t baseLine, uint32_t color,
                                 int32_t blendMode);

} // namespace corvale

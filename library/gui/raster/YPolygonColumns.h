#pragma once

#include "gui/YBitmap.h"

#include <cstdint>
#include <span>

namespace corvale
{

// Fills the polygon through the floating-point corners plus the offset (the edges of
// FillPolygonF_<mode>, filled by the non-zero rule) in blend mode 1 to 26, each column x from
// firstColumn on in its own colour, columnColors[x - firstColumn]; columns outside that range or
// outside the clip rectangle stay as they are, and so does everything for another mode or a
// corner that is not a number. Neighbouring columns of one colour form a run, and the pixels are
// those of the polygon filled once in each run's colour under the clip rectangle narrowed to the
// run's columns (a run's edge cuts a span that holds no whole column as such a clip does); the
// edges are built once and each row's spans are walked once for all runs. Painter's thread.
void FillPolygonColumnsF(YBitmap& target, int32_t mode, std::span<const YPointF> corners, const YPoint& offset,
                         int32_t firstColumn, std::span<const uint32_t> columnColors);

} // namespace corvale

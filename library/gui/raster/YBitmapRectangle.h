#pragma once

#include "gui/YBitmap.h"

#include <cstdint>

namespace corvale
{

// Row y from column x1 to column x2 (either order) at full coverage, in DecContrast, clipped to the
// target's clip rectangle (the row run of the outlines, YBitmap::Rectangle_DecContrast). The
// painting thread.
void RectangleRow_DecContrast(YBitmap& target, int32_t x1, int32_t y, int32_t x2, const uint32_t& color);

} // namespace corvale

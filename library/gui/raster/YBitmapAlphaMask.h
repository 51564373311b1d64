#pragma once

#include "gui/YBitmap.h"
#include "gui/bitmaps/YAlphaMask.h"

#include <cstdint>

namespace corvale
{

// The Copy mask worker (YBitmap::AlphaMask_Copy); inverted, every pixel of the clipped box takes
// the alpha of the uncovered part ((colour alpha + 1) x (255 - coverage)) >> 8, run list or not.
// Mask pixel origin lands on the destination's top-left corner; destination is cut in place. The
// painting thread.
void AlphaMaskCopy(YBitmap& target, YRect& destination, const YAlphaMask& mask, YPoint origin,
                   const uint32_t& color, bool invert = false);

} // namespace corvale

#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

// The bit-block workers of the software drawer, one per blend mode (BitBlt_AlphaBlend, BitBlt_Add,
// ...): an unscaled block of source blended into target, source pixel origin landing on
// destination's top-left corner, each source pixel in the image form of the mode with weight
// ((its alpha + 1) x global alpha) >> 8, the global alpha being the alpha byte of color.
// destination is cut in place to the clip rectangle and the source. Copy copies whole pixels
// (YBitmap::CopyBlit, which marks target changed); the other modes leave the changed flag alone.
// A target or source without 32-bit pixels draws nothing. The painting thread.
// Makes BitBlt_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_BITBLT(value, name)                                                                  \
    void BitBlt_##name(YBitmap& target, YRect& destination, const YBitmap& source, YPoint origin,            \
                       const uint32_t& color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_BITBLT)
#undef CORVALE_DECLARE_BITBLT

} // namespace corvale

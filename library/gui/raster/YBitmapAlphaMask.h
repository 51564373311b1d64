#pragma once

#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"
#include "gui/bitmaps/YAlphaMask.h"

#include <cstdint>

namespace corvale
{

// The mask workers of the software drawer, one per blend mode (AlphaMask_AlphaBlend, AlphaMask_Add,
// ...): the colour painted into target through the mask's coverage bytes, colour form, each pixel
// with weight ((colour alpha + 1) x coverage) >> 8. Mask pixel origin lands on destination's
// top-left corner; destination is cut in place to the clip rectangle and the mask. Copy writes
// whole pixels, the mask's shape going into the alpha bytes (only the pixels on the mask's runs
// when it has a run list). A target without 32-bit pixels or a mask without coverage draws
// nothing; the changed flag is left alone. The painting thread.
// Makes AlphaMask_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_ALPHA_MASK(value, name)                                                              \
    void AlphaMask_##name(YBitmap& target, YRect& destination, const YAlphaMask& mask, YPoint origin,        \
                          const uint32_t& color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_ALPHA_MASK)
#undef CORVALE_DECLARE_ALPHA_MASK

// The Copy mask worker (AlphaMask_Copy); inverted, every pixel of the clipped box takes
// the alpha of the uncovered part ((colour alpha + 1) x (255 - coverage)) >> 8, run list or not.
// Mask pixel origin lands on the destination's top-left corner; destination is cut in place. The
// painting thread.
void AlphaMaskCopy(YBitmap& target, YRect& destination, const YAlphaMask& mask, YPoint origin,
                   const uint32_t& color, bool invert = false);

} // namespace corvale

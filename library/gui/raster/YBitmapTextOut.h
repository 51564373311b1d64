#pragma once

#include "core/strings/YString.h"
#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"

#include <cstdint>

namespace corvale
{

class YFont;

// The text workers of the software drawer, one per blend mode (TextOut_AlphaBlend, TextOut_Add,
// ...): the text laid out in rect by the text layout (its flags), each glyph's mask blended into
// target through AlphaMask_<mode> (raster/YBitmapAlphaMask.h) at the glyph's position. Glyphs are
// cut only by the clip rectangle, not by rect. The painting thread.
// Makes TextOut_<mode> for every mode of CORVALE_BLEND_MODES (gui/YBlendMode.h): AlphaBlend, Combine, Modulate, Screen, ModulateScreen, ScreenModulate, Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV, Copy, Overlay, Invert, Add, Subtract, Average, Min, Max, Lighten, Darken, Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast.
#define CORVALE_DECLARE_TEXT_OUT(value, name)                                                                \
    void TextOut_##name(YBitmap& target, const YRect& rect, const YString& text, YFont& font, int32_t flags, \
                        const uint32_t& color);
CORVALE_BLEND_MODES(CORVALE_DECLARE_TEXT_OUT)
#undef CORVALE_DECLARE_TEXT_OUT

} // namespace corvale

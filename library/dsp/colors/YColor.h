#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YStoreContext;

// Colour helpers shared by the GUI, the bitmap code and every settings file that stores a colour.
// A colour is a 32-bit value 0xAARRGGBB (in memory the bytes blue, green, red, alpha). Hue,
// saturation and value are 8-bit each (hue 0..255 for the full circle). Pure functions; any thread.

// Eight upper-case hexadecimal digits RRGGBBAA.
YString ColorToHex(const uint32_t& color);

// Reads hexadecimal digits from the start of the text up to the first other character. A text of
// exactly eight characters is RRGGBBAA; any other length is RRGGBB with alpha 255.
uint32_t ColorFromHex(const YString& text);

// A colour setting under the key: written as its ColorToHex text when it differs from the
// default, read back with ColorFromHex; a missing key loads the default.
void StoreSparseColor(YStoreContext& context, const char* key, uint32_t& color, uint32_t defaultColor);

// Integer RGB to 8-bit hue, saturation and value.
void RGBToHSV(const uint32_t& color, uint8_t& hue, uint8_t& saturation, uint8_t& value);

// Writes red, green and blue of the pixel from 8-bit hue, saturation and value; alpha stays.
void HSVToRGB(uint32_t& pixel, uint8_t hue, uint8_t saturation, uint8_t value);

// A distinct opaque colour for an index (items of a list, order entries): hue 255 minus the low
// byte of max(index, 0) x 47, so consecutive indices lie 47 hue steps apart.
void MakeIndexColor(uint32_t& color, int32_t index, uint8_t saturation, uint8_t value);

// Each channel (alpha too) of upper weighted by w and of lower by 255 - w, summed and divided by
// 256 (rounded down); w is held inside 0..255.
uint32_t BlendColors(uint32_t upper, uint32_t lower, int32_t w) noexcept;

// As HSVToRGB with hue, saturation and value from 0 to 1. A hue of 1 or more (or not a number)
// writes nothing.
void HSVToRGBFloat(uint32_t& pixel, float hue, float saturation, float value);

// Recolours the pixel with the tint's hue: the pixel keeps its brightness (changed by the tint's
// brightness when adjustBrightness is set: mode 0 overlay, 1 add, 2 contrast) and, unless
// keepTintSaturation is set, scales the tint's saturation by its own. The tint's alpha blends the
// result into the pixel; the pixel's alpha stays. tint is a working copy and receives the new
// colour.
void ColorizePixel(uint32_t& pixel, uint32_t& tint, bool keepTintSaturation, bool adjustBrightness,
                   int32_t brightnessMode);

} // namespace corvale

/*
 * Converts packed colours to and from hexadecimal text and HSV, and recolours, blends and stores
 * them. The integer conversions work in 8-bit steps with truncating divisions, so a round trip may
 * shift a channel slightly. The writers of red, green and blue go through SetRGB, which leaves
 * alpha alone; callers that need an opaque colour must set alpha first. Stored colours use the
 * text form, whose alpha comes last, unlike in the packed value.
 */
#include "dsp/colors/YColor.h"

#include "core/strings/YFormatter.h"
#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{
namespace
{

int32_t Red(uint32_t color) { return static_cast<int32_t>((color >> 16) & 0xFF); }
int32_t Green(uint32_t color) { return static_cast<int32_t>((color >> 8) & 0xFF); }
int32_t Blue(uint32_t color) { return static_cast<int32_t>(color & 0xFF); }
int32_t Alpha(uint32_t color) { return static_cast<int32_t>(color >> 24); }

void SetRGB(uint32_t& color, int32_t red, int32_t green, int32_t blue)
{
    color = (color & 0xFF000000u) | (static_cast<uint32_t>(red & 0xFF) << 16) |
            (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
}

int32_t HexDigit(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    return -1;
}

// The hue of the integer HSV form; the maximum is red, else green, else blue.
int32_t HueOf(int32_t r, int32_t g, int32_t b, int32_t maximum, int32_t range)
{
    // The range must not be 0; callers handle grey first. Red, green and blue start at 0, 85 and
    // 170. A red with more blue than green comes out negative and wraps: (255, 0, 128) gives -21,
    // masked to 235.
    int32_t hue = 0;
    if (r == maximum)
        hue = (g - b) * 255 / (6 * range);
    else if (g == maximum)
        hue = 85 + (b - r) * 255 / (6 * range);
    else
        hue = 170 + (r - g) * 255 / (6 * range);
    return hue & 0xFF;
}

uint8_t RoundToByte(double value)
{
    const double rounded = std::nearbyint(value);
    return static_cast<uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

} // namespace

YString ColorToHex(const uint32_t& color)
{
    YFormatter formatter("{0x;02}{1x;02}{2x;02}{3x;02}");
    formatter.AddInteger(Red(color)).AddInteger(Green(color)).AddInteger(Blue(color)).AddInteger(Alpha(color));
    return formatter.GetResult();
}

uint32_t ColorFromHex(const YString& text)
{
    const int32_t length = text.GetLength();
    uint64_t accumulator = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const int32_t digit = HexDigit(text[i]);
        if (digit < 0)
            break;
        // Digits beyond the low 32 bits are cut off below, so an overlong text keeps its last
        // digits.
        accumulator = accumulator * 16 + static_cast<uint64_t>(digit);
    }
    const auto bits = static_cast<uint32_t>(accumulator);
    // "FF800040" becomes 0x40FF8000. A short text fills from the blue end: "FF" gives 0xFF0000FF.
    if (length == 8)
        return (bits >> 8) | (bits << 24); // RRGGBBAA to AARRGGBB
    return 0xFF000000u | (bits & 0x00FFFFFFu);
}

void RGBToHSV(const uint32_t& color, uint8_t& hue, uint8_t& saturation, uint8_t& value)
{
    const int32_t r = Red(color), g = Green(color), b = Blue(color);
    const int32_t maximum = std::max({r, g, b});
    const int32_t range = maximum - std::min({r, g, b});
    value = static_cast<uint8_t>(maximum);
    // Covers black as well, so the divisions below never meet a maximum or range of 0.
    if (range == 0)
    {
        hue = 0;
        saturation = 0;
        return;
    }
    saturation = static_cast<uint8_t>(static_cast<uint32_t>(range) * 255u / static_cast<uint32_t>(maximum));
    hue = static_cast<uint8_t>(HueOf(r, g, b, maximum, range));
}

void HSVToRGB(uint32_t& pixel, uint8_t hue, uint8_t saturation, uint8_t value)
{
    const int32_t s = saturation, v = value;
    if (s == 0)
    {
        SetRGB(pixel, v, v, v);
        return;
    }
    // Six sectors of 256 steps: the sector is the high part and f the position inside it. The
    // largest hue, 255, gives 1530 and so sector 5.
    const int32_t t6 = 6 * hue;
    const int32_t sector = t6 >> 8;
    const int32_t f = t6 & 0xFF;
    // Adding 1 before the shift by 8 lets 255 act as a full factor: (255 * 256) >> 8 is 255 again.
    // At hue 85 with full saturation and value, the result is (1, 255, 0).
    const int32_t p = ((255 - s) * (v + 1)) >> 8;
    // Rising edge of the even sectors, falling edge of the odd ones.
    const int32_t t = (((((255 - f) * (s + 1)) >> 8) ^ 255) * (v + 1)) >> 8;
    const int32_t q = (((((s + 1) * f) >> 8) ^ 255) * (v + 1)) >> 8;
    switch (sector)
    {
    case 0: SetRGB(pixel, v, t, p); break;
    case 1: SetRGB(pixel, q, v, p); break;
    case 2: SetRGB(pixel, p, v, t); break;
    case 3: SetRGB(pixel, p, q, v); break;
    case 4: SetRGB(pixel, t, p, v); break;
    default: SetRGB(pixel, v, p, q); break;
    }
}

void MakeIndexColor(uint32_t& color, int32_t index, uint8_t saturation, uint8_t value)
{
    // Widened to 64 bits so that a large index cannot overflow. Index 1 gives hue 208; index 6
    // gives 282, low byte 26, so hue 229.
    const int64_t scaled = int64_t(std::max(index, int32_t(0))) * 47;
    // Alpha is set here because HSVToRGB keeps whatever the pixel holds.
    color = 0xFF000000u;
    HSVToRGB(color, uint8_t(255 - (scaled & 0xFF)), saturation, value);
}

void HSVToRGBFloat(uint32_t& pixel, float hue, float saturation, float value)
{
    if (saturation == 0.0f)
    {
        // Grey is truncated while the coloured path rounds: a value of 0.5 gives 127 here but 128
        // as the top channel of a colour. A value that is not a number becomes black.
        const double grey = std::trunc(static_cast<double>(value) * 255.0);
        const auto level = static_cast<int32_t>(std::clamp(std::isnan(grey) ? 0.0 : grey, 0.0, 255.0));
        SetRGB(pixel, level, level, level);
        return;
    }
    const double a = 6.0 * static_cast<double>(hue);
    // Also rejects a hue that is not a number; a sector of 6 or more has no colour.
    if (!(a >= 0.0 && a < 6.0))
        return;
    const double s = saturation, v = value;
    const auto sector = static_cast<int32_t>(std::trunc(a));
    // The channels follow from the position within the sector: p is the constant low channel, q
    // falls, t rises and w is the full value.
    const double fraction = a - sector;
    const int32_t p = RoundToByte((1.0 - s) * v * 255.0);
    const int32_t q = RoundToByte((1.0 - fraction * s) * v * 255.0);
    const int32_t t = RoundToByte(((fraction - 1.0) * s + 1.0) * v * 255.0);
    const int32_t w = RoundToByte(v * 255.0);
    switch (sector)
    {
    case 0: SetRGB(pixel, w, t, p); break;
    case 1: SetRGB(pixel, q, w, p); break;
    case 2: SetRGB(pixel, p, w, t); break;
    case 3: SetRGB(pixel, p, q, w); break;
    case 4: SetRGB(pixel, t, p, w); break;
    default: SetRGB(pixel, w, p, q); break;
    }
}

// Works on the HSV parts of both colours, then converts once into tint and blends that into the
// pixel. The pixel's original channels are read at the start and used again for the blend.
void ColorizePixel(uint32_t& pixel, uint32_t& tint, bool keepTintSaturation, bool adjustBrightness,
                   int32_t brightnessMode)
{
    const int32_t pr = Red(pixel), pg = Green(pixel), pb = Blue(pixel);
    int32_t value = std::max({pr, pg, pb});
    const int32_t pixelRange = value - std::min({pr, pg, pb});
    const int32_t pixelSaturation = pixelRange == 0 ? 0 : pixelRange * 255 / value;

    const int32_t tr = Red(tint), tg = Green(tint), tb = Blue(tint);
    const int32_t tintMaximum = std::max({tr, tg, tb});
    const int32_t tintRange = tintMaximum - std::min({tr, tg, tb});
    const int32_t tintHue = tintRange == 0 ? 0 : HueOf(tr, tg, tb, tintMaximum, tintRange);
    const int32_t tintSaturation = tintRange == 0 ? 0 : tintRange * 255 / tintMaximum;

    if (adjustBrightness)
    {
        const int32_t m = tintMaximum;
        switch (brightnessMode)
        {
        case 2:
            // The shift grows with the square of the pixel's saturation, so greys keep their
            // brightness. A fully saturated pixel with a tint maximum of 255 gains 252 before
            // clamping.
            value = std::clamp(value + (m - 128) * pixelSaturation * pixelSaturation / 32768, 0, 255);
            break;
        case 1:
            value = std::clamp(value + m - 128, 0, 255);
            break;
        // A tint maximum of 127 or 128 leaves a value of 100 unchanged, 255 lifts it to 255 and 0
        // drops it to 0.
        case 0:
            if (m >= 128)
                value = 255 - (((255 - value) + 1) * (255 - ((2 * m) & 0xFF))) / 256;
            else
                value = ((value + 1) * ((2 * m + 1) & 0xFF)) / 256;
            break;
        default:
            break;
        }
    }

    // A grey pixel has saturation 0, which scales the tint's to 0 as well, so it stays grey unless
    // the tint's saturation is kept.
    const int32_t saturation = keepTintSaturation ? tintSaturation : ((pixelSaturation + 1) * tintSaturation) / 256;
    HSVToRGB(tint, static_cast<uint8_t>(tintHue), static_cast<uint8_t>(saturation), static_cast<uint8_t>(value));

    const int32_t alpha = Alpha(tint);
    // The pixel is untouched, but tint already holds the new colour.
    if (alpha == 0)
        return;
    // Handled apart because the blend divides by 256: at alpha 255 it would turn a channel of 255
    // into 254.
    if (alpha == 255)
    {
        SetRGB(pixel, Red(tint), Green(tint), Blue(tint));
        return;
    }
    const auto blend = [alpha](int32_t old, int32_t fresh) { return (old * (255 - alpha) + fresh * alpha) / 256; };
    SetRGB(pixel, blend(pr, Red(tint)), blend(pg, Green(tint)), blend(pb, Blue(tint)));
}

void StoreSparseColor(YStoreContext& context, const char* key, uint32_t& color, uint32_t defaultColor)
{
    if (context.IsStoring())
    {
        // Nothing is written for a default colour, so a later change of the default also changes
        // what such stored settings load as.
        if (color != defaultColor)
            context.node->SetAttribute(OwnedStoreKey(key), YVariant(ColorToHex(color)));
        return;
    }
    const YVariant* value = FindStoredValue(context.node, key);
    color = value != nullptr ? ColorFromHex(value->GetString()) : defaultColor;
}

uint32_t BlendColors(uint32_t upper, uint32_t lower, int32_t w) noexcept
{
    const uint32_t weight = uint32_t(std::clamp(w, 0, 255));
    uint32_t result = 0;
    for (int32_t shift = 0; shift < 32; shift += 8)
    {
        // The weights add up to 255 but the sum is divided by 256, so blending two equal channels
        // of 255 gives 254, in alpha too. With w = 128, 200 over 100 gives 38300 >> 8 = 149.
        const uint32_t channel =
            ((((upper >> shift) & 0xFFu) * weight) + (((lower >> shift) & 0xFFu) * (255u - weight))) >> 8;
        result |= (channel & 0xFFu) << shift;
    }
    return result;
}

} // namespace corvale

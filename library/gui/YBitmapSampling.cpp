/*
 * Samples a bitmap at fractional positions and recolours bitmaps in place. The adjustments take
 * their colours from AdjustableColors, so a palette image changes through its entries while its
 * index bytes stay as they are, and a bitmap without pixels gives an empty loop. The samplers read
 * GetPixels directly and do not consult the palette. ApplyAdjustment tints first and then runs
 * AdjustBrightnessContrast and AdjustHueSaturation, which therefore see the tinted colours. The
 * adjustments end by marking the bitmap changed, even when no colour was touched.
 */
#include "gui/YBitmap.h"

#include "dsp/colors/YColor.h"
#include "gui/YBilinearSample.h"
#include "gui/YImageAdjustment.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace corvale
{
namespace
{

// The colours an adjustment works on: the pixels, or the 256 palette entries.
std::span<uint32_t> AdjustableColors(YBitmap& bitmap)
{
    if (bitmap.IsPalette())
        return {bitmap.GetPalette(), size_t(YBitmap::kPaletteEntries)};
    if (bitmap.GetPixels() == nullptr)
        return {};
    return {bitmap.GetPixels(), size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight())};
}

uint32_t SampleByte(uint32_t pixel, int shift) noexcept
{
    return (pixel >> shift) & 0xFFu;
}

// Cubic through four neighbours: t = 0 gives p1 and t = 1 gives p2. Between them it can leave the
// range of its inputs: 0, 255, 255, 0 at t = 0.5 gives 286.875, so callers must clamp.
float SampleCatmullRom(float p0, float p1, float p2, float p3, float t) noexcept
{
    return ((2.0f * p2 + p0 + 0.5f * (-5.0f * p1 - p3 + t * (p3 - p0 + 3.0f * (p1 - p2)))) * t +
            0.5f * (p2 - p0)) * t + p1;
}

uint32_t SampleClampCubic(float v) noexcept
{
    if (v <= 0.0f)
        return 0;
    if (v >= 255.0f)
        return 255;
    return uint32_t(v);
}

int32_t AdjustClampChannel(int32_t value) noexcept
{
    return std::clamp(value, 0, 255);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Samplers

uint32_t YBitmap::SampleBilinear(float x, float y) const noexcept
{
    return BilinearSampleAt(GetPixels(), width, height, x, y);
}

uint32_t YBitmap::SampleCubic(float x, float y) const noexcept
{
    const uint32_t* pixels = GetPixels();
    // The cast truncates towards zero, so x = -0.5 gives ix 0 and a fraction of -0.5, which the
    // clamp below turns into 0.
    const int32_t ix = int32_t(x);
    const int32_t iy = int32_t(y);
    const float tx = std::clamp(x - float(ix), 0.0f, 1.0f);
    const float ty = std::clamp(y - float(iy), 0.0f, 1.0f);
    int32_t columns[4];
    int32_t rows[4];
    for (int k = 0; k < 4; ++k)
    {
        // Neighbours beyond an edge repeat the edge pixel. This needs a width and height of at
        // least 1.
        columns[k] = std::clamp(ix - 1 + k, 0, width - 1);
        rows[k] = std::clamp(iy - 1 + k, 0, height - 1);
    }
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        float rowValues[4];
        for (int r = 0; r < 4; ++r)
        {
            const uint32_t* row = pixels + int64_t(rows[r]) * width;
            // Each row result is clamped and cut to a whole number before the vertical pass uses
            // it.
            rowValues[r] = float(SampleClampCubic(SampleCatmullRom(float(SampleByte(row[columns[0]], shift)),
                                                       float(SampleByte(row[columns[1]], shift)),
                                                       float(SampleByte(row[columns[2]], shift)),
                                                       float(SampleByte(row[columns[3]], shift)), tx)));
        }
        result |= SampleClampCubic(SampleCatmullRom(rowValues[0], rowValues[1], rowValues[2], rowValues[3], ty)) << shift;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Colour adjustment

void YBitmap::ApplyAdjustment(const YImageAdjustment& adjustment)
{
    // A tint with zero alpha does nothing by itself, so neutral values then leave the bitmap
    // unmarked as well.
    if (!adjustment.enabled || ((adjustment.color >> 24) == 0 && adjustment.HasNeutralValues()))
        return;
    const uint32_t tint = adjustment.color;
    const uint32_t strength = tint >> 24;
    uint8_t tintHue = 0;
    uint8_t tintSaturation = 0;
    uint8_t tintValue = 0;
    RGBToHSV(tint, tintHue, tintSaturation, tintValue);
    for (uint32_t& pixel : AdjustableColors(*this))
    {
        if (adjustment.colorizeBrightness)
        {
            // A fresh copy for each pixel, so that nothing done to work carries over to the next
            // one.
            uint32_t work = tint;
            ColorizePixel(pixel, work, adjustment.colorizeSaturation, adjustment.colorizeBrightness,
                          adjustment.algorithm);
            continue;
        }
        if (strength == 0)
            continue;
        uint8_t hue = 0;
        uint8_t saturation = 0;
        uint8_t value = 0;
        RGBToHSV(pixel, hue, saturation, value);
        uint32_t recoloured = pixel;
        if (adjustment.colorizeSaturation)
            HSVToRGB(recoloured, tintHue, tintSaturation, value);
        else
            HSVToRGB(recoloured, tintHue, saturation, value);
        // Full strength bypasses the blend, whose weights sum to 255 but whose shift divides by
        // 256: it would turn a channel of 255 into 254.
        if (strength == 255)
        {
            pixel = (pixel & 0xFF000000u) | (recoloured & 0x00FFFFFFu);
            continue;
        }
        uint32_t mixed = pixel & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            mixed |= ((SampleByte(pixel, shift) * (255 - strength) + SampleByte(recoloured, shift) * strength) >> 8)
                     << shift;
        pixel = mixed;
    }
    AdjustBrightnessContrast(adjustment.contrast, adjustment.brightness);
    AdjustHueSaturation(adjustment.hue, adjustment.saturation, 0.0);
    SetChanged(true);
}

void YBitmap::AdjustBrightnessContrast(double contrast, double brightness)
{
    // Neutral contrast is 1.0, which becomes 255, while neutral brightness is 0.
    const int32_t c = int32_t(std::nearbyint(contrast * 255.0));
    const int32_t b = int32_t(std::nearbyint(brightness * 255.0));
    if (c != 255 || b != 0)
    {
        for (uint32_t& pixel : AdjustableColors(*this))
        {
            uint32_t result = pixel & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const int32_t v = int32_t(SampleByte(pixel, shift));
                // Contrast scales the distance from 127, which stays fixed when b is 0. With c =
                // 510 and b = 0, a channel of 150 becomes 46 + 127 = 173.
                result |= uint32_t(AdjustClampChannel((c * (v - 127)) / 255 + b + 127)) << shift;
            }
            pixel = result;
        }
    }
    SetChanged(true);
}

void YBitmap::AdjustHueSaturation(double hue, double saturation, double valueShift)
{
    const int32_t h = int32_t(std::nearbyint(hue * 255.0));
    const int32_t s = int32_t(std::nearbyint(saturation * 255.0));
    const int32_t v = int32_t(std::nearbyint(valueShift * 255.0));
    if (h != 0 || s != 0 || v != 0)
    {
        for (uint32_t& pixel : AdjustableColors(*this))
        {
            uint8_t pixelHue = 0;
            uint8_t pixelSaturation = 0;
            uint8_t pixelValue = 0;
            RGBToHSV(pixel, pixelHue, pixelSaturation, pixelValue);
            // Hue is circular, so it wraps instead of clamping: 10 with h = -20 becomes 246.
            const uint8_t newHue = uint8_t((pixelHue + h) & 0xFF);
            // An s of 0 keeps the saturation, and -255 brings it to 0 for any pixel.
            const uint8_t newSaturation = uint8_t(AdjustClampChannel((pixelSaturation * (s + 256)) / 256));
            const uint8_t newValue = uint8_t(AdjustClampChannel(pixelValue + v));
            HSVToRGB(pixel, newHue, newSaturation, newValue);
        }
    }
    SetChanged(true);
}

void YBitmap::TransformSaturation(int32_t offset, float factor)
{
    for (uint32_t& pixel : AdjustableColors(*this))
    {
        uint8_t hue = 0;
        uint8_t saturation = 0;
        uint8_t value = 0;
        RGBToHSV(pixel, hue, saturation, value);
        // The product is truncated before the offset is added: saturation 101 with factor 0.5 and
        // offset 10 gives 60.
        HSVToRGB(pixel, hue, uint8_t(AdjustClampChannel(offset + int32_t(float(saturation) * factor))), value);
    }
    SetChanged(true);
}

void YBitmap::InvertBrightness()
{
    for (uint32_t& pixel : AdjustableColors(*this))
    {
        const uint32_t m = std::max({SampleByte(pixel, 0), SampleByte(pixel, 8), SampleByte(pixel, 16)});
        // Black has no channel ratios to keep and would divide by zero below, so it becomes white.
        if (m == 0)
        {
            pixel |= 0x00FFFFFFu;
            continue;
        }
        uint32_t result = pixel & 0xFF000000u;
        // Scaling by (255 - m) / m turns the largest channel into 255 - m and keeps the
        // proportions up to truncation: 200, 100, 50 becomes 55, 27, 13.
        for (int shift = 0; shift < 24; shift += 8)
            result |= ((SampleByte(pixel, shift) * (255 - m)) / m) << shift;
        pixel = result;
    }
    SetChanged(true);
}

void YBitmap::InvertColors()
{
    // The mask leaves alpha alone, and a second call restores the original colours.
    for (uint32_t& pixel : AdjustableColors(*this))
        pixel ^= 0x00FFFFFFu;
    SetChanged(true);
}

} // namespace corvale

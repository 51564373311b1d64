/*
 * Copies areas of bitmaps, scaled or turned, by running the shared blit geometry with the row
 * blend of the Copy mode, and resizes whole bitmaps on top of that. ResizeScaled works through
 * ScaleFrom, which uses StretchCopy when neither a plain copy nor a halving fits. The two resizing
 * functions set the changed flag; the two area copies leave it to their caller.
 */
#include "gui/raster/YBitmapScaling.h"

#include "gui/raster/YStretchBlit.h"

namespace corvale
{

void StretchCopy(YBitmap& target, YRect& d, const YBitmap& source, float x0, float y0, float x1, float y1,
                 const uint32_t* opacity, int32_t filter)
{
    if (filter < 0 || filter > 2 || target.GetPixels() == nullptr || source.IsEmpty())
        return;
    if (source.IsPalette())
    {
        // The samplers read 32-bit pixels: a palette source is expanded on a copy first.
        YBitmap expanded(source);
        expanded.ExpandPalette();
        // The expanded copy takes the direct path in this nested call, and d, passed on by
        // reference, still comes back clipped.
        StretchCopy(target, d, expanded, x0, y0, x1, y1, opacity, filter);
        return;
    }
    StretchBlendGeometry(target, d, source, x0, y0, x1, y1, opacity != nullptr ? (*opacity >> 24) : 255u,
                         filter, &blend::BlendImageRow<blend::Copy>);
}

void RotateFrom(YBitmap& target, YRect& d, const YBitmap& source, float x0, float y0, float x1, float y1,
                float angle, const uint32_t* opacity)
{
    RotateBlendGeometry(target, d, source, x0, y0, x1, y1, angle,
                        opacity != nullptr ? (*opacity >> 24) : 255u, &blend::BlendImageRow<blend::Copy>);
}

// Target and source must be different bitmaps: the copy and stretch branches free or resize target
// before they read source.
void ScaleFrom(YBitmap& target, const YBitmap& source, int32_t newWidth, int32_t newHeight, int32_t quality)
{
    if (source.GetWidth() == newWidth && source.GetHeight() == newHeight)
    {
        target.Free();
        target.AssignFrom(source);
    }
    else if (newWidth == source.GetWidth() / 2 && newHeight == source.GetHeight() / 2)
    {
        // Integer halves round down, so 101 by 51 reduced to 50 by 25 comes here too.
        target.HalveFrom(source);
    }
    else
    {
        target.SetSize(newWidth, newHeight);
        YRect whole{0, 0, newWidth - 1, newHeight - 1};
        const uint32_t opaque = 0xFFFFFFFFu;
        // Widths decide: from 100 to 200 with quality 0 the filter becomes 1, while quality 2
        // stays 2.
        const int32_t filter = (source.GetWidth() < newWidth && quality < 2) ? 1 : quality;
        StretchCopy(target, whole, source, 0.0f, 0.0f, float(source.GetWidth() - 1), float(source.GetHeight() - 1),
                    &opaque, filter);
    }
    target.SetChanged(true);
}

void ResizeScaled(YBitmap& bitmap, int32_t newWidth, int32_t newHeight, int32_t quality)
{
    if (bitmap.GetWidth() == newWidth && bitmap.GetHeight() == newHeight)
        return;
    YBitmap scaled;
    ScaleFrom(scaled, bitmap, newWidth, newHeight, quality);
    // The scaled pixels take the place of the old ones; the bitmap keeps its own display divisor
    // and pixel-exact flag, which TakeImageOf would replace with the fresh copy's.
    const uint8_t divisor = bitmap.GetDisplayDivisor();
    const bool exact = bitmap.IsPixelExact();
    bitmap.TakeImageOf(scaled);
    bitmap.SetDisplayDivisor(divisor);
    bitmap.SetPixelExact(exact);
    bitmap.SetChanged(true);
}

} // namespace corvale

#pragma once

#include "gui/YBitmap.h"

namespace corvale
{

// The clipped mapping of a stretched copy, shared by bitmaps and masks: destination pixel (x, y)
// of the rectangle reads the source at ((x - left) x stepX + startX, (y - top) x stepY + startY), always
// inside the source. Single precision, as the copies' inner loops use it.
struct YStretchSetup
{
    float startX = 0.0f;
    float startY = 0.0f;
    float stepX = 0.0f;
    float stepY = 0.0f;

    // Clips destination (written back) to the clip rectangle and the source area (x0, y0) ..
    // (x1, y1) to the source; false when nothing is left to write.
    bool Prepare(YRect& destination, const YRect& clip, int32_t sourceWidth, int32_t sourceHeight, float areaX0,
                 float areaY0, float areaX1, float areaY1) noexcept;
};

// Writes the bilinear samples of a prepared stretch (source at least 2 x 2) into the rectangle of
// the target pixels, alpha scaled by opacityAlpha: the same bytes as YBitmap::SampleBilinear per
// pixel, with the column weights worked out once per call.
void StretchBilinearRows(const YBitmap& source, uint32_t* target, int32_t targetWidth, const YRect& destination,
                         const YStretchSetup& setup, uint32_t opacityAlpha) noexcept;

} // namespace corvale

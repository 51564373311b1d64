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

// Receives the samples of one stretch row: destination columns x .. x + count - 1 of row y.
using YStretchRowSink = void (*)(void* context, int32_t y, int32_t x, const uint32_t* samples, int32_t count);

// Samples a prepared stretch row by row, in runs of up to 256 columns: filter 0 nearest pixel
// (halves to even), 1 bilinear (the bytes of YBitmap::SampleBilinear, column weights worked out
// once per run), 2 cubic; nearest for a source under 2 pixels wide or high. Positions are held
// within the source (past its last column or row they sample that column or row), so nothing
// outside it is read. A 32-bit source.
void StretchSampleRows(const YBitmap& source, const YRect& destination, const YStretchSetup& setup, int32_t filter,
                       YStretchRowSink sink, void* context) noexcept;

} // namespace corvale

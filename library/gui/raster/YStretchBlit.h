#pragma once

#include "gui/YBitmap.h"
#include "gui/raster/YBlendRows.h"

#include <cstdint>

namespace corvale
{

// The geometry of the scaled blits, compiled once and shared by every mode: the destination (cut
// in place to the clip rectangle and to the positions inside the source) is sampled by filter (0
// nearest, 1 bilinear, 2 cubic; nearest for a source under 2 pixels wide or high) and each row of
// samples handed to the mode's row blend with the global alpha. A source without 32-bit pixels
// draws nothing.
void StretchBlendGeometry(YBitmap& target, YRect& destination, const YBitmap& source, float x0, float y0, float x1,
                          float y1, uint32_t globalAlpha, int32_t filter, blend::BlendImageRowFunction blendRow);

// The rotated blit's geometry: every pixel of the destination inside the clip rectangle maps from
// the rectangle as passed onto the source rectangle turned by the angle about its centre, and is
// drawn from the bilinear sample there when that point lies inside the source rectangle and the
// source bitmap (nearest for a source under 2 pixels wide or high).
void RotateBlendGeometry(YBitmap& target, YRect& destination, const YBitmap& source, float x0, float y0, float x1,
                         float y1, float angle, uint32_t globalAlpha, blend::BlendImageRowFunction blendRow);

// The source's 32-bit pixels when it has any (a palette or empty source draws nothing).
inline const uint32_t* BlitSourcePixels(const YBitmap& source) noexcept
{
    return source.GetWidth() > 0 && source.GetHeight() > 0 ? source.GetPixels() : nullptr;
}

// Samples of one target row gathered into runs of consecutive pixels; each run goes to the mode's
// row blend when a pixel is skipped, when the buffer is full and at the end of the row.
class YBlendRuns
{
public:
    YBlendRuns(uint32_t* row, uint32_t globalAlpha, blend::BlendImageRowFunction blendRow) noexcept
        : row(row), globalAlpha(globalAlpha), blendRow(blendRow)
    {
    }
    ~YBlendRuns() { Flush(); }
    YBlendRuns(const YBlendRuns&) = delete;
    YBlendRuns& operator=(const YBlendRuns&) = delete;

    void Add(int64_t x, uint32_t sample) noexcept
    {
        if (count == 0)
            start = x;
        samples[count++] = sample;
        if (count == kRun)
            Flush();
    }

    void Flush() noexcept
    {
        if (count > 0)
            blendRow(row + start, samples, count, globalAlpha);
        count = 0;
    }

private:
    static constexpr int32_t kRun = 256;
    uint32_t* row;
    uint32_t globalAlpha;
    blend::BlendImageRowFunction blendRow;
    int64_t start = 0;
    int32_t count = 0;
    uint32_t samples[kRun];
};

} // namespace corvale

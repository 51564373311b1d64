/*
 * Stretches a source area onto a destination rectangle in two steps. Prepare trims the rectangle
 * to the clip and to the source and works out where in the source sampling starts and how far it
 * moves per pixel. StretchSampleRows then needs that trimmed rectangle together with the same
 * setup; it computes the pixels in short runs and passes each run to a sink. Rectangles are
 * inclusive on all sides.
 */
#include "gui/bitmaps/YStretchSetup.h"

#include "gui/YBilinearSample.h"

#include <algorithm>
#include <cmath>

namespace corvale
{
namespace
{

// A float truncated toward zero, held within the 32-bit range (rectangles far outside the bitmap
// move their edges by more than it holds; the clip tests drop them).
int64_t StretchTruncate(float value) noexcept
{
    // Converting a float that int64 cannot hold is undefined, hence the clamp. Its limit, 2^32, is
    // exact in a float and larger than the distance between any two 32-bit edges.
    return int64_t(std::clamp(value, -4294967296.0f, 4294967296.0f));
}

int32_t StretchEdge(int64_t value) noexcept
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

// Works on copies and writes the rectangle and the members only at the end, so a false result
// leaves them as they were.
bool YStretchSetup::Prepare(YRect& d, const YRect& clip, int32_t sourceWidth, int32_t sourceHeight, float areaX0,
                            float areaY0, float areaX1, float areaY1) noexcept
{
    float x0 = areaX0;
    float y0 = areaY0;
    float x1 = areaX1;
    float y1 = areaY1;
    // The negated comparisons also turn away NaN, which a plain x0 > x1 would let through.
    if (d.right < d.left || d.bottom < d.top || !(x0 <= x1) || !(y0 <= y1))
        return false;
    // Edges in 64 bits while they move: a rectangle near the 32-bit limits keeps its mapping.
    int64_t left = d.left;
    int64_t top = d.top;
    int64_t right = d.right;
    int64_t bottom = d.bottom;
    // The first pixel maps to x0 and the last to x1, so the divisor is right - left: columns 0 to
    // 9 over 0 to 4.5 give a step of 0.5. A single column gets step 0 instead of a division by
    // zero.
    const float sx = left == right ? 0.0f : (x1 - x0) / float(right - left);
    const float sy = top == bottom ? 0.0f : (y1 - y0) / float(bottom - top);
    const float ix = sx != 0.0f ? 1.0f / sx : 0.0f;
    const float iy = sy != 0.0f ? 1.0f / sy : 0.0f;
    if (left < clip.left)
    {
        // The source start moves with the edge: four columns cut at step 0.5 advance x0 by 2.
        x0 += float(clip.left - left) * sx;
        left = clip.left;
    }
    if (top < clip.top)
    {
        y0 += float(clip.top - top) * sy;
        top = clip.top;
    }
    if (!(x0 >= 0.0f))
    {
        // A start before the source skips the columns that fall outside it: x0 = -2 at step 0.5
        // gives -2 * 2 = -4, so left moves right by 4. This follows the clip cut, which may
        // already have brought x0 to 0 or more.
        left -= StretchTruncate(x0 * ix);
        x0 = 0.0f;
    }
    if (!(y0 >= 0.0f))
    {
        top -= StretchTruncate(y0 * iy);
        y0 = 0.0f;
    }
    if (right > clip.right)
    {
        x1 -= float(right - clip.right) * sx;
        right = clip.right;
    }
    if (bottom > clip.bottom)
    {
        y1 -= float(bottom - clip.bottom) * sy;
        bottom = clip.bottom;
    }
    // The last column is found again from the source's last pixel: with 10 source columns, x0 = 0
    // and step 0.5, right becomes left + 18. An x1 between 9 and 10 is not cut; the sampler clamps
    // it.
    if (float(sourceWidth) <= x1)
        right = left + StretchTruncate((float(sourceWidth - 1) - x0) * ix);
    if (float(sourceHeight) <= y1)
        bottom = top + StretchTruncate((float(sourceHeight - 1) - y0) * iy);
    // The source-extent cuts never reach past the clip rectangle.
    right = std::min<int64_t>(right, clip.right);
    bottom = std::min<int64_t>(bottom, clip.bottom);
    if (right < left || bottom < top)
        return false;
    d = {StretchEdge(left), StretchEdge(top), StretchEdge(right), StretchEdge(bottom)};
    startX = x0;
    startY = y0;
    stepX = sx;
    stepY = sy;
    return true;
}

// Works in strips of up to 256 columns, each from top to bottom, so the column tables are computed
// once per strip and fit on the stack. A rectangle 600 wide runs as 256, 256 and 88 columns, and
// the sink sees every row three times.
void StretchSampleRows(const YBitmap& source, const YRect& d, const YStretchSetup& setup, int32_t filter,
                       YStretchRowSink sink, void* context) noexcept
{
    constexpr int32_t kColumnsPerPass = 256;
    const int32_t width = source.GetWidth();
    const int32_t height = source.GetHeight();
    const uint32_t* pixels = source.GetPixels();
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    const float lastColumn = float(width - 1);
    const float lastRow = float(height - 1);
    // The other filters read a neighbour to the right and below, so a source with a single row or
    // column falls back to nearest.
    const bool nearest = filter == 0 || width < 2 || height < 2;
    int32_t columnIndex[kColumnsPerPass];
    uint32_t columnWeight[kColumnsPerPass];
    float columnPosition[kColumnsPerPass];
    uint32_t samples[kColumnsPerPass];
    // Counted in 64 bits, so stepping past a right edge near the 32-bit limit does not overflow.
    for (int64_t first = d.left; first <= d.right; first += kColumnsPerPass)
    {
        const int32_t count = int32_t(std::min<int64_t>(d.right - first + 1, kColumnsPerPass));
        for (int32_t i = 0; i < count; ++i)
        {
            // Computed from the column's offset rather than by repeated adding, so rounding errors
            // do not build up along the row.
            const float position =
                std::clamp(float(first + i - d.left) * setup.stepX + setup.startX, 0.0f, lastColumn);
            columnPosition[i] = position;
            if (nearest)
            {
                columnIndex[i] = int32_t(std::nearbyint(position));
            }
            else
            {
                // Keeps ix + 1 inside the row. In a source 10 wide, position 9 gives ix 8 and
                // fraction 1, which puts the whole weight on the last column.
                const int32_t ix = std::min(int32_t(position), width - 2);
                columnIndex[i] = ix;
                columnWeight[i] = SampleRoundWeight(position - float(ix));
            }
        }
        for (int32_t y = d.top; y <= d.bottom; ++y)
        {
            const float position = std::clamp(float(y - d.top) * setup.stepY + setup.startY, 0.0f, lastRow);
            if (nearest)
            {
                const uint32_t* row = pixels + int64_t(std::nearbyint(position)) * width;
                for (int32_t i = 0; i < count; ++i)
                    samples[i] = row[columnIndex[i]];
            }
            else if (filter == 1)
            {
                const int32_t iy = std::min(int32_t(position), height - 2);
                const uint32_t wy = SampleRoundWeight(position - float(iy));
                const uint32_t* upperRow = pixels + int64_t(iy) * width;
                const uint32_t* lowerRow = upperRow + width;
                int32_t i = 0;
#if defined(__SSE2__)
                const __m128i rowWeight = _mm_set1_epi32(int32_t(wy));
                // Four pixels at a time, blended across in both rows and then between the rows.
                // The loop below goes on from i: of 10 columns it does the last 2, or all of them
                // without SSE2.
                for (; i + 4 <= count; i += 4)
                {
                    const int32_t* ix = columnIndex + i;
                    const __m128i wx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnWeight + i));
                    const auto gather = [&](const uint32_t* row, int32_t offset)
                    {
                        return _mm_setr_epi32(int32_t(row[ix[0] + offset]), int32_t(row[ix[1] + offset]),
                                              int32_t(row[ix[2] + offset]), int32_t(row[ix[3] + offset]));
                    };
                    const __m128i upper = BlendSamplePixelsFour(gather(upperRow, 0), gather(upperRow, 1), wx);
                    const __m128i lower = BlendSamplePixelsFour(gather(lowerRow, 0), gather(lowerRow, 1), wx);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + i),
                                     BlendSamplePixelsFour(upper, lower, rowWeight));
                }
#endif
                for (; i < count; ++i)
                {
                    const int32_t ix = columnIndex[i];
                    const uint32_t wx = columnWeight[i];
                    const uint32_t upper = BlendSamplePixels(upperRow[ix], upperRow[ix + 1], wx);
                    const uint32_t lower = BlendSamplePixels(lowerRow[ix], lowerRow[ix + 1], wx);
                    samples[i] = BlendSamplePixels(upper, lower, wy);
                }
            }
            else
            {
                // Any filter value other than 0 and 1 ends here and uses the exact positions, not
                // the index and weight tables.
                for (int32_t i = 0; i < count; ++i)
                    samples[i] = source.SampleCubic(columnPosition[i], position);
            }
            // The samples buffer is overwritten by the next row, so the sink has to use it up
            // before it returns.
            sink(context, y, int32_t(first), samples, count);
        }
    }
}

} // namespace corvale

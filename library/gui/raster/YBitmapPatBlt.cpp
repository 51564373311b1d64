#include "gui/raster/YBitmapPatBlt.h"

#include "gui/raster/YBlendOps.h"
#include "gui/raster/YBlendRows.h"

#include <algorithm>
#include <type_traits>

// PatBlt_<mode>: the pattern rectangle of a source bitmap repeated across and down the rectangle,
// anchored at (originX, originY): target pixel (x, y) takes source pixel (pattern.left + (x -
// originX) mod width, pattern.top + (y - originY) mod height), blended in the image form. The clip
// only decides which tiled pixels are written. A pattern that is empty, inverted or reaches outside
// the source draws nothing.
namespace corvale
{
namespace
{

int32_t PatBltPhase(int64_t offset, int64_t size) noexcept
{
    return int32_t(((offset % size) + size) % size);
}

template <typename Mode>
void PatBltWorker(YBitmap& target, YRect& rect, const YBitmap& source, const YRect& pattern, uint32_t color,
                  int32_t originX, int32_t originY)
{
    uint32_t* pixels = target.GetPixels();
    const uint32_t* sourcePixels = source.GetPixels();
    if (pixels == nullptr || sourcePixels == nullptr)
        return;
    target.ClipRect(rect);
    const int64_t patternWidth = int64_t(pattern.right) - pattern.left + 1;
    const int64_t patternHeight = int64_t(pattern.bottom) - pattern.top + 1;
    if (patternWidth <= 0 || patternHeight <= 0 || pattern.left < 0 || pattern.top < 0 ||
        pattern.right >= source.GetWidth() || pattern.bottom >= source.GetHeight())
        return;
    if (rect.top > rect.bottom || rect.left > rect.right)
        return;
    const uint32_t globalAlpha = color >> 24;
    const int32_t width = target.GetWidth();
    const int32_t sourceWidth = source.GetWidth();
    const int32_t firstColumn = pattern.left + PatBltPhase(int64_t(rect.left) - originX, patternWidth);
    int32_t sy = pattern.top + PatBltPhase(int64_t(rect.top) - originY, patternHeight);
    for (int32_t y = rect.top; y <= rect.bottom; ++y)
    {
        if (sy > pattern.bottom)
            sy = pattern.top;
        const uint32_t* sourceRow = sourcePixels + int64_t(sy) * sourceWidth;
        uint32_t* row = pixels + int64_t(y) * width;
        int32_t sx = firstColumn;
        if constexpr (std::is_same_v<Mode, blend::AlphaBlend>)
        {
            // Runs of the pattern row up to its right edge.
            for (int32_t x = rect.left; x <= rect.right;)
            {
                const int32_t run =
                    int32_t(std::min<int64_t>(int64_t(pattern.right) - sx + 1, int64_t(rect.right) - x + 1));
                blend::AlphaBlendRowImage(row + x, sourceRow + sx, run, globalAlpha);
                x += run;
                sx = pattern.left;
            }
        }
        else
        {
            for (int32_t x = rect.left; x <= rect.right; ++x)
            {
                const uint32_t p = sourceRow[sx];
                Mode::Blend(row[x], p, blend::Weight(p >> 24, globalAlpha));
                sx = sx < pattern.right ? sx + 1 : pattern.left;
            }
        }
        ++sy;
    }
}

} // namespace

#define CORVALE_DEFINE_PAT_BLT(value, name)                                                                  \
    void PatBlt_##name(YBitmap& target, YRect& rect, const YBitmap& source, const YRect& pattern,            \
                       const uint32_t& color, int32_t originX, int32_t originY)                              \
    {                                                                                                        \
        PatBltWorker<blend::name>(target, rect, source, pattern, color, originX, originY);                   \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_PAT_BLT)
#undef CORVALE_DEFINE_PAT_BLT

} // namespace corvale

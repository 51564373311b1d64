/*
 * Blends one-pixel horizontal and vertical runs straight into the target's pixels and builds a
 * rectangle outline from four of them. Each run cuts itself to the clip rectangle, so the outline
 * hands over its corners uncut and a side outside the clip drops out on its own. No state is kept
 * between calls; the macro near the end binds the templates to the blend modes as plain functions.
 */
#include "gui/raster/YBitmapRectangle.h"

#include "gui/raster/YBlendOps.h"

#include <algorithm>

// Rectangle_<mode>: the one-pixel outline of an ordered rectangle at full coverage, edges in the
// order top, bottom, left, right; the corners belong to the rows, so the sides run over the rows
// strictly between top and bottom. RectangleColumn_<mode> and RectangleRow_DecContrast are the
// clipped runs the sides are drawn with.
namespace corvale
{
namespace
{

// Out of line: the outline calls each run twice.
template <typename Mode>
[[gnu::noinline]] void RectangleColumnRun(YBitmap& target, int32_t x, int32_t y1, int32_t y2, uint32_t color)
{
    uint32_t* pixels = target.GetPixels();
    const YRect& clip = target.GetClipRect();
    if (pixels == nullptr || x < clip.left || x > clip.right)
        return;
    // The ends may come in either order: y1 = 9, y2 = 3 under clip rows 0 .. 5 gives 3 .. 5. A run
    // wholly outside the clip leaves first above last, and the loop does nothing.
    const int32_t first = std::max(std::min(y1, y2), clip.top);
    const int32_t last = std::min(std::max(y1, y2), clip.bottom);
    const uint32_t m = blend::Weight(color >> 24, 255);
    const int32_t width = target.GetWidth();
    for (int32_t y = first; y <= last; ++y)
        Mode::Blend(pixels[x + int64_t(y) * width], color, m);
}

template <typename Mode>
[[gnu::noinline]] void RectangleRowRun(YBitmap& target, int32_t x1, int32_t y, int32_t x2, uint32_t color)
{
    uint32_t* pixels = target.GetPixels();
    const YRect& clip = target.GetClipRect();
    if (pixels == nullptr || y < clip.top || y > clip.bottom)
        return;
    const int32_t first = std::max(std::min(x1, x2), clip.left);
    const int32_t last = std::min(std::max(x1, x2), clip.right);
    const uint32_t m = blend::Weight(color >> 24, 255);
    // The clip tests are the only bounds checks here, so the clip rectangle must lie within the
    // bitmap.
    uint32_t* row = pixels + int64_t(y) * target.GetWidth();
    for (int32_t x = first; x <= last; ++x)
        Mode::Blend(row[x], color, m);
}

template <typename Mode> void RectangleOutline(YBitmap& target, const YRect& rect, uint32_t color)
{
    RectangleRowRun<Mode>(target, rect.left, rect.top, rect.right, color);
    RectangleRowRun<Mode>(target, rect.left, rect.bottom, rect.right, color);
    // With no row strictly between the edges the sides must be skipped, because the column run
    // reorders its ends: top 4 and bottom 5 would pass 5 and 4, and rows 4 .. 5 would be blended a
    // second time. The difference is taken in 64 bits so that extreme coordinates can't overflow.
    if (int64_t(rect.bottom) - rect.top < 2)
        return;
    RectangleColumnRun<Mode>(target, rect.left, rect.top + 1, rect.bottom - 1, color);
    RectangleColumnRun<Mode>(target, rect.right, rect.top + 1, rect.bottom - 1, color);
}

} // namespace

#define CORVALE_DEFINE_RECTANGLE(value, name)                                                                \
    void Rectangle_##name(YBitmap& target, const YRect& rect, const uint32_t& color)                         \
    {                                                                                                        \
        RectangleOutline<blend::name>(target, rect, color);                                                  \
    }                                                                                                        \
    void RectangleColumn_##name(YBitmap& target, int32_t x, int32_t y1, int32_t y2, const uint32_t& color)   \
    {                                                                                                        \
        RectangleColumnRun<blend::name>(target, x, y1, y2, color);                                           \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_RECTANGLE)
#undef CORVALE_DEFINE_RECTANGLE

void RectangleRow_DecContrast(YBitmap& target, int32_t x1, int32_t y, int32_t x2, const uint32_t& color)
{
    RectangleRowRun<blend::DecContrast>(target, x1, y, x2, color);
}

} // namespace corvale

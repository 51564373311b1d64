#include "gui/raster/YBitmapAlphaMask.h"

#include "gui/raster/YBlendOps.h"
#include "gui/raster/YBlendRows.h"

#include <algorithm>
#include <type_traits>
#include <vector>

// AlphaMask_<mode>: one colour painted through an 8-bit coverage mask, colour form: each pixel
// with weight ((colour alpha + 1) x coverage) >> 8. Mask pixel (origin.x, origin.y) lands on the
// destination's top-left corner. Copy writes whole pixels, the mask's shape going into the alpha
// bytes: the whole clipped box, or only the pixels on the mask's runs when it has a run list, or,
// inverted, the whole box with the uncovered part opaque.
namespace corvale
{
namespace
{

// The Copy worker on a clipped box: mask pixel origin lands on the box's top-left corner.
void CopyMaskBox(YBitmap& target, const YRect& box, const YAlphaMask& mask, YPoint origin, uint32_t color,
                 bool invert)
{
    uint32_t* pixels = target.GetPixels();
    const uint8_t* coverage = mask.GetCoverage();
    const uint32_t alpha = color >> 24;
    const int64_t width = target.GetWidth();
    const int64_t maskWidth = mask.GetWidth();
    const std::vector<YAlphaMaskRun>& runs = mask.GetRuns();
    if (invert || runs.empty())
    {
        const int32_t columns = box.right - box.left + 1;
        for (int32_t y = box.top; y <= box.bottom; ++y)
        {
            const uint8_t* from = coverage + (origin.y + y - box.top) * maskWidth + origin.x;
            uint32_t* to = pixels + y * width + box.left;
            for (int32_t i = 0; i < columns; ++i)
                blend::Copy::Blend(to[i], color, blend::Weight(alpha, invert ? 255u - from[i] : from[i]));
        }
        return;
    }
    // The runs of the source rows origin.y .. origin.y + box height - 1, cut to the source columns.
    const int64_t firstRow = origin.y;
    const int64_t lastRow = firstRow + (box.bottom - box.top);
    const int64_t firstColumn = origin.x;
    const int64_t lastColumn = firstColumn + (box.right - box.left);
    auto run = std::lower_bound(runs.begin(), runs.end(), firstRow,
                                [](const YAlphaMaskRun& r, int64_t row) { return r.row < row; });
    for (; run != runs.end() && run->row <= lastRow; ++run)
    {
        const int64_t from = std::max<int64_t>(run->first, firstColumn);
        const int64_t to = std::min<int64_t>(run->last, lastColumn);
        const uint8_t* row = coverage + run->row * maskWidth;
        uint32_t* line = pixels + (box.top + (run->row - firstRow)) * width + (box.left - firstColumn);
        for (int64_t x = from; x <= to; ++x)
            blend::Copy::Blend(line[x], color, blend::Weight(alpha, row[x]));
    }
}

template <typename Mode>
void AlphaMaskWorker(YBitmap& target, YRect& destination, const YAlphaMask& mask, YPoint origin,
                     uint32_t color)
{
    uint32_t* pixels = target.GetPixels();
    const uint8_t* coverage = mask.GetCoverage();
    if (pixels == nullptr || coverage == nullptr || target.ClipBlit(destination, mask, origin))
        return;
    if constexpr (std::is_same_v<Mode, blend::Copy>)
    {
        CopyMaskBox(target, destination, mask, origin, color, false);
        return;
    }
    const uint32_t alpha = color >> 24;
    const int32_t width = target.GetWidth();
    const int32_t maskWidth = mask.GetWidth();
    const int32_t columns = destination.right - destination.left + 1;
    for (int32_t y = destination.top; y <= destination.bottom; ++y)
    {
        const uint8_t* from = coverage + int64_t(origin.y + y - destination.top) * maskWidth + origin.x;
        uint32_t* to = pixels + int64_t(y) * width + destination.left;
        if constexpr (std::is_same_v<Mode, blend::AlphaBlend>)
            blend::AlphaBlendRowMask(to, from, columns, color);
        else
            for (int32_t i = 0; i < columns; ++i)
                Mode::Blend(to[i], color, blend::Weight(alpha, from[i]));
    }
}

} // namespace

#define CORVALE_DEFINE_ALPHA_MASK(value, name)                                                               \
    void AlphaMask_##name(YBitmap& target, YRect& destination, const YAlphaMask& mask, YPoint origin,        \
                          const uint32_t& color)                                                             \
    {                                                                                                        \
        AlphaMaskWorker<blend::name>(target, destination, mask, origin, color);                              \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_ALPHA_MASK)
#undef CORVALE_DEFINE_ALPHA_MASK

void AlphaMaskCopy(YBitmap& target, YRect& destination, const YAlphaMask& mask, YPoint origin,
                   const uint32_t& color, bool invert)
{
    if (!invert)
    {
        AlphaMask_Copy(target, destination, mask, origin, color);
        return;
    }
    if (target.GetPixels() == nullptr || mask.GetCoverage() == nullptr ||
        target.ClipBlit(destination, mask, origin))
        return;
    CopyMaskBox(target, destination, mask, origin, color, true);
}

} // namespace corvale

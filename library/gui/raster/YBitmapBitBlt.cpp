#include "gui/raster/YBitmapBitBlt.h"

#include "gui/raster/YBlendOps.h"
#include "gui/raster/YBlendRows.h"

#include <type_traits>

// BitBlt_<mode>: an unscaled block of a source bitmap blended into the target, image form: each
// source pixel P with weight ((alpha of P + 1) x global alpha) >> 8. Rows top to bottom, pixels
// left to right, each source pixel read just before its target pixel is written. Copy copies all
// four bytes of every pixel.
namespace corvale
{
namespace
{

template <typename Mode>
void BitBltWorker(YBitmap& target, YRect& destination, const YBitmap& source, YPoint origin, uint32_t color)
{
    uint32_t* pixels = target.GetPixels();
    const uint32_t* sourcePixels = source.GetPixels();
    if (pixels == nullptr || sourcePixels == nullptr || target.ClipBlit(destination, source, origin))
        return;
    const uint32_t globalAlpha = color >> 24;
    const int32_t width = target.GetWidth();
    const int32_t sourceWidth = source.GetWidth();
    const int32_t columns = destination.right - destination.left + 1;
    for (int32_t y = destination.top; y <= destination.bottom; ++y)
    {
        const uint32_t* from =
            sourcePixels + int64_t(origin.y + y - destination.top) * sourceWidth + origin.x;
        uint32_t* to = pixels + int64_t(y) * width + destination.left;
        if constexpr (std::is_same_v<Mode, blend::AlphaBlend>)
        {
            blend::AlphaBlendRowImage(to, from, columns, globalAlpha);
        }
        else
        {
            for (int32_t i = 0; i < columns; ++i)
            {
                const uint32_t p = from[i];
                Mode::Blend(to[i], p, blend::Weight(p >> 24, globalAlpha));
            }
        }
    }
}

template <>
void BitBltWorker<blend::Copy>(YBitmap& target, YRect& destination, const YBitmap& source, YPoint origin,
                               uint32_t)
{
    target.CopyBlit(destination, source, origin);
}

} // namespace

#define CORVALE_DEFINE_BITBLT(value, name)                                                                   \
    void BitBlt_##name(YBitmap& target, YRect& destination, const YBitmap& source, YPoint origin,            \
                       const uint32_t& color)                                                                \
    {                                                                                                        \
        BitBltWorker<blend::name>(target, destination, source, origin, color);                               \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_BITBLT)
#undef CORVALE_DEFINE_BITBLT

} // namespace corvale

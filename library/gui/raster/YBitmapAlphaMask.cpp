#include "gui/YBitmap.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/raster/YBlendOps.h"
#include "gui/raster/YBlendRows.h"

#include <type_traits>

// AlphaMask_<mode>: one colour painted through an 8-bit coverage mask, colour form: each pixel
// with weight ((colour alpha + 1) x coverage) >> 8. Mask pixel (origin.x, origin.y) lands on the
// destination's top-left corner. Copy writes the whole clipped box, the mask's shape going into the
// alpha bytes.
namespace corvale
{
namespace
{

template <typename Mode>
void AlphaMaskWorker(YBitmap& target, YRect& destination, const YAlphaMask& mask, YPoint origin,
                     uint32_t color)
{
    uint32_t* pixels = target.GetPixels();
    const uint8_t* coverage = mask.GetCoverage();
    if (pixels == nullptr || coverage == nullptr || target.ClipBlit(destination, mask, origin))
        return;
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
    void YBitmap::AlphaMask_##name(YRect& destination, const YAlphaMask& mask, YPoint origin,                \
                                   const uint32_t& color)                                                    \
    {                                                                                                        \
        AlphaMaskWorker<blend::name>(*this, destination, mask, origin, color);                               \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_ALPHA_MASK)
#undef CORVALE_DEFINE_ALPHA_MASK

} // namespace corvale

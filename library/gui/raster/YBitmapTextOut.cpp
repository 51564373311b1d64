#include "gui/raster/YBitmapTextOut.h"

#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "gui/raster/YBitmapAlphaMask.h"

// TextOut_<mode>: the text laid out in the rectangle by the text layout, each glyph's mask blended
// through AlphaMask_<mode> at the glyph's position. Glyphs are cut only by the clip rectangle, not
// by the layout rectangle.
namespace corvale
{
namespace
{

using TextOutMaskWorker = void (*)(YBitmap&, YRect&, const YAlphaMask&, YPoint, const uint32_t&);

void TextOutGlyphs(YBitmap& target, TextOutMaskWorker worker, const YRect& rect, const YString& text,
                   YFont& font, int32_t flags, const uint32_t& color)
{
    ForEachGlyphMask(rect, text, font, flags,
                     [&](const YRect& box, const YAlphaMask& mask)
                     {
                         YRect place = box;
                         worker(target, place, mask, YPoint{0, 0}, color);
                     });
}

} // namespace

#define CORVALE_DEFINE_TEXT_OUT(value, name)                                                                 \
    void TextOut_##name(YBitmap& target, const YRect& rect, const YString& text, YFont& font, int32_t flags, \
                        const uint32_t& color)                                                               \
    {                                                                                                        \
        TextOutGlyphs(target, &AlphaMask_##name, rect, text, font, flags, color);                            \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_TEXT_OUT)
#undef CORVALE_DEFINE_TEXT_OUT

} // namespace corvale

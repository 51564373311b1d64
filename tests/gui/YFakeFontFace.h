#pragma once

#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"

#include <algorithm>
#include <memory>

namespace corvale::test
{

// A face of fixed metrics without FreeType, so layouts can be checked to the pixel: every
// character from '!' on is advance pixels wide and has a full mask of glyphWidth x ascent pixels
// standing on the baseline (at most 64 x 64); a blank and a tab advance blankAdvance pixels and have no mask;
// 'i' is narrow (1 pixel).
class YFakeFontFace : public YFontFace
{
public:
    YFakeFontFace(int32_t ascentPixels, int32_t descentPixels, int32_t advancePixels, int32_t blankAdvancePixels)
        : advance(advancePixels), blankAdvance(blankAdvancePixels)
    {
        ascent = ascentPixels;
        descent = descentPixels;
        lineHeight = ascentPixels + descentPixels;
        Face = "Fake";
    }

    int32_t advance;
    int32_t blankAdvance;

protected:
    void LoadGlyph(char16_t code, YGlyph& glyph) override
    {
        glyph.loaded = true;
        if (code < 32 && code != u'\t')
            return;
        if (code == u' ' || code == u'\t')
        {
            glyph.advanceX = blankAdvance * 64;
            return;
        }
        const int32_t width = code == u'i' ? 1 : advance;
        glyph.advanceX = width * 64;
        glyph.leftBearing = 0;
        glyph.topBearing = ascent;
        // Masks of enormous fake glyphs stay small: only the metrics matter there.
        glyph.mask = std::make_unique<YAlphaMask>();
        glyph.mask->SetSize(std::min(width, 64), std::min(ascent, 64));
        glyph.mask->Fill(255);
    }
};

// A font holding a fake face of its own.
inline std::unique_ptr<YFont> MakeFakeFont(int32_t ascent = 8, int32_t descent = 2, int32_t advance = 5,
                                           int32_t blankAdvance = 3)
{
    auto font = std::make_unique<YFont>();
    font->AttachFace(std::make_unique<YFakeFontFace>(ascent, descent, advance, blankAdvance));
    return font;
}

} // namespace corvale::test

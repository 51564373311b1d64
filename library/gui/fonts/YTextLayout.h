#pragma once

#include "core/strings/YString.h"
#include "gui/YBitmap.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"

#include <cstdint>

namespace corvale
{

class YAlphaMask;
class YFont;
struct YGlyph;

// Text layout flags, passed through every text operation (only the low byte counts).
enum : int32_t
{
    kTextCentre = 1,
    kTextRight = 2,
    kTextJustify = 3,
    kTextBottom = 4,
    kTextCentreVertically = 8, // wins over kTextBottom
    kTextSingleLine = 0x10,
    // A word wider than the line (a path) breaks after its last "/" or "-" that fits on the line,
    // between letters only where it has none; lines still break at blanks first.
    kTextBreakLongWords = 0x20,
};

// The sequence of items the layout reads: characters, each with its own font, or embedded
// objects of a given size. Must not change while a layout runs.
class YTextItemSource
{
public:
    virtual ~YTextItemSource();
    virtual bool IsEnd() = 0;
    // Whether the next item is a character (false: an embedded object).
    virtual bool IsCharacter() = 0;
    // Stores the next character's code, moves past it and answers its font.
    virtual YFont* GetChar(char16_t& code) = 0;
    // Fills the next object's size in pixels and moves past it.
    virtual void GetObjectSize(int32_t& width, int32_t& height) = 0;
    // Moves to the item with that index.
    virtual void Seek(int32_t position) = 0;
};

// The plain-text source over one text and one font, built on the stack by whoever measures or
// draws a string.
class YTextSource : public YTextItemSource
{
public:
    YTextSource(const YString& text, YFont* font) noexcept : text(text), font(font) {}

    bool IsEnd() override { return position >= text.GetLength(); }
    bool IsCharacter() override { return true; }
    YFont* GetChar(char16_t& code) override
    {
        code = text[position++];
        return font;
    }
    void GetObjectSize(int32_t& width, int32_t& height) override
    {
        width = 0;
        height = 0;
    }
    void Seek(int32_t newPosition) override { position = newPosition; }

private:
    const YString& text;
    YFont* font;
    int32_t position = 0;
};

// One item handed out by the layout: the glyph mask's top-left pixel and the item's cell.
struct YTextGlyph
{
    bool object = false;
    int32_t glyphX = 0;
    int32_t glyphY = 0;
    YAlphaMask* mask = nullptr; // owned by the face; null for objects, blanks and empty glyphs
    YRect cell;
};

// The one text layout engine: breaks a source into lines that fit a rectangle, aligns them and
// hands out the items with their positions. Measuring and drawing run the same engine, so they
// always agree. Lives on the caller's stack for one pass; keeps no per-line storage.
class YTextLayout
{
public:
    void Start(const YRect& rect, YTextItemSource& source, int32_t flags);
    // The next item, or false when every line is done or the next line starts below the
    // rectangle.
    bool NextGlyph(YTextGlyph& glyph);

    int32_t GetLineCount() const noexcept { return lineCount; }
    int32_t GetTotalHeight() const noexcept { return totalHeight; }
    int32_t GetLargestWidth() const noexcept { return largestWidth; }

    static int32_t GetLongestWordWidth(YTextItemSource& source);
    static int32_t GetMinimumWidth(YTextItemSource& source, int32_t flags);
    static int32_t GetWidthForHeight(YTextItemSource& source, int32_t height, int32_t flags);

private:
    struct LineMetrics
    {
        int32_t ascent = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t advance = 0;
        int32_t fontHeight = 0;
    };

    void MeasureLine(int32_t maxWidth);
    void MeasureSingleLine();
    void TakeCharacterMetrics(const YFont& font);
    bool StartLine();
    bool NextItemOfLine(YTextGlyph& glyph);
    bool IsSingleLine() const noexcept { return (flags & kTextSingleLine) != 0; }

    int32_t penX = 0;
    int32_t penY = 0;
    LineMetrics line;
    int32_t itemsToEmit = 0;
    int32_t itemsConsumed = 0;
    bool endedByNewline = false;
    bool endOfText = false;
    YGlyph* currentGlyph = nullptr;
    YTextItemSource* source = nullptr;
    int32_t blanks = 0;
    int32_t justifyRemainder = 0;
    int32_t justifyExtra = 0;
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = -1;
    int32_t y1 = -1;
    // In 64 bits: a rectangle may span the whole int32 range.
    int64_t rectWidth = 0;
    int64_t rectHeight = 0;
    int32_t nextLineTop = 0;
    int32_t consumedBeforeLine = 0;
    int32_t lineIndex = 0;
    int32_t lineCount = 0;
    int32_t totalHeight = 0;
    int32_t largestWidth = 0;
    int32_t flags = 0;
};

// Lays the plain text out in the rectangle and calls place(box, mask) for every glyph that has a
// mask, box being the mask's pixels at the glyph's position. Fonts without a face lay out nothing.
template <typename Place>
void ForEachGlyphMask(const YRect& rect, const YString& text, YFont& font, int32_t flags, Place&& place)
{
    if (font.GetFace() == nullptr)
        return;
    YTextSource source(text, &font);
    YTextLayout layout;
    layout.Start(rect, source, flags);
    YTextGlyph glyph;
    while (layout.NextGlyph(glyph))
    {
        if (glyph.mask == nullptr)
            continue;
        const YRect box{glyph.glyphX, glyph.glyphY, glyph.glyphX + glyph.mask->GetWidth() - 1,
                        glyph.glyphY + glyph.mask->GetHeight() - 1};
        place(box, *glyph.mask);
    }
}

// Lays the text out in the rectangle (text layout flags) and adds its glyphs into the mask with
// value (YAlphaMask::AddMask).
void DrawTextIntoMask(YAlphaMask& mask, const YRect& rect, const YString& text, YFont& font, int32_t flags,
                      uint8_t value);

} // namespace corvale

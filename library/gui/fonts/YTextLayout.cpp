/*
 * Breaks a sequence of characters and inline objects into lines and hands out their positions one
 * item at a time. Start measures the whole source for line count, width and height, places the
 * first line and prepares it; NextGlyph then emits items and calls StartLine for the next line
 * when one runs out. Wrapped lines are measured a second time when they are reached, and measuring
 * moves the source, so the code seeks back before it emits. The size functions need only Start's
 * totals, mostly over a nearly unbounded rectangle, and the font functions apply the layout to
 * strings and masks.
 */
#include "gui/fonts/YTextLayout.h"

#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"

#include <algorithm>
#include <cstdint>

namespace corvale
{
namespace
{

// The rectangle of the unbounded measures.
constexpr int32_t kTextLayoutFar = 2147483645;

// Rounds down for negative values too, where plain division rounds towards zero: 3 gives 1, and -3
// gives -2 instead of -1.
int64_t TextLayoutFloorHalf(int64_t value) noexcept
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

// Rectangles, pens and sums near the int32 limits (a rectangle of the whole coordinate range,
// huge objects or metrics) are computed in 64 bits and stop at the limits instead of wrapping.
int32_t TextLayoutClamp(int64_t value) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

YTextItemSource::~YTextItemSource() = default;

// The font must have a face; callers check that first. The extra spacing goes only into the
// advance, not into the height. A fontHeight still at 0 after measuring marks a line without any
// font metrics, such as one of objects only.
void YTextLayout::TakeCharacterMetrics(const YFont& font)
{
    const YFontFace& face = *font.GetFace();
    line.ascent = std::max(line.ascent, face.ascent);
    line.height = std::max(line.height, face.lineHeight);
    line.advance = std::max(line.advance, face.lineHeight + font.extraLineSpacing);
    line.fontHeight = std::max(line.fontHeight, face.lineHeight);
}

// Fills one line greedily from the source's current position and leaves the source behind the
// items it looked at. itemsConsumed is where the next line starts, counted from this one;
// itemsToEmit leaves out a blank or newline that ended the line.
void YTextLayout::MeasureLine(int32_t maxWidth)
{
    line = LineMetrics();
    blanks = 0;
    justifyExtra = 0;
    justifyRemainder = 0;
    endedByNewline = false;
    endOfText = false;
    itemsConsumed = 0;
    itemsToEmit = 0;
    // Nothing left: itemsConsumed stays 0, which ends the measuring loop in Start.
    if (source->IsEnd())
    {
        endedByNewline = true;
        endOfText = true;
        return;
    }
    int32_t taken = 0;
    int32_t breakPosition = -1;
    int32_t blanksAtBreak = 0;
    LineMetrics beforeBreak;
    // With kTextBreakLongWords: the items up to the last "/" or "-" taken, and the line after it.
    const bool breaksLongWords = (flags & kTextBreakLongWords) != 0;
    int32_t wordBreakPosition = -1;
    int32_t blanksAtWordBreak = 0;
    LineMetrics throughWordBreak;
    bool full = false;
    while (!source->IsEnd())
    {
        ++taken;
        if (!source->IsCharacter())
        {
            int32_t objectWidth = 0;
            int32_t objectHeight = 0;
            source->GetObjectSize(objectWidth, objectHeight);
            // An object wider than the line is counted as exactly the line's width when nothing
            // precedes it. It is therefore accepted there, and the layout moves on.
            if (objectWidth > maxWidth && line.width == 0)
                objectWidth = maxWidth;
            if (line.width > 0 && int64_t(line.width) + objectWidth > maxWidth)
            {
                full = true;
                break;
            }
            line.width = TextLayoutClamp(int64_t(line.width) + objectWidth);
            line.height = std::max(line.height, objectHeight);
            continue;
        }
        char16_t code = 0;
        YFont* font = source->GetChar(code);
        // The item still counts in taken but needs no room. The check also protects the use of
        // GetGlyph below, which returns null without a face.
        if (font == nullptr || font->GetFace() == nullptr)
            continue;
        TakeCharacterMetrics(*font);
        if (code <= 32)
        {
            // Saved before the blank's advance is added, so a line broken here does not include
            // the blank in its width.
            beforeBreak = line;
            if (code == u'\n')
            {
                // The newline is consumed but not emitted. An empty line thus consumes 1 item and
                // emits 0, and its height comes from the newline's font.
                endedByNewline = true;
                itemsConsumed = taken;
                itemsToEmit = taken - 1;
                if (line.fontHeight == 0)
                    line.ascent = line.height - 1;
                return;
            }
            // Noted before the width test, so a blank that does not fit itself becomes the break.
            // The blank count is saved before this one is added, because justification must not
            // give space to a blank that is not drawn.
            breakPosition = taken;
            blanksAtBreak = blanks;
        }
        const bool blank = code == u' ' || code == u'\t';
        if (blank)
            ++blanks;
        if (code > 32 || blank)
        {
            const int32_t advance = font->GetAdvance(*font->GetGlyph(code));
            if (int64_t(line.width) + advance > maxWidth)
            {
                full = true;
                break;
            }
            line.width += advance;
            if (breaksLongWords && (code == u'/' || code == u'-'))
            {
                wordBreakPosition = taken;
                blanksAtWordBreak = blanks;
                throughWordBreak = line;
            }
        }
    }
    if (full)
    {
        // A blank wins over a later "/" or "-". With 10 pixels per character and a width of 35,
        // "ab cd" overflows at "c" (40): breakPosition is 3, so 3 items are consumed, 2 are
        // emitted and the width is 20.
        if (breakPosition > 0)
        {
            itemsConsumed = breakPosition;
            itemsToEmit = breakPosition - 1;
            blanks = blanksAtBreak;
            line = beforeBreak;
        }
        else if (wordBreakPosition > 0)
        {
            // The word fills the line on its own: it ends with its "/" or "-", which is drawn.
            itemsConsumed = wordBreakPosition;
            itemsToEmit = wordBreakPosition;
            blanks = blanksAtWordBreak;
            line = throughWordBreak;
        }
        else
        {
            // With no break point the word is cut before the item that did not fit. If that is the
            // first item, 0 items are consumed and the layout ends there.
            itemsConsumed = taken - 1;
            itemsToEmit = taken - 1;
        }
    }
    else
    {
        // The last line also counts as ended by a newline, which keeps StartLine from justifying
        // it.
        endOfText = true;
        endedByNewline = true;
        itemsConsumed = taken;
        itemsToEmit = taken;
    }
    // Without font metrics the baseline goes to the bottom pixel row of the line.
    if (line.fontHeight == 0)
        line.ascent = line.height - 1;
}

// Measures up to the first newline without a width limit, so the line may be wider than the
// rectangle; StartLine then works with a negative spare width.
void YTextLayout::MeasureSingleLine()
{
    line = LineMetrics();
    blanks = 0;
    justifyExtra = 0;
    justifyRemainder = 0;
    endedByNewline = false;
    endOfText = false;
    int32_t taken = 0;
    bool lastIsControl = false;
    bool newline = false;
    while (!source->IsEnd())
    {
        ++taken;
        lastIsControl = false;
        if (!source->IsCharacter())
        {
            int32_t objectWidth = 0;
            int32_t objectHeight = 0;
            source->GetObjectSize(objectWidth, objectHeight);
            line.width = TextLayoutClamp(int64_t(line.width) + objectWidth);
            line.height = std::max(line.height, objectHeight);
            line.advance = std::max(line.advance, objectHeight);
            continue;
        }
        char16_t code = 0;
        YFont* font = source->GetChar(code);
        lastIsControl = code >= 1 && code <= 32;
        if (font == nullptr || font->GetFace() == nullptr)
            continue;
        TakeCharacterMetrics(*font);
        if (code == u'\n')
        {
            newline = true;
            endedByNewline = true;
            break;
        }
        const bool blank = code == u' ' || code == u'\t';
        if (blank)
            ++blanks;
        if (code > 32 || blank)
            line.width = TextLayoutClamp(int64_t(line.width) + font->GetAdvance(*font->GetGlyph(code)));
    }
    if (newline)
    {
        itemsToEmit = taken - 1;
    }
    else
    {
        endOfText = true;
        // A final blank or control character is not emitted, although the advance of a blank is
        // already in the width.
        itemsToEmit = lastIsControl ? taken - 1 : taken;
    }
    itemsConsumed = itemsToEmit;
    if (line.fontHeight == 0)
        line.ascent = line.height - 1;
}

void YTextLayout::Start(const YRect& rect, YTextItemSource& itemSource, int32_t layoutFlags)
{
    source = &itemSource;
    x0 = rect.left;
    y0 = rect.top;
    x1 = rect.right;
    y1 = rect.bottom;
    flags = layoutFlags & 0xFF;
    // Both edges belong to the rectangle: left 0 and right 9 make 10 pixels. The 64-bit sum holds
    // even the full coordinate range.
    rectWidth = int64_t(x1) - x0 + 1;
    rectHeight = int64_t(y1) - y0 + 1;
    currentGlyph = nullptr;
    itemsToEmit = -1;
    line.ascent = -1;
    if (IsSingleLine())
    {
        lineCount = 1;
        source->Seek(0);
        MeasureSingleLine();
        totalHeight = line.height;
        largestWidth = line.width;
    }
    else
    {
        lineCount = 0;
        totalHeight = 0;
        largestWidth = 0;
        int32_t consumedSoFar = 0;
        int32_t lastAdvance = 0;
        int32_t lastHeight = 0;
        source->Seek(0);
        MeasureLine(TextLayoutClamp(rectWidth));
        while (itemsConsumed >= 1)
        {
            ++lineCount;
            totalHeight = TextLayoutClamp(int64_t(totalHeight) + line.advance);
            largestWidth = std::max(largestWidth, line.width);
            lastAdvance = line.advance;
            lastHeight = line.height;
            consumedSoFar += itemsConsumed;
            // Measuring may have read past the break, so the source goes back to the start of the
            // next line.
            source->Seek(consumedSoFar);
            MeasureLine(TextLayoutClamp(rectWidth));
        }
        // The last line counts with its height, not its advance: three lines of height 12 and
        // advance 15 make 45 - 15 + 12 = 42.
        if (lineCount > 0)
            totalHeight = TextLayoutClamp(int64_t(totalHeight) - lastAdvance + lastHeight);
    }
    // Text taller than the rectangle starts at its top edge. A text of 42 in a height of 100
    // starts at 29 when centred and at 58 at the bottom.
    int64_t start = 0;
    if ((flags & kTextCentreVertically) != 0)
        start = std::max<int64_t>(0, (rectHeight - totalHeight) / 2);
    else if ((flags & kTextBottom) != 0)
        start = std::max<int64_t>(0, rectHeight - totalHeight);
    nextLineTop = TextLayoutClamp(y0 + start);
    consumedBeforeLine = 0;
    lineIndex = 0;
    // A line count of 0 makes NextGlyph return false at once.
    if (!StartLine())
        lineCount = 0;
}

bool YTextLayout::StartLine()
{
    source->Seek(consumedBeforeLine);
    if (!IsSingleLine())
        MeasureLine(TextLayoutClamp(rectWidth));
    // Both counts must be 0 for the text to be over: an empty line emits nothing but has consumed
    // its newline.
    if (itemsConsumed <= 0 && itemsToEmit <= 0)
        return false;
    const int32_t lineStart = consumedBeforeLine;
    consumedBeforeLine += itemsConsumed;
    const int64_t spare = rectWidth - line.width;
    // Needs all bits of the justify value and comes first, so centre or right bits set along with
    // it do not take over.
    if ((flags & kTextJustify) == kTextJustify)
    {
        penX = x0;
        if (!IsSingleLine() && !endOfText && !endedByNewline)
        {
            // A spare width of 17 with 6 consumed items gives 17 / 5 = 3 pixels after each item
            // and leaves 2, which NextItemOfLine hands to the blanks.
            justifyExtra = itemsConsumed >= 2 ? TextLayoutClamp(spare / (itemsConsumed - 1)) : 0;
            justifyRemainder = TextLayoutClamp(spare - int64_t(justifyExtra) * (itemsConsumed - 1));
        }
    }
    else if ((flags & kTextCentre) != 0)
    {
        penX = TextLayoutClamp(x0 + TextLayoutFloorHalf(spare + 1));
    }
    else if ((flags & kTextRight) != 0)
    {
        penX = TextLayoutClamp(x0 + spare);
    }
    else
    {
        penX = x0;
    }
    penY = nextLineTop;
    source->Seek(lineStart);
    nextLineTop = TextLayoutClamp(int64_t(nextLineTop) + line.advance);
    return true;
}

bool YTextLayout::NextItemOfLine(YTextGlyph& glyph)
{
    for (;;)
    {
        if (itemsToEmit <= 0 || source->IsEnd())
            return false;
        // Counted before control characters are skipped, because itemsToEmit includes them.
        --itemsToEmit;
        glyph.mask = nullptr;
        glyph.object = false;
        int32_t advance = 0;
        int32_t verticalAdvance = 0;
        if (!source->IsCharacter())
        {
            int32_t objectHeight = 0;
            source->GetObjectSize(advance, objectHeight);
            glyph.object = true;
        }
        else
        {
            char16_t code = 0;
            YFont* font = source->GetChar(code);
            if (font != nullptr && font->GetFace() != nullptr)
            {
                if (code < 32 && code != u'\t')
                {
                    if (source->IsEnd())
                        return false;
                    continue;
                }
                YGlyph* found = font->GetGlyph(code);
                currentGlyph = found;
                if (found->mask)
                {
                    glyph.mask = found->mask.get();
                    glyph.glyphX = TextLayoutClamp(int64_t(penX) + found->leftBearing);
                    // The baseline lies at the pen plus the line's ascent, and the top bearing is
                    // measured upwards from it: pen 10, ascent 12 and bearing 9 give 13. A
                    // positive vertical shift raises the glyph.
                    glyph.glyphY =
                        TextLayoutClamp(int64_t(penY) + line.ascent - found->topBearing - font->verticalShift);
                }
                advance = font->GetAdvance(*found);
                if ((code == u' ' || code == u'\t') && blanks > 0)
                {
                    // Dividing by the blanks still to come uses up the remainder exactly: 7 pixels
                    // over 3 blanks become 2, 2 and 3.
                    const int32_t share = justifyRemainder / blanks;
                    advance += share;
                    justifyRemainder -= share;
                    --blanks;
                }
                verticalAdvance = found->advanceY;
            }
        }
        // The edges are inclusive, so a zero advance gives a right edge left of the left one. The
        // justification gap stays outside the cell, while a blank's share is inside it.
        glyph.cell = {penX, penY, TextLayoutClamp(int64_t(penX) + advance - 1),
                      TextLayoutClamp(int64_t(penY) + line.height - 1)};
        penX = TextLayoutClamp(int64_t(penX) + advance + justifyExtra);
        penY = TextLayoutClamp(int64_t(penY) + verticalAdvance);
        return true;
    }
}

bool YTextLayout::NextGlyph(YTextGlyph& glyph)
{
    while (lineIndex < lineCount)
    {
        if (NextItemOfLine(glyph))
            return true;
        // The bottom row belongs to the rectangle, so a line that starts on it is still emitted
        // even if the rest lies below.
        if (nextLineTop > y1)
            break;
        ++lineIndex;
        if (lineIndex >= lineCount || !StartLine())
            break;
    }
    // Makes later calls return false without touching the source.
    lineIndex = lineCount;
    return false;
}

int32_t YTextLayout::GetLongestWordWidth(YTextItemSource& source)
{
    source.Seek(0);
    int32_t run = 0;
    int32_t best = 0;
    while (!source.IsEnd())
    {
        if (!source.IsCharacter())
        {
            int32_t objectWidth = 0;
            int32_t objectHeight = 0;
            source.GetObjectSize(objectWidth, objectHeight);
            // An object does not end a word: it joins the characters on both sides into one run.
            // Codes up to 32 do end it.
            run = TextLayoutClamp(int64_t(run) + objectWidth);
            continue;
        }
        char16_t code = 0;
        YFont* font = source.GetChar(code);
        if (font == nullptr || font->GetFace() == nullptr)
            continue;
        if (code <= 32)
        {
            best = std::max(best, run);
            run = 0;
        }
        else
        {
            run = TextLayoutClamp(int64_t(run) + font->GetAdvance(*font->GetGlyph(code)));
        }
    }
    return std::max(best, run);
}

int32_t YTextLayout::GetMinimumWidth(YTextItemSource& source, int32_t flags)
{
    if ((flags & kTextSingleLine) == 0)
        return GetLongestWordWidth(source);
    // A single line cannot wrap, so its full width is the minimum.
    YTextLayout layout;
    layout.Start(YRect{0, 0, kTextLayoutFar, kTextLayoutFar}, source, flags);
    return layout.largestWidth;
}

int32_t YTextLayout::GetWidthForHeight(YTextItemSource& source, int32_t height, int32_t flags)
{
    YTextLayout layout;
    if ((flags & kTextSingleLine) != 0)
    {
        layout.Start(YRect{0, 0, kTextLayoutFar, kTextLayoutFar}, source, 0);
        return layout.largestWidth;
    }
    // Bisects between the longest word and the unwrapped width. That upper end is not tested
    // itself, so it is the result when no trial fits the height.
    int32_t low = GetLongestWordWidth(source);
    layout.Start(YRect{0, 0, kTextLayoutFar, kTextLayoutFar + 1}, source, 0);
    int32_t high = layout.largestWidth;
    while (high - low > 1)
    {
        const int32_t middle = (low + high) / 2;
        YTextLayout trial;
        // The right edge is inclusive, so middle - 1 gives a width of exactly middle.
        trial.Start(YRect{0, 0, middle - 1, kTextLayoutFar + 1}, source, 0);
        if (trial.totalHeight > height)
            low = middle;
        else
            high = trial.largestWidth;
    }
    return high;
}

// ---------------------------------------------------------------------------------------------
// The layout's measures and renderers of fonts and masks

void YFont::GetTextExtent(const YString& text, int32_t& width, int32_t& height)
{
    YTextSource source(text, this);
    YTextLayout layout;
    layout.Start(YRect{0, 0, kTextLayoutFar, kTextLayoutFar}, source, 0);
    width = layout.GetLargestWidth();
    height = layout.GetTotalHeight();
}

int32_t YFont::GetWrappedTextSize(YTextItemSource& source, int32_t width, int32_t* usedWidth, int32_t flags)
{
    YTextLayout layout;
    // A width of 200 becomes the right edge 199. Subtracting in 64 bits keeps the smallest int32
    // from wrapping.
    layout.Start(YRect{0, 0, TextLayoutClamp(int64_t(width) - 1), kTextLayoutFar + 1}, source, flags);
    if (usedWidth != nullptr)
        *usedWidth = layout.GetLargestWidth();
    return layout.GetTotalHeight();
}

void YFont::RenderText(const YString& text, YAlphaMask& mask, bool counterClockwise)
{
    int32_t width = 0;
    int32_t height = 0;
    GetTextExtent(text, width, height);
    // A damaged font can claim metrics that make a short text gigantic: beyond the pixel limit of
    // the image readers nothing is rendered, rather than allocating without bound.
    if (int64_t(width) * int64_t(height) > YBitmap::kMaxImagePixels)
    {
        mask.Free();
        return;
    }
    // The layout runs only from left to right, so the text is drawn upright into a temporary mask,
    // which is then turned into the caller's.
    YAlphaMask upright;
    upright.SetSize(width, height);
    upright.Fill(0);
    if (!upright.IsEmpty())
        DrawTextIntoMask(upright, YRect{0, 0, width - 1, height - 1}, text, *this,
                         kTextCentre | kTextCentreVertically | kTextSingleLine, 255);
    if (counterClockwise)
        upright.RotateLeftInto(mask);
    else
        upright.RotateRightInto(mask);
}

void DrawTextIntoMask(YAlphaMask& mask, const YRect& rect, const YString& text, YFont& font, int32_t flags,
                      uint8_t value)
{
    // Layout and drawing are separate: ForEachGlyphMask supplies the box and mask, and the
    // callback only adds that mask to the target, reading it from its corner (0, 0).
    ForEachGlyphMask(rect, text, font, flags, [&](const YRect& box, const YAlphaMask& glyph) {
        mask.AddMask(box, glyph, YPoint{0, 0}, value, false);
    });
}

} // namespace corvale

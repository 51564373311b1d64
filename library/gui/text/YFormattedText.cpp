/*
 * Turns mark-up text into a list of elements, paragraphs of styled runs and table rows, and
 * measures and draws that list through a YDrawer. SetText feeds the XML parser's events to a
 * builder, which keeps a stack of open tags and appends elements as text, icons and cells arrive.
 * Measuring adds up the elements' heights and takes the largest of their widths; a row's cells
 * hold element lists of their own, so the same helpers serve both levels. Drawing first lays out
 * one height per element for the target rectangle and then paints them from the top down. A small
 * context made for each call carries the drawer, base font, colour, alpha and single-line setting
 * to the elements.
 */
#include "gui/text/YFormattedText.h"

#include "gui/bitmaps/YAlphaMask.h"
#include "gui/drawing/YDrawer.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "io/xml/YXMLParser.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace corvale
{
namespace
{

// The rectangle side of unbounded measures (as the text layout's own).
constexpr int32_t kFormattedFar = 2147483645;
// Numbers of the mark-up (paddings, widths, spacings) are kept to this, so sums stay in range.
constexpr int32_t kFormattedMaxPixels = 10000;

// Fonts of the style that the runs pick (the standard font table's order).
constexpr int32_t kFontBold = 1;
constexpr int32_t kFontItalic = 2;
// The tags l1 to l4 add 0 to 3 to this, so l3 picks font 6.
constexpr int32_t kFontLarge1 = 4;

// ((a + 1) x b) >> 8: the alpha product of the drawing code.
uint8_t ScaleAlpha(uint32_t a, uint32_t b) noexcept
{
    // The added one makes an a of 255 neutral: (255 + 1) x 128 >> 8 is 128 again. An a of 0 gives
    // 0 for any b up to 255.
    return static_cast<uint8_t>(((a + 1) * b) >> 8);
}

// Replaces the top byte and keeps the other three: 0xFF102030 with alpha 0x80 becomes 0x80102030.
uint32_t WithAlpha(uint32_t color, uint8_t alpha) noexcept
{
    return (color & 0xFFFFFFu) | (uint32_t(alpha) << 24);
}

// Tag names and keyword values go through here, so their letter case does not matter.
bool NameIs(const YString& name, const char* tag) noexcept
{
    return CompareNoCase(name.GetRef(), YTextRef::FromBytes(tag)) == 0;
}

// The style of a run of characters.
struct FormattedRunStyle
{
    bool bold = false;
    bool italic = false;
    int32_t sizeFont = -1; // a standard font chosen by <size>, -1 none
    bool hasColor = false;
    uint32_t color = 0;
    // <cred>, <cgreen>, <cblue>: the style's colour entry 2, 3 or 4 (in the drawer's context), -1
    // none.
    int32_t styleColor = -1;
    // An inner alpha tag replaces the outer value; the two are not multiplied.
    uint8_t alpha = 255;

    // RunOf compares styles with this to decide whether a character joins the last run. Being
    // defaulted, it takes in each field added to the struct.
    bool operator==(const FormattedRunStyle&) const = default;

    // Exactly one font is picked: a size beats bold, and bold beats italic. Bold and italic
    // together therefore give the bold font, and bold inside l1 stays at font 4. A negative
    // sizeFont counts as no size.
    int32_t ResolveFont(int32_t baseFont) const noexcept
    {
        if (sizeFont >= 0)
            return sizeFont;
        if (bold)
            return kFontBold;
        if (italic)
            return kFontItalic;
        return baseFont;
    }

    // Starts from the run's own colour or, without one, the context's, and lets a style colour
    // entry take precedence over both.
    uint32_t ResolveColor(const YFormattedTextContext& context) const noexcept
    {
        uint32_t base = hasColor ? color : context.color;
        if (styleColor >= 0)
            context.drawer.GetColor(base, styleColor);
        // Three alphas multiply: the colour's, the run's and the whole drawing's. An opaque colour
        // with run alpha 128 and context alpha 128 gives 128 first, then (128 + 1) x 128 >> 8 =
        // 64.
        const uint8_t a = ScaleAlpha(ScaleAlpha(base >> 24, alpha), context.alpha);
        return WithAlpha(base, a);
    }
};

// One item of a paragraph: a character of a run, or a standard icon (icon >= 0).
struct FormattedItem
{
    char16_t code = 0;
    // Index into the paragraph's runs. Icons have one too, since their colour and alpha come from
    // the run.
    int32_t run = 0;
    int32_t icon = -1;
    // Passed on to PaintIcon; the builder derives it from the icon's vertical alignment.
    uint8_t iconFlags = 0;
};

// The item source of a paragraph: each character in its run's font, each icon as an object of
// the icon's size. Remembers the item read last, which is the one the layout hands out.
class FormattedParagraphSource final : public YTextItemSource
{
public:
    FormattedParagraphSource(const std::vector<FormattedItem>& items, const std::vector<FormattedRunStyle>& runs,
                             const YFormattedTextContext& context)
        : items(items), drawer(context.drawer)
    {
        // The base font also stands in for each run whose own font the drawer does not have. The
        // fonts list gets one entry per run in the same order, so GetChar can index it with the
        // item's run number.
        YFont* const base = context.drawer.GetFont(context.fontIndex);
        fonts.reserve(runs.size());
        for (const FormattedRunStyle& run : runs)
        {
            const int32_t index = run.ResolveFont(context.fontIndex);
            YFont* font = index == context.fontIndex ? base : context.drawer.GetFont(index);
            fonts.push_back(font != nullptr ? font : base);
        }
    }

    bool IsEnd() override { return position >= static_cast<int32_t>(items.size()); }
    // Tells which of GetChar and GetObjectSize fits the next item. None of the three checks the
    // range, so IsEnd has to be false before they are called.
    bool IsCharacter() override { return items[size_t(position)].icon < 0; }
    YFont* GetChar(char16_t& code) override
    {
        // Noted before the position advances, so GetLast names the item being returned and not the
        // one after it.
        last = position;
        const FormattedItem& item = items[size_t(position++)];
        code = item.code;
        return fonts[size_t(item.run)];
    }
    void GetObjectSize(int32_t& width, int32_t& height) override
    {
        last = position;
        const FormattedItem& item = items[size_t(position++)];
        // An icon that the drawer lacks measures 0 by 0 but still uses up its item, which keeps
        // the positions in step with the items.
        YAlphaMask* icon = drawer.GetStdIcon(item.icon);
        width = icon != nullptr ? icon->GetWidth() : 0;
        height = icon != nullptr ? icon->GetHeight() : 0;
    }
    // Moves only the reading position; the last item stays as it was until the next read.
    void Seek(int32_t newPosition) override { position = newPosition; }

    // The index of the item read last, or -1 before the first read.
    int32_t GetLast() const noexcept { return last; }

private:
    // Refers to the paragraph's own list, so the source must not outlive the paragraph, and no
    // items may be added while it is in use.
    const std::vector<FormattedItem>& items;
    YDrawer& drawer;
    std::vector<YFont*> fonts;
    int32_t position = 0;
    int32_t last = -1;
};

// A paragraph: styled runs, line breaks and icons, aligned left, centred or right.
class FormattedParagraph final : public YFormattedTextElement
{
public:
    // Items and runs are plain values, so the member-wise copy shares nothing with the original.
    std::unique_ptr<YFormattedTextElement> Clone() const override
    {
        return std::make_unique<FormattedParagraph>(*this);
    }

    int32_t GetHeightForWidth(const YFormattedTextContext& context, int32_t width, int32_t& usedWidth) override
    {
        usedWidth = 0;
        // Without a single pixel of width there is nothing to wrap into: height and used width are
        // both 0.
        if (width < 1)
            return 0;
        FormattedParagraphSource source(items, runs, context);
        return YFont::GetWrappedTextSize(source, width, &usedWidth, Flags(context));
    }
    int32_t GetMinimumWidth(const YFormattedTextContext& context) override
    {
        FormattedParagraphSource source(items, runs, context);
        return YTextLayout::GetMinimumWidth(source, Flags(context));
    }
    // Height and natural width come from the same unbounded layout, so they describe the paragraph
    // with no wrapping at the sides.
    int32_t GetHeight(const YFormattedTextContext& context) override { return Unbounded(context).second; }
    int32_t GetNaturalWidth(const YFormattedTextContext& context) override { return Unbounded(context).first; }
    void Draw(const YFormattedTextContext& context, const YRect& row) override
    {
        FormattedParagraphSource source(items, runs, context);
        YTextLayout layout;
        layout.Start(row, source, Flags(context));
        YTextGlyph glyph;
        while (layout.NextGlyph(glyph))
        {
            // The source's last item links the glyph to its run or icon. It has to be fetched
            // before the next NextGlyph call, which reads further items.
            const FormattedItem& item = items[size_t(source.GetLast())];
            const uint32_t color = runs[size_t(item.run)].ResolveColor(context);
            if (glyph.object)
            {
                // Rectangles include their right and bottom edges, so a 16 pixel wide icon is
                // covered by 0 to 15.
                if (YAlphaMask* icon = context.drawer.GetStdIcon(item.icon); icon != nullptr && !icon->IsEmpty())
                    context.drawer.PaintIcon(glyph.cell, *icon,
                                             YRect{0, 0, icon->GetWidth() - 1, icon->GetHeight() - 1},
                                             item.iconFlags, color, 1, YPoint{icon->GetWidth(), icon->GetHeight()});
                continue;
            }
            // Glyphs without a mask and fully transparent ones need no drawing. Icons have been
            // dealt with above and do not pass this test.
            if (glyph.mask == nullptr || (color >> 24) == 0)
                continue;
            // The edges are inclusive here as well: a mask 8 wide at x 10 covers 10 to 17.
            const YRect box{glyph.glyphX, glyph.glyphY, glyph.glyphX + glyph.mask->GetWidth() - 1,
                            glyph.glyphY + glyph.mask->GetHeight() - 1};
            context.drawer.AlphaMask(box, *glyph.mask, YPoint{0, 0}, color, 1);
        }
    }
    // Depends on the document's setting alone, not on whether the text has a place to break.
    bool CanWrap(bool singleLineDocument) const override { return !singleLineDocument; }

    bool IsEmpty() const noexcept { return items.empty(); }
    // An empty paragraph counts as being at a line's start. An icon has code 0, so a blank that
    // follows an icon is kept as a real space.
    bool EndsLine() const noexcept { return items.empty() || items.back().code == u'\n'; }

    void AddCharacter(char16_t code, const FormattedRunStyle& style)
    {
        items.push_back(FormattedItem{code, RunOf(style), -1, 0});
    }
    void AddIcon(int32_t icon, uint8_t flags, const FormattedRunStyle& style)
    {
        // Code 0 keeps the icon from being taken for a line break by EndsLine; the icon number of
        // 0 or more is what marks it as an icon.
        items.push_back(FormattedItem{0, RunOf(style), icon, flags});
    }

    int32_t alignment = 0; // 0 left, kTextCentre or kTextRight

private:
    // Every measuring call and Draw take their flags from here, so all of them lay the text out
    // under the same rules.
    int32_t Flags(const YFormattedTextContext& context) const noexcept
    {
        return alignment | (context.singleLine ? kTextSingleLine : 0);
    }
    // The largest width and the total height with lines broken at line breaks only.
    std::pair<int32_t, int32_t> Unbounded(const YFormattedTextContext& context)
    {
        FormattedParagraphSource source(items, runs, context);
        YTextLayout layout;
        layout.Start(YRect{0, 0, kFormattedFar, kFormattedFar}, source, Flags(context));
        return {layout.GetLargestWidth(), layout.GetTotalHeight()};
    }
    // Returns the run for a style, adding one only when it differs from the last run. Earlier runs
    // are not searched: plain, bold, plain makes runs 0, 1 and 2, although 0 and 2 are equal. Runs
    // are only ever appended, so indices already stored in items stay valid.
    int32_t RunOf(const FormattedRunStyle& style)
    {
        if (runs.empty() || !(runs.back() == style))
            runs.push_back(style);
        return static_cast<int32_t>(runs.size()) - 1;
    }

    std::vector<FormattedItem> items;
    std::vector<FormattedRunStyle> runs;
};

using FormattedElements = std::vector<std::unique_ptr<YFormattedTextElement>>;

// The elements are held by unique_ptr and cannot be copied as a list, so each one makes its own
// deep copy, in the same order.
FormattedElements CloneElements(const FormattedElements& source)
{
    FormattedElements copy;
    copy.reserve(source.size());
    for (const auto& element : source)
        copy.push_back(element->Clone());
    return copy;
}

// Elements stack vertically, so heights add up while the used width is the largest one: 20 high by
// 50 wide over 30 high by 80 wide gives height 50 and used width 80. An empty list gives 0 for
// both.
int32_t SumHeightsForWidth(const FormattedElements& elements, const YFormattedTextContext& context, int32_t width,
                           int32_t& usedWidth)
{
    int32_t height = 0;
    usedWidth = 0;
    for (const auto& element : elements)
    {
        int32_t used = 0;
        height += element->GetHeightForWidth(context, width, used);
        usedWidth = std::max(usedWidth, used);
    }
    return height;
}

// Has the same signature as LargestNaturalWidth because RowWidth takes either of them as a
// function pointer. Both answer 0 for an empty list.
int32_t LargestMinimumWidth(const FormattedElements& elements, const YFormattedTextContext& context)
{
    int32_t width = 0;
    for (const auto& element : elements)
        width = std::max(width, element->GetMinimumWidth(context));
    return width;
}

int32_t LargestNaturalWidth(const FormattedElements& elements, const YFormattedTextContext& context)
{
    int32_t width = 0;
    for (const auto& element : elements)
        width = std::max(width, element->GetNaturalWidth(context));
    return width;
}

int32_t SumHeights(const FormattedElements& elements, const YFormattedTextContext& context)
{
    int32_t height = 0;
    for (const auto& element : elements)
        height += element->GetHeight(context);
    return height;
}

// Draws elements stacked from the rectangle's top at their heights for its width.
void DrawStacked(const FormattedElements& elements, const YFormattedTextContext& context, const YRect& rect)
{
    // Both edges belong to the rectangle, so left 10 and right 109 make a width of 100.
    const int32_t width = rect.right - rect.left + 1;
    int32_t top = rect.top;
    for (const auto& element : elements)
    {
        int32_t used = 0;
        const int32_t height = element->GetHeightForWidth(context, width, used);
        // An element of height 0 would give a rectangle whose bottom lies above its top, so it is
        // passed over.
        if (height > 0)
            element->Draw(context, YRect{rect.left, top, rect.right, top + height - 1});
        top += height;
        // Elements that would begin below the rectangle are not drawn. One that begins inside it
        // is drawn at its full height, even past the bottom edge.
        if (top > rect.bottom)
            break;
    }
}

// How a table cell's width is given.
enum class FormattedCellWidth
{
    Natural,    // its content's width
    Pixels,     // a number
    Percent,    // a share of the row's inner width
    MaxStdIcon, // the widest standard icon of the style
};

// One cell of a row. Its content list makes it movable but not copyable, which is why the row has
// a copy constructor of its own.
struct FormattedCell
{
    FormattedElements content;
    FormattedCellWidth widthKind = FormattedCellWidth::Natural;
    // Pixels or a percentage from 0 to 100, depending on widthKind; not used for the other two
    // kinds.
    int32_t widthValue = 0;
    // Takes effect only while widthKind is Natural; a given width wins over it.
    bool autosize = false;
    int32_t valign = 0; // 0 top, 1 centre, 2 bottom
    // Kept free on all four sides of the content. A pixel or percent width already includes it,
    // while natural and icon widths have it added: width 100 with padding 5 leaves 90 for the
    // content, and natural content of 90 makes a cell of 100.
    int32_t padding = 0;
    // Strength of a fill in the context's text colour behind the cell; 0 means no fill.
    uint8_t fillAlpha = 0;
};

// The width of the widest standard icon that the drawer's style has.
int32_t WidestStandardIcon(YDrawer& drawer)
{
    int32_t widest = 0;
    // This asks the drawer for every standard icon, so the callers do it once per row and only if
    // a cell needs the result.
    for (int32_t index = 0; index < YStandardNames::kIconCount; ++index)
        if (YAlphaMask* icon = drawer.GetStdIcon(index); icon != nullptr)
            widest = std::max(widest, icon->GetWidth());
    return widest;
}

// One row of table cells side by side.
class FormattedTableRow final : public YFormattedTextElement
{
public:
    FormattedTableRow() = default;
    // Copies cell by cell because the content has to be cloned. A field added to FormattedCell or
    // to the row must be added here too, or Clone loses it.
    FormattedTableRow(const FormattedTableRow& other)
        : padding(other.padding), cellSpacing(other.cellSpacing), heightPercent(other.heightPercent),
          heightPixels(other.heightPixels)
    {
        cells.reserve(other.cells.size());
        for (const FormattedCell& cell : other.cells)
        {
            FormattedCell copy;
            copy.content = CloneElements(cell.content);
            copy.widthKind = cell.widthKind;
            copy.widthValue = cell.widthValue;
            copy.autosize = cell.autosize;
            copy.valign = cell.valign;
            copy.padding = cell.padding;
            copy.fillAlpha = cell.fillAlpha;
            cells.push_back(std::move(copy));
        }
    }

    std::unique_ptr<YFormattedTextElement> Clone() const override
    {
        return std::make_unique<FormattedTableRow>(*this);
    }

    // The row is as high as its tallest cell, plus its own padding above and below. The used width
    // is the sum of cells, gaps and padding: padding 2, spacing 4 and cells of 30 and 50 give 4 +
    // 4 + 80 = 88. The height attributes play no part here.
    int32_t GetHeightForWidth(const YFormattedTextContext& context, int32_t width, int32_t& usedWidth) override
    {
        std::vector<int32_t> widths = CellWidths(context, width);
        int32_t height = 0;
        usedWidth = 2 * padding + Spacing();
        for (size_t i = 0; i < cells.size(); ++i)
        {
            height = std::max(height, CellHeight(context, cells[i], widths[i]));
            usedWidth += widths[i];
        }
        return cells.empty() ? 0 : height + 2 * padding;
    }
    int32_t GetMinimumWidth(const YFormattedTextContext& context) override
    {
        return RowWidth(context, LargestMinimumWidth);
    }
    // Measures the cells' content unwrapped and so needs no cell widths.
    int32_t GetHeight(const YFormattedTextContext& context) override
    {
        int32_t height = 0;
        for (const FormattedCell& cell : cells)
            height = std::max(height, SumHeights(cell.content, context) + 2 * cell.padding);
        return cells.empty() ? 0 : height + 2 * padding;
    }
    int32_t GetNaturalWidth(const YFormattedTextContext& context) override
    {
        return RowWidth(context, LargestNaturalWidth);
    }
    // The height attributes can only enlarge a row, since its content's height is the lower limit.
    // With content 40 high, 50 percent of an area 300 high gives 150, and heightPixels of 180
    // would raise that to 180.
    int32_t GetLayoutHeight(const YFormattedTextContext& context, int32_t width, int32_t height) override
    {
        int32_t used = 0;
        int32_t own = GetHeightForWidth(context, width, used);
        // The product is formed in 64 bits because a large height times the percentage can exceed
        // 32 bits.
        if (heightPercent > 0)
            own = std::max(own, static_cast<int32_t>(int64_t(std::max(height, 0)) * heightPercent / 100));
        return std::max(own, heightPixels);
    }
    void Draw(const YFormattedTextContext& context, const YRect& row) override
    {
        const std::vector<int32_t> widths = CellWidths(context, row.right - row.left + 1);
        const YRect inner{row.left + padding, row.top + padding, row.right - padding, row.bottom - padding};
        int32_t left = inner.left;
        for (size_t i = 0; i < cells.size(); ++i)
        {
            const FormattedCell& cell = cells[i];
            const YRect box{left, inner.top, left + widths[i] - 1, inner.bottom};
            // Advanced before the checks below, so a cell that is skipped still takes up its width
            // and spacing.
            left += widths[i] + cellSpacing;
            // A cell of width 0 has its right edge one left of its left edge and ends here.
            if (box.right < box.left || box.bottom < box.top)
                continue;
            if (cell.fillAlpha != 0)
            {
                // The fill uses the text colour with the cell's alpha multiplied in. For an opaque
                // colour, fillAlpha 64 and context alpha 128 the result is 64 first, then 65 x 128
                // >> 8 = 32.
                const uint32_t fill =
                    WithAlpha(context.color, ScaleAlpha(ScaleAlpha(context.color >> 24, cell.fillAlpha), context.alpha));
                context.drawer.FillRectangle(box, fill, 1);
            }
            const YRect content{box.left + cell.padding, box.top + cell.padding, box.right - cell.padding,
                                box.bottom - cell.padding};
            // Padding can use up the whole box; the fill has been painted by then, and only the
            // content is left out.
            if (content.right < content.left || content.bottom < content.top)
                continue;
            int32_t used = 0;
            const int32_t height = SumHeightsForWidth(cell.content, context, content.right - content.left + 1, used);
            // Content higher than the cell leaves no spare room, so it starts at the top whatever
            // the alignment. A room of 100 and content of 40 leave 60: centred content starts 30
            // down, bottom-aligned content 60 down.
            const int32_t spare = std::max(0, content.bottom - content.top + 1 - height);
            const int32_t top = content.top + (cell.valign == 1 ? spare / 2 : cell.valign == 2 ? spare : 0);
            DrawStacked(cell.content, context, YRect{content.left, top, content.right, content.bottom});
        }
    }
    // One element that can wrap, in any cell, is enough for the whole row.
    bool CanWrap(bool singleLineDocument) const override
    {
        for (const FormattedCell& cell : cells)
            for (const auto& element : cell.content)
                if (element->CanWrap(singleLineDocument))
                    return true;
        return false;
    }

    std::vector<FormattedCell> cells;
    int32_t padding = 0;
    int32_t cellSpacing = 0;
    int32_t heightPercent = 0;
    int32_t heightPixels = 0;

private:
    // The row's width with each cell at its given width, or at its content's width as measured
    // (minimal or natural), with its padding.
    int32_t RowWidth(const YFormattedTextContext& context,
                     int32_t (*contentWidth)(const FormattedElements&, const YFormattedTextContext&))
    {
        if (cells.empty())
            return 0;
        // Padding and gaps count in full here, whether the cells are measured at minimal or
        // natural width.
        int32_t width = 2 * padding + Spacing();
        const int32_t widest = NeedsWidestIcon() ? WidestStandardIcon(context.drawer) : 0;
        for (const FormattedCell& cell : cells)
        {
            // The row's width is what is being worked out, so inner is 0 and percent cells fall
            // back to their content. A fixed width already contains the padding, hence it is added
            // only to the content's width.
            const int32_t fixed = FixedWidth(cell, 0, widest);
            width += fixed >= 0 ? fixed : contentWidth(cell.content, context) + 2 * cell.padding;
        }
        return width;
    }
    int32_t Spacing() const noexcept
    {
        // Gaps lie between cells only: three cells at spacing 4 take 8. The size test also keeps
        // the unsigned subtraction from wrapping round on an empty row.
        return cells.size() > 1 ? cellSpacing * static_cast<int32_t>(cells.size() - 1) : 0;
    }
    bool NeedsWidestIcon() const noexcept
    {
        return std::any_of(cells.begin(), cells.end(),
                           [](const FormattedCell& cell) { return cell.widthKind == FormattedCellWidth::MaxStdIcon; });
    }
    // The cell's given width, or -1 when its content decides. Percentages of an unknown width
    // (inner 0) count as natural.
    static int32_t FixedWidth(const FormattedCell& cell, int32_t inner, int32_t widestIcon) noexcept
    {
        switch (cell.widthKind)
        {
        case FormattedCellWidth::Pixels:
            return cell.widthValue;
        case FormattedCellWidth::Percent:
            // Rounds down: 25 percent of 150 is 37. The 64-bit product keeps wide rows in range.
            return inner > 0 ? static_cast<int32_t>(int64_t(inner) * cell.widthValue / 100) : -1;
        case FormattedCellWidth::MaxStdIcon:
            return widestIcon + 2 * cell.padding;
        case FormattedCellWidth::Natural:
            break;
        }
        return -1;
    }
    // The widths of the cells in a row of that width: given widths first, natural cells at their
    // content's width, and the autosize cells sharing what is left.
    std::vector<int32_t> CellWidths(const YFormattedTextContext& context, int32_t width)
    {
        std::vector<int32_t> widths(cells.size(), 0);
        // What remains for the cells themselves. A row 220 wide with padding 5 and three cells at
        // spacing 5 leaves 220 - 10 - 10 = 200; if the first cell takes 60 pixels and the others
        // are autosize, those get 70 each.
        const int32_t inner = std::max(0, width - 2 * padding - Spacing());
        const int32_t widest = NeedsWidestIcon() ? WidestStandardIcon(context.drawer) : 0;
        int32_t taken = 0;
        int32_t autosized = 0;
        for (size_t i = 0; i < cells.size(); ++i)
        {
            const FormattedCell& cell = cells[i];
            // Only counted in this pass, since their share is known only after all other cells
            // have taken their widths.
            if (cell.autosize && cell.widthKind == FormattedCellWidth::Natural)
            {
                ++autosized;
                continue;
            }
            // An inner width of 0 would make a percentage count as natural, so at least 1 is
            // passed; the limit below then brings the result back to what is really left.
            int32_t w = FixedWidth(cell, std::max(inner, 1), widest);
            if (w < 0)
                w = LargestNaturalWidth(cell.content, context) + 2 * cell.padding;
            // Cells are served from left to right and cut to what is left: with 100 available,
            // requests of 80 and 50 become 80 and 20. Later cells can end up with 0.
            w = std::min(w, std::max(0, inner - taken));
            widths[i] = w;
            taken += w;
        }
        int32_t rest = std::max(0, inner - taken);
        // Stopping when no autosize cell is left also keeps the division below from having a zero
        // divisor.
        for (size_t i = 0; i < cells.size() && autosized > 0; ++i)
        {
            if (!(cells[i].autosize && cells[i].widthKind == FormattedCellWidth::Natural))
                continue;
            // Dividing the remainder afresh for each cell hands out every pixel: 100 over three
            // cells becomes 33, 33 and 34.
            const int32_t share = rest / autosized;
            widths[i] = share;
            rest -= share;
            --autosized;
        }
        return widths;
    }
    static int32_t CellHeight(const YFormattedTextContext& context, const FormattedCell& cell, int32_t width)
    {
        int32_t used = 0;
        // If padding leaves no width for the content, the cell's height is its padding alone.
        const int32_t content = width - 2 * cell.padding;
        return (content > 0 ? SumHeightsForWidth(cell.content, context, content, used) : 0) + 2 * cell.padding;
    }
};

// Reads a number attribute kept to 0 .. kFormattedMaxPixels; a trailing '%' is noted.
int32_t FormattedNumber(const YString& text, bool* percent = nullptr)
{
    YString digits = text;
    if (percent != nullptr)
        *percent = false;
    // The percent sign is cut off even when the caller does not ask about it.
    if (!digits.IsEmpty() && digits[digits.GetLength() - 1] == u'%')
    {
        if (percent != nullptr)
            *percent = true;
        digits = digits.Left(digits.GetLength() - 1);
    }
    int64_t value = 0;
    for (int32_t i = 0; i < digits.GetLength(); ++i)
    {
        const char16_t c = digits[i];
        // Reading stops at the first character that is not a digit: "12px" gives 12, while "-5"
        // and an empty text give 0.
        if (c < u'0' || c > u'9')
            break;
        // Limited at every digit and not just at the end, so digit strings of any length cannot
        // overflow.
        value = std::min<int64_t>(value * 10 + (c - u'0'), kFormattedMaxPixels);
    }
    return static_cast<int32_t>(value);
}

// A colour "#RRGGBB", "#AARRGGBB", "0x..." or decimal; six hexadecimal digits are opaque.
uint32_t FormattedColor(const YString& text)
{
    int32_t start = 0;
    int32_t radix = 10;
    if (text.GetLength() > 0 && text[0] == u'#')
    {
        start = 1;
        radix = 16;
    }
    else if (text.GetLength() > 1 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
    {
        start = 2;
        radix = 16;
    }
    uint64_t value = 0;
    int32_t digits = 0;
    for (int32_t i = start; i < text.GetLength(); ++i)
    {
        const char16_t c = text[i];
        int32_t digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (radix == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (radix == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        // Only the low 32 bits are kept, so of a longer hexadecimal number the last eight digits
        // count.
        value = (value * uint64_t(radix) + uint64_t(digit)) & 0xFFFFFFFFu;
        ++digits;
    }
    uint32_t color = static_cast<uint32_t>(value);
    // "#FF0000" becomes 0xFFFF0000, while "#80FF0000" keeps its own alpha. Short forms are not
    // widened: "#FFF" gives 0xFF000FFF. A decimal number is taken whole and has to contain its
    // alpha: 4278190080 is opaque black.
    if (radix == 16 && digits <= 6)
        color |= 0xFF000000u;
    return color;
}

// A missing attribute and an empty one both give an empty string; HasFormattedAttribute is there
// for callers that must tell them apart.
YString FormattedAttribute(const YXMLAttributeList& attributes, const char* name)
{
    const YXMLAttribute* attribute = attributes.Find(YHashedName(name));
    return attribute != nullptr ? attribute->GetValue().GetString() : YString();
}

bool HasFormattedAttribute(const YXMLAttributeList& attributes, const char* name)
{
    return attributes.Find(YHashedName(name)) != nullptr;
}

// Returns the codes of FormattedCell::valign, for cells as well as icons; an empty or unknown word
// means top.
int32_t FormattedVAlign(const YString& text) noexcept
{
    if (NameIs(text, "center") || NameIs(text, "middle"))
        return 1;
    if (NameIs(text, "bottom"))
        return 2;
    return 0;
}

// Builds a document from the parser's events: a stack of open tags, each with the style and
// alignment in force inside it.
class FormattedTextBuilder final : public YXMLParserHandler
{
public:
    // Elements are appended to the caller's list while parsing goes on, so that list has to
    // outlive the builder.
    explicit FormattedTextBuilder(FormattedElements& document) : document(document) {}

    bool OnElement(const YString& name, YXMLAttributeList& attributes, bool closing) override
    {
        // A tag set's definition records the names of the tags inside it.
        if (defining != nullptr)
        {
            // Only the names are recorded, not the attributes, so tags from a set are later opened
            // with an empty attribute list.
            if (NameIs(name, "tagset"))
                defining = nullptr;
            else if (!closing)
                defining->tags.push_back(name);
            return false;
        }
        if (!closing && NameIs(name, "tagset"))
        {
            tagSets.push_back(TagSet{FormattedAttribute(attributes, "name"), {}});
            defining = &tagSets.back();
            return false;
        }
        // Sets are looked up before the built-in tags, so a set that shares a built-in tag's name
        // takes its place.
        if (closing)
            Close(name);
        else if (const TagSet* set = FindTagSet(name))
        {
            // The set's tags open inside one of its own name, which its closing tag closes.
            Push(name, OpenKind::Style, Current().style, Current().alignment);
            // For a set "warn" that holds b and l1, the stack receives warn, b and l1; closing
            // warn pops all three.
            const std::vector<YString> tags = set->tags;
            YXMLAttributeList none;
            // Calls Open and not OnElement, so a set named inside another set is not expanded, and
            // a set that lists itself cannot recurse.
            for (const YString& tag : tags)
                Open(tag, none);
        }
        else
            Open(name, attributes);
        return false;
    }

    bool OnText(const YString& text) override
    {
        if (defining != nullptr)
            return false;
        if (row != nullptr && cell == nullptr)
            return false; // between the cells of a row
        for (int32_t i = 0; i < text.GetLength(); ++i)
        {
            const char16_t code = text[i];
            // Tested before Paragraph() is called, so indentation between tags does not create a
            // paragraph of its own. Blanks further along a line are kept, each as one character.
            if ((code == u' ' || code == u'\t' || code == u'\n' || code == u'\r') &&
                (paragraph == nullptr || paragraph->EndsLine()))
                continue; // no blanks at a line's start
            // Line breaks and tabs of the source become spaces. A stored line break therefore
            // comes only from a br tag, and EndsLine relies on that.
            Paragraph().AddCharacter(code == u'\n' || code == u'\r' || code == u'\t' ? u' ' : code, Current().style);
        }
        return false;
    }

    // To be called once parsing is over. Tags still open at that point need no closing, as their
    // elements are already in the document.
    void Finish() { EndParagraph(); }

private:
    // Tells Close what to undo for a tag. Style needs nothing beyond the pop; the others also end
    // the paragraph, and Cell and Row release their pointers.
    enum class OpenKind
    {
        Style,
        Alignment,
        Row,
        Cell,
    };
    // Holds the complete style and alignment inside the tag, not just the change it makes, so
    // popping it brings back the surrounding state.
    struct OpenTag
    {
        YString name;
        OpenKind kind = OpenKind::Style;
        FormattedRunStyle style;
        int32_t alignment = 0;
    };

    // A named list of tags ("tagset"): the mark-up's shorthand for opening them all at once.
    struct TagSet
    {
        YString name;
        std::vector<YString> tags;
    };

    const OpenTag& Current() const noexcept { return stack.empty() ? base : stack.back(); }

    const TagSet* FindTagSet(const YString& name) const noexcept
    {
        // Searched from the newest, so a later definition of the same name wins. A set without a
        // name is not found at all.
        for (auto set = tagSets.rbegin(); set != tagSets.rend(); ++set)
            if (!set->name.IsEmpty() && CompareNoCase(set->name.GetRef(), name.GetRef()) == 0)
                return &*set;
        return nullptr;
    }

    // Where new paragraphs go: into the open cell, otherwise into the document.
    FormattedElements& Target() noexcept { return cell != nullptr ? cell->content : document; }

    FormattedParagraph& Paragraph()
    {
        if (paragraph == nullptr)
        {
            auto made = std::make_unique<FormattedParagraph>();
            // Fixed when the paragraph is made, which is why the alignment tags end the current
            // paragraph first.
            made->alignment = Current().alignment;
            // The raw pointer stays good after the move, because the list owns the object on the
            // heap and only the owning pointers shift as it grows.
            paragraph = made.get();
            Target().push_back(std::move(made));
        }
        return *paragraph;
    }

    // Ends the paragraph being filled; an empty one is dropped.
    void EndParagraph()
    {
        if (paragraph != nullptr && paragraph->IsEmpty())
        {
            // Has to be the list the paragraph was added to, so EndParagraph must run before the
            // cell pointer is reset.
            FormattedElements& target = Target();
            if (!target.empty() && target.back().get() == paragraph)
                target.pop_back();
        }
        paragraph = nullptr;
    }

    void Push(const YString& name, OpenKind kind, const FormattedRunStyle& style, int32_t alignment)
    {
        stack.push_back(OpenTag{name, kind, style, alignment});
    }

    void Open(const YString& name, YXMLAttributeList& attributes)
    {
        // A copy, as Current() refers into the stack and Push may reallocate it. Starting from the
        // surrounding style is what makes nested tags add up.
        FormattedRunStyle style = Current().style;
        const int32_t alignment = Current().alignment;
        if (NameIs(name, "b"))
        {
            style.bold = true;
            Push(name, OpenKind::Style, style, alignment);
        }
        else if (NameIs(name, "i"))
        {
            style.italic = true;
            Push(name, OpenKind::Style, style, alignment);
        }
        else if (NameIs(name, "color") || NameIs(name, "colour"))
        {
            style.hasColor = true;
            // The color tag and the cred, cgreen, cblue group each cancel the other's setting, so
            // the innermost of them decides.
            style.styleColor = -1;
            style.color = FormattedColor(FormattedAttribute(attributes, "value"));
            Push(name, OpenKind::Style, style, alignment);
        }
        else if (NameIs(name, "cred") || NameIs(name, "cgreen") || NameIs(name, "cblue"))
        {
            style.hasColor = false;
            style.styleColor = NameIs(name, "cred") ? 2 : NameIs(name, "cgreen") ? 3 : 4;
            Push(name, OpenKind::Style, style, alignment);
        }
        else if (NameIs(name, "l1") || NameIs(name, "l2") || NameIs(name, "l3") || NameIs(name, "l4"))
        {
            // The large standard fonts "large1" to "large4".
            style.sizeFont = kFontLarge1 + int32_t(name[1] - u'1');
            Push(name, OpenKind::Style, style, alignment);
        }
        else if (NameIs(name, "alpha"))
        {
            style.alpha = static_cast<uint8_t>(std::min(FormattedNumber(FormattedAttribute(attributes, "value")), 255));
            Push(name, OpenKind::Style, style, alignment);
        }
        else if (NameIs(name, "size"))
        {
            // If the lookup gives a negative number, ResolveFont goes on to bold, italic or the
            // base font.
            style.sizeFont = YStandardNames::FindFont(FormattedAttribute(attributes, "value"));
            Push(name, OpenKind::Style, style, alignment);
        }
        else if (NameIs(name, "left") || NameIs(name, "center") || NameIs(name, "right"))
        {
            // Ended before the push, so the next character starts a paragraph with the new
            // alignment. Close does the same when the tag ends.
            EndParagraph();
            Push(name, OpenKind::Alignment, style,
                 NameIs(name, "center") ? kTextCentre : NameIs(name, "right") ? kTextRight : 0);
        }
        else if (NameIs(name, "br"))
        {
            // Between the cells of a row there is no paragraph for the break to go into. The tag
            // is not pushed, as it has nothing to enclose.
            if (row == nullptr || cell != nullptr)
                Paragraph().AddCharacter(u'\n', style);
        }
        else if (NameIs(name, "p"))
        {
            // Works purely as a separator: nothing is pushed for it, so the closing tag finds no
            // match and text after it continues the same paragraph.
            EndParagraph();
        }
        else if (NameIs(name, "img"))
        {
            // An unknown name shows icon 0; only a missing "icon" means no icon.
            if (HasFormattedAttribute(attributes, "icon") && (row == nullptr || cell != nullptr))
            {
                const int32_t icon = YStandardNames::FindIcon(FormattedAttribute(attributes, "icon"));
                const int32_t valign = FormattedVAlign(FormattedAttribute(attributes, "valign"));
                Paragraph().AddIcon(icon, uint8_t(valign == 0 ? 0x08 : valign == 2 ? 0x10 : 0), style);
            }
        }
        else if (NameIs(name, "tr") && row == nullptr)
        {
            // Text before the row is finished first and keeps its place above it. Rows do not
            // nest: a tr inside an open row has no effect.
            EndParagraph();
            auto made = std::make_unique<FormattedTableRow>();
            made->padding = FormattedNumber(FormattedAttribute(attributes, "padding"));
            made->cellSpacing = FormattedNumber(FormattedAttribute(attributes, "cellspaces"));
            bool percent = false;
            const int32_t height = FormattedNumber(FormattedAttribute(attributes, "height"), &percent);
            if (percent)
                made->heightPercent = std::min(height, 100);
            else
                made->heightPixels = height;
            row = made.get();
            document.push_back(std::move(made));
            // The surrounding style and alignment are carried into the row, so a bold tag around
            // it applies to its cells.
            Push(name, OpenKind::Row, style, alignment);
        }
        else if (NameIs(name, "td") && row != nullptr && cell == nullptr)
        {
            FormattedCell made;
            const YString width = FormattedAttribute(attributes, "width");
            if (NameIs(width, "MaxStdIconSizeX"))
                made.widthKind = FormattedCellWidth::MaxStdIcon;
            else if (!width.IsEmpty())
            {
                bool percent = false;
                made.widthValue = FormattedNumber(width, &percent);
                made.widthKind = percent ? FormattedCellWidth::Percent : FormattedCellWidth::Pixels;
                // Percentages stop at 100, whereas pixel widths may go up to kFormattedMaxPixels.
                if (percent)
                    made.widthValue = std::min(made.widthValue, 100);
            }
            // Only a number other than 0 switches this on; an empty value, "0" or a word leaves it
            // off.
            made.autosize = HasFormattedAttribute(attributes, "autosize") &&
                            FormattedNumber(FormattedAttribute(attributes, "autosize")) != 0;
            made.valign = FormattedVAlign(FormattedAttribute(attributes, "valign"));
            made.padding = FormattedNumber(FormattedAttribute(attributes, "padding"));
            made.fillAlpha =
                static_cast<uint8_t>(std::min(FormattedNumber(FormattedAttribute(attributes, "fillalpha")), 255));
            row->cells.push_back(std::move(made));
            // Points into the vector, so it is valid only until another cell is added. That cannot
            // happen while it is set, because a td is accepted only when no cell is open.
            cell = &row->cells.back();
            paragraph = nullptr;
            Push(name, OpenKind::Cell, style, alignment);
        }
        // Anything else is not a tag of this mark-up: its text keeps the surrounding style.
    }

    void Close(const YString& name)
    {
        // Searches from the innermost tag outwards, so with nested tags of one name the latest is
        // closed.
        auto found = std::find_if(stack.rbegin(), stack.rend(),
                                  [&](const OpenTag& tag) { return CompareNoCase(tag.name.GetRef(), name.GetRef()) == 0; });
        // A closing tag that matches nothing open is ignored.
        if (found == stack.rend())
            return;
        // Tags opened after the match are closed along with it. With b, i and color open, closing
        // i finds it at distance 2 from the end of the reverse range; keep is 1, and color and i
        // are popped.
        const size_t keep = static_cast<size_t>(stack.rend() - found) - 1;
        while (stack.size() > keep)
        {
            const OpenKind kind = stack.back().kind;
            stack.pop_back();
            if (kind == OpenKind::Alignment)
                EndParagraph();
            else if (kind == OpenKind::Cell)
            {
                // Comes before the cell is reset, so an empty paragraph is looked for in the
                // cell's content and not in the document.
                EndParagraph();
                cell = nullptr;
            }
            else if (kind == OpenKind::Row)
            {
                EndParagraph();
                cell = nullptr;
                row = nullptr;
            }
        }
    }

    FormattedElements& document;
    std::vector<OpenTag> stack;
    // std::deque: the set being defined is pointed at while later ones are added.
    std::deque<TagSet> tagSets;
    // Set between the start and end of a tagset; meanwhile text is dropped and tags are recorded,
    // not opened.
    TagSet* defining = nullptr;
    // The state outside all tags: default style, aligned left.
    OpenTag base;
    // This pointer and the two below own nothing; they refer to parts of the document that are
    // still being filled. A cell is set only while a row is.
    FormattedParagraph* paragraph = nullptr;
    FormattedTableRow* row = nullptr;
    FormattedCell* cell = nullptr;
};

} // namespace

YFormattedTextElement::~YFormattedTextElement() = default;

// The available height makes no difference to an element unless it overrides this, as the table
// row does.
int32_t YFormattedTextElement::GetLayoutHeight(const YFormattedTextContext& context, int32_t width, int32_t)
{
    int32_t used = 0;
    return GetHeightForWidth(context, width, used);
}

YFormattedText::YFormattedText() noexcept = default;

// The layout heights are not copied; DrawInRect works them out anew before it uses them.
YFormattedText::YFormattedText(const YFormattedText& other)
    : elements(CloneElements(other.elements)), backgroundColor(other.backgroundColor), singleLine(other.singleLine)
{
}

YFormattedText::~YFormattedText() = default;

void YFormattedText::SetText(const YString& markup)
{
    Clear();
    FormattedElements parsed;
    FormattedTextBuilder builder(parsed);
    YXMLParser parser(markup);
    parser.Parse(builder);
    // Must come before the move, since the builder still works on the local list here.
    builder.Finish();
    elements = std::move(parsed);
}

// Both lists go together, as the heights belong to the elements by index. Background colour and
// single-line setting stay.
void YFormattedText::Clear() noexcept
{
    elements.clear();
    layoutHeights.clear();
}

YFormattedTextContext YFormattedText::MakeContext(YDrawer& drawer, int32_t fontIndex) const
{
    // A negative font index means font 0. Opaque black and full alpha do for measuring, which does
    // not depend on them; DrawInRect puts its own values in.
    return YFormattedTextContext{drawer, fontIndex < 0 ? 0 : fontIndex, 0xFF000000u, 255, singleLine};
}

bool YFormattedText::CanWrap() const
{
    return std::any_of(elements.begin(), elements.end(),
                       [&](const auto& element) { return element->CanWrap(singleLine); });
}

// Takes the unwrapped height first and then looks for the narrowest width that still keeps to it,
// so the order matters.
void YFormattedText::GetSize(YDrawer& drawer, int32_t fontIndex, int32_t& width, int32_t& height)
{
    height = GetHeight(drawer, fontIndex);
    width = GetWidthForHeight(drawer, fontIndex, height);
}

int32_t YFormattedText::GetMinimumWidth(YDrawer& drawer, int32_t fontIndex)
{
    return LargestMinimumWidth(elements, MakeContext(drawer, fontIndex));
}

int32_t YFormattedText::GetHeight(YDrawer& drawer, int32_t fontIndex)
{
    return SumHeights(elements, MakeContext(drawer, fontIndex));
}

// The used width is optional; pass null if it is not wanted.
int32_t YFormattedText::GetHeightForWidth(YDrawer& drawer, int32_t fontIndex, int32_t width, int32_t* usedWidth)
{
    int32_t used = 0;
    const int32_t height = SumHeightsForWidth(elements, MakeContext(drawer, fontIndex), width, used);
    if (usedWidth != nullptr)
        *usedWidth = used;
    return height;
}

int32_t YFormattedText::GetWidthForHeight(YDrawer& drawer, int32_t fontIndex, int32_t height)
{
    const YFormattedTextContext context = MakeContext(drawer, fontIndex);
    // The search runs from the smallest usable width to the natural one. It counts on the height
    // not growing as the width grows.
    int32_t low = LargestMinimumWidth(elements, context);
    int32_t high = std::max(low, LargestNaturalWidth(elements, context));
    // The bisection answers its upper end; the lower end itself is the answer when it fits.
    int32_t used = 0;
    if (high - low > 1 && SumHeightsForWidth(elements, context, low, used) <= height)
        return low;
    // Low is known to be too narrow, and high is the best answer so far. If 73 is the first width
    // that fits between 40 and 100, the middles 70, 85, 77, 73, 71 and 72 narrow it down to 73.
    // The natural width itself is not tested, so it is returned even when the height cannot be
    // met.
    while (high - low > 1)
    {
        const int32_t middle = low + (high - low) / 2;
        if (SumHeightsForWidth(elements, context, middle, used) > height)
            low = middle;
        else
            high = middle;
    }
    return high;
}

// Stores one height per element, in the elements' order. The height given here matters only to
// elements that size themselves by it, such as rows with a percentage.
void YFormattedText::Layout(YDrawer& drawer, int32_t fontIndex, int32_t width, int32_t height)
{
    const YFormattedTextContext context = MakeContext(drawer, fontIndex);
    layoutHeights.clear();
    layoutHeights.reserve(elements.size());
    for (const auto& element : elements)
        layoutHeights.push_back(element->GetLayoutHeight(context, width, height));
}

void YFormattedText::DrawBackground(YDrawer& drawer, const YRect& rect)
{
    // A background alpha of 0 means no background, and a rectangle without area is skipped.
    if ((backgroundColor >> 24) != 0 && rect.right >= rect.left && rect.bottom >= rect.top)
        drawer.FillRectangle(rect, backgroundColor, 1);
}

void YFormattedText::DrawInRect(YDrawer& drawer, const YRect& rect, int32_t fontIndex, uint32_t color, uint8_t alpha)
{
    // A colour whose alpha byte is 0 is passed to the drawer with the style's colour entry 0, so a
    // caller's own colour has to carry its alpha, as in 0xFF102030.
    if (color <= 0xFFFFFFu)
        drawer.GetColor(color, 0);
    YFormattedTextContext context = MakeContext(drawer, fontIndex);
    context.color = color;
    context.alpha = alpha;
    // Has to run before the loop, which reads one stored height for each element.
    Layout(drawer, fontIndex, rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    // Painted first so that it lies beneath the text; it uses its own colour and is not scaled by
    // alpha.
    DrawBackground(drawer, rect);
    int32_t top = rect.top;
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const int32_t height = layoutHeights[i];
        // The stored heights include the rows' height attributes, so a stretched row gets its full
        // rectangle and its cells can align within it.
        if (height > 0)
            elements[i]->Draw(context, YRect{rect.left, top, rect.right, top + height - 1});
        top += height;
        if (top > rect.bottom)
            break;
    }
}

} // namespace corvale

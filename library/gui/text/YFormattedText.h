#pragma once

#include "core/strings/YString.h"
#include "gui/YBitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YDrawer;

// What the elements of a formatted text measure and draw with: the drawer that answers fonts,
// colours and icons, the base font (a standard font of the style), the base colour and alpha of
// the text, and whether lines are never wrapped.
struct YFormattedTextContext
{
    YDrawer& drawer;
    int32_t fontIndex = 0;
    uint32_t color = 0xFF000000u;
    uint8_t alpha = 255;
    bool singleLine = false;
};

// One element of a formatted-text document; a document stacks its elements from top to bottom.
class YFormattedTextElement
{
public:
    virtual ~YFormattedTextElement();
    virtual std::unique_ptr<YFormattedTextElement> Clone() const = 0;
    // The height when wrapped to the width; usedWidth gets the widest line or cell row.
    virtual int32_t GetHeightForWidth(const YFormattedTextContext& context, int32_t width, int32_t& usedWidth) = 0;
    // The narrowest width the element can take (its longest word, or its whole line when single
    // line).
    virtual int32_t GetMinimumWidth(const YFormattedTextContext& context) = 0;
    // The height without wrapping.
    virtual int32_t GetHeight(const YFormattedTextContext& context) = 0;
    // The width without wrapping.
    virtual int32_t GetNaturalWidth(const YFormattedTextContext& context) = 0;
    // The height the element takes when the document is laid out for a rectangle of that size
    // (at least its height at the width; a table row of a relative height grows to it).
    virtual int32_t GetLayoutHeight(const YFormattedTextContext& context, int32_t width, int32_t height);
    // Draws the element into its row of the document's rectangle.
    virtual void Draw(const YFormattedTextContext& context, const YRect& row) = 0;
    // Whether a narrower width wraps it (never in a single-line document).
    virtual bool CanWrap(bool singleLine) const = 0;
};

// A document of the tag mark-up that captions, list items and messages show: paragraphs of
// styled runs and one-row tables, stacked from top to bottom.
//
// Mark-up: <b> bold and <i> italic (the style's "bold" and "italic" fonts), <size value=NAME> a
// standard font by name ("small", "large1" ...), <color value=#RRGGBB> (also #AARRGGBB, 0x...,
// or a decimal number), <cred>, <cgreen> and <cblue> (the style's red, green and blue colours)
// and <alpha value=0..255> for the text colour; <l1> to <l4> the fonts "large1" to "large4";
// <tagset name=NAME>tags</tagset> names a list of tags that <NAME> then opens and </NAME> closes
// (the tags' attributes are not kept); <br> a line break, <p> a
// new paragraph; <left>, <center> and <right> align the paragraphs they hold; <img icon=NAME
// valign=top|center|bottom> a standard icon of the style in the line; <tr padding= cellspaces=
// height=N%> ... </tr> one row of cells <td width=N|N%|MaxStdIconSizeX autosize=1
// valign=top|center|bottom padding=N fillalpha=0..255> ... </td>. Closing a tag closes the tags
// opened inside it; tags left open end with the text. Unknown tags are ignored and their text
// keeps the surrounding style. Entities are decoded by the XML parser.
//
// Measuring and drawing go through the drawer's fonts and icons; the document keeps only the
// heights of its last layout. GUI thread.
class YFormattedText
{
public:
    YFormattedText() noexcept;
    // The same elements, single-line setting and background; an empty layout.
    YFormattedText(const YFormattedText& other);
    YFormattedText& operator=(const YFormattedText&) = delete;
    ~YFormattedText();

    // Empties the document and parses the mark-up into it. Malformed mark-up raises the XML
    // parser's YException ("Invalid file contents. ...", code 256) and leaves the document empty.
    void SetText(const YString& markup);
    // Deletes every element and the layout.
    void Clear() noexcept;
    bool IsEmpty() const noexcept { return elements.empty(); }
    int32_t GetElementCount() const noexcept { return static_cast<int32_t>(elements.size()); }
    YFormattedTextElement& GetElement(int32_t index) const { return *elements.at(size_t(index)); }

    void SetSingleLine(bool value) noexcept { singleLine = value; }
    bool IsSingleLine() const noexcept { return singleLine; }
    // Whether any element wraps at a narrower width (never for a single-line document).
    bool CanWrap() const;

    // Filled behind the document by DrawBackground when its alpha is not 0.
    void SetBackgroundColor(uint32_t color) noexcept { backgroundColor = color; }
    uint32_t GetBackgroundColor() const noexcept { return backgroundColor; }

    // Measures with the drawer's fonts, fontIndex being the base font.
    // The unwrapped height (the sum of the elements' heights) and the width for that height.
    void GetSize(YDrawer& drawer, int32_t fontIndex, int32_t& width, int32_t& height);
    // The largest minimal width of the elements.
    int32_t GetMinimumWidth(YDrawer& drawer, int32_t fontIndex);
    // The sum of the elements' unwrapped heights.
    int32_t GetHeight(YDrawer& drawer, int32_t fontIndex);
    // The sum of the elements' heights wrapped to the width; usedWidth (when given) gets the
    // widest element.
    int32_t GetHeightForWidth(YDrawer& drawer, int32_t fontIndex, int32_t width, int32_t* usedWidth);
    // The narrowest width at which the wrapped elements fit the height, by bisection between the
    // largest minimal width and the largest unwrapped width.
    int32_t GetWidthForHeight(YDrawer& drawer, int32_t fontIndex, int32_t height);

    // Lays the elements out for a rectangle of that size (their row heights for drawing).
    void Layout(YDrawer& drawer, int32_t fontIndex, int32_t width, int32_t height);
    void DrawBackground(YDrawer& drawer, const YRect& rect);
    // Lays the document out for the rectangle, draws its background, then each element in its
    // row from the top down. Font index -1 is font 0; a colour without alpha bits is the style's
    // colour 0; alpha scales every colour.
    void DrawInRect(YDrawer& drawer, const YRect& rect, int32_t fontIndex, uint32_t color, uint8_t alpha = 255);

private:
    YFormattedTextContext MakeContext(YDrawer& drawer, int32_t fontIndex) const;

    std::vector<std::unique_ptr<YFormattedTextElement>> elements;
    std::vector<int32_t> layoutHeights;
    uint32_t backgroundColor = 0;
    bool singleLine = false;
};

} // namespace corvale

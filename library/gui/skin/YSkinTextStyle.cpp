/*
 * Turns the text attributes of a skin element into a selected font and into the string that gets
 * drawn. Load settles each field through YSkinTextSource; UpdateFont then scales the stored sizes
 * and selects a face, and PrepareText applies the text switches to a copy of the string. Load
 * leaves the font and the last scale alone, so it belongs before the first UpdateFont: a later
 * UpdateFont at an unchanged scale keeps the face it already has. PrepareText depends only on the
 * fields and needs no font.
 */
#include "gui/skin/YSkinTextStyle.h"

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "dsp/colors/YColor.h"
#include "gui/controls/YCaption.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/styles/YStyle.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace corvale
{
namespace
{

// Where a field of the text block comes from: the control's own attribute (read by its kind), or
// the template element's attribute of the same name (read as text), or neither.
struct YSkinTextSource
{
    YXMLNode& node;
    YXMLNode* fontTemplate;

    // The result points into the element's attribute, so it lasts only as long as that attribute
    // does. Null means absent; a present but empty attribute still gives a pointer.
    const YVariant* Own(const YHashedName& name) const noexcept
    {
        const YXMLAttribute* attribute = node.FindAttribute(name);
        return attribute != nullptr ? &attribute->value : nullptr;
    }
    const YVariant* Template(const YHashedName& name) const noexcept
    {
        if (fontTemplate == nullptr)
            return nullptr;
        const YXMLAttribute* attribute = fontTemplate->FindAttribute(name);
        return attribute != nullptr ? &attribute->value : nullptr;
    }
    // The text of the attribute from either element; absent from both: false.
    bool Text(const YHashedName& name, YString& text) const
    {
        const YVariant* value = Own(name);
        if (value == nullptr)
            value = Template(name);
        if (value == nullptr)
            return false;
        text = value->GetString();
        return true;
    }
    // Presence decides, not content: an own attribute that converts to 0 still hides the template
    // and the default.
    double Double(const YHashedName& name, double defaultValue) const
    {
        if (const YVariant* value = Own(name))
            return value->GetDouble();
        if (const YVariant* value = Template(name))
            return value->GetString().ToDouble();
        return defaultValue;
    }
    // The default covers only an absent attribute. A template text without leading digits reads as
    // 0, and "12px" reads as 12.
    int32_t Int(const YHashedName& name, int32_t defaultValue) const
    {
        if (const YVariant* value = Own(name))
            return value->GetInt();
        if (const YVariant* value = Template(name))
            return ReadDecimal(value->GetString());
        return defaultValue;
    }
    // Only the low eight bits count: 1 and -1 are true, while 256 masks to 0 and is false.
    bool Flag(const YHashedName& name) const { return (Int(name, 0) & 0xFF) != 0; }

    // An optional "-", then digits up to the first other character; 0 without digits. Wraps as
    // 32-bit arithmetic does.
    static int32_t ReadDecimal(const YString& text) noexcept
    {
        int32_t index = 0;
        const bool negative = text.GetLength() > 0 && text.GetAt(0) == u'-';
        if (negative)
            index = 1;
        // Unsigned arithmetic keeps overflow defined: "4294967297" wraps to 1. The sign is applied
        // at the end, so "-12" becomes 0 - 12 in the same arithmetic.
        uint32_t value = 0;
        for (; index < text.GetLength() && text.GetAt(index) >= u'0' && text.GetAt(index) <= u'9'; ++index)
            value = value * 10u + uint32_t(text.GetAt(index) - u'0');
        return int32_t(negative ? 0u - value : value);
    }
};

// "Left", "Center" or "Right" in any case; any other text centres.
uint8_t SkinLayoutFromName(const YString& name)
{
    struct Row
    {
        const char* name;
        uint8_t flags;
    };
    static constexpr Row kRows[] = {{"Left", YSkinTextStyle::kLayoutLeft},
                                    {"Center", YSkinTextStyle::kLayoutCenter},
                                    {"Right", YSkinTextStyle::kLayoutRight}};
    for (const Row& row : kRows)
    {
        const YString rowName = YString::Literal(row.name);
        // The comparison covers only the row name's length, so the length test is what keeps
        // "Leftmost" from passing as "Left".
        if (name.GetLength() == rowName.GetLength() &&
            name.CompareNoCase(0, rowName.GetRef(), 0, rowName.GetLength()) == 0)
            return row.flags;
    }
    return YSkinTextStyle::kLayoutCenter;
}

// Answers -1 when the unit is absent, also for a start at or past the end, which PrepareText
// relies on when the point is the last character.
int32_t FindUnit(const YString& text, char16_t unit, int32_t start) noexcept
{
    for (int32_t i = start; i < text.GetLength(); ++i)
        if (text.GetAt(i) == unit)
            return i;
    return -1;
}

int32_t RoundFontValue(double value) noexcept
{
    // Written as a negated "less than" so that NaN, which fails every comparison, also ends up as
    // 0. Converting NaN or an out-of-range double to an integer would be undefined.
    if (!(std::abs(value) < double(std::numeric_limits<int32_t>::max())))
        return 0;
    return int32_t(std::nearbyint(value));
}

} // namespace

YSkinTextStyle::YSkinTextStyle()
    : spaceCharacters(YString::Literal(" ")), fontName(YString::Literal("Roboto"))
{
}

void YSkinTextStyle::Load(YXMLNode& node)
{
    YXMLNode* fontTemplate = nullptr;
    if (const YXMLAttribute* attribute = node.FindAttribute(YHashedName("fonttemplate")); attribute != nullptr)
    {
        // The attribute holds only the tail of the name: "2" looks for a sub item "font2" of the
        // element's parent. An element without a parent has no template.
        YString templateName = YString::Literal("font");
        templateName.Append(attribute->value.GetString().GetRef());
        if (YXMLNode* parent = node.GetParent(); parent != nullptr)
            fontTemplate = parent->FindSubItem(templateName.GetRef());
    }
    const YSkinTextSource source{node, fontTemplate};

    // Shared by the text fields below. Text() writes it only when it answers true, so each line
    // must test the answer before reading it, or it would pick up the previous field's text.
    YString text;
    fontName = source.Text("font", text) ? text : YString::Literal("Roboto");
    fontHeight = source.Double("fontheight", 20.0);
    fontWidth = source.Double("fontwidth", 0.0);
    bold = source.Flag("fontbold");
    italic = source.Flag("fontitalic");
    letterSpacing = source.Double("fontspacebetweenchars", 0.0);
    verticalShift = source.Int("fontverticalshift", 0);
    verticalSpace = source.Int("fontverticalspace", 0);
    textShift = source.Text("fontshift", text) ? ParseSkinPair(text) : YPoint();
    upperCase = source.Flag("uppercase");
    removeUnits = source.Flag("removeunits");
    removeDecimals = source.Flag("removedecimals");
    spaceIsNewLine = source.Flag("spaceisnewline");
    spaceCharacters = source.Text("spacechars", text) ? text : YString::Literal(" ");
    layout = source.Text("fontlayout", text) ? SkinLayoutFromName(text) : uint8_t(kLayoutCenter);
    textColor = ColorFromHex(source.Text("color", text) ? text : YString::Literal("000000FF"));
    // With a template the control's own "disabledalpha" is not consulted: the template's and its
    // parent's are.
    disabledAlpha = ReadSkinDisabledAlpha(fontTemplate != nullptr ? *fontTemplate : node);
}

void YSkinTextStyle::UpdateFont(double scaleX, double scaleY)
{
    // The tolerance lets tiny floating-point differences count as the same scale, which spares a
    // new font selection. A missing face forces the selection even at a repeated scale.
    const bool sameScale = std::abs(scaleX - lastScaleX) < 1e-10 && std::abs(scaleY - lastScaleY) < 1e-10;
    if (font.GetFace() == nullptr || !sameScale)
    {
        lastScaleX = scaleX;
        lastScaleY = scaleY;
        YFontRequest request;
        request.name = fontName;
        request.bold = bold;
        request.italic = italic;
        request.allowOtherStyles = true;
        // Height follows the vertical scale and width the horizontal one: 20 pixels at a scaleY of
        // 1.5 ask for 30. A width of 0 stays 0 at any finite scale.
        request.size = fontHeight * scaleY;
        request.width = fontWidth * scaleX;
        try
        {
            font.Select(request);
        }
        catch (const YException&)
        {
            // Only the name changes for the second attempt; size, width and styles stay as
            // requested.
            request.name = YString::Literal("Roboto");
            try
            {
                font.Select(request);
            }
            catch (const YException&)
            {
                // Without "Roboto" the text still shows in the style's default faces, down to the
                // first system font; only a system without fonts leaves the text undrawn.
                SelectStyleDefaultFace(font, std::move(request));
            }
        }
    }
    // From here on the code runs on every call, even when the face is kept, so changed spacing
    // fields take effect without a new selection. A letter spacing of 1.5 at a scaleX of 2 gives
    // 3, stored as 192 after the factor of 64; the two vertical values are rounded without that
    // factor.
    const float spacing = float(scaleX * letterSpacing);
    font.letterSpacing = RoundFontValue(double(spacing) * 64.0);
    font.verticalShift = RoundFontValue(verticalShift * scaleY);
    font.extraLineSpacing = RoundFontValue(verticalSpace * scaleY);
}

YString YSkinTextStyle::PrepareText(const YString& text) const
{
    YString prepared = RemoveHashSeparators(text);
    prepared.ReplaceChar(u'^', u'\n');
    if (upperCase)
        prepared.MakeUpper();
    // Runs after the upper-casing, so the space characters are compared with the text as already
    // changed. When they include the blank, no blank is left for the two removals below to find.
    if (spaceIsNewLine)
        prepared.ReplaceAnyOf(spaceCharacters, YTextRef::FromBytes("\n"));
    if (removeUnits)
    {
        // Everything from the first blank on goes, not just the last word: "-3.50 dB" becomes
        // "-3.50".
        const int32_t blank = FindUnit(prepared, u' ', 0);
        if (blank >= 0)
            prepared.Delete(blank, prepared.GetLength() - blank);
    }
    if (removeDecimals)
    {
        const int32_t point = FindUnit(prepared, u'.', 0);
        if (point >= 0)
        {
            // The cut stops at the next blank so that a unit still present survives: in "12.75 Hz"
            // the point is at 2 and the blank at 5, three characters go and "12 Hz" remains.
            // Without a blank the cut runs to the end.
            const int32_t blank = FindUnit(prepared, u' ', point + 1);
            const int32_t end = blank >= 0 ? blank : prepared.GetLength();
            prepared.Delete(point, end - point);
        }
    }
    return prepared;
}

} // namespace corvale

/*
 * Turns the attributes of a skin element into typed values, image sets and sizes for painting. The
 * optional readers share one lookup that answers null for an absent attribute, so the caller's
 * default stands in for absence only; text that is present but malformed goes to the conversion.
 * The flag reader builds on the byte reader and that on the integer reader, so a change to the
 * integer reading reaches all three.
 */
#include "gui/skin/YSkinDefinitions.h"

#include "core/strings/YFormatScanner.h"
#include "core/numbers/YRounding.h"
#include "dsp/colors/YColor.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvale
{
namespace
{

// The result points into the node's own attribute and is good only as long as that attribute
// exists.
const YVariant* FindSkinAttribute(const YXMLNode& node, const YHashedName& name) noexcept
{
    const YXMLAttribute* attribute = node.FindAttribute(name);
    return attribute != nullptr ? &attribute->value : nullptr;
}

// Scans a pair text against one template into x and y; answers how many values it matched.
int32_t ScanSkinPair(const char* formatTemplate, const YString& text, YPoint& pair)
{
    YFormatScanner scanner(formatTemplate, text);
    scanner.GetInteger(pair.x).GetInteger(pair.y);
    return scanner.GetCount();
}

} // namespace

int32_t ReadSkinInt(YXMLNode& node, const YHashedName& name, int32_t defaultValue)
{
    const YVariant* value = FindSkinAttribute(node, name);
    return value != nullptr ? value->GetInt() : defaultValue;
}

uint8_t ReadSkinByte(YXMLNode& node, const YHashedName& name, uint8_t defaultValue)
{
    // Keeps the low byte and does not clamp: 256 reads as 0 and -1 as 255.
    return uint8_t(ReadSkinInt(node, name, defaultValue) & 0xFF);
}

bool ReadSkinFlag(YXMLNode& node, const YHashedName& name, bool defaultValue)
{
    // Passes through the byte, so 2 is true but 256 is false.
    return ReadSkinByte(node, name, defaultValue ? 1 : 0) != 0;
}

double ReadSkinDouble(YXMLNode& node, const YHashedName& name, double defaultValue)
{
    const YVariant* value = FindSkinAttribute(node, name);
    return value != nullptr ? value->GetDouble() : defaultValue;
}

YString ReadSkinText(YXMLNode& node, const YHashedName& name, const YString& defaultValue)
{
    const YVariant* value = FindSkinAttribute(node, name);
    return value != nullptr ? value->GetString() : defaultValue;
}

uint32_t ReadSkinColor(YXMLNode& node, const YHashedName& name, uint32_t defaultColor)
{
    const YVariant* value = FindSkinAttribute(node, name);
    return value != nullptr ? ColorFromHex(value->GetString()) : defaultColor;
}

YPoint ParseSkinPair(const YString& text)
{
    YPoint pair;
    // The comma form counts only with both values found. "4;9" falls short of two there and is
    // scanned again with the semicolon form, into the same pair.
    if (ScanSkinPair("{0},{1}", text, pair) != 2)
        ScanSkinPair("{0};{1}", text, pair);
    return pair;
}

YPoint ReadSkinPair(YXMLNode& node, const YHashedName& name, YPoint defaultPair)
{
    const YVariant* value = FindSkinAttribute(node, name);
    return value != nullptr ? ParseSkinPair(value->GetString()) : defaultPair;
}

YPoint ReadRequiredSkinPair(YXMLNode& node, const YHashedName& name)
{
    return ParseSkinPair(node.GetRequiredAttribute(name).GetString());
}

YString ReadRequiredSkinText(YXMLNode& node, const YHashedName& name)
{
    return node.GetRequiredAttribute(name).GetString();
}

uint8_t ReadSkinDisabledAlpha(YXMLNode& node)
{
    static constexpr YHashedName kName("disabledalpha");
    uint8_t alpha = kSkinDisabledAlpha;
    // The parent's value becomes the default for the element's own: with 60 on the parent, an
    // element without the attribute gets 60 and one that says 90 gets 90. Only the direct parent
    // is asked, not elements further up.
    if (YXMLNode* parent = node.GetParent(); parent != nullptr)
        alpha = ReadSkinByte(*parent, kName, alpha);
    return ReadSkinByte(node, kName, alpha);
}

YImageAdjustment ReadSkinImageAdjustment(YXMLNode& node)
{
    YImageAdjustment adjustment;
    YStoreContext loading(0, &node);
    adjustment.Store(loading);
    return adjustment;
}

void ReadSkinImage(YBitmapSet& set, YXMLNode& node, const YHashedName& name, YImageMap* imageSource,
                   const YImageAdjustment& adjustment)
{
    const YVariant* value = FindSkinAttribute(node, name);
    if (value == nullptr)
        return;
    // The skin's images come from the image source alone: no folder, so no file is read.
    set.Load(value->GetString(), imageSource, adjustment, YString());
}

void AddSkinImage(YImageMap& imageSource, const YString& name, const YBitmap& picture)
{
    auto entry = std::make_unique<YBitmapSetEntry>();
    // The pixels are copied, so the caller may change or drop its picture afterwards.
    entry->bitmap.CopyFrom(picture);
    entry->loaded = true;
    // The unique pointer gives up the entry here; from now on it belongs to the map.
    imageSource.Insert(name, entry.release());
}

YSize GetSkinSetSize(const YBitmapSet& set) noexcept
{
    const auto& variants = set.GetVariants();
    // Needed before back(), which is undefined on an empty list.
    if (variants.empty())
        return YSize();
    // Takes the last variant without comparing sizes, so it relies on the set keeping the largest
    // one at the end.
    const YBitmap& largest = variants.back()->bitmap;
    return YSize{largest.GetWidth(), largest.GetHeight()};
}

int32_t RoundSkinValue(double value) noexcept
{
    // Written as a negated "less than" so that NaN, which fails every comparison, enters this
    // branch too and gives 0. Infinities and values too large end at plus or minus 2147483647,
    // since converting them to an integer would be undefined.
    if (!(std::abs(value) < 2147483647.0))
        return value > 0.0 ? 2147483647 : (value < 0.0 ? -2147483647 : 0);
    // In the default rounding mode ties go to the even neighbour: 5 at scale 0.5 is 2.5 and gives
    // 2, while 7 gives 3.5 and so 4.
    return int32_t(std::nearbyint(value));
}

int32_t ScaleSkinValue(double value, double scale) noexcept
{
    return RoundSkinValue(value * scale);
}

int32_t ReadSkinDecimal(const YString& text) noexcept
{
    int32_t index = 0;
    const int32_t length = text.GetLength();
    // Only a minus is skipped: "-12px" reads as -12, but "+5" stops at once and gives 0.
    const bool negative = length > 0 && text[0] == u'-';
    if (negative)
        index = 1;
    int64_t value = 0;
    // Capped after each digit, so a long run of digits cannot overflow 64 bits. The cap is
    // 2147483648, one above the largest int32_t, so that -2147483648 is still read exactly;
    // without a minus the final saturation brings it down to 2147483647.
    for (; index < length && text[index] >= u'0' && text[index] <= u'9'; ++index)
        value = std::min<int64_t>(value * 10 + (text[index] - u'0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : value;
    return SaturateToInt32(value);
}

} // namespace corvale

#pragma once

#include "core/maps/YHashedName.h"
#include "core/strings/YString.h"
#include "gui/YBitmap.h"
#include "gui/YImageAdjustment.h"
#include "gui/bitmaps/YBitmapSet.h"
// Every skin control that reads its element through these readers paints its bound value's
// position: the value property comes with them.
#include "plugin/properties/YProperty.h"

#include <cstdint>

namespace corvale
{

class YXMLNode;

// The readers that every image-skinned control uses on its skin element: attribute values by
// kind (missing attributes give the caller's default, malformed numbers read as far as they go),
// image sets from the image source, and the rounding and opacity rules of skin painting. The skin
// editor hands each control its element and the product's image source: an image map whose
// entries (and the shared image map behind it) hold the skin's pictures by name. GUI thread.

// The low byte of an alpha or opacity attribute, the opacity of a disabled skin control unless
// its skin says otherwise.
inline constexpr uint8_t kSkinDisabledAlpha = 30;

// Integer, 8-bit (the low byte of the integer), flag (an 8-bit value other than 0), double and
// text attributes.
int32_t ReadSkinInt(YXMLNode& node, const YHashedName& name, int32_t defaultValue);
uint8_t ReadSkinByte(YXMLNode& node, const YHashedName& name, uint8_t defaultValue);
bool ReadSkinFlag(YXMLNode& node, const YHashedName& name, bool defaultValue = false);
double ReadSkinDouble(YXMLNode& node, const YHashedName& name, double defaultValue);
YString ReadSkinText(YXMLNode& node, const YHashedName& name, const YString& defaultValue = YString());

// The decimal reading of skin number lists and widths: an optional "-", then the digits up to
// the first other character; 0 without digits. Values beyond 32 bits give the nearest end.
int32_t ReadSkinDecimal(const YString& text) noexcept;

// A colour attribute in hexadecimal (RRGGBB opaque, RRGGBBAA with alpha), else the default.
uint32_t ReadSkinColor(YXMLNode& node, const YHashedName& name, uint32_t defaultColor);

// A pair attribute "x,y" or "x;y"; values the text does not give are 0. Absent: the default.
YPoint ReadSkinPair(YXMLNode& node, const YHashedName& name, YPoint defaultPair);
// A pair or text attribute the element must have: "Could not find required attribute ({0})."
// when it has none.
YPoint ReadRequiredSkinPair(YXMLNode& node, const YHashedName& name);
YString ReadRequiredSkinText(YXMLNode& node, const YHashedName& name);
// The reading of a pair text on its own (the text block reads pairs from template elements too).
YPoint ParseSkinPair(const YString& text);

// The disabled opacity of an element: 30, or the low byte of "disabledalpha" of the element's
// parent element, or of the element itself when it has one.
uint8_t ReadSkinDisabledAlpha(YXMLNode& node);

// The colour adjustment of the element's images, from its "ColorizeEnable", "Colorize" ...
// attributes; neutral without them.
YImageAdjustment ReadSkinImageAdjustment(YXMLNode& node);

// Loads the image named by the attribute (and its numbered size variants) from the image source
// into the set. An absent attribute, an empty name or a name the source does not hold leaves the
// set as it is; nothing is reported.
void ReadSkinImage(YBitmapSet& set, YXMLNode& node, const YHashedName& name, YImageMap* imageSource,
                   const YImageAdjustment& adjustment = YImageAdjustment());

// Registers a picture under a name in an image source (the skin editor's own images, tests'
// pictures drawn at run time); the entry holds a copy of the picture's pixels.
void AddSkinImage(YImageMap& imageSource, const YString& name, const YBitmap& picture);

// W(set) and H(set): the size of the set's largest variant (the image named in the skin; its
// numbered variants come before it); 0 x 0 for an empty set.
YSize GetSkinSetSize(const YBitmapSet& set) noexcept;
inline bool IsSkinSetEmpty(const YBitmapSet& set) noexcept { return set.GetVariants().empty(); }

// A skin size or offset times the display scale, rounded to the nearest integer (ties to even).
int32_t ScaleSkinValue(double value, double scale) noexcept;
int32_t RoundSkinValue(double value) noexcept;

// ((alpha + 1) x opacity) >> 8: an alpha scaled by an opacity.
constexpr uint8_t ScaleSkinAlpha(uint32_t alpha, uint32_t opacity) noexcept
{
    return uint8_t((((alpha & 0xFFu) + 1u) * (opacity & 0xFFu)) >> 8);
}
// The colour with its alpha scaled by an opacity.
constexpr uint32_t ScaleSkinColorAlpha(uint32_t color, uint32_t opacity) noexcept
{
    return (color & 0x00FFFFFFu) | (uint32_t(ScaleSkinAlpha(color >> 24, opacity)) << 24);
}

} // namespace corvale

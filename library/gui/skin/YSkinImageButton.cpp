/*
 * Shows a parameter's display text over a nine-part image, with an optional bar between the
 * value's origin and its current position. LoadSkin reads the look and size from the skin element;
 * PaintBackground then layers image, bar and text in that order. The text comes from the
 * parameter, while the bar follows the property bound through the base class. The scale found
 * while painting the image is reused for the bar, so the image step has to come first.
 */
#include "gui/skin/YSkinImageButton.h"

#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/skin/YSkinSetChoice.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YParameter.h"
#include "plugin/properties/YProperty.h"

#include <algorithm>

namespace corvale
{

YSkinImageButton::YSkinImageButton(YControl* parent, const YString& name, YParameter* source)
    : YSkinValueControl(parent, name, source != nullptr ? source->GetProperty() : nullptr, false),
      valueSource(source)
{
    controlType = kControlTypeNoBackground;
}

YSkinImageButton::~YSkinImageButton() = default;

void YSkinImageButton::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    textStyle.Load(node);
    const YImageAdjustment adjustment = ReadSkinImageAdjustment(node);
    ReadSkinImage(images, node, "image", imageSource, adjustment);
    ReadSkinImage(disabledImages, node, "imagedisabled", imageSource, adjustment);
    corner = ReadSkinPair(node, "corner", corner);
    // Falls back to the image corner read just above, so "corner" must be read first.
    barCorner = ReadSkinPair(node, "hlcorner", corner);
    barOffset = ReadSkinPair(node, "hloffset", barOffset);
    barBorder = ReadSkinPair(node, "hlborder", barBorder);
    resize = ReadSkinDouble(node, "resize", 1.0);
    bitmapAlpha = ReadSkinByte(node, "bitmapalpha", 255);
    if (ReadSkinInt(node, "hl", 0) != 0)
    {
        // An explicit "hlcolor" wins. Otherwise the bar borrows the text colour at reduced alpha,
        // which is why the text style is loaded at the top.
        if (node.FindAttribute("hlcolor") != nullptr)
            barColor = ReadSkinColor(node, "hlcolor", barColor);
        else
            barColor = ScaleSkinColorAlpha(textStyle.textColor, ReadSkinByte(node, "hlalpha", 52));
        barRounding = ReadSkinInt(node, "hlround", 0);
    }
    else
    {
        // Clears the alpha byte only; PaintBackground takes alpha 0 as no bar.
        barColor &= 0x00FFFFFFu;
    }
    const YSize imageSize = GetSkinSetSize(images);
    const YPoint extent = ReadSkinPair(node, "size", YPoint{imageSize.width, imageSize.height});
    SetSize(YSize{extent.x, extent.y});
}

bool YSkinImageButton::PaintBackground(YDrawer& drawer)
{
    const YString text = valueSource != nullptr ? valueSource->GetValueText() : YString();
    if (text.IsEmpty())
        return false;
    const YSize shown = GetEffectiveSize();
    const int32_t width = shown.width;
    const int32_t height = shown.height;
    const bool enabled = IsEnabledInTree();
    // Stays the scale for the bar's corners and rounding when there is no image; otherwise
    // PaintNinePart replaces it with its own result.
    double c = resize * scaleX;

    if (!IsSkinSetEmpty(images))
    {
        const YSkinSetChoice choice =
            YSkinSetChoice::For(images, disabledImages, enabled, textStyle.disabledAlpha);
        c = choice.PaintNinePart(drawer, YRect{0, 0, width - 1, height - 1}, GetSkinSetSize(images), corner, width, c,
                                 ScaleSkinAlpha(bitmapAlpha, choice.opacity));
    }

    textStyle.UpdateFont(scaleX, scaleY);
    const uint32_t textColor =
        enabled ? textStyle.textColor : ScaleSkinColorAlpha(textStyle.textColor, textStyle.disabledAlpha);

    const YValueProperty* value = GetValue();
    if (value != nullptr && (barColor >> 24) != 0)
    {
        const int32_t hx = RoundSkinValue(barCorner.x * c);
        const int32_t hy = RoundSkinValue(barCorner.y * c);
        const int32_t ox = ScaleSkinValue(barOffset.x, scaleX);
        const int32_t oy = ScaleSkinValue(barOffset.y, scaleY);
        const int32_t bx = ScaleSkinValue(barBorder.x, scaleX);
        const int32_t by = ScaleSkinValue(barBorder.y, scaleY);
        // The offset moves both ends, while border and corner shrink them. With width 100, ox 3,
        // bx 2 and hx 5 the track runs from 10 to 95.
        const YRect track{ox + bx + hx, oy + by + hy, width - 1 + ox - hx - bx, height - 1 + oy - hy - by};
        const auto place = [&track](double position) {
            const int32_t x = track.left + RoundSkinValue(position * (track.right - track.left));
            // On a narrow control the insets can cross and put right before left. Ordering the
            // bounds keeps std::clamp within its precondition that the low bound is not above the
            // high one.
            return std::clamp(x, std::min(track.left, track.right), std::max(track.left, track.right));
        };
        const int32_t a = place(value->GetOriginNormalized());
        const int32_t b = place(value->GetQuantizedNormalized());
        // The value may lie on either side of its origin, so the ends are sorted.
        const YRect bar{std::min(a, b), track.top, std::max(a, b), track.bottom};
        const uint32_t color = enabled ? barColor : ScaleSkinColorAlpha(barColor, textStyle.disabledAlpha);
        if (barRounding == 0)
        {
            drawer.FillRectangle(bar, color, 1);
        }
        else
        {
            // Only the part of the rounded track between the two positions shows.
            YDrawerClipGuard clip(drawer, bar, true);
            if (!clip.IsEmpty())
            {
                // Drawing the full track under the clip keeps the round corners at the track's
                // ends; a bar ending midway gets a straight edge.
                YRect whole = track;
                drawer.FillRoundRectangle(whole, RoundSkinValue(barRounding * c), color, 1);
            }
        }
    }

    const int32_t sx = ScaleSkinValue(textStyle.textShift.x, scaleX);
    const int32_t sy = ScaleSkinValue(textStyle.textShift.y, scaleY);
    YRect rect{sx, sy, width - 1 + sx, height - 1 + sy};
    drawer.AlignedTextOut(textStyle.font, rect, textStyle.PrepareText(text), textStyle.layout, &textColor, 1);
    return false;
}

} // namespace corvale

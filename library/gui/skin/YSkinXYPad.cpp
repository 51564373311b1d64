/*
 * Draws and configures an XY pad from skin images while the base class keeps the editing. LoadSkin
 * fills the image sets, colours and sizes in unscaled skin units; Paint applies the display scale
 * and derives padInset from the border and the handle size. GetPadRect reads that inset, so Paint
 * stores it before asking the base for the handle position. A change of scale or handle size
 * therefore reaches the pad rectangle only with the next paint.
 */
#include "gui/skin/YSkinXYPad.h"

#include "core/YException.h"
#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/skin/YSkinSetChoice.h"
#include "gui/standard/buttons/YSkinValueControl.h"
#include "io/xml/YXMLNode.h"

#include <cmath>

namespace corvale
{

namespace
{

constexpr int32_t kSkinPadBlend = 1;
// The bank count the base is constructed with, which is why SetMode treats it as nothing to
// change.
constexpr int32_t kSkinPadBanks = 4;

} // namespace

YSkinXYPad::YSkinXYPad(YControl* parent, const YString& name, YValueProperty* xValue, YValueProperty* yValue)
    : YXYPad(parent, name, YString(), xValue, YString(), yValue, 0, false, kSkinPadBanks)
{
    controlType = 1;
    SetFlag(control_flags::kHoverState, true);
}

YSkinXYPad::~YSkinXYPad()
{
    // The follower may point at another element by now; only a link to this pad is cleared.
    if (follower != nullptr && follower->followed == this)
        follower->followed = nullptr;
}

void YSkinXYPad::SetMode(int32_t n)
{
    // Returning here also leaves the circle flag as LoadSkin set it.
    if (n == kSkinPadBanks)
        return;
    layoutFlags = uint8_t(layoutFlags | kCircle);
    YXYPad::SetMode(n);
}

YRect YSkinXYPad::GetPadRect()
{
    YRect rect = YXYPad::GetPadRect();
    // Edges are inclusive: 0 to 99 with an inset of 10 becomes 10 to 89. Nothing is clamped, so an
    // inset larger than half the pad makes the edges cross.
    rect.left += padInset.x;
    rect.top += padInset.y;
    rect.right -= padInset.x;
    rect.bottom -= padInset.y;
    return rect;
}

int32_t YSkinXYPad::ScaleValue(int32_t pixels) { return ScaleSkinValue(double(pixels), scaleX); }

void YSkinXYPad::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    // The element's own adjustment applies to the handle images only; the background images take
    // theirs from the sub item.
    const YImageAdjustment handleAdjustment = ReadSkinImageAdjustment(node);
    // A missing "colorizebg" stands for an empty one: no adjustment.
    YImageAdjustment backgroundAdjustment;
    if (YXMLNode* colorize = node.FindSubItem("colorizebg"))
        backgroundAdjustment = ReadSkinImageAdjustment(*colorize);

    ReadSkinImage(handleImages, node, "image", imageSource, handleAdjustment);
    ReadSkinImage(disabledHandleImages, node, "imagedisabled", imageSource, handleAdjustment);
    // Only the normal handle set is mandatory. Paint copes with an empty background set.
    if (IsSkinSetEmpty(handleImages))
        throw YException(YString(kLiteral, "No images are available for an XY pad."), kErrorGeneral);
    ReadSkinImage(backgroundImages, node, "imagebg", imageSource, backgroundAdjustment);
    ReadSkinImage(disabledBackgroundImages, node, "imagebgdisabled", imageSource, backgroundAdjustment);

    corner = ReadSkinPair(node, "corner", YPoint{});
    disabledAlpha = ReadSkinDisabledAlpha(node);
    // With the current value as default, an absent attribute keeps what was there, whereas
    // "corner" above falls back to zero.
    border = ReadSkinPair(node, "border", border);
    backgroundColor = ReadSkinColor(node, "colorbg", backgroundColor);
    lineColor = ReadSkinColor(node, "colorlines", lineColor);
    // This size feeds only the pad inset; the drawn handle takes its size from the images. Without
    // the attribute both use the image set's size.
    if (node.HasAttribute("handlesize"))
    {
        const int32_t extent = ReadSkinInt(node, "handlesize", 1);
        handleSize = YPoint{extent, extent};
    }
    else
    {
        const YSize largest = GetSkinSetSize(handleImages);
        handleSize = YPoint{largest.width, largest.height};
    }
    resize = ReadSkinDouble(node, "resize", 1.0);
    resizeBackground = ReadSkinDouble(node, "resizebg", 1.0);
    // Without the attribute the flag keeps its earlier state, and the other layout bits are
    // preserved either way.
    if (node.HasAttribute("circle"))
        layoutFlags = ReadSkinInt(node, "circle", 0) != 0 ? uint8_t(layoutFlags | kCircle)
                                                          : uint8_t(layoutFlags & ~kCircle);
    coloredLines = ReadSkinInt(node, "coloredlines", 1) != 0;
    paintLines = ReadSkinInt(node, "paintlines", 0) != 0;
    bitmapAlpha = ReadSkinByte(node, "bitmapalpha", 255);
    backgroundBitmapAlpha = ReadSkinByte(node, "bitmapalphabg", 255);
    const YPoint pair = ReadRequiredSkinPair(node, "size");
    size = YSize{pair.x, pair.y};
}

bool YSkinXYPad::PaintBackground(YDrawer&) { return true; }

void YSkinXYPad::Paint(YDrawer& drawer)
{
    const YSize shown = GetEffectiveSize();
    const int32_t w = shown.width;
    const int32_t h = shown.height;
    const bool enabled = IsEnabledInTree();
    const uint8_t opacity = enabled ? 255 : disabledAlpha;
    const double sx = scaleX;
    const double sy = scaleY;

    // The top byte is the alpha, so a fully transparent colour skips the fill.
    if ((backgroundColor >> 24) != 0)
        drawer.FillRectangle(YRect{0, 0, w - 1, h - 1}, ScaleSkinColorAlpha(backgroundColor, opacity), kSkinPadBlend);

    if (!IsSkinSetEmpty(backgroundImages))
    {
        // The size passed on comes from the normal background set even while the pad is disabled,
        // so both states share the same geometry.
        const YSkinSetChoice choice =
            YSkinSetChoice::For(backgroundImages, disabledBackgroundImages, enabled, disabledAlpha);
        choice.PaintNinePart(drawer, YRect{0, 0, w - 1, h - 1}, GetSkinSetSize(backgroundImages), corner, w,
                             resizeBackground * sx, ScaleSkinAlpha(backgroundBitmapAlpha, choice.opacity));
    }

    const YSkinSetChoice handleChoice = YSkinSetChoice::For(handleImages, disabledHandleImages, enabled, disabledAlpha);
    const YSize handleSkin = GetSkinSetSize(handleImages);
    // The display scale is applied before the skin's resize factor: 40 pixels at scale 1.5 give
    // 60, and a resize of 0.5 gives 30.
    const int32_t handleWidth = RoundSkinValue(ScaleSkinValue(handleSkin.width, sx) * resize);
    const int32_t handleHeight = RoundSkinValue(resize * ScaleSkinValue(handleSkin.height, sy));
    YBitmap* handleBitmap = IsSkinSetEmpty(*handleChoice.set) ? nullptr : handleChoice.set->SelectForSize(handleWidth, true);

    // Half the handle is rounded up: a 31 pixel handle adds 16 and a 30 pixel one 15, on top of
    // the scaled border.
    padInset.x = ScaleSkinValue(border.x, sx) + (RoundSkinValue(ScaleSkinValue(handleSize.x, sx) * resize) + 1) / 2;
    padInset.y = ScaleSkinValue(border.y, sy) + (RoundSkinValue(ScaleSkinValue(handleSize.y, sy) * resize) + 1) / 2;

    YPoint centre;
    // The base draws the lines and returns the handle's centre in one call, which puts the lines
    // under the handle painted below.
    if ((layoutFlags & kCircle) != 0 && paintLines)
    {
        centre = YXYPad::Paint(drawer, lineColor, coloredLines, false);
    }
    else
    {
        const YPointF position = GetHandlePosition();
        centre = YPoint{int32_t(position.x), int32_t(position.y)};
    }
    if (handleBitmap == nullptr)
        return;
    // The inclusive edges keep the exact size for odd and even handles: a width of 31 spans centre
    // - 15 to centre + 15, a width of 30 spans centre - 15 to centre + 14.
    const YRect target{centre.x - handleWidth / 2, centre.y - handleHeight / 2,
                       centre.x + handleWidth - handleWidth / 2 - 1, centre.y + handleHeight - handleHeight / 2 - 1};
    drawer.StretchBlt(target, *handleBitmap, YRect{0, 0, handleBitmap->GetWidth() - 1, handleBitmap->GetHeight() - 1},
                      ScaleSkinAlpha(bitmapAlpha, handleChoice.opacity), kSkinPadBlend);
}

} // namespace corvale

/*
 * Loads a fixed text with its style and size, and draws it at the current display scale. The
 * control is transparent to the mouse, and an empty text draws nothing.
 */
#include "gui/skin/YSkinText.h"

#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

namespace cf = control_flags;

YSkinText::YSkinText(YControl* parent, const YString& name) : YControl(parent, name)
{
    SetFlag(cf::kMouseTransparent, true);
    controlType = kControlTypeNoBackground;
}

YSkinText::~YSkinText() = default;

void YSkinText::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    (void)imageSource;
    textStyle.Load(node);
    // PrepareText depends on the style, so the style is loaded first.
    text = textStyle.PrepareText(ReadSkinText(node, "text"));
    const YPoint extent = ReadRequiredSkinPair(node, "size");
    SetSize(YSize{extent.x, extent.y});
}

bool YSkinText::PaintBackground(YDrawer& drawer)
{
    if (text.IsEmpty())
        return false;
    textStyle.UpdateFont(scaleX, scaleY);
    const YSize shown = GetEffectiveSize();
    const int32_t fx = ScaleSkinValue(textStyle.textShift.x, scaleX);
    const int32_t fy = ScaleSkinValue(textStyle.textShift.y, scaleY);
    // The shift moves the rectangle without shrinking it: width 100 and shift 3 give 3 to 102,
    // inclusive.
    YRect rect{fx, fy, shown.width - 1 + fx, shown.height - 1 + fy};
    // A disabled parent dims the text too.
    const uint32_t textColor =
        IsEnabledInTree() ? textStyle.textColor : ScaleSkinColorAlpha(textStyle.textColor, textStyle.disabledAlpha);
    drawer.AlignedTextOut(textStyle.font, rect, text, textStyle.layout, &textColor, 1);
    return false;
}

} // namespace corvale

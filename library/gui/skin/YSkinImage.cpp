/*
 * Loads a picture and an optional disabled variant from a skin element, then stretches the one
 * matching the enabled state over the whole control. LoadSkin fills the sets, opacities and size
 * that PaintBackground reads, so nothing shows until it has run.
 */
#include "gui/skin/YSkinImage.h"

#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/skin/YSkinSetChoice.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

namespace cf = control_flags;

YSkinImage::YSkinImage(YControl* parent, const YString& name) : YControl(parent, name)
{
    SetFlag(cf::kTabStop, false);
    SetFlag(cf::kMouseTransparent, true);
    SetFlag(cf::kHoverState, false);
    SetFlag(cf::kPressState, false);
    controlType = kControlTypeStatic;
}

YSkinImage::~YSkinImage() = default;

void YSkinImage::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    ReadSkinImage(images, node, "image", imageSource);
    ReadSkinImage(disabledImages, node, "imagedisabled", imageSource);
    alpha = ReadSkinByte(node, "alpha", 255);
    disabledAlpha = ReadSkinDisabledAlpha(node);
    SetSize(GetSkinSetSize(IsSkinSetEmpty(images) ? disabledImages : images));
}

bool YSkinImage::PaintBackground(YDrawer& drawer)
{
    const YSkinSetChoice choice = YSkinSetChoice::For(images, disabledImages, IsEnabledInTree(), disabledAlpha);
    // Must precede the SelectForSize call, whose result is dereferenced without a test.
    if (IsSkinSetEmpty(*choice.set))
        return false;
    const YSize shown = GetEffectiveSize();
    YBitmap* bitmap = choice.set->SelectForSize(shown.width, true);
    // Rectangles include their right and bottom edges: a control 100 pixels wide is covered by 0
    // to 99.
    drawer.StretchBlt(YRect{0, 0, shown.width - 1, shown.height - 1}, *bitmap,
                      YRect{0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1},
                      ScaleSkinAlpha(alpha, choice.opacity), 1);
    return false;
}

} // namespace corvale

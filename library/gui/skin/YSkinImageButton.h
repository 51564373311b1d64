#pragma once

#include "gui/bitmaps/YBitmapSet.h"
#include "gui/skin/YSkinTextStyle.h"
#include "gui/standard/buttons/YSkinValueControl.h"

#include <cstdint>

namespace corvale
{

class YParameter;
class YXMLNode;

// The value display of the skin window ("units" elements): a parameter's display text over a
// nine-part image, optionally over a value bar from the value's bar origin to its current value.
// Editing is the skinned value control's. GUI thread.
class YSkinImageButton : public YSkinValueControl
{
public:
    static constexpr int32_t kControlTypeNoBackground = 1;

    // Binds the value source's property; the value source (not owned) gives the display text.
    YSkinImageButton(YControl* parent, const YString& name, YParameter* valueSource);
    ~YSkinImageButton() override;

    // The image, the value bar and the text; answers false so that the plain value display does
    // not run. An empty display text draws nothing at all.
    bool PaintBackground(YDrawer& drawer) override;
    // The text block, the images (with the element's colour adjustment), "corner", "hlcorner",
    // "hloffset", "hlborder", "resize", "bitmapalpha", the bar ("hl", "hlcolor", "hlalpha",
    // "hlround") and "size" (absent: the size of the images).
    virtual void LoadSkin(YXMLNode& node, YImageMap* imageSource);

    YSkinTextStyle textStyle;
    YParameter* valueSource;
    YBitmapSet images;
    YBitmapSet disabledImages;
    // Corner sizes of the nine-part image, in pixels of its largest variant.
    YPoint corner;
    // Insets of the bar from the control's edges: scaled with the image, then with the display
    // scale; and its shift.
    YPoint barCorner;
    YPoint barBorder;
    YPoint barOffset;
    // Factor on the horizontal display scale for the image.
    double resize = 1.0;
    uint8_t bitmapAlpha = 255;
    // Alpha 0: no bar.
    uint32_t barColor = 0;
    // Corner radius of the bar's track; 0 draws a plain rectangle.
    int32_t barRounding = 0;
};

} // namespace corvale

#pragma once

#include "gui/bitmaps/YBitmapSet.h"
#include "gui/skin/YSkinTextStyle.h"
#include "gui/standard/buttons/YSkinValueControl.h"

#include <cstdint>

namespace corvale
{

class YXMLNode;

// The image-skinned slider of the skin window: a handle image moving along a straight track or a
// two-segment path, over an optional track image, with a highlight image and a colour fill
// between the value's bar origin and its value. The skin editor creates it, binds it, calls
// LoadSkin and sets the display scale; editing is the skinned value control's. GUI thread.
class YSkinSlider : public YSkinValueControl
{
public:
    YSkinSlider(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue);
    ~YSkinSlider() override;

    // Draws track colour, track image, fill, highlight, shadow and handle; answers false.
    bool PaintBackground(YDrawer& drawer) override;
    // Repaints the slider and the control linked to it.
    void Invalidate() override;

    // Reads the skin element and loads its images from the image source. Raises "Slider
    // requires size if there are no images." and the missing "height" attribute's error.
    virtual void LoadSkin(YXMLNode& node, YImageMap* imageSource);

    // The handle in control coordinates.
    YRectF GetHandleRect();

    // Embedded for the skin layout; the slider never loads or draws it.
    YSkinTextStyle textStyle;
    // Set by the skin editor: repainted with the slider.
    YControl* linkedControl = nullptr;
    YBitmapSet handleImages;
    YBitmapSet disabledHandleImages;
    YBitmapSet shadowImages;
    YBitmapSet disabledShadowImages;
    YBitmapSet backgroundImages;
    YBitmapSet disabledBackgroundImages;
    YBitmapSet highlightImages;
    YBitmapSet disabledHighlightImages;
    uint8_t disabledAlpha = 30;
    bool hasPath = false;
    bool vertical = true;
    bool subpixel = true;
    // Skin pixels.
    YPointF pathPoints[3];
    YPointF handleHalfSize;
    uint32_t fillColor = 0;
    uint32_t backgroundColor = 0;
    YPoint backgroundInset;
    YPoint backgroundShift;
    int32_t border = 0;
    YPoint backgroundCorner;
    int32_t start = 0;
    uint8_t shadowAlpha = 128;
    uint8_t highlightAlpha = 255;
    uint8_t bitmapAlpha = 255;
    uint8_t backgroundBitmapAlpha = 255;
};

} // namespace corvale

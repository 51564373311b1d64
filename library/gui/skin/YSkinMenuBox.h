#pragma once

#include "gui/bitmaps/YBitmapSet.h"
#include "gui/skin/YSkinTextStyle.h"
#include "gui/standard/buttons/YValueControl.h"

#include <cstdint>

namespace corvale
{

class YXMLNode;

// The skin window's menu box: the display text of a value with a list of choices inside a skin
// image, optionally with a left and a right arrow. A press on an arrow zone steps to the previous
// or next choice, a press in the middle goes to the value control's editing; with "clickswitch"
// every left press steps forward and every right press back. The skin editor creates it, binds
// it, calls LoadSkin and sets the display scale. GUI thread.
class YSkinMenuBox : public YValueControl
{
public:
    // Where a point lies along the box.
    enum class Zone
    {
        kPrevious,
        kMiddle,
        kNext,
    };

    YSkinMenuBox(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue);
    ~YSkinMenuBox() override;

    // Draws background colour, image, text and arrows; answers false.
    bool PaintBackground(YDrawer& drawer) override;
    int32_t HandleEvent(YControlEvent& event) override;
    // The link cursor on the arrow zones, the arrow elsewhere.
    int32_t GetCursor(YPoint point, void*& customCursor) override;

    // Reads the skin element and loads its images from the image source. Without an image the
    // required "size" gives the box's size.
    virtual void LoadSkin(YXMLNode& node, YImageMap* imageSource);

    // The zone of a point in control coordinates.
    Zone GetZoneAt(YPoint point) const;

    YSkinTextStyle textStyle;
    YBitmapSet images;
    YBitmapSet disabledImages;
    // Skin pixels; a height above 0 makes the zones vertical (top and bottom).
    int32_t arrowZoneWidth = 0;
    int32_t arrowZoneHeight = 0;
    // Set by the skin editor.
    double displayScaleX = 1.0;
    double displayScaleY = 1.0;
    uint32_t backgroundColor = 0;
    YPoint corner;
    // Its x is the text's inset at both sides.
    YPoint contentCorner;
    // Extra scale of the image corners and of the text inset.
    double resize = 1.0;
    uint8_t disabledAlpha = 30;
    uint8_t bitmapAlpha = 255;
    bool showArrows = false;
    bool clickSwitching = false;
    bool hideCategory = false;
    uint32_t arrowColor = 0xFFFFFFFFu;
    uint32_t arrowFillColor = 0xFFFFFFFFu;
    // The drawn arrow triangles, in skin pixels.
    int32_t arrowX = 0;
    int32_t arrowWidth = 0;
    int32_t arrowHeight = 0;

private:
    void PaintArrows(YDrawer& drawer, int32_t width, int32_t height, uint8_t opacity);
    // Steps the choice by one (forward or back), wrapping around; runs the change event. Each
    // edit is framed by the gesture event.
    void SwitchChoice(int32_t direction);
    // Steps the choice without wrapping; the change event runs when the value moved, or always.
    void StepChoice(int32_t steps, bool always);
};

} // namespace corvale

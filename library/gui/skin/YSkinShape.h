#pragma once

#include "gui/bitmaps/YBitmapSet.h"
#include "gui/controls/YControl.h"

#include <cstdint>

namespace corvale
{

class YValueProperty;
class YXMLNode;

// The needle of the skin window ("needle" elements): a line from a centre point whose direction
// moves with a bound value from the "min" to the "max" direction, always as long as the "min"
// direction. Presses go to what lies below it. GUI thread.
class YSkinShape : public YControl
{
public:
    static constexpr int32_t kControlTypeNoBackground = 1;

    // The bound value is not owned and may be null (the needle then rests at "min").
    YSkinShape(YControl* parent, const YString& name, YValueProperty* boundValue);
    ~YSkinShape() override;

    // Draws the needle; answers false.
    bool PaintBackground(YDrawer& drawer) override;
    // "size", "center", "min" and "max" (required; the points relative to the control's position,
    // which the skin editor sets first), "color", "linewidth" (4) and "disabledalpha". The image
    // source is not used.
    virtual void LoadSkin(YXMLNode& node, YImageMap* imageSource);

    void SetDisplayScale(double x, double y) noexcept
    {
        scaleX = x;
        scaleY = y;
    }

    YValueProperty* boundValue;
    YPoint center;
    YPoint minPoint;
    YPoint maxPoint;
    uint32_t color = 0xFF000000u;
    int32_t lineWidth = 1;
    double scaleX = 1.0;
    double scaleY = 1.0;
    uint8_t disabledAlpha = 30;
};

} // namespace corvale

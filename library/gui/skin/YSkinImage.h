#pragma once

#include "gui/bitmaps/YBitmapSet.h"
#include "gui/controls/YControl.h"

#include <cstdint>

namespace corvale
{

class YXMLNode;

// The plain picture of the skin window ("image" elements): an image stretched over the control,
// with a disabled variant and an overall opacity. No value, no input (hit tests pass through it),
// never the focus. GUI thread.
class YSkinImage : public YControl
{
public:
    static constexpr int32_t kControlTypeStatic = 7;

    YSkinImage(YControl* parent, const YString& name);
    ~YSkinImage() override;

    // Draws the best-fitting variant over the control; answers false.
    bool PaintBackground(YDrawer& drawer) override;
    // "image", "imagedisabled" (no colour adjustment), "alpha" and "disabledalpha"; the control
    // takes the size of the largest image (of the disabled one without images; else 0 x 0).
    virtual void LoadSkin(YXMLNode& node, YImageMap* imageSource);

    YBitmapSet images;
    YBitmapSet disabledImages;
    uint8_t alpha = 255;
    uint8_t disabledAlpha = 30;
};

} // namespace corvale

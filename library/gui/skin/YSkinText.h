#pragma once

#include "gui/bitmaps/YBitmapSet.h"
#include "gui/controls/YControl.h"
#include "gui/skin/YSkinTextStyle.h"

#include <cstdint>

namespace corvale
{

class YXMLNode;

// A fixed text of the skin window ("text" elements), drawn with the skin text block. Presses go to
// what lies below it. GUI thread.
class YSkinText : public YControl
{
public:
    static constexpr int32_t kControlTypeNoBackground = 1;

    YSkinText(YControl* parent, const YString& name);
    ~YSkinText() override;

    // Draws the text in the block's font, colour and alignment; answers false.
    bool PaintBackground(YDrawer& drawer) override;
    // The text block, "text" (prepared as the block says) and the required "size". The image
    // source is not used.
    virtual void LoadSkin(YXMLNode& node, YImageMap* imageSource);

    void SetDisplayScale(double x, double y) noexcept
    {
        scaleX = x;
        scaleY = y;
    }

    YSkinTextStyle textStyle;
    YString text;
    double scaleX = 1.0;
    double scaleY = 1.0;
};

} // namespace corvale

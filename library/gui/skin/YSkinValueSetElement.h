#pragma once

#include "gui/bitmaps/YBitmapSet.h"
#include "gui/controls/YControl.h"

#include <cstdint>

namespace corvale
{

class YParameter;
class YXMLNode;

// The invisible hot area of the skin window ("set" elements): a left press sets its parameter to
// a fixed value, the "ratio" when the skin gives one, else the parameter's reading of the "value"
// text. GUI thread.
class YSkinValueSetElement : public YControl
{
public:
    static constexpr int32_t kLinkCursor = 4;

    // The parameter is not owned.
    YSkinValueSetElement(YControl* parent, const YString& name, YParameter* target);
    ~YSkinValueSetElement() override;

    // Draws nothing; answers false.
    bool PaintBackground(YDrawer& drawer) override;
    // A left press sets and announces the parameter and counts as handled; everything else goes
    // to the control base.
    int32_t HandleEvent(YControlEvent& event) override;
    // Always the link cursor.
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    // "value" (required), "ratio" (absent: unchanged) and "size" (required). The image source is
    // not used.
    virtual void LoadSkin(YXMLNode& node, YImageMap* imageSource);

    YParameter* parameter;
    YString valueText;
    // 0 or more: the normalised value to set; below 0 the value text is used.
    double ratio = -1.0;
    // The skin's display scale, set by the skin editor's layout.
    double scaleX = 1.0;
    double scaleY = 1.0;
};

} // namespace corvale

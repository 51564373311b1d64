#pragma once

#include "gui/standard/buttons/YSkinValueControl.h"

namespace corvale
{

// The vertical slider (GUI type "vtracker"): a skinned value control for values with a vertical
// meaning, dragged vertically; its value text lies in the rectangle the style lays out for it.
// GUI thread.
class YVerticalSlider : public YSkinValueControl
{
public:
    YVerticalSlider(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue);

    // The skinned lines, then "Vertical slider" and its description.
    void BuildHelp(YXMLNode& help) override;
    // Inside the text rectangle, edges included.
    bool IsOnValueText(YPoint point) override;
    // The rectangle (control coordinates) where the slider shows its value text, as the style
    // lays it out (empty without a style).
    virtual YRect GetTextRect();

    // The definition creator of "vtracker": no stretch across, at least 80 pixels of client height.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);
};

} // namespace corvale

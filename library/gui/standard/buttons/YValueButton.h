#pragma once

#include "gui/standard/buttons/YSkinValueControl.h"

namespace corvale
{

// The value button (GUI type "valuebutton"): a small skinned value control that shows its value
// as a button; it has no text area, so a click always drags. GUI thread.
class YValueButton : public YSkinValueControl
{
public:
    YValueButton(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue);

    // The skinned lines, then "Value button" and its description.
    void BuildHelp(YXMLNode& help) override;
    // Stretches only horizontally, whatever its layouts say (the layout borders are brought up to
    // date as the base does).
    void GetResizableAxes(uint8_t& axes) override
    {
        ComputeLayoutBorders();
        axes = 1;
    }

    // The definition creator of "valuebutton".
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);
};

} // namespace corvale

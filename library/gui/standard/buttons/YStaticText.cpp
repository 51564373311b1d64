/*
 * Sets up captions that take no part in tab order, and creates the single-line and the wrapped
 * variant from definitions.
 */
#include "gui/standard/buttons/YStaticText.h"

namespace corvale
{

YStaticText::YStaticText(YControl* parent, const YString& name, const YSharedCaption& caption,
                         bool keepHorizontalStretch)
    : YStatic(parent, name, caption)
{
    controlType = kControlTypeStatic;
    SetFlag(control_flags::kTabStop, false);
    textAlpha = kTextAlpha;
    if (!keepHorizontalStretch)
        layoutRatio.x = 0;
}

YControl* YStaticText::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YStaticText(owner, YString(), YSharedCaption(YString(), 0x18), false);
    control->LoadDefinition(element);
    return control;
}

YControl* YStaticText::CreateMultilineFromDefinition(YControl* owner, const YXMLNode& element)
{
    // Wrapped into lines, the block centred vertically; it takes its share of both directions.
    auto* control = new YStaticText(owner, YString(), YSharedCaption(YString(), 0x08), false);
    // The constructor was passed false and has just set the X share to 0, so both shares are set
    // here, ahead of the load, which then runs on the finished defaults.
    control->layoutRatio = YPoint{100, 100};
    control->LoadDefinition(element);
    return control;
}

} // namespace corvale

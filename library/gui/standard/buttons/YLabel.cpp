/*
 * Builds a static text with no vertical stretch, directly or from a definition element.
 */
#include "gui/standard/buttons/YLabel.h"

namespace corvale
{

YLabel::YLabel(YControl* parent, const YString& name, const YSharedCaption& caption)
    : YStaticText(parent, name, caption, false)
{
    // Only the vertical ratio is set here; the horizontal one stays as the base constructor left
    // it.
    layoutRatio.y = 0;
}

YControl* YLabel::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YLabel(owner, YString(), YSharedCaption(YString(), 0x18));
    control->LoadDefinition(element);
    return control;
}

} // namespace corvale

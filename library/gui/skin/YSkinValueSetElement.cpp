/*
 * Turns a left press on an otherwise unseen area into one fixed parameter change. LoadSkin stores
 * the value text and the ratio, and HandleEvent chooses between them at press time, so the text is
 * interpreted by the parameter on each press that needs it.
 */
#include "gui/skin/YSkinValueSetElement.h"

#include "gui/skin/YSkinDefinitions.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YParameter.h"

#include <cmath>

namespace corvale
{

YSkinValueSetElement::YSkinValueSetElement(YControl* parent, const YString& name, YParameter* target)
    : YControl(parent, name), parameter(target)
{
}

YSkinValueSetElement::~YSkinValueSetElement() = default;

bool YSkinValueSetElement::PaintBackground(YDrawer& drawer)
{
    (void)drawer;
    return false;
}

int32_t YSkinValueSetElement::HandleEvent(YControlEvent& event)
{
    if (event.kind != YControlEvent::kLeftDown)
        return YControl::HandleEvent(event);
    // A value text the parameter does not read sets nothing.
    const double normalized =
        parameter == nullptr ? 0.0 : (ratio >= 0.0 ? ratio : parameter->TextToNormalized(valueText));
    // NaN marks a text that could not be read and leaves the parameter alone. A ratio of exactly 0
    // counts as given.
    if (parameter != nullptr && !std::isnan(normalized))
    {
        parameter->SetNormalizedValue(normalized);
        parameter->NotifyValueChanged(true, false, true);
    }
    // The press is consumed even when nothing was set.
    return 1;
}

int32_t YSkinValueSetElement::GetCursor(YPoint point, void*& customCursor)
{
    (void)point;
    (void)customCursor;
    return kLinkCursor;
}

void YSkinValueSetElement::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    (void)imageSource;
    valueText = ReadRequiredSkinText(node, "value");
    // Passing the current ratio as the default keeps the initial -1 when the attribute is absent,
    // which selects the value text.
    ratio = ReadSkinDouble(node, "ratio", ratio);
    const YPoint extent = ReadRequiredSkinPair(node, "size");
    SetSize(YSize{extent.x, extent.y});
}

} // namespace corvale

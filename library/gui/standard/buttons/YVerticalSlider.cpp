/*
 * Builds a value control whose text area is decided by the look. The hit test goes through
 * GetTextRect, which hands the client rectangle to the look's vertical tracker layout and takes
 * the text rectangle from it. CreateFromDefinition sets its own sizes and then loads the
 * definition on top.
 */
#include "gui/standard/buttons/YVerticalSlider.h"

#include "gui/look/YLook.h"
#include "gui/standard/YStandardHelp.h"

namespace corvale
{

namespace
{

constexpr int32_t kVerticalSliderControlType = 12;

} // namespace

YVerticalSlider::YVerticalSlider(YControl* parent, const YString& name, YValueProperty* boundValue,
                                 bool ownsBoundValue)
    : YSkinValueControl(parent, name, boundValue, ownsBoundValue)
{
    controlType = kVerticalSliderControlType;
    SetFlag(control_flags::kHoverState, true);
}

void YVerticalSlider::BuildHelp(YXMLNode& help)
{
    YSkinValueControl::BuildHelp(help);
    SetHelpDescription(help, "Vertical slider",
                      "Vertical slider is used in special cases, where the value has vertical meaning. It's operated "
                      "the same way as knobs and value buttons, mainly using vertical dragging.");
}

YRect YVerticalSlider::GetTextRect()
{
    YLook* look = GetLook();
    // Edges are inclusive, so a right and bottom of -1 make an empty rectangle: IsOnValueText
    // would need x >= 0 and x <= -1 at once.
    if (look == nullptr)
        return YRect{0, 0, -1, -1};
    YTrackerParts parts;
    parts.control = this;
    parts.client = clientRect;
    parts.vertical = true;
    look->LayoutTracker(parts);
    return parts.valueText;
}

bool YVerticalSlider::IsOnValueText(YPoint point)
{
    const YRect rect = GetTextRect();
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

YControl* YVerticalSlider::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* slider = new YVerticalSlider(owner, YString(), nullptr, false);
    // Both sizes are in place before LoadDefinition runs, so they hold unless loading changes
    // them.
    slider->layoutRatio.x = 0;
    slider->minimalClientSize.height = 80;
    slider->LoadDefinition(element);
    return slider;
}

} // namespace corvale

/*
 * Implements the layout base: which controls belong to a layout, and neutral answers for placing
 * and measuring. Attaching records the link on both sides, in the layout's list and in the
 * control's flag and owner layout, and detaching undoes both. Add and Remove go through the
 * virtual AttachControl and DetachControl, so overriding those changes them too.
 */
#include "gui/controls/YLayout.h"

#include "gui/controls/YControl.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

YLayout::YLayout(YControl* owner)
{
    if (owner != nullptr)
        owner->AddLayout(this);
}

YLayout::~YLayout()
{
    // Each detach shortens the list, so index 0 is taken until none is left. In a destructor the
    // call reaches this class's DetachControl, not an override.
    while (controls.Count() > 0)
        DetachControl(controls[0]);
}

void YLayout::LoadDefinition(const YXMLNode& definition)
{
    if (const YXMLAttribute* attribute = definition.FindAttribute("layoutspace"))
        layoutSpace = attribute->GetValue().GetInt();
    if (const YXMLAttribute* attribute = definition.FindAttribute("deflayoutborderx"))
        defaultBorderX = attribute->GetValue().GetInt();
    if (const YXMLAttribute* attribute = definition.FindAttribute("deflayoutbordery"))
        defaultBorderY = attribute->GetValue().GetInt();
}

void YLayout::LoadControlDefinition(YControl*, const YXMLNode&) {}

void YLayout::AttachControl(YControl* control)
{
    control->SetFlag(control_flags::kInLayout, true);
    // A negative default leaves the control's own border alone, while 0 does replace it.
    if (defaultBorderX >= 0)
        control->layoutBorder.x = defaultBorderX;
    if (defaultBorderY >= 0)
        control->layoutBorder.y = defaultBorderY;
    control->SetOwnerLayout(this);
    controls.Add(control);
}

void YLayout::DetachControl(YControl* control)
{
    for (int32_t i = 0; i < controls.Count(); ++i)
        if (controls[i] == control)
        {
            controls.RemoveAt(i);
            break;
        }
    control->SetFlag(control_flags::kInLayout, false);
    control->SetOwnerLayout(nullptr);
}

void YLayout::Add(YControl* control)
{
    AttachControl(control);
    control->layoutSpace = 0;
}

void YLayout::Remove(YControl* control)
{
    DetachControl(control);
}

void YLayout::SetSpan(YControl*, int32_t, int32_t) {}

YRect YLayout::PlaceControls(YControl*, const YRect& rect)
{
    // Nothing is used up, so the following layouts get the whole rectangle.
    return rect;
}

void YLayout::MeasurePreferred(YControl*, YLayoutMeasure&) {}
void YLayout::MeasureMinimum(YControl*, YLayoutMeasure&) {}

uint8_t YLayout::GetResizable()
{
    return 0;
}

} // namespace corvale

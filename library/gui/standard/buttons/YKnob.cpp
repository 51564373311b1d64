/*
 * Specialises the skinned value control as a labelled knob and offers several ways to create one.
 * The definition creators start without a value property and then load the element, while the
 * other functions take a property and differ in how they place the knob in a layout. The overflow
 * flag decides whether painting is clipped to the client rectangle.
 */
#include "gui/standard/buttons/YKnob.h"

#include "gui/controls/YLayout.h"
#include "gui/drawing/YDrawer.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/look/YLook.h"
#include "gui/standard/YStandardHelp.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

namespace
{

constexpr int32_t kKnobControlType = 14;
constexpr int32_t kRotatorControlType = 13;
constexpr int32_t kLarge1Font = 4;
// Centred both ways on one line.
constexpr uint8_t kKnobLabelAlignment = 0x18;

} // namespace

YKnob::YKnob(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue)
    : YSkinValueControl(parent, name, boundValue, ownsBoundValue)
{
    // The mask clears the low five bits and keeps the upper three: 0xFF becomes 0xE0.
    skinFlags = uint8_t(skinFlags & ~0x1F);
    secondSkinFlags = uint8_t(secondSkinFlags | kMadeAsStandardControl);
    label.Edit();
    controlType = kKnobControlType;
    SetFlag(control_flags::kHoverState, true);
    layoutRatio = YPoint{100, 0};
}

void YKnob::LoadDefinition(const YXMLNode& definition)
{
    YSkinValueControl::LoadDefinition(definition);
    // A missing attribute leaves the present label as it is, while an empty one still replaces it.
    if (const YXMLAttribute* text = definition.FindAttribute("label"); text != nullptr)
        SetLabel(YSharedCaption(text->GetValue().GetString(), kKnobLabelAlignment));
}

void YKnob::ComputeOwnSize(int32_t& width, int32_t& height)
{
    YSize knob;
    if (YLook* look = GetLook())
        look->GetMinimumControlSize(knob, this);
    width = knob.width;
    height = knob.height;
}

void YKnob::BuildHelp(YXMLNode& help)
{
    YSkinValueControl::BuildHelp(help);
    SetHelpDescription(help, "Knob", "Knob simulates physical knobs used to edit various values.");
}

void YKnob::Paint(YDrawer& drawer)
{
    if ((knobFlags & kValueTextOverflow) != 0)
    {
        YSkinValueControl::Paint(drawer);
        return;
    }
    // The clip lasts until the scope object is destroyed, so it must stay alive across the base's
    // painting.
    YClipScope clip(drawer, clientRect, true);
    if (!clip.IsEmpty())
        YSkinValueControl::Paint(drawer);
}

// The knob's square is as wide as the control is high, so the height serves as the horizontal
// limit. With a height of 40 and client columns 0 to 99, columns 41 to 99 count as text and column
// 40 does not.
bool YKnob::IsOnValueText(YPoint point)
{
    return point.x >= clientRect.left && point.x <= clientRect.right && point.y >= clientRect.top &&
           point.y <= clientRect.bottom && point.x > size.height;
}

YControl* YKnob::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* knob = new YKnob(owner, YString(), nullptr, false);
    knob->LoadDefinition(element);
    return knob;
}

YControl* YKnob::CreateRotatorFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* knob = new YKnob(owner, YString(), nullptr, false);
    // Type and font are set before loading, so whatever the definition sets is applied last.
    knob->controlType = kRotatorControlType;
    knob->SetFont(kLarge1Font);
    knob->LoadDefinition(element);
    return knob;
}

YKnob* CreateKnob(YControl* parent, const YString& captionText, const YString& name, YValueProperty* boundValue,
                  bool ownsBoundValue)
{
    auto* knob = new YKnob(parent, name, boundValue, ownsBoundValue);
    knob->SetLabel(YSharedCaption(captionText, kKnobLabelAlignment));
    return knob;
}

YKnob* AddKnob(YControl& parent, const YSharedCaption& knobLabel, const YString& knobName,
               YValueProperty* boundValue, bool ownsBoundValue)
{
    auto* knob = new YKnob(&parent, knobName, boundValue, ownsBoundValue);
    knob->SetLabel(knobLabel);
    // Each knob takes a whole row of a two-column grid.
    const YArray<YLayout*>& layouts = parent.GetLayouts();
    YLayout* layout = layouts.IsEmpty() ? new YGridLayout(&parent, 2) : layouts[layouts.Count() - 1];
    layout->Add(knob);
    // The span names the knob as an item of the layout, so it follows the Add call: two columns,
    // one row.
    layout->SetSpan(knob, 2, 1);
    return knob;
}

// Unlike AddKnob, this creates no grid and sets no span. With no layout in the parent the knob is
// still created and returned, and placing it is left to the caller.
YKnob* AddKnobToLastLayout(YControl& parent, const YString& captionText, const YString& knobName,
                           YValueProperty* boundValue, bool ownsBoundValue)
{
    YKnob* knob = CreateKnob(&parent, captionText, knobName, boundValue, ownsBoundValue);
    const YArray<YLayout*>& layouts = parent.GetLayouts();
    if (!layouts.IsEmpty())
        layouts[layouts.Count() - 1]->Add(knob);
    return knob;
}

} // namespace corvale

/*
 * Sets up a small skinned control by changing the flags and style values its base constructor
 * left, and builds one from a definition element. Editing, painting and value ownership stay with
 * the base classes.
 */
#include "gui/standard/buttons/YValueButton.h"

#include "gui/standard/YStandardHelp.h"

namespace corvale
{

namespace
{

constexpr int32_t kValueButtonControlType = 19;

} // namespace

YValueButton::YValueButton(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue)
    : YSkinValueControl(parent, name, boundValue, ownsBoundValue)
{
    // Clears the five low bits and keeps the upper three, so 0xFF would become 0xE0; this has to
    // follow the base constructor, whose flags it edits.
    skinFlags = uint8_t(skinFlags & ~0x1F);
    secondSkinFlags = uint8_t(secondSkinFlags | kMadeAsStandardControl);
    controlType = kValueButtonControlType;
    SetFlag(control_flags::kHoverState, true);
    layoutRatio.y = 0;
    // The value button's look: no colourised value bar, its two style elements, the bar alpha.
    valueBarColorize = -1;
    styleIndexes[0] = 43;
    styleIndexes[1] = 47;
    valueBarAlpha = 180;
}

void YValueButton::BuildHelp(YXMLNode& help)
{
    YSkinValueControl::BuildHelp(help);
    SetHelpDescription(help, "Value button",
                      "Value button is an alternative to the knobs and its main advantage is that it is very small. In "
                      "some cases the button simply serves as a clickable item and a menu is shown when clicked. "
                      "However the mouse wheel and other controls still do work.");
}

YControl* YValueButton::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    // Starts with no value bound; LoadDefinition can then bind one the element describes.
    auto* button = new YValueButton(owner, YString(), nullptr, false);
    button->LoadDefinition(element);
    return button;
}

} // namespace corvale

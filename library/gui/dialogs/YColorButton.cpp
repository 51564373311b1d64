/*
 * Draws a button filled with a colour and, in the derived select button, lets a click edit that
 * colour in a modal editor. SetColor is the common way to change the colour and repaints only on a
 * real change; it sends no event itself. Click queues the change events, both during the live
 * preview and after the window has closed.
 */
#include "gui/dialogs/YColorButton.h"

#include "core/maps/YHashedName.h"
#include "dsp/colors/YColor.h"
#include "gui/definitions/YDialogButtons.h"
#include "gui/dialogs/YColorEditor.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

namespace
{

const YHashedName kColorAttribute("color");

} // namespace

uint32_t ReadColorAttribute(const YXMLNode& element, uint32_t fallback)
{
    const YXMLAttribute* attribute = element.FindAttribute(kColorAttribute);
    return attribute != nullptr ? ColorFromHex(attribute->GetValue().GetString()) : fallback;
}

void WriteColorAttribute(YXMLNode& element, uint32_t color)
{
    element.SetAttribute(kColorAttribute, YVariant(ColorToHex(color)));
}

YColorButton::YColorButton(YControl* parent, const YString& buttonName, const YBoundColor& binding)
    : YButton(parent, buttonName, YSharedCaption())
{
    color.Assign(binding);
}

YColorButton::~YColorButton() = default;

bool YColorButton::SetColor(uint32_t newColor)
{
    // An equal colour returns early, which spares a repaint when a state or preview delivers the
    // same colour again.
    if (color.Get() == newColor)
        return false;
    color.Set(newColor);
    Invalidate();
    return true;
}

void YColorButton::LoadDefinition(const YXMLNode& definition)
{
    YButton::LoadDefinition(definition);
    if (definition.FindAttribute(kColorAttribute) != nullptr)
        SetColor(ReadColorAttribute(definition, color.Get()));
}

void YColorButton::ComputeOwnSize(int32_t& width, int32_t& height)
{
    YLook* look = GetLook();
    width = look != nullptr ? look->ScaleValue(32) : 32;
    height = look != nullptr ? look->ScaleSize(16) : 16;
}

void YColorButton::Paint(YDrawer& drawer)
{
    const YSize shown = GetEffectiveSize();
    const uint32_t frame = GetStyleColor(1);
    // At 32 x 16 the frame runs from (4, 4) to (27, 11) and the filling from (5, 5) to (26, 10). A
    // side under 9 pixels leaves no frame and one under 11 no filling, so the checks skip
    // rectangles turned inside out.
    const YRect outline{4, 4, shown.width - 5, shown.height - 5};
    if (outline.left <= outline.right && outline.top <= outline.bottom)
        drawer.Rectangle(outline, frame, 1);
    const YRect inside{5, 5, shown.width - 6, shown.height - 6};
    // Colour 0x40112233 with a frame of alpha 0xFF is painted as 0xFF112233.
    if (inside.left <= inside.right && inside.top <= inside.bottom)
        drawer.FillRectangle(inside, (color.Get() & 0x00FFFFFFu) | (frame & 0xFF000000u), 1);
}

bool YColorButton::SaveWindowState(YXMLNode& element)
{
    YButton::SaveWindowState(element);
    WriteColorAttribute(element, color.Get());
    return true;
}

void YColorButton::LoadWindowState(YXMLNode& element)
{
    YButton::LoadWindowState(element);
    SetColor(ReadColorAttribute(element, color.Get()));
}

void YColorSelectButton::PostChange()
{
    // Queued rather than run at once, so subscribers are called later and GetColor then answers
    // the colour of that moment.
    onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

void YColorSelectButton::Click()
{
    YButton::Click();
    // Outside a GUI module there is no window to open.
    YControl* dialogParent = GetDialogParent(this);
    if (dialogParent == nullptr)
        return;
    // Kept because the preview overwrites the button's colour while the window is open.
    const uint32_t before = color.Get();

    YColorEditor editor(dialogParent, YString(kLiteral, "ColorEditor"), YBoundColor());
    AddOkCancelButtons(editor, 0, nullptr, YSharedCaption(), YSharedCaption());
    editor.InitTopLevelWindow(this, YString(kLiteral, "Select a color"), 1, YPoint{}, YSize{1, 1}, false);
    editor.controlType = 2;
    editor.SetCaptionType(2);
    // The editor gets the colour as a value of its own, not the button's binding, so its edits
    // reach the button only through the handler below and the result.
    editor.SetColor(YBoundColor(before), true, true);
    editor.LayoutWindow();
    // Live preview: the button follows every change of the editor.
    editor.onChange.Subscribe(this, [this, &editor](const YControlNotifyPayload&) {
        SetColor(editor.GetComponentColor());
        PostChange();
    });

    const int32_t result = editor.ShowModal();
    SetColor(result == 1 ? editor.GetColor() : before);
    // Sent for a cancelled window too, so that subscribers who followed the preview learn of the
    // restored colour.
    PostChange();
}

YControl* YColorSelectButton::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* button = new YColorSelectButton(owner, YString(), YBoundColor());
    button->LoadDefinition(element);
    return button;
}

} // namespace corvale

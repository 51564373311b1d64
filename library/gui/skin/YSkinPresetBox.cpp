/*
 * Shows the current preset name and turns a left press into either the presets popup or a
 * randomization. Painting asks the definition for the text every time, so nothing is cached here
 * that could become stale.
 */
#include "gui/skin/YSkinPresetBox.h"

#include "core/YException.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/dialogs/YPresetsPopup.h"
#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"
#include "io/xml/YXMLNode.h"
#include "plugin/configuration/YPluginDefinition.h"

namespace corvale
{

namespace cf = control_flags;

YSkinPresetBox::YSkinPresetBox(YControl* parent, const YString& name, YAudioPlugin& plugin,
                               YPluginDefinition& definition)
    : YSkinText(parent, name), plugin(plugin), definition(definition)
{
    // A mouse-transparent control lets presses through to what lies below; cleared, the box can
    // receive its clicks.
    SetFlag(cf::kMouseTransparent, false);
}

YSkinPresetBox::~YSkinPresetBox() = default;

void YSkinPresetBox::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    YSkinText::LoadSkin(node, imageSource);
    presetId = ReadSkinText(node, "presetid");
}

YString YSkinPresetBox::GetShownText() const
{
    YString text;
    // The separator is added just for a folder that has a name: "Bass" and "Deep" show as "Bass /
    // Deep", an empty folder as "Deep".
    if (presetId.IsEmpty() && definition.GetIntAttribute("presetfoldersshow", 0) != 0)
    {
        text = definition.GetCurrentPresetFolder(presetId);
        if (!text.IsEmpty())
            text.Append(" / ");
    }
    text.Append(definition.GetCurrentPresetName(presetId).GetRef());
    if (!textStyle.upperCase)
        return text;
    YString upper;
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        // Only a to z are converted; accented letters and other scripts pass through unchanged.
        const char16_t c = text.GetAt(i);
        upper.Append(c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c);
    }
    return upper;
}

bool YSkinPresetBox::PaintBackground(YDrawer& drawer)
{
    YString shown;
    try
    {
        shown = GetShownText();
    }
    catch (const YException&)
    {
        return false; // an ID the definition does not know shows nothing
    }
    if (shown.IsEmpty())
        return false;
    // The font must match the display scale before the text is measured for the ellipsis.
    textStyle.UpdateFont(scaleX, scaleY);
    const YSize size = GetEffectiveSize();
    // The painters' entry moves the rectangle by the drawer's origin to the box's place.
    YRect rect{0, 0, size.width - 1, size.height - 1};
    const uint32_t color = textStyle.textColor;
    // Centred, a text wider than the box would lose both its ends: it ends in an ellipsis instead.
    const YString fitted = textStyle.font.FitWithEllipsis(shown, size.width);
    drawer.AlignedTextOut(textStyle.font, rect, fitted, uint8_t(25), &color, 1);
    return false;
}

int32_t YSkinPresetBox::HandleEvent(YControlEvent& event)
{
    if (event.kind == YControlEvent::kLeftDown)
    {
        // The event's modifier bits are joined with the current key state, so a key reported by
        // either one counts.
        OnClick(uint8_t(event.modifiers | GetKeyState()));
        return 1;
    }
    return YSkinText::HandleEvent(event);
}

void YSkinPresetBox::OnClick(uint8_t modifiers)
{
    // With an empty ID, Alt is ignored and the popup opens. A failed randomization is reported in
    // a message and ends the click, without falling through to the popup.
    if (!presetId.IsEmpty() && (modifiers & 0x20) != 0)
    {
        try
        {
            definition.RandomizeMultiParameters(plugin, presetId, (modifiers & 0x10) != 0);
        }
        catch (const YException& error)
        {
            ShowErrorMessage(this, YSharedCaption(error.GetMessage(), uint8_t(24)));
        }
        return;
    }
    ShowPresetsPopup(*popupSlot, this, plugin, definition, presetId);
}

} // namespace corvale

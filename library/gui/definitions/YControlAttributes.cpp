#include "core/maps/YHashedName.h"
#include "dsp/colors/YColor.h"
#include "gui/controls/YControl.h"
#include "gui/definitions/YDefinitionValueTypes.h"
#include "gui/definitions/YGuiDefinitionTypes.h"
#include "gui/drawing/YStandardNames.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cstdint>

namespace corvale
{
namespace
{

namespace cf = control_flags;

// The attribute's value when the element has it (names compare without regard to case).
const YVariant* FindDefinitionAttribute(const YXMLNode& element, const YHashedName& name) noexcept
{
    const YXMLAttribute* attribute = element.FindAttribute(name);
    return attribute != nullptr ? &attribute->GetValue() : nullptr;
}

void ReadFlag(YControl& control, const YXMLNode& element, const YHashedName& name, YControlFlag flag)
{
    if (const YVariant* value = FindDefinitionAttribute(element, name))
        control.SetFlag(flag, value->GetBool());
}

bool ReadInt(const YXMLNode& element, const YHashedName& name, int32_t& target)
{
    const YVariant* value = FindDefinitionAttribute(element, name);
    if (value == nullptr)
        return false;
    target = value->GetInt();
    return true;
}

// The largest position, size, border or layout ratio a definition gives a control, in unscaled
// pixels: far beyond any screen, and small enough that sums and products of many of them stay
// inside 32 bits.
constexpr int64_t kMaxDefinitionExtent = 65536;

// Reads a geometry attribute limited to low .. high: a value out of range (a text of more digits
// than 32 bits hold, a negative size) would otherwise wrap around into a negative size or an
// extent that overflows every layout.
void ReadLimited(const YXMLNode& element, const YHashedName& name, int32_t& target, int64_t low, int64_t high)
{
    if (const YVariant* value = FindDefinitionAttribute(element, name))
        target = static_cast<int32_t>(std::clamp(value->GetInt64(), low, high));
}

void ReadPosition(const YXMLNode& element, const YHashedName& name, int32_t& target)
{
    ReadLimited(element, name, target, -kMaxDefinitionExtent, kMaxDefinitionExtent);
}

void ReadExtent(const YXMLNode& element, const YHashedName& name, int32_t& target)
{
    ReadLimited(element, name, target, 0, kMaxDefinitionExtent);
}

} // namespace

void YControl::LoadDefinition(const YXMLNode& definition)
{
    LoadCommonAttributes(definition);
    CreateChildren(definition);
}

void YControl::CreateChildren(const YXMLNode& definition)
{
    CreateDefinitionChildren(this, definition, false);
}

void YControl::LoadCommonAttributes(const YXMLNode& element)
{
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("id")))
        name = value->GetString();
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("visible")))
        SetVisible(value->GetBool());
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("controltype")))
    {
        const YString text = value->GetString();
        const int32_t found = text.IsEmpty() ? -1 : definition_names::FindControlType(text);
        controlType = found >= 0 ? found : 2;
    }
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("enabled")))
        SetEnabled(value->GetBool());
    ReadFlag(*this, element, YHashedName("tabstop"), cf::kTabStop);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("font")))
    {
        const YString text = value->GetString();
        const int32_t found = text.IsEmpty() ? -1 : definition_names::FindFont(text);
        fontIndex = found >= 0 ? found : 0;
    }
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("colorize")))
        colorize = ColorFromHex(value->GetString());
    ReadPosition(element, YHashedName("posx"), position.x);
    ReadPosition(element, YHashedName("posy"), position.y);
    ReadExtent(element, YHashedName("sizex"), size.width);
    ReadExtent(element, YHashedName("sizey"), size.height);
    ReadExtent(element, YHashedName("minclientsizex"), minimalClientSize.width);
    ReadExtent(element, YHashedName("minclientsizey"), minimalClientSize.height);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("autodetectminimalsize")))
    {
        SetFlag(cf::kAutoMinimalWidth, value->GetBool());
        SetFlag(cf::kAutoMinimalHeight, value->GetBool());
    }
    ReadFlag(*this, element, YHashedName("overlaycontrol"), cf::kOverlay);
    ReadFlag(*this, element, YHashedName("plastic"), cf::kPlastic);
    ReadFlag(*this, element, YHashedName("plasticadaptsize"), cf::kPlasticAdaptSize);
    ReadFlag(*this, element, YHashedName("collapsable"), cf::kCollapsable);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("collapsed")))
        SetCollapsed(value->GetBool());
    ReadExtent(element, YHashedName("layoutratiox"), layoutRatio.x);
    ReadExtent(element, YHashedName("layoutratioy"), layoutRatio.y);
    ReadExtent(element, YHashedName("layoutborderx"), layoutBorder.x);
    ReadExtent(element, YHashedName("layoutbordery"), layoutBorder.y);
    int32_t clientLayout = 0;
    if (ReadInt(element, YHashedName("clientlayout"), clientLayout) && clientLayout != 0 && parent != nullptr)
        SetClientControl(parent, this);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("layoutplacement")))
        layoutPlacement = uint8_t(YStandardNames::FindPlacement(value->GetString()));
    ReadFlag(*this, element, YHashedName("layoutsaveratiox"), cf::kLayoutSaveRatioX);
    ReadFlag(*this, element, YHashedName("layoutsaveratioy"), cf::kLayoutSaveRatioY);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("caption")))
        SetCaption(value->GetString(), 2);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("captiontype")))
    {
        const YString text = value->GetString();
        const int32_t found = text.IsEmpty() ? -1 : definition_names::FindCaptionType(text);
        const int32_t before = captionType;
        SetCaptionType(found >= 0 ? found : 0);
        // A changed type re-lays the control out already; an unchanged one is laid out here.
        if (before == captionType && window != nullptr && window->HasFlag(cf::kLaidOut))
        {
            if (window == this)
            {
                LayoutWindow();
            }
            else if (IsVisible())
            {
                Invalidate();
                UpdatePlacementTree();
            }
        }
    }
    int32_t showHelp = 0;
    if (ReadInt(element, YHashedName("showhelp"), showHelp) && showHelp != 0)
        helpFlags = uint8_t(helpFlags | cf::kHelpShow);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("help")))
    {
        help = value->GetString();
        if (!help.IsEmpty())
        {
            SetFlag(cf::kUseParentHelp, false);
            helpFlags = uint8_t(helpFlags | cf::kHelpShow);
        }
    }
    ReadFlag(*this, element, YHashedName("useparenthelp"), cf::kUseParentHelp);
    ReadFlag(*this, element, YHashedName("closeonescape"), cf::kCloseOnEscape);
    ReadFlag(*this, element, YHashedName("movetoscreencenter"), cf::kMoveToScreenCenter);
    ReadFlag(*this, element, YHashedName("autosavestate"), cf::kAutoSaveState);
    ReadFlag(*this, element, YHashedName("savewindowpos"), cf::kSaveWindowPos);
    ReadFlag(*this, element, YHashedName("savewindowsize"), cf::kSaveWindowSize);
    ReadFlag(*this, element, YHashedName("enablesavestate"), cf::kEnableSaveState);
    ReadFlag(*this, element, YHashedName("savesubcontrolstate"), cf::kSaveSubControlState);
}

} // namespace corvale

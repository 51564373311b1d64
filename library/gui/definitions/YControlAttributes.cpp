/*
 * Copies the attributes of a definition element into a control through field writes, setters and
 * flag changes; what the element doesn't mention stays as it was. LoadCommonControlAttributes
 * takes them in the order of its code, not of the element, because some later steps build on or
 * override earlier ones. The small readers before it share one lookup that answers null for an
 * absent attribute. The reader class at the end loads a control's own attributes before its
 * children are created, and InstallDefinitionReader hands its single instance to the control base.
 */
#include "gui/definitions/YControlAttributes.h"

#include "core/maps/YHashedName.h"
#include "dsp/colors/YColor.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YDefinitionReader.h"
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
    // Null means that the attribute is absent, which the callers must tell apart from a value of
    // false, zero or empty text. The result points at the stored value, so it is to be used while
    // the element exists.
    const YXMLAttribute* attribute = element.FindAttribute(name);
    return attribute != nullptr ? &attribute->GetValue() : nullptr;
}

// A present attribute can clear the flag as well as set it; an absent one keeps whatever default
// the control already has.
void ReadFlag(YControl& control, const YXMLNode& element, const YHashedName& name, YControlFlag flag)
{
    if (const YVariant* value = FindDefinitionAttribute(element, name))
        control.SetFlag(flag, value->GetBool());
}

// The answer says whether the attribute was present, not whether its number makes sense. The
// target is left untouched when it answers false, so a caller initialises it with the default
// first.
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
    // The value is taken as 64 bits and clamped before it is narrowed. With the limits 0 and
    // 65536, 5000000000 becomes 65536, where narrowing first would give 705032704, and -5 becomes
    // 0.
    if (const YVariant* value = FindDefinitionAttribute(element, name))
        target = static_cast<int32_t>(std::clamp(value->GetInt64(), low, high));
}

void ReadPosition(const YXMLNode& element, const YHashedName& name, int32_t& target)
{
    // Positions keep their sign, unlike the extents below, which stop at 0.
    ReadLimited(element, name, target, -kMaxDefinitionExtent, kMaxDefinitionExtent);
}

void ReadExtent(const YXMLNode& element, const YHashedName& name, int32_t& target)
{
    ReadLimited(element, name, target, 0, kMaxDefinitionExtent);
}

} // namespace

void LoadCommonControlAttributes(YControl& control, const YXMLNode& element)
{
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("id")))
        control.name = value->GetString();
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("visible")))
        control.SetVisible(value->GetBool());
    // An absent attribute keeps the present type, but an empty or unknown name does not: both end
    // as -1 here and give type 2.
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("controltype")))
    {
        const YString text = value->GetString();
        const int32_t found = text.IsEmpty() ? -1 : definition_names::FindControlType(text);
        control.controlType = found >= 0 ? found : 2;
    }
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("enabled")))
        control.SetEnabled(value->GetBool());
    ReadFlag(control, element, YHashedName("tabstop"), cf::kTabStop);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("font")))
    {
        // Same rule as for the control type: an empty or unknown font name resets the index to 0
        // instead of keeping the old one.
        const YString text = value->GetString();
        const int32_t found = text.IsEmpty() ? -1 : definition_names::FindFont(text);
        control.fontIndex = found >= 0 ? found : 0;
    }
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("colorize")))
        control.colorize = ColorFromHex(value->GetString());
    ReadPosition(element, YHashedName("posx"), control.position.x);
    ReadPosition(element, YHashedName("posy"), control.position.y);
    ReadExtent(element, YHashedName("sizex"), control.size.width);
    ReadExtent(element, YHashedName("sizey"), control.size.height);
    ReadExtent(element, YHashedName("minclientsizex"), control.minimalClientSize.width);
    ReadExtent(element, YHashedName("minclientsizey"), control.minimalClientSize.height);
    // One attribute drives both axes; the two flags get the same value here.
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("autodetectminimalsize")))
    {
        control.SetFlag(cf::kAutoMinimalWidth, value->GetBool());
        control.SetFlag(cf::kAutoMinimalHeight, value->GetBool());
    }
    ReadFlag(control, element, YHashedName("overlaycontrol"), cf::kOverlay);
    ReadFlag(control, element, YHashedName("plastic"), cf::kPlastic);
    ReadFlag(control, element, YHashedName("plasticadaptsize"), cf::kPlasticAdaptSize);
    ReadFlag(control, element, YHashedName("collapsable"), cf::kCollapsable);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("collapsed")))
        control.SetCollapsed(value->GetBool());
    ReadExtent(element, YHashedName("layoutratiox"), control.layoutRatio.x);
    ReadExtent(element, YHashedName("layoutratioy"), control.layoutRatio.y);
    ReadExtent(element, YHashedName("layoutborderx"), control.layoutBorder.x);
    ReadExtent(element, YHashedName("layoutbordery"), control.layoutBorder.y);
    // The control must already have its parent when its attributes are loaded, or this step is
    // skipped. A value of 0 does not take the client role away from a control that has it.
    int32_t clientLayout = 0;
    if (ReadInt(element, YHashedName("clientlayout"), clientLayout) && clientLayout != 0 &&
        control.GetParent() != nullptr)
        YControl::SetClientControl(control.GetParent(), &control);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("layoutplacement")))
        control.layoutPlacement = uint8_t(YStandardNames::FindPlacement(value->GetString()));
    ReadFlag(control, element, YHashedName("layoutsaveratiox"), cf::kLayoutSaveRatioX);
    ReadFlag(control, element, YHashedName("layoutsaveratioy"), cf::kLayoutSaveRatioY);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("caption")))
        control.SetCaption(value->GetString(), 2);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("captiontype")))
    {
        const YString text = value->GetString();
        const int32_t found = text.IsEmpty() ? -1 : definition_names::FindCaptionType(text);
        // The old type is kept for the comparison below, which tells whether the setter had a
        // change to act on. The caption was set further up, so a re-layout caused by the new type
        // already sees the new text.
        const int32_t before = control.captionType;
        control.SetCaptionType(found >= 0 ? found : 0);
        // A changed type re-lays the control out already; an unchanged one is laid out here.
        YControl* const window = control.GetWindow();
        // Without a window, or before the window's first layout, nothing is done here.
        if (before == control.captionType && window != nullptr && window->HasFlag(cf::kLaidOut))
        {
            // GetWindow answers the control itself when it is the window, and then the whole
            // window is laid out. Another control only repaints and updates its own placement
            // tree, and only while it is visible.
            if (window == &control)
            {
                control.LayoutWindow();
            }
            else if (control.IsVisible())
            {
                control.Invalidate();
                control.UpdatePlacementTree();
            }
        }
    }
    int32_t showHelp = 0;
    // This can add the help bit but not remove it: a value of 0 changes nothing, and a help text
    // that isn't empty sets the bit below in any case.
    if (ReadInt(element, YHashedName("showhelp"), showHelp) && showHelp != 0)
        control.helpFlags = uint8_t(control.helpFlags | cf::kHelpShow);
    if (const YVariant* value = FindDefinitionAttribute(element, YHashedName("help")))
    {
        control.help = value->GetString();
        // A control with its own text stops using its parent's help. An empty text is stored too,
        // but leaves both flags alone.
        if (!control.help.IsEmpty())
        {
            control.SetFlag(cf::kUseParentHelp, false);
            control.helpFlags = uint8_t(control.helpFlags | cf::kHelpShow);
        }
    }
    // This has to come after the help text, because an explicit value must win over the clearing
    // above: an element with a help text and useparenthelp true ends with the flag set, one with
    // the text alone ends with it cleared.
    ReadFlag(control, element, YHashedName("useparenthelp"), cf::kUseParentHelp);
    ReadFlag(control, element, YHashedName("closeonescape"), cf::kCloseOnEscape);
    ReadFlag(control, element, YHashedName("movetoscreencenter"), cf::kMoveToScreenCenter);
    ReadFlag(control, element, YHashedName("autosavestate"), cf::kAutoSaveState);
    ReadFlag(control, element, YHashedName("savewindowpos"), cf::kSaveWindowPos);
    ReadFlag(control, element, YHashedName("savewindowsize"), cf::kSaveWindowSize);
    ReadFlag(control, element, YHashedName("enablesavestate"), cf::kEnableSaveState);
    ReadFlag(control, element, YHashedName("savesubcontrolstate"), cf::kSaveSubControlState);
}

namespace
{

// The definition language as the control base's reader of definition elements.
class YGuiDefinitionReader final : public YDefinitionReader
{
public:
    void ReadControl(YControl& control, const YXMLNode& definition) override
    {
        // The attributes come first, so that the children are created under a parent whose name,
        // sizes and flags are already in place.
        LoadCommonControlAttributes(control, definition);
        CreateDefinitionChildren(&control, definition, false);
    }
};

} // namespace

void InstallDefinitionReader() noexcept
{
    // The control base is given a plain pointer, so the reader must outlive this call; as a local
    // static it is built on the first call and lasts until the program ends. A repeated call
    // installs the same object again.
    static YGuiDefinitionReader reader;
    SetDefinitionReader(&reader);
}

} // namespace corvale

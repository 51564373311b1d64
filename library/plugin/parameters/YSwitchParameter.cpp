/*
 * Runs the head of an editor panel: its set-up, the passing of its state to the control, and its
 * storing. Both Setup overloads go through SetupCommon and differ in the has-value bit, which
 * later decides whether the control gets an on/off state and whether a value is stored. Store
 * treats the value, the collapse state and the preset group separately, so a head without a value
 * can still keep the other two.
 */
#include "plugin/parameters/YSwitchParameter.h"

#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YParameterControl.h"

namespace corvale
{

void YSwitchParameter::SetupCommon(YParameterOwner* owner, const YString& name, const YString& shortName,
                                   const YTinyString& description, bool flag, bool hasValue, bool on)
{
    // 0x50 holds neither collapse bit, so a panel is collapsible only once its flags are changed
    // after set-up.
    panelFlags = 0x50;
    // Clears the has-value bit among the low six, so that a repeated set-up does not inherit it.
    switchFlags &= 0xC0;
    Flags &= ~uint32_t(kForwardsGestures);
    collapsed = 0;
    Style = 2;
    Initialize(owner, name, shortName, description);
    Flags |= kImmediate;
    switchFlags |= uint8_t((hasValue ? kHasValue : 0) | (flag ? kSetupFlag : 0));
    defaultValue = on;
    Write(on);
}

void YSwitchParameter::Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
                             const YTinyString& description, bool flag, bool on)
{
    SetupCommon(owner, name, shortName, description, flag, true, on);
}

void YSwitchParameter::Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
                             const YTinyString& description, bool flag)
{
    SetupCommon(owner, name, shortName, description, flag, false, false);
    Flags |= kNotListed;
}

void YSwitchParameter::Refresh()
{
    if (presetGroup != nullptr)
        presetGroup->Refresh();
}

void YSwitchParameter::DetachControl()
{
    Control = nullptr;
    SecondControl = nullptr;
}

int32_t YSwitchParameter::UpdateControl()
{
    if (Control == nullptr)
        return 0;
    if ((switchFlags & kHasValue) != 0)
        Control->SetOn(IsOn());
    Control->SetEnabledState((Flags & kEnabled) != 0);
    return Control->SetVisible((ViewFlags & kVisible) != 0);
}

void YSwitchParameter::UpdateControlAndGroup()
{
    UpdateControl();
    if (presetGroup != nullptr)
        presetGroup->UpdateCaption();
}

void YSwitchParameter::Store(YStoreContext& context, bool sectionMode)
{
    if (!TakesPartInStore(context))
        return;
    const bool hasValue = (switchFlags & kHasValue) != 0;
    const bool collapsible = (panelFlags & kCollapsible) != 0;
    if (!hasValue && !collapsible && presetGroup == nullptr)
        return;
    if (hasValue)
        StoreValue(context, sectionMode);
    const YString key = GetStoreKey(context.IsStoring() || context.IsNewFormat(), sectionMode);
    if (collapsible)
    {
        YString collapseKey = key;
        collapseKey.Append("Collapse");
        const YHashedName name(collapseKey);
        const bool collapsedByDefault = (panelFlags & kCollapsedByDefault) != 0;
        if (context.IsStoring())
        {
            // An open panel that is collapsed by default has to be written as 0, since a load
            // takes a missing attribute as the default.
            if (collapsed != 0 || collapsedByDefault)
                context.node->SetAttribute(name, YVariant(int8_t(collapsed != 0 ? 1 : 0)));
        }
        else if (!context.IsPresetDocument())
        {
            // Not reached for a preset document, so loading a preset leaves the panel open or
            // closed as it was.
            const YXMLAttribute* attribute = context.node->FindAttribute(name);
            // Any nonzero value means collapsed: the default 0xFF is stored as 1.
            if (attribute != nullptr)
                collapsed = uint8_t(attribute->GetValue().GetInt());
            else
                collapsed = collapsedByDefault ? 0xFF : 0;
        }
    }
    if (presetGroup != nullptr)
    {
        YString itemName = key;
        itemName.Append("PresetManager");
        // The sub-item is asked for on loading as well, so the group has an element to work in
        // either way; one left without attributes and sub-items is removed again below.
        YXMLNode* item = context.node->GetOrAddSubItem(itemName.GetRef());
        YStoreContext child = context.ChildContext(item);
        presetGroup->StoreCurrentPreset(child);
        if (item->GetAttributeCount() == 0 && item->GetFirstSubItem() == nullptr)
            context.node->RemoveSubItem(item);
    }
}

} // namespace corvale

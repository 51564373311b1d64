/*
 * Ties a head parameter and its section to a preset manager and moves presets between the section
 * and a preset element. Saving and loading both run through the owner's StoreParameter, and the
 * flags of the YStoreContext decide the direction. A group is created by Attach alone and then
 * belongs to the head it refers to.
 */
#include "plugin/configuration/YPresetManagerPluginGroupBase.h"

#include "core/YErrorReporting.h"
#include "core/strings/YFormatter.h"
#include "plugin/parameters/YParameterOwner.h"

#include <memory>

namespace corvale
{

YPresetManagerPluginGroupBase::YPresetManagerPluginGroupBase(YSwitchParameter& head, const YString& typeName,
                                                             int32_t number)
    : head(head), number(number)
{
    manager.SetTarget(this, typeName, nullptr, YString());
}

YPresetManagerPluginGroupBase& YPresetManagerPluginGroupBase::Attach(YSwitchParameter& head, const YString& typeName,
                                                                     int32_t number)
{
    std::unique_ptr<YPresetManagerPluginGroupBase> group(new YPresetManagerPluginGroupBase(head, typeName, number));
    // Taken before the move empties the pointer; the group itself stays where it is, so the
    // reference holds while the head keeps it.
    YPresetManagerPluginGroupBase& result = *group;
    head.presetGroup = std::move(group);
    return result;
}

bool YPresetManagerPluginGroupBase::SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet,
                                               const YString& name)
{
    if (!YPresetTarget::SavePreset(preset, index, ownerWindow, quiet, name))
        return false;
    // Without an owner the answer is still true, and the element holds just what the generic save
    // wrote.
    if (head.Owner != nullptr)
    {
        YStoreContext context(YStoreContext::kStoring, &preset);
        head.Owner->StoreParameter(&head, context);
    }
    return true;
}

bool YPresetManagerPluginGroupBase::LoadPreset(YXMLNode& preset)
{
    if (head.Owner == nullptr)
        return false;
    try
    {
        // No kStoring flag here, so the same call reads the element.
        YStoreContext context(0, &preset);
        if (!head.Owner->StoreParameter(&head, context))
            return false;
        head.Owner->OnSettingsLoaded();
        head.Owner->RefreshEditor();
        return true;
    }
    catch (const YException& exception)
    {
        LogMessage(YFormatter("SYSTEM EXCEPTION! {0}").AddString(exception.GetMessage()).GetResult());
    }
    catch (...)
    {
        detail::LogUnexpectedException("YPresetManagerPluginGroupBase::LoadPreset");
    }
    return false;
}

} // namespace corvale

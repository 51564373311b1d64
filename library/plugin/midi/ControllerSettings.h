#pragma once

#include "core/maps/YHashedName.h"
#include "core/strings/YString.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/multiparameters/YLinkSettingParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

// What MIDI controllers and note controllers share: their linked value settings, and the sparse
// attributes of fields the audio thread reads (written only when they differ from their
// defaults, absent ones loading the default).
namespace corvale::controller_settings
{

// A number setting 0..1 with its default, whose texts follow the controller's target (made under
// the plug-in's table lock, so a table rebuilt meanwhile is never read).
inline void SetupLinkedValue(YLinkSettingParameter& parameter, const YString& name, double defaultValue,
                             YAudioPluginBase& plugin, const std::atomic<int32_t>& targetIndex)
{
    parameter.property.SetRange(0.0, 1.0);
    parameter.property.SetDefault(defaultValue);
    parameter.BindTarget(&plugin, &targetIndex);
    parameter.SetTextLock(&plugin.GetTableLock());
    parameter.Setup(nullptr, name, YString::Literal("~"), YTinyString());
}

// Writes a number setting straight into its variable (clamped into its range, the changed mark
// set, no event); the applied value follows.
template <typename Property>
void WriteNumberSetting(YPropertyParameterOf<Property>& parameter, double value)
{
    const auto& property = parameter.property;
    if (!std::isfinite(value))
        value = property.defaultValue;
    value = std::clamp(value, std::min(property.minimum, property.maximum), std::max(property.minimum, property.maximum));
    parameter.property.Write(value);
    parameter.SyncAppliedValue();
}

// The sparse integer and switch of the store keys on a field the audio thread reads.
inline void StoreSettingInteger(YStoreContext& context, const char* key, std::atomic<int32_t>& field,
                                int32_t defaultValue)
{
    int32_t value = field.load(std::memory_order_relaxed);
    StoreSparseInt(context, key, value, defaultValue);
    field.store(value, std::memory_order_relaxed);
}

inline void StoreSettingSwitch(YStoreContext& context, const char* key, std::atomic<bool>& field, bool defaultValue)
{
    bool value = field.load(std::memory_order_relaxed);
    StoreSparseFlag(context, key, value, defaultValue);
    field.store(value, std::memory_order_relaxed);
}

// "ParameterName": the target's full table name. Storing writes a name that is not empty.
// Loading takes the name and looks it up (a name that changed between versions, or that no
// record carries, is answered by the record that fits best, and the name becomes that record's).
// Answers whether there is a target name.
inline bool StoreTargetName(YStoreContext& context, YAudioPluginBase& plugin, YString& name,
                            std::atomic<int32_t>& index)
{
    const YHashedName key("ParameterName");
    if (context.IsStoring())
    {
        if (name.IsEmpty())
            return false;
        context.node->SetAttribute(key, YVariant(name));
        return true;
    }
    name = context.node->GetAttributeString(key, YString());
    if (name.IsEmpty())
        return false;
    index.store(plugin.ResolveParameterName(name, &name), std::memory_order_relaxed);
    return true;
}

} // namespace corvale::controller_settings

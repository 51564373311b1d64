#pragma once

#include "core/YHashedName.h"
#include "core/YString.h"
#include "io/YStoreContext.h"
#include "io/YVariant.h"
#include "io/YXMLAttribute.h"
#include "io/YXMLNode.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

// The setting parameters and sparse attributes that MIDI controllers and note controllers share:
// values written only when they differ from their defaults, absent ones loading the default.
namespace corvale::controller_settings
{

// A number setting 0..1 with its default, whose texts follow the controller's target.
inline void SetupLinkedValue(YLinkedPercentParameter& parameter, const YString& name, double defaultValue,
                             YLinkedPercentSource& texts)
{
    parameter.property.SetRange(0.0, 1.0);
    parameter.property.SetDefault(defaultValue);
    parameter.property.SetSource(&texts);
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

// An on/off setting as an 8-bit integer.
inline void StoreSettingFlag(YStoreContext& context, const char* key, YToggleParameter& parameter)
{
    if (context.IsStoring())
    {
        if (parameter.IsOn() != parameter.defaultValue)
            context.node->SetAttribute(YHashedName(key), YVariant(int8_t(parameter.IsOn() ? 1 : 0)));
        return;
    }
    const YXMLAttribute* attribute = context.node->FindAttribute(YHashedName(key));
    parameter.Write(attribute != nullptr ? attribute->GetValue().GetBool() : parameter.defaultValue);
}

// A number setting as a double in its stored form; a loaded value that is no finite number
// loads the default.
template <typename Property>
void StoreNumberSetting(YStoreContext& context, const char* key, YPropertyParameterOf<Property>& parameter)
{
    const double defaultValue = parameter.property.defaultValue;
    if (context.IsStoring())
    {
        const double current = parameter.property.Get();
        if (std::fabs(current - defaultValue) >= 1e-10)
            context.node->SetAttribute(YHashedName(key), YVariant(parameter.ToStoredValue(current)));
        return;
    }
    const YXMLAttribute* attribute = context.node->FindAttribute(YHashedName(key));
    WriteNumberSetting(parameter,
                       attribute != nullptr ? parameter.FromStoredValue(attribute->GetValue().GetDouble()) : defaultValue);
}

// A 32-bit integer, taken as stored (not limited) when loading.
inline void StoreSettingInteger(YStoreContext& context, const char* key, int32_t& field, int32_t defaultValue)
{
    if (context.IsStoring())
    {
        if (field != defaultValue)
            context.node->SetAttribute(YHashedName(key), YVariant(field));
        return;
    }
    const YXMLAttribute* attribute = context.node->FindAttribute(YHashedName(key));
    field = attribute != nullptr ? attribute->GetValue().GetInt() : defaultValue;
}

inline void StoreSettingInteger(YStoreContext& context, const char* key, std::atomic<int32_t>& field,
                                int32_t defaultValue)
{
    int32_t value = field.load(std::memory_order_relaxed);
    StoreSettingInteger(context, key, value, defaultValue);
    field.store(value, std::memory_order_relaxed);
}

// A switch as an 8-bit integer.
inline void StoreSettingSwitch(YStoreContext& context, const char* key, bool& field, bool defaultValue)
{
    if (context.IsStoring())
    {
        if (field != defaultValue)
            context.node->SetAttribute(YHashedName(key), YVariant(int8_t(field ? 1 : 0)));
        return;
    }
    const YXMLAttribute* attribute = context.node->FindAttribute(YHashedName(key));
    field = attribute != nullptr ? attribute->GetValue().GetBool() : defaultValue;
}

inline void StoreSettingSwitch(YStoreContext& context, const char* key, std::atomic<bool>& field, bool defaultValue)
{
    bool value = field.load(std::memory_order_relaxed);
    StoreSettingSwitch(context, key, value, defaultValue);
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

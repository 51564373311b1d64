#include "plugin/multiparameters/YMultiParameter.h"

#include "core/strings/JoinNameParts.h"
#include "core/maps/YHashedName.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Tags (add numbers) of the parameters a multiparameter enters in the plug-in's table.
constexpr uint32_t kEnabledTag = 100500;
constexpr uint32_t kSwitchTimeTag = 3;
constexpr uint32_t kSpeedTag = 80501;
constexpr uint32_t kStepCountTag = 100400;
constexpr uint32_t kFirstLinkSettingTag = 3;
constexpr uint32_t kLinkSettingTag = 71;
// The Value's tag below the plug-in's index limit: in a child plug-in, at the top level (the
// 32-bit patterns of -1 and -2).
constexpr uint32_t kChildValueTag = 0xFFFFFFFFu;
constexpr uint32_t kTopLevelValueTag = 0xFFFFFFFEu;
// The automatable argument of AddParameter that clears the flag.
constexpr int32_t kNotAutomatable = 0;

// The preset attribute of a multiparameter: its index + 1 in decimal.
YHashedName PresetKey(int32_t index) { return YHashedName(YString::FromInteger(int64_t(index) + 1)); }

} // namespace

void YMultiParameter::RegisterParameters(YAudioPlugin& target)
{
    UpdateValueName();
    if (index < target.multiParameterIndexLimit)
        value.AddNumber = target.GetParent() != nullptr ? kChildValueTag : kTopLevelValueTag;
    else
        value.AddNumber = 0;
    target.AddParameter(&value, YString());

    const YString prefix = JoinNameParts(YString::Literal("MultiParameters"), value.GetName(true));
    target.AddParameter(&enabled, prefix, kEnabledTag, kNotAutomatable, true);
    // Hosts automate the Value alone.
    target.AddParameter(&visible, prefix, 0, kNotAutomatable, true);
    if (!target.registersMultiParameterSettings)
        return;
    // The exposed settings of the first link come before the multiparameter's own, those of the
    // other links after them; registered here, they need no registration of their own.
    ExposedLinkSettingBlock* exposed = GetExposedSettings();
    const auto addExposed = [&](int32_t first, int32_t end, uint32_t tag) {
        if (exposed == nullptr)
            return;
        for (int32_t i = first; i < end; ++i)
            target.AddParameter(&(*exposed)[size_t(i)], prefix, tag, kNotAutomatable, true);
    };
    constexpr int32_t kSettings = ExposedLinkSettingParameter::kSettingCount;
    addExposed(0, kSettings, kFirstLinkSettingTag);
    target.AddParameter(&switchTime, prefix, kSwitchTimeTag, kNotAutomatable, true);
    target.AddParameter(&speed, prefix, kSpeedTag, kNotAutomatable, true);
    target.AddParameter(&stepCount, prefix, kStepCountTag, kNotAutomatable, true);
    addExposed(kSettings, ExposedLinkSettingParameter::kCount, kLinkSettingTag);
    if (exposed != nullptr)
        exposedRegistrationRequested = false;
}

void YMultiParameter::StoreToPreset(YXMLNode& preset, bool inPresets) const
{
    if (!(inPresets ? storableInPresets : storable))
        return;
    preset.SetAttribute(PresetKey(index), YVariant(YString::FromDouble(value.GetNormalizedValue(), 10)));
}

void YMultiParameter::LoadFromPreset(YXMLNode& preset, double* values, bool inPresets)
{
    // A locked multiparameter keeps its value through preset changes.
    if (presetLock != nullptr && *presetLock != 0)
        return;
    if (!(inPresets ? storableInPresets : storable))
        return;
    const YXMLAttribute* stored = preset.FindAttribute(PresetKey(index));
    double read = stored != nullptr ? stored->GetValue().GetDouble() : 0.0;
    // A stored value that is no finite number loads as a missing one; a normalised value outside
    // 0..1 (a damaged or foreign file) is held in range.
    if (stored != nullptr && std::isfinite(read))
    {
        read = std::clamp(read, 0.0, 1.0);
        value.ApplyNormalizedValue(read);
        value.SetNormalizedValue(read);
    }
    else
    {
        value.WriteBothValues(value.property.defaultValue);
    }
    if (values != nullptr)
        values[index] = value.GetNormalizedValue();
    if (!(mode == kTrigger && randomizer))
        PropagateValue(false, true);
}

} // namespace corvale

// The exposed link settings of link owners: the block of 24 forwarding parameters that shows the
// settings of the first eight links to hosts, when it exists, and its registration.

#include "core/YException.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/multiparameters/YParameterLinkOwner.h"
#include "plugin/YPluginConfiguration.h"

namespace corvale
{

bool YParameterLinkOwner::ExposesAllLinkSettings() noexcept
{
    return YPluginConfiguration::IsACMOn();
}

bool YParameterLinkOwner::UpdateExposedParameters()
{
    const bool on = parameterRangesEnabled || ExposesAllLinkSettings();
    if (on == (exposedSettings != nullptr))
        return false;
    if (on)
    {
        exposedSettings = CreateExposedLinkSettings(*this);
        exposedRegistrationRequested = true;
        return true;
    }
    // Detached first: nothing reaches the block while its parameters go.
    std::unique_ptr<ExposedLinkSettingBlock> block = std::move(exposedSettings);
    exposedRegistrationRequested = false;
    block.reset();
    return true;
}

void YParameterLinkOwner::RegisterExposedParameters(YAudioPlugin& topLevel)
{
    if (exposedSettings == nullptr || !exposedRegistrationRequested)
        return;
    exposedRegistrationRequested = false;
    for (ExposedLinkSettingParameter& parameter : *exposedSettings)
    {
        try
        {
            topLevel.AddParameter(&parameter, YString());
        }
        catch (const YException&)
        {
            exposedRegistrationRequested = true;
        }
    }
}

bool YMultiParameter::UpdateExposedParameters()
{
    const bool changed = YParameterLinkOwner::UpdateExposedParameters();
    if (changed && exposedSettings != nullptr)
    {
        for (ExposedLinkSettingParameter& parameter : *exposedSettings)
            parameter.Applied.Subscribe(this, &YMultiParameter::OnValueParameterChanged);
    }
    return changed;
}

} // namespace corvale

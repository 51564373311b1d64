#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

YPropertyParameter::~YPropertyParameter() = default;

void YPropertyParameter::Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
                               const YTinyString& description)
{
    Initialize(owner, name, shortName, description);
    Flags &= ~uint32_t(kImmediate);
    ResetAppliedToDefault();
}

void YPropertyParameter::CreateModulator(int32_t argument)
{
    if (modulator != nullptr)
        return;
    const YModulatorFactory factory = GetModulatorFactory();
    if (factory == nullptr)
        return;
    modulator.reset(factory(*this, Owner, argument));
    if (modulator != nullptr)
        Flags |= kHasModulator;
}

bool YPropertyParameter::GetGainRamp(int32_t, double& start, double& step, double)
{
    start = 0.0;
    step = 0.0;
    return false;
}

YString YDecibelMaxTextParameter::NormalizedToText(double normalized) const
{
    if (normalized >= 1.0 - 1e-10)
        return YString(property.endText);
    return property.YNumberProperty::FormatNormalized(normalized);
}

YString YNumberMaxTextParameter::NormalizedToText(double normalized) const
{
    if (normalized >= 1.0 - 1e-10)
        return YString(property.endText);
    return property.YNumberProperty::FormatNormalized(normalized);
}

} // namespace corvale

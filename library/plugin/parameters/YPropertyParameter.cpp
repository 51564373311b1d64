#include "plugin/parameters/YPropertyParameter.h"

#include "dsp/kernels/YVectorKernels.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/parameters/YModulator.h"
#include "platform/signalkit/SignalKit.h"

namespace corvale
{

YPropertyParameter::~YPropertyParameter() = default;

void YPropertyParameter::ModulatorDeleter::operator()(YModulator* object) const noexcept { delete object; }

void YPropertyParameter::Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
                               const YTinyString& description)
{
    Initialize(owner, name, shortName, description);
    Flags &= ~uint32_t(kImmediate);
    ResetAppliedToDefault();
}

void YPropertyParameter::CreateModulator(YModulationHost* host)
{
    if (modulator != nullptr)
        return;
    Flags |= kHasModulator;
    modulator.reset(new YModulator(host, this, Owner));
    if (Owner != nullptr)
        Owner->NoteModulatorCreated(this);
}

void YPropertyParameter::AddToPlugin(YAudioPluginBase& plugin, const YString& prefix)
{
    plugin.AddParameter(this, prefix);
    if (modulator != nullptr)
        modulator->AddParameters(plugin, prefix);
}

void YPropertyParameter::PrepareModulation() noexcept
{
    previousValue = currentValue;
    currentValue = GetAppliedValue();
    if (modulator == nullptr)
    {
        modulatedFlag = 0;
        perBlockFlag = 1;
        return;
    }
    modulatedFlag = modulator->IsModulating() ? 1 : 0;
    perBlockFlag = modulator->IsIdle() ? 1 : 0;
}

double YPropertyParameter::ModulatePosition(double position, YModulationContext& context, int32_t offset)
{
    return modulator->ApplyModulation(position, context, offset);
}

void YPropertyParameter::ModulateBlock(YModulationContext& context, float* positions, int32_t n)
{
    modulator->ApplyModulationBlock(context, positions, n);
}

bool YPropertyParameter::GetGainRamp(int32_t, double& start, double& step, double)
{
    start = 0.0;
    step = 0.0;
    return false;
}

double YPropertyParameter::GetModulatedValue(YModulationContext& context, int32_t offset)
{
    (void)context;
    (void)offset;
    return GetAppliedValue();
}

void YPropertyParameter::RenderModulatedBlock(YModulationContext& context, int32_t n, float* values)
{
    (void)context;
    if (n > 0)
        platform::FillFloats(float(GetAppliedValue()), values, n);
}

void YPropertyParameter::FillPositions(float* values, int32_t n, double start, double step, bool ramp) noexcept
{
    if (ramp)
        YVectorKernels::FillRamp(values, n, start, step);
    else
        platform::FillFloats(float(start), values, n);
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

/*
 * Turns jumps of a parameter's applied value into ramps that callers consume call by call, and
 * ties the parameter to its optional modulator. CreateModulator has to run before AddToPlugin,
 * which appends the modulator's parameters only if one exists by then. PrepareModulation keeps the
 * block's start and end values for the modulated rendering. The ramp methods share rampTarget,
 * rampLeft and the last value, and rampSettled lets later queries skip them once nothing moves.
 */
#include "plugin/parameters/YPropertyParameter.h"

#include "dsp/kernels/YVectorKernels.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/parameters/YModulator.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

YPropertyParameter::~YPropertyParameter() = default;

void YPropertyParameter::ModulatorDeleter::operator()(YModulator* object) const noexcept { delete object; }

void YPropertyParameter::Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
                               const YTinyString& description)
{
    Initialize(owner, name, shortName, description);
    Flags &= ~uint32_t(kImmediate);
    // Reads the property's default as it is now, so the default has to be set before Setup.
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
    // Must run once per block: a second call would copy the end value over the start and flatten
    // the block's move.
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

// Needs a modulator; GetModulatedValue and RenderModulatedBlock test for one before they call.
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

namespace
{

// Value moves smaller than this are no move (as the block helpers have it).
constexpr double kRampChange = 1e-10;

bool RampMoved(double x, double y) noexcept { return std::fabs(x - y) >= kRampChange; }

} // namespace

void YPropertyParameter::SetRampSpan(int32_t samples) noexcept
{
    const int32_t span = std::max(samples, 0);
    // Set-ups give every span again: a ramp of the same span settled at the applied value keeps
    // its mark, as the first query after a settle would mark it again (its gain is looked up anew).
    if (span == rampSpan && rampSettled != 0 && rampLeft == 0 && SameBits(rampTarget, GetAppliedValue()))
    {
        settledGainKnown = 0;
        return;
    }
    rampSpan = span;
    // The last value stays as it is, so if it differs from the applied value the next query still
    // starts a ramp.
    SettleRamp(GetAppliedValue());
}

int32_t YPropertyParameter::CountRampSamplesLeft() const noexcept
{
    const double applied = GetAppliedValue();
    const double last = GetLastValue();
    if (RampMoved(applied, rampTarget) || (rampLeft <= 0 && RampMoved(applied, last)))
        return rampSpan;
    // Compared exactly, not within kRampChange, because settled queries answer rampTarget in place
    // of the applied value.
    if (settleable != 0 && rampLeft <= 0 && applied == rampTarget && applied == last)
    {
        rampSettled = 1;
        settledGainKnown = 0;
    }
    return rampLeft;
}

bool YPropertyParameter::NoteRampTarget(double applied, double last) noexcept
{
    if (!RampMoved(applied, rampTarget) && !(rampLeft <= 0 && RampMoved(applied, last)))
        return false;
    // A running ramp counts even when the applied value equals the last one: RampGain leaves the
    // last value at the old start until the ramp ends, so a change back midway must still ramp
    // from the gain reached.
    const bool ramps = rampLeft > 0 || RampMoved(applied, last);
    rampTarget = applied;
    rampLeft = ramps ? rampSpan : 0;
    return ramps;
}

bool YPropertyParameter::TakeUnsettledValueRamp(int32_t length, double& start, double& step) noexcept
{
    const double applied = GetAppliedValue();
    const double last = GetLastValue();
    if (rampSpan <= 0)
    {
        if (!RampMoved(applied, last))
        {
            start = applied;
            step = 0.0;
            NoteSettled(applied, last);
            return false;
        }
        SetLastValue(applied);
        start = last;
        step = (applied - last) / double(length > 0 ? length : 1);
        return true;
    }
    NoteRampTarget(applied, last);
    if (rampLeft <= 0)
    {
        start = applied;
        step = 0.0;
        NoteSettled(applied, last);
        return false;
    }
    const int32_t taken = std::max(length, 1);
    start = last;
    // Dividing by what is left keeps the slope across calls. From 0 to 1 with 100 left, a call of
    // 64 steps by 0.01 and leaves 36 from 0.64, again 0.01. A call of 200 stretches the ramp over
    // all 200 samples.
    step = (rampTarget - last) / double(std::max(rampLeft, taken));
    if (taken >= rampLeft)
    {
        rampLeft = 0;
        // Stores the target itself, free of rounding from the steps, so that NoteSettled can find
        // exact equality.
        SetLastValue(rampTarget);
    }
    else
    {
        rampLeft -= taken;
        SetLastValue(last + step * double(taken));
    }
    return true;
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
    // The margin lets a position that rounding left just under 1 still show the end text.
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

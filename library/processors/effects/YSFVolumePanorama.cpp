/*
 * Carries each audio block from the input to the output through a gain, then scales, pans and
 * widens it in place. The definition step gives the parameters their ranges and help texts, and
 * the processing set-up registers six of them for fixed-length ramps. A block is then cut where
 * ramps end, and each piece passes through the same chain of steps with the parameters passed in
 * directly.
 */
#include "processors/effects/YSFVolumePanorama.h"

#include "platform/signalkit/SignalKit.h"

#include "module/YSharedResources.h"
#include "platform/BlockCode.h"

namespace corvale
{

namespace
{

// Range, default and names of a number parameter, then its set-up; no deferred set-up.
template <typename Parameter>
void DefineNumber(YProcessorModule& owner, Parameter& parameter, const char* name, const char* shortName,
                  double minimum, double maximum, double defaultValue, const YString& description)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(defaultValue);
    parameter.Setup(&owner, YString(name), YString(shortName), YTinyString(description));
    // A change needs no deferred set-up because ProcessPiece hands the parameters themselves to
    // the gain, balance and widening calls for every piece.
    YProcessorModule::SetRequestsSetup(parameter, false);
}

YString SharedText(const char* name) { return YSharedResources::Get().GetText(YTextRef(name)); }

} // namespace

YSFVolumePanorama::YSFVolumePanorama(const YPluginCreateInfo& record) : YProcessorModule(record)
{
    volume.property.SetRange(0.0, 1.0);
    volume.property.SetDefault(1.0);
    gain.property.SetRange(-24.0, 24.0);
    panoramaLaw.property.SetRange(-12.0, 12.0);
    panoramaLaw.property.SetDefault(6.0);
    gainLeft.property.SetRange(-24.0, 24.0);
    gainRight.property.SetRange(-24.0, 24.0);
    widening.property.SetDefault(0.0);
    SetPluginType(YString::Literal("YSFVolumePanorama"), YString::Literal("Filter"));
}

void YSFVolumePanorama::DefineParameters()
{
    YProcessorModule::DefineParameters();
    DefineNumber(*this, volume, "Volume", "", 0.0, 1.0, 1.0,
                 YString("<name>Volume</name> controls the output level."));
    DefineNumber(*this, gain, "Gain", "", -24.0, 24.0, 0.0, YString("<name>Output gain</name> defines the output gain."));
    gain.HostName = YTinyString::Literal("Output");
    DefineNumber(*this, panorama, "Panorama", "", -1.0, 1.0, 0.0,
                 YString("<name>Panorama</name> defines the output panorama."));
    DefineNumber(*this, panoramaLaw, "Panorama law", "PanoramaLaw", -12.0, 12.0, 6.0, SharedText("P_PanLaw"));
    DefineNumber(*this, gainLeft, "Gain left", "GainLeft", -24.0, 24.0, 0.0,
                 YString("<name>Gain left</name> defines the output volume adjustment for the left channel."));
    DefineNumber(*this, gainRight, "Gain right", "GainRight", -24.0, 24.0, 0.0,
                 YString("<name>Gain right</name> defines the output volume adjustment for the right channel."));
    DefineNumber(*this, widening, "Widening", "", -1.0, 2.0, 0.0, SharedText("P_Widening"));
}

void YSFVolumePanorama::SetupProcessing()
{
    YProcessorModule::SetupProcessing();
    // The pan law is left out, so its edits take effect without a ramp and cut no pieces. A
    // further parameter that should glide in ProcessPiece has to be listed here too.
    UseFixedLengthRamps({&gain, &volume, &gainLeft, &gainRight, &panorama, &widening});
}

CORVALE_BLOCK_CODE void YSFVolumePanorama::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    if (n <= 0)
        return;
    ForEachRampPiece(inputs, outputs, n, [this](float** in, float** out, int32_t m) { ProcessPiece(in, out, m); });
}

void YSFVolumePanorama::ProcessPiece(float** inputs, float** outputs, int32_t n)
{
    const uint32_t count = uint32_t(n);
    // Only this first call reads the resolved inputs. The later steps work in place on the
    // outputs, so it has to stay ahead of them.
    ApplyGain(gain, ResolveInputs(inputs, outputs, n), outputs, count, 1.0, false);
    ApplyGain(volume, outputs, count, 1.0);
    ApplyGainToChannel(gainLeft, outputs[0], outputs[0], count, 1.0, false);
    // With one channel there is no outputs[1] to touch, so the right gain and the panorama are
    // skipped, while the left gain still applies to channel 0.
    if (GetChannelCount() >= 2)
    {
        ApplyGainToChannel(gainRight, outputs[1], outputs[1], count, 1.0, false);
        ApplyBalanceWithLaw(panorama, panoramaLaw, outputs[0], outputs[1], outputs[0], outputs[1], count);
    }
    ApplyStereoMix(widening, outputs, count, true);
}

void YSFVolumePanorama::PrefetchPluginObject() const noexcept
{
    platform::PrefetchBytes(this, sizeof(YSFVolumePanorama));
}

} // namespace corvale

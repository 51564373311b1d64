/*
 * Crossfades the main input with a side-chain by a ratio and a selectable law. Each block is split
 * by ForEachRampPiece, and ProcessPiece first writes the adjusted main input to the outputs, then
 * weights the side-chain into it. A moving ratio gets gains per sample from arrays sized in
 * SetupProcessing, while a still one reuses a cached pair. A change of law also raises a flag
 * through DeferredSetup, which ProcessUpdate turns into an editor repaint.
 */
#include "processors/effects/YRatio.h"

#include "dsp/envelopes/YCrossfade.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/BlockCode.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

namespace
{

// The position is the law number that the mode property stores and the crossfade functions
// receive, so reordering the names would attach them to other laws.
constexpr const char* kLawNames[YRatio::kLawCount] = {"Squared",     "Linear", "Constant power", "Transition",
                                                       "Fade",        "Fade smooth", "Cut",      "Cut smooth"};
constexpr uint32_t kPanoramaColour = 0xFF007F7D;

template <typename Parameter>
void DefineNumber(YProcessorModule& owner, Parameter& parameter, const char* name, const char* shortName,
                  double minimum, double maximum, double defaultValue, const char* description)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(defaultValue);
    parameter.Setup(&owner, YString(name), YString(shortName), YTinyString(YString(description)));
    // Comes after Setup and keeps edits of these numbers from asking for the deferred set-up; only
    // the mode asks for it.
    YProcessorModule::SetRequestsSetup(parameter, false);
}

} // namespace

YRatio::YRatio(const YPluginCreateInfo& record) : YProcessorModule(record)
{
    // Ranges and values are given here already because ProcessPiece reads gain and volume even
    // when DefineParameters leaves them out. The ratio default of 0.0 becomes 0.5 once the
    // parameters are defined.
    ratio.property.SetRange(0.0, 1.0);
    ratio.property.SetDefault(0.0);
    gain.property.SetRange(-24.0, 24.0);
    gain.property.SetDefault(0.0);
    volume.property.SetRange(0.0, 1.0);
    volume.property.SetDefault(1.0);
    mode.property.SetOptions(kLawNames, kLawCount);
    mode.property.Write(kDefaultLaw);
    SetPluginType(YString::Literal("YRatio"), YString::Literal("Tools"));
    // Main input and side-chain.
    SetInputBusCount(2);
}

const char* YRatio::GetLawName(int32_t law) noexcept
{
    // A law number outside the table, negative ones included, gives an empty name instead of a
    // read past the array.
    return law >= 0 && law < kLawCount ? kLawNames[law] : "";
}

void YRatio::DefineParameters()
{
    YProcessorModule::DefineParameters();
    DefineNumber(*this, ratio, "Ratio", "", 0.0, 1.0, 0.5,
                 "<name>Ratio</name> defines ratio between the 2 inputs, the main one and side-chain. It is the main "
                 "feature of this plugin. It is often handy when having 2 different signals to mix them in requested "
                 "ratio.");
    // Without input controls these parameters are not entered with the owner, yet ProcessPiece
    // still applies the values they hold.
    if (inputControls)
    {
        DefineNumber(*this, gain, "Gain", "", -24.0, 24.0, 0.0,
                     "<name>Input gain</name> defines the input gain applied to the input only, not the side-chain. "
                     "It serves as compensation for volume differences between input and side-chain.");
        gain.HostName = YTinyString::Literal("Input");
        DefineNumber(*this, volume, "Volume", "", 0.0, 1.0, 1.0,
                     "<name>Volume</name> defines the input volume adjustment applied to the input only, not the "
                     "side-chain. It is basically only alternative to gain with different range.");
        DefineNumber(*this, panorama, "Panorama", "panorama", -1.0, 1.0, 0.0,
                     "<name>Panorama</name> defines the panorama applied to the input.");
        panorama.Colour = kPanoramaColour;
    }
    // A change of law is the one edit that asks for the deferred set-up (the editor's law view).
    mode.Setup(this, YString("Mode"), YString(), YTinyString(YString(
                   "<name>Mode</name> defines how the 2 signals are merged. You can see the profile in the bottom of "
                   "the plugin.")),
               kDefaultLaw);
    SetRequestsSetup(mode, true);
}

void YRatio::DeferredSetup()
{
    // Only leaves a request; several changes of law before the next update lead to one repaint.
    editorRefreshPending.store(true, std::memory_order_relaxed);
}

void YRatio::ProcessUpdate()
{
    YProcessorModule::ProcessUpdate();
    // Reading and clearing in one step means a request that arrives just afterwards is kept for
    // the next update. Relaxed order is enough because the flag announces no other data.
    if (editorRefreshPending.exchange(false, std::memory_order_relaxed))
        RepaintEditor();
}

void YRatio::SetupProcessing()
{
    YProcessorModule::SetupProcessing();
    UseFixedLengthRamps({&ratio, &gain, &volume, &panorama});
    const int32_t samples = std::max(GetMaxBlockSize(), 1);
    // Both arrays are always sized together, so checking one is enough. They never shrink.
    if (sideGains.Count() < samples)
    {
        sideGains.SetCount(samples);
        mainGains.SetCount(samples);
    }
}

CORVALE_BLOCK_CODE void YRatio::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    if (n <= 0)
        return;
    ForEachRampPiece(inputs, outputs, n, [this](float** in, float** out, int32_t m) { ProcessPiece(in, out, m); });
}

void YRatio::ProcessPiece(float** inputs, float** outputs, int32_t n)
{
    const uint32_t count = uint32_t(n);
    const int32_t channels = GetChannelCount();
    // The main input has to reach the outputs first, since every path below either mixes into them
    // in place or returns and leaves them as the result.
    ApplyGainAndBalance(volume, panorama, ResolveInputs(inputs, outputs, n), outputs, count, 1.0, 0.0, false);
    ApplyGain(gain, outputs, count, 1.0);

    // The side-chain bus starts at the bus stride. Without a second input bus (a parent that
    // keeps no side-chain) or without a side-chain channel the main input stands in for it, and
    // a side-chain that is the main input leaves the adjusted main input as the output.
    if (inputs == nullptr)
        return;
    const int32_t stride = GetBusStride();
    const bool sideBus = GetInputBusCount() >= 2 && stride > 0;
    auto sideChannel = [&](int32_t c) -> const float*
    {
        // With a stride of 2, slots 0 and 1 are the main input and slots 2 and 3 the side-chain.
        const float* side = sideBus && c < stride ? inputs[stride + c] : nullptr;
        return side != nullptr ? side : inputs[c];
    };
    // Compares pointers, not samples, and channel 0 decides for all channels. If its side-chain is
    // missing, the main input stands in and the crossfade is skipped altogether.
    if (channels <= 0 || sideChannel(0) == inputs[0])
        return;

    lawInUse = mode.property.Get();
    double last = 0.0, step = 0.0;
    // When there is no ramp, last holds the settled ratio that the cached path below works with.
    if (ratio.TakeValueRamp(n, last, step))
    {
        const int32_t room = std::min(sideGains.Count(), mainGains.Count());
        if (room <= 0)
            return;
        // Runs in chunks because a piece may be longer than the gain arrays.
        for (int32_t offset = 0; offset < n; offset += room)
        {
            const int32_t length = std::min(room, n - offset);
            // Each chunk picks up the ratio where the one before ended: from 0.2 with a step of
            // 0.001 and room for 256, the second starts at 0.456. The side gains come first here,
            // but the main gains come first in the weighted sum below.
            ComputeCrossfadeGainRamp(lawInUse, last + double(offset) * step, step, length, sideGains.Data(),
                                     mainGains.Data());
            for (int32_t c = 0; c < channels; ++c)
            {
                const float* side = sideChannel(c);
                if (side != nullptr)
                    YVectorKernels::WeightedSumPerSampleInPlace(outputs[c] + offset, side + offset, length,
                                                                mainGains.Data(), sideGains.Data());
                else
                    platform::MultiplyInPlace(mainGains.Data(), outputs[c] + offset, length);
            }
        }
        return;
    }

    // A ratio that holds still gives the gains of the block before: the law is evaluated again
    // only when the law or the ratio's bits moved.
    uint64_t lastBits = 0;
    // The bits are compared instead of the numbers, so any change of representation, even from 0.0
    // to -0.0, evaluates the law again.
    std::memcpy(&lastBits, &last, sizeof(lastBits));
    if (!settledGainsValid || settledLaw != lawInUse || settledRatioBits != lastBits)
    {
        // The starting pair means main input only, and it is what remains of any gain the call
        // leaves unwritten.
        settledSideGain = 0.0f;
        settledMainGain = 1.0f;
        ComputeCrossfadeGains(&lawInUse, last, &settledSideGain, &settledMainGain);
        settledLaw = lawInUse;
        settledRatioBits = lastBits;
        settledGainsValid = true;
    }
    const float sideGain = settledSideGain;
    const float mainGain = settledMainGain;
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* side = sideChannel(c);
        if (side != nullptr)
            YVectorKernels::WeightedSumInPlace(outputs[c], side, n, mainGain, sideGain);
        else
            platform::MultiplyByConstantInPlace(mainGain, outputs[c], n);
    }
}

// The multiband form has no crossfade code of its own: the base receives a function that creates a
// YRatio for each band.
YRatioMB::YRatioMB(const YPluginCreateInfo& record)
    : YProcessorModuleMB(record, YString::Literal("YRatioMB"), YString::Literal("Tools"), YString(),
                         &CreateBand<YRatio>)
{
    // Main input and side-chain, both handed to the bands.
    SetInputBusCount(2);
}

void YRatio::PrefetchPluginObject() const noexcept
{
    // Spans the whole object, including the settled gains that a block with a still ratio reads.
    platform::PrefetchBytes(this, sizeof(YRatio));
}

} // namespace corvale

/*
 * Defines one equalizer stage of the reverb and runs it over audio blocks, either on the plain
 * channels or on a mid/side pair. A changed depth or shift reaches the sound through a pending
 * flag: Process takes the flag before the bands run, and Update then folds both values into a
 * rebuild of the bands. The soft saturation stays out of that rebuild, as its amount is read
 * afresh for each block. Setup has to size the saturation states before blocks run, because a
 * channel without a state is left unsaturated.
 */
#include "processors/reverb/YReverbEqualizer.h"

#include "core/threads/YLockable.h"
#include "module/YSharedResources.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace corvale
{

namespace
{

// ln(2) / 12, so that exp(semitones * factor) equals 2^(semitones / 12).
constexpr double kSemitoneFactor = 0.057762265046662105;
// The colours of the panel head and of the saturation knob.
constexpr uint32_t kHeadColour = 0xFF007F1B;
constexpr uint32_t kSaturationColour = 0xFF7F0000;

const char* const kLocationNames[YReverbEqualizer::kLocationCount] = {
    "Input", "Input after dynamics", "Reverb", "Reverb after dynamics", "Output",
};

// A parameter has no name until its Setup gave it one. Update and ProcessAfterBands use this to
// fall back to neutral behaviour: full base mix, no shift, no saturation.
bool IsDefined(const YParameter& parameter) noexcept
{
    return !parameter.Name.IsEmpty();
}

} // namespace

// The last values are set along with the defaults so that the first block sees no change and
// starts no ramp. The shift range given here is widened by YReverbEqualizer::Define.
YReverbIntegratedEqualizer::YReverbIntegratedEqualizer() : YIntegratedEqualizer(YEqualizerConfiguration::Dynamic)
{
    depthParameter.property.SetRange(0.0, 1.0);
    depthParameter.property.SetDefault(1.0);
    depthParameter.SetLastValue(1.0);
    softSaturation.property.SetRange(0.0, 1.0);
    softSaturation.property.SetDefault(0.0);
    softSaturation.SetLastValue(0.0);
    shift.property.SetRange(-12.0, 12.0);
    shift.property.SetDefault(0.0);
    saturation.SetCurve(0, 0.0, true, false);
}

void YReverbIntegratedEqualizer::Setup(int32_t channels, double rate)
{
    YIntegratedEqualizer::Setup(channels, rate);
    SetupChannels(channels);
}

void YReverbIntegratedEqualizer::SetupChannels(int32_t n)
{
    n = std::max(n, 0);
    // Above two channels the capacity is rounded up to a power of two: 5 channels reserve 8
    // states, 8 reserve 8.
    if (n > 2)
        saturationStates.SetCapacity(int32_t(std::bit_ceil(uint32_t(n))));
    saturationStates.SetCount(n);
    // States kept from an earlier set-up are reset too, so no old signal history leaks into the
    // new run.
    for (YWaveshaperState& state : saturationStates)
        state = YWaveshaperState{};
}

// 12 semitones give 2, -12 give 0.5 and 0 gives 1.
double YReverbIntegratedEqualizer::ShiftFactor(double semitones) noexcept
{
    return double(float(std::exp(semitones * kSemitoneFactor)));
}

void YReverbIntegratedEqualizer::Update() noexcept
{
    if (channelCount <= 0)
        return;
    // The editor reads the bands under the parameter lock: only try it, and when it is busy keep
    // the change pending for the next block while the last build stays in use.
    YLockable* lock = processLock;
    if (lock != nullptr && !lock->Lock(false, true, false))
    {
        // Process cleared the flag before calling, so it must be raised again here or the change
        // would be lost.
        needsUpdate = true;
        return;
    }
    // The depth scales the base mix: a base of 1 and a depth of 0.5 give 0.5.
    double mix = baseMix;
    if (IsDefined(depthParameter))
        mix *= depthParameter.property.Get();
    depth = float(mix);
    frequencyFactor = IsDefined(shift) ? ShiftFactor(shift.property.Get()) : 1.0;
    gainCurve = 0.0f;
    // The rebuild comes after the fields above are written and still under the lock, so that it
    // works from one consistent set of values.
    Process();
    ++updateCounter;
    if (lock != nullptr)
        lock->Unlock(true);
}

void YReverbIntegratedEqualizer::ProcessAfterBands(float* const* outputs, int32_t sampleCount,
                                                   int32_t channels) noexcept
{
    if (!IsDefined(softSaturation) || sampleCount <= 0)
        return;
    const double value = softSaturation.property.Get();
    const double previous = softSaturation.GetLastValue();
    double start = value;
    double step = 0.0;
    // A change is spread over the block: from 0.2 to 0.6 in 400 samples the step is 0.001. A fade
    // down to 0 also takes this branch, so it is still rendered; only a block that starts and
    // stays at 0 is skipped.
    if (std::fabs(value - previous) >= 1e-10)
    {
        start = previous;
        step = (value - previous) / sampleCount;
        // Stored once before the channel loop, so every channel ramps from the same start with the
        // same step.
        softSaturation.SetLastValue(value);
    }
    else if (value <= 1e-10)
        return;
    const int32_t n = std::min(channels, saturationStates.Count());
    for (int32_t c = 0; c < n; ++c)
        saturation.ProcessRamped(&saturationStates[c], outputs[c], outputs[c], sampleCount, start, step);
}

YReverbEqualizer::YReverbEqualizer(bool midSideStage) : midSide(midSideStage)
{
    // The options are in place before Define hands the list its default index, 2, which is
    // "Reverb".
    location.property.SetOptions(kLocationNames, kLocationCount);
}

void YReverbEqualizer::Define(YParameterOwner* parameterOwner, YLockable* parameterLock)
{
    // The prefix keeps the keys of the two stages apart: "EQDepth" for one, "EQMSDepth" for the
    // other.
    const char* prefix = midSide ? "EQMS" : "EQ";
    equalizer.equalizerName = YString::Literal(midSide ? "Equalizer M/S" : "Equalizer");
    equalizer.keyPrefix = YString::Literal(prefix);
    equalizer.owner = parameterOwner;
    equalizer.processLock = parameterLock;
    // The bands and their parameters, grouped under the equalizer's name ("Equalizer - EQ 1 -
    // Enable 1"); the band list's default layout, bound to the parameters.
    equalizer.bandCount = kBandCount;
    equalizer.bandParameters.Prefix = equalizer.equalizerName;
    equalizer.bandParameters.DefineParameters(equalizer, YString());
    equalizer.SetBandCount(false);
    equalizer.saturation.SetCurve(0, 0.0, true, false);
    equalizer.saturation.mix = 0.5f;

    tab.Setup(parameterOwner, YString::Literal(midSide ? "EQ M/S" : "EQ"));
    tab.Description = YTinyString::Literal("<name>EQ tab</name> contains the integrated dynamic equalizer you can "
                                           "use to post-process the reverberation signal.");
    tab.tabFlags |= 0x01;
    // The tab holds the address of a member, and the subscriptions below hold the equalizer's, so
    // the stage must stay where it is in memory once defined.
    tab.panelSwitch = &enabled;
    enabled.Setup(
        parameterOwner, equalizer.equalizerName, YString::Literal(midSide ? "EqMS" : "Eq"),
        YTinyString::Literal(
            "<name>Equalizer panel</name> contains the integrated dynamic equalizer you can use to pre-process the "
            "input or post-process the output. There are 2 independent equalizers, one processing the standard "
            "input channels (depending on the channel configuration, typically left and right, etc.), the other "
            "one is processing the mid/side channels, which are transformed from the left and right channels."),
        false, false);
    enabled.switchFlags |= 0x02;
    enabled.Colour = kHeadColour;
    enabled.Style = 4;

    const YString key(prefix);
    equalizer.depthParameter.Setup(
        parameterOwner, YString::Literal("Dry/Wet"), key + "Depth",
        YTinyString::Literal("<name>Dry/Wet</name> defines ratio between dry and wet signals. 100% means fully "
                             "processed, 0% means no processing at all. In normal mode only peak and shelf filters "
                             "are affected correctly, other filters are left at 100% unless the ratio is set to 0%, "
                             "in which case the equalizer is bypassed."));
    equalizer.depthParameter.Flags |= YParameter::kSmoothed;
    equalizer.depthParameter.PresentationNumber = 0;
    // Depth and shift are used up in the band rebuild, so the equalizer has to hear of their
    // changes. The soft saturation needs no subscription, since ProcessAfterBands polls it.
    equalizer.depthParameter.Applied.Subscribe(static_cast<YIntegratedEqualizer*>(&equalizer),
                                               &YIntegratedEqualizer::OnPassParameterChanged);
    // Two octaves each way, so the frequency factor runs from 0.25 to 4.
    equalizer.shift.property.SetRange(-24.0, 24.0);
    equalizer.shift.property.SetDefault(0.0);
    equalizer.shift.Setup(
        parameterOwner, YString::Literal("Shift"), key + "Shift",
        YTinyString::Literal("<name>Shift</name> lets you pitch shift all bands by specified number of semitones. "
                             "It doesn't change the actual band points, but changes the resulting EQ shape "
                             "appropriately."));
    equalizer.shift.Flags &= ~uint32_t(0x0080);
    equalizer.shift.PresentationNumber = 150200;
    equalizer.shift.Applied.Subscribe(static_cast<YIntegratedEqualizer*>(&equalizer),
                                      &YIntegratedEqualizer::OnPassParameterChanged);
    equalizer.softSaturation.Setup(
        parameterOwner, YString::Literal("Soft saturation"), key + "SoftSaturation",
        YTinyString::Literal("<name>Soft saturation</name> defines amount of saturation simulating analog "
                             "equalizers."));
    equalizer.softSaturation.HostName = YTinyString::Literal("Saturation");
    equalizer.softSaturation.Colour = kSaturationColour;
    equalizer.softSaturation.PresentationNumber = 0;

    location.Setup(parameterOwner, YString::Literal("Location"),
                   YString::Literal(midSide ? "EqLocationMS" : "EqLocation"),
                   YTinyString(YSharedResources::Get().GetText(YTextRef::FromBytes("Reverb_EQ_Location"))),
                   kDefaultLocation);

    equalizer.DefineHighPassParameters(parameterOwner, key);
    equalizer.DefineLowPassParameters(parameterOwner, key);

    // Keeps bits 0, 3, 6 and 7, sets bits 2 and 5 and leaves bits 1 and 4 clear: 0xFF becomes
    // 0xED.
    analyzer.Capabilities = uint8_t((analyzer.Capabilities & 0xC9) | 0x24);
    analyzer.Source = 2;
    analyzer.Alpha = 0.4f;
    analyzer.DefaultAlpha = 0.4f;
    analyzer.ExternalLock = parameterLock;
}

void YReverbEqualizer::Process(float* const* buffers, const float* const* side, int32_t count, int32_t channels,
                               bool editorVisible) noexcept
{
    if (!enabled.IsOn() || count <= 0 || channels <= 0)
        return;
    int32_t n = channels;
    if (midSide)
        n = std::min(n, 2);
    // A mid/side stage given a single channel has nothing to pair, so it equalizes that channel
    // unconverted.
    const bool pair = midSide && n == 2;
    if (pair)
    {
        float* left = buffers[0];
        float* right = buffers[1];
        for (int32_t i = 0; i < count; ++i)
        {
            // Both inputs are copied first because the results overwrite them. The halving here
            // lets the way back be a plain sum and difference: 0.8 and 0.2 become mid 0.5 and side
            // 0.3, then 0.8 and 0.2 again.
            const float l = left[i];
            const float r = right[i];
            left[i] = (l + r) * 0.5f;
            right[i] = (l - r) * 0.5f;
        }
    }
    // Decided once per block, so the analyzer gets either both of its feeds or neither.
    const bool feed = editorVisible || analyzer.EnableWhenHidden;
    // Has to come before the equalizer, which overwrites the buffers in place. In the mid/side
    // stage the analyzer therefore sees mid and side, not left and right.
    if (feed)
        analyzer.FeedInputOutput(buffers, side, count, n);
    // The flag is cleared before the rebuild, not after, so a change arriving meanwhile raises it
    // again and is picked up by the next block.
    if (equalizer.needsUpdate.exchange(false))
        equalizer.Update();
    equalizer.ProcessBlock(buffers, side, buffers, count, n);
    if (feed)
        analyzer.Feed(buffers, count, n);
    if (pair)
    {
        // The buffers still hold mid and side at this point; this restores left and right for
        // whatever follows.
        float* mid = buffers[0];
        float* sideChannel = buffers[1];
        for (int32_t i = 0; i < count; ++i)
        {
            const float m = mid[i];
            const float s = sideChannel[i];
            mid[i] = m + s;
            sideChannel[i] = m - s;
        }
    }
}

} // namespace corvale

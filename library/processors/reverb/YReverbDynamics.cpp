/*
 * Turns the settings of a gate and a compressor into curves and gains for a dynamics engine, runs
 * that engine on audio blocks, and feeds meters and a graph from the results. The constructor
 * gives the parameters their ranges, Define names them, SetupChannels reserves storage, Configure
 * converts the current values, and Process runs with what Configure left. Configure depends on the
 * room and growth modes set by SetupChannels, so it has to follow it. The detector level travels
 * back to the graph through one atomic, while the meters get a block only if their lock is free.
 */
#include "processors/reverb/YReverbDynamics.h"

#include "core/threads/YLockable.h"
#include "core/threads/YScopedLock.h"
#include "dsp/dynamics/YDynamicsCurve.h"
#include "dsp/dynamics/YDynamicsSettings.h"
#include "processors/effects/YDynamics.h"
#include "processors/YLumbrookDefinitions.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace corvale
{

namespace
{

// Equals ln(10) / 20, so exp(dB * factor) is the amplitude gain: 6 dB gives exp(0.691), about 2.0,
// and 0 dB gives exactly 1.
constexpr double kDecibelFactor = 0.11512925464970228;

// The position in this list is the value Configure passes on as the release time mode, so
// reordering the names would relabel the modes. A count raised without a new name would leave a
// null pointer at the end.
const char* const kReleaseModeNames[YReverbDynamics::kReleaseModeCount] = {
    "Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto",
};

// Sets the default as the last value too, so both agree before anything has written the parameter.
template <typename Parameter>
void Range(Parameter& parameter, double minimum, double maximum, double defaultValue)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(defaultValue);
    parameter.SetLastValue(defaultValue);
}

// The ratio parameters run from 1 to 20, and the top end stands for a limiter or hard gate: 20
// becomes 1.7e308 while 19.9 stays 19.9. The tolerance catches a 20 that went through a conversion
// and came back slightly off.
double RatioOf(double value) noexcept
{
    return std::fabs(value - 20.0) < 1e-10 ? YReverbDynamics::kInfiniteRatio : value;
}

} // namespace

// The factor has to be stored in the initializer list because CreateParts reads it. A virtual call
// made inside a constructor reaches this class's version, not one of a further derived class.
YReverbDynamicsMeterItem::YReverbDynamicsMeterItem(const char* name, double factor) : firstDisplayFactor(factor)
{
    CreateParts(YString::Literal(name), YString::Literal(name));
}

void YReverbDynamicsMeterItem::CreateParts(const YString& viewName, const YString& sourceName)
{
    // Both display factors are written before the view is moved into SetParts; afterwards the
    // local pointer is empty.
    auto view = std::make_unique<YMeterSource>(viewName);
    view->displayFactors[0] = firstDisplayFactor;
    view->displayFactors[1] = 1.0;
    SetParts(std::make_unique<YLevelMeterProcessor>(), std::move(view), std::make_unique<YTimeGraph>(sourceName));
}

void YReverbDynamicsMeterItem::Offer(const float* const* buffers, int32_t count, int32_t channels) noexcept
{
    FeedChannels(buffers, count, channels);
}

double YReverbDynamics::GetDetectorLevel() const noexcept
{
    // Relaxed order is enough because no other data is published along with this value. A stored
    // power of 0.25 is answered as the amplitude 0.5, and the -1 marker is passed through instead
    // of going into the square root.
    const double level = shownDetectorLevel.load(std::memory_order_relaxed);
    return level >= 0.0 ? std::sqrt(level) : -1.0;
}

YThresholdMarker& YReverbDynamics::GetThreshold(int32_t index) noexcept
{
    // Every index other than 0 gets the compressor's handle, so no index can lead outside the two
    // markers.
    return index == 0 ? gateMarker : compressorMarker;
}

YString YReverbDynamics::FormatReadout(double x, double y) const
{
    // The function pointer is null until Define has run, which is when the text is empty.
    return graphReadout != nullptr ? graphReadout(x, y) : YString();
}

YReverbDynamics::YReverbDynamics(YParameterOwner* module)
{
    // The default and the current value are separate, so both are written; with only one of them,
    // resetting the toggle and constructing it would give different states.
    pre.defaultValue = true;
    pre.Write(true);
    gate.defaultValue = true;
    gate.Write(true);
    Range(depth, 0.0, 1.0, 1.0);
    rmsLength.property.endText = YTinyString::Literal("Peak");
    Range(rmsLength, 0.0, 1.0, 0.001);
    Range(gainIn, -24.0, 24.0, 0.0);
    Range(gainOut, -24.0, 24.0, 0.0);
    Range(attack, 0.0, 10.0, 0.01);
    Range(release, 0.0, 10.0, 0.1);
    releaseMode.property.SetOptions(kReleaseModeNames, kReleaseModeCount);
    Range(peakHold, 0.0, 1.0, 0.0);
    Range(lookAhead, 0.0, 1.0, 0.0);
    Range(bandPassMin, 20.0, 20000.0, 20.0);
    Range(bandPassMax, 20.0, 20000.0, 20000.0);
    Range(gateThreshold, 0.01, 1.0, 0.4);
    Range(gateRatio, 1.0, 20.0, 8.0);
    Range(gateKnee, 0.0, 1.0, 0.5);
    Range(gateRange, 1.0, 96.0, 96.0);
    Range(compThreshold, 0.01, 1.0, 0.5);
    Range(comprRatio, 1.0, 20.0, 2.0);
    Range(compKnee, 0.0, 1.0, 0.5);
    Range(compRange, 1.0, 96.0, 96.0);
    // The handles point at sibling members, so the section has to stay at its address for as long
    // as they are used. Define later takes the parameters back out of these pointers.
    gateMarker.parameter = &gateThreshold;
    compressorMarker.parameter = &compThreshold;
    // Has to come before SetupChannels and Configure, which both reach through processor.sideChain
    // without testing it.
    processor.InitSideChain(module);
    for (YReverbDynamicsMeterItem* item : {&standardItem, &maximumItem, &inputItem, &sideChainItem, &outputItem})
        item->Register(meters);
}

// Expects the constructor to have run on the same object, since the subscriptions at the end use
// the parameters the markers already point to. The owner is also kept for the graph, so it has to
// outlive that use.
void YReverbDynamics::Define(YParameterOwner* owner)
{
    using namespace lumbrook_definitions;
    const YTinyString none;
    tab.Setup(owner, YString::Literal("Dynamics"));
    tab.tabFlags |= 0x01;
    tab.panelSwitch = &dynamics;
    dynamics.Setup(owner, YString::Literal("Dynamics"), YString(), SharedHelp("Reverb_Dynamics"), false, false);
    dynamics.switchFlags |= 0x02;
    dynamics.Colour = kColour;
    globals.Setup(owner, YString::Literal("Globals"), YString(), none, false);
    globals.ViewFlags &= uint8_t(~YParameter::kGroupHead);
    globals.Colour = kColour;
    globals.Style = 2;
    globals.PresentationNumber = 200;
    pre.Setup(owner, YString::Literal("Pre"), YString::Literal("DPre"),
              YTinyString::Literal("<name>Pre</name> switches between processing the input or reverbation signal. "
                                   "By default it is on, so that the dynamics section is processing the input "
                                   "signal allowing you to produce reveberation only to loud snare hits for "
                                   "example."),
              true, 1, 0);
    sideChain.Setup(owner, YString::Literal("Side-chain"), YString::Literal("DSideChain"),
                    YTinyString::Literal("<name>Side-chain</name> button activates the side-chain input as a "
                                         "source for dynamics."),
                    false, 1, 0);
    drySideChain.Setup(
        owner, YString::Literal("Dry as side-chain"), YString::Literal("DDrySideChain"),
        YTinyString::Literal(
            "<name>Dry as side-chain</name> button makes the plugin send the dry signal to the side-chain. When "
            "<reference>Side-chain</reference> switch is enabled, the dynamics module is listening to whatever you "
            "send to the side-chain. When it is disabled however, the dynamics processes the same signal it is "
            "listening to. So either it is directly processing the dry input or the reverberation signal. Enabling "
            "this option makes the plugin always listen to the dry signal. While that makes no difference when "
            "<reference>Pre</reference> is enabled, when it is disabled, the dynamics will be processing the "
            "reverbation signal, but listening to the dry input. This can be useful to duck the reverberation "
            "while the input audio is loud enough, hence avoiding the 2 signals to collide and let the reverb fill "
            "the gaps in the actual performance."),
        false, 1, 0);
    depth.Setup(owner, YString::Literal("Dry/Wet"), YString::Literal("DDepth"), SharedHelp("D_DryWet"));
    depth.Flags |= YParameter::kSmoothed;
    rmsLength.Setup(owner, YString::Literal("RMS length"), YString::Literal("DRMSLength"),
                    SharedHelp("D_RMSLength"));
    rmsLength.Flags |= kFlag4000;
    gainIn.Setup(owner, YString::Literal("Input gain"), YString::Literal("DGainIn"),
                 YTinyString::Literal("<name>Input gain</name> defines gain applied to the incoming signal."));
    gainIn.HostName = YTinyString::Literal("Input");
    gainOut.Setup(owner, YString::Literal("Output gain"), YString::Literal("DGainOut"),
                  YTinyString::Literal("<name>Output gain</name> defines gain applied to the output signal."));
    gainOut.HostName = YTinyString::Literal("Output");
    // The casts to the common base give the braced list one element type. The flag change clears
    // one bit and sets another in a single assignment, leaving the other flags from Setup alone.
    for (YPropertyParameter* gain : {static_cast<YPropertyParameter*>(&gainIn), static_cast<YPropertyParameter*>(&gainOut)})
        gain->Flags = (gain->Flags & ~kFlag0080) | YParameter::kSmoothed;
    attack.Setup(owner, YString::Literal("Attack"), YString::Literal("DAttack"), SharedHelp("D_Attack"));
    release.Setup(owner, YString::Literal("Release"), YString::Literal("DRelease"), SharedHelp("D_Release"));
    releaseMode.Setup(owner, YString::Literal("Release mode"), YString::Literal("DReleaseMode"),
                      SharedHelp("D_ReleaseMode"), 0);
    releaseMode.PresentationByte = 2;
    peakHold.Setup(owner, YString::Literal("Peak hold"), YString::Literal("DPeakHold"), SharedHelp("D_PeakHold"));
    peakHold.Flags |= kFlag4000;
    lookAhead.Setup(owner, YString::Literal("Look-ahead"), YString::Literal("DLookAhead"),
                    SharedHelp("D_LookAhead"));
    lookAhead.Flags |= YParameter::kImmediate;
    bandPassMin.Setup(owner, YString::Literal("Frequency min"), YString::Literal("DBandPassMin"),
                      YTinyString::Literal("<name>Frequency min</name> defines the cut-off frequency for the "
                                           "detector's high pass filter - minimal frequency."));
    bandPassMax.Setup(owner, YString::Literal("Frequency max"), YString::Literal("DBandPassMax"),
                      YTinyString::Literal("<name>Frequency max</name> defines the cut-off frequency for the "
                                           "detector's low pass filter - maximal frequency."));
    // The two help texts are built once because the gate and the compressor share them word for
    // word.
    const YTinyString kneeHelp = YTinyString::Literal("<name>Knee size</name> defines size of the knee.");
    const YTinyString rangeHelp =
        YTinyString::Literal("<name>Range</name> defines size of the interval above the threshold after which the "
                             "original signal ratio is restored.");
    // The last argument is the starting state of the switch: true here, in line with the
    // constructor's default, and false for the compressor below.
    gate.Setup(owner, YString::Literal("Gate"), YString::Literal("DGate"),
               YTinyString::Literal("<name>Gate panel</name> contains the controls of the gate processor."), true,
               true);
    gateThreshold.Setup(owner, YString::Literal("Threshold"), YString::Literal("DGateThreshold"),
                        SharedHelp("D_GateThreshold"));
    gateRatio.Setup(owner, YString::Literal("Ratio"), YString::Literal("DGateRatio"), SharedHelp("D_GateRatio"));
    gateKnee.Setup(owner, YString::Literal("Knee size"), YString::Literal("DGateKnee"), kneeHelp);
    gateRange.Setup(owner, YString::Literal("Range"), YString::Literal("DGateRange"), rangeHelp);
    compressor.Setup(owner, YString::Literal("Compressor"), YString::Literal("DCompressor"),
                     YTinyString::Literal("<name>Processor 2 panel</name> contains parameters of the secondary "
                                          "processor, which can behave like a compressor or expander."),
                     true, false);
    compThreshold.Setup(owner, YString::Literal("Threshold"), YString::Literal("DCompThreshold"),
                        SharedHelp("D_Threshold"));
    comprRatio.Setup(owner, YString::Literal("Ratio"), YString::Literal("DComprRatio"), SharedHelp("D_Ratio"));
    compKnee.Setup(owner, YString::Literal("Knee size"), YString::Literal("DCompKnee"), kneeHelp);
    compRange.Setup(owner, YString::Literal("Range"), YString::Literal("DCompRange"), rangeHelp);

    // The gate and compressor panels stay inside the group (one group preset, one host-name
    // prefix).
    for (YSwitchParameter* head : {&gate, &compressor})
    {
        head->ViewFlags &= uint8_t(~YParameter::kGroupHead);
        head->Colour = kColour;
        head->Style = 1;
    }
    // The element type is spelled out because these parameters belong to different classes, from
    // which the list could not deduce a common pointer type.
    for (YParameter* stage : std::initializer_list<YParameter*>{&gateThreshold, &gateRatio, &gateKnee, &gateRange,
                                                                 &compThreshold, &comprRatio, &compKnee, &compRange})
        stage->Flags |= YParameter::kSmoothed;
    gateRatio.property.origin = 0.0;
    comprRatio.property.origin = 0.0;
    gateRange.property.origin = 0.0;
    compRange.property.origin = 0.0;
    // Dragging a threshold handle moves its parameter: the change is announced as an edit.
    for (YThresholdMarker* marker : {&gateMarker, &compressorMarker})
    {
        // The lambda captures this local pointer by value, since the loop variable is gone by the
        // time a handle is dragged.
        YParameter* parameter = marker->parameter;
        marker->Moved.Subscribe(parameter, [parameter](const YParameterEventPayload&) {
            parameter->NotifyValueChanged(true, false, true);
        });
        marker->displaySetting = 2;
        marker->displayFlag = 0;
    }
    graphReadout = &FormatDynamicsReadout;
    graphOwner = owner;
}

// The stages are packed without gaps: with the gate off, the compressor lands in stages[0] and the
// answer is 1. Entries from the answered count on are left untouched, so callers must not read
// them.
int32_t YReverbDynamics::BuildStages(YDynamicsStage* stages) const noexcept
{
    int32_t count = 0;
    if (gate.IsOn())
    {
        const double threshold = gateThreshold.property.Get();
        const double knee = gateKnee.property.Get();
        YDynamicsStage& stage = stages[count++];
        // The parameters hold amplitudes while the detector works in powers, hence the square: the
        // default gate threshold 0.4 becomes 0.16, and its knee 0.5 becomes 0.25 two lines below.
        stage.threshold = threshold * threshold;
        stage.ratio = RatioOf(gateRatio.property.Get());
        stage.knee = knee * knee;
        stage.range = gateRange.property.Get();
        stage.above = false;
    }
    if (compressor.IsOn())
    {
        const double threshold = compThreshold.property.Get();
        YDynamicsStage& stage = stages[count++];
        stage.threshold = threshold * threshold;
        stage.ratio = RatioOf(comprRatio.property.Get());
        // Compares the squared threshold, so only a parameter value of practically 1.0, the top of
        // its range, removes the knee. Unlike the gate's knee, this one is passed on unsquared.
        stage.knee = std::fabs(stage.threshold - 1.0) < 1e-10 ? 0.0 : compKnee.property.Get();
        stage.range = compRange.property.Get();
        stage.above = true;
    }
    return count;
}

int32_t YReverbDynamics::GetLookAheadSamples(double sampleRate) const noexcept
{
    // The limit is one second of samples or the engine's own maximum, whichever is smaller. At
    // 48000 Hz a look-ahead of 0.005 s gives 240 samples.
    const double longest = std::min(std::floor(sampleRate * kMaxWindowSeconds), double(YDynamicsProcessor::kMaxLookAhead));
    const double lookAheadSamples = std::nearbyint(lookAhead.property.Get() * sampleRate);
    // Raising the limit to at least 0 keeps the clamp's bounds in order when the rate is negative,
    // as a lower bound above the upper one is undefined behaviour.
    return static_cast<int32_t>(std::clamp(lookAheadSamples, 0.0, std::max(longest, 0.0)));
}

bool YReverbDynamics::Configure(double sampleRate, YLockable* parameterLock)
{
    // The look-ahead lines get their room first, so that a line that cannot grow yet leaves the
    // section as it was.
    if (dynamics.IsOn())
    {
        // The same function gives the length applied near the end, so the room made here always
        // fits the delay set there, as long as the parameter does not move in between.
        const int32_t delay = GetLookAheadSamples(sampleRate);
        for (YDynamicsChannel& channel : channelRecords)
            if (!channel.lookAhead.MakeRoom(delay))
                return false;
    }
    // Placed before the test of the section's switch, so the handles follow the gate and
    // compressor switches even while the section is off.
    gateMarker.shown = gate.IsOn();
    compressorMarker.shown = compressor.IsOn();
    active = dynamics.IsOn();
    if (!active)
    {
        // This early exit also has to leave the in-place growth that SetupChannels chose for the
        // set-up; without it the windows would keep that mode with the section off.
        SetWindowGrowth(windowGrowth);
        return true;
    }
    transferCurve.SetLock(parameterLock);

    // Starts from a clean set of values on each call, so nothing from an earlier configuration
    // survives in a field that is not assigned below.
    settings.Reset();
    settings.sampleRate = sampleRate;
    settings.attackSeconds = attack.property.Get();
    settings.releaseSeconds = release.property.Get();
    // Both windows are capped at the length for which SetupChannels asked the detector to keep
    // spares.
    settings.rmsLengthSeconds = std::min(rmsLength.property.Get(), kMaxWindowSeconds);
    settings.peakHoldSeconds = std::min(peakHold.property.Get(), kMaxWindowSeconds);
    // Keeps the mode within 0 to 5, the positions of the name list.
    settings.releaseTimeMode = std::clamp(releaseMode.property.Get(), 0, kReleaseModeCount - 1);
    // A fallback that stands only if the curve rebuild below reports a lowest threshold above 1.
    settings.threshold = 0.3;
    settings.trueHold = true;
    settings.amount = depth.property.Get();
    settings.detectorInputGain = std::exp(gainIn.property.Get() * kDecibelFactor);
    settings.outputGain = std::exp(gainOut.property.Get() * kDecibelFactor);
    settings.gainFactor = 1.0;
    settings.normalization = 0.0;
    settings.invert = false;
    settings.levelMapping = 1;
    settings.useSecondCurve = true;
    processor.bypassed = false;

    // The curves are rebuilt over the points they hold, so that nothing is allocated: the first,
    // the same again as the second, and the display's in amplitudes.
    YDynamicsStage stages[2];
    // With both switches off the count is 0 and the curves are rebuilt from no stages at all,
    // rather than keeping their former shape.
    const int32_t stageCount = BuildStages(stages);
    const double lowest =
        RebuildDynamicsCurve(stages, stageCount, nullptr, settings.firstCurve, 0.0, false, curveRoom);
    if (lowest <= 1.0)
        settings.threshold = lowest;
    RebuildDynamicsCurve(stages, stageCount, nullptr, settings.secondCurve, 0.0, false, curveRoom);
    // The counter is remembered here, restored after the rebuild and the edits of the points, and
    // then increased once. Whatever the rebuild did to it, a watcher of the curve sees one change
    // per configuration.
    const int32_t counter = transferCurve.GetChangeCounter();
    RebuildDynamicsCurve(stages, stageCount, nullptr, transferCurve, 0.0, false, curveRoom);
    for (int32_t i = 0; i < transferCurve.GetPointCount(); ++i)
    {
        YEnvelopePoint* point = transferCurve.GetPoint(i);
        // The stages are in powers but the graph shows amplitudes, so a point at (0.25, 0.25)
        // moves to (0.5, 0.5). The lower limit of 0 keeps a slightly negative coordinate from
        // turning into NaN.
        point->x = std::sqrt(std::max(point->x, 0.0));
        point->y = std::sqrt(std::max(point->y, 0.0));
    }
    transferCurve.SetChangeCounter(counter);
    transferCurve.IncreaseChangeCounter();

    processor.sideChain->enabled = true;
    processor.sideChain->minimumFrequency = bandPassMin.property.Get();
    processor.sideChain->maximumFrequency = bandPassMax.property.Get();
    processor.sideChain->resonance = 0.7071067811865476;
    // Either switch makes the engine listen to the separate source that SelectSource picks. With
    // both off it detects on its own input, even if Process is handed side-chain buffers.
    processor.sideChainSecondaryChannel = sideChain.IsOn() || drySideChain.IsOn();
    processor.lookAheadDelay = GetLookAheadSamples(sampleRate);

    // Comes after the curves, the fallback threshold and the side-chain fields are final, and
    // before the channels are bound, because the binding below relies on the engine's new set-up.
    processor.Setup(settings);
    // The detector windows and the look-ahead change length within the room SetupChannels made.
    for (YDynamicsChannel& channel : channelRecords)
    {
        processor.BindDetectorState(channel.detector);
        channel.lookAhead.ResetLength(processor.lookAheadDelay);
    }
    // Has to be last: the first Configure after SetupChannels sizes the windows in the loop above
    // while growth in place is still allowed, and only then is the lasting mode switched on.
    SetWindowGrowth(windowGrowth);
    return true;
}

// Switches the detector windows and the look-ahead lines together, so that a channel never has one
// growing from spares and the other in place.
void YReverbDynamics::SetWindowGrowth(YStorageGrowth growth) noexcept
{
    for (YDynamicsChannel& channel : channelRecords)
    {
        YDynamicsProcessor::SetDetectorWindowGrowth(channel.detector, growth);
        channel.lookAhead.SetGrowth(growth);
    }
}

void YReverbDynamics::SetupChannels(int32_t channels, double sampleRate, YLockable* parameterLock,
                                    YLockable* criticalSection, bool offline)
{
    channels = std::max(channels, 0);
    channelRecords.SetCount(channels);
    // Only remembered here; the channels themselves are set to grow in place below, and Configure
    // applies this mode once it has sized them.
    windowGrowth = offline ? YStorageGrowth::InPlace : YStorageGrowth::Spares;
    YDynamicsProcessor::KeepDetectorSpares(sampleRate, kMaxWindowSeconds, kMaxWindowSeconds);
    processor.SetSideChainSampleRate(sampleRate);
    processor.processLock = parameterLock;
    // One sample more than the longest delay, since a ring needs a slot for the current sample as
    // well: even a delay of 0 reserves 1 below. At 44100 Hz this is 44101, unless the engine's
    // maximum is lower.
    const int32_t lookAheadRoom =
        int32_t(std::min(std::ceil(std::max(sampleRate, 0.0) * kMaxWindowSeconds), double(YDynamicsProcessor::kMaxLookAhead))) + 1;
    YDelayLine::KeepSparesFor(lookAheadRoom);
    for (YDynamicsChannel& channel : channelRecords)
    {
        // Buffers for the largest block, then the windows and look-ahead emptied.
        processor.InitChannelState(channel);
        // The windows and the look-ahead are sized for the current settings by the Configure
        // that follows the set-up (growing in place there); afterwards from the process's
        // spares, or in place offline.
        YDynamicsProcessor::SetDetectorWindowGrowth(channel.detector, YStorageGrowth::InPlace);
        channel.lookAhead.SetGrowth(YStorageGrowth::InPlace);
        // The ring of a line without delay, so that switching the section on takes no spare.
        channel.lookAhead.Reserve(1);
        processor.ResetDetectorState(channel.detector);
        processor.sideChain->ResetState(channel.sideChain);
        channel.lookAhead.Empty();
    }
    // Room for the curves Configure rebuilds and for the evaluators that read them. The attack
    // and release shape evaluators get none: Configure keeps the engine's attack and release
    // laws at their fixed defaults, so no drawn shape is ever evaluated.
    curveRoom.Reserve(kCurvePointRoom);
    settings.firstCurve.Reserve(kCurvePointRoom);
    settings.secondCurve.Reserve(kCurvePointRoom);
    for (YEnvelopeEvaluator& evaluator : processor.transfer)
        evaluator.Reserve(kCurvePointRoom);
    transferCurve.Reserve(kCurvePointRoom);
    // This is the lock Process tries before each offer, so both calls need to be given the same
    // critical section.
    meters.lock = criticalSection;
    meters.Setup(channels, sampleRate);
    meters.Reset();
}

// The dry signal wins over a connected side-chain, and the section's own input is the last resort.
// The side buffers are never picked unless hasSideChain is set, so they may be absent otherwise.
float* const* YReverbDynamics::SelectSource(float* const* dry, float* const* in, float* const* side,
                                            bool hasSideChain) const noexcept
{
    if (drySideChain.IsOn())
        return dry;
    if (hasSideChain)
        return side;
    return in;
}

void YReverbDynamics::Process(float* const* dry, float* const* in, float* const* side, float* const* out,
                              int32_t count, int32_t channels, bool hasSideChain,
                              YLockable* criticalSection) noexcept
{
    // Limits the block to the channels SetupChannels made records for; before the first set-up
    // that is none, and the block is left as it is. The active flag is not tested here, so that
    // decision lies with the caller.
    channels = std::min(channels, channelRecords.Count());
    if (channels <= 0 || count <= 0)
        return;
    {
        // A meters object whose lock is busy skips the offers of this block.
        YTriedLock lock(criticalSection);
        if (lock.IsHeld())
        {
            // The input is offered before the engine runs because in and out may be the same
            // buffers, which would then already hold the processed signal.
            inputItem.Offer(in, count, channels);
            if (hasSideChain)
                sideChainItem.Offer(side, count, channels);
        }
    }
    // The lock's scope has ended by now, so the critical section is not held while the engine
    // works.
    float* const* source = SelectSource(dry, in, side, hasSideChain);
    processor.Process(in, out, source, count, channels, channelRecords.Data(), false);
    // Record 0 exists here because the channel count was found to be at least 1. A NaN or infinite
    // envelope is stored as -1, which the graph reads as no level.
    const double level = YDetectorStateFields::Envelope(channelRecords[0].detector);
    shownDetectorLevel.store(std::isfinite(level) ? level : -1.0, std::memory_order_relaxed);
    // A second, separate attempt: the lock may be busy now although the input was offered, and
    // then only the output meter misses this block.
    YTriedLock lock(criticalSection);
    if (lock.IsHeld())
        outputItem.Offer(out, count, channels);
}

} // namespace corvale

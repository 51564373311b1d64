/*
 * Turns the dynamics parameters into the settings, curve and per-channel state that the processor
 * runs on. A parameter change or graph edit asks for a deferred set-up, and ApplySettings then
 * does the whole translation in one pass: it builds or copies the curve, fills the settings and
 * hands them to the processor, after which ProcessBasicPlugin only passes buffers on. Levels and
 * thresholds are entered on an amplitude scale but squared for the curve, while the graph shows
 * the square roots. Curve points circulate between the envelopes and a pool filled in
 * SetupProcessing, so that later set-ups can do without the heap. The graph envelope is shared
 * with the editor under the parameter lock.
 */
#include "processors/effects/YDynamics.h"

#include "core/maps/YHashedName.h"
#include "core/maps/YNameIndex.h"
#include "core/values/YValueText.h"
#include "dsp/dynamics/YDynamicsCurve.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "platform/BlockCode.h"
#include "plugin/YPluginConfiguration.h"
#include "plugin/YSleepInputs.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvale
{

namespace
{

// Tolerance for comparing doubles that came through parameter scaling, such as a link of exactly
// 1, and for treating two curve points as one.
constexpr double kEpsilon = 1e-10;
constexpr uint32_t kDetectionColour = 0xFF007F7D;
constexpr uint32_t kSideChainColour = 0xFF007F1B;

// The position in this table is the shape number, and the texts are what StoreShape writes, so
// reordering changes the meaning of the numbers and renaming makes stored settings unreadable.
constexpr const char* kShapeNames[YDynamics::kShapeCount] = {"Slowest", "Slow",    "Medium", "Fast",
                                                             "Fastest", "Extreme", "Custom", "Custom (logarithmic)"};
// The reverse of the table, from text to shape number, with a negative result for a name that is
// not in it.
constinit const YNameIndex<YDynamics::kShapeCount> kShapeIndex(kShapeNames);
constexpr const char* kModeNames[] = {"Linear", "Squared", "Logarithmic"};
constexpr const char* kReleaseModeNames[] = {"Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto"};

// Help texts are literals: the parameters view them in place instead of copying them.
YTinyString Help(const char* literal) { return YTinyString::Literal(literal); }

// Computes 10^(decibels / 20) by way of the natural exponent: 0 dB gives 1, 20 dB gives 10 and -20
// dB gives 0.1.
double DecibelsToFactor(double decibels) { return std::exp(decibels * std::log(10.0) / 20.0); }

// Sets range and default on the property before Setup registers the parameter. The mark set last
// matters because the audio code does not read the parameter itself: a new value takes effect only
// when ApplySettings runs again.
template <typename Parameter>
void DefineNumber(YProcessorModule& owner, Parameter& parameter, const char* name, const char* shortName,
                  double minimum, double maximum, double defaultValue, const char* description)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(defaultValue);
    parameter.Setup(&owner, YString(name), YString(shortName), Help(description));
    YProcessorModule::SetRequestsSetup(parameter, true);
}

// The header argument separates the main panels from the collapsible-style ones passed false, and
// on is the starting state. Panels are marked for a set-up too, since ApplySettings decides from
// them which stages run.
void DefineSwitch(YProcessorModule& owner, YSwitchParameter& panel, const char* name, const char* shortName,
                  bool header, bool on, const char* description)
{
    panel.Setup(&owner, YString(name), YString(shortName), Help(description), header, on);
    YProcessorModule::SetRequestsSetup(panel, true);
}

// Toggles defined here start off.
void DefineToggle(YProcessorModule& owner, YToggleParameter& toggle, const char* name, const char* shortName,
                  const char* description)
{
    toggle.Setup(&owner, YString(name), YString(shortName), Help(description), false, 0, 0);
    YProcessorModule::SetRequestsSetup(toggle, true);
}

// Compares without regard to case, so product names match however the record spells them.
bool SameName(const YString& name, const char* other)
{
    return CompareNoCase(YTextRef(name), YTextRef(other)) == 0;
}

// Stores or loads a switch written as the 8-bit 1 only when on; a missing attribute loads off.
void StoreSwitch(YStoreContext& context, const char* key, bool& value)
{
    // Storing writes nothing for an off switch, so loading has to read a missing attribute as off
    // and not keep the variable's value. Otherwise a switch that starts on, like trueHold, could
    // never be restored as off.
    YXMLNode* node = context.node;
    if (context.IsStoring())
    {
        if (value)
            node->SetAttribute(YHashedName(key), YVariant(int8_t(1)));
        return;
    }
    const YVariant* stored = FindStoredValue(node, key);
    value = stored != nullptr && stored->GetBool();
}

// Stores or loads a shape by name, unwritten at its default; an empty or unknown name loads Fast.
void StoreShape(YStoreContext& context, const char* key, int32_t& shape, int32_t unwritten)
{
    YXMLNode* node = context.node;
    if (context.IsStoring())
    {
        if (shape != unwritten)
            node->SetAttribute(YHashedName(key), YVariant(YString(YDynamics::GetShapeName(shape))));
        return;
    }
    const YVariant* stored = FindStoredValue(node, key);
    if (stored == nullptr)
    {
        shape = unwritten;
        return;
    }
    // The two fallbacks differ: a missing attribute gave the caller's unwritten shape above, while
    // a text that is present but not in the table gives Fast.
    const int32_t found = kShapeIndex.Find(stored->GetString());
    shape = found >= 0 ? found : YDynamics::kShapeFast;
}

// Parameter numbers the parameter layer keeps for the editor and hosts.
constexpr uint32_t kInvertNumber = 110600;
constexpr uint32_t kSideChainGainNumber = 110000;

// Only ever raises the number, so a higher one set elsewhere survives and repeated calls change
// nothing.
void KeepNumber(YParameter& parameter, uint32_t number) { parameter.AddNumber = std::max(parameter.AddNumber, number); }

// Appends a compound parameter object to a definer list once.
void AddDefiner(YArray<YParameterDefiner*>& definers, YParameterDefiner* definer)
{
    for (YParameterDefiner* present : definers)
        if (present == definer)
            return;
    definers.Add(definer);
}

// Whether an attack or release shape is drawn (custom, linear or logarithmic): only those
// evaluate a curve.
bool IsCustomShape(int32_t shape) noexcept
{
    // Relies on the drawn shapes standing last in the numbering: everything from kShapeCustom
    // upwards has a curve of its own.
    return shape >= YDynamics::kShapeCustom;
}

} // namespace

// Takes a graph position, which DrawGraph puts on the square-root scale, and squares both
// coordinates back to curve levels before formatting. A cursor at x = 0.5 is formatted from 0.25.
YString FormatDynamicsReadout(double x, double y)
{
    YString text("In : ");
    text.Append(FormatDecibels(x * x));
    text.Append(YString("\nOut : "));
    text.Append(FormatDecibels(y * y));
    return text;
}

YDynamics::YDynamics(const YPluginCreateInfo& record) : YProcessorModule(record), productName(record.productName)
{
    // Preliminary ranges; DefineParameters sets the final ones.
    for (YDecibelParameter* gain : {&inputGain, &outputGain, &tempGain, &sideChainGain, &gateSize})
        gain->property.SetRange(-24.0, 24.0);
    minimalFrequency.property.SetRange(20.0, 20000.0);
    maximalFrequency.property.SetRange(20.0, 20000.0);
    maximalFrequency.property.SetDefault(20000.0);
    mode.property.SetOptions(kModeNames, 3);
    mode.property.Write(1);
    releaseMode.property.SetOptions(kReleaseModeNames, 6);
    releaseMode.property.Write(0);
    rmsLength.property.endText = YTinyString::Literal("Peak");
    graphEnvelope.Reset(0.0, 1.0);
    SetPluginType(YString::Literal("YDynamics"), YString::Literal("Dynamics"));
    // Main input and the secondary (side-chain) input.
    SetInputBusCount(2);
}

// An index outside the table gives an empty text instead of a read past its end.
const char* YDynamics::GetShapeName(int32_t shape) noexcept
{
    return shape >= 0 && shape < kShapeCount ? kShapeNames[shape] : "";
}

// Maps the ratio parameter, which runs from -1 to 20, to the ratio the curve builder uses. Values
// from 1 upwards pass unchanged; below 1 the result is 1 / (2 - r), so 0 gives 0.5 and -1 gives
// one third. Both branches meet at 1, so the control has no jump there.
double YDynamics::GetStageRatio(double r) noexcept
{
    // Tested before the ordinary ratios, because the branch below could otherwise return the
    // marker value as if it were a real ratio.
    if (std::fabs(r - kInfiniteRatioParameter) < kEpsilon)
        return kInfiniteRatio;
    if (r + kEpsilon >= 1.0)
        return r;
    // With r below 1 the divisor is above 1, so this never divides by zero.
    return 1.0 / (2.0 - r);
}

void YDynamics::DefineParameters()
{
    YProcessorModule::DefineParameters();
    DefineDynamicsParameters(true);
}

// Sets the starting state, wires the graph envelope and the side chain, then defines the
// parameters. The flag decides whether the side-chain equaliser bands may be offered as
// parameters; the feature switch must allow it as well.
void YDynamics::DefineDynamicsParameters(bool sideChainBandParameters)
{
    expander[0] = expander[1] = false;
    customShapeEnabled = false;
    doNotLimitAbove0dB = false;
    trueHold = true;
    attackShape = releaseShape = kShapeFast;
    // Both events lead to the same handler, so a change of the points and an edit in progress each
    // ask for a fresh set-up.
    graphEnvelope.changeEvent.Subscribe(this, &YDynamics::OnCustomShapeChanged);
    graphEnvelope.editEvent.Subscribe(this, &YDynamics::OnCustomShapeChanged);
    // The envelope and the processor share the module's parameter lock, so holding that one lock
    // in ApplySettings covers the drawn points as well as the settings.
    graphEnvelope.SetLock(&GetParameterLock());
    processor.processLock = &GetParameterLock();
    // The configuration's "ACM" makes the optional parameters automatable.
    const bool automatable = YPluginConfiguration::IsACMOn();
    if ((options.featureSwitches.dynamicsAutomateCustomShape & 1) != 0)
    {
        customShapePoints.versionNumber = kCustomShapeNumber;
        customShapePoints.automatable = automatable ? 1 : 0;
        // Edits through the point parameters publish the points to the copy that the deferred
        // set-up reads.
        graphEnvelope.flags &= uint8_t(~YEnvelope::kOwnerFlag8);
        customShapePoints.Attach(this, &graphEnvelope, YString::Literal("Custom shape"));
        AddDefiner(featureDefiners, &customShapePoints);
    }
    if (sideChainBandParameters && (options.featureSwitches.dynamicsAutomateEq & 1) != 0)
    {
        // The band parameters are made by the side chain's set-up below with this tag and flag.
        YBandParameterSet& bands = processor.sideChain->equalizer.bandParameters;
        bands.Tag = std::max(bands.Tag, kSideChainBandNumber);
        bands.Automatable = automatable;
        AddDefiner(featureDefiners, &bands);
    }
    // Has to follow the block above, because the band parameters are created in here and take the
    // tag and automation flag that are set by then.
    processor.InitSideChain(this);
    ResetCustomShape();

    DefineSwitch(*this, generalPanel, "General parameters", "General", true, false,
                 "<name>General parameters panel</name> contains the parameters related to dynamic processing.");
    DefineNumber(*this, inputGain, "Input gain", "gain", -24.0, 24.0, 0.0,
                 "<name>Input gain</name> defines gain applied to the incoming signal. If you set ratio to 1:1 and "
                 "custom shape is disabled, then the plugin works simply as a fast gain processor.");
    inputGain.HostName = YTinyString::Literal("Input");
    DefineNumber(*this, outputGain, "Output gain", "outputgain", -24.0, 24.0, 0.0,
                 "<name>Output gain</name> defines the gain applied to the output signal. If you set ratio to 1:1 "
                 "and custom shape is disabled, then the plugin works simply as a fast gain processor.");
    outputGain.HostName = YTinyString::Literal("Output");
    DefineNumber(*this, tempGain, "Temp gain", "subgain", -24.0, 24.0, 0.0,
                 "<name>Temp gain</name> raises the level before the processing and takes it back after it.");
    DefineNumber(*this, dryWet, "Dry/Wet", "depth", 0.0, 1.0, 1.0,
                 "<name>Dry/Wet</name> defines the ratio between the dry and the processed signal.");
    mode.Setup(this, YString("Mode"), YString("ShapeMode"),
               Help("<name>Mode</name> defines the scale on which the level is detected and shaped."), 1);
    SetRequestsSetup(mode, true);
    DefineNumber(*this, maximize, "Maximize", "Maximize", 0.0, 1.0, 0.0,
                 "<name>Maximize</name> controls the automatic output gain according to current processing shape. In "
                 "most cases it is better to use the AGC feature and let the processor set the output gain "
                 "automatically.");
    DefineToggle(*this, invert, "Invert", "",
                 "<name>Invert</name> reverts the polarity of the compressed signal, so the <reference>Dry/Wet"
                 "</reference> can then be used to invert the transfer shape. It can be used to convert a gate into a "
                 "ducker for example, dry/wet can then serve as amount of ducking.");
    KeepNumber(invert, kInvertNumber);
    DefineNumber(*this, linkChannels, "Link channels", "LinkChannels", 0.0, 1.0, 1.0,
                 "<name>Link channels</name> defines how much the channels share one detected level.");

    DefineSwitch(*this, detectionPanel, "Dynamic detection", "Detector", true, false,
                 "<name>Dynamic detection panel</name> contains the parameters defining how the plugin determines "
                 "the level of the source signal.");
    detectionPanel.Colour = kDetectionColour;
    DefineNumber(*this, attack, "Attack", "", 0.0, 1.0, 0.01,
                 "<name>Attack</name> defines how fast the detector follows a rising level.");
    DefineNumber(*this, release, "Release", "", 0.001, 5.0, 0.1,
                 "<name>Release</name> defines how fast the detector follows a falling level.");
    releaseMode.Setup(this, YString("Release mode"), YString("ReleaseMode"),
                      Help("<name>Release mode</name> selects how the release time is found."), 0);
    SetRequestsSetup(releaseMode, true);
    DefineNumber(*this, autoSpeed, "Auto speed", "Speed", 0.001, 10.0, 1.0,
                 "<name>Auto speed</name> defines how fast the automatic release adapts.");
    DefineNumber(*this, peakHold, "Peak hold", "PeakHold", 0.0, 1.0, 0.0,
                 "<name>Peak hold</name> defines how long a detected peak is held.");
    DefineNumber(*this, rmsLength, "RMS length", "RMSLength", 0.0, 0.1, 0.001,
                 "<name>RMS length</name> defines the window of the level averaging; none detects peaks.");
    DefineNumber(*this, lookAhead, "Look-ahead", "LookAhead", 0.0, 1.0, 0.0,
                 "<name>Look-ahead</name> delays the signal so that the detector sees it in advance.");
    RaiseActivityOnChange(lookAhead);

    // The product named YDynamicsMB gets no side-chain parameters of its own. ApplySettings checks
    // sideChainDefined and secondaryDefined before it reads the matching parameters, so the two
    // flags must stay in step with what is defined here.
    sideChainDefined = !SameName(productName, "YDynamicsMB");
    secondaryDefined = false;
    if (sideChainDefined)
    {
        DefineSwitch(*this, sideChainPanel, "Side-chain", "SideChain", false, false,
                     "<name>Side-chain panel</name> filters the signal that drives the detector.");
        sideChainPanel.Colour = kSideChainColour;
        DefineNumber(*this, minimalFrequency, "Minimal", "sidechainhighpass", 20.0, 20000.0, 20.0,
                     "<name>Minimal frequency</name> defines the side-chain cut-off frequency for the high pass filter "
                     "- minimal frequency.");
        minimalFrequency.HostName = YTinyString::Literal("Min freq");
        DefineNumber(*this, maximalFrequency, "Maximal", "sidechainlowpass", 20.0, 20000.0, 20000.0,
                     "<name>Maximal frequency</name> defines the side-chain cut-off frequency for the low pass filter "
                     "- maximal frequency.");
        maximalFrequency.HostName = YTinyString::Literal("Max freq");
        DefineNumber(*this, resonance, "Resonance", "resonance", 0.0, 1.0, 0.5,
                     "<name>Resonance</name> defines the resonance of side-chain lowpass filter. Higher resonance "
                     "makes the filter response steeper, therefore removes more of the frequency content outside of "
                     "desired range. The resonance of the high-pass (bottom of the frequency range) filter is kept to "
                     "0.5 for convenience.");
        // The secondary input parameters exist only with a second input bus. The constructor asks
        // for two, but the count is read again here because it may have been changed since.
        secondaryDefined = GetInputBusCount() >= 2;
        if (secondaryDefined)
        {
            DefineNumber(*this, sideChainGain, "Side-chain gain", "sidechaingain", -24.0, 24.0, 0.0,
                         "<name>Side-chain gain</name> defines gain applied to the metering signal, whether it is "
                         "prefiltered or not, and whichever input channel it comes from.");
            DefineToggle(*this, useSecondaryInput, "Use secondary input channel", "usesecondarychannel",
                         "<name>Use side-chain input</name> enables the secondary input channel to be used for the "
                         "level detector. If you want to drive the processor with a signal other than the main input, "
                         "you need to route it to the plugin and enable this switch. If disabled the first channel is "
                         "used as an audio input and its filtered version as the side-chain.");
            useSecondaryInput.HostName = YTinyString::Literal("Use side-chain input");
            KeepNumber(sideChainGain, kSideChainGainNumber);
        }
    }

    DefineSwitch(*this, gatePanel, "Gate", "", false, false,
                 "<name>Gate panel</name> contains parameters for the noise-gate.");
    DefineNumber(*this, gateThreshold, "Threshold", "gatethreshold", 0.01, 1.0, 0.2,
                 "<name>Threshold</name> defines the level below which the gate closes.");
    DefineNumber(*this, gateSize, "Size", "gatesize", 0.0, 24.0, 6.0,
                 "<name>Size</name> defines size of the interval between the gate threshold and point when the "
                 "output signal level reaches zero.");
    DefineNumber(*this, gateKnee, "Knee", "gateknee", 0.0, 1.0, 0.25,
                 "<name>Knee</name> defines the size of the smoothing knee.");
    DefineNumber(*this, gateBottom, "Bottom", "gatebottom", 0.0, 0.01, 0.0,
                 "<name>Bottom</name> defines the volume reached when the gate is fully closed, hence the Threshold "
                 "minus Size. In most cases you can leave this set to <value>silence</value>.");

    const char* const panelNames[2] = {"Processor 1", "Processor 2"};
    const char* const panelKeys[2] = {"Processor1", "Processor2"};
    const char* const thresholdKeys[2] = {"threshold1", "threshold2"};
    const char* const ratioKeys[2] = {"ratio1", "ratio2"};
    const char* const kneeKeys[2] = {"kneesize1", "kneesize2"};
    const char* const rangeKeys[2] = {"range1", "range2"};
    const char* const panelHelp[2] = {
        "<name>Processor 1 panel</name> contains parameters of the primary processor, which can behave like a "
        "compressor or expander.",
        "<name>Processor 2 panel</name> contains parameters of the secondary processor, which can behave like a "
        "compressor or expander."};
    // Both stages use the same display names, so only the keys tell them apart. The keys "ratio1"
    // and "Processor1" are also named in the YDynamicsMB constructor and must be changed together
    // with it.
    for (int32_t k = 0; k < 2; ++k)
    {
        // Processor 1 starts on and Processor 2 off. With its default ratio of 1 the first stage
        // leaves levels as they are until the user moves it.
        DefineSwitch(*this, stagePanel[k], panelNames[k], panelKeys[k], false, k == 0, panelHelp[k]);
        DefineNumber(*this, threshold[k], "Threshold", thresholdKeys[k], 0.01, 1.0, k == 0 ? 0.5 : 0.25,
                     "<name>Threshold</name> defines the level at which the processor starts to work.");
        DefineNumber(*this, ratio[k], "Ratio", ratioKeys[k], -1.0, 20.0, 1.0,
                     "<name>Ratio</name> defines the ratio of the processor; below 1 : 1 it expands.");
        DefineNumber(*this, kneeSize[k], "Knee size", kneeKeys[k], 0.0, 1.0, 0.25,
                     "<name>Knee size</name> defines size of the knee.");
        DefineNumber(*this, range[k], "Range", rangeKeys[k], 1.0, 96.0, 96.0,
                     "<name>Range</name> defines size of the interval above the threshold after which the original "
                     "signal ratio is restored.");
    }
    // The compact products mark the second stage for the editor.
    if (SameName(productName, "YPrismgateMini") || SameName(productName, "YDynamicsMB"))
    {
        for (YParameter* parameter : std::initializer_list<YParameter*>{&stagePanel[1], &threshold[1], &ratio[1],
                                                                       &kneeSize[1], &range[1]})
            parameter->ExtraFlags |= 0x01;
    }
}

// Applies nothing itself; the new points reach the processing when the deferred set-up calls
// ApplySettings.
void YDynamics::OnCustomShapeChanged(const YEnvelopeEventPayload&)
{
    RequestDeferredSetup();
}

// Throws away the drawn points and starts again from the envelope's default over 0 to 1. Also used
// by StoreDynamicsState when the graph has too few points to form a curve.
void YDynamics::ResetCustomShape()
{
    // ApplySettings reads and rewrites these points under the same lock, so it cannot meet the
    // list while it is half cleared.
    YScopedLock hold(GetParameterLock());
    graphEnvelope.GetPoints().Clear();
    graphEnvelope.IncreaseChangeCounter();
    graphReadout = &FormatDynamicsReadout;
    graphEnvelope.Reset(0.0, 1.0);
}

// Prepares memory first, then the channel states, then applies the settings, in that order:
// ApplySettings takes points from the pool, fills the reserved curves and sizes the lines of
// channels that must already exist. Reserves only grow here, so a repeated set-up keeps what it
// has.
void YDynamics::SetupProcessing()
{
    YProcessorModule::SetupProcessing();
    const double rate = GetProcessingSampleRate();
    // The upper bound also protects ProcessBasicPlugin, whose array of key pointers has
    // kMaxChannels entries.
    const int32_t count = std::clamp(GetChannelCount(), 0, YDynamicsProcessor::kMaxChannels);
    processor.maximumBlock = std::max(GetMaxBlockSize(), 1);
    processor.SetSideChainSampleRate(rate);
    // Everything the deferred set-up may need on the audio thread: curve points and their
    // evaluators and the curve builder's lists; the detector windows and look-ahead lines are
    // sized for the current settings and grow later from the process's spares (in place
    // offline).
    if (pointPool.Capacity() < 4 * kCurvePointRoom)
        pointPool.SetCapacity(4 * kCurvePointRoom);
    // Three rooms of points match the three envelopes fed from the pool: the first curve, the
    // second curve and the graph. The fourth room of capacity lets RecyclePoints take in points
    // the pool did not make, such as those of a loaded graph, before it has to delete any. A later
    // set-up only tops the pool up.
    while (pointPool.Count() < 3 * kCurvePointRoom)
        pointPool.Add(new YEnvelopePoint());
    settings.firstCurve.Reserve(kCurvePointRoom);
    settings.secondCurve.Reserve(kCurvePointRoom);
    // Taking the larger of old and new capacity keeps a repeated set-up from shrinking the lists.
    breakpoints.SetCapacity(std::max(breakpoints.Capacity(), kBuiltCurvePointRoom));
    curvePoints.SetCapacity(std::max(curvePoints.Capacity(), kBuiltCurvePointRoom));
    // The module hands the processor one curve (settings.useSecondCurve stays off), so the second
    // evaluator is never prepared. The graph's and the maximize evaluators read only built
    // curves, which fit the builder's lists. The evaluators of the processing are reserved for
    // what the settings reach: the transfer curve for a drawn shape only while it is on (else a
    // built curve), the attack and release shapes only in their custom modes. Those settings
    // change by a load, which a set-up follows; the default shapes fit inside the evaluators.
    processor.transfer[0].Reserve(customShapeEnabled ? kCurvePointRoom : kBuiltCurvePointRoom);
    graphEvaluator.Reserve(kBuiltCurvePointRoom);
    curveEvaluator.Reserve(kBuiltCurvePointRoom);
    if (IsCustomShape(attackShape))
        processor.attackShapeEvaluator.Reserve(kCurvePointRoom);
    if (IsCustomShape(releaseShape))
        processor.releaseShapeEvaluator.Reserve(kCurvePointRoom);
    {
        YScopedLock hold(GetParameterLock());
        graphEnvelope.Reserve(kCurvePointRoom);
    }
    // The count must be set before ApplySettings, which walks this array to size the look-ahead
    // lines and bind the detectors.
    channels.SetCount(count);
    YDynamicsProcessor::KeepDetectorSpares(rate, kMaxRMSSeconds, kMaxPeakHoldSeconds);
    YDelayLine::KeepSparesFor(int32_t(std::ceil(rate * kMaxLookAheadSeconds)) + 1);
    for (int32_t c = 0; c < count; ++c)
    {
        YDynamicsChannel& channel = channels[c];
        // Sizes the channel's block buffers and side-chain state for the largest block.
        processor.InitChannelState(channel);
        // Sized for the current times by ApplySettings below, growing in place here; afterwards
        // from the process's spares, or in place offline.
        YDynamicsProcessor::SetDetectorWindowGrowth(channel.detector, YStorageGrowth::InPlace);
        channel.lookAhead.SetGrowth(YStorageGrowth::InPlace);
        // The ring of a line without delay, so that switching a stage on takes no spare.
        channel.lookAhead.Reserve(1);
        processor.ResetDetectorState(channel.detector);
        processor.sideChain->ResetState(channel.sideChain);
        channel.lookAhead.Empty();
    }
    ApplySettings(rate, rate);
    const YStorageGrowth later = IsRenderingOffline() ? YStorageGrowth::InPlace : YStorageGrowth::Spares;
    // Has to come after ApplySettings. Switched earlier, the first sizing of windows and lines
    // would already draw on the spares instead of allocating here.
    for (int32_t c = 0; c < count; ++c)
    {
        YDynamicsProcessor::SetDetectorWindowGrowth(channels[c].detector, later);
        channels[c].lookAhead.SetGrowth(later);
    }
}

// Converts the look-ahead time to whole samples, rounded to the nearest: 10 ms at 44100 Hz gives
// 441. ApplySettings uses it both to make room and to set the delay, so the room made always
// follows the same limits as the delay.
int32_t YDynamics::GetLookAheadSamples(double lookAheadRate) const noexcept
{
    // The limit is the shorter of the longest time and the processor's own sample maximum. Raising
    // it to at least 0 in the clamp below keeps the bounds in order even for a negative rate.
    const double longest = std::min(lookAheadRate * kMaxLookAheadSeconds, double(YDynamicsProcessor::kMaxLookAhead));
    const double samples = std::round(lookAheadRate * lookAhead.GetAppliedValue());
    return int32_t(std::clamp(samples, 0.0, std::max(longest, 0.0)));
}

CORVALE_BLOCK_CODE void YDynamics::RunDeferredSetup()
{
    // Catches changes of the drawn shape that moved the envelope's counter without a request, and
    // asks before the base class call so that the request is already pending there. With the
    // custom shape off the graph is only a picture that ApplySettings redraws, so its counter is
    // ignored.
    if (customShapeEnabled && graphEnvelope.GetChangeCounter() != appliedShapeCounter)
        RequestDeferredSetup();
    YProcessorModule::RunDeferredSetup();
}

void YDynamics::DeferredSetup()
{
    // A false result means a delay line could not grow yet or the lock was taken. The request is
    // made again and the processor goes on with its previous settings until a later attempt
    // succeeds.
    if (!ApplySettings(GetProcessingSampleRate(), GetProcessingSampleRate()))
    {
        RequestDeferredSetup();
        return;
    }
    // The side-chain bus is in use only while the secondary input drives the detector.
    if (GetInputBusCount() == 2)
        SetActiveInputBusCount(UsesSecondaryInput() ? 2 : 1);
    // Published only after the settings were applied; a failed attempt returned above and leaves
    // the previous answer standing.
    graphEditable.store(customShapeEnabled, std::memory_order_relaxed);
}

// Moves ownership of the envelope's points to the pool. Points are added only while there is
// capacity, so the pool never reallocates here; whatever does not fit is deleted.
void YDynamics::RecyclePoints(YEnvelope& envelope) noexcept
{
    YObjectArray<YEnvelopePoint, 8>& points = envelope.GetPoints();
    for (YEnvelopePoint* point : points)
    {
        if (pointPool.Count() < pointPool.Capacity())
            pointPool.Add(point);
        else
            delete point;
    }
    // By now each point belongs to the pool or is gone, so the list must drop its pointers without
    // deleting what they point to.
    points.Clear(true, false);
}

// Hands out a point that the caller then owns, normally by passing it to AddPoint. A pooled point
// is overwritten as a whole, so no flags from its former envelope survive. Only an empty pool
// leads to the heap.
YEnvelopePoint* YDynamics::TakePoint(double x, double y, double c)
{
    YEnvelopePoint* point = nullptr;
    if (pointPool.Count() > 0)
    {
        point = pointPool[pointPool.Count() - 1];
        // Taking the last entry avoids shifting the others; the entry must leave the pool without
        // being deleted, as the caller receives it.
        pointPool.RemoveAt(pointPool.Count() - 1, true);
        *point = YEnvelopePoint(x, y, c);
    }
    else
        point = new YEnvelopePoint(x, y, c);
    return point;
}

// Replaces the target's points and bounds with copies of the source's. The target is emptied
// first, so the two must be different envelopes: copied onto itself, an envelope would lose its
// points. The cast is needed only to reach the list, which is read and not changed.
void YDynamics::CopyPoints(YEnvelope& target, const YEnvelope& source)
{
    RecyclePoints(target);
    YObjectArray<YEnvelopePoint, 8>& points = const_cast<YEnvelope&>(source).GetPoints();
    for (const YEnvelopePoint* point : points)
    {
        // The coordinates given here are placeholders; the assignment that follows copies the
        // whole point, flags and curvature included.
        YEnvelopePoint* copy = TakePoint(0.0, 0.0, 0.0);
        *copy = *point;
        target.AddPoint(copy);
    }
    target.minX = source.minX;
    target.maxX = source.maxX;
    target.minY = source.minY;
    target.maxY = source.maxY;
    target.IncreaseChangeCounter();
}

// Makes the envelope a straight line from 0 at its left bound to 1 at its right, with the ends
// fixed horizontally. ApplySettings shows this on the graph when no stage is on.
void YDynamics::ResetLine(YEnvelope& envelope)
{
    RecyclePoints(envelope);
    const double ends[2][2] = {{envelope.minX, 0.0}, {envelope.maxX, 1.0}};
    for (const auto& end : ends)
    {
        YEnvelopePoint* point = envelope.AddPoint(TakePoint(end[0], end[1], 0.0));
        point->flags = YEnvelopePoint::kDefaultFlags | YEnvelopePoint::kLockedX;
    }
    envelope.RefreshSnapshot();
    envelope.IncreaseChangeCounter();
}

// Builds the transfer curve of the active stages and the optional gate (null when off) in squared
// levels. The points are an origin at (0, 0) followed by those worked out from the breakpoints,
// sorted and freed of duplicates. Returns the value from the breakpoint builder, which
// ApplySettings takes as the threshold when it is at most 1.
double YDynamics::BuildCurve(const YDynamicsStage* stages, int32_t stageCount, const YDynamicsOutputStage* gate,
                             YEnvelope& target)
{
    RecyclePoints(target);
    YEnvelopePoint* origin = target.AddPoint(TakePoint(0.0, 0.0, 0.0));
    // The origin starts without locks; the horizontal lock is set further down on whichever points
    // end up first and last after sorting.
    origin->flags &= ~uint8_t(YEnvelopePoint::kLockedX | YEnvelopePoint::kLockedY);
    const double smallest = BuildDynamicsBreakpoints(stages, stageCount, gate, 0.0, breakpoints);
    curvePoints.Clear(false, false);
    AppendDynamicsCurvePoints(breakpoints, doNotLimitAbove0dB, curvePoints);
    for (const YDynamicsCurvePoint& p : curvePoints)
    {
        YEnvelopePoint* point = target.AddPoint(TakePoint(p.x, p.y, p.knee));
        point->cx = p.knee;
    }
    // The duplicate search below compares neighbours only, so it depends on this order.
    target.SortPoints();
    // Coincident points go back to the pool.
    YObjectArray<YEnvelopePoint, 8>& points = target.GetPoints();
    // The index moves on only when nothing was removed, because a removal shifts the next point
    // into place i. With (0, 0), (0, 0), (0.25, 0.25) the second point goes and (0.25, 0.25) is
    // then compared with the origin and kept. Points with equal x but different y stay, which
    // preserves a vertical step.
    for (int32_t i = 1; i < points.Count();)
    {
        if (std::fabs(points[i]->x - points[i - 1]->x) <= kEpsilon &&
            std::fabs(points[i]->y - points[i - 1]->y) <= kEpsilon)
        {
            YEnvelopePoint* point = points[i];
            points.RemoveAt(i, true);
            if (pointPool.Count() < pointPool.Capacity())
                pointPool.Add(point);
            else
                delete point;
        }
        else
            ++i;
    }
    const int32_t count = target.GetPointCount();
    if (count > 0)
    {
        target.GetPoint(0)->flags |= YEnvelopePoint::kLockedX;
        target.GetPoint(count - 1)->flags |= YEnvelopePoint::kLockedX;
    }
    target.IncreaseChangeCounter();
    return smallest;
}

// Replaces the graph's points with the built curve on the amplitude scale. It must be called with
// the parameter lock held, and only while the custom shape is off, since it overwrites what the
// user has drawn.
void YDynamics::DrawGraph()
{
    CopyPoints(graphEnvelope, settings.firstCurve);
    graphEnvelope.minX = graphEnvelope.minY = 0.0;
    graphEnvelope.maxX = graphEnvelope.maxY = 1.0;
    for (int32_t i = 0; i < graphEnvelope.GetPointCount(); ++i)
    {
        YEnvelopePoint* point = graphEnvelope.GetPoint(i);
        // Undoes the squaring of the parameters: a threshold of 0.5 sits in the curve at 0.25 and
        // is drawn at 0.5 again. The lower bound of 0 keeps a slightly negative value from giving
        // NaN.
        point->x = std::sqrt(std::max(point->x, 0.0));
        point->y = std::sqrt(std::max(point->y, 0.0));
    }
    const double m = settings.normalization;
    if (m > 1e-8)
    {
        // The lock is held already: the evaluator reads the points without it.
        YLockable* lock = graphEnvelope.GetLock();
        graphEnvelope.SetLock(nullptr);
        graphEnvelope.IncreaseChangeCounter();
        graphEvaluator.Prepare(graphEnvelope, true, true);
        graphEnvelope.SetLock(lock);
        const double v = graphEvaluator.GetValue(1.0);
        // Blends between no change and full correction. If the curve ends at v = 0.5, m = 1 gives
        // a factor of 2 and lifts the end to 1, while m = 0.5 gives 1.5 and lifts it to 0.75. The
        // floor of 1e-5 keeps a curve that ends at zero from dividing by zero.
        const double factor = m / std::max(v, 1e-5) + (1.0 - m);
        for (int32_t i = 0; i < graphEnvelope.GetPointCount(); ++i)
            graphEnvelope.GetPoint(i)->y *= factor;
    }
    graphEnvelope.RefreshSnapshot();
    graphEnvelope.IncreaseChangeCounter();
}

// Translates all parameters into one settings record and gives it to the processor. Returns false,
// before any setting is touched, when a look-ahead line has no room yet or the lock is taken; the
// caller is expected to try again. It first secures what can fail, then fills the settings, builds
// the curve and finally updates the channels.
bool YDynamics::ApplySettings(double settingsRate, double lookAheadRate)
{
    // The gate, either processor or the custom shape is enough to run the processor. With none of
    // them it is bypassed, so input and output gain alone do not start it.
    const bool anyStage = gatePanel.IsOn() || stagePanel[0].IsOn() || stagePanel[1].IsOn() || customShapeEnabled;
    // The look-ahead lines get their room first, so that a line that cannot grow yet leaves the
    // settings as they were.
    if (anyStage)
    {
        const int32_t delay = GetLookAheadSamples(lookAheadRate);
        for (YDynamicsChannel& channel : channels)
            if (!channel.lookAhead.MakeRoom(delay))
                return false;
    }
    YLockable& lock = GetParameterLock();
    graphEnvelope.SetLock(&lock);
    // The drawn shape is read and the graph rewritten under its lock, which is only tried.
    if (!lock.Lock(false, true, false))
        return false;
    // Releases the lock on every way out of the function once it was obtained.
    struct Unlocker
    {
        YLockable& lock;
        ~Unlocker() { lock.Unlock(true); }
    } unlocker{lock};

    settings.Reset();
    // The old points go back first, so that the curves built below can reuse them instead of
    // needing new ones.
    RecyclePoints(settings.firstCurve);
    RecyclePoints(settings.secondCurve);
    settings.amount = 1.0;
    settings.gainFactor = 1.0;
    settings.normalization = 0.0;
    settings.invert = false;
    settings.levelMapping = 1;
    settings.useSecondCurve = false;

    // A positive temporary gain is taken back at the output divided by the first stage's ratio.
    const double temp = tempGain.GetAppliedValue();
    // A temporary gain of 6 dB with a first-stage ratio of 3 raises the level by 6 dB going in and
    // lowers it by 2 dB coming out, since a 3 : 1 stage passes only a third of the rise. Ratios
    // below 1 count as 1, and a negative gain, or one with Processor 1 off, is taken back in full.
    double takenBack = temp;
    if (stagePanel[0].IsOn() && temp > 0.0)
        takenBack = temp / std::max(ratio[0].GetAppliedValue(), 1.0);
    settings.detectorInputGain = DecibelsToFactor(inputGain.GetAppliedValue() + temp);
    settings.outputGain = DecibelsToFactor(outputGain.GetAppliedValue() - takenBack);
    settings.amount = dryWet.GetAppliedValue();

    settings.sampleRate = settingsRate;
    settings.attackSeconds = attack.GetAppliedValue();
    settings.releaseSeconds = release.GetAppliedValue();
    settings.autoReleaseSpeed = autoSpeed.GetAppliedValue();
    // This value remains when no stage is on, when a drawn shape has no point above zero, or when
    // BuildCurve returns more than 1; otherwise it is replaced below.
    settings.threshold = 0.3;
    // The limits on this and the peak hold are the same ones SetupProcessing gave to
    // KeepDetectorSpares, so no window asks for more than the spares were prepared for.
    settings.rmsLengthSeconds = std::min(rmsLength.GetAppliedValue(), kMaxRMSSeconds);
    settings.peakHoldSeconds = std::min(peakHold.GetAppliedValue(), kMaxPeakHoldSeconds);
    settings.trueHold = trueHold;
    settings.releaseTimeMode = releaseMode.property.Get();
    settings.attackMode = attackShape;
    settings.releaseMode = releaseShape;

    const int32_t count = channels.Count();
    // Whether the processor runs decides the consent to sleep.
    const bool wasBypassed = processor.bypassed;
    if (!anyStage)
    {
        processor.bypassed = true;
        // Detectors, side-chain filters and delay lines are reset while nothing runs, so a stage
        // switched on later does not begin with old levels or old audio.
        for (int32_t c = 0; c < count; ++c)
        {
            processor.ResetDetectorState(channels[c].detector);
            processor.sideChain->ResetState(channels[c].sideChain);
            channels[c].lookAhead.Empty();
        }
        ResetLine(graphEnvelope);
    }
    else
    {
        processor.bypassed = false;
        if (customShapeEnabled)
        {
            // Maximize and Invert are read only in the other branch: with a drawn shape,
            // normalization stays 0 and invert stays false.
            CopyPoints(settings.firstCurve, graphEnvelope);
            // With its points exposed as parameters, automation moves the published copy of the
            // first points: that copy is the shape the processing follows.
            if (graphEnvelope.IsSnapshotMode())
            {
                // Only the first kSnapshotSize points have a published copy; the points after them
                // keep the values just copied from the envelope.
                const int32_t published = std::min(settings.firstCurve.GetPointCount(), YEnvelope::kSnapshotSize);
                for (int32_t i = 0; i < published; ++i)
                    *settings.firstCurve.GetPoint(i) = graphEnvelope.GetSnapshotPoint(i);
            }
            bool found = false;
            for (int32_t i = 0; i < settings.firstCurve.GetPointCount(); ++i)
            {
                YEnvelopePoint* point = settings.firstCurve.GetPoint(i);
                // The shape is drawn on the amplitude scale, so both coordinates are squared to
                // match the built curves: a point at (0.5, 0.8) becomes (0.25, 0.64).
                point->x *= point->x;
                point->y *= point->y;
                // The threshold is the level of the first point with an output above zero. For
                // points at 0, 0.5 and 1 on the diagonal that is the second one, with a threshold
                // of 0.25 after squaring.
                if (!found && point->y > kEpsilon)
                {
                    settings.threshold = point->x;
                    found = true;
                }
            }
            // CopyPoints counted its change before the points were squared in place, so the
            // squaring is counted separately.
            settings.firstCurve.IncreaseChangeCounter();
            CopyPoints(settings.secondCurve, settings.firstCurve);
        }
        else
        {
            // Active stages are packed from the front: with only Processor 2 on, it becomes
            // stages[0] and stageCount is 1. The index k therefore belongs to the parameters and
            // not to this array.
            YDynamicsStage stages[2];
            int32_t stageCount = 0;
            for (int32_t k = 0; k < 2; ++k)
            {
                if (!stagePanel[k].IsOn())
                    continue;
                YDynamicsStage& stage = stages[stageCount++];
                const double t = threshold[k].GetAppliedValue();
                stage.threshold = t * t;
                stage.ratio = GetStageRatio(ratio[k].GetAppliedValue());
                // A stage whose threshold lies at full scale gets a hard corner, whatever its knee
                // parameter says.
                stage.knee = std::fabs(stage.threshold - 1.0) < kEpsilon ? 0.0 : kneeSize[k].GetAppliedValue();
                stage.range = range[k].GetAppliedValue();
                stage.above = !expander[k];
            }
            YDynamicsOutputStage gate;
            const bool gateOn = gatePanel.IsOn();
            if (gateOn)
            {
                const double t = gateThreshold.GetAppliedValue();
                const double b = gateBottom.GetAppliedValue();
                // Level and floor are amplitudes and are squared like the thresholds, so 0.2
                // becomes 0.04 and a bottom of 0.01 becomes 0.0001. Knee and size are passed as
                // they are.
                gate.level = t * t;
                gate.knee = gateKnee.GetAppliedValue();
                gate.range = gateSize.GetAppliedValue();
                gate.floor = b * b;
            }
            const double g = BuildCurve(stages, stageCount, gateOn ? &gate : nullptr, settings.firstCurve);
            // A result above 1 is no usable level on this scale, so the preset threshold is kept.
            if (g <= 1.0)
                settings.threshold = g;
            CopyPoints(settings.secondCurve, settings.firstCurve);
            settings.normalization = maximize.GetAppliedValue();
            settings.invert = invert.IsOn();
            // The graph shows the curve on the parameter scale.
            DrawGraph();
        }
        settings.levelMapping = mode.property.Get();

        YSideChain& side = *processor.sideChain;
        // The definition flag is tested first, so a module without side-chain parameters always
        // runs with the side chain disabled.
        const bool sideOn = sideChainDefined && sideChainPanel.IsOn();
        side.enabled = sideOn;
        if (sideOn)
        {
            side.minimumFrequency = minimalFrequency.GetAppliedValue();
            side.maximumFrequency = maximalFrequency.GetAppliedValue();
            const double q = resonance.GetAppliedValue();
            // The cube gives fine control at the low end and the offset keeps the value above
            // zero: 0 gives 0.1, the default 0.5 gives 1.35 and 1 gives 10.1.
            side.resonance = q * q * q * 10.0 + 0.1;
        }
        // The secondary input needs the side-chain panel on, its parameters defined and the bus
        // still present. If one of these fails, the main input drives the detector and the gain is
        // set to 1, so that a gain from an earlier pass does not linger.
        if (sideOn && secondaryDefined && GetInputBusCount() >= 2)
        {
            processor.sideChainSecondaryChannel = useSecondaryInput.IsOn();
            side.gain = DecibelsToFactor(sideChainGain.GetAppliedValue());
        }
        else
        {
            processor.sideChainSecondaryChannel = false;
            side.gain = 1.0;
        }
    }

    // Channel link: the states are shared or separated again when full linking starts or ends.
    const double link = linkChannels.GetAppliedValue();
    processor.channelLink = link;
    const bool linked = std::fabs(link - 1.0) < kEpsilon;
    const bool wasLinked = std::fabs(previousLink - 1.0) < kEpsilon;
    previousLink = link;
    // Only crossing full linking matters. A move from 0.5 to 0.8 leaves the states alone, 0.8 to 1
    // resets every channel but the first, and 1 to 0.8 calls SyncChannelStates so that the
    // channels part from common states. A single channel has nothing to share.
    if (linked != wasLinked && count >= 2)
    {
        if (linked)
            for (int32_t c = 1; c < count; ++c)
            {
                processor.ResetDetectorState(channels[c].detector);
                processor.sideChain->ResetState(channels[c].sideChain);
            }
        else
            processor.SyncChannelStates(channels.Data(), count);
    }

    processor.lookAheadDelay = GetLookAheadSamples(lookAheadRate);
    // Maximize lifts the output so that the curve's full-scale level comes out at full scale; the
    // module works the factor out with its reserved evaluator and hands the processor the gain.
    if (settings.normalization > 1e-8 && settings.firstCurve.GetPointCount() > 0)
    {
        curveEvaluator.Prepare(settings.firstCurve, true, true);
        const double v = curveEvaluator.GetValue(1.0);
        settings.outputGain *= settings.normalization / std::max(v, 1e-5) + (1.0 - settings.normalization);
    }
    // The correction is already part of the output gain, so the settings go to the processor with
    // normalization off and it is not applied twice.
    settings.normalization = 0.0;
    // Taken after DrawGraph or ResetLine may have raised the counter. Recorded earlier, the
    // module's own redrawing would look like an edit by the user.
    appliedShapeCounter = graphEnvelope.GetChangeCounter();
    processor.Setup(settings);
    // GetProcessingLatency reads this from outside the set-up, so the value is atomic. A bypassed
    // processor reports no delay, whatever the look-ahead parameter says.
    latencySamples.store(processor.bypassed ? 0 : processor.lookAheadDelay, std::memory_order_relaxed);
    // Reported only when the processor started or stopped running, not on each set-up.
    if (processor.bypassed != wasBypassed)
        NoteSleepInputChanged();
    // Runs after processor.Setup, so the detectors are bound to the new settings. The room for the
    // new line length was secured at the top of the function; lines of a bypassed processor were
    // emptied and are left alone.
    for (int32_t c = 0; c < count; ++c)
    {
        YDynamicsChannel& channel = channels[c];
        processor.BindDetectorState(channel.detector);
        if (!processor.bypassed)
            channel.lookAhead.ResetLength(processor.lookAheadDelay);
    }
    return true;
}

// Passes one block to the processor, together with a key pointer per channel for the detector. An
// empty block, no channels or missing inputs return at once and leave the outputs untouched.
void YDynamics::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    // The smaller count guards against a channel count that changed since SetupProcessing sized
    // the states.
    const int32_t count = std::min(channels.Count(), GetChannelCount());
    if (n <= 0 || count <= 0 || inputs == nullptr)
        return;
    // The detector reads the second input bus when there is one and it has the channel; a single
    // input bus or a missing side-chain channel reads the main input instead.
    std::array<float*, YDynamicsProcessor::kMaxChannels> keys{};
    // The input pointers hold the main bus first and the side-chain bus from index stride on. With
    // a stride of 2, the side-chain signal of channel 1 is inputs[3]; a channel at or beyond the
    // stride has none.
    const int32_t stride = GetBusStride();
    const bool sideBus = GetInputBusCount() >= 2 && stride > 0;
    for (int32_t c = 0; c < count; ++c)
    {
        float* side = sideBus && c < stride ? inputs[stride + c] : nullptr;
        keys[size_t(c)] = side != nullptr ? side : inputs[c];
    }
    processor.Process(inputs, outputs, keys.data(), n, count, channels.Data(), false);
}

// Returns what the last successful ApplySettings published, so a look-ahead change shows here only
// after its deferred set-up.
int32_t YDynamics::GetProcessingLatency() const
{
    return latencySamples.load(std::memory_order_relaxed);
}

// Sleep is allowed only when the processor finds all channel states quiet, which covers the
// look-ahead lines and detectors kept per channel.
bool YDynamics::MaySleep() const
{
    return processor.AllChannelsQuiet(channels.Data(), channels.Count());
}

void YDynamics::Store(YStoreContext& context)
{
    YProcessorModule::Store(context);
    StoreDynamicsState(context);
}

// One routine for both directions, so that keys and order cannot drift apart between storing and
// loading. Without a node there is nothing to read or write and the state stays as it is.
void YDynamics::StoreDynamicsState(YStoreContext& context)
{
    YXMLNode* node = context.node;
    if (node == nullptr)
        return;
    YXMLNode* graph = node->GetOrAddSubItem(YTextRef("graph"));
    {
        YStoreContext child = context.ChildContext(graph);
        graphEnvelope.Store(child, false);
    }
    if (context.IsLoading())
    {
        // The loaded points are also the published copy the processing reads.
        YScopedLock hold(GetParameterLock());
        graphEnvelope.RefreshSnapshot();
    }
    // Fewer than two points cannot describe a curve, as with settings that carry no graph, so the
    // default line takes their place.
    if (graphEnvelope.GetPointCount() <= 1)
        ResetCustomShape();
    StoreSwitch(context, "DoNotLimitAbove0dB", doNotLimitAbove0dB);
    StoreSwitch(context, "TrueHold", trueHold);
    // Storing creates the item, while loading only looks for it. Settings without it keep the
    // current view, and a single missing bound keeps its current value too.
    YXMLNode* zoom = context.IsStoring() ? node->GetOrAddSubItem(YTextRef("Zoom")) : node->FindSubItem(YTextRef("Zoom"));
    if (zoom != nullptr)
    {
        YStoreContext child = context.ChildContext(zoom);
        const char* const keys[4] = {"MinX", "MaxX", "MinY", "MaxY"};
        double* values[4] = {&viewMinX, &viewMaxX, &viewMinY, &viewMaxY};
        for (int32_t i = 0; i < 4; ++i)
        {
            if (context.IsStoring())
                zoom->SetAttribute(YHashedName(keys[i]), YVariant(*values[i]));
            else
                *values[i] = LoadStoredDouble(zoom, keys[i], *values[i]);
        }
    }
    processor.Store(context, true);
    StoreSwitch(context, "EnabledCustomShape", customShapeEnabled);
    StoreSwitch(context, "Expander1", expander[0]);
    StoreSwitch(context, "Expander2", expander[1]);
    StoreShape(context, "AttackMode", attackShape, kShapeFast);
    // Slow is the shape left unwritten, although DefineDynamicsParameters starts with Fast. A Fast
    // release is therefore written out, and settings without the attribute load as Slow.
    StoreShape(context, "ReleaseMode", releaseShape, kShapeSlow);
    YXMLNode* shapes = node->GetOrAddSubItem(YTextRef("CustomShapes"));
    // Depends on the shape numbers handled just above: when loading, they decide whether drawn
    // points are looked for. Points of a shape that is not drawn are not stored.
    if (attackShape >= kShapeCustom)
    {
        YStoreContext child = context.ChildContext(shapes->GetOrAddSubItem(YTextRef("CustomAttackShape")));
        processor.attackShape.Store(child, false);
    }
    if (releaseShape >= kShapeCustom)
    {
        YStoreContext child = context.ChildContext(shapes->GetOrAddSubItem(YTextRef("CustomReleaseShape")));
        processor.releaseShape.Store(child, false);
    }
}

// Builds the multiband form from complete YDynamics modules, one made by CreateBand for each band,
// so all band behaviour comes from the class above.
YDynamicsMB::YDynamicsMB(const YPluginCreateInfo& record)
    : YProcessorModuleMB(record, YString::Literal("YDynamicsMB"), YString::Literal("Dynamics"),
                         YString::Literal("YMultiBandDynamics"), &CreateBand<YDynamics>)
{
    // Main input and side-chain; the bands are built with both buses, so that the side-chain
    // buffers a band reads always exist.
    SetInputBusCount(2);
    // Names the first stage's ratio and panel by the keys given in DefineDynamicsParameters, the
    // same two parameters ApplySettings uses when it takes a positive temporary gain back.
    UseRatioTempGainReversal("ratio1", "Processor1");
    // Settings of the large form are accepted under its own name first.
    if (CompareNoCase(YTextRef(record.productName), YTextRef("YDynamicsMBLarge")) == 0)
        identifierTexts[3] = YString::Literal("YDynamicsMBLarge");
}

} // namespace corvale

/*
 * Distorts audio with a selectable waveshaper, optionally wrapped in a compressor whose gain is
 * divided out again afterwards, and can add harmonics and clip to full scale. Parameter changes
 * that request it run a deferred set-up, which prepares the shaping curve and the compander
 * settings. Each block then goes through ProcessCore, which works out the ramps and cuts the block
 * into pieces that fit the buffers, and ProcessPiece, which runs the chain on one piece; the
 * output gain follows last. Processing set-up must size the buffers first, since the audio path
 * only uses what they hold. Atomic copies of the curve and compander values are published for
 * display.
 */
#include "processors/effects/YSaturator.h"

#include "dsp/filters/YChebyshevShaper.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Differences smaller than this count as no change, both when deciding whether a value needs a
// ramp and when comparing the compander ratio with its limiting setting.
constexpr double kEpsilon = 1e-10;
// An "Even harmonics" amount below this counts as none (and allows anti-aliasing).
constexpr double kNoEvenHarmonics = 1e-5;
constexpr uint32_t kCompanderColour = 0xFF7F5D00;
// Editor flags 1: the "AuditionDifference" setting, beside the global AGC and limiter.
constexpr uint8_t kAuditionFeature = 0x80;

// Parameter numbers the parameter layer keeps for the editor and hosts.
constexpr uint32_t kHarmonicsNumber = 6;
constexpr uint32_t kClippingNumber = 110000;
constexpr uint32_t kBandClippingNumber = 712;
constexpr uint32_t kBandInputGainNumber = 90000;
constexpr uint32_t kClipAtEndNumber = 140400;
constexpr uint32_t kCompanderNumber = 140500;

// SetupProcessing clamps the channel count to this bound; channels above it are copied through by
// ProcessCore without processing.
constexpr int32_t kMaxChannels = YDynamicsProcessor::kMaxChannels;
// The longest piece the chain processes at once (the host's sub-blocks are shorter).
constexpr int32_t kDefaultRoom = 1024;
// Points the compander's curve may hold without allocating (one stage needs five at most).
constexpr int32_t kCurvePointRoom = 16;

// Help texts are literals: the parameters view them in place instead of copying them.
YTinyString Help(const char* literal) { return YTinyString::Literal(literal); }

// The constant is ln(10)/20, so the result is an amplitude factor: 0 dB gives 1, 20 dB gives 10
// and -20 dB gives 0.1.
double DecibelsToFactor(double decibels) { return std::exp(decibels * 0.11512925464970228); }

// Only ever raises the number: a parameter that already carries a higher one keeps it, so calling
// this twice or in another order ends with the same value.
void KeepNumber(YParameter& parameter, uint32_t number) { parameter.AddNumber = std::max(parameter.AddNumber, number); }

// The last argument decides whether a change triggers DeferredSetup. It is needed for values that
// are turned into curves or settings there, and can be false for values the block reads and ramps
// by itself, such as the dry/wet share.
template <typename Parameter>
void DefineNumber(YProcessorModule& owner, Parameter& parameter, const char* name, const char* shortName,
                  double minimum, double maximum, double defaultValue, const char* description, bool requestsSetup)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(defaultValue);
    parameter.Setup(&owner, YString(name), YString(shortName), Help(description));
    YProcessorModule::SetRequestsSetup(parameter, requestsSetup);
}

// Toggles request the deferred set-up on a change, because that is where the anti-aliasing choice
// is renewed and the display is marked for a repaint.
void DefineToggle(YProcessorModule& owner, YToggleParameter& toggle, const char* name, const char* shortName,
                  bool on, const char* description)
{
    toggle.Setup(&owner, YString(name), YString(shortName), Help(description), on, 0, 0);
    YProcessorModule::SetRequestsSetup(toggle, true);
}

void DefinePanel(YProcessorModule& owner, YSwitchParameter& panel, const char* name, const char* shortName,
                 const char* description)
{
    panel.Setup(&owner, YString(name), YString(shortName), Help(description), false, false);
    YProcessorModule::SetRequestsSetup(panel, true);
}

const char* const kEvenHarmonicsHelp =
    "<name>Analog</name> determines the amount of even harmonics added to the signal in addition to the main "
    "saturation, which is typical for analogue saturation. The amount of the harmonics is dependent on the "
    "saturation signal, unlike the full harmonic control in the <reference>Harmonics</reference> panel, which is "
    "completely independent of the actual saturation processing.";
const char* const kHarmonicsHelp =
    "<name>Harmonics panel</name> provides a generator of additional harmonics. This processing is applied after "
    "the saturation. It is well-known phenomenon, that transistors and digital shaping devices generate only odd "
    "harmonics (3rd, 5th), while tubes, tapes and other nonlinear analog devices create even harmonics (2nd, 4th) "
    "too.";
const char* const kHarmonicsGainHelp =
    "<name>Gain</name> defines the input gain when the harmonics control is enabled. It may come in handy as the "
    "character of each harmonic depends on the input level and also the clipper being the last module in the "
    "plugin could cause hard digital distortion if overdriven by generated harmonics.";
const char* const kCompanderHelp =
    "<name>Compander panel</name> controls the integrated compander dynamics section, which works like this: a "
    "compressor processes the input so that the levels are more stable for the saturation section and afterwards "
    "the compressor effect is undone. This feature greatly improves the saturation stability and produces sort of "
    "analogue behaviour, which is generally dynamic.";
const char* const kCompanderOutputHelp =
    "<name>Output gain</name> defines the power modification applied to the output signal. The compressor "
    "generally lowers the level, it is reasonable to amplify the output, so that the saturator can produce the "
    "desired effect. Since the gain is undone by the compander output, it mostly controls the amount of saturation "
    "actually.";

} // namespace

YSaturator::YSaturator(const YPluginCreateInfo& record) : YProcessorModule(record)
{
    // Preliminary ranges; DefineParameters sets the final ones.
    for (YDecibelParameter* gain : {&inputGain, &outputGain, &harmonicsGain})
        gain->property.SetRange(-48.0, 48.0);
    companderOutput.property.SetRange(-20.0, 20.0);
    dryWet.property.SetDefault(1.0);
    // The lower bound stays above zero but is squared in SetCurve, giving 1e-80. A double holds
    // that value, whereas a float would round it to zero.
    threshold.property.SetRange(1e-40, 1.0);
    threshold.property.SetDefault(1e-40);
    evenHarmonics.property.SetRange(0.0, 5.0);
    mode.property.SetOptions(kWaveshaperKindNames, kModeCount);
    mode.property.Write(0);
    // The module is also stored under the name of the limiter it replaced.
    SetPluginType(YString::Literal("YSaturator"), YString::Literal("Distortion"));
    SetAlternativeIdentifier(YString::Literal("YLimiter"));
    options.multiParameterCount = 0;
    options.editorFlags[0] |= kAuditionFeature;
}

void YSaturator::DefineParameters()
{
    YProcessorModule::DefineParameters();
    // Has to be known before the definitions below, since the numbers kept for the input gain and
    // the clipping switch differ between a band and a stand-alone module.
    band = IsBandOfMultiband("YSaturatorMB");
    displayLinked = !band;

    DefineNumber(*this, inputGain, "Gain", "Gain", -48.0, 48.0, 0.0,
                 "<name>Input gain</name> defines the input gain.", true);
    inputGain.HostName = YTinyString::Literal("Input");
    if (band)
        KeepNumber(inputGain, kBandInputGainNumber);
    DefineNumber(*this, outputGain, "Output gain", "OutputGain", -48.0, 48.0, 0.0,
                 "<name>Output gain</name> defines the gain applied to the output.", false);
    outputGain.HostName = YTinyString::Literal("Output");
    DefineNumber(*this, dryWet, "Dry/Wet", "depth", 0.0, 1.0, 1.0,
                 "<name>Dry/Wet</name> defines ratio between dry and wet signals. 100% means fully processed, 0% means "
                 "no processing at all.",
                 false);
    DefineNumber(*this, threshold, "Threshold", "threshold", 1e-40, 1.0, 1e-40,
                 "<name>Threshold</name> determines the minimal signal level above which the effect starts to apply. "
                 "By lowering the threshold you increase loudness and also distortion.",
                 true);
    // Requests the set-up because the amount also decides about anti-aliasing: the default of 0.5
    // lies above kNoEvenHarmonics, so the curve is built without it until the amount is brought
    // down to practically zero.
    DefineNumber(*this, evenHarmonics, "Even harmonics", "evenharmonics", 0.0, 5.0, 0.5, kEvenHarmonicsHelp, true);
    evenHarmonics.HostName = YTinyString::Literal("Analog");
    mode.property.SetOptions(kWaveshaperKindNames, kModeCount);
    mode.Setup(this, YString("Mode"), YString("mode"),
               Help("<name>Mode</name> defines the limiting shape. When disabled the whole saturation unit is disabled "
                    "leaving only the harmonics processor."),
               0);
    SetRequestsSetup(mode, true);
    DefineToggle(*this, clipping, "Enable clipping", "Clip", true,
                 "<name>Enable clipping</name> activates the clipper performed after the saturation and before the "
                 "harmonics generator.");
    KeepNumber(clipping, band ? kBandClippingNumber : kClippingNumber);
    // A key of its own: sharing "Clip" with "Enable clipping" would store one over the other.
    DefineToggle(*this, clipAtEnd, "Clipping at the end", "ClipAtEnd", false,
                 "<name>Clipping at the end</name> makes the optional clipping performed at the end of the signal "
                 "chain as opposed to after saturation.");
    KeepNumber(clipAtEnd, kClipAtEndNumber);
    clipAtEnd.Flags &= ~uint32_t(YParameter::kListed);
    DefineToggle(*this, antialiasing, "Antialiasing", "", true,
                 "<name>Antialiasing</name> activates the integrated antialiasing system which lowers the level of "
                 "aliasing without the need for oversampling.");
    antialiasing.Flags &= ~uint32_t(YParameter::kAutomatable);

    DefinePanel(*this, harmonics, "Harmonics", "", kHarmonicsHelp);
    DefineNumber(*this, harmonicsGain, "Gain", "HGain", -48.0, 48.0, 0.0, kHarmonicsGainHelp, true);
    const char* const harmonicNames[4] = {"2nd", "3rd", "4th", "5th"};
    const char* const harmonicKeys[4] = {"H2", "H3", "H4", "H5"};
    const char* const harmonicHelp[4] = {
        "<name>2nd</name> controls the amount of 2nd harmonic typical for tubes.",
        "<name>3rd</name> controls the amount of 3rd harmonic typical for transistors.",
        "<name>4th</name> controls the amount of 4th harmonic typical for tubes.",
        "<name>5th</name> controls the amount of 5th harmonic typical for transistors."};
    // The order of the three tables matters: ProcessPiece copies amount k into shaper coefficient
    // k + 1, so "2nd" at index 0 feeds coefficients[1] and "5th" at index 3 feeds coefficients[4].
    for (int32_t k = 0; k < 4; ++k)
        DefineNumber(*this, harmonicAmounts[k], harmonicNames[k], harmonicKeys[k], -1.0, 1.0, 0.0, harmonicHelp[k],
                     true);
    KeepNumber(harmonics, kHarmonicsNumber);
    KeepNumber(harmonicsGain, kHarmonicsNumber);
    for (YPercentParameter& amount : harmonicAmounts)
        KeepNumber(amount, kHarmonicsNumber);

    DefinePanel(*this, companderSwitch, "Compander", "EnableCompander", kCompanderHelp);
    companderSwitch.Colour = kCompanderColour;
    companderSwitch.panelFlags |= YSwitchParameter::kCollapsible;
    DefineNumber(*this, companderDryWet, "Dry/Wet", "CompanderDryWet", 0.0, 1.0, 1.0,
                 "<name>Dry/Wet</name> defines how much of the compression the compander applies before the "
                 "saturation (and takes back after it).",
                 true);
    DefineNumber(*this, companderOutput, "Output", "CompanderOutput", -20.0, 20.0, 0.0, kCompanderOutputHelp, true);
    DefineNumber(*this, companderThreshold, "Threshold", "CompanderThreshold", 0.01, 1.0, 0.1,
                 "<name>Threshold</name> defines the level at which the compander's compressor starts to work.", true);
    DefineNumber(*this, companderRatio, "Ratio", "CompanderRatio", 1.0, 20.0, 20.0,
                 "<name>Ratio</name> defines the ratio of the compander's compressor; at its maximum it limits.", true);
    DefineNumber(*this, companderAttack, "Attack", "CompanderAttack", 0.0, 1.0, 0.01,
                 "<name>Attack</name> defines how fast the compander's detector follows a rising level.", true);
    DefineNumber(*this, companderRelease, "Release", "CompanderRelease", 0.001, 10.0, 0.1,
                 "<name>Release</name> defines how fast the compander's detector follows a falling level.", true);
    for (YParameter* parameter :
         std::initializer_list<YParameter*>{&companderSwitch, &companderDryWet, &companderOutput, &companderThreshold,
                                            &companderRatio, &companderAttack, &companderRelease})
        KeepNumber(*parameter, kCompanderNumber);
    RaiseActivityOnChange(companderAttack);

    for (YParameter* parameter : std::initializer_list<YParameter*>{
             &threshold, &harmonicsGain, &harmonicAmounts[0], &harmonicAmounts[1], &harmonicAmounts[2],
             &harmonicAmounts[3], &companderThreshold, &companderRatio})
        parameter->Flags |= YParameter::kSmoothed;

    // Taken from the mode here as well as in DeferredSetup, so that the flag already matches the
    // mode before a set-up pass has run. Modes from kModeDisabled upwards count as off.
    saturationActive = mode.property.Get() < kModeDisabled;
}

// Sizes all per-channel tables and reserves the curve storage, so that the audio path can work
// within them. It also clears the shaper states and the compander detectors, so no signal history
// survives a new set-up.
void YSaturator::SetupProcessing()
{
    YProcessorModule::SetupProcessing();
    const int32_t channels = std::clamp(GetChannelCount(), 0, kMaxChannels);
    const int32_t room = std::max(GetMaxBlockSize(), kDefaultRoom);
    core.shaperStates.SetCount(channels);
    for (YWaveshaperState& state : core.shaperStates)
        state = YWaveshaperState{};
    // The room is both the longest piece and the distance between channels in the shared gain
    // buffer. With 2 channels and a room of 1024 the buffer holds at least 2048 floats, and
    // channel 1 starts at index 1024.
    core.room = room;
    core.inputPointers.SetCount(channels);
    core.outputPointers.SetCount(channels);
    core.gainPointers.SetCount(channels);
    // The buffer only grows; a larger one left from an earlier set-up is kept, which does no harm
    // because offsets are computed from the current room.
    if (core.companderGains.Count() < channels * room)
        core.companderGains.SetCount(channels * room);
    // ProcessCore cuts its pieces to core.room, so the compressor is never handed more samples
    // than it is told here.
    compander.maximumBlock = room;
    core.companderChannels.SetCount(channels);
    for (YDynamicsChannel& channel : core.companderChannels)
    {
        compander.InitChannelState(channel);
        compander.ResetDetectorState(channel.detector);
    }
    // What the deferred set-up rebuilds on the audio thread: the curve's points, its lists and
    // the evaluators.
    companderCurveRoom.Reserve(kCurvePointRoom);
    companderSettings.firstCurve.Reserve(kCurvePointRoom);
    for (YEnvelopeEvaluator& evaluator : compander.transfer)
        evaluator.Reserve(kCurvePointRoom);
    companderCurveEvaluator.Reserve(kCurvePointRoom);
}

// Passes the squared threshold to the shaper, so a threshold of 0.5 arrives as 0.25, and publishes
// the same kind and squared level for display. DeferredSetup calls it after an edit and
// ProcessCore calls it for every block with saturation on, so it must stay cheap enough for the
// audio thread.
void YSaturator::SetCurve(bool antialias) noexcept
{
    const double level = threshold.GetAppliedValue();
    const int32_t kind = mode.property.Get();
    core.shaper.SetCurve(kind, level * level, true, antialias);
    shownKind.store(kind, std::memory_order_relaxed);
    shownAmount.store(level * level, std::memory_order_relaxed);
}

// Rebuilds the compander's stage from the published atomics instead of reading the live settings,
// which the deferred set-up may be rewriting. It returns false and leaves the argument untouched
// while the compander is off. Knee, range and direction are not published, so they have to match
// the constants used in SetupCompander.
bool YSaturator::GetCompanderStage(YDynamicsStage& stage) const noexcept
{
    if (!shownCompander.load(std::memory_order_relaxed))
        return false;
    stage = YDynamicsStage{};
    stage.threshold = shownCompanderThreshold.load(std::memory_order_relaxed);
    stage.ratio = shownCompanderRatio.load(std::memory_order_relaxed);
    stage.knee = 0.0;
    stage.range = 96.0;
    stage.above = true;
    return true;
}

void YSaturator::DeferredSetup()
{
    saturationActive = mode.property.Get() < kModeDisabled;
    // This choice looks only at the target amount. ProcessCore repeats it for each block and also
    // withholds anti-aliasing while the amount is still ramping.
    SetCurve(evenHarmonics.GetAppliedValue() < kNoEvenHarmonics && antialiasing.IsOn());
    companderActive = companderSwitch.IsOn();
    // The settings are left as they were while the compander is off. That is enough because its
    // switch requests this set-up too, so turning it on rebuilds them before the flag is acted on.
    if (companderActive)
        SetupCompander();
    shownCompander.store(companderActive, std::memory_order_relaxed);
    editorRefreshPending.store(true, std::memory_order_relaxed);
}

// Translates the compander parameters into detector settings and a one-stage curve. The order
// matters: the curve has to exist before the evaluator can measure its top, the make-up gain
// derived from that has to be in the settings before SetupDetector sees them, and the channel
// detectors are bound last.
void YSaturator::SetupCompander() noexcept
{
    YDynamicsSettings& settings = companderSettings;
    settings.Reset();
    settings.sampleRate = GetProcessingSampleRate();
    settings.attackSeconds = companderAttack.GetAppliedValue();
    settings.releaseSeconds = companderRelease.GetAppliedValue();
    const double t = companderThreshold.GetAppliedValue();
    // The parameter is a linear level, and the settings, the stage and the published copy all take
    // its square: 0.1 becomes 0.01.
    settings.threshold = t * t;
    settings.amount = companderDryWet.GetAppliedValue();
    settings.detectorInputGain = 1.0;
    settings.gainFactor = 1.0;
    settings.outputGain = DecibelsToFactor(companderOutput.GetAppliedValue());
    settings.invert = false;
    settings.levelMapping = 1;
    settings.useSecondCurve = false;

    YDynamicsStage stage;
    stage.threshold = t * t;
    const double ratio = companderRatio.GetAppliedValue();
    // The ratio setting that stands for limiting is swapped for the infinite ratio. The comparison
    // uses a tolerance because the applied value is a floating-point number that may miss the
    // constant by a rounding error.
    stage.ratio = std::fabs(ratio - kInfiniteRatioParameter) < kEpsilon ? kInfiniteRatio : ratio;
    stage.knee = 0.0;
    stage.range = 96.0;
    stage.above = true;
    shownCompanderThreshold.store(stage.threshold, std::memory_order_relaxed);
    shownCompanderRatio.store(stage.ratio, std::memory_order_relaxed);
    RebuildDynamicsCurve(&stage, 1, nullptr, settings.firstCurve, kCompanderCurveTop, false, companderCurveRoom);
    // The make-up gain lifts the curve's full-scale level halfway to full scale; worked out with
    // the reserved evaluator (the processor's own path would build a temporary one).
    companderCurveEvaluator.Prepare(settings.firstCurve, true, true);
    const double top = companderCurveEvaluator.GetValue(1.0);
    // For a share k the factor k / top + (1 - k) brings the top level to k + (1 - k) * top. With k
    // at 0.5 and a top of 0.25 the factor is 2.5, and 0.25 * 2.5 = 0.625 lies midway between 0.25
    // and 1. The floor of 1e-5 keeps the division finite when the top is zero.
    settings.outputGain *= kCompanderMaximize / std::max(top, 1e-5) + (1.0 - kCompanderMaximize);
    settings.normalization = 0.0;
    compander.SetupDetector(settings);
    for (YDynamicsChannel& channel : core.companderChannels)
        compander.BindDetectorState(channel.detector);
}

void YSaturator::ProcessUpdate()
{
    YProcessorModule::ProcessUpdate();
    // Exchanging the flag reads and clears it in one step, so several set-ups between two update
    // passes cost one repaint, and a request arriving after the exchange is kept for the next
    // pass.
    if (editorRefreshPending.exchange(false, std::memory_order_relaxed))
        RepaintEditor();
}

void YSaturator::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    if (n <= 0)
        return;
    ProcessCore(inputs, outputs, n);
    // Applied outside the core and to the whole output, so it also scales the channels that
    // ProcessCore merely copied, and it acts after the clip at the end of the chain.
    ApplyGain(outputGain, outputs, uint32_t(n), 1.0);
}

// Works out where each ramped value starts and how far it moves per sample, decides on
// anti-aliasing and clipping for the whole block, and then feeds ProcessPiece. The decisions are
// made once per block so that they cannot change between its pieces.
void YSaturator::ProcessCore(float** inputs, float** outputs, int32_t n) noexcept
{
    const int32_t total = GetChannelCount();
    if (n <= 0 || total <= 0)
        return;
    const float* const* sources = ResolveInputs(inputs, outputs, n);
    // Channels beyond the processing state pass through.
    const int32_t channels = std::min({total, core.shaperStates.Count(), core.companderChannels.Count(),
                                       core.inputPointers.Count(), core.outputPointers.Count(),
                                       core.gainPointers.Count()});
    // In-place buffers need no copy, so only channels whose input and output differ are touched.
    for (int32_t c = channels; c < total; ++c)
        if (sources[c] != outputs[c])
            platform::CopyFloats(sources[c], outputs[c], n);
    // With empty tables the channel count is zero and the loop above has already copied every
    // channel, so leaving here passes the input through.
    if (channels <= 0 || core.room <= 0)
        return;

    // Dry/wet and input gain ramp from the values applied last across the block.
    uint8_t perSample = 0;
    double mix = dryWet.GetAppliedValue();
    double mixStep = 0.0;
    const double lastMix = dryWet.GetLastValue();
    if (std::fabs(mix - lastMix) >= kEpsilon)
    {
        perSample = 1;
        // The ramp starts at the previous value and reaches the new one at the end of the block:
        // from 1.0 to 0.5 over 100 samples the step is -0.005. Storing the target as the last
        // value lets the next block carry on from there without a jump.
        mixStep = (mix - lastMix) / double(n);
        dryWet.SetLastValue(mix);
        mix = lastMix;
    }
    double gain = 1.0;
    double gainStep = 0.0;
    // A moving gain does not raise perSample; that flag reports only a moving dry/wet or
    // even-harmonics amount, and the shaper receives the gain step separately.
    inputGain.GetGainRamp(n, gain, gainStep, 1.0);

    double even = 0.0;
    double evenStep = 0.0;
    bool clipAfterSaturation = false;
    if (saturationActive)
    {
        even = evenHarmonics.GetAppliedValue();
        const double lastEven = evenHarmonics.GetLastValue();
        bool antialias = false;
        // While the amount moves, antialias stays false even if both ends are tiny. A later block
        // with a settled amount below kNoEvenHarmonics can switch it on.
        if (std::fabs(even - lastEven) >= kEpsilon)
        {
            perSample = 1;
            evenStep = (even - lastEven) / double(n);
            evenHarmonics.SetLastValue(even);
            even = lastEven;
        }
        else
            antialias = even < kNoEvenHarmonics && antialiasing.IsOn();
        SetCurve(antialias);
        // The curves stay within -1..1 on their own: clipping matters only with a dry share or
        // the even term, at the start or the end of the block.
        const double mixEnd = mix + mixStep * double(n);
        const double evenEnd = even + evenStep * double(n);
        // Testing the two ends is enough because the ramps are linear, so the largest even amount
        // and the greatest distance of the mix from 1 fall on an end. An amount rising from 0 to
        // 0.5 passes only through the end test, and clipping is on for the whole block.
        clipAfterSaturation = !clipAtEnd.IsOn() && clipping.IsOn() &&
                              (even > kNoEvenHarmonics || evenEnd > kNoEvenHarmonics ||
                               std::fabs(mix - 1.0) >= kEpsilon || std::fabs(mixEnd - 1.0) >= kEpsilon);
    }

    for (int32_t offset = 0; offset < n; offset += core.room)
    {
        // A block of 2500 samples with a room of 1024 is cut into 1024, 1024 and 452. The second
        // piece starts its gain at gain + 1024 * gainStep, so the ramps run on unbroken across the
        // cuts.
        const int32_t length = std::min(core.room, n - offset);
        const double at = double(offset);
        ProcessPiece(sources, outputs, offset, length, channels, perSample, mix + at * mixStep, mixStep,
                     gain + at * gainStep, gainStep, even + at * evenStep, evenStep, clipAfterSaturation);
    }
}

// Runs the chain on one piece. Whatever the switches say, the signal is moved from in to out
// first, and the stages after that work in place on out. The compander gains worked out at the
// start must stay untouched until the restore near the end.
void YSaturator::ProcessPiece(const float* const* inputs, float* const* outputs, int32_t offset, int32_t n,
                              int32_t channels, uint8_t perSample, double mix, double mixStep, double gain,
                              double gainStep, double even, double evenStep, bool clipAfterSaturation) noexcept
{
    // The channel pointers of the piece, in the tables the set-up sized (the caller's channel
    // count never exceeds them).
    float** const in = core.inputPointers.Data();
    float** const out = core.outputPointers.Data();
    float** const gains = core.gainPointers.Data();
    for (int32_t c = 0; c < channels; ++c)
    {
        in[c] = const_cast<float*>(inputs[c]) + offset;
        out[c] = outputs[c] + offset;
        // The piece's offset is not added here: the gains are made and used up within one piece,
        // so each piece reuses the start of its channel's stretch.
        gains[c] = core.companderGains.Data() + c * core.room;
    }

    // Compander: the compressor's gains from the input, applied before the shaping.
    if (companderActive)
    {
        compander.Process(in, gains, nullptr, n, channels, core.companderChannels.Data(), true);
        for (int32_t c = 0; c < channels; ++c)
            platform::Multiply(in[c], gains[c], out[c], n);
    }
    else
    {
        // The later stages read only out, so the input has to be brought there even when the
        // compander is off.
        for (int32_t c = 0; c < channels; ++c)
            if (in[c] != out[c])
                platform::CopyFloats(in[c], out[c], n);
    }

    if (saturationActive)
    {
        // Input gain, dry/wet and the even amount are handed over in this call only. With the mode
        // disabled the input gain is therefore not applied, and the dry/wet share acts solely on
        // the harmonics below.
        core.shaper.ProcessChannelsRamped(core.shaperStates.Data(), out, out, n, channels, perSample, mix,
                                          mixStep, gain, gainStep, even, evenStep);
        // This clip belongs to the saturation stage and is skipped with it, whereas the one at the
        // end of the chain depends on the two switches alone. Harmonics and the compander restore
        // come later and can lift the signal beyond full scale again.
        if (clipAfterSaturation)
            for (int32_t c = 0; c < channels; ++c)
                YVectorKernels::Clamp(out[c], out[c], n, -1.0f, 1.0f);
    }

    // Harmonics, scaled by the dry/wet value the block starts with.
    if (harmonics.IsOn())
    {
        YChebyshevShaper shaper;
        shaper.drive = DecibelsToFactor(harmonicsGain.GetAppliedValue());
        shaper.coefficients[0] = 1.0;
        // Only the added harmonics follow the dry/wet share; coefficients[0] stays at 1. An amount
        // of 0.4 with a mix of 0.5 gives 0.2. The mix is the value at the start of this piece and
        // holds for all of its samples.
        for (int32_t k = 0; k < 4; ++k)
            shaper.coefficients[k + 1] = harmonicAmounts[k].GetAppliedValue() * mix;
        for (int32_t c = 0; c < channels; ++c)
            shaper.Process(out[c], n);
    }

    // Compander restore: the compression is divided out again after the shaping; a silent or
    // limiting gain is never divided by less than kSmallestCompanderGain.
    if (companderActive)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            // The floor is applied after the gains were used for compressing, so it affects only
            // the way back. A gain of 0.25 above the floor is fully undone, since 0.8 becomes 0.2
            // and then 0.8 again if the shaping leaves it alone; a gain below the floor is undone
            // only in part, which bounds the boost.
            platform::LowerThresholdInPlace(gains[c], n, kSmallestCompanderGain);
            platform::Divide(out[c], gains[c], out[c], n);
        }
    }

    // With both clipping switches on the chain clips at its end.
    if (clipping.IsOn() && clipAtEnd.IsOn())
        for (int32_t c = 0; c < channels; ++c)
            YVectorKernels::Clamp(out[c], out[c], n, -1.0f, 1.0f);
}

// The type name given here must match the one YSaturator::DefineParameters tests for. That match
// is how a band recognises that it sits inside this wrapper, takes the band numbers for its input
// gain and clipping, and clears displayLinked.
YSaturatorMB::YSaturatorMB(const YPluginCreateInfo& record)
    : YProcessorModuleMB(record, YString::Literal("YSaturatorMB"), YString::Literal("Distortion"),
                         YString::Literal("YMultiBandSaturator"), &CreateBand<YSaturator>)
{
    options.modulatorCount = 4;
    options.multiParameterCount = 64;
    SetInputBusCount(2);
}

} // namespace corvale

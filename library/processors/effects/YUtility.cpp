/*
 * Runs a fixed chain of small audio tools in place on each block: silencing, panorama and gains,
 * DC blocking, polarity, delay, RMS, envelope, math, a user formula and a left/right coder.
 * SetupProcessing sizes the per-channel state and must run before audio does; DeferredSetup then
 * caches coefficients and on/off flags, while the remaining settings are read afresh in
 * ProcessPiece. A formula is compiled outside the audio path and travels through three pointers:
 * incoming, active and returned. DeferredSetup moves it along the first two, and the replaced tree
 * goes back through the third to be deleted away from the audio thread.
 */
#include "processors/effects/YUtility.h"

#include "core/YException.h"
#include "module/YExpressionHelp.h"
#include "module/YSharedResources.h"
#include "platform/BlockCode.h"
#include "plugin/YSleepInputs.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The position is the meaning: ProcessPiece runs index + 1 first-order stages of 6 dB per octave
// each, so index 2, "-18dB / octave", gives three stages. Reordering the names would change the
// sound of the setting.
const char* const kAttenuationNames[] = {"-6dB / octave",  "-12dB / octave", "-18dB / octave",
                                         "-24dB / octave", "-30dB / octave", "-36dB / octave"};
// Runs in parallel with kBases and kLogFactors in ApplyMath; the three lists need the same order
// and length.
const char* const kBaseNames[] = {"2", "e", "10"};
// The index is the case number in ApplyCoder, so a name and its case have to move together.
const char* const kCoderModeNames[] = {"Left+Right -> Mono+Stereo", "Mono+Stereo -> Left+Right",
                                       "Left+Right -> Mono",        "Left+Right -> Stereo",
                                       "Left+Right -> Left",        "Left+Right -> Right"};
// Position i names the variable behind cells[i], so the order has to match the index constants
// such as kSampleRate. The x1 to x4 and y1 to y4 runs must also stay consecutive, because
// ApplyExpression reaches them by adding an offset to the first one.
const char* const kVariableNames[YUtilityExpressionVariables::kVariableCount] = {
    "x", "x1", "x2", "x3", "x4", "y1", "y2", "y3", "y4", "p1", "p2", "SR", "N"};

constexpr uint32_t kPanoramaColour = 0xFF007F7D;
// The envelope stage raises every sample to at least this level.
constexpr float kEnvelopeFloor = 1e-15f;
// The DC blocker needs this long to settle; reported as tail.
constexpr int32_t kDCBlockerTail = 1024;
// An Add, Exp or Log amount below this counts as zero, which lets ApplyMath skip the sample loop
// when no ramp is running.
constexpr double kChanged = 1e-10;

const char* const kExpressionHelp =
    "<name>Expression</name> defines the mathematical expression to use. It is calculated for every sample, "
    "and the output is limited to -1 ... +1. Some hosts do not pass keyboard events to plugins: write the "
    "formula elsewhere and paste it. Variables: <value>x</value> is the current input sample, "
    "<value>x1</value> to <value>x4</value> the previous input samples, <value>y1</value> to "
    "<value>y4</value> the previous output samples, <value>p1</value> and <value>p2</value> the values of "
    "the parameters, <value>sr</value> the sampling rate and <value>n</value> the index of the current "
    "sample counted from the initialization.";

// These texts are fetched at run time, so callers wrap the result in a YTinyString of their own
// and do not pass it through Help, which is meant for literals.
YString SharedText(const char* name) { return YSharedResources::Get().GetText(YTextRef(name)); }
// Help texts are literals: the parameters view them in place instead of copying them.
YTinyString Help(const char* literal) { return YTinyString::Literal(literal); }

// Gives a number its range and default before Setup, so that Setup meets a finished property. The
// setup flag decides whether a change asks for DeferredSetup: it is true for the RMS and envelope
// times, which are cached there as coefficients, and false for values read again while processing.
// A cached value defined with false would keep its old effect until something else requested the
// set-up.
template <typename Parameter>
void DefineNumber(YUtility& owner, Parameter& parameter, const char* name, const char* shortName, double minimum,
                  double maximum, double defaultValue, const YTinyString& description, bool setup)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(defaultValue);
    parameter.Setup(&owner, YString(name), YString(shortName), description);
    YProcessorModule::SetRequestsSetup(parameter, setup);
}

// No toggle requests the deferred set-up, because ProcessPiece asks each one for its state on
// every piece.
void DefineToggle(YUtility& owner, YToggleParameter& parameter, const char* name, const char* shortName,
                  const char* description)
{
    parameter.Setup(&owner, YString(name), YString(shortName), Help(description), false, 0, 0);
    YProcessorModule::SetRequestsSetup(parameter, false);
}

// The setup flag has to be true for RMS, envelope and expression, whose state DeferredSetup copies
// into flags. The DC blocker and the delay are asked directly in the audio path and work without
// it.
void DefineSwitch(YUtility& owner, YSwitchParameter& parameter, const char* name, const char* shortName,
                  const char* description, bool setup)
{
    parameter.Setup(&owner, YString(name), YString(shortName), Help(description), false, false);
    YProcessorModule::SetRequestsSetup(parameter, setup);
}

// The option count is deduced from the array, so the list cannot disagree with its names. Lists
// are read by index during processing and need no deferred set-up.
template <size_t kCount>
void DefineList(YUtility& owner, YListParameter& parameter, const char* name, const char* shortName,
                const char* const (&options)[kCount], const char* description)
{
    parameter.property.SetOptions(options, int32_t(kCount));
    parameter.Setup(&owner, YString(name), YString(shortName), Help(description), 0);
    YProcessorModule::SetRequestsSetup(parameter, false);
}

// exp(-1 / (t x rate)), or 0 for a time too short to smooth.
double SmoothingCoefficient(double seconds, double rate) noexcept
{
    // The result is the share of the old level kept per sample. For 0.01 s at 48000 Hz that is 480
    // samples and exp(-1/480), about 0.9979, so after 480 samples 1/e of the old level is left. A
    // time of 0 gives 0: the level follows its input at once, and the division by zero is avoided.
    const double samples = seconds * rate;
    return std::fabs(samples) >= 1e-10 ? std::exp(-1.0 / samples) : 0.0;
}


} // namespace

// --- Expression variables ---

YUtilityExpressionVariables::YUtilityExpressionVariables(double sampleRate)
{
    // The addresses are kept while further names are added, so this relies on the table not moving
    // its entries. They let ApplyExpression write the variables without a lookup by name for every
    // sample.
    for (int32_t i = 0; i < kVariableCount; ++i)
        cells[i] = &table.Add(YString(kVariableNames[i]), 0.0).value;
    *cells[kSampleRate] = sampleRate;
}

// Fills the table used for compiling from the same list as the per-channel tables. A tree is
// compiled against one table and evaluated against another, so their names have to agree.
void YUtilityExpressionVariables::AddNames(YExpressionVariables& table)
{
    for (const char* name : kVariableNames)
        table.Add(YString(name), 0.0);
}

// --- Construction and parameters ---

YUtility::YUtility(const YPluginCreateInfo& record) : YProcessorModule(record)
{
    // DefineParameters sets the same range again through DefineNumber; a change of the limits has
    // to be made in both places.
    gain.property.SetRange(-24.0, 24.0);
    YUtilityExpressionVariables::AddNames(compileTable);
    SetPluginType(YString::Literal("YUtility"), YString::Literal("Tools"));
    // No multiparameters and no oversampling parameters of its own.
    options.multiParameterCount = 0;
    options.editorFlags[2] &= uint8_t(~0x01);
}

// A tree sits in just one of the three pointers at a time, so deleting all three frees each tree
// once. Deleting a null pointer does nothing, which covers the slots that are empty.
YUtility::~YUtility()
{
    delete activeExpression;
    delete incomingExpression.exchange(nullptr);
    FreeReturnedExpression();
}

void YUtility::DefineParameters()
{
    YProcessorModule::DefineParameters();

    basic.Setup(this, YString("Basic"), YString("Basic"),
                Help("<name>Basic panel</name> contains basic audio processing features."), false);
    SetRequestsSetup(basic, true);
    DefineNumber(*this, volume, "Volume", "Volume", 0.0, 1.0, 1.0,
                 Help("<name>Volume</name> defines the input volume adjustment, which is an alternative to gain "
                      "with a different range."),
                 false);
    DefineNumber(*this, gain, "Gain", "Gain", -24.0, 24.0, 0.0, Help("<name>Input gain</name> defines the input gain."),
                 false);
    gain.HostName = YTinyString::Literal("Input");
    DefineNumber(*this, panorama, "Panorama", "panorama", -1.0, 1.0, 0.0,
                 Help("<name>Panorama</name> defines the panorama applied to the input."), false);
    DefineNumber(*this, panoramaLaw, "Panorama law", "panlaw2", -12.0, 12.0, 6.0, YTinyString(SharedText("P_PanLaw")),
                 false);
    DefineNumber(*this, panoramaLeft, "Panorama left", "panoramaleft", -1.0, 1.0, -1.0,
                 Help("<name>Panorama left</name> defines the panorama applied to the left channel only."), false);
    DefineNumber(*this, panoramaRight, "Panorama right", "panoramaright", -1.0, 1.0, 1.0,
                 Help("<name>Panorama right</name> defines the panorama applied to the right channel only."), false);
    for (YPanoramaParameter* pan : {&panorama, &panoramaLeft, &panoramaRight})
        pan->Colour = kPanoramaColour;
    panoramaLaw.Colour = kPanoramaColour;
    DefineNumber(*this, volumeLeft, "Volume left", "VolumeLeft", 0.0, 2.0, 1.0,
                 Help("<name>Volume left</name> defines the input volume adjustment for the left channel."), false);
    DefineNumber(*this, volumeRight, "Volume right", "VolumeRight", 0.0, 2.0, 1.0,
                 Help("<name>Volume right</name> defines the input volume adjustment for the right channel."), false);
    DefineToggle(*this, invertLeft, "Invert left channel", "InvertLeft",
                 "<name>Invert left channel</name> inverts the sign of all samples in the left channel.");
    DefineToggle(*this, invertRight, "Invert right channel", "InvertRight",
                 "<name>Invert right channel</name> inverts the sign of all samples in the right channel.");
    DefineToggle(*this, swapLeftRight, "Swap left and right", "SwapLeftRight",
                 "<name>Swap left and right</name> swaps samples between the left and right channels.");
    DefineToggle(*this, silencePlaybackOn, "Silence when playback is ON", "SilencePlaybackOn",
                 "<name>Silence when playback is ON</name> makes the output of the plugin silent when the playback "
                 "is enabled and can be useful for creating narrated videos for example.");
    DefineToggle(*this, silencePlaybackOff, "Silence when playback is OFF", "SilencePlaybackOff",
                 "<name>Silence when playback is OFF</name> makes the output of the plugin silent when the playback "
                 "is disabled and can be useful for creating narrated videos for example.");
    DefineToggle(*this, silenceRealtime, "Silence when REALTIME", "SilenceOnline",
                 "<name>Silence when REALTIME</name> makes the output of the plugin silent when the playback mode "
                 "is 'realtime'.");
    DefineToggle(*this, silenceOffline, "Silence when OFFLINE", "SilenceOffline",
                 "<name>Silence when OFFLINE</name> makes the output of the plugin silent when the playback mode "
                 "is 'offline'.");

    DefineSwitch(*this, dcBlocker, "DC blocker", "DCBlocker", "<name>DC blocker</name> activates a DC blocking filter.",
                 false);
    DefineNumber(*this, dcBlockerQuality, "Quality", "DCBlockerQuality", 0.0, 1.0, 0.5,
                 Help("<name>Quality</name> defines the cut-off frequency of the DC blocker filter."), false);
    DefineList(*this, dcBlockerAttenuation, "Attenuation", "DCBlockerAttenuation", kAttenuationNames,
               "<name>Attenuation</name> defines the attenuation for the DC component.");

    DefineSwitch(*this, delay, "Delay", "DelayEnabled",
                 "<name>Delay panel</name> contains multiple ways of delaying the input signal. You may use it to "
                 "fix phase problems, compensate for latency etc.",
                 false);
    // Samples and milliseconds are added together in GetRequestedDelay. Neither needs the deferred
    // set-up, because ProcessPiece works out the length anew for each piece.
    delaySamples.property.SetRange(0, 10000);
    delaySamples.Setup(this, YString("Samples"), YString("DelaySamples"),
                       Help("<name>Samples</name> defines the number of samples by which to delay the signal."), 0);
    SetRequestsSetup(delaySamples, false);
    DefineNumber(*this, delayMilliseconds, "Milliseconds", "DelayMilliseconds", 0.0, 10.0, 0.0,
                 Help("<name>Milliseconds</name> defines the time by which to delay the signal."), false);
    DefineToggle(*this, delayReportLatency, "Report as latency", "DelayReportLatency",
                 "<name>Report as latency</name> switches the delay into \"negative delay\", which means that the "
                 "plugin will not actually perform any kind of delay processing, instead it will report the "
                 "requested delay as latency assuming the host will compensate for it by delaying all other "
                 "tracks, hence in a way shifting this track forward in time.");
    // A delay change raises the activity event: latency checked again, the host kept awake.
    for (YParameter* parameter : {static_cast<YParameter*>(&delay), static_cast<YParameter*>(&delaySamples),
                                  static_cast<YParameter*>(&delayMilliseconds),
                                  static_cast<YParameter*>(&delayReportLatency)})
        RaiseActivityOnChange(*parameter);

    DefineSwitch(*this, rms, "RMS", "RMSEnabled",
                 "<name>RMS panel</name> contains RMS (root-mean-square) detection parameters. RMS is usually used "
                 "as the input for envelope detector for dynamic processors.",
                 true);
    DefineNumber(*this, rmsLength, "Length", "RMSLength", 0.0, 1.0, 0.01,
                 Help("<name>Length</name> defines length of the RMS measurement period. A higher value provides "
                      "smoother results, but a slower response to transients."),
                 true);
    DefineNumber(*this, rmsHold, "Hold", "RMSHold", 0.0, 1.0, 0.0, YTinyString(SharedText("D_PeakHold")), true);

    DefineSwitch(*this, envelope, "Envelope", "EnvelopeEnabled",
                 "<name>Envelope panel</name> provides a simplified envelope detector. It doesn't make sense on "
                 "its own, but you can use it to prepare a secondary input for a side-chain compressor for "
                 "example.",
                 true);
    DefineNumber(*this, attack, "Attack", "Attack", 0.0, 1.0, 0.01, YTinyString(SharedText("D_Attack")), true);
    DefineNumber(*this, release, "Release", "Release", 0.0, 1.0, 0.1, YTinyString(SharedText("D_Release")), true);

    DefineSwitch(*this, math, "Math", "MathEnabled",
                 "<name>Math panel</name> contains mathematical operations which may come handy for some audio "
                 "processing.",
                 true);
    DefineNumber(*this, add, "Add", "Add", -1.0, 1.0, 0.0,
                 Help("<name>Add</name> increases every sample by the specified value. Note that this basically "
                      "adds a DC component."),
                 false);
    DefineNumber(*this, exp, "Exp", "Exp", 0.0, 1.0, 0.0,
                 Help("<name>Exp</name> makes every sample y = base^x and mixes it with the original value."), false);
    DefineNumber(*this, log, "Log", "Log", 0.0, 1.0, 0.0,
                 Help("<name>Log</name> makes every sample y = log_base(x) and mixes it with the original value."),
                 false);
    DefineList(*this, base, "Base", "Base", kBaseNames,
               "<name>Base</name> defines the base for the logarithm and exponential functions.");

    DefineSwitch(*this, expressionPanel, "Expression", "ExpressionEnabled",
                 "<name>Expression panel</name> lets you perform processing based on mathematical expressions.", true);
    // Assembled at run time, since the middle part comes from the shared expression help; the
    // result is therefore not a literal that Help could view in place.
    YString expressionHelp(kExpressionHelp);
    expressionHelp.Append(YExpressionHelp::GetText().GetRef());
    expressionHelp.Append(YTextRef("<example>0.3*x + 0.2*x1 - 0.3*x2 - 0.1*y1 + 0.4*y2</example> (a special case of "
                                   "a biquad filter)<example>sin(1000 * 2 * pi * n / sr)</example> (a 1000 Hz sine "
                                   "generator)"));
    expression.Setup(this, YString("Expression"), YString("Expression"), YTinyString(expressionHelp), YString("x"), 0,
                     0);
    SetRequestsSetup(expression, true);
    YUtility* self = this;
    // Compiling happens in the change event so that DeferredSetup has nothing to do but swap
    // pointers.
    expression.Changed.Subscribe(this, [self](const YParameterEventPayload&) { self->CompileExpression(); });
    DefineNumber(*this, parameter1, "Parameter 1", "Param1", 0.0, 1.0, 0.0,
                 Help("<name>Parameter 1</name> defines the variable <value>p1</value> (0..1), which may be used in "
                      "the expression."),
                 false);
    DefineNumber(*this, parameter2, "Parameter 2", "Param2", 0.0, 1.0, 0.0,
                 Help("<name>Parameter 2</name> defines the variable <value>p2</value> (0..1), which may be used in "
                      "the expression."),
                 false);

    DefineSwitch(*this, coder, "Coder", "Coder",
                 "<name>Coder panel</name> contains operations for encoding and decoding the audio signal between "
                 "different representations.",
                 true);
    DefineList(*this, coderMode, "Mode", "CoderMode", kCoderModeNames,
               "<name>Mode</name> defines type of the encoding to perform.");

    // The handler above is attached after the default text "x" was set, so this call is what
    // brings the default formula into being.
    CompileExpression();
}

// --- Expression hand-over ---

void YUtility::CompileExpression()
{
    // Owned locally until the hand-over, so an exception of another type than the one caught below
    // does not leak the object.
    auto compiled = std::make_unique<YUtilityCompiledExpression>();
    try
    {
        // An object with a null root is still handed over. It replaces the previous formula, so a
        // text that does not compile ends the old one instead of leaving it sounding.
        compiled->root = YExpression::Compile(expression.GetText(), compileTable);
    }
    catch (const YException&)
    {
        // The stage passes the audio unchanged until a text compiles.
        compiled->root.reset();
    }
    // Emptying the return slot first means DeferredSetup can usually take the new tree at its next
    // run without having to wait.
    FreeReturnedExpression();
    // A tree the audio thread never took is replaced (and it is only ours).
    delete incomingExpression.exchange(compiled.release(), std::memory_order_acq_rel);
    // Requested after the exchange, so the set-up that answers this request finds the tree already
    // in the slot.
    RequestDeferredSetup();
}

// The exchange takes the pointer out before deleting it, so two callers can never delete the same
// tree. Its acquire side pairs with the release store in DeferredSetup.
void YUtility::FreeReturnedExpression() noexcept
{
    delete returnedExpression.exchange(nullptr, std::memory_order_acq_rel);
}

// Collects the replaced tree even when the text is not edited again. Without this, a swap waiting
// for an empty return slot would depend on the next edit.
void YUtility::ProcessUpdate()
{
    YProcessorModule::ProcessUpdate();
    FreeReturnedExpression();
}

// --- Set-up ---

void YUtility::PrefetchPluginObject() const noexcept
{
    // Covers the object itself; sample and state storage that its containers hold elsewhere is not
    // included.
    platform::PrefetchBytes(this, sizeof(YUtility));
}

// Starts every channel from silence: filter history, levels, delay lines, formula history and the
// sample counter N are all reset. The channel count and rate are read after the base class has
// done its own set-up.
void YUtility::SetupProcessing()
{
    YProcessorModule::SetupProcessing();
    // These are the values that glide within a piece, listed in the order ProcessPiece uses them.
    // Others, such as p1 and p2 of the formula, are read once per piece and change in steps.
    UseFixedLengthRamps({&panoramaLeft, &panoramaRight, &volume, &gain, &volumeLeft, &volumeRight, &panorama, &add,
                         &exp, &log});
    // A negative count becomes 0 here, as the casts to size_t below would turn it into an enormous
    // size.
    const int32_t channels = std::max(GetChannelCount(), 0);
    const double rate = GetProcessingSampleRate();
    // Cleared before resizing because resize alone would keep the existing lines and the audio in
    // them.
    delayLines.clear();
    delayLines.resize(size_t(channels));
    dcBlockerStates.assign(size_t(channels), YUtilityDCBlockerState());
    rmsLevels.assign(size_t(channels), 0.0);
    envelopeLevels.assign(size_t(channels), 0.0);
    expressionVariables.clear();
    // One set of variables per channel keeps the histories of x and y apart. Holding them by
    // pointer lets the vector grow without moving a table that its cells point into.
    for (int32_t c = 0; c < channels; ++c)
        expressionVariables.push_back(std::make_unique<YUtilityExpressionVariables>(rate));
}

// Turns times into coefficients, takes over a new formula and publishes whether one is active. It
// frees no memory: a replaced tree is only passed back.
void YUtility::DeferredSetup()
{
    const double rate = GetProcessingSampleRate();
    // The flag and the coefficients change together here, so the sample loops never see a stage
    // switched on with coefficients that were not yet computed. The stored levels are left alone,
    // and a stage that is switched on again continues from its last level.
    rmsActive = rms.IsOn();
    if (rmsActive)
    {
        rmsCoefficient = SmoothingCoefficient(rmsLength.GetAppliedValue(), rate);
        rmsComplement = 1.0 - rmsCoefficient;
        // A hold time of 0 gives a coefficient of 0, which takes the hold out of the maximum in
        // ProcessPiece and leaves plain smoothing.
        rmsHoldCoefficient = SmoothingCoefficient(rmsHold.GetAppliedValue(), rate);
    }
    envelopeActive = envelope.IsOn();
    if (envelopeActive)
    {
        attackCoefficient = SmoothingCoefficient(attack.GetAppliedValue(), rate);
        releaseCoefficient = SmoothingCoefficient(release.GetAppliedValue(), rate);
    }

    // A newly compiled tree replaces the one in use once the previous one was collected.
    if (incomingExpression.load(std::memory_order_acquire) != nullptr)
    {
        // Swap only into an empty return slot. Storing over a tree that was not collected yet
        // would lose the last pointer to it.
        if (returnedExpression.load(std::memory_order_acquire) == nullptr)
        {
            // The exchange takes whatever is newest: a text compiled since the check above
            // replaces the earlier tree and is picked up here.
            YUtilityCompiledExpression* taken = incomingExpression.exchange(nullptr, std::memory_order_acq_rel);
            if (taken != nullptr)
            {
                // From this store on the old tree may be deleted at any moment, so nothing may
                // read through activeExpression until the next line has replaced it. On the first
                // swap the old pointer is null and the slot simply stays empty.
                returnedExpression.store(activeExpression, std::memory_order_release);
                activeExpression = taken;
            }
        }
        else
        {
            // Asks for another run so that the waiting tree is retried after
            // FreeReturnedExpression has emptied the slot.
            RequestDeferredSetup();
        }
    }
    // Whether an expression sounds decides the consent to sleep.
    const bool active = expressionPanel.IsOn() && activeExpression != nullptr && activeExpression->root != nullptr;
    // The sleep logic is told about actual changes only, and after the new flag is stored, so that
    // it reads the new state.
    if (expressionActive.load(std::memory_order_relaxed) != active)
    {
        expressionActive.store(active, std::memory_order_release);
        NoteSleepInputChanged();
    }
}

// --- Latency and tail ---

int32_t YUtility::GetRequestedDelay() const noexcept
{
    // The time is rounded to whole samples before the sample count is added. The sum stays in
    // double and is bounded first, because converting an out-of-range double to int32_t is
    // undefined. The reported latency and the real delay both use this number, so they cannot
    // drift apart.
    const double samples = std::nearbyint(GetProcessingSampleRate() * delayMilliseconds.GetAppliedValue());
    return int32_t(std::clamp(samples + double(delaySamples.property.Get()), -2147483647.0, 2147483647.0));
}

int32_t YUtility::GetProcessingLatency() const
{
    // Reporting and delaying exclude each other. With 100 samples requested, the report option
    // gives a latency of 100 and untouched audio; without it the latency is 0 and ProcessPiece
    // delays by 100.
    if (!delay.IsOn() || !delayReportLatency.IsOn())
        return 0;
    return std::max(0, GetRequestedDelay());
}

int32_t YUtility::GetTailSamples() const
{
    // A formula can sound without input, for example a sine made from N, so no finite tail can be
    // counted.
    if (IsExpressionActive())
        return -1;
    const double rate = GetProcessingSampleRate();
    // Summed in 64 bits so that the parts cannot overflow before the final limit to the int32_t
    // range.
    int64_t tail = 0;
    // The first line speaks for all of them, since ProcessPiece sets the same length on every
    // channel.
    if (delay.IsOn() && !delayLines.empty())
        tail += delayLines[0].GetLength();
    if (dcBlocker.IsOn())
        tail += kDCBlockerTail;
    // Four time constants leave about 2% of a level, as exp(-4) is roughly 0.018. With a length of
    // 0.01 s and no hold at 48000 Hz this adds about 1920 samples.
    if (rms.IsOn())
        tail += int64_t(4.0 * rate * (rmsLength.GetAppliedValue() + rmsHold.GetAppliedValue()));
    if (envelope.IsOn())
        tail += int64_t(4.0 * rate * (attack.GetAppliedValue() + release.GetAppliedValue()));
    return int32_t(std::min<int64_t>(tail, 2147483647));
}

// --- The block ---

CORVALE_BLOCK_CODE void YUtility::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    if (n <= 0)
        return;
    // A block may arrive in ProcessPiece as several pieces, so each stage has to load its state at
    // the start of a piece and store it at the end, or the joins would be audible.
    ForEachRampPiece(inputs, outputs, n, [this](float** in, float** out, int32_t m) { ProcessPiece(in, out, m); });
}

void YUtility::ProcessPiece(float** inputs, float** outputs, int32_t n)
{
    // Limited to the channels that were set up, because the state arrays are indexed without a
    // further check.
    const int32_t channels = std::min(GetChannelCount(), int32_t(delayLines.size()));
    const uint32_t count = uint32_t(n);

    // 1. Silencing by transport state.
    const bool playing = GetTransport().IsPlaying();
    const bool offlineRendering = IsRenderingOffline();
    // Playback state and rendering mode each select one of their two toggles, and either selected
    // toggle is enough to silence. Returning early freezes everything behind it: filter and level
    // states keep their values, no ramp is taken and N does not advance.
    if ((playing ? silencePlaybackOn.IsOn() : silencePlaybackOff.IsOn()) ||
        (offlineRendering ? silenceOffline.IsOn() : silenceRealtime.IsOn()))
    {
        ClearBuffers(outputs, count);
        return;
    }

    // 2 - 6. Input panoramas, volumes, gains and the panorama with law.
    ApplyDualPanorama(panoramaLeft, panoramaRight, ResolveInputs(inputs, outputs, n), outputs, count);
    // The dual panorama has written its result to the outputs, so this and the following stages
    // work in place there and no longer look at the inputs.
    ApplyGain(volume, outputs, count, 1.0);
    ApplyGain(gain, outputs, count, 1.0);
    ApplyGainToChannel(volumeLeft, outputs[0], outputs[0], count, 1.0, false);
    // A single channel gets the left volume only; the right volume and the balance need a second
    // channel.
    if (channels >= 2)
    {
        ApplyGainToChannel(volumeRight, outputs[1], outputs[1], count, 1.0, false);
        ApplyBalanceWithLaw(panorama, panoramaLaw, outputs[0], outputs[1], outputs[0], outputs[1], count);
    }

    // 7. Delay length (a longer line may allocate here, as the set-up cannot know it).
    bool delaying = false;
    if (delay.IsOn() && !delayReportLatency.IsOn())
    {
        const int32_t length = GetRequestedDelay();
        // A length of 0 leaves delaying false, and the delay lines are then bypassed altogether.
        if (length >= 1)
        {
            for (int32_t c = 0; c < channels; ++c)
                delayLines[size_t(c)].SetLength(length);
            delaying = true;
        }
    }

    // 8. DC blocker.
    if (dcBlocker.IsOn())
    {
        // The quality moves the pole between 0.995 and 0.999, always below 1, so the filter stays
        // stable. The default of 0.5 gives 0.997, a cut-off of roughly 23 Hz at 48000 Hz; nearer
        // to 1 the cut-off is lower and settling takes longer.
        const double pole = 0.995 + 0.004 * dcBlockerQuality.GetAppliedValue();
        // The clamp keeps the stage index inside the state arrays whatever option index is stored.
        const int32_t stages = std::clamp(dcBlockerAttenuation.property.Get() + 1, 1, YUtilityDCBlockerState::kMaxStages);
        for (int32_t c = 0; c < channels; ++c)
        {
            YUtilityDCBlockerState& state = dcBlockerStates[size_t(c)];
            state.stageCount = stages;
            state.quality = dcBlockerQuality.GetAppliedValue();
            float* samples = outputs[c];
            // Each stage filters the output of the one before it, in the same buffer, which is how
            // the slopes add up.
            for (int32_t stage = 0; stage < stages; ++stage)
            {
                double x1 = state.previousInput[stage];
                double y1 = state.previousOutput[stage];
                for (int32_t i = 0; i < n; ++i)
                {
                    const double x = samples[i];
                    // For a constant input x - x1 is 0 and the output just decays. With a pole of
                    // 0.997, a jump from 0 to a steady 1 gives 1, then 0.997, then about 0.994,
                    // and so on towards 0.
                    const double y = pole * y1 + x - x1;
                    x1 = x;
                    y1 = y;
                    samples[i] = float(y);
                }
                state.previousInput[stage] = x1;
                state.previousOutput[stage] = y1;
            }
        }
    }

    // 9. Polarity and swap.
    if (invertLeft.IsOn())
        platform::MultiplyByConstantInPlace(-1.0f, outputs[0], n);
    if (channels >= 2)
    {
        if (invertRight.IsOn())
            platform::MultiplyByConstantInPlace(-1.0f, outputs[1], n);
        // Swapping comes after the inversion, so "right" in the toggle above means the channel
        // before the swap: an inverted right channel comes out on the left.
        if (swapLeftRight.IsOn())
            std::swap_ranges(outputs[0], outputs[0] + n, outputs[1]);
    }

    // 10. Delay.
    if (delaying)
    {
        for (int32_t c = 0; c < channels; ++c)
            delayLines[size_t(c)].ProcessInPlace(outputs[c], n);
    }

    // 11. RMS.
    if (rmsActive)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            // The stored level is the mean square; only the samples written out are its root.
            double level = rmsLevels[size_t(c)];
            float* samples = outputs[c];
            for (int32_t i = 0; i < n; ++i)
            {
                const float square = samples[i] * samples[i];
                // The first term is the slowest permitted fall, the second is ordinary smoothing,
                // and the larger wins. With a level of 0.5, a silent input, a smoothing
                // coefficient of 0.9 and a hold coefficient of 0.99, the candidates are 0.495 and
                // 0.45, so the level falls at the hold rate. Rising input still goes through the
                // length.
                level = std::max(rmsHoldCoefficient * level, rmsComplement * double(square) + rmsCoefficient * level);
                samples[i] = float(std::sqrt(level));
            }
            rmsLevels[size_t(c)] = level;
        }
    }

    // 12. Envelope.
    if (envelopeActive)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            double level = envelopeLevels[size_t(c)];
            float* samples = outputs[c];
            for (int32_t i = 0; i < n; ++i)
            {
                // The floor also replaces negative samples, so the level cannot go negative and
                // its root stays defined.
                const double x = std::max(samples[i], kEnvelopeFloor);
                // The coefficient is the share of the distance to x that remains. Rising from 0.2
                // to 1 with an attack of 0.9 gives 1 - 0.8 x 0.9 = 0.28; falling from 1 to 0.2
                // with a release of 0.99 gives 0.2 + 0.8 x 0.99 = 0.992.
                level = x + (level - x) * (level >= x ? releaseCoefficient : attackCoefficient);
                samples[i] = float(std::sqrt(level));
            }
            envelopeLevels[size_t(c)] = level;
        }
    }

    // 13 - 15. Math, expression, coder.
    const bool mathOn = math.IsOn();
    // The switch was read once, so the bounding at the end runs exactly when the math did, even if
    // the switch is changed in between.
    if (mathOn)
        ApplyMath(outputs, channels, n);
    if (IsExpressionActive())
        ApplyExpression(outputs, channels, n);
    // The coder needs a pair; with one channel or more than two it is skipped.
    if (channels == 2 && coder.IsOn())
        ApplyCoder(outputs[0], outputs[1], n);
    // The exponential and logarithm reach any magnitude (and NaN): later processors get bounded
    // samples.
    if (mathOn)
    {
        for (int32_t c = 0; c < channels; ++c)
            BoundChannel(outputs[c], n, kOutputBound);
    }
}

// Adds a constant, then blends towards the exponential, then towards the logarithm, each working
// on the result of the one before. The output can be very large, which is why ProcessPiece bounds
// it afterwards.
void YUtility::ApplyMath(float* const* channels, int32_t channelCount, int32_t n) noexcept
{
    // Shared by the three ramps below. TakeValueRamp is called for each amount on every piece,
    // even at zero, so that a ramp is not left untaken. The Exp and Log loops use step whether or
    // not a ramp runs, so they depend on it being 0 when the call returns false.
    double start = 0.0, step = 0.0;
    // Add.
    if (add.TakeValueRamp(n, start, step))
    {
        for (int32_t c = 0; c < channelCount; ++c)
            for (int32_t i = 0; i < n; ++i)
                channels[c][i] = float(double(channels[c][i]) + start + double(i) * step);
    }
    else if (std::fabs(start) >= kChanged)
    {
        for (int32_t c = 0; c < channelCount; ++c)
            platform::AddConstantInPlace(float(start), channels[c], n);
    }

    // Each factor is 1 / ln(base), which turns a natural logarithm into one of that base: ln(8) x
    // 1.4427 is 3 for base 2.
    static constexpr double kBases[] = {2.0, 2.718281828459045, 10.0};
    static constexpr double kLogFactors[] = {1.4426950408889634, 1.0, 0.43429448190325176};
    const int32_t baseIndex = std::clamp(base.property.Get(), 0, 2);
    const double logBase = std::log(kBases[baseIndex]);
    // Exp: x + m (b^x - x).
    if (exp.TakeValueRamp(n, start, step) || std::fabs(start) >= kChanged)
    {
        for (int32_t c = 0; c < channelCount; ++c)
            for (int32_t i = 0; i < n; ++i)
            {
                // Writing base^x as exp(ln(base) x) serves all three bases with one loop. For base
                // 2, a sample of 0.5 and an amount of 0.25, the result is 0.5 + 0.25 x (1.4142 -
                // 0.5), about 0.729.
                const double x = channels[c][i];
                channels[c][i] = float(x + (start + double(i) * step) * (std::exp(logBase * x) - x));
            }
    }
    // Log: x + m (log_b(max(x, 1e-20)) - x).
    const double factor = kLogFactors[baseIndex];
    if (log.TakeValueRamp(n, start, step) || std::fabs(start) >= kChanged)
    {
        for (int32_t c = 0; c < channelCount; ++c)
            for (int32_t i = 0; i < n; ++i)
            {
                // The lower limit keeps zero and negative samples out of the logarithm. At full
                // amount in base 10 such a sample becomes -20, not minus infinity or NaN.
                const double x = channels[c][i];
                channels[c][i] = float(x + (start + double(i) * step) * (std::log(std::max(x, 1e-20)) * factor - x));
            }
    }
}

void YUtility::ApplyExpression(float* const* channels, int32_t channelCount, int32_t n) noexcept
{
    // Dereferenced unchecked: the caller enters only with an active formula, and DeferredSetup
    // declares one active only if both the object and its root exist.
    const YExpressionNode& root = *activeExpression->root;
    const double p1 = parameter1.GetAppliedValue();
    const double p2 = parameter2.GetAppliedValue();
    using V = YUtilityExpressionVariables;
    for (int32_t c = 0; c < channelCount && c < int32_t(expressionVariables.size()); ++c)
    {
        // The values live in this channel's table; writing through the cells is what Evaluate sees
        // when it gets the table.
        V& variables = *expressionVariables[size_t(c)];
        double* const* cell = variables.cells;
        *cell[V::kP1] = p1;
        *cell[V::kP2] = p2;
        float* samples = channels[c];
        for (int32_t i = 0; i < n; ++i)
        {
            *cell[V::kX] = samples[i];
            const double v = YExpression::Evaluate(root, variables.table);
            const float limited = float(v);
            // NaN fails ordinary comparisons, so it is tested on its own and becomes 1; infinities
            // end at 1 or -1 through the limits. The y history below takes the value before
            // limiting.
            samples[i] = std::isnan(limited) ? 1.0f : std::max(std::min(limited, 1.0f), -1.0f);
            // Shifted from the oldest down: x3 goes to x4, x2 to x3, then x1 to x2. In the
            // opposite order x1 would be copied into all of them. N is raised after the
            // evaluation, so the first sample sees 0.
            for (int32_t k = 3; k > 0; --k)
            {
                *cell[V::kX1 + k] = *cell[V::kX1 + k - 1];
                *cell[V::kY1 + k] = *cell[V::kY1 + k - 1];
            }
            *cell[V::kX1] = *cell[V::kX];
            *cell[V::kY1] = v;
            *cell[V::kCount] += 1.0;
        }
    }
}

void YUtility::ApplyCoder(float* left, float* right, int32_t n) const noexcept
{
    // An index outside the listed modes leaves both channels unchanged.
    switch (coderMode.property.Get())
    {
    case 0:
        for (int32_t i = 0; i < n; ++i)
        {
            // Both samples are copied first, because the left one is overwritten before the right
            // result is computed. With 0.6 and 0.2 this gives 0.4 and 0.2.
            const float l = left[i], r = right[i];
            left[i] = (l + r) * 0.5f;
            right[i] = (l - r) * 0.5f;
        }
        break;
    case 1:
        for (int32_t i = 0; i < n; ++i)
        {
            // Undoes mode 0 without a factor, as the halving was done there: 0.4 and 0.2 become
            // 0.6 and 0.2 again.
            const float l = left[i], r = right[i];
            left[i] = l + r;
            right[i] = l - r;
        }
        break;
    case 2:
        // The sum is computed before either channel is written, so the chained assignment needs no
        // copies.
        for (int32_t i = 0; i < n; ++i)
            left[i] = right[i] = (left[i] + right[i]) * 0.5f;
        break;
    case 3:
        for (int32_t i = 0; i < n; ++i)
            left[i] = right[i] = (left[i] - right[i]) * 0.5f;
        break;
    case 4:
        platform::CopyFloats(left, right, n);
        break;
    case 5:
        platform::CopyFloats(right, left, n);
        break;
    default:
        break;
    }
}

} // namespace corvale

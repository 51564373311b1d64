/*
 * Crushes blocks of audio: samples become short integer codes, are combined bitwise with a control
 * signal's codes, and are turned back and filtered. The parameters write into blockSettings, from
 * which each block takes one snapshot. SetupProcessing must have sized the per-channel state and
 * the pointer arrays before a block can run, and DeferredSetup designs the low-pass and updates
 * the tempo length. ProcessBasicPlugin then picks the inputs, writes the gained signal to the
 * outputs, has ProcessBits rework it in place and blends the dry input back in. The multi-band
 * class at the end uses the same module for its bands.
 */
#include "processors/effects/YCrumblet.h"

#include "dsp/kernels/filters/YCascadeKernels.h"
#include "platform/signalkit/SignalKit.h"
#include "plugin/configuration/YPresetManagerPluginGroupBase.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace corvale
{

namespace
{

// Indexed by the operation numbers of YBitOperations, so the order has to match that enumeration.
// The names also begin the names of the bit toggles.
constexpr const char* kOperationNames[YCrumblet::kOperationCount] = {"XOR", "Replace", "AND", "OR"};
// 1 / sqrt(2), the Butterworth value: a second-order section is 3 dB down at its cut-off and has
// no peak before it. Both the low-pass and the DC blocker use it.
constexpr double kSectionQ = 0.7071067811865476;
constexpr double kDCBlockerFrequency = 10.0;
constexpr uint32_t kLowPassColour = 0xFF007F1B;
// Editor flags 1: the global "AGC" and "Limiter" features, which a bit-crusher does without.
constexpr uint8_t kGainCompensationFeature = 0x20;
constexpr uint8_t kLimiterFeature = 0x40;

// Help texts are literals: the parameters view them in place instead of copying them.
YTinyString Help(const char* literal) { return YTinyString::Literal(literal); }

// Sets the range before the default, so that the default meets the final limits, and both before
// Setup. The low-pass passes true for requestsSetup because its filter is designed in the set-up
// and not in the block; gains, mix and delay are read by the block itself and pass false.
template <typename Parameter>
void DefineNumber(YProcessorModule& owner, Parameter& parameter, const char* name, const char* shortName,
                  double minimum, double maximum, double defaultValue, const char* description, bool requestsSetup)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(defaultValue);
    parameter.Setup(&owner, YString(name), YString(shortName), Help(description));
    YProcessorModule::SetRequestsSetup(parameter, requestsSetup);
}

void DefineToggle(YProcessorModule& owner, YToggleParameter& toggle, const char* name, const YString& shortName,
                  bool on, const char* description, bool requestsSetup)
{
    toggle.Setup(&owner, YString(name), shortName, Help(description), on, 0, 0);
    YProcessorModule::SetRequestsSetup(toggle, requestsSetup);
}

const char* const kSideChainHelp =
    "<name>Side-chain</name> button activates the side-chain input. When enabled, the processor doesn't analyze the "
    "regular input and uses the secondary input instead. Each operation combines the bits of the processed signal "
    "with a control signal: without the side-chain the control signal is the main input itself, and it differs "
    "from the processed signal only when the global delay is used or the operation's shift is not zero. With the "
    "side-chain the control signal is the secondary input, which is not affected by the input gain.";
const char* const kAGCHelp =
    "<name>AGC</name> (automatic gain compensation) enables automatic adjustment of the output volume so that it "
    "matches the input volume. The compensation is not linear and takes some time to adapt to a new signal.";
const char* const kDelayHelp =
    "<name>Delay</name> controls the input delay for the modification signal. With a delay the samples are "
    "processed against the delayed signal, taken from the main input or from the side-chain. When the "
    "synchronization is on, the tempo-synchronized length overrides this delay.";
const char* const kOperationHelp[YCrumblet::kOperationCount] = {
    "<name>XOR panel</name> controls the XOR operation. Without a control signal every selected bit is inverted in "
    "each sample. With a control signal a selected bit is inverted where the control signal has the bit set.",
    "<name>Replace panel</name> controls the Replace operation. Without a control signal it changes nothing, since "
    "the control signal equals the input. With a control signal (a delay, the side-chain or a shift) each "
    "selected bit is taken from the control signal.",
    "<name>AND panel</name> controls the AND operation. Without a control signal only the selected bits survive, so "
    "no selected bit gives a silent output. With a control signal a selected bit survives only where the control "
    "signal has it too.",
    "<name>OR panel</name> controls the OR operation. Without a control signal the selected bits are set in every "
    "sample, which usually produces a DC offset. With a control signal a selected bit is set where either signal "
    "has it.",
};
// Entry 1 is the text for Replace and entry 0 serves the other three operations; kRotateHelp is
// indexed the same way.
const char* const kShiftHelp[2] = {
    "<name>Shift</name> lets you shift the bits in the control signal right or left. In rotation mode this somehow "
    "shuffles the bits. If the rotation mode is disabled, this makes the control signal higher or lower.",
    "<name>Shift</name> lets you shift the bits in the control signal right or left. In rotation mode this shuffles "
    "the bits in some way. If the rotation mode is disabled, this makes the control signal higher or lower.",
};
const char* const kRotateHelp[2] = {
    "<name>Rotate</name> activates rotation mode, in which shifting bits right starts getting the removed ones back "
    "from the left and vice versa. This is generally useful, because otherwise these bits would simply disappear.",
    "<name>Rotate</name> activates rotation mode, in which shifting bits right starts adding those removed ones back "
    "in from the left and vice versa. This is generally useful, because otherwise these bits would simply "
    "disappear.",
};

// A value that the parameters bound to it write as a relaxed atomic.
template <typename T>
T ReadRelaxed(const T& variable) noexcept
{
    // atomic_ref needs a non-const object, hence the cast; the load itself changes nothing.
    // Relaxed order makes each value whole but promises nothing between values, so a block may see
    // one setting already changed and another not yet.
    return std::atomic_ref<T>(const_cast<T&>(variable)).load(std::memory_order_relaxed);
}

// Clearing first drops the old entries, so that no channel carries filter memory over from before
// the set-up.
template <typename Array>
void ResetCount(Array& values, int32_t n)
{
    values.Clear();
    values.SetCount(n);
}

} // namespace

// Prepares everything ProcessBits needs for a channel count and block size. Delay lines are kept
// and emptied, filter states are made anew, and the scratch buffers only grow, so a later set-up
// with smaller blocks keeps the larger ones.
void YCrumbletState::Setup(int32_t channels, double sampleRate, int32_t maxBlock, bool compensates, bool offline)
{
    const int32_t n = std::max(channels, 0);
    delays.SetCount(n);
    for (YChannelDelay& line : delays)
        line.Empty();
    ResetCount(lowPassStates, n);
    gainCompensation.Setup(n, sampleRate, compensates, offline ? YStorageGrowth::InPlace : YStorageGrowth::Spares);
    ResetCount(dcBlockerStates, n);
    // At least one sample, even for a block size of 0, because ProcessBits returns without
    // processing when its scratch buffers have no room.
    const int32_t samples = std::max(maxBlock, 1);
    // The three scratch buffers are always resized together here, so the count of one speaks for
    // all.
    if (workCodes.Count() < samples)
    {
        workCodes.SetCount(samples);
        controlCodes.SetCount(samples);
        controlSamples.SetCount(samples);
    }
    if (silence.Count() < samples)
        silence.SetCount(samples);
    platform::ZeroFloats(silence.Data(), silence.Count());
    // The filters can't be settled yet: their resting level depends on the bit settings, which are
    // read when the first block runs.
    historiesPending = true;
}

// Starts both filters as if silence had been running for a long time. Silence is rarely coded as
// exactly 0: at 8 bits with no operation on it comes out as -1/255, and at 1 bit as -1. Filters
// starting from zero would answer the step to that level with an audible transient.
void YCrumbletState::SettleFilterHistories(float resting) noexcept
{
    // The low-pass passes a steady input unchanged (its gain at 0 Hz is 1); the DC blocker's
    // feed-forward terms then cancel it (b1 = -2 b0, b2 = b0) with no output to feed back. Exactly
    // where the products round alike: sample by sample always, in the grouped path, whose fused
    // multiply-adds round once, where b0 x resting is exact (resting a power of two: 1 and 12 to
    // 16 bits with no operation on, the product's case); otherwise to the rounding any length of
    // silence leaves in the blocker, some 1e-11.
    const double value = resting;
    for (YBiquadState& state : lowPassStates)
        state = YBiquadState{value, value, value, value};
    for (YBiquadState& state : dcBlockerStates)
        state = YBiquadState{0.0, value, 0.0, value};
    historiesPending = false;
}

YCrumblet::YCrumblet(const YPluginCreateInfo& record) : YProcessorModule(record)
{
    // Bound before any range or default is set: those write the bound variables.
    bits.property.holder.Bind(&blockSettings.bits);
    for (int32_t k = 0; k < kOperationCount; ++k)
    {
        operationSwitches[k].Bind(&blockSettings.operationSwitches[k]);
        shifts[k].property.holder.Bind(&blockSettings.shifts[k]);
        rotates[k].Bind(&blockSettings.rotates[k]);
        for (int32_t t = 0; t < kBitToggles; ++t)
            bitToggles[k][t].Bind(&blockSettings.bitToggles[k][t]);
    }
    // These ranges hold until DefineParameters runs, which sets the same limits again together
    // with names and defaults.
    inputGain.property.SetRange(-24.0, 24.0);
    outputGain.property.SetRange(-24.0, 24.0);
    dryWet.property.SetRange(0.0, 1.0);
    dryWet.property.SetDefault(1.0);
    bits.property.SetRange(YBitOperations::kMinBits, YBitOperations::kMaxBits);
    delay.property.SetRange(0.0, kMaxDelaySeconds);
    lowPass.property.SetRange(20.0, 20000.0);
    lowPass.property.SetDefault(8000.0);
    for (int32_t k = 0; k < kOperationCount; ++k)
        shifts[k].property.SetRange(-16, 16);
    SetPluginType(YString::Literal("YCrumblet"), YString::Literal("Distortion"));
    options.multiParameterCount = 4;
    // Clears just the two feature bits, 0x20 and 0x40, and leaves the other flags as the base set
    // them. The cast is there because ~ works on int.
    options.editorFlags[0] &= uint8_t(~(kGainCompensationFeature | kLimiterFeature));
    // Main input and side-chain.
    SetInputBusCount(2);
}

// An index outside the operations gives an empty text, never null, so callers can use the result
// without a check.
const char* YCrumblet::GetOperationName(int32_t operation) noexcept
{
    return operation >= 0 && operation < kOperationCount ? kOperationNames[operation] : "";
}

void YCrumblet::DefineParameters()
{
    YProcessorModule::DefineParameters();
    DefineNumber(*this, inputGain, "Input gain", "GainIn", -24.0, 24.0, 0.0,
                 "<name>Input gain</name> defines the power modification applied to the input signal.", false);
    inputGain.HostName = YTinyString::Literal("Input");
    DefineNumber(*this, outputGain, "Output gain", "GainOut", -24.0, 24.0, 0.0,
                 "<name>Output gain</name> defines the power modification applied to the output signal.", false);
    outputGain.HostName = YTinyString::Literal("Output");
    DefineNumber(*this, dryWet, "Dry/Wet", "DryWet", 0.0, 1.0, 1.0,
                 "<name>Dry/Wet</name> defines ratio between dry and wet signals. 100% means fully processed, 0% "
                 "means no processing at all.",
                 false);
    globals.Setup(this, YString("Globals"), YString(),
                  Help("<name>Globals panel</name> controls the global parameters of the bit processor."), false, false);
    SetRequestsSetup(globals, false);
    DefineToggle(*this, sideChain, "Side-chain", YString("SideChain"), false, kSideChainHelp, false);
    DefineToggle(*this, agc, "AGC", YString(), false, kAGCHelp, true);
    DefineToggle(*this, dcBlocker, "DC blocker", YString("DCBlocker"), true,
                 "<name>DC blocker</name> activates the integrated DC blocker that should remove any signal offset "
                 "often caused by the bit-based processing.",
                 true);
    bits.property.SetRange(YBitOperations::kMinBits, YBitOperations::kMaxBits);
    bits.Setup(this, YString("Bits"), YString(),
               Help("<name>Bits</name> controls the number of bits in each sample that are processed. The lower the "
                    "number, the lower the accuracy and more lo-fi the sound becomes."),
               8);
    SetRequestsSetup(bits, false);
    DefineNumber(*this, delay, "Delay", "", 0.0, kMaxDelaySeconds, 0.0, kDelayHelp, false);
    DefineNumber(*this, lowPass, "Low-pass", "LP", 20.0, 20000.0, 8000.0,
                 "<name>Low-pass</name> controls the low-pass filter cut-off frequency. The filter is applied only to "
                 "the processed signal.",
                 true);
    lowPass.Colour = kLowPassColour;

    // "Count" and "Modify" divide the synchronised length; no phase.
    tempoSync.options = YTempoSync::kCountOption | YTempoSync::kModifyOption;
    tempoSync.DefineParameters(this);

    // Keys carry the operation's index, which keeps the four sets of parameters apart: AND, index
    // 2, gets Enable2, Shift2 and Rotate2.
    for (int32_t k = 0; k < kOperationCount; ++k)
    {
        const YString index = YString::FromInteger(k);
        YString enableKey("Enable");
        enableKey.Append(index);
        operationSwitches[k].Setup(this, YString(kOperationNames[k]), enableKey, Help(kOperationHelp[k]), false,
                                   k == YBitOperations::kXor);
        // Each operation panel keeps presets of its own.
        YPresetManagerPluginGroupBase::Attach(operationSwitches[k], YString("YCrumbletProcessor"), k);
        SetRequestsSetup(operationSwitches[k], false);
        YString shiftKey("Shift");
        shiftKey.Append(index);
        shifts[k].property.SetRange(-16, 16);
        // OR gets a shift of 2 and the others 0. With a shift, OR no longer just sets the selected
        // bits: without a control signal it combines each code with itself moved right by two
        // bits.
        shifts[k].Setup(this, YString("Shift"), shiftKey, Help(kShiftHelp[k == 1 ? 1 : 0]),
                        k == YBitOperations::kOr ? 2 : 0);
        SetRequestsSetup(shifts[k], false);
        YString rotateKey("Rotate");
        rotateKey.Append(index);
        DefineToggle(*this, rotates[k], "Rotate", rotateKey, true, kRotateHelp[k == 1 ? 1 : 0], false);
        DefineBitParameters(bitToggles[k], kOperationNames[k], k);
    }
}

// Toggles count from 1 in names and keys but from 0 in the array. The third toggle of Replace is
// named "Replace 3", has the key Bit3X1 and sits at index 2. The first toggle stands for the
// code's most significant bit, whatever the bit count.
void YCrumblet::DefineBitParameters(YToggleParameter* toggles, const char* operationName, int32_t operation)
{
    for (int32_t t = 1; t <= kBitToggles; ++t)
    {
        YString name(operationName);
        name.Append(" ");
        name.Append(YString::FromInteger(t));
        YString key("Bit");
        key.Append(YString::FromInteger(t));
        key.Append("X");
        key.Append(YString::FromInteger(operation));
        toggles[t - 1].Setup(this, name, key, YTinyString(), false, 0, 0);
        SetRequestsSetup(toggles[t - 1], false);
    }
}

void YCrumblet::SetupProcessing()
{
    YProcessorModule::SetupProcessing();
    dcBlockerSection.SetFilter(kBiquadHighPass, 0.0, kDCBlockerFrequency, processingSampleRate, kSectionQ);
    // The look-ahead block the kernel runs from is built with the design, rather than by the
    // first block that runs it (after a bypass, the block that switches the module on).
    YCascadeKernels::BiquadPrepareLookAhead(dcBlockerSection);
    const int32_t channels = std::max(GetChannelCount(), 0);
    state.Setup(channels, processingSampleRate, GetMaxBlockSize(), agc.IsOn(), IsRenderingOffline());
    // Sized here so that the block only fills them in; ProcessBasicPlugin compares their count
    // with the channels before it writes.
    mainPointers.SetCount(channels);
    sidePointers.SetCount(channels);
}

// Works out what depends on parameter values but is too costly for each block. At or above
// kLowPassOffFrequency no filter is designed, and lowPassActive makes ProcessBits skip the section
// altogether.
void YCrumblet::DeferredSetup()
{
    tempoSync.UpdateLength();
    const double frequency = lowPass.GetAppliedValue();
    lowPassActive = frequency < kLowPassOffFrequency;
    // Never at or above Nyquist: the default 8 kHz is Nyquist itself at 16 kHz.
    if (lowPassActive)
    {
        lowPassSection.SetFilter(kBiquadLowPass, 0.0, std::min(frequency, kLowPassRateLimit * processingSampleRate),
                                 processingSampleRate, kSectionQ);
        YCascadeKernels::BiquadPrepareLookAhead(lowPassSection);
    }
}

// Feeds the current parameters, host tempo and sample rate to the static overload, which does the
// arithmetic and reads no member.
int32_t YCrumblet::ComputeDelaySamples() const noexcept
{
    return ComputeDelaySamples(tempoSync, delay.GetAppliedValue(), GetTransport().tempo, processingSampleRate);
}

int32_t YCrumblet::ComputeDelaySamples(const YTempoSync& sync, double seconds, double tempo,
                                       double sampleRate) noexcept
{
    // Written as a negated comparison so that a NaN rate is caught along with zero and negative
    // ones.
    if (!(sampleRate > 0.0))
        return 0;
    // Adding 0.5 before floor rounds to the nearest sample: 0.0005 s at 44100 Hz is 22.05, so 22.
    // The longest delay is rounded in the same way as the delay itself.
    const double limit = std::floor(kMaxDelaySeconds * sampleRate + 0.5);
    double samples = 0.0;
    // The synchronised delay is half the period in whole samples, so a period of 48001 gives
    // 24000; it replaces the delay in seconds entirely. With the synchronisation off, a delay that
    // is infinite or NaN leaves samples at 0.
    if (sync.IsOn())
    {
        // No tempo above 0 gives a period of 0, so no delay.
        samples = double(std::max(sync.GetPeriodSamples(tempo, sampleRate) / 2, 0));
    }
    else if (std::isfinite(seconds))
    {
        samples = std::floor(sampleRate * seconds + 0.5);
    }
    // Clamped while still a double, because converting a value beyond the int32_t range would be
    // undefined. The limit holds for synchronised delays too.
    return int32_t(std::clamp(samples, 0.0, limit));
}

// Copies the settings once per block, so every channel and chunk of that block runs with the same
// operations even if a parameter moves meanwhile.
YBitOperations YCrumblet::GetBitOperations() const noexcept
{
    // The parameters' values, read where they live, as the parameters read them (a host may set
    // them from another thread).
    const YBlockSettings& settings = blockSettings;
    YBitOperations operations;
    // Held to 1..16 before the loop, since the masks below are built for this width. Reading the
    // width again there could pair a mask with another code length.
    operations.bits =
        std::clamp(ReadRelaxed(settings.bits), YBitOperations::kMinBits, YBitOperations::kMaxBits);
    for (int32_t k = 0; k < kOperationCount; ++k)
    {
        bool selected[kBitToggles] = {};
        for (int32_t t = 0; t < kBitToggles; ++t)
            selected[t] = ReadRelaxed(settings.bitToggles[k][t]);
        YBitOperations::Operation& operation = operations.operations[k];
        operation.enabled = ReadRelaxed(settings.operationSwitches[k]);
        operation.shift = ReadRelaxed(settings.shifts[k]);
        operation.rotate = ReadRelaxed(settings.rotates[k]);
        // With 8 bits and toggles 1 and 3 on, bits 7 and 5 are selected and the mask is 128 + 32 =
        // 160.
        operation.mask = YBitOperations::MaskFromToggles(selected, operations.bits);
    }
    return operations;
}

// Sends one zero sample through the same steps as a block, to find the level that silence comes
// out at. At 8 bits zero becomes code 127. With no operation on, that returns -1/255; with XOR on
// its first toggle alone and no shift or control signal, it becomes 127 ^ 128 = 255 and returns
// +1.
float YCrumblet::SilenceSample(const YBitOperations& operations, bool controlUsed) noexcept
{
    const float zero = 0.0f;
    uint32_t work = 0;
    YBitOperations::Quantise(&zero, &work, 1, operations.bits);
    // Copied before Apply overwrites work. A silent control signal has the same code as a silent
    // input.
    const uint32_t control = work;
    operations.Apply(&work, controlUsed ? &control : nullptr, 1);
    float sample = 0.0f;
    YBitOperations::Dequantise(&work, &sample, 1, operations.bits);
    return sample;
}

void YCrumblet::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    const int32_t channels = GetChannelCount();
    if (n <= 0 || channels <= 0)
        return;
    // Without a set-up for this many channels there is nowhere to put the pointers, so the block
    // is answered with silence.
    if (mainPointers.Count() < channels || state.silence.Count() <= 0)
    {
        ClearBuffers(outputs, uint32_t(n));
        return;
    }
    // The unprocessed main input and side-chain; a missing channel is silence, and a side-chain
    // that is not there (one input bus, or no channel) is the main input.
    const int32_t stride = GetBusStride();
    // The side-chain's channels follow the main ones in inputs, one stride further on: with a
    // stride of 2, channel 1 of the side-chain is inputs[3].
    const bool sideBus = GetInputBusCount() >= 2 && stride > 0;
    const float* silence = state.silence.Data();
    const bool silenceFits = state.silence.Count() >= n;
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* main = inputs != nullptr ? inputs[c] : nullptr;
        if (main == nullptr)
        {
            // The zero buffer can stand in for a missing channel only if it covers the whole
            // block; otherwise reading it would run past its end, so all outputs are cleared.
            if (!silenceFits)
            {
                ClearBuffers(outputs, uint32_t(n));
                return;
            }
            main = silence;
        }
        const float* side = sideBus && inputs != nullptr && c < stride ? inputs[stride + c] : nullptr;
        mainPointers[c] = main;
        sidePointers[c] = side != nullptr ? side : main;
    }
    const uint32_t count = uint32_t(n);
    // The gained signal goes to the outputs while mainPointers keeps naming the plain input, which
    // is needed twice more: as the control signal in ProcessBits and as the dry side of the
    // crossfade.
    ApplyGain(inputGain, mainPointers.Data(), outputs, count, 1.0, false);
    ProcessBits(state, mainPointers.Data(), sidePointers.Data(), outputs, n);
    ApplyGain(outputGain, outputs, count, 1.0);
    // Comes after the output gain, so that gain acts on the wet signal only.
    CrossfadeBuffers(dryWet, mainPointers.Data(), outputs, count, false);
}

// On entry outputs hold the gained input, and they are reworked in place. The main and side inputs
// are only read, for the control signal and the gain compensation.
void YCrumblet::ProcessBits(YCrumbletState& processing, const float* const* mainInputs,
                            const float* const* sideInputs, float* const* outputs, int32_t n) noexcept
{
    // The smallest count wins, so no channel runs without its own delay line and filter states.
    const int32_t channels = std::min({GetChannelCount(), processing.delays.Count(), processing.lowPassStates.Count(),
                                       processing.dcBlockerStates.Count()});
    const int32_t room = std::min({processing.workCodes.Count(), processing.controlCodes.Count(),
                                   processing.controlSamples.Count()});
    if (n <= 0 || channels <= 0 || room <= 0)
        return;
    // Switched on after the set-up, the compensation takes its windows here first.
    const bool compensates = agc.IsOn() && processing.gainCompensation.Engage();
    // Has to see the input before the outputs are crushed; ProcessOutput closes the pair after the
    // filters.
    if (compensates)
        processing.gainCompensation.ProcessInput(mainInputs, n, channels);

    const YBitOperations operations = GetBitOperations();
    const int32_t bitCount = operations.bits;
    const float* const* controlSources = sideChain.IsOn() ? sideInputs : mainInputs;
    const int32_t delaySamples = ComputeDelaySamples();
    // The length is set every block, also while no control signal runs (the lines then stand
    // still); a longer line takes its larger ring here.
    for (int32_t c = 0; c < channels; ++c)
        processing.delays[c].SetLength(delaySamples);
    // A shift alone needs no control signal: with a null control, Apply takes the working code
    // itself as the operand and shifts that.
    const bool controlUsed = sideChain.IsOn() || delaySamples > 0;
    // The first block after a set-up starts the filters where silence leaves them, for the
    // settings it runs with.
    if (processing.historiesPending)
        processing.SettleFilterHistories(SilenceSample(operations, controlUsed));

    uint32_t* work = processing.workCodes.Data();
    uint32_t* control = processing.controlCodes.Data();
    float* delayed = processing.controlSamples.Data();
    for (int32_t c = 0; c < channels; ++c)
    {
        float* output = outputs[c];
        // Blocks longer than the scratch buffers are worked in pieces: 1000 samples with room for
        // 512 run as 512 and 488. The channels take turns with the same buffers, so nothing in
        // them may be kept from one piece to the next.
        for (int32_t offset = 0; offset < n; offset += room)
        {
            const int32_t length = std::min(room, n - offset);
            if (controlUsed)
            {
                processing.delays[c].ProcessTo(controlSources[c] + offset, delayed, length);
                YBitOperations::Quantise(delayed, control, length, bitCount);
            }
            YBitOperations::Quantise(output + offset, work, length, bitCount);
            operations.Apply(work, controlUsed ? control : nullptr, length);
            YBitOperations::Dequantise(work, output + offset, length, bitCount);
        }
        // The filters take the whole block at once, after all its pieces are decoded. The low-pass
        // comes first, the order SettleFilterHistories relies on when it gives the blocker the
        // low-pass's resting level as its input.
        if (lowPassActive)
            YCascadeKernels::RunBiquadSection(lowPassSection, processing.lowPassStates[c], output, output, n);
        if (dcBlocker.IsOn())
            YCascadeKernels::RunBiquadSection(dcBlockerSection, processing.dcBlockerStates[c], output, output, n);
    }

    // Uses the flag fixed at the start of the block, so ProcessInput and ProcessOutput stay paired
    // even if the switch changes in between.
    if (compensates)
        processing.gainCompensation.ProcessOutput(outputs, n, channels);
}

// Hands the base a factory for YCrumblet, so the bands are full modules with parameters, delay
// lines and filter states of their own.
YCrumbletMB::YCrumbletMB(const YPluginCreateInfo& record)
    : YProcessorModuleMB(record, YString::Literal("YCrumbletMB"), YString::Literal("Distortion"),
                         YString::Literal("YMultiBandCrumblet"), &CreateBand<YCrumblet>)
{
    options.modulatorCount = 4;
    options.multiParameterCount = 64;
    // Main input and side-chain, both handed to the bands.
    SetInputBusCount(2);
}

} // namespace corvale

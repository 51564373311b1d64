/*
 * Mixes the input buses of one processor into a single output and defines the parameters that
 * steer the mix. DefineParameters decides how many inputs exist, and SetupProcessing sizes the
 * mergers, temporaries and pointer arrays from that, so it has to follow. During audio,
 * ProcessBasicPlugin checks the block and cuts it into pieces that fit the temporaries, and
 * ProcessPiece builds the output from input 1 upwards. BusChannels and ProcessPiece share the same
 * temporary buffers, so the order of calls within a piece matters.
 */
#include "processors/effects/YMixer.h"

#include "module/YSharedResources.h"
#include "platform/BlockCode.h"
#include "plugin/modular/YAudioPluginModular.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Dry/wet and depth moves smaller than this are no move.
constexpr double kRampChange = 1e-10;
// YRatio.cpp holds its own constant with this value for its panorama, so a change here does not
// reach that control.
constexpr uint32_t kPanoramaColour = 0xFF007F7D;
constexpr int16_t kPanelStyle = 3;
constexpr int16_t kModeStyle = 1;

// The mode names in option order, as the merger names them.
struct YMergeModeNames
{
    YMergeModeNames()
    {
        for (int32_t mode = 0; mode < YSignalMerger::kModeCount; ++mode)
            names[mode] = YSignalMerger::GetModeName(mode);
    }
    const char* names[YSignalMerger::kModeCount] = {};
};

const char* const* MergeModeNames() noexcept
{
    // Built on the first call and kept until the program ends, so the returned pointer stays valid
    // for a list that holds on to it.
    static const YMergeModeNames table;
    return table.names;
}

// Joins text and number without a separator: "Mute" with 3 gives "Mute3", while "Input " with its
// trailing space gives "Input 3".
YString Numbered(const char* text, int32_t number)
{
    YString name(text);
    name.Append(YString::FromInteger(number));
    return name;
}

// A template because the volume, gain, panorama, dry/wet and depth parameters have different
// types. Range and default go into the property first, so they are in place when Setup enters the
// parameter with its owner.
template <typename Parameter>
void DefineNumber(YProcessorModule& owner, Parameter& parameter, const YString& name, const YString& shortName,
                  double minimum, double maximum, double defaultValue, const char* description)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(defaultValue);
    parameter.Setup(&owner, name, shortName, YTinyString(YString(description)));
}

// The start and per-sample step of a value over the next n samples: from the value last applied
// to the current one when it moved (which becomes the last applied), else constant.
template <typename Parameter>
bool TakeRamp(Parameter& parameter, int32_t n, double& start, double& step) noexcept
{
    const double current = parameter.GetAppliedValue();
    const double last = parameter.GetLastValue();
    // A smaller move leaves the last value alone, so slow drift adds up against it until it
    // reaches the threshold and is then ramped.
    if (std::fabs(current - last) >= kRampChange)
    {
        start = last;
        // Needs n above zero, which ProcessBasicPlugin ensures. From 0.2 to 1.0 over 4 samples the
        // step is 0.2: the samples get 0.2, 0.4, 0.6 and 0.8, and the next piece starts at 1.0.
        step = (current - last) / double(n);
        // Taking the ramp uses it up: a second call in the same piece would see no move and return
        // a constant. Call it once per parameter and piece.
        parameter.SetLastValue(current);
        return true;
    }
    start = current;
    step = 0.0;
    return false;
}

} // namespace

YMixerInput::~YMixerInput()
{
    // Must name every parameter member, as must the list in ClearSetupRequests. One left out here
    // would stay in the owner's list after its destruction.
    YParameter* parameters[] = {&panel, &mute, &solo, &volume, &gain, &panorama, &dryWet, &depth, &mode};
    for (YParameter* parameter : parameters)
    {
        // Define does not set up the dry/wet, depth and mode of input 1, so a parameter without an
        // owner is a normal case here.
        if (parameter->Owner != nullptr)
            parameter->Owner->RemoveOwnedParameter(parameter);
    }
}

// DefineParameters also calls this again for inputs that already exist. The visible names repeat
// from input to input; only the short names carry the number that tells them apart.
void YMixerInput::Define(YProcessorModule& owner, int32_t number)
{
    panel.Setup(&owner, Numbered("Input ", number), Numbered("Input", number),
                YTinyString(YString("<name>Input panel</name> contains settings of a particular input.")), false,
                false);
    panel.Style = kPanelStyle;
    mute.Setup(&owner, YString("Mute"), Numbered("Mute", number),
               YTinyString(YString("<name>Mute</name> button mutes this input.")), false, 0, 0);
    solo.Setup(&owner, YString("Solo"), Numbered("Solo", number),
               YTinyString(YString("<name>Solo</name> button solos this input.")), false, 0, 0);
    // Volume is a factor with 1.0 as neutral, while the gain below is in decibels with 0.0 as
    // neutral. ProcessPiece applies both.
    DefineNumber(owner, volume, YString("Volume"), Numbered("Volume", number), 0.0, 2.0, 1.0,
                 "<name>Volume</name> defines the volume of the input.");
    DefineNumber(owner, gain, YString("Gain"), Numbered("Gain", number), -48.0, 48.0, 0.0,
                 "<name>Gain</name> defines the power amplification performed on the input.");
    DefineNumber(owner, panorama, YString("Panorama"), Numbered("Panorama", number), -1.0, 1.0, 0.0,
                 "<name>Panorama</name> defines the panorama applied to the input.");
    panorama.Colour = kPanoramaColour;
    // Input 1 has nothing before it to be combined with. ProcessPiece reads no dry/wet, depth or
    // mode from it, so those three stay undefined.
    if (number < 2)
        return;
    DefineNumber(owner, dryWet, YString("Dry/Wet"), Numbered("DryWet", number), -2.0, 2.0, 1.0,
                 "<name>Dry/Wet</name> defines the mix ratio for this input.");
    DefineNumber(owner, depth, YString("Depth"), Numbered("Depth", number), 0.0, 1.0, 0.5,
                 "<name>Depth</name> controls the amount of modulation. It is used in some modes only.");
    YString modeHelp("<name>Mode</name> defines the way the input is combined with the previous one. ");
    modeHelp.Append(YSharedResources::Get().GetText(YTextRef("P_SignalMergerMode")));
    // The options go in before Setup, whose default kMix is an index into them.
    mode.property.SetOptions(MergeModeNames(), YSignalMerger::kModeCount);
    mode.Setup(&owner, YString("Mode"), Numbered("Mode", number), YTinyString(modeHelp), YSignalMerger::kMix);
    mode.Style = kModeStyle;
}

void YMixerInput::ClearSetupRequests() noexcept
{
    // No edit of a mixer input asks for the deferred set-up: a merger enters its new mode itself.
    YParameter* parameters[] = {&panel, &mute, &solo, &volume, &gain, &panorama, &dryWet, &depth, &mode};
    for (YParameter* parameter : parameters)
        YProcessorModule::SetRequestsSetup(*parameter, false);
}

YMixer::YMixer(const YPluginCreateInfo& record) : YProcessorModule(record)
{
    SetPluginType(YString::Literal("YMixer"), YString::Literal("Tools"));
    // The mixer marks itself embedded; its factory does not.
    SetEmbedded(*this, true);
}

YMixer::~YMixer()
{
    // Both lists are emptied while the base module is still alive, because each destroyed input
    // calls back into its owner to take its parameters out.
    mergers.clear();
    records.clear();
}

void YMixer::DefineParameters()
{
    YProcessorModule::DefineParameters();
    // One input per bus of the host it is attached to (the modular host's lanes); on its own, one
    // per input bus it has, at least one.
    int32_t count = std::max(GetInputBusCount(), 1);
    if (const YAudioPlugin* parent = GetParent())
    {
        if (const auto* modular = dynamic_cast<const YAudioPluginModular*>(parent))
            count = modular->GetLaneCount();
        else
            count = std::max(parent->GetInputBusCount(), 1);
    }
    count = std::max(count, 1);
    // Surplus inputs go from the end, so the rest keep their numbers: from 5 to 3, inputs 5 and 4
    // are destroyed. The list holds pointers, so growing it does not move inputs whose parameters
    // the owner already knows by address.
    while (int32_t(records.size()) > count)
        records.pop_back();
    while (int32_t(records.size()) < count)
        records.push_back(std::make_unique<YMixerInput>());
    for (int32_t number = 1; number <= count; ++number)
    {
        records[size_t(number - 1)]->Define(*this, number);
        records[size_t(number - 1)]->ClearSetupRequests();
    }
}

void YMixer::SetupProcessing()
{
    YProcessorModule::SetupProcessing();
    const int32_t channels = GetChannelCount();
    // A merger for every input that may be processed, each with every mode's state made here, so
    // that entering a mode on the audio thread allocates nothing.
    const int32_t mergerCount = std::max({GetInputBusCount(), int32_t(records.size()), 1});
    // Kept as members because ProcessPiece hands the same three values to the merger when the mode
    // changes. Other values there might not fit the storage reserved here.
    mergerRate = processingSampleRate;
    mergerDelay = SignalMergerMaxDelay(processingSampleRate);
    mergerQuality = GetSharedRecord().sinc;
    // Existing mergers survive a repeated set-up; added slots are null until the loop fills them.
    mergers.resize(size_t(mergerCount));
    for (std::unique_ptr<YSignalMerger>& merger : mergers)
    {
        if (merger == nullptr)
            merger = std::make_unique<YSignalMerger>();
        merger->Reserve(channels, mergerRate, mergerDelay, mergerQuality);
    }

    pieceSamples = std::max(GetMaxBlockSize(), 1);
    temporaries.resize(size_t(std::max(channels, 0)));
    temporaryPointers.SetCount(std::max(channels, 0));
    busPointers.SetCount(std::max(channels, 0));
    for (int32_t c = 0; c < channels; ++c)
    {
        // The buffers only grow. The pointer below is taken anew each time, since growing may move
        // the samples.
        if (temporaries[size_t(c)].Count() < pieceSamples)
            temporaries[size_t(c)].SetCount(pieceSamples);
        temporaryPointers[c] = temporaries[size_t(c)].Data();
    }
    // Channel c of bus b sits in slot b * stride + c. With 3 mergers and a stride of 2 there are 6
    // input slots, and bus 2, channel 1 is slot 5.
    const int32_t stride = std::max(GetBusStride(), channels);
    pieceInputs.SetCount(mergerCount * stride);
    pieceOutputs.SetCount(std::max(GetOutputBusCount(), 1) * stride);
}

// The returned array is reused, so it holds only until the next call. n must not exceed
// pieceSamples, the length the silence buffers are sure to have.
CORVALE_BLOCK_CODE const float* const* YMixer::BusChannels(float* const* inputs, int32_t bus,
                                                           int32_t n) noexcept
{
    const int32_t stride = GetBusStride();
    const int32_t channels = std::min(GetChannelCount(), busPointers.Count());
    for (int32_t c = 0; c < channels; ++c)
    {
        // The stride check keeps a surplus channel from reading the next bus: with stride 2,
        // channel 2 of bus 1 would land on slot 4, the first channel of bus 2.
        const float* source = inputs != nullptr && c < stride ? inputs[bus * stride + c] : nullptr;
        if (source == nullptr)
        {
            // Cleared on each use because ProcessPiece leaves the signal of an earlier input in
            // this same buffer.
            platform::ZeroFloats(temporaryPointers[c], n);
            source = temporaryPointers[c];
        }
        busPointers[c] = source;
    }
    return busPointers.Data();
}

CORVALE_BLOCK_CODE void YMixer::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    if (n <= 0)
        return;
    const int32_t buses = GetInputBusCount();
    if (buses < 1 || records.empty())
    {
        ClearBuffers(outputs, uint32_t(n));
        return;
    }
    // Never past the definitions: a host may give more buses than inputs were defined.
    const int32_t inputCount = std::min(buses, int32_t(records.size()));
    // Without a temporary for every channel, or before any set-up, the block is silent rather than
    // processed.
    if (temporaryPointers.Count() < GetChannelCount() || pieceSamples <= 0)
    {
        ClearBuffers(outputs, uint32_t(n));
        return;
    }
    if (n <= pieceSamples)
    {
        ProcessPiece(inputs, outputs, n, inputCount);
        return;
    }
    // Longer than the set-up block: in pieces of it, through offset pointer arrays.
    const int32_t stride = GetBusStride();
    const int32_t inputSlots = std::min(inputCount * stride, pieceInputs.Count());
    const int32_t outputSlots = std::min(GetChannelCount(), pieceOutputs.Count());
    // With 1000 samples and pieces of 512, this runs at offset 0 for 512 samples and at offset 512
    // for 488.
    for (int32_t offset = 0; offset < n; offset += pieceSamples)
    {
        const int32_t length = std::min(pieceSamples, n - offset);
        // A null channel has to stay null: with the offset added it would no longer look missing,
        // and BusChannels would not put silence in its place.
        for (int32_t slot = 0; slot < inputSlots; ++slot)
            pieceInputs[slot] = inputs != nullptr && inputs[slot] != nullptr ? inputs[slot] + offset : nullptr;
        for (int32_t c = 0; c < outputSlots; ++c)
            pieceOutputs[c] = outputs[c] + offset;
        // Only inputs whose whole stride fits the pointer array are passed on: 5 slots with a
        // stride of 2 give 2 inputs.
        ProcessPiece(inputs != nullptr ? pieceInputs.Data() : nullptr, pieceOutputs.Data(), length,
                     std::min(inputCount, inputSlots / std::max(stride, 1)));
    }
}

CORVALE_BLOCK_CODE void YMixer::ProcessPiece(float* const* inputs, float* const* outputs, int32_t n,
                                             int32_t inputCount)
{
    const uint32_t count = uint32_t(n);
    bool soloed = false;
    // An input that is both soloed and muted still counts here, so it silences the others as well
    // as itself.
    for (int32_t k = 0; k < inputCount; ++k)
        soloed = soloed || records[size_t(k)]->solo.IsOn();

    YMixerInput& first = *records[0];
    if (first.mute.IsOn() || (soloed && !first.solo.IsOn()))
    {
        // The output must be cleared even when input 1 is silent, because later inputs add to it
        // or merge with it.
        ClearBuffers(outputs, count);
    }
    else
    {
        const float* const* sources = BusChannels(inputs, 0, n);
        ApplyGainAndBalance(first.volume, first.panorama, sources, outputs, count, 1.0, 0.0, false);
        ApplyGain(first.gain, outputs, count, 1.0);
    }

    float* const* temporary = temporaryPointers.Data();
    for (int32_t k = 1; k < inputCount; ++k)
    {
        YMixerInput& input = *records[size_t(k)];
        // A skipped input takes no ramp and feeds its merger nothing, so once heard again in the
        // same mode it carries on from where both stopped.
        if (input.mute.IsOn() || (soloed && !input.solo.IsOn()))
            continue;
        const float* const* sources = BusChannels(inputs, k, n);
        const int32_t mode = input.mode.property.Get();
        YSignalMerger* merger = k < int32_t(mergers.size()) ? mergers[size_t(k)].get() : nullptr;
        // An input without a merger is simply added, whatever its mode says.
        if (mode == YSignalMerger::kMix || merger == nullptr)
        {
            // The gain goes into the temporaries so that volume and panorama can add the result to
            // the output in one pass. For a missing channel, source and target are the same silent
            // buffer.
            ApplyGain(input.gain, sources, temporary, count, 1.0, false);
            ApplyGainAndBalance(input.volume, input.panorama, temporary, outputs, count, 1.0, 0.0, true);
            continue;
        }
        double mixStart = 0.0, mixStep = 0.0, depthStart = 0.0, depthStep = 0.0;
        // Ramps are taken only on the merging path. While an input is in Mix mode its last values
        // stand still, and a change made meanwhile is ramped when it next merges.
        const bool mixRamp = TakeRamp(input.dryWet, n, mixStart, mixStep);
        const bool depthRamp = TakeRamp(input.depth, n, depthStart, depthStep);
        ApplyGainAndBalance(input.volume, input.panorama, sources, temporary, count, 1.0, 0.0, false);
        ApplyGain(input.gain, temporary, count, 1.0);
        // A new mode starts from that mode's cleared state, inside the storage reserved at set-up.
        if (merger->GetMode() != mode)
            merger->Setup(merger->GetChannelCount(), mergerRate, mode, mergerDelay, mergerQuality);
        // The outputs serve as both the running mix and the result, which is why the inputs must
        // be taken in order.
        merger->Process(temporary, outputs, n, mixStart, mixStep, mixRamp, depthStart, depthStep, depthRamp);
    }
}

void YMixer::PrefetchPluginObject() const noexcept
{
    platform::PrefetchBytes(this, sizeof(YMixer));
}

} // namespace corvale

#pragma once

#include "core/containers/YArray.h"
#include "dsp/signals/YSignalBlockArrays.h"
#include "dsp/delay/YSignalMerger.h"
#include "processors/YProcessorModule.h"
#include "processors/YReverbValueProperties.h"
#include "processors/effects/YVolumeFaderProperty.h"
#include "plugin/parameters/YPanoramaParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// The settings of one mixer input: a panel head, mute and solo, a fader volume, a gain and a
// panorama, and for the inputs after the first the merge mode with its dry/wet and depth. Input N
// appends N to every short name, so that the keys of all inputs differ. Built and defined on the
// GUI thread by the mixer that owns it.
class YMixerInput
{
public:
    YMixerInput() = default;
    YMixerInput(const YMixerInput&) = delete;
    YMixerInput& operator=(const YMixerInput&) = delete;
    // Takes the parameters out of their owner's list (a mixer that defines fewer inputs).
    ~YMixerInput();

    // Names, ranges and defaults of input number (from 1), entered in the owner's list.
    void Define(YProcessorModule& owner, int32_t number);
    void ClearSetupRequests() noexcept;

    YSwitchParameter panel;
    YToggleParameter mute;
    YToggleParameter solo;
    YVolumeFaderParameter volume;
    YDecibelParameter gain;
    YPanoramaParameter panorama;
    YDryWetParameter dryWet;
    YPercentParameter depth;
    YListParameter mode;
};

// The mixer module ("Mixer"): joins the input buses of one processor into one output. Input 1 is
// the base; each further input, in ascending order, is either added to the running output (mode
// "Mix") or combined with it by its signal merger in one of seven merge modes, with its dry/wet
// and depth. Every input has mute and solo, a volume, a gain and a panorama. Attached to a host it
// defines one input per bus of its parent; without a parent, one per input bus (at least one). It
// processes as many inputs as it has both buses and definitions for. Audio operation on the audio
// thread: every merge mode's state and the temporary buffers are made at set-up, so a change of
// mode allocates nothing.
class YMixer : public YProcessorModule
{
public:
    explicit YMixer(const YPluginCreateInfo& record);
    ~YMixer() override;

    void DefineParameters() override;
    void SetupProcessing() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    // The whole module: the parameters its block reads are its members.
    void PrefetchPluginObject() const noexcept override;

    int32_t GetInputRecordCount() const noexcept { return int32_t(records.size()); }
    YMixerInput& GetInput(int32_t index) noexcept { return *records[size_t(index)]; }
    int32_t GetMergerCount() const noexcept { return int32_t(mergers.size()); }
    const YSignalMerger& GetMerger(int32_t index) const noexcept { return *mergers[size_t(index)]; }

private:
    // One piece of at most the set-up block: the mix over n samples of the given pointer arrays.
    void ProcessPiece(float* const* inputs, float* const* outputs, int32_t n, int32_t inputCount);
    // The channels of input bus `bus` (from 0), with silence in the temporary buffers standing in
    // for a missing channel.
    const float* const* BusChannels(float* const* inputs, int32_t bus, int32_t n) noexcept;

    std::vector<std::unique_ptr<YMixerInput>> records;
    // One merger per input bus; merger 0 is never used.
    std::vector<std::unique_ptr<YSignalMerger>> mergers;
    // The configuration every merger was reserved for.
    double mergerRate = 0.0;
    int32_t mergerDelay = 0;
    bool mergerQuality = false;
    // Per channel temporary buffers of the set-up block and the pointer arrays of one block.
    std::vector<YFloatArray> temporaries;
    YArray<float*> temporaryPointers;
    YArray<const float*> busPointers;
    YArray<float*> pieceInputs;
    YArray<float*> pieceOutputs;
    int32_t pieceSamples = 0;
};

} // namespace corvale

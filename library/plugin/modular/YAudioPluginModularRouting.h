#pragma once

#include "core/containers/YArray.h"
#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/modular/YModularRowDelay.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// One routed processor of the modular host, in processing order: the channel pointers its plug-in
// receives (input or output i x S + channel), which of them are taken from the host's channel
// arrays in every block (the maps: -1, or the host channel bus x S + channel), where each input
// and output lives in the lane buffers (first slot and half, -1 for an input read from the host),
// and the row delay run after it.
// Built by the routing rebuild under the host's locks; the audio thread only reads it and
// refreshes the mapped pointers.
class YAudioPluginModular::RoutingNode
{
public:
    YAudioPluginModular* host = nullptr;
    Processor* processor = nullptr;
    YArray<float*, 12> inputPointers;
    YArray<float*, 12> outputPointers;
    YArray<int32_t, 6> inputBases;
    YArray<int32_t, 6> inputHalves;
    YArray<int32_t, 6> outputBases;
    YArray<int32_t, 6> outputHalves;
    YArray<int32_t, 12> inputMap;
    YArray<int32_t, 12> outputMap;
    // The lane-buffer pointers as the rebuild resolved them (null where a map is 0 or more): a
    // block with mapped pointers starts the pointers above from these.
    YArray<float*, 12> lanePointersIn;
    YArray<float*, 12> lanePointersOut;
    std::unique_ptr<RowDelay> rowDelay;
    // The pointers above hold what the lane buffers were resolved to, for this many channels and
    // this stride (the block's plug-in entry leaves the arrays as it found them): a block of the
    // same only takes the host's channels into the mapped slots listed here (none when lanesOnly).
    // A block that sets every pointer anew (another channel count, or a mono block's repeated
    // channel) clears pointersAsResolved until the lane buffers are resolved again.
    bool lanesOnly = false;
    bool pointersAsResolved = false;
    int32_t resolvedChannels = 0;
    int32_t resolvedStride = 0;
    YArray<int32_t, 12> mappedInputSlots;
    YArray<int32_t, 12> mappedOutputSlots;

    int32_t GetInputCount() const noexcept { return inputBases.Count(); }
    int32_t GetOutputCount() const noexcept { return outputBases.Count(); }
};

struct YAudioPluginModular::CompiledRouting
{
    // Per slot: whether the processor takes part (its "Enabled" as the routing was compiled).
    std::vector<uint8_t> switches;
    // Per slot: whether the processor is switched on but was still waiting for its set-up, so
    // that it stands in as silence on its lanes (no node) until a compilation after its set-up.
    std::vector<uint8_t> standIns;
    // Per slot: the slot as a processor of the grid, null for any other slot. Taken at the
    // compilation, so that a block matching the routing against the switches and swapping it in
    // casts no slot; every removal of a slot drops the routings first, as for the nodes.
    std::vector<Processor*> processors;
    std::vector<std::unique_ptr<RoutingNode>> nodes;
    std::vector<YModularRoutingCompiler::MixEntry> finalMix;
    std::vector<uint8_t> directInput;
    std::vector<uint64_t> live;
    std::vector<uint64_t> steal;
    std::vector<uint64_t> written;
    int32_t latency = 0;
    bool zeroBeforeMix = false;
};

} // namespace corvale

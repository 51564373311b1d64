#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace corvale
{

// The decisions of the modular host's routing, taken once per change from a plain description of
// the grid: which processors run and in which order, where each of their inputs and outputs is
// (a host channel or one half of a lane buffer), the latency alignment after each row, the final
// mix into the output, the direct input of lane 0 and the total latency. YAudioPluginModular
// feeds it from its processors and turns the plan into routing nodes; tests feed it directly.
// Runs on the thread that rebuilds the routing; nothing of it is used by the audio thread.
class YModularRoutingCompiler
{
public:
    // Lane sets are 64-bit masks, bit n standing for lane n.
    static constexpr int32_t kMaxLanes = 64;
    // The host input bus a silent lane is read from: past every bus, so that a block hands
    // silence in its place.
    static constexpr int32_t kSilentBus = 1 << 20;

    // One grid cell as the compiler sees it, with the processor's lane masks already computed for
    // the cell's lane. A cell without an active processor has active false.
    struct Cell
    {
        bool active = false;
        // An active cell whose processor cannot run yet: routed as it will be (its lanes read,
        // stolen and written alike) but with no node, its outputs carrying silence from its row
        // on instead of what the lane held.
        bool silent = false;
        // The module type's input count: negative for a variable count, 0 for a generator.
        int32_t typeInputCount = 1;
        int32_t inputCount = 0;
        int32_t outputCount = 0;
        uint64_t inputMask = 0;
        uint64_t stealMask = 0;
        uint64_t outputMask = 0;
        // Lane read by input i (negative: automatic) and lane written by output j.
        std::vector<int32_t> inputIndexes;
        std::vector<int32_t> outputIndexes;
    };

    // The plug-in around the grid.
    struct Layout
    {
        int32_t laneCount = 6;
        int32_t rowCount = 16;
        // C, S, NI and NO of the plug-in; inputNameCount is the number of inputs placed on lanes.
        int32_t channelCount = 2;
        int32_t stride = 2;
        int32_t inputBusCount = 1;
        int32_t outputBusCount = 1;
        int32_t inputNameCount = 1;
        // One switch per lane: the lane reaches the output only when it is on.
        std::vector<uint8_t> laneOutputs;
    };

    // One routed processor. The maps hold, per pointer slot (input or output i x S + channel c),
    // -1 or the host channel (bus x S + channel) the pointer is taken from in every block; a slot
    // mapped -1 with c < C points at lane-buffer slot base + c, buffer half, of its input or
    // output.
    struct Node
    {
        int32_t lane = 0;
        int32_t row = 0;
        int32_t latency = 0;
        int32_t inputCount = 0;
        int32_t outputCount = 0;
        std::vector<int32_t> inputMap;
        std::vector<int32_t> outputMap;
        std::vector<int32_t> inputBases;
        std::vector<int32_t> inputHalves;
        std::vector<int32_t> outputBases;
        std::vector<int32_t> outputHalves;
        // Index into the plan's row delays of the alignment run after this node, or -1.
        int32_t rowDelay = -1;
    };

    // The alignment of one lane after a row: delay the lane's current half by delay samples (0 or
    // less: untouched), copying host input bus hostBus into it first when it is 0 or more.
    struct RowDelayLane
    {
        int32_t delay = 0;
        int32_t hostBus = -1;
        int32_t base = 0;
        int32_t half = 0;
    };

    struct RowDelay
    {
        int32_t row = 0;
        int32_t latency = 0;
        std::vector<RowDelayLane> lanes;
    };

    // Lane buffer slot sourceLane x S + c, half, added to output channel destinationBus x S + c.
    struct MixEntry
    {
        int32_t sourceLane = 0;
        int32_t half = 0;
        int32_t destinationLane = 0;
    };

    struct Plan
    {
        std::vector<Node> nodes;
        std::vector<RowDelay> rowDelays;
        std::vector<uint8_t> directInput;
        std::vector<MixEntry> finalMix;
        bool zeroBeforeMix = false;
        int32_t latency = 0;
        // The row masks the compilation ended with (R + 1 entries each).
        std::vector<uint64_t> live;
        std::vector<uint64_t> steal;
        std::vector<uint64_t> written;
    };

    // Asked once for every processor that is routed, in processing order, before its latency is
    // used: answers the processor's latency in samples (the host sets it up first when asked).
    using LatencyOf = std::function<int32_t(int32_t lane, int32_t row)>;

    // Compiles the grid (cells[lane x rowCount + row]) into the plan. A layout outside what the
    // masks can describe (no lanes, more than kMaxLanes, no rows) gives an empty plan that passes
    // input bus 0 through.
    static void Compile(const Layout& layout, const std::vector<Cell>& cells, const LatencyOf& latencyOf,
                        Plan& plan);

    // The lane an input enters and the host input bus an untouched lane carries (from its entry
    // lane), as the compiler places the plug-in's inputs.
    static std::vector<int32_t> EntryLanes(const Layout& layout);
    static int32_t HostBusOfEntryLane(const Layout& layout, int32_t entryLane);
};

} // namespace corvale

#include "plugin/modular/YModularRoutingCompiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace corvale
{
namespace
{

using Compiler = YModularRoutingCompiler;

constexpr int32_t kLanes = 6;
constexpr int32_t kRows = 16;

// A processor as the grid describes it: fixed or variable inputs, outputs from its own lane on,
// with the masks derived the way the processor derives them for its lane.
struct Placed
{
    int32_t lane = 0;
    int32_t row = 0;
    int32_t typeInputs = 1;
    int32_t outputs = 1;
    std::vector<int32_t> inputIndexes = {};
    std::vector<uint8_t> steals = {};
    int32_t latency = 0;
    uint64_t variableMask = 0;
    bool active = true;
    bool silent = false;
};

Compiler::Cell MakeCell(const Placed& p, int32_t lanes)
{
    Compiler::Cell cell;
    cell.active = p.active;
    cell.silent = p.silent;
    cell.typeInputCount = p.typeInputs;
    if (p.typeInputs < 0)
    {
        for (int32_t n = 0; n < lanes; ++n)
            if ((p.variableMask >> n) & 1)
                cell.inputIndexes.push_back(n);
        cell.inputCount = int32_t(cell.inputIndexes.size());
        cell.inputMask = p.variableMask;
    }
    else
    {
        cell.inputCount = p.typeInputs;
        int32_t first = p.lane;
        for (int32_t i = 0; i < p.typeInputs; ++i)
        {
            const int32_t index = size_t(i) < p.inputIndexes.size() ? p.inputIndexes[size_t(i)] : -1;
            int32_t lane = index >= 0 && index < lanes ? index : p.lane;
            if (i == 0)
                first = lane;
            if (i == 1 && p.typeInputs == 2 && index < 0)
                lane = first;
            cell.inputIndexes.push_back(index);
            cell.inputMask |= uint64_t(1) << lane;
            if (size_t(i) < p.steals.size() && p.steals[size_t(i)] != 0)
                cell.stealMask |= uint64_t(1) << lane;
        }
    }
    cell.outputCount = p.outputs;
    int32_t lane = p.lane;
    for (int32_t j = 0; j < p.outputs; ++j)
    {
        cell.outputIndexes.push_back(lane);
        cell.outputMask |= uint64_t(1) << lane;
        lane = lane + 1 == lanes ? 0 : lane + 1;
    }
    return cell;
}

struct Grid
{
    Compiler::Layout layout;
    std::vector<Placed> placed;
    std::vector<std::pair<int32_t, int32_t>> latencyAsked;

    Grid()
    {
        layout.laneCount = kLanes;
        layout.rowCount = kRows;
        layout.laneOutputs.assign(kLanes, 1);
    }

    Compiler::Plan Compile()
    {
        std::vector<Compiler::Cell> cells(size_t(layout.laneCount) * size_t(layout.rowCount));
        std::map<std::pair<int32_t, int32_t>, int32_t> latencies;
        for (const Placed& p : placed)
        {
            cells[size_t(p.lane) * size_t(layout.rowCount) + size_t(p.row)] = MakeCell(p, layout.laneCount);
            latencies[{p.lane, p.row}] = p.latency;
        }
        Compiler::Plan plan;
        Compiler::Compile(layout, cells,
                          [&](int32_t lane, int32_t row)
                          {
                              latencyAsked.emplace_back(lane, row);
                              return latencies[{lane, row}];
                          },
                          plan);
        return plan;
    }
};

std::vector<int32_t> Ints(std::initializer_list<int32_t> values) { return values; }

TEST(ModularRoutingCompilerTest, SingleProcessorWithoutLatencyReadsAndWritesTheHostDirectly)
{
    Grid grid;
    grid.placed.push_back({.lane = 0, .row = 0});
    const Compiler::Plan plan = grid.Compile();
    ASSERT_EQ(plan.nodes.size(), 1u);
    const Compiler::Node& node = plan.nodes[0];
    EXPECT_EQ(node.inputMap, Ints({0, 1}));
    EXPECT_EQ(node.outputMap, Ints({0, 1}));
    EXPECT_EQ(node.rowDelay, -1);
    EXPECT_TRUE(plan.finalMix.empty());
    EXPECT_EQ(plan.directInput[0], 0);
    EXPECT_EQ(plan.latency, 0);
    EXPECT_FALSE(plan.zeroBeforeMix);
}

TEST(ModularRoutingCompilerTest, LatencyOfARowDelaysTheOtherLanesAndMixesFromTheBuffers)
{
    Grid grid;
    grid.placed.push_back({.lane = 0, .row = 0, .latency = 64});
    const Compiler::Plan plan = grid.Compile();
    ASSERT_EQ(plan.nodes.size(), 1u);
    const Compiler::Node& node = plan.nodes[0];
    EXPECT_EQ(node.inputMap, Ints({0, 1}));
    EXPECT_EQ(node.outputMap, Ints({-1, -1}));
    EXPECT_EQ(node.outputBases, Ints({0}));
    EXPECT_EQ(node.outputHalves, Ints({1}));
    ASSERT_EQ(node.rowDelay, 0);
    const Compiler::RowDelay& delay = plan.rowDelays[0];
    EXPECT_EQ(delay.lanes[0].delay, 0);
    for (int32_t lane = 1; lane < kLanes; ++lane)
    {
        SCOPED_TRACE(lane);
        EXPECT_EQ(delay.lanes[size_t(lane)].delay, 64);
        EXPECT_EQ(delay.lanes[size_t(lane)].hostBus, 0);
        EXPECT_EQ(delay.lanes[size_t(lane)].base, lane * 2);
        EXPECT_EQ(delay.lanes[size_t(lane)].half, 0);
    }
    ASSERT_EQ(plan.finalMix.size(), 1u);
    EXPECT_EQ(plan.finalMix[0].sourceLane, 0);
    EXPECT_EQ(plan.finalMix[0].half, 1);
    EXPECT_EQ(plan.finalMix[0].destinationLane, 0);
    EXPECT_TRUE(plan.zeroBeforeMix);
    EXPECT_EQ(plan.latency, 64);
}

TEST(ModularRoutingCompilerTest, RowDelayAlignsEveryLaneToTheSlowestProcessorOfTheRow)
{
    Grid grid;
    grid.placed.push_back({.lane = 0, .row = 2, .latency = 100});
    grid.placed.push_back({.lane = 1, .row = 2, .latency = 30});
    grid.placed.push_back({.lane = 1, .row = 5, .latency = 7});
    const Compiler::Plan plan = grid.Compile();
    ASSERT_EQ(plan.nodes.size(), 3u);
    ASSERT_EQ(plan.rowDelays.size(), 2u);
    EXPECT_EQ(plan.nodes[0].rowDelay, -1);
    EXPECT_EQ(plan.nodes[1].rowDelay, 0);
    EXPECT_EQ(plan.nodes[2].rowDelay, 1);
    const Compiler::RowDelay& first = plan.rowDelays[0];
    EXPECT_EQ(first.lanes[0].delay, 0);
    EXPECT_EQ(first.lanes[1].delay, 70);
    EXPECT_EQ(first.lanes[1].hostBus, -1);
    EXPECT_EQ(first.lanes[2].delay, 100);
    EXPECT_EQ(first.lanes[2].hostBus, 0);
    // Below the first delay every lane is in the buffers, so nothing is copied from the host.
    const Compiler::RowDelay& second = plan.rowDelays[1];
    EXPECT_EQ(second.lanes[1].delay, 0);
    EXPECT_EQ(second.lanes[0].delay, 7);
    EXPECT_EQ(second.lanes[0].hostBus, -1);
    EXPECT_EQ(second.lanes[3].hostBus, -1);
    EXPECT_EQ(plan.latency, 107);
    // Lanes 0 and 1 were produced; the delayed inputs of lanes 2 to 5 are not mixed.
    ASSERT_EQ(plan.finalMix.size(), 2u);
    EXPECT_EQ(plan.finalMix[0].destinationLane, 0);
    EXPECT_EQ(plan.finalMix[1].destinationLane, 1);
    EXPECT_EQ(plan.finalMix[1].half, 0);
    EXPECT_TRUE(plan.zeroBeforeMix);
}

TEST(ModularRoutingCompilerTest, ProcessorsThatReachNoOutputAreLeftOutWithTheirLatency)
{
    Grid grid;
    grid.layout.laneOutputs = {1, 1, 0, 1, 1, 1};
    grid.placed.push_back({.lane = 2, .row = 0, .latency = 50});
    grid.placed.push_back({.lane = 3, .row = 1, .latency = 20, .active = false});
    grid.placed.push_back({.lane = 4, .row = 3});
    const Compiler::Plan plan = grid.Compile();
    ASSERT_EQ(plan.nodes.size(), 1u);
    EXPECT_EQ(plan.nodes[0].lane, 4);
    EXPECT_EQ(plan.latency, 0);
    EXPECT_EQ(grid.latencyAsked.size(), 1u);
    // Lane 0 is untouched and passes through by the direct input; lane 4 is added after it.
    EXPECT_EQ(plan.directInput[0], 1);
    ASSERT_EQ(plan.finalMix.size(), 1u);
    EXPECT_EQ(plan.finalMix[0].destinationLane, 4);
    EXPECT_EQ(plan.nodes[0].outputMap, Ints({-1, -1}));
}

TEST(ModularRoutingCompilerTest, SecondInputOfATwoInputProcessorReadsTheSideChainBus)
{
    Grid grid;
    grid.layout.inputBusCount = 2;
    grid.layout.inputNameCount = 2;
    grid.placed.push_back({.lane = 0, .row = 0, .typeInputs = 2, .inputIndexes = {-1, 3}});
    const Compiler::Plan plan = grid.Compile();
    ASSERT_EQ(plan.nodes.size(), 1u);
    EXPECT_EQ(plan.nodes[0].inputMap, Ints({0, 1, 2, 3}));

    // An automatic second input reads the lane of the first.
    Grid automatic;
    automatic.layout = grid.layout;
    automatic.placed.push_back({.lane = 4, .row = 0, .typeInputs = 2});
    const Compiler::Plan second = automatic.Compile();
    ASSERT_EQ(second.nodes.size(), 1u);
    EXPECT_EQ(second.nodes[0].inputMap, Ints({2, 3, 2, 3}));
}

TEST(ModularRoutingCompilerTest, EntryLanesAndHostBusesOfThePlugInsInputs)
{
    struct Case
    {
        int32_t lanes, busCount, names;
        std::vector<int32_t> entries;
        std::vector<int32_t> buses;
    };
    const Case cases[] = {
        {6, 1, 1, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {6, 2, 2, {0, 0, 0, 3, 3, 3}, {0, 0, 0, 1, 1, 1}},
        {6, 2, 1, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        // Fewer than four lanes: the second input enters the last lane.
        {3, 2, 2, {0, 0, 2}, {0, 0, 1}},
        {1, 2, 2, {0}, {0}},
        {6, 3, 3, {0, 1, 2, 2, 2, 2}, {0, 1, 2, 2, 2, 2}},
        {6, 3, 5, {0, 1, 2, 2, 2, 2}, {0, 1, 2, 2, 2, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lanes << " lanes, " << c.busCount << " buses, " << c.names << " names");
        Compiler::Layout layout;
        layout.laneCount = c.lanes;
        layout.inputBusCount = c.busCount;
        layout.inputNameCount = c.names;
        const std::vector<int32_t> entries = Compiler::EntryLanes(layout);
        EXPECT_EQ(entries, c.entries);
        std::vector<int32_t> buses;
        for (int32_t entry : entries)
            buses.push_back(Compiler::HostBusOfEntryLane(layout, entry));
        EXPECT_EQ(buses, c.buses);
    }
}

TEST(ModularRoutingCompilerTest, StolenLaneCarriesNothingBelowTheStealingRow)
{
    Grid grid;
    grid.placed.push_back({.lane = 1, .row = 4, .inputIndexes = {0}, .steals = {1}});
    const Compiler::Plan plan = grid.Compile();
    ASSERT_EQ(plan.nodes.size(), 1u);
    EXPECT_EQ(plan.live[kRows] & 1u, 0u);
    EXPECT_EQ(plan.directInput[0], 0);
    // Lane 1 is the first lane mixed: written straight into the output.
    EXPECT_TRUE(plan.finalMix.empty());
    EXPECT_EQ(plan.nodes[0].outputMap, Ints({0, 1}));
}

TEST(ModularRoutingCompilerTest, NothingRoutedGivesSilenceOrThePassedInput)
{
    // Lane 0 switched off with a processor only there: no node, no direct input, no mix.
    Grid off;
    off.layout.laneOutputs = {0, 1, 1, 1, 1, 1};
    off.placed.push_back({.lane = 0, .row = 0});
    const Compiler::Plan silent = off.Compile();
    EXPECT_TRUE(silent.nodes.empty());
    EXPECT_EQ(silent.directInput[0], 0);
    EXPECT_TRUE(silent.finalMix.empty());

    // Every processor switched off: every lane passes its input, no latency.
    Grid inactive;
    inactive.placed.push_back({.lane = 0, .row = 0, .latency = 30, .active = false});
    const Compiler::Plan through = inactive.Compile();
    EXPECT_TRUE(through.nodes.empty());
    EXPECT_EQ(through.directInput, std::vector<uint8_t>(kLanes, 1));
    EXPECT_EQ(through.latency, 0);
    EXPECT_TRUE(inactive.latencyAsked.empty());
}

TEST(ModularRoutingCompilerTest, ASilentCellRunsNoNodeAndItsLanesCarrySilenceNotTheInput)
{
    constexpr int32_t kSilent = Compiler::kSilentBus * 2;
    // A voice on lane 1 (reading lane 0) still waiting to run, followed on its lane by a
    // processor that runs, both mixed into lane 0 by a two-input mixer that steals its lanes.
    Grid voice;
    voice.placed.push_back({.lane = 1, .row = 1, .inputIndexes = {0}, .silent = true});
    voice.placed.push_back({.lane = 1, .row = 2});
    voice.placed.push_back({.lane = 0, .row = 5, .typeInputs = 2, .inputIndexes = {0, 1}, .steals = {1, 1}});
    const Compiler::Plan plan = voice.Compile();
    ASSERT_EQ(plan.nodes.size(), 2u);
    EXPECT_EQ(voice.latencyAsked, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {0, 5}}));
    // The processor after the silent cell reads silence, not the host input an untouched lane
    // carries; the mixer reads the input on lane 0 and that processor's output on lane 1.
    EXPECT_EQ(plan.nodes[0].inputMap, Ints({kSilent, kSilent + 1}));
    EXPECT_EQ(plan.nodes[1].inputMap, Ints({0, 1, -1, -1}));
    EXPECT_EQ(plan.nodes[1].inputBases, Ints({-1, 2}));
    EXPECT_EQ(plan.nodes[1].outputMap, Ints({0, 1}));
    EXPECT_TRUE(plan.finalMix.empty());

    // Read straight by the mixer, or reaching the output unread: silence, mixed nowhere.
    Grid unread;
    unread.placed.push_back({.lane = 1, .row = 1, .inputIndexes = {0}, .silent = true});
    Grid mixed = unread;
    mixed.placed.push_back({.lane = 0, .row = 5, .typeInputs = 2, .inputIndexes = {0, 1}, .steals = {1, 1}});
    const Compiler::Plan mixedPlan = mixed.Compile();
    ASSERT_EQ(mixedPlan.nodes.size(), 1u);
    EXPECT_EQ(mixedPlan.nodes[0].inputMap, Ints({0, 1, kSilent, kSilent + 1}));
    const Compiler::Plan unreadPlan = unread.Compile();
    EXPECT_TRUE(unreadPlan.nodes.empty());
    EXPECT_TRUE(unreadPlan.finalMix.empty());
    EXPECT_EQ(unreadPlan.directInput[0], 1);

    // Lane 0 itself silent: no direct input, the output cleared.
    Grid first;
    first.placed.push_back({.lane = 0, .row = 0, .silent = true});
    const Compiler::Plan firstPlan = first.Compile();
    EXPECT_TRUE(firstPlan.nodes.empty());
    EXPECT_EQ(firstPlan.directInput[0], 0);
    EXPECT_TRUE(firstPlan.finalMix.empty());
    EXPECT_TRUE(firstPlan.zeroBeforeMix);

    // A row with latency below it delays silence on that lane: its buffer cleared, not filled
    // from the input.
    Grid delayed = unread;
    delayed.placed.push_back({.lane = 0, .row = 3, .latency = 64});
    const Compiler::Plan delayedPlan = delayed.Compile();
    ASSERT_EQ(delayedPlan.rowDelays.size(), 1u);
    EXPECT_EQ(delayedPlan.rowDelays[0].lanes[1].hostBus, Compiler::kSilentBus);
    EXPECT_EQ(delayedPlan.rowDelays[0].lanes[1].delay, 64);
    EXPECT_EQ(delayedPlan.rowDelays[0].lanes[2].hostBus, 0);
}

TEST(ModularRoutingCompilerTest, ChainedProcessorsAlternateBufferHalvesAndTheLastWritesTheOutput)
{
    Grid grid;
    grid.placed.push_back({.lane = 0, .row = 0});
    grid.placed.push_back({.lane = 0, .row = 1});
    grid.placed.push_back({.lane = 0, .row = 2});
    const Compiler::Plan plan = grid.Compile();
    ASSERT_EQ(plan.nodes.size(), 3u);
    EXPECT_EQ(plan.nodes[0].outputMap, Ints({-1, -1}));
    EXPECT_EQ(plan.nodes[0].outputHalves, Ints({1}));
    EXPECT_EQ(plan.nodes[1].inputMap, Ints({-1, -1}));
    EXPECT_EQ(plan.nodes[1].inputBases, Ints({0}));
    EXPECT_EQ(plan.nodes[1].inputHalves, Ints({1}));
    EXPECT_EQ(plan.nodes[1].outputHalves, Ints({0}));
    EXPECT_EQ(plan.nodes[2].inputHalves, Ints({0}));
    EXPECT_EQ(plan.nodes[2].outputMap, Ints({0, 1}));
    EXPECT_TRUE(plan.finalMix.empty());
}

TEST(ModularRoutingCompilerTest, ProcessorsOfOneRowReadWhatTheRowFoundAndWriteTheOtherHalf)
{
    // Row 0 puts a signal in lane 1; in row 1 the processor of lane 0 writes lanes 0 and 1 while
    // the processor of lane 1 reads lane 1 as row 0 left it.
    Grid grid;
    grid.placed.push_back({.lane = 1, .row = 0});
    grid.placed.push_back({.lane = 0, .row = 1, .outputs = 2});
    grid.placed.push_back({.lane = 1, .row = 1});
    const Compiler::Plan plan = grid.Compile();
    ASSERT_EQ(plan.nodes.size(), 3u);
    EXPECT_EQ(plan.nodes[1].outputHalves, Ints({1, 0}));
    EXPECT_EQ(plan.nodes[2].inputBases, Ints({2}));
    EXPECT_EQ(plan.nodes[2].inputHalves, Ints({1}));
    EXPECT_EQ(plan.nodes[2].outputHalves, Ints({0}));
    // Lane 0 is written straight to the output by the two-output processor, lane 1 (last
    // written by the later processor of the row) is added from half 0.
    EXPECT_EQ(plan.nodes[1].outputMap, Ints({0, 1, -1, -1}));
    ASSERT_EQ(plan.finalMix.size(), 1u);
    EXPECT_EQ(plan.finalMix[0].sourceLane, 1);
    EXPECT_EQ(plan.finalMix[0].half, 0);
}

TEST(ModularRoutingCompilerTest, ReadingAnUntouchedLaneTakesTheHostInputWithoutACopy)
{
    Grid grid;
    grid.placed.push_back({.lane = 0, .row = 3, .inputIndexes = {2}});
    const Compiler::Plan plan = grid.Compile();
    ASSERT_EQ(plan.nodes.size(), 1u);
    EXPECT_EQ(plan.nodes[0].inputMap, Ints({0, 1}));
    EXPECT_TRUE(plan.rowDelays.empty());
}

TEST(ModularRoutingCompilerTest, GeneratorsRunWithoutLiveInputsAndVariableInputsFollowTheirMask)
{
    Grid grid;
    grid.placed.push_back({.lane = 0, .row = 0, .inputIndexes = {0}, .steals = {1}});
    grid.placed.push_back({.lane = 1, .row = 0, .typeInputs = 0});
    grid.placed.push_back({.lane = 2, .row = 1, .typeInputs = -1, .variableMask = 0b10110});
    grid.layout.laneOutputs = {0, 0, 1, 0, 0, 0};
    const Compiler::Plan plan = grid.Compile();
    // The first processor only feeds lane 0, which reaches no output.
    ASSERT_EQ(plan.nodes.size(), 2u);
    EXPECT_EQ(plan.nodes[0].lane, 1);
    EXPECT_TRUE(plan.nodes[0].inputMap.empty());
    const Compiler::Node& mixer = plan.nodes[1];
    EXPECT_EQ(mixer.inputCount, 3);
    // Lane 1 from the generator's buffer, lanes 2 and 4 from the host.
    EXPECT_EQ(mixer.inputMap, Ints({-1, -1, 0, 1, 0, 1}));
    EXPECT_EQ(mixer.inputBases, Ints({2, -1, -1}));
    EXPECT_EQ(mixer.outputMap, Ints({0, 1}));
}

TEST(ModularRoutingCompilerTest, UntouchedLaneZeroIsMixedFromItsDelayWhenTheChainHasLatency)
{
    Grid grid;
    grid.placed.push_back({.lane = 1, .row = 0, .latency = 10});
    const Compiler::Plan plan = grid.Compile();
    EXPECT_EQ(plan.directInput[0], 0);
    ASSERT_EQ(plan.finalMix.size(), 2u);
    EXPECT_EQ(plan.finalMix[0].sourceLane, 0);
    EXPECT_EQ(plan.finalMix[0].half, 0);
    EXPECT_EQ(plan.finalMix[1].sourceLane, 1);
    EXPECT_EQ(plan.finalMix[1].half, 1);
    EXPECT_EQ(plan.rowDelays[0].lanes[0].hostBus, 0);
    EXPECT_EQ(plan.rowDelays[0].lanes[0].delay, 10);
}

TEST(ModularRoutingCompilerTest, MonoPlugInMapsOneChannelAndOutOfRangeSettingsStayInsideTheGrid)
{
    Grid grid;
    grid.layout.channelCount = 1;
    // Indexes beyond the lanes are taken as automatic; counts beyond the lanes are limited.
    Placed odd{.lane = 5, .row = 0, .outputs = 9, .inputIndexes = {40}};
    grid.placed.push_back(odd);
    const Compiler::Plan plan = grid.Compile();
    ASSERT_EQ(plan.nodes.size(), 1u);
    EXPECT_EQ(plan.nodes[0].inputMap, Ints({0, -1}));
    EXPECT_EQ(plan.nodes[0].outputCount, kLanes);
}

} // namespace
} // namespace corvale

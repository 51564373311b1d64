#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/modular/YProcessorLaneRouting.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <vector>

namespace corvale
{
namespace
{

std::vector<int32_t> Inputs(const YProcessorLaneRouting& routing)
{
    return std::vector<int32_t>(&routing.inputIndexes[0], &routing.inputIndexes[0] + routing.inputCount);
}

std::vector<int32_t> Outputs(const YProcessorLaneRouting& routing)
{
    return std::vector<int32_t>(&routing.outputIndexes[0], &routing.outputIndexes[0] + routing.outputCount);
}

uint64_t Lanes(std::initializer_list<int32_t> lanes)
{
    uint64_t mask = 0;
    for (const int32_t lane : lanes)
        mask |= uint64_t(1) << lane;
    return mask;
}

TEST(YProcessorLaneRoutingTest, ResetFollowsTheModuleType)
{
    YProcessorLaneRouting routing;
    routing.Reset(6, -1, -2);
    EXPECT_EQ(routing.inputIndexes.Count(), 6);
    EXPECT_EQ(routing.inputSteals.Count(), 6);
    EXPECT_EQ(routing.outputIndexes.Count(), 6);
    EXPECT_EQ(routing.inputIndexes[5], -1);
    EXPECT_EQ(routing.outputIndexes[0], -1);
    EXPECT_EQ(routing.inputCount, 0);
    EXPECT_EQ(routing.workingInputCount, -1);
    EXPECT_EQ(routing.outputCount, 2);
    EXPECT_EQ(routing.workingOutputCount, -2);
    EXPECT_EQ(routing.inputMask, 0u);
    EXPECT_EQ(routing.GetFeedIndex(), -1);
    EXPECT_DOUBLE_EQ(routing.feedGain, 1.0);
}

TEST(YProcessorLaneRoutingTest, FixedInputsResolveTheirLanes)
{
    struct Case
    {
        const char* name;
        int32_t typeInputs;
        int32_t typeOutputs;
        int32_t lane;
        std::vector<int32_t> indexes;
        std::vector<uint8_t> steals;
        uint64_t inputMask;
        uint64_t stealMask;
        uint64_t outputMask;
        std::vector<int32_t> outputs;
    };
    const Case cases[] = {
        {"one input automatic", 1, 1, 3, {-1}, {0}, Lanes({3}), 0, Lanes({3}), {3}},
        {"two inputs automatic", 2, 1, 2, {-1, -1}, {0, 0}, Lanes({2}), 0, Lanes({2}), {2}},
        {"second input on lane 5", 2, 1, 2, {-1, 5}, {0, 0}, Lanes({2, 5}), 0, Lanes({2}), {2}},
        {"second input stolen", 2, 1, 2, {-1, 5}, {0, 1}, Lanes({2, 5}), Lanes({5}), Lanes({2}), {2}},
        {"first set, second follows", 2, 1, 2, {4, -1}, {1, 0}, Lanes({4}), Lanes({4}), Lanes({2}), {2}},
        {"two outputs wrap", 1, 2, 5, {-1}, {0}, Lanes({5}), 0, Lanes({5, 0}), {5, 0}},
        {"no inputs", 0, 1, 1, {}, {}, 0, 0, Lanes({1}), {1}},
        {"no outputs", 1, 0, 1, {-1}, {0}, Lanes({1}), 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YProcessorLaneRouting routing;
        routing.Reset(6, c.typeInputs, c.typeOutputs);
        for (size_t i = 0; i < c.indexes.size(); ++i)
        {
            routing.inputIndexes[int32_t(i)] = c.indexes[i];
            routing.inputSteals[int32_t(i)] = c.steals[i];
        }
        routing.ComputeLaneMasks(c.lane, c.typeInputs);
        EXPECT_EQ(routing.inputMask, c.inputMask);
        EXPECT_EQ(routing.inputStealMask, c.stealMask);
        EXPECT_EQ(routing.outputMask, c.outputMask);
        EXPECT_EQ(Outputs(routing), c.outputs);
        // The settings stay as they were.
        EXPECT_EQ(routing.inputCount, c.typeInputs);
    }
}

TEST(YProcessorLaneRoutingTest, VariableInputsComeFromTheMask)
{
    YProcessorLaneRouting routing;
    routing.Reset(6, -1, 1);
    routing.inputMask = Lanes({0, 2, 4});
    routing.inputStealMask = Lanes({2});
    routing.ComputeLaneMasks(1, -1);
    EXPECT_EQ(routing.inputCount, 3);
    EXPECT_EQ(Inputs(routing), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(routing.inputSteals[0], 0);
    EXPECT_EQ(routing.inputSteals[1], 1);
    EXPECT_EQ(routing.inputSteals[2], 0);
    EXPECT_EQ(routing.inputMask, Lanes({0, 2, 4}));
    EXPECT_EQ(routing.outputMask, Lanes({1}));

    routing.inputMask = 0;
    routing.ComputeLaneMasks(1, -1);
    EXPECT_EQ(routing.inputCount, 0);
}

TEST(YProcessorLaneRoutingTest, StoresDefaultsSparselyAndLoadsThemBack)
{
    YProcessorLaneRouting routing;
    routing.Reset(6, 2, 1);
    routing.inputIndexes[1] = 5;
    routing.inputSteals[1] = 1;
    routing.ComputeLaneMasks(2, 2);
    routing.feedIndex = 3;
    routing.feedGain = 0.5;
    YXMLNode element("Processor");
    YStoreContext store(YStoreContext::kStoring, &element);
    routing.Store(store, 2, 1);
    // A fixed count is neither written nor read.
    EXPECT_EQ(element.FindAttribute(YHashedName("InputCount")), nullptr);
    EXPECT_EQ(element.FindAttribute(YHashedName("InputIndex0")), nullptr);
    EXPECT_EQ(element.FindAttribute(YHashedName("InputIndex1"))->GetValue().GetInt(), 5);
    EXPECT_EQ(element.FindAttribute(YHashedName("InputSteal1"))->GetValue().GetInt(), 1);
    EXPECT_EQ(element.FindAttribute(YHashedName("MaskIn"))->GetValue().GetInt64(), int64_t(Lanes({2, 5})));
    EXPECT_EQ(element.FindAttribute(YHashedName("OutputIndex0"))->GetValue().GetInt(), 2);
    EXPECT_EQ(element.FindAttribute(YHashedName("FeedbackChannel"))->GetValue().GetInt(), 3);

    YProcessorLaneRouting loaded;
    loaded.Reset(6, 2, 1);
    YStoreContext load(0, &element);
    loaded.Store(load, 2, 1);
    EXPECT_EQ(loaded.inputCount, 2);
    EXPECT_EQ(Inputs(loaded), (std::vector<int32_t>{-1, 5}));
    EXPECT_EQ(loaded.inputSteals[1], 1);
    EXPECT_EQ(loaded.inputMask, routing.inputMask);
    EXPECT_EQ(loaded.inputStealMask, routing.inputStealMask);
    EXPECT_EQ(loaded.outputMask, routing.outputMask);
    EXPECT_EQ(loaded.GetFeedIndex(), 3);
    EXPECT_DOUBLE_EQ(loaded.feedGain, 0.5);

    // Absent masks read as lane 0; a variable count reads as 2.
    YXMLNode bare("Processor");
    YStoreContext loadBare(0, &bare);
    YProcessorLaneRouting variable;
    variable.Reset(6, -1, -1);
    variable.Store(loadBare, -1, -1);
    EXPECT_EQ(variable.inputCount, 2);
    EXPECT_EQ(variable.outputCount, 2);
    EXPECT_EQ(variable.inputMask, 1u);
    EXPECT_EQ(variable.outputMask, 1u);
}

TEST(YProcessorLaneRoutingTest, LoadLimitsCountsIndexesMasksAndFeed)
{
    YXMLNode element("Processor");
    element.SetAttribute(YHashedName("InputCount"), YVariant(int32_t(1000)));
    element.SetAttribute(YHashedName("OutputCount"), YVariant(int32_t(-7)));
    element.SetAttribute(YHashedName("MaskIn"), YVariant(int64_t(-1)));
    element.SetAttribute(YHashedName("MaskInSteal"), YVariant(int64_t(-1)));
    element.SetAttribute(YHashedName("MaskOut"), YVariant(int64_t(-1)));
    element.SetAttribute(YHashedName("InputIndex0"), YVariant(int32_t(99)));
    element.SetAttribute(YHashedName("InputIndex1"), YVariant(int32_t(-40)));
    element.SetAttribute(YHashedName("FeedbackChannel"), YVariant(int32_t(16)));
    element.SetAttribute(YHashedName("FeedbackGain"), YVariant(-1e300));
    YStoreContext load(0, &element);

    YProcessorLaneRouting variable;
    variable.Reset(6, -1, -1);
    variable.Store(load, -1, -1);
    EXPECT_EQ(variable.inputCount, 6);
    EXPECT_EQ(variable.outputCount, 0);
    EXPECT_EQ(variable.inputMask, Lanes({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(variable.inputStealMask, Lanes({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(variable.outputMask, Lanes({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(variable.inputIndexes[0], 5);
    EXPECT_EQ(variable.inputIndexes[1], -1);
    // A feed above the sixteen feeds nothing, and the stored value is kept.
    EXPECT_EQ(variable.GetFeedIndex(), -1);
    EXPECT_EQ(variable.feedIndex, 16);
    EXPECT_EQ(float(variable.feedGain), -std::numeric_limits<float>::max());
    variable.ComputeLaneMasks(5, -1);
    EXPECT_EQ(variable.inputCount, 6);
    EXPECT_EQ(variable.outputMask, 0u);

    // A fixed two-input type keeps its count and reads lanes within the host.
    YProcessorLaneRouting fixed;
    fixed.Reset(6, 2, 1);
    fixed.Store(load, 2, 1);
    EXPECT_EQ(fixed.inputCount, 2);
    fixed.ComputeLaneMasks(0, 2);
    EXPECT_EQ(fixed.inputMask, Lanes({5}));

    // Even a full 64-lane host stays inside its lists.
    YProcessorLaneRouting wide;
    wide.Reset(64, -1, -64);
    wide.Store(load, -1, -1);
    wide.ComputeLaneMasks(63, -1);
    EXPECT_EQ(wide.inputCount, 64);
    EXPECT_EQ(wide.inputIndexes[63], 63);
}

} // namespace
} // namespace corvale

/*
 * Checks a shape set bound directly to a signal generator and a small stand-alone plug-in, without
 * a modulator around them. The set is given its generator and version number at set-up, builds its
 * optional block if the generator or "ACM" asks for it, and is then added to the plug-in's table,
 * where names, order and numbers are read back. Parameters and generator share the same settings,
 * so edits are checked on the generator's fields, and changes on either side are followed through
 * events. Queued events arrive only when the global queue is executed, so the tests run it by hand
 * before counting.
 */
#include "modulators/YLFOShape.h"

#include "io/xml/YXMLNode.h"
#include "modulators/ModulatorsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace
{

using test::ScopedACM;
using test::SwitchPlugin;

// The result is in table order, so a position in it is also the parameter's index. The names are
// copied and stay valid when the table changes.
std::vector<std::string> TableNames(const YAudioPluginBase& plugin)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < plugin.GetParameterCount(); ++i)
        names.emplace_back(plugin.GetRecord(i).name);
    return names;
}

// Members are destroyed in reverse order, so the set goes first, while the generator and plug-in
// it was set up with still exist. "ACM" is held off for the fixture's whole life, which leaves the
// block to "Assignable" unless a test turns "ACM" on itself.
struct ShapeFixture
{
    explicit ShapeFixture(bool assignable, bool switches = true, uint32_t version = 100)
    {
        plugin.switchesOn = switches;
        generator.Assignable = assignable;
        // Recognisable values written before Setup, so that a test can tell whether setting up the
        // parameters overwrote the generator.
        generator.editedShape.Skew = 0.25;
        generator.StepTypes[0] = 5;
        // The version number must be there before Setup, which is where the block's parameters get
        // theirs.
        set.versionNumber = version;
        set.Setup(&plugin, &generator, YString());
    }
    ScopedACM acm{false};
    SwitchPlugin plugin;
    YSignalGenerator generator;
    YLFOShape set;
};

TEST(YLFOShapeTest, WithoutAssignableOrACMOnlyTheFourBaseParametersExist)
{
    ShapeFixture f(false);
    EXPECT_EQ(f.set.GetAssignableBlock(), nullptr);
    EXPECT_FALSE(f.set.UpdateAssignableParameters());
    f.set.SetName(YString("LFO 1"));
    f.set.AddParameters(f.plugin);
    EXPECT_EQ(TableNames(f.plugin), (std::vector<std::string>{"LFO 1 - Shape", "LFO 1 - Custom morph",
                                                               "LFO 1 - Step sequencer", "LFO 1 - Smoothness"}));
    EXPECT_EQ(f.generator.parameterSet, &f.set);
    EXPECT_EQ(f.set.shape.AddNumber, 100u);
    EXPECT_EQ(f.set.shape.Flags & YParameter::kStored, 0u);
}

TEST(YLFOShapeTest, TheBlockHoldsEveryGroupInTableOrder)
{
    ShapeFixture f(true);
    ASSERT_NE(f.set.GetAssignableBlock(), nullptr);
    f.set.AddParameters(f.plugin);
    const std::vector<std::string> names = TableNames(f.plugin);
    // The sum is 474: four base parameters, the custom sample, 32 step values and 32 step shapes,
    // five transformations, three lists of 32 points with four parameters each, seven level and
    // phase pairs, and scale and offset. The fixed indices below need exactly this size, so a
    // wrong one ends the test.
    ASSERT_EQ(names.size(), size_t(4 + 1 + 64 + 5 + 3 * 128 + 14 + 2));
    EXPECT_EQ(names[4], "Custom sample");
    EXPECT_EQ(names[5], "Step sequencer - Value 1");
    EXPECT_EQ(names[37], "Step sequencer - Shape 1");
    EXPECT_EQ(names[69], "Transformations - Phase");
    EXPECT_EQ(names[73], "Transformations - Invert");
    EXPECT_EQ(names[74], "Custom shape - Point 1 X");
    EXPECT_EQ(names[74 + 128], "Shape transformation - Point 1 X");
    // The third list starts at 74 + 256 = 330, and its last parameter is at 457, directly before
    // the harmonics.
    EXPECT_EQ(names[74 + 256 + 127], "Shape amplitude transformation - Point 32 smoothness");
    EXPECT_EQ(names[458], "Shape harmonics - Level 1");
    EXPECT_EQ(names[459], "Shape harmonics - Phase 1");
    // Level and phase alternate, so the seventh phase is at 458 + 2 * 6 + 1 = 471.
    EXPECT_EQ(names[471], "Shape harmonics - Phase 7");
    EXPECT_EQ(names[472], "Shape post-processing - Scale");
    EXPECT_EQ(names[473], "Shape post-processing - Offset");
    EXPECT_TRUE(f.generator.customShape.IsSnapshotMode());

    // Versions: the larger of the table's and the set's.
    const YLFOShape::AssignableBlock& b = *f.set.GetAssignableBlock();
    // The fixture's set has 100, which wins here over a smaller number in the table; the larger
    // numbers below win over the 100.
    EXPECT_EQ(b.stepValues[0].AddNumber, 100u);
    EXPECT_EQ(b.invert.AddNumber, 150000u);
    EXPECT_EQ(b.customSample.AddNumber, 130300u);
    EXPECT_EQ(b.scale.AddNumber, 110500u);
    EXPECT_EQ(b.customShapePoints.GetParameter(0)->AddNumber, 90000u);
    EXPECT_EQ(b.skew.Flags & YParameter::kAutomatable, 0u);
}

TEST(YLFOShapeTest, SwitchesOffLeaveTheirGroupsOutAndPointListsFollowTheirFlag)
{
    ShapeFixture f(true, false);
    f.set.AddParameters(f.plugin);
    EXPECT_EQ(f.plugin.GetParameterCount(), 4 + 1 + 5 + 2);

    ShapeFixture g(true);
    // Changed after Setup and still effective, because the flag is looked at when the parameters
    // are added. The three lists take 384 of the 474 away and leave 90.
    g.set.registerPointLists = 0;
    g.set.AddParameters(g.plugin);
    EXPECT_EQ(g.plugin.GetParameterCount(), 4 + 1 + 64 + 5 + 14 + 2);
}

TEST(YLFOShapeTest, TheBlockIsBuiltOnceAndDeletedWhenNeitherSwitchAsksForIt)
{
    ShapeFixture f(true);
    const YLFOShape::AssignableBlock* block = f.set.GetAssignableBlock();
    EXPECT_TRUE(f.set.UpdateAssignableParameters());
    // The same address means that the parameters were not rebuilt, so pointers to them still hold.
    // After the deletion below, this pointer must not be followed.
    EXPECT_EQ(f.set.GetAssignableBlock(), block);
    f.generator.Assignable = false;
    EXPECT_TRUE(f.set.UpdateAssignableParameters());
    EXPECT_EQ(f.set.GetAssignableBlock(), nullptr);
    EXPECT_FALSE(f.set.UpdateAssignableParameters());
    // "ACM" alone builds it again.
    ScopedACM acm(true);
    EXPECT_TRUE(f.set.UpdateAssignableParameters());
    EXPECT_NE(f.set.GetAssignableBlock(), nullptr);
}

TEST(YLFOShapeTest, AssignableStaysOnOnlyWhileAnAskedParameterIsControlled)
{
    ShapeFixture f(true);
    YLFOShape::AssignableBlock& b = *f.set.GetAssignableBlock();
    f.plugin.controlled.insert(&b.skew);
    EXPECT_TRUE(f.set.CheckAssignableParameters(f.plugin));
    EXPECT_TRUE(f.generator.Assignable);

    // The assignment replaces the whole set, so the skew no longer counts. With four parameters to
    // a point, index 9 belongs to the third point.
    f.plugin.controlled = {b.customShapePoints.GetParameter(9)};
    EXPECT_TRUE(f.set.CheckAssignableParameters(f.plugin));

    // The harmonic phases are not asked.
    f.plugin.controlled = {&b.harmonicPhases[2]};
    EXPECT_FALSE(f.set.CheckAssignableParameters(f.plugin));
    EXPECT_FALSE(f.generator.Assignable);
    // The check only switches "Assignable" off; deleting the block is left to
    // UpdateAssignableParameters.
    EXPECT_NE(f.set.GetAssignableBlock(), nullptr);
    EXPECT_FALSE(f.set.CheckAssignableParameters(f.plugin));
}

TEST(YLFOShapeTest, ParametersEditTheGeneratorInPlaceWithoutTouchingItAtSetup)
{
    ShapeFixture f(true);
    YLFOShape::AssignableBlock& b = *f.set.GetAssignableBlock();
    // Set-up leaves the generator's settings as they were; defaults follow them.
    EXPECT_EQ(f.generator.StepTypes[0], 5);
    EXPECT_DOUBLE_EQ(f.generator.editedShape.Skew, 0.25);
    EXPECT_DOUBLE_EQ(b.skew.property.defaultValue, 0.25);
    EXPECT_DOUBLE_EQ(b.stepValues[0].property.defaultValue, 0.0);
    EXPECT_DOUBLE_EQ(b.stepValues[0].property.minimum, -1.0);
    EXPECT_DOUBLE_EQ(b.scale.property.maximum, 10.0);
    EXPECT_DOUBLE_EQ(b.harmonicPhases[0].property.minimum, 0.0);

    b.skew.SetNormalizedValue(1.0);
    EXPECT_DOUBLE_EQ(f.generator.editedShape.Skew, 1.0);
    // Cleared first, as the edit before it may have raised the flag. ApplyNormalizedValue must
    // then reach the rendering copy of the shape and raise it again.
    f.generator.changed.store(false);
    b.skew.ApplyNormalizedValue(0.0);
    EXPECT_DOUBLE_EQ(f.generator.renderingShape.Skew, -1.0);
    EXPECT_TRUE(f.generator.changed.load());

    b.stepShapes[0].SetNormalizedValue(1.0);
    EXPECT_EQ(f.generator.StepTypes[0], 36);
    b.invert.SetNormalizedValue(1.0);
    EXPECT_TRUE(f.generator.Invert);
    f.set.shape.SetNormalizedValue(1.0);
    EXPECT_DOUBLE_EQ(f.generator.editedShape.position, 15.0);
    b.harmonicLevels[6].SetNormalizedValue(0.75);
    // Levels run from -1 to 1, so 0.75 becomes -1 + 2 * 0.75 = 0.5.
    EXPECT_DOUBLE_EQ(f.generator.editedShape.harmonics[6], 0.5);
}

TEST(YLFOShapeTest, GeneratorChangesAreAnnouncedAndParameterChangesRelayedAsRequests)
{
    ShapeFixture f(true);
    YLFOShape::AssignableBlock& b = *f.set.GetAssignableBlock();
    int32_t announced = 0;
    // The casts give the list one pointer type. Four parameters are watched: two with index 3, and
    // two without an index.
    for (YParameter* parameter : {static_cast<YParameter*>(&b.skew), static_cast<YParameter*>(&b.stepValues[3]),
                                  static_cast<YParameter*>(&b.stepShapes[3]), static_cast<YParameter*>(&f.set.shape)})
        parameter->Changed.Subscribe(&f.set, [counter = &announced](const YParameterEventPayload&) { ++*counter; });
    f.generator.settingChanged[YSignalGenerator::kSettingSkew].ExecuteImmediately({nullptr, &f.generator, -1});
    EXPECT_EQ(announced, 1);
    f.generator.indexedSettingChanged[YSignalGenerator::kIndexedStepValues].ExecuteImmediately({nullptr, &f.generator, 3});
    // Index 4 has no subscriber here, so of these two events only the one for index 3 is counted.
    f.generator.indexedSettingChanged[YSignalGenerator::kIndexedStepValues].ExecuteImmediately({nullptr, &f.generator, 4});
    EXPECT_EQ(announced, 2);
    // The index -1 addresses all the steps, so the watched step shape 3 is announced too.
    f.generator.indexedSettingChanged[YSignalGenerator::kIndexedStepShapes].ExecuteImmediately({nullptr, &f.generator, -1});
    EXPECT_EQ(announced, 3);

    // A load announces every setting on the next GUI tick.
    YXMLNode document("LFO");
    {
        YStoreContext store(YStoreContext::kStoring, &document);
        f.generator.Store(store);
    }
    YStoreContext load(0, &document);
    f.generator.Store(load);
    // The load only queues its announcements. Each of the four watched parameters then counts
    // once, and the total goes from 3 to 7.
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(announced, 3 + 4);

    int32_t requests[YSignalGenerator::kRequestCount] = {};
    // The counter's address is captured by value, so each subscription keeps its own counter after
    // r has moved on.
    for (int32_t r = 0; r < YSignalGenerator::kRequestCount; ++r)
        f.generator.requests[r].Subscribe(&f.set, [counter = &requests[r]](const YSignalGeneratorSettingPayload&) { ++*counter; });
    // One edit for each kind of request: halving is an operation, a step value concerns the steps,
    // and the smoothness belongs to the shape. Each must arrive exactly once, after the queue has
    // run.
    b.halve.SetNormalizedValue(0.9);
    b.stepValues[1].SetNormalizedValue(0.9);
    f.set.smoothness.SetNormalizedValue(0.9);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(requests[YSignalGenerator::kRequestOperations], 1);
    EXPECT_EQ(requests[YSignalGenerator::kRequestSteps], 1);
    EXPECT_EQ(requests[YSignalGenerator::kRequestShape], 1);
}

} // namespace
} // namespace corvale

/*
 * Checks which features a plugin creates from its options and where their parameters land in its
 * table, on its own, as a child and as a processor module. The options are filled in first,
 * because Initialize or AttachChildPlugin builds the features from them. The fixture swaps the
 * process-wide LFO factory for one that makes fakes; these report their calls to, and take their
 * answers from, one log reached through a global pointer.
 */
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace plugin_features_test
{
namespace
{

using test::ParameterSpec;
using test::TestPlugin;

// What the fake features were asked, shared by all of them in one test.
struct FeatureLog
{
    std::vector<std::string> calls;
    // The parameter that the fake with index 0 claims as its link target.
    const YParameter* controlledTarget = nullptr;
    // Returned by the fakes' UpdateRangeParameters; ReleaseParameters hands it on as its own
    // result.
    bool refreshAnswer = false;
};

// The factory receives only the plugin and an index, so the fakes find the log here. It is set
// only while a fixture exists.
FeatureLog* g_log = nullptr;

// Contributes a single toggle to the table and does no audio work.
class FakeLFO final : public YAudioPlugin::YLFOInterface
{
public:
    explicit FakeLFO(int32_t index) : index(index)
    {
        // The index in the name keeps the fakes' records apart in the table.
        rate.Setup(nullptr, YString(("Rate " + std::to_string(index)).c_str()), YString(), YTinyString(), false, 0, 0);
    }

    bool UpdateRangeParameters() override
    {
        g_log->calls.push_back("lfo refresh");
        return g_log->refreshAnswer;
    }
    void AddParameters(YAudioPlugin& plugin) override
    {
        // The group name becomes the prefix of the record's name, as in "Modulators - Rate 1".
        plugin.AddParameter(&rate, YString::Literal("Modulators"), addNumber, -1, false);
    }
    void ResolveParameterReferences() override { g_log->calls.push_back("lfo resolve"); }
    // Only the first modulator ever claims a target, so one claim among several modulators is
    // enough to make a parameter controlled.
    bool IsLinkTarget(const YParameter* target) const override { return index == 0 && target == g_log->controlledTarget; }
    void SetParameterAddNumber(uint32_t number) override { addNumber = number; }
    bool IsInUse() const override { return false; }
    void DefineParameters() override {}
    void Setup() override {}
    void Process(const float* const*, int32_t, int32_t) override {}
    void ProcessUpdate() override {}
    void Store(YStoreContext&) override {}

    int32_t index;
    uint32_t addNumber = 0;
    YToggleParameter rate;
};

// Installs the fake modulator factory for one test.
class YPluginFeaturesTest : public testing::Test
{
protected:
    YPluginFeaturesTest()
    {
        g_log = &log;
        // SetLFOFactory returns the factory it replaces, which the destructor needs to put back.
        previousLFO = SetLFOFactory([](YAudioPlugin&, int32_t index) -> YAudioPlugin::YLFOInterface* { return new FakeLFO(index); });
    }
    ~YPluginFeaturesTest() override
    {
        // Plugins are locals of the test body and are gone by now, so no fake can still reach the
        // log. Without the restore, later tests in the process would get fakes.
        SetLFOFactory(previousLFO);
        g_log = nullptr;
    }

    FeatureLog log;
    YLFOFactory previousLFO = nullptr;
};

TEST_F(YPluginFeaturesTest, FeaturesAreCreatedAndJoinTheTable)
{
    TestPlugin plugin({{"Size", true}});
    plugin.OmitBuiltIns();
    plugin.options.multiParameterCount = 2;
    plugin.options.modulatorCount = 3;
    // Modulators from index 2 on count as late: of the three, index 1 keeps add number 0 and index
    // 2 gets the late one.
    plugin.options.firstLateModulator = 2;
    plugin.Initialize();

    ASSERT_EQ(plugin.GetMultiParameterCount(), 2);
    ASSERT_EQ(plugin.GetModulatorCount(), 3);
    EXPECT_EQ(static_cast<FakeLFO*>(plugin.GetModulator(1))->addNumber, 0u);
    EXPECT_EQ(static_cast<FakeLFO*>(plugin.GetModulator(2))->addNumber, YAudioPlugin::kLateModulatorAddNumber);
    // Modulator parameters are never automatable; of a multiparameter only its Value is, under
    // its own name, and its other settings follow under "MultiParameters - Param n". The
    // automatable records come forward; the others keep their order behind them.
    const std::vector<std::string> names = plugin.TableNames();
    // Size and the three rates make four records; the other twelve come from the two
    // multiparameters.
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"Size", "Param 1", "Param 2"}));
    EXPECT_EQ(plugin.GetAutomatableCount(), 3);
    // The three automatable records take indices 0 to 2, so these names must be found at 3 or
    // later.
    for (const char* name : {"Modulators - Rate 0", "Modulators - Rate 1", "Modulators - Rate 2",
                             "MultiParameters - Param 1 - Enabled", "MultiParameters - Param 1 - Visible",
                             "MultiParameters - Param 2 - Step count"})
        EXPECT_GE(plugin.FindParameter(YString(name)), 3) << name;
    const auto at = [&plugin](const char* name) { return plugin.FindParameter(YString(name)); };
    EXPECT_LT(at("Modulators - Rate 0"), at("Modulators - Rate 1"));
    EXPECT_LT(at("Modulators - Rate 1"), at("Modulators - Rate 2"));
    EXPECT_LT(at("MultiParameters - Param 1 - Enabled"), at("MultiParameters - Param 1 - Visible"));
    // The build resolves every modulator's references once.
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "lfo resolve"), 3);
}

TEST_F(YPluginFeaturesTest, ControlledParametersAndReleaseAnswers)
{
    TestPlugin plugin({{"Size", true}, {"Tone", true}});
    plugin.options.modulatorCount = 1;
    plugin.options.multiParameterCount = 2;
    plugin.Initialize();
    EXPECT_FALSE(plugin.IsParameterControlled(plugin.Parameter(0)));
    log.controlledTarget = plugin.Parameter(0);
    EXPECT_TRUE(plugin.IsParameterControlled(plugin.Parameter(0)));
    EXPECT_FALSE(plugin.IsParameterControlled(plugin.Parameter(1)));
    // A multiparameter's link makes its target controlled too.
    auto* link = new YParameterLink(&plugin);
    // A link names its target by table index, so the table has to be built before this lookup.
    link->targetIndex = plugin.GetParameterIndex(plugin.Parameter(1));
    plugin.GetMultiParameter(1)->GetLinks().Add(link);
    EXPECT_TRUE(plugin.IsParameterControlled(plugin.Parameter(1)));

    // Drops the resolve calls logged by Initialize, leaving only what the release causes.
    log.calls.clear();
    EXPECT_FALSE(plugin.ReleaseParameters());
    EXPECT_EQ(plugin.GetParameterCount(), 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"lfo refresh"}));
    log.refreshAnswer = true;
    // The table is already empty, yet the modulators are asked again and their new answer comes
    // back.
    EXPECT_TRUE(plugin.ReleaseParameters());
}

TEST_F(YPluginFeaturesTest, HostsCanBeOfferedOnlyTheMultiParameters)
{
    TestPlugin plugin({{"Size", true}, {"Tone", true}});
    plugin.OmitBuiltIns();
    plugin.options.multiParameterCount = 2;
    // With this bit set, Size and Tone lose their place among the automatable records although
    // both were specified as automatable.
    plugin.options.editorFlags[3] |= 0x08;
    plugin.Initialize();
    // The table's own parameters are hidden; the multiparameters are what the host sees.
    EXPECT_EQ(plugin.GetAutomatableCount(), 2);
    EXPECT_EQ(plugin.GetHostParameterName(0, true), YString("Param 1"));
    EXPECT_NE(plugin.GetMultiParameter(1)->GetValueParameter().Flags & YParameter::kAutomatable, 0u);
}

TEST_F(YPluginFeaturesTest, HiddenMacrosComeAfterTheAutomatableRecordsAndBeforeTheRest)
{
    TestPlugin plugin({{"Size", false}, {"Tone", true}, {"Width", false}});
    plugin.OmitBuiltIns();
    plugin.options.multiParameterCount = 3;
    plugin.Initialize();
    // The second macro stays visible; the first and third are hidden from hosts.
    plugin.GetMultiParameter(0)->SetHostVisible(false);
    plugin.GetMultiParameter(2)->SetHostVisible(false);
    // The table is emptied and built again so that its order takes in the visibility set above.
    plugin.ClearParameters();
    plugin.UpdateParameterList(true);
    // The hidden macros' values come before the other records that hosts do not see, each group
    // in the order the table defined it.
    const std::vector<std::string> order = plugin.TableNames();
    // Gives the name's position, or the table's size when the name is missing.
    const auto at = [&](const char* name) {
        return std::find(order.begin(), order.end(), std::string(name)) - order.begin();
    };
    // Width comes last in the chain of comparisons below, so finding it here means that a missing
    // name among the others would fail there.
    ASSERT_LT(at("Width"), std::ptrdiff_t(order.size()));
    EXPECT_LT(at("Tone"), at("Param 2"));
    EXPECT_LT(at("Param 2"), at("Param 1"));
    EXPECT_LT(at("Param 1"), at("Param 3"));
    EXPECT_LT(at("Param 3"), at("Size"));
    EXPECT_LT(at("Size"), at("Width"));
    // Tone and Param 2 remain; Param 1 and Param 3 are hidden.
    EXPECT_EQ(plugin.GetAutomatableCount(), 2);
}

TEST_F(YPluginFeaturesTest, AChildMayOfferItsParentOnlyItsMultiParametersAndBypass)
{
    TestPlugin parent;
    parent.options.multiParameterCount = 0;
    parent.OmitBuiltIns().Initialize();
    TestPlugin child({{"Size", true}});
    child.options.multiParameterCount = 2;
    // This bit keeps Size out of the parent's table, while both macros and the bypass go in.
    child.options.featureFlags[3] |= 0x20;
    parent.AttachChildPlugin(child, false);
    parent.AddParametersOf(child, YString::Literal("Chain"), false);
    EXPECT_EQ(parent.TableNames(), (std::vector<std::string>{"Chain - Param 1", "Chain - Param 2", "Chain - Bypass"}));
    // Record 2 is the child's bypass, which the parent's table lists as borrowed.
    EXPECT_TRUE(parent.GetRecord(2).borrowed);
}

TEST_F(YPluginFeaturesTest, AttachedChildAndProcessorModuleGetNoControllersOrModulators)
{
    TestPlugin parent;
    parent.Initialize();
    TestPlugin child;
    child.options.modulatorCount = 2;
    // The child is never initialized by the test itself; attaching it creates its two modulators.
    parent.AttachChildPlugin(child, false);
    EXPECT_EQ(child.GetMIDIControllerCount(), 0);
    EXPECT_EQ(child.GetModulatorCount(), 2);
    // A child with one input bus, modulators and editor flags 4 0x04 gives them a side-chain.
    EXPECT_TRUE(child.HaveModulatorsSidechain());
    // Its own input bus plus the side-chain.
    EXPECT_EQ(child.GetInputBusCount(), 2);

    TestPlugin module;
    module.options.pluginFlags |= YPluginOptions::kProcessorModule;
    module.options.modulatorCount = 2;
    module.options.multiParameterCount = 16;
    module.Initialize();
    // The module asked for 2 modulators and 16 multiparameters; the processor module flag
    // overrides both counts.
    EXPECT_EQ(module.GetModulatorCount(), 0);
    EXPECT_EQ(module.GetMultiParameterCount(), 0);
    EXPECT_EQ(module.options.multiParameterFlags, 0x30);
}

} // namespace
} // namespace plugin_features_test
} // namespace corvale

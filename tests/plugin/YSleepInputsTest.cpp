#include "EditorTestSupport.h"
#include "ModularTestSupport.h"
#include "TestHost.h"

#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YSleepInputs.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/multiparameters/YParameterLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace corvale
{
namespace sleep_inputs_test
{
namespace
{

using test::HostDriver;
using test::ModularTestKind;
using test::TestModularProduct;
using Processor = YAudioPluginModular::Processor;

// Refuses to sleep whenever it is asked: a host holding it sleeps only while it is switched off,
// bypassed or absent.
class AwakeKind : public ModularTestKind
{
public:
    explicit AwakeKind(const YPluginCreateInfo& record) : ModularTestKind(record, "Awake") { maySleep = false; }
};
constexpr const char* kAwakeId = "TestAwake";

// A modular product at 48 kHz in blocks of 64 with a pass-through processor, and an awake one
// (when asked) that the case keeps from holding the host awake until the host sleeps.
struct SleepRig
{
    SleepRig() : product(new TestModularProduct()), driver(product)
    {
        SetModuleFactory(YString(kAwakeId), &test::CreateTestKind<AwakeKind>);
        product->AddModuleType(new YModuleType(YString(kAwakeId), YString("Awake"), YString(), YString("Test"), nullptr,
                                               1, 1, false, true));
        driver.Configure(48000.0, 2, 64);
        pass = Place(0, 0, test::kPassThroughId);
    }
    Processor* Place(int32_t lane, int32_t row, const char* kind)
    {
        return product->CreateProcessorAt(lane, row, *product->FindModuleType(YString(kind)), true);
    }
    // Silent blocks until the host sleeps through one (at most 10 s of them); answers whether it
    // does.
    bool FallAsleep()
    {
        std::fill(driver.Input(0), driver.Input(0) + 64, 0.0f);
        std::fill(driver.Input(1), driver.Input(1) + 64, 0.0f);
        for (int32_t block = 0; block < 7500; ++block)
        {
            const bool asleep = product->IsSleeping();
            driver.RunBlocks({64}, 1);
            if (asleep && product->IsSleeping())
                return true;
        }
        return false;
    }

    TestModularProduct* product;
    HostDriver driver;
    Processor* pass = nullptr;
    Processor* awake = nullptr;
};

ModularTestKind& KindOf(Processor* processor) { return static_cast<ModularTestKind&>(*processor->GetPlugin()); }

// Loads the processor's "Enabled" as a stored settings element gives it.
void LoadEnabled(Processor* processor, bool on)
{
    YXMLNode node(YString::Literal("Plugin"));
    node.SetAttribute("Enabled", YVariant(int8_t(on ? 1 : 0)));
    YStoreContext context(0, &node);
    processor->enabled.StoreValue(context, YString::Literal("Enabled"), true);
}

// A sleeping host keeps its consent to sleep instead of asking every effect each silent block.
// Whatever changes while it sleeps, the next silent block sleeps exactly when the walk over the
// effects consents, and a block that runs moves the effects on: it is asked again afterwards.
TEST(YSleepInputsTest, ASleepingHostStaysAsleepExactlyWhileTheWalkOverItsEffectsConsents)
{
    test::RegisterTestModuleFactories();
    struct Case
    {
        const char* name;
        // Leaves the host free to sleep.
        std::function<void(SleepRig&)> prepare;
        // One change while it sleeps.
        std::function<void(SleepRig&)> change;
        bool staysAsleep;
    };
    const Case cases[] = {
        {"an awake processor switched on",
         [](SleepRig& r) {
             r.awake = r.Place(1, 0, kAwakeId);
             r.awake->enabled.SetNormalizedValue(0.0);
         },
         [](SleepRig& r) { r.awake->enabled.SetNormalizedValue(1.0); }, false},
        {"an awake processor switched on by a load",
         [](SleepRig& r) {
             r.awake = r.Place(1, 0, kAwakeId);
             r.awake->enabled.Write(false);
         },
         [](SleepRig& r) { LoadEnabled(r.awake, true); }, false},
        {"an awake effect's bypass switched off",
         [](SleepRig& r) {
             r.awake = r.Place(1, 0, kAwakeId);
             KindOf(r.awake).SetBypass(true);
         },
         [](SleepRig& r) { KindOf(r.awake).SetBypass(false); }, false},
        {"an awake effect's bypass written by a load",
         [](SleepRig& r) {
             r.awake = r.Place(1, 0, kAwakeId);
             KindOf(r.awake).bypass.Write(true);
         },
         [](SleepRig& r) { KindOf(r.awake).bypass.Write(false); }, false},
        {"an awake processor placed", [](SleepRig&) {}, [](SleepRig& r) { r.awake = r.Place(1, 0, kAwakeId); },
         false},
        {"a sleeping processor replaced by an awake one", [](SleepRig&) {},
         [](SleepRig& r) { r.awake = r.Place(0, 0, kAwakeId); }, false},
        {"the processors cleared",
         [](SleepRig& r) {
             r.awake = r.Place(1, 0, kAwakeId);
             r.awake->enabled.Write(false);
         },
         [](SleepRig& r) {
             r.product->ClearProcessors();
             r.awake = r.pass = nullptr;
         },
         true},
        {"the pass-through processor switched off", [](SleepRig&) {},
         [](SleepRig& r) { r.pass->enabled.SetNormalizedValue(0.0); }, true},
        {"an awake effect bypassed as well",
         [](SleepRig& r) {
             r.awake = r.Place(1, 0, kAwakeId);
             r.awake->enabled.Write(false);
         },
         [](SleepRig& r) { KindOf(r.awake).SetBypass(true); }, true},
        {"a set-up", [](SleepRig&) {}, [](SleepRig& r) { r.product->Setup(); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SleepRig rig;
        c.prepare(rig);
        ASSERT_TRUE(rig.FallAsleep());
        // Asleep for a while first, so that the consent is one kept from an earlier block.
        rig.driver.RunBlocks(std::vector<int32_t>(8, 64), 1);
        ASSERT_TRUE(rig.product->IsSleeping());
        EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;

        c.change(rig);
        const bool walk = rig.product->MaySleep();
        EXPECT_EQ(walk, c.staysAsleep);
        rig.driver.RunBlocks({64}, 0);
        EXPECT_EQ(rig.product->IsSleeping(), walk);
        EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
        if (!walk)
        {
            // Awake and kept awake: every block runs, and each asks the effects again.
            rig.driver.RunBlocks(std::vector<int32_t>(4, 64), 1);
            EXPECT_FALSE(rig.product->IsSleeping());
            // Once the awake effect lets go, the silence sends the host to sleep again.
            KindOf(rig.awake).SetBypass(true);
            EXPECT_TRUE(rig.FallAsleep());
        }
    }
}

// Adds a link from the multiparameter to the target.
void Link(YMultiParameter& multi, YParameter& target)
{
    auto* link = new YParameterLink(multi.GetPlugin());
    link->targetIndex = multi.GetPlugin()->GetParameterIndex(&target);
    multi.GetLinks().Add(link);
    multi.BindLinks();
}

// A sleeping host's meters rest on the chain's own meters, which hold while it sleeps, and follow
// whatever moves a target all the same: a host's change of a slot meter, another multiparameter
// a meter follows.
TEST(YSleepInputsTest, ASleepingHostsMetersRestYetFollowEveryMovedTarget)
{
    test::RegisterTestModuleFactories();
    auto* product = new TestModularProduct();
    product->options.multiParameterCount = 3;
    HostDriver driver(product);
    driver.Configure(48000.0, 2, 64);
    Processor* pass = product->CreateProcessorAt(0, 0, *product->FindModuleType(YString(test::kPassThroughId)), true);
    product->RebuildParameters(false);
    YMultiParameter& slotMeter = *product->GetMultiParameter(0);
    YMultiParameter& valueMeter = *product->GetMultiParameter(1);
    YMultiParameter& macro = *product->GetMultiParameter(2);
    slotMeter.mode = YMultiParameter::kMeter;
    Link(slotMeter, pass->outputDecibels);
    Link(valueMeter, macro.value);
    product->Setup();

    std::fill(driver.Input(0), driver.Input(0) + 64, 0.0f);
    std::fill(driver.Input(1), driver.Input(1) + 64, 0.0f);
    driver.RunBlocks(std::vector<int32_t>(16, 64), 1);
    ASSERT_TRUE(product->IsSleeping());
    EXPECT_DOUBLE_EQ(slotMeter.value.GetSetValue(), pass->outputDecibels.GetNormalizedValue());

    struct Case
    {
        const char* name;
        std::function<void()> move;
        YMultiParameter& meter;
        const YParameter& target;
    };
    const Case cases[] = {
        {"a host's change of a slot meter",
         [&] { driver.Automate(0, product->GetParameterIndex(&pass->outputDecibels), 0.625); }, slotMeter,
         pass->outputDecibels},
        {"a multiparameter's value set as an editor sets it, followed by a second meter",
         [&] {
             valueMeter.mode = YMultiParameter::kMeter;
             driver.RunBlocks(std::vector<int32_t>(4, 64), 1);
             macro.value.SetNormalizedValue(0.375);
             macro.value.ApplyNormalizedValue(0.375);
         },
         valueMeter, macro.value},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double before = c.meter.value.GetSetValue();
        c.move();
        ASSERT_NE(c.target.GetNormalizedValue(), before);
        driver.RunBlocks({64, 64}, 0);
        EXPECT_TRUE(product->IsSleeping());
        EXPECT_DOUBLE_EQ(c.meter.value.GetSetValue(), c.target.GetNormalizedValue());
        EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    }
}

// An awake host's meters rest as well while no view shows the chain's meters (they then hold as
// in a sleeping host), and follow every move of a target all the same: a meter the chain feeds
// outside a view (an effect's gain report), a host's change of a slot meter, the view shown (the
// chain measures every block), the view hidden again.
TEST(YSleepInputsTest, AnAwakeHostsMetersRestWhileNoViewShowsThemYetFollowEveryMovedTarget)
{
    test::RegisterTestModuleFactories();
    auto* product = new TestModularProduct();
    product->options.multiParameterCount = 2;
    product->fxOptions |= YAudioPluginWithFX::kMetersEnabled;
    HostDriver driver(product);
    driver.Configure(48000.0, 2, 64);
    Processor* pass = product->CreateProcessorAt(0, 0, *product->FindModuleType(YString(test::kPassThroughId)), true);
    // An effect that reports its gain reduction gets that meter too.
    pass->GetPlugin()->options.pluginFlags |= YPluginOptions::kGainReductionData;
    product->RebuildParameters(false);
    YMultiParameter& outputMeter = *product->GetMultiParameter(0);
    YMultiParameter& reductionMeter = *product->GetMultiParameter(1);
    for (YMultiParameter* meter : {&outputMeter, &reductionMeter})
        meter->mode = YMultiParameter::kMeter;
    Link(outputMeter, pass->outputDecibels);
    Link(reductionMeter, pass->gainReduction);
    product->Setup();
    test::EditorWindowLog log;
    test::TestEditorWindow editor(*product, log);
    product->SetSecondEditor(&editor);

    // Noise keeps the host awake; the meters' readings settle on the held slot meters.
    for (int32_t i = 0; i < 64; ++i)
    {
        driver.Input(0)[i] = i % 2 == 0 ? 0.5f : -0.25f;
        driver.Input(1)[i] = i % 3 == 0 ? -0.5f : 0.125f;
    }
    driver.RunBlocks(std::vector<int32_t>(8, 64), 1);
    ASSERT_FALSE(product->IsSleeping());
    const float reduced[64] = {1.0f, 0.5f};
    const float* const reports[2] = {reduced, reduced};

    struct Case
    {
        const char* name;
        std::function<void()> move;
        YMultiParameter& meter;
        const YParameter& target;
        bool moves;
    };
    const Case cases[] = {
        {"an effect's gain report outside a view", [&] { pass->FeedGainReduction(reports, 2, 2); }, reductionMeter,
         pass->gainReduction, true},
        {"a host's change of a slot meter",
         [&] { driver.Automate(0, product->GetParameterIndex(&pass->outputDecibels), 0.625); }, outputMeter,
         pass->outputDecibels, true},
        {"the view shown", [&] { product->SetEditorVisible(true); }, outputMeter, pass->outputDecibels, true},
        {"the view hidden again", [&] { product->SetEditorVisible(false); }, outputMeter, pass->outputDecibels,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double before = c.target.GetNormalizedValue();
        c.move();
        driver.RunBlocks({64, 64, 64}, 1);
        EXPECT_FALSE(product->IsSleeping());
        if (c.moves)
        {
            EXPECT_NE(c.target.GetNormalizedValue(), before);
        }
        EXPECT_DOUBLE_EQ(c.meter.value.GetSetValue(), c.target.GetNormalizedValue());
        EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    }
    product->SetSecondEditor(nullptr);
}

// A change noted from outside (an effect whose consent reads more than its switches notes its own
// changes) makes the next silent block ask again; without one the kept consent stands.
TEST(YSleepInputsTest, ANotedChangeMakesTheNextSilentBlockAskTheEffectsAgain)
{
    test::RegisterTestModuleFactories();
    SleepRig rig;
    ModularTestKind& kind = KindOf(rig.pass);
    ASSERT_TRUE(rig.FallAsleep());
    kind.maySleep = false;
    NoteSleepInputChanged();
    rig.driver.RunBlocks({64}, 0);
    EXPECT_FALSE(rig.product->IsSleeping());
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
}

} // namespace
} // namespace sleep_inputs_test
} // namespace corvale

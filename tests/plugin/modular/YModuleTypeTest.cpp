#include "plugin/ModularTestSupport.h"

#include "core/YException.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace corvale
{
namespace module_type_test
{
namespace
{

using test::TestModularProduct;

std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

// A slot with a given instance id, built from the pass-through kind's factory.
YSubPluginSlot& AddSlotWithId(YAudioPluginWithFX& host, const char* instanceId)
{
    auto* slot = new YSubPluginSlot();
    slot->Initialize(host, YString("TestPass"), YString(instanceId), YString("Pass-through"),
                     &test::CreateTestKind<test::PassThroughKind>, true);
    return *slot;
}

TEST(YModuleTypeTest, TheRegisteringConstructorRegistersTheThirteenKindsWithTheirMaps)
{
    struct Row
    {
        const char* group;
        const char* id;
        const char* name;
        const char* caption;
        int32_t inputs;
        bool moduleFlag;
    };
    const Row rows[] = {
        {"Dynamics", "Dynamics", "Dynamics", "Dynamics", 2, true},
        {"Dynamics", "DynEx", "DynamicsEx", "DynamicsEx", 2, false},
        {"Dynamics", "DynMB", "DynamicsMB", "DynamicsMB", 2, false},
        {"Reverb & delay", "Lumb", "Lumbrook", "Lumbrook", 2, false},
        {"Distortion", "Crumblet", "Crumblet", "Crumblet", 2, true},
        {"Distortion", "CrumbletMB", "CrumbletMB", "CrumbletMB", 2, false},
        {"Distortion", "Saturator", "Saturator", "Saturator", 1, true},
        {"Distortion", "SatMB", "SaturatorMB", "SaturatorMB", 2, false},
        {"Building blocks", "Mixer", "Mixer", "Mixer", -1, false},
        {"Building blocks", "Ratio", "Ratio", "Ratio", 2, true},
        {"Building blocks", "RatioMB", "RatioMB", "RatioMB", 2, false},
        {"Utility", "Utility", "Utility", "Utility", 1, true},
        {"Utility", "VolPan", "VolPan", "Volume & Panorama", 1, true},
    };
    YAudioPluginModular product(YPluginCreateInfo{nullptr, YString("P"), YString("Reverb")},
                                YAudioPluginModular::YRegisterModuleTypes{});
    ASSERT_EQ(product.GetModuleTypeCount(), 13);
    for (int32_t i = 0; i < 13; ++i)
    {
        SCOPED_TRACE(i);
        const YModuleType& type = *product.GetModuleType(i);
        EXPECT_EQ(Text(type.group), rows[i].group);
        EXPECT_EQ(Text(type.id), rows[i].id);
        EXPECT_EQ(Text(type.name), rows[i].name);
        EXPECT_EQ(Text(type.caption), rows[i].caption);
        EXPECT_EQ(type.inputCount, rows[i].inputs);
        EXPECT_EQ(type.outputCount, 1);
        EXPECT_FALSE(type.midiInput);
        EXPECT_EQ(type.moduleFlag, rows[i].moduleFlag);
    }
    EXPECT_EQ(product.GetAliasMap().Count(), 9);
    EXPECT_EQ(Text(*product.GetAliasMap().Find("AutoEqualizerLinearPhase")), "EqualizerLP");
    EXPECT_EQ(Text(*product.GetAliasMap().Find("ChannelMatrix")), "ChannelMtx");
    EXPECT_EQ(product.GetEquivalenceMap().Count(), 2);
    EXPECT_EQ(Text(*product.GetEquivalenceMap().Find("Limiter")), "Saturator");
    EXPECT_EQ(Text(*product.GetEquivalenceMap().Find("Filter")), "Equalizer");

    // The plain constructor leaves the registry empty.
    YAudioPluginModular plain(YPluginCreateInfo{nullptr, YString("P"), YString("Reverb")});
    EXPECT_EQ(plain.GetModuleTypeCount(), 0);
    EXPECT_EQ(plain.GetAliasMap().Count(), 0);
}

TEST(YModuleTypeTest, KindsAreFoundByNameIdOrCaptionAndThroughAliases)
{
    TestModularProduct product;
    const struct
    {
        const char* text;
        const char* id; // null: not found
    } cases[] = {
        {"DynamicsEx", "DynEx"}, {"DynEx", "DynEx"}, {"dynex", "DynEx"},
        {"Volume & Panorama", "VolPan"}, {"VolPan", "VolPan"}, {"VOLUME & PANORAMA", "VolPan"},
        {"Lumbrook", "Lumb"}, {"Lumb", "Lumb"}, {"Pass-through", "TestPass"},
        {"Limiter", nullptr}, {"", nullptr}, {"AutoEq", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const YModuleType* type = product.FindModuleType(YString(c.text));
        if (c.id == nullptr)
        {
            EXPECT_EQ(type, nullptr);
            continue;
        }
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(Text(type->id), c.id);
    }
    // "AutoEq" leads to "Equalizer", which is not registered.
    EXPECT_EQ(product.FindModuleTypeWithAliases(YString("AutoEq")), nullptr);
    // An alias that leads to a registered kind finds it.
    product.GetAliasMap().Insert(YString("OldPass"), YString("TestPass"));
    ASSERT_NE(product.FindModuleTypeWithAliases(YString("oldpass")), nullptr);
    EXPECT_EQ(Text(product.FindModuleTypeWithAliases(YString("OldPass"))->id), "TestPass");
    EXPECT_EQ(Text(product.FindModuleTypeWithAliases(YString("Ratio"))->id), "Ratio");
}

TEST(YModuleTypeTest, ANameMatchAnywhereWinsOverAnEarlierIdOrCaption)
{
    YAudioPluginProcessorHost host(YPluginCreateInfo{nullptr, YString("H"), YString("Reverb")});
    host.AddModuleType(new YModuleType(YString("Echo"), YString("First"), YString("Shared"), YString(), nullptr, 1, 1,
                                       false));
    host.AddModuleType(new YModuleType(YString("Second"), YString("Echo"), YString(), YString(), nullptr, 1, 1, false));
    host.AddModuleType(new YModuleType(YString("Third"), YString("Shared"), YString(), YString(), nullptr, 1, 1, false));
    EXPECT_EQ(Text(host.FindModuleType(YString("echo"))->id), "Second");
    EXPECT_EQ(Text(host.FindModuleType(YString("Shared"))->id), "Third");
    EXPECT_EQ(Text(host.FindModuleType(YString("First"))->id), "Echo");
    // The defaults of name and caption: the id, then the name.
    const YModuleType& second = *host.GetModuleType(1);
    EXPECT_EQ(Text(second.caption), "Echo");
    const YModuleType bare(YString("Only"), YString(), YString(), YString(), nullptr, 1, 1, false);
    EXPECT_EQ(Text(bare.name), "Only");
    EXPECT_EQ(Text(bare.caption), "Only");
}

TEST(YModuleTypeTest, AliasChainsThatLoopOrRunLongerThanTheKindListEndInNone)
{
    YAudioPluginProcessorHost host(YPluginCreateInfo{nullptr, YString("H"), YString("Reverb")});
    host.AddModuleType(new YModuleType(YString("Target"), YString(), YString(), YString(), nullptr, 1, 1, false));
    host.AddModuleType(new YModuleType(YString("Other"), YString(), YString(), YString(), nullptr, 1, 1, false));
    host.GetAliasMap().Insert(YString("Self"), YString("self"));
    host.GetAliasMap().Insert(YString("A"), YString("B"));
    host.GetAliasMap().Insert(YString("B"), YString("A"));
    // Two steps reach the kind (as many as there are kinds); three do not.
    host.GetAliasMap().Insert(YString("Two"), YString("One"));
    host.GetAliasMap().Insert(YString("One"), YString("Target"));
    host.GetAliasMap().Insert(YString("Three"), YString("Two"));
    EXPECT_EQ(host.FindModuleTypeWithAliases(YString("Self")), nullptr);
    EXPECT_EQ(host.FindModuleTypeWithAliases(YString("A")), nullptr);
    EXPECT_EQ(host.FindModuleTypeWithAliases(YString("Unknown")), nullptr);
    ASSERT_NE(host.FindModuleTypeWithAliases(YString("Two")), nullptr);
    EXPECT_EQ(host.FindModuleTypeWithAliases(YString("Three")), nullptr);
}

TEST(YModuleTypeTest, UniqueIdsTakeTheSmallestFreeNumberWithoutRegardToCase)
{
    TestModularProduct product;
    EXPECT_EQ(Text(product.MakeUniqueId(YString("Dynamics"))), "Dynamics 1");
    EXPECT_EQ(Text(product.MakeUniqueId(YString("Volume & Panorama"))), "Volume & Panorama 1");
    AddSlotWithId(product, "Dynamics 2");
    EXPECT_EQ(Text(product.MakeUniqueId(YString("Dynamics"))), "Dynamics 1");
    AddSlotWithId(product, "Dynamics 1");
    EXPECT_EQ(Text(product.MakeUniqueId(YString("Dynamics"))), "Dynamics 3");
    AddSlotWithId(product, "dynamics 3");
    AddSlotWithId(product, "Dynamics 10");
    EXPECT_EQ(Text(product.MakeUniqueId(YString("DYNAMICS"))), "DYNAMICS 4");
    // The test kinds take their captions as the base.
    EXPECT_EQ(Text(product.AddTestSlot("TestPass").GetInstanceId()), "Pass-through 1");
    EXPECT_EQ(Text(product.AddTestSlot("TestPass").GetInstanceId()), "Pass-through 2");
}

TEST(YModuleTypeTest, FindModuleFindsTheSlotWithoutRegardToCaseOrThrows)
{
    TestModularProduct product;
    AddSlotWithId(product, "Dynamics 1");
    YSubPluginSlot& target = AddSlotWithId(product, "Volume & Panorama 1");
    EXPECT_EQ(&product.FindModule(YString("volume & panorama 1")), &target);
    EXPECT_EQ(&product.FindModule(YString("VOLUME & PANORAMA 1")), &target);
    try
    {
        product.FindModule(YString("Ratio 7"));
        FAIL() << "no exception";
    }
    catch (const YException& exception)
    {
        EXPECT_EQ(Text(exception.GetMessage()), "Module with id Ratio 7 has not been found.");
        EXPECT_EQ(exception.GetCode(), 0);
    }
}

TEST(YModuleTypeTest, FactoriesComeFromTheProcessTableAndMarkModulesAsTheirKindSays)
{
    TestModularProduct product;
    const YModuleType& dynamics = *product.FindModuleType(YString("Dynamics"));
    const YModuleType& dynamicsEx = *product.FindModuleType(YString("DynEx"));
    const YModuleType& reverb = *product.FindModuleType(YString("Lumb"));
    // Without a factory in the table a kind fails like an unknown module.
    EXPECT_FALSE(reverb.HasFactory());
    try
    {
        delete reverb.CreatePlugin(product.GetCreationRecord());
        FAIL() << "no exception";
    }
    catch (const YException& exception)
    {
        EXPECT_EQ(Text(exception.GetMessage()), "Module not found: Lumbrook");
    }
    auto* failed = new YSubPluginSlot();
    EXPECT_THROW(failed->Initialize(product, reverb, YString("Lumbrook 1"), true), YException);
    delete failed;
    EXPECT_EQ(product.GetSlotCount(), 0);

    // Rows 1 and 2 build the same class; only row 1 marks it as a processor module.
    SetModuleFactory(YString("Dynamics"), &test::CreateTestKind<test::PassThroughKind>);
    SetModuleFactory(YString("dynex"), &test::CreateTestKind<test::PassThroughKind>);
    std::unique_ptr<YAudioPlugin> plain(dynamics.CreatePlugin(product.GetCreationRecord()));
    std::unique_ptr<YAudioPlugin> extended(dynamicsEx.CreatePlugin(product.GetCreationRecord()));
    SetModuleFactory(YString("Dynamics"), nullptr);
    SetModuleFactory(YString("DynEx"), nullptr);
    EXPECT_NE(plain->options.pluginFlags & YPluginOptions::kProcessorModule, 0);
    EXPECT_EQ(extended->options.pluginFlags & YPluginOptions::kProcessorModule, 0);
    EXPECT_FALSE(dynamics.HasFactory());
    // The new plug-in shares the host's module and category.
    EXPECT_EQ(plain->GetModule(), product.GetModule());
    EXPECT_EQ(Text(plain->GetCategory()), "Reverb");
}

} // namespace
} // namespace module_type_test
} // namespace corvale

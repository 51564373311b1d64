/*
 * Tests the block of 24 parameters that exposes the Value, MaxValue and Range of eight link
 * positions of a YParameterLinkOwner. Setting the owner's switch or the process-wide ACM value has
 * no effect on the block until UpdateExposedParameters is called, which makes or drops it.
 * RegisterExposedParameters then enters a new block into the plug-in's table. The parameters hold
 * no values of their own: they reach the link now at their position, so they follow the link list
 * as it changes. Each test pins ACM first, because a value left from elsewhere would decide
 * whether a block exists.
 */
#include "plugin/ControllerTestSupport.h"
#include "plugin/ParameterTestSupport.h"
#include "plugin/PluginTestSupport.h"
#include "plugin/BlockTestSupport.h"

#include "plugin/multiparameters/ExposedLinkSettingParameter.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/multiparameters/YParameterLink.h"
#include "plugin/multiparameters/YParameterLinkOwner.h"
#include "plugin/YPluginConfiguration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

using test::TestPlugin;
using test::Text;

// Builds a plug-in with the parameters that AddLink later finds by name. The options are filled in
// before Initialize, an order that the tests with a BlockPlugin keep too.
std::unique_ptr<TestPlugin> MakePlugin(int32_t multiParameters = 0)
{
    auto plugin = std::make_unique<TestPlugin>(std::vector<test::ParameterSpec>{{"Size", true}, {"Tone", true}, {"Mix", true}});
    plugin->OmitBuiltIns();
    plugin->options.multiParameterCount = multiParameters;
    plugin->Initialize();
    return plugin;
}

// Sets "ACM" for the scope and puts the process's value back afterwards.
class ScopedACM
{
public:
    // The old value is read in the initializer list, before the body stores the new one. Scopes
    // can therefore nest: 0 outside, 1 inside, then 0 again when the inner scope ends.
    explicit ScopedACM(uint8_t value) : saved(YPluginConfiguration::Get().acm.load())
    {
        YPluginConfiguration::Get().acm.store(value);
    }
    // Runs also when a failed ASSERT leaves the test early, so the next test doesn't inherit the
    // value.
    ~ScopedACM() { YPluginConfiguration::Get().acm.store(saved); }

private:
    uint8_t saved;
};

// Appends a link to the owner and returns it for direct checks. The name must be set before
// ResolveTarget, which turns it into a target, and BindLinks comes last, when the link is in the
// list and complete.
YParameterLink& AddLink(YParameterLinkOwner& owner, const char* target, double value)
{
    auto* link = owner.GetLinks().Add(new YParameterLink(owner.GetPlugin()));
    link->targetName = YString(target);
    link->ResolveTarget();
    link->SetValue(value);
    owner.BindLinks();
    return *link;
}

TEST(ExposedLinkSettingParameterTest, TheBlockFollowsTheSwitchesWithItsNamesAndFlags)
{
    ScopedACM acm(0);
    auto plugin = MakePlugin();
    YParameterLinkOwner owner(plugin.get());
    EXPECT_FALSE(owner.parameterRangesEnabled);
    EXPECT_FALSE(owner.UpdateExposedParameters());
    EXPECT_EQ(owner.GetExposedSettings(), nullptr);

    // The return value tells whether the block came or went, not whether it exists. The first call
    // after the switch gives true, and the second finds nothing to do and gives false.
    owner.parameterRangesEnabled = true;
    EXPECT_TRUE(owner.UpdateExposedParameters());
    ASSERT_NE(owner.GetExposedSettings(), nullptr);
    EXPECT_FALSE(owner.UpdateExposedParameters());
    const ExposedLinkSettingBlock& block = *owner.GetExposedSettings();
    const char* const settings[] = {"Value", "MaxValue", "Range"};
    // Position i belongs to link i / 3 and setting i % 3. For i = 7 that is link 2, setting 1, so
    // the name reads "Parameter 3 MaxValue": names count from 1, indices from 0.
    for (int32_t i = 0; i < ExposedLinkSettingParameter::kCount; ++i)
    {
        const ExposedLinkSettingParameter& parameter = block[size_t(i)];
        const int32_t link = i / 3;
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(parameter.GetName(false)), "Parameter " + std::to_string(link + 1) + " " + settings[i % 3]);
        EXPECT_EQ(parameter.linkIndex, link);
        EXPECT_EQ(parameter.setting, i % 3);
        // The addresses are compared: the parameters share the owner's own link lock instead of
        // having one each.
        EXPECT_EQ(parameter.GetLock(), &owner.GetLinkLock());
        // Positions 0 to 11, the first four links, are automatable and have AddNumber 0. Positions
        // 12 to 23 are not automatable and have 120000.
        EXPECT_EQ((parameter.Flags & YParameter::kAutomatable) != 0, link < 4);
        EXPECT_EQ(parameter.AddNumber, link < 4 ? 0u : 120000u);
    }

    // "ACM" keeps the block whatever the owner's switch says.
    owner.parameterRangesEnabled = false;
    {
        ScopedACM on(1);
        EXPECT_FALSE(owner.UpdateExposedParameters());
        EXPECT_NE(owner.GetExposedSettings(), nullptr);
    }
    // The inner scope has ended and ACM is 0 again, so both switches are off and this call drops
    // the block. The reference taken above must not be used from here on.
    EXPECT_TRUE(owner.UpdateExposedParameters());
    EXPECT_EQ(owner.GetExposedSettings(), nullptr);
    {
        // ACM alone is enough to make a block while the owner's switch stays off.
        ScopedACM on(1);
        EXPECT_TRUE(owner.UpdateExposedParameters());
        EXPECT_NE(owner.GetExposedSettings(), nullptr);
    }
}

TEST(ExposedLinkSettingParameterTest, EachParameterForwardsToTheLinkNowAtItsPosition)
{
    ScopedACM acm(0);
    auto plugin = MakePlugin();
    YParameterLinkOwner owner(plugin.get());
    owner.parameterRangesEnabled = true;
    owner.UpdateExposedParameters();
    ExposedLinkSettingBlock& block = *owner.GetExposedSettings();
    YParameterLink& first = AddLink(owner, "Size", 0.25);
    YParameterLink& second = AddLink(owner, "Tone", 0.75);

    EXPECT_DOUBLE_EQ(block[0].GetNormalizedValue(), 0.25);
    EXPECT_EQ(block[1].GetTarget(), &first.maxValue);
    // Position 5 is link 1, setting 2: the second link's range.
    EXPECT_EQ(block[5].GetTarget(), &second.range);
    // A position without a link: no value, no text, no change.
    ExposedLinkSettingParameter& third = block[6];
    EXPECT_EQ(third.GetTarget(), nullptr);
    EXPECT_DOUBLE_EQ(third.GetNormalizedValue(), 0.0);
    EXPECT_EQ(Text(third.GetValueText()), "");
    EXPECT_FALSE(third.SetNormalizedValue(0.5));

    // Setting "Parameter 2 Range" changes the second link's range and posts its own change once.
    test::RunGuiTick();
    // This tick delivers what is already pending, so the count below comes from the one set that
    // follows.
    struct Listener final : YEventSubscriber
    {
        int32_t heard = 0;
    } listener;
    block[5].ChangedLater.Subscribe(&listener, [&](const YParameterEventPayload&) { ++listener.heard; });
    EXPECT_TRUE(block[5].SetNormalizedValue(0.4));
    EXPECT_DOUBLE_EQ(second.GetRange(), 0.4);
    // ChangedLater is delivered by the GUI tick, not inside the setter, so the count is read after
    // it.
    test::RunGuiTick();
    EXPECT_EQ(listener.heard, 1);
    listener.UnsubscribeAll();

    // The first link goes: position 0 now shows the link that moved there.
    owner.GetLinks().RemoveAt(0);
    // Nothing is bound or updated again after the removal, yet position 0 already reads the second
    // link's 0.75. A pointer remembered per position would fail here.
    EXPECT_DOUBLE_EQ(block[0].GetNormalizedValue(), 0.75);
    // One link is left, so position 3, the Value of a second link, has no target any more.
    EXPECT_EQ(block[3].GetTarget(), nullptr);
    EXPECT_EQ(block[0].GetStepCount(), 0);
    block[0].Randomize();
    EXPECT_DOUBLE_EQ(second.GetValue(), 0.75);
}

TEST(ExposedLinkSettingParameterTest, RegistrationEntersTheBlockOnceWhenAsked)
{
    ScopedACM acm(0);
    auto plugin = MakePlugin();
    YParameterLinkOwner owner(plugin.get());
    const int32_t before = plugin->GetParameterCount();
    // No block exists yet, so this call has nothing to enter and the count stays the same.
    owner.RegisterExposedParameters(*plugin);
    EXPECT_EQ(plugin->GetParameterCount(), before);
    owner.parameterRangesEnabled = true;
    owner.UpdateExposedParameters();
    owner.RegisterExposedParameters(*plugin);
    ASSERT_EQ(plugin->GetParameterCount(), before + 24);
    // The block is appended in order: its first parameter sits at the index that was the count
    // before.
    EXPECT_EQ(plugin->GetParameter(before), &(*owner.GetExposedSettings())[0]);
    // The request was served: a second call adds nothing.
    owner.RegisterExposedParameters(*plugin);
    EXPECT_EQ(plugin->GetParameterCount(), before + 24);
    // The table points to parameters inside the owner's block, and the owner is destroyed before
    // the plug-in. Clearing the table first keeps it from referring to parameters that are gone.
    plugin->ClearParameters();
}

TEST(ExposedLinkSettingParameterTest, AMultiparameterPropagatesWhenAnExposedSettingIsApplied)
{
    ScopedACM acm(0);
    auto plugin = std::make_unique<test::BlockPlugin>(1);
    plugin->options.multiParameterCount = 1;
    plugin->Initialize();
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    EXPECT_EQ(multi.GetExposedSettings(), nullptr) << "not exposed until switched on";
    auto* link = new YParameterLink(plugin.get());
    link->targetIndex = plugin->GetParameterIndex(plugin->parameters[0].get());
    multi.GetLinks().Add(link);
    multi.BindLinks();
    // Brings the source to 1.0. The new link passes it through unchanged, so the target follows to
    // 1.0.
    multi.value.SetNormalizedValue(1.0);
    multi.value.ApplyNormalizedValue(1.0);
    EXPECT_DOUBLE_EQ(plugin->parameters[0]->GetNormalizedValue(), 1.0);

    multi.parameterRangesEnabled = true;
    ASSERT_TRUE(multi.UpdateExposedParameters());
    ExposedLinkSettingParameter& maxValue = (*multi.GetExposedSettings())[1];
    ASSERT_TRUE(maxValue.SetNormalizedValue(0.5));
    // The multiparameter's own value is not touched again. With the source at 1.0 the link gives
    // its MaxValue, so the target must move from 1.0 to 0.5 through the apply of the exposed
    // setting.
    maxValue.ApplyNormalizedValue(0.5);
    EXPECT_DOUBLE_EQ(link->GetMaxValue(), 0.5);
    EXPECT_DOUBLE_EQ(plugin->parameters[0]->GetNormalizedValue(), 0.5);

    // One subscription per exposed parameter: the multiparameter's.
    EXPECT_EQ(maxValue.Applied.GetSubscriptionCount(), 1);
}

TEST(ExposedLinkSettingParameterTest, ThePlugInUpdatesEveryMultiparametersBlock)
{
    ScopedACM acm(0);
    auto plugin = std::make_unique<test::BlockPlugin>(1);
    plugin->options.multiParameterCount = 2;
    plugin->Initialize();
    EXPECT_FALSE(plugin->UpdateExposedParameters());
    plugin->GetMultiParameter(1)->parameterRangesEnabled = true;
    // The plug-in's call gives true when at least one multiparameter's block changed. Here the
    // second gets a block and the first stays without.
    EXPECT_TRUE(plugin->UpdateExposedParameters());
    EXPECT_EQ(plugin->GetMultiParameter(0)->GetExposedSettings(), nullptr);
    EXPECT_NE(plugin->GetMultiParameter(1)->GetExposedSettings(), nullptr);
    EXPECT_FALSE(plugin->UpdateExposedParameters());
    {
        ScopedACM on(1);
        // With ACM on, the first multiparameter gains a block while the second keeps the one it
        // has; one change is enough for true.
        EXPECT_TRUE(plugin->UpdateExposedParameters());
        EXPECT_NE(plugin->GetMultiParameter(0)->GetExposedSettings(), nullptr);
    }
    plugin->GetMultiParameter(1)->parameterRangesEnabled = false;
    // ACM is back at 0 and both owners' switches are off, so a single call drops both blocks.
    EXPECT_TRUE(plugin->UpdateExposedParameters());
    EXPECT_EQ(plugin->GetMultiParameter(0)->GetExposedSettings(), nullptr);
    EXPECT_EQ(plugin->GetMultiParameter(1)->GetExposedSettings(), nullptr);
}

} // namespace
} // namespace corvale

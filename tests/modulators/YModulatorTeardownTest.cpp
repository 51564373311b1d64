#include "modulators/YADSRParameterGroup.h"
#include "modulators/YLFOShape.h"
#include "modulators/ModulatorsTestSupport.h"
#include "plugin/transport/YTempoSync.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvale
{
namespace
{

// The records subscribe to events of the objects they edit; either may go first. Run under the
// address sanitizer, these catch a subscription left behind or a buffer freed twice.
TEST(YModulatorTeardownTest, AShapeSetAndItsGeneratorGoInEitherOrder)
{
    test::ScopedACM acm(false);
    for (bool generatorFirst : {false, true})
    {
        SCOPED_TRACE(generatorFirst);
        test::SwitchPlugin plugin;
        auto generator = std::make_unique<YSignalGenerator>();
        auto set = std::make_unique<YLFOShape>();
        set->Setup(&plugin, generator.get(), YString("LFO"));
        set->AddParameters(plugin);
        ASSERT_NE(set->GetAssignableBlock(), nullptr);
        plugin.ClearParameters();
        if (generatorFirst)
        {
            generator.reset();
            set.reset();
        }
        else
        {
            set.reset();
            // The generator's events no longer reach the deleted parameters.
            generator->AnnounceSettings();
            generator->settingChanged[YSignalGenerator::kSettingSkew].ExecuteImmediately({nullptr, generator.get(), -1});
            GetGlobalEventQueue().ExecutePending();
            generator.reset();
        }
    }
}

TEST(YModulatorTeardownTest, TheBlockGoesAndComesBackCleanly)
{
    test::ScopedACM acm(false);
    test::SwitchPlugin plugin;
    YSignalGenerator generator;
    YLFOShape set;
    set.Setup(&plugin, &generator, YString());
    for (int32_t round = 0; round < 3; ++round)
    {
        generator.Assignable = false;
        EXPECT_TRUE(set.UpdateAssignableParameters());
        generator.indexedSettingChanged[YSignalGenerator::kIndexedStepValues].ExecuteImmediately({nullptr, &generator, -1});
        generator.Assignable = true;
        EXPECT_TRUE(set.UpdateAssignableParameters());
        EXPECT_EQ(set.GetAssignableBlock()->customShapePoints.GetParameterCount(), 128);
    }
}

TEST(YModulatorTeardownTest, AnEnvelopeGroupAndItsEnvelopeGoInEitherOrder)
{
    for (bool envelopeFirst : {false, true})
    {
        SCOPED_TRACE(envelopeFirst);
        auto adsr = std::make_unique<YADSR>();
        auto group = std::make_unique<YADSRParameterGroup>();
        group->Setup(adsr.get(), YString("Envelope"));
        SetupEnvelopeParameter(group->release, *group, YString("Release"), YString(), YTinyString(), 0.0, 10.0,
                               &adsr->stored.Release, &adsr->working.Release, &adsr->changedEvent);
        SetupEnvelopeParameter(group->tremoloRate, *group, YString("Tremolo rate"), YString(), YTinyString(),
                               &adsr->stored.TremoloRate, &adsr->working.TremoloRate);
        if (envelopeFirst)
        {
            adsr.reset();
            group.reset();
        }
        else
        {
            group.reset();
            adsr->changedEvent.ExecuteImmediately({nullptr, adsr.get()});
            adsr.reset();
        }
    }
}

TEST(YModulatorTeardownTest, TempoSyncAnswersItsPhaseOnlyWithThePhaseOption)
{
    auto sync = std::make_unique<YTempoSync>();
    sync->phase.ApplyNormalizedValue(sync->phase.property.ValueToNormalized(0.25));
    EXPECT_DOUBLE_EQ(sync->GetPhaseOffset(), 0.25);
    sync->options = 0;
    EXPECT_EQ(sync->GetPhaseOffset(), 0.0);
    sync.reset();
}

} // namespace
} // namespace corvale

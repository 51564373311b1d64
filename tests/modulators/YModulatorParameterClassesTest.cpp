#include "modulators/YADSRParameterGroup.h"
#include "modulators/YGeneratorPercentParameter.h"
#include "modulators/YPitchShiftParameters.h"
#include "modulators/YShapeMorphParameter.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvale
{
namespace
{

TEST(YShapeMorphParameterTest, ValuesRoundToTheStepBeforeTheyAreHeldInTheRange)
{
    YShapeMorphParameter morph;
    EXPECT_DOUBLE_EQ(morph.property.defaultValue, 5.0);
    EXPECT_DOUBLE_EQ(morph.property.fineIncrement, 0.01);
    EXPECT_DOUBLE_EQ(morph.property.coarseIncrement, 0.1);
    struct Case
    {
        double written;
        double held;
    };
    const Case cases[] = {{5.004, 5.0}, {5.006, 5.01}, {15.2, 15.0}, {-0.3, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        morph.property.Write(c.written);
        morph.Validate();
        EXPECT_NEAR(morph.property.Get(), c.held, 1e-12);
    }
    EXPECT_EQ(morph.NormalizedToText(5.0 / 15.0), YSignalGenerator::FormatShapeMorphText(5.0));
    EXPECT_EQ(morph.GetValueText(), YSignalGenerator::FormatShapeMorphText(morph.property.Get()));
}

TEST(YShapeMorphParameterTest, GeneratorBoundChangesPostOneChangedEventPerTick)
{
    YSignalGenerator generator;
    YShapeMorphParameter morph;
    morph.Setup(nullptr, YString("Shape"), YString("~"), YTinyString());
    morph.Bind(&generator, &generator.editedShape.position, &generator.renderingShape.position);
    YGeneratorPercentParameter depth;
    depth.Setup(nullptr, YString("Custom morph"), YString("~"), YTinyString());
    depth.Bind(&generator, &generator.editedShape.envelopeDepth, &generator.renderingShape.envelopeDepth);
    int32_t heard = 0;
    generator.changedEvent.Subscribe(&depth, [counter = &heard](const YSignalGeneratorEventPayload&) { ++*counter; });
    // A first post gives the queue its room.
    depth.ApplyNormalizedValue(0.25);
    GetGlobalEventQueue().ExecutePending();
    heard = 0;
    {
        test::YRealtimeChecker checker;
        morph.ApplyNormalizedValue(1.0);
        depth.ApplyNormalizedValue(0.5);
        morph.ApplyNormalizedValue(0.0);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_DOUBLE_EQ(generator.renderingShape.position, 0.0);
    EXPECT_DOUBLE_EQ(generator.renderingShape.envelopeDepth, 0.5);
    EXPECT_EQ(generator.changedEvent.GetPendingCount(), 1);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(heard, 1);

    // A commit moves the edited state over the rendering one.
    generator.editedShape.Skew = 0.5;
    morph.SetNormalizedValue(0.5);
    morph.Commit();
    EXPECT_DOUBLE_EQ(generator.renderingShape.position, 7.5);
    EXPECT_DOUBLE_EQ(generator.renderingShape.Skew, 0.5);
}

TEST(YGeneratorFloatParameterTest, AppliesInFloatsAndCommitsTheGenerator)
{
    auto parameters = std::make_unique<YGeneratorFloatParameters>();
    for (const YGeneratorFloatParameter& element : *parameters)
    {
        EXPECT_EQ(element.property.Get(), 0.0f);
        EXPECT_EQ(element.property.maximum, 1.0f);
        EXPECT_EQ(element.property.fineIncrement, 0.00025f);
    }
    YSignalGenerator generator;
    float edited = 0.25f;
    float rendering = 0.0f;
    YGeneratorFloatParameter& point = (*parameters)[3];
    point.property.defaultValue = 0.5f;
    point.Setup(nullptr, YString("Point 1 X"), YString("~"), YTinyString());
    point.Bind(&generator, &edited, &rendering);
    EXPECT_EQ(edited, 0.25f);
    generator.changed.store(false);
    generator.harmonicsDirty.store(true);
    point.ApplyNormalizedValue(0.75);
    EXPECT_EQ(rendering, 0.75f);
    EXPECT_TRUE(generator.changed.load());
    EXPECT_FALSE(generator.harmonicsDirty.load());
    generator.editedShape.Halve = 0.5;
    point.Commit();
    EXPECT_EQ(rendering, 0.25f);
    EXPECT_EQ(point.GetCommittedValue(), 0.25f);
    EXPECT_DOUBLE_EQ(generator.renderingShape.Halve, 0.5);
}

TEST(YADSRParameterGroupTest, AnUnboundGroupBuildsAndDestroysWithoutAnEnvelope)
{
    auto group = std::make_unique<YADSRParameterGroup>();
    EXPECT_EQ(group->flags & 0x03, 0x01);
    EXPECT_EQ(group->owner, nullptr);
    EXPECT_DOUBLE_EQ(group->sustain.property.Get(), 1.0);
    EXPECT_DOUBLE_EQ(group->tremoloRate.property.Get(), std::log10(440.0));
    EXPECT_DOUBLE_EQ(group->tremoloRate.property.minimum, std::log10(20.0));
    EXPECT_DOUBLE_EQ(group->tremoloRate.property.fineIncrement, 0.00075);
    EXPECT_EQ(group->attack.adsr, nullptr);
    group->attack.ApplyNormalizedValue(0.5);
    group.reset();
}

TEST(YADSRParameterGroupTest, BoundParametersEditTheEnvelopeAndAskForARebuild)
{
    YADSR adsr;
    YADSRParameterGroup group;
    group.Setup(&adsr, YString("Envelope"));
    adsr.stored.Attack = 0.2;
    SetupEnvelopeParameter(group.attack, group, YString("Attack"), YString(), YTinyString(), 10.0, 0.0,
                           &adsr.stored.Attack, &adsr.working.Attack);
    EXPECT_EQ(group.attack.adsr, &adsr);
    EXPECT_DOUBLE_EQ(group.attack.property.minimum, 0.0);
    EXPECT_DOUBLE_EQ(group.attack.property.maximum, 10.0);
    EXPECT_DOUBLE_EQ(group.attack.property.defaultValue, 0.2);
    EXPECT_DOUBLE_EQ(adsr.stored.Attack, 0.2);
    EXPECT_EQ(group.attack.Flags, group.parameterFlags);

    adsr.rebuildRequest.store(false);
    group.attack.SetNormalizedValue(1.0);
    EXPECT_DOUBLE_EQ(adsr.stored.Attack, 10.0);
    {
        test::YRealtimeChecker checker;
        group.attack.ApplyNormalizedValue(1.0);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_DOUBLE_EQ(adsr.working.Attack, 10.0);
    EXPECT_TRUE(adsr.rebuildRequest.load());

    // The form without range keeps the property's; a commit copies every edited setting.
    SetupEnvelopeParameter(group.sustain, group, YString("Sustain"), YString(), YTinyString(), &adsr.stored.Sustain,
                           &adsr.working.Sustain, &adsr.changedEvent);
    EXPECT_DOUBLE_EQ(group.sustain.property.maximum, 1.0);
    adsr.stored.Decay = 0.3;
    group.sustain.SetNormalizedValue(0.25);
    group.sustain.Commit();
    EXPECT_DOUBLE_EQ(adsr.working.Sustain, 0.25);
    EXPECT_DOUBLE_EQ(adsr.working.Decay, 0.3);

    // The event announces the value; the envelope's change comes as a deferred change.
    int32_t announced = 0;
    int32_t deferred = 0;
    group.sustain.Changed.Subscribe(&group, [counter = &announced](const YParameterEventPayload&) { ++*counter; });
    group.sustain.ChangedLater.Subscribe(&group, [counter = &deferred](const YParameterEventPayload&) { ++*counter; });
    GetGlobalEventQueue().ExecutePending();
    deferred = 0;
    adsr.changedEvent.ExecuteImmediately({nullptr, &adsr});
    EXPECT_EQ(announced, 1);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(deferred, 1);
}

TEST(YPitchShiftParametersTest, DefaultsOfTheShiftBlock)
{
    auto block = std::make_unique<YPitchShiftParameters>();
    EXPECT_DOUBLE_EQ(block->cents.property.minimum, -12.0);
    EXPECT_DOUBLE_EQ(block->cents.property.maximum, 12.0);
    EXPECT_EQ(block->cents.property.FormatValue(), YString("0"));
    block.reset();
}

} // namespace
} // namespace corvale

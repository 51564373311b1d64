/*
 * Parameter edits must land in the YSignalGenerator's own fields and leave its two atomic flags in
 * the right state. A test ties a parameter to a generator, sends a normalized value through it and
 * then reads the fields and flags. GeneratorFixture starts both flags at the opposite of what
 * percent, list and switch edits should leave, so an untouched flag fails the check.
 */
#include "modulators/YGeneratorPercentParameter.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

struct GeneratorFixture
{
    GeneratorFixture()
    {
        generator.changed.store(false);
        generator.harmonicsDirty.store(true);
    }
    YSignalGenerator generator;
};

TEST(YGeneratorParameterTest, PercentEditsTheGeneratorInPlaceAndMarksIt)
{
    GeneratorFixture f;
    YGeneratorPercentParameter skew;
    skew.property.SetRange(-1.0, 1.0);
    skew.property.SetDefault(f.generator.editedShape.Skew);
    skew.Setup(nullptr, "Skew", "~", YTinyString());
    skew.Bind(&f.generator, &f.generator.editedShape.Skew, &f.generator.renderingShape.Skew);
    // On the range -1 to 1, 0.75 maps to -1 + 0.75 * 2 = 0.5. Setting reaches the edited shape and
    // raises no flag; applying writes the rendering shape and raises it.
    EXPECT_TRUE(skew.SetNormalizedValue(0.75));
    EXPECT_DOUBLE_EQ(f.generator.editedShape.Skew, 0.5);
    EXPECT_FALSE(f.generator.changed.load());
    skew.ApplyNormalizedValue(0.75);
    EXPECT_DOUBLE_EQ(f.generator.renderingShape.Skew, 0.5);
    EXPECT_TRUE(f.generator.changed.load());
    EXPECT_FALSE(f.generator.harmonicsDirty.load());
    // Committing copies the edited state over the rendering one.
    f.generator.editedShape.Halve = 0.25;
    skew.Commit();
    EXPECT_DOUBLE_EQ(f.generator.renderingShape.Halve, 0.25);
}

TEST(YGeneratorParameterTest, ListSwitchAndHarmonicMarkTheGenerator)
{
    static const char* const kNames[] = {"Default", "Ramp", "Hold"};
    GeneratorFixture f;
    YGeneratorListParameter shape;
    shape.property.SetOptions(kNames, 3);
    shape.property.holder.Bind(&f.generator.StepTypes[4]);
    shape.generator = &f.generator;
    shape.Setup(nullptr, "Shape 5", "~", YTinyString(), 0);
    // 1.0 selects the last of three options, index 2. For the list, setting alone marks the
    // generator, with no apply step.
    EXPECT_TRUE(shape.SetNormalizedValue(1.0));
    EXPECT_EQ(f.generator.StepTypes[4], 2);
    EXPECT_TRUE(f.generator.changed.load());
    EXPECT_FALSE(f.generator.harmonicsDirty.load());

    GeneratorFixture g;
    YGeneratorSwitchParameter invert;
    invert.Bind(&g.generator.Invert);
    invert.generator = &g.generator;
    invert.Setup(nullptr, "Invert", "~", YTinyString(), false, 0, 0);
    invert.SetNormalizedValue(1.0);
    invert.ApplyNormalizedValue(1.0);
    EXPECT_TRUE(g.generator.Invert);
    EXPECT_TRUE(g.generator.changed.load());
    EXPECT_FALSE(g.generator.harmonicsDirty.load());

    GeneratorFixture h;
    YGeneratorHarmonicParameter level;
    level.property.SetRange(-1.0, 1.0);
    level.generator = &h.generator;
    level.Setup(nullptr, "Level 1", "~", YTinyString());
    // Lowered first, because a harmonic edit must raise this flag and the fixture starts it
    // raised.
    h.generator.harmonicsDirty.store(false);
    level.ApplyNormalizedValue(0.25);
    EXPECT_TRUE(h.generator.changed.load());
    EXPECT_TRUE(h.generator.harmonicsDirty.load());
}

TEST(YGeneratorParameterTest, ArraysBuildEveryElementWithItsDefaults)
{
    YGeneratorStepParameters steps;
    YGeneratorHarmonicParameters harmonics;
    // Until it is bound, a step has no generator.
    for (const YGeneratorPercentParameter& step : steps)
    {
        EXPECT_EQ(step.property.Get(), 0.0);
        EXPECT_EQ(step.property.minimum, 0.0);
        EXPECT_EQ(step.property.maximum, 1.0);
        EXPECT_EQ(step.generator, nullptr);
    }
    EXPECT_EQ(harmonics.size(), 7u);
}

} // namespace
} // namespace corvale

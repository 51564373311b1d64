/*
 * Tests two parameters that make their texts in a special way. A link setting shows its value in
 * the words of the parameter the link points to, looked up in the plug-in's table by index under a
 * text lock, and falls back to percentages when there is no usable target. A step count shows a
 * word in place of its minimum.
 */
#include "plugin/ControllerTestSupport.h"
#include "core/threads/YLockable.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/values/YValueText.h"
#include "plugin/multiparameters/YLinkSettingParameter.h"
#include "plugin/multiparameters/YMultiParameterStepCount.h"

#include <gtest/gtest.h>

#include <atomic>

namespace corvale
{
namespace
{

using test::ControllerRig;
using test::CountingLock;
using test::Text;

// A link's "Value" setting at 0.25 over the rig's plug-in, target index given by the test.
struct LinkSettingRig
{
    LinkSettingRig()
    {
        setting.property.SetRange(0.0, 1.0);
        setting.property.SetDefault(0.25);
        setting.Setup(nullptr, YString("Value"), YString::Literal("~"), YTinyString());
        // The address of the index is bound, not its value, so a test picks another target by
        // writing targetIndex without binding again.
        setting.BindTarget(&rig.plugin, &targetIndex);
        setting.SetTextLock(&lock);
    }

    // Declared first, so the plug-in's table never outlives it.
    YLinkSettingParameter setting;
    ControllerRig rig{0};
    std::atomic<int32_t> targetIndex{-1};
    CountingLock lock;
};

TEST(YLinkSettingParameterTest, WithoutATargetInTheTableTextsArePercentagesOfTheOwnValue)
{
    LinkSettingRig r;
    const int32_t count = r.rig.plugin.GetParameterCount();
    // One index below the table, the first one past its end and one well beyond: all three must
    // count as no target.
    for (const int32_t index : {-1, count, count + 7})
    {
        SCOPED_TRACE(index);
        r.targetIndex = index;
        EXPECT_EQ(r.setting.GetTextSource(), nullptr);
        EXPECT_EQ(Text(r.setting.GetValueText()), Text(FormatPercent(0.25)));
        EXPECT_EQ(Text(r.setting.NormalizedToText(0.6)), Text(FormatPercent(0.6)));
        // Typed text follows the same fallback, so "40" is read as 40 percent.
        EXPECT_DOUBLE_EQ(r.setting.TextToNormalized(YString("40")), 0.4);
        EXPECT_EQ(Text(r.setting.property.GetText()), Text(FormatPercent(0.25)));
    }
    // Not bound to a plug-in at all: the same percentages.
    YLinkSettingParameter unbound;
    unbound.property.SetRange(0.0, 1.0);
    EXPECT_EQ(unbound.GetTextSource(), nullptr);
    EXPECT_DOUBLE_EQ(unbound.TextToNormalized(YString("75")), 0.75);
}

TEST(YLinkSettingParameterTest, TextsAreTheTargetsOwnMadeUnderTheTextLock)
{
    LinkSettingRig r;
    r.targetIndex = r.rig.plugin.FindParameter(YString("Tone"));
    YParameter* target = r.setting.GetTextSource();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target, r.rig.plugin.GetParameter(r.targetIndex));

    // "On" and "Off" can't come from the percentage fallback, so they prove that the target made
    // the text.
    r.setting.property.Write(1.0);
    EXPECT_EQ(Text(r.setting.GetValueText()), "On");
    EXPECT_EQ(Text(r.setting.NormalizedToText(0.0)), "Off");
    // The property answers the same as its parameter.
    EXPECT_EQ(Text(r.setting.property.GetText()), "On");
    EXPECT_EQ(Text(r.setting.property.FormatNormalized(0.0)), "Off");
    // The text comes from the target itself, so the check holds whatever words the target uses.
    const YString typed = target->NormalizedToText(1.0);
    EXPECT_DOUBLE_EQ(r.setting.TextToNormalized(typed), target->TextToNormalized(typed));

    const int32_t before = r.lock.holds;
    r.setting.GetValueText();
    r.setting.TextToNormalized(typed);
    // One hold for each of the two calls, whether a text is made or read.
    EXPECT_EQ(r.lock.holds, before + 2);
    EXPECT_FALSE(r.lock.held);
}

TEST(YLinkSettingParameterTest, ASettingThatIsItsOwnTargetShowsItsOwnTexts)
{
    LinkSettingRig r;
    r.rig.plugin.AddParameter(&r.setting, YString());
    // The setting was just appended, so the last index is its own.
    r.targetIndex = r.rig.plugin.GetParameterCount() - 1;
    ASSERT_EQ(r.setting.GetTextSource(), &r.setting);
    // Asking the target for its text would lead straight back to the setting without end. It uses
    // its own percentages instead.
    EXPECT_EQ(Text(r.setting.GetValueText()), Text(FormatPercent(0.25)));
    EXPECT_EQ(Text(r.setting.NormalizedToText(0.5)), Text(FormatPercent(0.5)));
    EXPECT_DOUBLE_EQ(r.setting.TextToNormalized(YString("20")), 0.2);
}

TEST(YMultiParameterStepCountTest, TheMinimumReadsItsWord)
{
    YMultiParameterStepCount steps;
    steps.property.SetRange(1, 1000);
    steps.Setup(nullptr, YString("Step count"), YString(), YTinyString(), 1);
    EXPECT_EQ(Text(steps.GetValueText()), "Off");
    // Normalized 0.0 is the minimum of 1 and so gives the word, while 1.0 is the maximum and gives
    // "1000".
    EXPECT_EQ(Text(steps.NormalizedToText(0.0)), "Off");
    EXPECT_EQ(Text(steps.NormalizedToText(1.0)), "1000");
    steps.property.Write(2);
    EXPECT_EQ(Text(steps.GetValueText()), "2");
    // The word is looked up when the text is made, so a change after Setup takes effect.
    steps.minText = YTinyString::Literal("None");
    steps.property.Write(1);
    EXPECT_EQ(Text(steps.GetValueText()), "None");
}

TEST(YMultiParameterStepCountTest, RandomizeKeepsASingleValueRange)
{
    YMultiParameterStepCount steps;
    // Minimum and maximum are equal, so the span to draw from is zero and 5 is the one value
    // allowed.
    steps.property.SetRange(5, 5);
    steps.Setup(nullptr, YString("Step count"), YString(), YTinyString(), 5);
    steps.property.flags |= YIntegerProperty::kRandomizable;
    // A fixed state makes the draws the same on each run.
    YRandomGenerator::SetState(98765);
    for (int32_t draw = 0; draw < 8; ++draw)
    {
        steps.Randomize();
        EXPECT_EQ(steps.property.Get(), 5);
    }
}

} // namespace
} // namespace corvale

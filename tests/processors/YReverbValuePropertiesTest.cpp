/*
 * Checks the value properties and parameters of the reverb: how each maps a normalised position to
 * a value and back, how it shows and reads text, and how it treats values outside its range. A
 * property holds the value, its range and its formatting, while the parameter around it adds the
 * applied value, the stored form and text conversion on normalised positions. Many tests therefore
 * ask the same question of both and expect one answer. Mappings are checked in both directions,
 * and the last test covers the arithmetic that turns a 32-bit draw into the defaults of an early
 * tap.
 */
#include "processors/YReverbValueProperties.h"

#include "ModulesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace corvale
{
namespace
{

using test::modules::Text;

// Covers construction over a variable that lives outside the property, which the holder reads and
// writes through its pointer.
TEST(YReverbValuePropertiesTest, TwoDecimalNumberClampsAndDerivesIncrements)
{
    double bound = 1.5;
    YTwoDecimalNumberProperty clamped(YValueHolder<double>(&bound), 0.0, 1.0);
    // Construction clamps the bound variable itself from 1.5 to 1.0 and marks the holder as
    // changed, but the default keeps the 1.5 found there.
    EXPECT_EQ(bound, 1.0);
    EXPECT_TRUE(clamped.holder.changed);
    EXPECT_EQ(clamped.defaultValue, 1.5);
    // The steps follow from the width of the range: width / 4000 for the fine one and width / 400
    // for the coarse one, here 0.00025 and 0.0025.
    EXPECT_DOUBLE_EQ(clamped.fineIncrement, 0.00025);
    EXPECT_DOUBLE_EQ(clamped.coarseIncrement, 0.0025);
    EXPECT_EQ(Text(clamped.FormatValue()), "1.00");

    double flat = 3.0;
    // A range of zero width would give steps of zero, so fixed steps of 1 and 10 are used. The
    // value already lies in the range, so nothing is marked as changed.
    YTwoDecimalNumberProperty empty(YValueHolder<double>(&flat), 3.0, 3.0);
    EXPECT_EQ(empty.fineIncrement, 1.0);
    EXPECT_EQ(empty.coarseIncrement, 10.0);
    EXPECT_FALSE(empty.holder.changed);
}

TEST(YReverbValuePropertiesTest, FrequencyMapsLogarithmicallyAndStoresTheDecimalLogarithm)
{
    YFrequencyParameter frequency;
    EXPECT_EQ(frequency.property.minimum, 20.0);
    EXPECT_EQ(frequency.property.maximum, 20000.0);

    // Equal distances in position are equal ratios in frequency, so the middle is the geometric
    // mean of the ends, about 632.46 Hz, and not the arithmetic 10010 Hz.
    EXPECT_NEAR(frequency.property.NormalizedToValue(0.5), std::sqrt(20.0 * 20000.0), 1e-9);
    EXPECT_NEAR(frequency.property.ValueToNormalized(632.4555320336759), 0.5, 1e-12);
    // A frequency below the minimum maps to position 0 exactly, not to a negative position.
    EXPECT_EQ(frequency.property.ValueToNormalized(5.0), 0.0);

    frequency.SetNormalizedValue(0.5);
    // The applied value is separate from the set one; GetApplied below reads what this call
    // stored.
    frequency.ApplyNormalizedValue(0.5);
    EXPECT_NEAR(frequency.GetApplied(), 632.4555320336759, 1e-9);
    EXPECT_NEAR(frequency.GetAppliedNormalizedValue(), 0.5, 1e-12);

    EXPECT_DOUBLE_EQ(frequency.ToStoredValue(20000.0), std::log10(20000.0));
    // A stored logarithm rarely converts back to a round number, so a result 0.00005 Hz inside
    // either end must come back as exactly that end; hence EXPECT_EQ. Inside the range no such
    // snap is needed: 3.0 gives 1000 Hz within 1e-9.
    EXPECT_EQ(frequency.FromStoredValue(std::log10(20.00005)), 20.0);
    EXPECT_EQ(frequency.FromStoredValue(std::log10(19999.99995)), 20000.0);
    EXPECT_NEAR(frequency.FromStoredValue(3.0), 1000.0, 1e-9);

    // A unit in the text scales the number, and a number without one is taken as hertz, so "2 kHz"
    // and "2000" must reach the same position.
    EXPECT_NEAR(frequency.TextToNormalized(YString::Literal("2 kHz")), frequency.property.ValueToNormalized(2000.0),
                1e-12);
    EXPECT_NEAR(frequency.TextToNormalized(YString::Literal("2000")), frequency.property.ValueToNormalized(2000.0),
                1e-12);
    EXPECT_EQ(Text(frequency.NormalizedToText(frequency.property.ValueToNormalized(1000.0))), "1000 Hz");
}

TEST(YReverbValuePropertiesTest, WideningShowsMonoAtTheMinimumAndPercentAbove)
{
    YWideningParameter widening;
    auto& property = widening.property;
    EXPECT_EQ(property.minimum, -1.0);
    EXPECT_EQ(property.maximum, 2.0);
    // The origin is the position of value 0 in the range -1 to 2: (0 + 1) / 3.
    EXPECT_NEAR(property.origin, 1.0 / 3.0, 1e-15);

    const struct
    {
        double value;
        const char* text;
    } cases[] = {{-1.0, "Mono"}, {0.0, ""}, {0.5, ""}, {2.0, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        property.Write(c.value);
        const std::string expected = *c.text != 0 ? std::string(c.text) : Text(FormatPercent(c.value));
        EXPECT_EQ(Text(property.FormatValue()), expected);
        // Formatting a position must give the same text as formatting the value held by the
        // property, so the two routes cannot drift apart.
        EXPECT_EQ(Text(widening.NormalizedToText(property.ValueToNormalized(c.value))), expected);
    }
    EXPECT_EQ(Text(FormatPercent(0.5)), "50.0%");

    // Typed text is read as a percentage, the unit in which it is shown: "150" becomes 1.5.
    EXPECT_TRUE(property.SetText(YString::Literal("150")));
    EXPECT_DOUBLE_EQ(property.Get(), 1.5);
    EXPECT_NEAR(widening.TextToNormalized(YString::Literal("150")), property.ValueToNormalized(1.5), 1e-12);

    double bound = -3.0;
    YWideningProperty standalone(YValueHolder<double>(&bound), -1.0, 2.0);
    // The start value -3 is clamped to the minimum, and since it then equals the minimum exactly
    // it is shown as "Mono".
    EXPECT_EQ(bound, -1.0);
    EXPECT_EQ(Text(standalone.FormatValue()), "Mono");
}

// Each text shows two shares of one value v: the first is v up to 100%, the second is 2 - v, also
// capped at 100%. So 0.25 shows 25% and 100%, 1.0 shows both in full, and 1.5 shows 100% and 50%.
TEST(YReverbValuePropertiesTest, CrossfadePairsFillTheirTemplates)
{
    YDryWetParameter input(YDryWetTemplate::PreviousDry);
    input.property.SetRange(0.0, 2.0);
    const struct
    {
        double value;
        const char* text;
    } cases[] = {{0.0, "0% prev, 100% dry"},
                 {0.25, "25% prev, 100% dry"},
                 {1.0, "100% prev, 100% dry"},
                 {1.5, "100% prev, 50% dry"},
                 {2.0, "100% prev, 0% dry"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        input.property.Write(c.value);
        EXPECT_EQ(Text(input.property.FormatValue()), c.text);
        // The range is 0 to 2, so dividing by 2 turns the value into its position.
        EXPECT_EQ(Text(input.NormalizedToText(c.value / 2.0)), c.text);
    }

    YDryWetParameter output(YDryWetTemplate::OutputPrevious);
    // Without a SetRange call the maximum is 1, so the second share never leaves 100% and only the
    // first one moves.
    EXPECT_EQ(output.property.maximum, 1.0);
    output.property.Write(0.5);
    EXPECT_EQ(Text(output.property.FormatValue()), "50% out, 100% prev");
    YDryWetParameter mix;
    mix.property.Write(1.0);
    EXPECT_EQ(Text(mix.property.FormatValue()), "100% wet, 100% dry");
    EXPECT_NEAR(mix.TextToNormalized(YString::Literal("40")), 0.4, 1e-12);
}

TEST(YReverbValuePropertiesTest, BipolarTimeIsFinestAroundTheMiddle)
{
    YBipolarTimeParameter right;
    right.property.SetRange(-0.1, 0.1);
    auto& property = right.property;
    const struct
    {
        // The curve is the fourth power of the distance from the middle, with its sign kept:
        // position 0.75 is halfway to the upper end, 0.5 to the fourth is 0.0625, and 0.0625 x 0.1
        // s gives 0.00625 s.
        double normalized;
        double seconds;
    } cases[] = {{0.5, 0.0}, {0.0, -0.1}, {1.0, 0.1}, {0.25, -0.00625}, {0.75, 0.00625}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.normalized);
        EXPECT_NEAR(property.NormalizedToValue(c.normalized), c.seconds, 1e-15);
        EXPECT_NEAR(property.ValueToNormalized(c.seconds), c.normalized, 1e-12);
    }
    double block[3] = {0.25, 0.5, 0.75};
    // The block forms overwrite the positions with seconds and must agree with the single-value
    // mapping, in double and in float.
    property.NormalizedToValues(block, 3);
    EXPECT_NEAR(block[0], -0.00625, 1e-15);
    EXPECT_NEAR(block[1], 0.0, 1e-15);
    EXPECT_NEAR(block[2], 0.00625, 1e-15);
    float floats[2] = {0.0f, 1.0f};
    property.NormalizedToValuesFloat(floats, 2);
    EXPECT_FLOAT_EQ(floats[0], -0.1f);
    EXPECT_FLOAT_EQ(floats[1], 0.1f);
    EXPECT_EQ(Text(right.NormalizedToText(0.75)), Text(FormatMilliseconds(property.NormalizedToValue(0.75))));
}

TEST(YReverbValuePropertiesTest, LogFrequencyHoldsTheDecimalLogarithmOfHertz)
{
    YCutoffFrequencyParameter cutoff;
    // The limits are the decimal logarithms of 20 and 20000, so the range is 3 wide, one unit per
    // decade.
    EXPECT_DOUBLE_EQ(cutoff.property.minimum, 1.3010299956639813);
    EXPECT_DOUBLE_EQ(cutoff.property.maximum, 4.301029995663981);
    cutoff.property.Write(3.0);
    EXPECT_EQ(Text(cutoff.property.FormatValue()), Text(FormatFrequency(1000.0)));
    // Text is given in hertz although the property holds a logarithm: "200" is one decade above 20
    // Hz, so it lies at (2.301 - 1.301) / 3, a third of the way.
    EXPECT_NEAR(cutoff.TextToNormalized(YString::Literal("10 kHz")), (4.0 - std::log10(20.0)) / 3.0, 1e-12);
    EXPECT_NEAR(cutoff.TextToNormalized(YString::Literal("200")), (std::log10(200.0) - std::log10(20.0)) / 3.0, 1e-12);
    // A text without a number leaves the value; a frequency not above 0 Hz is the lower end.
    EXPECT_FALSE(cutoff.property.SetText(YString::Literal("abc")));
    // Still the 3.0 written above, which also shows that the TextToNormalized calls in between
    // only convert and do not write.
    EXPECT_EQ(cutoff.property.Get(), 3.0);
    EXPECT_TRUE(cutoff.property.SetText(YString::Literal("-5")));
    EXPECT_EQ(cutoff.property.Get(), cutoff.property.minimum);
}

TEST(YReverbValuePropertiesTest, TapsStartAtFullTimeAndSilentLevel)
{
    YEarlyTapParameters taps;
    for (int32_t channel = 0; channel < 2; ++channel)
    {
        for (int32_t tap = 0; tap < 64; ++tap)
        {
            auto& time = taps.Time(channel, tap);
            auto& level = taps.Level(channel, tap);
            // ASSERT is used inside the loops so that a wrong default stops at the first tap
            // instead of being reported for up to 128 of them.
            ASSERT_EQ(time.property.Get(), 1.0);
            ASSERT_EQ(time.property.defaultValue, 1.0);
            ASSERT_EQ(time.GetApplied(), 1.0);
            ASSERT_EQ(level.property.Get(), 0.0);
            ASSERT_EQ(level.property.defaultValue, 0.0);
            ASSERT_EQ(time.property.maximum, 1.0);
            ASSERT_EQ(level.property.maximum, 1.0);
            ASSERT_EQ(time.property.fineIncrement, 0.00025);
            ASSERT_EQ(level.property.coarseIncrement, 0.0025);
        }
    }
    // The times lie in one array, channel after channel, at index channel x 64 + tap; tap 0 of
    // channel 1 therefore follows tap 63 of channel 0.
    EXPECT_EQ(&taps.Time(1, 0), &taps.times[64]);
    EXPECT_EQ(Text(taps.Time(0, 3).NormalizedToText(0.5)), Text(FormatMilliseconds(0.5)));
    EXPECT_EQ(Text(taps.Level(0, 3).NormalizedToText(0.5)), Text(FormatPercent(0.5)));
    // Times are held in seconds but shown and typed in milliseconds, so "250" means 0.25.
    EXPECT_NEAR(taps.Time(0, 3).TextToNormalized(YString::Literal("250")), 0.25, 1e-12);
}

} // namespace
} // namespace corvale

namespace corvale
{
namespace
{

// The time is r / (2^32 - 1), except that the largest draw gives 0 instead of 1. The level takes x
// = 2 x time - 1 and returns |x| to the power 0.4 with the sign of x: 0x40000000 gives a time near
// 0.25, x near -0.5 and a level near -0.758.
TEST(YReverbValuePropertiesTest, TapDefaultsFromADraw)
{
    const struct
    {
        uint32_t r;
        double time;
        double level;
    } cases[] = {
        {0u, 0.0, -1.0},
        {0xFFFFFFFFu, 0.0, -1.0},
        {0xFFFFFFFEu, 4294967294.0 / 4294967295.0, std::pow(1.0 - 2.0 / 4294967295.0, 0.4)},
        {0x80000000u, 2147483648.0 / 4294967295.0, std::pow(1.0 / 4294967295.0, 0.4)},
        {0x40000000u, 1073741824.0 / 4294967295.0, -std::pow(1.0 - 2147483648.0 / 4294967295.0, 0.4)},
    };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ(YEarlyTapParameters::TimeFromDraw(c.r), c.time) << c.r;
        EXPECT_NEAR(YEarlyTapParameters::LevelFromDraw(c.r), c.level, 1e-9) << c.r;
        // The upper bound on the time is strict, which is why the largest draw has to wrap to 0;
        // the level may reach both of its ends.
        EXPECT_LT(YEarlyTapParameters::TimeFromDraw(c.r), 1.0);
        EXPECT_GE(YEarlyTapParameters::LevelFromDraw(c.r), -1.0);
        EXPECT_LE(YEarlyTapParameters::LevelFromDraw(c.r), 1.0);
    }
}

} // namespace
} // namespace corvale

/*
 * Checks the arpeggiator's tempo parameter: its bottom value reads "Off", and above it the
 * normalised position maps to the tempo by a fourth power, which gives slow tempos more of the
 * control's travel.
 */
#include "plugin/midi/YArpTempoParameter.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

std::u16string U(const YString& text) { return text.ToU16String(); }

TEST(YArpTempoParameterTest, OffAtTheMinimumAndQuarticAbove)
{
    YArpTempoParameter tempo;
    tempo.property.SetRange(10.0, 3200.0);
    tempo.property.SetDefault(10.0);
    tempo.Setup(nullptr, "Tempo", "Tempo", "");
    // The range spans 3190, so a fine step is 3190 / 4000 = 0.7975 and a coarse step is ten times
    // that.
    EXPECT_DOUBLE_EQ(tempo.property.fineIncrement, 0.7975);
    EXPECT_DOUBLE_EQ(tempo.property.coarseIncrement, 7.975);

    EXPECT_EQ(U(tempo.GetValueText()), u"Off");
    // "Off" is decided with a small tolerance, so rounding just above the minimum does not show as
    // a tempo.
    tempo.property.Write(10.0 + 5e-11);
    EXPECT_EQ(U(tempo.GetValueText()), u"Off");
    EXPECT_EQ(U(tempo.NormalizedToText(0.0)), u"Off");
    EXPECT_EQ(U(tempo.property.FormatNormalized(0.0)), u"Off");

    tempo.SetNormalizedValue(0.5);
    // 10 + 3190 * 0.5^4 = 10 + 199.375.
    EXPECT_DOUBLE_EQ(tempo.property.Get(), 209.375);
    EXPECT_DOUBLE_EQ(tempo.GetNormalizedValue(), 0.5);
    EXPECT_EQ(U(tempo.NormalizedToText(0.5)), U(tempo.property.YNumberProperty::FormatNormalized(0.5)));
    EXPECT_NE(U(tempo.NormalizedToText(0.5)).find(u" bpm"), std::u16string::npos);

    EXPECT_TRUE(tempo.property.SetFromDuration(2.0));
    EXPECT_DOUBLE_EQ(tempo.property.Get(), 30.0);
    EXPECT_TRUE(tempo.property.SetFromDuration(0.5));
    EXPECT_DOUBLE_EQ(tempo.property.Get(), 60.0);

    // Fine steps move the normalised position.
    tempo.property.SetNormalized(0.5);
    tempo.property.FineStep(400);
    // 400 steps of 1/4000 move the position from 0.5 to 0.6, giving about 423.42.
    EXPECT_NEAR(tempo.property.Get(), 10.0 + 3190.0 * std::pow(0.6, 4), 1e-9);
}

} // namespace
} // namespace corvale

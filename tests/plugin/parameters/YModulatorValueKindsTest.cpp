/*
 * Checks how several parameter kinds turn positions into values and texts and read typed text
 * back, along with gain ramps and the storing of a section tab. Where a kind uses a shared
 * formatter, the expected text comes from that same formatter, so the tests pin the choice of
 * format and not its wording. Ranges are set before Setup, which leaves the parameter at its
 * default.
 */
#include "core/values/YValueText.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YLinearGainParameter.h"
#include "plugin/parameters/YLFOFrequencyProperty.h"
#include "plugin/parameters/YPhaseParameter.h"
#include "plugin/parameters/YPowerOfTwoParameter.h"
#include "plugin/parameters/YSectionTabParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace corvale
{
namespace
{

TEST(YModulatorValueKindsTest, PhaseShowsDegreesAndPercentAndReadsDegrees)
{
    YPhaseParameter phase;
    phase.property.SetRange(0.0, 1.0);
    phase.Setup(nullptr, "Phase", "Phase", "");
    EXPECT_EQ(phase.NormalizedToText(0.25), FormatPhase(0.25));
    // A bare number is read as degrees: 180 / 360 = 0.5.
    EXPECT_DOUBLE_EQ(phase.TextToNormalized(YString::Literal("180")), 0.5);
}

TEST(YModulatorValueKindsTest, LinearGainTextsScalingAndRamp)
{
    YLinearGainParameter gain;
    gain.Setup(nullptr, "Threshold", "Threshold", "");
    EXPECT_EQ(gain.property.Get(), 1.0);
    EXPECT_EQ(gain.property.defaultValue, 1.0);
    EXPECT_EQ(gain.NormalizedToText(1e-11), FormatDecibels(1e-11));
    // Typed numbers are decibels: 10^(-6 / 20) = 0.501187. Going through the position and setting
    // the text directly must give the same gain.
    EXPECT_NEAR(gain.property.NormalizedToValue(gain.TextToNormalized(YString::Literal("-6"))), 0.501187, 1e-6);
    EXPECT_TRUE(gain.property.SetText(YString::Literal("-6")));
    EXPECT_NEAR(gain.property.Get(), 0.501187, 1e-6);

    // Scaling multiplies inside the range.
    gain.property.Write(0.5);
    // 0.5 x 4 = 2 is held at the maximum of 1, and the applied value follows at once. A negative
    // factor is refused.
    EXPECT_TRUE(gain.ScaleValue(4.0));
    EXPECT_EQ(gain.property.Get(), 1.0);
    EXPECT_EQ(gain.GetApplied(), 1.0);
    EXPECT_FALSE(gain.ScaleValue(-1.0));

    // A ramp over 64 samples from 0.5 to 1 starts at 0.5 x scale with a step of 0.5 x scale / 64;
    // the next call without a change has no step.
    gain.property.Write(0.5);
    // The applied value is still 1 from the scaling above; syncing sets it to 0.5, so the ramp has
    // a start that differs from its target.
    gain.SyncAppliedValue();
    gain.property.Write(1.0);
    gain.ApplyNormalizedValue(gain.GetNormalizedValue());
    double start = 0.0;
    double step = 0.0;
    // The call also moves the applied value to the target: 1.0 + 64 x 1/64 = 2.0, exactly where
    // the next call starts.
    EXPECT_TRUE(gain.GetGainRamp(64, start, step, 2.0));
    EXPECT_DOUBLE_EQ(start, 1.0);
    EXPECT_DOUBLE_EQ(step, 1.0 / 64.0);
    EXPECT_FALSE(gain.GetGainRamp(64, start, step, 2.0));
    EXPECT_DOUBLE_EQ(start, 2.0);
    EXPECT_EQ(step, 0.0);
}

// The value is 16 x position^4, so the default of 1 sits at (1 / 16)^0.25 = 0.5 and half of the
// travel covers 0 to 1.
TEST(YModulatorValueKindsTest, LFOFrequencyUsesTheQuarticLaw)
{
    YLFOFrequencyParameter rate;
    rate.property.SetRange(0.0, 16.0);
    rate.property.SetDefault(1.0);
    rate.Setup(nullptr, "Frequency", "Frequency", "");
    EXPECT_NEAR(rate.GetNormalizedValue(), std::pow(1.0 / 16.0, 0.25), 1e-12);
    EXPECT_NEAR(rate.property.NormalizedToValue(0.5), 1.0, 1e-12);
    EXPECT_EQ(rate.GetValueText(), FormatFrequency(1.0));
    EXPECT_NEAR(rate.property.NormalizedToValue(rate.TextToNormalized(YString::Literal("4"))), 4.0, 1e-9);
}

TEST(YModulatorValueKindsTest, SignedNumbersShowZeroAndTheirSign)
{
    double cents = 0.0;
    // The property works on the outside variable through its holder, so cents must outlive it. The
    // origin is where 0 lies: 12 / 24 = 0.5.
    YSignedNumberProperty property(YValueHolder<double>(&cents), -12.0, 12.0);
    EXPECT_DOUBLE_EQ(property.GetOriginNormalized(), 0.5);
    // Values this close to 0 lose their sign and show a plain "0".
    property.Write(1e-11);
    EXPECT_EQ(property.FormatValue(), YString::Literal("0"));
    EXPECT_EQ(property.FormatNormalized(0.5), YString::Literal("0"));
    property.Write(0.5);
    const YString text = property.FormatValue();
    EXPECT_EQ(text[0], u'+');
    property.Write(-3.0);
    EXPECT_EQ(property.FormatValue()[0], u'-');
}

struct PowerCase
{
    const char* typed;
    int32_t exponent;
};

TEST(YModulatorValueKindsTest, PowerOfTwoShowsThePowerAndReadsTheExponent)
{
    YPowerOfTwoParameter size;
    size.property.SetRange(0, 15);
    size.Setup(nullptr, "FFT size", "FFT size", "", 10);
    EXPECT_EQ(size.GetValueText(), YString::Literal("1024"));
    // Typed numbers are rounded down to a power of two: 1000 lies between 512 and 1024 and gives
    // 9. Zero and negative numbers, which have no logarithm, give 0, and large ones stop at 15.
    const PowerCase cases[] = {{"1000", 9}, {"1024", 10}, {"1", 0}, {"0", 0}, {"-8", 0}, {"99999999", 15}};
    for (const PowerCase& c : cases)
    {
        const double position = size.TextToNormalized(YString(c.typed));
        EXPECT_NEAR(position * 15.0, double(c.exponent), 1e-9) << c.typed;
    }
}

TEST(YModulatorValueKindsTest, SectionTabStoresItsIndexUnderTab)
{
    YSectionTabParameter tabs;
    tabs.Initialize(nullptr, "Early", "Early", YTinyString());
    EXPECT_EQ(tabs.GetKind(), 8);
    YXMLNode element("State");
    YStoreContext storing(YStoreContext::kStoring, &element);
    // Index 0 is the default and is left out unless the second argument forces it; index 2 below
    // is written without force.
    tabs.Store(storing, false);
    EXPECT_EQ(element.GetAttributeCount(), 0);
    tabs.Store(storing, true);
    EXPECT_EQ(element.GetAttributeCount(), 1);
    tabs.tabIndex = 2;
    YXMLNode stored("State");
    YStoreContext storingTwo(YStoreContext::kStoring, &stored);
    tabs.Store(storingTwo, false);
    ASSERT_EQ(stored.GetAttributeCount(), 1);
    YSectionTabParameter loaded;
    loaded.Initialize(nullptr, "Early", "Early", YTinyString());
    YStoreContext loading(YStoreContext::kNewFormat, &stored);
    loaded.Store(loading, false);
    EXPECT_EQ(loaded.tabIndex, 2);
    YXMLNode empty("State");
    YStoreContext loadingEmpty(YStoreContext::kNewFormat, &empty);
    // Loaded still holds 2, so this shows that a missing attribute resets the index to 0 instead
    // of keeping the old one.
    loaded.Store(loadingEmpty, false);
    EXPECT_EQ(loaded.tabIndex, 0);
    // "~" keeps a parameter out.
    YSectionTabParameter hidden;
    hidden.Initialize(nullptr, "Late", "~", YTinyString());
    hidden.tabIndex = 3;
    YXMLNode none("State");
    YStoreContext storingNone(YStoreContext::kStoring, &none);
    // Neither the non-zero index nor the forcing argument overrides the "~".
    hidden.Store(storingNone, true);
    EXPECT_EQ(none.GetAttributeCount(), 0);
}

} // namespace
} // namespace corvale

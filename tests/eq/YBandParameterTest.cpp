/*
 * Checks the parameters that edit an equalizer's bands: their texts, scales, flags and names, and
 * how a change reaches the band behind them. A typed text becomes a position from 0 to 1, a
 * position maps to the property's value, and a bound property writes that value into its band's
 * target field. ApplyNormalizedValue moves the separate applied copy, and a sync brings the copies
 * back to their targets. The local helper builds an equalizer in a fixed order: band count and
 * tag, then the parameter definitions, then the layout that binds them to the bands.
 */
#include "eq/YBandParameter.h"

#include "core/values/YValueText.h"
#include "eq/YBandParameterSet.h"
#include "eq/YIntegratedEqualizer.h"
#include "eq/YSideChain.h"
#include "plugin/YAudioPluginBase.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace corvale;

namespace
{

// The ends of the frequency range as base-10 logarithms: 10^1.30103 is 20 Hz and 10^4.30103 is 20
// kHz. The range is 3 decades wide, which explains the 3.0 in the expected values.
constexpr double kL = 1.3010299956639813;
constexpr double kH = 4.301029995663981;

// Narrows each UTF-16 unit to one char, so the result is exact only for ASCII text. The literals
// it is compared with are all ASCII.
std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

// An equalizer with its band parameters defined and its bands laid out, as its owners make it.
struct DefinedEqualizer
{
    // The definition uses the band count and the tag, so both are set before it. SetBandCount
    // comes last because it points the parameters at the bands, and it can do so only once they
    // are defined.
    explicit DefinedEqualizer(YEqualizerConfiguration configuration, int32_t count = 5, const char* prefix = "",
                              int32_t tag = 0)
        : equalizer(configuration)
    {
        equalizer.bandCount = count;
        equalizer.bandParameters.Tag = tag;
        equalizer.bandParameters.DefineParameters(equalizer, YString(prefix));
        equalizer.SetBandCount(false);
    }

    // Counts from 0, while the parameter names count from 1: Band(1) holds "Gain 2". The index
    // must be below the band count.
    YBandParameter& Band(int32_t i) { return *equalizer.bandParameters[i]; }

    YIntegratedEqualizer equalizer;
};

// Neither of the two names passed here turns up in the expected parameter names, which begin with
// the set's prefix or with the band group.
YAudioPluginBase MakePlugin()
{
    return YAudioPluginBase(YPluginCreateInfo{nullptr, YString::Literal("Test"), YString::Literal("Reverb")});
}

} // namespace

// Width runs against Q: Q = 20 - 19.95 * width^(1/4), so width 0 is Q 20 and width 1 is Q 0.05.
// The way back is width = ((20 - Q) / 19.95)^4; for Q 0.7071 that is 0.96706^4 = 0.87462.
TEST(YBandWidthParameterTest, QTextsAndTypedQ)
{
    struct Case
    {
        double width;
        const char* text;
    };
    const Case shown[] = {{kDefaultBandWidth, "0.71"}, {0.0, "20.00"}, {1.0, "0.05"}};
    for (const Case& c : shown)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(FormatBandQ(c.width)), c.text);
    }

    struct Typed
    {
        const char* text;
        double width;
        double tolerance;
    };
    // A decimal comma reads like a point, and a Q outside 0.05 to 20 is clamped. 39.95 is the
    // telling case: (20 - 39.95) / 19.95 is -1, whose fourth power is 1, so without the clamp the
    // narrowest band would turn into the widest.
    const Typed typed[] = {
        {"0.7071", 0.87462, 1e-5}, {"0,7071", 0.87462, 1e-5}, {"0.01", 1.0, 0.0}, {"0.05", 1.0, 1e-12},
        {"20", 0.0, 0.0},          {"25", 0.0, 0.0},          {"39.95", 0.0, 0.0},
    };
    for (const Typed& c : typed)
    {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(ParseBandQ(YString(c.text)), c.width, c.tolerance);
    }
    // A text without a number is no Q.
    EXPECT_TRUE(std::isnan(ParseBandQ(YString("text"))));
    // Every Q the texts can show reads back as the width that shows it.
    for (double q : {0.05, 0.3, 1.0, 4.5, 12.0, 19.9})
        EXPECT_NEAR(QualityFromWidth(ParseBandQ(YString::FromDouble(q, 12))), q, 1e-9);
}

TEST(YBandWidthParameterTest, HigherOrderShelvesOfTheDynamicConfigurationUsePercent)
{
    DefinedEqualizer dynamic(YEqualizerConfiguration::Dynamic);
    YBandParameter& band = dynamic.Band(1);
    YEqualizerBand& target = *dynamic.equalizer.bands[1];
    target.type = kDynamicLowShelfHO;
    target.Width = kDefaultBandWidth;
    EXPECT_EQ(Text(band.width.GetValueText()), Text(FormatPercent(kDefaultBandWidth)));
    EXPECT_EQ(Text(band.width.NormalizedToText(kDefaultBandWidth)), "87.5%");

    struct Typed
    {
        const char* text;
        double width;
    };
    // Typed percentages are divided by 100 and then held within 0 to 1, so 150 gives 1.0 and -5
    // gives 0.0. The property has to read the text the same way and write the result through to
    // the band's Width.
    for (const Typed& c : {Typed{"50", 0.5}, Typed{"150", 1.0}, Typed{"-5", 0.0}})
    {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(band.width.TextToNormalized(YString(c.text)), c.width);
        EXPECT_TRUE(band.width.property.SetText(YString(c.text)));
        EXPECT_DOUBLE_EQ(target.Width, c.width);
    }
    // The text can be read, but the loop's last case already left the width at 0.0, so SetText has
    // nothing to change and returns false.
    EXPECT_FALSE(band.width.property.SetText(YString::Literal("-5")));

    for (int32_t type : {int32_t(kDynamicBandShelfHO), int32_t(kDynamicBandShelfOrderHO), int32_t(kDynamicHighShelfHO)})
    {
        target.type = type;
        EXPECT_EQ(Text(band.width.NormalizedToText(0.5)), "50.0%");
    }
    // Same width as in the first check; with the peak type alone it turns back into a Q.
    target.Width = kDefaultBandWidth;
    target.type = kDynamicPeak;
    EXPECT_EQ(Text(band.width.GetValueText()), "0.71");

    // Unbound, and in the plain configuration whatever the type: Q.
    YBandSubParameter<YBandWidthParameter> unbound;
    EXPECT_EQ(Text(unbound.NormalizedToText(kDefaultBandWidth)), "0.71");
    EXPECT_NEAR(unbound.TextToNormalized(YString::Literal("0.7071")), 0.87462, 1e-5);
    DefinedEqualizer plain(YEqualizerConfiguration::Plain);
    plain.equalizer.bands[0]->type = kPlainLowShelf;
    EXPECT_EQ(Text(plain.Band(0).width.NormalizedToText(kDefaultBandWidth)), "0.71");
}

// A typed frequency maps by its logarithm: 440 Hz gives (2.64345 - 1.30103) / 3 = 0.44747. Zero
// and negative numbers need handling of their own, since the logarithm of -3 is NaN, and NaN is
// the answer kept for texts without a number.
TEST(YLogFrequencyParameterTest, TypedFrequenciesReadAsPositionsOfTheirLogarithm)
{
    YLogFrequencyParameter frequency;
    // This parameter gets its range here, while the high-pass and low-pass below are used with the
    // range they come with.
    frequency.property.SetRange(kL, kH);
    struct Case
    {
        const char* text;
        double normalized;
    };
    // Below the range, 0 Hz and negative frequencies included, is the lower end.
    const Case cases[] = {
        {"440", 0.4474742269}, {"1 kHz", (3.0 - kL) / 3.0}, {"10", 0.0}, {"50000", 1.0},
        {"0", 0.0},            {"-3", 0.0},                  {"-20 kHz", 0.0},
    };
    YHighPassFrequencyParameter highPass;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(frequency.TextToNormalized(YString(c.text)), c.normalized, 1e-9);
        // Typed into the value: the property reads it the same way.
        frequency.property.SetDefault(2.0);
        // SetDefault also resets the current value, here to 2.0, which is 100 Hz. None of the
        // cases is 100 Hz, so each SetText has something to change and returns true.
        EXPECT_TRUE(frequency.property.SetText(YString(c.text)));
        EXPECT_NEAR(frequency.property.GetNormalized(), c.normalized, 1e-9);
        // The high-pass shows its lower end as "Off".
        highPass.property.SetDefault(2.0);
        EXPECT_TRUE(highPass.property.SetText(YString(c.text)));
        // An exact comparison works because the table holds a literal 0.0 for the cases that end
        // at the lower end. However low the typed frequency was, the clamped position is what
        // decides that "Off" is shown.
        if (c.normalized == 0.0)
        {
            EXPECT_EQ(Text(highPass.property.FormatValue()), "Off");
            EXPECT_EQ(Text(highPass.NormalizedToText(highPass.TextToNormalized(YString(c.text)))), "Off");
        }
    }
    // A text without a number, and an end text the parameter does not show, give no position and
    // leave the value alone.
    frequency.property.SetDefault(2.0);
    // "NaN" is listed because common number parsers accept it as a floating-point value, and "kHz"
    // because it is a unit with no number before it.
    for (const char* text : {"Off", "abc", "", "-", "NaN", "kHz"})
    {
        SCOPED_TRACE(text);
        EXPECT_TRUE(std::isnan(frequency.TextToNormalized(YString(text))));
        EXPECT_FALSE(frequency.property.SetText(YString(text)));
        EXPECT_DOUBLE_EQ(frequency.property.Get(), 2.0);
    }
    // The end text the parameter shows reads as its end.
    EXPECT_DOUBLE_EQ(highPass.TextToNormalized(YString("off")), 0.0);
    YLowPassFrequencyParameter lowPass;
    EXPECT_DOUBLE_EQ(lowPass.TextToNormalized(YString("Off")), 1.0);
    // Position 0.5 lies 1.5 decades above the lower end, at about 632 Hz, the geometric middle of
    // 20 Hz and 20 kHz.
    EXPECT_EQ(Text(frequency.NormalizedToText(0.5)), Text(FormatFrequency(std::pow(10.0, kL + 1.5))));
}

// SetNormalizedValue writes a band's target field and ApplyNormalizedValue its applied copy. Both
// raise needsUpdate, the flag that tells a caller to run Process again.
TEST(YBandSubParameterTest, ChangesMarkTheEqualizerAndSyncBringsEveryBandUpToDate)
{
    DefinedEqualizer e(YEqualizerConfiguration::Dynamic);
    YIntegratedEqualizer& equalizer = e.equalizer;

    struct Row
    {
        int32_t row;
        double normalized;
    };
    // Every kind: the switch, a number, the width, the list, a quartic time and a squared gain.
    for (const Row& r : {Row{0, 1.0}, Row{1, 0.5}, Row{3, 0.2}, Row{4, 0.0}, Row{8, 0.3}, Row{12, 0.4}})
    {
        SCOPED_TRACE(r.row);
        // The first call brings the value to r.normalized, and the flag is then cleared by hand.
        // The second call changes nothing and returns false, yet it must still raise the flag.
        YParameter& parameter = e.Band(1).GetRow(r.row);
        parameter.SetNormalizedValue(r.normalized);
        equalizer.needsUpdate = false;
        EXPECT_FALSE(parameter.SetNormalizedValue(r.normalized));
        EXPECT_TRUE(equalizer.needsUpdate);
        equalizer.needsUpdate = false;
        parameter.ApplyNormalizedValue(r.normalized);
        EXPECT_TRUE(equalizer.needsUpdate);
    }

    // Changing "Gain 2" writes band 1's Y; the applied copy follows when the change is applied.
    YBandParameter& second = e.Band(1);
    // Gain covers -24 to 24 dB, so 0.75 is -24 + 0.75 * 48 = 12 and 0.25 is -12. The two calls
    // leave Y and AppliedY with different values, which shows that neither touches the other's
    // field.
    EXPECT_TRUE(second.gain.SetNormalizedValue(0.75));
    EXPECT_DOUBLE_EQ(equalizer.bands[1]->Y, 12.0);
    EXPECT_DOUBLE_EQ(equalizer.bands[1]->AppliedY, 0.0);
    second.gain.ApplyNormalizedValue(0.25);
    EXPECT_DOUBLE_EQ(equalizer.bands[1]->AppliedY, -12.0);
    EXPECT_DOUBLE_EQ(equalizer.bands[1]->Y, 12.0);

    // Any band variant's sync brings all bands' applied fields to their targets, without marking.
    for (int32_t i = 0; i < 5; ++i)
    {
        // The targets are written straight into the bands, past the parameters, so the applied
        // copies are stale until the sync. The values differ from band to band, so a copy taken
        // from the wrong band would show.
        YEqualizerBand& band = *equalizer.bands[i];
        band.X = 2.0 + 0.1 * i;
        band.Y = -3.0 - i;
        band.Width = 0.1 * i;
        band.Dynamics.Depth = 1.0 + i;
    }
    equalizer.needsUpdate = false;
    // Row 10 is the RMS length, which is none of the four fields compared below. Their update
    // therefore cannot come from this row's own step and must come from the sync over all bands.
    e.Band(4).GetRow(10).SyncAppliedValue();
    EXPECT_FALSE(equalizer.needsUpdate);
    for (int32_t i = 0; i < 5; ++i)
    {
        const YEqualizerBand& band = *equalizer.bands[i];
        EXPECT_EQ(band.AppliedX, band.X);
        EXPECT_EQ(band.AppliedY, band.Y);
        EXPECT_EQ(band.AppliedWidth, band.Width);
        EXPECT_EQ(band.AppliedDynamicsDepth, band.Dynamics.Depth);
    }

    // Without bands only the kind's own step happens.
    YIntegratedEqualizer empty(YEqualizerConfiguration::Dynamic);
    YBandSubParameter<YNumberParameter> lone;
    // Only the equalizer pointer is set and that equalizer has no bands, so the sync has to cope
    // with an empty band list and a parameter that is bound to none.
    lone.Equalizer = &empty;
    lone.property.Write(0.5);
    lone.SyncAppliedValue();
    EXPECT_EQ(lone.GetAppliedValue(), 0.5);
}

TEST(YBandSubParameterTest, InterpolatedValuesReachTheBandsWithoutAllocating)
{
    DefinedEqualizer e(YEqualizerConfiguration::Dynamic);
    YIntegratedEqualizer& equalizer = e.equalizer;
    equalizer.Setup(2, 48000.0);
    // The first build after set-up prepares every band's detectors: part of the set-up path.
    for (YEqualizerBand* band : equalizer.bands.Bands)
        band->Dynamics.Depth = 6.0;
    // One parameter's sync is enough to copy the new depths of all bands. It has to come before
    // Process, which would otherwise still see the old applied depths.
    e.Band(0).SyncAppliedValue();
    equalizer.Process();
    {
        // The checker starts after the warm-up and has a scope of its own, so it watches only the
        // loop. Whatever the loop calls, including the rebuild in Process, has to manage with
        // memory prepared earlier.
        corvale::test::YRealtimeChecker checker;
        for (int32_t i = 0; i < 1000; ++i)
        {
            const double position = double(i % 101) / 100.0;
            YBandParameter& band = e.Band(i % 5);
            band.frequency.ApplyNormalizedValue(position);
            band.gain.ApplyNormalizedValue(1.0 - position);
            band.width.ApplyNormalizedValue(position);
            // Positions from 0.6 to 1.0 keep the depth between 4.8 and 24 dB, so it never passes
            // through 0, where the dynamics would have nothing to do.
            band.dynamics.ApplyNormalizedValue(0.6 + 0.4 * position);
            // The exchange reads and clears the flag in one step before Process runs, so a change
            // marked during the rebuild stays marked for the next round.
            if (equalizer.needsUpdate.exchange(false))
                equalizer.Process();
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    // The last values of band 4 (call 999, position 0.9).
    EXPECT_NEAR(equalizer.bands[4]->AppliedX, kL + 3.0 * 0.9, 1e-12);
    // The dynamics position is 0.6 + 0.36 = 0.96, which gives a depth of 48 * 0.96 - 24 = 22.08
    // dB.
    EXPECT_NEAR(equalizer.bands[4]->AppliedDynamicsDepth, 48.0 * (0.6 + 0.4 * 0.9) - 24.0, 1e-12);
}

TEST(YBandParameterSetTest, ReverbEqualizerDefinesSeventeenParametersPerBand)
{
    DefinedEqualizer first(YEqualizerConfiguration::Dynamic, 5);
    // The parameters are already defined at this point, yet the prefix still appears in the
    // plugin's names below: it is read when the parameters are added. Their own names stay without
    // it.
    first.equalizer.bandParameters.Prefix = YString::Literal("Equalizer");
    DefinedEqualizer second(YEqualizerConfiguration::Dynamic, 5);
    second.equalizer.bandParameters.Prefix = YString::Literal("Equalizer M/S");
    ASSERT_EQ(first.equalizer.bandParameters.Count(), 5);

    // In row order, so the index is the row number that GetRow takes.
    const char* captions[] = {"Enable",     "Frequency", "Gain",          "Q",              "Type",     "Harmonics",
                              "Harmonics semitones",     "Dynamics",      "Attack",         "Release",  "RMS Length",
                              "Peak hold", "Threshold",  "Level gain",    "Link channels",  "Detector delay",
                              "Transient"};
    for (int32_t band = 0; band < 5; ++band)
    {
        for (int32_t row = 0; row < YBandParameter::kCount; ++row)
        {
            const YParameter& parameter = first.Band(band).GetRow(row);
            EXPECT_EQ(Text(YString(parameter.Name)), std::string(captions[row]) + " " + std::to_string(band + 1));
            EXPECT_EQ(Text(YString(parameter.HostName)), row == 6 ? "Semitones" : captions[row]);
            EXPECT_TRUE(parameter.ShortName.IsEmpty());
            EXPECT_TRUE(parameter.Description.IsEmpty());
            EXPECT_EQ(parameter.Flags & (YParameter::kAutomatable | YParameter::kStored), 0u);
        }
    }
    struct Default
    {
        int32_t band;
        double x;
        double hertz;
    };
    // The defaults stand at equal steps on the logarithmic scale, with one step left free at both
    // ends: kL + 3 * (i + 1) / (count + 1). For band 2 of 5 that is 1.30103 + 3 * 3 / 6 = 2.80103,
    // or 632.5 Hz.
    for (const Default& d : {Default{0, 1.80103, 63.2}, Default{2, 2.80103, 632.5}, Default{4, 3.80103, 6324.6}})
    {
        const auto& frequency = first.Band(d.band).frequency;
        EXPECT_NEAR(frequency.property.defaultValue, d.x, 1e-5);
        EXPECT_NEAR(std::pow(10.0, frequency.property.defaultValue), d.hertz, 0.05);
        // The default is where the layout puts the band.
        EXPECT_NEAR(first.equalizer.bands[d.band]->X, frequency.property.defaultValue, 1e-12);
    }
    EXPECT_EQ(first.Band(0).rmsLength.AddNumber, 120000u);
    EXPECT_EQ(first.Band(0).transient.AddNumber, 150000u);
    EXPECT_EQ(first.Band(0).AddNumber, 0u);
    EXPECT_EQ(first.Band(0).type.property.GetOptionCount(), 15);

    YAudioPluginBase plugin = MakePlugin();
    // The plugin keeps the parameters' addresses, as the pointer comparison below shows. The
    // equalizers are declared before the plugin and so are destroyed after it. Indexes run by set,
    // then band, then row: 2 * 5 * 17 = 170 in all, and 23 = 17 + 6 is row 6 of band 1.
    first.equalizer.bandParameters.AddParameters(plugin);
    second.equalizer.bandParameters.AddParameters(plugin);
    ASSERT_EQ(plugin.GetParameterCount(), 170);
    EXPECT_EQ(Text(plugin.GetParameterName(0)), "Equalizer - EQ 1 - Enable 1");
    EXPECT_EQ(Text(plugin.GetParameterName(84)), "Equalizer - EQ 5 - Transient 5");
    EXPECT_EQ(Text(plugin.GetParameterName(85)), "Equalizer M/S - EQ 1 - Enable 1");
    EXPECT_EQ(Text(plugin.GetParameterName(169)), "Equalizer M/S - EQ 5 - Transient 5");
    EXPECT_EQ(plugin.GetParameter(23), &first.Band(1).harmonicsSemitones);
    EXPECT_EQ(first.Band(1).harmonicsSemitones.Owner, &plugin);
}

TEST(YBandParameterSetTest, FlagsRangesAndScalesFollowTheRows)
{
    DefinedEqualizer e(YEqualizerConfiguration::Dynamic, 3);
    YBandParameter& band = e.Band(0);
    struct Row
    {
        int32_t row;
        bool smoothed;
        double minimum;
        double maximum;
        double fineStep;
    };
    // Each fine step is the width of the range divided by 4000: 48 / 4000 = 0.012 for the gain,
    // and (48 - 1) / 4000 = 0.01175 for the semitones. A new range therefore needs a new step here
    // too.
    const Row rows[] = {
        {1, true, kL, kH, 0.00075},    {2, true, -24.0, 24.0, 0.012}, {3, true, 0.0, 1.0, 0.00025},
        {5, false, -1.0, 1.0, 0.0005}, {6, false, 1.0, 48.0, 0.01175}, {7, true, -24.0, 24.0, 0.012},
        {8, false, 0.0, 1.0, 0.00025}, {9, false, 0.0, 10.0, 0.0025}, {10, false, 0.0, 1.0, 0.00025},
        {11, false, 0.0, 1.0, 0.00025}, {12, false, 0.0, 1.0, 0.00025}, {13, false, -24.0, 24.0, 0.012},
        {14, false, 0.0, 1.0, 0.00025}, {15, false, 0.0, 1.0, 0.00025}, {16, false, 0.0, 1.0, 0.00025},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.row);
        YParameter& parameter = band.GetRow(r.row);
        // A row is either smoothed or immediate. The four smoothed ones, frequency, gain, width
        // and dynamics, are those whose bands keep an applied copy next to the target.
        EXPECT_EQ((parameter.Flags & YParameter::kSmoothed) != 0, r.smoothed);
        EXPECT_EQ((parameter.Flags & YParameter::kImmediate) != 0, !r.smoothed);
        // The cast is unchecked, so the table may list number rows only. The switch in row 0 and
        // the list in row 4 are tested separately below.
        auto* property = static_cast<YNumberProperty*>(parameter.GetProperty());
        EXPECT_DOUBLE_EQ(property->minimum, r.minimum);
        EXPECT_DOUBLE_EQ(property->maximum, r.maximum);
        EXPECT_NEAR(property->fineIncrement, r.fineStep, 1e-12);
        EXPECT_NEAR(property->coarseIncrement, 10.0 * r.fineStep, 1e-12);
    }
    for (int32_t row : {0, 4})
        EXPECT_EQ(band.GetRow(row).Flags & (YParameter::kSmoothed | YParameter::kImmediate), YParameter::kImmediate);

    // Attack, release, RMS length and peak hold move on the fourth root; the rest linearly.
    EXPECT_NEAR(band.attack.property.ValueToNormalized(0.0625), 0.5, 1e-12);
    // Release reaches up to 10, so its position is (0.625 / 10)^(1/4) = 0.0625^(1/4) = 0.5. The
    // other three end at 1 and need no division.
    EXPECT_NEAR(band.release.property.ValueToNormalized(0.625), 0.5, 1e-12);
    EXPECT_NEAR(band.peakHold.property.ValueToNormalized(0.0625), 0.5, 1e-12);
    EXPECT_NEAR(band.detectorDelay.property.ValueToNormalized(0.5), 0.5, 1e-12);
    EXPECT_NEAR(band.threshold.property.ValueToNormalized(0.5), 0.5, 1e-12);

    struct Shown
    {
        int32_t row;
        double normalized;
        YString expected;
    };
    // The threshold shows the square of its position, so 0.5 appears as the level of 0.25. Reading
    // goes the other way: -6 dB is 0.501, and its root 0.708 is the position. Row 13 at 0.75 is
    // -24 + 0.75 * 48 = 12 dB, and row 5 at 0.25 is -1 + 0.25 * 2 = -0.5, or -50%.
    const Shown shown[] = {
        {8, 0.0, YString::Literal("Auto")},
        {9, 0.5, FormatMilliseconds(0.625)},
        {10, 0.5, FormatMilliseconds(0.0625)},
        {15, 0.5, FormatMilliseconds(0.5)},
        {12, 0.0, YString::Literal("silence")},
        {12, 0.5, FormatDecibels(0.25)},
        {13, 0.75, YString::Literal("+12.00 dB")},
        {5, 0.25, YString::Literal("-50.0%")},
        {6, 0.0, YString::Literal("1.00")},
        {4, 1.0, YString::Literal("AllPass")},
        {0, 0.0, YString::Literal("Off")},
    };
    for (const Shown& s : shown)
    {
        SCOPED_TRACE(s.row);
        EXPECT_EQ(Text(band.GetRow(s.row).NormalizedToText(s.normalized)), Text(s.expected));
    }
    // Typed: a threshold in dB, times in milliseconds, percentages in percent.
    EXPECT_NEAR(band.threshold.TextToNormalized(YString::Literal("-6")), std::sqrt(std::pow(10.0, -6.0 / 20.0)), 1e-12);
    // The delay is held in seconds and covers 0 to 1, so 250 typed milliseconds are both the value
    // and the position 0.25.
    EXPECT_NEAR(band.detectorDelay.TextToNormalized(YString::Literal("250")), 0.25, 1e-12);
    EXPECT_NEAR(band.linkChannels.TextToNormalized(YString::Literal("40")), 0.4, 1e-12);
}

TEST(YBandParameterSetTest, BindingPointsAtTheBandsAndCorrectsTheirType)
{
    DefinedEqualizer e(YEqualizerConfiguration::Dynamic, 5);
    YIntegratedEqualizer& equalizer = e.equalizer;
    YEqualizerBand& band = *equalizer.bands[2];
    YBandParameter& parameters = e.Band(2);
    EXPECT_EQ(parameters.GetBoundBand(), &band);
    EXPECT_EQ(parameters.width.BandLink, &band);

    // The band parameter is itself the Enable switch and carries the other rows as members, so
    // setting it to 0 turns the band off.
    parameters.SetNormalizedValue(0.0);
    EXPECT_FALSE(band.Enabled);
    parameters.release.property.Write(2.5);
    EXPECT_EQ(band.Dynamics.Release, 2.5);
    parameters.dynamics.ApplyNormalizedValue(1.0);
    EXPECT_EQ(band.AppliedDynamicsDepth, 24.0);
    parameters.type.SetNormalizedValue(1.0);
    EXPECT_EQ(band.type, kDynamicAllPass);

    struct Case
    {
        int32_t stored;
        int32_t bound;
    };
    for (const Case& c : {Case{20, 14}, Case{-1, 0}, Case{7, 7}})
    {
        // Binding pulls a stored type into the range of the option list: with 15 options, 20
        // becomes 14 and -1 becomes 0, while 7 stays. Otherwise the list would be left on an
        // option it does not have.
        band.type = c.stored;
        equalizer.SetBandCount(false);
        EXPECT_EQ(band.type, c.bound);
    }

    // A new layout with the same count keeps the band objects and the references.
    equalizer.SetBandCount(true);
    // This test holds a plain reference to the band across the new layout, as the parameters do.
    // If the layout replaced the object, the reference would dangle.
    EXPECT_EQ(equalizer.bands[2], &band);
    parameters.frequency.SetNormalizedValue(1.0);
    EXPECT_DOUBLE_EQ(band.X, kH);

    // The plain configuration binds only its seven rows: the dynamics members keep their own values.
    DefinedEqualizer plain(YEqualizerConfiguration::Plain, 6);
    // The dynamics depth is row 7, just past the seven bound rows, so the write stays in the
    // parameter. The semitones are row 6, the last bound one, and do reach the band.
    plain.Band(0).dynamics.property.Write(5.0);
    EXPECT_EQ(plain.equalizer.bands[0]->Dynamics.Depth, 0.0);
    plain.Band(0).harmonicsSemitones.property.Write(7.0);
    EXPECT_EQ(plain.equalizer.bands[0]->Harmonics.Semitones, 7.0);
}

TEST(YBandParameterSetTest, SideChainDefinesSixPlainBandsAndTagsFollowTheSet)
{
    YSideChain sideChain;
    // Init alone defines the parameters and binds the six bands; no separate calls are needed as
    // in the helper above.
    sideChain.Init(nullptr);
    YBandParameterSet& set = sideChain.equalizer.bandParameters;
    ASSERT_EQ(set.Count(), 6);
    EXPECT_EQ(set.GetRowCount(), 7);
    const YBandParameter& first = *set[0];
    EXPECT_EQ(first.type.property.GetOptionCount(), 10);
    EXPECT_EQ(Text(first.type.property.GetOptionName(9)), "Notch");
    // The same spacing rule with six bands: 1.30103 + 3 * 1 / 7 = 1.729601 for the first and
    // 1.30103 + 3 * 6 / 7 = 3.872459 for the last.
    EXPECT_NEAR(first.frequency.property.defaultValue, 1.729601, 1e-6);
    EXPECT_NEAR(set[5]->frequency.property.defaultValue, 3.872459, 1e-6);
    EXPECT_EQ(set[3]->GetBoundBand(), sideChain.equalizer.bands[3]);

    YAudioPluginBase plugin = MakePlugin();
    set.AddParameters(plugin);
    ASSERT_EQ(plugin.GetParameterCount(), 42);
    EXPECT_EQ(Text(plugin.GetParameterName(0)), "EQ 1 - Enable 1");
    EXPECT_EQ(Text(plugin.GetParameterName(41)), "EQ 6 - Harmonics semitones 6");

    // The owner's tag and host visibility, set before the definition.
    DefinedEqualizer tagged(YEqualizerConfiguration::Plain, 6, "", 100100);
    for (int32_t row = 0; row < YBandParameter::kPlainCount; ++row)
        EXPECT_EQ(tagged.Band(0).GetRow(row).AddNumber, 100100u);
    // A row ends up with the larger of the set's tag and its own number. RMS length has 120000 of
    // its own and rises to the tag's 130000, transient keeps its higher 150000, and gain takes the
    // tag.
    DefinedEqualizer raised(YEqualizerConfiguration::Dynamic, 2, "", 130000);
    EXPECT_EQ(raised.Band(1).rmsLength.AddNumber, 130000u);
    EXPECT_EQ(raised.Band(1).transient.AddNumber, 150000u);
    EXPECT_EQ(raised.Band(1).gain.AddNumber, 130000u);
    // SetBandCount is not called here: the parameters and their flags exist from the definition
    // alone, before they are bound to bands.
    YIntegratedEqualizer visible(YEqualizerConfiguration::Plain);
    visible.bandCount = 2;
    visible.bandParameters.Automatable = true;
    visible.bandParameters.DefineParameters(visible, YString());
    EXPECT_NE(visible.bandParameters[1]->type.Flags & YParameter::kAutomatable, 0u);
}

TEST(YBandParameterSetTest, PrefixesJoinOnceAndAnEmptyOneKeepsTheLast)
{
    struct Case
    {
        const char* prefix;
        const char* group;
    };
    // The separator stands between prefix and group exactly once, so a prefix that already ends in
    // it gets no second one. Without a prefix the name starts at the group.
    for (const Case& c : {Case{"Equalizer", "Equalizer - EQ 1"}, Case{"Equalizer - ", "Equalizer - EQ 1"},
                          Case{"", "EQ 1"}})
    {
        SCOPED_TRACE(c.prefix);
        DefinedEqualizer e(YEqualizerConfiguration::Plain, 1, c.prefix);
        YAudioPluginBase plugin = MakePlugin();
        e.equalizer.bandParameters.AddParameters(plugin);
        EXPECT_EQ(Text(plugin.GetParameterName(1)), std::string(c.group) + " - Frequency 1");
    }

    // A second definition replaces the parameters; an empty prefix keeps the set's.
    DefinedEqualizer e(YEqualizerConfiguration::Dynamic, 2, "Equalizer M/S");
    // The second definition takes its size from bandCount, so the new count is set first. The
    // SetBandCount call afterwards binds the fresh parameters, the third band's included.
    e.equalizer.bandCount = 3;
    e.equalizer.bandParameters.DefineParameters(e.equalizer, YString());
    e.equalizer.SetBandCount(false);
    EXPECT_EQ(e.equalizer.bandParameters.Count(), 3);
    EXPECT_EQ(Text(e.equalizer.bandParameters.Prefix), "Equalizer M/S");
    EXPECT_EQ(e.Band(2).GetBoundBand(), e.equalizer.bands[2]);
}

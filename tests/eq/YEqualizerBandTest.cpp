/*
 * Tests the defaults of a band and how SetBandCount creates, removes and places bands. X is the
 * base-10 logarithm of the frequency, and most counts spread the bands in equal steps of X.
 * SetBandCount takes the wanted number from bandCount and limits it. Called with false and an
 * unchanged number, it keeps the settings and only brings applied values to their targets. Three
 * bands get a layout of their own.
 */
#include "eq/YEqualizerBand.h"

#include "eq/YIntegratedEqualizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvale;

TEST(YEqualizerBandTest, WidthGivesQ)
{
    // Q falls from 20 to 0.05 as the width rises from 0 to 1.
    EXPECT_NEAR(QualityFromWidth(0.0), 20.0, 1e-12);
    EXPECT_NEAR(QualityFromWidth(1.0), 0.05, 1e-12);
    EXPECT_NEAR(QualityFromWidth(kDefaultBandWidth), 1.0 / std::sqrt(2.0), 1e-8);
    EXPECT_NEAR(FrequencyFromX(kBandXMax), 20000.0, 1e-8);
}

TEST(YEqualizerBandTest, DefaultsByConfigurationAndResetKeepsPlace)
{
    YEqualizerBand plain;
    YEqualizerBand dynamic(YEqualizerConfiguration::Dynamic);
    EXPECT_EQ(plain.Order, 0);
    EXPECT_EQ(dynamic.Order, 5);
    EXPECT_TRUE(plain.Enabled);
    EXPECT_EQ(plain.AppliedWidth, kDefaultBandWidth);

    dynamic.X = 3.0;
    dynamic.Y = -4.0;
    dynamic.Enabled = false;
    dynamic.Selected = true;
    dynamic.Mute = true;
    dynamic.type = 7;
    dynamic.Order = 2;
    dynamic.Width = 0.1;
    dynamic.L = false;
    dynamic.Harmonics.Depth = 0.5;
    dynamic.Harmonics.Linear = true;
    dynamic.HarmonicItems[4] = false;
    // Reset keeps position, Enabled and Selected and returns the other settings changed above to
    // their defaults. X and Y were set without their applied values, which Reset brings up to
    // them.
    dynamic.Reset();
    EXPECT_EQ(dynamic.X, 3.0);
    EXPECT_EQ(dynamic.Y, -4.0);
    EXPECT_FALSE(dynamic.Enabled);
    EXPECT_TRUE(dynamic.Selected);
    EXPECT_FALSE(dynamic.Mute);
    EXPECT_EQ(dynamic.type, 0);
    EXPECT_EQ(dynamic.Order, 5);
    EXPECT_EQ(dynamic.Width, kDefaultBandWidth);
    EXPECT_TRUE(dynamic.L);
    EXPECT_EQ(dynamic.Harmonics.Depth, 0.0);
    EXPECT_FALSE(dynamic.Harmonics.Linear);
    EXPECT_TRUE(dynamic.HarmonicItems[4]);
    EXPECT_EQ(dynamic.AppliedX, 3.0);
    EXPECT_EQ(dynamic.AppliedY, -4.0);
}

namespace
{

// Expected result for one count; enabled is the index of the single band that is on.
struct Layout
{
    int32_t count;
    std::vector<double> x;
    int32_t enabled;
};

void ExpectLayout(YEqualizerModel& equalizer, const Layout& layout, int32_t lowShelf, int32_t highShelf)
{
    ASSERT_EQ(equalizer.bands.Count(), layout.count);
    for (int32_t j = 0; j < layout.count; ++j)
    {
        const YEqualizerBand& band = *equalizer.bands[j];
        EXPECT_NEAR(band.X, layout.x[j], 1e-6) << j;
        EXPECT_EQ(band.AppliedX, band.X);
        EXPECT_EQ(band.Enabled, j == layout.enabled) << j;
        EXPECT_EQ(band.Y, 0.0);
        // The last band is tested before the first, so a single band, which is both, is a high
        // shelf.
        const int32_t expectedType = j == layout.count - 1 ? highShelf : j == 0 ? lowShelf : 0;
        EXPECT_EQ(band.type, expectedType) << j;
    }
}

} // namespace

TEST(YEqualizerBandTest, SetBandCountLaysOutEveryCount)
{
    // Band j sits at 1.30103 + 3 * (j + 1) / (count + 1), which keeps both ends of the range free.
    // Five bands are 0.5 apart and start at 1.80103. The band that is on has index count / 2,
    // rounded down: 5 gives 2, 6 gives 3.
    const Layout layouts[] = {
        {1, {2.80103}, 0},
        {2, {2.30103, 3.30103}, 1},
        {5, {1.80103, 2.30103, 2.80103, 3.30103, 3.80103}, 2},
        {6, {1.729601, 2.158173, 2.586744, 3.015316, 3.443887, 3.872459}, 3},
    };
    for (const auto configuration : {YEqualizerConfiguration::Plain, YEqualizerConfiguration::Dynamic})
    {
        const bool dynamic = configuration == YEqualizerConfiguration::Dynamic;
        YEqualizerModel equalizer(configuration);
        for (const Layout& layout : layouts)
        {
            SCOPED_TRACE(layout.count);
            equalizer.bandCount = layout.count;
            equalizer.SetBandCount(false);
            ExpectLayout(equalizer, layout, dynamic ? int32_t(kDynamicLowShelfHO) : int32_t(kPlainLowShelf),
                         dynamic ? int32_t(kDynamicHighShelfHO) : int32_t(kPlainHighShelf));
            EXPECT_EQ(equalizer.bands[0]->Order, dynamic ? 5 : 0);
        }
        // Every count up to 32 lays out bands evenly inside the graph range; more is limited.
        for (int32_t n = 1; n <= 33; ++n)
        {
            // A count of 33 is limited to 32, and the limited number is written back to bandCount,
            // as the check after the loop shows.
            equalizer.bandCount = n;
            equalizer.SetBandCount(true);
            ASSERT_EQ(equalizer.bands.Count(), std::min(n, kMaxEqualizerBands));
            EXPECT_GT(equalizer.bands[0]->X, kBandXMin);
            EXPECT_LT(equalizer.bands[equalizer.bands.Count() - 1]->X, kBandXMax);
        }
        EXPECT_EQ(equalizer.bandCount, kMaxEqualizerBands);
        equalizer.bandCount = 0;
        equalizer.SetBandCount(false);
        EXPECT_EQ(equalizer.bands.Count(), 1);
    }
}

TEST(YEqualizerBandTest, SetBandCountKeepsSettingsUnlessTheCountChanges)
{
    YEqualizerModel equalizer(YEqualizerConfiguration::Plain);
    equalizer.bandCount = 5;
    equalizer.SetBandCount(false);
    YEqualizerBand* kept = equalizer.bands[1];
    kept->Y = 5.0;
    // Y and AppliedY are set apart, so the next call shows that an unchanged count moves the
    // applied value to its target and leaves Y, type and the band object alone.
    kept->AppliedY = 1.0;
    kept->type = kPlainNotch;
    equalizer.SetBandCount(false);
    EXPECT_EQ(equalizer.bands[1], kept);
    EXPECT_EQ(kept->Y, 5.0);
    EXPECT_EQ(kept->AppliedY, 5.0);
    EXPECT_EQ(kept->type, kPlainNotch);

    // 5 -> 6 lays all six out anew; 6 -> 5 deletes band 5 and lays out the rest.
    equalizer.bandCount = 6;
    equalizer.SetBandCount(false);
    // The pointer is still good because growing keeps the existing bands; only their settings are
    // laid out again.
    EXPECT_EQ(kept->Y, 0.0);
    EXPECT_NEAR(equalizer.bands[3]->X, 3.015316, 1e-6);
    // Band 3 exists under both counts, so its return to 0 shows that shrinking also lays out the
    // bands that remain.
    equalizer.bands[3]->Y = 2.0;
    equalizer.bandCount = 5;
    equalizer.SetBandCount(false);
    EXPECT_EQ(equalizer.bands.Count(), 5);
    EXPECT_EQ(equalizer.bands[3]->Y, 0.0);
    EXPECT_TRUE(equalizer.bands[2]->Enabled);
}

TEST(YEqualizerBandTest, ThreeBandLayoutSetsOnlyPositionsTypesAndWidths)
{
    YEqualizerModel equalizer(YEqualizerConfiguration::Dynamic);
    // Starting from four makes three a change of count. With an unchanged count the call would
    // leave the bands alone.
    equalizer.bandCount = 4;
    equalizer.SetBandCount(false);
    for (YEqualizerBand* band : equalizer.bands.Bands)
    {
        band->Order = 2;
        band->Mute = true;
        band->L = false;
        band->Harmonics.Depth = 0.25;
        band->HarmonicItems[3] = false;
    }
    equalizer.bandCount = 3;
    equalizer.SetBandCount(false);
    ASSERT_EQ(equalizer.bands.Count(), 3);
    // These are 200 Hz, 10 kHz and the midpoint of their logarithms, (2.30103 + 4.0) / 2 =
    // 3.150515, about 1414 Hz. Even spacing would put the first band at 2.05103.
    const double x[] = {2.3010299956639813, 3.1505149978319906, 4.0};
    const double y[] = {-3.0, 3.0, -3.0};
    const int32_t types[] = {kDynamicLowShelfHO, kDynamicPeak, kDynamicHighShelfHO};
    for (int32_t i = 0; i < 3; ++i)
    {
        const YEqualizerBand& band = *equalizer.bands[i];
        EXPECT_NEAR(band.X, x[i], 1e-12);
        EXPECT_EQ(band.Y, y[i]);
        EXPECT_EQ(band.type, types[i]);
        EXPECT_EQ(band.Width, 0.9);
        EXPECT_EQ(band.AppliedWidth, 0.9);
        // All three bands are off, whereas the even layout leaves one on.
        EXPECT_FALSE(band.Enabled);
        // From here on the values set before the change must survive it; Reset would have returned
        // them to defaults.
        EXPECT_EQ(band.Order, 2);
        EXPECT_TRUE(band.Mute);
        EXPECT_FALSE(band.L);
        EXPECT_EQ(band.Harmonics.Depth, 0.25);
        EXPECT_FALSE(band.HarmonicItems[3]);
    }
}

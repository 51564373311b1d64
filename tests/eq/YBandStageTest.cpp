/*
 * Checks how an equalizer turns its bands' settings into processing stages: how many it builds,
 * which of them run dynamics, and how their gains, filters and detectors are derived. A test edits
 * the target fields of a band, then Rebuild syncs the applied copies and runs Process, and the
 * resulting stages and dynamics units are read back. An edit shows in the stages only after that
 * rebuild, so the order edit, Rebuild, check matters throughout.
 */
#include "eq/YBandStage.h"

#include "eq/YBandFilterDesign.h"
#include "eq/YDynamicsProcessor.h"
#include "eq/YIntegratedEqualizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace corvale
{
namespace band_stage_test
{
namespace
{

constexpr double kRate = 48000.0;

// A dynamic equalizer of 5 bands with only band 0 enabled, stereo at 48 kHz.
struct DynamicEqualizer
{
    // The bands must exist before they can be edited, so SetBandCount comes first. Setup follows
    // the layout and finds the bands whose link grids it sizes. X is a base-10 logarithm, so 3.0
    // is 1 kHz, and with Y at 0 band 0 starts flat.
    explicit DynamicEqualizer(int32_t channels = 2)
    {
        equalizer.bandCount = 5;
        equalizer.SetBandCount(false);
        for (YEqualizerBand* band : equalizer.bands.Bands)
            band->Enabled = false;
        Band().Enabled = true;
        Band().type = kDynamicPeak;
        Band().X = 3.0;
        Band().Y = 0.0;
        equalizer.Setup(channels, kRate);
    }

    YEqualizerBand& Band(int32_t i = 0) { return *equalizer.bands[i]; }
    // The sync has to precede Process, or the stages would be built from the applied values of the
    // previous round. All bands are synced, disabled ones included.
    void Rebuild()
    {
        for (YEqualizerBand* band : equalizer.bands.Bands)
            band->SyncApplied();
        equalizer.Process();
    }
    YBandStage& Stage(int32_t i = 0) { return equalizer.GetStage(i); }

    YIntegratedEqualizer equalizer{YEqualizerConfiguration::Dynamic};
};

double FrequencyOf(double hz)
{
    return std::log10(hz);
}

TEST(YBandStageTest, FlatBandsAddNoStageAndADepthMakesADynamicOne)
{
    DynamicEqualizer eq;
    eq.Rebuild();
    EXPECT_EQ(eq.equalizer.sectionCount, 0);

    // Depth alone is enough, since dynamics are enabled by default. The static gain stays at 0 dB,
    // and the depth sets how far the gain may move from there.
    eq.Band().Dynamics.Depth = -6.0;
    eq.Rebuild();
    ASSERT_EQ(eq.equalizer.sectionCount, 1);
    YBandStage& stage = eq.Stage();
    EXPECT_TRUE(stage.Dynamic);
    EXPECT_EQ(stage.StaticGain, 0.0);
    EXPECT_EQ(stage.DepthLimit, -6.0);
    // Designed at 0 dB: the section passes everything.
    EXPECT_NEAR(stage.Sections[0].MagnitudeDb(1000.0, kRate), 0.0, 1e-9);
    EXPECT_EQ(eq.equalizer.GetDynamicsUnitCount(), 1);
    EXPECT_EQ(stage.Band, &eq.Band());

    // Dynamics off: the static gain alone.
    eq.Band().Dynamics.Enabled = false;
    eq.Band().Y = 3.0;
    eq.Rebuild();
    ASSERT_EQ(eq.equalizer.sectionCount, 1);
    EXPECT_FALSE(eq.Stage().Dynamic);
    EXPECT_NEAR(eq.Stage().Sections[0].MagnitudeDb(1000.0, kRate), 3.0, 1e-6);
}

// These filter types have no gain for dynamics to move, so a depth of -12 dB is ignored: the stage
// exists, but its scaled depth is 0 and no detector is configured.
TEST(YBandStageTest, GainIndependentTypesNeverRunDynamics)
{
    for (int32_t type : {kDynamicLowPass, kDynamicHighPass, kDynamicBandPass, kDynamicNotch, kDynamicAllPass})
    {
        SCOPED_TRACE(type);
        DynamicEqualizer eq;
        eq.Band().type = type;
        eq.Band().Dynamics.Depth = -12.0;
        eq.Rebuild();
        ASSERT_GE(eq.equalizer.sectionCount, 1);
        EXPECT_FALSE(eq.Stage().Dynamic);
        EXPECT_EQ(eq.Stage().DepthScaled, 0.0);
        EXPECT_EQ(eq.equalizer.GetDynamicsUnitCount(), 0);
    }
}

// A time of 0 means automatic: attack lasts one period of a frequency taken from the band, and
// release five. A peak at 50 Hz gets 1/50 and 5/50 s, while one at 5 kHz is held at 1 kHz. The
// fourth case sets an attack of 0.2 ms, yet its release stays 5/1000 s, so it follows the
// frequency and not the set attack.
TEST(YBandStageTest, AutomaticAttackAndReleaseFollowTheBand)
{
    struct Case
    {
        int32_t type;
        double hz;
        double attack;
        double release;
        double expectedAttack;
        double expectedRelease;
        int32_t releaseMode;
    };
    const Case cases[] = {
        {kDynamicPeak, 50.0, 0.0, 0.0, 1.0 / 50.0, 5.0 / 50.0, 5},
        {kDynamicLowShelf, 50.0, 0.0, 0.0, 1.0 / 40.0, 5.0 / 40.0, 5},
        {kDynamicPeak, 5000.0, 0.0, 0.0, 1.0 / 1000.0, 5.0 / 1000.0, 5},
        {kDynamicPeak, 1000.0, 0.0002, 0.0, 0.0002, 0.005, 5},
        {kDynamicPeak, 1000.0, 0.01, 0.3, 0.01, 0.3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hz);
        DynamicEqualizer eq;
        eq.Band().type = c.type;
        eq.Band().X = FrequencyOf(c.hz);
        eq.Band().Dynamics.Depth = -6.0;
        eq.Band().Dynamics.Attack = c.attack;
        eq.Band().Dynamics.Release = c.release;
        eq.Rebuild();
        ASSERT_EQ(eq.equalizer.GetDynamicsUnitCount(), 1);
        const YDynamicsProcessor& unit = eq.equalizer.GetDynamicsUnit(0);
        // The coefficient is the one-pole decay per sample for a time constant in seconds: 1/50 s
        // at 48 kHz is 960 samples, which gives exp(-1/960).
        EXPECT_NEAR(unit.attackCoefficient, std::exp(-1.0 / (c.expectedAttack * kRate)), 1e-9);
        EXPECT_NEAR(unit.releaseTime.release, c.expectedRelease, 1e-12);
        EXPECT_EQ(unit.releaseTimeMode, c.releaseMode);
    }
}

// A depth of 0.00005 dB is not zero, so the flat band still gets a stage and a dynamics unit, but
// it is too small for the stage to run as dynamic. Stage count, Dynamic and unit count therefore
// have to be checked separately.
TEST(YBandStageTest, TinyRangesStayStaticButConfigureTheDetector)
{
    DynamicEqualizer eq;
    eq.Band().Dynamics.Depth = 0.00005;
    eq.Rebuild();
    ASSERT_EQ(eq.equalizer.sectionCount, 1);
    EXPECT_FALSE(eq.Stage().Dynamic);
    EXPECT_EQ(eq.Stage().DepthScaled, 0.0);
    EXPECT_EQ(eq.equalizer.GetDynamicsUnitCount(), 1);
}

TEST(YBandStageTest, LinkingDecidesTheDesignsPerChannel)
{
    struct Case
    {
        double link;
        bool grid;
        bool unlinked;
        int32_t designs;
    };
    // Fully linked channels share one design. Any link below 1, even 0.999, needs one design for
    // each of the 3 channels, and so does an enabled link grid, even with the link at 1.
    const Case cases[] = {{1.0, false, false, 1}, {0.999, false, true, 3}, {0.0, false, true, 3}, {1.0, true, true, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.link);
        DynamicEqualizer eq(3);
        eq.Band().Dynamics.Depth = -6.0;
        eq.Band().Dynamics.LinkChannels = c.link;
        eq.Band().Dynamics.LinkGridEnabled = c.grid;
        eq.Rebuild();
        EXPECT_EQ(eq.Stage().Unlinked, c.unlinked);
        EXPECT_EQ(eq.Stage().SectionCount, c.designs);
        if (c.grid)
        {
            EXPECT_EQ(eq.Stage().LinkGrid.Count(), 3);
        }
    }
}

TEST(YBandStageTest, DepthCompensationAndDetectorBandPass)
{
    struct Case
    {
        const char* name;
        int32_t type;
        double hz;
        // Holds a width, not a Q. The local w4, for example, is the width whose Q is 4: (16 /
        // 19.95)^4 = 0.4137.
        double q;
        int32_t mode;
        bool bandPass;
        double highPass;
        double lowPass;
        // The expected ratio of DepthScaled to Depth. DepthLimit stays at the plain depth in all
        // cases.
        double factor;
        bool highOn;
        bool lowOn;
    };
    const double w4 = std::pow((20.0 - 4.0) / 19.95, 4.0);
    const double w01 = std::pow((20.0 - 0.1) / 19.95, 4.0);
    // For a peak the factor is its Q but not below 1, so Q 4 gives 4 and Q 0.1 gives 1; in mode 1
    // it is 1 even at Q 4. The band-pass has one factor for each edge: with edges at 2.0 and 4.0
    // it is 1.31454 * 1.09031 = 1.4333, so -6 becomes -8.6. At 20 Hz and 20 kHz both factors are 1
    // and both filters stay off.
    const Case cases[] = {
        {"peak Q 4", kDynamicPeak, 1000.0, w4, 0, false, 0, 0, 4.0, false, false},
        {"peak Q 0.1", kDynamicPeak, 1000.0, w01, 0, false, 0, 0, 1.0, false, false},
        {"peak filtered", kDynamicPeak, 1000.0, w4, 1, false, 0, 0, 1.0, false, false},
        {"low shelf 20 kHz", kDynamicLowShelf, 19999.0, kDefaultBandWidth, 0, false, 0, 0, 2.290308998699194 - 0.3 * std::log10(19999.0), false, false},
        {"high shelf 100 Hz", kDynamicHighShelf, 100.0, kDefaultBandWidth, 0, false, 0, 0, 0.4145365019512084 + 0.9, false, false},
        {"band-pass at the ends", kDynamicPeak, 1000.0, kDefaultBandWidth, 2, true, 1.3010299956639813, 4.301029995663981, 1.0, false, false},
        {"band-pass inside", kDynamicPeak, 1000.0, kDefaultBandWidth, 2, true, 2.0, 4.0, (0.45 * 2.0 + 0.4145365019512084) * (2.290308998699194 - 1.2), true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicEqualizer eq;
        eq.Band().type = c.type;
        eq.Band().X = FrequencyOf(c.hz);
        eq.Band().Width = c.q;
        YBandDynamics& d = eq.Band().Dynamics;
        d.Depth = -6.0;
        d.Mode = c.mode;
        d.BandPassEnabled = c.bandPass;
        d.HighPass = c.highPass;
        d.LowPass = c.lowPass;
        eq.Rebuild();
        ASSERT_GE(eq.equalizer.sectionCount, 1);
        EXPECT_NEAR(eq.Stage().DepthScaled, -6.0 * c.factor, 1e-6);
        EXPECT_EQ(eq.Stage().DepthLimit, -6.0);
        EXPECT_EQ(eq.Stage().DetectorHighPassOn, c.highOn);
        EXPECT_EQ(eq.Stage().DetectorLowPassOn, c.lowOn);
    }
}

// Each harmonic doubles the frequency and multiplies gain and depth by Harmonics.Depth: 6, 3,
// (1.5), 0.75, 0.375 dB. The skipped 4 kHz step still halves the gain, so 8 kHz gets 0.75 and not
// 1.5.
TEST(YBandStageTest, HarmonicWalkMakesOneStagePerSwitchedHarmonic)
{
    DynamicEqualizer eq;
    YEqualizerBand& band = eq.Band();
    band.X = FrequencyOf(1000.0);
    band.Y = 6.0;
    band.Dynamics.Depth = -6.0;
    band.Harmonics.Depth = 0.5;
    band.HarmonicItems[1] = false; // 4 kHz is skipped but still walked past
    eq.Rebuild();
    // 1, 2, (4), 8, 16 kHz; 32 kHz is beyond half the rate.
    ASSERT_EQ(eq.equalizer.sectionCount, 4);
    const double expected[] = {1000.0, 2000.0, 8000.0, 16000.0};
    const double gains[] = {6.0, 3.0, 0.75, 0.375};
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        YBandStage& stage = eq.Stage(i);
        EXPECT_NEAR(stage.StaticGain, gains[i], 1e-12);
        EXPECT_NEAR(stage.DepthLimit, -gains[i], 1e-12);
        EXPECT_NEAR(stage.Sections[0].GetSection(0).frequency, expected[i], 1e-6);
        EXPECT_NEAR(stage.DetectorFilter.GetSection(0).frequency, expected[i], 1e-6);
    }
    EXPECT_EQ(eq.equalizer.GetDynamicsUnitCount(), 4);

    // Detectors listening at the fundamental.
    band.Dynamics.HarmonicsByFundamental = true;
    eq.Rebuild();
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(eq.Stage(i).DetectorFilter.GetSection(0).frequency, 1000.0, 1e-6);

    // Harmonics quieter than 0.001 dB end the walk.
    band.Harmonics.Depth = 0.0001;
    eq.Rebuild();
    EXPECT_EQ(eq.equalizer.sectionCount, 1);
}

TEST(YBandStageTest, GainShapeUsesTheCurveOrAShiftedScaledCopy)
{
    DynamicEqualizer eq;
    YBandDynamics& d = eq.Band().Dynamics;
    d.Depth = -6.0;
    d.GainShapeEnabled = true;
    eq.Rebuild();
    ASSERT_TRUE(eq.Stage().GainShapeOn);
    EXPECT_NEAR(eq.Stage().GetGainShape().GetValue(0.5), 0.5, 1e-9);

    d.GainShapeShift = 0.1;
    d.GainShapeScale = 2.0;
    const int32_t counter = d.DynamicGainShape.GetChangeCounter();
    eq.Rebuild();
    // The shift is added before the scale is applied: (0.5 + 0.1) * 2 = 1.2, where the other order
    // would give 1.1.
    EXPECT_NEAR(eq.Stage().GetGainShape().GetValue(0.5), 1.2, 1e-9);
    EXPECT_NE(d.DynamicGainShape.GetChangeCounter(), counter);
    const int32_t again = d.DynamicGainShape.GetChangeCounter();
    eq.Rebuild();
    // The copy is rewritten by each rebuild, even with unchanged settings, so a new counter value
    // does not prove that the curve differs.
    EXPECT_NE(d.DynamicGainShape.GetChangeCounter(), again);
    EXPECT_NEAR(eq.Stage().GetGainShape().GetValue(0.0), 0.2, 1e-9);
}

// Band 0 is flat and has no depth, so normally it would add no stage. Solo needs one all the same,
// or there would be nothing to listen through.
TEST(YBandStageTest, SoloBuildsOnePlainStageEvenForAFlatBand)
{
    DynamicEqualizer eq;
    eq.equalizer.selectedBand = 0;
    eq.equalizer.autoListenEnabled = true;
    eq.Rebuild();
    ASSERT_EQ(eq.equalizer.sectionCount, 1);
    EXPECT_TRUE(eq.Stage().Plain);
    EXPECT_FALSE(eq.Stage().Dynamic);
    EXPECT_EQ(eq.Stage().SectionCount, 1);

    // Listening: one plain band-pass stage.
    eq.equalizer.autoListenEnabled = false;
    eq.equalizer.listening = true;
    eq.equalizer.listenFrequency = 2000.0;
    eq.Rebuild();
    ASSERT_EQ(eq.equalizer.sectionCount, 1);
    EXPECT_TRUE(eq.Stage().Plain);
    EXPECT_NEAR(eq.Stage().Sections[0].GetSection(0).frequency, 2000.0, 1e-9);
}

// Band 2 is disabled and nothing is rebuilt, yet its grid has a row and a column for each of the 6
// channels: the sizes come from Setup alone.
TEST(YBandStageTest, SetupSizesLinkGridsToTheChannels)
{
    DynamicEqualizer eq(6);
    YBandLinkGrid& grid = eq.Band(2).Dynamics.LinkGrid;
    ASSERT_EQ(grid.Count(), 6);
    for (const YArray<float>* row : grid)
        EXPECT_EQ(row->Count(), 6);
}

} // namespace
} // namespace band_stage_test
} // namespace corvale

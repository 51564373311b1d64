/*
 * Tests the response curves drawn for an equalizer against the transfer functions of its own
 * sections. Fixture builds the equalizer, a graph copies its state with TakeSnapshot, and
 * ResponseAt then evaluates that copy at the base-10 logarithm of a frequency. A graph without a
 * band shows the overall curve of one channel, and a graph with a band shows that band alone. A
 * parameter change shows up in a curve only after the next snapshot.
 */
#include "eq/EqShapeGraph.h"

#include "EqTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace eq_shape_graph_test
{

// A plain side-chain equalizer of 3 bands at 32 kHz: a +9 dB peak at 1 kHz on both channels, a
// -6 dB peak at 4 kHz on the second channel only, the third band disabled.
struct Fixture
{
    explicit Fixture(YEqualizerConfiguration configuration = YEqualizerConfiguration::Plain, double rate = 32000.0)
        : equalizer(configuration)
    {
        equalizer.bandCount = 3;
        // The bands have to exist before the Band calls below, which dereference the pointers in
        // the list.
        equalizer.SetBandCount(true);
        // The equalizer keeps the addresses of the fixture's own members, so a test changes a pass
        // filter by assigning to the member. A copied fixture would still point into the one it
        // was copied from.
        equalizer.highPassSource = {&highPassX, &highPassType};
        equalizer.lowPassSource = {&lowPassX, &lowPassType};
        Band(0).X = 3.0;
        Band(0).Y = 9.0;
        Band(0).type = 0;
        Band(0).Enabled = Band(1).Enabled = true;
        Band(1).X = std::log10(4000.0);
        Band(1).Y = -6.0;
        Band(1).type = 0;
        Band(1).L = false;
        Band(2).Enabled = false;
        equalizer.Setup(2, rate);
        // The settings count as pending until something applies them; in these tests the first
        // snapshot does.
        equalizer.needsUpdate = true;
    }
    YEqualizerBand& Band(int32_t i) { return *equalizer.bands[i]; }
    // The sections' own magnitude on one side, from their transfer function.
    double Direct(double hz, int32_t side)
    {
        // This reads the coefficients as they are now, so pending changes must have been applied
        // by a snapshot first. With no section on the side, the product is 1 and the result 0 dB.
        std::vector<const YBiquad*> used;
        for (int32_t i = 0; i < equalizer.sectionCount; ++i)
            if (equalizer.GetSection(i).channelOn[side])
                used.push_back(&equalizer.GetSection(i));
        double db = test::ChainMagnitudeDb([&](int32_t i) -> const YBiquad& { return *used[i]; },
                                           int32_t(used.size()), hz, equalizer.sampleRate);
        // The high-pass has its own section list and no channel switch, so it adds to both sides.
        if (equalizer.highPassEnabled)
            db += test::ChainMagnitudeDb([&](int32_t i) -> const YBiquad& { return equalizer.highPassSections[i]; },
                                         equalizer.highPassSections.GetCount(), hz, equalizer.sampleRate);
        return db;
    }

    YIntegratedEqualizer equalizer;
    double highPassX = 2.0;
    int32_t highPassType = 0;
    double lowPassX = 5.0;
    int32_t lowPassType = 0;
};

TEST(EqShapeGraphTest, OverallCurvesFollowTheSectionsOfTheirChannel)
{
    Fixture f;
    EqShapeGraph left(&f.equalizer, 0, nullptr);
    EqShapeGraph right(&f.equalizer, 1, nullptr);
    ASSERT_TRUE(left.TakeSnapshot());
    EXPECT_FALSE(f.equalizer.needsUpdate) << "the snapshot applied the pending change";
    // The first graph has already applied the change, so the second takes its snapshot from an
    // equalizer with nothing pending.
    ASSERT_TRUE(right.TakeSnapshot());
    for (const double hz : {30.0, 500.0, 1000.0, 4000.0, 12000.0})
    {
        SCOPED_TRACE(hz);
        EXPECT_NEAR(left.ResponseAt(std::log10(hz)), f.Direct(hz, 0), 1e-6);
        EXPECT_NEAR(right.ResponseAt(std::log10(hz)), f.Direct(hz, 1), 1e-6);
    }
    EXPECT_NEAR(left.ResponseAt(3.0), 9.0, 0.05);
    EXPECT_LT(right.ResponseAt(std::log10(4000.0)), 9.0 - 6.0 + 0.5);
    // At and above the Nyquist frequency (16 kHz here): -200 dB.
    EXPECT_EQ(left.ResponseAt(std::log10(16000.0)), -200.0);
    // 4.3 is about 19950 Hz, above the 16 kHz limit.
    EXPECT_EQ(left.ResponseAt(4.3), -200.0);

    // The pass filters count on both channels.
    f.highPassType = 3;
    // Assigning to the fixture's member raises no flag, so the test raises it for the next
    // snapshot to rebuild the filters.
    f.equalizer.needsUpdate = true;
    ASSERT_TRUE(right.TakeSnapshot());
    EXPECT_TRUE(right.highPassOn);
    EXPECT_NEAR(right.ResponseAt(std::log10(60.0)), f.Direct(60.0, 1), 1e-6);
    // 40 Hz lies well below the filter's 100 Hz, which highPassX gives as a logarithm of 2.
    EXPECT_LT(right.ResponseAt(std::log10(40.0)), -6.0);
}

TEST(EqShapeGraphTest, BandCurvesShowOnlyTheirEnabledUnmutedBandOnTheFirstChannel)
{
    Fixture f;
    EqShapeGraph first(&f.equalizer, 0, &f.Band(0));
    EqShapeGraph second(&f.equalizer, 0, &f.Band(1));
    EqShapeGraph off(&f.equalizer, 0, &f.Band(2));
    first.TakeSnapshot();
    second.TakeSnapshot();
    off.TakeSnapshot();
    EXPECT_NEAR(first.ResponseAt(3.0), 9.0, 0.05);
    // On the first channel the other bands contribute nothing, so the curve of this band should
    // come close to the whole response.
    EXPECT_NEAR(first.ResponseAt(std::log10(4000.0)), f.Direct(4000.0, 0), 0.6);
    EXPECT_NEAR(second.ResponseAt(std::log10(4000.0)), 0.0, 1e-9) << "acts on the second channel only";
    // 4.25 is about 17800 Hz, past Nyquist, where an overall curve would give -200 dB. The
    // disabled band gives 0 there.
    for (const double x : {2.0, 4.25})
        EXPECT_EQ(off.ResponseAt(x), 0.0) << "a disabled band is flat, also above Nyquist";
    // The test does not set needsUpdate here; a new snapshot is enough for the mute to show.
    f.Band(0).Mute = true;
    first.TakeSnapshot();
    EXPECT_EQ(first.ResponseAt(3.0), 0.0);
    EqShapeGraph overall(&f.equalizer, 0, nullptr);
    overall.TakeSnapshot();
    EXPECT_NEAR(overall.ResponseAt(std::log10(100.0)), 0.0, 1e-9) << "muted bands leave the overall curve";
}

TEST(EqShapeGraphTest, NoSetUpNoSectionsAndTheDynamicConfiguration)
{
    YIntegratedEqualizer idle;
    EqShapeGraph none(&idle, 0, nullptr);
    EXPECT_FALSE(none.TakeSnapshot()) << "no sample rate yet";

    Fixture empty;
    for (int32_t i = 0; i < 3; ++i)
        empty.Band(i).Enabled = false;
    empty.equalizer.needsUpdate = true;
    EqShapeGraph flat(&empty.equalizer, 0, nullptr);
    ASSERT_TRUE(flat.TakeSnapshot());
    EXPECT_EQ(flat.ResponseAt(3.0), 0.0);
    // The floor above Nyquist holds even when there is no section to evaluate.
    EXPECT_EQ(flat.ResponseAt(4.29), -200.0);

    Fixture dynamic(YEqualizerConfiguration::Dynamic, 48000.0);
    EqShapeGraph curve(&dynamic.equalizer, 0, nullptr);
    ASSERT_TRUE(curve.TakeSnapshot());
    EXPECT_GT(curve.snapshotCount, 0);
    // The tolerance is wider than the 0.05 dB used for the plain configuration.
    EXPECT_NEAR(curve.ResponseAt(3.0), 9.0, 0.3);
    EXPECT_NEAR(curve.ResponseAt(2.0), 0.0, 0.5);
}

} // namespace eq_shape_graph_test
} // namespace corvale

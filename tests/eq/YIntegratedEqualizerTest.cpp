/*
 * Tests the equalizer that turns a set of bands and two pass filters into biquad sections. Bands,
 * switches and source values are set first, Setup gives the channel count and the sample rate, and
 * Process then rebuilds the section records that GetSection, the pass filter lists and FilterBlock
 * use. A changed band takes effect at the next Process, so the tests call it again after a change.
 * The checks read section counts, compute responses from the coefficients, run noise through
 * FilterBlock under a real-time checker and feed extreme stored values through both
 * configurations.
 */
#include "eq/YIntegratedEqualizer.h"

#include "EqTestSupport.h"
#include "core/threads/YCriticalSection.h"
#include "dsp/filters/YBiquad.h"
#include "eq/YBandFilterDesign.h"
#include "eq/YBandStage.h"
#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace integrated_equalizer_test
{

using namespace corvale;
using corvale::test::ChainMagnitudeDb;

namespace
{

constexpr double kRate = 48000.0;

// The side chain's equalizer: 6 bands in the default layout, one channel at 48 kHz.
struct SideChainEqualizer
{
    explicit SideChainEqualizer(int32_t bands = 6, double rate = kRate)
    {
        equalizer.bandCount = bands;
        equalizer.SetBandCount(false);
        equalizer.Setup(1, rate);
        // The sources are pointers to this object's own members, so a test steers the filters by
        // writing highPassX or lowPassType, and the object must not be copied or moved.
        // Frequencies are held as log10 of Hz: the initial 0.0 and 5.0 mean 1 Hz and 100 kHz.
        equalizer.highPassSource = {&highPassX, &highPassType};
        equalizer.lowPassSource = {&lowPassX, &lowPassType};
    }

    YEqualizerBand& Band(int32_t i) { return *equalizer.bands[i]; }
    // Gathers the sections whose channelOn entry is set for the side and evaluates them as one
    // cascade. It reads the last build, so Process must have run before, and the sections in
    // highPassSections and lowPassSections are left out.
    double ResponseDb(double frequency, int32_t side)
    {
        std::vector<const YBiquad*> used;
        for (int32_t i = 0; i < equalizer.sectionCount; ++i)
            if (equalizer.GetSection(i).channelOn[side])
                used.push_back(&equalizer.GetSection(i));
        return ChainMagnitudeDb([&](int32_t i) -> const YBiquad& { return *used[i]; }, int32_t(used.size()),
                                frequency, equalizer.sampleRate);
    }

    YIntegratedEqualizer equalizer;
    double highPassX = 0.0;
    int32_t highPassType = 0;
    double lowPassX = 5.0;
    int32_t lowPassType = 0;
};

} // namespace

TEST(YIntegratedEqualizerTest, NothingBeforeSetupThenTheDefaultLayoutBuildsOneSection)
{
    YIntegratedEqualizer equalizer;
    equalizer.bandCount = 6;
    equalizer.SetBandCount(false);
    // Before Setup, Process builds nothing, and needsUpdate is still set afterwards, so the
    // request is not lost.
    equalizer.Process();
    EXPECT_EQ(equalizer.sectionCount, 0);
    EXPECT_TRUE(equalizer.needsUpdate);

    equalizer.Setup(1, kRate);
    equalizer.Process();
    ASSERT_EQ(equalizer.sectionCount, 1);
    // Of the six default bands only the fourth gives a section, and the section points back at its
    // band.
    EXPECT_EQ(equalizer.GetSection(0).band, equalizer.bands[3]);
    EXPECT_EQ(equalizer.GetSection(0).type, kBiquadPeak);
    EXPECT_FALSE(equalizer.highPassEnabled);
    EXPECT_FALSE(equalizer.lowPassEnabled);
}

// A pass filter is on only while its frequency lies inside the range and below 0.499 of the sample
// rate. At 32 kHz that limit is 15,968 Hz, so a high pass at 20,000 Hz and a low pass at 19,000 Hz
// are both off; at 48 kHz it is 23,952 Hz and the same values are on. The range ends, 20 Hz for
// the high pass and 20,000 Hz for the low pass, count as off.
TEST(YIntegratedEqualizerTest, PassFiltersFollowTheirSources)
{
    struct Case
    {
        double rate;
        double highHz;
        int32_t highType;
        double lowHz;
        bool highOn;
        bool lowOn;
        int32_t highSections;
    };
    // From type 2 up, a type n gives n - 1 sections: 2 gives 1, 3 gives 2 and 11 gives 10. Type 1
    // is a single first-order section, and type 0 has none although the filter still reads as
    // enabled. A type past the end, such as 57, is limited to the same 10 sections as type 11.
    const Case cases[] = {
        {48000, 20, 2, 20000, false, false, 0}, {48000, 25, 2, 18000, true, true, 1},
        {32000, 20000, 3, 19000, false, false, 0}, {48000, 20000, 3, 19000, true, true, 2},
        {48000, 1000, 0, 19000, true, true, 0}, {48000, 1000, 1, 19000, true, true, 1},
        {48000, 1000, 11, 19000, true, true, 10}, {48000, 1000, 57, 19000, true, true, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.highHz << " " << c.highType);
        SideChainEqualizer eq(6, c.rate);
        eq.highPassX = std::log10(c.highHz);
        eq.highPassType = c.highType;
        eq.lowPassX = std::log10(c.lowHz);
        eq.lowPassType = 2;
        eq.equalizer.Process();
        EXPECT_EQ(eq.equalizer.highPassEnabled, c.highOn);
        EXPECT_EQ(eq.equalizer.lowPassEnabled, c.lowOn);
        if (c.highOn)
        {
            EXPECT_EQ(eq.equalizer.highPassSections.GetCount(), c.highSections);
        }
    }

    SideChainEqualizer eq;
    eq.highPassX = 3.0;
    eq.highPassType = 1;
    eq.lowPassX = 3.5;
    eq.lowPassType = 3;
    eq.equalizer.Process();
    EXPECT_EQ(eq.equalizer.highPassSections[0].type, kBiquadHighPass6);
    ASSERT_EQ(eq.equalizer.lowPassSections.GetCount(), 2);
    EXPECT_EQ(eq.equalizer.lowPassSections[0].type, kBiquadLowPass);
    // Type 3 is a fourth-order filter made of two second-order sections. The Q values are the
    // Butterworth pair, 1 / (2 cos 67.5 degrees) = 1.3066 and 1 / (2 cos 22.5 degrees) = 0.5412,
    // and the exact comparison also fixes their order, with the sharper section first.
    EXPECT_EQ(eq.equalizer.lowPassSections[0].q, 1.3065629649);
    EXPECT_EQ(eq.equalizer.lowPassSections[1].q, 0.5411961001);

    // No source, no filter.
    eq.equalizer.highPassSource = {};
    eq.equalizer.lowPassSource = {};
    eq.equalizer.Process();
    EXPECT_FALSE(eq.equalizer.highPassEnabled);
    EXPECT_FALSE(eq.equalizer.lowPassEnabled);
}

// Listening replaces the whole curve with one band pass on both channels. Its frequency is limited
// to 0.499 of the sample rate, here from 20,000 down to 15,968 Hz, and the position runs from a
// narrow Q of 20 at 0 to a wide Q of 0.05 at 1.
TEST(YIntegratedEqualizerTest, ListeningReplacesBandsAndPassFilters)
{
    SideChainEqualizer eq(6, 32000.0);
    eq.highPassX = 3.0;
    eq.highPassType = 2;
    eq.equalizer.listening = true;
    eq.equalizer.listenFrequency = 20000.0;
    for (const auto& [position, q] : {std::pair{0.0, 20.0}, std::pair{1.0, 0.05}})
    {
        eq.equalizer.listenPosition = position;
        eq.equalizer.Process();
        ASSERT_EQ(eq.equalizer.sectionCount, 1);
        const YEqualizerSection& section = eq.equalizer.GetSection(0);
        EXPECT_EQ(section.type, kBiquadBandPass);
        EXPECT_DOUBLE_EQ(section.frequency, 0.499 * 32000.0);
        EXPECT_NEAR(section.q, q, 1e-12);
        EXPECT_TRUE(section.channelOn[0] && section.channelOn[1]);
        EXPECT_FALSE(eq.equalizer.highPassEnabled);
    }
    eq.equalizer.listening = false;
    // A depth of 0 removes the bands but not the pass filters, so the high pass is on again while
    // the section count is 0.
    eq.equalizer.depth = 0.0f;
    eq.equalizer.Process();
    EXPECT_EQ(eq.equalizer.sectionCount, 0);
    EXPECT_TRUE(eq.equalizer.highPassEnabled);
}

TEST(YIntegratedEqualizerTest, SoloBuildsOnlyTheSelectedBandInItsRegionForm)
{
    SideChainEqualizer eq(5);
    for (int32_t i = 0; i < 5; ++i)
        eq.Band(i).Enabled = true;
    // The high pass is set well inside its range, so that finding it off below can only be the
    // work of solo mode.
    eq.highPassX = 3.0;
    eq.highPassType = 2;
    // Index 7 is past the end of the five bands and is taken as the last one, index 4.
    eq.equalizer.selectedBand = 7;
    eq.equalizer.autoListenEnabled = true;
    eq.Band(4).type = kPlainPeak;
    eq.Band(4).Y = eq.Band(4).AppliedY = 12.0;
    eq.equalizer.Process();
    ASSERT_EQ(eq.equalizer.sectionCount, 1);
    EXPECT_EQ(eq.equalizer.GetSection(0).band, eq.equalizer.bands[4]);
    EXPECT_FALSE(eq.equalizer.highPassEnabled);
    // H - 1 of the widened peak: the band's own linear gain at its centre, silence far away.
    const double centre = FrequencyFromX(eq.Band(4).AppliedX);
    EXPECT_NEAR(eq.ResponseDb(centre, 0), 12.0, 1e-9);
    EXPECT_LT(eq.ResponseDb(20.0, 0), -20.0);

    // Pass types are heard through their complement, Order + 1 sections of it.
    eq.Band(4).type = kPlainLowPass;
    eq.Band(4).Order = 1;
    eq.equalizer.Process();
    ASSERT_EQ(eq.equalizer.sectionCount, 2);
    EXPECT_EQ(eq.equalizer.GetSection(1).type, kBiquadHighPass);

    // A muted solo band builds nothing; without a selection solo mode is off.
    eq.Band(4).Mute = true;
    eq.equalizer.Process();
    EXPECT_EQ(eq.equalizer.sectionCount, 0);
    eq.equalizer.selectedBand = -1;
    eq.equalizer.Process();
    // Five bands are enabled and one is muted, so 4 sections show that the normal build is back,
    // with one section for each band that is heard.
    EXPECT_EQ(eq.equalizer.sectionCount, 4);
    EXPECT_TRUE(eq.equalizer.highPassEnabled);
}

// A peak or shelf gives its own section plus its harmonics, which are limited by MaxCount and by
// 16: MaxCount 16 and 40 both give 17 sections, 3 gives 4. One harmonic switch turned off drops
// one section, 17 - 1 = 16, and a MaxCount of -1 leaves not even the band's own. Pass and notch
// types repeat their section Order + 1 times: 2 gives 3, 100 is limited to 17 and -4 counts as 0.
// The switches act on these as well, 3 - 1 = 2. Types 10 and -1 build nothing.
TEST(YIntegratedEqualizerTest, SectionCountsPerBandType)
{
    struct Case
    {
        int32_t type;
        int32_t order;
        int32_t maxCount;
        double depth;
        int32_t switchedOff; // harmonic switch turned off, or -1
        int32_t sections;
    };
    const Case cases[] = {
        {kPlainPeak, 0, 16, 0.0, -1, 1},        {kPlainPeak, 0, 16, 1.0, -1, 17},
        {kPlainPeak, 0, 40, 1.0, -1, 17},       {kPlainPeak, 0, 3, 1.0, -1, 4},
        {kPlainHighShelf, 0, 16, 1.0, 2, 16},   {kPlainPeak, 0, -1, 1.0, -1, 0},
        {kPlainLowPass, 2, 16, 0.0, -1, 3},     {kPlainHighPass6, 2, 16, 0.0, 1, 2},
        {kPlainNotch, 100, 16, 0.0, -1, 17},    {kPlainBandPass, -4, 16, 0.0, -1, 1},
        {10, 0, 16, 0.0, -1, 0},                {-1, 0, 16, 0.0, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.order << " " << c.maxCount);
        SideChainEqualizer eq(1);
        YEqualizerBand& band = eq.Band(0);
        // A low band with closely spaced harmonics keeps all 16 of them far below half the sample
        // rate, so the count depends only on the limits in the table.
        band.X = band.AppliedX = std::log10(30.0);
        band.Y = band.AppliedY = 6.0;
        band.type = c.type;
        band.Order = c.order;
        band.Harmonics.MaxCount = c.maxCount;
        band.Harmonics.Depth = c.depth;
        band.Harmonics.Semitones = 1.0;
        if (c.switchedOff >= 0)
            band.HarmonicItems[c.switchedOff] = false;
        eq.equalizer.Process();
        EXPECT_EQ(eq.equalizer.sectionCount, c.sections);
    }
}

TEST(YIntegratedEqualizerTest, SectionsCarryChannelSwitchesAndTheBandResponse)
{
    SideChainEqualizer eq(2);
    eq.Band(0).Enabled = true;
    // In the two-band layout the first band is the low shelf and the second the high shelf, which
    // is on without being enabled here. Each is taken off one channel, so that a response can be
    // traced to a single band.
    eq.Band(0).R = false;
    eq.Band(0).Y = eq.Band(0).AppliedY = 6.0;
    eq.Band(0).Harmonics.Depth = 0.5;
    eq.Band(1).L = false;
    eq.Band(1).Y = eq.Band(1).AppliedY = -4.0;
    eq.equalizer.gainCurve = 0.5f;
    eq.equalizer.depth = 0.5f;
    eq.equalizer.Process();
    ASSERT_GT(eq.equalizer.sectionCount, 2);
    // The expected gains follow the build: the band's gain goes through the gain curve and is then
    // scaled by depth. The first section must hold this value exactly, while the measured
    // responses are allowed a tolerance.
    const double lowGain = BendGain(6.0, 0.5) * 0.5;
    const double highGain = BendGain(-4.0, 0.5) * 0.5;
    // Far below the high shelf only the low shelf and its harmonics act on the first channel.
    // The shelf and its harmonics at 400 .. 12,800 Hz, each half the one before.
    EXPECT_NEAR(eq.ResponseDb(20.0, 0), lowGain * (2.0 - 1.0 / 64.0), 0.1);
    EXPECT_NEAR(eq.ResponseDb(20.0, 1), 0.0, 0.05);
    EXPECT_NEAR(eq.ResponseDb(20000.0, 1), highGain, 0.1);
    EXPECT_EQ(eq.equalizer.GetSection(0).gain, lowGain);

    // Muting or switching a band off removes it; the records stay for the next build.
    const int32_t capacity = eq.equalizer.GetSectionCapacity();
    eq.Band(0).Mute = true;
    eq.Band(1).Enabled = false;
    eq.equalizer.Process();
    EXPECT_EQ(eq.equalizer.sectionCount, 0);
    EXPECT_EQ(eq.equalizer.GetSectionCapacity(), capacity);
}

TEST(YIntegratedEqualizerTest, BusyLockKeepsTheLastBuildAndAsksAgain)
{
    SideChainEqualizer eq;
    YCriticalSection lock;
    eq.equalizer.processLock = &lock;
    eq.equalizer.Process();
    ASSERT_EQ(eq.equalizer.sectionCount, 1);

    // A second thread has to hold the lock, because the lock is recursive and would let the test's
    // own thread straight in. The stage goes to 1 once the lock is held and to 2 when the holder
    // may let go, so Process surely meets a busy lock in between.
    std::atomic<int> stage{0};
    std::thread holder([&] {
        lock.Lock(true, true, false);
        stage = 1;
        while (stage != 2)
            std::this_thread::yield();
        lock.Unlock(true);
    });
    while (stage != 1)
        std::this_thread::yield();
    eq.Band(0).Enabled = true;
    // Cleared by hand, so that a true value afterwards can only come from Process. Process has to
    // give up on the busy lock rather than wait for it: the holder releases only at stage 2, which
    // is set after this call, so waiting would hang the test.
    eq.equalizer.needsUpdate = false;
    eq.equalizer.Process();
    EXPECT_TRUE(eq.equalizer.needsUpdate);
    EXPECT_EQ(eq.equalizer.sectionCount, 1);
    stage = 2;
    holder.join();

    // The owner's thread may already hold the (recursive) lock.
    lock.Lock(true, true, false);
    eq.equalizer.Process();
    lock.Unlock(true);
    // The default band and band 0, which was switched on while the lock was busy, are both in the
    // build now.
    EXPECT_EQ(eq.equalizer.sectionCount, 2);
}

TEST(YIntegratedEqualizerTest, RebuildsAndBlocksOnTheAudioThreadAllocateNothingAndStayFinite)
{
    SideChainEqualizer eq(6);
    YCriticalSection lock;
    eq.equalizer.processLock = &lock;
    eq.highPassX = 1.5;
    eq.highPassType = 4;
    eq.lowPassX = 4.2;
    eq.lowPassType = 1;
    for (int32_t i = 0; i < 6; ++i)
    {
        YEqualizerBand& band = eq.Band(i);
        band.Enabled = true;
        // The types are 0, 2, 4, 6, 8 and 0 again. An Order of 16 already reaches the limit of 17
        // sections per band, so the rebuilds are as large as the repeating types allow.
        band.type = i * 2 % 10;
        band.Order = 16;
        band.Harmonics.Depth = 0.9;
        band.Harmonics.Semitones = 3.0;
    }
    YEqualizerChannelState state;
    // The channel state and the buffer are made before the checker exists, so that their
    // allocations do not count against the run.
    eq.equalizer.ResetChannelState(state);
    constexpr int32_t kMaxBlock = 512;
    std::vector<float> buffer(kMaxBlock);
    uint32_t noise = 12345;

    corvale::test::YRealtimeChecker checker;
    double energy = 0.0;
    for (int32_t call = 0; call < 1200; ++call)
    {
        if (call % 50 == 0)
        {
            // One band changes every 50 calls, 24 times in all, going round the six bands.
            // AppliedX moves from 1.3 to 3.8 in steps of 0.5, about 20 Hz to 6.3 kHz. Selection
            // and listening recur every 400 and 350 calls, so the run meets each of them alone as
            // well as both together at call 0.
            YEqualizerBand& band = eq.Band(call / 50 % 6);
            band.AppliedY = 24.0 * std::sin(call * 0.37);
            band.AppliedX = 1.3 + (call % 300) / 100.0;
            band.type = (band.type + 1) % 10;
            eq.equalizer.selectedBand = call % 400 == 0 ? 2 : -1;
            eq.equalizer.bandHeld = true;
            eq.equalizer.listening = call % 350 == 0;
            eq.equalizer.listenFrequency = 3000.0;
            eq.equalizer.needsUpdate = true;
        }
        // The flag is cleared before Process and not after it. Process sets it again when it finds
        // the lock busy, and a later clear would lose that request.
        if (eq.equalizer.needsUpdate.exchange(false))
            eq.equalizer.Process();
        // 37 and 512 share no factor, so block lengths from 1 to 512 all occur within 512 calls,
        // in mixed order.
        const int32_t count = 1 + call * 37 % kMaxBlock;
        for (int32_t i = 0; i < count; ++i)
        {
            // The generator relies on unsigned wrap-around; read as a signed number and divided by
            // 2 to the power 31, it gives samples between -1 and 1.
            noise = noise * 1664525u + 1013904223u;
            buffer[i] = float(int32_t(noise) * (1.0 / 2147483648.0));
        }
        eq.equalizer.FilterBlock(state, 0, buffer.data(), count);
        for (int32_t i = 0; i < count; ++i)
            energy += double(buffer[i]) * buffer[i];
    }
    EXPECT_REALTIME_CLEAN(checker);
    // A NaN or infinity in a single sample carries through the sum, so one check at the end covers
    // the run. The positive sum rules out plain silence.
    EXPECT_TRUE(std::isfinite(energy));
    EXPECT_GT(energy, 0.0);
}

TEST(YIntegratedEqualizerTest, DynamicConfigurationBuildsNoPlainSections)
{
    YIntegratedEqualizer equalizer(YEqualizerConfiguration::Dynamic);
    equalizer.bandCount = 5;
    equalizer.SetBandCount(false);
    equalizer.Setup(2, kRate);
    double lowX = 3.0;
    int32_t lowType = 2;
    // The source points at the two locals above, which must stay alive for as long as Process may
    // read them. The low pass is enabled in this configuration too, at 10 to the power 3.0, or 1
    // kHz.
    equalizer.lowPassSource = {&lowX, &lowType};
    equalizer.Process();
    EXPECT_EQ(equalizer.sectionCount, 0);
    EXPECT_TRUE(equalizer.lowPassEnabled);
}

TEST(YIntegratedEqualizerTest, ExtremeStoredBandsDesignFiniteSections)
{
    for (const auto configuration : {YEqualizerConfiguration::Plain, YEqualizerConfiguration::Dynamic})
    {
        YIntegratedEqualizer equalizer(configuration);
        equalizer.bandCount = 4;
        equalizer.SetBandCount(false);
        YXMLNode graph(u"Graph");
        // X changes sign with every point and Y after two, so the four points cover each pairing
        // of the extremes. q runs from -1 to 2,999,999, and Order and MaxCount sit at the ends of
        // the integer range.
        for (int32_t i = 0; i < 4; ++i)
        {
            YXMLNode* point = graph.AddSubItem(u"point");
            point->SetAttribute(YHashedName("X"), YVariant(i % 2 == 0 ? 1e300 : -1e300));
            point->SetAttribute(YHashedName("Y"), YVariant(i < 2 ? 1e300 : -1e300));
            point->SetAttribute(YHashedName("q"), YVariant(i * 1e6 - 1.0));
            point->SetAttribute(YHashedName("Order"), YVariant(int32_t(i % 2 == 0 ? 2147483647 : -2147483647)));
            point->SetAttribute(YHashedName("Harmonics.Depth"), YVariant(i % 2 == 0 ? 1e300 : -1e300));
            point->SetAttribute(YHashedName("Harmonics.Semitones"), YVariant(i % 2 == 0 ? 0.0 : 1e300));
            point->SetAttribute(YHashedName("Harmonics.MaxCount"), YVariant(int32_t(2147483647)));
            point->SetAttribute(YHashedName("Harmonics.Linear"), YVariant(int8_t(i % 2)));
        }
        // The values enter through a load, as stored settings would, so whatever the load does to
        // them is part of the test. The type is not stored; it is set directly in the loop below.
        YStoreContext loading(0, &graph);
        equalizer.bands.StoreFixed(loading);
        equalizer.Setup(1, kRate);
        YBandFilterDesign design;
        for (int32_t type = 0; type < GetBandTypeCount(configuration); ++type)
        {
            for (YEqualizerBand* band : equalizer.bands.Bands)
            {
                band->type = type;
                if (configuration == YEqualizerConfiguration::Plain)
                    continue;
                // In the dynamic configuration the filter design is also called directly, in its
                // normal and its region form, so each type is checked in both forms whichever one
                // the build below uses.
                const YBandInputs inputs = GetBandInputs(*band, kRate, 1.0, 0.0, 1.0);
                for (bool region : {false, true})
                {
                    if (region)
                        design.DesignRegionFilter(BandTypeToDesignType(type), inputs.gain, inputs.frequency, kRate,
                                                  inputs.q, band->AppliedWidth, band->Order, true);
                    else
                        design.Design(BandTypeToDesignType(type), inputs.gain, inputs.frequency, kRate, inputs.q,
                                      band->AppliedWidth, band->Order);
                    for (int32_t i = 0; i < design.GetCount(); ++i)
                        ASSERT_TRUE(std::isfinite(design.GetSection(i).b0 + design.GetSection(i).a1 +
                                                  design.GetSection(i).a2))
                            << type << " " << i;
                }
            }
            equalizer.Process();
            if (configuration == YEqualizerConfiguration::Plain)
            {
                for (int32_t i = 0; i < equalizer.sectionCount; ++i)
                {
                    const YEqualizerSection& s = equalizer.GetSection(i);
                    ASSERT_TRUE(std::isfinite(s.b0 + s.b1 + s.b2 + s.a1 + s.a2)) << type << " " << i;
                }
                continue;
            }
            // The dynamic configuration counts band stages: the sections of their designs.
            for (int32_t i = 0; i < std::min(equalizer.sectionCount, equalizer.GetStageCapacity()); ++i)
            {
                YBandStage& stage = equalizer.GetStage(i);
                for (int32_t d = 0; d < std::min(stage.SectionCount, stage.Sections.Count()); ++d)
                    for (int32_t k = 0; k < stage.Sections[d].GetCount(); ++k)
                    {
                        const YBiquadSection& s = stage.Sections[d].GetSection(k);
                        ASSERT_TRUE(std::isfinite(s.b0 + s.b1 + s.b2 + s.a1 + s.a2)) << type << " " << i;
                    }
            }
        }
    }
}

} // namespace integrated_equalizer_test

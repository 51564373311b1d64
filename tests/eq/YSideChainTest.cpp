/*
 * Tests the side chain that filters the key signal of a compressor, first alone and then inside
 * YDynamicsProcessor. Options are set on the YSideChain, SetSampleRate designs the filters,
 * PrepareState and ResetState ready the state of one channel, and Process runs a block through the
 * enabled stages with that state. Sine waves and their settled level compare the result with the
 * designed responses in dB. Store is checked as a round trip through XML nodes, and the processor
 * tests check gain reduction, listening and long real-time runs.
 */
#include "eq/YSideChain.h"

#include "core/maps/YHashedName.h"
#include "dsp/dynamics/YDynamicsCurve.h"
#include "eq/YDynamicsProcessor.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "support/YRealtimeChecker.h"

#include "EqTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace side_chain_test
{

using namespace corvale;

namespace
{

constexpr double kRate = 48000.0;

// The phase is computed from i for each sample and not accumulated, so rounding does not build up
// along the block.
std::vector<float> Sine(double frequency, int32_t n, double amplitude = 1.0)
{
    std::vector<float> x(n);
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * i / kRate));
    return x;
}

// The sine amplitude (RMS x sqrt 2) of the second half of a block, after the filters have settled.
double SettledAmplitude(const std::vector<float>& x)
{
    double sum = 0.0;
    for (size_t i = x.size() / 2; i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    // The RMS is exact over whole cycles: 9,600 samples leave 4,800 to measure, or 0.1 s, which
    // holds 10 cycles at 100 Hz. An empty block would give 0 / 0.
    return std::sqrt(2.0 * sum / static_cast<double>(x.size() - x.size() / 2));
}

double Db(double linear)
{
    return 20.0 * std::log10(linear);
}

struct SideChainFixture
{
    SideChainFixture()
    {
        sideChain.Init(nullptr);
    }
    // Call this after the options are set. The filters are designed for the rate first, then
    // PrepareState makes what the enabled stages need, such as the equalizer's state, and
    // ResetState brings the state to its starting point. A later call sets the same objects up
    // again.
    void Start(double rate = kRate)
    {
        sideChain.SetSampleRate(rate);
        sideChain.PrepareState(state);
        sideChain.ResetState(state);
    }
    // Takes the block by value and filters the copy in place, so the caller keeps the input for
    // comparison. The state carries over from one call to the next.
    std::vector<float> Run(std::vector<float> x, bool allowThreePhase = true)
    {
        sideChain.Process(state, x.data(), x.data(), static_cast<int32_t>(x.size()), allowThreePhase);
        return x;
    }
    YSideChain sideChain;
    YSideChainState state;
};

} // namespace

TEST(YSideChainTest, RateChangeDesignsWeightingBelowNyquistOnly)
{
    struct Case
    {
        double rate;
        bool designed[4];
    };
    // Half of 8,000 Hz is 4,000 Hz, which only the fourth section does not fit under; at 32,000 Hz
    // the limit is 16,000 Hz and all four are designed.
    const Case cases[] = {
        {32000.0, {true, true, true, true}},
        {8000.0, {true, true, true, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        YSideChain sideChain;
        sideChain.Init(nullptr);
        sideChain.SetSampleRate(c.rate);
        EXPECT_EQ(sideChain.GetSampleRate(), c.rate);
        for (int32_t i = 0; i < 4; ++i)
        {
            const YBiquad& section = sideChain.GetWeighting()[i];
            // A section carries the rate it was designed for, so a match shows that it was
            // designed. One that was not must be the identity, b0 = 1 and all else 0, because it
            // stays in the cascade and has to pass the key unchanged.
            EXPECT_EQ(section.sampleRate == c.rate, c.designed[i]) << "section " << i;
            if (!c.designed[i])
            {
                EXPECT_EQ(section.b0, 1.0);
                EXPECT_EQ(section.a1, 0.0);
                EXPECT_EQ(section.b1, 0.0);
                EXPECT_EQ(section.a2, 0.0);
                EXPECT_EQ(section.b2, 0.0);
            }
        }
    }

    // A rate below 1 Hz is kept but designs nothing.
    YSideChain sideChain;
    sideChain.Init(nullptr);
    sideChain.SetSampleRate(48000.0);
    const double b0 = sideChain.GetWeighting()[0].b0;
    sideChain.SetSampleRate(0.5);
    EXPECT_EQ(sideChain.GetSampleRate(), 0.5);
    EXPECT_EQ(sideChain.GetWeighting()[0].sampleRate, 48000.0);
    EXPECT_EQ(sideChain.GetWeighting()[0].b0, b0);
}

TEST(YSideChainTest, BandLimitingFiltersActivateInsideTheirRange)
{
    struct Case
    {
        bool enabled;
        double maximum;
        double minimum;
        double rate;
        bool lowPass;
        bool highPass;
    };
    // Measured from the defaults of 20 and 20,000 Hz, a difference of 0.5 Hz leaves a filter off
    // and one of exactly 1 Hz turns it on. The upper limit at this rate is 0.499 x 44,100, about
    // 22,006 Hz, so 30,000 Hz turns both filters off.
    const Case cases[] = {
        {true, 19999.5, 20.5, 44100.0, false, false}, // less than 1 Hz from the defaults
        {true, 19999.0, 21.0, 44100.0, true, true},
        {true, 30000.0, 30000.0, 44100.0, false, false}, // above 0.499 x rate
        {false, 1000.0, 100.0, 44100.0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.maximum << " " << c.minimum << " " << c.enabled);
        YSideChain sideChain;
        sideChain.Init(nullptr);
        sideChain.enabled = c.enabled;
        sideChain.maximumFrequency = c.maximum;
        sideChain.minimumFrequency = c.minimum;
        sideChain.SetupListenFilters(c.rate);
        EXPECT_EQ(sideChain.IsLowPassActive(), c.lowPass);
        EXPECT_EQ(sideChain.IsHighPassActive(), c.highPass);
        EXPECT_EQ(sideChain.IsActive(), c.lowPass || c.highPass);
    }
}

TEST(YSideChainTest, StagesFilterTheKeyByTheirResponse)
{
    // Every option off and gain 1: a copy.
    {
        SideChainFixture f;
        f.Start();
        const std::vector<float> x = Sine(1000.0, 512);
        // Filled with 9, so that a sample Process did not write would show. Input and output are
        // separate buffers here, whereas the fixture's Run works in place.
        std::vector<float> y(512, 9.0f);
        f.sideChain.Process(f.state, x.data(), y.data(), 512, true);
        EXPECT_EQ(x, y);
        EXPECT_FALSE(f.sideChain.IsActive());
    }
    // The weighting and K-weighting cascades give their designed magnitudes; the gain comes last.
    for (const double frequency : {100.0, 1000.0, 8000.0})
    {
        SCOPED_TRACE(frequency);
        SideChainFixture f;
        f.sideChain.psychoacousticPrefiltering = true;
        f.sideChain.bs1770Prefiltering = true;
        f.sideChain.gain = 0.5;
        f.Start();
        const YSideChain& s = f.sideChain;
        // The gains of a cascade multiply, so their dB values add: four weighting sections, two
        // K-weighting sections and the factor 0.5, which is about -6 dB.
        const double expected =
            test::ChainMagnitudeDb([&](int32_t i) -> const YBiquad& { return s.GetWeighting()[i]; }, 4, frequency,
                                   kRate) +
            test::ChainMagnitudeDb([&](int32_t i) -> const YBiquad& { return s.GetKWeighting()[i]; }, 2, frequency,
                                   kRate) +
            Db(0.5);
        EXPECT_NEAR(Db(SettledAmplitude(f.Run(Sine(frequency, 9600)))), expected, 0.1);
    }
    // K-weighting lifts the treble by about 4 dB and leaves 1 kHz near unity.
    {
        SideChainFixture f;
        f.sideChain.bs1770Prefiltering = true;
        f.Start();
        EXPECT_NEAR(Db(SettledAmplitude(f.Run(Sine(1000.0, 9600)))), 0.7, 0.3);
        SideChainFixture g;
        g.sideChain.bs1770Prefiltering = true;
        g.Start();
        EXPECT_NEAR(Db(SettledAmplitude(g.Run(Sine(10000.0, 9600)))), 4.0, 0.3);
    }
}

TEST(YSideChainTest, EqualizerBandsShapeTheKey)
{
    SideChainFixture f;
    f.sideChain.equalizerEnabled = true;
    YEqualizerBand& band = *f.sideChain.equalizer.bands[3];
    band.Enabled = true;
    band.type = kPlainPeak;
    band.X = 3.0;
    band.Y = 12.0;
    // X is log10 of the frequency, so 3.0 puts the peak at 1 kHz, right on the test tone, where
    // its full 12 dB applies. SyncApplied carries X and Y over to the applied values that the
    // filter follows.
    band.SyncApplied();
    f.Start();
    EXPECT_TRUE(f.sideChain.IsActive());
    EXPECT_NEAR(Db(SettledAmplitude(f.Run(Sine(1000.0, 9600)))), 12.0, 0.3);
    // Far from the band the key passes.
    SideChainFixture g;
    g.sideChain.equalizerEnabled = true;
    g.Start();
    // With its bands left untouched, the enabled equalizer may change the tone by no more than
    // 0.05 dB.
    EXPECT_NEAR(Db(SettledAmplitude(g.Run(Sine(1000.0, 9600)))), 0.0, 0.05);
}

// While its equalizer is off the side chain makes neither the equalizer's section records nor a
// channel's equalizer state. Switched on (as a load does) the set-up that follows makes both, and
// the key is then shaped in blocks that allocate nothing, as by a side chain set up with the
// equalizer on.
TEST(YSideChainTest, TheEqualizerIsMadeOnlyOnceSwitchedOnAtTheSetUp)
{
    // Both fixtures get their band from this one function, so that a difference in output could
    // only come from when the equalizer was switched on.
    const auto shape = [](SideChainFixture& f) {
        YEqualizerBand& band = *f.sideChain.equalizer.bands[2];
        band.Enabled = true;
        band.type = kPlainPeak;
        band.X = 3.0;
        band.Y = -9.0;
        band.SyncApplied();
    };
    SideChainFixture off;
    off.Start();
    EXPECT_EQ(off.sideChain.equalizer.GetSectionCapacity(), 0);
    EXPECT_EQ(off.state.equalizer, nullptr);

    off.sideChain.equalizerEnabled = true;
    shape(off);
    // The flag and the band are only fields; it is this second Start that makes the section
    // records and the channel's equalizer state. Both must exist before Process, which may not
    // allocate them.
    off.Start();
    EXPECT_EQ(off.sideChain.equalizer.GetSectionCapacity(),
              YSideChain::kEqualizerBands * YEqualizerModel::kMaxSectionsPerBand);
    ASSERT_NE(off.state.equalizer, nullptr);

    SideChainFixture on;
    on.sideChain.equalizerEnabled = true;
    shape(on);
    on.Start();
    const std::vector<float> x = Sine(1000.0, 9600);
    std::vector<float> a(x.size());
    std::vector<float> b(x.size());
    {
        corvale::test::YRealtimeChecker checker;
        off.sideChain.Process(off.state, x.data(), a.data(), int32_t(x.size()), true);
        on.sideChain.Process(on.state, x.data(), b.data(), int32_t(x.size()), true);
        EXPECT_REALTIME_CLEAN(checker);
    }
    // Compared exactly and not within a tolerance: the same design and a freshly reset state must
    // give identical samples, with nothing left over from the first Start.
    EXPECT_EQ(a, b);
    EXPECT_NEAR(Db(SettledAmplitude(a)), -9.0, 0.3);
}

TEST(YSideChainTest, ThreePhaseRectifiesOnlyWhenOnAndAllowed)
{
    const std::vector<float> x = Sine(1000.0, 4800);
    {
        SideChainFixture f;
        f.sideChain.threePhaseFiltering = true;
        f.Start();
        const std::vector<float> y = f.Run(x);
        // The rectified sine is a near-constant level close to its amplitude.
        const auto [low, high] = std::minmax_element(y.begin() + 2400, y.end());
        EXPECT_GT(*low, 0.8f);
        EXPECT_LT(*high, 1.0f);
    }
    {
        SideChainFixture f;
        f.sideChain.threePhaseFiltering = true;
        f.Start();
        // The argument overrules the option: without permission the key comes back sample for
        // sample, although threePhaseFiltering is on.
        EXPECT_EQ(f.Run(x, false), x);
    }
    {
        SideChainFixture f;
        f.Start();
        EXPECT_EQ(f.Run(x, true), x);
    }
}

TEST(YSideChainTest, StoreRoundTripsAndHonoursTheRangeFlag)
{
    YDynamicsProcessor processor;
    processor.InitSideChain(nullptr);
    YSideChain& s = *processor.sideChain;
    s.enabled = true;
    s.minimumFrequency = 80.0;
    s.maximumFrequency = 9000.0;
    s.resonance = 1.5;
    s.maximumQ = 0.9;
    s.gain = 2.0;
    s.psychoacousticPrefiltering = true;
    s.bs1770Prefiltering = true;
    s.threePhaseFiltering = true;
    s.equalizerEnabled = true;
    s.equalizer.autoListenEnabled = true;
    // Only Y is set, not AppliedY. The load is expected to fill in both, which is checked further
    // down.
    s.equalizer.bands[1]->Y = 6.0;
    s.highPassFrequency = 2.0;
    s.highPassType = 4;
    s.lowPassType = 0;

    YStoreContext storing("Dynamics");
    processor.Store(storing, true);
    YXMLNode* root = storing.node;
    YXMLNode* eq = root->FindSubItem(u"SideChainEq");
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->GetAttributeString(YHashedName("HighPassType"), YString()), YString("HP 36"));
    EXPECT_EQ(eq->GetAttributeString(YHashedName("LowPassType"), YString()), YString("Off"));
    ASSERT_NE(eq->FindSubItem(u"Graph"), nullptr);
    // Graph areas written by the editor come back unchanged.
    YXMLNode* areas = eq->AddSubItem(u"Areas");
    // The node is added by hand between the store and the load, so the 17 can only reach the
    // second store if the loaded side chain carries it along.
    areas->SetAttribute(YHashedName("RowHeight"), YVariant(int32_t(17)));

    YDynamicsProcessor loaded;
    loaded.InitSideChain(nullptr);
    YStoreContext loading(0, root);
    loaded.Store(loading, true);
    const YSideChain& l = *loaded.sideChain;
    EXPECT_TRUE(l.enabled);
    EXPECT_EQ(l.minimumFrequency, 80.0);
    EXPECT_EQ(l.maximumFrequency, 9000.0);
    EXPECT_EQ(l.resonance, 1.5);
    EXPECT_EQ(l.maximumQ, 0.9);
    EXPECT_EQ(l.gain, 2.0);
    EXPECT_TRUE(l.psychoacousticPrefiltering && l.bs1770Prefiltering && l.threePhaseFiltering);
    EXPECT_TRUE(l.equalizerEnabled);
    EXPECT_TRUE(l.equalizer.autoListenEnabled);
    EXPECT_EQ(l.equalizer.bands[1]->Y, 6.0);
    EXPECT_EQ(l.equalizer.bands[1]->AppliedY, 6.0);
    EXPECT_EQ(l.highPassFrequency, 2.0);
    EXPECT_EQ(l.highPassType, 4);
    EXPECT_EQ(l.lowPassType, 0);

    YStoreContext again("Dynamics");
    loaded.Store(again, true);
    YXMLNode* areasAgain = again.node->FindSubItem(u"SideChainEq")->FindSubItem(u"Areas");
    ASSERT_NE(areasAgain, nullptr);
    EXPECT_EQ(areasAgain->GetAttributeString(YHashedName("RowHeight"), YString()), YString("17"));

    // Without the range flag none of the five range keys is written, and a load keeps them.
    YStoreContext narrow("Dynamics");
    processor.Store(narrow, false);
    for (const char* key : {"SideChainMinF", "SideChainMaxF", "SideChainResonance", "SideChainMaxQ", "SideChainGain"})
        EXPECT_FALSE(narrow.node->HasAttribute(YHashedName(key))) << key;
    YDynamicsProcessor kept;
    kept.InitSideChain(nullptr);
    // The node in root was written with the range flag and holds a gain of 2.0. A load without the
    // flag must pass over that key, so the 3.0 set here and the default minimum of 20 Hz remain,
    // while enabled, which is not a range key, is still read.
    kept.sideChain->gain = 3.0;
    YStoreContext narrowLoading(0, root);
    kept.Store(narrowLoading, false);
    EXPECT_EQ(kept.sideChain->gain, 3.0);
    EXPECT_EQ(kept.sideChain->minimumFrequency, 20.0);
    EXPECT_TRUE(kept.sideChain->enabled);
}

TEST(YSideChainTest, PassTypesLoadByNameWithDefaults)
{
    struct Case
    {
        const char* text; // null: key missing
        int32_t type;
    };
    // The number in the name is the slope, 12 dB for each step above type 1: 24 is type 3 and 120
    // is type 11. Upper and lower case are treated alike. A missing or unknown name gives the
    // default type 2, not the 7 that the object held before the load.
    const Case cases[] = {{"hp 24", 3}, {nullptr, 2}, {"", 2}, {"HP 999", 2}, {"Off", 0}, {"HP 120", 11}};
    // A loaded key gain is limited to +-120 dB.
    {
        YXMLNode root("Dynamics");
        root.SetAttribute(YHashedName("SideChainGain"), YVariant(-1e30));
        YSideChain sideChain;
        YStoreContext loading(0, &root);
        sideChain.Store(loading, true);
        // 120 dB is a factor of 10 to the power 6, and the negative sign is kept when the size is
        // limited.
        EXPECT_EQ(sideChain.gain, -1e6);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(missing)");
        YXMLNode root("Dynamics");
        root.SetAttribute(YHashedName("SideChainEqEnabled"), YVariant(int8_t(1)));
        YXMLNode* eq = root.AddSubItem(u"SideChainEq");
        if (c.text != nullptr)
            eq->SetAttribute(YHashedName("HighPassType"), YVariant(YString(c.text)));
        // NaN cannot serve as a frequency, so the load falls back to the default log10(20) =
        // 1.30103 and does not keep the 3.0 set below.
        eq->SetAttribute(YHashedName("HighPassF"), YVariant(std::nan("")));
        YSideChain sideChain;
        sideChain.Init(nullptr);
        sideChain.highPassType = 7;
        sideChain.highPassFrequency = 3.0;
        YStoreContext loading(0, &root);
        sideChain.Store(loading, true);
        EXPECT_EQ(sideChain.highPassType, c.type);
        EXPECT_EQ(sideChain.highPassFrequency, 1.3010299956639813);
        EXPECT_EQ(sideChain.lowPassType, 2);
    }
}

namespace
{

// A stereo processor at 48 kHz with a 4:1 curve above -20 dB and instant times.
struct KeyedProcessor
{
    KeyedProcessor()
    {
        settings.Reset();
        settings.sampleRate = kRate;
        settings.attackSeconds = 0.0;
        settings.releaseSeconds = 0.0;
        YDynamicsStage stage;
        // A linear threshold of 0.1 is -20 dB. At ratio 4 each dB above it comes out as 0.25 dB,
        // which makes 0.75 dB of reduction per dB.
        stage.threshold = 0.1;
        stage.ratio = 4.0;
        BuildDynamicsCurve(&stage, 1, nullptr, settings.firstCurve, 0.0, true);
        processor.InitSideChain(nullptr);
        records.SetCount(2);
    }
    // Call this once the options and settings are final. The side chain gets its rate and the
    // processor its settings before the channel records are reset and initialised, since what a
    // record needs depends on what is enabled.
    void SetUp()
    {
        processor.SetSideChainSampleRate(kRate);
        processor.Setup(settings);
        for (YDynamicsChannel& channel : records)
        {
            processor.ResetChannelState(channel);
            processor.InitChannelState(channel);
        }
    }
    YDynamicsSettings settings;
    YDynamicsProcessor processor;
    YDynamicsChannelArray records;
};

} // namespace

TEST(YSideChainTest, ProcessorFiltersTheKeyAndListensToIt)
{
    // K-weighting lifts a 10 kHz key by about 4 dB, so the compressor pulls the gain down further.
    auto gainAt = [](bool weighted)
    {
        KeyedProcessor p;
        // The window is 0.01 s, or 480 samples, so the block of 4,800 fills it long before the
        // last value is read.
        p.settings.rmsLengthSeconds = 0.01;
        p.processor.sideChain->bs1770Prefiltering = weighted;
        p.SetUp();
        std::vector<float> left = Sine(10000.0, 4800, 0.5);
        std::vector<float> right = left;
        float* io[2] = {left.data(), right.data()};
        p.processor.Process(io, io, nullptr, 4800, 2, p.records.Data(), true);
        return static_cast<double>(left.back());
    };
    const double plain = gainAt(false);
    const double weighted = gainAt(true);
    EXPECT_LT(weighted, plain);
    // The key peaks at 0.5, about -6 dB, which is well above the threshold. Another 4 dB of key at
    // 0.75 dB of reduction per dB should therefore lower the result by 3 dB.
    EXPECT_NEAR(Db(weighted) - Db(plain), -4.0 * 0.75, 0.5);

    // Listening to an enabled side chain: the outputs carry the key filtered without the
    // three-phase stage.
    KeyedProcessor p;
    YSideChain& s = *p.processor.sideChain;
    s.enabled = true;
    s.maximumFrequency = 2000.0;
    // On here but left off in the reference below, so the outputs can match only if listening
    // leaves this stage out. The 5 kHz tone lies above the 2 kHz maximum, so the low pass has a
    // clear effect on it.
    s.threePhaseFiltering = true;
    p.processor.sideChainPlay = true;
    p.SetUp();
    const std::vector<float> input = Sine(5000.0, 2048, 0.5);
    std::vector<float> left = input;
    std::vector<float> right = input;
    float* io[2] = {left.data(), right.data()};
    p.processor.Process(io, io, nullptr, 2048, 2, p.records.Data(), false);

    SideChainFixture reference;
    reference.sideChain.enabled = true;
    reference.sideChain.maximumFrequency = 2000.0;
    reference.Start();
    // One run serves both channels, because left and right were given the same input and must come
    // out the same.
    const std::vector<float> expected = reference.Run(input);
    for (int32_t i = 0; i < 2048; ++i)
    {
        ASSERT_FLOAT_EQ(left[i], expected[i]) << i;
        ASSERT_FLOAT_EQ(right[i], expected[i]) << i;
    }
}

TEST(YSideChainTest, KeyedBlocksAreRealtimeCleanAndFinite)
{
    KeyedProcessor p;
    YSideChain& s = *p.processor.sideChain;
    s.enabled = true;
    s.minimumFrequency = 60.0;
    s.maximumFrequency = 12000.0;
    s.psychoacousticPrefiltering = true;
    s.bs1770Prefiltering = true;
    s.threePhaseFiltering = true;
    s.equalizerEnabled = true;
    // These are log10 values, 100 Hz and 10 kHz. With them and the options above, the pass filters
    // and the optional stages are in use together.
    s.highPassFrequency = 2.0;
    s.lowPassFrequency = 4.0;
    for (YEqualizerBand* band : s.equalizer.bands.Bands)
    {
        band->Enabled = true;
        band->Y = 6.0;
        band->SyncApplied();
    }
    p.processor.channelLink = 0.5;
    // The blocks below reach 2,048 samples, four times this maximum, so the run also covers calls
    // longer than the stated block size.
    p.processor.maximumBlock = 512;
    p.SetUp();
    std::vector<float> left(2048);
    std::vector<float> right(2048);
    uint32_t seed = 11;
    test::YRealtimeChecker checker;
    for (int32_t call = 0; call < 1000; ++call)
    {
        // 97 is odd and so shares no factor with 2,048: the lengths spread over 1 to 2,048 and
        // none repeats within the 1,000 calls.
        const int32_t n = 1 + call * 97 % 2048;
        for (int32_t i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // The factor is slightly less than 1 / 2 to the power 31, which keeps the samples
            // within about 0.99 of zero. The right channel is the left one inverted, so the
            // channels have equal levels but different samples.
            left[i] = static_cast<float>(static_cast<int32_t>(seed)) * 4.6e-10f;
            right[i] = -left[i];
        }
        float* io[2] = {left.data(), right.data()};
        p.processor.Process(io, io, nullptr, n, 2, p.records.Data(), false);
        // Requests new equalizer sections during the checked run, so that the real-time check
        // covers such requests as well as plain filtering.
        if (call % 100 == 0)
            p.processor.sideChain->equalizer.needsUpdate = true;
        for (int32_t i = 0; i < n; ++i)
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
    }
    EXPECT_REALTIME_CLEAN(checker);
}

} // namespace side_chain_test

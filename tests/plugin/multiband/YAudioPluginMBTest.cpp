/*
 * Runs a multiband module with six simple bands under a test host and compares its output, latency
 * and stored settings with values worked out in the tests. A band multiplies its input by a gain,
 * so the expected sum of the bands can be computed from the input, often through a reference
 * crossover. Crossover changes take two paths: a set-up builds the new one before it returns,
 * while a change made during playback is noted as pending and taken at a block start, after a
 * worker has built it if it needs memory. Tests of the second path must therefore keep running
 * blocks until the swap shows, and tick the host for the latency report.
 */
#include "plugin/TestHost.h"
#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "dsp/analysis/YSpectralSplitter.h"
#include "dsp/filters/YIIRCrossover.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "core/values/YValueText.h"
#include "plugin/editor/YPluginEditorWindow.h"
#include "plugin/multiband/YAudioPluginMB.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

namespace corvale::test
{
namespace audio_plugin_mb_test
{
namespace
{

using Clock = std::chrono::steady_clock;

// Crossovers that need new memory are built on the task scheduler; under sanitizers on a loaded
// machine that can take seconds, so the tests wait for them by time, not by a count of blocks.
bool InTime(Clock::time_point start)
{
    // The steady clock is not moved by changes of the system time. When the time runs out, the
    // waiting loop ends and the checks after it fail, so a test cannot hang.
    return Clock::now() - start < std::chrono::seconds(60);
}

// A band plug-in: output = input x gain on every processed channel, with a processing latency,
// tail and silence tail of the test's choice; counts its blocks.
class MBTestBand : public YAudioPlugin
{
public:
    MBTestBand() : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Band"), YString::Literal("Reverb")})
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        options.midiControllerCount = 0;
    }
    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        drive.property.SetRange(0.0, 1.0);
        // The default 0.5 matters to the tests of linked bands and of failed loads, which take it
        // as the sign of an untouched or freshly reset band.
        drive.property.SetDefault(0.5);
        drive.Setup(this, YString("Drive"), YString("Drive"), YTinyString());
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        // The counter lets a test tell a muted band, which is still processed, from a bypassed
        // one, which is not.
        ++blocks;
        // A missing input array or channel gives silence instead of a read through a null pointer.
        for (int32_t c = 0; c < GetChannelCount(); ++c)
            for (int32_t i = 0; i < n; ++i)
                outputs[c][i] = inputs != nullptr && inputs[c] != nullptr ? inputs[c][i] * gain : 0.0f;
    }
    int32_t GetProcessingLatency() const override { return latency; }
    int32_t GetTailSamples() const override { return tail; }
    int32_t GetSleepTail() const override { return sleepTail; }

    void Store(YStoreContext& context) override
    {
        if (failLoad && !context.IsStoring())
        {
            // The flag is cleared before the throw, so just one load fails. Storing is not
            // affected, and a later load of the same band succeeds.
            failLoad = false;
            throw YException(YString("band settings damaged"));
        }
        YAudioPlugin::Store(context);
    }

    YNumberParameter drive;
    bool failLoad = false;
    float gain = 1.0f;
    // The getters return these fields directly. A test may change them while the module runs,
    // which imitates a band whose latency changes by itself.
    int32_t latency = 0;
    int32_t tail = 0;
    int32_t sleepTail = 0;
    int64_t blocks = 0;
};

// A module of six test bands; the option bytes are given before the parameters are defined.
class MBTestModule : public YAudioPluginMB
{
public:
    explicit MBTestModule(uint8_t options1 = 0x68, uint8_t options2 = 0x41, int32_t defaultBands = 3)
        : YAudioPluginMB(YPluginCreateInfo{nullptr, YString("MB"), YString::Literal("Reverb")})
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        options.midiControllerCount = 0;
        // The option bytes are taken as they come. Tests add named flags to the default bytes with
        // a bitwise or, so the other bits keep their usual setting.
        OptionBits1 = options1;
        OptionBits2 = options2;
        DefaultBandCount = defaultBands;
        // All the bands are created, however few are in use. Tests can therefore read an inactive
        // band, for example to show that it was left alone. The pointers are handed over and not
        // deleted here.
        for (int32_t i = 0; i < kMaxBands; ++i)
            AddBandPlugin(new MBTestBand());
    }
    using YAudioPluginMB::OnCrossoverChanged;
    // The cast holds because the constructor adds no other type of band.
    MBTestBand& Band(int32_t i) { return static_cast<MBTestBand&>(*BandPlugins[size_t(i)]); }
    // This is the direct way to change the kind: Setup runs before the method returns, so the new
    // crossover can be checked without processing a block. ChooseType takes the way used during
    // playback instead.
    void SetType(int32_t type, int32_t mode = 3)
    {
        CrossoverTypeParameter.property.Write(type);
        CrossoverModeParameter.property.Write(mode);
        Setup();
    }
    void SetBands(int32_t count)
    {
        // Resetting the layout changes the count and places the crossover points. Setup then
        // builds the crossover and prepares the bands for it.
        ResetBandLayout(count, false);
        Setup();
    }
    // A kind chosen while audio runs, as the editor's change handler sees it.
    void ChooseType(int32_t type, int32_t mode = 3)
    {
        CrossoverTypeParameter.property.Write(type);
        CrossoverModeParameter.property.Write(mode);
        OnCrossoverChanged();
    }
    // A number parameter moved as the host does it.
    template <typename Parameter>
    static void Move(Parameter& parameter, double value)
    {
        // Writing the property alone does not run the change handling. Feeding the parameter its
        // own normalized value does, and that is what marks a moved limit as pending.
        parameter.property.Write(value);
        parameter.ApplyNormalizedValue(parameter.GetNormalizedValue());
    }
};

// A driven module: 48 kHz stereo, blocks up to 512.
struct MBRig
{
    // The driver gets the raw pointer and the rig keeps a reference to the same module. The tests
    // do not delete the module, and the reference is good for as long as the driver keeps it.
    explicit MBRig(MBTestModule* created = new MBTestModule()) : module(*created), driver(created)
    {
        driver.Configure(48000.0, 2, 512);
    }
    // The noise depends on the seed alone, so a block can be repeated. The second channel
    // continues the sequence of the first, which makes the channels differ.
    void Fill(int32_t n, uint32_t seed = 1)
    {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < n; ++i)
            {
                // Unsigned arithmetic wraps at 32 bits, which is what this kind of generator
                // needs.
                seed = seed * 1664525u + 1013904223u;
                // The shift keeps the upper 23 bits, as the lower bits of such a generator repeat
                // quickly. Taking off 2^22 and dividing by it gives -1 up to just under 1, and the
                // factor leaves -0.5 up to 0.5.
                driver.Input(c)[i] = float(int32_t(seed >> 9) - (1 << 22)) / float(1 << 22) * 0.5f;
            }
    }
    MBTestModule& module;
    HostDriver driver;
};

// The text as plain characters (the tests' texts are ASCII).
std::string Text(const YString& text)
{
    std::string plain;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        plain.push_back(char(text[i]));
    return plain;
}

double MaxDifference(const float* a, const float* b, int32_t n)
{
    double worst = 0.0;
    for (int32_t i = 0; i < n; ++i)
        worst = std::max(worst, double(std::fabs(a[i] - b[i])));
    return worst;
}

TEST(YAudioPluginMBTest, ParametersAreNamedPerBandAndCrossoverPoint)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    // Names shown to the user count bands from one and short names count from zero, so index 2 is
    // "Band gain 3" but "Gain2".
    EXPECT_EQ(Text(YString(mb.BandGains[2]->Name)), "Band gain 3");
    EXPECT_EQ(Text(YString(mb.BandGains[2]->ShortName)), "Gain2");
    EXPECT_EQ(Text(YString(mb.BandLimits[1]->Name)), "Band limit 2");
    EXPECT_EQ(Text(YString(mb.BandLimits[1]->ShortName)), "Limit1");
    EXPECT_EQ(Text(YString(mb.BandPans[0]->ShortName)), "Pan0");
    EXPECT_EQ(mb.BandMutes[5]->Flags & YParameter::kAutomatable, 0u);
    EXPECT_EQ(mb.BandBypasses[5]->Flags & YParameter::kAutomatable, 0u);
    EXPECT_NE(mb.BandGains[5]->Flags & YParameter::kAutomatable, 0u);
    EXPECT_EQ(Text(YString(mb.DryWet.Name)), "Dry/Wet");
    EXPECT_EQ(Text(YString(mb.OutputGain.HostName)), "Output");
    // Six bands have five points between them. Code that walks the limits has to stop one short of
    // the band count.
    EXPECT_EQ(mb.BandLimits.size(), 5u);
    EXPECT_EQ(mb.BandCount, 3);
    // Three default bands split at 200 Hz and 2 kHz.
    EXPECT_NEAR(std::pow(10.0, mb.BandLimits[0]->GetApplied()), 200.0, 1e-6);
    // A limit holds the base-10 logarithm of its frequency, so 2 kHz is stored as about 3.301.
    EXPECT_NEAR(std::pow(10.0, mb.BandLimits[1]->GetApplied()), 2000.0, 1e-6);
    mb.ResetBandLayout(4, false);
    EXPECT_NEAR(std::pow(10.0, mb.BandLimits[2]->GetApplied()), 5000.0, 1e-6);
    EXPECT_EQ(mb.BandCount, 4);

    auto* separate = new MBTestModule(0x68 | YAudioPluginMB::SeparateDryParameter);
    MBRig second(separate);
    // With a separate dry parameter the title changes to "Wet", while the short name stays
    // "DryWet".
    EXPECT_EQ(Text(YString(separate->DryWet.Name)), "Wet");
    EXPECT_EQ(Text(YString(separate->DryWet.ShortName)), "DryWet");

    auto* fixed = new MBTestModule(YAudioPluginMB::FixedBandLayout);
    MBRig third(fixed);
    // The fixed layout uses all six bands at once. Its points lie half a decade apart above 20 Hz:
    // the first is 20 x 10^0.5, about 63 Hz, and the fifth about 6.3 kHz.
    EXPECT_EQ(fixed->BandCount, 6);
    for (int32_t i = 1; i < 6; ++i)
        EXPECT_NEAR(fixed->BandLimits[size_t(i - 1)]->GetApplied(), std::log10(20.0) + 0.5 * i, 1e-12);
    EXPECT_EQ(fixed->BandGains[0]->Flags & YParameter::kAutomatable, 0u);
}

TEST(YAudioPluginMBTest, PanoramaAndBandLimitTextsFollowTheCrossoverKind)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    YPanoramaParameter& pan = *mb.BandPans[0];
    const auto text = [](YPanoramaParameter& p, double v) {
        p.property.Write(v);
        return Text(p.property.FormatValue());
    };
    EXPECT_EQ(text(pan, 0.0), "center");
    // The text rounds 0.4% to zero but still names the side. Only the exact middle is expected to
    // read "center" here.
    EXPECT_EQ(text(pan, 0.004), "0% right");
    EXPECT_EQ(text(pan, -0.5), "50% left");
    // The shown texts read back.
    for (const double position : {0.0, -0.5, 0.25})
        EXPECT_NEAR(pan.property.NormalizedToValue(pan.property.ParseNormalized(FormatPanorama(position))), position,
                    1e-9);

    YBandLimitParameter& limit = *mb.BandLimits[0];
    limit.property.Write(std::log10(1000.0));
    // Position of 1 kHz: (3 - log10 20) / 3.
    const double x = (3.0 - std::log10(20.0)) / 3.0;
    // The position of 1 kHz is about 0.566. The same point reads as that share in percent, as the
    // level of its square (about 0.321), or as a panorama of 2 x 0.566 - 1, about 0.13 to the
    // right.
    const std::string percent = Text(FormatPercent(x));
    const std::string level = Text(FormatDecibels(x * x));
    const std::string panorama = Text(FormatPanorama(2.0 * x - 1.0));
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {kCrossoverAnalog, "1000 Hz"}, {kCrossoverLevel, level},      {kCrossoverPanorama, panorama},
        {kCrossoverMidSide, percent},  {kCrossoverParallel, percent}, {13, percent},
        {kCrossoverSpectrum, level},   {kCrossoverTonalTransient, percent},
    };
    for (const auto& [type, expected] : cases)
    {
        // The value of the limit stays the same through the loop. The kind alone decides how it is
        // written and read, so it must be set before the text is formatted.
        mb.SetupCrossover(type, true);
        EXPECT_EQ(Text(limit.property.FormatValue()), expected) << type;
        double value = 0.0;
        // Typing the text back gives the same point.
        value = limit.property.NormalizedToValue(limit.property.ParseNormalized(limit.property.FormatValue()));
        // The text is rounded, so the way back is not exact. A difference of 0.02 in the logarithm
        // is a bit less than 5% of the frequency.
        EXPECT_NEAR(value, std::log10(1000.0), 0.02) << type;
    }
}

TEST(YAudioPluginMBTest, LatencyAndTailsCombineTheActiveBands)
{
    struct Case
    {
        int32_t type;
        int32_t bands;
        int32_t latency;
        int32_t tail;
        int32_t sleep;
    };
    // Bands of latencies 10, 20, 30, tails 100, 200, 300 and silence tails 1, 2, 3.
    const Case cases[] = {
        {kCrossoverSerial, 3, 60, 600, 6},
        {kCrossoverParallel, 3, 30, 300, 3},
        {kCrossoverAnalog, 3, 30, 300 + 4096, 3},
        {kCrossoverAnalog, 1, 10, 100, 1},
        {kCrossoverPanorama, 2, 20, 200, 2},
    };
    for (const Case& c : cases)
    {
        MBRig rig;
        MBTestModule& mb = rig.module;
        for (int32_t i = 0; i < 3; ++i)
        {
            // The figures are set before SetType, whose Setup is the point where the module can
            // take them up.
            mb.Band(i).latency = 10 * (i + 1);
            mb.Band(i).tail = 100 * (i + 1);
            mb.Band(i).sleepTail = i + 1;
        }
        mb.ResetBandLayout(c.bands, false);
        mb.SetType(c.type);
        EXPECT_EQ(mb.GetProcessingLatency(), c.latency) << c.type << " " << c.bands;
        EXPECT_EQ(mb.GetTailSamples(), c.tail) << c.type << " " << c.bands;
        EXPECT_EQ(mb.GetSilenceTailSamples(), c.sleep) << c.type << " " << c.bands;
        // A tail of -1 is a special value. One active band with it makes the whole module report
        // -1, whether the kind adds the tails or takes the largest. It is read without another
        // set-up.
        mb.Band(c.bands - 1).tail = -1;
        EXPECT_EQ(mb.GetTailSamples(), -1);
    }
}

TEST(YAudioPluginMBTest, ASwitchedOffMasterAddsOnlyItsTail)
{
    auto* created = new MBTestModule(0x68, 0x41);
    auto* master = new MBTestBand();
    master->latency = 7;
    master->tail = 50;
    created->SetMasterPlugin(master);
    MBRig rig(created);
    MBTestModule& mb = rig.module;
    mb.SetType(kCrossoverParallel);
    // The bands have no latency or tail of their own, so the figures here are the master's alone.
    EXPECT_EQ(mb.GetProcessingLatency(), 7);
    EXPECT_EQ(mb.GetTailSamples(), 50);
    // Switched off, the master no longer delays the signal and its 7 samples drop out. Its 50
    // samples of tail remain in the report.
    mb.MasterEnabled = false;
    EXPECT_EQ(mb.GetProcessingLatency(), 0);
    EXPECT_EQ(mb.GetTailSamples(), 50);
}

TEST(YAudioPluginMBTest, BandsReconstructTheInputPerKind)
{
    struct Case
    {
        int32_t type;
        int32_t mode;
        int32_t bands;
        double scale; // expected output = scale x reference
        bool allPass; // reference is the input through the crossover's all-passes
    };
    // Parallel gives each of its three bands the whole input, hence the factor 3. The kinds that
    // split it add up to the input once. With one band the Analog kind has no filter at all, so
    // the input comes out unchanged.
    const Case cases[] = {
        {kCrossoverAnalog, 3, 3, 1.0, true},   {kCrossoverAnalog, 0, 4, 1.0, false},
        {kCrossoverAnalog, 2, 2, 1.0, true},   {kCrossoverAnalog, 7, 6, 1.0, true},
        {kCrossoverParallel, 3, 3, 3.0, false}, {kCrossoverPanorama, 3, 4, 1.0, false},
        {kCrossoverMidSide, 3, 3, 1.0, false},  {kCrossoverSerial, 3, 3, 1.0, false},
        {kCrossoverAnalog, 3, 1, 1.0, false},
    };
    for (const Case& c : cases)
    {
        MBRig rig;
        MBTestModule& mb = rig.module;
        mb.ResetBandLayout(c.bands, false);
        mb.SetType(c.type, c.mode);
        ASSERT_EQ(mb.CrossoverType, c.type);
        YIIRCrossover reference;
        std::vector<double> frequencies;
        // The reference gets its points from the applied values of the module's own limits, so
        // both crossovers are designed for the same frequencies.
        for (int32_t j = 0; j + 1 < c.bands; ++j)
            frequencies.push_back(std::pow(10.0, mb.BandLimits[size_t(j)]->GetApplied()));
        // With one band there is no point to design for. The reference stays unused then, because
        // the case with one band asks for no all-pass.
        if (c.bands >= 2)
            reference.Design(c.bands, frequencies.data(), 48000.0, c.mode);
        // There is one filter state per channel, kept over the four blocks. A fresh state per
        // block would cause a difference at each block start.
        YIIRCrossoverState states[2];
        const int32_t n = 256;
        for (int32_t block = 0; block < 4; ++block)
        {
            rig.Fill(n, uint32_t(block + 1));
            rig.driver.RunBlockHere(n);
            for (int32_t ch = 0; ch < 2; ++ch)
            {
                // The input is read after the block has run, so this relies on the driver keeping
                // its input buffers apart from the output.
                std::vector<float> expected(rig.driver.Input(ch), rig.driver.Input(ch) + n);
                if (c.allPass)
                    reference.ProcessAllPass(states[ch], expected.data(), expected.data(), n);
                for (float& v : expected)
                    v = float(v * c.scale);
                EXPECT_LT(MaxDifference(rig.driver.Output(ch), expected.data(), n), 2e-4)
                    << "type " << c.type << " mode " << c.mode << " bands " << c.bands << " block " << block;
            }
        }
    }
}

// The bands add up to what each kind promises with crossover points anywhere in the range, also
// at its ends (40 Hz and 16 kHz): the analog kind at every slope to the input (6 dB/oct) or the
// input through the all-passes of all points, the linear-phase kinds to the input delayed by their
// latency; for every band count at 44.1, 48 and 96 kHz.
TEST(YAudioPluginMBTest, BandSumsHoldAtEveryPointSlopeBandCountAndRate)
{
    struct Case
    {
        int32_t type;
        int32_t mode;
        double tolerance;
    };
    std::vector<Case> cases;
    for (int32_t mode = 0; mode < 8; ++mode)
        cases.push_back({kCrossoverAnalog, mode, 2e-4});
    // Windowed-sinc bands multiply the low-pass of one point by the complement of the one below,
    // which add up to the input only as far as neighbouring low-passes nest: within 1e-3.
    cases.push_back({kCrossoverLinearPhase, 3, 1e-3});
    cases.push_back({kCrossoverHybrid, 3, 1e-3});
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        for (const Case& c : cases)
        {
            // The two linear-phase kinds delay the signal, and the Analog kind filters it without
            // delay. The expected signal is built differently for the two groups.
            const bool fir = c.type != kCrossoverAnalog;
            for (const int32_t bands : fir ? std::vector<int32_t>{2, 6} : std::vector<int32_t>{2, 3, 4, 6})
            {
                SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode << " bands " << bands
                                                << " at " << rate << " Hz");
                MBRig rig;
                rig.driver.Configure(rate, 2, 512);
                MBTestModule& mb = rig.module;
                mb.ResetBandLayout(bands, false);
                // The first point at 40 Hz, the last at 16 kHz, the others evenly between on the
                // logarithmic scale.
                std::vector<double> frequencies;
                for (int32_t j = 0; j + 1 < bands; ++j)
                {
                    // With two bands there is a single point, and the general formula would divide
                    // by bands - 2 = 0. With four bands the points are 40 Hz, 800 Hz and 16 kHz,
                    // as 800 is the middle on the logarithmic scale.
                    const double x = bands == 2 ? std::log10(16000.0)
                                                : std::log10(40.0) + (std::log10(16000.0) - std::log10(40.0)) * j /
                                                                         double(bands - 2);
                    mb.BandLimits[size_t(j)]->property.Write(x);
                    // Writing the property does not yet change the applied value. The sync brings
                    // it up to date, so that the set-up in SetType uses the new point.
                    mb.BandLimits[size_t(j)]->SyncAppliedValue();
                    frequencies.push_back(std::pow(10.0, x));
                }
                mb.SetType(c.type, c.mode);
                ASSERT_EQ(mb.CrossoverType, c.type);
                YIIRCrossover reference;
                reference.Design(bands, frequencies.data(), rate, c.mode);
                YIIRCrossoverState state;
                // Slopes from mode 2 on add up to an all-passed input. Modes 0 and 1 are compared
                // with the plain input.
                const bool allPass = !fir && c.mode >= 2;
                const int32_t latency = mb.CrossoverLatency;
                const int32_t n = 256;
                // The run must outlast the delay, or silence would be compared with silence. A
                // latency of 3072 gives 17 blocks, 4352 samples, of which 1280 carry input.
                // Without latency there are 5 blocks, again 1280 samples.
                const int32_t blocks = (latency + 1024) / n + 1;
                std::vector<float> input;
                double worst = 0.0;
                for (int32_t block = 0; block < blocks; ++block)
                {
                    rig.Fill(n, uint32_t(block + 5));
                    input.insert(input.end(), rig.driver.Input(0), rig.driver.Input(0) + n);
                    rig.driver.RunBlockHere(n);
                    std::vector<float> expected(n);
                    for (int32_t i = 0; i < n; ++i)
                    {
                        // This is the place of the expected sample in the whole input so far,
                        // which can lie several blocks back. Before the delay has passed it is
                        // negative, and silence is expected.
                        const int64_t at = int64_t(block) * n + i - latency;
                        expected[size_t(i)] = at >= 0 ? input[size_t(at)] : 0.0f;
                    }
                    // The expected samples are filtered in place, and the state goes on from block
                    // to block. That works because the delay is zero whenever the all-pass is
                    // used.
                    if (allPass)
                        reference.ProcessAllPass(state, expected.data(), expected.data(), n);
                    worst = std::max(worst, MaxDifference(rig.driver.Output(0), expected.data(), n));
                }
                EXPECT_LT(worst, c.tolerance);
            }
        }
    }
}

TEST(YAudioPluginMBTest, AChannelPassedByGetsTheAllPassOfTheProcessedChannelsBandSum)
{
    // What the base hands ProcessBypassed for a channel its mode leaves unprocessed must keep the
    // polarity and phase of the processed channels: the sum of the Analog bands.
    for (const int32_t mode : {2, 3, 6})
        for (const int32_t bands : {2, 3, 4, 5})
        {
            MBRig rig;
            MBTestModule& mb = rig.module;
            mb.ResetBandLayout(bands, false);
            // Low points: there the 12 dB/oct all-pass section matches its point's band sum
            // closely, so only a polarity or phase fault shows.
            for (int32_t j = 0; j + 1 < bands; ++j)
            {
                // The points are 100, 200, 300 and 400 Hz, as many of them as the band count
                // needs.
                mb.BandLimits[size_t(j)]->property.Write(std::log10(100.0 * (j + 1)));
                mb.BandLimits[size_t(j)]->SyncAppliedValue();
            }
            mb.SetType(kCrossoverAnalog, mode);
            const int32_t n = 512;
            rig.Fill(n, uint32_t(mode * 10 + bands));
            std::vector<float> passed(rig.driver.Input(0), rig.driver.Input(0) + n);
            // The call works in place on a copy, so the driver's first channel still holds the
            // untouched input for the block below.
            mb.ProcessBypassed(passed.data(), n, false);
            // Both channels get the same signal, so the processed output belongs to exactly the
            // samples that were passed by.
            for (int32_t i = 0; i < n; ++i)
                rig.driver.Input(1)[i] = rig.driver.Input(0)[i];
            rig.driver.RunBlockHere(n);
            EXPECT_LT(MaxDifference(passed.data(), rig.driver.Output(0), n), 2e-3)
                << "mode " << mode << " bands " << bands;
        }
}

TEST(YAudioPluginMBTest, FIRKindsReconstructTheInputDelayedByTheirLatency)
{
    for (const int32_t type : {kCrossoverLinearPhase, kCrossoverHybrid})
    {
        MBRig rig;
        MBTestModule& mb = rig.module;
        mb.ResetBandLayout(4, false);
        mb.SetType(type);
        ASSERT_EQ(mb.CrossoverType, type);
        ASSERT_EQ(mb.CrossoverLatency, 3072);
        const int32_t n = 256;
        // Twenty blocks are 5120 samples. The first 3072 must be silent, and the remaining 2048
        // are compared with the delayed input.
        const int32_t blocks = 20;
        std::vector<float> input;
        std::vector<float> output;
        for (int32_t block = 0; block < blocks; ++block)
        {
            rig.Fill(n, uint32_t(block + 11));
            input.insert(input.end(), rig.driver.Input(0), rig.driver.Input(0) + n);
            rig.driver.RunBlockHere(n);
            output.insert(output.end(), rig.driver.Output(0), rig.driver.Output(0) + n);
        }
        for (size_t i = 0; i < output.size(); ++i)
        {
            // The comparison uses the whole recorded run, because the delay of 3072 samples spans
            // twelve blocks.
            const float expected = i >= 3072 ? input[i - 3072] : 0.0f;
            ASSERT_NEAR(output[i], expected, 2e-4) << type << " " << i;
        }
    }
}

TEST(YAudioPluginMBTest, AMovedPointOfAFIRKindIsDesignedAsideAndSwappedInAtABlockStart)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    mb.SetType(kCrossoverLinearPhase);
    // The address serves to recognise the bank. After the swap the old bank may be gone, so the
    // pointer is compared but not followed.
    const YFIRBank* before = mb.FIRBank.get();
    // The tap is copied as a value while the old bank is certain to exist. It is compared later to
    // show that the new bank has a new design and is not just a copy.
    const float tapBefore = before->GetFilter(0).GetKernel()[1024 + 3];
    YBandLimitParameter& limit = *mb.BandLimits[0];
    limit.property.Write(std::log10(500.0));
    limit.ApplyNormalizedValue(limit.GetNormalizedValue());
    EXPECT_TRUE(mb.CrossoverReinitPending.load());
    rig.Fill(64);
    // Blocks have to keep running, since the finished bank is swapped in at a block start. The
    // short sleep gives the worker time to build it.
    for (const auto start = Clock::now(); InTime(start) && mb.FIRBank.get() == before;)
    {
        rig.driver.RunBlockHere(64);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(mb.FIRBank.get(), before);
    EXPECT_NE(mb.FIRBank->GetFilter(0).GetKernel()[1024 + 3], tapBefore);
    // A moved point changes the filter's shape but not its length, so the latency stays the same
    // and needs no new report.
    EXPECT_EQ(mb.CrossoverLatency, 3072);
    EXPECT_FALSE(mb.CrossoverReinitPending.load());
}

TEST(YAudioPluginMBTest, CrossoverLatencyFollowsKindRateAndSlope)
{
    struct Case
    {
        int32_t type;
        int32_t mode;
        double rate;
        int32_t latency;
        int32_t effective;
    };
    // The filter length follows the rate in steps: 44.1 and 48 kHz share 3072, and 96 kHz doubles
    // it. For Analog LP mode 6 doubles it as well, and mode 1 falls back to plain Analog. The kind
    // number 12 is run as Serial.
    const Case cases[] = {
        {kCrossoverLinearPhase, 3, 48000.0, 3072, kCrossoverLinearPhase},
        {kCrossoverLinearPhase, 3, 96000.0, 6144, kCrossoverLinearPhase},
        {kCrossoverLinearPhase, 3, 44100.0, 3072, kCrossoverLinearPhase},
        {kCrossoverHybrid, 3, 48000.0, 3072, kCrossoverHybrid},
        {kCrossoverAnalogLP, 3, 48000.0, 3072, kCrossoverAnalogLP},
        {kCrossoverAnalogLP, 6, 48000.0, 6144, kCrossoverAnalogLP},
        {kCrossoverAnalogLP, 1, 48000.0, 0, kCrossoverAnalog},
        {kCrossoverLevel, 3, 48000.0, 0, kCrossoverLevel},
        {12, 3, 48000.0, 0, kCrossoverSerial},
    };
    for (const Case& c : cases)
    {
        MBRig rig;
        rig.driver.Configure(c.rate, 2, 512);
        MBTestModule& mb = rig.module;
        mb.SetType(c.type, c.mode);
        EXPECT_EQ(mb.CrossoverType, c.effective) << c.type << " " << c.mode << " " << c.rate;
        EXPECT_EQ(mb.CrossoverLatency, c.latency) << c.type << " " << c.mode << " " << c.rate;
        EXPECT_EQ(mb.GetProcessingLatency(), c.latency);
        if (c.latency > 0)
        {
            // The bands have no tail, so what is left is the crossover's own, twice its latency.
            // Cases without latency are skipped because the Analog kind adds a tail of another
            // size.
            EXPECT_EQ(mb.GetTailSamples(), 2 * c.latency);
        }
    }
}

TEST(YAudioPluginMBTest, SpectralKindsReportTheirFFTSizeByRateAndResolution)
{
    struct Case
    {
        int32_t type;
        double rate;
        double resolution;
        int32_t latency;
    };
    // From 512 the size doubles with each quarter of the resolution: 0.5 gives 2048 and 1.0 gives
    // 8192. In between it falls on a power of two, so 0.3 gives 1024. A rate of 96 kHz doubles the
    // size.
    const Case cases[] = {
        {kCrossoverSpectrum, 48000.0, 0.5, 2048},       {kCrossoverTonalTransient, 48000.0, 0.5, 2048},
        {kCrossoverSpectrum, 48000.0, 0.0, 512},        {kCrossoverSpectrum, 48000.0, 1.0, 8192},
        {kCrossoverTonalTransient, 96000.0, 0.5, 4096}, {kCrossoverSpectrum, 44100.0, 0.5, 2048},
        {kCrossoverSpectrum, 44100.0, 0.3, 1024},
    };
    for (const Case& c : cases)
    {
        MBRig rig;
        rig.driver.Configure(c.rate, 2, 512);
        MBTestModule& mb = rig.module;
        mb.CSSpectralResolution.property.Write(c.resolution);
        // The resolution has to be applied before SetType, because the set-up picks the frame size
        // from it.
        mb.CSSpectralResolution.SyncAppliedValue();
        mb.SetType(c.type);
        EXPECT_EQ(mb.CrossoverType, c.type);
        EXPECT_EQ(mb.CrossoverLatency, c.latency) << c.type << " " << c.rate << " " << c.resolution;
        EXPECT_EQ(mb.GetProcessingLatency(), c.latency);
        EXPECT_EQ(mb.GetTailSamples(), 2 * c.latency);
        // One splitter handles both channels. Its overlap grows with the resolution, for example
        // 0.3 x 0.5 + 0.6 = 0.75.
        ASSERT_EQ(mb.SpectralSplitters.size(), 1u);
        EXPECT_NEAR(mb.SpectralSplitters[0]->GetSettings().overlap, 0.3 * c.resolution + 0.6, 1e-12);
    }
    // Another kind frees the splitters; one band needs none.
    MBRig rig;
    rig.module.SetType(kCrossoverSpectrum);
    rig.module.SetType(kCrossoverAnalog);
    EXPECT_TRUE(rig.module.SpectralSplitters.empty());
    rig.module.SetType(kCrossoverSpectrum);
    rig.module.SetBands(1);
    // With one band there is nothing to split, so the spectral kind adds no latency although it is
    // still the chosen one.
    EXPECT_EQ(rig.module.CrossoverLatency, 0);
}

TEST(YAudioPluginMBTest, SpectralBandsAreTheSplitterBandsOfTheMappedSettings)
{
    for (const int32_t type : {kCrossoverSpectrum, kCrossoverTonalTransient})
    {
        MBRig rig;
        MBTestModule& mb = rig.module;
        // Shaping away from the defaults, so that every setting's mapping counts.
        mb.CrossoverLevelSlope.property.Write(0.7);
        mb.CSSlope.property.Write(3.0);
        mb.CSSmoothing.property.Write(0.2);
        mb.CSTransientResolution.property.Write(0.03);
        mb.CSTransientRelease.property.Write(0.2);
        // The written values do not count until they are applied, and the set-up in SetType reads
        // the applied ones.
        for (YParameter* parameter : std::initializer_list<YParameter*>{
                 &mb.CrossoverLevelSlope, &mb.CSSlope, &mb.CSSmoothing, &mb.CSTransientResolution, &mb.CSTransientRelease})
            parameter->SyncAppliedValue();
        mb.SetType(type);
        // The gains differ in size and one is negative, so a signal that lands in the wrong band
        // changes the sum. With equal gains the bands would add up to the same result wherever the
        // bins went.
        const float gains[3] = {1.0f, 0.5f, -0.25f};
        for (int32_t b = 0; b < 3; ++b)
            mb.Band(b).gain = gains[b];

        YSpectralSplitterSettings settings;
        // The splitter's mode is the distance from the first spectral kind, 0 or 1. This needs the
        // two kinds to have consecutive numbers.
        settings.mode = type - kCrossoverSpectrum;
        settings.channels = 2;
        // The resolution is left at its default, for which the frame has 2048 samples at 48 kHz
        // and the overlap is 0.75.
        settings.size = 2048;
        settings.bandCount = 3;
        settings.sampleRate = 48000.0;
        settings.overlap = 0.75;
        for (const double f : {200.0, 2000.0})
        {
            // A point becomes a threshold by its position on the scale: 200 Hz lies at 1/3, the
            // square is 1/9, and that is about -19.1 dB. For 2 kHz the position is 2/3 and the
            // threshold about -7 dB.
            const double x = (std::log10(f) - std::log10(20.0)) / 3.0;
            settings.thresholds.push_back(20.0 * std::log10(x * x));
        }
        // 0.343 is the cube of the slope setting 0.7, so the mapping gives 3.53.
        settings.slope = 10.0 * 0.343 + 0.1;
        settings.tilt = 3.0;
        // The smoothing setting 0.2 enters as its square, 0.04. A quarter of that share of 2048 is
        // 20.48, rounded to a width of 20.
        settings.smoothingWidth = int32_t(std::lround(0.04 * 0.25 * 2048));
        settings.transientTimeSeconds = 0.03;
        settings.transientDecayTimeFactor = 0.2;
        settings.maxBlockSize = 512;
        YSpectralSplitter reference;
        reference.Configure(settings);

        const int32_t n = 256;
        std::vector<float> bands[3][2];
        for (auto& band : bands)
            for (auto& channel : band)
                channel.resize(size_t(n));
        // Twenty-four blocks are 6144 samples, three times the frame size, so most of the
        // comparison happens after the first frames have come out.
        for (int32_t block = 0; block < 24; ++block)
        {
            rig.Fill(n, uint32_t(block + 5));
            for (int32_t i = 0; i < n; ++i)
            {
                // A tone and bursts, so both measures move bins between bands.
                const float tone = 0.8f * std::sin(0.05f * float(block * n + i));
                // The noise is at full strength in one block out of five and at 2% in the others.
                // The tone is added to the first channel only, so the channels also differ.
                rig.driver.Input(0)[i] = rig.driver.Input(0)[i] * (block % 5 == 0 ? 1.0f : 0.02f) + tone;
            }
            const float* inputs[2] = {rig.driver.Input(0), rig.driver.Input(1)};
            rig.driver.RunBlockHere(n);
            for (int32_t b = 0; b < 3; ++b)
            {
                float* outs[2] = {bands[b][0].data(), bands[b][1].data()};
                reference.GetBands(b, inputs, outs, n);
            }
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < n; ++i)
                {
                    // The module's output must be the weighted sum of the reference bands, sample
                    // by sample and without an extra shift, as both have the same delay.
                    const float expected =
                        gains[0] * bands[0][ch][i] + gains[1] * bands[1][ch][i] + gains[2] * bands[2][ch][i];
                    ASSERT_NEAR(rig.driver.Output(ch)[i], expected, 2e-5f)
                        << type << " block " << block << " channel " << ch << " sample " << i;
                }
        }
    }
}

// Blocks until the crossover in force is the given kind (its build finishing on a worker).
bool RunUntilKind(MBRig& rig, int32_t kind, int32_t n, std::vector<float>* output = nullptr)
{
    // At least one block runs, even if the kind is already in force. The input is not refilled, so
    // the blocks repeat whatever the caller put there.
    for (const auto start = Clock::now(); InTime(start);)
    {
        rig.driver.RunBlockHere(n);
        if (output != nullptr)
            output->insert(output->end(), rig.driver.Output(0), rig.driver.Output(0) + n);
        // Both conditions are needed. When a limit moves, the kind is the same before and after,
        // and only the pending flag shows that the new build has been taken.
        if (rig.module.CrossoverType == kind && !rig.module.CrossoverReinitPending.load())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // This is reached when the time limit has passed. The callers turn it into a failed assertion.
    return false;
}

TEST(YAudioPluginMBTest, ASpectralLimitMoveIsTakenInPlaceAndANewResolutionIsBuiltAside)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    mb.SetType(kCrossoverSpectrum);
    const int32_t n = 128;
    // Twenty blocks of 128 are 2560 samples, more than the latency of 2048. By then the output
    // carries sound, which the energy check below needs.
    for (int32_t block = 0; block < 20; ++block)
    {
        rig.Fill(n, uint32_t(block + 1));
        rig.driver.RunBlockHere(n);
    }
    // The address tells whether the splitter was kept or replaced. It may be followed as long as
    // the module still uses this splitter.
    const YSpectralSplitter* before = mb.SpectralSplitters[0].get();
    // A moved limit: the running splitter takes the new threshold at the next block start.
    MBTestModule::Move(*mb.BandLimits[0], std::log10(2000.0));
    EXPECT_TRUE(mb.CrossoverReinitPending.load());
    rig.Fill(n, 99);
    rig.driver.RunBlockHere(n);
    EXPECT_FALSE(mb.CrossoverReinitPending.load());
    EXPECT_EQ(mb.SpectralSplitters[0].get(), before);
    // 2 kHz lies at 2/3 of the scale, so the new threshold is about -7 dB.
    const double x = (std::log10(2000.0) - std::log10(20.0)) / 3.0;
    EXPECT_NEAR(before->GetSettings().thresholds[0], 20.0 * std::log10(x * x), 1e-9);
    // A restarted splitter would first give silence for its latency. Energy in this very block
    // shows that the frames went on.
    double energy = 0.0;
    for (int32_t i = 0; i < n; ++i)
        energy += double(rig.driver.Output(0)[i]) * rig.driver.Output(0)[i];
    EXPECT_GT(energy, 1e-3) << "the frames went on without a gap";

    // A new resolution needs a new frame size: built aside, the old splitter plays meanwhile.
    const size_t reports = rig.driver.host.latencies.size();
    MBTestModule::Move(mb.CSSpectralResolution, 0.0);
    rig.driver.RunBlockHere(n);
    EXPECT_EQ(mb.SpectralSplitters[0].get(), before);
    EXPECT_EQ(mb.CrossoverLatency, 2048);
    // The kind does not change here, so the loop watches the latency: it stays at 2048 until the
    // smaller splitter is in use.
    for (const auto start = Clock::now(); InTime(start) && mb.CrossoverLatency == 2048;)
    {
        rig.driver.RunBlockHere(n);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_NE(mb.SpectralSplitters[0].get(), before);
    EXPECT_EQ(mb.CrossoverLatency, 512);
    EXPECT_EQ(mb.SpectralSplitters[0]->GetSettings().size, 512);
    // The latency is reported by the next GUI tick.
    rig.driver.Tick();
    // Comparing the count with the one from before shows that a new report was made, and that the
    // last entry is not an old one.
    ASSERT_GT(rig.driver.host.latencies.size(), reports);
    EXPECT_EQ(rig.driver.host.latencies.back(), 512);
}

TEST(YAudioPluginMBTest, AChosenKindPlaysTheOldCrossoverUntilTheNewOneIsSwappedIn)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    mb.SetType(kCrossoverAnalog);
    const int32_t n = 256;
    rig.Fill(n);
    rig.driver.RunBlockHere(n);
    // Linear-phase: the first block still splits with the Analog crossover (its all-pass sum,
    // not silence and not the latency's zeros).
    mb.ChooseType(kCrossoverLinearPhase);
    rig.Fill(n, 7);
    rig.driver.RunBlockHere(n);
    EXPECT_EQ(mb.CrossoverType, kCrossoverAnalog);
    EXPECT_GT(std::fabs(rig.driver.Output(0)[n - 1]), 1e-6f);
    std::vector<float> output;
    // The output of the blocks run while waiting is collected too. The vector is emptied before
    // the final comparison.
    ASSERT_TRUE(RunUntilKind(rig, kCrossoverLinearPhase, n, &output));
    EXPECT_EQ(mb.CrossoverLatency, 3072);
    // The FIR kinds need one state per channel, so a stereo module has two.
    EXPECT_EQ(mb.FIRStates.size(), 2u);
    rig.driver.Tick();
    ASSERT_FALSE(rig.driver.host.latencies.empty());
    EXPECT_EQ(rig.driver.host.latencies.back(), 3072);
    // Kinds that need no new memory are taken at the next block start.
    mb.ChooseType(kCrossoverLevel);
    rig.driver.RunBlockHere(n);
    EXPECT_EQ(mb.CrossoverType, kCrossoverLevel);
    EXPECT_EQ(mb.CrossoverLatency, 0);
    // The kind is swapped within a block, but the host hears of the new latency at a tick. Without
    // this call the last report would still be 3072.
    rig.driver.Tick();
    EXPECT_EQ(rig.driver.host.latencies.back(), 0);
    // A new Analog LP slope changes the FIR size: fresh states for the new layout.
    mb.ChooseType(kCrossoverAnalogLP, 6);
    ASSERT_TRUE(RunUntilKind(rig, kCrossoverAnalogLP, n));
    EXPECT_EQ(mb.CrossoverLatency, 6144);
    mb.ChooseType(kCrossoverAnalogLP, 3);
    // Both slopes belong to the same kind, so the latency is what tells the old filter from the
    // new: 6144 before the swap, 3072 after it.
    for (const auto start = Clock::now(); InTime(start) && mb.CrossoverLatency == 6144;)
    {
        rig.driver.RunBlockHere(n);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(mb.CrossoverLatency, 3072);
    // Settled: the new kind reconstructs the input delayed by its latency.
    output.clear();
    std::vector<float> input;
    // Thirty blocks are 7680 samples. The comparison starts at 6144, twice the latency, so that
    // leftovers of the swap are out of the signal, and still covers 1536 samples.
    for (int32_t block = 0; block < 30; ++block)
    {
        rig.Fill(n, uint32_t(block + 40));
        input.insert(input.end(), rig.driver.Input(0), rig.driver.Input(0) + n);
        rig.driver.RunBlockHere(n);
        output.insert(output.end(), rig.driver.Output(0), rig.driver.Output(0) + n);
    }
    for (size_t i = 6144; i < output.size(); ++i)
        ASSERT_NEAR(output[i], input[i - 3072], 2e-3) << i;
}

TEST(YAudioPluginMBTest, AnAttachedChildTellsItsParentWhenASwappedInKindMovedTheLatency)
{
    struct ChildModule : MBTestModule
    {
        // The state bits are not open to the test itself, so a derived class sets the one that
        // marks an attached child.
        void MarkAttached() { stateBitsA |= kAttachedChild; }
    };
    auto* created = new ChildModule();
    MBRig rig(created);
    MBTestModule& mb = rig.module;
    mb.SetType(kCrossoverAnalog);
    // The mark is set after the first set-up, so that the counted notices come from the change of
    // kind made below.
    created->MarkAttached();
    int32_t notices = 0;
    YEventSubscriber parent;
    // The handler gets a pointer to the counter, which must therefore exist for as long as the
    // subscription does.
    mb.SetupChangeRequested.Subscribe(&parent, [count = &notices](const YPluginEventPayload&) { ++*count; });
    rig.Fill(128);
    mb.ChooseType(kCrossoverHybrid);
    ASSERT_TRUE(RunUntilKind(rig, kCrossoverHybrid, 128));
    EXPECT_EQ(notices, 0) << "the audio thread only asks";
    // Control goes from the audio thread to the GUI tick: the block leaves a request, and the tick
    // sends the notice and the latency report.
    rig.driver.Tick();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(rig.driver.host.latencies.back(), 3072);
    // A change that keeps the latency says nothing.
    MBTestModule::Move(*mb.BandLimits[0], 2.5);
    ASSERT_TRUE(RunUntilKind(rig, kCrossoverHybrid, 128));
    rig.driver.Tick();
    EXPECT_EQ(notices, 1);
    // The subscription ends while the counter is still there. The module is declared earlier and
    // so outlives both the counter and the subscriber.
    parent.UnsubscribeAll();
}

TEST(YAudioPluginMBTest, KindAndBandCountChangesNeitherAllocateNorWaitOnTheAudioThread)
{
    MBRig rig(new MBTestModule(0x68, 0x41 | YAudioPluginMB::BandLatencyCompensation, 4));
    MBTestModule& mb = rig.module;
    mb.Band(1).latency = 30;
    // Band 1 got its latency just before. This set-up prepares the compensation lines for it, so
    // the blocks below need no memory for them.
    mb.Setup();
    const int32_t kinds[][2] = {
        {kCrossoverLinearPhase, 3}, {kCrossoverSpectrum, 3}, {kCrossoverLevel, 3},  {kCrossoverAnalogLP, 5},
        {kCrossoverTonalTransient, 3}, {kCrossoverPanorama, 3}, {kCrossoverHybrid, 3}, {kCrossoverAnalog, 2},
        {kCrossoverSerial, 3},      {kCrossoverSpectrum, 3}, {kCrossoverAnalog, 7},
    };
    std::vector<int32_t> sizes;
    // The sizes run over 1 to 512 in an uneven order, so block borders fall at changing places in
    // the crossovers' frames.
    for (int32_t i = 0; i < 60; ++i)
        sizes.push_back(1 + (i * 53) % 512);
    rig.Fill(512);
    for (const auto& kind : kinds)
    {
        mb.ChooseType(kind[0], kind[1]);
        // This repeats the module's own fallback: Analog LP with a mode below 2 runs as Analog,
        // and waiting for the chosen kind would then not end before the time limit.
        const int32_t effective = kind[0] == kCrossoverAnalogLP && kind[1] < 2 ? kCrossoverAnalog : kind[0];
        bool swapped = false;
        for (const auto start = Clock::now(); InTime(start) && !swapped;)
        {
            // Limits are moved in blocks 5, 25 and 45 of a run, so moves also arrive while a new
            // kind is still being built. The loop repeats the run until that kind is in force.
            rig.driver.RunBlocks(sizes, 0, [&](int32_t block, HostDriver&) {
                if (block % 20 == 5)
                    MBTestModule::Move(*mb.BandLimits[0], 2.2 + 0.01 * (block % 7));
            });
            // An assertion stops the test at the first block that allocated or waited, with the
            // kind in the message.
            ASSERT_TRUE(rig.driver.realtimeClean) << kind[0] << ": " << rig.driver.realtimeReport;
            for (int32_t i = 0; i < sizes.back(); ++i)
                ASSERT_TRUE(std::isfinite(rig.driver.Output(0)[i]));
            swapped = mb.CrossoverType == effective;
            if (!swapped)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(swapped) << kind[0];
        rig.driver.Tick();
    }

    // Band counts changed by the set-up on another thread while the audio thread runs: the
    // audio thread passes through for a set-up and never waits or allocates.
    for (const int32_t type : {kCrossoverLinearPhase, kCrossoverSpectrum, kCrossoverAnalog})
    {
        mb.SetType(type);
        std::atomic<bool> done{false};
        std::thread editor([&] {
            // The counts go up and down and pass through 1, where no crossover is needed. The last
            // is 3, which is checked after the join.
            for (const int32_t count : {2, 5, 1, 6, 3})
            {
                {
                    // A change of the layout needs both locks, the processing lock first. The
                    // inner braces release them before the sleep, so that blocks can be processed
                    // between two changes.
                    YScopedLock processing(mb.GetProcessingLock());
                    YScopedLock parameters(mb.GetParameterLock());
                    mb.SetBands(count);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            done.store(true);
        });
        std::vector<int32_t> many;
        for (int32_t i = 0; i < 400; ++i)
            many.push_back(1 + (i * 97) % 512);
        while (!done.load())
        {
            rig.driver.RunBlocks(many, 0);
            EXPECT_TRUE(rig.driver.realtimeClean) << type << ": " << rig.driver.realtimeReport;
        }
        // The thread must have ended before the band count is read and the last block is run, or a
        // set-up could still be under way.
        editor.join();
        EXPECT_EQ(mb.BandCount, 3);
        rig.driver.RunBlockHere(512);
        for (int32_t i = 0; i < 512; ++i)
            ASSERT_TRUE(std::isfinite(rig.driver.Output(1)[i]));
    }
}

TEST(YAudioPluginMBTest, MuteBypassAndSerialChains)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    mb.SetType(kCrossoverParallel);
    for (int32_t i = 0; i < 3; ++i)
        mb.Band(i).gain = 2.0f;
    const int32_t n = 64;
    rig.Fill(n);
    // A muted band still runs but adds nothing.
    mb.BandMutes[1]->Write(true);
    // The count is taken before the block, as the band has already run an unknown number of times
    // by then.
    const int64_t before = mb.Band(1).blocks;
    rig.driver.RunBlockHere(n);
    EXPECT_GT(mb.Band(1).blocks, before);
    // With a gain of 2 per band, three bands would give 6 times the input. The muted one is
    // missing, so 2 + 2 = 4.
    EXPECT_NEAR(rig.driver.Output(0)[5], 4.0f * rig.driver.Input(0)[5], 1e-5);
    // A bypassed band does not run and passes its band signal.
    mb.BandBypasses[2]->Write(true);
    const int64_t bypassedBefore = mb.Band(2).blocks;
    rig.driver.RunBlockHere(n);
    EXPECT_EQ(mb.Band(2).blocks, bypassedBefore);
    // The bypassed band adds its input without the gain, and band 1 is still muted, so the sum is
    // 2 + 0 + 1 = 3.
    EXPECT_NEAR(rig.driver.Output(0)[5], 3.0f * rig.driver.Input(0)[5], 1e-5);
    // Everything muted: silence.
    mb.BandMutes[0]->Write(true);
    mb.BandMutes[2]->Write(true);
    rig.driver.RunBlockHere(n);
    for (int32_t i = 0; i < n; ++i)
        ASSERT_EQ(rig.driver.Output(1)[i], 0.0f);

    // Serial: each band takes the previous band's output; a bypassed band passes it on.
    for (int32_t i = 0; i < 3; ++i)
    {
        mb.BandMutes[size_t(i)]->Write(false);
        mb.BandBypasses[size_t(i)]->Write(false);
    }
    mb.SetType(kCrossoverSerial);
    rig.driver.RunBlockHere(n);
    // In series the gains multiply, 2 x 2 x 2 = 8. With the first band bypassed its signal goes on
    // unchanged and 2 x 2 = 4 is left.
    EXPECT_NEAR(rig.driver.Output(0)[9], 8.0f * rig.driver.Input(0)[9], 1e-5);
    mb.BandBypasses[0]->Write(true);
    rig.driver.RunBlockHere(n);
    EXPECT_NEAR(rig.driver.Output(0)[9], 4.0f * rig.driver.Input(0)[9], 1e-5);
}

TEST(YAudioPluginMBTest, GainsRampOverOneBlockAndTemporaryGainCancels)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    mb.ResetBandLayout(1, false);
    mb.SetType(kCrossoverParallel);
    const int32_t n = 128;
    // With a constant input of 1 the output shows the gain factor itself, sample by sample.
    for (int32_t i = 0; i < n; ++i)
        rig.driver.Input(0)[i] = rig.driver.Input(1)[i] = 1.0f;
    // This block settles the factor at 1. The ramp checked next starts from the factor of the
    // block before it.
    rig.driver.RunBlockHere(n);
    // A band gain of 6 dB ramps over the next block from the old factor, then holds.
    mb.BandGains[0]->property.Write(6.0);
    mb.BandGains[0]->ApplyNormalizedValue(mb.BandGains[0]->GetNormalizedValue());
    rig.driver.RunBlockHere(n);
    const float target = float(std::pow(10.0, 6.0 / 20.0));
    EXPECT_NEAR(rig.driver.Output(0)[0], 1.0f, 1e-6);
    // 6 dB is a factor of about 1.995. The last of 128 samples stands at 127/128 of the way, about
    // 1.988, and the target is reached with the first sample of the next block.
    EXPECT_NEAR(rig.driver.Output(0)[n - 1], 1.0f + (target - 1.0f) * (n - 1) / n, 1e-4);
    rig.driver.RunBlockHere(n);
    EXPECT_NEAR(rig.driver.Output(0)[0], target, 1e-5);
    EXPECT_NEAR(rig.driver.Output(0)[n - 1], target, 1e-5);
    // Wet 0: the band gain has no effect.
    mb.DryWet0 = true;
    rig.driver.RunBlockHere(n);
    // Sample 7 is already at 1, although the factor before was 1.995. The switch takes the band
    // gain out of the path at once.
    EXPECT_NEAR(rig.driver.Output(0)[7], 1.0f, 1e-6);
    mb.DryWet0 = false;
    mb.BandGains[0]->property.Write(0.0);
    mb.BandGains[0]->SyncAppliedValue();

    // A temporary gain with full reversal leaves the level unchanged.
    auto* temp = new MBTestModule(0x68 | YAudioPluginMB::TempGainParameter);
    MBRig second(temp);
    temp->ResetBandLayout(1, false);
    temp->SetType(kCrossoverParallel);
    // The temporary gain of 6 dB alone would lift 0.5 to about 1. The check expects 0.5, so the
    // reversal behind the bands has to take the same amount off again.
    temp->TempGain.property.Write(6.0);
    temp->TempGain.SyncAppliedValue();
    for (int32_t i = 0; i < n; ++i)
        second.driver.Input(0)[i] = second.driver.Input(1)[i] = 0.5f;
    second.driver.RunBlockHere(n);
    EXPECT_NEAR(second.driver.Output(0)[3], 0.5f, 1e-6);
}

TEST(YAudioPluginMBTest, PanoramaMovesOneSideIntoTheOther)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    mb.ResetBandLayout(1, false);
    mb.SetType(kCrossoverParallel);
    mb.BandPans[0]->property.Write(1.0);
    mb.BandPans[0]->SyncAppliedValue();
    const int32_t n = 32;
    rig.Fill(n);
    rig.driver.RunBlockHere(n);
    for (int32_t i = 0; i < n; ++i)
    {
        ASSERT_EQ(rig.driver.Output(0)[i], 0.0f);
        // The left channel is added to the right at full strength, without any lowering for the
        // sum. Both inputs stay within 0.5, so the sum stays within 1.
        ASSERT_NEAR(rig.driver.Output(1)[i], rig.driver.Input(0)[i] + rig.driver.Input(1)[i], 1e-6);
    }
}

TEST(YAudioPluginMBTest, LatencyCompensationAlignsBandsAndDelaysTheirDry)
{
    struct Case
    {
        uint8_t options1;
        int32_t latencies[3];
        bool bypassLongest;
        bool alignActive;
        bool dryActive;
        int32_t align[3];
        int32_t dry[3];
    };
    const uint8_t dryWet = 0x68;
    const uint8_t plain = 0x60;
    // A band is aligned by the longest latency minus its own: 0, 100 and 30 give 100, 0 and 70.
    // Its dry signal waits for the band's own latency. Equal latencies need no alignment, and
    // without the dry/wet option there is no dry delay. In the last case the band with 100 is
    // bypassed and counts as 0, so the longest is 30.
    const Case cases[] = {
        {dryWet, {0, 100, 30}, false, true, true, {100, 0, 70}, {0, 100, 30}},
        {plain, {0, 100, 30}, false, true, false, {100, 0, 70}, {}},
        {dryWet, {64, 64, 64}, false, false, true, {}, {64, 64, 64}},
        {dryWet, {0, 0, 0}, false, false, false, {}, {}},
        {dryWet, {0, 100, 30}, true, true, true, {30, 30, 0}, {0, 0, 30}},
    };
    for (const Case& c : cases)
    {
        MBRig rig(new MBTestModule(c.options1, 0x41 | YAudioPluginMB::BandLatencyCompensation));
        MBTestModule& mb = rig.module;
        for (int32_t i = 0; i < 3; ++i)
            mb.Band(i).latency = c.latencies[i];
        // The set-up comes after the latencies, as it gives the delay lines their room.
        mb.Setup();
        // The bypass is switched after the set-up, so the next block itself has to work out the
        // shorter delays.
        if (c.bypassLongest)
            mb.BandBypasses[1]->Write(true);
        rig.Fill(64);
        rig.driver.RunBlockHere(64);
        EXPECT_EQ(mb.BandAlignActive, c.alignActive);
        EXPECT_EQ(mb.BandDryActive, c.dryActive);
        for (int32_t b = 0; b < 3; ++b)
        {
            // The lengths are compared only where the delays are in use. The empty lists in the
            // table stand for cases without a check.
            if (c.alignActive)
            {
                EXPECT_EQ(mb.BandAlignDelays[size_t(b)][0].GetRequestedLength(), c.align[b]) << b;
            }
            if (c.dryActive)
            {
                EXPECT_EQ(mb.BandDryDelays[size_t(b)][1].GetRequestedLength(), c.dry[b]) << b;
            }
        }
    }
}

TEST(YAudioPluginMBTest, BandsHearTheirOwnMIDIChannelAndTheChannelsAboveSix)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    mb.SetBands(6);
    for (int32_t b = 0; b < 6; ++b)
    {
        // Channels count from zero. Band 0 hears channel 0 and the channels 6 to 15, which makes
        // the lower sixteen bits of its mask 0xFFC1.
        const uint32_t mask = mb.Band(b).GetMIDIProcessor().channelMask;
        for (int32_t channel = 0; channel < 16; ++channel)
            EXPECT_EQ((mask >> channel) & 1u, uint32_t(channel == b || channel >= 6)) << b << " " << channel;
    }
    mb.SetBands(1);
    // With a single band there is nobody to share the channels with, so the mask is fully open.
    EXPECT_EQ(mb.Band(0).GetMIDIProcessor().channelMask, 0xFFFFFFFFu);
}

TEST(YAudioPluginMBTest, CrossoverPointsStayBelowHalfTheRate)
{
    auto* created = new MBTestModule();
    MBRig rig(created);
    // Half of this rate is 16 kHz. The limit is then put to the top of its range, so the design
    // has to keep the point below that border or the filter cannot be computed.
    rig.driver.Configure(32000.0, 2, 512);
    MBTestModule& mb = rig.module;
    mb.ResetBandLayout(2, false);
    mb.BandLimits[0]->property.Write(YBandLimitProperty::kMaximum);
    mb.BandLimits[0]->SyncAppliedValue();
    mb.SetType(kCrossoverAnalog, 7);
    const int32_t n = 512;
    for (int32_t block = 0; block < 8; ++block)
    {
        rig.Fill(n, uint32_t(block + 3));
        rig.driver.RunBlockHere(n);
        // The input stays within 0.5, so 4 is eight times its peak. An unstable filter would pass
        // that within the eight blocks or stop being finite.
        for (int32_t i = 0; i < n; ++i)
            ASSERT_TRUE(std::isfinite(rig.driver.Output(0)[i]) && std::fabs(rig.driver.Output(0)[i]) < 4.0f);
    }
}

TEST(YAudioPluginMBTest, BlocksAndLimitMovesRunWithoutAllocatingOrWaiting)
{
    for (int32_t type : {kCrossoverAnalog, kCrossoverLevel, kCrossoverPanorama, kCrossoverSerial, kCrossoverLinearPhase,
                         kCrossoverAnalogLP, kCrossoverSpectrum, kCrossoverTonalTransient})
    {
        MBRig rig(new MBTestModule(0x68 | YAudioPluginMB::InputGainParameter,
                                   0x41 | YAudioPluginMB::BandLatencyCompensation, 6));
        MBTestModule& mb = rig.module;
        // The latency is set before SetType, so its set-up already makes room for the
        // compensation.
        mb.Band(2).latency = 40;
        mb.SetType(type);
        std::vector<int32_t> sizes;
        // Every seventh block has the full size and the others vary between 1 and 512 samples.
        for (int32_t i = 0; i < 1000; ++i)
            sizes.push_back(i % 7 == 0 ? 512 : 1 + (i * 37) % 512);
        rig.Fill(512);
        rig.driver.RunBlocks(sizes, 2, [&](int32_t block, HostDriver&) {
            // This happens in blocks 10, 60, 110 and so on. The limit then alternates between 2.51
            // and 2.56, so each time there is a real change to design.
            if (block % 50 == 10)
            {
                // A moved limit rebuilds the crossover at the next block start.
                YBandLimitParameter& limit = *mb.BandLimits[1];
                limit.property.Write(2.5 + 0.001 * (block % 100));
                limit.SyncAppliedValue();
                // SyncAppliedValue brings the value up to date without the handling of a host
                // change, so the test raises the flag for the rebuild by hand.
                mb.CrossoverReinitPending.store(true);
                mb.BandGains[0]->property.Write(double(block % 7));
                mb.BandGains[0]->SyncAppliedValue();
                mb.DryWet.property.Write(0.5 + 0.001 * (block % 13));
                mb.DryWet.ApplyNormalizedValue(mb.DryWet.GetNormalizedValue());
            }
        });
        EXPECT_TRUE(rig.driver.realtimeClean) << type << ": " << rig.driver.realtimeReport;
        for (int32_t i = 0; i < sizes.back(); ++i)
            ASSERT_TRUE(std::isfinite(rig.driver.Output(0)[i]));
    }
}

// A band whose latency grows while audio runs, without a set-up: the blocks neither allocate nor
// wait (the compensation lines keep their length), and once the GUI thread's latency check has
// made room the next block aligns the bands to the new latency.
TEST(YAudioPluginMBTest, ABandLatencyGrowingWithoutASetupAllocatesNothingOnTheAudioThread)
{
    MBRig rig(new MBTestModule(0x68, 0x41 | YAudioPluginMB::BandLatencyCompensation, 3));
    MBTestModule& mb = rig.module;
    mb.Band(1).latency = 40;
    // This set-up makes room for a latency of 40. The later jump to 3000 does not fit, and a new
    // line would need an allocation.
    mb.Setup();
    rig.Fill(512);
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(512);
    rig.driver.RunBlocks(sizes, 2, [&](int32_t block, HostDriver&) {
        // The change comes in the middle of the run and without any call to the module, as when a
        // band changes its latency by itself.
        if (block == 100)
            mb.Band(1).latency = 3000;
    });
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    // Band 0 has no latency and waits for band 1. Its delay stays at the old 40 until more room
    // has been made.
    EXPECT_EQ(mb.BandAlignDelays[0][0].GetRequestedLength(), 40);

    // The GUI thread serves the latency check, which makes room; the next block takes it.
    EXPECT_TRUE(mb.ServeLatencyCheck());
    rig.driver.RunBlockHere(64);
    EXPECT_EQ(mb.BandAlignDelays[0][0].GetRequestedLength(), 3000);
    // Band 1 is the slowest, so its dry signal waits for the full 3000 samples, just as band 0
    // does for its alignment.
    EXPECT_EQ(mb.BandDryDelays[1][0].GetRequestedLength(), 3000);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_TRUE(std::isfinite(rig.driver.Output(0)[i]));
}

// A settings element with the given attributes.
struct Attribute
{
    const char* key;
    YVariant value;
};
std::unique_ptr<YXMLNode> Document(std::initializer_list<Attribute> attributes)
{
    auto document = std::make_unique<YXMLNode>(YString("state"));
    for (const Attribute& attribute : attributes)
        document->SetAttribute(YHashedName(YString(attribute.key)), attribute.value);
    return document;
}

void Load(YAudioPlugin& plugin, YXMLNode& document)
{
    // Flags of 0 mean loading. The element is not const, because loading may rewrite old values in
    // it.
    YStoreContext context(0, &document);
    StoreLock(plugin, context);
}

TEST(YAudioPluginMBTest, OlderAndDamagedStoredFormsLoadAsTheirNearestMeaning)
{
    struct Case
    {
        std::vector<Attribute> attributes;
        int32_t type;
        int32_t mode;
        int32_t bands;
    };
    const YVariant on(int8_t(1));
    // When two old flags are set together, the disabled crossover wins over the level kind, and
    // the fixed-Q flag turns linear-phase into Hybrid. Names match without regard to case, but a
    // trailing space makes one unknown. An unknown kind or slope gives Analog or mode 3. Band
    // counts are limited to 1 up to 6, and text that is no number gives 1.
    const std::vector<Case> cases = {
        {{{"LinearPhaseCrossover", on}, {"LinearPhaseCrossoverFixedQ", on}}, kCrossoverHybrid, 3, 1},
        {{{"LinearPhaseCrossover", on}}, kCrossoverLinearPhase, 3, 1},
        {{{"CrossoverDisabled", on}, {"CrossoverLevel", on}}, kCrossoverParallel, 3, 1},
        {{{"CrossoverLevel", on}}, kCrossoverLevel, 3, 1},
        {{}, kCrossoverAnalog, 3, 1},
        {{{"CrossoverType", YVariant(YString("DISABLED"))}}, kCrossoverParallel, 3, 1},
        {{{"CrossoverType", YVariant(YString("analog lp"))}}, kCrossoverAnalogLP, 3, 1},
        {{{"CrossoverType", YVariant(YString("Parallel "))}}, kCrossoverAnalog, 3, 1},
        {{{"CrossoverMode", YVariant(YString(""))}}, kCrossoverAnalog, 3, 1},
        {{{"CrossoverMode", YVariant(YString("97dB/oct"))}}, kCrossoverAnalog, 3, 1},
        {{{"CrossoverMode", YVariant(YString("12DB/OCT"))}}, kCrossoverAnalog, 2, 1},
        {{{"BandCount", YVariant(int32_t(0))}}, kCrossoverAnalog, 3, 1},
        {{{"BandCount", YVariant(int32_t(-4))}}, kCrossoverAnalog, 3, 1},
        {{{"BandCount", YVariant(int32_t(99))}}, kCrossoverAnalog, 3, 6},
        {{{"BandCount", YVariant(YString("many"))}}, kCrossoverAnalog, 3, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        MBRig rig;
        MBTestModule& mb = rig.module;
        // The element is built by hand here, as the helper takes an initializer list and the
        // attributes of a case are held in a vector.
        auto document = std::make_unique<YXMLNode>(YString("state"));
        for (const Attribute& attribute : cases[i].attributes)
            document->SetAttribute(YHashedName(YString(attribute.key)), attribute.value);
        // Every band child present, so the band count stays as stored.
        for (int32_t band = 0; band < 6; ++band)
            document->GetOrAddSubItem(YString("band") + YString::FromInteger(band, 10, 0, ' '));
        Load(mb, *document);
        EXPECT_EQ(mb.CrossoverTypeParameter.property.Get(), cases[i].type) << i;
        EXPECT_EQ(mb.CrossoverModeParameter.property.Get(), cases[i].mode) << i;
        // Without a stored count the result is 1, although a new module starts with 3 bands.
        // Loading does not leave the old count in place.
        EXPECT_EQ(mb.BandCount, cases[i].bands) << i;
    }
    // "Disabled" is rewritten in the loaded element.
    MBRig rig;
    auto document = Document({{"CrossoverType", YVariant(YString("Disabled"))}});
    Load(rig.module, *document);
    // The new name is found in the element itself, so code that reads the element after the load
    // sees "Parallel".
    EXPECT_EQ(Text(document->GetAttributeString(YHashedName(YString("CrossoverType")), YString())), "Parallel");
    // Without "band0" the element is a single band's.
    auto single = Document({{"BandCount", YVariant(int32_t(4))}});
    Load(rig.module, *single);
    // The stored count of 4 is overruled, because none of the band children is there.
    EXPECT_EQ(rig.module.BandCount, 1);
}

TEST(YAudioPluginMBTest, StoredSettingsLoadBackAndDefaultsAreNotWritten)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    // One band is what a missing count means on loading, so this count need not be written. The
    // module's own start value of 3 would be.
    mb.ResetBandLayout(1, false);
    mb.DryWetAffectsInputGain = false;
    YXMLNode plain(YString("state"));
    {
        // The context lives in its own block, so the storing is finished before the attributes are
        // read.
        YStoreContext context(YStoreContext::kStoring, &plain);
        StoreLock(mb, context);
    }
    EXPECT_EQ(Text(plain.GetAttributeString(YHashedName(YString("CrossoverMode")), YString())), "24dB/oct");
    EXPECT_EQ(Text(plain.GetAttributeString(YHashedName(YString("CrossoverType")), YString())), "Analog");
    for (const char* absent : {"BandCount", "DryWetAffectsInputGain", "DryWetAffectsInputPan", "FilterSideChain",
                               "CollapsedBandEditor", "CollapsedMultiBandMeters", "Gain0", "Pan0", "Mute0", "DryWet"})
        EXPECT_FALSE(plain.HasAttribute(YHashedName(YString(absent)))) << absent;
    // The link switch and the crossover's kind and slope are written even when unchanged, unlike
    // the settings in the list above.
    EXPECT_TRUE(plain.HasAttribute(YHashedName(YString("Link"))));
    EXPECT_NE(plain.FindSubItem(YString("CrossoverAnalyzer2")), nullptr);
    EXPECT_NE(plain.FindSubItem(YString("band0")), nullptr);

    // From here on settings are moved away from their defaults, for different bands, so a value
    // loaded into the wrong band would show.
    mb.ResetBandLayout(4, false);
    mb.CrossoverTypeParameter.property.Write(kCrossoverMidSide);
    mb.CrossoverModeParameter.property.Write(6);
    mb.BandGains[3]->property.Write(-7.5);
    mb.BandPans[1]->property.Write(0.25);
    mb.BandMutes[2]->Write(true);
    mb.BandLimits[2]->property.Write(3.5);
    mb.DryWet.property.Write(0.4);
    mb.FilterSideChain = false;
    mb.DryWet100 = true;
    mb.Band(3).gain = 0.5f;
    YXMLNode stored(YString("state"));
    {
        YStoreContext context(YStoreContext::kStoring, &stored);
        StoreLock(mb, context);
    }
    MBRig second;
    MBTestModule& loaded = second.module;
    // A second module with fresh values is loaded. Checking the first one again would not tell
    // loaded values from those it still had.
    Load(loaded, stored);
    EXPECT_EQ(loaded.BandCount, 4);
    EXPECT_EQ(loaded.CrossoverTypeParameter.property.Get(), kCrossoverMidSide);
    EXPECT_EQ(loaded.CrossoverModeParameter.property.Get(), 6);
    EXPECT_DOUBLE_EQ(loaded.BandGains[3]->property.Get(), -7.5);
    EXPECT_DOUBLE_EQ(loaded.BandPans[1]->property.Get(), 0.25);
    EXPECT_TRUE(loaded.BandMutes[2]->IsOn());
    EXPECT_DOUBLE_EQ(loaded.BandLimits[2]->property.Get(), 3.5);
    EXPECT_DOUBLE_EQ(loaded.DryWet.property.Get(), 0.4);
    EXPECT_FALSE(loaded.FilterSideChain);
    EXPECT_TRUE(loaded.DryWet100);
    // No set-up is called here, so loading itself has to put the stored kind in force and not just
    // write the parameter.
    EXPECT_EQ(loaded.CrossoverType, kCrossoverMidSide);
}

TEST(YAudioPluginMBTest, ABandThatFailsToLoadAndTheBandsAfterItStartFromFreshBandSettings)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    mb.ResetBandLayout(3, false);
    // Band plug-ins with a stored change each.
    for (int32_t b = 0; b < 3; ++b)
        mb.Band(b).drive.property.Write(0.9);
    YXMLNode stored(YString("state"));
    {
        YStoreContext context(YStoreContext::kStoring, &stored);
        StoreLock(mb, context);
    }
    // Three values tell the outcomes apart: 0.9 was loaded, 0.2 was left as it was, and 0.5 is a
    // fresh band.
    for (int32_t b = 0; b < 3; ++b)
        mb.Band(b).drive.property.Write(0.2);
    mb.Band(1).failLoad = true;
    // The switch is changed in the stored element, not in the module. Finding it on later shows
    // that the module's own settings load although a band fails.
    stored.SetAttribute(YHashedName(YString("Link")), YVariant(int8_t(1)));
    Load(mb, stored);
    EXPECT_DOUBLE_EQ(mb.Band(0).drive.property.Get(), 0.9);
    EXPECT_DOUBLE_EQ(mb.Band(1).drive.property.Get(), 0.5);
    // The third band has valid stored settings, yet it starts fresh too: the loading of bands
    // stops at the first failure.
    EXPECT_DOUBLE_EQ(mb.Band(2).drive.property.Get(), 0.5);
    EXPECT_TRUE(mb.Link);
    const std::string notice = Text(mb.GetSharedRecord().loadMessage);
    // The message counts bands from one, so the failed band with index 1 is "Band 2". The text of
    // the exception must be part of it.
    EXPECT_NE(notice.find("Band 2"), std::string::npos) << notice;
    EXPECT_NE(notice.find("band settings damaged"), std::string::npos) << notice;
    EXPECT_EQ(mb.BandCount, 3);
}

// An editor window that is shown and holds the keys the test sets.
class KeyWindow final : public YPluginEditorWindow
{
public:
    // The linking reads the keys of a shown window, so the window has to say that it is shown. The
    // other overrides do nothing, as there is no real window behind it.
    bool IsShown() const override { return true; }
    void Repaint() override {}
    void Relayout() override {}
    void RecomputeSizes() override {}
    void SetRedraw(bool) override {}
    int32_t GetKeyState() const override { return keys; }
    int32_t keys = 0;
};

TEST(YAudioPluginMBTest, TableListsEveryBandInAFixedOrderAndLaterBandsAreInactive)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    std::vector<std::string> names;
    for (int32_t i = 0; i < mb.GetParameterCount(); ++i)
        names.emplace_back(mb.GetRecord(i).name);
    const auto position = [&](const std::string& name) {
        const auto found = std::find(names.begin(), names.end(), name);
        // A missing name gives -1, which the loop below rejects before it compares places.
        // Otherwise a missing name could pass as one that comes early.
        return found == names.end() ? -1 : int32_t(found - names.begin());
    };
    // Just the first and last of a group are listed. Their order shows that groups follow each
    // other whole, with the bands' own parameters after the module's.
    const std::vector<std::string> order = {
        "Dry/Wet", "Output gain", "Crossover type", "Crossover analog mode", "Level crossover slope",
        "Crossover spectral resolution", "Band gain 1", "Band gain 6", "Band limit 1", "Band limit 5",
        "Band panorama 1", "Band panorama 6", "Band 1 - Drive", "Band 6 - Drive",
    };
    for (size_t i = 0; i < order.size(); ++i)
    {
        ASSERT_GE(position(order[i]), 0) << order[i];
        if (i > 0)
        {
            EXPECT_GT(position(order[i]), position(order[i - 1])) << order[i];
        }
    }
    // Three bands in use: band plug-in 3 is active, 4 is not; the band gain of band 5 is.
    EXPECT_EQ(mb.BandCount, 3);
    EXPECT_TRUE(mb.IsParameterActive(position("Band 3 - Drive")));
    EXPECT_FALSE(mb.IsParameterActive(position("Band 4 - Drive")));
    // The gains belong to the module, so they stay active for bands out of use. The parameters
    // inside a band plug-in follow the band count.
    EXPECT_TRUE(mb.IsParameterActive(position("Band gain 5")));
    EXPECT_TRUE(mb.IsParameterActive(position("Dry/Wet")));
    // Mutes and bypasses are never automatable: the host's indices put them after the automatable
    // ones.
    for (const char* name : {"Band mute 1", "Band bypass 1", "Band mute 6", "Band bypass 6"})
        EXPECT_GT(position(name), position("Band 6 - Drive")) << name;

    MBRig fixed(new MBTestModule(YAudioPluginMB::FixedBandLayout));
    // Searching backwards from position 0 finds the word only at the very start of the name, so 0
    // would mean that a name begins with "Band". In the fixed layout none may.
    for (int32_t i = 0; i < fixed.module.GetParameterCount(); ++i)
        EXPECT_NE(std::string(fixed.module.GetRecord(i).name).rfind("Band", 0), 0u) << fixed.module.GetRecord(i).name;
}

TEST(YAudioPluginMBTest, LinkedBandsFollowAChangeOnce)
{
    MBRig rig;
    MBTestModule& mb = rig.module;
    const int32_t row = mb.FindParameter(YString("Band 2 - Drive"));
    ASSERT_GE(row, 0);
    // Four bands are read although three are in use. The fourth shows whether a change went too
    // far.
    const auto drives = [&] {
        return std::vector<double>{mb.Band(0).drive.property.Get(), mb.Band(1).drive.property.Get(),
                                   mb.Band(2).drive.property.Get(), mb.Band(3).drive.property.Get()};
    };
    // Off, no editor: nothing follows.
    mb.Band(1).drive.SetNormalizedValue(0.9);
    // The value is set first and reported afterwards, as linking starts from the report. The range
    // is 0 to 1, so the normalized value equals the plain one.
    mb.NotifyParameterChanged(row, 0.9);
    EXPECT_EQ(drives(), (std::vector<double>{0.5, 0.9, 0.5, 0.5}));
    // Linked: the other active bands follow, band 4 (inactive) does not.
    mb.Link = true;
    mb.Band(1).drive.SetNormalizedValue(0.2);
    mb.NotifyParameterChanged(row, 0.2);
    EXPECT_EQ(drives(), (std::vector<double>{0.2, 0.2, 0.2, 0.5}));
    // The guard is raised while the other bands are set, and it has to be back at zero. If it
    // stayed up, the next change would not be passed on.
    EXPECT_EQ(mb.LinkGuard.load(), 0);
    // Off again, Alt held in a shown editor: linked; Alt released: not.
    mb.Link = false;
    // The module gets the window by raw pointer, and the test goes on changing its keys. The
    // window is therefore not used any more after the module has been given a null window.
    auto* window = new KeyWindow();
    mb.SetEditorWindow(window);
    window->keys = YAudioPluginMB::kAltKey;
    mb.Band(1).drive.SetNormalizedValue(0.7);
    mb.NotifyParameterChanged(row, 0.7);
    EXPECT_EQ(drives(), (std::vector<double>{0.7, 0.7, 0.7, 0.5}));
    window->keys = 0;
    mb.Band(1).drive.SetNormalizedValue(0.1);
    // The other bands keep 0.7 from the step before, so the key is looked at anew for each change.
    mb.NotifyParameterChanged(row, 0.1);
    EXPECT_EQ(drives(), (std::vector<double>{0.7, 0.1, 0.7, 0.5}));
    mb.SetEditorWindow(nullptr);
    // One band: nothing to link.
    mb.Link = true;
    mb.SetBands(1);
    mb.Band(0).drive.SetNormalizedValue(0.3);
    mb.NotifyParameterChanged(mb.FindParameter(YString("Band 1 - Drive")), 0.3);
    // The second band still has the 0.1 of the earlier step. The link is on, but a band out of use
    // is not changed.
    EXPECT_DOUBLE_EQ(mb.Band(1).drive.property.Get(), 0.1);
}

} // namespace
} // namespace audio_plugin_mb_test
} // namespace corvale::test

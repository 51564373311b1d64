#include "eq/YIntegratedEqualizer.h"

#include "dsp/kernels/YVectorKernels.h"
#include "eq/YBandFilterDesign.h"
#include "eq/YBandParameter.h"
#include "eq/YBandStage.h"
#include "core/threads/YCriticalSection.h"
#include "module/YGuiTimer.h"
#include "module/YTaskScheduler.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace corvale
{
namespace dynamic_band_processing_test
{
namespace
{

constexpr double kRate = 48000.0;

// A dynamic equalizer of 5 bands, all off but band 0, whose detector follows its input at once:
// no averaging, no hold, instant attack and release, "Entire spectrum", "Linear" without a
// threshold. Its current gain is then the band gain plus depth x sqrt(linked detector power).
struct InstantEqualizer
{
    explicit InstantEqualizer(int32_t channelCount) : channels(channelCount)
    {
        equalizer.bandCount = 5;
        equalizer.SetBandCount(false);
        for (YEqualizerBand* band : equalizer.bands.Bands)
            band->Enabled = false;
        YEqualizerBand& band = Band();
        band.Enabled = true;
        band.type = kDynamicPeak;
        band.X = 3.0;
        YBandDynamics& d = band.Dynamics;
        d.Depth = 10.0;
        d.Attack = 1e-9;
        d.Release = 1e-9;
        d.RMSLength = 0.0;
        d.PeakHold = 0.0;
        d.Mode = kDetectorEntireSpectrum;
        d.Shape = kDynamicsShapeLinear;
        equalizer.Setup(channels, kRate);
        buffers.assign(channels, std::vector<float>(1024, 0.0f));
    }

    YEqualizerBand& Band(int32_t i = 0) { return *equalizer.bands[i]; }
    void Rebuild()
    {
        for (YEqualizerBand* band : equalizer.bands.Bands)
            band->SyncApplied();
        equalizer.Process();
    }
    // One block of a constant per channel, processed in place.
    void RunConstant(const std::vector<float>& levels, int32_t count = 64)
    {
        std::vector<float*> pointers;
        for (int32_t c = 0; c < channels; ++c)
        {
            std::fill(buffers[c].begin(), buffers[c].begin() + count, levels[c]);
            pointers.push_back(buffers[c].data());
        }
        equalizer.ProcessBlock(pointers.data(), nullptr, pointers.data(), count, channels);
    }
    double DynamicGain(int32_t stage, int32_t channel)
    {
        return equalizer.GetCurrentGains(stage)[channel] - equalizer.GetStage(stage).StaticGain;
    }
    const YBandStage& Stage(int32_t i = 0) { return equalizer.GetStage(i); }

    int32_t channels;
    YIntegratedEqualizer equalizer{YEqualizerConfiguration::Dynamic};
    std::vector<std::vector<float>> buffers;
};

// Deterministic white noise in -amplitude .. amplitude.
struct Noise
{
    float Next(float amplitude)
    {
        state = state * 1664525u + 1013904223u;
        return amplitude * float(int32_t(state) * (1.0 / 2147483648.0));
    }
    uint32_t state = 2463534242u;
};

TEST(YDynamicBandProcessingTest, ChannelsAreLinkedWithTheirWeights)
{
    struct Case
    {
        const char* name;
        int32_t channels;
        double link;
        bool grid;
        std::vector<float> levels;
        // Expected detector power per channel.
        std::vector<double> power;
    };
    const double a = 0.01, b = 0.04, c = 0.09, d = 0.16;
    const std::vector<Case> cases = {
        {"one channel", 1, 1.0, false, {0.1f}, {2 * a}},
        {"two linked", 2, 1.0, false, {0.1f, 0.2f}, {a + b, a + b}},
        {"four linked", 4, 1.0, false, {0.1f, 0.2f, 0.3f, 0.4f}, {(a + b + c + d) / 2, (a + b + c + d) / 2, (a + b + c + d) / 2, (a + b + c + d) / 2}},
        {"unlinked", 2, 0.0, false, {0.1f, 0.2f}, {2 * a, 2 * b}},
        {"unlinked ignores the grid", 2, 0.0, true, {0.1f, 0.2f}, {2 * a, 2 * b}},
        {"half linked", 2, 0.5, false, {0.1f, 0.2f}, {1.5 * a + 0.5 * b, 1.5 * b + 0.5 * a}},
        {"half linked with grid", 2, 0.5, true, {0.1f, 0.2f}, {1.5 * a + 0.5 * 0.25 * b, 1.5 * 4 * b + 0.5 * a}},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.name);
        InstantEqualizer eq(t.channels);
        YBandDynamics& dynamics = eq.Band().Dynamics;
        dynamics.LinkChannels = t.link;
        dynamics.LinkGridEnabled = t.grid;
        (*dynamics.LinkGrid[0])[1] = 0.5f;
        (*dynamics.LinkGrid[1])[1] = 2.0f;
        eq.Rebuild();
        eq.RunConstant(t.levels);
        for (int32_t ch = 0; ch < t.channels; ++ch)
            EXPECT_NEAR(eq.DynamicGain(0, ch), 10.0 * std::sqrt(t.power[ch]), 2e-4) << "channel " << ch;
    }
}

TEST(YDynamicBandProcessingTest, ChannelSwitchesSelectTheChannelsFiltered)
{
    struct Case
    {
        const char* name;
        int32_t channels;
        double depth;
        std::vector<bool> changed;
    };
    const std::vector<Case> cases = {
        {"stereo dynamic, right off", 2, -6.0, {true, false}},
        {"stereo static, right off", 2, 0.0, {true, false}},
        {"four dynamic linked", 4, -6.0, {true, true, true, true}},
        {"four static", 4, 0.0, {true, false, true, false}},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.name);
        InstantEqualizer eq(t.channels);
        eq.Band().Y = 12.0;
        eq.Band().R = false;
        eq.Band().Dynamics.Depth = t.depth;
        eq.Band().Dynamics.Mode = kDetectorFilteredCompensated;
        eq.Rebuild();
        Noise noise;
        std::vector<std::vector<float>> in(t.channels, std::vector<float>(256));
        std::vector<float*> pointers;
        for (int32_t c = 0; c < t.channels; ++c)
        {
            for (float& v : in[c])
                v = noise.Next(0.5f);
            eq.buffers[c].assign(in[c].begin(), in[c].end());
            pointers.push_back(eq.buffers[c].data());
        }
        eq.equalizer.ProcessBlock(pointers.data(), nullptr, pointers.data(), 256, t.channels);
        for (int32_t c = 0; c < t.channels; ++c)
        {
            double difference = 0.0;
            for (int32_t i = 0; i < 256; ++i)
                difference += std::abs(eq.buffers[c][i] - in[c][i]);
            EXPECT_EQ(difference > 1e-3, bool(t.changed[c])) << "channel " << c;
        }
    }
}

TEST(YDynamicBandProcessingTest, DetectorSourcesAreInputOutputOrSideChain)
{
    // Band 0 is a static +20 dB shelf; band 1 a dynamic band after it.
    auto make = [](bool inputMeasurement, bool sideChain) {
        auto eq = std::make_unique<InstantEqualizer>(1);
        YEqualizerBand& shelf = eq->Band(0);
        shelf.type = kDynamicLowShelf;
        shelf.X = 4.0;
        shelf.Y = 20.0;
        shelf.Dynamics.Depth = 0.0;
        YEqualizerBand& band = eq->Band(1);
        band.Enabled = true;
        band.type = kDynamicPeak;
        band.X = 3.0;
        band.Dynamics.Reset(kDefaultBandWidth);
        YBandDynamics& d = band.Dynamics;
        d.Depth = 10.0;
        d.Attack = d.Release = 1e-9;
        d.RMSLength = d.PeakHold = 0.0;
        d.Mode = kDetectorEntireSpectrum;
        d.Shape = kDynamicsShapeLinear;
        d.InputMeasurement = inputMeasurement;
        d.SideChain = sideChain;
        eq->Rebuild();
        return eq;
    };
    struct Case
    {
        const char* name;
        bool input;
        bool sideChain;
        bool passSideChain;
        double level;
    };
    const double boosted = 0.01 * std::pow(10.0, 20.0 / 20.0);
    const Case cases[] = {
        {"output of the band before", false, false, false, boosted},
        {"equalizer input, same buffers", true, false, false, 0.01},
        {"side chain", false, true, true, 0.05},
        {"side chain missing: the input", false, true, false, 0.01},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.name);
        auto eq = make(t.input, t.sideChain);
        ASSERT_EQ(eq->equalizer.sectionCount, 2);
        std::vector<float> block(2048, 0.01f);
        std::vector<float> key(2048, 0.05f);
        float* out = block.data();
        const float* keys = key.data();
        // Long enough for the shelf to settle on the constant.
        eq->equalizer.ProcessBlock(&out, t.passSideChain ? &keys : nullptr, &out, 2048, 1);
        std::fill(block.begin(), block.end(), 0.01f);
        eq->equalizer.ProcessBlock(&out, t.passSideChain ? &keys : nullptr, &out, 256, 1);
        EXPECT_NEAR(eq->DynamicGain(1, 0), 10.0 * std::sqrt(2.0) * t.level, 2e-3);
    }
}

TEST(YDynamicBandProcessingTest, LawAppliesThresholdDepthLimitAndLevelGain)
{
    struct Case
    {
        const char* name;
        int32_t shape;
        double threshold;
        double levelGain;
        double depth;
        float level;
        double gain;
    };
    // One channel: the detector sees twice the power, so a constant x gives the level sqrt(2) x.
    const float root = float(1.0 / std::sqrt(2.0));
    const Case cases[] = {
        {"linear", kDynamicsShapeLinear, 0.5, 0.0, -12.0, 0.75f * root, -6.0},
        {"linear limited", kDynamicsShapeLinear, 0.5, 0.0, -12.0, 2.0f * root, -12.0},
        {"linear below threshold", kDynamicsShapeLinear, 0.5, 0.0, -12.0, 0.2f * root, 0.0},
        {"level gain +6 dB", kDynamicsShapeLinear, 0.0, 6.0206, 12.0, 0.25f * root, 6.0},
        {"logarithmic at threshold", kDynamicsShapeLogarithmic, 0.5, 0.0, 12.0, 0.25f * root, 0.0},
        {"logarithmic at full scale", kDynamicsShapeLogarithmic, 0.5, 0.0, 12.0, 1.0f * root, 12.0},
        {"squared", kDynamicsShapeSquared, 0.5, 0.0, 10.0, 0.64f * root, 3.0},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.name);
        InstantEqualizer eq(1);
        YBandDynamics& d = eq.Band().Dynamics;
        d.Shape = t.shape;
        d.Threshold = t.threshold;
        d.LevelGain = t.levelGain;
        d.Depth = t.depth;
        eq.Rebuild();
        eq.RunConstant({t.level});
        EXPECT_NEAR(eq.DynamicGain(0, 0), t.gain, 2e-3);
    }
}

TEST(YDynamicBandProcessingTest, ModulatedSectionsMatchFixedOnesAtTheSameGain)
{
    // A Butterworth row of two peak sections: the second has share 0 and reuses the first's factors.
    for (const double gain : {-9.0, 0.0, 7.5})
    {
        SCOPED_TRACE(gain);
        YBandFilterDesign modulated;
        modulated.AddOrderSections(kBiquadLowShelf, 0.0, 500.0, kRate, 1, 1.0);
        ASSERT_EQ(modulated.GetShare(1), 0.0);
        YBandFilterDesign fixed;
        fixed.AddOrderSections(kBiquadLowShelf, gain, 500.0, kRate, 1, 1.0);
        fixed.AddSection(kBiquadHighPass, 0.0, 30.0, kRate, 0.7, 0.0);
        modulated.AddSection(kBiquadHighPass, 0.0, 30.0, kRate, 0.7, 0.0);

        Noise noise;
        std::vector<float> a(512), b(512);
        for (int32_t i = 0; i < 512; ++i)
            a[i] = b[i] = noise.Next(1.0f);
        YBandSectionStates fixedStates, modulatedStates;
        fixed.Process(fixedStates, a.data(), a.data(), 512);
        std::vector<float> gains(512, float(gain)), factors(512);
        YBandSectionStates* states[] = {&modulatedStates};
        float* channels[] = {b.data()};
        modulated.ProcessModulated(states, channels, 512, 1, gains.data(), factors.data());
        for (int32_t i = 0; i < 512; ++i)
            ASSERT_NEAR(a[i], b[i], 2e-4) << i;
    }
}

TEST(YDynamicBandProcessingTest, ModulatedOutputStaysBoundedAndFinite)
{
    YBandFilterDesign design;
    design.AddSection(kBiquadPeak, 0.0, 1000.0, kRate, 1.0, 1.0);
    std::vector<float> x = {1.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f};
    std::vector<float> gains(x.size(), 6.0f), factors(x.size());
    gains[3] = std::numeric_limits<float>::quiet_NaN();
    YBandSectionStates states;
    YBandSectionStates* list[] = {&states};
    float* channels[] = {x.data()};
    design.ProcessModulated(list, channels, int32_t(x.size()), 1, gains.data(), factors.data());
    for (float v : x)
    {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LE(std::abs(v), 100000.0f);
    }
    for (const YBiquadState& s : states.states)
        EXPECT_TRUE(std::isfinite(s.y1) && std::isfinite(s.y2));
}

TEST(YDynamicBandProcessingTest, NonFiniteInputLeavesTheEqualizerWorking)
{
    InstantEqualizer eq(2);
    eq.Band().Dynamics.Depth = -6.0;
    eq.Band().Dynamics.Mode = kDetectorFiltered;
    eq.Rebuild();
    std::vector<float> left(128, 0.1f), right(128, 0.1f);
    left[5] = std::numeric_limits<float>::quiet_NaN();
    right[7] = std::numeric_limits<float>::infinity();
    float* pointers[] = {left.data(), right.data()};
    eq.equalizer.ProcessBlock(pointers, nullptr, pointers, 128, 2);
    Noise noise;
    for (int32_t block = 0; block < 4; ++block)
    {
        for (int32_t i = 0; i < 128; ++i)
            left[i] = right[i] = noise.Next(0.5f);
        eq.equalizer.ProcessBlock(pointers, nullptr, pointers, 128, 2);
    }
    for (int32_t i = 0; i < 128; ++i)
    {
        ASSERT_TRUE(std::isfinite(left[i]));
        ASSERT_TRUE(std::isfinite(right[i]));
    }
    EXPECT_TRUE(std::isfinite(eq.DynamicGain(0, 0)));
}

TEST(YDynamicBandProcessingTest, DetectorDelayIsSizedOffTheAudioThread)
{
    InstantEqualizer eq(1);
    eq.Band().Dynamics.DetectorDelay = 0.0005;
    eq.Rebuild();
    ASSERT_EQ(eq.Stage().DelaySamples, 24);
    YBandDetectorState& detector = *eq.equalizer.GetChannelStates()[0]->DetectorStates[0];
    // Not sized yet: the delay keeps its old length.
    eq.RunConstant({0.1f});
    EXPECT_EQ(detector.delay.GetLength(), 0);

    eq.equalizer.ReserveDetectorDelays();
    eq.RunConstant({0.1f}, 16);
    EXPECT_EQ(detector.delay.GetLength(), 24);
    // The first 16 detector samples are the silence of the new ring.
    EXPECT_NEAR(eq.DynamicGain(0, 0), 0.0, 1e-6);
    eq.RunConstant({0.1f}, 16);
    EXPECT_NEAR(eq.DynamicGain(0, 0), 10.0 * std::sqrt(0.02), 2e-4);

    eq.Band().Dynamics.DetectorDelay = 25.5 / kRate;
    eq.equalizer.ReserveDetectorDelays();
    eq.Rebuild();
    eq.RunConstant({0.1f}, 16);
    EXPECT_EQ(detector.delay.GetLength(), 25);
    EXPECT_NEAR(eq.DynamicGain(0, 0), 0.0, 1e-6);
}

TEST(YDynamicBandProcessingTest, DetectorWindowsResizeWithinTheirReserveOnly)
{
    InstantEqualizer eq(1);
    YBandDynamics& dynamics = eq.Band().Dynamics;
    dynamics.RMSLength = 0.001;
    dynamics.PeakHold = 0.002;
    eq.Rebuild();
    YLevelDetector& detector = eq.equalizer.GetChannelStates()[0]->DetectorStates[0]->level;
    EXPECT_EQ(detector.average.GetLength(), 48);
    EXPECT_EQ(detector.peakHold.windowLength, 97);
    std::fill(eq.buffers[0].begin(), eq.buffers[0].end(), 0.1f);
    float* block[] = {eq.buffers[0].data()};
    {
        // Setup reserved the longest windows the bands ask for (the other bands' 2 ms).
        corvale::test::YRealtimeChecker checker;
        dynamics.RMSLength = 0.002;
        eq.Rebuild();
        eq.equalizer.ProcessBlock(block, nullptr, block, 64, 1);
        EXPECT_EQ(detector.average.GetLength(), 96);
        dynamics.RMSLength = 0.01;
        dynamics.PeakHold = 0.01;
        eq.Rebuild();
        eq.equalizer.ProcessBlock(block, nullptr, block, 64, 1);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(detector.average.GetLength(), 96) << "beyond the reserve the old length stays";
    EXPECT_EQ(detector.peakHold.windowLength, 97);
    EXPECT_TRUE(std::isfinite(eq.DynamicGain(0, 0)));

    eq.equalizer.needsUpdate = false;
    eq.equalizer.ReserveDetectorDelays();
    EXPECT_TRUE(eq.equalizer.needsUpdate) << "the new room is taken by the next rebuild";
    eq.Rebuild();
    EXPECT_EQ(detector.average.GetLength(), 480);
    EXPECT_EQ(detector.peakHold.windowLength, 481);

    // A time beyond the parameters' 1 s reserves no more than 1 s, and acts as 1 s.
    dynamics.RMSLength = 1e6;
    dynamics.PeakHold = 1e6;
    eq.equalizer.ReserveDetectorDelays();
    eq.Rebuild();
    EXPECT_LE(detector.average.GetCapacity(), 65536);
    EXPECT_LE(detector.peakHold.values.Capacity(), 48001);
    EXPECT_EQ(detector.peakHold.windowLength, 48001);
}

// Longer detector times set through the band's parameters (by a host or the editor, on any
// thread) get their storage on the GUI tick that runs the parameters' late change; the audio
// thread then only takes the room over, allocating nothing.
TEST(YDynamicBandProcessingTest, LongerDetectorTimesSetThroughParametersGrowOnTheGuiTick)
{
    InstantEqualizer eq(1);
    eq.equalizer.bandParameters.DefineParameters(eq.equalizer, YString());
    eq.equalizer.SetBandCount(true);
    YBandParameter& band = *eq.equalizer.bandParameters[0];
    const auto set = [](auto& parameter, double value) {
        parameter.SetNormalizedValue(parameter.property.ValueToNormalized(value));
    };
    // The parameters took the band over with their defaults: a dynamic band again.
    band.SetNormalizedValue(1.0);
    set(band.dynamics, 10.0);
    eq.Rebuild();
    eq.RunConstant({0.1f});
    YBandDetectorState& detector = *eq.equalizer.GetChannelStates()[0]->DetectorStates[0];
    ASSERT_EQ(detector.level.average.GetLength(), 96);

    set(band.rmsLength, 0.01);
    set(band.peakHold, 0.02);
    set(band.detectorDelay, 0.001);
    RunGuiTick();
    std::vector<float> block(64, 0.1f);
    float* pointers[] = {block.data()};
    {
        corvale::test::YRealtimeChecker checker;
        eq.Rebuild();
        eq.equalizer.ProcessBlock(pointers, nullptr, pointers, 64, 1);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(detector.level.average.GetLength(), 480);
    EXPECT_EQ(detector.level.peakHold.windowLength, 961);
    EXPECT_EQ(detector.delay.GetLength(), 48);
}

TEST(YDynamicBandProcessingTest, WithoutStagesOnlyThePassFiltersRun)
{
    InstantEqualizer eq(2);
    eq.Band().Enabled = false;
    double lowX = 2.0;
    int32_t lowType = 3;
    eq.equalizer.lowPassSource = {&lowX, &lowType};
    eq.Rebuild();
    ASSERT_EQ(eq.equalizer.sectionCount, 0);
    ASSERT_TRUE(eq.equalizer.lowPassEnabled);
    eq.equalizer.blockSeen = false;
    Noise noise;
    std::vector<float> in(512), left(512), right(512);
    for (float& v : in)
        v = noise.Next(1.0f);
    float* outputs[] = {left.data(), right.data()};
    const float* inputs[] = {in.data(), in.data()};
    eq.equalizer.ProcessBlock(inputs, nullptr, outputs, 512, 2);
    EXPECT_TRUE(eq.equalizer.blockSeen);
    double inEnergy = 0.0, outEnergy = 0.0;
    for (int32_t i = 0; i < 512; ++i)
    {
        inEnergy += in[i] * in[i];
        outEnergy += left[i] * left[i];
        EXPECT_EQ(left[i], right[i]);
    }
    EXPECT_LT(outEnergy, inEnergy * 0.1);

    // A channel beyond those set up passes through.
    std::vector<float> third(512, 0.0f);
    float* three[] = {left.data(), right.data(), third.data()};
    const float* threeInputs[] = {in.data(), in.data(), in.data()};
    eq.equalizer.ProcessBlock(threeInputs, nullptr, three, 512, 3);
    EXPECT_EQ(third, in);
}

TEST(YDynamicBandProcessingTest, LongBlocksAndManyChannelsMatchShortBlocks)
{
    for (const int32_t channels : {2, 6})
    {
        SCOPED_TRACE(channels);
        InstantEqualizer whole(channels);
        InstantEqualizer split(channels);
        for (InstantEqualizer* eq : {&whole, &split})
        {
            YBandDynamics& d = eq->Band().Dynamics;
            d.Depth = -9.0;
            d.Mode = kDetectorFilteredCompensated;
            d.Shape = kDynamicsShapeSquared;
            d.RMSLength = 0.002;
            d.LinkChannels = 0.5;
            d.InputMeasurement = true;
            eq->Band().Y = 3.0;
            eq->Rebuild();
        }
        Noise noise;
        std::vector<std::vector<float>> a(channels, std::vector<float>(2048)), b;
        for (auto& channel : a)
            for (float& v : channel)
                v = noise.Next(0.8f);
        b = a;
        std::vector<float*> pa, pb;
        for (int32_t c = 0; c < channels; ++c)
        {
            pa.push_back(a[c].data());
            pb.push_back(b[c].data());
        }
        whole.equalizer.ProcessBlock(pa.data(), nullptr, pa.data(), 2048, channels);
        split.equalizer.ProcessBlock(pb.data(), nullptr, pb.data(), 1024, channels);
        for (float*& p : pb)
            p += 1024;
        split.equalizer.ProcessBlock(pb.data(), nullptr, pb.data(), 1024, channels);
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < 2048; ++i)
                ASSERT_NEAR(a[c][i], b[c][i], 1e-5) << c << " " << i;
    }
}

// The reverb's pair: one equalizer on left/right, one on mid/side channels.
TEST(YDynamicBandProcessingTest, ReverbPairProcessesNoiseFinitelyWithoutAllocating)
{
    YIntegratedEqualizer stereo(YEqualizerConfiguration::Dynamic);
    YIntegratedEqualizer midSide(YEqualizerConfiguration::Dynamic);
    // Bands from first on get their settings; band 0 asks for the longest windows.
    const auto configure = [&](YIntegratedEqualizer& eq, int32_t first) {
        for (int32_t i = first; i < eq.bandCount; ++i)
        {
            YEqualizerBand& band = *eq.bands[i];
            band.Enabled = true;
            band.type = (i * 3) % 10;
            band.X = 1.8 + 0.5 * i;
            band.Y = i % 2 == 0 ? 4.0 : -3.0;
            band.Dynamics.Depth = i % 2 == 0 ? -6.0 : 5.0;
            band.Dynamics.Threshold = 0.1;
            band.Dynamics.Transient = i == 2 ? 0.4 : 0.0;
            band.Dynamics.DetectorDelay = i == 3 ? 0.001 : 0.0;
            band.Dynamics.BandPassEnabled = i == 1;
            band.Dynamics.HighPass = 2.0;
            band.Harmonics.Depth = i == 4 ? 0.7 : 0.0;
            band.Dynamics.LinkChannels = &eq == &midSide ? 0.3 : 1.0;
            band.Dynamics.RMSLength = i == 0 ? 0.02 : 0.002;
            band.Dynamics.PeakHold = i == 0 ? 0.01 : 0.002;
        }
    };
    // The stereo equalizer starts with 3 bands and gets 5 later without a new Setup.
    for (YIntegratedEqualizer* eq : {&stereo, &midSide})
    {
        eq->bandCount = eq == &stereo ? 3 : 5;
        eq->SetBandCount(false);
        configure(*eq, 0);
        eq->Setup(2, kRate);
        eq->Process();
    }
    // RMS lengths and peak holds the blocks switch between: within the reserve, none, and one
    // beyond it (that detector keeps its old length).
    const double rmsLengths[] = {0.002, 0.0, 0.015, 0.001, 0.2};
    const double peakHolds[] = {0.0, 0.01, 0.0005, 0.003, 0.5};
    constexpr int32_t kMaxBlock = 1024;
    std::vector<float> left(kMaxBlock), right(kMaxBlock);
    float* channels[] = {left.data(), right.data()};
    Noise noise;
    double energy = 0.0;
    corvale::test::YRealtimeChecker checker;
    for (int32_t call = 0; call < 1000; ++call)
    {
        if (call == 300)
        {
            // The GUI raises the band count (under processLock, off the audio thread).
            corvale::test::YRealtimeChecker::YPause gui;
            stereo.bandCount = 5;
            stereo.SetBandCount(false);
            configure(stereo, 3);
            // As the band parameters do: the harmonics of band 4 ask for their stage records.
            MarkEqualizerChanged(&stereo);
        }
        if (call % 97 == 0)
        {
            // Rebuilds within the reserve: gains, depths and detector windows move, nothing grows.
            YEqualizerBand& band = *stereo.bands[call % stereo.bandCount];
            band.AppliedY = 6.0 * std::sin(call * 0.1);
            band.AppliedDynamicsDepth = -8.0 * std::cos(call * 0.2);
            band.Dynamics.RMSLength = rmsLengths[call / 97 % 5];
            band.Dynamics.PeakHold = peakHolds[(call / 97 + 2) % 5];
            stereo.needsUpdate = true;
            YEqualizerBand& other = *midSide.bands[(call + 1) % 5];
            other.AppliedY = 3.0 * std::cos(call * 0.3);
            other.Dynamics.RMSLength = rmsLengths[(call / 97 + 3) % 5];
            other.Dynamics.PeakHold = peakHolds[call / 97 % 5];
            midSide.needsUpdate = true;
        }
        const int32_t count = call == 999 ? kMaxBlock : 1 + call * 131 % kMaxBlock;
        for (int32_t i = 0; i < count; ++i)
        {
            left[i] = noise.Next(0.7f);
            right[i] = 0.5f * left[i] + noise.Next(0.3f);
        }
        if (stereo.needsUpdate.exchange(false))
            stereo.Process();
        stereo.ProcessBlock(channels, nullptr, channels, count, 2);
        YVectorKernels::MidSideEncode(left.data(), right.data(), left.data(), right.data(), count);
        if (midSide.needsUpdate.exchange(false))
            midSide.Process();
        midSide.ProcessBlock(channels, nullptr, channels, count, 2);
        YVectorKernels::MidSideDecode(left.data(), right.data(), left.data(), right.data(), count);
        for (int32_t i = 0; i < count; ++i)
            energy += double(left[i]) * left[i] + double(right[i]) * right[i];
    }
    EXPECT_REALTIME_CLEAN(checker);
    EXPECT_TRUE(std::isfinite(energy));
    EXPECT_GT(energy, 0.0);
}

// Nothing processes before the first set-up: a defined equalizer holds no stage records until
// then (one that is never set up holds none), and once set up a larger band count gets its records
// at the change, off the audio thread.
TEST(YDynamicBandProcessingTest, StagesAreReservedByTheFirstSetupAndByBandCountsAfterIt)
{
    YCriticalSection lock;
    YIntegratedEqualizer equalizer{YEqualizerConfiguration::Dynamic};
    equalizer.processLock = &lock;
    equalizer.bandCount = 5;
    equalizer.SetBandCount(false);
    EXPECT_EQ(equalizer.GetStageRoom(), 0);
    equalizer.Setup(2, kRate);
    EXPECT_EQ(equalizer.GetStageRoom(), 5);
    equalizer.bandCount = 7;
    equalizer.SetBandCount(false);
    EXPECT_EQ(equalizer.GetStageRoom(), 7);
}

// A dynamic equalizer of two channels whose blocks the room-growth tests run side by side: each
// block's input is copied in, a pending update is taken first, and outputs compare bit for bit.
struct GrowthRig
{
    void Run(const std::vector<float>& left, const std::vector<float>& right, int32_t n)
    {
        std::copy_n(left.begin(), n, out[0].begin());
        std::copy_n(right.begin(), n, out[1].begin());
        float* channels[] = {out[0].data(), out[1].data()};
        if (equalizer.needsUpdate.exchange(false))
            equalizer.Process();
        equalizer.ProcessBlock(channels, nullptr, channels, n, 2);
    }
    bool Same(const GrowthRig& other, int32_t n) const
    {
        return std::equal(out[0].begin(), out[0].begin() + n, other.out[0].begin()) &&
               std::equal(out[1].begin(), out[1].begin() + n, other.out[1].begin());
    }

    YCriticalSection lock;
    YIntegratedEqualizer equalizer{YEqualizerConfiguration::Dynamic};
    std::vector<float> out[2] = {std::vector<float>(256), std::vector<float>(256)};
};

// The stage records follow the settings: a band's harmonics switched on through its parameter
// need records the set-up did not make. They are added on the task scheduler under processLock;
// until then the blocks allocate nothing and keep the last build (the same output as an
// equalizer left alone), and from the rebuild after they land the output is the same, bit for
// bit, as that of an equalizer that had the records from the start. Offline they are added in
// the block at once.
TEST(YDynamicBandProcessingTest, HarmonicsNeedingMoreStagesAreHeardOnceTheRecordsLand)
{
    struct Equalizer : GrowthRig
    {
        explicit Equalizer(double setupDepth)
        {
            equalizer.processLock = &lock;
            equalizer.bandCount = 5;
            equalizer.SetBandCount(false);
            for (int32_t i = 0; i < 5; ++i)
            {
                YEqualizerBand& band = *equalizer.bands[i];
                band.Enabled = i < 2;
                band.type = i == 0 ? kDynamicPeak : kDynamicLowShelf;
                band.X = 2.2 + 0.6 * i;
                band.Y = 4.0;
                band.Dynamics.Depth = 5.0;
                band.Harmonics.Depth = i == 0 ? setupDepth : 0.0;
            }
            equalizer.Setup(2, kRate);
            equalizer.bands[0]->Harmonics.Depth = 0.0;
            equalizer.Process();
        }
        // Harmonics on band 0, as its "Harmonics" parameter sets them.
        void SwitchHarmonicsOn()
        {
            equalizer.bands[0]->Harmonics.Depth = 0.6;
            MarkEqualizerChanged(&equalizer);
        }
    };

    YTaskScheduler scheduler; // no workers until the test lets the growth run
    Equalizer grown(0.0);
    Equalizer roomy(0.6);  // set up with the harmonics' records, switched on with grown
    Equalizer alone(0.0);  // never switched on
    grown.equalizer.GetStageGrowth().SetScheduler(&scheduler);
    ASSERT_EQ(grown.equalizer.GetStageRoom(), 5);
    ASSERT_EQ(roomy.equalizer.GetStageRoom(), 5 + kHarmonicSwitchCount);

    Noise noise;
    std::vector<float> left(256), right(256);
    const auto next = [&](int32_t call) {
        const int32_t n = 1 + call * 37 % 256;
        for (int32_t i = 0; i < n; ++i)
        {
            left[size_t(i)] = noise.Next(0.5f);
            right[size_t(i)] = noise.Next(0.5f);
        }
        return n;
    };
    int32_t call = 0;
    {
        test::YRealtimeChecker checker;
        for (; call < 40; ++call)
        {
            if (call == 20)
                grown.SwitchHarmonicsOn();
            const int32_t n = next(call);
            grown.Run(left, right, n);
            roomy.Run(left, right, n);
            alone.Run(left, right, n);
            EXPECT_TRUE(grown.Same(alone, n)) << call;
            EXPECT_TRUE(grown.Same(roomy, n)) << call;
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(grown.equalizer.GetStageRoom(), 5);
    EXPECT_FALSE(grown.equalizer.needsUpdate);

    // The worker adds the records (the blocks hold processLock while they run; here none runs).
    scheduler.SetThreadCount(1);
    for (int32_t tries = 0; tries < 20000 && grown.equalizer.GetStageRoom() < 5 + kHarmonicSwitchCount; ++tries)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    grown.equalizer.GetStageGrowth().WaitUntilIdle();
    ASSERT_EQ(grown.equalizer.GetStageRoom(), 5 + kHarmonicSwitchCount);
    EXPECT_TRUE(grown.equalizer.needsUpdate);
    roomy.SwitchHarmonicsOn();
    {
        test::YRealtimeChecker checker;
        bool differs = false;
        for (; call < 80; ++call)
        {
            const int32_t n = next(call);
            grown.Run(left, right, n);
            roomy.Run(left, right, n);
            alone.Run(left, right, n);
            EXPECT_TRUE(grown.Same(roomy, n)) << call;
            differs = differs || !grown.Same(alone, n);
        }
        EXPECT_REALTIME_CLEAN(checker);
        EXPECT_TRUE(differs);
    }

    // Offline the records come at once, inside the block that needs them (here a change that did
    // not ask for them, as a band written directly).
    Equalizer offline(0.0);
    offline.equalizer.SetGrowInPlace(true);
    offline.equalizer.bands[0]->Harmonics.Depth = 0.6;
    offline.equalizer.needsUpdate = true;
    offline.Run(left, right, 64);
    EXPECT_EQ(offline.equalizer.GetStageRoom(), 5 + kHarmonicSwitchCount);
    EXPECT_EQ(offline.equalizer.sectionCount, grown.equalizer.sectionCount);
    EXPECT_GT(offline.equalizer.sectionCount, 2);

    // A load (bands written directly, then the detectors sized off the audio thread) makes them
    // at once too.
    Equalizer loaded(0.0);
    loaded.equalizer.bands[0]->Harmonics.Depth = 0.6;
    loaded.equalizer.ReserveDetectorDelays();
    EXPECT_EQ(loaded.equalizer.GetStageRoom(), 5 + kHarmonicSwitchCount);
}

// The stages' designs hold room for the sections of the bands' current types, not for what any
// type builds: peaks need one. A band switched through its parameter to a type of more sections
// (a higher-order shelf) asks for the room; it is made on the task scheduler and taken under
// processLock. Until then the blocks allocate nothing and keep the last build; from the rebuild
// after it lands the output is the same, bit for bit, as that of an equalizer that had the room
// from the start. A load (types written directly, then the detectors sized) makes it at once.
TEST(YDynamicBandProcessingTest, ABandTypeOfMoreSectionsIsHeardOnceItsRoomLands)
{
    struct Equalizer : GrowthRig
    {
        explicit Equalizer(int32_t setupType)
        {
            equalizer.processLock = &lock;
            equalizer.bandCount = 4;
            equalizer.SetBandCount(false);
            for (int32_t i = 0; i < 4; ++i)
            {
                YEqualizerBand& band = *equalizer.bands[i];
                band.Enabled = i < 2;
                band.type = i == 0 ? setupType : kDynamicPeak;
                band.X = 2.2 + 0.6 * i;
                band.Y = 4.0;
                // A narrow shelf is of high order: 13 sections.
                band.Width = 0.2;
                band.Dynamics.Depth = 5.0;
            }
            equalizer.Setup(2, kRate);
            equalizer.bands[0]->type = kDynamicPeak;
            equalizer.Process();
        }
        // Band 0 to a low shelf of higher order, as its "Type" parameter sets it.
        void SwitchType()
        {
            equalizer.bands[0]->type = kDynamicLowShelfHO;
            MarkEqualizerChanged(&equalizer);
        }
    };

    YTaskScheduler scheduler; // no workers until the test lets the growth run
    Equalizer grown(kDynamicPeak);
    Equalizer roomy(kDynamicLowShelfHO); // set up with the shelf's room, switched with grown
    Equalizer alone(kDynamicPeak);       // never switched
    grown.equalizer.GetStageGrowth().SetScheduler(&scheduler);
    const int32_t shelfRoom = YBandFilterDesign::SectionsFor(kDesignLowShelfHO);
    ASSERT_EQ(grown.equalizer.GetSectionRoom(), 1);
    ASSERT_EQ(roomy.equalizer.GetSectionRoom(), shelfRoom);
    EXPECT_EQ(grown.equalizer.GetStage(0).Sections[0].GetRoom(), 1);

    Noise noise;
    std::vector<float> left(256), right(256);
    const auto next = [&](int32_t call) {
        const int32_t n = 1 + call * 37 % 256;
        for (int32_t i = 0; i < n; ++i)
        {
            left[size_t(i)] = noise.Next(0.5f);
            right[size_t(i)] = noise.Next(0.5f);
        }
        return n;
    };
    int32_t call = 0;
    {
        test::YRealtimeChecker checker;
        for (; call < 40; ++call)
        {
            if (call == 20)
                grown.SwitchType();
            const int32_t n = next(call);
            grown.Run(left, right, n);
            roomy.Run(left, right, n);
            alone.Run(left, right, n);
            EXPECT_TRUE(grown.Same(alone, n)) << call;
            EXPECT_TRUE(grown.Same(roomy, n)) << call;
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(grown.equalizer.GetSectionRoom(), 1);

    scheduler.SetThreadCount(1);
    for (int32_t tries = 0; tries < 20000 && grown.equalizer.GetSectionRoom() == 1; ++tries)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    grown.equalizer.GetStageGrowth().WaitUntilIdle();
    ASSERT_EQ(grown.equalizer.GetSectionRoom(), shelfRoom);
    for (int32_t i = 0; i < grown.equalizer.GetStageCapacity(); ++i)
    {
        const YBandStage& stage = grown.equalizer.GetStage(i);
        for (const YBandFilterDesign& design : stage.Sections)
            EXPECT_GE(design.GetRoom(), shelfRoom) << i;
        EXPECT_GE(stage.DetectorFilter.GetRoom(), shelfRoom) << i;
    }
    roomy.SwitchType();
    {
        test::YRealtimeChecker checker;
        bool differs = false;
        for (; call < 80; ++call)
        {
            const int32_t n = next(call);
            grown.Run(left, right, n);
            roomy.Run(left, right, n);
            alone.Run(left, right, n);
            EXPECT_TRUE(grown.Same(roomy, n)) << call;
            differs = differs || !grown.Same(alone, n);
        }
        EXPECT_REALTIME_CLEAN(checker);
        EXPECT_TRUE(differs);
    }
    EXPECT_GT(grown.equalizer.GetStage(0).Sections[0].GetCount(), 10);

    // A load: the type written directly, then the detectors sized off the audio thread.
    Equalizer loaded(kDynamicPeak);
    loaded.equalizer.bands[0]->type = kDynamicHighPass;
    loaded.equalizer.ReserveDetectorDelays();
    EXPECT_EQ(loaded.equalizer.GetSectionRoom(), kButterworthRows);
}

// The stage records hold a gain-shape room only once a band in use switches its shape on: a
// shape switched on while running asks for the rooms, made on the task scheduler and moved in
// under processLock. Until then the blocks allocate nothing and keep the last build; from the
// rebuild after they land the output is the same, bit for bit, as that of an equalizer set up
// with the room. A load (the shape written directly, then the detectors sized) makes them at once.
TEST(YDynamicBandProcessingTest, AGainShapeSwitchedOnIsHeardOnceItsRoomLands)
{
    struct Equalizer : GrowthRig
    {
        explicit Equalizer(bool setupShape)
        {
            equalizer.processLock = &lock;
            equalizer.bandCount = 3;
            equalizer.SetBandCount(false);
            for (int32_t i = 0; i < 3; ++i)
            {
                YEqualizerBand& band = *equalizer.bands[i];
                band.Enabled = i < 2;
                band.type = kDynamicPeak;
                band.X = 2.4 + 0.7 * i;
                band.Y = 3.0;
                band.Dynamics.Depth = 9.0;
                band.Dynamics.Threshold = 0.05;
                // A bent, shifted and scaled shape: the copy path, and plainly heard.
                band.Dynamics.GainShapeShift = 0.1;
                band.Dynamics.GainShapeScale = 2.0;
                band.Dynamics.DynamicGainShape.AddPoint(new YEnvelopePoint(0.3, 0.8, 0.0));
                band.Dynamics.DynamicGainShape.Update();
            }
            equalizer.bands[0]->Dynamics.GainShapeEnabled = setupShape;
            equalizer.Setup(2, kRate);
            equalizer.bands[0]->Dynamics.GainShapeEnabled = false;
            equalizer.Process();
        }
        // As an edit of the band's dynamics switches the shape on.
        void SwitchShapeOn()
        {
            equalizer.bands[0]->Dynamics.GainShapeEnabled = true;
            MarkEqualizerChanged(&equalizer);
        }
        bool StagesHoldRoom()
        {
            bool all = equalizer.GetStageCapacity() > 0;
            for (int32_t i = 0; i < equalizer.GetStageCapacity(); ++i)
                all = all && equalizer.GetStage(i).HasGainShapeRoom();
            return all;
        }
    };

    YTaskScheduler scheduler; // no workers until the test lets the growth run
    Equalizer grown(false);
    Equalizer roomy(true); // set up with the room, switched on with grown
    Equalizer alone(false); // never switched on
    Equalizer loaded(false); // switched on by a load once grown's room lands
    grown.equalizer.GetStageGrowth().SetScheduler(&scheduler);
    ASSERT_FALSE(grown.equalizer.HasGainShapeRoom());
    EXPECT_FALSE(grown.equalizer.GetStage(0).HasGainShapeRoom());
    ASSERT_TRUE(roomy.equalizer.HasGainShapeRoom());
    EXPECT_TRUE(roomy.StagesHoldRoom());

    Noise noise;
    std::vector<float> left(256), right(256);
    const auto next = [&](int32_t call) {
        const int32_t n = 1 + call * 37 % 256;
        for (int32_t i = 0; i < n; ++i)
        {
            left[size_t(i)] = noise.Next(0.5f);
            right[size_t(i)] = noise.Next(0.5f);
        }
        return n;
    };
    int32_t call = 0;
    {
        test::YRealtimeChecker checker;
        for (; call < 40; ++call)
        {
            if (call == 20)
                grown.SwitchShapeOn();
            const int32_t n = next(call);
            grown.Run(left, right, n);
            roomy.Run(left, right, n);
            alone.Run(left, right, n);
            loaded.Run(left, right, n);
            EXPECT_TRUE(grown.Same(alone, n)) << call;
            EXPECT_TRUE(grown.Same(roomy, n)) << call;
            EXPECT_TRUE(loaded.Same(alone, n)) << call;
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_FALSE(grown.equalizer.HasGainShapeRoom());

    scheduler.SetThreadCount(1);
    for (int32_t tries = 0; tries < 20000 && !grown.equalizer.HasGainShapeRoom(); ++tries)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    grown.equalizer.GetStageGrowth().WaitUntilIdle();
    ASSERT_TRUE(grown.equalizer.HasGainShapeRoom());
    EXPECT_TRUE(grown.StagesHoldRoom());
    EXPECT_TRUE(grown.equalizer.needsUpdate);
    roomy.SwitchShapeOn();

    // A load: the shape written directly, then the detectors sized off the audio thread.
    loaded.equalizer.bands[0]->Dynamics.GainShapeEnabled = true;
    loaded.equalizer.ReserveDetectorDelays();
    EXPECT_TRUE(loaded.equalizer.HasGainShapeRoom());
    EXPECT_TRUE(loaded.StagesHoldRoom());
    {
        test::YRealtimeChecker checker;
        bool differs = false;
        for (; call < 80; ++call)
        {
            const int32_t n = next(call);
            grown.Run(left, right, n);
            roomy.Run(left, right, n);
            loaded.Run(left, right, n);
            alone.Run(left, right, n);
            EXPECT_TRUE(grown.Same(roomy, n)) << call;
            EXPECT_TRUE(loaded.Same(roomy, n)) << call;
            differs = differs || !grown.Same(alone, n);
        }
        EXPECT_REALTIME_CLEAN(checker);
        EXPECT_TRUE(differs);
    }
    EXPECT_TRUE(grown.equalizer.GetStage(0).GainShapeOn);
}

// Set up on the set-up path, the first rebuild and every block after it run on the audio thread:
// the first Process after a Setup, and the rebuilds that copy a band's gain shape, allocate
// nothing, in the dynamic and in the plain form.
TEST(YDynamicBandProcessingTest, TheFirstRebuildAfterSetupRunsOnTheAudioThread)
{
    for (const YEqualizerConfiguration configuration : {YEqualizerConfiguration::Dynamic, YEqualizerConfiguration::Plain})
    {
        SCOPED_TRACE(configuration == YEqualizerConfiguration::Dynamic ? "dynamic" : "plain");
        YIntegratedEqualizer equalizer(configuration);
        equalizer.bandCount = 6;
        equalizer.SetBandCount(false);
        for (int32_t i = 0; i < 6; ++i)
        {
            YEqualizerBand& band = *equalizer.bands[i];
            band.Enabled = true;
            band.type = i % 2 == 0 ? kDynamicPeak : 1 + i;
            band.X = 1.5 + 0.4 * i;
            band.Order = 4;
            band.Harmonics.Depth = 0.8;
            band.Dynamics.Depth = 6.0;
            band.Dynamics.RMSLength = 0.01;
            band.Dynamics.PeakHold = 0.005;
            band.Dynamics.DetectorDelay = 0.002;
            // A shifted and scaled gain shape of more points than a record holds inline.
            band.Dynamics.GainShapeEnabled = i % 3 == 0;
            band.Dynamics.GainShapeShift = 0.1;
            band.Dynamics.GainShapeScale = 0.8;
            for (int32_t k = 1; k <= 10; ++k)
                band.Dynamics.DynamicGainShape.AddPoint(new YEnvelopePoint(k / 11.0, (k % 4) / 4.0, 0.0));
            band.Dynamics.DynamicGainShape.Update();
        }
        equalizer.Setup(2, kRate);
        YEqualizerChannelState plainState;
        equalizer.ResetChannelState(plainState);
        const std::vector<int32_t> sizes = test::RealtimeBlockSizes(1024);
        std::vector<float> left(1024), right(1024);
        float* channels[] = {left.data(), right.data()};
        Noise noise;
        double energy = 0.0;
        {
            test::YRealtimeChecker checker;
            int32_t call = 0;
            for (const int32_t n : sizes)
            {
                if (call % 100 == 0)
                {
                    YEqualizerBand& band = *equalizer.bands[call / 100 % 6];
                    band.AppliedY = 9.0 * std::sin(0.3 * call);
                    equalizer.needsUpdate = true;
                }
                if (call == 0 || equalizer.needsUpdate.exchange(false))
                    equalizer.Process();
                for (int32_t i = 0; i < n; ++i)
                {
                    left[size_t(i)] = noise.Next(0.5f);
                    right[size_t(i)] = noise.Next(0.5f);
                }
                if (configuration == YEqualizerConfiguration::Dynamic)
                    equalizer.ProcessBlock(channels, nullptr, channels, n, 2);
                else
                    equalizer.FilterBlock(plainState, 0, left.data(), n);
                for (int32_t i = 0; i < n; ++i)
                    energy += double(left[size_t(i)]) * left[size_t(i)];
                ++call;
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        EXPECT_TRUE(std::isfinite(energy));
    }
}

} // namespace
} // namespace dynamic_band_processing_test
} // namespace corvale

#include "dsp/analysis/YSpectrumAnalyzer.h"

#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace corvale
{
namespace spectrum_analyzer_test
{
namespace
{

constexpr double kTwoPi = 6.283185307179586;

// An analyzer set up at a rate with a view attached (so its feeds run).
std::unique_ptr<YSpectrumAnalyzer> Make(uint8_t capabilities, int32_t source, double rate = 48000.0)
{
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    analyzer->Capabilities = capabilities;
    analyzer->Source = source;
    analyzer->Setup(rate, true);
    analyzer->ViewCount = 1;
    return analyzer;
}

std::vector<float> Sine(double frequency, double rate, int32_t count, double amplitude = 1.0)
{
    std::vector<float> out(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        out[size_t(i)] = float(amplitude * std::sin(kTwoPi * frequency * i / rate));
    return out;
}

std::vector<float> Noise(int32_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> out(static_cast<size_t>(count));
    for (float& v : out)
        v = distribution(generator);
    return out;
}

// Counts the level-0 frames of the sources it listens to.
struct FrameCounter : YSpectrumListener
{
    void OnFrame(YSpectrumSource&) override { ++frames; }
    int32_t frames = 0;
};

int32_t DisplayPointOf(double frequency)
{
    return int32_t(std::lround(1023.0 * std::log10(frequency / 20.0) / 3.0));
}

// What the first sample of each source's frame holds after one feed: 1 input, 2 side-chain,
// 3 output, 0 nothing fed.
enum Feed
{
    InputOutput,
    Output,
    Editor,
};

TEST(YSpectrumAnalyzerTest, FeedsRouteBySourceAndCapabilities)
{
    constexpr uint8_t kIn = YSpectrumAnalyzer::AnalyzerHasInput;
    constexpr uint8_t kSide = YSpectrumAnalyzer::AnalyzerHasSidechain;
    struct Case
    {
        uint8_t capabilities;
        int32_t source;
        Feed feed;
        float first;
        float second;
    };
    const Case cases[] = {
        // The reverb's stages without flags: only the output feed, to the default source.
        {0, 1, InputOutput, 0, 0}, {0, 1, Output, 3, 0}, {0, 1, Editor, 3, 0},
        // An editor analyzer (input only) with Source 2: input against output; both the same block.
        {kIn, 2, InputOutput, 1, 0}, {kIn, 2, Output, 0, 3}, {kIn, 2, Editor, 1, 3},
        {kIn, 0, InputOutput, 1, 0}, {kIn, 0, Output, 0, 0}, {kIn, 1, Output, 3, 0},
        // Side-chain only with Source 2: output against side-chain.
        {kSide, 2, InputOutput, 0, 2}, {kSide, 2, Output, 3, 0}, {kSide, 2, Editor, 3, 2},
        {kSide, 1, InputOutput, 2, 0}, {kSide, 1, Output, 0, 0},
        {kIn | kSide, 4, InputOutput, 1, 2}, {kIn | kSide, 4, Output, 0, 0}, {kIn | kSide, 3, Output, 0, 3},
        // A Source outside 0 to 5 routes nothing, whatever the flags.
        {kIn | kSide, 9, InputOutput, 0, 0}, {kIn | kSide, 9, Editor, 0, 0}, {kIn, -1, Editor, 0, 0},
        {kSide, 6, Output, 0, 0},
    };
    const std::vector<float> input(16, 1.0f), side(16, 2.0f), output(16, 3.0f);
    const float* in[1] = {input.data()};
    const float* sc[1] = {side.data()};
    const float* out[1] = {output.data()};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.capabilities) << " " << c.source << " " << c.feed);
        std::unique_ptr<YSpectrumAnalyzer> analyzer = Make(c.capabilities, c.source);
        if (c.feed == InputOutput)
            analyzer->FeedInputOutput(in, sc, 16, 1);
        else if (c.feed == Output)
            analyzer->Feed(out, 16, 1);
        else
            analyzer->FeedEditor(in, sc, out, 16, 1);
        for (int32_t s = 0; s < 2; ++s)
        {
            const YSpectrumLevel& level = analyzer->GetSource(s).Levels[0];
            const float expected = s == 0 ? c.first : c.second;
            EXPECT_EQ(level.Fill, expected != 0 ? 16 : 0) << s;
            if (expected != 0)
            {
                EXPECT_EQ(level.Frame[0], expected) << s;
            }
        }
    }
}

TEST(YSpectrumAnalyzerTest, GatesFollowActivityViewsFreezeAndHiddenRunning)
{
    const std::vector<float> block(8, 0.5f);
    const float* channels[1] = {block.data()};
    auto filled = [](YSpectrumAnalyzer& a) { return a.GetSource(0).Levels[0].Fill; };
    struct Case
    {
        bool enabled;
        bool hidden;
        bool freeze;
        int32_t views;
        bool inputFeeds;
        bool outputFeeds;
    };
    const Case cases[] = {
        {true, false, false, 1, true, true},   {true, false, false, 0, false, false},
        {true, false, true, 1, false, false},  {true, true, true, 0, true, true},
        {false, true, false, 0, true, false},  {false, false, false, 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.enabled << c.hidden << c.freeze << c.views);
        for (const Feed feed : {InputOutput, Editor, Output})
        {
            auto analyzer = std::make_unique<YSpectrumAnalyzer>();
            analyzer->Capabilities = YSpectrumAnalyzer::AnalyzerHasInput;
            analyzer->Source = 0;
            analyzer->Enabled = c.enabled;
            analyzer->EnableWhenHidden = c.hidden;
            analyzer->Setup(48000.0, true);
            analyzer->Freeze = c.freeze;
            analyzer->ViewCount = c.views;
            // Output only reaches a source with Source 1.
            if (feed == Output)
                analyzer->Source = 1;
            if (feed == InputOutput)
                analyzer->FeedInputOutput(channels, channels, 8, 1);
            else if (feed == Editor)
                analyzer->FeedEditor(channels, channels, channels, 8, 1);
            else
                analyzer->Feed(channels, 8, 1);
            const bool expected = feed == Output ? c.outputFeeds : c.inputFeeds;
            EXPECT_EQ(filled(*analyzer), expected ? 8 : 0) << feed;
        }
    }
}

// Holds a lock on another thread while the body runs.
template <typename Body>
void WhileHeldElsewhere(YLockable& lock, Body body)
{
    std::atomic<int32_t> phase{0};
    std::thread holder([&] {
        lock.Lock(true, true, false);
        phase = 1;
        while (phase.load() != 2)
            std::this_thread::yield();
        lock.Unlock(true);
    });
    while (phase.load() != 1)
        std::this_thread::yield();
    body();
    phase = 2;
    holder.join();
}

TEST(YSpectrumAnalyzerTest, BusyLocksAndSourcesNotSetUpLeaveTheBlockOutAndCountIt)
{
    const std::vector<float> block(64, 0.5f);
    const float* channels[1] = {block.data()};
    std::unique_ptr<YSpectrumAnalyzer> analyzer = Make(0, 1);
    YSpectrumSource& source = analyzer->GetSource(0);
    // A render (or a set-up) holds the source.
    WhileHeldElsewhere(source.SourceLock, [&] { analyzer->Feed(channels, 64, 1); });
    EXPECT_EQ(source.Levels[0].Fill, 0);
    EXPECT_EQ(source.DroppedBlocks.load(), 1);
    // A set-up holds the analyzer.
    WhileHeldElsewhere(analyzer->Lock, [&] { analyzer->Feed(channels, 64, 1); });
    EXPECT_EQ(analyzer->GetDroppedBlocks(), 1);
    analyzer->Feed(channels, 64, 1);
    EXPECT_EQ(source.Levels[0].Fill, 64);

    // A source that was never set up waits for the next set-up instead of allocating now.
    auto fresh = std::make_unique<YSpectrumAnalyzer>();
    fresh->FeedSource(channels, 64, 1, -1);
    EXPECT_EQ(fresh->GetSource(0).Levels[0].Frame.Count(), 0);
    EXPECT_EQ(fresh->GetSource(0).DroppedBlocks.load(), 1);
    // ... as does one whose frame belongs to an earlier transform size (here: set up without
    // curves, then re-sized while inactive).
    analyzer->Enabled = false;
    analyzer->FFTSizePow = 10;
    analyzer->Setup(48000.0, true);
    analyzer->EnableWhenHidden = true;
    analyzer->FeedSource(channels, 64, 1, -1);
    EXPECT_EQ(source.Levels[0].Fill, 64);
    EXPECT_EQ(source.DroppedBlocks.load(), 2);
}

TEST(YSpectrumAnalyzerTest, ChannelModesPickOrMixTheChannels)
{
    const std::vector<float> a(4, 1.0f), b(4, 3.0f), c(4, 8.0f);
    const float* channels[3] = {a.data(), b.data(), c.data()};
    struct Case
    {
        int32_t mode;
        int32_t count;
        int32_t index;
        float first;
        float second;
    };
    const Case cases[] = {
        {0, 2, -1, 1.0f, 0}, {1, 2, -1, 3.0f, 0}, {2, 2, -1, 2.0f, 0}, {3, 2, -1, 1.0f, 3.0f},
        {3, 2, 0, 2.0f, 0},  {2, 3, -1, 4.0f, 0}, {1, 1, -1, 1.0f, 0}, {3, 1, -1, 1.0f, 0},
        {7, 2, -1, 0, 0},    {2, 2, 1, 0, 2.0f},
    };
    // A channel without a buffer (a bus the host left unconnected) feeds nothing.
    const float* missing[2] = {a.data(), nullptr};
    std::unique_ptr<YSpectrumAnalyzer> unconnected = Make(0, 1);
    unconnected->FeedSource(missing, 4, 2, -1);
    EXPECT_EQ(unconnected->GetSource(0).Levels[0].Fill, 0);
    for (const Case& t : cases)
    {
        SCOPED_TRACE(testing::Message() << t.mode << " " << t.count << " " << t.index);
        std::unique_ptr<YSpectrumAnalyzer> analyzer = Make(0, 1);
        analyzer->AnalyzerChannelMode = t.mode;
        analyzer->FeedSource(channels, 4, t.count, t.index);
        for (int32_t s = 0; s < 2; ++s)
        {
            const YSpectrumLevel& level = analyzer->GetSource(s).Levels[0];
            const float expected = s == 0 ? t.first : t.second;
            ASSERT_EQ(level.Fill, expected != 0 ? 4 : 0) << s;
            if (expected != 0)
            {
                EXPECT_FLOAT_EQ(level.Frame[3], expected) << s;
            }
        }
    }
}

TEST(YSpectrumAnalyzerTest, SetupFramesWindowsAndReducesByTheWorkedNumbers)
{
    // N = 4096 with overlap 0.75 at 48 kHz: 3072 samples kept, a frame every 1024 samples, 46.875
    // frames per second and 14 frames averaged over 0.3 s.
    std::unique_ptr<YSpectrumAnalyzer> analyzer = Make(0, 1);
    YSpectrumSource& source = analyzer->GetSource(0);
    EXPECT_EQ(analyzer->FFTSize, 4096);
    EXPECT_EQ(source.KeptSamples, 3072);
    auto* average = static_cast<YSpectrumMovingAverage*>(source.GetAccumulator(0, 0));
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(average->GetFrames(), 14);
    EXPECT_EQ(source.GetAccumulator(0, 1), nullptr);
    FrameCounter counter;
    source.AddListener(&counter);
    const std::vector<float> tone = Sine(1000.0, 48000.0, 8192);
    const float* channels[1] = {tone.data()};
    analyzer->Feed(channels, 4096, 1);
    EXPECT_EQ(counter.frames, 1);
    channels[0] = tone.data() + 4096;
    analyzer->Feed(channels, 1023, 1);
    EXPECT_EQ(counter.frames, 1);
    channels[0] = tone.data() + 5119;
    analyzer->Feed(channels, 1, 1);
    EXPECT_EQ(counter.frames, 2);

    // Overlap powers: 0 keeps nothing; a product that is no multiple of 4 is rounded down to one.
    for (const auto& [power, overlap, kept] : {std::tuple{12, 0, 0}, {5, 6, 28}, {5, 99, 28}, {5, -3, 0}})
    {
        analyzer->FFTSizePow = power;
        analyzer->OverlapPow = overlap;
        analyzer->Setup(48000.0, true);
        EXPECT_EQ(source.KeptSamples, kept) << power << " " << overlap;
        EXPECT_EQ(analyzer->OverlapPow, overlap);
    }
    // Loaded sizes are used within 2^5 to 2^16 and stay as loaded; super-resolution fixes 2048.
    for (const auto& [power, super, size] : {std::tuple{40, false, 65536}, {-3, false, 32}, {4, false, 32},
                                             {16, true, 2048}})
    {
        analyzer->FFTSizePow = power;
        analyzer->SuperResolution = super;
        analyzer->Setup(48000.0, true);
        EXPECT_EQ(analyzer->FFTSize, size) << power;
        EXPECT_EQ(analyzer->FFTSizePow, power);
        EXPECT_EQ(analyzer->GetSource(0).Levels[0].Frame.Count(), size);
    }
    // Time resolution shortens the window towards 20 ms (960 samples), limited to 0 .. 1.
    analyzer->SuperResolution = false;
    analyzer->FFTSizePow = 12;
    for (const auto& [resolution, length] : {std::pair{1.0, 960}, {5.0, 960}, {0.0, 4096}, {-2.0, 4096},
                                             {0.5, 960 + 784}})
    {
        analyzer->TimeResolution = resolution;
        analyzer->Setup(48000.0, true);
        EXPECT_EQ(analyzer->Window.GetLength(), length) << resolution;
    }
    // A level range needs depth below 0 dB.
    analyzer->ResolutiondB = 0;
    analyzer->Setup(48000.0, true);
    EXPECT_EQ(analyzer->MinimumLevel, -1.0);
    EXPECT_EQ(analyzer->ResolutiondB, 0);
    // Very long averages are cut to a ring of 64 MiB, which the set-up takes as one block: a block
    // a frame took the memory of the whole ring before any frame came, and the time of thousands
    // of allocations.
    analyzer->AverageLength = 1e9;
    int64_t allocations = 0;
    {
        test::YRealtimeChecker counter;
        analyzer->Setup(48000.0, true);
        allocations = counter.GetAllocationCount();
    }
    average = static_cast<YSpectrumMovingAverage*>(source.GetAccumulator(0, 0));
    EXPECT_EQ(average->GetFrames(), (64 << 20) / (2048 * 4));
    EXPECT_LT(allocations, 64);
    source.RemoveListener(&counter);

    struct Rate
    {
        double host;
        int32_t reduction;
        double rate;
    };
    for (const Rate& r : {Rate{100000.0, 1, 100000.0}, {96000.0, 1, 96000.0}, {88200.0, 1, 88200.0},
                          {120000.0, 2, 60000.0}, {176400.0, 2, 88200.0}, {192000.0, 2, 96000.0},
                          {352800.0, 4, 88200.0}, {384000.0, 4, 96000.0}, {768000.0, 8, 96000.0}})
    {
        std::unique_ptr<YSpectrumAnalyzer> reduced = Make(0, 1, r.host);
        EXPECT_EQ(reduced->RateReduction, r.reduction) << r.host;
        EXPECT_DOUBLE_EQ(reduced->SampleRate, r.rate) << r.host;
        EXPECT_DOUBLE_EQ(reduced->HostSampleRate, r.host);
    }
    // A block of 101 samples at a reduction of 2 brings 50.
    std::unique_ptr<YSpectrumAnalyzer> reduced = Make(0, 1, 192000.0);
    const std::vector<float> block = Noise(101, 3);
    channels[0] = block.data();
    reduced->Feed(channels, 101, 1);
    EXPECT_EQ(reduced->GetSource(0).Levels[0].Fill, 50);
    // Rates below 1 change nothing.
    reduced->Setup(0.5, true);
    EXPECT_DOUBLE_EQ(reduced->HostSampleRate, 192000.0);
}

TEST(YSpectrumAnalyzerTest, PeakDetectionLowersAllButThePeaksAndTheStatisticsAccumulate)
{
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    analyzer->FFTSizePow = 5;
    analyzer->LogAveraging = false;
    analyzer->CurveEnabled[0] = false;
    analyzer->CurveEnabled[3] = true;
    analyzer->PeakDetection = 0.5;
    analyzer->Setup(48000.0, true);
    YSpectrumSource& source = analyzer->GetSource(0);
    ASSERT_NE(source.GetAccumulator(0, 3), nullptr);
    const float magnitudes[16] = {1, 1, 2, 3, 4, 6, 10, 6, 4, 3, 2, 1, 1, 1, 1, 1};
    float spectrum[32] = {};
    spectrum[0] = magnitudes[0];
    spectrum[1] = 100.0f; // the Nyquist value is left out
    for (int32_t b = 1; b < 16; ++b)
        spectrum[2 * b + 1] = magnitudes[b];
    analyzer->ProcessSpectrum(source, spectrum, 0);
    float read[16];
    source.GetAccumulator(0, 3)->Read(read);
    for (int32_t b = 0; b < 16; ++b)
    {
        const float expected = magnitudes[b] * analyzer->MagnitudeScale * (b == 6 ? 1.0f : 1e-3f);
        EXPECT_NEAR(read[b], expected, expected * 1e-4) << b;
    }

    // The kinds, on their own.
    const float empty = YSpectrumAccumulator::kEmptyValue;
    YSpectrumMovingAverage moving;
    moving.Setup(3, 4, 10.0);
    float out[2];
    moving.Read(out);
    EXPECT_EQ(out[0], empty);
    for (const float v : {1.0f, 2.0f, 3.0f, 7.0f})
    {
        const float frame[2] = {v, -v};
        moving.Add(frame);
    }
    moving.Read(out);
    EXPECT_FLOAT_EQ(out[0], 4.0f); // (2 + 3 + 7) / 3
    EXPECT_FLOAT_EQ(out[1], -4.0f);
    // After a reset the frames from before count no more, also while the ring fills again.
    moving.Reset();
    for (const float v : {5.0f, 1.0f})
    {
        const float frame[2] = {v, -v};
        moving.Add(frame);
    }
    moving.Read(out);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    EXPECT_FLOAT_EQ(out[1], -3.0f);
    YSpectrumLongTermAverage longTerm;
    longTerm.Setup(1, 4, 10.0);
    const float silence[2] = {-23.0f, -10.0f};
    longTerm.Add(silence);
    longTerm.Read(out);
    EXPECT_EQ(out[0], empty);
    const float loud[2] = {-2.0f, -9.0f};
    longTerm.Add(loud);
    longTerm.Add(silence);
    longTerm.Read(out);
    EXPECT_EQ(out[0], -2.0f);
    YSpectrumDecayingPeak decaying;
    decaying.Setup(1, 4, 10.0);
    const float high[2] = {0.0f, -1.0f};
    const float low[2] = {-5.0f, -5.0f};
    decaying.Add(high);
    decaying.Add(low);
    decaying.Add(low);
    decaying.Read(out);
    EXPECT_NEAR(out[0], -0.2f, 1e-6);
    YSpectrumMaximum maximum;
    maximum.Setup(1, 4, 10.0);
    maximum.Read(out);
    EXPECT_EQ(out[0], YSpectrumAccumulator::kFloorValue);
    maximum.Add(high);
    maximum.Add(low);
    maximum.Read(out);
    EXPECT_EQ(out[1], -1.0f);
}

TEST(YSpectrumAnalyzerTest, SuperResolutionFramesLowerLevelsHalfAsOften)
{
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    analyzer->SuperResolution = true;
    analyzer->CurveEnabled[1] = true;
    analyzer->Setup(48000.0, true);
    analyzer->ViewCount = 1;
    YSpectrumSource& source = analyzer->GetSource(0);
    EXPECT_EQ(source.KeptSamples, 1536);
    const std::vector<float> noise = Noise(4 * 48000, 5);
    const float* channels[1] = {noise.data()};
    analyzer->Feed(channels, int32_t(noise.size()), 1);
    int32_t counts[5];
    for (int32_t level = 0; level < 5; ++level)
        counts[level] = static_cast<YSpectrumLongTermAverage*>(source.GetAccumulator(level, 1))->Count;
    EXPECT_EQ(counts[0], (4 * 48000 - 2048) / 512 + 1);
    // Each level waits for its first full frame, then completes one for every two of the level above.
    for (int32_t level = 1; level < 5; ++level)
        EXPECT_NEAR(counts[level], counts[level - 1] / 2.0, 4.0) << level;
}

// Feeds a tone into source 0 and renders kind 0.
std::vector<float> RenderTone(YSpectrumAnalyzer& analyzer, double frequency, int32_t kind = 0)
{
    const std::vector<float> tone = Sine(frequency, analyzer.HostSampleRate, int32_t(analyzer.HostSampleRate));
    const float* channels[1] = {tone.data()};
    analyzer.Feed(channels, int32_t(tone.size()), 1);
    std::vector<float> curve(1024);
    analyzer.RenderCurve(analyzer.GetSource(0), curve.data(), kind, 0.0);
    return curve;
}

TEST(YSpectrumAnalyzerTest, TriedRenderMatchesTheRenderAndGivesUpWhenTheSourceIsBusy)
{
    std::unique_ptr<YSpectrumAnalyzer> analyzer = Make(0, 1);
    const std::vector<float> expected = RenderTone(*analyzer, 1000.0);
    YSpectrumSource& source = analyzer->GetSource(0);
    std::vector<float> curve(1024, -1.0f);
    {
        test::YRealtimeChecker checker;
        EXPECT_TRUE(analyzer->TryRenderCurve(source, curve.data(), 0, 0.0));
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(curve, expected);
    // The source held by another thread: nothing rendered, nothing waited for.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        source.SourceLock.Lock(true, true, false);
        held = true;
        while (!release)
            std::this_thread::yield();
        source.SourceLock.Unlock(true);
    });
    while (!held)
        std::this_thread::yield();
    std::fill(curve.begin(), curve.end(), -1.0f);
    {
        test::YRealtimeChecker checker;
        EXPECT_FALSE(analyzer->TryRenderCurve(source, curve.data(), 0, 0.0));
        EXPECT_REALTIME_CLEAN(checker);
    }
    release = true;
    holder.join();
    EXPECT_TRUE(std::all_of(curve.begin(), curve.end(), [](float v) { return v == -1.0f; }));
}

TEST(YSpectrumAnalyzerTest, RenderedCurvesShowATonesLevelAtItsFrequency)
{
    struct Case
    {
        bool super;
        bool log;
        double frequency;
        int32_t kind;
    };
    for (const Case& c : {Case{false, true, 1000.0, 0}, {false, false, 1000.0, 0}, {true, true, 100.0, 0},
                          {true, true, 8000.0, 3}, {false, true, 5000.0, 2}, {false, false, 440.0, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.super << c.log << " " << c.frequency << " " << c.kind);
        auto analyzer = std::make_unique<YSpectrumAnalyzer>();
        analyzer->SuperResolution = c.super;
        analyzer->LogAveraging = c.log;
        for (bool& enabled : analyzer->CurveEnabled)
            enabled = true;
        analyzer->Setup(48000.0, true);
        analyzer->ViewCount = 1;
        // Before any frame: silence (in the linear domain the start values read as 0, not NaN).
        std::vector<float> curve(1024);
        analyzer->RenderCurve(analyzer->GetSource(0), curve.data(), c.kind, 0.0);
        for (const float v : curve)
            ASSERT_TRUE(std::isfinite(v) && v >= 0.0f && v < 1e-3f) << v;
        curve = RenderTone(*analyzer, c.frequency, c.kind);
        const int32_t peak = int32_t(std::max_element(curve.begin(), curve.end()) - curve.begin());
        EXPECT_NEAR(peak, DisplayPointOf(c.frequency), 3);
        // A sine of amplitude 1 reads about 0.5 (the window-normalised magnitude); the lower levels
        // of the super-resolution are lifted by 0.316 neper per level (their bins are narrower).
        const double lift = c.super && c.frequency < 5100.0 ? 20.0 / std::log(10.0) * 0.316 * 2.0 : 0.0;
        EXPECT_NEAR(20.0 * std::log10(curve[size_t(peak)]), 20.0 * std::log10(0.5) + lift, 3.0);
        for (const float v : curve)
            ASSERT_TRUE(std::isfinite(v));
    }
    // Without an accumulator of the kind the curve is all zeros.
    std::unique_ptr<YSpectrumAnalyzer> analyzer = Make(0, 1);
    std::vector<float> curve = RenderTone(*analyzer, 1000.0, 1);
    EXPECT_TRUE(std::all_of(curve.begin(), curve.end(), [](float v) { return v == 0.0f; }));
}

TEST(YSpectrumAnalyzerTest, DeharmonizeKeepsTheBinsTheirHarmonicsConfirm)
{
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    analyzer->FFTSizePow = 5;
    analyzer->Setup(48000.0, true);
    float input[12];
    for (int32_t i = 0; i < 12; ++i)
        input[i] = 0.1f * float(i + 1);
    for (const double amount : {1.0, 0.5})
    {
        SCOPED_TRACE(amount);
        float x[12];
        std::copy(input, input + 12, x);
        analyzer->YSpectrumAnalyzerCore::Deharmonize(x, 12, amount);
        const double v = std::pow(1.0 - amount, 16.0);
        double expected[12];
        for (int32_t j = 0; j < 12; ++j)
        {
            double value = input[j];
            for (int32_t h = 2; h <= 3; ++h)
            {
                if (j >= 1 && j <= 11 / h)
                {
                    double band = 0.0;
                    for (int32_t b = h * j - h + 1; b <= h * j; ++b)
                        band += input[b];
                    value *= v + (1.0 - v) * band;
                }
                else
                {
                    value *= v;
                }
            }
            expected[j] = value;
        }
        const double top = *std::max_element(expected, expected + 12);
        for (int32_t j = 0; j < 12; ++j)
            EXPECT_NEAR(x[j], expected[j] * 1.2 / top, 1e-5) << j;
        if (amount == 1.0)
        {
            EXPECT_EQ(x[4], 0.0f);
        }
    }
    EXPECT_FLOAT_EQ(float(std::pow(0.5, 16.0)), 0.0000152587890625f);
    // No amount, or a spectrum below 1e-5, is left alone.
    float quiet[12] = {1e-6f, 2e-6f};
    analyzer->YSpectrumAnalyzerCore::Deharmonize(quiet, 12, 1.0);
    EXPECT_EQ(quiet[1], 2e-6f);
}

TEST(YSpectrumAnalyzerTest, PrefilterAndCurveProcessingShapeTheDisplay)
{
    struct Case
    {
        double depth;
        double level;
        bool active;
        float gain; // at the envelope's point
    };
    for (const Case& c : {Case{0.0, 12.0, true, 1.0f}, {1.0, 0.0, false, 1.0f}, {1.0, 6.0, true, 1.0f / 1.9952623f},
                          {0.5, 12.0, true, 1.0f / 1.9952623f}})
    {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.level);
        auto analyzer = std::make_unique<YSpectrumAnalyzer>();
        analyzer->Depth = c.depth;
        analyzer->Prefiltering.Reset(c.level, c.level);
        analyzer->Prefiltering.Update();
        analyzer->Setup(48000.0, true);
        EXPECT_EQ(analyzer->PrefilterActive, c.active);
        if (c.active)
        {
            EXPECT_NEAR(analyzer->PrefilterCurve[500], c.gain, 1e-5);
        }
        std::vector<float> curve(1024, 2.0f);
        analyzer->ApplyPrefilter(curve.data());
        EXPECT_NEAR(curve[500], 2.0f * (c.active ? c.gain : 1.0f), 1e-5);
        // Not running: the curve is left as it is.
        analyzer->Enabled = false;
        analyzer->Setup(48000.0, true);
        std::fill(curve.begin(), curve.end(), 2.0f);
        analyzer->ApplyPrefilter(curve.data());
        EXPECT_EQ(curve[500], 2.0f);
    }

    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    YCurveProcessing processing = analyzer->MakeCurveProcessing(false);
    std::vector<float> curve(1024, 1.0f);
    processing.Process(curve.data());
    EXPECT_NEAR(20.0 * std::log10(curve[1023] / curve[0]), 3.0 * 9.9658 * 1023.0 / 1024.0, 0.01);
    analyzer->Slope = 0.00005;
    analyzer->Gain = 6.0;
    std::fill(curve.begin(), curve.end(), 1.0f);
    processing.Process(curve.data());
    EXPECT_FLOAT_EQ(curve[1023], curve[0]);
    EXPECT_NEAR(curve[0], 1.9952623f, 1e-5);
    analyzer->Gain = 0.0;
    for (const auto& [view, bands] : {std::pair{2, 10}, {1, 30}, {0, 1024}, {5, 1024}})
    {
        analyzer->ViewType = view;
        for (int32_t i = 0; i < 1024; ++i)
            curve[size_t(i)] = float(i % 7);
        processing.Process(curve.data());
        int32_t runs = 1;
        for (int32_t i = 1; i < 1024; ++i)
            runs += curve[size_t(i)] != curve[size_t(i - 1)] || (bands == 1024) ? 1 : 0;
        if (bands < 1024)
        {
            EXPECT_LE(runs, bands) << view;
            EXPECT_EQ(curve[0], 6.0f); // every band holds its maximum
            EXPECT_EQ(curve[1023], 6.0f);
        }
        else
        {
            EXPECT_EQ(curve[3], 3.0f) << view;
        }
    }
    float levels[1024] = {1e-12f, 1.0f, 10.0f};
    ConvertToDecibels(levels);
    EXPECT_NEAR(levels[0], -200.0f, 1e-3);
    EXPECT_NEAR(levels[1], 0.0f, 1e-6);
    EXPECT_NEAR(levels[2], 20.0f, 1e-4);
}

// The display weights its curves while the set-up side prepares the prefilter anew: every curve it
// weights carries one whole prefilter, the old or the new.
TEST(YSpectrumAnalyzerTest, PrefilterChangesWhileTheDisplayAppliesIt)
{
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    analyzer->Prefiltering.Reset(6.0, 6.0);
    analyzer->Prefiltering.Update();
    analyzer->Setup(48000.0, true);
    const float gains[2] = {float(std::exp(-6.0 * 0.115129254758358)), float(std::exp(-3.0 * 0.115129254758358))};
    std::atomic<bool> changing{true};
    std::thread setup([&] {
        for (int32_t i = 0; i < 300; ++i)
        {
            analyzer->Depth = (i & 1) != 0 ? 0.5 : 1.0;
            analyzer->UpdateProcessing(false);
        }
        changing = false;
    });
    std::vector<float> curve(1024);
    int32_t applied = 0;
    while (changing.load() || applied < 10)
    {
        ++applied;
        std::fill(curve.begin(), curve.end(), 1.0f);
        analyzer->ApplyPrefilter(curve.data());
        ASSERT_TRUE(std::abs(curve[0] - gains[0]) < 1e-6f || std::abs(curve[0] - gains[1]) < 1e-6f) << curve[0];
        ASSERT_EQ(std::count(curve.begin(), curve.end(), curve[0]), 1024);
    }
    setup.join();
}

TEST(YSpectrumAnalyzerTest, FeedingNeitherAllocatesNorWaitsWhileAnotherThreadRendersAndSetsUp)
{
    for (const double rate : {48000.0, 96000.0, 192000.0})
    {
        SCOPED_TRACE(rate);
        auto analyzer = std::make_unique<YSpectrumAnalyzer>();
        analyzer->Capabilities = YSpectrumAnalyzer::AnalyzerHasInput;
        analyzer->Source = 2;
        analyzer->SuperResolution = rate == 96000.0;
        analyzer->PeakDetection = rate == 192000.0 ? 0.3 : 0.0;
        for (bool& enabled : analyzer->CurveEnabled)
            enabled = true;
        analyzer->Setup(rate, true);
        analyzer->ViewCount = 1;
        const std::vector<float> left = Noise(8192, 1), right = Sine(440.0, rate, 8192);
        std::atomic<bool> stop{false};
        std::atomic<bool> finite{true};
        // Two display threads render one source each; the first also sets the analyzer up again.
        auto render = [&](int32_t s) {
            std::vector<float> curve(1024);
            for (int32_t round = 0; !stop.load(); ++round)
            {
                for (int32_t kind = 0; kind < 4; ++kind)
                {
                    analyzer->RenderCurve(analyzer->GetSource(s), curve.data(), kind, 0.3);
                    if (!std::all_of(curve.begin(), curve.end(), [](float v) { return std::isfinite(v); }))
                        finite = false;
                }
                if (s == 0 && round % 16 == 15)
                    analyzer->Setup(rate, true);
            }
        };
        std::thread display(render, 0);
        std::thread second(render, 1);
        const std::vector<int32_t> sizes = test::RealtimeBlockSizes(2048);
        size_t position = 0;
        {
            test::YRealtimeChecker checker;
            for (const int32_t size : sizes)
            {
                if (position + size_t(size) > left.size())
                    position = 0;
                const float* channels[2] = {left.data() + position, right.data() + position};
                analyzer->FeedInputOutput(channels, channels, size, 2);
                analyzer->Feed(channels, size, 2);
                position += size_t(size);
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        stop = true;
        display.join();
        second.join();
        EXPECT_TRUE(finite.load());
    }
}

TEST(YSpectrumAnalyzerTest, ListenersComeAndGoWhileTheFeedRuns)
{
    // A display adds and removes its listeners while the audio thread feeds frames: the list
    // grows and shrinks under the feed (the feed walked a list being moved before), and a
    // listener once removed hears no further frame.
    std::unique_ptr<YSpectrumAnalyzer> analyzer = std::make_unique<YSpectrumAnalyzer>();
    analyzer->Capabilities = 0;
    analyzer->Source = 1;
    analyzer->FFTSizePow = 6;
    analyzer->Setup(48000.0, true);
    analyzer->ViewCount = 1;
    YSpectrumSource& source = analyzer->GetSource(0);
    struct AtomicCounter : YSpectrumListener
    {
        void OnFrame(YSpectrumSource&) override { frames.fetch_add(1, std::memory_order_relaxed); }
        std::atomic<int32_t> frames{0};
    };
    std::atomic<bool> stop{false};
    // The feed runs in blocks of 256 with a short gap between them, as an audio thread does: a
    // feed that never paused could take the source's lock again before a waiting display woke.
    std::thread feed([&] {
        const std::vector<float> noise = Noise(4096, 7);
        size_t position = 0;
        while (!stop.load())
        {
            const float* channels[1] = {noise.data() + position};
            analyzer->Feed(channels, 256, 1);
            position = (position + 256) % noise.size();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    int32_t heardAfterRemoval = 0;
    for (int32_t round = 0; round < 300; ++round)
    {
        std::vector<std::unique_ptr<AtomicCounter>> listeners;
        for (int32_t i = 0; i < 9; ++i)
        {
            listeners.push_back(std::make_unique<AtomicCounter>());
            source.AddListener(listeners.back().get());
        }
        for (auto& listener : listeners)
        {
            source.RemoveListener(listener.get());
            const int32_t frames = listener->frames.load();
            std::this_thread::yield();
            heardAfterRemoval += listener->frames.load() - frames;
        }
    }
    stop = true;
    feed.join();
    EXPECT_EQ(heardAfterRemoval, 0);
    EXPECT_TRUE(source.Listeners.IsEmpty());
}

TEST(YSpectrumAnalyzerTest, SetupWhenShownWaitsForTheFirstViewUnlessTheAnalysisIsNeededNow)
{
    const std::vector<float> block(64, 0.5f);
    const float* channels[1] = {block.data()};

    // Nobody shows it: no analysis storage, and a block fed meanwhile analyses nothing.
    YSpectrumAnalyzer kept;
    kept.SetupWhenShown(48000.0);
    EXPECT_TRUE(kept.IsSetupPending());
    EXPECT_EQ(kept.FFTSize, 0);
    EXPECT_EQ(kept.GetSource(0).Levels[0].Frame.Count(), 0);
    kept.ViewCount = 1;
    kept.Feed(channels, 64, 1);
    EXPECT_EQ(kept.GetSource(0).Levels[0].Fill, 0);
    // A view asking for the display (none is made without a factory) sets it up, and the
    // feeds analyse from then on.
    kept.EnsureDisplay();
    EXPECT_FALSE(kept.IsSetupPending());
    EXPECT_EQ(kept.FFTSize, 4096);
    EXPECT_DOUBLE_EQ(kept.HostSampleRate, 48000.0);
    kept.Feed(channels, 64, 1);
    EXPECT_EQ(kept.GetSource(0).Levels[0].Fill, 64);

    // An analyzer with a view, one that runs hidden, or one set up already is set up at once.
    struct Case
    {
        const char* name;
        int32_t views;
        bool hidden;
        bool setUpBefore;
    };
    for (const Case& c : {Case{"viewed", 1, false, false}, Case{"hidden", 0, true, false},
                          Case{"set up before", 0, false, true}})
    {
        SCOPED_TRACE(c.name);
        YSpectrumAnalyzer analyzer;
        analyzer.ViewCount = c.views;
        analyzer.EnableWhenHidden = c.hidden;
        if (c.setUpBefore)
            analyzer.Setup(44100.0, true);
        analyzer.SetupWhenShown(96000.0);
        EXPECT_FALSE(analyzer.IsSetupPending());
        EXPECT_DOUBLE_EQ(analyzer.HostSampleRate, 96000.0);
        EXPECT_GT(analyzer.FFTSize, 0);
    }

    // A load that makes a waiting analyzer run hidden sets it up with the loaded settings; a
    // load that does not leaves it waiting.
    YSpectrumAnalyzer settings;
    settings.EnableWhenHidden = true;
    settings.FFTSizePow = 10;
    YXMLNode hiddenNode;
    YStoreContext store(YStoreContext::kStoring, &hiddenNode);
    settings.Store(store);
    settings.EnableWhenHidden = false;
    YXMLNode shownNode;
    YStoreContext storeShown(YStoreContext::kStoring, &shownNode);
    settings.Store(storeShown);

    YSpectrumAnalyzer loaded;
    loaded.SetupWhenShown(48000.0);
    YStoreContext loadShown(0, &shownNode);
    loaded.Store(loadShown);
    EXPECT_TRUE(loaded.IsSetupPending());
    EXPECT_EQ(loaded.FFTSize, 0);
    YStoreContext loadHidden(0, &hiddenNode);
    loaded.Store(loadHidden);
    EXPECT_FALSE(loaded.IsSetupPending());
    EXPECT_EQ(loaded.FFTSize, 1024);
    EXPECT_DOUBLE_EQ(loaded.HostSampleRate, 48000.0);
}

} // namespace
} // namespace spectrum_analyzer_test
} // namespace corvale

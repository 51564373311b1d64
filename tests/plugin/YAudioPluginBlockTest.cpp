#include "AutomationTestSupport.h"
#include "BlockTestSupport.h"
#include "support/HostBlockSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

using test::BlockPlugin;
using test::HostDriver;

// A stereo plug-in at 48 kHz with blocks of up to 512 samples, driven through the test host.
struct Rig
{
    explicit Rig(int32_t parameters = 0, bool smoothed = false, int32_t maxBlock = 512)
        : plugin(new BlockPlugin(parameters, smoothed)), driver(plugin)
    {
        driver.Configure(48000.0, 2, maxBlock);
    }
    void Fill(float value, int32_t n = 512)
    {
        for (int32_t c = 0; c < 2; ++c)
            std::fill(driver.Input(c), driver.Input(c) + n, value);
    }
    void RunOnce(int32_t n) { driver.RunBlocks({n}, 1); }

    BlockPlugin* plugin;
    HostDriver driver;
};

TEST(YAudioPluginBlockTest, ASleepingPluginWakesOnSoundOrMidiAndSleepsAfterTwoSecondsOfSilence)
{
    Rig rig;
    BlockPlugin& plugin = *rig.plugin;
    rig.plugin->constant = 0.0f;

    // After set-up the first silent block sleeps at once: outputs cleared, nothing processed.
    rig.Fill(0.0f);
    rig.driver.outputData[0][5] = 3.0f;
    rig.RunOnce(512);
    EXPECT_TRUE(plugin.IsSleeping());
    EXPECT_EQ(plugin.samplesProcessed, 0);
    EXPECT_EQ(rig.driver.Output(0)[5], 0.0f);

    // A queued MIDI event makes a silent block run.
    rig.driver.SendMidi(0, 0x90, 60, 100);
    rig.RunOnce(512);
    EXPECT_EQ(plugin.samplesProcessed, 512);
    EXPECT_FALSE(plugin.IsSleeping());

    // Sound wakes it; a magnitude of exactly 1e-8 counts as sound.
    plugin.ClearRecords();
    rig.Fill(0.0f);
    rig.driver.Input(1)[7] = -1e-8f;
    rig.RunOnce(512);
    EXPECT_EQ(plugin.samplesProcessed, 512);
    EXPECT_FALSE(plugin.IsSleeping());
    EXPECT_EQ(plugin.silenceCountdown, 96000);

    // Two seconds of silence (96,000 samples at 48 kHz) send it to sleep; one non-silent sample
    // in between starts the count again.
    rig.Fill(0.0f);
    std::vector<int32_t> blocks(187, 512); // 95,744 samples
    rig.driver.RunBlocks(blocks);
    EXPECT_FALSE(plugin.IsSleeping());
    rig.driver.Input(0)[100] = 0.5f;
    rig.RunOnce(512);
    rig.Fill(0.0f);
    rig.driver.RunBlocks(blocks);
    EXPECT_FALSE(plugin.IsSleeping());
    rig.RunOnce(256);
    EXPECT_TRUE(plugin.IsSleeping());
    EXPECT_EQ(plugin.silenceCountdown, YAudioPlugin::kSleepMarker);

    // A wake from outside the audio path restarts the count at the next block.
    plugin.ClearRecords();
    plugin.WakeUpChain();
    rig.RunOnce(64);
    EXPECT_EQ(plugin.samplesProcessed, 64);
    EXPECT_FALSE(plugin.IsSleeping());

    // With the process-wide setting off nothing sleeps.
    GetPluginSleepOnSilence().store(false);
    rig.driver.RunBlocks(std::vector<int32_t>(200, 512));
    EXPECT_FALSE(plugin.IsSleeping());
    GetPluginSleepOnSilence().store(true);
}

TEST(YAudioPluginBlockTest, SubBlocksAreCutAtMidiEventsAndAutomationPoints)
{
    Rig rig(1);
    BlockPlugin& plugin = *rig.plugin;
    plugin.options.editorFlags[4] &= uint8_t(~YAudioPlugin::kMaySleep);
    plugin.WakeUp();
    rig.Fill(0.25f);
    rig.RunOnce(512);
    ASSERT_FALSE(plugin.IsSleeping());

    struct Case
    {
        const char* name;
        int32_t n;
        std::vector<int32_t> midi;
        int32_t automation; // offset, or -1 for none
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"one sample", 1, {}, -1, {1}},
        {"whole block", 512, {}, -1, {512}},
        {"event at 0", 512, {0}, -1, {512}},
        {"event at 100", 512, {100}, -1, {100, 412}},
        {"events out of order", 512, {300, 100}, -1, {100, 200, 212}},
        {"automation at 256", 512, {}, 256, {256, 256}},
        {"event and automation", 512, {64}, 256, {64, 192, 256}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plugin.ClearRecords();
        rig.driver.RunBlocks({c.n}, 1, [&](int32_t, HostDriver& driver) {
            for (int32_t position : c.midi)
                driver.SendMidi(position, 0x90, 60, 100);
            if (c.automation >= 0)
                driver.Automate(c.automation, 0, plugin.parameters[0]->GetNormalizedValue() > 0.5 ? 0.0 : 1.0);
        });
        EXPECT_EQ(plugin.subBlocks, c.expected);
        EXPECT_TRUE(plugin.GetMIDIQueue().IsEmpty());
    }

    // Two notes at the same position are dispatched in arrival order: on then off leaves none held.
    plugin.ClearRecords();
    rig.driver.RunBlocks({512}, 1, [&](int32_t, HostDriver& driver) {
        driver.SendMidi(200, 0x90, 64, 100);
        driver.SendMidi(200, 0x80, 64, 0);
    });
    EXPECT_EQ(plugin.subBlocks, (std::vector<int32_t>{200, 312}));
    EXPECT_EQ(plugin.GetMIDIProcessor().GetHeldCount(0, 64), 0);
}

TEST(YAudioPluginBlockTest, AutomatedValuesMoveAlongTheirPointsBetweenSubBlocks)
{
    Rig rig(1);
    BlockPlugin& plugin = *rig.plugin;
    rig.Fill(0.25f);
    rig.RunOnce(512);
    // A host value queued for sample 128 of a block: the block is cut there and the parameter
    // moves from 0.5 towards it.
    plugin.ClearRecords();
    rig.driver.RunBlocks({512}, 1, [](int32_t, HostDriver& driver) { driver.Automate(128, 0, 1.0); });
    ASSERT_EQ(plugin.subBlocks, (std::vector<int32_t>{128, 384}));
    EXPECT_DOUBLE_EQ(plugin.firstValues[0], 0.5);
    EXPECT_DOUBLE_EQ(plugin.firstValues[1], 1.0);

    // A smoothed parameter automated over a block is refreshed at the modulation step (32).
    Rig smooth(1, true);
    smooth.Fill(0.25f);
    smooth.RunOnce(512);
    smooth.plugin->ClearRecords();
    smooth.driver.RunBlocks({512}, 1, [](int32_t, HostDriver& driver) { driver.Automate(256, 0, 1.0); });
    ASSERT_EQ(smooth.plugin->subBlocks.size(), 16u);
    for (int32_t length : smooth.plugin->subBlocks)
        EXPECT_EQ(length, 32);
    EXPECT_GT(smooth.plugin->firstValues[4], 0.5);
    EXPECT_LT(smooth.plugin->firstValues[4], 1.0);
}

// A host change without a sample position, written between blocks, moves the parameter along the
// same values at the same samples whatever the host's block size: the sub-blocks and the values
// taken at them lie on a grid anchored to the running sample position.
TEST(YAudioPluginBlockTest, AutomatedValuesFollowTheRunningPositionWhateverTheHostBlockSize)
{
    constexpr int32_t kLength = 2048;
    constexpr int32_t kWriteAt = 515;
    const auto trace = [&](bool smoothed, const std::vector<int32_t>& sizes) {
        Rig rig(1, smoothed);
        BlockPlugin& plugin = *rig.plugin;
        rig.Fill(0.25f);
        rig.RunOnce(512);
        plugin.ClearRecords();
        int32_t done = 0;
        for (size_t block = 0; done < kLength; ++block)
        {
            const int32_t n = test::NextHostBlockLength(sizes, block, done, kLength, kWriteAt);
            if (done == kWriteAt)
                rig.driver.Automate(YAutomationQueue::kEndOfBlock, 0, 1.0);
            rig.RunOnce(n);
            done += n;
        }
        std::vector<double> values;
        for (size_t i = 0; i < plugin.subBlocks.size(); ++i)
            values.insert(values.end(), size_t(plugin.subBlocks[i]), plugin.firstValues[i]);
        return values;
    };
    for (const bool smoothed : {false, true})
    {
        SCOPED_TRACE(smoothed ? "smoothed" : "stepped");
        const std::vector<double> reference = trace(smoothed, {64});
        ASSERT_EQ(reference.size(), size_t(kLength));
        EXPECT_EQ(reference[kWriteAt - 1], 0.5);
        EXPECT_EQ(reference.back(), 1.0);
        for (const std::vector<int32_t>& sizes :
             std::vector<std::vector<int32_t>>{{1}, {7}, {256}, {512}, {1, 500, 13, 333, 2, 100, 7}})
        {
            SCOPED_TRACE(sizes[0]);
            EXPECT_EQ(trace(smoothed, sizes), reference);
        }
    }
}

TEST(YAudioPluginBlockTest, TheTransportFillsWhatTheHostLeavesOut)
{
    Rig rig;
    BlockPlugin& plugin = *rig.plugin;
    rig.Fill(0.25f);
    // No host values: tempo 120, positions counted from 0, bar start of a 4-beat bar.
    rig.RunOnce(480);
    const YTransportInfo& seen = plugin.GetTransport();
    EXPECT_EQ(seen.tempo, 120.0);
    EXPECT_EQ(seen.samplePosition, 0);
    EXPECT_EQ(seen.musicalPosition, 0.0);
    rig.RunOnce(480);
    EXPECT_EQ(seen.samplePosition, 480);
    EXPECT_NEAR(seen.musicalPosition, 480 * 2.0 / 48000.0, 1e-12);

    // Blocks cut into sub-blocks still advance by exactly one block.
    rig.driver.RunBlocks({480}, 1, [](int32_t, HostDriver& driver) { driver.SendMidi(100, 0x90, 60, 90); });
    rig.RunOnce(480);
    EXPECT_EQ(seen.samplePosition, 1440);

    // Host positions: a bar start derived from the numerator, jumps of more than 2 quarter notes.
    struct Case
    {
        double position;
        int32_t numerator;
        double barStart;
        bool jumped;
    };
    // Far positions too: one past 2^53, where a beat count has no exact integer, rounds as the
    // floating-point remainder does.
    const Case cases[] = {{9.5, 4, 8.0, true},       {11.5, 4, 8.0, false},         {14.5, 3, 12.0, true},
                          {13.0, 0, 12.0, false},    {1e15 + 7.5, 4, 1e15 + 4.0, true}, {1e17, 3, 1e17, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        rig.driver.transport = YTransportInfo();
        rig.driver.transport.musicalPosition = c.position;
        rig.driver.transport.timeSignatureNumerator = c.numerator;
        rig.RunOnce(64);
        EXPECT_EQ(seen.barStart, c.barStart);
        EXPECT_EQ((seen.flags & YTransportInfo::kPositionJumped) != 0, c.jumped);
    }
    // Play state changes are flagged.
    rig.driver.transport.flags = YTransportInfo::kPlaying;
    rig.RunOnce(64);
    EXPECT_EQ(seen.flags & (YTransportInfo::kPlaying | YTransportInfo::kPlayStateChanged),
              YTransportInfo::kPlaying | YTransportInfo::kPlayStateChanged);
    rig.RunOnce(64);
    EXPECT_EQ(seen.flags & YTransportInfo::kPlayStateChanged, 0);
}

TEST(YAudioPluginBlockTest, NaNInfiniteAndHugeValuesNeverReachTheOutputs)
{
    Rig rig;
    BlockPlugin& plugin = *rig.plugin;
    rig.Fill(0.25f);
    struct Case
    {
        const char* name;
        bool nan;
        bool huge;
        bool throws;
        bool throwsAtStart;
        float gain;
    };
    const Case cases[] = {
        {"NaN", true, false, false, false, 1.0f},
        {"huge", false, true, false, false, 1.0f},
        {"infinite gain", false, false, false, false, std::numeric_limits<float>::infinity()},
        {"NaN then an exception in the audio operation", true, true, true, false, 1.0f},
        // An exception outside the audio operation ends the block; the outputs are still bounded.
        {"an exception before the sub-blocks", false, false, false, true, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plugin.writeNaN = c.nan;
        plugin.writeHuge = c.huge;
        plugin.throwAfterWriting = c.throws;
        plugin.throwAtBlockStart = c.throwsAtStart;
        plugin.gain = c.gain;
        rig.driver.RunBlocks(std::vector<int32_t>(20, 97), 1);
        // Throwing allocates the exception; every other case stays clean.
        if (!c.throws && !c.throwsAtStart)
        {
            EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
        }
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            for (int32_t i = 0; i < 97; ++i)
            {
                const float x = rig.driver.Output(channel)[i];
                ASSERT_TRUE(std::isfinite(x));
                ASSERT_LE(std::fabs(x), 100000.0f);
            }
        }
        if (c.huge)
        {
            EXPECT_EQ(rig.driver.Output(0)[96], 100000.0f);
        }
        if (c.nan || c.throwsAtStart)
        {
            EXPECT_EQ(rig.driver.Output(0)[0], 0.0f);
        }
        if (c.throwsAtStart)
        {
            EXPECT_EQ(rig.driver.Output(1)[96], -100000.0f);
        }
    }
}

TEST(YAudioPluginBlockTest, ABypassPassingTheInputThroughBoundsItOnTheWay)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float in[] = {0.25f, std::nanf(""), inf, -inf, 1e30f, -1e30f, 1e-40f, -0.0f, -0.5f};
    const float out[] = {0.25f, 0.0f, 100000.0f, -100000.0f, 100000.0f, -100000.0f, 0.0f, 0.0f, -0.5f};
    constexpr int32_t n = int32_t(std::size(in));
    for (const bool smart : {false, true})
    {
        SCOPED_TRACE(smart ? "smart bypass, past its fade" : "plain bypass");
        Rig rig;
        BlockPlugin& plugin = *rig.plugin;
        plugin.smartBypass = smart;
        plugin.SetBypass(true);
        rig.Fill(0.25f);
        rig.driver.RunBlocks(std::vector<int32_t>(100, 480), 1);
        const int64_t processed = plugin.samplesProcessed;
        for (int32_t c = 0; c < 2; ++c)
            std::copy(std::begin(in), std::end(in), rig.driver.Input(c));
        rig.driver.RunBlocks({n}, 0);
        EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
        EXPECT_EQ(plugin.samplesProcessed, processed);
        // Through the host's buffers, and in place.
        std::vector<float> left(std::begin(in), std::end(in));
        std::vector<float> right(std::begin(in), std::end(in));
        float* inPlace[2] = {left.data(), right.data()};
        plugin.ProcessBlock(inPlace, inPlace, n, YTransportInfo());
        for (int32_t i = 0; i < n; ++i)
        {
            SCOPED_TRACE(i);
            for (const float x :
                 {rig.driver.Output(0)[i], rig.driver.Output(1)[i], left[size_t(i)], right[size_t(i)]})
            {
                ASSERT_EQ(x, out[i]);
                ASSERT_EQ(std::signbit(x), std::signbit(out[i]));
            }
        }
    }
}

TEST(YAudioPluginBlockTest, APluginThatWasNeverSetUpOutputsSilence)
{
    BlockPlugin plugin;
    plugin.Initialize();
    plugin.constant = 0.75f;
    std::vector<float> in(64, 0.5f);
    std::vector<float> left(64, 9.0f);
    std::vector<float> right(64, 9.0f);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    plugin.ProcessBlock(inputs, outputs, 64, YTransportInfo());
    EXPECT_EQ(plugin.samplesProcessed, 0);
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_EQ(right[63], 0.0f);
    // A count below 1 processes nothing.
    plugin.ProcessBlock(inputs, outputs, 0, YTransportInfo());
}

TEST(YAudioPluginBlockTest, ABusyPluginPassesItsInputThroughWithoutWaiting)
{
    // Either block lock held by another thread (set-up or a load holds the processing lock, an
    // edit from the GUI the parameter lock): the block passes its input through and never waits.
    for (const bool parameterLock : {false, true})
    {
        SCOPED_TRACE(parameterLock ? "parameter lock" : "processing lock");
        Rig rig;
        BlockPlugin& plugin = *rig.plugin;
        plugin.gain = 0.5f;
        rig.Fill(0.25f);
        rig.RunOnce(256);
        EXPECT_EQ(rig.driver.Output(0)[10], 0.125f);
        plugin.ClearRecords();
        {
            test::LockHeldElsewhere busy(parameterLock ? plugin.GetParameterLock() : plugin.GetProcessingLock());
            rig.driver.RunBlocks({256, 256}, 0);
        }
        EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
        EXPECT_EQ(plugin.samplesProcessed, 0);
        EXPECT_EQ(rig.driver.Output(0)[10], 0.25f);
        EXPECT_EQ(rig.driver.Output(1)[255], 0.25f);
        // Free again: processed.
        rig.RunOnce(256);
        EXPECT_EQ(plugin.samplesProcessed, 256);
        EXPECT_EQ(rig.driver.Output(0)[10], 0.125f);
    }
}

// A host moving parameters from its own thread while the audio thread runs blocks: no block meets
// a lock the change holds (none passes its input through), and the last value of each parameter
// is the one the plug-in runs with.
TEST(YAudioPluginBlockTest, HostChangesFromAnotherThreadNeverTurnABlockDry)
{
    constexpr int32_t kParameters = 3;
    Rig rig(kParameters);
    BlockPlugin& plugin = *rig.plugin;
    plugin.options.editorFlags[4] &= uint8_t(~YAudioPlugin::kMaySleep);
    plugin.gain = 0.5f;
    rig.Fill(0.25f);
    rig.RunOnce(64);
    std::atomic<bool> audioDone{false};
    std::atomic<int32_t> moves{0};
    double last[kParameters] = {0.5, 0.5, 0.5};
    std::thread host;
    const auto moveParameters = [&] {
        for (int32_t move = 0; !audioDone.load(std::memory_order_acquire); ++move)
        {
            const int32_t index = move % kParameters;
            last[index] = double(move % 101) / 100.0;
            plugin.SetParameterFromHost(0x7FFFFFFF, index, last[index]);
            moves.fetch_add(1, std::memory_order_relaxed);
        }
    };
    int32_t dry = 0;
    // The host's thread starts once the audio thread runs (before the checker counts). On a
    // loaded machine it may get little time while the blocks run: they run on in rounds until
    // it has made its moves (or the rounds run out).
    for (int32_t round = 0; round < 50 && (round == 0 || moves.load(std::memory_order_relaxed) <= 1000); ++round)
    {
        rig.driver.RunBlocks(
            std::vector<int32_t>(20000, 64), 2,
            [&](int32_t block, HostDriver&) {
                if (block == 0 && round == 0)
                    host = std::thread(moveParameters);
            },
            [&](int32_t, HostDriver& driver) {
                if (driver.Output(0)[0] != 0.125f || driver.Output(1)[63] != 0.125f)
                    ++dry;
            });
        EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    }
    audioDone.store(true, std::memory_order_release);
    host.join();
    EXPECT_GT(moves.load(), 1000);
    EXPECT_EQ(dry, 0);
    rig.RunOnce(64);
    for (int32_t index = 0; index < kParameters; ++index)
    {
        EXPECT_DOUBLE_EQ(plugin.parameters[size_t(index)]->GetNormalizedValue(), last[index]) << index;
        EXPECT_DOUBLE_EQ(plugin.parameters[size_t(index)]->GetApplied(), last[index]) << index;
    }
}

// A host block longer than the largest the host announced, processed in place (the plug-in copies
// such inputs first): run in pieces of the announced size without allocating, every sample
// through the plug-in, and a change at an offset in a later piece ramps to that sample as in one
// block (on the grid of the running position: lines every 256 samples, the block starting 1,512
// samples in, so at 24, 280 and 536).
TEST(YAudioPluginBlockTest, ABlockLongerThanAnnouncedRunsInPiecesWithoutAllocating)
{
    Rig rig(1, false, 256);
    BlockPlugin& plugin = *rig.plugin;
    plugin.options.editorFlags[4] &= uint8_t(~YAudioPlugin::kMaySleep);
    plugin.gain = 0.5f;
    constexpr int32_t kLong = 1000;
    std::vector<float> channels[2] = {std::vector<float>(kLong), std::vector<float>(kLong)};
    bool clean = false;
    std::string report;
    std::thread audio([&] {
        float* pointers[2] = {channels[0].data(), channels[1].data()};
        std::optional<test::YRealtimeChecker> checker;
        for (const int32_t n : {256, 256, kLong, kLong})
        {
            if (n == kLong && !checker)
                checker.emplace();
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < n; ++i)
                    channels[c][size_t(i)] = float(i + 1) / 1024.0f;
            if (n == kLong && plugin.samplesProcessed > 512)
            {
                plugin.ClearRecords();
                rig.driver.Automate(700, 0, 1.0);
            }
            rig.driver.host.ProcessAudio(pointers, pointers, n);
        }
        clean = checker->IsClean();
        if (!clean)
            report = checker->Describe();
    });
    audio.join();
    EXPECT_TRUE(clean) << report;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kLong; ++i)
            ASSERT_EQ(channels[c][size_t(i)], float(i + 1) / 2048.0f) << c << " " << i;
    EXPECT_EQ(plugin.samplesProcessed, kLong);
    int32_t start = 0;
    bool cutAtChange = false;
    for (size_t k = 0; k < plugin.subBlocks.size(); ++k)
    {
        EXPECT_LE(plugin.subBlocks[k], 256);
        const int32_t line = start < 24 ? 0 : 24 + (start - 24) / 256 * 256;
        EXPECT_NEAR(plugin.firstValues[k], start < 700 ? 0.5 + 0.5 * line / 700.0 : 1.0, 1e-9) << start;
        cutAtChange = cutAtChange || start == 700;
        start += plugin.subBlocks[k];
    }
    EXPECT_EQ(start, kLong);
    EXPECT_TRUE(cutAtChange);
}

TEST(YAudioPluginBlockTest, AnOfflineRenderWaitsForTheParameterLock)
{
    // No deadline applies offline: the block waits for an edit to finish rather than leave the
    // render's sound to the timing of another thread.
    Rig rig;
    BlockPlugin& plugin = *rig.plugin;
    plugin.gain = 0.5f;
    plugin.SetRenderingOffline(true);
    rig.Fill(0.25f);
    rig.RunOnce(256);
    plugin.ClearRecords();
    std::atomic<bool> holding{false};
    std::thread edit([&] {
        YScopedLock hold(plugin.GetParameterLock());
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    while (!holding)
        std::this_thread::yield();
    rig.RunOnce(256);
    edit.join();
    EXPECT_EQ(plugin.samplesProcessed, 256);
    EXPECT_EQ(rig.driver.Output(0)[10], 0.125f);
}

TEST(YAudioPluginBlockTest, BlocksOfEverySizeWithAutomationAndMidiNeitherAllocateNorWait)
{
    for (int32_t parameters : {0, 20})
    {
        SCOPED_TRACE(parameters);
        Rig rig(parameters, false, 512);
        for (int32_t c = 0; c < 2; ++c)
        {
            for (int32_t i = 0; i < 512; ++i)
                rig.driver.Input(c)[i] = float(std::sin(0.01 * (i + 1)));
        }
        std::vector<int32_t> sizes;
        for (int32_t i = 0; i < 1200; ++i)
            sizes.push_back(i % 7 == 0 ? 512 : 1 + (i * 37) % 512);
        rig.driver.RunBlocks(sizes, 4, [parameters](int32_t block, HostDriver& driver) {
            for (int32_t p = 0; p < parameters; ++p)
                driver.Automate((block * 13 + p * 7) % 64, p, ((block + p) % 10) / 10.0);
            if (block % 3 == 0)
                driver.SendMidi(block % 50, 0x90, uint8_t(block % 128), 100);
            if (block % 3 == 1)
                driver.SendMidi(0, 0x80, uint8_t((block - 1) % 128), 0);
        });
        EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
        int64_t total = 0;
        for (int32_t n : sizes)
            total += n;
        EXPECT_EQ(rig.plugin->samplesProcessed, total);
    }
}

TEST(YAudioPluginBlockTest, ALatencyCheckAskedByABlockIsServedOnTheGuiThread)
{
    Rig rig;
    BlockPlugin& plugin = *rig.plugin;
    rig.Fill(0.25f);
    rig.RunOnce(512);
    rig.driver.Tick();
    rig.driver.host.latencies.clear();

    // The processing latency changes; a change notice arms the re-check a quarter second ahead.
    plugin.latency = 256;
    plugin.SetupChangeRequested.ExecuteImmediately({nullptr, &plugin, 1});
    EXPECT_EQ(plugin.GetLatencyRecheckCountdown(), 12000);
    rig.driver.RunBlocks(std::vector<int32_t>(23, 512), 1);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    EXPECT_EQ(plugin.GetLatencyRecheckCountdown(), 224);
    EXPECT_TRUE(rig.driver.host.latencies.empty());
    rig.RunOnce(512);
    EXPECT_EQ(plugin.GetLatencyRecheckCountdown(), -1);
    // Nothing happens on the audio thread; the timer re-applies and reports.
    EXPECT_TRUE(rig.driver.host.latencies.empty());
    rig.driver.Tick();
    ASSERT_FALSE(rig.driver.host.latencies.empty());
    EXPECT_EQ(rig.driver.host.latencies.back(), 256);
    EXPECT_EQ(plugin.GetStoredLatency(), 256);
    EXPECT_EQ(plugin.GetDryDelayLineCount(), 2);
    EXPECT_EQ(plugin.dryDelayLines[0].GetLength(), 256);
}

TEST(YAudioPluginBlockTest, EachBlockPreparesThePluginsModulatedParametersOnly)
{
    Rig rig(3);
    BlockPlugin& plugin = *rig.plugin;
    EXPECT_EQ(plugin.GetModulatedParameters().Count(), 0);
    YNumberParameter& modulated = *plugin.parameters[1];
    modulated.CreateModulator(nullptr);
    modulated.CreateModulator(nullptr);
    ASSERT_EQ(plugin.GetModulatedParameters().Count(), 1);
    EXPECT_EQ(plugin.GetModulatedParameters()[0], &modulated);

    // A parameter that got its modulator before it joined the plug-in enters the list with it.
    YNumberParameter late;
    late.property.SetRange(0.0, 1.0);
    late.CreateModulator(nullptr);
    late.Setup(&plugin, YString("Late"), YString("Late"), YTinyString());
    ASSERT_EQ(plugin.GetModulatedParameters().Count(), 2);
    EXPECT_EQ(plugin.GetModulatedParameters()[1], &late);

    // A block moves the block values of the modulated parameters on and leaves the others alone.
    modulated.property.Write(0.8);
    modulated.SyncAppliedValue();
    plugin.parameters[0]->currentValue = 7.0;
    rig.Fill(0.25f);
    rig.RunOnce(64);
    EXPECT_EQ(modulated.currentValue, 0.8);
    EXPECT_EQ(plugin.parameters[0]->currentValue, 7.0);

    // A parameter that leaves the plug-in leaves the list.
    plugin.RemoveOwnedParameter(&late);
    ASSERT_EQ(plugin.GetModulatedParameters().Count(), 1);
    EXPECT_EQ(plugin.GetModulatedParameters()[0], &modulated);
}

// A plug-in whose processing is the block of its attached child, as a processor host runs its
// processors inside its own block.
class ChildRunningPlugin : public BlockPlugin
{
public:
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        if (child != nullptr)
            child->ProcessBlock(inputs, outputs, n, GetTransport());
    }
    BlockPlugin* child = nullptr;
};

// A child's block inside its parent's finds the parent's locks held on its thread and runs
// without taking them again; the same child's block on its own, between its parent's blocks on
// the same thread, takes them: held elsewhere, it passes its input through.
TEST(YAudioPluginBlockTest, AChildInsideItsParentsBlockRunsAndOnItsOwnStillMeetsTheLocks)
{
    auto child = std::make_unique<BlockPlugin>();
    child->Initialize();
    auto* parent = new ChildRunningPlugin;
    HostDriver driver(parent);
    parent->AttachChildPlugin(*child, false);
    parent->child = child.get();
    child->SetHostSampleRate(48000.0);
    child->SetHostChannelCount(2);
    child->SetHostMaxBlockSize(512);
    child->Setup();
    driver.Configure(48000.0, 2, 512);
    child->gain = 0.5f;
    for (int32_t c = 0; c < 2; ++c)
        std::fill(driver.Input(c), driver.Input(c) + 512, 0.25f);
    driver.RunBlocks({256, 64, 256}, 0);
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_EQ(child->samplesProcessed, 576);
    EXPECT_EQ(driver.Output(0)[10], 0.125f);

    // The driver runs each call's blocks on an audio thread of its own: the parent's block and
    // the child's own one share that thread here.
    child->ClearRecords();
    std::vector<float> own[2] = {std::vector<float>(256, 1.0f), std::vector<float>(256, 1.0f)};
    float* ownOutputs[2] = {own[0].data(), own[1].data()};
    std::unique_ptr<test::LockHeldElsewhere> busy;
    int64_t processedByParent = -1;
    driver.RunBlocks({256, 256}, 2, [&](int32_t block, HostDriver& host) {
        if (block != 1)
            return;
        processedByParent = child->samplesProcessed;
        busy = std::make_unique<test::LockHeldElsewhere>(child->GetProcessingLock());
        float* inputs[2] = {host.Input(0), host.Input(1)};
        child->ProcessBlock(inputs, ownOutputs, 256, parent->GetTransport());
    });
    busy.reset();
    EXPECT_EQ(processedByParent, 256);
    EXPECT_EQ(child->samplesProcessed, 256) << "the busy locks stopped the child's own block";
    EXPECT_EQ(own[0][10], 0.25f) << "passed through, not processed";
    EXPECT_EQ(own[1][255], 0.25f);
}

} // namespace
} // namespace corvale

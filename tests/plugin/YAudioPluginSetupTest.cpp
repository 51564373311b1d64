#include "BlockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace corvale
{
namespace
{

using test::BlockPlugin;
using test::HostDriver;

TEST(YAudioPluginSetupTest, OversamplingFactorsSelectTheirOptions)
{
    BlockPlugin plugin;
    plugin.Initialize();
    struct Case
    {
        int32_t factor;
        int32_t option;
    };
    const Case cases[] = {{12, 8}, {1, 0}, {0, 0}, {-5, 0}, {2, 1}, {8, 7}, {9, 8}, {16, 8}, {17, 9},
                          {1024, 14}, {1025, 0}, {2048, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        plugin.SetOversamplingFactor(c.factor);
        EXPECT_EQ(plugin.oversamplingNormal.property.Get(), c.option);
    }
}

TEST(YAudioPluginSetupTest, OfflineRenderingUsesTheLargerOfTheTwoOversamplingChoices)
{
    struct Case
    {
        bool offline;
        int32_t normal;
        int32_t offlineOption;
        int32_t factor;
    };
    const Case cases[] = {{true, 1, 3, 4}, {true, 3, 1, 4}, {false, 1, 3, 2}, {false, 0, 0, 1},
                          // Options beyond the oversampler's largest factor run at that factor.
                          {false, 14, 0, YOversampler::kMaxFactor}};
    for (const Case& c : cases)
    {
        BlockPlugin plugin;
        plugin.Initialize();
        plugin.SetRenderingOffline(c.offline);
        plugin.oversamplingNormal.property.Write(c.normal);
        plugin.oversamplingOffline.property.Write(c.offlineOption);
        plugin.UpdateOversamplingFactor();
        EXPECT_EQ(plugin.GetOversamplingFactor(), c.factor) << c.normal << " " << c.offlineOption;
    }
}

TEST(YAudioPluginSetupTest, OversampledProcessingRunsAtTheRaisedRateWithItsLatency)
{
    auto* plugin = new BlockPlugin();
    plugin->oversamplingNormal.property.Write(3);
    plugin->latency = 1000;
    HostDriver driver(plugin);
    driver.Configure(44100.0, 2, 256);
    EXPECT_EQ(plugin->GetOversamplingFactor(), 4);
    EXPECT_DOUBLE_EQ(plugin->GetProcessingSampleRate(), 176400.0);
    EXPECT_EQ(plugin->GetGuiRampSamples(), 3528);
    ASSERT_NE(plugin->GetOversampler(), nullptr);
    const int32_t oversamplerLatency = plugin->GetOversampler()->GetLatency();
    // Integer division first, then the oversampler's own delay.
    EXPECT_EQ(plugin->ComputeLatency(), 1000 / 4 + oversamplerLatency);
    EXPECT_EQ(driver.host.GetReportedLatency(), 1000 / 4 + oversamplerLatency);

    // A constant input comes back at its level once the filters have settled, without allocating.
    for (int32_t c = 0; c < 2; ++c)
        std::fill(driver.Input(c), driver.Input(c) + 256, 0.5f);
    std::vector<int32_t> sizes;
    for (int32_t i = 0; i < 60; ++i)
        sizes.push_back(i % 2 == 0 ? 256 : 1 + (i * 53) % 256);
    plugin->ClearRecords();
    driver.RunBlocks(sizes, 4);
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    int64_t total = 0;
    for (int32_t n : sizes)
        total += n;
    EXPECT_EQ(plugin->samplesProcessed, 4 * total);
    EXPECT_NEAR(driver.Output(0)[0], 0.5f, 0.01f);
    EXPECT_NEAR(driver.Output(1)[100], 0.5f, 0.01f);
}

// Where an impulse comes out of a plug-in that passes its input on (loudest sample), in blocks of n;
// loudest takes its level.
int32_t SetupTestImpulseDelay(HostDriver& driver, int32_t n, int32_t length, float* level = nullptr)
{
    int32_t loudestAt = -1;
    float loudest = 0.0f;
    for (int32_t done = 0; done < length; done += n)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            std::fill(driver.Input(c), driver.Input(c) + n, 0.0f);
            if (done == 0)
                driver.Input(c)[0] = 1.0f;
        }
        driver.RunBlockHere(n);
        for (int32_t i = 0; i < n; ++i)
        {
            if (std::fabs(driver.Output(0)[i]) > loudest)
            {
                loudest = std::fabs(driver.Output(0)[i]);
                loudestAt = done + i;
            }
        }
    }
    if (level != nullptr)
        *level = loudest;
    return loudestAt;
}

// The latency told to the host is where the signal comes out of a plug-in that passes its input
// on (the oversampler's delay, to the nearest sample where the factor makes it fractional), at
// every oversampling option and several rates; bypassed, the dry path's delay is the same.
TEST(YAudioPluginSetupTest, TheReportedLatencyIsTheMeasuredDelayAtEveryOversampling)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        for (int32_t option = 0; option <= 6; ++option)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, option " << option);
            auto* plugin = new BlockPlugin();
            plugin->oversamplingNormal.property.Write(option);
            // Processing halves the signal, so that the bypassed dry path shows by its level.
            plugin->gain = 0.5f;
            HostDriver driver(plugin);
            driver.Configure(rate, 2, 256);
            const int32_t reported = driver.host.GetReportedLatency();
            ASSERT_GE(reported, 0);
            const int32_t length = ((reported + 512) / 256 + 1) * 256;
            float level = 0.0f;
            EXPECT_EQ(SetupTestImpulseDelay(driver, 256, length, &level), reported);
            EXPECT_LT(level, 0.75f);
            // Bypassed in silence, the plug-in asleep: the crossfade is over by the time sound
            // comes back, and the dry path comes out with the same delay.
            for (int32_t c = 0; c < 2; ++c)
                std::fill(driver.Input(c), driver.Input(c) + 256, 0.0f);
            for (int32_t block = 0; block < 2000 && !plugin->IsSleeping(); ++block)
                driver.RunBlockHere(256);
            ASSERT_TRUE(plugin->IsSleeping());
            plugin->SetBypass(true);
            for (int32_t block = 0; block < 40; ++block)
                driver.RunBlockHere(256);
            EXPECT_TRUE(plugin->GetBypassState());
            EXPECT_EQ(SetupTestImpulseDelay(driver, 256, length, &level), reported) << "bypassed";
            EXPECT_NEAR(level, 1.0f, 1e-3f) << "bypassed";
        }
    }
}

TEST(YAudioPluginSetupTest, LatencyReportingOffTellsTheHostZeroWhileTheDryPathStillCompensates)
{
    auto* plugin = new BlockPlugin();
    plugin->latency = 300;
    plugin->enableLatencyReporting = false;
    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 128);
    ASSERT_FALSE(driver.host.latencies.empty());
    EXPECT_EQ(driver.host.latencies.back(), 0);
    EXPECT_EQ(plugin->GetReportedLatency(), 0);
    EXPECT_EQ(plugin->GetStoredLatency(), 300);
    ASSERT_EQ(plugin->GetDryDelayLineCount(), 2);
    EXPECT_EQ(plugin->dryDelayLines[1].GetLength(), 300);
    EXPECT_EQ(plugin->GetExtraDelayLineCount(), 0);
}

TEST(YAudioPluginSetupTest, ChannelModesSetTheChannelCounts)
{
    struct Case
    {
        const char* name;
        int32_t maxChannels;
        int32_t hostChannels;
        int32_t mode;
        int32_t order;
        int32_t activeMode;
        int32_t processing;
        int32_t channels;
    };
    const Case cases[] = {
        {"mono host, Mono", 2, 1, YAudioPlugin::kMono, 0, YAudioPlugin::kMono, 1, 1},
        {"stereo, Left + Right", 2, 2, YAudioPlugin::kLeftRight, 0, YAudioPlugin::kLeftRight, 2, 2},
        {"stereo, Left", 2, 2, YAudioPlugin::kLeft, 0, YAudioPlugin::kLeft, 2, 1},
        {"quad host, stereo plug-in", 2, 4, YAudioPlugin::kLeftRight, 0, YAudioPlugin::kLeftRight, 2, 2},
        {"Surround on a stereo plug-in", 2, 2, YAudioPlugin::kSurround, 0, YAudioPlugin::kLeftRight, 2, 2},
        {"Surround on six channels", 8, 6, YAudioPlugin::kSurround, 0, YAudioPlugin::kSurround, 6, 6},
        {"Ambisonics order 2", 64, 32, YAudioPlugin::kAmbisonics, 2, YAudioPlugin::kAmbisonics, 16, 16},
        {"Ambisonics order 9 counts as first", 64, 32, YAudioPlugin::kAmbisonics, 9, YAudioPlugin::kAmbisonics, 4, 4},
        {"Ambisonics custom", 64, 32, YAudioPlugin::kAmbisonics, 7, YAudioPlugin::kAmbisonics, 10, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlockPlugin plugin;
        plugin.options.maxChannelCount = c.maxChannels;
        plugin.Initialize();
        plugin.channelMode = c.mode;
        plugin.ambisonicsOrder = c.order;
        plugin.SetHostSampleRate(48000.0);
        plugin.SetHostChannelCount(c.hostChannels);
        plugin.Setup();
        EXPECT_EQ(plugin.GetActiveChannelMode(), c.activeMode);
        EXPECT_EQ(plugin.GetProcessingChannelCount(), c.processing);
        EXPECT_EQ(plugin.GetChannelCount(), c.channels);
        EXPECT_EQ(plugin.GetBusStride(), std::max(2, c.hostChannels));
    }

    // A surround mask without an enabled channel enables the first.
    BlockPlugin masked;
    masked.options.maxChannelCount = 8;
    masked.Initialize();
    masked.channelMode = YAudioPlugin::kSurround;
    for (int32_t c = 0; c < 8; ++c)
        const_cast<YArray<uint8_t>&>(masked.GetChannelEnableMask())[c] = 0;
    masked.SetHostSampleRate(48000.0);
    masked.SetHostChannelCount(6);
    masked.Setup();
    EXPECT_EQ(masked.GetEnabledChannelCount(), 1);
    EXPECT_EQ(masked.GetChannelCount(), 1);
}

TEST(YAudioPluginSetupTest, SetupRestartsSleepTransportAndMidi)
{
    auto* plugin = new BlockPlugin();
    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 64);
    driver.SendMidi(10, 0x90, 60, 100);
    EXPECT_EQ(plugin->GetMIDIQueue().GetCount(), 1);
    plugin->Setup();
    EXPECT_TRUE(plugin->GetMIDIQueue().IsEmpty());
    // The parameter layer leaves the transport unknown; the first block counts from 0.
    EXPECT_EQ(plugin->GetTransport().tempo, -1.0);
    EXPECT_EQ(plugin->silenceCountdown, YAudioPlugin::kSleepMarker);
    // A rate below 1 sets nothing up.
    BlockPlugin idle;
    idle.Initialize();
    idle.SetHostSampleRate(0.0);
    idle.options.maxChannelCount = 2;
    idle.SetHostChannelCount(1);
    idle.Setup();
    EXPECT_EQ(idle.GetProcessingChannelCount(), 2);
}

// The editor's reset: set up again at once, the latency reported, the deferred step left to the
// next block.
TEST(YAudioPluginSetupTest, RestartSetsUpAgainReportsTheLatencyAndDefersTheLastStep)
{
    struct CountingPlugin : BlockPlugin
    {
        void DeferredSetup() override { ++deferredSetups; }
        int32_t deferredSetups = 0;
    };
    auto* plugin = new CountingPlugin();
    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 64);
    plugin->latency = 200;
    driver.SendMidi(10, 0x90, 60, 100);
    const size_t reports = driver.host.latencies.size();
    const int32_t deferred = plugin->deferredSetups;
    plugin->Restart();
    EXPECT_TRUE(plugin->GetMIDIQueue().IsEmpty());
    EXPECT_GT(plugin->deferredSetups, deferred);
    ASSERT_EQ(driver.host.latencies.size(), reports + 1);
    EXPECT_EQ(driver.host.latencies.back(), 200);
    EXPECT_EQ(plugin->GetReportedLatency(), 200);
    EXPECT_EQ(plugin->GetLatencyRecheckCountdown(), -1);
    // One more deferred step, run by the next block only (a block with sound: a silent one
    // after a set-up sleeps).
    for (int32_t channel = 0; channel < 2; ++channel)
        std::fill(driver.Input(channel), driver.Input(channel) + 64, 0.25f);
    const int32_t afterRestart = plugin->deferredSetups;
    driver.RunBlockHere(64);
    EXPECT_EQ(plugin->deferredSetups, afterRestart + 1);
    driver.RunBlockHere(64);
    EXPECT_EQ(plugin->deferredSetups, afterRestart + 1);
}

// A host's set-up call that would repeat the last set-up (the same inputs, nothing processed or
// changed since: a host that sets the rate and then resumes) is left out; each change below makes
// it run again.
TEST(YAudioPluginSetupTest, AHostSetupThatWouldRepeatTheLastOneIsLeftOut)
{
    struct CountingPlugin : BlockPlugin
    {
        CountingPlugin() : BlockPlugin(1, true) {}
        void SetupProcessing() override
        {
            BlockPlugin::SetupProcessing();
            ++setups;
        }
        int32_t setups = 0;
    };
    struct Case
    {
        const char* change;
        std::function<void(HostDriver& driver, CountingPlugin& plugin)> make;
        int32_t setups;
    };
    const auto index = [](CountingPlugin& plugin) { return plugin.FindParameter(YString("P0")); };
    const Case cases[] = {
        {"nothing", [](HostDriver&, CountingPlugin&) {}, 0},
        {"a block", [](HostDriver& driver, CountingPlugin&) { driver.RunBlockHere(64); }, 1},
        {"a silent block", [](HostDriver& driver, CountingPlugin&) {
             for (int32_t channel = 0; channel < 2; ++channel)
                 std::fill(driver.Input(channel), driver.Input(channel) + 64, 0.0f);
             driver.RunBlockHere(64);
             driver.RunBlockHere(64);
         }, 1},
        {"the rate", [](HostDriver& driver, CountingPlugin&) { driver.host.SetSampleRate(44100.0); }, 1},
        {"the largest block", [](HostDriver&, CountingPlugin& plugin) { plugin.SetHostMaxBlockSize(128); }, 1},
        {"the channels", [](HostDriver& driver, CountingPlugin&) { driver.host.SetChannels(1, 1); }, 1},
        {"offline", [](HostDriver& driver, CountingPlugin&) { driver.host.SetOfflineMode(true); }, 1},
        {"the channel mode", [](HostDriver&, CountingPlugin& plugin) { plugin.channelMode = 3; }, 1},
        {"oversampling", [](HostDriver&, CountingPlugin& plugin) { plugin.oversamplingNormal.property.Write(1); }, 1},
        {"a host change", [&](HostDriver&, CountingPlugin& plugin) { plugin.SetParameterFromHost(0, index(plugin), 0.9); }, 1},
        {"an editor's edit", [](HostDriver&, CountingPlugin& plugin) {
             plugin.parameters[0]->SetNormalizedValue(0.2);
             plugin.parameters[0]->NotifyValueChanged(true, false, false);
         }, 1},
        {"another plug-in's set-up", [](HostDriver&, CountingPlugin&) {
             BlockPlugin other;
             other.Initialize();
             other.Setup();
         }, 1},
        // A set-up made meanwhile is the last one, and the host's call repeats it.
        {"a set-up of its own", [](HostDriver&, CountingPlugin& plugin) { plugin.Setup(); }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        auto* plugin = new CountingPlugin();
        HostDriver driver(plugin);
        driver.Configure(48000.0, 2, 64);
        const int32_t before = plugin->setups;
        ASSERT_GE(before, 1);
        c.make(driver, *plugin);
        driver.host.UpdateSetup(false);
        EXPECT_EQ(plugin->setups - before, c.setups);
        // A set-up left out answers the host as one that ran.
        EXPECT_EQ(driver.host.latencies.back(), plugin->GetReportedLatency());
    }
}

TEST(YAudioPluginSetupTest, AChildTakesItsParentsViewOfTheAudio)
{
    BlockPlugin parent;
    parent.options.maxChannelCount = 4;
    parent.Initialize();
    parent.SetHostSampleRate(48000.0);
    parent.SetHostChannelCount(4);
    parent.oversamplingNormal.property.Write(1);
    parent.Setup();
    BlockPlugin child;
    child.options.minChannelCount = 1;
    parent.AttachChildPlugin(child, false);
    parent.SetupChildPlugin(child, true);
    EXPECT_EQ(child.options.maxChannelCount, 4);
    EXPECT_EQ(child.GetBusStride(), parent.GetBusStride());
    EXPECT_DOUBLE_EQ(child.GetHostSampleRate(), 96000.0);
    EXPECT_DOUBLE_EQ(child.GetProcessingSampleRate(), 96000.0);
    EXPECT_EQ(child.GetHostChannelCount(), 2);
    // A wake starts the child's silence count at two seconds of its own rate.
    child.MarkAwake();
    EXPECT_EQ(child.silenceCountdown, 192000);
}

} // namespace
} // namespace corvale

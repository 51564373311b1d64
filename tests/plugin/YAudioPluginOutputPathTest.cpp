#include "BlockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

using test::BlockPlugin;
using test::HostDriver;

// The output steps as the block loop runs them: a stereo plug-in at 48 kHz, blocks of up to 480
// samples, set up through the test host after the options are chosen.
struct OutputRig
{
    template <typename Choose>
    explicit OutputRig(Choose&& choose) : plugin(new BlockPlugin()), driver(plugin)
    {
        choose(*plugin);
        driver.Configure(48000.0, 2, 480);
    }
    void Fill(int32_t channel, float value) { std::fill(driver.Input(channel), driver.Input(channel) + 480, value); }

    BlockPlugin* plugin;
    HostDriver driver;
};

TEST(YAudioPluginOutputPathTest, BypassFadesOutThePluginAndLeavesTheDelayedDrySignal)
{
    OutputRig rig([](BlockPlugin& plugin) {
        plugin.gain = 0.5f;
        plugin.latency = 100;
    });
    rig.Fill(0, 1.0f);
    rig.Fill(1, -1.0f);
    rig.driver.RunBlocks({480, 480}, 1);
    EXPECT_FLOAT_EQ(rig.driver.Output(0)[479], 0.5f);
    rig.plugin->SetBypass(true);
    rig.driver.RunBlocks(std::vector<int32_t>(8, 480), 1);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    // Over 2,400 samples the processed 0.5 gives way to the dry 1, which the plug-in with its
    // latency keeps delivering through its dry delay lines.
    EXPECT_FLOAT_EQ(rig.driver.Output(0)[479], 1.0f);
    EXPECT_FLOAT_EQ(rig.driver.Output(1)[479], -1.0f);
    EXPECT_TRUE(rig.plugin->GetBypassState());
    EXPECT_FLOAT_EQ(rig.plugin->GetCrossfadePosition(), 1.0f);
}

TEST(YAudioPluginOutputPathTest, BypassCrossfadeRunsLinearlyAcrossHostBlocks)
{
    OutputRig rig([](BlockPlugin& plugin) { plugin.gain = 0.5f; });
    rig.Fill(0, 1.0f);
    rig.Fill(1, 1.0f);
    rig.driver.RunBlocks({480}, 1);
    rig.plugin->SetBypass(true);
    for (int32_t block = 0; block < 5; ++block)
    {
        rig.driver.RunBlocks({480}, 1);
        for (int32_t i = 0; i < 480; i += 97)
        {
            const double k = double(block * 480 + i);
            ASSERT_NEAR(rig.driver.Output(0)[i], 0.5 + 0.5 * k / 2400.0, 1e-5) << block << " " << i;
        }
    }
    // Complete without latency: the input passes straight through.
    rig.driver.RunBlocks({480}, 1);
    EXPECT_FLOAT_EQ(rig.driver.Output(0)[0], 1.0f);
}

// A plug-in loaded bypassed, or bypassed while the host had it suspended, starts its first block
// after the set-up bypassed: the processed sound never played, so no fade lets it through.
TEST(YAudioPluginOutputPathTest, BypassSetBeforeTheFirstBlockAfterASetUpHoldsFromItsFirstSample)
{
    OutputRig rig([](BlockPlugin& plugin) {
        plugin.gain = 0.5f;
        plugin.SetBypass(true);
    });
    rig.Fill(0, 1.0f);
    rig.Fill(1, 1.0f);
    rig.driver.RunBlocks({480}, 1);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    EXPECT_FLOAT_EQ(rig.driver.Output(0)[0], 1.0f);
    EXPECT_FLOAT_EQ(rig.driver.Output(1)[479], 1.0f);
    EXPECT_FLOAT_EQ(rig.plugin->GetCrossfadePosition(), 1.0f);

    // Switched on while suspended, after processed blocks: the resume's first block processes.
    rig.plugin->SetBypass(false);
    rig.driver.Configure(48000.0, 2, 480);
    rig.Fill(0, 1.0f);
    rig.Fill(1, 1.0f);
    rig.driver.RunBlocks({480}, 1);
    EXPECT_FLOAT_EQ(rig.driver.Output(0)[0], 0.5f);
    EXPECT_FALSE(rig.plugin->GetBypassState());
}

TEST(YAudioPluginOutputPathTest, RightModeProcessesTheRightChannelAndDelaysTheLeftOne)
{
    OutputRig rig([](BlockPlugin& plugin) {
        plugin.gain = 2.0f;
        plugin.latency = 20;
        plugin.channelMode = YAudioPlugin::kRight;
    });
    ASSERT_EQ(rig.plugin->activeChannelMode, YAudioPlugin::kRight);
    for (int32_t i = 0; i < 480; ++i)
    {
        rig.driver.Input(0)[i] = float(i + 1);
        rig.driver.Input(1)[i] = 0.25f;
    }
    rig.driver.RunBlocks({480, 480}, 1);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    for (int32_t i = 0; i < 480; ++i)
    {
        const float delayed = i < 20 ? float(480 - 20 + i + 1) : float(i - 20 + 1);
        ASSERT_FLOAT_EQ(rig.driver.Output(0)[i], delayed) << i;
        ASSERT_FLOAT_EQ(rig.driver.Output(1)[i], 0.5f) << i;
    }
    // The host's input is left as it came.
    EXPECT_FLOAT_EQ(rig.driver.Input(0)[0], 1.0f);
}

TEST(YAudioPluginOutputPathTest, MonoAndZeroStereoPutsTheProcessedMidOnBothChannels)
{
    OutputRig rig([](BlockPlugin& plugin) {
        plugin.gain = 2.0f;
        plugin.channelMode = YAudioPlugin::kMonoZeroStereo;
    });
    rig.Fill(0, 0.75f);
    rig.Fill(1, 0.25f);
    rig.driver.RunBlocks({480, 333, 1}, 1);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    EXPECT_FLOAT_EQ(rig.driver.Output(0)[0], 1.0f);
    EXPECT_FLOAT_EQ(rig.driver.Output(1)[0], 1.0f);
    EXPECT_FLOAT_EQ(rig.driver.Input(0)[0], 0.75f);
}

TEST(YAudioPluginOutputPathTest, LimiterHoldsTheOutputBelowFullScale)
{
    OutputRig rig([](BlockPlugin& plugin) {
        plugin.gain = 4.0f;
        plugin.limiterOn = true;
    });
    for (int32_t i = 0; i < 480; ++i)
        rig.driver.Input(0)[i] = rig.driver.Input(1)[i] = float(0.5 * std::sin(2.0 * M_PI * 100.0 * i / 48000.0));
    rig.driver.RunBlocks({480, 480, 480}, 1);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    float peak = 0.0f;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 480; ++i)
            peak = std::max(peak, std::fabs(rig.driver.Output(c)[i]));
    EXPECT_LE(peak, 0.99427f);
    EXPECT_GT(peak, 0.99f);
}

TEST(YAudioPluginOutputPathTest, AuditionOfAPluginThatChangesNothingIsSilence)
{
    OutputRig rig([](BlockPlugin& plugin) { plugin.auditionDifference = true; });
    for (int32_t i = 0; i < 480; ++i)
    {
        rig.driver.Input(0)[i] = float(std::sin(0.01 * i));
        rig.driver.Input(1)[i] = float(std::cos(0.02 * i));
    }
    rig.driver.RunBlocks({480, 200}, 1);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 200; ++i)
            ASSERT_EQ(rig.driver.Output(c)[i], 0.0f);
}

} // namespace
} // namespace corvale

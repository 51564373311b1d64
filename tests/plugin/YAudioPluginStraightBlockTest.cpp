#include "BlockTestSupport.h"

#include "plugin/parameters/YPropertyParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace corvale
{
namespace straight_block_test
{
namespace
{

using test::BlockPlugin;
using test::HostDriver;

constexpr int32_t kMaxBlock = 512;

// A modulator that, while running, moves the first parameter of its plug-in along a slow sine
// whose phase it keeps through the plug-in's first phase group.
class SineModulator final : public YAudioPlugin::YLFOInterface
{
public:
    explicit SineModulator(YAudioPlugin& plugin) : plugin(plugin) {}

    bool UpdateRangeParameters() override { return false; }
    void AddParameters(YAudioPlugin&) override {}
    void ResolveParameterReferences() override {}
    bool IsLinkTarget(const YParameter*) const override { return false; }
    void SetParameterAddNumber(uint32_t) override {}
    bool IsInUse() const override { return true; }
    void DefineParameters() override {}
    void Setup() override {}
    bool IsRunning() const override { return running; }
    void Process(const float* const*, int32_t n, int32_t) override
    {
        double increment = 0.0007;
        plugin.SyncModulatorPhase(0, phase, increment, n);
        phase += double(n) * increment;
        phase -= std::floor(phase);
        if (YParameter* target = plugin.GetParameter(0))
            target->ApplyNormalizedValue(0.5 + 0.4 * std::sin(6.283185307179586 * phase));
    }
    void ProcessUpdate() override {}
    void Store(YStoreContext&) override {}

    YAudioPlugin& plugin;
    bool running = true;
    double phase = 0.0;
};

// The block plug-in with its output scaled by its first parameter, then by a level in decibels
// whose changes ramp over a fixed span (as the processor modules' do), optionally with a sine
// modulator and in a surround mode.
class StraightPlugin : public BlockPlugin
{
public:
    explicit StraightPlugin(bool withModulator) : BlockPlugin(1)
    {
        options.modulatorCount = withModulator ? 1 : 0;
        options.maxChannelCount = 8;
    }
    void DefineParameters() override
    {
        BlockPlugin::DefineParameters();
        level.property.SetRange(-24.0, 24.0);
        level.property.SetDefault(0.0);
        level.Setup(this, YString("Level"), YString("Level"), YTinyString());
        level.SetRampSpan(100);
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        gain = float(parameters[0]->GetApplied());
        BlockPlugin::ProcessBasicPlugin(inputs, outputs, n);
        ApplyGain(level, outputs, uint32_t(n), 1.0);
    }

    YDecibelParameter level;
    using YAudioPlugin::channelEnableMask;
    using YAudioPlugin::channelGains;
    using YAudioPlugin::lastBlockStraight;
    using YAudioPlugin::straightBlocksAllowed;
};

// What one run leaves: every output sample and which blocks took the straight path.
struct Rendered
{
    std::vector<float> samples;
    std::vector<bool> straight;
};

// The block lengths: cut below, at and across the modulation step and the grid of the largest
// block.
const std::vector<int32_t> kSizes = {64, 1, 31, 32, 33, 100, 512, 7, 256, 129, 64, 500};

using Event = std::function<void(int32_t block, HostDriver& driver, StraightPlugin& plugin)>;

// Runs the blocks with the events ahead of them (on the audio thread, under the realtime
// checker), on a fresh plug-in that takes the straight path where it may, or never.
Rendered Render(bool straightAllowed, bool withModulator, int32_t blocks, const Event& event,
           const std::function<void(StraightPlugin&, HostDriver&)>& prepare = nullptr)
{
    auto* plugin = new StraightPlugin(withModulator);
    HostDriver driver(plugin);
    plugin->straightBlocksAllowed = straightAllowed;
    if (prepare)
        prepare(*plugin, driver);
    driver.Configure(48000.0, 2, kMaxBlock);
    std::vector<int32_t> sizes;
    for (int32_t block = 0; block < blocks; ++block)
        sizes.push_back(kSizes[size_t(block) % kSizes.size()]);
    Rendered run;
    run.samples.reserve(size_t(blocks) * kMaxBlock * 2);
    run.straight.reserve(size_t(blocks));
    int64_t position = 0;
    driver.RunBlocks(
        sizes, 2,
        [&](int32_t block, HostDriver& host) {
            const int32_t n = sizes[size_t(block)];
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < n; ++i)
                    host.Input(c)[i] = float(std::sin(0.013 * double(position + i) * double(c + 1)));
            position += n;
            event(block, host, *plugin);
        },
        [&](int32_t block, HostDriver& host) {
            const int32_t n = sizes[size_t(block)];
            for (int32_t c = 0; c < 2; ++c)
                run.samples.insert(run.samples.end(), host.Output(c), host.Output(c) + n);
            run.straight.push_back(plugin->lastBlockStraight);
        });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    return run;
}

int32_t CountStraight(const Rendered& run)
{
    int32_t count = 0;
    for (const bool straight : run.straight)
        count += straight ? 1 : 0;
    return count;
}

void ExpectSameBits(const Rendered& straight, const Rendered& full)
{
    ASSERT_EQ(straight.samples.size(), full.samples.size());
    EXPECT_EQ(std::memcmp(straight.samples.data(), full.samples.data(), straight.samples.size() * sizeof(float)), 0);
    EXPECT_EQ(CountStraight(full), 0);
}

// Host changes with and without a sample position (the one without ramps to the next line of
// the grid, across host blocks), a level ramp over its fixed span, MIDI events and the
// modulator switched on and off again: the blocks between take the straight path, and the output
// is the full path's bit for bit.
TEST(YAudioPluginStraightBlockTest, StraightAndFullPathsGiveTheSameBitsAcrossTheStatesBetweenThem)
{
    const Event event = [](int32_t block, HostDriver& driver, StraightPlugin& plugin) {
        auto& modulator = *static_cast<SineModulator*>(plugin.GetModulator(0));
        switch (block)
        {
        case 0:
            modulator.running = false;
            break;
        case 8:
            driver.Automate(20, 0, 0.8);
            break;
        case 14:
            driver.Automate(YAutomationQueue::kEndOfBlock, 0, 0.2);
            break;
        case 26:
            driver.Automate(YAutomationQueue::kEndOfBlock, 1, 0.75);
            break;
        case 34:
            driver.SendMidi(3, 0x90, 60, 100);
            break;
        case 40:
            modulator.running = true;
            break;
        case 52:
            modulator.running = false;
            break;
        case 58:
            driver.Automate(5, 1, 0.4);
            break;
        default:
            break;
        }
    };
    const auto withModulator = [] {
        return SetLFOFactory([](YAudioPlugin& plugin, int32_t) -> YAudioPlugin::YLFOInterface* {
            return new SineModulator(plugin);
        });
    };
    const YLFOFactory previous = withModulator();
    const Rendered straight = Render(true, true, 72, event);
    const Rendered full = Render(false, true, 72, event);
    SetLFOFactory(previous);
    ExpectSameBits(straight, full);
    // The first blocks, the ones after each change has settled and those after the modulator
    // stopped take it; a block with something queued or the modulator running never does.
    EXPECT_TRUE(straight.straight[3]);
    EXPECT_FALSE(straight.straight[8]);
    EXPECT_FALSE(straight.straight[34]);
    for (int32_t block = 41; block < 52; ++block)
        EXPECT_FALSE(straight.straight[size_t(block)]) << block;
    EXPECT_TRUE(straight.straight[70]);
    EXPECT_GE(CountStraight(straight), 30);
}

// A surround mode takes the straight path with every channel on (the channel gains still
// apply) and leaves it while a channel is switched off, which then passes through.
TEST(YAudioPluginStraightBlockTest, ASurroundChannelSwitchedOffLeavesTheStraightPath)
{
    for (const bool channelOff : {false, true})
    {
        SCOPED_TRACE(channelOff ? "channel 2 off" : "every channel on");
        const auto prepare = [channelOff](StraightPlugin& plugin, HostDriver&) {
            plugin.channelMode = YAudioPlugin::kSurround;
            plugin.channelEnableMask.SetCount(2);
            plugin.channelEnableMask[0] = 1;
            plugin.channelEnableMask[1] = channelOff ? 0 : 1;
            plugin.channelGains[0] = 0.5;
        };
        const Event event = [](int32_t block, HostDriver& driver, StraightPlugin&) {
            if (block == 6)
                driver.Automate(40, 0, 0.9);
        };
        const Rendered straight = Render(true, false, 24, event, prepare);
        const Rendered full = Render(false, false, 24, event, prepare);
        ExpectSameBits(straight, full);
        EXPECT_EQ(CountStraight(straight) > 0, !channelOff);
        // The first channel of block 3 (64 samples from the start of the run's fourth block) at
        // half the input times the first parameter's 0.5.
        EXPECT_EQ(straight.samples[size_t(2 * (64 + 1 + 31))], float(std::sin(0.013 * 96.0)) * 0.5f * 0.5f);
    }
}

} // namespace
} // namespace straight_block_test
} // namespace corvale

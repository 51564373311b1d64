#include "BlockTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace corvale
{
namespace plain_child_test
{
namespace
{

using test::BlockPlugin;
using test::ChildRunningPlugin;
using test::HostDriver;

constexpr int32_t kMaxBlock = 512;

// The child: the block plug-in at half gain, with a latency of its choice (dry delay lines) and
// the block path's plain state open to the test. Attached, it runs in the surround mode of a
// chain's children, every channel on.
class ChildPlugin : public BlockPlugin
{
public:
    ChildPlugin() : BlockPlugin(1) { gain = 0.5f; }

    using YAudioPlugin::channelGains;
    using YAudioPlugin::IsPlainChildBlock;
    using YAudioPlugin::plainBlocks;
};

// A switch of one of the child's terms, made between two runs of blocks on the test's thread
// (a set-up where the term is one a set-up settles).
struct Switch
{
    const char* name;
    std::function<void(ChildPlugin&)> apply;
    bool settledPlain; // whether the child's set-up still finds it plain after the switch
};

struct Rendered
{
    std::vector<float> samples;
    std::vector<bool> plainAtStart; // per block: the child would take the plain path
};

// Long enough (2,708 samples at 48 kHz) for a bypass fade of 50 ms to run its course in one run.
const std::vector<int32_t> kSizes = {64, 31, 512, 1, 500, 512, 512, 512, 64};

// Each switch followed by blocks of the child inside its parent's; with general set, the
// child's settled plain state is cleared before every block, so that each block takes the
// general path.
Rendered Render(const std::vector<Switch>& switches, bool general)
{
    auto child = std::make_unique<ChildPlugin>();
    child->Initialize();
    auto* parent = new ChildRunningPlugin;
    HostDriver driver(parent);
    parent->AttachChildPlugin(*child, false);
    parent->child = child.get();
    child->SetHostSampleRate(48000.0);
    child->SetHostChannelCount(2);
    child->SetHostMaxBlockSize(kMaxBlock);
    child->Setup();
    driver.Configure(48000.0, 2, kMaxBlock);
    // Room made up front: the records are written on the audio thread, under the checker.
    Rendered run;
    size_t samples = 0;
    for (const int32_t n : kSizes)
        samples += size_t(n);
    run.samples.reserve(switches.size() * samples * 2);
    run.plainAtStart.reserve(switches.size() * kSizes.size());
    int64_t position = 0;
    for (const Switch& change : switches)
    {
        change.apply(*child);
        if (!general)
        {
            EXPECT_EQ(child->plainBlocks, change.settledPlain) << change.name;
        }
        driver.RunBlocks(
            kSizes, 0,
            [&](int32_t block, HostDriver& host) {
                const int32_t n = kSizes[size_t(block)];
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < n; ++i)
                        host.Input(c)[i] = float(std::sin(0.011 * double(position + i) * double(c + 1)));
                position += n;
                if (general)
                    child->plainBlocks = false;
                run.plainAtStart.push_back(child->IsPlainChildBlock());
            },
            [&](int32_t block, HostDriver& host) {
                const int32_t n = kSizes[size_t(block)];
                for (int32_t c = 0; c < 2; ++c)
                    run.samples.insert(run.samples.end(), host.Output(c), host.Output(c) + n);
            });
        EXPECT_TRUE(driver.realtimeClean) << change.name << ": " << driver.realtimeReport;
    }
    return run;
}

// A child inside its parent's block that its set-up found plain takes the short path; each term
// it settles or tests flipped (the bypass and its fade, gain compensation, a latency's dry lines,
// the limiter, the audition, a stereo mode, a surround channel gain, a wake asked from outside)
// sends its next blocks the general way, and flipped back, plain again. Bit for bit what the
// general path gives throughout.
TEST(YAudioPluginPlainChildTest, APlainChildBlockGivesTheGeneralPathsBitsAsItsTermsSwitch)
{
    const auto setUp = [](ChildPlugin& child) { child.Setup(); };
    int32_t attachedMode = 0;
    const std::vector<Switch> switches = {
        {"plain", [](ChildPlugin&) {}, true},
        {"bypass on", [](ChildPlugin& child) { child.SetBypass(true); }, true},
        {"bypass off", [](ChildPlugin& child) { child.SetBypass(false); }, true},
        {"gain compensation on",
         [&](ChildPlugin& child) {
             child.agcOn = true;
             setUp(child);
         },
         true},
        {"gain compensation off",
         [&](ChildPlugin& child) {
             child.agcOn = false;
             setUp(child);
         },
         true},
        {"latency",
         [&](ChildPlugin& child) {
             child.latency = 24;
             setUp(child);
         },
         false},
        {"latency and bypass", [](ChildPlugin& child) { child.SetBypass(true); }, false},
        {"no latency",
         [&](ChildPlugin& child) {
             child.SetBypass(false);
             child.latency = 0;
             setUp(child);
         },
         true},
        {"limiter on",
         [&](ChildPlugin& child) {
             child.limiterOn = true;
             setUp(child);
         },
         false},
        {"limiter off",
         [&](ChildPlugin& child) {
             child.limiterOn = false;
             setUp(child);
         },
         true},
        {"audition",
         [&](ChildPlugin& child) {
             child.auditionDifference = true;
             setUp(child);
         },
         true},
        {"no audition",
         [&](ChildPlugin& child) {
             child.auditionDifference = false;
             setUp(child);
         },
         true},
        {"left and right negated",
         [&](ChildPlugin& child) {
             attachedMode = child.channelMode;
             child.channelMode = YAudioPlugin::kLeftRightNegated;
             setUp(child);
         },
         false},
        {"surround again",
         [&](ChildPlugin& child) {
             child.channelMode = attachedMode;
             setUp(child);
         },
         true},
        {"a surround channel gain",
         [&](ChildPlugin& child) {
             child.channelGains[0] = 0.5;
             setUp(child);
         },
         false},
        {"no channel gain",
         [&](ChildPlugin& child) {
             child.channelGains[0] = 1.0;
             setUp(child);
         },
         true},
        {"wake asked", [](ChildPlugin& child) { child.WakeUp(); }, true},
    };
    const Rendered plain = Render(switches, false);
    const Rendered general = Render(switches, true);
    ASSERT_EQ(plain.samples.size(), general.samples.size());
    EXPECT_EQ(std::memcmp(plain.samples.data(), general.samples.data(), plain.samples.size() * sizeof(float)), 0);
    for (const bool taken : general.plainAtStart)
        EXPECT_FALSE(taken);
    // Plain where nothing rules it out: the first run's blocks after the first (which wakes the
    // child its set-up left asleep), none while a term rules it out, and again after each term is
    // back.
    const size_t blocks = kSizes.size();
    ASSERT_EQ(plain.plainAtStart.size(), switches.size() * blocks);
    const auto plainIn = [&](size_t run, size_t block) { return bool(plain.plainAtStart[run * blocks + block]); };
    for (size_t block = 0; block < blocks; ++block)
    {
        SCOPED_TRACE(block);
        EXPECT_EQ(plainIn(0, block), block > 0);
        EXPECT_FALSE(plainIn(1, block)) << "bypassed";
        EXPECT_FALSE(plainIn(3, block)) << "gain compensation";
        EXPECT_FALSE(plainIn(5, block)) << "dry lines";
        EXPECT_FALSE(plainIn(8, block)) << "limiter";
        EXPECT_FALSE(plainIn(10, block)) << "audition";
        EXPECT_FALSE(plainIn(12, block)) << "left and right negated";
        EXPECT_TRUE(plainIn(13, block));
        EXPECT_FALSE(plainIn(14, block)) << "channel gain";
        EXPECT_TRUE(plainIn(15, block));
    }
    // Once the fade back has run its course (50 ms), the blocks after a bypass are plain again.
    EXPECT_TRUE(plainIn(2, blocks - 1));
    EXPECT_TRUE(plainIn(7, blocks - 1));
}

} // namespace
} // namespace plain_child_test
} // namespace corvale

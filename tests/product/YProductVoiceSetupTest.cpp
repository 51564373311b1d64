#include "ProductTestSupport.h"

#include "core/threads/YScopedLock.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvale
{

using test::ProductRig;

namespace product_voice_setup_test
{

// The processors of voices 2 and 3, which the built-in chain holds switched off.
const char* const kVoiceProcessors[] = {"Lumbrook 2", "Crumblet 2", "Saturator 2", "Dynamics 2",
                                        "Lumbrook 3", "Crumblet 3", "Saturator 3", "Dynamics 3"};

bool IsDeferred(ProductRig& rig, const char* processor)
{
    return rig.product->FindModule(YString(processor)).IsSetupDeferred();
}

// Makes the rig's switched-off processors set up as every processor was once: their plug-ins set
// up whatever their switches say.
void SetEveryVoiceUp(ProductRig& rig, bool offline)
{
    for (const char* processor : kVoiceProcessors)
        rig.product->FindModule(YString(processor)).GetPlugin()->HoldSetupWhileOff(nullptr);
    rig.driver.Configure(48000.0, 2, 512, offline);
}

// Waits until the chain's worker has done what the switches so far asked of it: the set-ups of
// the voices they switched on and the set-ups again of those that went off. Not on an audio
// thread that runs blocks meanwhile.
void Settle(ProductRig& rig) { rig.product->WaitForAsideWork(); }

// The fully wet product, noise in the whole of the driver's input, which blocks run without
// feeding it then take.
void FeedNoise(ProductRig& rig, uint32_t seed)
{
    rig.SetMacro(2, 1.0);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < rig.driver.capacity; ++i)
            rig.driver.Input(c)[i] = noise(random);
}

// A GUI thread that ticks all along, its clock left alone (the blocks read it), with a look of
// the caller's after each tick, until it goes.
class TickingGui
{
public:
    TickingGui(std::chrono::microseconds every, std::function<void()> look = nullptr)
        : thread([this, every, look] {
              while (!done.load())
              {
                  RunGuiTick();
                  if (look)
                      look();
                  std::this_thread::sleep_for(every);
              }
          })
    {
    }
    ~TickingGui()
    {
        done.store(true);
        thread.join();
    }
    TickingGui(const TickingGui&) = delete;
    TickingGui& operator=(const TickingGui&) = delete;

private:
    std::atomic<bool> done{false};
    std::thread thread;
};

// Whether the processor runs in the routing the blocks use now.
bool IsRouted(ProductRig& rig, const char* processor)
{
    const YSubPluginSlot* slot = &rig.product->FindModule(YString(processor));
    for (int32_t i = 0; i < rig.product->GetProcessorCount(); ++i)
    {
        if (rig.product->GetProcessor(i) == slot)
            return true;
    }
    return false;
}

// Whether the voice's reverb runs and is not set aside for the worker.
bool IsLive(ProductRig& rig, const char* voice)
{
    return IsRouted(rig, voice) && !rig.product->FindModule(YString(voice)).GetPlugin()->IsSetAside();
}

// Whether the call returns while another thread holds the rig's processing lock (with parameters
// its parameter lock too) as a block does, until the call is back or for ten seconds at most.
bool ReturnsWhileABlockHoldsTheLocks(ProductRig& rig, bool parameters, const std::function<void()>& call)
{
    std::atomic<bool> held{false};
    std::atomic<bool> called{false};
    std::atomic<bool> released{false};
    std::thread block([&] {
        YScopedLock processingHold(rig.product->GetProcessingLock());
        std::optional<YScopedLock> parameterHold;
        if (parameters)
            parameterHold.emplace(rig.product->GetParameterLock());
        held.store(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!called.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        released.store(true);
    });
    while (!held.load())
        std::this_thread::yield();
    call();
    const bool returnedWhileHeld = !released.load();
    called.store(true);
    block.join();
    return returnedWhileHeld;
}

// The first sample where the two renders differ; their size when none does.
size_t FirstDifference(const std::vector<float>& heard, const std::vector<float>& expected)
{
    for (size_t i = 0; i < heard.size() && i < expected.size(); ++i)
    {
        if (heard[i] != expected[i] || !std::isfinite(heard[i]))
            return i;
    }
    return heard.size();
}

// Both channels of the fully wet product fed noise in blocks of 256, "Mode" (host index 16) moved
// by the host at sample 100 of the blocks the switches name. In real time the host sets it from
// this thread between blocks, a GUI tick follows every block, each block runs on an audio thread
// under the realtime checker, which it must pass, and the worker is waited for around each
// switch; offline the blocks run here with no tick.
std::vector<float> RenderModeSwitches(ProductRig& rig, const std::vector<std::pair<int32_t, double>>& switches,
                                      int32_t blocks, bool offline)
{
    test::HostDriver& driver = rig.driver;
    rig.SetMacro(2, 1.0);
    driver.Tick();
    std::mt19937 random(29);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> output;
    output.reserve(size_t(blocks) * 2 * 256);
    const auto feed = [&](int32_t block, test::HostDriver& host) {
        bool switched = false;
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 256; ++i)
                host.Input(c)[i] = noise(random);
        for (const auto& [at, value] : switches)
        {
            if (at == block)
            {
                host.Automate(100, 16, value);
                switched = true;
            }
        }
        return switched;
    };
    const auto keep = [&](test::HostDriver& host) {
        for (int32_t c = 0; c < 2; ++c)
            output.insert(output.end(), host.Output(c), host.Output(c) + 256);
    };
    for (int32_t block = 0; block < blocks; ++block)
    {
        if (offline)
        {
            feed(block, driver);
            driver.RunBlockHere(256);
            keep(driver);
            continue;
        }
        // The host's value set here, off the audio thread (the worker sets up what it switches
        // on ahead of the block); one block on an audio thread, then the GUI tick here.
        const bool switched = feed(block, driver);
        if (switched)
            Settle(rig);
        driver.RunBlocks({256}, block == 0 ? 1 : 0, nullptr,
                         [&](int32_t, test::HostDriver& host) { keep(host); });
        EXPECT_TRUE(driver.realtimeClean) << "block " << block << ": " << driver.realtimeReport;
        driver.Tick();
        if (switched)
            Settle(rig);
    }
    return output;
}

// The fully wet product fed noise in blocks of 256 on an audio thread under the realtime checker,
// with no GUI tick at all: "Mode" (host index 16) set from this thread, off the audio thread,
// between blocks (applied by the next block at sample 100), to the values the switches name; with
// settle the worker is waited for around each switch. Answers the output; routed receives, per
// switch, whether the voice it selects ran in the routing right after the block where it landed.
std::vector<float> RenderModeSetOffTheAudioThread(ProductRig& rig,
                                                  const std::vector<std::pair<int32_t, double>>& switches,
                                                  int32_t blocks, bool settle,
                                                  std::vector<uint8_t>* routed = nullptr)
{
    test::HostDriver& driver = rig.driver;
    rig.SetMacro(2, 1.0);
    std::mt19937 random(31);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> output;
    output.reserve(size_t(blocks) * 2 * 256);
    const char* const voices[] = {"Lumbrook 1", "Lumbrook 2", "Lumbrook 3"};
    for (int32_t block = 0; block < blocks; ++block)
    {
        const char* selected = nullptr;
        for (const auto& [at, value] : switches)
        {
            if (at == block)
            {
                driver.Automate(100, 16, value);
                selected = voices[int32_t(std::lround(value * 2.0))];
            }
        }
        if (selected != nullptr && settle)
            Settle(rig);
        driver.RunBlocks(
            {256}, block == 0 ? 1 : 0,
            [&](int32_t, test::HostDriver& host) {
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < 256; ++i)
                        host.Input(c)[i] = noise(random);
            },
            [&](int32_t, test::HostDriver& host) {
                for (int32_t c = 0; c < 2; ++c)
                    output.insert(output.end(), host.Output(c), host.Output(c) + 256);
            });
        EXPECT_TRUE(driver.realtimeClean) << "block " << block << ": " << driver.realtimeReport;
        if (selected != nullptr && routed != nullptr)
            routed->push_back(IsRouted(rig, selected) ? 1 : 0);
        if (selected != nullptr && settle)
            Settle(rig);
    }
    return output;
}

// The fully wet product fed noise in blocks of 256 on an audio thread under the realtime checker,
// "Mode" (host index 16) moved by the host on that thread at sample 100 of the blocks the switches
// name, with no GUI tick; after each of those blocks the audio thread waits for the worker (not
// counted by the checker), as a host would have given it time. Answers the output; routed
// receives, per switch, whether the voice it selects ran in the routing right after its block.
std::vector<float> RenderModeSetOnTheAudioThread(ProductRig& rig, const std::vector<std::pair<int32_t, double>>& switches,
                                                 int32_t blocks, uint32_t seed, std::vector<uint8_t>& routed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> output;
    output.reserve(size_t(blocks) * 2 * 256);
    const char* const voices[] = {"Lumbrook 1", "Lumbrook 2", "Lumbrook 3"};
    const YSubPluginSlot* slots[3];
    for (int32_t v = 0; v < 3; ++v)
        slots[v] = &rig.product->FindModule(YString(voices[v]));
    const auto routedNow = [&rig](const YSubPluginSlot* slot) {
        for (int32_t i = 0; i < rig.product->GetProcessorCount(); ++i)
            if (rig.product->GetProcessor(i) == slot)
                return true;
        return false;
    };
    routed.reserve(routed.size() + switches.size());
    int32_t selected = -1;
    rig.driver.RunBlocks(
        std::vector<int32_t>(size_t(blocks), 256), 0,
        [&](int32_t block, test::HostDriver& host) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < 256; ++i)
                    host.Input(c)[i] = noise(random);
            for (const auto& [at, value] : switches)
            {
                if (at == block)
                {
                    host.Automate(100, 16, value);
                    selected = int32_t(std::lround(value * 2.0));
                }
            }
        },
        [&](int32_t, test::HostDriver& host) {
            for (int32_t c = 0; c < 2; ++c)
                output.insert(output.end(), host.Output(c), host.Output(c) + 256);
            if (selected < 0)
                return;
            routed.push_back(routedNow(slots[selected]) ? 1 : 0);
            selected = -1;
            const test::YRealtimeChecker::YPause pause;
            Settle(rig);
        });
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    return output;
}

} // namespace product_voice_setup_test

using namespace product_voice_setup_test;

TEST(YProductVoiceSetupTest, ASwitchedOffProcessorIsSetUpOnceSwitchedOn)
{
    ProductRig rig;
    // A switched-off processor holds no note tables and no spare automation records; one that
    // runs does.
    const auto holdsRunningStorage = [&rig](const char* processor) {
        YAudioPlugin& plugin = *rig.product->FindModule(YString(processor)).GetPlugin();
        const bool spares = plugin.GetAutomationQueue().GetSpareCount() > 0;
        EXPECT_EQ(spares, plugin.GetMIDIProcessor().HasNoteTables()) << processor;
        return plugin.GetMIDIProcessor().HasNoteTables();
    };
    for (const char* processor : kVoiceProcessors)
    {
        EXPECT_TRUE(IsDeferred(rig, processor)) << processor;
        EXPECT_FALSE(holdsRunningStorage(processor)) << processor;
    }
    EXPECT_FALSE(IsDeferred(rig, "Lumbrook 1"));
    EXPECT_TRUE(holdsRunningStorage("Lumbrook 1"));
    // "Mode" at bank 2 with no audio running: voice 2 comes on with the routing's rebuild on the
    // GUI tick.
    rig.SetMacro(16, 0.5);
    EXPECT_TRUE(IsDeferred(rig, "Lumbrook 2"));
    rig.driver.Tick();
    Settle(rig);
    for (const char* processor : kVoiceProcessors)
    {
        const bool off = processor[std::string(processor).size() - 1] == '3';
        EXPECT_EQ(IsDeferred(rig, processor), off) << processor;
        EXPECT_EQ(holdsRunningStorage(processor), !off) << processor;
    }
    // A new host set-up sets voice 1 up again, switched off now but used before, with its running
    // storage; voice 3, never used, stays held back without it.
    rig.driver.Configure(44100.0, 2, 512);
    for (const char* processor : {"Lumbrook 1", "Dynamics 1", "Lumbrook 2", "Dynamics 2"})
    {
        EXPECT_FALSE(IsDeferred(rig, processor)) << processor;
        EXPECT_TRUE(holdsRunningStorage(processor)) << processor;
    }
    for (const char* processor : {"Lumbrook 3", "Dynamics 3"})
    {
        EXPECT_TRUE(IsDeferred(rig, processor)) << processor;
        EXPECT_FALSE(holdsRunningStorage(processor)) << processor;
    }
}

TEST(YProductVoiceSetupTest, AVoiceSwitchedOnSoundsAsOneSetUpAllAlong)
{
    // Each bank in turn and back to the first.
    const std::vector<std::pair<int32_t, double>> switches = {{12, 0.5}, {60, 1.0}, {110, 0.0}, {150, 0.5}};
    constexpr int32_t kBlocks = 180;
    for (const bool offline : {false, true})
    {
        SCOPED_TRACE(offline ? "offline" : "real time");
        ProductRig waiting;
        waiting.driver.Configure(48000.0, 2, 512, offline);
        ASSERT_TRUE(IsDeferred(waiting, "Lumbrook 2"));
        ProductRig allAlong;
        SetEveryVoiceUp(allAlong, offline);
        for (const char* processor : kVoiceProcessors)
            ASSERT_FALSE(IsDeferred(allAlong, processor)) << processor;

        const std::vector<float> heard = RenderModeSwitches(waiting, switches, kBlocks, offline);
        const std::vector<float> expected = RenderModeSwitches(allAlong, switches, kBlocks, offline);
        EXPECT_FALSE(IsDeferred(waiting, "Lumbrook 2"));
        ASSERT_EQ(heard.size(), expected.size());
        const size_t first = FirstDifference(heard, expected);
        EXPECT_EQ(first, heard.size()) << "first difference in block " << first / 512;
    }
}

TEST(YProductVoiceSetupTest, VoicesSetUpWhileBlocksRunAndAGuiThreadTicksLeaveTheAudioThreadClean)
{
    ProductRig rig;
    test::HostDriver& driver = rig.driver;
    FeedNoise(rig, 17);
    // A GUI thread ticks all along; the host moves "Mode" through the banks from the audio thread.
    std::atomic<bool> sawVoiceSetUp{false};
    bool finite = true;
    {
        const TickingGui gui(std::chrono::microseconds(500), [&] {
            if (!IsDeferred(rig, "Lumbrook 2") || !IsDeferred(rig, "Lumbrook 3"))
                sawVoiceSetUp.store(true);
        });
        driver.RunBlocks(
            std::vector<int32_t>(400, 128), 2,
            [](int32_t block, test::HostDriver& host) {
                if (block % 60 == 20)
                    host.Automate(50, 16, double((block / 60 + 1) % 3) / 2.0);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            },
            [&](int32_t, test::HostDriver& host) {
                for (int32_t i = 0; i < 128; ++i)
                    finite = finite && std::isfinite(host.Output(0)[i]) && std::isfinite(host.Output(1)[i]);
            });
    }
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(finite);
    // Voice 2 or 3 came on and was set up while the blocks ran.
    EXPECT_TRUE(sawVoiceSetUp.load());
}

TEST(YProductVoiceSetupTest, ALoadThatSwitchesAVoiceOnSetsItUp)
{
    std::vector<uint8_t> chunk;
    {
        ProductRig rig;
        rig.SetMacro(16, 1.0);
        rig.driver.Tick();
        chunk = rig.SaveChunk();
    }
    ProductRig rig;
    ASSERT_TRUE(rig.LoadChunk(chunk));
    rig.driver.Tick();
    EXPECT_FALSE(IsDeferred(rig, "Lumbrook 3"));
    EXPECT_FALSE(IsDeferred(rig, "Dynamics 3"));
    EXPECT_TRUE(IsDeferred(rig, "Lumbrook 2"));
    // The voice plays: its output moves with the input.
    rig.SetMacro(2, 1.0);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    double energy = 0.0;
    for (int32_t block = 0; block < 100; ++block)
    {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 480; ++i)
                rig.driver.Input(c)[i] = noise(random);
        rig.driver.RunBlockHere(480);
        for (int32_t i = 0; block >= 50 && i < 480; ++i)
            energy += double(rig.driver.Output(0)[i]) * double(rig.driver.Output(0)[i]);
    }
    EXPECT_GT(energy, 1.0);
}

TEST(YProductVoiceSetupTest, HostMovesOfModeNeverWaitForTheBlockLocksNorPassABlockThrough)
{
    // The host moves "Mode" through its banks from a thread of its own while an audio thread runs
    // blocks back to back and a GUI thread ticks: the voices come on as the worker sets them up,
    // and no block passes its input through (the fully wet product's output never equals it).
    ProductRig rig;
    test::HostDriver& driver = rig.driver;
    FeedNoise(rig, 13);
    constexpr int32_t kBlock = 128;
    std::atomic<bool> done{false};
    std::atomic<int32_t> moves{0};
    std::optional<TickingGui> gui(std::in_place, std::chrono::milliseconds(1));
    std::atomic<int32_t> blocksRun{0};
    std::thread host([&] {
        // Once the blocks run: before, a host change takes the locks a block tries, as every
        // parameter's does.
        while (!done.load() && blocksRun.load() < 20)
            std::this_thread::yield();
        for (int32_t move = 0; !done.load() && move < 60; ++move)
        {
            driver.Automate(0, 16, double((move + 1) % 3) / 2.0);
            moves.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(1500));
        }
    });
    int32_t passedThrough = 0;
    const auto check = [&](int32_t, test::HostDriver& host) {
        blocksRun.fetch_add(1);
        bool same = true;
        for (int32_t c = 0; c < 2 && same; ++c)
            for (int32_t i = 0; i < kBlock && same; ++i)
                same = host.Output(c)[i] == host.Input(c)[i];
        passedThrough += same ? 1 : 0;
    };
    // At least 3,000 blocks, and on until the host has made all its moves: an optimised build
    // runs the 3,000 faster than the host's moves come.
    bool realtimeClean = true;
    std::string realtimeReport;
    for (int32_t round = 0; round < 1000 && (round < 30 || moves.load() < 60); ++round)
    {
        driver.RunBlocks(std::vector<int32_t>(100, kBlock), 2, nullptr, check);
        if (!driver.realtimeClean && realtimeClean)
        {
            realtimeClean = false;
            realtimeReport = driver.realtimeReport;
        }
    }
    done.store(true);
    host.join();
    gui.reset();
    EXPECT_TRUE(realtimeClean) << realtimeReport;
    EXPECT_GT(moves.load(), 10);
    EXPECT_EQ(passedThrough, 0);
    Settle(rig);
    EXPECT_FALSE(IsDeferred(rig, "Lumbrook 2"));
    EXPECT_FALSE(IsDeferred(rig, "Lumbrook 3"));

    // While a block holds the block locks (another thread here, holding them until the host's
    // call is back or for ten seconds at most), a move to a voice never used returns at once.
    ProductRig fresh;
    fresh.SetMacro(2, 1.0);
    fresh.driver.RunBlocks({256, 256}, 0);
    EXPECT_TRUE(ReturnsWhileABlockHoldsTheLocks(fresh, true, [&] { fresh.driver.Automate(0, 16, 0.5); }));
    Settle(fresh);
    EXPECT_FALSE(IsDeferred(fresh, "Lumbrook 2"));
}

TEST(YProductVoiceSetupTest, AModeSetOffTheAudioThreadIsLiveFromTheBlockItLandsInWhenTheWorkerHadTheTime)
{
    // Each bank in turn, back to the first and to a bank visited before, with the worker waited
    // for after the host set the value and before the block it lands in.
    const std::vector<std::pair<int32_t, double>> switches = {{10, 0.5}, {40, 1.0}, {70, 0.0}, {100, 0.5}};
    constexpr int32_t kBlocks = 130;
    // Set up on the worker ahead of the block.
    ProductRig ahead;
    ASSERT_TRUE(IsDeferred(ahead, "Lumbrook 2"));
    // Every voice set up all along: its routings for every bank compiled from the set-up on.
    ProductRig allAlong;
    SetEveryVoiceUp(allAlong, false);

    std::vector<uint8_t> routedAhead;
    std::vector<uint8_t> routedAllAlong;
    const std::vector<float> heard =
        RenderModeSetOffTheAudioThread(ahead, switches, kBlocks, true, &routedAhead);
    const std::vector<float> expected =
        RenderModeSetOffTheAudioThread(allAlong, switches, kBlocks, true, &routedAllAlong);
    // No GUI tick ran: each voice joined the routing in the block where its switch landed.
    EXPECT_EQ(routedAhead, std::vector<uint8_t>(switches.size(), 1));
    EXPECT_EQ(routedAllAlong, std::vector<uint8_t>(switches.size(), 1));
    EXPECT_FALSE(IsDeferred(ahead, "Lumbrook 2"));
    EXPECT_FALSE(IsDeferred(ahead, "Lumbrook 3"));
    ASSERT_EQ(heard.size(), expected.size());
    const size_t first = FirstDifference(heard, expected);
    EXPECT_EQ(first, heard.size()) << "first difference in block " << first / 512;

    // The GUI tick that follows finds the switches followed without taking the block locks: a
    // block holding them meanwhile (another thread here, holding them until the tick is over or
    // for ten seconds at most) does not hold it up.
    EXPECT_TRUE(ReturnsWhileABlockHoldsTheLocks(ahead, false, [&] { ahead.driver.Tick(); }));
    EXPECT_TRUE(IsRouted(ahead, "Lumbrook 2"));
}

TEST(YProductVoiceSetupTest, AModeSetOnTheAudioThreadOfAHostFasterThanRealTimeSoundsWithin50Milliseconds)
{
    // A host that renders twice as fast as real time without declaring offline (each block of
    // 256 takes half its audio time: the rest is slept away) moves "Mode" to a voice never used
    // on its audio thread, with no GUI tick: the worker sets the voice up at once, and it sounds
    // within 50 ms of audio time of where it sounds in a product whose voices were all set up all
    // along.
    constexpr int32_t kBlock = 256;
    constexpr int32_t kSwitchBlock = 40;
    const auto firstAudible = [&](ProductRig& rig) {
        rig.SetMacro(2, 1.0);
        std::mt19937 random(19);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        const auto halfTime = std::chrono::microseconds(int64_t(500000.0 * kBlock / 48000.0));
        int32_t audible = -1;
        rig.driver.RunBlocks(
            std::vector<int32_t>(160, kBlock), 0,
            [&](int32_t block, test::HostDriver& host) {
                // Voice 1 is muted by the switch; only the new voice's output comes after it.
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < kBlock; ++i)
                        host.Input(c)[i] = noise(random);
                if (block == kSwitchBlock)
                    host.Automate(0, 16, 0.5);
                const test::YRealtimeChecker::YPause pause;
                std::this_thread::sleep_for(halfTime);
            },
            [&](int32_t block, test::HostDriver& host) {
                // The old voice fades under the mixer's mute for a few blocks first.
                if (block < kSwitchBlock + 16 || audible >= 0)
                    return;
                double energy = 0.0;
                for (int32_t i = 0; i < kBlock; ++i)
                    energy += double(host.Output(0)[i]) * double(host.Output(0)[i]);
                if (energy > 1e-3)
                    audible = block;
            });
        EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
        return audible;
    };
    ProductRig waiting;
    ProductRig allAlong;
    SetEveryVoiceUp(allAlong, false);
    const int32_t expected = firstAudible(allAlong);
    const int32_t heard = firstAudible(waiting);
    ASSERT_GE(expected, 0);
    ASSERT_GE(heard, 0);
    EXPECT_LE(double(heard - expected) * kBlock / 48.0, 50.0) << heard << " " << expected;
}

TEST(YProductVoiceSetupTest, ASwitchToAVoiceWaitingForItsSetUpPassesNoInputUntilTheVoiceIsLive)
{
    // "Mode" moved by the host on the audio thread to a voice never used: the mixer mutes the
    // voice left at once and opens the new voice's lane, which carries silence (not the input)
    // until the worker has set the voice up and the blocks route it; it sounds from then on.
    for (const double value : {0.5, 1.0})
    {
        SCOPED_TRACE(value);
        const char* const voice = value == 0.5 ? "Lumbrook 2" : "Lumbrook 3";
        ProductRig rig;
        rig.SetMacro(2, 1.0);
        std::mt19937 random(23);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        constexpr int32_t kSwitchBlock = 8;
        constexpr int32_t kSwitchAt = 100;
        // Per block from the switch on until the voice is live: the energy of the input and of
        // the output, from the sample where the switch lands.
        std::vector<double> inputEnergy;
        std::vector<double> outputEnergy;
        bool live = false;
        double lastIn = 0.0;
        double lastOut = 0.0;
        std::vector<float> fed(2 * 256);
        // Rounds of blocks until the worker has set the voice up and the blocks route it, then one
        // round more, in which it sounds. The deadline only ends a run that never gets there.
        constexpr int32_t kRound = 1000;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int32_t roundsLive = 0;
        for (int32_t first = 0; roundsLive < 2 && std::chrono::steady_clock::now() < deadline; first += kRound)
        {
            // Room for a round's energies, made before its blocks.
            inputEnergy.reserve(inputEnergy.size() + kRound);
            outputEnergy.reserve(outputEnergy.size() + kRound);
            rig.driver.RunBlocks(
                std::vector<int32_t>(kRound, 256), 0,
                [&](int32_t index, test::HostDriver& host) {
                    for (int32_t c = 0; c < 2; ++c)
                        for (int32_t i = 0; i < 256; ++i)
                            fed[size_t(c * 256 + i)] = host.Input(c)[i] = noise(random);
                    if (first + index == kSwitchBlock)
                        host.Automate(kSwitchAt, 16, value);
                },
                [&](int32_t index, test::HostDriver& host) {
                    const int32_t block = first + index;
                    if (block < kSwitchBlock)
                        return;
                    double in = 0.0;
                    double out = 0.0;
                    for (int32_t c = 0; c < 2; ++c)
                        for (int32_t i = block == kSwitchBlock ? kSwitchAt : 0; i < 256; ++i)
                        {
                            in += double(fed[size_t(c * 256 + i)]) * double(fed[size_t(c * 256 + i)]);
                            out += double(host.Output(c)[i]) * double(host.Output(c)[i]);
                        }
                    if (!live)
                    {
                        inputEnergy.push_back(in);
                        outputEnergy.push_back(out);
                        live = IsLive(rig, voice);
                    }
                    lastIn = in;
                    lastOut = out;
                });
            EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
            roundsLive += live ? 1 : 0;
        }
        ASSERT_TRUE(live);
        // The block where the switch lands and every block until the voice is live: the input
        // does not come through (the voice left fades out under the mixer's mute).
        for (size_t block = 0; block < outputEnergy.size(); ++block)
            EXPECT_LT(outputEnergy[block], 1e-4 * inputEnergy[block]) << "block " << block << " after the switch";
        EXPECT_FALSE(IsDeferred(rig, voice));
        EXPECT_GT(lastOut, 1e-3 * lastIn);
    }
}

TEST(YProductVoiceSetupTest, AModeSetOnTheAudioThreadIsRoutedAtOnceForEveryVoiceSetUpBefore)
{
    // Voices 2 and 3 are set up by the worker after their first switch; from then on every switch
    // the host makes on its audio thread, between any two voices, swaps the routing compiled for
    // it in at the block where it lands, with no tick and no wait between, and no voice switched
    // off goes back to waiting for its first set-up.
    ProductRig rig;
    rig.SetMacro(2, 1.0);
    const auto switchOnTheAudioThread = [&rig](double value) {
        rig.driver.RunBlocks({256, 256}, 0, [value](int32_t block, test::HostDriver& host) {
            if (block == 1)
                host.Automate(100, 16, value);
        });
        EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    };
    const char* const voices[] = {"Lumbrook 1", "Lumbrook 2", "Lumbrook 3"};
    const auto expectRouted = [&](int32_t voice, const char* when) {
        for (int32_t v = 0; v < 3; ++v)
            EXPECT_EQ(IsRouted(rig, voices[v]), v == voice) << voices[v] << ", " << when;
    };
    for (const double value : {0.5, 1.0})
    {
        switchOnTheAudioThread(value);
        Settle(rig);
        switchOnTheAudioThread(value);
    }
    expectRouted(2, "after the first visits");
    for (const char* processor : kVoiceProcessors)
        EXPECT_FALSE(IsDeferred(rig, processor)) << processor;

    const double sequence[] = {0.0, 0.5, 1.0, 0.5, 0.0, 1.0};
    for (const double value : sequence)
    {
        SCOPED_TRACE(value);
        const int32_t voice = int32_t(std::lround(value * 2.0));
        switchOnTheAudioThread(value);
        expectRouted(voice, "before the tick");
        rig.driver.Tick();
        Settle(rig);
        expectRouted(voice, "after the tick");
        for (const char* processor : kVoiceProcessors)
            EXPECT_FALSE(IsDeferred(rig, processor)) << processor;
    }

    // A host set-up sets every voice used before up again: none goes back to waiting, and a switch
    // on the audio thread right after it, with sound coming in, is routed at once. Fed silence, the
    // product sleeps from the set-up on, its output silent: a switch then is routed by the first
    // block that sound wakes it for.
    rig.driver.Configure(44100.0, 2, 512);
    for (const char* processor : kVoiceProcessors)
        EXPECT_FALSE(IsDeferred(rig, processor)) << processor;
    switchOnTheAudioThread(0.0);
    FeedNoise(rig, 5);
    rig.driver.RunBlocks({256}, 0);
    expectRouted(0, "after the host set-up, once sound came");
    switchOnTheAudioThread(0.5);
    expectRouted(1, "after the host set-up, with sound");
}

TEST(YProductVoiceSetupTest, AVoiceSwitchedBackOnStartsFromSilence)
{
    // Noise on voice 2 for a second, then "Mode" to voice 3 with the input silent, then back to
    // voice 2 (after half a second, or in the very next block, before the worker could set it
    // up again): what voice 2 heard a while ago is not heard again, the output stays silent until
    // new input comes, and the voice sounds again with it. In real time the host moves "Mode" on
    // its audio thread with no tick and no wait; offline the blocks set it up again themselves.
    constexpr int32_t kBlock = 480;
    constexpr int32_t kOff = 100;
    struct Case
    {
        const char* name;
        bool offline;
        int32_t backAfter;
    };
    const Case cases[] = {
        {"real time", false, 50}, {"real time, back at once", false, 1}, {"offline", true, 50}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProductRig rig;
        rig.driver.Configure(48000.0, 2, 512, c.offline);
        rig.SetMacro(2, 1.0);
        const int32_t back = kOff + c.backAfter;
        const int32_t input = back + 20;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        double silentPeak = 0.0;
        double soundAgain = 0.0;
        const auto before = [&](int32_t block, test::HostDriver& host) {
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < kBlock; ++i)
                    host.Input(ch)[i] = block < kOff || block >= input ? noise(random) : 0.0f;
            if (block == 1)
                host.Automate(0, 16, 0.5);
            if (block == kOff)
                host.Automate(0, 16, 1.0);
            if (block == back)
                host.Automate(0, 16, 0.5);
        };
        const auto after = [&](int32_t block, test::HostDriver& host) {
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < kBlock; ++i)
                {
                    const double x = std::fabs(double(host.Output(ch)[i]));
                    if (block > back && block < input)
                        silentPeak = std::max(silentPeak, x);
                    if (block >= input + 20)
                        soundAgain = std::max(soundAgain, x);
                }
        };
        // The first use of voice 2 set up before the noise comes.
        const int32_t blocks = input + 40;
        if (c.offline)
        {
            for (int32_t block = 0; block < blocks; ++block)
            {
                before(block, rig.driver);
                rig.driver.RunBlockHere(kBlock);
                after(block, rig.driver);
            }
        }
        else
        {
            // The new input comes once the worker is done, however slow it is here.
            const auto run = [&](int32_t first, int32_t count) {
                rig.driver.RunBlocks(
                    std::vector<int32_t>(size_t(count), kBlock), 0,
                    [&](int32_t block, test::HostDriver& host) { before(first + block, host); },
                    [&](int32_t block, test::HostDriver& host) { after(first + block, host); });
                EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
                Settle(rig);
            };
            run(0, 2);
            run(2, input - 2);
            run(input, blocks - input);
        }
        // A voice kept running would read -70 to -80 dB here; what voice 2 held when it went off
        // read -20 dB.
        EXPECT_LT(silentPeak, 1e-5);
        EXPECT_GT(soundAgain, 1e-2);
    }
}

TEST(YProductVoiceSetupTest, TheTwelveBitEffectsStartFromSilenceWhenSwitchedBackOn)
{
    // "12 bit" (host index 15) on for a while, off, then on again, against a product where it was
    // off all along until that last switch on: its effects (the bit-crusher and the saturator
    // after the reverb, which hears the same either way) went into bypass and were set up again,
    // so that they start from silence as on their first use, and the output from that switch on
    // is the same to the bit. In real time the worker is waited for after each block.
    constexpr int32_t kBlock = 256;
    constexpr int32_t kBackOn = 150;
    for (const bool offline : {false, true})
    {
        SCOPED_TRACE(offline ? "offline" : "real time");
        const auto render = [&](bool onBefore) {
            ProductRig rig;
            rig.driver.Configure(48000.0, 2, 512, offline);
            rig.SetMacro(2, 1.0);
            std::mt19937 random(53);
            std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
            std::vector<float> output;
            output.reserve(size_t(kBackOn + 60) * 2 * kBlock);
            const auto before = [&](int32_t block, test::HostDriver& host) {
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < kBlock; ++i)
                        host.Input(c)[i] = noise(random);
                if (onBefore && (block == 2 || block == 60))
                    host.Automate(0, 15, block == 2 ? 1.0 : 0.0);
                if (block == kBackOn)
                    host.Automate(0, 15, 1.0);
            };
            const auto keep = [&](int32_t block, test::HostDriver& host) {
                for (int32_t c = 0; block >= kBackOn && c < 2; ++c)
                    output.insert(output.end(), host.Output(c), host.Output(c) + kBlock);
            };
            for (int32_t block = 0; block < kBackOn + 60; ++block)
            {
                if (offline)
                {
                    before(block, rig.driver);
                    rig.driver.RunBlockHere(kBlock);
                    keep(block, rig.driver);
                    continue;
                }
                rig.driver.RunBlocks({kBlock}, block == 0 ? 1 : 0,
                                     [&](int32_t, test::HostDriver& host) { before(block, host); },
                                     [&](int32_t, test::HostDriver& host) { keep(block, host); });
                EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
                Settle(rig);
            }
            return output;
        };
        const std::vector<float> heard = render(true);
        const std::vector<float> expected = render(false);
        ASSERT_EQ(heard.size(), expected.size());
        const size_t first = FirstDifference(heard, expected);
        EXPECT_EQ(first, heard.size())
            << "first difference in block " << kBackOn + int32_t(first / (2 * kBlock));
    }
}

TEST(YProductVoiceSetupTest, AHostSetUpKeepsTheVoicesUsedBeforeLiveAndSoundingAsIfSetUpAllAlong)
{
    // Voices 2 and 3 used once, then the host sets the plug-in up again (after a load of the
    // settings from before, as a host taking a state back does, in one case). From then on every
    // switch the host makes on its audio thread, with no tick, is routed in the block where it
    // lands, and the output equals that of a product whose voices were all set up all along: the
    // host set-up cleared the tails of the voices set up again as it cleared theirs.
    struct HostSetUp
    {
        const char* name;
        double rate;
        int32_t maxBlock;
        bool loadFirst;
    };
    const HostSetUp setUps[] = {{"resume", 48000.0, 512, false},
                                {"new rate", 44100.0, 512, false},
                                {"new block size", 48000.0, 1024, false},
                                {"load, then resume", 48000.0, 512, true}};
    const std::vector<std::pair<int32_t, double>> switches = {{3, 0.5}, {15, 1.0}, {27, 0.0}, {39, 1.0}, {51, 0.5}};
    for (const HostSetUp& setUp : setUps)
    {
        SCOPED_TRACE(setUp.name);
        ProductRig waiting;
        waiting.driver.Configure(48000.0, 2, 512);
        ProductRig allAlong;
        SetEveryVoiceUp(allAlong, false);
        std::vector<std::vector<float>> outputs;
        std::vector<std::vector<uint8_t>> routings;
        for (ProductRig* rig : {&waiting, &allAlong})
        {
            rig->SetMacro(2, 1.0);
            const std::vector<uint8_t> settings = rig->SaveChunk();
            // The same history in both: each switch set off the audio thread, ahead of its block.
            RenderModeSetOffTheAudioThread(*rig, {{2, 0.5}, {10, 1.0}, {18, 0.0}}, 24, true);
            if (setUp.loadFirst)
            {
                ASSERT_TRUE(rig->LoadChunk(settings));
            }
            rig->driver.Configure(setUp.rate, 2, setUp.maxBlock);
            for (const char* processor : kVoiceProcessors)
                EXPECT_FALSE(IsDeferred(*rig, processor)) << processor;
            routings.emplace_back();
            outputs.push_back(RenderModeSetOnTheAudioThread(*rig, switches, 64, 11, routings.back()));
        }
        EXPECT_EQ(routings[0], std::vector<uint8_t>(switches.size(), 1));
        EXPECT_EQ(routings[1], std::vector<uint8_t>(switches.size(), 1));
        ASSERT_EQ(outputs[0].size(), outputs[1].size());
        const size_t first = FirstDifference(outputs[0], outputs[1]);
        EXPECT_EQ(first, outputs[0].size()) << "first difference in block " << first / 512;
    }
}

} // namespace corvale

namespace corvale
{
namespace product_voice_setup_test
{

// The fully wet product fed noise in steps of two blocks of 256, each step on an audio thread of
// its own under the realtime checker, then the worker waited for. "Mode" (host index 16) takes
// the values the switches name at sample 0: on the audio thread at the second block of the step
// named (after a block there), or from this thread ahead of the step named (off the audio thread).
std::vector<float> RenderModeSteps(ProductRig& rig, const std::vector<std::pair<int32_t, double>>& switches,
                                   int32_t steps, bool onTheAudioThread)
{
    test::HostDriver& driver = rig.driver;
    rig.SetMacro(2, 1.0);
    driver.Tick();
    std::mt19937 random(43);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> output;
    output.reserve(size_t(steps) * 4 * 256);
    for (int32_t step = 0; step < steps; ++step)
    {
        double value = -1.0;
        for (const auto& [at, to] : switches)
        {
            if (at == step)
                value = to;
        }
        if (value >= 0.0 && !onTheAudioThread)
        {
            driver.Automate(0, 16, value);
            Settle(rig);
        }
        driver.RunBlocks(
            {256, 256}, 0,
            [&](int32_t block, test::HostDriver& host) {
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < 256; ++i)
                        host.Input(c)[i] = noise(random);
                if (value >= 0.0 && onTheAudioThread && block == 1)
                    host.Automate(0, 16, value);
            },
            [&](int32_t, test::HostDriver& host) {
                for (int32_t c = 0; c < 2; ++c)
                    output.insert(output.end(), host.Output(c), host.Output(c) + 256);
            });
        EXPECT_TRUE(driver.realtimeClean) << "step " << step << ": " << driver.realtimeReport;
        Settle(rig);
    }
    return output;
}

} // namespace product_voice_setup_test

TEST(YProductVoiceSetupTest, ALoadWithNoHostSetUpAfterItKeepsTheVoicesUsedBeforeLive)
{
    // Voices 2 and 3 used once and switched off again, then settings loaded with no host set-up
    // after the load: a voice's own settings (its plug-in's set-up runs inside its load, with its
    // switch off), or the product's. The voices used before keep their set-up and their running
    // storage, as a host set-up keeps them, and every switch the host then makes on its audio
    // thread, with no tick, is routed in the block where it lands.
    const auto loadOwnSettings = [](ProductRig& rig) {
        for (const char* processor : {"Lumbrook 2", "Dynamics 3"})
        {
            YAudioPlugin& plugin = *rig.product->FindModule(YString(processor)).GetPlugin();
            YXMLNode document(YString("Settings"));
            YStoreContext save(YStoreContext::kStoring, &document);
            ASSERT_TRUE(plugin.StoreInto(save)) << processor;
            YStoreContext load(0, &document);
            ASSERT_TRUE(plugin.StoreInto(load)) << processor;
        }
    };
    const auto loadProductSettings = [](ProductRig& rig) {
        std::vector<uint8_t> settings;
        {
            ProductRig source;
            source.SetMacro(2, 1.0);
            settings = source.SaveChunk();
        }
        ASSERT_TRUE(rig.LoadChunk(settings));
    };
    struct Load
    {
        const char* name;
        std::function<void(ProductRig&)> run;
    };
    const Load loads[] = {{"a voice's own settings", loadOwnSettings}, {"the product's settings", loadProductSettings}};
    for (const Load& load : loads)
    {
        SCOPED_TRACE(load.name);
        ProductRig rig;
        rig.driver.Configure(48000.0, 2, 512);
        rig.SetMacro(2, 1.0);
        RenderModeSetOffTheAudioThread(rig, {{2, 0.5}, {10, 1.0}, {18, 0.0}}, 24, true);
        load.run(rig);
        for (const char* processor : kVoiceProcessors)
        {
            EXPECT_FALSE(IsDeferred(rig, processor)) << processor;
            EXPECT_TRUE(rig.product->FindModule(YString(processor)).GetPlugin()->GetMIDIProcessor().HasNoteTables())
                << processor;
        }
        std::vector<uint8_t> routed;
        const std::vector<std::pair<int32_t, double>> switches = {{3, 0.5}, {9, 0.0}, {15, 1.0}, {21, 0.5}};
        const std::vector<float> output = RenderModeSetOnTheAudioThread(rig, switches, 26, 5, routed);
        EXPECT_EQ(routed, std::vector<uint8_t>(switches.size(), 1));
        bool finite = true;
        for (const float sample : output)
            finite = finite && std::isfinite(sample);
        EXPECT_TRUE(finite);
    }
}

TEST(YProductVoiceSetupTest, AVoiceSetUpByTheWorkerLeavesTheRestOfTheChainRunning)
{
    // Voices never used, switched on the audio thread, wait for the worker's set-up, which sets
    // the voice up alone and hands its routing to the blocks. From the step after the switch on,
    // the output equals that of the same switches set off the audio thread ahead of that step,
    // where the voice is set up before the block it starts in: the worker cleared nothing the
    // chain holds (the dry path, the mixer, the output stage, the voice left) and the voice starts
    // fresh. The step where the switch lands is left out: the voice is not routed there yet (its
    // lane carries silence), while the mixer already follows "Mode".
    const std::vector<std::pair<int32_t, double>> onTheAudioThread = {{3, 0.5}, {12, 1.0}};
    std::vector<std::pair<int32_t, double>> aheadOfTheStepAfter;
    for (const auto& [step, value] : onTheAudioThread)
        aheadOfTheStepAfter.emplace_back(step + 1, value);
    constexpr int32_t kSteps = 22;
    ProductRig worker;
    ProductRig ahead;
    const std::vector<float> heard = RenderModeSteps(worker, onTheAudioThread, kSteps, true);
    const std::vector<float> expected = RenderModeSteps(ahead, aheadOfTheStepAfter, kSteps, false);
    for (const char* processor : {"Lumbrook 2", "Dynamics 2", "Lumbrook 3", "Dynamics 3"})
        EXPECT_FALSE(IsDeferred(worker, processor)) << processor;
    EXPECT_TRUE(IsRouted(worker, "Lumbrook 3"));
    ASSERT_EQ(heard.size(), expected.size());
    constexpr size_t kBlock = 2 * 256;
    size_t firstDifference = heard.size();
    for (size_t i = 0; i < heard.size() && firstDifference == heard.size(); ++i)
    {
        const int32_t block = int32_t(i / kBlock);
        bool landing = false;
        for (const auto& [step, value] : onTheAudioThread)
            landing = landing || block == 2 * step + 1;
        if (!landing && (heard[i] != expected[i] || !std::isfinite(heard[i])))
            firstDifference = i;
    }
    EXPECT_EQ(firstDifference, heard.size()) << "first difference in block " << firstDifference / kBlock;
}

TEST(YProductVoiceSetupTest, AVoiceBackOnSoundsTheSameWhereverItsWaitingSetUpStepRuns)
{
    // Voice 2, set up and used before, has a setting of its own changed while it is off; "Mode"
    // brings it back on the audio thread in block 30 with no sample position, as a VST2 host sets
    // it: applied after that block's audio, the routing with the voice coming in with block 31.
    // Whether the change came before that block (the set-up step it asks for may run in the block
    // where the switch lands) or right after it (the step left to the voice's first block), the
    // output is the same to the bit.
    constexpr int32_t kBlocks = 60;
    constexpr int32_t kSwitchBlock = 30;
    constexpr int32_t kNoSamplePosition = 0x7FFFFFFF;
    const auto render = [&](bool changeBeforeSwitch) {
        ProductRig rig;
        rig.SetMacro(2, 1.0);
        const int32_t setting = rig.product->FindParameter(YString("Lumbrook 2 - Param 41"));
        EXPECT_GE(setting, 0);
        const auto change = [&] {
            YParameter& parameter = *rig.product->GetParameter(setting);
            if (parameter.SetNormalizedValue(0.7))
                parameter.ApplyNormalizedValue(0.7);
        };
        std::mt19937 random(37);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        std::vector<float> output;
        output.reserve(size_t(kBlocks) * 2 * 256);
        const auto run = [&](int32_t first, int32_t count) {
            rig.driver.RunBlocks(
                std::vector<int32_t>(size_t(count), 256), first == 0 ? 1 : 0,
                [&](int32_t block, test::HostDriver& host) {
                    for (int32_t c = 0; c < 2; ++c)
                        for (int32_t i = 0; i < 256; ++i)
                            host.Input(c)[i] = noise(random);
                    const int32_t at = first + block;
                    if (at == 2 || at == 12)
                        host.Automate(100, 16, at == 12 ? 0.0 : 0.5);
                    if (at == kSwitchBlock)
                        host.Automate(kNoSamplePosition, 16, 0.5);
                },
                [&](int32_t, test::HostDriver& host) {
                    for (int32_t c = 0; c < 2; ++c)
                        output.insert(output.end(), host.Output(c), host.Output(c) + 256);
                });
            EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
            Settle(rig);
        };
        // Voice 2 on in block 2, set up by the worker and routed from the next block on, and off
        // again in block 12.
        run(0, 3);
        run(3, 2);
        EXPECT_TRUE(IsRouted(rig, "Lumbrook 2"));
        run(5, 8);
        run(13, kSwitchBlock - 13);
        EXPECT_FALSE(IsRouted(rig, "Lumbrook 2"));
        if (changeBeforeSwitch)
            change();
        run(kSwitchBlock, 1);
        EXPECT_FALSE(IsRouted(rig, "Lumbrook 2"));
        if (!changeBeforeSwitch)
            change();
        run(kSwitchBlock + 1, kBlocks - kSwitchBlock - 1);
        EXPECT_TRUE(IsRouted(rig, "Lumbrook 2"));
        return output;
    };
    const std::vector<float> heard = render(true);
    const std::vector<float> expected = render(false);
    ASSERT_EQ(heard.size(), expected.size());
    const size_t first = FirstDifference(heard, expected);
    EXPECT_EQ(first, heard.size()) << "first difference in block " << first / 512;
}

} // namespace corvale

#include "ProductTestSupport.h"

#include "core/threads/YScopedLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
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

// Both channels of the fully wet product fed noise in blocks of 256, "Mode" (host index 16) moved
// by the host at sample 100 of the blocks the switches name. In real time the host sets it from
// this thread between blocks, a GUI tick follows every block, and each block runs on an audio
// thread under the realtime checker, which it must pass; offline the blocks run here with no
// tick.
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
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 256; ++i)
                host.Input(c)[i] = noise(random);
        for (const auto& [at, value] : switches)
        {
            if (at == block)
                host.Automate(100, 16, value);
        }
    };
    const auto keep = [&](int32_t, test::HostDriver& host) {
        for (int32_t c = 0; c < 2; ++c)
            output.insert(output.end(), host.Output(c), host.Output(c) + 256);
    };
    for (int32_t block = 0; block < blocks; ++block)
    {
        if (offline)
        {
            feed(block, driver);
            driver.RunBlockHere(256);
            keep(block, driver);
            continue;
        }
        // The host's value set here, off the audio thread; one block on an audio thread, then the
        // GUI tick here.
        int32_t index = block;
        feed(index, driver);
        driver.RunBlocks({256}, block == 0 ? 1 : 0, nullptr,
                         [&](int32_t, test::HostDriver& host) { keep(index, host); });
        EXPECT_TRUE(driver.realtimeClean) << "block " << block << ": " << driver.realtimeReport;
        driver.Tick();
    }
    return output;
}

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

// The fully wet product fed noise in blocks of 256 on an audio thread under the realtime checker,
// with no GUI tick at all: "Mode" (host index 16) set from this thread, off the audio thread,
// between blocks (applied by the next block at sample 100), to the values the switches name.
// Answers the output; routed receives, per switch, whether the voice it selects ran in the
// routing right after the block where it landed.
std::vector<float> RenderModeSetOffTheAudioThread(ProductRig& rig,
                                                  const std::vector<std::pair<int32_t, double>>& switches,
                                                  int32_t blocks, std::vector<uint8_t>* routed = nullptr)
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
    }
    return output;
}

// The fully wet product fed noise in blocks of 256 on an audio thread under the realtime checker,
// "Mode" (host index 16) moved by the host on that thread at sample 100 of the blocks the switches
// name, with no GUI tick. Answers the output; routed receives, per switch, whether the voice it
// selects ran in the routing right after its block.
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
            if (selected >= 0)
                routed.push_back(routedNow(slots[selected]) ? 1 : 0);
            selected = -1;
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
    // "Mode" at bank 2: voice 2 comes on with the routing's rebuild on the GUI tick.
    rig.SetMacro(16, 0.5);
    EXPECT_TRUE(IsDeferred(rig, "Lumbrook 2"));
    rig.driver.Tick();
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
        size_t firstDifference = heard.size();
        for (size_t i = 0; i < heard.size() && firstDifference == heard.size(); ++i)
        {
            if (heard[i] != expected[i])
                firstDifference = i;
        }
        EXPECT_EQ(firstDifference, heard.size()) << "first difference in block " << firstDifference / 512;
    }
}

TEST(YProductVoiceSetupTest, VoicesSetUpByTheGuiTickWhileBlocksRunLeaveTheAudioThreadClean)
{
    ProductRig rig;
    test::HostDriver& driver = rig.driver;
    rig.SetMacro(2, 1.0);
    std::mt19937 random(17);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < driver.capacity; ++i)
            driver.Input(c)[i] = noise(random);
    // A GUI thread ticks all along (its clock left alone: the blocks read it); the host moves
    // "Mode" through the banks from the audio thread.
    std::atomic<bool> done{false};
    std::atomic<bool> sawVoiceSetUp{false};
    std::thread gui([&] {
        while (!done.load())
        {
            RunGuiTick();
            if (!IsDeferred(rig, "Lumbrook 2") || !IsDeferred(rig, "Lumbrook 3"))
                sawVoiceSetUp.store(true);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    const std::vector<int32_t> sizes(400, 128);
    bool finite = true;
    driver.RunBlocks(
        sizes, 2,
        [](int32_t block, test::HostDriver& host) {
            if (block % 60 == 20)
                host.Automate(50, 16, double((block / 60 + 1) % 3) / 2.0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        },
        [&](int32_t, test::HostDriver& host) {
            for (int32_t i = 0; i < 128; ++i)
                finite = finite && std::isfinite(host.Output(0)[i]) && std::isfinite(host.Output(1)[i]);
        });
    done.store(true);
    gui.join();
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

TEST(YProductVoiceSetupTest, AModeSetOffTheAudioThreadIsLiveFromTheBlockItLandsIn)
{
    // Each bank in turn, back to the first and to a bank visited before.
    const std::vector<std::pair<int32_t, double>> switches = {{10, 0.5}, {40, 1.0}, {70, 0.0}, {100, 0.5}};
    constexpr int32_t kBlocks = 130;
    // Set up on the thread that set "Mode", ahead of the block.
    ProductRig ahead;
    ASSERT_TRUE(IsDeferred(ahead, "Lumbrook 2"));
    // Every voice set up all along: its routings for every bank compiled from the set-up on.
    ProductRig allAlong;
    SetEveryVoiceUp(allAlong, false);

    std::vector<uint8_t> routedAhead;
    std::vector<uint8_t> routedAllAlong;
    const std::vector<float> heard = RenderModeSetOffTheAudioThread(ahead, switches, kBlocks, &routedAhead);
    const std::vector<float> expected = RenderModeSetOffTheAudioThread(allAlong, switches, kBlocks, &routedAllAlong);
    // No GUI tick ran: each voice joined the routing in the block where its switch landed.
    EXPECT_EQ(routedAhead, std::vector<uint8_t>(switches.size(), 1));
    EXPECT_EQ(routedAllAlong, std::vector<uint8_t>(switches.size(), 1));
    EXPECT_FALSE(IsDeferred(ahead, "Lumbrook 2"));
    EXPECT_FALSE(IsDeferred(ahead, "Lumbrook 3"));
    ASSERT_EQ(heard.size(), expected.size());
    size_t firstDifference = heard.size();
    bool finite = true;
    for (size_t i = 0; i < heard.size(); ++i)
    {
        finite = finite && std::isfinite(heard[i]);
        if (heard[i] != expected[i] && firstDifference == heard.size())
            firstDifference = i;
    }
    EXPECT_TRUE(finite);
    EXPECT_EQ(firstDifference, heard.size()) << "first difference in block " << firstDifference / 512;

    // The GUI tick that follows finds the switches followed without taking the block locks: a
    // block holding them meanwhile (another thread here, holding them until the tick is over or
    // for ten seconds at most) does not hold it up.
    std::atomic<bool> held{false};
    std::atomic<bool> ticked{false};
    std::atomic<bool> released{false};
    std::thread block([&] {
        YScopedLock hold(ahead.product->GetProcessingLock());
        held.store(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ticked.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        released.store(true);
    });
    while (!held.load())
        std::this_thread::yield();
    ahead.driver.Tick();
    const bool tickedWhileHeld = !released.load();
    ticked.store(true);
    block.join();
    EXPECT_TRUE(tickedWhileHeld);
    EXPECT_TRUE(IsRouted(ahead, "Lumbrook 2"));
}

TEST(YProductVoiceSetupTest, AModeSetOnTheAudioThreadLeavesTheSetUpToTheGuiTick)
{
    // The host's value arrives on the audio thread between blocks: nothing is set up there, the
    // voice waits for the GUI tick as before, and the blocks stay clean.
    ProductRig rig;
    rig.SetMacro(2, 1.0);
    rig.driver.RunBlocks({256, 256}, 0, [](int32_t block, test::HostDriver& host) {
        if (block == 1)
            host.Automate(100, 16, 0.5);
    });
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    EXPECT_TRUE(IsDeferred(rig, "Lumbrook 2"));
    EXPECT_FALSE(IsRouted(rig, "Lumbrook 2"));
    rig.driver.Tick();
    EXPECT_FALSE(IsDeferred(rig, "Lumbrook 2"));
    EXPECT_TRUE(IsRouted(rig, "Lumbrook 2"));
    EXPECT_FALSE(IsRouted(rig, "Lumbrook 1"));
}

TEST(YProductVoiceSetupTest, ASwitchToAVoiceWaitingForItsSetUpPassesNoInputUntilTheVoiceIsLive)
{
    // "Mode" moved by the host on the audio thread to a voice never used, with no GUI tick for a
    // while: the mixer mutes the voice left at once and opens the new voice's lane, which carries
    // silence (not the input) until the tick sets the voice up and routes it.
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
        // Per block from the switch on: the energy of the input and of the output, from the
        // sample where the switch lands.
        std::vector<double> inputEnergy;
        std::vector<double> outputEnergy;
        inputEnergy.reserve(64);
        outputEnergy.reserve(64);
        const auto run = [&](int32_t first, int32_t blocks) {
            std::vector<float> fed(2 * 256);
            rig.driver.RunBlocks(
                std::vector<int32_t>(size_t(blocks), 256), 0,
                [&](int32_t block, test::HostDriver& host) {
                    for (int32_t c = 0; c < 2; ++c)
                        for (int32_t i = 0; i < 256; ++i)
                            fed[size_t(c * 256 + i)] = host.Input(c)[i] = noise(random);
                    if (first + block == kSwitchBlock)
                        host.Automate(kSwitchAt, 16, value);
                },
                [&](int32_t block, test::HostDriver& host) {
                    if (first + block < kSwitchBlock)
                        return;
                    double in = 0.0;
                    double out = 0.0;
                    for (int32_t c = 0; c < 2; ++c)
                        for (int32_t i = first + block == kSwitchBlock ? kSwitchAt : 0; i < 256; ++i)
                        {
                            in += double(fed[size_t(c * 256 + i)]) * double(fed[size_t(c * 256 + i)]);
                            out += double(host.Output(c)[i]) * double(host.Output(c)[i]);
                        }
                    inputEnergy.push_back(in);
                    outputEnergy.push_back(out);
                });
            EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
        };
        run(0, kSwitchBlock + 6);
        EXPECT_TRUE(IsDeferred(rig, voice));
        EXPECT_FALSE(IsRouted(rig, voice));
        // The block where the switch lands and every block until the voice is live: the input
        // does not come through (the voice left fades out under the mixer's mute).
        ASSERT_EQ(outputEnergy.size(), 6u);
        for (size_t block = 0; block < outputEnergy.size(); ++block)
            EXPECT_LT(outputEnergy[block], 1e-4 * inputEnergy[block]) << "block " << block << " after the switch";
        // The tick sets the voice up and routes it: it sounds from then on.
        rig.driver.Tick();
        EXPECT_FALSE(IsDeferred(rig, voice));
        EXPECT_TRUE(IsRouted(rig, voice));
        inputEnergy.clear();
        outputEnergy.clear();
        run(kSwitchBlock + 1, 60);
        EXPECT_GT(outputEnergy.back(), 1e-3 * inputEnergy.back());
    }
}

TEST(YProductVoiceSetupTest, AModeSetOnTheAudioThreadIsLiveAtOnceForEveryVoiceSetUpBefore)
{
    // Voices 2 and 3 each wait for the GUI tick's set-up after their first switch; from then on
    // every switch the host makes on its audio thread, between any two voices, swaps the routing
    // compiled for it in at the block where it lands, with no tick between, and the tick that
    // follows finds nothing to set up again: no voice switched off goes back to waiting.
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
        rig.driver.Tick();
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
        expectRouted(voice, "after the tick");
        for (const char* processor : kVoiceProcessors)
            EXPECT_FALSE(IsDeferred(rig, processor)) << processor;
    }

    // A host set-up sets every voice used before up again: none goes back to waiting, and a switch
    // on the audio thread right after it is live at once.
    rig.driver.Configure(44100.0, 2, 512);
    for (const char* processor : kVoiceProcessors)
        EXPECT_FALSE(IsDeferred(rig, processor)) << processor;
    switchOnTheAudioThread(0.0);
    expectRouted(0, "after the host set-up");
}

TEST(YProductVoiceSetupTest, ATickThatFollowsASwitchBeforeTheBlocksSetsNothingUpAgain)
{
    // "Mode" set here and its routing followed by the GUI tick before any block: the tick swaps
    // in the routing compiled for it as the block would have, so the voice switched back on
    // resumes the tail it held (a chain set-up there would have cleared it).
    ProductRig rig;
    rig.SetMacro(2, 1.0);
    std::mt19937 random(41);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    const auto run = [&](int32_t blocks, bool silent) {
        double energy = 0.0;
        for (int32_t block = 0; block < blocks; ++block)
        {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < 256; ++i)
                    rig.driver.Input(c)[i] = silent ? 0.0f : noise(random);
            rig.driver.RunBlockHere(256);
            for (int32_t i = 0; i < 256; ++i)
                energy += double(rig.driver.Output(0)[i]) * double(rig.driver.Output(0)[i]);
        }
        return energy;
    };
    const auto switchTo = [&](double value) {
        rig.SetMacro(16, value);
        rig.driver.Tick();
    };
    switchTo(0.5);
    run(60, false);
    // Voice 3 takes silence: it has heard nothing yet.
    switchTo(1.0);
    const double voice3 = run(1, true);
    switchTo(0.5);
    EXPECT_TRUE(IsRouted(rig, "Lumbrook 2"));
    const double voice2 = run(1, true);
    EXPECT_GT(voice2, 1000.0 * voice3) << voice2 << " " << voice3;
}

TEST(YProductVoiceSetupTest, AHostSetUpKeepsTheVoicesUsedBeforeLiveAndSoundingAsIfSetUpAllAlong)
{
    // Voices 2 and 3 used once, then the host sets the plug-in up again (after a load of the
    // settings from before, as a host taking a state back does, in one case). From then on every switch the host makes on its audio thread, with no
    // tick, is live in the block where it lands, and the output equals that of a product whose
    // voices were all set up all along: the host set-up cleared the tails of the voices set up
    // again as it cleared theirs.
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
            RenderModeSetOffTheAudioThread(*rig, {{2, 0.5}, {10, 1.0}, {18, 0.0}}, 24);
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
        const std::vector<float>& heard = outputs[0];
        const std::vector<float>& expected = outputs[1];
        ASSERT_EQ(heard.size(), expected.size());
        size_t firstDifference = heard.size();
        for (size_t i = 0; i < heard.size() && firstDifference == heard.size(); ++i)
        {
            if (heard[i] != expected[i] || !std::isfinite(heard[i]))
                firstDifference = i;
        }
        EXPECT_EQ(firstDifference, heard.size()) << "first difference in block " << firstDifference / 512;
    }
}

} // namespace corvale

namespace corvale
{
namespace product_voice_setup_test
{

// The fully wet product fed noise in steps of two blocks of 256, each step on an audio thread of
// its own under the realtime checker and a GUI tick after it. "Mode" (host index 16) takes the
// values the switches name at sample 0: on the audio thread at the second block of the step named
// (after a block there), or from this thread ahead of the step named (off the audio thread).
std::vector<float> RenderModeStepsWithTicks(ProductRig& rig, const std::vector<std::pair<int32_t, double>>& switches,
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
            driver.Automate(0, 16, value);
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
        driver.Tick();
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
    // thread, with no tick, is live in the block where it lands.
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
        RenderModeSetOffTheAudioThread(rig, {{2, 0.5}, {10, 1.0}, {18, 0.0}}, 24);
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

TEST(YProductVoiceSetupTest, ATickThatSetsUpAVoiceSwitchedOnTheAudioThreadLeavesTheRestOfTheChainRunning)
{
    // Voices never used, switched on the audio thread, wait for the GUI tick's set-up; the tick
    // sets the voice up alone and swaps in its routing. From the block after the tick on, the
    // output equals that of the same switches set off the audio thread ahead of that block, where
    // the voice is set up before the block it starts in: the tick cleared nothing the chain holds
    // (the dry path, the mixer, the output stage, the voice left) and the voice starts fresh.
    // The block where the switch lands is left out: the voice is not routed there yet (its lane
    // carries silence), while the mixer already follows "Mode" (the wait for the tick).
    const std::vector<std::pair<int32_t, double>> onTheAudioThread = {{3, 0.5}, {12, 1.0}};
    std::vector<std::pair<int32_t, double>> aheadOfTheStepAfter;
    for (const auto& [step, value] : onTheAudioThread)
        aheadOfTheStepAfter.emplace_back(step + 1, value);
    constexpr int32_t kSteps = 22;
    ProductRig tick;
    ProductRig ahead;
    const std::vector<float> heard = RenderModeStepsWithTicks(tick, onTheAudioThread, kSteps, true);
    const std::vector<float> expected = RenderModeStepsWithTicks(ahead, aheadOfTheStepAfter, kSteps, false);
    for (const char* processor : {"Lumbrook 2", "Dynamics 2", "Lumbrook 3", "Dynamics 3"})
        EXPECT_FALSE(IsDeferred(tick, processor)) << processor;
    EXPECT_TRUE(IsRouted(tick, "Lumbrook 3"));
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
    // Voice 2, set up and used before (the built-in chain's own switch holds its set-up while
    // off), has a setting of its own changed; "Mode" brings it back on the audio thread in block
    // 30 with no sample position, as a VST2 host sets it: applied after that block's audio, the
    // routing with the voice coming in with block 31. Whether the change came before that block
    // (the set-up step it asks for may run in the block where the switch lands) or right after it
    // (the step left to the voice's first block), the output is the same to the bit.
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
        };
        // Voice 2 on in block 2, set up and routed by the GUI tick, and off again in block 12.
        run(0, 3);
        rig.driver.Tick();
        EXPECT_TRUE(IsRouted(rig, "Lumbrook 2"));
        run(3, 10);
        rig.driver.Tick();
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
    size_t firstDifference = heard.size();
    for (size_t i = 0; i < heard.size() && firstDifference == heard.size(); ++i)
    {
        if (heard[i] != expected[i])
            firstDifference = i;
    }
    EXPECT_EQ(firstDifference, heard.size()) << "first difference in block " << firstDifference / 512;
}

} // namespace corvale

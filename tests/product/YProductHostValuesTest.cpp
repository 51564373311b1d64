#include "ProductTestSupport.h"
#include "hosts/Vst2TestHost.h"
#include "plugin/AutomationTestSupport.h"
#include "support/DataRootSandbox.h"

#include "hosts/vst2/YAudioPluginVST2Adapter.h"
#include "hosts/vst2/YVST2Dispatch.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "plugin/configuration/YPluginSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

namespace vst2 = platform::vst2;

vst2::Effect* ProductEntry(vst2::HostCallback callback)
{
    return CreateVST2Effect(callback, "Corvale", "Reverb", vst2::FourCharCode('C', 'o', 'R', 'v'));
}

// The product in a VST2 host, with blocks of sound the host runs by hand, on a data root of its
// own. The first macro is the one the host and the user change.
class YProductHostValuesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProductKinds();
        effect = host.Open(&ProductEntry);
        ASSERT_NE(effect, nullptr);
        plugin = dynamic_cast<YProductPlugin*>(YAudioPluginVST2Adapter::FromEffect(effect)->GetAttachedPlugin());
        ASSERT_NE(plugin, nullptr);
        host.Start(48000.0f, 64);
        index = plugin->GetParameterIndex(&plugin->GetMultiParameter(0)->value);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, effect->numParams);
    }
    void TearDown() override { host.Close(); }

    YPluginDefinition& Definition() { return plugin->GetDefinition(); }
    double Played() const { return plugin->GetParameter(index)->GetNormalizedValue(); }
    void Edit(double value) { test::EditInTheEditor(*plugin, index, value); }
    void RunBlocks(int32_t count)
    {
        for (int32_t block = 0; block < count; ++block)
        {
            std::fill(left.begin(), left.end(), 0.25f);
            std::fill(right.begin(), right.end(), 0.25f);
            float* channels[2] = {left.data(), right.data()};
            host.Process(channels, channels, 64);
        }
    }
    // What the host holds: its own last set, or what the plug-in told it since.
    float Held(float ownSet) const
    {
        float held = ownSet;
        for (const test::Vst2TestHost::Automation& automation : host.automations)
        {
            if (automation.index == index)
                held = automation.value;
        }
        return held;
    }

    test::DataRootSandbox sandbox{"producthostvalues"};
    test::Vst2TestHost host;
    vst2::Effect* effect = nullptr;
    YProductPlugin* plugin = nullptr;
    int32_t index = -1;
    std::vector<float> left = std::vector<float>(64), right = std::vector<float>(64);
};

// A host set that waits for the next block (the host's audio paused after it, a lock busy) is
// older than what the user loads next: the plug-in plays the loaded value once blocks run again,
// and the host is told it, also where it equals the value from before the host's set. Before, the
// host's older value played on top of a preset, a switch or a paste, and the host was told the
// loaded value or nothing.
TEST_F(YProductHostValuesTest, WhatTheUserLoadsAfterAHostSetKeptForTheNextBlockPlaysAndTheHostHoldsIt)
{
    constexpr float kHostSet = 0.3f;
    const YString file = CombinePath(YString(sandbox.root.string().c_str()), YString("settings.txt"));
    struct Case
    {
        const char* name;
        // Makes the settings the user loads later hold the value; answers nothing.
        std::function<void(double loaded)> prepare;
        // The user's change.
        std::function<void()> load;
    };
    YXMLNode clipboard;
    const Case cases[] = {
        {"a preset from the Presets window",
         [&](double loaded) {
             Edit(loaded);
             Definition().SavePresetFile(*plugin, YString(), YString("Kept"), YString());
         },
         [&] { Definition().LoadPresetFile(*plugin, YString()); }},
        {"a preset by the display's arrows",
         [&](double loaded) {
             Edit(loaded);
             Definition().SavePresetFile(*plugin, YString(), YString("Only"), YString());
         },
         [&] { Definition().StepPreset(*plugin, 1, 0); }},
        {"an A/B switch",
         [&](double loaded) {
             Definition().SwitchAB(*plugin);
             Edit(loaded);
             Definition().SwitchAB(*plugin);
         },
         [&] { Definition().SwitchAB(*plugin); }},
        {"Paste settings",
         [&](double loaded) {
             Edit(loaded);
             StoreSettingsDocument(*plugin, Definition(), clipboard);
         },
         [&] { ApplySettingsDocument(*plugin, Definition(), clipboard); }},
        {"a settings file",
         [&](double loaded) {
             Edit(loaded);
             WriteSettingsFile(*plugin, Definition(), file);
         },
         [&] { ApplySettingsFile(*plugin, Definition(), file); }},
    };
    constexpr double kBefore = 0.2;
    // A loaded value apart from the value before the host's set, and one equal to it.
    for (const double loaded : {0.7, kBefore})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", loaded " << loaded);
            c.prepare(loaded);
            Edit(kBefore);
            RunBlocks(2);
            {
                test::LockHeldElsewhere busy(plugin->GetParameterLock());
                host.SetParameter(index, kHostSet);
            }
            double kept = 0.0;
            ASSERT_TRUE(plugin->GetKeptHostValue(index, kept));
            host.automations.clear();
            c.load();
            RunBlocks(3);
            EXPECT_NEAR(Played(), loaded, 1e-6);
            EXPECT_NEAR(Held(kHostSet), loaded, 1e-6);
        }
    }
}

// Copied onto the other slot, the values the host holds, a set still waiting for the next block
// among them, are what the switch to that slot plays.
TEST_F(YProductHostValuesTest, ACopyAfterAHostSetKeptForTheNextBlockCarriesTheHostsValue)
{
    constexpr float kHostSet = 0.3f;
    Edit(0.2);
    RunBlocks(2);
    {
        test::LockHeldElsewhere busy(plugin->GetParameterLock());
        host.SetParameter(index, kHostSet);
    }
    host.automations.clear();
    Definition().CopyAB(*plugin);
    Definition().SwitchAB(*plugin);
    RunBlocks(3);
    EXPECT_NEAR(Played(), kHostSet, 1e-6);
    EXPECT_NEAR(Held(kHostSet), kHostSet, 1e-6);
}

// A switch while the audio thread holds the parameter lock: the switch writes the other slot's
// values once the block gives the lock back, and the host is told them. Before, the switch wrote
// them beside the block, and the macros that met the lock told the host nothing.
TEST_F(YProductHostValuesTest, AnABSwitchMeetingTheAudioThreadsLockTellsTheHostItsValues)
{
    Definition().SwitchAB(*plugin);
    Edit(0.7);
    Definition().SwitchAB(*plugin);
    Edit(0.2);
    RunBlocks(2);
    host.automations.clear();
    {
        // The block's hold, given back once the switch has begun.
        std::atomic<bool> holding{false};
        std::atomic<bool> switching{false};
        std::thread block([&] {
            YScopedLock hold(plugin->GetParameterLock());
            holding = true;
            while (!switching)
                std::this_thread::yield();
        });
        while (!holding)
            std::this_thread::yield();
        switching = true;
        Definition().SwitchAB(*plugin);
        block.join();
    }
    RunBlocks(3);
    EXPECT_NEAR(Played(), 0.7, 1e-6);
    EXPECT_NEAR(Held(0.2f), 0.7, 1e-6);
}

} // namespace
} // namespace corvale

#include "PluginTestSupport.h"

#include "plugin/YAudioPluginInterface.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace
{

using test::TestPlugin;

// A host that counts name updates and records the MIDI it is handed.
class HostStub final : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t, double) override {}
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t samplePosition, const uint8_t (&message)[4], intptr_t) override
    {
        midi.push_back({samplePosition, message[0], message[1]});
    }
    void UpdateParameterNames() override { ++nameUpdates; }

    struct Sent
    {
        int32_t position;
        uint8_t status;
        uint8_t data1;
    };
    std::vector<Sent> midi;
    int32_t nameUpdates = 0;
};

TEST(YPluginHostLinkTest, TheHostHearsWhenItsParameterNamesChange)
{
    HostStub host;
    TestPlugin plugin({{"Size", true}, {"Tone", true}});
    plugin.OmitBuiltIns();
    host.LinkPlugin(&plugin);
    plugin.Initialize();
    // MD5 of "SizeTone".
    EXPECT_EQ(plugin.GetHostParameterSignature(), YString("5258FD2E44BEA36915B0F3779AE1CF64"));

    plugin.CheckHostParameterSignature(false);
    EXPECT_EQ(host.nameUpdates, 0);
    plugin.CheckHostParameterSignature(true);
    EXPECT_EQ(host.nameUpdates, 1);

    // A rebuilt set with another host-visible name is told at the next GUI set-up.
    plugin.Parameter(1)->Flags &= ~uint32_t(YParameter::kAutomatable);
    plugin.RebuildParameters(false);
    plugin.SetupGUI();
    EXPECT_EQ(host.nameUpdates, 2);
    EXPECT_NE(plugin.GetHostParameterSignature(), YString("5258FD2E44BEA36915B0F3779AE1CF64"));

    // Attached children keep no signature of their own.
    TestPlugin child({{"Size", true}});
    plugin.AttachChildPlugin(child, false);
    EXPECT_TRUE(child.GetHostParameterSignature().IsEmpty());
    host.LinkPlugin(nullptr);
    plugin.SetInterface(nullptr);
}

TEST(YPluginHostLinkTest, GeneratedMIDIReachesTheHostAtItsBlockPosition)
{
    TestPlugin plugin;
    const uint8_t noteOn[4] = {0x90, 60, 100, 1};
    // Without a host the event goes nowhere.
    plugin.SendMIDIEvent(3, noteOn);

    HostStub host;
    host.LinkPlugin(&plugin);
    plugin.SetSubBlockStart(64);
    plugin.GetMIDIProcessor().outputSink->SendMIDIEvent(3, noteOn);
    ASSERT_EQ(host.midi.size(), 1u);
    EXPECT_EQ(host.midi[0].position, 67);
    EXPECT_EQ(host.midi[0].status, 0x90);
    EXPECT_EQ(host.midi[0].data1, 60);
    host.LinkPlugin(nullptr);
    plugin.SetInterface(nullptr);
}

} // namespace
} // namespace corvale

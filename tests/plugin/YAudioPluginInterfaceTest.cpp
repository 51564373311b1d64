#include "BlockTestSupport.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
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

// Runs blocks through the audio entry on an audio thread of its own, the sizes over and over,
// while the calling thread repeats a host step (a layout change, a resume) until the blocks have
// seen a fixed number of them; the block arrays are the host's pointers, copied anew for each block
// as the interface fills their gaps in place. The realtime checker counts from the third block on:
// answers its report, empty when clean.
std::string RunBlocksWhileTheHostSteps(YAudioPluginInterface& host, const std::vector<float*>& inputs,
                                       const std::vector<float*>& outputs, const std::vector<int32_t>& sizes,
                                       const std::function<void(int32_t step)>& hostStep)
{
    constexpr int32_t kSteps = 400;
    std::atomic<int32_t> steps{0};
    std::atomic<bool> running{true};
    std::string report;
    std::thread audio([&] {
        std::vector<float*> in = inputs;
        std::vector<float*> out = outputs;
        std::optional<test::YRealtimeChecker> checker;
        for (size_t block = 0; block < sizes.size() || steps.load() < kSteps; ++block)
        {
            if (block == 2)
                checker.emplace();
            in = inputs;
            out = outputs;
            host.ProcessAudio(in.data(), out.data(), sizes[block % sizes.size()]);
        }
        running.store(false);
        if (checker && !checker->IsClean())
            report = checker->Describe();
    });
    for (int32_t step = 0; running.load(); ++step)
    {
        hostStep(step);
        steps.fetch_add(1);
    }
    audio.join();
    return report;
}

// A plug-in whose initialisation fails with a framework error.
class FailingPlugin final : public BlockPlugin
{
public:
    void DefineParameters() override
    {
        BlockPlugin::DefineParameters();
        throw YException(YString("no parameters today"));
    }
};

TEST(YAudioPluginInterfaceTest, AttachingInitialisesAndShowsAFailureAsAWarning)
{
    std::vector<std::string> shown;
    auto previous = platform::SetMessageBoxSink([&](const std::string& text) { shown.push_back(text); });
    {
        auto* plugin = new FailingPlugin();
        plugin->options.maxChannelCount = 6;
        test::RecordingHost host;
        host.AttachPlugin(plugin, YString("VST"));
        EXPECT_EQ(host.GetAttachedPlugin(), plugin);
        EXPECT_EQ(plugin->GetInterface(), &host);
        EXPECT_EQ(plugin->GetHostTexts()[0], YString("VST"));
        EXPECT_EQ(host.GetHostInputChannels(), 6);
        EXPECT_EQ(host.GetHostOutputChannels(), 6);
        EXPECT_EQ(plugin->GetHostChannelCount(), 6);
    }
    platform::SetMessageBoxSink(previous);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "no parameters today");
}

// A host may attach a plug-in that was already initialised: it keeps its one set of parameters and
// features, and one that was not is initialised by the attachment.
TEST(YAudioPluginInterfaceTest, AttachingAnInitialisedPluginInitialisesItNoMore)
{
    auto* fresh = new BlockPlugin(3);
    fresh->options.multiParameterCount = 4;
    HostDriver freshDriver(fresh);
    const int32_t multiParameters = fresh->GetMultiParameterCount();
    const int32_t parameters = fresh->GetParameterCount();
    ASSERT_EQ(multiParameters, 4);

    auto* ready = new BlockPlugin(3);
    ready->options.multiParameterCount = 4;
    ready->Initialize();
    HostDriver driver(ready);
    EXPECT_EQ(ready->GetMultiParameterCount(), multiParameters);
    EXPECT_EQ(ready->GetParameterCount(), parameters);
    EXPECT_EQ(ready->GetAutomatableCount(), fresh->GetAutomatableCount());
}

TEST(YAudioPluginInterfaceTest, SettersAnswerWhetherTheyChangedAnything)
{
    HostDriver driver(new BlockPlugin());
    test::RecordingHost& host = driver.host;
    EXPECT_TRUE(host.SetSampleRate(48000.0));
    EXPECT_FALSE(host.SetSampleRate(48000.0 + 1e-11));
    EXPECT_TRUE(host.SetChannels(2, 2));
    EXPECT_FALSE(host.SetChannels(2, 2));
    EXPECT_TRUE(host.SetChannels(1, 2));
    EXPECT_TRUE(host.SetOfflineMode(true));
    EXPECT_FALSE(host.SetOfflineMode(true));
    EXPECT_TRUE(driver.plugin->IsRenderingOffline());

    // A set-up that only runs on a change of channels.
    host.SetChannels(2, 2);
    host.UpdateSetup(false);
    const size_t reports = host.latencies.size();
    EXPECT_EQ(host.GetLatencyChangedMark(), 1);
    host.UpdateSetup(true);
    EXPECT_EQ(host.latencies.size(), reports);
    host.SetChannels(1, 1);
    host.UpdateSetup(true);
    EXPECT_EQ(host.latencies.size(), reports + 1);
    EXPECT_EQ(driver.plugin->GetHostChannelCount(), 1);
}

TEST(YAudioPluginInterfaceTest, HostProductNamesThatBeginTheSpecialNameSetTheFlag)
{
    struct Case
    {
        const char16_t* name;
        bool flagged;
    };
    const Case cases[] = {{u"Bitwig Studio", true}, {u"BITWIG", true}, {u"bitwi", true}, {u"", true},
                          {u"B\u00CFtwig", true},     {u"Reaper", false}, {u"Bitwag", false}, {u"Cubase", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(&c - cases));
        GetHostProductFlag().store(false);
        test::RecordingHost host;
        host.texts[1] = YString(c.name);
        host.CheckHostProduct();
        EXPECT_EQ(GetHostProductFlag().load(), c.flagged);
    }
    GetHostProductFlag().store(false);
}

TEST(YAudioPluginInterfaceTest, MissingHostChannelsAreFilledWithSpareBuffers)
{
    auto* plugin = new BlockPlugin();
    plugin->options.maxChannelCount = 2;
    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 64);
    test::RecordingHost& host = driver.host;

    // A mono host under a stereo plug-in: the mono input feeds both channels, the second output
    // goes to the discard buffer.
    host.SetChannels(1, 1);
    float left[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float out[8] = {};
    float* inputs[2] = {left, nullptr};
    float* outputs[2] = {out, nullptr};
    host.CopyBuffers(inputs, 1, 1, true, 8);
    host.CopyBuffers(outputs, 1, 1, false, 8);
    EXPECT_EQ(inputs[1], left);
    ASSERT_NE(outputs[1], nullptr);
    EXPECT_NE(outputs[1], out);

    // A stereo host that leaves the second pointer out: the first channel's buffer takes its place.
    float* gappy[2] = {left, nullptr};
    host.CopyBuffers(gappy, 2, 1, true, 8);
    EXPECT_EQ(gappy[1], left);

    // A bus without its first pointer reads zeros on every channel.
    float* empty[2] = {nullptr, nullptr};
    host.CopyBuffers(empty, 2, 1, true, 8);
    ASSERT_NE(empty[0], nullptr);
    EXPECT_EQ(empty[0], empty[1]);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(empty[0][i], 0.0f);

    // Through the audio entry: the mono input reaches the plug-in's two channels.
    host.ProcessAudio(inputs, outputs, 8);
    EXPECT_EQ(out[3], 4.0f);
    EXPECT_EQ(outputs[1][3], 4.0f);
}

// A host that changes its channel layout and resumes while its audio thread still runs blocks (a
// VST2 host's speaker arrangement and resume, an AAX stem change): the counts that the interface
// and the adapters read for a block's layout before the block takes a lock are never a race with
// the set-up that writes them (ThreadSanitizer), and the blocks neither allocate nor wait.
TEST(YAudioPluginInterfaceTest, ChannelLayoutChangesWhileBlocksRunAreNoRace)
{
    auto* plugin = new BlockPlugin();
    plugin->options.maxChannelCount = 2;
    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 64);
    std::vector<float> left(256, 0.25f), right(256, 0.25f), outLeft(256), outRight(256);
    const std::string report = RunBlocksWhileTheHostSteps(
        driver.host, {left.data(), right.data()}, {outLeft.data(), outRight.data()}, {64, 17, 1, 64, 40},
        [&](int32_t step) {
            const int32_t channels = 1 + step % 2;
            driver.host.SetChannels(channels, channels);
            driver.host.UpdateSetup(true);
        });
    EXPECT_TRUE(report.empty()) << report;
    EXPECT_EQ(outLeft[0], 0.25f);
    EXPECT_EQ(plugin->GetHostChannelCount(), driver.host.GetHostOutputChannels());
}

// The spare buffers that fill the host's missing channels are sized by the set-up for the host's
// largest block, and a block of any of these sizes never grows them (one longer than announced
// runs in pieces of that size): the set-ups a host makes while blocks run (a resume for the same
// layout, the offline switch) find them big enough and only read their size, so a block's use of
// them, pointers and samples, is no race (ThreadSanitizer). The input fill stays silence.
TEST(YAudioPluginInterfaceTest, SetUpsWhileBlocksUseTheSpareBuffersAreNoRace)
{
    auto* plugin = new BlockPlugin();
    plugin->options.maxChannelCount = 2;
    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 64);
    // Inputs unconnected (both channels read the input fill) and one output channel: the second
    // goes to the output discard buffer.
    driver.host.SetChannels(2, 1);
    std::vector<float> out(256, 1.0f);
    const std::string report = RunBlocksWhileTheHostSteps(
        driver.host, {nullptr, nullptr}, {out.data(), nullptr}, {64, 200, 1, 63, 130}, [&](int32_t step) {
            if (step % 2 == 0)
                driver.host.UpdateSetup(false);
            else
                driver.host.SetOfflineModeAndSetup(step % 4 == 1);
        });
    EXPECT_TRUE(report.empty()) << report;
    for (int32_t i = 0; i < 200; ++i)
        ASSERT_EQ(out[size_t(i)], 0.0f) << i;
}

TEST(YAudioPluginInterfaceTest, ABlockWithoutItsFirstOutputIsIgnored)
{
    auto* plugin = new BlockPlugin();
    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 64);
    driver.Input(0)[0] = 1.0f;
    float* inputs[2] = {driver.Input(0), driver.Input(1)};
    float* outputs[2] = {nullptr, nullptr};
    driver.host.ProcessAudio(inputs, outputs, 64);
    EXPECT_EQ(plugin->samplesProcessed, 0);
}

TEST(YAudioPluginInterfaceTest, InputsOutOfRangeAtTheirFirstSampleAreSilenced)
{
    auto* plugin = new BlockPlugin();
    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 64);
    struct Case
    {
        float first;
        float second;
        float expectedFirst;
        float expectedSecond;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {200000.0f, 0.5f, 0.0f, 0.0f},     {-200000.0f, 0.5f, 0.0f, 0.0f}, {nan, 0.5f, 0.0f, 0.0f},
        {infinity, 0.5f, 0.0f, 0.0f},      {0.25f, 0.5f, 0.25f, 0.5f},
        // Only the first sample is tested; the block entry bounds what comes out.
        {0.0f, 200000.0f, 0.0f, 100000.0f}, {0.0f, nan, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            std::fill(driver.Input(channel), driver.Input(channel) + 64, 0.125f);
            driver.Input(channel)[0] = c.first;
            driver.Input(channel)[1] = c.second;
        }
        driver.RunBlockHere(64);
        EXPECT_EQ(driver.Output(0)[0], c.expectedFirst);
        EXPECT_EQ(driver.Output(1)[1], c.expectedSecond);
        EXPECT_EQ(driver.Output(1)[63], c.expectedFirst == 0.0f && c.first != 0.0f ? 0.0f : 0.125f);
    }
}

TEST(YAudioPluginInterfaceTest, TheTransportReachesThePluginShiftedByTheReportedLatency)
{
    auto* plugin = new BlockPlugin();
    plugin->latency = 480;
    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 64);
    ASSERT_EQ(driver.host.GetReportedLatency(), 480);
    driver.transport.tempo = 120.0;
    driver.transport.musicalPosition = 8.0;
    driver.transport.samplePosition = 96000;
    driver.Input(0)[0] = 0.5f;
    driver.RunBlockHere(64);
    const YTransportInfo& seen = plugin->GetTransport();
    EXPECT_NEAR(seen.musicalPosition, 7.98, 1e-12);
    EXPECT_EQ(seen.barStart, 4.0);
    EXPECT_EQ(seen.samplePosition, 96000);
}

TEST(YAudioPluginInterfaceTest, AGestureStaysOpenWhileTheParameterIsTouchedWithinASecond)
{
    HostDriver driver(new BlockPlugin(1));
    test::RecordingHost& host = driver.host;
    for (int32_t touch = 0; touch < 4; ++touch)
    {
        host.BeginTouch(0);
        for (int32_t tick = 0; tick < 5; ++tick)
            driver.Tick(100);
    }
    EXPECT_EQ(host.GetTouchedCount(), 1);
    // The last touch was 500 ms ago: the gesture ends at the first tick more than 1000 ms after it.
    driver.Tick(400);
    EXPECT_EQ(host.GetTouchedCount(), 1);
    driver.Tick(101);
    EXPECT_EQ(host.GetTouchedCount(), 0);
    int32_t begins = 0;
    int32_t ends = 0;
    for (const auto& edit : host.edits)
    {
        begins += edit.kind == 'b';
        ends += edit.kind == 'e';
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
}

// A press opens a gesture that outlasts the idle timeout until its release ends it; once the
// editor that held it is gone (no release will come), the timeout ends it.
TEST(YAudioPluginInterfaceTest, AGestureOfAHeldPressEndsAtItsReleaseOrAfterTheEditorWent)
{
    HostDriver driver(new BlockPlugin(2));
    test::RecordingHost& host = driver.host;
    YParameterGesture press;
    press.type = YParameterGesture::kPress;
    YParameterGesture release;
    release.type = YParameterGesture::kRelease;
    host.TouchAutomation(0, press);
    host.TouchAutomation(1, press);
    for (int32_t tick = 0; tick < 30; ++tick)
        driver.Tick(100);
    EXPECT_EQ(host.GetTouchedCount(), 2);
    host.TouchAutomation(0, release);
    EXPECT_FALSE(host.IsTouched(0));
    host.ForgetHeldTouches();
    driver.Tick(1001);
    EXPECT_EQ(host.GetTouchedCount(), 0);
    ASSERT_EQ(host.edits.size(), 4u);
    EXPECT_EQ(host.edits[2].kind, 'e');
    EXPECT_EQ(host.edits[2].index, 0);
    EXPECT_EQ(host.edits[3].kind, 'e');
    EXPECT_EQ(host.edits[3].index, 1);
}

// The periodic pass skips interfaces with nothing to do; a gesture opened after a long quiet spell
// (from another thread, as an editor or a host edit does) still wakes it and ends when idle.
TEST(YAudioPluginInterfaceTest, AGestureOpenedAfterAQuietSpellStillEndsWhenIdle)
{
    HostDriver driver(new BlockPlugin(2));
    test::RecordingHost& host = driver.host;
    for (int32_t tick = 0; tick < 30; ++tick)
        driver.Tick(100);
    std::thread([&] { host.BeginTouch(1); }).join();
    driver.Tick(100);
    EXPECT_EQ(host.GetTouchedCount(), 1);
    driver.Tick(1001);
    EXPECT_EQ(host.GetTouchedCount(), 0);
}

// A host's set-up marks the latency for the periodic pass; after a quiet spell the mark still
// wakes the pass, also when the set-up repeats the last one and sets nothing up.
TEST(YAudioPluginInterfaceTest, ASetUpAfterAQuietSpellHasItsLatencyMarkServed)
{
    HostDriver driver(new BlockPlugin());
    driver.Configure(48000.0, 2, 64);
    test::RecordingHost& host = driver.host;
    for (int32_t tick = 0; tick < 30; ++tick)
        driver.Tick(100);
    ASSERT_EQ(host.GetLatencyChangedMark(), 0);
    driver.Configure(48000.0, 2, 64);
    driver.Tick(100);
    EXPECT_EQ(host.GetLatencyChangedMark(), 0);
}

TEST(YAudioPluginInterfaceTest, TheTimerReportsALatencyChangeOnce)
{
    auto* plugin = new BlockPlugin();
    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 64);
    test::RecordingHost& host = driver.host;
    ASSERT_FALSE(host.latencies.empty());
    EXPECT_EQ(host.latencies.back(), 0);
    // The set-up's mark with an unchanged latency: cleared without a report.
    host.latencies.clear();
    driver.Tick();
    EXPECT_TRUE(host.latencies.empty());
    EXPECT_EQ(host.GetLatencyChangedMark(), 0);

    // A forced mark reports even an unchanged latency.
    host.MarkLatencyChanged(2);
    driver.Tick();
    EXPECT_EQ(host.latencies, std::vector<int32_t>{0});

    // Reporting off: the host hears 0 whatever the latency.
    plugin->latency = 300;
    plugin->enableLatencyReporting = false;
    host.latencies.clear();
    host.MarkLatencyChanged(2);
    driver.Tick();
    EXPECT_EQ(host.latencies, std::vector<int32_t>{0});
    EXPECT_EQ(plugin->GetStoredLatency(), 300);
}

} // namespace
} // namespace corvale

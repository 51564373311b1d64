#include "gui/YSkinTestSupport.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "gui/analyzer/YSpectrumAnalyzerItems.h"
#include "gui/plugin/YSkinAnalyzerGraph.h"
#include "gui/plugin/YSkinEditor.h"
#include "plugin/PluginTestSupport.h"
#include "plugin/editor/YEditorFeeds.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "support/DataRootSandbox.h"
#include "support/YRealtimeChecker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "gui/YX11TestInput.h"

namespace corvale
{
namespace spectrum_analyzer_display_test
{

// A skin of one analyzer element over a black background, built by the skin editor in a window
// hosted over the X11 service; the plug-in keeps the editor beside its window, so its update pass
// reaches the editor's analyzers.
class YSpectrumAnalyzerDisplayTest : public test::YX11HostedWindowFixture
{
protected:
    void SetUp() override
    {
        YX11HostedWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        plugin.Initialize();
        plugin.SetHostSampleRate(48000.0);
        plugin.Setup();
        images.Add("plugin", test::PlainPicture(200, 120, 0xFF000000u));
        test::ParseSkin(definition.root,
                        "<plugin><control type='analyzer' source='1' pos='0,0' size='200,120'/></plugin>");
        editor = new YSkinEditor(&root, YString("SkinTest"), &plugin, &definition);
        PrepareWindow(editor);
        editor->SetImageSource(images.Source());
        editor->Build(nullptr);
        plugin.SetSecondEditor(editor);
        plugin.SetEditorVisible(true);
    }
    void TearDown() override
    {
        plugin.SetEditorVisible(false);
        plugin.SetSecondEditor(nullptr);
        YX11HostedWindowFixture::TearDown();
    }
    // Pixels of the window's upper three quarters with some blue in them (the first curve's
    // colour over the black background).
    int32_t CountCurvePixels()
    {
        const int32_t w = editor->size.width;
        const int32_t h = editor->size.height * 3 / 4;
        std::vector<uint32_t> pixels(size_t(std::max(w * h, 1)));
        if (!platform::ReadNativeWindowPixels(service->GetNativeHandle(editor), 0, 0, w, h, pixels.data()))
            return -1;
        int32_t count = 0;
        for (uint32_t pixel : pixels)
            count += (pixel & 0xFFu) > 0x08u ? 1 : 0;
        return count;
    }

    test::DataRootSandbox sandbox{"spectrum_analyzer_display"};
    test::TestPlugin plugin;
    YPluginDefinition definition;
    test::YSkinTestImages images;
    YSkinEditor* editor = nullptr;
};

TEST_F(YSpectrumAnalyzerDisplayTest, TheAnalyzerViewRepaintsWhileAudioFeedsItAndTheFeedStaysRealtimeClean)
{
    YEditorAnalyzerFeed* feed = GetAnalyzerFeed(definition, 0);
    ASSERT_NE(feed, nullptr);
    auto* graph = dynamic_cast<YSkinAnalyzerGraph*>(feed->GetView());
    ASSERT_NE(graph, nullptr);
    YSpectrumAnalyzerItems* items = GetAnalyzerItems(feed->analyzer);
    ASSERT_NE(items, nullptr);
    ASSERT_TRUE(OpenHosted());
    ASSERT_TRUE(Pump([&] { return !graph->plotRect.IsEmpty() && editor->IsShown(); }));
    int32_t paints = 0;
    graph->paintEvent.Subscribe(this, [&](const YGraphPaintPayload&) { ++paints; });
    // Nothing fed yet: an empty curve along the bottom.
    ASSERT_TRUE(Pump([&] { return true; }));
    EXPECT_EQ(CountCurvePixels(), 0);

    // The finish step's feed on an audio thread of its own: a 1 kHz sine in blocks of 256.
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    bool clean = false;
    std::string offence;
    std::thread audio(
        [&]
        {
            std::vector<float> block(256);
            const float* channels[] = {block.data(), block.data()};
            double phase = 0.0;
            test::YRealtimeChecker checker;
            while (!stop.load())
            {
                {
                    test::YRealtimeChecker::YPause pause;
                    for (float& sample : block)
                    {
                        sample = float(0.5 * std::sin(phase));
                        phase += 2.0 * 3.141592653589793 * 1000.0 / 48000.0;
                    }
                }
                YAudioPlugin::FeedEditorAnalyzer(feed->analyzer, channels, channels, channels, 256, 2);
                blocks.fetch_add(1);
                test::YRealtimeChecker::YPause pause;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            clean = checker.IsClean();
            if (!clean)
                offence = checker.Describe();
        });

    // The plug-in's update pass (the editor's GUI tick) repaints the view while the analyzer is
    // active; each paint renders the newest statistics.
    const int32_t before = paints;
    const bool repainted = Pump(
        [&]
        {
            plugin.ProcessUpdate();
            return paints >= before + 5 && items->CurveItems[0].LevelCurve[579] > 0.9f &&
                   CountCurvePixels() > 100;
        });
    stop.store(true);
    audio.join();
    EXPECT_TRUE(repainted) << editor->size.width << " x " << editor->size.height << ", " << paints - before
                           << " paints, level " << items->CurveItems[0].LevelCurve[579];
    EXPECT_GT(blocks.load(), 0);
    EXPECT_TRUE(clean) << offence;
    EXPECT_GT(CountCurvePixels(), 100);

    // A disabled analyzer's views are left alone by the update pass.
    feed->analyzer.Enabled = false;
    feed->analyzer.Setup(48000.0, true);
    ASSERT_TRUE(Pump([&] { return true; }));
    const int32_t idle = paints;
    for (int32_t i = 0; i < 5; ++i)
    {
        plugin.ProcessUpdate();
        ASSERT_TRUE(Pump([&] { return true; }));
    }
    EXPECT_EQ(paints, idle);
}

} // namespace spectrum_analyzer_display_test
} // namespace corvale

/*
 * Counts the repaints that analyzer displays receive from the plug-in's update pass. Two feeds are
 * built with counting displays and set up with the editor feeds, then ProcessUpdate is called
 * while the document flag, the sonogram switch and the editor's visibility change one at a time.
 * The counts accumulate, so each expectation builds on the calls before it.
 */
#include "AnalyzerDisplayTestSupport.h"
#include "PluginTestSupport.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "plugin/editor/YEditorFeeds.h"
#include "plugin/configuration/YPluginDefinition.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace audio_plugin_displays_test
{

using test::YCountingAnalyzerDisplay;

TEST(YAudioPluginDisplaysTest, TheUpdatePassRepaintsTheViewsOfRunningEditorAnalyzersWhileTheDocumentIsOpen)
{
    const YSpectrumAnalyzerDisplayFactory previous =
        SetSpectrumAnalyzerDisplayFactory(test::MakeCountingAnalyzerDisplay);
    test::TestPlugin plugin;
    plugin.Initialize();
    plugin.SetHostSampleRate(48000.0);
    plugin.Setup();
    YPluginDefinition definition;
    definition.objectSlots[kAnalyzerFeedSlots].Set(3, new YEditorAnalyzerFeed());
    definition.objectSlots[kAnalyzerFeedSlots].Set(5, new YEditorAnalyzerFeed());
    // The feeds above are built under the counting factory, which the cast in count relies on.
    // Putting the old one back before the first ASSERT means an early return cannot leave it
    // installed for other tests.
    SetSpectrumAnalyzerDisplayFactory(previous);
    YSpectrumAnalyzer& running = GetAnalyzerFeed(definition, 3)->analyzer;
    YSpectrumAnalyzer& disabled = GetAnalyzerFeed(definition, 5)->analyzer;
    disabled.Enabled = false;
    SetupEditorFeeds(definition, 48000.0, true);
    ASSERT_TRUE(running.Active.load());
    ASSERT_FALSE(disabled.Active.load());
    const auto count = [](YSpectrumAnalyzer& analyzer)
    { return static_cast<YCountingAnalyzerDisplay*>(analyzer.GetDisplay())->invalidations; };

    test::YShownEditorWindow window(&definition);
    plugin.SetSecondEditor(&window);
    plugin.SetEditorVisible(true);
    // A closed document: nothing.
    plugin.ProcessUpdate();
    EXPECT_EQ(count(running), 0);
    definition.feedsOn.store(true);
    plugin.ProcessUpdate();
    EXPECT_EQ(count(running), 1);
    EXPECT_EQ(count(disabled), 0);
    // A sonogram keeps a disabled analyzer's views repainting.
    disabled.SonogramEnabled = true;
    plugin.ProcessUpdate();
    EXPECT_EQ(count(running), 2);
    EXPECT_EQ(count(disabled), 1);
    // A hidden editor gets no update pass.
    plugin.SetEditorVisible(false);
    plugin.ProcessUpdate();
    EXPECT_EQ(count(running), 2);
    // Being declared later, window is destroyed before plugin, so its address is taken out of the
    // plug-in first.
    plugin.SetSecondEditor(nullptr);
}

} // namespace audio_plugin_displays_test
} // namespace corvale

/*
 * Builds small skins from control markup and checks the analyzer and tuner feeds that land in the
 * plug-in definition's slots, together with the controls that show them. A source number picks the
 * slot, the feed in the slot holds the analysis, and the control only points into it. Either side
 * can go first, so the tests delete graphs, replace feeds and empty slots, then look at what the
 * other side still holds. The last test sets feeds up directly, with no editor.
 */
#include "gui/YSkinEditorTestSupport.h"
#include "gui/analyzer/YSpectrumAnalyzerItems.h"
#include "gui/plugin/YSkinAnalyzerGraph.h"
#include "gui/plugin/YSkinTunerElement.h"
#include "gui/standard/containers/YZoomer.h"
#include "io/streams/YBase64.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "plugin/editor/YEditorFeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace corvale
{
namespace skin_analyzer_elements_test
{

namespace cf = control_flags;

// Skins of analyzer and tuner elements over a background of their own, for a plug-in that runs at
// 48 kHz.
class YSkinAnalyzerElementsTest : public test::YSkinEditorFixture
{
protected:
    // The host rate is set before Setup, and the feeds built later are expected to be prepared for
    // it.
    YSkinAnalyzerElementsTest() : YSkinEditorFixture("skin_analyzer_elements", 0)
    {
        plugin.SetHostSampleRate(48000.0);
        plugin.Setup();
        images.Add("plugin", test::PlainPicture(400, 300, 0xFF000000u));
    }

    YSkinEditor& Build(const std::string& controls)
    {
        // The qualified name is needed: this overload hides the fixture's Build and would
        // otherwise call itself.
        return YSkinEditorFixture::Build("<plugin>" + controls + "</plugin>");
    }
    // Gives the build's error message, or "no failure" when the skin builds.
    std::string BuildFailure(const std::string& controls)
    {
        return YSkinEditorFixture::BuildFailure("<plugin>" + controls + "</plugin>");
    }
    // Takes the slot, which is the source minus one, and gives null for an empty slot.
    YEditorAnalyzerFeed* Analyzer(int32_t slot) const { return GetAnalyzerFeed(definition, slot); }
    YEditorTunerFeed* Tuner(int32_t slot) const { return GetTunerFeed(definition, slot); }
    // Records follow the order of the controls in the markup; at throws for an index past the end.
    YControl* RecordControl(size_t index) const { return editor->GetElementRecords().at(index).control; }
};

TEST_F(YSkinAnalyzerElementsTest, SourcesOneToSixteenNameSlotsZeroToFifteenAndOthersFail)
{
    // The element type is matched without regard to case, so "Tuner" works like "tuner".
    Build("<control type='analyzer' source='16' size='50,40'/><control type='tuner' source='1' size='20,10'/>"
          "<control type='Tuner' source='16' size='20,10'/>");
    EXPECT_NE(Analyzer(15), nullptr);
    EXPECT_NE(Tuner(0), nullptr);
    EXPECT_NE(Tuner(15), nullptr);
    // Analyzers and tuners have separate slots: source 1 was taken by a tuner, and the analyzer
    // slot 0 stays empty.
    EXPECT_EQ(Analyzer(0), nullptr);
    EXPECT_TRUE(definition.feedsOn.load());

    struct Case
    {
        const char* controls;
        const char* message;
    };
    const Case cases[] = {
        {"<control type='analyzer' source='0' size='5,5'/>", "Analyzer has invalid source."},
        {"<control type='analyzer' source='17' size='5,5'/>", "Analyzer has invalid source."},
        {"<control type='tuner' source='0' size='5,5'/>", "Tuner has invalid source."},
        {"<control type='tuner' source='-3' size='5,5'/>", "Tuner has invalid source."},
        {"<control type='analyzer' size='5,5'/>", "Could not find required attribute (source)."},
        {"<control type='tuner' size='5,5'/>", "Could not find required attribute (source)."},
        {"<control type='analyzer' source='2'/>", "Could not find required attribute (size)."},
        {"<control type='tuner' source='2'/>", "Could not find required attribute (size)."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BuildFailure(c.controls), c.message) << c.controls;
        // A failed build leaves no feed behind, not even those of the skin that was built before
        // it in slots 0 and 15.
        for (int32_t slot = 0; slot < YObjectSlots::kSlotCount; ++slot)
            EXPECT_TRUE(Analyzer(slot) == nullptr && Tuner(slot) == nullptr) << c.controls << " slot " << slot;
    }
}

TEST_F(YSkinAnalyzerElementsTest, AnAnalyzerWithoutSettingsGetsTheEditorsSettingsAndAnAttachedGraph)
{
    Build("<control type='analyzer' source='3' pos='10,20' size='200,100'/>");
    YEditorAnalyzerFeed* feed = Analyzer(2);
    ASSERT_NE(feed, nullptr);
    YSpectrumAnalyzer& analyzer = feed->analyzer;
    // The analyzer stores the zero-based slot, so source 3 becomes 2.
    EXPECT_EQ(analyzer.Source, 2);
    EXPECT_FLOAT_EQ(analyzer.Alpha, 0.75f);
    EXPECT_FLOAT_EQ(analyzer.DefaultAlpha, 0.75f);
    // Input and right-hand levels on; side-chain, left levels and the read-out off; the frequency
    // axis as constructed.
    EXPECT_EQ(analyzer.Capabilities, YSpectrumAnalyzer::AnalyzerHasInput | YSpectrumAnalyzer::AnalyzerFrequencyAxis |
                                         YSpectrumAnalyzer::AnalyzerLevelAxisRight);
    // Set up for the plug-in's rate (the default transform of 2^12 points).
    EXPECT_EQ(analyzer.FFTSize, 4096);

    ASSERT_EQ(editor->GetElementRecords().size(), 1u);
    const YSkinElementRecord& record = editor->GetElementRecords()[0];
    auto* graph = dynamic_cast<YSkinAnalyzerGraph*>(record.control);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetParent(), editor);
    EXPECT_EQ(Text(graph->GetName()), "Graph");
    EXPECT_TRUE(graph->HasFlag(cf::kMouseTransparent));
    EXPECT_EQ(record.scale, nullptr);
    // Right and bottom are inclusive: 10 + 200 - 1 = 209 and 20 + 100 - 1 = 119.
    EXPECT_EQ(record.rect, (YRect{10, 20, 209, 119}));
    EXPECT_EQ(graph->GetAnalyzer(), &analyzer);
    EXPECT_EQ(feed->GetView(), graph);
    EXPECT_EQ(analyzer.ViewCount.load(), 1);
    // The axis counts in log10 of the frequency: 1.30103 is 20 Hz and 4.30103 is 20 kHz. That is
    // why GetXText below is given log10(1000).
    EXPECT_NEAR(graph->rangeX[0], 1.3010299956639813, 1e-12);
    EXPECT_NEAR(graph->rangeX[1], 4.301029995663981, 1e-12);
    EXPECT_EQ(Text(graph->GetXText(std::log10(1000.0))), Text(FormatFrequency(1000.0)));
    // The view is the analyzer's range: a change of one shows in the other.
    EXPECT_EQ(graph->viewMinX.GetVariable(), &analyzer.Zoom.MinX);
    EXPECT_EQ(graph->viewMaxY.GetVariable(), &analyzer.Zoom.MaxY);

    // A graph that goes before its analyzer leaves the analyzer's views and the feed.
    delete graph;
    // The feed belongs to its slot, not to the graph, so it can still be read after the graph is
    // deleted.
    EXPECT_EQ(feed->GetView(), nullptr);
    EXPECT_EQ(analyzer.ViewCount.load(), 0);
}

TEST_F(YSkinAnalyzerElementsTest, AnAnalyzerLoadsItsSettingsFromADollarBase64Value)
{
    // The attribute value is made by the store code itself: settings to a document, the document
    // to bytes, the bytes to Base64 text. Neither number is typed into the markup, so both must
    // survive the whole round trip.
    YSpectrumAnalyzer stored;
    stored.FFTSizePow = 14;
    stored.Slope = 4.5;
    YStoreContext storing(YTextRef::FromBytes("Analyzer"));
    stored.Store(storing);
    YMemoryStream bytes;
    YXMLNode::SaveYBX(*storing.GetOwnedDocument(), bytes, true);
    const std::string value = Text(EncodeStreamBase64(bytes, true, true));
    // The leading dollar sign marks the text as an encoded value.
    ASSERT_EQ(value.front(), '$');

    Build("<control type='analyzer' source='1' size='50,40'>" + value + "</control>");
    ASSERT_NE(Analyzer(0), nullptr);
    const YSpectrumAnalyzer& analyzer = Analyzer(0)->analyzer;
    EXPECT_EQ(analyzer.FFTSizePow, 14);
    EXPECT_DOUBLE_EQ(analyzer.Slope, 4.5);
    // 2^14 = 16384, so the transform was set up after the settings were loaded; the default power
    // of 12 would give 4096.
    EXPECT_EQ(analyzer.FFTSize, 16384);

    // A value that is no document stops the build before the slot takes anything.
    EXPECT_NE(BuildFailure("<control type='analyzer' source='1' size='50,40'>$QUJD</control>"), "no failure");
    // The slot held the analyzer of the successful build above, so this also shows that the old
    // feed was dropped.
    EXPECT_EQ(Analyzer(0), nullptr);
}

TEST_F(YSkinAnalyzerElementsTest, ASecondAnalyzerOfASourceReplacesTheFirstWhoseGraphLetsGo)
{
    // Both name source 4, so they compete for slot 3 while each gets a record and a control of its
    // own.
    Build("<control type='analyzer' source='4' size='50,40'/><control type='analyzer' source='4' size='60,40'/>");
    ASSERT_EQ(editor->GetElementRecords().size(), 2u);
    auto* first = dynamic_cast<YSkinAnalyzerGraph*>(RecordControl(0));
    auto* second = dynamic_cast<YSkinAnalyzerGraph*>(RecordControl(1));
    ASSERT_TRUE(first != nullptr && second != nullptr);
    ASSERT_NE(Analyzer(3), nullptr);
    EXPECT_EQ(second->GetAnalyzer(), &Analyzer(3)->analyzer);
    EXPECT_EQ(Analyzer(3)->GetView(), second);

    // The first graph stays in the window, attached to nothing: no bound view, no feed, and its
    // view changes reach no analyzer.
    EXPECT_EQ(first->GetParent(), editor);
    EXPECT_EQ(first->GetAnalyzer(), nullptr);
    EXPECT_EQ(first->GetFeed(), nullptr);
    EXPECT_FALSE(first->viewMinX.IsBound());
    EXPECT_FALSE(first->viewMaxY.IsBound());
    // Runs the zoomer's handler directly, as a user's zoom would. The graph has no analyzer now,
    // and the handler has to cope with that.
    first->GetZoomerX()->onChange.ExecuteImmediately(YControlNotifyPayload{nullptr, first->GetZoomerX(), 0});
    first->SetView(0.2, 0.8, 0.0, 1.0);
    EXPECT_EQ(Analyzer(3)->analyzer.ViewCount.load(), 1);
    // Still 0.0 and not the 0.2 just set on the first graph.
    EXPECT_DOUBLE_EQ(Analyzer(3)->analyzer.Zoom.MinX, 0.0);

    // The second graph's view change recomputes the display maximum (no signal yet: the floor).
    Analyzer(3)->analyzer.CurveMaximum = 5.0f;
    // The 5.0 is a marker: it disappears only if the handler really computes the maximum again.
    second->GetZoomerX()->onChange.ExecuteImmediately(YControlNotifyPayload{nullptr, second->GetZoomerX(), 0});
    EXPECT_LT(Analyzer(3)->analyzer.CurveMaximum, 1e-6f);

    // Emptying the slots (a rebuild) lets the second graph go the same way.
    editor->ClearFeedSlots();
    // The control is still alive in the editor, but its feed is gone, so only the graph is
    // examined from here on.
    EXPECT_EQ(second->GetAnalyzer(), nullptr);
    EXPECT_FALSE(second->viewMinX.IsBound());
    EXPECT_FALSE(definition.feedsOn.load());
}

TEST_F(YSkinAnalyzerElementsTest, TunerNotesChordPitchAndReplacement)
{
    Build("<control type='tuner' source='2' size='20,10' notes='40,45,50,55,59,64,69'/>"
          "<control type='tuner' source='3' size='20,10' notes='-1' chordpitch='0'/>"
          "<control type='tuner' source='4' size='20,10' chordpitch='2'/>");
    // Source 2 is slot 1. Seven notes are given and the first six are used; the 69 is ignored, and
    // entries 6 and 7 keep their defaults.
    const YTunerAnalysis& six = Tuner(1)->analysis;
    const int32_t expected[8] = {40, 45, 50, 55, 59, 64, YPitchDetectionSettings::kDefaultNotes[6],
                                 YPitchDetectionSettings::kDefaultNotes[7]};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(six.settings.Notes[i].load(), expected[i]) << "note " << i;
    // Notes are semitones with 69 at 440 Hz: note 40 gives about 82.41 Hz and note 64 about 329.63
    // Hz.
    EXPECT_NEAR(six.tuner.targets[0].load(), 440.0 * std::exp2((40 - 69) / 12.0), 1e-9);
    EXPECT_NEAR(six.tuner.targets[5].load(), 440.0 * std::exp2((64 - 69) / 12.0), 1e-9);
    // Set up for the plug-in's rate.
    EXPECT_DOUBLE_EQ(six.tuner.sampleRate, 48000.0);

    const YTunerAnalysis& negative = Tuner(2)->analysis;
    EXPECT_EQ(negative.settings.Notes[0].load(), -1);
    // A note of -1 is passed on as a target of -1 and not turned into a frequency. The notes that
    // were not given keep their defaults.
    EXPECT_EQ(negative.tuner.targets[0].load(), -1.0);
    EXPECT_EQ(negative.settings.Notes[1].load(), YPitchDetectionSettings::kDefaultNotes[1]);

    // chordpitch 0: no polyphonic view; absent or any other value keeps it. Rows, own fonts and
    // the automatic view always, drawn without a background.
    constexpr uint8_t kSkinFlags = YTunerDisplay::kOwnFonts | YTunerDisplay::kAutomatic;
    // In the order of the markup; only the middle tuner has chordpitch 0.
    const uint8_t flags[3] = {kSkinFlags, kSkinFlags | YTunerDisplay::kNoChordpitch, kSkinFlags};
    for (size_t i = 0; i < 3; ++i)
    {
        auto* display = dynamic_cast<YSkinTunerElement*>(RecordControl(i));
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->displayFlags, flags[i]) << "tuner " << i;
        EXPECT_EQ(display->controlType, 1);
        // Record 0 belongs to source 2, which is slot 1, hence the plus one.
        const YTunerAnalysis& analysis = Tuner(int32_t(i) + 1)->analysis;
        // The display points at the feed's own objects, so what the analysis writes is what it
        // shows.
        EXPECT_EQ(display->GetSettings(), &analysis.settings);
        EXPECT_EQ(display->GetDetector(), &analysis.detector);
        EXPECT_EQ(display->GetTuner(), &analysis.tuner);
    }

    // A new skin replaces the old one and its feeds, so the references six and negative must not
    // be used past this point.
    Build("<control type='tuner' source='5' size='20,10'/><control type='tuner' source='5' size='30,10'/>");
    auto* first = dynamic_cast<YSkinTunerElement*>(RecordControl(0));
    auto* second = dynamic_cast<YSkinTunerElement*>(RecordControl(1));
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // The replaced display lets go of all three pointers but stays a child of the editor.
    EXPECT_TRUE(first->GetSettings() == nullptr && first->GetDetector() == nullptr && first->GetTuner() == nullptr);
    EXPECT_EQ(first->GetParent(), editor);
    EXPECT_EQ(second->GetSettings(), &Tuner(4)->analysis.settings);
    // Slot 1 belonged to the previous skin and was emptied by the rebuild.
    EXPECT_EQ(Tuner(1), nullptr);
}

TEST(YEditorFeedsTest, TheFeedsAreSetUpOnlyWhenOnOrForced)
{
    YPluginDefinition definition;
    // The slot takes the bare pointer; the test deletes nothing itself.
    definition.objectSlots[kTunerFeedSlots].Set(7, new YEditorTunerFeed());
    definition.objectSlots[kAnalyzerFeedSlots].Set(7, new YEditorAnalyzerFeed());
    SetupEditorFeeds(definition, 44100.0, false);
    // Not forced and with the feeds off, the call changes nothing: rate and transform size are
    // still 0, as constructed.
    EXPECT_EQ(GetTunerFeed(definition, 7)->analysis.tuner.sampleRate, 0.0);
    EXPECT_EQ(GetAnalyzerFeed(definition, 7)->analyzer.FFTSize, 0);
    // The force argument overrides the flag, which is still off.
    SetupEditorFeeds(definition, 44100.0, true);
    EXPECT_EQ(GetTunerFeed(definition, 7)->analysis.tuner.sampleRate, 44100.0);
    EXPECT_EQ(GetAnalyzerFeed(definition, 7)->analyzer.FFTSize, 4096);
    // With an empty tuner slot, the next call also has to get past a missing feed.
    definition.objectSlots[kTunerFeedSlots].Set(7, nullptr);
    definition.feedsOn.store(true);
    // The flag alone is enough now, and a feed that was already set up takes the new rate.
    SetupEditorFeeds(definition, 96000.0, false);
    EXPECT_EQ(GetAnalyzerFeed(definition, 7)->analyzer.HostSampleRate, 96000.0);
}

} // namespace skin_analyzer_elements_test
} // namespace corvale

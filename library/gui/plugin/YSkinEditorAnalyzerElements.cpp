// The skin's analyzer and tuner elements and the feeds that serve them.

#include "gui/plugin/YSkinEditor.h"

#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "core/strings/YStringArray.h"
#include "gui/plugin/YSkinAnalyzerGraph.h"
#include "gui/plugin/YSkinTunerElement.h"
#include "gui/skin/YSkinDefinitions.h"
#include "io/streams/YBase64.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/editor/YEditorFeeds.h"
#include "plugin/configuration/YPluginDefinition.h"

#include <memory>

namespace corvale
{

namespace
{

// The element's display feed, 1 to 16; the message for any other "source".
int32_t ReadFeedSource(YXMLNode& element, const char* invalidMessage)
{
    const int32_t source = ReadSkinDecimal(ReadRequiredSkinText(element, "source"));
    if (source < 1 || source > YObjectSlots::kSlotCount)
        throw YException(YString(invalidMessage));
    return source;
}

// The size the element is laid out at: these elements have none of their own.
YSize ReadFeedElementSize(YXMLNode& element)
{
    const YPoint size = ReadRequiredSkinPair(element, "size");
    return YSize{size.x, size.y};
}

} // namespace

void YSkinEditor::CreateAnalyzerElement(YSkinElementBuild& build, YSkinBuildState& state)
{
    YXMLNode& element = *build.element;
    const int32_t source = ReadFeedSource(element, "Analyzer has invalid source.");
    build.size = ReadFeedElementSize(element);

    auto feed = std::make_unique<YEditorAnalyzerFeed>();
    YSpectrumAnalyzer& analyzer = feed->analyzer;
    analyzer.Source = 2;
    analyzer.Alpha = 0.75f;
    analyzer.DefaultAlpha = 0.75f;
    analyzer.Capabilities = uint8_t((analyzer.Capabilities & ~(YSpectrumAnalyzer::AnalyzerHasSidechain |
                                                               YSpectrumAnalyzer::AnalyzerLevelAxisLeft)) |
                                    YSpectrumAnalyzer::AnalyzerHasInput | YSpectrumAnalyzer::AnalyzerLevelAxisRight);
    // The element's value: the analyzer's stored settings as binary text.
    const YString settings = element.GetValue().GetString();
    if (!settings.IsEmpty())
    {
        YMemoryStream decoded;
        DecodeBinaryText(decoded, settings, true);
        decoded.Seek(0, YStream::kSeekFromStart);
        YXMLNode document;
        YXMLNode::LoadFromStream(document, decoded);
        YStoreContext context(0, &document);
        analyzer.Store(context);
    }

    auto* graph = static_cast<YSkinAnalyzerGraph*>(CreateGraph(analyzer, this));
    graph->SetFlag(control_flags::kMouseTransparent, true);
    feed->SetView(graph);
    {
        // The slot's earlier analyzer goes here; its graph lets go of it first.
        YScopedLock hold(GetDefinition().lock);
        GetDefinition().objectSlots[kAnalyzerFeedSlots].Set(source - 1, feed.release());
    }
    ++state.analyzerTunerCount;
    build.record.control = graph;
    build.record.scale = nullptr;
}

void YSkinEditor::CreateTunerElement(YSkinElementBuild& build, YSkinBuildState& state)
{
    YXMLNode& element = *build.element;
    const int32_t source = ReadFeedSource(element, "Tuner has invalid source.");
    build.size = ReadFeedElementSize(element);

    auto feed = std::make_unique<YEditorTunerFeed>();
    auto* display = new YSkinTunerElement(this, *feed);
    YTunerAnalysis& analysis = feed->analysis;
    if (element.HasAttribute("notes"))
    {
        // Target notes 1 to 6, as MIDI note numbers (negative: not used); the rest stay.
        YStringArray notes;
        ReadSkinText(element, "notes").Split(u',', notes);
        for (int32_t i = 0; i < notes.Count() && i < 6; ++i)
            analysis.settings.Notes[i].store(ReadSkinDecimal(notes[i]), std::memory_order_relaxed);
        analysis.tuner.UpdateTargetFrequencies();
    }
    // "chordpitch" 0: no polyphonic view. Rows, own fonts, no background.
    const bool noChordpitch = element.HasAttribute("chordpitch") && ReadSkinInt(element, "chordpitch", 1) == 0;
    display->displayFlags = uint8_t((display->displayFlags & ~YTunerDisplay::kColumns) | YTunerDisplay::kOwnFonts |
                                    (noChordpitch ? YTunerDisplay::kNoChordpitch : 0));
    display->controlType = 1;
    {
        YScopedLock hold(GetDefinition().lock);
        GetDefinition().objectSlots[kTunerFeedSlots].Set(source - 1, feed.release());
    }
    ++state.analyzerTunerCount;
    build.record.control = display;
    build.record.scale = nullptr;
}

YControl* YSkinEditor::CreateGraph(YSpectrumAnalyzer& analyzer, YControl* window)
{
    auto* graph = new YSkinAnalyzerGraph(window, YString("Graph"));
    // No read-out text for the point under the mouse.
    analyzer.Capabilities = uint8_t(analyzer.Capabilities & ~YSpectrumAnalyzer::AnalyzerFrequencyLabels);
    graph->Attach(analyzer);
    graph->HideZoomers();
    return graph;
}

void YSkinEditor::SetupEditorFeeds()
{
    YAudioPlugin* plugin = GetPlugin();
    // The plug-in's processing rate (its blocks reach the feeds oversampled; the host's rate
    // before its first set-up) and its parameter lock as the analyzers' lock, as the plug-in's
    // own set-up of the displays gives them.
    if (plugin != nullptr)
    {
        const double rate = plugin->GetProcessingSampleRate() >= 1.0 ? plugin->GetProcessingSampleRate()
                                                                      : plugin->GetHostSampleRate();
        corvale::SetupEditorFeeds(GetDefinition(), rate, true, &plugin->GetParameterLock());
    }
    else
        corvale::SetupEditorFeeds(GetDefinition(), 0.0, true);
    GetDefinition().feedsOn.store(true);
}

} // namespace corvale

#pragma once

#include "audiofiles/YSampleBuffer.h"
#include "core/strings/YString.h"
#include "gui/controls/YControl.h"
#include "gui/graphs/YValueGraph.h"
#include "gui/graphs/YWaveformGraph.h"
#include "gui/scales/YScale.h"
#include "plugin/parameters/YNumberProperty.h"

namespace corvale
{

class YButton;
class YEnvelope;
class YEnvelopeGraph;
class YGraphEditor;
class YKnob;

// The modal window "Convert audio level into graph": the user loads an audio file, sees its
// waveform between a start and an end marker, and the envelope of the graph is replaced by points
// that follow the peak level of channel 0 between the markers, one point per window of "Detail"
// seconds. Built on the caller's stack (ConvertAudioLevelCommand), run with ShowModal, destroyed;
// the rebuilt envelope stays. GUI thread.
class YSampleLevelAnalyzer : public YControl
{
public:
    YSampleLevelAnalyzer(YControl* parent, YEnvelopeGraph* envelopeGraph);
    ~YSampleLevelAnalyzer() override;

    // The "File" button: asks for an audio file, shows it and analyses it; errors go to an error
    // box and the window stays.
    void OnLoadFile();
    // Rebuilds the envelope from the sample (nothing without samples); runs after a load and on
    // every change of Detail and of either marker.
    void Analyse();
    // Shows the sample graph only with a sample, fits its time axis and the markers' ranges to
    // the sample's duration and lays the window out again; the markers keep their positions.
    void UpdateView();

    // Replaces the envelope's points under its lock by the peak levels of channel 0 from start to
    // end (seconds), one point per window of detail seconds (at least one sample), spread over the
    // envelope's whole x range; the loudest window reaches maxY, silence stays at minY. Nothing
    // without a channel or samples; a start at or after the end leaves the envelope empty.
    static void AnalyseLevels(YEnvelope& envelope, const YSampleBuffer& sample, double start, double end,
                              double detail);

    YSampleBuffer& GetSample() noexcept { return sample; }
    YGraphEditor* GetSampleGraph() const noexcept { return sampleGraph; }
    YValueGraph& GetStartMarker() noexcept { return startMarker; }
    YValueGraph& GetEndMarker() noexcept { return endMarker; }
    YWaveformGraph& GetWaveform() noexcept { return waveform; }
    YNumberProperty& GetDetail() noexcept { return detail; }
    YKnob* GetDetailKnob() const noexcept { return detailKnob; }
    YButton* GetFileButton() const noexcept { return fileButton; }
    YScale& GetTimeScale() noexcept { return timeScale; }
    const YString& GetSampleName() const noexcept { return sampleName; }

    // Marker positions in seconds.
    double start = 0.0;
    double end = 1.0;
    // The folder the file window starts in (empty: the window's own choice).
    YString rootPath;

private:
    YEnvelopeGraph* graph;
    YWaveformGraph waveform;
    YGraphEditor* sampleGraph = nullptr;
    YSampleBuffer sample;
    YValueGraph startMarker;
    YValueGraph endMarker;
    YScale timeScale;
    YScale percentScale;
    YString sampleName;
    // The window length in seconds.
    YNumberProperty detail;
    YKnob* detailKnob = nullptr;
    YButton* fileButton = nullptr;
};

// The envelope menu's "Analyse audio": the analyzer window over the graph, run modally; a
// framework exception is shown in an error box.
void ConvertAudioLevelCommand(YControl* parent, YEnvelopeGraph* graph);

} // namespace corvale

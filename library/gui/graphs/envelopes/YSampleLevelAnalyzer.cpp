#include "gui/graphs/envelopes/YSampleLevelAnalyzer.h"

#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/definitions/YDialogButtons.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/buttons/YKnob.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// One-line captions of the analyzer's buttons, labels and error boxes.
constexpr uint8_t kAnalyzerCaptionAlignment = 24;
// No end limit for the time scale's ticks.
constexpr double kUnlimitedTicks = 1.7e308;
const char* const kAnalyzerTitle = "Convert audio level into graph";

// A sample index of a marker position: rounded, at most the last sample, and 0 below 1.
int64_t MarkerSample(double seconds, double rate, int64_t length)
{
    double index = std::rint(seconds * rate);
    if (!(index < double(length - 1)))
        index = double(length - 1);
    return index < 1.0 ? 0 : int64_t(index);
}

// The largest magnitude of count samples.
float PeakOf(const float* samples, int64_t count)
{
    float peak = 0.0f;
    for (int64_t i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

void SetupMarker(YValueGraph& marker, const char* caption, double* position)
{
    marker.form = YValueGraph::Form::Vertical;
    marker.name = YString(caption);
    marker.flags |= graph_flags::kShowName;
    marker.color = 0xFFFFFFFFu;
    marker.value = position;
}

} // namespace

YSampleLevelAnalyzer::YSampleLevelAnalyzer(YControl* parent, YEnvelopeGraph* envelopeGraph)
    : YControl(YPopupWindow::GetPopupParent(parent), YString(kLiteral, "SampleLevelAnalyzer")),
      graph(envelopeGraph)
{
    YControl* owner = parent != nullptr && !parent->HasFlag(control_flags::kWindowContainer)
                          ? parent->GetWindow()
                          : nullptr;
    InitTopLevelWindow(owner, YString(kAnalyzerTitle), 1, YPoint{}, YSize{1, 1}, false);
    SetupMarker(startMarker, "Start", &start);
    SetupMarker(endMarker, "End", &end);
    percentScale.BuildPercentSteps(0, 100, 20);
    detail.minimum = 0.0001;
    detail.maximum = 1.0;
    detail.defaultValue = 0.01;
    detail.ResetToDefault();
    detail.RangeChanged();

    AddCloseButton(*this, YSharedCaption());

    new YSideLayout(this, 2);
    fileButton =
        new YButton(this, YString(kLiteral, "File"), YSharedCaption("Load file", kAnalyzerCaptionAlignment));
    fileButton->Initialize();
    fileButton->SetHelp(YString("<name>Load file</name> button lets you select an audio file to analyse."));
    fileButton->onClick.Subscribe(this, [this](const YButtonValuePayload&) { OnLoadFile(); });
    layouts[layouts.Count() - 1]->Add(fileButton);

    detailKnob = AddKnob(*this, YSharedCaption("Detail", kAnalyzerCaptionAlignment),
                         YString(kLiteral, "Detail"), &detail, false);
    detailKnob->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { Analyse(); });
    detailKnob->SetHelp(
        YString("<name>Detail</name> controls how the time interval represented by one point. Lower this "
                "value to create more "
                "points hence more accurate curve at the expense of higher CPU requirements when using the "
                "graph. Too many "
                "points may also produce too erratic results. Increase this value to get a smoother graph."));

    sampleGraph = new YGraphEditor(this, YString(kLiteral, "Sample"));
    sampleGraph->SetCaption(YString(kLiteral, "Sample"), 1);
    sampleGraph->SetVisible(false);
    sampleGraph->AddGraph(&waveform, false);
    sampleGraph->AddGraph(&startMarker, false);
    sampleGraph->AddGraph(&endMarker, false);
    startMarker.changeEvent.Subscribe(this, [this](const YValueGraphPayload&) { Analyse(); });
    endMarker.changeEvent.Subscribe(this, [this](const YValueGraphPayload&) { Analyse(); });
    sampleGraph->minimalClientSize = YSize{250, 150};
    sampleGraph->SetXTextFunction(&FormatAxisMilliseconds);
    sampleGraph->scaleLock = &timeScale.GetLock();
    sampleGraph->scaleX = &timeScale;
    sampleGraph->scaleY = &percentScale;
    sampleGraph->rangeY[0] = -1.0;
    sampleGraph->rangeY[1] = 1.0;
    SetClientControl(this, sampleGraph);
    AddDefaultControl(sampleGraph);
    sampleGraph->SetHelp(
        YString("<name>Sample graph</name> shows the analyzed sample and contains a position marks "
                "which control the portion of the audio to be analyzed."));
}

YSampleLevelAnalyzer::~YSampleLevelAnalyzer()
{
    // The editor goes with the control part, after the scales and items it links.
    UnsubscribeAll();
    sampleGraph->scaleX = nullptr;
    sampleGraph->scaleY = nullptr;
    sampleGraph->scaleLock = nullptr;
    waveform.SetSample(nullptr);
}

void YSampleLevelAnalyzer::OnLoadFile()
{
    try
    {
        sample.Clear();
        waveform.SetSample(nullptr);
        if (SelectAndLoadAudioFile(this, sample, YString(kAnalyzerTitle),
                                   YString(kLiteral, "SampleLevelAnalyzerLoad"), nullptr, rootPath))
        {
            sampleName = sample.fileName;
            waveform.SetSample(&sample);
            sampleGraph->Invalidate();
            Analyse();
        }
    }
    catch (const YException& error)
    {
        ShowErrorMessage(this, YSharedCaption(error.GetMessage(), kAnalyzerCaptionAlignment));
    }
    UpdateView();
}

void YSampleLevelAnalyzer::UpdateView()
{
    const bool shown = sample.GetChannelCount() > 0 && sample.GetLength() > 0;
    sampleGraph->SetVisible(shown);
    if (shown)
    {
        waveform.SetSample(&sample);
        const double duration = double(sample.GetLength()) / sample.sampleRate;
        sampleGraph->rangeX[0] = 0.0;
        sampleGraph->rangeX[1] = duration;
        startMarker.maxX = duration;
        endMarker.maxX = duration;
        {
            YScopedLock hold(timeScale.GetLock());
            timeScale.BuildTimeSteps(0.0, duration, 0.1, kUnlimitedTicks);
        }
        startMarker.UpdateMapping(*sampleGraph);
        endMarker.UpdateMapping(*sampleGraph);
    }
    ComputeSizes();
    LayoutWindow();
}

void YSampleLevelAnalyzer::Analyse()
{
    if (graph != nullptr && graph->Envelope != nullptr)
        AnalyseLevels(*graph->Envelope, sample, start, end, detail.Get());
}

void YSampleLevelAnalyzer::AnalyseLevels(YEnvelope& envelope, const YSampleBuffer& sample, double start,
                                         double end, double detail)
{
    if (sample.GetChannelCount() < 1 || sample.GetLength() < 1 || sample.GetChannel(0) == nullptr)
        return;
    const double rate = sample.sampleRate;
    const int64_t length = sample.GetLength();
    const float* samples = sample.GetChannel(0);

    YScopedLock hold(envelope.GetLock());
    envelope.TrimPoints(0, nullptr);
    envelope.IncreaseChangeCounter();

    const int64_t first = MarkerSample(start, rate, length);
    const int64_t last = MarkerSample(end, rate, length);
    // A window under one sample would never step on: it is one sample.
    const double rounded = std::rint(detail * rate);
    const int64_t window = rounded >= 1.0 ? int64_t(std::min(rounded, double(length))) : 1;
    const double xScale = (envelope.maxX - envelope.minX) * (1.0 / double(last - first));
    double peak = 0.0;
    for (int64_t t = first; t < last; t += window)
    {
        const int64_t count = std::min(length - t, window);
        const double level = count < 1 ? 0.0 : double(PeakOf(samples + t, count));
        envelope.AddPoint(new YEnvelopePoint(double(t - first) * xScale + envelope.minX, level, 0.0));
        peak = std::max(peak, level);
    }
    if (envelope.GetPointCount() > 0)
    {
        const double yScale = (envelope.maxY - envelope.minY) * (1.0 / std::max(peak, 1e-10));
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        {
            YEnvelopePoint* point = envelope.GetPoint(i);
            point->y = point->y * yScale + envelope.minY;
        }
    }
    envelope.SortPoints();
    envelope.Update();
    envelope.IncreaseChangeCounter();
}

void ConvertAudioLevelCommand(YControl* parent, YEnvelopeGraph* graph)
{
    try
    {
        YSampleLevelAnalyzer analyzer(parent, graph);
        analyzer.ShowModal();
    }
    catch (const YException& error)
    {
        ShowErrorMessage(parent, YSharedCaption(error.GetMessage(), kAnalyzerCaptionAlignment));
    }
}

} // namespace corvale

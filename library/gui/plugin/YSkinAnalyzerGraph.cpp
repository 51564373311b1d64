#include "gui/plugin/YSkinAnalyzerGraph.h"

#include "core/YScopedLock.h"
#include "core/YValueText.h"
#include "dsp/YSpectrumAnalyzer.h"
#include "gui/standard/YZoomer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvale
{

namespace
{

// The frequency axis's labels: its values are log10 of the frequency.
YString FormatAxisLogFrequency(const void* owner, double value)
{
    (void)owner;
    return FormatFrequency(std::pow(10.0, value));
}

} // namespace

YSkinAnalyzerGraph::YSkinAnalyzerGraph(YControl* parent, const YString& name) : YGraphEditor(parent, name) {}

YSkinAnalyzerGraph::~YSkinAnalyzerGraph() { Detach(); }

void YSkinAnalyzerGraph::Attach(YSpectrumAnalyzer& shown)
{
    Detach();
    analyzer = &shown;
    YSpectrumAnalyzer* const target = analyzer;
    for (YZoomer* zoomer : {GetZoomerX(), GetZoomerY()})
        if (zoomer != nullptr)
            zoomer->onChange.Subscribe(&analyzerSubscriptions,
                                       [target](const YControlNotifyPayload&) { UpdateDisplayMaximum(*target); });
    // The analyzer has no graph items of its own yet (its display part adds none), so there are
    // none to hand over.
    if ((shown.Capabilities & YSpectrumAnalyzer::AnalyzerFrequencyAxis) != 0)
    {
        rangeX[0] = std::log10(20.0);
        rangeX[1] = std::log10(20000.0);
        SetXTextFunction(FormatAxisLogFrequency);
    }
    if ((shown.Capabilities & YSpectrumAnalyzer::AnalyzerLevelAxisLeft) != 0)
        SetYTextFunction(FormatAxisDecibels);
    if ((shown.Capabilities & YSpectrumAnalyzer::AnalyzerLevelAxisRight) != 0)
    {
        SetY2TextFunction(FormatAxisDecibels);
        flags |= graph_editor_flags::kY2Labels;
    }
    shown.ViewCount.fetch_add(1, std::memory_order_relaxed);
    BindViewRange(shown.Zoom);
    shown.UpdateChannels();
}

void YSkinAnalyzerGraph::Detach() noexcept
{
    if (analyzer == nullptr)
        return;
    analyzerSubscriptions.UnsubscribeAll();
    // The view keeps its limits and locks, now its own.
    viewMinX = YBoundValue<double>(viewMinX.Get());
    viewMaxX = YBoundValue<double>(viewMaxX.Get());
    viewMinY = YBoundValue<double>(viewMinY.Get());
    viewMaxY = YBoundValue<double>(viewMaxY.Get());
    if (GetZoomerX() != nullptr)
        GetZoomerX()->BindLock(YBoolReference::StartValue(analyzer->Zoom.LX), false);
    if (GetZoomerY() != nullptr)
        GetZoomerY()->BindLock(YBoolReference::StartValue(analyzer->Zoom.LY), false);
    analyzer->ViewCount.fetch_sub(1, std::memory_order_relaxed);
    analyzer = nullptr;
}

void YSkinAnalyzerGraph::ReleaseFeed() noexcept
{
    Detach();
    try
    {
        Invalidate();
    }
    catch (...)
    {
    }
}

void UpdateDisplayMaximum(YSpectrumAnalyzer& analyzer)
{
    YScopedLock hold(analyzer.Lock);
    const bool secondCurves = analyzer.ViewType == 3 || analyzer.ShowsTwoSources();
    std::vector<float> curve(size_t(YSpectrumAnalyzer::kPoints));
    float maximum = 0.0f;
    for (int32_t channel = 0; channel < 4; ++channel)
    {
        if (!analyzer.CurveEnabled[channel])
            continue;
        for (int32_t source = 0; source < (secondCurves ? 2 : 1); ++source)
        {
            analyzer.RenderCurve(analyzer.GetSource(source), curve.data(), channel, analyzer.Deharmonize);
            maximum = std::max(maximum, *std::max_element(curve.begin(), curve.end()));
        }
    }
    analyzer.CurveMaximum = maximum;
}

} // namespace corvale

/*
 * Connects one spectrum analyzer to the graph views that show it: it owns the curve, comparison
 * and sonogram items and two scales, and lends pointers to them to the attached views. The
 * constructor wires the items to the analyzer's sources and settings. AttachView adds them to a
 * view and ends in UpdateChannels, which copies the display records into the items and the axis
 * settings into the views. From then on a view's paint or zoom change runs RefreshShownItems,
 * which leaves its result in the analyzer's CurveMaximum.
 */
#include "gui/analyzer/YSpectrumAnalyzerItems.h"

#include "core/threads/YScopedLock.h"
#include "core/values/YValueText.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/scales/YScaleSet.h"
#include "gui/standard/containers/YZoomer.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The frequency axis counts in log10 of the frequency, so the range spans 3 decades (20000 / 20 =
// 1000) and equal distances on the plot are equal frequency ratios.
constexpr double kLogLowestFrequency = 1.3010299956639813; // log10 20
constexpr double kLogHighestFrequency = 4.301029995663981; // log10 20000

YSpectrumAnalyzerDisplay* MakeAnalyzerItems(YSpectrumAnalyzer& analyzer)
{
    return new YSpectrumAnalyzerItems(analyzer);
}

// An item's own colour from a display record's colour; one with alpha 0 leaves the style colour 1.
void ApplyItemColor(YGraph& item, uint32_t color) noexcept
{
    // The alpha byte doubles as a switch: ComputeCurveColor takes the item's own colour only when
    // its alpha is above 0, so clearing that byte is enough to fall back to the style colour.
    item.colorIndex = 1;
    item.color = (color >> 24) != 0 ? color : (item.color & 0x00FFFFFFu);
}

void SetShown(YGraph& item, bool shown) noexcept
{
    // Changes the visible bit alone; the other flags, set once in the constructor, survive. The
    // cast is there because the bit operations widen to int.
    item.flags =
        uint8_t(shown ? (item.flags | graph_flags::kVisible) : (item.flags & ~graph_flags::kVisible));
}

bool IsShown(const YGraph& item) noexcept
{
    return (item.flags & graph_flags::kVisible) != 0;
}

// A shown item with a strip in its own row takes the next row.
void TakeStripRow(YAnalyzerGraph& item, int32_t& row) noexcept
{
    if (IsShown(item) && item.ShowColorValues && !item.ShowColorValuesFill)
        item.StripRow = row++;
}

void ApplyRecord(YSpectrumCurveGraph& item, const YAnalyzerCurveDisplay& record,
                 const YSpectrumAnalyzer& analyzer)
{
    // Opacity and rainbow settings belong to the analyzer and are shared by all curves; line, fill
    // and strip come from the record. Peaks flag and colour are left to the caller.
    item.alphaFactor = analyzer.Alpha;
    item.LineAlpha = record.Line;
    item.LineWidth = record.LineWidth;
    item.FillAlpha = record.Fill;
    item.ShowColorValues = record.ShowColorValues;
    item.ShowColorValuesFill = record.ShowColorValuesFill;
    item.Rainbow = analyzer.RainbowEnabled;
    item.RainbowAlpha = analyzer.RainbowAlpha;
}

} // namespace

YString FormatAxisLogFrequency(const void* owner, double value)
{
    (void)owner;
    // Undoes the logarithm before formatting: an axis value of 3.0 is shown as 1000 Hz.
    return FormatFrequency(std::pow(10.0, value));
}

YSpectrumAnalyzerItems::YSpectrumAnalyzerItems(YSpectrumAnalyzer& owner)
    : analyzer(owner), SonogramItem(owner, owner.GetSource(0), 0)
{
    for (int32_t i = 0; i < 8; ++i)
    {
        YSpectrumCurveGraph& item = CurveItems[i];
        item.Analyzer = &analyzer;
        // The low bit picks the source and the rest the kind: item 5 shows source 1 (5 & 1), kind
        // 2 (5 / 2). UpdateChannels relies on the same layout when it indexes 2 * k + s.
        item.SpectrumSource = &analyzer.GetSource(i & 1);
        item.AccumulatorKind = i / 2;
        // A pointer, not a copy: the item refers to the analyzer's own Decay, so the analyzer has
        // to outlive its items.
        item.Decay = &analyzer.Decay;
        item.Processing = analyzer.MakeCurveProcessing(true);
    }
    ComparisonItem.Analyzer = &analyzer;
    ComparisonItem.StoredCurve = analyzer.ComparisonCurve;
    ComparisonItem.Decay = &analyzer.Decay;
    ComparisonItem.Processing = analyzer.MakeCurveProcessing(true);
    SonogramItem.Decay = &analyzer.Decay;
    SonogramItem.Processing = analyzer.MakeCurveProcessing(false);
    // The items draw levels over the plot's height whatever the view's y window, and stay hidden
    // until the analyzer's first set-up shows them.
    constexpr uint8_t kItemFlags = graph_flags::kDefault & ~(graph_flags::kFollowViewY | graph_flags::kVisible);
    for (YGraph* item : std::initializer_list<YGraph*>{&ComparisonItem, &SonogramItem})
        item->flags = kItemFlags;
    for (YSpectrumCurveGraph& item : CurveItems)
        item.flags = kItemFlags;
    // AttachView and DetachView both walk this list, so it should hold the same items at both
    // times for a view to lose exactly what it was given.
    ExtraItems.Add(&SonogramItem);
    // Registered after its Decay and Processing are set, since frames can arrive on the feeding
    // thread as soon as the sonogram is a listener.
    analyzer.GetSource(0).AddListener(&SonogramItem);
    FrequencyScale.BuildFrequencySteps(20, 20000);
    // A starting range; UpdateChannels rebuilds the scale from MinimumLevel once a view with a
    // level axis is attached.
    LevelScale.BuildLinearSteps(-30.0, 0.0, 10, YString("dB"));
}

YSpectrumAnalyzerItems::~YSpectrumAnalyzerItems()
{
    // DetachView shortens Views, so the loop asks for the count again each time and takes the last
    // view instead of iterating.
    while (Views.Count() > 0)
        DetachView(*Views[Views.Count() - 1]);
}

void YSpectrumAnalyzerItems::UpdateVisibility(const bool* curveVisible, bool sonogramVisible,
                                              bool comparisonVisible)
{
    for (int32_t i = 0; i < 8; ++i)
        SetShown(CurveItems[i], curveVisible[i]);
    SetShown(SonogramItem, sonogramVisible);
    // Hiding the sonogram also discards its history: shown again, it starts from an empty ring.
    if (!sonogramVisible)
        SonogramItem.Clear();
    SetShown(ComparisonItem, comparisonVisible);
}

void YSpectrumAnalyzerItems::UpdateChannels()
{
    // One counter runs through curves, extra items and comparison item, so strips stack upwards in
    // that order without gaps for items that have none.
    int32_t row = 0;
    for (int32_t k = 0; k < 4; ++k)
    {
        const YAnalyzerCurveDisplay& record = analyzer.CurveDisplay[k];
        for (int32_t s = 0; s < 2; ++s)
        {
            YSpectrumCurveGraph& item = CurveItems[2 * k + s];
            ApplyRecord(item, record, analyzer);
            TakeStripRow(item, row);
            *item.PeaksFlag = s == 0 && record.Peaks;
            ApplyItemColor(item, analyzer.GetCurveColor(k, s));
        }
    }
    // The list holds plain graphs; the cast finds those that have strip settings, and the others
    // get the opacity alone.
    for (YGraph* extra : ExtraItems)
    {
        extra->alphaFactor = analyzer.Alpha;
        if (auto* item = dynamic_cast<YAnalyzerGraph*>(extra))
            TakeStripRow(*item, row);
    }
    const YAnalyzerCurveDisplay& comparison = analyzer.CurveDisplay[4];
    ApplyRecord(ComparisonItem, comparison, analyzer);
    *ComparisonItem.PeaksFlag = false;
    TakeStripRow(ComparisonItem, row);
    ApplyItemColor(ComparisonItem, comparison.Color0);
    // Has to follow the loop above, which gave the sonogram the plain analyzer alpha: with Alpha
    // 0.8 and SonogramAlpha 0.5 it ends at 0.4.
    SonogramItem.alphaFactor = analyzer.Alpha * analyzer.SonogramAlpha;

    const double floor = analyzer.MinimumLevel;
    const bool left = (analyzer.Capabilities & YSpectrumAnalyzer::AnalyzerLevelAxisLeft) != 0;
    const bool right = (analyzer.Capabilities & YSpectrumAnalyzer::AnalyzerLevelAxisRight) != 0;
    // Without a view the rebuild is put off; AttachView calls this method after adding its view,
    // which catches up. The views share this one scale, so it is rebuilt in place under its lock.
    if ((left || right) && Views.Count() > 0 && floor != levelScaleFloor)
    {
        YScopedLock hold(LevelScale.GetLock());
        LevelScale.BuildLinearSteps(floor, 0.0, 10, YString("dB"));
        levelScaleFloor = floor;
    }
    for (YGraphEditor* view : Views)
    {
        if (left)
        {
            view->rangeY[0] = floor;
            view->rangeY[1] = 0.0;
            view->scaleY = &LevelScale;
        }
        if (right)
        {
            view->rangeY2[0] = floor;
            view->rangeY2[1] = 0.0;
            view->scaleY2 = &LevelScale;
        }
        view->labelColor = analyzer.AxisColor;
        view->gridColor = analyzer.GridColor;
        view->Invalidate();
    }
}

void YSpectrumAnalyzerItems::InvalidateViews()
{
    for (YGraphEditor* view : Views)
        view->Invalidate();
}

void YSpectrumAnalyzerItems::AttachView(YGraphEditor& view)
{
    if (Views.IndexOf(&view) >= 0)
        return;
    auto subscriber = std::make_unique<YEventSubscriber>();
    // A view may lack either zoomer. A zoom change leaves the comparison item out of the maximum;
    // the next paint takes it in again.
    for (YZoomer* zoomer : {view.GetZoomerX(), view.GetZoomerY()})
        if (zoomer != nullptr)
            zoomer->onChange.Subscribe(subscriber.get(),
                                       [this](const YControlNotifyPayload&) { RefreshShownItems(false); });
    view.paintEvent.Subscribe(subscriber.get(),
                              [this](const YGraphPaintPayload&) { RefreshShownItems(true); });
    view.AddGraph(&ComparisonItem, false);
    for (YSpectrumCurveGraph& item : CurveItems)
        view.AddGraph(&item, false);
    for (YGraph* extra : ExtraItems)
        view.AddGraph(extra, false);
    const uint8_t capabilities = analyzer.Capabilities;
    if ((capabilities & YSpectrumAnalyzer::AnalyzerFrequencyAxis) != 0)
    {
        view.rangeX[0] = kLogLowestFrequency;
        view.rangeX[1] = kLogHighestFrequency;
        view.scaleX = &FrequencyScale;
        view.SetXTextFunction(FormatAxisLogFrequency);
    }
    // The frequency labels of the point under the mouse: the view's read-out.
    if ((capabilities & YSpectrumAnalyzer::AnalyzerFrequencyLabels) != 0)
        view.flags |= graph_editor_flags::kMouseReadout;
    if ((capabilities & YSpectrumAnalyzer::AnalyzerLevelAxisLeft) != 0)
        view.SetYTextFunction(FormatAxisDecibels);
    if ((capabilities & YSpectrumAnalyzer::AnalyzerLevelAxisRight) != 0)
    {
        view.SetY2TextFunction(FormatAxisDecibels);
        view.flags |= graph_editor_flags::kY2Labels;
    }
    // Views and viewSubscriptions grow together, and DetachView uses one index for both.
    Views.Add(&view);
    viewSubscriptions.push_back(std::move(subscriber));
    analyzer.ViewCount.fetch_add(1, std::memory_order_relaxed);
    view.BindViewRange(analyzer.Zoom);
    // Must come after Views.Add, because it sets ranges, scales and colours just for the views in
    // that list.
    analyzer.UpdateChannels();
}

void YSpectrumAnalyzerItems::DetachView(YGraphEditor& view) noexcept
{
    const int32_t index = Views.IndexOf(&view);
    if (index < 0)
        return;
    // Events are cut first, so that no paint or zoom change of this view refreshes the items while
    // they are being removed.
    viewSubscriptions[size_t(index)]->UnsubscribeAll();
    viewSubscriptions.erase(viewSubscriptions.begin() + index);
    Views.RemoveAt(index);
    view.RemoveGraph(&ComparisonItem);
    for (YSpectrumCurveGraph& item : CurveItems)
        view.RemoveGraph(&item);
    for (YGraph* extra : ExtraItems)
        view.RemoveGraph(extra);
    // Clears just the pointers to this object's own scales; a scale the view got elsewhere stays.
    for (YScale** scale : {&view.scaleX, &view.scaleY, &view.scaleY2})
        if (*scale == &FrequencyScale || *scale == &LevelScale)
            *scale = nullptr;
    // The view keeps its limits and locks, now its own.
    view.viewMinX = YBoundValue<double>(view.viewMinX.Get());
    view.viewMaxX = YBoundValue<double>(view.viewMaxX.Get());
    view.viewMinY = YBoundValue<double>(view.viewMinY.Get());
    view.viewMaxY = YBoundValue<double>(view.viewMaxY.Get());
    if (view.GetZoomerX() != nullptr)
        view.GetZoomerX()->BindLock(YBoolReference::StartValue(analyzer.Zoom.LX), false);
    if (view.GetZoomerY() != nullptr)
        view.GetZoomerY()->BindLock(YBoolReference::StartValue(analyzer.Zoom.LY), false);
    analyzer.ViewCount.fetch_sub(1, std::memory_order_relaxed);
}

float YSpectrumAnalyzerItems::RefreshShownItems(bool withComparison)
{
    float maximum = 0.0f;
    // Kept apart from the maximum: shown but silent items give 0, while no shown item gives 1.
    bool any = false;
    {
        // Held only while the items read the curves; the paint that follows draws without it.
        YScopedLock external(analyzer.ExternalLock, true, true);
        for (YSpectrumCurveGraph& item : CurveItems)
        {
            if (!IsShown(item))
                continue;
            maximum = std::max(maximum, item.Refresh());
            any = true;
        }
        if (withComparison && IsShown(ComparisonItem))
        {
            maximum = std::max(maximum, ComparisonItem.Refresh());
            any = true;
        }
    }
    // A NaN from an item loses the comparison in std::max and is skipped; an infinite maximum is
    // replaced by 1 here.
    analyzer.CurveMaximum = any && std::isfinite(maximum) ? maximum : 1.0f;
    return analyzer.CurveMaximum;
}

YSpectrumAnalyzerItems* GetAnalyzerItems(YSpectrumAnalyzer& analyzer) noexcept
{
    // A null display and a display of another type both give null.
    return dynamic_cast<YSpectrumAnalyzerItems*>(analyzer.GetDisplay());
}

void InstallSpectrumAnalyzerDisplay() noexcept
{
    SetSpectrumAnalyzerDisplayFactory(MakeAnalyzerItems);
}

} // namespace corvale

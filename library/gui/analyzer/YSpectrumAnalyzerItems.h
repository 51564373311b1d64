#pragma once

#include "core/containers/YArray.h"
#include "dsp/analysis/YSpectrumAnalyzerDisplay.h"
#include "gui/analyzer/YSonogram.h"
#include "gui/analyzer/YSpectrumCurveGraph.h"
#include "gui/scales/YScale.h"
#include "module/YEvent.h"

#include <memory>
#include <vector>

namespace corvale
{

class YGraphEditor;
class YSpectrumAnalyzer;

// The display part of a spectrum analyzer: its eight curve items (item 2 k + s shows kind k of
// source s), the comparison item, the sonogram (the first of the extra items), the frequency and
// level scales and the graph views attached to it. A view gets the items, the axes and the
// analyzer's zoom range; at the start of each of its paints the shown items refresh under the
// analyzer's ExternalLock (which is held only while they read the curves) and set CurveMaximum.
// GUI thread.
class YSpectrumAnalyzerItems final : public YSpectrumAnalyzerDisplay
{
public:
    explicit YSpectrumAnalyzerItems(YSpectrumAnalyzer& owner);
    // Detaches every view still attached.
    ~YSpectrumAnalyzerItems() override;
    YSpectrumAnalyzerItems(const YSpectrumAnalyzerItems&) = delete;
    YSpectrumAnalyzerItems& operator=(const YSpectrumAnalyzerItems&) = delete;

    void UpdateVisibility(const bool* curveVisible, bool sonogramVisible, bool comparisonVisible) override;
    void UpdateChannels() override;
    void InvalidateViews() override;

    // Adds the comparison item, the curve items and the extra items to the view, sets its axes
    // from the analyzer's capabilities, binds its view to the analyzer's Zoom, counts it among
    // the views and hands it the display settings. The view's zoom changes recompute
    // CurveMaximum; its paints refresh the shown items first. Nothing when already attached. A
    // view is detached before it goes (the display part detaches the views left when it goes).
    void AttachView(YGraphEditor& view);
    // Undoes AttachView; the view keeps its current limits as its own. Nothing when not attached.
    void DetachView(YGraphEditor& view) noexcept;
    // Refreshes the shown curve items (and the comparison item when it is shown and asked for)
    // under ExternalLock; CurveMaximum becomes the largest of their maxima (1 when none is shown).
    float RefreshShownItems(bool withComparison);

    YSpectrumAnalyzer& analyzer;
    YSpectrumCurveGraph CurveItems[8];
    YComparisonCurveGraph ComparisonItem;
    YAnalyzerSonogram SonogramItem;
    // Items handed to attached views after the curves (not owned): the sonogram.
    YArray<YGraph*> ExtraItems;
    YArray<YGraphEditor*> Views;
    YScale FrequencyScale;
    YScale LevelScale;

private:
    // The subscriptions made for one attached view, apart from the analyzer's own.
    std::vector<std::unique_ptr<YEventSubscriber>> viewSubscriptions;
    // The floor LevelScale was last built for (0: never).
    double levelScaleFloor = 0.0;
};

// The display part of the analyzer, or null when it has none (built without the factory).
YSpectrumAnalyzerItems* GetAnalyzerItems(YSpectrumAnalyzer& analyzer) noexcept;

// Installs the factory of the display part, so every analyzer made afterwards has its items.
// InstallGuiComposition calls it.
void InstallSpectrumAnalyzerDisplay() noexcept;

// The frequency axis's text: the value is log10 of the frequency.
YString FormatAxisLogFrequency(const void* owner, double value);

} // namespace corvale

#pragma once

#include "gui/graphs/YGraphEditor.h"
#include "module/YEvent.h"
#include "plugin/YEditorFeeds.h"

namespace corvale
{

class YSpectrumAnalyzer;

// The graph control of a skin's analyzer element: a graph editor attached to the analyzer of an
// editor feed. When the feed's analyzer goes first (a second analyzer of the same source takes
// the slot), the graph lets go of it: its view-change subscription, its graphs, its view range
// and its place among the analyzer's views. GUI thread.
class YSkinAnalyzerGraph : public YGraphEditor, public YEditorFeedView
{
public:
    YSkinAnalyzerGraph(YControl* parent, const YString& name);
    ~YSkinAnalyzerGraph() override;

    // Connects the graph to the analyzer: the view changes recompute the analyzer's display
    // maximum; the frequency axis (feature 0x08) spans 20 Hz to 20 kHz on a log10 scale with
    // frequency labels; the left (0x10) and right (0x20) level axes get decibel labels; the graph
    // counts among the analyzer's views, its view limits are the analyzer's view range and the
    // analyzer's channel settings go to its display. A graph attached elsewhere is detached first.
    void Attach(YSpectrumAnalyzer& shown);
    // Undoes Attach; the view keeps its current limits as its own. Nothing when not attached.
    void Detach() noexcept;
    YSpectrumAnalyzer* GetAnalyzer() const noexcept { return analyzer; }

    // Detaches and repaints.
    void ReleaseFeed() noexcept override;

private:
    YSpectrumAnalyzer* analyzer = nullptr;
    // Holds the subscriptions made for the analyzer, apart from the graph's own.
    YEventSubscriber analyzerSubscriptions;
};

// The display maximum of the analyzer (CurveMaximum) from the peak levels of the curves it shows:
// the first curve of each enabled channel, and the second too in view mode 3 or when the source
// shows two curves. Under the analyzer's lock; GUI thread.
void UpdateDisplayMaximum(YSpectrumAnalyzer& analyzer);

} // namespace corvale

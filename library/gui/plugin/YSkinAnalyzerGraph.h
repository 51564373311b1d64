#pragma once

#include "gui/graphs/YGraphEditor.h"
#include "plugin/editor/YEditorFeeds.h"

namespace corvale
{

class YSpectrumAnalyzer;

// The graph control of a skin's analyzer element: a graph editor attached as a view to the
// display part of an editor feed's analyzer (its items, axes and zoom range). When the feed's
// analyzer goes first (a second analyzer of the same source takes the slot), the graph lets go of
// it. GUI thread.
class YSkinAnalyzerGraph : public YGraphEditor, public YEditorFeedView
{
public:
    YSkinAnalyzerGraph(YControl* parent, const YString& name);
    ~YSkinAnalyzerGraph() override;

    // Attaches the graph as a view of the analyzer's display part (detaching it from any other
    // first). An analyzer without a display part (made before the GUI started) shows nothing.
    void Attach(YSpectrumAnalyzer& shown);
    // Undoes Attach; the view keeps its current limits as its own. Nothing when not attached.
    void Detach() noexcept;
    YSpectrumAnalyzer* GetAnalyzer() const noexcept { return analyzer; }

    // Detaches and repaints.
    void ReleaseFeed() noexcept override;

private:
    YSpectrumAnalyzer* analyzer = nullptr;
};

} // namespace corvale

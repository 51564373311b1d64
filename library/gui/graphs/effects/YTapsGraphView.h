#pragma once

#include "gui/graphs/effects/YTapsGraph.h"
#include "plugin/parameters/YTapsGraphDisplay.h"

namespace corvale
{

class YGraphEditor;

// The GUI's display part of an early generator: the taps graph item over the generator's records
// and the graph editor it is shown in, attached by whoever builds that editor (none until then).
// GUI thread.
class YTapsGraphView : public YTapsGraphDisplay
{
public:
    YTapsGraphView(YTapPoint* points, int32_t count, int32_t radius);
    ~YTapsGraphView() override;

    // Shows the graph in the editor (null: in none); the previous editor lets it go.
    void Attach(YGraphEditor* editor);
    YGraphEditor* GetEditor() const noexcept { return attached; }
    YTapsGraph& GetGraph() noexcept { return graph; }

    void SetTimeRange(double seconds) override;
    void Invalidate() override;

    // The factory the GUI installs (YTapsGraphDisplayFactory).
    static YTapsGraphDisplay* Create(YTapPoint* points, int32_t count, int32_t radius);

private:
    YTapsGraph graph;
    YGraphEditor* attached = nullptr;
};

// Makes the generators' taps graphs GUI items from now on. InstallGuiComposition calls it.
void InstallTapsGraphViewFactory() noexcept;

} // namespace corvale

#pragma once

#include "gui/graphs/YGraph.h"
#include "gui/graphs/YValueGraph.h"

#include <cstdint>

namespace corvale
{

class YEqualizerGraph;
class YGraphAreas;
class YIntegratedEqualizer;

// Draws an equalizer's frequency areas (YGraphAreas, which the equalizer owns and stores) over its
// graph: each enabled area a labelled bar from its start to its end frequency on its rows. The
// item takes no input. GUI thread; the paint holds the set's lock.
class YGraphAreasGraph : public YGraph
{
public:
    explicit YGraphAreasGraph(YGraphAreas& owner) : areas(&owner) {}

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;

    YGraphAreas* areas;
};

// The listen probe of an equalizer: a left press on the plot (with auto-listen on, or with Shift)
// starts listening to the frequency under the pointer, moves follow it and the release ends it.
// While listening the read-out shows the frequency and its note. It draws nothing; each paint
// lets the band graph's rubber band take empty-space presses only while auto-listen is off.
class EqListenGraph : public YGraph
{
public:
    EqListenGraph(YIntegratedEqualizer& owner, YEqualizerGraph* bandGraph) : equalizer(&owner), points(bandGraph) {}

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    int32_t HandleEvent(YGraphEditor& owner, YControlEvent& event) override;

    YIntegratedEqualizer* equalizer;
    YEqualizerGraph* points;

private:
    void UpdateListening(YGraphEditor& owner, YPoint point);
};

// A pass-filter marker: a vertical line at a log10 frequency (20 Hz at the left end, 20 kHz at the
// right) that the user drags; the value is the filter's frequency parameter's.
class EqMarkerGraph : public YValueGraph
{
public:
    EqMarkerGraph();

    double GetPosition(double x) override;
    double GetValue(double position) override;
    // The frequency of 10^x ("1.00 kHz").
    YString GetValueText(double x) override;
};

} // namespace corvale

#pragma once

#include "gui/graphs/YGraph.h"
#include "gui/graphs/YValueGraph.h"

#include <cstdint>

namespace corvale
{

class YLevelValueGraph;
class YMeters;
class YTimeGraph;

// The graph item of a time-graph curve: it paints the curve's copied history (and its second
// series, two pixels higher) across the plot, through the curve's own layout and colours: a fill
// down to the base line or between the series, the line, and markers off the base line. The curve
// belongs to the meters; the item to the display that added it. GUI thread.
class YMeterCurveGraph : public YGraph
{
public:
    explicit YMeterCurveGraph(YTimeGraph& curve);

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    void GetRange(double& rangeMinX, double& rangeMaxX, double& rangeMinY, double& rangeMaxY) override;

    YTimeGraph& GetCurve() const noexcept { return curve; }

private:
    YTimeGraph& curve;
};

// Makes the curve's graph item and adds it to the editor; a curve with a second series (a
// history meter's band) paints both. The caller owns the item.
YMeterCurveGraph* AttachToGraph(YTimeGraph& curve, YGraphEditor& editor);

// The curve's style update: hidden while the meters are off; else shown while the curve's source
// is on and visible, with the curve's colour rescaled to the editor's background (when there is
// an editor), alpha factor, fill and line alphas, line width and the source's base value.
void UpdateMeterCurveStyle(YMeters& meters, YTimeGraph& curve, YMeterCurveGraph& item, YGraphEditor* editor);

// The sweep cursor of a static time graph: a band of the style's metric 5 in width that ends at
// the sweep position, fading in from the left. GUI thread.
class YSweepCursorGraph : public YGraph
{
public:
    explicit YSweepCursorGraph(YMeters& meters);

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;

private:
    YMeters& meters;
};

// A level line of a modulator's time graph as a horizontal value marker: its decibel value on the
// axis from -80 dB (position 0) to 0 dB (1). The line follows the value the level line reads; it
// is not dragged (the parameter behind it has a control of its own). GUI thread.
class YLevelValueMarker : public YValueGraph
{
public:
    explicit YLevelValueMarker(const YLevelValueGraph& line);

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    double GetPosition(double value) override;
    double GetValue(double position) override;
    YString GetValueText(double value) override;

private:
    const YLevelValueGraph& line;
    double shown = 0.0;
};

} // namespace corvale

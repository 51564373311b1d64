#pragma once

#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/graphs/YGraph.h"
#include "gui/graphs/YValueGraph.h"
#include "gui/scales/YScale.h"
#include "plugin/parameters/YDynamicsGraphModel.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// The detector's current level on a dynamics graph: a vertical line at the level's place on the
// editor's visible x values, in the item's colour at a reduced alpha ((a x 100 + 100) / 256);
// nothing while the level lies outside them. It reads the model on every paint. GUI thread.
class YDynamicsLevelMarker : public YGraph
{
public:
    explicit YDynamicsLevelMarker(YDynamicsGraphModel* source = nullptr);

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;

    YDynamicsGraphModel* model = nullptr;
    // The levels in decibels, -120 dB to 0 dB.
    YScale scale{-120.0, 0.0, 20, YString::Literal("dB")};
};

// A threshold handle on a dynamics graph: a vertical line at its threshold parameter's value (an
// amplitude on the graph's x axis) that the user drags; both mappings hold values to 0.01 .. 1.
// Shown only while its record says so (its stage is on). A drag writes the parameter and runs
// the record's Moved event, which announces the change. GUI thread.
class YThresholdMarkerGraph : public YValueGraph
{
public:
    explicit YThresholdMarkerGraph(YThresholdMarker& marker);

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    int32_t HandleEvent(YGraphEditor& owner, YControlEvent& event) override;
    int32_t GetCursor(YGraphEditor& owner, YPoint point) override;
    double GetPosition(double value) override;
    double GetValue(double position) override;
    YString GetValueText(double value) override;

    YThresholdMarker& GetMarker() const noexcept { return marker; }

private:
    // The shown value from the parameter.
    void Follow() noexcept;
    void OnDragged();

    YThresholdMarker& marker;
    double shownValue = YThresholdMarker::kLowest;
};

// The graph of a dynamics section: its transfer curve (input amplitude on x, output on y, 0 to
// 1 each), the detector's level and its threshold handles, attached to the section through its
// model, which keeps the curve (the graph never deletes it). The section's set-up rebuilds the
// curve from the parameters whenever they change; the read-out of a point is the model's text.
// AddTo places the curve, the level line and the handles in an editor, in that order. GUI
// thread.
class YDynamicsGraph : public YEnvelopeGraph
{
public:
    explicit YDynamicsGraph(YDynamicsGraphModel& model);
    ~YDynamicsGraph() override;

    // Adds the curve (taking its range for the editor), the level line and the handles.
    void AddTo(YGraphEditor& editor);

    YDynamicsGraphModel& GetModel() const noexcept { return model; }
    YDynamicsLevelMarker& GetLevelMarker() noexcept { return levelMarker; }
    int32_t GetThresholdCount() const noexcept { return int32_t(thresholds.size()); }
    YThresholdMarkerGraph& GetThreshold(int32_t index) const { return *thresholds[size_t(index)]; }

private:
    YDynamicsGraphModel& model;
    YDynamicsLevelMarker levelMarker;
    std::vector<std::unique_ptr<YThresholdMarkerGraph>> thresholds;
};

} // namespace corvale

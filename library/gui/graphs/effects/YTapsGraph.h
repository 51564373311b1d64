#pragma once

#include "gui/graphs/YPointGraph.h"

#include <bitset>
#include <cstdint>

namespace corvale
{

class YPropertyParameter;
struct YTapPoint;

// The graph item of an early-reflection generator's taps: one point per tap record, the tap's
// time on x (0 to 1, a fraction of the generator's length) and its signed level on y (-1 to 1),
// each drawn as a stem from the zero line topped by a dot. Clicks and a rubber band select
// points; a drag moves the pressed point and the rest of the selection by the same amounts, each
// coordinate clamped to the graph's range and then to its parameter's. Every drag step writes the
// tap parameters through their editor edit, inside one host gesture per parameter and drag.
// Hidden (disabled) taps are neither drawn nor hit, but a rubber band selects them too and a group
// drag moves them. The records belong to the generator. GUI thread.
class YTapsGraph : public YPointGraph
{
public:
    // Style cursors.
    static constexpr int32_t kDragCursor = 13;
    static constexpr int32_t kPointCursor = 9;
    // A Ctrl drag moves by this fraction of the visible window per pixel.
    static constexpr double kFineStep = 0.0005;

    // Range 0..1 by -1..1, no records.
    YTapsGraph();
    ~YTapsGraph() override;

    // Shows count records (the graph reads and edits them, never owns them).
    void SetPoints(YTapPoint* records, int32_t count) noexcept;
    YTapPoint* GetPoints() const noexcept { return points; }

    // --- Point operations --------------------------------------------------------------------

    int32_t GetPointCount() const override { return count; }
    // The parameters' values (0 without a parameter).
    double GetPointX(int32_t index) const override;
    double GetPointY(int32_t index) const override;
    // Both parameters written through their editor edit.
    void SetPointPosition(int32_t index, double x, double y) override;
    bool IsPointEnabled(int32_t index) const override;
    bool IsPointSelected(int32_t index) const override;
    void SetPointSelected(int32_t index, bool selected) override;

    // --- YGraph --------------------------------------------------------------------------------

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    int32_t HandleEvent(YGraphEditor& owner, YControlEvent& event) override;
    int32_t GetCursor(YGraphEditor& owner, YPoint point) override;
    // Ends every drag and its host gestures.
    void ResetState(YGraphEditor& owner) override;

    // The first enabled point, in index order, whose pixel lies within 3/2 of the handle radius
    // of the point on both axes; -1 none.
    int32_t HitTest(YPoint point) const;
    // The stem: a one-pixel bar from the zero line to the point.
    void DrawPointDecoration(YDrawer& drawer, YPoint centre, uint32_t lineColor, uint32_t decorationColor);
    // The colours of the last paint: the base (style colour or own) and its alpha.
    uint32_t GetBaseColor() const noexcept { return baseColor; }

private:
    int32_t OnLeftDown(YGraphEditor& owner, YControlEvent& event, YPointerDragState& pointer);
    int32_t OnMove(YGraphEditor& owner, YControlEvent& event, YPointerDragState& pointer);
    int32_t OnLeftUp(YGraphEditor& owner, YPointerDragState& pointer);
    void Drag(YGraphEditor& owner, YControlEvent& event, YPointerDragState& pointer);
    // The editor edit of one coordinate: clamped to the parameter's range, written, announced;
    // the drag's host gesture on the parameter opens first. slot: 2 x point + axis.
    void WriteCoordinate(int32_t slot, YPropertyParameter* parameter, double value);
    // Closes every host gesture the drags opened.
    void EndGestures();

    YTapPoint* points = nullptr;
    int32_t count = 0;
    uint32_t baseColor = 0;
    // The coordinates whose host gesture is open (2 x point + axis).
    std::bitset<512> gestures;
};

} // namespace corvale

#pragma once

#include "gui/bitmaps/YAlphaMask.h"
#include "gui/graphs/YGraph.h"
#include "gui/graphs/YGraphMapping.h"
#include "module/YEvent.h"

#include <bitset>
#include <cstdint>

namespace corvale
{

class YLockable;
class YPointGraph;

// What a point graph draws (YPointGraph::markOptions).
namespace point_mark_options
{
// Dynamic gain marks are drawn and can be dragged.
inline constexpr uint8_t kDynamicGain = 0x01;
// The dynamic gain zone reaches above (below) the handle.
inline constexpr uint8_t kGainAbove = 0x02;
inline constexpr uint8_t kGainBelow = 0x04;
// Width marks are drawn and can be dragged.
inline constexpr uint8_t kWidth = 0x08;
// A dynamic gain mark sits on the side of the gain's sign; dragging it up raises the gain.
inline constexpr uint8_t kGainOneSide = 0x40;
inline constexpr uint8_t kDefault = 0x3F;
} // namespace point_mark_options

// How a point graph shows and reports (YPointGraph::viewOptions).
namespace point_view_options
{
// Every drag step reports at once; clear: changed points are reported at the left release.
inline constexpr uint8_t kReportAtOnce = 0x01;
// Axis lines from the frame's left (right, top, bottom) edge to the handle.
inline constexpr uint8_t kAxisLeft = 0x02;
inline constexpr uint8_t kAxisRight = 0x04;
inline constexpr uint8_t kAxisTop = 0x08;
inline constexpr uint8_t kAxisBottom = 0x10;
// Handles and selection rings are drawn; axis lines use the faint axis colour.
inline constexpr uint8_t kHandles = 0x20;
// A left press in empty space starts a rubber-band selection.
inline constexpr uint8_t kRubberBand = 0x40;
inline constexpr uint8_t kDefault = 0x7B;
} // namespace point_view_options

// What one pointer (0 the mouse, 1 .. 14 touch contacts) is doing on a point graph.
struct YPointerDragState
{
    static constexpr int32_t kChangedBits = 256;

    // The point, width mark or gain mark this pointer drags; -1 none.
    int32_t pointIndex = -1;
    int32_t widthMarkIndex = -1;
    int32_t gainMarkIndex = -1;
    // The sense of a width or gain drag, recorded by the zone hit tests.
    bool side = false;
    // A rubber band is being drawn by this pointer.
    bool rectangle = false;
    // Where the next move is measured from (editor coordinates).
    YPoint lastPosition;
    // Points changed by this drag and not yet reported.
    std::bitset<kChangedBits> changed;

    // Idle again; the side flag stays.
    void Reset() noexcept
    {
        pointIndex = widthMarkIndex = gainMarkIndex = -1;
        rectangle = false;
        lastPosition = YPoint{};
        changed.reset();
    }
    bool IsDragging() const noexcept { return pointIndex >= 0 || widthMarkIndex >= 0 || gainMarkIndex >= 0; }
};

// The payload of a point graph's events: the queue (queued events), the item, the point index
// and, for the press events, the input event (valid only during the call).
struct YPointGraphPayload
{
    YEventQueue* queue = nullptr;
    YPointGraph* item = nullptr;
    int32_t index = -1;
    const YControlEvent* input = nullptr;
};

// The base of graph items whose values are a list of handles the user drags: per-pointer drag
// states, the events a drag reports, the option bytes, the cached selection ring, the rubber-band
// selection and the value-to-pixel mapping. The points belong to the item's owner (an equalizer's
// bands, a reverb's taps): the item reaches them through the point operations below and never
// adds, removes or deletes one. What a hit is, how a point paints and what a drag changes is each
// item's own. GUI thread; point values the audio side reads are written under `lock`.
class YPointGraph : public YGraph
{
public:
    static constexpr int32_t kPointerCount = 15;
    static constexpr int32_t kDefaultHandleRadius = 8;

    // Style colour 1, flags 0x73, range 0..1 on both axes, all pointers idle, handle radius 8,
    // markOptions 0x3F, viewOptions 0x7B.
    YPointGraph();
    ~YPointGraph() override;

    // --- The points (the owner's records) -----------------------------------------------------

    virtual int32_t GetPointCount() const = 0;
    virtual double GetPointX(int32_t index) const = 0;
    virtual double GetPointY(int32_t index) const = 0;
    // Writes both values (already clamped by the caller).
    virtual void SetPointPosition(int32_t index, double x, double y) = 0;
    virtual bool IsPointEnabled(int32_t index) const = 0;
    // The selection mark (GUI side, written without the lock).
    virtual bool IsPointSelected(int32_t index) const = 0;
    virtual void SetPointSelected(int32_t index, bool selected) = 0;

    // --- YGraph --------------------------------------------------------------------------------

    void GetRange(double& x0, double& x1, double& y0, double& y1) override;
    void UpdateMapping(YGraphEditor& owner) override;
    // Lines 1 to 4 of the point help.
    void BuildHelp(YXMLNode& help) override;
    // Ends every drag (the editor's reset).
    void ResetState(YGraphEditor& owner) override;

    // --- Mapping -------------------------------------------------------------------------------

    const YGraphMapping& GetMapping() const noexcept { return mapping; }
    double ToPixelX(double x) const noexcept { return mapping.ToPixelX(x); }
    double ToPixelY(double y) const noexcept { return mapping.ToPixelY(y); }
    double ToValueX(double pixel) const noexcept { return mapping.ToValueX(pixel); }
    double ToValueY(double pixel) const noexcept { return mapping.ToValueY(pixel); }
    double ClampX(double x) const noexcept;
    double ClampY(double y) const noexcept;
    // A handle's centre: rounded to the nearest pixel (ties to even) for painting, truncated
    // toward zero for the hit tests.
    YPoint GetPaintCentre(int32_t index) const noexcept;
    YPoint GetHitCentre(int32_t index) const noexcept;
    // Clamps every point into the range.
    void ClampAllPoints();

    // --- Pointers, selection and reports --------------------------------------------------------

    // The drag state of the event's pointer; null for pointer numbers without a record.
    YPointerDragState* GetPointerState(const YControlEvent& event) noexcept;
    YPointerDragState& GetPointer(int32_t index) noexcept { return pointers[index]; }
    void ResetAllPointers() noexcept;
    // Inside the editor's rectangle, both ends included.
    static bool IsInsideEditor(const YGraphEditor& owner, YPoint point) noexcept;
    // A length scaled by the style of the editor's window.
    static int32_t ScaleLength(YGraphEditor& owner, int32_t length);

    int32_t CountSelected() const;
    // A group edit: two or more points marked.
    bool IsGroupEdit() const { return CountSelected() >= 2; }
    void ClearSelection();
    void SelectOnly(int32_t index);
    bool AnyPointEnabled() const;

    // Starts the rubber band at the point (both corners) for the pointer.
    void StartRubberBand(YPointerDragState& pointer, YPoint point);
    // Moves its second corner and marks exactly the enabled points between the corners.
    void UpdateRubberBand(YPointerDragState& pointer, YPoint point);

    // A changed point: ChangeEvent at once with kReportAtOnce, else the pointer's changed bit.
    void NotifyPointChanged(YPointerDragState& pointer, int32_t index);
    // Reports the point and, in a group edit, every other marked point.
    void NotifyGroupChanged(YPointerDragState& pointer, int32_t index, bool group);
    // The left release: ChangeEvent, in point order, for every changed point and the selected one;
    // then no point selected or held and the pointer idle. Answers whether anything was reported.
    bool ReportRelease(YPointerDragState& pointer);
    // The end of a move: absolute mode records the position; relative mode puts the mouse back at
    // the last position (never for touch contacts). Handled.
    int32_t FinishMove(YGraphEditor& owner, YPointerDragState& pointer, int32_t pointerNumber, YPoint position,
                       bool relative);

    void PostAtOnce(YEvent<YPointGraphPayload>& event, int32_t index);
    void PostQueued(YEvent<YPointGraphPayload>& event, int32_t index);
    void PostPress(YEvent<YPointGraphPayload>& event, int32_t index, const YControlEvent& input);

    // --- Painting helpers ------------------------------------------------------------------------

    // The selection ring (outer radius outer, hole radius inner) centred on the point, through the
    // cached mask, rebuilt when its side changes.
    void PaintRing(YDrawer& drawer, YPoint centre, int32_t outer, int32_t inner, uint32_t color);
    // The mouse's rubber band: the drawer's colour 3 at alpha (a3 * 50 + 50) / 256, outlined in
    // 0xFF030000.
    void PaintRubberBand(YDrawer& drawer);

    // --- Fields --------------------------------------------------------------------------------

    YGraphMapping mapping;
    YPointerDragState pointers[kPointerCount];
    // The point of the last right press; -1 none.
    int32_t rightPressTarget = -1;
    // The rubber band's corners in values (x1, y1, x2, y2).
    double rectCorners[4] = {};
    int32_t baseHandleRadius = kDefaultHandleRadius;
    // The scaled radius of the last paint, used by the hit tests.
    int32_t handleRadius = kDefaultHandleRadius;
    // The owner's selected point and held flag; null: none kept.
    int32_t* selectedPoint = nullptr;
    bool* pointHeld = nullptr;
    YAlphaMask ringMask;
    // The owner's processing lock; null runs unlocked.
    YLockable* lock = nullptr;

    YEvent<YPointGraphPayload> selectEvent;
    YEvent<YPointGraphPayload> clickEvent;
    YEvent<YPointGraphPayload> typeMenuEvent;
    YEvent<YPointGraphPayload> changeEvent;
    YEvent<YPointGraphPayload> enableEvent;
    YEvent<YPointGraphPayload> pressEvent;
    YEvent<YPointGraphPayload> widthPressEvent;
    YEvent<YPointGraphPayload> gainPressEvent;

    uint8_t markOptions = point_mark_options::kDefault;
    uint8_t viewOptions = point_view_options::kDefault;
};

} // namespace corvale

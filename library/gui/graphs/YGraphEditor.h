#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "gui/controls/YControl.h"
#include "gui/scales/YScaleSet.h"
#include "gui/standard/buttons/YBoundValue.h"

#include <cstdint>

namespace corvale
{

class YDrawer;
class YFont;
class YGraph;
class YGraphEditor;
class YLockable;
class YScale;
class YZoomer;
struct YGraphRange;

// The display options and gesture state of a graph editor (YGraphEditor::flags).
namespace graph_editor_flags
{
// An Alt drag is drawing a zoom rectangle.
inline constexpr uint32_t kRectZooming = 0x00001;
// An Alt+Ctrl drag is moving the view.
inline constexpr uint32_t kPanning = 0x00002;
inline constexpr uint32_t kShowZoomerX = 0x00004;
inline constexpr uint32_t kShowZoomerY = 0x00008;
// Labels under, left of and right of the plot.
inline constexpr uint32_t kXLabels = 0x00010;
inline constexpr uint32_t kYLabels = 0x00020;
inline constexpr uint32_t kY2Labels = 0x00040;
// The left (right) labels show the visible y window; clear: always the whole range.
inline constexpr uint32_t kYLabelsFollowView = 0x00080;
inline constexpr uint32_t kY2LabelsFollowView = 0x00100;
inline constexpr uint32_t kXGrid = 0x00200;
inline constexpr uint32_t kYGrid = 0x00400;
// Lines along the bottom and left plot edges (which then get no grid line); keeps the margins
// even without labels.
inline constexpr uint32_t kAxisLines = 0x00800;
inline constexpr uint32_t kDiagonal = 0x01000;
inline constexpr uint32_t kAntiDiagonal = 0x02000;
// A read-out box at the mouse when no item set one.
inline constexpr uint32_t kMouseReadout = 0x04000;
inline constexpr uint32_t kCursorLineX = 0x08000;
inline constexpr uint32_t kCursorLineY = 0x10000;
inline constexpr uint32_t kDefault = 0x0FBC;
} // namespace graph_editor_flags

// The payload of a graph editor's reset event.
struct YGraphEditorPayload
{
    YEventQueue* queue = nullptr;
    YControl* editor = nullptr;
};

// The payload of the paint event that runs at the start of every paint.
struct YGraphPaintPayload
{
    YEventQueue* queue = nullptr;
    YGraphEditor* editor = nullptr;
    YDrawer* drawer = nullptr;
};

// The read-out text of a point in value units (x, y).
using YGraphHintTextFunction = YString (*)(const YGraphEditor* editor, const double point[2]);

// The control base of graph editors: a control with a reset event, run at once after the
// control's own reset.
class YGraphEditorBase : public YControl
{
public:
    YGraphEditorBase(YControl* parent, const YString& name) : YControl(parent, name) {}
    void ResetState() override;

    YEvent<YGraphEditorPayload> resetEvent;
};

// The control that shows graph items in one plot with axes, labels, grid lines, a read-out at the
// mouse and a view that two zoomers ("ZoomerX" below, "ZoomerY" right) zoom and move. The view is
// four limits in normalised units (0 the start, 1 the end of each axis's value range, y upwards);
// the editor edits nothing of its items: it lays out the plot, paints the axes and lets its items
// paint, routes input first to its zoom gestures, then to the items, then to its wheel and key
// zooming, and composes the help. The items are linked, not owned. GUI thread.
class YGraphEditor : public YGraphEditorBase
{
public:
    // The read-out anchor meaning "at the mouse".
    static constexpr int32_t kAtMouse = 2147483647;

    YGraphEditor(YControl* parent, const YString& name);
    // Clears the editor and item-control links of the items that still name it (the items stay
    // with their owners).
    ~YGraphEditor() override;

    // --- Items --------------------------------------------------------------------------------

    // Appends the item and becomes its editor. takeRange on the first item fills the x and left
    // y ranges from the item's range. In software drawing an item with graph_flags::kOwnControl
    // gets an item control of its own. Then the item's mapping and a repaint.
    void AddGraph(YGraph* item, bool takeRange);
    // Takes the item out of the list (the item's teardown calls it); its editor links are cleared
    // and its item control deleted. Nothing when the item is not listed.
    void RemoveGraph(YGraph* item);
    const YArray<YGraph*>& GetGraphs() const noexcept { return graphs; }
    // Repaints the item's own control when it has one, else the editor.
    void InvalidateGraph(YGraph* item);

    // --- View -----------------------------------------------------------------------------------

    // Binds the view limits and the zoomers' locks to the caller's range, which outlives the
    // binding; every zoom then writes into it.
    void BindViewRange(YGraphRange& range);
    // The view from the zoomers' windows, then Actualise and every item's mapping.
    void ReadZoomers();
    // Hides both zoomers and clears the zoomer, label and axis-line flags.
    void HideZoomers();
    // One zoom step about a point of the editor; axes bit 1 x, bit 2 y. Over the left labels only
    // y zooms, over the bottom labels only x.
    void ZoomInAt(YPoint point, int32_t axes);
    void ZoomOutAt(YPoint point, int32_t axes);
    // Recomputes the plot, frame and item areas, shows the zoomers and places the item controls.
    void UpdatePlotArea();

    double GetViewMinX() const noexcept { return viewMinX.Get(); }
    double GetViewMaxX() const noexcept { return viewMaxX.Get(); }
    double GetViewMinY() const noexcept { return viewMinY.Get(); }
    double GetViewMaxY() const noexcept { return viewMaxY.Get(); }
    void SetView(double minX, double maxX, double minY, double maxY);
    YZoomer* GetZoomerX() const noexcept { return zoomerX; }
    YZoomer* GetZoomerY() const noexcept { return zoomerY; }

    // --- Coordinates ----------------------------------------------------------------------------

    bool IsPlotEmpty() const noexcept { return plotRect.IsEmpty(); }
    // A pixel of the editor to normalised view units and back (y upwards).
    double ViewX(double pixelX) const noexcept;
    double ViewY(double pixelY) const noexcept;
    double PixelX(double viewX) const noexcept;
    double PixelY(double viewY) const noexcept;
    // A normalised position to a value of the x, left y and right y range.
    double ValueX(double viewX) const noexcept { return rangeX[0] + (rangeX[1] - rangeX[0]) * viewX; }
    double ValueY(double viewY) const noexcept { return rangeY[0] + (rangeY[1] - rangeY[0]) * viewY; }
    double ValueY2(double viewY) const noexcept { return rangeY2[0] + (rangeY2[1] - rangeY2[0]) * viewY; }

    // --- Texts ----------------------------------------------------------------------------------

    // Null restores FormatAxisPercent (hint: DefaultHintText).
    void SetXTextFunction(YAxisTextFunction function) noexcept;
    void SetYTextFunction(YAxisTextFunction function) noexcept;
    void SetY2TextFunction(YAxisTextFunction function) noexcept;
    void SetHintTextFunction(YGraphHintTextFunction function) noexcept;
    YString GetXText(double value) const { return xTextFunction(this, value); }
    YString GetYText(double value) const { return yTextFunction(this, value); }
    YString GetY2Text(double value) const { return y2TextFunction(this, value); }
    // The read-out text of a point through the hint text function.
    YString GetHintText(const double point[2]) const { return hintTextFunction(this, point); }

    // --- Painting helpers for items -------------------------------------------------------------

    // Replaces this paint's read-out by the text in the colour (alpha 0: automatic), at the mouse.
    void SetHint(const YString& text, uint32_t textColor);
    // The nearest grid position of the last paint (normalised units); the value itself when the
    // last paint drew no scale grid.
    double SnapX(double x);
    double SnapY(double y);
    // Places and draws a read-out box; position kAtMouse: at the mouse, kept inside the plot. A
    // colour with alpha 0 is replaced by the automatic one.
    void DrawHint(YDrawer& drawer, const YString& text, uint32_t& textColor, YPoint position);
    // The box of a read-out of the size at the point (offsets of 20 style pixels on the axes
    // whose flag is set), kept inside the plot where it fits.
    void PlaceHintBox(YRect& box, YPoint point, YSize size, bool offsetX, bool offsetY);
    // Outline, translucent fill and the text one pixel inside the box.
    static void DrawHintBox(YDrawer& drawer, const YString& text, uint32_t& textColor, uint32_t boxColor,
                            YFont& font, const YRect& box);
    // A translucent rectangle in the drawer's colour index, outlined opaque.
    static void DrawSelectionRect(YDrawer& drawer, const YRect& rect, int32_t colorIndex);
    // The contrast of a colour: components scaled up to white when the brightest is below 128,
    // otherwise black; the alpha kept.
    static uint32_t ContrastColor(uint32_t color) noexcept;

    // --- Control operations ---------------------------------------------------------------------

    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void GetResizableAxes(uint8_t& axes) override;
    void UpdatePlacement() override;
    void Paint(YDrawer& drawer) override;
    void Actualise() override;
    void BuildHelp(YXMLNode& help) override;
    bool IsDerivedQuery() override { return true; }
    void ResetState() override;
    int32_t HandleEvent(YControlEvent& event) override;
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    bool SaveWindowState(YXMLNode& element) override;
    void LoadWindowState(YXMLNode& element) override;

    // --- Fields -------------------------------------------------------------------------------

    // The area items draw in (inclusive, editor coordinates), the frame around it (2 pixels
    // more) and the area of the item controls.
    YRect plotRect;
    YRect frameRect;
    YRect itemArea;
    // The view window in normalised units.
    YBoundValue<double> viewMinX{0.0};
    YBoundValue<double> viewMaxX{1.0};
    YBoundValue<double> viewMinY{0.0};
    YBoundValue<double> viewMaxY{1.0};
    // Grid positions (normalised) of the last paint; a list is closed (0 and 1 added, sorted) by
    // the first snap after a paint.
    YArray<double> snapListX;
    YArray<double> snapListY;
    bool snapListXClosed = false;
    bool snapListYClosed = false;
    // The zoom rectangle (x1, y1, x2, y2), or the pan anchor (x1, y1), in view units.
    double zoomRect[4] = {};
    // Runs at the start of every paint.
    YEvent<YGraphPaintPayload> paintEvent;
    uint32_t flags = graph_editor_flags::kDefault;
    // Value ranges (min, max) of the x, left y and right y axes.
    double rangeX[2] = {0.0, 1.0};
    double rangeY[2] = {0.0, 1.0};
    double rangeY2[2] = {0.0, 1.0};
    // The mouse at the last paint.
    YPoint mousePoint;
    // The owner's scales and the ones an item installs (which win); held under scaleLock.
    YScale* scaleX = nullptr;
    YScale* scaleY = nullptr;
    YScale* scaleY2 = nullptr;
    YScale* itemXScale = nullptr;
    YScale* itemYScale = nullptr;
    YScale* itemY2Scale = nullptr;
    YLockable* scaleLock = nullptr;
    // Unscaled minimum distances of generated labels.
    int32_t minXLabelSpacing = 60;
    int32_t minYLabelSpacing = 30;
    int32_t xSubdivisions = 4;
    int32_t ySubdivisions = 4;
    // Alpha 0: derived from the style.
    uint32_t labelColor = 0;
    uint32_t gridColor = 0;
    // The read-out an item set during this paint, its colour and its anchor.
    YString hintText;
    uint32_t hintColor = 0xFFFFFFFFu;
    YPoint hintPosition{kAtMouse, kAtMouse};

private:
    friend class YGraphItemControl;

    // Paints one item (editor coordinates) guarding the paint against exceptions.
    void PaintItem(YGraph* item, YDrawer& drawer);
    void ZoomAt(YPoint point, int32_t axes, bool in);
    // The plot's distances from the client rectangle's sides (left, top, right, bottom): none
    // without labels and axis lines.
    YRect ComputeMargins();
    void PaintAxes(YDrawer& drawer, uint32_t label, uint32_t major, uint32_t minor);

    YArray<YGraph*> graphs;
    YAxisTextFunction xTextFunction;
    YAxisTextFunction yTextFunction;
    YAxisTextFunction y2TextFunction;
    YGraphHintTextFunction hintTextFunction;
    YZoomer* zoomerX = nullptr;
    YZoomer* zoomerY = nullptr;
};

// The default read-out: the x text, a line feed, the y text.
YString DefaultHintText(const YGraphEditor* editor, const double point[2]);

// The x-axis text of sample level displays: the value, in seconds, as milliseconds.
YString FormatAxisMilliseconds(const void* owner, double seconds);

// The control that paints one item in its own area when the windows draw in software; placed by
// the editor over its item area, it paints no background and hands input and cursor queries to
// the editor underneath.
class YGraphItemControl : public YControl
{
public:
    YGraphItemControl(YGraphEditor* owner, YGraph* shown);
    void Paint(YDrawer& drawer) override;
    int32_t HandleEvent(YControlEvent& event) override;
    int32_t GetCursor(YPoint point, void*& customCursor) override;

    YGraphEditor* editor;
    YGraph* item;
};

} // namespace corvale

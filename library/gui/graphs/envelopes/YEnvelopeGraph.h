#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "gui/YBitmap.h"
#include "gui/graphs/envelopes/YEnvelopeHolder.h"
#include "gui/graphs/YGraph.h"
#include "gui/graphs/YGraphMapping.h"
#include "gui/scales/YScale.h"
#include "gui/standard/lists/YPresetManagerControls.h"

#include <cstdint>
#include <functional>

namespace corvale
{

struct YControlEvent;
class YDrawer;
class YEnvelope;
struct YEnvelopePoint;
class YControl;
class YGraphEditor;
class YPresetManager;
class YSharedCaption;
class YXMLNode;

// The graph item that shows one envelope inside a graph editor and edits it with the mouse and
// keys: points, the curvature of each segment, the smoothing around each point, the selection,
// freehand drawing and erasing. Every edit takes the envelope's lock exclusively and announces
// itself through the envelope's change counter and change event; hit tests and painting take the
// lock shared. GUI thread.
class YEnvelopeGraph : public YGraph, public YEnvelopeHolder, public YPresetPictureSource
{
public:
    // What a pointer drags.
    enum : int32_t
    {
        kBandSelect = 0,
        kMovePoint = 1,
        kMoveSelection = 2,
        kDragCurvature = 3,
        kDragSegment = 4,
        kDragSmoothingLeft = 5,
        kDragSmoothingRight = 6,
    };

    // Option bits.
    enum : uint8_t
    {
        // The graph deletes the envelope when it is replaced or the graph goes.
        kOwnsEnvelope = 0x01,
        // Change events fire during a drag, not only when the pointer is released.
        kLiveChanges = 0x04,
        // The area between the curve and the base level is filled.
        kFillArea = 0x10,
        kDefaultOptions = 0x3E,
    };

    static constexpr int32_t kPointerCount = 16;

    // The editing state of one pointer (the mouse is pointer 0, touch contacts the others).
    struct PointerState
    {
        // The point whose element is dragged; -1 while the pointer is free.
        int32_t Target = -1;
        int32_t Kind = kMovePoint;
        // Edits were made while live changes are off: the change event fires at the release.
        bool ChangePending = false;
        YPoint LastPosition;
        // A fine drag: the pointer is put back to LastPosition after every move.
        bool WarpBack = false;

        void Reset(YPoint position = YPoint{})
        {
            *this = PointerState{};
            LastPosition = position;
        }
    };

    // The text of a point for the read-out (for example in the owner's own units).
    using PointTextFunction = std::function<YString(YEnvelopeGraph& graph, YGraphEditor& editor, const YEnvelopePoint& point)>;

    YEnvelopeGraph();
    ~YEnvelopeGraph() override;
    YEnvelopeGraph(const YEnvelopeGraph&) = delete;
    YEnvelopeGraph& operator=(const YEnvelopeGraph&) = delete;

    // Replaces the envelope (a previously owned one is deleted); owned: the graph deletes it.
    void SetEnvelope(YEnvelope* envelope, bool owned);
    // Replaces the envelope by a new empty one that the graph owns.
    void CreateOwnEnvelope();

    // --- The item operations ----------------------------------------------------------------

    // Preset captions are previews drawn from each preset's points.
    bool CaptionNeedsContent() const override { return true; }
    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    int32_t HandleEvent(YGraphEditor& editor, YControlEvent& event) override;
    int32_t GetCursor(YGraphEditor& editor, YPoint point) override;
    void BuildHelp(YXMLNode& help) override;
    void UpdateMapping(YGraphEditor& editor) override;
    bool SaveState(YXMLNode& node) override;
    void LoadState(YXMLNode& node) override;

    // --- Presets (type "yenvelope": the envelope and its four ranges) --------------------------

    // The preset's name as caption text (the base's).
    using YPresetTarget::GetPresetCaption;
    // The caption of a preset with a picture of its curve, drawn for the asking control in the
    // envelope's current ranges; the caption's text stays. The preset's document is marked as
    // read for a preview only while its points are read.
    bool GetPresetCaption(YXMLNode& preset, YSharedCaption& caption, YControl& asking) override;
    // Names the preset (the base's dialog), then stores the envelope and "minx", "maxx", "miny",
    // "maxy"; false when the naming was cancelled.
    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name) override;
    // Loads the envelope from the preset, then announces the change.
    bool LoadPreset(YXMLNode& preset) override;
    // The curve of the envelope across the drawer, one pixel inside its edges, in the drawer's
    // colour 1 and the blend mode; nothing on a drawer of 2 pixels or less either way.
    static void RenderPreview(YEnvelope& envelope, YDrawer& drawer, int32_t blendMode);

    // --- YEnvelopeHolder ----------------------------------------------------------------------

    YEnvelope* GetEnvelope() override { return Envelope; }
    YLockable* GetEnvelopeLock() override;
    void NotifyEnvelopeChanged() override;

    // --- Notifications --------------------------------------------------------------------------

    // The change counter advanced and the change event run for one point (-1: all).
    void NotifyPointChanged(int32_t index);
    // The end of every edit by a pointer: with live changes the change event fires for what the
    // pointer edits, otherwise the counter advances and the pointer keeps the change pending.
    void NotifyPointerChanged(PointerState& state);

    // --- Mapping and geometry -----------------------------------------------------------------

    // The value-to-pixel mapping of the envelope's ranges over the editor's plot and view.
    void ComputeMapping(YGraphEditor& editor);
    // The envelope's grid divisions (3 to 100) as the editor's item scales.
    void ApplyGridDivisions(YGraphEditor& editor);
    // False while the ranges or the plot give no usable mapping: nothing is painted and no input
    // taken then.
    bool HasMapping() const { return Mapping.valid; }

    double XToPixel(double x) const { return Mapping.ToPixelX(x); }
    double YToPixel(double y) const { return Mapping.ToPixelY(y); }
    double PixelToXValue(double px) const { return Mapping.ToValueX(px); }
    double PixelToYValue(double py) const { return Mapping.ToValueY(py); }
    // Envelope values of a pixel, snapped to the editor's grid when asked.
    double PixelToX(YGraphEditor& editor, double px, bool snap) const;
    double PixelToY(YGraphEditor& editor, double py, bool snap) const;
    // The envelope rectangle the plot shows: x0, y0, x1, y1.
    void GetVisibleRange(YGraphEditor& editor, double range[4]) const;

    // The curvature handle of the segment that starts at point index, in envelope values.
    void GetCurvatureHandle(int32_t index, double& x, double& y);
    // The same over another envelope and the evaluator compiled from it (no lock taken).
    static void GetCurvatureHandle(const YEnvelope& envelope, YEnvelopeEvaluator& evaluator, int32_t index, double& x,
                                   double& y);
    // The x extent of the smoothing of point index and the x positions of its rod ends.
    void GetSmoothingLimits(int32_t index, double& left, double& right) const;
    void GetSmoothingHandles(int32_t index, double& left, double& right) const;
    // The same over another envelope (the painting's copy).
    static void GetSmoothingLimits(const YEnvelope& envelope, int32_t index, double& left, double& right);
    static void GetSmoothingHandles(const YEnvelope& envelope, int32_t index, double& left, double& right);
    // Whether the segment type has a curvature handle.
    static bool HasCurvatureHandle(int32_t type);
    // A point that the pointer cannot grab (both axes fixed, or locked by the user).
    static bool IsUngrabbable(const YEnvelopePoint& point);
    // The fill of the curvature handles: the line colour pushed to the far end of its brightness
    // (dark colours to their brightest, bright ones to black), with the line colour's alpha.
    static uint32_t GetHandleFillColor(uint32_t lineColor);
    // A pixel coordinate truncated toward zero, kept within a range that any later arithmetic on
    // it survives (a value far off the plot, or not a number, lands far off the plot).
    static int64_t TruncatePixel(double pixel);

    // Hit tests at a position relative to the editor; each answers the first match in point
    // order, or -1. touch doubles the radii.
    int32_t HitTestPoint(YGraphEditor& editor, bool touch, int32_t x, int32_t y);
    int32_t HitTestCurvatureHandle(YGraphEditor& editor, bool touch, int32_t x, int32_t y);
    int32_t HitTestSegment(YGraphEditor& editor, bool touch, int32_t x, int32_t y);
    int32_t HitTestSmoothingHandle(YGraphEditor& editor, bool touch, int32_t x, int32_t y, bool& leftSide);

    // --- Point operations ---------------------------------------------------------------------

    // Inserts a point at a pixel; direction < 0: drawing rightwards, > 0 leftwards (prunes the
    // point the new one makes redundant); onCurve: on the curve when the position lies on it.
    void AddPointAt(YGraphEditor& editor, PointerState& pointer, int32_t px, int32_t py, int32_t direction, bool onCurve);
    // Removes the free point at a pixel; true when one went.
    bool RemovePointAt(YGraphEditor& editor, PointerState& pointer, int32_t px, int32_t py);
    // Freehand drawing from column lastX to px at row py, and erasing between them.
    void DrawSpan(YGraphEditor& editor, PointerState& pointer, int32_t px, int32_t py, int32_t lastX);
    void EraseSpan(YGraphEditor& editor, PointerState& pointer, int32_t px, int32_t py, int32_t lastX);
    // The selected points, or every point when none is selected.
    void CollectTargetPoints(YArray<YEnvelopePoint*>& list) const;
    // The points the context menu opened at a position works on: the point there (the whole
    // selection when it is selected with others), a curvature handle's or smoothing rod's point,
    // a segment's two ends, else (and always in drawing mode) the selection or every point.
    // Answers whether the menu offers inserting a point (not over a point).
    bool CollectMenuTargets(YGraphEditor& editor, bool touch, YPoint position, YArray<YEnvelopePoint*>& targets);
    // Runs the context menu for the targets at the position and destroys it.
    void OpenMenu(YGraphEditor& editor, YPoint position, YArray<YEnvelopePoint*>& targets, bool insert);

    // --- Editing ------------------------------------------------------------------------------

    int32_t OnMouseInput(YGraphEditor& editor, YControlEvent& event);

    PointerState& GetPointer(int32_t index) { return Pointers[index]; }
    const PointerState& GetPointer(int32_t index) const { return Pointers[index]; }
    uint8_t GetOptions() const { return Options; }
    void SetOption(uint8_t option, bool on) { Options = on ? uint8_t(Options | option) : uint8_t(Options & ~option); }
    YEnvelopeEvaluator& GetEvaluator() { return Evaluator; }

    // The envelope shown and edited; never null.
    YEnvelope* Envelope = nullptr;
    // The envelope's ranges mapped onto the editor's plot and view.
    YGraphMapping Mapping;
    // The rubber band's corners in envelope values.
    double BandStart[2] = {0.0, 0.0};
    double BandEnd[2] = {0.0, 0.0};
    // Removal leaves at least MinPoints points, insertion allows at most MaxPoints.
    int32_t MinPoints = 0;
    int32_t MaxPoints = 2147483647;
    PointTextFunction PointText;
    // The step tool of the envelope menu: the count last used (-1: none) and its values.
    int32_t StepCount = -1;
    double StepValues[32] = {};

private:
    int32_t OnLeftDown(YGraphEditor& editor, YControlEvent& event, PointerState& pointer, YPoint position,
                       bool touch);
    int32_t OnMove(YGraphEditor& editor, YControlEvent& event, PointerState& pointer, YPoint position);
    int32_t OnLeftUp(YGraphEditor& editor, YControlEvent& event, PointerState& pointer);
    int32_t OnLeftDoubleClick(YGraphEditor& editor, YControlEvent& event, PointerState& pointer, YPoint position,
                              bool touch);
    int32_t OnWheel(YGraphEditor& editor, YControlEvent& event, YPoint position, bool touch);
    int32_t OnKeyUp(YGraphEditor& editor, YControlEvent& event);
    void DragCurvature(YGraphEditor& editor, PointerState& pointer, uint8_t modifiers, int32_t dx, int32_t dy,
                       double x, double y);
    void DragSegment(YGraphEditor& editor, PointerState& pointer, uint8_t modifiers, int32_t dy, YPoint position);
    void DragSmoothing(PointerState& pointer, double x);
    void DragPoints(YGraphEditor& editor, PointerState& pointer, uint8_t modifiers, int32_t dx, int32_t dy,
                    YPoint position);
    // The change event fired at a button release for the edits a pointer kept pending.
    void FirePendingChange(PointerState& pointer);
    void FireChange(int32_t index);
    // Touch pointers (every state but the mouse's) double the hit radii.
    bool IsTouchPointer(const PointerState& pointer) const;
    // A style pixel length at the editor, doubled for touch.
    static int32_t StylePixels(YGraphEditor& editor, int32_t pixels, bool touch = false);
    // Column span of freehand drawing and erasing.
    static void GetSpan(int32_t px, int32_t lastX, int32_t r, int32_t& lo, int32_t& hi);
    YString GetPointText(YGraphEditor& editor, const YEnvelopePoint& point);
    // The read-out of what the mouse points at or drags; empty for none.
    YString GetReadout(YGraphEditor& editor, const YEnvelope& copy);
    void DeleteOwnedEnvelope();

    PointerState Pointers[kPointerCount];
    YEnvelopeEvaluator Evaluator;
    YCriticalSection GraphLock;
    YScale GridScaleX;
    YScale GridScaleY;
    YAlignedSmallVector<YPointF, 0> FillPoints;
    // One sample per curve column, kept between paints.
    YAlignedSmallVector<double, 0> Samples;
    uint8_t Options = kDefaultOptions;
};

// Makes the manager keep envelope presets (type "yenvelope") of the graph's envelope, shown by
// the owner.
void SetEnvelopeTarget(YPresetManager& manager, YEnvelopeGraph* graph, YControl* owner);

} // namespace corvale

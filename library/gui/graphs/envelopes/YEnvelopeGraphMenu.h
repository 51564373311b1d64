#pragma once

#include "core/containers/YArray.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/controls/YPopupWindow.h"
#include "presets/YPresetManager.h"

#include <cstdint>

namespace corvale
{

class YButton;
class YCheckBox;
class YControlItem;
class YEnvelope;
struct YEnvelopePoint;
class YEnvelopeGraph;
class YGraphEditor;
class YSelector;

// The popup panel an envelope graph opens on a right click: the envelope's global switches
// (drawing mode, snapping and grid sizes), the lock of the points it was opened for, the point
// commands, the segment properties of those points and the envelope presets. It works on a list
// of target points the graph chose (the point under the mouse, the selection, a segment's ends, or
// every point); most commands act on the targets only. Built on the stack for one right click.
// GUI thread.
class YEnvelopeGraphMenu : public YPopupWindow
{
public:
    // The modal results of the commands that act after the panel closed.
    static constexpr int32_t kResultStepSequencer = 1;
    static constexpr int32_t kResultInsert = 10;
    static constexpr int32_t kResultClear = 12;
    static constexpr int32_t kTypeIconSize = 48;

    // parent: the graph editor showing the graph; click: the right-click position in the
    // editor's pixels (copied); targets: the target list, kept by pointer and refilled in place
    // when a global switch changes; canInsert shows "Insert points".
    YEnvelopeGraphMenu(YGraphEditor* parent, YEnvelopeGraph* graph, const int32_t click[2],
                       YArray<YEnvelopePoint*>* targets, bool canInsert);
    ~YEnvelopeGraphMenu() override;

    // Runs the panel modally at the pointer, then carries out "Insert points" or "Clear points"
    // when the panel closed with theirs.
    void ExecuteMenu();
    // The command of a modal result (the second half of ExecuteMenu).
    void CarryOut(int32_t result);

    // --- Handlers of the items (each under the framework's guard) -------------------------------

    // The three switches (and a loaded preset) into the envelope, then the target list refilled.
    void OnGlobalChange();
    void OnLockChange();
    // The grid popup of one axis (0 x, 1 y).
    void OnGridButton(int32_t axis);
    void OnStepSequencer();
    void OnDistribute();
    void OnRandomize();
    void OnInvertX();
    void OnInvertY();
    void OnCurvatureChange();
    void OnClearCurvature();
    void OnIntegralCurvature();
    void OnLockSidesChange();
    void OnProportionalChange();
    void OnSmoothnessCheckChange();
    void OnClearSmoothing();

    // Rebuilds the envelope as StepCount + 1 stairs points from the graph's step values,
    // keeping the x-fixed flags of the two ends.
    void ApplyStepSequence();
    // The grid popup of the current division count: "Disable" (0) and "3" to "16"; the chosen
    // value (below 3 stored as 0), or -1 when nothing was chosen.
    int32_t ChooseGridDivisions(int32_t current);

    YGraphEditor* GetParentEditor() const noexcept { return parent; }
    YEnvelopeGraph* GetGraph() const noexcept { return graph; }
    YEnvelope* GetEnvelope() const noexcept { return envelope; }
    const YArray<YEnvelopePoint*>& GetTargets() const noexcept { return *targets; }
    int32_t GetLockedCount() const noexcept { return lockedCount; }
    YCheckBox* GetDrawingModeBox() const noexcept { return drawingModeBox; }
    YCheckBox* GetSnapXBox() const noexcept { return snapXBox; }
    YCheckBox* GetSnapYBox() const noexcept { return snapYBox; }
    YCheckBox* GetLockedBox() const noexcept { return lockedBox; }
    YSelector* GetTypeSelector() const noexcept { return typeSelector; }
    YControlItem* GetIntegralItem() const noexcept { return integralItem; }
    YControlItem* GetProportionalItem() const noexcept { return proportionalItem; }
    YControlItem* GetLockSidesItem() const noexcept { return lockSidesItem; }
    YControlItem* GetFasterItem() const noexcept { return fasterItem; }
    const YAlphaMask& GetTypeIcon(int32_t type) const { return typeIcons[type]; }
    YPresetManager& GetPresetManager() noexcept { return presetManager; }

    // Draws the icon of a segment type (0 .. 12) into a 48 x 48 mask.
    static void DrawTypeIcon(YAlphaMask& icon, int32_t type);

private:
    // Runs an edit of the points under the envelope's lock (exclusive, waiting), then the change
    // notification; under the guard of the handler's name.
    template <typename Edit>
    void EditPoints(const char* logName, Edit&& edit);
    // Every target's flag bit set to on.
    void SetTargetFlag(const char* logName, uint8_t flag, bool on);
    // The graph's change notification and a repaint of the editor.
    void NotifyChanged();
    void BuildRows(bool canInsert);
    void BuildCurvaturePanel();
    void BuildSmoothingPanel();

    YGraphEditor* parent;
    YEnvelope* envelope;
    YEnvelopeGraph* graph;
    YArray<YEnvelopePoint*>* targets;
    int32_t click[2];
    int32_t lockedCount = 0;
    YCheckBox* drawingModeBox = nullptr;
    YCheckBox* snapXBox = nullptr;
    YCheckBox* snapYBox = nullptr;
    YCheckBox* lockedBox = nullptr;
    YSelector* typeSelector = nullptr;
    YControlItem* integralItem = nullptr;
    YControlItem* proportionalItem = nullptr;
    YControlItem* lockSidesItem = nullptr;
    YControlItem* fasterItem = nullptr;
    YAlphaMask typeIcons[13];
    YPresetManager presetManager;
};

} // namespace corvale

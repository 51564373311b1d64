#pragma once

#include "core/containers/YArray.h"
#include "dsp/meters/YMeters.h"
#include "gui/controls/YControl.h"
#include "gui/meters/YLevelMeter.h"
#include "gui/meters/YMeterContextMenu.h"
#include "gui/meters/YMeterCurveGraph.h"
#include "gui/scales/YScaleSet.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YGraphEditor;
class YValueGraph;

// The editor side of a YMeters object: the level-bar views of its view records in the level
// panel, the graph items of its curves, four draggable guide lines and the sweep cursor in the
// time-graph editor, and the mode control, pages and enable-dependent controls that follow its
// settings. The editor creates and owns the controls and sets them here; Attach builds the views
// and items, attaches the display to the meters and marks them active, so that they are fed while
// shown. Controls that the editor destroys are forgotten. Destroying the display detaches it and
// marks the meters inactive. GUI thread.
class YMetersDisplay : public YMeterDisplays, public YEventSubscriber
{
public:
    // The pages of the page set.
    static constexpr int32_t kOffPage = 0;
    static constexpr int32_t kLevelPage = 1;
    static constexpr int32_t kTimeGraphPage = 2;

    explicit YMetersDisplay(YMeters& meters);
    ~YMetersDisplay() override;
    YMetersDisplay(const YMetersDisplay&) = delete;
    YMetersDisplay& operator=(const YMetersDisplay&) = delete;

    // The controls, each forgotten when the editor destroys it; set before Attach.
    void SetLevelPanel(YControl* panel, YControl* outer = nullptr);
    void SetTimeGraphEditor(YGraphEditor* editor);
    void SetModeControl(YControl* control);
    void SetPages(YControl* set, YControl* off, YControl* level, YControl* timeGraph);
    void SetEnableControls(YControl* first, YControl* second);
    void AddTimeGraphControl(YControl* control);

    // Builds the views, curve items, guide lines and the cursor, attaches the display, activates
    // the meters (settings loaded meanwhile apply now) and sets the displays up.
    void Attach();
    // The mode control's choice: 0 the level bars, else the time graph.
    void SelectMode(uint8_t mode);
    // "Enabled" changed by its control.
    void SetEnabled(bool on);

    // --- YMeterDisplays ---
    void RepaintDisplays() override;
    bool IsModeControlShown() override;
    void UpdateViews() override;
    void AdvanceCurves() override;
    void UpdateControls() override;
    void SetupDisplays() override;

    YMeters& GetMeters() const noexcept { return meters; }
    int32_t GetViewCount() const noexcept { return int32_t(views.size()); }
    YLevelMeter& GetView(int32_t index) const { return *views[size_t(index)]; }
    YMeterContextMenu& GetViewMenu(int32_t index) const { return *menus[size_t(index)]; }
    int32_t GetCurveItemCount() const noexcept { return int32_t(curveItems.size()); }
    YMeterCurveGraph& GetCurveItem(int32_t index) const { return *curveItems[size_t(index)]; }
    YValueGraph& GetGuideLine(int32_t index) const { return *guideLines[size_t(index)]; }
    YSweepCursorGraph& GetCursor() const { return *cursor; }

    // The value axes' scale sets: kind 0 switches an axis off, 1 to 9 choose a row of AxisKinds.
    YScaleSet leftScale;
    YScaleSet rightScale;
    // The bound value of "Enabled" on the page set, or none.
    bool* enabledValue = nullptr;

private:
    template <typename Control>
    void Watch(Control*& slot);
    // The curves' history length: the plot's width in columns.
    void UpdateHistoryLength();
    // The view's panel in the level panel's last layout, with an empty control after it.
    void AddMeterView(YMeterSource& record);

    YMeters& meters;
    YControl* levelPanel = nullptr;
    YControl* outerPanel = nullptr;
    YGraphEditor* timeGraphEditor = nullptr;
    YControl* modeControl = nullptr;
    YControl* pageSet = nullptr;
    YControl* pages[3] = {};
    YControl* enableControls[2] = {};
    YArray<YControl*> timeGraphControls;
    std::vector<std::unique_ptr<YLevelMeter>> views;
    std::vector<std::unique_ptr<YMeterContextMenu>> menus;
    std::vector<std::unique_ptr<YMeterCurveGraph>> curveItems;
    std::unique_ptr<YValueGraph> guideLines[YMeters::kGuideCount];
    std::unique_ptr<YSweepCursorGraph> cursor;
};

} // namespace corvale

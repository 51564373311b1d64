#pragma once

#include "core/containers/YArray.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YControl.h"
#include "gui/standard/buttons/YBoundValue.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YMenuList;
class YRepeaterButton;

// One tab of a tab set: its caption and the caption's measured width.
struct YTabSetItem
{
    YSharedCaption caption;
    int32_t contentWidth = 0;
};

// A strip of tabs of which one is selected. With "fit all" the tabs share the strip's width;
// otherwise they keep their natural widths and scroll with the "Left" and "Right" repeater
// buttons, and a right click lists every tab in a context menu. A selection the user makes is
// reported through the change event (posted); the selection is kept in the window state as
// "selected". GUI thread.
class YTabSet : public YControl
{
public:
    static constexpr int32_t kControlTypeTabSet = 22;

    YTabSet(YControl* parent, const YString& name, bool fitAll);
    ~YTabSet() override;

    // "fitallbuttons", then one tab per "item" of the child "items".
    void LoadDefinition(const YXMLNode& definition) override;
    // The definition language's maker of "tabset" (fit all unless the definition says not).
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

    void AddTab(const YSharedCaption& caption);
    int32_t GetTabCount() const noexcept { return tabs.Count(); }
    const YTabSetItem& GetTab(int32_t index) const noexcept { return *tabs[index]; }
    // The selected index, limited to 0 .. count - 1.
    int32_t GetSelection() const noexcept;
    // Assigns the selection by the bound-value rules; nothing when that changes nothing. With
    // notify the change event is posted.
    void SelectTab(const YBoundValue<int32_t>& value, bool notify);
    void SelectTab(int32_t index, bool notify) { SelectTab(YBoundValue<int32_t>(index), notify); }

    // The tab's rectangle in control coordinates (the client rectangle with no tabs).
    YRect GetTabRect(int32_t index) const;
    // The first tab holding the point (control coordinates), else -1.
    int32_t TabAtPoint(YPoint point) const;
    void ScrollToTab(int32_t index);
    void ScrollLeft();
    void ScrollRight();
    // Shows, hides and enables the scroll buttons for the tabs in view.
    void UpdateTabs();

    bool IsFitAll() const noexcept { return fitAll; }
    void SetFitAll(bool on) noexcept { fitAll = on; }
    int32_t GetScroll() const noexcept { return scroll; }
    int32_t GetHover() const noexcept { return hover; }
    YRepeaterButton* GetLeftButton() const noexcept { return leftButton; }
    YRepeaterButton* GetRightButton() const noexcept { return rightButton; }
    YMenuList* GetContextMenu() const noexcept { return contextMenu.get(); }

    // --- Control operations ----------------------------------------------------------------
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    // 0 with fit all, else both directions (3).
    void GetResizableAxes(uint8_t& axes) override;
    void UpdatePlacement() override;
    void Paint(YDrawer& drawer) override;
    // Scrolls the selected tab into view and updates the buttons.
    void Actualise() override;
    void BuildHelp(YXMLNode& help) override;
    bool IsDerivedQuery() override { return true; }
    int32_t PreviewChildEvent(YControl* child, YControlEvent& event) override;
    int32_t HandleEvent(YControlEvent& event) override;
    // The hand (4) over a tab that is not selected.
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    bool SaveWindowState(YXMLNode& element) override;
    void LoadWindowState(YXMLNode& element) override;

    // Draws the caption of a tab in the rectangle under the paint state.
    virtual void PaintTab(YDrawer& drawer, int32_t index, const YRect& rect, uint8_t paintState);
    // Opens the menu of all tabs (the previous one is deleted); a choice selects its tab.
    virtual void ShowContextMenu();

private:
    void Metrics(int32_t& left, int32_t& right, int32_t& overlap) const;
    YRect GetClientRectangle() const;
    void OnContextMenuClosed();

    YObjectArray<YTabSetItem> tabs;
    YBoundValue<int32_t> selection{0};
    int32_t hover = -1;
    int32_t scroll = 0;
    int32_t actualiseDepth = 0;
    // Where the context menu opens (window client coordinates): the last right release.
    YPoint menuPoint;
    YRepeaterButton* leftButton = nullptr;
    YRepeaterButton* rightButton = nullptr;
    std::unique_ptr<YMenuList> contextMenu;
    bool fitAll = true;
};

} // namespace corvale

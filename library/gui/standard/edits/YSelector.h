#pragma once

#include "gui/controls/YCaption.h"
#include "gui/standard/buttons/YBoundValue.h"
#include "gui/standard/buttons/YValueControl.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YValueProperty;

// One choice of a selector: its cell (control coordinates, empty while hidden) and caption.
struct YSelectorOption
{
    YRect rect{0, 0, -1, -1};
    YSharedCaption caption;
};

// A tab over a run of options: the run starts at firstOption and ends before the next group's.
struct YSelectorGroup
{
    YRect rect{0, 0, -1, -1};
    YSharedCaption caption;
    int32_t firstOption = 0;
};

// Shows every choice of a value at once, as one row of cells or a grid, and picks one with the
// mouse or the arrow keys. Bound to a list value it follows the value (Actualise) and writes every
// selection change back to it. Options may be sorted into groups shown as tabs, of which only the
// current group's options are shown. The selection lives in the control or in a variable another
// object owns. GUI thread.
class YSelector : public YValueControl
{
public:
    static constexpr int32_t kControlTypeSelector = 20;

    // The selector flags.
    enum : uint8_t
    {
        // Options in rows of columnCount cells; otherwise one row of all options.
        kGrid = 0x01,
        // The index is not bounded to the options.
        kFreeIndex = 0x02,
        // The selected option's caption is drawn in the selected state.
        kSelectedCaptionState = 0x04,
    };

    // With fillFromValue the value's choices become the options and its choice the selection.
    YSelector(YControl* parent, const YString& name, YValueProperty* boundValue, bool fillFromValue);
    ~YSelector() override;

    // One option per choice of the value, with the value's caption of it; the selection becomes
    // the value's choice without notification.
    void FillFromValue(YValueProperty& source);
    void AddOption(const YSharedCaption& caption);
    // A group whose options start at the next option added.
    void AddGroup(const YSharedCaption& caption);
    void ClearOptions();
    void ClearGroups();

    // Takes the binding's meaning (another variable to use, a given index, or back to the own
    // index); on a change bounds the index (unless kFreeIndex), sets the bound value's step,
    // re-lays out and, with notify, queues the change event.
    void SetSelection(const YBoundValue<int32_t>& selection, bool notify);
    void SetSelection(int32_t index, bool notify) { SetSelection(YBoundValue<int32_t>(index), notify); }
    int32_t GetSelection() const noexcept { return selection.Get(); }

    int32_t GetOptionCount() const noexcept { return int32_t(options.size()); }
    const YSelectorOption& GetOption(int32_t index) const { return *options[size_t(index)]; }
    int32_t GetGroupCount() const noexcept { return int32_t(groups.size()); }
    const YSelectorGroup& GetGroup(int32_t index) const { return *groups[size_t(index)]; }
    int32_t GetCurrentGroup() const noexcept { return currentGroup; }
    int32_t GetHoverOption() const noexcept { return hoverOption; }
    // The option whose cell holds the point (control coordinates), or -1.
    int32_t FindOption(YPoint point) const noexcept;

    // The bound value's choice: rint((count - 1) x normalised), 0 below two choices.
    int32_t GetValueChoice() const;

    // The size of the options first .. last (16 x 16 scaled without options).
    YSize MeasureOptions(YDrawer& drawer, int32_t first, int32_t last);

    // The static attributes and caption, then one option per child "item".
    void LoadDefinition(const YXMLNode& definition) override;
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void GetResizableAxes(uint8_t& axes) override;
    void UpdatePlacement() override;
    void Paint(YDrawer& drawer) override;
    void Actualise() override;
    int32_t HandleEvent(YControlEvent& event) override;
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    bool SaveWindowState(YXMLNode& element) override;
    void LoadWindowState(YXMLNode& element) override;

    // The "selector" element type.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

    // The selected option's colour, shifted by the style's brightness shift (hue kept).
    static uint32_t ShiftBrightness(uint32_t color, int32_t shift) noexcept;
    // The header outline colour made from the base colour: dark ones brightened to full, light
    // ones black.
    static uint32_t ContrastColor(uint32_t base) noexcept;

    int32_t columnCount = 1;
    int32_t captionMargin = 10;
    int32_t optionMargin = 2;
    uint8_t selectorFlags = 0;
    // The selection tint; negative lets the style decide.
    int16_t selectionTint = -1;
    uint8_t frameWidth = 0;
    uint8_t frameCornerSize = 3;
    // The selectors' own value-bar settings (the style's selector value colour reads them).
    int16_t selectorValueBarAlpha = 0;
    int16_t selectorValueBarColorize = -1;

private:
    int32_t Bound(int32_t index) const noexcept;
    // The first and one past the last option of a group.
    int32_t GroupEnd(int32_t group) const noexcept;
    int32_t FindGroupOf(int32_t option) const noexcept;
    uint32_t GetSelectionColor();
    // Stores an index read from the value or a state (bounded unless kFreeIndex), writes it to
    // the value and re-lays out; no notification.
    void StoreSelection(int32_t index);

    std::vector<std::unique_ptr<YSelectorOption>> options;
    std::vector<std::unique_ptr<YSelectorGroup>> groups;
    YBoundValue<int32_t> selection{0};
    int32_t currentGroup = 0;
    int32_t lastSeenSelection = -1;
    int32_t hoverOption = -1;
};

} // namespace corvale

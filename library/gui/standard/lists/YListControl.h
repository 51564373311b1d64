#pragma once

#include "gui/controls/YControl.h"

#include <cstdint>

namespace corvale
{

class YScrollBar;

// The base of the list and tree controls: a vertical scroll bar "VScrollBar" in a band on the
// right of the rows, the row height, the check-box geometry and the list events. Bands the owner
// adds to the list (a row of buttons below it) go around the rows and their bar. GUI thread.
class YListControl : public YControl
{
public:
    // List-control flags.
    static constexpr uint8_t kItemChecks = 0x01;       // "itemchecks": items show check boxes
    static constexpr uint8_t kPhysicalItemHeight = 0x02; // the fixed item height is not scaled

    YListControl(YControl* parent, const YString& name);
    ~YListControl() override;

    // The control attributes, then "itemchecks", "itemheight" and "minvisiblerows".
    void LoadDefinition(const YXMLNode& definition) override;
    // A list stretches both ways.
    void GetResizableAxes(uint8_t& axes) override
    {
        ComputeLayoutBorders();
        axes = 3;
    }
    // Keeps the scroll bar's band the last of the layouts, so that it shares out only what the
    // owner's bands leave: the bar stands beside the rows, not beside a button row.
    void ComputeLayoutBorders() override;

    bool ShowsCheckBoxes() const noexcept { return (listFlags & kItemChecks) != 0; }

    int32_t rowHeight = 0;
    // A child of the control: deleted with it.
    YScrollBar* scrollBar = nullptr;
    // The selection changed (posted by the user's selection or mark changes).
    YEvent<YControlNotifyPayload> onSelect;
    YEvent<YControlNotifyPayload> onSecond;
    // Enter in a single-selection list.
    YEvent<YControlNotifyPayload> onActivate;
    uint8_t listFlags = 0;
    int32_t checkBoxSize = 0;
    int32_t checkBoxMargin = 4;
    int32_t minVisibleRows = 2;
    // 0: the items are measured.
    int32_t fixedItemHeight = 0;
    // The list shows whole rows only: its page is the rows that fit in it whole, it scrolls by
    // rows, and the strip below the last whole row stays empty, so that no row shows cut.
    bool wholeRows = false;

protected:
    // The scroll bar's position; with wholeRows the nearest row's (the bar moves by pixels).
    int32_t GetScrollPosition() const;
    // The height of the client area that shows rows: all of it, or with wholeRows the rows that
    // fit in it whole (at least one).
    int64_t GetRowsAreaHeight() const;

private:
    YLayout* scrollBand = nullptr;
};

} // namespace corvale

#pragma once

#include "gui/controls/YCaption.h"
#include "gui/standard/buttons/YBoundValue.h"
#include "gui/standard/lists/YOrder.h"
#include "gui/standard/buttons/YValueControl.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YParameter;
class YParameterOwner;
class YValueProperty;

// One item of an order control: its place (set by painting), caption and colour.
struct YOrderItem
{
    YRect rect{0, 0, -1, -1};
    YSharedCaption caption;
    // 0xAARRGGBB; a grey (as the default -1) takes the style's colour 1.
    uint32_t color = 0xFFFFFFFFu;
};

// Up to 12 coloured items in a row (or a column) that the user puts into another order by
// dragging, picks the current one of by clicking or with the arrow keys, and switches on or off
// by double-clicking. The order is a YOrder whose index the value object carries as a normalised
// number (index / 479001599), so a parameter stores, automates and recalls it as one value. GUI
// thread.
class YOrderControl : public YValueControl
{
public:
    static constexpr uint8_t kVertical = 0x01;
    static constexpr uint8_t kFrameOnCurrent = 0x02;

    // value: the order's value object (not owned, may be null).
    YOrderControl(YControl* parent, const YString& name, YValueProperty* value);
    ~YOrderControl() override;

    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void GetResizableAxes(uint8_t& axes) override;
    void UpdatePlacement() override;
    void Paint(YDrawer& drawer) override;
    int32_t HandleEvent(YControlEvent& event) override;

    // Whether the item at a position is on: without an enable parameter it is, else while the
    // parameter's value is at least 0.5.
    virtual bool IsItemEnabled(int32_t position);
    // Switches the item at a position; false for an item beyond the parameter array or a
    // parameter already in that state, true for a null entry or a change made.
    virtual bool SetItemEnabled(int32_t position, bool enabled);
    // Draws one item into its rectangle.
    virtual void PaintItem(YDrawer& drawer, int32_t position, int32_t itemIndex, const YRect& rect, bool current);

    // Appends an item holding a copy of the caption, centred, and the colour.
    void AddItem(const YSharedCaption& caption, uint32_t color);
    // Deletes every item (and its caption reference); with freeStorage the item array's storage
    // goes too. The control owns its items, so there is nothing to keep them for.
    void ClearItems(bool freeStorage = true);
    // Decodes the order from the value object; nothing without one.
    void ReadValue();
    // Takes the current position over from the bound value (its variable, or its given value),
    // holds it to the item list and re-lays the control out; with notify the change event is
    // posted for the GUI tick. Nothing when the position does not change.
    void SelectPosition(const YBoundValue<int32_t>& selection, bool notify);
    void SelectPosition(int32_t position, bool notify) { SelectPosition(YBoundValue<int32_t>(position), notify); }
    int32_t GetCurrentPosition() const noexcept;
    // The first position whose item's extent along the strip holds the point (control
    // coordinates), or -1.
    int32_t FindPosition(YPoint point) const noexcept;
    // The item rectangles inside the client rectangle, by position.
    void ComputeItemRects(int32_t scaledGap);

    int32_t GetItemCount() const noexcept { return static_cast<int32_t>(items.size()); }
    YOrderItem& GetItem(int32_t index) noexcept { return *items[size_t(index)]; }
    YOrder& GetOrder() noexcept { return *order; }
    YValueProperty* GetOrderValue() const noexcept { return orderValue; }
    bool IsDragging() const noexcept { return dragCoordinate >= 0; }
    int32_t GetDragCoordinate() const noexcept { return dragCoordinate; }

    // Run at once with the control after a drag moved an item.
    YEvent<YControlNotifyPayload> onOrderChanged;
    // By item index; entries may be null and the array shorter than the item list.
    std::vector<YParameter*> itemEnableParameters;
    // Told to re-lay its editor out after an item's enable parameter changed (may be null).
    YParameterOwner* plugin = nullptr;
    uint8_t orderFlags = kFrameOnCurrent;
    // Between items, in unscaled pixels.
    int32_t gap = 2;
    // For the other items and for the current one.
    uint8_t fillStrength[2] = {160, 160};

protected:
    bool IsVertical() const noexcept { return (orderFlags & kVertical) != 0; }
    // Ends a drag (and its gesture).
    void EndDrag();
    void PostChange();

    std::vector<std::unique_ptr<YOrderItem>> items;

private:
    YBoundValue<int32_t> currentPosition{0};
    YOrder ownOrder;
    YOrder* order = &ownOrder;
    int32_t dragOffset = 0;
    int32_t dragCoordinate = -1;
    YValueProperty* orderValue = nullptr;
};

} // namespace corvale

#pragma once

#include "gui/controls/YControl.h"
#include "gui/look/YLookParts.h"

#include <cstdint>

namespace corvale
{

class YLook;

// The integer scroll bar: a page (the visible part) inside an inclusive range minimum ..
// maximum, moved with the mouse, the wheel and the keys. The bar keeps the numbers and the rules
// for moving them, hit-tests its clicks and picks its cursor over the look's layout of it
// (thickness, arrow size, shortest thumb); the look paints it. Every setter keeps the position within minimum ..
// maximum - page + 1, repaints when the position changed and, when told to notify, runs the
// change event (at once). GUI thread.
class YScrollBar : public YControl
{
public:
    static constexpr int32_t kHorizontal = 1;
    static constexpr int32_t kVertical = 2;
    // Flag bit: an inactive bar is hidden instead of disabled.
    static constexpr uint8_t kAutoHide = 0x01;

    // Orientation kHorizontal gives a horizontal bar, anything else a vertical one. The position
    // is clamped; nothing else is checked.
    YScrollBar(YControl* parent, const YString& name, int32_t orientation, int32_t minimum, int32_t maximum,
               int32_t position, int32_t page);

    // The "scrollbar" element: a vertical bar 0 .. 100, page 10, position 0, then the element.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

    // Stores minimum and maximum, limits the page to 1 .. maximum - minimum + 1, clamps the
    // position and shows or enables the bar by its activity; repaints.
    void SetRange(int32_t minimum, int32_t maximum, int32_t newPosition, int32_t newPage, bool notify);
    // False when the clamped value is the position already.
    bool SetPosition(int32_t value, bool notify);
    // Brings the units first .. end - 1 into the page.
    void EnsureVisible(int32_t first, int32_t end, bool notify);
    // Range 0 .. 100 with page 100 at position 0; the change event (when told) runs while the bar
    // is still shown, then the bar is hidden or disabled.
    void Reset(bool notify);
    void PageUp(bool notify);
    void PageDown(bool notify);
    void ScrollToStart(bool notify);
    void ScrollToEnd(bool notify);
    // Thumb start and end in pixels along the bar for the arrow size and minimum thumb length.
    void ComputeThumb(int32_t arrowSize, int32_t minimumThumb);
    // A left press, left release or move: arrows, page steps and the thumb drag.
    void DragThumb(int32_t arrowSize, const YControlEvent& event);

    // --- The rules over a look's layout of the bar ------------------------------------------------
    // The bar as it is now, laid out by the look; its thumb not placed.
    YScrollBarParts LayOut(YLook& look);
    // The same with the thumb placed for the layout's arrow size and minimum thumb; painting,
    // dragging and the cursor all place it first.
    YScrollBarParts PlaceThumb(YLook& look);
    // A left press, left release or move handed to the thumb dragging with the layout's arrow
    // size, the thumb placed first unless a drag runs (a press finds it where the user sees it).
    void DragThumb(YLook& look, const YControlEvent& event);
    // The cursor over the bar (point relative to the bar): 9 "move" while the thumb is dragged
    // and over the thumb, 4 "link" over an arrow, else 0 "arrow".
    int32_t GetCursorIndex(YLook& look, YPoint point);
    // Arrows, track and thumb as the look paints them, the thumb placed while the bar is active.
    void PaintWith(YLook& look, YDrawer& drawer);

    void LoadDefinition(const YXMLNode& definition) override;
    // As thick as the look's scroll bars across the axis.
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    // PaintWith the control's look.
    void Paint(YDrawer& drawer) override;
    void ResetState() override {}
    int32_t HandleEvent(YControlEvent& event) override;
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    bool SaveWindowState(YXMLNode& element) override;
    void LoadWindowState(YXMLNode& element) override;

    bool IsHorizontal() const noexcept { return controlType == kHorizontalType; }
    // More units than the page.
    bool IsActive() const noexcept;
    // max(page / 16, 1).
    int32_t GetLineStep() const noexcept { return page / 16 > 1 ? page / 16 : 1; }
    int32_t GetPosition() const noexcept { return scrollPosition; }
    int32_t GetPage() const noexcept { return page; }
    int32_t GetMinimum() const noexcept { return minimum; }
    int32_t GetMaximum() const noexcept { return maximum; }
    int32_t GetThumbStart() const noexcept { return thumbStart; }
    int32_t GetThumbEnd() const noexcept { return thumbEnd; }
    bool IsDragging() const noexcept { return dragging != 0; }
    // The bar's length in pixels along its axis.
    int32_t GetLength() const noexcept { return IsHorizontal() ? size.width : size.height; }
    // The pointer's coordinate along the bar, relative to the bar (not limited).
    int32_t GetCoordinate(YPoint windowPoint) const noexcept;

    // A slot for the owner: -1 when none (the list box parks its scroll position here).
    int32_t rememberedPosition = -1;
    uint8_t scrollFlags = 0;

private:
    // Places the thumb for the layout's arrow size and minimum thumb, into the layout too.
    void PlaceThumbIn(YScrollBarParts& parts);
    static constexpr int32_t kHorizontalType = 15;
    static constexpr int32_t kVerticalType = 16;

    void SetOrientation(bool horizontal) noexcept;
    // The position rule of every setter, in 64 bits so that no range overflows.
    int32_t ClampPosition(int64_t value) const noexcept;
    // Stores the clamped value; a change repaints and, with notify, runs the change event.
    bool MoveTo(int64_t value, bool notify);
    // Shown or enabled when active, else hidden (auto-hide) or disabled.
    void ApplyActivity(bool active);
    void ApplyRange(int32_t newMinimum, int32_t newMaximum, int32_t newPosition, int32_t newPage);

    // The first unit shown (the control base's position is the bar's place).
    int32_t scrollPosition = 0;
    int32_t page = 1;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t thumbStart = 0;
    int32_t thumbEnd = 0;
    int32_t grabOffset = -1;
    int32_t dragging = 0;
};

} // namespace corvale

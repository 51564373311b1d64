#pragma once

#include "gui/standard/buttons/YValueControl.h"

#include <cstdint>

namespace corvale
{

// The horizontal slider of the standard controls: a left press on the track sets the value where
// it lands and drags it; Ctrl + left or the middle button drag vertically for fine steps (the
// pointer is held at the press point); the wheel, the arrows, Home and End step and set it; a
// Shift click or a click on the value text types it in; Alt + press then release applies a tap.
// With an upper value it is an interval tracker: the right button edits the upper limit, and Alt
// sends the keys and the fine drag to it. Esc or Backspace during a drag put the dragged value
// back where the press found it. Every edit is framed by the gesture event. The look lays out
// the track and the value text (YLook::LayoutTracker). GUI thread.
class YTracker : public YValueControl
{
public:
    // The drag state bits.
    enum : uint8_t
    {
        kFineDrag = 0x01,
        kAbsoluteDrag = 0x02,
    };
    static constexpr int32_t kControlTypeTracker = 11;
    // Cursors of GetCursor.
    static constexpr int32_t kCursorArrow = 0;
    static constexpr int32_t kCursorHand = 4;
    static constexpr int32_t kCursorNone = 13;

    YTracker(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue,
             YValueProperty* upperValue, bool ownsUpperValue);
    ~YTracker() override;

    int32_t HandleEvent(YControlEvent& event) override;
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    void BuildHelp(YXMLNode& help) override;
    // Stretches only horizontally, whatever its layouts say (the layout borders are brought up to
    // date as the base does).
    void GetResizableAxes(uint8_t& axes) override
    {
        ComputeLayoutBorders();
        axes = 1;
    }
    // The value bar over the style's track and the value text in its value-text rectangle (the
    // whole control when the style lays out none).
    void Paint(YDrawer& drawer) override;
    // Whether the point (control coordinates) lies in the style's value-text rectangle.
    bool IsOnValueText(YPoint point) override;

    bool IsInterval() const noexcept { return GetValue() != nullptr && GetMaxValue() != nullptr; }
    bool IsDragging() const noexcept { return (dragFlags & (kFineDrag | kAbsoluteDrag)) != 0; }

    // The "tracker" element type: a tracker without a bound value (the definition gives it).
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

    // The point (control coordinates) a fine drag measures from.
    YPoint referencePoint;
    uint8_t dragFlags = 0;
    // Both normalised positions as the last left or right press found them.
    double savedValue = 0.0;
    double savedUpperValue = 0.0;

private:
    // The drag's gesture: begun at most once, ended when the last drag bit clears.
    void BeginDragGesture();
    void EndDragGesture();
    // An edit outside a drag gets a gesture of its own; inside, it belongs to the drag's.
    template <typename Edit>
    void Framed(Edit&& edit);
    void SaveValues();
    // The fraction of the track at the event's x set into the value or the upper value.
    void SetFromPoint(YPoint local, bool upper);
    void ContinueFineDrag(const YControlEvent& event, YPoint local);
    void ClearFine();

    bool gestureOpen = false;
    // Whether the absolute drag under way is the upper value's (a right-button drag).
    bool upperDrag = false;
};

} // namespace corvale

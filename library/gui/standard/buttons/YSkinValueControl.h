#pragma once

#include "gui/standard/buttons/YValueControl.h"

#include <cstdint>

namespace corvale
{

class YParameter;
class YSkinValueControl;

// An element that a skin value control can follow (the skin's "followprevctrl"): another skin
// value control or the skin XY pad. It holds the one control that follows it; each side unlinks
// the other when it goes first.
class YSkinFollowedElement
{
public:
    YSkinValueControl* follower = nullptr;

protected:
    ~YSkinFollowedElement() = default;
};

// The base of the image-skinned value elements (knobs, sliders, buttons, switches): a value
// control edited by dragging (vertically, or horizontally with kHorizontalDrag), the wheel, keys,
// double click and the context menu.
//
// A left drag of p pixels (over the window's display scale) moves the normalised position by
// kDragPerPixel x p, up or right increasing; half as far with kSlider, a tenth with Ctrl or the
// middle button; a value with a step count moves in whole steps. The pointer is warped back to
// the press point after every move, so that a drag never runs out of screen. Esc or Backspace
// during a drag restore the starting values. Every edit is framed by the gesture event. GUI
// thread.
class YSkinValueControl : public YValueControl, public YSkinFollowedElement
{
public:
    // The skin flags.
    enum : uint8_t
    {
        kDragging = 0x01,
        // Drags move half as far per pixel (sliders).
        kSlider = 0x02,
        kHorizontalDrag = 0x04,
    };
    static constexpr double kDragPerPixel = 0.005;
    // The cursors of GetCursor.
    static constexpr int32_t kCursorHand = 4;
    static constexpr int32_t kCursorVertical = 11;
    static constexpr int32_t kCursorHorizontal = 12;
    static constexpr int32_t kCursorNone = 13;

    YSkinValueControl(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue);
    ~YSkinValueControl() override;

    int32_t HandleEvent(YControlEvent& event) override;
    // Repaints the control, then asks its follower (when it has one) to repaint the same way.
    void Invalidate() override;
    // 13 (no cursor) while a drag is in progress, the hand over the value text, else 12 for
    // horizontal and 11 for vertical dragging.
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    // The base's help, then one "controlitem" line per gesture.
    void BuildHelp(YXMLNode& help) override;

    bool IsDragging() const noexcept { return (skinFlags & kDragging) != 0; }
    // 1000 divided by the value's step count (at least 2), else 1.
    int32_t GetStepInterval() const noexcept { return stepInterval; }
    // Recomputes the step interval from the bound value.
    void UpdateStepInterval();
    // The drag's start: anchor, start values, the drag flag, the capture and the begin gesture.
    void BeginDrag(YPoint point);
    // The pointer moved to point (control coordinates) during a drag; modifiers as the event's.
    void ContinueDrag(YPoint point, uint8_t modifiers);
    // The drag-end operation: clears the drag flag, releases the capture and runs the end
    // gesture; with restore the values go back to where the drag started. Skin controls add
    // their own virtual operations after this one.
    virtual void EndDrag(bool restore);

    // A Shift + left click or a double click: the text entry when allowed, else the value menu
    // when allowed.
    void OpenTextEntry();

    uint8_t skinFlags = 0;
    // The second skin flag byte: bit 0x01 is set by the knobs and value buttons made in code
    // and from definitions (kMadeAsStandardControl); skinned elements leave it clear.
    uint8_t secondSkinFlags = 0;
    static constexpr uint8_t kMadeAsStandardControl = 0x01;
    int32_t stepInterval = 1;
    // The element this one follows (its follower is the one that follows this one): plain
    // pointers between sibling elements, which are deleted together (each destructor unlinks its
    // partner).
    YControl* followed = nullptr;
    // Off for a value that takes only whole steps: a drag then rounds to the steps of the
    // parameter (when the bound value has none of its own).
    bool continuousDrag = true;
    // The pictures show a meter that falls from the top end: the span from 1 down by the value.
    bool meterDown = false;
    YParameter* parameter = nullptr;
    // The skin's display scale.
    double scaleX = 1.0;
    double scaleY = 1.0;

protected:
    // The step interval follows the newly bound value.
    void OnValueBound() override { UpdateStepInterval(); }

    // The normalised position the drag has reached, before quantising to steps.
    double dragPosition = 0.0;
    // The button that started the drag (YControlEvent::kLeftDown or kMiddleDown).
    int32_t dragButton = 0;
};

} // namespace corvale

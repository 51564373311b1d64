/*
 * Turns presses, moves, wheel turns and keys into edits of a bound value, for controls that are
 * dragged by distance rather than set to a position. HandleEvent is the way in: a press leads to
 * BeginDrag, moves to ContinueDrag, and a release, Esc, Backspace or a lost focus to EndDrag;
 * events not used here go on to YValueControl. The kDragging bit of skinFlags is the state they
 * share, and a drag's begin gesture stays open until EndDrag or the destructor closes it. Repaints
 * pass along the followers, and the destructor undoes the links on both sides.
 */
#include "gui/standard/buttons/YSkinValueControl.h"

#include "gui/windows/YControlEvent.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YParameter.h"
#include "plugin/properties/YProperty.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr int32_t kSkinKeyBackspace = 0x08;
constexpr int32_t kSkinKeyEscape = 0x1B;
constexpr int32_t kWheelNotch = 120;
// Fine units per wheel notch.
constexpr int32_t kWheelNotchSteps = 4;

// The help lines of the skinned value controls, in order.
constexpr const char* kSkinValueHelpLines[] = {
    "<control>Click and drag using the left mouse button</control> to change the value.",
    "<control>Right mouse button</control> shows a menu with additional options. Hold <control>ctrl/cmd</control> to "
    "select the default value.",
    "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
    "button</control> or using <control>left mouse button while holding Ctrl</control> modifies the value more "
    "precisely.",
    "<control>Home key</control> configures the minimal possible value, conversely <control>end key</control> setups "
    "the maximal one.",
    "<control>Esc or Backspace keys</control> restore the original value when either one is pressed during dragging.",
    "<control>Shift + left mouse button</control> or <control>double-click using left mouse button</control> lets you "
    "edit the value as text. You can use the virtual keyboard or type on your computer keyboard. In some cases this "
    "shows a menu with all possible values instead.",
    "<control>Alt + press then release</control> measures the time between the press and the release and applies it "
    "as time/frequency tap. Usable only for certain values of course.",
};

} // namespace

YSkinValueControl::YSkinValueControl(YControl* parent, const YString& name, YValueProperty* boundValue,
                                     bool ownsBoundValue)
    : YValueControl(parent, name, boundValue, ownsBoundValue)
{
    // While the base constructor runs, a virtual call to OnValueBound cannot reach this class's
    // override, so the interval of the value bound there is computed here.
    UpdateStepInterval();
}

YSkinValueControl::~YSkinValueControl()
{
    // A drag cut short by the control's end still ends its gesture, so that the host's gesture
    // does not stay open.
    if (IsDragging())
        RunGesture(kGestureEnd);
    // The followed element is a live sibling: each side unlinks the other when it goes first.
    if (auto* leader = dynamic_cast<YSkinFollowedElement*>(followed);
        leader != nullptr && leader->follower == this)
        leader->follower = nullptr;
    // The back link is cleared only while it still names this control; a follower that was linked
    // to another element since keeps its new link.
    if (follower != nullptr && follower->followed == this)
        follower->followed = nullptr;
}

void YSkinValueControl::Invalidate()
{
    YValueControl::Invalidate();
    // The call is virtual, so a follower passes the repaint on to its own follower in turn. The
    // links must not form a ring, or this would never return.
    if (follower != nullptr)
        follower->Invalidate();
}

void YSkinValueControl::UpdateStepInterval()
{
    const YValueProperty* bound = GetValue();
    const int32_t steps = bound != nullptr ? bound->GetStepCount() : 0;
    // Integer division with a floor of 1: 8 steps give 125, 3 give 333, and 2000 would give 0 but
    // are held at 1. No bound value counts as 0 steps and gives 1.
    stepInterval = steps >= 2 ? std::max(1, 1000 / steps) : 1;
}

// --- Dragging ------------------------------------------------------------------------------------

void YSkinValueControl::BeginDrag(YPoint point)
{
    const YValueProperty* bound = GetValue();
    // A second start during a drag changes nothing, so the anchor and the start values that
    // EndDrag may restore stay those of the first press.
    if (bound == nullptr || IsDragging())
        return;
    dragState.anchor = point;
    dragState.startValue = bound->GetNormalized();
    dragState.startUpperValue = GetMaxValue() != nullptr ? GetMaxValue()->GetNormalized() : 0.0;
    dragPosition = dragState.startValue;
    // The flag is set before the capture and the gesture event, so that code run by either already
    // finds IsDragging true.
    skinFlags = uint8_t(skinFlags | kDragging);
    CaptureMouse();
    RunGesture(kGestureBegin);
}

void YSkinValueControl::ContinueDrag(YPoint point, uint8_t modifiers)
{
    YValueProperty* bound = GetValue();
    if (!IsDragging() || bound == nullptr)
        return;
    const bool horizontal = (skinFlags & kHorizontalDrag) != 0;
    // Up and right increase.
    const int32_t pixels = horizontal ? point.x - dragState.anchor.x : dragState.anchor.y - point.y;
    // A move reported at the anchor itself, as after a successful warp, carries no travel and ends
    // here.
    if (pixels == 0)
        return;
    double scale = 1.0;
    if (YNativeWindowSystem* system = GetWindowSystem(); system != nullptr && window != nullptr)
        scale = system->GetScaleFactor(window);
    // The negated test also catches a NaN, which would otherwise spread through the division into
    // dragPosition.
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    double perPixel = kDragPerPixel;
    if ((skinFlags & kSlider) != 0)
        perPixel *= 0.5;
    // The factors multiply: a slider dragged with Ctrl moves 0.005 x 0.5 x 0.1 = 0.00025 per
    // pixel.
    if ((modifiers & YControlEvent::kControlKey) != 0 || dragButton == YControlEvent::kMiddleDown)
        perPixel *= 0.1;
    // At scale 1 a plain drag of 20 pixels up adds 0.1; at scale 2 it adds 0.05. The limit applies
    // to the stored position, so travel past an end is dropped and turning back takes effect at
    // once.
    dragPosition = std::clamp(dragPosition + perPixel * pixels / scale, 0.0, 1.0);
    double target = dragPosition;
    int32_t steps = bound->GetStepCount();
    // A value that takes only the whole steps of its parameter (a switch or a bank choice behind a
    // plain number) moves in those steps; the drag's own travel keeps the fraction between them.
    if (steps < 2 && !continuousDrag && parameter != nullptr)
        steps = parameter->GetStepCount();
    // The count is of positions, so there are steps - 1 gaps. With 5 steps, 0.37 x 4 = 1.48 rounds
    // to 1 and gives 0.25, while 0.38 x 4 = 1.52 rounds to 2 and gives 0.5. dragPosition itself is
    // not rounded, or small moves would never reach the next step.
    if (steps >= 2)
        target = std::round(dragPosition * (steps - 1)) / (steps - 1);
    // A move that leaves the value where it is (at an end, inside a step) tells nobody.
    if (target != bound->GetNormalized())
        SetNormalizedValue(target, false);
    // The pointer goes back to the press point, so that the next move counts from there; where
    // the window system cannot move it, the next move counts from where it is.
    const YPoint localAnchor{dragState.anchor.x - windowOrigin.x, dragState.anchor.y - windowOrigin.y};
    const YPoint localPoint{point.x - windowOrigin.x, point.y - windowOrigin.y};
    if (!(WarpCursor(localAnchor, localPoint, false) == localAnchor))
        dragState.anchor = point;
}

void YSkinValueControl::EndDrag(bool restore)
{
    // Makes the call harmless without a drag; the focus and hide events below rely on that.
    if (!IsDragging())
        return;
    // Cleared before the capture is released, so that an event raised by the release finds no drag
    // and cannot end it twice.
    skinFlags = uint8_t(skinFlags & ~kDragging);
    dragButton = 0;
    ReleaseMouseCapture();
    if (restore)
    {
        bool changed = false;
        if (YValueProperty* bound = GetValue())
            changed = bound->SetNormalized(dragState.startValue);
        // SetNormalized stands before the || so that the upper value is restored even when the
        // first one has already changed.
        if (YValueProperty* upper = GetMaxValue())
            changed = upper->SetNormalized(dragState.startUpperValue) || changed;
        // Reported before the end gesture, so that the restoring edit still belongs to the drag's
        // gesture.
        ValueEdited(changed);
    }
    RunGesture(kGestureEnd);
    Invalidate();
}

// --- Events --------------------------------------------------------------------------------------

int32_t YSkinValueControl::HandleEvent(YControlEvent& event)
{
    const uint8_t modifiers = event.modifiers;
    const bool alt = (modifiers & YControlEvent::kAltKey) != 0;
    const bool shift = (modifiers & YControlEvent::kShiftKey) != 0;
    const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    case YControlEvent::kMiddleDown:
        if (IsDragging())
            return 1;
        if (alt)
            break;
        // The press is only taken; the editor opens on the matching release, so no drag starts on
        // the way.
        if (event.kind == YControlEvent::kLeftDown && (shift || IsOnValueText(local)))
            return 1;
        if (GetValue() == nullptr)
            break;
        if (CanTakeFocus())
            SetFocus();
        BeginDrag(event.position);
        // Remembered so that only this button's release ends the drag, and so that a middle drag
        // stays fine throughout.
        dragButton = event.kind;
        return 1;
    case YControlEvent::kMouseMove:
        if (!IsDragging())
            break;
        ContinueDrag(event.position, modifiers);
        return 1;
    case YControlEvent::kLeftUp:
    case YControlEvent::kMiddleUp:
        if (IsDragging())
        {
            // Compares offsets from the left button's events, which needs the up kinds to be
            // spaced like the down kinds. The release of another button is taken without ending
            // the drag.
            if (event.kind - YControlEvent::kLeftUp == dragButton - YControlEvent::kLeftDown)
                EndDrag(false);
            return 1;
        }
        if (event.kind == YControlEvent::kLeftUp && !alt && (shift || IsOnValueText(local)))
        {
            OpenTextEntry();
            return 1;
        }
        break;
    case YControlEvent::kLeftDoubleClick:
        if (IsDragging())
            return 1;
        OpenTextEntry();
        return 1;
    case YControlEvent::kWheel:
    {
        if (event.wheel == 0 || GetValue() == nullptr)
            break;
        // A delta of 240 makes 2 notches, thus 8 fine steps. A delta of 30 divides to 0 and is
        // raised to one notch in its direction, so that small turns still act.
        int32_t notches = event.wheel / kWheelNotch;
        if (notches == 0)
            notches = event.wheel > 0 ? 1 : -1;
        RunGesture(kGestureBegin);
        StepValue(notches * kWheelNotchSteps, false);
        RunGesture(kGestureEnd);
        return 1;
    }
    case YControlEvent::kKeyDown:
        if (IsDragging())
        {
            if (event.key == kSkinKeyEscape || event.key == kSkinKeyBackspace)
                EndDrag(true);
            // Other keys wait for the drag to end.
            return 1;
        }
        break;
    case YControlEvent::kFocusLost:
    case YControlEvent::kWindowFocus:
    case YControlEvent::kHidden:
        // The value reached so far is kept, and the event still goes on to the base.
        EndDrag(false);
        break;
    default:
        break;
    }
    return YValueControl::HandleEvent(event);
}

void YSkinValueControl::OpenTextEntry()
{
    // Text entry wins when both are allowed; with neither flag the click has no effect.
    if ((valueFlags & kTextEntryAllowed) != 0)
        EnterValueAsText(false);
    else if ((valueFlags & kValueMenuAllowed) != 0)
        ShowValueMenu();
}

int32_t YSkinValueControl::GetCursor(YPoint point, void*& customCursor)
{
    customCursor = nullptr;
    // Tested before the text area: the pointer keeps jumping back to the anchor during a drag, so
    // it stays hidden wherever it is.
    if (IsDragging())
        return kCursorNone;
    if (IsOnValueText(YPoint{point.x - windowOrigin.x, point.y - windowOrigin.y}))
        return kCursorHand;
    return (skinFlags & kHorizontalDrag) != 0 ? kCursorHorizontal : kCursorVertical;
}

void YSkinValueControl::BuildHelp(YXMLNode& help)
{
    YValueControl::BuildHelp(help);
    for (const char* line : kSkinValueHelpLines)
        help.AddSubItem(YString(kLiteral, "controlitem").GetRef())->SetValue(YVariant(YString(line)));
}

} // namespace corvale

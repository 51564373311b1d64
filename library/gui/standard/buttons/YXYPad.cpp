/*
 * Turns pointer, wheel and key input into edits of two bound values and maps the values back to a
 * handle point. HandleEvent is the centre: a left press stores the anchor and start values and
 * opens a gesture, moves turn pointer travel into normalised changes, and EndDrag closes the
 * gesture. Wheel, key and reset edits open and close a gesture of their own. GetPadRect gives the
 * area for travel, handle and half tests alike, and the circle flag set by SetBankCount decides
 * whether points are clamped to the inscribed circle.
 */
#include "gui/standard/buttons/YXYPad.h"

#include "dsp/colors/YColor.h"
#include "gui/fonts/YFont.h"
#include "gui/look/YLook.h"
#include "gui/standard/YStandardHelp.h"
#include "gui/standard/buttons/YValueInput.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YProperty.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

namespace cf = control_flags;

// Pixels of pointer travel that move a value over its whole range, at least.
constexpr double kPadMinimumTravel = 200.0;
// With this factor 100 pixels of travel count as 20, a tenth of the range on a pad of up to 200
// pixels.
constexpr double kPadFineFactor = 0.2;
// Multiplied by the notch count before StepValue: two notches move by 8, and the sign gives the
// direction.
constexpr int32_t kPadNotchSteps = 4;

const char kPadHalfHint[] = "If the mouse cursor is in the lower/right half of the XY pad, only X value will be "
                            "edited. If it is in the upper/left half, only Y value will be edited.";

// The hint is joined on without a separator, so a line passed with withHalfHint must end in a
// space.
void AddPadHelpLine(YXMLNode& help, const char* line, bool withHalfHint)
{
    YString text(line);
    if (withHalfHint)
        text.Append(kPadHalfHint);
    AddHelpItem(help, text);
}

} // namespace

YXYPad::YXYPad(YControl* parent, const YString& name, const YString& xAxisName, YValueProperty* firstValue,
               const YString& yAxisName, YValueProperty* secondValue, uint32_t valueControlFlags,
               bool ownsSecondValue, int32_t bankCount)
    : YValueControl(parent, name, firstValue, false), xAxisName(xAxisName), yAxisName(yAxisName)
{
    valueFlags = valueControlFlags & ~uint32_t(kInterval);
    // The base control's maximum slot holds the second value, which is why GetMaxValue() means the
    // y value throughout the pad.
    SetMaxValue(secondValue, ownsSecondValue);
    UpdateText();
    controlType = kControlTypeDisplay;
    layoutPlacement = 0;
    SetFlag(cf::kLayoutSaveRatioX, true);
    SetFlag(cf::kLayoutSaveRatioY, true);
    dragState.anchor = YPoint{};
    SetBankCount(bankCount);
}

YXYPad::~YXYPad()
{
    // A drag cut short by the pad's end still closes its gesture for the host.
    if (gestureOpen)
        RunGesture(kGestureEnd);
}

void YXYPad::ResetPlacement()
{
    YValueControl::ResetPlacement();
    // A style or scale change renders the name again.
    yNameImage.Free();
}

void YXYPad::SetBankCount(int32_t n)
{
    // Paint fills stack arrays of kMaxBanks entries up to this count, so the clamp must stay: 300
    // becomes 256 and -1 becomes 0.
    n = std::clamp(n, 0, kMaxBanks);
    // The count is the size of bankColors, which is empty in a new pad, so a first count of 0
    // returns here and leaves the layout flags at their defaults.
    if (n == GetBankCount())
        return;
    layoutFlags = n != 4 ? uint8_t(layoutFlags | kCircle) : uint8_t(layoutFlags & ~kCircle);
    bankCaptions.resize(size_t(n));
    for (YSharedCaption& caption : bankCaptions)
    {
        // Captions that survive the resize keep their content; Edit() is called just for those
        // that hold nothing yet.
        if (caption.Get() == nullptr)
            caption.Edit();
    }
    // Colours are reset rather than extended, since each hue depends on the count: 4 banks get the
    // hues 0, 0.25, 0.5 and 0.75.
    bankColors.assign(size_t(n), 0xFF000000u);
    for (int32_t bank = 0; bank < n; ++bank)
        HSVToRGBFloat(bankColors[size_t(bank)], float(bank) / float(n), 0.5f, 0.5f);
    Invalidate();
}

void YXYPad::SetMode(int32_t n)
{
    SetBankCount(n);
    displayFlags = uint8_t((displayFlags & ~(kReadout | kReadoutNames | kAxisNames)) | kCornerCaptions);
    layoutFlags = uint8_t(layoutFlags & ~kAxes);
    // SetBankCount returns without invalidating when the count is unchanged, so the flag changes
    // above need their own repaint.
    Invalidate();
}

// --- Geometry ------------------------------------------------------------------------------------

int32_t YXYPad::ScaleValue(int32_t pixels)
{
    YLook* look = GetLook();
    return look != nullptr ? look->ScaleValue(pixels) : pixels;
}

YRect YXYPad::GetPadRect()
{
    YRect rect = clientRect;
    // Both flags are needed: names painted inside the pad take no room, and the outside flag alone
    // reserves none.
    if ((displayFlags & (kAxisNames | kAxisNamesOutside)) == (kAxisNames | kAxisNamesOutside))
    {
        int32_t fontHeight = 0;
        if (YLook* look = GetLook())
        {
            YFont* font = look->GetFont(GetFontIndex(), this, GetControlState());
            if (font != nullptr && font->GetFace() != nullptr)
                fontHeight = font->GetFace()->lineHeight;
        }
        // With a line height of 12 and a scaled pixel of 1, a y name takes 13 pixels off the left
        // and an x name 13 off the bottom. Without a look or font face just the one pixel is
        // reserved.
        const int32_t room = fontHeight + ScaleValue(1);
        if (!yAxisName.IsEmpty())
            rect.left += room;
        if (!xAxisName.IsEmpty())
            rect.bottom -= room;
    }
    return rect;
}

void YXYPad::ClampToCircle(double& x, double& y) noexcept
{
    // Works in coordinates from -1 to 1 around the centre, where the circle has radius 1. The
    // corner (1, 1) has length 1.414, is scaled to (0.707, 0.707) and comes back as about (0.854,
    // 0.854); points inside stay where they are.
    double qx = 2.0 * x - 1.0;
    double qy = 2.0 * y - 1.0;
    const double square = qx * qx + qy * qy;
    if (square > 1.0)
    {
        const double length = std::sqrt(square);
        qx /= length;
        qy /= length;
    }
    x = qx * 0.5 + 0.5;
    y = qy * 0.5 + 0.5;
}

YPointF YXYPad::GetHandlePosition()
{
    const YValueProperty* first = GetValue();
    const YValueProperty* second = GetMaxValue();
    if (first == nullptr || second == nullptr)
        return YPointF{-1.0, -1.0};
    double nx = first->GetNormalized();
    double ny = second->GetNormalized();
    // Screen y grows downwards, so the inverted layout flips the value: 0.25 becomes 0.75 and
    // lands at pixel 75 of a pad 100 high. Paint repeats this mapping for the handle it draws, so
    // the two must change together.
    if ((layoutFlags & kInvertY) != 0)
        ny = 1.0 - ny;
    if ((layoutFlags & kCircle) != 0)
        ClampToCircle(nx, ny);
    const YRect pad = GetPadRect();
    const int32_t width = pad.right - pad.left + 1;
    const int32_t height = pad.bottom - pad.top + 1;
    return YPointF{double(pad.left + int32_t(width * nx)), double(pad.top + int32_t(height * ny))};
}

bool YXYPad::IsInUpperLeftHalf(YPoint local)
{
    const YRect pad = GetPadRect();
    // Compares the distance from the top with the distance from the right edge. On a pad from 0 to
    // 99, (10, 20) gives 20 < 89 and is in the upper half; (80, 50) gives 50 < 19 and is not.
    // Equal distances count as the lower half.
    return (local.y - pad.top) < (pad.right - local.x);
}

// --- Events --------------------------------------------------------------------------------------

void YXYPad::EndDrag()
{
    // May be called with no drag running: clearing the flag then changes nothing, and the gesture
    // is closed just when one is open.
    displayFlags = uint8_t(displayFlags & ~kDragging);
    if (gestureOpen)
    {
        // Cleared before the callback, so that a nested EndDrag or the destructor cannot send a
        // second end.
        gestureOpen = false;
        RunGesture(kGestureEnd);
    }
}

void YXYPad::RestoreDragStart()
{
    // A drag without continuous movement counts from dragPosition, so without this reset the next
    // move would jump back to the abandoned travel. Both values must exist; HandleEvent checks
    // that before calling.
    dragPosition[0] = dragState.startValue;
    dragPosition[1] = dragState.startUpperValue;
    bool changed = GetValue()->SetNormalized(dragState.startValue);
    // The call stands left of the || so that the second value is restored even when the first one
    // reported a change.
    changed = GetMaxValue()->SetNormalized(dragState.startUpperValue) || changed;
    (void)changed;
    ExecuteOnChange();
    Actualise();
}

int32_t YXYPad::HandleEvent(YControlEvent& event)
{
    YValueProperty* first = GetValue();
    YValueProperty* second = GetMaxValue();
    if (first == nullptr || second == nullptr)
        return YStatic::HandleEvent(event);
    const bool ctrl = (event.modifiers & YControlEvent::kControlKey) != 0;
    const bool alt = (event.modifiers & YControlEvent::kAltKey) != 0;
    const bool shift = (event.modifiers & YControlEvent::kShiftKey) != 0;
    const bool textEntry = (valueFlags & kTextEntryAllowed) != 0;
    // Event positions are relative to the window; the half test and the drag anchor need control
    // coordinates.
    const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    // Frames a single edit with its own begin and end; a drag instead keeps one gesture open from
    // press to EndDrag.
    const auto framed = [this](auto&& edit) {
        RunGesture(kGestureBegin);
        edit();
        RunGesture(kGestureEnd);
    };

    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
        // Closes a drag that is still open, so that its gesture ends before a new one begins.
        EndDrag();
        // Starts no drag, so the matching release finds IsDragging() false and opens the text
        // entry.
        if (textEntry && shift)
            return 1;
        // EndDrag leaves the axis locks set, so the locks of the previous drag are dropped here.
        displayFlags = uint8_t((displayFlags | kDragging) & ~(kLockX | kLockY));
        dragState.anchor = local;
        dragState.startValue = first->GetNormalized();
        dragState.startUpperValue = second->GetNormalized();
        dragPosition[0] = dragState.startValue;
        dragPosition[1] = dragState.startUpperValue;
        // The upper left half edits the second value, hence x is locked there, and y in the other
        // half.
        if (alt)
            displayFlags = uint8_t(displayFlags | (IsInUpperLeftHalf(local) ? kLockX : kLockY));
        gestureOpen = true;
        RunGesture(kGestureBegin);
        return 1;

    case YControlEvent::kRightDown:
    case YControlEvent::kRightDoubleClick:
        return 1;

    case YControlEvent::kMouseMove:
    {
        if (!IsDragging())
            break;
        // Anchor minus pointer, so a move to the right is negative and is subtracted below. On a
        // pad 100 pixels wide, 50 pixels right give dx = -50 over the minimum of 200, and x rises
        // by 0.25, or by 0.05 with the fine factor.
        double dx = double(dragState.anchor.x - local.x);
        double dy = double(dragState.anchor.y - local.y);
        if (ctrl || HasFlag(cf::kMiddlePressed))
        {
            dx *= kPadFineFactor;
            dy *= kPadFineFactor;
        }
        const YRect pad = GetPadRect();
        const double width = std::max(kPadMinimumTravel, double(pad.right - pad.left + 1));
        const double height = std::max(kPadMinimumTravel, double(pad.bottom - pad.top + 1));
        double nx = continuousDrag ? first->GetNormalized() : dragPosition[0];
        double ny = continuousDrag ? second->GetNormalized() : dragPosition[1];
        if ((displayFlags & kLockX) == 0)
            nx -= dx / width;
        // dy is positive for an upward move: that raises the value in the inverted layout and
        // lowers it otherwise.
        if ((displayFlags & kLockY) == 0)
            ny += ((layoutFlags & kInvertY) != 0 ? dy : -dy) / height;
        if ((layoutFlags & kCircle) != 0)
            ClampToCircle(nx, ny);
        if (continuousDrag)
        {
            SetNormalizedValue(nx, false);
            SetNormalizedValue(ny, true);
        }
        else
        {
            // Travel beyond either end is not stored, so reversing the pointer takes effect at
            // once.
            dragPosition[0] = std::clamp(nx, 0.0, 1.0);
            dragPosition[1] = std::clamp(ny, 0.0, 1.0);
            const auto stepped = [this](double position, const YValueProperty& bound, int32_t axis) {
                // Five steps divide the range by 4: 0.3 gives 1.2, rounds to 1 and returns 0.25.
                // Counts below 2 skip the rounding, which also keeps the divisor from being 0.
                const int32_t steps = dragSteps[axis] >= 2 ? dragSteps[axis] : bound.GetStepCount();
                return steps >= 2 ? std::round(position * (steps - 1)) / (steps - 1) : position;
            };
            const double sx = stepped(dragPosition[0], *first, 0);
            const double sy = stepped(dragPosition[1], *second, 1);
            // A move inside a step tells nobody.
            if (sx != first->GetNormalized())
                SetNormalizedValue(sx, false);
            if (sy != second->GetNormalized())
                SetNormalizedValue(sy, true);
        }
        // Back to the anchor, so that the values can travel their whole range; where the pointer
        // stays (touch, "TabletMode", no native window) the next move counts from here.
        if (!(local == dragState.anchor))
            dragState.anchor = WarpCursor(dragState.anchor, local, event.touch > 0);
        return 1;
    }

    case YControlEvent::kLeftUp:
        // A release without the pressed flag is consumed but neither ends a drag nor opens the
        // text entry.
        if (HasFlag(cf::kLeftPressed))
        {
            if (IsDragging())
                EndDrag();
            else if (textEntry && shift)
                EnterValueAsText(IsInUpperLeftHalf(local));
        }
        return 1;

    case YControlEvent::kLeftDoubleClick:
        EndDrag();
        if (!textEntry)
            break;
        EnterValueAsText(IsInUpperLeftHalf(local));
        return 1;

    case YControlEvent::kRightUp:
        // Ends a running drag first, so that its gesture is closed before the reset opens another.
        EndDrag();
        if (ctrl)
        {
            framed([&] {
                // Alt narrows the reset to the value of the half under the pointer.
                if (alt)
                {
                    (IsInUpperLeftHalf(local) ? second : first)->ResetToDefault();
                }
                else
                {
                    first->ResetToDefault();
                    second->ResetToDefault();
                }
                ExecuteOnChange();
                Actualise();
            });
        }
        else
        {
            ExecuteOnChange();
            Actualise();
        }
        return 1;

    case YControlEvent::kWheel:
    {
        if (ctrl || alt || shift)
            break;
        const int32_t notches = WheelNotches(event.wheel);
        // No gesture is opened for zero notches, but the event still counts as handled.
        if (notches != 0)
        {
            const bool upper = IsInUpperLeftHalf(local);
            framed([&] { StepValue(kPadNotchSteps * notches, upper); });
        }
        return 1;
    }

    case YControlEvent::kFocusLost:
        // Ends the gesture without waiting for a button release; the event then goes on to
        // YStatic.
        EndDrag();
        break;

    case YControlEvent::kKeyDown:
    {
        const int32_t step = ctrl ? kFineArrowStep : kArrowStep;
        switch (event.key)
        {
        case virtual_keys::kBackspace:
        case virtual_keys::kEscape:
            // Without a drag there is nothing to restore: this leaves the inner switch, the break
            // below leaves the outer one, and YStatic gets the key.
            if (!IsDragging())
                break;
            // The drag stays open after the restore, and its gesture ends later through EndDrag.
            RestoreDragStart();
            return 1;
        case virtual_keys::kHome:
        case virtual_keys::kEnd:
        {
            // The half comes from the current mouse position, so where the pointer rests decides
            // which value the key sets.
            const bool upper = IsInUpperLeftHalf(GetMousePosition());
            const double target = event.key == virtual_keys::kHome ? 0.0 : 1.0;
            framed([&] { SetNormalizedValue(target, upper); });
            return 1;
        }
        case virtual_keys::kLeft:
            framed([&] { StepValue(-step, false); });
            return 1;
        case virtual_keys::kRight:
            framed([&] { StepValue(step, false); });
            return 1;
        case virtual_keys::kUp:
            framed([&] { StepValue(step, true); });
            return 1;
        case virtual_keys::kDown:
            framed([&] { StepValue(-step, true); });
            return 1;
        default:
            break;
        }
        break;
    }

    case YControlEvent::kKeyUp:
        // A restore key's release is consumed during a drag only, the same condition its press has
        // above.
        if ((IsValueRestoreKey(event.key) && IsDragging()) || IsValuePositionKey(event.key))
            return 1;
        break;

    default:
        break;
    }
    return YStatic::HandleEvent(event);
}

int32_t YXYPad::GetCursor(YPoint, void*& customCursor)
{
    customCursor = nullptr;
    // The hand announces that a click with Shift opens the text entry, so it depends on the same
    // flag as that click.
    if ((valueFlags & kTextEntryAllowed) != 0 && window != nullptr && window->HasFlag(cf::kNativeWindow) &&
        (GetKeyState() & YControlEvent::kShiftKey) != 0)
        return kCursorHand;
    // A drag returns the pointer to its anchor after each move where it can, so no cursor is shown
    // meanwhile.
    return IsDragging() ? kCursorNone : kCursorMove;
}

void YXYPad::BuildHelp(YXMLNode& help)
{
    YValueControl::BuildHelp(help);
    help.SetAttribute("control",
                      YVariant(YString(kLiteral, "XY pad lets you edit 2 values at once using the 2 dimensions of the screen.")));
    AddPadHelpLine(help, "<control>Click and drag using the left mouse button</control> to change the values.", false);
    AddPadHelpLine(help,
                   "<control>Hold Alt and click and drag using the left mouse button</control> to change only one of the "
                   "values. ",
                   true);
    AddPadHelpLine(help,
                   "<control>Hold Ctrl and click and drag using the left mouse button</control>, or use <control>arrow "
                   "keys</control> or <control>mouse wheel</control> to modify the values more precisely.",
                   false);
    AddPadHelpLine(help, "<control>Click using the right mouse button</control> the select the default values.", false);
    AddPadHelpLine(help,
                   "<control>Hold Alt and click using the right mouse button</control> the select the default value for "
                   "one of the coordinates. ",
                   true);
    AddPadHelpLine(help,
                   "<control>Home key</control> sets the minimal possible value, conversely <control>end key</control> "
                   "sets the maximal one. ",
                   true);
    AddPadHelpLine(help,
                   "<control>Esc or Backspace keys</control> restore the original value when either one is pressed "
                   "during dragging.",
                   false);
    // Tests the flag that HandleEvent tests, so the help mentions text entry just where it works.
    if ((valueFlags & kTextEntryAllowed) != 0)
        AddPadHelpLine(help,
                       "<control>Shift + left mouse button</control> or <control>double-click using left mouse "
                       "button</control> lets you edit the values as text. You can use the virtual keyboard or type on "
                       "your computer keyboard. ",
                       true);
}

} // namespace corvale

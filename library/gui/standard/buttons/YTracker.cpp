/*
 * Edits one value, or the two limits of an interval, by a pointer position on a horizontal track,
 * by fine relative drags, keys, wheel, text or timed taps. LayOutTracker gives painting, hit tests
 * and pointer edits the same geometry. HandleEvent sorts the presses: dragFlags records which kind
 * of drag runs, and moves and releases act by it. gestureOpen pairs the begin and end gestures; a
 * drag holds one open, while single edits go through Framed, which joins an open gesture or makes
 * its own. The values saved at a press are what Esc and Backspace bring back.
 */
#include "gui/standard/buttons/YTracker.h"

#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/windows/YControlEvent.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/standard/YStandardHelp.h"
#include "gui/standard/buttons/YValueInput.h"
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YProperty.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

namespace cf = control_flags;

// Fine units per wheel notch and per pixel of a fine drag.
constexpr int32_t kTrackerNotchSteps = 4;
constexpr double kTrackerFineStepsPerPixel = 4.0;

const char kTrackerDescription[] =
    "Slider is an alternative to knob control, which is used by dragging the handle horizontally. This way it is "
    "quicker to set the value roughly, but fine tuning is needed to get higher accuracy.";
const char kTrackerEscapeLine[] =
    "<control>Esc or Backspace keys</control> restore the original value when either one is pressed during dragging.";

void AddTrackerHelpLine(YXMLNode& help, const char* line) { AddHelpItem(help, YString(line)); }

// The value text and the track as the look lays them out over the tracker's client rectangle.
YTrackerParts LayOutTracker(YLook& look, YControl* tracker)
{
    YTrackerParts parts;
    parts.control = tracker;
    parts.client = tracker->clientRect;
    look.LayoutTracker(parts);
    return parts;
}

// The fraction of the track at an x coordinate, (x - start) / (end - start), not limited.
double TrackFraction(const YTrackerParts& parts, int32_t x)
{
    // With a track from 20 to 220, x = 70 gives 0.25 and x = 10 gives -0.05. A track without
    // length gives 0 instead of a division by zero.
    const int32_t length = parts.trackEnd - parts.trackStart;
    return length > 0 ? double(x - parts.trackStart) / double(length) : 0.0;
}

} // namespace

YTracker::YTracker(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue,
                   YValueProperty* upperValue, bool ownsUpperValue)
    : YValueControl(parent, name, boundValue, ownsBoundValue)
{
    SetMaxValue(upperValue, ownsUpperValue);
    UpdateText();
    controlType = kControlTypeTracker;
    // No share of spare height: the tracker stretches only sideways.
    layoutRatio.y = 0;
    styleIndexes[0] = 45;
    styleIndexes[1] = 49;
}

YTracker::~YTracker()
{
    // A drag cut short by the control's end still closes its gesture for the host.
    if (gestureOpen)
        RunGesture(kGestureEnd);
}

YControl* YTracker::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* tracker = new YTracker(owner, YString(), nullptr, false, nullptr, false);
    tracker->LoadDefinition(element);
    // The constructor built the text with no value bound, so it is built again once the definition
    // is loaded.
    tracker->UpdateText();
    return tracker;
}

// --- Gestures and values ---------------------------------------------------------------------------

void YTracker::BeginDragGesture()
{
    if (gestureOpen)
        return;
    // Set before the event runs, so that a nested call from its handlers finds the gesture open
    // and sends no second begin.
    gestureOpen = true;
    RunGesture(kGestureBegin);
}

void YTracker::EndDragGesture()
{
    if (!gestureOpen)
        return;
    // Cleared first for the same reason: a nested call cannot send a second end.
    gestureOpen = false;
    RunGesture(kGestureEnd);
}

template <typename Edit>
void YTracker::Framed(Edit&& edit)
{
    // During a drag the edit becomes part of the drag's gesture; Home pressed in mid-drag, for
    // example, sends no begin or end of its own.
    if (gestureOpen)
    {
        edit();
        return;
    }
    RunGesture(kGestureBegin);
    edit();
    RunGesture(kGestureEnd);
}

void YTracker::SaveValues()
{
    // A value that is not bound leaves its saved number as it was.
    if (const YValueProperty* first = GetValue())
        savedValue = first->GetNormalized();
    if (const YValueProperty* upper = GetMaxValue())
        savedUpperValue = upper->GetNormalized();
}

void YTracker::ClearFine()
{
    dragFlags = uint8_t(dragFlags & ~kFineDrag);
    // An absolute drag may still be running when the fine one stops; the gesture then stays open
    // for it, and closes here only when IsDragging reports no drag at all.
    if (!IsDragging())
        EndDragGesture();
}

void YTracker::Paint(YDrawer& drawer)
{
    YLook* look = GetLook();
    YTrackerParts parts;
    if (look != nullptr)
        parts = LayOutTracker(*look, this);
    const YRect& text = parts.valueText;
    const YValueProperty* first = GetValue();
    // Without a look the layout is never run and parts keeps its defaults. With no text area or no
    // value there is nothing to draw a bar for, and the base paints instead.
    if (text.IsEmpty() || first == nullptr)
    {
        YValueControl::Paint(drawer);
        return;
    }
    // The bar over the track, which ends where the track's fraction is 1.
    const int32_t left = clientRect.left;
    // Finds the track's length by probing the fraction 1000 pixels in: for a client rectangle and
    // track that start at 0 and a track end of 250, the fraction is 4 and 1000 / 4 gives back 250.
    const double span = std::max(TrackFraction(parts, left + 1000), 1e-9);
    const double trackLength = 1000.0 / span;
    const YValueProperty* upper = GetMaxValue();
    // An interval's bar runs between its two values, a single value's from its origin. With origin
    // 0.5 and value 0.3 the bar covers 0.3 to 0.5, as the ends are put in order below.
    const double from = upper != nullptr ? first->GetNormalized() : first->GetOriginNormalized();
    const double to = upper != nullptr ? upper->GetNormalized() : first->GetNormalized();
    const auto column = [&](double position) {
        // Written so that a NaN fails the comparison and counts as 0.
        const double limited = position > 0.0 ? std::min(position, 1.0) : 0.0;
        return left + int32_t(std::lround(limited * trackLength));
    };
    const int32_t start = column(std::min(from, to));
    const int32_t end = column(std::max(from, to));
    // Ends that fall on the same column, such as a value at its origin, draw no bar.
    if (end > start)
    {
        uint32_t color = 0;
        look->ComputeValueColor(color, this, valueBarColorize, valueBarAlpha);
        drawer.FillRectangle(YRect{start, clientRect.top, end - 1, clientRect.bottom}, color, 1);
    }
    // Drawn last, so that the text lies over the bar.
    valueCaption.Draw(drawer, text);
}

bool YTracker::IsOnValueText(YPoint point)
{
    YLook* look = GetLook();
    if (look == nullptr)
        return false;
    // Laid out anew for each test, so that the area follows the current client rectangle. All four
    // edges belong to it.
    const YRect text = LayOutTracker(*look, this).valueText;
    return point.x >= text.left && point.x <= text.right && point.y >= text.top && point.y <= text.bottom;
}

void YTracker::SetFromPoint(YPoint local, bool upper)
{
    // Without a look the track is the client rectangle.
    YTrackerParts parts;
    parts.trackStart = clientRect.left;
    parts.trackEnd = clientRect.right;
    if (YLook* look = GetLook())
        parts = LayOutTracker(*look, this);
    // The fraction is passed on unlimited: below 0 with the pointer left of the track, above 1 to
    // the right of it.
    SetNormalizedValue(TrackFraction(parts, local.x), upper);
}

void YTracker::ContinueFineDrag(const YControlEvent& event, YPoint local)
{
    double scale = 1.0;
    if (YNativeWindowSystem* system = GetWindowSystem(); system != nullptr && window != nullptr)
        scale = system->GetScaleFactor(window);
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    // Up is positive: 3 pixels up make 12 steps at scale 1 and 8 at scale 1.5.
    const double steps = kTrackerFineStepsPerPixel * double(referencePoint.y - local.y) / scale;
    const int32_t n = int32_t(std::lround(steps));
    // Read at every move, so pressing or releasing Alt in mid-drag switches between the two limits
    // of an interval.
    const bool upper = (event.modifiers & YControlEvent::kAltKey) != 0 && IsInterval();
    if (n != 0)
        StepValue(n, upper);
    // Back to the reference point, so that the drag never runs out of screen; where the pointer
    // stays (touch, "TabletMode", no native window, a refused warp) the next move counts from
    // here.
    if (!(local == referencePoint))
        referencePoint = WarpCursor(referencePoint, local, event.touch > 0);
}

// --- Events --------------------------------------------------------------------------------------

int32_t YTracker::HandleEvent(YControlEvent& event)
{
    if (GetValue() == nullptr)
        return YStatic::HandleEvent(event);
    // Other modifier bits are masked out, so that the tests for Alt alone and for no key at all
    // compare exactly.
    const uint8_t keys = uint8_t(event.modifiers & (YControlEvent::kControlKey | YControlEvent::kAltKey |
                                                    YControlEvent::kShiftKey));
    const bool ctrl = (keys & YControlEvent::kControlKey) != 0;
    const bool alt = (keys & YControlEvent::kAltKey) != 0;
    const bool shift = (keys & YControlEvent::kShiftKey) != 0;
    const bool altAlone = keys == YControlEvent::kAltKey;
    const bool textEntry = (valueFlags & kTextEntryAllowed) != 0;
    const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    // With Shift the whole tracker counts as text. Being a lambda, it runs the layout only in the
    // branches that ask.
    const auto onText = [&] { return shift || IsOnValueText(local); };

    switch (event.kind)
    {
    case YControlEvent::kLeftDoubleClick:
        // With Alt, or where text entry is off, a double click falls through and acts as another
        // press.
        if (!alt && textEntry)
        {
            ClearFine();
            EnterValueAsText(false);
            return 1;
        }
        [[fallthrough]];
    case YControlEvent::kLeftDown:
        // Ends a fine drag left from before and closes its gesture, so that the new press starts
        // with its own.
        ClearFine();
        if (alt)
        {
            // Nothing is edited yet and no gesture is opened; the release applies the tap.
            StartTap();
            return 1;
        }
        // Must come before SetFromPoint, which changes the value at the press itself; saved later,
        // the value to go back to would be lost.
        SaveValues();
        if (ctrl)
        {
            // A Ctrl press leaves the value alone; only the moves after it, measured from
            // referencePoint, change it.
            dragFlags = uint8_t(dragFlags | kFineDrag);
            referencePoint = local;
            BeginDragGesture();
            return 1;
        }
        // The release opens the editor. Starting a drag here would move the value to where the
        // text was clicked.
        if (textEntry && onText())
            return 1;
        dragFlags = uint8_t(dragFlags | kAbsoluteDrag);
        upperDrag = false;
        BeginDragGesture();
        // The value jumps to the pointer at once, inside the gesture just opened.
        SetFromPoint(local, false);
        return 1;

    case YControlEvent::kLeftUp:
        // A release whose press was not made on this control is left to the base.
        if (!HasFlag(cf::kLeftPressed))
            break;
        if ((dragFlags & kAbsoluteDrag) != 0)
        {
            dragFlags = 0;
            EndDragGesture();
        }
        else if ((dragFlags & kFineDrag) == 0 && textEntry && onText())
        {
            // Reached only when no drag was running, so a drag that happens to end over the text
            // does not open the editor.
            EnterValueAsText(false);
        }
        else if (alt && IsTapPending())
        {
            // The tap's press opened no gesture, so the edit is framed here.
            Framed([&] { ApplyTap(false); });
        }
        ClearFine();
        return 1;

    case YControlEvent::kRightDoubleClick:
        if (!altAlone && textEntry && IsInterval())
        {
            ClearFine();
            EnterValueAsText(true);
            return 1;
        }
        [[fallthrough]];
    case YControlEvent::kRightDown:
        ClearFine();
        SaveValues();
        if (altAlone)
        {
            // A single value has no upper limit to tap: the press is taken and does nothing.
            if (IsInterval())
                StartTap();
            return 1;
        }
        if (textEntry && onText())
            return 1;
        if (IsInterval())
        {
            dragFlags = uint8_t(dragFlags | kAbsoluteDrag);
            // Tells Esc and Backspace which limit this drag moves.
            upperDrag = true;
            BeginDragGesture();
            SetFromPoint(local, true);
            return 1;
        }
        // With no upper limit to drag, the right button is free for this; the event goes along,
        // and its modifiers with it.
        ResetToDefault(event);
        return 1;

    case YControlEvent::kRightUp:
        // For a single value the right press did its work already, so the release goes to the
        // base.
        if (!HasFlag(cf::kRightPressed) || !IsInterval())
            break;
        dragFlags = uint8_t(dragFlags & ~kFineDrag);
        if ((dragFlags & kAbsoluteDrag) != 0)
        {
            dragFlags = 0;
            EndDragGesture();
        }
        else
        {
            if (altAlone && IsTapPending())
                Framed([&] { ApplyTap(true); });
            else if (!altAlone && textEntry && onText())
                EnterValueAsText(true);
            ClearFine();
        }
        return 1;

    case YControlEvent::kMiddleDown:
        // A fine drag starts from where the press found the values, so Esc returns there.
        SaveValues();
        dragFlags = uint8_t(dragFlags | kFineDrag);
        referencePoint = local;
        BeginDragGesture();
        return 1;
    case YControlEvent::kMiddleUp:
        ClearFine();
        return 1;

    case YControlEvent::kMouseMove:
        // Tested before the absolute drag: a middle press during one adds kFineDrag to it, and
        // moves are fine until that button is released.
        if ((dragFlags & kFineDrag) != 0)
        {
            ContinueFineDrag(event, local);
            return 1;
        }
        if ((dragFlags & kAbsoluteDrag) != 0)
        {
            // The button held decides the limit; with both held, the left one wins.
            if (HasFlag(cf::kLeftPressed))
                SetFromPoint(local, false);
            else if (HasFlag(cf::kRightPressed) && IsInterval())
                SetFromPoint(local, true);
            return 1;
        }
        break;

    case YControlEvent::kWheel:
    {
        // The wheel acts only without Ctrl, Alt and Shift; with one of them it is left to the
        // base.
        if (keys != 0)
            break;
        const int32_t notches = WheelNotches(event.wheel);
        // Two notches make 8 fine steps, applied as one gesture.
        if (notches != 0)
            Framed([&] { StepValue(kTrackerNotchSteps * notches, false); });
        return 1;
    }

    case YControlEvent::kKeyDown:
    {
        const bool upper = alt && IsInterval();
        const int32_t step = ctrl ? kFineArrowStep : kArrowStep;
        switch (event.key)
        {
        case virtual_keys::kBackspace:
        case virtual_keys::kEscape:
        {
            // Outside a drag there is nothing to restore, and the key goes on to the base.
            if (!IsDragging())
                break;
            // The value being dragged goes back: the upper one during a right-button drag or
            // with Alt, else the value; the other keeps where the drag left it.
            const bool restoreUpper = IsInterval() && (alt || ((dragFlags & kAbsoluteDrag) != 0 && upperDrag));
            // Needs no frame, as the drag's gesture is open. The drag is not ended: it runs on
            // until the release, and a further move edits the value again.
            SetNormalizedValue(restoreUpper ? savedUpperValue : savedValue, restoreUpper);
            return 1;
        }
        case virtual_keys::kHome:
            Framed([&] { SetNormalizedValue(0.0, upper); });
            return 1;
        case virtual_keys::kEnd:
            Framed([&] { SetNormalizedValue(1.0, upper); });
            return 1;
        case virtual_keys::kLeft:
        case virtual_keys::kDown:
            // Each press, repeats included, is a gesture of its own unless a drag has one open.
            Framed([&] { StepValue(-step, upper); });
            return 1;
        case virtual_keys::kUp:
        case virtual_keys::kRight:
            Framed([&] { StepValue(step, upper); });
            return 1;
        default:
            break;
        }
        break;
    }

    case YControlEvent::kKeyUp:
        // Keeps the release of a position key from the base, and that of a restore key while a
        // fine drag runs.
        if ((IsValueRestoreKey(event.key) && (dragFlags & kFineDrag) != 0) || IsValuePositionKey(event.key))
            return 1;
        break;

    default:
        break;
    }
    // Names YStatic directly, so that none of YValueControl's event handling takes part.
    return YStatic::HandleEvent(event);
}

int32_t YTracker::GetCursor(YPoint point, void*& customCursor)
{
    customCursor = nullptr;
    const YPoint local{point.x - windowOrigin.x, point.y - windowOrigin.y};
    // Comes before the drag cursors, so holding Shift shows the hand even in mid-drag. The key
    // state is asked for because no event is at hand here.
    if ((valueFlags & kTextEntryAllowed) != 0 &&
        ((GetKeyState() & YControlEvent::kShiftKey) != 0 || IsOnValueText(local)))
        return kCursorHand;
    // The pointer is warped back after each fine move, so it is hidden instead of being seen to
    // jump.
    if ((dragFlags & kFineDrag) != 0)
        return kCursorNone;
    if ((dragFlags & kAbsoluteDrag) != 0)
        return kCursorArrow;
    return YStatic::GetCursor(point, customCursor);
}

void YTracker::BuildHelp(YXMLNode& help)
{
    YValueControl::BuildHelp(help);
    const bool textEntry = (valueFlags & kTextEntryAllowed) != 0;
    if (IsInterval())
    {
        SetHelpDescription(help, "Interval tracker", kTrackerDescription);
        AddTrackerHelpLine(help, "<control>Click and drag using the left mouse button</control> to change the "
                                         "bottom limit.");
        // The editing lines appear under the same flag that HandleEvent tests, so the help does
        // not promise an editor that will not open.
        if (textEntry)
            AddTrackerHelpLine(help, "<control>Shift + left mouse button or double-click</control> lets you "
                                             "edit the bottom value as text. You can use the virtual keyboard or type "
                                             "on your computer keyboard.");
        AddTrackerHelpLine(help, "<control>Click and drag using the right mouse button</control> to change "
                                         "the top limit.");
        if (textEntry)
            AddTrackerHelpLine(help, "<control>Shift + right mouse button or double-click</control> lets you "
                                             "edit the top value as text. You can use the virtual keyboard or type on "
                                             "your computer keyboard.");
        AddTrackerHelpLine(help, "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
                             "<control>middle mouse button</control> or using <control>left mouse button while holding "
                             "Ctrl</control> modifies the bottom limit more precisely.");
        AddTrackerHelpLine(help, kTrackerEscapeLine);
        AddTrackerHelpLine(help, "<control>Home key</control> configures the minimal possible value, "
                                         "conversely <control>End key</control> sets the maximal one to the bottom "
                                         "limit. Hold <control>Alt key</control> to apply remarked tasks to the top "
                                         "limit.");
        AddTrackerHelpLine(help, "<control>Alt + press then release</control> measures the time between the press and the "
                             "release and applies it as time/frequency tap. Usable only for certain values of course.");
        // The lines below describe one value and a right-button menu, while an interval uses that
        // button for its top limit.
        return;
    }
    SetHelpDescription(help, "Tracker", kTrackerDescription);
    AddTrackerHelpLine(help, "<control>Click and drag using the left mouse button</control> to change the "
                                     "value.");
    AddTrackerHelpLine(help, "<control>Right mouse button</control> shows a menu with additional options. Hold "
                                     "<control>ctrl/cmd</control> to select the default value.");
    AddTrackerHelpLine(help, "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
                             "<control>middle mouse button</control> or using <control>left mouse button while holding "
                             "Ctrl</control> modifies the value more precisely.");
    AddTrackerHelpLine(help, "<control>Home key</control> configures the minimal possible value, conversely "
                                     "<control>end key</control> setups the maximal one.");
    AddTrackerHelpLine(help, kTrackerEscapeLine);
    if (textEntry)
        AddTrackerHelpLine(help, "<control>Shift + left mouse button or double-click</control> lets you edit "
                                         "the value as text. You can use the virtual keyboard or type on your "
                                         "computer keyboard.");
    AddTrackerHelpLine(help, "<control>Alt + press then release</control> measures the time between the press and the "
                             "release and applies it as a time/frequency tap. Usable only for certain values of course.");
}

} // namespace corvale

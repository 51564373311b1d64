/*
 * Turns pointer events into value changes and right-button actions for graphs, keeping the button
 * state separately for each pointer. A bar event first picks its pointer's state, then either sets
 * the bar under the pointer, moves one locked bar in fine steps while Control is held, or goes on
 * to the shared button handling. Values and actions travel through the callbacks in the bar
 * description, so no graph data is stored here. The remaining routines choose the drag cursor,
 * decide whether a right click means reset, and run the modal reset menu.
 */
#include "gui/graphs/YGraphPointerInput.h"

#include "gui/controls/YListItem.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/windows/YControlEvent.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvale
{

namespace
{
// The style's standard icons "reset" and "help".
constexpr int32_t kResetIcon = 116;
constexpr int32_t kHelpIcon = 30;
constexpr int32_t kCursorDrag = 6;
constexpr int32_t kCursorFine = 13;
// Share of the whole range per pixel, so a fine drag needs 1000 pixels to cross it.
constexpr double kFineStepPerPixel = 0.001;
} // namespace

YGraphPointerState* SelectGraphPointer(YGraphPointerState (&states)[kGraphPointerCount], int32_t kind,
                                       int32_t pointer) noexcept
{
    // Losing the focus clears every pointer, because the releases of held buttons may never
    // arrive. Null then tells the caller that there is nothing more to handle, as it does for a
    // pointer number out of range.
    if (kind == YControlEvent::kFocusLost)
    {
        for (YGraphPointerState& each : states)
            each = YGraphPointerState{};
        return nullptr;
    }
    return pointer >= 0 && pointer < kGraphPointerCount ? &states[pointer] : nullptr;
}

// Answers 1 for a handled event, 0 for a release or double click whose press was not recorded
// here, and -1 for kinds it does not deal with, left presses among them.
int32_t HandleGraphButtonEvent(YGraphPointerState& state, int32_t kind, const std::function<void()>& rightAction)
{
    switch (kind)
    {
    case YControlEvent::kRightDown:
        state.right = true;
        rightAction();
        return 1;
    case YControlEvent::kRightDoubleClick:
        if (!state.right)
            return 0;
        rightAction();
        return 1;
    case YControlEvent::kLeftUp:
        if (!state.left)
            return 0;
        state.left = false;
        return 1;
    case YControlEvent::kRightUp:
        if (!state.right)
            return 0;
        state.right = false;
        return 1;
    default:
        return -1;
    }
}

double FineGraphValue(double value, int32_t pixels, double minimum, double maximum) noexcept
{
    // For a value of 0.5 in the range 0 to 2, 10 pixels give 0.5 + 10 * 0.001 * 2 = 0.52. The
    // minimum must not exceed the maximum, as std::clamp requires.
    return std::clamp(value + double(pixels) * kFineStepPerPixel * (maximum - minimum), minimum, maximum);
}

int32_t HandleGraphBarEvent(YGraphPointerState (&states)[kGraphPointerCount], YPoint& lastPoint, YGraphEditor& owner,
                            const YControlEvent& event, const YGraphBarDrag& bars)
{
    YGraphPointerState* const selected = SelectGraphPointer(states, event.kind, event.touch);
    if (selected == nullptr)
        return 0;
    YGraphPointerState& state = *selected;
    const YPoint point = event.position;
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
        state.left = true;
        // A new press forgets the bar of the previous fine drag. Falling through to the move case
        // lets a plain click set a value at once.
        state.locked = -1;
        lastPoint = point;
        [[fallthrough]];
    case YControlEvent::kMouseMove:
    {
        if (!state.left)
        {
            if (!state.right)
                return 0;
            // Moving with the right button held repeats the action at each new point, so it can
            // sweep over several bars.
            bars.rightAction(point, event.modifiers);
            return 1;
        }
        const bool fine = (event.modifiers & YControlEvent::kControlKey) != 0;
        int32_t bar = -1;
        if (fine)
        {
            // The first bar hit stays locked until the next left press, so sideways movement
            // cannot reach a neighbour. Without Control the bar is looked up at each move, and one
            // drag can draw across many.
            if (state.locked < 0)
                state.locked = bars.barAt(point);
            bar = state.locked;
        }
        else
            bar = bars.barAt(point);
        // Off the bars the event still counts as handled, since the drag goes on.
        if (bar < 0 || bar >= bars.barCount)
            return 1;
        const double range = bars.maximum - bars.minimum;
        double value = 0.0;
        if (fine)
        {
            // The order of the subtraction makes upward movement positive when bars stand along x,
            // because pixel rows grow downwards.
            const int32_t d = bars.barsAlongX ? lastPoint.y - point.y : point.x - lastPoint.x;
            if (d == 0)
                return 1;
            value = FineGraphValue(bars.valueOf(bar), d, bars.minimum, bars.maximum);
            // The next step is measured from the point WarpCursor returns, so lastPoint must take
            // it over.
            if (point != lastPoint)
                lastPoint = owner.WarpCursor(lastPoint, point, event.touch != 0);
        }
        else
        {
            const double t =
                bars.barsAlongX ? bars.mapping.ToValueY(double(point.y)) : bars.mapping.ToValueX(double(point.x));
            value = std::clamp(bars.minimum + t * range, bars.minimum, bars.maximum);
            // Snaps to evenly spaced levels. With 5 levels from 0 to 1, a value of 0.3 is level
            // 1.2 and becomes 0.25. A half such as 2.5 goes to 3 with round, but to 2 with
            // nearbyint in the default rounding mode.
            if (bars.levels > 1)
            {
                const double level = (value - bars.minimum) * double(bars.levels - 1) / range;
                value = (bars.halvesToEven ? std::nearbyint(level) : std::round(level)) * range /
                            double(bars.levels - 1) +
                        bars.minimum;
            }
        }
        bars.setValue(bar, value);
        return 1;
    }
    default:
    {
        const int32_t handled =
            HandleGraphButtonEvent(state, event.kind, [&] { bars.rightAction(point, event.modifiers); });
        // Both 0 and -1 are reported as not handled.
        return handled > 0 ? 1 : 0;
    }
    }
}

int32_t GetGraphPointerCursor(const YGraphPointerState& mouse, YGraphEditor& editor)
{
    if (!mouse.left && !mouse.right)
        return -1;
    return (editor.GetKeyState() & YControlEvent::kControlKey) != 0 ? kCursorFine : kCursorDrag;
}

std::atomic<bool>& RightButtonResetSwapped() noexcept
{
    static std::atomic<bool> swapped{false};
    return swapped;
}

bool IsRightButtonReset(uint8_t modifiers) noexcept
{
    const uint8_t keys = uint8_t(modifiers & (YControlEvent::kControlKey | YControlEvent::kAltKey |
                                              YControlEvent::kShiftKey));
    const bool onlyControl = keys == YControlEvent::kControlKey;
    // The inequality acts as an exclusive or: normally Control alone means reset, and when swapped
    // everything except Control alone does. Control with Shift does not count as Control alone.
    // Relaxed order suffices for a single flag that guards no other data.
    return onlyControl != RightButtonResetSwapped().load(std::memory_order_relaxed);
}

int32_t RunGraphResetMenu(YGraphEditor& editor, YPoint point)
{
    auto menu = std::make_unique<YPopupMenu>(&editor, YString("GraphValueMenu"));
    YOwnedItemList& entries = menu->GetMenuItems();
    entries.Add(new YListItem(YString("Default value"), YString("Resets the parameter to its default value."),
                              kResetIcon, graph_reset_menu::kDefaultValue));
    if (!editor.help.IsEmpty())
        entries.Add(new YListItem(YString("Help"), YString("Displays information about the parameter."), kHelpIcon,
                                  graph_reset_menu::kHelp));
    menu->Actualise();
    const YPoint at{point.x + editor.windowOrigin.x, point.y + editor.windowOrigin.y};
    if (menu->ShowModal(at) != 1)
        return graph_reset_menu::kNone;
    // Read before the menu is destroyed, which in turn happens before the help opens.
    const int32_t chosen = menu->chosenValue;
    menu.reset();
    if (chosen == graph_reset_menu::kHelp)
        editor.ShowHelpFor(&editor);
    return chosen == graph_reset_menu::kDefaultValue || chosen == graph_reset_menu::kHelp ? chosen
                                                                                          : graph_reset_menu::kNone;
}

} // namespace corvale

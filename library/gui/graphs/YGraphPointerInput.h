#pragma once

#include "gui/YBitmap.h"
#include "gui/graphs/YGraphMapping.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace corvale
{

class YGraphEditor;
struct YControlEvent;

// The pointer handling shared by the graph items whose values the user draws (harmonics, steps).

// The buttons one pointer holds over such an item and the value it locked for a fine edit.
struct YGraphPointerState
{
    bool left = false;
    bool right = false;
    int32_t locked = -1;
};

// The pointers with a state record: the mouse (0) and touch points 1 to 15.
inline constexpr int32_t kGraphPointerCount = 16;

// The state record of an event's pointer. A focus loss clears every record and, like an event of
// a pointer without a record (mends events of touch points past the sixteenth), gives null: the
// item does not handle it.
YGraphPointerState* SelectGraphPointer(YGraphPointerState (&states)[kGraphPointerCount], int32_t kind,
                                       int32_t pointer) noexcept;

// The right press (marks the button, then the action), the right double click (the action while
// the button is held) and the two releases (handled only after a matching press). Answers 1 when
// handled, 0 when not, -1 for every other kind of event.
int32_t HandleGraphButtonEvent(YGraphPointerState& state, int32_t kind, const std::function<void()>& rightAction);
// The value moved by 0.001 of the range per pixel, held to the range.
double FineGraphValue(double value, int32_t pixels, double minimum, double maximum) noexcept;
// 13 (fine, Ctrl held) or 6 while the mouse holds a button, else -1 (the editor decides).
int32_t GetGraphPointerCursor(const YGraphPointerState& mouse, YGraphEditor& editor);

// A graph item of bars whose values the user draws (harmonics, steps) as the shared drag sees
// it: the axis and count of its bars, its value range and levels, its mapping, and what looking
// up and editing a bar does. Built by the item for the event it handles.
struct YGraphBarDrag
{
    // Bars side by side along x with values upwards; clear: bars downwards, values to the right.
    bool barsAlongX = true;
    int32_t barCount = 0;
    double minimum = 0.0;
    double maximum = 1.0;
    // More than 1: a drawn value snaps to that many levels across the range, a value halfway
    // between two going to the upper one, or with halvesToEven to the even one.
    int32_t levels = 1;
    bool halvesToEven = false;
    const YGraphMapping& mapping;
    // The bar under a point, -1 off the bars.
    std::function<int32_t(YPoint)> barAt;
    std::function<double(int32_t)> valueOf;
    std::function<void(int32_t, double)> setValue;
    // The right button's action at a point, with the event's modifier keys.
    std::function<void(YPoint, uint8_t)> rightAction;
};

// The pointer events of a bar item: a left press or drag sets the bar under the pointer to the
// value there; with Ctrl held it locks the first bar it meets and moves that bar's value by 0.001
// of the range per pixel along the value axis, the pointer put back; a drag with only the right
// button held repeats the right action; the right press, double click and the releases go
// through HandleGraphButtonEvent. lastPoint is the item's record of the previous drag position.
// Answers 1 when handled, 0 when not.
int32_t HandleGraphBarEvent(YGraphPointerState (&states)[kGraphPointerCount], YPoint& lastPoint, YGraphEditor& owner,
                            const YControlEvent& event, const YGraphBarDrag& bars);

// The right button on an editable value of a graph item: a click with only Ctrl held resets the
// value at once, any other opens the value's menu; the process-wide swap flag turns the two round.
namespace graph_reset_menu
{
// Answers of RunGraphResetMenu.
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kDefaultValue = 1;
inline constexpr int32_t kHelp = 2;
} // namespace graph_reset_menu

// Swaps the right button's reset and menu (a user option; off by default). Any thread reads it.
std::atomic<bool>& RightButtonResetSwapped() noexcept;

// Whether a right click with these modifiers resets the value without a menu: "only Ctrl held"
// differs from the swap flag.
bool IsRightButtonReset(uint8_t modifiers) noexcept;

// Shows the value menu modally at a point of the editor: "Default value", and "Help" when the
// editor has a help text. Answers the chosen entry (graph_reset_menu), kNone when cancelled;
// kHelp has already opened the editor's help.
int32_t RunGraphResetMenu(YGraphEditor& editor, YPoint point);

} // namespace corvale

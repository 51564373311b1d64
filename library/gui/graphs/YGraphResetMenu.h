#pragma once

#include "gui/YBitmap.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YGraphEditor;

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

/*
 * Decides whether a right click on a graph value resets it at once, and runs the modal menu
 * otherwise. The click test combines the modifier keys with one process-wide flag, which is read
 * afresh at each call. The menu only answers which entry was picked: the reset itself is left to
 * the caller, while the help is opened here.
 */
#include "gui/graphs/YGraphResetMenu.h"

#include "gui/controls/YControlEvent.h"
#include "gui/controls/YListItem.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/YPopupMenu.h"

#include <memory>

namespace corvale
{

namespace
{
// The style's standard icons "reset" and "help".
constexpr int32_t kResetIcon = 116;
constexpr int32_t kHelpIcon = 30;
} // namespace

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
    // With the swap off, Ctrl alone gives true != false and resets, while Ctrl+Shift opens the
    // menu. With it on, a plain click gives false != true and resets. Relaxed order is enough
    // because the flag guards no other data.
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
    // Read before the menu is destroyed, which happens ahead of opening the help.
    const int32_t chosen = menu->chosenValue;
    menu.reset();
    if (chosen == graph_reset_menu::kHelp)
        editor.ShowHelpFor(&editor);
    return chosen == graph_reset_menu::kDefaultValue || chosen == graph_reset_menu::kHelp ? chosen
                                                                                          : graph_reset_menu::kNone;
}

} // namespace corvale

#pragma once

#include "core/strings/YString.h"

#include <cstdint>
#include <vector>

namespace corvale
{

// One entry of a parameter's context menu, built for one menu and freed with it: the editor's
// popup menu and the menu a host builds for a parameter show the same entries. GUI thread.
struct YParameterMenuEntry
{
    // Commands of the parameter menu.
    enum : int32_t
    {
        kResetToDefault = 1,
        kShowHelp = 4,
    };
    // Indices of the standard icons the entries show.
    enum : int32_t
    {
        kHelpIcon = 30,
        kResetIcon = 116,
    };

    YString caption;
    // The entry's tooltip and help text.
    YString help;
    int32_t icon = 0;
    // What the menu answers when the entry is chosen; a negative command makes a separator.
    int32_t command = 0;

    bool IsSeparator() const noexcept { return command < 0; }
};

using YParameterMenuEntries = std::vector<YParameterMenuEntry>;

} // namespace corvale

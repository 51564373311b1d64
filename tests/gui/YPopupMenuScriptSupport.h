#pragma once

#include "gui/controls/YListItem.h"
#include "gui/standard/lists/YPopupMenu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace corvale::test
{

// A modal script's answer to a popup menu: records the enabled items (rows, when given) and
// chooses the first enabled one with the value, or closes the menu without a choice when there
// is none.
inline void ChooseMenuValue(YControl* running, intptr_t value, std::vector<YListItem*>* rows = nullptr)
{
    auto* menu = dynamic_cast<YPopupMenu*>(running);
    ASSERT_NE(menu, nullptr);
    if (rows != nullptr)
        rows->clear();
    int32_t pick = -1;
    for (int32_t i = 0; i < menu->GetMenuItems().GetCount(); ++i)
    {
        YListItem* item = menu->GetListItem(i);
        if (!item->IsEnabled())
            continue;
        if (rows != nullptr)
            rows->push_back(item);
        if (pick < 0 && item->GetValue() == value)
            pick = i;
    }
    if (pick < 0)
    {
        running->CloseWindow(2);
        return;
    }
    menu->SelectItem(pick, false);
    menu->ActivateCurrent();
}

} // namespace corvale::test

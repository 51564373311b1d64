#include "gui/meters/YMeterContextMenu.h"

#include "dsp/YMeterItem.h"
#include "gui/controls/YListItem.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/standard/YPopupMenu.h"

namespace corvale
{

void AddMeterMenuItems(YPopupMenu& menu, const YMeterSource& view)
{
    const int32_t icon = YStandardNames::FindIcon(YString(kLiteral, view.displayMaximum ? "checkboxon" : "checkboxoff"));
    menu.GetMenuItems().Add(new YListItem(YString(kLiteral, "Maximum value"),
                                          YString(kLiteral, "Displays maximum value instead of current temporary maximum"),
                                          icon, YMeterSource::kMaximumValueCommand));
}

YMeterContextMenu::YMeterContextMenu(YMeterSource& meterView) : view(meterView) {}

YMeterContextMenu::~YMeterContextMenu()
{
    DeleteMenu();
}

void YMeterContextMenu::DeleteMenu()
{
    if (menu == nullptr)
        return;
    YPopupMenu* old = menu;
    menu = nullptr;
    delete old;
}

YPopupMenu* YMeterContextMenu::Open(YControl* control, YPoint point)
{
    DeleteMenu();
    if (control == nullptr)
        return nullptr;
    menu = new YPopupMenu(control);
    menu->onDestroy.Subscribe(this, [owner = this](const YControlNotifyPayload&) { owner->menu = nullptr; });
    AddMeterMenuItems(*menu, view);
    if (menu->GetMenuItems().GetCount() == 0)
    {
        DeleteMenu();
        return nullptr;
    }
    menu->onClosed.Subscribe(this, [owner = this](const YControlNotifyPayload&) { owner->OnClosed(); });
    menu->ShowPopup(point);
    return menu;
}

void YMeterContextMenu::OnClosed()
{
    if (menu != nullptr && menu->chosenItem != nullptr)
        view.OnMenuCommand(menu->chosenValue);
}

} // namespace corvale

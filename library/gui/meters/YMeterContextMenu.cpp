/*
 * Builds a popup from a meter view's own entries, opens it at the click and passes the chosen
 * value back to that view. The view adds its entries through an adapter, not to the popup
 * directly. One popup at most is held here, and its destroy event clears the pointer to it.
 */
#include "gui/meters/YMeterContextMenu.h"

#include "dsp/meters/YMeterItem.h"
#include "gui/controls/YListItem.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/standard/lists/YPopupMenu.h"

namespace corvale
{

namespace
{

// The popup menu behind the entries a meter's elements add.
class YPopupMenuEntries : public YMeterMenuEntries
{
public:
    explicit YPopupMenuEntries(YPopupMenu& popup) : menu(popup) {}

    void Add(const YMeterMenuEntry& entry) override
    {
        const int32_t icon = entry.icon != nullptr ? YStandardNames::FindIcon(YString(kLiteral, entry.icon)) : -1;
        menu.GetMenuItems().Add(new YListItem(entry.text, entry.description, icon, entry.value));
    }

private:
    YPopupMenu& menu;
};

} // namespace

void AddMeterMenuItems(YPopupMenu& menu, const YMeterSource& view)
{
    YPopupMenuEntries entries(menu);
    view.AddMenuItems(entries);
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
    // The member is cleared before the delete, so code that runs during the destruction finds no
    // menu to use or delete a second time.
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
    // Whoever destroys the popup, the pointer is cleared, so DeleteMenu does not delete it again.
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
    // Closing without a choice leaves no chosen item, and then the view gets no command.
    if (menu != nullptr && menu->chosenItem != nullptr)
        view.OnMenuCommand(menu->chosenValue);
}

} // namespace corvale

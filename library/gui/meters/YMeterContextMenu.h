#pragma once

#include "gui/controls/YControl.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YMeterSource;
class YPopupMenu;

// Appends a meter view's "Maximum value" entry (command 1000, checked while the view shows its
// held maximum) to the menu.
void AddMeterMenuItems(YPopupMenu& menu, const YMeterSource& view);

// The context menu of a meter view's controls: it builds a popup menu for the control that was
// clicked with the view's entries and opens it at the pointer; the chosen command goes to the
// view. The previous menu is deleted when a new one opens and with this object. GUI thread.
class YMeterContextMenu : public YEventSubscriber
{
public:
    explicit YMeterContextMenu(YMeterSource& view);
    ~YMeterContextMenu() override;
    YMeterContextMenu(const YMeterContextMenu&) = delete;
    YMeterContextMenu& operator=(const YMeterContextMenu&) = delete;

    // Opens the menu for the control at the point (in its window's client coordinates); a view
    // without entries opens none. Answers the menu, or null.
    YPopupMenu* Open(YControl* control, YPoint point);
    // Hands the chosen command to the view (the menu's closed event runs it).
    void OnClosed();
    YPopupMenu* GetMenu() const noexcept { return menu; }

private:
    void DeleteMenu();

    YMeterSource& view;
    YPopupMenu* menu = nullptr;
};

} // namespace corvale

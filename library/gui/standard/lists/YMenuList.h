#pragma once

#include "gui/standard/lists/YPopupMenu.h"

namespace corvale
{

class YMenuBar;
class YXMLNode;

// A popup menu whose entries, nested sub-menus included, come from a GUI definition: each
// "item" element ("text", "icon", "id") becomes an entry, and an "item" holding further "item"
// elements gets a sub-menu of them, which the entry owns. Reading appends to the entries.
// Opening and running the menu are the popup menu's. GUI thread.
class YMenuList : public YPopupMenu
{
public:
    explicit YMenuList(YControl* owner, const YString& name = YString());

    // The list attributes, then one entry per child "item" in document order.
    void LoadDefinition(const YXMLNode& definition) override;

    // A new menu list for the same owner that takes over this list's settings (control,
    // list-box, list-control and popup-menu settings); its items and events start empty.
    YMenuList* CreateSubmenu() const;

    // The icon of an entry element: none (-1) without "icon"; an empty or unknown name, or the
    // first icon, gives 0.
    static int32_t ReadEntryIcon(const YXMLNode& element);

    YControl* GetMenuOwner() const noexcept { return menuOwner; }

    // The reader of the "menubar" element: the control attributes, then one bar item per child
    // "item" with its caption read from the element and, when the element holds "item"
    // elements, a drop-down menu list of them that the item owns.
    static void LoadMenuBar(YMenuBar& bar, const YXMLNode& definition);
    // The definition language's maker of "menubar".
    static YControl* CreateMenuBarFromDefinition(YControl* owner, const YXMLNode& element);

private:
    YControl* menuOwner;
};

} // namespace corvale

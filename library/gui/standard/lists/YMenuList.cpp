/*
 * Builds menus and menu bars from XML definitions. LoadDefinition turns "item" elements into list
 * entries and calls itself on a new sub-menu for an element that has items of its own, so the menu
 * tree mirrors the nesting of the XML. A sub-menu first copies its parent's settings through
 * CreateSubmenu and then loads its own element. LoadMenuBar does the same for a bar, whose
 * drop-downs start from a fresh menu instead of a copy. Separator rows for list boxes are added
 * here as well.
 */
#include "gui/standard/lists/YMenuList.h"

#include "core/maps/YHashedName.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YListItem.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/look/YLook.h"
#include "gui/standard/lists/YMenuBar.h"
#include "io/xml/YXMLNode.h"

#include <memory>

namespace corvale
{
namespace
{

namespace cf = control_flags;

// The control settings a definition sets that a sub-menu takes over; the window and run-state
// bits stay the sub-menu's own.
constexpr YControlFlag kInheritedMenuFlags[] = {cf::kEnabled,   cf::kTabStop,       cf::kCloseOnEscape,
                                                cf::kHoverState, cf::kUseParentHelp, cf::kUpperCase};

bool HasItemChild(const YXMLNode& element)
{
    // Looks at direct children only; deeper levels are tested when their own element is loaded.
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        if (child->GetName() == "item")
            return true;
    return false;
}

} // namespace

// Tells three cases apart: -1 without an "icon" attribute, 0 for an empty or unknown name, and
// otherwise the index found, which is at least 1.
int32_t YMenuList::ReadEntryIcon(const YXMLNode& element)
{
    const YXMLAttribute* icon = element.FindAttribute("icon");
    if (icon == nullptr)
        return -1;
    const YString name = icon->GetValue().GetString();
    if (name.IsEmpty())
        return 0;
    const int32_t found = YStandardNames::FindIcon(name);
    return found < 1 ? 0 : found;
}

YMenuList::YMenuList(YControl* owner, const YString& name) : YPopupMenu(owner, name), menuOwner(owner) {}

YMenuList* YMenuList::CreateSubmenu() const
{
    // The new menu gets the same owner as this one, not this menu itself. The smart pointer frees
    // it if one of the setters throws.
    auto sub = std::make_unique<YMenuList>(menuOwner, GetName());
    for (const YControlFlag flag : kInheritedMenuFlags)
        sub->SetFlag(flag, HasFlag(flag));
    // The look is set only where it differs from the one the sub-menu already has.
    if (YLook* own = GetWindowLook(); own != nullptr && own != sub->GetWindowLook())
        sub->SetLook(own);
    sub->SetFont(GetFontIndex());
    sub->SetCaption(GetCaptionText(), captionType);
    sub->controlType = controlType;
    sub->boxFlags = boxFlags;
    sub->columnCount = columnCount;
    sub->listFlags = listFlags;
    sub->fixedItemHeight = fixedItemHeight;
    sub->minVisibleRows = minVisibleRows;
    sub->arrowWidth = arrowWidth;
    sub->fixedColumn = fixedColumn;
    sub->windowOptions = windowOptions;
    return sub.release();
}

void YMenuList::LoadDefinition(const YXMLNode& definition)
{
    // The menu's own settings must be read before the entries, because CreateSubmenu copies them
    // for the nested menus.
    YListBox::LoadDefinition(definition);
    YOwnedItemList& entries = GetMenuItems();
    for (const YXMLNode* element = definition.GetFirstSubItem(); element != nullptr; element = element->GetNext())
    {
        if (element->GetName() != "item")
            continue;
        const YString text = element->GetAttributeString("text", YString());
        const int32_t icon = ReadEntryIcon(*element);
        int32_t id = 0;
        if (const YXMLAttribute* value = element->FindAttribute("id"))
            id = value->GetValue().GetInt();
        auto* entry = new YListItem(text, YString(), icon, id);
        entries.Add(entry);
        if (HasItemChild(*element))
        {
            std::unique_ptr<YMenuList> sub(CreateSubmenu());
            // The nested element serves twice: its text, icon and id made the entry above, and its
            // child items now fill the sub-menu. The recursion ends at elements without "item"
            // children.
            sub->LoadDefinition(*element);
            entry->SetSubmenu(sub.release(), true);
        }
    }
    Actualise();
}

// --- Separators ------------------------------------------------------------------------------

namespace
{

// A separator row: as high as a line of mark-up, drawn by the look.
class YSeparatorItem : public YListItem
{
public:
    using YListItem::YListItem;
    bool PaintItem(YControl* list, YDrawer& drawer, const YRect& rect, uint8_t, int32_t) override
    {
        if (YLook* look = list != nullptr ? list->GetLook() : nullptr)
            look->PaintMenuSeparator(drawer, YMenuSeparator{list, rect});
        // The row counts as painted even when there is no list or look to draw the line.
        return true;
    }
};

} // namespace

void YListBox::AddSeparator()
{
    // Does nothing for a model of another type or for an empty list, so a separator is never the
    // first row.
    auto* entries = dynamic_cast<YOwnedItemList*>(GetModel());
    if (entries == nullptr || entries->GetCount() == 0)
        return;
    YSharedCaption line;
    line.Edit().SetMarkup(YString(kLiteral, "<hline>"));
    auto* separator = new YSeparatorItem(line, 0);
    entries->Add(separator);
    separator->SetEnabled(false);
}

// --- Menu bar ----------------------------------------------------------------------------------

void YMenuList::LoadMenuBar(YMenuBar& bar, const YXMLNode& definition)
{
    // The qualified name calls the base version directly and bypasses virtual dispatch; the bar's
    // items are read by the loop below.
    bar.YControl::LoadDefinition(definition);
    for (const YXMLNode* element = definition.GetFirstSubItem(); element != nullptr; element = element->GetNext())
    {
        if (element->GetName() != "item")
            continue;
        std::unique_ptr<YMenuList> dropDown;
        if (HasItemChild(*element))
        {
            dropDown = std::make_unique<YMenuList>(&bar, YString());
            dropDown->LoadDefinition(*element);
        }
        YSharedCaption caption;
        caption.Edit().Load(*element);
        YMenuList* const menu = dropDown.get();
        // The menu is passed as owned even when it is null, which is harmless because the item's
        // destructor tests the pointer first.
        auto item = std::make_unique<YMenuBarItem>(caption, menu, true, menu != nullptr);
        // Released only once the item exists: if creating the item throws, dropDown still deletes
        // the menu, and afterwards the item does.
        dropDown.release();
        // AddItem takes the item over and deletes it on failure, so releasing it here leaks
        // nothing.
        bar.AddItem(item.release());
    }
}

YControl* YMenuList::CreateMenuBarFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* bar = new YMenuBar(owner, YString());
    LoadMenuBar(*bar, element);
    return bar;
}

} // namespace corvale

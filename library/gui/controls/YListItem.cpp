#include "gui/controls/YListItem.h"

#include "core/YAttachedObject.h"
#include "core/YFormatter.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/text/YFormattedText.h"
#include "io/YXMLEntities.h"

#include <algorithm>

namespace corvale
{
namespace
{

// Takes the entry at from out and inserts it at to, both clamped to the list; false when the list
// is empty.
template <typename Entry>
bool MoveListEntry(std::vector<Entry>& entries, int32_t from, int32_t to)
{
    if (entries.empty())
        return false;
    const int32_t last = static_cast<int32_t>(entries.size()) - 1;
    from = std::clamp(from, 0, last);
    to = std::clamp(to, 0, last);
    Entry moved = entries[size_t(from)];
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, moved);
    return true;
}

template <typename Entry>
int32_t IndexOfEntry(const std::vector<Entry>& entries, const YItemInterface* item)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (static_cast<const YItemInterface*>(entries[i]) == item)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace

YItemInterface::~YItemInterface() = default;
YItemList::~YItemList() = default;

YString YListItem::BuildMarkup(const YString& text, const YString& description, int32_t iconIndex, bool bold)
{
    YString title = EncodeXMLEntities(text);
    if (bold)
        title = YString("<b>") + title + YString("</b>");
    YString icon;
    if (iconIndex != -1)
        icon = YFormatter("<img icon={0} align=center valign=center>")
                   .AddString(YString(YStandardNames::GetIconName(iconIndex)))
                   .GetResult();
    return YFormatter("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
                      "padding=3><center>{0}</center></td><td valign=center autosize=1><left><b>{1}</b><p><alpha "
                      "value=128>{2}</td></tr>")
        .AddString(icon)
        .AddString(title)
        .AddString(EncodeXMLEntities(description))
        .GetResult();
}

YListItem::YListItem(const YString& text, const YString& description, int32_t iconIndex, intptr_t value)
    : value(value)
{
    auto document = std::make_unique<YFormattedText>();
    document->SetText(BuildMarkup(text, description, iconIndex, false));
    caption.Edit().SetFormattedText(document.release());
}

YListItem::YListItem(const YSharedCaption& caption, intptr_t value) : caption(caption), value(value) {}

YListItem::~YListItem()
{
    if (ownsSubmenu)
        delete submenu;
    for (StateImage& image : stateImages)
        ReleaseStateImage(image);
}

void YListItem::GetState(uint8_t& state)
{
    state = static_cast<uint8_t>((uint8_t(check) & 0x03) | (enabled ? 0x04 : 0) | (flag08 ? 0x08 : 0) |
                                 (flag10 ? 0x10 : 0) | (flag20 ? 0x20 : 0));
}

int32_t YListItem::GetCaptionHeight(YControl* list)
{
    YControlPaintContext context(list);
    return caption.GetHeight(context.GetDrawer());
}

void YListItem::SetSubmenu(YControl* menu, bool owned)
{
    if (ownsSubmenu && submenu != menu)
        delete submenu;
    submenu = menu;
    ownsSubmenu = owned;
}

void YListItem::ReleaseStateImage(StateImage& image) noexcept
{
    if (image.kind == 2)
        delete image.object;
    image = StateImage();
}

void YListItem::SetStateImage(int32_t slot, int32_t imageIndex, YAttachedObject* object, int32_t kind)
{
    if (slot < 0 || slot >= kStateImageCount)
        return;
    StateImage& image = stateImages[slot];
    if (image.object != object)
        ReleaseStateImage(image);
    image.imageIndex = imageIndex;
    image.object = object;
    image.kind = kind;
}

int32_t YListItem::GetStateImage(int32_t slot) const noexcept
{
    return slot >= 0 && slot < kStateImageCount ? stateImages[slot].imageIndex : -1;
}

// --- Item lists ----------------------------------------------------------------------------------

YOwnedItemList::~YOwnedItemList()
{
    if (owns)
        for (YListItem* item : items)
            delete item;
}

YItemInterface* YOwnedItemList::GetItem(int32_t index) const
{
    return items.at(size_t(index));
}

int32_t YOwnedItemList::IndexOf(const YItemInterface* item) const
{
    return IndexOfEntry(items, item);
}

bool YOwnedItemList::Move(int32_t from, int32_t to)
{
    return MoveListEntry(items, from, to);
}

void YOwnedItemList::Add(YListItem* item)
{
    std::unique_ptr<YListItem> guard(owns ? item : nullptr);
    items.push_back(item);
    guard.release();
}

YInterfaceItemList::~YInterfaceItemList()
{
    if (owns)
        for (YItemInterface* item : items)
            delete item;
}

YItemInterface* YInterfaceItemList::GetItem(int32_t index) const
{
    return items.at(size_t(index));
}

int32_t YInterfaceItemList::IndexOf(const YItemInterface* item) const
{
    return IndexOfEntry(items, item);
}

bool YInterfaceItemList::Move(int32_t from, int32_t to)
{
    return MoveListEntry(items, from, to);
}

void YInterfaceItemList::Add(YItemInterface* item)
{
    std::unique_ptr<YItemInterface> guard(owns ? item : nullptr);
    items.push_back(item);
    guard.release();
}

} // namespace corvale

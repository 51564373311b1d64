/*
 * Moves an item's checked state between the user, its bound cell and the window state: a user's
 * change writes the cell and then runs the event, while loading writes the cell without any event.
 */
#include "gui/controls/YControlItem.h"

#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

YControlItem::YControlItem(YControl* itemOwner, const YString& itemName, const YSharedCaption& itemCaption,
                           uint8_t itemFlags)
    : owner(itemOwner), name(itemName), caption(itemCaption), flags(itemFlags)
{
}

YControlItem::~YControlItem() = default;

void YControlItem::ChangeChecked(bool checked)
{
    if (!IsCheckable() || checked == IsChecked())
        return;
    SetChecked(checked);
    // An item bound to an int cannot uncheck itself.
    if (IsChecked() != checked)
        return;
    // Runs after the cell is written, so a handler that asks IsChecked() already gets the new
    // state.
    onChange.ExecuteImmediately(YControlItemPayload{nullptr, this, checked ? 1 : 0});
}

bool YControlItem::SaveState(YXMLNode& element)
{
    // Without a name there is no attribute to store under.
    if (!IsCheckable() || name.IsEmpty())
        return false;
    element.SetAttribute(YHashedName(name), YVariant(int8_t(IsChecked() ? 1 : 0)));
    return true;
}

void YControlItem::LoadState(YXMLNode& element)
{
    if (!IsCheckable() || name.IsEmpty())
        return;
    if (const YXMLAttribute* attribute = element.FindAttribute(YHashedName(name)))
    {
        const bool checked = attribute->GetValue().GetInt64() != 0;
        if (checked != IsChecked())
            SetChecked(checked);
    }
}

} // namespace corvale

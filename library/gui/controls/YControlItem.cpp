#include "gui/controls/YControlItem.h"

namespace corvale
{

YControlItem::YControlItem(YControl* itemOwner, const YString& itemName, const YSharedCaption& itemCaption,
                           uint8_t itemFlags)
    : owner(itemOwner), name(itemName), caption(itemCaption), flags(itemFlags)
{
}

YControlItem::~YControlItem() = default;

} // namespace corvale

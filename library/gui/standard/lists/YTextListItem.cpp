/*
 * Sets up and tears down a caption list item and keeps its check state in step with an optionally
 * bound external flag.
 */
#include "gui/standard/lists/YTextListItem.h"

#include "core/containers/YAttachedObject.h"
#include "gui/controls/YControlDrawerToYBitmap.h"

namespace corvale
{

YTextListItem::YTextListItem()
{
    // A caption block of the item's own, with the text alignment of list items.
    YCaption& own = caption.Edit();
    own.alignment = uint8_t(own.alignment | 16);
}

YTextListItem::YTextListItem(const YString& text) : YTextListItem() { caption.SetText(text); }

YTextListItem::~YTextListItem()
{
    for (Attachment& attachment : attachments)
        if (attachment.kind == 2)
            delete attachment.object;
    delete checkFlagHolder;
}

bool YTextListItem::SetFlags(int32_t flags)
{
    check = int8_t(flags & 0x03);
    changed = true;
    // The answer and the bound flag look at all the bits, while check keeps the low two: flags 2
    // stores 2 and gives true.
    const bool on = flags != 0;
    if (checkFlag != nullptr && *checkFlag != on)
        *checkFlag = on;
    return on;
}

void YTextListItem::BindCheckFlag(bool* flag, YAttachedObject* holder)
{
    // Binding another flag of the same holder must keep that holder alive.
    if (holder != checkFlagHolder)
        delete checkFlagHolder;
    checkFlag = flag;
    checkFlagHolder = holder;
}

void YTextListItem::GetState(uint8_t& state)
{
    // An enabled, unchecked item with a check box packs to 0x04 | 0x20 = 0x24.
    state = uint8_t((uint8_t(check) & 0x03) | (enabled ? 0x04 : 0) | (selected ? 0x08 : 0) | (fourthFlag ? 0x10 : 0) |
                    (hasCheckBox ? 0x20 : 0));
}

int32_t YTextListItem::GetCaptionWidth(YControl* list)
{
    YControlPaintContext context(list);
    return caption.GetWidth(context.GetDrawer());
}

} // namespace corvale

#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/standard/lists/YTextListItem.h"

// The caption operations of text list items: measuring a row's caption and ordering items and
// texts by the caption's text.
namespace corvale
{

int32_t YTextListItem::GetCaptionHeight(YControl* list, int32_t availableWidth, bool)
{
    return MeasureCaption(list, availableWidth);
}

int32_t YTextListItem::MeasureCaption(YControl* control, int32_t width)
{
    const YSharedCaption shown = GetCaption();
    // The context releases the window's drawer however the measuring ends.
    YControlPaintContext context(control);
    if (width < 1)
        return shown.GetHeight(context.GetDrawer());
    return shown.GetHeightForWidth(context.GetDrawer(), width);
}

int32_t YTextListItem::CompareItems(YTextListItem& other) { return CompareText(other.GetText()); }

int32_t YTextListItem::CompareText(const YString& text) { return CompareNoCase(GetText().GetRef(), text.GetRef()); }

} // namespace corvale

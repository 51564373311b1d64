/*
 * Builds the captions of list entries from mark-up and keeps their check state, submenu and state
 * images. The text constructors encode the text, put it into a row template and hand the resulting
 * document to the caption. Submenus, state image objects and check flag holders are raw pointers
 * with a separate ownership rule each, which the setters and destructors here apply.
 */
#include "gui/controls/YListItem.h"

#include "core/containers/YAttachedObject.h"
#include "core/strings/YFormatter.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/text/YFormattedText.h"
#include "io/xml/YXMLEntities.h"


namespace corvale
{
YItemInterface::~YItemInterface() = default;
YItemList::~YItemList() = default;

namespace
{

// The first cell's content: the standard icon by name, or nothing for icon -1.
YString IconCellMarkup(int32_t iconIndex)
{
    if (iconIndex == -1)
        return YString();
    return YFormatter("<img icon={0} align=center valign=center>")
        .AddString(YString(YStandardNames::GetIconName(iconIndex)))
        .GetResult();
}

// A new formatted-text document of the mark-up, for the caption to take over.
YFormattedText* MarkupDocument(const YString& markup)
{
    auto document = std::make_unique<YFormattedText>();
    document->SetText(markup);
    return document.release();
}

} // namespace

YString BuildIconItemMarkup(const YString& text, int32_t iconIndex, bool bold)
{
    // Encoding comes before the tag is added: a "<" in the text has to show as a character, while
    // the bold tag has to remain mark-up.
    YString shown = EncodeXMLEntities(text);
    // The bold tag stays open: it runs to the end of the cell.
    if (bold)
        shown = YString("<b>") + shown;
    return YFormatter("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
                      "padding=3><center>{0}</center></td><td valign=center><left>{1}</td></tr>")
        .AddString(IconCellMarkup(iconIndex))
        .AddString(shown)
        .GetResult();
}

YString YListItem::BuildMarkup(const YString& text, const YString& description, int32_t iconIndex, bool bold)
{
    YString title = EncodeXMLEntities(text);
    if (bold)
        title = YString("<b>") + title + YString("</b>");
    const YString icon = IconCellMarkup(iconIndex);
    // The description a shade dimmer than the title, still legible over every row the style
    // paints (at least 4.5:1 as the glyphs come out).
    return YFormatter("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
                      "padding=3><center>{0}</center></td><td valign=center autosize=1><left><b>{1}</b><p><alpha "
                      "value=192>{2}</td></tr>")
        .AddString(icon)
        .AddString(title)
        .AddString(EncodeXMLEntities(description))
        .GetResult();
}

YListItem::YListItem(const YString& text, const YString& description, int32_t iconIndex, intptr_t value)
    : value(value)
{
    caption.Edit().SetFormattedText(MarkupDocument(BuildMarkup(text, description, iconIndex, false)));
}

YListItem::YListItem(const YString& text, int32_t iconIndex, intptr_t value, uint32_t flags) : value(value)
{
    // Only the low byte counts: flags 0x100 give a plain text, 0x101 a bold one.
    caption.Edit().SetFormattedText(MarkupDocument(BuildIconItemMarkup(text, iconIndex, (flags & 0xFFu) != 0)));
}

YListItem::YListItem(const YSharedCaption& caption, intptr_t value) : caption(caption), value(value) {}

YCheckTextItem::YCheckTextItem(const YString& text, intptr_t value)
    : YListItem(YSharedCaption(text, uint8_t(0x18)), value), text(text)
{
    caption.Edit().endsInEllipsis = true;
}

YCheckTextItem::~YCheckTextItem() { delete checkFlagHolder; }

bool YCheckTextItem::SetFlags(int32_t newFlags)
{
    flags = newFlags;
    // The check state takes bits 0-1, but the answer tests the whole value: flags 4 give check
    // state 0 and still answer true and switch the bound flag on.
    check = int8_t(newFlags & 0x03);
    changed = true;
    const bool on = newFlags != 0;
    if (checkFlag != nullptr && *checkFlag != on)
        *checkFlag = on;
    return on;
}

void YCheckTextItem::BindCheckFlag(bool* flag, YAttachedObject* holder)
{
    // Binding the same holder again, perhaps with another flag, must not delete it, because it is
    // stored again below.
    if (holder != checkFlagHolder)
        delete checkFlagHolder;
    checkFlag = flag;
    checkFlagHolder = holder;
}

int32_t YCheckTextItem::CompareItems(const YCheckTextItem& other) const noexcept
{
    return CompareNoCase(text.GetRef(), other.text.GetRef());
}

int32_t YCheckTextItem::CompareText(const YString& other) const noexcept
{
    return CompareNoCase(text.GetRef(), other.GetRef());
}

YListItem::~YListItem()
{
    // The submenu is deleted only when SetSubmenu was told to own it; otherwise it must be
    // released elsewhere.
    if (ownsSubmenu)
        delete submenu;
    for (StateImage& image : stateImages)
        ReleaseStateImage(image);
}

void YListItem::GetState(uint8_t& state)
{
    // An enabled item with check state 1 and the initial flags gives 0x01 | 0x04 | 0x20 = 0x25.
    // The mask keeps a check value above 3 from spilling into the flag bits.
    state = static_cast<uint8_t>((uint8_t(check) & 0x03) | (enabled ? 0x04 : 0) | (flag08 ? 0x08 : 0) |
                                 (flag10 ? 0x10 : 0) | (flag20 ? 0x20 : 0));
}

int32_t YListItem::GetCaptionHeight(YControl* list, int32_t, bool)
{
    // The caption is measured with a drawer, which a paint context of the list supplies until this
    // call returns.
    YControlPaintContext context(list);
    return caption.GetHeight(context.GetDrawer());
}

void YListItem::SetSubmenu(YControl* menu, bool owned)
{
    // An owned submenu is deleted only when another pointer replaces it. Passing the same menu
    // again just changes the ownership, so (menu, false) takes it back from the item alive.
    if (ownsSubmenu && submenu != menu)
        delete submenu;
    submenu = menu;
    ownsSubmenu = owned;
}

void YListItem::ReleaseStateImage(StateImage& image) noexcept
{
    // Kind 2 alone marks an owned object. The reset afterwards leaves index -1 and no object, so
    // releasing the slot twice deletes nothing twice.
    if (image.kind == 2)
        delete image.object;
    image = StateImage();
}

void YListItem::SetStateImage(int32_t slot, int32_t imageIndex, YAttachedObject* object, int32_t kind)
{
    if (slot < 0 || slot >= kStateImageCount)
        return;
    StateImage& image = stateImages[slot];
    // The same object may be set again with a new index or kind, so the slot is released only when
    // the pointer differs.
    if (image.object != object)
        ReleaseStateImage(image);
    image.imageIndex = imageIndex;
    image.object = object;
    image.kind = kind;
}

int32_t YListItem::GetStateImage(int32_t slot) const noexcept
{
    // Answers -1 both for a slot outside 0 to 7 and for a slot whose image was not set.
    return slot >= 0 && slot < kStateImageCount ? stateImages[slot].imageIndex : -1;
}

} // namespace corvale

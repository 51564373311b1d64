/*
 * Couples a text field with a list window that it owns as a member. ShowList places the list and
 * registers the field as its owner control, so the end of the list's run comes back as a window
 * notification instead of the list closing itself. HandleEvent then closes the list and, if an
 * item was chosen, copies its text into the field. SetItems replaces the list's whole model, both
 * for callers and for LoadDefinition.
 */
#include "gui/standard/edits/YComboEdit.h"

#include "core/maps/YHashedName.h"
#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/drawing/YStandardNames.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{
namespace
{

namespace cf = control_flags;

// Left-aligned and vertically centred, as the text items of lists are.
constexpr uint8_t kComboItemAlignment = 24;
constexpr int32_t kComboSideRight = 1;
constexpr int32_t kComboSideBottom = 3;

} // namespace

// The text is kept beside the caption so that a choice can be copied into the field without
// reading it back from the caption. The index becomes the item's value, which the list stores as
// its result.
YComboEdit::Item::Item(const YString& itemText, int32_t index)
    : YListItem(YSharedCaption(itemText, kComboItemAlignment), index), text(itemText)
{
}

// As a member, the list window is built after the edit base and destroyed before it.
YComboEdit::YComboEdit(YControl* parent, const YString& comboName, const YString& initialText)
    : YEdit(parent, comboName, initialText, true), listWindow(this, YString(kLiteral, "ComboList"))
{
    // The list's "Close" button shuts it without a choice.
    auto* close = new YButton(&listWindow, YButton::kKindClose);
    close->ShowBackground(false);
    (new YSideLayout(&listWindow, kComboSideBottom))->Add(close);
    CreateMenuButton();
}

YComboEdit::~YComboEdit() = default;

void YComboEdit::CreateMenuButton()
{
    YSharedCaption icon;
    icon.Edit().SetIcon(YStandardNames::FindIcon(YString(kLiteral, "downtriangle")));
    menuButton = new YButton(this, YString(kLiteral, "Menu"), icon);
    // Its own band at the right edge.
    (new YSideLayout(this, kComboSideRight))->Add(menuButton);
    menuButton->onClick.Subscribe(this, [this](const YButtonValuePayload&) { ShowList(); });
}

void YComboEdit::SetItems(const std::vector<YString>& texts)
{
    auto* items = new YOwnedItemList(true);
    // The list takes the new model while it is still empty; the entries are added to it
    // afterwards, so Actualise has to come last.
    listWindow.SetModel(items, true);
    for (size_t i = 0; i < texts.size(); ++i)
        items->Add(new Item(texts[i], static_cast<int32_t>(i)));
    listWindow.Actualise();
}

void YComboEdit::ShowList()
{
    // A combo edit made before its window had a native window hangs the list from it now.
    if (listWindow.ownerWindow == nullptr && window != nullptr && window->HasFlag(cf::kNativeWindow))
        listWindow.SetOwnerWindow(this);
    // PlaceAtCursor clears the owner control along with the last choice, so the owner must be set
    // after it.
    listWindow.PlaceAtCursor(this);
    listWindow.ownerControl = this;
    // The qualified call skips the list's own ShowModeless, which would place the list again and
    // clear the owner; the choice would then never reach HandleEvent.
    listWindow.YListBox::ShowModeless();
}

void YComboEdit::LoadDefinition(const YXMLNode& definition)
{
    YEdit::LoadDefinition(definition);
    // All texts are gathered before SetItems runs, so an exception on the way leaves the list
    // untouched. Without an "items" element the list becomes empty.
    std::vector<YString> texts;
    if (const YXMLNode* items = definition.FindSubItem(YTextRef("items")))
    {
        for (const YXMLNode* item = items->GetFirstSubItem(); item != nullptr; item = item->GetNext())
        {
            // Elements with other names are skipped; the case of the name does not matter.
            if (CompareNoCase(item->GetName().GetRef(), YTextRef("item")) == 0)
                texts.push_back(item->GetRequiredAttribute(YHashedName("text")).GetString());
        }
    }
    SetItems(texts);
}

void YComboEdit::BuildHelp(YXMLNode& help)
{
    YEdit::BuildHelp(help);
    help.SetAttribute("controlname", YVariant(YString(kLiteral, "Combo-edit")));
    help.SetAttribute("control",
                      YVariant(YString(kLiteral, "Combo-edit control is editable like a normal editor, however you can "
                                                 "use button located on the right-hand side to show a menu containing "
                                                 "the predefined values.")));
    help.AddSubItem(YString(kLiteral, "controlitem").GetRef())
        ->SetValue(YVariant(YString(kLiteral, "<control>Up, Down or Space key</control> or a click on the button "
                                              "shows the menu.")));
}

int32_t YComboEdit::HandleEvent(YControlEvent& event)
{
    switch (event.kind)
    {
    case YControlEvent::kKeyDown:
        if (event.key == virtual_keys::kUp || event.key == virtual_keys::kDown)
        {
            ShowList();
            return 1;
        }
        break;
    case YControlEvent::kKeyUp:
        // The release is consumed like the press, so the base edit does not see half a keystroke.
        // Left and Right, which the open list passes on to its owner, fall through to the base
        // edit.
        if (event.key == virtual_keys::kUp || event.key == virtual_keys::kDown)
            return 1;
        break;
    case YControlEvent::kWindowNotification:
        if (event.sender == reinterpret_cast<uint64_t>(&listWindow))
        {
            // The list's run ended: 1 with a chosen item, 2 cancelled.
            YListItem* const chosen = event.other == 1 ? listWindow.chosenItem : nullptr;
            // With an owner control the list only notifies, so closing its window is done here.
            listWindow.CloseWindow(static_cast<int32_t>(event.other));
            // The cast of a null pointer gives null, so a cancelled run leaves the text as it is.
            if (const auto* item = dynamic_cast<const Item*>(chosen))
                SetText(item->text);
            return 1;
        }
        break;
    default:
        break;
    }
    return YEdit::HandleEvent(event);
}

YControl* YComboEdit::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YComboEdit(owner, YString(), YString());
    control->LoadDefinition(element);
    return control;
}

} // namespace corvale

#pragma once

#include "gui/controls/YListItem.h"
#include "gui/standard/edits/YComboListWindow.h"
#include "gui/standard/edits/YEdit.h"

#include <cstdint>
#include <vector>

namespace corvale
{

class YButton;

// An edit field with a "Menu" button at its right edge that drops down a list of predefined
// texts: choosing one puts its text into the field, which stays freely editable. The button, or
// Up or Down in the field, opens the list at the pointer. The list window lives as long as the
// combo edit and is only shown and hidden. GUI thread.
class YComboEdit : public YEdit
{
public:
    // One entry of the drop-down: a caption of the text, the text itself and its index as value.
    class Item : public YListItem
    {
    public:
        Item(const YString& itemText, int32_t index);
        const YString text;
    };

    YComboEdit(YControl* parent, const YString& name, const YString& text);
    ~YComboEdit() override;

    // The edit's attributes, then the "text" of every "item" of the "items" element as the
    // entries (a missing "text" raises and keeps the old entries).
    void LoadDefinition(const YXMLNode& definition) override;
    void BuildHelp(YXMLNode& help) override;
    // Up and Down open the list; the list's notification takes the choice.
    int32_t HandleEvent(YControlEvent& event) override;

    // Replaces the entries of the list by one per text, in order.
    void SetItems(const std::vector<YString>& texts);
    // Opens the list at the pointer (forgetting the last choice) without a modal loop.
    void ShowList();

    YComboListWindow& GetListWindow() noexcept { return listWindow; }
    YButton* GetMenuButton() const noexcept { return menuButton; }

    // The "comboedit" element type.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

private:
    void CreateMenuButton();

    YComboListWindow listWindow;
    YButton* menuButton = nullptr;
};

} // namespace corvale

#pragma once

#include "gui/standard/lists/YListBox.h"

namespace corvale
{

class YTextListItem;
class YXMLNode;

// The list box of the "listbox" element: its entries are the definition's "item" elements, read
// into text list items that the list owns. GUI thread.
class YDefinitionListBox : public YListBox
{
public:
    YDefinitionListBox(YControl* parent, const YString& name);

    // The list attributes, one entry per child "item", then "selected" (an index within the
    // entries becomes current, without notification) and "checkboxes".
    void LoadDefinition(const YXMLNode& definition) override;
    // Fills one entry: its caption from the element, then "check", "hascheckbox", "enabled" and
    // "selected" (the mark), each when present.
    static void LoadItem(YTextListItem& item, const YXMLNode& element);

    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);
};

} // namespace corvale

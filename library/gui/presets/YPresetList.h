#pragma once

#include "gui/controls/YListItem.h"
#include "gui/standard/lists/YDefinitionListBox.h"
#include "gui/standard/lists/YTextListItem.h"

namespace corvale
{

class YPresetBrowser;
class YXMLNode;

// A row of the preset list: the caption of one preset element of the index (not owned).
class YPresetListItem : public YTextListItem
{
public:
    YPresetListItem(const YSharedCaption& presetCaption, YXMLNode* presetElement)
        : preset(presetElement)
    {
        caption = presetCaption;
    }

    YXMLNode* preset = nullptr;
};

// The preset browser's list of presets: a definition list box over an owned, initially empty
// array model of text items (each item's user value is the preset element it shows), whose rows
// are measured from the items and whose items are dragged out as "preset" (the folder tree takes
// them). Reordering by dragging ("itemmovable") is switched by the browser's refresh. GUI thread.
class YPresetList : public YDefinitionListBox
{
public:
    // The browser may be null (a list without a browser).
    YPresetList(YControl* parent, const YString& name, YPresetBrowser* browser);

    // The list's own end of drag, then the browser's listed folder becomes the tree's current
    // folder again and the browser refreshes.
    void DragFinished(YControl* target, const YString& text, YPoint point, bool accepted) override;
    // The preset element of a row, or null.
    YXMLNode* GetPresetAt(int32_t index) const;
    // The owned model of the rows.
    YItemPointerList<YTextListItem>* GetEntries() const;

    YPresetBrowser* browser = nullptr;
};

} // namespace corvale

/*
 * Maps list rows to the index elements they stand for and, after a drag, puts the browser's listed
 * folder back before refreshing it.
 */
#include "gui/presets/YPresetList.h"

#include "gui/presets/YPresetBrowser.h"

namespace corvale
{

YPresetList::YPresetList(YControl* parent, const YString& name, YPresetBrowser* owningBrowser)
    : YDefinitionListBox(parent, name), browser(owningBrowser)
{
    // Added to the flags the base constructor left, so none of those is lost.
    boxFlags = uint8_t(boxFlags | kOwnsModel | kDragOut);
    dragText = YString(kLiteral, "preset");
    if (fixedItemHeight != 0)
    {
        // Zeroed before the base refresh below, which therefore already sees no fixed height.
        fixedItemHeight = 0;
        if (IsShownWithSize())
            YListBox::Actualise();
    }
}

YItemPointerList<YTextListItem>* YPresetList::GetEntries() const
{
    return dynamic_cast<YItemPointerList<YTextListItem>*>(GetModel());
}

YXMLNode* YPresetList::GetPresetAt(int32_t index) const
{
    YItemPointerList<YTextListItem>* entries = GetEntries();
    // With 3 rows, 0 to 2 pass, while -1 and 3 answer null.
    if (entries == nullptr || index < 0 || index >= entries->GetCount())
        return nullptr;
    auto* item = dynamic_cast<YPresetListItem*>(entries->GetEntry(index));
    return item != nullptr ? item->preset : nullptr;
}

void YPresetList::DragFinished(YControl* target, const YString& text, YPoint point, bool accepted)
{
    YDefinitionListBox::DragFinished(target, text, point, accepted);
    if (browser == nullptr || browser->folderTree == nullptr)
        return;
    // While the preset was dragged over the tree, the rows under the pointer became current.
    if (browser->listedFolder != nullptr && browser->folderTree->GetCurrent() != browser->listedFolder)
        browser->folderTree->SelectNode(browser->listedFolder);
    // Runs for a refused drop too, and after the folder is restored, because the refresh lists the
    // tree's current folder.
    browser->Refresh();
}

} // namespace corvale

/*
 * Handles drag and drop for a preset tree and carries its open, checked and current nodes to XML
 * and back. Saving walks the nodes and loading walks the stored items; both know a node by its
 * name among its siblings, so a renamed node no longer matches what was stored for it.
 * SaveItemStates and LoadItemStates recurse level by level, while StoreNodePath and FindNodePath
 * use one flat list. Each pair has to agree on the "item" and "id" layout, so a change to one side
 * needs the same change on the other.
 */
#include "gui/standard/lists/YPresetTree.h"

#include "io/xml/YXMLNode.h"

namespace corvale
{
namespace
{

bool IsPresetTreeItem(const YXMLNode& element)
{
    return CompareNoCase(element.GetName().GetRef(), YTextRef("item")) == 0;
}

YString PresetTreeItemId(const YXMLNode& element)
{
    const YXMLAttribute* id = element.FindAttribute("id");
    return id != nullptr ? id->GetValue().GetString() : YString();
}

// The first child named the id (no case), or null.
YTreeNode* FindPresetChild(const YTreeNode& node, const YString& id)
{
    for (int32_t i = 0; i < node.GetChildCount(); ++i)
        if (CompareNoCase(YPresetTree::GetNodeName(node.GetChild(i)).GetRef(), id.GetRef()) == 0)
            return node.GetChild(i);
    return nullptr;
}

} // namespace

bool YPresetTree::OnDragOver(const YString& dragType, YPoint point)
{
    if (CompareNoCase(dragType.GetRef(), YTextRef("preset")) != 0)
        return false;
    const int32_t row = RowAtPoint(point);
    if (row < 0)
        return false;
    YTreeNode* node = GetRow(row);
    // Drag calls repeat while the pointer moves, so scrolling and repainting are left out as long
    // as the row stays the same.
    if (node != GetCurrent())
    {
        SetCurrentNode(node);
        EnsureNodeVisible(node);
        Invalidate();
    }
    return true;
}

bool YPresetTree::OnDrop(YPoint point)
{
    const int32_t row = RowAtPoint(point);
    // A negative row is not passed to GetRow. The cast also gives null for a row whose node is no
    // YPresetNode, yet the result is still true then, since it reports the row and not the move.
    if (dropTarget != nullptr)
        dropTarget->MovePresetToFolder(row >= 0 ? dynamic_cast<YPresetNode*>(GetRow(row)) : nullptr);
    return row >= 0;
}

bool YPresetTree::AcceptsDrop(YControl*, const YString& text, YPoint point) { return OnDragOver(text, point); }

bool YPresetTree::Drop(YControl*, const YString& text, YPoint point)
{
    // The type is tested here because OnDrop gets only the point and would hand on a drop of
    // another type.
    if (CompareNoCase(text.GetRef(), YTextRef("preset")) != 0)
        return false;
    return OnDrop(point);
}

void YPresetTree::SelectNode(YTreeNode* node)
{
    SetCurrentNode(node);
    EnsureNodeVisible(node);
    Invalidate();
}

void YPresetTree::DeleteRoot()
{
    if (GetRoot() == nullptr)
        return;
    // SetRoot deletes an owned root; a root that is not owned stays with its owner.
    SetRoot(nullptr);
    Invalidate();
}

YString YPresetTree::GetNodeName(const YTreeNode* node)
{
    // A null node fails the cast as well and so has an empty name.
    const auto* preset = dynamic_cast<const YPresetNode*>(node);
    return preset != nullptr ? preset->name : YString();
}

bool YPresetTree::SaveWindowState(YXMLNode& element)
{
    element.Reset();
    return YTreeControl::SaveWindowState(element);
}

bool YPresetTree::StoreCheckState(YTreeNode* node, YXMLNode& element)
{
    if (!ShowsCheckBoxes() || node->GetCheck() == 0)
        return false;
    element.SetAttribute("check", YVariant(int8_t(1)));
    return true;
}

// True means that this node or something below it had a state to store. The caller's loop uses the
// answer to decide whether the item stays.
bool YPresetTree::SaveItemStates(YTreeNode* node, YXMLNode& element)
{
    bool wrote = StoreCheckState(node, element);
    if (node->IsOpen())
    {
        element.SetAttribute("open", YVariant(int8_t(1)));
        wrote = true;
    }
    else if (!ShowsCheckBoxes())
        return wrote;
    for (int32_t i = 0; i < node->GetChildCount(); ++i)
    {
        YTreeNode* child = node->GetChild(i);
        const YString name = GetNodeName(child);
        // A node without a name could not be found again on loading, so it is left out with
        // everything below it.
        if (name.IsEmpty())
            continue;
        // The item is added first because the recursive call writes into it, and is taken out
        // again if nothing was written. With check boxes on, a closed, unchecked folder holding
        // one checked preset keeps its item, as the preset makes the call return true.
        YXMLNode* item = element.AddSubItem(YTextRef("item"));
        if (SaveItemStates(child, *item))
        {
            item->SetAttribute("id", YVariant(name));
            wrote = true;
        }
        else
            element.RemoveSubItem(item);
    }
    return wrote;
}

// A missing attribute means closed or unchecked, but a node for which no item was stored is not
// visited and keeps its present state.
void YPresetTree::LoadItemStates(YTreeNode* node, YXMLNode& element)
{
    // Counts nested calls so that the closing steps run once, in the outermost one. A return added
    // before the decrement would leave the count too high, and later loads would no longer rebuild
    // the rows.
    ++itemLoadDepth;
    if (ShowsCheckBoxes())
    {
        const YXMLAttribute* check = element.FindAttribute("check");
        node->SetCheck(check != nullptr ? check->GetValue().GetInt() & YTreeNode::kCheckMask : 0);
    }
    const YXMLAttribute* open = element.FindAttribute("open");
    node->SetOpen(open != nullptr && open->GetValue().GetInt() != 0);
    for (YXMLNode* item = element.GetFirstSubItem(); item != nullptr; item = item->GetNext())
    {
        if (!IsPresetTreeItem(*item))
            continue;
        const YString id = PresetTreeItemId(*item);
        if (id.IsEmpty())
            continue;
        // An item whose node is gone is skipped with its whole branch. Among siblings of equal
        // name the first one takes the state.
        if (YTreeNode* child = FindPresetChild(*node, id))
            LoadItemStates(child, *item);
    }
    // Closing the root's children after every node's load leaves what closing them once after
    // the outermost load leaves; the rows are rebuilt once.
    if (--itemLoadDepth > 0)
        return;
    if ((treeFlags & kOpenPathOnSelect) != 0 && GetRoot() != nullptr)
        for (int32_t i = 0; i < GetRoot()->GetChildCount(); ++i)
            GetRoot()->GetChild(i)->SetOpen(false);
    Actualise();
}

void YPresetTree::OpenAll(YTreeNode* node, bool open)
{
    if (node == nullptr)
        node = GetRoot();
    if (node == nullptr)
        return;
    if (!open)
    {
        for (int32_t i = 0; i < node->GetChildCount(); ++i)
            node->GetChild(i)->SetOpen(false);
    }
    else
    {
        // Iterative, so that a deep chain needs no deep stack.
        YArray<YTreeNode*> pending;
        pending.Add(node);
        while (!pending.IsEmpty())
        {
            YTreeNode* next = pending[pending.Count() - 1];
            pending.RemoveAt(pending.Count() - 1);
            for (int32_t i = 0; i < next->GetChildCount(); ++i)
            {
                next->GetChild(i)->SetOpen(true);
                pending.Add(next->GetChild(i));
            }
        }
    }
    Actualise();
}

bool YPresetTree::StoreNodePath(YTreeNode* node, YXMLNode& element, const YTextRef& name)
{
    if (node == nullptr)
        return false;
    YArray<YString> names;
    for (const YTreeNode* up = node; up != nullptr && up != GetRoot(); up = up->GetParent())
    {
        YString upName = GetNodeName(up);
        if (!upName.IsEmpty())
            names.Add(upName);
    }
    YXMLNode* path = element.AddSubItem(name);
    // The walk went upwards, so the names are written back to front: for a preset in a folder
    // below the root the array holds preset, folder and the items read folder, preset. The root is
    // not named, so its own path is an empty element.
    for (int32_t i = names.Count() - 1; i >= 0; --i)
        path->AddSubItem(YTextRef("item"))->SetAttribute("id", YVariant(names[i]));
    return true;
}

YTreeNode* YPresetTree::FindNodePath(YXMLNode& element, const YTextRef& name)
{
    YTreeNode* node = GetRoot();
    if (node == nullptr)
        return nullptr;
    YXMLNode* path = element.GetOrAddSubItem(name);
    // Each match becomes the node in which the next name is looked up. An item without an id or
    // without a matching child ends the walk, so the path of a deleted preset leads to its folder.
    for (YXMLNode* item = path->GetFirstSubItem(); item != nullptr; item = item->GetNext())
    {
        if (!IsPresetTreeItem(*item))
            continue;
        const YString id = PresetTreeItemId(*item);
        if (id.IsEmpty())
            break;
        YTreeNode* child = FindPresetChild(*node, id);
        if (child == nullptr)
            break;
        node = child;
    }
    return node;
}

bool YPresetTree::SaveSelectedPath(YXMLNode& element)
{
    return StoreNodePath(GetCurrent(), element, YTextRef("selected"));
}

YTreeNode* YPresetTree::FindSelectedPath(YXMLNode& element) { return FindNodePath(element, YTextRef("selected")); }

} // namespace corvale

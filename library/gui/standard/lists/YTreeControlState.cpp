/*
 * Saves a tree control's open nodes, checks and selected path into an XML element, puts them back,
 * and adds the tree's lines to the control help. Nodes are recognised by caption text, level by
 * level from the root, so saved state survives reordering but not a changed caption. Item states
 * lie as nested "item" elements directly under the window's element, the selection as one nested
 * chain under "selected". Loading goes in a fixed order: reset, item states, then the selection.
 */
#include "gui/standard/lists/YTreeControl.h"

#include "io/xml/YXMLNode.h"

namespace corvale
{
namespace
{

// Letter case is ignored, so "Item" counts too; other sub-elements, such as "selected", are passed
// over by the loaders.
bool IsTreeItemElement(const YXMLNode& element)
{
    return CompareNoCase(element.GetName().GetRef(), YTextRef("item")) == 0;
}

// An element without an id gives an empty string, which can match only a child with an empty
// caption.
YString TreeItemId(const YXMLNode& element)
{
    const YXMLAttribute* id = element.FindAttribute("id");
    return id != nullptr ? id->GetValue().GetString() : YString();
}

// The first child whose caption text is the id, or null.
YTreeNode* FindTreeChild(const YTreeNode& node, const YString& id)
{
    // Siblings with equal captions share one id, and the first of them answers for it.
    for (int32_t i = 0; i < node.GetChildCount(); ++i)
        if (node.GetChild(i)->GetText() == id)
            return node.GetChild(i);
    return nullptr;
}

void AddTreeHelpLine(YXMLNode& help, const char* line)
{
    help.AddSubItem(YString(kLiteral, "controlitem"))->SetValue(YVariant(YString(kLiteral, line)));
}

} // namespace

void YTreeControl::BuildHelp(YXMLNode& help)
{
    YListControl::BuildHelp(help);
    help.SetAttribute("controlname", YVariant(YString(kLiteral, "Tree-control")));
    AddTreeHelpLine(help, "<control>Left mouse button</control> selects an item. If you click on a check-box, the item "
                          "will be checked/unchecked.");
    AddTreeHelpLine(help, "<control>Mouse-wheel</control>, <control>Up</control> and <control>Down</control> arrow keys, "
                          "<control>Page Up</control> and <control> Page Down</control> move the selection.");
    AddTreeHelpLine(help, "<control>Enter</control> opens/closes the selected item.");
    AddTreeHelpLine(help, "<control>Space</control> checks or unchecks the selected item.");
    AddTreeHelpLine(help, "<control>Home</control> key selects the topmost item, <control>End</control> selects the last "
                          "one.");
}

// Tells the caller whether the element now carries anything worth keeping. Zero and closed are not
// written, because loading takes a missing attribute as exactly that.
bool YTreeControl::SaveNodeFlags(YTreeNode* node, YXMLNode& element)
{
    bool wrote = false;
    // Check values 1 to 3 are all stored as 1.
    if (ShowsCheckBoxes() && node->GetCheck() != 0)
    {
        element.SetAttribute("check", YVariant(int32_t(1)));
        wrote = true;
    }
    if (node->IsOpen())
    {
        element.SetAttribute("open", YVariant(int32_t(1)));
        wrote = true;
    }
    return wrote;
}

// Decides from the bottom up which elements stay: a child's element is added first, filled by the
// recursion and removed again if nothing in its subtree was written. A closed, unchecked node with
// a checked descendant keeps its bare element, since loading needs it to reach that descendant.
bool YTreeControl::SaveItemStates(YTreeNode* node, YXMLNode& element)
{
    bool wrote = SaveNodeFlags(node, element);
    for (int32_t i = 0; i < node->GetChildCount(); ++i)
    {
        YTreeNode* child = node->GetChild(i);
        const YString text = child->GetText();
        // Without a caption there is no id to find the node by, so its whole subtree is left out.
        if (text.IsEmpty())
            continue;
        YXMLNode* item = element.AddSubItem(YString(kLiteral, "item"));
        item->SetAttribute("id", YVariant(text));
        if (SaveItemStates(child, *item))
            wrote = true;
        else
            element.RemoveSubItem(item);
    }
    return wrote;
}

// Applies the element to the node and recurses into the children it names. Nodes the element
// doesn't name are not touched here, which is why LoadWindowState resets the tree first. loadDepth
// counts the nested calls so that the closing steps run once.
void YTreeControl::LoadItemStates(YTreeNode* node, YXMLNode& element)
{
    ++loadDepth;
    if (ShowsCheckBoxes())
    {
        // A stored check is 0 or 1; whatever else a file holds touches no other state bit.
        const YXMLAttribute* check = element.FindAttribute("check");
        node->SetCheck(check != nullptr && check->GetValue().GetInt() != 0 ? 1 : 0);
    }
    const YXMLAttribute* open = element.FindAttribute("open");
    node->SetOpen(open != nullptr && open->GetValue().GetInt() != 0);
    for (YXMLNode* item = element.GetFirstSubItem(); item != nullptr; item = item->GetNext())
    {
        if (!IsTreeItemElement(*item))
            continue;
        if (YTreeNode* child = FindTreeChild(*node, TreeItemId(*item)))
            LoadItemStates(child, *item);
    }
    // Example: the root's call raises the count to 1 and a child's to 2; the child leaves at 1 and
    // returns here, the root reaches 0 and goes on.
    if (--loadDepth > 0)
        return;
    // In this mode the top-level nodes end up closed whatever was stored; deeper nodes keep their
    // loaded state.
    if ((treeFlags & kOpenPathOnSelect) != 0 && root != nullptr)
        for (int32_t i = 0; i < root->GetChildCount(); ++i)
            root->GetChild(i)->SetOpen(false);
    Actualise();
}

// The walk goes from the selected node upwards, so the array is filled backwards and written from
// its end. With B selected under A, path holds B, A and the result is "selected" with item A
// containing item B.
bool YTreeControl::SaveSelectedPath(YXMLNode& element)
{
    if (current == nullptr || current == root)
        return false;
    YArray<YTreeNode*> path;
    for (YTreeNode* node = current; node != nullptr && node != root; node = node->GetParent())
        if (!node->GetText().IsEmpty())
            path.Add(node);
    if (path.IsEmpty())
        return false;
    YXMLNode* level = element.AddSubItem(YString(kLiteral, "selected"));
    for (int32_t i = path.Count() - 1; i >= 0; --i)
    {
        level = level->AddSubItem(YString(kLiteral, "item"));
        level->SetAttribute("id", YVariant(path[i]->GetText()));
    }
    return true;
}

bool YTreeControl::SaveWindowState(YXMLNode& element)
{
    bool wrote = YListControl::SaveWindowState(element);
    if (root == nullptr)
        return wrote;
    // Both results are taken before they are combined, since a short-circuiting || would skip
    // writing the states once something else was written.
    const bool path = SaveSelectedPath(element);
    // A hidden root is opened in the tree itself, so its "open" attribute is written and loading
    // doesn't leave it closed.
    if (!ShowsRoot())
        root->SetOpen(true);
    const bool states = SaveItemStates(root, element);
    return wrote || path || states;
}

// Follows the first item of each level and stops at the deepest node that still exists: for a
// stored A, B, C with C gone, B is the answer. Without a "selected" element it is the root, which
// must not be null when there is one.
YTreeNode* YTreeControl::FindSelectedPath(YXMLNode& element)
{
    YXMLNode* level = element.FindSubItem(YTextRef("selected"));
    YTreeNode* found = root;
    while (level != nullptr)
    {
        YXMLNode* item = level->GetFirstSubItem();
        while (item != nullptr && !IsTreeItemElement(*item))
            item = item->GetNext();
        if (item == nullptr)
            break;
        YTreeNode* child = FindTreeChild(*found, TreeItemId(*item));
        if (child == nullptr)
            break;
        found = child;
        level = item;
    }
    return found;
}

void YTreeControl::LoadSelectedPath(YXMLNode& element)
{
    YTreeNode* found = FindSelectedPath(element);
    current = found != nullptr && (found == root || found->IsDescendantOf(root)) ? found : root;
    EnsureNodeVisible(current);
    Invalidate();
    PostSelection();
}

void YTreeControl::LoadWindowState(YXMLNode& element)
{
    YListControl::LoadWindowState(element);
    if (root == nullptr)
        return;
    // No selection is held while the states change; LoadSelectedPath sets it again, at worst to
    // the root.
    current = nullptr;
    ResetStatesForLoad(root);
    LoadItemStates(root, element);
    LoadSelectedPath(element);
}

} // namespace corvale

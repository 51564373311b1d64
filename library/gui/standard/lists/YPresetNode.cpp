/*
 * Mirrors the folder elements of a preset index as tree nodes, keeps siblings in name order and
 * finds the node of a given element. Nodes point into the XML document without owning it, so the
 * document must outlive their use. Both tree walks keep their own stack instead of recursing.
 */
#include "gui/standard/lists/YPresetNode.h"

#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <vector>

namespace corvale
{
namespace
{

bool IsFolderElement(const YXMLNode& element)
{
    return CompareNoCase(element.GetName().GetRef(), YTextRef("Directory")) == 0;
}

// The folders that hold the ingredients of random settings: never shown in the tree.
bool IsRandomizerFolder(const YString& name)
{
    return CompareNoCase(name.GetRef(), YTextRef("Randomizer")) == 0 ||
           CompareNoCase(name.GetRef(), YTextRef("Randomizer Multi")) == 0;
}

} // namespace

void YPresetNode::BuildFolderTree(YPresetNode* node, YXMLNode& folder)
{
    // Iterative over the folder elements, so that a deep index needs no deep stack.
    std::vector<std::pair<YPresetNode*, YXMLNode*>> pending{{node, &folder}};
    // Remembers each visited parent, so sorting can wait until all folders are attached.
    std::vector<YPresetNode*> built;
    while (!pending.empty())
    {
        auto [parent, element] = pending.back();
        pending.pop_back();
        built.push_back(parent);
        for (YXMLNode* child = element->GetFirstSubItem(); child != nullptr; child = child->GetNext())
        {
            if (!IsFolderElement(*child))
                continue;
            // Read before the node is allocated, so a missing name throws without leaking a node.
            // The sorting below is then not reached.
            const YString name = child->GetRequiredAttribute("Name").GetString();
            // A skipped folder is never pushed, which drops its whole subtree.
            if (IsRandomizerFolder(name))
                continue;
            auto* folderNode = new YPresetNode(name);
            folderNode->element = child;
            parent->AddChild(folderNode);
            pending.emplace_back(folderNode, child);
        }
    }
    for (YPresetNode* parent : built)
        parent->SortChildrenByName();
}

void YPresetNode::SortChildrenByName()
{
    const int32_t count = GetChildCount();
    if (count < 2)
        return;
    std::vector<YTreeNode*> order;
    order.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        order.push_back(GetChild(i));
    // The casts are unchecked, so every child of a sorted node must be a YPresetNode.
    std::stable_sort(order.begin(), order.end(), [](YTreeNode* left, YTreeNode* right) {
        return CompareNoCase(static_cast<YPresetNode*>(left)->name.GetRef(),
                             static_cast<YPresetNode*>(right)->name.GetRef()) < 0;
    });
    // Let every child go, then add them back in name order: the sibling links follow.
    ClearChildren(true, false);
    for (YTreeNode* child : order)
        AddChild(child);
}

YPresetNode* YPresetNode::FindByElement(const YXMLNode* folder)
{
    std::vector<YPresetNode*> pending{this};
    while (!pending.empty())
    {
        YPresetNode* node = pending.back();
        pending.pop_back();
        // A null argument matches the first node that has no element.
        if (node->element == folder)
            return node;
        // Pushed last to first, so the first child is popped next: children A, B, C are visited in
        // that order, each with its subtree.
        for (int32_t i = node->GetChildCount() - 1; i >= 0; --i)
            if (auto* child = dynamic_cast<YPresetNode*>(node->GetChild(i)))
                pending.push_back(child);
    }
    return nullptr;
}

} // namespace corvale

#pragma once

#include "core/strings/YString.h"
#include "gui/standard/lists/YTreeNode.h"

namespace corvale
{

class YXMLNode;

// A node of the preset browser's tree: a preset folder, a preset or one of the browser's entries.
// Its name is its key in stored paths and item states (the caption is only what the row shows).
// GUI thread.
class YPresetNode : public YTreeNode
{
public:
    YPresetNode() = default;
    explicit YPresetNode(const YString& nodeName) : name(nodeName) {}

    // Adds a folder node below the node for each "Directory" child of the index element, in
    // document order and recursively, then sorts the node's children by name (ignoring case and
    // accents, stable). The "Randomizer" and "Randomizer Multi" folders are left out with
    // everything below them, at any depth. Raises the missing-attribute exception for a
    // "Directory" without "Name" (the nodes added so far stay).
    static void BuildFolderTree(YPresetNode* node, YXMLNode& folder);
    // The node itself when it stands for the element, else the first match below it (depth
    // first, in child order); null when none does.
    YPresetNode* FindByElement(const YXMLNode* folder);
    // Orders the children by name (ignoring case and accents; equal names keep their order).
    void SortChildrenByName();

    YString name;
    // The index element the node stands for: a "Directory", or the document's root for the root
    // node. Not owned.
    YXMLNode* element = nullptr;
};

} // namespace corvale

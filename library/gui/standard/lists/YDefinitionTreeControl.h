#pragma once

#include "gui/standard/lists/YTreeControl.h"

namespace corvale
{

class YXMLNode;

// The tree of the "treecontrol" element: its nodes are the definition's nested "item" elements
// under one top "item", the root. GUI thread.
class YDefinitionTreeControl : public YTreeControl
{
public:
    YDefinitionTreeControl(YControl* parent, const YString& name);

    // The tree attributes, a new owned root read from the first "item", then the current node
    // (the last "selected" in document order), "checkboxes", "showroot" and "open".
    void LoadDefinition(const YXMLNode& definition) override;
    // Fills the node (caption, "check", "hascheckbox", "enabled", "open") and appends one child
    // per "item", recursively; answers the last node marked "selected", or null.
    YTreeNode* LoadItems(YTreeNode& node, const YXMLNode& element);

    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);
};

} // namespace corvale

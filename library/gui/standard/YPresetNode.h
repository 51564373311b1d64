#pragma once

#include "core/YString.h"
#include "gui/standard/YTreeNode.h"

namespace corvale
{

// A node of the preset browser's tree: a preset folder, a preset or one of the browser's entries.
// Its name is its key in stored paths and item states (the caption is only what the row shows).
// GUI thread.
class YPresetNode : public YTreeNode
{
public:
    YPresetNode() = default;
    explicit YPresetNode(const YString& nodeName) : name(nodeName) {}

    YString name;
};

} // namespace corvale

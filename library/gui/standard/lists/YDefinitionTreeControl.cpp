/*
 * Builds a tree from nested XML elements. LoadDefinition makes the root, LoadItems fills it depth
 * first and passes the node to select back up, and the rows are rebuilt before that node is looked
 * up among them. The attributes for the whole tree come last, and "open" can override the open
 * states that single items asked for.
 */
#include "gui/standard/lists/YDefinitionTreeControl.h"

#include "core/maps/YHashedName.h"
#include "gui/standard/lists/YTreeNode.h"
#include "io/xml/YXMLNode.h"

#include <memory>
#include <vector>

namespace corvale
{
namespace
{

// A missing attribute leaves the bit as it was, so a new node keeps the setting kNewState gave it.
void SetNodeBit(YTreeNode& node, const YXMLNode& element, const char* name, uint8_t bit)
{
    if (const YXMLAttribute* attribute = element.FindAttribute(name))
        node.state = attribute->GetValue().GetBool() ? uint8_t(node.state | bit) : uint8_t(node.state & ~bit);
}

// A new node's state and its empty caption of formatted text.
void ResetNode(YTreeNode& node)
{
    node.state = YTreeNode::kNewState;
    node.caption.Edit().SetMarkup(YString());
}

} // namespace

YDefinitionTreeControl::YDefinitionTreeControl(YControl* parent, const YString& name) : YTreeControl(parent, name) {}

YControl* YDefinitionTreeControl::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* tree = new YDefinitionTreeControl(owner, YString());
    tree->LoadDefinition(element);
    return tree;
}

// The node itself is the first candidate, and marked descendants replace it because children are
// visited after their parent. With A marked and its children B and C marked too, C is returned.
YTreeNode* YDefinitionTreeControl::LoadItems(YTreeNode& node, const YXMLNode& element)
{
    node.caption.Edit().Load(element);
    if (const YXMLAttribute* check = element.FindAttribute("check"))
        node.SetCheck(check->GetValue().GetInt() & YTreeNode::kCheckMask);
    SetNodeBit(node, element, "hascheckbox", YTreeNode::kHasCheckBox);
    SetNodeBit(node, element, "enabled", YTreeNode::kEnabled);
    SetNodeBit(node, element, "open", YTreeNode::kOpen);
    YTreeNode* candidate = nullptr;
    if (const YXMLAttribute* selected = element.FindAttribute("selected"); selected != nullptr && selected->GetValue().GetInt() != 0)
        candidate = &node;
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (child->GetName() != "item")
            continue;
        // The unique_ptr owns the node until AddChild takes it over; the recursion goes on with
        // the pointer AddChild returns.
        std::unique_ptr<YTreeNode> made(CreateNode());
        ResetNode(*made);
        YTreeNode* added = node.AddChild(made.release());
        if (YTreeNode* below = LoadItems(*added, *child))
            candidate = below;
    }
    return candidate;
}

void YDefinitionTreeControl::LoadDefinition(const YXMLNode& definition)
{
    YTreeControl::LoadDefinition(definition);
    YTreeNode* top = CreateRoot();
    ResetNode(*top);
    treeFlags = uint8_t(treeFlags | kOwnsRoot);
    YTreeNode* candidate = nullptr;
    if (const YXMLNode* first = definition.FindSubItem("item"))
        candidate = LoadItems(*top, *first);
    RebuildRows();
    // The node is made visible before its row is looked up. When it still has no row (-1), the
    // selection stays as it is.
    if (candidate != nullptr && candidate != GetCurrent())
    {
        EnsureNodeVisible(candidate);
        const int32_t row = FindRow(candidate);
        if (row >= 0)
            SelectRow(row, false);
        Invalidate();
    }
    if (const YXMLAttribute* boxes = definition.FindAttribute("checkboxes"))
        listFlags = boxes->GetValue().GetBool() ? uint8_t(listFlags | kItemChecks) : uint8_t(listFlags & ~kItemChecks);
    if (const YXMLAttribute* shown = definition.FindAttribute("showroot"))
        treeFlags = shown->GetValue().GetBool() ? uint8_t(treeFlags | kShowRoot) : uint8_t(treeFlags & ~kShowRoot);
    if (const YXMLAttribute* open = definition.FindAttribute("open"))
    {
        // True opens the whole tree below the root, walking with a stack of pending nodes instead
        // of recursion. False closes the root's direct children and does not visit the nodes
        // deeper down.
        if (open->GetValue().GetBool())
        {
            // Every node below the root, to any depth.
            std::vector<YTreeNode*> pending;
            for (int32_t i = 0; i < top->GetChildCount(); ++i)
                pending.push_back(top->GetChild(i));
            while (!pending.empty())
            {
                YTreeNode* node = pending.back();
                pending.pop_back();
                node->SetOpen(true);
                for (int32_t i = 0; i < node->GetChildCount(); ++i)
                    pending.push_back(node->GetChild(i));
            }
        }
        else
        {
            for (int32_t i = 0; i < top->GetChildCount(); ++i)
                top->GetChild(i)->SetOpen(false);
        }
        // The rows built earlier no longer match the open flags.
        RebuildRows();
    }
}

} // namespace corvale

#pragma once

#include "gui/standard/lists/YPresetNode.h"
#include "gui/standard/lists/YTreeControl.h"

namespace corvale
{

// What a preset dropped on the preset tree is handed to: the node of the row it was dropped on,
// or null below the rows.
class YPresetDropTarget
{
public:
    virtual ~YPresetDropTarget() = default;
    virtual void MovePresetToFolder(YPresetNode* target) = 0;
};

// The preset browser's tree: the tree control over preset nodes, which stores its nodes by their
// names (matched without case) instead of their captions. The stored path of the current node is
// a flat list of "item" elements under "selected"; a closed node's children are stored only when
// the tree shows check boxes; a stored check keeps its two bits (so a grayed state returns).
// GUI thread.
class YPresetTree : public YTreeControl
{
public:
    YPresetTree(YControl* parent, const YString& name) : YTreeControl(parent, name) {}

    YTreeNode* CreateNode() override { return new YPresetNode(); }

    // Empties the element before the tree's window state goes in.
    bool SaveWindowState(YXMLNode& element) override;
    bool SaveItemStates(YTreeNode* node, YXMLNode& element) override;
    void LoadItemStates(YTreeNode* node, YXMLNode& element) override;

    // "check" = 1 (also for a grayed node) with check boxes on and a check state; true when written.
    bool StoreCheckState(YTreeNode* node, YXMLNode& element);
    // A child element of that name holding one "item" per named node from the topmost below the
    // root down to the node; false (nothing written) for a null node.
    bool StoreNodePath(YTreeNode* node, YXMLNode& element, const YTextRef& name);
    // The deepest node the path stored under the name reaches from the root (the root when
    // nothing matches; null without a root). A missing path element is added empty.
    YTreeNode* FindNodePath(YXMLNode& element, const YTextRef& name);

    // Null is the root. Opening opens every descendant, closing closes the direct children only;
    // the node itself keeps its state. The rows follow.
    void OpenAll(YTreeNode* node, bool open);

    // The node's name; empty for a node of another type.
    static YString GetNodeName(const YTreeNode* node);

    // Makes the node current (null clears), brings it into view and repaints, without the
    // selection event.
    void SelectNode(YTreeNode* node);
    // The option that opens the path to a node whenever it is selected.
    void SetOpenPathOnSelect(bool on) noexcept
    {
        treeFlags = on ? uint8_t(treeFlags | kOpenPathOnSelect) : uint8_t(treeFlags & ~kOpenPathOnSelect);
    }
    // Deletes the root with all its nodes (an owned root) and clears the root and the current
    // node; the tree repaints.
    void DeleteRoot();

    // Dragging: only a drag of type "preset" is taken; the row under the pointer becomes current.
    // True when a row is under the pointer.
    bool OnDragOver(const YString& dragType, YPoint point);
    // Hands the row under the pointer (or null) to the drop target; true when there was a row.
    bool OnDrop(YPoint point);
    bool AcceptsDrop(YControl* source, const YString& text, YPoint point) override;
    bool Drop(YControl* source, const YString& text, YPoint point) override;

    YPresetDropTarget* dropTarget = nullptr;

protected:
    bool SaveSelectedPath(YXMLNode& element) override;
    YTreeNode* FindSelectedPath(YXMLNode& element) override;

private:
    int32_t itemLoadDepth = 0;
};

} // namespace corvale

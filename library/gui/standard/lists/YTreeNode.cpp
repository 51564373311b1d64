/*
 * Keeps a tree of nodes in which each parent owns its children in an array, while the children are
 * also chained by sibling pointers and carry their depth. Adding and removing update array, chain
 * and depths together, and Detach turns a node into a root of its own.
 */
#include "gui/standard/lists/YTreeNode.h"

#include "core/containers/YAttachedObject.h"

namespace corvale
{

YTreeNode::YTreeNode() { caption.Edit(); }

YTreeNode::~YTreeNode()
{
    ClearChildren();
    DeleteUserObject();
}

YTreeNode* YTreeNode::AddChild(YTreeNode* child)
{
    if (!children.IsEmpty())
    {
        YTreeNode* last = children[children.Count() - 1];
        children.Add(child);
        last->nextSibling = child;
        child->previousSibling = last;
    }
    else
        children.Add(child);
    // previousSibling is not reset for a first child, so the child must be new or detached.
    child->parent = this;
    child->nextSibling = nullptr;
    child->SetDepth(depth + 1);
    return child;
}

void YTreeNode::SetDepth(int32_t value) noexcept
{
    // Iterative, so that a deep chain moved under another node needs no deep stack.
    depth = value;
    YTreeNode* node = this;
    while (node != nullptr)
    {
        if (node->HasChildren())
        {
            node = node->children[0];
            node->depth = node->parent->depth + 1;
            continue;
        }
        // Climbs to the nearest node with a next sibling. The comparison with the start node keeps
        // the walk out of that node's own siblings.
        while (node != this && node->nextSibling == nullptr)
            node = node->parent;
        if (node == this)
            break;
        node = node->nextSibling;
        node->depth = node->parent->depth + 1;
    }
}

bool YTreeNode::IsDescendantOf(const YTreeNode* ancestor) const noexcept
{
    for (const YTreeNode* node = parent; node != nullptr; node = node->parent)
        if (node == ancestor)
            return true;
    return false;
}

void YTreeNode::ClearChildren() noexcept
{
    // The count is read again after every deletion: a node's own destructor may act on the tree.
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        YTreeNode* child = children[i];
        // The slot is emptied first, so code run by the child's destructor can't reach the dying
        // node through the array.
        children[i] = nullptr;
        delete child;
    }
    children.Clear();
}

void YTreeNode::ClearChildren(bool keep, bool freeStorage) noexcept
{
    if (!keep)
    {
        ClearChildren();
        return;
    }
    for (YTreeNode* child : children)
        child->Detach();
    children.Clear(true, freeStorage);
}

void YTreeNode::RemoveChild(int32_t index, bool keep, bool shrink)
{
    YTreeNode* child = children.At(index);
    children.RemoveAt(index, shrink);
    // The neighbours are joined through the child's own pointers, so this must come before Detach
    // clears them. Removing B from A, B, C links A and C.
    if (child->previousSibling != nullptr)
        child->previousSibling->nextSibling = child->nextSibling;
    if (child->nextSibling != nullptr)
        child->nextSibling->previousSibling = child->previousSibling;
    child->Detach();
    if (!keep)
        delete child;
}

void YTreeNode::Detach() noexcept
{
    parent = nullptr;
    nextSibling = nullptr;
    previousSibling = nullptr;
    SetDepth(0);
}

void YTreeNode::SetUserObject(YAttachedObject* object, int32_t kind) noexcept
{
    // Setting the same object again only changes its kind; deleting it here would leave a dangling
    // pointer.
    if (object != userObject)
        DeleteUserObject();
    userObject = object;
    userKind = object != nullptr ? kind : 0;
}

void YTreeNode::DeleteUserObject() noexcept
{
    if (userKind == kOwnedUserObject)
        delete userObject;
    userObject = nullptr;
    userKind = 0;
}

} // namespace corvale

#pragma once

#include "core/containers/YArray.h"
#include "gui/controls/YCaption.h"

#include <cstdint>

namespace corvale
{

class YAttachedObject;

// One node of a tree control: a caption, a state byte (check state, enabled, open, check box)
// and owned children in display order. Trees of their own (presets, folders) derive from it and
// hand their nodes to the tree control through its node factory. A node owns its children, its
// caption reference and, when owned, its user object. GUI thread.
class YTreeNode
{
public:
    // State bits, the list items' own.
    static constexpr uint8_t kCheckMask = 0x03;
    static constexpr uint8_t kEnabled = 0x04;
    static constexpr uint8_t kOpen = 0x10;
    static constexpr uint8_t kHasCheckBox = 0x20;
    static constexpr uint8_t kNewState = kEnabled | kOpen | kHasCheckBox;
    // The user object's kind when the node deletes it.
    static constexpr int32_t kOwnedUserObject = 2;

    YTreeNode();
    YTreeNode(const YTreeNode&) = delete;
    YTreeNode& operator=(const YTreeNode&) = delete;
    // The children (each after its own), then the owned user object and the caption.
    virtual ~YTreeNode();

    // Appends the child (taken over; it must have no parent) and returns it. The child's depth and
    // its subtree's depths follow this node's.
    YTreeNode* AddChild(YTreeNode* child);
    // Deletes every descendant; the node itself stays, with an empty child array.
    void ClearChildren() noexcept;
    // Empties the child array: with keep the children are let go (the caller owns them, each
    // without a parent or siblings), else deleted with their subtrees; with freeStorage the
    // array's storage goes too.
    void ClearChildren(bool keep, bool freeStorage) noexcept;
    // Takes the child at the index out (kept as above, or deleted) and joins its neighbours; with
    // shrink the array's storage is trimmed to the count. Raises YException "Index out of range."
    // for an index outside the children, changing nothing.
    void RemoveChild(int32_t index, bool keep, bool shrink);

    int32_t GetChildCount() const noexcept { return children.Count(); }
    YTreeNode* GetChild(int32_t index) const noexcept { return children[index]; }
    bool HasChildren() const noexcept { return !children.IsEmpty(); }
    YTreeNode* GetParent() const noexcept { return parent; }
    YTreeNode* GetNextSibling() const noexcept { return nextSibling; }
    YTreeNode* GetPreviousSibling() const noexcept { return previousSibling; }
    int32_t GetDepth() const noexcept { return depth; }
    // True when the node lies below the ancestor (not the ancestor itself).
    bool IsDescendantOf(const YTreeNode* ancestor) const noexcept;

    int32_t GetCheck() const noexcept { return state & kCheckMask; }
    // Keeps the state's other bits.
    void SetCheck(int32_t check) noexcept { state = uint8_t((state & ~kCheckMask) | (check & kCheckMask)); }
    bool IsOpen() const noexcept { return (state & kOpen) != 0; }
    void SetOpen(bool open) noexcept { SetBit(kOpen, open); }
    bool IsEnabled() const noexcept { return (state & kEnabled) != 0; }
    void SetEnabled(bool enabled) noexcept { SetBit(kEnabled, enabled); }
    bool ShowsCheckBox() const noexcept { return (state & kHasCheckBox) != 0; }
    void SetShowsCheckBox(bool shows) noexcept { SetBit(kHasCheckBox, shows); }

    YString GetText() const { return caption.GetText(); }
    void SetText(const YString& text) { caption.SetText(text); }

    // The user object; kind kOwnedUserObject deletes it with the node (a previous owned one goes).
    void SetUserObject(YAttachedObject* object, int32_t kind) noexcept;
    YAttachedObject* GetUserObject() const noexcept { return userObject; }

    uint8_t state = kNewState;
    YSharedCaption caption;

private:
    void SetBit(uint8_t bit, bool on) noexcept { state = on ? uint8_t(state | bit) : uint8_t(state & ~bit); }
    void DeleteUserObject() noexcept;
    void SetDepth(int32_t value) noexcept;
    void Detach() noexcept;

    YTreeNode* parent = nullptr;
    YTreeNode* nextSibling = nullptr;
    YTreeNode* previousSibling = nullptr;
    int32_t depth = 0;
    YArray<YTreeNode*> children;
    int32_t userKind = 0;
    YAttachedObject* userObject = nullptr;
};

} // namespace corvale

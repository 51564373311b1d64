#include "gui/standard/lists/YTreeNode.h"

#include "core/containers/YAttachedObject.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace tree_node_test
{

// Counts its deletions in a shared counter.
class CountedObject : public YAttachedObject
{
public:
    explicit CountedObject(int32_t* counter) : counter(counter) {}
    ~CountedObject() override { ++*counter; }
    int32_t* counter;
};

TEST(YTreeNodeTest, ANewNodeIsEnabledOpenWithACheckBoxAndAnEmptyCaption)
{
    YTreeNode node;
    EXPECT_EQ(node.state, 0x34);
    EXPECT_TRUE(node.IsEnabled());
    EXPECT_TRUE(node.IsOpen());
    EXPECT_TRUE(node.ShowsCheckBox());
    EXPECT_EQ(node.GetCheck(), 0);
    EXPECT_NE(node.caption.Get(), nullptr);
    EXPECT_TRUE(node.GetText().IsEmpty());
    EXPECT_EQ(node.GetDepth(), 0);
    EXPECT_EQ(node.GetParent(), nullptr);
    EXPECT_FALSE(node.HasChildren());
    // The check state keeps the other bits.
    node.SetCheck(7);
    EXPECT_EQ(node.state, 0x37);
}

TEST(YTreeNodeTest, ChildrenAreLinkedAndADeepSubtreeTakesItsNewDepths)
{
    YTreeNode root;
    YTreeNode* a = root.AddChild(new YTreeNode());
    YTreeNode* b = root.AddChild(new YTreeNode());
    EXPECT_EQ(a->GetNextSibling(), b);
    EXPECT_EQ(b->GetPreviousSibling(), a);
    EXPECT_EQ(a->GetPreviousSibling(), nullptr);
    EXPECT_EQ(b->GetNextSibling(), nullptr);
    EXPECT_EQ(b->GetParent(), &root);

    // A subtree built apart, then hung below b: every level follows.
    auto* branch = new YTreeNode();
    YTreeNode* deep = branch;
    for (int32_t i = 0; i < 5; ++i)
        deep = deep->AddChild(new YTreeNode());
    YTreeNode* side = branch->AddChild(new YTreeNode());
    b->AddChild(branch);
    EXPECT_EQ(branch->GetDepth(), 2);
    EXPECT_EQ(side->GetDepth(), 3);
    EXPECT_EQ(deep->GetDepth(), 7);
    EXPECT_TRUE(deep->IsDescendantOf(b));
    EXPECT_FALSE(deep->IsDescendantOf(a));
    EXPECT_FALSE(b->IsDescendantOf(b));
}

TEST(YTreeNodeTest, ClearingChildrenDeletesEveryDescendantAndOnlyOwnedUserObjects)
{
    int32_t deleted = 0;
    CountedObject kept(&deleted);
    YTreeNode root;
    root.SetUserObject(new CountedObject(&deleted), YTreeNode::kOwnedUserObject);
    YTreeNode* a = root.AddChild(new YTreeNode());
    a->SetUserObject(new CountedObject(&deleted), YTreeNode::kOwnedUserObject);
    YTreeNode* grandchild = a->AddChild(new YTreeNode());
    grandchild->SetUserObject(new CountedObject(&deleted), YTreeNode::kOwnedUserObject);
    grandchild->AddChild(new YTreeNode())->SetUserObject(&kept, 1);
    root.AddChild(new YTreeNode())->SetUserObject(new CountedObject(&deleted), YTreeNode::kOwnedUserObject);

    root.ClearChildren();
    EXPECT_EQ(deleted, 3); // a, the grandchild and the second child; not the borrowed one
    EXPECT_FALSE(root.HasChildren());
    EXPECT_EQ(root.GetChildCount(), 0);
    // The node itself stays, with its own object, and takes children again.
    EXPECT_NE(root.GetUserObject(), nullptr);
    EXPECT_EQ(root.AddChild(new YTreeNode())->GetPreviousSibling(), nullptr);
    // Replacing an owned object deletes it.
    root.SetUserObject(nullptr, 0);
    EXPECT_EQ(deleted, 4);
}

} // namespace tree_node_test
} // namespace corvale

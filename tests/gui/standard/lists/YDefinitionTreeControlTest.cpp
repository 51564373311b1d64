/*
 * Builds the same nested tree from definition text in each test and varies only the attributes on
 * the tree element, to separate what an item sets for itself from what the tree imposes on its
 * nodes. Load() parses the text, adds the tree to the open window and returns it; the tests then
 * walk down from the root by child index. The style needs the fake font before the window opens,
 * and the fixture keeps that font alive.
 */
#include "gui/standard/lists/YDefinitionTreeControl.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YDefinitionTestSupport.h"
#include "gui/YFakeFontFace.h"
#include "gui/standard/lists/YTreeNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace corvale
{
namespace definition_tree_control_test
{

class YDefinitionTreeControlTest : public test::YControlBehaviourFixture
{
protected:
    YDefinitionTreeControlTest()
    {
        font = test::MakeFakeFont();
        style.font = font.get();
        OpenWindow();
    }
    // Root holds A, with A1 below it, and B, with B1 (holding B1a) and B2. Only A and B1 are
    // written as closed. The attributes are pasted into the tag unchanged, so they must be
    // well-formed XML.
    YDefinitionTreeControl* Load(const std::string& attributes)
    {
        YXMLNode definition;
        test::ParseDefinitionText(definition,
                                  "<window><treecontrol " + attributes +
                                      "><item text=\"Root\"><item text=\"A\" open=\"0\"><item text=\"A1\"/></item>"
                                      "<item text=\"B\" selected=\"1\"><item text=\"B1\" open=\"0\"><item text=\"B1a\"/>"
                                      "</item><item text=\"B2\" selected=\"1\" check=\"6\" enabled=\"0\"/></item>"
                                      "</item></treecontrol></window>");
        window->LoadDefinition(definition);
        auto* tree = dynamic_cast<YDefinitionTreeControl*>(window->GetChild(window->GetChildCount() - 1));
        EXPECT_NE(tree, nullptr);
        return tree;
    }
    std::unique_ptr<YFont> font;
};

TEST_F(YDefinitionTreeControlTest, NestedItemsBuildTheNodesAndTheLastSelectedBecomesCurrent)
{
    YDefinitionTreeControl* tree = Load("");
    YTreeNode* root = tree->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetText(), "Root");
    ASSERT_EQ(root->GetChildCount(), 2);
    YTreeNode* b = root->GetChild(1);
    ASSERT_EQ(b->GetChildCount(), 2);
    YTreeNode* b2 = b->GetChild(1);
    EXPECT_EQ(b2->GetText(), "B2");
    // Only the low two bits of the stored 6 remain, 6 & 3 = 2; a clamp to the largest state would
    // have given 3.
    EXPECT_EQ(b2->GetCheck(), 2);
    EXPECT_FALSE(b2->IsEnabled());
    EXPECT_TRUE(b2->ShowsCheckBox());
    // B and B2 are both selected: the later one in document order is current.
    EXPECT_EQ(tree->GetCurrent(), b2);
    EXPECT_NE(tree->treeFlags & YTreeControl::kOwnsRoot, 0);
}

TEST_F(YDefinitionTreeControlTest, OpenClosesOnlyTheRootsChildrenAndOpensEveryNode)
{
    YDefinitionTreeControl* closed = Load("open=\"0\" showroot=\"0\" checkboxes=\"1\"");
    YTreeNode* root = closed->GetRoot();
    EXPECT_FALSE(root->GetChild(0)->IsOpen());
    // A is closed by its own attribute anyway; B names no open state, so B is the node that shows
    // the tree's attribute at work.
    EXPECT_FALSE(root->GetChild(1)->IsOpen());
    // Deeper nodes keep their own flags.
    EXPECT_FALSE(root->GetChild(1)->GetChild(0)->IsOpen());
    EXPECT_TRUE(root->GetChild(1)->GetChild(1)->IsOpen());
    EXPECT_FALSE(closed->ShowsRoot());
    EXPECT_TRUE(closed->ShowsCheckBoxes());

    YDefinitionTreeControl* opened = Load("open=\"1\"");
    root = opened->GetRoot();
    // Opening is not limited to one level: it overrides the closed state that A and B1 carry
    // themselves, and reaches the leaf A1 too.
    EXPECT_TRUE(root->GetChild(0)->IsOpen());
    EXPECT_TRUE(root->GetChild(1)->GetChild(0)->IsOpen());
    EXPECT_TRUE(root->GetChild(0)->GetChild(0)->IsOpen());
}

} // namespace definition_tree_control_test
} // namespace corvale

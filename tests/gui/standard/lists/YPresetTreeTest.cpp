#include "gui/standard/lists/YPresetTree.h"

#include "gui/YControlBehaviourFixture.h"
#include "core/YException.h"
#include "gui/standard/containers/YScrollBar.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include "gui/YX11TestInput.h"

#include <functional>
#include <string>
#include <vector>

namespace corvale
{
namespace preset_tree_test
{

namespace cf = control_flags;
namespace vk = virtual_keys;

std::string Ascii(const YString& text)
{
    std::string bytes;
    for (char16_t unit : text.ToU16String())
        bytes.push_back(static_cast<char>(unit));
    return bytes;
}

std::string Name(const YTreeNode* node) { return node != nullptr ? Ascii(YPresetTree::GetNodeName(node)) : "-"; }

// A 200 x 100 preset tree at (10, 10) with rows of 20 pixels and a hidden root:
//   root - Factory (Bass (Deep, Warm), Lead), User (Mine)
// every node open. Captions are the names in capitals, so a key taken from a caption shows.
class YPresetTreeTest : public test::YControlBehaviourFixture
{
protected:
    YPresetTreeTest()
    {
        tree = new YPresetTree(window, YString("presets"));
        tree->position = YPoint{10, 10};
        tree->size = YSize{200, 100};
        tree->SetFlag(cf::kSizePassSetsSize, false);
        tree->fixedItemHeight = 20;
        tree->listFlags = YListControl::kPhysicalItemHeight;
        tree->treeFlags &= uint8_t(~YTreeControl::kShowRoot);
    }
    ~YPresetTreeTest() override { CloseWindow(); }

    YTreeNode* Add(YTreeNode* parent, const std::string& name)
    {
        auto* node = static_cast<YPresetNode*>(parent->AddChild(tree->CreateNode()));
        node->name = YString(name.c_str());
        std::string caption = name;
        for (char& c : caption)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        node->SetText(YString(caption.c_str()));
        return node;
    }
    void Build()
    {
        YTreeNode* root = tree->CreateRoot();
        static_cast<YPresetNode*>(root)->name = YString("root");
        YTreeNode* factory = Add(root, "Factory");
        YTreeNode* bass = Add(factory, "Bass");
        Add(bass, "Deep");
        Add(bass, "Warm");
        Add(factory, "Lead");
        Add(Add(root, "User"), "Mine");
    }
    YTreeNode* Find(const std::string& name) const
    {
        std::vector<YTreeNode*> open{tree->GetRoot()};
        while (!open.empty())
        {
            YTreeNode* node = open.back();
            open.pop_back();
            if (Name(node) == name)
                return node;
            for (int32_t i = 0; i < node->GetChildCount(); ++i)
                open.push_back(node->GetChild(i));
        }
        return nullptr;
    }
    std::string Rows() const
    {
        std::string rows;
        for (int32_t i = 0; i < tree->GetRowCount(); ++i)
            rows += (i > 0 ? " " : "") + Name(tree->GetRow(i));
        return rows;
    }
    int32_t Key(int32_t key)
    {
        YControlEvent down = Event(tree, YControlEvent::kKeyDown, {}, key);
        const int32_t handled = tree->HandleEvent(down);
        YControlEvent up = Event(tree, YControlEvent::kKeyUp, {}, key);
        tree->HandleEvent(up);
        return handled;
    }
    // The ids of the "item" children of an element, joined by spaces.
    static std::string Ids(const YXMLNode* element)
    {
        std::string ids;
        for (YXMLNode* item = element != nullptr ? element->GetFirstSubItem() : nullptr; item != nullptr;
             item = item->GetNext())
            if (item->GetName() == "item")
                ids += (ids.empty() ? "" : " ") + Ascii(item->GetAttributeString("id", YString()));
        return ids;
    }
    static const YXMLNode* Item(const YXMLNode* element, const char* id)
    {
        for (YXMLNode* item = element != nullptr ? element->GetFirstSubItem() : nullptr; item != nullptr;
             item = item->GetNext())
            if (item->GetName() == "item" && item->GetAttributeString("id", YString()) == id)
                return item;
        return nullptr;
    }

    YPresetTree* tree = nullptr;
};

TEST_F(YPresetTreeTest, AHiddenRootListsItsFirstChildsSubtreeAndClosingAFolderSelectsIt)
{
    Build();
    OpenWindow();
    EXPECT_EQ(Rows(), "Factory Bass Deep Warm Lead");
    // Closing all closes only the direct children; opening opens every descendant; the node
    // itself keeps its state.
    tree->OpenAll(Find("Factory"), false);
    EXPECT_EQ(Rows(), "Factory Bass Lead");
    EXPECT_TRUE(Find("Deep")->IsOpen());
    Find("Deep")->SetOpen(false);
    Find("Factory")->SetOpen(false);
    tree->OpenAll(nullptr, true);
    EXPECT_TRUE(Find("Deep")->IsOpen());
    EXPECT_TRUE(Find("Factory")->IsOpen());
    EXPECT_TRUE(tree->GetRoot()->IsOpen());
    tree->OpenAll(Find("Bass"), false);
    tree->OpenAll(Find("Bass"), true);
    EXPECT_EQ(Rows(), "Factory Bass Deep Warm Lead");
    tree->SelectRow(2, false);
    tree->ToggleOpen(Find("Bass"));
    EXPECT_EQ(Rows(), "Factory Bass Lead");
    EXPECT_EQ(Name(tree->GetCurrent()), "Bass");
    // The stored path of the current node names the nodes below the root, flat under "selected".
    YXMLNode state(YTextRef("state"));
    state.SetAttribute("stale", YVariant(int32_t(1)));
    EXPECT_TRUE(tree->SaveWindowState(state));
    EXPECT_EQ(state.FindAttribute("stale"), nullptr);
    const YXMLNode* selected = state.FindSubItem(YTextRef("selected"));
    EXPECT_EQ(Ids(selected), "Factory Bass");
    EXPECT_EQ(Ids(Item(selected, "Factory")), "");
}

TEST_F(YPresetTreeTest, StatesAreStoredByNameAndFoundWithoutCase)
{
    Build();
    tree->listFlags |= YListControl::kItemChecks;
    OpenWindow();
    Find("Lead")->SetCheck(2);
    Find("Mine")->SetCheck(1);
    Find("User")->SetOpen(false);
    tree->SelectRow(3, false); // Warm
    YXMLNode state(YTextRef("state"));
    ASSERT_TRUE(tree->SaveWindowState(state));
    // The root is stored open; a closed node's checked children are kept with check boxes on, a
    // grayed check as 1.
    EXPECT_EQ(state.GetAttributeString("open", YString()), "1");
    EXPECT_EQ(Ids(&state), "Factory User");
    const YXMLNode* user = Item(&state, "User");
    EXPECT_EQ(user->FindAttribute("open"), nullptr);
    EXPECT_EQ(Item(user, "Mine")->GetAttributeString("check", YString()), "1");
    EXPECT_EQ(Item(Item(&state, "Factory"), "Lead")->GetAttributeString("check", YString()), "1");

    // Names in other cases still match; a stored check keeps its two bits.
    YXMLNode* lead = const_cast<YXMLNode*>(Item(Item(&state, "Factory"), "Lead"));
    lead->SetAttribute("id", YVariant(YString("LEAD")));
    lead->SetAttribute("check", YVariant(int32_t(6)));
    YXMLNode* first = state.FindSubItem(YTextRef("selected"))->GetFirstSubItem();
    first->SetAttribute("id", YVariant(YString("factory")));
    tree->SetOpenBelow(nullptr, true, true);
    Find("Deep")->SetCheck(1);
    Find("Lead")->SetEnabled(false);
    tree->LoadWindowState(state);
    EXPECT_EQ(Name(tree->GetCurrent()), "Warm");
    EXPECT_EQ(Find("Lead")->GetCheck(), 2);
    EXPECT_FALSE(Find("Lead")->IsEnabled());
    EXPECT_EQ(Find("Mine")->GetCheck(), 1);
    EXPECT_EQ(Find("Deep")->GetCheck(), 0);
    EXPECT_FALSE(Find("User")->IsOpen());
    EXPECT_EQ(Rows(), "Factory Bass Deep Warm Lead");
}

TEST_F(YPresetTreeTest, SavingWithoutCheckBoxesSkipsChecksAndClosedChildren)
{
    Build();
    OpenWindow();
    Find("Lead")->SetCheck(1);
    Find("Bass")->SetOpen(false); // its open children are not visited
    YXMLNode state(YTextRef("state"));
    tree->SaveWindowState(state);
    // Leaves are open as new nodes are; the closed Bass is stored with none of its open children.
    const YXMLNode* factory = Item(&state, "Factory");
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(Ids(factory), "Lead");
    EXPECT_EQ(Ids(Item(&state, "User")), "Mine");
    EXPECT_EQ(std::string(Ascii(YXMLNode::SaveToText(state))).find("check"), std::string::npos);
}

TEST_F(YPresetTreeTest, AStoredPathEndsAtTheDeepestNodeStillFound)
{
    Build();
    OpenWindow();
    struct Case
    {
        std::vector<const char*> path;
        const char* expected;
    };
    const Case cases[] = {
        {{"Factory", "Gone", "Deep"}, "Factory"},
        {{"Factory", "Bass", "Warm"}, "Warm"},
        {{"Factory", "", "Bass"}, "Factory"},
        {{"Nothing"}, "root"},
        {{}, "root"},
    };
    for (const Case& c : cases)
    {
        YXMLNode state(YTextRef("state"));
        YXMLNode* selected = state.AddSubItem(YTextRef("selected"));
        for (const char* id : c.path)
            selected->AddSubItem(YTextRef("item"))->SetAttribute("id", YVariant(YString(id)));
        EXPECT_EQ(Name(tree->FindNodePath(state, YTextRef("selected"))), c.expected) << c.path.size();
    }
    // A missing path element is added empty and reaches the root; a null node stores nothing.
    YXMLNode empty(YTextRef("state"));
    EXPECT_EQ(tree->FindNodePath(empty, YTextRef("selected")), tree->GetRoot());
    EXPECT_NE(empty.FindSubItem(YTextRef("selected")), nullptr);
    EXPECT_FALSE(tree->StoreNodePath(nullptr, empty, YTextRef("other")));
    EXPECT_EQ(empty.FindSubItem(YTextRef("other")), nullptr);
}

TEST_F(YPresetTreeTest, ThousandsOfNodesOpenCloseCheckScrollAndComeBack)
{
    // 40 folders of 5 subfolders of 15 presets: 3,240 nodes.
    YTreeNode* root = tree->CreateRoot();
    tree->treeFlags |= YTreeControl::kShowRoot;
    tree->listFlags |= YListControl::kItemChecks;
    for (int32_t f = 0; f < 40; ++f)
    {
        YTreeNode* folder = Add(root, "F" + std::to_string(f));
        for (int32_t s = 0; s < 5; ++s)
        {
            YTreeNode* sub = Add(folder, "S" + std::to_string(s));
            sub->SetOpen(false);
            for (int32_t p = 0; p < 15; ++p)
                Add(sub, "P" + std::to_string(p));
        }
    }
    OpenWindow();
    EXPECT_EQ(tree->GetRowCount(), 1 + 40 * 6);
    for (int32_t f = 0; f < 40; ++f)
        root->GetChild(f)->SetOpen(false);
    tree->Actualise();
    EXPECT_EQ(tree->GetRowCount(), 41);
    tree->ToggleOpen(Find("F39"));
    EXPECT_EQ(tree->GetRowCount(), 46);
    // The opened folder is brought into view at the bottom of the list.
    EXPECT_EQ(tree->scrollBar->GetMaximum(), 46 * 20 - 1);
    EXPECT_GT(tree->scrollBar->GetPosition(), 0);
    EXPECT_EQ(Key(vk::kEnd), 1);
    EXPECT_EQ(Name(tree->GetCurrent()), "S4");
    EXPECT_EQ(Key(vk::kSpace), 1);
    EXPECT_EQ(tree->GetCurrent()->GetCheck(), 1);
    EXPECT_EQ(Key(vk::kHome), 1);
    EXPECT_EQ(tree->scrollBar->GetPosition(), 0);
    EXPECT_EQ(Key(vk::kPageDown), 1);
    EXPECT_EQ(Key(vk::kDown), 1);
    YTreeNode* paged = tree->GetCurrent();
    EXPECT_EQ(tree->FindRow(paged), 6); // a page of 100 / 20 rows, then one down

    YXMLNode state(YTextRef("state"));
    ASSERT_TRUE(tree->SaveWindowState(state));
    tree->SetOpenBelow(nullptr, true, true);
    tree->SelectRow(0, false);
    tree->LoadWindowState(state);
    EXPECT_EQ(tree->GetRowCount(), 46);
    EXPECT_EQ(tree->GetCurrent(), paged);
    EXPECT_EQ(Find("F39")->GetChild(4)->GetCheck(), 1);
    EXPECT_TRUE(Find("F39")->IsOpen());
}

TEST(YPresetNodeTest, ChildrenAreRemovedKeptOrClearedWithTheirLinks)
{
    YPresetNode parent(YString("parent"));
    YTreeNode* a = parent.AddChild(new YPresetNode(YString("a")));
    YTreeNode* b = parent.AddChild(new YPresetNode(YString("b")));
    YTreeNode* c = parent.AddChild(new YPresetNode(YString("c")));
    c->AddChild(new YPresetNode(YString("c1")));
    for (int32_t i = 0; i < 5; ++i)
        parent.AddChild(new YPresetNode(YString("x")));
    EXPECT_THROW(parent.RemoveChild(8, false, false), YException);
    EXPECT_THROW(parent.RemoveChild(-1, false, false), YException);
    EXPECT_EQ(parent.GetChildCount(), 8);

    // Kept: let go, without links; its neighbours join.
    parent.RemoveChild(1, true, true);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(b->GetNextSibling(), nullptr);
    EXPECT_EQ(a->GetNextSibling(), c);
    EXPECT_EQ(c->GetPreviousSibling(), a);
    EXPECT_EQ(parent.GetChildCount(), 7);
    delete b;
    // Deleted, with its subtree (the sanitizers see a leak or a double delete).
    parent.RemoveChild(0, false, false);
    EXPECT_EQ(parent.GetChild(0), c);
    EXPECT_EQ(c->GetPreviousSibling(), nullptr);

    // Cleared keeping the children: they stand alone at depth 0, their subtrees' depths follow.
    std::vector<YTreeNode*> kept;
    for (int32_t i = 0; i < parent.GetChildCount(); ++i)
        kept.push_back(parent.GetChild(i));
    parent.ClearChildren(true, true);
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(c->GetDepth(), 0);
    EXPECT_EQ(c->GetChild(0)->GetDepth(), 1);
    for (YTreeNode* node : kept)
        delete node;
}

// A preset tree in an editor-like window over the X11 service, hosted in a test parent at
// (600, 500), driven by XTest: rows of 20 pixels, check boxes, a hidden root over
//   root - Factory (Bass (Deep, Warm), Lead), User
class YPresetTreeX11Test : public test::YX11HostedWindowFixture
{
protected:
    void SetUp() override
    {
        YX11HostedWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        window = new YControl(&root, YString("window"));
        PrepareWindow(window);
        tree = new YPresetTree(window, YString("presets"));
        tree->position = YPoint{0, 0};
        tree->size = YSize{200, 120};
        tree->SetFlag(cf::kSizePassSetsSize, false);
        tree->fixedItemHeight = 20;
        tree->listFlags = YListControl::kPhysicalItemHeight | YListControl::kItemChecks;
        tree->treeFlags &= uint8_t(~YTreeControl::kShowRoot);
        tree->onCheckChanged.Subscribe(this, [this](const YTreeNodePayload& p) { checked.push_back(Name(p.node)); });
        YTreeNode* top = tree->CreateRoot();
        YTreeNode* factory = Add(top, "Factory");
        YTreeNode* bass = Add(factory, "Bass");
        Add(bass, "Deep");
        Add(bass, "Warm");
        Add(factory, "Lead");
        Add(top, "User");
    }
    YTreeNode* Add(YTreeNode* parent, const char* name)
    {
        auto* node = static_cast<YPresetNode*>(parent->AddChild(tree->CreateNode()));
        node->name = YString(name);
        node->SetText(YString(name));
        return node;
    }
    void Open()
    {
        ASSERT_TRUE(OpenHosted());
        ASSERT_TRUE(Pump([&] { return tree->GetRowCount() == 5 && tree->GetCurrent() != nullptr; }));
    }
    // A click at a point of the tree (the host shows it at its origin).
    static void Click(int32_t x, int32_t y) { test::ClickX11At(600 + x, 500 + y); }

    YControl* window = nullptr;
    YPresetTree* tree = nullptr;
    std::vector<std::string> checked;
};

TEST_F(YPresetTreeX11Test, ClicksSelectARowToggleItsCheckAndCloseAFolder)
{
    Open();
    ASSERT_EQ(Name(tree->GetRow(1)), "Bass");
    const int32_t checkLeft = tree->clientRect.left + tree->leftMargin + tree->GetLevel(tree->GetRow(1)) * tree->indent;
    const int32_t captionX = checkLeft + tree->checkBoxSize + tree->checkBoxMargin + 10;
    // A click on Lead's caption selects it.
    Click(captionX, tree->clientRect.top + 4 * 20 + 10);
    ASSERT_TRUE(Pump([&] { return Name(tree->GetCurrent()) == "Lead"; }));
    // On Deep's check box: checked, the event posted.
    const int32_t deepCheck = checkLeft + tree->indent + tree->checkBoxSize / 2;
    Click(deepCheck, tree->clientRect.top + 2 * 20 + 10);
    ASSERT_TRUE(Pump([&] { return !checked.empty(); }));
    EXPECT_EQ(tree->GetRow(2)->GetCheck(), 1);
    EXPECT_EQ(checked, std::vector<std::string>{"Deep"});
    // On Bass's expander: closed, its children leave the rows.
    Click(checkLeft - tree->indent + tree->connectorOffset, tree->clientRect.top + 1 * 20 + 10);
    ASSERT_TRUE(Pump([&] { return tree->GetRowCount() == 3; }));
    EXPECT_EQ(Name(tree->GetRow(2)), "Lead");
    EXPECT_EQ(Name(tree->GetCurrent()), "Lead");
}

} // namespace preset_tree_test
} // namespace corvale

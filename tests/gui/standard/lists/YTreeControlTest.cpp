#include "gui/standard/lists/YTreeControl.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/standard/containers/YScrollBar.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace tree_control_test
{

namespace cf = control_flags;

constexpr int32_t kEnter = 0x0D;
constexpr int32_t kSpace = 0x20;
constexpr int32_t kPageUp = 0x21;
constexpr int32_t kPageDown = 0x22;
constexpr int32_t kEnd = 0x23;
constexpr int32_t kHome = 0x24;
constexpr int32_t kUp = 0x26;
constexpr int32_t kDown = 0x28;
constexpr uint32_t kBackground = 0xFF102030u;
constexpr uint32_t kLine = 0xFFFFFFFFu; // the test style's colour 1

struct EventLog : YEventSubscriber
{
    int32_t selections = 0;
    std::vector<std::string> checks;
    std::vector<std::string> opens;
};

std::string Ascii(const YString& text)
{
    std::string bytes;
    for (char16_t unit : text.ToU16String())
        bytes.push_back(static_cast<char>(unit));
    return bytes;
}

std::string Text(const YTreeNode* node) { return node != nullptr ? Ascii(node->GetText()) : std::string("-"); }

// A 200 x 100 tree at (10, 10) of the test window with rows of 20 pixels over
//   root - A (A1, A2 (A2a)), B (B1), C
// every node open, as new nodes are.
class YTreeControlTest : public test::YControlBehaviourFixture
{
protected:
    YTreeControlTest()
    {
        tree = new YTreeControl(window, YString("tree"));
        tree->position = YPoint{10, 10};
        tree->size = YSize{200, 100};
        tree->SetFlag(cf::kSizePassSetsSize, false);
        tree->fixedItemHeight = 20;
        tree->listFlags = YListControl::kPhysicalItemHeight;
        tree->onSelect.Subscribe(&events, [this](const YControlNotifyPayload&) { ++events.selections; });
        tree->onCheckChanged.Subscribe(&events, [this](const YTreeNodePayload& p) { events.checks.push_back(Text(p.node)); });
        tree->onOpenChanged.Subscribe(&events, [this](const YTreeNodePayload& p) { events.opens.push_back(Text(p.node)); });
    }
    ~YTreeControlTest() override { CloseWindow(); }

    YTreeNode* Add(YTreeNode* parent, const char* text)
    {
        YTreeNode* node = parent->AddChild(new YTreeNode());
        node->SetText(YString(text));
        return node;
    }
    void Build()
    {
        YTreeNode* root = tree->CreateRoot();
        root->SetText(YString("root"));
        YTreeNode* a = Add(root, "A");
        Add(a, "A1");
        Add(Add(a, "A2"), "A2a");
        Add(Add(root, "B"), "B1");
        Add(root, "C");
    }
    YTreeNode* Find(const char* text) const
    {
        std::vector<YTreeNode*> open{tree->GetRoot()};
        while (!open.empty())
        {
            YTreeNode* node = open.back();
            open.pop_back();
            if (node->GetText() == text)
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
            rows += (i > 0 ? " " : "") + Text(tree->GetRow(i));
        return rows;
    }
    // A mouse event at a point of the tree (control coordinates).
    int32_t At(int32_t kind, int32_t x, int32_t y) { return Send(kind, YPoint{10 + x, 10 + y}); }
    // A press on row r at x.
    int32_t PressRow(int32_t row, int32_t x, int32_t kind = YControlEvent::kLeftDown)
    {
        return At(kind, x, row * 20 + 10 - tree->scrollBar->GetPosition());
    }
    int32_t Key(int32_t key)
    {
        YControlEvent down = Event(tree, YControlEvent::kKeyDown, {}, key);
        const int32_t handled = tree->HandleEvent(down);
        YControlEvent up = Event(tree, YControlEvent::kKeyUp, {}, key);
        EXPECT_EQ(tree->HandleEvent(up), 1);
        return handled;
    }

    YTreeControl* tree = nullptr;
    EventLog events;
};

TEST_F(YTreeControlTest, ANewTreeHasItsDefaultsPaintsNothingAndHasNoCurrentNode)
{
    EXPECT_EQ(tree->drawLines, 1);
    EXPECT_EQ(tree->leftMargin, 2);
    EXPECT_EQ(tree->indent, 14);
    EXPECT_EQ(tree->connectorOffset, 5);
    EXPECT_EQ(tree->captionGap, 2);
    EXPECT_EQ(tree->expanderSize, 9);
    EXPECT_EQ(tree->treeFlags, 0x0B);
    EXPECT_EQ(tree->controlType, 4);
    // The item height is the style's tree item height (metric 10 of the test style), unscaled.
    YTreeControl fresh(window, YString("fresh"));
    EXPECT_EQ(fresh.fixedItemHeight, 10);

    OpenWindow();
    EXPECT_EQ(tree->GetRoot(), nullptr);
    EXPECT_EQ(tree->GetCurrent(), nullptr);
    EXPECT_EQ(tree->GetRowCount(), 0);
    YBitmap bitmap;
    bitmap.SetSize(200, 100);
    bitmap.Fill(kBackground);
    YDrawerToYBitmap drawer(&bitmap);
    tree->Paint(drawer);
    for (int32_t i = 0; i < 200 * 100; ++i)
        ASSERT_EQ(bitmap.GetPixels()[i], kBackground);
    // Without a root every event goes to the control base.
    Key(kDown);
    EXPECT_EQ(tree->GetCurrent(), nullptr);
}

TEST_F(YTreeControlTest, TheDefinitionReadsTheListAndTreeOptions)
{
    YXMLNode definition(YTextRef("treecontrol"));
    definition.SetAttribute("itemchecks", YVariant(int32_t(1)));
    definition.SetAttribute("itemheight", YVariant(int32_t(24)));
    definition.SetAttribute("minvisiblerows", YVariant(int32_t(5)));
    definition.SetAttribute("showroot", YVariant(int32_t(0)));
    tree->listFlags = 0;
    tree->LoadDefinition(definition);
    EXPECT_TRUE(tree->ShowsCheckBoxes());
    EXPECT_EQ(tree->fixedItemHeight, 24);
    EXPECT_EQ(tree->minVisibleRows, 5);
    EXPECT_FALSE(tree->ShowsRoot());
    // Row metrics: the larger of the scaled item height and the tree item height; the check box
    // is metric 11. The own size is the minimum rows by the row height.
    style.scale = 1.5;
    int32_t width = -1;
    int32_t height = -1;
    tree->ComputeOwnSize(width, height);
    EXPECT_EQ(tree->rowHeight, 36);
    EXPECT_EQ(tree->checkBoxSize, 17); // 11 x 1.5 by the test style's rounding
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 5 * 36);
    tree->listFlags |= YListControl::kPhysicalItemHeight;
    tree->fixedItemHeight = 4;
    tree->ComputeOwnSize(width, height);
    EXPECT_EQ(tree->rowHeight, 15); // the tree item height 10 scaled
}

TEST_F(YTreeControlTest, RowsFollowOpenNodesFromTheStartNode)
{
    Build();
    OpenWindow();
    EXPECT_EQ(Rows(), "root A A1 A2 A2a B B1 C");
    EXPECT_EQ(Text(tree->GetCurrent()), "root");
    EXPECT_EQ(tree->scrollBar->GetMaximum(), 8 * 20 - 1);
    Find("A2")->SetOpen(false);
    Find("B")->SetOpen(false);
    tree->Actualise();
    EXPECT_EQ(Rows(), "root A A1 A2 B C");

    // A hidden root shows only its first child's subtree.
    tree->treeFlags &= uint8_t(~YTreeControl::kShowRoot);
    tree->Actualise();
    EXPECT_EQ(Rows(), "A A1 A2");
    EXPECT_EQ(Text(tree->GetCurrent()), "A"); // the root has no row: the first row is current

    // A hidden root without children: no rows, no current node, no own height.
    tree->GetRoot()->ClearChildren();
    tree->Actualise();
    EXPECT_EQ(tree->GetRowCount(), 0);
    EXPECT_EQ(tree->GetCurrent(), nullptr);
    int32_t width = -1;
    int32_t height = -1;
    tree->ComputeOwnSize(width, height);
    EXPECT_EQ(height, 2 * 20);
    Key(kDown); // no current node: the base
    EXPECT_EQ(tree->GetCurrent(), nullptr);
}

TEST_F(YTreeControlTest, OpeningAndClosingMovesTheCurrentNodeAndPostsEvents)
{
    Build();
    OpenWindow();
    tree->SelectRow(4, true); // A2a
    Tick();
    EXPECT_EQ(events.selections, 1);
    tree->ToggleOpen(Find("A"));
    EXPECT_EQ(Rows(), "root A B B1 C");
    EXPECT_EQ(Text(tree->GetCurrent()), "A");
    tree->ToggleOpen(Find("C")); // no children: nothing
    EXPECT_TRUE(events.opens.empty()); // posted for the tick
    Tick();
    EXPECT_EQ(events.opens, std::vector<std::string>{"A"});
    EXPECT_EQ(events.selections, 2);
    // Opening scrolls the opened branch into view as far as it fits below the node.
    YTreeNode* c = Find("C");
    for (const char* name : {"C1", "C2", "C3", "C4", "C5", "C6"})
        Add(c, name);
    c->SetOpen(false);
    tree->ToggleOpen(Find("A"));
    tree->SelectRow(0, false);
    tree->ToggleOpen(c);
    EXPECT_EQ(Rows(), "root A A1 A2 A2a B B1 C C1 C2 C3 C4 C5 C6");
    EXPECT_EQ(tree->scrollBar->GetPosition(), 7 * 20); // C at the top of the 5-row page

    // SetOpenBelow: closing closes the direct children, then the node and its ancestors;
    // opening opens every descendant and the path.
    Find("A2")->SetOpen(true);
    tree->SetOpenBelow(Find("A"), false, true);
    EXPECT_FALSE(Find("A2")->IsOpen());
    EXPECT_EQ(Rows(), "root");
    tree->SetOpenBelow(nullptr, true, true);
    EXPECT_EQ(Rows(), "root A A1 A2 A2a B B1 C C1 C2 C3 C4 C5 C6");
}

TEST_F(YTreeControlTest, KeysMoveTheSelectionToggleAndScroll)
{
    Build();
    tree->listFlags |= YListControl::kItemChecks;
    OpenWindow();
    // The page holds 100 / 20 = 5 rows.
    struct Case
    {
        int32_t from;
        int32_t key;
        const char* current;
    };
    const Case cases[] = {{0, kDown, "A"},   {7, kDown, "C"},  {0, kUp, "root"},   {3, kUp, "A1"},
                          {0, kEnd, "C"},    {5, kHome, "root"}, {1, kPageDown, "B1"}, {5, kPageDown, "C"},
                          {6, kPageUp, "A"}, {2, kPageUp, "root"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        tree->SelectRow(c.from, false);
        EXPECT_EQ(Key(c.key), 1);
        EXPECT_EQ(Text(tree->GetCurrent()), c.current);
    }
    // End scrolled the last row into view.
    tree->SelectRow(0, false);
    Key(kEnd);
    EXPECT_EQ(tree->scrollBar->GetPosition(), 8 * 20 - 100);
    Tick();
    const int32_t moved = events.selections;
    EXPECT_GT(moved, 0);

    // Space checks a node with a check box, Enter opens and closes.
    tree->SelectRow(1, false);
    Key(kSpace);
    EXPECT_EQ(Find("A")->GetCheck(), 1);
    Key(kEnter);
    EXPECT_EQ(Rows(), "root A B B1 C");
    Find("A")->SetShowsCheckBox(false);
    Key(kSpace); // no check box: opens
    EXPECT_EQ(Rows(), "root A A1 A2 A2a B B1 C");
    Tick();
    EXPECT_EQ(events.checks, std::vector<std::string>{"A"});
    EXPECT_EQ(events.opens, (std::vector<std::string>{"A", "A"}));
    // Other keys go on to the control base.
    YControlEvent other = Event(tree, YControlEvent::kKeyDown, {}, 0x41);
    EXPECT_EQ(tree->HandleEvent(other), 0);

    // The wheel scrolls through the bar (page 100: 6 pixels a notch), not with a modifier key.
    tree->scrollBar->SetPosition(30, false);
    YControlEvent wheel = Event(tree, YControlEvent::kWheel);
    wheel.wheel = -120;
    EXPECT_EQ(tree->HandleEvent(wheel), 1);
    EXPECT_EQ(tree->scrollBar->GetPosition(), 36);
    wheel.modifiers = YControlEvent::kControlKey;
    tree->HandleEvent(wheel);
    EXPECT_EQ(tree->scrollBar->GetPosition(), 36);
}

TEST_F(YTreeControlTest, InputBeforeTheFirstLayoutIsConsumedOutsideTheRows)
{
    Build();
    // No layout yet: the rows have no height. The rows and a client rectangle are there, so that
    // the press and the page keys would reach the division by the row height.
    ASSERT_EQ(tree->rowHeight, 0);
    tree->RebuildRows();
    tree->rowHeight = 0;
    tree->clientRect = YRect{0, 0, 199, 99};
    YControlEvent press = Event(tree, YControlEvent::kLeftDown, YPoint{30, 30});
    EXPECT_EQ(tree->HandleEvent(press), 1);
    for (int32_t key : {kPageDown, kPageUp, kDown, kEnter})
        EXPECT_EQ(Key(key), 1);
    EXPECT_EQ(Text(tree->GetCurrent()), "root");
    EXPECT_EQ(Rows(), "root A A1 A2 A2a B B1 C");
    Tick();
    EXPECT_EQ(events.selections, 0);
}

TEST_F(YTreeControlTest, ReplacingTheRootBeforeTheLayoutForgetsTheOldRows)
{
    Build();
    tree->UpdateRowMetrics();
    tree->RebuildRows();
    ASSERT_EQ(tree->GetRowCount(), 8);
    // The owned old root goes with its nodes; nothing may point into them afterwards.
    YTreeNode* fresh = tree->CreateRoot();
    EXPECT_EQ(tree->GetRowCount(), 0);
    EXPECT_EQ(tree->GetCurrent(), nullptr);
    YBitmap bitmap;
    bitmap.SetSize(200, 100);
    YDrawerToYBitmap drawer(&bitmap);
    tree->Paint(drawer);
    Key(kDown);
    EXPECT_EQ(tree->GetCurrent(), nullptr);
    OpenWindow();
    EXPECT_EQ(tree->GetCurrent(), fresh);
}

TEST_F(YTreeControlTest, PressesToggleChecksAndExpandersOrSelect)
{
    Build();
    tree->listFlags |= YListControl::kItemChecks;
    OpenWindow();
    // Row 1 (A, level 2, row left 2): expander column 2 + 2 + 14 = 18 .. 31, check box 32 .. 42.
    EXPECT_EQ(tree->checkBoxSize, 11);
    void* custom = nullptr;
    EXPECT_EQ(tree->GetCursor(YPoint{20, 30}, custom), 4);
    EXPECT_EQ(tree->GetCursor(YPoint{35, 30}, custom), 4);
    EXPECT_NE(tree->GetCursor(YPoint{60, 30}, custom), 4);
    EXPECT_NE(tree->GetCursor(YPoint{20, 70}, custom), 4); // A1 has no children

    PressRow(1, 35);
    EXPECT_EQ(Find("A")->GetCheck(), 1);
    Find("A")->SetCheck(2);
    PressRow(1, 42);
    EXPECT_EQ(Find("A")->GetCheck(), 0); // 2 becomes 0
    Find("B")->SetEnabled(false);
    tree->scrollBar->SetPosition(60, false);
    PressRow(5, 35);
    EXPECT_EQ(Find("B")->GetCheck(), 0); // disabled: no toggle
    tree->scrollBar->SetPosition(0, false);
    EXPECT_EQ(Text(tree->GetCurrent()), "root"); // check presses select nothing

    PressRow(1, 20);
    EXPECT_EQ(Rows(), "root A B B1 C");
    PressRow(2, 100);
    EXPECT_EQ(Text(tree->GetCurrent()), "B");
    PressRow(2, 100, YControlEvent::kLeftDoubleClick);
    EXPECT_EQ(Rows(), "root A B C");
    // Below the last row: consumed, nothing changes.
    EXPECT_EQ(PressRow(4, 100), 1);
    EXPECT_EQ(Text(tree->GetCurrent()), "B");
    Tick();
    EXPECT_EQ(events.checks, (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(events.opens, (std::vector<std::string>{"A", "B"}));
}

TEST_F(YTreeControlTest, SelectingWithThePathOptionClosesTheOtherBranches)
{
    Build();
    tree->treeFlags |= YTreeControl::kOpenPathOnSelect;
    OpenWindow();
    tree->scrollBar->SetPosition(60, false);
    PressRow(6, 150); // B1
    EXPECT_EQ(Text(tree->GetCurrent()), "B1");
    EXPECT_EQ(Rows(), "root A B B1 C");
    Tick();
    EXPECT_GE(events.selections, 1);
    // Without closing the other branches the path opens and the rest stays.
    tree->treeFlags &= uint8_t(~YTreeControl::kCloseOtherBranches);
    PressRow(1, 150); // A
    EXPECT_EQ(Rows(), "root A B B1 C");
}

TEST_F(YTreeControlTest, RowsPaintTheirLinesExpandersChecksAndCaptionsWhereTheGeometrySays)
{
    Build();
    tree->listFlags |= YListControl::kItemChecks;
    Find("A1")->SetShowsCheckBox(false);
    std::vector<std::pair<std::string, YRect>> captions;
    for (const char* name : {"A1", "A2"})
    {
        YCaption& caption = Find(name)->caption.Edit();
        caption.flags |= YCaption::kCustom;
        caption.drawCallback = [&captions, name](const YSharedCaption&, YDrawer&, const YRect& rect, uint8_t) {
            captions.emplace_back(name, rect);
        };
    }
    OpenWindow();
    YBitmap bitmap;
    bitmap.SetSize(200, 100);
    bitmap.Fill(kBackground);
    YDrawerToYBitmap drawer(&bitmap);
    tree->Paint(drawer);
    const auto pixel = [&bitmap](int32_t x, int32_t y) { return bitmap.GetPixels()[x + y * bitmap.GetWidth()]; };

    // A1 (depth 2, root shown, no check box): its caption starts 2 + 3 x 14 = 44 right of the
    // row's left edge (2); A2's after its 11-pixel check box and the gap.
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0].second.left, 2 + 44);
    EXPECT_EQ(captions[1].second.left, 2 + 44 + 11 + 2);
    // Row 2 (A1, y 40..59): its own line at 2 + 2 + 2 x 14 + 5 = 37 from the top, the connector
    // to 46 - 2 on the middle (50); A (level 2, followed by B) passes through at 23; the root
    // (followed by nothing) leaves 9 empty.
    EXPECT_EQ(pixel(37, 40), kLine);
    EXPECT_EQ(pixel(37, 59), kLine); // A2 follows A1
    EXPECT_EQ(pixel(44, 50), kLine);
    EXPECT_EQ(pixel(45, 50), kBackground);
    EXPECT_EQ(pixel(23, 40), kLine);
    EXPECT_EQ(pixel(23, 59), kLine);
    EXPECT_EQ(pixel(9, 45), kBackground);
    // Row 4 (A2a, last child, y 80..99): its line ends at the middle.
    EXPECT_EQ(pixel(51, 90), kLine);
    EXPECT_EQ(pixel(51, 91), kBackground);
    // Row 1 (A, y 20..39): the expander box of 9 centred on (23, 30): 19..27 x 26..34.
    EXPECT_EQ(pixel(19, 26), kLine);
    EXPECT_EQ(pixel(27, 34), kLine);
    EXPECT_EQ(pixel(18, 30), kBackground);
    // A's check box: 11 pixels at the caption x (32), centred in the row (top 24), framed in the
    // test style's colour 0.
    EXPECT_EQ(pixel(32, 24), 0xFF000000u);
    EXPECT_EQ(pixel(42, 34), 0xFF000000u);

    // Scrolled by 30: painting starts with row 1, half shown.
    captions.clear();
    tree->scrollBar->SetPosition(30, false);
    bitmap.Fill(kBackground);
    tree->Paint(drawer);
    EXPECT_EQ(captions.front().first, "A1");
    EXPECT_EQ(captions.front().second.top, 2 * 20 - 30);
    EXPECT_EQ(pixel(23, 0), kLine); // A's line, row 1's lower half
}

// A tree of whole rows in 90 pixels shows four rows of 20, as a list of whole rows does: the strip
// below them stays empty and takes no press, the bar's page is the four rows, and the tree scrolls
// by rows (the bar's pixels show the nearest row), so that End shows the last row whole at the
// bottom of the four. Before, the fifth row showed cut in half in the strip.
TEST_F(YTreeControlTest, ATreeOfWholeRowsShowsNoRowCut)
{
    Build();
    tree->size = YSize{200, 90};
    tree->wholeRows = true;
    OpenWindow();
    ASSERT_EQ(tree->clientRect.bottom - tree->clientRect.top + 1, 90);
    EXPECT_EQ(tree->scrollBar->GetPage(), 80);
    YBitmap bitmap;
    bitmap.SetSize(200, 90);
    YDrawerToYBitmap drawer(&bitmap);
    const auto stripIsEmpty = [&] {
        bitmap.Fill(kBackground);
        tree->Paint(drawer);
        bool empty = true;
        for (int32_t y = 80; y < 90; ++y)
            for (int32_t x = 0; x < 200; ++x)
                empty = empty && bitmap.GetPixels()[x + y * 200] == kBackground;
        return empty;
    };
    EXPECT_TRUE(stripIsEmpty());
    EXPECT_EQ(bitmap.GetPixels()[23 + 79 * 200], kLine) << "A's line, through the fourth row";
    tree->SelectRow(1, false);
    At(YControlEvent::kLeftDown, 150, 85);
    At(YControlEvent::kLeftUp, 150, 85);
    EXPECT_EQ(Text(tree->GetCurrent()), "A") << "a press in the strip";
    At(YControlEvent::kLeftDown, 150, 75);
    At(YControlEvent::kLeftUp, 150, 75);
    EXPECT_EQ(Text(tree->GetCurrent()), "A2");

    for (const auto& [bar, firstRow] : std::vector<std::pair<int32_t, int32_t>>{{27, 1}, {31, 2}, {9, 0}})
    {
        SCOPED_TRACE(bar);
        tree->scrollBar->SetPosition(bar, false);
        EXPECT_EQ(tree->GetRowRect(firstRow).top, tree->clientRect.top);
    }
    Key(kEnd);
    EXPECT_EQ(Text(tree->GetCurrent()), "C");
    EXPECT_EQ(tree->GetRowRect(7).bottom, tree->clientRect.top + 79);
    EXPECT_TRUE(stripIsEmpty());
}

// At the style's scale 2 (a window of an editor at 200 %) the row geometry doubles with the
// text: the indent, the connector's place and the expander box.
TEST_F(YTreeControlTest, TheRowGeometryScalesWithTheStyle)
{
    Build();
    style.scale = 2.0;
    std::vector<YRect> captions;
    YCaption& caption = Find("A1")->caption.Edit();
    caption.flags |= YCaption::kCustom;
    caption.drawCallback = [&captions](const YSharedCaption&, YDrawer&, const YRect& rect, uint8_t) {
        captions.push_back(rect);
    };
    OpenWindow();
    YBitmap bitmap;
    bitmap.SetSize(300, 6 * tree->rowHeight);
    bitmap.Fill(kBackground);
    YDrawerToYBitmap drawer(&bitmap);
    tree->Paint(drawer);
    const auto pixel = [&bitmap](int32_t x, int32_t y) { return bitmap.GetPixels()[x + y * bitmap.GetWidth()]; };
    // A1 (depth 2, root shown): its caption 2 x (2 + 3 x 14) = 88 right of the row's left edge.
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].left, 2 + 88);
    // Row 1 (A): its expander box of 18 centred on its line at 2 + 2 x (2 + 14 + 5) = 44.
    const int32_t middle = tree->rowHeight + tree->rowHeight / 2;
    EXPECT_EQ(pixel(35, middle), kLine);
    EXPECT_EQ(pixel(52, middle), kLine);
    EXPECT_EQ(pixel(34, middle), kBackground);
}

// Logs what the row painters are handed.
class RecordingStyle : public test::YTestStyle
{
public:
    struct Row
    {
        uint8_t flags;
        bool current;
        uint8_t drawerState;
    };
    void PaintItemSelection(YControl*, YDrawer& drawer, const YRect&, uint8_t flags, bool current) override
    {
        uint8_t state = 0;
        rows.push_back(Row{flags, current, drawer.GetState(state)});
    }
    void PaintItemCheckBox(YControl*, YDrawer&, int32_t check, const YRect&) override { checks.push_back(check); }
    std::vector<Row> rows;
    std::vector<int32_t> checks;
};

TEST_F(YTreeControlTest, RowPaintersGetTheNodeStateTheCurrentMarkAndADisabledPaintState)
{
    RecordingStyle recording;
    window->windowLook = &recording;
    Build();
    tree->listFlags |= YListControl::kItemChecks;
    Find("root")->SetOpen(false);
    Find("root")->SetCheck(2);
    OpenWindow();
    YBitmap bitmap;
    bitmap.SetSize(200, 100);
    YControlDrawerToYBitmap drawer(tree, &recording, 0x03, &bitmap);
    tree->Paint(drawer);
    ASSERT_EQ(recording.rows.size(), 1u);
    EXPECT_EQ(recording.rows[0].flags, 0x24 | 0x08 | 2);
    EXPECT_TRUE(recording.rows[0].current);
    EXPECT_EQ(recording.rows[0].drawerState, 0x03);
    EXPECT_EQ(recording.checks, std::vector<int32_t>{2});

    // A disabled current node: no current mark in the flags, and the enabled bit of the paint
    // state is off while its row paints.
    recording.rows.clear();
    Find("root")->SetEnabled(false);
    tree->Paint(drawer);
    ASSERT_EQ(recording.rows.size(), 1u);
    EXPECT_EQ(recording.rows[0].flags, 0x20 | 2);
    EXPECT_TRUE(recording.rows[0].current);
    EXPECT_EQ(recording.rows[0].drawerState, 0x02);
    uint8_t after = 0;
    EXPECT_EQ(drawer.GetState(after), 0x03);
    window->windowLook = &style;
}

TEST_F(YTreeControlTest, WindowStateKeepsThePathTheOpenAndTheCheckStates)
{
    Build();
    tree->listFlags |= YListControl::kItemChecks;
    OpenWindow();
    Find("A2")->SetCheck(2);
    Find("B")->SetOpen(false);
    tree->Actualise();
    tree->SelectRow(4, false); // A2a
    YXMLNode state(YTextRef("state"));
    EXPECT_TRUE(tree->SaveWindowState(state));
    YXMLNode* selected = state.FindSubItem(YTextRef("selected"));
    ASSERT_NE(selected, nullptr);
    YXMLNode* level = selected->FindSubItem(YTextRef("item"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetAttributeString("id", YString()), "A");
    level = level->FindSubItem(YTextRef("item"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetAttributeString("id", YString()), "A2");

    // Everything changed, then the state again: 2 comes back as 1.
    tree->SetOpenBelow(nullptr, true, true);
    Find("C")->SetCheck(1);
    tree->SelectRow(0, false);
    tree->LoadWindowState(state);
    EXPECT_EQ(Text(tree->GetCurrent()), "A2a");
    EXPECT_EQ(Find("A2")->GetCheck(), 1);
    EXPECT_EQ(Find("C")->GetCheck(), 0);
    EXPECT_EQ(Rows(), "root A A1 A2 A2a B C");
    Tick();
    EXPECT_EQ(events.selections, 1);

    // A path whose middle no longer matches selects the deepest matching node; a stored check
    // of any value touches only the check bits.
    YXMLNode odd(YTextRef("state"));
    YXMLNode* path = odd.AddSubItem(YTextRef("selected"))->AddSubItem(YTextRef("item"));
    path->SetAttribute("id", YVariant(YString("B")));
    path = path->AddSubItem(YTextRef("item"));
    path->SetAttribute("id", YVariant(YString("gone")));
    path->AddSubItem(YTextRef("item"))->SetAttribute("id", YVariant(YString("B1")));
    YXMLNode* item = odd.AddSubItem(YTextRef("item"));
    item->SetAttribute("id", YVariant(YString("A")));
    item->SetAttribute("check", YVariant(int32_t(-1)));
    item->SetAttribute("open", YVariant(YString("yes")));
    Find("A")->SetEnabled(false);
    Find("A")->SetShowsCheckBox(false);
    const uint8_t otherBits = Find("A")->state & uint8_t(~(YTreeNode::kCheckMask | YTreeNode::kOpen));
    tree->LoadWindowState(odd);
    EXPECT_EQ(Text(tree->GetCurrent()), "B");
    EXPECT_EQ(Find("A")->GetCheck(), 1);
    EXPECT_EQ(Find("A")->state & uint8_t(~(YTreeNode::kCheckMask | YTreeNode::kOpen)), otherBits);
}

TEST_F(YTreeControlTest, HelpNamesTheControlAndItsFiveGestures)
{
    YXMLNode help(YTextRef("help"));
    tree->BuildHelp(help);
    EXPECT_EQ(help.GetAttributeString("controlname", YString()), "Tree-control");
    std::vector<std::string> lines;
    for (YXMLNode* line = help.GetFirstSubItem(); line != nullptr; line = line->GetNext())
        if (line->GetName() == "controlitem")
            lines.push_back(Ascii(line->GetValue().GetString()));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "<control>Enter</control> opens/closes the selected item.");
    EXPECT_EQ(lines[4], "<control>Home</control> key selects the topmost item, <control>End</control> selects the last one.");
}

} // namespace tree_control_test
} // namespace corvale

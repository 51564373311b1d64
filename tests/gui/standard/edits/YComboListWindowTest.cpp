/*
 * Tests pop-up lists whose items can open further lists, forming a cascade linked in both
 * directions through childList and parentList. Events are handed straight to a list, and work that
 * the lists put off, such as opening a sub-list or firing a click, runs only when a test calls
 * Tick. Whatever list the user acts in, the outcome is read from the root: 1 with the item and its
 * value for a pick, 2 with -1 and no item otherwise. The remaining tests cover columns, placement
 * at the screen's edge, the cursor and the painted arrow.
 */
#include "gui/standard/edits/YComboListWindow.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YListItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace corvale
{
namespace combo_list_window_test
{

namespace cf = control_flags;

constexpr int32_t kEnter = virtual_keys::kEnter;
constexpr int32_t kEscape = virtual_keys::kEscape;
constexpr int32_t kLeft = virtual_keys::kLeft;
constexpr int32_t kRight = virtual_keys::kRight;
constexpr int32_t kDown = virtual_keys::kDown;

// The fixture's open window over a work area of 1920 x 1080; lists of rows 20 pixels high whose
// item i has the value 10 * i + 1.
class YComboListWindowTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YComboListWindowTest()
    {
        // Rectangles include their right and bottom edges, so 0 to 1919 is a width of 1920.
        fake->primaryWorkArea = YRect{0, 0, 1919, 1079};
        // The lists hang from the module's root control.
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
    }
    // Handlers are removed first, then the lists are deleted from the newest to the oldest, and
    // the window they were made for goes last. Sub-lists are created after the lists that open
    // them, so they are deleted before them.
    ~YComboListWindowTest() override
    {
        UnsubscribeAll();
        for (auto it = lists.rbegin(); it != lists.rend(); ++it)
            delete *it;
        CloseWindow();
    }
    // Makes a list with one item for each text, with the values 1, 11, 21 and so on. Callers do
    // not delete it: it is remembered for the destructor.
    YComboListWindow* List(const char* name, std::initializer_list<const char*> texts)
    {
        auto* list = new YComboListWindow(window, YString(name));
        lists.push_back(list);
        list->fixedItemHeight = 20;
        list->listFlags = YListControl::kPhysicalItemHeight;
        auto* items = new YOwnedItemList(true);
        int32_t value = 1;
        for (const char* text : texts)
        {
            items->Add(new YListItem(YSharedCaption(text, 24), value));
            value += 10;
        }
        list->SetModel(items, true);
        return list;
    }
    // Starts from an empty list and replaces its model. The values here are the plain index, not
    // the numbering used by List.
    YComboListWindow* NumberedList(const char* name, int32_t count)
    {
        YComboListWindow* list = List(name, {});
        auto* items = new YOwnedItemList(true);
        for (int32_t i = 0; i < count; ++i)
            items->Add(new YListItem(YSharedCaption(std::to_string(i).c_str(), 24), i));
        list->SetModel(items, true);
        return list;
    }
    static YListItem* Item(YComboListWindow* list, int32_t index) { return list->GetListItem(index); }
    static int32_t Key(YComboListWindow* list, int32_t key, int32_t kind = YControlEvent::kKeyDown)
    {
        YControlEvent event = Event(list, kind, YPoint{}, key);
        return list->HandleEvent(event);
    }
    // Tells a list that another window is taking the focus. The event carries that window as a
    // number in its other field.
    static void FocusTo(YComboListWindow* list, YControl* other)
    {
        YControlEvent event = Event(list, YControlEvent::kWindowFocus);
        event.sender = 0;
        event.other = reinterpret_cast<uint64_t>(other);
        list->HandleEvent(event);
    }

    // root "alpha", "beta" > mid "gamma", "delta" > leaf "epsilon", "zeta": Down and Right walk
    // from the root into the leaf, whose current item is "epsilon" (value 1).
    void BuildCascade()
    {
        root = List("root", {"alpha", "beta"});
        mid = List("mid", {"gamma", "delta"});
        leaf = List("leaf", {"epsilon", "zeta"});
        Item(root, 1)->SetSubmenu(mid, false);
        Item(mid, 1)->SetSubmenu(leaf, false);
        // Replaces the 1 that List gave this item. The first items of root and mid have that value
        // too, so only 42 shows that the result came from the leaf.
        Item(leaf, 0)->SetValue(42);
        Item(leaf, 0)->clickEvent.Subscribe(this, [this](const YListItemClick& click) { clicked.push_back(click.item); });
    }
    void WalkIntoLeaf()
    {
        // Down moves to "beta", which has the sub-list. The sub-list opens on the next tick, not
        // during the key press.
        Key(root, kDown);
        Tick();
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(mid->IsVisible());
        EXPECT_EQ(root->childList, mid);
        EXPECT_EQ(mid->parentList, root);
        // The sub-list is already open; Right steps into it, so that the next Down moves from
        // "gamma" to "delta".
        Key(root, kRight);
        Key(mid, kDown);
        Tick();
        ASSERT_TRUE(leaf->IsVisible());
        EXPECT_EQ(mid->childList, leaf);
        Key(mid, kRight);
    }

    std::vector<YComboListWindow*> lists;
    YComboListWindow* root = nullptr;
    YComboListWindow* mid = nullptr;
    YComboListWindow* leaf = nullptr;
    std::vector<YListItem*> clicked;
};

TEST_F(YComboListWindowTest, PickingAnItemThreeLevelsDeepFiresItsClickOnceAndTheRootRunAnswersOne)
{
    BuildCascade();
    // The script runs inside ShowModal in place of a real modal loop, so the keys are pressed
    // while the root is running.
    fake->modalScript = [&](YControl* running) {
        ASSERT_EQ(running, root);
        WalkIntoLeaf();
        Key(leaf, kEnter);
        // The click is deferred to the GUI tick.
        EXPECT_TRUE(clicked.empty());
    };
    EXPECT_EQ(root->ShowModal(), 1);
    // The item was picked two levels further down, yet its value and the item itself are reported
    // by the root.
    EXPECT_EQ(root->result, 42);
    EXPECT_EQ(root->chosenItem, Item(leaf, 0));
    EXPECT_EQ(root->childList, nullptr);
    EXPECT_FALSE(mid->IsVisible());
    EXPECT_FALSE(leaf->IsVisible());
    // The first tick delivers the click that was put off; the second shows that it is not
    // delivered again.
    Tick();
    Tick();
    EXPECT_EQ(clicked, std::vector<YListItem*>{Item(leaf, 0)});
}

TEST_F(YComboListWindowTest, EscapeInASubListClosesTheWholeCascadeAndTheRootRunAnswersTwo)
{
    BuildCascade();
    fake->modalScript = [&](YControl*) {
        WalkIntoLeaf();
        EXPECT_EQ(Key(leaf, kEscape), 1);
        // The release of Escape comes after the press has closed the cascade, and the leaf still
        // consumes it.
        EXPECT_EQ(Key(leaf, kEscape, YControlEvent::kKeyUp), 1);
    };
    EXPECT_EQ(root->ShowModal(), 2);
    EXPECT_EQ(root->result, -1);
    EXPECT_EQ(root->chosenItem, nullptr);
    EXPECT_FALSE(mid->IsVisible());
    EXPECT_FALSE(leaf->IsVisible());
    EXPECT_EQ(mid->childList, nullptr);
    Tick();
    EXPECT_TRUE(clicked.empty());
}

TEST_F(YComboListWindowTest, LeftClosesOnlyTheInnermostListAndARootPassesArrowsToItsOwner)
{
    BuildCascade();
    // Returns at once, unlike a modal run, so the test can go on sending keys itself.
    root->ShowModeless();
    WalkIntoLeaf();
    EXPECT_EQ(Key(leaf, kLeft), 1);
    EXPECT_FALSE(leaf->IsVisible());
    // Both ends of the link between mid and leaf are cleared, while the lists above stay open.
    EXPECT_EQ(mid->childList, nullptr);
    EXPECT_EQ(leaf->parentList, nullptr);
    EXPECT_TRUE(mid->IsVisible());
    EXPECT_TRUE(root->IsVisible());

    // A root's Left, and Right over an item without a sub-list, go to the owner control.
    test::YLoggingControl* owner = Child(window, "owner", YRect{0, 0, 9, 9});
    root->ownerControl = owner;
    // Removes what was logged before, so that the check below sees only the two keys passed on.
    log.clear();
    Key(root, kLeft);
    // "alpha" has no sub-list, so Right has nothing to step into.
    root->SelectItem(0, false);
    Key(root, kRight);
    EXPECT_EQ(log, (std::vector<std::string>{"owner:13", "owner:13"}));
}

TEST_F(YComboListWindowTest, ItemsSpreadOverColumnsWhenTheyDoNotFitTheWorkAreasHeight)
{
    struct Case
    {
        int32_t items;
        YRect workArea;
        int32_t columns;
        int32_t height;
    };
    // 100 rows of 20 on 1080 pixels: 54 rows fit a column, so 2 columns of 50. Without a font a
    // caption measures only its spacing (4), so columns are 8 wide: a work area 16 pixels wide
    // holds 2 of them. The list box's own size (a 17-pixel check-box column, two rows) is never
    // lowered.
    const Case cases[] = {{100, YRect{0, 0, 1919, 1079}, 2, 1000},
                          {10, YRect{0, 0, 1919, 1079}, 1, 200},
                          {200, YRect{0, 0, 15, 1079}, 2, 2000},
                          {3, YRect{0, 0, 1919, 9}, 3, 40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.items);
        YComboListWindow* list = NumberedList("numbers", c.items);
        // Sets the work area for this list only; the fixture's own stays as it is.
        fake->windowWorkAreas[list] = c.workArea;
        int32_t width = 0;
        int32_t height = 0;
        list->ComputeOwnSize(width, height);
        EXPECT_EQ(list->GetColumnCount(), c.columns);
        EXPECT_EQ(list->rowHeight, 20);
        EXPECT_EQ(height, c.height);
        // One and two columns need 8 and 16 pixels and are raised to 17; three columns need 24 and
        // keep it.
        EXPECT_EQ(width, std::max(17, 8 * c.columns));
    }
}

TEST_F(YComboListWindowTest, ASubListNearTheRightEdgeMovesLeftUntilItFits)
{
    root = List("root", {"alpha", "beta", "gamma"});
    mid = List("mid", {"delta"});
    mid->minimalClientSize = YSize{300, 40};
    Item(root, 2)->SetSubmenu(mid, false);
    root->minimalClientSize = YSize{100, 60};
    // The root opens at the pointer, close enough to the right edge that a sub-list 300 wide
    // cannot fit beside it.
    fake->screenPointer = YPoint{1700, 300};
    root->ShowModeless();
    ASSERT_TRUE(root->IsVisible());
    const YPoint at = root->position;
    EXPECT_EQ(at, (YPoint{1700, 300}));
    root->SelectItem(2, true);
    Tick();
    ASSERT_TRUE(mid->IsVisible());
    const YSize shown = mid->GetEffectiveSize();
    // Beside the root would end past 1919: it ends at the edge instead, over the root, and sits
    // at the top of the item's row.
    EXPECT_EQ(mid->position.x, 1919 - shown.width + 1);
    // Shows that the sub-list was shifted and not moved over to the root's left side, where it
    // would start no further right than the root's position less its own width.
    EXPECT_GT(mid->position.x, at.x - shown.width);
    EXPECT_EQ(mid->position.y, at.y + 2 * 20 + root->clientRect.top);
    // The native window has to be in the same place as the control says.
    EXPECT_EQ(fake->Window(mid).rectangle.left, mid->position.x);
    EXPECT_EQ(mid->ownerWindow, root);
}

TEST_F(YComboListWindowTest, OnlyAWindowOutsideTheCascadeTakingTheFocusClosesIt)
{
    BuildCascade();
    root->ShowModeless();
    WalkIntoLeaf();
    // Its own sub-lists and lists above take the focus: nothing closes.
    FocusTo(root, leaf);
    FocusTo(leaf, mid);
    EXPECT_TRUE(root->IsVisible() && mid->IsVisible() && leaf->IsVisible());
    // A root with an owner control leaves closing to it.
    root->ownerControl = window;
    // The focus goes outside the cascade, but with an owner control set the lists stay open.
    FocusTo(leaf, window);
    EXPECT_TRUE(root->IsVisible() && leaf->IsVisible());
    root->ownerControl = nullptr;
    FocusTo(leaf, window);
    EXPECT_FALSE(root->IsVisible());
    EXPECT_FALSE(mid->IsVisible());
    EXPECT_FALSE(leaf->IsVisible());
    // Losing the focus ends the run just as Escape does, with 2 and no result.
    EXPECT_EQ(root->modalResult, 2);
    EXPECT_EQ(root->result, -1);
}

TEST_F(YComboListWindowTest, ADisabledItemNeitherOpensItsSubListNorIsPicked)
{
    root = List("root", {"alpha", "beta", "gamma"});
    mid = List("mid", {"delta"});
    Item(root, 1)->SetSubmenu(mid, false);
    Item(root, 1)->SetEnabled(false);
    Item(root, 2)->SetEnabled(false);
    root->ShowModeless();
    // Item 1 is disabled and has a sub-list, item 2 is disabled and has none, so both opening and
    // picking are covered.
    for (const int32_t index : {1, 2})
    {
        SCOPED_TRACE(index);
        root->SelectItem(index, true);
        Tick();
        // The keys are consumed although they have no effect. The tick after them would bring out
        // an opening that was only put off.
        EXPECT_EQ(Key(root, kEnter), 1);
        EXPECT_EQ(Key(root, kRight), 1);
        Tick();
        EXPECT_FALSE(mid->IsVisible());
        EXPECT_EQ(root->childList, nullptr);
        EXPECT_TRUE(root->IsVisible());
        EXPECT_EQ(root->chosenItem, nullptr);
        EXPECT_EQ(root->result, -1);
    }
}

TEST_F(YComboListWindowTest, AReleaseOnAnItemPicksItAndTheCursorShowsWhereItemsAre)
{
    root = List("root", {"alpha", "beta", "gamma"});
    root->ShowModeless();
    ASSERT_GT(root->GetColumnWidth(), 0);
    const YPoint origin{root->clientRect.left, root->clientRect.top};
    // Starts as something other than null, so that the check below proves the call clears it.
    void* custom = reinterpret_cast<void*>(1);
    // Three rows of 20 cover 0 to 59: 45 lies in the last one and gives 4, while 65 and -5 lie
    // below and above the rows and give 5.
    EXPECT_EQ(root->GetCursor(YPoint{origin.x + 1, origin.y + 45}, custom), 4);
    EXPECT_EQ(custom, nullptr);
    EXPECT_EQ(root->GetCursor(YPoint{origin.x + 1, origin.y + 65}, custom), 5);
    EXPECT_EQ(root->GetCursor(YPoint{origin.x + 1, origin.y - 5}, custom), 5);

    // Moving over "beta" makes it current; the release there picks it.
    const YPoint beta{origin.x + 1, origin.y + 25};
    for (const int32_t kind : {YControlEvent::kMouseMove, YControlEvent::kLeftDown, YControlEvent::kLeftUp})
    {
        YControlEvent event = Event(root, kind, beta);
        root->HandleEvent(event);
    }
    EXPECT_EQ(root->chosenItem, Item(root, 1));
    // "beta" has index 1, and 10 * 1 + 1 = 11.
    EXPECT_EQ(root->result, 11);
    EXPECT_FALSE(root->IsVisible());
    EXPECT_EQ(root->modalResult, 1);

    YComboListWindow* empty = List("empty", {});
    EXPECT_EQ(empty->GetCursor(YPoint{1, 1}, custom), 5);
}

// The test style with a 6 x 6 right arrow as standard icon 1.
class ArrowStyle : public test::YTestStyle
{
public:
    ArrowStyle()
    {
        arrow.SetSize(6, 6);
        arrow.Fill(255);
    }
    // Hands out a pointer to its own member, so the style has to outlive any painting that uses
    // it. Other indices have no icon.
    YAlphaMask* GetStdIcon(int32_t index, YControl*, uint8_t) override { return index == 1 ? &arrow : nullptr; }
    YAlphaMask arrow;
};

TEST_F(YComboListWindowTest, OnlyRowsWithASubListPaintTheArrowInTheStylesColourOne)
{
    ArrowStyle arrowStyle;
    root = List("root", {"alpha", "beta", "gamma"});
    mid = List("mid", {"delta"});
    Item(root, 1)->SetSubmenu(mid, false);
    // The look is set before the list is shown, so that the size worked out on opening already
    // includes the room for the arrow.
    root->windowLook = &arrowStyle;
    root->ShowModeless();
    ASSERT_TRUE(root->hasSubLists);
    const YSize shown = root->GetEffectiveSize();
    YBitmap bitmap;
    bitmap.SetSize(shown.width, shown.height);
    // Opaque black, so that a white pixel at the place checked below can only come from painting.
    bitmap.Fill(0xFF000000u);
    YControlDrawerToYBitmap drawer(root, &bitmap);
    root->Paint(drawer);
    // The arrow is left-aligned in the part reserved at the right: gap 4 and the icon's 6 pixels.
    const YRect row = root->GetItemRect(1);
    // Takes the first pixel of the reserved part and goes 2 further into the arrow. With a right
    // edge of 99 the part starts at 99 - 4 - 6 + 1 = 90, the arrow covers 90 to 95, and the pixel
    // checked is 92.
    const int32_t x = row.right - 4 - 6 + 1 + 2;
    for (int32_t index = 0; index < 3; ++index)
    {
        SCOPED_TRACE(index);
        const YRect rect = root->GetItemRect(index);
        // The pixels are stored row by row, shown.width to a row; 10 below the top is the middle
        // of a row 20 high.
        const uint32_t pixel = bitmap.GetPixels()[(rect.top + 10) * shown.width + x];
        EXPECT_EQ(pixel == 0xFFFFFFFFu, index == 1);
    }
    // The style is local to this test while the list lives until the fixture's destructor, so the
    // pointer is dropped before the style goes.
    root->windowLook = nullptr;
    root->CloseList(2);
}

} // namespace combo_list_window_test
} // namespace corvale

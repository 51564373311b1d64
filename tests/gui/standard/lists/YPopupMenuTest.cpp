#include "gui/standard/lists/YPopupMenu.h"

#include "gui/YBuiltInStyleTestSupport.h"
#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/standard/lists/YMenuBar.h"
#include "gui/standard/containers/YScrollBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace popup_menu_test
{

namespace cf = control_flags;

using virtual_keys::kDown;
using virtual_keys::kEnter;
using virtual_keys::kEscape;
using virtual_keys::kLeft;
using virtual_keys::kRight;
constexpr int32_t kSpace = 0x20;

// A context menu of the test window (400 x 300), rows of 20 pixels, fake glyphs 5 pixels wide.
// The owner window's client origin lies at (400, 300) on the screen.
class YPopupMenuTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YPopupMenuTest()
    {
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        font = test::MakeFakeFont();
        style.font = font.get();
        OpenWindow();
        fake->pointer = YPoint{100, 100};
        fake->screenPointer = YPoint{500, 400};
        menu = NewMenu();
    }
    ~YPopupMenuTest() override
    {
        UnsubscribeAll();
        for (YPopupMenu* each : menus)
            delete each;
        CloseWindow();
    }

    YPopupMenu* NewMenu()
    {
        auto* created = new YPopupMenu(window, YString("menu"));
        created->fixedItemHeight = 20;
        created->listFlags = YListControl::kPhysicalItemHeight;
        menus.push_back(created);
        return created;
    }
    // An item with the value; its click event logs "click:<value>".
    YListItem* Add(YPopupMenu* target, const char* text, intptr_t value, bool enabled = true, uint8_t alignment = 0x18)
    {
        auto* item = new YListItem(YSharedCaption(text, alignment), value);
        item->SetEnabled(enabled);
        item->clickEvent.Subscribe(this, [this](const YListItemClick& click) {
            picked.push_back("click:" + std::to_string(click.item->GetValue()));
        });
        target->GetMenuItems().Add(item);
        target->Actualise();
        return item;
    }
    // A submenu owned by the item.
    YPopupMenu* Submenu(YListItem* item)
    {
        auto* sub = new YPopupMenu(window, YString("sub"));
        sub->fixedItemHeight = 20;
        sub->listFlags = YListControl::kPhysicalItemHeight;
        item->SetSubmenu(sub, true);
        return sub;
    }
    // "One" (1), "More" (2) with a submenu of "Deep" (21), "Three" (3); answers the submenu.
    YPopupMenu* AddRowsWithSubmenu()
    {
        Add(menu, "One", 1);
        YListItem* more = Add(menu, "More", 2);
        Add(menu, "Three", 3);
        YPopupMenu* sub = Submenu(more);
        Add(sub, "Deep", 21);
        return sub;
    }
    int32_t Key(YPopupMenu* target, int32_t key)
    {
        YControlEvent down = Event(target, YControlEvent::kKeyDown, {}, key);
        const int32_t handled = target->HandleEvent(down);
        YControlEvent up = Event(target, YControlEvent::kKeyUp, {}, key);
        EXPECT_EQ(target->HandleEvent(up), 1);
        return handled;
    }
    // A pointer event in the menu's window (client coordinates).
    void Pointer(YPopupMenu* target, int32_t kind, YPoint at)
    {
        YControlEvent event = Event(target, kind, at);
        target->DispatchEvent(event);
    }
    void FocusTo(YPopupMenu* target, YControl* other)
    {
        YControlEvent event = Event(target, YControlEvent::kWindowFocus);
        event.other = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(other));
        target->HandleEvent(event);
    }
    bool Shown(YControl* control) { return fake->Window(control).visible; }
    YRect Rectangle(YControl* control) { return fake->Window(control).rectangle; }

    std::unique_ptr<YFont> font;
    std::vector<std::string> picked;
    std::vector<YPopupMenu*> menus;
    YPopupMenu* menu = nullptr;
};

TEST_F(YPopupMenuTest, AMenuIsAnOwnedPopupListThatOpensAtThePointInsideTheWorkArea)
{
    EXPECT_TRUE(menu->IsTopLevelWindow());
    EXPECT_EQ(menu->ownerWindow, window);
    EXPECT_TRUE(menu->HasFlag(cf::kShownAsPopup));
    EXPECT_EQ(menu->controlType, 23);
    EXPECT_EQ(menu->captionType, 0);
    EXPECT_EQ(menu->boxFlags & 0x89, 0x89);
    EXPECT_FALSE(menu->scrollBar->IsVisible());
    ASSERT_NE(menu->closeButton, nullptr);
    EXPECT_FALSE(menu->closeButton->IsVisible());
    EXPECT_EQ(menu->closeButton->GetName(), YString("Close"));

    Add(menu, "One", 1);
    Add(menu, "Two", 2);
    menu->ShowPopup(YPoint{100, 100});
    EXPECT_TRUE(Shown(menu));
    EXPECT_EQ(Rectangle(menu).left, 500);
    EXPECT_EQ(Rectangle(menu).top, 400);
    EXPECT_EQ(menu->chosenValue, -1);
    menu->CloseWindow(2);

    // Near the bottom-right corner the menu moves left and up as far as it must; never past the
    // work area's left and top edges.
    menu->ShowPopup(YPoint{1500, 700});
    const YSize size = menu->GetEffectiveSize();
    EXPECT_EQ(Rectangle(menu).right, 1919);
    EXPECT_EQ(Rectangle(menu).bottom, 1039);
    EXPECT_EQ(Rectangle(menu).left, 1920 - size.width);
    menu->CloseWindow(2);
    fake->primaryWorkArea = YRect{0, 0, 10, 10};
    menu->ShowPopup(YPoint{100, 100});
    EXPECT_EQ(Rectangle(menu).left, 0);
    EXPECT_EQ(Rectangle(menu).top, 0);
}

TEST_F(YPopupMenuTest, KeysChooseCancelAndSkipDisabledItemsAndTheClickComesOnTheNextTick)
{
    Add(menu, "One", 11);
    Add(menu, "Off", 12, false);
    Add(menu, "Three", 13);
    int32_t result = 0;
    // The modal loop delivers the keys, as the window service does: to the menu's window. The
    // arrows pass over the disabled item both ways.
    const auto key = [&](int32_t code) {
        for (const int32_t kind : {YControlEvent::kKeyDown, YControlEvent::kKeyUp})
        {
            YControlEvent event = Event(menu, kind, {}, code);
            menu->DispatchEvent(event);
        }
    };
    fake->modalScript = [&](YControl*) {
        // The menu opens with no current item: Enter chooses nothing, the first Down goes to the
        // first item.
        EXPECT_EQ(menu->GetSelection(), -1);
        key(kEnter);
        EXPECT_TRUE(Shown(menu));
        EXPECT_EQ(menu->chosenItem, nullptr);
        key(kDown);
        EXPECT_EQ(menu->GetSelection(), 0);
        key(kDown);
        EXPECT_EQ(menu->GetSelection(), 2);
        key(virtual_keys::kUp);
        EXPECT_EQ(menu->GetSelection(), 0);
        key(kDown);
        key(kDown); // nothing enabled below: the current item stays
        EXPECT_EQ(menu->GetSelection(), 2);
        key(kEnter);
    };
    result = menu->ShowModal(YPoint{10, 10});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(menu->chosenValue, 13);
    ASSERT_NE(menu->chosenItem, nullptr);
    EXPECT_EQ(menu->chosenItem->GetValue(), 13);
    EXPECT_TRUE(picked.empty());
    Tick();
    EXPECT_EQ(picked, (std::vector<std::string>{"click:13"}));

    // Escape cancels; the chosen item and the current one are forgotten when the menu opens
    // again, and the first Up goes to the last enabled item.
    picked.clear();
    fake->modalScript = [&](YControl*) {
        EXPECT_EQ(menu->GetSelection(), -1);
        Add(menu, "Off too", 14, false);
        menu->Actualise();
        key(virtual_keys::kUp);
        EXPECT_EQ(menu->GetSelection(), 2);
        EXPECT_EQ(Key(menu, kEscape), 1);
    };
    EXPECT_EQ(menu->ShowModal(YPoint{10, 10}), 2);
    EXPECT_EQ(menu->chosenValue, -1);
    EXPECT_EQ(menu->chosenItem, nullptr);

    // Space chooses as Enter does, here on the item the menu opens on; a disabled current item
    // is not chosen.
    fake->modalScript = [&](YControl*) {
        EXPECT_EQ(menu->GetSelection(), 0);
        Key(menu, kSpace);
    };
    menu->openingIndex = 0;
    EXPECT_EQ(menu->ShowModal(YPoint{10, 10}), 1);
    EXPECT_EQ(menu->chosenValue, 11);
    Tick();
    picked.clear();
    menu->ShowPopup(YPoint{10, 10});
    static_cast<YListItem*>(menu->GetItem(0))->SetEnabled(false);
    menu->ActivateCurrent();
    EXPECT_TRUE(Shown(menu));
    EXPECT_EQ(menu->chosenItem, nullptr);
    Tick();
    EXPECT_TRUE(picked.empty());
    // A disabled item to open on opens on none.
    menu->CloseWindow(2);
    menu->ShowPopup(YPoint{10, 10});
    EXPECT_EQ(menu->GetSelection(), -1);
}

TEST_F(YPopupMenuTest, RightOpensASubmenuBesideItsItemLeftClosesItAndAChoiceClosesTheChain)
{
    Add(menu, "One", 1);
    YListItem* more = Add(menu, "More", 2);
    YPopupMenu* sub = Submenu(more);
    Add(sub, "Deep", 21);
    Add(sub, "Deeper", 22);
    menu->ShowPopup(YPoint{100, 100});
    menu->SelectItem(1, false);

    EXPECT_EQ(Key(menu, kRight), 1);
    EXPECT_EQ(menu->childMenu, sub);
    EXPECT_EQ(sub->parentMenu, menu);
    EXPECT_TRUE(Shown(sub));
    // Left edge at the menu's right edge, top at the item's top.
    EXPECT_EQ(Rectangle(sub).left, Rectangle(menu).right + 1);
    EXPECT_EQ(Rectangle(sub).top, 400 + menu->windowOrigin.y + menu->GetItemRect(1).top);

    EXPECT_EQ(Key(sub, kLeft), 1);
    EXPECT_FALSE(Shown(sub));
    EXPECT_EQ(menu->childMenu, nullptr);
    EXPECT_EQ(sub->parentMenu, nullptr);
    EXPECT_TRUE(Shown(menu));

    // Enter on an item with a submenu opens it; a choice there closes the whole chain with
    // result 1 and the top menu holds the choice.
    Key(menu, kEnter);
    ASSERT_EQ(menu->childMenu, sub);
    sub->SelectItem(1, false);
    Key(sub, kEnter);
    EXPECT_FALSE(Shown(sub));
    EXPECT_FALSE(Shown(menu));
    EXPECT_EQ(menu->modalResult, 1);
    EXPECT_EQ(menu->chosenValue, 22);
    EXPECT_EQ(menu->chosenItem, sub->GetItem(1));
    EXPECT_EQ(menu->childMenu, nullptr);
    Tick();
    EXPECT_EQ(picked, (std::vector<std::string>{"click:22"}));

    // Escape in a submenu cancels the whole chain.
    menu->ShowPopup(YPoint{100, 100});
    menu->SelectItem(1, false);
    Key(menu, kRight);
    Key(sub, kEscape);
    EXPECT_FALSE(Shown(sub));
    EXPECT_FALSE(Shown(menu));
    EXPECT_EQ(menu->modalResult, 2);
    EXPECT_EQ(menu->chosenValue, -1);
}

TEST_F(YPopupMenuTest, ThePointerSelectsOpensSubmenusOnTheTickAndAReleaseChooses)
{
    YPopupMenu* sub = AddRowsWithSubmenu();
    menu->ShowPopup(YPoint{100, 100});
    const YPoint origin = menu->windowOrigin;
    const auto row = [&](int32_t index) {
        const YRect rect = menu->GetItemRect(index);
        return YPoint{origin.x + rect.left + 5, origin.y + rect.top + 5};
    };

    // Hovering over the item with a submenu opens it on the next tick, hovering off closes it.
    Pointer(menu, YControlEvent::kMouseMove, row(1));
    EXPECT_EQ(menu->GetSelection(), 1);
    EXPECT_EQ(menu->childMenu, nullptr);
    Tick();
    EXPECT_EQ(menu->childMenu, sub);
    EXPECT_TRUE(Shown(sub));
    Pointer(menu, YControlEvent::kMouseMove, row(2));
    Tick();
    EXPECT_EQ(menu->childMenu, nullptr);
    EXPECT_FALSE(Shown(sub));

    // Cursor 4 over an item.
    void* custom = nullptr;
    EXPECT_EQ(menu->GetCursor(YPoint{5, 5}, custom), 4);

    // A press and a release on an item choose it.
    Pointer(menu, YControlEvent::kLeftDown, row(2));
    EXPECT_TRUE(Shown(menu));
    Pointer(menu, YControlEvent::kLeftUp, row(2));
    EXPECT_FALSE(Shown(menu));
    EXPECT_EQ(menu->chosenValue, 3);
    Tick();
    EXPECT_EQ(picked, (std::vector<std::string>{"click:3"}));
}

// A row the pointer made current is let go when the pointer leaves the menu or moves onto no
// row of it, and Enter then chooses nothing; the row the menu opened on, and one a key made
// current, stay until the pointer makes another row current; the row whose submenu is open stays
// while the pointer goes over to the submenu. Before, the last row the pointer passed stayed
// framed and Enter chose it.
TEST_F(YPopupMenuTest, ARowThePointerLeftIsLetGoAndEnterThenChoosesNothing)
{
    YPopupMenu* sub = AddRowsWithSubmenu();
    const auto row = [&](int32_t index) {
        const YRect rect = menu->GetItemRect(index);
        return YPoint{menu->windowOrigin.x + rect.left + 5, menu->windowOrigin.y + rect.top + 5};
    };
    const auto outside = [&] {
        return YPoint{menu->windowOrigin.x + menu->GetEffectiveSize().width + 20, menu->windowOrigin.y + 5};
    };
    struct Gesture
    {
        const char* what;
        std::function<void()> leave;
    };
    const Gesture gestures[] = {
        {"the pointer leaves the window", [&] { Pointer(menu, YControlEvent::kMouseLeave, outside()); }},
        {"a captured pointer moves out", [&] { Pointer(menu, YControlEvent::kMouseMove, outside()); }},
    };
    for (const Gesture& gesture : gestures)
    {
        SCOPED_TRACE(gesture.what);
        menu->openingIndex = -1;
        menu->ShowPopup(YPoint{100, 100});
        Pointer(menu, YControlEvent::kMouseMove, row(2));
        ASSERT_EQ(menu->GetSelection(), 2);
        gesture.leave();
        EXPECT_EQ(menu->GetSelection(), -1);
        Key(menu, kEnter);
        EXPECT_TRUE(Shown(menu));
        EXPECT_EQ(menu->chosenItem, nullptr);

        // The opening row stays when the pointer passes over it alone, and goes once the
        // pointer made another row current, also when it came back to the opening row.
        menu->CloseWindow(2);
        menu->openingIndex = 2;
        menu->ShowPopup(YPoint{100, 100});
        gesture.leave();
        EXPECT_EQ(menu->GetSelection(), 2);
        Pointer(menu, YControlEvent::kMouseMove, row(2));
        gesture.leave();
        EXPECT_EQ(menu->GetSelection(), 2);
        Pointer(menu, YControlEvent::kMouseMove, row(0));
        Pointer(menu, YControlEvent::kMouseMove, row(2));
        gesture.leave();
        EXPECT_EQ(menu->GetSelection(), -1);

        // A row a key made current stays.
        Pointer(menu, YControlEvent::kMouseMove, row(0));
        Key(menu, kDown);
        ASSERT_EQ(menu->GetSelection(), 1);
        gesture.leave();
        EXPECT_EQ(menu->GetSelection(), 1);
        Key(menu, kEnter);
        EXPECT_EQ(menu->childMenu, sub);
        menu->CloseWindow(2);
    }

    // Over to the open submenu: its row stays current; Enter in the submenu chooses there.
    menu->openingIndex = -1;
    menu->ShowPopup(YPoint{100, 100});
    Pointer(menu, YControlEvent::kMouseMove, row(1));
    Tick();
    ASSERT_EQ(menu->childMenu, sub);
    Pointer(menu, YControlEvent::kMouseLeave, outside());
    EXPECT_EQ(menu->GetSelection(), 1);
    EXPECT_TRUE(Shown(sub));
    sub->SelectItem(0, false);
    Key(sub, kEnter);
    EXPECT_EQ(menu->chosenValue, 21);
}

TEST_F(YPopupMenuTest, TheFocusMovingOutsideTheChainCancelsAContextMenuButNotABarsMenu)
{
    YListItem* more = Add(menu, "More", 2);
    YPopupMenu* sub = Submenu(more);
    Add(sub, "Deep", 21);
    menu->ShowPopup(YPoint{100, 100});
    menu->SelectItem(0, false);
    Key(menu, kRight);
    ASSERT_TRUE(Shown(sub));

    // Focus moving between the chain's menus changes nothing.
    FocusTo(menu, sub);
    FocusTo(sub, menu);
    EXPECT_TRUE(Shown(menu));
    EXPECT_TRUE(Shown(sub));

    // To another window's control: the whole chain closes with result 2.
    FocusTo(sub, window);
    EXPECT_FALSE(Shown(sub));
    EXPECT_FALSE(Shown(menu));
    EXPECT_EQ(menu->modalResult, 2);
    EXPECT_EQ(menu->chosenValue, -1);

    // A menu a bar dropped down stays open.
    auto* bar = new YMenuBar(window, YString("bar"));
    menu->ShowPopup(YPoint{100, 100});
    menu->ownerBar = bar;
    FocusTo(menu, window);
    EXPECT_TRUE(Shown(menu));
    menu->ownerBar = nullptr;
    delete bar;
}

// Sizes of a menu of twelve items "Item0" .. "Item11" (rows of 20) for work areas: columns fill
// the area's height, never more than its width allows.
struct ColumnCase
{
    YRect area;
    int32_t columns;
    int32_t rowsShown;
};

TEST_F(YPopupMenuTest, ItemsThatDoNotFitTheScreenHeightGoIntoColumns)
{
    for (int32_t i = 0; i < 12; ++i)
        Add(menu, ("Item" + std::to_string(i)).c_str(), i);
    int32_t widest = 0;
    {
        YControlPaintContext context(menu);
        for (int32_t i = 0; i < 12; ++i)
            widest = std::max(widest, menu->GetItem(i)->GetCaption().GetWidthForHeight(context.GetDrawer(), 18));
    }
    ASSERT_GT(widest, 0);
    const int32_t column = widest + 4;
    const ColumnCase cases[] = {
        {{0, 0, 1919, 1039}, 1, 12},          // everything fits one column
        {{0, 0, 1919, 99}, 3, 4},             // 5 rows per column: 3 columns of 4
        {{0, 0, 1919, 59}, 4, 3},             // 3 rows per column
        {{0, 0, 2 * column, 59}, 2, 6},       // only two columns fit the width
    };
    for (const ColumnCase& c : cases)
    {
        SCOPED_TRACE(c.area.bottom);
        fake->windowWorkAreas[menu] = c.area;
        menu->columnCount = 1;
        int32_t width = 0;
        int32_t height = 0;
        menu->ComputeOwnSize(width, height);
        EXPECT_EQ(menu->GetColumnCount(), c.columns);
        EXPECT_EQ(width, column * c.columns);
        EXPECT_EQ(height, 20 * c.rowsShown);
        EXPECT_EQ(menu->rowHeight, 20);
    }

    // A column count reached before stays (at least), as long as the width allows it.
    fake->windowWorkAreas[menu] = YRect{0, 0, 1919, 1039};
    menu->columnCount = 3;
    int32_t width = 0;
    int32_t height = 0;
    menu->ComputeOwnSize(width, height);
    EXPECT_EQ(menu->GetColumnCount(), 3);
    EXPECT_EQ(height, 80);

    // The fixed-column option: one column as wide as the widest item.
    menu->fixedColumn = true;
    fake->windowWorkAreas[menu] = YRect{0, 0, 1919, 99};
    menu->ComputeOwnSize(width, height);
    EXPECT_EQ(menu->GetColumnCount(), 1);
    EXPECT_GE(height, 12 * 20);
}

TEST_F(YPopupMenuTest, AnItemWiderThanTheScreenWrapsAndSubmenusAddTheArrowColumn)
{
    Add(menu, "aaaa bbbb cccc dddd eeee ffff", 1, true, 8); // may wrap
    fake->windowWorkAreas[menu] = YRect{0, 0, 99, 1039};
    menu->minVisibleRows = 1;
    int32_t width = 0;
    int32_t height = 0;
    menu->ComputeOwnSize(width, height);
    EXPECT_LE(width, 100 + 4);
    EXPECT_GT(menu->rowHeight, 20); // the wrapped lines make the row taller
    EXPECT_EQ(height, menu->rowHeight);

    // An item with a submenu widens every row by the arrow column (12 + the icon's width, none
    // in the test style).
    fake->windowWorkAreas[menu] = YRect{0, 0, 1919, 1039};
    menu->fixedItemHeight = 20;
    int32_t plain = 0;
    menu->ComputeOwnSize(plain, height);
    YListItem* more = Add(menu, "M", 2);
    Submenu(more);
    menu->fixedItemHeight = 20;
    menu->ComputeOwnSize(width, height);
    EXPECT_EQ(width, plain + 12);
}

// The test style with a 6 x 6 arrow icon.
class ArrowStyle : public test::YTestStyle
{
public:
    ArrowStyle()
    {
        arrow.SetSize(6, 6);
        arrow.Fill(255);
    }
    YAlphaMask* GetStdIcon(int32_t index, YControl*, uint8_t) override { return index == 1 ? &arrow : nullptr; }
    YAlphaMask arrow;
};

TEST_F(YPopupMenuTest, AnItemWithASubmenuShowsTheArrowCentredInTheLastColumnOfTheRow)
{
    ArrowStyle arrows;
    arrows.font = font.get();
    menu->windowLook = &arrows;
    Add(menu, "One", 1);
    YListItem* more = Add(menu, "More", 2);
    Submenu(more);
    int32_t width = 0;
    int32_t height = 0;
    menu->ComputeOwnSize(width, height);
    const YRect row{0, 0, 99, 19};
    const auto paint = [&](int32_t index) {
        YBitmap target(100, 20);
        target.Fill(0xFF000000u);
        YControlDrawerToYBitmap drawer(menu, &arrows, 1, &target);
        menu->PaintItem(drawer, row, index);
        return std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + 100 * 20);
    };
    menu->SelectItem(0, false);
    // The arrow column is 12 + 6 pixels: the icon stands in its middle, in style colour 1.
    const std::vector<uint32_t> withArrow = paint(1);
    EXPECT_EQ(withArrow[10 * 100 + 99 - 9], 0xFFFFFFFFu);
    EXPECT_EQ(withArrow[10 * 100 + 99 - 2], 0xFF000000u);
    EXPECT_EQ(withArrow[10 * 100 + 99 - 15], 0xFF000000u);
    // A row without a submenu keeps the column empty: the current row's frame ends before it.
    const std::vector<uint32_t> current = paint(0);
    EXPECT_EQ(current[10 * 100 + 99 - 9], 0xFF000000u);
    EXPECT_EQ(current[0 * 100 + 99 - 18], 0xFFFFFFFFu);
    EXPECT_EQ(current[0 * 100 + 99 - 17], 0xFF000000u);
    menu->windowLook = &style;
}

// With the built-in style a menu is as high as its rows (a one-item menu one row, not a list's
// two) and its captions keep the style's padding off both edges, at 1x and 2x: the knob menu's
// "Default value" does not touch the menu's right edge.
TEST(YPopupMenuLookTest, AMenuIsAsHighAsItsRowsAndItsCaptionsKeepOffItsEdges)
{
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(scale);
        test::BuiltInStyleRig rig(scale);
        rig.OpenWindow();
        for (const int32_t count : {1, 2})
        {
            SCOPED_TRACE(count);
            YPopupMenu menu(rig.window, YString("menu"));
            menu.GetMenuItems().Add(new YListItem(YSharedCaption("Default value", 0x18), 1));
            if (count == 2)
                menu.GetMenuItems().Add(new YListItem(YSharedCaption("Help", 0x18), 2));
            menu.Actualise();
            menu.ShowPopup(YPoint{10, 10});
            menu.SelectItem(count - 1, false);
            const YRect& client = menu.clientRect;
            const int32_t rows = client.bottom - client.top + 1;
            EXPECT_EQ(rows, count * menu.rowHeight);
            // The first row caption's ink inside the selection's frame (one line wide).
            YBitmap shown;
            test::DrawAndMeasureTexts(menu, &shown);
            const int32_t w = std::max(1, rig.Style().ScaleValue(1));
            const uint32_t background = shown.GetPixels()[(client.top + w) * shown.GetWidth() + client.left + w];
            int32_t left = shown.GetWidth();
            int32_t right = -1;
            for (int32_t y = client.top + w; y < client.top + menu.rowHeight - w; ++y)
                for (int32_t x = client.left + w; x <= client.right - w; ++x)
                    if (test::ContrastRatio(shown.GetPixels()[y * shown.GetWidth() + x], background) > 2.0)
                    {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_GE(right, left);
            const int32_t padding = rig.Style().ScaleValue(4);
            EXPECT_GE(left - client.left, padding);
            EXPECT_GE(client.right - right, padding);
        }
    }
}

} // namespace popup_menu_test
} // namespace corvale

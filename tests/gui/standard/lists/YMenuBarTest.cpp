#include "gui/standard/lists/YMenuBar.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "core/YException.h"
#include "gui/controls/YListItem.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/standard/lists/YPopupMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace menu_bar_test
{

using virtual_keys::kEnter;
using virtual_keys::kEscape;
using virtual_keys::kLeft;
using virtual_keys::kRight;

// Logs the bar items the style paints: "index:selected:enabled".
class BarStyle : public test::YTestStyle
{
public:
    void PaintMenuBarItem(YControl*, YDrawer&, const YRect& rect, uint8_t selected, uint8_t enabled) override
    {
        painted.push_back(std::to_string(rect.left) + ":" + std::to_string(selected) + ":" + std::to_string(enabled));
    }
    std::vector<std::string> painted;
};

// A bar of 300 x 20 at the top of the test window with "File" (a menu), "Help" (a click) and
// "Edit" (a menu); the style's paddings are 15 and 16 and the overlap 17 (its metrics answer their
// index). The window's client origin lies at (400, 300) on the screen.
class YMenuBarTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YMenuBarTest()
    {
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        font = test::MakeFakeFont();
        barStyle.font = font.get();
        window->windowLook = &barStyle;
        bar = new YMenuBar(window, YString("bar"));
        bar->size = YSize{300, 20};
        bar->SetFlag(control_flags::kSizePassSetsSize, false);
        file = Menu("Open", 1);
        edit = Menu("Copy", 2);
        bar->AddItem(new YMenuBarItem(YSharedCaption("File", 0x18), file, true, true));
        bar->AddItem(new YMenuBarItem(YSharedCaption("Help", 0x18), nullptr, false, false));
        bar->AddItem(new YMenuBarItem(YSharedCaption("Edit", 0x18), edit, true, true));
        bar->GetItem(1)->clickEvent.Subscribe(this, [this](const YMenuBarItemClick&) { picked.push_back("help"); });
        bar->onChosen.Subscribe(this, [this](const YMenuBarChosenPayload& chosen) {
            std::string entry = "chosen:";
            entry += chosen.menu == file ? "file" : chosen.menu == edit ? "edit" : "bar";
            if (chosen.menu != nullptr && chosen.item != nullptr)
                entry += ":" + std::to_string(static_cast<YListItem*>(chosen.item)->GetValue());
            picked.push_back(entry);
        });
        OpenWindow();
        fake->pointer = YPoint{100, 100};
        fake->screenPointer = YPoint{500, 400};
    }
    ~YMenuBarTest() override
    {
        UnsubscribeAll();
        CloseWindow();
    }

    YPopupMenu* Menu(const char* text, intptr_t value)
    {
        auto* menu = new YPopupMenu(window, YString("barmenu"));
        menu->GetMenuItems().Add(new YListItem(YSharedCaption(text, 0x18), value));
        menu->GetMenuItems().Add(new YListItem(YSharedCaption("Other", 0x18), value * 10));
        return menu;
    }
    // The middle of item i in window coordinates.
    YPoint On(int32_t index)
    {
        const YRect span = bar->GetItemSpan(index);
        return YPoint{bar->windowOrigin.x + (span.left + span.right) / 2, bar->windowOrigin.y + 10};
    }
    int32_t Key(YControl* target, int32_t key)
    {
        YControlEvent down = Event(target, YControlEvent::kKeyDown, {}, key);
        const int32_t handled = target->HandleEvent(down);
        YControlEvent up = Event(target, YControlEvent::kKeyUp, {}, key);
        target->HandleEvent(up);
        return handled;
    }
    bool Shown(YControl* control) { return fake->Window(control).visible; }

    BarStyle barStyle;
    std::unique_ptr<YFont> font;
    std::vector<std::string> picked;
    YMenuBar* bar = nullptr;
    YPopupMenu* file = nullptr;
    YPopupMenu* edit = nullptr;
};

TEST_F(YMenuBarTest, ItemsFollowOneAnotherByPaddingsAndOverlapAndTheFirstSpanHoldingAPointWins)
{
    const int32_t w0 = bar->GetItem(0)->width;
    const int32_t w1 = bar->GetItem(1)->width;
    const int32_t w2 = bar->GetItem(2)->width;
    ASSERT_GT(w0, 0);
    EXPECT_EQ(bar->GetItemSpan(0), (YRect{0, 0, 15 + 16 + w0 - 1, 19}));
    const int32_t x1 = 15 + 16 + w0 - 17;
    EXPECT_EQ(bar->GetItemSpan(1), (YRect{x1, 0, x1 + 31 + w1 - 1, 19}));
    const int32_t x2 = x1 + 15 + 16 + w1 - 17;
    EXPECT_EQ(bar->GetItemSpan(2).left, x2);

    // Where two spans overlap the earlier item is found; past the last span nothing.
    EXPECT_EQ(bar->ItemAt(x1, 5), 0);
    EXPECT_EQ(bar->ItemAt(15 + 16 + w0, 5), 1);
    EXPECT_EQ(bar->ItemAt(x2 + 31 + w2 - 1, 5), 2);
    EXPECT_EQ(bar->ItemAt(x2 + 31 + w2, 5), -1);
    EXPECT_EQ(bar->ItemAt(5, 20), -1);

    int32_t width = 0;
    int32_t height = 0;
    bar->ComputeOwnSize(width, height);
    EXPECT_EQ(width, 3 * 31 + w0 + w1 + w2 - 2 * 17);
    EXPECT_EQ(height, std::max({bar->GetItem(0)->height, bar->GetItem(1)->height, bar->GetItem(2)->height}));

    YMenuBar empty(window, YString("empty"));
    empty.ComputeOwnSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(YMenuBarTest, ClickingAnItemWithoutAMenuFiresItsClickAndTheChosenEventOnceOnTheNextTick)
{
    Send(YControlEvent::kLeftDown, On(1));
    Send(YControlEvent::kLeftUp, On(1));
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(bar->GetCurrent(), -1);
    EXPECT_FALSE(bar->IsOpen());
    Tick();
    EXPECT_EQ(picked, (std::vector<std::string>{"help", "chosen:bar"}));
    Tick();
    EXPECT_EQ(picked.size(), 2u);
}

TEST_F(YMenuBarTest, APressDropsTheMenuBelowItsItemAndMovingWithTheOpenFlagDropsEachInTurn)
{
    Send(YControlEvent::kLeftDown, On(0));
    EXPECT_TRUE(bar->IsOpen());
    EXPECT_EQ(bar->GetCurrent(), 0);
    ASSERT_TRUE(Shown(file));
    EXPECT_TRUE(bar->IsMenuOpen());
    EXPECT_EQ(file->ownerBar, bar);
    // Below the item: its left edge and the bar's bottom, on the screen.
    EXPECT_EQ(fake->Window(file).rectangle.left, 400 + bar->windowOrigin.x);
    EXPECT_EQ(fake->Window(file).rectangle.top, 300 + bar->windowOrigin.y + 20);
    Send(YControlEvent::kLeftUp, On(0));

    Send(YControlEvent::kMouseMove, On(2));
    EXPECT_EQ(bar->GetCurrent(), 2);
    EXPECT_FALSE(Shown(file));
    EXPECT_TRUE(Shown(edit));
    EXPECT_EQ(fake->Window(edit).rectangle.left, 400 + bar->windowOrigin.x + bar->GetItemSpan(2).left);
    Send(YControlEvent::kMouseMove, On(0));
    EXPECT_TRUE(Shown(file));
    EXPECT_FALSE(Shown(edit));

    // A second press closes the menu; moving then only changes the current item.
    Send(YControlEvent::kLeftDown, On(0));
    Send(YControlEvent::kLeftUp, On(0));
    EXPECT_FALSE(bar->IsOpen());
    EXPECT_FALSE(Shown(file));
    EXPECT_FALSE(bar->IsMenuOpen());
    Send(YControlEvent::kMouseMove, On(2));
    EXPECT_EQ(bar->GetCurrent(), 2);
    EXPECT_FALSE(Shown(edit));
}

TEST_F(YMenuBarTest, KeysInTheBarsMenusCancelChooseAndMoveAlongTheBar)
{
    Send(YControlEvent::kLeftDown, On(0));
    Send(YControlEvent::kLeftUp, On(0));
    ASSERT_TRUE(Shown(file));

    // Escape cancels the whole chain and leaves the current item in place.
    EXPECT_EQ(Key(file, kEscape), 1);
    EXPECT_FALSE(Shown(file));
    EXPECT_FALSE(bar->IsOpen());
    EXPECT_EQ(bar->GetCurrent(), 0);
    Tick();
    EXPECT_TRUE(picked.empty());

    // Enter in the bar opens the current item's menu; Right on an item without a submenu moves
    // to the next bar item, which drops its menu; Left comes back.
    Key(bar, kEnter);
    ASSERT_TRUE(Shown(file));
    Key(file, kRight);
    EXPECT_EQ(bar->GetCurrent(), 1);
    EXPECT_FALSE(Shown(file));
    Key(bar, kRight);
    EXPECT_EQ(bar->GetCurrent(), 2);
    ASSERT_TRUE(Shown(edit));
    Key(edit, kLeft);
    EXPECT_EQ(bar->GetCurrent(), 1);
    Key(bar, kLeft);
    Key(bar, kLeft);
    EXPECT_EQ(bar->GetCurrent(), 0); // held at the first item
    ASSERT_TRUE(Shown(file));

    // A choice in the menu: the bar's chosen event with the menu and the item on the next tick,
    // and no current item any more.
    file->SelectItem(1, false);
    Key(file, kEnter);
    EXPECT_FALSE(Shown(file));
    EXPECT_EQ(bar->GetCurrent(), -1);
    EXPECT_TRUE(picked.empty());
    Tick();
    EXPECT_EQ(picked, (std::vector<std::string>{"chosen:file:10"}));
}

TEST_F(YMenuBarTest, PaintingDrawsTheCurrentItemLastAndTheSubmenuBackLinkClearsWithTheMenu)
{
    Send(YControlEvent::kMouseMove, On(1));
    ASSERT_EQ(bar->GetCurrent(), 1);
    YBitmap bitmap;
    bitmap.SetSize(300, 20);
    YDrawerToYBitmap drawer(&bitmap);
    barStyle.painted.clear();
    bar->Paint(drawer);
    const std::string x1 = std::to_string(bar->GetItemSpan(1).left);
    const std::string x2 = std::to_string(bar->GetItemSpan(2).left);
    EXPECT_EQ(barStyle.painted, (std::vector<std::string>{"0:0:255", x2 + ":0:255", x1 + ":1:0"}));

    // The submenu holds the back-link under "YbIC"; deleting the menu first clears the item.
    EXPECT_EQ(YMenuBarItem::kBackLinkTag, 0x43496259);
    EXPECT_TRUE(edit->GetAttached().Contains(YMenuBarItem::kBackLinkTag));
    delete edit;
    EXPECT_EQ(bar->GetItem(2)->GetSubmenu(), nullptr);
    void* custom = nullptr;
    EXPECT_NE(bar->GetCursor(YPoint{bar->GetItemSpan(2).left + 20, 5}, custom), 4);
    EXPECT_EQ(bar->GetCursor(YPoint{2, 5}, custom), 4);

    // An item that does not own its menu dies first: the menu keeps no link to it.
    YPopupMenu* kept = Menu("Kept", 3);
    {
        YMenuBarItem item(YSharedCaption("Kept", 0x18), kept, false, true);
        EXPECT_TRUE(kept->GetAttached().Contains(YMenuBarItem::kBackLinkTag));
    }
    EXPECT_FALSE(kept->GetAttached().Contains(YMenuBarItem::kBackLinkTag));

    // A submenu whose attachment table is full refuses the link: the item is not made and the
    // link is not leaked.
    for (int32_t key = 1; !kept->GetAttached().IsFull(); ++key)
        kept->AttachValue(key, key);
    EXPECT_THROW(YMenuBarItem(YSharedCaption("Full", 0x18), kept, false, true), YException);
    delete kept;
}

} // namespace menu_bar_test
} // namespace corvale

#include "gui/YTestDisplay.h"
#include "gui/standard/lists/YPopupMenu.h"

#include "gui/YTestStyle.h"
#include "gui/controls/YListItem.h"
#include "gui/standard/lists/YMenuBar.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "gui/windows/YX11WindowSystem.h"
#include "module/YGuiTimer.h"
#include "platform/MonotonicClock.h"
#include "platform/x11/XDisplay.h"

#include <gtest/gtest.h>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include "gui/YX11TestInput.h"

#include <functional>
#include <string>
#include <vector>

namespace popup_menu_display_test
{

using namespace corvale;
namespace p = corvale::platform;

Display* MenuTestDisplay() { return static_cast<Display*>(p::GetNativeDisplay()); }

void MovePointer(YPoint at)
{
    XTestFakeMotionEvent(MenuTestDisplay(), -1, at.x, at.y, CurrentTime);
    XSync(MenuTestDisplay(), False);
}

void ClickAt(YPoint at)
{
    Display* display = MenuTestDisplay();
    XTestFakeMotionEvent(display, -1, at.x, at.y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

using test::ModalStep;

// A top-level window of 300 x 200 at (200, 150) of the X11 service with the test style.
class YPopupMenuDisplayTest : public testing::Test, public YEventSubscriber
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!test::KeepTestDisplay(reason))
            FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason
                   << ")";
        ResetGPUSettings();
        GetGPUSettings().enableOpenGL = 0;
        YWindows::Get()->EnsureNativeWindowSystem(new YX11WindowSystem);
        service = dynamic_cast<YX11WindowSystem*>(YWindows::Get()->GetNativeWindowSystem());
        ASSERT_NE(service, nullptr);
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        window = new YControl(module.GetRootControl(), YString("window"));
        window->windowLook = &style;
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->SetFlag(control_flags::kAutoSaveState, false);
        window->SetFlag(control_flags::kMoveToScreenCenter, false);
        window->InitTopLevelWindow(nullptr, YString("Menus"), 0, YPoint{200, 150}, YSize{300, 200}, false);
    }
    void TearDown() override
    {
        if (service == nullptr)
            return;
        UnsubscribeAll();
        delete menu;
        menu = nullptr;
        delete window;
        window = nullptr;
        MovePointer(YPoint{1900, 1060});
        ResetGPUSettings();
    }
    void Show()
    {
        window->LayoutWindow();
        window->ShowWindow();
        ASSERT_TRUE(Pump([&] { return service->IsVisible(window); }));
    }
    // Pumps the service and ticks the hub until the condition holds, at most two seconds.
    bool Pump(const std::function<bool()>& condition)
    {
        return test::PumpDisplayUntil(condition, [this] {
            service->ProcessPendingMessages(0);
            YWindows::Get()->OnTimer();
        });
    }
    YRect Rectangle(YControl* control)
    {
        YRect rectangle;
        service->GetWindowRectangle(rectangle, control);
        return rectangle;
    }
    YPopupMenu* NewMenu()
    {
        auto* created = new YPopupMenu(window, YString("menu"));
        created->fixedItemHeight = 20;
        created->listFlags = YListControl::kPhysicalItemHeight;
        for (int32_t i = 1; i <= 3; ++i)
        {
            auto* item = new YListItem(YSharedCaption(("Item" + std::to_string(i)).c_str(), 0x18), i);
            item->clickEvent.Subscribe(this, [this](const YListItemClick& click) { clicked.push_back(click.item->GetValue()); });
            created->GetMenuItems().Add(item);
        }
        return created;
    }
    // The middle of a menu's item on the screen.
    YPoint ItemOnScreen(YPopupMenu* target, int32_t index)
    {
        const YRect window = Rectangle(target);
        const YRect item = target->GetItemRect(index);
        return YPoint{window.left + target->windowOrigin.x + (item.left + item.right) / 2,
                      window.top + target->windowOrigin.y + (item.top + item.bottom) / 2};
    }

    YWindowsModule module;
    test::YTestStyle style;
    YX11WindowSystem* service = nullptr;
    YControl* window = nullptr;
    YPopupMenu* menu = nullptr;
    std::vector<intptr_t> clicked;
};

TEST_F(YPopupMenuDisplayTest, AContextMenuOpensAtThePointerAndAnXTestClickChoosesAnItem)
{
    Show();
    menu = NewMenu();
    MovePointer(YPoint{330, 260});
    YPoint client;
    ASSERT_TRUE(Pump([&] {
        service->GetPointerPosition(client, window);
        return client.x == 130 && client.y == 110;
    }));
    YRect opened;
    ModalStep step(*service, menu, [&] {
        opened = Rectangle(menu);
        ClickAt(ItemOnScreen(menu, 1));
    });
    step.StartTimer(50);
    EXPECT_EQ(menu->ShowModal(client), 1);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(MenuTestDisplay(), service->GetNativeHandle(menu), &attributes), 0);
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_EQ(step.ticks, 1);
    // The override-redirect window stood where the pointer was.
    EXPECT_EQ(opened.left, 330);
    EXPECT_EQ(opened.top, 260);
    EXPECT_EQ(menu->chosenValue, 2);
    EXPECT_FALSE(service->IsVisible(menu));
    ASSERT_TRUE(Pump([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked, (std::vector<intptr_t>{2}));
}

// Whether another client can grab the keyboard now (it lets go at once).
bool OtherClientCanGrabTheKeyboard()
{
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr)
        return false;
    const bool grabbed =
        XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    XUngrabKeyboard(other, CurrentTime);
    XCloseDisplay(other);
    return grabbed;
}

// A menu takes the keyboard as it opens: the focus and the keyboard grab, so that another
// client's grab fails while it is open; XTest's Down and Return reach it and choose the third
// item. Closing gives the focus back to the window that had it and lets the keyboard go. A
// focus that went elsewhere while the menu was open (closing it) stays where it went.
TEST_F(YPopupMenuDisplayTest, AMenuTakesTheKeyboardItsKeysChooseAndClosingGivesTheFocusBack)
{
    Show();
    const Window owner = Window(service->GetNativeHandle(window));
    test::FocusX11Window(owner);
    menu = NewMenu();
    bool focusedWhileOpen = false;
    bool grabbedWhileOpen = true;
    ModalStep step(*service, menu, [&] {
        focusedWhileOpen = test::FocusedX11Window() == Window(service->GetNativeHandle(menu));
        grabbedWhileOpen = !OtherClientCanGrabTheKeyboard();
        // The menu opens with no current item: the first Return chooses nothing, the first Down
        // goes to the first item.
        for (const KeySym key : {KeySym(XK_Return), KeySym(XK_Down), KeySym(XK_Down), KeySym(XK_Down), KeySym(XK_Return)})
        {
            test::PressX11Key(key, true);
            test::PressX11Key(key, false);
        }
    });
    step.StartTimer(50);
    EXPECT_EQ(menu->ShowModal(YPoint{20, 20}), 1);
    EXPECT_TRUE(focusedWhileOpen);
    EXPECT_TRUE(grabbedWhileOpen) << "another client took the keyboard from an open menu";
    EXPECT_EQ(menu->chosenValue, 3);
    EXPECT_EQ(test::FocusedX11Window(), owner);
    EXPECT_TRUE(OtherClientCanGrabTheKeyboard()) << "the menu kept the keyboard";

    // The focus goes to another client's window while the menu is open: the menu closes, and
    // the focus stays with that window.
    const Window foreign = test::MapForeignX11Window(700, 600);
    ModalStep away(*service, menu, [&] { test::FocusX11Window(foreign); });
    away.StartTimer(50);
    EXPECT_EQ(menu->ShowModal(YPoint{20, 20}), 2);
    EXPECT_EQ(away.ticks, 1) << "the focus going elsewhere did not close the menu";
    EXPECT_EQ(test::FocusedX11Window(), foreign);
    EXPECT_TRUE(OtherClientCanGrabTheKeyboard());
    XDestroyWindow(MenuTestDisplay(), foreign);
    XSync(MenuTestDisplay(), False);
}

TEST_F(YPopupMenuDisplayTest, AClickOnAMenuBarItemDropsItsMenuAndAClickThereChooses)
{
    auto* bar = new YMenuBar(window, YString("bar"));
    bar->size = YSize{300, 20};
    bar->SetFlag(control_flags::kSizePassSetsSize, false);
    menu = NewMenu();
    bar->AddItem(new YMenuBarItem(YSharedCaption("File", 0x18), menu, false, true));
    std::vector<intptr_t> chosen;
    bar->onChosen.Subscribe(this, [&](const YMenuBarChosenPayload& payload) {
        chosen.push_back(payload.menu == menu && payload.item != nullptr ? static_cast<YListItem*>(payload.item)->GetValue() : -1);
    });
    Show();

    const YRect frame = Rectangle(window);
    const YRect span = bar->GetItemSpan(0);
    ClickAt(YPoint{frame.left + bar->windowOrigin.x + (span.left + span.right) / 2, frame.top + bar->windowOrigin.y + 10});
    ASSERT_TRUE(Pump([&] { return service->IsVisible(menu); }));
    EXPECT_EQ(bar->GetCurrent(), 0);
    const YRect dropped = Rectangle(menu);
    EXPECT_EQ(dropped.left, frame.left + bar->windowOrigin.x + span.left);
    EXPECT_EQ(dropped.top, frame.top + bar->windowOrigin.y + 20);

    ClickAt(ItemOnScreen(menu, 2));
    ASSERT_TRUE(Pump([&] { return !chosen.empty() && !clicked.empty(); }));
    EXPECT_EQ(chosen, (std::vector<intptr_t>{3}));
    EXPECT_EQ(clicked, (std::vector<intptr_t>{3}));
    EXPECT_FALSE(service->IsVisible(menu));
    EXPECT_EQ(bar->GetCurrent(), -1);
    // The bar's item does not own the menu: the menu is deleted after the window.
    delete window;
    window = nullptr;
}

} // namespace popup_menu_display_test

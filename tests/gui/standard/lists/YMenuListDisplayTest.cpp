/*
 * Drives a real popup menu on an X display: synthetic mouse input goes through the X server and
 * the window service to the menu, and the test watches which windows appear. Setup builds and
 * shows a top-level window, and the test then loads a nested menu, shows it and clicks an entry.
 * Because windows and input arrive asynchronously, each step waits through the pump for its result
 * before the next one relies on it.
 */
#include "gui/YTestDisplay.h"
#include "gui/standard/lists/YMenuList.h"

#include "gui/YDefinitionTestSupport.h"
#include "gui/YTestStyle.h"
#include "gui/controls/YListItem.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "gui/windows/YX11WindowSystem.h"
#include "platform/x11/XDisplay.h"

#include <gtest/gtest.h>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <functional>

namespace menu_list_display_test
{

using namespace corvale;
namespace p = corvale::platform;

void ClickOnScreen(YPoint at)
{
    // The events go through the server rather than straight to a control, so hit testing and
    // window stacking take part. Screen -1 means the screen the pointer is on, and CurrentTime,
    // which is zero, serves as the delay argument, so nothing is delayed.
    Display* display = static_cast<Display*>(p::GetNativeDisplay());
    XTestFakeMotionEvent(display, -1, at.x, at.y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // Waits until the server has processed the requests; False keeps events already queued for the
    // service to read.
    XSync(display, False);
}

// A 300 x 200 top-level window of the X11 service at (200, 150) with the test style.
class YMenuListDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        // FAIL returns from SetUp here, so service is still null when TearDown runs.
        if (!test::KeepTestDisplay(reason))
            FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason
                   << ")";
        ResetGPUSettings();
        GetGPUSettings().enableOpenGL = 0;
        YWindows::Get()->EnsureNativeWindowSystem(new YX11WindowSystem);
        // The cast gives null if the installed window system is of another type, which the
        // assertion then catches.
        service = dynamic_cast<YX11WindowSystem*>(YWindows::Get()->GetNativeWindowSystem());
        ASSERT_NE(service, nullptr);
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        window = new YControl(module.GetRootControl(), YString("window"));
        window->windowLook = &style;
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->SetFlag(control_flags::kAutoSaveState, false);
        window->SetFlag(control_flags::kMoveToScreenCenter, false);
        window->InitTopLevelWindow(nullptr, YString("Menus"), 0, YPoint{200, 150}, YSize{300, 200}, false);
        window->LayoutWindow();
        window->ShowWindow();
        ASSERT_TRUE(Pump([&] { return service->IsVisible(window); }));
    }
    void TearDown() override
    {
        if (service == nullptr)
            return;
        // The menu was constructed with the window as its owner, so it goes first.
        delete menu;
        menu = nullptr;
        delete window;
        window = nullptr;
        ResetGPUSettings();
    }
    // Pumps the service and ticks the hub until the condition holds, at most two seconds.
    bool Pump(const std::function<bool()>& condition)
    {
        return test::PumpDisplayUntil(condition, [this] {
            service->ProcessPendingMessages(0);
            YWindows::Get()->OnTimer();
        });
    }
    YPoint ItemOnScreen(YPopupMenu* target, int32_t index)
    {
        // Adds three offsets: the popup's frame on the screen, the control's origin inside that
        // frame, and the middle of the item.
        YRect frame;
        service->GetWindowRectangle(frame, target);
        const YRect item = target->GetItemRect(index);
        return YPoint{frame.left + target->windowOrigin.x + (item.left + item.right) / 2,
                      frame.top + target->windowOrigin.y + (item.top + item.bottom) / 2};
    }

    YWindowsModule module;
    test::YTestStyle style;
    YX11WindowSystem* service = nullptr;
    YControl* window = nullptr;
    YMenuList* menu = nullptr;
};

TEST_F(YMenuListDisplayTest, AClickOnAnEntryOfANestedDefinitionOpensItsSubMenuBesideIt)
{
    YXMLNode definition;
    test::ParseDefinitionText(definition, "<menu itemheight=\"20\"><item text=\"A\" id=\"1\"/>"
                                          "<item text=\"B\" id=\"2\"><item text=\"B1\" id=\"21\"/>"
                                          "<item text=\"B2\" id=\"22\"/></item><item text=\"C\" id=\"3\"/></menu>");
    menu = new YMenuList(window, YString("menu"));
    menu->listFlags = YListControl::kPhysicalItemHeight;
    menu->LoadDefinition(definition);
    auto* sub = dynamic_cast<YMenuList*>(menu->GetListItem(1)->GetSubmenu());
    ASSERT_NE(sub, nullptr);
    menu->ShowPopup(YPoint{20, 20});
    // The row's screen position is taken from the shown window, so the click must wait for it.
    ASSERT_TRUE(Pump([&] { return service->IsVisible(menu); }));

    // Index 1 is "B", the entry with two nested items.
    ClickOnScreen(ItemOnScreen(menu, 1));
    ASSERT_TRUE(Pump([&] { return service->IsVisible(sub); }));
    YRect top;
    YRect opened;
    service->GetWindowRectangle(top, menu);
    service->GetWindowRectangle(opened, sub);
    // The sub-menu stands to the right of its menu.
    EXPECT_GE(opened.left, top.right - 4);
    EXPECT_EQ(menu->childMenu, sub);

    EXPECT_EQ(sub->parentMenu, menu);
    EXPECT_EQ(sub->GetCount(), 2);
}

} // namespace menu_list_display_test

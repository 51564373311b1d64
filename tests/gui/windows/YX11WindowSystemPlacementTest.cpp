#include "gui/windows/YX11WindowSystem.h"

#include "gui/controls/YControl.h"
#include "gui/windows/YWindows.h"
#include "platform/MonotonicClock.h"
#include "platform/x11/XDisplay.h"
#include "platform/x11/XWindowControl.h"

#include <gtest/gtest.h>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include "gui/YX11WindowSystemTestSupport.h"


namespace x11_window_system_test
{

using namespace corvale;
namespace p = corvale::platform;
using test::YX11ControlWindowTest;
using test::YX11WindowSystemTest;

TEST_F(YX11WindowSystemTest, ShowHideMaximiseRestoreAndWorkAreas)
{
    YControl* window = NewWindow(100, 100, 200, 150);
    service->Show(window);
    EXPECT_TRUE(service->IsVisible(window));
    service->Hide(window);
    EXPECT_FALSE(service->IsVisible(window));
    EXPECT_NE(hub->GetClickSuppressionEnd(), 0u);
    EXPECT_EQ(hub->GetClickSuppressionEnd() - hub->GetClickSuppressionStart(), 100u);

    YRect area;
    service->GetWorkArea(area, nullptr);
    EXPECT_EQ(area, (YRect{0, 0, 1919, 1079}));
    const YPoint far{5000, 5000};
    service->GetWorkArea(area, &far);
    EXPECT_EQ(area, (YRect{0, 0, 1919, 1079}));

    service->Show(window);
    service->Maximize(window);
    p::SyncDisplay();
    YRect rectangle;
    service->GetWindowRectangle(rectangle, window);
    EXPECT_EQ(rectangle, (YRect{0, 0, 1919, 1079}));
    EXPECT_TRUE(service->IsMaximized(window));
    service->Maximize(window); // a second maximise keeps the saved rectangle
    service->Restore(window);
    p::SyncDisplay();
    service->GetWindowRectangle(rectangle, window);
    EXPECT_EQ(rectangle, (YRect{100, 100, 299, 249}));
    EXPECT_FALSE(service->IsMaximized(window));

    // A control that goes without DestroyNativeWindow takes its window along; later events of
    // the window find nothing.
    auto* gone = new YControl(&root, YString("Gone"));
    gone->size = YSize{50, 50};
    service->CreateNativeWindow(gone, YString("Gone"), true, YPoint{0, 0}, YPoint{50, 50}, false);
    const p::NativeWindow goneWindow = service->GetNativeHandle(gone);
    service->Show(gone);
    delete gone;
    EXPECT_EQ(service->FindControlOfWindow(goneWindow), nullptr);
    Drain();
}

TEST_F(YX11ControlWindowTest, XTestDragsMoveAndResizeATopLevelWindow)
{
    window->InitTopLevelWindow(nullptr, YString("Drag"), 0, YPoint{300, 200}, YSize{200, 120}, false);
    window->SetFlag(control_flags::kResizableX, true);
    window->SetFlag(control_flags::kResizableY, true);
    window->SetFlag(control_flags::kMovable, true);
    window->baseDrag = true;
    window->LayoutWindow();
    window->ShowWindow();
    ASSERT_TRUE(Pump([&] { return Pixel(5, 5) == 0xFF0000FFu; }));
    YRect rectangle;
    service->GetWindowRectangle(rectangle, window);
    ASSERT_EQ(rectangle.left, 300);
    const YSize before = window->size;

    // A press on the body away from the child moves the window by the pointer's travel.
    Click(400, 300, 450, 330);
    ASSERT_TRUE(Pump([&] {
        YRect now;
        service->GetWindowRectangle(now, window);
        return now.left == 350 && now.top == 230 && !window->HasFlag(control_flags::kMoving);
    }));

    // A press 3 pixels inside the right edge resizes it.
    const int32_t edge = 350 + before.width - 3;
    Click(edge, 290, edge + 40, 290);
    ASSERT_TRUE(Pump([&] { return window->size.width == before.width + 40 && window->resizeBorders == 0; }));
    EXPECT_EQ(window->size.height, before.height);
}

TEST_F(YX11ControlWindowTest, ResizesQueuedBeforeTheirConfigureEventsSettleOnTheLastSizeAndPaint)
{
    window->InitTopLevelWindow(nullptr, YString("Sizes"), 0, YPoint{300, 200}, YSize{200, 120}, false);
    window->SetFlag(control_flags::kResizableX, true);
    window->SetFlag(control_flags::kResizableY, true);
    window->LayoutWindow();
    window->ShowWindow();
    ASSERT_TRUE(Pump([&] { return Pixel(5, 5) == 0xFF0000FFu; }));

    // Two sizes asked for before the server answers either: the event of the first arrives when
    // the window already has the second, and must not bring the first back.
    window->SetWindowSize(YSize{260, 150});
    window->SetWindowSize(YSize{240, 140});
    const auto settled = [&] {
        YRect now;
        service->GetWindowRectangle(now, window);
        return window->size == YSize{240, 140} && now.right - now.left + 1 == 240 && now.bottom - now.top + 1 == 140;
    };
    ASSERT_TRUE(Pump(settled));
    const int64_t end = p::GetMonotonicMilliseconds() + 300;
    int32_t unsettled = 0;
    Pump([&] {
        unsettled += settled() ? 0 : 1;
        return p::GetMonotonicMilliseconds() > end;
    });
    EXPECT_EQ(unsettled, 0);
    EXPECT_TRUE(Pump([&] { return Pixel(235, 135) == 0xFF0000FFu; }));
}

} // namespace x11_window_system_test

#include "gui/windows/YX11WindowSystem.h"

#include "gui/controls/YControl.h"
#include "gui/opengl/YGPUSettings.h"
#include "platform/x11/GLXContext.h"
#include "platform/x11/XDisplay.h"
#include "platform/x11/XWindowControl.h"

#include <gtest/gtest.h>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include "gui/YX11WindowSystemTestSupport.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace x11_window_system_test
{

using namespace corvale;
namespace p = corvale::platform;
using test::X11TestDisplay;
using test::YX11WindowSystemTest;

TEST_F(YX11WindowSystemTest, WindowsStartHiddenWithTheirHintsAndHostedOnesKeepTheirOriginInTheHost)
{
    YControl* free = NewWindow(50, 60, 120, 80, false, false);
    const p::NativeWindow handle = service->GetNativeHandle(free);
    EXPECT_FALSE(service->IsVisible(free));
    YRect rectangle;
    service->GetWindowRectangle(rectangle, free);
    EXPECT_EQ(rectangle, (YRect{50, 60, 169, 139}));

    // Hints: skip-taskbar for a window without a taskbar button (never above other programs),
    // XdndAware version 5.
    Display* display = X11TestDisplay();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, handle, XInternAtom(display, "_NET_WM_STATE", False), 0, 16, False,
                                 XA_ATOM, &type, &format, &items, &after, &data),
              Success);
    std::vector<Atom> states(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + items);
    XFree(data);
    EXPECT_NE(std::find(states.begin(), states.end(), XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False)),
              states.end());
    EXPECT_EQ(std::find(states.begin(), states.end(), XInternAtom(display, "_NET_WM_STATE_ABOVE", False)),
              states.end());
    ASSERT_EQ(XGetWindowProperty(display, handle, XInternAtom(display, "XdndAware", False), 0, 1, False, XA_ATOM,
                                 &type, &format, &items, &after, &data),
              Success);
    ASSERT_EQ(items, 1u);
    EXPECT_EQ(*reinterpret_cast<Atom*>(data), Atom(5));
    XFree(data);

    // A hosted window is made at (0, 0) whatever position it is given, and stays at the host's
    // origin when embedded and sized.
    const p::NativeWindow host = Foreign(300, 200, 400, 300);
    YControl* hosted = NewWindow(70, 80, 100, 50, true);
    service->EmbedInHostWindow(hosted, host);
    service->Show(hosted);
    EXPECT_EQ(p::GetNativeWindowParent(service->GetNativeHandle(hosted)), host);
    service->SetWindowRectangle(hosted, YRect{40, 30, 239, 129});
    p::SyncDisplay();
    service->GetWindowRectangle(rectangle, hosted);
    EXPECT_EQ(rectangle, (YRect{300, 200, 499, 299}));
    EXPECT_TRUE(service->IsVisible(hosted));

    // Taken out of the host it is a top-level window again.
    service->EmbedInHostWindow(hosted, 0);
    EXPECT_EQ(p::GetNativeWindowParent(service->GetNativeHandle(hosted)), DefaultRootWindow(display));
    EXPECT_EQ(YNativeWindowSystem::FindNativeWindow(hosted)->hostParent, 0u);
}

TEST_F(YX11WindowSystemTest, SizingLimitsBecomeSizeHintsAndAFailedOpenGLSetUpLeavesSoftware)
{
    // A window resizable only horizontally: its height is held at the minimum.
    YControl* window = NewWindow(10, 10, 300, 200);
    window->minimalSize = YSize{120, 80};
    window->maximalSize = YSize{640, YControl::kUnlimited};
    window->SetFlag(control_flags::kResizableX, true);
    window->SetFlag(control_flags::kResizableY, false);
    service->SetWindowRectangle(window, YRect{10, 10, 309, 209});
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(X11TestDisplay(), service->GetNativeHandle(window), &hints, &supplied), 0);
    EXPECT_EQ(hints.min_width, 120);
    EXPECT_EQ(hints.min_height, 80);
    EXPECT_EQ(hints.max_width, 640);
    EXPECT_EQ(hints.max_height, 80);

    // The first failure switches OpenGL off for the process; later windows do not try it.
    GetGPUSettings().enableOpenGL = 2;
    p::SetGLSetupFailure(p::GLSetupStep::WindowContext);
    YControl* failed = NewWindow(0, 0, 32, 32);
    p::SetGLSetupFailure(p::GLSetupStep::NoFailure);
    EXPECT_FALSE(dynamic_cast<YX11NativeWindow*>(YNativeWindowSystem::FindNativeWindow(failed))->openGL);
    EXPECT_EQ(GetGPUSettings().enableOpenGL.load(), 0);
    YControl* later = NewWindow(0, 0, 32, 32);
    EXPECT_FALSE(dynamic_cast<YX11NativeWindow*>(YNativeWindowSystem::FindNativeWindow(later))->openGL);
    EXPECT_EQ(service->GetDrawer(later), static_cast<YDrawer*>(&YNativeWindowSystem::FindNativeWindow(later)->softwareDrawer));
}

} // namespace x11_window_system_test

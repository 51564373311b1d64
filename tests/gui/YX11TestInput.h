#pragma once

// The X11 tests' shared pump and XTest click. Include it after every other header: Xlib's macros
// (None, Bool, Status) would rename their names.

#include "YFakeFontFace.h"
#include "YTestDisplay.h"
#include "YTestStyle.h"
#include "gui/controls/YControl.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "gui/windows/YX11WindowSystem.h"
#include "module/YGuiTimer.h"
#include "platform/MonotonicClock.h"
#include "platform/x11/SystemImage.h"
#include "platform/x11/XDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace corvale::test
{

// Pumps the service (and ticks the hub when asked) until the condition holds, at most two
// seconds; answers whether it came to hold.
inline bool PumpX11Until(YX11WindowSystem& service, const std::function<bool()>& condition, bool tick)
{
    return PumpDisplayUntil(condition, [&] {
        service.ProcessPendingMessages(0);
        if (tick)
            YWindows::Get()->OnTimer();
    });
}

// A click through XTest at a point of the screen: the left button, or another (3 the right one).
inline void ClickX11At(int32_t x, int32_t y, unsigned int button = 1)
{
    Display* display = static_cast<Display*>(platform::GetNativeDisplay());
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

// The pointer moved to a point of the screen through XTest.
inline void MoveX11PointerTo(int32_t x, int32_t y)
{
    Display* display = static_cast<Display*>(platform::GetNativeDisplay());
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
}

// The left button pressed or released through XTest.
inline void PressX11Button(bool down)
{
    Display* display = static_cast<Display*>(platform::GetNativeDisplay());
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XSync(display, False);
}

// A key (by key symbol) pressed or released through XTest.
inline void PressX11Key(KeySym symbol, bool down)
{
    Display* display = static_cast<Display*>(platform::GetNativeDisplay());
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
    XSync(display, False);
}

// The window that holds the keyboard focus (PointerRoot or None as X names them).
inline Window FocusedX11Window()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(static_cast<Display*>(platform::GetNativeDisplay()), &focus, &revert);
    return focus;
}

// Gives the window the keyboard focus, as another client (a window manager) does.
inline void FocusX11Window(Window window)
{
    Display* display = static_cast<Display*>(platform::GetNativeDisplay());
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

// A mapped override-redirect window of 50 x 50 at the point that stands for another program's
// window (none of the service's records); XDestroyWindow ends it.
inline Window MapForeignX11Window(int32_t x, int32_t y)
{
    Display* display = static_cast<Display*>(platform::GetNativeDisplay());
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, 50, 50, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

// Readies the X11 window service of a test on the private display (software drawing) and answers
// it; null, with the reason, when there is no display.
inline YX11WindowSystem* StartX11Service(std::string& reason)
{
    if (!KeepTestDisplay(reason))
        return nullptr;
    ResetGPUSettings();
    GetGPUSettings().enableOpenGL = 0;
    YWindows::Get()->EnsureNativeWindowSystem(new YX11WindowSystem);
    auto* service = dynamic_cast<YX11WindowSystem*>(YWindows::Get()->GetNativeWindowSystem());
    if (service == nullptr)
        reason = "another window service is active";
    return service;
}

// Runs a step from a modal loop's timer: the first tick does the step, a tick two seconds later
// ends the loop of the window (which the step may set when it is made inside the loop) with
// result 9 when it is still running.
class ModalStep : public YGuiTimer
{
public:
    ModalStep(YNativeWindowSystem& system, YControl* control, std::function<void()> work)
        : window(control), service(system), step(std::move(work))
    {
    }
    int32_t ticks = 0;
    YControl* window;

protected:
    void OnTimer() override
    {
        if (++ticks == 1)
        {
            step();
            StartTimer(2000);
            return;
        }
        service.EndModalLoop(window, 9);
        StopTimer();
    }

private:
    YNativeWindowSystem& service;
    std::function<void()> step;
};

// An editor-like window of the control base over the X11 service (software drawing, the test
// style), hosted in a test parent at (600, 500) of 300 x 200. A derived fixture's SetUp calls
// this SetUp, stops on a fatal failure, makes its window under root and hands it to
// PrepareWindow; OpenHosted shows it in the parent.
class YX11HostedWindowFixture : public testing::Test, public YEventSubscriber
{
protected:
    void SetUp() override
    {
        std::string reason;
        service = StartX11Service(reason);
        if (service == nullptr)
            FAIL() << "this test needs an X display (" << reason << ")";
        root.SetFlag(control_flags::kWindowContainer, true);
        root.SetModule(&module);
    }
    void TearDown() override
    {
        UnsubscribeAll();
        if (hosted != nullptr)
        {
            service->DestroyNativeWindow(hosted);
            delete hosted;
        }
        hosted = nullptr;
        if (host != 0)
            platform::DestroyNativeWindow(host);
        ResetGPUSettings();
    }
    // A window of 200 x 120 with the test style that keeps its place and saves no state.
    void PrepareWindow(YControl* window)
    {
        hosted = window;
        window->windowLook = &style;
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->SetFlag(control_flags::kAutoSaveState, false);
        window->SetFlag(control_flags::kMoveToScreenCenter, false);
        window->size = YSize{200, 120};
    }
    // Opens the window in the test parent; false when it could not be embedded.
    bool OpenHosted()
    {
        platform::WindowCreation creation;
        creation.x = 600;
        creation.y = 500;
        creation.width = 300;
        creation.height = 200;
        creation.mapped = true;
        host = platform::CreateNativeWindow(creation);
        if (!hosted->InitHostedWindow(0, false))
            return false;
        hosted->SetHostWindow(host, 0);
        hosted->LayoutWindow();
        hosted->ShowWindow();
        return true;
    }
    bool Pump(const std::function<bool()>& condition) { return PumpX11Until(*service, condition, true); }
    uint32_t Pixel(int32_t x, int32_t y)
    {
        uint32_t pixel = 0;
        return platform::ReadNativeWindowPixels(service->GetNativeHandle(hosted), x, y, 1, 1, &pixel) ? pixel : 0;
    }

    YWindowsModule module;
    YX11WindowSystem* service = nullptr;
    YTestStyle style;
    YControl root;
    platform::NativeWindow host = 0;

private:
    YControl* hosted = nullptr;
};

// A top-level window of the control base at (200, 150) over the X11 service (software drawing, the
// test style with a fake font) under a started GUI module, for the dialogs a test opens over it;
// XTest drives them on the real display. A derived fixture's SetUp calls OpenOwner and stops on a
// fatal failure.
class YX11OwnerWindowFixture : public testing::Test, public YEventSubscriber
{
protected:
    void OpenOwner(const char* title, YSize ownerSize)
    {
        std::string reason;
        service = StartX11Service(reason);
        if (service == nullptr)
            FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason
                   << ")";
        font = MakeFakeFont(8, 2, 5, 3);
        // The style the dialogs take; the module owns it.
        auto* dialogStyle = new YTestStyle();
        dialogStyle->font = font.get();
        style.font = font.get();
        module.StartGUI(nullptr, dialogStyle, nullptr);
        window = new YControl(module.GetRootControl(), YString("window"));
        window->windowLook = &style;
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->SetFlag(control_flags::kAutoSaveState, false);
        window->SetFlag(control_flags::kMoveToScreenCenter, false);
        window->InitTopLevelWindow(nullptr, YString(title), 0, YPoint{200, 150}, ownerSize, false);
        window->LayoutWindow();
        window->ShowWindow();
        ASSERT_TRUE(PumpX11Until(*service, [&] { return service->IsVisible(window); }, true));
    }
    void TearDown() override
    {
        if (service == nullptr)
            return;
        UnsubscribeAll();
        delete window;
        window = nullptr;
        style.font = nullptr;
        ResetGPUSettings();
    }
    // The dialog of a type among the windows of the hub, or null.
    template <typename Dialog>
    static Dialog* Running()
    {
        const YArray<YWindowClient*>& windows = YWindows::Get()->GetWindows();
        for (int32_t i = 0; i < windows.Count(); ++i)
            if (auto* dialog = dynamic_cast<Dialog*>(windows[i]))
                return dialog;
        return nullptr;
    }
    // The middle of a control of a shown window on the screen.
    YPoint OnScreen(YControl* shownWindow, YControl* control)
    {
        YRect frame;
        service->GetWindowRectangle(frame, shownWindow);
        const YSize controlSize = control->GetEffectiveSize();
        return YPoint{frame.left + control->windowOrigin.x + controlSize.width / 2,
                      frame.top + control->windowOrigin.y + controlSize.height / 2};
    }
    // Clicks the middle of a control of a shown window.
    void ClickOnScreen(YControl* shownWindow, YControl* control)
    {
        const YPoint at = OnScreen(shownWindow, control);
        ClickX11At(at.x, at.y);
    }

    std::unique_ptr<YFont> font;
    YWindowsModule module;
    YTestStyle style;
    YX11WindowSystem* service = nullptr;
    YControl* window = nullptr;
};

} // namespace corvale::test

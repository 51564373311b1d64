#include "gui/windows/YX11WindowSystem.h"

#include "gui/controls/YControl.h"
#include "platform/MonotonicClock.h"
#include "platform/x11/SystemImage.h"
#include "platform/x11/XWindowControl.h"

#include <gtest/gtest.h>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include "gui/YX11WindowSystemTestSupport.h"
#include <X11/Xlib.h>

#include <algorithm>
#include <string>

namespace x11_window_system_test
{

using namespace corvale;
namespace p = corvale::platform;
using test::X11TestDisplay;
using test::X11TestPaintedControl;
using test::YX11ControlWindowTest;

// A dialog the hosted editor opens takes the keyboard focus as it shows. Right after, a focus
// moved to the host's window (a window manager finishing the click that opened the dialog) is
// taken back, but one moved to another program's window stays there; closing the dialog gives
// the focus back to the host's window.
TEST_F(YX11ControlWindowTest, ADialogKeepsTheFocusFromTheHostsWindowAsItOpensButNotFromAnotherProgram)
{
    Open();
    test::FocusX11Window(Window(host));
    const Window foreign = test::MapForeignX11Window(100, 100);
    // Shown, focused and painted (its first exposure handled).
    const auto open = [&](YControl* dialog) {
        dialog->LayoutWindow();
        dialog->ShowWindow();
        const p::NativeWindow handle = service->GetNativeHandle(dialog);
        return Pump([&] {
            uint32_t pixel = 0;
            return test::FocusedX11Window() == Window(handle) && p::ReadNativeWindowPixels(handle, 5, 5, 1, 1, &pixel) &&
                   pixel == 0xFF00FF00u;
        });
    };
    auto* dialog = new X11TestPaintedControl(&root, "dialog", 0xFF00FF00u, &log);
    struct Closer
    {
        YX11WindowSystem& service;
        YControl* dialog;
        Window foreign;
        ~Closer()
        {
            service.DestroyNativeWindow(dialog);
            delete dialog;
            XDestroyWindow(X11TestDisplay(), foreign);
            XSync(X11TestDisplay(), False);
        }
    } closer{*service, dialog, foreign};
    dialog->windowLook = &style;
    dialog->SetFlag(control_flags::kSkipResizeQuery, true);
    dialog->SetFlag(control_flags::kAutoSaveState, false);
    dialog->SetFlag(control_flags::kMoveToScreenCenter, false);
    dialog->InitTopLevelWindow(window, YString("Dialog"), 0, YPoint{300, 200}, YSize{120, 80}, false);
    const Window shown = Window(service->GetNativeHandle(dialog));
    ASSERT_TRUE(open(dialog)) << "the dialog did not take the focus as it showed";

    test::FocusX11Window(Window(host));
    EXPECT_TRUE(Pump([&] { return test::FocusedX11Window() == shown; })) << "the host's window kept the focus";
    dialog->HideWindow();
    EXPECT_TRUE(Pump([&] { return test::FocusedX11Window() == Window(host); })) << "closing gave the focus elsewhere";

    ASSERT_TRUE(open(dialog));
    test::FocusX11Window(foreign);
    const int64_t settle = p::GetMonotonicMilliseconds() + 200;
    Pump([&] { return p::GetMonotonicMilliseconds() > settle; });
    EXPECT_EQ(test::FocusedX11Window(), foreign) << "the dialog took the focus from another program";
    dialog->HideWindow();
    const int64_t hidden = p::GetMonotonicMilliseconds() + 100;
    Pump([&] { return p::GetMonotonicMilliseconds() > hidden; });
    EXPECT_EQ(test::FocusedX11Window(), foreign);
}

// A focus loss whose focus has come back by the time it is read (the focus given away and back
// in one batch, as a closing menu's give-back and a value entry's own claim do) is no loss: only
// the gain reaches the window, so a popup that closes when it loses the focus stays open.
TEST_F(YX11ControlWindowTest, ALossOfTheFocusThatCameBackIsNoLoss)
{
    window->InitTopLevelWindow(nullptr, YString("Popup"), 0, YPoint{300, 200}, YSize{120, 80}, false);
    window->LayoutWindow();
    window->ShowWindow();
    ASSERT_TRUE(Pump([&] { return Pixel(5, 5) == 0xFF0000FFu; }));
    const Window shown = Window(service->GetNativeHandle(window));
    const Window foreign = test::MapForeignX11Window(100, 100);
    const auto focusEvents = [&] { return std::count(log.begin(), log.end(), std::string("window:18")); };
    test::FocusX11Window(shown);
    ASSERT_TRUE(Pump([&] { return focusEvents() > 0; }));
    log.clear();

    test::FocusX11Window(foreign);
    test::FocusX11Window(shown);
    const int64_t settle = p::GetMonotonicMilliseconds() + 200;
    Pump([&] { return p::GetMonotonicMilliseconds() > settle; });
    EXPECT_EQ(test::FocusedX11Window(), shown);
    EXPECT_EQ(focusEvents(), 1) << "the loss reached the window beside the gain";
    XDestroyWindow(X11TestDisplay(), foreign);
    XSync(X11TestDisplay(), False);
}

} // namespace x11_window_system_test

#include "gui/windows/YX11WindowSystem.h"

#include "gui/controls/YControl.h"
#include "gui/opengl/YGPUSettings.h"
#include "module/YGuiTimer.h"
#include "platform/MonotonicClock.h"
#include "platform/x11/XDisplay.h"
#include "platform/x11/XWindowControl.h"

#include <gtest/gtest.h>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include "gui/YX11WindowSystemTestSupport.h"
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace x11_window_system_test
{

using namespace corvale;
namespace p = corvale::platform;
using test::X11TestDisplay;
using test::YX11ControlWindowTest;
using test::YX11WindowSystemTest;

TEST_F(YX11WindowSystemTest, PointerInputGivesTheTypesModifiersAndWheelDeltas)
{
    YControl* window = Shown(100, 100, 200, 150);
    Pointer(150, 140);
    ASSERT_TRUE(WaitFor([&] { return LastMove() != nullptr; }));
    EXPECT_EQ(LastMove()->position.x, 50);
    EXPECT_EQ(LastMove()->position.y, 40);
    EXPECT_EQ(LastMove()->target, window);

    struct Step
    {
        unsigned int button;
        bool press;
        int32_t type;
        uint8_t modifiers;
        int32_t value;
    };
    // Left, a second left press (a double click the controls leave, then the press), right,
    // middle, and the wheel both ways.
    const Step steps[] = {{1, true, 0, 0x01, 0},    {1, false, 3, 0x00, 0},  {1, true, 6, 0x01, 0},
                          {1, false, 3, 0x00, 0},   {3, true, 1, 0x04, 0},  {3, false, 4, 0x00, 0},
                          {2, true, 2, 0x02, 0},    {2, false, 5, 0x00, 0}, {4, true, 10, 0x00, 120},
                          {5, true, 10, 0x00, -120}};
    for (const Step& step : steps)
    {
        service->events.clear();
        Button(step.button, step.press);
        if (step.button >= 4)
            Button(step.button, false);
        ASSERT_TRUE(WaitFor([&] { return !service->events.empty(); })) << step.button;
        const YControlEvent& event = service->events.front();
        EXPECT_EQ(event.kind, step.type) << step.button << " " << step.press;
        EXPECT_EQ(event.modifiers, step.modifiers) << step.button << " " << step.press;
        EXPECT_EQ(event.wheel, step.value);
        EXPECT_EQ(event.position.x, 50);
        if (step.type == 6)
        {
            ASSERT_EQ(service->events.size(), 2u);
            EXPECT_EQ(service->events[1].kind, 0);
        }
    }

    // A used double click sends no press after it; Ctrl held shows in the modifiers.
    service->usedType = 6;
    Key(XK_Control_L, true);
    for (const bool press : {true, false, true, false})
        Button(1, press);
    Key(XK_Control_L, false);
    std::vector<int32_t> buttons;
    ASSERT_TRUE(WaitFor([&] {
        buttons.clear();
        for (const YControlEvent& event : service->events)
        {
            if (event.kind < 9)
            {
                buttons.push_back(event.kind);
                EXPECT_TRUE((event.modifiers & 0x10) != 0);
            }
        }
        return buttons.size() >= 4;
    }));
    EXPECT_EQ(buttons, (std::vector<int32_t>{0, 3, 6, 3}));
}

TEST_F(YX11WindowSystemTest, KeysGiveVirtualKeysCharactersAndModifiersAndUnusedOnesGoToTheHost)
{
    // The host's top-level window holds a child that our window is embedded in.
    const p::NativeWindow host = Foreign(400, 300, 300, 200);
    const p::NativeWindow inner = Foreign(10, 10, 250, 150, host);
    YControl* window = NewWindow(0, 0, 200, 100, true);
    service->EmbedInHostWindow(window, inner);
    service->Show(window);
    WaitFor([&] { return service->paints > 0; });
    GetGPUSettings().enablePluginKeyboardInput = true;
    service->BringToForeground(window);
    p::SyncDisplay();
    Pointer(450, 350);
    service->events.clear();

    std::vector<p::WindowEvent> forwarded;
    auto pump = [&](size_t count, int64_t milliseconds) {
        const int64_t end = p::GetMonotonicMilliseconds() + milliseconds;
        while (service->events.size() < count && p::GetMonotonicMilliseconds() < end)
        {
            p::SyncDisplay();
            p::WindowEvent event;
            while (p::PollWindowEvent(event))
            {
                if (event.window != host)
                    service->HandleWindowEvent(event);
                else if (event.kind == p::WindowEventKind::KeyDown || event.kind == p::WindowEventKind::KeyUp)
                    forwarded.push_back(event);
            }
        }
    };
    Key(XK_Shift_L, true);
    Key(XK_a, true);
    Key(XK_a, false);
    Key(XK_Shift_L, false);
    Key(XK_Alt_L, true);
    Key(XK_F5, true);
    Key(XK_F5, false);
    Key(XK_Alt_L, false);
    // Shift down, A down with its character, A up, Shift up, Alt down, F5 down and up, Alt up.
    pump(11, 2000);
    struct Expected
    {
        int32_t type;
        int32_t keyCode;
        char16_t character;
        uint8_t modifiers;
    };
    const Expected expected[] = {{13, 0x10, 0, 0x00},   {13, 'A', 0, 0x40},   {15, 0, u'A', 0x40},
                                 {14, 'A', 0, 0x40},    {14, 0x10, 0, 0x40},  {13, 0x12, 0, 0x00},
                                 {13, 0x74, 0, 0x20},   {14, 0x74, 0, 0x20},  {14, 0x12, 0, 0x20}};
    // The focus came first (and the pointer's move into the window).
    std::vector<YControlEvent> keys;
    bool focused = false;
    for (const YControlEvent& event : service->events)
    {
        if (event.kind == 18)
            focused = focused || event.sender != 0;
        else if (event.kind >= 13 && event.kind <= 15)
            keys.push_back(event);
    }
    EXPECT_TRUE(focused);
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(keys[i].kind, expected[i].type) << i;
        EXPECT_EQ(keys[i].key, expected[i].keyCode) << i;
        EXPECT_EQ(keys[i].character, expected[i].character) << i;
        EXPECT_EQ(keys[i].modifiers, expected[i].modifiers) << i;
    }
    // Nobody used them: each went on to the host's top-level window.
    pump(100, 100);
    ASSERT_EQ(forwarded.size(), 8u);
    EXPECT_EQ(forwarded[1].kind, p::WindowEventKind::KeyDown);
    EXPECT_EQ(forwarded[1].virtualKey, 'A');

    // Every key is swallowed while keyboard input is off.
    forwarded.clear();
    service->events.clear();
    service->EnableInput(true, false);
    Key(XK_c, true);
    Key(XK_c, false);
    pump(1, 200);
    EXPECT_TRUE(service->events.empty());
    EXPECT_TRUE(forwarded.empty());

    // A used key stays with us; its release, which nobody used, goes on.
    service->EnableInput(true, true);
    service->usedType = 13;
    Key(XK_b, true);
    Key(XK_b, false);
    pump(3, 2000);
    pump(100, 100);
    EXPECT_EQ(Types(), (std::vector<int32_t>{13, 15, 14}));
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].kind, p::WindowEventKind::KeyUp);
}

TEST_F(YX11WindowSystemTest, ThePumpStopsAt1024MessagesAndAfterElevenPaintsInARow)
{
    YControl* window = Shown(0, 0, 64, 48);
    int32_t ran = 0;
    for (int32_t i = 0; i < 2000; ++i)
        p::PostToGuiThread([&ran] { ++ran; });
    service->ProcessPendingMessages(0);
    EXPECT_EQ(service->GetLastPumpCount(), 1024);
    EXPECT_EQ(ran, 1024);
    service->ProcessPendingMessages(0);
    EXPECT_EQ(service->GetLastPumpCount(), 976);
    EXPECT_EQ(ran, 2000);

    // 15 exposures in a row: the pump leaves after the 11th.
    Display* display = X11TestDisplay();
    for (int32_t i = 0; i < 15; ++i)
    {
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.window = service->GetNativeHandle(window);
        expose.xexpose.x = i;
        expose.xexpose.width = 1;
        expose.xexpose.height = 1;
        XSendEvent(display, expose.xexpose.window, False, ExposureMask, &expose);
    }
    XSync(display, False);
    service->ProcessPendingMessages(0);
    EXPECT_EQ(service->GetLastPumpCount(), 11);
    // The other four, and one paint of their united area.
    const int32_t paints = service->paints;
    service->ProcessPendingMessages(0);
    EXPECT_EQ(service->GetLastPumpCount(), 5);
    EXPECT_EQ(service->paints, paints + 1);

    // While a style is re-applied the pump leaves the queue alone.
    p::PostToGuiThread([&ran] { ++ran; });
    GetPendingMessagesGate().fetch_sub(1);
    service->ProcessPendingMessages(0);
    GetPendingMessagesGate().fetch_add(1);
    EXPECT_EQ(service->GetLastPumpCount(), 0);
    EXPECT_EQ(ran, 2000);
    service->ProcessPendingMessages(0);
    EXPECT_EQ(ran, 2001);
}


// A timer that ends a modal loop from its tick.
class X11TestModalEnder : public YGuiTimer
{
public:
    X11TestModalEnder(YNativeWindowSystem& system, YControl* control) : service(system), window(control) {}
    int32_t ticks = 0;

protected:
    void OnTimer() override
    {
        ++ticks;
        service.EndModalLoop(window, 7);
        StopTimer();
    }

private:
    YNativeWindowSystem& service;
    YControl* window;
};

TEST_F(YX11WindowSystemTest, LoopsWaitForTimersPostedWorkAndTheirEnd)
{
    YControl* window = Shown(0, 0, 64, 48);

    // A modal loop sleeps until the timer that ends it is due.
    X11TestModalEnder ender(*service, window);
    ender.StartTimer(30);
    const int64_t start = p::GetMonotonicMilliseconds();
    EXPECT_EQ(service->RunModalLoop(window), 7);
    EXPECT_GE(p::GetMonotonicMilliseconds() - start, 29);
    EXPECT_EQ(ender.ticks, 1);
    // The loop's own thread ended it: no wake is left in the queue for whatever runs next.
    EXPECT_FALSE(p::HasPostedTasks());

    // A result already set is kept and nothing is posted.
    p::RunPostedTasks();
    window->modalResult = 2;
    service->EndModalLoop(window, 5);
    EXPECT_EQ(window->modalResult, 2);
    EXPECT_FALSE(p::HasPostedTasks());
    window->modalResult = 0;

    // A close request ends the modal loop with the result still 0.
    window->SetFlag(control_flags::kModalLoop, true);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = service->GetNativeHandle(window);
    close.xclient.message_type = XInternAtom(X11TestDisplay(), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(X11TestDisplay(), "WM_DELETE_WINDOW", False));
    XSendEvent(X11TestDisplay(), close.xclient.window, False, NoEventMask, &close);
    XSync(X11TestDisplay(), False);
    EXPECT_EQ(service->RunModalLoop(window), 0);
    window->SetFlag(control_flags::kModalLoop, false);

    // Show from another thread shows the window only when the loop runs; Quit from there ends it.
    service->Hide(window);
    std::thread worker([&] {
        service->Show(window);
        service->Quit();
    });
    worker.join();
    EXPECT_FALSE(service->IsVisible(window));
    service->RunMessageLoop();
    EXPECT_TRUE(service->IsVisible(window));
}

TEST_F(YX11WindowSystemTest, AnXdndDropDeliversThePathsOfItsUriList)
{
    YControl* window = Shown(500, 400, 100, 80);
    const Window target = service->GetNativeHandle(window);
    // The drag source is another client with its own connection.
    Display* source = XOpenDisplay(nullptr);
    ASSERT_NE(source, nullptr);
    const Window sourceWindow = XCreateSimpleWindow(source, DefaultRootWindow(source), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(source, "XdndSelection", False);
    const Atom uriList = XInternAtom(source, "text/uri-list", False);
    XSetSelectionOwner(source, selection, sourceWindow, CurrentTime);
    auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = target;
        message.xclient.message_type = XInternAtom(source, type, False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(sourceWindow);
        message.xclient.data.l[1] = l1;
        message.xclient.data.l[2] = l2;
        message.xclient.data.l[3] = l3;
        message.xclient.data.l[4] = l4;
        XSendEvent(source, target, False, NoEventMask, &message);
        XFlush(source);
    };
    send("XdndEnter", 5L << 24, long(uriList), 0, 0);
    send("XdndPosition", 0, (520L << 16) | 430L, CurrentTime, long(XInternAtom(source, "XdndActionCopy", False)));
    send("XdndDrop", 0, CurrentTime, 0, 0);

    const char list[] = "file:///tmp/one%20two.wav\r\nhttp://example.com/x\r\nfile:///net//share\\dir\r\n";
    bool accepted = false, finished = false, finishedWithSuccess = false;
    const int64_t end = p::GetMonotonicMilliseconds() + 3000;
    while (!finished && p::GetMonotonicMilliseconds() < end)
    {
        service->ProcessPendingMessages(0);
        while (XPending(source) > 0)
        {
            XEvent event;
            XNextEvent(source, &event);
            if (event.type == SelectionRequest)
            {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XChangeProperty(source, request.requestor, request.property, uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list), int(sizeof list - 1));
                XEvent notify{};
                notify.xselection.type = SelectionNotify;
                notify.xselection.requestor = request.requestor;
                notify.xselection.selection = request.selection;
                notify.xselection.target = request.target;
                notify.xselection.property = request.property;
                notify.xselection.time = request.time;
                XSendEvent(source, request.requestor, False, NoEventMask, &notify);
                XFlush(source);
            }
            else if (event.type == ClientMessage &&
                     event.xclient.message_type == XInternAtom(source, "XdndStatus", False))
            {
                accepted = (event.xclient.data.l[1] & 1) != 0;
            }
            else if (event.type == ClientMessage &&
                     event.xclient.message_type == XInternAtom(source, "XdndFinished", False))
            {
                finished = true;
                finishedWithSuccess = (event.xclient.data.l[1] & 1) != 0;
            }
        }
        p::WaitForGuiWork(5);
    }
    XDestroyWindow(source, sourceWindow);
    XCloseDisplay(source);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(finishedWithSuccess);
    EXPECT_EQ(service->dropped, (std::vector<std::u16string>{u"/tmp/one two.wav", u"/net//share\\dir"}));
    EXPECT_EQ(service->dropPoint, (YPoint{20, 30}));
}

TEST_F(YX11WindowSystemTest, CaptureWarpCursorsAndInputFlags)
{
    YControl* window = Shown(100, 100, 200, 150);
    service->CaptureMouse(window, true);
    Pointer(50, 50); // outside the window: the grab still reports it
    service->events.clear();
    Pointer(60, 50);
    ASSERT_TRUE(WaitFor([&] { return LastMove() != nullptr; }));
    EXPECT_EQ(LastMove()->position.x, -40);
    EXPECT_EQ(LastMove()->position.y, -50);
    service->CaptureMouse(window, false);

    EXPECT_TRUE(service->SetPointerPosition(window, YPoint{20, 30}));
    YPoint point;
    service->GetPointerPosition(point, window);
    EXPECT_EQ(point, (YPoint{20, 30}));
    service->GetPointerScreenPosition(point);
    EXPECT_EQ(point, (YPoint{120, 130}));
    // The moves the warp caused are gone.
    service->events.clear();
    Drain();
    for (const YControlEvent& event : service->events)
        EXPECT_NE(event.kind, 9);

    // Every shape has a cursor (13 the blank one); a shape is made once per connection.
    for (int32_t shape = 0; shape < 16; ++shape)
        service->SetMouseCursor(window, nullptr, shape);
    EXPECT_NE(p::GetBlankCursor(), 0u);
    EXPECT_EQ(p::GetShapeCursor(p::NativeCursorShape::Hand), p::GetShapeCursor(p::NativeCursorShape::Hand));
    // Premultiplied ARGB pixels make an image cursor; a hot spot outside is clamped.
    const uint32_t image[4] = {0x00000000u, 0x80400000u, 0xFFFFFFFFu, 0xFF000000u};
    const p::NativeCursor cursor = p::CreateImageCursor(image, 2, 2, 5, -1);
    EXPECT_NE(cursor, 0u);
    p::SetNativeWindowCursor(service->GetNativeHandle(window), cursor);
    p::SetNativeWindowCursor(service->GetNativeHandle(window), 0);
    p::DestroyImageCursor(cursor);
    EXPECT_EQ(p::CreateImageCursor(image, 0, 2, 0, 0), 0u);
    p::SyncDisplay();

    uint8_t flags = 0xFF;
    Key(XK_Shift_L, true);
    Button(3, true);
    p::SyncDisplay();
    service->GetInputFlags(flags);
    EXPECT_EQ(flags, 0x44);
    Button(3, false);
    Key(XK_Shift_L, false);
    p::SyncDisplay();
    service->GetInputFlags(flags);
    EXPECT_EQ(flags, 0x00);
}

TEST_F(YX11ControlWindowTest, AHostedEditorPaintsItsTreeAndAClickOnAChildPostsOneClick)
{
    Open();
    EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(Pixel(79, 59), 0xFFFF0000u);
    EXPECT_EQ(Pixel(80, 60), 0xFF0000FFu);
    YRect rectangle;
    service->GetWindowRectangle(rectangle, window);
    EXPECT_EQ(rectangle.left, 600);
    EXPECT_EQ(rectangle.top, 500);

    Click(630, 530, 640, 540);
    ASSERT_TRUE(Pump([&] { return clicks > 0; }));
    // A second click would show within a few ticks.
    const int64_t settle = p::GetMonotonicMilliseconds() + 100;
    Pump([&] { return p::GetMonotonicMilliseconds() > settle; });
    EXPECT_EQ(clicks, 1);

    // Released outside the child: no click.
    Click(630, 530, 750, 600);
    Pump([&] {
        return std::find(log.begin(), log.end(), "child:3") != log.end() && log.size() > 4;
    });
    EXPECT_EQ(clicks, 1);

    // A repaint request of the control base reaches the window at the next tick.
    child->color = 0xFF00FF00u;
    child->Invalidate();
    ASSERT_TRUE(Pump([&] { return Pixel(30, 30) == 0xFF00FF00u; }));
    EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu);
}

} // namespace x11_window_system_test

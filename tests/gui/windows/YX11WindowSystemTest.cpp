#include "gui/YTestDisplay.h"
#include "gui/windows/YX11WindowSystem.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YTestStyle.h"
#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindows.h"
#include "gui/windows/YWindowsModule.h"
#include "module/YGuiTimer.h"
#include "platform/MonotonicClock.h"
#include "platform/x11/GLXContext.h"
#include "platform/x11/SystemImage.h"
#include "platform/x11/XDisplay.h"
#include "platform/x11/XWindowControl.h"

#include <gtest/gtest.h>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include <X11/Xatom.h>
#include "gui/YX11TestInput.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace x11_window_system_test
{

using namespace corvale;
namespace p = corvale::platform;

Display* X11TestDisplay() { return static_cast<Display*>(p::GetNativeDisplay()); }

bool X11TestPumpUntil(YX11WindowSystem& service, const std::function<bool()>& condition, bool tick)
{
    return test::PumpX11Until(service, condition, tick);
}

// The service with its input records kept and a window tree painted in one colour.
class RecordingWindowSystem : public YX11WindowSystem
{
public:
    std::vector<YControlEvent> events;
    // Dispatched events of this type answer 1 (used).
    int32_t usedType = -1;
    uint32_t paintColor = 0xFF336699u;
    int32_t paints = 0;
    std::vector<std::u16string> dropped;
    YPoint dropPoint;

protected:
    int32_t DispatchInput(YWindowClient*, YControlEvent& event) override
    {
        events.push_back(event);
        return event.kind == usedType ? 1 : 0;
    }
    void PaintWindowTree(YWindowClient* window, YDrawer& drawer) override
    {
        ++paints;
        const YSize size = window->GetWindowGeometry().size;
        drawer.FillRectangle(YRect{0, 0, size.width - 1, size.height - 1}, paintColor, 12);
    }
    bool DeliverDroppedFiles(YWindowClient*, const YStringArray& paths, YPoint point) override
    {
        for (const YString& path : paths)
            dropped.push_back(path.ToU16String());
        dropPoint = point;
        return true;
    }
};

class YX11WindowSystemTest : public testing::Test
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
        root.SetFlag(control_flags::kWindowContainer, true);
        hub = std::make_unique<YWindows>();
        // The hub's own tick would count among the pump's messages.
        hub->Stop();
        service = new RecordingWindowSystem;
        hub->EnsureNativeWindowSystem(service);
        p::RunPostedTasks();
        Drain();
    }
    void TearDown() override
    {
        if (hub == nullptr)
            return;
        for (YControl* window : windows)
        {
            service->DestroyNativeWindow(window);
            delete window;
        }
        for (p::NativeWindow window : foreign)
            p::DestroyNativeWindow(window);
        XTestFakeMotionEvent(X11TestDisplay(), -1, 1900, 1060, CurrentTime);
        p::SyncDisplay();
        hub.reset();
        YDrawerOpenGL::ReleaseGlobalGLResources();
        ResetGPUSettings();
    }

    YControl* NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, bool hosted = false,
                        bool taskBar = true)
    {
        auto* control = new YControl(&root, YString("W"));
        control->size = YSize{width, height};
        windows.push_back(control);
        service->CreateNativeWindow(control, YString("Test"), taskBar, YPoint{x, y}, YPoint{width, height}, hosted);
        EXPECT_NE(service->GetNativeHandle(control), 0u);
        return control;
    }
    YControl* Shown(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        YControl* control = NewWindow(x, y, width, height);
        service->Show(control);
        WaitFor([&] { return service->paints > 0; });
        service->events.clear();
        return control;
    }
    p::NativeWindow Foreign(int32_t x, int32_t y, int32_t width, int32_t height, p::NativeWindow parent = 0)
    {
        p::WindowCreation creation;
        creation.x = x;
        creation.y = y;
        creation.width = width;
        creation.height = height;
        creation.parent = parent;
        creation.mapped = true;
        const p::NativeWindow window = p::CreateNativeWindow(creation);
        foreign.push_back(window);
        p::SyncDisplay();
        return window;
    }
    bool WaitFor(const std::function<bool()>& condition) { return X11TestPumpUntil(*service, condition, false); }
    void Drain()
    {
        p::SyncDisplay();
        for (int i = 0; i < 20; ++i)
            service->ProcessPendingMessages(0);
    }
    std::vector<int32_t> Types() const
    {
        std::vector<int32_t> types;
        for (const YControlEvent& event : service->events)
            types.push_back(event.kind);
        return types;
    }
    // The last move seen (focus and crossing events may come around it), or null.
    const YControlEvent* LastMove() const
    {
        for (auto event = service->events.rbegin(); event != service->events.rend(); ++event)
        {
            if (event->kind == 9)
                return &*event;
        }
        return nullptr;
    }
    static void Pointer(int32_t x, int32_t y)
    {
        XTestFakeMotionEvent(X11TestDisplay(), -1, x, y, CurrentTime);
        XFlush(X11TestDisplay());
    }
    static void Button(unsigned int button, bool press)
    {
        XTestFakeButtonEvent(X11TestDisplay(), button, press ? True : False, CurrentTime);
        XFlush(X11TestDisplay());
    }
    static void Key(KeySym keySym, bool press)
    {
        XTestFakeKeyEvent(X11TestDisplay(), XKeysymToKeycode(X11TestDisplay(), keySym), press ? True : False,
                          CurrentTime);
        XFlush(X11TestDisplay());
    }

    YControl root;
    std::unique_ptr<YWindows> hub;
    RecordingWindowSystem* service = nullptr;
    std::vector<YControl*> windows;
    std::vector<p::NativeWindow> foreign;
};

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

TEST_F(YX11WindowSystemTest, SoftwarePaintsPresentTheUnitedAreaAndScreenshotsAreOpaque)
{
    YControl* window = Shown(200, 200, 64, 48);
    const p::NativeWindow handle = service->GetNativeHandle(window);
    std::vector<uint32_t> pixels(64 * 48);
    ASSERT_TRUE(p::ReadNativeWindowPixels(handle, 0, 0, 64, 48, pixels.data()));
    EXPECT_EQ(pixels[0], 0xFF336699u);
    EXPECT_EQ(pixels[47 * 64 + 63], 0xFF336699u);

    // Two invalid areas paint once, and only their united area reaches the window.
    service->paintColor = 0xFFCC2211u;
    const int32_t paints = service->paints;
    const YRect first{0, 0, 10, 10};
    const YRect second{20, 20, 30, 30};
    service->InvalidateArea(window, &first);
    service->InvalidateArea(window, &second);
    WaitFor([&] { return service->paints > paints; });
    Drain();
    EXPECT_EQ(service->paints, paints + 1);
    ASSERT_TRUE(p::ReadNativeWindowPixels(handle, 0, 0, 64, 48, pixels.data()));
    EXPECT_EQ(pixels[0], 0xFFCC2211u);
    EXPECT_EQ(pixels[25 * 64 + 5], 0xFFCC2211u);  // inside the union, outside both areas
    EXPECT_EQ(pixels[29 * 64 + 29], 0xFFCC2211u);
    EXPECT_EQ(pixels[40 * 64 + 40], 0xFF336699u); // outside: the window keeps the old picture

    YDrawer* drawer = service->GetDrawer(window);
    ASSERT_NE(drawer, nullptr);
    drawer->SetClipRect(YRect{1, 1, 2, 2});
    YRect clip;
    EXPECT_EQ(service->GetDrawer(window)->GetClipRect(clip), (YRect{0, 0, 63, 47}));

    service->paintColor = 0x40123456u;
    YBitmap shot;
    ASSERT_TRUE(service->TakeScreenshot(window, shot));
    ASSERT_EQ(shot.GetWidth(), 64);
    EXPECT_EQ(shot.GetPixels()[0], 0xFF123456u);

    // A window that never painted anything gives no screenshot.
    YControl* empty = NewWindow(0, 0, 10, 10);
    empty->size = YSize{0, 0};
    YBitmap none;
    EXPECT_FALSE(service->TakeScreenshot(empty, none));
}

TEST_F(YX11WindowSystemTest, AnOpenGLWindowPaintsUnderTheSoftwareRasterizer)
{
    GetGPUSettings().enableOpenGL = 2;
    YControl* window = Shown(300, 300, 32, 24);
    ASSERT_TRUE(dynamic_cast<YX11NativeWindow*>(YNativeWindowSystem::FindNativeWindow(window))->openGL);
    EXPECT_EQ(service->GetDrawer(window), static_cast<YDrawer*>(&YNativeWindowSystem::FindNativeWindow(window)->openGLDrawer));
    service->paintColor = 0xFF20A040u;
    YBitmap shot;
    ASSERT_TRUE(service->TakeScreenshot(window, shot));
    ASSERT_EQ(shot.GetWidth(), 32);
    EXPECT_EQ(shot.GetPixels()[0], 0xFF20A040u);
    EXPECT_EQ(shot.GetPixels()[23 * 32 + 31], 0xFF20A040u);
    std::vector<uint32_t> pixels(32 * 24);
    ASSERT_TRUE(p::ReadNativeWindowPixels(service->GetNativeHandle(window), 0, 0, 32, 24, pixels.data()));
    EXPECT_EQ(pixels[12 * 32 + 16], 0xFF20A040u);
}

// The first OpenGL frame at a new size is followed by one more, since the driver may learn the
// size only at the swap: for a window of ours in the same pass, for an editor in the host's window
// at the host's next pass, so that the pass of its first paint draws one frame. Then nothing is
// owed.
TEST_F(YX11WindowSystemTest, TheFrameAfterTheFirstAtANewSizeComesAtTheHostsNextPassForAHostedWindow)
{
    GetGPUSettings().enableOpenGL = 2;
    for (const bool hosted : {true, false})
    {
        SCOPED_TRACE(hosted);
        YControl* window = NewWindow(0, 0, 40, 30, hosted);
        ASSERT_TRUE(dynamic_cast<YX11NativeWindow*>(YNativeWindowSystem::FindNativeWindow(window))->openGL);
        Drain();
        service->paints = 0;
        service->InvalidateArea(window, nullptr);
        service->ProcessPendingMessages(0);
        EXPECT_EQ(service->paints, hosted ? 1 : 2);
        service->ProcessPendingMessages(0);
        EXPECT_EQ(service->paints, 2);
        service->ProcessPendingMessages(0);
        EXPECT_EQ(service->paints, 2);
        // The same size again owes nothing.
        service->InvalidateArea(window, nullptr);
        service->ProcessPendingMessages(0);
        service->ProcessPendingMessages(0);
        EXPECT_EQ(service->paints, 3);
    }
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

} // namespace x11_window_system_test

namespace x11_window_system_test
{

// A control that fills itself with one colour.
class X11TestPaintedControl : public test::YLoggingControl
{
public:
    X11TestPaintedControl(YControl* parent, const char* name, uint32_t fill, std::vector<std::string>* log)
        : YLoggingControl(parent, name, log), color(fill)
    {
    }
    void Paint(YDrawer& drawer) override
    {
        drawer.FillRectangle(YRect{0, 0, size.width - 1, size.height - 1}, color, 12);
    }
    uint32_t color;
};

// An editor-like window of the control base over the X11 service, hosted in a test parent.
class YX11ControlWindowTest : public test::YX11HostedWindowFixture
{
protected:
    void SetUp() override
    {
        YX11HostedWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        window = new X11TestPaintedControl(&root, "window", 0xFF0000FFu, &log);
        PrepareWindow(window);
        child = new X11TestPaintedControl(window, "child", 0xFFFF0000u, &log);
        child->position = YPoint{20, 20};
        child->size = YSize{60, 40};
        child->handlesPress = true;
        child->onLeftClick.Subscribe(this, [this](const YControlClickPayload&) { ++clicks; });
        style.paintContents = true;
    }
    // Opens the window in a test host at (600, 500).
    void Open()
    {
        ASSERT_TRUE(OpenHosted());
        ASSERT_TRUE(Pump([&] { return Pixel(30, 30) == 0xFFFF0000u; }));
    }
    static void Click(int32_t pressX, int32_t pressY, int32_t releaseX, int32_t releaseY)
    {
        Display* display = X11TestDisplay();
        XTestFakeMotionEvent(display, -1, pressX, pressY, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeMotionEvent(display, -1, releaseX, releaseY, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }

    std::vector<std::string> log;
    X11TestPaintedControl* window = nullptr;
    X11TestPaintedControl* child = nullptr;
    int32_t clicks = 0;
};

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
    dialog->windowStyle = &style;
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

// No frame of a window is black: from its map until its first paint (held here: nothing is
// pumped) it shows its look's panel colour; a size step keeps what it showed and shows the panel
// colour in what it adds until the next paint; a look that paints another panel colour later is
// what the next size step shows. Before, the server cleared every new window and every resized
// one whole to black.
TEST_F(YX11ControlWindowTest, AWindowShowsItsPanelColourBeforeItPaintsAndKeepsItsPictureOnASizeStep)
{
    style.fillColor = 0xFF224466u;
    window->InitTopLevelWindow(nullptr, YString("Ground"), 0, YPoint{300, 200}, YSize{200, 120}, false);
    window->LayoutWindow();
    window->ShowWindow();
    p::SyncDisplay();
    ASSERT_TRUE(service->IsVisible(window));
    EXPECT_EQ(Pixel(5, 5), 0xFF224466u);
    EXPECT_EQ(Pixel(199, 119), 0xFF224466u);
    // Painted: the window's own fill over the look's.
    ASSERT_TRUE(Pump([&] { return Pixel(5, 5) == 0xFF0000FFu; }));

    window->SetWindowSize(YSize{260, 150});
    p::SyncDisplay();
    EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu) << "the size step lost the picture";
    EXPECT_EQ(Pixel(30, 30), 0xFFFF0000u);
    EXPECT_EQ(Pixel(250, 140), 0xFF224466u);
    ASSERT_TRUE(Pump([&] { return Pixel(250, 140) == 0xFF0000FFu; }));

    style.fillColor = 0xFF446622u;
    const int32_t paintedBefore = style.painted;
    window->Invalidate();
    ASSERT_TRUE(Pump([&] { return style.painted > paintedBefore; }));
    window->SetWindowSize(YSize{300, 170});
    p::SyncDisplay();
    EXPECT_EQ(Pixel(290, 160), 0xFF446622u);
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

/*
 * Drives the window service with input injected at the X server and lets tests read what arrives.
 * One fixture gives each test a hub of its own and a service whose overrides catch input, paints
 * and drops before a control sees them. The other keeps the normal dispatch and painting and
 * judges by pixels, a log and a click count. Injected input shows no effect until the service is
 * pumped, so tests inject, then wait or drain, then check.
 */
#pragma once

// The X11 window service's test fixtures: the service over windows of its own with their input
// records kept and their tree painted in one colour, and an editor-like window of the control base
// over the service, hosted in a test parent. Include it after every other header: it includes
// Xlib, whose macros (None, Bool, Status) would rename their names.

#include "YControlBehaviourFixture.h"
#include "YTestDisplay.h"
#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindows.h"
#include "gui/windows/YX11WindowSystem.h"
#include "platform/x11/XDisplay.h"
#include "platform/x11/XWindowControl.h"

#include <gtest/gtest.h>

#include "YX11TestInput.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvale::test
{

inline Display* X11TestDisplay() { return static_cast<Display*>(platform::GetNativeDisplay()); }

inline bool X11TestPumpUntil(YX11WindowSystem& service, const std::function<bool()>& condition, bool tick)
{
    return PumpX11Until(service, condition, tick);
}

// The service with its input records kept and a window tree painted in one colour.
class RecordingWindowSystem : public YX11WindowSystem
{
public:
    // Copies in the order of dispatch, from all windows of the service together.
    std::vector<YControlEvent> events;
    // Dispatched events of this type answer 1 (used).
    int32_t usedType = -1;
    uint32_t paintColor = 0xFF336699u;
    // Counts the paints of all windows; nothing here resets it, so a wait for a repaint compares
    // with an earlier count.
    int32_t paints = 0;
    std::vector<std::u16string> dropped;
    YPoint dropPoint;

protected:
    int32_t DispatchInput(YWindowClient*, YControlEvent& event) override
    {
        // Recorded whether used or not. With usedType at 9, moves answer 1 and the rest 0; the
        // default -1 stands for using none.
        events.push_back(event);
        return event.kind == usedType ? 1 : 0;
    }
    void PaintWindowTree(YWindowClient* window, YDrawer& drawer) override
    {
        ++paints;
        const YSize size = window->GetWindowGeometry().size;
        drawer.FillRectangle(YRect{0, 0, size.width - 1, size.height - 1}, paintColor, 12);
    }
    // Paths of several drops pile up in dropped, while dropPoint keeps the last drop's point
    // alone.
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
        if (!KeepTestDisplay(reason))
            FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason
                   << ")";
        ResetGPUSettings();
        // Software drawing is chosen before the service exists and can make a window.
        GetGPUSettings().enableOpenGL = 0;
        root.SetFlag(control_flags::kWindowContainer, true);
        hub = std::make_unique<YWindows>();
        // The hub's own tick would count among the pump's messages.
        hub->Stop();
        // Handed to the hub on the next line; the fixture keeps a bare pointer, never deletes it
        // and must not use it once the hub is reset.
        service = new RecordingWindowSystem;
        hub->EnsureNativeWindowSystem(service);
        // Runs off what is still waiting from before, so that it does not land among the test's
        // records.
        platform::RunPostedTasks();
        Drain();
    }
    void TearDown() override
    {
        // SetUp fails before it makes the hub when there is no display, and TearDown runs even
        // then.
        if (hub == nullptr)
            return;
        // Each native window goes before its control, and all of them before the hub, since the
        // calls go through the service.
        for (YControl* window : windows)
        {
            service->DestroyNativeWindow(window);
            delete window;
        }
        for (platform::NativeWindow window : foreign)
            platform::DestroyNativeWindow(window);
        // The pointer's place outlives the test; left over a later test's window, it could add
        // crossing events there.
        XTestFakeMotionEvent(X11TestDisplay(), -1, 1900, 1060, CurrentTime);
        platform::SyncDisplay();
        hub.reset();
        YDrawerOpenGL::ReleaseGlobalGLResources();
        ResetGPUSettings();
    }

    YControl* NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, bool hosted = false,
                        bool taskBar = true)
    {
        auto* control = new YControl(&root, YString("W"));
        control->size = YSize{width, height};
        // Listed before the native window is made, so TearDown also deletes a control whose
        // creation failed; the check below does not stop the test.
        windows.push_back(control);
        service->CreateNativeWindow(control, YString("Test"), taskBar, YPoint{x, y}, YPoint{width, height}, hosted);
        EXPECT_NE(service->GetNativeHandle(control), 0u);
        return control;
    }
    // Waits up to two seconds for a paint, then drops the events that showing caused, so a test
    // sees just those of its own input.
    YControl* Shown(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        YControl* control = NewWindow(x, y, width, height);
        service->Show(control);
        WaitFor([&] { return service->paints > 0; });
        service->events.clear();
        return control;
    }
    // Made past the service, which therefore has no record of it; TearDown destroys it.
    platform::NativeWindow Foreign(int32_t x, int32_t y, int32_t width, int32_t height, platform::NativeWindow parent = 0)
    {
        platform::WindowCreation creation;
        creation.x = x;
        creation.y = y;
        creation.width = width;
        creation.height = height;
        creation.parent = parent;
        creation.mapped = true;
        const platform::NativeWindow window = platform::CreateNativeWindow(creation);
        foreign.push_back(window);
        platform::SyncDisplay();
        return window;
    }
    bool WaitFor(const std::function<bool()>& condition) { return X11TestPumpUntil(*service, condition, false); }
    // For checks that nothing more happens, where there is no condition to wait for: a sync brings
    // in the events due, then a fixed 20 rounds handle them.
    void Drain()
    {
        platform::SyncDisplay();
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
            // Kind 9 is a pointer move.
            if (event->kind == 9)
                return &*event;
        }
        return nullptr;
    }
    // Screen coordinates; the -1 keeps the screen the pointer is on. The flush sends the request
    // without waiting for the server, so the event is seen after a later WaitFor or Drain.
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
        // A key symbol becomes the physical key alone: a capital letter needs Shift pressed by a
        // call of its own.
        XTestFakeKeyEvent(X11TestDisplay(), XKeysymToKeycode(X11TestDisplay(), keySym), press ? True : False,
                          CurrentTime);
        XFlush(X11TestDisplay());
    }

    YControl root;
    std::unique_ptr<YWindows> hub;
    RecordingWindowSystem* service = nullptr;
    // Owned here: TearDown deletes each one, so a test that deletes a window itself must take it
    // out of this list.
    std::vector<YControl*> windows;
    std::vector<platform::NativeWindow> foreign;
};

// A control that fills itself with one colour.
class X11TestPaintedControl : public YLoggingControl
{
public:
    X11TestPaintedControl(YControl* parent, const char* name, uint32_t fill, std::vector<std::string>* log)
        : YLoggingControl(parent, name, log), color(fill)
    {
    }
    // Replaces the base's painting, so the pixels show this colour and nothing of the style.
    void Paint(YDrawer& drawer) override
    {
        drawer.FillRectangle(YRect{0, 0, size.width - 1, size.height - 1}, color, 12);
    }
    uint32_t color;
};

// An editor-like window of the control base over the X11 service, hosted in a test parent.
class YX11ControlWindowTest : public YX11HostedWindowFixture
{
protected:
    void SetUp() override
    {
        YX11HostedWindowFixture::SetUp();
        // A fatal failure in the base's SetUp ends just that function; without this check the code
        // below would run with no service.
        if (HasFatalFailure())
            return;
        window = new X11TestPaintedControl(&root, "window", 0xFF0000FFu, &log);
        // From here the base fixture deletes the window in TearDown, while the log it writes to
        // still lives.
        PrepareWindow(window);
        child = new X11TestPaintedControl(window, "child", 0xFFFF0000u, &log);
        // Covers 20 to 79 across and 20 to 59 down in the window, so the point (30, 30) that Open
        // reads lies inside it.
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
        // The child's red over the window's blue shows that both have been painted.
        ASSERT_TRUE(Pump([&] { return Pixel(30, 30) == 0xFFFF0000u; }));
    }
    // Press and release take separate points, so a test can let go outside the control it pressed.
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

} // namespace corvale::test

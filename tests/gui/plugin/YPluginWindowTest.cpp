/*
 * Runs a plug-in editor window inside a native X11 parent, as a VST2 or VST3 host would, and
 * checks what it paints, which gestures the host hears and where keys go. The fixture installs
 * factories for the plug-in and its window, and the static factory functions reach the running
 * test through the shared current pointer. Drag injects real pointer input into the X server, but
 * nothing acts on it until IdleUntil drives the host's idle calls or run loop. Pixel then reads
 * the result back from the native window. Closing has its own order: the host goes first, then the
 * factories, then the parent.
 */
#include "gui/YTestDisplay.h"
#include "gui/plugin/YPluginWindow.h"

#include "gui/YTestStyle.h"
#include "gui/controls/YControl.h"
#include "gui/skin/YSkinKnob.h"
#include "gui/standard/buttons/YParameterControlBinding.h"
#include "gui/drawing/YDrawer.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "gui/windows/YX11WindowSystem.h"
#include "hosts/HostsTestSupport.h"
#include "hosts/Vst2TestHost.h"
#include "hosts/Vst3TestHost.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst2/YAudioPluginVST2Adapter.h"
#include "hosts/YPluginDispatch.h"
#include "hosts/vst2/YVST2Dispatch.h"
#include "hosts/vst3/YVST3Dispatch.h"
#include "platform/MonotonicClock.h"
#include "platform/x11/SystemImage.h"
#include "platform/x11/XDisplay.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace plugin_window_test
{

using namespace corvale;
namespace p = corvale::platform;
namespace vst2 = corvale::platform::vst2;

// A control that edits its bound parameter by dragging, through the plug-in's gesture path (a
// stand-in for the value controls): press begins the gesture, horizontal moves set the value
// (100 pixels for the whole range, from the value at the press), release ends it.
class DragEditControl : public YControl
{
public:
    DragEditControl(YControl* parent, YAudioPlugin& plugin, int32_t index)
        : YControl(parent, YString("drag")), plugin(plugin), index(index)
    {
    }
    // The corners are inclusive, hence the minus one: at 60 x 40 the fill covers 0 to 59 by 0 to
    // 39.
    void Paint(YDrawer& drawer) override { drawer.FillRectangle(YRect{0, 0, size.width - 1, size.height - 1}, color, 12); }
    // Returns 1 for the events it takes. Everything else goes to the base class, including moves
    // and releases that no press came before.
    int32_t HandleEvent(YControlEvent& event) override
    {
        // Looked up anew for each event, so the control relies on BindParameter having been called
        // and acts as a plain control without it.
        YParameter* parameter = YPluginWindow::GetBoundParameter(this);
        if (parameter == nullptr)
            return YControl::HandleEvent(event);
        switch (event.kind)
        {
        case YControlEvent::kLeftDown:
        {
            // Position and value are kept from the press, and each move is computed from them
            // instead of from the last move, so skipped or merged moves do not change where the
            // drag ends.
            pressX = event.position.x;
            pressValue = parameter->GetNormalizedValue();
            dragging = true;
            // With the mouse captured, moves and the release still arrive when the pointer leaves
            // the control.
            CaptureMouse();
            YParameterGesture gesture;
            gesture.type = YParameterGesture::kPress;
            // The press has to reach the plug-in before the first value change, because the tests
            // expect each automated value between the begin and the end.
            plugin.TouchAutomation(index, gesture);
            return 1;
        }
        case YControlEvent::kMouseMove:
            if (!dragging)
                break;
            // Only the distance from the press counts: 30 pixels to the right add 0.3, so 0.5
            // becomes 0.8. The clamp holds the value at 0 or 1 when the pointer goes further. The
            // notification is sent only if the set call returns true.
            if (parameter->SetNormalizedValue(std::clamp(pressValue + (event.position.x - pressX) / 100.0, 0.0, 1.0)))
                parameter->NotifyValueChanged(true, false, true);
            return 1;
        case YControlEvent::kLeftUp:
        {
            // A release without a press must not send an end that has no begin.
            if (!dragging)
                break;
            dragging = false;
            ReleaseMouseCapture();
            YParameterGesture gesture;
            gesture.type = YParameterGesture::kRelease;
            plugin.TouchAutomation(index, gesture);
            return 1;
        }
        default:
            break;
        }
        return YControl::HandleEvent(event);
    }

    // Tests change this and call Invalidate to see a repaint arrive.
    uint32_t color = 0xFFFF0000u;

private:
    // Not owned: the plug-in has to outlive the control.
    YAudioPlugin& plugin;
    int32_t index;
    int32_t pressX = 0;
    double pressValue = 0.0;
    bool dragging = false;
};

// A plug-in window painted blue that keeps the key events it receives.
class TestPluginWindow : public YPluginWindow
{
public:
    using YPluginWindow::YPluginWindow;
    void Paint(YDrawer& drawer) override
    {
        drawer.FillRectangle(YRect{0, 0, size.width - 1, size.height - 1}, 0xFF0000FFu, 12);
    }
    // The event is copied before the base class sees it, so keys that the window leaves to the
    // host are recorded too. The result is the base class's own answer.
    int32_t HandleEvent(YControlEvent& event) override
    {
        if (event.IsKey())
            keys.push_back(event);
        return YPluginWindow::HandleEvent(event);
    }
    // In order of arrival and never cleared, so a test that counts them counts from the window's
    // creation.
    std::vector<YControlEvent> keys;
};

// The plug-in window a test plug-in's editor gets: 200 x 120 in blue, a red drag control at
// (20, 20) of 60 x 40 bound to parameter 0 and a skin knob at (100, 20) of 60 x 60
// attached to parameter 1.
class PluginWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        // FAIL returns from SetUp, and GoogleTest then skips the test body.
        if (!test::KeepTestDisplay(reason))
            FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason
                   << ")";
        // Start from the default settings and paint without OpenGL; TearDown resets them again so
        // that the change does not reach later tests.
        ResetGPUSettings();
        GetGPUSettings().enableOpenGL = 0;
        // The pointer is kept because Pixel and the rectangle check ask this object about the
        // native window.
        service = new YX11WindowSystem;
        YWindows::Get()->EnsureNativeWindowSystem(service);
        root.SetFlag(control_flags::kWindowContainer, true);
        root.SetModule(&module);
        style.paintContents = true;
        // Set before the factories are installed, since CreateWindow dereferences it.
        current = this;
        // Each call returns the factory it replaces, which TearDown puts back.
        previousPlugin = SetProductPluginFactory(&CreatePlugin);
        previousWindow = SetPluginEditorWindowFactory(&CreateWindow);
    }
    void TearDown() override
    {
        // The host closes while the factories, current and the parent still exist. X11 destroys
        // child windows along with their parent, so destroying the parent first would take the
        // native window away from under the editor.
        host.Close();
        SetPluginEditorWindowFactory(previousWindow);
        SetProductPluginFactory(previousPlugin);
        current = nullptr;
        if (parent != 0)
            p::DestroyNativeWindow(parent);
        ResetGPUSettings();
    }

    static YAudioPlugin* CreatePlugin(const YPluginCreateInfo& record)
    {
        return new test::EditorHostTestPlugin(record, 2);
    }
    // A plain static function, as the factory hook takes a function pointer; the fixture's root,
    // style and window pointers are reached through current.
    static YPluginEditorWindow* CreateWindow(YAudioPlugin& plugin, const YString& name)
    {
        auto* window = new TestPluginWindow(&current->root, name, &plugin);
        window->windowLook = &current->style;
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->SetFlag(control_flags::kAutoSaveState, false);
        window->SetFlag(control_flags::kMoveToScreenCenter, false);
        // Both the VST2 and the VST3 test expect the host to be told exactly this size.
        window->size = YSize{200, 120};
        auto* drag = new DragEditControl(window, plugin, 0);
        drag->position = YPoint{20, 20};
        drag->size = YSize{60, 40};
        // Binding is what lets HandleEvent find the parameter and GetParameterAt report it.
        YPluginWindow::BindParameter(drag, plugin.GetParameter(0));
        YParameter* edited = plugin.GetParameter(1);
        auto* knob = new YSkinKnob(window, YString("knob"), edited->GetProperty(), false);
        knob->position = YPoint{100, 20};
        knob->size = YSize{60, 60};
        AttachControl(*edited, *knob);
        // Overwritten by every call, so a test can tell from this pointer whether a second window
        // was made.
        current->window = window;
        current->drag = drag;
        return window;
    }

    // A test parent at (600, 500).
    void CreateParent()
    {
        p::WindowCreation creation;
        creation.x = 600;
        creation.y = 500;
        // Larger than the 200 x 120 editor, so the parent clips none of it.
        creation.width = 300;
        creation.height = 200;
        // In X11 a child is viewable only while its parent is mapped.
        creation.mapped = true;
        parent = p::CreateNativeWindow(creation);
    }
    // Opens the editor through the VST2 adapter in the test parent.
    void OpenThroughVST2()
    {
        // Follows a host's order: load the effect, check that it has an editor, ask for its size,
        // then open it in the parent.
        CreateParent();
        vst2::Effect* effect = host.Open(&Entry);
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->flags & vst2::kFlagHasEditor, 0);
        vst2::EditorRect* rect = nullptr;
        // The effect writes a pointer to its own rectangle, so nothing is freed here.
        ASSERT_EQ(host.Dispatch(vst2::kEffEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right, 200);
        EXPECT_EQ(rect->bottom, 120);
        // The X11 window id is an integer that travels in the pointer argument.
        ASSERT_EQ(host.Dispatch(vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(parent))), 1);
        ASSERT_NE(window, nullptr);
        // The point (30, 30) lies in the red control, so seeing red there means that the window
        // and its child have been painted. Callers can read pixels at once.
        ASSERT_TRUE(IdleUntil([&] { return Pixel(30, 30) == 0xFFFF0000u; }));
    }
    static vst2::Effect* Entry(vst2::HostCallback callback)
    {
        return CreateVST2Effect(callback, "Corvale", "Reverb", vst2::FourCharCode('C', 'o', 'W', 'n'));
    }
    // Gives the editor the host's idle calls (or the run loop's calls) until the condition holds, at most two seconds.
    bool IdleUntil(const std::function<bool()>& condition)
    {
        // A registered run loop handler means that a VST3 view is attached, so its loop is pumped.
        // Otherwise the VST2 idle call does the work.
        return test::PumpDisplayUntil(condition, [this] {
            if (runLoop.handler != nullptr)
                runLoop.Pump();
            else
                host.Dispatch(vst2::kEffEditIdle);
        });
    }
    uint32_t Pixel(int32_t x, int32_t y)
    {
        // Coordinates are relative to the editor window. A failed read gives 0, which equals none
        // of the expected colours because they all have alpha 0xFF.
        uint32_t pixel = 0;
        return p::ReadNativeWindowPixels(service->GetNativeHandle(window), x, y, 1, 1, &pixel) ? pixel : 0;
    }
    // Takes screen coordinates: with the parent at (600, 500), the window point (30, 30) is (630,
    // 530).
    static void Drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
    {
        Display* display = static_cast<Display*>(p::GetNativeDisplay());
        // Screen -1 means the screen the pointer is already on.
        XTestFakeMotionEvent(display, -1, fromX, fromY, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        // A stop halfway, such as x 645 between 630 and 660, gives the gesture more than one move.
        XTestFakeMotionEvent(display, -1, (fromX + toX) / 2, (fromY + toY) / 2, CurrentTime);
        XTestFakeMotionEvent(display, -1, toX, toY, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        // Waits until the server has processed the requests. False keeps the queued events, which
        // the window system still has to read.
        XSync(display, False);
    }

    static inline PluginWindowTest* current = nullptr;
    // Members are destroyed in reverse order, so the module and the style outlive the root and the
    // host declared below them.
    YWindowsModule module;
    YX11WindowSystem* service = nullptr;
    test::YTestStyle style;
    YControl root;
    // Set by CreateWindow and not deleted by the fixture.
    TestPluginWindow* window = nullptr;
    DragEditControl* drag = nullptr;
    p::NativeWindow parent = 0;
    test::Vst2TestHost host;
    test::vst3host::RunLoop runLoop;
    test::vst3host::PlugFrame frame;
    YProductPluginFactory previousPlugin = nullptr;
    YPluginEditorWindowFactory previousWindow = nullptr;
};

TEST_F(PluginWindowTest, AVST2HostOpensTheEditorInItsWindowAndADragIsOneGestureWithAutomation)
{
    OpenThroughVST2();
    // What was painted is what the embedded window shows, at the parent's origin.
    EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu);
    // The control's last pixel is (20 + 60 - 1, 20 + 40 - 1) = (79, 59), and (80, 60) is the first
    // one past its corner.
    EXPECT_EQ(Pixel(79, 59), 0xFFFF0000u);
    EXPECT_EQ(Pixel(80, 60), 0xFF0000FFu);
    YRect rectangle;
    service->GetWindowRectangle(rectangle, window);
    EXPECT_EQ(rectangle.left, 600);
    EXPECT_EQ(rectangle.top, 500);

    const float before = host.GetParameter(0);
    // Thirty pixels to the right add 0.3; the five pixels down have no effect.
    Drag(630, 530, 660, 535);
    ASSERT_TRUE(IdleUntil([&] {
        return std::count_if(host.gestures.begin(), host.gestures.end(), [](auto& g) { return g.first == 'e'; }) > 0;
    }));
    // Exactly one begin and one end, although the pointer moved in two steps.
    ASSERT_EQ(host.gestures.size(), 2u);
    EXPECT_EQ(host.gestures[0], std::make_pair('b', 0));
    EXPECT_EQ(host.gestures[1], std::make_pair('e', 0));
    ASSERT_FALSE(host.automations.empty());
    EXPECT_EQ(host.automations.back().index, 0);
    EXPECT_NEAR(host.automations.back().value, before + 0.3f, 1e-6);
    EXPECT_NEAR(host.GetParameter(0), before + 0.3f, 1e-6);

    // A repaint of the control shows at the next idle call.
    drag->color = 0xFF00FF00u;
    // Setting the colour paints nothing by itself.
    drag->Invalidate();
    ASSERT_TRUE(IdleUntil([&] { return Pixel(30, 30) == 0xFF00FF00u; }));

    // Closed: hidden and detached; opened again in the same window object.
    host.Dispatch(vst2::kEffEditClose);
    EXPECT_FALSE(window->IsShown());
    TestPluginWindow* first = window;
    ASSERT_EQ(host.Dispatch(vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(parent))), 1);
    // CreateWindow would have replaced the pointer, so equality shows that it was not called
    // again.
    EXPECT_EQ(window, first);
    // Green, not the initial red: the control kept its state while the editor was closed.
    ASSERT_TRUE(IdleUntil([&] { return Pixel(30, 30) == 0xFF00FF00u; }));
}

TEST_F(PluginWindowTest, AVerticalDragOnASkinKnobIsOneHostGestureWhileBlocksStayRealtimeClean)
{
    OpenThroughVST2();
    constexpr int32_t kFrames = 256;
    host.Start(48000.0f, kFrames);
    std::vector<float> left(kFrames, 0.25f), right(kFrames, 0.25f), outLeft(kFrames), outRight(kFrames);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    // These blocks run before the checker exists, so what they do is not counted.
    for (int32_t i = 0; i < 8; ++i)
        host.Process(inputs, outputs, kFrames);
    // Each automated value of parameter 1 with the number of gesture calls the host had then.
    std::vector<size_t> gesturesAtAutomation;
    // Inside the gesture the host has seen one call, the begin. A 0 would mean a value before it,
    // a 2 a value after the end.
    host.onAutomate = [&](int32_t index, float) {
        if (index == 1)
            gesturesAtAutomation.push_back(host.gestures.size());
    };
    const float before = host.GetParameter(1);

    // The host's audio thread processes blocks all through the drag.
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    // Plain variables suffice: the audio thread writes them before it ends, and they are read only
    // after join.
    bool clean = false;
    std::string report;
    std::thread audio([&] {
        test::YRealtimeChecker checker;
        while (!stop.load())
        {
            host.Process(inputs, outputs, kFrames);
            blocks.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        clean = checker.IsClean();
        if (!clean)
            report = checker.Describe();
    });
    // The drag starts only once the audio thread is really processing.
    while (blocks.load() < 4)
        std::this_thread::yield();
    const int64_t blocksBefore = blocks.load();
    // In window coordinates this goes from (130, 60) to (130, 20), starting on the knob and moving
    // 40 pixels up, which raises the value.
    Drag(730, 560, 730, 520);
    // The result is kept and asserted after join. A failed ASSERT here would return with the
    // thread still joinable, and its destructor would end the process.
    const bool ended = IdleUntil([&] {
        return std::count_if(host.gestures.begin(), host.gestures.end(), [](auto& g) { return g.first == 'e'; }) > 0;
    });
    // At least four blocks have to finish after the count taken just before the drag.
    while (blocks.load() < blocksBefore + 4)
        std::this_thread::yield();
    stop.store(true);
    audio.join();
    // The callback refers to a local vector, while the host lives on until TearDown.
    host.onAutomate = nullptr;

    ASSERT_TRUE(ended);
    EXPECT_TRUE(clean) << report;
    ASSERT_EQ(host.gestures.size(), 2u);
    EXPECT_EQ(host.gestures[0], std::make_pair('b', 1));
    EXPECT_EQ(host.gestures[1], std::make_pair('e', 1));
    // Every value came inside the gesture, and the last one is where the parameter is.
    ASSERT_FALSE(gesturesAtAutomation.empty());
    for (const size_t seen : gesturesAtAutomation)
        EXPECT_EQ(seen, 1u);
    // Just a lower bound, as the test does not fix the knob's travel per pixel.
    EXPECT_GT(host.GetParameter(1), before + 0.09f);
    EXPECT_EQ(host.automations.back().index, 1);
    EXPECT_NEAR(host.automations.back().value, host.GetParameter(1), 1e-6);
    EXPECT_NEAR(host.GetParameter(0), 0.5f, 1e-6);
}

TEST_F(PluginWindowTest, KeysFromTheHostReachTheWindowAndTheBoundParameterIsFoundAtAPoint)
{
    OpenThroughVST2();
    YAudioPlugin* plugin = window->GetPlugin();
    // The three points are the drag control, bare window with no bound control, and a place
    // outside the window.
    EXPECT_EQ(window->GetParameterAt(30, 30), plugin->GetParameter(0));
    EXPECT_EQ(window->GetParameterAt(5, 5), nullptr);
    EXPECT_EQ(window->GetParameterAt(500, 500), nullptr);

    host.Dispatch(vst2::kEffEditKeyDown, 'b', 0);
    const std::vector<YControlEvent>& keys = window->keys;
    // One key from the host becomes two events, the character as typed and then a key-down with
    // the upper-case code.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].kind, YControlEvent::kCharacter);
    EXPECT_EQ(keys[0].character, 'b');
    EXPECT_EQ(keys[1].kind, YControlEvent::kKeyDown);
    EXPECT_EQ(keys[1].key, 'B');
}

TEST_F(PluginWindowTest, EscapeInTheHostedEditorIsLeftToTheHostAndClosesNothing)
{
    OpenThroughVST2();
    // The VST2 virtual key 6 is Escape: it reaches the window, which does not take it.
    EXPECT_EQ(host.Dispatch(vst2::kEffEditKeyDown, 0, 6), 0);
    // A result of 0 tells the host that the key was not used, so it may act on it.
    EXPECT_EQ(host.Dispatch(vst2::kEffEditKeyUp, 0, 6), 0);
    // One down and one up: a virtual key without a character adds no character event.
    ASSERT_EQ(window->keys.size(), 2u);
    EXPECT_EQ(window->keys[0].key, 27);
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(window->HasNativeWindow());
    // Gives a close that was merely queued the chance to run before the pixel is read.
    host.Dispatch(vst2::kEffEditIdle);
    EXPECT_EQ(Pixel(30, 30), 0xFFFF0000u) << "the editor still shows in the host's window";
}

TEST_F(PluginWindowTest, AVST3ViewAttachedWithARunLoopPaintsAndADragIsOneGesture)
{
    namespace vst3 = corvale::platform::vst3;
    CreateParent();
    vst3::IPluginFactory* factory = YVST3GetPluginFactory();
    ASSERT_NE(factory, nullptr);
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(kVST3ClassId, vst3::kIComponentIid.bytes, &object), vst3::kResultOk);
    // The component holds its own references, so the factory can go now.
    factory->release();
    auto* component = static_cast<vst3::IComponent*>(object);
    test::vst3host::HostApplication application{u"Test Host"};
    test::vst3host::ComponentHandler handler;
    ASSERT_EQ(component->initialize(&application), vst3::kResultOk);
    void* found = nullptr;
    // A successful query adds a reference, which the controller's release below gives back.
    ASSERT_EQ(component->queryInterface(vst3::kIEditControllerIid.bytes, &found), vst3::kResultOk);
    auto* controller = static_cast<vst3::IEditController*>(found);
    controller->setComponentHandler(&handler);
    vst3::IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    // Filled in before setFrame, since the view gets its run loop through the frame.
    frame.runLoop = &runLoop;
    view->setFrame(&frame);
    vst3::ViewRect rect{};
    ASSERT_EQ(view->getSize(&rect), vst3::kResultOk);
    EXPECT_EQ(rect.right, 200);
    EXPECT_EQ(rect.bottom, 120);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(parent)), "X11EmbedWindowID"), vst3::kResultOk);
    ASSERT_NE(window, nullptr);
    // The view has registered the X connection's descriptor and a timer; from here on IdleUntil
    // pumps this loop.
    EXPECT_EQ(runLoop.descriptor, p::GetDisplayDescriptor());
    EXPECT_EQ(runLoop.interval, vst3::TimerInterval(GetGuiTimerPeriodMilliseconds()));
    ASSERT_TRUE(IdleUntil([&] { return Pixel(30, 30) == 0xFFFF0000u; }));
    EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu);

    // Starts at an id that no parameter has, so the 0 below must have been written by the call.
    vst3::ParamID id = 99;
    auto* finder = static_cast<YAudioPluginVST3Adapter::YEditor*>(view);
    ASSERT_EQ(finder->findParameter(30, 30, id), vst3::kResultOk);
    EXPECT_EQ(id, 0u);

    // Twenty pixels add 0.2 to the initial 0.5, hence the 0.7 below.
    Drag(630, 530, 650, 530);
    ASSERT_TRUE(IdleUntil([&] { return std::find(handler.calls.begin(), handler.calls.end(), "end 0") != handler.calls.end(); }));
    // A begin, at least one value and an end; the number of values depends on how the moves
    // arrive.
    ASSERT_GE(handler.calls.size(), 3u);
    EXPECT_EQ(handler.calls.front(), "begin 0");
    EXPECT_EQ(handler.calls.back(), "end 0");
    ASSERT_FALSE(handler.performed.empty());
    EXPECT_NEAR(handler.performed.back().second, 0.7, 1e-6);

    // Removal has to unregister the handler and the timer, or the loop would go on calling a view
    // that is gone.
    EXPECT_EQ(view->removed(), vst3::kResultTrue);
    EXPECT_EQ(runLoop.handler, nullptr);
    EXPECT_EQ(runLoop.timer, nullptr);
    view->release();
    component->terminate();
    controller->release();
    // A count of 0 shows that view and controller gave back all they held.
    EXPECT_EQ(component->release(), 0u);
    window = nullptr;
}

} // namespace plugin_window_test

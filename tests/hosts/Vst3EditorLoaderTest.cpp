// The shipped VST3 module's editor view as a Linux host shows it: the host makes an X11 window of
// its own connection, creates the controller's "editor" view, gives it a frame with a run loop and
// attaches it to its window; the run loop's handlers are the view's only GUI time. What the test
// sees it reads back from the X server. Built alone: Xlib's macros.

#include "LoaderTestSupport.h"
#include "Vst2TestHost.h"
#include "Vst3TestHost.h"
#include "X11HostWindow.h"

#include "platform/SharedLibrary.h"
#include "platform/vst2/Vst2Interface.h"
#include "platform/vst3/Vst3Interfaces.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

namespace corvale
{
namespace vst3_editor_loader_test
{

namespace vst3 = platform::vst3;
using namespace test::vst3host;
using test::HostWindow;
using test::ShowsTheSkin;

constexpr const char* kModulePath = test::kVst3ModulePath;
constexpr const char* kVst2Path = test::kVst2ObjectPath;

// The run loop's calls until the condition holds; false after ten seconds.
bool PumpUntil(RunLoop& runLoop, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        runLoop.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The controller's "editor" view as the host attaches it: given a frame that offers the host's
// run loop, then attached to the host's window.
struct AttachedView
{
    // Creates the view, asks its size and attaches it; false when the view or the attaching was
    // refused.
    bool Attach(Vst3ModuleHost& host, Window window)
    {
        view = host.controller->createView("editor");
        if (view == nullptr)
            return false;
        vst3::ViewRect rect{};
        EXPECT_EQ(view->getSize(&rect), vst3::kResultOk);
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
        frame.runLoop = &runLoop;
        view->setFrame(&frame);
        return view->attached(reinterpret_cast<void*>(window), "X11EmbedWindowID") == vst3::kResultOk;
    }
    // Takes the view from the host's window, once.
    void Remove()
    {
        if (view != nullptr && !removed)
            view->removed();
        removed = true;
    }
    ~AttachedView()
    {
        if (view == nullptr)
            return;
        Remove();
        view->setFrame(nullptr);
        view->release();
    }

    RunLoop runLoop;
    PlugFrame frame;
    vst3::IPlugView* view = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool removed = false;
};

class Vst3EditorLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (kModulePath[0] == '\0' || !std::filesystem::exists(kModulePath))
            GTEST_SKIP() << "the shipped VST3 module was not built";
        ASSERT_NE(parent.display, nullptr) << "this test needs an X display";
        test::ProvideSystemFonts();
    }

    HostWindow parent;
};

// The view is a child of the host's window at the size it reported, at its (0, 0), showing the
// skin while the run loop drives it; removed, it leaves the host's window.
TEST_F(Vst3EditorLoaderTest, TheViewAttachesToTheHostWindowAtItsSizeAndShowsTheSkin)
{
    Vst3LoadedModule module(kModulePath);
    ASSERT_NE(module.library, nullptr) << module.error;
    ASSERT_TRUE(module.entry(nullptr));
    {
        Vst3ModuleHost host;
        ASSERT_TRUE(host.Open(module.getFactory));
        host.Start(48000.0, 256);
        {
            AttachedView attached;
            ASSERT_TRUE(attached.Attach(host, parent.window));
            const int32_t width = attached.width;
            const int32_t height = attached.height;
            Window editor = 0;
            EXPECT_GT(width, 4);
            EXPECT_GT(height, 4);
            EXPECT_TRUE(PumpUntil(attached.runLoop, [&] { return (editor = parent.ShownChild(width, height)) != 0; }))
                << "no child of " << width << " x " << height;
            test::KeepGLDriverLoaded();
            if (editor != 0)
            {
                EXPECT_EQ(parent.Origin(editor), std::make_pair(0, 0));
                EXPECT_TRUE(PumpUntil(attached.runLoop, [&] { return ShowsTheSkin(parent, editor, width); }));
            }
            attached.Remove();
            EXPECT_TRUE(PumpUntil(attached.runLoop, [&] { return parent.ShownChild(width, height) == 0; }));
        }
        host.Close();
    }
    EXPECT_TRUE(module.exit());
}

// Both shipped objects in one process, each with its editor open in a window of the host: each
// shows its own child, and after both are closed and unloaded no window, thread or descriptor is
// left beyond what the first time left.
TEST_F(Vst3EditorLoaderTest, BothObjectsWithOpenEditorsLeaveNothingBehindAfterTheUnload)
{
    if (kVst2Path[0] == '\0' || !std::filesystem::exists(kVst2Path))
        GTEST_SKIP() << "the shipped VST2 object was not built";
    HostWindow secondParent;
    ASSERT_NE(secondParent.display, nullptr);
    const auto cycle = [&] {
        test::Vst2LoadedObject object(kVst2Path);
        ASSERT_NE(object.entry, nullptr) << object.error;
        Vst3LoadedModule module(kModulePath);
        ASSERT_NE(module.library, nullptr) << module.error;
        ASSERT_TRUE(module.entry(nullptr));
        {
            test::Vst2TestHost vst2Host;
            ASSERT_NE(vst2Host.Open(object.entry), nullptr);
            vst2Host.Start(48000.0f, 256);
            platform::vst2::EditorRect* rect = nullptr;
            ASSERT_NE(vst2Host.Dispatch(platform::vst2::kEffEditGetRect, 0, 0, &rect), 0);
            ASSERT_NE(vst2Host.Dispatch(platform::vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(secondParent.window)),
                      0);

            Vst3ModuleHost host;
            ASSERT_TRUE(host.Open(module.getFactory));
            host.Start(48000.0, 256);
            {
                AttachedView attached;
                ASSERT_TRUE(attached.Attach(host, parent.window));
                EXPECT_TRUE(PumpUntil(attached.runLoop, [&] {
                    vst2Host.Dispatch(platform::vst2::kEffEditIdle);
                    return parent.ShownChild(attached.width, attached.height) != 0 &&
                           secondParent.ShownChild(rect->right - rect->left, rect->bottom - rect->top) != 0;
                }));
                test::KeepGLDriverLoaded();
            }
            host.Close();
            vst2Host.Dispatch(platform::vst2::kEffEditClose);
            vst2Host.Close();
        }
        EXPECT_TRUE(module.exit());
    };
    cycle();
    const int32_t threads = platform::CountThreads();
    const int32_t descriptors = platform::CountOpenFileDescriptors();
    cycle();
    XSync(parent.display, False);
    XSync(secondParent.display, False);
    EXPECT_TRUE(parent.Children().empty());
    EXPECT_TRUE(secondParent.Children().empty());
    EXPECT_EQ(platform::CountThreads(), threads);
    EXPECT_EQ(platform::CountOpenFileDescriptors(), descriptors);
}

} // namespace vst3_editor_loader_test
} // namespace corvale

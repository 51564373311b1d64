// The shipped VST3 module's editor view as a Linux host shows it: the host makes an X11 window of
// its own connection, creates the controller's "editor" view, gives it a frame with a run loop and
// attaches it to its window; the run loop's handlers are the view's only GUI time. What the test
// sees it reads back from the X server. Built alone: Xlib's macros.

#include "hosts/LoaderTestSupport.h"
#include "hosts/Vst2TestHost.h"
#include "hosts/Vst3TestHost.h"
#include "hosts/X11HostWindow.h"

#include "platform/SharedLibrary.h"
#include "platform/vst2/Vst2Interface.h"
#include "platform/vst3/Vst3Interfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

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

// The shipped module loaded and entered, with one instance opened and started; at the end the
// instance is closed and the module left (checked) before the unload.
struct StartedInstance
{
    bool Open()
    {
        if (module.library == nullptr || !module.entry(nullptr))
            return false;
        entered = true;
        if (!host.Open(module.getFactory))
            return false;
        host.Start(48000.0, 256);
        return true;
    }
    ~StartedInstance()
    {
        host.Close();
        if (entered)
        {
            EXPECT_TRUE(module.exit());
        }
    }

    Vst3LoadedModule module{kModulePath};
    Vst3ModuleHost host;
    bool entered = false;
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

    // Attaches the view to the host's window and waits until it shows at the size it reported;
    // answers the view's window (0 when it did not show).
    Window AttachShown(Vst3ModuleHost& host, AttachedView& attached)
    {
        EXPECT_TRUE(attached.Attach(host, parent.window));
        EXPECT_GT(attached.width, 4);
        EXPECT_GT(attached.height, 4);
        Window editor = 0;
        EXPECT_TRUE(PumpUntil(attached.runLoop,
                              [&] { return (editor = parent.ShownChild(attached.width, attached.height)) != 0; }))
            << "no child of " << attached.width << " x " << attached.height;
        test::KeepGLDriverLoaded();
        return editor;
    }

    // Before the host's window and the object: ignored until both are gone.
    const test::UserErrorsIgnored userErrors;
    HostWindow parent;
};

// The view is a child of the host's window at the size it reported, at its (0, 0), showing the
// skin while the run loop drives it; removed, it leaves the host's window.
TEST_F(Vst3EditorLoaderTest, TheViewAttachesToTheHostWindowAtItsSizeAndShowsTheSkin)
{
    StartedInstance started;
    ASSERT_TRUE(started.Open()) << started.module.error;
    Vst3ModuleHost& host = started.host;
    {
        AttachedView attached;
        const Window editor = AttachShown(host, attached);
        const int32_t width = attached.width;
        const int32_t height = attached.height;
        if (editor != 0)
        {
            EXPECT_EQ(parent.Origin(editor), std::make_pair(0, 0));
            EXPECT_TRUE(PumpUntil(attached.runLoop, [&] { return ShowsTheSkin(parent, editor, width); }));
        }
        attached.Remove();
        EXPECT_TRUE(PumpUntil(attached.runLoop, [&] { return parent.ShownChild(width, height) == 0; }));
    }
}

// The removal of an attached view succeeds, and a second removal has nothing to remove; then the
// host's release of the view, the component's terminate and the module's exit all run. Before,
// every removal answered false, which hosts take for a failed one (and end the process).
TEST_F(Vst3EditorLoaderTest, RemovingTheAttachedViewSucceedsOnceAndTheInstanceAndModuleEnd)
{
    StartedInstance started;
    ASSERT_TRUE(started.Open()) << started.module.error;
    AttachedView attached;
    AttachShown(started.host, attached);
    ASSERT_NE(attached.view, nullptr);
    EXPECT_EQ(attached.view->removed(), vst3::kResultTrue);
    EXPECT_EQ(attached.view->removed(), vst3::kResultFalse);
    attached.removed = true;
    attached.view->setFrame(nullptr);
    EXPECT_EQ(attached.view->release(), 0u);
    attached.view = nullptr;
    started.host.Close();
    EXPECT_EQ(started.host.component, nullptr);
}

// The host's resize: a rectangle wider than the background's aspect is constrained to the largest
// one of that aspect inside it, and given to onSize it is the window's new size, its background
// laid out at it, and onSize answers true (before, every onSize answered false, a refusal to a
// host that reads the answer).
TEST_F(Vst3EditorLoaderTest, AHostResizeKeepsTheBackgroundsAspect)
{
    // The other tests open the editor at its first size, also after a failure here.
    const test::EditorSizeForgetter forget;
    StartedInstance started;
    ASSERT_TRUE(started.Open()) << started.module.error;
    Vst3ModuleHost& host = started.host;
    {
        AttachedView attached;
        ASSERT_NE(AttachShown(host, attached), Window(0));
        const int32_t width = attached.width;
        const int32_t height = attached.height;
        EXPECT_EQ(attached.view->canResize(), vst3::kResultTrue);

        // Half as wide again and a fifth higher: the aspect is the background's again, inside.
        const int32_t proposedWidth = width + width / 2;
        const int32_t proposedHeight = height + height / 5;
        vst3::ViewRect rect{0, 0, proposedWidth, proposedHeight};
        EXPECT_EQ(attached.view->checkSizeConstraint(&rect), vst3::kResultOk);
        const int32_t newWidth = rect.right - rect.left;
        const int32_t newHeight = rect.bottom - rect.top;
        EXPECT_NE(std::make_pair(newWidth, newHeight), std::make_pair(width, height));
        EXPECT_LE(newWidth, proposedWidth);
        EXPECT_EQ(newHeight, proposedHeight);
        EXPECT_NEAR(double(newWidth) / newHeight, double(width) / height, 0.01)
            << newWidth << " x " << newHeight << " from " << width << " x " << height;

        // The view takes the size, and says so.
        EXPECT_EQ(attached.view->onSize(&rect), vst3::kResultTrue);
        Window editor = 0;
        EXPECT_TRUE(PumpUntil(attached.runLoop, [&] { return (editor = parent.ShownChild(newWidth, newHeight)) != 0; }))
            << "no child of " << newWidth << " x " << newHeight;
        // The header's gradient and the panel's background, laid out at the new width.
        const double scale = newWidth / test::kDesignWidth;
        const auto at = [scale](double design) { return int32_t(design * scale); };
        EXPECT_TRUE(PumpUntil(attached.runLoop, [&] {
            return editor != 0 && test::NearColour(parent.Pixel(editor, at(20), at(4)), 0x262A33, 16) &&
                   test::NearColour(parent.Pixel(editor, at(100), at(600)), 0x151E25, 16);
        }));
        vst3::ViewRect reported{};
        EXPECT_EQ(attached.view->getSize(&reported), vst3::kResultOk);
        EXPECT_EQ(std::make_pair(reported.right - reported.left, reported.bottom - reported.top),
                  std::make_pair(newWidth, newHeight));
    }
}

// A host that gives the view 600 x 300 (as the SDK's editorhost does), out of the skin's
// proportions: the size constraint answers the background's aspect inside it, 530 x 300 (the
// widest skin whose height, rounded, is 300), above the least size (50%, 512 x 290). Given
// 600 x 300 all the same, the view refuses it and takes 530 x 300, reports that size and shows
// the whole skin at it, its lowest part (the OUT meter) included. Before, the constraint answered
// 600 x 339 and the view drew that, cut at 300.
TEST_F(Vst3EditorLoaderTest, AHostSizeOutOfTheSkinsProportionsShowsTheWholeSkinAtTheConstrainedSize)
{
    const test::EditorSizeForgetter forget;
    StartedInstance started;
    ASSERT_TRUE(started.Open()) << started.module.error;
    Vst3ModuleHost& host = started.host;
    {
        AttachedView attached;
        ASSERT_NE(AttachShown(host, attached), Window(0));
        vst3::ViewRect constrained{0, 0, 600, 300};
        EXPECT_EQ(attached.view->checkSizeConstraint(&constrained), vst3::kResultOk);
        const int32_t skinWidth = (601 * 2048 - 1) / 2320;
        EXPECT_EQ(std::make_pair(constrained.right - constrained.left, constrained.bottom - constrained.top),
                  std::make_pair(skinWidth, 300));

        vst3::ViewRect given{0, 0, 600, 300};
        EXPECT_EQ(attached.view->onSize(&given), vst3::kResultFalse);
        Window editor = 0;
        EXPECT_TRUE(PumpUntil(attached.runLoop, [&] { return (editor = parent.ShownChild(skinWidth, 300)) != 0; }))
            << "no child of " << skinWidth << " x 300";
        EXPECT_TRUE(PumpUntil(attached.runLoop, [&] { return editor != 0 && ShowsTheSkin(parent, editor, skinWidth); }));
        if (editor != 0)
        {
            EXPECT_TRUE(test::ShowsTheSkinsBottom(parent, editor, skinWidth, {0, 0}));
        }
        vst3::ViewRect reported{};
        EXPECT_EQ(attached.view->getSize(&reported), vst3::kResultOk);
        EXPECT_EQ(std::make_pair(reported.right - reported.left, reported.bottom - reported.top),
                  std::make_pair(skinWidth, 300));
    }
}

// The sizes a host checks and then applies, as hosts do while the user drags their window: every
// answer of checkSizeConstraint given back is its own answer (800 x 453 was cut to 799 x 453,
// then 799 x 452, on and on, walking the view down to its least size), lies inside the
// proposal unless the proposal is below the least size (50%, 512 x 290), keeps inside the
// private server's 1920 x 1080 screen (2000 x 1200 was answered 2000 x 1132, which onSize then
// cut to the screen and refused), and onSize takes it: the view has it and says so. Given as it
// is, a proposal the constraint changes is refused, and the view takes the constraint's answer
// and reports it (100 x 50, 1280 x 400 and 1 x 1 were answered true, and after 1 x 1 the view
// reported 0 x 0); an empty one is refused and changes nothing.
TEST_F(Vst3EditorLoaderTest, EveryAnswerOfTheSizeConstraintIsItsOwnAnswerAndTheViewTakesIt)
{
    const test::EditorSizeForgetter forget;
    StartedInstance started;
    ASSERT_TRUE(started.Open()) << started.module.error;
    {
        AttachedView attached;
        ASSERT_NE(AttachShown(started.host, attached), Window(0));
        const auto reportedSize = [&] {
            vst3::ViewRect reported{};
            EXPECT_EQ(attached.view->getSize(&reported), vst3::kResultOk);
            return std::make_pair(reported.right - reported.left, reported.bottom - reported.top);
        };
        const std::pair<int32_t, int32_t> proposals[] = {
            {800, 453},   {800, 600},  {799, 453},   {1023, 579}, {1025, 581}, {1537, 871},  {600, 300},
            {2000, 1200}, {1920, 1080}, {4000, 900}, {513, 2000}, {3000, 200}, {1, 1},       {0, 0},
            {-40, -40},   {100000, 100000},         {1024, 580}, {777, 777},  {1367, 1000}, {100, 50},
            {1280, 400},  {511, 290},
        };
        for (const auto& [width, height] : proposals)
        {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            vst3::ViewRect rect{10, 20, 10 + width, 20 + height};
            ASSERT_EQ(attached.view->checkSizeConstraint(&rect), vst3::kResultOk);
            const vst3::ViewRect answer = rect;
            const int32_t answerWidth = answer.right - answer.left;
            const int32_t answerHeight = answer.bottom - answer.top;
            EXPECT_EQ(std::make_pair(answer.left, answer.top), std::make_pair(10, 20));
            EXPECT_GE(answerWidth, 512);
            EXPECT_GE(answerHeight, 290);
            EXPECT_LE(answerWidth, std::max(width, 512));
            EXPECT_LE(answerHeight, std::max(height, 290));
            EXPECT_LE(answerWidth, 1920);
            EXPECT_LE(answerHeight, 1080);
            EXPECT_EQ(attached.view->checkSizeConstraint(&rect), vst3::kResultOk);
            EXPECT_EQ(std::make_pair(rect.right - rect.left, rect.bottom - rect.top),
                      std::make_pair(answerWidth, answerHeight))
                << "given back, " << answerWidth << " x " << answerHeight << " is answered otherwise";

            // The proposal as it is: taken only when it is the constraint's own answer.
            const std::pair<int32_t, int32_t> before = reportedSize();
            rect = vst3::ViewRect{10, 20, 10 + width, 20 + height};
            const bool asAnswered = width == answerWidth && height == answerHeight;
            EXPECT_EQ(attached.view->onSize(&rect), asAnswered ? vst3::kResultTrue : vst3::kResultFalse);
            EXPECT_EQ(reportedSize(), width < 1 || height < 1 ? before : std::make_pair(answerWidth, answerHeight));

            rect = answer;
            EXPECT_EQ(attached.view->onSize(&rect), vst3::kResultTrue);
            EXPECT_EQ(reportedSize(), std::make_pair(answerWidth, answerHeight));
        }
    }
}

// Knob 1 dragged 60 pixels up with the mouse while the host's run loop drives the view: the
// component handler sees one begin edit, values of the knob's parameter that rise with the drag,
// and one end edit; the blocks the host's audio thread processes meanwhile stay realtime-clean
// with clean output.
TEST_F(Vst3EditorLoaderTest, DraggingKnobOneUpReachesTheHostAsOneRisingEdit)
{
    StartedInstance started;
    ASSERT_TRUE(started.Open()) << started.module.error;
    Vst3ModuleHost& host = started.host;
    std::string audioReport;
    {
        AttachedView attached;
        const Window editor = AttachShown(host, attached);
        ASSERT_NE(editor, Window(0));
        test::HostAudioThread audio([&] {
            host.Process(256);
            return host.OutputIsClean(256);
        });
        audio.WaitForBlocks(4);
        test::DragKnobOneUp(parent, editor, attached.width, [&] {
            for (int i = 0; i < 4; ++i)
            {
                attached.runLoop.Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        // The view may not have read every event of the drag yet (a loaded machine): the run loop
        // goes on until the release has ended the gesture, so what the host saw does not depend on
        // how fast the view read its events.
        EXPECT_TRUE(PumpUntil(attached.runLoop, [&] {
            return std::any_of(host.handler.calls.begin(), host.handler.calls.end(),
                               [](const std::string& call) { return call.rfind("end ", 0) == 0; });
        }));
        audio.WaitForBlocks(4);
        audioReport = audio.Stop();
    }
    std::vector<std::string> gestures;
    for (const std::string& call : host.handler.calls)
        if (call.rfind("perform ", 0) != 0)
            gestures.push_back(call);
    ASSERT_EQ(gestures.size(), 2u);
    ASSERT_EQ(gestures[0].rfind("begin ", 0), 0u);
    const std::string id = gestures[0].substr(6);
    EXPECT_EQ(gestures[1], "end " + id);
    std::vector<double> values;
    for (const auto& [parameter, value] : host.handler.performed)
        if (std::to_string(parameter) == id)
            values.push_back(value);
    ASSERT_GE(values.size(), 2u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GT(values.back(), values.front());
    EXPECT_TRUE(audioReport.empty()) << audioReport;
}

// A right click on the view's background opens the settings menu (run inside the run loop's
// call); its first entry, 50% (the smallest step), resizes the window to half its 100% size and
// asks the plug frame for that size, which getSize then reports and the window has.
TEST_F(Vst3EditorLoaderTest, TheSettingsMenusSmallestSizeEntryResizesTheViewAndAsksTheFrame)
{
    // The other tests open the editor at its first size, also after a failure here.
    const test::EditorSizeForgetter forget;
    StartedInstance started;
    ASSERT_TRUE(started.Open()) << started.module.error;
    Vst3ModuleHost& host = started.host;
    {
        AttachedView attached;
        const Window editor = AttachShown(host, attached);
        ASSERT_NE(editor, Window(0));
        const double scale = attached.width / test::kDesignWidth;
        const auto background = parent.OnScreen(editor, int32_t(100 * scale), int32_t(600 * scale));
        test::SettingsMenuUser user(background, test::TopLevelWindows(parent.display));
        const bool asked = PumpUntil(attached.runLoop, [&] { return !attached.frame.resized.empty(); });
        user.Join();
        ASSERT_TRUE(user.menuShown) << "no menu opened";
        ASSERT_TRUE(asked) << "the frame was not asked for a size; menu " << user.menuSize.first << " x "
                           << user.menuSize.second;
        const auto& [view, rect] = attached.frame.resized.back();
        EXPECT_EQ(view, attached.view);
        const std::pair<int32_t, int32_t> asks{rect.right - rect.left, rect.bottom - rect.top};
        // The view opens at 100%; the smallest step is 50%.
        EXPECT_NEAR(asks.first, attached.width * 0.5, 1.0);
        EXPECT_NEAR(asks.second, attached.height * 0.5, 1.0);
        vst3::ViewRect reported{};
        EXPECT_EQ(attached.view->getSize(&reported), vst3::kResultOk);
        EXPECT_EQ(std::make_pair(reported.right - reported.left, reported.bottom - reported.top), asks);
        EXPECT_TRUE(PumpUntil(attached.runLoop, [&] { return parent.ShownChild(asks.first, asks.second) != 0; }));
    }
}

// The bypass switch clicked on and off while the host's run loop drives the view: every gesture
// and value the component handler sees names a parameter the controller lists.
TEST_F(Vst3EditorLoaderTest, TheBypassSwitchTellsTheHostOfNoParameterItDoesNotKnow)
{
    StartedInstance started;
    ASSERT_TRUE(started.Open()) << started.module.error;
    Vst3ModuleHost& host = started.host;
    std::vector<vst3::ParamID> listed;
    for (int32_t i = 0; i < host.controller->getParameterCount(); ++i)
    {
        vst3::ParameterInfo info{};
        ASSERT_EQ(host.controller->getParameterInfo(i, info), vst3::kResultOk);
        listed.push_back(info.id);
    }
    {
        AttachedView attached;
        const Window editor = AttachShown(host, attached);
        ASSERT_NE(editor, Window(0));
        const auto settle = [&] {
            for (int i = 0; i < 10; ++i)
            {
                attached.runLoop.Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        for (int click = 0; click < 2; ++click)
            test::ClickBypassSwitch(parent, editor, attached.width, settle);
        // The idle timeout of gestures has passed.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        settle();
    }
    const auto isListed = [&](const std::string& id) {
        return std::any_of(listed.begin(), listed.end(), [&](vst3::ParamID listedId) { return std::to_string(listedId) == id; });
    };
    EXPECT_FALSE(host.handler.calls.empty());
    for (const std::string& call : host.handler.calls)
        EXPECT_TRUE(isListed(call.substr(call.find(' ') + 1))) << call;
}

// Pumps the run loop for a while longer: a window that will still change its size has done so
// after this.
void Settle(RunLoop& runLoop)
{
    for (int i = 0; i < 20; ++i)
    {
        runLoop.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A view closed at another size than its first stores that size: the next view, of the same
// instance or of a new one, and the VST2 object's editor report it before they are attached and
// then show at exactly that size (a host sizes its frame by the answer before attaching).
TEST_F(Vst3EditorLoaderTest, AReopenedEditorReportsItsStoredSizeBeforeItShowsAtIt)
{
    // The other tests open the editor at its first size, also after a failure here.
    const test::EditorSizeForgetter forget;
    StartedInstance started;
    ASSERT_TRUE(started.Open()) << started.module.error;
    // Attaches a view to the host's window and answers (reported size, size it settled at).
    const auto reopen = [&](Vst3ModuleHost& host) {
        AttachedView attached;
        EXPECT_TRUE(attached.Attach(host, parent.window));
        const std::pair<int32_t, int32_t> reported{attached.width, attached.height};
        EXPECT_TRUE(PumpUntil(attached.runLoop, [&] { return parent.ShownSize() != std::make_pair(0, 0); }));
        Settle(attached.runLoop);
        return std::make_pair(reported, parent.ShownSize());
    };
    std::pair<int32_t, int32_t> first, stored;
    {
        Vst3ModuleHost& host = started.host;
        {
            AttachedView attached;
            ASSERT_NE(AttachShown(host, attached), Window(0));
            first = {attached.width, attached.height};
            vst3::ViewRect rect{0, 0, attached.width * 3 / 4, attached.height * 3 / 4};
            EXPECT_EQ(attached.view->checkSizeConstraint(&rect), vst3::kResultOk);
            stored = {rect.right - rect.left, rect.bottom - rect.top};
            attached.view->onSize(&rect);
            EXPECT_TRUE(
                PumpUntil(attached.runLoop, [&] { return parent.ShownChild(stored.first, stored.second) != 0; }));
        }
        ASSERT_NE(stored, first);
        // A new view of the same instance.
        const auto again = reopen(host);
        EXPECT_EQ(again.first, stored);
        EXPECT_EQ(again.second, again.first);
        host.Close();
    }
    {
        // A new instance in the same process.
        Vst3ModuleHost host;
        ASSERT_TRUE(host.Open(started.module.getFactory));
        host.Start(48000.0, 256);
        const auto fresh = reopen(host);
        EXPECT_EQ(fresh.first, stored);
        EXPECT_EQ(fresh.second, fresh.first);
        host.Close();
    }
    if (kVst2Path[0] != '\0' && std::filesystem::exists(kVst2Path))
    {
        // The VST2 object's editor keeps the same window state.
        test::Vst2LoadedObject object(kVst2Path);
        ASSERT_NE(object.entry, nullptr) << object.error;
        test::Vst2TestHost vst2Host;
        ASSERT_NE(vst2Host.Open(object.entry), nullptr);
        vst2Host.Start(48000.0f, 256);
        platform::vst2::EditorRect* rect = nullptr;
        ASSERT_NE(vst2Host.Dispatch(platform::vst2::kEffEditGetRect, 0, 0, &rect), 0);
        const std::pair<int32_t, int32_t> reported{rect->right - rect->left, rect->bottom - rect->top};
        EXPECT_EQ(reported, stored);
        ASSERT_NE(vst2Host.Dispatch(platform::vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent.window)), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int settled = 0; settled < 20 && std::chrono::steady_clock::now() < deadline;)
        {
            vst2Host.Dispatch(platform::vst2::kEffEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (parent.ShownSize() != std::make_pair(0, 0))
                ++settled;
        }
        EXPECT_EQ(parent.ShownSize(), reported);
        vst2Host.Dispatch(platform::vst2::kEffEditClose);
        vst2Host.Close();
    }
}

// Points CORVALE_DATA_ROOT at a relative path for one scope: the shipped objects then resolve no
// data folder at all (nothing is resolved against the host's current folder), so their editors
// cannot be made, as when a relative HOME left the user's folders unresolved. Nothing is written.
class UnresolvedDataFolders
{
public:
    UnresolvedDataFolders()
    {
        if (const char* old = std::getenv("CORVALE_DATA_ROOT"))
            saved = old;
        ::setenv("CORVALE_DATA_ROOT", "relative/data-root", 1);
    }
    ~UnresolvedDataFolders()
    {
        if (saved.empty())
            ::unsetenv("CORVALE_DATA_ROOT");
        else
            ::setenv("CORVALE_DATA_ROOT", saved.c_str(), 1);
    }
    UnresolvedDataFolders(const UnresolvedDataFolders&) = delete;
    UnresolvedDataFolders& operator=(const UnresolvedDataFolders&) = delete;

private:
    std::string saved;
};

// What the process writes to the standard error while it lives (also when a check ends the test
// early): Take answers it.
class StandardErrorCapture
{
public:
    StandardErrorCapture() { testing::internal::CaptureStderr(); }
    ~StandardErrorCapture()
    {
        if (!taken)
            (void)testing::internal::GetCapturedStderr();
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
    std::string Take()
    {
        taken = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool taken = false;
};

// The lines of the text that start with the prefix.
int32_t CountLinesStartingWith(const std::string& text, const std::string& prefix)
{
    int32_t count = 0;
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        count += text.compare(start, prefix.size(), prefix) == 0 ? 1 : 0;
        start = end + 1;
    }
    return count;
}

// An editor that cannot be made: the view answers getSize and attached false and leaves the
// host's rectangle as it was, so the host never sizes its window by an empty one; nothing is
// attached to the host's window; the standard error says why, once per format, and the VST2
// object's editor open answers 0 as well. Before, getSize answered true with the rectangle
// untouched (a host's zeroed rectangle: 0 x 0, which the SDK's editorhost gave to X and died
// of), and neither format said anything.
TEST_F(Vst3EditorLoaderTest, AnEditorThatCannotBeMadeIsRefusedWithItsReasonAndNoEmptySize)
{
    const UnresolvedDataFolders unresolved;
    // One line for each format, with the reason (no font folder is resolved, so the GUI cannot
    // start).
    const std::string line = "Corvale: the editor could not be opened: ";
    {
        StandardErrorCapture capture;
        {
            StartedInstance started;
            ASSERT_TRUE(started.Open()) << started.module.error;
            vst3::IPlugView* view = started.host.controller->createView("editor");
            ASSERT_NE(view, nullptr);
            vst3::ViewRect rect{0, 0, 0, 0};
            EXPECT_EQ(view->getSize(&rect), vst3::kResultFalse);
            EXPECT_EQ(std::make_tuple(rect.left, rect.top, rect.right, rect.bottom), std::make_tuple(0, 0, 0, 0));
            vst3::ViewRect given{3, 4, 5, 6};
            EXPECT_EQ(view->getSize(&given), vst3::kResultFalse);
            EXPECT_EQ(std::make_tuple(given.left, given.top, given.right, given.bottom),
                      std::make_tuple(3, 4, 5, 6));
            RunLoop runLoop;
            PlugFrame frame;
            frame.runLoop = &runLoop;
            view->setFrame(&frame);
            EXPECT_EQ(view->attached(reinterpret_cast<void*>(parent.window), "X11EmbedWindowID"),
                      vst3::kResultFalse);
            runLoop.Pump();
            XSync(parent.display, False);
            EXPECT_TRUE(parent.Children().empty());
            EXPECT_TRUE(frame.resized.empty());
            EXPECT_EQ(view->removed(), vst3::kResultFalse);
            view->setFrame(nullptr);
            view->release();
        }
        const std::string said = capture.Take();
        EXPECT_EQ(CountLinesStartingWith(said, line), 1) << said;
        EXPECT_NE(said.find("No fonts are available"), std::string::npos) << said;
    }

    if (kVst2Path[0] == '\0' || !std::filesystem::exists(kVst2Path))
        return;
    StandardErrorCapture capture;
    {
        test::Vst2LoadedObject object(kVst2Path);
        ASSERT_NE(object.entry, nullptr) << object.error;
        test::Vst2TestHost vst2Host;
        ASSERT_NE(vst2Host.Open(object.entry), nullptr);
        vst2Host.Start(48000.0f, 256);
        platform::vst2::EditorRect* rect = nullptr;
        EXPECT_EQ(vst2Host.Dispatch(platform::vst2::kEffEditGetRect, 0, 0, &rect), 0);
        EXPECT_EQ(rect, nullptr);
        EXPECT_EQ(vst2Host.Dispatch(platform::vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent.window)), 0);
        XSync(parent.display, False);
        EXPECT_TRUE(parent.Children().empty());
        vst2Host.Close();
    }
    const std::string said = capture.Take();
    EXPECT_EQ(CountLinesStartingWith(said, line), 1) << said;
    EXPECT_NE(said.find("No fonts are available"), std::string::npos) << said;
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

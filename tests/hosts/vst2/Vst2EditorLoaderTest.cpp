// The shipped VST2 object's editor as a Linux host shows it: the host makes an X11 window of its
// own connection, asks the editor's rectangle, opens the editor in its window and gives it idle
// time; what the test sees it reads back from the X server. Built alone: Xlib's macros.

#include "hosts/LoaderTestSupport.h"
#include "hosts/Vst2TestHost.h"
#include "hosts/X11HostWindow.h"

#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvale
{
namespace vst2_editor_loader_test
{

namespace vst2 = platform::vst2;
using test::HostWindow;
using test::ShowsTheSkin;
using test::Vst2TestHost;

constexpr const char* kProductPath = test::kVst2ObjectPath;

// The one viewable top-level window that was not there before, waited for up to the time; 0 when
// none came.
Window WaitForNewTopLevel(Display* display, const std::vector<Window>& before, int milliseconds = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Window shown = 0;
    while ((shown = test::NewTopLevel(display, before)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return shown;
}

// A key pressed and released with XTest, then a moment for the editor to take it.
void PressKey(Display* display, KeySym key)
{
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

void Click(Display* display, unsigned int button)
{
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

std::string WindowTitle(Display* display, Window window)
{
    std::string title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr)
    {
        title = name;
        XFree(name);
    }
    return title;
}

// A user on an X connection of its own, on a thread of its own (the editor runs its menus and
// boxes inside the host's idle call until they are answered): asks for the help of the control at
// a screen point, with F1 or with a right click and a click on the first entry of the menu that
// opens, and waits for a box to open; it records the box's title and size and closes it with
// Escape.
class HelpUser : public test::UserThread
{
public:
    enum class Ask
    {
        F1Key,
        MenuEntry
    };

    HelpUser(Ask ask, std::pair<int32_t, int32_t> at, std::vector<Window> before)
    {
        Start([this, ask, at, before = std::move(before)] { Run(ask, at, before); });
    }
    ~HelpUser() { Join(); }

    // Read after Join.
    bool menuShown = false;
    bool boxShown = false;
    bool boxClosed = false;
    std::string title;
    std::pair<int32_t, int32_t> boxSize{0, 0};

private:
    void AskForHelp(Display* display, Ask ask, std::vector<Window>& before)
    {
        if (ask == Ask::F1Key)
        {
            PressKey(display, XK_F1);
            return;
        }
        Click(display, 3);
        const Window menu = WaitForNewTopLevel(display, before);
        menuShown = menu != 0;
        if (!menuShown)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // "Help", the first of its rows (then "Default value", a separator and the parameter's
        // name).
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, menu, &attributes);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, menu, DefaultRootWindow(display), attributes.width / 2, attributes.height / 6, &x,
                              &y, &child);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Click(display, 1);
        before.push_back(menu);
    }

    void Run(Ask ask, std::pair<int32_t, int32_t> at, std::vector<Window> before)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display != nullptr)
        {
            XTestFakeMotionEvent(display, -1, at.first, at.second, CurrentTime);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            AskForHelp(display, ask, before);
            const Window box = ask == Ask::F1Key || menuShown ? WaitForNewTopLevel(display, before) : 0;
            boxShown = box != 0;
            if (boxShown)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                title = WindowTitle(display, box);
                XWindowAttributes attributes{};
                XGetWindowAttributes(display, box, &attributes);
                boxSize = {attributes.width, attributes.height};
                PressKey(display, XK_Escape);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!(boxClosed = test::NewTopLevel(display, before) == 0) &&
                       std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            XCloseDisplay(display);
        }
    }
};

// A user who asks for a screenshot through the settings menu, on an X connection and a thread of
// its own: right-clicks at the screen point and clicks "Save screenshot" (the menu's seventh
// entry); in the file window that opens (its name field focused) empties the field, presses
// Enter and records the box that answers, closing it with Enter; then types the name and presses
// Enter.
// When a question asks whether to rewrite the file, presses Escape, records whether that closed
// it, and closes the file window with Escape; whatever stays open at the end is closed with
// Escape, so that the host's thread is never left in a modal loop.
class ScreenshotUser : public test::UserThread
{
public:
    ScreenshotUser(std::pair<int32_t, int32_t> at, std::vector<Window> before, std::string name)
    {
        Start([this, at, before = std::move(before), name = std::move(name)] { Run(at, before, name); });
    }
    ~ScreenshotUser() { Join(); }

    // Read after Join.
    bool fileWindowShown = false;
    std::string refusal;
    bool questionShown = false;
    bool questionClosedByEscape = false;
    bool fileWindowClosed = false;

private:
    // Whether the window left the screen's list of windows within the time (only the root's list
    // is read: a closed window's own requests would fail).
    static bool Gone(Display* display, Window window, int milliseconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;)
        {
            const std::vector<Window> windows = test::TopLevelWindows(display);
            if (std::find(windows.begin(), windows.end(), window) == windows.end())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The pointer over the window's middle: without a window manager the keyboard follows it.
    static void PointAt(Display* display, Window window)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2,
                              &x, &y, &child);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }

    void Run(std::pair<int32_t, int32_t> at, std::vector<Window> before, const std::string& name)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        XTestFakeMotionEvent(display, -1, at.first, at.second, CurrentTime);
        Click(display, 3);
        const Window menu = WaitForNewTopLevel(display, before, 10000);
        if (menu != 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, menu, &attributes);
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(display, menu, DefaultRootWindow(display), attributes.width + 40, 0, &x, &y, &child);
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            constexpr int32_t kScreenshotRow = test::SettingsMenuRow(settings_menu::kScreenshot);
            const std::vector<int32_t> middles =
                test::WaitForMenuEntryMiddles(display, menu, size_t(kScreenshotRow) + 1);
            XTranslateCoordinates(display, menu, DefaultRootWindow(display), attributes.width / 2,
                                  middles.size() > size_t(kScreenshotRow) ? middles[kScreenshotRow] : 0, &x, &y,
                                  &child);
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Click(display, 1);
            Gone(display, menu, 3000);
        }
        const Window files = WaitForNewTopLevel(display, before, 10000);
        fileWindowShown = files != 0;
        if (fileWindowShown)
        {
            before.push_back(files);
            // Time for the window to take the keyboard on a loaded machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            PointAt(display, files);
            // The name the window kept from its last use goes: the field is empty.
            PressKey(display, XK_End);
            for (int i = 0; i < 40; ++i)
                PressKey(display, XK_BackSpace);
            PressKey(display, XK_Return);
            if (const Window box = WaitForNewTopLevel(display, before, 8000); box != 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                refusal = WindowTitle(display, box);
                PointAt(display, box);
                PressKey(display, XK_Return);
                Gone(display, box, 3000);
                PointAt(display, files);
            }
            for (const char letter : name)
                PressKey(display, XStringToKeysym(std::string(1, letter).c_str()));
            PressKey(display, XK_Return);
            if (const Window question = WaitForNewTopLevel(display, before, 3000); question != 0)
            {
                questionShown = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                PointAt(display, question);
                PressKey(display, XK_Escape);
                questionClosedByEscape = Gone(display, question, 3000);
                if (!questionClosedByEscape)
                {
                    // Its default button, No.
                    PressKey(display, XK_Return);
                    Gone(display, question, 3000);
                }
                PointAt(display, files);
                PressKey(display, XK_Escape);
            }
            fileWindowClosed = Gone(display, files, 3000);
            for (int i = 0; i < 5 && test::NewTopLevel(display, before) != 0; ++i)
                PressKey(display, XK_Escape);
            if (!fileWindowClosed)
                PressKey(display, XK_Escape);
        }
        XCloseDisplay(display);
    }
};

// The files of that name below the folder, with their sizes and times.
std::vector<std::pair<std::filesystem::path, std::filesystem::file_time_type>> FilesNamed(
    const std::filesystem::path& folder, const std::string& name)
{
    std::vector<std::pair<std::filesystem::path, std::filesystem::file_time_type>> found;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_regular_file(ignored) && it->path().filename() == name)
            found.emplace_back(it->path(), it->last_write_time(ignored));
    return found;
}

// The host's idle calls until the condition holds; false after ten seconds.
bool IdleUntil(Vst2TestHost& host, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        host.Dispatch(vst2::kEffEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The editor's rectangle as the host asks it: width and height, 0 x 0 when refused.
std::pair<int32_t, int32_t> EditorSize(Vst2TestHost& host)
{
    vst2::EditorRect* rect = nullptr;
    if (host.Dispatch(vst2::kEffEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return {0, 0};
    return {rect->right - rect->left, rect->bottom - rect->top};
}

// The shipped object loaded and its effect opened and started by the host (closed before the
// unload).
struct LoadedHost
{
    bool Open()
    {
        if (object.entry == nullptr || host.Open(object.entry) == nullptr)
            return false;
        host.Start(48000.0f, 256);
        return true;
    }

    test::Vst2LoadedObject object{kProductPath};
    Vst2TestHost host;
};

class Vst2EditorLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (kProductPath[0] == '\0' || !std::filesystem::exists(kProductPath))
            GTEST_SKIP() << "the shipped VST2 object was not built";
        ASSERT_NE(parent.display, nullptr) << "this test needs an X display";
        test::ProvideSystemFonts();
    }

    // Opens the editor in the host window and waits until it shows at the reported size; answers
    // the editor's window (0 when it did not show).
    Window OpenEditor(Vst2TestHost& host, std::pair<int32_t, int32_t>& size)
    {
        size = EditorSize(host);
        EXPECT_GT(size.first, 4);
        EXPECT_GT(size.second, 4);
        EXPECT_EQ(host.Dispatch(vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent.window)), 1);
        Window shown = 0;
        IdleUntil(host, [&] { return (shown = parent.ShownChild(size.first, size.second)) != 0; });
        test::KeepGLDriverLoaded();
        return shown;
    }

    // Opens the settings menu with a right click on the editor's background and clicks the size
    // step of the percent; answers the size the host was asked for, 0 x 0 when none.
    std::pair<int32_t, int32_t> ChooseSizeEntry(Vst2TestHost& host, Window editor, int32_t width, int32_t percent)
    {
        const double scale = width / test::kDesignWidth;
        const auto background = parent.OnScreen(editor, int32_t(100 * scale), int32_t(600 * scale));
        test::SettingsMenuUser user(background, test::TopLevelWindows(parent.display),
                                    test::SettingsMenuSizeRow(percent));
        const bool asked = IdleUntil(host, [&] { return !host.sizeRequests.empty(); });
        user.Join();
        EXPECT_TRUE(user.menuShown) << "no menu opened";
        EXPECT_TRUE(user.entryClicked);
        EXPECT_TRUE(asked) << "the host was not asked for a size; menu " << user.menuSize.first << " x "
                           << user.menuSize.second;
        return asked ? host.sizeRequests.back() : std::pair<int32_t, int32_t>{0, 0};
    }

    // Before the host's window and the object: ignored until both are gone.
    const test::UserErrorsIgnored userErrors;
    HostWindow parent;
};

// The editor is a child of the host's window at the rectangle it reported, showing the skin's
// background (the header's gradient and the dark slot beside the preset field); closed and
// opened again it comes back at the same size.
TEST_F(Vst2EditorLoaderTest, TheEditorOpensInTheHostWindowAtItsSizeAndShowsTheSkin)
{
    LoadedHost loaded;
    ASSERT_TRUE(loaded.Open()) << loaded.object.error;
    Vst2TestHost& host = loaded.host;
    std::pair<int32_t, int32_t> size;
    const Window editor = OpenEditor(host, size);
    ASSERT_NE(editor, Window(0)) << "no child of " << size.first << " x " << size.second;
    EXPECT_EQ(parent.Origin(editor), std::make_pair(0, 0));
    EXPECT_TRUE(IdleUntil(host, [&] { return ShowsTheSkin(parent, editor, size.first); }));

    host.Dispatch(vst2::kEffEditClose);
    EXPECT_TRUE(IdleUntil(host, [&] { return parent.ShownChild(size.first, size.second) == 0; }));
    std::pair<int32_t, int32_t> again;
    const Window reopened = OpenEditor(host, again);
    EXPECT_NE(reopened, Window(0));
    EXPECT_EQ(again, size);
    EXPECT_EQ(parent.Origin(reopened), std::make_pair(0, 0));
    host.Dispatch(vst2::kEffEditClose);
    host.Close();
}

// The editor opened, shown and closed again and again keeps nothing of its windows: after the
// first few openings (the caches a host process keeps) twenty more leave the heap as it was,
// where the allocator counts it. A record kept for each window (the GL dispatch keeps one for
// every bare window a context drew into until the connection closes) fences in the heap block the
// driver freed at the window's close, so that the next window's back buffer takes new memory.
TEST_F(Vst2EditorLoaderTest, OpeningTheEditorAgainAndAgainKeepsNothingOfItsWindows)
{
    LoadedHost loaded;
    ASSERT_TRUE(loaded.Open()) << loaded.object.error;
    Vst2TestHost& host = loaded.host;
    const auto openShowAndClose = [&] {
        std::pair<int32_t, int32_t> size;
        const Window editor = OpenEditor(host, size);
        EXPECT_NE(editor, Window(0));
        EXPECT_TRUE(IdleUntil(host, [&] { return ShowsTheSkin(parent, editor, size.first); }));
        host.Dispatch(vst2::kEffEditClose);
        EXPECT_TRUE(IdleUntil(host, [&] { return parent.ShownChild(size.first, size.second) == 0; }));
    };
    for (int i = 0; i < 3; ++i)
        openShowAndClose();
    constexpr int64_t kOpenings = 20;
    const int64_t heap = test::HeapBytes();
    for (int64_t i = 0; i < kOpenings && !HasFailure(); ++i)
        openShowAndClose();
    if (heap >= 0)
    {
        EXPECT_LT(test::HeapBytes() - heap, kOpenings * 16) << "heap growth over " << kOpenings << " openings";
    }
    host.Close();
}

// Knob 1 dragged 60 pixels up with the mouse: the host sees one begin edit, values of the knob's
// parameter that rise with the drag, and one end edit; the blocks its audio thread processes
// meanwhile stay realtime-clean with clean output.
TEST_F(Vst2EditorLoaderTest, DraggingKnobOneUpReachesTheHostAsOneRisingEdit)
{
    LoadedHost loaded;
    ASSERT_TRUE(loaded.Open()) << loaded.object.error;
    Vst2TestHost& host = loaded.host;
    std::pair<int32_t, int32_t> size;
    const Window editor = OpenEditor(host, size);
    ASSERT_NE(editor, Window(0));
    std::vector<float> in(256, 0.0f), out[2] = {std::vector<float>(256), std::vector<float>(256)};
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    test::HostAudioThread audio([&] {
        host.Process(inputs, outputs, 256);
        return test::SamplesAreClean(out, 2, 256);
    });
    audio.WaitForBlocks(4);
    test::DragKnobOneUp(parent, editor, size.first, [&] {
        for (int i = 0; i < 4; ++i)
        {
            host.Dispatch(vst2::kEffEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    audio.WaitForBlocks(4);
    const std::string audioReport = audio.Stop();
    host.Dispatch(vst2::kEffEditClose);
    host.Close();

    ASSERT_EQ(host.gestures.size(), 2u);
    EXPECT_EQ(host.gestures[0].first, 'b');
    EXPECT_EQ(host.gestures[1], std::make_pair('e', host.gestures[0].second));
    std::vector<float> values;
    for (const Vst2TestHost::Automation& automation : host.automations)
        if (automation.index == host.gestures[0].second)
            values.push_back(automation.value);
    ASSERT_GE(values.size(), 2u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GT(values.back(), values.front());
    EXPECT_TRUE(audioReport.empty()) << audioReport;
}

// Knob 1 pressed, dragged, held still for longer than the idle timeout of gestures and dragged
// again: the host's gesture stays open while the button is down (touch automation keeps
// writing) and ends once, at the release.
TEST_F(Vst2EditorLoaderTest, AGestureOfAKnobDragEndsAtTheReleaseNotWhileTheKnobIsHeld)
{
    LoadedHost loaded;
    ASSERT_TRUE(loaded.Open()) << loaded.object.error;
    Vst2TestHost& host = loaded.host;
    std::pair<int32_t, int32_t> size;
    const Window editor = OpenEditor(host, size);
    ASSERT_NE(editor, Window(0));
    const auto idleFor = [&](int milliseconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < until)
        {
            host.Dispatch(vst2::kEffEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    const double scale = size.first / test::kDesignWidth;
    const auto knob = parent.OnScreen(editor, int32_t((242 + 82) * scale), int32_t((338 + 78) * scale));
    Display* display = parent.display;
    const auto moveTo = [&](int32_t up) {
        XTestFakeMotionEvent(display, -1, knob.first, knob.second - up, CurrentTime);
        XSync(display, False);
        idleFor(50);
    };
    moveTo(0);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    idleFor(50);
    moveTo(10);
    moveTo(20);
    // Held still past the idle timeout, then moved on.
    idleFor(1500);
    moveTo(30);
    moveTo(40);
    const std::vector<std::pair<char, int32_t>> whileHeld = host.gestures;
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    idleFor(100);
    const std::vector<std::pair<char, int32_t>> released = host.gestures;
    host.Dispatch(vst2::kEffEditClose);
    host.Close();

    ASSERT_EQ(whileHeld.size(), 1u);
    EXPECT_EQ(whileHeld[0].first, 'b');
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[1], std::make_pair('e', whileHeld[0].second));
}

// A right click on the editor's background opens the settings menu (run inside the host's idle
// call); a click on its first entry, 50% (the smallest step, also the least size), resizes the
// editor to half its 100% size, keeping the aspect, and asks the host for the new size, which the
// window then has; the editor opened again opens at 50%.
TEST_F(Vst2EditorLoaderTest, TheSettingsMenusSmallestSizeEntryResizesTheEditorAndAsksTheHost)
{
    // The other tests open the editor at its first size, also after a failure here.
    const test::EditorSizeForgetter forget;
    LoadedHost loaded;
    ASSERT_TRUE(loaded.Open()) << loaded.object.error;
    Vst2TestHost& host = loaded.host;
    host.sizeWindowAnswer = 1;
    std::pair<int32_t, int32_t> size;
    const Window editor = OpenEditor(host, size);
    ASSERT_NE(editor, Window(0));
    const std::pair<int32_t, int32_t> asks = ChooseSizeEntry(host, editor, size.first, 50);
    ASSERT_GT(asks.first, 0);
    // The editor opens at 100%.
    EXPECT_NEAR(asks.first, size.first * 0.5, 1.0);
    EXPECT_NEAR(asks.second, size.second * 0.5, 1.0);
    EXPECT_EQ(EditorSize(host), asks);
    EXPECT_TRUE(IdleUntil(host, [&] { return parent.ShownChild(asks.first, asks.second) != 0; }));

    // Closed and opened again, it keeps the chosen size.
    host.Dispatch(vst2::kEffEditClose);
    std::pair<int32_t, int32_t> again;
    EXPECT_NE(OpenEditor(host, again), Window(0));
    EXPECT_EQ(again, asks);
    host.Dispatch(vst2::kEffEditClose);
    host.Close();
}

// The settings menu's 200% (2048 x 1160) on a screen too small for it (the private server's
// 1920 x 1080, less the rows kept for a host's frame): the editor shows the whole skin fitted to
// the screen with its aspect, and 200% stays the chosen size: the same instance, an instance
// given its settings and a new one all open at 200% fitted again. Before, the fitted size was
// stored as if chosen, and the next editor, trying to fit it with the style, opened at 50%.
TEST_F(Vst2EditorLoaderTest, A200PercentTooLargeForTheScreenIsFittedAndStaysTheChoice)
{
    // The other tests open the editor at its first size, also after a failure here.
    const test::EditorSizeForgetter forget;
    std::pair<int32_t, int32_t> fitted;
    std::vector<uint8_t> settings;
    {
        LoadedHost loaded;
        ASSERT_TRUE(loaded.Open()) << loaded.object.error;
        Vst2TestHost& host = loaded.host;
        host.sizeWindowAnswer = 1;
        std::pair<int32_t, int32_t> size;
        const Window editor = OpenEditor(host, size);
        ASSERT_NE(editor, Window(0));
        fitted = ChooseSizeEntry(host, editor, size.first, 200);
        ASSERT_GT(fitted.first, 0);
        EXPECT_GT(fitted.first, size.first * 3 / 2) << "larger than 150%";
        EXPECT_LE(fitted.first, 1920);
        EXPECT_LE(fitted.second, 1080 - 50);
        EXPECT_NEAR(double(fitted.first) / fitted.second, 2048.0 / 1160.0, 0.01);
        EXPECT_EQ(EditorSize(host), fitted);
        Window shown = 0;
        EXPECT_TRUE(IdleUntil(host, [&] { return (shown = parent.ShownChild(fitted.first, fitted.second)) != 0; }));
        EXPECT_TRUE(IdleUntil(host, [&] { return shown != 0 && ShowsTheSkin(parent, shown, fitted.first); }));

        host.Dispatch(vst2::kEffEditClose);
        std::pair<int32_t, int32_t> again;
        EXPECT_NE(OpenEditor(host, again), Window(0));
        EXPECT_EQ(again, fitted);
        host.Dispatch(vst2::kEffEditClose);
        settings = host.GetChunk();
        host.Close();
    }
    // A new instance: from the window state, and from the first instance's settings.
    for (const bool withSettings : {false, true})
    {
        SCOPED_TRACE(withSettings);
        LoadedHost fresh;
        ASSERT_TRUE(fresh.Open()) << fresh.object.error;
        if (withSettings)
        {
            EXPECT_NE(fresh.host.SetChunk(settings), 0);
        }
        std::pair<int32_t, int32_t> opened;
        EXPECT_NE(OpenEditor(fresh.host, opened), Window(0));
        EXPECT_EQ(opened, fitted);
        fresh.host.Dispatch(vst2::kEffEditClose);
        fresh.host.Close();
    }
}

// "Save screenshot" in the settings menu opens the file window; Enter on its empty name is refused
// with "You have to select a file." (an information box) instead of saving a hidden ".png", and
// a typed name saves the screenshot; asked for the same name again, the question whether to
// rewrite the file closes with Escape as its No (before, Escape did nothing there), which keeps
// the file as it was.
TEST_F(Vst2EditorLoaderTest, TheScreenshotsFileWindowRefusesAnEmptyNameAndEscapeAnswersItsQuestionNo)
{
    const char* root = std::getenv("CORVALE_DATA_ROOT");
    ASSERT_NE(root, nullptr) << "this test writes below its data root";
    for (const char* name : {".png", "corvaleshot.png"})
        for (const auto& [path, time] : FilesNamed(root, name))
            std::filesystem::remove(path);
    LoadedHost loaded;
    ASSERT_TRUE(loaded.Open()) << loaded.object.error;
    Vst2TestHost& host = loaded.host;
    std::pair<int32_t, int32_t> size;
    const Window editor = OpenEditor(host, size);
    ASSERT_NE(editor, Window(0));
    const double scale = size.first / test::kDesignWidth;
    const auto background = parent.OnScreen(editor, int32_t(100 * scale), int32_t(600 * scale));
    // The host's idle calls while the user acts (its every step waits for the editor); the user
    // closes whatever it opened, so its thread ends.
    const auto run = [&](ScreenshotUser& user) {
        while (!user.done.load())
        {
            host.Dispatch(vst2::kEffEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        user.Join();
    };
    {
        ScreenshotUser user(background, test::TopLevelWindows(parent.display), "corvaleshot");
        run(user);
        ASSERT_TRUE(user.fileWindowShown) << "no file window opened";
        EXPECT_EQ(user.refusal, "Information");
        EXPECT_FALSE(user.questionShown);
        EXPECT_TRUE(user.fileWindowClosed);
    }
    EXPECT_TRUE(FilesNamed(root, ".png").empty());
    const auto saved = FilesNamed(root, "corvaleshot.png");
    ASSERT_EQ(saved.size(), 1u);
    {
        ScreenshotUser user(background, test::TopLevelWindows(parent.display), "corvaleshot");
        run(user);
        ASSERT_TRUE(user.fileWindowShown) << "no file window opened";
        EXPECT_TRUE(user.questionShown);
        EXPECT_TRUE(user.questionClosedByEscape);
        EXPECT_TRUE(user.fileWindowClosed);
    }
    EXPECT_EQ(FilesNamed(root, "corvaleshot.png"), saved);
    EXPECT_TRUE(FilesNamed(root, ".png").empty());
    for (const auto& [path, time] : saved)
        std::filesystem::remove(path);
    host.Dispatch(vst2::kEffEditClose);
    host.Close();
}

// Changes that lay the skin out again (the bypass switch clicked on and off, "Mode" set by the
// host) keep the editor at the size it opened at: the host is asked for no other size and the
// window keeps its size and shows the skin laid out at it.
TEST_F(Vst2EditorLoaderTest, ChangesThatLayTheSkinOutAgainKeepTheEditorsSize)
{
    LoadedHost loaded;
    ASSERT_TRUE(loaded.Open()) << loaded.object.error;
    Vst2TestHost& host = loaded.host;
    host.sizeWindowAnswer = 1;
    std::pair<int32_t, int32_t> size;
    const Window editor = OpenEditor(host, size);
    ASSERT_NE(editor, Window(0));
    // The skin's "Mode" switch (three positions) edits host parameter 17.
    constexpr int32_t mode = 16;
    const auto settle = [&] {
        for (int i = 0; i < 10; ++i)
        {
            host.Dispatch(vst2::kEffEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    settle();
    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"bypass on", [&] { test::ClickBypassSwitch(parent, editor, size.first, settle); }},
        {"bypass off", [&] { test::ClickBypassSwitch(parent, editor, size.first, settle); }},
        {"Mode 1", [&] { host.SetParameter(mode, 1.0f); }},
        {"Mode 0", [&] { host.SetParameter(mode, 0.0f); }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        change.apply();
        settle();
        EXPECT_TRUE(host.sizeRequests.empty()) << host.sizeRequests.back().first << " x " << host.sizeRequests.back().second;
        EXPECT_EQ(EditorSize(host), size);
        EXPECT_EQ(parent.ShownSize(), size);
        EXPECT_TRUE(IdleUntil(host, [&] { return ShowsTheSkin(parent, editor, size.first); }));
        host.sizeRequests.clear();
    }
    host.Dispatch(vst2::kEffEditClose);
    host.Close();
}

// A host that sizes the editor's window itself (as some do before every editor): the editor
// adopts the size, but does not keep it, since the user did not pick
// it: the next editor, of the same instance or of a new one, opens at the first size again.
TEST_F(Vst2EditorLoaderTest, ASizeTheHostAppliesIsAdoptedButNotKept)
{
    // The other tests open the editor at its first size, also after a failure here.
    const test::EditorSizeForgetter forget;
    std::pair<int32_t, int32_t> first;
    {
        LoadedHost loaded;
        ASSERT_TRUE(loaded.Open()) << loaded.object.error;
        Vst2TestHost& host = loaded.host;
        const Window editor = OpenEditor(host, first);
        ASSERT_NE(editor, Window(0));
        const std::pair<int32_t, int32_t> applied{first.first / 2, first.second / 2};
        XResizeWindow(parent.display, editor, unsigned(applied.first), unsigned(applied.second));
        XSync(parent.display, False);
        EXPECT_TRUE(IdleUntil(host, [&] { return EditorSize(host) == applied; }));
        EXPECT_EQ(parent.ShownSize(), applied);
        host.Dispatch(vst2::kEffEditClose);
        // The same instance opens its editor again.
        std::pair<int32_t, int32_t> again;
        EXPECT_NE(OpenEditor(host, again), Window(0));
        EXPECT_EQ(again, first);
        host.Dispatch(vst2::kEffEditClose);
        host.Close();
    }
    LoadedHost fresh;
    ASSERT_TRUE(fresh.Open()) << fresh.object.error;
    EXPECT_EQ(EditorSize(fresh.host), first);
    fresh.host.Close();
}

// A host that sizes the editor's window out of the skin's proportions (900 x 700, the skin being
// 2048 x 1160): the whole skin shows at the largest size that fits, 900 x 509, centred, its OUT
// meter at the bottom included; the rows above and below it continue the skin's top and bottom
// edges (no seam shows where the skin ends), not the black of nothing.
TEST_F(Vst2EditorLoaderTest, AHostSizeOutOfTheSkinsProportionsShowsTheWholeSkinCentred)
{
    const test::EditorSizeForgetter forget;
    LoadedHost loaded;
    ASSERT_TRUE(loaded.Open()) << loaded.object.error;
    Vst2TestHost& host = loaded.host;
    std::pair<int32_t, int32_t> size;
    const Window editor = OpenEditor(host, size);
    ASSERT_NE(editor, Window(0));
    XResizeWindow(parent.display, editor, 900, 700);
    XSync(parent.display, False);
    EXPECT_TRUE(IdleUntil(host, [&] { return EditorSize(host) == std::make_pair(900, 700); }));
    const int32_t skinHeight = 1160 * 900 / 2048;
    const std::pair<int32_t, int32_t> origin{0, (700 - skinHeight) / 2};
    EXPECT_TRUE(IdleUntil(host, [&] { return ShowsTheSkin(parent, editor, 900, origin); }));
    EXPECT_TRUE(test::ShowsTheSkinsBottom(parent, editor, 900, origin));
    const int32_t top = origin.second;
    const int32_t bottom = origin.second + skinHeight - 1;
    for (const auto& [band, edge] : {std::pair{std::pair{450, 10}, std::pair{450, top}},
                                     {{5, top - 1}, {5, top}},
                                     {{890, 690}, {890, bottom}},
                                     {{450, bottom + 3}, {450, bottom}}})
    {
        EXPECT_TRUE(test::ContinuesTheSkinsEdge(parent, editor, band, edge))
            << band.first << ", " << band.second << ": " << std::hex << parent.Pixel(editor, band.first, band.second)
            << " beside " << parent.Pixel(editor, edge.first, edge.second);
    }
    host.Dispatch(vst2::kEffEditClose);
    host.Close();
}

// The bypass switch clicked on and off: the host hears of no gesture and no value outside the
// parameters the effect record announces.
TEST_F(Vst2EditorLoaderTest, TheBypassSwitchTellsTheHostOfNoParameterItDoesNotKnow)
{
    LoadedHost loaded;
    ASSERT_TRUE(loaded.Open()) << loaded.object.error;
    Vst2TestHost& host = loaded.host;
    std::pair<int32_t, int32_t> size;
    const Window editor = OpenEditor(host, size);
    ASSERT_NE(editor, Window(0));
    const auto settle = [&] {
        for (int i = 0; i < 10; ++i)
        {
            host.Dispatch(vst2::kEffEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    for (int click = 0; click < 2; ++click)
        test::ClickBypassSwitch(parent, editor, size.first, settle);
    // The idle timeout of gestures has passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    settle();
    host.Dispatch(vst2::kEffEditClose);
    const int32_t announced = host.effect->numParams;
    host.Close();
    for (const auto& [kind, index] : host.gestures)
        EXPECT_TRUE(index >= 0 && index < announced) << kind << " " << index;
    for (const Vst2TestHost::Automation& automation : host.automations)
        EXPECT_TRUE(automation.index >= 0 && automation.index < announced) << automation.index;
}

// Over knob 1, over the copy button and over the captions the background paints beside "12 bit"
// and the bypass, F1 and the "Help" entry of a right click's menu (the knob's own menu, else the
// one-item "Help" menu) each open a box titled "Help"; the knob's is as wide as its one-line help
// text ("Predelay controls the pre-delay time of Corvale"). Escape closes it. The buttons had no
// help, and F1 over a caption found only the window.
TEST_F(Vst2EditorLoaderTest, F1AndTheHelpMenuExplainTheKnobsTheButtonsAndTheCaptions)
{
    LoadedHost loaded;
    ASSERT_TRUE(loaded.Open()) << loaded.object.error;
    Vst2TestHost& host = loaded.host;
    std::pair<int32_t, int32_t> size;
    const Window editor = OpenEditor(host, size);
    ASSERT_NE(editor, Window(0));
    const double scale = size.first / test::kDesignWidth;
    const struct
    {
        const char* what;
        int32_t x, y;
        int32_t leastBoxWidth;
    } places[] = {{"knob 1", 242 + 80, 338 + 80, 251},
                  {"copy", 386 + 44, 3 + 22, 0},
                  {"12 bit caption", 1827, 685, 0},
                  {"bypass caption", 1827, 490, 0}};
    for (const auto& place : places)
    {
        SCOPED_TRACE(place.what);
        const auto at = parent.OnScreen(editor, int32_t(place.x * scale), int32_t(place.y * scale));
        for (const HelpUser::Ask ask : {HelpUser::Ask::F1Key, HelpUser::Ask::MenuEntry})
        {
            SCOPED_TRACE(ask == HelpUser::Ask::F1Key ? "F1" : "menu");
            HelpUser user(ask, at, test::TopLevelWindows(parent.display));
            IdleUntil(host, [&] { return user.done.load(); });
            user.Join();
            if (ask == HelpUser::Ask::MenuEntry)
            {
                EXPECT_TRUE(user.menuShown) << "no menu opened";
            }
            EXPECT_TRUE(user.boxShown) << "no help box opened";
            EXPECT_EQ(user.title, "Help");
            EXPECT_GE(user.boxSize.first, place.leastBoxWidth);
            EXPECT_TRUE(user.boxClosed);
        }
    }
    host.Dispatch(vst2::kEffEditClose);
    host.Close();
}

// Opening, closing and unloading the editor again and again leaves no window in the host's, and
// the process's threads and descriptors as they were after the first time.
TEST_F(Vst2EditorLoaderTest, AnOpenedEditorLeavesNothingBehindAfterTheUnload)
{
    const auto cycle = [this] {
        LoadedHost loaded;
        ASSERT_TRUE(loaded.Open()) << loaded.object.error;
        Vst2TestHost& host = loaded.host;
        std::pair<int32_t, int32_t> size;
        EXPECT_NE(OpenEditor(host, size), Window(0));
        host.Dispatch(vst2::kEffEditClose);
        host.Close();
    };
    cycle();
    XSync(parent.display, False);
    EXPECT_TRUE(parent.Children().empty());
    const int32_t threads = platform::CountThreads();
    const int32_t descriptors = platform::CountOpenFileDescriptors();
    for (int i = 0; i < 2 && !HasFatalFailure(); ++i)
        cycle();
    XSync(parent.display, False);
    EXPECT_TRUE(parent.Children().empty());
    EXPECT_EQ(platform::CountThreads(), threads);
    EXPECT_EQ(platform::CountOpenFileDescriptors(), descriptors);
}

} // namespace vst2_editor_loader_test
} // namespace corvale

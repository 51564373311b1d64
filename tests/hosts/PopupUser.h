#pragma once

// A user at the shipped VST2 object's editor in a small X11 host window: the host's GUI thread
// (the test's) gives the editor idle time, inside which a popup runs its modal loop, while the
// user, on an X connection and a thread of its own, clicks and types with XTest and reads the
// windows back from the X server, with or without a window manager (a manager's frame stands for
// the client window inside it). Included only by files built alone (Xlib's macros).

#include "hosts/LoaderTestSupport.h"
#include "hosts/Vst2TestHost.h"
#include "hosts/X11HostWindow.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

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

namespace corvale::test
{

// How long the user waits for a window to appear, go or take the focus. A popup shows within a
// few hundred milliseconds on an idle machine; on one loaded by parallel builds the host's idle
// calls and the X server may stall for seconds. A wait ends as soon as the window is seen, so the
// generous deadline costs nothing when things go well.
inline constexpr auto kWindowDeadline = std::chrono::seconds(30);

// What the user side reads of a window on its own connection.
struct Shown
{
    Window window = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The user: a connection of its own and the X requests a person's hands make.
class User
{
public:
    User() : display(XOpenDisplay(nullptr)) {}
    ~User()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    void MoveTo(std::pair<int32_t, int32_t> point)
    {
        XTestFakeMotionEvent(display, -1, point.first, point.second, CurrentTime);
        XSync(display, False);
        Pause(settle);
    }
    void Click(int button)
    {
        XTestFakeButtonEvent(display, unsigned(button), True, CurrentTime);
        XTestFakeButtonEvent(display, unsigned(button), False, CurrentTime);
        XSync(display, False);
        Pause(settle);
    }
    void Key(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
        Pause(settle);
    }
    static void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

    // The middle of a shown menu's entry on the screen (0 the first; separators are not
    // entries), found by the entries' pictures; the pointer leaves the menu first so that no
    // entry is lit while they are looked for. {-1, -1} when the menu has no such entry.
    std::pair<int32_t, int32_t> MenuEntry(const Shown& menu, int32_t entry)
    {
        MoveTo({menu.x + menu.width + 40, menu.y + menu.height / 2});
        Pause(150);
        const std::vector<int32_t> middles =
            entry < 0 ? std::vector<int32_t>{} : WaitForMenuEntryMiddles(display, menu.window, size_t(entry) + 1);
        if (entry < 0 || size_t(entry) >= middles.size())
            return {-1, -1};
        return {menu.x + menu.width / 2, menu.y + middles[size_t(entry)]};
    }

    // The first viewable top-level window that was not there before, waited for up to the
    // deadline.
    Shown WaitForNew(const std::vector<Window>& before)
    {
        const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
        Shown shown;
        while ((shown.window = NewTopLevel(display, before)) == 0 && std::chrono::steady_clock::now() < deadline)
            Pause(10);
        if (shown.window != 0)
            Measure(shown);
        return shown;
    }
    void Measure(Shown& shown)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, shown.window, &attributes) == 0)
            return;
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(display, shown.window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        shown = Shown{shown.window, x, y, attributes.width, attributes.height};
    }
    // Whether the window stopped being viewable before the deadline.
    bool WaitUntilGone(Window window, std::chrono::steady_clock::duration wait = kWindowDeadline)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < deadline)
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
                return true;
            Pause(10);
        }
        return false;
    }
    // Whether the window shows what its client painted: most of its pixels not black and not one
    // colour all over. Until its first paint the server shows a window in one colour, its
    // background (the panel colour the window was created with) or black; every window the
    // editor opens paints texts and lines over its ground.
    bool ShowsPaint(Window window)
    {
        const std::vector<uint32_t> pixels = Pixels(window);
        if (pixels.empty())
            return false;
        size_t painted = 0;
        bool flat = true;
        for (const uint32_t pixel : pixels)
        {
            painted += pixel != 0 ? 1 : 0;
            flat = flat && pixel == pixels.front();
        }
        return !flat && painted * 2 > pixels.size();
    }
    // The window's pixels as the server holds them, row by row (empty when it cannot be read).
    std::vector<uint32_t> Pixels(Window window)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width < 1)
            return {};
        XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};
        std::vector<uint32_t> pixels;
        pixels.reserve(size_t(attributes.width) * size_t(attributes.height));
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
        XDestroyImage(image);
        return pixels;
    }
    // Whether the window shows its paint before the deadline, without any input meanwhile.
    bool PaintsWithoutInput(Window window)
    {
        const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (ShowsPaint(window))
                return true;
            Pause(20);
        }
        return false;
    }
    // What the window tells a window manager, and whether it holds the keyboard focus.
    struct Hints
    {
        Window transientFor = 0;
        std::string type;
        bool overrideRedirect = false;
        bool positionAsked = false;
        bool focused = false;
    };
    Hints ReadHints(Window window)
    {
        Hints hints;
        XGetTransientForHint(display, window, &hints.transientFor);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const int read = XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), 0, 1,
                                            False, XA_ATOM, &type, &format, &items, &after, &data);
        if (read == Success && data != nullptr && items == 1)
        {
            if (char* name = XGetAtomName(display, *reinterpret_cast<Atom*>(data)))
            {
                hints.type = name;
                XFree(name);
            }
        }
        if (data != nullptr)
            XFree(data);
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) != 0)
            hints.overrideRedirect = attributes.override_redirect != 0;
        XSizeHints size{};
        long supplied = 0;
        if (XGetWMNormalHints(display, window, &size, &supplied) != 0)
            hints.positionAsked = (size.flags & (USPosition | PPosition)) == (USPosition | PPosition);
        const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
        do
        {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            hints.focused = focus == window;
        } while (!hints.focused && std::chrono::steady_clock::now() < deadline && (Pause(10), true));
        return hints;
    }

    // The window that holds the keyboard focus (PointerRoot while the focus follows the pointer).
    Window Focus()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus;
    }
    // Whether the focus is with the window before the deadline.
    bool WaitForFocus(Window window)
    {
        const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
        while (Focus() != window)
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            Pause(10);
        }
        return true;
    }
    // Types the lower-case letters and digits.
    void Type(const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c)
            Key(KeySym(*c));
    }
    // The top of the current row of a list or menu in the window (between left and right, the
    // window's whole width by default): of the lines of pixels mostly in the built-in style's
    // accent (38C8F0), the first of the two nearest each other (a row apart), the frame of the
    // current row (the focus mark around a whole list is taller); -1 when none shows.
    int32_t CurrentRowTop(Window window, int32_t left = 0, int32_t right = -1)
    {
        constexpr int32_t kLeastRow = 8, kMostRow = 80;
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width < 1)
            return -1;
        right = right < 0 ? attributes.width - 1 : std::min(right, attributes.width - 1);
        if (right < left)
            return -1;
        XImage* image = XGetImage(display, window, left, 0, unsigned(right - left + 1), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr)
            return -1;
        const int32_t width = right - left + 1;
        std::vector<int32_t> lines;
        bool onLine = false;
        for (int32_t y = 0; y < attributes.height; ++y)
        {
            int32_t accent = 0;
            for (int32_t x = 0; x < width; ++x)
            {
                const unsigned long pixel = XGetPixel(image, x, y);
                const int32_t distance = std::abs(int32_t((pixel >> 16) & 0xFF) - 0x38) +
                                         std::abs(int32_t((pixel >> 8) & 0xFF) - 0xC8) +
                                         std::abs(int32_t(pixel & 0xFF) - 0xF0);
                accent += distance < 60 ? 1 : 0;
            }
            // A line more than a pixel thick (at a larger scale) counts once, by its top.
            const bool line = accent * 2 > width;
            if (line && !onLine)
                lines.push_back(y);
            onLine = line;
        }
        XDestroyImage(image);
        // The row's frame is the least rectangle: the pair of lines nearest each other.
        int32_t top = -1, gap = kMostRow + 1;
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (const int32_t next = lines[i + 1] - lines[i]; next >= kLeastRow && next < gap)
            {
                top = lines[i];
                gap = next;
            }
        return top;
    }
    // The current row's top once it differs from the one before, up to the deadline (before when
    // it never moves).
    int32_t WaitForCurrentRowToMove(Window window, int32_t before, int32_t left = 0, int32_t right = -1)
    {
        const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
        int32_t now = CurrentRowTop(window, left, right);
        while (now == before && std::chrono::steady_clock::now() < deadline)
        {
            Pause(10);
            now = CurrentRowTop(window, left, right);
        }
        return now;
    }

    // Closes what opened since before: Escape, then a click far from everything, a few times. A
    // script that failed leaves no popup open, whose modal loop would keep the host's idle call
    // from returning.
    void CloseNewWindows(const std::vector<Window>& before)
    {
        const int32_t right = DisplayWidth(display, DefaultScreen(display)) - 1;
        const int32_t bottom = DisplayHeight(display, DefaultScreen(display)) - 1;
        for (int attempt = 0; attempt < 3 && NewTopLevel(display, before) != 0; ++attempt)
        {
            Key(XK_Escape);
            MoveTo({right, bottom});
            Click(1);
            Pause(300);
        }
    }

    Display* display;
    // The pause after each move, click and key, in milliseconds.
    int settle = 60;
};

// The shipped object loaded, opened, started and its editor shown in the host's window.
class Vst2EditorSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousErrorHandler = XSetErrorHandler(IgnoreUserError);
        if (kVst2ObjectPath[0] == '\0' || !std::filesystem::exists(kVst2ObjectPath))
            GTEST_SKIP() << "the shipped VST2 object was not built";
        ASSERT_NE(parent.display, nullptr) << "this test needs an X display";
        ProvideSystemFonts();
        ASSERT_NE(object.entry, nullptr) << object.error;
        ASSERT_NE(host.Open(object.entry), nullptr);
        host.Start(48000.0f, 256);
        platform::vst2::EditorRect* rect = nullptr;
        ASSERT_NE(host.Dispatch(platform::vst2::kEffEditGetRect, 0, 0, &rect), 0);
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        ASSERT_EQ(host.Dispatch(platform::vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent.window)), 1);
        const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
        while ((editor = parent.ShownChild(width, height)) == 0 && std::chrono::steady_clock::now() < deadline)
            Idle();
        KeepGLDriverLoaded();
        ASSERT_NE(editor, Window(0));
        for (int i = 0; i < 10; ++i)
            Idle();
    }
    void TearDown() override
    {
        if (editor != 0)
            host.Dispatch(platform::vst2::kEffEditClose);
        if (object.entry != nullptr)
            host.Close();
        XSetErrorHandler(previousErrorHandler);
    }

    void Idle()
    {
        host.Dispatch(platform::vst2::kEffEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Runs the user's script on a thread of its own while the host's GUI thread gives idle time,
    // until the script ends: its own waits have deadlines, and a host that stopped idling
    // meanwhile would keep the windows it waits for from opening or closing.
    void Play(const std::function<void(User&)>& script, const std::function<void()>& watch = {})
    {
        std::atomic<bool> done{false};
        std::thread user([&] {
            User hands;
            if (hands.display != nullptr)
                script(hands);
            done = true;
        });
        while (!done)
        {
            Idle();
            if (watch)
                watch();
        }
        user.join();
        for (int i = 0; i < 5; ++i)
            Idle();
    }
    // Play with a step of the host's own: the script calls the function it is handed where the
    // host acts (closes its editor, destroys its window), which runs the host's step on the host's
    // GUI thread between two idle calls and returns once it ran (or at the deadline).
    void PlayWithHostStep(const std::function<void(User&, const std::function<void()>&)>& script,
                          const std::function<void()>& hostStep)
    {
        std::atomic<bool> asked{false};
        std::atomic<bool> done{false};
        const std::function<void()> ask = [&] {
            asked = true;
            const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
            while (!done && std::chrono::steady_clock::now() < deadline)
                User::Pause(10);
        };
        Play([&](User& user) { script(user, ask); },
             [&] {
                 if (asked && !done)
                 {
                     hostStep();
                     done = true;
                 }
             });
    }
    // Resizes the editor to the size step of the percent through its entry of the settings menu
    // and waits for it.
    bool ChooseSize(int32_t percent)
    {
        const int32_t row = SettingsMenuSizeRow(percent);
        if (row < 0)
        {
            ADD_FAILURE() << "the settings menu has no " << percent << "%";
            return false;
        }
        const size_t asked = host.sizeRequests.size();
        const auto background = At(100, 600);
        Play([&](User& user) {
            const auto before = TopLevelWindows(user.display);
            user.MoveTo(background);
            user.Click(3);
            const Shown menu = user.WaitForNew(before);
            if (menu.window == 0)
            {
                user.CloseNewWindows(before);
                return;
            }
            User::Pause(200);
            const std::pair<int32_t, int32_t> entry = user.MenuEntry(menu, row);
            if (entry.first >= 0)
            {
                user.MoveTo(entry);
                user.Click(1);
                user.WaitUntilGone(menu.window);
            }
            // The menu's modal loop would otherwise keep the host's idle call from returning.
            user.CloseNewWindows(before);
        });
        if (host.sizeRequests.size() == asked)
            return false;
        width = host.sizeRequests.back().first;
        height = host.sizeRequests.back().second;
        const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
        while ((editor = parent.ShownChild(width, height)) == 0 && std::chrono::steady_clock::now() < deadline)
            Idle();
        for (int i = 0; i < 10; ++i)
            Idle();
        return editor != 0;
    }
    // A point of the editor given in the background's design pixels, on the screen.
    std::pair<int32_t, int32_t> At(double x, double y)
    {
        const double scale = width / kDesignWidth;
        return parent.OnScreen(editor, int32_t(x * scale), int32_t(y * scale));
    }

    // The editor saves its size when it closes (after TearDown): the next one opens at its
    // first size again.
    const EditorSizeForgetter forget{};
    XErrorHandler previousErrorHandler = nullptr;
    HostWindow parent;
    Vst2LoadedObject object{kVst2ObjectPath};
    Vst2TestHost host;
    int32_t width = 0, height = 0;
    Window editor = 0;
};

} // namespace corvale::test

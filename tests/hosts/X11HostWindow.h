#pragma once

// The host's side of the X server for the tests of the shipped objects' editors: the host's own
// connection and window, pixels read back, and what a host process provides the editor with.
// Included only by files built alone (Xlib's macros).

#include "gui/plugin/YSkinEditorSettingsMenu.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <link.h>
#include <thread>
#include <utility>
#include <vector>

namespace corvale::test
{

// The width of the product's background in design pixels.
constexpr double kDesignWidth = 2048.0;

// The host and its users read windows that may go away meanwhile (a menu that closes while the
// root's windows are listed): their errors are their own to ignore, as a host's toolkit does,
// where Xlib's own handler would end the whole run.
inline int IgnoreUserError(Display*, XErrorEvent*) { return 0; }

// Ignores the errors of the test's own connections while it lives. Made before the shipped object
// loads, so that the object's handler passes the errors that are not its own on to it.
class UserErrorsIgnored
{
public:
    UserErrorsIgnored() : previous(XSetErrorHandler(IgnoreUserError)) {}
    ~UserErrorsIgnored() { XSetErrorHandler(previous); }
    UserErrorsIgnored(const UserErrorsIgnored&) = delete;
    UserErrorsIgnored& operator=(const UserErrorsIgnored&) = delete;

private:
    XErrorHandler previous;
};

// The host's side of the X server: its own connection and a mapped top-level window.
class HostWindow
{
public:
    HostWindow()
    {
        // The X server resets when its last client goes and refuses connections meanwhile: the
        // host's one connection stays open for the tests' whole run.
        static Display* const connection = XOpenDisplay(nullptr);
        display = connection;
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 40, 1200, 800, 0, 0, 0x202020);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~HostWindow()
    {
        // A test that destroyed the window itself (as a host closing it) leaves 0.
        if (display == nullptr || window == 0)
            return;
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    std::vector<Window> Children()
    {
        Window rootWindow = 0, parentWindow = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Window> children;
        if (XQueryTree(display, window, &rootWindow, &parentWindow, &list, &count) != 0)
            children.assign(list, list + count);
        if (list != nullptr)
            XFree(list);
        return children;
    }
    // The one viewable child at its size; 0 while there is none.
    Window ShownChild(int32_t width, int32_t height)
    {
        for (Window child : Children())
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, child, &attributes) != 0 && attributes.map_state == IsViewable &&
                attributes.width == width && attributes.height == height)
                return child;
        }
        return 0;
    }
    // The size of the first viewable child; 0 x 0 while there is none.
    std::pair<int32_t, int32_t> ShownSize()
    {
        for (Window child : Children())
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, child, &attributes) != 0 && attributes.map_state == IsViewable)
                return {attributes.width, attributes.height};
        }
        return {0, 0};
    }
    // The window's place inside its parent.
    std::pair<int32_t, int32_t> Origin(Window of)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, of, &attributes) == 0)
            return {-1, -1};
        return {attributes.x, attributes.y};
    }
    // The window's point on the screen.
    std::pair<int32_t, int32_t> OnScreen(Window of, int32_t x, int32_t y)
    {
        int screenX = 0, screenY = 0;
        Window child = 0;
        XTranslateCoordinates(display, of, DefaultRootWindow(display), x, y, &screenX, &screenY, &child);
        return {screenX, screenY};
    }
    // A pixel of a window as 0xRRGGBB.
    uint32_t Pixel(Window of, int32_t x, int32_t y)
    {
        XImage* image = XGetImage(display, of, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0xFFFFFFFFu;
        const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return pixel;
    }

    Display* display = nullptr;
    Window window = 0;
};

// Whether every channel of the pixel lies within tolerance of the colour's (the background is
// stored as JPEG and drawn scaled).
inline bool NearColour(uint32_t pixel, uint32_t colour, int tolerance)
{
    for (int shift : {0, 8, 16})
    {
        const int a = int((pixel >> shift) & 0xFF);
        const int b = int((colour >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

// Whether the editor's window shows the skin's background where it is known: the dark slot of
// the preset field, the header's gradient and the panel background (the skin laid out at
// width / 2048 with its top left corner at the origin).
inline bool ShowsTheSkin(HostWindow& parent, Window editor, int32_t width, std::pair<int32_t, int32_t> origin = {0, 0})
{
    const double scale = width / kDesignWidth;
    const auto x = [scale, origin](double design) { return origin.first + int32_t(design * scale); };
    const auto y = [scale, origin](double design) { return origin.second + int32_t(design * scale); };
    return NearColour(parent.Pixel(editor, x(866), y(24)), 0x0C0D10, 12) &&
           NearColour(parent.Pixel(editor, x(20), y(4)), 0x262A33, 16) &&
           NearColour(parent.Pixel(editor, x(100), y(600)), 0x151E25, 16);
}

// Whether the skin's lowest part shows inside the editor's window: the OUT meter's unlit
// segments, green among the grey panels, along its row (design 340 to 960 at 1022), with the skin
// laid out as for ShowsTheSkin.
inline bool ShowsTheSkinsBottom(HostWindow& parent, Window editor, int32_t width, std::pair<int32_t, int32_t> origin)
{
    const double scale = width / kDesignWidth;
    const int32_t y = origin.second + int32_t(1022 * scale);
    int32_t green = 0;
    for (int32_t x = origin.first + int32_t(340 * scale); x <= origin.first + int32_t(960 * scale); ++x)
    {
        const uint32_t pixel = parent.Pixel(editor, x, y);
        const int32_t r = int32_t(pixel >> 16) & 0xFF, g = int32_t(pixel >> 8) & 0xFF, b = int32_t(pixel) & 0xFF;
        green += g > r + 16 && g > b + 8 ? 1 : 0;
    }
    return green >= 10;
}

// Whether the window's pixel in a margin beside a centred skin continues the skin's edge: it has
// the colour of the skin's edge pixel nearest it (within the scaler's rounding), and is not black.
inline bool ContinuesTheSkinsEdge(HostWindow& parent, Window editor, std::pair<int32_t, int32_t> margin,
                                  std::pair<int32_t, int32_t> edge)
{
    const uint32_t pixel = parent.Pixel(editor, margin.first, margin.second);
    return NearColour(pixel, parent.Pixel(editor, edge.first, edge.second), 6) && !NearColour(pixel, 0x000000, 8);
}

// XTest on the host's connection: knob 1 of the editor (its element placed at (242, 338) of the
// background, its face 164 x 156 there, laid out at width / 2048) pressed at its centre, dragged
// 60 pixels up in six steps and released; settle runs after each step (the host's GUI time).
inline void DragKnobOneUp(HostWindow& parent, Window editor, int32_t width, const std::function<void()>& settle)
{
    const double scale = width / kDesignWidth;
    const auto knob = parent.OnScreen(editor, int32_t((242 + 82) * scale), int32_t((338 + 78) * scale));
    Display* display = parent.display;
    XTestFakeMotionEvent(display, -1, knob.first, knob.second, CurrentTime);
    XSync(display, False);
    settle();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    settle();
    for (int step = 1; step <= 6; ++step)
    {
        XTestFakeMotionEvent(display, -1, knob.first, knob.second - 10 * step, CurrentTime);
        XSync(display, False);
        settle();
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    settle();
}

// XTest on the host's connection: a left click on the skin's bypass switch (its element placed at
// (1787, 392) of the background, laid out at width / 2048); settle runs after the press and after
// the release.
inline void ClickBypassSwitch(HostWindow& parent, Window editor, int32_t width, const std::function<void()>& settle)
{
    const double scale = width / kDesignWidth;
    const auto at = parent.OnScreen(editor, int32_t((1787 + 30) * scale), int32_t((392 + 30) * scale));
    XTestFakeMotionEvent(parent.display, -1, at.first, at.second, CurrentTime);
    XTestFakeButtonEvent(parent.display, 1, True, CurrentTime);
    XSync(parent.display, False);
    settle();
    XTestFakeButtonEvent(parent.display, 1, False, CurrentTime);
    XSync(parent.display, False);
    settle();
}

// The top-level windows of the screen.
inline std::vector<Window> TopLevelWindows(Display* display)
{
    Window rootWindow = 0, parentWindow = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &rootWindow, &parentWindow, &list, &count) != 0)
        windows.assign(list, list + count);
    if (list != nullptr)
        XFree(list);
    return windows;
}

// The first window for which matches holds, looked for from top down four levels, each level
// before the next; 0 when there is none.
template <typename Matches>
inline Window FirstWindowBelow(Display* display, Window top, Matches matches)
{
    std::vector<Window> level{top};
    for (int depth = 0; depth < 4 && !level.empty(); ++depth)
    {
        std::vector<Window> next;
        for (Window window : level)
        {
            if (matches(window))
                return window;
            Window rootWindow = 0, parentWindow = 0;
            Window* list = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, window, &rootWindow, &parentWindow, &list, &count) != 0)
                next.insert(next.end(), list, list + count);
            if (list != nullptr)
                XFree(list);
        }
        level = std::move(next);
    }
    return 0;
}

// The client window of a top-level window: under a window manager the window inside the
// manager's frame that the manager marked as its client (WM_STATE), else the window itself.
inline Window ClientWindow(Display* display, Window top)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    if (wmState == None)
        return top;
    const Window client = FirstWindowBelow(display, top, [&](Window window) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool marked = XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                               &items, &after, &data) == Success &&
                            type != None;
        if (data != nullptr)
            XFree(data);
        return marked;
    });
    return client != 0 ? client : top;
}

// Whether a window carries any property. A client sets its hints before it maps; a window
// manager's frame carries none.
inline bool HasProperties(Display* display, Window window)
{
    int count = 0;
    Atom* list = XListProperties(display, window, &count);
    if (list != nullptr)
        XFree(list);
    return count > 0;
}

// The client inside a window manager's frame that the manager has not marked yet (it maps the
// frame first and sets WM_STATE after): the first window below the frame that carries
// properties; 0 when there is none.
inline Window UnmarkedClient(Display* display, Window frame)
{
    return FirstWindowBelow(display, frame,
                            [&](Window window) { return window != frame && HasProperties(display, window); });
}

// The client window of the one viewable top-level window that was not there before; 0 while
// there is none (or while a window manager's frame shows its client not yet).
inline Window NewTopLevel(Display* display, const std::vector<Window>& before)
{
    for (Window window : TopLevelWindows(display))
    {
        XWindowAttributes attributes{};
        if (std::find(before.begin(), before.end(), window) == before.end() &&
            XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable)
        {
            Window client = ClientWindow(display, window);
            // A frame whose client the manager has not marked yet is not taken for the client.
            if (client == window && attributes.override_redirect == False && !HasProperties(display, window))
                client = UnmarkedClient(display, window);
            if (client == 0)
                return 0;
            if (client != window &&
                (XGetWindowAttributes(display, client, &attributes) == 0 || attributes.map_state != IsViewable))
                return 0;
            return client;
        }
    }
    return 0;
}

// The middles of a menu's entries from the top, as its window shows them: the bands of rows whose
// pictures (in the left eighth of the menu, where every entry of the settings menu has one) stand
// out from the menu's ground, the colour of its lower left corner inside the border.
inline std::vector<int32_t> MenuEntryMiddles(Display* display, Window menu)
{
    XWindowAttributes attributes{};
    std::vector<int32_t> middles;
    if (XGetWindowAttributes(display, menu, &attributes) == 0 || attributes.width < 16 || attributes.height < 8)
        return middles;
    const int32_t columns = attributes.width / 8;
    XImage* image = XGetImage(display, menu, 0, 0, unsigned(columns), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return middles;
    const uint32_t ground = uint32_t(XGetPixel(image, 3, attributes.height - 4)) & 0xFFFFFFu;
    int32_t bandStart = -1;
    for (int32_t y = 2; y <= attributes.height - 2; ++y)
    {
        bool ink = false;
        for (int32_t x = 3; x < columns && !ink && y < attributes.height - 2; ++x)
            ink = !NearColour(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu, ground, 60);
        if (ink && bandStart < 0)
            bandStart = y;
        else if (!ink && bandStart >= 0)
        {
            // A separator's line is a few rows thin; an entry's picture is taller.
            if (y - bandStart >= 5)
                middles.push_back((bandStart + y - 1) / 2);
            bandStart = -1;
        }
    }
    XDestroyImage(image);
    return middles;
}

// The middles of a menu's entries once at least `count` of them show: a slow build (a sanitizer's)
// may paint the rows some time after the menu is mapped. Up to ten seconds; answers what showed.
inline std::vector<int32_t> WaitForMenuEntryMiddles(Display* display, Window menu, size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<int32_t> middles = MenuEntryMiddles(display, menu);
    while (middles.size() < count && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        middles = MenuEntryMiddles(display, menu);
    }
    return middles;
}

// The thread of a user on an X connection of its own (the host's GUI call runs the editor's menus
// and boxes until they are answered, so the user acts from another thread). A user starts its run
// at the end of its constructor, once the members the run writes exist, and joins it in its
// destructor, before those members go; done is set when the run has ended.
class UserThread
{
public:
    UserThread() = default;
    UserThread(const UserThread&) = delete;
    UserThread& operator=(const UserThread&) = delete;

    void Join()
    {
        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> done{false};

protected:
    ~UserThread() = default;
    void Start(std::function<void()> run)
    {
        thread = std::thread([this, run = std::move(run)] {
            run();
            done = true;
        });
    }

private:
    std::thread thread;
};

// The size steps of the shipped editor's settings menu in percent, in the order of their entries.
inline constexpr int32_t kSettingsMenuSizePercents[] = {50, 75, 100, 150, 200};
static_assert(std::size(kSettingsMenuSizePercents) == size_t(settings_menu::kSizeCount));

// The row (0 the first; separators are not rows) of the entry of the shipped editor's settings
// menu that answers the user value (settings_menu::k...): the product's descriptor adds no entries
// of its own, so the size steps come first, then "Copy settings", "Paste settings" and "Save
// screenshot". -1 for any other value.
constexpr int32_t SettingsMenuRow(int32_t value)
{
    namespace sm = settings_menu;
    if (value >= sm::kSizeFirst && value < sm::kSizeFirst + sm::kSizeCount)
        return value - sm::kSizeFirst;
    switch (value)
    {
    case sm::kCopySettings:
        return sm::kSizeCount;
    case sm::kPasteSettings:
        return sm::kSizeCount + 1;
    case sm::kScreenshot:
        return sm::kSizeCount + 2;
    default:
        return -1;
    }
}

// The row of the settings menu's size step of the percent; -1 when no step has it.
constexpr int32_t SettingsMenuSizeRow(int32_t percent)
{
    for (int32_t i = 0; i < settings_menu::kSizeCount; ++i)
        if (kSettingsMenuSizePercents[i] == percent)
            return SettingsMenuRow(settings_menu::kSizeFirst + i);
    return -1;
}

// A user who right-clicks at the screen point, waits for the settings menu to open and clicks an
// entry (its row, SettingsMenuRow), by default its top one, found by its picture.
class SettingsMenuUser : public UserThread
{
public:
    SettingsMenuUser(std::pair<int32_t, int32_t> at, std::vector<Window> before, int32_t entry = 0) : entry(entry)
    {
        Start([this, at, before = std::move(before)] { Run(at, before); });
    }
    ~SettingsMenuUser() { Join(); }

    std::atomic<bool> menuShown{false};
    std::atomic<bool> entryClicked{false};
    // The menu's size as it showed (read after Join).
    std::pair<int32_t, int32_t> menuSize{0, 0};

private:
    void Run(std::pair<int32_t, int32_t> at, const std::vector<Window>& before)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        XTestFakeMotionEvent(display, -1, at.first, at.second, CurrentTime);
        XTestFakeButtonEvent(display, 3, True, CurrentTime);
        XTestFakeButtonEvent(display, 3, False, CurrentTime);
        XSync(display, False);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        Window menu = 0;
        while ((menu = NewTopLevel(display, before)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (menu != 0)
        {
            menuShown = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, menu, &attributes);
            menuSize = {attributes.width, attributes.height};
            // Off the menu first, so that no entry is lit while the entries are looked for.
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(display, menu, DefaultRootWindow(display), attributes.width + 40,
                                  attributes.height / 2, &x, &y, &child);
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const std::vector<int32_t> middles = WaitForMenuEntryMiddles(display, menu, size_t(entry) + 1);
            const int32_t middle = size_t(entry) < middles.size() ? middles[size_t(entry)] : attributes.height / 32;
            XTranslateCoordinates(display, menu, DefaultRootWindow(display), attributes.width / 2, middle, &x, &y,
                                  &child);
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            entryClicked = true;
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XSync(display, False);
            // A click that missed the entry leaves the menu's modal loop running on the host's
            // thread: Escape closes it, so the test fails on its checks instead of waiting forever.
            // Only the root's list of windows is read here (a closing menu's own window may be
            // gone by the time a request names it, and Xlib's default handler ends the process).
            const auto shown = [&] {
                const std::vector<Window> windows = TopLevelWindows(display);
                return std::find(windows.begin(), windows.end(), menu) != windows.end();
            };
            const auto closing = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (shown() && std::chrono::steady_clock::now() < closing)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (shown())
            {
                entryClicked = false;
                const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
                XTestFakeKeyEvent(display, escape, True, CurrentTime);
                XTestFakeKeyEvent(display, escape, False, CurrentTime);
                XSync(display, False);
            }
        }
        XCloseDisplay(display);
    }

    int32_t entry = 0;
};

// Under a data root of the tests the system's font folder is the root's: it gets the system's
// fonts, which the skin's texts use.
inline void ProvideSystemFonts()
{
    const char* root = std::getenv("CORVALE_DATA_ROOT");
    if (root == nullptr || root[0] == '\0')
        return;
    const std::filesystem::path fonts = std::filesystem::path(root) / "usr/share/fonts";
    std::error_code ignored;
    if (std::filesystem::exists(fonts, ignored))
        return;
    std::filesystem::create_directories(fonts.parent_path(), ignored);
    std::filesystem::create_directory_symlink("/usr/share/fonts", fonts, ignored);
}

// Forgets the editor's stored window size in the tests' data root, so that the next editor opens at
// its first size again.
inline void ForgetEditorSize()
{
    const char* root = std::getenv("CORVALE_DATA_ROOT");
    if (root == nullptr || root[0] == '\0')
        return;
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(root) / "home/.config/Quenfold/Window_Corvale.winstate", ignored);
}

// Forgets the editor's stored size when it goes out of scope.
struct EditorSizeForgetter
{
    EditorSizeForgetter() = default;
    EditorSizeForgetter(const EditorSizeForgetter&) = delete;
    EditorSizeForgetter& operator=(const EditorSizeForgetter&) = delete;
    ~EditorSizeForgetter() { ForgetEditorSize(); }
};

// Keeps Mesa's driver (loaded for the editor's OpenGL windows) in the process for good, as a host
// that draws with OpenGL itself does: unloaded when the editor's connection closes, the driver
// leaves blocks of its own that LeakSanitizer reports at exit.
inline void KeepGLDriverLoaded()
{
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "_dri.so") != nullptr)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace corvale::test

// Where the popups and dialogs of the shipped VST2 object's editor open, with and without a window
// manager (./test.sh runs these tests once on the shared private X server, which has none, and
// once on a server of their own under openbox, CORVALE_WINDOW_MANAGER=openbox): each is opened 20
// times by a user's XTest input at a pointer that moves a little every time, and every time it
// opens at the pointer (the presets window under its box), shows one title (a menu no frame, a
// dialog its own caption bar and none of the manager's) and is transient for the window it
// belongs to (the host's, or the presets window for the dialogs opened there). Built alone:
// Xlib's macros.

#include "hosts/PopupUser.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace vst2_popup_placement_test
{

using test::kWindowDeadline;
using test::Shown;
using test::User;

constexpr int32_t kTimes = 20;
// How far a window may lie from where it belongs: the pointer exactly, give or take rounding; the
// presets window's box a few pixels inside the skin's element for it.
constexpr int32_t kTolerance = 2;
constexpr int32_t kBoxTolerance = 4;
// The editor takes no press for 100 ms after one of its popups closed (the press that closed it
// would otherwise reach the control under it).
constexpr int kAfterClosing = 150;
// The most a window manager's frame may add around a dialog that asked for no decoration: its
// border, never a title bar.
constexpr int32_t kMostFrame = 8;

// Whether the tests run under a window manager, as ./test.sh says.
bool UnderWindowManager()
{
    const char* manager = std::getenv("CORVALE_WINDOW_MANAGER");
    return manager != nullptr && manager[0] != '\0';
}

// Whether a window manager runs on the display (_NET_SUPPORTING_WM_CHECK names a window that
// exists), waited for up to the deadline when one is expected.
bool WindowManagerRuns(Display* display, bool expected)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
    for (;;)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &items, &after, &data) == Success &&
            data != nullptr && items == 1)
        {
            XWindowAttributes attributes{};
            found = XGetWindowAttributes(display, *reinterpret_cast<Window*>(data), &attributes) != 0;
        }
        if (data != nullptr)
            XFree(data);
        if (found || !expected || std::chrono::steady_clock::now() >= deadline)
            return found;
        User::Pause(50);
    }
}

// What a window shows a user of its title and frame, and whom it belongs to.
struct Presentation
{
    Window transientFor = 0;
    bool overrideRedirect = false;
    bool topLevel = false; // a child of the root itself: no manager's frame around it
    int32_t frameExtraHeight = 0; // how much taller the root's child that holds it is
    bool undecorated = false; // _MOTIF_WM_HINTS asks for no decoration
};

Presentation Present(Display* display, Window window)
{
    Presentation shown;
    XGetTransientForHint(display, window, &shown.transientFor);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return shown;
    shown.overrideRedirect = attributes.override_redirect != 0;
    Window current = window;
    for (int depth = 0; depth < 8; ++depth)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, current, &root, &parent, &children, &count) == 0)
            break;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            break;
        current = parent;
    }
    shown.topLevel = current == window;
    XWindowAttributes outer{};
    if (XGetWindowAttributes(display, current, &outer) != 0)
        shown.frameExtraHeight = outer.height + 2 * outer.border_width - attributes.height;
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, motif, 0, 5, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr && format == 32 && items >= 3)
    {
        const long* hints = reinterpret_cast<const long*>(data);
        shown.undecorated = (hints[0] & 2) != 0 && hints[2] == 0;
    }
    if (data != nullptr)
        XFree(data);
    return shown;
}

// How one popup is opened, where it belongs and how it is closed.
struct PopupCase
{
    const char* name;
    // A menu: override-redirect, no frame. Otherwise a dialog with its own caption bar.
    bool menu;
};

class Vst2PopupPlacementTest : public test::Vst2EditorSession, public ::testing::WithParamInterface<PopupCase>
{
protected:
    // Where a window of the size opens at the point: there, moved back by what would pass the
    // screen's right and bottom edges.
    static std::pair<int32_t, int32_t> KeptOnScreen(Display* display, std::pair<int32_t, int32_t> point,
                                                    const Shown& shown)
    {
        const int32_t right = DisplayWidth(display, DefaultScreen(display));
        const int32_t bottom = DisplayHeight(display, DefaultScreen(display));
        return {std::max(0, std::min(point.first, right - shown.width)),
                std::max(0, std::min(point.second, bottom - shown.height))};
    }

    // Opens the settings menu at the point and chooses its entry (0 the first); answers the point
    // clicked, {-1, -1} when no menu or no such entry showed.
    static std::pair<int32_t, int32_t> ChooseSettingsRow(User& user, std::pair<int32_t, int32_t> at, int32_t row)
    {
        const auto before = test::TopLevelWindows(user.display);
        user.MoveTo(at);
        user.Click(3);
        const Shown menu = user.WaitForNew(before);
        if (menu.window == 0)
            return {-1, -1};
        const std::pair<int32_t, int32_t> entry = user.MenuEntry(menu, row);
        if (entry.first < 0)
            return entry;
        user.MoveTo(entry);
        user.Click(1);
        user.WaitUntilGone(menu.window);
        return entry;
    }
};

TEST_P(Vst2PopupPlacementTest, OpensAtThePointerEveryTimeWithOneTitleAsATransientOfItsWindow)
{
    const PopupCase& popup = GetParam();
    const std::string name = popup.name;
    const bool managed = UnderWindowManager();
    const auto knob = At(242 + 82, 338 + 78);
    const auto selector = At(812 + 103, 149 + 38);
    const auto presetName = At(880 + 128, 8 + 20);
    const auto presetBox = At(880, 8 + 40);
    const auto background = At(100, 600);
    host.sizeWindowAnswer = 1;
    int32_t refocused = 0;
    Play([&](User& user) {
        user.settle = 25;
        const std::vector<Window> atStart = test::TopLevelWindows(user.display);
        struct CloseOnFailure
        {
            User& user;
            const std::vector<Window>& before;
            ~CloseOnFailure()
            {
                if (::testing::Test::HasFailure())
                    user.CloseNewWindows(before);
            }
        } closeOnFailure{user, atStart};
        ASSERT_EQ(WindowManagerRuns(user.display, managed), managed)
            << (managed ? "no window manager runs on the display" : "a window manager runs on the display");
        // No clipboard: "Paste settings" answers with a message.
        XSetSelectionOwner(user.display, XInternAtom(user.display, "CLIPBOARD", False), None, CurrentTime);
        for (int32_t time = 0; time < kTimes; ++time)
        {
            SCOPED_TRACE(testing::Message() << "time " << time + 1);
            // A little elsewhere every time, so that a window left at an earlier place shows.
            const int32_t dx = (time % 5) * 6 - 12;
            const int32_t dy = (time / 5) * 4 - 6;
            const auto moved = [&](std::pair<int32_t, int32_t> point) {
                return std::pair<int32_t, int32_t>{point.first + dx, point.second + dy};
            };
            auto before = test::TopLevelWindows(user.display);
            std::pair<int32_t, int32_t> pointer = moved(knob);
            Window owner = parent.window;
            Shown presets;
            if (name == "value entry" || name == "knob menu")
            {
                user.MoveTo(pointer);
                user.Click(name == "knob menu" ? 3 : 1);
                if (name == "value entry")
                    user.Click(1);
            }
            else if (name == "settings menu")
            {
                pointer = moved(background);
                user.MoveTo(pointer);
                user.Click(3);
            }
            else if (name == "help box")
            {
                user.MoveTo(moved(selector));
                user.Click(3);
                const Shown menu = user.WaitForNew(before);
                ASSERT_NE(menu.window, Window(0)) << "no help menu opened";
                pointer = {menu.x + menu.width / 2, menu.y + menu.height / 2};
                user.MoveTo(pointer);
                before.push_back(menu.window);
                user.Click(1);
                ASSERT_TRUE(user.WaitUntilGone(menu.window));
            }
            else if (name == "presets window" || name == "create preset")
            {
                pointer = moved(presetName);
                user.MoveTo(pointer);
                user.Click(1);
                if (name == "create preset")
                {
                    presets = user.WaitForNew(before);
                    ASSERT_NE(presets.window, Window(0)) << "no presets window opened";
                    before = test::TopLevelWindows(user.display);
                    // The presets list's "New", the second of the four buttons under it (the
                    // list fills the window's right half, the buttons its last row above the
                    // window's "Close").
                    pointer = {presets.x + int32_t(presets.width * 0.678), presets.y + int32_t(presets.height * 0.871)};
                    user.MoveTo(pointer);
                    user.Click(1);
                    owner = presets.window;
                }
            }
            else
            {
                // "Paste settings" (the sixth entry) with no clipboard, or "Save screenshot".
                pointer = ChooseSettingsRow(user, moved(background), name == "message box" ? 5 : 6);
                ASSERT_GE(pointer.first, 0) << "no settings menu opened";
            }
            const Shown shown = user.WaitForNew(before);
            ASSERT_NE(shown.window, Window(0)) << "nothing opened";
            const bool underBox = name == "presets window";
            const auto expected = underBox ? presetBox : KeptOnScreen(user.display, pointer, shown);
            const int32_t tolerance = underBox ? kBoxTolerance : kTolerance;
            EXPECT_NEAR(shown.x, expected.first, tolerance) << "opened at " << shown.x << ", " << shown.y;
            EXPECT_NEAR(shown.y, expected.second, tolerance) << "opened at " << shown.x << ", " << shown.y;
            const Presentation presentation = Present(user.display, shown.window);
            EXPECT_EQ(presentation.transientFor, owner);
            if (popup.menu)
            {
                EXPECT_TRUE(presentation.overrideRedirect);
                EXPECT_TRUE(presentation.topLevel) << "a menu in a window manager's frame";
            }
            else
            {
                EXPECT_FALSE(presentation.overrideRedirect);
                EXPECT_TRUE(presentation.undecorated) << "a dialog with its own caption bar asks for the manager's";
                EXPECT_LE(presentation.frameExtraHeight, kMostFrame) << "the window manager added a title bar";
            }
            // Closed again: the presets window as a second click on its box does, the rest with
            // Escape.
            if (name == "presets window")
            {
                // Away from where the next opening clicks: two clicks at one place are a double
                // click.
                user.MoveTo({presetName.first + 40, presetName.second});
                user.Click(1);
            }
            else
            {
                user.Key(XK_Escape);
                // The focus is not what this test checks (the popup loader test does): where a
                // window manager's late focus change for the opening click left the keys to the
                // host, a menu is closed by a click far from it, a dialog gets a click on its
                // caption bar and Escape again.
                if (!user.WaitUntilGone(shown.window, std::chrono::seconds(5)))
                {
                    ++refocused;
                    if (popup.menu)
                    {
                        user.MoveTo({DisplayWidth(user.display, DefaultScreen(user.display)) - 1,
                                     DisplayHeight(user.display, DefaultScreen(user.display)) - 1});
                        user.Click(1);
                    }
                    else
                    {
                        user.MoveTo({shown.x + 4, shown.y + 4});
                        user.Click(1);
                        user.Key(XK_Escape);
                    }
                }
            }
            ASSERT_TRUE(user.WaitUntilGone(shown.window));
            User::Pause(kAfterClosing);
            if (presets.window != 0)
            {
                user.Key(XK_Escape);
                ASSERT_TRUE(user.WaitUntilGone(presets.window));
                User::Pause(kAfterClosing);
            }
            if (HasFailure())
                return;
        }
    });
    RecordProperty("OpenedWithoutKeys", refocused);
    if (refocused > 0)
        std::printf("%d of %d openings left the keys to the host\n", refocused, kTimes);
}

INSTANTIATE_TEST_SUITE_P(Popups, Vst2PopupPlacementTest,
                         ::testing::Values(PopupCase{"value entry", true}, PopupCase{"knob menu", true},
                                           PopupCase{"settings menu", true}, PopupCase{"help box", false},
                                           PopupCase{"presets window", false}, PopupCase{"create preset", false},
                                           PopupCase{"message box", false}, PopupCase{"file window", false}),
                         [](const ::testing::TestParamInfo<PopupCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

class Vst2PopupScaleTest : public test::Vst2EditorSession
{
protected:
    // The size of each window the editor opens, opened once and closed again: the value entry,
    // the settings menu, the presets window and the file window.
    std::vector<std::pair<int32_t, int32_t>> MeasureWindows()
    {
        std::vector<std::pair<int32_t, int32_t>> sizes;
        const auto knob = At(242 + 82, 338 + 78);
        const auto presetName = At(880 + 128, 8 + 20);
        const auto background = At(100, 600);
        Play([&](User& user) {
            user.settle = 25;
            for (int32_t which = 0; which < 4; ++which)
            {
                auto before = test::TopLevelWindows(user.display);
                if (which == 0)
                {
                    user.MoveTo(knob);
                    user.Click(1);
                    user.Click(1);
                }
                else if (which == 1)
                {
                    user.MoveTo(background);
                    user.Click(3);
                }
                else if (which == 2)
                {
                    user.MoveTo(presetName);
                    user.Click(1);
                }
                else
                {
                    user.MoveTo(background);
                    user.Click(3);
                    const Shown menu = user.WaitForNew(before);
                    ASSERT_NE(menu.window, Window(0));
                    // "Save screenshot", the seventh entry.
                    const std::pair<int32_t, int32_t> entry = user.MenuEntry(menu, 6);
                    ASSERT_GE(entry.first, 0) << "no \"Save screenshot\" entry";
                    user.MoveTo(entry);
                    user.Click(1);
                    ASSERT_TRUE(user.WaitUntilGone(menu.window));
                }
                const Shown shown = user.WaitForNew(before);
                ASSERT_NE(shown.window, Window(0)) << "window " << which << " did not open";
                sizes.push_back({shown.width, shown.height});
                user.Key(XK_Escape);
                ASSERT_TRUE(user.WaitUntilGone(shown.window));
                User::Pause(kAfterClosing);
            }
        });
        return sizes;
    }
};

// The windows the editor opens follow its size step: over an editor at 150 % and 200 % (fitted to
// the screen) they draw at the editor's scale over its 100 %, in quarter steps, as a user who
// chose a larger editor to read it better expects; before, they stayed at their 100 % size.
TEST_F(Vst2PopupScaleTest, TheWindowsTheEditorOpensFollowItsSizeStep)
{
    host.sizeWindowAnswer = 1;
    const int32_t baseWidth = width;
    const std::vector<std::pair<int32_t, int32_t>> base = MeasureWindows();
    ASSERT_EQ(base.size(), 4u);
    // 150 % and 200 %, the settings menu's third and fourth entries.
    for (const int32_t row : {2, 3})
    {
        ASSERT_TRUE(ChooseSize(row));
        const double zoom = std::max(1.0, std::round(double(width) / baseWidth * 4.0) / 4.0);
        SCOPED_TRACE(testing::Message() << "editor " << width << " x " << height << ", zoom " << zoom);
        EXPECT_GE(zoom, 1.5);
        const std::vector<std::pair<int32_t, int32_t>> scaled = MeasureWindows();
        ASSERT_EQ(scaled.size(), base.size());
        for (size_t i = 0; i < base.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "window " << i);
            EXPECT_NEAR(double(scaled[i].first) / base[i].first, zoom, 0.15 * zoom);
            EXPECT_NEAR(double(scaled[i].second) / base[i].second, zoom, 0.15 * zoom);
        }
    }
}

} // namespace vst2_popup_placement_test
} // namespace corvale

// Where the popups and dialogs of the shipped VST2 object's editor open and whether they take the
// keyboard, with and without a window manager (./test.sh runs these tests once on the shared
// private X server, which has none, and once on a server of their own under openbox,
// CORVALE_WINDOW_MANAGER=openbox): each is opened 20 times by a user's XTest input at a pointer
// that moves a little every time, and every time it opens at the pointer (the presets window under
// its box, a message box centred over the editor it answers), shows one title (a menu no frame, a
// dialog its own caption bar and none of the manager's), is transient for the window it belongs
// to (the host's, or the presets window for the dialogs opened there), takes the keys (a menu's
// current row follows the Down arrow, Escape closes) and gives the focus back when it closes. The
// keys test drives every menu, the value entry and the presets window's list from the keyboard.
// Built alone: Xlib's macros.

#include "hosts/PopupUser.h"
#include "support/XWindowRequestErrors.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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
// Longer than a window that has just opened keeps its focus against the host's window.
constexpr int kAfterOpening = 600;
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

// Opens the settings menu at the point and chooses the entry of the user value (settings_menu);
// answers the point clicked, {-1, -1} when no menu or no such entry showed.
std::pair<int32_t, int32_t> ChooseSettingsEntry(User& user, std::pair<int32_t, int32_t> at, int32_t value)
{
    const int32_t row = test::SettingsMenuRow(value);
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
    const auto editorOrigin = parent.OnScreen(editor, 0, 0);
    host.sizeWindowAnswer = 1;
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
            const Window focusBefore = user.Focus();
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
                // "Paste settings" with no clipboard, or "Save screenshot".
                pointer = ChooseSettingsEntry(user, moved(background), name == "message box"
                                                                           ? settings_menu::kPasteSettings
                                                                           : settings_menu::kScreenshot);
                ASSERT_GE(pointer.first, 0) << "no settings menu opened";
            }
            const Shown shown = user.WaitForNew(before);
            ASSERT_NE(shown.window, Window(0)) << "nothing opened";
            // The user types once it shows painted, as a person who sees it.
            EXPECT_TRUE(user.PaintsWithoutInput(shown.window));
            const bool underBox = name == "presets window";
            const bool message = name == "message box" || name == "help box";
            // A message box over the middle of the editor's window.
            const std::pair<int32_t, int32_t> overEditor{editorOrigin.first + (width - 1) / 2 - shown.width / 2,
                                                         editorOrigin.second + (height - 1) / 2 - shown.height / 2};
            const auto expected =
                underBox ? presetBox : KeptOnScreen(user.display, message ? overEditor : pointer, shown);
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
                // The keys reach it as soon as it shows: the value entry takes a typed value
                // (another every time) and Return, a menu's current row moves down with the Down
                // arrow, and Escape closes the others.
                if (name == "value entry")
                {
                    user.Type(std::to_string(10 + time).c_str());
                    user.Key(XK_Return);
                }
                else
                {
                    if (popup.menu)
                    {
                        const int32_t row = user.CurrentRowTop(shown.window);
                        user.Key(XK_Down);
                        EXPECT_GT(user.WaitForCurrentRowToMove(shown.window, row), row)
                            << "the Down arrow did not move the current row";
                    }
                    user.Key(XK_Escape);
                }
            }
            ASSERT_TRUE(user.WaitUntilGone(shown.window))
                << "the keys did not reach it: Escape left it open (the focus on " << std::hex << user.Focus()
                << ", the popup " << shown.window << ")";
            User::Pause(kAfterClosing);
            if (presets.window != 0)
            {
                EXPECT_TRUE(user.WaitForFocus(presets.window)) << "the focus did not go back to the presets window";
                user.Key(XK_Escape);
                ASSERT_TRUE(user.WaitUntilGone(presets.window));
                User::Pause(kAfterClosing);
            }
            EXPECT_TRUE(user.WaitForFocus(focusBefore))
                << "the focus went to " << std::hex << user.Focus() << ", not back to " << focusBefore;
            if (HasFailure())
                return;
        }
    });
    if (name == "value entry" && !HasFailure())
    {
        // Every value typed was applied: the knob shows the last one, after as many changes.
        ASSERT_FALSE(host.automations.empty()) << "no typed value was applied";
        const int32_t index = host.automations.back().index;
        int32_t changes = 0;
        float last = -1.0f;
        for (const auto& automation : host.automations)
            if (automation.index == index && automation.value != last)
            {
                ++changes;
                last = automation.value;
            }
        EXPECT_GE(changes, kTimes);
        char text[64] = {};
        host.Dispatch(platform::vst2::kEffGetParamDisplay, index, 0, text);
        EXPECT_EQ(std::string(text).substr(0, 2), std::to_string(10 + kTimes - 1)) << text;
    }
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
                    const std::pair<int32_t, int32_t> entry =
                        user.MenuEntry(menu, test::SettingsMenuRow(settings_menu::kScreenshot));
                    ASSERT_GE(entry.first, 0) << "no \"Save screenshot\" entry";
                    user.MoveTo(entry);
                    user.Click(1);
                    ASSERT_TRUE(user.WaitUntilGone(menu.window));
                }
                const Shown shown = user.WaitForNew(before);
                ASSERT_NE(shown.window, Window(0)) << "window " << which << " did not open";
                sizes.push_back({shown.width, shown.height});
                // Escape once the window shows its paint, as a person presses it: the window
                // takes the keyboard after it is mapped, and a key sent before goes to the editor.
                ASSERT_TRUE(user.PaintsWithoutInput(shown.window)) << "window " << which << " did not paint";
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
    for (const int32_t percent : {150, 200})
    {
        ASSERT_TRUE(ChooseSize(percent));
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

// The presets the keys test makes in the data root ("keysa", "keysb"), removed before and after
// it, so that a later run finds no name taken.
void RemoveKeysTestPresets()
{
    const char* root = std::getenv("CORVALE_DATA_ROOT");
    if (root == nullptr || root[0] == '\0')
        return;
    std::error_code ignored;
    const std::filesystem::path documents = std::filesystem::path(root) / "home/Documents";
    std::vector<std::filesystem::path> made;
    for (auto it = std::filesystem::recursive_directory_iterator(documents, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    {
        const std::filesystem::path& path = it->path();
        if (path.extension() == ".preset" && (path.stem() == "keysa" || path.stem() == "keysb"))
            made.push_back(path);
    }
    for (const std::filesystem::path& path : made)
        std::filesystem::remove(path, ignored);
}

class Vst2PopupKeysTest : public test::Vst2EditorSession
{
protected:
    void SetUp() override
    {
        RemoveKeysTestPresets();
        test::Vst2EditorSession::SetUp();
    }
    void TearDown() override
    {
        test::Vst2EditorSession::TearDown();
        RemoveKeysTestPresets();
    }
    // The shown text of the host parameter.
    std::string ParameterText(int32_t index)
    {
        char text[64] = {};
        host.Dispatch(platform::vst2::kEffGetParamDisplay, index, 0, text);
        return text;
    }
    // Runs one part as the user, its windows closed again should it fail. The host's GUI thread
    // (the test's) reads the host's records between the parts.
    void Part(const char* what, const std::function<void(User&)>& script)
    {
        Play([&](User& user) {
            SCOPED_TRACE(what);
            user.settle = 25;
            const std::vector<Window> atStart = test::TopLevelWindows(user.display);
            // A window manager focuses the host's window for the first click into the editor,
            // the one that opens the first popup; without one the focus stays where it is.
            if (focusBefore == 0)
                focusBefore = UnderWindowManager() ? parent.window : user.Focus();
            script(user);
            if (::testing::Test::HasFailure())
                user.CloseNewWindows(atStart);
        });
    }
    // Opens what the hands open and answers it, painted as a person sees it before typing.
    static Shown Open(User& user, std::pair<int32_t, int32_t> at, int button, int clicks)
    {
        const auto before = test::TopLevelWindows(user.display);
        user.MoveTo(at);
        for (int i = 0; i < clicks; ++i)
            user.Click(button);
        const Shown shown = user.WaitForNew(before);
        EXPECT_NE(shown.window, Window(0)) << "nothing opened";
        if (shown.window != 0)
        {
            EXPECT_TRUE(user.PaintsWithoutInput(shown.window));
        }
        return shown;
    }
    static void ClosedAndFocusBack(User& user, const Shown& shown, Window focus)
    {
        EXPECT_TRUE(user.WaitUntilGone(shown.window)) << "the keys did not close it";
        User::Pause(kAfterClosing);
        EXPECT_TRUE(user.WaitForFocus(focus)) << "the focus went to " << std::hex << user.Focus();
    }
    static void TypeInto(User& user, std::pair<int32_t, int32_t> at, const char* text, Window focus)
    {
        const Shown shown = Open(user, at, 1, 2);
        ASSERT_NE(shown.window, Window(0));
        user.Type(text);
        user.Key(XK_Return);
        ClosedAndFocusBack(user, shown, focus);
    }

    // The window that held the focus when the first part began.
    Window focusBefore = 0;
};

// Every popup the editor opens is used from the keyboard alone, with and without a window
// manager: typed digits and Return apply the value entry; in the knob menu, the Help menu and the
// settings menu the arrows move the current row and Return chooses it; in the presets window the
// arrows move the preset list's current row and Return loads that preset; "Create new preset"
// takes a typed name and Return; Escape closes; every time the focus goes back where it was.
// Before, the settings menu's keys went to its hidden "Close" button (Down did nothing, Return
// closed the menu without a choice), and the knob menu's Down landed on its separator.
TEST_F(Vst2PopupKeysTest, ArrowsMoveTheCurrentRowReturnChoosesItAndEscapeCloses)
{
    host.sizeWindowAnswer = 1;
    const auto knob = At(242 + 82, 338 + 78);
    const auto selector = At(812 + 103, 149 + 38);
    const auto presetName = At(880 + 128, 8 + 20);
    const auto background = At(100, 600);
    // The value entry: "12" and Return apply.
    host.automations.clear();
    Part("value entry", [&](User& user) { TypeInto(user, knob, "12", focusBefore); });
    ASSERT_FALSE(host.automations.empty()) << "the typed value was not applied";
    const int32_t knobIndex = host.automations.back().index;
    const std::string typed = ParameterText(knobIndex);
    EXPECT_EQ(typed.substr(0, 2), "12") << typed;

    // The knob menu opens with no current row, and Return then chooses nothing; Down goes to
    // "Help", a second Down passes to "Default value", and a third stays there (below lie only a
    // separator and the parameter's name); Return resets the knob.
    Part("knob menu", [&](User& user) {
        const Shown menu = Open(user, knob, 3, 1);
        ASSERT_NE(menu.window, Window(0));
        EXPECT_EQ(user.CurrentRowTop(menu.window), -1) << "the knob menu opened on a row";
        user.Key(XK_Return);
        EXPECT_FALSE(user.WaitUntilGone(menu.window, std::chrono::milliseconds(500)))
            << "Return closed the knob menu with no row current";
        user.Key(XK_Down);
        const int32_t help = user.WaitForCurrentRowToMove(menu.window, -1);
        EXPECT_GE(help, 0) << "Down showed no current row";
        user.Key(XK_Down);
        const int32_t reset = user.WaitForCurrentRowToMove(menu.window, help);
        EXPECT_GT(reset, help);
        user.Key(XK_Down);
        User::Pause(200);
        EXPECT_EQ(user.CurrentRowTop(menu.window), reset) << "the Down arrow left the menu's last entry";
        user.Key(XK_Return);
        ClosedAndFocusBack(user, menu, focusBefore);
    });
    const std::string byDefault = ParameterText(knobIndex);
    EXPECT_NE(byDefault, typed) << "Return in the knob menu did not reset the knob";

    // The one-item Help menu: Down and Return open the help box, Escape closes it.
    Part("Help menu", [&](User& user) {
        const Shown menu = Open(user, selector, 3, 1);
        ASSERT_NE(menu.window, Window(0));
        const std::vector<Window> withMenu = test::TopLevelWindows(user.display);
        user.Key(XK_Down);
        user.Key(XK_Return);
        EXPECT_TRUE(user.WaitUntilGone(menu.window));
        const Shown helpBox = user.WaitForNew(withMenu);
        ASSERT_NE(helpBox.window, Window(0)) << "Return in the Help menu opened no help";
        EXPECT_TRUE(user.PaintsWithoutInput(helpBox.window));
        user.Key(XK_Escape);
        ClosedAndFocusBack(user, helpBox, focusBefore);
    });

    // The presets window: two presets made with "Create new preset", a typed name and Return
    // ("keysa" at the knob's default, "keysb" after "12" in the value entry, which opens over the
    // presets window and leaves it in front); in the preset list the arrows move the current row
    // to "keysa" and Return loads it.
    Part("presets window", [&](User& user) {
        const Shown presets = Open(user, presetName, 1, 1);
        ASSERT_NE(presets.window, Window(0));
        // The preset list's "New", the second of the four buttons under it.
        const std::pair<int32_t, int32_t> newPreset{presets.x + int32_t(presets.width * 0.678),
                                                    presets.y + int32_t(presets.height * 0.871)};
        for (const char* name : {"keysa", "keysb"})
        {
            // A window manager gives the focus to the host's window for the click on the knob,
            // and the value entry gives it back there; without one the presets window keeps it.
            // A window that has just opened takes back for half a second a focus the manager
            // moves to the host's window, as its late handling of the click that opened it: the
            // user's click on the knob comes later, as a person's does.
            if (name[4] == 'b')
            {
                User::Pause(kAfterOpening);
                TypeInto(user, knob, "12", UnderWindowManager() ? parent.window : presets.window);
            }
            const Shown create = Open(user, newPreset, 1, 1);
            ASSERT_NE(create.window, Window(0));
            user.Type(name);
            user.Key(XK_Return);
            ClosedAndFocusBack(user, create, presets.window);
        }
        // A click into the list below its rows gives it the focus and leaves its current row,
        // "keysb" (the preset made last): Up moves to "keysa", Down back, Up again.
        const int32_t listLeft = presets.width / 2;
        user.MoveTo({presets.x + int32_t(presets.width * 0.75), presets.y + int32_t(presets.height * 0.6)});
        user.Click(1);
        User::Pause(200);
        const int32_t keysb = user.CurrentRowTop(presets.window, listLeft);
        user.Key(XK_Up);
        const int32_t keysa = user.WaitForCurrentRowToMove(presets.window, keysb, listLeft);
        EXPECT_LT(keysa, keysb) << "the Up arrow did not move the preset list's current row";
        user.Key(XK_Down);
        EXPECT_EQ(user.WaitForCurrentRowToMove(presets.window, keysa, listLeft), keysb);
        user.Key(XK_Up);
        EXPECT_EQ(user.WaitForCurrentRowToMove(presets.window, keysb, listLeft), keysa);
        user.Key(XK_Return);
        User::Pause(200);
        user.Key(XK_Escape);
        ClosedAndFocusBack(user, presets, focusBefore);
    });
    EXPECT_EQ(ParameterText(knobIndex), byDefault) << "Return in the preset list did not load \"keysa\"";

    // The settings menu opens on the editor's size (100%): Return at once keeps
    // it. Before, its first entry was current, and Return made the editor smaller.
    const size_t sizesBefore = host.sizeRequests.size();
    Part("settings menu, Return at once", [&](User& user) {
        const Shown menu = Open(user, background, 3, 1);
        ASSERT_NE(menu.window, Window(0));
        const int32_t current = user.CurrentRowTop(menu.window);
        const int32_t middle100 = user.MenuEntry(menu, test::SettingsMenuSizeRow(100)).second - menu.y;
        const int32_t middle75 = user.MenuEntry(menu, test::SettingsMenuSizeRow(75)).second - menu.y;
        EXPECT_GE(current, 0) << "the settings menu opened on no row";
        EXPECT_LT(current, middle100) << "the current row lies below 100%";
        EXPECT_GT(current, middle75) << "the current row lies above 100%";
        user.Key(XK_Return);
        ClosedAndFocusBack(user, menu, focusBefore);
    });
    EXPECT_EQ(host.sizeRequests.size(), sizesBefore) << "Return on the settings menu as it opened changed the size";
    EXPECT_NE(parent.ShownChild(width, height), Window(0));

    // Up moves from 100% to 75%, Down back to 100% and on to 150%, Return chooses it.
    const size_t sizesAsked = host.sizeRequests.size();
    Part("settings menu", [&](User& user) {
        const Shown menu = Open(user, background, 3, 1);
        ASSERT_NE(menu.window, Window(0));
        int32_t row = user.CurrentRowTop(menu.window);
        user.Key(XK_Up);
        const int32_t above = user.WaitForCurrentRowToMove(menu.window, row);
        EXPECT_LT(above, row) << "Up";
        row = above;
        for (int i = 0; i < 2; ++i)
        {
            user.Key(XK_Down);
            const int32_t next = user.WaitForCurrentRowToMove(menu.window, row);
            EXPECT_GT(next, row) << "Down " << i + 1;
            row = next;
        }
        user.Key(XK_Return);
        ClosedAndFocusBack(user, menu, focusBefore);
    });
    ASSERT_GT(host.sizeRequests.size(), sizesAsked) << "Return in the settings menu chose no size";
    EXPECT_GT(host.sizeRequests.back().first, width) << "Return chose a size below 150%";
}

// A row the pointer passed is no longer current once the pointer rests where it chooses nothing,
// with and without a window manager: outside the menu, on a separator or on a greyed entry. No
// row is framed then, Return chooses nothing, and the row is current again when the pointer comes
// back to it. In the knob menu from "Default value" (Predelay at 30 ms) outside, onto the
// separator below it and onto the greyed parameter name below that; in the settings menu, whose
// opening frame on the editor's size (100%) stays while the pointer leaves without framing
// another row, from 150% outside and onto the greyed "WWW". Before, Return chose the row the
// pointer had left (outside the menu, and still on a separator or a greyed entry): Predelay jumped
// to 80 ms, and the editor grew to 150%.
TEST_F(Vst2PopupKeysTest, ARowThePointerLeftIsNoLongerCurrentAndReturnThenChoosesNothing)
{
    host.sizeWindowAnswer = 1;
    const auto knob = At(242 + 82, 338 + 78);
    const auto background = At(100, 600);
    // Where the pointer rests after the framed row, in the menu's window (its x, y), or outside
    // it.
    using Place = std::function<std::pair<int32_t, int32_t>(User&, const Shown&)>;
    struct Rest
    {
        const char* where;
        Place place;
    };
    const Place outside = [](User&, const Shown& menu) {
        return std::make_pair(menu.x + menu.width + 40, menu.y + menu.height / 2);
    };
    // The pointer rests there with the row framed: no row stays framed, and Return chooses
    // nothing.
    const auto restAndReturn = [](User& user, const Shown& menu, int32_t framed,
                                  std::pair<int32_t, int32_t> place) {
        user.MoveTo(place);
        EXPECT_EQ(user.WaitForCurrentRowToMove(menu.window, framed), -1) << "the row stayed framed";
        user.Key(XK_Return);
        EXPECT_FALSE(user.WaitUntilGone(menu.window, std::chrono::milliseconds(500)))
            << "Return chose the row the pointer had left";
        EXPECT_EQ(user.CurrentRowTop(menu.window), -1) << "Return framed a row";
    };
    Part("value entry", [&](User& user) { TypeInto(user, knob, "30", focusBefore); });
    ASSERT_FALSE(host.automations.empty()) << "the typed value was not applied";
    const int32_t knobIndex = host.automations.back().index;
    const std::string typed = ParameterText(knobIndex);
    ASSERT_EQ(typed, "30 ms");

    // The middle of "Default value", the second row, and the rows' pitch (the knob menu's rows
    // have no pictures to find them by): the rows the Down arrow makes current, in a menu closed
    // again. Below it lie the separator and the parameter's name, greyed, a row each.
    std::pair<int32_t, int32_t> defaultValue{-1, -1};
    int32_t pitch = 0;
    Part("knob menu, its rows", [&](User& user) {
        const Shown menu = Open(user, knob, 3, 1);
        ASSERT_NE(menu.window, Window(0));
        user.Key(XK_Down);
        const int32_t help = user.WaitForCurrentRowToMove(menu.window, -1);
        user.Key(XK_Down);
        const int32_t reset = user.WaitForCurrentRowToMove(menu.window, help);
        ASSERT_GT(reset, help);
        pitch = reset - help;
        defaultValue = {menu.x + menu.width / 2, menu.y + reset + pitch / 2};
        EXPECT_LT(defaultValue.second + 2 * pitch, menu.y + menu.height) << "the menu has no row for the name";
        user.Key(XK_Escape);
        ClosedAndFocusBack(user, menu, focusBefore);
    });
    ASSERT_GE(defaultValue.first, 0);
    const Rest knobRests[] = {
        {"outside", outside},
        {"on the separator",
         [&](User&, const Shown&) { return std::make_pair(defaultValue.first, defaultValue.second + pitch); }},
        {"on the parameter's name",
         [&](User&, const Shown&) { return std::make_pair(defaultValue.first, defaultValue.second + 2 * pitch); }},
    };
    host.automations.clear();
    for (const Rest& rest : knobRests)
    {
        Part((std::string("knob menu, ") + rest.where).c_str(), [&](User& user) {
            const Shown menu = Open(user, knob, 3, 1);
            ASSERT_NE(menu.window, Window(0));
            user.MoveTo(defaultValue);
            const int32_t framed = user.WaitForCurrentRowToMove(menu.window, -1);
            ASSERT_GE(framed, 0) << "the pointer framed no row";
            restAndReturn(user, menu, framed, rest.place(user, menu));
            user.MoveTo(defaultValue);
            EXPECT_EQ(user.WaitForCurrentRowToMove(menu.window, -1), framed) << "the row the pointer came back to";
            user.Key(XK_Escape);
            ClosedAndFocusBack(user, menu, focusBefore);
        });
        EXPECT_EQ(ParameterText(knobIndex), typed);
        EXPECT_TRUE(host.automations.empty()) << "the host was sent " << host.automations.front().value;
    }
    Part("knob menu, Return over the row", [&](User& user) {
        const Shown menu = Open(user, knob, 3, 1);
        ASSERT_NE(menu.window, Window(0));
        user.MoveTo(defaultValue);
        EXPECT_GE(user.WaitForCurrentRowToMove(menu.window, -1), 0);
        user.Key(XK_Return);
        ClosedAndFocusBack(user, menu, focusBefore);
    });
    EXPECT_EQ(ParameterText(knobIndex), "80 ms") << "the row was not \"Default value\"";

    // "WWW" follows the separator below "Save screenshot": the entry after the size steps and
    // the three settings entries.
    const Rest settingsRests[] = {
        {"outside", outside},
        {"on the greyed \"WWW\"",
         [](User& user, const Shown& menu) {
             return user.MenuEntry(menu, test::SettingsMenuRow(settings_menu::kScreenshot) + 1);
         }},
    };
    const size_t sizes = host.sizeRequests.size();
    for (const Rest& rest : settingsRests)
    {
        Part((std::string("settings menu, ") + rest.where).c_str(), [&](User& user) {
            const Shown menu = Open(user, background, 3, 1);
            ASSERT_NE(menu.window, Window(0));
            const int32_t opening = user.CurrentRowTop(menu.window);
            ASSERT_GE(opening, 0) << "the settings menu opened on no row";
            // The pointer leaves the menu on the way to the entries.
            const auto larger = user.MenuEntry(menu, test::SettingsMenuSizeRow(150));
            ASSERT_GE(larger.first, 0);
            const auto place = rest.place(user, menu);
            ASSERT_GE(place.first, 0);
            User::Pause(200);
            EXPECT_EQ(user.CurrentRowTop(menu.window), opening) << "the opening frame went with the pointer";
            user.MoveTo(larger);
            const int32_t framed = user.WaitForCurrentRowToMove(menu.window, opening);
            EXPECT_GT(framed, opening);
            restAndReturn(user, menu, framed, place);
            user.Key(XK_Escape);
            ClosedAndFocusBack(user, menu, focusBefore);
        });
        EXPECT_EQ(host.sizeRequests.size(), sizes) << "the editor was resized";
        EXPECT_NE(parent.ShownChild(width, height), Window(0));
    }
}

// Whether another client can grab the keyboard now (it lets go at once): nobody of ours holds it.
bool KeyboardIsFree(Display* display)
{
    const bool grabbed = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync,
                                       CurrentTime) == GrabSuccess;
    XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return grabbed;
}

// The outermost window that holds the window below the root (a window manager's frame, or the
// window itself), and its place among the root's children from the bottom (-1: none).
std::pair<Window, int32_t> StackedAt(Display* display, Window window)
{
    Window current = window;
    for (int depth = 0; depth < 8; ++depth)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, current, &root, &parent, &children, &count) == 0)
            return {0, -1};
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            break;
        current = parent;
    }
    const std::vector<Window> stack = test::TopLevelWindows(display);
    const auto found = std::find(stack.begin(), stack.end(), current);
    return {current, found == stack.end() ? -1 : int32_t(found - stack.begin())};
}

class Vst2PopupStackingTest : public test::Vst2EditorSession
{
protected:
    // The user's click on the preset name (the point on the screen, taken on the host's side
    // before the script) opens the presets window; answers it once it has painted and settled, or
    // no window (0) when none opened or it never painted.
    static Shown OpenPresetsWindow(User& user, std::pair<int32_t, int32_t> presetName,
                                   const std::vector<Window>& before)
    {
        user.MoveTo(presetName);
        user.Click(1);
        const Shown presets = user.WaitForNew(before);
        if (presets.window == 0 || !user.PaintsWithoutInput(presets.window))
            return Shown{};
        User::Pause(kAfterOpening);
        return presets;
    }
    // After the host's window went: the editor closed, and opened again in a new window of the
    // host's; answers whether it shows the skin there, painted without any input.
    bool OpenInNewHostWindow()
    {
        host.Dispatch(platform::vst2::kEffEditClose);
        editor = 0;
        parent.window = XCreateSimpleWindow(parent.display, DefaultRootWindow(parent.display), 40, 40, 1200, 800, 0,
                                            0, 0x202020);
        XMapWindow(parent.display, parent.window);
        XSync(parent.display, False);
        if (host.Dispatch(platform::vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent.window)) != 1)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
        while ((editor == 0 || !test::ShowsTheSkin(parent, editor, width)) &&
               std::chrono::steady_clock::now() < deadline)
        {
            Idle();
            if (editor == 0)
                editor = parent.ShownChild(width, height);
        }
        return editor != 0 && test::ShowsTheSkin(parent, editor, width);
    }
};

// A dialog stays over the window it belongs to and over no other program's: a window of another
// program that the user brings up over the open presets window (mapped at its place, clicked into
// and raised, as a program the user goes to is) lies over it and shows there, with and without a
// window manager. Before, every window of the editor asked the manager to keep it above all others
// (_NET_WM_STATE_ABOVE), and the presets window floated over the other program.
TEST_F(Vst2PopupStackingTest, AnotherProgramsWindowRaisedOverADialogStaysOverIt)
{
    const auto presetName = At(880 + 128, 8 + 20);
    Play([&](User& user) {
        user.settle = 25;
        const std::vector<Window> atStart = test::TopLevelWindows(user.display);
        const Shown presets = OpenPresetsWindow(user, presetName, atStart);
        ASSERT_NE(presets.window, Window(0)) << "no presets window opened and painted";

        // The other program's window over the dialog's middle, at the place it asks for.
        constexpr uint32_t kOtherColour = 0x3366CC;
        const int32_t otherX = presets.x + presets.width / 4;
        const int32_t otherY = presets.y + presets.height / 4;
        const Window other = XCreateSimpleWindow(user.display, DefaultRootWindow(user.display), otherX, otherY, 240,
                                                 160, 0, 0, kOtherColour);
        XSizeHints place{};
        place.flags = USPosition | PPosition;
        place.x = otherX;
        place.y = otherY;
        XSetWMNormalHints(user.display, other, &place);
        XStoreName(user.display, other, "Another program");
        XMapRaised(user.display, other);
        XSync(user.display, False);
        struct Closer
        {
            User& user;
            Window other;
            Window presets;
            std::vector<Window> atStart;
            ~Closer()
            {
                XDestroyWindow(user.display, other);
                XSync(user.display, False);
                // The presets window takes the keys again and closes with Escape.
                if (!user.WaitUntilGone(presets, std::chrono::milliseconds(1)))
                {
                    Shown shown{presets};
                    user.Measure(shown);
                    user.MoveTo({shown.x + shown.width / 2, shown.y + 6});
                    user.Click(1);
                    User::Pause(kAfterOpening);
                    user.Key(XK_Escape);
                    user.WaitUntilGone(presets, std::chrono::seconds(5));
                }
                user.CloseNewWindows(atStart);
            }
        } closer{user, other, presets.window, atStart};
        const auto deadline = std::chrono::steady_clock::now() + test::kWindowDeadline;
        XWindowAttributes shown{};
        while ((XGetWindowAttributes(user.display, other, &shown) == 0 || shown.map_state != IsViewable) &&
               std::chrono::steady_clock::now() < deadline)
            User::Pause(10);
        ASSERT_EQ(shown.map_state, IsViewable) << "the other program's window did not show";
        Shown otherShown{other};
        user.Measure(otherShown);
        const std::pair<int32_t, int32_t> inside{otherShown.x + otherShown.width / 2,
                                                 otherShown.y + otherShown.height / 2};
        user.MoveTo(inside);
        user.Click(1);
        XRaiseWindow(user.display, other);
        XSync(user.display, False);
        // Longer than a dialog that has just lost the focus might take it back.
        User::Pause(kAfterOpening);
        ASSERT_FALSE(user.WaitUntilGone(presets.window, std::chrono::milliseconds(1))) << "the presets window closed";
        const auto [presetsTop, presetsLevel] = StackedAt(user.display, presets.window);
        const auto [otherTop, otherLevel] = StackedAt(user.display, other);
        ASSERT_GE(presetsLevel, 0);
        ASSERT_GE(otherLevel, 0);
        EXPECT_GT(otherLevel, presetsLevel) << "the presets window lies over the other program's";
        // Where the two overlap the screen shows the other program.
        XImage* image = XGetImage(user.display, DefaultRootWindow(user.display), inside.first, inside.second, 1, 1,
                                  AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFFu, kOtherColour);
        XDestroyImage(image);
    });
}

// A host that destroys its window with the editor inside, before any effEditClose, takes the open
// presets window of the editor with it, with and without a window manager: the window belongs to
// the editor, whose window the server destroyed with the host's.
TEST_F(Vst2PopupStackingTest, ThePresetsWindowGoesWithTheHostsWindowBeforeTheEditorCloses)
{
    const auto presetName = At(880 + 128, 8 + 20);
    PlayWithHostStep(
        [&](User& user, const std::function<void()>& destroyHostWindow) {
            const std::vector<Window> atStart = test::TopLevelWindows(user.display);
            const Shown presets = OpenPresetsWindow(user, presetName, atStart);
            ASSERT_NE(presets.window, Window(0)) << "no presets window opened and painted";
            destroyHostWindow();
            EXPECT_TRUE(user.WaitUntilGone(presets.window)) << "the presets window outlived the host's window";
            user.CloseNewWindows(atStart);
        },
        [&] {
            XDestroyWindow(parent.display, parent.window);
            XSync(parent.display, False);
            parent.window = 0;
        });
}

// A host that destroys its window with the editor inside from another of its threads, before any
// effEditClose, takes what the editor has open with it: the value entry and the message box of
// "Paste settings" (each in its modal loop inside the host's idle call), the presets window and
// the knob menu. The editor's window went with the host's, and the editor never swaps a frame into
// it or destroys it again: the host's window system exposed the editor just before the destroy,
// so the editor paints a frame after the destroy, before or after it has read the notice, and the
// host's idle calls go on after it. The editor then opens again in a new window of the host's and
// shows its skin there. Before, the editor's window stayed paintable after the notice, and a frame
// painted after the destroy was swapped into the destroyed window (Mesa's software path copied it
// out at the size of a window that is gone, a heap overflow now and then); effEditClose destroyed
// the window once more.
TEST_F(Vst2PopupStackingTest, AHostWindowDestroyedFromAnotherThreadTakesThePopupAndIsNeverPaintedAgain)
{
    for (const char* popup : {"value entry", "presets window", "knob menu", "message box"})
    {
        SCOPED_TRACE(popup);
        const std::string name = popup;
        const auto knob = At(242 + 82, 338 + 78);
        const auto presetName = At(880 + 128, 8 + 20);
        const auto background = At(100, 600);
        const Window editorWindow = editor;
        const Window hostWindow = parent.window;
        test::XWindowRequestErrors errors(parent.display, editorWindow);
        bool destroyed = false;
        Play([&](User& user) {
            user.settle = 25;
            // The editor takes no press for a moment after a popup closed (the last one went
            // with the last host window).
            User::Pause(kAfterClosing);
            const std::vector<Window> atStart = test::TopLevelWindows(user.display);
            Shown shown;
            if (name == "presets window")
                shown = OpenPresetsWindow(user, presetName, atStart);
            else
            {
                if (name == "message box")
                {
                    // No clipboard: "Paste settings" answers with a message.
                    XSetSelectionOwner(user.display, XInternAtom(user.display, "CLIPBOARD", False), None,
                                       CurrentTime);
                    ASSERT_GE(ChooseSettingsEntry(user, background, settings_menu::kPasteSettings).first, 0)
                        << "no settings menu opened";
                }
                else
                {
                    user.MoveTo(knob);
                    for (int click = 0; click < (name == "value entry" ? 2 : 1); ++click)
                        user.Click(name == "knob menu" ? 3 : 1);
                }
                shown = user.WaitForNew(atStart);
                if (shown.window != 0 && !user.PaintsWithoutInput(shown.window))
                    shown = Shown{};
            }
            ASSERT_NE(shown.window, Window(0)) << "nothing opened and painted";
            // The host's other thread (this one, on a connection of its own): the host's window
            // system exposes the editor, and the host destroys its window. The server is held
            // meanwhile, so that whatever the editor asks after the exposure (its next frame)
            // reaches the server after the destroy, however soon it answers.
            XEvent exposure{};
            exposure.xexpose.type = Expose;
            exposure.xexpose.window = editorWindow;
            exposure.xexpose.width = width;
            exposure.xexpose.height = height;
            XGrabServer(user.display);
            XSendEvent(user.display, editorWindow, False, ExposureMask, &exposure);
            XDestroyWindow(user.display, hostWindow);
            XUngrabServer(user.display);
            XSync(user.display, False);
            destroyed = true;
            EXPECT_TRUE(user.WaitUntilGone(shown.window)) << "it outlived the host's window";
            user.CloseNewWindows(atStart);
        });
        // The script failed before the destroy, and said why.
        if (!destroyed)
            return;
        parent.window = 0;
        ASSERT_TRUE(OpenInNewHostWindow()) << "the editor did not show in the host's new window";
        // Each request that named the window once it was gone failed. A frame the editor had on its
        // way when the host destroyed the window may still be swapped into it, as the first of
        // them; once one failed the window is known to be gone.
        const std::vector<test::XWindowRequestErrors::Request> failed = errors.Take();
        for (size_t i = 0; i < failed.size(); ++i)
        {
            EXPECT_FALSE(i > 0 && errors.IsImagePut(failed[i])) << "a frame was swapped into the destroyed window";
            EXPECT_NE(failed[i].major, X_DestroyWindow) << "the closing editor destroyed its window once more";
        }
    }
}

// An open menu holds the keyboard; a host that closes the editor meanwhile (the knob menu lets
// the editor run on) gets it back with the menu: no grab is left behind.
TEST_F(Vst2PopupKeysTest, AnEditorClosedWhileItsKnobMenuIsOpenLeavesTheKeyboardFree)
{
    const auto knob = At(242 + 82, 338 + 78);
    PlayWithHostStep(
        [&](User& user, const std::function<void()>& closeEditor) {
            const auto before = test::TopLevelWindows(user.display);
            user.MoveTo(knob);
            user.Click(3);
            const Shown menu = user.WaitForNew(before);
            ASSERT_NE(menu.window, Window(0));
            // The menu takes the keyboard after it is mapped, before its first paint.
            ASSERT_TRUE(user.PaintsWithoutInput(menu.window));
            EXPECT_FALSE(KeyboardIsFree(user.display)) << "an open menu let another client take the keyboard";
            closeEditor();
            EXPECT_TRUE(user.WaitUntilGone(menu.window));
            EXPECT_TRUE(KeyboardIsFree(user.display)) << "the closed editor left the keyboard grabbed";
        },
        [&] {
            host.Dispatch(platform::vst2::kEffEditClose);
            editor = 0;
        });
}

// A preset name whose file the folder's file system cannot hold (300 letters and ".preset",
// 255 bytes the most) is refused in the "Create new preset" dialog, with and without a window
// manager, over the editor at 200 %: Return keeps the dialog open with its hint, the dialog grown
// for it stays on the screen, and nothing is written; a shorter name then saves. Before, the
// dialog closed, an error box said "File name too long" and the typed name was lost; and at 200 %
// a dialog the hint made 2 pixels wider left the screen on the right.
TEST_F(Vst2PopupKeysTest, ANameTooLongForItsFileKeepsTheDialogOnTheScreenWithItsHint)
{
    host.sizeWindowAnswer = 1;
    ASSERT_TRUE(ChooseSize(200));
    const auto presetName = At(880 + 128, 8 + 20);
    const std::string tooLong(300, 'k');
    const auto presetFiles = [] {
        std::vector<std::string> names;
        const char* root = std::getenv("CORVALE_DATA_ROOT");
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(std::filesystem::path(root) / "home", ignored);
             root != nullptr && it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            if (it->path().extension() == ".preset")
                names.push_back(it->path().stem().string());
        return names;
    };
    const std::vector<std::string> filesBefore = presetFiles();
    Part("a name too long for its file", [&](User& user) {
        const Shown presets = Open(user, presetName, 1, 1);
        ASSERT_NE(presets.window, Window(0));
        const std::pair<int32_t, int32_t> newPreset{presets.x + int32_t(presets.width * 0.678),
                                                    presets.y + int32_t(presets.height * 0.871)};
        Shown create = Open(user, newPreset, 1, 1);
        ASSERT_NE(create.window, Window(0));
        const int32_t screenWidth = DisplayWidth(user.display, DefaultScreen(user.display));
        const int32_t screenHeight = DisplayHeight(user.display, DefaultScreen(user.display));
        user.settle = 2;
        user.Type(tooLong.c_str());
        User::Pause(300);
        const Shown typed = create;
        user.settle = 25;
        user.Key(XK_Return);
        // The hint grows the dialog: it stays mapped, a little taller.
        const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
        do
        {
            User::Pause(20);
            user.Measure(create);
        } while (create.height == typed.height && std::chrono::steady_clock::now() < deadline);
        User::Pause(300);
        user.Measure(create);
        XWindowAttributes attributes{};
        ASSERT_NE(XGetWindowAttributes(user.display, create.window, &attributes), 0) << "the dialog closed";
        EXPECT_EQ(attributes.map_state, IsViewable) << "the dialog closed";
        EXPECT_GT(create.height, typed.height) << "no hint showed";
        EXPECT_GE(create.x, 0);
        EXPECT_GE(create.y, 0);
        EXPECT_LE(create.x + create.width, screenWidth) << "the dialog's right border left the screen";
        EXPECT_LE(create.y + create.height, screenHeight);
        EXPECT_EQ(presetFiles(), filesBefore);
        // A name that fits: over the selected text, Return saves it.
        user.Type("keysa");
        user.Key(XK_Return);
        ClosedAndFocusBack(user, create, presets.window);
        user.Key(XK_Escape);
        ClosedAndFocusBack(user, presets, focusBefore);
    });
    std::vector<std::string> made = presetFiles();
    EXPECT_EQ(made.size(), filesBefore.size() + 1);
    EXPECT_NE(std::find(made.begin(), made.end(), "keysa"), made.end());
}

} // namespace vst2_popup_placement_test
} // namespace corvale

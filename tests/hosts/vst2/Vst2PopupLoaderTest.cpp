// The popups and dialogs of the shipped VST2 object's editor as a Linux host shows them: the
// host's GUI thread (the test's) gives the editor idle time, inside which a popup runs its modal
// loop, while a user on a connection and thread of its own clicks and types with XTest and reads
// the popups back from the X server. Built alone: Xlib's macros.

#include "hosts/PopupUser.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvale
{
namespace vst2_popup_loader_test
{

namespace vst2 = platform::vst2;
using test::HostWindow;
using test::kWindowDeadline;
using test::Shown;
using test::User;
using test::Vst2TestHost;

constexpr const char* kProductPath = test::kVst2ObjectPath;

// The shipped object loaded, opened, started and its editor shown in the host's window.
class Vst2PopupLoaderTest : public test::Vst2EditorSession
{
protected:
    // A hidden popup swallows the presses of the next 100 ms (the press that closed it reaches
    // nothing below), counted from the hide, which comes after the unmap the user saw: waits
    // until the host's idle calls (counted by the play's watch) that ran when it was gone have
    // returned (the hide is done), then for the interval to pass.
    static void WaitOutTheHide(const std::atomic<int>& idles)
    {
        const int idlesWhenGone = idles;
        while (idles < idlesWhenGone + 2)
            User::Pause(5);
        User::Pause(150);
    }
    // The lit letter of A and B as the editor shows it: 'A' or 'B' when that letter's button shows
    // the lit letter's cyan and the other's none, '?' otherwise.
    char LitLetter(User& user)
    {
        const std::vector<uint32_t> pixels = user.Pixels(editor);
        const double scale = width / test::kDesignWidth;
        // The share of the letter's button that shows the cyan.
        const auto lit = [&](int32_t left) {
            int32_t cyan = 0, all = 0;
            for (int32_t y = int32_t(3 * scale); y < int32_t(48 * scale); ++y)
                for (int32_t x = int32_t(left * scale); x < int32_t((left + 45) * scale); ++x)
                {
                    const uint32_t pixel = pixels.at(size_t(y) * size_t(width) + size_t(x));
                    const int32_t red = int32_t(pixel >> 16 & 0xFF), green = int32_t(pixel >> 8 & 0xFF),
                                  blue = int32_t(pixel & 0xFF);
                    cyan += red < 110 && green > 150 && blue > 180 ? 1 : 0;
                    ++all;
                }
            return double(cyan) / double(all);
        };
        const double a = lit(266), b = lit(326);
        return a > 0.02 && b < 0.005 ? 'A' : b > 0.02 && a < 0.005 ? 'B' : '?';
    }
};
// How one popup is opened and where it belongs: the user's hands that open it (answering the
// point it should open at or under), the window manager's type it has, and whether it opens at
// that point (a menu) or under it (a window below the control that opened it).
struct PopupCase
{
    const char* name;
    const char* type;
    bool menu;
    bool atPointer;
};

// Every popup of the editor opens painted before any further input, where it belongs on the
// screen, with the hints of a popup or dialog of the host's window and the keyboard focus; once
// it is closed again, the editor's controls have the mouse as before: a click on the preset name
// opens the presets window and reaches no knob.
TEST_F(Vst2PopupLoaderTest, EveryPopupOpensPaintedInPlaceAsAFocusedPopupOfTheHostAndGivesTheMouseBack)
{
    const PopupCase cases[] = {
        {"knob menu", "_NET_WM_WINDOW_TYPE_POPUP_MENU", true, true},
        {"value entry", "_NET_WM_WINDOW_TYPE_POPUP_MENU", true, true},
        {"presets window", "_NET_WM_WINDOW_TYPE_DIALOG", false, false},
        {"file window", "_NET_WM_WINDOW_TYPE_DIALOG", false, false},
    };
    host.sizeWindowAnswer = 1;
    // At the first size (100%), then at 50% and 150%.
    for (const int32_t percent : {100, 50, 150})
    {
        if (percent != 100)
        {
            ASSERT_TRUE(ChooseSize(percent));
        }
        SCOPED_TRACE(testing::Message() << "editor " << width << " x " << height);
        const auto knob = At(242 + 82, 338 + 78);
        const auto presetName = At(880 + 128, 8 + 20);
        const auto presetBoxBottom = At(880 + 128, 8 + 40).second;
        const auto background = At(100, 600);
        for (const PopupCase& popup : cases)
        {
            SCOPED_TRACE(popup.name);
            const std::string name = popup.name;
            std::atomic<bool> closed{false};
            size_t gesturesAtClose = 0;
            std::atomic<int> idles{0};
            Play(
                [&](User& user) {
                    auto before = test::TopLevelWindows(user.display);
                    std::pair<int32_t, int32_t> anchor;
                    if (name == "value entry" || name == "knob menu")
                    {
                        user.MoveTo(knob);
                        user.Click(name == "knob menu" ? 3 : 1);
                        if (name == "value entry")
                            user.Click(1);
                        anchor = knob;
                    }
                    else if (name == "presets window")
                    {
                        user.MoveTo(presetName);
                        user.Click(1);
                        anchor = {presetName.first, presetBoxBottom};
                    }
                    else
                    {
                        user.MoveTo(background);
                        user.Click(3);
                        const Shown menu = user.WaitForNew(before);
                        ASSERT_NE(menu.window, Window(0));
                        User::Pause(200);
                        // "Save screenshot", the eighth entry.
                        user.MoveTo({menu.x + menu.width / 2, menu.y + int32_t(menu.height * 0.39)});
                        user.Click(1);
                        ASSERT_TRUE(user.WaitUntilGone(menu.window));
                        anchor = background;
                    }
                    const Shown shown = user.WaitForNew(before);
                    ASSERT_NE(shown.window, Window(0)) << "nothing opened";
                    EXPECT_TRUE(user.PaintsWithoutInput(shown.window));
                    if (popup.atPointer)
                    {
                        EXPECT_NEAR(shown.x, anchor.first, 2);
                        EXPECT_NEAR(shown.y, anchor.second, 2);
                    }
                    else if (name != "file window")
                    {
                        // Over or under the point, not elsewhere on the screen.
                        EXPECT_LE(shown.x, anchor.first);
                        EXPECT_GE(shown.x + shown.width, anchor.first);
                        EXPECT_NEAR(shown.y, anchor.second, shown.height);
                    }
                    const User::Hints hints = user.ReadHints(shown.window);
                    EXPECT_EQ(hints.transientFor, parent.window);
                    EXPECT_EQ(hints.type, popup.type);
                    EXPECT_EQ(hints.overrideRedirect, popup.menu);
                    EXPECT_TRUE(hints.positionAsked);
                    EXPECT_TRUE(hints.focused);
                    // Closed with the keyboard (the presets window by the box, as a second click).
                    if (name == "presets window")
                    {
                        user.MoveTo(presetName);
                        user.Click(1);
                    }
                    else
                    {
                        user.Key(XK_Escape);
                    }
                    ASSERT_TRUE(user.WaitUntilGone(shown.window));
                    WaitOutTheHide(idles);
                    // The host's idle calls after this note the gestures so far.
                    closed = true;
                    for (const int seen = idles; idles < seen + 2;)
                        User::Pause(5);
                    before = test::TopLevelWindows(user.display);
                    user.MoveTo(presetName);
                    user.Click(1);
                    const Shown presets = user.WaitForNew(before);
                    EXPECT_NE(presets.window, Window(0)) << "the click on the preset name opened nothing";
                    if (presets.window != 0)
                    {
                        user.Click(1);
                        EXPECT_TRUE(user.WaitUntilGone(presets.window));
                        // The next case's first press would fall inside the interval in which
                        // the hidden window swallows presses: under load it hid late.
                        WaitOutTheHide(idles);
                    }
                },
                [&] {
                    if (closed && gesturesAtClose == 0)
                        gesturesAtClose = host.gestures.size() + 1;
                    ++idles;
                });
            EXPECT_EQ(host.gestures.size() + 1, gesturesAtClose) << "a click after the popup reached a knob";
            if (HasFatalFailure())
                return;
        }
    }
}

// A right click on a control with a help text whose own handling leaves the click alone (the
// model selector) opens the one-item "Help" menu at the pointer, and its item opens the help
// box; on a knob, which opens its own context menu at the press, only that menu opens.
TEST_F(Vst2PopupLoaderTest, ARightClickOpensTheHelpMenuOnlyWhereTheControlHasNoMenuOfItsOwn)
{
    const auto selector = At(812 + 103, 149 + 38);
    const auto knob = At(242 + 82, 338 + 78);
    std::atomic<int> idles{0};
    Play([&](User& user) {
        auto before = test::TopLevelWindows(user.display);
        user.MoveTo(selector);
        user.Click(3);
        const Shown menu = user.WaitForNew(before);
        ASSERT_NE(menu.window, Window(0)) << "no menu opened";
        EXPECT_TRUE(user.PaintsWithoutInput(menu.window));
        EXPECT_NEAR(menu.x, selector.first, 2);
        EXPECT_NEAR(menu.y, selector.second, 2);
        EXPECT_EQ(user.ReadHints(menu.window).type, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
        // One row: as high as a row of the settings menu, not a list.
        EXPECT_LT(menu.height, 100);
        User::Pause(300);
        before.push_back(menu.window);
        EXPECT_EQ(test::NewTopLevel(user.display, before), Window(0)) << "a second window opened";
        user.MoveTo({menu.x + menu.width / 2, menu.y + menu.height / 2});
        user.Click(1);
        EXPECT_TRUE(user.WaitUntilGone(menu.window));
        const Shown help = user.WaitForNew(before);
        ASSERT_NE(help.window, Window(0)) << "the item opened no help";
        EXPECT_TRUE(user.PaintsWithoutInput(help.window));
        user.Key(XK_Escape);
        EXPECT_TRUE(user.WaitUntilGone(help.window));
        // Under load the help box hid late and the knob's right click fell inside the interval
        // in which a hidden popup swallows presses.
        WaitOutTheHide(idles);

        before = test::TopLevelWindows(user.display);
        user.MoveTo(knob);
        user.Click(3);
        const Shown own = user.WaitForNew(before);
        ASSERT_NE(own.window, Window(0)) << "the knob opened no menu";
        User::Pause(400);
        before.push_back(own.window);
        EXPECT_EQ(test::NewTopLevel(user.display, before), Window(0)) << "a second menu opened over the knob's";
        user.Key(XK_Escape);
        EXPECT_TRUE(user.WaitUntilGone(own.window));

        // Ctrl + right click resets the knob and opens nothing.
        before = test::TopLevelWindows(user.display);
        const KeyCode control = XKeysymToKeycode(user.display, XK_Control_L);
        XTestFakeKeyEvent(user.display, control, True, CurrentTime);
        XSync(user.display, False);
        User::Pause(60);
        user.Click(3);
        XTestFakeKeyEvent(user.display, control, False, CurrentTime);
        XSync(user.display, False);
        User::Pause(600);
        EXPECT_EQ(test::NewTopLevel(user.display, before), Window(0)) << "a menu opened over the reset knob";
    }, [&] { ++idles; });
}

// A short keyboard grab by another client (a window manager's or an input method's shortcut)
// takes no focus from the value entry: it stays open with what was typed, and Enter applies it.
TEST_F(Vst2PopupLoaderTest, AShortKeyboardGrabOfAnotherClientKeepsTheValueEntryAndWhatWasTyped)
{
    const auto knob = At(242 + 82, 338 + 78);
    host.automations.clear();
    Play([&](User& user) {
        const auto before = test::TopLevelWindows(user.display);
        user.MoveTo(knob);
        user.Click(1);
        user.Click(1);
        const Shown entry = user.WaitForNew(before);
        ASSERT_NE(entry.window, Window(0)) << "no value entry opened";
        ASSERT_TRUE(user.ReadHints(entry.window).focused);
        user.Key(XK_1);
        user.Key(XK_2);
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync, CurrentTime),
                  GrabSuccess);
        XSync(other, False);
        User::Pause(300);
        XUngrabKeyboard(other, CurrentTime);
        XSync(other, False);
        XCloseDisplay(other);
        User::Pause(300);
        XWindowAttributes attributes{};
        ASSERT_NE(XGetWindowAttributes(user.display, entry.window, &attributes), 0);
        ASSERT_EQ(attributes.map_state, IsViewable) << "the grab closed the value entry";
        user.Key(XK_Return);
        EXPECT_TRUE(user.WaitUntilGone(entry.window));
    });
    ASSERT_FALSE(host.automations.empty()) << "the typed value was not applied";
    char text[64] = {};
    host.Dispatch(vst2::kEffGetParamDisplay, host.automations.back().index, 0, text);
    EXPECT_EQ(std::string(text).substr(0, 2), "12") << text;
}

// Typed "abc" and Return, the value entry refuses the text: it stays open and says what the value
// takes, Predelay keeps its value and the host hears nothing (Predelay went to 0 ms, and the host
// was sent 0.0). Refused again, the entry keeps its size (each refusal made it 3 pixels wider).
// Retyped as a time, Return applies it.
TEST_F(Vst2PopupLoaderTest, TheValueEntryRefusesATextThatIsNoValueAndStaysOpenForAnother)
{
    const auto knob = At(242 + 82, 338 + 78);
    const float before = host.GetParameter(0);
    host.automations.clear();
    bool stayedOpen = false;
    bool titleChanged = false;
    Play([&](User& user) {
        const auto windows = test::TopLevelWindows(user.display);
        user.MoveTo(knob);
        user.Click(1);
        user.Click(1);
        const Shown entry = user.WaitForNew(windows);
        ASSERT_NE(entry.window, Window(0)) << "no value entry opened";
        ASSERT_TRUE(user.ReadHints(entry.window).focused);
        user.Type("abc");
        User::Pause(300);
        const std::vector<uint32_t> typed = user.Pixels(entry.window);
        user.Key(XK_Return);
        User::Pause(500);
        XWindowAttributes attributes{};
        stayedOpen = XGetWindowAttributes(user.display, entry.window, &attributes) != 0 &&
                     attributes.map_state == IsViewable;
        titleChanged = stayedOpen && user.Pixels(entry.window) != typed;
        if (!stayedOpen)
            return;
        // Refused again and again, the entry keeps the size it took for the hint.
        Shown refused = entry;
        user.Measure(refused);
        for (int i = 0; i < 4; ++i)
        {
            user.Type("abc");
            user.Key(XK_Return);
            User::Pause(300);
            Shown again = entry;
            user.Measure(again);
            EXPECT_EQ(again.width, refused.width) << "after " << i + 2 << " refusals";
            EXPECT_EQ(again.height, refused.height) << "after " << i + 2 << " refusals";
        }
        // The refused text is selected: what is typed now replaces it.
        user.Type("12");
        user.Key(XK_Return);
        EXPECT_TRUE(user.WaitUntilGone(entry.window));
    });
    EXPECT_TRUE(stayedOpen) << "Return closed the entry over a text that is no value";
    EXPECT_TRUE(titleChanged) << "the entry did not say what it takes";
    ASSERT_FALSE(host.automations.empty()) << "the retyped value was not applied";
    EXPECT_NE(host.GetParameter(0), before);
    // The host heard the retyped value alone: never the minimum "abc" was read as.
    for (const Vst2TestHost::Automation& automation : host.automations)
    {
        EXPECT_EQ(automation.index, 0);
        EXPECT_EQ(automation.value, host.GetParameter(0));
    }
    char text[64] = {};
    host.Dispatch(vst2::kEffGetParamDisplay, 0, 0, text);
    EXPECT_EQ(std::string(text), "12 ms");
}

// Undo after an A/B switch lights the letter again that was lit before it, and redo the other, as
// the editor shows them ("A" stayed lit over B's values).
TEST_F(Vst2PopupLoaderTest, UndoAndRedoOfAnABSwitchLightTheLetterOnScreen)
{
    const auto a = At(266 + 22, 3 + 22);
    const auto b = At(326 + 22, 3 + 22);
    const auto undo = At(490 + 22, 3 + 22);
    const auto redo = At(550 + 22, 3 + 22);
    std::vector<char> shown; // the lit letter after each click
    Play([&](User& user) {
        for (const auto& click : {b, undo, redo, a})
        {
            user.MoveTo(click);
            user.Click(1);
            User::Pause(400);
            shown.push_back(LitLetter(user));
        }
    });
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], 'B') << "after the switch";
    EXPECT_EQ(shown[1], 'A') << "after its undo";
    EXPECT_EQ(shown[2], 'B') << "after the redo";
    EXPECT_EQ(shown[3], 'A') << "after the switch back";
}

// Whatever the mouse does on A or B, the lit letter stays the active slot: a right click on
// either opens the one-item "Help" menu, as on the other icon buttons, and lights nothing; a press
// on the unlit letter dragged off before the release switches nothing; the host hears no value.
// Before, a right click on the unlit letter lit it too (both letters lit) and opened no menu.
TEST_F(Vst2PopupLoaderTest, ARightClickOnALetterOpensTheHelpMenuAndTheLitLetterStaysTheActiveSlot)
{
    const auto a = At(266 + 22, 3 + 22);
    const auto b = At(326 + 22, 3 + 22);
    const auto background = At(100, 600);
    host.automations.clear();
    std::atomic<int> idles{0};
    std::vector<std::string> shown; // what each gesture showed: "menu " or "", then the lit letter
    Play(
        [&](User& user) {
            shown.push_back(std::string("at the start ") + LitLetter(user));
            for (const auto& [letter, name] : {std::pair{b, "B"}, std::pair{a, "A"}})
            {
                auto before = test::TopLevelWindows(user.display);
                user.MoveTo(letter);
                user.Click(3);
                const Shown menu = user.WaitForNew(before);
                std::string seen = std::string("right click on ") + name + (menu.window != 0 ? " menu " : " ");
                if (menu.window != 0)
                {
                    // One row, as on the other icon buttons.
                    EXPECT_LT(menu.height, 100);
                    user.Key(XK_Escape);
                    EXPECT_TRUE(user.WaitUntilGone(menu.window));
                    WaitOutTheHide(idles);
                }
                else
                {
                    User::Pause(400);
                }
                shown.push_back(seen + LitLetter(user));
            }
            user.MoveTo(b);
            XTestFakeButtonEvent(user.display, 1, True, CurrentTime);
            XSync(user.display, False);
            User::Pause(200);
            user.MoveTo(background);
            XTestFakeButtonEvent(user.display, 1, False, CurrentTime);
            XSync(user.display, False);
            User::Pause(400);
            shown.push_back(std::string("press on B dragged off ") + LitLetter(user));
        },
        [&] { ++idles; });
    EXPECT_EQ(shown, (std::vector<std::string>{"at the start A", "right click on B menu A", "right click on A menu A",
                                               "press on B dragged off A"}));
    EXPECT_TRUE(host.automations.empty()) << "the host was sent " << host.automations.size() << " values";
}

// The presets window gone behind the host's window comes to the front again at the next click
// on the preset name; the click after that, with the window in view, closes it.
TEST_F(Vst2PopupLoaderTest, APresetsWindowBehindTheHostComesBackAtTheNextClickAndTheOneAfterClosesIt)
{
    const auto presetName = At(880 + 128, 8 + 20);
    Play([&](User& user) {
        const auto before = test::TopLevelWindows(user.display);
        user.MoveTo(presetName);
        user.Click(1);
        const Shown presets = user.WaitForNew(before);
        ASSERT_NE(presets.window, Window(0));
        // It opens at its minimal size at least, its lists many rows high.
        EXPECT_GE(presets.width, 300);
        EXPECT_GE(presets.height, 300);
        User::Pause(300);
        // The host's window goes over it.
        XRaiseWindow(user.display, parent.window);
        XSync(user.display, False);
        const auto onTop = [&] {
            const std::vector<Window> stack = test::TopLevelWindows(user.display);
            const auto host = std::find(stack.begin(), stack.end(), parent.window);
            const auto shown = std::find(stack.begin(), stack.end(), presets.window);
            return shown != stack.end() && host != stack.end() && shown > host;
        };
        ASSERT_FALSE(onTop());
        User::Pause(300);
        user.Click(1);
        // The raise reaches the server once the host's idle call has taken the click: a slow
        // build takes longer than a fixed pause.
        const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
        while (!onTop() && std::chrono::steady_clock::now() < deadline)
            User::Pause(10);
        User::Pause(100);
        XWindowAttributes attributes{};
        ASSERT_NE(XGetWindowAttributes(user.display, presets.window, &attributes), 0) << "the click closed it";
        EXPECT_EQ(attributes.map_state, IsViewable);
        EXPECT_TRUE(onTop());
        User::Pause(300);
        user.Click(1);
        EXPECT_TRUE(user.WaitUntilGone(presets.window));
    });
}

// While a dialog waits for the user, the host's GUI thread (running the dialog's loop inside its
// idle call) sleeps on the X connection and the timers: over a second it takes a small part of a
// core, not the half a polling loop took.
TEST_F(Vst2PopupLoaderTest, AnOpenDialogLeavesTheHostsGuiThreadAsleep)
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer slows the editor's own timer work behind the dialog (meters, repaints) by
    // an order of magnitude, so a CPU-time bound says nothing about the wait; the
    // AddressSanitizer build of ./test.sh checks it.
    GTEST_SKIP() << "the GUI thread's CPU time under ThreadSanitizer measures its slowdown, not the wait; "
                    "checked by the AddressSanitizer build of ./test.sh";
#endif
    const pthread_t gui = pthread_self();
    clockid_t clock = 0;
    ASSERT_EQ(pthread_getcpuclockid(gui, &clock), 0);
    const auto cpuSeconds = [clock] {
        timespec now{};
        clock_gettime(clock, &now);
        return double(now.tv_sec) + now.tv_nsec * 1e-9;
    };
    // The second time: the end of the first dialog's loop leaves a wake-up behind.
    std::vector<double> used;
    Play([&](User& user) {
        for (int time = 0; time < 2; ++time)
        {
            const auto before = test::TopLevelWindows(user.display);
            user.MoveTo(At(242 + 82, 338 + 78 + 20 * time));
            user.Click(1);
            user.Click(1);
            const Shown entry = user.WaitForNew(before);
            ASSERT_NE(entry.window, Window(0));
            User::Pause(300);
            const double start = cpuSeconds();
            User::Pause(1000);
            used.push_back(cpuSeconds() - start);
            user.Key(XK_Escape);
            ASSERT_TRUE(user.WaitUntilGone(entry.window));
            User::Pause(700);
        }
    });
    ASSERT_EQ(used.size(), 2u);
    for (const double seconds : used)
        EXPECT_LT(seconds, 0.15) << "CPU seconds of the GUI thread over one second";
}

// The host's X error handler, counting the errors of its own connection.
std::atomic<int> hostErrors{0};
int CountHostError(Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

// One BadWindow error of the host's own requests, reported through its handler.
void MakeHostError(Display* display)
{
    XMapWindow(display, Window(0x7FFFFFF0));
    XSync(display, False);
}

// The host's X errors reach the host's own handler while the editor is open and after the object
// is unloaded again (where a handler left behind in the unloaded object would crash the host).
// Run in a child process of its own, so that such a crash fails the test and not the run, and so
// that the object is loaded and unloaded there alone.
TEST(Vst2PopupLoaderHostTest, TheHostsXErrorsReachItsOwnHandlerWhileLoadedAndAfterTheUnload)
{
    if (kProductPath[0] == '\0' || !std::filesystem::exists(kProductPath))
        GTEST_SKIP() << "the shipped VST2 object was not built";
    test::ProvideSystemFonts();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            _exit(20);
        XSetErrorHandler(CountHostError);
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 40, 1200, 800, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        int whileLoaded = -1;
        {
            test::Vst2LoadedObject object{kProductPath};
            if (object.entry == nullptr)
                _exit(21);
            Vst2TestHost host;
            if (host.Open(object.entry) == nullptr)
                _exit(22);
            host.Start(48000.0f, 256);
            if (host.Dispatch(vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(window)) != 1)
                _exit(23);
            for (int i = 0; i < 20; ++i)
            {
                host.Dispatch(vst2::kEffEditIdle);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            MakeHostError(display);
            whileLoaded = hostErrors.load();
            host.Dispatch(vst2::kEffEditClose);
            host.Close();
        }
        MakeHostError(display);
        const int afterUnload = hostErrors.load();
        XCloseDisplay(display);
        _exit(whileLoaded == 1 && afterUnload == 2 ? 0 : 30 + whileLoaded * 3 + afterUnload);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the host died by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "30 + 3 x errors while loaded + errors after the unload";
}

} // namespace vst2_popup_loader_test
} // namespace corvale

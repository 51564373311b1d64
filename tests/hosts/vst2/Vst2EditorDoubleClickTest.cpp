// Double clicks at the shipped VST2 object's editor as a person's hands make them with XTest: on
// Predelay's knob a press soon after a drag or a wheel notch starts a drag of its own, and two
// clicks open the value entry. Built alone: Xlib's macros.

#include "hosts/PopupUser.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace vst2_editor_double_click_test
{

using test::kWindowDeadline;
using test::Shown;
using test::User;

using Point = std::pair<int32_t, int32_t>;

// The editor of the shipped object, with Predelay's value (parameter 0) as the host reads it on
// its GUI thread after each idle call, for the user's thread to wait on.
class Vst2EditorDoubleClickTest : public test::Vst2EditorSession
{
protected:
    void PlayWatchingPredelay(const std::function<void(User&)>& script)
    {
        predelay = host.GetParameter(0);
        Play(script, [this] { predelay = host.GetParameter(0); });
    }
    // Whether the condition holds before the deadline.
    static bool WaitUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            User::Pause(5);
        }
        return true;
    }

    std::atomic<float> predelay{0.0f};
};

// Presses or releases the button where the pointer is; settle follows.
void Button(User& user, unsigned int button, bool down)
{
    XTestFakeButtonEvent(user.display, button, down ? True : False, CurrentTime);
    XSync(user.display, False);
    User::Pause(user.settle);
}

// The pointer moved with no pause after it.
void MoveNow(User& user, Point point)
{
    XTestFakeMotionEvent(user.display, -1, point.first, point.second, CurrentTime);
    XSync(user.display, False);
}

// What the hands do on the knob before the last press, within half a second of it, and whether
// that press opens the value entry (a double click) or starts a drag. All but the click move the
// value.
struct GestureCase
{
    const char* name;
    std::function<void(User&, Point knob, const std::atomic<float>& predelay)> before;
    bool opensEntry;
};

// A press soon after a drag of a knob, from the same point, starts a second drag; so does a
// press after a click and a wheel notch. Only two clicks with nothing between make a double
// click, which opens "Enter new value". Before, the press after the drag or the notch opened the
// entry (whose modal loop holds the host's idle call) and the second drag never started.
TEST_F(Vst2EditorDoubleClickTest, APressAfterADragOrAWheelNotchStartsADragAndTwoClicksOpenTheValueEntry)
{
    const GestureCase cases[] = {
        {"a drag of 30 pixels, then back",
         [](User& user, Point knob, const std::atomic<float>&) {
             Button(user, 1, true);
             user.MoveTo({knob.first, knob.second - 30});
             Button(user, 1, false);
             user.MoveTo(knob);
         },
         false},
        // The knob brings the pointer back after each move: no single move goes 4 pixels from
        // the press, the drag's whole way does.
        {"a drag of four 2-pixel moves",
         [](User& user, Point knob, const std::atomic<float>& predelay) {
             Button(user, 1, true);
             for (int step = 0; step < 4; ++step)
             {
                 const float before = predelay;
                 MoveNow(user, {knob.first, knob.second - 2});
                 ASSERT_TRUE(WaitUntil([&] { return predelay != before; })) << "move " << step << " moved nothing";
             }
             Button(user, 1, false);
         },
         false},
        {"a click and a wheel notch",
         [](User& user, Point, const std::atomic<float>&) {
             user.Click(1);
             user.Click(4);
         },
         false},
        {"a click", [](User& user, Point, const std::atomic<float>&) { user.Click(1); }, true},
    };
    const Point knob = At(242 + 82, 338 + 78);
    // Each case starts from a click elsewhere, so that no press of the case before pairs with
    // its first.
    const Point background = At(100, 600);
    for (const GestureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        host.SetParameter(0, 0.0f);
        for (int i = 0; i < 5; ++i)
            Idle();
        bool dragged = false;
        std::string openedTitle;
        PlayWatchingPredelay([&](User& user) {
            const auto windows = test::TopLevelWindows(user.display);
            user.MoveTo(background);
            user.Click(1);
            user.MoveTo(knob);
            const float atStart = predelay;
            c.before(user, knob, predelay);
            Button(user, 1, true);
            const auto windowOpened = [&] { return test::NewTopLevel(user.display, windows) != 0; };
            // The editor took what the hands did before the press (and the knob brought the
            // pointer back to where it was pressed, else it would drop the next move).
            if (!c.opensEntry)
            {
                EXPECT_TRUE(WaitUntil([&] { return predelay != atStart || windowOpened(); }))
                    << "what came before the press moved nothing";
            }
            const float start = predelay;
            // A drag moves the value; a double click opens the entry, which takes the move.
            user.MoveTo({knob.first, knob.second - 20});
            WaitUntil([&] { return predelay != start || windowOpened(); });
            Button(user, 1, false);
            dragged = predelay > start;
            Shown entry;
            if (c.opensEntry)
                entry = user.WaitForNew(windows);
            else
                entry.window = test::NewTopLevel(user.display, windows);
            if (entry.window != 0)
            {
                char* name = nullptr;
                if (XFetchName(user.display, entry.window, &name) != 0 && name != nullptr)
                {
                    openedTitle = name;
                    XFree(name);
                }
                else
                {
                    openedTitle = "a window without a name";
                }
                user.Key(XK_Escape);
                EXPECT_TRUE(user.WaitUntilGone(entry.window));
            }
            user.CloseNewWindows(windows);
        });
        if (c.opensEntry)
        {
            EXPECT_EQ(openedTitle, "Enter new value");
            EXPECT_FALSE(dragged) << "the double click started a drag";
        }
        else
        {
            EXPECT_EQ(openedTitle, "") << "the press opened a window";
            EXPECT_TRUE(dragged) << "the press started no drag";
        }
    }
}

} // namespace vst2_editor_double_click_test
} // namespace corvale

// What the user sees while the shipped VST2 object's editor opens its popups and dialogs and steps
// its size: a sampler on an X connection and a thread of its own reads the screen inside the
// host's window every few milliseconds (through MIT-SHM) while the user opens and closes each
// with XTest, and no sample shows a black area, the colour of a window the server cleared before
// its first paint. The product's skin and windows hold no such area: a few black pixels are the
// text of a bright field. Run with and without a window manager (./test.sh runs it once more
// under openbox). Built alone: Xlib's macros.

#include "hosts/PopupUser.h"

#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvale
{
namespace vst2_popup_frames_test
{

using test::Shown;
using test::User;

// A sample with this many pure black pixels shows a black area (a 32 x 32 square): far more than
// the texts in black over the accent (some dozens), far less than the smallest popup (the knob
// menu, about 95 x 72) or a size step's new strip.
constexpr int64_t kBlackArea = 1024;
// The pause between two samples.
constexpr int kSampleMilliseconds = 3;
// The editor takes no press for 100 ms after one of its popups closed.
constexpr int kAfterClosing = 150;

// Reads a rectangle of the screen over and over on a thread of its own and keeps the sample with
// the most pure black pixels, and what the user was doing then.
class ScreenSampler
{
public:
    ScreenSampler(int32_t x, int32_t y, int32_t width, int32_t height)
        : display(XOpenDisplay(nullptr)), left(x), top(y), width(width), height(height)
    {
        if (display == nullptr || !XShmQueryExtension(display))
            return;
        image = XShmCreateImage(display, DefaultVisual(display, DefaultScreen(display)),
                                unsigned(DefaultDepth(display, DefaultScreen(display))), ZPixmap, nullptr, &segment,
                                unsigned(width), unsigned(height));
        if (image == nullptr)
            return;
        segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (segment.shmid < 0)
            return;
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        // Removed at once: the segment goes when both sides have detached.
        attached = segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &segment) != 0;
        XSync(display, False);
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (attached)
            sampler = std::thread([this] { Run(); });
    }
    ~ScreenSampler()
    {
        running = false;
        if (sampler.joinable())
            sampler.join();
        if (attached)
        {
            XShmDetach(display, &segment);
            XSync(display, False);
        }
        if (segment.shmaddr != nullptr && segment.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(segment.shmaddr);
        if (image != nullptr)
        {
            image->data = nullptr;
            XDestroyImage(image);
        }
        if (display != nullptr)
            XCloseDisplay(display);
    }
    ScreenSampler(const ScreenSampler&) = delete;
    ScreenSampler& operator=(const ScreenSampler&) = delete;

    bool IsSampling() const noexcept { return attached; }
    // What the user does from now on, named in the report of a black sample.
    void Doing(const char* what) { doing = what; }
    struct Worst
    {
        int64_t black = 0;
        const char* doing = "";
        int32_t left = 0, top = 0, right = -1, bottom = -1;
    };
    // Stops sampling and answers the sample with the most black pixels and how many were taken.
    Worst Finish(int64_t& samples)
    {
        running = false;
        if (sampler.joinable())
            sampler.join();
        samples = taken;
        return worst;
    }

private:
    void Run()
    {
        while (running)
        {
            if (XShmGetImage(display, DefaultRootWindow(display), image, left, top, AllPlanes) != 0)
            {
                ++taken;
                Worst sample;
                sample.doing = doing.load();
                sample.left = width;
                sample.top = height;
                for (int32_t y = 0; y < height; ++y)
                {
                    const auto* row =
                        reinterpret_cast<const uint32_t*>(image->data + size_t(y) * image->bytes_per_line);
                    for (int32_t x = 0; x < width; ++x)
                        if ((row[x] & 0xFFFFFFu) == 0)
                        {
                            ++sample.black;
                            sample.left = std::min(sample.left, x);
                            sample.right = std::max(sample.right, x);
                            sample.top = std::min(sample.top, y);
                            sample.bottom = std::max(sample.bottom, y);
                        }
                }
                if (sample.black > worst.black)
                    worst = sample;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kSampleMilliseconds));
        }
    }

    Display* display;
    int32_t left, top, width, height;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    std::atomic<bool> running{true};
    std::atomic<const char*> doing{""};
    int64_t taken = 0;
    Worst worst;
    std::thread sampler;
};

class Vst2PopupFramesTest : public test::Vst2EditorSession
{
};

// Every popup and dialog the editor opens (the knob menu, the value entry, the settings menu, the
// Help menu and help box, the presets window, the "Save screenshot" file window, the message of
// "Paste settings" without a clipboard) and every size step the settings menu makes show no black
// area from the click that opens them until they are closed. Before, the server cleared each new
// window and each resized one to black until its first paint (tens to hundreds of milliseconds on
// a loaded machine).
TEST_F(Vst2PopupFramesTest, NoFrameOfAPopupADialogOrASizeStepIsBlack)
{
    host.sizeWindowAnswer = 1;
    XWindowAttributes hostWindow{};
    ASSERT_NE(XGetWindowAttributes(parent.display, parent.window, &hostWindow), 0);
    const auto origin = parent.OnScreen(parent.window, 0, 0);
    const int32_t screenWidth = DisplayWidth(parent.display, DefaultScreen(parent.display));
    const int32_t screenHeight = DisplayHeight(parent.display, DefaultScreen(parent.display));
    const int32_t sampledWidth = std::min(hostWindow.width, screenWidth - origin.first);
    const int32_t sampledHeight = std::min(hostWindow.height, screenHeight - origin.second);
    ScreenSampler sampler(origin.first, origin.second, sampledWidth, sampledHeight);
    ASSERT_TRUE(sampler.IsSampling()) << "the screen cannot be read through MIT-SHM";

    // Opens a popup by the hands, waits until it shows painted and closes it with Escape.
    const auto openAndClose = [&](const char* what, const std::function<void(User&)>& hands) {
        Play([&](User& user) {
            user.settle = 25;
            sampler.Doing(what);
            const auto before = test::TopLevelWindows(user.display);
            hands(user);
            const Shown shown = user.WaitForNew(before);
            EXPECT_NE(shown.window, Window(0)) << what << " did not open";
            if (shown.window != 0)
            {
                EXPECT_TRUE(user.PaintsWithoutInput(shown.window)) << what;
                User::Pause(100);
                user.Key(XK_Escape);
                EXPECT_TRUE(user.WaitUntilGone(shown.window)) << what << " stayed open";
            }
            User::Pause(kAfterClosing);
            user.CloseNewWindows(before);
            sampler.Doing("");
        });
    };
    // Chooses the settings menu's entry of the user value (settings_menu) at the background.
    const auto chooseEntry = [&](User& user, int32_t value) {
        const int32_t row = test::SettingsMenuRow(value);
        const auto before = test::TopLevelWindows(user.display);
        user.MoveTo(At(100, 600));
        user.Click(3);
        const Shown menu = user.WaitForNew(before);
        ASSERT_NE(menu.window, Window(0)) << "no settings menu opened";
        const std::pair<int32_t, int32_t> entry = user.MenuEntry(menu, row);
        ASSERT_GE(entry.first, 0) << "no row " << row << " for the entry of " << value;
        user.MoveTo(entry);
        user.Click(1);
        ASSERT_TRUE(user.WaitUntilGone(menu.window));
    };
    // No clipboard: "Paste settings" answers with a message.
    XSetSelectionOwner(parent.display, XInternAtom(parent.display, "CLIPBOARD", False), None, CurrentTime);
    XSync(parent.display, False);
    // At 100 %, then after a size step up to 150 %, and down to 75 %.
    for (const int32_t percent : {100, 150, 75})
    {
        if (percent != 100)
        {
            sampler.Doing(percent == 150 ? "the size step to 150 %" : "the size step to 75 %");
            ASSERT_TRUE(ChooseSize(percent));
            sampler.Doing("");
        }
        const auto knob = At(242 + 82, 338 + 78);
        const auto selector = At(812 + 103, 149 + 38);
        const auto presetName = At(880 + 128, 8 + 20);
        openAndClose("the knob menu", [&](User& user) {
            user.MoveTo(knob);
            user.Click(3);
        });
        openAndClose("the value entry", [&](User& user) {
            user.MoveTo(knob);
            user.Click(1);
            user.Click(1);
        });
        openAndClose("the settings menu", [&](User& user) {
            user.MoveTo(At(100, 600));
            user.Click(3);
        });
        openAndClose("the Help menu", [&](User& user) {
            user.MoveTo(selector);
            user.Click(3);
        });
        openAndClose("the help box", [&](User& user) {
            const auto before = test::TopLevelWindows(user.display);
            user.MoveTo(selector);
            user.Click(3);
            const Shown menu = user.WaitForNew(before);
            ASSERT_NE(menu.window, Window(0)) << "no Help menu opened";
            user.MoveTo({menu.x + menu.width / 2, menu.y + menu.height / 2});
            user.Click(1);
            ASSERT_TRUE(user.WaitUntilGone(menu.window));
        });
        openAndClose("the presets window", [&](User& user) {
            user.MoveTo(presetName);
            user.Click(1);
        });
        openAndClose("the message of \"Paste settings\"",
                     [&](User& user) { chooseEntry(user, settings_menu::kPasteSettings); });
        openAndClose("the \"Save screenshot\" file window",
                     [&](User& user) { chooseEntry(user, settings_menu::kScreenshot); });
    }
    int64_t samples = 0;
    const ScreenSampler::Worst worst = sampler.Finish(samples);
    EXPECT_GT(samples, 100);
    EXPECT_LT(worst.black, kBlackArea) << worst.black << " black pixels in (" << worst.left << ", " << worst.top
                                       << ") to (" << worst.right << ", " << worst.bottom
                                       << ") of the host's window while opening " << worst.doing;
}

} // namespace vst2_popup_frames_test
} // namespace corvale

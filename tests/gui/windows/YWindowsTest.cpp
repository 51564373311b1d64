/*
 * Drives the GUI hub, YWindows, by calling its tick directly or through RunGuiTick, and reads the
 * results from a log that handlers and controls write to. A tick runs timer subscribers, then
 * deferred events, then queued repaints, and most of the tests check that order or what interrupts
 * it. Some tests build a hub on the stack; others get the shared one through YWindowsModule, which
 * counts its users. The settings, the settings file, the global event queue and MessageBoxOpen
 * belong to the whole process, so the fixture and the tests must leave them as they found them.
 */
#include "gui/YFakeNativeWindowSystem.h"
#include "core/YErrorReporting.h"
#include "gui/controls/YControl.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "module/YEvent.h"
#include "platform/FloatingPointMode.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace windows_test
{

using namespace corvale;
using test::YFakeNativeWindowSystem;

// The value tells entries apart in the log. The order of the fields matters, since the tests fill
// them by position: {nullptr, 1} sets queue, then value.
struct LogPayload
{
    YEventQueue* queue = nullptr;
    int32_t value = 0;
};

// Has no handlers of its own: it is the object that the tests' lambdas are subscribed under.
class Listener final : public YEventSubscriber
{
};

// A control that notes when the tick asks it to repaint.
class NotingControl : public YControl
{
public:
    NotingControl(std::vector<std::string>* log, const char* name) : log(log), name(name) {}

    // Notes the call and does not pass it to the base class, so the log shows the hub's request
    // and no real repaint follows.
    void Invalidate() override { log->push_back(std::string("invalidate ") + name); }

private:
    // Borrowed from the test, so the vector has to outlive the control.
    std::vector<std::string>* log;
    const char* name;
};

// Every test starts without "GPU.xml", with the initial settings and no hub, and leaves the same.
class YWindowsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::remove(std::filesystem::path(GetGPUSettingsPath().ToU16String()));
        ResetGPUSettings();
        // A hub left over from an earlier test would be shared by the next module and bring its
        // old state along; a fatal failure here keeps the test body from running.
        ASSERT_EQ(YWindows::Get(), nullptr);
    }
    void TearDown() override
    {
        std::filesystem::remove(std::filesystem::path(GetGPUSettingsPath().ToU16String()));
        ResetGPUSettings();
        // While this flag is true ticks do nothing, so a value left behind would silence the tests
        // that follow.
        MessageBoxOpen.store(false);
    }

    void WriteGPUSettings(const char* attributes)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a hub reads it. The attributes go in as raw XML and must bring their own
        // quotes.
        std::ofstream(std::filesystem::path(GetGPUSettingsPath().ToU16String()), std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GPU " << attributes << "/>\n";
    }

    test::FakeClock clock;
};

TEST_F(YWindowsTest, ModulesShareOneHubThatReadsTheSettingsOnceAndDiesWithTheLast)
{
    WriteGPUSettings("FPS=\"20\"");
    auto first = std::make_unique<YWindowsModule>();
    YWindows* windows = YWindows::Get();
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(windows->GetReferenceCount(), 1);
    EXPECT_TRUE(windows->IsTimerRunning());
    // 1000 ms / 20 frames = 50 ms.
    EXPECT_EQ(windows->GetTimerInterval(), 50);

    // The second module neither makes a second hub nor reads the file again.
    WriteGPUSettings("FPS=\"30\"");
    auto second = std::make_unique<YWindowsModule>();
    EXPECT_EQ(YWindows::Get(), windows);
    EXPECT_EQ(windows->GetReferenceCount(), 2);
    EXPECT_EQ(GetGPUSettings().framesPerSecond, 20);

    // Neither module started its GUI; dropping one keeps the hub for the other.
    first.reset();
    EXPECT_EQ(YWindows::Get(), windows);
    EXPECT_EQ(windows->GetReferenceCount(), 1);
    second.reset();
    EXPECT_EQ(YWindows::Get(), nullptr);
}

TEST_F(YWindowsTest, SavingTheSettingsRestartsTheTimerWithTheNewRate)
{
    YWindows windows;
    EXPECT_EQ(windows.GetTimerInterval(), 25);
    GetGPUSettings().framesPerSecond = 30;
    windows.SaveGPUSettings();
    // 1000 / 30 is 33.3, cut to whole milliseconds.
    EXPECT_EQ(windows.GetTimerInterval(), 33);
    EXPECT_TRUE(windows.IsTimerRunning());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(GetGPUSettingsPath().ToU16String())));
}

TEST_F(YWindowsTest, EnsureNativeWindowSystemInitialisesOneServiceOnce)
{
    bool givenDestroyed = false;
    bool secondDestroyed = false;
    {
        YWindows windows;
        auto* given = new YFakeNativeWindowSystem(&givenDestroyed);
        given->displayScale = 1.5;
        windows.EnsureNativeWindowSystem(given);
        EXPECT_EQ(windows.GetNativeWindowSystem(), given);
        EXPECT_EQ(given->GetOwner(), &windows);
        EXPECT_EQ(windows.GetDisplayScale(), 1.5);

        // Once a service is active, a second request changes nothing.
        windows.EnsureNativeWindowSystem(nullptr);
        // The hub takes ownership even of a service it does not use: secondDestroyed is true at
        // the end although this one was never active. A caller must not delete or keep the pointer
        // after the call.
        windows.EnsureNativeWindowSystem(new YFakeNativeWindowSystem(&secondDestroyed));
        EXPECT_EQ(windows.GetNativeWindowSystem(), given);
        EXPECT_EQ(given->initializeCalls, 1);
        EXPECT_FALSE(givenDestroyed);
    }
    EXPECT_TRUE(givenDestroyed);
    EXPECT_TRUE(secondDestroyed);
}

TEST_F(YWindowsTest, AServiceWhoseInitialisationFailsIsDestroyedAndForgotten)
{
    YWindows windows;
    bool destroyed = false;
    auto* failing = new YFakeNativeWindowSystem(&destroyed);
    failing->failInitialize = true;
    // The exception reaches the caller after the hub has deleted the service, so failing dangles
    // from here on and only the destroyed flag may be read.
    EXPECT_THROW(windows.EnsureNativeWindowSystem(failing), YException);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(windows.GetNativeWindowSystem(), nullptr);

    // The next request starts over with the default service.
    windows.EnsureNativeWindowSystem(nullptr);
    ASSERT_NE(windows.GetNativeWindowSystem(), nullptr);
    EXPECT_EQ(windows.GetNativeWindowSystem()->GetOwner(), &windows);
    EXPECT_EQ(windows.GetDisplayScale(), 1.0);
}

TEST_F(YWindowsTest, TickRunsTimerSubscribersDeferredEventsThenQueuedRepaints)
{
    YWindows windows;
    std::vector<std::string> log;
    Listener listener;
    windows.GetEvent().Subscribe(&listener, [&log](const YTimerPayload&) {
        log.push_back("timer");
        // Checked inside the handler because the modes are on just for the length of the tick.
        EXPECT_TRUE(platform::IsFlushToZeroOn());
        EXPECT_TRUE(platform::IsDenormalsAreZeroOn());
    });
    YEvent<LogPayload> deferred;
    deferred.Subscribe(&listener, [&log](const LogPayload& payload) {
        log.push_back("deferred " + std::to_string(payload.value));
    });
    NotingControl first(&log, "first");
    NotingControl second(&log, "second");
    windows.QueueRepaint(&first);
    windows.QueueRepaint(&second);
    // Queued a second time, but repainted once and in its first place: the log has first, second.
    windows.QueueRepaint(&first);
    ASSERT_TRUE(deferred.ExecuteLater(&GetGlobalEventQueue(), {nullptr, 1}));
    ASSERT_TRUE(deferred.ExecuteLater(&GetGlobalEventQueue(), {nullptr, 2}));
    // Both modes are switched off first, so the handler's checks show that the tick turned them
    // on, and the checks after it show that it restored them.
    platform::SetFlushToZero(false);
    platform::SetDenormalsAreZero(false);

    windows.OnTimer();
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "deferred 1", "deferred 2", "invalidate first",
                                             "invalidate second"}));
    // The tick runs on the host's GUI thread: the host's own modes are back after it.
    EXPECT_FALSE(platform::IsFlushToZeroOn());
    EXPECT_FALSE(platform::IsDenormalsAreZeroOn());
    EXPECT_EQ(windows.GetRepaintQueueCount(), 0);

    // The queue was taken whole: the next tick repaints nothing again.
    log.clear();
    windows.OnTimer();
    EXPECT_EQ(log, (std::vector<std::string>{"timer"}));
}

TEST_F(YWindowsTest, NothingRunsWhileAWarningBoxIsOpen)
{
    YWindows windows;
    std::vector<std::string> log;
    Listener listener;
    windows.GetEvent().Subscribe(&listener, [&log](const YTimerPayload&) { log.push_back("timer"); });
    YEvent<LogPayload> deferred;
    deferred.Subscribe(&listener, [&log](const LogPayload&) { log.push_back("deferred"); });
    NotingControl control(&log, "control");
    windows.QueueRepaint(&control);
    ASSERT_TRUE(deferred.ExecuteLater(&GetGlobalEventQueue(), {}));

    MessageBoxOpen.store(true);
    windows.OnTimer();
    // Moves the clock far past the timer interval, so the timer is due and the open box is what
    // holds RunGuiTick back.
    clock.Advance(1000);
    RunGuiTick();
    EXPECT_TRUE(log.empty());
    // The blocked ticks lose nothing: the repaint and the deferred event are still waiting.
    EXPECT_EQ(windows.GetRepaintQueueCount(), 1);
    EXPECT_EQ(deferred.GetPendingCount(), 1);

    MessageBoxOpen.store(false);
    // The clock has not moved again, so the timer was still due. The 1000 ms that passed give one
    // tick, not one for each interval missed.
    RunGuiTick();
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "deferred", "invalidate control"}));
}

TEST_F(YWindowsTest, AQueuedControlDestroyedBeforeTheTickIsNotTouched)
{
    // The control is not told which hub queued it, so this test uses the hub that YWindows::Get
    // returns.
    YWindowsModule module;
    YWindows* windows = YWindows::Get();
    std::vector<std::string> log;
    auto doomed = std::make_unique<NotingControl>(&log, "doomed");
    NotingControl kept(&log, "kept");
    windows->QueueRepaint(doomed.get());
    windows->QueueRepaint(&kept);
    doomed.reset();
    // The count falls from 2 to 1 before any tick, so destroying the control takes it off the
    // queue at once and no dangling pointer waits there.
    EXPECT_EQ(windows->GetRepaintQueueCount(), 1);
    windows->OnTimer();
    EXPECT_EQ(log, (std::vector<std::string>{"invalidate kept"}));
}

// A handler's exception stays inside its event: the other handlers, the repaints and the next tick
// all run.
TEST_F(YWindowsTest, AThrowingDeferredHandlerDoesNotStopTheTick)
{
    YWindows windows;
    std::vector<std::string> log;
    Listener listener;
    YEvent<LogPayload> failing;
    failing.Subscribe(&listener, [&log](const LogPayload&) {
        log.push_back("failing");
        throw YException(YString::Literal("handler failed"), kErrorGeneral);
    });
    YEvent<LogPayload> healthy;
    healthy.Subscribe(&listener, [&log](const LogPayload&) { log.push_back("healthy"); });
    NotingControl control(&log, "control");
    windows.QueueRepaint(&control);
    // Queued ahead of the healthy event, so the exception is thrown while other work of the same
    // tick is still to come.
    ASSERT_TRUE(failing.ExecuteLater(&GetGlobalEventQueue(), {}));
    ASSERT_TRUE(healthy.ExecuteLater(&GetGlobalEventQueue(), {}));

    windows.OnTimer();
    EXPECT_EQ(log, (std::vector<std::string>{"failing", "healthy", "invalidate control"}));

    log.clear();
    // A second round shows that the exception left neither queue blocked.
    windows.QueueRepaint(&control);
    ASSERT_TRUE(healthy.ExecuteLater(&GetGlobalEventQueue(), {}));
    windows.OnTimer();
    EXPECT_EQ(log, (std::vector<std::string>{"healthy", "invalidate control"}));
}

TEST_F(YWindowsTest, ForcingAndClearingTheCursorRefreshesTheForegroundWindowEachTime)
{
    YWindows windows;
    auto* system = new YFakeNativeWindowSystem();
    windows.EnsureNativeWindowSystem(system);
    YControl foreground;
    system->foreground = &foreground;
    EXPECT_EQ(windows.GetForcedCursor(), -1);
    windows.ForceCursor();
    EXPECT_EQ(windows.GetForcedCursor(), 1);
    windows.ClearForcedCursor();
    EXPECT_EQ(windows.GetForcedCursor(), -1);
    // One query for forcing and one for clearing; the cursor value alone would not show that the
    // window was refreshed.
    EXPECT_EQ(system->foregroundQueries, 2);
}

TEST_F(YWindowsTest, TheWindowListKnowsWhichNativeWindowsAreVisible)
{
    // Declared first and so destroyed last: the controls below are gone before the module lets go
    // of the hub.
    YWindowsModule module;
    YWindows* windows = YWindows::Get();
    auto* system = new YFakeNativeWindowSystem();
    windows->EnsureNativeWindowSystem(system);
    EXPECT_FALSE(windows->IsAnyWindowVisible());

    YControl root;
    root.SetFlag(control_flags::kWindowContainer, true);
    YControl hidden(&root, YString("hidden"));
    YControl shown(&root, YString("shown"));
    for (YControl* window : {&hidden, &shown})
    {
        window->SetFlag(control_flags::kNativeWindow, true);
        windows->AddWindow(window);
    }
    // Adding a window that is already listed changes nothing, so the count stays 2.
    windows->AddWindow(&shown);
    EXPECT_EQ(windows->GetWindows().Count(), 2);
    EXPECT_TRUE(windows->ContainsWindow(&hidden));
    EXPECT_FALSE(windows->IsAnyWindowVisible());
    // Visibility is asked of the window service and not read from the control, so setting it in
    // the fake is enough to change the hub's answer.
    system->Window(&shown).visible = true;
    EXPECT_TRUE(windows->IsAnyWindowVisible());

    // Unregistering takes the window off the list; a visible window without its native flag does
    // not count.
    shown.UnregisterWindow();
    EXPECT_FALSE(windows->ContainsWindow(&shown));
    EXPECT_FALSE(windows->IsAnyWindowVisible());
    hidden.UnregisterWindow();
    EXPECT_TRUE(windows->GetWindows().IsEmpty());
}

} // namespace windows_test

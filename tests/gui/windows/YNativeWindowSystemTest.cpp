/*
 * Pins down what the base window service answers when there is no real window: its values after
 * Initialize, its input switches, its neutral results for a null control and its message-loop
 * guard. Each test builds its own service on the stack, so the state carried between tests is the
 * global GPU settings, which the fixture resets. The guard test starts threads because the guard's
 * check depends on which thread is inside.
 */
#include "core/YException.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YNativeWindowSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <thread>

namespace native_window_system_test
{

using namespace corvale;

class YNativeWindowSystemTest : public testing::Test
{
protected:
    // The first test writes highDPI into the global settings; without this reset its last value
    // would stay for later tests in the same process.
    void TearDown() override { ResetGPUSettings(); }
};

TEST_F(YNativeWindowSystemTest, InitializeNamesTheClassAfterTheServiceAndKeepsScaleOneWithoutDpiQueries)
{
    for (const bool highDPI : {true, false})
    {
        SCOPED_TRACE(highDPI);
        GetGPUSettings().highDPI = highDPI;
        YNativeWindowSystem system;
        EXPECT_EQ(system.GetOwner(), nullptr);
        EXPECT_FALSE(system.UsesSystemCursors());
        // A made-up address that may be stored and compared but not dereferenced, so the test
        // holds while Initialize leaves its owner untouched.
        auto* owner = reinterpret_cast<YWindows*>(uintptr_t(0x1000));
        system.Initialize(owner);
        EXPECT_EQ(system.GetOwner(), owner);
        EXPECT_TRUE(system.UsesSystemCursors());
        EXPECT_EQ(system.GetProcessDpiAwareness(), 0);
        EXPECT_EQ(system.GetDefaultScale(), 1.0);
        EXPECT_EQ(system.GetScaleFactor(nullptr), 1.0);
        EXPECT_EQ(system.GetUnitScale(), 1.0);

        char expected[32];
        // The name ends in the service's own address as 16 upper-case hex digits with leading
        // zeros: a service at 0x7FFE12345678 is called YWindow00007FFE12345678. That is 23
        // characters and a terminator, which fits the buffer of 32.
        std::snprintf(expected, sizeof(expected), "YWindow%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&system)));
        EXPECT_EQ(system.GetClassName(), YString(expected));
        EXPECT_EQ(system.GetClassName().GetLength(), 7 + 16);
    }
}

TEST_F(YNativeWindowSystemTest, KindInfoAndInputSwitches)
{
    YNativeWindowSystem system;
    int32_t kind = 0;
    system.GetKind(kind);
    EXPECT_EQ(kind, 3);
    YNativeWindowSystemInfo info;
    // Starts at a value other than the expected 0, so the check shows that GetInfo wrote the
    // field.
    info.version = 7;
    system.GetInfo(info);
    EXPECT_EQ(info.version, 0);
    EXPECT_EQ(info.description, YString("Win32 native window-system"));
    EXPECT_FALSE(info.author.IsEmpty());

    EXPECT_TRUE(system.IsMouseInputEnabled());
    EXPECT_TRUE(system.IsKeyboardInputEnabled());
    system.EnableInput(false, true);
    EXPECT_FALSE(system.IsMouseInputEnabled());
    EXPECT_TRUE(system.IsKeyboardInputEnabled());
}

// Without a native window every operation answers its neutral value and changes nothing.
TEST_F(YNativeWindowSystemTest, OperationsWithoutAWindowAnswerNeutralValues)
{
    YNativeWindowSystem system;
    system.Initialize(nullptr);
    YControl* const noWindow = nullptr;
    YRect rectangle{1, 2, 3, 4};
    system.GetWindowRectangle(rectangle, noWindow);
    EXPECT_TRUE(rectangle.IsEmpty());
    rectangle = YRect{1, 2, 3, 4};
    system.GetWindowWorkArea(rectangle, noWindow);
    EXPECT_TRUE(rectangle.IsEmpty());
    YPoint point{5, 6};
    system.GetPointerPosition(point, noWindow);
    EXPECT_EQ(point, YPoint());
    point = YPoint{5, 6};
    system.GetPointerScreenPosition(point);
    EXPECT_EQ(point, YPoint());
    // All bits are set beforehand, so a 0 proves that the call wrote its output; the rectangles
    // and points above start non-empty for the same reason.
    uint8_t flags = 0xFF;
    system.GetInputFlags(flags);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(system.GetNativeHandle(noWindow), 0u);
    EXPECT_FALSE(system.IsVisible(noWindow));
    EXPECT_FALSE(system.IsMaximized(noWindow));
    EXPECT_FALSE(system.IsMinimized(noWindow));
    EXPECT_FALSE(system.SetPointerPosition(noWindow, YPoint{1, 1}));
    EXPECT_EQ(system.GetDrawer(noWindow), nullptr);
    EXPECT_EQ(system.GetForegroundControl(), nullptr);
    EXPECT_EQ(system.RunModalLoop(noWindow), 0);
    EXPECT_EQ(system.Reserved17(), 0);
    EXPECT_EQ(system.Reserved23(), 0);
    YBitmap screenshot;
    EXPECT_FALSE(system.TakeScreenshot(noWindow, screenshot));
    system.Maximize(noWindow);
    system.Restore(noWindow);
    EXPECT_FALSE(system.IsMaximized(noWindow));
}

TEST_F(YNativeWindowSystemTest, MessageLoopGuardRefusesOtherThreadsWhileOneIsInside)
{
    YNativeWindowSystem system;
    {
        // The guard raises the counter to 1 here, and its destructor brings it back to 0 at the
        // closing brace.
        YMessageLoopGuard inside(system, YMessageLoopGuard::Mode::Enter);
        EXPECT_EQ(system.GetMessageLoopCounter(), 1);
        // The thread inside may check; the counter is not touched by checking.
        EXPECT_NO_THROW(YMessageLoopGuard(system, YMessageLoopGuard::Mode::Check));
        YString message;
        std::thread other([&] {
            try
            {
                // Caught inside the thread, since an exception that leaves a thread function ends
                // the process. The message is read after join, so the two threads do not race for
                // it.
                YMessageLoopGuard check(system, YMessageLoopGuard::Mode::Check);
            }
            catch (const YException& exception)
            {
                message = exception.GetMessage();
            }
        });
        other.join();
        EXPECT_EQ(message, YString("MessageLoopCounter not available."));
        EXPECT_EQ(system.GetMessageLoopCounter(), 1);
    }
    EXPECT_EQ(system.GetMessageLoopCounter(), 0);
    std::thread after([&] { EXPECT_NO_THROW(YMessageLoopGuard(system, YMessageLoopGuard::Mode::Check)); });
    after.join();
}

} // namespace native_window_system_test

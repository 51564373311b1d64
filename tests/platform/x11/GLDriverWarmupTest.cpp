#include "platform/SharedLibrary.h"
#include "platform/x11/GLDriverWarmup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace corvale::platform
{
namespace
{

// Sets DISPLAY for the test and puts the previous value back; the warm-up only reads the name.
class DisplayVariable
{
public:
    DisplayVariable()
    {
        if (const char* value = std::getenv("DISPLAY"))
            saved = value;
    }
    ~DisplayVariable()
    {
        if (saved)
            ::setenv("DISPLAY", saved->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
    void Set(const char* value) const
    {
        if (value != nullptr)
            ::setenv("DISPLAY", value, 1);
        else
            ::unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> saved;
};

// The warm-up loads Mesa's GLX vendor library and its driver (both installed by tools/setup.sh) on
// a worker, once however often it is started, and gives them back when stopped: no thread and no
// reference of its own is left. Without a display nothing starts; a stop without a start, or a
// second stop, does nothing.
TEST(GLDriverWarmupTest, LoadsTheDriverOnceOnAWorkerAndLeavesNothingOnceStopped)
{
    const DisplayVariable display;
    StopGLDriverWarmup();
    const int32_t threadsBefore = CountThreads();

    display.Set(nullptr);
    StartGLDriverWarmup();
    EXPECT_EQ(CountThreads(), threadsBefore);
    WaitForGLDriverWarmup();
    EXPECT_EQ(GetGLDriverWarmupLibraryCount(), 0);

    display.Set(":0");
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        StartGLDriverWarmup();
        StartGLDriverWarmup();
        WaitForGLDriverWarmup();
        EXPECT_EQ(GetGLDriverWarmupLibraryCount(), 2);
        EXPECT_EQ(CountThreads(), threadsBefore);
        StopGLDriverWarmup();
        StopGLDriverWarmup();
        EXPECT_EQ(GetGLDriverWarmupLibraryCount(), 0);
    }
    // Stopped while the worker may still be loading: the stop waits for it.
    StartGLDriverWarmup();
    StopGLDriverWarmup();
    EXPECT_EQ(GetGLDriverWarmupLibraryCount(), 0);
    EXPECT_EQ(CountThreads(), threadsBefore);
}

} // namespace
} // namespace corvale::platform

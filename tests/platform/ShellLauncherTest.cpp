/*
 * Starts small system programs through LaunchProcess and checks what comes back: an exit code when
 * waiting, a process id when not, or an errno when the start failed. Programs that have more to
 * tell write it to a file in the fixture's temporary folder, which the test then reads. The last
 * test installs a recording launcher instead, to see which argument vectors OpenWithDesktop and
 * StartProgram build without starting anything.
 */
#include "platform/ShellLauncher.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace corvale::platform
{
namespace
{

// The real launcher against small system programs; nothing here opens a desktop application.
class ShellLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/corvale-launch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so a file that a new test writes there must be added
        // to this list. For tests that wrote none, unlink merely fails.
        for (const char* name : {"/out.txt", "/where.txt"})
            unlink((folder + name).c_str());
        rmdir(folder.c_str());
    }

    static LaunchResult Run(std::vector<std::string> arguments, const std::string& workingFolder = {},
                            bool wait = true)
    {
        LaunchRequest request;
        request.arguments = std::move(arguments);
        request.workingFolder = workingFolder;
        request.wait = wait;
        return LaunchProcess(request);
    }

    std::string ReadFile(const std::string& name) const
    {
        std::ifstream file(folder + "/" + name);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string folder;
};

std::string CurrentFolder()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

TEST_F(ShellLauncherTest, WaitingAnswersExitCodesAndSignals)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int64_t exitCode;
    };
    // A program ended by a signal answers 128 plus the signal's number, as shells do: signal 9
    // gives 137. There $$ is the launched shell's own id, so it is the started program itself that
    // dies.
    const Case cases[] = {
        {{"/bin/true"}, 0},
        {{"true"}, 0}, // found along PATH
        {{"sh", "-c", "exit 7"}, 7},
        {{"/bin/sh", "-c", "kill -9 $$"}, 128 + 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments.back());
        const LaunchResult result = Run(c.arguments);
        EXPECT_TRUE(result.started);
        EXPECT_EQ(result.errorCode, 0);
        EXPECT_EQ(result.value, c.exitCode);
    }
}

TEST_F(ShellLauncherTest, FailedStartsReportTheirErrno)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string workingFolder;
        int errorCode;
    };
    // The length 9 takes in the zero byte (3 + 1 + 5). A C argument ends at its first zero, so the
    // program would silently receive "cut"; the launcher has to refuse with EINVAL instead.
    const Case cases[] = {
        {{"/no/such/program"}, "", ENOENT},
        {{"corvale-no-such-program-on-path"}, "", ENOENT},
        {{"/tmp"}, "", EACCES}, // a folder is no program
        {{""}, "", ENOENT},
        {{}, "", ENOENT},
        {{"/bin/true"}, "/no/such/folder", ENOENT},
        {{"/bin/echo", std::string("cut\0short", 9)}, "", EINVAL},
    };
    for (const Case& c : cases)
    {
        // Both ways must report the same errno, although without waiting an intermediate process
        // stands between the caller and the program.
        for (const bool wait : {true, false})
        {
            SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments[0]);
            SCOPED_TRACE(wait);
            const LaunchResult result = Run(c.arguments, c.workingFolder, wait);
            EXPECT_FALSE(result.started);
            EXPECT_EQ(result.errorCode, c.errorCode);
        }
    }
}

TEST_F(ShellLauncherTest, ArgumentsReachTheProgramVerbatim)
{
    const std::string tricky = "two words; $(rm -rf x) 'quoted' \"double\" `tick` \\ * ?";
    const LaunchResult result =
        Run({"/bin/sh", "-c", "printf '%s|%s' \"$1\" \"$2\" > out.txt", "sh", tricky, "R\xC3\xA9verb"}, folder);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.value, 0);
    EXPECT_EQ(ReadFile("out.txt"), tricky + "|R\xC3\xA9verb");
}

TEST_F(ShellLauncherTest, WorkingFolderAppliesToTheChildOnly)
{
    const std::string before = CurrentFolder();
    const LaunchResult result = Run({"/bin/sh", "-c", "pwd -P > where.txt"}, folder);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.value, 0);
    char resolved[PATH_MAX];
    // pwd -P prints the path with links resolved, so the expected one is resolved too in case the
    // temporary folder is reached through a link.
    ASSERT_NE(realpath(folder.c_str(), resolved), nullptr);
    EXPECT_EQ(ReadFile("where.txt"), std::string(resolved) + "\n");
    EXPECT_EQ(CurrentFolder(), before);
}

TEST_F(ShellLauncherTest, NotWaitingAnswersAProcessThatIsNoChildOfOurs)
{
    const LaunchResult result = Run({"/bin/true"}, {}, false);
    ASSERT_TRUE(result.started);
    ASSERT_GT(result.value, 0);
    // The intermediate process has ended, so the program was adopted by the system and cannot
    // linger as our zombie.
    errno = 0;
    // For a child, waitpid would answer 0 or its id; -1 with ECHILD shows that the process is not
    // ours to reap.
    EXPECT_EQ(waitpid(static_cast<pid_t>(result.value), nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ShellLauncherTest, InheritedDescriptorsAreClosedInTheProgram)
{
    const int descriptor = open("/dev/null", O_RDONLY); // deliberately without close-on-exec
    ASSERT_GE(descriptor, 0);
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    const LaunchResult result = Run({"/bin/sh", "-c", "test -e " + path});
    // Closed only after the launch, so the descriptor was open when the program started. There
    // test -e answers 1 for a missing path; 0 would mean it was inherited.
    close(descriptor);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.value, 1);
}

TEST(ShellLauncherHookTest, ReplacedLauncherReceivesTheArgumentVector)
{
    std::vector<LaunchRequest> recorded;
    Launcher previous = SetLauncher([&](const LaunchRequest& request) {
        recorded.push_back(request);
        return LaunchResult{true, 0, 42};
    });
    const LaunchResult opened = OpenWithDesktop(u"https://example.com/a/b?q=1", {}, u"", false);
    const LaunchResult started = StartProgram(u"tool", {u"-x", u"R\u00E9verb hall"}, u"/work", true);
    const LaunchResult withParameters = OpenWithDesktop(u"/tmp/file.txt", {u"a", u"b c"}, u"", true);
    // Put back before the next start, which must then fail for real and leave recorded at three
    // entries.
    SetLauncher(previous);
    const LaunchResult afterRestore = StartProgram(u"/no/such/program", {}, u"", true);

    EXPECT_EQ(opened.value, 42);
    EXPECT_EQ(started.value, 42);
    EXPECT_EQ(withParameters.value, 42);
    EXPECT_FALSE(afterRestore.started);
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].arguments, (std::vector<std::string>{"xdg-open", "https://example.com/a/b?q=1"}));
    EXPECT_EQ(recorded[0].workingFolder, "");
    EXPECT_FALSE(recorded[0].wait);
    EXPECT_EQ(recorded[1].arguments, (std::vector<std::string>{"tool", "-x", "R\xC3\xA9verb hall"}));
    EXPECT_EQ(recorded[1].workingFolder, "/work");
    EXPECT_TRUE(recorded[1].wait);
    EXPECT_EQ(recorded[2].arguments, (std::vector<std::string>{"xdg-open", "/tmp/file.txt", "a", "b c"}));
}

} // namespace
} // namespace corvale::platform

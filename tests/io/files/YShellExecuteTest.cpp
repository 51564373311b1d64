/*
 * Checks how a target is started as a program, handed to the desktop opener or refused, without
 * starting anything. A fixture swaps the platform launcher for one that records each request and
 * gives a prepared answer, so a test sets the answers, calls YShellExecute and compares the
 * recorded argument vectors. The launcher is shared by the whole process and must be put back
 * after each test.
 */
#include "io/files/YShellExecute.h"

#include "core/YException.h"
#include "core/strings/YStringArray.h"
#include "platform/ShellLauncher.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace shell_execute_test
{

using namespace corvale;
using platform::LaunchRequest;
using platform::LaunchResult;

namespace
{

using Arguments = std::vector<std::string>;

// Narrows each unit to one byte without encoding anything, which is exact for ASCII text such as
// the messages compared here.
std::string Utf8(const YString& text)
{
    std::string result;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        result.push_back(static_cast<char>(text[i]));
    return result;
}

// Replaces the process launcher by a recorder, so that no program or browser starts. By default
// a direct start fails as it does for a document (ENOENT) and the desktop opener starts.
class YShellExecuteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetLauncher hands back the launcher it replaces, which is kept for TearDown. The lambda
        // captures the fixture, so it must not stay installed once the fixture is gone.
        previous = platform::SetLauncher([this](const LaunchRequest& request) {
            requests.push_back(request);
            // The answers are read at the time of the call, so a test can change them between two
            // calls.
            return IsOpener(request) ? openerAnswer : programAnswer;
        });
    }
    void TearDown() override { platform::SetLauncher(previous); }

    static bool IsOpener(const LaunchRequest& request)
    {
        // The check for an empty vector comes first, as the first argument may only be read if
        // there is one.
        return !request.arguments.empty() && request.arguments[0] == platform::kDesktopOpener;
    }
    // Gathers the argument vectors alone, so one comparison covers the number, order and contents
    // of the attempts.
    std::vector<Arguments> RecordedArguments() const
    {
        std::vector<Arguments> all;
        for (const LaunchRequest& request : requests)
            all.push_back(request.arguments);
        return all;
    }

    LaunchResult programAnswer{false, ENOENT, 0};
    // The value 777 is deliberately unlike 0: a test expecting 0 thereby shows that the opener's
    // value was not passed on.
    LaunchResult openerAnswer{true, 0, 777};
    std::vector<LaunchRequest> requests;
    platform::Launcher previous;
};

TEST_F(YShellExecuteTest, ProgramStartsDirectlyWithItsArgumentVector)
{
    programAnswer = {true, 0, 4321};
    YStringArray parameters;
    parameters.Add(YString("-a"));
    parameters.Add(YString("two words"));
    EXPECT_EQ(YShellExecute::Execute("/usr/bin/tool", &parameters, "/work/dir", false, false), 4321);
    ASSERT_EQ(requests.size(), 1u);
    // Each parameter stays one argument. "two words" is neither split at the space nor put in
    // quotes.
    EXPECT_EQ(requests[0].arguments, (Arguments{"/usr/bin/tool", "-a", "two words"}));
    EXPECT_EQ(requests[0].workingFolder, "/work/dir");
    EXPECT_FALSE(requests[0].wait);

    programAnswer = {true, 0, 3};
    // Without a parameter array the vector holds just the program. The launcher's value is
    // returned here too, now with waiting requested.
    EXPECT_EQ(YShellExecute::Execute("tool", nullptr, "", true, false), 3);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].arguments, (Arguments{"tool"}));
    EXPECT_TRUE(requests[1].wait);
}

TEST_F(YShellExecuteTest, FolderThatIsNoProgramGoesToTheOpenerAndAnswersZero)
{
    // The system refuses to execute a folder with EACCES rather than ENOENT, and this error too
    // must lead on to the opener.
    programAnswer = {false, EACCES, 0};
    EXPECT_EQ(YShellExecute::Execute("/home/user/Presets/Hall", nullptr, "", false, false), 0);
    // The path keeps its "/" on both attempts.
    EXPECT_EQ(RecordedArguments(),
              (std::vector<Arguments>{{"/home/user/Presets/Hall"}, {"xdg-open", "/home/user/Presets/Hall"}}));
}

TEST_F(YShellExecuteTest, ShellOnlyPassesParametersAsSeparateArguments)
{
    YStringArray parameters;
    parameters.Add(YString("a"));
    parameters.Add(YString("b c"));
    // With the last argument true there is no direct attempt: the recorded vectors below all begin
    // with the opener.
    EXPECT_EQ(YShellExecute::Execute("/tmp/notes.txt", &parameters, "", false, true), 0);
    EXPECT_EQ(YShellExecute::Execute("/tmp/notes.txt", nullptr, "/tmp", false, true), 0);
    openerAnswer = {true, 0, 5};
    // When the caller waits, the opener's value 5 is returned. The two calls before did not wait
    // and got 0, although the opener answered 777.
    EXPECT_EQ(YShellExecute::Execute("/tmp/notes.txt", nullptr, "", true, true), 5);
    EXPECT_EQ(RecordedArguments(), (std::vector<Arguments>{{"xdg-open", "/tmp/notes.txt", "a", "b c"},
                                                           {"xdg-open", "/tmp/notes.txt"},
                                                           {"xdg-open", "/tmp/notes.txt"}}));
    EXPECT_EQ(requests[1].workingFolder, "/tmp");
    EXPECT_TRUE(requests[2].wait);
}

// A desktop without the opener (xdg-open missing) names the opener beside the target, which
// exists: its "No such file or directory" is the opener's.
TEST_F(YShellExecuteTest, FailureRaisesTheMessageWithTheSystemText)
{
    struct Case
    {
        const char* target;
        int errorCode;
        const char* message;
        // The number of launch attempts expected: 2 stands for the direct start and then the
        // opener, 0 for a target refused before any launch.
        size_t starts;
    };
    // An error code of 0 leaves out the system text at the end of the message. The empty target
    // fails with the text for ENOENT without the launcher being asked, so the opener is not
    // mentioned either.
    const Case cases[] = {
        {"/home/user/Presets", ENOENT,
         "Could not execute file \"/home/user/Presets\". The desktop's opener \"xdg-open\" could not be started. No "
         "such file or directory",
         2},
        {"/no/such/file", 0,
         "Could not execute file \"/no/such/file\". The desktop's opener \"xdg-open\" could not be started.", 2},
        {"", ENOENT, "Could not execute file \"\". No such file or directory", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // The recorder gathers over the whole test, so it is emptied for each case to let the
        // count below refer to this case alone.
        requests.clear();
        openerAnswer = {false, c.errorCode, 0};
        try
        {
            YShellExecute::Execute(c.target, nullptr, "", false, false);
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& exception)
        {
            EXPECT_EQ(Utf8(exception.GetMessage()), c.message);
            EXPECT_EQ(exception.GetCode(), kErrorGeneral);
        }
        EXPECT_EQ(requests.size(), c.starts);
    }
}

TEST_F(YShellExecuteTest, WebAddressesOpenOnlyThroughTheOpener)
{
    struct Case
    {
        const char* address;
        bool opened;
    };
    // An address is accepted by its scheme, in upper or lower case, and must begin with it:
    // "httpx:" is refused, and so is a leading "-e", which the opener could take for an option.
    // Text without a scheme is refused even if it looks like a host.
    const Case cases[] = {
        {"https://www.example.com/support/page.html?a=1&b=2", true},
        {"http://example.com/", true},
        {"HTTPS://EXAMPLE.COM/Path", true},
        {"mailto:support@example.com", true},
        {"", false},
        {"/usr/bin/xterm", false},
        {"xterm", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/", false},
        {"javascript:alert(1)", false},
        {"httpx://example.com/", false},
        {"-e http://example.com/", false},
        {"www.example.com", false},
    };
    programAnswer = {true, 0, 1}; // a direct start would succeed, so any attempt would show
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        requests.clear();
        YShellExecute::ExecuteWWW(c.address);
        if (c.opened)
        {
            // An accepted address is passed on unchanged, including its case and its query.
            EXPECT_EQ(RecordedArguments(), (std::vector<Arguments>{{"xdg-open", c.address}}));
        }
        else
        {
            // A refused address causes no launch and no exception, so the caller is not told.
            EXPECT_TRUE(requests.empty());
        }
    }
}

TEST_F(YShellExecuteTest, MailAddressIsEncodedAndOpenedThroughTheOpener)
{
    struct Case
    {
        const char16_t* address;
        const char16_t* subject;
        const char* opened;
    };
    // Characters outside ASCII are encoded as UTF-8 bytes, so U+00E9 becomes %C3%A9, and a space
    // becomes %20 rather than a plus. In the address "@", "." and "+" stay readable. An empty
    // subject leaves out the whole "?subject=" part.
    const Case cases[] = {
        {u"support@example.com", u"", "mailto:support@example.com"},
        {u"support@example.com", u"Corvale 1.2 & more?", "mailto:support@example.com?subject=Corvale%201.2%20%26%20more%3F"},
        {u"a@b.c", u"R\u00E9verb / Hall=1#2%", "mailto:a@b.c?subject=R%C3%A9verb%20%2F%20Hall%3D1%232%25"},
        {u"first.last+tag@example.com", u"x", "mailto:first.last+tag@example.com?subject=x"},
        // Neither part can add header fields or attachments of its own.
        {u"a@b.c?attach=/etc/passwd&body=x", u"", "mailto:a@b.c%3Fattach%3D%2Fetc%2Fpasswd%26body%3Dx"},
        {u"a@b.c", u"hi&body=evil", "mailto:a@b.c?subject=hi%26body%3Devil"},
    };
    programAnswer = {true, 0, 1};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.opened);
        requests.clear();
        YShellExecute::ExecuteMail(c.address, c.subject);
        EXPECT_EQ(RecordedArguments(), (std::vector<Arguments>{{"xdg-open", c.opened}}));
    }
}

TEST_F(YShellExecuteTest, WebAndMailFailuresNeverReachTheCaller)
{
    openerAnswer = {false, ENOENT, 0};
    EXPECT_NO_THROW(YShellExecute::ExecuteWWW("https://example.com/"));
    EXPECT_NO_THROW(YShellExecute::ExecuteMail("support@example.com", "Help"));
    // One request for each call: after the opener fails there is no second attempt.
    EXPECT_EQ(requests.size(), 2u);

    // This exception is not a YException, so catching that type alone would not be enough.
    // TearDown still restores the launcher saved in SetUp, not the recorder replaced here.
    platform::SetLauncher([](const LaunchRequest&) -> LaunchResult { throw std::runtime_error("launcher broke"); });
    EXPECT_NO_THROW(YShellExecute::ExecuteWWW("https://example.com/"));
    EXPECT_NO_THROW(YShellExecute::ExecuteMail("support@example.com", ""));
}

} // namespace

} // namespace shell_execute_test

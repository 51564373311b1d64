/*
 * Checks exception values, warning message boxes and the guard that stops exceptions from leaving
 * a call. The fixture replaces the platform's message box sink with a recorder, so a text passed
 * to a Show function ends up in a vector beside the state of the global MessageBoxOpen flag at
 * that moment. Tests that need a blocking or failing box install their own sink over the recorder.
 * The flag is shared by the whole program, so a test that leaves it set would disturb the ones
 * after it.
 */
#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "platform/LastError.h"
#include "platform/MessageBox.h"

#include <cerrno>
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

TEST(YExceptionTest, ThrownExceptionArrivesWithMessageCodeAndEmptyContext)
{
    try
    {
        throw YException("Could not acquire lock.");
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetMessage(), "Could not acquire lock.");
        EXPECT_EQ(e.GetCode(), kErrorGeneral);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }

    try
    {
        // Placeholders are filled in the order of the Add calls: {0} becomes a.xml and {1} becomes
        // 5.
        throw YException("", YFormatter("Error reading from file \"{0}\", error \"{1}\".").AddString(u"a.xml").AddInteger(5),
                         kErrorStream);
    }
    catch (const YException& e)
    {
        // Reading from a copy shows that message, code and context survive copying.
        const YException copy = e;
        EXPECT_EQ(copy.GetMessage(), "Error reading from file \"a.xml\", error \"5\".");
        EXPECT_EQ(copy.GetCode(), 256);
        EXPECT_TRUE(copy.GetContext().IsEmpty());
    }
}

// Records what would have been shown in message boxes, and whether the open flag was set then.
class ErrorReportingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink that was active before is returned here and kept for TearDown. The lambda holds
        // this, so it must not stay installed once the fixture is gone.
        previousSink = platform::SetMessageBoxSink([this](const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            shown.push_back(text);
            // Pushed under the same lock as the text, so entry i of both vectors describes the
            // same box.
            flagWhileShown.push_back(MessageBoxOpen.load());
        });
    }
    void TearDown() override { platform::SetMessageBoxSink(previousSink); }

    std::mutex mutex;
    std::vector<std::string> shown;
    std::vector<bool> flagWhileShown;
    platform::MessageBoxSink previousSink;
};

TEST_F(ErrorReportingTest, MessageBoxSetsOpenFlagOnlyWhileShownAndPassesUtf8)
{
    EXPECT_FALSE(MessageBoxOpen.load());
    ShowWarningMessageBox(u"Pr\u00E9set could not be loaded.");
    ShowWarningMessage(YString::Literal("Second."));
    EXPECT_FALSE(MessageBoxOpen.load());
    ASSERT_EQ(shown.size(), 2u);
    // The single UTF-16 unit 00E9 must arrive as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(shown[0], "Pr\xC3\xA9set could not be loaded.");
    EXPECT_EQ(shown[1], "Second.");
    EXPECT_TRUE(flagWhileShown[0]);
    EXPECT_TRUE(flagWhileShown[1]);
}

TEST_F(ErrorReportingTest, OpenFlagStaysSetUntilTheLastOfOverlappingBoxesCloses)
{
    std::promise<void> firstOpen;
    std::promise<void> secondClosed;
    std::shared_future<void> secondClosedFuture = secondClosed.get_future().share();
    // Only the box with the text "first" blocks, so the second one can open and close while the
    // first is still up.
    platform::SetMessageBoxSink([&](const std::string& text) {
        if (text == "first")
        {
            firstOpen.set_value();
            secondClosedFuture.wait();
        }
    });
    std::thread other([] { ShowWarningMessageBox(u"first"); });
    // Without this wait the second box could come and go before the first opens, and the flag
    // would be clear at the next check.
    firstOpen.get_future().wait();
    ShowWarningMessageBox(u"second");
    EXPECT_TRUE(MessageBoxOpen.load());
    // Must come before the join, because the other thread waits for it inside the sink.
    secondClosed.set_value();
    other.join();
    EXPECT_FALSE(MessageBoxOpen.load());
}

TEST_F(ErrorReportingTest, OpenFlagIsClearedWhenTheBoxFails)
{
    platform::SetMessageBoxSink([](const std::string&) { throw std::bad_alloc(); });
    EXPECT_THROW(ShowWarningMessageBox(u"x"), std::bad_alloc);
    EXPECT_FALSE(MessageBoxOpen.load());
}

TEST_F(ErrorReportingTest, GuardReturnsBodyResultOrNeutralResult)
{
    EXPECT_EQ(GuardedCall("YTest::Plain", -1, [] { return 7; }), 7);
    EXPECT_EQ(GuardedCall("YTest::Swallowed", -1, []() -> int { throw YException("Index out of range."); }), -1);
    EXPECT_EQ(GuardedCall("YTest::Standard", false, []() -> bool { throw std::runtime_error("boom"); }), false);
    EXPECT_EQ(GuardedCall("YTest::Memory", static_cast<void*>(nullptr),
                          []() -> void* { throw std::bad_alloc(); }),
              nullptr);
    // An int does not derive from std::exception, so the guard has to catch more than the standard
    // hierarchy.
    EXPECT_EQ(GuardedCall("YTest::Foreign", 0, []() -> int { throw 42; }), 0);
    bool ran = false;
    GuardedCall("YTest::Void", [&] {
        ran = true;
        throw std::logic_error("x");
    });
    EXPECT_TRUE(ran);
    // No handling was passed above, so even the YException stayed silent.
    EXPECT_TRUE(shown.empty());
}

TEST_F(ErrorReportingTest, GuardShowsNothingForUnexpectedExceptions)
{
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    GuardedCall("YTest::Standard", [] { throw std::out_of_range("vector"); }, YGuardHandling::ShowMessage);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(err.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(ErrorReportingTest, GuardShowsFrameworkMessagesWhenAsked)
{
    EXPECT_FALSE(GuardedCall(
        "YTest::Load", false, []() -> bool { throw YException("Invalid file contents. Bad header.", kErrorStream); },
        YGuardHandling::ShowMessage));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Invalid file contents. Bad header.");
}

TEST_F(ErrorReportingTest, HandlerShowingItsOwnSentenceAndRethrowingIsStoppedByTheGuard)
{
    const auto createPlugin = [] {
        try
        {
            throw YException("Out of memory.");
        }
        catch (const YException& e)
        {
            ShowWarningMessage(
                YFormatter("Could not create plugin {0}.\n\nError: {1}").AddString(u"Room").AddString(e.GetMessage()).GetResult());
            // Rethrows the same exception after the handler's own box. The guard then returns 0
            // without a second box, and the return of 1 is never reached.
            throw;
        }
    };
    EXPECT_EQ(GuardedCall("YTest::Create", 0, [&] {
                  createPlugin();
                  return 1;
              }),
              0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Could not create plugin Room.\n\nError: Out of memory.");
}

TEST_F(ErrorReportingTest, GuardSurvivesAFailingMessageBox)
{
    // Two failures in a row: the body throws, then the box reporting it throws too. The caller
    // must still get the neutral result 3.
    platform::SetMessageBoxSink([](const std::string&) { throw std::bad_alloc(); });
    EXPECT_EQ(GuardedCall("YTest::Show", 3, []() -> int { throw YException("x"); }, YGuardHandling::ShowMessage), 3);
    EXPECT_FALSE(MessageBoxOpen.load());
}

TEST(ErrorTextTest, LastErrorTextNamesTheSystemErrorOrSaysThereIsNone)
{
    std::FILE* file = std::fopen("/nonexistent-corvale-folder/missing.xml", "rb");
    ASSERT_EQ(file, nullptr);
    EXPECT_EQ(GetLastErrorText(), "No such file or directory");

    // A code without a system text gives the same sentence as code 0.
    platform::SetLastErrorCode(987654);
    EXPECT_EQ(GetLastErrorText(), "No error description available.");
    platform::SetLastErrorCode(0);
    EXPECT_EQ(GetLastErrorText(), "No error description available.");
}

} // namespace
} // namespace corvale
